// The controls of a patch's modules, made from each module's own pin table (the session info
// of the program, tools/web/session_info.h): for every input a row, in pin order. An audio
// input gets a knob (a slider and a number field, in panel units) and a source; a list a
// menu, or a switch when its entries are OFF and ON; a link input the choice of what feeds
// it; a wired input names its wire. Each row is marked data-module, data-pin (the pin's index)
// and data-kind, and shows its own notices. A delay time's knob spans what the module reaches
// in the unit its list chooses now, at the patch's rate (the session info's reach), and
// follows that list: a value beyond the reach, typed, dragged or left there by a change of the
// unit, is held to its end and the row says so.
import {el} from './dom.js';
import {SOURCES, TONE, NOISE, LFO, clampToRange, defaultEntry, defaultText, describe, holdToReach, isSwitch,
        listEntry, noteName, numberOf, rangeOf, reachIn, reachNotice, switchEntry, valueText} from './values.js';

// The span of a knob whose pin declares no range: SynthEdit's -10..10 V in panel units.
const FREE_SPAN = [-10, 10];

function decimalsFor(step) {
  return Math.max(0, Math.min(6, Math.ceil(-Math.log10(step)) + 1));
}

function pinLabel(pin) {
  return pin.name !== '' ? pin.name : `(unnamed pin #${pin.index})`;
}

// One row's notice line.
function noticeLine(row) {
  let n = row.querySelector('.notice');
  if (!n) {
    n = el('div', {class: 'notice', role: 'status'});
    row.append(n);
  }
  return n;
}

export function showRowNotice(row, text) {
  noticeLine(row).textContent = text;
}

// A number field with a slider beside it over `span` (the pin's range by default).
// onValue(number) on every move; setSpan(lo, hi) moves the slider's ends.
function knob(pin, value, onValue, span = null) {
  let digits = 0;
  const slider = el('input', {type: 'range', class: 'slider', 'aria-label': pinLabel(pin)});
  const setSpan = (lo, hi) => {
    const step = (hi - lo) / 1000;
    digits = decimalsFor(step);
    slider.min = String(lo);
    slider.max = String(hi);
    slider.step = String(step);
  };
  setSpan(...(span || rangeOf(pin) || FREE_SPAN));
  const field = el('input', {type: 'number', step: 'any', class: 'value', 'aria-label': pinLabel(pin) + ' value'});
  const box = el('span', {class: 'knob'}, slider, field);
  box.setSpan = setSpan;
  box.set = (v) => {
    slider.value = String(v);
    field.value = String(v);
  };
  box.set(value);
  slider.addEventListener('input', () => {
    const v = Number(Number(slider.value).toFixed(digits));
    field.value = String(v);
    onValue(v);
  });
  field.addEventListener('change', () => {
    const v = numberOf(field.value);
    if (v === null) return;
    onValue(v);
  });
  box.enable = (on) => {
    slider.disabled = !on;
    field.disabled = !on;
  };
  return box;
}

function numberParam(label, value, onValue, attrs = {}) {
  const field = el('input', {type: 'number', step: 'any', class: 'param', 'aria-label': label, ...attrs});
  field.value = String(value);
  field.addEventListener('change', () => {
    const v = numberOf(field.value);
    if (v !== null) onValue(v);
  });
  return el('label', {class: 'param-label'}, label + ' ', field);
}

// An audio input's row: knob, source and the source's own parameters. `state.value` is the
// value text the pin plays, `state.file` the name of the file it plays instead, if any.
function audioRow(row, pin, state, h) {
  const knobDefault = () => numberOf(defaultText(pin)) ?? 0;
  // The source shown: what the pin plays, the knob keeping its last value in every source.
  const playing = () => {
    if (state.file) return {source: 'file', knob: knobDefault()};
    const d = describe(state.value);
    if (d.knob === undefined) d.knob = knobDefault();
    return d;
  };
  let d = playing();
  const emit = () => {
    state.value = valueText(d);
    state.file = null;
    h.onValue(state.value);
  };
  // A delay time: the reach of its unit now (h.reach, null for any other pin).
  let reach = h.reach ? h.reach.now() : null;
  const k = knob(pin, d.knob, (v) => {
    const c = reach ? holdToReach(reach, v) : clampToRange(pin, v);
    const held = c.held || c.clamped;
    showRowNotice(row, !held ? '' : reach ? reachNotice(v, reach, c.value) : `${v} is outside ${rangeOf(pin).join('..')}: held at ${c.value}`);
    if (held) k.set(c.value);
    d.knob = c.value;
    if (d.source === 'knob' || d.source === 'lfo') emit();
  }, reach ? [reach.lowestPanel, reach.highestPanel] : null);
  if (h.reach) {
    h.reach.follow(() => {
      reach = h.reach.now();
      if (!reach) return;
      k.setSpan(reach.lowestPanel, reach.highestPanel);
      const c = holdToReach(reach, d.knob);
      showRowNotice(row, c.held ? reachNotice(d.knob, reach, c.value) : '');
      k.set(c.value);
      if (!c.held) return;
      d.knob = c.value;
      if (d.source === 'knob' || d.source === 'lfo') emit();
    });
  }
  row.append(el('div', {class: 'control'}, k));
  // A parameter (direction 3) has no plug: a knob only.
  if (pin.direction !== 'in') return;

  const source = el('select', {class: 'source', 'aria-label': pinLabel(pin) + ' source'});
  for (const [value, text] of SOURCES) source.append(el('option', {value, text}));
  const params = el('span', {class: 'params'});
  row.querySelector('.control').append(source, params);

  const showParams = () => {
    params.textContent = '';
    source.value = d.source;
    k.enable(d.source === 'knob' || d.source === 'lfo');
    if (d.source === 'tone') {
      const note = el('span', {class: 'note', text: noteName(d.hz)});
      params.append(numberParam('Hz', d.hz, (v) => { d.hz = v; note.textContent = noteName(v); emit(); }, {min: '0'}),
                    note, numberParam('level', d.level, (v) => { d.level = v; emit(); }));
    } else if (d.source === 'noise') {
      params.append(numberParam('level', d.level, (v) => { d.level = v; emit(); }));
    } else if (d.source === 'lfo') {
      params.append(numberParam('Hz', d.hz, (v) => { d.hz = v; emit(); }, {min: '0'}),
                    numberParam('depth', d.depth, (v) => { d.depth = v; emit(); }));
    } else if (d.source === 'custom') {
      const t = el('input', {type: 'text', class: 'custom', 'aria-label': pinLabel(pin) + ' value text'});
      t.value = d.text;
      t.addEventListener('change', () => { d.text = t.value; emit(); });
      params.append(t);
    } else if (d.source === 'file') {
      const picker = el('input', {type: 'file', accept: 'audio/*', class: 'file', 'aria-label': pinLabel(pin) + ' audio file'});
      const name = el('span', {class: 'file-name', text: state.file || 'none chosen'});
      const replay = el('button', {type: 'button', class: 'replay', text: 'from the start'});
      replay.disabled = !state.file;
      replay.addEventListener('click', () => h.onReplay());
      picker.addEventListener('change', async () => {
        const f = picker.files[0];
        if (!f) return;
        try {
          await h.onFile(f);
          state.file = f.name;
          name.textContent = f.name;
          replay.disabled = false;
          showRowNotice(row, '');
        } catch (e) {
          // The source that was playing keeps playing, and the row shows it again.
          showRowNotice(row, `cannot use ${f.name}: ${e.message || e}`);
          d = playing();
          showParams();
        }
      });
      params.append(picker, name, replay);
    }
  };
  source.addEventListener('change', () => {
    const knobValue = d.knob;
    const to = source.value;
    if (to === 'file') {
      // Nothing changes until a file has been read.
      d = {source: 'file', knob: knobValue};
      showParams();
      return;
    }
    if (to === 'knob') d = {source: 'knob', knob: knobValue};
    else if (to === 'tone') d = {source: 'tone', knob: knobValue, ...TONE};
    else if (to === 'noise') d = {source: 'noise', knob: knobValue, ...NOISE};
    else if (to === 'lfo') d = {source: 'lfo', knob: knobValue, ...LFO};
    else d = {source: 'custom', knob: knobValue, text: state.file ? String(knobValue) : state.value};
    showParams();
    emit();
  });
  showParams();
}

function listRow(row, pin, state, h) {
  // The host reads list values by entry text: the controls send entry texts.
  const entry = (pin.value !== undefined && listEntry(pin, pin.value)) || defaultEntry(pin);
  if (isSwitch(pin)) {
    row.dataset.kind = 'switch';
    const box = el('input', {type: 'checkbox', class: 'switch', 'aria-label': pinLabel(pin)});
    box.checked = entry === switchEntry(pin, true);
    box.addEventListener('change', () => h.onValue(switchEntry(pin, box.checked).text.trim()));
    row.append(el('div', {class: 'control'}, el('label', {class: 'switch-label'}, box, el('span', {text: ' on'}))));
    return;
  }
  row.dataset.kind = 'menu';
  const menu = el('select', {class: 'menu', 'aria-label': pinLabel(pin)});
  for (const e of pin.list) menu.append(el('option', {value: e.text.trim(), text: e.text.trim()}));
  if (entry) menu.value = entry.text.trim();
  // A list of one entry only shows a value (a display, no choice).
  menu.disabled = pin.list.length < 2;
  menu.addEventListener('change', () => h.onValue(menu.value));
  row.append(el('div', {class: 'control'}, menu));
}

function linkRow(row, pin, state, h) {
  const menu = el('select', {class: 'link', 'aria-label': pinLabel(pin)});
  for (const [value, text] of h.linkChoices) menu.append(el('option', {value, text}));
  menu.value = state.link;
  // Only a module page's own module may change what feeds its links.
  menu.disabled = h.linkChoices.length < 2;
  menu.addEventListener('change', () => h.onLink(menu.value));
  row.append(el('div', {class: 'control'}, menu));
}

// One module's box. `handlers(pin)` gives a row's callbacks: onValue(text), onFile(file)
// (a promise, rejected when the file cannot be read), onReplay(), onLink(choice), and
// linkChoices ([value, text]; a single one shows what feeds the link and cannot change).
export function moduleBox(module, index, handlers) {
  const box = el('section', {class: 'module', 'data-module': module.name},
                 el('h2', {}, module.name, el('small', {text: ` ${module.id1} · ${module.library}`})));
  box.append(el('details', {class: 'about'}, el('summary', {text: 'About'}), el('pre', {text: module.about})));
  const rows = el('div', {class: 'pins'});
  box.append(rows);
  // The list values rows follow (a delay time's unit), and who follows each.
  const listValue = {};
  const followers = {};
  const unitReach = (pin) => {
    const list = module.pins[pin.reach.unitPin];
    const entry = (list.value !== undefined && listEntry(list, list.value)) || defaultEntry(list);
    if (!(list.index in listValue)) listValue[list.index] = entry ? entry.value : null;
    return {
      now: () => reachIn(pin, listValue[list.index]),
      follow: (f) => (followers[list.index] ||= []).push(f),
    };
  };
  for (const pin of module.pins) {
    if (pin.direction === 'out') {
      if (pin.datatype === 'link') rows.append(el('div', {class: 'pin output', 'data-module': module.name, 'data-pin': String(pin.index), 'data-kind': 'link-output'},
                                                   el('label', {text: pinLabel(pin)}), el('div', {class: 'control', text: 'link output → ' + (module.linkTargets || []).join(', ')})));
      continue;
    }
    const row = el('div', {class: 'pin', 'data-module': module.name, 'data-pin': String(pin.index)},
                   el('label', {text: pinLabel(pin), title: `pin #${pin.index}, ${pin.direction} ${pin.datatype}`}));
    rows.append(row);
    const given = handlers(pin, row);
    const h = {...given};
    if (pin.datatype === 'list') {
      h.onValue = (text) => {
        given.onValue(text);
        const e = listEntry(pin, text);
        listValue[pin.index] = e ? e.value : null;
        for (const f of followers[pin.index] || []) f();
      };
    }
    if (pin.reach && !pin.wiredFrom) h.reach = unitReach(pin);
    const state = {value: pin.value ?? defaultText(pin), file: h.file || null, link: h.link};
    if (pin.datatype === 'link' && h.linkChoices.length > 1) {
      row.dataset.kind = 'link';
      linkRow(row, pin, state, h);
    } else if (pin.wiredFrom) {
      row.dataset.kind = 'wired';
      row.append(el('div', {class: 'control wired', text: '← wired from ' + pin.wiredFrom}));
    } else if (pin.datatype === 'link') {
      row.dataset.kind = 'link';
      linkRow(row, pin, state, h);
    } else if (pin.datatype === 'list') {
      listRow(row, pin, state, h);
    } else {
      row.dataset.kind = 'knob';
      audioRow(row, pin, state, h);
    }
  }
  return box;
}

// The outputs' rows: a level each (live play), default 1/N so that N outputs sum to one.
export function outputRows(container, outputs, onLevel) {
  container.textContent = '';
  const levels = [];
  outputs.forEach((name, k) => {
    const level = Math.round(100 / outputs.length);
    levels.push(level / 100);
    const slider = el('input', {type: 'range', min: '0', max: '100', step: '1', class: 'level', 'aria-label': name + ' level'});
    slider.value = String(level);
    const shown = el('span', {class: 'level-value', text: level + ' %'});
    slider.addEventListener('input', () => {
      shown.textContent = slider.value + ' %';
      onLevel(k, Number(slider.value) / 100);
    });
    container.append(el('div', {class: 'output', 'data-output': name}, el('label', {text: name}), slider, shown));
  });
  return levels;
}
