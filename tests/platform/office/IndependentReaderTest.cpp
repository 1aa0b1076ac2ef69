// Files the engine writes, read by an independent reader: openpyxl from the
// distribution's python3-openpyxl, run as a separate process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/office/ExcelAutomation.h"
#include "tests/platform/core/TempDir.h"

namespace kiv::office {
namespace {

// The script opens the saved file and prints one line per property, in the order the expected text
// lists them. Opening the sheet by the name Data also checks the rename. Because the load is not
// data-only, openpyxl reports A2's value as its formula text.
const char* kScript = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", ",".join(wb.sheetnames))
ws = wb["Data"]
a1, b1, a2, b2 = ws["A1"], ws["B1"], ws["A2"], ws["B2"]
print("A1", repr(a1.value), a1.number_format)
print("B1", repr(b1.value), b1.number_format)
print("A2", a2.value)
print("B2", b2.value)
f = b2.font
print("font", f.name, f.sz, f.b, f.i, f.strike, f.u, f.color.rgb)
print("fill", b2.fill.fill_type, b2.fill.fgColor.rgb)
print("align", b2.alignment.horizontal, b2.alignment.vertical, b2.alignment.wrap_text)
print("left", b2.border.left.style, b2.border.left.color.rgb)
print("comment", ws["C3"].comment.text)
print("merged", ",".join(str(r) for r in ws.merged_cells.ranges))
print("colB", ws.column_dimensions["B"].width)
print("colC hidden", ws.column_dimensions["C"].hidden)
print("row2", ws.row_dimensions[2].height)
print("row5 hidden", ws.row_dimensions[5].hidden)
print("images", len(ws._images))
)PY";

// A 1 x 1 pixel PNG.
const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                              0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                              0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
                              0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
                              0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00,
                              0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

TEST(IndependentReader, OpenpyxlReadsWhatTheEngineWrote) {
    // The PNG goes into the temporary directory so that Pictures.Insert has a file to load.
    test::TempDir dir;
    std::ofstream(dir.NativeFile("p.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    {
        // The engine objects live in this block and are released when it ends, before the reader
        // runs.
        const Variant app(NewExcelApplication());
        const Variant book = app.OleFunction(u"WorkBooks").OleFunction(u"Add");
        const Variant sheet = book.OlePropertyGet(u"Sheets", 1);
        sheet.OlePropertySet(u"Name", u"Data");
        auto cell = [&](int r, int c) { return sheet.OlePropertyGet(u"Cells", r, c); };
        // Under '@' the value stays the text '00123' with its leading zeros, and openpyxl reports
        // it as a string.
        cell(1, 1).OlePropertySet(u"NumberFormatLocal", u"@");
        cell(1, 1).OlePropertySet(u"Value", u"00123");
        // B1 gets a two-section currency format, and the text '-12.5' becomes the number -12.5.
        cell(1, 2).OlePropertySet(u"NumberFormatLocal", u"[$RMB]0.00;[$RMB]-0.00");
        cell(1, 2).OlePropertySet(u"Value", u"-12.5");
        cell(2, 1).OlePropertySet(u"Formula", u"=SUM(B1:B1)*2");
        cell(2, 2).OlePropertySet(u"Value", u"中文");
        const Variant font = cell(2, 2).OleFunction(u"Font");
        font.OlePropertySet(u"Name", u"Arial");
        font.OlePropertySet(u"Size", 14);
        // The TColor bytes come out in reverse order: font 0x0000FF is written as FFFF0000, fill
        // 0x00FFFF as FFFFFF00, and border 0xFF0000 as FF0000FF.
        font.OlePropertySet(u"Color", 0x0000FF);
        font.OlePropertySet(u"Bold", true);
        font.OlePropertySet(u"Italic", true);
        font.OlePropertySet(u"Strikethrough", true);
        // Underline 2 is written as what openpyxl calls 'single'.
        font.OlePropertySet(u"Underline", 2);
        cell(2, 2).OleFunction(u"Interior").OlePropertySet(u"Color", 0x00FFFF);
        cell(2, 2).OleFunction(u"Interior").OlePropertySet(u"Pattern", 1);
        cell(2, 2).OlePropertySet(u"HorizontalAlignment", -4108);
        cell(2, 2).OlePropertySet(u"VerticalAlignment", -4160);
        cell(2, 2).OlePropertySet(u"WrapText", true);
        const Variant left = cell(2, 2).OlePropertyGet(u"Borders", 7);
        left.OlePropertySet(u"Color", 0xFF0000);
        left.OlePropertySet(u"LineStyle", 4);
        // Line style 4 with weight -4138 is written as mediumDashDot.
        left.OlePropertySet(u"Weight", -4138);
        cell(3, 3).OleProcedure(u"AddComment");
        cell(3, 3).OleFunction(u"Comment").OleFunction(u"Text", u"a hint");
        sheet.OlePropertyGet(u"Range", u"D4:E6").OleProcedure(u"Merge");
        // Width 20 is stored as (20 × 7 + 5) / 7 = 20.714…, cut down to whole 1/256ths: 5302 / 256
        // = 20.7109375.
        sheet.OlePropertyGet(u"Columns", 2).OlePropertySet(u"ColumnWidth", 20);
        // Width 0 and height 0 are written as a hidden column C and a hidden row 5.
        sheet.OlePropertyGet(u"Columns", 3).OlePropertySet(u"ColumnWidth", 0);
        sheet.OlePropertyGet(u"Rows", 2).OlePropertySet(u"RowHeight", 30);
        sheet.OlePropertyGet(u"Rows", 5).OlePropertySet(u"RowHeight", 0);
        // F2 is selected before Insert, which puts the picture there; only the picture count is
        // checked.
        sheet.OlePropertyGet(u"Range", u"F2").OleProcedure(u"Select");
        sheet.OleFunction(u"Pictures").OleFunction(u"Insert", dir.File("p.png"));
        // The added sheet goes in front of the active Data sheet and takes the free name Sheet1,
        // which is why the sheets line reads Sheet1,Data.
        book.OleFunction(u"Sheets").OleFunction(u"Add");
        book.OleProcedure(u"SaveAs", dir.File("book.xlsx"));
    }
    std::ofstream(dir.NativeFile("check.py")) << kScript;
    // 2>&1 sends python's errors into the captured text, so a failing script's message appears in
    // the assertion.
    const std::string command =
        "/usr/bin/python3 " + dir.NativeFile("check.py") + " " + dir.NativeFile("book.xlsx") + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // pclose returns the script's exit status. Anything but 0, such as a missing module or a load
    // failure, fails the test with the output shown.
    ASSERT_EQ(pclose(pipe), 0) << out;
    EXPECT_EQ(out,
              "sheets Sheet1,Data\n"
              "A1 '00123' @\n"
              "B1 -12.5 [$RMB]0.00;[$RMB]-0.00\n"
              "A2 =SUM(B1:B1)*2\n"
              "B2 中文\n"
              "font Arial 14.0 True True True single FFFF0000\n"
              "fill solid FFFFFF00\n"
              "align center top True\n"
              "left mediumDashDot FF0000FF\n"
              "comment a hint\n"
              "merged D4:E6\n"
              "colB 20.7109375\n"
              "colC hidden True\n"
              "row2 30.0\n"
              "row5 hidden True\n"
              "images 1\n");
}

}  // namespace
}  // namespace kiv::office
