// The grid stream: its head, block 1 and trailer, the round trip of a rich
// grid, WithBody and the title/footer clamping, old versions, and loads of
// damaged streams that must leave the grid exactly as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "content/InnerControl.h"
#include "content/KivChart.h"
#include "grid/KivGrid.h"
#include "grid/KivPageSource.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "persistence/ZStreams.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/windows/Dialogs.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/content/OleTestFiles.h"
#include "tests/persistence/ByteBuilder.h"

namespace kiv {
namespace {

using test::ByteBuilder;

// Saves the grid into a fresh memory stream and returns its bytes. The defaults give the plain
// (uncompressed) form with the body rows, so a stream ends in the "Decrypt" trailer.
std::vector<Byte> saved(TCustomKivGrid& grid, bool compress = false, bool withBody = true) {
    TMemoryStream s;
    grid.SaveToStream(&s, compress, withBody);
    return s.Bytes();
}

// Reads a 32-bit field at a byte offset. memcpy avoids an unaligned read and uses host byte order,
// which matches the head the first test checks (version 14 as 0x0E, 0, 0, 0).
std::int32_t int32At(const std::vector<Byte>& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The first offset where two byte strings differ (the shorter length when
// one is a prefix of the other), -1 when equal; makes failures readable.
long firstDifference(const std::vector<Byte>& a, const std::vector<Byte>& b) {
    // Only the shared length is compared byte by byte; a longer side then differs at offset n.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// Both trailers, "Decrypt" and "Encrypt", are seven bytes long. The caller must pass at least
// seven bytes.
std::string tail7(const std::vector<Byte>& bytes) { return std::string(bytes.end() - 7, bytes.end()); }

// Fixture for most stream tests. It provides the grid under test and counts the message boxes a
// load may raise.
class GridStreamTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        // Clears the recorded message boxes so that expectBoxes counts only the boxes this test
        // raised.
        MessageBoxService::Reset();
    }
    // A grid with something of every kind the stream carries.
    void fill(TCustomKivGrid& g) {
        g.SetCols(5);
        g.SetRows(12);
        g.SetTitleRows(2);
        g.SetFooterRows(1);
        g.Cells(0, 0)->SetText(u"标题");
        g.Cells(0, 0)->SetCols(3);
        g.Cells(3, 1)->SetText(u"12.5");
        g.Cells(3, 1)->GetFont()->SetName(u"Arial");
        g.Cells(3, 1)->GetFont()->SetStyle(fsBold);
        g.Cells(4, 2)->SetLeftFrame(true);
        g.Cells(4, 2)->SetBackColor(0x00FF00);
        g.Cells(5, 3)->SetName(u"Total");
        g.Cells(11, 4)->SetText(u"footer");
        g.GetColumns(2)->SetHint(u"col");
        g.GetColumns(1)->SetName(u"Amount");
        g.GetColumns(3)->SetCustomFilter(TFilterCondition::fcContains, u"x", false);
        g.SetLineColor(0x112233);
        g.SetCurrencySymbol(u"¥");
        g.SetFocusColor(0x445566);
    }
    // Damaged streams must raise exceptions, not boxes, so most tests end by expecting zero boxes.
    void expectBoxes(std::size_t n) { EXPECT_EQ(MessageBoxService::Records().size(), n); }
};

// An empty grid shows the fixed frame: a 4-byte version, the 4-byte magic, a 4-byte block-1 size,
// then block 1, then no cell records and the trailer.
TEST_F(GridStreamTest, HeadBlockOneAndTrailerOfAnEmptyGrid) {
    grid->SetCols(0);
    grid->SetRows(0);
    const std::vector<Byte> bytes = saved(*grid);
    // Version 14 as a little-endian int32, then the magic "KGRD".
    EXPECT_EQ(std::vector<Byte>(bytes.begin(), bytes.begin() + 8),
              (std::vector<Byte>{0x0E, 0, 0, 0, 'K', 'G', 'R', 'D'}));
    // Block 1 stores the grid font name and the column title font name as UTF-16, two bytes a
    // character. For example, two five-character names add 20 bytes.
    const std::size_t fontNames =
        2 * (grid->GetFont()->GetName().size() + grid->GetColumnTitleFont()->GetName().size());
    // Block 1 holds the row and column counts (8 bytes) and 270 bytes of fixed-size properties,
    // plus the font names.
    EXPECT_EQ(int32At(bytes, 8), static_cast<std::int32_t>(8 + 270 + fontNames));
    // The total is the 12-byte head, block 1 and the 7-byte trailer. With no cells, nothing lies
    // between block 1 and the trailer.
    EXPECT_EQ(bytes.size(), 12 + 8 + 270 + fontNames + 7);
    EXPECT_EQ(tail7(bytes), "Decrypt");
}

// Save, load into a second grid and save again must give identical bytes. Any field the loader
// drops or alters shows as the first differing offset.
TEST_F(GridStreamTest, SaveLoadSaveGivesTheSameBytes) {
    fill(*grid);
    const std::vector<Byte> first = saved(*grid);
    TMemoryStream s;
    // ByteBuilder copies the saved bytes into the stream that the second grid then loads.
    ByteBuilder{first}.into(s);
    TKivGrid other(nullptr);
    other.LoadFromStream(&s);
    // -1 means the re-saved bytes match the first save exactly.
    EXPECT_EQ(firstDifference(saved(other), first), -1);
    EXPECT_EQ(other.GetRows(), 12);
    EXPECT_EQ(other.Cells(0, 0)->GetText(), u"标题");
    EXPECT_EQ(other.Cells(0, 0)->GetCols(), 3);
    EXPECT_EQ(other.GetColumns(1)->GetName(), u"Amount");
    EXPECT_EQ(other.GetCurrencySymbol(), u"¥");
    // Loading must not leave the global stream version at anything but the current 14.
    EXPECT_EQ(StreamVersion, 14);
    expectBoxes(0);
}

// What a user sees of a grid, one line per item, independent of the stream:
// the sheet, the rows and columns, and every cell's text and look.
std::vector<std::string> dump(TCustomKivGrid& g) {
    // Each entry is "key=value", so a failing comparison names the item that differs.
    std::vector<std::string> out;
    // key is taken by value so that append can build the entry in place.
    auto add = [&](std::string key, const std::string& value) { out.push_back(key.append("=").append(value)); };
    auto n = [](long long v) { return std::to_string(v); };
    add("size", n(g.GetRows()) + "x" + n(g.GetCols()));
    add("bands", n(g.GetTitleRows()) + "/" + n(g.GetFooterRows()));
    add("colors", n(g.GetLineColor()) + "/" + n(g.GetFocusColor()) + "/" + n(g.GetBackColor()));
    add("currency", Utf16ToUtf8(g.GetCurrencySymbol()));
    add("unit", n(g.GetUnitType()));
    // Hidden rows are marked, because visibility is part of what a user sees.
    for (int row = 0; row < g.GetRows(); ++row)
        add("row" + n(row), n(g.GetRowHeight(row)) + (g.GetRowVisible(row) ? "" : " hidden"));
    for (int col = 0; col < g.GetCols(); ++col) {
        TKivColumn* c = g.GetColumns(col);
        add("col" + n(col), n(g.GetColWidth(col)) + " " + Utf16ToUtf8(c->GetName()) + " " + Utf16ToUtf8(c->GetHint()));
    }
    for (int row = 0; row < g.GetRows(); ++row)
        for (int col = 0; col < g.GetCols(); ++col) {
            TCellInfo* cell = g.Cells(row, col);
            TFont* font = cell->GetFont();
            add("cell" + n(row) + "," + n(col),
                Utf16ToUtf8(cell->GetText()) + "|" + Utf16ToUtf8(cell->GetName()) + "|" + n(cell->GetRows()) + "x" +
                    n(cell->GetCols()) + "|" + Utf16ToUtf8(font->GetName()) + " " + n(font->GetSize()) + " " +
                    n(font->GetStyle()) + "|" + n(cell->GetBackColor()) + "|" + n(cell->GetLeftFrame()) + "|" +
                    n(cell->GetAlignment()) + "|" + n(cell->GetCellType()));
        }
    return out;
}

// Comparing dumps, not bytes, checks that loading restores the visible state itself. A fault made
// symmetrically in save and load could not hide behind matching bytes.
TEST_F(GridStreamTest, LoadedGridEqualsTheSavedOneByItsDump) {
    fill(*grid);
    grid->Cells(6, 2)->SetAlignment(taRightJustify);
    grid->SetRowVisible(7, false);
    const std::vector<std::string> before = dump(*grid);
    TMemoryStream s;
    // The compressed form is used here, so decompression is part of the round trip too.
    grid->SaveToStream(&s, true, true);
    TKivGrid other(nullptr);
    other.LoadFromStream(&s);
    EXPECT_EQ(dump(other), before);
}

// Overwrites a 32-bit field in place. The tests use it to plant lying counts, sizes and indexes.
void put32(std::vector<Byte>& bytes, std::size_t at, std::int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

// Every damaged stream must raise, and must leave the grid byte-for-byte as it was before the
// load, with no update or loading state left open.
TEST_F(GridStreamTest, DamagedStreamLeavesTheGridExactlyAsItWas) {
    TKivGrid source(nullptr);
    fill(source);
    const std::vector<Byte> good = saved(source);
    // Offset of the first cell record: the 12-byte head plus the block-1 size stored at offset 8.
    const std::size_t records = 12 + static_cast<std::size_t>(int32At(good, 8));

    // The target grid is made different from the source (an extra text, 15 rows instead of 12). A
    // partial load would then change its saved bytes.
    fill(*grid);
    grid->Cells(7, 4)->SetText(u"mine");
    grid->SetRows(15);
    const std::vector<Byte> before = saved(*grid);

    // Returns a copy of the good stream with one change applied, so every case damages only its
    // own copy.
    auto with = [&](auto change) {
        std::vector<Byte> v = good;
        change(v);
        return v;
    };
    // The compressed save of the source, with every fifth byte from offset 20 flipped. The last
    // seven bytes, the "Encrypt" trailer, stay whole, so only the zlib data is damaged.
    std::vector<Byte> packed;
    {
        TMemoryStream s;
        source.SaveToStream(&s, true, true);
        packed = s.Bytes();
        // The loop stops while k + 7 < size, which keeps the trailer intact.
        for (std::size_t k = 20; k + 7 < packed.size(); k += 5) packed[k] ^= 0x3C;
    }
    // The good stream and Extra bytes after it packed with the plain length
    // Length, the zlib data cut by Cut bytes, and the trailer.
    auto packedAs = [&](std::int32_t length, std::size_t cut, std::size_t extra = 0) {
        // The plain stream without its trailer is what the compressed form packs.
        std::vector<Byte> body(good.begin(), good.end() - 7);
        // Extra zero bytes make the packed data longer than the stored length says.
        body.resize(body.size() + extra, 0);
        uLongf zlen = compressBound(static_cast<uLong>(body.size()));
        std::vector<Byte> z(zlen);
        compress2(z.data(), &zlen, body.data(), static_cast<uLong>(body.size()), 9);
        // Cutting bytes off the zlib data leaves a truncated deflate stream.
        z.resize(zlen - cut);
        std::vector<Byte> v(4);
        // The 32-bit plain-length prefix. Here it can be set to a value that does not match the
        // packed data.
        put32(v, 0, length);
        v.insert(v.end(), z.begin(), z.end());
        for (const char ch : std::string("Encrypt")) v.push_back(static_cast<Byte>(ch));
        return v;
    };
    // The honest plain length: the good stream minus its seven-byte trailer.
    const auto plainLength = static_cast<std::int32_t>(good.size() - 7);
    struct Case {
        const char* name;
        std::vector<Byte> input;
    };
    // Offsets 8, 12 and 16 are the block-1 size, the row count and the column count. records + 4
    // is the first record's size, records is its cell index, and records + 12 is the text length
    // after the record's four-byte tag. Index 60 is 12 rows × 5 columns, one past the last cell.
    const Case cases[] = {
        {"block size beyond the data", with([](auto& v) { put32(v, 8, 0x7FFFFFFF); })},
        {"row count a lying header gives", with([](auto& v) { put32(v, 12, 0x7FFFFFFF); })},
        {"negative column count", with([](auto& v) { put32(v, 16, -1); })},
        {"huge row count without columns", with([](auto& v) {
             // A huge row count with zero columns needs no cell slots, yet it is still expected to
             // be refused.
             put32(v, 12, 0x7FFFFFFF);
             put32(v, 16, 0);
         })},
        {"record size beyond the data", with([&](auto& v) { put32(v, records + 4, 0x7FFFFF00); })},
        {"cell index outside the grid", with([&](auto& v) { put32(v, records, 5 * 12); })},
        {"odd text length in a cell record", with([&](auto& v) { put32(v, records + 12, 3); })},
        {"record cut short", with([&](auto& v) { v.erase(v.end() - 7 - 20, v.end() - 7); })},
        {"corrupt compressed data", packed},
        {"packed length larger than the data gives", packedAs(plainLength + 1, 0)},
        {"packed length smaller than the data gives", packedAs(plainLength, 0, 3)},
        {"packed data cut short", packedAs(plainLength, 6)},
    };
    // Each case loads into the same grid. A load that changed the grid would also spoil the
    // comparison for every later case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s;
        ByteBuilder{c.input}.into(s);
        bool raised = false;
        try {
            grid->LoadFromStream(&s);
        } catch (const EReadError&) {
            raised = true;
        } catch (const EDecompressionError&) {
            raised = true;
        }
        // Either a read error or a decompression error is accepted. The check is only that the
        // damage was reported by an exception.
        EXPECT_TRUE(raised);
        // The grid must save the same bytes as before the failed load, so none of the stream was
        // taken.
        EXPECT_EQ(firstDifference(saved(*grid), before), -1);
        EXPECT_EQ(StreamVersion, 14);
        // A failed load must not leave an update count open or the loading flag set.
        EXPECT_EQ(grid->GetUpdateCount(), 0);
        EXPECT_FALSE(grid->GetStreamLoading());
    }
    expectBoxes(0);
}

// Lowers the process's data limit to what it uses now and Room bytes more,
// for the life of the object: the process can then get about Room bytes.
class TDataRoom {
public:
    // Lowers the soft data limit to the current data size plus Room, for as long as the object
    // lives. Allocations beyond that then fail.
    explicit TDataRoom(long long Room) {
        // The old limits are kept so the destructor can restore them exactly.
        getrlimit(RLIMIT_DATA, &FSaved);
        std::ifstream status("/proc/self/status");
        long long used = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmData:", 0) == 0) used = std::atoll(line.c_str() + 7) * 1024;
        rlimit lowered = FSaved;
        // If no VmData line is found, used stays 0 and the limit is Room alone.
        lowered.rlim_cur = static_cast<rlim_t>(used + Room);
        // A soft limit may not exceed a finite hard limit, so it is clamped to rlim_max.
        if (FSaved.rlim_max != RLIM_INFINITY) lowered.rlim_cur = std::min(lowered.rlim_cur, FSaved.rlim_max);
        setrlimit(RLIMIT_DATA, &lowered);
    }
    // Restores the saved limits, so later tests run with the process's normal memory.
    ~TDataRoom() { setrlimit(RLIMIT_DATA, &FSaved); }
    TDataRoom(const TDataRoom&) = delete;
    TDataRoom& operator=(const TDataRoom&) = delete;

private:
    // The limits read at construction. Copying is deleted so that only one object restores them.
    rlimit FSaved{};
};

// A header whose sheet the process cannot hold is refused before any of it
// is made, with the grid as it was; with the memory there, the same header
// loads: a large sheet with few records is no damage.
TEST_F(GridStreamTest, AHeaderThatNeedsMoreMemoryThanTheProcessCanGetIsRefused) {
    // The stream is the good source stream with only its row count raised.
    TKivGrid source(nullptr);
    fill(source);
    std::vector<Byte> bytes = saved(source);
    // 1,048,576 rows of 5 columns: some 90 MB of row records and cell slots.
    put32(bytes, 12, 1024 * 1024);
    fill(*grid);
    grid->Cells(7, 4)->SetText(u"mine");
    // The target grid is made different from the source, so that a partial load would show in its
    // saved bytes.
    const std::vector<Byte> before = saved(*grid);
    TMemoryStream s;
    ByteBuilder{bytes}.into(s);
    {
        // 32 << 20 is 32 MiB of room, far below the roughly 90 MB the sheet needs.
        TDataRoom room(32 << 20);
        try {
            grid->LoadFromStream(&s);
            ADD_FAILURE() << "loaded";
        } catch (const EOutOfMemory& e) {
            // The message must state the requested size, 1048576 rows by 5 columns.
            EXPECT_NE(std::string(e.what()).find("1048576 rows x 5 columns"), std::string::npos) << e.what();
        }
    }
    // The refused load left the grid exactly as it was.
    EXPECT_EQ(firstDifference(saved(*grid), before), -1);
    EXPECT_FALSE(grid->GetStreamLoading());
    // The same stream object is loaded again after the limit is lifted. A large sheet with few
    // records then loads, keeping the source's text at (3,1).
    grid->LoadFromStream(&s);
    EXPECT_EQ(grid->GetRows(), 1024 * 1024);
    EXPECT_EQ(grid->Cells(3, 1)->GetText(), u"12.5");
    expectBoxes(0);
}

// A merged area saves its master and the covered cells that hold something of
// their own; the others load covered again from the master's span, so what a
// save writes does not depend on which covered cells were asked for.
TEST_F(GridStreamTest, AMergedAreaSavesWhatItsCellsHold) {
    // The text is set before the merge, so (3,2) is a covered cell that holds something of its
    // own.
    grid->SetCols(5);
    grid->SetRows(20000);
    grid->Cells(3, 2)->SetText(u"under the merge");
    // Merges the whole 20000 × 5 sheet into one area with its master at (0,0).
    grid->MergeCells(0, 0, 19999, 4);
    grid->Cells(0, 0)->SetText(u"whole sheet");
    const std::vector<Byte> first = saved(*grid);
    // PeekCell on covered positions, every 97th row at column row % 5 (rows 0, 97, 194 at columns
    // 0, 2, 4), must not add anything that a save writes.
    for (int row = 0; row < 20000; row += 97) grid->PeekCell(row, row % 5);
    EXPECT_EQ(firstDifference(saved(*grid), first), -1);

    TMemoryStream s;
    ByteBuilder{first}.into(s);
    TKivGrid other(nullptr);
    other.LoadFromStream(&s);
    // After the load only the master and the covered cell with text exist as cell objects. The
    // other covered positions are not stored.
    EXPECT_EQ(test::cellObjects(other), (std::vector<std::string>{"0,0", "3,2"}));
    EXPECT_EQ(other.Cells(0, 0)->GetRows(), 20000);
    EXPECT_EQ(other.Cells(3, 2)->GetText(), u"under the merge");
    // A covered cell, even one with text, loads as not drawn.
    EXPECT_FALSE(other.Cells(3, 2)->GetNeedDraw());
    // The far corner of the area points back to the master's row.
    EXPECT_EQ(other.PeekCell(19999, 4)->GetMergeRow(), 0);
    EXPECT_EQ(firstDifference(saved(other), first), -1);
    // An empty string means the merge invariants hold after the load.
    EXPECT_EQ(test::narrow(other.CheckMergeInvariants()), "");
}

// The frames set on a merged area's master reach every cell along its edge
// and the cells across it; each of those cells saves its own side, so
// loading, which stores each record's edges in its own cell, gives back
// every side of every cell.
TEST_F(GridStreamTest, FramesAlongAMergedEdgeComeBackFromTheStream) {
    // A 4 × 3 area, rows 2 to 5 and columns 1 to 3, in a 8 × 6 grid. Its edges touch cells inside
    // and outside the area.
    grid->SetCols(6);
    grid->SetRows(8);
    grid->MergeCells(2, 1, 5, 3);
    TCellInfo* master = grid->Cells(2, 1);
    master->SetLeftFrame(true);
    master->SetBottomFrame(true);
    master->SetRightFrameWidth(3);
    master->SetTopFrameColor(0x2040C0);
    master->SetBottomFrameStyle(psDash);
    // One line is switched off, so the test also covers the line flags, not just the frames.
    master->SetRightLine(false);
    // Every side of every position, as a cell (made covered where need be)
    // answers it.
    const auto sides = [](TCustomKivGrid& g) {
        std::vector<std::string> out;
        for (int row = 0; row < g.GetRows(); ++row)
            for (int col = 0; col < g.GetCols(); ++col) {
                const TCellInfo* c = g.Cells(row, col);
                std::string line = std::to_string(row) + "," + std::to_string(col) + ":";
                // Twenty values per position: the frame flag, width, colour, style and line flag
                // for each of the four sides.
                for (const int v : {int(c->GetLeftFrame()),        c->GetLeftFrameWidth(),
                                    int(c->GetLeftFrameColor()),   int(c->GetLeftFrameStyle()),
                                    int(c->GetLeftLine()),         int(c->GetTopFrame()),
                                    c->GetTopFrameWidth(),         int(c->GetTopFrameColor()),
                                    int(c->GetTopFrameStyle()),    int(c->InternalTopLine()),
                                    int(c->GetRightFrame()),       c->GetRightFrameWidth(),
                                    int(c->GetRightFrameColor()),  int(c->GetRightFrameStyle()),
                                    int(c->GetRightLine()),        int(c->GetBottomFrame()),
                                    c->GetBottomFrameWidth(),      int(c->GetBottomFrameColor()),
                                    int(c->GetBottomFrameStyle()), int(c->InternalBottomLine())})
                    line += " " + std::to_string(v);
                out.push_back(line);
            }
        return out;
    };
    const std::vector<Byte> first = saved(*grid);
    TMemoryStream s;
    ByteBuilder{first}.into(s);
    TKivGrid other(nullptr);
    other.LoadFromStream(&s);
    // Every side of every position must match the source grid.
    EXPECT_EQ(sides(other), sides(*grid));
    EXPECT_EQ(firstDifference(saved(other), saved(*grid)), -1);
}

// A wrong magic is not treated as damage that raises. It shows one message box and loads nothing.
TEST_F(GridStreamTest, WrongMagicShowsTheMessageAndChangesNothing) {
    fill(*grid);
    const std::vector<Byte> before = saved(*grid);
    std::vector<Byte> bad = before;
    // Offset 4 is the first byte of "KGRD".
    bad[4] = 'X';
    TMemoryStream s;
    ByteBuilder{bad}.into(s);
    // No exception is expected here; the message box is the whole response.
    grid->LoadFromStream(&s);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Text, u"无效的数据格式");
    EXPECT_EQ(MessageBoxService::Records()[0].Flags, 0x40u);
    EXPECT_EQ(firstDifference(saved(*grid), before), -1);
}

// The compressed form is a 32-bit plain length, then zlib data of the plain stream without its
// trailer, then "Encrypt".
TEST_F(GridStreamTest, CompressedFormIsLengthZlibAndEncrypt) {
    fill(*grid);
    const std::vector<Byte> plain = saved(*grid);
    const std::vector<Byte> packed = saved(*grid, true);
    EXPECT_EQ(tail7(packed), "Encrypt");
    const std::int32_t n = int32At(packed, 0);
    // The stored length is the plain stream minus its seven-byte "Decrypt" trailer.
    EXPECT_EQ(n, static_cast<std::int32_t>(plain.size() - 7));
    // The data after the length starts with a zlib header.
    EXPECT_EQ(packed[4], 0x78);
    EXPECT_EQ(packed[5], 0xDA);
    std::vector<Byte> inflated(static_cast<std::size_t>(n));
    uLongf len = static_cast<uLongf>(n);
    // The zlib data runs from offset 4 to the trailer: the size minus the 4-byte length minus the
    // 7-byte trailer.
    ASSERT_EQ(uncompress(inflated.data(), &len, packed.data() + 4, static_cast<uLong>(packed.size() - 11)),
              Z_OK);
    EXPECT_EQ(inflated, std::vector<Byte>(plain.begin(), plain.end() - 7));

    TKivGrid other(nullptr);
    TMemoryStream s;
    ByteBuilder{packed}.into(s);
    other.LoadFromStream(&s);
    // Loading the compressed form gives a grid that saves the plain bytes.
    EXPECT_EQ(firstDifference(saved(other), plain), -1);
}

// A stream without its trailer is told apart by its head: a version followed by the magic, or a
// plain length followed by zlib data.
TEST_F(GridStreamTest, StreamsWithoutTrailerAreClassifiedByTheirHead) {
    fill(*grid);
    const std::vector<Byte> plain = saved(*grid);
    const std::vector<Byte> packed = saved(*grid, true);
    struct Case {
        const char* name;
        std::vector<Byte> input;
    };
    const Case cases[] = {
        {"plain version 14 with its magic (mended)", std::vector<Byte>(plain.begin(), plain.end() - 7)},
        {"compressed", std::vector<Byte>(packed.begin(), packed.end() - 7)},
    };
    // Each form, without its trailer, must load into a grid that saves the full plain stream.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivGrid other(nullptr);
        TMemoryStream s;
        ByteBuilder{c.input}.into(s);
        other.LoadFromStream(&s);
        EXPECT_EQ(firstDifference(saved(other), plain), -1);
    }
}

// Without the body, only the 2 title rows and the 1 footer row of the 33 rows are written, and the
// text in body row 10 is dropped.
TEST_F(GridStreamTest, WithoutBodyOnlyTitleAndFooterRowsAreStored) {
    grid->SetCols(3);
    grid->SetRows(33);
    grid->SetTitleRows(2);
    grid->SetFooterRows(1);
    grid->Cells(0, 0)->SetText(u"t");
    grid->Cells(10, 1)->SetText(u"body");
    grid->Cells(32, 2)->SetText(u"f");
    // The last two arguments ask for the plain form without the body.
    const std::vector<Byte> bytes = saved(*grid, false, false);
    // The row count at offset 12 is the stored rows, 2 + 1 = 3.
    EXPECT_EQ(int32At(bytes, 12), 3);
    std::vector<std::int32_t> indexes;
    // Walks the cell records between block 1 and the trailer. Each record is a 32-bit index, a
    // 32-bit size and that many bytes.
    for (std::size_t p = 12 + static_cast<std::size_t>(int32At(bytes, 8)); p + 8 <= bytes.size() - 7;) {
        indexes.push_back(int32At(bytes, p));
        p += 8 + static_cast<std::size_t>(int32At(bytes, p + 4));
    }
    // Indexes are row × columns + column. The footer row 32 is stored as row 2, so its cell (2,2)
    // has index 2 × 3 + 2 = 8.
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 2 * 3 + 2}));

    TKivGrid other(nullptr);
    TMemoryStream s;
    ByteBuilder{bytes}.into(s);
    other.LoadFromStream(&s);
    // The loaded grid has only the three stored rows, with the footer text in its last row.
    EXPECT_EQ(other.GetRows(), 3);
    EXPECT_EQ(other.Cells(2, 2)->GetText(), u"f");
}

// Title and footer rows that overlap are clamped by a save. The progress callback receives a count
// and one call per position.
TEST_F(GridStreamTest, SavingClampsTitleAndFooterRowsAndReportsProgress) {
    grid->SetCols(2);
    grid->SetRows(8);
    grid->SetTitleRows(5);
    grid->SetFooterRows(5);
    std::vector<int> positions;
    int count = -1;
    // Keeps the last count and every position reported during the save.
    grid->OnSaveProgress = [&](TObject*, int Count, int Pos) {
        count = Count;
        positions.push_back(Pos);
    };
    saved(*grid);
    EXPECT_EQ(grid->GetTitleRows(), 5);
    // With 8 rows and 5 title rows, the footer keeps what is left: 8 − 5 = 3.
    EXPECT_EQ(grid->GetFooterRows(), 3);
    EXPECT_EQ(count, 15);
    EXPECT_EQ(positions.size(), 16u);
}

// A failure while the save reads the cell texts must leave the target stream with only what it
// held before.
TEST_F(GridStreamTest, RaisingOnGetTextLeavesTheTargetStreamAsItWas) {
    grid->SetCols(2);
    grid->SetRows(2);
    grid->OnGetText = [](TObject*, int, int, WideString&) { throw EAbort("no"); };
    TMemoryStream s;
    // Three bytes are already in the stream. Its size must still be 3 after the failed save.
    s.WriteBuffer("old", 3);
    EXPECT_THROW(grid->SaveToStream(&s, false, true), EAbort);
    EXPECT_EQ(s.GetSize(), 3);
}

// ---- Older versions, built by hand ----

// A text as the given version stores it.
ByteBuilder& txt(ByteBuilder& b, int version, const std::string& ascii) {
    // Before version 9 texts are stored as ANSI, from 9 on as UTF-16.
    if (version < 9) return b.ansiText(ascii);
    // Widens each ASCII character to one UTF-16 unit.
    return b.text(std::u16string(ascii.begin(), ascii.end()));
}

// A font as block 1 stores it: the name, the size, then a byte, a 32-bit value and four flags.
ByteBuilder& blockFont(ByteBuilder& b, int version, const std::string& name, int size) {
    txt(b, version, name).i32(size).u8(1).i32(0).b(false).b(false).b(false).b(false);
    return b;
}

// Grid properties 1 to `last` (items of the property table), as `version`
// writes them; UnitType millimetre and focus colour 0xCAB2A9 when reached.
ByteBuilder properties(int version, int last) {
    // Each item is written only while its number is at most last. This lets a case end block 1
    // early, as an older version did.
    ByteBuilder b;
    int item = 0;
    // Advances the item number and tells whether that item is still within the block.
    auto next = [&]() { return ++item <= last; };
    if (next()) b.u8(1);                                 // 1 GridType gtInvoice
    if (next()) b.i32(0x00FFFFFF);                       // 2 Color
    if (next()) b.b(true);                               // 3 Ctl3D
    for (int k = 4; k <= 5 && next(); ++k) b.i32(0);     // fixed rows, cols
    for (int k = 6; k <= 9 && next(); ++k) b.i32(20);    // margins
    if (next()) b.i32(0x00C0C0C0);                       // 10 BackColor
    if (next()) b.i32(0x00123456);                       // 11 LineColor
    if (next()) b.u8(1);                                 // 12 BorderStyle
    for (int k = 13; k <= 16 && next(); ++k) b.i32(10);  // spaces
    if (next()) b.i32(0);                                // 17 ShadowColor
    for (int k = 18; k <= 19 && next(); ++k) b.i32(0);   // resize rows
    // Before version 7 the options are one 16-bit value; from 7 on they are two 32-bit words.
    if (next()) {                                        // 20 options: kgoRowSizing
        if (version < 7)
            b.i16(1 << 2);
        else
            b.i32(4).i32(1 << 2);
    }
    // Only version 4 stores a titles list here. Its lines, A and B, become the captions of the
    // columns.
    if (next()) txt(b, version, version == 4 ? "A\r\nB\r\n" : "");  // 21
    if (next()) b.u8(0);                                            // 22 ColumnTitleAlign
    if (next()) blockFont(b, version, "Arial", 11);                 // 23
    for (int k = 24; k <= 25 && next(); ++k) b.i32(0);              // sort rows
    if (next()) b.b(true);                                          // 26 ShowHint
    if (next()) blockFont(b, version, "MS Sans Serif", 9);          // 27
    for (int k = 28; k <= 29 && next(); ++k) b.i32(0);              // footer, title rows
    if (next()) b.i32(-1);                                          // 30
    if (next()) b.b(true);                                          // 31
    if (next()) txt(txt(b, version, ""), version, "").u8(0);        // 32
    if (next()) b.i32(25);                                          // 33 DefaultRowHeight
    if (next()) b.i32(70);                                          // 34 DefaultColWidth
    if (next()) b.f64(0);                                           // 35
    for (int k = 36; k <= 38 && next(); ++k) b.b(false);
    if (next()) b.i32(0);                                     // 39 no background
    if (next()) txt(txt(b, version, ""), version, "").u8(0);  // 40
    for (int k = 41; k <= 43 && next(); ++k) b.b(false);
    if (next()) b.i32(0);              // 44
    if (next()) b.i32(-1);             // 45
    if (next()) txt(b, version, "$");  // 46 CurrencySymbol
    // Items 52 and 53 are written as 20, the other items in 47 to 54 as 0.
    for (int k = 47; k <= 54 && next(); ++k) b.i32(k == 52 || k == 53 ? 20 : 0);
    if (next()) b.b(false);       // 55 TileBackGround
    if (next()) b.i32(0xCAB2A9);  // 56 FocusColor
    for (int k = 57; k <= 59 && next(); ++k) b.b(false);
    if (next()) b.u8(4);                                 // 60 MoveDirEnter
    if (next()) b.i32(0);                                // 61
    if (next()) b.u8(1);                                 // 62 UnitType millimetre
    for (int k = 63; k <= 66 && next(); ++k) b.f64(99);  // physical margins
    return b;
}

// The bytes a default column saves, used where an older stream expects a column record.
std::vector<Byte> freshColumnRecord() {
    TKivGrid g(nullptr);
    g.SetCols(1);
    TMemoryStream s;
    g.GetColumns(0)->SaveToStream(&s);
    return s.Bytes();
}

// A short cell record: the tag, the text, five empty texts, no items, no
// picture and the inline font without a name.
ByteBuilder cellRecord(int version, const std::string& text) {
    ByteBuilder c;
    c.ascii("Cel_");
    txt(c, version, text);
    for (int k = 0; k < 5; ++k) txt(c, version, "");
    c.i32(0).i32(0);
    txt(c, version, "").i32(9).u8(1).i32(0).b(false).b(false).b(false).b(false);
    return c;
}

// An old row record with the given height, and a zero, a one and three zero bytes around it.
ByteBuilder oldRow(int height) {
    ByteBuilder b;
    return b.i32(height).i32(0).i32(height).u8(1).raw({0, 0, 0});
}

// Each case hand-builds an older stream, loads it into a fresh grid and checks the migration that
// version needs.
TEST_F(GridStreamTest, OlderVersionsLoadWithTheirMigrations) {
    const std::vector<Byte> column = freshColumnRecord();
    struct Case {
        const char* name;
        int version;
        std::function<void(ByteBuilder&)> build;
        std::function<void(TCustomKivGrid&)> check;
    };
    const Case cases[] = {
        {"v3: counts after the magic, old row and column records, no properties", 3,
         [](ByteBuilder& b) {
             // Version 3 stores the row and column counts right after the magic, outside any sized
             // block, and then two old row records.
             b.i32(2).i32(2).raw(oldRow(30).bytes).raw(oldRow(18).bytes);
             // Two old column records with widths 50 and 60.
             b.i32(50).i32(0).i32(50).u8(1).raw({0, 0, 0}).i32(60).i32(0).i32(60).u8(1).raw({0, 0, 0});
             // Index 3 in a 2-column grid is row 1, column 1.
             b.i32(3).sized(cellRecord(3, "hi"));
         },
         [](TCustomKivGrid& g) {
             EXPECT_EQ(g.GetRows(), 2);
             EXPECT_EQ(g.GetRowHeight(0), 30);
             EXPECT_EQ(g.GetColWidth(0), 50);
             EXPECT_EQ(g.Cells(1, 1)->GetText(), u"hi");
         }},
        {"v4: untagged old records, the titles list names the columns", 4,
         [](ByteBuilder& b) {
             ByteBuilder block;
             // One row and two columns, then an old row and two old column records.
             block.i32(1).i32(2).raw(oldRow(40).bytes);
             block.i32(50).i32(0).i32(50).u8(1).raw({0, 0, 0}).i32(60).i32(0).i32(60).u8(1).raw({0, 0, 0});
             // Block 1 ends after item 23, the font. Item 1 still writes gtInvoice, which the
             // check expects to load as gtGrid.
             block.raw(properties(4, 23).bytes);
             b.sized(block);
         },
         [](TCustomKivGrid& g) {
             EXPECT_EQ(g.GetRowHeight(0), 40);
             EXPECT_EQ(g.GetColumns(1)->GetTitle()->GetCaption(), u"B");
             EXPECT_EQ(g.GetGridType(), gtGrid);
             EXPECT_EQ(g.GetColumns(0)->GetTitle()->GetFont()->GetName(), u"Arial");
         }},
        {"v5: RowD with the old row record, a block that ends after item 31", 5,
         [&](ByteBuilder& b) {
             ByteBuilder block;
             // A "RowD"-tagged old row record for row 1, then a column record.
             block.i32(3).i32(1).i32(1).ascii("RowD").raw(oldRow(33).bytes).raw(column);
             // Block 1 ends after item 31. The currency symbol, item 46, is therefore not in it,
             // and the grid keeps "keep".
             block.raw(properties(5, 31).bytes);
             // Index 0 addresses cell (0,0).
             b.sized(block).i32(0).sized(cellRecord(5, "old"));
         },
         [](TCustomKivGrid& g) {
             EXPECT_EQ(g.GetRowHeight(1), 33);
             EXPECT_EQ(g.Cells(0, 0)->GetText(), u"old");
             EXPECT_EQ(g.GetFont()->GetName(), u"Arial");  // was MS Sans Serif
             EXPECT_TRUE(g.GetOptions().Contains(kgoRowSizing));
             EXPECT_TRUE(g.GetOptions().Contains(kgoAutoCalFormula));
             EXPECT_EQ(g.GetCurrencySymbol(), u"keep");  // beyond the block's end
         }},
        {"v8: ANSI texts and the default row height for unmarked rows", 8,
         [&](ByteBuilder& b) {
             ByteBuilder block;
             // Two rows and one column. Block 1 ends after item 46, so the currency symbol "$" is
             // included.
             block.i32(2).i32(1).raw(column).raw(properties(8, 46).bytes);
             // Index 1 in a 1-column grid is row 1, column 0.
             b.sized(block).i32(1).sized(cellRecord(8, "ansi"));
         },
         [](TCustomKivGrid& g) {
             EXPECT_EQ(g.GetRowHeight(0), 25);
             EXPECT_EQ(g.GetDefaultColWidth(), 70);
             EXPECT_EQ(g.Cells(1, 0)->GetText(), u"ansi");
             EXPECT_EQ(g.GetCurrencySymbol(), u"$");
             EXPECT_FALSE(g.GetOptions().Contains(kgoAutoCalFormula));
             EXPECT_TRUE(g.GetOptions().Contains(kgoAutoSelectRow));
         }},
        {"v11: options added and physical margins recomputed", 11,
         [&](ByteBuilder& b) {
             ByteBuilder block;
             // The full table up to item 66, including the stored physical margins of 99.
             block.i32(1).i32(1).raw(column).raw(properties(11, 66).bytes);
             b.sized(block);
         },
         [](TCustomKivGrid& g) {
             EXPECT_TRUE(g.GetOptions().Contains(kgoShowSizeInfo));
             EXPECT_TRUE(g.GetOptions().Contains(kgoAutoNextRowCol));
             EXPECT_FALSE(g.GetOptions().Contains(kgoAutoSelectRow));
             EXPECT_EQ(g.GetUnitType(), utMillimeter);
             EXPECT_DOUBLE_EQ(g.GetPhyLeftMargin(), g.PixelToXmm(20));
         }},
        {"v13: the old focus colour becomes clHighlight", 13,
         [&](ByteBuilder& b) {
             ByteBuilder block;
             // The same full table as v11. Here the stored margins 99 are kept, and the focus
             // colour 0xCAB2A9 is migrated.
             block.i32(1).i32(1).raw(column).raw(properties(13, 66).bytes);
             b.sized(block);
         },
         [](TCustomKivGrid& g) {
             EXPECT_EQ(g.GetFocusColor(), clHighlight);
             EXPECT_DOUBLE_EQ(g.GetPhyLeftMargin(), 99);
             EXPECT_FALSE(g.GetOptions().Contains(kgoShowSizeInfo));
         }},
    };
    // Each case is wrapped in the current head and the plain trailer, with its own version number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuilder stream;
        stream.i32(c.version).ascii("KGRD");
        c.build(stream);
        stream.ascii("Decrypt");
        TKivGrid g(nullptr);
        // The sentinel reveals an item that a short block 1 did not contain: such an item must
        // leave the property untouched.
        g.SetCurrencySymbol(u"keep");
        TMemoryStream s;
        stream.into(s);
        g.LoadFromStream(&s);
        c.check(g);
        EXPECT_EQ(StreamVersion, 14);
    }
    expectBoxes(0);
}

// ---- Print settings and objects ----

class FakePrint : public TComponent, public TKivPageSource, public TKivPrintSettings {
public:
    // A print settings object with no owner. It serves as both the page source and the settings
    // that the grid links to.
    FakePrint() : TComponent(nullptr) {}
    int GetPagesRect(TObjList*) override { return 1; }
    // Writes a fixed 12-byte record, so the test can find it in the stream and check it on load.
    void SaveToStream(TStream* Stream) override { Stream->WriteBuffer("PrnDsettings", 12); }
    // Reads everything the grid hands it, so the test sees exactly the bytes of its record.
    void LoadFromStream(TStream* Stream) override {
        loaded.assign(static_cast<std::size_t>(Stream->GetSize()), 0);
        Stream->ReadBuffer(loaded.data(), Stream->GetSize());
        // Records the version set while the grid was loading, to check that the stream's version
        // reached the settings.
        versionWhileLoading = version;
    }
    // The grid sets the version here before and after it loads the settings.
    void SetVersion(int Version) override { version = Version; }
    std::string loaded;
    // 14 is the current version. versionWhileLoading stays -1 until a load happens.
    int version = 14, versionWhileLoading = -1;
};

// Object records from an older stream become objects on the grid, and a save writes them back
// unchanged.
TEST_F(GridStreamTest, PrintSettingsAndObjectRecordsComeBackUnchanged) {
    grid->SetCols(2);
    grid->SetRows(2);
    FakePrint print;
    grid->SetPrintLink(&print);
    // The saved stream now contains the print record.
    std::vector<Byte> bytes = saved(*grid);
    // The link is removed so the local settings object does not outlive its use by the grid.
    grid->SetPrintLink(nullptr);
    // The trailer is dropped so that object records can be appended before a new one.
    bytes.resize(bytes.size() - 7);
    // An OLE object and a chart with a payload and a tail, version 12: they
    // become objects on the grid and save back unchanged.
    const std::vector<Byte> olePayload = test::OleStreamBytes(test::WordDocument());
    TKivChart source;
    source.SetWidth(200);
    source.SetHeight(100);
    TMemoryStream chartStream;
    source.SaveToStream(&chartStream);
    const std::vector<Byte> chartPayload(chartStream.Memory(), chartStream.Memory() + chartStream.GetSize());
    ByteBuilder ole, chart;
    // An OLE record: the tag, the payload size and payload, a flag, two values, the name and four
    // more values.
    ole.ascii("OleD").i32(static_cast<std::int32_t>(olePayload.size())).raw(olePayload).b(true).i32(4).i32(5);
    ole.ansiText("Ole1").i32(80).i32(60).i32(1).i32(1);
    // A chart record with the same layout as the OLE record.
    chart.ascii("ChtD").i32(static_cast<std::int32_t>(chartPayload.size())).raw(chartPayload).b(false);
    chart.i32(0).i32(0).ansiText("Chart1").i32(200).i32(100).i32(0).i32(0);
    ByteBuilder stream{bytes};
    // Each record gets a 32-bit word, then its size and body from sized, and the trailer closes
    // the stream.
    stream.i32(0).sized(ole).i32(0).sized(chart).ascii("Decrypt");
    // The head's version is rewritten to 12, so the objects load as version 12 records.
    put32(stream.bytes, 0, 12);

    TKivGrid other(nullptr);
    FakePrint otherPrint;
    other.SetPrintLink(&otherPrint);
    TMemoryStream s;
    stream.into(s);
    other.LoadFromStream(&s);
    // The linked settings received their record unchanged.
    EXPECT_EQ(otherPrint.loaded, "PrnDsettings");
    // During the load the settings ran at the stream's version 12, and they are back at 14
    // afterwards.
    EXPECT_EQ(otherPrint.versionWhileLoading, 12);
    EXPECT_EQ(otherPrint.version, 14);
    ASSERT_EQ(other.GetOleObjectCount(), 1);
    ASSERT_EQ(other.GetKivChartCount(), 1);
    // The object was stored as "Ole1" and is found as "OLE1", so name lookup here ignores case.
    EXPECT_EQ(other.GetOleObject(u"OLE1")->GetOleClassName(), u"Word.Document.8");
    EXPECT_TRUE(other.GetOleObject(0)->Fixed);
    // The chart was stored as "Chart1" and is found as "chart1".
    EXPECT_EQ(other.GetChart(u"chart1"), other.GetChart(0));

    const std::vector<Byte> again = saved(other);
    std::vector<Byte> expected = stream.bytes;
    // A save writes the current version, so only the head's version differs from what was loaded.
    put32(expected, 0, 14);
    EXPECT_EQ(firstDifference(again, expected), -1);
    other.SetPrintLink(nullptr);

    // A payload size beyond the record is damage.
    ByteBuilder bad{bytes};
    // The OLE record claims a 50-byte payload but its body holds one byte.
    bad.i32(0).sized(ByteBuilder{}.ascii("OleD").i32(50).raw({1})).ascii("Decrypt");
    bad.into(s);
    // The lying payload size is read as damage, and the grid keeps the objects it already had.
    EXPECT_THROW(other.LoadFromStream(&s), EReadError);
    EXPECT_EQ(other.GetOleObjectCount(), 1);
    EXPECT_EQ(other.GetKivChartCount(), 1);
}

// A print record the settings refuse is damage found before anything
// changes: neither the grid nor the settings take any part of the stream.
TEST_F(GridStreamTest, DamagedPrintRecordLeavesGridAndSettingsAsTheyWere) {
    // Settings that throw unless they get exactly the bytes FakePrint writes, and that count their
    // accepted loads.
    class StrictPrint : public FakePrint {
    public:
        void LoadFromStream(TStream* Stream) override {
            std::string got(static_cast<std::size_t>(Stream->GetSize()), 0);
            Stream->ReadBuffer(got.data(), Stream->GetSize());
            // Any changed byte in the record makes the settings refuse it.
            if (got != "PrnDsettings") throw EReadError(u"bad print record");
            loaded = got;
            ++loads;
        }
        int loads = 0;
    };
    TKivGrid source(nullptr);
    fill(source);
    FakePrint print;
    source.SetPrintLink(&print);
    const std::vector<Byte> good = saved(source);
    source.SetPrintLink(nullptr);
    const std::string text(good.begin(), good.end());
    // Finds the print record in the source's saved bytes.
    const std::size_t at = text.find("PrnDsettings");
    ASSERT_NE(at, std::string::npos);
    std::vector<Byte> bad = good;
    // Damages the byte right after the "PrnD" tag.
    bad[at + 4] = 'X';

    fill(*grid);
    grid->Cells(7, 4)->SetText(u"mine");
    // The target grid is linked to the strict settings, so their refusal decides whether the load
    // succeeds.
    StrictPrint strict;
    grid->SetPrintLink(&strict);
    const std::vector<Byte> before = saved(*grid);
    TMemoryStream s;
    ByteBuilder{bad}.into(s);
    // The refused record fails the whole load with a read error.
    EXPECT_THROW(grid->LoadFromStream(&s), EReadError);
    EXPECT_EQ(firstDifference(saved(*grid), before), -1);
    // The settings took nothing from the damaged stream and are still at version 14.
    EXPECT_EQ(strict.loads, 0);
    EXPECT_EQ(strict.version, 14);

    // A sound one is checked on the side first, undone, then taken.
    ByteBuilder{good}.into(s);
    grid->LoadFromStream(&s);
    EXPECT_EQ(firstDifference(saved(*grid), good), -1);
    EXPECT_EQ(strict.loaded, "PrnDsettings");
    EXPECT_EQ(strict.loads, 3);
    grid->SetPrintLink(nullptr);
}

// Bitmaps in a cell and in the background, rich text, the unit type and a hidden row all survive a
// round trip.
TEST_F(GridStreamTest, PicturesRichTextUnitsAndHiddenRowsRoundTrip) {
    fill(*grid);
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    grid->Cells(6, 1)->SetGraphic(&picture);
    grid->GetBackGround()->SetGraphic(&bitmap);
    TMemoryStream rich;
    // Nine bytes of rich text. The check later expects the same size back.
    rich.WriteBuffer("{\\rtf1 x}", 9);
    rich.SetPosition(0);
    grid->Cells(7, 2)->LoadRichTextFromStream(&rich);
    grid->SetUnitType(utMillimeter);
    grid->SetRowVisible(8, false);
    const std::vector<Byte> first = saved(*grid);
    TKivGrid other(nullptr);
    TMemoryStream s;
    ByteBuilder{first}.into(s);
    other.LoadFromStream(&s);
    EXPECT_EQ(firstDifference(saved(other), first), -1);
    ASSERT_NE(other.Cells(6, 1)->GetGraphic()->GetGraphic(), nullptr);
    EXPECT_EQ(other.Cells(6, 1)->GetGraphic()->GetWidth(), 4);
    EXPECT_EQ(other.GetBackGround()->GetHeight(), 3);
    ASSERT_NE(other.Cells(7, 2)->PeekRichText(), nullptr);
    EXPECT_EQ(other.Cells(7, 2)->PeekRichText()->GetSize(), 9);
    EXPECT_EQ(other.GetUnitType(), utMillimeter);
    // Compares with the source grid's own answer instead of a fixed value.
    EXPECT_EQ(other.GetRowVisible(8), grid->GetRowVisible(8));
}

// Enhanced and placeable Windows metafiles in cells, columns and the
// background load back as metafiles of their size.
TEST_F(GridStreamTest, MetafilePicturesRoundTrip) {
    // Runs once for an enhanced metafile and once for a placeable Windows metafile.
    fill(*grid);
    for (const bool enhanced : {true, false}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        TMetafile drawing;
        drawing.SetWidth(30);
        drawing.SetHeight(20);
        {
            // The canvas draws into the metafile. Its block ends before the picture takes the
            // drawing.
            TMetafileCanvas canvas(&drawing);
            canvas.Rectangle(2, 2, 28, 18);
        }
        // Chooses which metafile form is saved and which one the loaded picture must report.
        drawing.SetEnhanced(enhanced);
        TPicture picture;
        picture.SetGraphic(&drawing);
        grid->Cells(6, 1)->SetGraphic(&picture);
        grid->GetBackGround()->SetGraphic(&drawing);
        const std::vector<Byte> first = saved(*grid);
        TKivGrid other(nullptr);
        TMemoryStream s;
        ByteBuilder{first}.into(s);
        other.LoadFromStream(&s);
        for (TPicture* loaded : {other.Cells(6, 1)->GetGraphic(), other.GetBackGround()}) {
            // The loaded graphic must be a metafile of the same form, not some other graphic type.
            const auto* metafile = dynamic_cast<const TMetafile*>(loaded->GetGraphic());
            ASSERT_NE(metafile, nullptr);
            EXPECT_EQ(metafile->GetEnhanced(), enhanced);
            EXPECT_EQ(loaded->GetWidth(), 30);
            EXPECT_EQ(loaded->GetHeight(), 20);
        }
        EXPECT_EQ(firstDifference(saved(other), first), -1);
    }
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// Row heights need the grid's window.
class GridStreamRowsTest : public test::GridTest<> {
protected:
    // Hosts the grid in a top-level window. Row heights need the grid's window.
    GridStreamRowsTest() : GridTest(test::GridHost::TopLevel) {}
};

// The stored default row height reaches only the rows the stream has no
// record of: a row stored at the loading grid's old default keeps it.
TEST_F(GridStreamRowsTest, StoredDefaultHeightSparesRowsWithARecord) {
    grid->SetCols(2);
    grid->SetRows(4);
    const int oldDefault = grid->GetDefaultRowHeight();
    grid->SetDefaultRowHeight(oldDefault + 7);
    // Row 2 keeps the old default height. This differs from the new default, so the save writes a
    // record for it.
    grid->SetRowHeight(2, oldDefault);  // differs from the new default: a "RowD" record
    TMemoryStream s;
    grid->SaveToStream(&s, false, true);

    TKivGrid other(nullptr);
    // The loading grid starts at the old default height.
    ASSERT_EQ(other.GetDefaultRowHeight(), oldDefault);
    other.LoadFromStream(&s);
    EXPECT_EQ(other.GetDefaultRowHeight(), oldDefault + 7);
    // For example, with an old default of 25 the rows load as 32, 32, 25, 32: only row 2 has a
    // record.
    const int expected[] = {oldDefault + 7, oldDefault + 7, oldDefault, oldDefault + 7};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(other.GetRowHeight(row), expected[row]) << row;
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// Names follow the model's own rules while a stream loads: a name given twice
// ends with the later cell, without a message.
TEST_F(GridStreamTest, DuplicateCellNameIsTakenOverSilently) {
    // Saves a 3 × 3 grid whose only named cell is at the given position.
    auto streamWithName = [](int Row, int Col) {
        TKivGrid g(nullptr);
        g.SetCols(3);
        g.SetRows(3);
        g.Cells(Row, Col)->SetName(u"Dup");
        return saved(g);
    };
    const std::vector<Byte> first = streamWithName(1, 1), second = streamWithName(2, 2);
    // The first stream, then the records of the second after their block 1.
    std::vector<Byte> both(first.begin(), first.end() - 7);
    // The second stream's records start after its 12-byte head and its block 1. They follow the
    // first stream's records and are closed by the second stream's trailer.
    both.insert(both.end(), second.begin() + 12 + int32At(second, 8), second.end());
    TMemoryStream s;
    ByteBuilder{both}.into(s);
    // Loads two records that both carry the name "Dup", for (1,1) and then (2,2).
    grid->LoadFromStream(&s);
    EXPECT_EQ(grid->Cells(2, 2)->GetName(), u"Dup");
    // The earlier cell loses the name when the later record takes it.
    EXPECT_EQ(grid->Cells(1, 1)->GetName(), u"");
    expectBoxes(0);
}

}  // namespace
}  // namespace kiv
