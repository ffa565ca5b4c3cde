/*
 * Copies a published ranking into a new JSON value by looking up known keys one at a time, so a
 * key that is not asked for is left behind. The walk goes down from snapshot through board,
 * section and side to row, while list runs a callback over an array and hands down the path to the
 * entry. The checks share one fault string: the first failure fills it, the list loops then stop,
 * and clean_snapshot throws the partial copy away. A Copier serves one snapshot, since nothing
 * resets that fault.
 */
#include "live_snapshot.hpp"

#include <cmath>
#include <optional>
#include <string_view>

namespace kestrune::live {

namespace {

// Copies one level at a time; the first fault is kept with the path to it.
class Copier {
 public:
  explicit Copier(const SnapshotLimits& limits) : limits_(limits) {}

  // An empty fault_ means success; fail stores at least a path and a space, so a recorded fault
  // cannot be empty.
  bool failed() const { return !fault_.empty(); }
  std::string fault() const { return "ข้อมูลอันดับสำหรับมือถือไม่ถูกต้อง: " + fault_; }

  Json snapshot(const RequestJson& in) {
    Json out = Json::object();
    if (!in.is_object()) return fail("", "ต้องเป็น object");
    // Later lookups still run after a failed one but cannot replace its fault, so the order here
    // decides which of two faults is reported.
    out["tournament"] = text(in, "tournament", "");
    out["message"] = optional_text(in, "message", "");
    out["boards"] = list(in, "boards", "", limits_.boards, true,
                         [&](const RequestJson& b, const std::string& at) { return board(b, at); });
    out["sponsors"] =
        list(in, "sponsors", "", limits_.sponsors, false,
             [&](const RequestJson& s, const std::string& at) { return plain_text(s, at); });
    return out;
  }

 private:
  // An absent list and a null one count the same: a fault when required, otherwise an empty array.
  // The length is checked before the first entry is copied.
  template <class Each>
  Json list(const RequestJson& in, const char* key, const std::string& at, std::size_t most,
            bool required, Each each) {
    Json out = Json::array();
    std::string here = join(at, key);
    auto it = in.find(key);
    if (it == in.end() || it->is_null()) {
      if (required) fail(here, "ไม่มีข้อมูล");
      return out;
    }
    if (!it->is_array()) return fail(here, "ต้องเป็นรายการ");
    if (it->size() > most) return fail(here, "ยาวเกิน " + std::to_string(most) + " รายการ");
    // Entry 0 of "boards" is copied under the path "boards[0]"; the loop ends at the first fault.
    for (std::size_t i = 0; i < it->size() && !failed(); ++i)
      out.push_back(each((*it)[i], here + "[" + std::to_string(i) + "]"));
    return out;
  }

  Json board(const RequestJson& in, const std::string& at) {
    if (!in.is_object()) return fail(at, "ต้องเป็น object");
    Json out = Json::object();
    out["type"] = text(in, "type", at);
    out["line"] = text(in, "line", at);
    out["sections"] =
        list(in, "sections", at, limits_.sections, true,
             [&](const RequestJson& s, const std::string& a) { return section(s, a); });
    return out;
  }

  Json section(const RequestJson& in, const std::string& at) {
    if (!in.is_object()) return fail(at, "ต้องเป็น object");
    Json out = Json::object();
    out["heading"] = optional_text(in, "heading", at);
    out["sides"] = list(in, "sides", at, limits_.sides, true,
                        [&](const RequestJson& s, const std::string& a) { return side(s, a); });
    return out;
  }

  Json side(const RequestJson& in, const std::string& at) {
    if (!in.is_object()) return fail(at, "ต้องเป็น object");
    Json out = Json::object();
    out["title"] = text(in, "title", at);
    out["unit"] = text(in, "unit", at);
    out["columns"] =
        list(in, "columns", at, limits_.columns, true,
             [&](const RequestJson& c, const std::string& a) { return plain_text(c, a); });
    // The bound is the copied column count, so columns must be copied first: with two columns -1,
    // 0 and 1 pass and 2 is refused.
    auto emphasised = in.find("emphasised");
    auto columns = static_cast<long long>(out["columns"].size());
    if (emphasised == in.end() || !emphasised->is_number_integer() ||
        emphasised->get<long long>() < -1 || emphasised->get<long long>() >= columns)
      return fail(join(at, "emphasised"), "ต้องเป็นลำดับคอลัมน์หรือ -1");
    out["emphasised"] = emphasised->get<long long>();
    out["rows"] = list(in, "rows", at, limits_.rows, true,
                       [&](const RequestJson& r, const std::string& a) { return row(r, a); });
    return out;
  }

  Json row(const RequestJson& in, const std::string& at) {
    if (!in.is_object()) return fail(at, "ต้องเป็น object");
    Json out = Json::object();
    auto place = in.find("place");
    if (place == in.end() || place->is_null()) {
      out["place"] = nullptr;
    } else if (place->is_number_integer() && place->get<long long>() >= 1 &&
               place->get<long long>() <= 1000000) {
      out["place"] = place->get<long long>();
    } else {
      return fail(join(at, "place"), "ต้องเป็นเลขอันดับหรือ null");
    }
    out["name"] = text(in, "name", at);
    out["province"] = optional_text(in, "province", at);
    out["badge"] = optional_text(in, "badge", at);
    out["note"] = optional_text(in, "note", at);
    out["thru"] = thru(in, at);
    out["values"] = list(in, "values", at, limits_.columns, true,
                         [&](const RequestJson& v, const std::string& a) { return value(v, a); });
    return out;
  }

  // How many gates are entered: two whole numbers that a phone can show as
  // they are, or null without a card.
  Json thru(const RequestJson& in, const std::string& at) {
    auto it = in.find("thru");
    if (it == in.end() || it->is_null()) return nullptr;
    const std::string here = join(at, "thru");
    if (!it->is_object()) return fail(here, "ต้องเป็น object หรือ null");
    auto of = it->find("of");
    // "of" is checked before "entered" because it is the upper bound of "entered": 25 of 24 is
    // refused at thru.entered.
    if (of == it->end() || !of->is_number_integer() || of->get<long long>() < 1 ||
        of->get<long long>() > limits_.gates)
      return fail(join(here, "of"), "ต้องเป็นจำนวนเกท 1 ถึง " + std::to_string(limits_.gates));
    auto entered = it->find("entered");
    if (entered == it->end() || !entered->is_number_integer() || entered->get<long long>() < 0 ||
        entered->get<long long>() > of->get<long long>())
      return fail(join(here, "entered"), "ต้องเป็นจำนวนเกทที่เล่นแล้ว 0 ถึง of");
    return Json{{"entered", entered->get<long long>()}, {"of", of->get<long long>()}};
  }

  Json value(const RequestJson& in, const std::string& at) {
    // Integers are tried first so that 96 is kept as 96 and not turned into a double.
    if (in.is_number_integer()) return in.get<long long>();
    if (in.is_number()) {
      double d = in.get<double>();
      // JSON has no form for NaN or infinity.
      if (!std::isfinite(d)) return fail(at, "ตัวเลขไม่ถูกต้อง");
      return d;
    }
    return plain_text(in, at);
  }

  Json plain_text(const RequestJson& in, const std::string& at) {
    if (!in.is_string()) return fail(at, "ต้องเป็นข้อความ");
    const auto& s = in.get_ref<const std::string&>();
    // Counts bytes, not letters: a Thai letter takes three in UTF-8, so 600 bytes hold 200 of
    // them.
    if (s.size() > limits_.text_bytes) return fail(at, "ยาวเกินไป");
    return s;
  }

  Json text(const RequestJson& in, const char* key, const std::string& at) {
    auto it = in.find(key);
    if (it == in.end()) return fail(join(at, key), "ไม่มีข้อมูล");
    return plain_text(*it, join(at, key));
  }

  // Unlike text, takes an absent key as null; a value that is present must still be a string
  // within the limit.
  Json optional_text(const RequestJson& in, const char* key, const std::string& at) {
    auto it = in.find(key);
    if (it == in.end() || it->is_null()) return nullptr;
    return plain_text(*it, join(at, key));
  }

  static std::string join(const std::string& at, std::string_view key) {
    return at.empty() ? std::string(key) : at + "." + std::string(key);
  }

  // Keeps the first fault and returns null, so a caller can write "return fail(...)" where a Json
  // is expected.
  Json fail(const std::string& at, const std::string& why) {
    if (fault_.empty()) fault_ = (at.empty() ? std::string("snapshot") : at) + " " + why;
    return nullptr;
  }

  // Held by reference, so the limits must outlive the copier; clean_snapshot keeps its copier
  // within the call.
  const SnapshotLimits& limits_;
  std::string fault_;
};

}  // namespace

Result<Json> clean_snapshot(const RequestJson& published, const SnapshotLimits& limits) {
  Copier copier(limits);
  Json out = copier.snapshot(published);
  if (copier.failed()) return Error{copier.fault()};
  return out;
}

}  // namespace kestrune::live
