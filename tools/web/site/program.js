// The playground program (playground.wasm, compiled once per page) and the page's own instance
// of it, which reads pin tables and checks values; each audio worklet instantiates the same
// compiled module for itself (processor.js).

const GLUE_URL = 'playground.js';

function loadScript(url) {
  return new Promise((resolve, reject) => {
    const el = document.createElement('script');
    el.src = url;
    el.onload = resolve;
    el.onerror = () => reject(new Error('cannot load ' + url));
    document.head.appendChild(el);
  });
}

async function fetchBytes(url) {
  const r = await fetch(url);
  if (!r.ok) throw new Error('cannot fetch ' + url + ': HTTP ' + r.status);
  return r.arrayBuffer();
}

// One instance of the program with the calls the pages make, each failure a thrown Error
// carrying the host's message.
export class Program {
  constructor(M, wasmModule) {
    this.M = M;
    this.wasmModule = wasmModule;
    this.glueUrl = GLUE_URL;
  }

  static async load() {
    const [wasmModule] = await Promise.all([WebAssembly.compile(await fetchBytes('playground.wasm')),
                                            loadScript(GLUE_URL)]);
    const M = await globalThis.createPlayground({
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
        return {};
      },
    });
    return new Program(M, wasmModule);
  }

  check(rc) {
    if (rc !== 0) throw new Error(this.M.UTF8ToString(this.M._pg_error()));
  }

  // Opens a patch description (modhost's patch format, as an object); returns its info.
  open(patch) {
    this.M.FS.writeFile('/patch.json', JSON.stringify(patch));
    this.check(this.M.ccall('pg_open', 'number', ['string'], ['/patch.json']));
    return JSON.parse(this.M.UTF8ToString(this.M._pg_info()));
  }

  // Sets a pin of the open patch (indices); throws with the host's message for a bad value.
  setPin(module, pin, value) {
    this.check(this.M.ccall('pg_set_pin', 'number', ['number', 'number', 'string'], [module, pin, value]));
  }

  // [lowest, highest]: the whole numbers of hertz every host of ours plays.
  rateRange() {
    return [this.M._pg_lowest_rate(), this.M._pg_highest_rate()];
  }

  linked() {
    return JSON.parse(this.M.UTF8ToString(this.M._pg_linked()));
  }

  // Each linked deliverable's identity and pin table, from a patch of that module alone.
  pinTables() {
    if (!this.tables) {
      this.tables = {};
      for (const d of this.linked()) {
        const info = this.open({modules: {[d.library]: {library: d.library}}});
        this.tables[d.library] = info.modules[0];
      }
    }
    return this.tables;
  }
}
