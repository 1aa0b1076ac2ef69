// Sorting text keys in the locale's order: Chinese keys by pinyin, mixed
// with Latin words, digits, case differences and empty texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture on a top-level grid; shapeGrid starts it at one row and two columns, and fill later sets
// the row count to each case's input.
class LocaleSortTest : public test::GridTest<> {
public:
    LocaleSortTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(1);
        grid->SetCols(2);
    }

    // Column 0 gets the key and column 1 gets the row's input index as text, so after any sort a
    // row's second cell still says which input it came from.
    void fill(const std::vector<std::u16string>& Texts) {
        grid->SetRows(static_cast<int>(Texts.size()));
        for (std::size_t r = 0; r < Texts.size(); ++r) {
            grid->Cells(static_cast<int>(r), 0)->SetText(Texts[r]);
            // The row's other cell goes with it.
            grid->Cells(static_cast<int>(r), 1)->SetText(IntToStr(static_cast<int>(r)));
        }
    }
    std::vector<std::u16string> column(int Col) const {
        std::vector<std::u16string> out;
        for (int r = 0; r < grid->GetRows(); ++r) out.push_back(grid->PeekCell(r, Col)->GetText());
        return out;
    }
};

TEST_F(LocaleSortTest, TextKeysSortInTheLocalesOrder) {
    struct Case {
        const char* name;
        std::vector<std::u16string> input;
        std::vector<std::u16string> ascending;
    };
    const Case cases[] = {
        {"stationery by pinyin",
         {u"墨水", u"复印纸", u"文件夹", u"笔记本", u"订书机", u"钢笔", u"铅笔"},
         {u"笔记本", u"订书机", u"复印纸", u"钢笔", u"墨水", u"铅笔", u"文件夹"}},
        {"digits, Latin, then Han; empty first",
         {u"铅笔", u"pen", u"", u"10", u"Pen", u"9", u"钢笔", u"_note"},
         {u"", u"_note", u"10", u"9", u"pen", u"Pen", u"钢笔", u"铅笔"}},
        {"mixed keys differing in case and by their Han part",
         {u"A4文件夹", u"a4复印纸", u"A4复印纸", u"a4文件夹"},
         {u"a4复印纸", u"A4复印纸", u"a4文件夹", u"A4文件夹"}},
    };
    // The same grid serves every case; fill rewrites all rows, so going from eight rows to four
    // leaves none of the previous case's texts behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.input);
        ASSERT_TRUE(grid->Sort(0, true));
        EXPECT_EQ(column(0), c.ascending);
        ASSERT_TRUE(grid->Sort(0, false));
        // Descending must be the exact reverse of ascending, ties included: ascending puts "pen"
        // before "Pen", so descending must put "Pen" before "pen".
        EXPECT_EQ(column(0), std::vector<std::u16string>(c.ascending.rbegin(), c.ascending.rend()));
        // Every row kept its other cell.
        for (int r = 0; r < grid->GetRows(); ++r) {
            // After the descending sort in the first case, row 0 holds the third-listed input with
            // "2" in column 1, and input[2] is that same text.
            const int from = StrToInt(grid->PeekCell(r, 1)->GetText());
            EXPECT_EQ(grid->PeekCell(r, 0)->GetText(), c.input[static_cast<std::size_t>(from)]) << r;
        }
    }
}

}  // namespace
}  // namespace kiv
