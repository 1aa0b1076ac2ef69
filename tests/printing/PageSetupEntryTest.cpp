// The page-setup form as a person fills it: a margin reached by Tab is
// replaced by what is typed, and the margins handed back are the typed ones.
#include <gtest/gtest.h>

#include <functional>

#include "platform/print/PrintDialogs.h"
#include "platform/print/Printers.h"
#include "platform/windows/TestInput.h"
#include "printing/PageSetupForm.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class PageSetupEntryTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        Printer()->SetPrinterList({TPrinterInfo{u"Test", TPrinterKind::pkImages, 96, 0, 0}});
        helper =
            CreateWindowEx(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(helper);
        Printer()->ResetPrinterList();
        test::WindowsTest::TearDown();
    }
    HWND helper = nullptr;
};

TEST_F(PageSetupEntryTest, TabIntoAMarginAndTypeReplacesIt) {
    PAGESETUPDLG dialog;
    dialog.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    dialog.rtMargin = TRect{1500, 1500, 1500, 1500};
    bool filled = false;
    // Once the form runs its loop: each margin from the control before it,
    // a new value typed, then Enter for OK.
    test::Reactions()[helper] = [&filled](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        if (Msg != WM_USER) return false;
        auto* form = dynamic_cast<TfrmPageSetup*>(Screen->GetActiveForm());
        if (!form) return false;
        filled = true;
        const char16_t* typed[4] = {u"2", u"3", u"4", u"5"};
        for (int i = 0; i < 4; ++i) {
            TEdit* edit = form->MarginEdits[i];
            form->FindNextControl(edit, false, true, false)->SetFocus();
            TestInput::Pump();
            TestInput::KeyPress(VK_TAB);
            EXPECT_EQ(GetFocus(), edit->GetHandle()) << i;
            TestInput::TypeText(typed[i]);
            EXPECT_EQ(edit->GetText(), typed[i]) << i;
        }
        TestInput::KeyPress(VK_RETURN);
        return true;
    };
    PostMessage(helper, WM_USER, 0, 0);
    TDialogRequest request{TCommonDialogKind::PageSetup, nullptr, &dialog};
    ASSERT_TRUE(PageSetupFormHandler(request));
    EXPECT_TRUE(filled);
    // Left, top, right, bottom in hundredths of a millimetre.
    EXPECT_EQ(dialog.rtMargin, (TRect{200, 300, 400, 500}));
    GlobalFree(dialog.hDevMode);
    GlobalFree(dialog.hDevNames);
}

}  // namespace
}  // namespace kiv
