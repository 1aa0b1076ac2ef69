// The message box of our own, answered with keys and clicks on the shown
// box: the buttons of each type and their answers, the default button,
// Enter, Esc and the close box, the icon, the wrapped text, the owner and
// the monitor it appears on, and how it sits behind MessageBox.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/LayoutCheck.h"
#include "platform/controls/MessageBoxForm.h"
#include "platform/windows/Monitors.h"
#include "tests/platform/controls/ControlsTestUtil.h"
#include "tests/platform/controls/MessageBoxTestUtil.h"

namespace kiv::test {
namespace {

class MessageBoxFormTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        InstallMessageBoxForm();
        owner = std::make_unique<TForm>(nullptr);
        owner->SetBounds(100, 100, 400, 300);
        owner->Show();
        SetActiveWindow(owner->GetHandle());
        TestInput::Pump();
    }
    void TearDown() override {
        owner.reset();
        WindowsTest::TearDown();
    }

    // Asks a box with MessageBox; Step acts as the user once the box shows.
    int ask(UINT Flags, const std::function<void(TMessageBoxForm&)>& Step,
            const WideString& Text = u"确定要删除这行数据？") {
        BoxUser user(Step);
        const int answer = MessageBox(owner->GetHandle(), Text, u"提示", Flags);
        EXPECT_TRUE(user.Acted()) << "no box was shown";
        return answer;
    }
    static void click(TButton* Button) { BoxUser::Click(Button); }
    static std::vector<WideString> captions(const TMessageBoxForm& Box) {
        std::vector<WideString> out;
        for (TButton* b : Box.Buttons) out.push_back(b->GetCaption());
        return out;
    }
    static bool stillShown(TMessageBoxForm& Box) {
        TestInput::Pump();
        return IsWindowVisible(Box.GetHandle()) && Box.GetModalResult() == mrNone;
    }
    // A rendered pixel of a control of the box, in the control's coordinates.
    static std::uint32_t pixelOf(TMessageBoxForm& Box, TControl* Control, int X, int Y) {
        TestInput::Pump();
        const TPoint s = Control->ClientToScreen(TPoint{X, Y});
        TRect w;
        GetWindowRect(Box.GetHandle(), w);
        return RenderedPixel(Box.GetHandle(), s.X - w.Left, s.Y - w.Top);
    }

    std::unique_ptr<TForm> owner;
};

// Each type's buttons, the one that has the focus, and what the keys answer;
// where Esc does nothing the box stays until a button is clicked.
TEST_F(MessageBoxFormTest, ButtonsDefaultButtonAndKeys) {
    struct Case {
        const char* name;
        UINT flags;
        std::vector<WideString> buttons;
        const char16_t* focused;
        std::vector<Word> keys;
        int answer;     // 0: the box stays open after the keys
        int clickThen;  // the button clicked when it stays
    };
    const Case cases[] = {
        {"OkEnter", MB_OK, {u"确定"}, u"确定", {VK_RETURN}, IDOK, 0},
        {"OkEsc", MB_OK, {u"确定"}, u"确定", {VK_ESCAPE}, IDOK, 0},
        {"OkCancelEnter", MB_OKCANCEL, {u"确定", u"取消"}, u"确定", {VK_RETURN}, IDOK, 0},
        {"OkCancelEsc",
         MB_OKCANCEL | MB_ICONINFORMATION,
         {u"确定", u"取消"},
         u"确定",
         {VK_ESCAPE},
         IDCANCEL,
         0},
        {"OkCancelSecondDefault",
         MB_OKCANCEL | MB_DEFBUTTON2,
         {u"确定", u"取消"},
         u"取消",
         {VK_RETURN},
         IDCANCEL,
         0},
        {"YesNoCancelArrowThenEnter",
         MB_YESNOCANCEL,
         {u"是", u"否", u"取消"},
         u"是",
         {VK_RIGHT, VK_RETURN},
         IDNO,
         0},
        {"YesNoCancelEsc",
         MB_YESNOCANCEL | MB_DEFBUTTON2,
         {u"是", u"否", u"取消"},
         u"否",
         {VK_ESCAPE},
         IDCANCEL,
         0},
        {"YesNoEnter", MB_YESNO, {u"是", u"否"}, u"是", {VK_RETURN}, IDYES, 0},
        {"YesNoEscDoesNothing", MB_YESNO | MB_ICONQUESTION, {u"是", u"否"}, u"是", {VK_ESCAPE}, 0, IDNO},
        {"AbortRetryIgnoreThirdDefault",
         MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         {u"中止", u"重试", u"忽略"},
         u"忽略",
         {VK_RETURN},
         IDIGNORE,
         0},
        {"AbortRetryIgnoreEscDoesNothing",
         MB_ABORTRETRYIGNORE,
         {u"中止", u"重试", u"忽略"},
         u"中止",
         {VK_ESCAPE},
         0,
         IDRETRY},
        {"RetryCancelEsc", MB_RETRYCANCEL, {u"重试", u"取消"}, u"重试", {VK_ESCAPE}, IDCANCEL, 0},
        {"DefaultBeyondTheButtons", MB_YESNO | MB_DEFBUTTON3, {u"是", u"否"}, u"是", {VK_RETURN}, IDYES, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int answer = ask(c.flags, [&](TMessageBoxForm& box) {
            EXPECT_EQ(captions(box), c.buttons);
            auto* focused = dynamic_cast<TButton*>(TWinControl::FindControl(GetFocus()));
            ASSERT_NE(focused, nullptr) << "a button has the focus";
            EXPECT_EQ(focused->GetCaption(), c.focused);
            EXPECT_FALSE(IsWindowEnabled(owner->GetHandle())) << "the owner waits while the box shows";
            for (Word key : c.keys) TestInput::KeyPress(key);
            if (c.answer) return;
            EXPECT_TRUE(stillShown(box));
            click(box.FindButton(c.clickThen));
        });
        EXPECT_EQ(answer, c.answer ? c.answer : c.clickThen);
        EXPECT_TRUE(IsWindowEnabled(owner->GetHandle()));
        EXPECT_EQ(GetActiveWindow(), owner->GetHandle()) << "the owner is active again";
    }
}

// A click answers the button clicked, whichever has the focus; the close
// box answers as Esc does and does nothing where Esc does nothing.
TEST_F(MessageBoxFormTest, ClicksAndTheCloseBox) {
    EXPECT_EQ(ask(MB_YESNOCANCEL, [&](TMessageBoxForm& box) { click(box.FindButton(IDCANCEL)); }), IDCANCEL);
    EXPECT_EQ(ask(MB_OKCANCEL, [&](TMessageBoxForm& box) { click(box.FindButton(IDOK)); }), IDOK);

    struct Case {
        const char* name;
        UINT flags;
        int answer;  // 0: the box stays open
    };
    const Case cases[] = {
        {"Ok", MB_OK, IDOK},
        {"OkCancel", MB_OKCANCEL, IDCANCEL},
        {"YesNoCancel", MB_YESNOCANCEL, IDCANCEL},
        {"YesNo", MB_YESNO, 0},
        {"AbortRetryIgnore", MB_ABORTRETRYIGNORE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int answer = ask(c.flags, [&](TMessageBoxForm& box) {
            PostMessage(box.GetHandle(), WM_CLOSE, 0, 0);
            TestInput::Pump();
            if (c.answer) return;
            EXPECT_TRUE(stillShown(box));
            click(box.Buttons.back());
        });
        EXPECT_EQ(answer, c.answer ? c.answer : MessageBoxService::Buttons(c.flags).back());
    }
}

// The icon of each MB_ICON... flag, left of the text; without one the text
// starts at the margin.
TEST_F(MessageBoxFormTest, TheIconOfTheFlag) {
    struct Case {
        const char* name;
        UINT icon;
        TColor fill;  // a pixel of the disc or triangle, clear of the mark
        TPoint at;
    };
    const Case cases[] = {
        {"Stop", MB_ICONSTOP, RGB(204, 0, 0), {5, 16}},
        {"Question", MB_ICONQUESTION, RGB(24, 88, 200), {5, 16}},
        {"Warning", MB_ICONWARNING, RGB(255, 204, 0), {8, 26}},
        {"Information", MB_ICONINFORMATION, RGB(24, 88, 200), {5, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ask(MB_OK | c.icon, [&](TMessageBoxForm& box) {
            ASSERT_TRUE(box.pbxIcon->GetVisible());
            EXPECT_EQ(pixelOf(box, box.pbxIcon, c.at.X, c.at.Y), ColorToPixel(c.fill));
            EXPECT_EQ(pixelOf(box, box.pbxIcon, 0, 0), ColorToPixel(clBtnFace))
                << "round the mark the face shows";
            EXPECT_GE(box.lblText->GetLeft(), box.pbxIcon->GetLeft() + box.pbxIcon->GetWidth());
            TestInput::KeyPress(VK_RETURN);
        });
    }
    ask(MB_OK, [&](TMessageBoxForm& box) {
        EXPECT_FALSE(box.pbxIcon->GetVisible());
        EXPECT_EQ(box.lblText->GetLeft(), box.pbxIcon->GetLeft());
        TestInput::KeyPress(VK_RETURN);
    });
}

// A long text wraps into lines of a readable width, line breaks of the text
// stay, "&" shows as it is, and a word too long for the width widens the box
// only up to the screen.
TEST_F(MessageBoxFormTest, TheTextWrapsAndTheBoxFitsIt) {
    WideString longText;
    for (int i = 0; i < 12; ++i) longText += u"单元格的合并区域必须相同才能排序。";
    int oneLine = 0;
    ask(
        MB_OK,
        [&](TMessageBoxForm& box) {
            oneLine = box.lblText->GetHeight();
            TestInput::KeyPress(VK_RETURN);
        },
        u"A & B");
    ASSERT_GT(oneLine, 0);
    const auto wraps = [&](const WideString& text, int minLines, int maxWidth, const std::string& png) {
        ask(
            MB_OKCANCEL | MB_ICONWARNING,
            [&](TMessageBoxForm& box) {
                EXPECT_GE(box.lblText->GetHeight(), minLines * oneLine);
                EXPECT_LE(box.lblText->GetWidth(), maxWidth);
                EXPECT_LE(box.GetWidth(), GetWorkArea().Width());
                EXPECT_EQ(CheckLayout(&box, "out/test-forms/" + png), "");
                TestInput::KeyPress(VK_ESCAPE);
            },
            text);
    };
    wraps(longText, 6, 420, "message-box.png");
    wraps(u"第一行\n第二行\n第三行", 3, 420, "message-box-lines.png");
    wraps(WideString(3000, u'x'), 1, GetWorkArea().Width(), "message-box-long-word.png");

    // The text of the box keeps its "&".
    ask(
        MB_OK,
        [&](TMessageBoxForm& box) {
            EXPECT_EQ(box.lblText->GetCaption(), u"A & B");
            EXPECT_FALSE(box.lblText->GetShowAccelChar());
            TestInput::KeyPress(VK_RETURN);
        },
        u"A & B");
}

// The box is owned by the owner's form and shows centred on the work area
// of the monitor of the window that was active.
TEST_F(MessageBoxFormTest, OwnedAndOnTheActiveWindowsMonitor) {
    WindowSystem::AddMonitor(Rect(1920, 0, 3840, 1080), Rect(1920, 0, 3840, 1000));
    TForm other(nullptr);
    other.SetBounds(2400, 300, 300, 200);
    other.Show();
    struct Case {
        const char* name;
        TForm* active;
        TRect work;
    };
    const Case cases[] = {
        {"OwnersMonitor", owner.get(), GetWorkArea()},
        {"SecondMonitor", &other, Rect(1920, 0, 3840, 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetActiveWindow(c.active->GetHandle());
        TestInput::Pump();
        ask(MB_OK, [&](TMessageBoxForm& box) {
            EXPECT_EQ(GetWindow(box.GetHandle(), GW_OWNER), owner->GetHandle());
            TRect r;
            GetWindowRect(box.GetHandle(), r);
            EXPECT_NEAR((r.Left + r.Right) / 2, (c.work.Left + c.work.Right) / 2, 1);
            EXPECT_NEAR((r.Top + r.Bottom) / 2, (c.work.Top + c.work.Bottom) / 2, 1);
            TestInput::KeyPress(VK_RETURN);
        });
        EXPECT_EQ(GetActiveWindow(), c.active->GetHandle());
    }
}

// Answers queued by a test still come first; the record holds the answer the
// user gave; a reset leaves the scripted service alone again.
TEST_F(MessageBoxFormTest, BehindMessageBox) {
    MessageBoxService::QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(owner->GetHandle(), u"q", u"提示", MB_YESNO), IDNO);
    EXPECT_EQ(ask(
                  MB_YESNO,
                  [&](TMessageBoxForm& box) {
                      EXPECT_EQ(box.GetCaption(), u"提示");
                      EXPECT_EQ(box.lblText->GetCaption(), u"q2");
                      click(box.FindButton(IDNO));
                  },
                  u"q2"),
              IDNO);
    const auto& records = MessageBoxService::Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Text, u"q2");
    EXPECT_EQ(records[1].Answer, IDNO);
    EXPECT_EQ(records[1].Owner, owner->GetHandle());

    MessageBoxService::Reset();
    EXPECT_FALSE(MessageBoxService::HasHandler());
    EXPECT_EQ(MessageBox(owner->GetHandle(), u"q", u"提示", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

}  // namespace
}  // namespace kiv::test
