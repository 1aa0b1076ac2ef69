// Placeable Windows metafiles: a recording saved as a WMF reads back and
// plays as drawn; a WMF read saves back byte for byte; files from elsewhere
// with their own mapping and an Inch of 0 play at the right size; damaged
// headers are refused.
#include <gtest/gtest.h>

#include "PixelTestUtil.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Wmf.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

void drawWmfShapes(TCanvas& c) {
    c.GetPen()->SetColor(clBlue);
    c.GetBrush()->SetColor(clRed);
    c.Rectangle(2, 2, 30, 16);
    c.GetPen()->SetWidth(3);
    c.MoveTo(32, 2);
    c.LineTo(60, 30);
    c.GetPen()->SetWidth(1);
    c.GetBrush()->SetColor(clLime);
    c.Ellipse(4, 34, 40, 60);
}

TEST(Wmf, RecordingSavedAsWmfPlaysAsDrawnAndSavesBackUnchanged) {
    TMetafile recorded;
    recorded.SetWidth(64);
    recorded.SetHeight(64);
    {
        TMetafileCanvas canvas(&recorded);
        drawWmfShapes(canvas);
    }
    test::TempDir dir;
    const WideString file = dir.File("shapes.WMF");
    recorded.SaveToFile(file);  // the extension picks the placeable form
    EXPECT_TRUE(recorded.GetEnhanced());
    TMetafile loaded;
    loaded.LoadFromFile(file);
    EXPECT_FALSE(loaded.GetEnhanced());
    EXPECT_EQ(loaded.GetInch(), 96);
    EXPECT_EQ(loaded.GetWidth(), 64);
    auto direct = test::MakeCanvas(64, 64);
    drawWmfShapes(*direct);
    auto played = test::MakeCanvas(64, 64);
    played->Draw(0, 0, &loaded);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(test::PixelAt(*played, x, y), test::PixelAt(*direct, x, y)) << x << "," << y;
    TMemoryStream first, again;
    TFileStream in(file, fmOpenRead);
    first.CopyFrom(in, 0);
    loaded.SaveToStream(again);
    EXPECT_EQ(again.Bytes(), first.Bytes());
}

// A placeable WMF built record by record.
class TWmfBuilder {
public:
    TWmfBuilder(std::int16_t right, std::int16_t bottom, std::uint16_t inch) {
        for (std::uint16_t v : {0xCDD7, 0x9AC6, 0, 0, 0, static_cast<int>(right), static_cast<int>(bottom),
                                static_cast<int>(inch), 0, 0})
            Word16(v);
        std::uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(Bytes[i] | Bytes[i + 1] << 8);
        Word16(sum);
        for (std::uint16_t v : {1, 9, 0x300, 0, 0, 4, 0, 0, 0}) Word16(v);
    }
    void Record(std::uint16_t function, std::initializer_list<int> params) {
        const auto words = static_cast<std::uint32_t>(3 + params.size());
        Word16(words & 0xFFFF);
        Word16(words >> 16);
        Word16(function);
        for (int p : params) Word16(static_cast<std::uint16_t>(p));
    }
    std::vector<Byte> Finish() {
        Record(0, {});
        return Bytes;
    }
    std::vector<Byte> Bytes;

private:
    void Word16(std::uint16_t v) {
        Bytes.push_back(static_cast<Byte>(v & 0xFF));
        Bytes.push_back(static_cast<Byte>(v >> 8));
    }
};

TEST(Wmf, FilesFromElsewherePlayWithTheirMapping) {
    // Inch 0 counts as 96: a 20 x 20 box is 20 pixels; the window is 200 units wide.
    TWmfBuilder b(20, 20, 0);
    b.Record(0x020C, {200, 200});              // SETWINDOWEXT (y, x)
    b.Record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CREATEBRUSHINDIRECT red -> object 0
    b.Record(0x02FA, {5, 0, 0, 0, 0});         // CREATEPENINDIRECT PS_NULL -> object 1
    b.Record(0x012D, {0});                     // SELECTOBJECT
    b.Record(0x012D, {1});
    // Without a pen a rectangle fills a pixel less to the right and bottom:
    // 110 units are 11 pixels, so pixels 0 to 9 are filled.
    b.Record(0x041B, {110, 110, 0, 0});        // RECTANGLE (bottom, right, top, left)
    b.Record(0x01F0, {0});                     // DELETEOBJECT: slot 0 is free again
    b.Record(0x02FC, {0, 0x0000, 0x00FF, 0});  // blue -> object 0 again
    b.Record(0x012D, {0});
    b.Record(0x041B, {210, 210, 100, 100});
    b.Record(0x1234, {1, 2});  // unknown: skipped
    const std::vector<Byte> bytes = b.Finish();
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    TMetafile m;
    m.LoadFromStream(s);
    EXPECT_EQ(m.GetInch(), 0);
    EXPECT_EQ(m.GetWidth(), 20);
    EXPECT_EQ(m.GetMMWidth(), 529);
    auto canvas = test::MakeCanvas(20, 20);
    canvas->Draw(0, 0, &m);
    EXPECT_EQ(test::PixelAt(*canvas, 0, 0), clRed);
    EXPECT_EQ(test::PixelAt(*canvas, 9, 9), clRed);
    EXPECT_EQ(test::PixelAt(*canvas, 10, 10), clBlue);
    EXPECT_EQ(test::PixelAt(*canvas, 19, 19), clBlue);
    EXPECT_EQ(test::PixelAt(*canvas, 15, 5), clWhite);
    TMemoryStream saved;
    m.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), bytes);
}

TEST(Wmf, DamagedFilesAreRefused) {
    TWmfBuilder b(10, 10, 96);
    b.Record(0x041B, {5, 5, 0, 0});
    const std::vector<Byte> base = b.Finish();
    struct Case {
        const char* name;
        std::function<void(std::vector<Byte>&)> damage;
    };
    const Case cases[] = {
        {"bad checksum", [](auto& v) { v[20] ^= 1; }},
        {"bad key", [](auto& v) { v[0] = 0; }},
        {"record past the end", [](auto& v) { v[22 + 18] = 0x7F; }},
        {"record shorter than its head", [](auto& v) { v[22 + 18] = 2; }},
        {"no end record", [](auto& v) { v.resize(v.size() - 6); }},
    };
    TMetafile m;
    for (const Case& c : cases) {
        std::vector<Byte> bytes = base;
        c.damage(bytes);
        TMemoryStream s;
        s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        s.SetPosition(0);
        EXPECT_THROW(m.LoadFromStream(s), EInvalidGraphic) << c.name;
        EXPECT_TRUE(m.GetEmpty()) << c.name;
        EXPECT_EQ(s.GetPosition(), 0) << c.name;
    }
}

TEST(Wmf, PicturesKnowWmfByExtensionAndContent) {
    EXPECT_NE(dynamic_cast<TMetafile*>(TPicture::CreateForExtension(u"wmf").get()), nullptr);
    TWmfBuilder b(4, 4, 96);
    const std::vector<Byte> bytes = b.Finish();
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    TPicture p;
    p.LoadFromStream(s);
    EXPECT_NE(dynamic_cast<TMetafile*>(p.GetGraphic()), nullptr);
}

}  // namespace
}  // namespace kiv
