// Columns of a real grid: defaults, the setter family that writes into the
// records of existing cells only, limits shared with the cell setters, names
// unique ignoring case, widths and visibility in pixels and units, AutoWidth,
// Assign and the title.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "tests/grid/GridTestUtil.h"

using namespace kiv;

namespace {

// Test fixture whose grid sits on a form. The width tests depend on the grid having a window
// handle, unlike the unparented grid in WidthChangesNeedAWindowHandle, where SetWidth has no
// effect.
class ColumnTest : public kiv::test::GridTest<> {
protected:
    ColumnTest() : GridTest(kiv::test::GridHost::Form) {}

    // Returns the column by reference. The tests use indices 0 to 3.
    TKivColumn& column(int index) { return *grid->GetColumns(index); }
    // The Grid counter counts whole-grid repaints and the Cells counter counts per-cell redraws.
    // Tests only compare differences taken around a call, so the absolute values do not matter.
    int gridRepaints() const { return grid->GetRepaintCounts().Grid; }
    int cellRepaints() const { return grid->GetRepaintCounts().Cells; }
};

}  // namespace

// ---- Defaults ----

TEST_F(ColumnTest, NewColumnDefaults) {
    TKivColumn& c = column(1);
    EXPECT_EQ(c.GetColIndex(), 1);
    EXPECT_EQ(c.GetWidth(), 60);
    EXPECT_EQ(c.GetSavedWidth(), 60);
    EXPECT_TRUE(c.GetVisible());
    // A new column takes its back colour from the grid rather than from a fixed constant.
    EXPECT_EQ(c.GetBackColor(), grid->GetColor());
    EXPECT_TRUE(c.GetThousandSeparators());
    EXPECT_TRUE(c.GetDirectInput());
    EXPECT_EQ(c.GetIncrement(), 1.0L);
    EXPECT_EQ(c.GetImageIndex(), -1);
    EXPECT_EQ(c.GetDigits(), 2);
    EXPECT_EQ(c.GetComboItemHeight(), 13);
    EXPECT_EQ(c.GetBiasWidth(), 1);
    EXPECT_EQ(c.GetAlignment(), taLeftJustify);
    EXPECT_EQ(c.GetGraphicHorAlignment(), taCenter);
    EXPECT_EQ(c.GetVerAlignment(), vtaCenter);
    EXPECT_EQ(c.GetCellType(), ctEdit);
    EXPECT_EQ(c.GetValueType(), vtString);
    // The expected margins are 3 left, 4 right, 2 top and 2 bottom. The horizontal 3 + 4 = 7
    // reappears in the AutoWidth expectations below.
    EXPECT_EQ(c.GetTextLMargin() + c.GetTextRMargin() + c.GetTextTMargin() + c.GetTextBMargin(),
              3 + 4 + 2 + 2);
    EXPECT_EQ(c.GetGraphicLMargin() + c.GetGraphicRMargin(), 8);
    EXPECT_TRUE(c.GetPrintable());
    EXPECT_TRUE(c.GetPrintCurrencyLine());
    EXPECT_TRUE(c.GetShowCurrencyLine());
    EXPECT_EQ(c.GetVerticalTextSpace(), 3);
    EXPECT_EQ(c.GetDropDownCount(), 7);
    EXPECT_EQ(c.GetCharCase(), ecNormal);
    EXPECT_EQ(c.GetFormulaType(), ftNone);
    EXPECT_EQ(c.GetFilterType(), ftAll);
    EXPECT_EQ(c.GetGroupIndex(), -1);
    EXPECT_TRUE(c.GetName().empty());
    EXPECT_EQ(c.GetItems()->GetCount(), 0);
    // A new column's picture holds no graphic.
    EXPECT_EQ(c.GetGraphic()->GetGraphic(), nullptr);
}

TEST_F(ColumnTest, TitleDefaultsComeFromTheGrid) {
    const TKivColumnTitle& t = *column(0).GetTitle();
    EXPECT_EQ(t.GetColumn(), &column(0));
    EXPECT_TRUE(t.GetCaption().empty());
    EXPECT_EQ(t.GetAlignment(), taCenter);
    EXPECT_EQ(t.GetColor(), grid->GetTitleColor());
    // The title font has the grid font's name but is a different object, so changing the title's
    // font size does not go through the grid's font.
    EXPECT_EQ(t.GetFont()->GetName(), grid->GetFont()->GetName());
    EXPECT_NE(t.GetFont(), grid->GetFont()) << "the title owns a copy";
}

// ---- The setter family ----

namespace {

// One column setter: set it to a value other than the default, and read the
// same attribute from a cell (record first, else the column).
struct SetterCase {
    // name is printed by SCOPED_TRACE, so a failure shows which setter broke.
    const char* name;
    std::function<void(TKivColumn&)> set;
    std::function<bool(const TCellInfo&)> cellHasNew;
    // When this is true, exactly one repaint is expected for the whole change. When it is false,
    // none is.
    bool repaints;  // repaints once through an update batch
};

// Token pasting builds SetName and GetName from one argument, and #Name becomes the trace text.
// Value is expanded twice, once in the setter lambda and once in the comparison, so it must be a
// plain expression without side effects.
#define KIV_SETTER(Name, Value, Repaints)                                                                    \
    SetterCase {                                                                                             \
#Name, [](TKivColumn &                                                                               \
                  c) { c.Set##Name(Value); }, [](const TCellInfo&                                            \
                                                     cell) { return cell.Get##Name() == (Value); }, Repaints \
    }

// The static vector is built once, on the first call, and shared by every later call.
const std::vector<SetterCase>& setterCases() {
    // Each value must differ from the column default, or the ASSERT_FALSE precondition in the loop
    // fails. For example, Digits defaults to 2, so 5 is used. Entries before CharCase expect one
    // repaint; CharCase and everything after expect none.
    static const std::vector<SetterCase> cases = {
        KIV_SETTER(Alignment, taRightJustify, true),
        KIV_SETTER(VerAlignment, vtaTop, true),
        KIV_SETTER(GraphicHorAlignment, taLeftJustify, true),
        KIV_SETTER(GraphicVerAlignment, vtaBottom, true),
        KIV_SETTER(BackColor, TColor(0x00FFEE), true),
        KIV_SETTER(BrushStyle, bsCross, true),
        KIV_SETTER(BiasColor, TColor(0xFF), true),
        KIV_SETTER(BiasDirection, bdUp, true),
        KIV_SETTER(BiasStyle, psDot, true),
        KIV_SETTER(BiasWidth, 3, true),
        KIV_SETTER(Digits, 5, true),
        KIV_SETTER(FontAngle, 90, true),
        KIV_SETTER(ThousandSeparators, false, true),
        KIV_SETTER(TrimZero, true, true),
        KIV_SETTER(ValueType, vtCurrency, true),
        KIV_SETTER(WordWrap, true, true),
        KIV_SETTER(VerticalText, true, true),
        KIV_SETTER(VerticalTextSpace, 6, true),
        KIV_SETTER(ShrinkToFit, true, true),
        KIV_SETTER(ShowCurrencyLine, false, true),
        KIV_SETTER(TileGraphic, true, true),
        KIV_SETTER(Stretch, true, true),
        KIV_SETTER(StretchFine, true, true),
        KIV_SETTER(Transparent, true, true),
        KIV_SETTER(TransparentColor, TColor(0xFF00FF), true),
        KIV_SETTER(TextLMargin, Word(9), true),
        KIV_SETTER(TextTMargin, Word(8), true),
        KIV_SETTER(TextRMargin, Word(7), true),
        KIV_SETTER(TextBMargin, Word(6), true),
        KIV_SETTER(GraphicLMargin, Word(5), true),
        KIV_SETTER(GraphicTMargin, Word(4), true),
        KIV_SETTER(GraphicRMargin, Word(3), true),
        KIV_SETTER(GraphicBMargin, Word(1), true),
        KIV_SETTER(ValueChecked, WideString(u"是"), true),
        KIV_SETTER(ValueUnChecked, WideString(u"否"), true),
        KIV_SETTER(PasswordChar, '*', true),
        KIV_SETTER(CellType, ctCombo, true),
        KIV_SETTER(CharCase, ecUpperCase, false),
        KIV_SETTER(ComboItemHeight, 20, false),
        KIV_SETTER(Cursor, crHandPoint, false),
        KIV_SETTER(DropDownCount, 12, false),
        KIV_SETTER(Hint, WideString(u"hint"), false),
        KIV_SETTER(Increment, 0.5L, false),
        KIV_SETTER(Printable, false, false),
        KIV_SETTER(PrintCurrencyLine, false, false),
        KIV_SETTER(Tag, WideString(u"tag"), false),
        KIV_SETTER(MaxLength, 10, false),
        KIV_SETTER(Mask, WideString(u"000"), false),
        KIV_SETTER(ImageIndex, 2, false),  // no image list: no repaint
        KIV_SETTER(DirectInput, false, false),
        KIV_SETTER(FixCell, true, false),
        KIV_SETTER(ReadOnly, true, false),
    };
    return cases;
}

#undef KIV_SETTER

}  // namespace

// Row 0 has a cell with a record, row 1 a cell without one, rows 2 and 3 no cell.
TEST_F(ColumnTest, SettersWriteIntoExistingRecordsOnly) {
    // Every case runs on column 2. The grid is replaced at the end of each pass, so one setter's
    // effects cannot carry into the next case.
    for (const SetterCase& c : setterCases()) {
        SCOPED_TRACE(c.name);
        // Cells creates the cell at row 0, column 2. CheckNil gives it a record, while the cell at
        // row 1 is created without one.
        TCellInfo* withRecord = grid->Cells(0, 2);
        withRecord->CheckNil();
        TCellInfo* plain = grid->Cells(1, 2);
        // The cell must not already show the new value, otherwise the checks after the set would
        // prove nothing.
        ASSERT_FALSE(c.cellHasNew(*withRecord));
        const int repaintsBefore = gridRepaints();
        const int cellRepaintsBefore = cellRepaints();

        c.set(column(2));

        EXPECT_TRUE(c.cellHasNew(*withRecord)) << "the record takes the column's new value";
        EXPECT_TRUE(c.cellHasNew(*plain)) << "a cell without a record follows the column";
        EXPECT_EQ(plain->PeekRecord(), nullptr) << "no record is created";
        EXPECT_EQ(grid->PeekCell(2, 2), nullptr) << "no cell is created";
        EXPECT_EQ(grid->PeekCell(3, 2), nullptr);
        // Compares differences rather than totals: the batch caused by one set adds exactly one
        // repaint, or none for the attributes that do not draw.
        EXPECT_EQ(gridRepaints() - repaintsBefore, c.repaints ? 1 : 0);
        EXPECT_EQ(cellRepaints(), cellRepaintsBefore) << "cells are not redrawn one by one";
        // An update count back at 0 shows the setter closed the update batch it opened.
        EXPECT_EQ(grid->GetUpdateCount(), 0);

        // The same value again changes nothing.
        const int repaintsAfter = gridRepaints();
        // Setting the identical value a second time must be a no-op, with no extra repaint.
        c.set(column(2));
        EXPECT_EQ(gridRepaints(), repaintsAfter);

        // A fresh grid for the next case.
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParent(form.get());
        Pump();
    }
}

TEST_F(ColumnTest, ColumnSetterOverridesWhatACellHadSet) {
    // The cell at row 1, column 0 and the cell at row 2, column 1 both set their own alignment.
    // Only the first lies in the column that changes.
    TCellInfo* cell = grid->Cells(1, 0);
    cell->SetAlignment(taCenter);
    TCellInfo* other = grid->Cells(2, 1);  // another column
    other->SetAlignment(taCenter);
    column(0).SetAlignment(taRightJustify);
    EXPECT_EQ(cell->GetAlignment(), taRightJustify);
    EXPECT_EQ(other->GetAlignment(), taCenter) << "other columns are left alone";
}

// Each call passes the value the column already holds: its current back colour, the default 2
// digits and an empty hint. Because unchanged values are skipped, the cell's own 0x123456 colour
// survives, although a real change would overwrite it as in the previous test.
TEST_F(ColumnTest, UnchangedValueLeavesCellsAndScreenAlone) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetBackColor(TColor(0x123456));
    const int repaints = gridRepaints();
    column(0).SetBackColor(column(0).GetBackColor());
    column(0).SetDigits(2);
    column(0).SetHint(u"");
    EXPECT_EQ(cell->GetBackColor(), TColor(0x123456));
    EXPECT_EQ(gridRepaints(), repaints);
}

// Each case first resets the column to its default, 1 bias width or 2 digits. That makes the
// ignored case visible: BiasWidth -1 leaves the 1. The cell with a record must end up with the
// same clamped value as the column.
TEST_F(ColumnTest, SetterLimitsMatchTheCellSetters) {
    struct Case {
        const char* name;
        std::function<void(TKivColumn&)> set;
        // The value expected afterwards from both the column and the cell.
        int column;  // expected column value
    };
    const std::vector<Case> biasCases = {
        {"BiasWidth 7 is stored as 3", [](TKivColumn& c) { c.SetBiasWidth(7); }, 3},
        {"BiasWidth -1 is ignored", [](TKivColumn& c) { c.SetBiasWidth(-1); }, 1},
        {"BiasWidth 0 is kept", [](TKivColumn& c) { c.SetBiasWidth(0); }, 0},
    };
    for (const Case& c : biasCases) {
        SCOPED_TRACE(c.name);
        TKivColumn& col = column(0);
        col.SetBiasWidth(1);
        TCellInfo* cell = grid->Cells(0, 0);
        cell->CheckNil();
        c.set(col);
        EXPECT_EQ(col.GetBiasWidth(), c.column);
        EXPECT_EQ(cell->GetBiasWidth(), c.column) << "cell and column agree";
    }
    const std::vector<Case> digitCases = {
        {"Digits 300 is stored as 255", [](TKivColumn& c) { c.SetDigits(300); }, 255},
        {"Digits -2 is stored as 0", [](TKivColumn& c) { c.SetDigits(-2); }, 0},
        {"Digits 255 is kept", [](TKivColumn& c) { c.SetDigits(255); }, 255},
    };
    for (const Case& c : digitCases) {
        SCOPED_TRACE(c.name);
        TKivColumn& col = column(1);
        col.SetDigits(2);
        TCellInfo* cell = grid->Cells(0, 1);
        cell->CheckNil();
        c.set(col);
        EXPECT_EQ(col.GetDigits(), c.column);
        EXPECT_EQ(cell->GetDigits(), c.column);
    }
}

// The column's items and picture reach only cells that already created their own list or graphic.
// A plain cell stays without one instead of gaining a copy.
TEST_F(ColumnTest, ItemsAndPictureReachOnlyCellsWithTheirOwn) {
    TCellInfo* own = grid->Cells(0, 0);
    own->GetItems();  // the cell now has a list of its own
    TCellInfo* plain = grid->Cells(1, 0);
    column(0).GetItems()->Add(u"one");
    EXPECT_EQ(own->GetItems()->GetCount(), 1);
    // PeekItems only checks for a list without creating one, unlike GetItems.
    EXPECT_FALSE(plain->PeekItems());

    // The picture refers to a 3 by 2 bitmap on the stack, so its width of 3 identifies the
    // column's picture when it shows up in the cell.
    TBitmap bitmap(3, 2);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    // GetGraphic gives the cell a graphic of its own before the column's picture is set, which
    // makes it a receiver.
    own->GetGraphic();
    column(0).SetGraphic(&picture);
    EXPECT_EQ(own->GetGraphic()->GetWidth(), 3);
    EXPECT_FALSE(plain->PeekGraphic());
}

// ---- Widths and visibility ----

TEST_F(ColumnTest, SetWidthNegativeStoresZeroAndPositiveShows) {
    std::vector<int> changed;
    grid->OnColWidthChanged = [&changed](TObject*, int Col) { changed.push_back(Col); };
    TKivColumn& c = column(1);
    // While the column is visible, a negative width becomes 0 and the saved width follows it to 0,
    // but the column stays visible.
    c.SetWidth(-5);
    EXPECT_EQ(c.GetWidth(), 0);
    EXPECT_EQ(c.GetSavedWidth(), 0);
    EXPECT_TRUE(c.GetVisible()) << "a zero width does not hide";
    c.SetWidth(60);
    c.SetVisible(false);
    changed.clear();
    // On a hidden column, a negative width leaves the width at 0 and keeps the saved 60. No
    // width-change event fires, which is why the vector ends up with one entry.
    c.SetWidth(-5);
    EXPECT_EQ(c.GetWidth(), 0);
    EXPECT_FALSE(c.GetVisible());
    EXPECT_EQ(c.GetSavedWidth(), 60) << "a hidden column keeps its saved width";
    // A positive width both stores and saves 40 and makes the column visible again.
    c.SetWidth(40);
    EXPECT_EQ(c.GetWidth(), 40);
    EXPECT_EQ(c.GetSavedWidth(), 40);
    EXPECT_TRUE(c.GetVisible());
    // GetColsW(1) adds up columns 0 and 1: 60 + 40 = 100. The visibility test below gets its 180
    // and 240 the same way.
    EXPECT_EQ(grid->GetColsW(1), 100);
    // The vector was cleared before the hidden-column calls, so the single entry comes from
    // SetWidth(40).
    EXPECT_EQ(changed, (std::vector<int>{1}));
}

TEST_F(ColumnTest, WidthChangesNeedAWindowHandle) {
    // An unparented grid never gets a window handle, so SetWidth(90) is ignored and the default
    // width of 60 remains.
    TKivGrid offscreen(nullptr);
    ASSERT_FALSE(offscreen.HandleAllocated());
    offscreen.GetColumns(0)->SetWidth(90);
    EXPECT_EQ(offscreen.GetColumns(0)->GetWidth(), 60);
}

TEST_F(ColumnTest, HideAndShowRestoresTheWidthInEveryUnit) {
    struct Case {
        const char* name;
        TUnitType hideIn;
        TUnitType showIn;
    };
    const std::vector<Case> cases = {
        {"pixels", utPixel, utPixel},
        {"millimetres", utMillimeter, utMillimeter},
        {"inches", utInch, utInch},
        {"hidden in millimetres, shown in pixels", utMillimeter, utPixel},
        {"hidden in inches, shown in millimetres", utInch, utMillimeter},
    };
    // Each case starts again from pixels and a width of 77. The saved width is always kept in
    // pixels, while GetPhyWidth reports the current unit, so the physical widths are compared only
    // when hiding and showing use the same unit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetUnitType(utPixel);
        TKivColumn& col = column(0);
        col.SetWidth(77);
        grid->SetUnitType(c.hideIn);
        const double phyBefore = col.GetPhyWidth();
        col.SetVisible(false);
        EXPECT_EQ(col.GetWidth(), 0);
        EXPECT_EQ(col.GetSavedWidth(), 77) << "the saved pixel width survives hiding";
        grid->SetUnitType(c.showIn);
        col.SetVisible(true);
        EXPECT_EQ(col.GetWidth(), 77);
        if (c.hideIn == c.showIn) {
            EXPECT_DOUBLE_EQ(col.GetPhyWidth(), phyBefore);
        }
    }
}

TEST_F(ColumnTest, PhyWidthInMillimetresRoundTrips) {
    grid->SetUnitType(utMillimeter);
    TKivColumn& c = column(2);
    // In millimetres, SetPhyWidth converts through XmmToPixel. Reading it back gives exactly 20.0,
    // and a hidden column reports 0.0 until it is shown again.
    c.SetPhyWidth(20.0);
    EXPECT_EQ(c.GetWidth(), grid->XmmToPixel(20.0));
    EXPECT_DOUBLE_EQ(c.GetPhyWidth(), 20.0);
    c.SetVisible(false);
    EXPECT_DOUBLE_EQ(c.GetPhyWidth(), 0.0);
    c.SetVisible(true);
    EXPECT_DOUBLE_EQ(c.GetPhyWidth(), 20.0);
    // A negative physical width is stored as 0, both as physical width and as pixel width.
    c.SetPhyWidth(-3.0);
    EXPECT_DOUBLE_EQ(c.GetPhyWidth(), 0.0);
    EXPECT_EQ(c.GetWidth(), 0);
}

TEST_F(ColumnTest, VisibilityEventAndEdges) {
    std::vector<int> changed;
    grid->OnColVisibleChanged = [&changed](TObject*, int Col) { changed.push_back(Col); };
    // The event fires only for real changes: hide, then show. The repeated hide adds nothing, so
    // column 1 appears twice. GetColsW(3) sums columns 0 to 3: 60 * 3 = 180 with column 1 hidden,
    // and 60 * 4 = 240 after it is shown.
    column(1).SetVisible(false);
    EXPECT_EQ(grid->GetColsW(3), 180);
    column(1).SetVisible(false);  // unchanged: no event
    column(1).SetVisible(true);
    EXPECT_EQ(grid->GetColsW(3), 240);
    EXPECT_EQ(changed, (std::vector<int>{1, 1}));
}

// ---- Names ----

TEST_F(ColumnTest, NamesAreUniqueIgnoringCase) {
    struct Case {
        const char* name;
        WideString first;
        WideString second;
    };
    const std::vector<Case> cases = {
        {"ASCII", u"Amount", u"AMOUNT"},
        {"accented Latin", u"émile", u"ÉMILE"},
        {"Cyrillic", u"сумма", u"СУММА"},
    };
    // Each case clears the recorded message boxes first and clears column 0's name at the end, so
    // the cases do not interfere. The cases cover ASCII, accented Latin and Cyrillic pairs that
    // differ only in case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        column(0).SetName(c.first);
        column(1).SetName(c.second);
        // The refused name is not stored, so column 1 keeps its empty name. One information box
        // carries the SDuplicateColumnName text with the refused spelling in place of %s, and the
        // SErrorCaption text as its caption.
        EXPECT_TRUE(column(1).GetName().empty()) << "the duplicate is refused";
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        const auto& box = MessageBoxService::Records()[0];
        EXPECT_EQ(box.Text, u"名为 " + c.second + u" 的列已经存在");
        EXPECT_EQ(box.Caption, u"提示");
        EXPECT_EQ(box.Flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
        void* holder = nullptr;
        // The grid's name list is keyed by the upper-cased name and holds a pointer to the owning
        // column, which must still be column 0.
        EXPECT_TRUE(grid->GetColumnNames()->Find(AnsiUpperCase(c.first), holder));
        EXPECT_EQ(holder, &column(0));
        column(0).SetName(u"");
    }
}

// Renaming column 0 removes the key for "Price", so "price" is then free for column 1. That leaves
// two keys, and clearing column 1's name drops one. CheckInvariants must report nothing for the
// list afterwards.
TEST_F(ColumnTest, RenamingFreesTheOldName) {
    column(0).SetName(u"Price");
    column(0).SetName(u"Cost");
    column(1).SetName(u"price");
    EXPECT_EQ(column(1).GetName(), u"price");
    EXPECT_TRUE(MessageBoxService::Records().empty());
    EXPECT_EQ(grid->GetColumnNames()->GetCount(), 2);
    column(1).SetName(u"");
    EXPECT_EQ(grid->GetColumnNames()->GetCount(), 1);
    EXPECT_EQ(grid->GetColumnNames()->CheckInvariants(), "");
}

// While the change guard is set, a duplicate name is not refused and no box is shown. The newer
// column takes the name, the older one is left unnamed, and the list entry points to column 2.
TEST_F(ColumnTest, WhileTheGridAdjustsItselfTheNewerNameWins) {
    column(0).SetName(u"Qty");
    grid->SetChangeGuard(true);
    column(2).SetName(u"QTY");
    grid->SetChangeGuard(false);
    EXPECT_TRUE(MessageBoxService::Records().empty());
    EXPECT_TRUE(column(0).GetName().empty());
    EXPECT_EQ(column(2).GetName(), u"QTY");
    void* holder = nullptr;
    ASSERT_TRUE(grid->GetColumnNames()->Find(u"QTY", holder));
    EXPECT_EQ(holder, &column(2));
}

// ---- AutoWidth ----

TEST_F(ColumnTest, AutoWidthOfAnEmptyColumnIsTheTitleWidth) {
    // The probe measures "3" in the title's font, which is what column 3's title is measured with
    // when its caption is empty. 4 pixels are added to that text width.
    TBitmap probe(1, 1);
    probe.Canvas()->GetFont()->Assign(*column(3).GetTitle()->GetFont());
    const int title = probe.Canvas()->TextWidth(u"3") + 4;
    column(3).AutoWidth();
    // Empty cells measure their margins only (3 + 4 pixels).
    EXPECT_EQ(column(3).GetWidth(), std::max(title, 7));
}

// A multi-line text counts by its widest line, here the second one. A merge master spanning two
// columns is left out, even though its text is the longest in the column.
TEST_F(ColumnTest, AutoWidthFitsTheWidestLineAndSkipsSpanningCells) {
    TBitmap probe(1, 1);
    probe.Canvas()->GetFont()->Assign(*grid->GetFont());
    grid->Cells(0, 1)->SetText(u"short\r\nmuch longer line");
    TCellInfo* master = grid->Cells(1, 1);
    master->SetText(u"a text far wider than anything else in the column");
    master->CheckNil();
    // Sets the span directly on the record, which CheckNil created on the line above.
    master->PeekRecord()->Cols = 2;  // a merge master spanning two columns
    column(1).AutoWidth();
    EXPECT_EQ(column(1).GetWidth(), probe.Canvas()->TextWidth(u"much longer line") + 3 + 4);
}

// OnGetCellData overrides are applied while measuring. The expected width is the text width at
// size 16, plus the overridden left margin of 20, plus the default right margin of 4.
TEST_F(ColumnTest, AutoWidthTakesOverrideMembers) {
    grid->Cells(0, 0)->SetText(u"Wide text");
    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) {
        Data->SetTextLMargin(20);
        Data->SetFontSize(16);
    };
    TBitmap probe(1, 1);
    probe.Canvas()->GetFont()->Assign(*grid->GetFont());
    probe.Canvas()->GetFont()->SetSize(16);
    column(0).AutoWidth();
    EXPECT_EQ(column(0).GetWidth(), probe.Canvas()->TextWidth(u"Wide text") + 20 + 4);
}

TEST_F(ColumnTest, AutoWidthStopsOnRowsShorterThanOneLine) {
    // A 40-point font makes every 18-pixel row shorter than one line of
    // text, so widening can never make the wrapped text fit the row.
    const WideString text = u"several words that wrap";
    grid->Cells(0, 0)->SetText(text);
    column(0).SetWordWrap(true);
    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) { Data->SetFontSize(40); };
    column(0).AutoWidth();
    TBitmap probe(1, 1);
    probe.Canvas()->GetFont()->Assign(*grid->GetFont());
    probe.Canvas()->GetFont()->SetSize(40);
    const int oneLine = probe.Canvas()->TextWidth(text);
    EXPECT_GE(column(0).GetWidth(), oneLine + 7);
    // The result must lie between the one-line width plus the 7 pixels of margin and three pixels
    // more than that.
    EXPECT_LE(column(0).GetWidth(), oneLine + 7 + 3);
}

// ---- Assign ----

TEST_F(ColumnTest, AssignCopiesAttributesButNotIdentityFiltersOrGrouping) {
    // The source gets plain attributes, a name, a filter, grouping, a title caption and an item.
    // Only the plain attributes, the title and the items are expected on column 1, which keeps its
    // own name, filter, grouping and column index.
    TKivColumn& source = column(0);
    source.SetAlignment(taRightJustify);
    source.SetDigits(4);
    source.SetHint(u"h");
    source.SetName(u"Src");
    source.SetCustomFilter(fcContains, u"x", true);
    source.SetGrouped(true);
    source.GetTitle()->SetCaption(u"Title");
    source.GetItems()->Add(u"item");
    TCellInfo* target = grid->Cells(0, 1);
    target->CheckNil();
    // Ctl3D is set only on the cell. It reading false after Assign shows that the record was
    // rewritten from the copied column attributes.
    target->SetCtl3D(true);

    column(1).Assign(&source);

    EXPECT_EQ(column(1).GetAlignment(), taRightJustify);
    EXPECT_EQ(column(1).GetDigits(), 4);
    EXPECT_EQ(column(1).GetTitle()->GetCaption(), u"Title");
    EXPECT_EQ(column(1).GetItems()->GetCount(), 1);
    EXPECT_TRUE(column(1).GetName().empty());
    EXPECT_EQ(column(1).GetFilterCondition1(), fcNone);
    EXPECT_FALSE(column(1).GetGrouped());
    EXPECT_EQ(column(1).GetColIndex(), 1);
    EXPECT_EQ(target->GetAlignment(), taRightJustify) << "the records take the copied attributes";
    EXPECT_EQ(target->GetHint(), u"h");
    EXPECT_FALSE(target->GetCtl3D());
    ASSERT_TRUE(target->PeekItems()) << "a cell with a record gets the items";
    EXPECT_EQ(target->GetItems()->GetCount(), 1);
    // Assign leaves no update batch open.
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

// Regression: a cell with a record but no list of its own was left without
// the column's items.
TEST_F(ColumnTest, AssignGivesItemsToCellsWithARecordOrAList) {
    struct Case {
        const char* name;
        bool record;
        bool ownList;
        bool getsItems;
    };
    // Row r of the grid gets case r. Every cell is created by Cells, even in the "neither" row.
    const Case cases[] = {
        {"record, no list", true, false, true},
        {"record and list", true, true, true},
        {"list, no record", false, true, true},
        {"neither", false, false, false},
    };
    TKivColumn& source = column(0);
    source.GetItems()->Add(u"甲");
    source.GetItems()->Add(u"乙");
    for (int row = 0; row < 4; ++row) {
        const Case& c = cases[row];
        TCellInfo* cell = grid->Cells(row, 1);
        if (c.record) cell->CheckNil();
        if (c.ownList) cell->GetItems()->Add(u"old");
    }

    column(1).Assign(&source);

    for (int row = 0; row < 4; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        // Reads the grid's cell list directly, in row-major order: index = row * column count +
        // column. For row 2 in column 1 that is 2 * GetCols() + 1.
        TCellInfo* cell = grid->GetCellList()->Get(row * grid->GetCols() + 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->PeekRecord() != nullptr, c.record);
        ASSERT_EQ(cell->PeekItems(), c.getsItems);
        if (!c.getsItems) continue;
        TKivStrings* items = cell->GetItems();
        ASSERT_EQ(items->GetCount(), 2);
        EXPECT_EQ(items->Get(0), u"甲");
        EXPECT_EQ(items->Get(1), u"乙");
        // The items are copied per cell, so the cell list is a different object from column 1's
        // own list.
        EXPECT_NE(items, column(1).GetItems()) << "a copy, not the column's list";
    }
}

TEST_F(ColumnTest, AssigningAHiddenColumnKeepsItsSavedWidth) {
    // Assign carries over both the hidden state and the saved width of 90, so showing the target
    // column later gives it 90, not its own earlier 60.
    column(0).SetWidth(90);
    column(0).SetVisible(false);
    column(1).Assign(&column(0));
    EXPECT_FALSE(column(1).GetVisible());
    EXPECT_EQ(column(1).GetWidth(), 0);
    column(1).SetVisible(true);
    EXPECT_EQ(column(1).GetWidth(), 90);
}

// ---- Title ----

TEST_F(ColumnTest, TitleAssignCopiesEverything) {
    TKivColumnTitle& a = *column(0).GetTitle();
    a.SetCaption(u"标题");
    a.SetColor(clYellow);
    a.SetAlignment(taRightJustify);
    a.GetFont()->SetSize(14);
    // SetTitle copies caption, colour, alignment and font size from the other column's title.
    column(1).SetTitle(&a);
    const TKivColumnTitle& b = *column(1).GetTitle();
    EXPECT_EQ(b.GetCaption(), u"标题");
    EXPECT_EQ(b.GetColor(), clYellow);
    EXPECT_EQ(b.GetAlignment(), taRightJustify);
    EXPECT_EQ(b.GetFont()->GetSize(), 14);
}

// ---- Adapters ----

namespace {

// Logs each Attach with the column index it was given, and each Detach. The log is held by
// reference, so it must outlive the adapter.
struct LoggingColumnAdapter : IColumnAdapter {
    explicit LoggingColumnAdapter(std::vector<std::string>& log) : log(log) {}
    void Attach(TKivColumn* Column) override {
        log.push_back("attach " + std::to_string(Column->GetColIndex()));
    }
    void Detach() override { log.push_back("detach"); }
    std::vector<std::string>& log;
};

}  // namespace

// Installing a second adapter detaches the first one before attaching the new one. Setting nullptr
// only detaches, giving the alternating log of four lines.
TEST_F(ColumnTest, AdapterIsDetachedBeforeReplacement) {
    std::vector<std::string> log;
    column(2).SetColumnAdapter(std::make_shared<LoggingColumnAdapter>(log));
    column(2).SetColumnAdapter(std::make_shared<LoggingColumnAdapter>(log));
    column(2).SetColumnAdapter(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"attach 2", "detach", "attach 2", "detach"}));
}
