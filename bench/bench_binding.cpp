// bench_binding: tables of 1,000,000 and 100 rows (8 columns, as in
// bench_dataset) in scratch SQLite files, each bound through a data source
// to a 1920 x 1080 grid with one title and one footer row: open, bind and
// paint the first screen.  The yardstick, in the same run, is what a bound
// grid cannot avoid: SQLite's own count(*) of the table, plus an unbound grid
// of the same size given the same row count and the first screen's texts as
// cell texts, painted.  Then 20 page-downs (scroll message, paint) from
// record 900,000 against the same from the first record.  Best of a few
// rounds each.  Last two lines:
//   page scroll ratio: Y   (from record 900,000 / from the first record)
//   open ratio: X          (bound / yardstick at 1,000,000 rows)
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/OrdersDatabase.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/data/SQLiteDataSet.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientWidth = 1920, kClientHeight = 1080;
constexpr int kRuns = 3;
constexpr int kPages = 20;
const char16_t* const kFields[] = {u"id",  u"customer", u"quantity", u"price",
                                   u"day", u"paid",     u"street",   u"remark"};

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A grid whose client area is exactly 1920 x 1080, one title and one footer row.
std::unique_ptr<TKivGrid> makeGrid(TForm* Form, bool Bound) {
    auto grid = std::make_unique<TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(0, 0, kClientWidth, kClientHeight);
    grid->SetCols(8);
    grid->SetRows(6);
    grid->SetBounds(0, 0, 2 * kClientWidth - grid->GetClientWidth(),
                    2 * kClientHeight - grid->GetClientHeight());
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    if (Bound)
        for (int c = 0; c < 8; ++c) grid->GetColumns(c)->SetFieldName(kFields[c]);
    Application->ProcessMessages();
    return grid;
}

void paint(TKivGrid& Grid) {
    Grid.Invalidate();
    UpdateWindow(Grid.GetHandle());
}

struct Bound {
    std::unique_ptr<TKivGrid> Grid;
    std::unique_ptr<TSQLiteDataSet> Data;
    std::unique_ptr<TDataSource> Source;
    ~Bound() {
        Grid.reset();
        Source.reset();
        Data.reset();
    }
};

// Open, bind, paint the first screen; the grid is made before the clock starts.
double openBound(TForm* Form, const std::string& Path, Bound& Out) {
    Out.Grid = makeGrid(Form, true);
    const auto start = Clock::now();
    Out.Data = std::make_unique<TSQLiteDataSet>();
    Out.Data->SetDatabaseName(Utf8ToUtf16(Path));
    Out.Data->SetTableName(u"orders");
    Out.Source = std::make_unique<TDataSource>(nullptr);
    Out.Source->SetDataSet(Out.Data.get());
    Out.Grid->SetDataSource(Out.Source.get());
    Out.Data->Open();
    paint(*Out.Grid);
    return seconds(start);
}

// count(*), then an unbound grid given the row count and the shown texts, painted.
double openYardstick(TForm* Form, const std::string& Path,
                     const std::vector<std::vector<WideString>>& Screen) {
    auto grid = makeGrid(Form, false);
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    bench::CheckSqlite(sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_stmt* count = nullptr;
    bench::CheckSqlite(sqlite3_prepare_v2(db, "SELECT count(*) FROM orders", -1, &count, nullptr), db,
                       "prepare");
    bench::CheckSqlite(sqlite3_step(count), db, "count");
    const int rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    grid->SetRows(rows + 2);
    for (std::size_t r = 0; r < Screen.size(); ++r)
        for (std::size_t c = 0; c < Screen[r].size(); ++c)
            grid->Cells(static_cast<int>(r) + 1, static_cast<int>(c))->SetText(Screen[r][c]);
    paint(*grid);
    const double t = seconds(start);
    grid.reset();
    return t;
}

std::vector<std::vector<WideString>> shownTexts(TKivGrid& Grid) {
    std::vector<std::vector<WideString>> out;
    for (int r = std::max(Grid.GetTopRow(), 1); r <= Grid.GetBottomRow(); ++r) {
        std::vector<WideString> row;
        for (int c = 0; c < 8; ++c) row.push_back(Grid.GetCellText(r, c));
        out.push_back(std::move(row));
    }
    return out;
}

double pageDowns(TKivGrid& Grid, int TopRow) {
    Grid.SetTopRow(TopRow);
    paint(Grid);
    const auto start = Clock::now();
    for (int i = 0; i < kPages; ++i) {
        SendMessage(Grid.GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(Grid.GetHandle());
    }
    return seconds(start);
}

}  // namespace

int main() {
    const std::string dir = (std::filesystem::temp_directory_path() / "kivbench-binding-XXXXXX").string();
    std::string pattern = dir;
    if (!mkdtemp(pattern.data())) return 1;
    const std::string large = pattern + "/large.db", small = pattern + "/small.db";
    std::printf("filling 1,000,000 and 100 rows...\n");
    bench::FillOrders(large, 1000000);
    bench::FillOrders(small, 100);

    TForm form(nullptr);
    form.SetBounds(0, 0, kClientWidth + 100, kClientHeight + 100);
    form.Show();
    Application->ProcessMessages();

    double boundLarge = 1e9, boundSmall = 1e9, yardLarge = 1e9, yardSmall = 1e9;
    double scrollFar = 1e9, scrollNear = 1e9;
    int cached = 0;
    for (int run = 0; run < kRuns; ++run) {
        {
            Bound b;
            boundSmall = std::min(boundSmall, openBound(&form, small, b));
            const auto screen = shownTexts(*b.Grid);
            b.Grid->Hide();
            yardSmall = std::min(yardSmall, openYardstick(&form, small, screen));
        }
        Bound b;
        boundLarge = std::min(boundLarge, openBound(&form, large, b));
        cached = b.Data->GetCachedRecordCount();
        const auto screen = shownTexts(*b.Grid);
        scrollNear = std::min(scrollNear, pageDowns(*b.Grid, 1));
        scrollFar = std::min(scrollFar, pageDowns(*b.Grid, 900000));
        b.Grid->Hide();
        yardLarge = std::min(yardLarge, openYardstick(&form, large, screen));
    }
    std::filesystem::remove_all(pattern);

    std::printf("records read after opening 1,000,000 rows: %d\n", cached);
    std::printf("100 rows: bound %.3f ms, yardstick %.3f ms, ratio %.3f\n", boundSmall * 1e3, yardSmall * 1e3,
                boundSmall / yardSmall);
    std::printf("1,000,000 rows: bound %.3f ms, yardstick %.3f ms\n", boundLarge * 1e3, yardLarge * 1e3);
    std::printf("20 page-downs: from the first record %.3f ms, from record 900,000 %.3f ms\n",
                scrollNear * 1e3, scrollFar * 1e3);
    std::printf("page scroll ratio: %.3f\n", scrollFar / scrollNear);
    std::printf("open ratio: %.3f\n", boundLarge / yardLarge);
    return 0;
}
