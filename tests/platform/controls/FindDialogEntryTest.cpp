// The find dialog opened again: it shows the text looked for last, all of
// it selected, so that typing a new one replaces it.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls/FindReplaceForm.h"
#include "platform/core/Strings.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class FindDialogEntryTest : public WindowsTest {
protected:
    void TearDown() override {
        DialogService::Reset();
        WindowsTest::TearDown();
    }
};

TEST_F(FindDialogEntryTest, TheLastTextComesBackSelectedAndTypingReplacesIt) {
    for (const TCommonDialogKind kind : {TCommonDialogKind::Find, TCommonDialogKind::Replace}) {
        SCOPED_TRACE(kind == TCommonDialogKind::Find ? "find" : "replace");
        const HWND owner = TopLevel(0, 0, 100, 100);
        TFindReplaceData data;
        data.Owner = owner;
        data.FindWhat = u"Installation";
        data.ReplaceWith = u"Setup";
        TDialogRequest request;
        request.Kind = kind;
        request.Data = &data;
        ASSERT_TRUE(FindReplaceFormHandler(request));
        auto* form = dynamic_cast<TFindReplaceForm*>(TWinControl::FindControl(data.Window));
        ASSERT_TRUE(form);
        TestInput::Pump();
        ASSERT_EQ(GetFocus(), form->edtFind->GetHandle());
        EXPECT_EQ(form->edtFind->GetSelStart(), 0);
        EXPECT_EQ(form->edtFind->GetSelLength(), 12);
        TestInput::TypeText(u"Freight");
        EXPECT_EQ(Utf16ToUtf8(form->edtFind->GetText()), "Freight");
        // Tab on to the replacement: it too is taken whole.
        if (form->edtReplace) {
            TestInput::KeyPress(VK_TAB);
            ASSERT_EQ(GetFocus(), form->edtReplace->GetHandle());
            TestInput::TypeText(u"Cargo");
            EXPECT_EQ(Utf16ToUtf8(form->edtReplace->GetText()), "Cargo");
        }
        form->Close();
        TestInput::Pump();
        DestroyWindow(owner);
    }
}

}  // namespace
}  // namespace kiv::test
