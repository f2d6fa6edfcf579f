// The text screen: the program's 80x25 cells as real text, one line per row and one span
// per run of cells in the same colours, so that it can be selected and read aloud.
const textScreen = {
  columns: 80,
  rows: 25,
  element: document.getElementById('screen'),
  codePoints: null,
  attributes: null,
  renderPending: false,

  // Renders once for all the changes a run makes before it next waits.
  changed() {
    if (this.renderPending) return;
    this.renderPending = true;
    queueMicrotask(() => {
      this.renderPending = false;
      this.render();
    });
  },

  attach(exports, memory) {
    const cells = this.columns * this.rows;
    this.codePoints = new Uint32Array(memory.buffer, exports.text_code_points(), cells);
    this.attributes = new Uint8Array(memory.buffer, exports.text_attributes(), cells);
  },

  render() {
    const lines = document.createDocumentFragment();
    for (let row = 0; row < this.rows; ++row) {
      const line = document.createElement('div');
      const start = row * this.columns;
      let column = 0;
      while (column < this.columns) {
        const attribute = this.attributes[start + column];
        let text = '';
        while (column < this.columns && this.attributes[start + column] === attribute) {
          text += String.fromCodePoint(this.codePoints[start + column]);
          ++column;
        }
        const span = document.createElement('span');
        span.className = `f${attribute & 15} b${(attribute >> 4) & 7}`;
        span.textContent = text;
        // Blanks are nothing to a screen reader; the 22 blank lines under the usage would
        // be read out one by one.
        if (text.trim() === '') span.setAttribute('aria-hidden', 'true');
        line.append(span);
      }
      if (line.textContent.trim() === '') line.setAttribute('aria-hidden', 'true');
      lines.append(line);
    }
    this.element.replaceChildren(lines);
  },

  show(shown) {
    this.element.hidden = !shown;
  },

  // What the screen says, its lines that are not blank, for the page's live region.
  text() {
    const lines = [];
    for (let row = 0; row < this.rows; ++row) {
      const cells = this.codePoints.subarray(row * this.columns, (row + 1) * this.columns);
      const line = String.fromCodePoint(...cells).trim();
      if (line !== '') lines.push(line);
    }
    return lines.join('\n');
  },
};
