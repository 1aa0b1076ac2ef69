// TInnerControl, TKivOleContainer and the border hit test: see
// InnerControl.h.  Sections: hit test, anchor rules, the anchor object, the
// OLE container.
#include "content/InnerControl.h"

#include "grid/KivGrid.h"
#include "platform/windows/Input.h"

namespace kiv {

// ---- Hit test ----

LRESULT BorderHitTest(TWinControl* Control, TPoint ScreenPt, int b) {
    // Without a window handle, the screen point is used as if it were already client coordinates.
    TPoint p = ScreenPt;
    if (Control->HandleAllocated()) ScreenToClient(Control->GetHandle(), p);
    const int w = Control->GetWidth(), h = Control->GetHeight();
    // The edge bands are b pixels wide. With w = 100 and b = 5: X ≤ 5 is left, X ≥ 95 is right,
    // and 5 < X < 95 is the middle.
    const bool left = p.X <= b, right = p.X >= w - b, midX = b < p.X && p.X < w - b;
    const bool top = p.Y <= b, bottom = p.Y >= h - b, midY = b < p.Y && p.Y < h - b;
    // An edge matches only when the other axis is in its middle band, and a corner needs both
    // bands. So exactly one of these eight tests can succeed for a border point.
    if (left && midY) return HTLEFT;
    if (right && midY) return HTRIGHT;
    if (midX && top) return HTTOP;
    if (left && top) return HTTOPLEFT;
    if (right && top) return HTTOPRIGHT;
    if (midX && bottom) return HTBOTTOM;
    if (left && bottom) return HTBOTTOMLEFT;
    if (right && bottom) return HTBOTTOMRIGHT;
    // With Ctrl held over the interior, reporting a caption hit lets Windows drag the whole
    // control.
    if (midX && midY && GetKeyState(VK_CONTROL) < 0) return HTCAPTION;
    return HTCLIENT;
}

// ---- Anchor rules ----

namespace anchoring {

TRect AnchorRect(TCustomKivGrid& Grid, int Row, int Col) { return Grid.GetObjectAnchorRect(Row, Col); }

// When the point is over no cell, this returns false and leaves Row, Col and Offset untouched.
// Otherwise Offset is measured from the anchor rectangle's top-left corner.
bool CellAt(TCustomKivGrid& Grid, TPoint P, int& Row, int& Col, TPoint& Offset) {
    int r = -1, c = -1;
    Grid.InternalCellFromPoint(P, r, c);
    if (r < 0 || c < 0) return false;
    const TRect rect = AnchorRect(Grid, r, c);
    Row = r;
    Col = c;
    Offset = TPoint{P.X - rect.Left, P.Y - rect.Top};
    return true;
}

bool Target(TCustomKivGrid& Grid, const TWinControl& Control, int& Row, int& Col, int& OffsetX, int& OffsetY,
            TPoint& Pos) {
    if (Grid.ErrorRowCol(Row, Col)) {
        // The anchor left the grid (its row or column went): the cell under
        // the object's corner becomes the anchor.  Over no cell the object
        // stays where it is.
        TPoint offset;
        if (!CellAt(Grid, TPoint{Control.GetLeft(), Control.GetTop()}, Row, Col, offset)) return false;
        OffsetX = offset.X;
        OffsetY = offset.Y;
    }
    const TRect rect = AnchorRect(Grid, Row, Col);
    // Example: an anchor rectangle at (40, 20) with offsets (3, 7) places the control at (43, 27).
    Pos = TPoint{rect.Left + OffsetX, rect.Top + OffsetY};
    return true;
}

void Place(TWinControl& Control, TPoint Pos) {
    // Invalidating both before and after the move repaints the old and the new area.
    const bool moved = Pos.X != Control.GetLeft() || Pos.Y != Control.GetTop();
    if (moved) Control.Invalidate();
    if (Control.HandleAllocated()) {
        // The size is kept, and the show or hide flag re-applies the control's own Visible.
        const UINT flags = SWP_NOSIZE | SWP_NOREDRAW | (Control.GetVisible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        // The bottom of the grid's children: title panels and editors stay above.
        SetWindowPos(Control.GetHandle(), HWND_BOTTOM, Pos.X, Pos.Y, 0, 0, flags);
    } else {
        Control.SetBounds(Pos.X, Pos.Y, Control.GetWidth(), Control.GetHeight());
    }
    if (moved) Control.Invalidate();
}

}  // namespace anchoring

// ---- The anchor object ----

TInnerControl::TInnerControl(TCustomKivGrid* AGrid, TWinControl* AControl, int ARow, int ACol)
    : Row(ARow), Col(ACol), Grid(AGrid), Control(AControl) {
    attach(false, TPoint{});
}

TInnerControl::TInnerControl(TCustomKivGrid* AGrid, TWinControl* AControl, const TPoint& Pos)
    : Grid(AGrid), Control(AControl) {
    TPoint offset;
    // When Pos is over no cell, Row, Col and the offsets keep their initial values.
    if (anchoring::CellAt(*Grid, Pos, Row, Col, offset)) {
        OffsetX = offset.X;
        OffsetY = offset.Y;
    }
    attach(true, Pos);
}

void TInnerControl::attach(bool ByPoint, TPoint) {
    {
        // This guard clears Updating and restores the grid's inserting flag even if SetParent or
        // SetPosition throws.
        struct Flags {
            TInnerControl& self;
            bool savedInserting;
            ~Flags() {
                self.Updating = false;
                self.Grid->SetObjectInserting(savedInserting);
            }
        } flags{*this, Grid->GetObjectInserting()};
        // Updating makes Msg ignore the WM_WINDOWPOSCHANGED produced by reparenting and placing,
        // so those moves do not re-anchor the control.
        Updating = true;
        Grid->SetObjectInserting(true);
        if (!ByPoint || Control->GetParent() != Grid) Control->SetParent(Grid);
        SetPosition();
    }
    if (Grid->IsFocusable(Control)) Control->SetFocus();
    // The hook is installed last. Msg chains every message to SavedWindowProc first.
    SavedWindowProc = Control->WindowProc;
    Control->WindowProc = Hook{this};
}

TInnerControl::~TInnerControl() {
    *FAlive = false;
    if (!Control) return;
    const Hook* hook = Control->WindowProc.target<Hook>();
    // Restores the saved procedure only if the control's WindowProc is still this anchor's hook,
    // so a hook installed later is left in place.
    if (hook && hook->Self == this) Control->WindowProc = std::move(SavedWindowProc);
}

void TInnerControl::SetPosition() {
    // With an empty cell list there is no anchor rectangle to place the control against.
    if (!Grid || Grid->GetCellList()->GetCount() == 0) return;
    TPoint pos;
    if (!anchoring::Target(*Grid, *Control, Row, Col, OffsetX, OffsetY, pos)) return;
    // Updating is saved and restored rather than cleared, because attach calls this while Updating
    // is already true.
    const bool saved = Updating;
    Updating = true;
    try {
        anchoring::Place(*Control, pos);
    } catch (...) {
        Updating = saved;
        throw;
    }
    Updating = saved;
}

void TInnerControl::Msg(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDBLCLK) {
        // A double-click on an empty OLE container opens the insert dialog and is not passed on.
        if (auto* ole = dynamic_cast<TOleContainer*>(Control); ole && ole->GetState() == osEmpty) {
            ole->InsertObjectDialog();
            return;
        }
    }
    // The saved procedure may free this anchor (the control leaving the grid).
    const std::shared_ptr<bool> alive = FAlive;
    if (SavedWindowProc) SavedWindowProc(Message);
    // Copying the shared flag before the call lets this check happen after the anchor itself may
    // already be freed.
    if (!*alive || !Grid) return;
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (Grid->IsFocusable(Control)) {
                Grid->RestoreFocus();
                Grid->SetRow(-1);
                Grid->ControlChange();
            }
            break;
        case WM_KILLFOCUS:
            Control->Invalidate();
            break;
        case WM_NCHITTEST:
            // Controls that are not Fixed get 5-pixel resize bands; Fixed ones keep the default
            // hit test.
            if (!Fixed) Message.Result = BorderHitTest(Control, LParamToPoint(Message.LParam), 5);
            break;
        case WM_WINDOWPOSCHANGED:
            // A move not made by SetPosition re-anchors the control to the cell under its top-left
            // corner. Over no cell, the anchor becomes -1, -1.
            if (!Updating && !(Control->GetComponentState() & csDestroying)) {
                TPoint offset;
                if (anchoring::CellAt(*Grid, TPoint{Control->GetLeft(), Control->GetTop()}, Row, Col, offset)) {
                    OffsetX = offset.X;
                    OffsetY = offset.Y;
                } else {
                    Row = Col = -1;
                }
                Grid->ControlChange();
            }
            break;
        default:
            break;
    }
}

// ---- The OLE container ----

TKivOleContainer::TKivOleContainer(TComponent* AOwner) : TCustomOleContainer(AOwner) {
    SetAllowInPlace(false);
    SetAllowActiveDoc(false);
    Fixed = false;
}

// The window messages of the teardown must not re-anchor the container.
TKivOleContainer::~TKivOleContainer() { Updating = true; }

void TKivOleContainer::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomOleContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Places the container the same way anchoring::Place does, but unlike TInnerControl::SetPosition
// it proceeds even when the cell list is empty.
void TKivOleContainer::SetPosition() {
    if (!Grid) return;
    TPoint pos;
    if (!anchoring::Target(*Grid, *this, Row, Col, OffsetX, OffsetY, pos)) return;
    const bool moved = pos.X != GetLeft() || pos.Y != GetTop();
    if (moved) Invalidate();
    const bool saved = Updating;
    Updating = true;
    try {
        if (HandleAllocated()) {
            const UINT flags = SWP_NOSIZE | SWP_NOREDRAW | (GetVisible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
            SetWindowPos(GetHandle(), HWND_BOTTOM, pos.X, pos.Y, 0, 0, flags);
        } else {
            SetBounds(pos.X, pos.Y, GetWidth(), GetHeight());
        }
    } catch (...) {
        Updating = saved;
        throw;
    }
    Updating = saved;
    if (moved) Invalidate();
}

void TKivOleContainer::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_NCHITTEST:
            if (!Fixed) {
                // Returning without the base Dispatch keeps the border result from being
                // overwritten.
                Message.Result = BorderHitTest(this, LParamToPoint(Message.LParam), 5);
                return;
            }
            break;
        case WM_WINDOWPOSCHANGED:
            // The base runs first so GetLeft and GetTop already hold the new position when the
            // anchor is recomputed.
            TCustomOleContainer::Dispatch(Message);
            if (Grid && !Updating && !(GetComponentState() & csDestroying)) {
                TPoint offset;
                if (anchoring::CellAt(*Grid, TPoint{GetLeft(), GetTop()}, Row, Col, offset)) {
                    OffsetX = offset.X;
                    OffsetY = offset.Y;
                } else {
                    Row = Col = -1;
                }
                Grid->ControlChange();
            }
            return;
        case WM_KILLFOCUS:
            TCustomOleContainer::Dispatch(Message);
            Invalidate();
            return;
        default:
            break;
    }
    TCustomOleContainer::Dispatch(Message);
}

void TKivOleContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomOleContainer::MouseDown(Button, Shift, X, Y);
    // Nothing is ever active in place here, so the grid always lets go.
    if (Grid) {
        Grid->RestoreFocus();
        Grid->SetRow(-1);
        Grid->ControlChange();
    }
}

void TKivOleContainer::DblClick() {
    // An empty container answers a double-click with the insert dialog instead of the default
    // action.
    if (GetState() != osEmpty)
        TCustomOleContainer::DblClick();
    else
        InsertObjectDialog();
}

}  // namespace kiv
