// The "Cells" block: its bytes, the two readers' walk over it, the cell-file
// wrappers, SaveSelectionToStream and CopyStructure.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editing/InplaceEditor.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/persistence/ByteBuilder.h"

namespace kiv {
namespace {

// Reads a little-endian int32. The top byte is widened to uint32 before the 24-bit shift, so a
// high bit of 1 does not shift into the sign bit of a plain int.
std::int32_t blockInt32At(const std::vector<Byte>& Bytes, std::size_t At) {
    return static_cast<std::int32_t>(Bytes[At] | Bytes[At + 1] << 8 | Bytes[At + 2] << 16 |
                                     static_cast<std::uint32_t>(Bytes[At + 3]) << 24);
}

class CellsBlockTest : public test::GridTest<> {
protected:
    // Hosts the grid on a form with the given width and height.
    CellsBlockTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        // The expected tables in ReaderWalkTable assume exactly 6 rows by 5 columns.
        grid->SetRows(6);
        grid->SetCols(5);
    }
    // The grid's texts, row by row, "." for an empty one.
    std::string texts() const {
        // PeekCell does not create cells, so reading the table never changes the grid. Rows end in
        // a newline and columns are separated by a space, for example "a b . . .\n".
        std::string out;
        for (int r = 0; r < grid->GetRows(); ++r) {
            for (int c = 0; c < grid->GetCols(); ++c) {
                const TCellInfo* cell = grid->PeekCell(r, c);
                const WideString text = cell ? cell->GetText() : WideString();
                out += text.empty() ? "." : test::narrow(text);
                if (c + 1 < grid->GetCols()) out += ' ';
            }
            out += '\n';
        }
        return out;
    }
    // A 2 x 2 block with the texts a b / c d.
    TMemoryStream& abcdBlock() {
        grid->Cells(0, 0)->SetText(u"a");
        grid->Cells(0, 1)->SetText(u"b");
        grid->Cells(1, 0)->SetText(u"c");
        grid->Cells(1, 1)->SetText(u"d");
        // SaveCellsToStream leaves the member stream at position 0.
        grid->SaveCellsToStream(0, 0, 2, 2, &block);
        // The texts are cleared after saving, so a later load shows only what the reader placed.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) grid->Cells(r, c)->SetText(u"");
        return block;
    }
    TMemoryStream block;
};

TEST_F(CellsBlockTest, BlockIsHeaderThenSizePrefixedRecordsRowsOuter) {
    grid->Cells(1, 2)->SetText(u"x");
    // A back colour gives one record of the block a different content from the plain-text cells.
    grid->Cells(2, 3)->SetBackColor(clRed);
    grid->SaveCellsToStream(1, 2, 2, 2, &block);
    EXPECT_EQ(block.GetPosition(), 0);
    const std::vector<Byte> bytes = block.Bytes();
    ASSERT_GT(bytes.size(), 21u);
    // The header is "Cells" followed by four int32 values: top row, left column, bottom row and
    // right column, all inclusive. That is 21 bytes, and (1, 2, 2, 2) saves as 1, 2, 2, 3.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "Cells");
    EXPECT_EQ(blockInt32At(bytes, 5), 1);
    EXPECT_EQ(blockInt32At(bytes, 9), 2);
    EXPECT_EQ(blockInt32At(bytes, 13), 2);
    EXPECT_EQ(blockInt32At(bytes, 17), 3);
    std::size_t at = 21;
    // The expected order (1,2), (1,3), (2,2), (2,3) shows that rows are the outer loop.
    for (const auto& [row, col] : {std::pair{1, 2}, {1, 3}, {2, 2}, {2, 3}}) {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
        TMemoryStream record;
        grid->Cells(row, col)->SaveToStream(&record);
        ASSERT_LE(at + 4, bytes.size());
        const std::int32_t size = blockInt32At(bytes, at);
        ASSERT_EQ(size, record.GetSize());
        EXPECT_TRUE(std::equal(record.Bytes().begin(), record.Bytes().end(), bytes.begin() + at + 4));
        at += 4 + size;
    }
    // Landing exactly on the end shows the block holds no trailing bytes.
    EXPECT_EQ(at, bytes.size());
}

// Many cells of a column write the same record but for a few fields of their
// own; the block's writer takes those runs from the column's first such cell.
// Every record in a sheet's block is still byte for byte what the cell
// itself writes, whatever the cells before it in its column were.
TEST_F(CellsBlockTest, EveryRecordOfASheetsBlockIsTheCellsOwnRecord) {
    // The cases are applied in turn without resetting the grid, so each later case checks a sheet
    // that also carries every earlier change.
    grid->SetRows(8);
    grid->GetColumns(1)->SetValueType(vtFloat);
    grid->GetColumns(1)->SetDigits(3);
    grid->GetColumns(1)->SetAlignment(taRightJustify);
    grid->GetColumns(2)->SetMask(u"000");
    grid->GetColumns(2)->SetHint(u"提示");
    grid->GetColumns(2)->SetTag(u"tag");
    grid->GetColumns(3)->SetCellType(ctCombo);
    grid->GetColumns(3)->GetItems()->SetText(u"one\r\ntwo");
    // Rows 2 and 5 get their own heights, so the row-height field differs between records of the
    // same column.
    grid->SetRowHeight(2, 40);
    grid->SetRowHeight(5, 9);
    grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
        // Cell (7, 4) never gets a text of its own; its text comes only from OnGetText.
        if (Row == 7 && Col == 4) Text = u"supplied";
    };
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> shape;
    };
    const Case cases[] = {
        {"plain texts in every column",
         [](TCustomKivGrid& g) {
             for (int r = 0; r < 8; ++r)
                 for (int c = 0; c < 5; ++c)
                     if (r != 7 || c != 4) g.Cells(r, c)->SetText(IntToStr(r * 10 + c) + u".5");
         }},
        {"formulas and their results",
         [](TCustomKivGrid& g) {
             g.Cells(3, 0)->SetText(u"=B1*2");
             g.Cells(4, 1)->SetText(u"=B2/3");
             g.Cells(5, 1)->SetText(u"=SUM(A1:A3)");
         }},
        {"a formatted cell between plain ones",
         [](TCustomKivGrid& g) {
             g.Cells(2, 1)->SetBackColor(clYellow);
             g.Cells(4, 2)->GetFont()->SetStyle(fsBold);
             g.Cells(1, 3)->SetItemIndex(1);
             g.Cells(6, 0)->SetBottomFrame(true);
         }},
        {"the first cell of a column formatted", [](TCustomKivGrid& g) { g.Cells(0, 4)->SetDigits(4); }},
        {"a merge", [](TCustomKivGrid& g) { g.MergeCells(6, 2, 7, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.shape(*grid);
        block.Clear();
        grid->SaveCellsToStream(0, 0, grid->GetRows(), grid->GetCols(), &block);
        const std::vector<Byte> bytes = block.Bytes();
        // The walk starts after the 21-byte header.
        std::size_t at = 21;
        for (int r = 0; r < grid->GetRows(); ++r) {
            for (int col = 0; col < grid->GetCols(); ++col) {
                TMemoryStream record;
                grid->Cells(r, col)->SaveToStream(&record);
                ASSERT_LE(at + 4, bytes.size());
                const std::int32_t size = blockInt32At(bytes, at);
                ASSERT_EQ(size, record.GetSize()) << "cell " << r << "," << col;
                ASSERT_LE(at + 4 + std::size_t(size), bytes.size());
                EXPECT_EQ(std::vector<Byte>(bytes.begin() + std::ptrdiff_t(at + 4),
                                            bytes.begin() + std::ptrdiff_t(at + 4 + std::size_t(size))),
                          record.Bytes())
                    << "cell " << r << "," << col;
                at += 4 + std::size_t(size);
            }
        }
        EXPECT_EQ(at, bytes.size());
    }
}

TEST_F(CellsBlockTest, NothingIsWrittenForAnEmptyOrOutsideRectangle) {
    struct Case {
        const char* name;
        int row, col, rows, cols;
    };
    const Case cases[] = {
        {"no rows", 0, 0, 0, 1},   {"no columns", 0, 0, 1, 0},    {"negative top", -1, 0, 1, 1},
        {"left outside", 0, 5, 1, 1}, {"bottom outside", 5, 0, 2, 1}, {"right outside", 0, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream stream;
        // Three bytes are written first, so a size of 3 afterwards shows that nothing was appended
        // and nothing was truncated.
        stream.WriteBuffer("old", 3);
        grid->SaveCellsToStream(c.row, c.col, c.rows, c.cols, &stream);
        EXPECT_EQ(stream.GetSize(), 3);
    }
}

TEST_F(CellsBlockTest, RoundTripKeepsAttributesAndShape) {
    grid->Cells(0, 0)->SetText(u"one");
    grid->Cells(0, 1)->SetBackColor(clYellow);
    grid->Cells(1, 0)->SetAlignment(taRightJustify);
    grid->Cells(1, 1)->SetText(u"=1+1");
    grid->SaveCellsToStream(0, 0, 2, 2, &block);
    // The fourth argument decides whether saved sizes are applied, and the fifth is VisibleOnly.
    grid->LoadCellsFromStream(&block, 3, 2, false, false);
    EXPECT_EQ(grid->Cells(3, 2)->GetText(), u"one");
    EXPECT_EQ(grid->Cells(3, 3)->GetBackColor(), clYellow);
    EXPECT_EQ(grid->Cells(4, 2)->GetAlignment(), taRightJustify);
    // A formula comes back as its text, not as its result.
    EXPECT_EQ(grid->Cells(4, 3)->GetText(), u"=1+1");
    EXPECT_FALSE(grid->GetCellsLoading());
    EXPECT_FALSE(grid->GetChangeGuard());
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

// The walk: hidden rows and columns, targets outside the grid, read-only
// targets (file loads ignore read-only).
TEST_F(CellsBlockTest, ReaderWalkTable) {
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> setup;
        int row, col;
        bool visibleOnly;
        const char* expected;
    };
    const Case cases[] = {
        {"plain placement", [](TCustomKivGrid&) {}, 1, 1, false,
         ". . . . .\n. a b . .\n. c d . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"a hidden row is stepped over with VisibleOnly", [](TCustomKivGrid& g) { g.SetRowVisible(2, false); },
         1, 1, true, ". . . . .\n. a b . .\n. . . . .\n. c d . .\n. . . . .\n. . . . .\n"},
        {"a hidden row takes the block without VisibleOnly", [](TCustomKivGrid& g) { g.SetRowVisible(2, false); },
         1, 1, false, ". . . . .\n. a b . .\n. c d . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"a hidden column is stepped over", [](TCustomKivGrid& g) { g.SetColVisible(2, false); }, 0, 1, true,
         ". a . b .\n. c . d .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"no visible column left drops the rest of the block row",
         [](TCustomKivGrid& g) { g.SetColVisible(4, false); }, 0, 3, true,
         ". . . a .\n. . . c .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"the walk ends when no visible row is left",
         [](TCustomKivGrid& g) {
             for (int r = 4; r < 6; ++r) g.SetRowVisible(r, false);
         },
         3, 0, true, ". . . . .\n. . . . .\n. . . . .\na b . . .\n. . . . .\n. . . . .\n"},
        {"targets right of the grid are stepped over", [](TCustomKivGrid&) {}, 0, 4, false,
         ". . . . a\n. . . . c\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
        {"targets below the grid are stepped over", [](TCustomKivGrid&) {}, 5, 0, true,
         ". . . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\na b . . .\n"},
        {"a file load writes read-only targets", [](TCustomKivGrid& g) { g.Cells(0, 1)->SetReadOnly(true); }, 0,
         0, true, "a b . . .\nc d . . .\n. . . . .\n. . . . .\n. . . . .\n. . . . .\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh grid, since the visibility changes and loaded texts would
        // otherwise carry into the next case.
        freshGrid();
        TMemoryStream& stream = abcdBlock();
        c.setup(*grid);
        grid->LoadCellsFromStream(&stream, c.row, c.col, false, c.visibleOnly);
        EXPECT_EQ(texts(), c.expected);
        // The block is emptied so that abcdBlock writes into an empty stream next time.
        block.Clear();
    }
}

TEST_F(CellsBlockTest, OnlyTextReaderChangesTextsAlone) {
    grid->Cells(0, 0)->SetText(u"new");
    grid->Cells(0, 0)->SetBackColor(clRed);
    grid->SaveCellsToStream(0, 0, 1, 1, &block);
    grid->Cells(2, 2)->SetText(u"old");
    grid->Cells(2, 2)->SetBackColor(clBlue);
    grid->MergeCells(2, 2, 3, 3);
    // Only the text of the target changes: the blue back colour and the 2 x 2 merge stay.
    grid->LoadCellsFromStream_OnlyText(&block, 2, 2);
    EXPECT_EQ(grid->Cells(2, 2)->GetText(), u"new");
    EXPECT_EQ(grid->Cells(2, 2)->GetBackColor(), clBlue);
    EXPECT_EQ(grid->Cells(2, 2)->GetRows(), 2);
}

TEST_F(CellsBlockTest, MalformedBlocksChangeNothing) {
    grid->Cells(0, 0)->SetText(u"kept");
    grid->Cells(0, 1)->SetText(u"kept too");
    TMemoryStream good;
    grid->Cells(4, 4)->SetText(u"x");
    grid->SaveCellsToStream(4, 4, 1, 1, &good);
    // Skips the 21-byte header and the 4-byte size field, leaving just the record.
    const std::vector<Byte> record(good.Bytes().begin() + 25, good.Bytes().end());
    // A record whose text claims more bytes than it holds.
    const std::vector<Byte> damaged = test::ByteBuilder().ascii("Cell").i32(1000).u8('a').bytes;
    // A block of one row of three cells cut after its first record.
    TMemoryStream row;
    grid->Cells(5, 0)->SetText(u"r1");
    grid->Cells(5, 1)->SetText(u"r2");
    grid->Cells(5, 2)->SetText(u"r3");
    grid->SaveCellsToStream(5, 0, 1, 3, &row);
    const std::int32_t firstSize = blockInt32At(row.Bytes(), 21);
    // The header still declares three cells, but only the first size and its record are kept.
    const std::vector<Byte> firstRecordOnly(row.Bytes().begin(), row.Bytes().begin() + 25 + firstSize);
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
        bool raises;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"wrong tag", test::ByteBuilder().ascii("Celts").i32(0).i32(0).i32(0).i32(0).bytes, false},
        {"short header", test::ByteBuilder().ascii("Cells").i32(0).i32(0).i32(0).bytes, false},
        {"inverted bounds", test::ByteBuilder().ascii("Cells").i32(3).i32(0).i32(1).i32(0).bytes, false},
        {"a size beyond the data",
         test::ByteBuilder().ascii("Cells").i32(0).i32(0).i32(0).i32(0).i32(999).raw(record).bytes, true},
        {"a huge rectangle with one record",
         test::ByteBuilder().ascii("Cells").i32(0).i32(0).i32(0x7FFFFFFF).i32(0x7FFFFFFF).i32(-5).bytes, true},
        {"a rectangle from the lowest to the highest position",
         test::ByteBuilder()
             .ascii("Cells")
             .i32(INT32_MIN).i32(INT32_MIN).i32(INT32_MAX).i32(INT32_MAX)
             .i32(static_cast<std::int32_t>(record.size())).raw(record)
             .bytes,
         true},
        {"fewer records than the rectangle", firstRecordOnly, true},
        {"a size field cut short", test::ByteBuilder().raw(firstRecordOnly).u8(9).bytes, true},
        {"a damaged second record",
         test::ByteBuilder()
             .ascii("Cells")
             .i32(0).i32(0).i32(0).i32(1)
             .i32(static_cast<std::int32_t>(record.size())).raw(record)
             .i32(static_cast<std::int32_t>(damaged.size())).raw(damaged)
             .bytes,
         true},
    };
    struct Reader {
        const char* name;
        std::function<void(TStream&)> load;
    };
    const Reader readers[] = {
        {"LoadCellsFromStream", [&](TStream& s) { grid->LoadCellsFromStream(&s, 0, 0, true, false); }},
        {"LoadCellsFromStream at another cell",
         [&](TStream& s) { grid->LoadCellsFromStream(&s, 3, 0, true, false); }},
        {"LoadCellsFromStream_OnlyText", [&](TStream& s) { grid->LoadCellsFromStream_OnlyText(&s, 0, 0); }},
    };
    // One snapshot serves every case and reader pair, so no pair may leave a change behind for the
    // next.
    const std::string before = texts();
    for (const Case& c : cases) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(c.name) + " through " + reader.name);
            TMemoryStream stream;
            // Nothing is written for an empty case, and the stream is rewound either way.
            if (!c.bytes.empty()) stream.WriteBuffer(c.bytes.data(), static_cast<Int64>(c.bytes.size()));
            stream.SetPosition(0);
            if (c.raises)
                EXPECT_THROW(reader.load(stream), EReadError);
            else
                reader.load(stream);
            EXPECT_EQ(texts(), before);
            EXPECT_FALSE(grid->GetCellsLoading());
            EXPECT_FALSE(grid->GetChangeGuard());
            EXPECT_EQ(grid->GetUpdateCount(), 0);
        }
    }
}

TEST_F(CellsBlockTest, ReadingRaisesNoChangeEventsAndAppliesSizesOnRequest) {
    int changes = 0;
    // Counts OnChange calls, so the test can check that reading fires none.
    grid->OnChange = [&](TObject*, int, int) { ++changes; };
    grid->Cells(0, 0)->SetText(u"a");
    grid->SetColWidth(0, 120);
    grid->SaveCellsToStream(0, 0, 1, 1, &block);
    changes = 0;
    grid->LoadCellsFromStream(&block, 0, 2, false, false);
    EXPECT_EQ(changes, 0);
    // With the sizes flag off, column 2 keeps a width below the saved 120.
    EXPECT_LT(grid->GetColWidth(2), 110);
    block.SetPosition(0);
    // The same block is rewound and loaded with the sizes flag on, so column 3 takes the saved
    // width.
    grid->LoadCellsFromStream(&block, 0, 3, true, false);
    EXPECT_NEAR(grid->GetColWidth(3), 120, 1);
    EXPECT_EQ(grid->Cells(0, 3)->GetText(), u"a");
}

TEST_F(CellsBlockTest, CellFilesCarryTheRectangle) {
    char pattern[] = "/tmp/kivcellsXXXXXX";
    // mkdtemp creates a unique directory, so the file never clashes with other runs.
    const std::string dir = mkdtemp(pattern);
    const WideString name = AnsiToWide(dir + "/block.bin");
    grid->Cells(1, 1)->SetText(u"p");
    grid->Cells(2, 2)->SetText(u"q");
    grid->SaveCellsToFile(1, 1, 2, 2, name);
    TMemoryStream saved;
    saved.LoadFromFile(name);
    const std::vector<Byte> bytes = saved.Bytes();
    ASSERT_GE(bytes.size(), 21u);
    EXPECT_EQ(blockInt32At(bytes, 5), 1);
    EXPECT_EQ(blockInt32At(bytes, 13), 2);
    EXPECT_EQ(blockInt32At(bytes, 17), 2);
    grid->Cells(3, 0)->SetReadOnly(true);
    grid->SetColWidth(1, 90);
    // The file is saved again after the width change, so it now carries 90 for its first column.
    grid->SaveCellsToFile(1, 1, 2, 2, name);
    // Column 1's width moves to column 0, the first column of the target. Cell (3, 0) is read-only
    // but is still written.
    grid->LoadCellsFromFile(name, 3, 0, true);
    EXPECT_EQ(grid->Cells(3, 0)->GetText(), u"p");
    EXPECT_EQ(grid->Cells(4, 1)->GetText(), u"q");
    EXPECT_NEAR(grid->GetColWidth(0), 90, 1);
    // The file is removed before its directory, because remove only deletes an empty directory.
    std::remove((dir + "/block.bin").c_str());
    std::remove(dir.c_str());
}

TEST_F(CellsBlockTest, SelectionStreamCommitsAnOpenEditorAndLeavesTheClipboard) {
    grid->SelectCells(1, 1, 2, 3);
    grid->SaveSelectionToStream(&block);
    ASSERT_GE(block.GetSize(), 21);
    // Selecting (1, 1) to (2, 3) gives a header with top 1 and right 3.
    EXPECT_EQ(blockInt32At(block.Bytes(), 5), 1);
    EXPECT_EQ(blockInt32At(block.Bytes(), 17), 3);

    freshGrid();
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    grid->SetFocusCell(2, 2);
    grid->Edit();
    ASSERT_TRUE(grid->GetEditorMode());
    grid->GetInplaceEditor()->SetText(u"typed");
    Clipboard().SetAsText(u"left alone");
    // The clipboard's change count is recorded, so the test can show the save never touched the
    // clipboard.
    const std::uint64_t count = Clipboard().GetChangeCount();
    TMemoryStream stream;
    grid->SaveSelectionToStream(&stream);
    // Saving the selection commits the editor's text to the cell and closes the editor.
    EXPECT_FALSE(grid->GetEditorMode());
    EXPECT_EQ(grid->Cells(2, 2)->GetText(), u"typed");
    EXPECT_EQ(Clipboard().GetChangeCount(), count);
    ASSERT_GE(stream.GetSize(), 21);
    // Only the focus cell is selected, so top and bottom are both 2.
    EXPECT_EQ(blockInt32At(stream.Bytes(), 5), 2);
    EXPECT_EQ(blockInt32At(stream.Bytes(), 13), 2);
    grid->LoadCellsFromStream(&stream, 0, 0, false, false);
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"typed");
    // Clearing the clipboard keeps its text out of later tests.
    Clipboard().Clear();
}

TEST_F(CellsBlockTest, CopyStructureWithoutTextsMovesFormatsSpansSizesAndNames) {
    grid->Cells(0, 0)->SetText(u"t");
    grid->Cells(0, 0)->SetName(u"Total");
    grid->Cells(0, 1)->SetBackColor(clLime);
    grid->MergeCells(1, 0, 1, 1);
    grid->SetColWidth(1, 77);
    // Copies the 2 x 2 area at (0, 0) to (3, 2) without texts.
    grid->CopyStructure(0, 0, 2, 2, 3, 2, false);
    EXPECT_EQ(grid->Cells(3, 2)->GetText(), u"");
    // The name moves to the target: the source keeps its text but loses the name.
    EXPECT_EQ(grid->Cells(3, 2)->GetName(), u"Total");
    EXPECT_EQ(grid->Cells(0, 0)->GetName(), u"");
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"t");
    EXPECT_EQ(grid->Cells(3, 3)->GetBackColor(), clLime);
    // The one-row merge over columns 0-1 of row 1 arrives at (4, 2) spanning 2 columns.
    EXPECT_EQ(grid->Cells(4, 2)->GetCols(), 2);
    EXPECT_NEAR(grid->GetColWidth(3), 77, 1);
    // An empty string from CheckMergeInvariants means no merge rule is broken.
    EXPECT_EQ(grid->CheckMergeInvariants(), u"");
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(CellsBlockTest, CopyStructureCopiesAnOverlappingSourceAsItWas) {
    for (int c = 0; c < 4; ++c) grid->Cells(0, c)->SetText(WideString(1, static_cast<char16_t>(u'a' + c)));
    grid->CopyStructure(0, 0, 1, 3, 0, 1, true);
    // Copying columns 0-2 one step right gives "a a b c". Reading cells already overwritten would
    // give "a a a a", so this shows the source is read as it was.
    EXPECT_EQ(texts().substr(0, 10), "a a b c .\n");
    // Out of range: nothing at all.
    const std::string before = texts();
    // A target at column 3 needs columns 3-5 but the grid has 5 columns. The next call copies zero
    // rows, and the third reads source rows 5-6.
    grid->CopyStructure(0, 0, 1, 3, 0, 3, true);
    grid->CopyStructure(0, 0, 0, 3, 1, 0, true);
    grid->CopyStructure(5, 0, 2, 1, 0, 0, true);
    EXPECT_EQ(texts(), before);
}

}  // namespace
}  // namespace kiv
