// A dialog of every control of the family, driven by a long pseudo-random
// sequence of presses, drags, releases, wheel turns and keys: nothing
// crashes, and once every button is up (and a dropped list closed) no
// control holds the mouse.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/ScrollBox.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/Splitter.h"
#include "platform/controls/UpDown.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class InputSequenceTest : public DialogFormTest {};

TEST_F(InputSequenceTest, RandomInputNeverLeavesTheCaptureHeld) {
    // An aligned panel with a splitter beside it gives the presses and drags a splitter to grab.
    auto* left = Add<TPanel>(0, 0, 60, 10);
    left->SetAlign(alLeft);
    auto* splitter = new TSplitter(form.get());
    splitter->SetParent(form.get());
    splitter->SetLeft(100);
    auto* pages = Add<TPageControl>(70, 5, 240, 150);
    // Alt+A and Alt+T from the key table below match the accelerators of the radio item "&A" and
    // the sheet "&Two".
    for (const char16_t* caption : {u"&One", u"&Two"}) {
        auto* sheet = new TTabSheet(form.get());
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    auto* sheet = pages->GetPages(0);
    auto* group = Add<TRadioGroup>(5, 5, 100, 80, sheet);
    group->GetItems()->Add(u"&A");
    group->GetItems()->Add(u"&B");
    // Allowing the grayed state gives the check box a third state for the input to reach.
    Add<TCheckBox>(110, 5, 100, 17, sheet)->SetAllowGrayed(true);
    auto* ok = Add<TButton>(110, 30, 75, 25, sheet);
    // The default and cancel buttons give Enter and Escape something to act on. The counted clicks
    // on ok show that input reached the controls.
    ok->SetDefault(true);
    auto* box = Add<TScrollBox>(110, 60, 100, 50, sheet);
    Add<TButton>(10, 80, 75, 25, box)->SetCancel(true);
    auto* speed = new TSpeedButton(form.get());
    speed->SetParent(form.get());
    speed->SetBounds(70, 170, 25, 25);
    // The group index makes the speed button stay down once clicked, so the presses also toggle a
    // held-down state.
    speed->SetGroupIndex(1);
    Add<TProgressBar>(100, 170, 100, 16);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };

    // A fixed seed gives the same 600 steps on every run, so a failure can be replayed. The
    // generator is a 32-bit linear congruential one that wraps on unsigned overflow; its low bits
    // repeat over short periods, so the value is shifted right by 8 before the modulo.
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const Word keys[] = {VK_TAB, VK_SPACE, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_DOWN, 'A', 'T'};
    const HWND h = form->GetHandle();
    bool down = false;
    for (int i = 0; i < 600; ++i) {
        // Points are spread over 320×240, across all the controls.
        const TPoint p{static_cast<int>(next(320)), static_cast<int>(next(240))};
        switch (next(7)) {
            case 0:
                // down tracks the mouse button, so a press is sent only while none is held and a
                // release only while one is; no control sees two presses without a release between
                // them.
                if (!down) TestInput::MouseDown(h, p);
                down = true;
                break;
            case 1:
                if (down) TestInput::MouseUp(h, p);
                down = false;
                break;
            case 2:
                TestInput::MouseMove(h, p);
                break;
            case 3:
                TestInput::Wheel(h, p, next(2) ? 120 : -120);
                break;
            case 4:
                // Each condition is tested in order and uses up a draw, so Alt comes with a third
                // of the presses, Ctrl with a sixth (two thirds times a quarter), and no modifier
                // with the remaining half.
                TestInput::KeyPress(keys[next(8)], next(3) == 0   ? TShiftState(ssAlt)
                                                   : next(4) == 0 ? TShiftState(ssCtrl)
                                                                  : TShiftState(0));
                break;
            case 5:
                // Space may go down several times before the default case releases it, like a held
                // key repeating.
                TestInput::KeyDown(VK_SPACE);
                break;
            default:
                TestInput::KeyUp(VK_SPACE);
                // Waits of 0 to 699 ms let some pairs of clicks fall within double-click time and
                // others not.
                TestInput::AdvanceTime(next(700));
                break;
        }
    }
    // The last mouse release and space release end any held press before the capture is checked.
    if (down) TestInput::MouseUp(h, TPoint{1, 1});
    TestInput::KeyUp(VK_SPACE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GT(clicks, 0);  // the sequence did reach the controls
    // A std::function, so the lambda can call itself for child windows. It descends only into
    // TWinControl children and requires that no TButtonControl it finds is still pressed.
    std::function<void(TWinControl*)> noneHeld = [&](TWinControl* parent) {
        for (int i = 0; i < parent->GetControlCount(); ++i) {
            TControl* c = parent->GetControls(i);
            if (auto* b = dynamic_cast<TButtonControl*>(c)) {
                EXPECT_FALSE(b->GetPressed());
            }
            if (auto* w = dynamic_cast<TWinControl*>(c)) noneHeld(w);
        }
    };
    noneHeld(form.get());
}

// Combo boxes of both kinds and up-downs, with presses that land on the
// dropped lists, the arrow buttons and everywhere else.
TEST_F(InputSequenceTest, RandomInputOverComboBoxesAndUpDownsLeavesNothingHeld) {
    // Ten items with only four shown at once, so the dropped list must scroll and the wheel and
    // page keys have room to move.
    auto* list = Add<TComboBox>(10, 10, 120, 0);
    list->SetStyle(csDropDownList);
    list->GetItems()->SetCommaText(u"alpha,beta,gamma,delta,epsilon,zeta,eta,theta,iota,kappa");
    list->SetDropDownCount(4);
    auto* edit = Add<TComboBox>(10, 120, 120, 0);
    edit->GetItems()->SetCommaText(u"one,two,three");
    auto* number = Add<TEdit>(160, 10, 80, 21);
    auto* updown = new TUpDown(form.get());
    updown->SetParent(form.get());
    // The up-down steps the edit's number up to 20 and wraps at the ends; the asserts in the loop
    // keep it between 0 and 20.
    updown->SetAssociate(number);
    updown->SetWrap(true);
    updown->SetMax(20);
    auto* ok = Add<TButton>(160, 120, 75, 25);
    ok->SetDefault(true);
    int changes = 0, drops = 0, steps = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    list->OnDropDown = [&](TObject*) { ++drops; };
    edit->OnDropDown = [&](TObject*) { ++drops; };
    updown->OnClick = [&](TObject*, TUDBtnType) { ++steps; };
    edit->OnChange = [&](TObject*) { ++changes; };
    // Presses land near the controls and on the lists as they drop below them.
    const TPoint spots[] = {{30, 18},  {125, 18}, {40, 50},  {40, 80},   {125, 128},
                            {40, 160}, {240, 15}, {240, 25}, {200, 130}, {300, 220}};
    std::uint32_t seed = 777;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const Word keys[] = {VK_F4, VK_DOWN, VK_UP, VK_RETURN, VK_ESCAPE, VK_TAB, 'E', 'T', VK_NEXT, VK_BACK};
    const HWND h = form->GetHandle();
    bool down = false;
    for (int i = 0; i < 800; ++i) {
        TPoint p = spots[next(10)];
        // Each press lands within 4 pixels of its spot, since next(9) gives 0 to 8 and 4 is taken
        // away.
        p.X += static_cast<int>(next(9)) - 4;
        p.Y += static_cast<int>(next(9)) - 4;
        switch (next(6)) {
            case 0:
                if (!down) TestInput::MouseDown(h, p);
                down = true;
                break;
            case 1:
                if (down) TestInput::MouseUp(h, p);
                down = false;
                break;
            case 2:
                TestInput::MouseMove(h, p);
                break;
            case 3:
                TestInput::Wheel(h, p, next(2) ? 120 : -120);
                break;
            case 4:
                TestInput::KeyPress(keys[next(10)], next(4) == 0 ? TShiftState(ssAlt) : TShiftState(0));
                break;
            default:
                TestInput::AdvanceTime(next(700));
                break;
        }
        // ItemIndex must stay -1 or point at a real item. ASSERT stops at the first step that
        // breaks a bound, which names the step to blame.
        ASSERT_GE(list->GetItemIndex(), -1);
        ASSERT_LT(list->GetItemIndex(), list->GetItems()->GetCount());
        ASSERT_GE(updown->GetPosition(), 0);
        ASSERT_LE(updown->GetPosition(), 20);
    }
    if (down) TestInput::MouseUp(h, TPoint{1, 1});
    // The sequence did reach the combo boxes, their lists and the up-down.
    EXPECT_GT(changes, 0);
    EXPECT_GT(drops, 0);
    EXPECT_GT(steps, 0);
    for (TComboBox* combo : {list, edit}) {
        // A list can still be dropped when the sequence ends; Escape closes it, after which
        // neither list may stay dropped and no control may hold the mouse.
        if (combo->GetDroppedDown()) TestInput::KeyPress(VK_ESCAPE);
        EXPECT_FALSE(combo->GetDroppedDown());
    }
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace kiv::test
