// A connection of a test's own to an SQLite database, beside the data set's:
// it builds tables and reads back what the data set wrote.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace kiv::test {

class SQLiteConnection {
public:
    explicit SQLiteConnection(const std::string& Path) {
        EXPECT_EQ(sqlite3_open_v2(Path.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
    }
    ~SQLiteConnection() { sqlite3_close_v2(FDb); }
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // Runs Sql, which is expected to succeed.
    void Exec(const std::string& Sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << Sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // Runs Sql and answers SQLite's result code.
    int Run(const std::string& Sql) { return sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr); }
    // The first column of the first row as text ("NULL" for null).
    std::string Scalar(const std::string& Sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(FDb, Sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << Sql;
        std::string result = "no row";
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* FDb = nullptr;
};

}  // namespace kiv::test
