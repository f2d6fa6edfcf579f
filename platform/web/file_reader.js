// The run's file, read through the browser's own stream of it (File.stream()) as the
// drawing asks, never whole: one read is always on its way, asked for as soon as the last
// one came, so that the browser reads while the program draws what came.
//
// A BYOB reader reads into two buffers of the page's, in turn, used again for every read;
// the default reader hands a new chunk each time (Firefox's takes twice as long as its
// BYOB reader, Chromium's is about as fast). Chromium's BYOB reader sometimes never
// answers: a read that brings nothing for stallMs is given up, and the file is read on
// from where it was with the default reader, which never stalled, for the rest of the
// page's life.
const fileReader = {
  // The answers the program's file_open expects (3, access denied, is never given).
  opened: 0,
  notFound: 1,
  isDirectory: 2,
  openFailed: 4,
  // What file_read answers besides a count: the read failed, or the browser refuses to
  // read on because the file changed since it was chosen.
  failed: -1,
  changed: -2,

  // Long enough that a busy machine's slow read is no stall: a stall lasts for good.
  stallMs: 5000,
  byobWorks: typeof ReadableStreamBYOBReader === 'function',

  file: null,
  // The size when the file was chosen, which the progress counts against.
  fileSize: 0,
  fileIsDirectory: false,
  delivered: 0,
  reader: null,
  byob: false,
  readSize: 1 << 20,
  // The BYOB reader's buffers that neither a read nor the program holds.
  spare: [],
  // What the last read brought and the program has not yet taken.
  leftover: null,
  // The read on its way: a promise of {reader, done, bytes} or {reader, error}.
  pending: null,
  pendingSince: 0,
  ended: false,
  failure: 0,
  // Set when the run stops reading (Esc): the read it waits for then ends at once.
  stopped: false,
  // Ends the wait for the read on its way, for a reader given up or a run stopped.
  wake: null,
  watchdog: 0,
  // Told each time more of the file was read.
  onProgress: () => {},

  choose(file, isDirectory) {
    this.drop();
    this.file = file;
    this.fileSize = file ? file.size : 0;
    this.fileIsDirectory = isDirectory;
    this.delivered = 0;
    this.ended = false;
    this.failure = 0;
    this.stopped = false;
  },

  // Lets go of the reader and its read on its way; a late answer of theirs is ignored.
  drop() {
    if (this.reader) this.reader.cancel().catch(() => {});
    this.reader = null;
    this.pending = null;
    this.pendingSince = 0;
    this.leftover = null;
    clearInterval(this.watchdog);
    this.watchdog = 0;
  },

  stop() {
    this.stopped = true;
    this.drop();
    if (this.wake) this.wake({});
  },

  // A reader from the byte the drawing has reached.
  openReader() {
    this.drop();
    const stream = (this.delivered === 0 ? this.file : this.file.slice(this.delivered)).stream();
    this.byob = this.byobWorks;
    this.reader = stream.getReader(this.byob ? {mode: 'byob'} : undefined);
    if (this.byob) this.watchdog = setInterval(() => this.checkStall(), this.stallMs / 4);
  },

  request() {
    const reader = this.reader;
    let read;
    if (this.byob) {
      read = reader.read(new Uint8Array(this.spare.pop() || new ArrayBuffer(this.readSize)));
    } else {
      read = reader.read();
    }
    const since = performance.now();
    this.pendingSince = since;
    this.pending = read.then(({done, value}) => ({reader, done, bytes: value}),
      (error) => ({reader, error}));
    // Answered, the read is no stall however long the program takes to ask for it.
    this.pending.then(() => {
      if (this.pendingSince === since) this.pendingSince = 0;
    });
  },

  // Reads on with a new reader, waking the read that waits for the old one.
  restart() {
    if (!this.reader) return;
    this.openReader();
    if (this.wake) this.wake({});
  },

  checkStall() {
    if (!this.pendingSince || performance.now() - this.pendingSince < this.stallMs) return;
    this.byobWorks = false;
    this.restart();
  },

  // Each wait has a promise of its own that nothing keeps once it has settled.
  next() {
    return new Promise((resolve) => {
      this.wake = resolve;
      this.pending.then(resolve);
    });
  },

  // The first read comes at once: a file that cannot be read says so at the open.
  async open() {
    if (this.fileIsDirectory) return this.isDirectory;
    this.openReader();
    this.request();
    const first = await this.pending;
    if (!first.error) return this.opened;
    this.drop();
    // A file removed meanwhile. Browsers name other failures alike for different causes (a
    // file changed since it was chosen, no permission), so those get the plain answer.
    if (first.error.name === 'NotFoundError') return this.notFound;
    return this.openFailed;
  },

  // Copies what the reads bring into the program's memory until the room is full or the
  // file ends; the count, 0 at the end or once the run stopped reading, or a failure.
  async readInto(memory, address, capacity) {
    if (this.failure) return this.failure;
    let filled = 0;
    while (filled < capacity && !this.stopped && !this.ended) {
      if (!this.leftover) {
        if (!this.pending) this.request();
        const result = await this.next();
        this.wake = null;
        if (this.stopped || result.reader !== this.reader) continue;
        this.pending = null;
        if (result.error) {
          this.ended = true;
          this.drop();
          this.failure = await this.whyFailed();
          break;
        }
        if (result.done) {
          if (this.byob && result.bytes) this.spare.push(result.bytes.buffer);
          this.ended = true;
          this.drop();
          break;
        }
        this.leftover = result.bytes;
        this.request();
      }
      const count = Math.min(this.leftover.length, capacity - filled);
      new Uint8Array(memory.buffer, address + filled, count).set(this.leftover.subarray(0, count));
      filled += count;
      this.delivered += count;
      if (count < this.leftover.length) {
        this.leftover = this.leftover.subarray(count);
      } else {
        if (this.byob) this.spare.push(this.leftover.buffer);
        this.leftover = null;
      }
    }
    if (this.stopped) return 0;
    this.onProgress();
    if (filled === 0 && this.failure) return this.failure;
    return filled;
  },

  // A stream says only that it failed. Chromium refuses to read a file changed since it
  // was chosen, and a slice's read then names it NotReadableError.
  async whyFailed() {
    try {
      await this.file.slice(this.delivered, this.delivered + 1).arrayBuffer();
    } catch (error) {
      if (error.name === 'NotReadableError') return this.changed;
    }
    return this.failed;
  },

  // A page back from the browser's back-forward cache: the read that was on its way when
  // it went there never comes back, so the run reads on from where it was.
  resume() {
    if (this.stopped || this.ended) return;
    this.restart();
  },

  progress() {
    const size = this.fileSize;
    return size === 0 ? 100 : Math.min(100, Math.floor((this.delivered * 100) / size));
  },
};
window.addEventListener('pageshow', (event) => {
  if (event.persisted) fileReader.resume();
});
