// The LZW decoder on hand-made code streams (clear codes, the code that is
// not yet in the table, sub-block boundaries, interlacing, damaged endings,
// refused and looping tables), the encoders' exact output on tiny frames, and
// the round trip of both encoders through the decoder.
#include <gtest/gtest.h>

#include "tests/gif/GIFTestUtil.h"

namespace kiv::giftest {
namespace {

// Each pixel sent as its root code, with the widths a decoder expects; a
// clear code first and, unless `end` is false, the end code last.
Bytes RootCodes(int minCodeSize, const Bytes& pixels, bool end = true) {
    CodePacker packer;
    int clear = 1 << minCodeSize;
    int width = minCodeSize + 1;
    packer.Put(clear, width);
    int maxCode = clear + 2;
    bool first = true;
    for (Byte v : pixels) {
        packer.Put(v, width);
        if (!first && maxCode < 4096) {
            ++maxCode;
            if (maxCode >= (1 << width) && width < 12) ++width;
        }
        first = false;
    }
    if (end) packer.Put(clear + 1, width);
    return packer.Data();
}

struct Decoded {
    Bytes Pixels;
    Warnings Warned;
    Int64 Position = 0;  // stream position after decoding
};

Decoded Decode(const Bytes& data, int width, int height, bool interlaced = false, Byte fill = 0) {
    Decoded result;
    TMemoryStream stream;
    Fill(stream, data);
    result.Pixels.assign(static_cast<size_t>(width) * height, 0xEE);
    GIFDecompress(stream, result.Pixels.data(), width, height, interlaced, fill, result.Warned.Handler());
    result.Position = stream.GetPosition();
    return result;
}

// The code bytes of image data without the sub-block framing.
Bytes Unframe(const Bytes& imageData) {
    Bytes codes;
    size_t at = 1;
    while (at < imageData.size() && imageData[at] != 0) {
        size_t n = imageData[at];
        codes.insert(codes.end(), imageData.begin() + static_cast<long>(at + 1),
                     imageData.begin() + static_cast<long>(at + 1 + n));
        at += n + 1;
    }
    return codes;
}

// ---- Decoder ----

TEST(GIFDecoder, ClearThenEndKeepsTheFillWithoutWarning) {
    Bytes data = ImageData(2, CodePacker().Put(4, 3).Put(5, 3).Data());
    Decoded opaque = Decode(data, 3, 2);
    EXPECT_EQ(opaque.Pixels, Bytes(6, 0));
    EXPECT_TRUE(opaque.Warned.Messages.empty());
    Decoded transparent = Decode(data, 3, 2, false, 3);
    EXPECT_EQ(transparent.Pixels, Bytes(6, 3));
}

TEST(GIFDecoder, ClearCodesMidStreamAndInARow) {
    // 1, then code 6 while the table's next free code is 6 (the previous
    // string plus its own first value: 1 1), a clear, a second clear that is
    // skipped, then 2 2.
    Bytes codes =
        CodePacker().Put(4, 3).Put(1, 3).Put(6, 3).Put(4, 3).Put(4, 3).Put(2, 3).Put(2, 3).Put(5, 3).Data();
    Decoded d = Decode(ImageData(2, codes), 5, 1);
    EXPECT_EQ(d.Pixels, (Bytes{1, 1, 1, 2, 2}));
    EXPECT_TRUE(d.Warned.Messages.empty());
}

TEST(GIFDecoder, CodesStraddlingSubBlocksAreReadWhole) {
    std::mt19937 rng(7);
    TestImage image = RandomImage(rng, 23, 17, 8, 0);
    Bytes codes = Unframe(Encode(image, false, gcLZW));
    for (size_t blockSize : {1u, 2u, 7u, 255u}) {
        Decoded d = Decode(ImageData(8, codes, blockSize), image.Width, image.Height);
        EXPECT_EQ(d.Pixels, image.Pixels) << "sub-blocks of " << blockSize;
        EXPECT_TRUE(d.Warned.Messages.empty());
    }
}

TEST(GIFDecoder, InterlacedRowsGoToTheirPlaces) {
    struct Case {
        const char* name;
        int height;
        std::vector<int> storedRows;  // the row each stored row lands on
    };
    const Case cases[] = {
        {"height 2", 2, {0, 1}},
        {"height 3", 3, {0, 2, 1}},
        {"height 4", 4, {0, 2, 1, 3}},
        {"height 9", 9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
    };
    for (const Case& c : cases) {
        Bytes stored;
        for (int row : c.storedRows)
            stored.insert(stored.end(), {static_cast<Byte>(row), static_cast<Byte>(row)});
        Decoded d = Decode(ImageData(4, RootCodes(4, stored)), 2, c.height, true);
        Bytes expected;
        for (int y = 0; y < c.height; ++y)
            expected.insert(expected.end(), {static_cast<Byte>(y), static_cast<Byte>(y)});
        EXPECT_EQ(d.Pixels, expected) << c.name;
    }
}

TEST(GIFDecoder, SubBlocksAfterTheEndCodeAreSkipped) {
    Bytes data = ImageData(2, RootCodes(2, {1, 2, 3, 0}));
    data.pop_back();  // the terminator
    data = data + Bytes{3, 9, 9, 9, 2, 8, 8, 0, ';'};
    Decoded d = Decode(data, 4, 1);
    EXPECT_EQ(d.Pixels, (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(d.Position, static_cast<Int64>(data.size()) - 1);  // on the ';'
    EXPECT_TRUE(d.Warned.Messages.empty());
}

TEST(GIFDecoder, DamagedEndingsKeepTheFillAndWarn) {
    Bytes pixels{1, 2, 3, 1, 2, 3};
    Bytes codes = RootCodes(2, pixels, false);
    struct Case {
        const char* name;
        Bytes data;
        Bytes expected;
        std::u16string_view warning;
    };
    Bytes cutInside = ImageData(2, codes);
    cutInside.resize(4);  // code size, block size, two of its bytes
    Bytes claimsTooMuch{2, 200, codes[0], codes[1]};
    const Case cases[] = {
        {"no end code", ImageData(2, codes), pixels, gifmsg::sDecodeTooFewBits},
        {"stream cut inside a sub-block", cutInside, {1, 2, 3, 1, 7, 7}, gifmsg::sOutOfData},
        {"sub-block longer than the stream", claimsTooMuch, {1, 2, 3, 1, 7, 7}, gifmsg::sOutOfData},
        {"data ends before the pixels",
         ImageData(2, RootCodes(2, {1, 2, 3, 1}, false)),
         {1, 2, 3, 1, 7, 7},
         gifmsg::sDecodeTooFewBits},
        {"no data at all", {}, Bytes(6, 7), {}},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(c.data, 6, 1, false, 7);
        EXPECT_EQ(d.Pixels, c.expected) << c.name;
        if (!c.warning.empty()) {
            EXPECT_TRUE(d.Warned.Has(c.warning)) << c.name;
        }
        EXPECT_EQ(d.Position, static_cast<Int64>(c.data.size())) << c.name;
    }
}

TEST(GIFDecoder, MinimumCodeSizeAboveElevenIsRefused) {
    EXPECT_NO_THROW(Decode(ImageData(11, RootCodes(11, {1, 2, 3, 4})), 4, 1));
    try {
        Decode(Bytes{12, 2, 0, 0, 0}, 4, 1);
        FAIL() << "code size 12 decoded";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), gifmsg::sInvalidData);
    }
}

TEST(GIFDecoder, LoopingTableEntriesRaiseInsteadOfOverrunning) {
    struct Case {
        const char* name;
        Bytes codes;
    };
    // Codes beyond the table make later entries point at entries that do not
    // exist yet; once those are created the prefix chains loop.
    const Case cases[] = {
        {"entry that is its own prefix",
         CodePacker().Put(8, 4).Put(0, 4).Put(11, 4).Put(11, 4).Put(11, 4).Data()},
        {"two entries pointing at each other",
         CodePacker().Put(8, 4).Put(0, 4).Put(12, 4).Put(11, 4).Put(12, 4).Put(11, 4).Data()},
    };
    for (const Case& c : cases) {
        try {
            Decode(ImageData(3, c.codes), 100, 100);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const GIFException& e) {
            EXPECT_EQ(e.Message(), gifmsg::sDecodeCircular) << c.name;
        }
    }
}

TEST(GIFDecoder, MemoryInputIsNeverReadPastItsEnd) {
    // Exactly sized buffers: the sanitizer build catches any read beyond them.
    std::mt19937 rng(3);
    TestImage image = RandomImage(rng, 40, 30, 8, 1);
    Bytes data = Encode(image, true, gcLZW);
    for (size_t cut = 0; cut <= data.size(); cut += 3) {
        std::unique_ptr<Byte[]> exact(new Byte[cut == 0 ? 1 : cut]);
        std::copy(data.begin(), data.begin() + static_cast<long>(cut), exact.get());
        Bytes pixels(image.Pixels.size());
        size_t used =
            GIFDecompress(exact.get(), cut, pixels.data(), image.Width, image.Height, true, 0, nullptr);
        EXPECT_LE(used, cut);
    }
}

// ---- Encoders ----

TEST(GIFEncoder, OneBitImageUsesCodeSizeTwo) {
    // Clear 4, pixels 0 and 1, end 5, all 3 bits wide, the last byte padded.
    TestImage image{2, 1, 1, {0, 1}};
    EXPECT_EQ(Encode(image, false, gcLZW), (Bytes{2, 2, 0x44, 0x0A, 0}));
}

TEST(GIFEncoder, FrameWithoutPixelsIsAnEndCode) {
    for (TGIFCompression compression : {gcLZW, gcRLE}) {
        TMemoryStream stream;
        GIFCompress(stream, nullptr, 0, 0, false, 8, 256, compression);
        EXPECT_EQ(stream.Bytes(), (Bytes{8, 2, 0x01, 0x01, 0}));
    }
}

TEST(GIFEncoder, PixelOutsideTheColorMapIsRefusedBeforeWriting) {
    Bytes pixels{0, 1, 4, 2};
    for (TGIFCompression compression : {gcLZW, gcRLE}) {
        TMemoryStream stream;
        try {
            GIFCompress(stream, pixels.data(), 4, 1, false, 2, 4, compression);
            ADD_FAILURE() << "pixel 4 of 4 colours written";
        } catch (const GIFException& e) {
            EXPECT_EQ(e.Message(), gifmsg::sInvalidColor);
        }
        EXPECT_EQ(stream.GetSize(), 0);
    }
}

TEST(GIFEncoder, RoundTripThroughTheDecoder) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> size(1, 37);
    const int depths[] = {1, 2, 3, 4, 5, 8};
    for (int round = 0; round < 150; ++round) {
        int bpp = depths[round % 6];
        TestImage image = RandomImage(rng, size(rng), size(rng), bpp, round % 4);
        for (TGIFCompression compression : {gcLZW, gcRLE}) {
            for (bool interlaced : {false, true}) {
                Bytes data = Encode(image, interlaced, compression);
                Decoded d = Decode(data, image.Width, image.Height, interlaced);
                ASSERT_EQ(d.Pixels, image.Pixels)
                    << "round " << round << (compression == gcRLE ? " RLE" : " LZW")
                    << (interlaced ? " interlaced" : "") << " " << image.Width << "x" << image.Height
                    << " bpp " << bpp;
                ASSERT_TRUE(d.Warned.Messages.empty()) << "round " << round;
                ASSERT_EQ(d.Position, static_cast<Int64>(data.size()));
            }
        }
    }
}

TEST(GIFEncoder, LargeImagesRestartTheTable) {
    // Noise of 256 colours fills the 4096-entry table many times over, and
    // long runs push the run coder through its forced clears.
    std::mt19937 rng(99);
    for (int kind : {0, 1, 3}) {
        TestImage image = RandomImage(rng, 300, 200, 8, kind);
        for (TGIFCompression compression : {gcLZW, gcRLE}) {
            Decoded d = Decode(Encode(image, false, compression), image.Width, image.Height);
            EXPECT_EQ(d.Pixels, image.Pixels) << "kind " << kind;
        }
    }
}

TEST(GIFEncoder, RunLengthCodingOfOneColourIsShort) {
    TestImage image{100, 100, 2, Bytes(10000, 3)};
    Bytes data = Encode(image, false, gcRLE);
    // One 3-bit code per pixel would take 3750 bytes.
    EXPECT_LT(data.size(), 400u);
    EXPECT_EQ(Decode(data, 100, 100).Pixels, image.Pixels);
}

}  // namespace
}  // namespace kiv::giftest
