// gifcopy IN.gif OUT.gif: loads a GIF with the package's own reader and saves
// it again with its own writer.  Warnings go to standard error; bad input
// ends with the error message and exit status 1.
#include <cstdio>
#include <exception>

#include "gif/GIFImage.h"
#include "platform/core/Strings.h"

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
        picture.SaveToFile(kiv::Utf8ToUtf16(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gifcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
