// The print preview: its texts, the page placed and scrolled, page labels
// and navigation, the preview scale and the magnifier, the wheel with its
// lock, dragging, the print zoom box, printing and page setup from the
// preview, closing (events and print zooms restored), a composite report,
// modal and modeless showing, rich cells at every print zoom of the list
// and every scale, drawn like the plain cells beside them, and word-wrapped
// plain cells showing the lines their PDF prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/KivFlatControls.h"
#include "model/CellInfo.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "printing/KivCompositePrint.h"
#include "printing/KivPreview.h"
#include "printing/KivPrint.h"
#include "printing/PrintSettingForm.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/printing/PdfReading.h"

namespace kiv {
namespace {

using namespace TestInput;

class KivPreviewTest : public test::GridTest<> {
protected:
    KivPreviewTest() : test::GridTest<>(test::GridHost::TopLevel) {}
    void SetUp() override {
        test::GridTest<>::SetUp();
        // A4 at 96 dpi: the printer page is the screen page, 793 x 1122.
        Printer()->SetPrinterList({TPrinterInfo{u"Test", TPrinterKind::pkImages, 96, 0, 0},
                                   TPrinterInfo{u"Other", TPrinterKind::pkImages, 96, 0, 0}});
        print = std::make_unique<TKivPrint>(nullptr);
        grid->SetCols(3);
        grid->SetRows(5);
        grid->OnGetPageBreak = [](TObject*, int, bool& ToBreak) { ToBreak = true; };
        print->SetKivGrid(grid.get());
        print->SetModalPreview(false);
        print->SetShowProgress(false);
    }
    void TearDown() override {
        print.reset();
        Printer()->ResetPrinterList();
        DialogService::Reset();
        test::GridTest<>::TearDown();
    }
    // A sheet of Cols x Rows printed without grid lines or forced page breaks.
    void plainSheet(int Cols, int Rows) {
        grid->OnGetPageBreak = nullptr;
        print->SetPrintGridLine(false);
        grid->SetCols(Cols);
        grid->SetRows(Rows);
    }
    // The preview of the report, shown modelessly.
    TfrmKivPreview* open() {
        print->ShowReport();
        Pump();
        return previewOf(print.get());
    }
    static TfrmKivPreview* previewOf(TComponent* Owner) {
        for (int i = Owner->GetComponentCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TfrmKivPreview*>(Owner->GetComponents(i))) return form;
        return nullptr;
    }
    // A click on a tool button, as a person gives it.
    static void clickButton(TfrmKivPreview* Form, TControl* Button) {
        Click(Form->pnlToolbar->GetHandle(),
              TPoint{Button->GetLeft() + Button->GetWidth() / 2, Button->GetTop() + Button->GetHeight() / 2});
        AdvanceTime(600);
    }
    // Picks a print zoom from the zoom box's list: the list dropped by the
    // keyboard, the item clicked.
    void pickZoom(TfrmKivPreview* Form, const WideString& Item) {
        TKivFlatComboBox* box = Form->ZoomBox;
        Click(box->GetHandle(), TPoint{5, box->GetHeight() / 2});
        KeyPress(VK_F4);
        ASSERT_TRUE(box->GetDroppedDown());
        TCustomListBox* list = box->GetListControl();
        const int index = box->GetItems()->IndexOf(Item);
        ASSERT_GE(index, 0);
        // The list opens at the zoom in force: an item out of sight is
        // brought into it with the wheel.
        for (int turn = 0; turn < 20 && list->ItemRect(index).Top < 0; ++turn)
            Wheel(list->GetHandle(), TPoint{5, 5}, WHEEL_DELTA);
        for (int turn = 0; turn < 20 && list->ItemRect(index).Bottom > list->GetClientHeight(); ++turn)
            Wheel(list->GetHandle(), TPoint{5, 5}, -WHEEL_DELTA);
        const TRect item = list->ItemRect(index);
        Click(list->GetHandle(), TPoint{item.Left + 5, (item.Top + item.Bottom) / 2});
        Pump();
        UpdateWindow(Form->PagePaint->GetHandle());
    }
    std::unique_ptr<TKivPrint> print;
};

TEST_F(KivPreviewTest, TheFormShowsItsTextsMaximisedOnPageOne) {
    TfrmKivPreview* form = open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetCaption(), u"打印预览");
    EXPECT_EQ(form->GetFont()->GetName(), u"宋体");
    EXPECT_EQ(form->GetFont()->GetSize(), 9);
    EXPECT_EQ(form->GetFont()->GetCharset(), 134);
    EXPECT_EQ(form->GetWindowState(), wsMaximized);
    EXPECT_EQ(form->GetBoundsRect(), GetWorkArea());
    EXPECT_EQ(form->ScaleItem(1)->GetCaption(), u"页宽");
    EXPECT_EQ(form->ScaleItem(2)->GetCaption(), u"全页");
    EXPECT_TRUE(form->ScaleItem(100)->GetChecked());
    EXPECT_EQ(form->btnZoom->GetCaption(), u"缩放");
    EXPECT_EQ(form->btnZoom->GetHint(), u"缩放预览");
    EXPECT_EQ(form->btnExit->GetHint(), u"退出");
    EXPECT_EQ(form->PgUp->GetHint(), u"上一页");
    EXPECT_EQ(form->ZoomBox->GetHint(), u"打印缩放比例");
    EXPECT_EQ(form->ZoomBox->GetText(), u"100%");
    EXPECT_EQ(form->PageBox->GetText(), u"1");
    EXPECT_EQ(form->lblPage->GetCaption(), u"页 1/5 ");
    EXPECT_EQ(form->GetCurrentPage(), 1);
    EXPECT_FALSE(form->btnFirst->GetEnabled());
    EXPECT_FALSE(form->btnPrior->GetEnabled());
    EXPECT_TRUE(form->btnNext->GetEnabled());
    // The A4 page, taller than the view at 100 %: only the vertical bar
    // scrolls.
    EXPECT_EQ(form->PagePaint->GetPageWidth(), PrinterWidth());
    EXPECT_EQ(form->PagePaint->GetPageHeight(), PrinterHeight());
    EXPECT_TRUE(form->VScrollBar->GetEnabled());
    EXPECT_EQ(form->VScrollBar->GetMax(), PrinterHeight() + 20 - form->PagePaint->GetClientHeight());
    EXPECT_FALSE(form->HScrollBar->GetEnabled());
    form->Close();
    Pump();
    EXPECT_EQ(previewOf(print.get()), nullptr);
}

TEST_F(KivPreviewTest, ASmallPageIsCentredWithBothBarsOff) {
    TfrmKivPreview* form = open();
    form->ScaleClick(form->ScaleItem(50));
    TPagePaint* paint = form->PagePaint;
    // Halves go to the even neighbour: 794 x 1123 gives 397 x 562.
    ASSERT_EQ(PrinterWidth(), 794);
    ASSERT_EQ(PrinterHeight(), 1123);
    EXPECT_EQ(paint->GetPageWidth(), 397);
    EXPECT_EQ(paint->GetPageHeight(), 562);
    EXPECT_FALSE(form->VScrollBar->GetEnabled());
    EXPECT_FALSE(form->HScrollBar->GetEnabled());
    const TRect page = paint->PageRect();
    EXPECT_EQ(page.Left, (paint->GetClientWidth() - 20 - 397) / 2 + 10);
    EXPECT_EQ(page.Top, (paint->GetClientHeight() - 20 - 562) / 2 + 10);
    // Grey around, white inside the black frame, the shadow below.
    Pump();
    const HWND h = paint->GetHandle();
    EXPECT_EQ(RenderedPixel(h, page.Left - 3, page.Top + 50), ColorToPixel(TColor(0x808080)));
    EXPECT_EQ(RenderedPixel(h, page.Left, page.Top + 50), ColorToPixel(clBlack));
    EXPECT_EQ(RenderedPixel(h, page.Left + 5, page.Bottom - 5), ColorToPixel(clWhite));
    EXPECT_EQ(RenderedPixel(h, page.Left + 50, page.Bottom), ColorToPixel(clBlack));
    EXPECT_EQ(RenderedPixel(h, page.Left + 50, page.Bottom + 1), ColorToPixel(TColor(0x808080)));
    // A view smaller than the page keeps the 10-pixel margin.
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 600, 400);
    form->ScaleClick(form->ScaleItem(100));
    EXPECT_EQ(paint->PageRect().Left, 10);
    EXPECT_EQ(paint->PageRect().Top, 10);
    EXPECT_TRUE(form->HScrollBar->GetEnabled());
}

TEST_F(KivPreviewTest, PagesChangeByNumberButtonsAndPageBox) {
    TfrmKivPreview* form = open();
    form->SetPageNo(2);
    EXPECT_EQ(form->lblPage->GetCaption(), u"页 2/5 ");
    EXPECT_EQ(form->PageBox->GetText(), u"2");
    for (int outside : {0, 6, -1}) {
        form->SetPageNo(outside);
        EXPECT_EQ(form->GetCurrentPage(), 2) << outside;
    }
    form->btnLast->Click();
    EXPECT_EQ(form->GetCurrentPage(), 5);
    EXPECT_FALSE(form->btnNext->GetEnabled());
    EXPECT_FALSE(form->PgDown->GetEnabled());
    form->PgUp->Click();
    EXPECT_EQ(form->GetCurrentPage(), 4);
    form->PageBox->SetText(u"3");
    form->btnGo->Click();
    EXPECT_EQ(form->GetCurrentPage(), 3);
    form->PageBox->SetText(u"x");
    form->GoPage();  // not a number: the current page again
    EXPECT_EQ(form->GetCurrentPage(), 3);
    form->btnFirst->Click();
    EXPECT_EQ(form->GetCurrentPage(), 1);
    // Page changes never repaginate.
    EXPECT_FALSE(print->GetNeedPaginate());
}

TEST_F(KivPreviewTest, FitsFollowTheViewAndTheMagnifierSwitches) {
    TfrmKivPreview* form = open();
    TPagePaint* paint = form->PagePaint;
    form->ScaleClick(form->ScaleItem(1));
    EXPECT_DOUBLE_EQ(form->GetScale(), (paint->GetClientWidth() - 20) / static_cast<double>(PrinterWidth()));
    form->ScaleClick(form->ScaleItem(2));
    EXPECT_DOUBLE_EQ(form->GetScale(),
                     (paint->GetClientHeight() - 20) / static_cast<double>(PrinterHeight()));
    // Smaller window: the whole page is fitted again.
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 700, 500);
    Pump();
    EXPECT_DOUBLE_EQ(form->GetScale(),
                     (paint->GetClientHeight() - 20) / static_cast<double>(PrinterHeight()));
    EXPECT_LT(paint->GetPageHeight(), 500);

    // The magnifier: at 100 % the cursor shrinks; a click gives the whole page.
    form->ScaleClick(form->ScaleItem(100));
    EXPECT_EQ(paint->GetCursor(), crZoomOut);
    Click(paint->GetHandle(), TPoint{100, 100});
    EXPECT_TRUE(form->ScaleItem(2)->GetChecked());
    EXPECT_EQ(paint->GetCursor(), crZoomIn);
    AdvanceTime(600);
    Click(paint->GetHandle(), TPoint{100, 100});
    EXPECT_DOUBLE_EQ(form->GetScale(), 1.0);
    EXPECT_EQ(paint->GetCursor(), crZoomOut);
    EXPECT_NE(Screen->GetCursors(crZoomIn), Screen->GetCursors(crDefault));
    // Magnifier off: the default cursor.
    clickButton(form, form->btnZoomFlag);
    EXPECT_FALSE(form->btnZoomFlag->GetDown());
    EXPECT_EQ(paint->GetCursor(), crDefault);
}

TEST_F(KivPreviewTest, TheWheelTurnsThePageAtTheBottomAndLocksForAMoment) {
    TfrmKivPreview* form = open();
    TPagePaint* paint = form->PagePaint;
    const HWND h = paint->GetHandle();
    Wheel(h, TPoint{200, 200}, -120);
    EXPECT_EQ(form->VScrollBar->GetPosition(), 30);
    form->VScrollBar->SetPosition(form->VScrollBar->GetMax());
    Wheel(h, TPoint{200, 200}, -120);
    EXPECT_EQ(form->GetCurrentPage(), 2);
    EXPECT_TRUE(form->GetWheelLocked());
    Wheel(h, TPoint{200, 200}, -120);
    EXPECT_EQ(form->VScrollBar->GetPosition(), 0);  // locked: the new page stays at its top
    AdvanceTime(300);
    EXPECT_FALSE(form->GetWheelLocked());
    Wheel(h, TPoint{200, 200}, -120);
    EXPECT_EQ(form->VScrollBar->GetPosition(), 30);
    Wheel(h, TPoint{200, 200}, 120);
    Wheel(h, TPoint{200, 200}, 120);
    EXPECT_EQ(form->GetCurrentPage(), 1);  // up at the top: the page before

    // Dragging with the magnifier off scrolls the other way round.
    clickButton(form, form->btnZoomFlag);
    Drag(h, TPoint{300, 400}, TPoint{300, 300});
    EXPECT_EQ(form->VScrollBar->GetPosition(), 100);
    EXPECT_EQ(paint->GetOffY(), 100);
    // Keys on the page.
    paint->SetFocus();
    KeyPress(VK_HOME);
    EXPECT_EQ(form->VScrollBar->GetPosition(), 0);
    KeyPress(VK_NEXT);
    EXPECT_EQ(form->VScrollBar->GetPosition(), 160);
    KeyPress(VK_END);
    EXPECT_EQ(form->VScrollBar->GetPosition(), form->VScrollBar->GetMax());
}

struct ZoomCase {
    const char* Name;
    WideString Text;
    WideString Shown;
    int PrintZoom;
};

TEST_F(KivPreviewTest, TheZoomBoxSetsThePrintZoomOrShowsItAgain) {
    TfrmKivPreview* form = open();
    form->SetPageNo(3);
    const ZoomCase cases[] = {
        {"a percentage repaginates", u"150%", u"150%", 150},
        {"letters", u"abc", u"150%", 150},
        {"letters before the sign", u"1x%", u"150%", 150},
        {"a bare number gains the sign", u"80", u"80%", 150},
        {"zero", u"0%", u"150%", 150},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form->ZoomBox->SetText(c.Text);
        WideChar enter = u'\r';
        form->ZoomKeyPress(enter);
        EXPECT_EQ(form->ZoomBox->GetText(), c.Shown);
        EXPECT_EQ(print->GetPrintZoom(), c.PrintZoom);
    }
    EXPECT_EQ(grid->GetZoom(), 150);
    EXPECT_EQ(form->GetCurrentPage(), 1);
    // Closing restores the zoom the report had and fires OnPrintFinish.
    int finished = 0;
    print->OnPrintFinish = [&](TObject* Sender) {
        EXPECT_EQ(Sender, print.get());
        ++finished;
    };
    form->Close();
    Pump();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(print->GetPrintZoom(), 100);
}

// The same through the keyboard: a click into the box, its text selected
// with Home and Shift+End, the new text typed (the box completes it from its
// items), Backspace where the completion is not wanted, Enter. After Enter
// the page has the keys again.
struct TypedZoomCase {
    const char* Name;
    WideString Typed;
    bool Backspace;
    WideString Shown;
    int PrintZoom;
};

TEST_F(KivPreviewTest, EnterInTheZoomBoxAppliesWhatWasTyped) {
    TfrmKivPreview* form = open();
    ASSERT_NE(form, nullptr);
    const TypedZoomCase cases[] = {
        {"a percentage repaginates", u"150%", false, u"150%", 150},
        {"a bare number gains the sign", u"50", true, u"50%", 150},
        {"the sign typed after it applies it", u"50%", false, u"50%", 50},
        {"letters show the zoom again", u"abc", false, u"50%", 50},
        {"zero shows the zoom again", u"0%", false, u"50%", 50},
    };
    for (const TypedZoomCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomEdit* edit = form->ZoomBox->GetEditControl();
        ASSERT_NE(edit, nullptr);
        Click(edit->GetHandle(), TPoint{5, 5});
        AdvanceTime(600);  // no double click with the next case's click
        ASSERT_EQ(GetFocus(), edit->GetHandle());
        KeyPress(VK_HOME);
        KeyPress(VK_END, ssShift);
        TypeText(c.Typed);
        if (c.Backspace) KeyPress(VK_BACK);
        KeyPress(VK_RETURN);
        Pump();
        EXPECT_EQ(form->ZoomBox->GetText(), c.Shown);
        EXPECT_EQ(print->GetPrintZoom(), c.PrintZoom);
        EXPECT_EQ(GetFocus(), form->PagePaint->GetHandle());
    }
    EXPECT_EQ(grid->GetZoom(), 50);
}

TEST_F(KivPreviewTest, WithoutPrintersPrintAndPageSetupOnlyTellSo) {
    TfrmKivPreview* form = open();
    Printer()->SetPrinterList({});
    form->PrintClick();
    form->PageSetupClick();
    const auto& boxes = MessageBoxService::Records();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.Text, u"目前没有安装打印机");
        EXPECT_EQ(box.Caption, u"提示");
        EXPECT_EQ(box.Flags, 64u);
    }
    EXPECT_TRUE(DialogService::Requests().empty());
}

TEST_F(KivPreviewTest, PrintingFromThePreviewTakesTheDialogsChoicesAndKeepsTheScale) {
    TfrmKivPreview* form = open();
    form->ScaleClick(form->ScaleItem(50));
    std::vector<int> printed;
    print->OnBeforePrintPage = [&](TObject*, int Page, int) { printed.push_back(Page); };
    // The dialog answers through a window that is told to while its loop runs.
    const HWND helper =
        CreateWindowEx(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    test::Reactions()[helper] = [](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        if (Msg != WM_USER) return false;
        auto* dialog = dynamic_cast<TfrmPrintSetting*>(Screen->GetActiveForm());
        if (!dialog) return false;
        EXPECT_EQ(dialog->GetClientWidth(), 485);
        EXPECT_EQ(dialog->GetClientHeight(), 234);
        EXPECT_EQ(dialog->GetCaption(), u"打印");
        dialog->RB3->SetChecked(true);
        dialog->E2->SetText(u"2-3");
        dialog->UpDown1->SetPosition(2);
        dialog->CollateCB->SetChecked(false);
        dialog->Button1->Click();
        return true;
    };
    PostMessage(helper, WM_USER, 0, 0);
    form->PrintClick();
    EXPECT_EQ(printed, (std::vector<int>{2, 2, 3, 3}));
    EXPECT_EQ(print->Copies, 2);
    EXPECT_FALSE(print->Collate);
    EXPECT_EQ(print->PrintRange, u"2-3");
    EXPECT_DOUBLE_EQ(print->GetScaleX(), 0.5);
    EXPECT_DOUBLE_EQ(print->GetScaleY(), 0.5);
    DestroyWindow(helper);
}

TEST_F(KivPreviewTest, PageSetupGoesThroughTheDialogService) {
    TfrmKivPreview* form = open();
    PAGESETUPDLG seen;
    DialogService::SetHandler(TCommonDialogKind::PageSetup, [&](TDialogRequest& Request) {
        auto* dialog = static_cast<PAGESETUPDLG*>(Request.Data);
        seen = *dialog;
        dialog->rtMargin = TRect{1000, 2000, 1049, 2551};
        // Landscape A5 from the dialog, on the other printer.
        HGLOBAL mode = GlobalAlloc(GHND, sizeof(DEVMODE));
        auto* m = new (GlobalLock(mode)) DEVMODE;
        m->dmOrientation = DMORIENT_LANDSCAPE;
        m->dmPaperSize = DMPAPER_A5;
        m->dmPaperWidth = 1480;
        m->dmPaperLength = 2100;
        GlobalUnlock(mode);
        dialog->hDevMode = mode;
        dialog->hDevNames = NewDevNames(u"Other", u"", u"");
        return true;
    });
    form->PageSetupClick();
    EXPECT_EQ(seen.Flags, PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS);
    EXPECT_EQ(seen.rtMargin, (TRect{1500, 1500, 1500, 1500}));
    EXPECT_EQ(seen.lStructSize, 84u);
    EXPECT_EQ(seen.hwndOwner, form->ScrollBox1->GetHandle());
    EXPECT_EQ(Printer()->GetPrinters()[static_cast<size_t>(Printer()->GetPrinterIndex())], u"Other");
    EXPECT_EQ(print->GetOrientation(), poLandscape);
    EXPECT_EQ(print->GetPageSize(), DMPAPER_A5);
    EXPECT_EQ(print->GetPageMargins().GetLeft(), 10);
    EXPECT_EQ(print->GetPageMargins().GetTop(), 20);
    EXPECT_EQ(print->GetPageMargins().GetRight(), 10);   // 10.49 mm
    EXPECT_EQ(print->GetPageMargins().GetBottom(), 26);  // 25.51 mm
    EXPECT_EQ(form->GetCurrentPage(), 1);
    // Landscape A5 at 96 dpi is wider than tall.
    EXPECT_GT(form->PagePaint->GetPageWidth(), form->PagePaint->GetPageHeight());
}

TEST_F(KivPreviewTest, ACompositeReportPreviewsItsPagesAndRestoresEveryZoom) {
    auto second = std::make_unique<TKivPrint>(nullptr);
    second->SetKivGrid(grid.get());
    second->SetPrintZoom(80);
    print->SetPrintZoom(100);
    TKivCompositePrint composite(nullptr);
    composite.AddReport(print.get());
    composite.AddReport(second.get());
    composite.SetModalPreview(false);
    composite.SetDisablePrint(true);
    composite.ShowReport();
    Pump();
    TfrmKivPreview* form = previewOf(&composite);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->btnPrint->GetEnabled());
    const int pages = form->GetCachedPageCount();
    EXPECT_GE(pages, 6);
    form->SetPageNo(pages);
    EXPECT_EQ(form->GetPrint(pages), second.get());
    EXPECT_EQ(form->GetPrint(1), print.get());
    form->ZoomBox->SetText(u"150%");
    form->ZoomSelect();
    EXPECT_EQ(print->GetPrintZoom(), 150);
    EXPECT_EQ(second->GetPrintZoom(), 150);
    form->Close();
    Pump();
    EXPECT_EQ(print->GetPrintZoom(), 100);
    EXPECT_EQ(second->GetPrintZoom(), 80);
    EXPECT_EQ(previewOf(&composite), nullptr);
}

TEST_F(KivPreviewTest, AModalPreviewIsFreedWhenItCloses) {
    print->SetModalPreview(true);
    const HWND helper =
        CreateWindowEx(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    bool wasModal = false;
    test::Reactions()[helper] = [&](UINT Msg, WPARAM, LPARAM, LRESULT&) {
        if (Msg != WM_USER) return false;
        TfrmKivPreview* form = previewOf(print.get());
        if (!form) return false;
        wasModal = (form->GetFormState() & fsModal) != 0;
        form->btnExit->Click();
        return true;
    };
    PostMessage(helper, WM_USER, 0, 0);
    print->ShowReport();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(previewOf(print.get()), nullptr);
    EXPECT_FALSE(print->Terminated);
    DestroyWindow(helper);
}

TEST_F(KivPreviewTest, ARichCellShowsItsTextAtEveryZoomOfTheList) {
    // A rich cell beside a plain one: whichever print zoom is picked from
    // the zoom box's list, the preview page shows the rich text (red) as it
    // shows the plain text (black) beside it.
    grid->SetColWidth(0, 300);
    grid->SetColWidth(1, 120);
    grid->SetRowHeight(0, 40);
    TCellInfo* rich = grid->Cells(0, 0);
    rich->SetCellType(ctRichEdit);
    rich->SetRichText(
        u"{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs20 Remarks: payment on delivery; "
        u"returns accepted within seven days.}");
    grid->Cells(0, 1)->SetText(u"plain text");
    TfrmKivPreview* form = open();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char16_t* Item;
        int PrintZoom;
    };
    const Case cases[] = {{u"50%", 50}, {u"70%", 70}, {u"90%", 90}, {u"100%", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PrintZoom);
        pickZoom(form, c.Item);
        ASSERT_EQ(print->GetPrintZoom(), c.PrintZoom);
        // Text pixels on the page: red from the rich cell, black from the plain one.
        TCanvas pixels(GetBackingSurface(form->PagePaint->GetHandle()));
        const TRect page = form->PagePaint->PageRect();
        int red = 0, black = 0;
        for (int y = page.Top + 1; y < std::min(page.Bottom, page.Top + 200); ++y)
            for (int x = page.Left + 1; x < page.Right - 1; ++x) {
                const TColor p = pixels.GetPixel(x, y);
                const int r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
                if (r > 180 && g < 110 && b < 110) ++red;
                if (r < 160 && g < 160 && b < 160) ++black;
            }
        EXPECT_GT(red, 20) << "the rich text";
        EXPECT_GT(black, 20) << "the plain text";
    }
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// The lines of text on a preview page printed without grid lines, top to
// bottom: runs of pixel rows holding ink, with the box and the tones of it.
struct TInkBand {
    int Top = 0, Bottom = 0;
    int Left = INT_MAX, Right = INT_MIN;
    long Darkness = 0;  // the sum of 255 - luminance
    int Solid = 0;      // pixels darker than 96
    int Grey = 0;       // pixels between 96 and 224: the edges of strokes
};

std::vector<TInkBand> inkBands(TCanvas& Pixels, const TRect& Page) {
    std::vector<TInkBand> bands;
    bool inBand = false;
    for (int y = Page.Top + 2; y < Page.Bottom - 2; ++y) {
        TInkBand row{y, y + 1};
        for (int x = Page.Left + 2; x < Page.Right - 2; ++x) {
            const TColor p = Pixels.GetPixel(x, y);
            const int l = ((p & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + ((p >> 16) & 0xFF) * 11) / 100;
            if (l >= 224) continue;
            row.Left = std::min(row.Left, x);
            row.Right = std::max(row.Right, x + 1);
            row.Darkness += 255 - l;
            row.Solid += l < 96;
            row.Grey += l >= 96;
        }
        const bool ink = row.Darkness > 0;
        if (ink && !inBand) bands.push_back(TInkBand{y, y});
        inBand = ink;
        if (!ink) continue;
        TInkBand& band = bands.back();
        band.Bottom = y + 1;
        band.Left = std::min(band.Left, row.Left);
        band.Right = std::max(band.Right, row.Right);
        band.Darkness += row.Darkness;
        band.Solid += row.Solid;
        band.Grey += row.Grey;
    }
    return bands;
}

TEST_F(KivPreviewTest, ARichCellIsDrawnLikeThePlainCellBelowItAtEveryZoom) {
    // The same line as a rich cell and, below it, as a plain cell of the
    // same font (Arial 9 pt, as on the demo invoice).  Whatever print zoom
    // is picked from the list, and at the preview's own scales, the rich
    // line on the preview page has the size and the tones of the plain one:
    // text drawn at the size shown, not a picture of it stretched without
    // smoothing (strokes lost when shrunk, blocks when grown) nor one left
    // at the page's size.
    plainSheet(5, 2);
    for (int c = 0; c < 5; ++c) grid->SetColWidth(c, 90);
    const WideString text(u"Remarks: payment on delivery; returns accepted within seven days.");
    for (int r = 0; r < 2; ++r) {
        grid->SetRowHeight(r, 40);
        TCellInfo* cell = grid->Cells(r, 0);
        cell->SetCols(5);
        if (r == 0) {
            cell->SetCellType(ctRichEdit);
            cell->SetRichText(u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs18 " + text + u"}");
        } else {
            cell->SetText(text);
            cell->GetFont()->SetName(u"Arial");
            cell->GetFont()->SetSize(9);
        }
    }
    TfrmKivPreview* form = open();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char* Name;
        int Zoom;      // picked from the print zoom box's list
        int Scale;     // the preview's own scale
        double Tones;  // how far the rich line's tones may stray from the plain one's
        double Width;  // and its width
    };
    // Away from print zoom 100 both lines are text drawn in the same font at
    // the size shown, and their tones agree closely; at 100 the rich line is
    // drawn in its exact size, the plain one in a font rounded to whole
    // pixels, and on a scaled preview that rounding is coarser.
    const Case cases[] = {
        {"print zoom 50", 50, 100, 0.05, 0.06},   {"print zoom 70", 70, 100, 0.05, 0.06},
        {"print zoom 90", 90, 100, 0.05, 0.06},   {"print zoom 100", 100, 100, 0.1, 0.06},
        {"print zoom 150", 150, 100, 0.05, 0.06}, {"preview at 200 %", 100, 200, 0.25, 0.06},
        {"preview at 50 %", 100, 50, 0.5, 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        form->ScaleClick(form->ScaleItem(c.Scale));
        pickZoom(form, IntToStr(c.Zoom) + u"%");
        ASSERT_EQ(print->GetPrintZoom(), c.Zoom);
        TCanvas pixels(GetBackingSurface(form->PagePaint->GetHandle()));
        const std::vector<TInkBand> bands = inkBands(pixels, form->PagePaint->PageRect());
        ASSERT_EQ(bands.size(), 2u) << "one line of each cell";
        const TInkBand& rich = bands[0];
        const TInkBand& plain = bands[1];
        EXPECT_NEAR(rich.Bottom - rich.Top, plain.Bottom - plain.Top, 2);
        EXPECT_NEAR(rich.Right - rich.Left, plain.Right - plain.Left, c.Width * (plain.Right - plain.Left));
        EXPECT_NEAR(rich.Darkness, plain.Darkness, c.Tones * plain.Darkness);
        EXPECT_NEAR(rich.Solid, plain.Solid, c.Tones * plain.Solid + 10);
        EXPECT_NEAR(rich.Grey, plain.Grey, c.Tones * plain.Grey + 10);
    }
}

// ---- Rich lines against their PDF ----

// Ink on a page: text of any colour, lines of grey, the thin strokes of a
// small font; not the faintest edges.
bool inkOnPage(TColor C) {
    return ((C & 0xFF) * 30 + ((C >> 8) & 0xFF) * 59 + ((C >> 16) & 0xFF) * 11) / 100 < 192;
}

// Where one word ends and the next begins along a line of text: the last
// column with ink in rows [Top, Bottom) left of Middle (the middle of the
// space between them), and the first one right of it, looked for from From
// to To.
struct TWordEdges {
    int End = INT_MIN;
    int Start = INT_MAX;
};

template <class Ink>
TWordEdges wordEdges(const Ink& InkAt, int From, int Middle, int To, int Top, int Bottom) {
    TWordEdges edges;
    for (int x = From; x < To; ++x)
        for (int y = Top; y < Bottom; ++y)
            if (InkAt(x, y)) {
                if (x < Middle) edges.End = x;
                if (x >= Middle) edges.Start = std::min(edges.Start, x);
                break;
            }
    return edges;
}

// The report printed to PDF files on a printer of 600 dpi, on a landscape
// page without margins (so that a page's pixels at 96 dpi are the preview
// page's at scale 100), each file removed at the end.
class TPdfPrints {
public:
    explicit TPdfPrints(TKivPrint& APrint) : Print(APrint) {
        Printer()->SetPrinterList({TPrinterInfo{u"Pdf", TPrinterKind::pkPdf, 600, 0, 0}});
        Print.SetOrientation(poLandscape);
        TPageMargins none;
        none.SetLeft(0);
        none.SetTop(0);
        none.SetRight(0);
        none.SetBottom(0);
        Print.SetPageMargins(none);
        Print.SetHorzAutoCenter(false);
    }
    ~TPdfPrints() {
        for (const auto& [zoom, file] : Files) std::filesystem::remove(file);
    }
    TPdfPrints(const TPdfPrints&) = delete;
    TPdfPrints& operator=(const TPdfPrints&) = delete;
    // The report at a print zoom, printed once.
    const std::string& At(int Zoom) {
        auto found = Files.find(Zoom);
        if (found != Files.end()) return found->second;
        const std::string file =
            // The process's own name: another test run (the other build's) may
            // print at the same time.
            (std::filesystem::temp_directory_path() /
             ("kiv_preview_" + std::to_string(getpid()) + "_" + std::to_string(Zoom) + ".pdf"))
                .string();
        const int old = Print.GetPrintZoom();
        Print.SetPrintZoom(Zoom);
        Printer()->SetFileName(WideString(file.begin(), file.end()));
        Print.PrintReport();
        Print.SetPrintZoom(old);
        return Files.emplace(Zoom, file).first->second;
    }

private:
    TKivPrint& Print;
    std::map<int, std::string> Files;
};

// The widest run of columns without ink in rows [Top, Bottom) between the
// first and the last column with ink in [Left, Right): a gap inside a word.
template <class Ink>
int widestGapInside(const Ink& InkAt, int Left, int Right, int Top, int Bottom) {
    int widest = 0, run = 0;
    bool inked = false;
    for (int x = Left; x < Right; ++x) {
        bool ink = false;
        for (int y = Top; y < Bottom && !ink; ++y) ink = InkAt(x, y);
        if (ink) {
            if (inked) widest = std::max(widest, run);
            inked = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return widest;
}

// The longest run of ink along one row of [Box], in columns.
template <class Ink>
int longestInkRun(const Ink& InkAt, const TRect& Box) {
    int longest = 0;
    for (int y = Box.Top; y < Box.Bottom; ++y)
        for (int x = Box.Left, run = 0; x < Box.Right; ++x) {
            run = InkAt(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

// The box of the ink in Box.
template <class Ink>
TRect inkBox(const Ink& InkAt, const TRect& Box) {
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = Box.Top; y < Box.Bottom; ++y)
        for (int x = Box.Left; x < Box.Right; ++x)
            if (InkAt(x, y))
                box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                            std::max(box.Bottom, y + 1)};
    return box;
}

TEST_F(KivPreviewTest, RichLinesSitWhereTheirPdfHasThemAtEveryZoomAndScale) {
    // Rich cells printed to a PDF and previewed at each print zoom of the
    // list (picked by clicks) and at each of the preview's scales:
    //  - a line as on the demo invoice (9 pt, one word bold and red), in
    //    SimSun and in Arial, and a line with a Hebrew word (its letters
    //    go right to left, each placed on its own): around each space, where the previous word's
    //    ink ends and the next one's begins in the preview is where the
    //    PDF, drawn at the preview's scale, has them, and the gap between
    //    them is the PDF's within less than a space.  Words played in fonts
    //    of the size shown, each as wide as that font makes it, ran into the
    //    next ("Paymenton") or stood apart;
    //  - underlined words and struck-out words: the lines run unbroken
    //    under and through them, spaces included, as in the PDF (they broke
    //    at every space);
    //  - a picture: its frame is where the PDF has it, all four sides drawn
    //    (its one-pixel sides were scaled as fills, and some rounded away).
    // Positions are laid out in whole pixels of the screen at print zoom
    // 100, so each may be half of one of those off, as shown, and the ink
    // of a glyph's edge falls a pixel either way in two rasterisers.
    TPdfPrints pdf(*print);
    // A narrow first column keeps the cells off the page's border.
    constexpr int Inset = 10, CellWidth = 200, RowHeight = 30;
    plainSheet(5, 5);
    grid->SetColWidth(0, Inset);
    for (int c = 1; c < 5; ++c) grid->SetColWidth(c, CellWidth / 4);
    const WideString head(
        u"{\\rtf1\\ansi{\\fonttbl{\\f0 SimSun;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\fs18 ");
    const WideString line(u"Payment on delivery; returns {\\b\\cf1 accepted} within}");
    const WideString texts[] = {u"\\f0 " + line, u"\\f1 " + line,
                                u"\\f1 {\\ul underlined words} and {\\strike struck out}}",
                                u"{\\pict\\wmetafile8\\picw10\\pich10 0100}}",
                                u"\\f1 Hebrew: \\u1513?\\u1500?\\u1493?\\u1501? and so on}"};
    for (int r = 0; r < 5; ++r) {
        grid->SetRowHeight(r, RowHeight);
        TCellInfo* cell = grid->Cells(r, 1);
        cell->SetCols(4);
        cell->SetCellType(ctRichEdit);
        cell->SetRichText(head + texts[r]);
    }
    TfrmKivPreview* form = open();
    ASSERT_NE(form, nullptr);
    // The zooms of the list from 50 % up at every scale of the preview (the
    // last two fit the page's width and the whole page), wherever the lines
    // show at half their size or more: smaller, a space is narrower than a
    // pixel and neither picture tells the words apart.  (At 25 % and 10 %
    // the cell's text margin truncates to nothing and the PDF itself cuts
    // the first column of the text's pixels.)
    for (int scale : {100, 200, 150, 50, 1, 2})
        for (int zoom : {500, 200, 150, 100, 90, 80, 70, 60, 50}) {
            form->ScaleClick(form->ScaleItem(scale));
            const double z = zoom / 100.0, s = form->GetScale();
            if (z * s < 0.5) continue;
            SCOPED_TRACE(testing::Message() << "print zoom " << zoom << ", preview at " << s * 100 << " %");
            pickZoom(form, IntToStr(zoom) + u"%");
            ASSERT_EQ(print->GetPrintZoom(), zoom);
            const std::vector<test::TPdfWord> words = test::pdfWords(pdf.At(zoom));
            const test::TPdfRaster paper(pdf.At(zoom), 96 * s, 1,
                                         TRect{0, 0, static_cast<int>((Inset + CellWidth + 10) * z * s),
                                               static_cast<int>(5 * RowHeight * z * s)});
            const TRect page = form->PagePaint->PageRect();
            // What shows of the page, in the page's pixels.
            const TRect shown{0, 0, form->PagePaint->GetClientWidth() - page.Left,
                              form->PagePaint->GetClientHeight() - page.Top};
            const auto inView = [&](const TRect& R) {
                return R.Right <= shown.Right && R.Bottom <= shown.Bottom;
            };
            TCanvas pixels(GetBackingSurface(form->PagePaint->GetHandle()));
            const auto previewInk = [&](int X, int Y) {
                return inkOnPage(pixels.GetPixel(page.Left + X, page.Top + Y));
            };
            const auto paperInk = [&](int X, int Y) { return inkOnPage(paper.At(X, Y)); };
            const auto row = [&](const test::TPdfWord& W) {
                return static_cast<int>((W.Top + W.Bottom) / 2 / (RowHeight * z));
            };
            const double rounding = 2 + 0.75 * z * s;

            // The spaces of the first two lines and the last.
            int spaces = 0;
            for (size_t k = 0; k + 1 < words.size(); ++k) {
                const test::TPdfWord &a = words[k], &b = words[k + 1];
                if ((row(a) > 1 && row(a) != 4) || row(b) != row(a) || std::fabs(a.Top - b.Top) > 1) continue;
                const TRect span{static_cast<int>(std::floor(a.Left * s)),
                                 static_cast<int>(std::floor(std::min(a.Top, b.Top) * s)),
                                 static_cast<int>(std::ceil(b.Right * s)),
                                 static_cast<int>(std::ceil(std::max(a.Bottom, b.Bottom) * s))};
                if (!inView(span)) continue;
                SCOPED_TRACE(a.Text + " | " + b.Text);
                const double space = (b.Left - a.Right) * s;
                const int middle = static_cast<int>(std::lround((a.Right + b.Left) / 2 * s));
                const TWordEdges want =
                    wordEdges(paperInk, span.Left, middle, span.Right, span.Top, span.Bottom);
                const TWordEdges got =
                    wordEdges(previewInk, span.Left, middle, span.Right, span.Top, span.Bottom);
                ASSERT_LT(want.End, want.Start) << "the PDF's space";
                EXPECT_NEAR(got.End, want.End, rounding);
                EXPECT_NEAR(got.Start, want.Start, rounding);
                // Where a space shows two pixels wide or more.
                if (space >= 2) {
                    EXPECT_LT(std::abs((got.Start - got.End) - (want.Start - want.End)), space);
                }
                ++spaces;
            }
            EXPECT_GE(spaces, 2);

            // The letters of each word of the first two lines: no gap
            // inside a word more than two pixels wider than the PDF's there.
            for (const test::TPdfWord& w : words) {
                const TRect box{
                    static_cast<int>(std::floor(w.Left * s)), static_cast<int>(std::floor(w.Top * s)),
                    static_cast<int>(std::ceil(w.Right * s)), static_cast<int>(std::ceil(w.Bottom * s))};
                if (row(w) > 1 || !inView(box)) continue;
                const int want = widestGapInside(paperInk, box.Left, box.Right, box.Top, box.Bottom);
                const int got = widestGapInside(previewInk, box.Left, box.Right, box.Top, box.Bottom);
                EXPECT_LE(got, want + 2) << w.Text;
            }

            // The underline and the strike-out of the third line, each as
            // long in the preview as in the PDF.
            for (const auto& [first, last] : {std::pair{"underlined", "words"}, std::pair{"struck", "out"}}) {
                const auto find = [&](const char* Text) {
                    return std::find_if(words.begin(), words.end(), [&](const test::TPdfWord& W) {
                        return row(W) == 2 && W.Text == Text;
                    });
                };
                const auto a = find(first), b = find(last);
                ASSERT_NE(a, words.end()) << first;
                ASSERT_NE(b, words.end()) << last;
                const TRect span{static_cast<int>(std::floor(a->Left * s)) - 2,
                                 static_cast<int>(std::floor(a->Top * s)),
                                 static_cast<int>(std::ceil(b->Right * s)) + 2,
                                 static_cast<int>(std::ceil(b->Bottom * s)) + 2};
                if (!inView(span)) continue;
                const int want = longestInkRun(paperInk, span);
                ASSERT_GT(want, (b->Right - a->Left) * s * 0.9) << first << ": the PDF's line";
                EXPECT_NEAR(longestInkRun(previewInk, span), want, 2 * rounding) << first;
            }

            // The picture's frame in the fourth cell, a hairline in the PDF:
            // read there at the printer's resolution.
            const auto fourth = [z](double Unit) {
                return TRect{static_cast<int>(Inset * z * Unit),
                             static_cast<int>(3 * RowHeight * z * Unit) + 1,
                             static_cast<int>((Inset + CellWidth) * z * Unit),
                             static_cast<int>(4 * RowHeight * z * Unit)};
            };
            if (!inView(fourth(s))) continue;
            constexpr double Fine = 600 / 96.0;
            const test::TPdfRaster fine(pdf.At(zoom), 600, 1, fourth(Fine));
            const TRect frame = inkBox([&](int X, int Y) { return inkOnPage(fine.At(X, Y)); }, fourth(Fine));
            ASSERT_LT(frame.Left, frame.Right) << "the PDF's frame";
            const double k = s / Fine;
            const TRect got = inkBox(previewInk, fourth(s));
            EXPECT_NEAR(got.Left, frame.Left * k, rounding);
            EXPECT_NEAR(got.Top, frame.Top * k, rounding);
            EXPECT_NEAR(got.Right, frame.Right * k, rounding);
            EXPECT_NEAR(got.Bottom, frame.Bottom * k, rounding);
            int left = 0, right = 0, top = 0, bottom = 0;
            for (int y = got.Top; y < got.Bottom; ++y) {
                left += previewInk(got.Left, y);
                right += previewInk(got.Right - 1, y);
            }
            for (int x = got.Left; x < got.Right; ++x) {
                top += previewInk(x, got.Top);
                bottom += previewInk(x, got.Bottom - 1);
            }
            EXPECT_EQ(left, got.Bottom - got.Top) << "the left side";
            EXPECT_EQ(right, got.Bottom - got.Top) << "the right side";
            EXPECT_EQ(top, got.Right - got.Left) << "the top";
            EXPECT_EQ(bottom, got.Right - got.Left) << "the bottom";
        }
}

// ---- Wrapped plain lines against their PDF ----

// The lines of the words pdftotext found with their middle inside Box
// (pixels at 96 dpi), top to bottom, each with its words left to right.
std::vector<std::vector<test::TPdfWord>> pdfLines(const std::vector<test::TPdfWord>& Words,
                                                  const TRect& Box) {
    std::vector<test::TPdfWord> inside;
    for (const test::TPdfWord& w : Words) {
        const double x = (w.Left + w.Right) / 2, y = (w.Top + w.Bottom) / 2;
        if (x >= Box.Left && x < Box.Right && y >= Box.Top && y < Box.Bottom) inside.push_back(w);
    }
    std::sort(inside.begin(), inside.end(),
              [](const test::TPdfWord& A, const test::TPdfWord& B) { return A.Top < B.Top; });
    std::vector<std::vector<test::TPdfWord>> lines;
    for (const test::TPdfWord& w : inside) {
        if (lines.empty() || w.Top > lines.back().front().Top + 0.5) lines.emplace_back();
        lines.back().push_back(w);
    }
    for (auto& line : lines)
        std::sort(line.begin(), line.end(),
                  [](const test::TPdfWord& A, const test::TPdfWord& B) { return A.Left < B.Left; });
    return lines;
}

TEST_F(KivPreviewTest, WrappedPlainLinesAreThePdfsAtEveryZoomAndScale) {
    // A plain word-wrapped cell that its text nearly fills, in the grid's
    // own font, printed to a PDF and previewed at every print zoom of the
    // list (picked by clicks) and every scale of the preview: the preview
    // shows the lines the PDF prints, from "alpha beta" to "END", each
    // where the PDF has it and as long, and the words of the first line and
    // the last where the PDF has them.  The preview laid the text out in a
    // font rounded to its own pixels, which wrapped it into other lines (at
    // 50 % a size larger: fewer words to a line and more lines than the
    // cell holds, centred so that the first and the last fell outside it);
    // laid out as the printer lays it out but played in such a font, each
    // line came out longer or shorter than the PDF's (at 100 % a pixel a
    // word longer, its last letters cut at the cell's edge).
    TPdfPrints pdf(*print);
    // The cell fits the page at 500 %, a narrow row and column keeping it
    // off the page's border.
    constexpr int Inset = 10, CellWidth = 200, CellHeight = 140;
    plainSheet(2, 2);
    grid->SetColWidth(0, Inset);
    grid->SetRowHeight(0, Inset);
    grid->SetColWidth(1, CellWidth);
    grid->SetRowHeight(1, CellHeight);
    // Nine lines on paper at every zoom.
    const char* const greek[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"};
    std::string text;
    for (int i = 0; text.size() < 320; ++i) text += std::string(greek[i % 7]) + " ";
    text += "END";
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetWordWrap(true);
    cell->SetText(WideString(text.begin(), text.end()));
    TfrmKivPreview* form = open();
    ASSERT_NE(form, nullptr);

    // Every zoom of the list at every scale of the preview (the last two
    // fit the page's width and the whole page) where the cell shows whole
    // and its text at two pixels to the em or more: smaller, neither
    // picture's pixels tell a line's ends.
    const TStrings* zooms = form->ZoomBox->GetItems();
    std::map<int, std::vector<test::TPdfWord>> words;  // of the PDF at each zoom
    for (int scale : {100, 200, 150, 50, 10, 1, 2})
        for (int item = 0; item < zooms->GetCount(); ++item) {
            form->ScaleClick(form->ScaleItem(scale));
            const WideString zoomText = zooms->GetStrings(item);
            const int zoom = StrToInt(zoomText.substr(0, zoomText.size() - 1));
            const double z = zoom / 100.0, s = form->GetScale();
            if (z * s < 0.2) continue;
            SCOPED_TRACE(testing::Message()
                         << "print zoom " << zoom << ", preview at " << std::lround(s * 100) << " %");
            pickZoom(form, zoomText);
            ASSERT_EQ(print->GetPrintZoom(), zoom);

            const TRect cellBox{static_cast<int>(Inset * z), static_cast<int>(Inset * z),
                                static_cast<int>(std::ceil((Inset + CellWidth) * z)),
                                static_cast<int>(std::ceil((Inset + CellHeight) * z))};
            auto read = words.find(zoom);
            if (read == words.end()) read = words.emplace(zoom, test::pdfWords(pdf.At(zoom))).first;
            const auto lines = pdfLines(read->second, cellBox);
            ASSERT_GE(lines.size(), 2u) << "the PDF's lines";
            ASSERT_EQ(lines.front().front().Text, "alpha");
            ASSERT_EQ(lines.back().back().Text, "END");
            // The cell on both pictures, in the page's pixels at the preview's scale.
            const TRect box{static_cast<int>(cellBox.Left * s), static_cast<int>(cellBox.Top * s),
                            static_cast<int>(std::ceil(cellBox.Right * s)) + 1,
                            static_cast<int>(std::ceil(cellBox.Bottom * s)) + 1};
            const TRect page = form->PagePaint->PageRect();
            if (page.Left + box.Right > form->PagePaint->GetClientWidth() ||
                page.Top + box.Bottom > form->PagePaint->GetClientHeight())
                continue;
            const test::TPdfRaster paper(pdf.At(zoom), 96 * s, 1, box);
            TCanvas pixels(GetBackingSurface(form->PagePaint->GetHandle()));
            const auto previewInk = [&](int X, int Y) {
                return inkOnPage(pixels.GetPixel(page.Left + X, page.Top + Y));
            };
            const auto paperInk = [&](int X, int Y) { return inkOnPage(paper.At(X, Y)); };
            // The cell's corner lies within a pixel of the PDF's on the
            // preview's pixels, and a glyph's edge falls a pixel either way
            // in two rasterisers.
            constexpr double Rounding = 3;

            // The block: nothing above its first line or below its last.
            const TRect want = inkBox(paperInk, box);
            ASSERT_LT(want.Left, want.Right) << "the PDF's text";
            const TRect got = inkBox(previewInk, box);
            EXPECT_NEAR(got.Left, want.Left, Rounding);
            EXPECT_NEAR(got.Top, want.Top, Rounding);
            EXPECT_NEAR(got.Right, want.Right, Rounding);
            EXPECT_NEAR(got.Bottom, want.Bottom, Rounding);

            // Every line of the PDF where the PDF has it, as long: the ink
            // along the middle of the line, clear of its neighbours'
            // ascenders and descenders.
            for (size_t k = 0; k < lines.size(); ++k) {
                const double top = lines[k].front().Top, height = lines[k].front().Bottom - top;
                const int middle = static_cast<int>(std::floor((top + height * 0.4) * s));
                const TRect band{box.Left, middle, box.Right,
                                 std::max(middle + 1, static_cast<int>(std::ceil((top + height * 0.6) * s)))};
                const TRect paperLine = inkBox(paperInk, band);
                // A line of a small font may be too faint there on the PDF's pixels.
                if (paperLine.Left >= paperLine.Right) continue;
                const TRect previewLine = inkBox(previewInk, band);
                EXPECT_NEAR(previewLine.Left, paperLine.Left, Rounding) << "line " << k + 1;
                EXPECT_NEAR(previewLine.Right, paperLine.Right, Rounding) << "line " << k + 1;
            }

            // The words of the first line and the last: around each space,
            // where the previous word's ink ends and the next one's begins.
            for (const auto* line : {&lines.front(), &lines.back()})
                for (size_t k = 0; k + 1 < line->size(); ++k) {
                    const test::TPdfWord &a = (*line)[k], &b = (*line)[k + 1];
                    SCOPED_TRACE(a.Text + " | " + b.Text);
                    const TRect span{
                        static_cast<int>(std::floor(a.Left * s)), static_cast<int>(std::floor(a.Top * s)),
                        static_cast<int>(std::ceil(b.Right * s)), static_cast<int>(std::ceil(b.Bottom * s))};
                    const int middle = static_cast<int>(std::lround((a.Right + b.Left) / 2 * s));
                    const TWordEdges paperEdges =
                        wordEdges(paperInk, span.Left, middle, span.Right, span.Top, span.Bottom);
                    // Where the PDF's own pixels close the space, nothing tells the words apart.
                    if (paperEdges.End >= paperEdges.Start) continue;
                    const TWordEdges previewEdges =
                        wordEdges(previewInk, span.Left, middle, span.Right, span.Top, span.Bottom);
                    EXPECT_NEAR(previewEdges.End, paperEdges.End, Rounding);
                    EXPECT_NEAR(previewEdges.Start, paperEdges.Start, Rounding);
                }
        }
}

}  // namespace
}  // namespace kiv
