// bench_dataset: fills a 1,000,000-row table of 8 columns (integer key,
// Chinese text, integer, real, date, flag, two texts) in a scratch SQLite
// file, then reads every field of every record through TSQLiteDataSet
// (First, Next to the end, each field's Value) and the same columns with a
// plain loop over the sqlite3 C API, in one run, best of a few of each.
// The last line is the data set's time / the plain loop's:
//   scan ratio: X
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/OrdersDatabase.h"
#include "platform/core/Strings.h"
#include "platform/data/SQLiteDataSet.h"

using namespace kiv;

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 3;

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The yardstick: every column of every row, texts as UTF-16.
double plainScan(const std::string& path, long long& checksum) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    bench::CheckSqlite(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_stmt* select = nullptr;
    bench::CheckSqlite(sqlite3_prepare_v2(db, "SELECT * FROM orders ORDER BY rowid", -1, &select, nullptr),
                       db, "prepare");
    while (sqlite3_step(select) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(select, 0);
        checksum += sqlite3_column_bytes16(select, 1) + (sqlite3_column_text16(select, 1) != nullptr);
        checksum += sqlite3_column_int64(select, 2);
        checksum += static_cast<long long>(sqlite3_column_double(select, 3));
        checksum += sqlite3_column_bytes16(select, 4) + (sqlite3_column_text16(select, 4) != nullptr);
        checksum += sqlite3_column_int64(select, 5);
        checksum += sqlite3_column_bytes16(select, 6) + (sqlite3_column_text16(select, 6) != nullptr);
        checksum += sqlite3_column_bytes16(select, 7) + (sqlite3_column_text16(select, 7) != nullptr);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return seconds(start);
}

double dataSetScan(const std::string& path, long long& checksum) {
    const auto start = std::chrono::steady_clock::now();
    TSQLiteDataSet data;
    data.SetDatabaseName(Utf8ToUtf16(path));
    data.SetTableName(u"orders");
    data.Open();
    std::vector<TField*> fields;
    for (int i = 0; i < data.GetFieldCount(); ++i) fields.push_back(data.GetFields(i));
    long long records = 0;
    for (data.First(); !data.GetEof(); data.Next()) {
        for (TField* field : fields) {
            const Variant value = field->GetValue();
            checksum +=
                value.IsString() ? static_cast<long long>(value.StringValue().size()) : value.VarType();
        }
        ++records;
    }
    if (records != kRows) {
        std::fprintf(stderr, "bench_dataset: read %lld records\n", records);
        std::exit(1);
    }
    return seconds(start);
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "kivbench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "bench_dataset: cannot create a scratch folder\n");
        return 1;
    }
    const std::string path = folder + "/orders.db";

    auto start = std::chrono::steady_clock::now();
    bench::FillOrders(path, kRows);
    std::printf("fill %d rows: %.3f s\n", kRows, seconds(start));

    double plainBest = 1e9, dataSetBest = 1e9;
    long long plainSum = 0, dataSetSum = 0;
    for (int run = 0; run < kRuns; ++run) {
        plainBest = std::min(plainBest, plainScan(path, plainSum));
        dataSetBest = std::min(dataSetBest, dataSetScan(path, dataSetSum));
    }
    std::filesystem::remove_all(folder);
    std::printf("plain sqlite3 loop: %.3f s (%.0f rows/s)\n", plainBest, kRows / plainBest);
    std::printf("TSQLiteDataSet:     %.3f s (%.0f rows/s)\n", dataSetBest, kRows / dataSetBest);
    std::printf("scan ratio: %.2f\n", dataSetBest / plainBest);
    return 0;
}
