// Merged cells of a design after the format bar's size boxes resize a column
// or row they cover: typed into the shown designer by keys, in pixels and in
// millimetres, the design must look as one made with the new sizes does (a
// centred title centred on its new width, a right-justified text whole at
// its new right edge, a wrapped text wrapped anew).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/KivFlatControls.h"
#include "designer/KivDesign.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "tests/designer/DesignTestUtil.h"

namespace kiv {
namespace {

class DesignMergedResizeTest : public test::DesignTest {
protected:
    // A fresh shown designer whose design is an invoice head: a title over
    // all six columns, a number and date right-justified over the last two,
    // and a wrapped remark over all six, two rows high.  Widths and Heights
    // override the starting sizes where given.
    void showDesign(TUnitType Unit, const std::vector<int>& Widths = {},
                    const std::vector<int>& Heights = {}) {
        designer = std::make_unique<TfrmDesign>(Application);
        grid = designer->KivGrid1;
        grid->SetUnitType(Unit);
        grid->SetCols(6);
        grid->SetRows(7);
        designer->Show();
        Pump();
        const int widths[] = {40, 160, 80, 56, 84, 120};
        for (int c = 0; c < 6; ++c)
            grid->SetColWidth(c, Widths.empty() ? widths[c] : Widths[static_cast<std::size_t>(c)]);
        for (int r = 0; r < 7; ++r)
            grid->SetRowHeight(r, Heights.empty() ? 26 : Heights[static_cast<std::size_t>(r)]);
        const auto put = [&](int Row, int Col, const char16_t* Text, TAlignment Align) {
            TCellInfo* cell = grid->Cells(Row, Col);
            cell->SetText(Text);
            cell->SetAlignment(Align);
            cell->SetVerAlignment(vtaCenter);
            return cell;
        };
        put(0, 0, u"增值税普通发票  VAT Invoice", taCenter)->SetCols(6);
        put(1, 4, u"No. 04417852  开票日期 2026-12-12", taRightJustify)->SetCols(2);
        put(3, 5, u"9198.00", taRightJustify);
        TCellInfo* remark = put(5, 0,
                                u"备注 Remarks: 货到付款，七日内无理由退换。Payment on delivery; returns "
                                u"accepted within seven days.",
                                taLeftJustify);
        remark->SetWordWrap(true);
        remark->SetCols(6);
        remark->SetRows(2);
        grid->Invalidate();
        Pump();
    }
    // A click on the cell at (3, 5), then on Edit, as the user does before typing.
    void clickCellThenBox(TKivFlatEdit* Edit) {
        const TRect r = grid->GetCellRect(3, 5);
        TestInput::Click(grid->GetHandle(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        TestInput::Click(Edit->GetHandle(), TPoint{5, 5});
        Pump();
    }
    TRect sheet() const {
        const TRect first = grid->GetCellRect(0, 0), last = grid->GetCellRect(grid->GetRows() - 1, 5);
        return TRect{first.Left, first.Top, last.Right, last.Bottom};
    }
    std::vector<TColor> pixels(const TRect& Area) {
        TCanvas* canvas = grid->GetCanvas();
        std::vector<TColor> out;
        for (int y = Area.Top; y < Area.Bottom; ++y)
            for (int x = Area.Left; x < Area.Right; ++x) out.push_back(canvas->GetPixel(x, y));
        return out;
    }
};

TEST_F(DesignMergedResizeTest, SizesTypedIntoTheFormatBarRepaintMergedCellsOverTheirNewSize) {
    struct Case {
        const char* name;
        TUnitType unit;
        bool rows;  // the row height box, else the column width box
        const char16_t* typed;
    };
    const Case cases[] = {
        {"width in pixels", utPixel, false, u"20"},  {"width to nothing", utPixel, false, u"0"},
        {"wider in pixels", utPixel, false, u"200"}, {"width in millimetres", utMillimeter, false, u"6.5"},
        {"height in pixels", utPixel, true, u"60"},  {"height in millimetres", utMillimeter, true, u"4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showDesign(c.unit);
        TKivFlatEdit* edit = c.rows ? designer->edtRowHeight : designer->edtColWidth;
        clickCellThenBox(edit);
        ASSERT_EQ(GetFocus(), edit->GetHandle());
        TestInput::KeyPress(VK_END);
        TestInput::KeyPress(VK_HOME, ssShift);
        TestInput::TypeText(c.typed);
        TestInput::KeyPress(VK_RETURN);
        Pump();
        const TRect area = sheet();
        const std::vector<TColor> typed = pixels(area);
        std::vector<int> widths, heights;
        for (int col = 0; col < 6; ++col) widths.push_back(grid->GetColWidth(col));
        for (int row = 0; row < grid->GetRows(); ++row) heights.push_back(grid->GetRowHeight(row));
        ASSERT_NE(c.rows ? heights[3] : widths[5], c.rows ? 26 : 120) << "the size was not applied";

        showDesign(c.unit, widths, heights);
        // The same focus cell (a click cannot reach a column of no width),
        // and the focus in a size box.
        grid->SetFocusCell(3, 5);
        TestInput::Click(designer->edtColWidth->GetHandle(), TPoint{5, 5});
        grid->Invalidate();
        Pump();
        ASSERT_EQ(sheet(), area);
        const std::vector<TColor> made = pixels(area);
        int differing = 0;
        for (std::size_t i = 0; i < made.size(); ++i) differing += made[i] != typed[i];
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
}  // namespace kiv
