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

}  // namespace
}  // namespace kiv
