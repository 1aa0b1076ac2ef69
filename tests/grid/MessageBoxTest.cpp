// The grid's message box: it appears on the monitor of the active window
// (the application window moves to that monitor's work-area centre for the
// call and back), adds the right-to-left flag, keeps every other window
// disabled while it shows (and enables them again when it raises; a window
// that raises as the box cancels its mode does not stop the box), and gives
// the grid the keyboard focus and CM_UIACTIVATE afterwards.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class UiGrid : public TKivGrid {
public:
    using TKivGrid::TKivGrid;
    int uiActivations = 0;

protected:
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CM_UIACTIVATE) ++uiActivations;
        TKivGrid::Dispatch(Message);
    }
};

// A form holding the capture: when told to cancel its mode (its disabling
// for the box) it notes where the application window stands, and may raise.
class ProbeForm : public TForm {
public:
    using TForm::TForm;
    TRect appAtBox;
    bool raise = false;
    int cancels = 0;

protected:
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_CANCELMODE) {
            // The probe's own disabling cancels its capture, after the move.
            ++cancels;
            GetWindowRect(Application->GetHandle(), appAtBox);
            if (raise) throw std::runtime_error("box failed");
        }
        TForm::Dispatch(Message);
    }
};

class MessageBoxTest : public test::GridTest<UiGrid> {
protected:
    MessageBoxTest() : GridTest(test::GridHost::Form, 400, 300) {}
    void SetUp() override {
        GridTest::SetUp();
        WindowSystem::AddMonitor({1920, 0, 3840, 1080}, {1920, 0, 3840, 1000});
        probe = std::make_unique<ProbeForm>(nullptr);
        probe->SetBounds(2000, 100, 300, 200);
        probe->Show();
        SetActiveWindow(probe->GetHandle());
        SetCapture(probe->GetHandle());
        TestInput::Pump();
    }
    void TearDown() override {
        ReleaseCapture();
        probe.reset();
        GridTest::TearDown();
    }
    std::unique_ptr<ProbeForm> probe;
};

TEST_F(MessageBoxTest, ShowsOnTheActiveMonitorAndGivesTheGridTheFocus) {
    TRect before;
    ASSERT_TRUE(GetWindowRect(Application->GetHandle(), before));
    MessageBoxService::QueueAnswer(IDOK);
    EXPECT_EQ(grid->MessageBox(u"text", u"提示", MB_OK), IDOK);
    const TPoint centre{(probe->appAtBox.Left + probe->appAtBox.Right) / 2,
                        (probe->appAtBox.Top + probe->appAtBox.Bottom) / 2};
    EXPECT_NEAR(centre.X, (1920 + 3840) / 2, 1);
    EXPECT_NEAR(centre.Y, 500, 1);
    TRect after;
    GetWindowRect(Application->GetHandle(), after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(IsWindowEnabled(form->GetHandle()));
    EXPECT_EQ(GetFocus(), grid->GetHandle());
    EXPECT_EQ(grid->uiActivations, 1);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Owner, grid->GetHandle());
}

TEST_F(MessageBoxTest, RightToLeftReadingAddsItsFlag) {
    Application->SetBiDiMode(bdRightToLeft);
    grid->MessageBox(u"text", u"提示", MB_OK);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Flags, MB_OK | MB_RTLREADING);
}

// The box itself fails: its error reaches the caller, and every window is
// enabled again with the application window back in its place.
TEST_F(MessageBoxTest, WindowsAreEnabledAgainWhenTheBoxRaises) {
    MessageBoxService::SetHandler([](HWND, const WideString&, const WideString&, UINT) -> int {
        throw std::runtime_error("box failed");
    });
    TRect before;
    GetWindowRect(Application->GetHandle(), before);
    EXPECT_THROW(grid->MessageBox(u"text", u"提示", MB_OK), std::runtime_error);
    MessageBoxService::Reset();
    EXPECT_TRUE(IsWindowEnabled(form->GetHandle()));
    EXPECT_TRUE(IsWindowEnabled(probe->GetHandle()));
    TRect after;
    GetWindowRect(Application->GetHandle(), after);
    EXPECT_EQ(after, before);
}

// A window fails as the box takes its mouse away: the box shows all the
// same, the error is held for the loop to report, and every window is
// enabled again afterwards.
TEST_F(MessageBoxTest, AWindowThatRaisesAsTheBoxCancelsItsModeDoesNotStopTheBox) {
    probe->raise = true;
    MessageBoxService::QueueAnswer(IDOK);
    EXPECT_EQ(grid->MessageBox(u"text", u"提示", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxService::Records().size(), 1u);
    int held = 0;
    while (TakeHandlerError()) ++held;
    EXPECT_EQ(held, probe->cancels) << "each raise is held for the loop";
    EXPECT_GE(held, 1);
    EXPECT_TRUE(IsWindowEnabled(form->GetHandle()));
    EXPECT_TRUE(IsWindowEnabled(probe->GetHandle()));
}

}  // namespace
}  // namespace kiv
