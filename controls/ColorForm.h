// TfrmColor, the colour button's palette: a borderless, stay-on-top form with
// a default-colour button and 40 colour squares (the shared palette table).
// It answers its owner button with the WM_COLOR... messages of
// DropDownButton.h.
#pragma once

#include <array>
#include <memory>

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Forms.h"

namespace kiv {

// The glyph of a colour square, for the palette and the format dialog's
// pattern page alike: Colour inside a grey frame inside a ring of the face
// colour, which is the glyph's transparent part, so that every colour shows,
// grey included.  The centre pixel is the colour.
std::unique_ptr<TBitmap> ColorSwatchGlyph(int Width, int Height, TColor Colour);

class TfrmColor : public TForm {
public:
    explicit TfrmColor(TComponent* AOwner);

    TPanel* Panel1 = nullptr;
    TShape* Shape1 = nullptr;
    TSpeedButton* btnDefault = nullptr;
    std::array<TSpeedButton*, 40> SpeedButtons{};  // SpeedButton1 .. SpeedButton40, row by row

    // The click of every palette button: sends the colour of the centre
    // pixel of its picture to the owner button.
    void btnDefaultClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    void Dispatch(TMessage& Message) override;

private:
    // The owner button's window; nullptr when the owner is not a window control.
    HWND ownerWindow() const;
};

}  // namespace kiv
