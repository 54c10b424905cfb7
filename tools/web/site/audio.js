// The audio side of a page: the worklet node that plays a patch, a render of it in an
// OfflineAudioContext (the preview, and what the tests compare with modhost), and live play in
// an AudioContext with a level per output, a master level and an analyser.

let nextId = 1;

// A worklet node playing `patch` (a description object) with the page's file sources
// (`files`: [{module, pin, samples}]) and `outputs` channels, once its program is ready.
export async function playgroundNode(ctx, program, patch, files, outputs) {
  await ctx.audioWorklet.addModule(program.glueUrl);
  await ctx.audioWorklet.addModule('processor.js');
  const node = new AudioWorkletNode(ctx, 'playground', {
    numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [Math.max(outputs, 1)],
    processorOptions: {wasmModule: program.wasmModule, patchText: JSON.stringify(patch), files},
  });
  node.port.start();
  const waiting = new Map();
  let failed = null;
  const ready = new Promise((resolve, reject) => {
    node.port.addEventListener('message', (e) => {
      const m = e.data;
      if (m.type === 'ready') resolve(m);
      else if (m.type === 'error') {
        failed = new Error(m.text);
        reject(failed);
        node.dispatchEvent(new CustomEvent('failure', {detail: m.text}));
      } else if (m.type === 'log') console.log('[worklet] ' + m.text);
      else if (waiting.has(m.id)) {
        waiting.get(m.id)(m);
        waiting.delete(m.id);
      }
    });
  });
  // A message to the processor, resolved with its answer.
  node.ask = (message) => {
    const id = nextId++;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      node.port.postMessage({...message, id});
    });
  };
  node.stats = () => new Promise((resolve) => {
    const listener = (e) => {
      if (e.data.type !== 'stats') return;
      node.port.removeEventListener('message', listener);
      resolve(e.data);
    };
    node.port.addEventListener('message', listener);
    node.port.postMessage({type: 'stats'});
  });
  await ready;
  return node;
}

// Renders the patch for `frames` samples, one channel per output, exactly as the worklet
// plays it. `change` ({module, pin, value, seconds}) is sent to the worklet when the render
// reaches its time, as a control moved while playing; the answer (with the clock the change
// took effect at) is returned in `changes`. `stats` are the worklet's at its last quantum;
// `spectrum` is the loudest level per frequency bin over the render, in dB.
export async function renderOffline(program, patch, files, info, frames, change) {
  const outputs = Math.max(info.outputs.length, 1);
  const ctx = new OfflineAudioContext({numberOfChannels: outputs, length: frames, sampleRate: info.rate});
  // One channel per output, passed as they are.
  ctx.destination.channelCount = outputs;
  ctx.destination.channelInterpretation = 'discrete';
  const node = await playgroundNode(ctx, program, patch, files, info.outputs.length);
  node.connect(ctx.destination);
  const analyser = new AnalyserNode(ctx, {fftSize: 4096, smoothingTimeConstant: 0});
  node.connect(analyser);
  // What to do at a time during the render, by render quantum (one suspension per quantum).
  const quantum = (seconds) => Math.floor(seconds * info.rate / 128);
  const stops = new Map();
  const at = (q, action) => {
    if (q <= 0 || q * 128 >= frames) return;
    if (!stops.has(q)) stops.set(q, []);
    stops.get(q).push(action);
  };
  const changes = [];
  let stats = null;
  if (change) {
    at(Math.max(quantum(change.seconds), 1), async () => {
      const answer = await node.ask({type: 'pin', module: change.module, pin: change.pin, value: change.value});
      changes.push({...change, ...answer});
    });
  }
  at(Math.ceil(frames / 128) - 1, async () => { stats = await node.stats(); });
  // The spectrum's loudest level per bin, over snapshots spread across the render.
  const spectrum = new Float32Array(analyser.frequencyBinCount).fill(-Infinity);
  const snapshot = new Float32Array(analyser.frequencyBinCount);
  const snapshots = 16;
  for (let i = 1; i <= snapshots; ++i) {
    at(Math.floor(i * frames / 128 / (snapshots + 1)), () => {
      analyser.getFloatFrequencyData(snapshot);
      for (let b = 0; b < snapshot.length; ++b) spectrum[b] = Math.max(spectrum[b], snapshot[b]);
    });
  }
  for (const [q, actions] of stops) {
    // A quarter sample before the quantum's start: the browser rounds the time to a frame and
    // the frame up to a quantum, so the suspension lands on quantum q either way.
    ctx.suspend((q * 128 - 0.25) / info.rate).then(async () => {
      for (const a of actions) await a();
      ctx.resume();
    });
  }
  const buffer = await ctx.startRendering();
  const channels = [];
  for (let k = 0; k < info.outputs.length; ++k) channels.push(buffer.getChannelData(k));
  return {channels, changes, spectrum, stats};
}

// Live play: the worklet's outputs, each through its own level, summed into a master level
// and the analyser, to the speakers.
export class LivePlayer {
  static async start(program, patch, files, info, levels, master) {
    const ctx = new AudioContext({sampleRate: info.rate, latencyHint: 'interactive'});
    const p = new LivePlayer();
    p.ctx = ctx;
    p.node = await playgroundNode(ctx, program, patch, files, info.outputs.length);
    p.master = new GainNode(ctx, {gain: master});
    p.analyser = new AnalyserNode(ctx, {fftSize: 2048});
    p.gains = [];
    const n = info.outputs.length;
    if (n > 0) {
      const split = new ChannelSplitterNode(ctx, {numberOfOutputs: n});
      p.node.connect(split);
      for (let k = 0; k < n; ++k) {
        const g = new GainNode(ctx, {gain: levels[k]});
        split.connect(g, k);
        g.connect(p.master);
        p.gains.push(g);
      }
    }
    p.master.connect(p.analyser);
    p.analyser.connect(ctx.destination);
    await ctx.resume();
    return p;
  }

  setPin(module, pin, value) {
    return this.node.ask({type: 'pin', module, pin, value});
  }

  setSamples(module, pin, samples) {
    return this.node.ask({type: 'samples', module, pin, samples});
  }

  setLevel(k, v) {
    this.gains[k].gain.setTargetAtTime(v, this.ctx.currentTime, 0.02);
  }

  setMaster(v) {
    this.master.gain.setTargetAtTime(v, this.ctx.currentTime, 0.02);
  }

  async stop() {
    await this.ctx.close();
  }
}

// An audio file as the samples of its first channel at `rate` (the browser converts the rate).
// Throws when the browser cannot decode it.
export async function decodeAudioFile(bytes, rate) {
  const ctx = new OfflineAudioContext(1, 1, rate);
  const buffer = await ctx.decodeAudioData(bytes);
  return buffer.getChannelData(0);
}
