// The minimal metafile: recording through its canvas, replaying scaled
// into any rectangle, sharing by Assign.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PixelTestUtil.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Text.h"

namespace kiv {
namespace {

void record(TMetafile& m) {
    m.SetWidth(4);
    m.SetHeight(2);
    TMetafileCanvas canvas(&m);
    canvas.GetBrush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 2, 2));  // the right half stays undrawn
}

TEST(Metafile, ReplaysScaledIntoTheRectangle) {
    TMetafile m;
    EXPECT_TRUE(m.GetEmpty());
    record(m);
    ASSERT_FALSE(m.GetEmpty());
    auto canvas = test::MakeCanvas(10, 6, clBlue);
    canvas->StretchDraw(Rect(1, 1, 9, 5), &m);  // twice the size
    EXPECT_EQ(test::RowString(*canvas, 2, 0, 10, clRed), ".####.....");
    EXPECT_EQ(test::ColumnString(*canvas, 2, 0, 6, clRed), ".####.");
    EXPECT_EQ(test::PixelAt(*canvas, 7, 2), clBlue);  // undrawn parts are transparent

    canvas->SetOrigin(Point(-1, 0));
    canvas->Draw(9, 5, &m);  // natural size, shifted by the origin, clipped by the surface
    EXPECT_EQ(test::PixelAt(*canvas, 8, 5), clRed);
    EXPECT_EQ(test::PixelAt(*canvas, 9, 5), clRed);
}

TEST(Metafile, AssignSharesTheRecording) {
    TMetafile a;
    record(a);
    TMetafile b;
    b.Assign(&a);
    EXPECT_EQ(b.Recording(), a.Recording());
    EXPECT_EQ(b.GetWidth(), 4);
    a.Clear();
    auto canvas = test::MakeCanvas(4, 2, clWhite);
    canvas->Draw(0, 0, &b);
    EXPECT_EQ(test::PixelAt(*canvas, 1, 1), clRed);
    // The shared content saves as an EMF that reads back; a stream that is
    // no metafile is refused and leaves the picture as it was.
    TMemoryStream s;
    b.SaveToStream(s);
    s.SetPosition(0);
    TMetafile c;
    c.LoadFromStream(s);
    EXPECT_EQ(c.EmfBytes(), b.EmfBytes());
    TMemoryStream junk;
    const std::string x(200, 'x');
    junk.WriteBuffer(x.data(), 200);
    junk.SetPosition(0);
    EXPECT_THROW(c.LoadFromStream(junk), EInvalidGraphic);
    EXPECT_EQ(c.GetWidth(), 4);
    EXPECT_FALSE(c.GetEmpty());
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// Shapes with pens and brushes of several kinds, drawn the same way on a
// canvas and into a metafile.
void drawShapes(TCanvas& c) {
    c.GetPen()->SetColor(clBlue);
    c.GetBrush()->SetColor(clRed);
    c.Rectangle(2, 2, 20, 12);
    c.GetPen()->SetWidth(3);
    c.MoveTo(22, 2);
    c.LineTo(45, 20);
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetStyle(psDash);
    c.MoveTo(2, 25);
    c.LineTo(45, 25);
    c.GetPen()->SetStyle(psSolid);
    c.GetBrush()->SetColor(clLime);
    c.Ellipse(3, 28, 30, 45);
    const TPoint triangle[] = {{32, 30}, {46, 44}, {30, 44}};
    c.GetBrush()->SetStyle(bsCross);
    c.Polygon(triangle);
}

// What draw puts on a Width x Height canvas, recorded into a picture of that
// size and replayed at its natural size, is what it draws directly.
void expectReplayedAsDrawn(int Width, int Height, const std::function<void(TCanvas&)>& draw) {
    auto direct = test::MakeCanvas(Width, Height);
    draw(*direct);
    TMetafile m;
    m.SetWidth(Width);
    m.SetHeight(Height);
    {
        TMetafileCanvas recorder(&m);
        draw(recorder);
    }
    auto replayed = test::MakeCanvas(Width, Height);
    replayed->Draw(0, 0, &m);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            ASSERT_EQ(test::PixelAt(*replayed, x, y), test::PixelAt(*direct, x, y)) << x << "," << y;
}

TEST(Metafile, ReplayAtNaturalSizeGivesThePixelsOfDrawingDirectly) {
    expectReplayedAsDrawn(48, 48, drawShapes);
}

// Hatched fills of every hatch, over an opaque and a transparent background,
// replay as drawn: on the picture's recording the hatch is one repeating
// tile over the fill's runs (a pixel at a time, a large fill took seconds).
TEST(Metafile, HatchedFillsReplayAsDrawn) {
    const auto draw = [](TCanvas& c) {
        const TBrushStyle hatches[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                       bsBDiagonal,  bsCross,    bsDiagCross};
        int x = 1;
        for (const TBrushStyle hatch : hatches) {
            c.GetBrush()->SetColor(clBlue);
            c.GetBrush()->SetStyle(hatch);
            SetBkColor(&c, clYellow);
            SetBkMode(&c, OPAQUE);
            c.FillRect(Rect(x, 1, x + 13, 20));
            SetBkMode(&c, TRANSPARENT);
            c.GetPen()->SetStyle(psClear);
            c.Ellipse(x, 22, x + 13, 45);
            x += 15;
        }
    };
    expectReplayedAsDrawn(92, 48, draw);
}

// Text recorded with explicit advances keeps its length when played at
// another size, onto a canvas or into another recording (as a page with a
// picture is recorded for the preview): the advances are scaled as one run,
// not each rounded on its own (twenty advances of 5 at 0.9 would each round
// to 5 and the run come out 100 long instead of 90).  The underline of
// twenty spaces shows it.
TEST(Metafile, TextWithAdvancesKeepsItsLengthAtAnyScale) {
    TMetafile m;
    m.SetWidth(200);
    m.SetHeight(40);
    {
        TMetafileCanvas recorder(&m);
        recorder.GetFont()->SetHeight(-16);
        recorder.GetFont()->SetStyle(fsUnderline);
        recorder.GetBrush()->SetStyle(bsClear);
        const std::u16string spaces(20, u' ');
        const std::vector<int> dx(20, 5);
        ExtTextOut(&recorder, 0, 0, 0, nullptr, spaces.data(), 20, dx.data());
    }
    for (const bool nested : {false, true})
        for (const double scale : {0.9, 1.3, 1.5}) {
            SCOPED_TRACE(testing::Message() << (nested ? "through a recording at " : "at ") << scale);
            const int width = static_cast<int>(200 * scale), height = static_cast<int>(40 * scale);
            auto canvas = test::MakeCanvas(width + 10, height + 10, clWhite);
            if (nested) {
                TMetafile page;
                page.SetWidth(width + 10);
                page.SetHeight(height + 10);
                {
                    TMetafileCanvas recorder(&page);
                    recorder.StretchDraw(Rect(0, 0, width, height), &m);
                }
                canvas->Draw(0, 0, &page);
            } else {
                canvas->StretchDraw(Rect(0, 0, width, height), &m);
            }
            int right = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (test::PixelAt(*canvas, x, y) != clWhite) right = std::max(right, x + 1);
            EXPECT_NEAR(right, 100 * scale, 1.0);
        }
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Text in a huge font recorded and played onto a small canvas shows its ink
// without a picture of each glyph being kept: forty glyphs 2,000 pixels
// high would take hundreds of megabytes as images, and a file naming such a
// font could make a reader run out of memory.
TEST(Metafile, HugeTextReplaysWithoutAnImageOfEachGlyph) {
    TMetafile m;
    m.SetWidth(64);
    m.SetHeight(64);
    {
        TMetafileCanvas recorder(&m);
        recorder.GetFont()->SetHeight(-2000);
        recorder.GetBrush()->SetStyle(bsClear);
        const std::u16string glyphs = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
        for (char16_t c : glyphs) recorder.TextOut(-300, -500, std::u16string(1, c));
    }
    const long before = peakKilobytes();
    auto canvas = test::MakeCanvas(64, 64, clWhite);
    canvas->Draw(0, 0, &m);
    const long grown = peakKilobytes() - before;
    EXPECT_LT(grown, 40 * 1024) << "kilobytes";
    int ink = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ink += test::PixelAt(*canvas, x, y) != clWhite ? 1 : 0;
    EXPECT_GT(ink, 0);
}

}  // namespace
}  // namespace kiv
