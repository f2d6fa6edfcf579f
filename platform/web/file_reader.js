// The run's file, read in slices with File.slice, the next few slices already on their way
// while the program draws the last one; never read whole.
const fileReader = {
  // The answers the program's file_open expects (3, access denied, is never given).
  opened: 0,
  notFound: 1,
  isDirectory: 2,
  openFailed: 4,

  // Slices on their way at once: the browser reads them side by side.
  ahead: 4,

  file: null,
  fileIsDirectory: false,
  sliceSize: 0,
  delivered: 0,
  requested: 0,
  pending: [],
  // Set when the run stops reading (Esc): the read it waits for then ends at once.
  stopped: false,
  wakeReader: null,

  choose(file, isDirectory) {
    this.file = file;
    this.fileIsDirectory = isDirectory;
    this.delivered = 0;
    this.requested = 0;
    this.pending = [];
    this.stopped = false;
    this.wakeReader = null;
  },

  stop() {
    this.stopped = true;
    if (this.wakeReader) this.wakeReader();
  },

  // Keeps the next few slices on their way, up to the empty one past the file's end.
  requestAhead() {
    while (this.pending.length < this.ahead && this.requested <= this.file.size) {
      const start = this.requested;
      this.requested += this.sliceSize;
      this.pending.push(this.file
        .slice(start, start + this.sliceSize)
        .arrayBuffer()
        .then((buffer) => ({bytes: new Uint8Array(buffer)}), (error) => ({error})));
    }
  },

  next() {
    this.requestAhead();
    return this.pending.length !== 0 ? this.pending.shift() : {bytes: new Uint8Array(0)};
  },

  // The first slice is read at once: a file that cannot be read says so at the open.
  async open(sliceSize) {
    if (this.fileIsDirectory) return this.isDirectory;
    this.sliceSize = sliceSize;
    this.requestAhead();
    const first = await this.pending[0];
    if (!first.error) return this.opened;
    // A file removed meanwhile. Browsers name other failures alike for different causes (a
    // file changed since it was chosen, no permission), so those get the plain answer.
    if (first.error.name === 'NotFoundError') return this.notFound;
    return this.openFailed;
  },

  // Copies the next slice into the program's memory; the count, 0 at the end or once the
  // run stopped reading, -1 on failure.
  async readInto(memory, address, capacity) {
    if (this.stopped) return 0;
    // Each wait has a promise of its own that nothing keeps once it has settled.
    const slice = await new Promise((resolve) => {
      this.wakeReader = () => resolve({bytes: new Uint8Array(0)});
      Promise.resolve(this.next()).then(resolve);
    });
    this.wakeReader = null;
    if (slice.error) return -1;
    const count = Math.min(slice.bytes.length, capacity);
    this.delivered += count;
    new Uint8Array(memory.buffer, address, count).set(slice.bytes.subarray(0, count));
    return count;
  },

  size() {
    return this.file ? this.file.size : 0;
  },

  progress() {
    const size = this.size();
    return size === 0 ? 100 : Math.min(100, Math.floor((this.delivered * 100) / size));
  },
};
