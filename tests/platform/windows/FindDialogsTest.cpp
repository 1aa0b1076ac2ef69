// The modeless find and replace dialogs: shown through the dialog service,
// open until closed, their buttons' options and events, and their position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
};

TEST_F(FindDialogsTest, ShownThroughTheServiceAndOpenUntilClosed) {
    TFindDialog find(nullptr);
    EXPECT_TRUE(find.GetOptions().Contains(frDown));
    EXPECT_FALSE(find.Execute()) << "nobody answers";
    EXPECT_FALSE(find.HasWindow());
    std::vector<std::string> log;
    find.OnFind = [&](TObject*) {
        log.push_back("find " + std::string(find.GetFindText().begin(), find.GetFindText().end()));
    };
    find.OnClose = [&](TObject*) { log.push_back("close"); };
    DialogService::SetHandler(TCommonDialogKind::Find, [&](TDialogRequest& q) {
        EXPECT_EQ(q.Data, &find);
        EXPECT_TRUE(find.HasWindow()) << "open while the user acts";
        find.SetFindText(u"abc");
        find.Find();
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

}  // namespace
}  // namespace kiv::test
