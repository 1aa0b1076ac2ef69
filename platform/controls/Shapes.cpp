// TBevel, TShape, TImage and TPaintBox: settings and painting.
#include "platform/controls/Shapes.h"

#include <algorithm>

#include "platform/graphics/Bitmap.h"

namespace kiv {

// ---- TBevel ----

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Replicatable, with a default size of 50 by 50; painting uses FWidth and FHeight as the
    // extent of the canvas.
    FControlStyle |= csReplicatable;
    FWidth = 50;
    FHeight = 50;
}

// Repaints only on a real change; SetStyle below follows the same rule.
void TBevel::SetShape(TBevelShape Value) {
    if (FShape == Value) return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

// Every shape is made of one-pixel strips filled with the brush rather than pen lines, so each
// strip covers exactly the pixels of its rectangle.
void TBevel::Paint() {
    TCanvas* c = GetCanvas();
    const int w = FWidth, h = FHeight;
    // Lowered: dark above/left, light below/right; raised the other way.
    const TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    c->GetBrush()->SetStyle(bsSolid);
    auto fill = [c](TColor color, const TRect& r) {
        c->GetBrush()->SetColor(color);
        c->FillRect(r);
    };
    switch (FShape) {
        case bsBox:
            // With w = h = 50 the first colour gets row 0 over x 0..48 and column 0 over y 0..48;
            // the second colour gets row 49 and column 49 in full, so it owns the top-right and
            // bottom-left corners.
            fill(first, Rect(0, 0, w - 1, 1));
            fill(first, Rect(0, 0, 1, h - 1));
            fill(second, Rect(0, h - 1, w, h));
            fill(second, Rect(w - 1, 0, w, h));
            break;
        case bsFrame:
            // Two rings one pixel apart make the etched (or bumped) frame.
            c->GetBrush()->SetColor(first);
            // FrameRect outlines in the brush colour: the first ring covers pixels 0..w-2, and the
            // second ring covers 1..w-1 and is drawn afterwards, so it wins where the two overlap.
            c->FrameRect(Rect(0, 0, w - 1, h - 1));
            c->GetBrush()->SetColor(second);
            c->FrameRect(Rect(1, 1, w, h));
            break;
        case bsTopLine:
            fill(first, Rect(0, 0, w, 1));
            fill(second, Rect(0, 1, w, 2));
            break;
        case bsBottomLine:
            // The bottom line takes the last two rows, h-2 and h-1; the right line below mirrors
            // this on the last two columns.
            fill(first, Rect(0, h - 2, w, h - 1));
            fill(second, Rect(0, h - 1, w, h));
            break;
        case bsLeftLine:
            fill(first, Rect(0, 0, 1, h));
            fill(second, Rect(1, 0, 2, h));
            break;
        case bsRightLine:
            fill(first, Rect(w - 2, 0, w - 1, h));
            fill(second, Rect(w - 1, 0, w, h));
            break;
        // A spacer paints nothing, so whatever lies behind it shows through.
        case bsSpacer:
            break;
    }
}

// ---- TShape ----

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    FControlStyle |= csReplicatable;
    FWidth = 65;
    FHeight = 65;
    // Any change to the pen or the brush, such as a new colour or width, repaints the shape.
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
    // The handlers capture this; clearing them before the members go means a change reaching the
    // pen or brush during teardown does not call Invalidate on this shape.
    FPen->OnChange = nullptr;
    FBrush->OnChange = nullptr;
}

void TShape::SetShape(TShapeType Value) {
    if (FShape == Value) return;
    FShape = Value;
    Invalidate();
}

void TShape::Paint() {
    TCanvas* c = GetCanvas();
    c->SetPen(FPen.get());
    c->SetBrush(FBrush.get());
    // The pen lies inside the bounds.
    const int pw = FPen->GetWidth();
    // The figure is inset by half the pen width. With a 65-pixel control and a 3-pixel pen: x = 1
    // and w = 65 - 3 + 1 = 63, spanning 1..64. With a 1-pixel pen: x = 0 and w = 65.
    int x = pw / 2, y = pw / 2;
    int w = FWidth - pw + 1, h = FHeight - pw + 1;
    // With pw = 0 the formula would give 66, one more than the bounds, so the full size is used
    // instead.
    if (pw == 0) {
        w = FWidth;
        h = FHeight;
    }
    // The square-sided kinds use the smaller side, centred on the longer axis. With w = 63 and h =
    // 41, side = 41 and x moves right by 11.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        const int side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
    }
    switch (FShape) {
        case stRectangle:
        case stSquare:
            c->Rectangle(x, y, x + w, y + h);
            break;
        case stRoundRect:
        case stRoundSquare:
            // The corner ellipse is a quarter of the smaller side; for a 41-pixel square that is
            // 10.
            c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
            break;
        case stEllipse:
        case stCircle:
            c->Ellipse(x, y, x + w, y + h);
            break;
    }
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FControlStyle |= csReplicatable;
    FWidth = 105;
    FHeight = 105;
    // Every change to the picture, including a new graphic, goes through pictureChanged.
    FPicture->OnChange = [this](TObject*) { pictureChanged(); };
}

TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::pictureChanged() {
    // AutoSize resizes only to a picture with a positive size, so an empty picture leaves the
    // bounds as they are.
    if (FAutoSize && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        SetBounds(FLeft, FTop, FPicture->GetWidth(), FPicture->GetHeight());
    // The flag is copied onto the graphic only when it differs, so a freshly loaded graphic takes
    // the control's setting.
    if (TGraphic* g = FPicture->GetGraphic(); g && g->GetTransparent() != FTransparent)
        g->SetTransparent(FTransparent);
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    if (FStretch == Value) return;
    FStretch = Value;
    Invalidate();
}

void TImage::SetCenter(bool Value) {
    if (FCenter == Value) return;
    FCenter = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    // This goes through pictureChanged so the flag reaches the current graphic; with AutoSize on
    // it also re-applies the picture's size.
    pictureChanged();
}

void TImage::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    // Turning AutoSize off keeps the bounds it last set.
    if (Value) pictureChanged();
}

TRect TImage::DestRect() const {
    const int w = FPicture->GetWidth(), h = FPicture->GetHeight();
    // Stretch wins over Center. Centred, a 40 by 20 picture in a 105 by 105 control lands at (32,
    // 42); a picture wider than the control gets a negative left offset, for example -47 for a
    // width of 200.
    if (FStretch) return Rect(0, 0, FWidth, FHeight);
    if (FCenter) return Bounds((FWidth - w) / 2, (FHeight - h) / 2, w, h);
    return Rect(0, 0, w, h);
}

void TImage::Paint() {
    TGraphic* g = FPicture->GetGraphic();
    // A missing or empty graphic paints nothing, not even a background.
    if (!g || g->GetEmpty()) return;
    g->Draw(*GetCanvas(), DestRect());
}

// ---- TPaintBox ----

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle |= csReplicatable;
    FWidth = 105;
    FHeight = 105;
}

void TPaintBox::Paint() {
    // The box paints nothing of its own; without a handler it stays blank.
    if (OnPaint) OnPaint(this);
}

}  // namespace kiv
