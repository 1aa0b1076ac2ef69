// Compound rows of the designer's inspector: each of the 20 opens into its
// children in table order below it, filled from the page's object, and
// closes again; the parent's text never changes; the Options children are
// bold where they differ from a new grid's options; PhyMargin's defaults
// follow the unit; a position without a cell reads a scratch cell; two open
// rows close independently.
#include <gtest/gtest.h>

#include "designer/DesignGridPage.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "tests/designer/DesignPagesTestUtil.h"

namespace kiv::test {
namespace {

using ExpandRowsTest = DesignPagesTest;

// Maps a TDesignPage to that page's inspector on the form. Report, and any value the switch does
// not list, falls through to the final return and gets the report inspector. The test fixture
// argument is not used.
TInspector& expandPageOf(DesignPagesTest&, TfrmInspForm& Form, TDesignPage Page) {
    switch (Page) {
        case TDesignPage::Cell:
            return *Form.CellInspector;
        case TDesignPage::Column:
            return *Form.ColumnInspector;
        case TDesignPage::Grid:
            return *Form.GridInspector;
        case TDesignPage::Report:
            break;
    }
    return *Form.ReportInspector;
}

// Focus is put on cell (1,1) first, so the cell page has a real cell to read. For each of the 20
// groups, the test checks the parent's text, opens the group, checks each child's row and caption,
// then closes it again. Because each group is closed before the next one is opened, every group
// starts from the same row count.
TEST_F(ExpandRowsTest, EachCompoundRowOpensBelowItselfInTableOrderAndCloses) {
    grid().SetFocusCell(1, 1);
    ASSERT_EQ(ExpandGroups().size(), 20u);
    for (const TExpandGroup& group : ExpandGroups()) {
        SCOPED_TRACE(Utf16ToUtf8(group.Parent));
        TInspector& page = expandPageOf(*this, *d->FInspectorForm, group.Page);
        // The row count is taken with the group closed. Opening must then add exactly
        // Children.size() rows, and closing must bring the count back to this value.
        const int count = page.GetCount();
        const int parent = RowIndex(page, group.Parent);
        ASSERT_GE(parent, 0);
        const WideString text = page.GetItemValue(parent);
        EXPECT_EQ(text, WideString(1, u'(').append(group.Parent).append(u")"));
        ClickMark(page, group.Parent);
        // ClickMark on a closed parent opens it. The same call on an open parent closes it, as the
        // second ClickMark below shows.
        ASSERT_EQ(page.GetCount(), count + static_cast<int>(group.Children.size()));
        for (std::size_t i = 0; i < group.Children.size(); ++i) {
            // The children fill the rows directly after the parent, in table order. For example, a
            // parent at row 5 with four children puts them at rows 6, 7, 8 and 9.
            const int at = parent + 1 + static_cast<int>(i);
            EXPECT_EQ(page.GetProps()->Get(at), group.Children[i].Name);
            const WideString caption =
                group.Children[i].Caption ? group.Children[i].Caption : group.Children[i].Name;
            EXPECT_EQ(page.GetCaptions()->Get(at), caption);
        }
        EXPECT_EQ(page.GetItemValue(parent), text);
        // After the click the current item is still the parent, and its state reads open. After
        // the second click it reads closed, and the selection returns to the parent row.
        EXPECT_EQ(page.CurItem()->SetsState, ssOpen);
        ClickMark(page, group.Parent);
        EXPECT_EQ(page.GetCount(), count);
        EXPECT_EQ(page.GetItemIndex(), parent);
        EXPECT_EQ(page.CurItem()->SetsState, ssClose);
        EXPECT_EQ(page.GetItemValue(parent), text);
    }
}

TEST_F(ExpandRowsTest, OptionsShowTheGridsOptionsBoldWhereTheyDifferFromANewGrid) {
    // Sorting is switched on and Editing switched off. These are the only two options set away
    // from what the grid had, so exactly two children should differ from their defaults.
    TKivGridOptions options = grid().GetOptions();
    options.Include(kgoSorting).Exclude(kgoEditing);
    grid().SetOptions(options);
    ClickMark(gridPage(), u"Options");
    const int parent = RowIndex(gridPage(), u"Options");
    // Child names carry four leading spaces. Options has 32 children: kgoAlwaysShowButton is the
    // first row and kgoSorting the last.
    EXPECT_EQ(gridPage().GetProps()->Get(parent + 1), u"    kgoAlwaysShowButton");
    EXPECT_EQ(gridPage().GetProps()->Get(parent + 32), u"    kgoSorting");
    int bold = 0;
    for (int i = parent + 1; i <= parent + 32; ++i) {
        const TProp* prop = dynamic_cast<const TProp*>(gridPage().GetProps()->GetObject(i));
        // A child counts as bold when its Text differs from its DefaultText.
        if (prop->Text != prop->DefaultText()) ++bold;
    }
    EXPECT_EQ(bold, 2);
    EXPECT_EQ(Shown(gridPage(), u"kgoSorting"), u"True");
    EXPECT_EQ(Shown(gridPage(), u"kgoEditing"), u"False");
    // kgoCanCopy was not touched, so it shows its unchanged value of True.
    EXPECT_EQ(Shown(gridPage(), u"kgoCanCopy"), u"True");
}

TEST_F(ExpandRowsTest, PhyMarginDefaultsAreThirtyPixelsInTheGridsUnit) {
    struct Case {
        TUnitType Unit;
        const char16_t* Across;
        const char16_t* Down;
    } const cases[] = {
        {utPixel, u"30.00", u"30.00"},
        {utMillimeter, u"7.94", u"8.00"},
        {utInch, u"0.31", u"0.31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Unit));
        // Each unit converts the same 30-pixel default. In inches, 0.3125 is stored as the value
        // and shown rounded to two places as 0.31. The millimetre texts differ between the across
        // and down directions.
        grid().SetUnitType(c.Unit);
        ClickMark(gridPage(), u"PhyMargin");
        const int parent = RowIndex(gridPage(), u"PhyMargin");
        // Reads the default text of the child that sits Offset rows below PhyMargin. Offsets 1 to
        // 4 are bottom, left, right and top.
        const auto defaultOf = [&](int Offset) {
            return dynamic_cast<const TProp*>(gridPage().GetProps()->GetObject(parent + Offset))
                ->DefaultText();
        };
        EXPECT_EQ(defaultOf(1), c.Down);    // bottom
        EXPECT_EQ(defaultOf(2), c.Across);  // left
        EXPECT_EQ(defaultOf(3), c.Across);  // right
        EXPECT_EQ(defaultOf(4), c.Down);    // top
        if (c.Unit == utInch) {
            const TProp* left = dynamic_cast<const TProp*>(gridPage().GetProps()->GetObject(parent + 2));
            EXPECT_DOUBLE_EQ(left->DefaultValue.AsDouble(), 0.3125);
        }
        // PhyMargin is closed again, so the next unit's case starts with the group closed and its
        // children at the same offsets.
        ClickMark(gridPage(), u"PhyMargin");
    }
}

TEST_F(ExpandRowsTest, APositionWithoutACellShowsTheScratchCellAndMakesNone) {
    // Position (2,2) has no cell, as the assertion below confirms. Opening Frame and TextMargin
    // must read a scratch cell's values without creating a cell at that position.
    grid().SetFocusCell(2, 2);
    ASSERT_EQ(grid().PeekCell(2, 2), nullptr);
    ClickMark(cellPage(), u"Frame");
    ClickMark(cellPage(), u"TextMargin");
    EXPECT_EQ(grid().PeekCell(2, 2), nullptr);
    for (const char16_t* side : {u"BottomFrame", u"LeftFrame", u"RightFrame", u"TopFrame"})
        EXPECT_EQ(Shown(cellPage(), side), u"False") << Utf16ToUtf8(side);
    EXPECT_EQ(Shown(cellPage(), u"TextLMargin"), u"3");
    EXPECT_EQ(Shown(cellPage(), u"TextRMargin"), u"4");
}

TEST_F(ExpandRowsTest, TheChildrenReadTheirSources) {
    grid().SetFocusCell(1, 1);
    // The values are set on the cell, the column, the grid and the report beforehand. Each child
    // must then show its source's value rather than a default.
    TCellInfo* cell = grid().Cells(1, 1);
    cell->SetLeftFrame(true);
    cell->SetTopFrameWidth(3);
    cell->SetRightFrameStyle(psDash);
    TKivColumn* column = grid().GetColumns(1);
    column->GetTitle()->SetCaption(u"金额");
    column->SetGraphicTMargin(7);
    grid().SetGridType(gtInvoice);
    grid().SetLeftSpace(17);
    print().GetPageMargins().SetTop(22);
    print().GetReportTitle().SetAlign(taLeftJustify);
    struct Case {
        TInspector* Page;
        const char16_t* Parent;
        const char16_t* Child;
        const char16_t* Shown;
    } const cases[] = {
        {&cellPage(), u"Frame", u"LeftFrame", u"True"},
        {&cellPage(), u"Frame", u"RightFrame", u"False"},
        {&cellPage(), u"FrameWidth", u"TopFrameWidth", u"3"},
        {&cellPage(), u"FrameStyle", u"RightFrameStyle", u"psDash"},
        {&columnPage(), u"Title", u"Caption", u"金额"},
        {&columnPage(), u"Title", u"Font", u"(TFont)"},
        {&columnPage(), u"GraphicMargin", u"GraphicTMargin", u"7"},
        {&gridPage(), u"Space", u"LeftSpace", u"17"},
        {&reportPage(), u"PageMargins", u"PageMargins_Top", u"22"},
        {&reportPage(), u"ReportTitle", u"ReportTitle_Align", u"taLeftJustify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Child));
        // A parent is opened only while its child is still absent. Frame and Title each appear in
        // two cases, and a second click on the same parent would close it and hide the child.
        if (RowIndex(*c.Page, c.Child) < 0) ClickMark(*c.Page, c.Parent);
        EXPECT_EQ(Shown(*c.Page, c.Child), c.Shown);
    }
}

TEST_F(ExpandRowsTest, TwoOpenRowsCloseIndependently) {
    // Margin is opened, then Space is opened, then Margin is closed again. Margin's children must
    // go while Space's four children stay in place below Space.
    ClickMark(gridPage(), u"Margin");
    ClickMark(gridPage(), u"Space");
    ClickMark(gridPage(), u"Margin");
    EXPECT_EQ(RowIndex(gridPage(), u"LeftMargin"), -1);
    const int space = RowIndex(gridPage(), u"Space");
    EXPECT_EQ(gridPage().GetProps()->Get(space + 1), u"    BottomSpace");
    EXPECT_EQ(gridPage().GetProps()->Get(space + 4), u"    TopSpace");
    // A child's edit reaches the grid and leaves the parent's text.
    Commit(gridPage(), u"TopSpace", u"12");
    EXPECT_EQ(grid().GetTopSpace(), 12);
    EXPECT_EQ(Shown(gridPage(), u"Space"), u"(Space)");
}

TEST_F(ExpandRowsTest, AnotherSenderDoesNothing) {
    // The sender is an inspector that is not on the designer's form. The handler must leave both
    // the state and the row count as they were.
    TInspector stranger(nullptr);
    TSetsState state = ssClose;
    const int count = gridPage().GetCount();
    d->OnClickSetsPropEvent(&stranger, RowIndex(gridPage(), u"Options"), u"Options", state);
    EXPECT_EQ(state, ssClose);
    EXPECT_EQ(gridPage().GetCount(), count);
}

}  // namespace
}  // namespace kiv::test
