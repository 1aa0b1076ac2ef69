// The print-setting dialog: its texts and layout, the printer list and the
// printer chosen (defaults loaded, the old one back without OK), the page
// list box, the collation picture, the printer's properties dialog, and a
// page list that is not one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/print/PrintDialogs.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Paint.h"
#include "printing/PrintSettingForm.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class PrintSettingFormTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        // Both printers have the same kind and resolution, so the tests can tell them apart only
        // by name and index; index 0 makes "First" the printer the dialog opens on.
        Printer()->SetPrinterList({TPrinterInfo{u"First", TPrinterKind::pkImages, 96, 0, 0},
                                   TPrinterInfo{u"Second", TPrinterKind::pkImages, 96, 0, 0}});
        Printer()->SetPrinterIndex(0);
        // The dialog is built after the list and index are set, so its printer box holds these two
        // names with the first selected.
        dialog = std::make_unique<TfrmPrintSetting>(nullptr);
    }
    void TearDown() override {
        // The dialog is destroyed before the printer list is reset, while the printers it was
        // built on are still there.
        dialog.reset();
        Printer()->ResetPrinterList();
        DialogService::Reset();
        test::WindowsTest::TearDown();
    }
    // The current printer's orientation.
    static short orientation() {
        WideString device, driver, port;
        HGLOBAL mode = nullptr;
        Printer()->GetPrinter(device, driver, port, mode);
        // The device mode is copied out of the locked memory, so the handle can be unlocked before
        // its orientation is read.
        DEVMODE m;
        std::memcpy(static_cast<void*>(&m), GlobalLock(mode), sizeof m);
        GlobalUnlock(mode);
        return m.dmOrientation;
    }
    // Makes the current printer landscape through a device mode of its own.
    static void landscape() {
        WideString device, driver, port;
        HGLOBAL mode = nullptr;
        Printer()->GetPrinter(device, driver, port, mode);
        // GHND zero-fills the block, so every field but the orientation set below stays zero.
        HGLOBAL copy = GlobalAlloc(GHND, sizeof(DEVMODE));
        auto* m = new (GlobalLock(copy)) DEVMODE;
        m->dmOrientation = DMORIENT_LANDSCAPE;
        GlobalUnlock(copy);
        Printer()->SetPrinter(device, driver, port, copy);
    }
    std::unique_ptr<TfrmPrintSetting> dialog;
};

TEST_F(PrintSettingFormTest, TheDialogShowsEveryTextOfItsTable) {
    EXPECT_EQ(dialog->GetClientWidth(), 485);
    EXPECT_EQ(dialog->GetClientHeight(), 234);
    EXPECT_EQ(dialog->GetPosition(), poScreenCenter);
    const struct {
        TControl* Control;
        const char16_t* Text;
    } texts[] = {
        {dialog.get(), u"打印"},
        {dialog->GroupBox1, u"打印机"},
        {dialog->Label4, u"名称"},
        {dialog->PropButton, u"属性"},
        {dialog->GroupBox2, u"页范围"},
        {dialog->RB1, u"全部"},
        {dialog->RB2, u"当前页"},
        {dialog->RB3, u"范围："},
        {dialog->GroupBox3, u"打印份数"},
        {dialog->Label1, u"打印份数："},
        {dialog->Label3, u"整理"},
        {dialog->Label5, u"打印"},
        {dialog->Button1, u"确定"},
        {dialog->Button2, u"取消"},
        {dialog->Label2, u"输入页号或页范围, 逗号分隔.例如:1,3,5-12"},
    };
    for (const auto& t : texts) EXPECT_EQ(t.Control->GetText(), WideString(t.Text));
    ASSERT_EQ(dialog->CB2->GetItems()->GetCount(), 3);
    EXPECT_EQ(dialog->CB2->GetItems()->Get(0), u"全部页");
    EXPECT_EQ(dialog->CB2->GetItems()->Get(1), u"奇数页");
    EXPECT_EQ(dialog->CB2->GetItems()->Get(2), u"偶数页");
    EXPECT_EQ(dialog->CB2->GetItemIndex(), 0);
    // The page-kind box sits 11 pixels right of the right edge of the label before it.
    EXPECT_EQ(dialog->CB2->GetLeft(), dialog->Label5->GetLeft() + dialog->Label5->GetWidth() + 11);
    EXPECT_EQ(dialog->GetFont()->GetName(), u"宋体");
    // Charset 134 is the GB2312 character set, which the dialog's Chinese texts need.
    EXPECT_EQ(dialog->GetFont()->GetCharset(), 134);
    EXPECT_TRUE(dialog->RB1->GetChecked());
    EXPECT_TRUE(dialog->CollateCB->GetChecked());
    EXPECT_EQ(dialog->E1->GetText(), u"1");
    ASSERT_EQ(dialog->CB1->GetItems()->GetCount(), 2);
    EXPECT_EQ(dialog->CB1->GetItems()->Get(1), u"Second");
    EXPECT_EQ(dialog->CB1->GetItemIndex(), 0);
    // The printer box is owner-drawn with items of a fixed height, so the dialog paints the
    // printer names itself.
    EXPECT_EQ(dialog->CB1->GetStyle(), csOwnerDrawFixed);
}

TEST_F(PrintSettingFormTest, AnotherPrinterLoadsItsDefaultsAndComesBackWithoutOk) {
    Printer()->SetPrinterIndex(1);
    landscape();
    Printer()->SetPrinterIndex(0);
    // A new dialog is built once the first printer is current again, so the first printer is the
    // one a close without OK goes back to.
    dialog = std::make_unique<TfrmPrintSetting>(nullptr);
    dialog->Show();
    dialog->SetPrinter(1);
    EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
    // The second printer was made landscape above, yet choosing it shows portrait: the choice
    // loads the driver's defaults instead of the stored mode.
    EXPECT_EQ(orientation(), DMORIENT_PORTRAIT);  // the driver's defaults, not the old mode
    // Switching to another window is no cancel.
    SendMessage(dialog->GetHandle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
    dialog->Close();
    // Closing without OK puts back the printer the dialog opened on.
    EXPECT_EQ(Printer()->GetPrinterIndex(), 0);

    // With OK the chosen printer stays.
    dialog = std::make_unique<TfrmPrintSetting>(nullptr);
    dialog->Show();
    dialog->SetPrinter(1);
    dialog->SetModalResult(mrOk);
    dialog->Close();
    EXPECT_EQ(Printer()->GetPrinterIndex(), 1);
}

TEST_F(PrintSettingFormTest, ThePageListBoxAndTheCollationPicture) {
    dialog->Show();
    Pump();
    // Giving the page edit the focus also checks the range button.
    dialog->E2->SetFocus();
    EXPECT_TRUE(dialog->RB3->GetChecked());
    // The collated picture fills the box from its top; the other sits 8 lower.
    auto firstInkRow = [&] {
        Pump();
        // Rendered pixels are in window coordinates (the caption included).
        TRect window;
        GetWindowRect(dialog->GetHandle(), window);
        const TPoint screen = dialog->PB1->ClientToScreen(TPoint{0, 0});
        // RenderedPixel takes window coordinates, so the box's screen origin is moved by the
        // window's top-left corner.
        const TPoint o{screen.X - window.Left, screen.Y - window.Top};
        for (int y = 0; y < 53; ++y)
            for (int x = 0; x < 92; ++x)
                if (RenderedPixel(dialog->GetHandle(), o.X + x, o.Y + y) != ColorToPixel(clBtnFace)) return y;
        return -1;
    };
    EXPECT_EQ(firstInkRow(), 0);
    // Clicking the label switches the check box, which then draws the other picture.
    dialog->Label3->Click();
    EXPECT_FALSE(dialog->CollateCB->GetChecked());
    EXPECT_EQ(firstInkRow(), 8);
}

TEST_F(PrintSettingFormTest, ThePropertiesDialogChangesThePrinterOnlyOnOk) {
    DWORD mode = 0;
    bool answer = false;
    // The handler writes landscape into the output mode on every call; only its answer decides
    // whether the printer takes that mode.
    DialogService::SetHandler(TCommonDialogKind::PrinterSetup, [&](TDialogRequest& Request) {
        auto* data = static_cast<TDocumentPropertiesRequest*>(Request.Data);
        mode = data->Mode;
        EXPECT_EQ(data->Device, u"First");
        data->Output->dmOrientation = DMORIENT_LANDSCAPE;
        return answer;
    });
    dialog->PropButton->Click();
    // 14 is the mode that the properties button passes on the first call.
    EXPECT_EQ(mode, 14u);
    // The handler answered false, so the landscape it wrote is dropped.
    EXPECT_EQ(orientation(), DMORIENT_PORTRAIT);
    answer = true;
    dialog->PropButton->Click();
    EXPECT_EQ(orientation(), DMORIENT_LANDSCAPE);
}

TEST_F(PrintSettingFormTest, OkWithAPageListThatIsNotOneTellsWhyAndStaysOpen) {
    dialog->Show();
    dialog->RB3->SetChecked(true);
    dialog->E2->SetText(u"1,x-3");
    dialog->SetModalResult(mrOk);
    // "x-3" is not a page range, so the dialog will not close with OK.
    EXPECT_FALSE(dialog->CloseQuery());
    // Exactly one message box gives the reason.
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Caption, u"提示");
    EXPECT_FALSE(MessageBoxService::Records()[0].Text.empty());
    dialog->E2->SetText(u"1,3-5");
    // Once the list reads as pages and ranges, OK closes the dialog.
    EXPECT_TRUE(dialog->CloseQuery());
}

}  // namespace
}  // namespace kiv
