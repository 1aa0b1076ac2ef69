// TCellInfo's copies, plain-cell test and rich text on a real grid: what the
// quick and full copies carry, merge spans and names, the reset of a styled
// target, and the RTF bytes through streams, files and the clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// Fixture on a grid from GridTest: source is the top-left cell and target sits two rows down and
// two columns right, so the two cells share no edge by default.
class CellCopyTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        source = grid->Cells(0, 0);
        target = grid->Cells(2, 2);
    }
    // Reads the grid's running count of cell repaints; tests compare it before and after a call
    // instead of expecting an absolute value.
    int cellRepaints() const { return grid->GetRepaintCounts().Cells; }
    // Loads raw bytes as a cell's rich text through a memory stream. An empty string still reaches
    // the loader, which the empty rich text test relies on.
    static void putRichText(TCellInfo* c, const std::string& bytes) {
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        c->LoadRichTextFromStream(&s);
    }
    static std::string richText(const TCellInfo* c) {
        if (!c->PeekRichText()) return "<none>";
        const auto& b = c->PeekRichText()->Bytes();
        return std::string(b.begin(), b.end());
    }

    // Both pointers are set in SetUp from the grid before each test body runs.
    TCellInfo* source = nullptr;
    TCellInfo* target = nullptr;
};

// ---- Assign ----

TEST_F(CellCopyTest, APlainCellCopiesTextAndCompanionsOnly) {
    // Text, font, items, graphic and rich text are all held on a cell that has no record. The copy
    // must bring each one across without giving the target a record.
    source->SetText(u"hello");
    source->GetFont()->SetSize(15);
    source->GetItems()->Add(u"item");
    // The bitmap is a temporary destroyed at the end of this statement, so the width check on the
    // target needs the cell to keep its own picture.
    source->GetGraphic()->SetGraphic(std::make_unique<TBitmap>(4, 3).get());
    putRichText(source, "{\\rtf1 r}");
    target->Assign(source);
    EXPECT_EQ(target->GetText(), u"hello");
    ASSERT_TRUE(target->PeekFont());
    EXPECT_EQ(target->GetFont()->GetSize(), 15);
    ASSERT_TRUE(target->PeekItems());
    EXPECT_EQ(target->GetItems()->Get(0), u"item");
    ASSERT_TRUE(target->PeekGraphic());
    EXPECT_EQ(target->GetGraphic()->GetWidth(), 4);
    EXPECT_EQ(richText(target), "{\\rtf1 r}");
    EXPECT_EQ(target->PeekRecord(), nullptr);
}

// The column's read-only flag makes the source count as not plain without giving it a record.
// Assign then gives the target a record holding the read-only state.
TEST_F(CellCopyTest, ACellReadOnlyByItsColumnIsCopiedWhole) {
    grid->GetColumns(0)->SetReadOnly(true);
    source->SetText(u"x");
    ASSERT_EQ(source->PeekRecord(), nullptr);
    target->Assign(source);
    ASSERT_NE(target->PeekRecord(), nullptr);
    EXPECT_TRUE(target->GetReadOnly());
    EXPECT_EQ(target->GetText(), u"x");
}

// Attributes the full copy carries, each set on the source alone.
struct AttributeCase {
    // name labels the generated test; set writes one attribute on a cell, and carried checks that
    // attribute against the same value.
    const char* name;
    std::function<void(TCellInfo&)> set;
    std::function<bool(const TCellInfo&)> carried;
};

class AssignAttributeTest : public CellCopyTest, public ::testing::WithParamInterface<AttributeCase> {};

// Each case changes a single attribute on the source, so the target answering the value shows that
// Assign copied that attribute rather than leaving a default.
TEST_P(AssignAttributeTest, TheTargetTakesIt) {
    GetParam().set(*source);
    const int before = cellRepaints();
    target->Assign(source);
    EXPECT_TRUE(GetParam().carried(*target));
    EXPECT_EQ(cellRepaints(), before + 1);  // one redraw for the whole copy
    // The update count must be back at zero, so any update batch the copy opens is closed again.
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

// Builds a case from an attribute name: the stringized name labels the test, and Set and Get are
// pasted onto it. Value is evaluated in both lambdas, so it must compare equal each time.
#define ATTRIBUTE(Name, Value)                                                                            \
    AttributeCase {                                                                                       \
#Name, [](TCellInfo &                                                                             \
                  c) { c.Set##Name(Value); }, [](const TCellInfo& c) { return c.Get##Name() == (Value); } \
    }
// The name generator makes each case's name the test suffix, e.g.
// Attributes/AssignAttributeTest.TheTargetTakesIt/Alignment.
INSTANTIATE_TEST_SUITE_P(Attributes, AssignAttributeTest,
                         ::testing::Values(ATTRIBUTE(Alignment, taRightJustify), ATTRIBUTE(BackColor, clRed),
                                           ATTRIBUTE(ValueType, vtFloat), ATTRIBUTE(Digits, 5),
                                           ATTRIBUTE(PasswordChar, '*'), ATTRIBUTE(MaxLength, 9),
                                           ATTRIBUTE(Mask, u"999"), ATTRIBUTE(Hint, u"h"),
                                           ATTRIBUTE(ValueChecked, u"Y"), ATTRIBUTE(FieldName, u"F"),
                                           ATTRIBUTE(TextLMargin, 7), ATTRIBUTE(BiasWidth, 2),
                                           ATTRIBUTE(TabNextRow, 3), ATTRIBUTE(Checked, true),
                                           ATTRIBUTE(LeftText, u"L"), ATTRIBUTE(TopFrame, true),
                                           ATTRIBUTE(RightFrameWidth, 2), ATTRIBUTE(BottomLine, false)),
                         [](const auto& info) { return std::string(info.param.name); });
#undef ATTRIBUTE

// MergeCells(0, 0, 1, 2) spans rows 0 to 1 and columns 0 to 2, which gives the master 2 rows and 3
// columns.
TEST_F(CellCopyTest, AssignCarriesTheMergeSpanAndInternalAssignKeepsItsOwn) {
    grid->MergeCells(0, 0, 1, 2);
    ASSERT_EQ(source->GetRows(), 2);
    // Row 2 lies below the merged area, so the 2-by-3 span copied onto cell (2, 0) does not
    // overlap the first area, and the merge invariants must still hold.
    TCellInfo* copy = grid->Cells(2, 0);
    copy->Assign(source);
    EXPECT_EQ(copy->GetRows(), 2);
    EXPECT_EQ(copy->GetCols(), 3);
    EXPECT_EQ(grid->CheckMergeInvariants(), u"");

    // InternalAssign from a merged source leaves the target at its own 1-by-1 span.
    TCellInfo* other = grid->Cells(0, 3);
    other->InternalAssign(source);
    EXPECT_EQ(other->GetRows(), 1);
    EXPECT_EQ(other->GetCols(), 1);
    EXPECT_EQ(grid->CheckMergeInvariants(), u"");
}

TEST_F(CellCopyTest, TheNameIsNeverCopied) {
    source->SetName(u"Total");
    target->Assign(source);
    EXPECT_EQ(target->GetName(), u"");
    EXPECT_EQ(source->GetName(), u"Total");
}

// The source holds only text. The target's own font, items and graphic are reset rather than kept,
// and the reset font takes the grid's font colour.
TEST_F(CellCopyTest, MissingCompanionsResetTheTargets) {
    source->SetText(u"s");
    target->GetFont()->SetColor(clRed);
    target->GetItems()->Add(u"old");
    target->GetGraphic()->SetGraphic(std::make_unique<TBitmap>(2, 2).get());
    target->Assign(source);
    EXPECT_EQ(target->GetFont()->GetColor(), grid->GetFont()->GetColor());
    EXPECT_EQ(target->GetItems()->GetCount(), 0);
    EXPECT_EQ(target->GetGraphic()->GetGraphic(), nullptr);
}

// An empty rich text on the source creates nothing on a target that has none. On a target that
// holds rich text, it leaves an empty stream rather than removing it.
TEST_F(CellCopyTest, AnEmptyRichTextMakesNoStreamButEmptiesOne) {
    putRichText(source, "");
    target->Assign(source);
    EXPECT_EQ(richText(target), "<none>");
    putRichText(target, "{\\rtf1 old}");
    target->Assign(source);
    EXPECT_EQ(richText(target), "");
}

// ---- InternalAssign ----

TEST_F(CellCopyTest, APlainSourceResetsAStyledTargetToItsColumn) {
    // Column 2 is the target's column. The reset takes values from the column, such as the back
    // colour, and the default digits, and drops the target's own styling.
    grid->GetColumns(2)->SetBackColor(clYellow);
    target->SetBackColor(clRed);
    target->SetDigits(5);
    source->SetText(u"s");
    target->InternalAssign(source);
    EXPECT_EQ(target->GetBackColor(), clYellow);
    // 2 is the digits value a reset cell reads back.
    EXPECT_EQ(target->GetDigits(), 2);
    EXPECT_EQ(target->GetText(), u"s");
}

// The merge span and the name belong to the target, so the reset must keep both. Looked up as
// AREA, the grid's name list must still map to the target.
TEST_F(CellCopyTest, TheResetKeepsTheTargetsMergeAndName) {
    grid->MergeCells(2, 2, 3, 3);
    target->SetBackColor(clRed);
    target->SetName(u"Area");
    target->InternalAssign(source);
    EXPECT_EQ(target->GetBackColor(), grid->GetColumns(2)->GetBackColor());
    EXPECT_EQ(target->GetRows(), 2);
    EXPECT_EQ(target->GetCols(), 2);
    EXPECT_EQ(grid->CheckMergeInvariants(), u"");
    EXPECT_EQ(target->GetName(), u"Area");
    void* holder = nullptr;
    ASSERT_TRUE(grid->GetCellNames()->Find(u"AREA", holder));
    EXPECT_EQ(holder, target);
}

TEST_F(CellCopyTest, PlainOntoPlainNeverMakesARecord) {
    grid->GetColumns(0)->SetReadOnly(true);  // not plain, but InternalAssign does not ask
    target->InternalAssign(source);
    EXPECT_EQ(target->PeekRecord(), nullptr);
}

// ---- notDefaultCell ----

struct PlainCase {
    // change alters one thing about a cell so that it no longer matches an untouched cell.
    const char* name;
    std::function<void(TCellInfo&)> change;
};

class NotDefaultTest : public CellCopyTest, public ::testing::WithParamInterface<PlainCase> {};

// Against an untouched source the default target reports no difference. A single change on the
// source must be enough to make notDefaultCell report one.
TEST_P(NotDefaultTest, AnyDifferenceCounts) {
    EXPECT_FALSE(target->notDefaultCell(source));
    GetParam().change(*source);
    EXPECT_TRUE(target->notDefaultCell(source));
}

// The ColumnReadOnly case changes no cell field: it sets read-only on the cell's own column, and
// that also counts as a difference.
INSTANTIATE_TEST_SUITE_P(
    Attributes, NotDefaultTest,
    ::testing::Values(PlainCase{"Digits", [](TCellInfo& c) { c.SetDigits(3); }},
                      PlainCase{"BackColor", [](TCellInfo& c) { c.SetBackColor(clRed); }},
                      PlainCase{"Name", [](TCellInfo& c) { c.SetName(u"n"); }},
                      PlainCase{"LeftFrame", [](TCellInfo& c) { c.SetLeftFrame(true); }},
                      PlainCase{"Increment", [](TCellInfo& c) { c.SetIncrement(2.0L); }},
                      PlainCase{
                          "ColumnReadOnly",
                          [](TCellInfo& c) { c.GetGrid()->GetColumns(c.GetCol())->SetReadOnly(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A null cell is reported as default rather than dereferenced.
TEST_F(CellCopyTest, NoCellIsNotDefault) { EXPECT_FALSE(target->notDefaultCell(nullptr)); }

// ---- Rich text ----

TEST_F(CellCopyTest, LoadingRichTextRaisesEventsOnlyForRichCells) {
    // Loading onto a cell that is not rich-edit stores the bytes without raising OnChange. After
    // SetCellType(ctRichEdit), the same load raises OnChange once and repaints the cell once.
    int changes = 0;
    grid->OnChange = [&](TObject*, int, int) { ++changes; };
    putRichText(target, "{\\rtf1 a}");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(richText(target), "{\\rtf1 a}");
    target->SetCellType(ctRichEdit);
    const int before = cellRepaints();
    putRichText(target, "{\\rtf1 b}");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cellRepaints(), before + 1);
}

// The save writes after the bytes already in the stream instead of rewinding, so "ab" plus "RTF"
// gives "abRTF". A cell without rich text writes nothing.
TEST_F(CellCopyTest, SavingAppendsAtTheStreamsPosition) {
    putRichText(target, "RTF");
    TMemoryStream out;
    out.WriteBuffer("ab", 2);
    target->SaveRichTextToStream(&out);
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), "abRTF");
    TMemoryStream none;
    source->SaveRichTextToStream(&none);
    EXPECT_EQ(none.GetSize(), 0);
}

class RichFileTest : public CellCopyTest {
protected:
    // Each test gets its own temp directory, named from the run's random seed and the test name.
    // It is cleared before the test and removed afterwards.
    void SetUp() override {
        CellCopyTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("kiv-celltext-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // remove_all first clears a directory left by an earlier run with the same seed and test
        // name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        CellCopyTest::TearDown();
    }
    // Paths reach the cell and file API as UTF-16 through Utf8ToUtf16.
    WideString path(const std::string& name) const { return Utf8ToUtf16((dir / name).string()); }
    // Counts the entries in the directory, which shows that a save leaves only the target file
    // behind.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    std::filesystem::path dir;
};

TEST_F(RichFileTest, ACellWithoutRichTextWritesNoFile) {
    target->SaveRichTextToFile(path("none.rtf"));
    EXPECT_FALSE(FileExists(path("none.rtf")));
}

// A load from a missing file leaves the cell's existing rich text in place rather than clearing
// it.
TEST_F(RichFileTest, AMissingFileChangesNothing) {
    putRichText(target, "keep");
    target->LoadRichTextFromFile(path("missing.rtf"));
    EXPECT_EQ(richText(target), "keep");
}

// The old content is 26 bytes, longer than the 11 new ones. Reading back exactly the new bytes
// shows the save replaced the file instead of writing over its start.
TEST_F(RichFileTest, SavingReplacesTheFileAndLoadingReadsItBack) {
    {
        // The inner braces close this stream before the save, so the file is not held open during
        // it.
        TFileStream old(path("doc.rtf"), fmCreate);
        old.WriteBuffer("old content that is longer", 26);
    }
    putRichText(target, "{\\rtf1 new}");
    target->SaveRichTextToFile(path("doc.rtf"));
    EXPECT_EQ(entries(), 1u);  // no temporary file left behind
    source->LoadRichTextFromFile(path("doc.rtf"));
    EXPECT_EQ(richText(source), "{\\rtf1 new}");
}

// After each failed save, the only entry is the directory in the way, so no partial or temporary
// file is left behind either.
TEST_F(RichFileTest, AFailedSaveRaisesAndLeavesTheTargetAlone) {
    putRichText(target, "{\\rtf1 x}");
    // A directory in the way: the rename cannot replace it.
    std::filesystem::create_directory(dir / "taken.rtf");
    EXPECT_THROW(target->SaveRichTextToFile(path("taken.rtf")), EStreamError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.rtf"));
    EXPECT_EQ(entries(), 1u);
    // A folder that does not exist.
    EXPECT_THROW(target->SaveRichTextToFile(path("no/such/dir.rtf")), EStreamError);
    EXPECT_EQ(entries(), 1u);
}

// ---- Clipboard ----

TEST_F(CellCopyTest, PastingTakesClipboardTextOnly) {
    // Clearing first leaves only bitmap data on the clipboard, and pasting that must not change
    // the text.
    Clipboard().Clear();
    Clipboard().SetData(CF_BITMAP, std::vector<Byte>{1, 2, 3});
    target->SetText(u"before");
    target->PasteFromClipboard();
    EXPECT_EQ(target->GetText(), u"before");
    // Non-ASCII text checks that the paste keeps UTF-16 characters intact.
    Clipboard().SetAsText(u"粘贴");
    target->PasteFromClipboard();
    EXPECT_EQ(target->GetText(), u"粘贴");
    // Clearing at the end keeps this test's clipboard content away from later tests.
    Clipboard().Clear();
}

}  // namespace
}  // namespace kiv
