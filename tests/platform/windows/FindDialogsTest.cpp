// The modeless find and replace dialogs: shown through the dialog service
// with their record, open until closed, the actions their owner window
// hears, their buttons' options and events, and their position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/FindDialogs.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

class FindDialogsTest : public WindowsTest {
protected:
    void TearDown() override {
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    // The user presses a button of the dialog the record shows.
    static void press(TFindReplaceData& Data, DWORD Action) {
        Data.Flags = (Data.Flags & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM)) | Action;
        SendMessage(Data.Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&Data));
    }
    // Answers Kind by showing the record in a window of 300 x 120 at (20, 30).
    void showInWindow(TCommonDialogKind Kind) {
        DialogService::SetHandler(Kind, [this](TDialogRequest& q) {
            record = static_cast<TFindReplaceData*>(q.Data);
            record->Window = TopLevel(20, 30, 300, 120);
            record->Hook(record->Window, WM_INITDIALOG, 0, 0);
            return true;
        });
    }
    TFindReplaceData* record = nullptr;
};

TEST_F(FindDialogsTest, ShownThroughTheServiceAndOpenUntilClosed) {
    TFindDialog find(nullptr);
    EXPECT_TRUE(find.GetOptions().Contains(frDown));
    EXPECT_FALSE(find.Execute()) << "nobody answers";
    EXPECT_FALSE(find.HasWindow());
    std::vector<std::string> log;
    find.OnFind = [&](TObject*) { log.push_back("find " + Utf16ToUtf8(find.GetFindText())); };
    find.OnClose = [&](TObject*) { log.push_back("close"); };
    DialogService::SetHandler(TCommonDialogKind::Find, [&](TDialogRequest& q) {
        EXPECT_EQ(q.Data, &find.GetRecord());
        EXPECT_EQ(find.GetRecord().Flags, FR_ENABLEHOOK | FR_DOWN);
        EXPECT_TRUE(find.HasWindow()) << "open while the user acts";
        find.GetRecord().FindWhat = u"abc";
        press(find.GetRecord(), FR_FINDNEXT | FR_DOWN);
        return true;
    });
    EXPECT_TRUE(find.Execute());
    EXPECT_TRUE(find.HasWindow());
    EXPECT_TRUE(find.GetOptions().Contains(frFindNext));
    find.SetPosition(TPoint{5, 7});
    EXPECT_EQ(find.GetBounds(), (TRect{5, 7, 5 + 351, 7 + 130}));
    find.CloseDialog();
    find.CloseDialog();
    EXPECT_FALSE(find.HasWindow());
    EXPECT_EQ(log, (std::vector<std::string>{"find abc", "close"}));
}

TEST_F(FindDialogsTest, ReplaceButtonsSetTheirOption) {
    TReplaceDialog replace(nullptr);
    DialogService::SetHandler(TCommonDialogKind::Replace, [](TDialogRequest&) { return true; });
    EXPECT_TRUE(replace.Execute());
    EXPECT_EQ(DialogService::Requests().back(), TCommonDialogKind::Replace);
    struct Case {
        const char* name;
        bool all;
        bool replace, replaceAll;
    };
    int calls = 0;
    replace.OnReplace = [&](TObject*) { ++calls; };
    for (const Case& c : {Case{"replace", false, true, false}, Case{"replace all", true, false, true},
                          Case{"replace again", false, true, false}}) {
        replace.Replace(c.all);
        EXPECT_EQ(replace.GetOptions().Contains(frReplace), c.replace) << c.name;
        EXPECT_EQ(replace.GetOptions().Contains(frReplaceAll), c.replaceAll) << c.name;
        EXPECT_TRUE(replace.GetOptions().Contains(frDown)) << c.name;
    }
    EXPECT_EQ(calls, 3);
}

TEST_F(FindDialogsTest, TheOwnerWindowHearsTheRecordsActions) {
    TReplaceDialog replace(nullptr);
    replace.SetOptions({frDown, frHideWholeWord});
    std::vector<std::string> log;
    replace.OnFind = [&](TObject*) { log.push_back("find " + Utf16ToUtf8(replace.GetFindText())); };
    replace.OnReplace = [&](TObject*) { log.push_back("replace " + Utf16ToUtf8(replace.GetReplaceText())); };
    replace.OnClose = [&](TObject*) { log.push_back("close"); };
    showInWindow(TCommonDialogKind::Replace);
    ASSERT_TRUE(replace.Execute());
    EXPECT_EQ(record, &replace.GetRecord());
    EXPECT_EQ(record->Flags, FR_ENABLEHOOK | FR_DOWN | FR_HIDEWHOLEWORD);
    EXPECT_EQ(replace.GetHandle(), record->Window);
    struct Case {
        const char* name;
        DWORD flags;
        TFindOptions options;
    };
    const Case cases[] = {
        {"find up, match case", FR_FINDNEXT | FR_MATCHCASE, {frFindNext, frMatchCase}},
        {"replace", FR_REPLACE | FR_DOWN, {frReplace, frDown}},
        {"replace all, whole word", FR_REPLACEALL | FR_WHOLEWORD, {frReplaceAll, frWholeWord}},
    };
    record->FindWhat = WideString(300, u'x');  // past the limit: cut
    record->ReplaceWith = u"y";
    for (const Case& c : cases) {
        record->Flags = c.flags;
        SendMessage(record->Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(record));
        EXPECT_EQ(replace.GetOptions(), c.options) << c.name;
    }
    EXPECT_EQ(replace.GetFindText().size(), FindTextMax);
    // A message about another record is not this dialog's.
    TFindReplaceData stranger;
    stranger.Flags = FR_FINDNEXT;
    SendMessage(record->Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&stranger));
    EXPECT_EQ(log.size(), 3u);
    // A second Execute only brings the open window to the front.
    const HWND other = TopLevel(0, 0, 50, 50);
    EXPECT_TRUE(replace.Execute());
    EXPECT_EQ(DialogService::Requests().size(), 1u);
    EXPECT_EQ(GetTopWindow(nullptr), record->Window);
    EXPECT_NE(GetTopWindow(nullptr), other);
    // The bounds follow the window; closing keeps them.
    MoveWindow(record->Window, 60, 70, 300, 120, false);
    EXPECT_EQ(replace.GetBounds(), (TRect{60, 70, 360, 190}));
    press(*record, FR_DIALOGTERM);
    EXPECT_FALSE(replace.HasWindow());
    EXPECT_EQ(replace.GetHandle(), nullptr);
    EXPECT_EQ(replace.GetPosition(), (TPoint{60, 70}));
    EXPECT_EQ(log.back(), "close");
    Pump();  // the owner window goes
    EXPECT_FALSE(IsWindow(record->Owner));
    // Shown again, the window starts where the dialog was left.
    ASSERT_TRUE(replace.Execute());
    TRect r;
    GetWindowRect(record->Window, r);
    EXPECT_EQ((TPoint{r.Left, r.Top}), (TPoint{60, 70}));
}

TEST_F(FindDialogsTest, ClosingTheWindowAndFreeingTheDialog) {
    std::vector<std::string> log;
    // The window closes when told to: it reports FR_DIALOGTERM and goes.
    const auto closeOnRequest = [&](TFindReplaceData* Data) {
        const HWND wnd = Data->Window;
        Reactions()[wnd] = [Data, wnd, &log](UINT Msg, WPARAM, LPARAM, LRESULT&) {
            if (Msg != WM_CLOSE) return false;
            log.push_back("WM_CLOSE");
            press(*Data, FR_DIALOGTERM);
            DestroyWindow(wnd);
            return true;
        };
    };
    showInWindow(TCommonDialogKind::Find);
    {
        TFindDialog find(nullptr);
        find.OnClose = [&](TObject*) { log.push_back("close"); };
        ASSERT_TRUE(find.Execute());
        closeOnRequest(record);
        const HWND wnd = record->Window;
        find.CloseDialog();
        EXPECT_FALSE(find.HasWindow());
        EXPECT_FALSE(IsWindow(wnd));
        EXPECT_EQ(log, (std::vector<std::string>{"WM_CLOSE", "close"}));
        log.clear();
        ASSERT_TRUE(find.Execute());
        closeOnRequest(record);
    }
    // Freed while open: the window is closed, no event reaches a handler of
    // the freed dialog, and its owner window is gone.
    EXPECT_EQ(log, std::vector<std::string>{"WM_CLOSE"});
    Pump();
}

}  // namespace
}  // namespace kiv::test
