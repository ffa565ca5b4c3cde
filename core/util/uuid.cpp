/*
 * Draws sixteen random bytes from libsodium, sets the version and variant bits and prints them as
 * hex.
 */
#include "util/uuid.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace kestrune {

std::string new_uuid() {
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  std::array<uint8_t, 16> b{};
  randombytes_buf(b.data(), b.size());
  // The high four bits become 4, so 0xAB turns into 0x4B.
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  // 36 characters and the closing NUL.
  char out[37];
  std::snprintf(out, sizeof out,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return out;
}

}  // namespace kestrune
