// The waveform and spectrum views: of a render (its samples, and the analyser's spectrum at
// its end), or live from the player's analyser.

const COLOURS = ['#5e5', '#5cf', '#fc5', '#f7c', '#c9f', '#f95', '#9fc', '#ddd'];

function clear(canvas) {
  const g = canvas.getContext('2d');
  g.fillStyle = '#111';
  g.fillRect(0, 0, canvas.width, canvas.height);
  g.strokeStyle = '#333';
  g.beginPath();
  g.moveTo(0, canvas.height / 2);
  g.lineTo(canvas.width, canvas.height / 2);
  g.stroke();
  return g;
}

// How far each edge of the overview's band is closed, in pixel columns either way (below).
const CLOSING_COLUMNS = 4;

// The running maximum (pick Math.max) or minimum of `values` over `reach` columns either way.
function running(values, reach, pick) {
  return values.map((_, x) => {
    let v = values[x];
    for (let k = Math.max(0, x - reach); k <= Math.min(values.length - 1, x + reach); ++k) v = pick(v, values[k]);
    return v;
  });
}

// Each channel as a band from its lowest to its highest sample in each pixel column; full scale
// is a sample value of 1.1. A tone whose period spans only a few columns cannot be drawn as a
// curve: a column's samples then miss its peaks by turns, and the band's edges notch in a beat
// pattern (a moire on a steady tone). So each edge is closed over 2 x CLOSING_COLUMNS + 1
// columns (the highs' running maximum, then minimum; the lows' minimum, then maximum): notches
// narrower than that are filled, and an edge where the level really changes stays where it is.
export function drawWaveform(canvas, channels) {
  const g = clear(canvas);
  const y = (v) => canvas.height / 2 - v * canvas.height / 2.2;
  channels.forEach((ch, k) => {
    const step = ch.length / canvas.width;
    const columns = ch.length > 0 ? canvas.width : 0;  // a short render spreads over the width
    const lows = new Array(columns);
    const highs = new Array(columns);
    for (let x = 0; x < columns; ++x) {
      let lo = Infinity;
      let hi = -Infinity;
      const end = Math.max(Math.floor((x + 1) * step), Math.floor(x * step) + 1);
      for (let i = Math.floor(x * step); i < end && i < ch.length; ++i) {
        lo = Math.min(lo, ch[i]);
        hi = Math.max(hi, ch[i]);
      }
      lows[x] = lo;
      highs[x] = hi;
    }
    const top = running(running(highs, CLOSING_COLUMNS, Math.max), CLOSING_COLUMNS, Math.min);
    const bottom = running(running(lows, CLOSING_COLUMNS, Math.min), CLOSING_COLUMNS, Math.max);
    g.strokeStyle = COLOURS[k % COLOURS.length];
    g.beginPath();
    for (let x = 0; x < columns; ++x) {
      g.moveTo(x + 0.5, y(top[x]));
      g.lineTo(x + 0.5, y(bottom[x]) + 1);
    }
    g.stroke();
  });
}

// The samples from `start` on, one line through them, `count` samples across the canvas.
export function drawDetail(canvas, channels, start, count) {
  const g = clear(canvas);
  const y = (v) => canvas.height / 2 - v * canvas.height / 2.2;
  channels.forEach((ch, k) => {
    g.strokeStyle = COLOURS[k % COLOURS.length];
    g.beginPath();
    for (let i = 0; i < count && start + i < ch.length; ++i) {
      const x = i * canvas.width / (count - 1);
      if (i === 0) g.moveTo(x, y(ch[start]));
      else g.lineTo(x, y(ch[start + i]));
    }
    g.stroke();
  });
}

// Decibels per bin (an AnalyserNode's getFloatFrequencyData), on a logarithmic frequency axis
// from 20 Hz to half the rate, -120..0 dB.
export function drawSpectrum(canvas, decibels, rate) {
  const g = clear(canvas);
  const nyquist = rate / 2;
  const xOf = (hz) => Math.log(hz / 20) / Math.log(nyquist / 20) * canvas.width;
  g.fillStyle = '#777';
  g.font = '11px sans-serif';
  for (const [hz, text] of [[100, '100 Hz'], [1000, '1 kHz'], [10000, '10 kHz']]) {
    if (hz >= nyquist) continue;
    g.fillRect(xOf(hz), 0, 1, canvas.height);
    g.fillText(text, xOf(hz) + 3, 12);
  }
  g.strokeStyle = '#fc5';
  g.beginPath();
  let started = false;
  for (let i = 1; i < decibels.length; ++i) {
    const hz = i * nyquist / decibels.length;
    if (hz < 20) continue;
    const db = Math.max(-120, Math.min(0, decibels[i]));
    const x = xOf(hz);
    const y = -db / 120 * canvas.height;
    if (started) g.lineTo(x, y);
    else g.moveTo(x, y);
    started = true;
  }
  g.stroke();
}

// Redraws both views from a live analyser until stop() is called.
export function drawLive(waveCanvas, detailCanvas, spectrumCanvas, analyser, rate) {
  const wave = new Float32Array(analyser.fftSize);
  const spectrum = new Float32Array(analyser.frequencyBinCount);
  let running = true;
  const frame = () => {
    if (!running) return;
    analyser.getFloatTimeDomainData(wave);
    analyser.getFloatFrequencyData(spectrum);
    drawWaveform(waveCanvas, [wave]);
    drawDetail(detailCanvas, [wave], wave.length / 2, Math.min(wave.length / 2, Math.round(rate / 50)));
    drawSpectrum(spectrumCanvas, spectrum, rate);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return {stop: () => { running = false; }};
}
