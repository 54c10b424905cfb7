// The index: every linked deliverable (from the program itself: identity, about text and pin
// table) with a link to its page, and every example patch with a link to open it.
import {el} from './dom.js';
import {Program} from './program.js';

const page = {state: 'loading'};
window.playground = page;

const has = (table, datatype, direction) => table.pins.some((p) => p.datatype === datatype && p.direction === direction);

async function main() {
  try {
    const program = await Program.load();
    const tables = program.pinTables();
    const names = Object.keys(tables);
    const providers = names.filter((d) => has(tables[d], 'link', 'out'));
    const readers = names.filter((d) => has(tables[d], 'link', 'in'));
    const list = document.getElementById('modules');
    for (const name of names) {
      const t = tables[name];
      const title = t.about.split('\n')[0];
      const inputs = t.pins.filter((p) => p.direction !== 'out').length;
      const outputs = t.pins.filter((p) => p.direction === 'out' && p.datatype === 'audio').length;
      const card = el('li', {'data-deliverable': name},
                      el('h2', {}, el('a', {href: name + '.html', text: name})),
                      el('p', {text: `${title} (${t.id1})`}),
                      el('p', {text: `${inputs} input${inputs === 1 ? '' : 's'}, ${outputs} audio output${outputs === 1 ? '' : 's'}`}));
      if (has(t, 'link', 'out'))
        card.append(el('p', {text: `The table link: no sound of its own; it feeds the tables of ${readers.join(' and ')}, and its page plays it through ${readers[0]}.`}));
      if (has(t, 'link', 'in'))
        card.append(el('p', {text: `Plays only with a table link wired in (${providers.join(', ') || 'the host'}); its page wires one.`}));
      list.append(card);
    }
    const examples = await (await fetch('examples/index.json')).json();
    const ul = document.getElementById('examples');
    for (const file of examples) {
      const patch = await (await fetch('examples/' + file)).json();
      const libraries = [...new Set(Object.values(patch.modules).map((m) => m.library))];
      const href = 'patch.html?patch=' + encodeURIComponent('examples/' + file);
      ul.append(el('li', {'data-example': file}, el('h2', {}, el('a', {href, text: file.replace(/\.json$/, '')})),
                   el('p', {text: (patch.description ? patch.description + ' ' : '') + 'Uses ' + libraries.join(', ') + '.'})));
    }
    page.state = 'ready';
  } catch (e) {
    page.state = 'error';
    page.error = String(e && e.message || e);
    document.getElementById('notices').append(el('li', {text: 'error: ' + page.error}));
  }
}

main();
