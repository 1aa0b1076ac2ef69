// Fuzz target: loads a GIF picture from arbitrary bytes and saves it again.
// Failures must be clean exceptions of the package; anything else (crash,
// leak, sanitizer report) is a finding, and so is a picture that loaded
// without error but then fails to save: loading repairs what would keep a
// picture from being written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gif/GIFImage.h"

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
        kiv::TMemoryStream output;
        picture.SaveToStream(output);
    } catch (const kiv::Exception&) {
        if (loaded) std::abort();
    }
    return 0;
}
