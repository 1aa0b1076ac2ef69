// A skinned grid whose content runs 100,000 pixels and more past its client:
// the skin's arrows, its thumb tracking and the thumb's release carry the
// position in 32 bits, so the grid lands on the exact position each asks
// for, far past the 16 bits a scroll message holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "controls/KivControlResources.h"
#include "controls/WScroll.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class SkinnedScrollPositionTest : public test::GridTest<> {
protected:
    SkinnedScrollPositionTest() : GridTest(test::GridHost::Form, 600, 400) {}

    void shapeGrid() override { grid->SetBounds(0, 0, 400, 300); }

    // Skins the grid through its two skin pictures.
    void skin() {
        auto strip16 = LoadControlBitmap("scroll16");
        auto strip18 = LoadControlBitmap("scroll18");
        grid->GetScroll16Bitmap()->Assign(strip16.get());
        grid->GetScroll18Bitmap()->Assign(strip18.get());
        Pump();
        ASSERT_NE(FindScrollRec(grid->GetHandle()), nullptr);
    }
    HWND wnd() { return grid->GetHandle(); }
    // The skin's bar control of a bar (sbSkinHorz, sbSkinVert).
    HWND barWindow(int Bar) {
        TScrollRec* rec = FindScrollRec(wnd());
        TDrawScroll* control = Bar == sbSkinHorz ? rec->HBar : rec->VBar;
        return control->GetHandle();
    }
    // A point of the window (outer coordinates) in the bar control's client.
    TPoint onBar(int Bar, TPoint InWindow) {
        const TRect b = GetScrollBarRect(wnd(), Bar);
        return TPoint{InWindow.X - b.Left, InWindow.Y - b.Top};
    }
    static TPoint centre(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // The window's bar of a skin bar.
    static int sysBar(int Bar) { return Bar == sbSkinHorz ? SB_HORZ : SB_VERT; }
    static TScrollBarKind kindOf(int Bar) { return Bar == sbSkinHorz ? sbHorizontal : sbVertical; }
    // The largest position of the window's bar: max - max(page - 1, 0).
    int largest(int Bar) {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(wnd(), sysBar(Bar), si);
        return si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
    }
    // The position the skin maps a thumb moved by Pixels from the track's
    // start to: pixels over the free track, scaled to the bar's span
    // (max - page - min + 1), rounded.
    int mapped(int Bar, int Pixels) {
        const TScrollParts p = CalcScrollParts(wnd(), Bar);
        const bool horz = Bar == sbSkinHorz;
        const int free = horz ? p.T.Width() - p.H.Width() : p.T.Height() - p.H.Height();
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(wnd(), sysBar(Bar), si);
        const long long span = static_cast<long long>(si.nMax) - si.nPage - si.nMin + 1;
        return static_cast<int>((Pixels * span + free / 2) / free);
    }
    // The thumb's grab point and the point Pixels further along the bar.
    void thumbPoints(int Bar, int Pixels, TPoint& Grab, TPoint& To) {
        const TScrollParts p = CalcScrollParts(wnd(), Bar);
        Grab = onBar(Bar, centre(p.H));
        To = Bar == sbSkinHorz ? TPoint{Grab.X + Pixels, Grab.Y} : TPoint{Grab.X, Grab.Y + Pixels};
    }
    int pos(int Bar) const { return grid->Position(kindOf(Bar)); }
};

// On an invoice grid, where positions are not snapped to rows, each path
// lands on the exact pixel position past 65,535.
TEST_F(SkinnedScrollPositionTest, InvoiceReachesExactPositionsByArrowTrackAndThumb) {
    struct Case {
        const char* name;
        int bar;
        int rows, cols, rowHeight, colWidth;
    };
    const Case cases[] = {
        {"rows", sbSkinVert, 4900, 3, 22, 80},      // 107,800 pixels tall
        {"columns", sbSkinHorz, 20, 26, 20, 4500},  // 117,000 pixels wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetGridType(gtInvoice);
        grid->SetDefaultRowHeight(c.rowHeight);
        grid->SetDefaultColWidth(c.colWidth);
        grid->SetCols(c.cols);
        grid->SetRows(c.rows);
        grid->SetScrollBars(ssBoth);
        Pump();
        skin();
        ASSERT_GT(largest(c.bar), 100000);
        const TScrollBarKind kind = kindOf(c.bar);

        // Arrows: one skin step (18 pixels for a grid) from a far position.
        grid->SetPosition(70001, kind);
        const TScrollParts p = CalcScrollParts(wnd(), c.bar);
        TestInput::Click(barWindow(c.bar), onBar(c.bar, centre(p.A2)));
        EXPECT_EQ(pos(c.bar), 70019);
        TestInput::Click(barWindow(c.bar), onBar(c.bar, centre(p.A1)));
        EXPECT_EQ(pos(c.bar), 70001);
        EXPECT_EQ(GetScrollPos(wnd(), sysBar(c.bar)), 70001);

        // Track: while the thumb is held the grid follows the dragged
        // position; at the release the thumb position stays.
        grid->SetPosition(0, kind);
        TPoint grab, to;
        thumbPoints(c.bar, 200, grab, to);
        const int expected = mapped(c.bar, 200);
        ASSERT_GT(expected, 65535);
        const HWND bar = barWindow(c.bar);
        TestInput::MouseDown(bar, grab);
        TestInput::MouseMove(bar, to);
        EXPECT_EQ(pos(c.bar), expected);
        TestInput::MouseUp(bar, to);
        EXPECT_EQ(pos(c.bar), expected);
        EXPECT_EQ(GetScrollPos(wnd(), sysBar(c.bar)), expected);

        // Thumb dragged past the track's end: the largest position exactly,
        // by a drag whose moves arrive one after the other.
        grid->SetPosition(0, kind);
        thumbPoints(c.bar, 2000, grab, to);
        TestInput::Drag(bar, grab, to, 6);
        EXPECT_EQ(pos(c.bar), largest(c.bar));
        EXPECT_EQ(GetScrollPos(wnd(), sysBar(c.bar)), largest(c.bar));
        EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace() - grid->Position(sbVertical));
        EXPECT_EQ(grid->GetOriginX(), grid->GetLeftSpace() - grid->Position(sbHorizontal));
    }
}

// On a spreadsheet the skin's arrow moves past 65,535 pixels by exactly one
// row, and a dragged thumb lands on a whole row near the mapped position.
TEST_F(SkinnedScrollPositionTest, SpreadsheetArrowAndThumbKeepWholeRowsPast16Bits) {
    constexpr int kRow = 20;
    grid->SetGridType(gtExcel);
    grid->SetDefaultRowHeight(kRow);
    grid->SetCols(5);
    grid->SetRows(6000);  // 120,000 pixels
    Pump();
    skin();
    ASSERT_GT(largest(sbSkinVert), 100000);

    grid->SetTopRow(3500);
    ASSERT_EQ(pos(sbSkinVert), 3500 * kRow);
    const TScrollParts p = CalcScrollParts(wnd(), sbSkinVert);
    TestInput::Click(barWindow(sbSkinVert), onBar(sbSkinVert, centre(p.A2)));
    EXPECT_EQ(pos(sbSkinVert), 3501 * kRow);
    TestInput::Click(barWindow(sbSkinVert), onBar(sbSkinVert, centre(p.A1)));
    EXPECT_EQ(pos(sbSkinVert), 3500 * kRow);

    grid->SetTopRow(0);
    TPoint grab, to;
    thumbPoints(sbSkinVert, 150, grab, to);
    const int expected = mapped(sbSkinVert, 150);
    ASSERT_GT(expected, 65535);
    TestInput::Drag(barWindow(sbSkinVert), grab, to, 5);
    EXPECT_EQ(pos(sbSkinVert) % kRow, 0);
    EXPECT_LE(std::abs(pos(sbSkinVert) - expected), kRow);
    EXPECT_EQ(GetScrollPos(wnd(), SB_VERT), pos(sbSkinVert));
    EXPECT_EQ(grid->GetOriginY(), grid->GetTopSpace() - pos(sbSkinVert));
}

}  // namespace
}  // namespace kiv
