// Cross-checks with an independent implementation: giflib reads what both
// of our encoders write and gets the same pixels, and our picture loader
// reads what giflib writes.
#include <gtest/gtest.h>

#include "tests/gif/GIFTestUtil.h"

namespace kiv::giftest {
namespace {

struct Shape {
    int width;
    int height;
    int bitsPerPixel;
    int kind;  // see RandomImage
};

// The shapes include a single pixel, one-row and tall narrow images, odd sizes and every depth
// from 1 to 8 bits.
const Shape kShapes[] = {
    {1, 1, 1, 0},   {2, 3, 1, 0},    {17, 5, 2, 1},    {64, 64, 4, 0},  {31, 47, 3, 1},
    {100, 1, 8, 2}, {256, 40, 8, 0}, {200, 150, 8, 1}, {120, 90, 8, 3}, {7, 300, 5, 0},
};

TEST(GIFInterop, GiflibDecodesBothEncoders) {
    // A fixed seed makes every run build the same images, so a failure can be reproduced.
    std::mt19937 rng(2024);
    for (const Shape& s : kShapes) {
        TestImage image = RandomImage(rng, s.width, s.height, s.bitsPerPixel, s.kind);
        for (TGIFCompression compression : {gcLZW, gcRLE}) {
            for (bool interlaced : {false, true}) {
                // The same interlaced flag goes to both the wrapper and the encoder, so the row
                // order in the data matches the descriptor.
                Bytes file = WrapFile(s.width, s.height, s.bitsPerPixel, interlaced,
                                      Encode(image, interlaced, compression));
                int width = 0, height = 0;
                Bytes pixels = GiflibDecode(file, width, height);
                // ASSERT stops at the first mismatch; the message names shape, depth, compression
                // and interlacing.
                ASSERT_EQ(pixels, image.Pixels)
                    << s.width << "x" << s.height << " bpp " << s.bitsPerPixel
                    << (compression == gcRLE ? " RLE" : " LZW") << (interlaced ? " interlaced" : "");
            }
        }
    }
}

TEST(GIFInterop, PictureSavedByUsIsReadByGiflib) {
    std::mt19937 rng(5);
    TestImage image = RandomImage(rng, 90, 70, 8, 1);
    for (TGIFCompression compression : {gcLZW, gcRLE}) {
        TGIFImage picture;
        picture.SetCompression(compression);
        std::vector<TGIFColor> colors(256);
        // 256 distinct entries fill the global map, so 8-bit pixels are valid.
        for (int i = 0; i < 256; ++i)
            colors[static_cast<size_t>(i)] = TGIFColor{Byte(i), Byte(255 - i), Byte(i / 2)};
        picture.ColorMap().ImportColorMap(colors.data(), 256);
        auto frame = std::make_unique<TGIFSubImage>(&picture);
        frame->DoSetBounds(0, 0, image.Width, image.Height);
        // Interlaced saving makes our row reordering part of what giflib must read back.
        frame->SetInterlaced(true);
        frame->Data() = image.Pixels;
        picture.Add(std::move(frame));
        TMemoryStream stream;
        picture.SaveToStream(stream);
        int width = 0, height = 0;
        EXPECT_EQ(GiflibDecode(stream.Bytes(), width, height), image.Pixels);
    }
}

TEST(GIFInterop, WeReadWhatGiflibWrites) {
    std::mt19937 rng(77);
    for (const Shape& s : kShapes) {
        TestImage image = RandomImage(rng, s.width, s.height, s.bitsPerPixel, s.kind);
        for (bool interlaced : {false, true}) {
            Bytes file = GiflibEncode(image, interlaced);
            // An empty result means giflib failed to encode.
            ASSERT_FALSE(file.empty());
            TMemoryStream stream;
            Fill(stream, file);
            TGIFImage picture;
            Warnings warned;
            warned.Attach(picture);
            picture.LoadFromStream(stream);
            ASSERT_EQ(picture.Images().Count(), 1);
            EXPECT_EQ(picture.Images().Items(0)->Data(), image.Pixels) << s.width << "x" << s.height;
            // A giflib file must load without a single warning.
            EXPECT_TRUE(warned.Messages.empty());
        }
    }
}

}  // namespace
}  // namespace kiv::giftest
