#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kestrune {
namespace {

const fs::path kTestData = fs::path(KESTRUNE_SOURCE_DIR) / "core/sheets/testdata";

class ReadXlsxSheets : public testing::CoreTest {};

TEST_F(ReadXlsxSheets, EverySheetInOrderAsNameAndRows) {
  Json r = ok("read_xlsx_sheets", {{"path", (kTestData / "cells.xlsx").string()}});
  ASSERT_TRUE(r.is_array());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].begin().key(), "name");  // keys in record order
  EXPECT_EQ(r[0]["name"], "รายชื่อ");
  EXPECT_EQ(r[0]["rows"][1], Json({"สมชาย   ใจดี", "45", "30"}));
  EXPECT_EQ(r[1], Json({{"name", "ว่าง"}, {"rows", Json::array()}}));
  EXPECT_EQ(r[2]["rows"], Json({{"หนึ่ง"}}));
}

TEST_F(ReadXlsxSheets, FailuresAreMessages) {
  testing::write_file(data() / "list.xlsx", "not a workbook");
  EXPECT_EQ(err("read_xlsx_sheets", {{"path", (data() / "list.xlsx").string()}}),
            "เปิดไฟล์ Excel ไม่ได้ (ไฟล์เสียหายหรือไม่ใช่ไฟล์ Excel (.xlsx))");
  EXPECT_EQ(err("read_xlsx_sheets", Json::object()),
            "คำสั่ง read_xlsx_sheets: ค่า \"path\" ต้องมี แต่ไม่ได้ส่งมา");
}

}  // namespace
}  // namespace kestrune
