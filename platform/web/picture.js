// The picture: a 320x200 canvas scaled by the largest whole factor of device pixels that
// fits (below 1x, as much as fits, in a smaller window), and put on the canvas once per
// animation frame while the drawing goes on. While the picture holds, no frame is asked
// for.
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
  },

  onFrame() {
    this.frame = 0;
    if (!this.drawing) return;
    this.present();
    this.frame = requestAnimationFrame(() => this.onFrame());
  },

  // The canvas's name for screen readers: the file's and what the picture is doing.
  label(text) {
    this.canvas.setAttribute('aria-label', text);
  },

  start(showProgress) {
    this.showProgress = showProgress;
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
