// TfrmKivPreview, the print preview: the pages of one report (TKivPrint) or
// of a composite report (TKivCompositePrint) one at a time at a preview
// scale, with the print zoom, page setup and printing; and TPagePaint, the
// panel that composes a page through the report's DrawPage into a metafile
// at the preview scale and shows it.
//
//   ---- Construction ----  the form's controls, texts, cursors, menu, timers
//   ---- Reports ----       SetReport, SetCompositeReport, GetPrint, GetPageCount
//   ---- Pages ----         SetPageNo, the scroll bars, the preview scale
//   ---- Print zoom ----    the zoom box
//   ---- Commands ----      navigation, print, page setup, close
//   ---- Mouse ----         magnifier, dragging, wheel
//
// Two zooms meet here: the preview scale (1.0 = 100 %) only magnifies the
// picture; the print zoom of the report changes its pagination, so changing
// it recomputes the pages.  Page changes never repaginate.
#pragma once

#include <map>
#include <memory>

#include "controls/KivFlatControls.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Label.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/ScrollBox.h"
#include "platform/controls/Shapes.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Timers.h"

namespace kiv {

class TKivPrint;
class TKivCompositePrint;
class TfrmKivPreview;

// The screen cursors of the magnifier.
constexpr TCursor crZoomIn = 100;
constexpr TCursor crZoomOut = 101;

class TPagePaint : public TCustomPanel {
public:
    TPagePaint(TComponent* AOwner, TfrmKivPreview* Form);

    int GetOffX() const { return FOffX; }
    int GetOffY() const { return FOffY; }
    // Scroll the client area by the difference and keep the value.
    void SetOffX(int Value);
    void SetOffY(int Value);
    int GetPageNo() const { return FPageNo; }
    // Takes the page; repaints unless page changes are suspended.
    void SetPageNo(int Value);
    // The page in screen pixels at the current scale.
    int GetPageWidth() const { return FPageWidth; }
    int GetPageHeight() const { return FPageHeight; }
    void SetPageSize(int Width, int Height) {
        FPageWidth = Width;
        FPageHeight = Height;
    }
    bool GetPaintEnabled() const { return FPaintEnabled; }
    void SetPaintEnabled(bool Value) { FPaintEnabled = Value; }
    bool GetSuspended() const { return FSuspended; }
    void SetSuspended(bool Value) { FSuspended = Value; }
    // Where the page lies in the client area now.
    TRect PageRect() const;
    // How often the page was composed.
    int GetPaintCount() const { return FPaintCount; }

    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    int FOffX = 0;
    int FOffY = 0;
    TfrmKivPreview* FForm;
    int FPageNo = 0;
    int FPageWidth;
    int FPageHeight;
    bool FDragging = false;
    TPoint FDragStart{};
    int FDragH = 0;
    int FDragV = 0;
    bool FPaintEnabled = true;
    bool FSuspended = false;
    int FPaintCount = 0;
};

class TfrmKivPreview : public TForm {
public:
    explicit TfrmKivPreview(TComponent* AOwner);
    ~TfrmKivPreview() override;

    // ---- Reports ----
    void SetReport(TKivPrint* Print);
    void SetCompositeReport(TKivCompositePrint* CompositePrint);
    TKivPrint* GetReport() const { return FPrint; }
    TKivCompositePrint* GetCompositeReport() const { return FCompositePrint; }
    // The report's or composite's page count; 0 with neither.
    int GetPageCount();
    // The single report, else the composite's report holding global page
    // Page, else nullptr.
    TKivPrint* GetPrint(int Page);
    // The print command's state, set by the one who shows the preview.
    void SetPrintEnabled(bool Value);
    // Shows the form modally (and frees it when it closes) or modelessly
    // (it frees itself when closed).
    void ShowPreview(bool Modal);

    // ---- Pages ----
    // Shows a page; ignored outside 1..page count and while busy.
    void SetPageNo(int Page);
    int GetCurrentPage() const { return PagePaint->GetPageNo(); }
    int GetCachedPageCount() const { return FPageCount; }
    double GetScale() const { return FScale; }
    // The scale menu's command: a percentage tag, 1 page width, 2 whole page.
    void ScaleClick(TMenuItem* Item);
    // The marked item of the scale menu.
    TMenuItem* CheckedScaleItem() const;
    TMenuItem* ScaleItem(int Tag) const;
    // The scroll bars' ranges for the page and the paint's size.
    void UpdateScrollRanges();
    void FormResize();

    // ---- Print zoom ----
    // Enter in the zoom box: a number gains "%"; a text ending in "%" sets
    // every report's print zoom and repaginates; anything else shows the
    // current print zoom again.
    void ZoomKeyPress(WideChar& Key);
    void ZoomSelect();

    // ---- Commands ----
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void GoPage();
    void PrintClick();
    void PageSetupClick();

    // ---- Mouse ----
    // The page paint's magnifier click and cursor.
    void MagnifierClick();
    void UpdateCursor();
    // A wheel turn over the page paint.
    void MouseWheel(int WheelDelta);
    bool GetWheelLocked() const { return FWheelLock; }

    // ---- Components ----
    TPanel* pnlToolbar = nullptr;
    TSpeedButton* btnZoom = nullptr;
    TSpeedButton* btnZoomFlag = nullptr;
    TSpeedButton* btnPrint = nullptr;
    TSpeedButton* btnPageSetup = nullptr;
    TBevel* Line1 = nullptr;
    TBevel* Line2 = nullptr;
    TSpeedButton* btnFirst = nullptr;
    TSpeedButton* btnPrior = nullptr;
    TSpeedButton* btnNext = nullptr;
    TSpeedButton* btnLast = nullptr;
    TSpeedButton* btnGo = nullptr;
    TSpeedButton* btnExit = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TPanel* RPanel = nullptr;
    TSpeedButton* PgUp = nullptr;
    TSpeedButton* PgDown = nullptr;
    TScrollBar* VScrollBar = nullptr;
    TPanel* BPanel = nullptr;
    TLabel* lblPage = nullptr;
    TScrollBar* HScrollBar = nullptr;
    TPopupMenu* ScaleMenu = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* WheelTimer = nullptr;
    TKivFlatComboBox* ZoomBox = nullptr;
    TKivFlatEdit* PageBox = nullptr;
    TPagePaint* PagePaint = nullptr;

    void Dispatch(TMessage& Message) override;

protected:
    // A report or composite freed while the preview is open is forgotten
    // (the preview is freed with its owner right after).
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void createControls();
    void applyTexts();
    TSpeedButton* toolButton(TWinControl* Parent, int Left, int Width, const WideString& Caption);
    // The printer page of Print in screen pixels (after SettingPrinter).
    int printerScreenWidth();
    int printerScreenHeight();
    // The current print zoom as "N%".
    void showPrintZoom();
    void setScrollBarsFor(bool KeepPositions);
    void formShow();
    void formClose(TCloseAction& Action);
    // Sets every report's scale back to the preview's.
    void restoreScales();

    TKivPrint* FPrint = nullptr;
    TKivCompositePrint* FCompositePrint = nullptr;
    HCURSOR FZoomInCursor = nullptr;
    HCURSOR FZoomOutCursor = nullptr;
    double FScale = 1.0;
    bool FBusy = false;
    int FPageCount = 0;
    bool FWheelLock = false;
    // The print zoom each report had when the preview took it.
    std::map<TKivPrint*, int> FSavedZoom;
    bool FFinished = false;
};

}  // namespace kiv
