// The picture: a 320x200 canvas scaled by the largest whole factor of device pixels that
// fits (below 1x, as much as fits, in a smaller window), and put on the canvas on animation
// frames while the drawing goes on: on every frame while it builds up by less than a
// screen a frame, a few times a second while whole screens rush past. While the picture
// holds, no frame is asked for.
const picture = {
  width: 320,
  height: 200,
  canvas: document.getElementById('picture'),
  context: null,
  pixels: null,
  update: () => {},
  frame: 0,
  drawing: false,
  // Shows the progress in the title.
  showProgress: () => {},
  // The pixels drawn so far, and at the last time they were put on the canvas, and when.
  pixelsDrawn: () => 0,
  presentedPixels: 0,
  presentedAt: 0,
  // While whole screens are drawn between frames, each frame would only show another of
  // them, and putting each on the canvas costs a browser that composites in software (as
  // Firefox often does) a good part of the drawing's speed.
  rushingMs: 100,

  // update() brings the pixels at the address up to date with the program's picture.
  attach(memory, pixelsAddress, update) {
    this.update = update;
    this.context = this.context || this.canvas.getContext('2d', {alpha: false});
    const bytes = new Uint8ClampedArray(memory.buffer, pixelsAddress, this.width * this.height * 4);
    this.pixels = new ImageData(bytes, this.width, this.height);
  },

  fit() {
    const ratio = window.devicePixelRatio || 1;
    const across = Math.floor((window.innerWidth * ratio) / this.width);
    const down = Math.floor((window.innerHeight * ratio) / this.height);
    const factor = Math.min(across, down);
    const scale = factor >= 1 ? factor / ratio
      : Math.min(window.innerWidth / this.width, window.innerHeight / this.height);
    this.canvas.style.width = `${this.width * scale}px`;
    this.canvas.style.height = `${this.height * scale}px`;
  },

  present() {
    this.update();
    this.context.putImageData(this.pixels, 0, 0);
    this.showProgress();
    this.presentedPixels = this.pixelsDrawn();
    this.presentedAt = performance.now();
  },

  onFrame() {
    this.frame = 0;
    if (!this.drawing) return;
    const rushing = this.pixelsDrawn() - this.presentedPixels >= this.width * this.height;
    if (!rushing || performance.now() - this.presentedAt >= this.rushingMs) this.present();
    this.frame = requestAnimationFrame(() => this.onFrame());
  },

  // The canvas's name for screen readers: the file's and what the picture is doing.
  label(text) {
    this.canvas.setAttribute('aria-label', text);
  },

  start(showProgress, pixelsDrawn) {
    this.showProgress = showProgress;
    this.pixelsDrawn = pixelsDrawn;
    this.fit();
    this.canvas.hidden = false;
    this.drawing = true;
    this.present();
    this.frame = requestAnimationFrame(() => this.onFrame());
  },

  hold() {
    this.drawing = false;
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.present();
  },

  hide() {
    this.hold();
    this.canvas.hidden = true;
  },
};
window.addEventListener('resize', () => picture.fit());
