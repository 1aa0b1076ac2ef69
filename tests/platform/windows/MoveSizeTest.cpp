// The move/size loop of a press on a caption or border code, with its
// cursors, and the control-change message a parent gets when a control
// joins or leaves it.
#include <algorithm>
#include <string>

#include "WindowsTestUtil.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

class MoveSizeTest : public WindowsTest {
protected:
    // A 100 x 60 child at (50, 40) of a 400 x 300 top-level window, whose
    // hit test answers `code` everywhere.
    void Make(LRESULT code) {
        top = TopLevel(100, 100, 400, 300);
        child = Child(top, 50, 40, 100, 60);
        Reactions()[child] = [code](UINT msg, WPARAM, LPARAM, LRESULT& result) {
            if (msg != WM_NCHITTEST) return false;
            result = code;
            return true;
        };
    }
    TRect ChildRect() const {
        TRect r;
        GetWindowRect(child, r);
        MapWindowPoints(nullptr, top, r);
        return r;
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(MoveSizeTest, PressOnCaptionOrBorderCodeFollowsTheMouse) {
    struct Case {
        const char* name;
        LRESULT code;
        TRect expected;  // after a drag by (+15, +10) from inside the child
    };
    const Case cases[] = {
        {"caption moves", HTCAPTION, {65, 50, 165, 110}},
        {"left", HTLEFT, {65, 40, 150, 100}},
        {"right", HTRIGHT, {50, 40, 165, 100}},
        {"top", HTTOP, {50, 50, 150, 100}},
        {"bottom", HTBOTTOM, {50, 40, 150, 110}},
        {"top left", HTTOPLEFT, {65, 50, 150, 100}},
        {"top right", HTTOPRIGHT, {50, 50, 165, 100}},
        {"bottom left", HTBOTTOMLEFT, {65, 40, 150, 110}},
        {"bottom right", HTBOTTOMRIGHT, {50, 40, 165, 110}},
        {"client stays", HTCLIENT, {50, 40, 150, 100}},
        {"plain border stays", HTBORDER, {50, 40, 150, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.code);
        Log().clear();
        TestInput::Drag(top, TPoint{80, 60}, TPoint{95, 70});
        EXPECT_EQ(ChildRect(), c.expected);
        const bool moved = c.expected != TRect{50, 40, 150, 100};
        bool sawPosChanged = false;
        for (const Logged& l : Log())
            if (l.Window == child && l.Msg == WM_WINDOWPOSCHANGED) sawPosChanged = true;
        EXPECT_EQ(sawPosChanged, moved);
        DestroyWindow(top);
        Reactions().clear();
    }
}

TEST_F(MoveSizeTest, TheLoopEndsWithTheButtonAndSizesStopShortOfTheOppositeEdge) {
    Make(HTRIGHT);
    // Dragged far past the left edge: one pixel of width stays.
    TestInput::Drag(top, TPoint{148, 60}, TPoint{10, 60});
    EXPECT_EQ(ChildRect(), (TRect{50, 40, 51, 100}));
    // After the release the mouse no longer sizes the window.
    Reactions().clear();
    TestInput::MouseMove(top, TPoint{200, 200});
    EXPECT_EQ(ChildRect(), (TRect{50, 40, 51, 100}));
}

TEST_F(MoveSizeTest, BorderCodesShowSizingCursors) {
    struct Case {
        LRESULT code;
        TStdCursor cursor;
    };
    const Case cases[] = {{HTLEFT, IDC_SIZEWE},       {HTRIGHT, IDC_SIZEWE},         {HTTOP, IDC_SIZENS},
                          {HTBOTTOM, IDC_SIZENS},     {HTTOPLEFT, IDC_SIZENWSE},     {HTBOTTOMRIGHT, IDC_SIZENWSE},
                          {HTTOPRIGHT, IDC_SIZENESW}, {HTBOTTOMLEFT, IDC_SIZENESW}, {HTCAPTION, IDC_ARROW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Make(c.code);
        TestInput::MouseMove(child, TPoint{30, 30});
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor));
        DestroyWindow(top);
        Reactions().clear();
    }
}

// A window control that records the control-change messages it gets.
class TParentProbe : public TCustomControl {
public:
    explicit TParentProbe(TComponent* AOwner) : TCustomControl(AOwner) {}
    std::vector<std::pair<TControl*, bool>> Changes;
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CM_CONTROLCHANGE) {
            auto* control = reinterpret_cast<TControl*>(Message.WParam);
            // The control is listed while the message runs, either way.
            EXPECT_NE(std::find(FControls.begin(), FControls.end(), control), FControls.end());
            Changes.emplace_back(control, Message.LParam != 0);
        }
        TCustomControl::Dispatch(Message);
    }
};

TEST_F(MoveSizeTest, ParentHearsOfControlsJoiningAndLeaving) {
    TForm form(nullptr);
    auto* a = new TParentProbe(&form);
    auto* b = new TParentProbe(&form);
    a->SetParent(&form);
    b->SetParent(&form);
    auto* child = new TCustomControl(&form);
    child->SetParent(a);
    child->SetParent(b);  // leaves a, joins b
    ASSERT_EQ(a->Changes.size(), 2u);
    EXPECT_EQ(a->Changes[0], std::make_pair(static_cast<TControl*>(child), true));
    EXPECT_EQ(a->Changes[1], std::make_pair(static_cast<TControl*>(child), false));
    ASSERT_EQ(b->Changes.size(), 1u);
    EXPECT_TRUE(b->Changes[0].second);
    delete child;  // a freed control leaves its parent too
    ASSERT_EQ(b->Changes.size(), 2u);
    EXPECT_EQ(b->Changes[1].first, static_cast<TControl*>(child));
    EXPECT_FALSE(b->Changes[1].second);
}

}  // namespace
}  // namespace kiv::test
