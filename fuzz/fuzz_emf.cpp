// Fuzz target: reads an enhanced metafile from arbitrary bytes and, when
// that succeeds, plays it onto a small canvas at two scales and saves it
// again.  Failures must be clean exceptions of the package; anything else
// (crash, leak, sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>

#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Text.h"

// Pango matches fonts on a thread of its own and drops what that thread
// made (fontconfig's prepared patterns, now and then a cairo font face) when
// a font set goes before its match is read; a file that names many fonts
// shows that as leaks of memory those libraries allocated (their stacks end
// inside them), which are not this reader's.  The platform's own tests,
// under the leak checker too, cover its cairo objects.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }

// The text system (fontconfig's configuration, the font map) is set up once
// for the process, before the inputs, so that it is not taken for a leak of
// the first input that draws text.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kiv::EnsureFontsLoaded();
    kiv::TImageCanvas canvas(8, 8);
    canvas.TextOut(0, 0, u"Aa 文");
    return 0;
}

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
