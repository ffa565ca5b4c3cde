/*
 * Turns the server address and key text fixed by build macros into an UpdateSettings value, and
 * decodes Base64 key text for any caller.
 */
#include "update/settings.hpp"

#include <sodium.h>

#include "util/text.hpp"

#ifndef KESTRUNE_UPDATE_SERVER
#define KESTRUNE_UPDATE_SERVER ""
#endif
#ifndef KESTRUNE_UPDATE_PUBLIC_KEY
#define KESTRUNE_UPDATE_PUBLIC_KEY ""
#endif

namespace kestrune {

Result<UpdatePublicKey> decode_public_key(std::string_view base64) {
  if (sodium_init() < 0) return Error{"libsodium failed to start"};
  std::string text = trim(base64);
  UpdatePublicKey key{};
  size_t length = 0;
  const char* end = nullptr;
  // Decoding may stop early without an error, so end must reach the end of the text; a shorter
  // key, say 31 bytes, decodes cleanly and is caught by length.
  if (text.empty() ||
      sodium_base642bin(key.data(), key.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || length != key.size()) {
    return Error{"กุญแจตรวจลายเซ็นอัปเดตต้องเป็น Base64 ของ 32 ไบต์"};
  }
  return key;
}

UpdateSettings built_in_update_settings() {
  UpdateSettings s;
  s.server = KESTRUNE_UPDATE_SERVER;
  if (auto key = decode_public_key(KESTRUNE_UPDATE_PUBLIC_KEY)) s.public_key = *key;
  return s;
}

}  // namespace kestrune
