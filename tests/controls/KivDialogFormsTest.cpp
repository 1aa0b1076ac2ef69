// The font and find dialogs answered by the forms of our own: the user's
// choice reaching TKivFontDialog (Apply and OK), and the modeless find form
// telling TKivFindDialog each action, shown at its Position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KivDialogs.h"
#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/FindReplaceForm.h"
#include "platform/controls/FontDialogForm.h"
#include "platform/core/Strings.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/controls/FontTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// Fixture that gives every test fresh dialog handlers and a fixed font list: SetUp resets the
// DialogService, supplies two font families and installs the forms. TearDown resets the service
// and clears the family source so that no later test sees these families.
class KivDialogFormsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        // Two families: Arial is TrueType with two scripts, and Courier is a raster font with one
        // size. The font test expects the item at index 1 of the face list to give the name
        // "Courier".
        SetFontFamilySource([] {
            return std::vector<TFontFamilyInfo>{
                {u"Arial", TRUETYPE_FONTTYPE, false, {GB2312_CHARSET, ANSI_CHARSET}, {}, {}},
                {u"Courier", RASTER_FONTTYPE, true, {ANSI_CHARSET}, {}, {RasterFontSize(13, 0)}},
            };
        });
        // With the forms installed, an Execute with no other handler is answered by a form of our
        // own.
        InstallCommonDialogForms();
    }
    void TearDown() override {
        DialogService::Reset();
        SetFontFamilySource(nullptr);
        WindowsTest::TearDown();
    }
    // Clicks the middle of the control, then moves the test clock on 600 ms so that the next input
    // comes after that pause.
    static void click(TWinControl* Control) {
        TestInput::Click(Control->GetHandle(), TPoint{Control->GetWidth() / 2, Control->GetHeight() / 2});
        TestInput::AdvanceTime(600);
    }
};

TEST_F(KivDialogFormsTest, TheFontFormAnswersTheFontDialog) {
    TKivFontDialog font(nullptr);
    font.GetFont()->SetName(u"Arial");
    font.GetFont()->SetSize(12);
    // GB2312 is the script that the form's script box must show when it opens.
    font.GetFont()->SetCharset(GB2312_CHARSET);
    font.GetFont()->SetColor(clBlue);
    std::vector<std::string> applied;
    // Records the face name at the moment Apply fires, which proves the font was already updated
    // when the handler runs.
    font.OnApply = [&](TObject*, HWND) { applied.push_back(Utf16ToUtf8(font.GetFont()->GetName())); };
    font.OnShow = [&](TObject*) {
        // The dialog's handle is the form's window while it is shown, so FindControl on that
        // handle gives the form.
        auto* form = dynamic_cast<TFontDialogForm*>(TWinControl::FindControl(font.GetHandle()));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->cbbScript->GetText(), FontScriptName(GB2312_CHARSET)) << "the font's script";
        EXPECT_TRUE(form->btnApply->GetVisible());
        // The user picks Courier and its one size, applies, then confirms.
        form->WindowProc = [form](TMessage& m) {
            // The posted message runs the user's clicks only once the form's own message loop is
            // pumping, not inside OnShow.
            if (m.Msg == WM_USER + 7) {
                // Item 1 is the Courier row; the click lands 5 px in from its left edge, at its
                // vertical middle.
                const TRect r = form->lstFont->ItemRect(1);
                TestInput::Click(form->lstFont->GetHandle(), TPoint{r.Left + 5, (r.Top + r.Bottom) / 2});
                TestInput::AdvanceTime(600);
                // Apply and then OK, so OnApply fires exactly once, with Courier already set.
                click(form->btnApply);
                click(form->btnOK);
                return;
            }
            // Every other message goes on to the form's normal handling.
            form->WndProc(m);
        };
        PostMessage(form->GetHandle(), WM_USER + 7, 0, 0);
    };
    // True because the form was closed with OK.
    ASSERT_TRUE(font.Execute());
    EXPECT_EQ(applied, std::vector<std::string>{"Courier"});
    EXPECT_EQ(font.GetFont()->GetName(), u"Courier");
    EXPECT_EQ(font.GetFont()->GetSize(), 12) << "the size typed stays";
    // Courier's only script is ANSI, so the charset moves from GB2312 to ANSI.
    EXPECT_EQ(font.GetFont()->GetCharset(), ANSI_CHARSET) << "another face: its script is taken";
    EXPECT_EQ(font.GetFont()->GetColor(), clBlue) << "no colour picked";
    // Once the modal run has ended, the dialog no longer has a handle.
    EXPECT_EQ(font.GetHandle(), nullptr);
}

TEST_F(KivDialogFormsTest, TheFindFormTellsTheFindDialogEachAction) {
    TKivFindDialog find(nullptr);
    // The position is set before Execute, and the window's top-left corner must land exactly
    // there.
    find.SetPosition(TPoint{30, 40});
    find.SetFindText(u"old");
    std::vector<std::string> log;
    find.OnFind = [&](TObject*) {
        log.push_back("find " + Utf16ToUtf8(find.GetFindText()) +
                      (find.GetOptions().Contains(frMatchCase) ? " case" : ""));
    };
    find.OnClose = [&](TObject*) { log.push_back("close"); };
    // The find dialog is modeless: Execute returns while the form stays open, and true means it
    // was shown.
    ASSERT_TRUE(find.Execute());
    auto* form = dynamic_cast<TFindReplaceForm*>(TWinControl::FindControl(find.GetHandle()));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->edtFind->GetText(), u"old");
    TRect r;
    GetWindowRect(find.GetHandle(), r);
    EXPECT_EQ((TPoint{r.Left, r.Top}), (TPoint{30, 40})) << "shown at Position";
    // Match case is ticked before the text changes, so the single OnFind sees "new" with case.
    click(form->chkMatchCase);
    form->edtFind->SetText(u"new");
    click(form->btnFindNext);
    // Cancel closes the form: OnClose fires, IsOpen turns false and the position stays as it was.
    click(form->btnCancel);
    EXPECT_FALSE(find.IsOpen());
    EXPECT_EQ(find.GetPosition(), (TPoint{30, 40}));
    EXPECT_EQ(log, (std::vector<std::string>{"find new case", "close"}));
    // Drains the messages still queued after the form closed.
    Pump();
}

}  // namespace
}  // namespace kiv::test
