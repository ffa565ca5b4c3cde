#include "sheets/xlsx_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::sheets {
namespace {

// Thai letters with marks above and below: สวัสดี has six characters, of
// which two (ั and ี) are marks; น้ำ has the tone mark ้ and the vowel ำ
// (U+0E33 takes a column of its own).
TEST(DisplayWidth, CountsCharactersButNotThaiMarksWidestLine) {
  struct Case {
    std::string text;
    size_t width;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {"สวัสดี", 4},
      {"น้ำ", 2},
      {"ผู้ใหญ่", 4},
      {"ก็", 1},
      {"ab\ncdef\ng", 4},
      {"abcd\r\nxy", 4},
      {"ab\r\ncd\r\n", 2},
      {"a\rb", 3},  // a lone CR is no line break
      {"ที่\nabcde", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.text;
}

TEST(TruncateChars, CutsAfterNCharactersKeepingMarksWithTheirLetter) {
  struct Case {
    std::string text;
    size_t n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdef", 6, "abcdef"},
      {"abcdef", 10, "abcdef"},
      {"abcdef", 3, "abc"},
      {"ab   cdef", 4, "ab"},  // trailing white space of the cut goes
      {"ab  ", 4, "ab  "},     // a text that fits is returned unchanged
      {"ab  ", 3, "ab"},
      {"สวัสดี", 2, "ส"},  // ั is the first cut off: the cut moves before ว
      {"สวัสดี", 3, "สวั"},
      {"น้ำใจ", 1, ""},   // the letter cannot be separated from its tone
                         // mark
      {"น้ำใจ", 2, "น้"},  // ำ (U+0E33) is not a mark that moves the cut
      {"ผู้ใหญ่", 2, ""},
      {"ผู้ใหญ่", 3, "ผู้"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(truncate_chars(c.text, c.n), c.expected) << c.text << " " << c.n;
}

TEST(XlsxSheetName, CleansForbiddenCharactersSpacesAndApostrophes) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"ผล: วันที่ 1/2", "ผล วันที่ 1 2"},
      {"  a  [b]  *c?\\d  ", "a b c d"},
      {"'ทีม'", "ทีม"},
      {"' 'ทีม' '", "ทีม"},
      {"it's", "it's"},
      {"", "Sheet"},
      {" :/ ", "Sheet"},
      {"'''", "Sheet"},
      {"a\tb\nc", "a b c"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> used;
    EXPECT_EQ(xlsx_sheet_name(c.name, used), c.expected) << c.name;
    EXPECT_EQ(used, std::vector<std::string>{c.expected});
  }
}

TEST(XlsxSheetName, NumbersClashesIgnoringLetterCase) {
  std::vector<std::string> used;
  EXPECT_EQ(xlsx_sheet_name("อันดับ", used), "อันดับ");
  EXPECT_EQ(xlsx_sheet_name("อันดับ", used), "อันดับ (2)");
  EXPECT_EQ(xlsx_sheet_name("อันดับ", used), "อันดับ (3)");
  EXPECT_EQ(xlsx_sheet_name("Team", used), "Team");
  EXPECT_EQ(xlsx_sheet_name("TEAM", used), "TEAM (2)");
  EXPECT_EQ(xlsx_sheet_name("team (2)", used), "team (2) (2)");
  EXPECT_EQ(xlsx_sheet_name("ÉQUIPE", used), "ÉQUIPE");
  EXPECT_EQ(xlsx_sheet_name("équipe", used), "équipe (2)");
  EXPECT_EQ(xlsx_sheet_name("Группа", used), "Группа");
  EXPECT_EQ(xlsx_sheet_name("группа", used), "группа (2)");
  EXPECT_EQ(used.size(), 10u);
}

TEST(XlsxSheetName, CutsLongNamesTo31AndBeforeTheSuffix) {
  const std::string forty = "ผลการแข่งขันประเภทบุคคลชายรุ่นอายุห้าสิบ";  // 40 characters
  std::vector<std::string> used;
  EXPECT_EQ(xlsx_sheet_name(forty, used), "ผลการแข่งขันประเภทบุคคลชายรุ่นอ");
  // The 27th character ร would lose its vowel ุ, so it goes too.
  EXPECT_EQ(xlsx_sheet_name(forty, used), "ผลการแข่งขันประเภทบุคคลชาย (2)");

  std::string latin(40, 'x');
  used.clear();
  EXPECT_EQ(xlsx_sheet_name(latin, used), std::string(31, 'x'));
  EXPECT_EQ(xlsx_sheet_name(latin, used), std::string(27, 'x') + " (2)");
  for (int i = 3; i <= 10; ++i) xlsx_sheet_name(latin, used);
  EXPECT_EQ(used.back(), std::string(26, 'x') + " (10)");
}

TEST(XlsxSheetName, NeverEndsOnAnApostropheAfterACut) {
  std::vector<std::string> used;
  // The 31st character is an apostrophe inside the name.
  std::string name = std::string(30, 'a') + "'bc";
  EXPECT_EQ(xlsx_sheet_name(name, used), std::string(30, 'a'));
  // Before the suffix the cut lands just after another inner apostrophe.
  std::string other = std::string(30, 'a') + "'zz";
  std::string clash = xlsx_sheet_name(other, used);
  EXPECT_EQ(clash, std::string(27, 'a') + " (2)");
  std::string inner = std::string(26, 'b') + "'" + std::string(10, 'c');
  used = {std::string(26, 'b') + "'" + std::string(4, 'c')};
  EXPECT_EQ(xlsx_sheet_name(inner, used), std::string(26, 'b') + " (2)");
}

TEST(XlsxSheetName, StaysWithinTheLimitAndValidUtf8ForBrokenInput) {
  std::vector<std::string> used;
  std::string name = xlsx_sheet_name("\xff\xfe bad \xc3", used);
  EXPECT_EQ(name, "\xEF\xBF\xBD\xEF\xBF\xBD bad \xEF\xBF\xBD");
}

}  // namespace
}  // namespace kestrune::sheets
