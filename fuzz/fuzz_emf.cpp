// Fuzz target: reads an enhanced metafile from arbitrary bytes and, when
// that succeeds, plays it onto a small canvas at two scales and saves it
// again.  Failures must be clean exceptions of the package; anything else
// (crash, leak, sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>

#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::TMemoryStream input;
    input.WriteBuffer(data, static_cast<kiv::Int64>(size));
    input.SetPosition(0);
    kiv::TMetafile picture;
    try {
        picture.LoadFromStream(input);
    } catch (const kiv::Exception&) {
        return 0;
    }
    kiv::TImageCanvas canvas(64, 64);
    canvas.StretchDraw(kiv::TRect{0, 0, 64, 64}, &picture);
    canvas.StretchDraw(kiv::TRect{3, 5, 20, 11}, &picture);
    kiv::TMemoryStream output;
    picture.SaveToStream(output);
    return 0;
}
