// The orders table the data-access benchmarks read: eight columns of every
// kind a grid binds (integers, texts with Chinese, reals, dates, booleans),
// written in one transaction through one prepared insert.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kiv::bench {

// Ends the program with a message naming the step when rc is an error.
inline void CheckSqlite(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// A new database at path holding the table "orders" with rows 1..rows.
inline void FillOrders(const std::string& path, int rows) {
    sqlite3* db = nullptr;
    CheckSqlite(sqlite3_open(path.c_str(), &db), db, "open");
    CheckSqlite(sqlite3_exec(db,
                             "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT, quantity INTEGER, "
                             "price REAL, day DATE, paid BOOLEAN, street TEXT, remark TEXT); BEGIN",
                             nullptr, nullptr, nullptr),
                db, "create");
    sqlite3_stmt* insert = nullptr;
    CheckSqlite(sqlite3_prepare_v2(db, "INSERT INTO orders VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", -1,
                                   &insert, nullptr),
                db, "prepare");
    const char* names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静"};
    char day[16], street[48], remark[48];
    for (int i = 1; i <= rows; ++i) {
        std::snprintf(day, sizeof day, "20%02d-%02d-%02d", i % 30, i % 12 + 1, i % 28 + 1);
        std::snprintf(street, sizeof street, "长安街 %d 号", i % 997);
        std::snprintf(remark, sizeof remark, "remark %d", i);
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, names[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_int64(insert, 3, i % 100);
        sqlite3_bind_double(insert, 4, i * 0.25);
        sqlite3_bind_text(insert, 5, day, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, i & 1);
        sqlite3_bind_text(insert, 7, street, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 8, remark, -1, SQLITE_TRANSIENT);
        CheckSqlite(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    CheckSqlite(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

}  // namespace kiv::bench
