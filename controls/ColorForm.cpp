// The palette form: built in code at the sizes of its form file, its colours
// from the shared palette table.
#include "controls/ColorForm.h"

#include <memory>

#include "controls/DropDownButton.h"
#include "platform/graphics/ColorTables.h"
#include "platform/windows/Messages.h"

namespace kiv {

std::unique_ptr<TBitmap> ColorSwatchGlyph(int Width, int Height, TColor Colour) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(Width, Height);
    TCanvas& c = *b->Canvas();
    // A speed button takes a glyph's bottom-left pixel for its transparent
    // colour.  The outer ring in the face colour takes that part, so no
    // swatch colour (grey like the frame, say) is ever drawn through; the
    // ring looks the same either way.
    c.GetBrush()->SetColor(ColorToRGB(clBtnFace));
    c.FillRect(Rect(0, 0, Width, Height));
    c.GetBrush()->SetColor(clGray);
    c.FillRect(Rect(1, 1, Width - 1, Height - 1));
    c.GetBrush()->SetColor(Colour);
    c.FillRect(Rect(2, 2, Width - 2, Height - 2));
    return b;
}

TfrmColor::TfrmColor(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNoneForm);
    SetFormStyle(fsStayOnTop);
    SetClientWidth(160);
    SetClientHeight(135);
    SetColor(clBtnFace);
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);

    Shape1 = new TShape(this);
    Shape1->SetParent(Panel1);
    Shape1->SetBounds(3, 3, 155, 6);
    Shape1->GetBrush()->SetColor(clBtnShadow);
    Shape1->GetPen()->SetColor(clBtnShadow);

    auto click = [this](TObject* Sender) { btnDefaultClick(Sender); };
    btnDefault = new TSpeedButton(this);
    btnDefault->SetParent(Panel1);
    btnDefault->SetBounds(8, 11, 145, 22);
    btnDefault->SetFlat(true);
    {
        // A 2-pixel border stays around the default colour that the button
        // paints into the picture when the palette opens.
        TBitmap picture;
        picture.SetPixelFormat(pf24bit);
        picture.SetSize(139, 18);
        picture.Canvas()->GetBrush()->SetColor(clGray);
        picture.Canvas()->FillRect(Rect(0, 0, 139, 18));
        picture.Canvas()->GetBrush()->SetColor(clBtnFace);
        picture.Canvas()->FillRect(Rect(1, 1, 138, 17));
        btnDefault->SetGlyph(&picture);
    }
    btnDefault->OnClick = click;

    for (int i = 0; i < 40; ++i) {
        auto* b = new TSpeedButton(this);
        b->SetParent(Panel1);
        b->SetBounds(8 + (i % 8) * 18, 36 + (i / 8) * 18, 18, 18);
        b->SetFlat(true);
        b->SetGlyph(ColorSwatchGlyph(16, 16, kColorPalette[static_cast<size_t>(i)]).get());
        b->OnClick = click;
        SpeedButtons[static_cast<size_t>(i)] = b;
    }
}

HWND TfrmColor::ownerWindow() const {
    auto* owner = dynamic_cast<TWinControl*>(GetOwner());
    return owner ? owner->GetHandle() : nullptr;
}

void TfrmColor::btnDefaultClick(TObject* Sender) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button) return;
    TBitmap* picture = button->GetGlyph();
    const TColor colour = ColorToRGB(picture->GetPixels(picture->GetWidth() / 2, picture->GetHeight() / 2));
    if (HWND owner = ownerWindow())
        SendMessage(owner, WM_COLORCHOSEN, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(colour));
}

void TfrmColor::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    if (HWND owner = ownerWindow()) SendMessage(owner, WM_COLORCANCEL, reinterpret_cast<WPARAM>(this), 0);
}

void TfrmColor::Dispatch(TMessage& Message) {
    TForm::Dispatch(Message);
    if (Message.Msg == WM_KILLFOCUS)
        if (HWND owner = ownerWindow())
            SendMessage(owner, WM_COLORDEACTIVE, reinterpret_cast<WPARAM>(this),
                        static_cast<LPARAM>(Message.WParam));
}

}  // namespace kiv
