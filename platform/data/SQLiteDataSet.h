// TSQLiteDataSet: a table or a query of a SQLite database file.
//
// A table's records come in rowid order; a query's in the order it gives.
// Open counts the records and fetches none; records are read in pages when
// first asked for.  Field kinds come from the declared column types; a value
// stored in another kind is read as it was stored and written back only when
// assigned.  Post writes only the assigned fields, with bound parameters, in
// one transaction.  A query, a read-only file and a table without rowid are
// read-only.  The data set never changes the database's settings or schema,
// and never creates a file.  No statement step runs without end: one that
// works far longer than reading any table needs is stopped with an error.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/data/DB.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kiv {

class TSQLiteDataSet : public TDataSet {
public:
    explicit TSQLiteDataSet(TComponent* AOwner = nullptr);
    ~TSQLiteDataSet() override;

    // The file; changed only while closed.
    const WideString& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const WideString& Value);
    // A table, or else one SELECT statement.
    const WideString& GetTableName() const { return FTableName; }
    void SetTableName(const WideString& Value);
    const WideString& GetSQL() const { return FSQL; }
    void SetSQL(const WideString& Value);
    // How long a write waits for another connection's lock, in milliseconds.
    int GetBusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int Value);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int InternalRecordCount() override { return FCount; }
    void InternalReadRecords(int First, int Count, Int64* Keys, Variant* Values) override;
    int InternalFindKey(Int64 Key) override;
    int InternalPost(int Index, Int64 Key, int InsertIndex, const Variant* Values,
                     const std::vector<char>& Assigned) override;
    void InternalDelete(int Index, Int64 Key) override;
    void InternalRefresh() override;
    bool InternalCanModify() const override { return FCanModify; }

private:
    [[noreturn]] void fail() const;
    [[noreturn]] void fail(const char* message) const;
    std::string errorText() const;
    sqlite3_stmt* prepare(const std::string& sql) const;
    int step(sqlite3_stmt* statement);
    void execute(const char* sql);
    void rollback();
    int countRecords();
    void readRow(sqlite3_stmt* statement, int firstColumn, Variant* values) const;
    void bindValue(sqlite3_stmt* statement, int index, const Variant& value, TFieldType kind) const;
    void resetReaders();
    void finalizeAll();

    WideString FDatabaseName;
    WideString FTableName;
    WideString FSQL;
    int FBusyTimeout = 5000;

    sqlite3* FDb = nullptr;
    // Calls of the progress handler since the running step began: a step
    // that runs past its budget is stopped (a recursive view never ends).
    Int64 FProgress = 0;
    std::string FFrom;   // the quoted table or the query in parentheses
    std::string FTable;  // the quoted table, for writing
    bool FHasRowid = false;
    bool FCanModify = false;
    int FCount = 0;
    // Readers of a rowid table: forward from the start or after a rowid,
    // backward from the end or before a rowid.
    sqlite3_stmt* FForwardStart = nullptr;
    sqlite3_stmt* FForwardAfter = nullptr;
    sqlite3_stmt* FBackwardEnd = nullptr;
    sqlite3_stmt* FBackwardBefore = nullptr;
    // Reader of a query or a table without rowid, kept at FSequentialNext
    // between pages so that reading on costs no new search.
    sqlite3_stmt* FSequential = nullptr;
    int FSequentialNext = 0;
    // Record index -> rowid of records already read: later reads start from
    // the nearest one, so reading near a record read before is cheap anywhere.
    std::map<int, Int64> FAnchors;
};

}  // namespace kiv
