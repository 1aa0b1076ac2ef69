// The up-down control: its range rules, steps by clicks with and without
// Wrap, the associated edit (placed beside, written, read back, stepped by
// the arrow keys), the held button repeating on the clock, UDN_DELTAPOS and
// the scroll notices to the parent, the UDM_ messages, a few pixels, and the
// layout of a small form with a combo box and an up-down.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/ComboBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ScrollBox.h"
#include "platform/controls/UpDown.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "tests/platform/controls/ControlsTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv::test {
namespace {

// Each test has an 80x21 edit at 10,10 with an up-down tied to it; clicks are logged as next or
// prev, and the form's scroll notices as pos with the position, or as end.
class UpDownTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        edit = Add<TEdit>(10, 10, 80, 21);
        updown = new TUpDown(form.get());
        updown->SetParent(form.get());
        updown->SetAssociate(edit);
        updown->OnClick = [this](TObject*, TUDBtnType b) { events.push_back(b == btNext ? "next" : "prev"); };
        // The form hears the scroll notices as a parent does.
        const TWndMethod inherited = form->WindowProc;
        // The previous handler is captured by value and called after logging, so the form still
        // handles every message itself.
        form->WindowProc = [this, inherited](TMessage& m) {
            if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL) {
                const int code = LOWORD(m.WParam);
                scrolls.push_back(code == SB_ENDSCROLL
                                      ? "end"
                                      : "pos " + std::to_string(static_cast<SmallInt>(HIWORD(m.WParam))));
            }
            inherited(m);
        };
        Pump();
    }
    void TearDown() override {
        // A plain handler replaces the logging hook before the base tear-down, so messages sent
        // while the form goes away are no longer logged.
        form->WindowProc = [f = form.get()](TMessage& m) { f->WndProc(m); };
        DialogFormTest::TearDown();
    }
    LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(updown->GetHandle(), msg, w, l); }
    // Three pixels inside the top or the bottom edge, at mid-width, hit the upper or the lower
    // half of the up-down.
    TPoint upper() const { return TPoint{updown->GetWidth() / 2, 3}; }
    TPoint lower() const { return TPoint{updown->GetWidth() / 2, updown->GetHeight() - 3}; }

    TEdit* edit = nullptr;
    TUpDown* updown = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> scrolls;
};

TEST_F(UpDownTest, MinAboveMaxIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        bool setMin;  // else Max
        int value;
        bool refused;
        int min, max, position;
    };
    // Each case starts from 0 to 100 at position 50; a refused setter throws and leaves all three
    // values and the edit's text as they were.
    const Case cases[] = {
        {"min inside", true, 20, false, 20, 100, 50},
        {"min equal to max", true, 100, false, 100, 100, 100},
        {"min above max", true, 101, true, 0, 100, 50},
        {"max below min", false, -1, true, 0, 100, 50},
        {"max pulls the position in", false, 30, false, 0, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updown->SetMin(0);
        updown->SetMax(100);
        updown->SetPosition(50);
        if (c.refused) {
            // The conditional picks which setter is expected to throw.
            EXPECT_THROW(c.setMin ? updown->SetMin(c.value) : updown->SetMax(c.value), EInvalidArgument);
        } else {
            c.setMin ? updown->SetMin(c.value) : updown->SetMax(c.value);
        }
        EXPECT_EQ(updown->GetMin(), c.min);
        EXPECT_EQ(updown->GetMax(), c.max);
        EXPECT_EQ(updown->GetPosition(), c.position);
        EXPECT_EQ(edit->GetText(), IntToStr(c.position));
    }
}

TEST_F(UpDownTest, ClicksStepByTheIncrementAndStopOrWrapAtTheEnds) {
    struct Case {
        const char* name;
        bool wrap;
        int start;
        bool up;
        int clicks;
        int expected;
    };
    // With Max 10 and an increment of 2: 8 stops at 10, and with Wrap one step past 10 goes to 0,
    // while one step below 0 goes to 10.
    const Case cases[] = {
        {"up", false, 2, true, 2, 6},
        {"down", false, 6, false, 1, 4},
        {"stops at max", false, 8, true, 3, 10},
        {"stops at min", false, 1, false, 2, 0},
        {"wraps past max", true, 8, true, 2, 0},
        {"wraps past min", true, 0, false, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updown->SetMax(10);
        updown->SetIncrement(2);
        updown->SetWrap(c.wrap);
        updown->SetPosition(c.start);
        for (int i = 0; i < c.clicks; ++i) {
            TestInput::Click(updown->GetHandle(), c.up ? upper() : lower());
            TestInput::AdvanceTime(600);
        }
        EXPECT_EQ(updown->GetPosition(), c.expected);
        EXPECT_EQ(edit->GetText(), IntToStr(c.expected));
    }
    // Every click must release the mouse capture it took.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UpDownTest, TheAssociateIsPlacedBesideWrittenAndRead) {
    // The up-down took the right end of the edit's former width.
    EXPECT_EQ(edit->GetBoundsRect(), Bounds(10, 10, 80 - updown->GetWidth(), 21));
    EXPECT_EQ(updown->GetBoundsRect(), Bounds(90 - updown->GetWidth(), 10, updown->GetWidth(), 21));
    EXPECT_TRUE(FindLayoutProblems(form.get()).empty());
    updown->SetMax(5000);
    updown->SetPosition(1234);
    // With Thousands on, a separator is written, as in 1,234.
    EXPECT_EQ(edit->GetText(), u"1,234");
    updown->SetThousands(false);
    EXPECT_EQ(edit->GetText(), u"1234");
    // A number typed into the edit is where the next step starts.
    edit->SetText(u"40");
    TestInput::Click(updown->GetHandle(), upper());
    EXPECT_EQ(edit->GetText(), u"41");
    edit->SetText(u"not a number");
    // When the edit's text is not a number, UDM_GETPOS answers with a high word of 1.
    EXPECT_EQ(HIWORD(static_cast<std::uint32_t>(send(UDM_GETPOS))), 1);
}

// Two steps up and one down from 5 give 6, with an OnClick for each key.
TEST_F(UpDownTest, ArrowKeysInTheAssociateStepIt) {
    updown->SetPosition(5);
    edit->SetFocus();
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(updown->GetPosition(), 6);
    EXPECT_EQ(events, (std::vector<std::string>{"next", "next", "prev"}));
    // With ArrowKeys off, the key goes to the edit alone and the position stays.
    updown->SetArrowKeys(false);
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(updown->GetPosition(), 6);
    // Unassociated, the edit's keys are its own again.
    updown->SetArrowKeys(true);
    updown->SetAssociate(nullptr);
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(updown->GetPosition(), 6);
}

// Pressing steps once at once, from 0 to 1, and takes the capture; the repeats start after 500 ms
// and come every 100 ms, so 300 ms more adds three and gives 5.
TEST_F(UpDownTest, AHeldButtonRepeatsAfterTheFirstDelay) {
    TestInput::MouseDown(updown->GetHandle(), upper());
    EXPECT_EQ(updown->GetPosition(), 1);
    EXPECT_EQ(GetCapture(), updown->GetHandle());
    TestInput::AdvanceTime(499);
    EXPECT_EQ(updown->GetPosition(), 1);
    TestInput::AdvanceTime(1);
    EXPECT_EQ(updown->GetPosition(), 2);
    TestInput::AdvanceTime(300);
    EXPECT_EQ(updown->GetPosition(), 5);
    // Off the button it waits; back on, it goes on.
    TestInput::MouseMove(updown->GetHandle(), lower());
    TestInput::AdvanceTime(300);
    EXPECT_EQ(updown->GetPosition(), 5);
    TestInput::MouseMove(updown->GetHandle(), upper());
    TestInput::AdvanceTime(100);
    EXPECT_EQ(updown->GetPosition(), 6);
    TestInput::MouseUp(updown->GetHandle(), upper());
    TestInput::AdvanceTime(1000);
    EXPECT_EQ(updown->GetPosition(), 6);
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing ends the repeats and sends the end notice last, after a first notice for position
    // 1.
    EXPECT_EQ(scrolls.back(), "end");
    EXPECT_EQ(scrolls.front(), "pos 1");
}

// The scroll notices an up-down sends its parent are not the parent's own
// bars moving: a scroll box holding one stays where it is.
TEST_F(UpDownTest, AScrollBoxParentIsNotScrolledByItsUpDown) {
    auto* box = Add<TScrollBox>(120, 10, 150, 100);
    Add<TPanel>(0, 0, 100, 400, box);
    auto* inner = Add<TEdit>(10, 10, 60, 21, box);
    auto* spin = new TUpDown(form.get());
    spin->SetAssociate(inner);
    Pump();
    // The box can scroll, so any scroll taken from the up-down's notices would show as a position
    // other than 0.
    ASSERT_GT(box->GetVertScrollBar()->GetRange(), box->GetClientHeight());
    TestInput::Click(spin->GetHandle(), TPoint{4, 3});
    TestInput::AdvanceTime(600);
    // Two clicks on the upper half step the up-down from 0 to 2.
    TestInput::Click(spin->GetHandle(), TPoint{4, 3});
    EXPECT_EQ(spin->GetPosition(), 2);
    EXPECT_EQ(box->GetVertScrollBar()->GetPosition(), 0);
}

TEST_F(UpDownTest, OnChangingCanRefuseAStep) {
    bool allow = false;
    updown->OnChanging = [&](TObject*, bool& AllowChange) { AllowChange = allow; };
    // A refused step changes nothing and fires no OnClick.
    TestInput::Click(updown->GetHandle(), upper());
    EXPECT_EQ(updown->GetPosition(), 0);
    EXPECT_TRUE(events.empty());
    allow = true;
    TestInput::AdvanceTime(600);
    TestInput::Click(updown->GetHandle(), upper());
    EXPECT_EQ(updown->GetPosition(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"next"}));
    // The refused press still sends its end notice; only the allowed press adds pos 1 before its
    // end.
    EXPECT_EQ(scrolls, (std::vector<std::string>{"end", "pos 1", "end"}));
}

TEST_F(UpDownTest, MessagesAnswerAsTheSystemControlDoes) {
    send(UDM_SETRANGE32, static_cast<WPARAM>(-5), 5);
    int min = 0, max = 0;
    send(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&min), PtrToLParam(&max));
    EXPECT_EQ(min, -5);
    EXPECT_EQ(max, 5);
    // The 16-bit answer packs max in the low word and min in the high word.
    EXPECT_EQ(send(UDM_GETRANGE), MAKELONG(5, -5) & 0xFFFFFFFF);
    // An inverted range is ignored.
    send(UDM_SETRANGE32, 9, 1);
    EXPECT_EQ(updown->GetMin(), -5);
    // UDM_SETPOS32 answers the previous position: 0, then 3; the asked-for 99 is cut to the max of
    // 5.
    EXPECT_EQ(send(UDM_SETPOS32, 0, 3), 0);
    EXPECT_EQ(send(UDM_SETPOS32, 0, 99), 3);
    EXPECT_EQ(updown->GetPosition(), 5);
    EXPECT_EQ(send(UDM_GETPOS32), 5);
    EXPECT_EQ(send(UDM_GETBUDDY), reinterpret_cast<LRESULT>(edit->GetHandle()));
    // UDM_SETBASE answers the previous base, 10; in base 16 the edit shows 0x5, and base 7 is
    // refused with 0.
    EXPECT_EQ(send(UDM_SETBASE, 16), 10);
    EXPECT_EQ(edit->GetText(), u"0x5");
    EXPECT_EQ(send(UDM_SETBASE, 7), 0);
    // Accelerations: held for two seconds the step grows.
    send(UDM_SETBASE, 10);
    updown->SetMax(1000);
    updown->SetPosition(0);
    // A step of 1 from the start and of 10 after two seconds held; UDM_SETACCEL answers 1 when it
    // takes them.
    const UDACCEL accel[] = {{0, 1}, {2, 10}};
    EXPECT_EQ(send(UDM_SETACCEL, 2, PtrToLParam(accel)), 1);
    TestInput::MouseDown(updown->GetHandle(), upper());
    TestInput::AdvanceTime(2000);  // 1 + 16 repeats of 1 by 2 s
    const int before = updown->GetPosition();
    TestInput::AdvanceTime(100);
    // After two seconds held, the next 100 ms repeat adds 10.
    EXPECT_EQ(updown->GetPosition(), before + 10);
    TestInput::MouseUp(updown->GetHandle(), upper());
}

TEST_F(UpDownTest, TheHeldHalfLooksPushedAndHorizontalArrowsPointSideways) {
    const TPoint origin{updown->GetLeft(), updown->GetTop()};
    // The up-down's top-left inner pixel is a raised edge at rest and turns shadow while the upper
    // half is held, while the lower half's edge stays raised.
    EXPECT_EQ(Pixel(origin.X + 1, origin.Y + 1), Rgb(clBtnHighlight));
    TestInput::MouseDown(updown->GetHandle(), upper());
    EXPECT_EQ(Pixel(origin.X + 1, origin.Y + 1), Rgb(clBtnShadow));
    EXPECT_EQ(Pixel(origin.X + 1, origin.Y + updown->GetHeight() - 3), Rgb(clBtnHighlight));
    TestInput::MouseUp(updown->GetHandle(), upper());
    updown->SetOrientation(udHorizontal);
    updown->SetWidth(30);
    updown->SetPosition(3);
    // Horizontal, the right part at x 25 steps up from 3 to 4 and the left part at x 4 steps back
    // down to 3.
    TestInput::Click(updown->GetHandle(), TPoint{25, 5});
    EXPECT_EQ(updown->GetPosition(), 4);
    TestInput::AdvanceTime(600);
    TestInput::Click(updown->GetHandle(), TPoint{4, 5});
    EXPECT_EQ(updown->GetPosition(), 3);
    EXPECT_EQ(scrolls.size(), 6u);  // pos and end for each of three presses
}

TEST_F(UpDownTest, AFormWithAComboBoxAndAnUpDownLaysOutClean) {
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(10, 44, 60, 13);
    label->SetCaption(u"&Kind:");
    auto* combo = Add<TComboBox>(80, 40, 120, 0);
    combo->SetStyle(csDropDownList);
    combo->GetItems()->SetCommaText(u"one,two");
    combo->SetItemIndex(0);
    label->SetFocusControl(combo);
    TempDir dir;
    const std::string path = dir.NativeFile("updown-form.png");
    // CheckLayout answers an empty string for this form and leaves an image file at the given
    // path.
    EXPECT_EQ(CheckLayout(form.get(), path), "");
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kiv::test
