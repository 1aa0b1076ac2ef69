// Animated GIFs in the cells of a grid shown by the presenter inside this
// process, on a private Xvfb: with no input at all the frames reach the
// screen (read back over the test's own connection), and a grid freed while
// many animations play ends them without drawing into what goes.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "gif/GIFImage.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Presenter.h"

// X headers after the package's: their macros must not reach it.
#include "InProcessPresenter.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;
using testx11::Shot;

// A 2 x 2 animation of two frames, red then green, each shown for Delay
// hundredths of a second, looping for ever.  Each frame's data is four
// pixels of one index, one 3-bit code per pixel after the clear code.
std::vector<Byte> twoFrameGif(Byte Delay) {
    std::vector<Byte> b{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 255, 0, 0, 0, 255, 0};
    const std::vector<Byte> loop{0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                 'E',  '2',  '.',  '0', 3,   1,   0,   0,   0};
    b.insert(b.end(), loop.begin(), loop.end());
    for (const std::vector<Byte>& codes : {std::vector<Byte>{0x04, 0x00, 0x05}, {0x4C, 0x12, 0x05}}) {
        const std::vector<Byte> frame{0x21, 0xF9, 4, 0, Delay, 0, 0, 0, ',', 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 3};
        b.insert(b.end(), frame.begin(), frame.end());
        b.insert(b.end(), codes.begin(), codes.end());
        b.push_back(0);
    }
    b.push_back(';');
    return b;
}

constexpr const char* kAnimatedTitle = "Animated cells";
constexpr int kAnimatedFormX = 40, kAnimatedFormY = 40;

class AnimatedCells : public testx11::InProcessPresenterTest {
protected:
    void SetUp() override {
        InProcessPresenterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(x11::InstallPresenterIfDisplay());
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        InProcessPresenterTest::TearDown();
    }

    // A shown form whose grid holds the animation, stretched over the whole
    // of each of `count` cells.
    void showGrid(int count, Byte delay) {
        form = std::make_unique<TForm>(nullptr);
        form->SetCaption(
            WideString(kAnimatedTitle, kAnimatedTitle + std::char_traits<char>::length(kAnimatedTitle)));
        form->SetBounds(kAnimatedFormX, kAnimatedFormY, 500, 400);
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 480, 360);
        grid->SetRows(8);
        grid->SetCols(6);
        const std::vector<Byte> bytes = twoFrameGif(delay);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        // No cell draws before it is shown, so every painter starts with the
        // frame counter below.
        grid->BeginUpdate();
        for (int i = 0; i < count; ++i) {
            TCellInfo* cell = grid->Cells(1 + i / 4, 1 + i % 4);
            cell->SetGraphicLMargin(0);
            cell->SetGraphicTMargin(0);
            cell->SetGraphicRMargin(0);
            cell->SetGraphicBMargin(0);
            cell->SetStretch(true);
            stream.SetPosition(0);
            cell->GetGraphic()->LoadFromStream(stream);
            if (auto* picture = dynamic_cast<TGIFImage*>(cell->GetGraphic()->GetGraphic()))
                picture->OnAfterFrame = [this](TObject*) { ++frames; };
        }
        grid->EndUpdate();
        form->Show();
        ASSERT_TRUE(pumpUntil([&] { return (window = FX.FindWindow(kAnimatedTitle)) != 0; }))
            << "the form did not appear on the display";
    }

    // The screen colour (0x00RRGGBB) at the middle of a cell of the grid.
    std::uint32_t screenAt(int row, int col) {
        TRect r = grid->CellRect(row, col);
        TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        ClientToScreen(grid->GetHandle(), p);
        int wx = 0, wy = 0, w = 0, h = 0;
        if (!FX.Geometry(window, wx, wy, w, h)) return 0xFFFFFFFF;
        TRect bounds;
        GetWindowRect(form->GetHandle(), bounds);
        // The X window stands where the form's bounds are.
        return FX.Grab(wx + p.X - bounds.Left, wy + p.Y - bounds.Top, 1, 1).At(0, 0);
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<TKivGrid> grid;
    Window window = 0;
    int frames = 0;  // frames painted by all the cells' painters
};

TEST_F(AnimatedCells, FramesReachTheScreenWithoutInput) {
    showGrid(1, 10);
    const std::uint32_t red = 0xFF0000, green = 0x00FF00;
    // The loop as a program runs it, with no input and no timer: only the
    // painter's frames wake it.
    const auto until = std::chrono::steady_clock::now() + 8s;
    std::vector<std::uint32_t> seen;
    while (std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
        const std::uint32_t now = screenAt(1, 1);
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        if (seen.size() >= 3) break;
        WaitMessage();
    }
    ASSERT_GE(seen.size(), 3u) << "the cell stood still on the screen";
    for (std::uint32_t colour : seen) EXPECT_TRUE(colour == red || colour == green) << std::hex << colour;
}

TEST_F(AnimatedCells, FreeingTheGridWhileManyAnimationsPlayEndsThem) {
    // Frames as often as a GIF may ask (every 36 ms), twenty cells; each
    // round plays until the painters have painted two frames a cell.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        frames = 0;
        showGrid(20, 1);
        ASSERT_TRUE(pumpUntil([&] { return frames >= 40; })) << frames << " frames painted";
        grid.reset();
        form.reset();
        EXPECT_TRUE(pumpUntil([&] { return FX.FindWindow(kAnimatedTitle) == 0; }));
    }
}

}  // namespace
}  // namespace kiv
