// The control framework: a custom control's message table, mouse and key
// events through real message sequences, focus and Tab, painting with redraw
// off and on, windowless children, recreating windows, cursors, modal loops,
// and the services tests script (message boxes, dialogs).
#include <cstdio>
#include <string>

#include "WindowsTestUtil.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Input.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Timers.h"

namespace kiv::test {
namespace {

// A private message id above WM_USER; only TProbe::Dispatch handles it.
constexpr UINT WM_SHOWEDITOR = WM_USER + 0x6F;

// Formats up to two ints into a 64-byte buffer; snprintf truncates longer output. The second
// argument is ignored when the format has one %d.
std::string Fmt(const char* f, int a, int b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// A custom control as the grid is one: its own message table, keys, mouse, paint.
class TProbe : public TCustomControl {
public:
    // Capture, click events and double clicks are turned on so that the mouse sequences below come
    // out as logged. OnClick and OnDblClick write into the same Events log, so the order in which
    // the framework calls everything shows.
    explicit TProbe(TComponent* AOwner) : TCustomControl(AOwner) {
        FControlStyle |= csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
        SetTabStop(true);
        OnClick = [this](TObject*) { Events.push_back("click"); };
        OnDblClick = [this](TObject*) { Events.push_back("dblclick"); };
    }
    // Mouse, key and message events in arrival order; tests compare the whole vector.
    std::vector<std::string> Events;
    // Enter and leave are kept apart from Events, so mouse moves don't disturb the sequences
    // checked there.
    std::vector<std::string> Hover;
    int Paints = 0;
    TColor Fill = clWhite;
    // Decides the WM_GETDLGCODE answer, and so whether Tab moves the focus or reaches this control
    // as keys.
    bool WantTab = false;
    bool Border = false;

    // The probe's own messages are handled here; every other message goes to the base Dispatch.
    void Dispatch(TMessage& Message) override {
        switch (Message.Msg) {
            case WM_SHOWEDITOR:
                Events.push_back("show-editor");
                break;
            case CN_COMMAND:
            case CN_NOTIFY:
            case CN_DRAWITEM:
            case CN_MEASUREITEM:
                // Subtracting CN_BASE gives back the original message number, so WM_COMMAND logs
                // "reflected 273". The Result of 7 lets the reflection test see the value travel
                // back to the sender.
                Events.push_back(Fmt("reflected %d", int(Message.Msg - CN_BASE)));
                Message.Result = 7;
                break;
            case WM_GETDLGCODE:
                // Arrows and characters are always wanted; Tab only when WantTab is set.
                Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTab ? DLGC_WANTTAB : 0);
                break;
            case CM_MOUSEENTER:
                Hover.push_back("enter");
                break;
            case CM_MOUSELEAVE:
                Hover.push_back("leave");
                break;
            case WM_VSCROLL:
                // DispatchAs decodes the message as TWMScroll; the scroll code and position are
                // logged.
                DispatchAs<TWMScroll>(Message, [this](TWMScroll& m) {
                    Events.push_back(Fmt("vscroll %d %d", m.ScrollCode(), m.Pos()));
                });
                break;
            default:
                TCustomControl::Dispatch(Message);
                break;
        }
    }
    // The extended style is read only in CreateParams, so a new window has to be made for the
    // border to change.
    void SetBorder(bool Value) {
        Border = Value;
        RecreateWnd();
    }

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        // Without CS_DBLCLKS, Windows sends no double-click messages, and the double-click test
        // relies on them.
        Params.WindowClass.style = CS_DBLCLKS;
        if (Border) Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
    // Counts paints and fills the client area with Fill; tests read the count and the rendered
    // pixels.
    void Paint() override {
        ++Paints;
        GetCanvas()->GetBrush()->SetColor(Fill);
        GetCanvas()->FillRect(GetClientRect());
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        Events.push_back(Fmt((Shift & ssDouble) ? "down %d,%d double" : "down %d,%d", X, Y));
        // Logged before the base MouseDown runs; the tests expect "captured" here.
        if (Button == mbLeft) Events.push_back(GetMouseCapture() ? "captured" : "not captured");
        TCustomControl::MouseDown(Button, Shift, X, Y);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        Events.push_back(Fmt("up %d,%d", X, Y));
        TCustomControl::MouseUp(Button, Shift, X, Y);
    }
    void KeyDown(Word& Key, TShiftState Shift) override {
        Events.push_back(Fmt("key %d", Key));
        // As the grid does: inside a key handler the editor opens by a posted message.
        if (Key == VK_F2) PostMessage(GetHandle(), WM_SHOWEDITOR, 0, 0);
        TCustomControl::KeyDown(Key, Shift);
    }
    void KeyPress(WideChar& Key) override {
        Events.push_back(Fmt("char %d", Key));
        TCustomControl::KeyPress(Key);
    }
};

// A borderless form at 100,100, 300 x 200, with one probe at 10,10, 100 x 50. It is shown and
// pumped, so the windows exist and the first messages are done before each test.
class ControlsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 300, 200);
        probe = new TProbe(form.get());
        probe->SetParent(form.get());
        probe->SetBounds(10, 10, 100, 50);
        form->Show();
        Pump();
    }
    void TearDown() override {
        form.reset();
        WindowsTest::TearDown();
    }
    std::unique_ptr<TForm> form;
    TProbe* probe = nullptr;  // owned by the form
};

// The click logs down, captured, click and then up, so OnClick runs before the MouseUp override.
TEST_F(ControlsTest, ClickDeliversDownUpAndClickWithCapture) {
    TestInput::Click(probe->GetHandle(), TPoint{5, 6});
    EXPECT_EQ(probe->Events, (std::vector<std::string>{"down 5,6", "captured", "click", "up 5,6"}));
    EXPECT_EQ(GetCapture(), nullptr);
    // A release outside the control is no click, but the capture still sees it.
    probe->Events.clear();
    // The clock moves on 1000 ms so this press is not paired with the earlier click as a double
    // click.
    TestInput::AdvanceTime(1000);
    TestInput::MouseDown(probe->GetHandle(), TPoint{5, 6});
    // The x of 150 lies outside the 100-wide probe, yet capture sends the release to it in its own
    // client coordinates.
    TestInput::MouseUp(probe->GetHandle(), TPoint{150, 6});
    EXPECT_EQ(probe->Events, (std::vector<std::string>{"down 5,6", "captured", "up 150,6"}));
}

// The pointer starts over the form, outside the probe, and Hover is cleared of anything before.
// Two moves inside then give a single enter.
TEST_F(ControlsTest, MouseEnterAndLeave) {
    TestInput::MouseMove(form->GetHandle(), TPoint{200, 150});
    probe->Hover.clear();
    TestInput::MouseMove(probe->GetHandle(), TPoint{5, 5});
    TestInput::MouseMove(probe->GetHandle(), TPoint{6, 5});
    TestInput::MouseMove(form->GetHandle(), TPoint{200, 150});
    EXPECT_EQ(probe->Hover, (std::vector<std::string>{"enter", "leave"}));
}

// The second press fires dblclick first and then arrives with ssDouble. It also clicks and
// captures again.
TEST_F(ControlsTest, DoubleClickFiresDblClickAndADoublePress) {
    TestInput::DoubleClick(probe->GetHandle(), TPoint{3, 4});
    EXPECT_EQ(probe->Events, (std::vector<std::string>{"down 3,4", "captured", "click", "up 3,4", "dblclick",
                                                       "down 3,4 double", "captured", "click", "up 3,4"}));
}

// Perform delivers at once and returns the Result; Dispatch leaves it at 0 for this message.
TEST_F(ControlsTest, PostedMessageFromAKeyHandlerArrivesAfterIt) {
    probe->SetFocus();
    TestInput::KeyPress(VK_F2);
    EXPECT_EQ(probe->Events, (std::vector<std::string>{"key 113", "show-editor"}));
    probe->Events.clear();
    EXPECT_EQ(probe->Perform(WM_SHOWEDITOR, 0, 0), 0);
    EXPECT_EQ(probe->Events, (std::vector<std::string>{"show-editor"}));
}

// The KeyPress override logs before calling the base, so it records 120 even though the handler
// sets the key to 0.
TEST_F(ControlsTest, TypedCharactersReachKeyPress) {
    probe->SetFocus();
    char16_t seen = 0;
    probe->OnKeyPress = [&](TObject*, WideChar& key) {
        seen = key;
        key = 0;  // handled: the default procedure does not see it
    };
    TestInput::TypeText(u"x");
    EXPECT_EQ(seen, u'x');
    EXPECT_EQ(probe->Events.back(), "char 120");
}

// The replaced procedure sees both Perform and SendMessage, and chaining to the old one keeps
// Dispatch running, so two events are logged. It is put back because the lambda refers to locals
// of this test.
TEST_F(ControlsTest, WindowProcCanBeReplacedAndChained) {
    TWndMethod old = probe->WindowProc;
    int seen = 0;
    probe->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_SHOWEDITOR) ++seen;
        old(m);
    };
    probe->Perform(WM_SHOWEDITOR, 0, 0);
    SendMessage(probe->GetHandle(), WM_SHOWEDITOR, 0, 0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(probe->Events.size(), 2u);
    probe->WindowProc = old;
}

// The tab order is probe, second, then noTab, which has no tab stop. Second has no OnExit handler,
// so its exits are not in the order log.
TEST_F(ControlsTest, FocusFollowsSetFocusAndTab) {
    auto* second = new TProbe(form.get());
    second->SetParent(form.get());
    second->SetBounds(120, 10, 50, 50);
    auto* noTab = new TProbe(form.get());
    noTab->SetParent(form.get());
    noTab->SetBounds(200, 10, 50, 50);
    noTab->SetTabStop(false);
    // The form showed with its first control focused; start from the form.
    SetFocus(form->GetHandle());
    std::vector<std::string> order;
    probe->OnEnter = [&](TObject*) { order.push_back("enter 1"); };
    probe->OnExit = [&](TObject*) { order.push_back("exit 1"); };
    second->OnEnter = [&](TObject*) { order.push_back("enter 2"); };
    probe->SetFocus();
    EXPECT_TRUE(probe->Focused());
    EXPECT_EQ(form->GetActiveControl(), probe);
    TestInput::KeyPress(VK_TAB);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(form->GetActiveControl(), second);
    TestInput::KeyPress(VK_TAB);  // skips the control without a tab stop
    EXPECT_TRUE(probe->Focused());
    TestInput::KeyPress(VK_TAB, ssShift);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(order,
              (std::vector<std::string>{"enter 1", "exit 1", "enter 2", "enter 1", "exit 1", "enter 2"}));
    // A control that wants Tab keeps it.
    second->WantTab = true;
    // Only the Tab that follows is to be seen in the log.
    second->Events.clear();
    TestInput::KeyPress(VK_TAB);
    EXPECT_TRUE(second->Focused());
    // The Tab comes in as both a key down and a character, and the focus stays.
    EXPECT_EQ(second->Events, (std::vector<std::string>{"key 9", "char 9"}));
}

// A disabled control can't focus, and SetFocus throws. A hidden one can't focus either, and its
// window is not visible.
TEST_F(ControlsTest, HiddenOrDisabledControlsCannotTakeTheFocus) {
    probe->SetEnabled(false);
    EXPECT_FALSE(probe->CanFocus());
    EXPECT_THROW(probe->SetFocus(), EInvalidOperation);
    probe->SetEnabled(true);
    probe->Hide();
    EXPECT_FALSE(probe->CanFocus());
    EXPECT_FALSE(IsWindowVisible(probe->GetHandle()));
    probe->Show();
    EXPECT_TRUE(IsWindowVisible(probe->GetHandle()));
}

// A child's notifications reach the control that sent them as CN_ messages,
// through its parent's default handling, or its own when it has no parent.
TEST_F(ControlsTest, ParentReflectsNotificationsToTheSendingControl) {
    // Each message names the sender by its window: WM_COMMAND in lParam, WM_NOTIFY in hwndFrom,
    // and the draw and measure records in hwndItem.
    const HWND h = probe->GetHandle();
    NMHDR hdr{h, 0, 1};
    DRAWITEMSTRUCT draw{};
    draw.hwndItem = h;
    MEASUREITEMSTRUCT measure{};
    measure.hwndItem = h;
    struct Case {
        const char* name;
        UINT msg;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"command", WM_COMMAND, reinterpret_cast<LPARAM>(h)},
        {"notify", WM_NOTIFY, reinterpret_cast<LPARAM>(&hdr)},
        {"drawitem", WM_DRAWITEM, reinterpret_cast<LPARAM>(&draw)},
        {"measureitem", WM_MEASUREITEM, reinterpret_cast<LPARAM>(&measure)},
    };
    for (const Case& c : cases) {
        probe->Events.clear();
        // The 7 comes from the probe's Dispatch, so the form passes the reflected result back to
        // the sender.
        EXPECT_EQ(SendMessage(form->GetHandle(), c.msg, MAKEWPARAM(0, 0x300), c.lParam), 7) << c.name;
        EXPECT_EQ(probe->Events, std::vector<std::string>{Fmt("reflected %d", int(c.msg))}) << c.name;
    }
    // A notification naming no control of ours, or no record at all, is left alone.
    probe->Events.clear();
    // A WM_NOTIFY with no record, and a WM_COMMAND whose lParam is not one of our windows, both
    // return 0, and nothing is reflected.
    EXPECT_EQ(SendMessage(form->GetHandle(), WM_NOTIFY, 0, 0), 0);
    EXPECT_EQ(SendMessage(form->GetHandle(), WM_COMMAND, 0, 12345), 0);
    EXPECT_TRUE(probe->Events.empty());

    probe->Events.clear();
    probe->NotifyParent(WM_COMMAND, 0, reinterpret_cast<LPARAM>(h));
    EXPECT_EQ(probe->Events, std::vector<std::string>{"reflected 273"});

    // Made parentless, as a drop-down list is, it gets its own notification.
    SetParent(h, nullptr);
    probe->Events.clear();
    probe->NotifyParent(WM_COMMAND, 0, reinterpret_cast<LPARAM>(h));
    EXPECT_EQ(probe->Events, std::vector<std::string>{"reflected 273"});
}

// A window control deleted while it has a parent leaves the parent's tab
// order too: Tab afterwards walks only living controls.
TEST_F(ControlsTest, DeletingAParentedControlLeavesTheTabOrder) {
    // Doomed comes after the probe in the tab order. Once it is deleted, each Tab from the probe
    // wraps back to the probe; three presses show it stays so.
    auto* doomed = new TProbe(form.get());
    doomed->SetParent(form.get());
    doomed->SetBounds(150, 10, 50, 50);
    Pump();
    probe->SetFocus();
    delete doomed;
    for (int i = 0; i < 3; ++i) {
        TestInput::KeyPress(VK_TAB);
        Pump();
        EXPECT_EQ(GetFocus(), probe->GetHandle());
    }
}

// While redraw is off, neither the invalidations nor Update paint. Turned back on, one
// invalidation gives exactly one paint, not one for each earlier invalidation.
TEST_F(ControlsTest, RedrawOffSuppressesPaintsUntilTurnedOn) {
    probe->Paints = 0;
    probe->Perform(WM_SETREDRAW, 0, 0);
    for (int i = 0; i < 3; ++i) {
        probe->Invalidate();
        Pump();
    }
    probe->Update();
    EXPECT_EQ(probe->Paints, 0);
    probe->Perform(WM_SETREDRAW, 1, 0);
    probe->Invalidate();
    Pump();
    EXPECT_EQ(probe->Paints, 1);
}

// The probe covers 10 to 110 by 10 to 60 of the form, so 15,15 is red, and 150,150 shows the
// form's background.
TEST_F(ControlsTest, PaintsLandInTheRenderedWindow) {
    probe->Fill = clRed;
    probe->Repaint();
    form->Repaint();
    EXPECT_EQ(RenderedPixel(form->GetHandle(), 15, 15), ColorToPixel(clRed));
    EXPECT_EQ(RenderedPixel(form->GetHandle(), 150, 150), ColorToPixel(clBtnFace));
    // PaintTo draws the control as it looks now onto another canvas.
    TImageCanvas target(120, 70, clBlack);
    probe->Fill = clBlue;
    probe->Invalidate();
    // The paint happens at once with the current Fill, though the invalidation is still pending.
    // At offset 5 the 100 x 50 control covers 5 to 104 by 5 to 54, and the pixels on both sides of
    // each edge are checked.
    probe->PaintTo(&target, 5, 5);
    EXPECT_EQ(target.GetPixel(4, 4), clBlack);
    EXPECT_EQ(target.GetPixel(5, 5), clBlue);
    EXPECT_EQ(target.GetPixel(104, 54), clBlue);
    EXPECT_EQ(target.GetPixel(105, 55), clBlack);
}

// The new window replaces the old one, which is destroyed, and it stays visible. The client edge
// takes 2 from each side: 100 - 4 = 96 and 50 - 4 = 46.
TEST_F(ControlsTest, RecreateWndAppliesNewCreateParams) {
    HWND before = probe->GetHandle();
    TRect c = probe->GetClientRect();
    EXPECT_EQ(c, Rect(0, 0, 100, 50));
    probe->SetBorder(true);
    HWND after = probe->GetHandle();
    EXPECT_NE(before, after);
    EXPECT_FALSE(IsWindow(before));
    EXPECT_TRUE(IsWindowVisible(after));
    EXPECT_EQ(probe->GetClientRect(), Rect(0, 0, 96, 46));
    EXPECT_EQ(GetWindowLong(after, GWL_EXSTYLE) & static_cast<LONG>(WS_EX_CLIENTEDGE),
              static_cast<LONG>(WS_EX_CLIENTEDGE));
}

// One press on the down arrow gives SB_LINEDOWN (1) and then SB_ENDSCROLL (8), both at position 0.
TEST_F(ControlsTest, ScrollBarPressReachesTheControlsScrollHandler) {
    SetScrollRange(probe->GetHandle(), SB_VERT, 0, 100, true);
    TestInput::ClickScrollBar(probe->GetHandle(), SB_VERT, SB_LINEDOWN);
    EXPECT_EQ(probe->Events, (std::vector<std::string>{"vscroll 1 0", "vscroll 8 0"}));
}

// A windowless control: it paints on its parent and counts the clicks it is given.
class TSwatch : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Clicks = 0;
    void Click() override { ++Clicks; }

protected:
    void Paint() override {
        GetCanvas()->GetBrush()->SetColor(clLime);
        GetCanvas()->FillRect(Rect(-5, -5, 500, 500));  // clipped to the control
    }
};

// The swatch covers 150 to 169 by 100 to 109. The pixels just outside, at 170 and 149, keep the
// form colour, so its oversized fill is clipped. A click on the form inside those bounds reaches
// the swatch.
TEST_F(ControlsTest, WindowlessControlPaintsOnItsParentAndGetsItsClicks) {
    auto* swatch = new TSwatch(form.get());
    swatch->SetParent(form.get());
    swatch->SetBounds(150, 100, 20, 10);
    Pump();
    const HWND h = form->GetHandle();
    EXPECT_EQ(RenderedPixel(h, 150, 100), ColorToPixel(clLime));
    EXPECT_EQ(RenderedPixel(h, 169, 109), ColorToPixel(clLime));
    EXPECT_EQ(RenderedPixel(h, 170, 100), ColorToPixel(clBtnFace));
    EXPECT_EQ(RenderedPixel(h, 149, 100), ColorToPixel(clBtnFace));
    TestInput::Click(h, TPoint{155, 105});
    EXPECT_EQ(swatch->Clicks, 1);
}

// Any Screen cursor other than crDefault wins over the control's. Setting crDefault back brings
// the control's cursor straight away, without a move.
TEST_F(ControlsTest, CursorComesFromTheControlUnlessTheScreenOverrides) {
    probe->SetCursor(crHandPoint);
    TestInput::MouseMove(probe->GetHandle(), TPoint{5, 5});
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint));
    Screen->SetCursor(crHourGlass);
    TestInput::MouseMove(probe->GetHandle(), TPoint{6, 5});
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHourGlass));
    Screen->SetCursor(crDefault);
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint));
    // A program's own cursor id, and a built-in id replaced.
    const Byte mask[128] = {};
    HCURSOR custom = CreateCursor(nullptr, 15, 15, 32, 32, mask, mask);
    Screen->SetCursors(5, custom);
    Screen->SetCursors(crCross, custom);
    EXPECT_EQ(Screen->GetCursors(5), custom);
    EXPECT_EQ(Screen->GetCursors(crCross), custom);
    Screen->SetCursors(crCross, nullptr);
    EXPECT_NE(Screen->GetCursors(crCross), custom);
    Screen->SetCursors(5, nullptr);
    DestroyCursor(custom);
}

// These are the values the test platform reports for its one screen; the work area leaves 40
// pixels off the bottom.
TEST_F(ControlsTest, ScreenFacts) {
    EXPECT_EQ(Screen->GetWidth(), 1920);
    EXPECT_EQ(Screen->GetHeight(), 1080);
    EXPECT_EQ(Screen->GetWorkAreaRect(), Rect(0, 0, 1920, 1040));
    EXPECT_EQ(Screen->GetMonitorCount(), 1);
    EXPECT_GE(Screen->GetFonts()->IndexOf(u"Liberation Sans"), 0);
    EXPECT_EQ(Screen->GetActiveForm(), form.get());
}

// A form whose private message opens a second form modally.
class TOuterForm : public TForm {
public:
    using TForm::TForm;
    // Inner holds the nested form's modal result, and OtherDisabledInside records whether this
    // form was disabled while the nested one showed.
    TModalResult Inner = mrNone;
    bool OtherDisabledInside = false;
    // Only WM_USER + 1 is handled here. It runs a second modal loop inside this message handler; a
    // 200 ms timer owned by the inner form ends it with mrOk. After that, mrYes ends this form's
    // own loop.
    void Dispatch(TMessage& Message) override {
        if (Message.Msg != WM_USER + 1) {
            TForm::Dispatch(Message);
            return;
        }
        TForm inner(nullptr);
        inner.SetBorderStyle(bsDialog);
        TTimer closer(&inner);
        closer.SetInterval(200);
        closer.SetOnTimer([&](TObject*) { inner.SetModalResult(mrOk); });
        inner.OnShow = [&](TObject*) { OtherDisabledInside = !IsWindowEnabled(GetHandle()); };
        Inner = inner.ShowModal();
        SetModalResult(mrYes);
    }
};

// The message is posted in OnShow, so the inner loop starts from inside the outer loop and not
// during Show. Afterwards the fixture's form is enabled again, and ShowModal on it throws.
TEST_F(ControlsTest, NestedModalLoopsEndWithTheirModalResults) {
    TOuterForm outer(nullptr);
    outer.OnShow = [&](TObject*) { PostMessage(outer.GetHandle(), WM_USER + 1, 0, 0); };
    const Int64 start = GetTickCount64();
    EXPECT_EQ(outer.ShowModal(), mrYes);
    EXPECT_EQ(outer.Inner, mrOk);
    EXPECT_TRUE(outer.OtherDisabledInside);
    EXPECT_EQ(GetTickCount64() - start, 200);  // the loop waited for the timer, no longer
    EXPECT_FALSE(outer.GetVisible());
    EXPECT_TRUE(IsWindowEnabled(form->GetHandle()));
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);  // already visible
}

// When a modal dialog closes, the keys go back to the control that had them,
// also where the form names another control as its active one (an in-place
// editor stands for its grid there).
TEST_F(ControlsTest, AClosedModalDialogGivesTheKeysBackToTheControlThatHadThem) {
    // The editor, a child of the probe, has the focus while the form names the probe as its
    // focused control.
    auto* editor = new TProbe(form.get());
    editor->SetParent(probe);
    editor->SetBounds(2, 2, 60, 20);
    editor->SetFocus();
    ASSERT_TRUE(form->SetFocusedControl(probe));  // as the in-place editor does
    Pump();
    ASSERT_EQ(GetFocus(), editor->GetHandle());

    TForm dialog(nullptr);
    dialog.SetBounds(150, 150, 200, 100);
    auto* field = new TProbe(&dialog);
    field->SetParent(&dialog);
    field->SetBounds(10, 10, 100, 30);
    dialog.OnShow = [&](TObject*) {
        // The dialog takes the keys while it runs; Enter ends it.
        field->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
            if (key == VK_RETURN) dialog.SetModalResult(mrOk);
        };
        SystemInput::Key(VK_RETURN, true);
        SystemInput::Key(VK_RETURN, false);
    };
    // After the dialog closes, the focus goes back to the editor's window, not the probe, so typed
    // characters reach the editor alone.
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    EXPECT_EQ(GetFocus(), editor->GetHandle());
    editor->Events.clear();
    probe->Events.clear();
    TestInput::TypeText(u"X");
    ASSERT_FALSE(editor->Events.empty()) << "the editor hears nothing";
    EXPECT_EQ(editor->Events.back(), "char 88");
    EXPECT_TRUE(probe->Events.empty()) << "the grid hears nothing";
}

// The first close is refused (asked is 1, which is not over 1). Idle then posts a second close,
// which is accepted. With no modal result set, ShowModal returns mrCancel.
TEST_F(ControlsTest, CloseQueryCanKeepAModalFormOpen) {
    TForm dialog(nullptr);
    int asked = 0;
    dialog.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    dialog.OnShow = [&](TObject*) { PostMessage(dialog.GetHandle(), WM_CLOSE, 0, 0); };
    Application->OnIdle = [&](TObject*, bool&) {
        if (asked == 1) PostMessage(dialog.GetHandle(), WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
    // Cleared because the lambda refers to locals of this test.
    Application->OnIdle = nullptr;
}

// The first idle posts a message whose handler throws. Run reports the exception in a message box
// and keeps going. The second idle closes the main form, which ends Run.
TEST_F(ControlsTest, RunEndsWhenTheMainFormClosesAndReportsExceptions) {
    Application->SetMainForm(form.get());
    int step = 0;
    Application->OnIdle = [&](TObject*, bool&) {
        if (step++ == 0) {
            PostMessage(form->GetHandle(), WM_USER + 7, 0, 0);  // its handler throws
        } else {
            PostMessage(form->GetHandle(), WM_CLOSE, 0, 0);
        }
    };
    TWndMethod formOld = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_USER + 7) throw EConvertError(u"bad input");
        formOld(m);
    };
    Application->Run();
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_FALSE(form->GetVisible());
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Text, u"bad input");
    form->WindowProc = formOld;
    // Run has left the application terminated; the reset clears that and the records for later
    // tests.
    Application->ResetForTests();
}

// The queued answer is used once. After that the default button answers: the second of Yes, No and
// Cancel is No, and the first of OK and Cancel is OK.
TEST_F(ControlsTest, MessageBoxAnswersFromTheQueueThenTheDefault) {
    MessageBoxService::QueueAnswer(IDCANCEL);
    EXPECT_EQ(
        MessageBox(form->GetHandle(), u"确定要删除这行数据？", u"提示", MB_OKCANCEL | MB_ICONINFORMATION),
        IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, u"b", u"c", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, u"b", u"c", MB_OKCANCEL), IDOK);
    const auto& rec = MessageBoxService::Records();
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].Text, u"确定要删除这行数据？");
    EXPECT_EQ(rec[0].Caption, u"提示");
    // 65 is MB_OKCANCEL (1) with MB_ICONINFORMATION (64).
    EXPECT_EQ(rec[0].Flags, 65u);
    EXPECT_EQ(rec[0].Owner, form->GetHandle());
}

// The caption is the application's title. EAbort is reported silently, so no record is added.
TEST_F(ControlsTest, ApplicationReportsExceptionsInAMessageBox) {
    Application->SetTitle(u"Kiv");
    Application->HandleException(nullptr, EConvertError(u"bad number"));
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Text, u"bad number");
    EXPECT_EQ(MessageBoxService::Records()[0].Caption, u"Kiv");
    Application->HandleException(nullptr, EAbort(u"silent"));
    EXPECT_EQ(MessageBoxService::Records().size(), 1u);
}

// A kind with no handler returns false. Every request is logged in order, answered or not, and
// Reset clears the handlers.
TEST_F(ControlsTest, CommonDialogsGoToTheirHandlers) {
    TDialogRequest open;
    open.Kind = TCommonDialogKind::Open;
    EXPECT_FALSE(DialogService::Execute(open));  // nobody answers: cancelled
    DialogService::SetHandler(TCommonDialogKind::Color, [](TDialogRequest& r) {
        *static_cast<int*>(r.Data) = 42;
        return true;
    });
    int colour = 0;
    TDialogRequest pick;
    pick.Kind = TCommonDialogKind::Color;
    pick.Data = &colour;
    EXPECT_TRUE(DialogService::Execute(pick));
    EXPECT_EQ(colour, 42);
    EXPECT_EQ(DialogService::Requests(),
              (std::vector<TCommonDialogKind>{TCommonDialogKind::Open, TCommonDialogKind::Color}));
    DialogService::Reset();
}

// Once the middle control is freed, its child survives with no parent, and its window is
// destroyed.
TEST_F(ControlsTest, ParentGoingFirstLeavesChildrenWithoutWindows) {
    auto owner = std::make_unique<TForm>(nullptr);
    auto panelLike = std::make_unique<TProbe>(nullptr);
    auto child = std::make_unique<TProbe>(nullptr);
    panelLike->SetParent(owner.get());
    child->SetParent(panelLike.get());
    owner->Show();
    HWND childWindow = child->GetHandle();
    panelLike.reset();
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_FALSE(child->HandleAllocated());
    EXPECT_FALSE(IsWindow(childWindow));
}

}  // namespace
}  // namespace kiv::test
