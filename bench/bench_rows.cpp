// Builds a grid of 1,000,000 rows x 20 columns with one SetRows, without
// cell objects, and measures what the grid holds for the sheet: the cell
// list (capacity x 8-byte slot), the row table (capacity x row record) and
// the cell objects (none here).  Prints the time taken, then, last, the
// ratio of those bytes to the structural minimum (8 bytes a cell slot and one
// row record a row).  Also times appending rows one by one.
#include <chrono>
#include <cstdio>
#include <memory>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Bytes the grid holds for the structure of its sheet.
double sheetBytes(const TCustomKivGrid& Grid) {
    double bytes = static_cast<double>(Grid.GetCellList()->GetCapacity()) * sizeof(void*);
    bytes += static_cast<double>(Grid.GetRowInfos().capacity()) * sizeof(TRowInfo);
    for (int i = 0; i < Grid.GetCellList()->GetCount(); ++i)
        if (Grid.GetCellList()->Get(i)) bytes += sizeof(TCellInfo);
    return bytes;
}

}  // namespace

int main() {
    constexpr int kRows = 1000000;
    constexpr int kCols = 20;
    auto parent = std::make_unique<TForm>(nullptr);
    auto grid = std::make_unique<TKivGrid>(parent.get());
    grid->SetParent(parent.get());
    grid->SetCols(kCols);

    auto start = Clock::now();
    grid->SetRows(kRows);
    const double built = secondsSince(start);
    std::printf("SetRows(%d) with %d columns: %.3f s\n", kRows, kCols, built);
    if (!grid->CheckStructure().empty()) {
        std::printf("structure broken: %s\n", grid->CheckStructure().c_str());
        return 1;
    }

    // Appending one row at a time must cost amortised constant time per slot.
    auto appender = std::make_unique<TKivGrid>(parent.get());
    appender->SetParent(parent.get());
    appender->GetHandle();
    appender->SetCols(kCols);
    constexpr int kAppends = 100000;
    start = Clock::now();
    for (int i = 0; i < kAppends; ++i) appender->AppendRow();
    std::printf("AppendRow() x %d: %.1f ns per row\n", kAppends, secondsSince(start) / kAppends * 1e9);

    const double minimum = static_cast<double>(kRows) * kCols * 8.0 + static_cast<double>(kRows) * 56.0;
    std::printf("sheet bytes: %.0f, structural minimum: %.0f\n", sheetBytes(*grid), minimum);
    std::printf("memory ratio: %.3f\n", sheetBytes(*grid) / minimum);
    return 0;
}
