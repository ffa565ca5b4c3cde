// Small pugixml helpers for the workbook readers. Workbook writers differ in
// the namespace prefixes they use (<c>, <x:c>, <table:table-cell>), so
// elements and attributes are matched by local name.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "util/result.hpp"
#include "util/text.hpp"

namespace kestrune::sheets::xml {

inline std::string_view local_name(const char* name) {
  std::string_view n(name);
  size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

inline bool is(const pugi::xml_node& node, std::string_view local) {
  return node.type() == pugi::node_element && local_name(node.name()) == local;
}

inline pugi::xml_node child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (is(c, local)) return c;
  }
  return {};
}

inline pugi::xml_attribute attr(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (local_name(a.name()) == local) return a;
  }
  return {};
}

inline std::string_view attr_text(const pugi::xml_node& node, std::string_view local) {
  return attr(node, local).value();
}

// A decimal integer of the whole text, or none.
inline std::optional<int64_t> parse_int(std::string_view s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// A decimal number of the whole text (surrounding spaces allowed), or none.
inline std::optional<double> parse_double(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Parses a part held in buf (which must outlive the document).
inline Status load(pugi::xml_document& doc, std::string& buf, std::string_view part,
                   unsigned options) {
  pugi::xml_parse_result r = doc.load_buffer_inplace(buf.data(), buf.size(), options);
  if (!r) {
    return Error{format_message("ส่วน {} ของไฟล์เสียหาย (XML ผิดรูปแบบที่ตำแหน่ง {})",
                                {utf8_lossy(part), std::to_string(r.offset)})};
  }
  return {};
}

}  // namespace kestrune::sheets::xml
