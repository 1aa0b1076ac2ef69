// Formulas after cells are read back: a grid file, a grid stream, a "Cells"
// block, a pasted clipboard block and an Excel import of an order sheet all
// leave every line total and every SUM right, and the readers that apply
// cell records in one batch evaluate each formula once.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

constexpr int kRecords = 40;
constexpr int kTotalRow = kRecords + 1;

double price(int record) { return record % 50 + 1.25; }
int quantity(int record) { return record % 7 + 1; }

// The order sheet: titles in row 1, records in rows 2 .. 41 (a number, a
// Chinese and a Latin name, a date, price, quantity, =E*F, and a tag that
// the grid's OnEvaluate answers and counts), the three totals in row 42.
void buildSheet(TCustomKivGrid& grid) {
    grid.SetCols(8);
    grid.SetRows(kRecords + 2);
    const char16_t* titles[] = {u"No", u"名称", u"Name", u"Date", u"Price", u"Qty", u"Total", u"Tag"};
    for (int col = 0; col < 8; ++col) grid.Cells(0, col)->SetText(titles[col]);
    for (int i = 1; i <= kRecords; ++i) {
        const WideString r = IntToStr(i + 1);
        grid.Cells(i, 0)->SetText(IntToStr(i));
        grid.Cells(i, 1)->SetText(u"商品" + IntToStr(i));
        grid.Cells(i, 2)->SetText(u"Item " + IntToStr(i));
        grid.Cells(i, 3)->SetText(u"2024-05-" + IntToStr(10 + i % 18));
        grid.Cells(i, 4)->SetText(FloatToStr(price(i)));
        grid.Cells(i, 5)->SetText(IntToStr(quantity(i)));
        grid.Cells(i, 6)->SetText(u"=E" + r + u"*F" + r);
        grid.Cells(i, 7)->SetText(u"=TAGOF(A" + r + u")");
    }
    const WideString last = IntToStr(kRecords + 1);
    grid.Cells(kTotalRow, 4)->SetText(u"=SUM(E2:E" + last + u")");
    grid.Cells(kTotalRow, 5)->SetText(u"=SUM(F2:F" + last + u")");
    grid.Cells(kTotalRow, 6)->SetText(u"=SUM(G2:G" + last + u")");
}

// Every line total and the three sums, as numbers, or a note of the first
// one that is wrong.
std::string checkSheet(TCustomKivGrid& grid) {
    const auto value = [&](int row, int col) {
        return StrToFloatDef(VarToStr(grid.Cells(row, col)->GetFormulaValue()), -1);
    };
    double prices = 0, quantities = 0, totals = 0;
    for (int i = 1; i <= kRecords; ++i) {
        const double line = price(i) * quantity(i);
        if (value(i, 6) != line) return "G" + std::to_string(i + 1) + " is " + std::to_string(value(i, 6));
        prices += price(i);
        quantities += quantity(i);
        totals += line;
    }
    if (value(kTotalRow, 4) != prices) return "SUM of E is " + std::to_string(value(kTotalRow, 4));
    if (value(kTotalRow, 5) != quantities) return "SUM of F is " + std::to_string(value(kTotalRow, 5));
    if (value(kTotalRow, 6) != totals) return "SUM of G is " + std::to_string(value(kTotalRow, 6));
    return "right";
}

// TAGOF(n), the tag of record n ("A" for every third), counted in Calls.
void answerTags(TCustomKivGrid& grid, int& Calls) {
    grid.OnEvaluate = [&Calls](TObject*, const WideString& name, std::span<const Variant> args, int,
                               Variant& v, bool& done) {
        if (name != u"TAGOF" || args.empty()) return;
        ++Calls;
        v = Variant(WideString(args[0].AsInteger() % 3 == 0 ? u"A" : u"B"));
        done = true;
    };
}

class LoadedFormulasTest : public test::GridTest<> {
protected:
    LoadedFormulasTest() : GridTest(test::GridHost::TopLevel) {}
    void SetUp() override {
        GridTest::SetUp();
        Clipboard().Clear();
        answerTags(*grid, sourceCalls);
        buildSheet(*grid);
    }
    void TearDown() override {
        Clipboard().Clear();
        GridTest::TearDown();
    }
    test::TempDir dir;
    int sourceCalls = 0;
};

TEST_F(LoadedFormulasTest, EveryReaderLeavesTheLineTotalsAndSumsRight) {
    ASSERT_EQ(checkSheet(*grid), "right");
    using Read = void (*)(TCustomKivGrid & source, TCustomKivGrid & target, const WideString& file);
    struct Case {
        const char* name;
        Read read;
        int tagEvaluations;  // TAGOF formulas the target evaluates while reading
    };
    const Case cases[] = {
        {"grid file",
         [](TCustomKivGrid& source, TCustomKivGrid& target, const WideString& file) {
             source.SaveToFile(file + u".kld", true);
             target.LoadFromFile(file + u".kld");
         },
         kRecords},
        {"plain grid stream",
         [](TCustomKivGrid& source, TCustomKivGrid& target, const WideString&) {
             TMemoryStream s;
             source.SaveToStream(&s, false, true);
             target.LoadFromStream(&s);
         },
         kRecords},
        {"cells block",
         [](TCustomKivGrid& source, TCustomKivGrid& target, const WideString&) {
             TMemoryStream s;
             source.SaveCellsToStream(0, 0, kRecords + 2, 8, &s);
             target.LoadCellsFromStream(&s, 0, 0, true, false);
         },
         kRecords},
        {"pasted clipboard block",
         [](TCustomKivGrid& source, TCustomKivGrid& target, const WideString&) {
             source.SelectCells(0, 0, kRecords + 1, 7);
             source.CopyToClipBoard();
             target.SetFocusCell(0, 0);
             target.PasteFromClipBoard(false);
         },
         kRecords},
        // TAGOF is no function of the workbook: its last result is exported.
        {"Excel import",
         [](TCustomKivGrid& source, TCustomKivGrid& target, const WideString& file) {
             ASSERT_TRUE(source.ExportToExcel(file + u".xlsx", nullptr));
             ASSERT_TRUE(target.ImportFromExcel(file + u".xlsx", nullptr));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivGrid target(nullptr);
        target.SetCols(8);
        target.SetRows(kRecords + 2);
        int tagEvaluations = 0;
        answerTags(target, tagEvaluations);
        c.read(*grid, target, dir.File(c.name));
        EXPECT_EQ(checkSheet(target), "right");
        EXPECT_EQ(tagEvaluations, c.tagEvaluations);
        if (c.tagEvaluations > 0) {
            EXPECT_EQ(VarToStr(target.Cells(3, 7)->GetFormulaValue()), u"A");
        }
    }
}

}  // namespace
}  // namespace kiv
