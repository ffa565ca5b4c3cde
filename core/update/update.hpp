// Self-update: the signed manifest, the version comparison and the package
// check. The core never talks to the network: the interface hands over the
// manifest text and the package bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json.hpp"
#include "state.hpp"
#include "update/settings.hpp"
#include "util/result.hpp"

namespace kestrune {

inline constexpr std::string_view kManifestInvalid = "ไฟล์รายการอัปเดตไม่ถูกต้อง";
inline constexpr std::string_view kManifestNotOurs = "ไฟล์อัปเดตไม่ได้มาจาก Kestrune — ไม่ติดตั้ง";
inline constexpr std::string_view kDownloadDamaged = "ไฟล์อัปเดตโหลดมาไม่ครบหรือเสีย — ลองอัปเดตใหม่อีกครั้ง";
inline constexpr std::string_view kNotRawBytes = "ข้อมูลไฟล์อัปเดตไม่ถูกต้อง";
inline constexpr std::string_view kNotChecked = "ยังไม่ได้ตรวจหาเวอร์ชันใหม่";

// What check_update answers about a newer version.
struct UpdateInfo {
  std::string version;
  std::string date;
  std::optional<std::string> notes;
  std::string url;
  int64_t size = 0;
};

Json to_json(const UpdateInfo& info);

struct FoundUpdate {
  UpdateInfo info;
  UpdateAsset asset;
};

// Checks the manifest's signature with key and decides whether it offers a
// version newer than current for this platform. None when it does not.
Result<std::optional<FoundUpdate>> check(std::string_view manifest, std::string_view current,
                                         const std::optional<UpdatePublicKey>& key,
                                         std::string_view platform);

// Dotted version numbers compared piece by piece; pieces that are not plain
// numbers read as 0, so "0.8.0-beta" is 0.8.0.
bool is_newer(std::string_view offered, std::string_view current);

// The package must have exactly the announced size and SHA-256.
Status verify_download(const UpdateAsset& asset, std::string_view bytes);

// Lower-case hexadecimal SHA-256 of bytes.
std::string sha256_hex(std::string_view bytes);

// Standard Base64 (with padding) to bytes; none when the text is not that.
std::optional<std::string> decode_base64(std::string_view text);
std::string encode_base64(std::string_view bytes);

}  // namespace kestrune
