// Sorts a grid of 1,000,000 rows x 3 columns by its first column, ascending,
// with Sort(0, true).  Column 0 holds a random number below 1,000,000 with
// two decimals, as text; column 1 the row's id; column 2 a word.
//
// The yardstick, timed in the same run, is the same job on plain data: the
// keys read from the same texts with the same conversion, std::sort of
// (key, row) pairs, and the order applied to plain copies of the three
// columns' cell pointers.  The grid's result is checked: keys in order,
// every row there once, each row's cells still together.
// Times are the thread's own CPU time.  Last line: "sort ratio: X", the grid's
// time over the yardstick's.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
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

Extended keyOf(const TCellInfo* Cell) {
    Extended value = 0;
    if (const WideString* text = Cell->PeekText()) TryStrToFloat(*text, value);
    return value;
}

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
    auto start = Clock::now();
    for (int r = 0; r < kRows; ++r) {
        std::snprintf(buffer, sizeof buffer, "%u.%02u", static_cast<unsigned>(random() % 1000000),
                      static_cast<unsigned>(random() % 100));
        grid->Cells(r, 0)->SetText(Utf8ToUtf16(buffer));
        grid->Cells(r, 1)->SetText(IntToStr(r));
        grid->Cells(r, 2)->SetText(words[random() % 8]);
    }
    std::printf("filled %d rows x %d columns: %.3f s\n", kRows, kCols, secondsSince(start));

    std::vector<TCellInfo*> columns[kCols];
    for (int c = 0; c < kCols; ++c) {
        columns[c].resize(kRows);
        for (int r = 0; r < kRows; ++r) columns[c][static_cast<std::size_t>(r)] = grid->PeekCell(r, c);
    }

    // ---- Yardstick ----
    start = Clock::now();
    std::vector<std::pair<Extended, int>> keys(kRows);
    for (int r = 0; r < kRows; ++r)
        keys[static_cast<std::size_t>(r)] = {keyOf(columns[0][static_cast<std::size_t>(r)]), r};
    std::sort(keys.begin(), keys.end());
    std::vector<TCellInfo*> ordered[kCols];
    for (int c = 0; c < kCols; ++c) {
        ordered[c].resize(kRows);
        for (int i = 0; i < kRows; ++i)
            ordered[c][static_cast<std::size_t>(i)] =
                columns[c][static_cast<std::size_t>(keys[static_cast<std::size_t>(i)].second)];
    }
    const double plain = secondsSince(start);
    std::printf("yardstick (keys, std::sort, plain columns reordered): %.3f s\n", plain);

    // ---- The grid ----
    start = Clock::now();
    const bool sorted = grid->Sort(0, true);
    const double sorting = secondsSince(start);
    std::printf("Sort(0, true): %.3f s\n", sorting);

    // ---- Checks ----
    std::unordered_map<const TCellInfo*, int> rowOf;
    rowOf.reserve(kRows);
    for (int r = 0; r < kRows; ++r) rowOf[columns[1][static_cast<std::size_t>(r)]] = r;
    std::vector<char> seen(kRows, 0);
    int wrong = sorted ? 0 : 1;
    Extended previous = -1;
    for (int r = 0; r < kRows && wrong == 0; ++r) {
        const TCellInfo* id = grid->PeekCell(r, 1);
        const auto found = rowOf.find(id);
        if (found == rowOf.end() || seen[static_cast<std::size_t>(found->second)]) {
            ++wrong;
            break;
        }
        const int from = found->second;
        seen[static_cast<std::size_t>(from)] = 1;
        if (grid->PeekCell(r, 0) != columns[0][static_cast<std::size_t>(from)] ||
            grid->PeekCell(r, 2) != columns[2][static_cast<std::size_t>(from)] || id->GetRow() != r)
            ++wrong;
        const Extended key = keyOf(grid->PeekCell(r, 0));
        if (key < previous) ++wrong;
        previous = key;
    }
    if (wrong != 0 || !grid->CheckStructure().empty()) {
        std::printf("sort result wrong (%d) %s\n", wrong, grid->CheckStructure().c_str());
        return 1;
    }
    std::printf("order checked: %d rows, none lost\n", kRows);
    std::printf("sort ratio: %.3f\n", sorting / plain);
    return 0;
}
