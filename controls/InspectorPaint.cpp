// The inspector's face and its vertical scrolling.  Row i occupies
// y = TopOffset + i * ItemHeight up to the next row; the rows on screen,
// FirstVisible .. LastVisible, are found arithmetically from the offset, so
// painting and scrolling cost per visible row whatever the row count.
#include <algorithm>

#include "controls/Inspector.h"
#include "controls/InspectorDropDown.h"
#include "platform/core/Strings.h"
#include "platform/graphics/ColorTables.h"
#include "platform/windows/Forms.h"
#include "platform/windows/FunctionSlots.h"
#include "platform/windows/ScrollBar.h"

namespace kiv {

// ---- Messages ----

void TInspector::Dispatch(TMessage& Message) {
    // WM_SIZE and CM_SHOWINGCHANGED run the base handling first, so their handlers see the new
    // client size or showing state. They then return so the base does not run twice. WM_VSCROLL
    // never reaches the base. Activation messages reach the base after their own handler.
    switch (Message.Msg) {
        case CM_ACTIVATE:
            CMActivate(Message);
            break;
        case CM_DEACTIVATE:
            CMDeactivate(Message);
            break;
        case CM_SHOWINGCHANGED:
            TCustomControl::Dispatch(Message);
            CMShowingChanged(Message);
            return;
        case WM_SIZE:
            TCustomControl::Dispatch(Message);
            WMSize(Message);
            return;
        case WM_VSCROLL: {
            TWMScroll& scroll = static_cast<TWMScroll&>(Message);
            WMVScroll(scroll);
            return;
        }
        default:
            break;
    }
    TCustomControl::Dispatch(Message);
}

// Focus moves to the editor only when it is both visible and able to take focus.
void TInspector::CMActivate(TMessage&) {
    if (Edit->GetVisible() && Edit->CanFocus()) Edit->SetFocus();
}

void TInspector::CMDeactivate(TMessage&) { Deactivate(); }

// Clearing NotYetShown is what lets UpdateScrollRange run at all. The range is then set only while
// the control is actually showing.
void TInspector::CMShowingChanged(TMessage&) {
    rebuildSeparator();
    NotYetShown = false;
    if (IsShowing()) UpdateScrollRange();
}

// The visible rows are recomputed for the new height before the range is set. The range update is
// skipped while the component is still loading.
void TInspector::WMSize(TMessage&) {
    rebuildSeparator();
    CalViewRegion();
    if (!(GetComponentState() & csLoading)) UpdateScrollRange();
    Invalidate();
}

// Re-applying the current ItemIndex is the step that makes the open editor follow the new
// geometry, before the whole face is repainted.
void TInspector::Resize() {
    SetItemIndex(ItemIndex);
    Invalidate();
    TCustomControl::Resize();
}

void TInspector::SetSplitPos(int Value) {
    // A value of 5 or less is ignored, as is an unchanged one, so no needless Resize runs.
    if (Value <= 5 || Value == SplitPos) return;
    SplitPos = Value;
    // The open editor and the painted rows follow the new column.
    Resize();
}

// ---- Drawing ----

void TInspector::rebuildSeparator() {
    // The strip is at least 1 pixel wide and is tiled with LineBitmap segments from the left. For
    // a width of 200 and a 90-pixel segment, copies go at x = 0, 90 and 180, and the last is cut
    // off by the strip's edge.
    const int width = std::max(1, GetClientWidth());
    SeparatorStrip->SetSize(width, 1);
    TCanvas* c = SeparatorStrip->Canvas();
    const int segment = LineBitmap->GetWidth();
    for (int x = 0; x < width; x += segment) c->Draw(x, 0, LineBitmap.get());
}

void TInspector::Paint() {
    // While PaintLock is set, nothing is drawn and neither counter moves. Otherwise every paint
    // counts itself and restarts RowsDrawn.
    if (PaintLock) return;
    ++PaintCount;
    RowsDrawn = 0;
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(GetClientRect());
    // A disabled inspector shows only the plain face, with no rows.
    if (Disabled) return;
    // One extra row is drawn on each side of the visible range, clamped to the list. With
    // FirstVisible 3, LastVisible 10 and 11 rows, rows 2..10 are drawn. With no rows, `to` is -1
    // and the loop never runs.
    const int from = std::max(0, FirstVisible - 1);
    const int to = std::min(LastVisible + 1, GetCount() - 1);
    for (int i = from; i <= to; ++i) {
        DrawOneLine(i, i == ItemIndex);
        ++RowsDrawn;
        // The editor is invalidated after its row is painted, so it repaints on top of that row.
        if (i == ItemIndex && Edit->HandleAllocated()) Edit->Invalidate();
    }
}

void TInspector::DrawOneLine(int Index, bool Selected) {
    // An empty list has no row to draw, whatever the index.
    if (GetCount() == 0) return;
    TCanvas& c = *GetCanvas();
    const int top = TopOffset + ItemHeight * Index;
    const int clientWidth = GetClientWidth();
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clBtnFace);
    c.GetPen()->SetColor(clBtnShadow);
    c.SetFont(GetFont());
    c.GetFont()->SetStyle(TFontStyles{});
    c.GetFont()->SetColor(clBlack);

    // The caption's left edge is min(15, SplitPos - 2), so it never passes the right edge.
    // SplitPos 100 gives 15..98. SplitPos 10 gives the empty 8..8. The box is inset one pixel at
    // the top and bottom.
    const TRect r = Rect(std::min(15, SplitPos - 2), top + 1, SplitPos - 2, top + ItemHeight - 1);
    // A caption from Captions wins when it has an entry for this index. Otherwise the row shows
    // its entry from Props.
    const WideString caption = Index < Captions->GetCount() ? Captions->Get(Index) : Props->Get(Index);
    TProp* prop = propAt(Index);
    // The selected row draws a sunken frame: shadow and black lines above the row and down the
    // left, a highlight along the bottom and over the editor's top, and the split column. The
    // caption is centred vertically. No value text is drawn for this row.
    if (Selected) {
        c.MoveTo(0, top - 2);
        c.LineTo(clientWidth, top - 2);
        c.MoveTo(SplitPos - 1, top);
        c.LineTo(SplitPos - 1, top + ItemHeight);
        c.GetPen()->SetColor(clBlack);
        c.MoveTo(0, top - 1);
        c.LineTo(clientWidth, top - 1);
        c.MoveTo(0, top - 1);
        c.LineTo(0, top + ItemHeight);
        c.GetPen()->SetColor(clBtnHighlight);
        c.MoveTo(1, top + ItemHeight - 1);
        c.LineTo(clientWidth, top + ItemHeight - 1);
        c.MoveTo(Edit->GetLeft(), top);
        c.LineTo(Edit->GetLeft() + Edit->GetWidth(), top);
        c.MoveTo(SplitPos, top);
        c.LineTo(SplitPos, top + ItemHeight);
        c.MoveTo(SplitPos + 1, top);
        c.LineTo(SplitPos + 1, top + ItemHeight);
        c.GetBrush()->SetStyle(bsClear);
        c.TextRect(r, r.Left, top + (ItemHeight - c.TextHeight(caption)) / 2, caption);
    } else {
        // An unselected row gets the dotted separator on its last pixel row, and a
        // shadow-then-highlight pair of columns at the split.
        c.Draw(0, top + ItemHeight - 1, SeparatorStrip.get());
        c.MoveTo(SplitPos - 1, top);
        c.LineTo(SplitPos - 1, top + ItemHeight);
        c.GetPen()->SetColor(clBtnHighlight);
        c.MoveTo(SplitPos, top);
        c.LineTo(SplitPos, top + ItemHeight);
        c.GetBrush()->SetStyle(bsClear);
        c.TextRect(r, r.Left, top + 1, caption);
        if (prop) {
            c.GetFont()->SetColor(clNavy);
            // Bold marks a value that differs from the default: compared as
            // display texts, so a row whose text is no valid value still
            // paints.
            const bool plainEditor = prop->DataType == TDataTypes{dtHasEditor};
            // Rows of the sets type, and rows whose only data type is dtHasEditor, are never bold.
            if (!prop->DataType.Contains(dtSets) && !plainEditor && prop->Text != prop->DefaultText())
                c.GetFont()->SetStyle(TFontStyles{fsBold});
            int offset = 0;
            // The colour swatch is square, with a side of the caption box's height minus 2. With
            // ItemHeight 18 the box spans top+1..top+17, so h is 14 and the text moves 19 pixels
            // right. Text that ColorFromText cannot read paints a white swatch.
            if (prop->DataType.Contains(dtColor)) {
                const int h = r.Bottom - r.Top - 2;
                const auto colour = ColorFromText(prop->Text);
                c.GetBrush()->SetStyle(bsSolid);
                c.GetBrush()->SetColor(colour ? *colour : clWhite);
                c.GetPen()->SetColor(clBlack);
                c.Rectangle(SplitPos + 2, r.Top, SplitPos + 2 + h, r.Bottom - 1);
                offset = h + 5;
            } else if (OnDrawValue) {
                TRect valueRect = Rect(SplitPos + 2, r.Top, clientWidth, r.Bottom);
                OnDrawValue(this, &c, Trim(caption), prop, valueRect, offset);
            }
            c.GetBrush()->SetStyle(bsClear);
            c.TextOut(SplitPos + 2 + offset, top + (ItemHeight - c.TextHeight(prop->Text)) / 2, prop->Text);
        }
    }
    // The expand/close glyph is drawn for sets rows whether or not they are selected. It is
    // centred on the row for an 11-pixel-high glyph.
    if (prop && prop->DataType.Contains(dtSets)) {
        TBitmap* glyph = prop->SetsState == ssClose ? CloseGlyph.get() : ExpandGlyph.get();
        c.Draw(3, r.Top + (ItemHeight - 11) / 2, glyph);
    }
}

// ---- Scrolling ----

int TInspector::GetRang(TScrollBarKind Kind) const {
    // Returns nMax of the range, which is 0 when there is no handle or the query fails.
    if (!HandleAllocated()) return 0;
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    if (!FlatSB_GetScrollInfo(const_cast<TInspector*>(this)->GetHandle(),
                              Kind == sbVertical ? SB_VERT : SB_HORZ, info))
        return 0;
    return info.nMax;
}

int TInspector::Position(TScrollBarKind Kind) const {
    if (!HandleAllocated()) return 0;
    return FlatSB_GetScrollPos(const_cast<TInspector*>(this)->GetHandle(),
                               Kind == sbVertical ? SB_VERT : SB_HORZ);
}

void TInspector::SetPosition(int Pos, TScrollBarKind Kind) {
    if (!HandleAllocated()) return;
    // The position is clamped to 0..range. The max(0, ...) keeps the bounds ordered if the range
    // reads negative.
    Pos = std::clamp(Pos, 0, std::max(0, GetRang(Kind)));
    FlatSB_SetScrollPos(GetHandle(), Kind == sbVertical ? SB_VERT : SB_HORZ, Pos, true);
}

void TInspector::UpdateScrollRange() {
    // The range is skipped before the first show, without a handle, and during a nested call.
    // InRangeUpdate guards the nested case while this body runs.
    if (NotYetShown || InRangeUpdate || !HandleAllocated()) return;
    InRangeUpdate = true;
    const long long rows = GetCount();
    // The range is the rows' total height minus the client height, worked in 64 bits and clamped
    // to 0..INT_MAX. For example, 50 rows of 18 in a 300-pixel client give 600. 10 rows give 180 -
    // 300, which clamps to 0.
    const int range =
        static_cast<int>(std::clamp<long long>(rows * ItemHeight - GetClientHeight(), 0, 0x7FFFFFFF));
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = range;
    FlatSB_SetScrollInfo(GetHandle(), SB_VERT, info, true);
    // When the list now fits and the bar was showing, the view returns to the top.
    if (range == 0 && ScrollBarShown) {
        SetPosition(0, sbVertical);
        TopOffset = 0;
        CalViewRegion();
        Invalidate();
    } else if (-TopOffset > range) {
        // The rows shrank under the view: the origin follows the clamped bar.
        TopOffset = -Position(sbVertical);
        Invalidate();
    }
    // Recorded for the next call's test of whether the bar was showing.
    ScrollBarShown = range > 0;
    CalViewRegion();
    InRangeUpdate = false;
}

void TInspector::CalViewRegion() {
    const int count = GetCount();
    // ItemHeight is floored at 1 so the divisions below cannot divide by zero.
    const int h = std::max(1, ItemHeight);
    if (count == 0) {
        FirstVisible = 0;
        LastVisible = 0;
        return;
    }
    // The first row whose band reaches below the top edge, and the first from
    // there whose band holds the bottom edge (the last row when they end
    // above it).
    const int first =
        static_cast<int>(std::clamp<long long>((-static_cast<long long>(TopOffset)) / h, 0, count - 1));
    // Worked case: TopOffset -90, h 18, client 300, 50 rows. That gives first 5, and bottomRow 390
    // / 18 = 21. With only 10 rows, LastVisible is clamped to 9.
    const long long bottomRow = (static_cast<long long>(GetClientHeight()) - TopOffset) / h;
    FirstVisible = first;
    LastVisible = static_cast<int>(std::clamp<long long>(bottomRow, first, count - 1));
}

bool TInspector::ScrollMessage(TWMScroll& Msg) {
    // A line is one row and a page is 18 rows, both in pixels. When ItemHeight is not positive,
    // both fall back to 18 pixels.
    const int line = ItemHeight > 0 ? ItemHeight : 18;
    const int page = ItemHeight > 0 ? 18 * ItemHeight : 18;
    const int pos = Position(sbVertical);
    int next = pos;
    switch (Msg.ScrollCode()) {
        case SB_LINEUP:
            next = pos - line;
            break;
        case SB_LINEDOWN:
            next = pos + line;
            break;
        case SB_PAGEUP:
            next = pos - page;
            break;
        case SB_PAGEDOWN:
            // Page down is capped at the range here. Every other result relies on SetPosition's
            // clamp.
            next = std::min(pos + page, GetRang(sbVertical));
            break;
        case SB_THUMBTRACK:
            // Tracking a very long list would repaint at every pixel of the
            // drag; from 5000 rows the view waits for the release.
            if (GetCount() >= 5000) return false;
            [[fallthrough]];
        // The live track position is preferred. The message's own Pos is used only when the query
        // fails.
        case SB_THUMBPOSITION: {
            SCROLLINFO info;
            info.fMask = SIF_TRACKPOS;
            next = FlatSB_GetScrollInfo(GetHandle(), SB_VERT, info) ? info.nTrackPos : Msg.Pos();
            break;
        }
        case SB_TOP:
            next = 0;
            break;
        case SB_BOTTOM:
            next = GetRang(sbVertical);
            break;
        // Code 255 leaves the position as it is but still reports handled, so WMVScroll resyncs
        // TopOffset with the bar.
        case 255:
            break;
        // Other codes report false, and WMVScroll then does nothing.
        default:
            return false;
    }
    SetPosition(next, sbVertical);
    return true;
}

void TInspector::WMVScroll(TWMScroll& Message) {
    if (Message.ScrollCode() == SB_ENDSCROLL) return;
    if (!HandleAllocated() || !ScrollMessage(Message)) return;
    // The origin is the negated bar position. If it has not changed, nothing moves or repaints.
    const int offset = -Position(sbVertical);
    if (offset == TopOffset) return;
    TopOffset = offset;
    CalViewRegion();
    // The popup list is closed before the view moves.
    hidePopupList();
    // Pending painting is flushed at once, before the editor's parts are moved.
    UpdateWindow(GetHandle());
    if (ItemIndex >= 0) {
        // The y value is the selected row's top plus one, which matches the caption box's inset.
        // ItemIndex 4 with ItemHeight 18 and TopOffset -36 gives y = 37.
        const int y = ItemIndex * ItemHeight + TopOffset + 1;
        if (EditBtnPanel->GetVisible()) EditBtnPanel->SetTop(y);
        if (ComboBtnPanel->GetVisible()) ComboBtnPanel->SetTop(y);
        if (Edit->GetVisible()) Edit->SetTop(y);
    }
    if (Edit->HandleAllocated()) Edit->Invalidate();
    // Queued messages are run before the final repaint is requested.
    Application->ProcessMessages();
    Invalidate();
}

void TInspector::scrollLine(bool Down) {
    // The message is sent synchronously through the same WM_VSCROLL path as the arrow buttons, so
    // line scrolling shares ScrollMessage's limits.
    TWMScroll message(WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP);
    SendMessage(GetHandle(), WM_VSCROLL, message.WParam, message.LParam);
}

}  // namespace kiv
