/*
 * Loads config.json, checks it, brings older contents up to date and hands the result out as JSON.
 * Under one mutex, get_app_config either writes the defaults when there is no file, or reads and
 * parses the file, lays its values over the defaults, upgrades known old values and serialises the
 * result. The file is rewritten only when the upgrade changed something or a known key was absent.
 * The reader, the serialiser and the key list each spell out the same key names, so a new setting
 * has to be added to all three.
 */
#include "config/app_config.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "storage/paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace kestrune {

namespace {

// Used to spot a file that lacks a setting. A key listed here but not written by
// app_config_to_json would seem absent on every load and cause a rewrite each time; one written
// there but not listed would not by itself get added to an older file. Keep the size equal to the
// number of names: a larger one leaves null pointers at the end.
constexpr std::array<const char*, 18> kKeys = {"gates",
                                               "gatePar",
                                               "awardsTopN",
                                               "handicapRanges",
                                               "defaultBuckets",
                                               "matchTypes",
                                               "awardsBonusBucketLabel",
                                               "awardsRefundBucketLabel",
                                               "awardsReserveBucketLabel",
                                               "awardsRankPercents",
                                               "awardsTop5Percents",
                                               "awardsGenderSplitMatchTypes",
                                               "registrationModes",
                                               "cashRoundingStep",
                                               "groupMinSize",
                                               "groupMaxSize",
                                               "gateInOnePrize",
                                               "ageDivisions"};

// Ten shares and five shares, each list adding up to 100. The five-share list has a second use:
// upgrade_app_config recognises an old rank list by its being equal to it. These whole numbers are
// exact as doubles, so plain equality works.
const std::vector<double> kDefaultRankPercents = {25, 18, 13, 10, 8, 7, 6, 5, 4, 4};
const std::vector<double> kDefaultTop5Percents = {35, 26, 17, 12, 10};

// Reads typed values out of a JSON object; the first wrong type stops the
// parse with a message naming the key's path.
class Reader {
 public:
  // The path is empty for the top-level object and something like "handicapRanges[2]" for an
  // element of a list.
  explicit Reader(std::string path) : path_(std::move(path)) {}

  // Holds the first failure. Later reads still run after it, but their messages are dropped, so
  // the caller needs to look here only once, after the last read.
  std::optional<Error> error;

  // Key "min" under "handicapRanges[2]" gives "handicapRanges[2].min"; at the top level the key
  // stands alone.
  std::string where(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
  }
  void fail(std::string_view key, std::string_view expected) {
    if (!error) error = Error{where(key) + ": ต้องเป็น" + std::string(expected)};
  }

  // The library counts unsigned values as integers too, and one above INT64_MAX, such as
  // 9223372036854775808, would turn negative when read as int64_t. A number written as 4.0 is a
  // float and is refused.
  bool is_int(const Json& v) const {
    return v.is_number_integer() &&
           !(v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX));
  }

  // An absent key leaves out as it was, which is how defaults survive, unless the key is required.
  // An explicit null is not the same as absent here: it fails the type check.
  void integer(const Json& obj, const char* key, int64_t& out, bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(key, "จำนวนเต็ม (ไม่มีค่านี้)");
      return;
    }
    if (!is_int(*it)) return fail(key, "จำนวนเต็ม");
    out = it->get<int64_t>();
  }
  // Here null and absent mean the same, and out keeps the value it came with.
  void opt_integer(const Json& obj, const char* key, std::optional<int64_t>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!is_int(*it)) return fail(key, "จำนวนเต็ม");
    out = it->get<int64_t>();
  }
  void opt_bool(const Json& obj, const char* key, std::optional<bool>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_boolean()) return fail(key, "true หรือ false");
    out = it->get<bool>();
  }
  // Whole numbers are accepted too and converted to double.
  void number(const Json& obj, const char* key, double& out, bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(key, "ตัวเลข (ไม่มีค่านี้)");
      return;
    }
    if (!it->is_number()) return fail(key, "ตัวเลข");
    out = it->get<double>();
  }
  void text(const Json& obj, const char* key, std::string& out, bool required = false) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(key, "ข้อความ (ไม่มีค่านี้)");
      return;
    }
    if (!it->is_string()) return fail(key, "ข้อความ");
    out = it->get<std::string>();
  }
  // The list is built aside and moved into out only when each element has passed, so a bad element
  // leaves the old list whole. An empty array is valid and replaces the default with nothing.
  void texts(const Json& obj, const char* key, std::vector<std::string>& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_array()) return fail(key, "รายการข้อความ");
    std::vector<std::string> v;
    for (const auto& e : *it) {
      if (!e.is_string()) return fail(key, "รายการข้อความ");
      v.push_back(e.get<std::string>());
    }
    out = std::move(v);
  }
  void numbers(const Json& obj, const char* key, std::vector<double>& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_array()) return fail(key, "รายการตัวเลข");
    std::vector<double> v;
    for (const auto& e : *it) {
      if (!e.is_number()) return fail(key, "รายการตัวเลข");
      v.push_back(e.get<double>());
    }
    out = std::move(v);
  }
  // A list of records, each read by fn(reader for the element, element).
  template <class T, class Fn>
  void records(const Json& obj, const char* key, std::vector<T>& out, Fn fn) {
    // The list replaces the default one and is not merged with it: a file with three handicap
    // ranges gives three, not the default six with three changed. As with texts, out changes only
    // after the last element has been read.
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (!it->is_array()) return fail(key, "รายการ");
    std::vector<T> v;
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& e = (*it)[i];
      // A reader of its own gives each element a path with its index, so a message points to the
      // exact entry.
      Reader inner(where(key) + "[" + std::to_string(i) + "]");
      if (!e.is_object()) {
        if (!error) error = Error{inner.path_ + ": ต้องเป็น object"};
        return;
      }
      // Value-initialised, so an optional field that the element lacks stays empty.
      T item{};
      fn(inner, e, item);
      // The element's error moves up to this reader unless an earlier one is already held, and the
      // rest of the list is not read.
      if (inner.error) {
        if (!error) error = inner.error;
        return;
      }
      v.push_back(std::move(item));
    }
    out = std::move(v);
  }

 private:
  std::string path_;
};

// A missing or null age leaves that side of the division open.
void read_age_division(Reader& r, const Json& e, AgeDivision& d) {
  r.text(e, "key", d.key, true);
  r.text(e, "label", d.label, true);
  r.opt_integer(e, "minAge", d.minAge);
  r.opt_integer(e, "maxAge", d.maxAge);
}

Json opt_to_json(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); }

// The whole file, or the system's text for why it cannot be read (a folder
// in its place, no permission, an I/O error): never an empty text that would
// then be reported as a parse error.
Result<std::string> read_text_file(const std::filesystem::path& path) {
  // Opening a folder read-only succeeds, and it is the first read that fails, so that case is
  // reported from inside the loop. O_CLOEXEC keeps the descriptor from passing to a program
  // started meanwhile.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{std::strerror(errno)};
  std::string text;
  char buf[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal arrived before any data was read; nothing is lost, so the read is tried again.
      if (errno == EINTR) continue;
      // The message is taken before the close, which may itself change errno.
      Error e{std::strerror(errno)};
      ::close(fd);
      return e;
    }
    // Zero means the end of the file. A read shorter than the buffer does not, so the loop goes on
    // after one.
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

// Two overlapping pairs, one split between 54 and 55 and the other between 69 and 70. A
// 60-year-old fits both o55 and u69, so a person is not limited to one division.
std::vector<AgeDivision> default_age_divisions() {
  return {{"u54", "รุ่นอายุ 54 ปีลงมา", std::nullopt, 54},
          {"o55", "รุ่นอายุ 55 ปีขึ้นไป", 55, std::nullopt},
          {"u69", "รุ่นอายุ 69 ปีลงมา", std::nullopt, 69},
          {"o70", "รุ่นอายุ 70 ปีขึ้นไป", 70, std::nullopt}};
}

// Exactly two members share a scorecard. Larger groups count their best results, as many as the
// minimum size but kept within 1 to 4: a minimum of 4 gives 4, 6 gives 4 and 0 gives 1. A mode for
// one member is left alone. Values already set are overwritten, so a caller that wants to keep
// them must test for them first, as upgrade_app_config does.
void complete_registration_mode(RegistrationMode& m) {
  if (m.maxMembers == 2) {
    m.sharedScorecard = true;
  } else if (m.maxMembers > 2) {
    m.countBest = std::clamp<int64_t>(m.minMembers, 1, 4);
  }
}

AppConfig default_app_config() {
  // Fields not assigned below, such as gates and groupMaxSize, keep the values that AppConfig
  // itself starts with.
  AppConfig c;
  // The ranges follow one another without a gap from 1 to 19, and the third number is the
  // handicap, so 4 to 6 gives 2.
  c.handicapRanges = {{1, 3, 0}, {4, 6, 2}, {7, 10, 4}, {11, 13, 6}, {14, 16, 8}, {17, 19, 10}};
  // The percentages add up to 100.
  c.defaultBuckets = {
      {"คืนเงินทุก ๆ คน", 20}, {"รางวัล", 40}, {"ปลายปี", 10}, {"อาหาร", 20}, {"สำรองไว้", 10}};
  c.matchTypes = {"บุคคล", "ทีม", "คู่ผสม"};
  // This label equals a bucket's label exactly. The next two are only the beginnings of theirs, so
  // comparing for equality would not find those buckets.
  c.awardsBonusBucketLabel = "รางวัล";
  c.awardsRefundBucketLabel = "คืนเงิน";
  c.awardsReserveBucketLabel = "สำรอง";
  c.awardsRankPercents = kDefaultRankPercents;
  c.awardsTop5Percents = kDefaultTop5Percents;
  c.awardsGenderSplitMatchTypes = {"บุคคล"};
  // The last two values, sharedScorecard and countBest, start empty and are filled by the loop
  // below: the team mode gets countBest 4, the pair mode a shared scorecard, and the single mode
  // neither.
  c.registrationModes = {{"บุคคล", "แบบเดี่ยว", 1, 1, std::nullopt, std::nullopt},
                         {"ทีม", "แบบทีม", 4, 6, std::nullopt, std::nullopt},
                         {"คู่ผสม", "แบบคู่", 2, 2, std::nullopt, std::nullopt}};
  for (auto& m : c.registrationModes) complete_registration_mode(m);
  c.ageDivisions = default_age_divisions();
  return c;
}

// Starts from the defaults, so a file may hold just the settings it changes. Keys it does not know
// are ignored, and they disappear when the file is next rewritten. Types and required fields are
// checked here, but not how values relate, such as min against max.
Result<AppConfig> app_config_from_json(const Json& v) {
  if (!v.is_object()) return Error{"ต้องเป็น object"};
  AppConfig c = default_app_config();
  Reader r("");
  r.integer(v, "gates", c.gates);
  r.integer(v, "gatePar", c.gatePar);
  r.integer(v, "awardsTopN", c.awardsTopN);
  r.records(v, "handicapRanges", c.handicapRanges, [](Reader& in, const Json& e, HandicapRange& h) {
    in.integer(e, "min", h.min, true);
    in.integer(e, "max", h.max, true);
    in.integer(e, "handicap", h.handicap, true);
  });
  r.records(v, "defaultBuckets", c.defaultBuckets, [](Reader& in, const Json& e, DefaultBucket& b) {
    in.text(e, "label", b.label, true);
    in.number(e, "percentage", b.percentage, true);
  });
  r.texts(v, "matchTypes", c.matchTypes);
  r.text(v, "awardsBonusBucketLabel", c.awardsBonusBucketLabel);
  r.text(v, "awardsRefundBucketLabel", c.awardsRefundBucketLabel);
  r.text(v, "awardsReserveBucketLabel", c.awardsReserveBucketLabel);
  r.numbers(v, "awardsRankPercents", c.awardsRankPercents);
  r.numbers(v, "awardsTop5Percents", c.awardsTop5Percents);
  r.texts(v, "awardsGenderSplitMatchTypes", c.awardsGenderSplitMatchTypes);
  r.records(v, "registrationModes", c.registrationModes,
            [](Reader& in, const Json& e, RegistrationMode& m) {
              in.text(e, "matchType", m.matchType, true);
              in.text(e, "label", m.label, true);
              in.integer(e, "minMembers", m.minMembers, true);
              in.integer(e, "maxMembers", m.maxMembers, true);
              // Left empty when absent, like countBest below. upgrade_app_config looks for both
              // being empty to find modes written without them.
              in.opt_bool(e, "sharedScorecard", m.sharedScorecard);
              in.opt_integer(e, "countBest", m.countBest);
            });
  r.integer(v, "cashRoundingStep", c.cashRoundingStep);
  r.integer(v, "groupMinSize", c.groupMinSize);
  r.integer(v, "groupMaxSize", c.groupMaxSize);
  r.integer(v, "gateInOnePrize", c.gateInOnePrize);
  r.records(v, "ageDivisions", c.ageDivisions, read_age_division);
  // The one check for all the reads above. On failure the partly filled configuration is dropped.
  if (r.error) return *r.error;
  return c;
}

Json age_division_to_json(const AgeDivision& d) {
  return Json{{"key", d.key},
              {"label", d.label},
              {"minAge", opt_to_json(d.minAge)},
              {"maxAge", opt_to_json(d.maxAge)}};
}

// The counterpart of app_config_from_json: what it writes can be read back by that function. It
// writes each name in kKeys, so a rewritten file is complete.
Json app_config_to_json(const AppConfig& c) {
  Json j = Json::object();
  j["gates"] = c.gates;
  j["gatePar"] = c.gatePar;
  j["awardsTopN"] = c.awardsTopN;
  j["handicapRanges"] = Json::array();
  for (const auto& h : c.handicapRanges)
    j["handicapRanges"].push_back({{"min", h.min}, {"max", h.max}, {"handicap", h.handicap}});
  j["defaultBuckets"] = Json::array();
  for (const auto& b : c.defaultBuckets)
    j["defaultBuckets"].push_back({{"label", b.label}, {"percentage", b.percentage}});
  j["matchTypes"] = c.matchTypes;
  j["awardsBonusBucketLabel"] = c.awardsBonusBucketLabel;
  j["awardsRefundBucketLabel"] = c.awardsRefundBucketLabel;
  j["awardsReserveBucketLabel"] = c.awardsReserveBucketLabel;
  j["awardsRankPercents"] = c.awardsRankPercents;
  j["awardsTop5Percents"] = c.awardsTop5Percents;
  j["awardsGenderSplitMatchTypes"] = c.awardsGenderSplitMatchTypes;
  j["registrationModes"] = Json::array();
  for (const auto& m : c.registrationModes) {
    Json mj = {{"matchType", m.matchType},
               {"label", m.label},
               {"minMembers", m.minMembers},
               {"maxMembers", m.maxMembers}};
    // Written only when set, unlike the ages of a division, which are written as null. A single
    // mode thus shows neither of these two keys.
    if (m.sharedScorecard) mj["sharedScorecard"] = *m.sharedScorecard;
    if (m.countBest) mj["countBest"] = *m.countBest;
    j["registrationModes"].push_back(std::move(mj));
  }
  j["cashRoundingStep"] = c.cashRoundingStep;
  j["groupMinSize"] = c.groupMinSize;
  j["groupMaxSize"] = c.groupMaxSize;
  j["gateInOnePrize"] = c.gateInOnePrize;
  j["ageDivisions"] = Json::array();
  for (const auto& d : c.ageDivisions) j["ageDivisions"].push_back(age_division_to_json(d));
  return j;
}

// Each step recognises a particular old value and replaces it, leaving other settings as they are.
// The replacement no longer matches its own test, so a second run changes nothing and returns
// false, and an upgraded file is not rewritten on every load.
bool upgrade_app_config(AppConfig& c) {
  bool changed = false;
  const std::string old_bonus = "โบนัส Top 5";
  if (c.awardsBonusBucketLabel == old_bonus) {
    c.awardsBonusBucketLabel = "รางวัล";
    changed = true;
  }
  // The bucket is renamed along with the label above. Changing only one of them would leave the
  // label naming a bucket that is not there.
  for (auto& b : c.defaultBuckets) {
    if (b.label == old_bonus) {
      b.label = "รางวัล";
      changed = true;
    }
  }
  const std::vector<std::string> old_keys = {"u54", "o55", "u64", "o65"};
  // The size is tested first because this form of std::equal reads as many divisions as there are
  // old keys and would run past the end of a shorter list. Only the keys are compared, so
  // divisions with edited labels or ages are replaced too.
  if (c.ageDivisions.size() == 4 &&
      std::equal(old_keys.begin(), old_keys.end(), c.ageDivisions.begin(),
                 [](const std::string& k, const AgeDivision& d) { return k == d.key; })) {
    c.ageDivisions = default_age_divisions();
    changed = true;
  }
  if (c.awardsRankPercents == kDefaultTop5Percents) {
    c.awardsRankPercents = kDefaultRankPercents;
    // Five places become ten to match the longer list. Another number, such as 3, was chosen
    // separately and stays.
    if (c.awardsTopN == 5) c.awardsTopN = 10;
    changed = true;
  }
  for (auto& m : c.registrationModes) {
    // Either value being present, even a shared scorecard set to false, means the mode has been
    // settled and is not touched.
    if (m.maxMembers > 1 && !m.sharedScorecard && !m.countBest) {
      complete_registration_mode(m);
      changed = true;
    }
  }
  if (c.groupMaxSize == 4 && c.groupMinSize == 3) {
    c.groupMaxSize = 5;
    changed = true;
  }
  return changed;
}

// Does not take config_file_mutex itself; get_app_config already holds it when calling this, and
// locking a std::mutex twice on one thread is not allowed.
Status write_json_file(const std::filesystem::path& path, const Json& value) {
  std::string text = value.dump(2);
  text.push_back('\n');
  // Written beside the file and renamed over it, so a failed write never
  // leaves half a configuration behind.
  return write_file_atomically(path, text);
}

// Created on first use, which C++ makes safe between threads, and shared by all callers in this
// process. It does not hold back another process.
std::mutex& config_file_mutex() {
  static std::mutex m;
  return m;
}

Result<Json> get_app_config() {
  auto dir = data_dir();
  if (!dir) return dir.error();
  const auto path = *dir / "config.json";
  // Held until the return, so no other holder of this mutex can change the file between the read
  // and the rewrite.
  std::lock_guard lock(config_file_mutex());

  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Json defaults = app_config_to_json(default_app_config());
    // With no file yet, a failed write is an error, unlike the rewrite further down.
    if (auto st = write_json_file(path, defaults); !st) return st.error();
    return defaults;
  }

  auto text = read_text_file(path);
  if (!text) return text.error();

  Json parsed;
  try {
    parsed = Json::parse(*text);
  } catch (const Json::parse_error& e) {
    // The library's own tag ("[json.exception.parse_error.101] ") means nothing to an organiser.
    std::string_view what = e.what();
    // Cuts everything up to and including "] ", so the text begins at "parse error". Without that
    // ending, the message is kept whole.
    if (what.starts_with('[')) {
      if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return Error{format_message("อ่านไฟล์ config.json ไม่ได้ ({})", {what})};
  }
  auto config = app_config_from_json(parsed);
  if (!config) return Error{format_message("อ่านไฟล์ config.json ไม่ได้ ({})", {config.message()})};

  bool changed = upgrade_app_config(*config);
  // Looks at the parsed file and not at the finished configuration, where the defaults have
  // already filled the gaps.
  bool missing_keys =
      std::any_of(kKeys.begin(), kKeys.end(), [&](const char* k) { return !parsed.contains(k); });
  // Serialised after the upgrade, so the answer and the rewritten file hold the same, current
  // values.
  Json out = app_config_to_json(*config);
  if (changed || missing_keys) {
    (void)write_json_file(path, out);  // a failed rewrite still answers the configuration
  }
  return out;
}

}  // namespace kestrune
