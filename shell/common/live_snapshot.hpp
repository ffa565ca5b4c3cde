// The ranking the interface publishes for the phones, checked and copied
// before the live port ever serves it. Only the fields a spectator reads are
// copied, with their types and sizes checked, so whatever the interface
// sends by mistake (a stored record, an id, a phone number) stays here.
#pragma once

#include <cstddef>
#include <string>

#include "json.hpp"
#include "util/result.hpp"

namespace kestrune::live {

struct SnapshotLimits {
  std::size_t text_bytes = 600;  // one name, note or line
  std::size_t boards = 16;       // match types
  std::size_t sections = 64;     // age divisions of a board
  std::size_t sides = 4;         // men and women, or one
  std::size_t columns = 8;
  std::size_t rows = 4000;  // of one side
  std::size_t sponsors = 500;
  long long gates = 100000;  // of one entrant's cards (a team has one card per member)
};

// The copy of `published` with exactly these keys (anything else dropped):
//   {tournament, message, boards: [{type, line, sections: [{heading,
//    sides: [{title, unit, columns, emphasised, rows: [{place, name, province,
//    badge, note, thru: {entered, of} or null, values}]}]}]}], sponsors}
// where thru counts the gates entered of the gates of the entrant's cards
// (0 <= entered <= of, 1 <= of <= limits.gates)
// or, when a field has the wrong type or size, an error naming where.
Result<Json> clean_snapshot(const RequestJson& published, const SnapshotLimits& limits = {});

}  // namespace kestrune::live
