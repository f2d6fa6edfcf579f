#include "read_schedule.h"

ReadSchedule read_schedule(unsigned long long file_size, unsigned chunk_size, unsigned slots,
                           unsigned processors) {
  ReadSchedule schedule = {};
  schedule.slots = slots;
  const unsigned long long whole_chunks = file_size / chunk_size;
  // One core, or one chunk: a second reader would only take turns with the first.
  if (processors >= 2 && whole_chunks >= 2) schedule.shared_chunks = whole_chunks;
  return schedule;
}

ReadClaim read_claim(const ReadSchedule& schedule, bool first_reader) {
  const unsigned long long chunk = schedule.next_chunk;
  // Every chunk up to the data's end has been claimed already.
  if (schedule.data_ends) return read_no_more;
  if (!first_reader && chunk >= schedule.shared_chunks) return read_no_more;
  if (chunk >= schedule.given_back + schedule.slots) return wait_for_a_slot;
  return claim_next_chunk;
}

bool read_seeks_to(const ReadSchedule& schedule, unsigned long long chunk) {
  return schedule.shared_chunks != 0 && chunk <= schedule.shared_chunks;
}

bool read_note(ReadSchedule* schedule, unsigned long long chunk, unsigned count,
               unsigned chunk_size) {
  const bool ends = count == 0 || (chunk < schedule->shared_chunks && count < chunk_size);
  if (ends && (!schedule->data_ends || chunk < schedule->last_chunk)) {
    schedule->data_ends = true;
    schedule->last_chunk = chunk;
  }
  return ends;
}
