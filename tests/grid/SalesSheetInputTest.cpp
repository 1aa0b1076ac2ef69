// A sales sheet as a person works it, through clicks and keys on a shown
// grid: a frozen title row, a few hundred records (Chinese regions, numbers,
// a formula column, a text tag) and a total row of SUMs.  Grouped by
// region, a selection made by a title click, a drag, Shift+arrows or a Shift
// click stays in the cells chosen, and Delete clears only those that show;
// the user's totals keep covering every record through grouping, sorting
// while grouped and ungrouping; the grand footer stays with every group
// closed; records deleted by Ctrl+Del leave the total row out of a later
// sort, filter or grouping; a filter that hides the focus row moves the
// focus to a shown row of its range, and a focus left on a hidden cell takes
// no typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dataops/FilterDialogs.h"
#include "grid/KivTitlePanel.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/controls/Menus.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Columns: region, number, amount, quantity, amount * quantity, tag.
constexpr int kRecords = 240;
constexpr int kRegionCol = 0, kAmountCol = 2, kQtyCol = 3, kProductCol = 4, kTagCol = 5;
constexpr int kTotalRow = kRecords + 1;  // before grouping

const char16_t* const kRegions[] = {u"华北", u"华东", u"华南", u"西南"};

int amountOf(int Record) { return Record * 10 + Record % 3; }
int qtyOf(int Record) { return Record % 7 + 1; }
bool alphaRecord(int Record) { return Record % 3 == 0; }

class SalesSheetInputTest : public test::GridTest<> {
protected:
    SalesSheetInputTest() : GridTest(test::GridHost::Form, 820, 620) {}
    void SetUp() override {
        MessageBoxService::Reset();
        PopupMenuService::Reset();
        GridTest::SetUp();
        fillSheet();
    }
    void TearDown() override {
        Application->OnIdle = nullptr;
        PopupMenuService::Reset();
        MessageBoxService::Reset();
        GridTest::TearDown();
    }
    void shapeGrid() override {
        grid->SetBounds(0, 0, 800, 600);
        grid->SetGridType(gtExcel);
        grid->SetRows(kRecords + 2);
        grid->SetCols(6);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoShowExcelTitle)
                             .Include(kgoEditing)
                             .Include(kgoMultiSelect)
                             .Include(kgoAutoSelectCol)
                             .Include(kgoSorting)
                             .Include(kgoShowFilter));
    }
    void fillSheet() {
        const char16_t* titles[] = {u"地区", u"编号", u"金额", u"数量", u"小计", u"标记"};
        for (int c = 0; c < 6; ++c) grid->Cells(0, c)->SetText(titles[c]);
        for (int r = 1; r <= kRecords; ++r) {
            grid->Cells(r, kRegionCol)->SetText(kRegions[r % 4]);
            grid->Cells(r, 1)->SetText(IntToStr(r));
            grid->Cells(r, kAmountCol)->SetText(IntToStr(amountOf(r)));
            grid->Cells(r, kQtyCol)->SetText(IntToStr(qtyOf(r)));
            grid->Cells(r, kProductCol)->SetText(u"=C" + IntToStr(r + 1) + u"*D" + IntToStr(r + 1));
            grid->Cells(r, kTagCol)->SetText(alphaRecord(r) ? u"alpha" : u"beta");
        }
        for (const int c : {kAmountCol, kQtyCol, kProductCol}) {
            const WideString letter(1, static_cast<char16_t>(u'A' + c));
            grid->Cells(kTotalRow, c)
                ->SetText(u"=SUM(" + letter + u"2:" + letter + IntToStr(kRecords + 1) + u")");
            grid->GetColumns(c)->SetFormulaType(TFormulaType::ftSum);
        }
        grid->SetFixRowCount(1);
        grid->SetSortBeginRow(1);
        grid->SetSortEndRow(kRecords);
        grid->SetFilterBeginRow(1);
        grid->SetFilterEndRow(kRecords);
        amountSum = qtySum = productSum = 0;
        for (int r = 1; r <= kRecords; ++r) {
            amountSum += amountOf(r);
            qtySum += qtyOf(r);
            productSum += static_cast<long long>(amountOf(r)) * qtyOf(r);
        }
    }

    std::string text(int Row, int Col) const {
        const TCellInfo* cell = grid->PeekCell(Row, Col);
        return cell ? Utf16ToUtf8(cell->GetText()) : std::string();
    }
    std::string value(int Row, int Col) const {
        const TCellInfo* cell = grid->PeekCell(Row, Col);
        return cell ? Utf16ToUtf8(VarToStr(cell->GetFormulaValue())) : std::string();
    }
    int rowType(int Row) const { return grid->GetRowInfos()[static_cast<std::size_t>(Row)].RowType; }
    bool rowShown(int Row) const { return grid->GetRowInfos()[static_cast<std::size_t>(Row)].Height > 0; }
    int lastRow() const { return grid->GetRows() - 1; }
    // The user's own total row: the last row of the sheet.
    std::vector<std::string> totals() const {
        return {value(lastRow(), kAmountCol), value(lastRow(), kQtyCol), value(lastRow(), kProductCol)};
    }
    std::vector<std::string> rightTotals() const {
        return {std::to_string(amountSum), std::to_string(qtySum), std::to_string(productSum)};
    }
    // The records as "number/amount/quantity/region/tag" lines, sorted.
    std::vector<std::string> records() const {
        std::vector<std::string> out;
        for (int r = 0; r < grid->GetRows(); ++r)
            if (rowType(r) == 0 && text(r, 1) != "编号" && !text(r, 1).empty())
                out.push_back(text(r, 1) + "/" + text(r, kAmountCol) + "/" + text(r, kQtyCol) + "/" +
                              text(r, kRegionCol) + "/" + text(r, kTagCol));
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every cell's text, row by row.
    std::vector<std::string> sheet() const {
        std::vector<std::string> out;
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetCols(); ++c) out.push_back(text(r, c));
        return out;
    }
    int findRow(int Type, int From = 0) const {
        for (int r = From; r < grid->GetRows(); ++r)
            if (rowType(r) == Type) return r;
        return -1;
    }

    HWND gridWindow() { return grid->GetHandle(); }
    HWND colBand() { return grid->GetColTitlePanel()->GetHandle(); }
    TPoint inside(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TPoint colTitle(int Col) {
        const TRect c = grid->GetCellRect(0, Col);
        return TPoint{(c.Left + c.Right) / 2, 8};
    }
    // A click that stays single: the double-click time passes first.
    void click(HWND Window, TPoint P, TShiftState Shift = 0) {
        TestInput::AdvanceTime(600);
        TestInput::Click(Window, P, mbLeft, Shift);
        TestInput::AdvanceTime(600);
    }
    // A drag from one cell through others, the selection timer ticking at each.
    void drag(const std::vector<std::pair<int, int>>& Cells) {
        TestInput::AdvanceTime(600);
        TestInput::MouseDown(gridWindow(), inside(Cells.front().first, Cells.front().second));
        for (std::size_t i = 1; i < Cells.size(); ++i) {
            TestInput::MouseMove(gridWindow(), inside(Cells[i].first, Cells[i].second));
            TestInput::AdvanceTime(70);
        }
        TestInput::MouseUp(gridWindow(), inside(Cells.back().first, Cells.back().second));
    }

    // Chooses "custom" from a column's filter menu and answers the dialog
    // with Condition1 = Value, as a person fills it in.
    void customFilter(int Col, int Condition, std::u16string_view Value) {
        Application->OnIdle = [Condition, Value, busy = false](TObject*, bool&) mutable {
            if (busy) return;  // the input below runs the loop again
            busy = true;
            for (int i = 0; i < Screen->GetFormCount(); ++i) {
                auto* d = dynamic_cast<TfrmCustomFilter*>(Screen->GetForms(i));
                if (!d || !(d->GetFormState() & fsModal) || d->GetModalResult() != mrNone) continue;
                TestInput::Click(d->cbbOption1->GetHandle(), TPoint{10, d->cbbOption1->GetHeight() / 2});
                TestInput::KeyPress(VK_HOME);
                for (int k = 0; k < Condition; ++k) TestInput::KeyPress(VK_DOWN);
                TestInput::KeyPress(VK_RETURN);
                TestInput::Click(d->edtValue1->GetHandle(), TPoint{4, d->edtValue1->GetHeight() / 2});
                TestInput::TypeText(Value);
                TestInput::Click(d->btnOK->GetHandle(), TPoint{8, d->btnOK->GetHeight() / 2});
                if (d->GetModalResult() == mrNone) d->SetModalResult(mrCancel);
            }
            busy = false;
        };
        PopupMenuService::SetChooser([](TPopupMenu* Menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < Menu->GetItems()->GetCount(); ++i)
                if (Menu->GetItems()->GetItems(i)->GetTag() == ftCustom) return Menu->GetItems()->GetItems(i);
            return nullptr;
        });
        const TRect r = grid->GetColTitlePanel()->ColTitleRect(Col);
        TBitmap* glyph = grid->GetColTitlePanel()->GetFilterDownBmp();
        click(colBand(), TPoint{r.Right - 3 - glyph->GetWidth() / 2, r.Bottom - 3 - glyph->GetHeight() / 2});
        Application->OnIdle = nullptr;
    }

    long long amountSum = 0, qtySum = 0, productSum = 0;
};

// ---- Selections on a grouped sheet ----

// Whatever the way a selection is made, it holds the cells chosen and no
// others; Delete then clears the shown data cells among them and nothing
// else: not the hidden records, not the group rows, not the grouped keys.
TEST_F(SalesSheetInputTest, SelectionsOnAGroupedSheetStayInTheCellsChosen) {
    struct Case {
        const char* name;
        bool openGroups;
        // Makes the selection; answers the block the person chose.
        std::function<TGridRegion()> select;
    };
    // The last record of the first group and the first of the second, around
    // the footer and the header between them, brought on screen.
    int above = -1, below = -1;
    const auto around = [&] {
        const int footer = findRow(2);
        above = footer - 1;
        below = footer + 2;
        EXPECT_EQ(rowType(footer + 1), 1);
        grid->ShowCell(below + 3, 0);
        grid->ShowCell(above - 3, 0);
    };
    const Case cases[] = {
        {"a title click on the closed outline", false,
         [&] {
             click(gridWindow(), inside(0, 1));  // the grid has the keys
             click(colBand(), colTitle(kQtyCol));
             return TGridRegion{0, kQtyCol, lastRow(), kQtyCol};
         }},
        {"a drag down one column across a footer and a header", true,
         [&] {
             around();
             // The header row between, where no cell of it is chosen, keeps its look.
             const auto headerPixel = [&] {
                 const TRect r = grid->GetCellRect(below - 1, kTagCol);
                 TCanvas canvas(GetBackingSurface(gridWindow()));
                 return canvas.GetPixel(r.Right - 6, (r.Top + r.Bottom) / 2);
             };
             const TColor plain = headerPixel();
             drag({{above, kAmountCol},
                   {above + 1, kAmountCol},
                   {above + 2, kAmountCol},
                   {below, kAmountCol}});
             EXPECT_EQ(headerPixel(), plain);
             return TGridRegion{above, kAmountCol, below, kAmountCol};
         }},
        {"Shift+Down across a footer and a header", true,
         [&] {
             around();
             click(gridWindow(), inside(above, kQtyCol));
             for (int r = above; r < below; ++r) TestInput::KeyPress(VK_DOWN, ssShift);
             return TGridRegion{above, kQtyCol, below, kQtyCol};
         }},
        {"a Shift click across a footer and a header", true,
         [&] {
             around();
             click(gridWindow(), inside(above, 1));
             click(gridWindow(), inside(below, kAmountCol), ssShift);
             return TGridRegion{above, 1, below, kAmountCol};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        fillSheet();
        ASSERT_TRUE(grid->Group(u"0", -1, true));
        if (c.openGroups) grid->ExpandAllNode();
        const TGridRegion chosen = c.select();
        ASSERT_EQ(grid->GetSelection(), chosen);
        const std::vector<std::string> before = sheet();  // after the click's sort

        TestInput::KeyPress(VK_DELETE);
        const std::vector<std::string> after = sheet();
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int col = 0; col < grid->GetCols(); ++col) {
                const bool cleared = r >= chosen.FirstRow && r <= chosen.LastRow && col >= chosen.FirstCol &&
                                     col <= chosen.LastCol && rowShown(r) && rowType(r) == 0 &&
                                     col != kRegionCol;
                const std::size_t at = static_cast<std::size_t>(r * grid->GetCols() + col);
                EXPECT_EQ(after[at], cleared ? "" : before[at]) << "row " << r << ", column " << col;
            }
    }
}

// ---- Totals through grouping ----

// The user's total row sums every record while grouped, after sorting by a
// title click while grouped, and after ungrouping, where its ranges read as
// they were written.
TEST_F(SalesSheetInputTest, UserTotalsCoverEveryRecordThroughGroupSortAndUngroup) {
    const std::vector<std::string> written = {text(kTotalRow, kAmountCol), text(kTotalRow, kQtyCol),
                                              text(kTotalRow, kProductCol)};
    const std::vector<std::string> data = records();
    EXPECT_EQ(totals(), rightTotals());

    ASSERT_TRUE(grid->Group(u"0", -1, true));
    EXPECT_EQ(totals(), rightTotals()) << "grouped";
    const int grand = lastRow() - 1;
    ASSERT_EQ(rowType(grand), 3);
    EXPECT_EQ(value(grand, kAmountCol), std::to_string(amountSum));

    for (const int col : {kAmountCol, kAmountCol, kQtyCol}) {
        click(colBand(), colTitle(col));  // sorts, and so regroups
        ASSERT_TRUE(grid->GetGrouped());
        EXPECT_EQ(totals(), rightTotals()) << "sorted by column " << col;
    }

    grid->CancelGroup();
    EXPECT_EQ(grid->GetRows(), kRecords + 2);
    EXPECT_EQ((std::vector<std::string>{text(kTotalRow, kAmountCol), text(kTotalRow, kQtyCol),
                                        text(kTotalRow, kProductCol)}),
              written);
    EXPECT_EQ(totals(), rightTotals()) << "ungrouped";
    EXPECT_EQ(records(), data);
    for (int r = 1; r <= kRecords; ++r)
        ASSERT_EQ(value(r, kProductCol),
                  std::to_string(std::stoll(text(r, kAmountCol)) * std::stoll(text(r, kQtyCol))))
            << r;
}

// ---- The grand footer ----

// Closing every group leaves the top-level headers and the grand totals.
TEST_F(SalesSheetInputTest, GrandFooterShowsWithEveryGroupClosed) {
    ASSERT_TRUE(grid->Group(u"0", -1, true));
    const int grand = findRow(3);
    ASSERT_GE(grand, 0);
    const auto shownRows = [&] {
        std::string out;
        for (int r = 0; r < grid->GetRows(); ++r)
            if (rowShown(r)) out += "DHFG"[rowType(r)];
        return out;
    };
    // The title, four closed regions, the grand footer, the user's total.
    EXPECT_EQ(shownRows(), "DHHHHGD") << "as grouped";
    grid->ExpandAllNode();
    grid->CloseAllNode();
    EXPECT_EQ(shownRows(), "DHHHHGD") << "every node closed";
    // A node opened and closed again by its box.
    const int first = findRow(1);
    const TRect r = grid->GetCellRect(first, 0);
    for (int i = 0; i < 2; ++i) click(gridWindow(), TPoint{r.Left + 8, r.Top + 8});
    EXPECT_EQ(shownRows(), "DHHHHGD") << "a node opened and closed";
    EXPECT_EQ(value(grand, kQtyCol), std::to_string(qtySum));
}

// ---- Records deleted by keys ----

// Records deleted with Ctrl+Del take the sort and filter range with them: a
// title click, a descending sort, a filter or a grouping then works on the
// records that are left, and the total row below keeps summing them.
TEST_F(SalesSheetInputTest, SortFilterAndGroupAfterDeletedRecordsLeaveTheTotalRow) {
    struct Case {
        const char* name;
        std::vector<int> deleted;  // rows a Ctrl+Del takes, in turn
        std::function<void()> act;
        bool grouped;
        bool filtered;  // the totals then sum the records left shown
    };
    const Case cases[] = {
        {"two deletions, then a title click",
         {5, 10},
         [&] { click(colBand(), colTitle(kAmountCol)); },
         false,
         false},
        {"one deletion, then a descending sort",
         {7},
         [&] {
             click(colBand(), colTitle(kAmountCol));
             click(colBand(), colTitle(kAmountCol));
             EXPECT_FALSE(grid->GetSortingColASC());
         },
         false,
         false},
        {"one deletion, then a filter", {3}, [&] { customFilter(kTagCol, fcEquals, u"alpha"); }, false, true},
        {"two deletions, then grouping",
         {1, 2},
         [&] { ASSERT_TRUE(grid->Group(u"0", -1, true)); },
         true,
         false},
        {"the first record and then the last one, then a title click",
         {1, kRecords - 1},
         [&] { click(colBand(), colTitle(kQtyCol)); },
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        fillSheet();
        MessageBoxService::Reset();
        grid->SetOptions(grid->GetOptions().Include(kgoCanDelete));
        long long amounts = amountSum, quantities = qtySum, products = productSum;
        for (const int row : c.deleted) {
            grid->ShowCell(row, 1);
            click(gridWindow(), inside(row, 1));
            ASSERT_EQ(grid->GetRealRow(), row);
            const int record = std::stoi(text(row, 1));
            amounts -= amountOf(record);
            quantities -= qtyOf(record);
            products -= static_cast<long long>(amountOf(record)) * qtyOf(record);
            TestInput::KeyPress(VK_DELETE, ssCtrl);
        }
        const int kept = kRecords - static_cast<int>(c.deleted.size());
        ASSERT_EQ(grid->GetRows(), kept + 2);
        const int total = kept + 1;
        const std::vector<std::string> sums = {std::to_string(amounts), std::to_string(quantities),
                                               std::to_string(products)};
        ASSERT_EQ(totals(), sums);
        const std::string sumText = "=SUM(C2:C" + std::to_string(total) + ")";
        ASSERT_EQ(text(total, kAmountCol), sumText);
        const std::vector<std::string> left = records();

        MessageBoxService::Reset();  // the deletions' questions
        c.act();
        EXPECT_TRUE(MessageBoxService::Records().empty());
        EXPECT_EQ(grid->GetUpdateCount(), 0);
        if (c.filtered) {
            long long shownAmounts = 0, shownQuantities = 0, shownProducts = 0;
            for (int r = 1; r < lastRow(); ++r) {
                if (!rowShown(r)) continue;
                EXPECT_EQ(text(r, kTagCol), "alpha") << r;
                const long long amount = std::stoll(text(r, kAmountCol)), qty = std::stoll(text(r, kQtyCol));
                shownAmounts += amount;
                shownQuantities += qty;
                shownProducts += amount * qty;
            }
            EXPECT_EQ(totals(),
                      (std::vector<std::string>{std::to_string(shownAmounts), std::to_string(shownQuantities),
                                                std::to_string(shownProducts)}));
        } else {
            EXPECT_EQ(totals(), sums);
        }
        EXPECT_EQ(rowType(lastRow()), 0);
        EXPECT_TRUE(rowShown(lastRow()));
        EXPECT_EQ(text(0, kAmountCol), "金额");
        EXPECT_EQ(records(), left);
        if (!c.grouped) {
            EXPECT_EQ(lastRow(), total);
            EXPECT_EQ(text(total, kAmountCol), sumText);
        } else {
            EXPECT_EQ(rowType(lastRow() - 1), 3);  // the grand footer closes the records
        }
        // Every record's product reads its own row; the first that does not is named.
        for (int r = 1; r < lastRow(); ++r) {
            if (rowType(r) != 0) continue;
            const std::string own = "=C" + std::to_string(r + 1) + "*D" + std::to_string(r + 1);
            if (text(r, kProductCol) != own) {
                ADD_FAILURE() << "row " << r << " reads " << text(r, kProductCol);
                break;
            }
            if (c.filtered && !rowShown(r)) continue;  // a hidden row's cells read as 0
            const std::string product =
                std::to_string(std::stoll(text(r, kAmountCol)) * std::stoll(text(r, kQtyCol)));
            if (value(r, kProductCol) != product) {
                ADD_FAILURE() << "row " << r << " shows " << value(r, kProductCol) << ", not " << product;
                break;
            }
        }
    }
}

// ---- A filter hiding the focus ----

// Typing after a filter hid the focus row lands in a shown cell, or, with
// no shown cell to go to, nowhere; the hidden cell keeps its value.
TEST_F(SalesSheetInputTest, FilterHidingTheFocusRowKeepsTypingOutOfHiddenCells) {
    struct Case {
        const char* name;
        std::u16string value;  // the tag the filter keeps
        bool wholeSheet;       // the filter range takes the title and total rows too
        int focusRow;          // where the focus is after the filter
        bool shown;            // and whether that row shows
    };
    // Record 1 is "beta"; the first "alpha" after it is record 3.
    const Case cases[] = {
        {"alpha rows remain below", u"alpha", false, 3, true},
        {"no row remains", u"gamma", true, 1, false},
        // The title and total rows lie outside the filter's range: the focus
        // stays on its hidden record rather than land on either.
        {"no record remains", u"gamma", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        fillSheet();
        if (c.wholeSheet) {
            grid->SetFilterBeginRow(0);
            grid->SetFilterEndRow(-1);
        }
        click(gridWindow(), inside(1, kAmountCol));
        ASSERT_EQ(grid->GetRealRow(), 1);
        const std::vector<std::string> before = sheet();
        customFilter(kTagCol, fcEquals, c.value);
        ASSERT_EQ(grid->GetColumns(kTagCol)->GetFilterType(), ftCustom);
        EXPECT_FALSE(rowShown(1));
        EXPECT_EQ(grid->GetRealRow(), c.focusRow);
        EXPECT_EQ(grid->GetRealCol(), kAmountCol);

        EXPECT_EQ(rowShown(c.focusRow), c.shown);

        TestInput::TypeText(u"5");
        if (!c.shown) TestInput::KeyPress(VK_DELETE);  // nor is a hidden focus cell cleared
        TestInput::KeyPress(VK_RETURN);
        std::vector<std::string> expected = before;
        if (c.shown) expected[static_cast<std::size_t>(c.focusRow * grid->GetCols() + kAmountCol)] = "5";
        EXPECT_EQ(sheet(), expected);
    }
}

}  // namespace
}  // namespace kiv
