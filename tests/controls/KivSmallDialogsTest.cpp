// The designer's small dialogs: their texts and fonts from the message
// table, ranges, the item editor's status line, files and keys, and the
// layout of each.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "controls/KivSmallDialogs.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// Fixture over the Windows test base. DialogService is reset on both sides of each test, so a
// file-dialog handler set in one test never answers a request in the next.
class KivSmallDialogsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
    }
    void TearDown() override {
        // The reset comes before the base teardown. The save handler in ItemEditorFiles captures
        // locals by reference, and this drops it before those locals are gone.
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    // Answers the next open or save request with FileName.
    static void answerFile(TCommonDialogKind Kind, const WideString& FileName) {
        // FileName is captured by value, so the handler still holds it after the caller's argument
        // is gone. It writes the name into the request's file-dialog data and returns true.
        // ItemEditorFiles relies on that true as an accepted dialog, since the memo is then loaded
        // from that name.
        DialogService::SetHandler(Kind, [FileName](TDialogRequest& r) {
            static_cast<TFileDialogData*>(r.Data)->FileName = FileName;
            return true;
        });
    }
    // testing::TempDir() returns a directory ending in a separator, so Name is appended directly.
    static std::string temp(const char* Name) { return std::string(testing::TempDir()) + Name; }
};

TEST_F(KivSmallDialogsTest, TableSizeDialog) {
    TfrmTableRC form(nullptr);
    EXPECT_EQ(form.GetCaption(), u"表格行列设置");
    EXPECT_EQ(form.GetClientWidth(), 279);
    EXPECT_EQ(form.GetClientHeight(), 98);
    EXPECT_EQ(form.GetFont()->GetName(), u"宋体");
    EXPECT_EQ(form.GetFont()->GetSize(), 9);
    EXPECT_EQ(form.GetFont()->GetCharset(), GB2312_CHARSET);
    EXPECT_EQ(form.lblRows->GetCaption(), u"行数(&R)：");
    EXPECT_EQ(form.lblCols->GetCaption(), u"列数(&C)：");
    EXPECT_EQ(form.edtRows->GetText(), u"8");
    EXPECT_EQ(form.edtCols->GetText(), u"5");
    // Only the lower bound of UpDown1 and the upper bound of UpDown2 are pinned here: 1 and 32.
    EXPECT_EQ(form.UpDown1->GetMin(), 1);
    EXPECT_EQ(form.UpDown2->GetMax(), 32);
    EXPECT_EQ(form.btnOK->GetCaption(), u"确定");
    // FindComponent must return the same object as the published field, so the component's name
    // and the field stay in step.
    EXPECT_EQ(form.FindComponent(u"edtCols"), form.edtCols);
    form.Show();
    // An empty string from CheckLayout means no layout complaint. Any text it returns shows up in
    // the failure message.
    EXPECT_EQ(CheckLayout(&form, "out/test-forms/table-rc.png"), "");
}

TEST_F(KivSmallDialogsTest, FieldAndCountDialogs) {
    TfrmFieldNames fields(nullptr);
    fields.ListBox1->GetItems()->Add(u"Name");
    fields.ListBox1->GetItems()->Add(u"Price");
    EXPECT_EQ(fields.GetCaption(), u"Fields");
    fields.Show();
    EXPECT_EQ(CheckLayout(&fields, "out/test-forms/field-names.png"), "");
    // Calls the double-click handler directly. With items in the list, it leaves the form's
    // ModalResult at mrOk.
    fields.ListBox1DblClick(fields.ListBox1);
    EXPECT_EQ(fields.GetModalResult(), mrOk);

    TdlgInsertCount count(nullptr);
    EXPECT_EQ(count.GetCaption(), u"插入行");
    EXPECT_EQ(count.Label1->GetCaption(), u"输入行数：");
    EXPECT_EQ(count.edtCount->GetText(), u"");
    EXPECT_EQ(count.GetFont()->GetCharset(), GB2312_CHARSET);
    // Button1 is the default button, so Enter confirms the count.
    EXPECT_TRUE(count.Button1->GetDefault());
    count.Show();
    EXPECT_EQ(CheckLayout(&count, "out/test-forms/insert-count.png"), "");
}

TEST_F(KivSmallDialogsTest, ItemEditorStatusAndKeys) {
    TItemEditForm form(nullptr);
    EXPECT_EQ(form.GetFont()->GetName(), u"Tahoma");
    EXPECT_EQ(form.GetFont()->GetCharset(), DEFAULT_CHARSET);
    EXPECT_EQ(form.LoadBtn->GetCaption(), u"打开...");
    EXPECT_EQ(form.OpenDialog->GetTitle(), u"打开...");
    EXPECT_EQ(form.SaveDialog->GetTitle(), u"保存...");
    // The expected rectangle is written as origin plus size: 397 by 201 at (16, 28).
    EXPECT_EQ(form.Memo->GetBoundsRect(), (TRect{16, 28, 16 + 397, 28 + 201}));
    form.Show();
    EXPECT_EQ(CheckLayout(&form, "out/test-forms/item-edit.png"), "");
    // Keyboard input from TestInput goes to the focused control, so the memo must have focus
    // first.
    form.Memo->SetFocus();
    // The label counts memo lines followed by " 行". An empty memo gives 0, one typed character
    // gives 1, and Enter then "b" gives 2.
    EXPECT_EQ(form.LineCount->GetCaption(), u"0 行");
    TestInput::TypeText(u"a");
    EXPECT_EQ(form.LineCount->GetCaption(), u"1 行");
    TestInput::KeyPress(VK_RETURN);
    TestInput::TypeText(u"b");
    EXPECT_EQ(form.LineCount->GetCaption(), u"2 行");
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(form.GetModalResult(), mrCancel);
    form.SetHelpContext(42);
    form.HelpBtnClick(form.HelpBtn);
    // HelpBtnClick passes the form's help context to the application, whose help log then holds
    // exactly that 42.
    EXPECT_EQ(Application->GetHelpLog(), std::vector<int>{42});
}

TEST_F(KivSmallDialogsTest, ItemEditorFiles) {
    const std::string file = temp("kiv_items.txt");
    // If the file cannot be written, the test does not crash; the three-line expectation below
    // fails instead.
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fputs("one\ntwo\nthree\n", f);
        std::fclose(f);
    }
    TItemEditForm form(nullptr);
    // Gives the form its window handle without showing it, before any dialog is requested.
    form.HandleNeeded();
    answerFile(TCommonDialogKind::Open, Utf8ToUtf16(file));
    form.FileOpen(form.LoadBtn);
    EXPECT_EQ(form.Memo->GetLines()->GetCount(), 3);
    EXPECT_EQ(form.LineCount->GetCaption(), u"3 行");

    const std::string saved = temp("kiv_items_saved.txt");
    WideString offered;
    // Records the name the save dialog starts with, then redirects the save to a second file so
    // the opened file is left as written.
    DialogService::SetHandler(TCommonDialogKind::Save, [&](TDialogRequest& r) {
        auto* d = static_cast<TFileDialogData*>(r.Data);
        offered = d->FileName;
        d->FileName = Utf8ToUtf16(saved);
        return true;
    });
    // The added line takes the memo to four lines, and the reload below checks that the non-ASCII
    // "四" comes back as the fourth.
    form.Memo->GetLines()->Add(u"四");
    form.FileSave(form.SaveBtn);
    EXPECT_EQ(offered, Utf8ToUtf16(file)) << "the save dialog starts with the last opened file";
    TStringList back;
    back.LoadFromFile(Utf8ToUtf16(saved));
    EXPECT_EQ(back.GetCount(), 4);
    EXPECT_EQ(back.Get(3), u"四");

    answerFile(TCommonDialogKind::Open, Utf8ToUtf16(temp("kiv_no_such_file.txt")));
    // A failed open raises rather than clearing the memo, so the four lines from before stay.
    EXPECT_THROW(form.FileOpen(form.LoadBtn), Exception);
    EXPECT_EQ(form.Memo->GetLines()->GetCount(), 4) << "the memo keeps its lines";

    std::remove(file.c_str());
    std::remove(saved.c_str());
}

}  // namespace
}  // namespace kiv::test
