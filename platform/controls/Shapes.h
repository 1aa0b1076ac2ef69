// Windowless decorations and drawing surfaces: TBevel (lines and frames in
// the 3-D look), TShape (a figure in its pen and brush), TImage (a picture,
// as it is, centred or stretched) and TPaintBox (OnPaint draws on Canvas).
#pragma once

#include <memory>

#include "platform/graphics/Graphic.h"
#include "platform/windows/Controls.h"

namespace kiv {

// ---- TBevel ----

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// ---- TShape ----

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;
    TShapeType GetShape() const { return FShape; }
    void SetShape(TShapeType Value);
    TPen* GetPen() const { return FPen.get(); }
    void SetPen(const TPen* Value) { FPen->Assign(*Value); }
    TBrush* GetBrush() const { return FBrush.get(); }
    void SetBrush(const TBrush* Value) { FBrush->Assign(*Value); }

protected:
    void Paint() override;

private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// ---- TImage ----

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(const TPicture* Value) { FPicture->Assign(Value); }
    // Stretch fills the bounds; Center places an unstretched picture in the
    // middle (else at the top-left); Transparent lets the parent show through
    // the picture's transparent colour.
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // AutoSize takes the picture's size whenever the picture changes.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Where the picture lands in the control (client coordinates).
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void pictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};

// ---- TPaintBox ----

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    // Draws on GetCanvas(), whose origin is the box's top-left and whose clip
    // is the box (and the part being repainted).
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

}  // namespace kiv
