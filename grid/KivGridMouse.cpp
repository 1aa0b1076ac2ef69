// TCustomKivGrid: the grid's own mouse handlers as far as the title bands
// need them, the sizing cursors over the bands' dividers and the size tip.
//
// A border drag starts on a title panel (KivTitlePanelMouse.cpp), which
// sets the grid's state to gsColSizing or gsRowSizing and draws the first
// dotted line; every move then reaches MouseMove here, which carries the
// line and the size tip along; the panel's release applies the new size.
// The rest of the grid's mouse handling (cells, drag selection, buttons)
// comes with the interaction work; until then the inherited handlers run.
#include <algorithm>

#include "grid/KivGrid.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"

namespace kiv {

// ---- Mouse ----

void TCustomKivGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomKivGrid::MouseMove(TShiftState Shift, int X, int Y) {
    if (FState != gsColSizing && FState != gsRowSizing) {
        TCustomControl::MouseMove(Shift, X, Y);
        return;
    }
    const int shadow = ShadowWidth();
    const bool cols = FState == gsColSizing;
    // The dotted line is XOR: drawing it again at its old place removes it.
    auto line = [&](TPoint At) {
        if (cols)
            DrawMovingLine({At.X, FTopMargin + FOriginY},
                           {At.X, FTotalHeight - shadow - FBottomMargin + FOriginY});
        else
            DrawMovingLine({FLeftMargin + FOriginX, At.Y},
                           {FTotalWidth - shadow - FRightMargin + FOriginX, At.Y});
    };
    if (FMovingLinePoint != TPoint{-1, -1}) line(FMovingLinePoint);
    FMovingLinePoint = TPoint{X, Y};
    line(FMovingLinePoint);
    if (FHintPanel && FHintPanel->GetVisible()) {
        if (cols)
            SetSizeTipText(WidthInfo(std::max(0, GetColWidth(FSizingCol) + X - FTrackingPoint.X)));
        else
            SetSizeTipText(HeightInfo(std::max(0, GetRowHeight(FSizingRow) + Y - FTrackingPoint.Y)));
    }
}

void TCustomKivGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---- Cursor ----

void TCustomKivGrid::WMSetCursor(TMessage& Message) {
    if (!FDestroying && FGridType != gtInvoice &&
        (FState == gsNormal || FState == gsColSizing || FState == gsRowSizing)) {
        const TPoint p = ScreenToClient(FHitTestPos);
        int index = -1;
        TCursor cursor = crDefault;
        if (FState == gsColSizing || (FOptions.Contains(kgoColSizing) && ToMoveCol(p, index)))
            cursor = crHSplit;
        else if (FState == gsRowSizing || (FOptions.Contains(kgoRowSizing) && ToMoveRow(p, index)))
            cursor = crVSplit;
        if (cursor != crDefault) {
            kiv::SetCursor(Screen->GetCursors(cursor));
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::Dispatch(Message);
}

// ---- Size tip ----

void TCustomKivGrid::CheckHintPanel() {
    if (FHintPanel) return;
    FHintPanel = std::make_unique<THintWindow>(nullptr);
    FHintPanel->GetFont()->SetName(u"Tahoma");
}

void TCustomKivGrid::SetSizeTipText(const WideString& Text) {
    CheckHintPanel();
    FHintPanel->SetText(Text);
    TImageCanvas measure(1, 1);
    measure.SetFont(FHintPanel->GetFont());
    const TSize size = measure.TextExtent(Text);
    FHintPanel->SetBounds(FHintPanel->GetLeft(), FHintPanel->GetTop(), size.cx + 20, size.cy + 4);
    if (FHintPanel->GetVisible()) FHintPanel->Invalidate();
}

void TCustomKivGrid::ShowSizeTip(TPoint P, const WideString& Text) {
    CheckHintPanel();
    if (!Text.empty()) SetSizeTipText(Text);
    if (FHintPanel->GetVisible()) return;
    // A popup: its bounds are screen coordinates, and showing it never
    // takes the activation.
    FHintPanel->SetBounds(P.X, P.Y, FHintPanel->GetWidth(), FHintPanel->GetHeight());
    FHintPanel->Show();
}

void TCustomKivGrid::HideSizeTip() {
    if (FHintPanel) FHintPanel->Hide();
}

}  // namespace kiv
