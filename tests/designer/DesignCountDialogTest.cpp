// The designer's count dialog as a person meets it: chosen from the Edit
// menu, answered by typing the count and pressing Enter.
#include <gtest/gtest.h>

#include "controls/KivSmallDialogs.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Menus.h"
#include "platform/windows/TestInput.h"
#include "tests/designer/DesignTestUtil.h"

namespace kiv {
namespace {

class DesignCountDialogTest : public test::DesignTest {
protected:
    void TearDown() override {
        Application->OnIdle = nullptr;
        DesignTest::TearDown();
    }
};

// The dialog opens with the focus in its count field: the typed count goes
// there and Enter (its default button) adds that many rows or columns.
TEST_F(DesignCountDialogTest, TypedCountAndEnterAddThatMany) {
    struct Case {
        const char* name;
        TMenuItem* TfrmDesign::*item;
        const char16_t* typed;
        int rows, cols;
    };
    const Case cases[] = {
        {"append rows", &TfrmDesign::menAddMoreRow, u"3", 9, 5},
        {"append columns", &TfrmDesign::menAddMoreCol, u"2", 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetCols(5);
        grid->SetRows(6);
        bool seen = false;
        WideString field;
        test::OnModalForm<TdlgInsertCount>(seen, [&](TdlgInsertCount& dialog) {
            TestInput::TypeText(c.typed);
            field = dialog.edtCount->GetText();
            TestInput::KeyPress(VK_RETURN);
        });
        (designer.get()->*c.item)->Click();
        Application->OnIdle = nullptr;
        EXPECT_TRUE(seen);
        EXPECT_EQ(field, c.typed);
        EXPECT_EQ(grid->GetRows(), c.rows);
        EXPECT_EQ(grid->GetCols(), c.cols);
    }
}

}  // namespace
}  // namespace kiv
