// TDropDownButton, a flat tool-bar button split into a main part and a narrow
// drop-down part with an arrow, reporting presses of each part; and
// TColorButton, which shows a brush over a bar of its colour, re-applies the
// colour when its main part is clicked and opens the 40-colour palette
// (TfrmColor, ColorForm.h) from its drop-down part.
#pragma once

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TfrmColor;

// How the button is drawn: flat; raised under the mouse; main part pressed;
// drop-down part pressed.
enum class TBtnState { bsNormal, bsFocus, bsDown, bsDropDown };

// The palette's messages to its button (WParam: the palette form).
constexpr UINT WM_COLORDEACTIVE = WM_USER + 1001;  // LParam: the window that gets the focus
constexpr UINT WM_COLORCANCEL = WM_USER + 1002;
constexpr UINT WM_COLORCHOSEN = WM_USER + 1003;  // LParam: the colour as RGB

class TDropDownButton : public TCustomControl {
public:
    explicit TDropDownButton(TComponent* AOwner);
    ~TDropDownButton() override;

    TBitmap* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(const TBitmap* Value);
    TBtnState GetState() const { return FState; }
    void SetState(TBtnState Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetPressed() const { return FPressed; }

    TMouseEvent OnDropMouseUp;
    TMouseEvent OnDropMouseDown;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnInitData;

    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Draws what lies between the background and the arrow (the colour
    // button's bar); R1 is the main part.
    virtual void PaintContent(TCanvas& Canvas, const TRect& R1);
    // Pixels at the bottom of the main part that the picture is centred above.
    virtual int GraphicBottomMargin() const { return 0; }
    // Whether a point of the client area lies on the drop-down part.
    bool OnDropPart(int X) const { return X >= GetWidth() - 9; }

    std::unique_ptr<TBitmap> FGraphic;
    std::unique_ptr<TBitmap> FDownArrow;
    TBtnState FState = TBtnState::bsNormal;
    bool FPressed = false;
    TPoint FPressPoint{};
    bool FTransparent = false;
};

class TColorButton : public TDropDownButton {
public:
    explicit TColorButton(TComponent* AOwner);
    ~TColorButton() override;

    TColor GetSelected() const { return FSelected; }
    void SetSelected(TColor Value);
    TColor GetDefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(TColor Value);
    bool GetDroppedDown() const { return FDroppedDown; }
    TfrmColor* GetColorForm() const { return FColorForm; }

    TNotifyEvent OnSetColor;

    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void PaintContent(TCanvas& Canvas, const TRect& R1) override;
    int GraphicBottomMargin() const override;

private:
    void closePalette();
    TColor FSelected = 0;
    TfrmColor* FColorForm = nullptr;  // owned as a component of this button
    bool FDroppedDown = false;
    TColor FDefaultColor = 0;
};

}  // namespace kiv
