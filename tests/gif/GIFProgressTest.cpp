// The percentages that rendering, conversion, copying and optimizing report
// while they run: each is step * 100 / steps rounded to the nearest whole
// percent, so the reports of one run never fall behind the work done.
#include <gtest/gtest.h>

#include <functional>

#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"

namespace kiv {
namespace {

using namespace giftest;

// A picture of one 2 x 70 frame of one colour.
void AddTallFrame(TGIFImage& image) {
    image.SetWidth(2);
    image.SetHeight(70);
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->DoSetBounds(0, 0, 2, 70);
    frame->ColorMap().Add(kRed);
    image.Add(std::move(frame));
}

TEST(GIFProgress, RunningPercentagesAreRounded) {
    struct Case {
        const char* Name;
        std::u16string_view Message;
        // Makes the objects, hands progress to the handler the operation
        // reports through, and runs it.
        std::function<void(const TGIFProgressEvent&)> Run;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        // Rows 0, 32 and 64 of 70: 0, 45.7, 91.4.
        {"rendering a 70-row frame",
         u"Rendering...",
         [](const TGIFProgressEvent& progress) {
             TGIFImage image;
             AddTallFrame(image);
             image.OnProgress = progress;
             image.Images().Items(0)->GetBitmap();
         },
         {0, 46, 91}},
        {"converting a 70-row bitmap",
         u"Converting...",
         [](const TGIFProgressEvent& progress) {
             auto bitmap = SolidBitmap24(2, 70, RGB(255, 0, 0));
             TGIFImage image;
             image.OnProgress = progress;
             TGIFSubImage frame(&image);
             frame.Assign(bitmap.get());
         },
         {0, 46, 91}},
        // Frames 1, 2 and 3 of 3: 33.3, 66.7, 100; the copy reports through
        // the source's handler.
        {"copying three frames",
         u"Copying...",
         [](const TGIFProgressEvent& progress) {
             TGIFImage source, target;
             Build(source, 3);
             source.OnProgress = progress;
             target.Assign(source);
         },
         {33, 67, 100}},
        // Six steps for the one frame: its colour table sorted at step 1
        // (16.7), the final cleanup at step 6.
        {"optimizing one frame",
         u"Optimizing...",
         [](const TGIFProgressEvent& progress) {
             TGIFImage image;
             image.SetWidth(2);
             image.SetHeight(1);
             auto frame = std::make_unique<TGIFSubImage>(&image);
             frame->DoSetBounds(0, 0, 2, 1);
             frame->ColorMap().Add(kRed);
             frame->ColorMap().Add(kGreen);
             frame->Data() = {1, 1};
             image.Add(std::move(frame));
             image.OnProgress = progress;
             image.Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap}, rmNone, dmNearest, 8);
         },
         {17, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int> running;
        c.Run(
            [&](TObject*, TProgressStage stage, int percent, bool, const TRect&, const WideString& message) {
                if (stage == psRunning && message == c.Message) running.push_back(percent);
            });
        EXPECT_EQ(running, c.Expected);
    }
}

}  // namespace
}  // namespace kiv
