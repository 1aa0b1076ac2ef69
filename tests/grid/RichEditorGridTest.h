// A shown grid of 4 x 4 cells that edits in place, for tests of a rich-text
// cell's editor driven by real keys: F2 on a cell, and the caret's position
// in the editor's window.
#pragma once

#include <gtest/gtest.h>

#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "platform/core/Types.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv::test {

class RichEditorGridTest : public GridTest<> {
protected:
    RichEditorGridTest() : GridTest(GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetGridType(gtExcel);
        grid->SetRows(4);
        grid->SetCols(4);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    // F2 on cell (1, 1), the editor shown.
    TInplaceRichEdit* open() {
        grid->SetFocus();
        TestInput::Pump();
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        TestInput::Pump();
        EXPECT_TRUE(grid->GetEditorMode());
        return grid->GetRichEdit();
    }
    static TPoint caret() {
        TPoint p;
        GetCaretPos(p);
        return p;
    }
};

}  // namespace kiv::test
