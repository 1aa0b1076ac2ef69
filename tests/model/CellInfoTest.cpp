// TCellInfo on a real grid: what a fresh cell answers, that unchanged setters
// create and redraw nothing, what the first real change creates, and the
// attributes with steps of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture over the shared test grid; each test starts with the cell at row 1, column 2, and reads
// cell repaints from the grid's counters.
class CellInfoTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        // Cells hands back a cell object for the position; the tests below expect no record, no
        // repaint and no companions right after this, so asking for the object alone changes
        // nothing visible.
        cell = grid->Cells(1, 2);
    }
    // Counts cell repaints over the fixture's whole life, so a test expecting 0 also proves that
    // SetUp and every earlier step in that test drew nothing.
    int cellRepaints() const { return grid->GetRepaintCounts().Cells; }

    // Owned by the grid; only the destruction test deletes it, after taking it out of the grid's
    // cell list.
    TCellInfo* cell = nullptr;
};

// ---- A fresh cell ----

// Every attribute of a fresh cell, as its getter answers it; the column's
// defaults unless the attribute has a fixed one.
struct FreshCase {
    // Used as the test's name suffix by the name generator, so it must be a valid identifier and
    // unique within the suite.
    const char* name;
    // Returns true when the fresh cell's getter answers the expected value.
    std::function<bool(const TCellInfo&)> check;
};

class FreshCellTest : public CellInfoTest, public ::testing::WithParamInterface<FreshCase> {};

// Reading an attribute must not build the cell's record or its font, items or graphic companions;
// each of these stays empty after the getter runs.
TEST_P(FreshCellTest, AnswersWithoutARecord) {
    EXPECT_TRUE(GetParam().check(*cell));
    EXPECT_EQ(cell->PeekRecord(), nullptr);
    EXPECT_FALSE(cell->PeekFont());
    EXPECT_FALSE(cell->PeekItems());
    EXPECT_FALSE(cell->PeekGraphic());
}

// Stringises the attribute for the test name and pastes it into Get##Name, so each entry's name
// must match a getter exactly.
#define FRESH(Name, Expected)                                                 \
    FreshCase {                                                               \
#Name, [](const TCellInfo& c) { return c.Get##Name() == (Expected); } \
    }
// FormulaValue is written out by hand so that its result is compared with an explicit Variant(0).
INSTANTIATE_TEST_SUITE_P(
    Attributes, FreshCellTest,
    ::testing::Values(
        FRESH(Alignment, taLeftJustify), FRESH(VerAlignment, vtaCenter), FRESH(GraphicHorAlignment, taCenter),
        FRESH(GraphicVerAlignment, vtaCenter), FRESH(ValueType, vtString), FRESH(CellType, ctEdit),
        FRESH(AutoHeight, false), FRESH(WordWrap, false), FRESH(ReadOnly, false), FRESH(DirectInput, true),
        FRESH(FixCell, false), FRESH(CharCase, ecNormal), FRESH(ThousandSeparators, true),
        FRESH(VerticalText, false), FRESH(TileGraphic, false), FRESH(Stretch, false),
        FRESH(StretchFine, false), FRESH(TrimZero, false), FRESH(ShrinkToFit, false),
        FRESH(ShowCurrencyLine, true), FRESH(Printable, true), FRESH(PrintCurrencyLine, true),
        FRESH(Transparent, false), FRESH(TransparentColor, 0), FRESH(BackColor, clWhite),
        FRESH(BrushStyle, bsSolid), FRESH(BiasDirection, bdDown), FRESH(BiasStyle, psSolid),
        FRESH(BiasWidth, 1), FRESH(BiasColor, 0), FRESH(LeftText, u""), FRESH(RightText, u""),
        FRESH(Digits, 2), FRESH(PasswordChar, '\0'), FRESH(MaxLength, 0), FRESH(Mask, u""),
        FRESH(ComboItemHeight, 13), FRESH(DropDownCount, 7), FRESH(ItemIndex, -1), FRESH(ImageIndex, -1),
        FRESH(Cursor, crDefault), FRESH(Increment, 1.0L), FRESH(TextLMargin, 3), FRESH(TextTMargin, 2),
        FRESH(TextRMargin, 4), FRESH(TextBMargin, 2), FRESH(GraphicLMargin, 4), FRESH(GraphicTMargin, 2),
        FRESH(GraphicRMargin, 4), FRESH(GraphicBMargin, 2), FRESH(Tag, u""), FRESH(Hint, u""),
        FRESH(ValueChecked, u""), FRESH(ValueUnChecked, u""), FRESH(FieldName, u""), FRESH(Name, u""),
        FRESH(FontAngle, 0), FRESH(VerticalTextSpace, 3), FRESH(TabNextRow, -1), FRESH(TabNextCol, -1),
        FRESH(Checked, false), FRESH(IsNumber, false), FRESH(Ctl3D, false), FRESH(Added, false),
        FRESH(SetParentFont, false), FRESH(LeftFrame, false), FRESH(TopFrame, false),
        FRESH(RightFrame, false), FRESH(BottomFrame, false), FRESH(LeftFrameWidth, 1),
        FRESH(TopFrameWidth, 1), FRESH(RightFrameWidth, 1), FRESH(BottomFrameWidth, 1),
        FRESH(LeftFrameColor, 0), FRESH(TopFrameColor, 0), FRESH(RightFrameColor, 0),
        FRESH(BottomFrameColor, 0), FRESH(LeftFrameStyle, psSolid), FRESH(TopFrameStyle, psSolid),
        FRESH(RightFrameStyle, psSolid), FRESH(BottomFrameStyle, psSolid), FRESH(LeftLine, true),
        FRESH(TopLine, true), FRESH(RightLine, true), FRESH(BottomLine, true), FRESH(LeftLineR, false),
        FRESH(TopLineR, false), FRESH(RightLineR, false), FRESH(BottomLineR, false), FRESH(Rows, 1),
        FRESH(Cols, 1), FRESH(MergeRow, -1), FRESH(MergeCol, -1), FRESH(NeedDraw, true),
        FreshCase{"FormulaValue", [](const TCellInfo& c) { return c.GetFormulaValue() == Variant(0); }}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FRESH

// With no record, the cell reads the column live: a change made to column 2 after the cell object
// exists still shows, and reading it creates no record.
TEST_F(CellInfoTest, FreshCellFollowsItsColumnUntilItHasARecord) {
    grid->GetColumns(2)->SetVerAlignment(vtaTop);
    grid->GetColumns(2)->SetHint(u"column hint");
    EXPECT_EQ(cell->GetVerAlignment(), vtaTop);
    EXPECT_EQ(cell->GetHint(), u"column hint");
    EXPECT_EQ(cell->PeekRecord(), nullptr);
}

// ---- The setter rule ----

// Every table setter, called with the value the cell already answers.
struct CellSetterCase {
    // setSame writes back exactly what the getter answers, so it must count as no change.
    const char* name;
    std::function<void(TCellInfo&)> setSame;
    // setOther writes a value that differs from the fresh cell's answer in the table above.
    std::function<void(TCellInfo&)> setOther;
    // Either 0 or 1 in the table: attributes that change no drawing repaint nothing even though
    // they create the record.
    int repaints;  // cell repaints of the real change
};

class SetterRuleTest : public CellInfoTest, public ::testing::WithParamInterface<CellSetterCase> {};

// The rule every listed setter keeps: comparing against the current answer comes before creating
// the record, so an unchanged value leaves the cell recordless and undrawn.
TEST_P(SetterRuleTest, UnchangedValueCreatesAndRedrawsNothing) {
    GetParam().setSame(*cell);
    EXPECT_EQ(cell->PeekRecord(), nullptr);
    EXPECT_EQ(cellRepaints(), 0);
}

// A differing value creates the record, then repaints the cell once or not at all, as the entry's
// count says.
TEST_P(SetterRuleTest, RealChangeCreatesTheRecordAndRedrawsAsTheTableSays) {
    GetParam().setOther(*cell);
    EXPECT_NE(cell->PeekRecord(), nullptr);
    EXPECT_EQ(cellRepaints(), GetParam().repaints);
}

// Both lambdas paste the same attribute name, so an entry's Other value must fit that setter's
// parameter type.
#define SETTER(Name, Other, Repaints)                                                                     \
    CellSetterCase {                                                                                          \
#Name, [](TCellInfo & c) { c.Set##Name(c.Get##Name()); }, [](TCellInfo &                          \
                                                                     c) { c.Set##Name(Other); }, Repaints \
    }
// Digits, ItemIndex and BiasWidth beyond its limit have their own tests below; BiasWidth 2 is used
// here because it stays under the clamp of 3.
INSTANTIATE_TEST_SUITE_P(
    Attributes, SetterRuleTest,
    ::testing::Values(
        SETTER(Alignment, taRightJustify, 1), SETTER(VerAlignment, vtaTop, 1),
        SETTER(GraphicHorAlignment, taLeftJustify, 1), SETTER(GraphicVerAlignment, vtaBottom, 1),
        SETTER(ValueType, vtFloat, 0), SETTER(CellType, ctCombo, 1), SETTER(AutoHeight, true, 1),
        SETTER(WordWrap, true, 1), SETTER(ReadOnly, true, 0), SETTER(DirectInput, false, 0),
        SETTER(FixCell, true, 1), SETTER(CharCase, ecUpperCase, 0), SETTER(ThousandSeparators, false, 1),
        SETTER(VerticalText, true, 1), SETTER(TileGraphic, true, 1), SETTER(Stretch, true, 1),
        SETTER(StretchFine, true, 1), SETTER(TrimZero, true, 1), SETTER(ShrinkToFit, true, 1),
        SETTER(ShowCurrencyLine, false, 1), SETTER(Printable, false, 0), SETTER(PrintCurrencyLine, false, 0),
        SETTER(Transparent, true, 0), SETTER(TransparentColor, clRed, 0), SETTER(BackColor, clRed, 1),
        SETTER(BrushStyle, bsClear, 1), SETTER(BiasDirection, bdUp, 1), SETTER(BiasStyle, psDot, 1),
        SETTER(BiasWidth, 2, 1), SETTER(BiasColor, clRed, 1), SETTER(LeftText, u"L", 1),
        SETTER(RightText, u"R", 1), SETTER(PasswordChar, '*', 1), SETTER(MaxLength, 5, 0),
        SETTER(Mask, u"999", 0), SETTER(ComboItemHeight, 20, 0), SETTER(DropDownCount, 3, 0),
        SETTER(ImageIndex, 4, 0), SETTER(Cursor, crCross, 0), SETTER(Increment, 0.5L, 0),
        SETTER(TextLMargin, 9, 1), SETTER(TextTMargin, 9, 1), SETTER(TextRMargin, 9, 1),
        SETTER(TextBMargin, 9, 1), SETTER(GraphicLMargin, 9, 1), SETTER(GraphicTMargin, 9, 1),
        SETTER(GraphicRMargin, 9, 1), SETTER(GraphicBMargin, 9, 1), SETTER(Tag, u"t", 0),
        SETTER(Hint, u"h", 1), SETTER(ValueChecked, u"Y", 1), SETTER(ValueUnChecked, u"N", 1),
        SETTER(FieldName, u"F", 1), SETTER(Name, u"Cell1", 0), SETTER(FontAngle, 90, 1),
        SETTER(VerticalTextSpace, 5, 1), SETTER(TabNextRow, 2, 0), SETTER(TabNextCol, 2, 0),
        SETTER(Checked, true, 0), SETTER(IsNumber, true, 0), SETTER(Added, true, 0),
        // The frame and line setters work on whole edges (CellFramesTest).
        SETTER(SetParentFont, true, 0), SETTER(TopLineR, true, 0), SETTER(Ctl3D, true, 1)),
    [](const auto& info) { return std::string(info.param.name); });
#undef SETTER

// Inside BeginUpdate/EndUpdate the change is not drawn, and EndUpdate adds no cell repaint either:
// the single count comes from the blue change made after the batch.
TEST_F(CellInfoTest, NoRedrawInsideAnUpdateBatch) {
    grid->BeginUpdate();
    cell->SetBackColor(clRed);
    EXPECT_EQ(cellRepaints(), 0);
    grid->EndUpdate();
    cell->SetBackColor(clBlue);
    EXPECT_EQ(cellRepaints(), 1);
}

// ---- The record's defaults ----

TEST_F(CellInfoTest, NewRecordCopiesTheColumnAtThatMoment) {
    // The record is filled from the column at the moment it is created, here by the BackColor
    // change; column values set beforehand are copied in, and fixed defaults such as a right text
    // margin of 4 and seven drop-down rows still hold.
    TKivColumn* column = grid->GetColumns(2);
    column->SetAlignment(taCenter);
    column->SetDigits(4);
    column->SetTag(u"col");
    column->SetPasswordChar('#');
    cell->SetBackColor(clRed);
    const TCellRec* rec = cell->PeekRecord();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(cell->GetAlignment(), taCenter);
    EXPECT_EQ(cell->GetDigits(), 4);
    EXPECT_EQ(cell->GetTag(), u"col");
    EXPECT_EQ(cell->GetPasswordChar(), '#');
    EXPECT_EQ(cell->GetTextRMargin(), 4);
    EXPECT_EQ(cell->GetDropDownCount(), 7);
    EXPECT_TRUE(cell->GetNeedDraw());
    EXPECT_TRUE(cell->GetBottomLine());
    EXPECT_EQ(cell->GetMergeRow(), -1);
    EXPECT_EQ(cell->GetItemIndex(), -1);
    EXPECT_EQ(cell->GetTabNextCol(), -1);
    EXPECT_EQ(cell->GetRows(), 1);
    EXPECT_EQ(cell->GetFormulaValue(), Variant(0));
    // LeftFrameWidth read from the raw bit field confirms the stored width is 1, not only the
    // value the getter answers.
    EXPECT_EQ(rec->Get(CellRecBits::LeftFrameWidth), 1u);
    // A column change its setter does not write into records is no longer seen.
    column->SetAutoHeight(true);
    EXPECT_FALSE(cell->GetAutoHeight());
}

// A grid whose cells are bound to fields of a chosen data type.
class BoundGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    // Public so each case picks the field kind before any cell or default type is asked for.
    TBoundFieldKind Kind = bfNone;

protected:
    // Every position reports the same kind; row and column are ignored.
    TBoundFieldKind BoundFieldKind(int, int) const override { return Kind; }
};

struct DefaultTypeCase {
    const char* name;
    TBoundFieldKind field;
    // When true, the column gets distinct checked and unchecked texts, Y and N.
    bool checkTextsDiffer;
    TCellType expected;
};

class DefaultCellTypeTest : public CellInfoTest, public ::testing::WithParamInterface<DefaultTypeCase> {};

// The fresh cell and the cell that just got a record answer the same type
// (a bound check-box column stays a check box when its cell gets a record).
TEST_P(DefaultCellTypeTest, FreshAndRecordedCellsAgree) {
    // A separate grid with no owner, destroyed when the test ends; the fixture's grid is unused
    // here.
    BoundGrid bound(nullptr);
    bound.Kind = GetParam().field;
    TKivColumn* column = bound.GetColumns(0);
    // Column type spin edit is the fallback: unbound and plain string cases without check texts
    // expect it back.
    column->SetCellType(ctSpinEdit);
    if (GetParam().checkTextsDiffer) {
        column->SetValueChecked(u"Y");
        column->SetValueUnChecked(u"N");
    }
    // Boolean fields give a check box and date-time fields give a date, but differing check texts
    // turn either a string or a date-time field into a check box.
    EXPECT_EQ(bound.GetDefaultCellType(0, 0), GetParam().expected);
    TCellInfo* c = bound.Cells(0, 0);
    EXPECT_EQ(c->GetCellType(), GetParam().expected);
    // A non-empty tag differs from the fresh empty one, so this creates the record; the type read
    // afterwards must still match the default.
    c->SetTag(u"x");
    ASSERT_NE(c->PeekRecord(), nullptr);
    EXPECT_EQ(c->GetCellType(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, DefaultCellTypeTest,
                         ::testing::Values(DefaultTypeCase{"Unbound", bfNone, true, ctSpinEdit},
                                           DefaultTypeCase{"Boolean", bfBoolean, false, ctCheckBox},
                                           DefaultTypeCase{"DateTime", bfDateTime, false, ctDate},
                                           DefaultTypeCase{"DateTimeWithCheckTexts", bfDateTime, true,
                                                           ctCheckBox},
                                           DefaultTypeCase{"StringWithCheckTexts", bfOther, true, ctCheckBox},
                                           DefaultTypeCase{"String", bfOther, false, ctSpinEdit}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Attributes with steps of their own ----

TEST_F(CellInfoTest, DigitsAlwaysCreateTheRecordAndStayInTheirByte) {
    // Unlike the table setters, Digits creates the record even for the unchanged value 2, yet does
    // not repaint.
    cell->SetDigits(2);
    EXPECT_NE(cell->PeekRecord(), nullptr);
    EXPECT_EQ(cellRepaints(), 0);
    // The value is saturated to one byte: -1 becomes 0 and 1000 becomes 255.
    cell->SetDigits(-1);
    EXPECT_EQ(cell->GetDigits(), 0);
    cell->SetDigits(1000);
    EXPECT_EQ(cell->GetDigits(), 255);
    // A BiasWidth still at 1 shows that writing 255 did not spill into the neighbouring bit field.
    EXPECT_EQ(cell->GetBiasWidth(), 1);  // the neighbouring field is untouched
}

TEST_F(CellInfoTest, BiasWidthIsClampedAndNegativeIgnored) {
    // Widths above the maximum are stored as 3; a negative width is dropped and the earlier 3
    // stays.
    cell->SetBiasWidth(7);
    EXPECT_EQ(cell->GetBiasWidth(), 3);
    cell->SetBiasWidth(-1);
    EXPECT_EQ(cell->GetBiasWidth(), 3);
}

// Setting an empty side text keeps the main text; a non-empty one clears it.
TEST_F(CellInfoTest, ASideTextClearsTheMainTextOnlyWhenNotEmpty) {
    cell->SetText(u"main");
    cell->SetLeftText(u"");
    EXPECT_EQ(cell->GetText(), u"main");
    cell->SetLeftText(u"left");
    EXPECT_EQ(cell->GetText(), u"");
}

// Ctl3D changes frames, their colours and the back colour under one batch: the update count is
// back to 0 afterwards and the cell is drawn only once.
TEST_F(CellInfoTest, Ctl3DSetsFramesColoursAndRedrawsOnce) {
    cell->SetCtl3D(true);
    EXPECT_EQ(cellRepaints(), 1);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    EXPECT_TRUE(cell->GetLeftFrame() && cell->GetTopFrame() && cell->GetRightFrame() &&
                cell->GetBottomFrame());
    // Left and top frames get one colour value, right and bottom another; the back colour becomes
    // clBtnFace.
    EXPECT_EQ(cell->GetLeftFrameColor(), 0xFFFFFF);
    EXPECT_EQ(cell->GetTopFrameColor(), 0xFFFFFF);
    EXPECT_EQ(cell->GetRightFrameColor(), 0x808080);
    EXPECT_EQ(cell->GetBottomFrameColor(), 0x808080);
    EXPECT_EQ(cell->GetBackColor(), clBtnFace);
    // Turning it off removes the frames and puts back the white back colour.
    cell->SetCtl3D(false);
    EXPECT_FALSE(cell->GetLeftFrame() || cell->GetBottomFrame());
    EXPECT_EQ(cell->GetBackColor(), 0xFFFFFF);
}

TEST_F(CellInfoTest, AutoHeightOnACoveredCellIsOnlyStored) {
    // CheckNil creates the record so NeedDraw can be cleared directly, marking the cell as covered
    // by a merge.
    cell->CheckNil();
    cell->PeekRecord()->Set(CellRecBits::NeedDraw, 0);
    // On a covered cell the value is stored but nothing is redrawn.
    cell->SetAutoHeight(true);
    EXPECT_TRUE(cell->GetAutoHeight());
    EXPECT_EQ(cellRepaints(), 0);
}

// ---- Companions ----

TEST_F(CellInfoTest, FontIsACopyOfTheGridFontMadeOnFirstUse) {
    // The first GetFont copies the grid font as it is then, at size 10; later grid font changes do
    // not reach the copy, and creating it draws nothing.
    grid->GetFont()->SetSize(10);
    TFont* font = cell->GetFont();
    EXPECT_TRUE(cell->PeekFont());
    EXPECT_EQ(font->GetSize(), 10);
    grid->GetFont()->SetSize(14);
    EXPECT_EQ(font->GetSize(), 10);
    // Editing the cell's own font repaints the cell once.
    font->SetSize(12);
    EXPECT_EQ(cellRepaints(), 1);
}

TEST_F(CellInfoTest, FontChangeUnderTheParentFontFlagRedrawsNothing) {
    // With this flag set, a change to the cell's font is not drawn.
    cell->SetParent_Font(true);
    cell->GetFont()->SetColor(clRed);
    EXPECT_EQ(cellRepaints(), 0);
}

TEST_F(CellInfoTest, ItemsOfAComboCellResetItsIndex) {
    // The first GetItems copies the column's list, so the copy starts with the one entry already
    // added to the column.
    grid->GetColumns(2)->GetItems()->Add(u"one");
    TKivStrings* items = cell->GetItems();
    EXPECT_EQ(items->GetCount(), 1);  // a copy of the column's list
    cell->SetCellType(ctCombo);
    // On a combo cell, choosing index 0 also sets the text to that item.
    cell->SetItemIndex(0);
    EXPECT_EQ(cell->GetText(), u"one");
    const int before = cellRepaints();
    // Changing the list of a combo cell resets the stored index to -1 and repaints once, because
    // the old index may no longer match an item.
    items->Add(u"two");
    EXPECT_EQ(cell->PeekRecord()->ItemIndex, -1);
    EXPECT_EQ(cellRepaints(), before + 1);
}

TEST_F(CellInfoTest, ItemsOfAnEditCellNeitherResetNorRedraw) {
    // The tag creates the record so ItemIndex can be written raw; on an edit cell a list change
    // keeps it and draws nothing.
    cell->SetTag(u"x");
    cell->PeekRecord()->ItemIndex = 1;
    cell->GetItems()->Add(u"a");
    EXPECT_EQ(cell->PeekRecord()->ItemIndex, 1);
    EXPECT_EQ(cellRepaints(), 0);
}

TEST_F(CellInfoTest, ItemIndexIsClampedToTheList) {
    cell->SetCellType(ctCombo);
    cell->GetItems()->Add(u"a");
    cell->GetItems()->Add(u"b");
    cell->GetItems()->Add(u"c");
    // With three items, 99 is clamped to the last index, 2, and the text follows as c; any
    // negative index becomes -1 with empty text.
    cell->SetItemIndex(99);
    EXPECT_EQ(cell->GetItemIndex(), 2);
    EXPECT_EQ(cell->GetText(), u"c");
    cell->SetItemIndex(-5);
    EXPECT_EQ(cell->GetItemIndex(), -1);
    EXPECT_EQ(cell->GetText(), u"");
}

// ---- Names and destruction ----

TEST_F(CellInfoTest, DestroyingANamedCellFreesItsName) {
    // Names are held upper-cased, so Total and total collide; the second cell's SetName is refused
    // and its name stays empty.
    cell->SetName(u"Total");
    EXPECT_TRUE(grid->GetCellNames()->Contains(u"TOTAL"));
    TCellInfo* other = grid->Cells(0, 0);
    other->SetName(u"total");
    EXPECT_EQ(other->GetName(), u"");  // held by the first cell
    // Clearing the cell's slot, at index row times four plus column, takes it out of the grid's
    // list so the grid no longer points at the object deleted next.
    grid->GetCellList()->Put(1 * 4 + 2, nullptr);
    delete cell;
    // Destroying the cell releases its name, so the other cell can now take it.
    EXPECT_FALSE(grid->GetCellNames()->Contains(u"TOTAL"));
    other->SetName(u"total");
    EXPECT_EQ(other->GetName(), u"total");
}

// Appends A on each Attach and D on each Detach into the shared log string.
class RecordingAdapter : public ICellAdapter {
public:
    std::string* log;
    explicit RecordingAdapter(std::string* l) : log(l) {}
    void Attach(TCellInfo*) override { *log += "A"; }
    void Detach() override { *log += "D"; }
};

// Replacing an adapter detaches the old one before attaching the new, and nullptr only detaches:
// A, D then A, D.
TEST_F(CellInfoTest, AdaptersAreAttachedAndDetached) {
    std::string log;
    cell->SetCellAdapter(std::make_shared<RecordingAdapter>(&log));
    cell->SetCellAdapter(std::make_shared<RecordingAdapter>(&log));
    cell->SetCellAdapter(nullptr);
    EXPECT_EQ(log, "ADAD");
}

}  // namespace
}  // namespace kiv
