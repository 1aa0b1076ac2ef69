// Small GIF files written out byte by byte, shared by the picture and
// extension tests.  Each is exactly what saving its loaded picture gives.
#pragma once

#include "tests/gif/GIFTestUtil.h"

namespace kiv::giftest {

// GIF87a, 3 x 2 screen, 4-colour global map, one frame of pixels 0 1 2 / 3 0 1.
inline Bytes Fixture87a() {
    return Str("GIF87a") + Bytes{3, 0, 2, 0, 0x91, 0, 0} +    // screen, global map of 2^2, resolution 1
           Bytes{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255} +  // black, red, green, blue
           Bytes{',', 0, 0, 0, 0, 3, 0, 2, 0, 0x00} +         // frame at 0,0 3 x 2
           Bytes{0x02, 0x03, 0x44, 0x34, 0x56, 0x00} +        // clear 0 1 2 3 (0 1) end
           Bytes{';'};
}

inline const Bytes kFixture87aPixels{0, 1, 2, 3, 0, 1};

// GIF89a, 2 x 2 screen, 2-colour global map, background 1, then:
//  frame 1: looping extension (5 loops), comment "hello", an unknown
//           application block "XMP DataXMP" with sub-blocks "abc" and "de",
//           a graphic control extension (transparent index 1, delay 10,
//           disposal 1), pixels 0 1 / 1 0;
//  frame 2: a plain text extension, interlaced, local map red and blue,
//           pixels 1 0 / 0 1;
//  frame 3: only a comment "en" before the trailer.
inline Bytes Fixture89a() {
    return Str("GIF89a") + Bytes{2, 0, 2, 0, 0x80, 1, 0} + Bytes{0, 0, 0, 255, 255, 255} +
           Bytes{0x21, 0xFF, 0x0B} + Str("NETSCAPE2.0") + Bytes{0x03, 0x01, 0x05, 0x00, 0x00} +
           Bytes{0x21, 0xFE, 0x05} + Str("hello") + Bytes{0x00} + Bytes{0x21, 0xFF, 0x0B} +
           Str("XMP DataXMP") + Bytes{0x03} + Str("abc") + Bytes{0x02} + Str("de") + Bytes{0x00} +
           Bytes{0x21, 0xF9, 0x04, 0x05, 0x0A, 0x00, 0x01, 0x00} + Bytes{',', 0, 0, 0, 0, 2, 0, 2, 0, 0x00} +
           Bytes{0x02, 0x03, 0x44, 0x02, 0x05, 0x00} +
           Bytes{0x21, 0x01, 0x0C, 1, 0, 2, 0, 8, 0, 8, 0, 4, 8, 1, 0, 0x03} + Str("abc") + Bytes{0x00} +
           Bytes{',', 0, 0, 0, 0, 2, 0, 2, 0, 0xC0} + Bytes{255, 0, 0, 0, 0, 255} +
           Bytes{0x02, 0x03, 0x0C, 0x10, 0x05, 0x00} + Bytes{0x21, 0xFE, 0x02} + Str("en") + Bytes{0x00} +
           Bytes{';'};
}

struct Loaded {
    std::unique_ptr<TGIFImage> Picture = std::make_unique<TGIFImage>();
    Warnings Warned;
};

inline std::unique_ptr<Loaded> Load(const Bytes& file) {
    auto result = std::make_unique<Loaded>();
    result->Warned.Attach(*result->Picture);
    TMemoryStream stream;
    Fill(stream, file);
    result->Picture->LoadFromStream(stream);
    return result;
}

inline Bytes Save(TGIFImage& picture) {
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Bytes();
}

}  // namespace kiv::giftest
