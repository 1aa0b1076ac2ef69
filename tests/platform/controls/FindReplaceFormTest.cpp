// The find and replace dialog of our own, driven by clicks and keys: what
// its owner hears for each action, the record's flags shown as controls,
// the texts' limit, closing, and the dialogs it serves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/FindReplaceForm.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Strings.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// One report the owner heard: the record's flags and both texts, copied as UTF-8 at the moment of
// the message, since the form keeps changing the same record afterwards; the defaulted == lets a
// whole sequence be checked with one EXPECT_EQ.
struct Heard {
    DWORD Flags;
    std::string Find, Replace;
    bool operator==(const Heard&) const = default;
};

// Each test gets an owner window and a record aimed at it; the owner's reaction logs every
// find-replace message into heard and counts help messages, while the record's hook logs every
// message it is handed into hooked.
class FindReplaceFormTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        owner = TopLevel(0, 0, 100, 100);
        // The record arrives by pointer in LParam, so its fields are read and copied right away;
        // help messages are only counted and left unhandled.
        Reactions()[owner] = [this](UINT Msg, WPARAM, LPARAM LParam, LRESULT&) {
            if (Msg == FindReplaceMessage()) {
                const auto* d = reinterpret_cast<const TFindReplaceData*>(LParam);
                heard.push_back({d->Flags, Utf16ToUtf8(d->FindWhat), Utf16ToUtf8(d->ReplaceWith)});
                return true;
            }
            if (Msg == HelpMessage()) ++helps;
            return false;
        };
        data.Owner = owner;
        // The hook answers 0 to everything, so it only watches; the order of hooked shows when the
        // form was set up and torn down.
        data.Hook = [this](HWND, UINT Msg, WPARAM, LPARAM) -> UINT_PTR {
            hooked.push_back(Msg);
            return 0;
        };
    }
    void TearDown() override {
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    // Shows the record the way the service's answer does; the form it shows.
    TFindReplaceForm* show(TCommonDialogKind Kind) {
        TDialogRequest request;
        request.Kind = Kind;
        request.Data = &data;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; a failed
        // lookup yields null, which each caller then asserts on.
        EXPECT_TRUE(FindReplaceFormHandler(request));
        // The handler leaves the form's window in the record, and FindControl turns that handle
        // back into the form.
        auto* form = dynamic_cast<TFindReplaceForm*>(TWinControl::FindControl(data.Window));
        EXPECT_TRUE(form);
        return form;
    }
    static void click(TWinControl* Control) {
        // Clicks the control's centre, in its own client coordinates.
        TestInput::Click(Control->GetHandle(), TPoint{Control->GetWidth() / 2, Control->GetHeight() / 2});
        TestInput::AdvanceTime(600);  // no double click with the next one
    }
    HWND owner = nullptr;
    TFindReplaceData data;
    std::vector<Heard> heard;
    std::vector<UINT> hooked;
    int helps = 0;
};

TEST_F(FindReplaceFormTest, TheFindFormReportsEachAction) {
    data.Flags = FR_ENABLEHOOK | FR_DOWN | FR_MATCHCASE;
    data.FindWhat = u"abc";
    TFindReplaceForm* f = show(TCommonDialogKind::Find);
    ASSERT_TRUE(f);
    EXPECT_TRUE(IsWindowVisible(data.Window)) << "modeless: shown when the request returns";
    EXPECT_EQ(hooked, std::vector<UINT>{WM_INITDIALOG});
    EXPECT_EQ(f->edtFind->GetText(), u"abc");
    EXPECT_TRUE(f->chkMatchCase->GetChecked());
    EXPECT_FALSE(f->chkWholeWord->GetChecked());
    EXPECT_TRUE(f->rbDown->GetChecked());
    EXPECT_EQ(f->edtReplace, nullptr);
    EXPECT_FALSE(f->btnHelp->GetVisible());
    EXPECT_EQ(f->FindComponent(u"btnFindNext"), f->btnFindNext);
    EXPECT_EQ(CheckLayout(f, "out/test-forms/find-dialog.png"), "");

    f->edtFind->SetFocus();
    // First report: FR_FINDNEXT joins the starting flags, FR_DOWN still set.
    TestInput::KeyPress(VK_RETURN);  // Enter is the find button
    // The option clicks report nothing by themselves; they show up in the next report as FR_DOWN
    // gone and FR_WHOLEWORD added.
    click(f->rbUp);
    click(f->chkWholeWord);
    click(f->btnFindNext);
    // With the text emptied the button is disabled and the following Enter reports nothing, which
    // is why the expected list has three entries, not four.
    f->edtFind->SetText(u"");
    EXPECT_FALSE(f->btnFindNext->GetEnabled()) << "nothing to look for";
    f->edtFind->SetFocus();
    TestInput::KeyPress(VK_RETURN);
    // Focus is still in the find edit after Enter, so the typed text lands there.
    TestInput::TypeText(u"xy");
    click(f->btnFindNext);
    const std::vector<Heard> expected = {
        {FR_ENABLEHOOK | FR_FINDNEXT | FR_DOWN | FR_MATCHCASE, "abc", ""},
        {FR_ENABLEHOOK | FR_FINDNEXT | FR_MATCHCASE | FR_WHOLEWORD, "abc", ""},
        {FR_ENABLEHOOK | FR_FINDNEXT | FR_MATCHCASE | FR_WHOLEWORD, "xy", ""},
    };
    EXPECT_EQ(heard, expected);

    const HWND wnd = data.Window;
    // Escape sends one last report in which FR_DIALOGTERM takes the place of FR_FINDNEXT while the
    // option bits stay, and the hook hears the window's destruction.
    TestInput::KeyPress(VK_ESCAPE);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.back().Flags, FR_ENABLEHOOK | FR_DIALOGTERM | FR_MATCHCASE | FR_WHOLEWORD);
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}));
    Pump();  // the form frees itself
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(FindReplaceFormTest, TheReplaceFormCutsItsTextsAndClosesOnRequest) {
    data.Flags = FR_ENABLEHOOK | FR_SHOWHELP;
    // 300 characters, more than the edit may hold; it shows only FindTextMax of them, and the
    // reports carry the cut text.
    data.FindWhat = WideString(300, u'x');
    data.ReplaceWith = WideString(u"y\0z", 3);  // a record's text ends at its NUL
    TFindReplaceForm* f = show(TCommonDialogKind::Replace);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->edtFind->GetText().size(), FindTextMax);
    EXPECT_EQ(f->edtReplace->GetText(), u"y");
    EXPECT_TRUE(f->rbUp->GetChecked()) << "no FR_DOWN";
    EXPECT_TRUE(f->btnHelp->GetVisible());
    EXPECT_EQ(CheckLayout(f, "out/test-forms/replace-dialog.png"), "");
    f->edtReplace->SetText(u"new");
    // Replace and Replace All each report once with their own flag; the Help click reaches the
    // owner as the help message, not as a report.
    click(f->btnReplace);
    click(f->btnReplaceAll);
    click(f->btnHelp);
    EXPECT_EQ(helps, 1) << "help goes to the owner";
    // The asking dialog closes it.
    const HWND wnd = data.Window;
    // A WM_CLOSE sent by code ends the form just as Escape does, with an FR_DIALOGTERM report.
    SendMessage(wnd, WM_CLOSE, 0, 0);
    const std::string x(FindTextMax, 'x');
    const std::vector<Heard> expected = {
        {FR_ENABLEHOOK | FR_SHOWHELP | FR_REPLACE, x, "new"},
        {FR_ENABLEHOOK | FR_SHOWHELP | FR_REPLACEALL, x, "new"},
        {FR_ENABLEHOOK | FR_SHOWHELP | FR_DIALOGTERM, x, "new"},
    };
    EXPECT_EQ(heard, expected);
    // The window is gone only after the pump, once the form has freed itself.
    Pump();
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(FindReplaceFormTest, TheRecordsFlagsHideOrDisableControls) {
    struct Case {
        const char* name;
        DWORD flags;
        bool directionShown, directionEnabled, matchCaseShown, matchCaseEnabled, wholeWordShown,
            wholeWordEnabled;
    };
    // Each HIDE flag hides only its own group, and each NO flag disables only its own controls
    // while leaving them visible.
    const Case cases[] = {
        {"none", 0, true, true, true, true, true, true},
        {"FR_HIDEUPDOWN", FR_HIDEUPDOWN, false, true, true, true, true, true},
        {"FR_NOUPDOWN", FR_NOUPDOWN, true, false, true, true, true, true},
        {"FR_HIDEMATCHCASE", FR_HIDEMATCHCASE, true, true, false, true, true, true},
        {"FR_NOMATCHCASE", FR_NOMATCHCASE, true, true, true, false, true, true},
        {"FR_HIDEWHOLEWORD", FR_HIDEWHOLEWORD, true, true, true, true, false, true},
        {"FR_NOWHOLEWORD", FR_NOWHOLEWORD, true, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Flags = c.flags;
        // The form is built directly and never shown, so nothing may reach the owner; the check
        // after the loop relies on that.
        TFindReplaceForm f(data, false);
        EXPECT_EQ(f.grpDirection->GetVisible(), c.directionShown);
        EXPECT_EQ(f.rbUp->GetEnabled() && f.rbDown->GetEnabled(), c.directionEnabled);
        EXPECT_EQ(f.chkMatchCase->GetVisible(), c.matchCaseShown);
        EXPECT_EQ(f.chkMatchCase->GetEnabled(), c.matchCaseEnabled);
        EXPECT_EQ(f.chkWholeWord->GetVisible(), c.wholeWordShown);
        EXPECT_EQ(f.chkWholeWord->GetEnabled(), c.wholeWordEnabled);
    }
    EXPECT_TRUE(heard.empty()) << "a form that never showed reports nothing";
}

TEST_F(FindReplaceFormTest, TheFormServesTheFindAndReplaceDialogs) {
    // From here on, TFindDialog and TReplaceDialog run through these forms, which is what lets the
    // test look their forms up by handle.
    InstallCommonDialogForms();
    std::vector<std::string> log;
    {
        // The inner scope frees the find dialog while its form is still open.
        TFindDialog find(nullptr);
        find.OnFind = [&](TObject*) { log.push_back("find " + Utf16ToUtf8(find.GetFindText())); };
        ASSERT_TRUE(find.Execute());
        auto* f = dynamic_cast<TFindReplaceForm*>(TWinControl::FindControl(find.GetHandle()));
        ASSERT_TRUE(f);
        f->edtFind->SetFocus();
        TestInput::TypeText(u"hello");
        TestInput::KeyPress(VK_RETURN);
        // Enter with typed text fires OnFind with frFindNext, and frDown because the dialog's
        // default direction is down.
        EXPECT_EQ(find.GetOptions(), (TFindOptions{frFindNext, frDown}));
        // A second Execute on an open dialog succeeds and keeps the very same form.
        EXPECT_TRUE(find.Execute());
        EXPECT_EQ(TWinControl::FindControl(find.GetHandle()), f) << "the open form only comes to the front";
    }  // freed while open: its form closes
    TReplaceDialog replace(nullptr);
    replace.SetFindText(u"a");
    replace.OnReplace = [&](TObject*) {
        log.push_back("replace " + Utf16ToUtf8(replace.GetFindText()) + " " +
                      Utf16ToUtf8(replace.GetReplaceText()) +
                      (replace.GetOptions().Contains(frReplaceAll) ? " all" : ""));
    };
    replace.OnClose = [&](TObject*) { log.push_back("close"); };
    ASSERT_TRUE(replace.Execute());
    auto* f = dynamic_cast<TFindReplaceForm*>(TWinControl::FindControl(replace.GetHandle()));
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->btnReplaceAll);
    f->edtReplace->SetText(u"b");
    // Replace All fires OnReplace with frReplaceAll set, giving the log entry "replace a b all".
    click(f->btnReplaceAll);
    // CloseDialog drops the window handle at once; the close event has been logged by the time of
    // the check after the pump.
    replace.CloseDialog();
    EXPECT_FALSE(replace.HasWindow());
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"find hello", "replace a b all", "close"}));
    // Every TFindReplaceForm is gone after the pump, the find dialog's form as well.
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        EXPECT_FALSE(dynamic_cast<TFindReplaceForm*>(Screen->GetForms(i))) << "every form freed itself";
}

// Freeing a dialog when it hears that its window closed: neither the dialog
// nor the form touches the freed dialog afterwards.
TEST_F(FindReplaceFormTest, ADialogFreedByItsCloseEventIsLeftAlone) {
    InstallCommonDialogForms();
    struct Case {
        const char* name;
        bool byCode;
    };
    for (const Case& c : {Case{"closed by the user", false}, Case{"closed by CloseDialog", true}}) {
        SCOPED_TRACE(c.name);
        TFindDialog* alive = new TFindDialog(nullptr);
        // The handler clears alive before deleting, so the test can see the event ran and keeps no
        // pointer to the freed dialog.
        alive->OnClose = [&alive](TObject*) {
            TFindDialog* dialog = alive;
            alive = nullptr;
            delete dialog;
        };
        ASSERT_TRUE(alive->Execute());
        const HWND wnd = alive->GetHandle();
        auto* f = dynamic_cast<TFindReplaceForm*>(TWinControl::FindControl(wnd));
        ASSERT_TRUE(f);
        if (c.byCode) {
            alive->CloseDialog();
        } else {
            f->edtFind->SetFocus();
            TestInput::KeyPress(VK_ESCAPE);
        }
        // By the time either way of closing returns, OnClose has run and freed the dialog, so
        // nothing past here may touch it.
        EXPECT_EQ(alive, nullptr);
        Pump();
        EXPECT_FALSE(IsWindow(wnd));
    }
}

}  // namespace
}  // namespace kiv::test
