// Which reader reads which chunk, and where the data ends: a regular file's whole chunks
// are shared by two readers, the rest is the first reader's, in order.

#include "../../platform/windows/read_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const unsigned chunk_size = 100;
const unsigned slots = 4;

TEST(ReadSchedule, TwoReadersShareTheWholeChunksOfARegularFileOnly) {
  const struct {
    unsigned long long size;
    unsigned processors;
    unsigned long long shared;
  } cases[] = {
      {1000, 2, 10},
      {1050, 8, 10},  // the last part chunk is the first reader's
      {1000, 1, 0},   // one core: one reader
      {199, 2, 0},    // one whole chunk: nothing to share
      {200, 2, 2},
      {0, 2, 0},  // no size: a pipe, a device, an empty file
      {5ull << 40, 2, (5ull << 40) / chunk_size},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_schedule(c.size, chunk_size, slots, c.processors).shared_chunks, c.shared)
        << c.size << " bytes, " << c.processors << " processors";
  }
}

// Claims as the two readers make them: 'f' the first reader claims, 's' the second, 'g'
// the viewer gives a chunk back. Each claim is written as the chunk claimed, "w" for a wait
// for a slot, "-" for no more.
std::string claims(ReadSchedule schedule, const std::string& steps) {
  std::string out;
  for (const char step : steps) {
    if (step == 'g') {
      ++schedule.given_back;
      continue;
    }
    switch (read_claim(schedule, step == 'f')) {
      case claim_next_chunk:
        out += std::to_string(schedule.next_chunk++);
        break;
      case wait_for_a_slot:
        out += 'w';
        break;
      case read_no_more:
        out += '-';
        break;
    }
    out += ' ';
  }
  return out;
}

TEST(ReadSchedule, ReadersClaimInOrderAndWaitForAFreeSlot) {
  const ReadSchedule shared = read_schedule(650, chunk_size, slots, 2);
  const ReadSchedule alone = read_schedule(650, chunk_size, slots, 1);
  const ReadSchedule pipe = read_schedule(0, chunk_size, slots, 2);
  const struct {
    const char* name;
    ReadSchedule schedule;
    const char* steps;
    const char* expected;
  } cases[] = {
      {"both claim, the ring's four slots full", shared, "fsfsf", "0 1 2 3 w "},
      {"a slot given back is claimed again", shared, "fsfsgsf", "0 1 2 3 4 w "},
      // Six whole chunks: the second reader ends there, the first reads on past them.
      {"the second ends at the shared chunks", shared, "ffffggggsfsfff", "0 1 2 3 4 5 - 6 7 w "},
      {"one reader reads all", alone, "sffffgff", "- 0 1 2 3 4 w "},
      {"a pipe is the first reader's", pipe, "sfggfff", "- 0 1 2 3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(claims(c.schedule, c.steps), c.expected) << c.name;
}

TEST(ReadSchedule, SeeksToEachSharedChunkAndTheFirstAfterThem) {
  const ReadSchedule shared = read_schedule(350, chunk_size, slots, 2);
  const ReadSchedule pipe = read_schedule(0, chunk_size, slots, 2);
  std::vector<bool> seeks;
  for (unsigned long long chunk = 0; chunk < 6; ++chunk)
    seeks.push_back(read_seeks_to(shared, chunk));
  EXPECT_EQ(seeks, (std::vector<bool>{true, true, true, true, false, false}));
  // A pipe cannot seek, and never does.
  for (unsigned long long chunk = 0; chunk < 3; ++chunk) EXPECT_FALSE(read_seeks_to(pipe, chunk));
}

TEST(ReadSchedule, TheDataEndsAtTheFirstChunkThatSaysSo) {
  struct Note {
    unsigned long long chunk;
    unsigned count;
    bool ends;
  };
  const struct {
    const char* name;
    unsigned long long size;
    std::vector<Note> notes;
    unsigned long long last_chunk;
  } cases[] = {
      {"a whole file, its last part chunk then nothing",
       350,
       {{0, 100, false}, {1, 100, false}, {2, 100, false}, {3, 50, false}, {4, 0, true}},
       4},
      // Past the shared chunks a short read is no end: a file that grows reads on.
      {"grown past its size", 250, {{2, 50, false}, {3, 100, false}, {4, 0, true}}, 4},
      {"cut short meanwhile: a shared chunk comes short",
       1000,
       {{0, 100, false}, {2, 0, true}, {1, 30, true}},
       1},
      {"a failed read, then a later chunk's data", 1000, {{4, 0, true}, {5, 100, false}}, 4},
  };
  for (const auto& c : cases) {
    ReadSchedule schedule = read_schedule(c.size, chunk_size, slots, 2);
    for (const Note& note : c.notes) {
      EXPECT_EQ(read_note(&schedule, note.chunk, note.count, chunk_size), note.ends)
          << c.name << ", chunk " << note.chunk;
    }
    EXPECT_TRUE(schedule.data_ends) << c.name;
    EXPECT_EQ(schedule.last_chunk, c.last_chunk) << c.name;
    EXPECT_EQ(read_claim(schedule, true), read_no_more) << c.name;
  }
}

}  // namespace
