// The flat edit (its own 3-pixel frame), the flat combo boxes (border,
// button, glyph, list placing and sizing, the read-only switch) and the font
// list.
#include "controls/KivFlatControls.h"

#include "controls/KivControlResources.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/DrawParts.h"
#include "platform/controls/FontLists.h"
#include "platform/graphics/FontFamilies.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"

namespace kiv {

namespace {

// Pixel width of the hand-drawn frame on each side of the flat edit: WM_NCCALCSIZE insets the
// client by it, fitHeightToFont adds it twice, WM_PRINT shifts the client origin by it, and each
// branch of DrawNCArea paints exactly three rings.
constexpr int kEditFrame = 3;  // the flat edit's frame, every side

// Measures a font's tmHeight on a 1x1 off-screen canvas, so it works before any window handle
// exists; the edit's height and the combo boxes' row heights come from it.
int textHeightOf(TFont* font) {
    TImageCanvas measure(1, 1);
    measure.SetFont(font);
    measure.RequiredState();
    TEXTMETRIC tm;
    GetTextMetrics(&measure, tm);
    return tm.tmHeight;
}

// True while the component has csDesigning in its state.
bool designing(const TComponent* c) { return (c->GetComponentState() & csDesigning) != 0; }

}  // namespace

// ---- TKivFlatEdit ----

TKivFlatEdit::TKivFlatEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    // The system border, 3-D look and framing are switched off because DrawNCArea paints the whole
    // frame in the non-client area; 19 stands until Loaded or a font change fits the height.
    SetBorderStyle(bsNone);
    SetCtl3D(false);
    SetControlStyle(GetControlStyle() & ~csFramed);
    SetHeight(19);
}

void TKivFlatEdit::SetFlat(bool Value) {
    // Returns early on an unchanged value, so a repeated set costs no frame repaint.
    if (FFlat == Value) return;
    FFlat = Value;
    redrawFrame();
}

void TKivFlatEdit::redrawFrame() {
    // With UseDC false and no region, DrawNCArea takes its own window DC and leaves the clip as it
    // was.
    if (HandleAllocated()) DrawNCArea(false, nullptr, nullptr);
}

// For example, a font whose tmHeight is 13 gives 13 + 2 * 3 = 19.
void TKivFlatEdit::fitHeightToFont() { SetHeight(textHeightOf(GetFont()) + 2 * kEditFrame); }

void TKivFlatEdit::Loaded() {
    TCustomEdit::Loaded();
    // Runs after the streamed properties, so the final font is measured; in the designer the
    // stored height is kept.
    if (!designing(this)) fitHeightToFont();
}

void TKivFlatEdit::DrawNCArea(bool UseDC, HDC DC, HRGN Rgn) {
    // UseDC true draws on the caller's DC (WM_PRINT); otherwise the window DC is fetched here and
    // released at the end.
    if (!UseDC && !HandleAllocated()) return;
    HDC dc = UseDC ? DC : GetWindowDC(FHandle);
    if (!dc) return;
    TRect window;
    GetWindowRect(FHandle, window);
    // The clip is saved so the WM_NCPAINT region applied below does not stay on the DC after this
    // frame is drawn.
    const std::optional<TRegionData> savedClip = dc->State().Clip;
    // A region value of 1 means the whole window and leaves the clip untouched; a handle that is
    // not a GDI object falls back to the window rectangle.
    if (!UseDC && Rgn && Rgn != reinterpret_cast<HRGN>(1)) {
        // The update region comes in screen coordinates.
        TRegionData clip = IsGdiObject(Rgn) ? Rgn->Data : TRegionData(window);
        // For example, a window at (100, 200) turns a region rectangle (100, 200, 180, 219) into
        // (0, 0, 80, 19).
        clip.Offset(-window.Left, -window.Top);
        dc->State().Clip = clip;
    }
    TRect r = Rect(0, 0, window.Width(), window.Height());
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    HBRUSH field = GetSysColorBrush(COLOR_WINDOW);
    // The flat look needs FFlat with neither focus nor hover; in the designer it shows only a
    // disabled edit.
    const bool flatLook = designing(this) ? !GetEnabled() : (!Focused() && !FHot && FFlat);
    auto shrink = [](TRect& x) { x = Rect(x.Left + 1, x.Top + 1, x.Right - 1, x.Bottom - 1); };
    // Flat: two button-face rings, then a window-colour ring next to the text.
    if (flatLook) {
        FrameRect(dc, r, face);
        shrink(r);
        FrameRect(dc, r, face);
        shrink(r);
        FrameRect(dc, r, field);
    } else {
        // Otherwise, a sunken outer edge (BF_ADJUST steps r in by one), then face colour over the
        // left column and top row of the second ring, a sunken inner edge on its bottom and right,
        // and a window-colour third ring.
        DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        FillRect(dc, Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), face);
        FillRect(dc, Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), face);
        DrawEdge(dc, r, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
        shrink(r);
        FrameRect(dc, r, field);
    }
    dc->State().Clip = savedClip;
    if (!UseDC) ReleaseDC(FHandle, dc);
}

void TKivFlatEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_NCCALCSIZE:
            TCustomEdit::Dispatch(Message);
            // Only when WParam asks for valid rectangles is rgrc[0] shrunk; the max calls stop it
            // inverting. For example, a 100x19 window at (0, 0) gets a client of (3, 3, 97, 16).
            if (Message.WParam && Message.LParam) {
                TRect& r = LParamToPtr<NCCALCSIZE_PARAMS>(Message.LParam)->rgrc[0];
                r = Rect(r.Left + kEditFrame, r.Top + kEditFrame,
                         std::max(r.Left + kEditFrame, r.Right - kEditFrame),
                         std::max(r.Top + kEditFrame, r.Bottom - kEditFrame));
            }
            return;
        case WM_NCPAINT:
            // The base handler is not called, so the system never paints its own frame over this
            // one.
            DrawNCArea(false, nullptr, reinterpret_cast<HRGN>(Message.WParam));
            Message.Result = 0;
            return;
        case WM_PRINT: {
            // Result is set first, so every early return below still reports 1.
            Message.Result = 1;
            HDC dc = reinterpret_cast<HDC>(Message.WParam);
            const LPARAM flags = Message.LParam;
            if (!dc || !HandleAllocated()) return;
            if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(FHandle)) return;
            if (flags & PRF_NONCLIENT) DrawNCArea(true, dc, nullptr);
            // Client, children and owned windows as the system prints them,
            // the client inside the frame when the frame went first.
            const TPoint origin = dc->GetOrigin();
            if (flags & PRF_NONCLIENT) dc->SetOrigin(TPoint{origin.X + kEditFrame, origin.Y + kEditFrame});
            // PRF_NONCLIENT is cleared so the system does not draw a frame over the one just
            // painted; PRF_CHECKVISIBLE was already checked above.
            DefWindowProc(FHandle, WM_PRINT, Message.WParam, flags & ~(PRF_NONCLIENT | PRF_CHECKVISIBLE));
            dc->SetOrigin(origin);
            return;
        }
        case CM_MOUSEENTER:
            TCustomEdit::Dispatch(Message);
            FHot = true;
            redrawFrame();
            return;
        case CM_MOUSELEAVE:
            TCustomEdit::Dispatch(Message);
            // FHot is cleared only when FFlat is set; flatLook ignores FHot otherwise.
            if (FFlat) FHot = false;
            redrawFrame();
            return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomEdit::Dispatch(Message);
            // Focus changes the look outside the designer, so the frame is repainted.
            if (!designing(this)) redrawFrame();
            return;
        case CM_ENABLEDCHANGED:
            TCustomEdit::Dispatch(Message);
            SetColor(GetEnabled() ? clWindow : clBtnFace);
            if (HandleAllocated())
                RedrawWindow(FHandle, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_NOCHILDREN);
            return;
        case CM_FONTCHANGED:
            TCustomEdit::Dispatch(Message);
            // Skipped only while the designer loads a form, so the stored height is kept there.
            if (!(designing(this) && (GetComponentState() & csLoading))) fitHeightToFont();
            return;
        default:
            TCustomEdit::Dispatch(Message);
            return;
    }
}

// ---- TKivFlatCustomComboBox ----

TKivFlatCustomComboBox::TKivFlatCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    // The font's text height becomes the starting row height; CreateWnd applies it again to the
    // list.
    setRowHeight(textHeightOf(GetFont()));
    SetWidth(100);
}

void TKivFlatCustomComboBox::CreateParams(TCreateParams& Params) {
    TCustomComboBox::CreateParams(Params);
    // The control draws its whole frame itself.
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TKivFlatCustomComboBox::setRowHeight(int Height) {
    // Kept in FRowHeight so CreateWnd can give the height to a list window created later.
    FRowHeight = Height;
    SetItemHeight(Height);
    // A list of plain text rows sizes them by the font unless told.
    TCustomListBox* list = GetListControl();
    if (list && list->HandleAllocated())
        SendMessage(list->GetHandle(), LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(Height));
}

int TKivFlatCustomComboBox::GetListHeight() const {
    const int count = GetItems()->GetCount();
    // For example, item height 16 with DropDownCount 8 gives 16 * 8 + 4 = 132 for 20 items and 52
    // for 3 items; no items or no DropDownCount gives one row, 20.
    if (GetDropDownCount() > 0 && count > 0) return GetItemHeight() * std::min(GetDropDownCount(), count) + 4;
    return GetItemHeight() + 4;
}

void TKivFlatCustomComboBox::SetReadOnly(bool Value) {
    // Stored so CreateWnd can apply it to a recreated edit; applied now only when a handle exists.
    FReadOnly = Value;
    if (HandleAllocated())
        if (TCustomEdit* edit = GetEditControl()) edit->SetReadOnly(Value);
}

TKivFlatCustomComboBox::~TKivFlatCustomComboBox() {
    // The list outlives this part of the control while it is destroyed.
    if (TCustomListBox* list = GetListControl()) list->WindowProc = nullptr;
}

void TKivFlatCustomComboBox::CreateWnd() {
    TCustomComboBox::CreateWnd();
    if (TCustomEdit* edit = GetEditControl()) edit->SetReadOnly(FReadOnly);
    // The list: subclassed, a sunken client edge instead of its thin border.
    TCustomListBox* list = GetListControl();
    if (!list) return;
    // The hook is installed again each time the window is created, because the list control comes
    // with the new window.
    list->WindowProc = [this](TMessage& Message) { listWndProc(Message); };
    const HWND h = list->GetHandle();
    setRowHeight(FRowHeight);
    SetWindowLong(h, GWL_EXSTYLE, GetWindowLong(h, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_CLIENTEDGE));
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~static_cast<LONG>(WS_BORDER));
    // SWP_FRAMECHANGED makes the new border styles take effect without moving or resizing the
    // list.
    SetWindowPos(h, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TKivFlatCustomComboBox::listWndProc(TMessage& Message) {
    TCustomListBox* list = GetListControl();
    // LB_SETTOPINDEX is dropped while ItemIndex is no more than DropDownCount. For example, with
    // 8, ItemIndex 5 or -1 keeps the list where it is, while 12 lets it scroll.
    if (Message.Msg == LB_SETTOPINDEX && GetItemIndex() <= GetDropDownCount()) return;
    list->WndProc(Message);
    if (Message.Msg == WM_NCPAINT && list->HandleAllocated()) {
        HDC dc = GetWindowDC(list->GetHandle());
        if (!dc) return;
        TRect r;
        GetWindowRect(list->GetHandle(), r);
        r = Rect(0, 0, r.Width(), r.Height());
        // Drawn after the list's own non-client painting, so this raised edge covers its outer
        // pixels.
        DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
        ReleaseDC(list->GetHandle(), dc);
    }
}

TRect TKivFlatCustomComboBox::EditPartRect() const {
    // For example, width 100, FButtonWidth 13 and no image indent give Bounds(3, 3, 77, height -
    // 6); max keeps a small control from going negative.
    return Bounds(FImageIndent + 3, 3, std::max(0, GetWidth() - FButtonWidth - 7 - FImageIndent),
                  std::max(0, GetHeight() - 6));
}

TRect TKivFlatCustomComboBox::ListScreenRect() const {
    const TRect standard = TCustomComboBox::ListScreenRect();
    const int height = GetListHeight();
    // Dropped up when the list's bottom, counted from the control's top,
    // would pass the bottom of the screen.
    const TPoint bottom = ClientToScreen(
        TPoint{GetWidth(), textHeightOf(const_cast<TKivFlatCustomComboBox*>(this)->GetFont()) + height + 6});
    // Written as a side effect of computing the rectangle.
    FListDroppedUp = bottom.Y > GetSystemMetrics(SM_CYSCREEN);
    TRect field;
    GetWindowRect(FHandle, field);
    const int top = FListDroppedUp ? field.Top - height - 2 : field.Bottom;
    return Bounds(standard.Left, top, GetWidth() - 1, height);
}

bool TKivFlatCustomComboBox::GetSolidBorder() const {
    const TCustomEdit* edit = GetEditControl();
    // Solid in the designer, while dropped, with the edit focused or with the mouse over the
    // control.
    return designing(this) || GetDroppedDown() || (edit && edit->Focused()) || FHot;
}

void TKivFlatCustomComboBox::PaintBorder(HDC DC, bool Solid) {
    if (!DC) return;
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    const TRect whole = Rect(0, 0, GetWidth(), GetHeight());
    // A face-colour ring one pixel in, then a window-colour ring around the edit part that stops
    // FButtonWidth + 1 pixels short of the right edge.
    TRect r = Rect(1, 1, whole.Right - 1, whole.Bottom - 1);
    FrameRect(DC, r, face);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1 - (FButtonWidth + 1), r.Bottom - 1);
    FrameRect(DC, r, GetSysColorBrush(COLOR_WINDOW));
    TRect outer = whole;
    // The outermost pixel ring: a sunken edge when solid, button face when not.
    if (Solid) {
        DrawEdge(DC, outer, BDR_SUNKENOUTER, BF_RECT);
    } else {
        FrameRect(DC, outer, face);
    }
}

void TKivFlatCustomComboBox::PaintButtonGlyph(HDC DC, int X, int Y) {
    if (!DC) return;
    DC->GetPen()->SetColor(clBlack);
    DC->GetPen()->SetWidth(1);
    DC->GetPen()->SetStyle(psSolid);
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide: a downward arrow
    // from (X, Y) to (X + 2, Y + 2).
    DC->MoveTo(X, Y);
    DC->LineTo(X + 5, Y);
    DC->MoveTo(X + 1, Y + 1);
    DC->LineTo(X + 4, Y + 1);
    DC->MoveTo(X + 2, Y + 2);
    DC->LineTo(X + 3, Y + 2);
}

// State 0 is flat (window-colour frame), 1 raised, 2 pressed (sunken, glyph moved by one pixel);
// paintLook uses 2 while dropped down.
void TKivFlatCustomComboBox::paintButtonOn(HDC dc, int state) {
    const int w = GetWidth(), h = GetHeight();
    TRect button = Rect(w - FButtonWidth - 2, 2, w - 2, h - 2);
    FillRect(dc, button, GetSysColorBrush(COLOR_BTNFACE));
    // Halves go to the even neighbour.
    const int x = static_cast<int>(Round(FButtonWidth / 2.0L)) + w - FButtonWidth - 4;
    const int y = static_cast<int>(Round((h - 4) / 2.0L)) + 1;
    // The line between the edit part and the button.
    const int lineX = w - 3 - FButtonWidth;
    dc->GetPen()->SetWidth(1);
    dc->GetPen()->SetStyle(psSolid);
    if (state == 0) {
        FrameRect(dc, button, GetSysColorBrush(COLOR_WINDOW));
        dc->GetPen()->SetColor(clWindow);
        dc->MoveTo(lineX, 2);
        dc->LineTo(lineX, h - 2);
        PaintButtonGlyph(dc, x, y);
        return;
    }
    DrawEdge(dc, button, state == 2 ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    dc->GetPen()->SetColor(clBtnFace);
    dc->MoveTo(lineX, 3);
    dc->LineTo(lineX, h - 3);
    if (state == 2) {
        PaintButtonGlyph(dc, x + 1, y + 1);
    } else {
        PaintButtonGlyph(dc, x, y);
    }
}

void TKivFlatCustomComboBox::PaintButton(int State) {
    // Paints outside Paint, straight onto the window DC, for hover changes and callers.
    if (!HandleAllocated()) return;
    HDC dc = GetWindowDC(FHandle);
    if (!dc) return;
    paintButtonOn(dc, State);
    ReleaseDC(FHandle, dc);
}

void TKivFlatCustomComboBox::PaintDisabled() {
    if (!HandleAllocated()) return;
    HDC dc = GetWindowDC(FHandle);
    if (!dc) return;
    const TRect c = GetClientRect();
    // The same disabled look Paint draws, with the glyph at the same place as on the button.
    FillRect(dc, c, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, Rect(c.Left + 2, c.Top + 2, c.Right - 2, c.Bottom - 2), GetSysColorBrush(COLOR_WINDOW));
    const int w = GetWidth(), h = GetHeight();
    PaintButtonGlyph(dc, static_cast<int>(Round(FButtonWidth / 2.0L)) + w - FButtonWidth - 4,
                     static_cast<int>(Round((h - 4) / 2.0L)) + 1);
    ReleaseDC(FHandle, dc);
}

void TKivFlatCustomComboBox::DrawImage(HDC DC, int, const TRect& R) {
    // Only clears the image area to window colour when there is an indent; the item index is
    // unused here.
    if (FImageIndent <= 0 || !DC) return;
    FillRect(DC, R, GetSysColorBrush(COLOR_WINDOW));
}

void TKivFlatCustomComboBox::paintLook(HDC dc) {
    const bool solid = GetSolidBorder();
    PaintBorder(dc, solid);
    // The button's state follows the border: flat, raised, or pressed while dropped down.
    paintButtonOn(dc, solid ? (GetDroppedDown() ? 2 : 1) : 0);
}

void TKivFlatCustomComboBox::Paint() {
    TCanvas* c = TCustomComboBox::GetCanvas();
    // Disabled: button face, a window-colour ring two pixels in, and the bare glyph with no
    // button.
    if (!GetEnabled()) {
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(clBtnFace);
        c->FillRect(GetClientRect());
        FrameRect(c, Rect(2, 2, GetWidth() - 2, GetHeight() - 2), GetSysColorBrush(COLOR_WINDOW));
        PaintButtonGlyph(c, static_cast<int>(Round(FButtonWidth / 2.0L)) + GetWidth() - FButtonWidth - 4,
                         static_cast<int>(Round((GetHeight() - 4) / 2.0L)) + 1);
        return;
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(GetClientRect());
    DrawImage(c, GetItemIndex(), Rect(3, 3, FImageIndent + 3, GetHeight() - 3));
    paintLook(c);
}

void TKivFlatCustomComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE: {
            TCustomComboBox::Dispatch(Message);
            FHot = Message.Msg == CM_MOUSEENTER;
            const TCustomEdit* edit = GetEditControl();
            // While the edit is focused or the list is dropped, the look is already solid and
            // hover does not change it.
            if (HandleAllocated() && GetEnabled() && !(edit && edit->Focused()) && !GetDroppedDown()) {
                HDC dc = GetWindowDC(FHandle);
                PaintBorder(dc, FHot);
                paintButtonOn(dc, FHot ? 1 : 0);
                ReleaseDC(FHandle, dc);
            }
            return;
        }
        case CM_FONTCHANGED:
            // The rows follow the new font's text height.
            TCustomComboBox::Dispatch(Message);
            // Base handling runs first; the font combo box then adjusts this height in its own
            // Init.
            setRowHeight(textHeightOf(GetFont()));
            if (HandleAllocated()) Invalidate();
            return;
        default:
            TCustomComboBox::Dispatch(Message);
            return;
    }
}

// ---- TKivFlatFontComboBox ----

TKivFlatFontComboBox::TKivFlatFontComboBox(TComponent* AOwner)
    : TKivFlatCustomComboBox(AOwner), FTrueTypeGlyph(LoadControlBitmap("TRUETYPE")) {
    // Twelve visible rows, sorted names, and an edit that only shows the chosen family.
    SetDropDownCount(12);
    SetWidth(150);
    SetReadOnly(true);
    SetSorted(true);
    Init();
}

void TKivFlatFontComboBox::CreateWnd() {
    TKivFlatCustomComboBox::CreateWnd();
    // Filled each time the window is created, because PopulateList needs a handle.
    PopulateList();
}

TKivFlatFontComboBox::~TKivFlatFontComboBox() = default;

void TKivFlatFontComboBox::PopulateList() {
    if (!HandleAllocated()) return;
    TStrings* items = GetItems();
    items->BeginUpdate();
    items->Clear();
    // The package's one listing of families, each once; the PDF printer's
    // families are the screen's, so the screen's list is the whole answer.
    for (const TFontListFamily& family : ListFontFamilies()) {
        // Each item's object packs the family's FontType with FontItemNotSymbol for non-symbol
        // charsets; GetItemData reads it back.
        const std::intptr_t data =
            static_cast<std::intptr_t>(family.FontType) | (family.Charset != SYMBOL_CHARSET ? FontItemNotSymbol : 0);
        items->AddObject(family.Name, reinterpret_cast<TObject*>(data));
    }
    items->EndUpdate();
}

void TKivFlatFontComboBox::Reset() {
    if (!HandleAllocated()) return;
    // FUpdating keeps Select from firing OnFontClick while the list is rebuilt and reselected.
    FUpdating = true;
    const WideString text = GetText();
    PopulateList();
    const int at = GetItems()->IndexOf(text);
    // The previous text is selected again if its family is still listed, else the first item; an
    // empty list leaves the selection alone.
    if (GetItems()->GetCount() > 0) SetItemIndex(at >= 0 ? at : 0);
    FUpdating = false;
}

std::intptr_t TKivFlatFontComboBox::GetItemData(int Index) const {
    // An index out of range, -1 included, gives 0 rather than failing.
    if (Index < 0 || Index >= GetItems()->GetCount()) return 0;
    return reinterpret_cast<std::intptr_t>(GetItems()->GetObjects(Index));
}

void TKivFlatFontComboBox::Select() {
    TKivFlatCustomComboBox::Select();
    if (!FUpdating && OnFontClick) OnFontClick(this);
}

void TKivFlatFontComboBox::Loaded() {
    TKivFlatCustomComboBox::Loaded();
    // At run time the list is rebuilt after loading, so the streamed text is reselected.
    if (!designing(this)) Reset();
}

void TKivFlatFontComboBox::Init() {
    const int text = textHeightOf(GetFont());
    const int glyph = FTrueTypeGlyph ? FTrueTypeGlyph->GetHeight() : 0;
    // Rows fit the taller of the text and the TrueType glyph plus one pixel. For example, text 13
    // and glyph 12 give 13, and glyph 14 gives 15.
    setRowHeight(FTrueTypeGlyph && glyph >= text ? glyph + 1 : text);
    if (HandleAllocated()) Invalidate();
}

void TKivFlatFontComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_FONTCHANGE:
            // Sent when the system's set of fonts changes; the list is rebuilt, then the message
            // still reaches the base class.
            Reset();
            break;
        case CM_FONTCHANGED:
            // The base sets the row height from the text alone; Init then takes the glyph into
            // account, so this order matters.
            TKivFlatCustomComboBox::Dispatch(Message);
            Init();
            return;
        case CN_COMMAND:
            // A family near the top: the list opens with the first one
            // highlighted (posted, so it lands after the list is placed).
            if (HIWORD(Message.WParam) == CBN_DROPDOWN && GetItemIndex() < 5)
                if (TCustomListBox* list = GetListControl())
                    PostMessage(list->GetHandle(), LB_SETCURSEL, 0, 0);
            break;
        default:
            break;
    }
    TKivFlatCustomComboBox::Dispatch(Message);
}

}  // namespace kiv
