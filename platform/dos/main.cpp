// The program's start and every way out: the interrupt vectors the program takes over
// are given back whichever way it ends.

#include "../../viewer/viewer.h"
#include "../display.h"
#include "dos.h"

extern "C" {
void dos_on_keyboard();
void dos_on_division_error();
void dos_on_break();
void dos_on_control_c();
void dos_on_critical_error();
[[noreturn]] void dos_main(const char* tail, unsigned length);
[[noreturn]] void dos_abandon(unsigned char exit_code);
void* memcpy(void* to, const void* from, unsigned count);
void* memset(void* to, int value, unsigned count);
// The vectors as they were, segment in the high half: far pointers that start.S
// chains to.
extern unsigned long dos_saved_vectors[];
}

namespace {

struct Takeover {
  unsigned char vector;
  void (*handler)();
};

// The keyboard's comes first: its handler chains to the first vector saved.
constexpr Takeover takeovers[] = {
    {0x09, dos_on_keyboard},  {0x00, dos_on_division_error}, {0x1B, dos_on_break},
    {0x23, dos_on_control_c}, {0x24, dos_on_critical_error},
};
const unsigned takeover_count = sizeof takeovers / sizeof takeovers[0];
static_assert(takeovers[0].vector == 0x09, "the keyboard handler chains to the first vector saved");

// INT 21h, AH=35h: the vector's handler as segment:offset.
unsigned long get_vector(unsigned char vector) {
  unsigned short segment;
  unsigned short offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset)
               : "a"(0x3500 | vector));
  return static_cast<unsigned long>(segment) << 16 | offset;
}

// INT 21h, AH=25h: points the vector at segment:offset.
void set_vector(unsigned char vector, unsigned long handler) {
  asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
               :
               : "a"(0x2500 | vector), "r"(static_cast<unsigned short>(handler >> 16)),
                 "d"(static_cast<unsigned short>(handler))
               : "memory");
}

unsigned long code_segment() {
  unsigned short segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

void take_vectors() {
  const unsigned long segment = code_segment() << 16;
  for (unsigned i = 0; i < takeover_count; ++i) {
    dos_saved_vectors[i] = get_vector(takeovers[i].vector);
    set_vector(takeovers[i].vector, segment | reinterpret_cast<unsigned>(takeovers[i].handler));
  }
}

void give_vectors_back() {
  for (unsigned i = 0; i < takeover_count; ++i)
    set_vector(takeovers[i].vector, dos_saved_vectors[i]);
}

// INT 21h, AH=4Ch: ends the program with an exit code.
[[noreturn]] void terminate(unsigned char exit_code) {
  asm volatile("int $0x21" : : "a"(0x4C00 | exit_code));
  __builtin_unreachable();
}

}  // namespace

unsigned long dos_saved_vectors[takeover_count];

void dos_exit(unsigned char exit_code) {
  dos_file_restore_device_mode();
  give_vectors_back();
  terminate(exit_code);
}

void dos_main(const char* tail, unsigned length) {
  keyboard_start_watching_escape();
  take_vectors();
  console_start();
  dos_exit(static_cast<unsigned char>(viewer_run_command_tail(tail, length)));
}

// Leaving from an interrupt, perhaps in graphics mode: the user gets a readable
// prompt back, as after a picture.
void dos_abandon(unsigned char exit_code) {
  display_text_mode();
  dos_exit(exit_code);
}

// The compiler may call these for copies and fills of its own.
// Written as string instructions, since the compiler turns a plain loop back into a
// call of the function itself. ES is DS throughout.
void* memcpy(void* to, const void* from, unsigned count) {
  void* out = to;
  asm volatile("rep movsb" : "+D"(out), "+S"(from), "+c"(count) : : "memory");
  return to;
}

void* memset(void* to, int value, unsigned count) {
  void* out = to;
  asm volatile("rep stosb" : "+D"(out), "+c"(count) : "a"(value) : "memory");
  return to;
}
