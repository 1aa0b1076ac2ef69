// Keys typed into a program that is busy, and then the focus moved to
// another program before the busy one gets to the keys: a sheet of 100,000
// records (bench/SalesSheet.h) shown by the presenter in this process, on a
// private Xvfb, beside a window of the test's own that stands for the other
// program.  The keys were typed into the sheet's window, so they are handled
// there, in the order typed, however late; only then does the sheet's window
// lose the focus.  They used to be dropped: the loss of the focus came first.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"
// An earlier file of the folder's batch may have brought in Xlib, whose None
// would stand for an enumerator of the model's headers.
#pragma push_macro("None")
#undef None
#include "bench/SalesSheet.h"
#pragma pop_macro("None")

// X headers after the package's: their macros must not reach it.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "InProcessPresenter.h"

namespace kiv {
namespace {

constexpr const char* kSheetTitle = "Sales sheet";
constexpr int kRecords = 100000;

class FocusMovesAway : public testx11::XTestPresenterTest {
protected:
    void SetUp() override {
        XTestPresenterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        form = std::make_unique<TForm>(nullptr);
        form->SetCaption(Utf8ToUtf16(kSheetTitle));
        form->SetBounds(20, 20, 600, 400);
        grid = bench::salesSheet(*form, kRecords);
        grid->SetBounds(0, 0, 580, 360);
        form->Show();
        ASSERT_TRUE(pumpUntil([&] { return (sheetWindow = FX.FindWindow(kSheetTitle)) != 0; }))
            << "the sheet did not appear on the display";
        // The other program's window, beside the sheet's.
        otherWindow = XCreateSimpleWindow(dpy(), DefaultRootWindow(dpy()), 660, 20, 200, 200, 0, 0, 0xFFFFFF);
        XStoreName(dpy(), otherWindow, "Other program");
        XMapWindow(dpy(), otherWindow);
        XSync(dpy(), False);
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        XTestPresenterTest::TearDown();
    }

    // The display's focus to a window, as a window manager gives it on a click.
    void focusWindow(Window w) {
        XSetInputFocus(dpy(), w, RevertToParent, CurrentTime);
        XSync(dpy(), False);
    }

    // A left click on the middle of a cell of the sheet.
    void clickCell(int row, int col) {
        const TRect r = grid->CellRect(row, col);
        TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        ClientToScreen(grid->GetHandle(), p);
        TRect bounds;
        GetWindowRect(form->GetHandle(), bounds);
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(FX.Geometry(sheetWindow, x, y, width, height));
        XTestFakeMotionEvent(dpy(), DefaultScreen(dpy()), x + p.X - bounds.Left, y + p.Y - bounds.Top, 0);
        XTestFakeButtonEvent(dpy(), 1, True, 0);
        XTestFakeButtonEvent(dpy(), 1, False, 0);
        XSync(dpy(), False);
    }

    // Presses and releases a key, with Ctrl held when asked; the number of
    // key events sent is added to `sent`.
    void key(KeySym sym, bool ctrl, unsigned long& sent) {
        const KeyCode control = XKeysymToKeycode(dpy(), XK_Control_L);
        if (ctrl) XTestFakeKeyEvent(dpy(), control, True, 0);
        XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), sym), True, 0);
        XTestFakeKeyEvent(dpy(), XKeysymToKeycode(dpy(), sym), False, 0);
        if (ctrl) XTestFakeKeyEvent(dpy(), control, False, 0);
        sent += ctrl ? 4 : 2;
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<TKivGrid> grid;
    Window sheetWindow = 0, otherWindow = 0;
};

TEST_F(FocusMovesAway, KeysTypedBeforeTheFocusMovedLandInTheSheet) {
    struct Case {
        const char* Name;
        // Where the program is when the focus moves: before its loop has
        // taken any of the keys, or busy copying the whole sheet (Ctrl+A,
        // Ctrl+C) with the keys after the copy waiting.
        bool DuringTheCopy;
    };
    const Case cases[] = {{"BeforeTheLoopTakesTheKeys", false}, {"DuringTheCopy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        grid->Cells(4, 4)->SetText(u"1.50");
        focusWindow(sheetWindow);
        ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == form->GetHandle(); }));
        clickCell(4, 4);  // E5
        ASSERT_TRUE(pumpUntil([&] { return grid->GetRealRow() == 4 && grid->GetRealCol() == 4; }))
            << "the click did not reach E5";
        bool copying = false;
        grid->OnKeyDown = [&](TObject*, Word& Key, TShiftState Shift) {
            if (Key != 'C' || !(Shift & ssCtrl)) return;
            copying = true;
            // The copy comes next, with the keys typed after it waiting.
            if (c.DuringTheCopy) focusWindow(otherWindow);
        };

        // Typed in one go, while the program's loop does not run.
        const unsigned long before = x11::KeyEventsRead();
        unsigned long sent = 0;
        key(XK_a, true, sent);
        key(XK_c, true, sent);
        key(XK_7, false, sent);
        key(XK_8, false, sent);
        key(XK_Return, false, sent);
        XSync(dpy(), False);
        ASSERT_TRUE(testx11::Eventually([&] { return x11::KeyEventsRead() - before >= sent; }))
            << "the presenter did not read the keys";
        if (!c.DuringTheCopy) focusWindow(otherWindow);

        EXPECT_TRUE(pumpUntil([&] { return grid->Cells(4, 4)->GetText() == u"78"; }))
            << "E5 holds \"" << Utf16ToUtf8(grid->Cells(4, 4)->GetText()) << "\"";
        EXPECT_TRUE(copying) << "Ctrl+C did not reach the sheet";
        // Then the sheet's window lost the focus.
        EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() != form->GetHandle(); }))
            << "the sheet's window kept the focus";
        grid->OnKeyDown = nullptr;
    }
}

}  // namespace
}  // namespace kiv
