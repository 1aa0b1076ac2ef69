// The picture drawn: nothing for empty pictures and rectangles or from
// inside a Draw; a single frame never animated; an animation played by a
// painter that a repaint at the same place leaves alone; painters stopped
// and joined by PaintStop, Clear and destruction, also while they wait, and
// a frame handed to this thread before the picture went painting nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gif/raster/GIFPainter.h"
#include "platform/core/Clock.h"
#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

class GIFPictureDraw : public ::testing::Test {
protected:
    void SetUp() override { Clock::SetManual(0); }
    void TearDown() override { Clock::SetReal(); }
    static void ServeUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (!CheckSynchronize()) std::this_thread::yield();
            ASSERT_LT(std::chrono::steady_clock::now(), limit);
        }
    }
};

TEST_F(GIFPictureDraw, EmptyPicturesAndRectanglesDrawNothing) {
    auto dest = SolidBitmap24(2, 2, clWhite);
    TGIFImage empty;
    empty.Draw(*dest->Canvas(), Rect(0, 0, 2, 2));
    TGIFImage one;
    Build(one, 1);
    one.Draw(*dest->Canvas(), Rect(1, 1, 1, 2));
    EXPECT_EQ(dest->GetPixels(1, 1), clWhite);
    EXPECT_EQ(one.Paint(*dest->Canvas(), Rect(0, 0, 0, 0), {goAsync}), nullptr);
}

TEST_F(GIFPictureDraw, OneFrameDrawsWithoutAPainterAndANestedDrawDoesNothing) {
    TGIFImage picture;
    Build(picture, 1);
    auto dest = SolidBitmap24(2, 2, clWhite);
    auto other = SolidBitmap24(2, 2, clWhite);
    int nested = 0;
    picture.OnProgress = [&](TObject*, TProgressStage stage, int, bool, const TRect&, const WideString&) {
        if (stage != psStarting) return;
        ++nested;
        picture.Draw(*other->Canvas(), Rect(0, 0, 2, 2));  // from inside the Draw below
    };
    picture.Draw(*dest->Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(dest->GetPixels(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(other->GetPixels(0, 0), clWhite);
    EXPECT_EQ(picture.PainterCount(), 0);
}

TEST_F(GIFPictureDraw, SecondDrawAtThePlaceLeavesTheAnimationPlaying) {
    TGIFImage picture;
    Build(picture, 3);
    // Drawn straight on the canvas (the picture's own bitmap is the other
    // way, GIFPictureGraphicTest.cpp).
    picture.SetDrawOptions(picture.GetDrawOptions().Include(goDirectDraw));
    auto dest = SolidBitmap24(1, 1, clWhite);
    picture.Draw(*dest->Canvas(), Rect(0, 0, 1, 1));
    ASSERT_EQ(picture.PainterCount(), 1);
    ServeUntil([&] { return picture.Images().Items(1)->HasBitmap(); });  // rendered ahead
    ServeUntil([] { return Clock::TimedWaiters() >= 1; });  // it settles into its wait
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(255, 0, 0));
    Clock::Advance(120);
    ServeUntil([&] { return dest->GetPixels(0, 0) == RGB(0, 255, 0); });
    picture.Draw(*dest->Canvas(), Rect(0, 0, 1, 1));  // a repaint
    EXPECT_EQ(picture.PainterCount(), 1);
    for (int i = 0; i < 5; ++i) CheckSynchronize();
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(0, 255, 0));  // not back at the first frame
    picture.Draw(*dest->Canvas(), Rect(0, 0, 1, 1));
    picture.PaintStop();
    EXPECT_EQ(picture.PainterCount(), 0);
}

TEST_F(GIFPictureDraw, SynchronousAnimationPlaysAtOnce) {
    TGIFImage picture;
    Build(picture, 3);
    picture.SetDrawOptions({goAnimate, goTransparent});
    auto dest = SolidBitmap24(1, 1, clWhite);
    picture.Draw(*dest->Canvas(), Rect(0, 0, 1, 1));
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetTickCount64(), 12 + 120 + 120);  // first wait plus two delays, no real time
    EXPECT_EQ(picture.PainterCount(), 0);
}

TEST_F(GIFPictureDraw, FreeingOrClearingThePictureStopsItsWaitingPainters) {
    struct Case {
        const char* Name;
        bool Clear;
    };
    for (const Case& c : {Case{"destroyed", false}, Case{"cleared", true}}) {
        SCOPED_TRACE(c.Name);
        auto picture = std::make_unique<TGIFImage>();
        Build(*picture, 2);
        auto dest = SolidBitmap24(1, 1, clWhite);
        // Two painters: one waiting for this thread to serve its first
        // paint, one waiting on the clock after it.
        TGIFPainterBase* waiting =
            picture->Paint(*dest->Canvas(), Rect(0, 0, 1, 1), {goAsync, goAnimate, goLoop});
        ASSERT_NE(waiting, nullptr);
        ServeUntil([&] { return dest->GetPixels(0, 0) == RGB(255, 0, 0); });
        picture->Paint(*dest->Canvas(), Rect(0, 0, 1, 1), {goAsync, goAnimate, goLoop});
        if (c.Clear) {
            picture->Clear();
            EXPECT_EQ(picture->PainterCount(), 0);
        }
        picture.reset();
    }
}

TEST_F(GIFPictureDraw, FreeingThePictureDrawsNoFrameItsPainterHadPending) {
    // The painter has woken for frame 2 and handed its paint to this thread
    // when the picture goes: the wait for the painter runs that call, which
    // must paint nothing and raise no change of a picture being freed.
    struct Case {
        const char* Name;
        bool Direct;  // on the caller's canvas, else on the picture's bitmap
    };
    for (const Case& c : {Case{"own bitmap", false}, Case{"direct", true}}) {
        SCOPED_TRACE(c.Name);
        auto picture = std::make_unique<TGIFImage>();
        Build(*picture, 2);
        if (c.Direct) picture->SetDrawOptions(picture->GetDrawOptions().Include(goDirectDraw));
        auto dest = SolidBitmap24(1, 1, clWhite);
        picture->Draw(*dest->Canvas(), Rect(0, 0, 1, 1));
        ServeUntil([&] { return picture->Images().Items(1)->HasBitmap(); });  // rendered ahead
        ServeUntil([] { return Clock::TimedWaiters() >= 1; });
        EXPECT_EQ(dest->GetPixels(0, 0), RGB(255, 0, 0));
        int changes = 0;
        picture->OnChange = [&](TObject*) { ++changes; };
        Clock::Advance(200);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!SynchronizePending()) {
            std::this_thread::yield();
            ASSERT_LT(std::chrono::steady_clock::now(), limit);
        }
        picture.reset();
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(dest->GetPixels(0, 0), RGB(255, 0, 0));
    }
}

// ---- The picture as one bitmap, Pack, Assign ----

TEST(GIFPicture, BitmapShowsTheFirstFrameOnTheLogicalScreen) {
    TGIFImage picture;
    Build(picture, 2);
    TBitmap* full = picture.GetBitmap();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetPixels(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(picture.GetBitmap(), full);  // built once
    picture.SetWidth(3);                   // the screen grows: a new one
    TBitmap* wider = picture.GetBitmap();
    EXPECT_EQ(wider->GetWidth(), 3);
    EXPECT_EQ(wider->GetHeight(), 1);
    EXPECT_EQ(wider->GetPixels(0, 0), RGB(255, 0, 0));
    TGIFImage empty;
    EXPECT_EQ(empty.GetBitmap(), nullptr);
}

TEST(GIFPicture, PackMovesALoneFramesTableToTheScreen) {
    TGIFImage picture;
    picture.SetWidth(2);
    picture.SetHeight(1);
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->DoSetBounds(0, 0, 2, 1);
    frame->ColorMap().Add(TGIFColor{1, 2, 3});
    frame->ColorMap().Add(TGIFColor{4, 5, 6});
    frame->Data() = {1, 0};
    TGIFSubImage* f = frame.get();
    picture.Add(std::move(frame));
    f->GetBitmap();
    picture.Pack();
    EXPECT_FALSE(f->HasBitmap());
    EXPECT_EQ(f->ColorMap().Count(), 0);
    ASSERT_EQ(picture.ColorMap().Count(), 2);
    EXPECT_EQ(f->GetBitmap()->GetPixels(0, 0), RGB(4, 5, 6));
}

TEST(GIFPicture, AssignCopiesFramesAndSettingsAndKeepsTheTargetsHandlers) {
    TGIFImage source;
    Build(source, 3);
    source.SetDrawOptions({goTransparent, goTile});
    source.SetDrawBackgroundColor(clBlue);
    source.SetAnimationSpeed(300);
    std::vector<TProgressStage> sourceHeard;
    source.OnProgress = [&](TObject*, TProgressStage stage, int, bool, const TRect&,
                            const WideString& message) {
        if (message == u"Copying...") sourceHeard.push_back(stage);
    };
    TGIFImage target;
    int targetWarnings = 0, targetProgress = 0;
    target.OnWarning = [&](TObject*, TGIFSeverity, const WideString&) { ++targetWarnings; };
    target.OnProgress = [&](TObject*, TProgressStage, int, bool, const TRect&, const WideString&) {
        ++targetProgress;
    };
    target.Assign(source);
    ASSERT_EQ(target.Images().Count(), 3);
    EXPECT_EQ(target.Images().Items(2)->Data(), source.Images().Items(2)->Data());
    EXPECT_EQ(target.GetWidth(), 1);
    EXPECT_EQ(target.ColorMap().Count(), 3);
    EXPECT_TRUE(target.GetDrawOptions() == (TGIFDrawOptions{goTransparent, goTile}));
    EXPECT_EQ(target.GetDrawBackgroundColor(), clBlue);
    EXPECT_EQ(target.GetAnimationSpeed(), 100);  // not copied
    EXPECT_EQ(sourceHeard,
              (std::vector<TProgressStage>{psStarting, psRunning, psRunning, psRunning, psEnding}));
    EXPECT_EQ(targetProgress, 0);
    ASSERT_TRUE(target.OnWarning);  // still its own
    ASSERT_TRUE(target.OnProgress);
    target.Warning(&target, gsWarning, u"x");
    EXPECT_EQ(targetWarnings, 1);
}

}  // namespace
}  // namespace kiv
