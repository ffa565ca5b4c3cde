// kestrune-release: the publisher's tool. It makes the key pair that signs
// updates, and turns a built Kestrune.app into the update package (a ZIP
// archive) and the signed manifest that every installed copy checks.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "json.hpp"
#include "platform/platform.hpp"
#include "update/unpack.hpp"
#include "update/update.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace {

namespace fs = std::filesystem;
using kestrune::Error;
using kestrune::Json;
using kestrune::Result;
using kestrune::Status;

// The option names listed here are repeated in the allowed lists in main(), so a new option has to
// be added in both places.
constexpr const char* kUsage = R"(usage:
  kestrune-release keygen --secret-key FILE
      Makes a new signing key pair. The secret key goes to FILE (readable by
      you alone; an existing file is never overwritten); the public key is
      printed, to be built into the application.
  kestrune-release public-key --secret-key FILE
      Prints the public key of a secret key.
  kestrune-release package --app DIR/Kestrune.app --secret-key FILE --out DIR
                           [--version V] [--platform NAME] [--date YYYY-MM-DD]
                           [--notes TEXT]
      Writes OUT/download/Kestrune-V-NAME.zip and the signed manifest
      OUT/download/update.json. The version is asked of the bundle's
      kestrune-server unless given; the platform is this machine's unless
      given. A manifest already in OUT for the same version and key keeps its
      other platforms, so one release can carry several.
)";

// Returns 2, while fail() returns 1, so a script can tell a wrong command line from a command that
// ran and failed.
int usage() {
  std::cerr << kUsage;
  return 2;
}

int fail(const std::string& message) {
  std::cerr << "kestrune-release: " << message << "\n";
  return 1;
}

// Values are keyed by the option name with its dashes, as in "--out". get() returns nothing for an
// option that was not given, so a command can tell that apart from an empty value.
struct Options {
  std::map<std::string, std::string> values;
  std::optional<std::string> get(const std::string& key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

// Reads the arguments as name and value pairs from index first. An unknown name or a name without
// a value makes the whole parse fail, and main() then prints the usage text. When an option is
// repeated, the last value wins.
std::optional<Options> parse(int argc, char** argv, int first,
                             const std::vector<std::string>& allowed) {
  Options o;
  for (int i = first; i < argc; i += 2) {
    std::string key = argv[i];
    // For "keygen --secret-key" argc is 3 and i is 2, so i + 1 reaches argc and the missing value
    // is caught before argv[i + 1] is used.
    if (i + 1 >= argc || std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      return std::nullopt;
    o.values[key] = argv[i + 1];
  }
  return o;
}

// Binary mode keeps the bytes as they are on disk, which matters because package() also reads the
// ZIP archive through this function to measure and hash it.
Result<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An Ed25519 signing key in libsodium's raw form. Both methods hand libsodium a bare pointer
// without a length, so bytes must have exactly the size read_secret_key() checks for.
struct SecretKey {
  std::string bytes;  // crypto_sign_SECRETKEYBYTES
  std::string public_key() const {
    std::string pk(crypto_sign_PUBLICKEYBYTES, '\0');
    // libsodium's secret key already contains the public half, so this is a copy out of it and
    // needs no second file.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(pk.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()));
    return pk;
  }
  // Makes a detached signature, which does not include the message. The verifier therefore needs
  // the very same message bytes beside it.
  std::string sign(std::string_view message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(bytes.data()));
    return sig;
  }
};

// Reverses what keygen() writes: the newline at the end is trimmed, the Base64 decoded and the
// length checked. Text that is valid Base64 but of another length is refused too.
Result<SecretKey> read_secret_key(const fs::path& path) {
  auto text = read_text(path);
  if (!text) return text.error();
  auto bytes = kestrune::decode_base64(kestrune::trim(*text));
  if (!bytes || bytes->size() != crypto_sign_SECRETKEYBYTES)
    return Error{path.string() + " is not a secret key made by kestrune-release keygen"};
  return SecretKey{std::move(*bytes)};
}

// The pair is made in memory first. The public key is printed once the secret key has been
// written, flushed and closed without error, so a printed key has its secret half on disk.
int keygen(const Options& o) {
  auto path = o.get("--secret-key");
  if (!path) return usage();
  std::string pk(crypto_sign_PUBLICKEYBYTES, '\0');
  std::string sk(crypto_sign_SECRETKEYBYTES, '\0');
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                      reinterpret_cast<unsigned char*>(sk.data()));
  std::string text = kestrune::encode_base64(sk) + "\n";
  sodium_memzero(sk.data(), sk.size());
  // O_EXCL makes the call fail if the file exists, so a key already in use is not replaced. Mode
  // 0600 applies from the moment of creation, leaving no time in which others could open the file.
  int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot create " + *path + " (" + std::strerror(errno) + ")");
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // The call stands before "&& written" so that it runs even after a failed write; the same order
  // in the next line makes sure the descriptor is closed. A short write also counts as failure.
  written = ::fsync(fd) == 0 && written;
  written = ::close(fd) == 0 && written;
  sodium_memzero(text.data(), text.size());
  if (!written) return fail("cannot write " + *path);
  std::string public_text = kestrune::encode_base64(pk);
  // The key alone goes to standard output and the advice to standard error, so a script can
  // capture the key by itself.
  std::cout << public_text << "\n";
  std::cerr << "secret key written to " << *path << " — keep it off the repository and backed up.\n"
            << "build releases with -DKESTRUNE_UPDATE_PUBLIC_KEY=" << public_text << "\n";
  return 0;
}

int public_key(const Options& o) {
  auto path = o.get("--secret-key");
  if (!path) return usage();
  auto key = read_secret_key(*path);
  if (!key) return fail(key.message());
  std::cout << kestrune::encode_base64(key->public_key()) << "\n";
  return 0;
}

// What the bundle's own server says its version is.
Result<std::string> version_of(const fs::path& app) {
  // Runs the server from inside the bundle with --version and takes what it prints, so the bundle
  // must be able to run on this machine. For another platform's bundle, --version has to be given.
  fs::path server = app / "kestrune-server";
  int out[2];
  if (::pipe(out) != 0) return Error{std::strerror(errno)};
  pid_t pid = ::fork();
  if (pid < 0) return Error{std::strerror(errno)};
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    // execv wants pointers to writable characters, hence a named string whose data() can be
    // passed. If execv returns, it has failed, and exit code 127 reaches the status check in the
    // parent.
    std::string path = server.string();
    char* const argv[] = {path.data(), const_cast<char*>("--version"), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  // The loop runs until end of file, which can come because the parent has closed its own write
  // end above. Reading before waitpid also keeps a child with much output from blocking on a full
  // pipe while the parent waits for it.
  ssize_t n = 0;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  text = kestrune::trim(text);
  // A child ended by a signal has no exit code, so WIFEXITED is tested first. Output that is empty
  // after trimming is refused like a failed run.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
    return Error{"cannot ask " + server.string() + " for its version; give --version"};
  return text;
}

// Lets every early return in write_package() drop the unfinished archive without writing it.
struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// The bundle as a ZIP archive with the bundle folder at its top level. Run
// bits and links travel with the entries; a link leading out of the bundle
// is refused, as every installed copy would refuse it.
Status write_package(const fs::path& app, const fs::path& out) {
  int error = 0;
  zip_t* raw = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!raw) return Error{"cannot create " + out.string()};
  std::unique_ptr<zip_t, ZipDiscard> zip(raw);

  // Paths are gathered and sorted before packing, so the entry order does not depend on the file
  // system's listing order and a folder comes before its contents.
  std::vector<fs::path> paths;
  std::error_code ec;
  // Without the follow option, a link to a folder is listed as a link and not entered. An error
  // ends the loop through ec, and the test after it keeps a partial listing from being packed.
  for (fs::recursive_directory_iterator it(app, fs::directory_options::none, ec), end;
       !ec && it != end; it.increment(ec)) {
    paths.push_back(it->path());
  }
  if (ec) return Error{app.string() + ": " + ec.message()};
  std::sort(paths.begin(), paths.end());

  const fs::path top = app.filename();
  // A deque keeps its elements in place when it grows. A vector could move the strings and leave
  // libzip with pointers to freed memory.
  std::deque<std::string> link_targets;  // the archive reads them when it is closed
  auto add_dir = [&](const fs::path& name, mode_t mode) -> Status {
    zip_int64_t i = zip_dir_add(zip.get(), name.generic_string().c_str(), ZIP_FL_ENC_UTF_8);
    if (i < 0) return Error{zip_strerror(zip.get())};
    // Unix modes belong in the upper 16 bits of the external attributes. The mask keeps the nine
    // permission bits, and S_IFDIR adds the folder type back.
    zip_file_set_external_attributes(zip.get(), i, 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(S_IFDIR | (mode & 0777)) << 16);
    return {};
  };
  struct stat st {};
  // The directory walk yields what is below the bundle but not the bundle folder itself, so that
  // entry is added by hand first.
  if (::stat(app.c_str(), &st) != 0) return Error{app.string() + ": " + std::strerror(errno)};
  if (auto s = add_dir(top, st.st_mode); !s) return s;

  for (const auto& path : paths) {
    // With app "/b/Kestrune.app" and path "/b/Kestrune.app/lib/x", rel is "lib/x" and the entry
    // name "Kestrune.app/lib/x".
    fs::path rel = path.lexically_relative(app);
    fs::path name = top / rel;
    // lstat describes a link itself. With stat, a link would look like its target and be packed as
    // a copy of it.
    if (::lstat(path.c_str(), &st) != 0) return Error{path.string() + ": " + std::strerror(errno)};
    zip_int64_t index = -1;
    if (S_ISDIR(st.st_mode)) {
      if (auto s = add_dir(name, st.st_mode); !s) return s;
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string target = fs::read_symlink(path, ec).string();
      if (ec) return Error{path.string() + ": " + ec.message()};
      // The check gets the link's name within the archive, because a relative target is resolved
      // from where the link will stand after unpacking.
      if (!kestrune::link_stays_inside(name, target))
        return Error{path.string() + " links outside the bundle (" + target + ")"};
      link_targets.push_back(target);
      // The last argument, 0, leaves the buffer owned by link_targets, so libzip does not try to
      // free it.
      zip_source_t* src =
          zip_source_buffer(zip.get(), link_targets.back().data(), link_targets.back().size(), 0);
      index = zip_file_add(zip.get(), name.generic_string().c_str(), src, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        // zip_file_add takes over the source when it succeeds. Freeing it is therefore right on
        // failure alone; after a success it would be freed twice.
        zip_source_free(src);
        return Error{zip_strerror(zip.get())};
      }
    } else if (S_ISREG(st.st_mode)) {
      // Start 0 and length -1 mean the whole file. Its content is read when the archive is closed,
      // so the bundle must stay unchanged until then.
      zip_source_t* src = zip_source_file(zip.get(), path.c_str(), 0, -1);
      if (!src) return Error{path.string() + ": " + zip_strerror(zip.get())};
      index = zip_file_add(zip.get(), name.generic_string().c_str(), src, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(src);
        return Error{zip_strerror(zip.get())};
      }
    } else {
      return Error{path.string() + " is neither a file, a folder nor a link"};
    }
    // The full mode goes in, type bits included, since these are what mark an entry as a link and
    // not a small file. A runnable file with mode 0100755 becomes 0x81ED0000.
    zip_file_set_external_attributes(zip.get(), index, 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(st.st_mode) << 16);
    zip_file_set_mtime(zip.get(), index, st.st_mtime, 0);
  }
  // The archive is really written here, so errors such as a full disk or an unreadable file show
  // up at this point. On success libzip has freed the handle and release() prevents a second free;
  // on failure the handle is still valid for the message and is then discarded.
  if (zip_close(zip.get()) != 0) return Error{zip_strerror(zip.get())};
  (void)zip.release();
  return {};
}

// The date is taken in UTC, so publishers in different time zones get the same date at the same
// moment.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
  return text;
}

// Accepts a version or platform as part of a file name: "1.4.0+7" passes, while "1/4", "1 4" and
// "1..4" are refused. The empty test is needed because all_of is true for an empty string. The
// cast is needed because isalnum is undefined for negative char values.
bool safe_file_piece(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
           c == '+';
  }) && s.find("..") == std::string_view::npos;
}

// Inputs are checked first, then the archive is packed, measured and hashed, and the result goes
// into a signed manifest. The manifest is written last.
int package(const Options& o) {
  auto app_arg = o.get("--app");
  auto key_arg = o.get("--secret-key");
  auto out_arg = o.get("--out");
  if (!app_arg || !key_arg || !out_arg) return usage();
  fs::path app = fs::absolute(*app_arg).lexically_normal();
  // A path ending in a slash, such as "dist/Kestrune.app/", has an empty last part. Stepping to
  // the parent gives the bundle's name back, which write_package() uses as the top folder.
  if (app.filename().empty()) app = app.parent_path();
  if (app.extension() != ".app" || !fs::is_directory(app))
    return fail(app.string() + " is not a built bundle folder (NAME.app)");
  auto key = read_secret_key(*key_arg);
  if (!key) return fail(key.message());

  std::string version;
  if (auto v = o.get("--version")) {
    version = *v;
  } else {
    auto asked = version_of(app);
    if (!asked) return fail(asked.message());
    version = *asked;
  }
  std::string platform =
      o.get("--platform").value_or(std::string(kestrune::platform::update_platform()));
  std::string date = o.get("--date").value_or(today());
  // Both values become part of the archive's name and of the URL, so they are checked before a
  // path is built. This covers a version reported by the bundle as well as one typed in.
  if (!safe_file_piece(version)) return fail("the version \"" + version + "\" cannot name a file");
  if (!safe_file_piece(platform))
    return fail("the platform \"" + platform + "\" cannot name a file");

  fs::path download = fs::path(*out_arg) / "download";
  std::error_code ec;
  fs::create_directories(download, ec);
  if (ec) return fail(download.string() + ": " + ec.message());

  const std::string zip_name = "Kestrune-" + version + "-" + platform + ".zip";
  fs::path zip_path = download / zip_name;
  // Packing goes to a temporary path, so a failure there leaves an earlier archive of the same
  // name untouched.
  fs::path zip_tmp = kestrune::temp_path_beside(zip_path);
  if (auto s = write_package(app, zip_tmp); !s) {
    fs::remove(zip_tmp, ec);
    return fail(s.message());
  }
  // The size, the hash and the final check use this one copy in memory, so they describe the same
  // bytes.
  auto zip_bytes = read_text(zip_tmp);
  if (!zip_bytes) return fail(zip_bytes.message());
  if (auto s = kestrune::replace_file(zip_tmp, zip_path); !s) return fail(s.message());

  Json asset = Json::object();
  asset["url"] = "download/" + zip_name;
  asset["size"] = zip_bytes->size();
  asset["sha256"] = kestrune::sha256_hex(*zip_bytes);

  kestrune::UpdatePublicKey public_key{};
  std::string pk = key->public_key();
  std::copy(pk.begin(), pk.end(), public_key.begin());

  // Other platforms of the same release stay when their manifest is ours.
  Json platforms = Json::object();
  fs::path manifest_path = download / "update.json";
  if (fs::exists(manifest_path)) {
    auto old = read_text(manifest_path);
    // Parsing with exceptions off gives a discarded value for broken text. That is not an object,
    // so an unreadable old manifest is passed over and a new one started.
    Json m = old ? Json::parse(*old, nullptr, false) : Json();
    if (m.is_object() && m.contains("payload") && m["payload"].is_string()) {
      auto payload = kestrune::decode_base64(m["payload"].get<std::string>());
      Json p = payload ? Json::parse(*payload, nullptr, false) : Json();
      auto checked = kestrune::check(*old, "0", public_key, platform);
      // The old platforms are kept if the manifest passes the check with this key and names the
      // same version. Publishing 1.5 over a 1.4 manifest thus starts with an empty list, so old
      // archives are not offered under the new version.
      if (checked && p.is_object() && p.value("version", "") == version &&
          p["platforms"].is_object()) {
        platforms = p["platforms"];
      }
    }
  }
  // Set after the merge, so packaging the same platform again replaces its old entry and leaves
  // the others alone.
  platforms[platform] = asset;

  Json payload = Json::object();
  payload["v"] = 1;
  payload["version"] = version;
  payload["date"] = date;
  payload["notes"] = o.get("--notes") ? Json(*o.get("--notes")) : Json(nullptr);
  payload["platforms"] = platforms;
  // The payload is turned into text once. The signature covers exactly these bytes and the
  // manifest carries them as Base64, so a change in JSON spacing or key order cannot break the
  // signature.
  std::string payload_bytes = payload.dump();
  Json manifest = Json::object();
  manifest["payload"] = kestrune::encode_base64(payload_bytes);
  manifest["signature"] = kestrune::encode_base64(key->sign(payload_bytes));
  std::string manifest_text = manifest.dump(2) + "\n";

  // What every installed copy will do with it, done once here.
  auto found = kestrune::check(manifest_text, "0", public_key, platform);
  // The order matters: the first test catches a failed check, the second a check that found no
  // update, and the asset can be read after both have passed.
  if (!found || !*found || !kestrune::verify_download((*found)->asset, *zip_bytes))
    return fail("the manifest just written does not check; nothing published");
  // The manifest goes out after the archive is in place, so it does not point to a file that is
  // yet to come.
  if (auto s = kestrune::write_file_atomically(manifest_path, manifest_text); !s)
    return fail(s.message());

  std::cout << "version " << version << " for " << platform << "\n"
            << "  " << zip_path.string() << " (" << zip_bytes->size() << " bytes)\n"
            << "  " << manifest_path.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // libsodium must be initialised before its other functions are used. A result of 1 means it was
  // already done, so a negative value alone is an error.
  if (sodium_init() < 0) return fail("libsodium failed to start");
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "keygen") {
    auto o = parse(argc, argv, 2, {"--secret-key"});
    return o ? keygen(*o) : usage();
  }
  if (command == "public-key") {
    auto o = parse(argc, argv, 2, {"--secret-key"});
    return o ? public_key(*o) : usage();
  }
  if (command == "package") {
    // Options begin at index 2, after the program name and the command. Which of them are required
    // is decided in package(), not here.
    auto o =
        parse(argc, argv, 2,
              {"--app", "--secret-key", "--out", "--version", "--platform", "--date", "--notes"});
    return o ? package(*o) : usage();
  }
  return usage();
}
