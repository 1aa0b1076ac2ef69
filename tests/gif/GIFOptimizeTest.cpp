// Optimize: each pass's effect, progress, the refused reduction, and above
// all that an optimized animation shows the same pixels at every moment
// (played by a synchronous painter under the manual clock before and after).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "gif/raster/GIFPainter.h"
#include "platform/core/Clock.h"
#include "tests/gif/GIFColorTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

struct OptimizeFrame {
    int Left;
    std::vector<Byte> Pixels;  // one row; indexes into red, green, blue, black
    int Delay = 5;
    TDisposalMethod Disposal = dmNone;
    int Transparent = -1;
};

// A picture one pixel high.
void BuildFrames(TGIFImage& image, int width, const std::vector<OptimizeFrame>& setups) {
    image.SetWidth(width);
    image.SetHeight(1);
    for (TGIFColor c : {TGIFColor{255, 0, 0}, TGIFColor{0, 255, 0}, TGIFColor{0, 0, 255}, TGIFColor{0, 0, 0}})
        image.ColorMap().Add(c);
    for (const OptimizeFrame& s : setups) {
        auto frame = std::make_unique<TGIFSubImage>(&image);
        frame->DoSetBounds(s.Left, 0, static_cast<int>(s.Pixels.size()), 1);
        std::copy(s.Pixels.begin(), s.Pixels.end(), frame->Data().begin());
        frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame.get()));
        if (s.Transparent >= 0) frame->SetTransparency(true, static_cast<Byte>(s.Transparent));
        frame->GraphicControlExtension()->SetDelay(static_cast<Word>(s.Delay));
        frame->GraphicControlExtension()->SetDisposal(s.Disposal);
        image.Add(std::move(frame));
    }
}

std::string Colors(TBitmap& b) {
    std::string s;
    for (int x = 0; x < b.GetWidth(); ++x) {
        const TColor c = b.GetPixels(x, 0);
        s += c == RGB(255, 0, 0)   ? 'R'
             : c == RGB(0, 255, 0) ? 'G'
             : c == RGB(0, 0, 255) ? 'B'
             : c == clWhite        ? 'W'
                                   : '?';
    }
    return s;
}

// What the canvas shows from each moment on, for one pass.
std::map<Int64, std::string> Play(TGIFImage& image) {
    Clock::SetManual(0);
    image.SetDrawBackgroundColor(clWhite);
    auto dest = SolidBitmap24(image.GetWidth(), 1, clWhite);
    TGIFPainter painter(&image, dest->Canvas(), Rect(0, 0, image.GetWidth(), 1), {goAnimate});
    std::map<Int64, std::string> shown;
    painter.OnAfterFrame = [&](TObject*) { shown[GetTickCount64()] = Colors(*dest); };
    painter.Execute();
    Clock::SetReal();
    return shown;
}

std::string At(const std::map<Int64, std::string>& shown, Int64 t) {
    auto it = shown.upper_bound(t);
    return it == shown.begin() ? "" : std::prev(it)->second;
}

const TGIFOptimizeOptions kAll{ooCrop, ooMerge, ooCleanup, ooColorMap};

TEST(GIFOptimize, TheAnimationShowsTheSamePixelsAtEveryMoment) {
    struct Case {
        const char* Name;
        std::vector<OptimizeFrame> Frames;
        int FramesAfter;
    };
    const Case cases[] = {
        // The next opaque frame is smaller than the cleared one: the
        // disposal must stay, or the cleared border would keep red.
        {"disposal kept for a smaller next frame",
         {{0, {0, 0, 0, 0}, 5, dmBackground}, {1, {1, 1}}, {3, {2}}},
         3},
        // A repeated frame merges to nothing, is cropped away, and its
        // delay goes to the frame before.
        {"repeated frame removed, its time kept",
         {{0, {0, 0, 0, 0}}, {0, {0, 0, 1, 0}, 5}, {0, {0, 0, 1, 0}, 7}, {3, {2}}},
         3},
        // A transparent frame that clears its area on disposal stays whole.
        {"clearing frame not cropped",
         {{0, {0, 0, 0, 0}}, {0, {3, 1, 3, 3}, 5, dmBackground, 3}, {3, {2}}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGIFImage before, after;
        BuildFrames(before, 4, c.Frames);
        BuildFrames(after, 4, c.Frames);
        after.Optimize(kAll, rmNone, dmNearest, 8);
        EXPECT_EQ(after.Images().Count(), c.FramesAfter);
        const auto expected = Play(before), got = Play(after);
        std::set<Int64> moments;
        for (const auto& [t, s] : expected) moments.insert(t);
        for (const auto& [t, s] : got) moments.insert(t);
        for (Int64 t : moments) EXPECT_EQ(At(got, t), At(expected, t)) << "at " << t << " ms";
    }
}

TEST(GIFOptimize, CleanupDropsWhatCarriesNothing) {
    TGIFImage image;
    BuildFrames(image, 2, {{0, {0, 1}, 0, dmNone, 3}, {0, {1, 0}, 0}});
    TGIFSubImage* first = image.Images().Items(0);
    first->Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(first));
    auto comment = std::make_unique<TGIFCommentExtension>(image.Images().Items(1));
    image.Images().Items(1)->Extensions().Add(std::move(comment));
    auto loop = std::make_unique<TGIFAppExtNSLoop>(image.Images().Items(1));
    image.Images().Items(1)->Extensions().Add(std::move(loop));
    image.Optimize({ooCleanup}, rmNone, dmNearest, 8);
    ASSERT_EQ(image.Images().Count(), 2);
    // Frame 1: transparency no pixel used, then the control extension that
    // carried nothing else; the looping extension stays on the first frame.
    EXPECT_FALSE(first->Transparent());
    EXPECT_EQ(first->GraphicControlExtension(), nullptr);
    ASSERT_EQ(first->Extensions().Count(), 1);
    EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(first->Extensions().Items(0)), nullptr);
    EXPECT_EQ(image.Images().Items(1)->Extensions().Count(), 0);
}

// A frame the crop deletes hands its comments and application blocks to
// the frame after it (the last frame's to the one before), in file order.
TEST(GIFOptimize, CropHandsADeletedFramesBlocksOn) {
    struct Case {
        const char* Name;
        std::vector<OptimizeFrame> Frames;
        int Emptied;           // the fully transparent frame
        int Heir;              // its heir's index after the crop
        std::string Expected;  // the heir's extensions: Loop, Comment, App, Graphic control
    };
    const Case cases[] = {
        {"first frame", {{0, {3, 3}, 5, dmNone, 3}, {0, {0, 1}}, {0, {1, 0}}}, 0, 0, "LCAG"},
        {"middle frame", {{0, {0, 1}}, {0, {3, 3}, 5, dmNone, 3}, {0, {1, 0}}}, 1, 1, "LCAG"},
        {"last frame", {{0, {0, 1}}, {0, {1, 0}}, {0, {3, 3}, 5, dmNone, 3}}, 2, 1, "GLCA"},
    };
    auto kinds = [](TGIFSubImage& frame) {
        std::string s;
        for (int e = 0; e < frame.Extensions().Count(); ++e) {
            TGIFExtension* ext = frame.Extensions().Items(e);
            EXPECT_EQ(ext->SubImage(), &frame);
            s += dynamic_cast<TGIFAppExtNSLoop*>(ext)           ? 'L'
                 : dynamic_cast<TGIFCommentExtension*>(ext)     ? 'C'
                 : dynamic_cast<TGIFApplicationExtension*>(ext) ? 'A'
                                                                : 'G';
        }
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TGIFImage image;
        BuildFrames(image, 2, c.Frames);
        TGIFSubImage* emptied = image.Images().Items(c.Emptied);
        emptied->Extensions().Insert(0, std::make_unique<TGIFAppExtNSLoop>(emptied));
        emptied->Extensions().Insert(1, std::make_unique<TGIFCommentExtension>(emptied));
        auto app = std::make_unique<TGIFUnknownAppExtension>(emptied);
        app->SetIdentifier("XMP Data");
        emptied->Extensions().Add(std::move(app));
        image.Optimize({ooCrop}, rmNone, dmNearest, 8);
        ASSERT_EQ(image.Images().Count(), 2);
        EXPECT_EQ(kinds(*image.Images().Items(c.Heir)), c.Expected);
    }
}

TEST(GIFOptimize, CoveredDisposalBecomesNone) {
    TGIFImage image;
    BuildFrames(image, 4, {{1, {0, 0}, 5, dmBackground}, {0, {1, 1, 1, 1}}});
    image.Optimize({ooCleanup}, rmNone, dmNearest, 8);
    EXPECT_EQ(image.Images().Items(0)->GraphicControlExtension()->GetDisposal(), dmNone);
}

TEST(GIFOptimize, ReportsProgressAndRefusesAPaletteReductionWithoutCleanup) {
    TGIFImage image;
    image.Optimize(kAll, rmNone, dmNearest, 8);  // empty: nothing, no report
    BuildFrames(image, 2, {{0, {0, 1}}, {0, {0, 0}}});
    std::vector<std::pair<TProgressStage, int>> steps;
    image.OnProgress = [&](TObject*, TProgressStage stage, int percent, bool, const TRect&,
                           const WideString& message) {
        EXPECT_EQ(message, u"Optimizing...");
        steps.emplace_back(stage, percent);
    };
    image.Optimize(kAll, rmNone, dmNearest, 8);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(steps.back(), std::make_pair(psEnding, 100));
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(steps[i].first, psRunning);
        EXPECT_LE(steps[i - 1].second, steps[i].second);
    }
    steps.clear();
    EXPECT_THROW(image.Optimize({ooReduceColors}, rmPalette, dmNearest, 8), Exception);
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace kiv
