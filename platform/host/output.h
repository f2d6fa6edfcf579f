#ifndef QUARVEL_PLATFORM_HOST_OUTPUT_H
#define QUARVEL_PLATFORM_HOST_OUTPUT_H

// Output to the terminal, gathered in one buffer so that a frame or a line takes few
// write calls. The console and the terminal screen share it, and one rule for writes
// that do not go through: interrupted, write again; would block, wait until the
// terminal takes more or, while a picture is shown, ask whether to go on; anything
// else, the rest is dropped.

const unsigned output_capacity = 64 * 1024;

// Called while the terminal takes no more: waits for it or for keys, and says whether
// the rest is still wanted.
typedef bool (*OutputStall)(int descriptor);

// Where the output goes, and what to do while it stalls there (null: wait until the
// descriptor takes more).
void output_set_descriptor(int descriptor, OutputStall stall);

// Appends bytes, sending what is gathered first when they would not fit.
void output_put(const char* bytes, unsigned length);

// Room for this many more bytes without sending.
unsigned output_room();
// Where the next bytes go; output_added(count) then counts them in.
char* output_end();
void output_added(unsigned count);

// Sends what is gathered; false when the rest was dropped.
bool output_send();

#endif
