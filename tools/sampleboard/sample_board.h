// The boards the sample-board maker writes: a small board that shows every
// kind of area and message, and a large one for benchmarks.
#pragma once

#include <cstddef>

#include "boardwriter/board_writer.h"

namespace sampleboard {

// Northern Lights BBS: five users (Joe Blow among them), six areas of all
// three kinds, one Joe may not read, one of private messages, and a couple
// of dozen messages with control lines and long lines, numbered across the
// base from 1 in the order they lie, as the board software numbers them.
testsupport::BoardSpec SmallBoard();

// The small board's users and areas over 200 areas, with `entries` index
// entries: live messages numbered below 32,768 and, past `live`, deleted
// entries (number -1) interleaved, as in a busy base: the live ones numbered
// 1 upwards in the order they lie, MSGINFO.BBS counting them alone. Joe Blow
// selects every area; Idle Reader has read everything.
struct LargeBase {
  std::size_t entries = 62000;
  std::size_t live = 32000;
};
testsupport::BoardSpec LargeBoard(const LargeBase& size);

}  // namespace sampleboard
