// Workbooks made to take a grid's import beyond memory or time: each is
// imported in a child process under 1 GB and 5 seconds, and is refused with
// the grid as it was, or loaded.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/office/Workbook.h"
#include "platform/office/XlsxReader.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/office/PackageTestUtil.h"
#include "tests/support/LimitedChild.h"

namespace kiv {
namespace {

// `count` times what `item(i)` gives, as one text.
std::string Repeat(int count, const std::function<std::string(int)>& item) {
    std::string out;
    for (int i = 0; i < count; ++i) out += item(i);
    return out;
}

std::string Cell(const std::string& address, const std::string& inside, const char* attributes = "") {
    return "<c r=\"" + address + "\"" + attributes + ">" + inside + "</c>";
}

std::string Address(int row, int col) {
    return Utf16ToUtf8(office::ColumnLetters(col)) + std::to_string(row);
}

// `count` merged pairs of cells, `perRow` side by side in a row from column
// `firstCol` (1-based), row after row from row 1.
std::string PairMerges(int count, int perRow, int firstCol) {
    return Repeat(count, [=](int i) {
        const int row = i / perRow + 1, col = firstCol + (i % perRow) * 2;
        return "<mergeCell ref=\"" + Address(row, col) + ":" + Address(row, col + 1) + "\"/>";
    });
}

class ExcelImportLimitsTest : public test::GridTest<> {
protected:
    ExcelImportLimitsTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(3);
        grid->SetCols(2);
        grid->Cells(0, 0)->SetText(u"kept");
        grid->Cells(2, 1)->SetText(u"too");
    }
    // The import of the package `make` gives (of its used range, or of the
    // rows up to `lastRow`), in a child: "refused" or "loaded", then the
    // grid's size and its first and last cells' texts, and how many merged
    // areas it holds when it holds any.
    std::string Import(const std::function<test::TPackageParts()>& make, int lastRow = -1) {
        const std::string path = dir.NativeFile("book.xlsx");
        test::WritePackage(path, make(), 1);
        const test::TLimitedRun run = test::RunLimited([&] {
            const bool ok = grid->ImportFromExcel(Utf8ToUtf16(path), 0, 0, lastRow, -1, 0, nullptr);
            const int rows = grid->GetRows(), cols = grid->GetCols();
            std::string out = ok ? "loaded " : "refused ";
            out += std::to_string(rows) + "x" + std::to_string(cols);
            if (rows > 0 && cols > 0)
                out += " " + Utf16ToUtf8(grid->Cells(0, 0)->GetText()) + "/" +
                       Utf16ToUtf8(grid->Cells(rows - 1, cols - 1)->GetText());
            if (const int merged = grid->GetMergeList()->GetCount())
                out += " " + std::to_string(merged) + " merged";
            return out;
        });
        return run.Describe();
    }
    test::TempDir dir;
};

const char* const kRefused = "finished: refused 3x2 kept/too";

// Values at the edges of what the grid and the sheet hold.
TEST_F(ExcelImportLimitsTest, ARectangleBeyondTheGridIsRefusedBeforeItChanges) {
    struct Case {
        const char* name;
        int row, col;  // of a value beside one in A1
        const char* expected;
    };
    const Case cases[] = {
        {"the grid's last column", 1, 100, "finished: loaded 1x100 first/far"},
        {"one column beyond the grid", 1, 101, kRefused},
        {"the sheet's last cell", office::kMaxRows, office::kMaxCols, kRefused},
        {"the sheet's last row in the grid's columns", office::kMaxRows, 100, kRefused},
        {"a hundred rows", 100, 100, "finished: loaded 100x100 first/far"},
        {"a row more than a million cells", 10001, 100, kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sheet =
            "<sheetData><row r=\"1\">" + Cell("A1", "<is><t>first</t></is>", " t=\"inlineStr\"") +
            "</row><row r=\"" + std::to_string(c.row) + "\">" +
            Cell(Address(c.row, c.col), "<is><t>far</t></is>", " t=\"inlineStr\"") + "</row></sheetData>";
        EXPECT_EQ(Import([&] { return test::OneSheetPackage(sheet); }), c.expected);
    }
}

// A little XML that expands into much: one long string or formula used by
// many cells, or a great many small cells.
TEST_F(ExcelImportLimitsTest, WorkbooksThatExpandBeyondTheLimitsAreRefused) {
    struct Case {
        const char* name;
        std::function<test::TPackageParts()> make;
    };
    const Case cases[] = {
        {"a 1 MB shared string in 300,000 cells",
         [] {
             const std::string cells = Repeat(3000, [](int r) {
                 return "<row r=\"" + std::to_string(r + 1) + "\">" +
                        Repeat(100, [](int) { return std::string("<c t=\"s\"><v>0</v></c>"); }) + "</row>";
             });
             return test::OneSheetPackage("<sheetData>" + cells + "</sheetData>",
                                          "<si><t>" + std::string(1 << 20, 'x') + "</t></si>");
         }},
        {"a 500 KB shared formula in 200,000 cells",
         [] {
             const std::string formula = Repeat(170000, [](int) { return std::string("A1+"); }) + "1";
             const std::string cells = Repeat(2000, [&](int r) {
                 std::string row = "<row r=\"" + std::to_string(r + 2) + "\">";
                 if (r == 0) row += "<c><f t=\"shared\" ref=\"A2:CV2001\" si=\"0\">" + formula + "</f></c>";
                 row += Repeat(r == 0 ? 99 : 100,
                               [](int) { return std::string("<c><f t=\"shared\" si=\"0\"/></c>"); });
                 return row + "</row>";
             });
             return test::OneSheetPackage("<sheetData>" + cells + "</sheetData>");
         }},
        {"sixteen million small cells",
         [] {
             // A part of a million cells with a style and nothing else,
             // read by sixteen sheets: more than 1 GB as cells.
             const std::string row = Repeat(10000, [](int) { return std::string("<c s=\"1\"/>"); });
             const std::string cells = Repeat(
                 100, [&](int r) { return "<row r=\"" + std::to_string(r + 1) + "\">" + row + "</row>"; });
             return test::OneSheetPackage("<sheetData>" + cells + "</sheetData>", "", 16);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.make), kRefused);
    }
}

// Column ranges and merged areas cost in proportion to the file.  The merged
// areas are 200,000 where the 5-second limit holds; a sanitizer build, many
// times slower, takes a quarter of them, still far beyond what a cost out of
// proportion could load in its longer limit.
TEST_F(ExcelImportLimitsTest, ColumnRangesAndMergesLoadInProportionToTheFile) {
    const int areas = test::limited_child::slowBuild() ? 50000 : 200000;
    struct Case {
        std::string name;
        std::function<test::TPackageParts()> make;
        int lastRow;
        std::string expected;
    };
    const Case cases[] = {
        {"100,000 column ranges over the whole sheet",
         [] {
             const std::string cols = Repeat(100000, [](int i) {
                 return "<col min=\"1\" max=\"16384\" width=\"" + std::to_string(10 + i % 7) + "\"/>";
             });
             return test::OneSheetPackage("<cols>" + cols + "</cols><sheetData><row r=\"1\">" +
                                          Cell("A1", "<is><t>one</t></is>", " t=\"inlineStr\"") +
                                          "</row></sheetData>");
         },
         -1, "finished: loaded 1x1 one/one"},
        {"half a million cells and comments listed right to left",
         [] {
             const std::string cells = Repeat(50, [](int r) {
                 return "<row r=\"" + std::to_string(r + 1) + "\">" +
                        Repeat(10000,
                               [r](int i) {
                                   return "<c r=\"" + Address(r + 1, 10000 - i) + "\"><v>1</v></c>";
                               }) +
                        "</row>";
             });
             test::TPackageParts parts = test::OneSheetPackage("<sheetData>" + cells + "</sheetData>");
             // Every other cell of the first rows gets one, from the right.
             test::AddComments(parts, Repeat(100000, [](int i) {
                                   return "<comment ref=\"" + Address(i / 5000 + 1, 10000 - 2 * (i % 5000)) +
                                          "\" authorId=\"0\"><text><t>n</t></text></comment>";
                               }));
             return parts;
         },
         -1, kRefused},
        {std::to_string(areas) + " merged areas beside the grid's columns",
         [areas] {
             const std::string merges = PairMerges(areas, 8000, 101);
             return test::OneSheetPackage("<sheetData/><mergeCells>" + merges + "</mergeCells>");
         },
         -1, kRefused},
        {std::to_string(areas) + " merged areas over the whole grid",
         [areas] {
             // Pairs of cells across 100 columns, down a row for every 50.
             const std::string merges = PairMerges(areas, 50, 1);
             return test::OneSheetPackage("<sheetData><row r=\"1\">" +
                                          Cell("A1", "<is><t>top</t></is>", " t=\"inlineStr\"") +
                                          "</row></sheetData><mergeCells>" + merges + "</mergeCells>");
         },
         -1,
         "finished: loaded " + std::to_string(areas / 50) + "x100 top/ " + std::to_string(areas) + " merged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Import(c.make, c.lastRow), c.expected);
    }
}

}  // namespace
}  // namespace kiv
