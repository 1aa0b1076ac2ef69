// Push buttons, check boxes, radio buttons, group boxes and radio groups,
// driven by real mouse and key input: clicks only when released inside,
// Space, the default and cancel buttons and ModalResult, accelerators, the
// check and radio rules, and a few pixels of each look.
#include <gtest/gtest.h>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Label.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class ButtonControlsTest : public DialogFormTest {};

// Each case presses at 20,10 inside the 75-pixel-wide button, and the release point decides the
// click: 20,10 is still inside, while 200,10 lies past the right edge at 75. So the first case
// counts one click and the second none.
TEST_F(ButtonControlsTest, ButtonClicksOnlyWhenReleasedInside) {
    struct Case {
        const char* name;
        TPoint release;
        int clicks;
    };
    const Case cases[] = {
        {"inside", {20, 10}, 1},
        {"outside", {200, 10}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = Add<TButton>(10, 10, 75, 25);
        int clicks = 0;
        b->OnClick = [&](TObject*) { ++clicks; };
        TestInput::MouseDown(b->GetHandle(), TPoint{20, 10});
        EXPECT_TRUE(b->GetPressed());
        // The pointer moves to the release point before the button goes up, as it would in a real
        // drag, so the button sees where the pointer ended.
        TestInput::MouseMove(b->GetHandle(), c.release);
        TestInput::MouseUp(b->GetHandle(), c.release);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(b->GetPressed());
        // Whether it clicked or not, the release must end the press and give the mouse capture
        // back.
        EXPECT_EQ(GetCapture(), nullptr);
        // Deleting the button gives each case a fresh control at the same place.
        delete b;
        // This puts a second between one case's press and the next, so presses from different
        // cases are not close in time.
        TestInput::AdvanceTime(1000);
    }
}

TEST_F(ButtonControlsTest, ButtonLooksPressedWhileHeldAndShowsItsFocus) {
    auto* b = Add<TButton>(10, 10, 75, 25);
    auto* other = Add<TButton>(100, 10, 75, 25);
    // Before any press, the point five pixels in at 15,15 shows the plain face colour.
    EXPECT_EQ(Pixel(10 + 5, 10 + 5), Rgb(clBtnFace));
    TestInput::MouseDown(b->GetHandle(), TPoint{20, 10});
    // Held: a black ring, then the shadow ring.
    EXPECT_EQ(Pixel(10, 10), Rgb(clWindowFrame));
    EXPECT_EQ(Pixel(11, 11), Rgb(clBtnShadow));
    TestInput::MouseUp(b->GetHandle(), TPoint{20, 10});
    // Once released, the shadow ring is gone from 11,11.
    EXPECT_NE(Pixel(11, 11), Rgb(clBtnShadow));
    // Focused: the dotted frame four pixels in inverts the face.
    EXPECT_TRUE(b->Focused());
    // The press left the button focused, and XOR with 0xFFFFFF is the face colour inverted at
    // 14,14.
    EXPECT_EQ(Pixel(10 + 4, 10 + 4), Rgb(clBtnFace) ^ 0xFFFFFF);
    other->SetFocus();
    // Moving the focus to the other button takes the dotted frame away, so 14,14 shows the face
    // again.
    EXPECT_EQ(Pixel(10 + 4, 10 + 4), Rgb(clBtnFace));
}

TEST_F(ButtonControlsTest, SpaceAndBmClickClickTheFocusedButton) {
    auto* b = Add<TButton>(10, 10, 75, 25);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->SetFocus();
    // Space behaves like the mouse: key down only presses, and the click waits for key up.
    TestInput::KeyDown(VK_SPACE);
    EXPECT_TRUE(b->GetPressed());
    EXPECT_EQ(clicks, 0);
    TestInput::KeyUp(VK_SPACE);
    EXPECT_EQ(clicks, 1);
    // BM_CLICK clicks at once, with no key held and no press shown.
    SendMessage(b->GetHandle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
}

// A control that keeps every key (as a memo that wants Return does).
class TKeyEater : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Counts the Return key-downs that reach this control.
    int Returns = 0;
    void Dispatch(TMessage& m) override {
        // Answering DLGC_WANTALLKEYS tells the dialog's key handling that this control takes every
        // key, Enter included.
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = DLGC_WANTALLKEYS;
            return;
        }
        if (m.Msg == WM_KEYDOWN && m.WParam == VK_RETURN) ++Returns;
        // Every other message, and the counted Return, still goes on to the base handling.
        TCustomControl::Dispatch(m);
    }
};

TEST_F(ButtonControlsTest, EnterAndEscReachTheDefaultAndCancelButtons) {
    auto* ok = Add<TButton>(10, 100, 75, 25);
    ok->SetDefault(true);
    auto* cancel = Add<TButton>(100, 100, 75, 25);
    cancel->SetCancel(true);
    auto* check = Add<TCheckBox>(10, 10, 100, 17);
    auto* eater = Add<TKeyEater>(10, 40, 100, 30);
    eater->SetTabStop(true);
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    cancel->OnClick = [&](TObject*) { ++cancelClicks; };

    // With a check box focused, no button has the focus, so the default button is the active one.
    // Enter clicks OK and Escape clicks the cancel button.
    check->SetFocus();
    EXPECT_TRUE(ok->IsActiveDefault());
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(okClicks, 1);
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(cancelClicks, 1);
    // A focused button takes Enter itself; the default button waits.
    cancel->SetFocus();
    // Once a button holds the focus, OK is no longer the active default, so Enter clicks Cancel
    // and cancelClicks goes from 1 to 2.
    EXPECT_FALSE(ok->IsActiveDefault());
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 2);
    // A control that asks for all keys keeps Enter.
    eater->SetFocus();
    // The eater keeps Enter: OK stays at one click and the eater counts one Return.
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(eater->Returns, 1);
    // A disabled default button does not answer.
    check->SetFocus();
    ok->SetEnabled(false);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(okClicks, 1);
}

TEST_F(ButtonControlsTest, ModalResultOfAButtonEndsTheModalForm) {
    struct Case {
        const char* name;
        Word key;
        TModalResult expected;
    };
    const Case cases[] = {{"enter", VK_RETURN, mrOk}, {"escape", VK_ESCAPE, mrCancel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm dialog(nullptr);
        dialog.SetBorderStyle(bsDialog);
        auto* ok = new TButton(&dialog);
        ok->SetParent(&dialog);
        ok->SetBounds(10, 10, 75, 25);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        auto* cancel = new TButton(&dialog);
        cancel->SetParent(&dialog);
        cancel->SetBounds(100, 10, 75, 25);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        auto* box = new TCheckBox(&dialog);
        box->SetParent(&dialog);
        box->SetBounds(10, 50, 100, 17);
        // The check box is the active control, so neither button takes Enter for itself.
        dialog.SetActiveControl(box);
        // ShowModal returns only when the dialog ends, so the key press is posted here and handled
        // once the modal loop runs.
        dialog.OnShow = [&](TObject*) { PostMessage(dialog.GetHandle(), WM_USER + 7, 0, 0); };
        // This WindowProc catches the posted message and presses the case's key. Every other
        // message goes to the dialog's own WndProc.
        dialog.WindowProc = [&](TMessage& m) {
            if (m.Msg == WM_USER + 7) {
                TestInput::KeyPress(c.key);
                return;
            }
            dialog.WndProc(m);
        };
        // Enter reaches the default button and gives mrOk; Escape reaches the cancel button and
        // gives mrCancel.
        EXPECT_EQ(dialog.ShowModal(), c.expected);
        // Puts back a WindowProc that only forwards, so whatever the dialog receives while it is
        // destroyed at the end of the iteration goes straight to WndProc.
        dialog.WindowProc = [&](TMessage& m) { dialog.WndProc(m); };
    }
}

// afterClicks gives the state after each click. Without AllowGrayed the box toggles from unchecked
// to checked and back; with it, the box goes unchecked, grayed, checked, unchecked.
TEST_F(ButtonControlsTest, CheckBoxCyclesThroughItsStates) {
    struct Case {
        const char* name;
        bool allowGrayed;
        std::vector<TCheckBoxState> afterClicks;
    };
    const Case cases[] = {
        {"two states", false, {cbChecked, cbUnchecked, cbChecked}},
        {"with grayed", true, {cbGrayed, cbChecked, cbUnchecked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = Add<TCheckBox>(10, 10, 120, 17);
        box->SetCaption(u"Box");
        box->SetAllowGrayed(c.allowGrayed);
        int clicks = 0;
        box->OnClick = [&](TObject*) { ++clicks; };
        for (size_t i = 0; i < c.afterClicks.size(); ++i) {
            // The point 5,8 lies on the box at the left of the control; the second between clicks
            // keeps them apart.
            TestInput::Click(box->GetHandle(), TPoint{5, 8});
            TestInput::AdvanceTime(1000);
            EXPECT_EQ(box->GetState(), c.afterClicks[i]) << "click " << i;
        }
        // Each click fires OnClick exactly once.
        EXPECT_EQ(clicks, static_cast<int>(c.afterClicks.size()));
        delete box;
    }
}

TEST_F(ButtonControlsTest, CheckBoxAnswersSpaceMessagesAndCode) {
    auto* box = Add<TCheckBox>(10, 10, 120, 17);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetFocus();
    TestInput::KeyPress(VK_SPACE);
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(SendMessage(box->GetHandle(), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    SendMessage(box->GetHandle(), BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(box->GetState(), cbGrayed);
    box->SetChecked(false);  // by code: OnClick too, as the framework does
    // Three clicks: Space, BM_SETCHECK with BST_INDETERMINATE, and SetChecked(false) each changed
    // the state and each fired OnClick.
    EXPECT_EQ(clicks, 3);
    // The box: a white well with a black tick when checked.
    box->SetChecked(true);
    // The box's dark top-left edge is two pixels down, at 10,12; its inside at 12,14 is window
    // colour.
    EXPECT_EQ(Pixel(10 + 2, 10 + 2 + 2), Rgb(clWindow));
    EXPECT_EQ(Pixel(10 + 0, 10 + 2), Rgb(clBtnShadow));
}

TEST_F(ButtonControlsTest, RadioButtonsOfOneParentAreExclusive) {
    auto* a = Add<TRadioButton>(10, 10, 100, 17);
    auto* b = Add<TRadioButton>(10, 30, 100, 17);
    auto* c = Add<TRadioButton>(10, 50, 100, 17);
    auto* group = Add<TGroupBox>(150, 10, 150, 100);
    // a, b and c share the form as parent, while elsewhere sits inside the group box and so forms
    // a group of its own.
    auto* elsewhere = Add<TRadioButton>(10, 30, 100, 17, group);
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    TestInput::Click(b->GetHandle(), TPoint{5, 8});
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_TRUE(elsewhere->GetChecked());  // another parent, another group
    // Only the checked one is a tab stop; arrows move and check.
    EXPECT_FALSE(a->GetTabStop());
    EXPECT_TRUE(b->GetTabStop());
    // The click left b focused. Down moves the focus to c and checks it, unchecking b; Up moves
    // back and checks b again.
    TestInput::KeyPress(VK_DOWN);
    EXPECT_TRUE(c->Focused());
    EXPECT_TRUE(c->GetChecked());
    EXPECT_FALSE(b->GetChecked());
    TestInput::KeyPress(VK_UP);
    EXPECT_TRUE(b->GetChecked());
}

TEST_F(ButtonControlsTest, GroupBoxKeepsAlignedChildrenInsideItsFrame) {
    auto* group = Add<TGroupBox>(10, 10, 200, 120);
    group->SetCaption(u"Group");
    auto* inner = Add<TCheckBox>(0, 0, 10, 10, group);
    // alClient fills the group box inside a 2-pixel frame: 0+2 on the left, 200-2=198 on the right
    // and 120-2=118 at the bottom. The top starts below the caption.
    inner->SetAlign(alClient);
    const TRect r = inner->GetBoundsRect();
    EXPECT_EQ(r.Left, 2);
    EXPECT_GT(r.Top, 10);  // below the caption
    EXPECT_EQ(r.Right, 198);
    EXPECT_EQ(r.Bottom, 118);
    // The etched frame: dark line with a light one below it, left edge.
    EXPECT_EQ(Pixel(10, 10 + 60), Rgb(clBtnShadow));
    EXPECT_EQ(Pixel(11, 10 + 60), Rgb(clBtnHighlight));
}

TEST_F(ButtonControlsTest, RadioGroupMakesButtonsFromItems) {
    auto* group = Add<TRadioGroup>(10, 10, 210, 100);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    group->GetItems()->Add(u"One");
    group->GetItems()->Add(u"Two");
    group->GetItems()->Add(u"Three");
    group->GetItems()->Add(u"Four");
    // Each item added makes one radio button, and no item is selected yet.
    EXPECT_EQ(group->GetControlCount(), 4);
    EXPECT_EQ(group->GetItemIndex(), -1);
    group->SetColumns(2);
    // Two columns, filled top to bottom.
    EXPECT_EQ(group->GetButtons(1)->GetLeft(), group->GetButtons(0)->GetLeft());
    EXPECT_GT(group->GetButtons(2)->GetLeft(), group->GetButtons(0)->GetLeft());
    EXPECT_EQ(group->GetButtons(2)->GetTop(), group->GetButtons(0)->GetTop());
    TestInput::Click(group->GetButtons(2)->GetHandle(), TPoint{5, 5});
    EXPECT_EQ(group->GetItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    // 99 is brought down to the last index, 3, and the checked button moves from 2 to 3.
    group->SetItemIndex(99);  // brought into range
    EXPECT_EQ(group->GetItemIndex(), 3);
    EXPECT_TRUE(group->GetButtons(3)->GetChecked());
    EXPECT_FALSE(group->GetButtons(2)->GetChecked());
    // Zero columns is refused and the old count of 2 stays.
    EXPECT_THROW(group->SetColumns(0), EInvalidArgument);
    EXPECT_EQ(group->GetColumns(), 2);
    // Index 4 is past the four buttons.
    EXPECT_THROW(group->GetButtons(4), EListError);
    // Deleting the checked item removes its button and leaves no item selected.
    group->GetItems()->Delete(3);
    EXPECT_EQ(group->GetControlCount(), 3);
    EXPECT_EQ(group->GetItemIndex(), -1);
}

TEST_F(ButtonControlsTest, AltWithAnAcceleratorActsOnItsControl) {
    auto* andButton = Add<TRadioButton>(10, 10, 100, 17);
    andButton->SetCaption(u"与(&A)");
    auto* orButton = Add<TRadioButton>(10, 30, 100, 17);
    orButton->SetCaption(u"或(&O)");
    auto* number = Add<TCheckBox>(10, 50, 100, 17);
    number->SetCaption(u"&Number");
    auto* ok = Add<TButton>(10, 80, 75, 25);
    ok->SetCaption(u"O&K");
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(150, 10, 60, 17);
    label->SetCaption(u"&Value");
    auto* target = Add<TCheckBox>(150, 30, 100, 17);
    label->SetFocusControl(target);
    int okClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    andButton->SetChecked(true);
    andButton->SetFocus();

    // Alt+O checks and focuses the radio button whose caption marks O. Alt+N checks the box, and
    // Alt+K clicks OK even though the O in "O&K" is not marked.
    TestInput::KeyPress('O', ssAlt);
    EXPECT_TRUE(orButton->GetChecked());
    EXPECT_TRUE(orButton->Focused());
    TestInput::KeyPress('N', ssAlt);
    EXPECT_TRUE(number->GetChecked());
    TestInput::KeyPress('K', ssAlt);
    EXPECT_EQ(okClicks, 1);
    // Alt+V on a label moves the focus to its FocusControl without checking it. Alt+Z matches no
    // caption, so the focus stays put.
    TestInput::KeyPress('V', ssAlt);
    EXPECT_TRUE(target->Focused());
    EXPECT_FALSE(target->GetChecked());  // a label only moves the focus
    TestInput::KeyPress('Z', ssAlt);     // nobody's: nothing happens
    EXPECT_TRUE(target->Focused());
}

TEST_F(ButtonControlsTest, DisabledButtonIgnoresPressesAndKeepsNoCapture) {
    auto* b = Add<TButton>(10, 10, 75, 25);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    b->SetEnabled(false);
    // A disabled button takes no click, no capture and no pressed look.
    TestInput::Click(b->GetHandle(), TPoint{10, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(b->GetPressed());
}

TEST_F(ButtonControlsTest, TabGoesIntoGroupsAndToTheCheckedRadioButtonOnly) {
    auto* first = Add<TCheckBox>(10, 10, 100, 17);
    auto* group = Add<TGroupBox>(10, 40, 200, 100);
    auto* a = Add<TRadioButton>(10, 20, 100, 17, group);
    auto* b = Add<TRadioButton>(10, 40, 100, 17, group);
    auto* ok = Add<TButton>(10, 150, 75, 25);
    b->SetChecked(true);
    first->SetFocus();
    // Tab goes from first into the group and lands on the checked b, then moves on to ok.
    // Shift+Tab comes back to b and never reaches the unchecked a.
    TestInput::KeyPress(VK_TAB);
    EXPECT_TRUE(b->Focused());  // the unchecked one is no tab stop
    TestInput::KeyPress(VK_TAB);
    EXPECT_TRUE(ok->Focused());
    TestInput::KeyPress(VK_TAB, ssShift);
    EXPECT_TRUE(b->Focused());
    EXPECT_FALSE(a->Focused());
}

TEST_F(ButtonControlsTest, CheckBoxWithLeftJustifiedCaptionHasItsBoxOnTheRight) {
    struct Case {
        const char* name;
        TAlignment alignment;
        int boxLeft;  // where the box's dark top-left edge is
    };
    // taRightJustify puts the box at the left, x 0. taLeftJustify puts the caption first and the
    // 13-pixel box at the right, so its left edge is at 120-13=107.
    const Case cases[] = {{"box left", taRightJustify, 0}, {"box right", taLeftJustify, 120 - 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = Add<TCheckBox>(10, 10, 120, 17);
        box->SetAlignment(c.alignment);
        EXPECT_EQ(Pixel(10 + c.boxLeft, 10 + 2), Rgb(clBtnShadow));
        EXPECT_EQ(Pixel(10 + c.boxLeft + 3, 10 + 2 + 3), Rgb(clWindow));
        delete box;
    }
}

TEST_F(ButtonControlsTest, CancelModeEndsAPressWithoutAClick) {
    auto* b = Add<TButton>(10, 10, 75, 25);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    TestInput::MouseDown(b->GetHandle(), TPoint{10, 10});
    ASSERT_EQ(GetCapture(), b->GetHandle());
    // WM_CANCELMODE ends the press and releases the capture, so the later mouse up clicks nothing.
    SendMessage(b->GetHandle(), WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(b->GetPressed());
    TestInput::MouseUp(b->GetHandle(), TPoint{10, 10});
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace kiv::test
