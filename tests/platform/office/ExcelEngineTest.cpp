// The workbook engine through its automation calls: the behaviours of the
// spreadsheet application that the export and import rely on, one table per
// behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/office/ExcelAutomation.h"
#include "platform/office/Workbook.h"

namespace kiv::office {
namespace {

using K = TInvokeKind;

// A new workbook's first sheet.
struct Book {
    // Each Book starts its own application, so each test that builds one gets a workbook nothing
    // else has touched. The members are set up in declaration order, so App exists before Workbook
    // is added and Workbook before Sheet, its sheet at index 1, is fetched.
    Variant App = Variant(NewExcelApplication());
    Variant Workbook = App.OleFunction(u"WorkBooks").OleFunction(u"Add");
    Variant Sheet = Workbook.OlePropertyGet(u"Sheets", 1);
    // Cell takes row then column, both counted from 1; Range takes an A1-style address as text.
    Variant Cell(int r, int c) const { return Sheet.OlePropertyGet(u"Cells", r, c); }
    Variant Range(const char16_t* a) const { return Sheet.OlePropertyGet(u"Range", a); }
};

// S turns any value into UTF-8 through its string form, so number and text reads alike compare
// with plain string literals.
std::string S(const Variant& v) { return Utf16ToUtf8(VarToStr(v)); }

TEST(ExcelEngine, ColumnWidthsAndRowHeightsFollowTheDefaultFont) {
    struct Case {
        double width;
        int pixels;
    };
    // (100 - 5) / 7.0 is the rule run backwards for 100 pixels, so it must land on exactly 100
    // again.
    const Case cases[] = {
        {0.5, 6},    {0.25, 3}, {0.99, 12}, {1, 12}, {2, 19}, {8.43, 64}, {10, 75}, {(100 - 5) / 7.0, 100},
        {255, 1790},
    };
    Book b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Column 3 is reused for every case; each set replaces the last width, so the cases do not
        // lean on one another.
        const Variant col = b.Sheet.OlePropertyGet(u"Columns", 3);
        col.OlePropertySet(u"ColumnWidth", c.width);
        // Width answers points: pixels × 0.75.
        EXPECT_DOUBLE_EQ(col.OleFunction(u"Width").AsDouble(), c.pixels * 0.75);
        // The library's own conversion must agree with the engine, and PixelsToColumnWidth must
        // round-trip every pixel count in the table.
        EXPECT_EQ(ColumnWidthToPixels(c.width), c.pixels);
        EXPECT_EQ(ColumnWidthToPixels(PixelsToColumnWidth(c.pixels)), c.pixels);
    }
    // The export's measurement: PerChar 7 and Pad 5, so w >= 12 px comes back as w.
    const Variant col1 = b.Sheet.OlePropertyGet(u"Columns", 1);
    col1.OlePropertySet(u"ColumnWidth", 1);
    // Width answers points; / 72 * 96 turns that into pixels, so w1 is 12 here and w2 is 19.
    const double w1 = col1.OleFunction(u"Width").AsDouble() / 72 * 96;
    col1.OlePropertySet(u"ColumnWidth", 2);
    const double w2 = col1.OleFunction(u"Width").AsDouble() / 72 * 96;
    // One more character adds 7 pixels, and 12 − 7 leaves the 5 pixels of padding.
    EXPECT_DOUBLE_EQ(w2 - w1, 7);
    EXPECT_DOUBLE_EQ(w1 - (w2 - w1), 5);
    // Stepping by 7 from 12 keeps w − 5 a multiple of 7, so every width set is a whole number of
    // characters, 1 to 42. Width / 0.75 must then give w back exactly.
    for (int w = 12; w < 300; w += 7) {
        col1.OlePropertySet(u"ColumnWidth", (w - 5) / 7.0);
        EXPECT_DOUBLE_EQ(col1.OleFunction(u"Width").AsDouble() / 0.75, w);
    }
    // Defaults, and 0 hides.
    EXPECT_DOUBLE_EQ(b.Sheet.OlePropertyGet(u"Columns", 9).OleFunction(u"Width").AsDouble(), 48);
    EXPECT_DOUBLE_EQ(b.Sheet.OlePropertyGet(u"Rows", 9).OlePropertyGet(u"RowHeight").AsDouble(), 15);
    // Width 0 hides the column, which then reads as 0 points wide.
    col1.OlePropertySet(u"ColumnWidth", 0);
    EXPECT_DOUBLE_EQ(col1.OleFunction(u"Width").AsDouble(), 0);
    const Variant row = b.Sheet.OlePropertyGet(u"Rows", 2);
    row.OlePropertySet(u"RowHeight", 30);
    EXPECT_DOUBLE_EQ(row.OlePropertyGet(u"RowHeight").AsDouble(), 30);
    row.OlePropertySet(u"RowHeight", 0);
    EXPECT_DOUBLE_EQ(row.OlePropertyGet(u"RowHeight").AsDouble(), 0);
    // A row height of 410 and a negative column width are refused with EOleException.
    EXPECT_THROW(row.OlePropertySet(u"RowHeight", 410), EOleException);
    EXPECT_THROW(col1.OlePropertySet(u"ColumnWidth", -1), EOleException);
}

// Colours go in and come out as TColor integers from 0 to 0xFFFFFF. The engine also answers the
// nearest palette entry through ColorIndex.
TEST(ExcelEngine, ColoursAreTColorInCallsAndRefusedOutOfRange) {
    Book b;
    const Variant cell = b.Cell(1, 1);
    // No fill reads as white and no colour index.
    EXPECT_EQ(cell.OleFunction(u"Interior").OlePropertyGet(u"Color").AsInteger(), 16777215);
    EXPECT_EQ(cell.OleFunction(u"Interior").OlePropertyGet(u"ColorIndex").AsInteger(), -4142);
    struct Case {
        int color;
        int index;  // nearest palette entry
    };
    // Each colour must read back unchanged on both Interior and Font; only the fill's palette
    // index is checked.
    const Case cases[] = {{0x0000FF, 3}, {0xFF0000, 5}, {0x00FF00, 4}, {0xC0C0C0, 15}, {0x000000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        cell.OleFunction(u"Interior").OlePropertySet(u"Color", c.color);
        EXPECT_EQ(cell.OleFunction(u"Interior").OlePropertyGet(u"Color").AsInteger(), c.color);
        EXPECT_EQ(cell.OleFunction(u"Interior").OlePropertyGet(u"ColorIndex").AsInteger(), c.index);
        cell.OleFunction(u"Font").OlePropertySet(u"Color", c.color);
        EXPECT_EQ(cell.OleFunction(u"Font").OlePropertyGet(u"Color").AsInteger(), c.color);
    }
    // -1, one past 0xFFFFFF, and a value with the top bit set all lie outside 0..0xFFFFFF, and
    // Font and Interior must both refuse them.
    for (long long bad : {-1LL, 0x1000000LL, static_cast<long long>(0x8000000F)}) {
        EXPECT_THROW(cell.OleFunction(u"Font").OlePropertySet(u"Color", bad), EOleException);
        EXPECT_THROW(cell.OleFunction(u"Interior").OlePropertySet(u"Color", bad), EOleException);
    }
    // ColorIndex -4142 takes the fill away again, so Color reads white as on a fresh cell.
    cell.OleFunction(u"Interior").OlePropertySet(u"ColorIndex", -4142);
    EXPECT_EQ(cell.OleFunction(u"Interior").OlePropertyGet(u"Color").AsInteger(), 16777215);
}

// Each style and weight pair is set on side 7 of B2 and read back. Most pairs come back as set.
// The exception is a dashed line asked for with weight 4, which answers -4138.
TEST(ExcelEngine, BorderLineStyleAndWeightPairs) {
    struct Case {
        int lineStyle, weight;
        int readStyle, readWeight;  // what the side answers afterwards
    };
    const Case cases[] = {
        {1, 2, 1, 2},
        {1, -4138, 1, -4138},
        {1, 4, 1, 4},  // thin, medium, thick
        {-4115, 2, -4115, 2},
        {-4115, -4138, -4115, -4138},  // dashed, mediumDashed
        {-4115, 4, -4115, -4138},      // a thick dash is medium
        {-4118, 2, -4118, 2},          // dotted
        {4, 2, 4, 2},
        {4, -4138, 4, -4138},  // dashDot and medium
        {5, 2, 5, 2},
        {5, -4138, 5, -4138},  // dashDotDot and medium
        {-4142, 2, -4142, 2},
    };
    Book b;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineStyle << "," << c.weight);
        // A fresh Borders object each pass still reaches the same side of B2. That is why the side
        // is cleared at the end of every pass.
        const Variant border = b.Cell(2, 2).OlePropertyGet(u"Borders", 7);
        border.OlePropertySet(u"LineStyle", c.lineStyle);
        border.OlePropertySet(u"Weight", c.weight);
        // The no-line case sets no line again after the weight. The read then shows the side after
        // a weight set with no line, and the weight stays 2.
        if (c.lineStyle == -4142) border.OlePropertySet(u"LineStyle", -4142);
        EXPECT_EQ(border.OlePropertyGet(u"LineStyle").AsInteger(), c.readStyle);
        EXPECT_EQ(border.OlePropertyGet(u"Weight").AsInteger(), c.readWeight);
        // Clearing the side lets the next pair start from no line.
        border.OlePropertySet(u"LineStyle", -4142);
    }
    // A side with no line; a colour on it draws a thin continuous line.
    for (int side : {7, 8, 9, 10}) {
        // E5 is never styled before this loop, so each side shows the defaults before its colour
        // is set. The style and weight read afterwards come from the colour alone.
        const Variant border = b.Cell(5, 5).OlePropertyGet(u"Borders", side);
        EXPECT_EQ(border.OlePropertyGet(u"LineStyle").AsInteger(), -4142);
        EXPECT_EQ(border.OlePropertyGet(u"Weight").AsInteger(), 2);
        EXPECT_EQ(border.OlePropertyGet(u"Color").AsInteger(), 0);
        border.OlePropertySet(u"Color", 0x0000FF);
        EXPECT_EQ(border.OlePropertyGet(u"LineStyle").AsInteger(), 1);
        EXPECT_EQ(border.OlePropertyGet(u"Weight").AsInteger(), 2);
        EXPECT_EQ(border.OlePropertyGet(u"Color").AsInteger(), 0x0000FF);
    }
    // Only sides 7 to 10 are shown to be accepted; index 3 and line style 99 are refused.
    EXPECT_THROW(b.Cell(1, 1).OlePropertyGet(u"Borders", 3), EOleException);
    EXPECT_THROW(b.Cell(1, 1).OlePropertyGet(u"Borders", 7).OlePropertySet(u"LineStyle", 99), EOleException);
}

// A value put as text becomes a number when it parses as one, unless the format is '@'. '-1.5e3'
// reads back through Formula as '-1500' and ' 7 ' loses its spaces, while '1,5', '12abc' and
// '0x10' stay text. Formula shows at most 15 significant digits, so 123456789012345678 becomes
// 1.23456789012346E+17.
TEST(ExcelEngine, ValuePutReadsNumbersUnlessTheCellIsText) {
    struct Case {
        const char16_t* format;
        Variant value;
        TVarType type;        // of the Value read back
        const char* formula;  // "Formula" read back
    };
    const Case cases[] = {
        {u"General", Variant(u"12"), varDouble, "12"},
        {u"General", Variant(u"-1.5e3"), varDouble, "-1500"},
        {u"General", Variant(u"+.25"), varDouble, "0.25"},
        {u"General", Variant(u" 7 "), varDouble, "7"},
        {u"General", Variant(u"1,5"), varUString, "1,5"},
        {u"General", Variant(u"12abc"), varUString, "12abc"},
        {u"General", Variant(u"0x10"), varUString, "0x10"},
        {u"@", Variant(u"12"), varUString, "12"},
        {u"@", Variant(u"0012"), varUString, "0012"},
        {u"0.00_ ", Variant(u"3.14159"), varDouble, "3.14159"},
        {u"General", Variant(u""), varEmpty, ""},
        {u"General", Variant(2.5), varDouble, "2.5"},
        {u"General", Variant(true), varBoolean, "TRUE"},
        {u"General", Variant(0.1 + 0.2), varDouble, "0.3"},
        {u"General", Variant(123456789012345678.0), varDouble, "1.23456789012346E+17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.value));
        // Each case gets its own Book, so one case's number format never carries into the next.
        Book b;
        const Variant cell = b.Cell(1, 1);
        // The format goes on before the value; the table's results hold for that order.
        cell.OlePropertySet(u"NumberFormatLocal", c.format);
        cell.OlePropertySet(u"Value", c.value);
        EXPECT_EQ(cell.OlePropertyGet(u"Value").VarType(), c.type);
        EXPECT_EQ(S(cell.OlePropertyGet(u"Formula")), c.formula);
        // No case, the boolean included, leaves the cell marked as holding a formula.
        EXPECT_FALSE(cell.OlePropertyGet(u"HasFormula").AsBoolean());
    }
}

// Accepted formulas read back exactly as written, lower-case 'sum' included, and hold no value
// until something computes them. Anything else is refused with an exception whose Source is
// 'Formula', and the cell is left without a formula. The refused ones include an unknown function,
// a trailing operator, an open bracket, an open string, row 0, column XFE, another sheet's cell
// and a bare '='.
TEST(ExcelEngine, FormulaPutAcceptsTheKnownFormsAndRefusesTheRest) {
    struct Case {
        const char16_t* formula;
        bool accepted;
    };
    const Case cases[] = {
        {u"=A1+B2*3", true},
        {u"=SUM(A1:B10)", true},
        {u"=sum($A$1:B$10)/2", true},
        {u"=IF(AND(A1>0,NOT(B1<=2)),\"yes\",\"n\"\"o\")", true},
        {u"=AVERAGE(A1:A3)&COUNT(B1:B3)&COUNTA(C1)", true},
        {u"=OR(TRUE,FALSE)", true},
        {u"=-A1^2%", true},
        {u"=ROUND(PI(),2)+ABS(-1.5E-3)", true},
        {u"=MAX(A1,MIN(B1,C1))<>0", true},
        {u"=SUM(Above)", false},
        {u"=VLOOKUP(A1,B1:C9,2)", false},
        {u"=A1+", false},
        {u"=(A1", false},
        {u"=\"open", false},
        {u"=A0", false},
        {u"=XFE1", false},
        {u"=Sheet2!A1", false},
        {u"=", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.formula));
        Book b;
        const Variant cell = b.Cell(2, 2);
        if (c.accepted) {
            cell.OlePropertySet(u"Formula", c.formula);
            EXPECT_EQ(S(cell.OlePropertyGet(u"Formula")), Utf16ToUtf8(c.formula));
            EXPECT_TRUE(cell.OlePropertyGet(u"HasFormula").AsBoolean());
            // No cached result.
            EXPECT_TRUE(cell.OlePropertyGet(u"Value").IsEmpty());
        } else {
            try {
                cell.OlePropertySet(u"Formula", c.formula);
                // Getting here means no exception was thrown, which fails the case.
                ADD_FAILURE() << "accepted";
            } catch (const EOleException& e) {
                // Source names the member that refused the put.
                EXPECT_EQ(Utf16ToUtf8(e.Source()), "Formula");
            }
            EXPECT_FALSE(cell.OlePropertyGet(u"HasFormula").AsBoolean());
        }
    }
    // A constant through "Formula" is a value.
    Book b;
    // Text with no leading '=' put through Formula is stored as a plain number, as it would be
    // through Value.
    b.Cell(1, 1).OlePropertySet(u"Formula", u"42");
    EXPECT_EQ(b.Cell(1, 1).OlePropertyGet(u"Value").VarType(), varDouble);
}

// UsedRange grows to cover cells with values, and also cells that only carry formatting or a
// merge.
TEST(ExcelEngine, UsedRangeMergeAreaAndMerges) {
    Book b;
    auto used = [&] {
        const Variant u = b.Sheet.OleFunction(u"UsedRange");
        return std::to_string(u.OlePropertyGet(u"Row").AsInteger()) + "," +
               std::to_string(u.OlePropertyGet(u"Column").AsInteger()) + " " +
               std::to_string(u.OlePropertyGet(u"Rows").OleFunction(u"Count").AsInteger()) + "x" +
               std::to_string(u.OlePropertyGet(u"Columns").OleFunction(u"Count").AsInteger());
    };
    // An empty sheet still reports A1 as a 1 × 1 range.
    EXPECT_EQ(used(), "1,1 1x1");
    b.Cell(3, 2).OlePropertySet(u"Value", u"x");
    // Cells(3, 2) is B3, row first.
    EXPECT_EQ(used(), "3,2 1x1");
    b.Cell(5, 4).OleFunction(u"Font").OlePropertySet(u"Bold", true);  // styled counts
    // A bold D5 stretches the range to B3:D5, 3 × 3.
    EXPECT_EQ(used(), "3,2 3x3");
    b.Range(u"F2:G3").OleProcedure(u"Merge");
    // The merge F2:G3 pulls the top up to row 2 and the right edge out to G. That gives B2:G5, 4
    // rows by 6 columns.
    EXPECT_EQ(used(), "2,2 4x6");

    // area reports the size and address of the merge that holds a cell, or the cell alone when
    // none does.
    auto area = [&](const char16_t* at) {
        const Variant m = b.Range(at).OlePropertyGet(u"MergeArea");
        return std::to_string(m.OlePropertyGet(u"Rows").OleFunction(u"Count").AsInteger()) + "x" +
               std::to_string(m.OlePropertyGet(u"Columns").OleFunction(u"Count").AsInteger()) + "@" +
               S(m.OlePropertyGet(u"Address"));
    };
    // G3, the bottom right of F2:G3, finds the whole merge.
    EXPECT_EQ(area(u"G3"), "2x2@F2:G3");
    EXPECT_EQ(area(u"A1"), "1x1@A1");
    b.Range(u"A1").OleProcedure(u"Merge");  // one cell: nothing
    EXPECT_EQ(area(u"A1"), "1x1@A1");
    // A new merge replaces the areas it overlaps.
    b.Range(u"G3:H5").OleProcedure(u"Merge");
    // G3:H5 overlaps F2:G3 at G3, so the old merge is gone: F2 stands alone and H5 belongs to the
    // new 3 × 2 area.
    EXPECT_EQ(area(u"F2"), "1x1@F2");
    EXPECT_EQ(area(u"H5"), "3x2@G3:H5");
}

// Covers where Add puts a sheet and what it calls it, which names are refused, and moving sheets.
// It also covers deleting down to one sheet and Cells.Delete.
TEST(ExcelEngine, SheetsAddNameDeleteAndClear) {
    Book b;
    const Variant sheets = b.Workbook.OleFunction(u"Sheets");
    EXPECT_EQ(sheets.OleFunction(u"Count").AsInteger(), 1);
    EXPECT_EQ(S(b.Sheet.OleFunction(u"Name")), "Sheet1");
    // Add lands before the active sheet, takes the lowest free number and is active.
    const Variant s2 = sheets.OleFunction(u"Add");
    // With Sheet1 active, the new Sheet2 goes in front of it, at index 1.
    EXPECT_EQ(S(s2.OleFunction(u"Name")), "Sheet2");
    EXPECT_EQ(S(b.Workbook.OlePropertyGet(u"Sheets", 1).OleFunction(u"Name")), "Sheet2");
    // Selecting Sheet1 makes it active again, so Sheet3 lands between Sheet2 and Sheet1, at index
    // 2.
    b.Sheet.OleProcedure(u"Select");
    const Variant s3 = sheets.OleFunction(u"Add");
    EXPECT_EQ(S(s3.OleFunction(u"Name")), "Sheet3");
    EXPECT_EQ(S(b.Workbook.OlePropertyGet(u"Sheets", 2).OleFunction(u"Name")), "Sheet3");
    // Renaming Sheet2 to Data frees the number 2, so the next Add is called Sheet2 again although
    // Sheet3 exists.
    s2.OlePropertySet(u"Name", u"Data");
    EXPECT_EQ(S(sheets.OleFunction(u"Add").OleFunction(u"Name")), "Sheet2");

    struct Case {
        const char16_t* name;
        bool ok;
    };
    const Case names[] = {{u"Q1 2024", true},
                          {u"", false},
                          {u"a[1]", false},
                          {u"x:y", false},
                          {u"*", false},
                          {u"what?", false},
                          {u"a/b", false},
                          {u"a\\b", false},
                          {u"sheet1", false},
                          {u"Data", true},
                          {u"1234567890123456789012345678901", true},
                          {u"12345678901234567890123456789012", false}};
    // All names are tried in turn on one sheet, and each accepted name replaces the last. 'Data'
    // is free again once the sheet has become 'Q1 2024'. 'sheet1' clashes with Sheet1 despite the
    // case. Empty names, names with [ ] : * ? / or \, and names over 31 characters are refused.
    for (const Case& c : names) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        if (c.ok)
            EXPECT_NO_THROW(s2.OlePropertySet(u"Name", c.name));
        else
            EXPECT_THROW(s2.OlePropertySet(u"Name", c.name), EOleException);
    }
    // Moving, then deleting down to one sheet; the last one stays.
    s3.OleProcedure(u"Move", b.Workbook.OlePropertyGet(u"Sheets", 1));
    // Move with a sheet argument puts Sheet3 in front of that sheet, at the front of the book.
    EXPECT_EQ(S(b.Workbook.OlePropertyGet(u"Sheets", 1).OleFunction(u"Name")), "Sheet3");
    // Always deleting index 1 empties the book from the front until one sheet is left.
    while (sheets.OleFunction(u"Count").AsInteger() > 1)
        b.Workbook.OlePropertyGet(u"Sheets", 1).OleProcedure(u"Delete");
    // The last sheet cannot be deleted, and with one sheet left, index 2 is out of range.
    EXPECT_THROW(b.Workbook.OlePropertyGet(u"Sheets", 1).OleProcedure(u"Delete"), EOleException);
    EXPECT_THROW(b.Workbook.OlePropertyGet(u"Sheets", 2), EOleException);

    // Cells.Delete clears everything, sizes included.
    const Variant last = b.Workbook.OlePropertyGet(u"Sheets", 1);
    last.OlePropertyGet(u"Cells", 2, 2).OlePropertySet(u"Value", u"v");
    last.OlePropertyGet(u"Columns", 2).OlePropertySet(u"ColumnWidth", 20);
    last.OlePropertyGet(u"Rows", 2).OlePropertySet(u"RowHeight", 40);
    last.OlePropertyGet(u"Range", u"A1:B2").OleProcedure(u"Merge");
    // Deleting the whole Cells range drops the value, width, height and merge set just above; the
    // checks below test each one.
    last.OleFunction(u"Cells").OleProcedure(u"Delete");
    EXPECT_TRUE(last.OlePropertyGet(u"Cells", 2, 2).OlePropertyGet(u"Value").IsEmpty());
    // 48 and 15 points are the defaults seen in the width test.
    EXPECT_DOUBLE_EQ(last.OlePropertyGet(u"Columns", 2).OleFunction(u"Width").AsDouble(), 48);
    EXPECT_DOUBLE_EQ(last.OlePropertyGet(u"Rows", 2).OlePropertyGet(u"RowHeight").AsDouble(), 15);
    EXPECT_EQ(S(last.OlePropertyGet(u"Range", u"B2").OlePropertyGet(u"MergeArea").OlePropertyGet(u"Address")),
              "B2");
}

// Runs on C2, which is row 2, column 3.
TEST(ExcelEngine, CommentsFontsAlignmentsAndUnknownMembers) {
    Book b;
    const Variant cell = b.Cell(2, 3);
    // A cell without a comment answers an empty Comment, so AddComment must come first; a second
    // AddComment on the same cell is refused.
    EXPECT_TRUE(cell.OleFunction(u"Comment").IsEmpty());
    cell.OleProcedure(u"AddComment");
    cell.OleFunction(u"Comment").OlePropertySet(u"Visible", false);
    // Text with an argument sets the comment's text; without one, it reads the text back.
    cell.OleFunction(u"Comment").OleFunction(u"Text", u"a hint");
    EXPECT_EQ(S(cell.OleFunction(u"Comment").OleFunction(u"Text")), "a hint");
    EXPECT_THROW(cell.OleProcedure(u"AddComment"), EOleException);

    const Variant font = cell.OleFunction(u"Font");
    font.OlePropertySet(u"Name", u"Arial");
    font.OlePropertySet(u"Size", 14);
    font.OlePropertySet(u"Bold", true);
    font.OlePropertySet(u"Underline", 2);
    EXPECT_EQ(S(font.OlePropertyGet(u"Name")), "Arial");
    EXPECT_DOUBLE_EQ(font.OlePropertyGet(u"Size").AsDouble(), 14);
    EXPECT_TRUE(font.OlePropertyGet(u"Bold").AsBoolean());
    EXPECT_FALSE(font.OlePropertyGet(u"Italic").AsBoolean());
    EXPECT_EQ(font.OlePropertyGet(u"Underline").AsInteger(), 2);
    // Underline 2 reads back as set, but 1 reads back as -4142.
    font.OlePropertySet(u"Underline", 1);
    EXPECT_EQ(font.OlePropertyGet(u"Underline").AsInteger(), -4142);

    // Only these three horizontal and three vertical codes are shown to round-trip; 12345 is
    // refused.
    for (int h : {-4131, -4152, -4108}) {
        cell.OlePropertySet(u"HorizontalAlignment", h);
        EXPECT_EQ(cell.OlePropertyGet(u"HorizontalAlignment").AsInteger(), h);
    }
    for (int v : {-4160, -4107, -4108}) {
        cell.OlePropertySet(u"VerticalAlignment", v);
        EXPECT_EQ(cell.OlePropertyGet(u"VerticalAlignment").AsInteger(), v);
    }
    EXPECT_THROW(cell.OlePropertySet(u"HorizontalAlignment", 12345), EOleException);
    try {
        // An unknown member raises EOleException with the member's name as Source, so the failing
        // call can be found from the error.
        cell.OleProcedure(u"NoSuchMember");
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Source()), "NoSuchMember");
    }
    // Rows count from 1, so row 0 is refused, and so is a range address with nothing after its
    // colon.
    EXPECT_THROW(b.Sheet.OlePropertyGet(u"Cells", 0, 1), EOleException);
    EXPECT_THROW(b.Sheet.OlePropertyGet(u"Range", u"A1:"), EOleException);
}

TEST(ExcelEngine, RangeAddresses) {
    // A fresh sheet is asked the refused addresses first, the empty one
    // before any other; each accepted one is asked twice in a row (a caller
    // asks for one cell's format, then for its borders).
    Book b;
    // These are refused: row 0, a leading zero in the row, and XFE, past the last column XFD. So
    // are four letters, a row past 1048576, a missing corner or column, corners with no colon,
    // three parts, a doubled $, a digit before the letters and a space.
    for (const char16_t* text : {u"", u"A0", u"A01", u"XFE1", u"AAAA1", u"A1048577", u":A1", u"A1:B", u"A1B2",
                                 u"A1:B2:C3", u"$$A1", u"1A", u"A 1"})
        EXPECT_THROW(b.Range(text), EOleException) << Utf16ToUtf8(text);
    const std::pair<const char16_t*, const char*> accepted[] = {
        {u"B3", "B3"},
        {u"$B$3", "B3"},
        {u"b3", "B3"},
        {u"A1:C4", "A1:C4"},
        {u"C4:A1", "A1:C4"},
        {u"$A1:C$4", "A1:C4"},
        {u"XFD1048576", "XFD1048576"},
    };
    // Accepted addresses come back without $, in upper case and with their corners ordered, so
    // C4:A1 answers A1:C4. XFD1048576, the last cell, is accepted.
    for (const auto& [text, address] : accepted)
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(S(b.Range(text).OlePropertyGet(u"Address")), address) << Utf16ToUtf8(text);
    // A0 is refused again after the accepted ones, so a refusal does not depend on the sheet being
    // fresh.
    EXPECT_THROW(b.Range(u"A0"), EOleException);
}

TEST(ExcelEngine, MemberNamesIgnoreCaseAndAReusedNameBufferIsReadAgain) {
    Book b;
    const Variant cell = b.Cell(1, 1);
    cell.OlePropertySet(u"Value", 5);
    // One buffer, its text changed in place between calls.
    std::u16string name = u"Value";
    EXPECT_EQ(cell.OlePropertyGet(name).AsInteger(), 5);
    // at records where the buffer's text lives, so the checks below can show the later names go
    // into the same storage.
    const char16_t* const at = name.data();
    name = u"VALUE";
    EXPECT_EQ(cell.OlePropertyGet(name).AsInteger(), 5);
    name = u"count";
    // With the same address proved, the engine cannot answer from what it found for the earlier
    // text at this pointer. It has to read the characters again.
    ASSERT_EQ(name.data(), at);
    // 'count' in lower case reaches Count, and a single cell counts 1.
    EXPECT_EQ(cell.OleFunction(name).AsInteger(), 1);
    name = u"Vaxue";
    // A near miss spelt into the same buffer must still be refused.
    EXPECT_THROW(cell.OlePropertyGet(name), EOleException);
}

TEST(ExcelEngine, RangesAndTheirPartsStayOnTheirCellsWhileHeld) {
    Book b;
    // A font held after its range was let go keeps its cell, even when the
    // sheet hands out further ranges.
    const Variant font = b.Range(u"A1").OleFunction(u"Font");
    // The Range Variants for A1 and C3 are temporaries that end with their statements; only the
    // font and border parts live on.
    const Variant border = b.Range(u"C3").OlePropertyGet(u"Borders", 9);
    const Variant b2 = b.Range(u"B2");
    font.OlePropertySet(u"Bold", true);
    border.OlePropertySet(u"LineStyle", 1);
    b2.OlePropertySet(u"Value", u"b2");
    // Each edit shows on its own cell only: A1 is bold, C3 has a line and B2 has the value. B2 is
    // neither bold nor lined.
    EXPECT_TRUE(b.Cell(1, 1).OleFunction(u"Font").OlePropertyGet(u"Bold").AsBoolean());
    EXPECT_FALSE(b.Cell(2, 2).OleFunction(u"Font").OlePropertyGet(u"Bold").AsBoolean());
    EXPECT_EQ(b.Cell(3, 3).OlePropertyGet(u"Borders", 9).OlePropertyGet(u"LineStyle").AsInteger(), 1);
    EXPECT_EQ(b.Cell(2, 2).OlePropertyGet(u"Borders", 9).OlePropertyGet(u"LineStyle").AsInteger(), -4142);
    EXPECT_EQ(S(b.Range(u"B2").OlePropertyGet(u"Value")), "b2");
    EXPECT_TRUE(b.Range(u"A1").OlePropertyGet(u"Value").IsEmpty());
    EXPECT_EQ(S(b2.OleFunction(u"Address")), "B2");

    // The same edit on cells of different styles gives each its own result,
    // also when one edit follows another of the same member.
    b.Cell(5, 1).OleFunction(u"Font").OlePropertySet(u"Bold", true);
    // A5 starts bold while B5 and C5 are plain, and all three get the same italic edit in a row.
    // D5 gets italic false without ever having been set.
    for (int c = 1; c <= 3; ++c) b.Cell(5, c).OleFunction(u"Font").OlePropertySet(u"Italic", true);
    b.Cell(5, 4).OleFunction(u"Font").OlePropertySet(u"Italic", false);
    for (int c = 1; c <= 4; ++c) {
        SCOPED_TRACE(c);
        const Variant f = b.Cell(5, c).OleFunction(u"Font");
        // Only column 1 is bold and only columns 1 to 3 are italic, so no cell picked up another's
        // style.
        EXPECT_EQ(f.OlePropertyGet(u"Bold").AsBoolean(), c == 1);
        EXPECT_EQ(f.OlePropertyGet(u"Italic").AsBoolean(), c <= 3);
    }

    // Cells.Delete empties the sheet; the cells made again start afresh.
    b.Cell(6, 6).OlePropertySet(u"Value", 66);
    // Cells.Delete on the sheet wipes the value at F6 and the bold on A5.
    b.Sheet.OleFunction(u"Cells").OleProcedure(u"Delete");
    EXPECT_TRUE(b.Cell(6, 6).OlePropertyGet(u"Value").IsEmpty());
    EXPECT_FALSE(b.Cell(5, 1).OleFunction(u"Font").OlePropertyGet(u"Bold").AsBoolean());
    // A cell written after the wipe keeps its new value.
    b.Cell(6, 6).OlePropertySet(u"Value", 7);
    EXPECT_EQ(b.Cell(6, 6).OlePropertyGet(u"Value").AsInteger(), 7);
}

// At hands out a cell to fill in, and Find a read-only pointer. A TXlCell copied from Find must
// keep its Formula and Comment after the sheet's cell is changed or cleared.
TEST(ExcelEngine, CellCopiesKeepTheirOwnFormulaAndComment) {
    TXlSheet sheet(u"S");
    TXlCell& cell = sheet.At(1, 1);
    cell.Formula = WideString(u"A2*2");
    cell.Comment = WideString(u"note");
    cell.HasComment = true;
    // The copy is taken by value through the pointer Find returns.
    const TXlCell copy = *sheet.Find(1, 1);
    sheet.At(1, 1).Formula = WideString(u"B2");
    sheet.At(1, 1).Comment.clear();
    EXPECT_EQ(Utf16ToUtf8(copy.Formula), "A2*2");
    EXPECT_EQ(Utf16ToUtf8(copy.Comment), "note");
    EXPECT_EQ(Utf16ToUtf8(sheet.Find(1, 1)->Formula), "B2");
    EXPECT_TRUE(sheet.Find(1, 1)->Comment.empty());
    // An empty text is no text.
    sheet.At(1, 1).Formula = WideString();
    // Assigning a default-built WideString leaves Formula reporting empty().
    EXPECT_TRUE(sheet.Find(1, 1)->Formula.empty());
}

// At makes a cell on first use, in any order of rows and columns. EraseCell removes one cell and
// Clear removes all of them. Cells() lists the rest by row, then by column, and KeyRow and KeyCol
// take a key apart.
TEST(ExcelEngine, SheetCellsAfterRemovalAndOutOfOrder) {
    TXlSheet sheet(u"S");
    sheet.At(2, 2).Number = 22;
    sheet.At(1, 5).Number = 15;  // before the last one
    sheet.At(3, 1).Number = 31;
    // (1, 5) is found even though it went in after (2, 2).
    EXPECT_EQ(sheet.Find(1, 5)->Number, 15);
    sheet.EraseCell(3, 1);
    EXPECT_EQ(sheet.Find(3, 1), nullptr);
    EXPECT_EQ(sheet.FindMutable(3, 1), nullptr);
    // At on an erased cell makes a new one with Number 0.
    EXPECT_EQ(sheet.At(3, 1).Number, 0);
    // Clear also removes the cell At just remade.
    sheet.Clear();
    EXPECT_EQ(sheet.Find(3, 1), nullptr);
    EXPECT_TRUE(sheet.Cells().empty());
    std::vector<std::pair<int, int>> order;
    for (auto [r, c] : {std::pair{4, 4}, {1, 1}, {4, 2}, {2, 9}, {4, 3}, {4, 9}})
        sheet.At(r, c).Number = r * 10 + c;
    sheet.EraseCell(2, 9);  // its row goes with it
    // Number was set to row × 10 + column, so each cell checks its own key; (4, 9), for one, holds
    // 49.
    for (const auto& [key, cell] : sheet.Cells()) {
        order.emplace_back(TXlSheet::KeyRow(key), TXlSheet::KeyCol(key));
        EXPECT_EQ(cell.Number, TXlSheet::KeyRow(key) * 10 + TXlSheet::KeyCol(key));
    }
    // The cells went in as (4,4), (1,1), (4,2), (2,9), (4,3), (4,9). They come out row first and
    // by column within row 4, with (2, 9) gone.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 9}}));
    for (const auto& [r, c] : order) EXPECT_EQ(sheet.Find(r, c)->Number, r * 10 + c);
}

// RegisterExcelAutomation runs before CreateOleObject makes the application by name. A new
// application has no workbooks and no active one, and a sheet object made on its own refuses Name.
// A name never registered fails with EOleSysError, not with the EOleException that member errors
// raise.
TEST(ExcelEngine, RegistryGivesTheEngineAndAnEmptySheetObject) {
    RegisterExcelAutomation();
    const Variant app = CreateOleObject(u"Excel.Application");
    EXPECT_EQ(app.OleFunction(u"WorkBooks").OleFunction(u"Count").AsInteger(), 0);
    EXPECT_TRUE(app.OleFunction(u"ActiveWorkBook").IsEmpty());
    const Variant sheet = CreateOleObject(u"Excel.Sheet");
    EXPECT_THROW(sheet.OleFunction(u"Name"), EOleException);
    EXPECT_THROW(CreateOleObject(u"Word.Application"), EOleSysError);
}

}  // namespace
}  // namespace kiv::office
