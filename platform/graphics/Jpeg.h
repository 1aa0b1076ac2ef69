// TJPEGImage: a JPEG picture.  It keeps the compressed bytes it was loaded
// from (saved back unchanged) and the decoded pixels as a 24-bit TBitmap;
// a picture assigned from a bitmap is compressed when it is saved.
// Decoding and encoding go through libjpeg-turbo, whose errors become
// EInvalidGraphic "JPEG error #<code>: <text>".
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;

    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    bool GetEmpty() const override { return FBitmap->GetEmpty(); }
    int GetWidth() const override { return FBitmap->GetWidth(); }
    int GetHeight() const override { return FBitmap->GetHeight(); }
    // A JPEG's size comes from its data: raises EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    // From a JPEG image (a copy) or a bitmap (its pixels, compressed when saved).
    void Assign(const TPersistent* Source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TJPEGImage>(); }

    // Reads one JPEG from the stream's position; the stream is left after its
    // end-of-image marker.  Bad data, and a file of more scans than real
    // files have (each scan costs a pass over the whole image), raise
    // EInvalidGraphic, leave the picture unchanged and put the stream back.
    void LoadFromStream(TStream& Stream) override;
    // An empty image raises EInvalidGraphicOperation and writes nothing.
    void SaveToStream(TStream& Stream) override;

    // 1..100 (default 90); used when the picture is compressed from pixels.
    int GetCompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int Value);
    // Compresses the pixels now (when there are no compressed bytes yet).
    void Compress();
    // The decoded pixels (24 bits per pixel), owned by the picture.
    const TBitmap* GetBitmap() const { return FBitmap.get(); }
    // The compressed bytes (empty until loaded or compressed).
    const std::vector<Byte>& GetData() const { return FData; }

protected:
    void AssignTo(TPersistent* Dest) const override;

private:
    std::unique_ptr<TBitmap> FBitmap;
    std::vector<Byte> FData;
    int FQuality = 90;
};

}  // namespace kiv
