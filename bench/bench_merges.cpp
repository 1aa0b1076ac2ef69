// Merged areas in bulk on a 1,000 x 100 grid with 50,000 one-row areas of
// two cells (every other pair of columns in every row): times, in processor
// seconds,
//   merging them one by one (MergeCells inside one update batch),
//   saving the grid to a stream and loading it into another grid,
//   inserting a row at the top and deleting it again,
//   merging the whole sheet over them, and emptying a grid that holds them,
//   importing a workbook with the same areas (written by libxlsxwriter).
// Prints each, then, last, "merge import seconds: X".
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 100;
constexpr int kMerges = kRows * kCols / 2;

// Rows and columns are inserted and deleted only on a grid with a window.
std::unique_ptr<TKivGrid> newGrid(TForm* Parent) {
    auto grid = std::make_unique<TKivGrid>(nullptr);
    grid->SetParent(Parent);
    grid->HandleNeeded();
    grid->SetGridType(gtExcel);
    grid->SetCols(kCols);
    grid->SetRows(kRows);
    return grid;
}

void mergeAll(TCustomKivGrid& grid) {
    grid.BeginUpdate();
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; col += 2) grid.MergeCells(row, col, row, col + 1);
    grid.EndUpdate();
}

void writeWorkbook(const std::string& path) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; col += 2)
            worksheet_merge_range(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                  static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col + 1), "", nullptr);
    workbook_close(book);
}

int listed(const TCustomKivGrid& grid) { return grid.GetMergeList()->GetCount(); }

}  // namespace

int main() {
    bool ok = true;
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);

    auto grid = newGrid(&form);
    const double merging = secondsOf([&] { mergeAll(*grid); });
    ok = ok && listed(*grid) == kMerges;

    TMemoryStream stream;
    const double saving = secondsOf([&] { grid->SaveToStream(&stream, false, true); });
    auto loaded = newGrid(&form);
    const double loading = secondsOf([&] {
        stream.SetPosition(0);
        loaded->LoadFromStream(&stream);
    });
    ok = ok && listed(*loaded) == kMerges;

    const double inserting = secondsOf([&] {
        grid->InsertRow(0, 1, false);
        grid->DeleteRow(0);
    });
    ok = ok && listed(*grid) == kMerges;

    const double wholeSheet = secondsOf([&] { grid->MergeCells(0, 0, kRows - 1, kCols - 1); });
    ok = ok && listed(*grid) == 1;
    const double emptying = secondsOf([&] { loaded->Clear(); });
    ok = ok && listed(*loaded) == 0;

    const std::string path = Utf16ToUtf8(GetTempDir()) + "bench_merges_" + std::to_string(getpid()) + ".xlsx";
    writeWorkbook(path);
    auto imported = newGrid(&form);
    const double importing =
        secondsOf([&] { ok = imported->ImportFromExcel(Utf8ToUtf16(path), nullptr) && ok; });
    ok = ok && imported->GetRows() == kRows && listed(*imported) == kMerges;
    std::remove(path.c_str());
    if (!ok) {
        std::fprintf(stderr, "bench_merges: a step lost merged areas\n");
        return 1;
    }

    std::printf("merging %d areas: %.3f s\n", kMerges, merging);
    std::printf("saving the grid to a stream: %.3f s\n", saving);
    std::printf("loading it into another grid: %.3f s\n", loading);
    std::printf("inserting and deleting a row at the top: %.3f s\n", inserting);
    std::printf("merging the whole sheet over them: %.3f s\n", wholeSheet);
    std::printf("emptying a grid that holds them: %.3f s\n", emptying);
    std::printf("merge import seconds: %.3f\n", importing);
    return 0;
}
