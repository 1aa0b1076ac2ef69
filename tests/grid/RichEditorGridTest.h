// A shown grid of 4 x 4 cells that edits in place, for tests of a rich-text
// cell's editor driven by real keys; the caret's position in its window.
#pragma once

#include "grid/KivGrid.h"
#include "platform/core/Types.h"
#include "platform/windows/Paint.h"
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
    static TPoint caret() {
        TPoint p;
        GetCaretPos(p);
        return p;
    }
};

}  // namespace kiv::test
