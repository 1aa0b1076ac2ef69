// Clearing a whole sheet as a person does it: Ctrl+A, then Delete, on a
// focused grid in a shown form.  The sheet is a heading row, N records of
// 8 columns (a number, a Chinese text, a Latin text, a date, an amount, a
// quantity, the record's amount formula and a tag) and a total row with
// three SUMs, built in one update batch.  Sheets of 30,000 and 300,000
// records are cleared side by side (rounds alternate, the median of each is
// kept); every cell must be empty afterwards.  Clearing is one pass over the
// cells, so ten times the records should cost about ten times as much.
// The amount formula is =E{r}*F{r}; two more sheets have each record read
// its own row as a range (=SUM(E{r}:F{r})) and read one rate cell that every
// record shares (=E{r}*F{r}*B{total}).  Prints the costs and ratios of each
// and, last, the first sheet's "clear ratio 300k/30k: X".
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

constexpr int kCols = 8;
constexpr int kSmall = 30000, kLarge = 300000;
constexpr int kRounds = 3;

// The record's amount formula, the row's label r and the total row's tot.
enum class Amount { Product, OwnRange, SharedRate };

WideString amountFormula(Amount Kind, const WideString& r, const WideString& tot) {
    switch (Kind) {
        case Amount::Product:
            return u"=E" + r + u"*F" + r;
        case Amount::OwnRange:
            return u"=SUM(E" + r + u":F" + r + u")";
        case Amount::SharedRate:
            return u"=E" + r + u"*F" + r + u"*B" + tot;
    }
    return WideString();
}

// Heading row 1, records in rows 2 .. Records + 1, totals below them (the
// shared rate in the total row's second column).
void fillSheet(TKivGrid& Grid, int Records, Amount Kind) {
    Grid.SetRows(Records + 2);
    Grid.BeginUpdate();
    const WideString heading[kCols] = {u"No", u"名称", u"Name", u"Date", u"Price", u"Qty", u"Amount", u"Tag"};
    for (int c = 0; c < kCols; ++c) Grid.Cells(0, c)->SetText(heading[c]);
    for (int i = 0; i < Records; ++i) {
        const int row = i + 1;
        const WideString r = IntToStr(row + 1);
        const WideString tot = IntToStr(Records + 2);
        Grid.Cells(row, 0)->SetText(IntToStr(i + 1));
        Grid.Cells(row, 1)->SetText(u"货物" + IntToStr(i % 97));
        Grid.Cells(row, 2)->SetText(u"item " + IntToStr(i % 89));
        Grid.Cells(row, 3)->SetText(u"2024-0" + IntToStr(i % 9 + 1) + u"-1" + IntToStr(i % 10));
        Grid.Cells(row, 4)->SetText(IntToStr(i % 500 + 1) + u".25");
        Grid.Cells(row, 5)->SetText(IntToStr(i % 7 + 1));
        Grid.Cells(row, 6)->SetText(amountFormula(Kind, r, tot));
        Grid.Cells(row, 7)->SetText(i % 3 == 0 ? u"A" : u"B");
    }
    const int total = Records + 1;
    const WideString last = IntToStr(Records + 1);
    Grid.Cells(total, 0)->SetText(u"Total");
    Grid.Cells(total, 1)->SetText(u"1.5");
    Grid.Cells(total, 4)->SetText(u"=SUM(E2:E" + last + u")");
    Grid.Cells(total, 5)->SetText(u"=SUM(F2:F" + last + u")");
    Grid.Cells(total, 6)->SetText(u"=SUM(G2:G" + last + u")");
    Grid.EndUpdate();
}

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, int Left) {
    auto grid = std::make_unique<TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(Left, 0, 600, 400);
    grid->SetGridType(gtExcel);
    grid->SetCols(kCols);
    return grid;
}

bool allEmpty(const TKivGrid& Grid) {
    for (int r = 0; r < Grid.GetRows(); ++r)
        for (int c = 0; c < kCols; ++c) {
            const TCellInfo* cell = Grid.PeekCell(r, c);
            if (cell && !cell->GetText().empty()) return false;
        }
    return true;
}

// Ctrl+A and Delete into the focused grid, the repaint they cause included.
double clearSeconds(TKivGrid& Grid) {
    Grid.SetFocus();
    Grid.SetFocusCell(1, 1);
    TestInput::Pump();
    return secondsOf([] {
        TestInput::KeyPress('A', ssCtrl);
        TestInput::KeyPress(VK_DELETE);
        TestInput::Pump();
    });
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 1300, 500);
    auto small = makeGrid(&form, 0);
    auto large = makeGrid(&form, 650);
    form.Show();
    TestInput::Pump();
    struct Sheet {
        TKivGrid* Grid;
        int Records;
        std::vector<double> Times;
    };
    struct Shape {
        const char* name;
        Amount kind;
        double ratio = 0;
    };
    Shape shapes[] = {
        {"=E*F", Amount::Product}, {"=SUM(E:F)", Amount::OwnRange}, {"=E*F*rate", Amount::SharedRate}};
    for (Shape& shape : shapes) {
        Sheet sheets[2] = {{small.get(), kSmall, {}}, {large.get(), kLarge, {}}};
        for (int round = 0; round < kRounds; ++round)
            for (Sheet& s : sheets) {
                fillSheet(*s.Grid, s.Records, shape.kind);
                if (VarToStr(s.Grid->Cells(s.Records + 1, 6)->GetFormulaValue()) == u"0") {
                    std::fprintf(stderr, "bench_clear: the amounts' total of the %d-record %s sheet is 0\n",
                                 s.Records, shape.name);
                    return 1;
                }
                s.Times.push_back(clearSeconds(*s.Grid));
                if (!allEmpty(*s.Grid)) {
                    std::fprintf(stderr, "bench_clear: cells of the %d-record %s sheet are not empty\n",
                                 s.Records, shape.name);
                    return 1;
                }
            }
        const double smallTime = median(sheets[0].Times), largeTime = median(sheets[1].Times);
        shape.ratio = largeTime / smallTime;
        std::printf("clear, amounts %s, %d records: %.3f s\n", shape.name, kSmall, smallTime);
        std::printf("clear, amounts %s, %d records: %.3f s\n", shape.name, kLarge, largeTime);
        std::printf("clear ratio, amounts %s: %.2f\n", shape.name, shape.ratio);
    }
    std::printf("clear ratio 300k/30k: %.2f\n", shapes[0].ratio);
    return 0;
}
