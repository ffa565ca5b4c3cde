/*
 * Feeds hand-built JSON to Args, the reader of a command's arguments, and compares the error text
 * it records word for word. The typed getters leave a fault in the reader instead of stopping the
 * caller, so the tests call them in a row and ask ok() and error() afterwards. Single keys come
 * first, then null and absent ones, then lists nested in lists, where read_board drives the
 * readers and a fault has to surface on the outermost one.
 */
#include "commands/handler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

struct DecodeCase {
  const char* name;
  RequestJson args;
  const char* error;
};

TEST(Args, ErrorsSayTheProgramSentThemAndNameTheCommandAndTheKey) {
  const DecodeCase cases[] = {
      {"missing", RequestJson::object(), "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ไม่ได้รับค่า \"name\""},
      {"null for required", {{"name", nullptr}}, "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ไม่ได้รับค่า \"name\""},
      {"wrong type", {{"name", 5}}, "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"name\" ที่ไม่ใช่ข้อความ"},
      {"fraction for integer",
       {{"name", "x"}, {"age", 3.5}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"age\" ที่ไม่ใช่จำนวนเต็ม"},
      {"text for integer",
       {{"name", "x"}, {"age", "3"}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"age\" ที่ไม่ใช่จำนวนเต็ม"},
      {"integer past 64 bits",
       {{"name", "x"}, {"age", uint64_t{1} << 63}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"age\" ที่ไม่ใช่จำนวนเต็ม"},
      {"optional of wrong type",
       {{"name", "x"}, {"age", 3}, {"venue", 1}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"venue\" ที่ไม่ใช่ข้อความ"},
      {"text for boolean",
       {{"name", "x"}, {"age", 3}, {"on", "yes"}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"on\" ที่ไม่ใช่ true หรือ false"},
  };
  for (const auto& c : cases) {
    // The getters run on after a fault and the first one stays: in "missing" the age is absent
    // too, yet the message names "name".
    Args a("t", c.args);
    a.text("name");
    a.integer("age");
    a.opt_text("venue");
    if (c.args.contains("on")) a.boolean("on");
    ASSERT_FALSE(a.ok()) << c.name;
    EXPECT_EQ(a.error().message, c.error) << c.name;
  }
  // A reader of one element of a list names the key by its path.
  RequestJson row = {{"amount", "5"}};
  // The prefix is put before the key as it stands, so the caller supplies the dot: "sponsors[2]."
  // and "amount" give "sponsors[2].amount".
  Args in_list("save_sponsors", row, "sponsors[2].");
  in_list.integer("amount");
  EXPECT_EQ(in_list.error().message,
            "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง save_sponsors ได้รับค่า \"sponsors[2].amount\" ที่ไม่ใช่จำนวนเต็ม");
}

TEST(Args, OptionalKeysAcceptNullOrAbsence) {
  // venue is null in the first object and absent in the second; age and minAge are absent in both.
  for (const RequestJson& args : {RequestJson{{"venue", nullptr}}, RequestJson::object()}) {
    Args a("t", args);
    EXPECT_FALSE(a.opt_text("venue").has_value());
    EXPECT_FALSE(a.opt_integer("age").has_value());
    EXPECT_FALSE(a.nullable_integer("minAge").has_value());
    EXPECT_TRUE(a.ok());
  }
  const RequestJson values = {{"n", 7}, {"x", 1.5}, {"b", true}};
  Args a("t", values);
  EXPECT_EQ(a.integer("n"), 7);
  EXPECT_DOUBLE_EQ(a.number("x"), 1.5);
  EXPECT_TRUE(a.boolean("b"));
  EXPECT_TRUE(a.ok());
}

struct Cell {
  std::string label;
  std::vector<std::string> tags;
};

// A list of records inside a list of records, read the way save_groups and
// export_xlsx read theirs: every fault names its element by its whole path.
std::vector<std::vector<Cell>> read_board(Args& a) {
  // The lambda gets a reader for one element, and a nested call extends its path: a bad label in
  // the second cell of the first row is named rows[0].cells[1].label. The fault ends up in the
  // reader passed in here.
  return a.records("rows", [](Args& row) -> Result<std::vector<Cell>> {
    return row.records("cells", [](Args& cell) -> Result<Cell> {
      Cell c;
      c.label = cell.text("label");
      c.tags = cell.text_list("tags");
      // This error carries no path and ranks below a fault of the keys: a cell with label "!" and
      // no tags is reported for the missing tags, not for the mark.
      if (c.label == "!") return Error{"เครื่องหมายนี้ใช้ไม่ได้"};
      return c;
    });
  });
}

TEST(Args, ListReadersNameTheElementByItsPath) {
  const RequestJson good = {{"label", "ก"}, {"tags", {"x"}}};
  const struct {
    const char* name;
    RequestJson rows;
    const char* error;
  } cases[] = {
      {"not a list", "x", "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"rows\" ที่ไม่ใช่รายการ"},
      {"missing inner list",
       {RequestJson::object(), 3},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ไม่ได้รับค่า \"rows[0].cells\""},
      {"element not an object",
       {{{"cells", RequestJson::array()}}, 3},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"rows[1]\" ที่ไม่ใช่ออบเจกต์"},
      {"nested key",
       {{{"cells", {good, {{"label", 5}}}}}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"rows[0].cells[1].label\" ที่ไม่ใช่ข้อความ"},
      {"a text list with a number",
       {{{"cells", {good}}}, {{"cells", {{{"label", "ข"}, {"tags", {"y", 2}}}}}}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"rows[1].cells[0].tags\" ที่ไม่ใช่รายการข้อความ"},
      {"a text list with null",
       {{{"cells", {{{"label", "ข"}, {"tags", {nullptr}}}}}}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ได้รับค่า \"rows[0].cells[0].tags\" ที่ไม่ใช่รายการข้อความ"},
      {"a key's fault before the reader's own",
       {{{"cells", {{{"label", "!"}}}}}},
       "ข้อผิดพลาดภายในโปรแกรม: คำสั่ง t ไม่ได้รับค่า \"rows[0].cells[0].tags\""},
      {"the reader's own fault",
       {{{"cells", {good, {{"label", "!"}, {"tags", RequestJson::array()}}}}}},
       "เครื่องหมายนี้ใช้ไม่ได้"},
  };
  for (const auto& c : cases) {
    const RequestJson args = {{"rows", c.rows}};
    Args a("t", args);
    // One bad element empties the whole result: in "element not an object" row 0 decodes well, but
    // row 1 is the number 3 and nothing is returned.
    EXPECT_TRUE(read_board(a).empty()) << c.name;
    ASSERT_FALSE(a.ok()) << c.name;
    EXPECT_EQ(a.error().message, c.error) << c.name;
  }

  const RequestJson args = {
      {"rows", {{{"cells", {good, good}}}, {{"cells", RequestJson::array()}}}}};
  Args a("t", args);
  auto board = read_board(a);
  ASSERT_TRUE(a.ok()) << a.error().message;
  // The sizes are asserted before the indexing below, which would read past the end of a shorter
  // vector.
  ASSERT_EQ(board.size(), 2u);
  ASSERT_EQ(board[0].size(), 2u);
  EXPECT_EQ(board[0][1].label, "ก");
  EXPECT_EQ(board[0][1].tags, std::vector<std::string>{"x"});
  EXPECT_TRUE(board[1].empty());

  // Table cells: a blank line of a title is null, and reads as an empty text.
  const RequestJson title = {{"title", {"ก", nullptr}}};
  Args t("t", title);
  // Without the flag a null in the list is a fault, as the case "a text list with null" shows.
  EXPECT_EQ(t.text_list("title", /*null_is_blank=*/true), (std::vector<std::string>{"ก", ""}));
  EXPECT_TRUE(t.ok());
}

}  // namespace
}  // namespace kestrune
