// Message filters see what a loop takes before it is dispatched and never
// swallow it; FindDragTarget finds the control under a screen point.
#include <gtest/gtest.h>

#include "WindowsTestUtil.h"
#include "platform/controls/Buttons.h"
#include "platform/windows/DragTarget.h"
#include "platform/windows/MessageFilters.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

class MessageFiltersTest : public WindowsTest {};

TEST_F(MessageFiltersTest, FiltersObserveBeforeDispatchAndMayLeave) {
    HWND h =
        CreateWindowEx(0, u"Recorder", u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::pair<UINT, size_t>> seen;  // message and how many were dispatched by then
    int second = 0;
    const int first = AddMessageFilter([&](const MSG& m) {
        if (m.hwnd == h && m.message >= WM_USER)
            seen.emplace_back(m.message, Filtered({WM_USER + 1, WM_USER + 2}).size());
    });
    second = AddMessageFilter([&](const MSG& m) {
        if (m.hwnd == h && m.message == WM_USER + 1)
            RemoveMessageFilter(second);  // leaves after its first sight
    });
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    TestInput::Pump();
    RemoveMessageFilter(first);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(WM_USER + 1, size_t{0}));
    EXPECT_EQ(seen[1], std::make_pair(WM_USER + 2, size_t{1}));
    EXPECT_EQ(Filtered({WM_USER + 1, WM_USER + 2}).size(), 2u);  // both still arrived
    PostMessage(h, WM_USER + 3, 0, 0);
    TestInput::Pump();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MessageFiltersTest, FindDragTargetFindsWindowlessChildrenAndDisabledOnesOnRequest) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* button = new TSpeedButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 10, 40, 20);
    form.Show();
    TestInput::Pump();
    const TPoint onButton = form.ClientToScreen(TPoint{15, 15});
    EXPECT_EQ(FindDragTarget(onButton, false), button);
    EXPECT_EQ(FindDragTarget(form.ClientToScreen(TPoint{150, 100}), false), &form);
    button->SetEnabled(false);
    EXPECT_EQ(FindDragTarget(onButton, false), &form);
    EXPECT_EQ(FindDragTarget(onButton, true), button);
    EXPECT_EQ(FindDragTarget(TPoint{1900, 1000}, true), nullptr);
}

}  // namespace
}  // namespace kiv::test
