// The page as the program's command line: opening it runs the program without an
// argument; each choice of files, by the picker or a drop, runs it once with them as its
// arguments. The state and the last exit code are on <html> for tests and scripts, once a
// run took place.

const page = {
  root: document.documentElement,
  // The picker's own input stays hidden: drawn, it would cost the page's first frame
  // more than the rest of the page together.
  input: document.getElementById('files'),
  chooser: document.getElementById('choose'),
  controls: document.getElementById('controls'),
  // Says what the page needs where it cannot run; gone once it runs.
  needs: document.getElementById('needs'),
  // The one live region: what the screen says after a run, for screen readers.
  result: document.getElementById('result'),
  memory: null,
  exports: null,
  run: null,
  running: false,
  shownName: '',
  title: '',
  titleAt: -Infinity,
  titleMs: 400,

  setState(state) {
    this.root.dataset.state = state;
  },

  // The title follows the reading, not the frames: a tab in the background gets none. A
  // title set costs Chromium about 2 ms, so it changes at most every titleMs while the
  // drawing goes on.
  showProgress(now = false) {
    const at = performance.now();
    if (!now && at - this.titleAt < this.titleMs) return;
    const title = `QUARVEL - ${this.shownName} - ${fileReader.progress()}%`;
    if (title !== this.title) this.setTitle(title);
    this.titleAt = at;
  },

  setTitle(title) {
    document.title = title;
    this.title = title;
  },

  // The name written for the run as the text screen shows it, each byte of a control or an
  // invisible format character as \xNN: the module's own rule, so that no name can pass for
  // another.
  readShownName() {
    const length = this.exports.shown_name();
    const bytes = new Uint8Array(this.memory.buffer, this.exports.shown_name_buffer(), length);
    return new TextDecoder().decode(bytes);
  },

  imports() {
    const memory = () => this.memory;
    return {
      env: {
        text_changed: () => textScreen.changed(),
        picture_shown: (address) => {
          picture.attach(this.memory, address, () => this.exports.picture_pixels());
          textScreen.show(false);
          this.controls.hidden = true;
          this.setState('drawing');
          picture.label(`${this.shownName}: being drawn`);
          picture.start(() => this.showProgress(), () => fileReader.delivered / 2);
        },
        picture_done: () => {
          picture.hold();
          this.showProgress(true);
          picture.label(
              `${this.shownName}: drawn, ${fileReader.progress()}% of the file; a key ends it`);
          this.setState('holding');
        },
        text_shown: () => {
          picture.hide();
          textScreen.show(true);
          this.controls.hidden = false;
        },
        file_open: suspender.suspending(() => fileReader.open()),
        file_read: suspender.suspendingUnlessReady(
            (address, capacity) => fileReader.take(memory(), address, capacity),
            (address, capacity) => fileReader.readInto(memory(), address, capacity)),
        key_wait: suspender.suspending(() => keys.wait()),
      },
    };
  },

  // The first name goes to the program as its argument, cut at a character's boundary.
  writeName(name) {
    const capacity = this.exports.name_capacity();
    const buffer = new Uint8Array(this.memory.buffer, this.exports.name_buffer(), capacity);
    const {written} = new TextEncoder().encodeInto(name, buffer.subarray(0, capacity - 1));
    buffer[written] = 0;
  },

  async start(files, firstIsDirectory) {
    if (this.running) return;
    this.running = true;
    this.input.disabled = true;
    this.chooser.disabled = true;
    fileReader.choose(files.length === 1 ? files[0] : null, firstIsDirectory);
    this.writeName(files.length === 1 ? files[0].name : '');
    this.shownName = this.readShownName();
    this.titleAt = -Infinity;
    keys.active = true;
    let exitCode = 1;
    try {
      exitCode = await this.run(files.length);
    } catch (error) {
      // A fault of the program's: the page goes back to its text screen and takes files.
      console.error(error);
      suspender.state = 'normal';
      picture.hide();
      textScreen.show(true);
      this.controls.hidden = false;
    }
    keys.active = false;
    fileReader.choose(null, false);
    this.setTitle('QUARVEL');
    this.root.dataset.exitCode = String(exitCode);
    this.setState('text');
    this.input.value = '';
    this.input.disabled = false;
    this.chooser.disabled = false;
    this.running = false;
    if (files.length === 0) return;
    this.result.textContent = textScreen.text();
    // The button was disabled, which let the focus go: a keyboard user goes on from it.
    if (!document.activeElement || document.activeElement === document.body) this.chooser.focus();
  },

  onDrop(event) {
    event.preventDefault();
    // Text or a link dropped is no file: nothing to run.
    if (event.dataTransfer.files.length === 0) return;
    const items = event.dataTransfer.items;
    const entry =
        items && items.length > 0 && items[0].webkitGetAsEntry ? items[0].webkitGetAsEntry() : null;
    this.start(Array.from(event.dataTransfer.files), Boolean(entry && entry.isDirectory));
  },

  // Compiles the module; null where the browser has no WebAssembly or does not allow it
  // here (a server's stricter content security policy).
  instantiate() {
    try {
      const bytes = Uint8Array.from(atob(moduleBase64), (c) => c.charCodeAt(0));
      // The module is a few KiB: compiled at once, the usage screen comes a task sooner.
      return new WebAssembly.Instance(new WebAssembly.Module(bytes), this.imports());
    } catch (error) {
      console.error(error);
      return null;
    }
  },

  async load() {
    const instance = this.instantiate();
    if (!instance) {
      this.needs.textContent =
          'QUARVEL needs WebAssembly, which this browser does not run for this page.';
      this.setState('unavailable');
      return;
    }
    this.needs.remove();
    this.controls.hidden = false;
    this.exports = instance.exports;
    this.memory = instance.exports.memory;
    suspender.exports = this.exports;
    this.run = suspender.promising('run');
    keys.exports = this.exports;
    keys.onEscape = () => fileReader.stop();
    fileReader.onProgress = () => this.showProgress();
    textScreen.attach(this.exports, this.memory);
    this.chooser.addEventListener('click', () => this.input.click());
    this.input.addEventListener('change', () => this.start(Array.from(this.input.files), false));
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => this.onDrop(event));
    await this.start([], false);
  },
};
page.load();
