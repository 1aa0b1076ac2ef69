// The filter dialogs: each laid out inside its client area with no control
// over another (written as a picture), the texts and defaults FormCreate
// gives, the font rule, and what a user's choices leave in the controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dataops/FilterDialogs.h"
#include "model/KivColumn.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Strings.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// The fixture adds nothing, and each test gets the WindowsTest setup.
class FilterDialogsTest : public test::WindowsTest {};

TEST_F(FilterDialogsTest, DialogsLayOutCleanInsideTheirClientAreas) {
    struct Case {
        const char* name;
        // A factory, so each case builds its form inside the loop and frees it at the end of that
        // iteration.
        std::function<std::unique_ptr<TForm>()> make;
    };
    const Case cases[] = {
        {"custom-filter", [] { return std::make_unique<TfrmCustomFilter>(nullptr); }},
        {"filter-top10", [] { return std::make_unique<TfrmFilterTop10>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form = c.make();
        form->Show();
        // Pump runs the shown form's pending messages before its layout is checked.
        Pump();
        // Kept beside the test binary, for a look at the dialogs.
        const std::string path = std::string("test-forms/") + c.name + ".png";
        // CheckLayout returns an empty string when every control lies inside the client area with
        // no overlap, and it writes a picture of the form to path. The next check fails if no
        // picture was written.
        EXPECT_EQ(CheckLayout(form.get(), path), "");
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

// Both dialogs share one frame: a dialog border with the system menu and
// the help button in the caption, centred on the desktop.
TEST_F(FilterDialogsTest, DialogFrameHasSystemMenuAndHelpButton) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TForm>()> make;
    };
    const Case cases[] = {
        {"custom-filter", [] { return std::make_unique<TfrmCustomFilter>(nullptr); }},
        {"filter-top10", [] { return std::make_unique<TfrmFilterTop10>(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form = c.make();
        EXPECT_EQ(form->GetBorderStyle(), bsDialog);
        EXPECT_EQ(form->GetPosition(), poScreenCenter);
        EXPECT_EQ(form->GetBorderIcons(), TBorderIcons(biSystemMenu | biHelp));
        // The style bits show the border icons reached the real window. The system menu is on, the
        // minimise and maximise boxes are off, and biHelp appears as the context-help extended
        // style.
        const HWND wnd = form->GetHandle();
        EXPECT_NE(GetWindowLong(wnd, GWL_STYLE) & WS_SYSMENU, 0);
        EXPECT_EQ(GetWindowLong(wnd, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
        EXPECT_NE(GetWindowLong(wnd, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0);
    }
}

TEST_F(FilterDialogsTest, CustomFilterTextsAndDefaults) {
    TfrmCustomFilter d(nullptr);
    EXPECT_EQ(d.GetName(), u"frmCustomFilter");
    EXPECT_EQ(d.GetCaption(), u"自定义自动筛选方式");
    EXPECT_EQ(d.GetBorderStyle(), bsDialog);
    EXPECT_EQ(d.GetPosition(), poScreenCenter);
    EXPECT_EQ(d.lblShowRows->GetCaption(), u"显示行:");
    EXPECT_EQ(d.bvlTop->GetShape(), bsTopLine);
    // The 13 items are the conditions in code order, with a blank item 0 for no condition, which
    // is the default of both boxes.
    const WideString operators[] = {u"",           u"等于",       u"不等于", u"大于",       u"大于或等于",
                                    u"小于",       u"小于或等于", u"始于",   u"并非起始于", u"止于",
                                    u"并非结束于", u"包含",       u"不包含"};
    for (TComboBox* box : {d.cbbOption1, d.cbbOption2}) {
        SCOPED_TRACE(Utf16ToUtf8(box->GetName()));
        EXPECT_EQ(box->GetStyle(), csDropDownList);
        ASSERT_EQ(box->GetItems()->GetCount(), 13);
        for (int i = 0; i < 13; ++i) EXPECT_EQ(box->GetItems()->GetStrings(i), operators[i]) << i;
        EXPECT_EQ(box->GetItemIndex(), 0);
    }
    // An item's index is the condition the column stores.
    EXPECT_EQ(d.cbbOption1->GetItems()->GetStrings(fcIsGreaterThan), u"大于");
    EXPECT_EQ(d.cbbOption1->GetItems()->GetStrings(fcDoesNotContain), u"不包含");
    EXPECT_EQ(d.edtValue1->GetText(), u"");
    EXPECT_EQ(d.edtValue2->GetText(), u"");
    EXPECT_EQ(d.rdbAnd->GetCaption(), u"与(&A)");
    EXPECT_TRUE(d.rdbAnd->GetChecked());
    EXPECT_EQ(d.rdbOR->GetCaption(), u"或(&O)");
    EXPECT_FALSE(d.rdbOR->GetChecked());
    EXPECT_EQ(d.chbNumber->GetCaption(), u"按数值匹配");
    EXPECT_FALSE(d.chbNumber->GetChecked());
    EXPECT_EQ(d.btnOK->GetCaption(), u"确定");
    EXPECT_TRUE(d.btnOK->GetDefault());
    EXPECT_EQ(d.btnOK->GetModalResult(), mrOk);
    EXPECT_EQ(d.btnCancel->GetCaption(), u"取消");
    EXPECT_TRUE(d.btnCancel->GetCancel());
    EXPECT_EQ(d.btnCancel->GetModalResult(), mrCancel);
    // The custom dialog's font is the SimSun face at size 9 with charset 134, as in FontRule's
    // first case.
    EXPECT_EQ(d.GetFont()->GetName(), u"宋体");
    EXPECT_EQ(d.GetFont()->GetSize(), 9);
    EXPECT_EQ(d.GetFont()->GetCharset(), 134);
}

TEST_F(FilterDialogsTest, TopTenTextsAndDefaults) {
    // This is the face a default form has. The top-10 dialog keeps it, since it has no font of its
    // own.
    const WideString formFace = TForm(nullptr).GetFont()->GetName();
    TfrmFilterTop10 d(nullptr);
    EXPECT_EQ(d.GetName(), u"frmFilterTop10");
    EXPECT_EQ(d.GetCaption(), u"自动筛选前 10 个");
    EXPECT_EQ(d.GetBorderStyle(), bsDialog);
    EXPECT_EQ(d.lblShow->GetCaption(), u"显示");
    ASSERT_EQ(d.cbbOption->GetItems()->GetCount(), 2);
    EXPECT_EQ(d.cbbOption->GetItems()->GetStrings(0), u"最大");
    EXPECT_EQ(d.cbbOption->GetItems()->GetStrings(1), u"最小");
    EXPECT_EQ(d.cbbOption->GetItemIndex(), 0);
    ASSERT_EQ(d.cbbRange->GetItems()->GetCount(), 2);
    EXPECT_EQ(d.cbbRange->GetItems()->GetStrings(0), u"项");
    EXPECT_EQ(d.cbbRange->GetItems()->GetStrings(1), u"百分比");
    EXPECT_EQ(d.cbbRange->GetItemIndex(), 0);
    // The up-down control is tied to the edit box, so its position 10 shows as the edit text "10".
    // Its maximum is whatever a new TUpDown has.
    EXPECT_EQ(d.udValue->GetAssociate(), d.edtValue);
    EXPECT_EQ(d.udValue->GetMin(), 0);
    EXPECT_EQ(d.udValue->GetMax(), TUpDown(nullptr).GetMax());
    EXPECT_FALSE(d.udValue->GetWrap());
    EXPECT_EQ(d.udValue->GetPosition(), 10);
    EXPECT_EQ(d.edtValue->GetText(), u"10");
    EXPECT_EQ(d.btnOK->GetCaption(), u"确定");
    EXPECT_EQ(d.btnCancel->GetCaption(), u"取消");
    // The table has no font for this dialog: the form's face, at 8 points.
    EXPECT_EQ(d.GetFont()->GetName(), formFace);
    EXPECT_EQ(d.GetFont()->GetSize(), 8);
    EXPECT_EQ(d.GetFont()->GetCharset(), 1);
}

TEST_F(FilterDialogsTest, FontRule) {
    struct Case {
        const char* name;
        std::u16string_view face, size;
        std::u16string_view expectedFace;
        int expectedSize, expectedCharset;
    };
    // Each case starts from a Tahoma font with charset 134. The charset becomes 134 only for the
    // SimSun name and 1 for any other face or an empty one. A size that is not a number falls back
    // to 8, and an empty face keeps Tahoma.
    const Case cases[] = {
        {"SimSun by its Chinese name", u"宋体", u"9", u"宋体", 9, 134},
        {"another face", u"Arial", u"11", u"Arial", 11, 1},
        {"a size that is no number", u"宋体", u"nine", u"宋体", 8, 134},
        {"no face keeps the font's", u"", u"", u"Tahoma", 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFont font;
        font.SetName(u"Tahoma");
        font.SetCharset(134);
        ApplyFilterDialogFont(&font, WideString(c.face), WideString(c.size));
        EXPECT_EQ(font.GetName(), c.expectedFace);
        EXPECT_EQ(font.GetSize(), c.expectedSize);
        EXPECT_EQ(font.GetCharset(), c.expectedCharset);
    }
}

// What a user does in the custom dialog: a condition chosen from the list
// by the keyboard, a value typed, "or" clicked, "match as numbers" ticked
// by its box, Enter for OK.
TEST_F(FilterDialogsTest, UserInputReachesTheControls) {
    TfrmCustomFilter d(nullptr);
    d.Show();
    Pump();
    // The click opens the list. Each down arrow moves one item from the blank item 0, so
    // fcIsGreaterThan presses land on that condition, and Enter closes the list with it chosen.
    TestInput::Click(d.cbbOption1->GetHandle(), TPoint{20, 8});  // drops the list
    for (int i = 0; i < fcIsGreaterThan; ++i) TestInput::KeyPress(VK_DOWN);
    TestInput::KeyPress(VK_RETURN);
    TestInput::Click(d.edtValue1->GetHandle(), TPoint{10, 8});
    TestInput::TypeText(u"100");
    TestInput::Click(d.rdbOR->GetHandle(), TPoint{6, 8});
    TestInput::Click(d.chbNumber->GetHandle(), TPoint{6, 8});
    EXPECT_EQ(d.cbbOption1->GetItemIndex(), fcIsGreaterThan);
    EXPECT_EQ(d.edtValue1->GetText(), u"100");
    EXPECT_TRUE(d.rdbOR->GetChecked());
    EXPECT_FALSE(d.rdbAnd->GetChecked());
    EXPECT_TRUE(d.chbNumber->GetChecked());
    // The Enter inside the list only closed it, so the dialog is still open with no result.
    EXPECT_EQ(d.GetModalResult(), mrNone);
    TestInput::Click(d.edtValue2->GetHandle(), TPoint{10, 8});
    // With the caret in the second value box, Enter goes to the default OK button, which sets the
    // modal result.
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(d.GetModalResult(), mrOk) << "Enter clicks the default button";
}

}  // namespace
}  // namespace kiv
