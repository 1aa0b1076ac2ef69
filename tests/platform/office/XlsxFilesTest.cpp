// Workbook files: what a save keeps, what a read takes from packages written
// by other programs (built here part by part), and what it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/office/ExcelAutomation.h"
#include "platform/office/XlsxReader.h"
#include "platform/office/XlsxWriter.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/office/PackageTestUtil.h"

namespace kiv::office {
namespace {

// Turns any automation value into UTF-8 through its string form, so names, texts and formulas
// compare as plain std::string in the expectations below.
std::string textOf(const Variant& v) { return Utf16ToUtf8(VarToStr(v)); }

// Reads the whole file in binary mode, so no line-ending translation alters the byte comparison of
// a file before and after a failed save.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 2 x 1 pixel 24-bit BMP.
std::string TinyBmp() {
    // These bytes are written to disk unchanged as pic.bmp; the model check later compares only
    // the stored picture's byte count with this array's size.
    const unsigned char bytes[] = {'B', 'M', 62, 0, 0, 0, 0,    0,    0,   0, 54,   0,    0,  0, 40, 0,
                                   0,   0,   2,  0, 0, 0, 1,    0,    0,   0, 1,    0,    24, 0, 0,  0,
                                   0,   0,   8,  0, 0, 0, 0x13, 0x0B, 0,   0, 0x13, 0x0B, 0,  0, 0,  0,
                                   0,   0,   0,  0, 0, 0, 0,    0,    255, 0, 255,  0,    0,  0};
    // sizeof gives the exact array length, so the string keeps the embedded zero bytes that a
    // C-string constructor would cut off.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A book whose merges each lie in one row is streamed row by row; a merge
// across rows keeps the whole sheet in the writer.  Both keep everything,
// a covered cell's own border included.
void SaveThenOpenKeepsEveryPart(const char16_t* merged, const char16_t* lastCovered) {
    // The temporary folder holds the picture and the saved book, and both automation sessions
    // below use paths inside it.
    test::TempDir dir;
    const WideString file = dir.File("book.xlsx");
    {
        // The picture file must exist on disk before Pictures.Insert reads it further down.
        std::ofstream(dir.NativeFile("pic.bmp"), std::ios::binary) << TinyBmp();
        // Everything made in this block, the application included, goes out of scope after Close,
        // so the second application below opens the saved file on its own.
        const Variant app(NewExcelApplication());
        const Variant book = app.OleFunction(u"WorkBooks").OleFunction(u"Add");
        // Automation sheet indexes start at 1; this first sheet is found at index 2 after
        // reopening, because the second sheet is added in front of it.
        const Variant sheet = book.OlePropertyGet(u"Sheets", 1);
        sheet.OlePropertySet(u"Name", u"Data");
        auto cell = [&](int r, int c) { return sheet.OlePropertyGet(u"Cells", r, c); };
        // The text format is set before the value, so 00123 stays a string with its leading zeros;
        // the reopen checks both the string type and the shown text.
        cell(1, 1).OlePropertySet(u"NumberFormatLocal", u"@");
        cell(1, 1).OlePropertySet(u"Value", u"00123");
        // The format's trailing _ pads with a space, so 1234.5 shows as 1,234.50 followed by a
        // space, as checked after reopening; ShrinkToFit is set on this same cell below.
        cell(1, 2).OlePropertySet(u"NumberFormatLocal", u"#,##0.00_ ");
        cell(1, 2).OlePropertySet(u"Value", u"1234.5");
        // The formula is saved with no computed result, so the model later finds the cell's kind
        // Empty and its formula stored without the leading equals sign.
        cell(2, 1).OlePropertySet(u"Formula", u"=SUM(B1:B1)*2");
        cell(2, 2).OlePropertySet(u"Value", u"中文 text");
        const Variant font = cell(2, 2).OleFunction(u"Font");
        font.OlePropertySet(u"Name", u"Arial");
        font.OlePropertySet(u"Size", 14);
        // Automation colours keep red in the low byte: this 0x0000FF is stored in the model as
        // ARGB 0xFFFF0000, and the interior's 0x00FFFF as 0xFFFFFF00, as the model checks show.
        font.OlePropertySet(u"Color", 0x0000FF);
        font.OlePropertySet(u"Bold", true);
        font.OlePropertySet(u"Italic", true);
        font.OlePropertySet(u"Strikethrough", true);
        font.OlePropertySet(u"Underline", 2);
        cell(2, 2).OleFunction(u"Interior").OlePropertySet(u"Color", 0x00FFFF);
        cell(2, 2).OlePropertySet(u"HorizontalAlignment", -4152);
        cell(2, 2).OlePropertySet(u"VerticalAlignment", -4160);
        cell(2, 2).OlePropertySet(u"WrapText", true);
        cell(1, 2).OlePropertySet(u"ShrinkToFit", true);
        // Only border 7 of B2 is set; its colour 0xFF0000 comes back in the model as 0xFF0000FF,
        // and this line style and weight pair reads as MediumDashed.
        const Variant left = cell(2, 2).OlePropertyGet(u"Borders", 7);
        left.OlePropertySet(u"Color", 0xFF0000);
        left.OlePropertySet(u"LineStyle", -4115);
        left.OlePropertySet(u"Weight", -4138);
        // AddComment makes an empty comment first; its text is given through Comment.Text
        // afterwards.
        cell(3, 3).OleProcedure(u"AddComment");
        cell(3, 3).OleFunction(u"Comment").OleFunction(u"Text", u"a hint");
        // merged is D4:E6 or D4:F4, which decides between the streamed writer and the whole-sheet
        // writer, as the comment above the function states.
        sheet.OlePropertyGet(u"Range", merged).OleProcedure(u"Merge");
        // lastCovered is the merge's bottom-right cell, hidden under the merge; giving it its own
        // border checks that the writer keeps the style of a covered cell.
        sheet.OlePropertyGet(u"Range", lastCovered)
            .OlePropertyGet(u"Borders", 10)
            .OlePropertySet(u"Weight", -4138);
        // Column 2 set to 20 reads back through Width as 145 × 0.75 = 108.75; width 0 on column 3
        // and height 0 on row 5 must come back as zero, not as defaults.
        sheet.OlePropertyGet(u"Columns", 2).OlePropertySet(u"ColumnWidth", 20);
        sheet.OlePropertyGet(u"Columns", 3).OlePropertySet(u"ColumnWidth", 0);
        sheet.OlePropertyGet(u"Rows", 2).OlePropertySet(u"RowHeight", 30);
        sheet.OlePropertyGet(u"Rows", 5).OlePropertySet(u"RowHeight", 0);
        // Selecting B3 first makes the inserted picture land at B3, which the model reports as row
        // 3, column 2.
        sheet.OlePropertyGet(u"Range", u"B3").OleProcedure(u"Select");
        sheet.OleFunction(u"Pictures").OleFunction(u"Insert", dir.File("pic.bmp")).OleProcedure(u"Select");
        const Variant shapes = app.OleFunction(u"Selection").OleFunction(u"ShapeRange");
        // The shifts of 3 down and 6 right come back in the model as OffsetY 4 and OffsetX 8, each
        // scaled by four thirds.
        shapes.OleProcedure(u"IncrementTop", 3.0);
        shapes.OleProcedure(u"IncrementLeft", 6.0);
        // Sheets.Add puts the new sheet before the active one, so after saving Second is sheet 1
        // and Data is sheet 2.
        const Variant second = book.OleFunction(u"Sheets").OleFunction(u"Add");
        second.OlePropertySet(u"Name", u"Second");
        second.OlePropertyGet(u"Cells", 2, 2).OlePropertySet(u"Value", u"on the second sheet");
        // SaveAs gives the book its file name; Close then releases it before the file is opened
        // again.
        book.OleProcedure(u"SaveAs", file);
        book.OleProcedure(u"Close");
    }
    const Variant app(NewExcelApplication());
    // OleProcedure returns nothing, so the opened book is fetched through ActiveWorkBook on the
    // next line.
    app.OleFunction(u"WorkBooks").OleProcedure(u"Open", file);
    const Variant book = app.OleFunction(u"ActiveWorkBook");
    EXPECT_EQ(book.OleFunction(u"Sheets").OleFunction(u"Count").AsInteger(), 2);
    EXPECT_EQ(textOf(book.OlePropertyGet(u"Sheets", 1).OleFunction(u"Name")), "Second");
    EXPECT_EQ(
        textOf(book.OlePropertyGet(u"Sheets", 1).OlePropertyGet(u"Cells", 2, 2).OlePropertyGet(u"Value")),
        "on the second sheet");
    const Variant sheet = book.OlePropertyGet(u"Sheets", 2);
    EXPECT_EQ(textOf(sheet.OleFunction(u"Name")), "Data");
    auto cell = [&](int r, int c) { return sheet.OlePropertyGet(u"Cells", r, c); };
    // The value must still be a string, not the number 123, because of the text format set before
    // it.
    EXPECT_EQ(cell(1, 1).OlePropertyGet(u"Value").VarType(), varUString);
    EXPECT_EQ(textOf(cell(1, 1).OlePropertyGet(u"Text")), "00123");
    EXPECT_EQ(textOf(cell(1, 2).OlePropertyGet(u"Text")), "1,234.50 ");
    EXPECT_EQ(textOf(cell(1, 2).OlePropertyGet(u"NumberFormat")), "#,##0.00_ ");
    EXPECT_EQ(textOf(cell(2, 1).OlePropertyGet(u"Formula")), "=SUM(B1:B1)*2");
    EXPECT_EQ(textOf(cell(2, 2).OlePropertyGet(u"Value")), "中文 text");
    const Variant font = cell(2, 2).OleFunction(u"Font");
    EXPECT_EQ(textOf(font.OlePropertyGet(u"Name")), "Arial");
    EXPECT_DOUBLE_EQ(font.OlePropertyGet(u"Size").AsDouble(), 14);
    EXPECT_EQ(font.OlePropertyGet(u"Color").AsInteger(), 0x0000FF);
    EXPECT_TRUE(font.OlePropertyGet(u"Bold").AsBoolean());
    EXPECT_TRUE(font.OlePropertyGet(u"Italic").AsBoolean());
    EXPECT_TRUE(font.OlePropertyGet(u"Strikethrough").AsBoolean());
    EXPECT_EQ(font.OlePropertyGet(u"Underline").AsInteger(), 2);
    EXPECT_EQ(cell(2, 2).OleFunction(u"Interior").OlePropertyGet(u"Color").AsInteger(), 0x00FFFF);
    EXPECT_EQ(cell(2, 2).OlePropertyGet(u"HorizontalAlignment").AsInteger(), -4152);
    EXPECT_EQ(cell(2, 2).OlePropertyGet(u"VerticalAlignment").AsInteger(), -4160);
    EXPECT_TRUE(cell(2, 2).OlePropertyGet(u"WrapText").AsBoolean());
    EXPECT_TRUE(cell(1, 2).OlePropertyGet(u"ShrinkToFit").AsBoolean());
    const Variant left = cell(2, 2).OlePropertyGet(u"Borders", 7);
    EXPECT_EQ(left.OlePropertyGet(u"LineStyle").AsInteger(), -4115);
    EXPECT_EQ(left.OlePropertyGet(u"Weight").AsInteger(), -4138);
    EXPECT_EQ(left.OlePropertyGet(u"Color").AsInteger(), 0xFF0000);
    // B2's border 10 was never set and still reads -4142, so only the left border written on B2
    // comes back there.
    EXPECT_EQ(cell(2, 2).OlePropertyGet(u"Borders", 10).OlePropertyGet(u"LineStyle").AsInteger(), -4142);
    EXPECT_EQ(textOf(cell(3, 3).OleFunction(u"Comment").OleFunction(u"Text")), "a hint");
    // Address yields the area without dollar signs, so it compares directly with the merged
    // string, for example D4:E6 found from E6.
    EXPECT_EQ(textOf(sheet.OlePropertyGet(u"Range", lastCovered)
                         .OlePropertyGet(u"MergeArea")
                         .OlePropertyGet(u"Address")),
              Utf16ToUtf8(merged));
    EXPECT_EQ(sheet.OlePropertyGet(u"Range", lastCovered)
                  .OlePropertyGet(u"Borders", 10)
                  .OlePropertyGet(u"Weight")
                  .AsInteger(),
              -4138);
    EXPECT_DOUBLE_EQ(sheet.OlePropertyGet(u"Columns", 2).OleFunction(u"Width").AsDouble(), 145 * 0.75);
    EXPECT_DOUBLE_EQ(sheet.OlePropertyGet(u"Columns", 3).OleFunction(u"Width").AsDouble(), 0);
    EXPECT_DOUBLE_EQ(sheet.OlePropertyGet(u"Rows", 2).OlePropertyGet(u"RowHeight").AsDouble(), 30);
    EXPECT_DOUBLE_EQ(sheet.OlePropertyGet(u"Rows", 5).OlePropertyGet(u"RowHeight").AsDouble(), 0);
    // Exactly one picture, the one inserted from pic.bmp, survives the save.
    EXPECT_EQ(sheet.OleFunction(u"Pictures").OleFunction(u"Count").AsInteger(), 1);

    // The model behind: the picture's place and the file's ARGB colours.
    TXlWorkbook model;
    // The reader's own model of the same file shows what the automation hides: the picture's
    // anchor and offsets as numbers, and colours in ARGB with an opaque alpha byte.
    LoadWorkbookXlsx(file, model);
    // The model counts sheets from 0, so index 1 is Data, the second sheet once Second was
    // inserted in front of it.
    const TXlSheet& data = model.Sheet(1);
    ASSERT_EQ(data.Pictures.size(), 1u);
    EXPECT_EQ(data.Pictures[0].Row, 3);
    EXPECT_EQ(data.Pictures[0].Col, 2);
    EXPECT_EQ(data.Pictures[0].OffsetX, 8);
    EXPECT_EQ(data.Pictures[0].OffsetY, 4);
    // Only the size is compared: the picture's bytes are kept as given, not recoded.
    EXPECT_EQ(data.Pictures[0].Data.size(), TinyBmp().size());
    // Find returns a pointer to the cell, and its StyleId indexes the workbook's shared style
    // table.
    const TXlStyle& style = model.Styles.Get(data.Find(2, 2)->StyleId);
    EXPECT_EQ(style.FontColor, 0xFFFF0000u);
    EXPECT_EQ(style.FillColor, 0xFFFFFF00u);
    EXPECT_EQ(style.Borders[xsLeft].Style, TXlBorderStyle::MediumDashed);
    EXPECT_EQ(style.Borders[xsLeft].Color, 0xFF0000FFu);
    // The formula has no cached result.
    EXPECT_EQ(data.Find(2, 1)->Kind, TXlValueKind::Empty);
    EXPECT_EQ(Utf16ToUtf8(data.Find(2, 1)->Formula), "SUM(B1:B1)*2");
}

// Each pair is an area and its bottom-right cell: D4:E6 spans three rows and keeps the whole sheet
// in the writer, while D4:F4 stays in row 4 and lets rows be streamed.
TEST(XlsxFiles, SaveAsThenOpenKeepsEveryPart) {
    const std::pair<const char16_t*, const char16_t*> merges[] = {{u"D4:E6", u"E6"}, {u"D4:F4", u"F4"}};
    for (const auto& [merged, lastCovered] : merges) {
        // The trace names the area, so a failure shows which writer path broke.
        SCOPED_TRACE(Utf16ToUtf8(merged));
        SaveThenOpenKeepsEveryPart(merged, lastCovered);
    }
}

TEST(XlsxFiles, SaveReplacesTheFileInPlaceAndAFailedSaveKeepsTheOld) {
    test::TempDir dir;
    const WideString file = dir.File("keep.xlsx");
    // Sheet(0) exists in a fresh workbook, and At creates cell A1 on demand.
    TXlWorkbook book;
    TXlCell& one = book.Sheet(0).At(1, 1);
    one.Kind = TXlValueKind::Number;
    one.Number = 1;
    // A valid book is written first, and its bytes become the reference for the failed save below.
    SaveWorkbookXlsx(book, file);
    const std::string before = ReadBytes(dir.NativeFile("keep.xlsx"));
    // More than 100 bytes shows that a real package, not an empty file, was written.
    ASSERT_GT(before.size(), 100u);

    TXlWorkbook bad;
    // Picture data of four arbitrary letters makes the save fail with EFCreateError, and the file
    // written before must stay the same byte for byte.
    bad.Sheet(0).Pictures.push_back(TXlPicture{1, 1, 0, 0, {'n', 'o', 'p', 'e'}});
    EXPECT_THROW(SaveWorkbookXlsx(bad, file), EFCreateError);
    EXPECT_EQ(ReadBytes(dir.NativeFile("keep.xlsx")), before);
    // A target in a folder that does not exist fails with the same EFCreateError.
    EXPECT_THROW(SaveWorkbookXlsx(book, dir.File("no/such/folder.xlsx")), EFCreateError);

    // Save writes back under the name it was opened from.
    const Variant app(NewExcelApplication());
    app.OleFunction(u"WorkBooks").OleProcedure(u"Open", file);
    const Variant wb = app.OleFunction(u"ActiveWorkBook");
    // The text 2 is stored as a number, since the reader later finds Number equal to 2 in A1.
    wb.OlePropertyGet(u"Sheets", 1).OlePropertyGet(u"Cells", 1, 1).OlePropertySet(u"Value", u"2");
    // Save, unlike SaveAs, takes no name and writes back to the file the book was opened from.
    wb.OleProcedure(u"Save");
    TXlWorkbook again;
    LoadWorkbookXlsx(file, again);
    EXPECT_EQ(again.Sheet(0).Find(1, 1)->Number, 2);
    // A new workbook has no name to save under.
    EXPECT_THROW(app.OleFunction(u"WorkBooks").OleFunction(u"Add").OleProcedure(u"Save"), EOleException);
}

// A content-types part with no entries; the fixture still loads, so reading does not depend on
// what this part lists.
const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
// The root relationship points at the workbook part, which the reader follows to reach the sheets.
const char* kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// date1904 set to 1 turns on the 1904 date system, checked both in the model and through a dated
// cell; the sheet name Fixture comes from here too.
const char* kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<workbookPr date1904="1"/><bookViews><workbookView activeTab="0"/></bookViews>)"
    R"(<sheets><sheet name="Fixture" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The shared strings target starts with a slash, an absolute package path, while the others are
// relative to xl/; a theme relationship is listed, with ids in a different order from
// OneSheetPackage.
const char* kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme/theme1.xml"/>)"
    R"(</Relationships>)";
// Three items: index 0 plain text, index 1 two rich runs plus a phonetic rPh block that must not
// join the text, and index 2 with entity escapes that decode to <escaped&>.
const char* kStrings =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>plain</t></si>)"
    R"(<si><r><rPr><b/></rPr><t xml:space="preserve">rich </t></r><r><t>runs</t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>)"
    R"(<si><t>&lt;escaped&amp;&gt;</t></si></sst>)";
// The colour scheme is referred to by index from the styles; the expected values show theme 0
// resolving to lt1's white, theme 4 to accent1 and theme 5 to accent2.
const char* kTheme =
    R"(<?xml version="1.0"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme name="t">)"
    R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)"
    R"(<a:dk2><a:srgbClr val="112233"/></a:dk2><a:lt2><a:srgbClr val="EEEEEE"/></a:lt2>)"
    R"(<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2>)"
    R"(</a:clrScheme></a:themeElements></a:theme>)";
// Cell format 1 combines custom number format 164, the bold Arial font with a tinted theme colour,
// a tinted theme fill and the mixed border; format 2 uses built-in number format 4 and the indexed
// fill; format 3 uses built-in 49, the gray125 fill and shrinkToFit spelled as true.
const char* kStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
    R"(<font><b/><i val="0"/><u/><sz val="12"/><color theme="4" tint="-0.5"/><name val="Arial"/></font></fonts>)"
    R"(<fills count="4"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor theme="0" tint="-0.1"/><bgColor indexed="64"/></patternFill></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor indexed="10"/></patternFill></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/></border>)"
    R"(<border><left style="thick"><color theme="5"/></left><right/><top style="hair"/><bottom style="mediumDashDot"><color rgb="FF00FF00"/></bottom></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="1" fillId="3" borderId="1"/></cellStyleXfs>)"
    R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
    R"(<xf numFmtId="164" fontId="1" fillId="2" borderId="1" applyAlignment="1"><alignment horizontal="center" vertical="top" wrapText="1"/></xf>)"
    R"(<xf numFmtId="4" fontId="0" fillId="3" borderId="0"/>)"
    R"(<xf numFmtId="49" fontId="0" fillId="1" borderId="0"><alignment shrinkToFit="true"/></xf></cellXfs></styleSheet>)";
// The cells cover many forms: one without r after B1 (read as C1), a boolean, an error, a shared
// formula mastered in A3 over A3:C4, a string formula with a cached result, a hidden row 4, a
// custom row height and a date-formatted zero in B6.
const char* kSheet =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetFormatPr defaultRowHeight="15"/><cols><col min="2" max="3" width="20.7109375" customWidth="1"/><col min="5" max="5" width="9" hidden="1"/></cols>)"
    R"(<sheetData><row r="1" ht="30" customHeight="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s" s="1"><v>1</v></c><c t="inlineStr"><is><t>inline</t></is></c></row>)"
    R"(<row r="2"><c r="A2" s="2"><v>1234.5</v></c><c r="B2" t="b"><v>1</v></c><c r="C2" t="e"><v>#DIV/0!</v></c><c r="D2" t="s"><v>2</v></c></row>)"
    R"(<row r="3"><c r="A3"><f t="shared" ref="A3:C4" si="0">A1+$B$1*B$2</f><v>5</v></c><c r="B3"><f t="shared" si="0"/><v>6</v></c>)"
    R"(<c r="C3" t="str"><f>"x"&amp;A1</f><v>xplain</v></c></row>)"
    R"(<row r="4" hidden="1"><c r="A4"><f t="shared" si="0"/></c><c r="B4" s="3"><f t="shared" si="0"/></c></row>)"
    R"(<row r="6"><c r="B6" s="1"><v>0</v></c></row></sheetData>)"
    R"(<mergeCells count="1"><mergeCell ref="D5:F7"/></mergeCells></worksheet>)";

// Every part of a package written elsewhere, as name and content pairs; the refusal test copies it
// and replaces or drops single parts to build broken files.
test::TPackageParts FixtureParts() {
    return {{"[Content_Types].xml", kContentTypes},
            {"_rels/.rels", kRootRels},
            {"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/sharedStrings.xml", kStrings},
            {"xl/theme/theme1.xml", kTheme},
            {"xl/styles.xml", kStyles},
            {"xl/worksheets/sheet1.xml", kSheet}};
}

TEST(XlsxFiles, ReadsPackagesWrittenElsewhere) {
    test::TempDir dir;
    test::WritePackage(dir.NativeFile("fixture.xlsx"), FixtureParts());
    TXlWorkbook book;
    LoadWorkbookXlsx(dir.File("fixture.xlsx"), book);
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_TRUE(book.Date1904);
    const TXlSheet& s = book.Sheet(0);
    EXPECT_EQ(Utf16ToUtf8(s.Name), "Fixture");
    auto text = [&](int r, int c) {
        return s.Find(r, c) ? Utf16ToUtf8(s.Find(r, c)->Text) : std::string("<none>");
    };
    auto formula = [&](int r, int c) {
        return s.Find(r, c) ? Utf16ToUtf8(s.Find(r, c)->Formula) : std::string("<none>");
    };
    // Strings: shared (rich runs joined, reading aids left out), inline, escaped.
    EXPECT_EQ(text(1, 1), "plain");
    EXPECT_EQ(text(1, 2), "rich runs");
    EXPECT_EQ(text(1, 3), "inline");
    EXPECT_EQ(text(2, 4), "<escaped&>");
    EXPECT_EQ(s.Find(2, 1)->Number, 1234.5);
    EXPECT_EQ(s.Find(2, 2)->Kind, TXlValueKind::Boolean);
    EXPECT_EQ(s.Find(2, 3)->Kind, TXlValueKind::Error);
    EXPECT_EQ(text(2, 3), "#DIV/0!");
    // Shared formulas are expanded with relative parts moved.
    EXPECT_EQ(formula(3, 1), "A1+$B$1*B$2");
    EXPECT_EQ(formula(3, 2), "B1+$B$1*C$2");
    EXPECT_EQ(formula(4, 1), "A2+$B$1*B$2");
    EXPECT_EQ(formula(4, 2), "B2+$B$1*C$2");
    // The formula text is XML-decoded, &amp; becoming &, and the cached xplain becomes the cell's
    // text.
    EXPECT_EQ(formula(3, 3), "\"x\"&A1");
    EXPECT_EQ(text(3, 3), "xplain");
    // Styles with theme, tint and indexed colours resolved.
    const TXlStyle& b1 = book.Styles.Get(s.Find(1, 2)->StyleId);
    EXPECT_EQ(Utf16ToUtf8(b1.NumberFormat), "yyyy-mm-dd");
    EXPECT_EQ(Utf16ToUtf8(b1.FontName), "Arial");
    EXPECT_EQ(b1.FontSize, 12);
    EXPECT_TRUE(b1.Bold);
    // The font's i element with val 0 must read as not italic, not merely as present.
    EXPECT_FALSE(b1.Italic);
    // A u element with no val reads as a single underline.
    EXPECT_EQ(b1.Underline, TXlUnderline::Single);
    EXPECT_EQ(b1.FontColor, 0xFF203864u);  // accent1 4472C4 darkened by half
    EXPECT_TRUE(b1.HasFill);
    EXPECT_EQ(b1.FillColor, 0xFFE6E6E6u);  // lt1 (white) darkened by a tenth
    EXPECT_EQ(b1.HAlign, TXlHAlign::Center);
    EXPECT_EQ(b1.VAlign, TXlVAlign::Top);
    EXPECT_TRUE(b1.Wrap);
    // The left border's theme 5 resolves to accent2, ED7D31, with an opaque alpha byte.
    EXPECT_EQ(b1.Borders[xsLeft].Style, TXlBorderStyle::Thick);
    EXPECT_EQ(b1.Borders[xsLeft].Color, 0xFFED7D31u);
    EXPECT_EQ(b1.Borders[xsTop].Style, TXlBorderStyle::Hair);
    EXPECT_EQ(b1.Borders[xsBottom].Style, TXlBorderStyle::MediumDashDot);
    EXPECT_EQ(b1.Borders[xsBottom].Color, 0xFF00FF00u);
    // An empty right element gives no border.
    EXPECT_EQ(b1.Borders[xsRight].Style, TXlBorderStyle::None);
    const TXlStyle& a2 = book.Styles.Get(s.Find(2, 1)->StyleId);
    // Built-in number format 4 is not listed in numFmts; the reader supplies its code.
    EXPECT_EQ(Utf16ToUtf8(a2.NumberFormat), "#,##0.00");
    EXPECT_EQ(a2.FillColor, 0xFFFF0000u);  // indexed 10
    const TXlStyle& b4 = book.Styles.Get(s.Find(4, 2)->StyleId);
    // Built-in number format 49 reads as the text format @.
    EXPECT_EQ(Utf16ToUtf8(b4.NumberFormat), "@");
    EXPECT_FALSE(b4.HasFill);  // a gray pattern is not a solid fill
    EXPECT_TRUE(b4.Shrink);
    // Sizes and merges.
    EXPECT_DOUBLE_EQ(s.ColumnWidth(2), 20);
    EXPECT_DOUBLE_EQ(s.ColumnWidth(3), 20);
    // A hidden column reports width 0 whatever its stored width of 9.
    EXPECT_DOUBLE_EQ(s.ColumnWidth(5), 0);
    EXPECT_DOUBLE_EQ(s.RowHeight(1), 30);
    // A hidden row reports height 0.
    EXPECT_DOUBLE_EQ(s.RowHeight(4), 0);
    ASSERT_EQ(s.Merges().size(), 1u);
    // D5:F7 becomes rows 5 to 7 and columns 4 to 6, in the range's row, column, row, column order.
    EXPECT_EQ(s.Merges()[0], (TXlRange{5, 4, 7, 6}));

    // Through the automation: the 1904 date and the theme fill.
    const Variant app(NewExcelApplication());
    app.OleFunction(u"WorkBooks").OleProcedure(u"Open", dir.File("fixture.xlsx"));
    const Variant sheet = app.OleFunction(u"ActiveWorkBook").OlePropertyGet(u"Sheets", 1);
    // B6 holds day 0 with a yyyy-mm-dd format; in the 1904 system that day shows as 1904-01-01.
    EXPECT_EQ(textOf(sheet.OlePropertyGet(u"Cells", 6, 2).OlePropertyGet(u"Text")), "1904-01-01");
    // The grey has equal bytes, so byte order cannot show here; this checks the tint through the
    // automation: white darkened by a tenth.
    EXPECT_EQ(
        sheet.OlePropertyGet(u"Cells", 1, 2).OleFunction(u"Interior").OlePropertyGet(u"Color").AsInteger(),
        0xE6E6E6);

    // Saved again, the 1904 workbook keeps its dates in the 1900 system.
    app.OleFunction(u"ActiveWorkBook").OleProcedure(u"SaveAs", dir.File("again.xlsx"));
    TXlWorkbook again;
    LoadWorkbookXlsx(dir.File("again.xlsx"), again);
    // The saved book drops the 1904 flag and moves the date: day 0 of 1904 becomes 1462 in the
    // 1900 system, while A2's plain number keeps its value because its format is no date.
    EXPECT_FALSE(again.Date1904);
    EXPECT_EQ(again.Sheet(0).Find(6, 2)->Number, 1462);
    EXPECT_EQ(again.Sheet(0).Find(2, 1)->Number, 1234.5);  // not a date: unchanged
    // The shared formula expanded on reading is saved as B4's own formula.
    EXPECT_EQ(Utf16ToUtf8(again.Sheet(0).Find(4, 2)->Formula), "B2+$B$1*C$2");
}

// A part may list cells and comments in any order; an address given twice
// takes the later.
TEST(XlsxFiles, CellsAndCommentsInAnyOrderLandAtTheirAddresses) {
    test::TempDir dir;
    // Rows arrive as 2, 1, then 2 again, with cells out of order; the second row 2 overrides A2
    // with 6 and gives B2 a style and no value.
    test::TPackageParts parts = test::OneSheetPackage(
        R"(<sheetData><row r="2"><c r="C2"><v>3</v></c><c r="A2"><v>1</v></c><c r="B2"><v>2</v></c></row>)"
        R"(<row r="1"><c r="B1"><v>5</v></c><c r="A1"><v>4</v></c></row>)"
        R"(<row r="2"><c r="A2"><v>6</v></c><c r="D2"><v>7</v></c><c r="B2" s="1"/></row></sheetData>)");
    // Builds one comment element for a cell reference with author 0, the only author AddComments
    // writes.
    auto comment = [](const char* ref, const char* text) {
        return std::string(R"(<comment ref=")") + ref + R"(" authorId="0"><text><t>)" + text +
               "</t></text></comment>";
    };
    // Comments come in no order: E2 and C3 have no cell in sheetData, and B2 has two, of which the
    // later must win.
    test::AddComments(parts, comment("E2", "on its own") + comment("B2", "first") + comment("A1", "on A1") +
                                 comment("B2", "second") + comment("C3", "below"));
    test::WritePackage(dir.NativeFile("order.xlsx"), parts);
    TXlWorkbook book;
    LoadWorkbookXlsx(dir.File("order.xlsx"), book);
    std::string seen;
    // Cells() is visited row by row, then column by column, whatever order the file used; the key
    // holds both, split again by KeyRow and KeyCol.
    for (const auto [key, cell] : book.Sheet(0).Cells()) {
        // A one-cell range gives the plain address, such as B2.
        seen += Utf16ToUtf8(RangeAddress(TXlRange{TXlSheet::KeyRow(key), TXlSheet::KeyCol(key),
                                                  TXlSheet::KeyRow(key), TXlSheet::KeyCol(key)}));
        // Only numeric values are printed, so B2, whose later entry carries no value, shows no
        // number.
        if (cell.Kind == TXlValueKind::Number) seen += "=" + std::to_string(static_cast<int>(cell.Number));
        if (cell.StyleId != 0) seen += " styled";
        if (cell.HasComment) seen += " \"" + Utf16ToUtf8(cell.Comment) + "\"";
        seen += "; ";
    }
    // B2's later entry has a style and no value; the later comment wins.
    EXPECT_EQ(
        seen,
        "A1=4 \"on A1\"; B1=5; A2=6; B2 styled \"second\"; C2=3; D2=7; E2 \"on its own\"; C3 \"below\"; ");
}

// Characters XML cannot carry travel as _xHHHH_ (and a literal text of that
// form with its underscore as _x005F_), in shared and inline strings, string
// results and comments alike.
TEST(XlsxFiles, EscapedCharactersReadAsThemselves) {
    struct Case {
        const char* name;
        const char* file;  // as the XML holds it
        std::u16string text;
    };
    // Each case pairs the raw XML text with the UTF-16 text it must read as: hex digits in either
    // case decode, two surrogate escapes join into one character, a zero escape yields an embedded
    // NUL, and short, non-hex or upper-case X forms stay literal.
    const Case cases[] = {
        {"a carriage return", "two_x000D_\nlines", u"two\r\nlines"},
        {"a literal escape", "a_x005F_x0041_b", u"a_x0041_b"},
        {"two in a row", "_x0041__x0042_", u"AB"},
        {"lower-case digits", "tab_x0009_and_x000d_", u"tab\tand\r"},
        {"a character beyond the basic plane", "_xD83D__xDE00_!", u"\U0001F600!"},
        {"a control character", "nul_x0000_bell_x0007_", std::u16string(u"nul\0bell\a", 9)},
        {"too short", "_x004_ _x00", u"_x004_ _x00"},
        {"not hexadecimal", "_x00G1_ _X0041_ x0041_", u"_x00G1_ _X0041_ x0041_"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // xml:space preserve keeps the spaces that separate the literal forms in the last two
        // cases.
        const std::string t = std::string("<t xml:space=\"preserve\">") + c.file + "</t>";
        // The same text goes into a shared string in A1, a shared string after another run in B1,
        // an inline string in C1, a formula's cached string result in D1 and a comment on E1.
        test::TPackageParts parts = test::OneSheetPackage(
            R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
            R"(<c r="C1" t="inlineStr"><is>)" +
                t +
                R"(</is></c>)"
                R"(<c r="D1" t="str"><f>"x"</f><v>)" +
                c.file + R"(</v></c></row></sheetData>)",
            "<si>" + t + "</si><si><r><t>run </t></r><r>" + t + "</r></si>");
        test::AddComments(parts, R"(<comment ref="E1" authorId="0"><text>)" + t + "</text></comment>");
        // Every case writes the same file name, so the package is written fresh each time.
        test::WritePackage(dir.NativeFile("escapes.xlsx"), parts);
        TXlWorkbook book;
        LoadWorkbookXlsx(dir.File("escapes.xlsx"), book);
        const TXlSheet& s = book.Sheet(0);
        // E1 must exist as a cell even though only a comment names it.
        ASSERT_TRUE(s.Find(1, 1) && s.Find(1, 2) && s.Find(1, 3) && s.Find(1, 4) && s.Find(1, 5));
        EXPECT_EQ(s.Find(1, 1)->Text, c.text);
        EXPECT_EQ(s.Find(1, 2)->Text, u"run " + c.text);
        EXPECT_EQ(s.Find(1, 3)->Text, c.text);
        EXPECT_EQ(s.Find(1, 4)->Text, c.text);
        // The comment is compared through str(), which gives the held UTF-16 string.
        EXPECT_EQ(s.Find(1, 5)->Comment.str(), c.text);
    }
}

// The writer escapes what the reader decodes, so every text comes back as
// it went, and another program reads the same.
TEST(XlsxFiles, TextsWrittenEscapedComeBackAsTheyWent) {
    // Texts that need escaping: a CR, literal escape forms, control characters, the noncharacters
    // FFFE and FFFF, a lone high surrogate, and a valid surrogate pair beside broken escape forms.
    const std::u16string texts[] = {
        u"two\r\nlines",
        u"a_x0041_b",
        u"_x005F_",
        u"tab\tand\nline",
        std::u16string(u"nul\0!", 5),
        u"\uFFFE\uFFFF",
        std::u16string(1, char16_t(0xD800)) + u"lone",
        u"ok \U0001F600 _x00 _x0G00_",
    };
    test::TempDir dir;
    // Shared strings, then (with no merge across rows) streamed inline strings.
    for (const bool multiRowMerge : {true, false}) {
        SCOPED_TRACE(multiRowMerge ? "shared strings" : "inline strings");
        TXlWorkbook book;
        TXlSheet& sheet = book.Sheet(0);
        int row = 1;
        for (const std::u16string& text : texts) {
            TXlCell& cell = sheet.At(row, 1);
            cell.Kind = TXlValueKind::Text;
            cell.Text = text;
            cell.HasComment = true;
            cell.Comment = text;
            ++row;
        }
        if (multiRowMerge) sheet.Merge({20, 1, 21, 1});
        SaveWorkbookXlsx(book, dir.File("out.xlsx"));
        // Both parts are joined, so the searches find the escapes in whichever part this mode
        // used; ReadPart gives an empty string for a part the package lacks.
        const std::string xml = test::ReadPart(dir.NativeFile("out.xlsx"), "xl/sharedStrings.xml") +
                                test::ReadPart(dir.NativeFile("out.xlsx"), "xl/worksheets/sheet1.xml");
        // The CR is escaped as _x000D_ while the LF stays a literal newline.
        EXPECT_NE(xml.find("two_x000D_\nlines"), std::string::npos);
        // A literal _x0041_ has its underscore escaped as _x005F_, so the reader does not decode
        // it.
        EXPECT_NE(xml.find("a_x005F_x0041_b"), std::string::npos);
        // The text _x005F_ has its leading underscore escaped the same way.
        EXPECT_NE(xml.find("_x005F_x005F_"), std::string::npos);
        TXlWorkbook back;
        LoadWorkbookXlsx(dir.File("out.xlsx"), back);
        row = 1;
        for (const std::u16string& text : texts) {
            SCOPED_TRACE(row);
            // Every text must come back equal as cell text and as comment, the lone surrogate and
            // the NUL included.
            const TXlCell* cell = back.Sheet(0).Find(row, 1);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->Text, text);
            EXPECT_EQ(cell->Comment.str(), text);
            ++row;
        }
    }
}

TEST(XlsxFiles, RefusesWhatIsNotAWorkbookAndLeavesTheModel) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Copies the fixture with the contents of one named part replaced.
    auto replace = [](std::string part, const char* with) {
        auto parts = FixtureParts();
        for (auto& [n, d] : parts)
            if (n == part) d = with;
        return parts;
    };
    // Copies the fixture without one named part.
    auto without = [](std::string part) {
        auto parts = FixtureParts();
        std::erase_if(parts, [&](const auto& p) { return p.first == part; });
        return parts;
    };
    // The broken sheets share an opening without an XML declaration, and each then breaks a single
    // rule.
    const std::string sheetHead =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // String index 7 lies past the fixture's three shared strings, indexes 0 to 2.
    const std::string badString =
        sheetHead + R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row></sheetData></worksheet>)";
    // Style 99 lies past the fixture's four cell formats.
    const std::string badStyle =
        sheetHead + R"(<row r="1"><c r="A1" s="99"><v>1</v></c></row></sheetData></worksheet>)";
    // A0 names row 0, which is no row.
    const std::string badRef =
        sheetHead + R"(<row r="1"><c r="A0"><v>1</v></c></row></sheetData></worksheet>)";
    // The cell has no r, so its place comes from row 1048577, past the sheet's last row.
    const std::string farRow =
        sheetHead + R"(<row r="1048577"><c><v>1</v></c></row></sheetData></worksheet>)";
    // A value with trailing letters is not a number.
    const std::string badNumber =
        sheetHead + R"(<row r="1"><c r="A1"><v>1x</v></c></row></sheetData></worksheet>)";
    // The row element is never closed, so the document ends inside it.
    const std::string notXml = sheetHead + "<row>";
    const Case cases[] = {
        {"legacy binary",
         [](const std::string& p) {
             // An 8-byte header for the legacy binary case, followed by 600 zero bytes.
             std::ofstream(p, std::ios::binary)
                 << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\0');
         }},
        {"text file", [](const std::string& p) { std::ofstream(p) << "a,b,c\n1,2,3\n"; }},
        {"empty file", [](const std::string& p) { std::ofstream(p).flush(); }},
        {"truncated zip",
         [](const std::string& p) {
             // The full package goes to a side file so its bytes can be read back and cut in half,
             // leaving a zip whose end is missing.
             test::WritePackage(p + ".full", FixtureParts());
             const std::string all = ReadBytes(p + ".full");
             std::ofstream(p, std::ios::binary) << all.substr(0, all.size() / 2);
         }},
        {"no workbook part",
         [&](const std::string& p) { test::WritePackage(p, without("xl/workbook.xml")); }},
        {"no sheet part",
         [&](const std::string& p) { test::WritePackage(p, without("xl/worksheets/sheet1.xml")); }},
        {"string index",
         [&](const std::string& p) {
             test::WritePackage(p, replace("xl/worksheets/sheet1.xml", badString.c_str()));
         }},
        {"style index",
         [&](const std::string& p) {
             test::WritePackage(p, replace("xl/worksheets/sheet1.xml", badStyle.c_str()));
         }},
        {"cell address",
         [&](const std::string& p) {
             test::WritePackage(p, replace("xl/worksheets/sheet1.xml", badRef.c_str()));
         }},
        {"row off the sheet",
         [&](const std::string& p) {
             test::WritePackage(p, replace("xl/worksheets/sheet1.xml", farRow.c_str()));
         }},
        {"number",
         [&](const std::string& p) {
             test::WritePackage(p, replace("xl/worksheets/sheet1.xml", badNumber.c_str()));
         }},
        {"malformed xml",
         [&](const std::string& p) {
             test::WritePackage(p, replace("xl/worksheets/sheet1.xml", notXml.c_str()));
         }},
    };
    // The counter gives each case its own file name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.NativeFile("case" + std::to_string(n++) + ".xlsx");
        c.make(path);
        TXlWorkbook book;
        // The book gets a name and a cell before loading, so the checks after the failed load show
        // the model was left as it was.
        book.Sheet(0).Name = u"Untouched";
        book.Sheet(0).At(1, 1).Text = u"kept";
        // Every case must fail with EStreamError, whichever stage finds the fault.
        EXPECT_THROW(LoadWorkbookXlsx(Utf8ToUtf16(path), book), EStreamError);
        EXPECT_EQ(Utf16ToUtf8(book.Sheet(0).Name), "Untouched");
        EXPECT_EQ(Utf16ToUtf8(book.Sheet(0).Find(1, 1)->Text), "kept");
        // Through the automation the failure names the member.
        const Variant app(NewExcelApplication());
        // The automation raises the same failure as EOleException and opens no book, so
        // ActiveWorkBook stays empty.
        EXPECT_THROW(app.OleFunction(u"WorkBooks").OleProcedure(u"Open", Utf8ToUtf16(path)), EOleException);
        EXPECT_TRUE(app.OleFunction(u"ActiveWorkBook").IsEmpty());
    }
    // A missing file fails the same way; the workbook is a temporary, since only the throw is
    // checked.
    EXPECT_THROW(LoadWorkbookXlsx(dir.File("missing.xlsx"), *std::make_unique<TXlWorkbook>()), EStreamError);
    // The name does not decide: an .xls name with a package inside opens.
    test::WritePackage(dir.NativeFile("named.xls"), FixtureParts());
    TXlWorkbook ok;
    // A valid package under an .xls name still loads: the contents decide, not the extension.
    EXPECT_NO_THROW(LoadWorkbookXlsx(dir.File("named.xls"), ok));
}

TEST(XlsxFiles, ShiftingFormulaReferences) {
    struct Case {
        const char16_t* formula;
        int rows, cols;
        const char* shifted;
    };
    // Each case gives a formula, a row and column shift and the expected text: dollar signs pin
    // their part, quoted text, quoted sheet names and function names such as LOG10 are no
    // references, a reference moved above row 1 or past XFD becomes #REF!, and TRUE stays.
    const Case cases[] = {
        {u"A1+B2", 1, 0, "A2+B3"},           {u"$A1+A$1+$A$1", 2, 2, "$A3+C$1+$A$1"},
        {u"SUM(A1:B2)", 0, 1, "SUM(B1:C2)"}, {u"LOG10(A1)", 1, 1, "LOG10(B2)"},
        {u"\"A1\"&A1", 1, 0, "\"A1\"&A2"},   {u"'My A1'!A1", 1, 0, "'My A1'!A2"},
        {u"A1-1", -1, 0, "#REF!-1"},         {u"XFD1", 0, 1, "#REF!"},
        {u"TRUE+A1", 0, 0, "TRUE+A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.formula));
        EXPECT_EQ(Utf16ToUtf8(ShiftFormulaReferences(c.formula, c.rows, c.cols)), c.shifted);
    }
}

}  // namespace
}  // namespace kiv::office
