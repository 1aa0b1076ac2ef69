// Fuzz target: loads a GIF picture from arbitrary bytes, renders it (each
// frame, and the picture as one bitmap) and saves it again, the rendering
// and the saving only while the picture is small enough to stay quick: a
// few bytes can describe a frame of millions of pixels, which the reader
// takes cheaply but the instrumented encoder would take seconds over.
// Failures must be clean exceptions of the package; anything else (crash,
// leak, sanitizer report) is a finding, and so is a picture that loaded
// without error but then fails to save: loading repairs what would keep a
// picture from being written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"

namespace {

// The pixels of every frame together.
kiv::Int64 framePixels(const kiv::TGIFImage& picture) {
    kiv::Int64 pixels = 0;
    for (int i = 0; i < picture.Images().Count(); ++i) {
        const kiv::TGIFSubImage* frame = picture.Images().Items(i);
        pixels += kiv::Int64{frame->Width()} * frame->Height();
    }
    return pixels;
}

constexpr kiv::Int64 kMaxWorkPixels = kiv::Int64{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::TMemoryStream input;
    input.WriteBuffer(data, static_cast<kiv::Int64>(size));
    input.SetPosition(0);
    kiv::TGIFImage picture;
    picture.OnWarning = [](kiv::TObject*, kiv::TGIFSeverity, const kiv::WideString&) {};
    bool loaded = false;
    try {
        picture.LoadFromStream(input);
        loaded = true;
    } catch (const kiv::Exception&) {
        // Refused input: what was read so far stays and must save or fail cleanly too.
    }
    if (kiv::Int64{picture.GetWidth()} * picture.GetHeight() > kMaxWorkPixels ||
        framePixels(picture) > kMaxWorkPixels)
        return 0;
    try {
        for (int i = 0; i < picture.Images().Count(); ++i) picture.Images().Items(i)->HasMask();
        picture.GetBitmap();
    } catch (const kiv::Exception&) {
        // a picture that cannot render says so cleanly
    }
    try {
        kiv::TMemoryStream output;
        picture.SaveToStream(output);
    } catch (const kiv::Exception&) {
        if (loaded) std::abort();
    }
    return 0;
}
