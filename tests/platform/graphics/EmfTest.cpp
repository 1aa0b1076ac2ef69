// Enhanced metafiles: what a recording canvas writes reads back and plays as
// it was drawn; saved files come back byte for byte; the player draws the
// common records of files from elsewhere (mapping modes, pens, brushes,
// stock objects); damaged files are refused without touching the picture.
#include <gtest/gtest.h>

#include <cstring>

#include "PixelTestUtil.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Emf.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterOps.h"

namespace kiv {
namespace {

void drawScene(TCanvas& c) {
    c.GetPen()->SetColor(clBlue);
    c.GetBrush()->SetColor(clRed);
    c.Rectangle(2, 2, 30, 16);
    c.GetPen()->SetWidth(3);
    c.MoveTo(32, 2);
    c.LineTo(60, 30);
    c.GetPen()->SetWidth(1);
    c.GetBrush()->SetColor(clLime);
    c.Ellipse(4, 34, 40, 60);
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    bitmap.Canvas()->SetPixel(0, 0, clNavy);
    bitmap.Canvas()->SetPixel(1, 1, clYellow);
    c.StretchDraw(TRect{44, 40, 52, 48}, &bitmap);
    TransparentBlt(&c, 44, 50, 4, 4, bitmap.Canvas(), 0, 0, 2, 2, clWhite);
}

TEST(Emf, RecordingSavesAnEmfThatPlaysAsDrawn) {
    TMetafile recorded;
    recorded.SetWidth(64);
    recorded.SetHeight(64);
    {
        TMetafileCanvas canvas(&recorded, u"Kivlib", u"Scene");
        drawScene(canvas);
    }
    EXPECT_EQ(recorded.GetMMWidth(), 1693);  // 64 px at 96 dpi in 0.01 mm
    TMemoryStream saved;
    recorded.SaveToStream(saved);
    const std::vector<Byte> bytes = saved.Bytes();
    const TEmfHeader h = ReadEmfHeader(bytes);
    EXPECT_EQ(h.Frame.Right, 1693);
    EXPECT_EQ(h.CreatedBy, u"Kivlib");
    EXPECT_EQ(h.Description, u"Scene");

    saved.SetPosition(0);
    TMetafile loaded;
    loaded.LoadFromStream(saved);
    EXPECT_EQ(loaded.GetWidth(), 64);
    EXPECT_EQ(loaded.GetCreatedBy(), u"Kivlib");
    // Played from its records, the file gives the pixels of the drawing.
    auto direct = test::MakeCanvas(64, 64);
    drawScene(*direct);
    auto played = test::MakeCanvas(64, 64);
    played->Draw(0, 0, &loaded);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(test::PixelAt(*played, x, y), test::PixelAt(*direct, x, y)) << x << "," << y;
    // And it saves back byte for byte.
    TMemoryStream again;
    loaded.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), bytes);
}

TEST(Emf, TextIsWrittenAsTextRecords) {
    TMetafile m;
    m.SetWidth(200);
    m.SetHeight(40);
    {
        TMetafileCanvas canvas(&m);
        canvas.GetFont()->SetName(u"宋体");
        canvas.TextOut(3, 4, u"表格 Grid");
    }
    const std::vector<Byte> bytes = m.EmfBytes();
    const std::u16string text = u"表格 Grid";
    std::vector<Byte> utf16;
    for (char16_t c : text) {
        utf16.push_back(static_cast<Byte>(c & 0xFF));
        utf16.push_back(static_cast<Byte>(c >> 8));
    }
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), utf16.begin(), utf16.end()), bytes.end());
    // Played at twice the size the text is twice as wide.
    TMemoryStream s;
    m.SaveToStream(s);
    s.SetPosition(0);
    TMetafile loaded;
    loaded.LoadFromStream(s);
    auto canvas = test::MakeCanvas(400, 80);
    canvas->StretchDraw(TRect{0, 0, 400, 80}, &loaded);
    int right = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 80; ++y)
            if (test::PixelAt(*canvas, x, y) != clWhite) right = x;
    TImageCanvas measure(10, 10);
    measure.GetFont()->SetName(u"宋体");
    measure.GetFont()->SetHeight(measure.GetFont()->GetHeight() * 2);
    EXPECT_NEAR(right, 6 + measure.TextWidth(text), 4);
}

// ---- Files from elsewhere ----

// Builds an EMF record by record.
class TEmfBuilder {
public:
    explicit TEmfBuilder(TRect frame) {
        Bytes.assign(108, 0);
        Put(0, 1);
        Put(4, 108);
        Put(24, static_cast<std::uint32_t>(frame.Left));
        Put(28, static_cast<std::uint32_t>(frame.Top));
        Put(32, static_cast<std::uint32_t>(frame.Right));
        Put(36, static_cast<std::uint32_t>(frame.Bottom));
        Put(40, EMF_SIGNATURE);
        Put(44, 0x10000);
        Put(56, 8);
        Put(72, 1920);
        Put(76, 1080);
        Put(80, 508);
        Put(84, 286);
        Put(100, 508000);
        Put(104, 285750);
    }
    void Record(std::uint32_t type, std::initializer_list<std::int32_t> values) {
        Add(type);
        Add(static_cast<std::uint32_t>(8 + 4 * values.size()));
        for (std::int32_t v : values) Add(static_cast<std::uint32_t>(v));
    }
    std::vector<Byte> Finish() {
        Record(14, {0, 16, 20});
        Put(48, static_cast<std::uint32_t>(Bytes.size()));
        return Bytes;
    }
    void Put(size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) Bytes[o + i] = static_cast<Byte>(v >> (8 * i));
    }
    std::vector<Byte> Bytes;

private:
    void Add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<Byte>(v >> (8 * i)));
    }
};

TEST(Emf, PlaysMappedShapesFromElsewhere) {
    // A 100 x 100 logical window mapped onto 20 x 20 reference pixels.
    TEmfBuilder b(TRect{0, 0, 529, 529});                    // 20 px in 0.01 mm
    b.Record(17, {8});                                       // SETMAPMODE MM_ANISOTROPIC
    b.Record(9, {100, 100});                                 // SETWINDOWEXTEX
    b.Record(11, {20, 20});                                  // SETVIEWPORTEXTEX
    b.Record(39, {1, 0, 0x0000FF, 0});                       // CREATEBRUSHINDIRECT red
    b.Record(37, {1});                                       // SELECTOBJECT
    b.Record(37, {static_cast<std::int32_t>(0x80000008u)});  // NULL_PEN
    b.Record(43, {0, 0, 50, 50});                            // RECTANGLE
    b.Record(38, {2, 0, 1, 0, 0xFF0000});                    // CREATEPEN blue
    b.Record(37, {2});
    b.Record(27, {0, 90});                                   // MOVETOEX
    b.Record(54, {100, 90});                                 // LINETO
    b.Record(33, {});                                        // SAVEDC
    b.Record(30, {50, 50, 75, 75});                          // INTERSECTCLIPRECT
    b.Record(37, {static_cast<std::int32_t>(0x80000004u)});  // BLACK_BRUSH
    b.Record(43, {50, 50, 100, 100});
    b.Record(34, {-1});          // RESTOREDC
    b.Record(12345, {1, 2, 3});  // unknown: skipped
    const std::vector<Byte> bytes = b.Finish();
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    TMetafile m;
    m.LoadFromStream(s);
    EXPECT_EQ(m.GetWidth(), 20);
    auto canvas = test::MakeCanvas(20, 20);
    canvas->Draw(0, 0, &m);
    EXPECT_EQ(test::PixelAt(*canvas, 0, 0), clRed);
    EXPECT_EQ(test::PixelAt(*canvas, 8, 8), clRed);
    EXPECT_EQ(test::PixelAt(*canvas, 10, 10), clBlue);   // the pen's corner
    EXPECT_EQ(test::PixelAt(*canvas, 12, 14), clBlack);  // clipped to (10, 10)-(15, 15)
    EXPECT_EQ(test::PixelAt(*canvas, 15, 12), clWhite);
    EXPECT_EQ(test::PixelAt(*canvas, 5, 18), clBlue);
}

TEST(Emf, DamagedFilesAreRefusedAndThePictureKept) {
    TEmfBuilder good(TRect{0, 0, 100, 100});
    good.Record(43, {0, 0, 1, 1});
    const std::vector<Byte> base = good.Finish();
    struct Case {
        const char* name;
        std::function<void(std::vector<Byte>&)> damage;
    };
    const Case cases[] = {
        {"bad signature", [](auto& b) { b[40] = 'X'; }},
        {"total size beyond the bytes", [](auto& b) { b[49] = 0x40; }},
        {"record size beyond the file", [](auto& b) { b[108 + 5] = 0x10; }},
        {"record size not a multiple of four", [](auto& b) { b[108 + 4] = 0x1A; }},
        {"record size zero", [](auto& b) { std::memset(&b[108 + 4], 0, 4); }},
        {"no end record", [](auto& b) { b[b.size() - 20] = 0x2B; }},
        {"truncated", [](auto& b) { b.resize(b.size() - 8); }},
        {"header size beyond the total", [](auto& b) { b[5] = 0x40; }},
    };
    TMetafile m;
    m.SetWidth(3);
    m.SetHeight(3);
    { TMetafileCanvas canvas(&m); }
    const std::vector<Byte> kept = m.EmfBytes();
    for (const Case& c : cases) {
        std::vector<Byte> bytes = base;
        c.damage(bytes);
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        s.SetPosition(0);
        EXPECT_THROW(m.LoadFromStream(s), EInvalidGraphic) << c.name;
        EXPECT_EQ(m.EmfBytes(), kept) << c.name;
        EXPECT_EQ(m.GetWidth(), 3) << c.name;
    }
    // Exactly 100 bytes are not taken for an EMF.
    TMemoryStream hundred;
    hundred.WriteBuffer(base.data(), 100);
    hundred.SetPosition(0);
    EXPECT_FALSE(TMetafile::TestEMF(hundred));
    EXPECT_EQ(hundred.GetPosition(), 0);
}

TEST(Emf, ExtremeSizesAreHeldWithoutOverflow) {
    const auto load = [](const std::vector<Byte>& bytes, TMetafile& m) {
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        s.SetPosition(0);
        m.LoadFromStream(s);
    };
    // A frame from the far left to the far right: its extent is held to 100 m.
    TEmfBuilder wide(TRect{-2147483647, 0, 2147483647, 100});
    wide.Record(43, {0, 0, 1, 1});
    TMetafile m;
    load(wide.Finish(), m);
    EXPECT_EQ(m.GetMMWidth(), 10000000);
    auto small = test::MakeCanvas(8, 8);
    small->StretchDraw(TRect{0, 0, 8, 8}, &m);

    // Without the micrometre fields, millimetres no device has are refused.
    TEmfBuilder huge(TRect{0, 0, 100, 100});
    huge.Put(100, 0);
    huge.Put(104, 0);
    huge.Put(80, 2490654);
    TMetafile refused;
    EXPECT_THROW(load(huge.Finish(), refused), EInvalidGraphic);

    // A font mapped a hundred thousand times its size is held to twice the
    // picture's: the text still shows, without rendering a glyph of a
    // million pixels.
    TEmfBuilder mapped(TRect{0, 0, 529, 529});
    mapped.Record(17, {8});               // SETMAPMODE MM_ANISOTROPIC
    mapped.Record(9, {1, 1});             // SETWINDOWEXTEX
    mapped.Record(11, {100000, 100000});  // SETVIEWPORTEXTEX
    // clang-format off
    mapped.Record(82, {1, -11, 0, 0, 0, 400, 0, 0,                         // EXTCREATEFONTINDIRECTW
                       'A' | 'r' << 16, 'i' | 'a' << 16, 'l', 0, 0, 0, 0, 0,  // face "Arial"
                       0, 0, 0, 0, 0, 0, 0, 0});
    // clang-format on
    mapped.Record(37, {1});                                                            // SELECTOBJECT
    const std::int32_t one = 0x3F800000;                                               // 1.0f
    mapped.Record(84, {0, 0, 0, 0, 1, one, one, 0, 0, 1, 76, 0, 0, 0, 0, 0, 0, 'W'});  // EXTTEXTOUTW
    TMetafile text;
    load(mapped.Finish(), text);
    auto canvas = test::MakeCanvas(32, 32);
    canvas->StretchDraw(TRect{0, 0, 32, 32}, &text);
    int inked = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) inked += test::PixelAt(*canvas, x, y) != clWhite;
    EXPECT_GT(inked, 0);
}

TEST(Emf, PicturesKnowEmfByExtensionAndContent) {
    EXPECT_NE(dynamic_cast<TMetafile*>(TPicture::CreateForExtension(u".EMF").get()), nullptr);
    TMetafile m;
    m.SetWidth(4);
    m.SetHeight(4);
    {
        TMetafileCanvas canvas(&m);
        canvas.GetBrush()->SetColor(clRed);
        canvas.FillRect(TRect{0, 0, 4, 4});
    }
    TMemoryStream s;
    s.WriteBuffer("lead", 4);  // a picture may follow other data
    m.SaveToStream(s);
    s.SetPosition(4);
    TPicture p;
    p.LoadFromStream(s);
    ASSERT_NE(dynamic_cast<TMetafile*>(p.GetGraphic()), nullptr);
    auto canvas = test::MakeCanvas(4, 4);
    canvas->Draw(0, 0, p.GetGraphic());
    EXPECT_EQ(test::PixelAt(*canvas, 3, 3), clRed);
}

}  // namespace
}  // namespace kiv
