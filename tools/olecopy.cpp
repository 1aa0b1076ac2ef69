// olecopy IN OUT: reads an OLE object file (the 12-byte object-stream header
// and the object's storage image, as a container saves it) and prints
// "class: <class name>"; then writes it again as OUT.ole, or paints the
// container showing it at 200 x 150 pixels into OUT.png.  When IN is not an
// OLE object file or is damaged, or OUT cannot be written, it prints one
// line on standard error, writes nothing and exits with status 1.
#include <cstdio>
#include <exception>
#include <memory>

#include "content/OleContainer.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

int fail(const char* message) {
    std::fprintf(stderr, "olecopy: %s\n", message);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: olecopy IN OUT.ole|OUT.png\n");
        return 2;
    }
    const WideString in = Utf8ToUtf16(argv[1]);
    const WideString out = Utf8ToUtf16(argv[2]);
    const WideString ext = LowerCase(ExtractFileExt(out));
    if (ext != u".ole" && ext != u".png") return fail("OUT must end in .ole or .png");
    try {
        TMemoryStream data;
        data.LoadFromFile(in);
        TForm form(nullptr);
        form.SetBounds(0, 0, 240, 200);
        auto* ole = new TCustomOleContainer(&form);
        ole->SetParent(&form);
        ole->SetBounds(0, 0, 200, 150);
        ole->LoadFromStream(&data);
        if (ext == u".ole") {
            ole->SaveToFile(out);
        } else {
            TImageCanvas canvas(200, 150, clWhite);
            ole->PaintTo(&canvas, 0, 0);
            if (!canvas.SaveToPng(Utf16ToUtf8(out))) return fail("OUT cannot be written");
        }
        std::printf("class: %s\n", Utf16ToUtf8(ole->GetOleClassName()).c_str());
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}
