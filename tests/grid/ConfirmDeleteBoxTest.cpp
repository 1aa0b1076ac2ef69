// Ctrl+Del on a row with the message box a user sees: the question shows in
// a box of our own, Cancel (a click on 取消 or Esc) keeps the row, OK (a
// click on 确定 or Enter on the default button) deletes it, and the grid
// has the keyboard focus again afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/CellInfo.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/controls/MessageBoxTestUtil.h"

namespace kiv {
namespace {

class ConfirmDeleteBoxTest : public test::GridTest<> {
protected:
    ConfirmDeleteBoxTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void SetUp() override {
        GridTest::SetUp();
        InstallMessageBoxForm();
    }
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(4);
        grid->SetOptions(TKivGridOptions{kgoCanDelete, kgoEditing, kgoConfirmDelete});
        grid->Cells(2, 1)->SetText(u"第二行");
        grid->Cells(3, 1)->SetText(u"第三行");
    }
};

TEST_F(ConfirmDeleteBoxTest, CancelKeepsTheRowAndOkDeletesIt) {
    struct Case {
        const char* name;
        std::function<void(TMessageBoxForm&)> answer;
        int rows;
        const char16_t* row2;
    };
    const Case cases[] = {
        {"CancelClicked", [](TMessageBoxForm& b) { test::BoxUser::Click(b.FindButton(IDCANCEL)); }, 6,
         u"第二行"},
        {"Esc", [](TMessageBoxForm&) { TestInput::KeyPress(VK_ESCAPE); }, 6, u"第二行"},
        {"OkClicked", [](TMessageBoxForm& b) { test::BoxUser::Click(b.FindButton(IDOK)); }, 5, u"第三行"},
        {"EnterOnTheDefault", [](TMessageBoxForm&) { TestInput::KeyPress(VK_RETURN); }, 5, u"第三行"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetFocusCell(2, 1);
        grid->SetFocus();
        TestInput::Pump();
        test::BoxUser user([&](TMessageBoxForm& box) {
            EXPECT_EQ(box.GetCaption(), u"提示");
            EXPECT_EQ(box.lblText->GetCaption(), u"确定要删除这行数据？");
            ASSERT_EQ(box.Buttons.size(), 2u);
            EXPECT_EQ(box.Buttons[0]->GetCaption(), u"确定");
            EXPECT_EQ(box.Buttons[1]->GetCaption(), u"取消");
            EXPECT_TRUE(box.pbxIcon->GetVisible());
            EXPECT_EQ(grid->GetRows(), 6) << "nothing is deleted while the box asks";
            c.answer(box);
        });
        TestInput::KeyPress(VK_DELETE, ssCtrl);
        EXPECT_TRUE(user.Acted()) << "Ctrl+Del showed no box";
        EXPECT_EQ(grid->GetRows(), c.rows);
        EXPECT_EQ(grid->Cells(2, 1)->GetText(), c.row2);
        EXPECT_EQ(GetFocus(), grid->GetHandle()) << "the grid has the keyboard focus again";
    }
}

}  // namespace
}  // namespace kiv
