#ifndef QUARVEL_PLATFORM_WINDOWS_READ_SCHEDULE_H
#define QUARVEL_PLATFORM_WINDOWS_READ_SCHEDULE_H

// Which chunk of the file each reader thread reads next, and where the data ends. Chunk k
// is read into slot k % slots of the ring, and the viewer takes the chunks in order.
//
// Copying from the system's cache is most of what drawing a cached file takes, and two
// cores copy it twice as fast as one: a regular file's whole chunks, those within the size
// it had when it was opened, are read by two readers, each claiming the next chunk and
// reading it at its own place. What lies past them (the last part of a chunk, what is
// written meanwhile) is read by the first reader alone, one read after another, and so is
// a file without a size (a pipe, a device): the data is then what reading the file from
// start to end would give.

struct ReadSchedule {
  unsigned slots;
  // The whole chunks both readers read, at their places; 0: the first reader reads all.
  unsigned long long shared_chunks;
  unsigned long long next_chunk;
  // The chunks the viewer has given back, whose slots are free again.
  unsigned long long given_back;
  // Set once a chunk ends the data: no chunk after it is read.
  bool data_ends;
  unsigned long long last_chunk;
};

ReadSchedule read_schedule(unsigned long long file_size, unsigned chunk_size, unsigned slots,
                           unsigned processors);

enum ReadClaim { claim_next_chunk, wait_for_a_slot, read_no_more };

// What the first reader, or the second, does next: read chunk next_chunk (and count it
// claimed), wait until the viewer gives a slot back, or end.
ReadClaim read_claim(const ReadSchedule& schedule, bool first_reader);

// Whether a reader sets its handle's place to chunk * chunk_size before reading chunk:
// each shared chunk, and the first one after them, where the first reader goes on alone.
bool read_seeks_to(const ReadSchedule& schedule, unsigned long long chunk);

// Notes what reading chunk brought (count bytes; 0 for nothing or a failure) and answers
// whether the data ends with it. A shared chunk that comes short means the file was cut
// meanwhile: its data ends there, as reading it through would have found.
bool read_note(ReadSchedule* schedule, unsigned long long chunk, unsigned count,
               unsigned chunk_size);

#endif
