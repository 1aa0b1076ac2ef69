// Loading grid files, measured in processor time.
//
// An order sheet: N records of 8 columns (a number, a Chinese text, a Latin
// text, a date, an amount, a quantity, =E*F in every record, a tag) and a
// total row of three SUMs, saved with its body by SaveToFile and read back by
// LoadFromFile into a fresh grid.  Measures, side by side in one run (the two
// sizes alternating round by round, so that a busy spell on a shared machine
// weighs on both alike), the median of seven loads of 1,000 and of 10,000
// records, checks that the loaded totals are right, and prints the ratio of
// the two load times; loading in proportion to the file gives about 10.
//
// A sheet merged whole: the file the fuzzer found (a seed of fuzz_gridstream,
// whose first cell's span covers the sheet) with its header set to 1,048,575
// rows, against the file of a grid of the same shape made by hand, both
// loaded by LoadFromFile, alternating, median of five, each load started
// with the heap's free memory given back; prints the heap memory each loaded
// grid holds and, last, the ratio of the two load times: about 1 when a file
// costs what the same grid made by hand costs (it was 16 s and 2.5 GB of
// cells for the merged sheet against under 1 s and 100 MB, a ratio of 35).
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/OrderSheet.h"
#include "bench/WholeSheetMerge.h"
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

// The file of a grid of that shape made by hand.
WideString handMadeFile(std::int32_t rows) {
    const WideString file = GetTempDir() + u"bench_load_hand.kld";
    TKivGrid grid(nullptr);
    grid.SetCols(5);
    grid.SetRows(rows);
    grid.SaveToFile(file, true);
    return file;
}

// The heap memory the process has in use, in bytes.
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// One load of the file into a fresh grid, in seconds, started with the
// heap's free memory given back (so that no load finds the pages an earlier
// one left); Held takes the memory the loaded grid holds.
double sheetLoadSeconds(const WideString& file, std::int32_t rows, double& held) {
    malloc_trim(0);
    const double before = heapBytes();
    TKivGrid target(nullptr);
    const double seconds = secondsOf([&] { target.LoadFromFile(file); });
    held = heapBytes() - before;
    if (target.GetRows() != rows) std::printf("loaded %d rows instead of %d\n", target.GetRows(), rows);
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

    constexpr std::int32_t kMergedRows = 1048575;
    const WideString merged = bench::wholeSheetMergeFile(kMergedRows), hand = handMadeFile(kMergedRows);
    std::vector<double> mergedTimes, handTimes;
    double mergedHeld = 0, handHeld = 0;
    for (int round = 0; round < 5; ++round) {
        mergedTimes.push_back(sheetLoadSeconds(merged, kMergedRows, mergedHeld));
        handTimes.push_back(sheetLoadSeconds(hand, kMergedRows, handHeld));
    }
    DeleteFile(merged);
    DeleteFile(hand);
    std::printf("load of the merged sheet's file: %.3f s, %.0f MB held\n", median(mergedTimes),
                mergedHeld / 1e6);
    std::printf("load of the hand-made sheet's file: %.3f s, %.0f MB held\n", median(handTimes),
                handHeld / 1e6);
    std::printf("load merged file/hand-made: %.2f\n", median(mergedTimes) / median(handTimes));
    return 0;
}
