// Copy, cut and paste through the process clipboard: the bytes of the three
// formats, the paste rules and their edge cases, the cut's identity and the
// reset of a cut's source cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editing/InplaceEditor.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "persistence/ClipboardText.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/persistence/ByteBuilder.h"

namespace kiv {
namespace {

// Builds the bytes a clipboard format is expected to hold for a text. The tests pass true for
// CF_UNICODETEXT and false for the CSV format, so each comparison also checks whether that
// format's bytes carry the Terminate flag's ending.
std::vector<Byte> utf16(std::u16string_view Text, bool Terminate) { return TextToClipboardBytes(Text, Terminate); }

// Hosts the grid on a 600 by 400 form. The process clipboard is shared by every test, so it is
// emptied both before and after each one; otherwise one test's formats could leak into the next
// test's paste.
class GridClipboardTest : public test::GridTest<> {
protected:
    GridClipboardTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // The base set-up runs first so the grid exists; only then is the clipboard cleared.
    void SetUp() override {
        GridTest::SetUp();
        Clipboard().Clear();
    }
    // The clipboard is cleared before the base tear-down, while the grid that may own a cut still
    // exists.
    void TearDown() override {
        Clipboard().Clear();
        GridTest::TearDown();
    }
    // Gives the grid the six rows and five columns that every expected layout string in this file
    // assumes: six lines of five fields.
    void shapeGrid() override {
        grid->SetRows(6);
        grid->SetCols(5);
    }
    // Renders a grid as one line per row, with fields separated by a single space and an empty or
    // absent cell shown as ".". PeekCell is used so that reading never creates cells. A row
    // holding "a" then nothing gives "a .". A text with a line break is written as it stands, so
    // "p\r\nq" shows inside its row.
    std::string texts(const TCustomKivGrid& Grid) const {
        std::string out;
        for (int r = 0; r < Grid.GetRows(); ++r) {
            for (int c = 0; c < Grid.GetCols(); ++c) {
                const TCellInfo* cell = Grid.PeekCell(r, c);
                const WideString text = cell ? cell->GetText() : WideString();
                out += text.empty() ? "." : test::narrow(text);
                if (c + 1 < Grid.GetCols()) out += ' ';
            }
            out += '\n';
        }
        return out;
    }
    std::string texts() const { return texts(*grid); }
    // Writes a rectangle of texts with rows outer, starting at Top and Left. Cells creates each
    // target cell as needed.
    void fill(const std::vector<std::vector<const char16_t*>>& Rows, int Top = 0, int Left = 0) {
        for (std::size_t r = 0; r < Rows.size(); ++r)
            for (std::size_t c = 0; c < Rows[r].size(); ++c)
                grid->Cells(Top + int(r), Left + int(c))->SetText(Rows[r][c]);
    }
    // These are the grid's two registered formats; the first copy test checks their names.
    UINT gridFormat() const { return grid->GetGridClipboardFormat(); }
    UINT csvFormat() const { return grid->GetCSVClipboardFormat(); }
};

// ---- Copy ----

TEST_F(GridClipboardTest, OneCellCopiesAsPlainTextCsvAndBlock) {
    // A quote inside the text shows how each format escapes it.
    grid->Cells(1, 1)->SetText(u"a\"b");
    grid->SetFocusCell(1, 1);
    // The change count is read before the copy, so the difference counts only the writes the copy
    // makes.
    const std::uint64_t before = Clipboard().GetChangeCount();
    grid->CopyToClipBoard();
    TClipboard& clip = Clipboard();
    EXPECT_EQ(clip.GetChangeCount() - before, 4u);  // one Clear, three formats
    EXPECT_EQ(clip.GetFormatCount(), 3);
    EXPECT_EQ(clip.GetData(CF_UNICODETEXT), utf16(u"a\"b\r\n", true));
    // CSV wraps each field in quotes and doubles each quote inside, so a"b becomes "a""b".
    EXPECT_EQ(clip.GetData(csvFormat()), utf16(u"\"a\"\"b\"\r\n", false));
    const std::vector<Byte> block = clip.GetData(gridFormat());
    // The block starts with "Cells" and its header, and it ends with one flag byte. At least 22
    // bytes means there is more than the header and the flag.
    ASSERT_GT(block.size(), 22u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 5), "Cells");
    // A flag of 0 marks a copy; the cut test below expects 1.
    EXPECT_EQ(block.back(), 0);
    EXPECT_EQ(GetClipboardFormatName(gridFormat()), u"KivGridFormat");
    EXPECT_EQ(GetClipboardFormatName(csvFormat()), u"CSV");
}

// A cut writes the same three formats as a copy; it only changes the flag byte.
TEST_F(GridClipboardTest, RectangleCopiesRowsWithSeparatorsAndFourEntries) {
    fill({{u"a", u"b"}, {u"c", u"d"}}, 2, 1);
    grid->SelectCells(2, 1, 3, 2);
    grid->CutToClipBoard();
    TClipboard& clip = Clipboard();
    // TAB separates the fields of a row, and CRLF ends each row, the last one included.
    EXPECT_EQ(clip.GetData(CF_UNICODETEXT), utf16(u"a\tb\r\nc\td\r\n", true));
    EXPECT_EQ(clip.GetData(csvFormat()), utf16(u"\"a\",\"b\"\r\n\"c\",\"d\"\r\n", false));
    const std::vector<Byte> block = clip.GetData(gridFormat());
    ASSERT_GT(block.size(), 21u);
    EXPECT_EQ(block.back(), 1);  // a cut
    // Entries start at offset 21, after "Cells" and four 32-bit integers. Each entry is a
    // little-endian size followed by that many bytes. The walk stops before the flag byte. For a 2
    // by 2 rectangle, four entries must end exactly at the flag.
    std::size_t at = 21, entries = 0;
    while (at + 4 <= block.size() - 1) {
        const std::int32_t size = block[at] | block[at + 1] << 8 | block[at + 2] << 16 | block[at + 3] << 24;
        at += 4 + static_cast<std::size_t>(size);
        ++entries;
    }
    EXPECT_EQ(entries, 4u);
    EXPECT_EQ(at, block.size() - 1);
    // A cut leaves its cells until the paste that consumes it.
    EXPECT_EQ(grid->Cells(2, 1)->GetText(), u"a");
}

// The focus is on a covered cell of the 2 by 2 merge, and with no selection the copy takes the
// merge's master text instead.
TEST_F(GridClipboardTest, CopyInsideAMergeCopiesTheMaster) {
    grid->Cells(1, 1)->SetText(u"master");
    grid->Cells(2, 2)->SetText(u"covered");
    grid->MergeCells(1, 1, 2, 2);
    grid->SetFocusCell(2, 2);
    grid->ClearSelection();
    grid->CopyToClipBoard();
    EXPECT_EQ(Clipboard().GetData(CF_UNICODETEXT), utf16(u"master\r\n", true));
}

// OnGetText replaces what column 1 shows. The copy takes the shown text "shown", not the stored
// "x", while column 0's text, a surrogate pair and a euro sign, reaches both formats unchanged.
TEST_F(GridClipboardTest, OnGetTextAndTextsOutsideEveryCodePage) {
    grid->Cells(0, 0)->SetText(u"\U0001F600\u20AC");
    grid->Cells(0, 1)->SetText(u"x");
    grid->OnGetText = [](TObject*, int, int Col, WideString& Text) {
        if (Col == 1) Text = u"shown";
    };
    grid->SelectCells(0, 0, 0, 1);
    grid->CopyToClipBoard();
    EXPECT_EQ(Clipboard().GetData(CF_UNICODETEXT), utf16(u"\U0001F600\u20AC\tshown\r\n", true));
    EXPECT_EQ(Clipboard().GetData(csvFormat()), utf16(u"\"\U0001F600\u20AC\",\"shown\"\r\n", false));
}

// Texts with TAB, line breaks or a leading quote come back as one cell.
TEST_F(GridClipboardTest, PlainTextRoundTripsAwkwardTexts) {
    // Each text could be mistaken for a separator or a quoted field if the plain text were parsed
    // naively.
    const std::vector<const char16_t*> awkward = {u"tab\there", u"two\r\nlines", u"\"quoted\"", u"a\"b"};
    for (std::size_t i = 0; i < awkward.size(); ++i) grid->Cells(0, int(i))->SetText(awkward[i]);
    grid->SelectCells(0, 0, 0, 3);
    grid->CopyToClipBoard();
    const std::vector<Byte> plain = Clipboard().GetData(CF_UNICODETEXT);
    // Only the plain text is put back, so the paste cannot use the block or the CSV and must parse
    // the text itself.
    Clipboard().Clear();
    Clipboard().SetData(CF_UNICODETEXT, plain);
    grid->SetFocusCell(2, 0);
    grid->PasteFromClipBoard(false);
    for (std::size_t i = 0; i < awkward.size(); ++i) EXPECT_EQ(grid->Cells(2, int(i))->GetText(), awkward[i]);
    // No cell was created in row 3, which shows that the embedded CRLF did not start a new row.
    EXPECT_EQ(grid->PeekCell(3, 0), nullptr);
}

// ---- Paste ----

TEST_F(GridClipboardTest, PasteEdgeCases) {
    // Each case rebuilds the grid, runs its set-up, pastes at (row, col) and compares the whole
    // layout.
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> setup;  // grid, then clipboard
        int row, col;
        bool onlyText;
        const char* expected;
    };
    // Puts a text on the clipboard, optionally with a CSV format beside it. The CSV bytes are
    // never expected in any cell; only their presence changes how a text without TAB is split, as
    // the first two cases show.
    auto text = [](std::u16string_view Text, bool WithCsv) {
        if (WithCsv) Clipboard().SetData(RegisterClipboardFormat(u"CSV"), utf16(u"ignored", false));
        Clipboard().SetData(CF_UNICODETEXT, utf16(Text, true));
    };
    const Case cases[] = {
        {"one cell keeps its line breaks", [&](TCustomKivGrid&) { text(u"p\r\nq", false); }, 1, 1, false,
         ". . . . .\n. p\r\nq . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"with CSV beside it, a text without TAB is a one-column table",
         [&](TCustomKivGrid&) { text(u"p\r\nq", true); }, 1, 1, false,
         ". . . . .\n. p . . .\n. q . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"a read-only field is dropped, the next goes on",
         [&](TCustomKivGrid& g) {
             // With B1 read-only, y is dropped, and z still goes to C1 rather than shifting left.
             g.Cells(0, 1)->SetReadOnly(true);
             text(u"x\ty\tz\r\n", false);
         },
         0, 0, false, "x . z . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"the paste stops at a hidden row at the end",
         [&](TCustomKivGrid& g) {
             // Pasting three rows from row 3 gives rows 3 and 4. The third row would land on
             // hidden row 5, and the paste ends there.
             g.SetRowVisible(5, false);
             text(u"1\ta\r\n2\tb\r\n3\tc\r\n", false);
         },
         3, 0, false, ". . . . .\n. . . . .\n. . . . .\n1 a . . .\n2 b . . .\n. . . . .\n"},
        {"a table skips hidden rows in between",
         [&](TCustomKivGrid& g) {
             // The second line skips hidden row 1 and lands on row 2.
             g.SetRowVisible(1, false);
             text(u"1\ta\r\n2\tb\r\n", false);
         },
         0, 0, false, "1 a . . .\n. . . . .\n2 b . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"rows past the grid's end are dropped", [&](TCustomKivGrid&) { text(u"1\ta\n2\tb\n", false); }, 5, 3,
         false, ". . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . 1 a\n"},
        {"a hidden column is stepped over",
         [&](TCustomKivGrid& g) {
             // Column B is hidden, so y lands in column C.
             g.SetColVisible(1, false);
             text(u"x\ty\r\n", false);
         },
         0, 0, false, "x . y . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"a block on a filtered grid lands on visible rows only",
         [&](TCustomKivGrid& g) {
             // The copied block a, b, c is pasted at (3,2) with row 4 hidden. a goes to row 3, b
             // skips to row 5, and c would fall past the grid's end, so it is dropped.
             g.Cells(0, 0)->SetText(u"a");
             g.Cells(1, 0)->SetText(u"b");
             g.Cells(2, 0)->SetText(u"c");
             g.SelectCells(0, 0, 2, 0);
             g.CopyToClipBoard();
             g.SetRowVisible(4, false);
         },
         3, 2, false, "a . . . .\nb . . . .\nc . . . .\n. . a . .\n. . . . .\n. . b . .\n"},
        {"a read-only target keeps its cell when a block is pasted",
         [&](TCustomKivGrid& g) {
             // Only B4 is read-only, so a lands in A4 and B4 keeps "ro".
             g.Cells(0, 0)->SetText(u"a");
             g.Cells(0, 1)->SetText(u"b");
             g.SelectCells(0, 0, 0, 1);
             g.CopyToClipBoard();
             g.Cells(3, 1)->SetText(u"ro");
             g.Cells(3, 1)->SetReadOnly(true);
         },
         3, 0, false, "a b . . .\n. . . . .\n. . . . .\na ro . . .\n. . . . .\n. . . . .\n"},
        {"OnlyText changes texts only",
         [&](TCustomKivGrid& g) {
             // The copied cell is red. With OnlyText the target takes "new" but keeps its blue
             // background, which is checked after the loop.
             g.Cells(0, 0)->SetText(u"new");
             g.Cells(0, 0)->SetBackColor(clRed);
             g.SetFocusCell(0, 0);
             g.CopyToClipBoard();
             g.Cells(2, 2)->SetText(u"old");
             g.Cells(2, 2)->SetBackColor(clBlue);
         },
         2, 2, true, "new . . . .\n. . . . .\n. . new . .\n. . . . .\n. . . . .\n. . . . .\n"},
    };
    // The clipboard is cleared before the set-up, because some set-ups copy into it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        Clipboard().Clear();
        c.setup(*grid);
        grid->SetFocusCell(c.row, c.col);
        grid->PasteFromClipBoard(c.onlyText);
        EXPECT_EQ(texts(), c.expected);
        // Every drop, skip and stop still leaves no pending update on the grid.
        EXPECT_EQ(grid->GetUpdateCount(), 0);
    }
    // The last case, OnlyText, kept the target's colour.
    EXPECT_EQ(grid->Cells(2, 2)->GetBackColor(), clBlue);
}

// Each case makes the paste refuse, and the grid's texts must not change.
TEST_F(GridClipboardTest, PasteRefusalsChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> setup;
    };
    const Case cases[] = {
        {"kgoEditing off", [](TCustomKivGrid& g) { g.SetOptions(g.GetOptions().Exclude(kgoEditing)); }},
        {"no focus cell", [](TCustomKivGrid& g) { g.SetRow(-1); }},
        {"a read-only focus cell takes no single-cell paste",
         [](TCustomKivGrid& g) { g.Cells(1, 1)->SetReadOnly(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // The focus is set before the set-up so that the "no focus cell" case can then remove it.
        grid->SetFocusCell(1, 1);
        Clipboard().SetAsText(u"text");
        c.setup(*grid);
        // The snapshot is taken after the set-up, so only the paste itself is judged.
        const std::string before = texts();
        grid->PasteFromClipBoard(false);
        EXPECT_EQ(texts(), before);
    }
}

// Cell (4,4) does not exist before the paste; a one-cell paste creates it.
TEST_F(GridClipboardTest, SingleCellPasteCreatesTheCellAndAnEditorPastesItself) {
    Clipboard().SetAsText(u"made");
    ASSERT_EQ(grid->PeekCell(4, 4), nullptr);
    grid->SetFocusCell(4, 4);
    grid->PasteFromClipBoard(false);
    ASSERT_NE(grid->PeekCell(4, 4), nullptr);
    EXPECT_EQ(grid->PeekCell(4, 4)->GetText(), u"made");

    grid->Cells(1, 1)->SetText(u"ab");
    grid->SetFocusCell(1, 1);
    // With the in-place editor open, a paste goes into the editor instead of the cells.
    grid->Edit();
    ASSERT_TRUE(grid->GetEditorMode());
    TInplaceEditor* editor = grid->GetInplaceEditor();
    // The caret is placed after "ab", so the pasted text is inserted at the end.
    editor->SetSelStart(2);
    editor->SetSelLength(0);
    Clipboard().SetAsText(u"c\td");
    // The TAB in the clipboard text does not split it into cells: the editor stays open and (1,2)
    // stays empty. Only the first three characters are checked.
    grid->PasteFromClipBoard(false);
    EXPECT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(editor->GetText().substr(0, 3), u"abc");
    EXPECT_EQ(grid->Cells(1, 2)->GetText(), u"");
    // Copy with an open editor and no selection: the editor's selected text.
    editor->SetSelStart(0);
    editor->SetSelLength(2);
    grid->ClearSelection();
    grid->CopyToClipBoard();
    EXPECT_EQ(Clipboard().GetAsText(), u"ab");
    // Such a copy puts text only, with no grid block.
    EXPECT_FALSE(Clipboard().HasFormat(gridFormat()));
}

// A damaged block is refused before any cell changes.  The paste does not
// end in silence: the text beside the block is pasted instead, with a
// message that the cells' formats were left out; without a text a message
// says that nothing was pasted.  A paste of texts alone that got its texts
// has nothing to tell.
TEST_F(GridClipboardTest, DamagedBlockOnTheClipboardIsRefusedAndThePersonIsTold) {
    // A cell outside the pasted area; a refused paste must leave it untouched.
    fill({{u"kept"}});
    // One row of three cells, cut after its first record.
    fill({{u"r1", u"r2", u"r3"}}, 5, 0);
    // Real block bytes for one row of three cells, used to forge the two truncated cases below.
    TMemoryStream row;
    grid->SaveCellsToStream(5, 0, 1, 3, &row);
    const std::vector<Byte> rowBytes = row.Bytes();
    // The first entry's size is read little-endian from offset 21, right after the header.
    const std::int32_t firstSize = static_cast<std::int32_t>(rowBytes[21] | rowBytes[22] << 8 |
                                                             rowBytes[23] << 16 | rowBytes[24] << 24);
    // Header plus first entry only: the header still describes three cells, but only one record
    // follows.
    const std::vector<Byte> firstRecordOnly(rowBytes.begin(), rowBytes.begin() + 25 + firstSize);
    // The first entry alone, its size field included, ready to splice after a forged header.
    const std::vector<Byte> firstRecordEntry(rowBytes.begin() + 21, rowBytes.begin() + 25 + firstSize);
    struct Case {
        const char* name;
        std::vector<Byte> data;  // the format's bytes, flag byte last
    };
    // The data below is hand-built; the test only requires that each block be refused without a
    // throw.
    const Case cases[] = {
        {"a damaged record",
         test::ByteBuilder()
             .ascii("Cells").i32(0).i32(0).i32(0).i32(0)
             .i32(9).ascii("Cell").i32(5000).u8(1)
             .u8(0)
             .bytes},
        {"fewer records than the rectangle", test::ByteBuilder().raw(firstRecordOnly).u8(0).bytes},
        {"a huge rectangle with one record",
         test::ByteBuilder().ascii("Cells").i32(0).i32(0).i32(0x7FFFFFFF).i32(0x7FFFFFFF)
             .raw(firstRecordEntry).u8(0).bytes},
    };
    // Each damaged block is tried with OnlyText on and off, and with and without a plain text
    // beside it.
    for (const Case& c : cases) {
        for (const bool onlyText : {false, true}) {
            for (const bool withText : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (onlyText ? ", texts only" : "") +
                             (withText ? ", a text beside it" : ""));
                freshGrid();
                // The grid is rebuilt with "kept", so every attempt starts from the same layout.
                fill({{u"kept"}});
                const std::string before = texts();
                MessageBoxService::Reset();
                // Both formats are written inside one clipboard session.
                Clipboard().Open();
                Clipboard().Clear();
                if (withText) Clipboard().SetData(CF_UNICODETEXT, utf16(u"t1\tt2\r\n", true));
                Clipboard().SetData(gridFormat(), c.data);
                Clipboard().Close();
                // With a text beside the block, t1 and t2 land at (1,1) and (1,2); without one,
                // the layout must equal the snapshot.
                grid->SetFocusCell(1, 1);
                EXPECT_NO_THROW(grid->PasteFromClipBoard(onlyText));
                EXPECT_EQ(texts(),
                          withText ? "kept . . . .\n. t1 t2 . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"
                                   : before);
                // This flag must read true after every attempt, refused or not.
                EXPECT_TRUE(grid->GetIgnoreReadOnlyOnLoad());
                EXPECT_EQ(grid->GetUpdateCount(), 0);
                const auto& boxes = MessageBoxService::Records();
                if (withText && onlyText) {
                    EXPECT_TRUE(boxes.empty());
                    continue;
                }
                // Exactly one message is shown, and only its opening is compared, so wording after
                // it may vary.
                ASSERT_EQ(boxes.size(), 1u);
                const std::string shown = test::narrow(boxes[0].Text);
                const std::string start = withText
                                              ? "Only the texts of the copied cells were pasted: the copied "
                                                "cells could not be read."
                                              : "Nothing was pasted: the copied cells could not be read";
                EXPECT_EQ(shown.substr(0, start.size()), start);
            }
        }
    }
}

// ---- A whole sheet ----

// A sales sheet copied whole and pasted at A1 of an empty grid of the same
// shape, or back onto itself, brings back every text, formula value and
// attribute: each pasted cell's record is byte for byte its source's, and a
// cell without an attribute record of its own gets none.  The paste of the
// grids' own block, of the same bytes coming from elsewhere, and of the
// plain text (as a table) are each checked; a copy of the pasted text reads
// back identically.
TEST_F(GridClipboardTest, SheetCopiedAndPastedBackKeepsEveryValueAndAttribute) {
    // Eight columns are used here, unlike the fixture's five. Column E holds floats, so the prices
    // compute as numbers.
    grid->SetRows(6);
    grid->SetCols(8);
    grid->GetColumns(4)->SetValueType(vtFloat);
    const std::vector<std::vector<const char16_t*>> records = {
        {u"1001", u"华北地区", u"Harbour supplies", u"2026-01-05", u"12.50", u"3", u"=E1*F1", u"paid"},
        {u"1002", u"华东沿海", u"Cedar & \"Sons\"", u"2026-02-17", u"7.25", u"4", u"=E2*F2", u"open"},
        {u"1003", u"西南山区", u"Delta\ttrading", u"2026-03-30", u"100", u"2", u"=E3*F3", u"late"},
    };
    fill(records);
    // Row 4 gets totals in E, F and G. column[0] - 'E' gives offsets 0, 1 and 2, so E writes
    // =SUM(E1:E3).
    for (const char16_t* column : {u"E", u"F", u"G"})
        grid->Cells(3, 4 + (column[0] - u'E'))
            ->SetText(u"=SUM(" + WideString(column) + u"1:" + column + u"3)");
    // The merge covers rows 4 to 5 and columns A to C, which the span case reads as "2x3".
    grid->Cells(4, 0)->SetText(u"合计");
    grid->MergeCells(4, 0, 5, 2);
    // Each attribute below sits on a different cell, so the byte-for-byte record check covers
    // fonts, fills, alignment, frames, combo items and digits.
    grid->Cells(0, 1)->GetFont()->SetStyle(fsBold);
    grid->Cells(0, 1)->GetFont()->SetColor(clRed);
    grid->Cells(1, 4)->SetBackColor(clYellow);
    grid->Cells(1, 4)->SetAlignment(taRightJustify);
    grid->Cells(2, 3)->SetBottomFrame(true);
    grid->Cells(2, 3)->SetBottomFrameColor(clBlue);
    grid->Cells(2, 7)->SetCellType(ctCombo);
    grid->Cells(2, 7)->GetItems()->SetText(u"paid\r\nopen\r\nlate");
    grid->Cells(2, 7)->SetItemIndex(2);
    grid->Cells(3, 6)->SetDigits(1);

    struct Case {
        const char* name;
        int row, col;
        std::function<std::string(TCellInfo&)> read;
        std::string expected;
    };
    // These readers turn a cell into a string so that every case compares the same way.
    const auto text = [](TCellInfo& c) { return Utf16ToUtf8(c.GetText()); };
    const auto value = [](TCellInfo& c) { return Utf16ToUtf8(VarToStr(c.GetFormulaValue())); };
    // Worked values: G2 = 7.25 * 4 = 29. G4 = 12.5*3 + 29 + 100*2 = 37.5 + 29 + 200 = 266.5. F4 =
    // 3 + 4 + 2 = 9.
    const Case cases[] = {
        {"Chinese text", 1, 1, text, "华东沿海"},
        {"text with quotes", 1, 2, text, "Cedar & \"Sons\""},
        {"text with a TAB", 2, 2, text, "Delta\ttrading"},
        {"date", 2, 3, text, "2026-03-30"},
        {"formula", 1, 6, text, "=E2*F2"},
        {"formula value", 1, 6, value, "29"},
        {"total of the products", 3, 6, value, "266.5"},
        {"total of the quantities", 3, 5, value, "9"},
        {"merge master's span", 4, 0,
         [](TCellInfo& c) { return std::to_string(c.GetRows()) + "x" + std::to_string(c.GetCols()); }, "2x3"},
        {"covered cell", 5, 2, [](TCellInfo& c) { return c.GetNeedDraw() ? "draws" : "covered"; }, "covered"},
        {"font", 0, 1,
         [](TCellInfo& c) {
             return std::to_string(c.PeekFont() ? int(c.GetFont()->GetStyle()) : -1) + "/" +
                    std::to_string(c.PeekFont() ? c.GetFont()->GetColor() : -1);
         },
         std::to_string(int(fsBold)) + "/" + std::to_string(clRed)},
        {"back colour", 1, 4, [](TCellInfo& c) { return std::to_string(c.GetBackColor()); },
         std::to_string(clYellow)},
        {"frame", 2, 3,
         [](TCellInfo& c) {
             return std::to_string(c.GetBottomFrame()) + "/" + std::to_string(c.GetBottomFrameColor());
         },
         "1/" + std::to_string(clBlue)},
        {"combo item", 2, 7, [](TCellInfo& c) { return std::to_string(c.GetItemIndex()); }, "2"},
        {"a cell without items gets no list", 1, 7,
         [](TCellInfo& c) { return c.PeekItems() ? "list" : "none"; }, "none"},
    };
    // These records are filled after the copy, in row-major order, to match the index r * cols +
    // col used in check.
    std::vector<std::vector<Byte>> sourceRecords;  // each cell's record after the copy, rows outer
    // Runs the named cases on a pasted grid, then compares every cell's saved record with its
    // source's.
    const auto check = [&](TCustomKivGrid& Pasted) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TCellInfo* cell = Pasted.PeekCell(c.row, c.col);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(c.read(*cell), c.expected);
        }
        // Every attribute: the records of source and pasted cells agree byte
        // for byte, tags included: a cell that had no attribute record of its
        // own (its attributes its column's) gets none, a formatted cell keeps
        // its record.
        for (int r = 0; r < grid->GetRows(); ++r) {
            for (int col = 0; col < grid->GetCols(); ++col) {
                TMemoryStream pasted;
                Pasted.SaveCellToStream(r, col, &pasted);
                EXPECT_EQ(pasted.Bytes(), sourceRecords[std::size_t(r * grid->GetCols() + col)])
                    << "cell " << r << "," << col;
            }
        }
    };
    // Builds a target with the source's shape and the same float column E, so column defaults
    // match and records can compare equal. Editing is switched on, since a paste is refused
    // without it, and the focus is set on A1.
    const auto emptyGrid = [this] {
        auto other = std::make_unique<TKivGrid>(form.get());
        other->SetParent(form.get());
        other->SetRows(grid->GetRows());
        other->SetCols(grid->GetCols());
        other->GetColumns(4)->SetValueType(vtFloat);
        other->SetOptions(other->GetOptions().Include(kgoEditing));
        other->SetFocusCell(0, 0);
        return other;
    };

    grid->SelectCells(0, 0, grid->GetRows() - 1, grid->GetCols() - 1);
    grid->CopyToClipBoard();
    // Records are captured after the copy, so they reflect the state the copy saw.
    for (int r = 0; r < grid->GetRows(); ++r) {
        for (int col = 0; col < grid->GetCols(); ++col) {
            TMemoryStream record;
            grid->SaveCellToStream(r, col, &record);
            sourceRecords.push_back(record.Bytes());
        }
    }
    // A1 has no record of its own, while E2 has one, so the comparison covers both kinds of cell.
    ASSERT_EQ(grid->PeekCell(0, 0)->PeekRecord(), nullptr);
    ASSERT_NE(grid->PeekCell(1, 4)->PeekRecord(), nullptr);
    // Both formats are kept so later cases can put back exactly these bytes.
    const std::vector<Byte> plain = Clipboard().GetData(CF_UNICODETEXT);
    const std::vector<Byte> block = Clipboard().GetData(gridFormat());
    {
        SCOPED_TRACE("the grids' own block");
        // The clipboard still holds the grid's own copy here.
        auto pasted = emptyGrid();
        pasted->PasteFromClipBoard(false);
        check(*pasted);
    }
    {
        SCOPED_TRACE("the same bytes from elsewhere");
        // Only the block bytes are put back, with the clipboard changed, so the paste has nothing
        // to go on but the bytes.
        Clipboard().Clear();
        Clipboard().SetData(gridFormat(), block);
        auto pasted = emptyGrid();
        pasted->PasteFromClipBoard(false);
        check(*pasted);
    }
    {
        SCOPED_TRACE("the sheet pasted back onto itself");
        // Pasting at A1 overwrites each cell with its own content, and every record must survive
        // that.
        grid->SetFocusCell(0, 0);
        grid->PasteFromClipBoard(false);
        check(*grid);
    }
    // The plain text pasted as a table gives every cell its text, and copied
    // again reads back identically.
    Clipboard().Clear();
    // Only the plain text is left, so the paste treats it as a table.
    Clipboard().SetData(CF_UNICODETEXT, plain);
    auto pasted = emptyGrid();
    pasted->PasteFromClipBoard(false);
    // These cells include the quotes, the TAB and the Chinese text, which must come through the
    // plain text unchanged.
    for (const auto& [row, col] : {std::pair{1, 1}, {1, 2}, {2, 2}, {2, 3}, {0, 0}})
        EXPECT_EQ(pasted->Cells(row, col)->GetText(), records[std::size_t(row)][std::size_t(col)]);
    pasted->SelectCells(0, 0, grid->GetRows() - 1, grid->GetCols() - 1);
    pasted->CopyToClipBoard();
    // A copy of the grid pasted from text must give back the very same plain-text bytes.
    EXPECT_EQ(Clipboard().GetData(CF_UNICODETEXT), plain);
}

// A cell without an attribute record of its own, pasted into a column whose
// defaults differ, takes every attribute it showed in its own column: those
// that differ from the new column's give it a record; where none differs it
// stays without one.
TEST_F(GridClipboardTest, PastedPlainCellKeepsWhatItShowedInItsOwnColumn) {
    // The copied cell has a text only, with no attribute record of its own.
    grid->Cells(0, 0)->SetText(u"12.5");
    grid->SelectCells(0, 0, 0, 0);
    grid->CopyToClipBoard();
    struct Case {
        const char* name;
        std::function<void(TKivColumn&)> column;  // the target column's defaults
        bool record;                              // the pasted cell holds a record
    };
    const Case cases[] = {
        {"same defaults", [](TKivColumn&) {}, false},
        {"AutoHeight", [](TKivColumn& c) { c.SetAutoHeight(true); }, true},
        {"alignment", [](TKivColumn& c) { c.SetAlignment(taRightJustify); }, true},
        {"digits", [](TKivColumn& c) { c.SetDigits(4); }, true},
        {"value type", [](TKivColumn& c) { c.SetValueType(vtFloat); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh two-by-two grid per case. Column A's defaults are changed before the paste, so
        // the cell arrives in a column that differs from its source.
        auto other = std::make_unique<TKivGrid>(form.get());
        other->SetParent(form.get());
        other->SetRows(2);
        other->SetCols(2);
        other->SetOptions(other->GetOptions().Include(kgoEditing));
        c.column(*other->GetColumns(0));
        other->SetFocusCell(0, 0);
        other->PasteFromClipBoard(false);
        TCellInfo* pasted = other->PeekCell(0, 0);
        ASSERT_NE(pasted, nullptr);
        // A record exists only when some attribute now differs from the target column's defaults.
        EXPECT_EQ(pasted->PeekRecord() != nullptr, c.record);
        TMemoryStream source, target;
        grid->SaveCellToStream(0, 0, &source);
        other->SaveCellToStream(0, 0, &target);
        // Past the tag (a record's presence) every field agrees.
        EXPECT_EQ(std::vector<Byte>(target.Bytes().begin() + 4, target.Bytes().end()),
                  std::vector<Byte>(source.Bytes().begin() + 4, source.Bytes().end()));
    }
}

// ---- Cut ----

TEST_F(GridClipboardTest, CutIsConsumedOnceByItsOwnGrid) {
    // A1 is red, so the reset of the source and the travel of attributes can both be seen.
    fill({{u"a", u"b"}, {u"c", u"d"}});
    grid->Cells(0, 0)->SetBackColor(clRed);
    grid->SelectCells(0, 0, 1, 1);
    grid->CutToClipBoard();
    // Overlapping target: the source is cleared first, so it ends up
    // holding the block.
    grid->SetFocusCell(1, 1);
    // The paste at (1,1) overlaps the cut's own 2 by 2 source.
    grid->PasteFromClipBoard(false);
    EXPECT_EQ(texts(), ". . . . .\n. a b . .\n. c d . .\n. . . . .\n. . . . .\n. . . . .\n");
    // The red fill travels with the block, and A1, now outside the block, loses it.
    EXPECT_EQ(grid->Cells(1, 1)->GetBackColor(), clRed);
    EXPECT_NE(grid->Cells(0, 0)->GetBackColor(), clRed);
    // Placing a cut consumes it, and the clipboard is left empty.
    EXPECT_EQ(Clipboard().GetFormatCount(), 0);
    // A second paste has nothing to place, so A5 stays empty.
    grid->SetFocusCell(4, 0);
    grid->PasteFromClipBoard(false);
    EXPECT_EQ(grid->PeekCell(4, 0) ? grid->PeekCell(4, 0)->GetText() : WideString(), u"");
}

// In each case the cut is placed but must act as a copy, so it leaves its source and the clipboard
// block in place.
TEST_F(GridClipboardTest, CutPastedAnywhereElseIsACopy) {
    struct Case {
        const char* name;
        // Answers the grid to paste into, after whatever happens in between.
        std::function<TCustomKivGrid*(TCustomKivGrid& Source, TCustomKivGrid& Other)> between;
    };
    const Case cases[] = {
        {"another grid", [](TCustomKivGrid&, TCustomKivGrid& o) { return &o; }},
        {"the clipboard changed since, even back to the same bytes",
         [](TCustomKivGrid& s, TCustomKivGrid&) {
             // Saving every format, clearing and writing them back gives identical bytes, but the
             // clipboard has still changed since the cut.
             TClipboard& clip = Clipboard();
             std::vector<std::pair<UINT, std::vector<Byte>>> saved;
             for (int i = 0; i < clip.GetFormatCount(); ++i)
                 saved.emplace_back(clip.GetFormats(i), clip.GetData(clip.GetFormats(i)));
             clip.Clear();
             for (auto& [format, data] : saved) clip.SetData(format, data);
             return &s;
         }},
        {"the source no longer lies in the grid",
         [](TCustomKivGrid& s, TCustomKivGrid&) {
             // Deleting rows 6 and 5 removes the cut's source cell at row 5.
             s.DeleteRow(5);
             s.DeleteRow(4);
             return &s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // The other grid has no owner and lives on the stack, so each case builds it anew.
        TKivGrid other(nullptr);
        other.SetRows(6);
        other.SetCols(5);
        other.Cells(4, 3)->SetText(u"other's");
        grid->Cells(4, 3)->SetText(u"cut");
        grid->SetFocusCell(4, 3);
        grid->CutToClipBoard();
        TCustomKivGrid* target = c.between(*grid, other);
        target->SetFocusCell(0, 0);
        target->PasteFromClipBoard(false);
        EXPECT_EQ(target->Cells(0, 0)->GetText(), u"cut");
        EXPECT_TRUE(Clipboard().HasFormat(gridFormat()));
        // Neither the source nor the target's cell at the source's place is cleared.
        if (grid->GetRows() > 4) {
            EXPECT_EQ(grid->Cells(4, 3)->GetText(), u"cut");
        }
        EXPECT_EQ(other.Cells(4, 3)->GetText(), u"other's");
    }
}

// The only target is read-only, so the paste places nothing.
TEST_F(GridClipboardTest, CutThatPlacesNothingClearsNothing) {
    grid->Cells(0, 0)->SetText(u"cut");
    grid->SetFocusCell(0, 0);
    grid->CutToClipBoard();
    grid->Cells(3, 3)->SetReadOnly(true);
    grid->SetFocusCell(3, 3);
    grid->PasteFromClipBoard(false);
    // Nothing was placed, so the source keeps its text and the block stays on the clipboard.
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"cut");
    EXPECT_EQ(grid->Cells(3, 3)->GetText(), u"");
    EXPECT_TRUE(Clipboard().HasFormat(gridFormat()));
    // The cut is still this grid's: a paste that places it consumes it.
    grid->SetFocusCell(2, 2);
    grid->PasteFromClipBoard(false);
    EXPECT_EQ(grid->Cells(2, 2)->GetText(), u"cut");
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"");
    EXPECT_FALSE(Clipboard().HasFormat(gridFormat()));
}

// Every attribute of a cut source against what a fresh cell of its column has.
TEST_F(GridClipboardTest, CutSourceIsResetAttributeByAttribute) {
    // These column defaults are what a reset cell must take, in place of the values set on the
    // cell.
    TKivColumn* column = grid->GetColumns(0);
    column->SetBackColor(clAqua);
    column->SetMask(u"000");
    column->SetHint(u"column hint");
    column->SetDigits(4);
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetText(u"gone");
    cell->SetName(u"Named");
    cell->SetTag(u"tag");
    cell->SetMask(u"999");
    cell->SetReadOnly(true);
    cell->SetAlignment(taCenter);
    cell->SetBackColor(clRed);
    cell->SetWordWrap(true);
    cell->SetBiasWidth(2);
    cell->SetDigits(1);
    cell->SetMaxLength(9);
    cell->SetHint(u"cell hint");
    cell->SetChecked(true);
    cell->SetTrimZero(true);
    cell->SetCtl3D(true);
    cell->SetTopLine(false);
    cell->SetLeftFrame(true);
    cell->SetLeftFrameWidth(3);
    cell->SetLeftFrameColor(clRed);
    cell->SetTopFrameStyle(psDash);
    cell->SetTabNextRow(3);
    cell->SetFontAngle(90);
    cell->SetPrintable(false);
    cell->SetVerticalTextSpace(8);
    cell->SetDropDownCount(12);
    cell->SetCharCase(ecUpperCase);
    cell->GetItems()->SetText(u"one\r\ntwo");
    cell->GetFont()->SetSize(20);
    // The 2 by 2 merge checks that the reset also undoes the span.
    grid->MergeCells(0, 0, 1, 1);
    grid->SetFocusCell(0, 0);
    // The cut is placed away from the source, so the source cell is reset.
    grid->CutToClipBoard();
    grid->SetFocusCell(3, 2);
    grid->PasteFromClipBoard(false);
    ASSERT_EQ(grid->Cells(3, 2)->GetText(), u"gone");

    struct Case {
        const char* name;
        std::function<long double(TCellInfo&)> get;
        long double expected;
    };
    // Compares strings and returns 1 on a match, so text checks fit the long double table.
    auto text = [](const WideString& T, const WideString& Expected) { return T == Expected ? 1.0L : 0.0L; };
    auto ld = [](auto Value) { return static_cast<long double>(Value); };
    const Case cases[] = {
        {"Text", [&](TCellInfo& c) { return text(c.GetText(), u""); }, 1},
        {"Name", [&](TCellInfo& c) { return text(c.GetName(), u""); }, 1},
        {"Tag", [&](TCellInfo& c) { return text(c.GetTag(), u""); }, 1},
        {"Mask from the column", [&](TCellInfo& c) { return text(c.GetMask(), u"000"); }, 1},
        {"Hint from the column", [&](TCellInfo& c) { return text(c.GetHint(), u"column hint"); }, 1},
        {"ReadOnly", [](TCellInfo& c) { return c.GetReadOnly(); }, 0},
        {"Alignment", [](TCellInfo& c) { return c.GetAlignment(); }, ld(column->GetAlignment())},
        {"BackColor", [](TCellInfo& c) { return c.GetBackColor(); }, clAqua},
        {"WordWrap", [](TCellInfo& c) { return c.GetWordWrap(); }, ld(column->GetWordWrap())},
        {"BiasWidth", [](TCellInfo& c) { return c.GetBiasWidth(); }, ld(column->GetBiasWidth())},
        {"Digits", [](TCellInfo& c) { return c.GetDigits(); }, 4},
        {"MaxLength", [](TCellInfo& c) { return c.GetMaxLength(); }, ld(column->GetMaxLength())},
        {"Rows", [](TCellInfo& c) { return c.GetRows(); }, 1},
        {"Cols", [](TCellInfo& c) { return c.GetCols(); }, 1},
        {"Checked", [](TCellInfo& c) { return c.GetChecked(); }, 0},
        {"TrimZero", [](TCellInfo& c) { return c.GetTrimZero(); }, 0},
        {"Ctl3D", [](TCellInfo& c) { return c.GetCtl3D(); }, 0},
        {"TopLine", [](TCellInfo& c) { return c.InternalTopLine(); }, 1},
        {"LeftFrame", [](TCellInfo& c) { return c.GetLeftFrame(); }, 0},
        {"LeftFrameWidth", [](TCellInfo& c) { return c.GetLeftFrameWidth(); }, 1},
        {"LeftFrameColor", [](TCellInfo& c) { return c.GetLeftFrameColor(); }, 0},
        {"TopFrameStyle", [](TCellInfo& c) { return c.GetTopFrameStyle(); }, psSolid},
        {"TabNextRow", [](TCellInfo& c) { return c.GetTabNextRow(); }, -1},
        {"FontAngle", [](TCellInfo& c) { return c.GetFontAngle(); }, 0},
        {"Printable", [](TCellInfo& c) { return c.GetPrintable(); }, 1},
        {"VerticalTextSpace", [](TCellInfo& c) { return c.GetVerticalTextSpace(); }, 3},
        {"DropDownCount", [](TCellInfo& c) { return c.GetDropDownCount(); }, 7},
        {"CharCase", [](TCellInfo& c) { return c.GetCharCase(); }, ecNormal},
        {"item list", [](TCellInfo& c) { return c.PeekItems() ? c.GetItems()->GetCount() : 0; }, 0},
        {"font size", [&](TCellInfo& c) { return c.PeekFont() ? c.GetFont()->GetSize() : 0; },
         ld(grid->GetFont()->GetSize())},
    };
    // The source cell still exists after the cut; it is read in place.
    TCellInfo& source = *grid->PeekCell(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(source), c.expected);
    }
    // An empty report means the merge was fully undone.
    EXPECT_EQ(grid->CheckMergeInvariants(), u"");
}

TEST_F(GridClipboardTest, KeysReachTheClipboardUnderTheirOptions) {
    grid->Cells(0, 0)->SetText(u"k");
    grid->SetFocusCell(0, 0);
    // The key is set again before each press, so every call starts with the intended key.
    Word key = 'C';
    // Without kgoCanCopy, Ctrl+C writes nothing to the clipboard.
    grid->SetOptions(grid->GetOptions().Exclude(kgoCanCopy));
    grid->DoKeyDown(key, ssCtrl, false);
    EXPECT_EQ(Clipboard().GetFormatCount(), 0);
    grid->SetOptions(grid->GetOptions().Include(kgoCanCopy));
    key = 'C';
    grid->DoKeyDown(key, ssCtrl, false);
    EXPECT_EQ(Clipboard().GetAsText(), u"k\r\n");
    grid->SetFocusCell(2, 2);
    key = 'V';
    // Ctrl+V at C3 pastes the copied "k" as a one-cell paste.
    grid->DoKeyDown(key, ssCtrl, false);
    EXPECT_EQ(grid->Cells(2, 2)->GetText(), u"k");
    key = 'X';
    // Ctrl+X cuts, and the block's last byte shows the cut flag.
    grid->DoKeyDown(key, ssCtrl, false);
    EXPECT_EQ(Clipboard().GetData(gridFormat()).back(), 1);
}

}  // namespace
}  // namespace kiv
