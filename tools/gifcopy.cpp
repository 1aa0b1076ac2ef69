// gifcopy [options] IN OUT.gif: loads a GIF with the package's own reader and
// saves it again with its own writer; IN may also be any other picture the
// package reads (BMP, JPEG, icon), which becomes a one-frame GIF through the
// frame conversion.  Options:
//   --reduction rmNAME  colour reduction for true-colour pictures (rmNetscape)
//   --dither dmNAME     error diffusion of the reduction (dmNearest)
//   --bits N            bits per pixel of the quantizing reductions, 3..8 (8)
//   --colormap          merge and sort the colour maps before saving
//   --optimize          crop, merge and clean up the frames and sort their
//                       colour tables before saving (the animation shows the
//                       same)
// gifcopy --play DIR IN plays the first pass of IN's animation (transparent,
// at speed 1000, on the caller's thread) onto a white bitmap of the
// picture's size and writes the bitmap after each frame as
// DIR/frame-NNN.png.
// Warnings (what the reader had to repair or skip) go to standard error.
// Bad input ends with the error message and exit status 1; so does input
// that holds no frame with pixels, which would copy to nothing useful: OUT
// is then not written.  A bad command line ends with status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "gif/GIFImage.h"
#include "gif/raster/GIFPainter.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Graphic.h"

namespace {

const char* const ReductionNames[] = {
    "rmNone",      "rmWindows20", "rmWindows256", "rmWindowsGray",     "rmMonochrome",
    "rmGrayScale", "rmNetscape",  "rmQuantize",   "rmQuantizeWindows", "rmPalette"};
const char* const DitherNames[] = {"dmNearest", "dmFloydSteinberg", "dmStucki", "dmSierra",
                                   "dmJaJuNI",  "dmSteveArche",     "dmBurkes"};

template <size_t N>
int nameIndex(const char* const (&names)[N], const char* name) {
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

bool hasPixels(const kiv::TGIFImage& picture) {
    for (int i = 0; i < picture.Images().Count(); ++i) {
        if (!picture.Images().Items(i)->Empty()) return true;
    }
    return false;
}

bool isGif(const char* fileName) {
    std::FILE* f = std::fopen(fileName, "rb");
    if (!f) return true;  // the GIF reader reports the open error
    char signature[3] = {};
    size_t n = std::fread(signature, 1, 3, f);
    std::fclose(f);
    return n == 3 && std::memcmp(signature, "GIF", 3) == 0;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: gifcopy [--reduction rmNAME] [--dither dmNAME] [--bits N] [--colormap] [--optimize] IN "
        "OUT.gif\n"
        "       gifcopy --play DIR IN\n");
    return 2;
}

void warn(kiv::TObject*, kiv::TGIFSeverity, const kiv::WideString& message) {
    std::fprintf(stderr, "gifcopy: warning: %s\n", kiv::Utf16ToUtf8(message).c_str());
}

// One pass of the animation, the canvas written out after every frame.
int play(const std::string& dir, const char* input) {
    try {
        kiv::TGIFImage picture;
        picture.OnWarning = warn;
        picture.LoadFromFile(kiv::Utf8ToUtf16(input));
        if (!hasPixels(picture)) {
            std::fprintf(stderr, "gifcopy: %s holds no image; nothing written\n", input);
            return 1;
        }
        picture.SetAnimationSpeed(1000);
        kiv::TBitmap canvas;
        canvas.SetPixelFormat(kiv::pf24bit);
        canvas.SetSize(picture.GetWidth(), picture.GetHeight());
        canvas.Canvas()->GetBrush()->SetColor(kiv::clWhite);
        canvas.Canvas()->FillRect(kiv::Rect(0, 0, picture.GetWidth(), picture.GetHeight()));
        kiv::TGIFPainter painter(&picture, canvas.Canvas(),
                                 kiv::Rect(0, 0, picture.GetWidth(), picture.GetHeight()),
                                 {kiv::goTransparent, kiv::goAnimate});
        int written = 0;
        painter.OnAfterFrame = [&](kiv::TObject*) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%03d.png", written++);
            canvas.SavePngToFile(kiv::Utf8ToUtf16(dir + name));
        };
        painter.Execute();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gifcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--play") == 0) {
        if (argc != 4) return usage();
        return play(argv[2], argv[3]);
    }
    kiv::TColorReduction reduction = kiv::rmNetscape;
    kiv::TDitherMode dither = kiv::dmNearest;
    int bits = 8;
    bool colormap = false;
    bool optimize = false;
    const char* files[2] = {};
    int fileCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--reduction" && hasValue) {
            int index = nameIndex(ReductionNames, argv[++i]);
            if (index < 0) {
                std::fprintf(stderr, "gifcopy: unknown reduction %s\n", argv[i]);
                return usage();
            }
            reduction = static_cast<kiv::TColorReduction>(index);
        } else if (arg == "--dither" && hasValue) {
            int index = nameIndex(DitherNames, argv[++i]);
            if (index < 0) {
                std::fprintf(stderr, "gifcopy: unknown dither mode %s\n", argv[i]);
                return usage();
            }
            dither = static_cast<kiv::TDitherMode>(index);
        } else if (arg == "--bits" && hasValue) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || value < -1000 || value > 1000) return usage();
            bits = static_cast<int>(value);
        } else if (arg == "--optimize") {
            optimize = true;
        } else if (arg == "--colormap") {
            colormap = true;
        } else if (arg.rfind("--", 0) == 0 || fileCount == 2) {
            return usage();
        } else {
            files[fileCount++] = argv[i];
        }
    }
    if (fileCount != 2) return usage();

    try {
        kiv::TGIFImage picture;
        picture.OnWarning = warn;
        picture.SetColorReduction(reduction);
        picture.SetDitherMode(dither);
        picture.SetReductionBits(bits);
        if (isGif(files[0])) {
            picture.LoadFromFile(kiv::Utf8ToUtf16(files[0]));
        } else {
            kiv::TPicture source;
            {
                kiv::TFileStream stream(kiv::Utf8ToUtf16(files[0]), kiv::fmOpenRead | kiv::fmShareDenyWrite);
                source.LoadFromStream(stream);
            }
            auto frame = std::make_unique<kiv::TGIFSubImage>(&picture);
            frame->Assign(&source);
            picture.Add(std::move(frame));
        }
        if (!hasPixels(picture)) {
            std::fprintf(stderr, "gifcopy: %s holds no image; nothing written\n", files[0]);
            return 1;
        }
        if (colormap) picture.OptimizeColorMap();
        if (optimize)
            picture.Optimize({kiv::ooCrop, kiv::ooMerge, kiv::ooCleanup, kiv::ooColorMap}, kiv::rmNone,
                             kiv::dmNearest, 8);
        picture.SaveToFile(kiv::Utf8ToUtf16(files[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gifcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
