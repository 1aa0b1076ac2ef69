// TSpeedButton: a windowless tool button with a caption and a glyph (up to
// four images side by side: up, disabled, pressed, down).  A held press
// draws it sunken; a click fires OnClick.  Buttons of one parent with the
// same GroupIndex (nonzero) act as radio buttons: one is Down, and with
// AllowAllUp none need be.  Flat buttons show their edge only under the
// mouse or when down.
#pragma once

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/windows/Controls.h"

namespace kiv {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    TBitmap* GetGlyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* Value);
    // 1..4; other values are ignored, as the framework does.
    int GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    int GetGroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool GetDown() const { return FDown; }
    // Only a button with a GroupIndex stays down; a down button of a group
    // without AllowAllUp cannot be raised (only replaced by another).
    void SetDown(bool Value);
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    // Margin: pixels from the edge to the glyph (-1: the glyph and caption
    // are centred together); Spacing: pixels between glyph and caption.
    int GetMargin() const { return FMargin; }
    void SetMargin(int Value);
    int GetSpacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // The state it is drawn in (bsDown while held, bsExclusive while Down).
    TButtonState GetState() const { return FState; }
    bool GetMouseInControl() const { return FMouseInControl; }

    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void updateExclusive();
    void layout(const TRect& client, TSize glyph, TSize text, TPoint& glyphPos, TRect& textRect) const;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    bool FFlat = false;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    TButtonState FState = bsUp;
    bool FDragging = false;
    bool FMouseInControl = false;
};

}  // namespace kiv
