/*
 * Makes, keeps and uses the secret from which every station key is derived, with libsodium doing
 * the cryptography. installation_secret() reads the secret from its file, creating the file first
 * if needed; derive_station_key() turns it into one station's key, and that key signs or checks
 * messages through mac(). The shared state is a single cached secret behind a mutex. Local copies
 * of the secret are wiped as soon as they have been passed on, and new code here must do the same.
 */
#include "stations/station_keys.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"
#include "util/uuid.hpp"

namespace kestrune {

namespace {

constexpr const char* kSecretFileName = "station-secret.key";
// Part of every derived key: changing this text changes all keys, and signatures made with the
// earlier ones stop matching.
constexpr std::string_view kKeyContext = "kestrune-station-key\n";
constexpr std::string_view kRequestContext = "kestrune-station-request\n";
constexpr std::string_view kAnswerContext = "kestrune-station-answer\n";

// sodium_init() returns 1 when the library was already initialised, so only a negative result is a
// failure. The static runs it once, even with several threads, and keeps a failure until the
// program ends.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Feeds the parts one after another, so the body is not copied. Station "s1", sequence 7 and body
// "{}" are hashed as the context followed by "s1\n7\n{}". The newline after the sequence matters:
// without it, sequence 1 with body "23" and sequence 12 with body "3" would be the same bytes.
std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac(const StationKey& key,
                                                            std::string_view context,
                                                            std::string_view station_id,
                                                            int64_t sequence,
                                                            std::string_view body) {
  static_assert(kStationKeyBytes == crypto_auth_hmacsha256_KEYBYTES);
  const std::string seq = std::to_string(sequence);
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, key.data(), key.size());
  auto feed = [&](std::string_view part) {
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(part.data()),
                                  part.size());
  };
  feed(context);
  feed(station_id);
  feed("\n");
  feed(seq);
  feed("\n");
  feed(body);
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> out{};
  crypto_auth_hmacsha256_final(&st, out.data());
  // The state is derived from the key, so it must not stay behind on the stack.
  sodium_memzero(&st, sizeof st);
  return out;
}

Result<StationKey> read_secret(const std::filesystem::path& path) {
  // O_NOFOLLOW makes the open fail when the file itself is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return file_error(std::error_code(errno, std::generic_category()));
  StationKey out{};
  struct stat st {};
  const bool sized =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(out.size());
  // A secret left readable by others (copied in by hand) is closed again.
  if (sized && (st.st_mode & 0077) != 0) (void)::fchmod(fd, 0600);
  const bool read = sized && ::read(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  ::close(fd);
  // The read may have filled part of the array, so it is cleared first. A wrong size, something
  // other than a regular file and a failed read all end in this one message.
  if (!read) {
    sodium_memzero(out.data(), out.size());
    return Error{format_message(
        "ไฟล์รหัสลับของสถานีบันทึกคะแนน ({}) เสียหาย: ย้ายไฟล์นี้ออกแล้วจับคู่สถานีใหม่ทั้งหมด", {path.string()})};
  }
  return out;
}

// Written beside its place and linked in: a half-written secret is never
// read, and of two first uses the one linked first is the one both keep.
Status make_secret(const std::filesystem::path& path) {
  StationKey secret{};
  randombytes_buf(secret.data(), secret.size());
  // The temporary file lies in the same folder because a hard link cannot cross file systems. The
  // fresh id and O_EXCL keep two makers from writing to one file.
  std::filesystem::path tmp = path;
  tmp += ".tmp-" + new_uuid();
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return file_error(std::error_code(errno, std::generic_category()));
  // Synced before it is linked, so the final name cannot point to contents that a crash would
  // lose.
  const bool written = write_all(fd, reinterpret_cast<const char*>(secret.data()), secret.size()) &&
                       ::fsync(fd) == 0;
  sodium_memzero(secret.data(), secret.size());
  ::close(fd);
  // link() fails when the name exists, where rename() would replace a secret already in use.
  int linked = written ? ::link(tmp.c_str(), path.c_str()) : -1;
  // Saved at once, since removing the temporary file may change errno.
  const int link_errno = errno;
  std::error_code ignored;
  std::filesystem::remove(tmp, ignored);
  if (!written) return Error{"เขียนไฟล์รหัสลับของสถานีบันทึกคะแนนไม่สำเร็จ"};
  // EEXIST counts as success: another maker was first, and the caller then reads that secret from
  // the file.
  if (linked != 0 && link_errno != EEXIST)
    return file_error(std::error_code(link_errno, std::generic_category()));
  // Syncs the folder too, so that the new name itself survives a crash.
  return fsync_dir(path.parent_path());
}

// The secret of the data folder last asked for.
struct SecretCache {
  // Locking can fail, for example at the system's limit for locked memory; the secret is then used
  // all the same.
  SecretCache() { (void)sodium_mlock(secret.data(), secret.size()); }
  ~SecretCache() { sodium_munlock(secret.data(), secret.size()); }  // wipes it too
  SecretCache(const SecretCache&) = delete;
  SecretCache& operator=(const SecretCache&) = delete;

  std::mutex mutex;
  // The file that secret came from; empty until a first read has succeeded.
  std::optional<std::filesystem::path> path;
  StationKey secret{};
};

SecretCache& secret_cache() {
  static SecretCache cache;
  return cache;
}

}  // namespace

StationNonce new_station_nonce() {
  (void)sodium_ready();
  StationNonce out{};
  randombytes_buf(out.data(), out.size());
  return out;
}

// The result is a copy that the caller has to wipe, as HeldSecret::take() does.
Result<StationKey> installation_secret() {
  if (!sodium_ready()) return Error{"libsodium failed to start"};
  auto dir = data_dir();
  if (!dir) return dir.error();
  const std::filesystem::path path = *dir / kSecretFileName;
  // Every station request needs the secret: it is read from its file once
  // per data folder and kept in memory (locked out of swap where the system
  // allows, and wiped when the program ends), not opened per request.
  SecretCache& cache = secret_cache();
  // Held through the file work as well, so threads that ask at the same time create and read the
  // file once.
  std::lock_guard lock(cache.mutex);
  if (cache.path && *cache.path == path) return cache.secret;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    // exists() also returns false when it could not look; only ec tells that from a missing file,
    // and no secret may be made then.
    if (ec) return file_error(ec);
    if (auto made = make_secret(path); !made) return made.error();
  }
  auto read = read_secret(path);
  if (!read) return read.error();
  // Stored only after a good read: a failure leaves the former entry as it was, and the next call
  // tries again.
  cache.secret = *read;
  cache.path = path;
  sodium_memzero(read->data(), read->size());
  return cache.secret;
}

HeldSecret::HeldSecret() { (void)sodium_mlock(secret_.data(), secret_.size()); }

HeldSecret::~HeldSecret() { sodium_munlock(secret_.data(), secret_.size()); }  // wipes it too

Status HeldSecret::take() {
  // Let go first, so that a failed take() leaves get() null and not the earlier secret.
  let_go();
  auto secret = installation_secret();
  if (!secret) return secret.error();
  secret_ = *secret;
  sodium_memzero(secret->data(), secret->size());
  held_ = true;
  return {};
}

// The memory stays locked for a later take(). A pointer obtained from get() before this now points
// to zeros.
void HeldSecret::let_go() {
  sodium_memzero(secret_.data(), secret_.size());
  held_ = false;
}

// The same inputs give the same key each time, which is why it need not be stored; a new nonce
// gives the station a new key. The newline keeps ids "a", "bc" apart from "ab", "c".
StationKey derive_station_key(const StationKey& secret, std::string_view tournament_id,
                              std::string_view station_id, const StationNonce& nonce) {
  (void)sodium_ready();
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, secret.data(), secret.size());
  auto feed = [&](const void* data, std::size_t size) {
    crypto_auth_hmacsha256_update(&st, static_cast<const unsigned char*>(data), size);
  };
  feed(kKeyContext.data(), kKeyContext.size());
  feed(tournament_id.data(), tournament_id.size());
  feed("\n", 1);
  feed(station_id.data(), station_id.size());
  feed("\n", 1);
  feed(nonce.data(), nonce.size());
  StationKey out{};
  crypto_auth_hmacsha256_final(&st, out.data());
  sodium_memzero(&st, sizeof st);
  return out;
}

std::string sign_station_request(const StationKey& key, std::string_view station_id,
                                 int64_t sequence, std::string_view body) {
  return to_hex(mac(key, kRequestContext, station_id, sequence, body));
}

std::string sign_station_answer(const StationKey& key, std::string_view station_id,
                                int64_t sequence, std::string_view body) {
  return to_hex(mac(key, kAnswerContext, station_id, sequence, body));
}

// Runs the cheap checks of length and digits before the HMAC. It says nothing of whether the
// sequence was used before; that is left to the caller.
bool request_signature_holds(const StationKey& key, std::string_view station_id, int64_t sequence,
                             std::string_view body, std::string_view signature_hex) {
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> given{};
  if (signature_hex.size() != given.size() * 2) return false;
  std::size_t got = 0;
  if (sodium_hex2bin(given.data(), given.size(), signature_hex.data(), signature_hex.size(),
                     nullptr, &got, nullptr) != 0 ||
      got != given.size())
    return false;
  // Upper-case digits decode too; only the written form is accepted.
  for (char c : signature_hex)
    if (c >= 'A' && c <= 'F') return false;
  const auto expected = mac(key, kRequestContext, station_id, sequence, body);
  return sodium_memcmp(given.data(), expected.data(), given.size()) == 0;
}

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex() also writes a closing NUL: 32 bytes need 65 characters, and pop_back() leaves
  // 64.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

}  // namespace kestrune
