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
#include "bench/OrderSheet.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

using namespace kiv;

namespace {

// A saved sheet of the given size.
WideString savedSheet(int records) {
    const WideString file = GetTempDir() + u"bench_load_" + IntToStr(records) + u".kld";
    TKivGrid source(nullptr);
    bench::buildOrderSheet(source, records);
    source.SaveToFile(file, true);
    return file;
}

// One load of a saved sheet into a fresh grid, in seconds; a wrong total is
// reported.
double loadSeconds(const WideString& file, int records) {
    TKivGrid target(nullptr);
    const double seconds = secondsOf([&] { target.LoadFromFile(file); });
    const Variant shown = target.Cells(records + 1, 6)->GetFormulaValue();
    if (std::abs(StrToFloatDef(VarToStr(shown), -1) - bench::orderSheetTotal(records)) > 0.01)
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
