// The run's file, read in slices with File.slice, the next slice already on its way while
// the program draws the last one; never read whole.
const fileReader = {
  // The answers the program's file_open expects.
  opened: 0,
  notFound: 1,
  isDirectory: 2,
  accessDenied: 3,
  openFailed: 4,

  file: null,
  fileIsDirectory: false,
  sliceSize: 0,
  delivered: 0,
  next: null,

  choose(file, isDirectory) {
    this.file = file;
    this.fileIsDirectory = isDirectory;
    this.delivered = 0;
    this.next = null;
  },

  read(start) {
    return this.file
      .slice(start, start + this.sliceSize)
      .arrayBuffer()
      .then((buffer) => ({bytes: new Uint8Array(buffer)}), (error) => ({error}));
  },

  // The first slice is read at once: a file that cannot be read says so at the open.
  async open(sliceSize) {
    if (this.fileIsDirectory) return this.isDirectory;
    this.sliceSize = sliceSize;
    this.next = this.read(0);
    const first = await this.next;
    if (!first.error) return this.opened;
    if (first.error.name === 'NotFoundError') return this.notFound;
    if (first.error.name === 'NotReadableError' || first.error.name === 'SecurityError') {
      return this.accessDenied;
    }
    return this.openFailed;
  },

  // Copies the next slice into the program's memory; the count, 0 at the end, -1 on failure.
  async readInto(memory, address, capacity) {
    const slice = await this.next;
    if (slice.error) return -1;
    const count = Math.min(slice.bytes.length, capacity);
    this.delivered += count;
    if (count !== 0) this.next = this.read(this.delivered);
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
