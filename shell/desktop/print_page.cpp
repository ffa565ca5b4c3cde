/*
 * Turns a page's print message into a title and, when the page clearly asks for A4, an orientation
 * with optional margins. print_request reads the JSON, a4_landscape judges the size text and
 * css_length_mm converts each length to millimetres. Whatever cannot be understood is left unset
 * rather than guessed.
 */
#include "print_page.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "json.hpp"

namespace kestrune::desktop {

namespace {

constexpr double kA4Short = 210;
constexpr double kA4Long = 297;
// Lengths written in other units come back a hair off 210 × 297 mm.
constexpr double kTolerance = 0.5;

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast is needed because tolower is undefined for negative char values, as the bytes of
  // non-ASCII text can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) out.push_back(std::move(current));
      // A moved-from string has no promised content, so it is cleared before the next word.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

bool near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

}  // namespace

// Gives millimetres: "1in" and "72pt" are both 25.4. A bare "0" is accepted, but "5" without a
// unit is not.
std::optional<double> css_length_mm(std::string_view text) {
  std::string t = lower(text);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  double value = 0;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  auto [rest, ec] = std::from_chars(begin, end, value);
  // from_chars also reads "inf" and "nan", so finiteness is checked along with the sign.
  if (ec != std::errc() || !std::isfinite(value) || value < 0) return std::nullopt;
  std::string_view unit(rest, static_cast<std::size_t>(end - rest));
  static constexpr std::array<std::pair<std::string_view, double>, 5> kUnits{{
      {"mm", 1.0},
      {"cm", 10.0},
      {"in", 25.4},
      {"pt", 25.4 / 72},
      {"px", 25.4 / 96},
  }};
  if (unit.empty()) return value == 0 ? std::optional<double>(0) : std::nullopt;
  for (const auto& [name, factor] : kUnits) {
    if (unit == name) return value * factor;
  }
  return std::nullopt;
}

// True is landscape, false portrait, nullopt not recognisably A4. "a4" gives false, "297mm 210mm"
// true, and "8.27in 11.69in" is about 210.06 × 296.93 mm, so false. "landscape" alone names no
// paper and gives nullopt.
std::optional<bool> a4_landscape(std::string_view size) {
  auto parts = words(lower(size));
  bool a4 = false;
  std::optional<bool> landscape;
  std::vector<double> lengths;
  for (const auto& w : parts) {
    if (w == "a4") {
      a4 = true;
    } else if (w == "landscape") {
      landscape = true;
    } else if (w == "portrait") {
      landscape = false;
    } else if (auto mm = css_length_mm(w)) {
      lengths.push_back(*mm);
    } else {
      return std::nullopt;
    }
  }
  if (a4 && lengths.empty()) return landscape.value_or(false);
  if (!a4 && !landscape && lengths.size() == 2) {
    if (near(lengths[0], kA4Short) && near(lengths[1], kA4Long)) return false;
    if (near(lengths[0], kA4Long) && near(lengths[1], kA4Short)) return true;
  }
  return std::nullopt;
}

PrintRequest print_request(std::string_view message) {
  Json j = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  // A message that is not a JSON object is taken whole as the title.
  if (!j.is_object()) return {std::string(message), std::nullopt};
  PrintRequest out;
  if (auto t = j.find("title"); t != j.end() && t->is_string()) out.title = t->get<std::string>();
  auto size = j.find("size");
  if (size == j.end() || !size->is_string()) return out;
  auto landscape = a4_landscape(size->get<std::string>());
  if (!landscape) return out;
  PageRequest page{*landscape, std::nullopt};
  if (auto m = j.find("margin"); m != j.end() && m->is_array() && m->size() == 4) {
    std::array<double, 4> mm{};
    bool all = true;
    for (std::size_t i = 0; i < 4; ++i) {
      // All four margins must be valid; one bad value drops them all but keeps the page.
      auto v = (*m)[i].is_string() ? css_length_mm((*m)[i].get<std::string>()) : std::nullopt;
      if (!v) {
        all = false;
        break;
      }
      mm[i] = *v;
    }
    // Margins that leave no paper are not proposed.
    double across = *landscape ? kA4Long : kA4Short;
    double down = *landscape ? kA4Short : kA4Long;
    // Indexes 1 and 3 lie across the page, 0 and 2 down it. On landscape, 150 + 150 is not below
    // 297, so such margins are dropped.
    if (all && mm[1] + mm[3] < across && mm[0] + mm[2] < down)
      page.margins = PageMargins{mm[0], mm[1], mm[2], mm[3]};
  }
  out.page = page;
  return out;
}

}  // namespace kestrune::desktop
