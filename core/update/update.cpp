/*
 * Turns a manifest and a downloaded package into yes-or-no answers about an update, using
 * libsodium for Base64, signatures and hashes. check works from the outside in: it parses the
 * outer object, decodes payload and signature, verifies the signature over the decoded payload
 * bytes, and only then parses those bytes as the inner object. The asset it returns carries the
 * size and hash that verify_download later compares with the package. No state is kept between
 * calls apart from the one-time libsodium start-up.
 */
#include "update/update.hpp"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "util/text.hpp"

namespace kestrune {

namespace {

// sodium_init returns 0 the first time, 1 when it had already run and -1 on failure, so both
// non-negative results count as ready. The static keeps the first answer, a failure included, for
// the life of the process.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// One piece of a version: an unsigned 64-bit decimal number with an optional
// leading "+"; anything else, an empty piece or an overflow reads as 0.
uint64_t version_piece(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return 0;
  uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
    auto digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 a digit 5 still fits (it gives UINT64_MAX), while a digit 6 lowers the
    // bound to 1844674407370955160 and the piece reads as 0.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Yields at least one piece: an empty version gives {0}, "1." gives {1, 0} and "0.8.0-beta" gives
// {0, 8, 0}.
std::vector<uint64_t> version_pieces(std::string_view version) {
  std::string text = trim(version);
  std::vector<uint64_t> out;
  // A view into text, which therefore has to stay alive and unchanged through the loop.
  std::string_view rest = text;
  while (true) {
    auto dot = rest.find('.');
    // Without a further dot the length is npos, so substr takes all that remains as the last
    // piece.
    out.push_back(version_piece(rest.substr(0, dot)));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return out;
}

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F may be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The manifest arrives from the network before its signature is checked, so
// it is read into sorted objects: any number of keys costs n log n.
const RequestJson* member(const RequestJson& object, std::string_view key) {
  // The pointer returned refers into object and is good only while that object lives unchanged.
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The Asset of one platform; none when its members are missing or of the wrong type.
std::optional<UpdateAsset> asset_of(const RequestJson& value) {
  if (!value.is_object()) return std::nullopt;
  const RequestJson* url = member(value, "url");
  const RequestJson* size = member(value, "size");
  const RequestJson* sha = member(value, "sha256");
  if (!url || !url->is_string() || !sha || !sha->is_string() || !size ||
      !size->is_number_integer()) {
    return std::nullopt;
  }
  // The range is checked in the number's own signedness before the conversion below: read straight
  // as int64_t, a size above INT64_MAX would come out negative. Zero is accepted.
  if (size->is_number_unsigned() ? size->get<uint64_t>() > uint64_t(INT64_MAX)
                                 : size->get<int64_t>() < 0) {
    return std::nullopt;
  }
  UpdateAsset a;
  a.url = url->get<std::string>();
  a.sha256 = sha->get<std::string>();
  a.size = size->get<int64_t>();
  return a;
}

}  // namespace

Json to_json(const UpdateInfo& info) {
  Json j = Json::object();
  j["version"] = info.version;
  j["date"] = info.date;
  // The key is written even without notes, as null, so a reader finds the same members each time.
  j["notes"] = info.notes ? Json(*info.notes) : Json(nullptr);
  j["url"] = info.url;
  j["size"] = info.size;
  return j;
}

std::optional<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready()) return std::nullopt;
  // Room for the decoded bytes and a little over: 8 characters decode to at most 6 bytes and get
  // 9. The real length is set afterwards.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it can't use and still reports
  // success. Comparing end with the end of text is what refuses trailing junk; as no ignore set is
  // passed, a line break counts as junk too.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string encode_base64(std::string_view bytes) {
  (void)sodium_ready();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  (void)sodium_ready();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // Two hex digits per byte plus the terminating zero that sodium_bin2hex writes.
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

bool is_newer(std::string_view offered, std::string_view current) {
  auto a = version_pieces(offered);
  auto b = version_pieces(current);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // The shorter version is padded with zeros, so "1.2" equals "1.2.0"; pieces compare as
    // numbers, so "1.10" is newer than "1.9".
    uint64_t x = i < a.size() ? a[i] : 0;
    uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

Result<std::optional<FoundUpdate>> check(std::string_view manifest, std::string_view current,
                                         const std::optional<UpdatePublicKey>& key,
                                         std::string_view platform) {
  const Error invalid{std::string(kManifestInvalid)};
  RequestJson m = RequestJson::parse(manifest, nullptr, /*allow_exceptions=*/false);
  if (m.is_discarded() || !m.is_object()) return invalid;
  const RequestJson* payload_text = member(m, "payload");
  const RequestJson* signature_text = member(m, "signature");
  if (!payload_text || !payload_text->is_string() || !signature_text ||
      !signature_text->is_string()) {
    return invalid;
  }
  auto payload = decode_base64(payload_text->get<std::string>());
  auto signature = decode_base64(signature_text->get<std::string>());
  // The length must be settled here, because the verify call takes no signature length and reads
  // crypto_sign_BYTES bytes regardless.
  if (!payload || !signature || signature->size() != crypto_sign_BYTES) return invalid;

  // Without a key of its own this build trusts no manifest at all.
  if (!key || crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                          reinterpret_cast<const unsigned char*>(payload->data()),
                                          payload->size(), key->data()) != 0) {
    return Error{std::string(kManifestNotOurs)};
  }

  RequestJson p = RequestJson::parse(*payload, nullptr, /*allow_exceptions=*/false);
  if (p.is_discarded() || !p.is_object()) return invalid;
  // A later payload format is not for this version to read: it offers
  // nothing here rather than failing.
  const RequestJson* v = member(p, "v");
  if (!v || !v->is_number_integer()) return invalid;
  if (!(v->is_number_unsigned() ? v->get<uint64_t>() == 1 : v->get<int64_t>() == 1)) {
    return std::optional<FoundUpdate>{};
  }
  const RequestJson* version = member(p, "version");
  const RequestJson* date = member(p, "date");
  const RequestJson* notes = member(p, "notes");
  const RequestJson* platforms = member(p, "platforms");
  if (!version || !version->is_string() || !date || !date->is_string() ||
      (notes && !notes->is_null() && !notes->is_string()) || !platforms ||
      !platforms->is_object()) {
    return invalid;
  }
  std::optional<UpdateAsset> asset;
  // Entries for other platforms are validated too: one malformed entry makes the whole manifest
  // invalid, even when this platform's own is fine.
  for (const auto& [name, value] : platforms->items()) {
    auto a = asset_of(value);
    if (!a) return invalid;
    if (name == platform) asset = std::move(a);
  }

  // An older or equal version, or a platform that isn't listed, is a normal "nothing to offer" and
  // not an error.
  if (!is_newer(version->get<std::string>(), current) || !asset) {
    return std::optional<FoundUpdate>{};
  }
  // asset_of leaves version empty, as the payload states it once for all platforms.
  asset->version = version->get<std::string>();
  FoundUpdate found;
  found.info.version = asset->version;
  found.info.date = date->get<std::string>();
  if (notes && notes->is_string()) found.info.notes = notes->get<std::string>();
  found.info.url = asset->url;
  found.info.size = asset->size;
  // Moved last, since info was filled from asset's members above.
  found.asset = std::move(*asset);
  return std::optional<FoundUpdate>{std::move(found)};
}

Status verify_download(const UpdateAsset& asset, std::string_view bytes) {
  // The cheap size comparison comes first, so a truncated download is refused without hashing it.
  // The manifest's hash may use upper-case digits; sha256_hex gives lower case, hence lower.
  if (static_cast<int64_t>(bytes.size()) != asset.size ||
      sha256_hex(bytes) != lower(asset.sha256)) {
    return Error{std::string(kDownloadDamaged)};
  }
  return {};
}

}  // namespace kestrune
