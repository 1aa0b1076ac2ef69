// Scroll bars: the position rules as a table, showing and hiding with the
// client area following, and WM_HSCROLL / WM_VSCROLL from presses on the bars.
#include "WindowsTestUtil.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

// Fixture adding nothing to WindowsTest.
class ScrollBarTest : public WindowsTest {};

TEST_F(ScrollBarTest, PositionRules) {
    // One row: range, page and requested position, with the position and page that SetScrollInfo
    // must settle on.
    struct Case {
        const char* name;
        int min, max;
        UINT page;
        int pos;
        int expectedPos;
        UINT expectedPage;
    };
    // Worked rows. With page 10 on 0..100 the largest position is 100 - 9 = 91. On -50..50 with
    // page 20 it is 50 - 19 = 31. A page of 50 over 0..9 is cut to the range's 10 positions,
    // leaving 9 - 9 = 0 as the only position, so 5 becomes 0.
    const Case cases[] = {
        {"page 0: the largest position is max", 0, 100, 0, 500, 100, 0},
        {"page 0: max itself is kept", 0, 100, 0, 100, 100, 0},
        {"page 1 behaves like page 0", 0, 100, 1, 500, 100, 1},
        {"page 10: max - (page - 1)", 0, 100, 10, 500, 91, 10},
        {"below min clamps to min", 10, 100, 0, -5, 10, 0},
        {"page larger than the range is cut to it", 0, 9, 50, 5, 0, 10},
        {"negative range", -50, 50, 20, 40, 31, 20},
        {"inside stays", 0, 100, 10, 42, 42, 10},
    };
    HWND h = TopLevel(0, 0, 200, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    for (const Case& c : cases) {
        SCROLLINFO si;
        // Range, page and position are all set in each case, so every row stands alone although
        // all rows share one window and bar.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = c.min;
        si.nMax = c.max;
        si.nPage = c.page;
        si.nPos = c.pos;
        // SetScrollInfo answers the position after clamping, and GetScrollInfo and GetScrollPos
        // must agree with it.
        EXPECT_EQ(SetScrollInfo(h, SB_VERT, si, true), c.expectedPos) << c.name;
        SCROLLINFO got;
        got.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(h, SB_VERT, got)) << c.name;
        EXPECT_EQ(got.nPos, c.expectedPos) << c.name;
        EXPECT_EQ(got.nPage, c.expectedPage) << c.name;
        EXPECT_EQ(GetScrollPos(h, SB_VERT), c.expectedPos) << c.name;
    }
}

TEST_F(ScrollBarTest, SetScrollPosClampsAndAnswersThePreviousPosition) {
    HWND h = TopLevel(0, 0, 200, 200);
    SetScrollRange(h, SB_HORZ, 0, 50, true);
    // The answer is the previous position, 0 before anything was set.
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 20, true), 0);
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 51, true), 20);  // with page 0, 51 is past the largest
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 50);
    // Narrowing the range pulls the position in.
    SetScrollRange(h, SB_HORZ, 0, 30, true);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 30);
    int lo = -1, hi = -1;
    // GetScrollRange fills lo and hi by reference. Their starting value of -1 shows that both were
    // written.
    GetScrollRange(h, SB_HORZ, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 30);
}

TEST_F(ScrollBarTest, BarAppearsWithARangeAndTheClientShrinks) {
    HWND h = TopLevel(0, 0, 200, 150);
    TRect c;
    GetClientRect(h, c);
    EXPECT_EQ(c, Rect(0, 0, 200, 150));
    Log().clear();
    // Giving the vertical bar a range shows it, and its 17 pixels come out of the client width:
    // 200 - 17 = 183. Exactly one WM_SIZE reports the new client size.
    SetScrollRange(h, SB_VERT, 0, 300, true);
    EXPECT_TRUE(IsScrollBarVisible(h, SB_VERT));
    GetClientRect(h, c);
    EXPECT_EQ(c, Rect(0, 0, 183, 150));
    auto sizes = Filtered({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].LParam, MAKELPARAM(183, 150));
    // An empty range hides the bar again.
    SetScrollRange(h, SB_VERT, 0, 0, true);
    EXPECT_FALSE(IsScrollBarVisible(h, SB_VERT));
    GetClientRect(h, c);
    EXPECT_EQ(c.Width(), 200);
    // A page covering the range hides it too; SIF_DISABLENOSCROLL keeps it shown.
    SCROLLINFO si;
    // A page of 100 against a maximum of 99 leaves nothing to scroll.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 99;
    si.nPage = 100;
    SetScrollInfo(h, SB_HORZ, si, true);
    EXPECT_FALSE(IsScrollBarVisible(h, SB_HORZ));
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_HORZ, si, true);
    EXPECT_TRUE(IsScrollBarVisible(h, SB_HORZ));
    GetClientRect(h, c);
    // Only the horizontal bar is shown now, since the vertical one was hidden above. The height
    // loses 17 (150 - 17 = 133) while the width stays 200.
    EXPECT_EQ(c, Rect(0, 0, 200, 133));
}

TEST_F(ScrollBarTest, ShowScrollBarTogglesTheStyle) {
    HWND h = TopLevel(0, 0, 100, 100);
    // SB_BOTH sets both style bits, and each bar takes 17 pixels: 100 - 17 = 83 each way.
    ShowScrollBar(h, SB_BOTH, true);
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & static_cast<LONG>(WS_VSCROLL | WS_HSCROLL),
              static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
    TRect c;
    GetClientRect(h, c);
    EXPECT_EQ(c, Rect(0, 0, 83, 83));
    ShowScrollBar(h, SB_HORZ, false);
    GetClientRect(h, c);
    EXPECT_EQ(c, Rect(0, 0, 83, 100));
}

// Collects each logged WM_VSCROLL as its code (low word) and position (high word). Both are cast
// to SmallInt, so they read as signed 16-bit values.
std::vector<std::pair<int, int>> VScrolls() {
    std::vector<std::pair<int, int>> out;
    for (const Logged& l : Filtered({WM_VSCROLL})) {
        out.emplace_back(static_cast<SmallInt>(LOWORD(l.WParam)), static_cast<SmallInt>(HIWORD(l.WParam)));
    }
    return out;
}

TEST_F(ScrollBarTest, PressingArrowsAndTrackSendsScrollCodes) {
    HWND h = TopLevel(100, 100, 200, 200);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMax = 999;
    si.nPage = 100;
    si.nPos = 500;
    // A range of 0..999 with page 100 lets positions run 0..900, so 500 leaves room for every
    // press in both directions.
    SetScrollInfo(h, SB_VERT, si, true);
    Pump();
    struct Case {
        int part;
        int code;
    };
    for (Case c : {Case{SB_LINEUP, SB_LINEUP}, Case{SB_LINEDOWN, SB_LINEDOWN}, Case{SB_PAGEUP, SB_PAGEUP},
                   Case{SB_PAGEDOWN, SB_PAGEDOWN}}) {
        Log().clear();
        TestInput::AdvanceTime(1000);  // keep the presses apart
        ASSERT_TRUE(TestInput::ClickScrollBar(h, SB_VERT, c.part));
        // Each press yields its own code and then SB_ENDSCROLL, both with 0 in the high word.
        EXPECT_EQ(VScrolls(), (std::vector<std::pair<int, int>>{{c.code, 0}, {SB_ENDSCROLL, 0}}));
        // The bar does not move by itself; the window sets the position it wants.
        EXPECT_EQ(GetScrollPos(h, SB_VERT), 500);
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
    // A client height of 234 leaves 234 - 2 * 17 = 200 pixels of track between the two arrows.
    HWND h = TopLevel(0, 0, 200, 234);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_POS;
    // No SIF_PAGE is given, so the page stays 0 and the largest position is 200.
    si.nMax = 200;
    SetScrollInfo(h, SB_VERT, si, true);
    Pump();
    TScrollBarParts parts;
    ASSERT_TRUE(GetScrollBarParts(h, SB_VERT, parts));
    // Track 200 pixels, thumb 17 (no page), so 183 pixels of travel for 200 positions.
    EXPECT_EQ(parts.Thumb, Rect(183, 17, 200, 34));
    Log().clear();
    SCROLLINFO during;
    // Reads the tracking position while SB_THUMBTRACK is being handled. It returns false so it
    // never takes over the message.
    Reactions()[h] = [&](UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK) {
            during.fMask = SIF_TRACKPOS;
            GetScrollInfo(h, SB_VERT, during);
        }
        return false;
    };
    // Dragging the whole 183 pixels of travel carries the thumb to the end, position 200.
    // SB_THUMBTRACK and SB_THUMBPOSITION both report it in their high word.
    ASSERT_TRUE(TestInput::DragScrollThumb(h, SB_VERT, 183));
    auto seq = VScrolls();
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0], (std::pair<int, int>{SB_THUMBTRACK, 200}));
    EXPECT_EQ(seq[1], (std::pair<int, int>{SB_THUMBPOSITION, 200}));
    EXPECT_EQ(seq[2], (std::pair<int, int>{SB_ENDSCROLL, 0}));
    // During the drag, SIF_TRACKPOS already gives the dragged-to position, while the thumb is
    // still being moved.
    EXPECT_EQ(during.nTrackPos, 200);
    // Mouse messages of the drag went to the bar, not to the client area.
    EXPECT_TRUE(Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

}  // namespace
}  // namespace kiv::test
