#ifndef QUARVEL_PLATFORM_DOS_DOS_H
#define QUARVEL_PLATFORM_DOS_DOS_H

// What the parts of the DOS backend share. The program is one 64 KiB segment: DS, ES
// and SS stay equal to CS, and other memory is reached through FS, which the compiler
// never uses.

// Stores a byte at segment:offset.
inline void far_store_byte(unsigned short segment, unsigned offset, unsigned char value) {
  asm volatile("movw %0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(offset), "q"(value)
               : "memory");
}

// Stores a 16-bit word at segment:offset.
inline void far_store_word(unsigned short segment, unsigned offset, unsigned short value) {
  asm volatile("movw %0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(offset), "r"(value)
               : "memory");
}

// Loads a byte from segment:offset.
inline unsigned char far_load_byte(unsigned short segment, unsigned offset) {
  unsigned char value;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(offset));
  return value;
}

// Loads a 16-bit word from segment:offset.
inline unsigned short far_load_word(unsigned short segment, unsigned offset) {
  unsigned short value;
  asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(offset));
  return value;
}

// True while a keystroke waits in the BIOS buffer, which it stays in; *keystroke is
// then its scan code (high byte) and character (low byte).
bool bios_keystroke_waiting(unsigned short* keystroke);

// Takes the next keystroke from the BIOS buffer, waiting for one if need be.
unsigned short bios_take_keystroke();

// Learns whether Esc is down as the program starts, before the keyboard interrupt is
// taken over.
void keyboard_start_watching_escape();

// Forgets the presses of Esc seen so far, as the picture is switched on: they were not
// meant to stop it.
void keyboard_forget_escape();

// Halts until the next interrupt, a keystroke's or the timer's.
void bios_wait_for_interrupt();

// INT 10h, AH=00h: sets a video mode, which clears the screen.
void bios_set_video_mode(unsigned char mode);

// Starts the console: a text mode, its size and the start-up colour.
void console_start();

// The console after a switch to mode 3: 80x25, start-up colour, cursor at the top-left.
void console_restart_in_mode_3();

// The console device's next bytes, the keys typed, as file_next_bytes() lends them;
// waits for a key.
unsigned console_device_next_bytes(const unsigned char** bytes);

// Puts the device read as the file back into the mode it was found in.
void dos_file_restore_device_mode();

// Gives the interrupt vectors back and ends the program with an exit code.
[[noreturn]] void dos_exit(unsigned char exit_code);

#endif
