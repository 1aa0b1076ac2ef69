// The spreadsheet export: the calls it makes (against the recording
// stand-in), its numeric and format rules, and workbooks read back from
// the files it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Utils.h"
#include "persistence/KivGridExcel.h"
#include "platform/core/AutomationFake.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/office/ExcelAutomation.h"
#include "platform/office/XlsxReader.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

using CallLines = std::vector<std::string>;
using K = TInvokeKind;

// Each case checks two separate rules: whether the text parses as a number, and whether it has too
// many digits to be written as one. A text can be both. The sign is not counted: 15 digits after
// '-' pass, while 16 digits fail with or without a sign.
TEST(ExcelExportRules, NumericTexts) {
    struct Case {
        const char16_t* text;
        bool numeric;
        bool tooLong;
    };
    const Case cases[] = {
        {u"12", true, false},
        {u"-3.25", true, false},
        {u"1E5", true, false},
        {u"  42", true, false},
        {u"4294967295", true, false},  // the largest unsigned
        {u"4294967296", true, false},  // a float text still
        {u"$FF", true, false},         // hexadecimal integer
        {u"12abc", false, false},
        {u"", false, false},
        {u"1,234", false, false},
        {u"1234567890123456", true, true},   // 16 digits go as text
        {u"-123456789012345", true, false},  // 16 characters with a sign stay a number
        {u"-1234567890123456", true, true},
        {u".5", true, false},
        {u"5.", true, false},
        {u" -7 ", true, false},
        {u".", false, false},
        {u"+", false, false},
        {u"1.2.3", false, false},
        {u"1e", false, false},
        {u"1e-999999", true, false},  // too small: zero, still a number
        {u"1e999999", false, false},  // out of range
    };
    // Thousands of digits are past the range too.
    const WideString huge(5001, u'9');
    EXPECT_FALSE(ExcelIsNumericText(huge));
    EXPECT_TRUE(ExcelIsNumericText(WideString(3000, u'9')));
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(ExcelIsNumericText(c.text), c.numeric);
        EXPECT_EQ(ExcelIsTooLong(c.text), c.tooLong);
    }
}

TEST(ExcelExportRules, NumberFormats) {
    struct Case {
        const char* name;
        TValueType type;
        int digits;
        bool trimZero, thousands;
        const char16_t* value;
        const char16_t* symbol;
        const char* format;
    };
    // With trimZero set, the format follows the decimals the value actually has. For example,
    // 1.2500 gives two places and -3.000 gives none, so the bare "0". A vtString value takes the
    // places it holds, so 1.125 gets three although digits is 2. Currency puts "[$symbol]" before
    // both the positive and the negative part when a symbol is given, and it never ends in "_ ".
    const Case cases[] = {
        {"float, 2 digits, grouped", vtFloat, 2, false, true, u"1234.5", u"", "#,##0.00_ "},
        {"float, trimmed to what is there", vtPosFloat, 4, true, false, u"1.2500", u"", "0.00_ "},
        {"float, trimmed to nothing", vtNegFloat, 2, true, false, u"-3.000", u"", "0"},
        {"float, no digits", vtFloat, 0, false, true, u"12", u"", "#,##0_ "},
        {"string holding 12", vtString, 2, false, true, u"12", u"", "0_ "},
        {"string holding a fraction", vtString, 2, false, false, u"1.5", u"", "0.00_ "},
        {"string with three decimals", vtString, 2, false, false, u"1.125", u"", "0.000_ "},
        {"currency RMB", vtCurrency, 2, false, false, u"3.5", u"RMB", "[$RMB]0.00;[$RMB]-0.00"},
        {"currency grouped, no symbol", vtCurrency, 2, false, true, u"3.5", u"", "#,##0.00"},
        {"currency trimmed", vtCurrency, 3, true, false, u"3.50", u"", "0.0"},
        {"currency no digits", vtCurrency, 0, false, false, u"3", u"$", "[$$]0;[$$]-0"},
        {"integer type", vtInteger, 0, false, true, u"7", u"", "#,##0_ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            Utf16ToUtf8(ExcelNumberFormat(c.type, c.digits, c.trimZero, c.thousands, c.value, c.symbol)),
            c.format);
    }
}

// A recorder of one case of a table, standing in for both classes while it lives.
struct TCaseRecorder : TAutoRecorder {
    // Both overrides send the creation of these two class names to this recorder, logged as "app"
    // and "sheet", only while the recorder lives. So each loop case starts from a clean log.
    TOleClassOverride App{u"Excel.Application", Factory(u"app")};
    TOleClassOverride Sheet{u"Excel.Sheet", Factory(u"sheet")};
    // One sheet, whose columns measure 12 px at any width.
    void OneSheet() {
        Answer(u"Count", K::Method, 1);
        Answer(u"Width", K::Method, 9.0);
    }
};

class ExcelExportTest : public test::GridTest<> {
protected:
    // Passes the host on, so ExcelExportWindowTest can give the grid a top-level window while the
    // other tests keep none.
    explicit ExcelExportTest(test::GridHost host = test::GridHost::None) : GridTest(host) {}
    TAutoRecorder rec;
    // The overrides are kept in members so they last the whole test. Count answers one sheet. The
    // script answers every Width read, and every other call falls through to the recorder's
    // answers.
    void UseFake() {
        app = std::make_unique<TOleClassOverride>(u"Excel.Application", rec.Factory(u"app"));
        sheet = std::make_unique<TOleClassOverride>(u"Excel.Sheet", rec.Factory(u"sheet"));
        rec.Answer(u"Count", K::Method, 1);
        rec.Answer(u"Width", K::Method, 0.0);
        rec.Script([n = 0](const TAutoCall& call) mutable -> std::optional<Variant> {
            // Column 1 measures 12 px at width 1 and 19 px at width 2.
            if (call.Member != u"Width") return std::nullopt;
            // Odd-numbered Width reads get 9.0 points and even ones get 14.25. At 4/3 px per point
            // that is 12 px and 19 px, so one unit of ColumnWidth adds 7 px on top of a 5 px base.
            return Variant(++n % 2 == 1 ? 9.0 : 14.25);
        });
    }
    std::unique_ptr<TOleClassOverride> app, sheet;
};

TEST_F(ExcelExportTest, OneCellGridMakesTheseCalls) {
    UseFake();
    grid->SetRows(1);
    grid->SetCols(1);
    // "x" is not a numeric text, so it gets the text format "@" and is written as a quoted string
    // value.
    grid->Cells(0, 0)->SetText(u"x");
    // On the line measured above, the ColumnWidth 7.85714285714286 is 55/7, the number of units
    // for 60 px. The value 12632256 is 0xC0C0C0, the colour put on each of the four borders
    // together with LineStyle -4142.
    EXPECT_TRUE(grid->ExportToExcel(u"/nonexistent/out.xlsx", nullptr));
    // A new workbook, its one sheet emptied, the width measured on column 1,
    // sizes, the cell's format and value, its four borders (grid lines in
    // the line colour are not exported), then save and the finish.
    EXPECT_EQ(rec.Lines(), (CallLines{
                               "create app",
                               "create sheet",
                               "app.WorkBooks()",
                               "WorkBooks.Add()",
                               "Add.Sheets()",
                               "Sheets.Count()",
                               "Add.Sheets[1]",
                               "Sheets(1).Cells()",
                               "Cells.Delete()",
                               "Sheets(1).Columns[1]",
                               "Columns(1).ColumnWidth = 1",
                               "Columns(1).Width()",
                               "Columns(1).ColumnWidth = 2",
                               "Columns(1).Width()",
                               "Sheets(1).Columns[1]",
                               "Columns(1).ColumnWidth = 7.85714285714286",
                               "Sheets(1).Rows[1]",
                               "Rows(1).RowHeight = 14",
                               "Sheets(1).Range[\"A1:A1\"]",
                               "Range(\"A1:A1\").Merge()",
                               "Range(\"A1:A1\").HorizontalAlignment = -4131",
                               "Range(\"A1:A1\").VerticalAlignment = -4108",
                               "Range(\"A1:A1\").WrapText = false",
                               "Range(\"A1:A1\").Font()",
                               "Font.Name = \"Tahoma\"",
                               "Font.Size = 8",
                               "Font.Color = 0",
                               "Font.Bold = false",
                               "Font.Italic = false",
                               "Font.Strikethrough = false",
                               "Range(\"A1:A1\").ShrinkToFit = false",
                               "Font.Underline = 1",
                               "Range(\"A1:A1\").NumberFormatLocal = \"@\"",
                               "Range(\"A1:A1\").Value = \"x\"",
                               "Sheets(1).Range[\"A1:A1\"]",
                               "Range(\"A1:A1\").Borders[7]",
                               "Borders(7).Color = 12632256",
                               "Borders(7).LineStyle = -4142",
                               "Range(\"A1:A1\").Borders[8]",
                               "Borders(8).Color = 12632256",
                               "Borders(8).LineStyle = -4142",
                               "Range(\"A1:A1\").Borders[10]",
                               "Borders(10).Color = 12632256",
                               "Borders(10).LineStyle = -4142",
                               "Range(\"A1:A1\").Borders[9]",
                               "Borders(9).Color = 12632256",
                               "Borders(9).LineStyle = -4142",
                               "Add.SaveAs(\"/nonexistent/out.xlsx\")",
                               "Add.Saved = true",
                               "Add.Close()",
                               "app.WorkBooks()",
                               "WorkBooks.Close()",
                               "app.Quit()",
                           }));
}

TEST_F(ExcelExportTest, AFailureBeforeTheSheetIsReadyStillQuits) {
    UseFake();
    // The recorder raises on the Add method, so the export fails before any sheet exists. No save
    // may follow, yet Quit must still be the last call.
    rec.FailOn(u"Add", K::Method);
    grid->SetRows(1);
    grid->SetCols(1);
    EXPECT_FALSE(grid->ExportToExcel(u"/nonexistent/out.xlsx", nullptr));
    const CallLines lines = rec.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "app.Quit()");
    EXPECT_EQ(rec.LinesOf(u"Save").size() + rec.LinesOf(u"SaveAs").size(), 0u);

    // The import likewise, and the grid keeps its cells.
    rec.ClearLog();
    grid->Cells(0, 0)->SetText(u"kept");
    // The import's Open raises the same way. The text set just before it shows the failed import
    // leaves the grid's cells as they were.
    rec.FailOn(u"Open", K::Method);
    EXPECT_FALSE(grid->ImportFromExcel(u"/nonexistent/in.xlsx", nullptr));
    EXPECT_EQ(rec.Lines().back(), "app.Quit()");
    EXPECT_EQ(Utf16ToUtf8(grid->Cells(0, 0)->GetText()), "kept");
}

// A progress handler's error is swallowed like any other of the exchange:
// the export still saves nothing more but closes the workbook and quits.
TEST_F(ExcelExportTest, AProgressHandlerThatRaisesStillClosesTheWorkbook) {
    struct Case {
        const char* name;
        int raisingCall;  // a 1 x 1 grid has four: column, row, cell, and the last
        int calls;        // made in all: a raising one ends the body, not the last
        CallLines saved;  // the save calls made
    };
    const Case cases[] = {
        {"the first event", 1, 2, {}},
        {"the last event", 4, 4, {"Add.SaveAs(\"/nonexistent/out.xlsx\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // freshGrid and a local recorder give each case its own grid and log, so neither handler
        // counts nor calls carry over between cases.
        freshGrid();
        TCaseRecorder local;
        local.OneSheet();
        grid->SetRows(1);
        grid->SetCols(1);
        int calls = 0;
        // calls counts every event, including any that fire after the raising one. That is why
        // raising on the first event still counts two calls: the last event also fires.
        grid->OnImportExportProgress = [&](TObject*, int, int) {
            if (++calls == c.raisingCall) throw Exception("stopped by the handler");
        };
        bool ok = true;
        EXPECT_NO_THROW(ok = grid->ExportToExcel(u"/nonexistent/out.xlsx", nullptr));
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(ok);
        EXPECT_EQ(local.LinesOf(u"SaveAs"), c.saved);
        const CallLines lines = local.Lines();
        ASSERT_GE(lines.size(), 5u);
        // Wherever the handler raised, the log must end with the workbook marked saved, then
        // closed, then the app quitting.
        EXPECT_EQ(CallLines(lines.end() - 5, lines.end()),
                  (CallLines{"Add.Saved = true", "Add.Close()", "app.WorkBooks()", "WorkBooks.Close()",
                             "app.Quit()"}));
    }
}

// Row heights need the grid's window.
class ExcelExportWindowTest : public ExcelExportTest {
protected:
    ExcelExportWindowTest() : ExcelExportTest(test::GridHost::TopLevel) {}
};

// The lines of one object of the log (its calls, in order).
CallLines CallsOn(const TAutoRecorder& rec, const std::string& object) {
    // Keeps only the lines that start with "object." (rfind at position 0 tests for the prefix)
    // and strips that prefix. Lines that only mention the object further along are dropped.
    CallLines out;
    for (const std::string& line : rec.Lines())
        if (line.rfind(object + ".", 0) == 0) out.push_back(line.substr(object.size() + 1));
    return out;
}

TEST_F(ExcelExportTest, BorderRuleForOneSide) {
    struct Case {
        const char* name;
        bool gridLines;
        bool line;       // the grid draws the left line
        int frameWidth;  // 0: no frame
        TPenStyle style;
        CallLines calls;  // on the left border
    };
    const Case cases[] = {
        {"grid line only, not exported", false, true, 0, psSolid, {"Color = 12632256", "LineStyle = -4142"}},
        {"grid line with grid lines on",
         true,
         true,
         0,
         psSolid,
         {"Color = 0", "LineStyle = 1", "Weight = 2"}},
        {"thin frame", false, true, 1, psSolid, {"Color = 255", "LineStyle = 1", "Weight = 2"}},
        {"medium dashed frame",
         false,
         true,
         2,
         psDash,
         {"Color = 255", "LineStyle = -4115", "Weight = -4138"}},
        {"thick dotted frame", true, true, 3, psDot, {"Color = 255", "LineStyle = -4118", "Weight = 4"}},
        {"dash-dot frame", false, true, 1, psDashDot, {"Color = 255", "LineStyle = 4", "Weight = 2"}},
        {"dash-dot-dot frame", false, true, 1, psDashDotDot, {"Color = 255", "LineStyle = 5", "Weight = 2"}},
        {"clear pen as solid", false, true, 1, psClear, {"Color = 255", "LineStyle = 1", "Weight = 2"}},
        {"frame without its line", false, false, 2, psSolid, {"LineStyle = -4142"}},
        {"no line, grid lines on", true, false, 0, psSolid, {"LineStyle = 1", "Weight = 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TCaseRecorder local;
        local.OneSheet();
        grid->SetRows(1);
        grid->SetCols(1);
        TCellInfo* cell = grid->Cells(0, 0);
        // Only a case with a width sets a frame. Its colour is always clRed, which appears in the
        // log as Color = 255.
        if (c.frameWidth > 0) {
            cell->SetLeftFrame(true);
            cell->SetLeftFrameWidth(c.frameWidth);
            cell->SetLeftFrameStyle(c.style);
            cell->SetLeftFrameColor(clRed);
        }
        // With the cell's own left line switched off, a frame alone is not drawn: only LineStyle
        // -4142 is put, with no colour or weight.
        if (!c.line) cell->SetLeftLine(false);
        // The longer overload is used here so c.gridLines can be passed; the title, sheet index
        // and sheet name stay empty or zero.
        ASSERT_TRUE(
            grid->ExportToExcel(u"/nonexistent/b.xlsx", u"", nullptr, c.gridLines, nullptr, false, 0, u""));
        // Borders(7) is the left side, the one each case's calls describe.
        EXPECT_EQ(CallsOn(local, "Borders(7)"), c.calls);
    }
}

TEST_F(ExcelExportWindowTest, SizesTitlesFormulasAndPasswords) {
    UseFake();
    grid->SetGridType(gtGrid);
    grid->SetRows(3);
    grid->SetCols(2);
    grid->SetRowHeight(0, 600);  // 450 pt, capped
    grid->SetRowVisible(1, false);
    grid->GetColumns(1)->SetVisible(false);
    // This formula sits at grid row 2, which becomes sheet row 5. Each reference in it moves down
    // by the two header rows, so A1 becomes A3 and B2 becomes B4.
    grid->Cells(2, 0)->SetText(u"=A1+B2");
    grid->Cells(2, 1)->SetText(u"abc");
    grid->Cells(2, 1)->SetPasswordChar('*');
    ASSERT_TRUE(
        grid->ExportToExcel(u"/nonexistent/s.xlsx", u"Report", nullptr, false, nullptr, false, 0, u"Named"));
    // A title row and a column-title row come first; hidden rows and
    // columns are exported at size 0.
    EXPECT_EQ(CallsOn(rec, "Sheets(1)")[0], "Cells()");
    EXPECT_EQ(rec.LinesOf(u"Name")[0], "Sheets(1).Name = \"Named\"");
    const CallLines widths = rec.LinesOf(u"ColumnWidth");
    // Four widths: the two measuring puts on column 1, then one per grid column, with the hidden
    // second column at 0.
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_EQ(widths[3], "Columns(2).ColumnWidth = 0");
    const CallLines heights = rec.LinesOf(u"RowHeight");
    ASSERT_EQ(heights.size(), 4u);
    // Grid row 0 lands on sheet row 3, below the two header rows, and is held at the 400 pt cap.
    // The hidden grid row 1 lands on row 4 with height 0.
    EXPECT_EQ(heights[1], "Rows(3).RowHeight = 400");
    EXPECT_EQ(heights[2], "Rows(4).RowHeight = 0");
    // The title is merged across both grid columns, even though column 2 is hidden.
    EXPECT_EQ(rec.LinesOf(u"Merge")[0], "Range(\"A1:B1\").Merge()");
    // The formula moves down by the two header rows; the password hides the text.
    EXPECT_EQ(rec.LinesOf(u"Formula"), (CallLines{"Range(\"A5:A5\").Formula = \"=A3+B4\""}));
    // The password character is repeated once for each character of "abc", and the text format "@"
    // is set on the same range.
    const CallLines b5 = CallsOn(rec, "Range(\"B5:B5\")");
    EXPECT_NE(std::find(b5.begin(), b5.end(), "Value = \"***\""), b5.end());
    EXPECT_NE(std::find(b5.begin(), b5.end(), "NumberFormatLocal = \"@\""), b5.end());
}

TEST_F(ExcelExportWindowTest, HiddenRowsAndColumnsExportAtSizeZeroOrAreLeftOut) {
    struct Case {
        const char* name;
        bool hiddenRows, hiddenCols;
        CallLines widths, heights, values;
    };
    const Case cases[] = {
        {"both exported (the default)",
         true,
         true,
         {"Columns(1).ColumnWidth = 7.85714285714286", "Columns(2).ColumnWidth = 0",
          "Columns(3).ColumnWidth = 7.85714285714286"},
         {"Rows(1).RowHeight = 14", "Rows(2).RowHeight = 0", "Rows(3).RowHeight = 14"},
         {"Range(\"A1:A1\").Value = \"a\"", "Range(\"B1:B1\").Value = \"b\"",
          "Range(\"C1:C1\").Value = \"c\"", "Range(\"A2:A2\").Value = \"d\"",
          "Range(\"B2:B2\").Value = \"e\"", "Range(\"C2:C2\").Value = \"f\"",
          "Range(\"A3:A3\").Value = \"g\"", "Range(\"B3:B3\").Value = \"h\"",
          "Range(\"C3:C3\").Value = \"i\""}},
        {"hidden rows left out",
         false,
         true,
         {"Columns(1).ColumnWidth = 7.85714285714286", "Columns(2).ColumnWidth = 0",
          "Columns(3).ColumnWidth = 7.85714285714286"},
         {"Rows(1).RowHeight = 14", "Rows(2).RowHeight = 14"},
         {"Range(\"A1:A1\").Value = \"a\"", "Range(\"B1:B1\").Value = \"b\"",
          "Range(\"C1:C1\").Value = \"c\"", "Range(\"A2:A2\").Value = \"g\"",
          "Range(\"B2:B2\").Value = \"h\"", "Range(\"C2:C2\").Value = \"i\""}},
        {"hidden columns left out",
         true,
         false,
         {"Columns(1).ColumnWidth = 7.85714285714286", "Columns(2).ColumnWidth = 7.85714285714286"},
         {"Rows(1).RowHeight = 14", "Rows(2).RowHeight = 0", "Rows(3).RowHeight = 14"},
         {"Range(\"A1:A1\").Value = \"a\"", "Range(\"B1:B1\").Value = \"c\"",
          "Range(\"A2:A2\").Value = \"d\"", "Range(\"B2:B2\").Value = \"f\"",
          "Range(\"A3:A3\").Value = \"g\"", "Range(\"B3:B3\").Value = \"i\""}},
        {"both left out",
         false,
         false,
         {"Columns(1).ColumnWidth = 7.85714285714286", "Columns(2).ColumnWidth = 7.85714285714286"},
         {"Rows(1).RowHeight = 14", "Rows(2).RowHeight = 14"},
         {"Range(\"A1:A1\").Value = \"a\"", "Range(\"B1:B1\").Value = \"c\"",
          "Range(\"A2:A2\").Value = \"g\"", "Range(\"B2:B2\").Value = \"i\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TCaseRecorder local;
        local.Answer(u"Count", K::Method, 1);
        // The same alternating widths as UseFake, so every visible column gets the 55/7 width
        // again.
        local.Script([n = 0](const TAutoCall& call) mutable -> std::optional<Variant> {
            // Column 1 measures 12 px at width 1 and 19 px at width 2.
            if (call.Member != u"Width") return std::nullopt;
            return Variant(++n % 2 == 1 ? 9.0 : 14.25);
        });
        grid->SetRows(3);
        grid->SetCols(3);
        // The texts are laid out row by row: "d" to "f" fill hidden row 1, and "b", "e", "h" fill
        // hidden column 1.
        const char16_t* texts[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) grid->Cells(r, col)->SetText(texts[r * 3 + col]);
        grid->SetRowVisible(1, false);
        grid->GetColumns(1)->SetVisible(false);
        // When hidden rows or columns are left out, the remaining cells move up or left to close
        // the gap. For example, "g" lands on row 2 and "c" on column B.
        grid->SetExportHiddenRow(c.hiddenRows);
        grid->SetExportHiddenCol(c.hiddenCols);
        EXPECT_EQ(grid->GetExportHiddenRow(), c.hiddenRows);
        EXPECT_EQ(grid->GetExportHiddenCol(), c.hiddenCols);
        ASSERT_TRUE(grid->ExportToExcel(u"/nonexistent/h.xlsx", nullptr));
        CallLines widths = local.LinesOf(u"ColumnWidth");
        ASSERT_GE(widths.size(), 2u);
        widths.erase(widths.begin(), widths.begin() + 2);  // the two measuring puts
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(local.LinesOf(u"RowHeight"), c.heights);
        EXPECT_EQ(local.LinesOf(u"Value"), c.values);
    }
}

TEST_F(ExcelExportTest, SheetSetUpInAnExistingWorkbook) {
    test::TempDir dir;
    // A file must exist at the path so the export takes the existing-workbook route, saving in
    // place with Save instead of adding a new workbook and calling SaveAs.
    std::ofstream(dir.NativeFile("book.xlsx")) << "placeholder";
    struct Case {
        const char* name;
        int count, index;
        CallLines adds;  // the lines naming Add, Move, Delete and DisplayAlerts
        const char* target;
    };
    // The index is zero-based while the sheets are numbered from 1. Index 1 targets Sheets[2],
    // which is replaced by adding a sheet and deleting Sheets(2) with alerts off. Index 3 against
    // two sheets adds and moves two sheets and then targets Sheets[4]. A single sheet at index 0
    // needs no change at all.
    const Case cases[] = {
        {"replace an existing sheet",
         3,
         1,
         {"app.DisplayAlerts = false", "Sheets.Add()", "Sheets(2).Delete()"},
         "ActiveWorkBook.Sheets[2]"},
        {"append up to the index",
         2,
         3,
         {"Sheets.Add()", "Sheets(2).Move(Sheets(1))", "Sheets.Add()", "Sheets(2).Move(Sheets(1))"},
         "ActiveWorkBook.Sheets[4]"},
        {"one sheet: its cells are cleared", 1, 0, {}, "ActiveWorkBook.Sheets[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCaseRecorder local;
        // Count here stands for the number of sheets the existing workbook has, which decides how
        // many sheets must be added or replaced.
        local.Answer(u"Count", K::Method, c.count);
        local.Answer(u"Width", K::Method, 9.0);
        grid->SetRows(1);
        grid->SetCols(1);
        ASSERT_TRUE(
            grid->ExportToExcel(dir.File("book.xlsx"), u"", nullptr, false, nullptr, false, c.index, u""));
        CallLines got;
        // Cells.Delete lines also contain ".Delete()". They are filtered out because they clear
        // the target sheet rather than add, move or remove sheets.
        for (const std::string& line : local.Lines())
            if (line.find(".Add()") != std::string::npos || line.find(".Move(") != std::string::npos ||
                line.find(".Delete()") != std::string::npos ||
                line.find("DisplayAlerts") != std::string::npos)
                if (line.find("Cells.Delete") == std::string::npos) got.push_back(line);
        EXPECT_EQ(got, c.adds);
        // The target's cells are deleted, and the file is saved in place.
        const CallLines lines = local.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.target), lines.end());
        // The file is saved in place with Save on the active workbook, never through SaveAs.
        EXPECT_EQ(local.LinesOf(u"Save"), (CallLines{"ActiveWorkBook.Save()"}));
    }
}

// Real files through the engine.
class ExcelFilesTest : public test::GridTest<> {
protected:
    ExcelFilesTest() : GridTest(test::GridHost::TopLevel) {}
    test::TempDir dir;
    // Parses an xlsx file of the temporary directory into a workbook, so the checks read what the
    // export actually wrote to disk.
    office::TXlWorkbook Read(const std::string& name) {
        office::TXlWorkbook book;
        office::LoadWorkbookXlsx(dir.File(name), book);
        return book;
    }
};

TEST_F(ExcelFilesTest, ExportThenReadTheWorkbook) {
    grid->SetGridType(gtExcel);
    grid->SetRows(3);
    grid->SetCols(3);
    grid->Cells(0, 0)->SetText(u"12");
    grid->Cells(0, 1)->SetText(u"abc");
    grid->Cells(0, 1)->SetHint(u"a hint");
    // Sixteen digits break the numeric length rule, so this value must arrive in the sheet as
    // text.
    grid->Cells(1, 0)->SetText(u"1234567890123456");
    grid->Cells(1, 1)->SetText(u"=A1*2");
    grid->Cells(1, 2)->GetFont()->SetStyle(fsBold);
    grid->Cells(1, 2)->GetFont()->SetColor(clWindowText);  // a system colour
    grid->Cells(1, 2)->SetText(u"bold");
    // The sheet cannot take this formula, so the export falls back to the cell's last computed
    // value.
    grid->Cells(2, 0)->SetText(u"=SUM(Above)");  // a formula the sheet does not know
    grid->Cells(2, 1)->SetBackColor(clBtnFace);
    grid->Cells(2, 1)->SetCols(2);
    ASSERT_TRUE(
        grid->ExportToExcel(dir.File("out.xlsx"), u"Title", nullptr, false, nullptr, false, 0, u"Sheet A"));
    const office::TXlWorkbook book = Read("out.xlsx");
    const office::TXlSheet& s = book.Sheet(0);
    EXPECT_EQ(Utf16ToUtf8(s.Name), "Sheet A");
    // Returns one static empty cell for positions with no entry, so a missing cell fails the
    // checks rather than dereferencing null.
    auto cell = [&](int r, int c) -> const office::TXlCell& {
        static const office::TXlCell none;
        const office::TXlCell* p = s.Find(r, c);
        return p ? *p : none;
    };
    // The title row first, merged across the columns.
    EXPECT_EQ(Utf16ToUtf8(cell(1, 1).Text), "Title");
    // Sheet rows and columns count from 1, and the title row moves grid row r down to sheet row r
    // + 2. So grid (0,0) is sheet (2,1), and the title spans columns 1 to 3 of row 1.
    EXPECT_EQ(s.MergeArea(1, 2), (office::TXlRange{1, 1, 1, 3}));
    EXPECT_EQ(cell(2, 1).Kind, office::TXlValueKind::Number);
    EXPECT_EQ(cell(2, 1).Number, 12);
    EXPECT_EQ(cell(2, 2).Kind, office::TXlValueKind::Text);
    EXPECT_EQ(Utf16ToUtf8(cell(2, 2).Comment), "a hint");
    EXPECT_EQ(Utf16ToUtf8(book.Styles.Get(cell(2, 2).StyleId).NumberFormat), "@");
    // Sixteen digits stay text; the formula moves down by the title row.
    EXPECT_EQ(Utf16ToUtf8(cell(3, 1).Text), "1234567890123456");
    EXPECT_EQ(Utf16ToUtf8(cell(3, 2).Formula), "A2*2");
    EXPECT_TRUE(book.Styles.Get(cell(3, 3).StyleId).Bold);
    EXPECT_EQ(book.Styles.Get(cell(3, 3).StyleId).FontColor, 0xFF000000u);
    // The formula the sheet refuses goes as the grid's last result of it.
    EXPECT_TRUE(cell(4, 1).Formula.empty());
    // The expected number is read from the grid's own last result, so the check does not depend on
    // what the formula works out to.
    const Variant last = grid->Cells(2, 0)->GetFormulaValue();
    ASSERT_TRUE(last.IsNumeric());
    EXPECT_EQ(cell(4, 1).Kind, office::TXlValueKind::Number);
    EXPECT_EQ(cell(4, 1).Number, last.AsDouble());
    // clBtnFace exports silver, and the merge spans two columns.
    EXPECT_EQ(book.Styles.Get(cell(4, 2).StyleId).FillColor, 0xFFC0C0C0u);
    // Grid cell (2,1), spanning two columns, becomes sheet row 4, columns 2 to 3.
    EXPECT_EQ(s.MergeArea(4, 3), (office::TXlRange{4, 2, 4, 3}));
}

TEST_F(ExcelFilesTest, ExportThenImportGivesTheCellsBack) {
    grid->SetGridType(gtExcel);
    grid->SetRows(2);
    grid->SetCols(3);
    grid->Cells(0, 0)->SetText(u"left");
    grid->Cells(0, 0)->SetAlignment(taLeftJustify);
    grid->Cells(0, 1)->SetText(u"merged");
    grid->Cells(0, 1)->SetCols(2);
    grid->Cells(0, 1)->SetRows(2);
    grid->Cells(1, 0)->SetHint(u"note");
    // Italic and underline together with a background of 0x00FFFF, so one cell tests both the font
    // round trip and the fill round trip.
    grid->Cells(1, 0)->GetFont()->SetStyle(fsItalic | fsUnderline);
    grid->Cells(1, 0)->SetBackColor(TColor(0x00FFFF));
    const int width0 = grid->GetColWidth(0);
    ASSERT_TRUE(grid->ExportToExcel(dir.File("round.xlsx"), nullptr));

    // Back into the same grid, emptied first by the import.
    TKivGrid* other = grid.get();
    // Seven rows and a text in row 5 show that the import empties the grid first: afterwards only
    // the workbook's 2 x 3 cells remain.
    grid->SetRows(7);
    grid->Cells(5, 2)->SetText(u"gone");
    ASSERT_TRUE(other->ImportFromExcel(dir.File("round.xlsx"), nullptr));
    EXPECT_EQ(other->GetRows(), 2);
    EXPECT_EQ(other->GetCols(), 3);
    EXPECT_EQ(Utf16ToUtf8(other->Cells(0, 0)->GetText()), "left");
    EXPECT_EQ(other->Cells(0, 0)->GetAlignment(), taLeftJustify);
    EXPECT_EQ(Utf16ToUtf8(other->Cells(0, 1)->GetText()), "merged");
    EXPECT_EQ(other->Cells(0, 1)->GetCols(), 2);
    EXPECT_EQ(other->Cells(0, 1)->GetRows(), 2);
    EXPECT_EQ(Utf16ToUtf8(other->Cells(1, 0)->GetHint()), "note");
    EXPECT_EQ(other->Cells(1, 0)->GetFont()->GetStyle(), static_cast<TFontStyles>(fsItalic | fsUnderline));
    EXPECT_EQ(other->Cells(1, 0)->GetBackColor(), TColor(0x00FFFF));
    // Widths come back with the grid's 3 px.
    EXPECT_EQ(other->GetColWidth(0), width0 + 3);

    // A window of the sheet: a span is cut to the grid and only set at its
    // merged area's top-left cell.
    TKivGrid* part = grid.get();
    // Both windows cut through the merged block that spans two columns and two rows, so the span
    // written to its top-left cell shrinks to 1 x 1.
    ASSERT_TRUE(part->ImportFromExcel(dir.File("round.xlsx"), 0, 2, 1, 2, 0, nullptr));
    EXPECT_EQ(part->GetCols(), 1);
    EXPECT_EQ(part->Cells(0, 0)->GetCols(), 1);
    EXPECT_EQ(part->Cells(0, 0)->GetRows(), 1);
    ASSERT_TRUE(part->ImportFromExcel(dir.File("round.xlsx"), 0, 1, 0, 1, 0, nullptr));
    EXPECT_EQ(part->GetRows(), 1);
    EXPECT_EQ(part->Cells(0, 0)->GetCols(), 1);
    EXPECT_EQ(part->Cells(0, 0)->GetRows(), 1);

    // An empty window is refused before the grid is cleared.
    part->Cells(0, 0)->SetText(u"stays");
    EXPECT_FALSE(part->ImportFromExcel(dir.File("round.xlsx"), 1, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(Utf16ToUtf8(part->Cells(0, 0)->GetText()), "stays");
    // A legacy binary workbook is refused with the grid unchanged.
    std::ofstream(dir.NativeFile("old.xls"), std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0", 4) << std::string(512, '\0');
    EXPECT_FALSE(part->ImportFromExcel(dir.File("old.xls"), nullptr));
    EXPECT_EQ(Utf16ToUtf8(part->Cells(0, 0)->GetText()), "stays");
}

// Texts with line breaks, and texts that look like the file's escapes,
// come back as they went.
TEST_F(ExcelFilesTest, TextsWithControlCharactersSurviveExportAndImport) {
    // "a_x0041_b" and "_x000D_" look like the file format's _xHHHH_ character escapes, so they
    // must be escaped themselves to come back unchanged. CR LF and TAB must come back as real
    // characters.
    const std::u16string texts[] = {u"two\r\nlines", u"a_x0041_b", u"_x000D_", u"tab\there"};
    grid->SetRows(1);
    grid->SetCols(4);
    for (int c = 0; c < 4; ++c) grid->Cells(0, c)->SetText(texts[c]);
    ASSERT_TRUE(grid->ExportToExcel(dir.File("texts.xlsx"), nullptr));
    // The texts are cleared before the import, so the texts compared afterwards can only be the
    // imported ones.
    for (int c = 0; c < 4; ++c) grid->Cells(0, c)->SetText(u"");
    ASSERT_TRUE(grid->ImportFromExcel(dir.File("texts.xlsx"), nullptr));
    ASSERT_EQ(grid->GetCols(), 4);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->Cells(0, c)->GetText(), texts[c]) << "column " << c;
}

// The import likewise: false, nothing escapes, and the update batch is
// closed, so the grid paints again.
TEST_F(ExcelFilesTest, AProgressHandlerThatRaisesStillEndsTheImportsBatch) {
    grid->SetRows(2);
    grid->SetCols(2);
    grid->Cells(0, 0)->SetText(u"a");
    ASSERT_TRUE(grid->ExportToExcel(dir.File("in.xlsx"), nullptr));
    // Two columns, two rows and four cells, then the last event: nine calls.
    for (const auto& run : {std::pair{1, 2}, {9, 9}}) {
        // Raising at call 1 still lets the final event fire, for two calls. Raising at call 9 hits
        // the final event itself. In both cases the update count must be back at 0.
        const int raisingCall = run.first, allCalls = run.second;
        SCOPED_TRACE(raisingCall);
        int calls = 0;
        grid->OnImportExportProgress = [&](TObject*, int, int) {
            if (++calls == raisingCall) throw Exception("stopped by the handler");
        };
        bool ok = true;
        EXPECT_NO_THROW(ok = grid->ImportFromExcel(dir.File("in.xlsx"), nullptr));
        EXPECT_FALSE(ok);
        EXPECT_EQ(calls, allCalls);
        EXPECT_EQ(grid->GetUpdateCount(), 0);
    }
    grid->OnImportExportProgress = nullptr;
    // With the handler removed, the same file imports fully, so a failed run leaves nothing behind
    // that blocks a later import.
    EXPECT_TRUE(grid->ImportFromExcel(dir.File("in.xlsx"), nullptr));
    EXPECT_EQ(Utf16ToUtf8(grid->Cells(0, 0)->GetText()), "a");
}

TEST_F(ExcelExportTest, ImportTakesTheValueWhereTheTextIsOnlyHashes) {
    UseFake();
    // An empty Variant for Comment means the cell carries no note.
    rec.Answer(u"Comment", K::Method, Variant());
    // The script answers the reads for one cell at row 1, column 1. Its Text shows only "####", so
    // the import must take Value, 12345.5, as the cell text.
    rec.Script([](const TAutoCall& call) -> std::optional<Variant> {
        static const std::vector<std::pair<std::u16string, Variant>> answers = {
            {u"Row", Variant(1)},          {u"Column", Variant(1)},
            {u"RowHeight", Variant(15.0)}, {u"HasFormula", Variant(false)},
            {u"Text", Variant(u"####")},   {u"Value", Variant(12345.5)},
        };
        for (const auto& [member, value] : answers)
            if (call.Member == member) return value;
        // Every other read of a value answers nothing.
        static const std::u16string objects[] = {u"Sheets", u"Cells",   u"Range",    u"Columns",
                                                 u"Rows",   u"Borders", u"MergeArea"};
        // A property read of any member not in the list answers an empty Variant. For the members
        // in the list, nullopt leaves the call to the recorder's default answer.
        if (call.Kind == K::PropertyGet &&
            std::find(std::begin(objects), std::end(objects), call.Member) == std::end(objects))
            return Variant();
        return std::nullopt;
    });
    EXPECT_TRUE(grid->ImportFromExcel(u"any.xlsx", nullptr));
    EXPECT_EQ(grid->GetRows(), 1);
    EXPECT_EQ(Utf16ToUtf8(grid->Cells(0, 0)->GetText()), "12345.5");
}

TEST_F(ExcelExportTest, ImportMapsTheSheetsConstantsOntoTheCell) {
    // object is matched against the call's object name as the log writes it, for example
    // Range("A1") or Borders(7).
    struct Answer {
        const char* object;  // the fake object's name
        const char16_t* member;
        Variant value;
    };
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        // check runs after the import, on the single cell and with the grid's line colour, so a
        // case can compare a border colour against it.
        std::function<void(TCellInfo&, TColor lineColor)> check;
    };
    const std::vector<Case> cases = {
        {"left and top",
         {{"Range(\"A1\")", u"HorizontalAlignment", -4131}, {"Range(\"A1\")", u"VerticalAlignment", -4160}},
         [](TCellInfo& c, TColor) {
             EXPECT_EQ(c.GetAlignment(), taLeftJustify);
             EXPECT_EQ(c.GetVerAlignment(), TVerAlignment::vtaTop);
         }},
        {"right and bottom",
         {{"Range(\"A1\")", u"HorizontalAlignment", -4152}, {"Range(\"A1\")", u"VerticalAlignment", -4107}},
         [](TCellInfo& c, TColor) {
             EXPECT_EQ(c.GetAlignment(), taRightJustify);
             EXPECT_EQ(c.GetVerAlignment(), TVerAlignment::vtaBottom);
         }},
        {"nothing answered is centred",
         {},
         [](TCellInfo& c, TColor) {
             EXPECT_EQ(c.GetAlignment(), taCenter);
             EXPECT_EQ(c.GetVerAlignment(), TVerAlignment::vtaCenter);
             EXPECT_FALSE(c.GetLeftFrame());
             EXPECT_EQ(c.GetBackColor(), clWhite);
         }},
        {"medium dashed red left line is a frame",
         {{"Borders(7)", u"LineStyle", -4115},
          {"Borders(7)", u"Weight", -4138},
          {"Borders(7)", u"Color", 0x0000FF}},
         [](TCellInfo& c, TColor) {
             EXPECT_TRUE(c.GetLeftFrame());
             EXPECT_EQ(c.GetLeftFrameWidth(), 2);
             EXPECT_EQ(c.GetLeftFrameStyle(), psDash);
             EXPECT_EQ(c.GetLeftFrameColor(), TColor(0x0000FF));
         }},
        {"thick dotted bottom line",
         {{"Borders(9)", u"LineStyle", -4118}, {"Borders(9)", u"Weight", 4}, {"Borders(9)", u"Color", 0}},
         [](TCellInfo& c, TColor) {
             EXPECT_TRUE(c.GetBottomFrame());
             EXPECT_EQ(c.GetBottomFrameWidth(), 3);
             EXPECT_EQ(c.GetBottomFrameStyle(), psDot);
         }},
        {"a line in the grid's line colour is no frame",
         {{"Borders(8)", u"LineStyle", 1}, {"Borders(8)", u"Color", 0xC0C0C0}},
         [](TCellInfo& c, TColor lineColor) {
             // A top border drawn in the grid's line colour 0xC0C0C0 is read as the grid line, not
             // as a frame.
             ASSERT_EQ(lineColor, TColor(0xC0C0C0));
             EXPECT_FALSE(c.GetTopFrame());
             EXPECT_TRUE(c.GetTopLine());
         }},
        {"a filled cell loses its lines where it has no border",
         {{"Interior", u"ColorIndex", 6},
          {"Interior", u"Color", 0x00FFFF},
          {"Borders(10)", u"LineStyle", -4142}},
         [](TCellInfo& c, TColor) {
             EXPECT_EQ(c.GetBackColor(), TColor(0x00FFFF));
             EXPECT_FALSE(c.GetRightLine());
             EXPECT_TRUE(c.GetLeftLine());
         }},
        {"single underline, bold, italic, struck out",
         {{"Font", u"Underline", 2},
          {"Font", u"Bold", true},
          {"Font", u"Italic", true},
          {"Font", u"Strikethrough", true},
          {"Font", u"Name", u"Arial"},
          {"Font", u"Size", 12.4},
          {"Font", u"Color", 0x008000}},
         [](TCellInfo& c, TColor) {
             EXPECT_EQ(c.GetFont()->GetStyle(),
                       static_cast<TFontStyles>(fsUnderline | fsBold | fsItalic | fsStrikeOut));
             EXPECT_EQ(Utf16ToUtf8(c.GetFont()->GetName()), "Arial");
             // The fractional size 12.4 arrives as a whole 12.
             EXPECT_EQ(c.GetFont()->GetSize(), 12);
             EXPECT_EQ(c.GetFont()->GetColor(), TColor(0x008000));
         }},
        {"a double underline is not the grid's underline",
         {{"Font", u"Underline", -4119}},
         [](TCellInfo& c, TColor) { EXPECT_EQ(c.GetFont()->GetStyle(), static_cast<TFontStyles>(0)); }},
        {"wrap and shrink",
         {{"Range(\"A1\")", u"WrapText", true}, {"Range(\"A1\")", u"ShrinkToFit", true}},
         [](TCellInfo& c, TColor) {
             EXPECT_TRUE(c.GetWordWrap());
             EXPECT_TRUE(c.GetShrinkToFit());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TCaseRecorder local;
        local.Answer(u"Comment", K::Method, Variant());
        // A case's own answer wins when both the member and the object name match, so an answer
        // can target one border or the font. The base answers then describe a sheet with one row
        // and one column whose single cell shows "x".
        local.Script([&c](const TAutoCall& call) -> std::optional<Variant> {
            for (const Answer& a : c.answers)
                if (call.Member == a.member && Utf16ToUtf8(call.Object) == a.object) return a.value;
            static const std::vector<std::pair<std::u16string, Variant>> base = {
                {u"Row", Variant(1)},          {u"Column", Variant(1)},         {u"Count", Variant(1)},
                {u"RowHeight", Variant(15.0)}, {u"HasFormula", Variant(false)}, {u"Text", Variant(u"x")},
                {u"Width", Variant(48.0)},
            };
            for (const auto& [member, value] : base)
                if (call.Member == member) return value;
            static const std::u16string objects[] = {u"Sheets", u"Cells",   u"Range",    u"Columns",
                                                     u"Rows",   u"Borders", u"MergeArea"};
            if (call.Kind == K::PropertyGet &&
                std::find(std::begin(objects), std::end(objects), call.Member) == std::end(objects))
                return Variant();
            return std::nullopt;
        });
        ASSERT_TRUE(grid->ImportFromExcel(u"any.xlsx", nullptr));
        ASSERT_EQ(grid->GetRows(), 1);
        ASSERT_EQ(grid->GetCols(), 1);
        EXPECT_EQ(Utf16ToUtf8(grid->Cells(0, 0)->GetText()), "x");
        c.check(*grid->Cells(0, 0), grid->GetLineColor());
    }
}

// The puts on each border of the log, by "A1:A1 7" (range and side).
std::map<std::string, std::string> BorderPuts(const TAutoRecorder& rec) {
    std::map<std::string, std::string> out;
    std::string key, object;
    // Walks the log in order, grouping each border's puts under the last border reached. Any line
    // that is neither a border get nor a put on the current border ends the group, so later calls
    // are not filed under the wrong key.
    for (const std::string& line : rec.Lines()) {
        const std::size_t at = line.find("\").Borders[");
        if (line.rfind("Range(\"", 0) == 0 && at != std::string::npos) {
            // at + 11 skips the 11 characters of "\").Borders[", and the length leaves off the
            // closing bracket. So Range("A1:A1").Borders[7] gives the key "A1:A1 7" and the prefix
            // "Borders(7).".
            const std::string side = line.substr(at + 11, line.size() - at - 12);
            key = line.substr(7, at - 7) + " " + side;
            object = "Borders(" + side + ").";
            // Creates the entry even if no put follows, so a border that is fetched but left
            // untouched still counts toward the 16.
            out[key];
        } else if (!key.empty() && line.rfind(object, 0) == 0) {
            std::string& puts = out[key];
            puts.append(puts.empty() ? "" : "; ").append(line.substr(object.size()));
        } else {
            key.clear();
        }
    }
    return out;
}

TEST_F(ExcelExportTest, BordersFollowMergesAndTheCellDataHandler) {
    struct Case {
        const char* name;
        bool handler;
        std::map<std::string, std::string> puts;  // the sides checked
    };
    const Case cases[] = {
        {"cells alone",
         false,
         {{"A1:A1 10", "LineStyle = -4142"},  // inside the merge: no line
          {"B1:B1 7", "LineStyle = -4142"},
          {"B1:B1 10", "Color = 12632256; LineStyle = -4142"},  // the grid line, not exported
          {"A1:A1 7", "Color = 255; LineStyle = 1; Weight = -4138"},
          {"B2:B2 7", "Color = 12632256; LineStyle = -4142"},
          {"A2:A2 9", "Color = 12632256; LineStyle = -4142"}}},
        {"handler",
         true,
         {{"A1:A1 10", "LineStyle = -4142"},
          {"B1:B1 7", "LineStyle = -4142"},
          {"B1:B1 10", "Color = 12632256; LineStyle = -4142"},
          {"A1:A1 7", "Color = 255; LineStyle = 1; Weight = -4138"},
          {"B2:B2 7", "Color = 0; LineStyle = 4; Weight = 4"},  // a frame from the handler
          {"A2:A2 9", "LineStyle = -4142"}}},                   // its line switched off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TCaseRecorder local;
        local.OneSheet();
        grid->SetRows(2);
        grid->SetCols(2);
        grid->Cells(0, 0)->SetCols(2);
        grid->Cells(0, 0)->SetLeftFrame(true);
        grid->Cells(0, 0)->SetLeftFrameWidth(2);
        grid->Cells(0, 0)->SetLeftFrameColor(clRed);
        // B2 is given a dash-dot style but no frame, so the style shows only where the handler
        // adds a frame, as LineStyle 4 with Weight 4 in the handler case.
        grid->Cells(1, 1)->SetLeftFrameStyle(psDashDot);
        if (c.handler)
            grid->OnGetCellData = [](TObject*, int row, int col, TCellData* data) {
                // Row 1, column 1 is B2, which gains a left frame of width 3. Row 1, column 0 is
                // A2, whose bottom line is switched off, so its bottom border gets only LineStyle
                // -4142.
                if (row == 1 && col == 1) data->SetLeftFrame(true), data->SetLeftFrameWidth(3);
                if (row == 1 && col == 0) data->SetBottomLine(false);
            };
        ASSERT_TRUE(grid->ExportToExcel(u"/nonexistent/m.xlsx", nullptr));
        const auto puts = BorderPuts(local);
        // Four sides for each of the four cells, including B1, which lies under A1's two-column
        // merge.
        EXPECT_EQ(puts.size(), 16u);
        for (const auto& [side, expected] : c.puts) {
            SCOPED_TRACE(side);
            ASSERT_EQ(puts.count(side), 1u);
            EXPECT_EQ(puts.at(side), expected);
        }
    }
}

TEST_F(ExcelExportTest, AGridResizedDuringTheExportIsExportedAsFarAsBothReach) {
    // Messages and events run between cells; one of them resizes the grid
    // at the first body cell.  The export neither reads past what it counted
    // nor past what the grid still has.
    struct Case {
        const char* name;
        int rows, cols;     // the grid's size from the first body cell on
        CallLines written;  // the cells given a value
    };
    const Case cases[] = {
        {"grown", 4, 4, {"A1:A1", "B1:B1", "A2:A2", "B2:B2"}},
        {"one column left", 2, 1, {"A1:A1", "A2:A2"}},
        {"one row left", 1, 2, {"A1:A1", "B1:B1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TCaseRecorder local;
        local.OneSheet();
        grid->SetRows(2);
        grid->SetCols(2);
        grid->OnImportExportProgress = [&](TObject*, int, int pos) {
            // Progress positions run 1-2 for the columns and 3-4 for the rows, so position 5 is
            // the first body cell, where the grid is resized.
            if (pos != 2 + 2 + 1) return;
            grid->SetRows(c.rows);
            grid->SetCols(c.cols);
        };
        EXPECT_TRUE(grid->ExportToExcel(u"/nonexistent/r.xlsx", nullptr));
        CallLines written;
        // substr(7, ...) skips the 7 characters of Range(" and stops at the next quote, leaving an
        // address such as A1:A1.
        for (const std::string& line : local.LinesOf(u"Value"))
            written.push_back(line.substr(7, line.find('"', 7) - 7));
        // A grown grid still gives only the 2 x 2 cells counted at the start. A shrunk grid stops
        // where the grid now ends.
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(ExcelExportTest, NeighbouringCellsEachGetTheirOwnNumberFormat) {
    // One row, each cell differing from the one before in one input of the
    // format: a format made for one cell must not stick to the next.
    struct Case {
        const char16_t* text;
        TValueType type;
        bool trimZero, thousands;
        const char* format;
    };
    const Case cases[] = {
        {u"1.5", vtFloat, false, false, "0.00_ "},
        {u"2.25", vtFloat, false, false, "0.00_ "},
        {u"3.5", vtFloat, false, true, "#,##0.00_ "},
        {u"4.5", vtFloat, true, false, "0.0_ "},
        {u"4", vtFloat, true, false, "0"},
        {u"12", vtString, false, false, "0_ "},
        {u"1.125", vtString, false, false, "0.000_ "},
        {u"3.5", vtCurrency, false, false, "[$RMB]0.00;[$RMB]-0.00"},
        {u"abc", vtString, false, false, "@"},
        {u"7.5", vtFloat, false, false, "0.00_ "},
    };
    UseFake();
    grid->SetRows(1);
    // One column per case, so each neighbouring pair of cells differs in exactly one input of the
    // format.
    grid->SetCols(static_cast<int>(std::size(cases)));
    // The grid's currency symbol is the one the vtCurrency cell's format shows.
    grid->SetCurrencySymbol(u"RMB");
    CallLines expected;
    for (int col = 0; col < grid->GetCols(); ++col) {
        const Case& c = cases[col];
        TCellInfo* cell = grid->Cells(0, col);
        cell->SetText(c.text);
        cell->SetValueType(c.type);
        // Digits stay at 2 for every cell. So, for example, trimZero turns 4.5 into one decimal
        // place and 4 into none, and the text "abc" falls back to "@".
        cell->SetDigits(2);
        cell->SetTrimZero(c.trimZero);
        cell->SetThousandSeparators(c.thousands);
        // GetCellLabel(0, col) gives the address, which is written twice as a one-cell range such
        // as A1:A1.
        const WideString address = GetCellLabel(0, col);
        expected.push_back(std::string("Range(\"")
                               .append(Utf16ToUtf8(address))
                               .append(":")
                               .append(Utf16ToUtf8(address))
                               .append("\").NumberFormatLocal = \"")
                               .append(c.format)
                               .append("\""));
    }
    ASSERT_TRUE(grid->ExportToExcel(u"/nonexistent/n.xlsx", nullptr));
    EXPECT_EQ(rec.LinesOf(u"NumberFormatLocal"), expected);
}

TEST_F(ExcelExportTest, ARefusedFormulaWritesItsLastResultElseItsText) {
    struct Case {
        const char* name;
        Variant last;
        CallLines puts;  // on the cell's range, from the formula on
    };
    const Case cases[] = {
        {"a number", Variant(42.5), {"Formula = \"=B1+1\"", "Value = 42.5"}},
        {"a text", Variant(u"ab"), {"Formula = \"=B1+1\"", "Value = \"ab\""}},
        {"no result", Variant(), {"Formula = \"=B1+1\"", "NumberFormatLocal = \"@\"", "Value = \"=B1+1\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TCaseRecorder local;
        local.OneSheet();
        // The sheet refuses the formula put. The export then writes the grid's last result for the
        // cell, or, when there is none, the formula's own text formatted as text.
        local.FailOn(u"Formula", K::PropertyPut);
        grid->SetRows(1);
        grid->SetCols(2);
        grid->Cells(0, 1)->SetText(u"2");
        grid->Cells(0, 0)->SetText(u"=B1+1");
        // This stored value is the last result the fallback writes.
        grid->Cells(0, 0)->SetFormulaValue(c.last);
        ASSERT_TRUE(grid->ExportToExcel(u"/nonexistent/f.xlsx", nullptr));
        CallLines puts = CallsOn(local, "Range(\"A1:A1\")");
        const auto formula = std::find(puts.begin(), puts.end(), "Formula = \"=B1+1\"");
        ASSERT_NE(formula, puts.end());
        // The puts are trimmed to start at the formula put and to the case's length, so only the
        // fallback's next calls are compared.
        puts.erase(puts.begin(), formula);
        puts.resize(std::min(puts.size(), c.puts.size()));
        EXPECT_EQ(puts, c.puts);
        // The export goes on to the borders and the save.
        EXPECT_EQ(local.LinesOf(u"SaveAs").size(), 1u);
    }
}

}  // namespace
}  // namespace kiv
