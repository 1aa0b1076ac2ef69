// Builds a 5,000 x 20 grid (texts, two-digit floats, some fonts, fills,
// frames, merges and hints) and measures, side by side in one run, the
// median of five of:
//   ExportToExcel (the short form) through the automation calls and the
//   office engine, against writing the same cells straight through
//   libxlsxwriter (same values, number formats, fonts, fills, borders,
//   merges, comments and sizes).
// The two alternate run by run, so that a busy spell on a shared machine
// weighs on both alike.  Times are processor time.  Prints the export
// times, the import time of the exported workbook, then, last, "excel
// export ratio: X" (the export over libxlsxwriter alone).
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

using namespace kiv;

namespace {

constexpr int kRows = 5000;
constexpr int kCols = 20;

// Processor time of this process: the machines that run benchmarks are
// shared, and wall time would measure the neighbours too.
double processorTime() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kRuns = 5;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double timed(const std::function<void()>& run) {
    const double start = processorTime();
    run();
    return processorTime() - start;
}

// The medians of `first` and `second`, run in turn.
std::pair<double, double> alternating(const std::function<void()>& first,
                                      const std::function<void()>& second) {
    std::vector<double> a, b;
    for (int i = 0; i < kRuns; ++i) {
        a.push_back(timed(first));
        b.push_back(timed(second));
    }
    return {median(a), median(b)};
}

bool isText(int col) { return col % 2 == 0; }
bool isBold(int row, int col) { return (row + col) % 50 == 0; }
bool isFilled(int row, int col) { return (row * 3 + col) % 41 == 0; }
bool isFramed(int row, int col) { return (row * 7 + col) % 23 == 0; }
bool hasHint(int row, int col) { return (row * 11 + col) % 97 == 0; }
bool isMerged(int row) { return row % 100 == 0 && row + 1 < kRows; }

WideString textOf(int row, int col) {
    return isText(col) ? WideString(u"Text ").append(IntToStr(row * kCols + col))
                       : IntToStr(row * 37 + col).append(u".25");
}

void fill(TCustomKivGrid& grid) {
    grid.SetGridType(gtExcel);
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    grid.BeginUpdate();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            TCellInfo* cell = grid.Cells(row, col);
            cell->SetText(textOf(row, col));
            if (!isText(col)) {
                cell->SetValueType(vtFloat);
                cell->SetDigits(2);
            }
            if (isBold(row, col)) cell->GetFont()->SetStyle(fsBold);
            if (isFilled(row, col)) cell->SetBackColor(TColor(0xCCFFFF));
            if (isFramed(row, col)) cell->SetLeftFrame(true);
            if (hasHint(row, col)) cell->SetHint(u"note");
        }
        if (isMerged(row)) grid.Cells(row, 0)->SetCols(3);
    }
    grid.EndUpdate();
}

// The same workbook written straight through libxlsxwriter.
void writeDirect(const std::string& path, TCustomKivGrid& grid) {
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // Formats by (text or number, bold, filled, framed).
    lxw_format* formats[16];
    for (int i = 0; i < 16; ++i) {
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, (i & 1) ? "0.00_ " : "@");
        format_set_font_name(f, "MS Sans Serif");
        format_set_font_size(f, 9);
        format_set_align(f, LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (i & 2) format_set_bold(f);
        if (i & 4) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xFFFFCC);
        }
        if (i & 8) format_set_left(f, LXW_BORDER_THIN);
        formats[i] = f;
    }
    for (int col = 0; col < kCols; ++col)
        worksheet_set_column_pixels(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                    static_cast<std::uint32_t>(grid.GetColWidth(col)), nullptr);
    for (int row = 0; row < kRows; ++row) {
        worksheet_set_row(sheet, static_cast<lxw_row_t>(row), std::nearbyint(grid.GetRowHeight(row) * 0.75),
                          nullptr);
        if (isMerged(row))
            worksheet_merge_range(sheet, static_cast<lxw_row_t>(row), 0, static_cast<lxw_row_t>(row), 2, "",
                                  nullptr);
    }
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const int index = (isText(col) ? 0 : 1) | (isBold(row, col) ? 2 : 0) |
                              (isFilled(row, col) ? 4 : 0) | (isFramed(row, col) ? 8 : 0);
            const auto r = static_cast<lxw_row_t>(row);
            const auto c = static_cast<lxw_col_t>(col);
            const std::string text = Utf16ToUtf8(textOf(row, col));
            if (isText(col))
                worksheet_write_string(sheet, r, c, text.c_str(), formats[index]);
            else
                worksheet_write_number(sheet, r, c, std::stod(text), formats[index]);
            if (hasHint(row, col)) worksheet_write_comment(sheet, r, c, "note");
        }
    }
    workbook_close(book);
}

}  // namespace

int main() {
    auto grid = std::make_unique<TKivGrid>(nullptr);
    fill(*grid);
    const std::string dir = Utf16ToUtf8(GetTempDir());
    // Named by the process, so that two runs at once keep to their own files.
    const std::string stem = dir + "bench_excel_" + std::to_string(getpid());
    const WideString exported = Utf8ToUtf16(stem + "_export.xlsx");
    const std::string direct = stem + "_direct.xlsx";

    bool ok = true;
    const auto [exportTime, directTime] = alternating(
        [&] {
            DeleteFile(exported);
            ok = grid->ExportToExcel(exported, nullptr) && ok;
        },
        [&] { writeDirect(direct, *grid); });
    auto imported = std::make_unique<TKivGrid>(nullptr);
    std::vector<double> imports;
    for (int i = 0; i < kRuns; ++i)
        imports.push_back(timed([&] { ok = imported->ImportFromExcel(exported, nullptr) && ok; }));
    const double importTime = median(imports);
    if (!ok || imported->GetRows() != kRows || imported->GetCols() != kCols) {
        std::fprintf(stderr, "bench_excel: the export or import failed\n");
        return 1;
    }
    DeleteFile(exported);
    std::remove(direct.c_str());
    std::printf("export (%d x %d cells): %.3f s\n", kRows, kCols, exportTime);
    std::printf("libxlsxwriter alone: %.3f s\n", directTime);
    std::printf("import of that workbook: %.3f s\n", importTime);
    std::printf("excel export ratio: %.2f\n", exportTime / directTime);
    return 0;
}
