// gifcopy on animations: --optimize shrinks the file, --play writes one
// pass of the animation as a PNG per frame.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

#ifdef KIV_GIFCOPY
// The colour of pixel (x, 0) of a PNG file, as RGB.
TColor PngPixel(const std::string& file, int x) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(s);
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    const std::uint32_t p = row ? row[x] : 0;
    cairo_surface_destroy(s);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::string RunGifcopy(const std::string& arguments) {
    const int raw = std::system((std::string("'") + KIV_GIFCOPY + "' " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(raw) ? std::to_string(WEXITSTATUS(raw)) : "signal";
}

TEST(GIFCopyAnimation, OptimizeRemovesARepeatedFrameAndKeepsItsTime) {
    test::TempDir dir;
    const std::string in = dir.NativeFile("in.gif"), out = dir.NativeFile("out.gif");
    {
        TGIFImage picture;
        picture.SetWidth(2);
        picture.SetHeight(1);
        picture.ColorMap().Add(TGIFColor{255, 0, 0});
        picture.ColorMap().Add(TGIFColor{0, 255, 0});
        for (int i = 0; i < 3; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(&picture);
            frame->DoSetBounds(0, 0, 2, 1);
            frame->Data() = {0, static_cast<Byte>(i == 0 ? 0 : 1)};
            frame->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(frame.get()));
            frame->GraphicControlExtension()->SetDelay(10);
            frame->Extensions().Add(std::make_unique<TGIFCommentExtension>(frame.get()));
            picture.Add(std::move(frame));
        }
        picture.SaveToFile(Utf8ToUtf16(in));
    }
    ASSERT_EQ(RunGifcopy("--optimize '" + in + "' '" + out + "'"), "0");
    TGIFImage result;
    result.LoadFromFile(Utf8ToUtf16(out));
    ASSERT_EQ(result.Images().Count(), 2);
    EXPECT_EQ(result.Images().Items(1)->GraphicControlExtension()->GetDelay(), 20);
    EXPECT_EQ(result.Images().Items(1)->Width(), 1);  // only the changed pixel
    for (int i = 0; i < 2; ++i) EXPECT_EQ(result.Images().Items(i)->Extensions().Count(), 1);  // no comments
}

// Other programs write an animation's first frame fully transparent at
// times (a blank start); the crop deletes it, and the looping extension it
// carried must stay with the new first frame, or the copy plays only once.
TEST(GIFCopyAnimation, OptimizeKeepsTheLoopCountOfADeletedFirstFrame) {
    test::TempDir dir;
    const std::string in = dir.NativeFile("in.gif"), out = dir.NativeFile("out.gif");
    const std::vector<giftest::GiflibFrame> frames = {
        {0, 0, 3, 2, {3, 3, 3, 3, 3, 3}, 10, 3},
        {0, 0, 3, 2, {0, 0, 0, 1, 1, 1}, 10, -1},
        {1, 0, 2, 2, {2, 2, 2, 2}, 10, -1},
    };
    const giftest::Bytes file = giftest::GiflibEncodeAnimation(3, 2, frames, 0);
    ASSERT_EQ(giftest::GiflibLoopCount(file), 0);
    {
        TFileStream stream(Utf8ToUtf16(in), fmCreate);
        stream.WriteBuffer(file.data(), static_cast<Int64>(file.size()));
    }
    ASSERT_EQ(RunGifcopy("--optimize '" + in + "' '" + out + "'"), "0");
    TFileStream result(Utf8ToUtf16(out), fmOpenRead);
    giftest::Bytes written(static_cast<size_t>(result.GetSize()));
    result.ReadBuffer(written.data(), result.GetSize());
    EXPECT_EQ(giftest::GiflibLoopCount(written), 0);
    TGIFImage picture;
    picture.LoadFromFile(Utf8ToUtf16(out));
    EXPECT_EQ(picture.Images().Count(), 2);
}

TEST(GIFCopyAnimation, PlayWritesTheCanvasAfterEveryFrameOfTheFirstPass) {
    test::TempDir dir;
    const std::string in = dir.NativeFile("anim.gif"), out = dir.NativeFile("frames");
    std::filesystem::create_directory(out);
    {
        // 3 x 1: red, then a green pixel at 1 over it, then a transparent
        // frame whose only opaque pixel is blue at 2; a looping extension
        // that a single pass ignores.
        TGIFImage picture;
        picture.SetWidth(3);
        picture.SetHeight(1);
        for (TGIFColor c : {TGIFColor{255, 0, 0}, TGIFColor{0, 255, 0}, TGIFColor{0, 0, 255}})
            picture.ColorMap().Add(c);
        auto add = [&](int left, std::vector<Byte> pixels, int transparent) {
            auto frame = std::make_unique<TGIFSubImage>(&picture);
            frame->DoSetBounds(left, 0, static_cast<int>(pixels.size()), 1);
            std::copy(pixels.begin(), pixels.end(), frame->Data().begin());
            if (transparent >= 0) frame->SetTransparency(true, static_cast<Byte>(transparent));
            return picture.Add(std::move(frame));
        };
        add(0, {0, 0, 0}, -1);
        auto loop = std::make_unique<TGIFAppExtNSLoop>(picture.Images().Items(0));
        picture.Images().Items(0)->Extensions().Add(std::move(loop));
        add(1, {1}, -1);
        add(0, {0, 0, 2}, 0);
        picture.SaveToFile(Utf8ToUtf16(in));
    }
    const std::string command = std::string("'") + KIV_GIFCOPY + "' --play '" + out + "' '" + in + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    ASSERT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_FALSE(std::filesystem::exists(out + "/frame-003.png"));
    EXPECT_EQ(PngPixel(out + "/frame-000.png", 1), RGB(255, 0, 0));
    EXPECT_EQ(PngPixel(out + "/frame-001.png", 1), RGB(0, 255, 0));
    EXPECT_EQ(PngPixel(out + "/frame-002.png", 1), RGB(0, 255, 0));  // transparent there
    EXPECT_EQ(PngPixel(out + "/frame-002.png", 2), RGB(0, 0, 255));

    const int bad =
        std::system((std::string("'") + KIV_GIFCOPY + "' --play '" + out + "' 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(bad), 2);
}
#endif

}  // namespace
}  // namespace kiv
