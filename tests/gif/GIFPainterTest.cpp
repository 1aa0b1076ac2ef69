// The animation painter under the manual clock: delays (defaults, bounds,
// speed), loop passes, the frame an event handler picks, disposal checked
// by pixels after each frame, the asynchronous painter's waits, its frozen
// speed, its failures and its destruction while it waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gif/raster/GIFPainter.h"
#include "platform/core/Clock.h"
#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

// One frame as Build turns it into a sub-image. Bounds are in logical-screen pixels and Delay is
// in GIF delay units. Transparent -1 means no transparent index. Loops -1 adds no looping
// extension.
struct PainterFrame {
    TRect Bounds;
    std::vector<Byte> Pixels;  // indexes into red, green, blue, black
    int Delay = 0;
    TDisposalMethod Disposal = dmNone;
    int Transparent = -1;
    int Loops = -1;  // >= 0: a looping extension with this count
};

// SetUp puts Clock on a manual clock at 1000, so asynchronous waits end only when a test calls
// Clock::Advance. The synchronous painter's waits move that clock with no real time passing, as
// the expected tick counts show. TearDown restores the real clock so no later test inherits a
// frozen one.
class GIFPainterTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::SetManual(1000); }
    void TearDown() override { Clock::SetReal(); }

    // Build appends to whatever Image already holds: colours go into the global map and frames go
    // to the end. Tests that loop over cases call Image.Clear() first. The four colours keep
    // indexes 0..3 as red, green, blue, black. The looping extension goes in before the graphic
    // control extension, so it precedes it in the frame's extension list.
    void Build(int width, int height, const std::vector<PainterFrame>& setups) {
        Image.SetWidth(width);
        Image.SetHeight(height);
        for (TGIFColor c : {kRed, kGreen, kBlue, kBlack}) Image.ColorMap().Add(c);
        for (const PainterFrame& s : setups) {
            auto frame = std::make_unique<TGIFSubImage>(&Image);
            if (s.Loops >= 0) {
                auto loop = std::make_unique<TGIFAppExtNSLoop>(frame.get());
                loop->Loops = static_cast<Word>(s.Loops);
                frame->Extensions().Add(std::move(loop));
            }
            const int w = s.Bounds.Right - s.Bounds.Left, h = s.Bounds.Bottom - s.Bounds.Top;
            // A zero-width Bounds skips this step. The frame keeps no bounds and no pixels, which
            // is how the loop test builds an empty frame. Otherwise Pixels must not hold more
            // entries than Data has after DoSetBounds (w·h).
            if (w > 0) {
                frame->DoSetBounds(s.Bounds.Left, s.Bounds.Top, w, h);
                std::copy(s.Pixels.begin(), s.Pixels.end(), frame->Data().begin());
            }
            // With Transparent -1 the flag is false and the index passed is clamped to 0, so the
            // cast never sees a negative value.
            frame->SetTransparency(s.Transparent >= 0, static_cast<Byte>(std::max(s.Transparent, 0)));
            // A graphic control extension may already exist, as SetTransparency may have created
            // one. Only when none is there is one added, so every frame ends up with exactly one
            // to carry Delay and Disposal.
            if (!frame->GraphicControlExtension())
                frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame.get()));
            frame->GraphicControlExtension()->SetDelay(static_cast<Word>(s.Delay));
            frame->GraphicControlExtension()->SetDisposal(s.Disposal);
            Image.Add(std::move(frame));
        }
    }

    // Serves the painter's Synchronize calls until done answers true.
    static void ServeUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (!CheckSynchronize()) std::this_thread::yield();
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the painter did not get there";
        }
    }
    // Serves for a little real time, for tests that show nothing happens.
    static void ServeAWhile() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        while (std::chrono::steady_clock::now() < until)
            if (!CheckSynchronize()) std::this_thread::yield();
    }

    TGIFImage Image;
};

// Maps row 0 of the bitmap, left to right, to one letter per pixel. Y is the canvas the disposal
// tests start from, W the draw background, K palette index 3, and ? anything else. For example,
// red, green, green, blue gives "RGGB".
std::string PixelLetters(TBitmap& b) {
    std::string s;
    for (int x = 0; x < b.GetWidth(); ++x) {
        const TColor c = b.GetPixels(x, 0);
        s += c == RGB(255, 0, 0)       ? 'R'
             : c == RGB(0, 255, 0)     ? 'G'
             : c == RGB(0, 0, 255)     ? 'B'
             : c == RGB(255, 255, 0)   ? 'Y'
             : c == RGB(255, 255, 255) ? 'W'
             : c == RGB(0, 0, 0)       ? 'K'
                                       : '?';
    }
    return s;
}

// ---- Delays ----

TEST_F(GIFPainterTest, SynchronousDelaysFollowTheFramesAndTheSpeed) {
    struct Case {
        const char* Name;
        int Speed;
        std::vector<Int64> Expected;  // clock at each frame, from the start
    };
    // Delays 0 (default 10), 1 (raised to 3), 5, 2000 (lowered to 1000 when
    // synchronous); the first frame waits one unit.
    const Case cases[] = {
        {"speed 100", 100, {12, 132, 168, 228, 12228}},
        {"speed 200 halves", 200, {6, 66, 84, 114, 6114}},
    };
    // At speed 100 one delay unit is 12 ticks. Each time adds the previous frame's clamped delay:
    // 12, then +10·12 = 132, +3·12 = 168, +5·12 = 228, +1000·12 = 12228. Speed 200 halves the unit
    // to 6, giving 6, 66, 84, 114, 6114.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Build appends, so the previous case's frames and colours are removed first.
        Image.Clear();
        Build(1, 1,
              {{Rect(0, 0, 1, 1), {0}, 0},
               {Rect(0, 0, 1, 1), {1}, 1},
               {Rect(0, 0, 1, 1), {2}, 5},
               {Rect(0, 0, 1, 1), {0}, 2000},
               {Rect(0, 0, 1, 1), {1}, 1}});
        Image.SetAnimationSpeed(c.Speed);
        auto dest = SolidBitmap24(1, 1, clWhite);
        // Without goAsync, Execute plays every frame on this thread and returns when the pass
        // ends.
        TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, 1, 1), {goAnimate});
        const Int64 start = GetTickCount64();
        std::vector<Int64> times;
        painter.OnBeforeFrame = [&](TObject*) { times.push_back(GetTickCount64() - start); };
        painter.Execute();
        EXPECT_EQ(times, c.Expected);
        // The painter resets the active image to -1 once the animation has ended.
        EXPECT_EQ(painter.GetActiveImage(), -1);
    }
}

// ---- Loops ----

TEST_F(GIFPainterTest, PassesFollowTheLoopExtensionAndTheOptions) {
    struct Case {
        const char* Name;
        int Loops;  // on frame 1; -1: none
        TGIFDrawOptions Options;
        bool EmptyMiddle;
        std::vector<int> Expected;
    };
    // With count 2 on frame 1, the first pass shows 0, 1, 2. The second pass restarts at the
    // extension's frame, so it shows 1, 2. A count of 0 means one pass for a synchronous painter,
    // while the asynchronous test treats 0 as endless.
    const Case cases[] = {
        {"no looping extension: once", -1, {goAnimate, goLoop}, false, {0, 1, 2}},
        {"two passes, the second from the extension's frame", 2, {goAnimate, goLoop}, false, {0, 1, 2, 1, 2}},
        {"count 0, synchronous: once", 0, {goAnimate, goLoop}, false, {0, 1, 2}},
        {"without goLoop: once", 2, {goAnimate}, false, {0, 1, 2}},
        {"without goAnimate: the first frame", 2, {goLoop}, false, {0}},
        {"an empty frame ends the pass", -1, {goAnimate, goLoop}, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Image.Clear();
        PainterFrame middle{Rect(0, 0, 1, 1), {1}, 1};
        middle.Loops = c.Loops;
        // The zero-width bounds make Build skip the middle frame's data. The pass stops there, so
        // only frame 0 is shown.
        if (c.EmptyMiddle) middle.Bounds = Rect(0, 0, 0, 0);
        Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 1}, middle, {Rect(0, 0, 1, 1), {2}, 1}});
        auto dest = SolidBitmap24(1, 1, clWhite);
        TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, 1, 1), c.Options);
        std::vector<int> shown;
        // OnBeforeFrame reads the index of the frame about to be drawn.
        painter.OnBeforeFrame = [&](TObject*) { shown.push_back(painter.GetActiveImage()); };
        painter.Execute();
        EXPECT_EQ(shown, c.Expected);
    }
}

// Trace: after frame 0 the handler jumps to 2, so the extension on frame 1 is not yet seen. The
// next pass therefore restarts at 0: 0, 1, 2. Frame 1's extension has now been seen, so the
// following pass starts at 1. Stop after the sixth frame gives {0, 2, 0, 1, 2, 1}, with OnLoopPass
// fired twice.
TEST_F(GIFPainterTest, LoopContinuouslyRunsUntilStoppedAndAHandlerPicksTheNextFrame) {
    PainterFrame middle{Rect(0, 0, 1, 1), {1}, 1};
    middle.Loops = 1;
    Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 1}, middle, {Rect(0, 0, 1, 1), {2}, 1}});
    auto dest = SolidBitmap24(1, 1, clWhite);
    TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, 1, 1), {goAnimate, goLoop, goLoopContinously});
    std::vector<int> shown;
    int passes = 0;
    painter.OnLoopPass = [&](TObject*) { ++passes; };
    painter.OnAfterFrame = [&](TObject*) {
        shown.push_back(painter.GetActiveImage());
        // SetActiveImage, called from OnAfterFrame, chooses the next frame shown. It is done only
        // on the first frame so the later passes run unaltered.
        if (shown.size() == 1) painter.SetActiveImage(2);  // skip frame 1 once
        // goLoopContinously ignores the loop count, so Stop is what makes Execute return.
        if (shown.size() == 6) painter.Stop();
    };
    painter.Execute();
    // No looping extension seen before frame 1 is shown: passes restart at 0.
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 0, 1, 2, 1}));
    EXPECT_EQ(passes, 2);
}

// ---- Disposal ----

TEST_F(GIFPainterTest, DisposalLeavesThePixelsEachMethodPromises) {
    struct Case {
        const char* Name;
        TDisposalMethod Disposal;
        TGIFDrawOptions Options;
        bool TransparentMiddle;
        int DestWidth;
        std::string AfterMiddle, AfterLast;
    };
    // Picture 4 x 1: red everywhere, then green at 1..2 with the disposal
    // tested, then blue at 3.  The canvas starts yellow; the draw background
    // colour is white.  Tiled cases use a 2 x 1 picture on a 4-pixel canvas.
    const Case cases[] = {
        {"dmNone", dmNone, {goAnimate}, false, 4, "RGGR", "RGGB"},
        {"dmBackground, opaque: background colour", dmBackground, {goAnimate}, false, 4, "RGGR", "RWWB"},
        {"dmBackground, transparent: what lay under",
         dmBackground,
         {goAnimate, goTransparent},
         false,
         4,
         "RGGR",
         "RYYB"},
        {"dmPrevious", dmPrevious, {goAnimate}, false, 4, "RGGR", "RRRB"},
        {"dmPrevious, transparent pixel", dmPrevious, {goAnimate, goTransparent}, true, 4, "RRGR", "RRRB"},
        {"dmNone, transparent pixel", dmNone, {goAnimate, goTransparent}, true, 4, "RRGR", "RRGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Image.Clear();
        Image.SetDrawBackgroundColor(clWhite);
        // The middle frame covers x = 1..2 in green, and its disposal is applied before the blue
        // frame at x = 3 is drawn.
        PainterFrame middle{Rect(1, 0, 3, 1), {1, 1}, 1, c.Disposal};
        if (c.TransparentMiddle) {
            // Index 3 marks pixel 1 transparent, so only x = 2 turns green ("RRGR").
            middle.Pixels = {3, 1};
            middle.Transparent = 3;
        }
        Build(4, 1, {{Rect(0, 0, 4, 1), {0, 0, 0, 0}, 1}, middle, {Rect(3, 0, 4, 1), {2}, 1}});
        // The canvas starts yellow so that a 'Y' shows exactly where disposal restored what lay
        // under the picture, rather than a fill colour.
        auto dest = SolidBitmap24(c.DestWidth, 1, RGB(255, 255, 0));
        TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, c.DestWidth, 1), c.Options);
        std::vector<std::string> after;
        // One snapshot per frame. Each snapshot holds the disposal of the frame before it plus the
        // new frame: three frames give three strings.
        painter.OnAfterFrame = [&](TObject*) { after.push_back(PixelLetters(*dest)); };
        painter.Execute();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[0], "RRRR");
        EXPECT_EQ(after[1], c.AfterMiddle);
        EXPECT_EQ(after[2], c.AfterLast);
    }
}

// A 2 x 1 picture is tiled twice across 4 pixels, so every change appears at x and x+2. Frame 1
// turns x = 1 green (RGRG). Its dmBackground then clears x = 1 and 3 before frame 2 paints blue at
// x = 0 and 2.
TEST_F(GIFPainterTest, TiledDisposalRestoresEveryTile) {
    struct Case {
        const char* Name;
        TGIFDrawOptions Options;
        TColor DrawBackground;
        std::string AfterLast;
    };
    const Case cases[] = {
        {"opaque: the background colour", {goAnimate, goTile}, clWhite, "BWBW"},
        // clNone is not a colour to fill with: the painter's own background
        // colour, here the picture's background index 3 (black).
        {"opaque, no colour given: the picture's background", {goAnimate, goTile}, clNone, "BKBK"},
        {"transparent: what lay under", {goAnimate, goTile, goTransparent}, clWhite, "BYBY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Image.Clear();
        Image.SetDrawBackgroundColor(c.DrawBackground);
        Build(2, 1,
              {{Rect(0, 0, 2, 1), {0, 0}, 1},
               {Rect(1, 0, 2, 1), {1}, 1, dmBackground},
               {Rect(0, 0, 1, 1), {2}, 1}});
        // Index 3 is black in the map Build fills, which gives the 'K' in "BKBK".
        Image.SetBackgroundColorIndex(3);
        auto dest = SolidBitmap24(4, 1, RGB(255, 255, 0));
        TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, 4, 1), c.Options);
        std::vector<std::string> after;
        painter.OnAfterFrame = [&](TObject*) { after.push_back(PixelLetters(*dest)); };
        painter.Execute();
        ASSERT_EQ(after.size(), 3u);
        EXPECT_EQ(after[0], "RRRR");
        EXPECT_EQ(after[1], "RGRG");
        EXPECT_EQ(after[2], c.AfterLast);
    }
}

// ---- Asynchronous painters ----

TEST_F(GIFPainterTest, AsynchronousPainterShowsTheNextFrameWhenTheClockPassesTheDelay) {
    // Each frame's delay is 10 units, i.e. 120 ticks at speed 100.
    Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 10}, {Rect(0, 0, 1, 1), {1}, 10}});
    auto dest = SolidBitmap24(1, 1, clWhite);
    auto painter = std::make_unique<TGIFPainter>(&Image, dest->Canvas(), Rect(0, 0, 1, 1),
                                                 TGIFDrawOptions{goAsync, goAnimate, goLoop});
    std::atomic<int> frames{0};
    std::atomic<bool> ended{false};
    painter->OnAfterFrame = [&](TObject*) {
        // Handlers of an asynchronous painter run through Synchronize, so they execute on the
        // thread that serves CheckSynchronize.
        EXPECT_TRUE(IsMainThread());
        ++frames;
    };
    painter->OnPaintEnd = [&](TObject*) { ended = true; };
    painter->Start();
    ServeUntil([&] { return frames == 1; });
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(255, 0, 0));
    ServeUntil([] { return Clock::TimedWaiters() >= 1; });  // it renders frame 2 ahead and starts its wait
    // 119 ticks is one short of the 120-tick delay, so frame 2 must not appear. The next single
    // tick reaches it.
    Clock::Advance(119);
    ServeAWhile();
    EXPECT_EQ(frames, 1);
    Clock::Advance(1);
    ServeUntil([&] { return frames == 2; });
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(0, 255, 0));
    ServeUntil([&] { return ended.load(); });  // no looping extension: one pass
    // WaitFor joins the painter thread before the painter and the image go out of scope.
    painter->WaitFor();
}

TEST_F(GIFPainterTest, SpeedZeroFreezesAnAsynchronousPainterUntilTheSpeedChanges) {
    // The last field gives frame 0 a looping extension with count 0, which keeps this asynchronous
    // painter running until it is destroyed.
    Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 10, dmNone, -1, 0}, {Rect(0, 0, 1, 1), {1}, 10}});
    Image.SetAnimationSpeed(0);
    auto dest = SolidBitmap24(1, 1, clWhite);
    auto painter = std::make_unique<TGIFPainter>(&Image, dest->Canvas(), Rect(0, 0, 1, 1),
                                                 TGIFDrawOptions{goAsync, goAnimate, goLoop});
    std::atomic<int> frames{0};
    painter->OnAfterFrame = [&](TObject*) { ++frames; };
    painter->Start();
    ServeAWhile();
    // Even a huge advance shows nothing, because speed 0 holds the painter before its first frame.
    Clock::Advance(1000000);
    ServeAWhile();
    EXPECT_EQ(frames, 0);             // not even the first frame
    painter->SetAnimationSpeed(100);  // wakes it: the frame at once
    ServeUntil([&] { return frames == 1; });
    ServeUntil([] { return Clock::TimedWaiters() >= 1; });
    // 120 ticks is frame 0's delay at the restored speed 100.
    Clock::Advance(120);
    ServeUntil([&] { return frames == 2; });
    // Loop count 0: endless.  Freeing it while it waits stops and joins it.
    ServeUntil([] { return Clock::TimedWaiters() >= 1; });
    Clock::Advance(120);
    ServeUntil([&] { return frames == 3; });
    painter.reset();
}

// In an asynchronous painter the exception from OnBeforeFrame does not escape the thread. Its
// message reaches Image.OnWarning and PaintException reports it afterwards.
TEST_F(GIFPainterTest, FailureInAnAsynchronousPainterGoesToWarning) {
    Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 1}, {Rect(0, 0, 1, 1), {1}, 1}});
    std::vector<WideString> warnings;
    Image.OnWarning = [&](TObject*, TGIFSeverity, const WideString& message) { warnings.push_back(message); };
    auto dest = SolidBitmap24(1, 1, clWhite);
    TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, 1, 1), {goAsync, goAnimate});
    painter.OnBeforeFrame = [](TObject*) { throw EInvalidOperation("handler failed"); };
    painter.Start();
    painter.WaitFor();  // serves the handler and the warning
    EXPECT_EQ(warnings, (std::vector<WideString>{u"handler failed"}));
    EXPECT_TRUE(painter.PaintException());
}

// Without goAsync the same exception leaves Execute. The painter has already reset its active
// image to -1 by then.
TEST_F(GIFPainterTest, FailureInASynchronousPainterReachesTheCaller) {
    Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 1}});
    auto dest = SolidBitmap24(1, 1, clWhite);
    TGIFPainter painter(&Image, dest->Canvas(), Rect(0, 0, 1, 1), {goAnimate});
    painter.OnBeforeFrame = [](TObject*) { throw EInvalidOperation("handler failed"); };
    EXPECT_THROW(painter.Execute(), EInvalidOperation);
    EXPECT_EQ(painter.GetActiveImage(), -1);  // ended first
}

// The painter is destroyed before CheckSynchronize ever runs its queued call. Reaching SUCCEED
// shows the destructor returned instead of waiting forever on this thread.
TEST_F(GIFPainterTest, FreeingAPainterThatWaitsForTheGuiThreadNeitherHangsNorLeaks) {
    Build(1, 1, {{Rect(0, 0, 1, 1), {0}, 1}, {Rect(0, 0, 1, 1), {1}, 1}});
    auto dest = SolidBitmap24(1, 1, clWhite);
    auto painter = std::make_unique<TGIFPainter>(&Image, dest->Canvas(), Rect(0, 0, 1, 1),
                                                 TGIFDrawOptions{goAsync, goAnimate, goLoop});
    painter->Start();
    // Its first Synchronize (OnPaintStart is unassigned: the rendering ahead
    // or the paint) is queued or about to be; nobody served it yet.
    painter.reset();
    SUCCEED();
}

}  // namespace
}  // namespace kiv
