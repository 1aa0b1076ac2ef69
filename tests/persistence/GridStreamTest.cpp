// The grid stream: its head, block 1 and trailer, the round trip of a rich
// grid, WithBody and the title/footer clamping, old versions, and loads of
// damaged streams that must leave the grid exactly as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "persistence/ZStreams.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/persistence/ByteBuilder.h"

namespace kiv {
namespace {

using test::ByteBuilder;

std::vector<Byte> saved(TCustomKivGrid& grid, bool compress = false, bool withBody = true) {
    TMemoryStream s;
    grid.SaveToStream(&s, compress, withBody);
    return s.Bytes();
}

std::int32_t int32At(const std::vector<Byte>& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The first offset where two byte strings differ (the shorter length when
// one is a prefix of the other), -1 when equal; makes failures readable.
long firstDifference(const std::vector<Byte>& a, const std::vector<Byte>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

std::string tail7(const std::vector<Byte>& bytes) { return std::string(bytes.end() - 7, bytes.end()); }

class GridStreamTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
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
    void expectBoxes(std::size_t n) { EXPECT_EQ(MessageBoxService::Records().size(), n); }
};

TEST_F(GridStreamTest, HeadBlockOneAndTrailerOfAnEmptyGrid) {
    grid->SetCols(0);
    grid->SetRows(0);
    const std::vector<Byte> bytes = saved(*grid);
    EXPECT_EQ(std::vector<Byte>(bytes.begin(), bytes.begin() + 8),
              (std::vector<Byte>{0x0E, 0, 0, 0, 'K', 'G', 'R', 'D'}));
    const std::size_t fontNames =
        2 * (grid->GetFont()->GetName().size() + grid->GetColumnTitleFont()->GetName().size());
    EXPECT_EQ(int32At(bytes, 8), static_cast<std::int32_t>(8 + 270 + fontNames));
    EXPECT_EQ(bytes.size(), 12 + 8 + 270 + fontNames + 7);
    EXPECT_EQ(tail7(bytes), "Decrypt");
}

TEST_F(GridStreamTest, SaveLoadSaveGivesTheSameBytes) {
    fill(*grid);
    const std::vector<Byte> first = saved(*grid);
    TMemoryStream s;
    ByteBuilder{first}.into(s);
    TKivGrid other(nullptr);
    other.LoadFromStream(&s);
    EXPECT_EQ(firstDifference(saved(other), first), -1);
    EXPECT_EQ(other.GetRows(), 12);
    EXPECT_EQ(other.Cells(0, 0)->GetText(), u"标题");
    EXPECT_EQ(other.Cells(0, 0)->GetCols(), 3);
    EXPECT_EQ(other.GetColumns(1)->GetName(), u"Amount");
    EXPECT_EQ(other.GetCurrencySymbol(), u"¥");
    EXPECT_EQ(StreamVersion, 14);
    expectBoxes(0);
}

void put32(std::vector<Byte>& bytes, std::size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

TEST_F(GridStreamTest, DamagedStreamLeavesTheGridExactlyAsItWas) {
    TKivGrid source(nullptr);
    fill(source);
    const std::vector<Byte> good = saved(source);
    const std::size_t records = 12 + static_cast<std::size_t>(int32At(good, 8));

    fill(*grid);
    grid->Cells(7, 4)->SetText(u"mine");
    grid->SetRows(15);
    const std::vector<Byte> before = saved(*grid);

    auto with = [&](auto change) {
        std::vector<Byte> v = good;
        change(v);
        return v;
    };
    std::vector<Byte> packed;
    {
        TMemoryStream s;
        source.SaveToStream(&s, true, true);
        packed = s.Bytes();
        for (std::size_t k = 20; k + 7 < packed.size(); k += 5) packed[k] ^= 0x3C;
    }
    struct Case {
        const char* name;
        std::vector<Byte> input;
    };
    const Case cases[] = {
        {"block size beyond the data", with([](auto& v) { put32(v, 8, 0x7FFFFFFF); })},
        {"row count a lying header gives", with([](auto& v) { put32(v, 12, 0x7FFFFFFF); })},
        {"negative column count", with([](auto& v) { put32(v, 16, -1); })},
        {"record size beyond the data", with([&](auto& v) { put32(v, records + 4, 0x7FFFFF00); })},
        {"cell index outside the grid", with([&](auto& v) { put32(v, records, 5 * 12); })},
        {"odd text length in a cell record", with([&](auto& v) { put32(v, records + 12, 3); })},
        {"record cut short", with([&](auto& v) { v.erase(v.end() - 7 - 20, v.end() - 7); })},
        {"corrupt compressed data", packed},
    };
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
        EXPECT_TRUE(raised);
        EXPECT_EQ(firstDifference(saved(*grid), before), -1);
        EXPECT_EQ(StreamVersion, 14);
        EXPECT_EQ(grid->GetUpdateCount(), 0);
        EXPECT_FALSE(grid->GetStreamLoading());
    }
    expectBoxes(0);
}

TEST_F(GridStreamTest, WrongMagicShowsTheMessageAndChangesNothing) {
    fill(*grid);
    const std::vector<Byte> before = saved(*grid);
    std::vector<Byte> bad = before;
    bad[4] = 'X';
    TMemoryStream s;
    ByteBuilder{bad}.into(s);
    grid->LoadFromStream(&s);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Text, u"无效的数据格式");
    EXPECT_EQ(MessageBoxService::Records()[0].Flags, 0x40u);
    EXPECT_EQ(firstDifference(saved(*grid), before), -1);
}

TEST_F(GridStreamTest, CompressedFormIsLengthZlibAndEncrypt) {
    fill(*grid);
    const std::vector<Byte> plain = saved(*grid);
    const std::vector<Byte> packed = saved(*grid, true);
    EXPECT_EQ(tail7(packed), "Encrypt");
    const std::int32_t n = int32At(packed, 0);
    EXPECT_EQ(n, static_cast<std::int32_t>(plain.size() - 7));
    EXPECT_EQ(packed[4], 0x78);
    EXPECT_EQ(packed[5], 0xDA);
    std::vector<Byte> inflated(static_cast<std::size_t>(n));
    uLongf len = static_cast<uLongf>(n);
    ASSERT_EQ(uncompress(inflated.data(), &len, packed.data() + 4, static_cast<uLong>(packed.size() - 11)), Z_OK);
    EXPECT_EQ(inflated, std::vector<Byte>(plain.begin(), plain.end() - 7));

    TKivGrid other(nullptr);
    TMemoryStream s;
    ByteBuilder{packed}.into(s);
    other.LoadFromStream(&s);
    EXPECT_EQ(firstDifference(saved(other), plain), -1);
}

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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivGrid other(nullptr);
        TMemoryStream s;
        ByteBuilder{c.input}.into(s);
        other.LoadFromStream(&s);
        EXPECT_EQ(firstDifference(saved(other), plain), -1);
    }
}

TEST_F(GridStreamTest, WithoutBodyOnlyTitleAndFooterRowsAreStored) {
    grid->SetCols(3);
    grid->SetRows(33);
    grid->SetTitleRows(2);
    grid->SetFooterRows(1);
    grid->Cells(0, 0)->SetText(u"t");
    grid->Cells(10, 1)->SetText(u"body");
    grid->Cells(32, 2)->SetText(u"f");
    const std::vector<Byte> bytes = saved(*grid, false, false);
    EXPECT_EQ(int32At(bytes, 12), 3);
    std::vector<std::int32_t> indexes;
    for (std::size_t p = 12 + static_cast<std::size_t>(int32At(bytes, 8)); p + 8 <= bytes.size() - 7;) {
        indexes.push_back(int32At(bytes, p));
        p += 8 + static_cast<std::size_t>(int32At(bytes, p + 4));
    }
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 2 * 3 + 2}));

    TKivGrid other(nullptr);
    TMemoryStream s;
    ByteBuilder{bytes}.into(s);
    other.LoadFromStream(&s);
    EXPECT_EQ(other.GetRows(), 3);
    EXPECT_EQ(other.Cells(2, 2)->GetText(), u"f");
}

TEST_F(GridStreamTest, SavingClampsTitleAndFooterRowsAndReportsProgress) {
    grid->SetCols(2);
    grid->SetRows(8);
    grid->SetTitleRows(5);
    grid->SetFooterRows(5);
    std::vector<int> positions;
    int count = -1;
    grid->OnSaveProgress = [&](TObject*, int Count, int Pos) {
        count = Count;
        positions.push_back(Pos);
    };
    saved(*grid);
    EXPECT_EQ(grid->GetTitleRows(), 5);
    EXPECT_EQ(grid->GetFooterRows(), 3);
    EXPECT_EQ(count, 15);
    EXPECT_EQ(positions.size(), 16u);
}

TEST_F(GridStreamTest, RaisingOnGetTextLeavesTheTargetStreamAsItWas) {
    grid->SetCols(2);
    grid->SetRows(2);
    grid->OnGetText = [](TObject*, int, int, WideString&) { throw EAbort("no"); };
    TMemoryStream s;
    s.WriteBuffer("old", 3);
    EXPECT_THROW(grid->SaveToStream(&s, false, true), EAbort);
    EXPECT_EQ(s.GetSize(), 3);
}

}  // namespace
}  // namespace kiv
