// TCustomKivGrid: update batches and the placing of the title panels.
//
// A batch suspends painting, formula recalculation and size bookkeeping; the
// count nests, and only the close that brings it back to 0 brings the window
// up to date.  BeginUpdate turns the window's redraw off (WM_SETREDRAW) on a
// visible grid; the closing EndUpdate turns it on again and invalidates once.
// Structure operations raise and lower the count directly.
//
// A WM_PAINT that arrives while a batch is open (the loop may deliver one
// between a direct increment and its decrement, or inside EndUpdate(R)'s
// message processing) paints nothing: its region is validated, so the loop
// does not offer it again and again, and remembered, so that the closing of
// the batch invalidates it again and nothing stays unpainted.
//
//   ---- Opening and closing ----
//   ---- After the last close ----
//   ---- Paint messages inside a batch ----
//   ---- Title panels ----
#include <algorithm>

#include "grid/KivGrid.h"
#include "platform/windows/Forms.h"

namespace kiv {

// ---- Opening and closing ----

void TCustomKivGrid::BeginUpdate() {
    if (IsGridVisible()) {
        RestoreFocus();
        if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, 0, 0);
    }
    ++FUpdateCount;
}

void TCustomKivGrid::DecUpdateCount() {
    --FUpdateCount;
    if (FUpdateCount == 0) {
        UpdateFormula(false);
        replayDeferredPaint();
    }
}

void TCustomKivGrid::EndUpdate() {
    if (!closeBatch()) return;
    afterLastClose();
    if (!IsGridVisible()) return;
    if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
    EndUpdateOle();
    EndUpdateUserControl();
    EndUpdateChart();
    Invalidate();
    replayDeferredPaint();
    if (FEditorMode) UpdateEdit();
}

void TCustomKivGrid::EndUpdate(const TRect& R) {
    // Pending messages first; whatever they paint sees the batch still open.
    Application->ProcessMessages();
    if (FUpdateCount > 0)
        DecUpdateCount();
    else if (FUpdateCount == 0)
        UpdateFormula(false);
    if (FUpdateCount <= 0) {
        FUpdateCount = 0;
        UpdateFormula(false);
    }
    if (FUpdateCount != 0) return;
    afterLastClose();
    if (!IsGridVisible()) return;
    if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
    if (R.IsEmpty())
        Invalidate();
    else
        InvalidateRect(R, false);
    replayDeferredPaint();
    if (FEditorMode) UpdateEdit();
}

void TCustomKivGrid::InternalEndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount < 0) FUpdateCount = 0;
    if (FUpdateCount != 0) return;
    applyRowHeightChanges();
    UpdateTitlePanelSize();
    if (IsGridVisible()) {
        if (HandleAllocated()) SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        EndUpdateOle();
        EndUpdateUserControl();
        EndUpdateChart();
        Invalidate();
        if (FEditorMode) UpdateEdit();
    }
    replayDeferredPaint();
}

bool TCustomKivGrid::closeBatch() {
    if (FUpdateCount > 0) {
        DecUpdateCount();
    } else {
        FUpdateCount = 0;
        UpdateFormula(false);
    }
    return FUpdateCount == 0;
}

// ---- After the last close ----

void TCustomKivGrid::afterLastClose() {
    UpdateCrossFlag();
    applyRowHeightChanges();
    UpdateTitlePanelSize();
}

void TCustomKivGrid::applyRowHeightChanges() {
    if (!FRowHeightsDirty) return;
    // Acted on once; a height changed inside a later batch sets it again.
    FRowHeightsDirty = false;
    CalTotalWH(1, 0);
    FSizingLayout = true;
    try {
        FTotalHeight = GetRowsH(FRows - 1) + FTopMargin + FBottomMargin + ShadowWidth();
        UpdateScrollRange();
    } catch (...) {
        FSizingLayout = false;
        throw;
    }
    FSizingLayout = false;
    CalViewRegion();
    if (GetShowPagesLine()) GetPages();
    UpdateControlPos();
}

// ---- Paint messages inside a batch ----

bool TCustomKivGrid::deferPaintInBatch() {
    if (FUpdateCount <= 0 || !HandleAllocated()) return false;
    TRect update;
    if (GetUpdateRect(GetHandle(), update, false)) {
        FDeferredPaint = FDeferredPaint.IsEmpty() ? update
                                                  : Rect(std::min(FDeferredPaint.Left, update.Left),
                                                         std::min(FDeferredPaint.Top, update.Top),
                                                         std::max(FDeferredPaint.Right, update.Right),
                                                         std::max(FDeferredPaint.Bottom, update.Bottom));
    }
    ValidateRect(GetHandle(), nullptr);
    return true;
}

void TCustomKivGrid::replayDeferredPaint() {
    if (FDeferredPaint.IsEmpty()) return;
    const TRect region = FDeferredPaint;
    FDeferredPaint = TRect();
    if (HandleAllocated()) InvalidateRect(GetHandle(), &region, false);
}

// ---- Title panels ----

void TCustomKivGrid::UpdateTitlePanelSize() {
    if (FGridType == gtInvoice) return;
    // Both panels reach 3 pixels past the client area.
    if (FRowTitlePanel) {
        const int top = FTitleHeight;
        FRowTitlePanel->SetBounds(0, top, FTitleWidth <= 0 ? 0 : FTitleWidth + 1,
                                  GetClientHeight() - top + 3);
    }
    if (FColTitlePanel)
        FColTitlePanel->SetBounds(0, 0, GetClientWidth() + 3, FTitleHeight <= 0 ? 0 : FTitleHeight + 1);
    if (FEditorMode) UpdateEdit();
}

}  // namespace kiv
