// The page-setup form behind the platform's page-setup and printer-
// properties dialogs: what it shows and what it hands back.
#include <gtest/gtest.h>

#include <memory>

#include "platform/print/PrintDialogs.h"
#include "platform/print/Printers.h"
#include "printing/PageSetupForm.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// The fixture installs one printer named Test, of kind pkImages at 96 dpi, and a hidden helper
// window whose reactions the tests set, and TearDown undoes both in reverse.
class PageSetupFormTest : public test::WindowsTest {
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
    // While the form's loop runs: Fill changes it, then OK.
    void answer(std::function<void(TfrmPageSetup&)> Fill) {
        // The reaction ignores every message but WM_USER, and it returns false while no page-setup
        // form is active, so the message then gets its normal handling.
        test::Reactions()[helper] = [Fill](UINT Msg, WPARAM, LPARAM, LRESULT&) {
            if (Msg != WM_USER) return false;
            auto* form = dynamic_cast<TfrmPageSetup*>(Screen->GetActiveForm());
            if (!form) return false;
            Fill(*form);
            // Clicking OK ends the form's loop, and the handler then writes the form's values back
            // into the request.
            form->OkButton->Click();
            return true;
        };
        // PostMessage only queues the message, so the reaction runs once the form's loop pumps
        // messages inside the handler called later.
        PostMessage(helper, WM_USER, 0, 0);
    }
    HWND helper = nullptr;
};

// The margins are in hundredths of a millimetre, so 1500 shows as 15. The top edit's 20 comes back
// as 2000, and the right edit's x leaves its 1500.
TEST_F(PageSetupFormTest, PageSetupHandsBackPaperOrientationAndMargins) {
    PAGESETUPDLG dialog;
    dialog.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    dialog.rtMargin = TRect{1500, 1500, 1500, 1500};
    answer([](TfrmPageSetup& Form) {
        EXPECT_EQ(Form.MarginEdits[0]->GetText(), u"15");
        EXPECT_GT(Form.PaperBox->GetItems()->GetCount(), 1);
        EXPECT_TRUE(Form.Portrait->GetChecked());
        Form.Landscape->SetChecked(true);
        Form.MarginEdits[1]->SetText(u"20");
        Form.MarginEdits[2]->SetText(u"x");  // not a number: kept
    });
    TDialogRequest request{TCommonDialogKind::PageSetup, nullptr, &dialog};
    ASSERT_TRUE(PageSetupFormHandler(request));
    EXPECT_EQ(dialog.rtMargin, (TRect{1500, 2000, 1500, 1500}));
    // The handler allocates the DEVMODE and DEVNAMES blocks, and the test frees both with
    // GlobalFree.
    ASSERT_NE(dialog.hDevMode, nullptr);
    const DEVMODE mode = *static_cast<DEVMODE*>(GlobalLock(dialog.hDevMode));
    GlobalUnlock(dialog.hDevMode);
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    // The paper box is not changed, so A4 comes back.
    EXPECT_EQ(mode.dmPaperSize, DMPAPER_A4);
    WideString device, driver, port;
    EXPECT_TRUE(ReadDevNames(dialog.hDevNames, device, driver, port));
    EXPECT_EQ(device, u"Test");
    GlobalFree(dialog.hDevMode);
    GlobalFree(dialog.hDevNames);
}

// The properties form reads the orientation from input, has no margin edits, and writes output
// only when OK is clicked.
TEST_F(PageSetupFormTest, PropertiesFillTheOutputModeOnlyOnOk) {
    DEVMODE input, output;
    input.dmOrientation = DMORIENT_LANDSCAPE;
    answer([](TfrmPageSetup& Form) {
        EXPECT_TRUE(Form.Landscape->GetChecked());
        EXPECT_EQ(Form.MarginEdits[0], nullptr);
        Form.Portrait->SetChecked(true);
    });
    TDocumentPropertiesRequest data{u"Test", &output, &input, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER};
    TDialogRequest request{TCommonDialogKind::PrinterSetup, nullptr, &data};
    ASSERT_TRUE(PrinterPropertiesFormHandler(request));
    EXPECT_EQ(output.dmOrientation, DMORIENT_PORTRAIT);
    // Unknown device or nothing to fill: refused without a form.
    EXPECT_EQ(DocumentProperties(nullptr, u"Nobody", &output, &input, DM_IN_PROMPT), -1);
    EXPECT_EQ(DocumentProperties(nullptr, u"Test", nullptr, &input, DM_IN_PROMPT), -1);
}

// ReadDevNames checks each offset against the block, and when it fails it leaves the output
// strings as they were.
TEST_F(PageSetupFormTest, DamagedDeviceNamesAreRefused) {
    HGLOBAL names = NewDevNames(u"Dev", u"Drv", u"Port");
    WideString device, driver, port;
    ASSERT_TRUE(ReadDevNames(names, device, driver, port));
    EXPECT_EQ(driver, u"Drv");
    auto* header = static_cast<DEVNAMES*>(GlobalLock(names));
    header->wDeviceOffset = 5000;  // past the block
    GlobalUnlock(names);
    // This marker shows that a failed read keeps the caller's value.
    device = u"kept";
    EXPECT_FALSE(ReadDevNames(names, device, driver, port));
    EXPECT_EQ(device, u"kept");
    GlobalFree(names);
    // Four bytes are less than the four WORD offsets of a DEVNAMES header, so the block is
    // refused.
    HGLOBAL tiny = GlobalAlloc(GHND, 4);
    EXPECT_FALSE(ReadDevNames(tiny, device, driver, port));
    GlobalFree(tiny);
}

}  // namespace
}  // namespace kiv
