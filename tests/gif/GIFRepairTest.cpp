// What loads, saves: files the reader has to repair (a frame wider than the
// screen, pixels beyond the colour table, no colour table, a file cut after
// its colour table) load with warnings and save without error; a save that
// fails leaves the file it was replacing as it was; gifcopy reports repairs
// and refuses to copy a file that holds no image.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/gif/GIFFixtures.h"
#include "tests/platform/core/TempDir.h"

namespace kiv::giftest {
namespace {

// A GIF87a file with a screen of screenW x screenH, a global map of
// `mapColors` grey entries (none when 0) and one frame of frameW x frameH at
// 0,0 holding `pixels` (coded with the image's own bits per pixel).
Bytes OneFrameFile(int screenW, int screenH, int mapColors, int frameW, int frameH, const TestImage& pixels) {
    const int mapBits = ColorsToBits(mapColors);
    Bytes out = Str("GIF87a") + Bytes{static_cast<Byte>(screenW),
                                      static_cast<Byte>(screenW >> 8),
                                      static_cast<Byte>(screenH),
                                      static_cast<Byte>(screenH >> 8),
                                      static_cast<Byte>(mapColors ? 0x80 | (mapBits - 1) : 0),
                                      0,
                                      0};
    for (int i = 0; i < (mapColors ? 1 << mapBits : 0); ++i) {
        const Byte g = static_cast<Byte>(i * 255 / ((1 << mapBits) - 1));
        out = out + Bytes{g, g, g};
    }
    out = out + Bytes{',',
                      0,
                      0,
                      0,
                      0,
                      static_cast<Byte>(frameW),
                      static_cast<Byte>(frameW >> 8),
                      static_cast<Byte>(frameH),
                      static_cast<Byte>(frameH >> 8),
                      0};
    return out + Encode(pixels, false, gcLZW) + Bytes{';'};
}

// Pixels cycling through 0 .. colors-1.
TestImage Ramp(int width, int height, int bits, int colors) {
    TestImage image{width, height, bits, Bytes(static_cast<size_t>(width) * height)};
    for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<Byte>(i % colors);
    return image;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int FilesIn(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace

// ---- Loads that repair, and say so ----

TEST(GIFRepair, WhatLoadsSaves) {
    Bytes cut = Fixture87a();
    cut.resize(6 + 7 + 12);  // right after the global colour table
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::u16string_view> warnings;
        int width, height, frames;
    };
    const Case cases[] = {
        {"frame far wider than the screen",
         OneFrameFile(40, 30, 4, 32808, 30, Ramp(32808, 30, 2, 4)),
         {gifmsg::sBadWidth, gifmsg::sScreenSizeExceeded},
         32808,
         30,
         1},
        {"frame taller than the screen",
         OneFrameFile(4, 2, 4, 4, 5, Ramp(4, 5, 2, 4)),
         {gifmsg::sBadHeight, gifmsg::sScreenSizeExceeded},
         4,
         5,
         1},
        {"pixels beyond the colour table",
         OneFrameFile(16, 16, 4, 16, 16, Ramp(16, 16, 8, 200)),
         {gifmsg::sBadColorIndex},
         16,
         16,
         1},
        {"no colour table at all",
         OneFrameFile(4, 4, 0, 4, 4, Ramp(4, 4, 8, 16)),
         {gifmsg::sBadColorIndex},
         4,
         4,
         1},
        {"cut right after the colour table", cut, {gifmsg::sOutOfData}, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = Load(c.file);
        TGIFImage& picture = *loaded->Picture;
        ASSERT_EQ(loaded->Warned.Messages.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i) EXPECT_EQ(loaded->Warned.Messages[i], c.warnings[i]);
        EXPECT_EQ(picture.GetWidth(), c.width);
        EXPECT_EQ(picture.GetHeight(), c.height);
        ASSERT_EQ(picture.Images().Count(), c.frames);

        Bytes saved;
        ASSERT_NO_THROW(saved = Save(picture));
        // The saved file is whole: it reloads without a repair, pixels unchanged.
        auto again = Load(saved);
        EXPECT_TRUE(again->Warned.Messages.empty());
        ASSERT_EQ(again->Picture->Images().Count(), c.frames);
        EXPECT_EQ(again->Picture->GetWidth(), c.width);
        for (int i = 0; i < c.frames; ++i)
            EXPECT_EQ(again->Picture->Images().Items(i)->Data(), picture.Images().Items(i)->Data());
    }
}

// ---- A failed save ----

TEST(GIFRepair, FailedSaveLeavesTheFileAsItWas) {
    test::TempDir dir;
    const std::string path = dir.NativeFile("good.gif");
    WriteAll(path, Fixture89a());
    auto loaded = Load(Fixture87a());
    TGIFImage& picture = *loaded->Picture;
    // The second frame's pixel is past the 4-colour map: found only after the
    // header and the first frame are encoded.
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->DoSetBounds(0, 0, 3, 2);
    frame->Scanline(0)[0] = 200;
    picture.Add(std::move(frame));
    try {
        picture.SaveToFile(dir.File("good.gif"));
        ADD_FAILURE() << "no exception";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), gifmsg::sInvalidColor);
    }
    const Bytes good = Fixture89a();
    EXPECT_EQ(ReadAll(path), std::string(good.begin(), good.end()));
    EXPECT_EQ(FilesIn(dir.Path()), 1) << "no temporary file is left";

    TMemoryStream stream;
    EXPECT_THROW(picture.SaveToStream(stream), GIFException);
    EXPECT_EQ(stream.GetSize(), 0) << "nothing reaches a stream either";
}

// ---- gifcopy ----

#ifdef KIV_GIFCOPY
TEST(GIFRepair, GifcopyReportsRepairsAndRefusesEmptyCopies) {
    test::TempDir dir;
    Bytes cut = Fixture87a();
    cut.resize(6 + 7 + 12);
    struct Case {
        const char* name;
        Bytes input;
        int status;
        const char* stderrHas;  // "" when standard error stays empty
        bool written;
    };
    const Case cases[] = {
        {"a whole file", Fixture89a(), 0, "", true},
        {"a frame wider than the screen", OneFrameFile(4, 2, 4, 6, 2, Ramp(6, 2, 2, 4)), 0,
         "gifcopy: warning: Image exceeds Logical Screen size", true},
        {"a file cut after its colour table", cut, 1, "gifcopy: warning: Premature end of data", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.NativeFile("in.gif"), out = dir.NativeFile("out.gif"),
                          err = dir.NativeFile("err.txt");
        std::filesystem::remove(out);
        WriteAll(in, c.input);
        const std::string command =
            std::string("'") + KIV_GIFCOPY + "' '" + in + "' '" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string messages = ReadAll(err);
        if (*c.stderrHas) {
            EXPECT_NE(messages.find(c.stderrHas), std::string::npos) << messages;
        } else {
            EXPECT_EQ(messages, "");
        }
        EXPECT_EQ(std::filesystem::exists(out), c.written);
        if (c.written) {
            Bytes copy;
            for (char ch : ReadAll(out)) copy.push_back(static_cast<Byte>(ch));
            EXPECT_TRUE(Load(copy)->Warned.Messages.empty());
        }
    }
}
#endif

}  // namespace kiv::giftest
