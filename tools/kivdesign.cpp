// kivdesign: the package's design host on the command line.
//   kivdesign --list       one line per design-time registration
//   kivdesign FILE.kld     opens the grid designer on FILE (a new grid when
//                          FILE does not exist) through the grid's component
//                          editor, and saves FILE when the editor reports a
//                          change; needs an X display.  A save that fails
//                          is told in a box and the designer comes back
//                          with the work; a FILE that is a folder is
//                          refused at once (exit status 1)
#include <cstdio>
#include <string>

#include "designer/DesignHost.h"
#include "designer/KivDesignReg.h"
#include "platform/core/Strings.h"
#include "platform/design/DesignIntf.h"
#include "platform/x11/X11Presenter.h"

using namespace kiv;

namespace {

int designFile(const WideString& FileName) {
    if (!x11::InstallPresenterIfDisplay()) {
        std::fprintf(stderr,
                     "kivdesign: the designer needs an X display (DISPLAY is unset or cannot be opened)\n");
        return 1;
    }
    if (DesignGridFile(FileName)) std::printf("kivdesign: saved %s\n", Utf16ToUtf8(FileName).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivdesign --list | kivdesign FILE.kld\n");
        return 2;
    }
    Register();
    RegisterDesignerClasses();
    const std::string arg = argv[1];
    try {
        if (arg == "--list") {
            for (const WideString& line : RegistrationLines()) std::printf("%s\n", Utf16ToUtf8(line).c_str());
            return 0;
        }
        return designFile(Utf8ToUtf16(arg));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kivdesign: %s\n", e.what());
        return 1;
    }
}
