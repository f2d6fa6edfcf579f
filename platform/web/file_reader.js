// The run's file, read through the browser's own stream of it (File.stream()) as the
// drawing asks, never whole: readsAhead reads are always on their way, asked for as soon as
// one came, so that the browser reads while the program draws what came. Firefox answers a
// read with about 46 KiB whatever the buffer, so a read per answer would leave its stream
// idle each time the program draws.
//
// A BYOB reader reads into 1 MiB buffers of the page's, one for each read on its way and
// one the program is taking from, used again and again; the default reader hands a new
// chunk each time (Firefox's takes twice as long as its BYOB reader, Chromium's is about
// as fast). Chromium's BYOB reader sometimes never answers: a read that brings nothing
// for stallMs is given up, and the file is read on from where it was with the default
// reader, which never stalled, for the rest of the page's life.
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
  // The reads on their way, oldest first, each {since, result, promise, settle}: result is
  // {done, bytes} or {error} once the read is answered, null before; the promise settles
  // when it is answered or the run stops waiting for it; since is when it was asked for,
  // 0 once answered.
  inFlight: [],
  readsAhead: 2,
  ended: false,
  failure: 0,
  // The search for a failed read's reason, while it goes on.
  findingWhy: null,
  // Set when the run stops reading (Esc): the read it waits for then ends at once.
  stopped: false,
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
    this.findingWhy = null;
    this.stopped = false;
  },

  // Lets go of the reader and its reads on their way; a late answer of theirs is ignored,
  // and the wait for the oldest ends at once.
  drop() {
    if (this.reader) this.reader.cancel().catch(() => {});
    this.reader = null;
    for (const entry of this.inFlight) entry.settle();
    this.inFlight = [];
    this.leftover = null;
    clearInterval(this.watchdog);
    this.watchdog = 0;
  },

  stop() {
    this.stopped = true;
    this.drop();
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
    // One promise a read, settled straight from the read's answer: Firefox's 23,000 answers
    // a GiB make every step on their way count.
    const entry = {since: performance.now(), result: null, promise: null, settle: null};
    entry.promise = new Promise((settle) => {
      entry.settle = settle;
    });
    const answer = (result) => {
      entry.since = 0;
      entry.result = result;
      entry.settle();
    };
    read.then(({done, value}) => answer({done, bytes: value}), (error) => answer({error}));
    this.inFlight.push(entry);
  },

  // As many reads on their way as keep the stream busy.
  readAhead() {
    while (this.inFlight.length < this.readsAhead) this.request();
  },

  // Reads on with a new reader, ending the wait for the old one's read.
  restart() {
    if (!this.reader) return;
    this.openReader();
  },

  // Answered reads are no stall however long the program takes to ask for them.
  checkStall() {
    const oldest = this.inFlight[0];
    if (!oldest || !oldest.since || performance.now() - oldest.since < this.stallMs) return;
    this.byobWorks = false;
    this.restart();
  },

  // The first read comes at once: a file that cannot be read says so at the open.
  async open() {
    if (this.fileIsDirectory) return this.isDirectory;
    this.openReader();
    this.request();
    const head = this.inFlight[0];
    await head.promise;
    const first = head.result || {};
    if (!first.error) return this.opened;
    this.drop();
    // A file removed meanwhile. Browsers name other failures alike for different causes (a
    // file changed since it was chosen, no permission), so those get the plain answer.
    if (first.error.name === 'NotFoundError') return this.notFound;
    return this.openFailed;
  },

  // Copies what the reads have brought into the program's memory, as much as fits, at once:
  // the count, 0 at the end or once the run stopped reading, or a failure; null when nothing
  // has come yet and the file goes on. The program draws what came while the browser reads
  // on, so the reads on their way are asked for again first.
  take(memory, address, capacity) {
    if (this.stopped) return 0;
    let filled = 0;
    while (filled < capacity && !this.ended) {
      if (!this.leftover) {
        const head = this.inFlight[0];
        if (!head || !head.result) break;
        this.inFlight.shift();
        const result = head.result;
        if (result.error) {
          this.ended = true;
          this.drop();
          this.findingWhy = this.whyFailed().then((failure) => {
            this.failure = failure;
            this.findingWhy = null;
          });
          break;
        }
        if (result.done) {
          if (this.byob && result.bytes) this.spare.push(result.bytes.buffer);
          this.ended = true;
          this.drop();
          break;
        }
        this.leftover = result.bytes;
        this.readAhead();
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
    if (filled !== 0) {
      this.onProgress();
      return filled;
    }
    if (this.failure) return this.failure;
    if (this.ended && !this.findingWhy) return 0;
    if (!this.ended) this.readAhead();
    return null;
  },

  // The same, waiting for the next read's answer when nothing has come yet.
  async readInto(memory, address, capacity) {
    for (;;) {
      const taken = this.take(memory, address, capacity);
      if (taken !== null) return taken;
      await (this.findingWhy || this.inFlight[0].promise);
    }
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
