// The playground's audio worklet. It instantiates the program from the WebAssembly.Module the
// page compiled (a worklet can neither fetch nor compile on its own), opens the patch, and in
// process() pulls one render quantum of every output, copied from views of the program's
// memory made once (again only after the memory grew). Nothing in process() allocates: not the
// program (its heap count is kept to show it), not this script.
//
// Messages: {type: 'pin', id, module, pin, value} and {type: 'samples', id, module, pin,
// samples} change a pin from the next block on and are answered with the block's clock;
// {type: 'stats'} is answered with the quanta played, the peak and the heap operations inside
// process().
class PlaygroundProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.ready = false;
    this.quanta = 0;
    this.peak = 0;
    this.heapInProcess = 0;
    this.views = [];
    this.viewBuffer = null;
    this.port.onmessage = (e) => this.onMessage(e.data);
    globalThis.createPlayground({
      instantiateWasm: (imports, receive) => {
        const instance = new WebAssembly.Instance(o.wasmModule, imports);
        receive(instance, o.wasmModule);
        return instance.exports;
      },
      print: (t) => this.port.postMessage({type: 'log', text: String(t)}),
      printErr: (t) => this.port.postMessage({type: 'log', text: String(t)}),
    }).then((M) => {
      this.M = M;
      try {
        M.FS.writeFile('/patch.json', o.patchText);
        this.check(M.ccall('pg_open', 'number', ['string'], ['/patch.json']));
        for (const f of o.files) this.setSamples(f.module, f.pin, f.samples);
        this.check(M._pg_start());
        this.outputs = M._pg_output_count();
        this.ready = true;
        this.port.postMessage({type: 'ready', clock: M._pg_clock()});
      } catch (e) {
        this.port.postMessage({type: 'error', text: String(e.message || e)});
      }
    }, (e) => this.port.postMessage({type: 'error', text: String(e)}));
  }

  check(rc) {
    if (rc !== 0) throw new Error(this.M.UTF8ToString(this.M._pg_error()));
  }

  setSamples(module, pin, samples) {
    const at = this.M._pg_samples_buffer(samples.length) >> 2;
    this.M.HEAPF32.set(samples, at);
    this.check(this.M._pg_set_samples(module, pin));
  }

  onMessage(m) {
    if (m.type === 'stats') {
      this.port.postMessage({type: 'stats', quanta: this.quanta, peak: this.peak, heapInProcess: this.heapInProcess});
      return;
    }
    const answer = {type: 'done', id: m.id, ok: true, error: ''};
    try {
      if (!this.ready) throw new Error('the patch is not playing');
      answer.clock = this.M._pg_clock();
      if (m.type === 'pin') this.check(this.M.ccall('pg_set_pin', 'number', ['number', 'number', 'string'], [m.module, m.pin, m.value]));
      else if (m.type === 'samples') this.setSamples(m.module, m.pin, m.samples);
    } catch (e) {
      answer.ok = false;
      answer.error = String(e.message || e);
    }
    this.port.postMessage(answer);
  }

  // A fault in the program (a trap) goes out on the port with its stack, which the node's
  // processorerror event does not carry; the processor then stops.
  process(inputs, outputs) {
    if (!this.ready) return true;
    try {
      this.pull(outputs[0]);
      return true;
    } catch (e) {
      this.ready = false;
      this.port.postMessage({type: 'error', text: 'process(): ' + (e && e.stack || e)});
      return false;
    }
  }

  pull(out) {
    const M = this.M;
    const heapBefore = M._pg_heap_operations();
    M._pg_pull();
    this.heapInProcess += M._pg_heap_operations() - heapBefore;
    if (M.HEAPF32.buffer !== this.viewBuffer) {
      this.views = [];
      for (let k = 0; k < this.outputs; ++k) {
        const p = M._pg_output(k) >> 2;
        this.views.push(M.HEAPF32.subarray(p, p + 128));
      }
      this.viewBuffer = M.HEAPF32.buffer;
    }
    for (let k = 0; k < out.length && k < this.views.length; ++k) out[k].set(this.views[k]);
    if (this.views.length > 0) {
      const v = this.views[0];
      for (let i = 0; i < 128; ++i) {
        const a = Math.abs(v[i]);
        if (a > this.peak) this.peak = a;
      }
    }
    ++this.quanta;
  }
}

registerProcessor('playground', PlaygroundProcessor);
