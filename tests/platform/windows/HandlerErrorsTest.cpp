// Errors of handlers on every path by which a loop runs them: a dispatched
// message, and everything the window system does on its own while the loop
// looks for one (input turned into messages, activation and focus moving,
// a press on a scroll bar or a caption followed, message filters, the
// display's events), timers, painting, idle time, modal forms starting and
// ending, windows and controls torn down, and errors held by other threads.
// On each, the error comes up once in the application's box, and the loop
// and what the path was doing go on.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "WindowsTestUtil.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageFilters.h"
#include "platform/windows/Presenter.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Timers.h"

namespace kiv::test {
namespace {

// A control whose handling of one message raises, the first time it comes.
class TRaisingControl : public TCustomControl {
public:
    TRaisingControl(TComponent* AOwner, std::string Text) : TCustomControl(AOwner), FText(std::move(Text)) {
        SetTabStop(true);
    }
    UINT RaiseOn = 0;

protected:
    void Dispatch(TMessage& Message) override {
        if (RaiseOn && Message.Msg == RaiseOn) {
            RaiseOn = 0;
            throw Exception(FText.c_str());
        }
        TCustomControl::Dispatch(Message);
    }

private:
    std::string FText;
};

// A display whose next event, handled when the loop polls, is given by the test.
class TScriptedDisplay : public TPresenter {
public:
    std::function<void()> NextEvent;
    void WindowChanged(HWND) override {}
    void WindowDestroyed(HWND) override {}
    void MessageDispatched(const MSG&) override {}
    void Poll() override {
        if (auto event = std::exchange(NextEvent, nullptr)) event();
    }
    void Present() override {}
    void Wait(Int64) override {}
    void Wake() override {}
};

class HandlerErrorsTest : public WindowsTest {
public:
    [[noreturn]] void fail() { throw Exception(Text.c_str()); }
    std::string Text;  // the error of the case

protected:
    void startOver() {
        WindowsTest::TearDown();
        WindowsTest::SetUp();
    }
    // Raises the case's error from the handler of `msg` of a recorder
    // window: the first time only, or every time.
    void raiseOn(HWND h, UINT msg, bool everyTime = false) {
        auto armed = std::make_shared<bool>(true);
        auto earlier = Reactions().count(h) ? Reactions()[h] : nullptr;
        Reactions()[h] = [this, msg, everyTime, armed, earlier](UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            if (m == msg && *armed) {
                *armed = everyTime;
                fail();
            }
            return earlier && earlier(m, w, l, r);
        };
    }
    // Messages of one number a window got.
    static int count(HWND h, UINT msg) {
        int n = 0;
        for (const Logged& l : Log()) n += l.Window == h && l.Msg == msg;
        return n;
    }
    // A click on a window reaches it: nothing holds the mouse.
    static bool clickArrives(HWND h) {
        Log().clear();
        TestInput::Click(h, TPoint{40, 40});  // away from earlier presses: no double click
        return count(h, WM_LBUTTONDOWN) == 1 && count(h, WM_LBUTTONUP) == 1 && !GetCapture();
    }
    // A window with the focus in a child whose WM_KILLFOCUS raises, as an
    // in-place editor that cannot commit its text; `other` to click.
    void editorThatCannotCommit() {
        other = TopLevel(300, 0, 100, 100);
        owner = TopLevel(0, 0, 200, 100);
        editor = Child(owner, 10, 10, 80, 20);
        SetFocus(editor);
        raiseOn(editor, WM_KILLFOCUS);
        Log().clear();
    }
    // A modal form, made ready by `prepare`, that closes itself once shown.
    TModalResult runModal(const std::function<void(TForm&)>& prepare = nullptr) {
        TForm modal(nullptr);
        modal.SetBorderStyle(bsDialog);
        modal.SetBounds(50, 50, 200, 120);
        if (prepare) prepare(modal);
        modal.OnShow = [&](TObject*) { PostMessage(modal.GetHandle(), WM_CLOSE, 0, 0); };
        return modal.ShowModal();
    }

    HWND owner = nullptr, editor = nullptr, other = nullptr;
};

TEST_F(HandlerErrorsTest, EveryPathReportsTheErrorOnceAndGoesOn) {
    struct Case {
        const char* name;
        // Arms a handler on the path, drives the loop through it, and checks
        // what the path itself was doing.
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a posted message",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             raiseOn(h, WM_USER);
             PostMessage(h, WM_USER, 0, 0);
             Pump();
         }},
        {"the focus leaving an editor as a press activates another window",
         [this] {
             editorThatCannotCommit();
             TestInput::Click(other, TPoint{10, 10});
             EXPECT_EQ(GetActiveWindow(), other);
             EXPECT_EQ(GetFocus(), other);
             // The box's loop would have taken its release.
             EXPECT_EQ(count(other, WM_LBUTTONDOWN), 0) << "the press that came with the error";
             EXPECT_TRUE(clickArrives(other));
         }},
        {"the deactivation of the window a press leaves",
         [this] {
             other = TopLevel(300, 0, 100, 100);
             owner = TopLevel(0, 0, 100, 100);
             raiseOn(owner, WM_ACTIVATE);
             Log().clear();
             TestInput::Click(other, TPoint{10, 10});
             EXPECT_EQ(GetActiveWindow(), other);
             EXPECT_EQ(count(other, WM_ACTIVATE), 1);
             EXPECT_TRUE(clickArrives(other));
         }},
        {"a hit test",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             raiseOn(h, WM_NCHITTEST);
             TestInput::MouseMove(h, TPoint{10, 10});
             EXPECT_TRUE(clickArrives(h));
         }},
        {"the activation a press asks for",
         [this] {
             owner = TopLevel(0, 0, 100, 100);
             HWND h = TopLevel(300, 0, 100, 100);
             SetActiveWindow(owner);
             raiseOn(h, WM_MOUSEACTIVATE);
             TestInput::Click(h, TPoint{10, 10});
             EXPECT_EQ(GetActiveWindow(), h);
             EXPECT_TRUE(clickArrives(h));
         }},
        {"the cursor a window sets",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             raiseOn(h, WM_SETCURSOR);
             TestInput::MouseMove(h, TPoint{10, 10});
             EXPECT_TRUE(clickArrives(h));
         }},
        {"input taken by a PeekMessage for one window's characters",
         [this] {
             editorThatCannotCommit();
             SystemInput::MouseButton(mbLeft, true, TPoint{310, 10});
             // As an editor takes the character of the key it handles.
             MSG msg;
             EXPECT_NO_THROW(PeekMessage(msg, editor, WM_CHAR, WM_CHAR, PM_REMOVE));
             EXPECT_EQ(GetActiveWindow(), other);
             SystemInput::MouseButton(mbLeft, false, TPoint{310, 10});
             Pump();
             EXPECT_TRUE(clickArrives(other));
         }},
        {"a window timer",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             SetTimer(h, 1, 10, nullptr);
             raiseOn(h, WM_TIMER);
             TestInput::AdvanceTime(20);
             EXPECT_EQ(count(h, WM_TIMER), 2) << "the timer stopped";
         }},
        {"a timer procedure",
         [this] {
             static HandlerErrorsTest* test = nullptr;
             static int calls = 0;
             test = this;
             calls = 0;
             SetTimer(TopLevel(0, 0, 100, 100), 1, 10, [](HWND, UINT, std::uintptr_t, DWORD) {
                 if (++calls == 1) test->fail();
             });
             TestInput::AdvanceTime(20);
             EXPECT_EQ(calls, 2);
         }},
        {"painting that raises before it paints",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             Pump();
             Log().clear();
             raiseOn(h, WM_PAINT, true);
             InvalidateRect(h, nullptr, false);
             Pump();
             Pump();
             EXPECT_EQ(count(h, WM_PAINT), 1) << "the window is asked to paint again and again";
         }},
        {"idle time",
         [this] {
             SetTimer(TopLevel(0, 0, 100, 100), 1, 10, nullptr);
             Pump();
             int idle = 0;
             Application->OnIdle = [&](TObject*, bool&) {
                 if (++idle == 1) fail();
             };
             Application->HandleMessage();  // idle, and a wait for the timer
             Pump();
             Application->HandleMessage();
             Application->OnIdle = nullptr;
             EXPECT_EQ(idle, 2);
         }},
        {"a message handled in a modal loop",
         [this] {
             HWND h = TopLevel(300, 0, 100, 100);
             raiseOn(h, WM_USER);
             PostMessage(h, WM_USER, 0, 0);
             EXPECT_EQ(runModal(), mrCancel);
             EXPECT_EQ(count(h, WM_USER), 1);
         }},
        {"a modal form taking the focus from an editor",
         [this] {
             editorThatCannotCommit();
             EXPECT_EQ(runModal(), mrCancel);
             EXPECT_EQ(GetActiveWindow(), owner);
             EXPECT_EQ(GetFocus(), editor);
         }},
        {"a modal form taking the mouse from the window holding it",
         [this] {
             HWND h = TopLevel(300, 0, 100, 100);
             SetCapture(h);
             raiseOn(h, WM_CANCELMODE);
             EXPECT_EQ(runModal(), mrCancel);
             EXPECT_EQ(GetCapture(), nullptr);
         }},
        {"a modal form disabling the other windows",
         [this] {
             HWND h = TopLevel(300, 0, 100, 100);
             raiseOn(h, WM_ENABLE);
             EXPECT_EQ(runModal(), mrCancel);
             EXPECT_TRUE(IsWindowEnabled(h));
         }},
        {"a modal form giving back the activation",
         [this] {
             owner = TopLevel(300, 0, 100, 100);
             // The form's first field takes the focus as it shows.
             EXPECT_EQ(runModal([this](TForm& modal) {
                           auto* field = new TRaisingControl(&modal, Text);
                           field->SetParent(&modal);
                           field->SetBounds(10, 10, 80, 20);
                           field->RaiseOn = WM_KILLFOCUS;
                       }),
                       mrCancel);
             EXPECT_EQ(GetActiveWindow(), owner);
         }},
        {"a message filter",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             bool armed = true;
             const int id = AddMessageFilter([&](const MSG&) {
                 if (std::exchange(armed, false)) fail();
             });
             PostMessage(h, WM_USER, 0, 0);
             Pump();
             RemoveMessageFilter(id);
             EXPECT_EQ(count(h, WM_USER), 1) << "the filtered message was lost";
         }},
        {"a scroll bar followed to the button's release",
         [this] {
             HWND h = TopLevel(0, 0, 200, 234);
             SetScrollRange(h, SB_VERT, 0, 200, true);
             Pump();
             Reactions()[h] = [this](UINT msg, WPARAM w, LPARAM, LRESULT&) {
                 if (msg == WM_VSCROLL && LOWORD(w) == SB_THUMBPOSITION) fail();
                 return false;
             };
             ASSERT_TRUE(TestInput::DragScrollThumb(h, SB_VERT, 50));
             EXPECT_TRUE(clickArrives(h)) << "the bar still holds the mouse";
         }},
        {"a window moved by its caption",
         [this] {
             HWND h = TopLevel(100, 100, 200, 100);
             // The window's top band is its caption.
             Reactions()[h] = [h](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
                 if (msg != WM_NCHITTEST) return false;
                 TPoint p = LParamToPoint(lParam);
                 ScreenToClient(h, p);
                 result = p.Y < 20 ? HTCAPTION : HTCLIENT;
                 return true;
             };
             raiseOn(h, WM_WINDOWPOSCHANGED);
             TestInput::Drag(h, TPoint{10, 10}, TPoint{40, 10});
             TRect r;
             GetWindowRect(h, r);
             EXPECT_EQ(r.Left, 130);
             Log().clear();
             TestInput::Click(h, TPoint{20, 50});
             EXPECT_EQ(count(h, WM_LBUTTONDOWN), 1) << "the move still holds the mouse";
         }},
        {"a display event",
         [this] {
             HWND h = TopLevel(0, 0, 100, 100);
             raiseOn(h, WM_SIZE);
             auto display = std::make_unique<TScriptedDisplay>();
             display->NextEvent = [h] {
                 SetWindowPos(h, nullptr, 0, 0, 150, 120, SWP_NOZORDER | SWP_NOMOVE);
             };
             InstallPresenter(std::move(display));
             Pump();
             InstallPresenter(nullptr);
             TRect r;
             GetWindowRect(h, r);
             EXPECT_EQ(r.Width(), 150);
         }},
        {"a window destroyed with the focus in an editor",
         [this] {
             editorThatCannotCommit();
             EXPECT_NO_THROW(DestroyWindow(owner));
             EXPECT_FALSE(IsWindow(editor));
             EXPECT_EQ(GetActiveWindow(), other);
         }},
        {"a form freed with the focus in a field",
         [this] {
             auto form = std::make_unique<TForm>(nullptr);
             form->SetBounds(0, 0, 200, 100);
             auto* field = new TRaisingControl(form.get(), Text);
             field->SetParent(form.get());
             field->SetBounds(10, 10, 80, 20);
             form->Show();
             ASSERT_TRUE(field->Focused());
             field->RaiseOn = WM_KILLFOCUS;
             form.reset();
         }},
        {"a form's OnDestroy",
         [this] {
             auto form = std::make_unique<TForm>(nullptr);
             form->OnDestroy = [this](TObject*) { fail(); };
             form.reset();
         }},
        {"a control realigned while its parent is freed",
         [this] {
             TComponent children(nullptr);
             auto parent = std::make_unique<TForm>(nullptr);
             parent->SetBounds(0, 0, 200, 100);
             auto* rest = new TRaisingControl(&children, Text);
             rest->SetParent(parent.get());
             rest->SetAlign(alClient);
             auto* top = new TRaisingControl(&children, Text);
             top->SetParent(parent.get());
             top->SetHeight(30);
             top->SetAlign(alTop);
             // The band at the top leaves first; the rest grows into its room.
             rest->OnResize = [this](TObject* Sender) {
                 static_cast<TControl*>(Sender)->OnResize = nullptr;
                 fail();
             };
             parent.reset();
             EXPECT_EQ(rest->GetParent(), nullptr);
             EXPECT_EQ(top->GetParent(), nullptr);
         }},
        {"an error held by another thread, as a failed clipboard answer",
         [this] {
             std::thread([this] {
                 HoldHandlerError(std::make_exception_ptr(Exception(Text.c_str())));
             }).join();
             // Nothing is queued and the clock is manual: a wait that did not
             // see the error would raise instead.
             EXPECT_NO_THROW(WaitMessage());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        Text = c.name;
        c.run();
        Pump();
        const auto& boxes = MessageBoxService::Records();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, Utf8ToUtf16(c.name));
        EXPECT_EQ(boxes[0].Flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
        EXPECT_FALSE(HandlerErrorHeld());
        // The loop goes on.
        HWND marker = TopLevel(0, 0, 10, 10);
        PostMessage(marker, WM_USER + 9, 0, 0);
        Pump();
        EXPECT_EQ(count(marker, WM_USER + 9), 1);
        EXPECT_EQ(boxes.size(), 1u);
    }
}

}  // namespace
}  // namespace kiv::test
