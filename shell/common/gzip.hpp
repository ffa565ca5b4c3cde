// Gzip answers of the live port, made so that the large part of an answer
// (the published ranking, the page) is compressed once, however many phones
// ask: each answer is a few bytes of its own around a block compressed when
// it was published.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "event_listener.hpp"

namespace kestrune::live {

// Text compressed as raw deflate blocks that end on a byte boundary and are
// not the last, so it can stand between other blocks of one stream; with the
// checksum and length the gzip trailer needs.
struct DeflatedPart {
  std::shared_ptr<const std::string> blocks;
  uint32_t crc = 0;
  std::size_t size = 0;  // of the text
};

DeflatedPart deflate_part(std::string_view text);

// The gzip body of before + part + after: `before` and `after` (short texts
// of each answer) go as stored blocks, the part's blocks are shared, not copied.
Reply gzip_around(std::string_view before, const DeflatedPart& part, std::string_view after);

}  // namespace kestrune::live
