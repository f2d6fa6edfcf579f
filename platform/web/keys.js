// The keys during a run, as on the desktop: Esc stops the drawing and is a keystroke; any
// other key is a keystroke that ends the hold; Ctrl+Break (Ctrl+Pause) or Ctrl+C is the
// break. Modifier keys alone are no keystrokes. Outside a run the page keeps its keys.
const keys = {
  exports: null,
  active: false,
  waiter: null,
  // Called when Esc goes down during a run, so that nothing waits for the file any more.
  onEscape: () => {},
  modifiers: new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
    'ScrollLock', 'OS', 'Hyper', 'Super', 'Fn']),

  // Ctrl+C as typed: the key that types C on the user's layout, not the one in C's place
  // (J on Dvorak), and not with Alt or AltGr, which type other characters there (AltGr+C
  // is ć on a Polish layout, and Ctrl+Alt on Windows).
  isBreak(event) {
    if (!event.ctrlKey) return false;
    if (event.code === 'Pause' || event.key === 'Cancel' || event.key === 'Pause') return true;
    return (event.key === 'c' || event.key === 'C') && !event.altKey &&
      !event.getModifierState('AltGraph');
  },

  wake() {
    const waiter = this.waiter;
    this.waiter = null;
    if (waiter) waiter();
  },

  // Resolves once a key may have been pressed.
  wait() {
    return new Promise((resolve) => { this.waiter = resolve; });
  },

  onKeyDown(event) {
    if (!this.active) return;
    if (this.isBreak(event)) {
      this.exports.key_break();
    } else if (event.key === 'Escape') {
      this.exports.key_escape(1);
      this.exports.key_stroke();
      this.onEscape();
    } else if (!this.modifiers.has(event.key)) {
      this.exports.key_stroke();
    } else {
      return;
    }
    event.preventDefault();
    this.wake();
  },

  onKeyUp(event) {
    if (this.active && event.key === 'Escape') this.exports.key_escape(0);
  },
};
window.addEventListener('keydown', (event) => keys.onKeyDown(event), true);
window.addEventListener('keyup', (event) => keys.onKeyUp(event), true);
