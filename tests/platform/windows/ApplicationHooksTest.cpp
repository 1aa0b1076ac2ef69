// Hooks on the application's window and the help log.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/Forms.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

using ApplicationHooksTest = WindowsTest;

// Hooks run newest first, and one returning true stops the chain; its m.Result becomes
// SendMessage's value. With WParam 0 the second hook declines, and the first sets 11 and handles
// it. With WParam 1 the second hook handles it without setting Result, so 0 comes back. After both
// are removed, no hook runs.
TEST_F(ApplicationHooksTest, NewestHookFirstUntilOneHandlesIt) {
    const UINT msg = WM_USER + 5;
    std::vector<int> order;
    const int first = Application->HookMainWindow([&](TMessage& m) {
        order.push_back(1);
        m.Result = 11;
        return m.Msg == msg;
    });
    const int second = Application->HookMainWindow([&](TMessage& m) {
        order.push_back(2);
        return m.WParam == 1;
    });
    EXPECT_EQ(SendMessage(Application->GetHandle(), msg, 0, 0), 11);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    order.clear();
    EXPECT_EQ(SendMessage(Application->GetHandle(), msg, 1, 0), 0) << "the newer hook handled it";
    EXPECT_EQ(order, (std::vector<int>{2}));
    Application->UnhookMainWindow(second);
    Application->UnhookMainWindow(second);  // a second time: nothing
    order.clear();
    SendMessage(Application->GetHandle(), msg, 1, 0);
    EXPECT_EQ(order, (std::vector<int>{1}));
    Application->UnhookMainWindow(first);
    order.clear();
    SendMessage(Application->GetHandle(), msg, 0, 0);
    EXPECT_TRUE(order.empty());
}

// HelpContext reports success and only appends to the help log; no message box is recorded.
// ResetForTests empties the log.
TEST_F(ApplicationHooksTest, HelpContextsAreLoggedNotShown) {
    EXPECT_TRUE(Application->HelpContext(12));
    EXPECT_TRUE(Application->HelpContext(3));
    EXPECT_EQ(Application->GetHelpLog(), (std::vector<int>{12, 3}));
    EXPECT_TRUE(MessageBoxService::Records().empty());
    Application->ResetForTests();
    EXPECT_TRUE(Application->GetHelpLog().empty());
}

}  // namespace
}  // namespace kiv::test
