// TCellInfo's text, values and input state on a real grid: SetText's events
// and formula bookkeeping, value-type and digit normalisation, the typed
// accessors, item index, check state and names; and, on a grid whose field
// members stand in for a data set, the reads and writes of bound and body
// cells with the data link always moved back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/SysUtils.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture for a single grid cell: SetUp picks the cell at row 1, column 2 and records every change
// and update event as text, so tests can compare the exact sequence the grid raised.
class CellTextTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        cell = grid->Cells(1, 2);
        // Each handler appends in call order, so a vector like {"change 1,2", "update 1,2"} also
        // proves that change is raised before update; the sender check ties the event to this
        // grid.
        grid->OnChange = [this](TObject* Sender, int Row, int Col) {
            EXPECT_EQ(Sender, grid.get());
            events.push_back("change " + std::to_string(Row) + "," + std::to_string(Col));
        };
        grid->OnUpdateData = [this](TObject*, int Row, int Col) {
            events.push_back("update " + std::to_string(Row) + "," + std::to_string(Col));
        };
    }
    // Repaint counts build up across a test, so tests that change the cell type first take a
    // baseline and compare against it.
    int cellRepaints() const { return grid->GetRepaintCounts().Cells; }
    // A cell counts as a formula cell only while the grid's formula list holds it; IndexOf gives
    // -1 otherwise.
    bool isFormulaCell(TCellInfo* c) const { return grid->GetFormulaCells()->IndexOf(c) >= 0; }

    TCellInfo* cell = nullptr;
    std::vector<std::string> events;
};

// ---- SetText ----

TEST_F(CellTextTest, ANewTextRedrawsAndRaisesChangeThenUpdate) {
    // One new text gives exactly one repaint and one change-update pair, and allocates no per-cell
    // record.
    cell->SetText(u"abc");
    EXPECT_EQ(cell->GetText(), u"abc");
    EXPECT_EQ(cellRepaints(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"change 1,2", "update 1,2"}));
    EXPECT_EQ(cell->PeekRecord(), nullptr);
}

// Setting the text the cell already holds does nothing: the repaint count stays at its baseline
// and no event is logged after the clear.
TEST_F(CellTextTest, TheCurrentTextChangesNothing) {
    cell->SetText(u"abc");
    events.clear();
    const int before = cellRepaints();
    cell->SetText(u"abc");
    EXPECT_EQ(cellRepaints(), before);
    EXPECT_TRUE(events.empty());
}

// The guard only silences events; the text is still stored.
TEST_F(CellTextTest, TheChangeGuardSilencesEvents) {
    grid->SetChangeGuard(true);
    cell->SetText(u"abc");
    EXPECT_EQ(cell->GetText(), u"abc");
    EXPECT_TRUE(events.empty());
}

TEST_F(CellTextTest, ATextClearsBothSideTexts) {
    cell->SetLeftText(u"L");
    cell->SetRightText(u"R");
    cell->SetText(u"main");
    EXPECT_EQ(cell->GetLeftText(), u"");
    EXPECT_EQ(cell->GetRightText(), u"");
}

// Replacing one formula with another keeps a single list entry (count 1), and a plain number
// removes the cell from the list.
TEST_F(CellTextTest, FormulasJoinAndLeaveTheFormulaCells) {
    cell->SetText(u"=A1+1");
    EXPECT_TRUE(isFormulaCell(cell));
    cell->SetText(u"=B1");
    EXPECT_TRUE(isFormulaCell(cell));
    EXPECT_EQ(grid->GetFormulaCells()->GetCount(), 1);
    cell->SetText(u"5");
    EXPECT_FALSE(isFormulaCell(cell));
    cell->SetText(u"==A1");  // an escaped "=" is no formula
    EXPECT_FALSE(isFormulaCell(cell));
}

// The cell is registered when SetText runs, not held back until EndUpdate.
TEST_F(CellTextTest, AFormulaSetInsideABatchIsRegistered) {
    grid->BeginUpdate();
    cell->SetText(u"=A1+1");
    EXPECT_TRUE(isFormulaCell(cell));
    grid->EndUpdate();
}

// ---- Typed values ----

struct ReadCase {
    // One text and what each typed getter must return for it; the name becomes the test's suffix.
    const char* name;
    const char16_t* text;
    int asInteger;
    Extended asFloat;
    bool asBoolean;
};

class TypedReadTest : public CellTextTest, public ::testing::WithParamInterface<ReadCase> {};

// Unparsable text reads as 0 or false rather than raising: "2.5" gives integer 0, not a truncated
// 2. "12" reads as true and "0" as false, "true" counts in any case, and "2.5" reads as false.
TEST_P(TypedReadTest, ReadsTheTextOrZero) {
    cell->SetText(GetParam().text);
    EXPECT_EQ(cell->GetAsInteger(), GetParam().asInteger);
    EXPECT_EQ(cell->GetAsFloat(), GetParam().asFloat);
    EXPECT_EQ(cell->GetAsBoolean(), GetParam().asBoolean);
}

// The lambda turns each case's name into the test name, such as Texts/TypedReadTest.Float.
INSTANTIATE_TEST_SUITE_P(
    Texts, TypedReadTest,
    ::testing::Values(ReadCase{"Integer", u"12", 12, 12, true}, ReadCase{"Zero", u"0", 0, 0, false},
                      ReadCase{"Float", u"2.5", 0, 2.5L, false}, ReadCase{"TrueWord", u"true", 0, 0, true},
                      ReadCase{"TrueUpper", u"TRUE", 0, 0, true},
                      ReadCase{"FalseWord", u"False", 0, 0, false}, ReadCase{"Garbage", u"abc", 0, 0, false},
                      ReadCase{"Empty", u"", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A date is stored as its DateTimeToStr text and does not set IsNumber. Unlike the numeric
// getters, GetAsDateTime on text that is no date raises EConvertError instead of returning zero.
TEST_F(CellTextTest, DatesReadAndAnInvalidDateRaises) {
    cell->SetAsDateTime(EncodeDate(2024, 3, 5));
    EXPECT_EQ(cell->GetText(), DateTimeToStr(EncodeDate(2024, 3, 5)));
    EXPECT_EQ(cell->GetAsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_FALSE(cell->GetIsNumber());
    cell->SetText(u"not a date");
    EXPECT_THROW(cell->GetAsDateTime(), EConvertError);
}

// The integer, float and currency setters mark the cell as a number; FromScaled(12345) counts
// ten-thousandths, so it prints as 1.2345. A plain SetText clears the mark, and SetAsBoolean
// writes "1" without setting it.
TEST_F(CellTextTest, NumericSettersMarkTheNumberAndTextClearsIt) {
    cell->SetAsInteger(-42);
    EXPECT_EQ(cell->GetText(), u"-42");
    EXPECT_TRUE(cell->GetIsNumber());
    cell->SetAsFloat(0.1L);
    EXPECT_EQ(cell->GetText(), u"0.1");
    EXPECT_TRUE(cell->GetIsNumber());
    cell->SetAsCurrency(Currency::FromScaled(12345));
    EXPECT_EQ(cell->GetText(), u"1.2345");
    EXPECT_EQ(cell->GetAsCurrency(), Currency::FromScaled(12345));
    cell->SetText(u"x");
    EXPECT_FALSE(cell->GetIsNumber());
    cell->SetAsBoolean(true);
    EXPECT_EQ(cell->GetText(), u"1");
    EXPECT_FALSE(cell->GetIsNumber());
}

// ---- Value type and digits ----

struct NormaliseCase {
    // A starting text, the value type applied afterwards and the text expected once the type has
    // rewritten it.
    const char* name;
    const char16_t* text;
    TValueType type;
    const char16_t* expected;
};

class ValueTypeTest : public CellTextTest, public ::testing::WithParamInterface<NormaliseCase> {};

// Events are cleared after SetText, so an empty log proves SetValueType rewrites the text
// silently.
TEST_P(ValueTypeTest, RewritesThePlainTextWithoutEvents) {
    cell->SetText(GetParam().text);
    events.clear();
    cell->SetValueType(GetParam().type);
    EXPECT_EQ(cell->GetValueType(), GetParam().type);
    EXPECT_EQ(cell->GetText(), GetParam().expected);
    EXPECT_TRUE(events.empty());
}

// The conversions do not truncate: vtWord turns "12.7" into "0" and "-3" into "". Float and
// currency drop trailing zeros ("3.50" becomes "3.5"), and the sign-restricted types turn a wrong
// sign into "0". String, percent, empty and formula texts are left as they are.
INSTANTIATE_TEST_SUITE_P(
    Types, ValueTypeTest,
    ::testing::Values(NormaliseCase{"WordOfAFractionIsZero", u"12.7", vtWord, u"0"},
                      NormaliseCase{"WordOfANegativeIsEmpty", u"-3", vtWord, u""},
                      NormaliseCase{"WordKeepsDigits", u"42", vtWord, u"42"},
                      NormaliseCase{"Integer", u"abc", vtInteger, u"0"},
                      NormaliseCase{"FloatGeneralForm", u"3.50", vtFloat, u"3.5"},
                      NormaliseCase{"CurrencyGeneralForm", u"7.000", vtCurrency, u"7"},
                      NormaliseCase{"NegIntOfAPositiveIsZero", u"5", vtNegInt, u"0"},
                      NormaliseCase{"NegIntKeepsANegative", u"-5", vtNegInt, u"-5"},
                      NormaliseCase{"PosFloatOfANegativeIsZero", u"-2.5", vtPosFloat, u"0"},
                      NormaliseCase{"NegFloatOfAPositiveIsZero", u"2", vtNegFloat, u"0"},
                      NormaliseCase{"StringLeavesTheText", u"12.7", vtString, u"12.7"},
                      NormaliseCase{"PercentLeavesTheText", u"12.70", vtPercent, u"12.70"},
                      NormaliseCase{"EmptyStaysEmpty", u"", vtInteger, u""},
                      NormaliseCase{"FormulaStays", u"=A1", vtInteger, u"=A1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value type, a text set under it, a digit count and the text expected after SetDigits.
struct DigitsCase {
    const char* name;
    TValueType type;
    const char16_t* text;
    int digits;
    const char16_t* expected;
};

class DigitsTest : public CellTextTest, public ::testing::WithParamInterface<DigitsCase> {};

// The type is set before the text, so the text is already held under that type when SetDigits
// rewrites it.
TEST_P(DigitsTest, RewritesTheTextOfFloatTypes) {
    cell->SetValueType(GetParam().type);
    cell->SetText(GetParam().text);
    cell->SetDigits(GetParam().digits);
    EXPECT_EQ(cell->GetText(), GetParam().expected);
}

// Digits round rather than cut: 3.14159 at 3 gives 3.142, and 2.5 at 0 gives 3. A count of -1 acts
// as 0, so 1.25 becomes 1. Currency pads 7 to 7.000, and string or formula texts stay untouched.
INSTANTIATE_TEST_SUITE_P(Types, DigitsTest,
                         ::testing::Values(DigitsCase{"FloatRounds", vtFloat, u"3.14159", 3, u"3.142"},
                                           DigitsCase{"ZeroDigitsGiveNoDecimals", vtFloat, u"2.5", 0, u"3"},
                                           DigitsCase{"NegativeCountsAsZero", vtPosFloat, u"1.25", -1, u"1"},
                                           DigitsCase{"CurrencyPads", vtCurrency, u"7", 3, u"7.000"},
                                           DigitsCase{"StringKeepsItsText", vtString, u"3.14159", 3,
                                                      u"3.14159"},
                                           DigitsCase{"FormulaKeepsItsText", vtFloat, u"=A1", 3, u"=A1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values outside 0 to 255 saturate: 300 is stored as 255, not wrapped to 44, and -7 is stored as
// 0.
TEST_F(CellTextTest, DigitsAreClampedToTheirByte) {
    cell->SetDigits(300);
    EXPECT_EQ(cell->GetDigits(), 255);
    EXPECT_EQ(cell->GetBiasWidth(), 1);  // the neighbouring field is untouched
    cell->SetDigits(-7);
    EXPECT_EQ(cell->GetDigits(), 0);
}

// ---- Input attributes ----

TEST_F(CellTextTest, MaxLengthIgnoresNegativesAndDoesNotRedraw) {
    // A negative length is dropped before any per-cell record is made; a valid one is stored
    // without a repaint.
    cell->SetMaxLength(-1);
    EXPECT_EQ(cell->PeekRecord(), nullptr);
    cell->SetMaxLength(8);
    EXPECT_EQ(cell->GetMaxLength(), 8);
    EXPECT_EQ(cellRepaints(), 0);
}

// The nine bytes written are the whole RTF text. Leaving ctRichEdit keeps the rich-text stream
// object but empties it, so later reads see size 0 rather than a null pointer.
TEST_F(CellTextTest, LeavingRichEditEmptiesTheRichText) {
    cell->SetCellType(ctRichEdit);
    TMemoryStream rtf;
    rtf.WriteBuffer("{\\rtf1 x}", 9);
    cell->LoadRichTextFromStream(&rtf);
    ASSERT_NE(cell->PeekRichText(), nullptr);
    cell->SetCellType(ctEdit);
    EXPECT_EQ(cell->PeekRichText()->GetSize(), 0);
}

// The index is clamped into -1 to Count-1: 99 becomes 2 and picks "c", while -5 becomes -1 and
// empties the text.
TEST_F(CellTextTest, ItemIndexIsClampedAndSetsTheText) {
    cell->SetCellType(ctCombo);
    for (const char16_t* item : {u"a", u"b", u"c"}) cell->GetItems()->Add(item);
    cell->SetItemIndex(99);
    EXPECT_EQ(cell->GetItemIndex(), 2);
    EXPECT_EQ(cell->GetText(), u"c");
    cell->SetItemIndex(-5);
    EXPECT_EQ(cell->GetItemIndex(), -1);
    EXPECT_EQ(cell->GetText(), u"");
    EXPECT_TRUE(events.empty());  // a combo's choice is no content change
}

// The item index comes from a case-sensitive match of the text: "apple" finds nothing, while
// "Apple" finds item 0.
TEST_F(CellTextTest, ComboIndexMatchesTheTextExactly) {
    cell->SetCellType(ctCombo);
    cell->GetItems()->Add(u"Apple");
    cell->SetText(u"apple");
    EXPECT_EQ(cell->GetItemIndex(), -1);
    cell->SetText(u"Apple");
    EXPECT_EQ(cell->GetItemIndex(), 0);
}

// OnSetText gets the text by reference before it is stored, so the handler's "!" ends up in the
// cell.
TEST_F(CellTextTest, OnSetTextMayChangeTheChosenText) {
    cell->SetCellType(ctCombo);
    cell->GetItems()->Add(u"a");
    grid->OnSetText = [](TObject*, int, int, WideString& Text) { Text += u"!"; };
    cell->SetItemIndex(0);
    EXPECT_EQ(cell->GetText(), u"a!");
}

// A radio cell keeps its choice in the item index alone and raises the full change-update pair for
// it.
TEST_F(CellTextTest, ARadioChoiceIsAContentChange) {
    cell->SetCellType(ctRadioButton);
    cell->GetItems()->Add(u"x");
    cell->GetItems()->Add(u"y");
    cell->SetItemIndex(1);
    EXPECT_EQ(cell->GetItemIndex(), 1);
    EXPECT_EQ(cell->GetText(), u"");  // a radio cell's text is not its choice
    EXPECT_EQ(events, (std::vector<std::string>{"change 1,2", "update 1,2"}));
}

// The baseline is taken after SetCellType, so only the repaint caused by SetChecked is counted.
TEST_F(CellTextTest, CheckingACheckBoxRedrawsAndRaisesEvents) {
    cell->SetCellType(ctCheckBox);
    const int before = cellRepaints();
    cell->SetChecked(true);
    EXPECT_TRUE(cell->GetChecked());
    EXPECT_EQ(cellRepaints(), before + 1);
    EXPECT_EQ(events.size(), 2u);
}

// For a cell that is not a check box, the flag is kept but nothing is redrawn or raised.
TEST_F(CellTextTest, CheckingAnEditCellOnlyStores) {
    cell->SetChecked(true);
    EXPECT_TRUE(cell->GetChecked());
    EXPECT_EQ(cellRepaints(), 0);
    EXPECT_TRUE(events.empty());
}

// Membership follows the rectangle passed to SelectCells: the cell at row 1, column 2 lies inside
// it, while row 3 and column 0 lie outside.
TEST_F(CellTextTest, SelectedFollowsTheSelectionRectangle) {
    EXPECT_FALSE(cell->GetSelected());
    grid->SelectCells(0, 1, 2, 3);
    EXPECT_TRUE(cell->GetSelected());
    EXPECT_FALSE(grid->Cells(3, 2)->GetSelected());
    EXPECT_FALSE(grid->Cells(1, 0)->GetSelected());
}

// ---- Names ----

TEST_F(CellTextTest, ADuplicateNameIsRefusedWithTheMessage) {
    // The clash is found without regard to case, so "total" collides with "Total"; the second cell
    // keeps no name and exactly one message box is recorded.
    cell->SetName(u"Total");
    TCellInfo* other = grid->Cells(0, 0);
    other->SetName(u"total");
    EXPECT_EQ(other->GetName(), u"");
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    const auto& box = MessageBoxService::Records()[0];
    EXPECT_EQ(box.Text, u"名为 total 的单元格已经存在");
    EXPECT_EQ(box.Caption, u"提示");
    EXPECT_EQ(box.Flags, 64u);
}

// Case folding covers Cyrillic letters too, and the name table holds the key in upper case, as
// Contains with the upper-case form shows.
TEST_F(CellTextTest, NamesCompareWithoutCaseInUnicode) {
    cell->SetName(u"итог");
    grid->Cells(0, 0)->SetName(u"ИТОГ");
    EXPECT_EQ(grid->Cells(0, 0)->GetName(), u"");
    EXPECT_TRUE(grid->GetCellNames()->Contains(u"ИТОГ"));
}

// In loading mode a clash moves the name instead of refusing it: the newcomer keeps it, the
// earlier cell loses it, the table points at the newcomer and no message is shown.
TEST_F(CellTextTest, WhileLoadingTheEarlierCellLosesTheName) {
    cell->SetName(u"Total");
    TCellInfo* other = grid->Cells(0, 0);
    other->SetLoading(true);
    other->SetName(u"TOTAL");
    EXPECT_EQ(other->GetName(), u"TOTAL");
    EXPECT_EQ(cell->GetName(), u"");
    void* holder = nullptr;
    ASSERT_TRUE(grid->GetCellNames()->Find(u"TOTAL", holder));
    EXPECT_EQ(holder, other);
    EXPECT_TRUE(MessageBoxService::Records().empty());
}

// A cell renaming itself to a case variant of its own name is no clash; the upper-case key still
// points at the same cell.
TEST_F(CellTextTest, ACaseOnlyRenameOfTheCellsOwnNameIsAccepted) {
    cell->SetName(u"Total");
    cell->SetName(u"TOTAL");
    EXPECT_EQ(cell->GetName(), u"TOTAL");
    EXPECT_TRUE(MessageBoxService::Records().empty());
    void* holder = nullptr;
    ASSERT_TRUE(grid->GetCellNames()->Find(u"TOTAL", holder));
    EXPECT_EQ(holder, cell);
}

// Keys are held upper-cased, so "FIRST" must be gone after the rename; once the name is cleared,
// "second" is free for another cell.
TEST_F(CellTextTest, RenamingAndClearingFreeTheOldKey) {
    cell->SetName(u"First");
    cell->SetName(u"Second");
    EXPECT_FALSE(grid->GetCellNames()->Contains(u"FIRST"));
    EXPECT_TRUE(grid->GetCellNames()->Contains(u"SECOND"));
    cell->SetName(u"");
    EXPECT_FALSE(grid->GetCellNames()->Contains(u"SECOND"));
    grid->Cells(0, 0)->SetName(u"second");
    EXPECT_EQ(grid->Cells(0, 0)->GetName(), u"second");
}

// ---- Bound and body cells ----

// A stand-in for a data set: column 1 of rows 1 to 3 is the data-bound body
// over three records; a cell whose FieldName is "F" is bound to the master
// data set's field F.  Every link move, write and post is logged.
class FieldGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;

    // Field texts of the three body records, indexed by record number, which is the row minus 1.
    std::vector<WideString> records{u"a", u"b", u"c"};
    std::vector<bool> recordFlags{false, false, false};
    // Text of the master field F, which bound cells read and write.
    WideString master;
    bool masterFlag = false;
    // Kind reported for bound and body cells; tests switch it to bfBoolean to get boolean reads
    // and writes.
    TBoundFieldKind kind = bfOther;
    WideString mask;
    // Current data-link record; body-cell reads and writes use this record, so each test checks
    // that it is back at 0.
    int link = 0;
    // When set, the text write throws before logging anything.
    bool refuseWrites = false;
    bool readOnly = false;
    std::vector<std::string> log;

    // PeekCell keeps the check itself from creating a cell; only a cell whose FieldName is exactly
    // "F" counts as bound.
    bool IsMasterDBCell(int Row, int Col) const override {
        const TCellInfo* c = PeekCell(Row, Col);
        return c && c->GetFieldName() == u"F";
    }
    // Maps rows 1 to 3 of column 1 to records 0 to 2, so row 3 maps to record 2; every other
    // position gives -1.
    int GetDBNo(int Row, int Col) const override { return Col == 1 && Row >= 1 && Row <= 3 ? Row - 1 : -1; }
    int GetDataLinkRecord() const override { return link; }
    // Every move is logged, even a move to the record already current, so the log shows each move
    // the grid makes.
    void SetDataLinkRecord(int Record) override {
        log.push_back("move " + std::to_string(Record));
        link = Record;
    }
    void PostDataLink() override { log.push_back("post"); }
    bool CellFieldCanModify(int, int) const override { return !readOnly; }
    // Body reads use whatever record the link points at, so the grid must move the link to the
    // cell's record first.
    WideString GetCellFieldText(int Row, int Col) override {
        return IsMasterDBCell(Row, Col) ? master : records[static_cast<std::size_t>(link)];
    }
    // The refusal is thrown before the log entry, so a refused write leaves only moves in the log.
    void SetCellFieldText(int Row, int Col, const WideString& Text) override {
        if (refuseWrites) throw EDatabaseRefusal(u"refused");
        log.push_back("write");
        (IsMasterDBCell(Row, Col) ? master : records[static_cast<std::size_t>(link)]) = Text;
    }
    bool GetCellFieldBoolean(int Row, int Col) override {
        return IsMasterDBCell(Row, Col) ? masterFlag : recordFlags[static_cast<std::size_t>(link)];
    }
    // Logs the value written, so tests can tell a boolean write from a text write.
    void SetCellFieldBoolean(int Row, int Col, bool Value) override {
        log.push_back(Value ? "write true" : "write false");
        if (IsMasterDBCell(Row, Col))
            masterFlag = Value;
        else
            recordFlags[static_cast<std::size_t>(link)] = Value;
    }
    WideString GetCellFieldEditMask(int, int) const override { return mask; }
    void SetCellFieldEditMask(int, int, const WideString& Value) override { mask = Value; }

    struct EDatabaseRefusal : Exception {
        using Exception::Exception;
    };

protected:
    // Only master-bound and body positions report the configured kind; all others report bfNone.
    TBoundFieldKind BoundFieldKind(int Row, int Col) const override {
        return IsMasterDBCell(Row, Col) || GetDBNo(Row, Col) != -1 ? kind : bfNone;
    }
};

// Runs GridTest over a FieldGrid; Log is the type the move, write and post logs are compared with.
class BoundCellTest : public test::GridTest<FieldGrid> {
protected:
    using Log = std::vector<std::string>;
};

// Reading row 2 moves the link to record 1 and back to 0; row 1 is record 0, where the link
// already is, so no move is logged.
TEST_F(BoundCellTest, ABodyCellReadsItsRecordAndMovesTheLinkBack) {
    EXPECT_EQ(grid->Cells(2, 1)->GetText(), u"b");
    EXPECT_EQ(grid->log, (Log{"move 1", "move 0"}));
    grid->log.clear();
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"a");  // the link is there already
    EXPECT_TRUE(grid->log.empty());
}

// The write itself moves to record 2, writes, posts and returns the link to 0.
TEST_F(BoundCellTest, ABodyCellWritesPostsAndMovesTheLinkBack) {
    grid->Cells(3, 1)->SetText(u"new");
    EXPECT_EQ(grid->records[2], u"new");
    // The first pair is SetText reading the text it replaces.
    EXPECT_EQ(grid->log, (Log{"move 2", "move 0", "move 2", "write", "post", "move 0"}));
    EXPECT_EQ(grid->link, 0);
}

// The exception reaches the caller, yet the link is still moved back to 0, the cell keeps no text
// and record 2 is unchanged.
TEST_F(BoundCellTest, ARefusedWriteMovesTheLinkBackAndKeepsTheText) {
    TCellInfo* c = grid->Cells(3, 1);
    grid->refuseWrites = true;
    EXPECT_THROW(c->SetText(u"new"), FieldGrid::EDatabaseRefusal);
    EXPECT_EQ(grid->log, (Log{"move 2", "move 0", "move 2", "move 0"}));
    EXPECT_EQ(grid->link, 0);
    EXPECT_EQ(c->GetStoredText(), u"");
    EXPECT_EQ(grid->records[2], u"c");
}

// With the field not modifiable, the text stays in the cell only and the record keeps "b".
TEST_F(BoundCellTest, AReadOnlyBodyFieldIsNotWritten) {
    grid->readOnly = true;
    TCellInfo* c = grid->Cells(2, 1);
    c->SetText(u"new");
    EXPECT_EQ(c->GetStoredText(), u"new");
    EXPECT_EQ(grid->records[1], u"b");
}

// A master-bound cell writes field F directly, so the log shows no move and no post.
TEST_F(BoundCellTest, ABoundCellWritesTheMasterFieldWithoutMovingTheLink) {
    TCellInfo* c = grid->Cells(0, 3);
    c->SetFieldName(u"F");
    c->SetText(u"m");
    EXPECT_EQ(grid->master, u"m");
    EXPECT_EQ(c->GetText(), u"m");
    EXPECT_EQ(grid->log, (Log{"write"}));
}

// Once a FieldName is set that the grid does not report as bound, the cell reads empty while its
// stored text is kept.
TEST_F(BoundCellTest, AFieldNameTheMasterDoesNotSupplyReadsEmpty) {
    TCellInfo* c = grid->Cells(0, 3);
    c->SetText(u"kept");
    c->SetFieldName(u"Missing");
    EXPECT_EQ(c->GetText(), u"");
    EXPECT_EQ(c->GetStoredText(), u"kept");
}

// Kind of the bound field, the cell's checked and unchecked texts, the log expected from
// SetChecked(true) and the field text expected afterwards.
struct CheckWriteCase {
    const char* name;
    TBoundFieldKind kind;
    const char16_t* checked;
    const char16_t* unchecked;
    std::vector<std::string> expectedLog;
    const char16_t* expectedText;  // the field's text afterwards
};

class CheckWriteTest : public BoundCellTest, public ::testing::WithParamInterface<CheckWriteCase> {};

// The master text starts as "?", so a case that writes the boolean instead of a text leaves "?"
// visible.
TEST_P(CheckWriteTest, WritesTheFieldItsWay) {
    TCellInfo* c = grid->Cells(0, 3);
    c->SetFieldName(u"F");
    c->SetValueChecked(GetParam().checked);
    c->SetValueUnChecked(GetParam().unchecked);
    grid->kind = GetParam().kind;
    grid->master = WideString(u"?");
    c->SetChecked(true);
    EXPECT_EQ(grid->log, GetParam().expectedLog);
    EXPECT_EQ(grid->master, GetParam().expectedText);
    EXPECT_TRUE(c->GetChecked());
}

// An ordinary field with distinct checked and unchecked texts gets the checked text. When those
// texts are equal (here both empty), or when the field is boolean, the boolean is written instead.
INSTANTIATE_TEST_SUITE_P(
    Fields, CheckWriteTest,
    ::testing::Values(CheckWriteCase{"StringFieldGetsTheCheckedText", bfOther, u"Y", u"N", {"write"}, u"Y"},
                      CheckWriteCase{"EqualTextsWriteTheBoolean", bfOther, u"", u"", {"write true"}, u"?"},
                      CheckWriteCase{
                          "BooleanFieldGetsTheBoolean", bfBoolean, u"Y", u"N", {"write true"}, u"?"}),
    [](const auto& info) { return std::string(info.param.name); });

// A boolean body field makes the cell a check box. The flag lands in record 2 (row 3) and the link
// goes back to 0, while row 2 still reads record 1 as unchecked.
TEST_F(BoundCellTest, ABodyCheckBoxReadsAndWritesAtItsRecord) {
    grid->kind = bfBoolean;
    TCellInfo* c = grid->Cells(3, 1);
    EXPECT_EQ(c->GetCellType(), ctCheckBox);
    c->SetChecked(true);
    EXPECT_TRUE(grid->recordFlags[2]);
    EXPECT_EQ(grid->link, 0);
    EXPECT_TRUE(c->GetChecked());
    EXPECT_FALSE(grid->Cells(2, 1)->GetChecked());
}

// Choosing an item writes its text to record 1 as SetText does, but without posting, and the link
// still returns to 0.
TEST_F(BoundCellTest, AComboChoiceIsWrittenWithoutAPost) {
    TCellInfo* c = grid->Cells(2, 1);
    c->SetCellType(ctCombo);
    c->GetItems()->Add(u"x");
    c->SetItemIndex(0);
    EXPECT_EQ(grid->records[1], u"x");
    EXPECT_EQ(std::count(grid->log.begin(), grid->log.end(), "post"), 0);
    EXPECT_EQ(grid->link, 0);
    EXPECT_EQ(c->GetItemIndex(), 0);
}

// A body cell's mask is read from and written to its field, so no per-cell record is made.
TEST_F(BoundCellTest, ABodyCellsMaskIsItsFieldsAndMakesNoRecord) {
    TCellInfo* c = grid->Cells(1, 1);
    c->SetMask(u"999");
    EXPECT_EQ(grid->mask, u"999");
    EXPECT_EQ(c->GetMask(), u"999");
    EXPECT_EQ(c->PeekRecord(), nullptr);
}

}  // namespace
}  // namespace kiv
