// TCustomKivGrid: the page-break lines.  The print component bound to the
// grid (its print link, a TKivPageSource) cuts the sheet into pages; the grid
// keeps the page rectangles (sheet pixels, page order), refreshes them when
// its layout changes (GetPages) and outlines each one in blue as the last
// step of every paint (DrawPagesLine).
//
//   ---- Page list ----   GetPages, ClearPagesList
//   ---- Print link ----  SetPrintLink, Notification
//   ---- Lines ----       SetShowPagesLine, DrawPagesLine
#include <algorithm>
#include <cstdint>

#include "grid/KivGrid.h"
#include "grid/KivPageSource.h"
#include "platform/data/DB.h"

namespace kiv {

namespace {

// Line width of the page outlines.
constexpr int PageLineWidth = 2;

// A page edge moved into client coordinates, pulled in to just outside the
// visible band [Low, High): an edge beyond it stays invisible, and neither
// the sum nor the drawing can overflow on a very large sheet.
int clampEdge(std::int64_t Edge, int Low, int High) {
    constexpr int outside = PageLineWidth + 2;
    return static_cast<int>(
        std::clamp<std::int64_t>(Edge, std::int64_t{Low} - outside, std::int64_t{High} + outside));
}

}  // namespace

// ---- Page list ----

void TCustomKivGrid::GetPages() {
    // The list is emptied first, so a source that only appends cannot leave
    // stale pages behind, and a source that fails leaves none at all.
    ClearPagesList();
    auto* source = dynamic_cast<TKivPageSource*>(FPrintLink);
    if (!source) return;
    try {
        source->GetPagesRect(FPagesList.get());
    } catch (...) {
        ClearPagesList();
        throw;
    }
}

void TCustomKivGrid::ClearPagesList() {
    for (int i = 0; i < FPagesList->GetCount(); ++i) delete static_cast<TRect*>(FPagesList->Get(i));
    FPagesList->Clear();
}

// ---- Print link ----

void TCustomKivGrid::SetPrintLink(TComponent* Value) {
    if (Value == FPrintLink) return;
    FPrintLink = Value;
    // A print component that hears of the grid's end unbinds it: nothing
    // more to do then.
    if (GetDestroying() || !FPagesList) return;
    // Both sides hear when the other is freed: the grid drops the link, the
    // print component forgets the grid.
    if (Value) Value->FreeNotification(this);
    if (FShowPagesLine) {
        GetPages();
        Invalidate();
    }
}

void TCustomKivGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    if (objectRemoved(AComponent)) return;  // KivGridObjects.cpp
    if (bindingNotification(AComponent)) return;
    // An image list freed before the grid must not be drawn from afterwards.
    if (AComponent == FImages) {
        FImages = nullptr;
        if (!GetDestroying()) Invalidate();
        return;
    }
    if (AComponent != FPrintLink) return;
    FPrintLink = nullptr;
    // Pages of a print component that is gone are no longer anyone's pages.
    if (GetDestroying() || !FPagesList || FPagesList->GetCount() == 0) return;
    ClearPagesList();
    if (FShowPagesLine) Invalidate();
}

// ---- Lines ----

void TCustomKivGrid::SetShowPagesLine(bool Value) {
    FShowPagesLine = Value;
    if (Value) {
        try {
            GetPages();
        } catch (...) {
            Invalidate();
            throw;
        }
    }
    Invalidate();
}

void TCustomKivGrid::DrawPagesLine(TCanvas* Canvas) {
    if (!Canvas || !FShowPagesLine || FPagesList->GetCount() == 0) return;
    // Pen mode and style stay as the caller left them (Paint leaves a solid
    // copy pen); the pen stays blue and 2 pixels wide afterwards.
    TPen* pen = Canvas->GetPen();
    pen->SetColor(clBlue);
    pen->SetWidth(PageLineWidth);
    // Pages wholly outside the clip are skipped: a long sheet has many.
    const TRect clip = Canvas->GetClipRect();
    const std::int64_t dx = std::int64_t{FOriginX} + FLeftMargin, dy = std::int64_t{FOriginY} + FTopMargin;
    for (int i = 0; i < FPagesList->GetCount(); ++i) {
        const auto* page = static_cast<const TRect*>(FPagesList->Get(i));
        if (!page) continue;
        const std::int64_t left = page->Left + dx, right = page->Right + dx;
        const std::int64_t top = page->Top + dy, bottom = page->Bottom + dy;
        constexpr int reach = PageLineWidth;
        if (std::max(left, right) + reach < clip.Left || std::min(left, right) - reach >= clip.Right ||
            std::max(top, bottom) + reach < clip.Top || std::min(top, bottom) - reach >= clip.Bottom)
            continue;
        const int l = clampEdge(left, clip.Left, clip.Right), r = clampEdge(right, clip.Left, clip.Right);
        const int t = clampEdge(top, clip.Top, clip.Bottom), b = clampEdge(bottom, clip.Top, clip.Bottom);
        Canvas->MoveTo(l, t);
        Canvas->LineTo(l, b);
        Canvas->LineTo(r, b);
        Canvas->LineTo(r, t);
        Canvas->LineTo(l, t);
    }
}

}  // namespace kiv
