// Filters a grid of 1,000,000 rows x 3 columns (as bench_sort fills it) with
// DoFilter and one custom filter on column 0: "greater than 500000, by
// number".
//
// The yardstick, timed in the same run, is a plain scan of the same texts
// with the same test, into plain arrays of heights and bottoms.  The grid's
// result is checked against it, and clearing the filter must give every row
// its height back.
// Times are the thread's own CPU time.  Last line: "filter ratio: X", the
// grid's time over the yardstick's.
#include <time.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

// The time this thread ran, so that other work on a shared machine does not
// land in either side of the ratio.
struct Clock {
    using time_point = double;
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
};

double secondsSince(Clock::time_point start) { return Clock::now() - start; }

}  // namespace

int main() {
    constexpr int kRows = 1000000;
    constexpr int kCols = 3;
    auto form = std::make_unique<TForm>(nullptr);
    auto grid = std::make_unique<TKivGrid>(form.get());
    grid->SetParent(form.get());
    grid->SetCols(kCols);
    grid->SetRows(kRows);

    static const char16_t* const words[] = {u"apple", u"birch", u"cedar", u"delta",
                                            u"ember", u"fjord", u"grove", u"harbor"};
    std::mt19937 random(20261212);
    char buffer[32];
    for (int r = 0; r < kRows; ++r) {
        std::snprintf(buffer, sizeof buffer, "%u.%02u", static_cast<unsigned>(random() % 1000000),
                      static_cast<unsigned>(random() % 100));
        grid->Cells(r, 0)->SetText(Utf8ToUtf16(buffer));
        grid->Cells(r, 1)->SetText(IntToStr(r));
        grid->Cells(r, 2)->SetText(words[random() % 8]);
    }
    std::vector<int> heights(kRows);
    for (int r = 0; r < kRows; ++r) heights[static_cast<std::size_t>(r)] = grid->GetRowInfos()[r].Height;

    // ---- Yardstick ----
    const Extended limit = 500000;
    auto start = Clock::now();
    std::vector<int> plainHeights(kRows), plainBottoms(kRows);
    int bottom = 0;
    for (int r = 0; r < kRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r);
        Extended value;
        const WideString* text = grid->PeekCell(r, 0)->PeekText();
        if (!text || !TryStrToFloat(*text, value)) value = 0.0;
        plainHeights[i] = value > limit ? heights[i] : 0;
        bottom += plainHeights[i];
        plainBottoms[i] = bottom;
    }
    const double plain = secondsSince(start);
    std::printf("yardstick (scan, test, heights and bottoms): %.3f s\n", plain);

    // ---- The grid ----
    grid->GetColumns(0)->SetCustomFilter(fcIsGreaterThan, u"500000", true);
    grid->GetColumns(0)->SetFilterType(ftCustom);
    start = Clock::now();
    grid->DoFilter();
    const double filtering = secondsSince(start);
    std::printf("DoFilter: %.3f s\n", filtering);

    // ---- Checks ----
    int wrong = 0, shown = 0;
    for (int r = 0; r < kRows; ++r) {
        const TRowInfo& row = grid->GetRowInfos()[static_cast<std::size_t>(r)];
        if (row.Height != plainHeights[static_cast<std::size_t>(r)] ||
            row.Visible != (plainHeights[static_cast<std::size_t>(r)] != 0))
            ++wrong;
        shown += row.Visible ? 1 : 0;
    }
    grid->ResetFilter();
    start = Clock::now();
    grid->DoFilter();
    std::printf("DoFilter with the filter cleared: %.3f s\n", secondsSince(start));
    for (int r = 0; r < kRows; ++r)
        if (grid->GetRowInfos()[static_cast<std::size_t>(r)].Height != heights[static_cast<std::size_t>(r)])
            ++wrong;
    if (wrong != 0 || !grid->CheckStructure().empty()) {
        std::printf("filter result wrong (%d) %s\n", wrong, grid->CheckStructure().c_str());
        return 1;
    }
    std::printf("checked: %d of %d rows shown, every height back after clearing\n", shown, kRows);
    std::printf("filter ratio: %.3f\n", filtering / plain);
    return 0;
}
