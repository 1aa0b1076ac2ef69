// Metafiles whose coordinates reach the ends of the 32-bit range: a
// record's origin plus its extent, or a frame's right edge less its left,
// is worked out without overflow, so such a file plays and saves without
// undefined behaviour and draws nothing where its coordinates do not reach.
// The file the metafile fuzzer found is one of the fuzzer's seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "PixelTestUtil.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Metafile.h"

namespace kiv {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// An EMF of a 64 x 64 pixel frame at the reference screen, built record by
// record from 32-bit values.
class TExtremeEmf {
public:
    explicit TExtremeEmf(TRect Frame = TRect{0, 0, 1693, 1693}) {
        for (std::int32_t v :
             {1,          108,     0, 0, 63, 63,     Frame.Left, Frame.Top, Frame.Right, Frame.Bottom,
              0x464D4520, 0x10000, 0, 0, 8,  0,      0,          0,         1920,        1080,
              508,        286,     0, 0, 0,  508000, 285750})
            Add(v);
    }
    void Record(std::uint32_t Type, std::initializer_list<std::int32_t> Values) {
        Add(static_cast<std::int32_t>(Type));
        Add(static_cast<std::int32_t>(8 + 4 * Values.size()));
        for (std::int32_t v : Values) Add(v);
    }
    TMemoryStream Finish() {
        Record(14, {0, 16, 20});  // EOF
        const auto total = static_cast<std::uint32_t>(Bytes.size());
        for (int i = 0; i < 4; ++i) Bytes[48 + i] = static_cast<Byte>(total >> (8 * i));
        TMemoryStream s;
        s.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
        s.SetPosition(0);
        return s;
    }

private:
    void Add(std::int32_t V) {
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<Byte>(static_cast<std::uint32_t>(V) >> (8 * i)));
    }
    std::vector<Byte> Bytes;
};

// The one row of the records' 1 x 1 picture of 24 bits: blue, green, red,
// padding.
constexpr std::int32_t kRedRow = 0x00FF0000;

TEST(MetafileExtremes, TheFileTheFuzzerFoundPlaysAndSaves) {
    const char* root = std::getenv("KIV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    std::ifstream in(std::string(root) + "/fuzz/corpus/emf/stretch-overflow.emf", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 1072u);
    TMemoryStream input;
    input.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    input.SetPosition(0);
    TMetafile picture;
    picture.LoadFromStream(input);
    auto canvas = test::MakeCanvas(64, 64);
    canvas->StretchDraw(TRect{0, 0, 64, 64}, &picture);
    canvas->StretchDraw(TRect{3, 5, 20, 11}, &picture);
    TMemoryStream again;
    picture.SaveToStream(again);
    EXPECT_EQ(again.GetSize(), static_cast<Int64>(bytes.size()));
}

TEST(MetafileExtremes, PicturesPlacedBeyondTheRangeDrawNothing) {
    struct Case {
        const char* name;
        std::uint32_t type;  // EMR_STRETCHDIBITS or EMR_ALPHABLEND
        std::int32_t x, y, cx, cy;
        bool drawn;
    };
    const Case cases[] = {
        {"an ordinary stretch", 81, 0, 0, 16, 16, true},
        {"a stretch far right, as wide as can be", 81, 1 << 30, 0, kMax, 16, false},
        {"a stretch far left, as wide leftwards as can be", 81, -(1 << 30), 0, kMin, 16, false},
        {"a stretch far down, as tall as can be", 81, 0, 1 << 30, 16, kMax, false},
        {"an ordinary alpha blend", 114, 0, 0, 16, 16, true},
        {"an alpha blend far right, as wide as can be", 114, 1 << 30, 0, kMax, 16, false},
        {"an alpha blend far up, as tall upwards as can be", 114, 0, -(1 << 30), 16, kMin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExtremeEmf emf;
        if (c.type == 81) {
            // bounds; destination origin; source origin and size; bitmap
            // header and bits (offset, size); colours; SRCCOPY; destination size
            emf.Record(81,
                       {0,    0,    0,  0, c.x, c.y,          0, 0, 1, 1, 80, 40, 120,    4, 0, 0x00CC0020,
                        c.cx, c.cy, 40, 1, 1,   1 | 24 << 16, 0, 4, 0, 0, 0,  0,  kRedRow});
        } else {
            const std::int32_t one = 0x3F800000;  // 1.0f
            // bounds; destination; blend; source origin; transform; colour;
            // colours; bitmap header and bits (offset, size); source size
            emf.Record(
                114,
                {0, 0,      0,   0,  c.x, c.y, c.cx, c.cy, 0x00FF0000, 0, 0, one,          0, 0, one, 0, 0,
                 0, 0,      108, 40, 148, 4,   1,    1,    40,         1, 1, 1 | 24 << 16, 0, 4, 0,   0, 0,
                 0, kRedRow});
        }
        TMemoryStream stream = emf.Finish();
        TMetafile picture;
        picture.LoadFromStream(stream);
        auto canvas = test::MakeCanvas(64, 64);
        canvas->StretchDraw(TRect{0, 0, 64, 64}, &picture);
        EXPECT_EQ(test::PixelAt(*canvas, 8, 8), c.drawn ? clRed : clWhite);
        EXPECT_EQ(test::PixelAt(*canvas, 40, 40), clWhite);
    }
}

TEST(MetafileExtremes, AFrameAcrossTheWholeRangeIsTooLargeForAPlaceableMetafile) {
    TExtremeEmf emf(TRect{kMin, 0, kMax, 1693});
    TMemoryStream stream = emf.Finish();
    TMetafile picture;
    picture.LoadFromStream(stream);
    picture.SetEnhanced(false);
    TMemoryStream saved;
    EXPECT_THROW(picture.SaveToStream(saved), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace kiv
