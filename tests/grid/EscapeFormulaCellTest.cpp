// Esc in the editor of a formula cell: the formula and its value come back
// as they were, nothing is recalculated (a failing formula raises nothing)
// and the end-of-edit events stay silent; Enter on the same text still
// recalculates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class EscapeFormulaCellTest : public test::GridTest<> {
public:
    EscapeFormulaCellTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(8);
        grid->SetCols(4);
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    }
    std::vector<TColor> cellPixels(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        std::vector<TColor> out;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) out.push_back(canvas.GetPixel(x, y));
        return out;
    }
};

TEST_F(EscapeFormulaCellTest, EscRecalculatesNothingAndFiresNoEndEvents) {
    // B1..B3 numbers, B4 their sum; B6 reads B7, which reads B6 back.
    grid->Cells(0, 1)->SetText(u"1250.5");
    grid->Cells(1, 1)->SetText(u"2000");
    grid->Cells(2, 1)->SetText(u"3000.25");
    grid->Cells(3, 1)->SetText(u"=SUM(B1:B3)");
    try {
        grid->Cells(5, 1)->SetText(u"=B7+1");
        grid->Cells(6, 1)->SetText(u"=B6+1");
    } catch (const Exception&) {
        // The loop is refused as it is set up; the texts stay.
    }
    ASSERT_EQ(Utf16ToUtf8(grid->Cells(6, 1)->GetText()), "=B6+1");
    int updates = 0, afterEdits = 0;
    grid->OnUpdateData = [&](TObject*, int, int) { ++updates; };
    grid->OnAfterEdit = [&](TObject*, int, int) { ++afterEdits; };

    struct Case {
        const char* name;
        int row;
        const char16_t* typed;  // typed into the open editor before Esc
    };
    const Case cases[] = {
        {"a sum, opened and closed", 3, u""},
        {"a sum, typed into and closed", 3, u"+7"},
        {"a circular formula", 6, u""},
        {"a circular formula, typed into", 6, u"+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Utf16ToUtf8(grid->Cells(c.row, 1)->GetText());
        const std::string value = Utf16ToUtf8(VarToStr(grid->Cells(c.row, 1)->GetFormulaValue()));
        grid->SetFocus();
        grid->SetFocusCell(c.row, 1);
        TestInput::Pump();
        const std::vector<TColor> before = cellPixels(c.row, 1);
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
        TestInput::TypeText(c.typed);
        {
            // No error is raised, so the loop reports none.
            test::ReportedErrors reported;
            TestInput::KeyPress(VK_ESCAPE);
            TestInput::Pump();
            EXPECT_TRUE(reported.Texts().empty());
        }
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(Utf16ToUtf8(grid->Cells(c.row, 1)->GetText()), text);
        EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(c.row, 1)->GetFormulaValue())), value);
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(afterEdits, 0);
        EXPECT_TRUE(cellPixels(c.row, 1) == before) << "the cell looks as it did";
    }
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(3, 1)->GetFormulaValue())), "6250.75");

    // Enter on the unchanged sum is a commit: it recalculates and says so.
    grid->SetFocusCell(3, 1);
    TestInput::Pump();
    TestInput::KeyPress(VK_F2);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(afterEdits, 1);
    // And on the circular one it raises its error again.
    grid->SetFocusCell(6, 1);
    TestInput::Pump();
    TestInput::KeyPress(VK_F2);
    test::ReportedErrors reported;
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(reported.Texts(), std::vector<std::string>{Utf16ToUtf8(LoadResString(SCircularReference))});
}

}  // namespace
}  // namespace kiv
