// The cell painters place a cell where their own arguments say: every road
// of the text step (plain, diagonal, rich, vertical, wrapped and currency-
// line text, of a cell object and of a position without one) lands inside
// the device rectangle that OffsetX/Y, OriginX/Y and ScaleX/Y give, on a
// print component that has drawn no page before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/printing/PrintCellFixture.h"

namespace kiv {
namespace {

using test::Scales;

class PrintCellMappingTest : public test::PrintCellTest {
protected:
    // Pixels in R that are not white paper.
    int ink(const TRect& R) {
        int n = 0;
        for (int y = std::max(0, R.Top); y < std::min(400, R.Bottom); ++y)
            for (int x = std::max(0, R.Left); x < std::min(520, R.Right); ++x) n += px(x, y) != clWhite;
        return n;
    }
    int inkOutside(const TRect& R) { return ink(TRect{0, 0, 520, 400}) - ink(R); }
};

TEST_F(PrintCellMappingTest, EveryTextRoadLandsWhereThePainterIsTold) {
    struct Case {
        const char* name;
        std::function<void(TKivGrid&)> setup;
    };
    const auto amount = [](TKivGrid& G) {
        G.OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
            if (Row == 1 && Col == 1) Text = u"1234.56";
        };
    };
    const auto words = [](TKivGrid& G) {
        G.OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
            if (Row == 1 && Col == 1) Text = u"several words wrapping over lines";
        };
    };
    const Case cases[] = {
        {"right-aligned text",
         [](TKivGrid& G) {
             G.Cells(1, 1)->SetText(u"Total 12");
             G.Cells(1, 1)->SetAlignment(taRightJustify);
         }},
        {"diagonal line and its texts",
         [](TKivGrid& G) {
             TCellInfo* c = G.Cells(1, 1);
             c->SetBiasColor(clRed);
             c->SetLeftText(u"L");
             c->SetRightText(u"R");
         }},
        {"rich text",
         [](TKivGrid& G) {
             G.Cells(1, 1)->SetCellType(ctRichEdit);
             G.Cells(1, 1)->SetRichText(u"{\\rtf1\\ansi\\fs20 rich}");
         }},
        {"vertical text",
         [](TKivGrid& G) {
             G.Cells(1, 1)->SetVerticalText(true);
             G.Cells(1, 1)->SetText(u"ABC");
         }},
        {"wrapped text",
         [](TKivGrid& G) {
             G.Cells(1, 1)->SetWordWrap(true);
             G.Cells(1, 1)->SetText(u"several words wrapping over lines");
         }},
        {"currency lines",
         [](TKivGrid& G) {
             TCellInfo* c = G.Cells(1, 1);
             c->SetValueType(vtCurrency);
             c->SetShowCurrencyLine(true);
             c->SetPrintCurrencyLine(true);
             c->SetText(u"1234.56");
         }},
        {"text of a position without a cell", amount},
        {"wrapped text of a position without a cell",
         [words](TKivGrid& G) {
             words(G);
             G.GetColumns(1)->SetWordWrap(true);
         }},
        {"vertical text of a position without a cell",
         [amount](TKivGrid& G) {
             amount(G);
             G.GetColumns(1)->SetVerticalText(true);
         }},
        {"currency lines of a position without a cell",
         [amount](TKivGrid& G) {
             amount(G);
             TKivColumn* column = G.GetColumns(1);
             column->SetValueType(vtCurrency);
             column->SetShowCurrencyLine(true);
             column->SetPrintCurrencyLine(true);
         }},
    };
    for (const Case& c : cases) {
        for (double scale : Scales) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << scale);
            resetGrid();
            grid->SetColWidth(1, 150);
            grid->SetRowHeight(1, 60);
            c.setup(*grid);
            // The cell's page starts at its own corner, which goes to (200, 150).
            const TRect pr = grid->GetCellPrintRect(1, 1);
            if (TCellInfo* cell = grid->PeekCell(1, 1))
                print->DrawCell(canvas(), cell, pr.Left, pr.Top, 200, 150, scale, scale, false);
            else
                print->DrawEmptyCell(canvas(), 1, 1, pr.Left, pr.Top, 200, 150, scale, scale, false);
            const TRect r = TKivPrint::PrintToDevice(pr, pr.Left, pr.Top, 200, 150, scale, scale);
            EXPECT_GT(ink(r), 0);
            // Square line ends may reach one pixel past the cell.
            EXPECT_EQ(inkOutside(TRect{r.Left - 1, r.Top - 1, r.Right + 2, r.Bottom + 2}), 0);
        }
    }
}

}  // namespace
}  // namespace kiv
