// The grid's find dialog (our own form, modeless) and the grid's focus: a
// search from the open dialog moves the focus cell, and the cell it left is
// painted plainly at once; closing the dialog gives the grid's window the
// activation and the grid the keyboard back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/FindReplaceForm.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class GridFindFocusTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::SetHandler(TCommonDialogKind::Find, FindReplaceFormHandler);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        grid = new TKivGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 560, 360);
        grid->SetRows(8);
        grid->SetCols(3);
        for (int row = 0; row < 8; ++row)
            grid->Cells(row, 1)->SetText(row == 6 ? u"鼠标 mouse" : u"纸 paper");
        form->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        form.reset();
        TestInput::Pump();  // the find form frees itself
        DialogService::Reset();
        WindowsTest::TearDown();
    }

    void clickCell(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        TestInput::Click(grid->GetHandle(), TPoint{r.Left + 5, r.Top + 5});
        TestInput::AdvanceTime(600);
    }
    TFindReplaceForm* findForm() const { return dynamic_cast<TFindReplaceForm*>(Screen->GetActiveForm()); }

    // A cell's pixels as the grid's window holds them now.
    std::vector<TColor> cellPixels(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        std::vector<TColor> out;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) out.push_back(canvas.GetPixel(x, y));
        return out;
    }

    std::unique_ptr<TForm> form;
    TKivGrid* grid = nullptr;
};

TEST_F(GridFindFocusTest, KeysReachTheGridAgainOnceTheDialogCloses) {
    clickCell(3, 1);
    ASSERT_EQ(GetFocus(), grid->GetHandle());
    TestInput::KeyPress('F', ssCtrl);
    ASSERT_NE(findForm(), nullptr) << "the find dialog shows";
    TestInput::KeyPress(VK_ESCAPE);
    ASSERT_EQ(findForm(), nullptr) << "Esc closes it";
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    EXPECT_EQ(GetFocus(), grid->GetHandle());
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(grid->GetRow(), 2);
    EXPECT_EQ(grid->GetCol(), 1);
}

TEST_F(GridFindFocusTest, TheFocusCellIsPaintedUnfocusedAndTheCellASearchLeavesPlainly) {
    struct Case {
        const char* name;
        bool reopened;  // the dialog was opened, closed and another cell clicked first
    };
    // Whether a cell looks as the grid paints it from nothing now.
    const auto paintedAsNow = [this](int Row, int Col) {
        const std::vector<TColor> before = cellPixels(Row, Col);
        grid->Invalidate();
        TestInput::Pump();
        return before == cellPixels(Row, Col);
    };
    for (const Case& c : {Case{"first search", false}, Case{"dialog opened again", true}}) {
        SCOPED_TRACE(c.name);
        clickCell(1, 1);
        if (c.reopened) {
            TestInput::KeyPress('F', ssCtrl);
            TestInput::KeyPress(VK_ESCAPE);
            ASSERT_EQ(findForm(), nullptr);
        }
        clickCell(3, 1);
        TestInput::KeyPress('F', ssCtrl);
        ASSERT_NE(findForm(), nullptr);
        EXPECT_TRUE(paintedAsNow(3, 1)) << "the focus cell keeps its focused colour behind the dialog";
        findForm()->edtFind->SetText(u"");
        TestInput::TypeText(u"mouse");
        TestInput::KeyPress(VK_RETURN);  // find next, downwards
        ASSERT_EQ(grid->GetRow(), 6);
        ASSERT_NE(findForm(), nullptr) << "the dialog stays open";
        EXPECT_TRUE(paintedAsNow(3, 1)) << "the cell the focus left keeps a focus colour";
        EXPECT_TRUE(paintedAsNow(6, 1)) << "the cell the search found";
        TestInput::KeyPress(VK_ESCAPE);
        ASSERT_EQ(findForm(), nullptr);
    }
}

}  // namespace
}  // namespace kiv
