// Lets the program's blocking calls wait for the browser. The build rewrites the module
// with binaryen's Asyncify (wasm-opt --asyncify), so that it can save its call stack and
// return, and later be called again to put the stack back and go on where it stopped.
//
// Why Asyncify and not JavaScript Promise Integration (JSPI), where the browser keeps the
// module's stack itself: both were tried, in Chromium 156 and Firefox ESR 153, and drew a
// 1 GiB file equally fast (the drawing waits for the file either way), with modules of the
// same size. But JSPI is in Chromium only from 137 and in Firefox only from 153, so Firefox
// ESR 140, which a Debian 12 without its latest updates still has, and Safari cannot run
// it; Asyncify needs only WebAssembly. Its costs are a rewriting step in the build and the
// few lines below.
const suspender = {
  exports: null,
  // 'unwinding' while the module saves its stack, 'rewinding' while it puts it back.
  state: 'normal',
  buffer: 0,
  pending: null,
  settled: undefined,

  // An import that waits for wait(...)'s promise; called again on the way back, it
  // returns what the promise settled to.
  suspending(wait) {
    return (...args) => {
      if (this.state === 'rewinding') {
        this.exports.asyncify_stop_rewind();
        this.state = 'normal';
        return this.settled;
      }
      this.pending = wait(...args);
      this.buffer = this.exports.suspend_buffer();
      this.exports.asyncify_start_unwind(this.buffer);
      this.state = 'unwinding';
      return 0;
    };
  },

  // An import that answers at once when ready(...) has the answer (anything but null), and
  // waits for wait(...)'s promise otherwise: a wait costs the module an unwind and a rewind.
  suspendingUnlessReady(ready, wait) {
    const waiting = this.suspending(wait);
    return (...args) => {
      if (this.state !== 'rewinding') {
        const answer = ready(...args);
        if (answer !== null) return answer;
      }
      return waiting(...args);
    };
  },

  // An export that may wait, as an async function.
  promising(name) {
    return async (...args) => {
      let result = this.exports[name](...args);
      while (this.state === 'unwinding') {
        this.exports.asyncify_stop_unwind();
        this.state = 'normal';
        this.settled = await this.pending;
        this.state = 'rewinding';
        this.exports.asyncify_start_rewind(this.buffer);
        result = this.exports[name](...args);
      }
      return result;
    };
  },
};
