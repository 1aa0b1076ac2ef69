// TIcon: a picture read from an ICO file.  Of the file's images the largest
// (then the deepest) is kept, as colour with alpha and as its mask; it draws
// blended over the canvas, scaled into the rectangle.  Saving writes back
// the bytes the icon was loaded from.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

class TIcon : public TGraphic {
public:
    TIcon();
    ~TIcon() override;

    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FImage == nullptr; }
    int GetWidth() const override { return FMask->GetWidth(); }
    int GetHeight() const override { return FMask->GetHeight(); }
    // An icon's size comes from its file: raises EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    void Assign(const TPersistent* Source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TIcon>(); }

    // ICO (images stored as DIBs with an AND mask, or as PNG).  Every field
    // is checked against the bytes present; bad data raises EInvalidGraphic
    // "Icon image is not valid" and leaves the icon unchanged.
    void LoadFromStream(TStream& Stream) override;
    // Writes the bytes last loaded; an empty icon raises EInvalidGraphicOperation.
    void SaveToStream(TStream& Stream) override;

    // The mask: a monochrome bitmap, white (1) where the icon is transparent.
    const TBitmap* GetMask() const { return FMask.get(); }
    // The colour of a pixel with full opacity where the mask is 0
    // (clNone outside or where transparent).
    TColor GetPixel(int X, int Y) const;

private:
    cairo_surface_t* FImage = nullptr;  // owned ARGB32 (premultiplied)
    std::unique_ptr<TBitmap> FMask;
    std::vector<Byte> FData;
};

}  // namespace kiv
