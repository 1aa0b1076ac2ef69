// gifcopy converting other pictures: a BMP becomes a one-frame GIF with the
// reduction, dithering and colour-map options given on the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/graphics/Jpeg.h"
#include "tests/gif/GIFColorTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

using namespace giftest;

#ifdef KIV_GIFCOPY
// Reads a whole file as raw bytes, so the captured stderr can be compared exactly; a file that
// cannot be opened reads as "".
std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GIFCopyConvert, ConvertsPicturesWithTheGivenSettings) {
    test::TempDir dir;
    const std::string bmp = dir.NativeFile("in.bmp"), out = dir.NativeFile("out.gif"),
                      err = dir.NativeFile("err.txt"), junk = dir.NativeFile("junk.bmp"),
                      jpeg = dir.NativeFile("in.jpg");
    // A 5 x 4 BMP of grey 100. On the web palette's six levels (step 51) each channel rounds to
    // level 2 (102), so the default case expects index 2*36+2*6+2 = 86. White in the JPEG is level
    // 5 on each channel, index 215.
    SolidBitmap24(5, 4, RGB(100, 100, 100))->SaveToFile(Utf8ToUtf16(bmp));
    {
        TJPEGImage white;
        white.Assign(SolidBitmap24(8, 8, RGB(255, 255, 255)).get());
        white.SaveToFile(Utf8ToUtf16(jpeg));
    }
    {
        std::ofstream f(junk, std::ios::binary);
        f << "not a picture at all";
    }
    struct Case {
        const char* name;
        std::string options;
        std::string input;
        int status;
        const char* stderrHas;
        std::vector<int> pixels;  // of the one frame; empty when nothing is written
        int globalColours;        // -1: not checked
    };
    // The 20 indexes, row by row, that Floyd-Steinberg dithering to two colours gives for the 5 x
    // 4 grey.
    const std::vector<int> fsPattern = {0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0};
    const Case cases[] = {
        {"defaults: the web palette", "", bmp, 0, "", std::vector<int>(20, 2 * 36 + 2 * 6 + 2), -1},
        {"a JPEG picture", "", jpeg, 0, "", std::vector<int>(64, 215), -1},
        {"monochrome with Floyd-Steinberg", "--reduction rmMonochrome --dither dmFloydSteinberg", bmp, 0, "",
         fsPattern, -1},
        // One colour, stored as the smallest table of 2 entries.
        {"one merged colour map", "--colormap", bmp, 0, "", std::vector<int>(20, 0), 2},
        {"bits outside 3..8", "--bits 2", bmp, 1, "gifcopy: Invalid Bits Per Pixel value", {}, -1},
        {"not a picture", "", junk, 1, "gifcopy: Unsupported picture format", {}, -1},
        {"an unknown reduction", "--reduction rmBogus", bmp, 2, "unknown reduction rmBogus", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so the check on the output file reflects only this run.
        std::filesystem::remove(out);
        // Every path is single-quoted for the shell, and stderr goes to a file that is read back
        // after the run.
        const std::string command = std::string("'") + KIV_GIFCOPY + "' " + c.options + " '" + c.input +
                                    "' '" + out + "' 2>'" + err + "'";
        // std::system returns a wait status, not the exit code: WIFEXITED rejects a crash and
        // WEXITSTATUS takes out the code, 1 for refused input and 2 for an unknown option value in
        // these cases.
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string messages = ReadText(err);
        // An empty expected text means stderr must be completely empty.
        if (*c.stderrHas) {
            EXPECT_NE(messages.find(c.stderrHas), std::string::npos) << messages;
        } else {
            EXPECT_EQ(messages, "");
        }
        // The program must write the GIF exactly when pixels are expected and leave nothing behind
        // when it fails.
        EXPECT_EQ(std::filesystem::exists(out), !c.pixels.empty());
        if (c.pixels.empty()) continue;
        TGIFImage image;
        image.LoadFromFile(Utf8ToUtf16(out));
        ASSERT_EQ(image.Images().Count(), 1);
        EXPECT_EQ(FramePixels(*image.Images().Items(0)), c.pixels);
        // With a merged colour map the table is global and the frame has no local map of its own.
        if (c.globalColours >= 0) {
            EXPECT_EQ(image.ColorMap().Count(), c.globalColours);
            EXPECT_EQ(image.Images().Items(0)->ColorMap().Count(), 0);
        }
    }
}
#endif

}  // namespace
}  // namespace kiv
