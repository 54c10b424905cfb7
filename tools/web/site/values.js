// Pin values as text (what modhost's --pin takes, and what the worklet's host reads) and the
// sources the page offers for an audio input: the knob (a constant in panel units), a test
// tone, noise, a low-frequency sine around the knob's value, an audio file, or any other
// value text ("custom": a ramp, a timeline...).

export const SOURCES = [
  ['knob', 'off (knob)'],
  ['tone', 'test tone'],
  ['noise', 'noise'],
  ['lfo', 'LFO sine'],
  ['file', 'audio file'],
  ['custom', 'custom'],
];

// Panel units: 10 is a sample value of 1.
export const TONE = {hz: 220, level: 5};
export const NOISE = {level: 5};
export const LFO = {hz: 1, depth: 2};

const number = (text) => {
  const t = String(text).trim();
  if (t === '' || !/^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t)) return null;
  return Number(t);
};

export function numberOf(text) {
  return number(text);
}

// A value text as one of the sources (file sources are the page's own, never a text).
export function describe(text) {
  const t = String(text).trim();
  const n = number(t);
  if (n !== null) return {source: 'knob', knob: n};
  const parts = t.split(':');
  const args = parts.slice(1).map(number);
  const allNumbers = args.every((a) => a !== null);
  if (parts[0] === 'sine' && allNumbers && args.length === 2) return {source: 'tone', hz: args[0], level: args[1]};
  if (parts[0] === 'sine' && allNumbers && args.length === 3)
    return {source: 'lfo', hz: args[0], depth: args[1], knob: args[2]};
  if (parts[0] === 'noise' && allNumbers && args.length === 1) return {source: 'noise', level: args[0]};
  return {source: 'custom', text: t};
}

// The value text of a source; the inverse of describe.
export function valueText(d) {
  switch (d.source) {
    case 'knob': return String(d.knob);
    case 'tone': return `sine:${d.hz}:${d.level}`;
    case 'noise': return `noise:${d.level}`;
    case 'lfo': return `sine:${d.hz}:${d.depth}:${d.knob}`;
    default: return d.text;
  }
}

// A pin's range in panel units, lowest first, or null.
export function rangeOf(pin) {
  if (!pin.range) return null;
  return [Math.min(pin.range.lower, pin.range.upper), Math.max(pin.range.lower, pin.range.upper)];
}

// The number held to the pin's range: {value, clamped}.
export function clampToRange(pin, value) {
  const r = rangeOf(pin);
  if (!r || (value >= r[0] && value <= r[1])) return {value, clamped: false};
  return {value: Math.min(Math.max(value, r[0]), r[1]), clamped: true};
}

// A delay time's reach in the unit whose list value is `unitValue` (the session info's
// pin.reach, computed by the host library from the module's declaration at the patch's rate:
// host/delay_reach.h), or null.
export function reachIn(pin, unitValue) {
  if (!pin.reach) return null;
  return pin.reach.units.find((u) => u.value === unitValue) || null;
}

// The number held to a reach, by the host's rule: a panel value whose sample value (a tenth,
// rounded to a float, as the host makes it of the text) lies beyond the reach's end is held
// there. {value, held}.
export function holdToReach(reach, value) {
  const sample = Math.fround(value / 10);
  if (sample > reach.highest) return {value: reach.highestPanel, held: true};
  if (sample < reach.lowest) return {value: reach.lowestPanel, held: true};
  return {value, held: false};
}

// What a page says of a number held to a reach.
export function reachNotice(value, reach, held) {
  return `${value} is beyond what the delay reaches, ${reach.says}: held at ${held}`;
}

// A list pin's entry for a value text, as the host reads it: an entry's text first, else a
// number naming an entry's value (so "255" in the list "1,...,256" is the entry "255", whose
// value is 254). Null when neither.
export function listEntry(pin, text) {
  const t = String(text).trim();
  const byText = pin.list.find((e) => e.text.trim() === t);
  if (byText) return byText;
  const n = number(t);
  return n === null ? null : pin.list.find((e) => e.value === n) || null;
}

// The entry a list pin starts with: its default is a list value.
export function defaultEntry(pin) {
  const n = number(defaultText(pin));
  return pin.list.find((e) => e.value === n) || pin.list[0] || null;
}

// A list of exactly two entries, off and on, is a switch.
export function isSwitch(pin) {
  if (pin.datatype !== 'list' || pin.list.length !== 2) return false;
  const texts = pin.list.map((e) => e.text.trim().toUpperCase()).sort();
  return texts[0] === 'OFF' && texts[1] === 'ON';
}

export function switchEntry(pin, on) {
  return pin.list.find((e) => e.text.trim().toUpperCase() === (on ? 'ON' : 'OFF'));
}

// What a pin holds when the patch gives it nothing: its default text, or 0.
export function defaultText(pin) {
  return pin.default !== null && pin.default !== undefined ? pin.default : '0';
}

// "NOTE" of a frequency, for the tone's label: A4 = 440 Hz.
export function noteName(hz) {
  if (!(hz > 0)) return '';
  const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
  const n = Math.round(12 * Math.log2(hz / 440)) + 57;
  return names[((n % 12) + 12) % 12] + Math.floor(n / 12);
}
