/*
 * Holds the hand-written JSON text functions to the JSON library's own output, using the library's
 * result for the same value as the expected text. Strings are tried first from a fixed list and
 * then from random bytes.
 */
#include "util/json_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "json.hpp"

namespace kestrune {
namespace {

std::string library_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The leading "x" catches a fallback that rolls back too far: if it cleared all of out, substr
// would cut off the opening quote and the comparison would fail.
std::string written(std::string_view text) {
  std::string out = "x";  // what was written before stays
  json_text::append_string(out, text);
  return out.substr(1);
}

// The text must be the library's, byte for byte, whatever the string holds.
TEST(JsonText, StringsAreWrittenAsTheLibraryWritesThem) {
  const std::vector<std::string> cases = {
      "",
      "plain",
      "ทีม คู่ผสม",
      "quote \" and backslash \\ and slash /",
      "\\\\\"\"",
      "tab\tnew line\ncarriage\rbell\x07 nul" + std::string(1, '\0') + "end",
      "\x7f delete",
      "emoji \xF0\x9F\x8E\xAF",
      "lone continuation \x80",
      "cut short \xE0\xB8",
      "overlong \xC0\xAF",
      "surrogate \xED\xA0\x80",
      "past U+10FFFF \xF4\x90\x80\x80",
      "\xFF\xFE",
  };
  for (const auto& text : cases) EXPECT_EQ(written(text), library_text(Json(text))) << text;

  // Random bytes, mostly of the kinds above.
  std::mt19937 random(33);
  // Holds lead and continuation bytes separately, so random draws form whole sequences as well as
  // broken ones.
  const std::string alphabet = std::string("aZ\"\\\t\n\x01\x7f", 8) +
                               "\xC2\xA9\xE0\xB8\x81\xED\xA0\xF0\x9F\x8E\xAF\xF4\x90\xFF\x80\xBF";
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    // Lengths run from 0 to 11, so the empty string comes up too.
    const int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    ASSERT_EQ(written(text), library_text(Json(text))) << testing::PrintToString(text);
  }
}

TEST(JsonText, IntegersAndBooleans) {
  // The two limits give the longest texts; INT64_MIN takes 20 characters with its sign.
  for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{7}, INT64_MAX, INT64_MIN}) {
    std::string out;
    json_text::append_integer(out, v);
    EXPECT_EQ(out, library_text(Json(v)));
  }
  std::string out;
  json_text::append_bool(out, true);
  json_text::append_bool(out, false);
  EXPECT_EQ(out, "truefalse");
}

}  // namespace
}  // namespace kestrune
