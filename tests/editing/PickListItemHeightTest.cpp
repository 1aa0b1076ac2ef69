// The drop-down list of a combo cell takes its item height when it is set up
// for the cell, not only once its window is made: through the list editor
// (F2, the cell's combo item height) and through the grid's own pick list
// (InitPopupList, the column's), before and after dropping down.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/InplaceEditorList.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Classes.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class PickListItemHeightTest : public test::GridTest<> {
protected:
    PickListItemHeightTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetRows(6);
        grid->SetCols(4);
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    }
    // A combo cell at (1, 1) with three items of its own.
    TCellInfo* combo() {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctCombo);
        TStringList items;
        for (const char16_t* item : {u"a", u"b", u"c"}) items.Add(item);
        cell->SetItems(&items);
        return cell;
    }
    TInplaceEditorList* editor() { return dynamic_cast<TInplaceEditorList*>(grid->GetInplaceEditor()); }
};

TEST_F(PickListItemHeightTest, TheListTakesItsItemHeightWhenSetUp) {
    struct Case {
        const char* name;
        std::function<TPopupEditListbox*()> setUp;  // answers the list set up
        std::function<void()> dropDown;
    };
    const Case cases[] = {
        {"the list editor, from the cell's height",
         [this] {
             combo()->SetComboItemHeight(21);
             grid->SetFocus();
             grid->SetFocusCell(1, 1);
             TestInput::Pump();
             TestInput::KeyPress(VK_F2);
             EXPECT_TRUE(grid->GetEditorMode());
             return editor() ? editor()->GetPickList() : nullptr;
         },
         [this] { editor()->DropDown(); }},
        {"the grid's pick list, from the column's height",
         [this] {
             combo();
             grid->GetColumns(1)->SetComboItemHeight(21);
             EXPECT_NE(grid->InitPopupList(1, 1), nullptr);
             return grid->GetPickList(-1, -1);
         },
         [this] { grid->DropDownPopupList(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        TPopupEditListbox* list = c.setUp();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemHeight(), 21) << "set up, not yet dropped";
        c.dropDown();
        TestInput::Pump();
        EXPECT_EQ(list->GetItemHeight(), 21) << "dropped";
        EXPECT_EQ(static_cast<int>(SendMessage(list->GetHandle(), LB_GETITEMHEIGHT, 0, 0)), 21);
    }
}

}  // namespace
}  // namespace kiv
