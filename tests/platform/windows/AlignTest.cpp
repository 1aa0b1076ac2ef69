// Alignment, anchors and tab order of a form's controls: aligned children
// are placed by kind in the order of their positions (creation order among
// equals), anchored ones follow the parent's size, and Tab / Shift+Tab walk
// the tab order, skipping controls without a tab stop.
#include <gtest/gtest.h>

#include "WindowsTestUtil.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

// Tab stop is on from construction, so every box made by Add is a Tab target until a test turns it
// off.
class TBox : public TCustomControl {
public:
    explicit TBox(TComponent* AOwner) : TCustomControl(AOwner) { FTabStop = true; }
};

// The form has no border and is 400 x 300, so its client area is the whole form; the expected
// rectangles below, such as full-width tops of 400, rest on that.
class AlignTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        form.reset();
        WindowsTest::TearDown();
    }
    // The form owns every box, but the parent can be another control. Bounds are given before the
    // parent and alignment last, so an aligned box is ordered by the position it was given.
    TBox* Add(TRect bounds, TAlign align = alNone, TWinControl* parent = nullptr) {
        auto* b = new TBox(form.get());
        b->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        b->SetParent(parent ? parent : form.get());
        b->SetAlign(align);
        return b;
    }
    // Tests that delete boxes themselves do so at the end of each case, so the next case aligns
    // against an empty form.
    std::unique_ptr<TForm> form;
};

TEST_F(AlignTest, AlignedControlsTakeTheirPlacesInOrder) {
    struct Child {
        TRect bounds;
        TAlign align;
        TRect expected;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
    };
    // A worked case, "every kind around a client": the top takes 0 to 30 and the bottom 280 to
    // 300. The left takes x 0 to 50 and the right x 340 to 400, both over the 250 between them.
    // The client gets the rest, 50 to 340, so it is 290 wide. In "rights", the box at x 300 is the
    // rightmost, so it goes first to 370 to 400, and the one at 100 follows at 340.
    const Case cases[] = {
        {"tops in creation order",
         {{Bounds(0, 0, 10, 30), alTop, Bounds(0, 0, 400, 30)},
          {Bounds(0, 0, 10, 20), alTop, Bounds(0, 30, 400, 20)}}},
        {"tops by position, not creation",
         {{Bounds(0, 100, 10, 30), alTop, Bounds(0, 20, 400, 30)},
          {Bounds(0, 5, 10, 20), alTop, Bounds(0, 0, 400, 20)}}},
        {"bottoms: the lowest first",
         {{Bounds(0, 200, 10, 30), alBottom, Bounds(0, 250, 400, 30)},
          {Bounds(0, 280, 10, 20), alBottom, Bounds(0, 280, 400, 20)}}},
        {"every kind around a client",
         {{Bounds(0, 0, 10, 40), alClient, Bounds(50, 30, 290, 250)},
          {Bounds(0, 0, 50, 10), alLeft, Bounds(0, 30, 50, 250)},
          {Bounds(0, 0, 10, 30), alTop, Bounds(0, 0, 400, 30)},
          {Bounds(0, 0, 60, 10), alRight, Bounds(340, 30, 60, 250)},
          {Bounds(0, 0, 10, 20), alBottom, Bounds(0, 280, 400, 20)}}},
        {"rights: the rightmost first",
         {{Bounds(100, 0, 30, 10), alRight, Bounds(340, 0, 30, 300)},
          {Bounds(300, 0, 30, 10), alRight, Bounds(370, 0, 30, 300)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built as a form resource is loaded: alignment waits until all are there.
        std::vector<TBox*> made;
        // Without DisableAlign each child would be placed as it is added, in creation order, as
        // the next test shows; EnableAlign then places them all at once by position.
        form->DisableAlign();
        for (const Child& child : c.children) made.push_back(Add(child.bounds, child.align));
        form->EnableAlign();
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i]->GetBoundsRect(), c.children[i].expected) << i;
        for (TBox* b : made) delete b;
    }
}

// The first box lands at 0 (height 30) and the second at 30 (height 20). The third lands at 50,
// though its own top was the smallest.
TEST_F(AlignTest, ControlsAlignedOneByOneStackInCreationOrder) {
    // Each is placed as it arrives, so a later one goes after the earlier
    // ones whatever position it had.
    auto* first = Add(Bounds(0, 100, 10, 30), alTop);
    auto* second = Add(Bounds(0, 5, 10, 20), alTop);
    auto* third = Add(Bounds(0, 0, 10, 10), alTop);
    EXPECT_EQ(first->GetTop(), 0);
    EXPECT_EQ(second->GetTop(), 30);
    EXPECT_EQ(third->GetTop(), 50);
}

// Rect takes left, top, right and bottom. After the resize to 500 x 200, the client fills from
// below the 30-high top to the bottom. With the top hidden it fills from 0.
TEST_F(AlignTest, AlignedControlsFollowTheParentAndHiddenOnesGiveWay) {
    auto* top = Add(Bounds(0, 0, 10, 30), alTop);
    auto* client = Add(Bounds(0, 0, 10, 10), alClient);
    form->Show();
    form->SetBounds(0, 0, 500, 200);
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 30, 500, 200));
    top->Hide();
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 0, 500, 200));
    // The height is changed while the top is hidden; showing it realigns with the new height, so
    // the client starts at 50.
    top->SetHeight(50);
    top->Show();
    EXPECT_EQ(client->GetBoundsRect(), Rect(0, 50, 500, 200));
}

// The form grows by 100 x 50. Right and bottom anchors move the box by that much: 300 to 400 and
// 250 to 300. Left with right stretches the width, 50 + 100 = 150, and all four also stretch the
// height, 20 + 50 = 70. With no anchors the box moves by half the growth: 300 + 50 = 350 and 250 +
// 25 = 275.
TEST_F(AlignTest, AnchoredControlsKeepTheirDistances) {
    struct Case {
        const char* name;
        TAnchors anchors;
        TRect expected;  // after the form grows by 100 x 50 from 400 x 300
    };
    const Case cases[] = {
        {"left top stays", akLeft | akTop, Bounds(300, 250, 50, 20)},
        {"right bottom moves", akRight | akBottom, Bounds(400, 300, 50, 20)},
        {"left right stretches", akLeft | akRight | akTop, Bounds(300, 250, 150, 20)},
        {"all four stretch", akLeft | akTop | akRight | akBottom, Bounds(300, 250, 150, 70)},
        {"none keeps to the middle", 0, Bounds(350, 275, 50, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The anchors are set at 400 x 300, so the distances they keep are measured from this
        // size.
        form->SetBounds(0, 0, 400, 300);
        auto* b = Add(Bounds(300, 250, 50, 20));
        b->SetAnchors(c.anchors);
        form->SetBounds(0, 0, 500, 350);
        EXPECT_EQ(b->GetBoundsRect(), c.expected);
        form->SetBounds(0, 0, 400, 300);  // and back again, without drift
        EXPECT_EQ(b->GetBoundsRect(), Bounds(300, 250, 50, 20));
        delete b;
    }
}

// Creation order gives a 0, b 1, inner 2 and d 3, with c inside inner. Moving b to 0 pushes a to
// 1. Inner and d have no tab stop, so Tab from b walks a, c (inside inner), and back round to b,
// then a. Shift+Tab from a goes to b, and then wraps backwards to c.
TEST_F(AlignTest, TabWalksTheTabOrderAndShiftTabWalksBack) {
    auto* a = Add(Bounds(0, 0, 10, 10));
    auto* b = Add(Bounds(20, 0, 10, 10));
    auto* inner = Add(Bounds(40, 0, 100, 100));
    auto* c = Add(Bounds(0, 0, 10, 10), alNone, inner);
    auto* d = Add(Bounds(60, 0, 10, 10));
    // Inner is skipped, but its child c still takes the focus.
    inner->SetTabStop(false);
    b->SetTabOrder(0);  // b now comes first
    EXPECT_EQ(b->GetTabOrder(), 0);
    EXPECT_EQ(a->GetTabOrder(), 1);
    d->SetTabStop(false);
    form->Show();
    b->SetFocus();
    const std::vector<TWinControl*> forward = {a, c, b, a};
    for (TWinControl* expected : forward) {
        TestInput::KeyPress(VK_TAB);
        EXPECT_TRUE(expected->Focused()) << expected->GetTabOrder();
    }
    TestInput::KeyPress(VK_TAB, ssShift);
    EXPECT_TRUE(b->Focused());
    TestInput::KeyPress(VK_TAB, ssShift);
    EXPECT_TRUE(c->Focused());
}

// A single '&' marks the next character, and the match ignores case. "&&" is a literal ampersand
// that marks nothing, and a trailing '&' marks nothing either.
TEST_F(AlignTest, IsAccelFindsTheMarkedCharacter) {
    struct Case {
        const char* name;
        const char16_t* caption;
        Word key;
        bool expected;
    };
    const Case cases[] = {
        {"marked", u"&OK", 'O', true},
        {"lower case typed", u"&OK", 'o', true},
        {"other letter", u"&OK", 'K', false},
        {"escaped ampersand", u"A&&B", 'B', false},
        {"after escape", u"A&&B&C", 'C', true},
        {"inside CJK", u"与(&A)", 'A', true},
        {"none", u"OK", 'O', false},
        {"trailing ampersand", u"OK&", 'O', false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAccel(c.key, c.caption), c.expected) << c.name;
}

}  // namespace
}  // namespace kiv::test
