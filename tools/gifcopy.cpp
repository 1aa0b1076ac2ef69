// gifcopy IN.gif OUT.gif: loads a GIF with the package's own reader and saves
// it again with its own writer.  Warnings (what the reader had to repair or
// skip) go to standard error.  Bad input ends with the error message and exit
// status 1; so does input that holds no frame with pixels, which would copy
// to nothing useful: OUT is then not written.
#include <cstdio>
#include <exception>

#include "gif/GIFImage.h"
#include "platform/core/Strings.h"

namespace {

bool hasPixels(const kiv::TGIFImage& picture) {
    for (int i = 0; i < picture.Images().Count(); ++i) {
        if (!picture.Images().Items(i)->Empty()) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gifcopy IN.gif OUT.gif\n");
        return 2;
    }
    try {
        kiv::TGIFImage picture;
        picture.OnWarning = [](kiv::TObject*, kiv::TGIFSeverity, const kiv::WideString& message) {
            std::fprintf(stderr, "gifcopy: warning: %s\n", kiv::Utf16ToUtf8(message).c_str());
        };
        picture.LoadFromFile(kiv::Utf8ToUtf16(argv[1]));
        if (!hasPixels(picture)) {
            std::fprintf(stderr, "gifcopy: %s holds no image; nothing written\n", argv[1]);
            return 1;
        }
        picture.SaveToFile(kiv::Utf8ToUtf16(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gifcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
