// Fuzz target: loads a GIF picture from arbitrary bytes, renders it (each
// frame, and the picture as one bitmap, when small enough to stay quick)
// and saves it again.
// Failures must be clean exceptions of the package; anything else (crash,
// leak, sanitizer report) is a finding, and so is a picture that loaded
// without error but then fails to save: loading repairs what would keep a
// picture from being written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"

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
    try {
        if (kiv::Int64{picture.GetWidth()} * picture.GetHeight() <= (1 << 20)) {
            for (int i = 0; i < picture.Images().Count(); ++i) picture.Images().Items(i)->HasMask();
            picture.GetBitmap();
        }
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
