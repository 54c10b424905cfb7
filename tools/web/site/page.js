// A module page (NAME.html: one deliverable, data-deliverable on <body>) or a patch page
// (patch.html?patch=URL: a patch file such as an example). The page builds the patch, its
// controls and its views, renders a preview offline and plays live on request. Every change
// of a control reaches a live worklet at its next block and re-renders the preview.
//
// For the tests, window.playground holds the state ('loading', 'ready', 'error'), the notices
// shown, the session info and settled(), which resolves once no render is pending to the last
// render: {frames, outputs, changes, stats, base64()} (the samples as little-endian float32,
// channels interleaved).
import {readAddress, splitAssignment, writeAddress} from './address.js';
import {LivePlayer, decodeAudioFile, renderOffline} from './audio.js';
import {moduleBox, outputRows} from './controls.js';
import {Program} from './program.js';
import {drawDetail, drawLive, drawSpectrum, drawWaveform} from './scope.js';
import {clampToRange, defaultEntry, holdToReach, listEntry, numberOf, rangeOf, reachIn, reachNotice} from './values.js';

const page = {state: 'loading', notices: [], renders: 0};
window.playground = page;

const $ = (id) => document.getElementById(id);
const LINK_CHOICES = {osc_link: null, provider: "the host's own table provider", none: 'none (unwired: plays nothing)'};

function notice(text) {
  page.notices.push(text);
  $('notices').append(Object.assign(document.createElement('li'), {textContent: text}));
}

function setStatus(text) {
  $('status').textContent = text;
}

const pinsOfKind = (table, datatype, direction) => table.pins.filter((p) => p.datatype === datatype && p.direction === direction);

function findPin(module, name) {
  const byName = module.pins.find((p) => p.name === name);
  if (byName) return byName;
  const m = /^#(\d+)$/.exec(name);
  return m ? module.pins[Number(m[1])] || null : null;
}

function base64OfChannels(channels, frames) {
  const inter = new Float32Array(frames * channels.length);
  for (let i = 0; i < frames; ++i)
    for (let k = 0; k < channels.length; ++k) inter[i * channels.length + k] = channels[k][i];
  const bytes = new Uint8Array(inter.buffer);
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

class Playground {
  constructor(program, address) {
    this.program = program;
    this.address = address;
    this.tables = program.pinTables();
    this.deliverable = document.body.dataset.deliverable || null;
    this.files = new Map();  // "module index:pin index" -> {name, samples}
    this.links = {};         // a module page's link inputs: pin name -> osc_link | provider | none
    this.live = null;
    this.pending = null;
    this.rendering = null;
  }

  // A module page's patch: the deliverable, named after itself. A link input is fed by the
  // deliverable that provides a link (osc_link), by the host's provider, or by nothing; a
  // deliverable with a link output but no audio is heard through the first deliverable that
  // reads a link.
  modulePatch(pins) {
    const name = this.deliverable;
    const table = this.tables[name];
    const modules = {[name]: {library: name, pins: {...pins}}};
    const wires = [];
    const provider = Object.keys(this.tables).find((d) => pinsOfKind(this.tables[d], 'link', 'out').length > 0);
    for (const p of pinsOfKind(table, 'link', 'in')) {
      const choice = this.links[p.name] || (provider ? 'osc_link' : 'provider');
      if (choice === 'osc_link' && provider) {
        const out = pinsOfKind(this.tables[provider], 'link', 'out')[0];
        modules[provider] = {library: provider, pins: {}};
        wires.push({from: `${provider}:${out.name}`, to: `${name}:${p.name}`});
      } else if (choice === 'none') {
        modules[name].pins[p.name] = 'none';
      }
    }
    const linkOut = pinsOfKind(table, 'link', 'out')[0];
    if (linkOut && pinsOfKind(table, 'audio', 'out').length === 0) {
      const listener = Object.keys(this.tables).find((d) => pinsOfKind(this.tables[d], 'link', 'in').length > 0);
      if (listener) {
        modules[listener] = {library: listener, pins: {...(this.listenerPins || {})}};
        wires.push({from: `${name}:${linkOut.name}`, to: `${listener}:${pinsOfKind(this.tables[listener], 'link', 'in')[0].name}`});
        this.listener = listener;
      }
    }
    return {rate: this.rate, block: this.block, seconds: String(this.seconds), modules, wires};
  }

  async build() {
    const a = this.address;
    this.rate = this.clampSetting('rate', a.rate, 48000, ...this.program.rateRange(), true);
    this.block = this.clampSetting('block', a.block, 64, 1, 8192, true);
    if (this.deliverable) {
      this.seconds = this.clampSetting('seconds', a.seconds, 1, 0.01, 600, false);
      // Link choices first: they decide which modules the patch holds.
      const table = this.tables[this.deliverable];
      const rest = [];
      for (const text of a.pins) {
        const s = splitAssignment(text, [this.deliverable]);
        const pin = s && !s.module ? findPin(table, s.pin) : null;
        if (pin && pin.datatype === 'link' && pin.direction === 'in') {
          if (s.value in LINK_CHOICES) this.links[pin.name] = s.value;
          else notice(`${pin.name}: '${s.value}' is none of ${Object.keys(LINK_CHOICES).join(', ')}; left as it was`);
        } else {
          rest.push(text);
        }
      }
      this.patch = this.modulePatch({});
      await this.applySettings(rest);
    } else {
      const url = a.patch || 'examples/vol_add_tremolo.json';
      const r = await fetch(url);
      if (!r.ok) throw new Error(`cannot fetch the patch ${url}: HTTP ${r.status}`);
      this.patch = await r.json();
      this.filePatch = structuredClone(this.patch);
      if (a.rate !== null) this.patch.rate = this.rate;
      if (a.block !== null) this.patch.block = this.block;
      if (a.seconds !== null) {
        this.patch.seconds = String(this.clampSetting('seconds', a.seconds, 1, 0.01, 600, false));
        delete this.patch.samples;
      }
      this.rate = this.patch.rate || 48000;
      await this.applySettings(a.pins);
    }
    this.open();
  }

  clampSetting(name, value, fallback, lo, hi, whole) {
    if (value === null) return fallback;
    if (!Number.isFinite(value) || (whole && !Number.isInteger(value))) {
      notice(`${name}=${value} is not ${whole ? 'a whole number' : 'a number'}: ${fallback} instead`);
      return fallback;
    }
    if (value < lo || value > hi) {
      const held = Math.min(Math.max(value, lo), hi);
      notice(`${name}=${value} is outside ${lo}..${hi}: held at ${held}`);
      return held;
    }
    return value;
  }

  // The address's pin settings, each checked against the pin table (a number held to the
  // pin's range, or a delay time's to what it reaches in its unit once every setting is in, a
  // list value that the list holds) and by the host itself; a bad one is shown and left out.
  async applySettings(texts) {
    const info = this.program.open(this.patch);
    const names = info.modules.map((m) => m.name);
    const main = this.deliverable || null;
    const delays = [];
    for (const text of texts) {
      const s = splitAssignment(text, names);
      if (!s) { notice(`'${text}' is not PIN=VALUE`); continue; }
      const moduleName = s.module || main;
      const mi = names.indexOf(moduleName);
      if (mi < 0) { notice(`'${text}' names no module (write MODULE:PIN=VALUE)`); continue; }
      const module = info.modules[mi];
      const pin = findPin(module, s.pin);
      if (!pin || pin.direction === 'out') { notice(`${moduleName} has no input named '${s.pin}'`); continue; }
      let value = s.value.trim();
      if (/^[-+]?(inf|nan)/i.test(value)) { notice(`${pin.name}: '${value}' is not a finite number; left as it was`); continue; }
      if (pin.datatype === 'list') {
        const e = listEntry(pin, value);
        if (!e) { notice(`${pin.name}: '${value}' is no entry of its list; left as it was`); continue; }
        value = e.text.trim();
      } else if (pin.datatype === 'audio' && numberOf(value) !== null && pin.reach) {
        delays.push({mi, moduleName, module, pin, value});
        continue;
      } else if (pin.datatype === 'audio' && numberOf(value) !== null) {
        const c = clampToRange(pin, numberOf(value));
        if (c.clamped) notice(`${pin.name}: ${value} is outside ${rangeOf(pin).join('..')}: held at ${c.value}`);
        value = String(c.value);
      } else if (pin.datatype === 'audio' && value.startsWith('wav:')) {
        try {
          await this.readFile(mi, pin.index, value.slice(4), await (await this.fetchOk(value.slice(4))).arrayBuffer());
          delete this.patch.modules[moduleName].pins[pin.name];
        } catch (e) {
          notice(`${pin.name}: cannot use ${value.slice(4)}: ${e.message || e}`);
        }
        continue;
      }
      this.setPinText(mi, moduleName, pin, value);
    }
    for (const {mi, moduleName, module, pin, value} of delays) {
      const list = module.pins[pin.reach.unitPin];
      const unit = listEntry(list, (this.patch.modules[moduleName].pins || {})[list.name] ?? list.value ?? '') || defaultEntry(list);
      const reach = unit ? reachIn(pin, unit.value) : null;
      const c = reach ? holdToReach(reach, numberOf(value)) : {value: numberOf(value), held: false};
      if (c.held) notice(`${pin.name}: ${reachNotice(value, reach, c.value)}`);
      this.setPinText(mi, moduleName, pin, c.held ? String(c.value) : value);
    }
  }

  // One pin of the page's patch takes a value text, checked by the host first.
  setPinText(mi, moduleName, pin, value) {
    try {
      this.program.setPin(mi, pin.index, value);
    } catch (e) {
      notice(`${pin.name}: ${e.message}; left as it was`);
      return;
    }
    const target = this.patch.modules[moduleName];
    target.pins = {...(target.pins || {}), [pin.name]: value};
    this.files.delete(`${mi}:${pin.index}`);
  }

  async fetchOk(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error('HTTP ' + r.status);
    return r;
  }

  async readFile(module, pin, name, bytes) {
    const samples = await decodeAudioFile(bytes, this.rate);
    this.files.set(`${module}:${pin}`, {name, samples});
    return samples;
  }

  fileList() {
    return [...this.files].map(([key, f]) => {
      const [module, pin] = key.split(':').map(Number);
      return {module, pin, samples: f.samples};
    });
  }

  // Opens the patch in the page's own instance and builds the controls from its info.
  open() {
    this.info = this.program.open(this.patch);
    page.info = this.info;
    const root = $('modules');
    root.textContent = '';
    const targets = {};
    for (const w of this.patch.wires || []) (targets[w.from.split(':')[0]] ||= []).push(w.to);
    this.info.modules.forEach((module, mi) => {
      module.linkTargets = targets[module.name] || [];
      root.append(moduleBox(module, mi, (pin, row) => this.handlers(mi, module, pin, row)));
    });
    this.levels = outputRows($('outputs'), this.info.outputs, (k, v) => {
      this.levels[k] = v;
      if (this.live) this.live.setLevel(k, v);
    });
    if (this.info.outputs.length === 0) $('outputs').textContent = 'This patch has no audio output.';
    $('title').textContent = this.deliverable || (this.address.patch || '').replace(/^.*\//, '');
    $('facts').textContent = `${this.info.rate} Hz, block ${this.info.block}, preview ${(this.frames() / this.info.rate).toFixed(2)} s`;
  }

  handlers(mi, module, pin, row) {
    const key = `${mi}:${pin.index}`;
    const main = module.name === this.deliverable;
    const provider = Object.keys(this.tables).find((d) => pinsOfKind(this.tables[d], 'link', 'out').length > 0);
    const choices = Object.entries(LINK_CHOICES).map(([k, v]) => [k, v || `a table link module (${provider})`]);
    return {
      file: this.files.get(key)?.name,
      link: main ? this.links[pin.name] || (provider ? 'osc_link' : 'provider') : pin.value === 'none' ? 'none' : 'provider',
      linkChoices: main ? choices : [pin.value === 'none' ? ['none', LINK_CHOICES.none] : ['provider', LINK_CHOICES.provider]],
      onValue: (text) => this.change(mi, module.name, pin, text),
      onFile: async (file) => {
        const samples = await this.readFile(mi, pin.index, file.name, await file.arrayBuffer());
        delete (this.patch.modules[module.name].pins || {})[pin.name];
        if (this.live) await this.live.setSamples(mi, pin.index, samples);
        this.changed();
      },
      onReplay: async () => {
        const f = this.files.get(key);
        if (f && this.live) await this.live.setSamples(mi, pin.index, f.samples);
      },
      onLink: (choice) => {
        this.links[pin.name] = choice;
        this.restructure();
      },
      row,
    };
  }

  change(mi, moduleName, pin, text) {
    const target = this.patch.modules[moduleName];
    target.pins = {...(target.pins || {}), [pin.name]: text};
    this.files.delete(`${mi}:${pin.index}`);
    if (this.live) {
      this.live.setPin(mi, pin.index, text).then((answer) => {
        if (!answer.ok) notice(`${pin.name}: ${answer.error}`);
      });
    }
    this.changed();
  }

  // A link choice changes the patch's modules and wires: a new patch, played anew.
  async restructure() {
    const pins = {...this.patch.modules[this.deliverable].pins};
    for (const p of pinsOfKind(this.tables[this.deliverable], 'link', 'in')) delete pins[p.name];
    if (this.listener) this.listenerPins = this.patch.modules[this.listener]?.pins;
    this.files.clear();
    this.patch = this.modulePatch(pins);
    this.open();
    const wasLive = !!this.live;
    if (wasLive) await this.stop();
    this.changed();
    if (wasLive) await this.play();
  }

  changed() {
    this.writeAddress();
    // While playing, the views show the live sound; the preview follows at Stop.
    if (this.live) {
      this.stale = true;
      return;
    }
    clearTimeout(this.pending);
    this.pending = setTimeout(() => {
      this.pending = null;
      this.preview();
    }, 200);
  }

  writeAddress() {
    const pins = [];
    for (const [name, m] of Object.entries(this.patch.modules)) {
      const prefix = name === this.deliverable ? '' : name + ':';
      // A patch page: what differs from its file.
      const file = this.filePatch ? this.filePatch.modules[name].pins || {} : {};
      for (const [pin, value] of Object.entries(m.pins || {}))
        if (value !== 'none' && file[pin] !== value) pins.push(prefix + pin + '=' + value);
    }
    for (const [pin, choice] of Object.entries(this.links)) pins.push(`${pin}=${choice}`);
    const keys = this.deliverable ? {rate: this.rate, block: this.block, seconds: this.seconds}
                                  : {patch: this.address.patch || 'examples/vol_add_tremolo.json',
                                     rate: this.address.rate !== null ? this.patch.rate : null,
                                     block: this.address.block !== null ? this.patch.block : null,
                                     seconds: this.address.seconds !== null ? this.patch.seconds : null};
    writeAddress(keys, pins);
  }

  frames() {
    return this.info.samples;
  }

  // The change of the address (change=), sent while the first preview renders.
  addressChange() {
    const text = this.address.change;
    if (!text) return null;
    const at = text.lastIndexOf('@');
    const names = this.info.modules.map((m) => m.name);
    const s = at > 0 ? splitAssignment(text.slice(0, at), names) : null;
    const mi = s ? names.indexOf(s.module || this.deliverable) : -1;
    const pin = mi >= 0 ? findPin(this.info.modules[mi], s.pin) : null;
    const seconds = Number(text.slice(at + 1));
    if (!pin || !Number.isFinite(seconds)) {
      notice(`change=${text} is not [MODULE:]PIN=VALUE@SECONDS`);
      return null;
    }
    return {module: mi, pin: pin.index, pinName: pin.name, moduleName: names[mi], value: s.value, seconds};
  }

  async preview() {
    // One render at a time; a change during a render asks for another.
    if (this.rendering) {
      this.again = true;
      return;
    }
    this.rendering = (async () => {
      setStatus('rendering');
      const change = page.renders === 0 ? this.addressChange() : null;
      const frames = this.frames();
      const r = await renderOffline(this.program, this.patch, this.fileList(), this.info, frames, change);
      for (const c of r.changes) if (!c.ok) notice(`change=${this.address.change}: ${c.error}`);
      drawWaveform($('wave'), r.channels);
      // 20 ms from the middle of the render.
      const detail = Math.min(frames, Math.round(this.info.rate / 50));
      drawDetail($('detail'), r.channels, Math.floor((frames - detail) / 2), detail);
      drawSpectrum($('spectrum'), r.spectrum, this.info.rate);
      const peak = Math.max(0, ...r.channels.map((ch) => ch.reduce((m, v) => Math.max(m, Math.abs(v)), 0)));
      $('silent').hidden = peak > 0 || r.channels.length === 0;
      page.renders += 1;
      page.result = {frames, outputs: this.info.outputs, changes: r.changes, stats: r.stats,
                     base64: () => base64OfChannels(r.channels, frames)};
      setStatus(this.live ? 'playing' : 'ready');
    })();
    try {
      await this.rendering;
    } finally {
      this.rendering = null;
    }
    if (this.again) {
      this.again = false;
      await this.preview();
    }
  }

  async play() {
    if (this.live) return;
    $('play').disabled = true;
    try {
      this.live = await LivePlayer.start(this.program, this.patch, this.fileList(), this.info, this.levels, this.master());
      this.live.node.addEventListener('failure', (e) => notice('the audio worklet stopped: ' + e.detail));
      this.scope = drawLive($('wave'), $('detail'), $('spectrum'), this.live.analyser, this.info.rate);
      $('stop').disabled = false;
      setStatus('playing');
    } catch (e) {
      notice('cannot play: ' + (e.message || e));
      this.live = null;
      $('play').disabled = false;
    }
  }

  async stop() {
    if (!this.live) return;
    const live = this.live;
    this.live = null;
    this.scope.stop();
    await live.stop();
    $('stop').disabled = true;
    $('play').disabled = false;
    setStatus('ready');
    if (this.stale) {
      this.stale = false;
      this.changed();
    }
  }

  master() {
    return Number($('master').value) / 100;
  }
}

async function main() {
  try {
    const program = await Program.load();
    const p = new Playground(program, readAddress(location.search));
    page.instance = p;
    await p.build();
    $('play').onclick = () => p.play();
    $('stop').onclick = () => p.stop();
    $('master').oninput = () => { if (p.live) p.live.setMaster(p.master()); };
    await p.preview();
    $('play').disabled = false;
    page.state = 'ready';
  } catch (e) {
    page.state = 'error';
    page.error = String(e && e.message || e);
    notice('error: ' + page.error);
    setStatus('error');
  }
}

// Resolves when no render is pending, to the last render.
page.settled = async () => {
  const p = page.instance;
  while (page.state === 'loading' || (p && (p.pending || p.rendering || p.again)))
    await new Promise((r) => setTimeout(r, 20));
  return page.result;
};

main();
