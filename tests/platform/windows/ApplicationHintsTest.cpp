// Control hints of the application, on the manual clock: shown after the
// hint pause at the pointer, hidden after the hide pause or at a key, not
// shown again while the pointer stays, shown again on coming back; ShowHint
// makes and frees the hint window, of the hint window class, owned by the
// application.
#include "WindowsTestUtil.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/Panel.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

// A hint window of its own class, to see which class the application makes.
class TLoggedHint : public THintWindow {
public:
    explicit TLoggedHint(TComponent* AOwner) : THintWindow(AOwner) { ++Made; }
    static inline int Made = 0;
};

class ApplicationHintsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        tip = new TPanel(form.get());
        tip->SetParent(form.get());
        tip->SetBounds(10, 10, 100, 50);
        tip->SetHint(u"Panel tip");
        tip->SetShowHint(true);
        quiet = new TPanel(form.get());
        quiet->SetParent(form.get());
        quiet->SetBounds(150, 10, 100, 50);
        form->Show();
        Pump();
    }
    void TearDown() override {
        form.reset();
        WindowsTest::TearDown();
    }
    static bool Showing() {
        THintWindow* h = Application->GetHintWindow();
        return h && h->HandleAllocated() && IsWindowVisible(h->GetHandle());
    }

    std::unique_ptr<TForm> form;
    TPanel* tip = nullptr;
    TPanel* quiet = nullptr;
};

TEST_F(ApplicationHintsTest, ShownAfterThePauseHiddenAfterTheHidePause) {
    EXPECT_EQ(Application->GetHintPause(), 500);
    EXPECT_EQ(Application->GetHintHidePause(), 2500);
    TestInput::MouseMove(tip->GetHandle(), TPoint{20, 20});
    EXPECT_EQ(Application->GetHintControl(), tip);
    TestInput::AdvanceTime(499);
    EXPECT_FALSE(Showing());
    TestInput::AdvanceTime(1);
    ASSERT_TRUE(Showing());
    THintWindow* hint = Application->GetHintWindow();
    EXPECT_EQ(hint->GetOwner(), Application);
    EXPECT_EQ(hint->GetText(), u"Panel tip");
    TRect r;
    GetWindowRect(hint->GetHandle(), r);
    const TPoint pointer = tip->ClientToScreen(TPoint{20, 20});
    EXPECT_EQ(r.Left, pointer.X);
    EXPECT_GT(r.Top, pointer.Y);
    TestInput::AdvanceTime(2499);
    EXPECT_TRUE(Showing());
    TestInput::AdvanceTime(1);
    EXPECT_FALSE(Showing());
    // The pointer stays on the control: no second show.
    TestInput::MouseMove(tip->GetHandle(), TPoint{22, 20});
    TestInput::AdvanceTime(1000);
    EXPECT_FALSE(Showing());
    // Over a control without a hint and back: the pause runs again.
    TestInput::MouseMove(quiet->GetHandle(), TPoint{20, 20});
    EXPECT_EQ(Application->GetHintControl(), nullptr);
    TestInput::AdvanceTime(1000);
    EXPECT_FALSE(Showing());
    TestInput::MouseMove(tip->GetHandle(), TPoint{20, 20});
    TestInput::AdvanceTime(500);
    EXPECT_TRUE(Showing());
    // A key ends it at once.
    TestInput::KeyPress(VK_SHIFT);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(Application->GetHintControl(), nullptr);
}

TEST_F(ApplicationHintsTest, NoHintWhereShowHintIsOffOrTheControlGoes) {
    tip->SetShowHint(false);
    TestInput::MouseMove(tip->GetHandle(), TPoint{20, 20});
    TestInput::AdvanceTime(600);
    EXPECT_FALSE(Showing());
    tip->SetShowHint(true);
    TestInput::MouseMove(tip->GetHandle(), TPoint{21, 20});
    EXPECT_EQ(Application->GetHintControl(), tip);
    delete tip;  // while its hint waits
    EXPECT_EQ(Application->GetHintControl(), nullptr);
    TestInput::AdvanceTime(600);
    EXPECT_FALSE(Showing());
    // The application's ShowHint off: no hint window, no hints.
    Application->SetShowHint(false);
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    quiet->SetHint(u"Quiet");
    quiet->SetShowHint(true);
    TestInput::MouseMove(quiet->GetHandle(), TPoint{20, 20});
    TestInput::AdvanceTime(600);
    EXPECT_FALSE(Showing());
}

TEST_F(ApplicationHintsTest, TogglingShowHintMakesAWindowOfTheHintWindowClass) {
    TLoggedHint::Made = 0;
    HintWindowClass = [](TComponent* Owner) -> THintWindow* { return new TLoggedHint(Owner); };
    Application->SetShowHint(false);
    Application->SetShowHint(true);
    EXPECT_EQ(TLoggedHint::Made, 1);
    ASSERT_NE(dynamic_cast<TLoggedHint*>(Application->GetHintWindow()), nullptr);
    EXPECT_EQ(Application->GetHintWindow()->GetOwner(), Application);
    TestInput::MouseMove(tip->GetHandle(), TPoint{20, 20});
    TestInput::AdvanceTime(500);
    EXPECT_TRUE(Showing());
    // Turning it off while a hint shows frees the window (and the hint goes with it).
    Application->SetShowHint(false);
    EXPECT_EQ(Application->GetHintWindow(), nullptr);
    EXPECT_FALSE(Showing());
}

}  // namespace
}  // namespace kiv::test
