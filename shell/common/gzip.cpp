#include "gzip.hpp"

#include <zlib.h>

#include <stdexcept>

namespace kestrune::live {

namespace {

// ID1 ID2, deflate, no flags, no time, no extra flags, unknown system.
constexpr std::string_view kGzipHeader{"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10};

void put_le16(std::string& out, std::size_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put_le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Stored blocks of text (none for empty text unless it is the last).
void put_stored(std::string& out, std::string_view text, bool last) {
  constexpr std::size_t kMaxStored = 65535;
  do {
    const std::string_view chunk = text.substr(0, kMaxStored);
    text.remove_prefix(chunk.size());
    out += static_cast<char>(last && text.empty() ? 1 : 0);  // BFINAL, BTYPE 00
    put_le16(out, chunk.size());
    put_le16(out, ~chunk.size() & 0xFFFF);
    out.append(chunk);
  } while (!text.empty());
}

uint32_t crc_of(std::string_view text) {
  return static_cast<uint32_t>(
      crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

}  // namespace

DeflatedPart deflate_part(std::string_view text) {
  z_stream z{};
  // Raw deflate (no zlib wrapper): the blocks go inside a gzip member.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("deflateInit2");
  auto out = std::make_shared<std::string>();
  out->resize(deflateBound(&z, text.size()) + 64);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  // A sync flush ends the blocks on a byte boundary without a last block.
  // It is complete when it leaves room in the output.
  std::size_t written = 0;
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(out->data() + written);
    z.avail_out = static_cast<uInt>(out->size() - written);
    const int rc = deflate(&z, Z_SYNC_FLUSH);
    written = out->size() - z.avail_out;
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      deflateEnd(&z);
      throw std::runtime_error("deflate");
    }
    if (z.avail_out > 0 && z.avail_in == 0) break;
    out->resize(out->size() * 2);
  }
  out->resize(written);
  deflateEnd(&z);
  return DeflatedPart{std::move(out), crc_of(text), text.size()};
}

Reply gzip_around(std::string_view before, const DeflatedPart& part, std::string_view after) {
  std::string head(kGzipHeader);
  if (!before.empty()) put_stored(head, before, false);
  std::string tail;
  put_stored(tail, after, true);
  uLong crc = crc_of(before);
  crc = crc32_combine(crc, part.crc, static_cast<z_off_t>(part.size));
  crc = crc32_combine(crc, crc_of(after), static_cast<z_off_t>(after.size()));
  put_le32(tail, static_cast<uint32_t>(crc));
  put_le32(tail, static_cast<uint32_t>(before.size() + part.size + after.size()));
  Reply out;
  out.push_back(Piece::of(std::move(head)));
  out.push_back(Piece::of(part.blocks));
  out.push_back(Piece::of(std::move(tail)));
  return out;
}

}  // namespace kestrune::live
