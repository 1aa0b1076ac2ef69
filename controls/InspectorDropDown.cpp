// The inspector's drop-down list.
//
// Order of the file: construction and the window (a child of the edit box
// that moves to the desktop once made, and is told of a focus it never
// gets); pointer tracking and clicks; drawing an entry (colour swatch, or
// the owner's picture and the text).
#include "controls/InspectorDropDown.h"

#include "controls/Inspector.h"
#include "platform/graphics/ColorTables.h"

namespace kiv {

namespace {

constexpr int kDropDownEntryHeight = 13;

// Text drawn at `x`, vertically centred in `r` and clipped to it.
void dropDownText(TCanvas* canvas, const TRect& r, int x, const WideString& text) {
    const int y = r.Top + (r.Height() - canvas->TextHeight(text)) / 2;
    canvas->TextRect(r, x, y, text);
}

}  // namespace

// ---- Construction and the window ----

TPopupListBox::TPopupListBox(TComponent*) : TCustomListBox(nullptr) {
    FVisible = false;
    SetTabStop(false);
    SetIntegralHeight(true);
    SetItemHeight(kDropDownEntryHeight);
    SetStyle(lbOwnerDrawFixed);
    OnDrawItem = [this](TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State) {
        ListBox1DrawItem(Control, Index, Rect, State);
    };
    OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        ListBox1MouseMove(Sender, Shift, X, Y);
    };
}

void TPopupListBox::CreateParams(TCreateParams& Params) {
    TCustomListBox::CreateParams(Params);
    Params.Style |= WS_BORDER;
    // A thin black border of its own, no sunken edge: the extended style is
    // exactly that of a tool window above all others.
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    AddBiDiModeExStyle(Params.ExStyle);
    Params.WindowClass.style = CS_SAVEBITS;
}

void TPopupListBox::CreateWnd() {
    TCustomListBox::CreateWnd();
    // Made as a child of the edit box, it lies on the desktop from now on, so
    // it can reach below the inspector; a click on it activates nothing.
    ::kiv::SetParent(FHandle, nullptr);
    // Its bounds are screen coordinates from now on: bounds given before the
    // window existed were meant as such, not inside the edit box.
    SetWindowPos(FHandle, nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The list-box class draws the selection as focused once told of the
    // focus; the real focus stays in the edit box, where typing goes on.
    CallWindowProc(FDefWndProc, FHandle, WM_SETFOCUS, 0, 0);
}

void TPopupListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN: {
            // Hot tracking has already made the entry under the pointer the
            // selection, so the press changes nothing and the list would not
            // tell of a click; the entry is chosen all the same.
            const int before = GetItemIndex();
            const int under = ItemAtPos(LParamToPoint(Message.LParam), true);
            TCustomListBox::Dispatch(Message);
            if (under >= 0 && under == before && GetItemIndex() == before) Click();
            return;
        }
        case WM_WINDOWPOSCHANGED: {
            TCustomListBox::Dispatch(Message);
            // The inspector shows and hides the list with SetWindowPos, which
            // keeps the activation where it is; Visible follows.
            const auto* pos = LParamToPtr<WINDOWPOS>(Message.LParam);
            if (pos && (pos->flags & SWP_SHOWWINDOW)) FVisible = FShowing = true;
            if (pos && (pos->flags & SWP_HIDEWINDOW)) FVisible = FShowing = false;
            return;
        }
        default:
            TCustomListBox::Dispatch(Message);
            return;
    }
}

// ---- Tracking ----

void TPopupListBox::ListBox1MouseMove(TObject*, TShiftState, int X, int Y) {
    const int index = ItemAtPos(TPoint{X, Y}, true);
    if (index >= 0) SetItemIndex(index);
}

// ---- Drawing an entry ----

TColor TPopupListBox::EntryColor(const WideString& Text) {
    if (const auto colour = ColorFromText(Text)) return *colour;
    return clWhite;
}

void TPopupListBox::ListBox1DrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
    TCanvas* canvas = GetCanvas();
    const bool highlighted = (State & (odSelected | odFocused)) != 0;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(highlighted ? clHighlight : clWhite);
    canvas->FillRect(Rect);
    canvas->GetFont()->SetColor(highlighted ? clWhite : clBlack);
    if (Index < 0 || Index >= GetCount()) return;
    if (ColorMode) {
        drawSwatchEntry(canvas, Index, Rect, highlighted);
        return;
    }
    TRect textRect = Rect;
    textRect.Left += drawOwnerPicture(canvas, Index, highlighted, Rect);
    canvas->GetBrush()->SetStyle(bsClear);
    dropDownText(canvas, textRect, textRect.Left + 2, GetItems()->Get(Index));
}

void TPopupListBox::drawSwatchEntry(TCanvas* canvas, int index, const TRect& rect, bool highlighted) {
    const WideString text = GetItems()->Get(index);
    // A square as high as the entry, one pixel in from its edges.
    TRect swatch = Rect(rect.Left, rect.Top, rect.Left + rect.Height(), rect.Bottom);
    swatch.Left += 1;
    swatch.Top += 1;
    swatch.Right -= 1;
    swatch.Bottom -= 1;
    const TColor colour = EntryColor(text);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(colour == clDefault ? clBlack : colour);
    canvas->FillRect(swatch);
    // The frame stands out from a light list background in black; on a dark
    // one it is white under the selection and the background elsewhere.
    const TColor background = ColorToRGB(GetColor());
    const bool light =
        GetRValue(background) > 192 || GetGValue(background) > 192 || GetBValue(background) > 192;
    canvas->GetBrush()->SetColor(light ? clBlack : (highlighted ? clWhite : background));
    canvas->FrameRect(swatch);
    const TRect textRect = Rect(swatch.Right + 5, rect.Top, rect.Right, rect.Bottom);
    canvas->GetBrush()->SetStyle(bsClear);
    dropDownText(canvas, textRect, textRect.Left, text);
}

// The inspector's owner draws into the entry's rectangle and answers the
// width it used; the text goes right of that.
int TPopupListBox::drawOwnerPicture(TCanvas* canvas, int index, bool focused, TRect rect) {
    if (!OwnerInspector || !Prop || !OwnerInspector->OnDrawItem) return 0;
    int offset = 0;
    OwnerInspector->OnDrawItem(OwnerInspector, canvas, PropName, Prop, index, focused, rect, offset);
    return offset;
}

}  // namespace kiv
