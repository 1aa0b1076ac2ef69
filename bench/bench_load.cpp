// Loading a grid file of an order sheet: N records of 8 columns (a number, a
// Chinese text, a Latin text, a date, an amount, a quantity, =E*F in every
// record, a tag) and a total row of three SUMs, saved with its body by
// SaveToFile and read back by LoadFromFile into a fresh grid.  Measures, side
// by side in one run (the two sizes alternating round by round, so that a
// busy spell on a shared machine weighs on both alike), the median of seven
// loads of 1,000 and of 10,000 records (processor time), checks that the
// loaded totals are right, and prints, last, the ratio of the two load times;
// loading in proportion to the file gives about 10.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

using namespace kiv;

namespace {

// The sheet: row 1 holds the column titles, rows 2 .. N + 1 the records and
// row N + 2 the totals of the amount, quantity and line-total columns.
void buildSheet(TCustomKivGrid& grid, int records) {
    grid.SetCols(8);
    grid.SetRows(records + 2);
    grid.BeginUpdate();
    const char16_t* titles[] = {u"No", u"名称", u"Name", u"Date", u"Price", u"Qty", u"Total", u"Tag"};
    for (int col = 0; col < 8; ++col) grid.Cells(0, col)->SetText(titles[col]);
    for (int i = 1; i <= records; ++i) {
        const WideString r = IntToStr(i + 1);
        grid.Cells(i, 0)->SetText(IntToStr(i));
        grid.Cells(i, 1)->SetText(u"商品" + IntToStr(i % 97));
        grid.Cells(i, 2)->SetText(u"Item " + IntToStr(i % 89));
        grid.Cells(i, 3)->SetText(u"2024-" + IntToStr(i % 12 + 10) + u"-" + IntToStr(i % 18 + 10));
        grid.Cells(i, 4)->SetText(IntToStr(i % 50 + 1) + u".25");
        grid.Cells(i, 5)->SetText(IntToStr(i % 7 + 1));
        grid.Cells(i, 6)->SetText(u"=E" + r + u"*F" + r);
        grid.Cells(i, 7)->SetText(i % 3 == 0 ? u"A" : u"B");
    }
    const WideString last = IntToStr(records + 1);
    grid.Cells(records + 1, 3)->SetText(u"Total");
    grid.Cells(records + 1, 4)->SetText(u"=SUM(E2:E" + last + u")");
    grid.Cells(records + 1, 5)->SetText(u"=SUM(F2:F" + last + u")");
    grid.Cells(records + 1, 6)->SetText(u"=SUM(G2:G" + last + u")");
    grid.EndUpdate();
}

// The line total of all records, as the SUM in column G must show it.
double expectedTotal(int records) {
    double total = 0;
    for (int i = 1; i <= records; ++i) total += (i % 50 + 1.25) * (i % 7 + 1);
    return total;
}

// A saved sheet of the given size.
WideString savedSheet(int records) {
    const WideString file = GetTempDir() + u"bench_load_" + IntToStr(records) + u".kld";
    TKivGrid source(nullptr);
    buildSheet(source, records);
    source.SaveToFile(file, true);
    return file;
}

// One load of a saved sheet into a fresh grid, in seconds; a wrong total is
// reported.
double loadSeconds(const WideString& file, int records) {
    TKivGrid target(nullptr);
    const double seconds = secondsOf([&] { target.LoadFromFile(file); });
    const Variant shown = target.Cells(records + 1, 6)->GetFormulaValue();
    if (std::abs(StrToFloatDef(VarToStr(shown), -1) - expectedTotal(records)) > 0.01)
        std::printf("wrong total after loading %d records: %s\n", records,
                    Utf16ToUtf8(VarToStr(shown)).c_str());
    return seconds;
}

}  // namespace

int main() {
    constexpr int kSmall = 1000, kLarge = 10000, kRounds = 7;
    const WideString smallFile = savedSheet(kSmall), largeFile = savedSheet(kLarge);
    std::vector<double> small, large;
    for (int round = 0; round < kRounds; ++round) {
        small.push_back(loadSeconds(smallFile, kSmall));
        large.push_back(loadSeconds(largeFile, kLarge));
    }
    DeleteFile(smallFile);
    DeleteFile(largeFile);
    std::printf("load of 1,000 records: %.3f s\n", median(small));
    std::printf("load of 10,000 records: %.3f s\n", median(large));
    std::printf("load 10000/1000: %.2f\n", median(large) / median(small));
    return 0;
}
