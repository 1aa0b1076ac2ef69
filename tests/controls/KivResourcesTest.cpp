// The package's bitmap resources: every name at its size and in any case,
// and the pixels that tell the samples apart.
#include <gtest/gtest.h>

#include <vector>

#include "controls/KivResources.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Colors.h"

namespace kiv::test {
namespace {

TEST(KivResources, EveryNameAtItsSizeInAnyCase) {
    struct Case {
        const char16_t* name;
        int width, height;
    };
    // Names are matched in any letter case: each size is checked under a mixed or upper-case
    // spelling.
    const Case cases[] = {
        {u"PSSOLID", 43, 20},     {u"psInsideFrame", 43, 20}, {u"bsSolid", 20, 20},
        {u"BSDIAGCROSS", 20, 20}, {u"TrueType", 15, 12},      {u"IMGLINE", 150, 90},
        {u"imgFrame", 150, 90},   {u"IMGCURRENCY", 71, 19},   {u"IMGINPUTBUTTON", 89, 19},
        {u"IMGRTF", 55, 29},      {u"btnAllLine", 20, 20},    {u"BTNFRAMENONE", 20, 20},
        {u"bdDown", 20, 20},      {u"BDUP", 20, 20},          {u"crDefault", 26, 22},
        {u"CRSIZEALL", 26, 22},   {u"crDrag", 27, 22},        {u"CRHANDPOINT", 23, 22},
        {u"crMultiDrag", 30, 22}, {u"CRSQLWAIT", 30, 22},
    };
    for (const Case& c : cases) {
        auto bitmap = LoadPackageBitmap(c.name);
        ASSERT_TRUE(bitmap) << Utf16ToUtf8(c.name);
        EXPECT_EQ(bitmap->GetWidth(), c.width) << Utf16ToUtf8(c.name);
        EXPECT_EQ(bitmap->GetHeight(), c.height) << Utf16ToUtf8(c.name);
    }
    // 58 names in all; the 23 matches the cursor list in the last test.
    EXPECT_EQ(PackageBitmapNames().size(), 7u + 8u + 6u + 12u + 2u + 23u);
    for (const WideString& name : PackageBitmapNames())
        EXPECT_TRUE(LoadPackageBitmap(name)) << Utf16ToUtf8(name);
    // A name with one extra letter and an empty name both find nothing, so names must match whole.
    EXPECT_EQ(LoadPackageBitmap(u"PSSOLIDX"), nullptr);
    EXPECT_EQ(LoadPackageBitmap(u""), nullptr);
}

TEST(KivResources, SamplesShowTheirStyle) {
    const auto pixel = [](const char16_t* name, int x, int y) {
        return LoadPackageBitmap(name)->GetPixels(x, y);
    };
    // Counts white pixels along row 10 for x from 3 to 39, which is 37 pixels; a clear pen leaves
    // all 37 white, and a solid pen leaves none.
    const auto whiteRun = [](const char16_t* name) {
        auto b = LoadPackageBitmap(name);
        int white = 0;
        for (int x = 3; x < 40; ++x) white += b->GetPixels(x, 10) == clWhite;
        return white;
    };
    EXPECT_EQ(pixel(u"PSSOLID", 20, 10), clBlack);
    EXPECT_EQ(whiteRun(u"PSSOLID"), 0);
    EXPECT_GT(whiteRun(u"PSDOT"), 5) << "gaps between the dots";
    EXPECT_GT(whiteRun(u"PSDASH"), 5);
    EXPECT_EQ(whiteRun(u"PSCLEAR"), 37);
    EXPECT_EQ(pixel(u"PSINSIDEFRAME", 20, 10), clBlack);
    EXPECT_EQ(pixel(u"BSSOLID", 10, 10), clBlack);
    EXPECT_EQ(pixel(u"BSCLEAR", 10, 10), clWhite);
    // The clear brush sample is white inside, but column 1 belongs to its black frame.
    EXPECT_EQ(pixel(u"BSCLEAR", 1, 10), clBlack) << "framed";
    auto horizontal = LoadPackageBitmap(u"BSHORIZONTAL");
    int blackRows = 0;
    // Rows 2 to 17 are 16 rows, so a horizontal hatch must give some black rows but not all of
    // them.
    for (int y = 2; y < 18; ++y) blackRows += horizontal->GetPixels(10, y) == clBlack;
    EXPECT_GT(blackRows, 0);
    EXPECT_LT(blackRows, 16);
    // The TrueType sample draws with white as its transparent colour.
    EXPECT_EQ(LoadPackageBitmap(u"TRUETYPE")->GetTransparentColor(), clWhite);
    EXPECT_EQ(pixel(u"BTNTOPLINE", 10, 3), clBlack);
    // The top-line sample is black near the top at row 3 but not lower down at row 16.
    EXPECT_NE(pixel(u"BTNTOPLINE", 10, 16), clBlack);
    EXPECT_EQ(pixel(u"BTNALLFRAME", 4, 10), clBlack) << "frames are two pixels thick";
    EXPECT_NE(pixel(u"BTNALLLINE", 4, 10), clBlack);
    EXPECT_NE(pixel(u"BTNLINENONE", 10, 3), clBlack);
    EXPECT_EQ(pixel(u"IMGLINE", 75, 45), clWhite);
    // The corner is compared with the button face as RGB, since the bitmap holds plain colours
    // rather than system colours.
    EXPECT_EQ(pixel(u"IMGLINE", 2, 2), ColorToRGB(clBtnFace));
}

// The diagonal and cursor pictures keep the pixel that stands for their
// background white (the drop-down draws it in the list's colour) and tell
// their shapes apart; only the cursors that are one cursor look alike.
TEST(KivResources, DiagonalAndCursorPicturesKeepTheirBackgroundPixel) {
    auto down = LoadPackageBitmap(u"BDDOWN"), up = LoadPackageBitmap(u"BDUP");
    EXPECT_EQ(down->GetPixels(3, 2), clWhite);
    EXPECT_EQ(up->GetPixels(3, 2), clWhite);
    EXPECT_EQ(down->GetPixels(6, 6), clBlack) << "down from the top left";
    // The diagonals are told apart by which corner their black line starts from: (6, 6) for down,
    // (6, 14) for up.
    EXPECT_EQ(up->GetPixels(6, 14), clBlack) << "up from the bottom left";
    EXPECT_NE(down->GetPixels(6, 14), clBlack);

    const char16_t* cursors[] = {u"CRDEFAULT", u"CRNONE",      u"CRARROW",   u"CRCROSS",    u"CRIBEAM",
                                 u"CRSIZE",    u"CRSIZENESW",  u"CRSIZENS",  u"CRSIZENWSE", u"CRSIZEWE",
                                 u"CRUPARROW", u"CRHOURGLASS", u"CRDRAG",    u"CRNODROP",   u"CRHSPLIT",
                                 u"CRVSPLIT",  u"CRMULTIDRAG", u"CRSQLWAIT", u"CRNO",       u"CRAPPSTART",
                                 u"CRHELP",    u"CRHANDPOINT", u"CRSIZEALL"};
    std::vector<std::vector<TColor>> looks;
    for (const char16_t* name : cursors) {
        auto b = LoadPackageBitmap(name);
        ASSERT_TRUE(b) << Utf16ToUtf8(name);
        // Pixel (0, 0) of every cursor picture is the white background pixel.
        EXPECT_EQ(b->GetPixels(0, 0), clWhite) << Utf16ToUtf8(name);
        std::vector<TColor> pixels;
        int dark = 0;
        for (int y = 0; y < b->GetHeight(); ++y)
            for (int x = 0; x < b->GetWidth(); ++x) {
                pixels.push_back(b->GetPixels(x, y));
                dark += pixels.back() == clBlack;
            }
        // Only CRNONE may have no black pixel at all; every other cursor must draw something.
        EXPECT_EQ(dark == 0, std::u16string_view(name) == u"CRNONE") << Utf16ToUtf8(name);
        looks.push_back(std::move(pixels));
    }
    // Only the ordered pairs in list order are named, which is enough because j always comes after
    // i.
    const auto same = [](std::u16string_view a, std::u16string_view b) {
        return (a == u"CRDEFAULT" && b == u"CRARROW") || (a == u"CRSIZE" && b == u"CRSIZEALL");
    };
    // Every pair of cursor pictures is compared pixel by pixel, and only the two pairs named in
    // same may be identical.
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            EXPECT_EQ(looks[i] == looks[j], same(cursors[i], cursors[j]))
                << Utf16ToUtf8(cursors[i]) << " " << Utf16ToUtf8(cursors[j]);
}

}  // namespace
}  // namespace kiv::test
