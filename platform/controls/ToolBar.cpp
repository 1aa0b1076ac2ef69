// TToolButton, TToolBar and TCoolBar.
//
//   ---- Tool buttons ----  styles, down state and groups, the press, the
//                           drop-down part, painting
//   ---- Tool bars ----     images, button size, placing the buttons
//   ---- Cool bars ----     bands, placing them, the etched edges
#include "platform/controls/ToolBar.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DrawParts.h"
#include "platform/windows/Messages.h"

namespace kiv {

namespace {

// The default width given to separators and dividers.
constexpr int kGapWidth = 8;

// The arrow of a drop-down part: a small black triangle pointing down,
// centred in R.
void drawArrow(TCanvas* C, const TRect& R, TColor Color) {
    // Three rows, each two pixels narrower than the one above, drawn from (cx-2 .. cx+3) down to
    // (cx .. cx+1), starting one row above the centre.
    const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
    C->GetPen()->SetColor(Color);
    for (int i = 0; i < 3; ++i) {
        C->MoveTo(cx - 2 + i, cy - 1 + i);
        C->LineTo(cx + 3 - i, cy - 1 + i);
    }
}

}  // namespace

// ---- Tool buttons ----

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Clicks come from MouseUp, which knows about held presses; two quick
    // clicks are two clicks.
    FControlStyle = csCaptureMouse;
    // 23 by 22 until a tool bar places it with its own button size.
    SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() {
    if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
    // The bar is taken before SetParent(nullptr), because afterwards GetToolBar no longer finds
    // it; re-arranging then closes the gap the button leaves.
    TToolBar* bar = GetToolBar();
    SetParent(nullptr);
    if (bar) bar->ArrangeButtons();
}

TToolBar* TToolButton::GetToolBar() const { return dynamic_cast<TToolBar*>(GetParent()); }

void TToolButton::SetParent(TWinControl* AParent) {
    // The old bar is read first, so a button moving between bars re-flows both of them.
    TToolBar* old = GetToolBar();
    TGraphicControl::SetParent(AParent);
    if (old && old != GetParent()) old->ArrangeButtons();
    if (TToolBar* bar = GetToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetVisible(bool Value) {
    const bool was = GetVisible();
    TGraphicControl::SetVisible(Value);
    // A hidden button gives its place to the ones after it.
    if (was != GetVisible())
        if (TToolBar* bar = GetToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (Value == FStyle) return;
    const bool wasGap = isGap();
    FStyle = Value;
    // Only the change into a gap style narrows the button to kGapWidth; leaving a gap style keeps
    // the width until the bar re-arranges it.
    if (isGap() && !wasGap) SetBounds(GetLeft(), GetTop(), kGapWidth, GetHeight());
    // Only check buttons stay down; any other style drops the down state.
    if (FStyle != tbsCheck) FDown = false;
    if (TToolBar* bar = GetToolBar()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Invalidate();
}

// Grouping alone releases no other button; the group is enforced only when a button next goes
// down.
void TToolButton::SetGrouped(bool Value) { FGrouped = Value; }

void TToolButton::SetDown(bool Value) {
    // SetDown is ignored for any style but tbsCheck.
    if (FStyle != tbsCheck || Value == FDown) return;
    FDown = Value;
    if (FDown && FGrouped) raiseGroup();
    Invalidate();
}

// A group is the unbroken run of grouped check buttons around this one, in bar order. For A
// (grouped), B (plain), C, D, E (grouped), with C going down: D and E are raised, and B stops the
// backward walk, so A is untouched. FDown is set directly so no Click or raiseGroup runs again.
void TToolButton::raiseGroup() {
    TToolBar* bar = GetToolBar();
    if (!bar) return;
    const std::vector<TToolButton*> all = bar->buttons();
    const auto self = std::find(all.begin(), all.end(), this);
    if (self == all.end()) return;
    const auto member = [](const TToolButton* b) { return b->FStyle == tbsCheck && b->FGrouped; };
    // The group runs both ways from this button over grouped check buttons.
    for (auto it = self + 1; it != all.end() && member(*it); ++it)
        if ((*it)->FDown) {
            (*it)->FDown = false;
            (*it)->Invalidate();
        }
    // The backward walk tests the button before the iterator before stepping onto it, so it never
    // moves past begin.
    for (auto it = self; it != all.begin() && member(*(it - 1));) {
        --it;
        if ((*it)->FDown) {
            (*it)->FDown = false;
            (*it)->Invalidate();
        }
    }
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
    if (Value == FDropdownMenu) return;
    if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
    FDropdownMenu = Value;
    if (FDropdownMenu) FDropdownMenu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // A menu being freed is forgotten, so the button never pops up a deleted menu.
    if (Operation == opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

bool TToolButton::onArrow(int X) const {
    if (FStyle != tbsDropDown) return false;
    // Without a click handler of its own the whole button opens the menu.
    return !OnClick || X >= GetWidth() - kDropDownWidth;
}

// Update paints the pressed look before the menu opens. The pressed look is then cleared after
// Popup returns, and the menu appears at the button's bottom-left corner.
void TToolButton::dropDown() {
    if (!FDropdownMenu) return;
    FPressed = true;
    Invalidate();
    Update();
    const TPoint under = ClientToScreen(TPoint{0, GetHeight()});
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(under.X, under.Y);
    FPressed = false;
    Invalidate();
}

void TToolButton::Click() {
    // A click puts a check button down. Clicking it again raises it only if it is ungrouped or
    // AllowAllUp is set, so a grouped button normally keeps one member down.
    if (FStyle == tbsCheck) {
        if (!FDown)
            SetDown(true);
        else if (!FGrouped || FAllowAllUp)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // Disabled buttons, gaps and buttons other than the left one are ignored. Tracking starts only
    // here, so a move or release without a press does nothing.
    if (Button != mbLeft || !FEnabled || isGap()) return;
    if (onArrow(X)) {
        dropDown();
        return;
    }
    FTracking = true;
    FPressed = true;
    Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FTracking) return;
    // While the button is held, the pressed look follows the pointer into and out of the button.
    const bool inside = GetClientRect().Contains(TPoint{X, Y});
    if (inside != FPressed) {
        FPressed = inside;
        Invalidate();
    }
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FTracking || Button != mbLeft) return;
    FTracking = false;
    FPressed = false;
    Invalidate();
    // A press released outside the button is cancelled without a click.
    if (GetClientRect().Contains(TPoint{X, Y})) Click();
}

void TToolButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            // Tracks the hover for the flat look: a flat bar shows edges only under the pointer.
            FMouseInControl = Message.Msg == CM_MOUSEENTER;
            Invalidate();
            break;
        case CM_ENABLEDCHANGED:
        case CM_TEXTCHANGED:
            Invalidate();
            break;
        default:
            break;
    }
    TGraphicControl::Dispatch(Message);
}

void TToolButton::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    TToolBar* bar = GetToolBar();
    const bool flat = bar && bar->GetFlat();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(r);
    if (isGap()) {
        if (FStyle == tbsDivider) {
            // A 2-pixel strip in the middle of the divider gets an etched left edge.
            TRect line{r.Width() / 2 - 1, r.Top, r.Width() / 2 + 1, r.Bottom};
            DrawEdge(c, line, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    const bool sunken = FPressed || FDown;
    // A drop-down button with its own OnClick splits into a face and an arrow part; without
    // OnClick the whole button is one face.
    const bool split = FStyle == tbsDropDown && OnClick;
    TRect face = r;
    if (split) face.Right -= kDropDownWidth;
    if (sunken) {
        TRect edge = face;
        DrawEdge(c, edge, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        if (FDown && !FPressed) {
            // A down check button shows a lighter face, as tool bars do.
            TRect inside{face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2};
            c->GetBrush()->SetColor(clBtnHighlight);
            c->FillRect(inside);
        }
    } else if (!flat || (FMouseInControl && FEnabled)) {
        TRect edge = face;
        DrawEdge(c, edge, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
    }
    if (FStyle == tbsDropDown) {
        TRect arrow{r.Right - kDropDownWidth, r.Top, r.Right, r.Bottom};
        // The separate arrow part is framed on its own, and on a flat bar only when hovered or
        // sunken.
        if (split && (!flat || FMouseInControl || sunken)) {
            TRect edge = arrow;
            DrawEdge(c, edge, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
        }
        drawArrow(c, arrow, FEnabled ? clBtnText : clGrayText);
    }
    TCustomImageList* images = bar ? bar->GetImages() : nullptr;
    // An image is drawn only when the bar has images and the index is in range.
    if (!images || FImageIndex < 0 || FImageIndex >= images->GetCount()) return;
    const int content = FStyle == tbsDropDown ? r.Width() - kDropDownWidth : r.Width();
    const int shift = sunken ? 1 : 0;
    // The image is centred in the face, minus the arrow part, and shifted one pixel down and right
    // while sunken. A 23-wide face with 16-pixel images gives x = 3.
    const int x = (content - images->GetWidth()) / 2 + shift;
    const int y = (r.Height() - images->GetHeight()) / 2 + shift;
    if (FEnabled) {
        images->Draw(c, x, y, FImageIndex);
        return;
    }
    // Disabled: the image's shape in the shadow colour.
    TBitmap shape(images->GetWidth(), images->GetHeight());
    shape.Canvas()->GetBrush()->SetColor(clFuchsia);
    shape.Canvas()->FillRect(Rect(0, 0, images->GetWidth(), images->GetHeight()));
    images->Draw(shape.Canvas(), 0, 0, FImageIndex);
    const TColor key = clFuchsia, shadow = ColorToRGB(clBtnShadow);
    for (int py = 0; py < shape.GetHeight(); ++py)
        for (int px = 0; px < shape.GetWidth(); ++px)
            if (shape.GetPixels(px, py) != key) shape.SetPixels(px, py, shadow);
    shape.SetTransparent(true);
    shape.SetTransparentColor(key);
    shape.Draw(*c, Bounds(x, y, shape.GetWidth(), shape.GetHeight()));
}

// ---- Tool bars ----

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner), FImageLink(std::make_unique<TChangeLink>()) {
    // Changes in the linked image list repaint the bar.
    FImageLink->OnChange = [this](TObject* Sender) { imagesChanged(Sender); };
    SetBounds(0, 0, 150, 29);
    SetColor(clBtnFace);
}

// Replacing the list with nullptr detaches the change link from the current list.
TToolBar::~TToolBar() { ReplaceImageList(this, FImageLink.get(), FImages, nullptr); }

void TToolBar::SetImages(TCustomImageList* Value) {
    if (Value == FImages) return;
    ReplaceImageList(this, FImageLink.get(), FImages, Value);
    Invalidate();
}

void TToolBar::imagesChanged(TObject*) { Invalidate(); }

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

void TToolBar::SetButtonWidth(int Value) {
    // Widths below 1 are ignored; SetButtonHeight below follows the same rule.
    if (Value < 1 || Value == FButtonWidth) return;
    FButtonWidth = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int Value) {
    if (Value < 1 || Value == FButtonHeight) return;
    FButtonHeight = Value;
    ArrangeButtons();
}

void TToolBar::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TToolBar::SetIndent(int Value) {
    if (Value < 0 || Value == FIndent) return;
    FIndent = Value;
    ArrangeButtons();
}

void TToolBar::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    ArrangeButtons();
}

// Only tool buttons, in FControls order. GetButtons indexes this list, so its indexes skip the
// other controls.
std::vector<TToolButton*> TToolBar::buttons() const {
    std::vector<TToolButton*> result;
    for (TControl* c : FControls)
        if (auto* b = dynamic_cast<TToolButton*>(c)) result.push_back(b);
    return result;
}

int TToolBar::GetButtonCount() const { return static_cast<int>(buttons().size()); }

TToolButton* TToolBar::GetButtons(int Index) const {
    const std::vector<TToolButton*> all = buttons();
    if (Index < 0 || Index >= static_cast<int>(all.size())) return nullptr;
    return all[static_cast<std::size_t>(Index)];
}

void TToolBar::ArrangeButtons() {
    // FArranging stops re-entry while the children and the bar itself are being moved.
    if (FArranging) return;
    FArranging = true;
    // Buttons and the other controls on the bar (panels holding edits and
    // combo boxes) flow left to right in the order they joined the bar; the
    // others keep their own width and height.
    int x = FIndent;
    int height = FButtonHeight;
    for (TControl* c : FControls) {
        if (!c->GetVisible()) continue;
        auto* b = dynamic_cast<TToolButton*>(c);
        if (!b) {
            c->SetBounds(x, 0, c->GetWidth(), c->GetHeight());
            x += c->GetWidth();
            height = std::max(height, c->GetHeight());
            continue;
        }
        int width = FButtonWidth;
        // A gap keeps its own width, and a zero width falls back to kGapWidth. A split drop-down
        // button gets kDropDownWidth extra for its arrow part.
        if (b->isGap())
            width = b->GetWidth() > 0 ? b->GetWidth() : kGapWidth;
        else if (b->FStyle == tbsDropDown && b->OnClick)
            width += TToolButton::kDropDownWidth;
        // Every button takes FButtonHeight; only other controls can make the bar taller. A 25-high
        // panel beside 22-high buttons sizes the bar to 25.
        b->SetBounds(x, 0, width, FButtonHeight);
        x += width;
    }
    // The auto-size width includes the indent and is at least 1 when nothing is visible.
    if (FAutoSize) SetBounds(GetLeft(), GetTop(), std::max(x, 1), height);
    FArranging = false;
    Invalidate();
}

void TToolBar::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(GetColor());
    c->FillRect(GetClientRect());
}

// ---- Cool bars ----

TCoolBar::TCoolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 150, 75);
    SetColor(clBtnFace);
}

int TCoolBar::AddBand(TControl* Control, int MinHeight) {
    // A null control answers -1. A control already banded answers its existing index instead of
    // being added twice.
    if (!Control) return -1;
    for (std::size_t i = 0; i < FBands.size(); ++i)
        if (FBands[i].Control == Control) return static_cast<int>(i);
    FBands.push_back(TCoolBand{Control, std::max(MinHeight, 0)});
    // The free notification lets Notification drop the band when its control is freed.
    Control->FreeNotification(this);
    Control->SetParent(this);
    ArrangeBands();
    return static_cast<int>(FBands.size()) - 1;
}

const TCoolBand& TCoolBar::GetBands(int Index) const {
    if (Index < 0 || Index >= GetBandCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    return FBands[static_cast<std::size_t>(Index)];
}

void TCoolBar::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    ArrangeBands();
}

void TCoolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Every band of the freed component is removed, and the bar re-arranges only if something was
    // removed.
    const auto gone = std::remove_if(FBands.begin(), FBands.end(),
                                     [AComponent](const TCoolBand& b) { return b.Control == AComponent; });
    if (gone == FBands.end()) return;
    FBands.erase(gone, FBands.end());
    ArrangeBands();
}

void TCoolBar::Resize() {
    TCustomControl::Resize();
    // A new size re-arranges the bands, stretching them to the new width.
    ArrangeBands();
}

void TCoolBar::ArrangeBands() {
    if (FArranging) return;
    FArranging = true;
    int y = 0;
    // Each band spans the client width minus a border on each side and takes its control's height
    // or MinHeight, whichever is larger, plus a border above and below. A 22-high control with a
    // MinHeight of 26 takes 26 + 2 * kBandBorder rows.
    const int inner = std::max(GetClientRect().Width() - 2 * kBandBorder, 0);
    for (const TCoolBand& band : FBands) {
        TControl* c = band.Control;
        if (!c->GetVisible()) continue;
        const int height = std::max(c->GetHeight(), band.MinHeight);
        c->SetBounds(kBandBorder, y + kBandBorder, inner, height);
        y += height + 2 * kBandBorder;
    }
    // With no bands, AutoSize leaves the height as it is.
    if (FAutoSize && !FBands.empty()) SetBounds(GetLeft(), GetTop(), GetWidth(), y);
    FArranging = false;
    Invalidate();
}

void TCoolBar::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(GetColor());
    const TRect client = GetClientRect();
    c->FillRect(client);
    for (const TCoolBand& band : FBands) {
        if (!band.Control->GetVisible()) continue;
        // The etched frame surrounds each visible band's control, border included, across the full
        // client width.
        TRect edge{client.Left, band.Control->GetTop() - kBandBorder, client.Right,
                   band.Control->GetTop() + band.Control->GetHeight() + kBandBorder};
        DrawEdge(c, edge, EDGE_ETCHED, BF_RECT);
    }
}

}  // namespace kiv
