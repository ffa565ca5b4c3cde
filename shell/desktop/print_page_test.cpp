/*
 * Checks how the wishes of a printed page are read, from single CSS values up to the whole
 * message. The first two tests run tables through css_length_mm and a4_landscape, where nullopt
 * marks text that must be refused. The last feeds print_request whole messages and checks which
 * parts survive when others are unreadable.
 */
#include "print_page.hpp"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

TEST(PrintPage, CssLengths) {
  struct Case {
    const char* text;
    std::optional<double> mm;
  };
  const Case cases[] = {
      {"6mm", 6},
      {" 12MM ", 12},
      {"1.5cm", 15},
      {"1in", 25.4},
      {"72pt", 25.4},
      {"96px", 25.4},
      {"0", 0},
      {"0px", 0},
      {"", std::nullopt},
      {"6", std::nullopt},
      {"-1mm", std::nullopt},
      {"auto", std::nullopt},
      {"6em", std::nullopt},
      {"mm", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = css_length_mm(c.text);
    // Presence is compared first and ends the test on a mismatch, so neither optional is
    // dereferenced empty below.
    ASSERT_EQ(got.has_value(), c.mm.has_value()) << c.text;
    if (got) {
      EXPECT_NEAR(*got, *c.mm, 1e-9) << c.text;
    }
  }
}

TEST(PrintPage, A4SizesAndOrientation) {
  struct Case {
    const char* size;
    std::optional<bool> landscape;
  };
  const Case cases[] = {
      {"A4", false},
      {"a4 portrait", false},
      {"A4 landscape", true},
      {"landscape A4", true},
      {"210mm 297mm", false},
      {"297mm 210mm", true},
      {"29.7cm 21cm", true},
      {"letter", std::nullopt},
      {"letter landscape", std::nullopt},
      {"landscape", std::nullopt},
      {"auto", std::nullopt},
      {"", std::nullopt},
      {"100mm 100mm", std::nullopt},
      {"A4 upside-down", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(a4_landscape(c.size), c.landscape) << c.size;
}

// One Request is reused, so each assignment replaces the title, paper and margins of the message
// before.
TEST(PrintPage, TheMessageOfThePage) {
  auto r = print_request(
      R"({"title":"ทัวร์ - ใบบันทึกคะแนน บุคคล","size":"A4 landscape","margin":["6mm","6mm","6mm","6mm"]})");
  EXPECT_EQ(r.title, "ทัวร์ - ใบบันทึกคะแนน บุคคล");
  ASSERT_TRUE(r.page);
  EXPECT_TRUE(r.page->landscape);
  ASSERT_TRUE(r.page->margins);
  EXPECT_EQ(r.page->margins->top, 6);
  EXPECT_EQ(r.page->margins->left, 6);

  r = print_request(R"({"title":"ใบลงทะเบียน","size":"A4","margin":["12mm","10mm","12mm","10mm"]})");
  ASSERT_TRUE(r.page);
  EXPECT_FALSE(r.page->landscape);
  EXPECT_EQ(r.page->margins->right, 10);

  // No size, another size, or margins that cannot be read: the title alone,
  // or the paper without margins.
  EXPECT_FALSE(print_request(R"({"title":"x"})").page);
  EXPECT_FALSE(print_request(R"({"title":"x","size":"letter"})").page);
  // One unreadable side drops all four margins, while the A4 paper is kept.
  r = print_request(R"({"title":"x","size":"A4","margin":["6mm","auto","6mm","6mm"]})");
  ASSERT_TRUE(r.page);
  EXPECT_FALSE(r.page->margins);
  // Each margin reads well alone, but top and bottom add up to 400 mm on a sheet 297 mm high.
  r = print_request(R"({"title":"x","size":"A4","margin":["200mm","0","200mm","0"]})");
  EXPECT_FALSE(r.page->margins);

  // A page that sends only its title.
  r = print_request("อันดับ - 2025-01-02");
  EXPECT_EQ(r.title, "อันดับ - 2025-01-02");
  EXPECT_FALSE(r.page);
  // Valid JSON that is not an object counts as a plain title, brackets included.
  EXPECT_EQ(print_request("[1,2]").title, "[1,2]");
}

}  // namespace
}  // namespace kestrune::desktop
