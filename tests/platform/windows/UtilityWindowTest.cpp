// Hidden windows that hand their messages to a method: sent and posted
// messages arrive with their parameters, nothing goes to the default
// procedure behind the method's back, and the method's copy goes with the
// window however the window ends.
#include <memory>

#include "WindowsTestUtil.h"
#include "platform/windows/UtilityWindow.h"

namespace kiv::test {
namespace {

class UtilityWindowTest : public WindowsTest {};

constexpr UINT kPrivate = WM_USER + 1;

TEST_F(UtilityWindowTest, SentAndPostedMessagesReachTheMethod) {
    const int before = WindowSystem::WindowCount();
    std::vector<TMessage> seen;
    HWND wnd = AllocateHWnd([&seen](TMessage& m) {
        seen.push_back(m);
        m.Result = 7;
    });
    ASSERT_TRUE(IsWindow(wnd));
    EXPECT_FALSE(IsWindowVisible(wnd));
    EXPECT_EQ(WindowSystem::WindowCount(), before + 1);

    EXPECT_EQ(SendMessage(wnd, kPrivate, 3, 4), 7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Msg, kPrivate);
    EXPECT_EQ(seen[0].WParam, 3u);
    EXPECT_EQ(seen[0].LParam, 4);

    seen.clear();
    EXPECT_TRUE(PostMessage(wnd, kPrivate, 0, 0));
    EXPECT_TRUE(seen.empty());  // posting returns at once
    Pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Msg, kPrivate);

    DeallocateHWnd(wnd);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(WindowSystem::WindowCount(), before);
    DeallocateHWnd(wnd);  // a dead handle is ignored
    DeallocateHWnd(nullptr);
}

TEST_F(UtilityWindowTest, UnhandledMessagesDoNotReachTheDefaultProcedure) {
    HWND wnd = AllocateHWnd([](TMessage&) {});
    SendMessage(wnd, WM_SETTEXT, 0, PtrToLParam(u"caption"));
    EXPECT_EQ(GetWindowText(wnd), u"");
    HWND chained = AllocateHWnd(
        [&chained](TMessage& m) { m.Result = DefWindowProc(chained, m.Msg, m.WParam, m.LParam); });
    SendMessage(chained, WM_SETTEXT, 0, PtrToLParam(u"caption"));
    EXPECT_EQ(GetWindowText(chained), u"caption");
    DeallocateHWnd(wnd);
    DeallocateHWnd(chained);
}

TEST_F(UtilityWindowTest, TheMethodsCopyGoesWithTheWindow) {
    auto token = std::make_shared<int>(0);
    HWND byCall = AllocateHWnd([token](TMessage&) {});
    HWND byReset = AllocateHWnd([token](TMessage&) {});
    EXPECT_EQ(token.use_count(), 3);
    DeallocateHWnd(byCall);
    EXPECT_EQ(token.use_count(), 2);
    WindowSystem::Reset();
    EXPECT_FALSE(IsWindow(byReset));
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(UtilityWindowTest, TheMethodMayDestroyItsOwnWindow) {
    auto token = std::make_shared<int>(0);
    HWND wnd = nullptr;
    int calls = 0;
    wnd = AllocateHWnd([&wnd, &calls, token](TMessage& m) {
        if (m.Msg != kPrivate) return;
        ++calls;
        DeallocateHWnd(wnd);
        EXPECT_EQ(*token, 0);  // the running copy is still whole
    });
    SendMessage(wnd, kPrivate, 0, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace kiv::test
