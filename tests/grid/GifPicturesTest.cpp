// GIF pictures in a program that knows only the grid: the grid's start-up
// makes TPicture load ".gif" files and GIF streams, and an animated GIF in a
// cell plays on the test clock (frame 2 shows once the first frame's delay
// has passed), also while the grid is freed under a running animation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Threads.h"
#include "platform/graphics/Graphic.h"
#include "platform/windows/Paint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// A 2 x 2 animation of two frames, red then green, each for 10 hundredths
// of a second, looping for ever.  Each frame's data is four pixels of one
// index, one 3-bit code per pixel after the clear code.
const std::vector<Byte>& animatedGif() {
    static const std::vector<Byte> bytes = [] {
        std::vector<Byte> b{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 255, 0};
        const std::vector<Byte> loop{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                     'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
        b.insert(b.end(), loop.begin(), loop.end());
        for (const std::vector<Byte>& codes : {std::vector<Byte>{0x04, 0x00, 0x05}, {0x4C, 0x12, 0x05}}) {
            const std::vector<Byte> frame{0x21, 0xF9, 4, 0, 10, 0, 0, 0, ',', 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3};
            b.insert(b.end(), frame.begin(), frame.end());
            b.insert(b.end(), codes.begin(), codes.end());
            b.push_back(0);
        }
        b.push_back(';');
        return b;
    }();
    return bytes;
}

class GifPicturesTest : public test::GridTest<> {
protected:
    GifPicturesTest() : GridTest(test::GridHost::Form) {}
    void shapeGrid() override { grid->SetBounds(0, 0, 400, 300); }

    TColor pixel(int x, int y) {
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        return canvas.GetPixel(x, y);
    }
    static void fill(TMemoryStream& stream) {
        stream.WriteBuffer(animatedGif().data(), static_cast<Int64>(animatedGif().size()));
        stream.SetPosition(0);
    }
};

TEST_F(GifPicturesTest, PictureLoadsGifFilesAndStreams) {
    TMemoryStream stream;
    fill(stream);
    TPicture fromStream;
    fromStream.LoadFromStream(stream);
    ASSERT_NE(fromStream.GetGraphic(), nullptr);
    EXPECT_EQ(fromStream.GetGraphic()->ClassName(), u"TGIFImage");
    EXPECT_EQ(fromStream.GetWidth(), 2);

    const WideString file = GetTempDir() + u"/kiv-grid-picture.gif";
    stream.SaveToFile(file);
    TPicture fromFile;
    fromFile.LoadFromFile(file);
    DeleteFile(file);
    ASSERT_NE(fromFile.GetGraphic(), nullptr);
    EXPECT_EQ(fromFile.GetGraphic()->ClassName(), u"TGIFImage");
    EXPECT_EQ(fromFile.GetHeight(), 2);
}

TEST_F(GifPicturesTest, AnimatedGifInACellShowsTheSecondFrameAfterTheFirstDelay) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetGraphicLMargin(0);
    cell->SetGraphicTMargin(0);
    cell->SetGraphicRMargin(0);
    cell->SetGraphicBMargin(0);
    cell->SetStretch(true);
    TMemoryStream stream;
    fill(stream);
    cell->GetGraphic()->LoadFromStream(stream);
    grid->Invalidate();
    Pump();
    const TRect r = grid->CellRect(1, 1);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(pixel(x, y), RGB(255, 0, 0));

    // The clock moves in small steps, each once the painter's thread has
    // reached its timed wait (it may render or wait for this thread first).
    const auto untilPainterWaits = [] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Clock::TimedWaiters() < 1 && std::chrono::steady_clock::now() < limit)
            if (!CheckSynchronize()) std::this_thread::yield();
    };
    const Int64 start = GetTickCount64();
    Int64 shown = -1;
    for (int step = 0; step < 40 && shown < 0; ++step) {
        untilPainterWaits();
        Clock::Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        Pump();
        if (pixel(x, y) == RGB(0, 255, 0)) shown = GetTickCount64() - start;
    }
    EXPECT_GE(shown, 100) << "not before the first frame's 120 ms (less half the time lost)";
    EXPECT_LE(shown, 200);
    // The grid is freed with the animation running (TearDown): the painter
    // stops and is joined with the picture.
}

TEST_F(GifPicturesTest, FreeingAGridWhoseAnimationsHaveFramesPendingDrawsNoCell) {
    // Twenty animated cells on screen, each painter woken for its second
    // frame and waiting for this thread to paint it, when the grid is freed
    // (as closing its form does): the wait for one cell's painter runs the
    // others' frames, which must not draw cells of a grid being torn down.
    constexpr int kCells = 20;
    grid->SetRows(8);
    grid->SetCols(6);
    TMemoryStream stream;
    fill(stream);
    for (int i = 0; i < kCells; ++i) {
        stream.SetPosition(0);
        grid->Cells(1 + i / 4, 1 + i % 4)->GetGraphic()->LoadFromStream(stream);
    }
    grid->Invalidate();
    Pump();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Clock::TimedWaiters() < kCells) {
        if (!CheckSynchronize()) std::this_thread::yield();
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << Clock::TimedWaiters() << " painters wait";
    }
    Clock::Advance(200);
    while (Clock::TimedWaiters() > 0 || !SynchronizePending()) {
        std::this_thread::yield();
        ASSERT_LT(std::chrono::steady_clock::now(), limit);
    }
    grid.reset();
    form.reset();
}

}  // namespace
}  // namespace kiv
