// The Grid page of the designer: every row committed as a person does reaches
// the design grid; Cols and Rows ask first; UnitType refreshes the pages; an
// option row sets exactly its bit; values the grid refuses or clamps, and
// texts a row cannot take; the font and picture editors; the refresh.
#include <gtest/gtest.h>

#include <functional>

#include "controls/KivPictureEditor.h"
#include "designer/DesignGridPage.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Dialogs.h"
#include "tests/designer/DesignPagesTestUtil.h"

namespace kiv::test {
namespace {

using GridPageTest = DesignPagesTest;

// What a committed row must leave in the grid: Read gives the property as a
// number (colours, ordinals and flags too) or, for texts and reals, as a
// variant compared by its text.
struct GridPageCase {
    // Name of the page row to commit, also used as the trace label and as the row whose text is
    // checked afterwards.
    const char16_t* Row;
    // Text committed into the row exactly as a person would type it, before any conversion by the
    // page.
    const char16_t* Typed;
    // Reads the property back from the grid; enums and set membership are cast to int or bool so
    // that VarToStr gives a comparable text.
    std::function<Variant(const TCustomKivGrid&)> Read;
    // Value the grid must hold afterwards, compared through VarToStr, so 1.5 and the double the
    // getter returns meet as the same text.
    Variant Expected;
    const char16_t* Shown;  // the row's text afterwards
};

// Each entry is committed in order against one shared grid, so an entry may rely on those before
// it; GridType stays last because it changes which margins the grid takes, and moving it earlier
// would alter what the margin rows read back.
const GridPageCase kGridPageCases[] = {
    {u"AutoShowBlobField", u"True", [](auto& g) { return Variant(g.GetAutoShowBlobField()); }, Variant(true),
     u"True"},
    {u"BackColor", u"clRed", [](auto& g) { return Variant(g.GetBackColor()); }, Variant(clRed), u"clRed"},
    {u"BorderStyle", u"bsNone", [](auto& g) { return Variant(static_cast<int>(g.GetBorderStyle())); },
     Variant(0), u"bsNone"},
    {u"Color", u"clYellow", [](auto& g) { return Variant(g.GetColor()); }, Variant(clYellow), u"clYellow"},
    {u"Ctl3D", u"False", [](auto& g) { return Variant(g.GetCtl3D()); }, Variant(false), u"False"},
    {u"CurrencyCellWidth", u"15", [](auto& g) { return Variant(g.GetCurrencyCellWidth()); }, Variant(15),
     u"15"},
    {u"CurrencyDecimalSeparatorColor", u"clBlue",
     [](auto& g) { return Variant(g.GetDecimalSeparatorColor()); }, Variant(clBlue), u"clBlue"},
    {u"CurrencyDigits", u"3", [](auto& g) { return Variant(g.GetCurrencyDigits()); }, Variant(3), u"3"},
    {u"CurrencySeparatorColor", u"clLime", [](auto& g) { return Variant(g.GetCurrencySeparatorColor()); },
     Variant(clLime), u"clLime"},
    {u"CurrencySymbol", u"￥", [](auto& g) { return Variant(g.GetCurrencySymbol()); },
     Variant(WideString(u"￥")), u"￥"},
    {u"CurrencyThousandSeparatorColor", u"clNavy",
     [](auto& g) { return Variant(g.GetThousandSeparatorColor()); }, Variant(clNavy), u"clNavy"},
    {u"Cursor", u"crHandPoint", [](auto& g) { return Variant(g.GetCursor()); }, Variant(-21), u"crHandPoint"},
    {u"DefaultColWidth", u"75", [](auto& g) { return Variant(g.GetDefaultColWidth()); }, Variant(75), u"75"},
    {u"DefaultRowHeight", u"22", [](auto& g) { return Variant(g.GetDefaultRowHeight()); }, Variant(22),
     u"22"},
    {u"ExportHiddenCol", u"False", [](auto& g) { return Variant(g.GetExportHiddenCol()); }, Variant(false),
     u"False"},
    {u"ExportHiddenRow", u"False", [](auto& g) { return Variant(g.GetExportHiddenRow()); }, Variant(false),
     u"False"},
    {u"FilterBeginRow", u"1", [](auto& g) { return Variant(g.GetFilterBeginRow()); }, Variant(1), u"1"},
    {u"FilterEndRow", u"2", [](auto& g) { return Variant(g.GetFilterEndRow()); }, Variant(2), u"2"},
    {u"FixColCount", u"1", [](auto& g) { return Variant(g.GetFixColCount()); }, Variant(1), u"1"},
    {u"FixRowCount", u"2", [](auto& g) { return Variant(g.GetFixRowCount()); }, Variant(2), u"2"},
    {u"FocusColor", u"clAqua", [](auto& g) { return Variant(g.GetFocusColor()); }, Variant(clAqua),
     u"clAqua"},
    {u"FooterRows", u"1", [](auto& g) { return Variant(g.GetFooterRows()); }, Variant(1), u"1"},
    {u"HorzScrollTracking", u"True", [](auto& g) { return Variant(g.GetHorzScrollTracking()); },
     Variant(true), u"True"},
    {u"IncludeHiddenData", u"True", [](auto& g) { return Variant(g.GetIncludeHiddenData()); }, Variant(true),
     u"True"},
    {u"LineColor", u"clMaroon", [](auto& g) { return Variant(g.GetLineColor()); }, Variant(clMaroon),
     u"clMaroon"},
    {u"LockBackGround", u"False", [](auto& g) { return Variant(g.GetLockBackGround()); }, Variant(false),
     u"False"},
    {u"MoveDirEnter", u"mdRight", [](auto& g) { return Variant(static_cast<int>(g.GetMoveDirEnter())); },
     Variant(static_cast<int>(mdRight)), u"mdRight"},
    {u"ResizeColOnRow", u"2", [](auto& g) { return Variant(g.GetResizeColOnRow()); }, Variant(2), u"2"},
    {u"ResizeRowOnCol", u"3", [](auto& g) { return Variant(g.GetResizeRowOnCol()); }, Variant(3), u"3"},
    {u"RTFLineSpace", u"1.5", [](auto& g) { return Variant(g.GetRTFLineSpace()); }, Variant(1.5), u"1.50"},
    {u"ShadowColor", u"clGray", [](auto& g) { return Variant(g.GetShadowColor()); }, Variant(clGray),
     u"clGray"},
    {u"ShowGroupFooter", u"False", [](auto& g) { return Variant(g.GetShowGroupFooter()); }, Variant(false),
     u"False"},
    {u"ShowHint", u"False", [](auto& g) { return Variant(g.GetShowHint()); }, Variant(false), u"False"},
    {u"ShowPagesLine", u"True", [](auto& g) { return Variant(g.GetShowPagesLine()); }, Variant(true),
     u"True"},
    {u"SortBeginRow", u"1", [](auto& g) { return Variant(g.GetSortBeginRow()); }, Variant(1), u"1"},
    {u"SortEndRow", u"3", [](auto& g) { return Variant(g.GetSortEndRow()); }, Variant(3), u"3"},
    {u"TileBackGround", u"True", [](auto& g) { return Variant(g.GetTileBackGround()); }, Variant(true),
     u"True"},
    {u"TitleColor", u"clSilver", [](auto& g) { return Variant(g.GetTitleColor()); }, Variant(clSilver),
     u"clSilver"},
    {u"TitleHeight", u"25", [](auto& g) { return Variant(g.GetTitleHeight()); }, Variant(25), u"25"},
    {u"TitleLineColor", u"clBlack", [](auto& g) { return Variant(g.GetTitleLineColor()); }, Variant(clBlack),
     u"clBlack"},
    {u"TitleRows", u"1", [](auto& g) { return Variant(g.GetTitleRows()); }, Variant(1), u"1"},
    {u"TitleWidth", u"50", [](auto& g) { return Variant(g.GetTitleWidth()); }, Variant(50), u"50"},
    {u"VertScrollTracking", u"True", [](auto& g) { return Variant(g.GetVertScrollTracking()); },
     Variant(true), u"True"},
    // The compound rows' children, dispatched by name like any other row.
    {u"LeftMargin", u"40", [](auto& g) { return Variant(g.GetLeftMargin()); }, Variant(40), u"40"},
    {u"TopMargin", u"41", [](auto& g) { return Variant(g.GetTopMargin()); }, Variant(41), u"41"},
    {u"RightMargin", u"42", [](auto& g) { return Variant(g.GetRightMargin()); }, Variant(42), u"42"},
    {u"BottomMargin", u"43", [](auto& g) { return Variant(g.GetBottomMargin()); }, Variant(43), u"43"},
    {u"LeftSpace", u"11", [](auto& g) { return Variant(g.GetLeftSpace()); }, Variant(11), u"11"},
    {u"TopSpace", u"12", [](auto& g) { return Variant(g.GetTopSpace()); }, Variant(12), u"12"},
    {u"RightSpace", u"13", [](auto& g) { return Variant(g.GetRightSpace()); }, Variant(13), u"13"},
    {u"BottomSpace", u"14", [](auto& g) { return Variant(g.GetBottomSpace()); }, Variant(14), u"14"},
    {u"PhyLeftMargin", u"20", [](auto& g) { return Variant(g.GetLeftMargin()); }, Variant(20), u"20.00"},
    {u"PhyTopMargin", u"21", [](auto& g) { return Variant(g.GetTopMargin()); }, Variant(21), u"21.00"},
    {u"PhyRightMargin", u"22", [](auto& g) { return Variant(g.GetRightMargin()); }, Variant(22), u"22.00"},
    {u"PhyBottomMargin", u"23", [](auto& g) { return Variant(g.GetBottomMargin()); }, Variant(23), u"23.00"},
    {u"kgoRowSelect", u"True", [](auto& g) { return Variant(g.GetOptions().Contains(kgoRowSelect)); },
     Variant(true), u"True"},
    {u"kgoEditing", u"False", [](auto& g) { return Variant(g.GetOptions().Contains(kgoEditing)); },
     Variant(false), u"False"},
    // Last: the grid type changes which margins the grid takes.
    {u"GridType", u"gtGrid", [](auto& g) { return Variant(static_cast<int>(g.GetGridType())); },
     Variant(static_cast<int>(gtGrid)), u"gtGrid"},
};

// Drives every table entry through the page's commit path and checks three effects per row: the
// grid's value, the row's displayed text and the designer's modified flag.
TEST_F(GridPageTest, EveryRowCommittedReachesTheGrid) {
    // Compound parents are clicked first so that their child rows (margins, spaces, options) are
    // on the page for Commit and Shown to find by name.
    for (const char16_t* parent : {u"Margin", u"Space", u"PhyMargin", u"Options"})
        ClickMark(gridPage(), parent);
    for (const GridPageCase& c : kGridPageCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        // Cleared before each commit so the EXPECT_TRUE below proves that this row's own commit
        // set the flag, not an earlier one.
        d->FModified = false;
        Commit(gridPage(), c.Row, c.Typed);
        EXPECT_EQ(VarToStr(c.Read(grid())), VarToStr(c.Expected));
        // The shown text may differ from the typed one: RTFLineSpace "1.5" comes back as "1.50",
        // and a Phy margin typed as "20" shows as "20.00".
        EXPECT_EQ(Shown(gridPage(), c.Row), c.Shown);
        EXPECT_TRUE(d->GetModified());
    }
}

// Every plain row of the page and every child of its compound rows has a
// dispatch key, and every key but the editor rows' names a row.
TEST_F(GridPageTest, TheTableCoversThePageRows) {
    // Same expansion as in the commit test, so the loop below also sees the children of the
    // compound rows.
    for (const char16_t* parent : {u"Margin", u"Space", u"PhyMargin", u"Options"})
        ClickMark(gridPage(), parent);
    // The dispatch table maps row keys to grid setters; both directions are checked, from page
    // rows to keys and from keys to page rows.
    const auto table = GridPageDispatch();
    for (int i = 0; i < gridPage().GetCount(); ++i) {
        const TProp* prop = dynamic_cast<const TProp*>(gridPage().GetProps()->GetObject(i));
        // Compound parents (dtSets) and editor rows (dtHasEditor) have no dispatch key, so they
        // are skipped rather than reported as missing.
        if (prop->DataType.Contains(dtSets) || prop->DataType.Contains(dtHasEditor)) continue;
        const WideString name = gridPage().GetProps()->Get(i);
        EXPECT_NE(FindDispatchRow(table, DispatchKey(name)), nullptr) << Utf16ToUtf8(name);
    }
    // Reverse check: a key with no row would be dead, so RowIndex must find each key among the
    // current page rows.
    for (const TDispatchRow<TCustomKivGrid>& row : table)
        EXPECT_GE(RowIndex(gridPage(), row.Key), 0) << Utf16ToUtf8(row.Key);
    // The refresh writes each key's row.
    for (const char16_t* name : GridPageRefreshOrder())
        EXPECT_NE(FindDispatchRow(table, DispatchKey(name)), nullptr) << Utf16ToUtf8(name);
}

// Checks that an option row adds or removes one set member and leaves every other option bit as it
// was.
TEST_F(GridPageTest, AnOptionRowSetsExactlyItsBit) {
    ClickMark(gridPage(), u"Options");
    // Bits are read as a whole word so that any stray change to another option makes the equality
    // below fail.
    const std::uint32_t before = grid().GetOptions().GetBits();
    // The check needs bit 13 clear at the start; with it already set, the True commit could not
    // show a change.
    ASSERT_FALSE(before & (1u << 13));
    Commit(gridPage(), u"kgoRowSelect", u"True");
    // kgoRowSelect is expected to map to bit 13 of the options word: exactly that bit is added.
    EXPECT_EQ(grid().GetOptions().GetBits(), before | (1u << 13));
    Commit(gridPage(), u"kgoRowSelect", u"False");
    // Committing False must restore the original word exactly, not just clear the bit.
    EXPECT_EQ(grid().GetOptions().GetBits(), before);
}

// A Cols commit asks first; answering No must undo the typed count on both the grid and the row,
// and leave the cell contents alone.
TEST_F(GridPageTest, ColsAnsweredNoPutsTheCountBackAndKeepsTheCells) {
    grid().Cells(1, 1)->SetText(u"kept");
    const int cols = grid().GetCols();
    // The queued answer is consumed by the next message box, so it has to be in place before
    // Commit triggers the prompt.
    MessageBoxService::QueueAnswer(IDNO);
    Commit(gridPage(), u"Cols", u"7");
    // Exactly one prompt: a second box would find no queued answer.
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    const auto& box = MessageBoxService::Records()[0];
    EXPECT_EQ(box.Text, u"该设置将会清空表格的内容，还要继续吗？");
    EXPECT_EQ(box.Caption, u"提示");
    // The flags are fixed by the test along with the exact text and caption of the prompt.
    EXPECT_EQ(box.Flags, 0x44u);
    EXPECT_EQ(grid().GetCols(), cols);
    EXPECT_EQ(Shown(gridPage(), u"Cols"), IntToStr(cols));
    EXPECT_EQ(grid().Cells(1, 1)->GetText(), u"kept");
    // The modified flag is still expected set after a No, even though neither the grid nor the row
    // kept the typed value.
    EXPECT_TRUE(d->GetModified());
}

// The cases run in order on one grid: after Cols becomes 7 the rows are still 4, then Rows 9
// leaves the columns at 7.
TEST_F(GridPageTest, ColsAndRowsAnsweredYesRebuildTheGrid) {
    struct Case {
        const char16_t* Row;
        const char16_t* Typed;
        int Cols, Rows;
    } const cases[] = {{u"Cols", u"7", 7, 4}, {u"Rows", u"9", 7, 9}};
    // Text put in a cell before the rebuild, to show that a Yes answer clears the cells.
    grid().Cells(1, 1)->SetText(u"gone");
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        // One Yes is queued per case because each count change prompts again.
        MessageBoxService::QueueAnswer(IDYES);
        Commit(gridPage(), c.Row, c.Typed);
        EXPECT_EQ(grid().GetCols(), c.Cols);
        EXPECT_EQ(grid().GetRows(), c.Rows);
        EXPECT_EQ(Shown(gridPage(), c.Row), c.Typed);
    }
    EXPECT_EQ(grid().Cells(1, 1)->GetText(), u"");
    // The refresh guard must be reset after the rebuild, otherwise later row commits would be
    // ignored, as the test at the end of this group shows.
    EXPECT_FALSE(d->FUpdatingInspector);
}

// A value the grid refuses or clamps does not stay on show: the row shows
// what the grid holds after the setter.
TEST_F(GridPageTest, ARefusedOrClampedValueShowsTheGridsValue) {
    // Asks marks the rows that raise the confirmation prompt; those get a Yes queued, so the
    // refusal comes from the grid and not from the person.
    struct Case {
        const char16_t* Row;
        const char16_t* Typed;
        bool Asks;
        const char16_t* Shown;
    } const cases[] = {
        {u"Cols", u"150", true, u"4"},         // more columns than a grid holds
        {u"Rows", u"-3", true, u"4"},          // a negative count
        {u"Rows", u"2000000000", true, u"4"},  // more cells than a grid can hold: the grid raises
        {u"TitleRows", u"99", false, u"4"},    // clamped to the rows there are
        {u"SortBeginRow", u"-5", false, u"0"},
        {u"DefaultRowHeight", u"0", false, u"18"},
        {u"GridType", u"7", false, u"gtInvoice"},  // no such grid type
        {u"BorderStyle", u"-1", false, u"bsSingle"},
        {u"PhyLeftMargin", u"12", false, u"12.00"},
        {u"PhyLeftMargin", u"-2", false, u"12.00"},  // a physical margin is never negative
    };
    // The PhyMargin parent is expanded so the PhyLeftMargin cases can find their row; the fixture
    // grid must start at 4 by 4, which the expected texts assume.
    ClickMark(gridPage(), u"PhyMargin");
    ASSERT_EQ(grid().GetCols(), 4);
    ASSERT_EQ(grid().GetRows(), 4);
    // Cases run in order, so the second PhyLeftMargin case sees the 12.00 that the first one set,
    // and -2 leaves it there.
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        if (c.Asks) MessageBoxService::QueueAnswer(IDYES);
        Commit(gridPage(), c.Row, c.Typed);
        EXPECT_EQ(Shown(gridPage(), c.Row), c.Shown);
    }
    // Even with Yes answered, none of the refused counts changed the grid size, and the
    // out-of-range GridType left the original type in place.
    EXPECT_EQ(grid().GetCols(), 4);
    EXPECT_EQ(grid().GetRows(), 4);
    EXPECT_EQ(grid().GetGridType(), gtInvoice);
    EXPECT_FALSE(d->FUpdatingInspector);
}

// A text the row cannot take changes nothing: neither the grid, nor the row,
// nor the modified flag.
TEST_F(GridPageTest, AnUnconvertibleTextChangesNothing) {
    // Texts that fail conversion for the row's type: an integer, a colour, a real, a count and an
    // enum name.
    struct Case {
        const char16_t* Row;
        const char16_t* Typed;
    } const cases[] = {
        {u"DefaultColWidth", u"wide"}, {u"FixColCount", u"1x"}, {u"BackColor", u"no colour"},
        {u"RTFLineSpace", u"lots"},    {u"Cols", u"abc"},       {u"GridType", u"gtNothing"},
    };
    // The grid is compared as saved bytes before and after, which catches a change to any stored
    // property, not only the committed one.
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        TMemoryStream before;
        grid().SaveToStream(&before, false, true);
        const WideString shown = Shown(gridPage(), c.Row);
        // For Cols the text "abc" fails before any prompt, which the empty message box record at
        // the end of the test confirms.
        Commit(gridPage(), c.Row, c.Typed);
        TMemoryStream after;
        grid().SaveToStream(&after, false, true);
        EXPECT_EQ(after.Bytes(), before.Bytes());
        EXPECT_EQ(Shown(gridPage(), c.Row), shown);
        // FModified is never cleared in this loop, so this also proves that no case before it set
        // the flag.
        EXPECT_FALSE(d->GetModified());
    }
    EXPECT_TRUE(MessageBoxService::Records().empty());
}

// Changing UnitType must refresh both the Grid page margins and the Column page widths into the
// new unit.
TEST_F(GridPageTest, UnitTypeShowsTheMarginsAndWidthsInTheNewUnit) {
    // A focused cell gives the Column page a column to show, so that its PhyWidth row has a value.
    grid().SetFocusCell(1, 1);
    ClickMark(gridPage(), u"PhyMargin");
    ASSERT_EQ(Shown(columnPage(), u"PhyWidth"), u"60.00");
    Commit(gridPage(), u"UnitType", u"utMillimeter");
    // The Column page follows: 60 pixels are 15.875 mm.
    EXPECT_EQ(Shown(columnPage(), u"PhyWidth"), u"15.88");
    EXPECT_EQ(grid().GetUnitType(), utMillimeter);
    EXPECT_TRUE(d->GetModified());
    // 30 pixels at 96 dpi: 7.9375 mm across, whole millimetres down.
    EXPECT_EQ(Shown(gridPage(), u"PhyLeftMargin"), u"7.94");
    EXPECT_EQ(Shown(gridPage(), u"PhyRightMargin"), u"7.94");
    EXPECT_EQ(Shown(gridPage(), u"PhyTopMargin"), u"8.00");
    EXPECT_EQ(Shown(gridPage(), u"UnitType"), u"utMillimeter");
    // Switching again to inches: 0.31 is 30 pixels at 96 dpi, 0.3125 inch, rounded to two
    // decimals.
    Commit(gridPage(), u"UnitType", u"utInch");
    EXPECT_EQ(Shown(gridPage(), u"PhyBottomMargin"), u"0.31");
    EXPECT_FALSE(d->FUpdatingInspector);
}

// Changes made straight on the grid, bypassing the page, must appear after UpdateGridProperty
// without calling any setter back.
TEST_F(GridPageTest, TheRefreshShowsTheGridAndFiresNoSetter) {
    grid().SetBackColor(clRed);
    grid().SetExportHiddenRow(false);
    TKivGridOptions options = grid().GetOptions();
    options.Include(kgoSorting);
    grid().SetOptions(options);
    ClickMark(gridPage(), u"Options");
    d->FModified = false;
    // Cleared just before, the modified flag would become set if the refresh fed its texts back
    // through the row setters.
    d->UpdateGridProperty();
    EXPECT_EQ(Shown(gridPage(), u"BackColor"), u"clRed");
    EXPECT_EQ(Shown(gridPage(), u"ExportHiddenRow"), u"False");
    EXPECT_EQ(Shown(gridPage(), u"kgoSorting"), u"True");
    EXPECT_FALSE(d->GetModified());
    EXPECT_FALSE(d->FUpdatingInspector);
    // The editor rows and the compound parents keep their texts.
    EXPECT_EQ(Shown(gridPage(), u"Font"), u"(TFont)");
    EXPECT_EQ(Shown(gridPage(), u"Options"), u"(Options)");
}

// While FUpdatingInspector is set, a row change is taken to come from a refresh and is dropped
// before reaching the grid.
TEST_F(GridPageTest, ARowChangeDuringARefreshIsIgnored) {
    d->FUpdatingInspector = true;
    Commit(gridPage(), u"DefaultColWidth", u"99");
    d->FUpdatingInspector = false;
    // 60 is the fixture grid's default column width; the 99 never reached it.
    EXPECT_EQ(grid().GetDefaultColWidth(), 60);
    EXPECT_FALSE(d->GetModified());
}

// Runs the Font row's editor once with Cancel and once with OK; the stub dialog writes a height of
// -24 in both cases, so only the return value decides.
TEST_F(GridPageTest, TheFontEditorTakesTheFontOnOkOnly) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        d->FModified = false;
        DialogService::SetHandler(TCommonDialogKind::Font, [ok](TDialogRequest& r) {
            auto* data = static_cast<TChooseFontData*>(r.Data);
            data->LogFont.lfHeight = -24;
            return ok;
        });
        // Height read before the editor runs, to prove that Cancel leaves the font untouched even
        // though the dialog data was written.
        const int before = grid().GetFont()->GetHeight();
        const int index = RowIndex(gridPage(), u"Font");
        gridPage().SetItemIndex(index);
        // EditBtnClick opens the editor for the selected row, so the item index must point at the
        // Font row first.
        gridPage().EditBtnClick(nullptr);
        EXPECT_EQ(grid().GetFont()->GetHeight(), ok ? -24 : before);
        EXPECT_EQ(d->GetModified(), ok);
    }
}

// The picture rows run the picture editor on the grid's picture; Cancel
// changes nothing.
TEST_F(GridPageTest, ThePictureEditorsTakeThePictureOnOkOnly) {
    using Getter = TPicture* (TCustomKivGrid::*)() const;
    struct Case {
        const char16_t* Row;
        Getter Picture;
    } const cases[] = {{u"BackGround", &TCustomKivGrid::GetBackGround},
                       {u"Scroll16Bitmap", &TCustomKivGrid::GetScroll16Bitmap},
                       {u"Scroll18Bitmap", &TCustomKivGrid::GetScroll18Bitmap}};
    // The form is shown so that it has a live window to receive the posted message while the modal
    // editor runs.
    d->Show();
    TfrmDesign* form = d.get();
    // The fixture's window procedure is saved here and put back once all cases are done.
    const auto originalProc = form->WindowProc;
    for (const Case& c : cases) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(Utf16ToUtf8(c.Row) + (ok ? " OK" : " Cancel"));
            d->FModified = false;
            // The editor's dialog is answered from the designer's queue once
            // its modal loop runs.
            form->WindowProc = [form, ok](TMessage& m) {
                // The private message only arrives once the editor's modal loop pumps messages,
                // when its dialog is already visible.
                if (m.Msg == WM_USER + 7) {
                    for (int i = 0; i < Screen->GetFormCount(); ++i) {
                        auto* dlg = dynamic_cast<TPictureEditorDlg*>(Screen->GetForms(i));
                        // Only a visible picture editor dialog is answered; other forms on screen
                        // are passed over.
                        if (!dlg || !dlg->GetVisible()) continue;
                        if (ok) {
                            TBitmap* b = dlg->GetPic()->GetBitmap();
                            // On OK the editor's picture gets a 16 by 18 bitmap, so a width of 16
                            // on the grid shows that the picture was taken.
                            b->SetSize(16, 18);
                        }
                        // The modal result ends the editor's loop, letting EditBtnClick return.
                        dlg->SetModalResult(ok ? mrOk : mrCancel);
                    }
                    return;
                }
                // Every other message gets the form's normal handling.
                form->WndProc(m);
            };
            // Posted before EditBtnClick because that call blocks in the modal loop; the message
            // waits in the queue until the loop runs.
            PostMessage(form->GetHandle(), WM_USER + 7, 0, 0);
            const int index = RowIndex(gridPage(), c.Row);
            gridPage().SetItemIndex(index);
            gridPage().EditBtnClick(nullptr);
            const TPicture* picture = (grid().*c.Picture)();
            // Width 0 after Cancel relies on the picture being empty before each run.
            EXPECT_EQ(picture->GetWidth(), ok ? 16 : 0);
            EXPECT_EQ(d->GetModified(), ok);
            // The next case starts from an empty picture again.
            (grid().*c.Picture)()->Assign(nullptr);
        }
    }
    // Restores the saved procedure so the rest of the fixture no longer goes through the lambda,
    // which captures this test's state.
    form->WindowProc = originalProc;
}

}  // namespace
}  // namespace kiv::test
