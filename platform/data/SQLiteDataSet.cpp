// TSQLiteDataSet over libsqlite3.
//
// Sections: helpers (identifier quoting, declared types, ISO date texts),
// opening and closing, reading (rowid anchors; the sequential reader of
// queries), writing (Post and Delete in one transaction each).
#include "platform/data/SQLiteDataSet.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// ---- Helpers ----

std::string quoteIdent(const std::string& name) {
    // Each double quote is doubled and the whole name wrapped in quotes, so names with spaces or
    // quotes stay one identifier: a"b becomes "a""b".
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// The caller upper-cases the text first; the search is case-sensitive.
bool contains(const std::string& upper, const char* word) { return upper.find(word) != std::string::npos; }

// The field kind of a declared column type, by the words it contains.
TFieldType kindOfDeclared(const char* declared) {
    // Checks run top to bottom and the first match wins, so "DATETIME" is caught before "DATE" and
    // "TIME". Examples: "BIGINT" gives ftInteger, "VARCHAR(20)" ftWideString, "DOUBLE PRECISION"
    // ftFloat, a missing or empty type ftBlob, an unknown word ftWideString.
    std::string t = declared ? declared : "";
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
    if (contains(t, "INT")) return ftInteger;
    if (contains(t, "BOOL")) return ftBoolean;
    if (contains(t, "DATETIME") || contains(t, "TIMESTAMP")) return ftDateTime;
    if (contains(t, "DATE")) return ftDate;
    if (contains(t, "TIME")) return ftTime;
    if (contains(t, "MEMO") || contains(t, "CLOB")) return ftMemo;
    if (contains(t, "CHAR") || contains(t, "TEXT")) return ftWideString;
    if (contains(t, "IMAGE") || contains(t, "GRAPHIC") || contains(t, "PICTURE")) return ftGraphic;
    if (t.empty() || contains(t, "BLOB")) return ftBlob;
    if (contains(t, "REAL") || contains(t, "FLOA") || contains(t, "DOUB") || contains(t, "NUMERIC"))
        return ftFloat;
    if (contains(t, "MONEY") || contains(t, "CURRENCY")) return ftCurrency;
    return ftWideString;
}

bool isDateKind(TFieldType kind) { return kind == ftDate || kind == ftTime || kind == ftDateTime; }

// Reads n digits at text[pos].
bool digits(std::u16string_view text, std::size_t pos, int n, int& value) {
    // Fails on text too short or on any non-digit; value means nothing after a false result.
    if (pos + n > text.size()) return false;
    value = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[pos + i];
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// "hh:nn[:ss[.fff]]" from pos to the end.
bool parseIsoTime(std::u16string_view text, std::size_t pos, TDateTime& time) {
    int h = 0, n = 0, s = 0, ms = 0;
    // Hours and minutes are required, with a colon between them.
    if (!digits(text, pos, 2, h) || pos + 2 >= text.size() || text[pos + 2] != u':' ||
        !digits(text, pos + 3, 2, n))
        return false;
    pos += 5;
    // Whatever follows the minutes must be ":ss", and whatever follows the seconds must be "." and
    // digits only.
    if (pos < text.size()) {
        if (text[pos] != u':' || !digits(text, pos + 1, 2, s)) return false;
        pos += 3;
        if (pos < text.size()) {
            if (text[pos] != u'.') return false;
            // Fraction digits weigh 100, 10, 1, then 0, so ".5" gives 500 ms and ".1234" gives
            // 100+20+3+0 = 123 ms; digits after the third add nothing.
            int scale = 100;
            for (++pos; pos < text.size(); ++pos) {
                if (text[pos] < u'0' || text[pos] > u'9') return false;
                ms += (text[pos] - u'0') * scale;
                scale /= 10;
            }
        }
    }
    return TryEncodeTime(h, n, s, std::min(ms, 999), time);
}

// "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" (or with "T"), "hh:nn:ss": what the
// data set writes and what SQLite's own date functions give.
bool parseIso(std::u16string_view text, TDateTime& value) {
    int y = 0, m = 0, d = 0;
    // A date needs exactly yyyy-mm-dd in its first ten characters; anything else is tried as a
    // time alone.
    if (text.size() >= 10 && digits(text, 0, 4, y) && text[4] == u'-' && digits(text, 5, 2, m) &&
        text[7] == u'-' && digits(text, 8, 2, d)) {
        TDateTime date = 0, time = 0;
        if (!TryEncodeDate(y, m, d, date)) return false;
        if (text.size() == 10) {
            value = date;
            return true;
        }
        if ((text[10] != u' ' && text[10] != u'T') || !parseIsoTime(text, 11, time)) return false;
        // Dates before the zero day are negative, so the time is subtracted to move the value
        // further from zero, keeping the fraction as the time of day.
        value = date < 0 ? date - time : date + time;
        return true;
    }
    return parseIsoTime(text, 0, value);
}

WideString isoText(TDateTime value, TFieldType kind) {
    Word h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(value, h, n, s, ms);
    // Milliseconds are written only when nonzero: "10:05:00", not "10:05:00.000".
    const WideString time = ms ? FormatDateTime(u"hh:nn:ss.zzz", value) : FormatDateTime(u"hh:nn:ss", value);
    // ftDate drops the time, ftTime drops the date, and any other kind joins both with a space, a
    // form parseIso reads back.
    if (kind == ftDate) return FormatDateTime(u"yyyy-mm-dd", value);
    if (kind == ftTime) return time;
    return FormatDateTime(u"yyyy-mm-dd", value) + u" " + time;
}

// The progress handler runs every ProgressPeriod instructions of a
// statement.  One step may run StepBudget periods: some fifty million
// instructions, about a second.  Counting a table, reading a page of
// records or finding a record takes a small part of that; a recursive view
// without end or a query that multiplies tables without bound reaches it.
constexpr int ProgressPeriod = 1000;
constexpr Int64 StepBudget = 50'000;

}  // namespace

// ---- Opening and closing ----

TSQLiteDataSet::TSQLiteDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TSQLiteDataSet::~TSQLiteDataSet() {
    Close();
    // Close runs finalizeAll only for an open data set; this call covers the rest, and since
    // finalizeAll nulls each pointer, a second run releases nothing twice.
    finalizeAll();
}

void TSQLiteDataSet::SetDatabaseName(const WideString& Value) {
    // These values only change while closed, since the open statements were prepared from them.
    CheckInactive();
    FDatabaseName = Value;
}

void TSQLiteDataSet::SetTableName(const WideString& Value) {
    CheckInactive();
    FTableName = Value;
}

void TSQLiteDataSet::SetSQL(const WideString& Value) {
    CheckInactive();
    FSQL = Value;
}

void TSQLiteDataSet::SetBusyTimeout(int Value) {
    // A negative timeout becomes 0; it is applied at once when connected and again at each open.
    FBusyTimeout = std::max(0, Value);
    if (FDb) sqlite3_busy_timeout(FDb, FBusyTimeout);
}

void TSQLiteDataSet::fail(const char* message) const {
    // Every message names the database, e.g. "no such table: x (data.db)".
    throw EDatabaseError(Format(u"%s (%s)", {Utf8ToUtf16(message), FDatabaseName}));
}

void TSQLiteDataSet::fail() const { fail(errorText().c_str()); }

std::string TSQLiteDataSet::errorText() const {
    if (!FDb) return "out of memory";
    // An interrupt is explained as the step budget only when the progress counter went past it;
    // other interrupts keep SQLite's own message.
    if (sqlite3_errcode(FDb) == SQLITE_INTERRUPT && FProgress > StepBudget)
        return "the statement was stopped: it ran far longer than reading a table needs";
    return sqlite3_errmsg(FDb);
}

sqlite3_stmt* TSQLiteDataSet::prepare(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(FDb, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
        fail();
    return statement;
}

int TSQLiteDataSet::step(sqlite3_stmt* statement) {
    // The counter restarts for each step and each exec, so the budget limits one call, not the
    // whole life of a statement.
    FProgress = 0;
    return sqlite3_step(statement);
}

void TSQLiteDataSet::execute(const char* sql) {
    FProgress = 0;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

int TSQLiteDataSet::countRecords() {
    sqlite3_stmt* statement = prepare("SELECT count(*) FROM " + FFrom);
    const int rc = step(statement);
    const Int64 count = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    if (rc != SQLITE_ROW) {
        // The message is taken before finalizing, so the step's error is the one reported.
        const std::string message = errorText();
        sqlite3_finalize(statement);
        fail(message.c_str());
    }
    sqlite3_finalize(statement);
    // Counts above INT32_MAX are capped, as records are counted in int.
    return static_cast<int>(std::min<Int64>(count, INT32_MAX));
}

void TSQLiteDataSet::InternalOpen() {
    if (FDatabaseName.empty()) throw EDatabaseError(u"No database name given");
    // Exactly one of the two must be set: both empty or both given raises.
    if (FTableName.empty() == FSQL.empty()) throw EDatabaseError(u"Give either a table name or an SQL query");
    const std::string path = Utf16ToUtf8(FDatabaseName);
    // Never create a file.  A file that nobody may write is opened for
    // reading only, whoever runs the program.
    int flags = SQLITE_OPEN_READWRITE;
    struct stat info {};
    // No write bit for owner, group or others means read-only. If stat fails, as for a missing
    // file, flags stay READWRITE without CREATE, so the open fails instead of making a file.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        flags = SQLITE_OPEN_READONLY;
    // The connection is the data set's own and serves one thread: no mutex
    // around every column read.
    const int rc = sqlite3_open_v2(path.c_str(), &FDb, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        // Even a failed open can leave a handle in FDb carrying the error; fail reads its message
        // and the catch below closes it.
        if (rc != SQLITE_OK) fail();
        sqlite3_busy_timeout(FDb, FBusyTimeout);
        sqlite3_progress_handler(
            FDb, ProgressPeriod,
            [](void* self) { return ++static_cast<TSQLiteDataSet*>(self)->FProgress > StepBudget ? 1 : 0; },
            this);
        bool query = FTableName.empty();
        if (query) {
            // One statement that only reads; a trailing ";" is allowed.
            std::string sql = Utf16ToUtf8(FSQL);
            // Trailing blanks and semicolons go: "SELECT 1 ;\n" becomes "SELECT 1".
            while (!sql.empty() &&
                   (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';'))
                sql.pop_back();
            sqlite3_stmt* probe = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &probe, &tail) != SQLITE_OK) fail();
            // probe is null for text with no statement. Any text left in tail is a further
            // statement: "SELECT 1; DELETE FROM t" stops at the first and leaves the DELETE in
            // tail.
            const bool reads = probe && sqlite3_stmt_readonly(probe) && sqlite3_column_count(probe) > 0;
            sqlite3_finalize(probe);
            if (!reads || (tail && *tail)) fail("the query must be one statement that reads");
            // In parentheses the query serves as a subquery wherever a table name goes; FTable
            // stays empty because a query has no table to write to.
            FFrom = "(" + sql + ")";
            FTable.clear();
        } else {
            FTable = FFrom = quoteIdent(Utf16ToUtf8(FTableName));
        }

        // Preparing without stepping is enough to learn column names and declared types.
        sqlite3_stmt* columns = prepare("SELECT * FROM " + FFrom);
        const int columnCount = sqlite3_column_count(columns);
        for (int i = 0; i < columnCount; ++i) {
            const char* declared = sqlite3_column_decltype(columns, i);
            const char* name = sqlite3_column_name(columns, i);
            TFieldDef def;
            def.Name = Utf8ToUtf16(name ? name : "");
            // An expression of a query has no declared type: a wide string
            // that shows whatever it holds.
            def.DataType = query && !declared ? ftWideString : kindOfDeclared(declared);
            FieldDefs.push_back(def);
        }
        sqlite3_finalize(columns);

        FHasRowid = false;
        if (!query) {
            sqlite3_stmt* probe = nullptr;
            const std::string sql = "SELECT rowid FROM " + FFrom + " LIMIT 0";
            // This prepares only when the source has a rowid; tables declared WITHOUT ROWID fail
            // it and are read sequentially, and cannot be modified.
            FHasRowid = sqlite3_prepare_v2(FDb, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
            sqlite3_finalize(probe);
        }
        // Writing also needs the main database writable, which the read-only open above rules out.
        FCanModify = FHasRowid && sqlite3_db_readonly(FDb, "main") == 0;
        FCount = countRecords();

        if (FHasRowid) {
            const std::string select = "SELECT rowid, * FROM " + FFrom;
            // ?1 is the page size, ?2 the rows to skip, ?3 a known rowid to start after or before.
            FForwardStart = prepare(select + " ORDER BY rowid LIMIT ?1 OFFSET ?2");
            FForwardAfter = prepare(select + " WHERE rowid > ?3 ORDER BY rowid LIMIT ?1 OFFSET ?2");
            FBackwardEnd = prepare(select + " ORDER BY rowid DESC LIMIT ?1 OFFSET ?2");
            FBackwardBefore = prepare(select + " WHERE rowid < ?3 ORDER BY rowid DESC LIMIT ?1 OFFSET ?2");
        } else {
            // LIMIT -1 sets no limit; the statement keeps its place between reads and is stepped
            // on, or restarted at offset ?1.
            FSequential = prepare("SELECT * FROM " + FFrom + " LIMIT -1 OFFSET ?1");
            sqlite3_bind_int64(FSequential, 1, 0);
            FSequentialNext = 0;
        }
        // FAnchors maps record positions to rowids learned from earlier reads.
        FAnchors.clear();
    } catch (...) {
        // A failure after the connection opens releases the connection and any statement already
        // prepared, so a failed Open holds nothing.
        finalizeAll();
        throw;
    }
}

void TSQLiteDataSet::finalizeAll() {
    for (sqlite3_stmt** statement :
         {&FForwardStart, &FForwardAfter, &FBackwardEnd, &FBackwardBefore, &FSequential}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (FDb) sqlite3_close_v2(FDb);
    FDb = nullptr;
    FAnchors.clear();
    FCount = 0;
}

void TSQLiteDataSet::InternalClose() { finalizeAll(); }

void TSQLiteDataSet::resetReaders() {
    // Resetting ends each running statement so it holds no read on the file; the sequential offset
    // returns to 0 to match FSequentialNext.
    for (sqlite3_stmt* statement : {FForwardStart, FForwardAfter, FBackwardEnd, FBackwardBefore, FSequential})
        if (statement) sqlite3_reset(statement);
    if (FSequential) sqlite3_bind_int64(FSequential, 1, 0);
    FSequentialNext = 0;
}

void TSQLiteDataSet::InternalRefresh() {
    // Other connections may have changed rows, so known positions are dropped and the count read
    // again.
    resetReaders();
    FAnchors.clear();
    FCount = countRecords();
}

// ---- Reading ----

void TSQLiteDataSet::readRow(sqlite3_stmt* statement, int firstColumn, Variant* values) const {
    // firstColumn is 1 when the rowid is column 0; one value is written per field definition.
    const int fieldCount = static_cast<int>(FieldDefs.size());
    for (int i = 0; i < fieldCount; ++i) {
        const int column = firstColumn + i;
        const TFieldType kind = FieldDefs[i].DataType;
        switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER: {
                const Int64 n = sqlite3_column_int64(statement, column);
                // Only 0 and 1 in a BOOL column become Boolean; other integers become int when
                // they fit 32 bits, else a 64-bit value.
                if (kind == ftBoolean && (n == 0 || n == 1)) {
                    values[i] = Variant(n == 1);
                } else if (n >= INT32_MIN && n <= INT32_MAX) {
                    values[i] = Variant(static_cast<int>(n));
                } else {
                    values[i] = Variant(static_cast<long long>(n));
                }
                break;
            }
            case SQLITE_FLOAT:
                values[i] = Variant(sqlite3_column_double(statement, column));
                break;
            case SQLITE_TEXT: {
                const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
                const int bytes = sqlite3_column_bytes16(statement, column);
                // The byte count is halved to get UTF-16 units; a null pointer gives empty text.
                std::u16string_view view(text ? text : u"", text ? static_cast<std::size_t>(bytes) / 2 : 0);
                TDateTime date = 0;
                // Text in a date column that does not parse is kept as text, not lost.
                if (isDateKind(kind) && parseIso(view, date)) {
                    values[i] = Variant::FromDate(date);
                } else {
                    values[i] = Variant(view);
                }
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
                const int size = sqlite3_column_bytes(statement, column);
                WideString wide(static_cast<std::size_t>(size), u'\0');
                // Each byte becomes one character from 0 to 255; bindValue keeps the low byte of
                // each, so a blob written back stays the same.
                for (int k = 0; k < size; ++k) wide[k] = data[k];
                values[i] = Variant::FromString(std::move(wide), varString);
                break;
            }
            default:
                values[i] = Null();
                break;
        }
    }
}

void TSQLiteDataSet::InternalReadRecords(int First, int Count, Int64* Keys, Variant* Values) {
    const std::size_t width = FieldDefs.size();
    // keyColumn -1 means no rowid, so the key is the record's position, First + slot. A step error
    // resets the statement before throwing, so it is not left running.
    auto stepInto = [&](sqlite3_stmt* statement, int slot, int keyColumn) {
        const int rc = step(statement);
        if (rc == SQLITE_DONE) return false;
        if (rc != SQLITE_ROW) {
            const std::string message = errorText();
            sqlite3_reset(statement);
            fail(message.c_str());
        }
        Keys[slot] = keyColumn >= 0 ? sqlite3_column_int64(statement, keyColumn) : First + slot;
        readRow(statement, keyColumn + 1, Values + static_cast<std::size_t>(slot) * width);
        return true;
    };
    int filled = 0;
    bool backward = false;
    if (!FHasRowid) {
        // A read that starts where the last stopped steps on; any other start restarts at offset
        // First.
        if (First != FSequentialNext) {
            sqlite3_reset(FSequential);
            sqlite3_bind_int64(FSequential, 1, First);
            FSequentialNext = First;
        }
        while (filled < Count && stepInto(FSequential, filled, -1)) ++filled;
        FSequentialNext += filled;
        // A reader left open holds the file's shared lock; once the last
        // record is read it lets go, so other connections can write.
        if (filled < Count || FSequentialNext >= FCount) {
            sqlite3_reset(FSequential);
            sqlite3_bind_int64(FSequential, 1, 0);
            FSequentialNext = 0;
        }
    } else {
        // Start from the nearest record whose rowid is known, or from an end.
        const int last = First + Count - 1;
        // Example: FCount 100, First 90, Count 5: last is 94, skipForward 90, skipBackward 5, so
        // reading back from the end skips only 5 rows.
        Int64 skipForward = First, skipBackward = FCount - 1 - last;
        Int64 afterRowid = 0, beforeRowid = 0;
        bool afterKnown = false, beforeKnown = false;
        // The nearest anchor below First: with position 40 known and First 50, reading after its
        // rowid skips 50-40-1 = 9 rows.
        if (auto it = FAnchors.lower_bound(First); it != FAnchors.begin()) {
            --it;
            afterKnown = true;
            afterRowid = it->second;
            skipForward = First - it->first - 1;
        }
        // The nearest anchor above last is used only if it skips fewer rows than starting from the
        // end.
        if (auto it = FAnchors.upper_bound(last);
            it != FAnchors.end() && it->first - last - 1 < skipBackward) {
            beforeKnown = true;
            beforeRowid = it->second;
            skipBackward = it->first - last - 1;
        }
        // Ties read forward.
        const bool forward = skipForward <= skipBackward;
        backward = !forward;
        sqlite3_stmt* statement = forward ? (afterKnown ? FForwardAfter : FForwardStart)
                                          : (beforeKnown ? FBackwardBefore : FBackwardEnd);
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, Count);
        sqlite3_bind_int64(statement, 2, forward ? skipForward : skipBackward);
        if (forward && afterKnown) sqlite3_bind_int64(statement, 3, afterRowid);
        if (!forward && beforeKnown) sqlite3_bind_int64(statement, 3, beforeRowid);
        if (forward) {
            while (filled < Count && stepInto(statement, filled, 0)) ++filled;
        } else {
            // Backward rows arrive last first.
            while (filled < Count && stepInto(statement, Count - 1 - filled, 0)) ++filled;
        }
        // Reset right after the page, so the statement holds no read lock between reads.
        sqlite3_reset(statement);
        // Anchors are stored only for a full page; a short page means rows vanished and positions
        // may be off.
        if (filled == Count && Count > 0) {
            FAnchors[First] = Keys[0];
            FAnchors[last] = Keys[Count - 1];
        }
    }
    // Records that another connection deleted since the count read as empty.
    const int missingBegin = backward ? 0 : filled;
    for (int slot = missingBegin; slot < missingBegin + Count - filled; ++slot) {
        Keys[slot] = -1;
        for (std::size_t i = 0; i < width; ++i) Values[slot * width + i] = Null();
    }
}

int TSQLiteDataSet::InternalFindKey(Int64 Key) {
    // Without a rowid the key is the record's position, as stepInto assigns it.
    if (!FHasRowid) return Key >= 0 && Key < FCount ? static_cast<int>(Key) : -1;
    sqlite3_stmt* statement =
        prepare("SELECT (SELECT count(*) FROM " + FFrom + " WHERE rowid < ?1), EXISTS(SELECT 1 FROM " +
                FFrom + " WHERE rowid = ?1)");
    sqlite3_bind_int64(statement, 1, Key);
    int index = -1;
    if (step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 1))
        index = static_cast<int>(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return index;
}

// ---- Writing ----

void TSQLiteDataSet::bindValue(sqlite3_stmt* statement, int index, const Variant& value,
                               TFieldType kind) const {
    // Booleans are stored as 0 and 1, which readRow turns back into Boolean for BOOL columns.
    switch (value.VarType()) {
        case varEmpty:
        case varNull:
            sqlite3_bind_null(statement, index);
            break;
        case varBoolean:
            sqlite3_bind_int(statement, index, value.AsBoolean() ? 1 : 0);
            break;
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
            sqlite3_bind_int64(statement, index, value.AsInt64());
            break;
        case varSingle:
        case varDouble:
        case varCurrency:
            sqlite3_bind_double(statement, index, value.AsDouble());
            break;
        case varDate: {
            // Dates are stored as ISO text in the column's own form; a non-date column gets date
            // and time.
            const WideString text = isoText(value.AsDateTime(), isDateKind(kind) ? kind : ftDateTime);
            sqlite3_bind_text16(statement, index, text.data(), static_cast<int>(text.size() * 2),
                                SQLITE_TRANSIENT);
            break;
        }
        case varString: {
            const WideString& wide = value.StringValue();
            std::string bytes(wide.size(), '\0');
            // varString characters hold bytes 0 to 255, as readRow builds them; the low byte of
            // each is bound as a blob.
            for (std::size_t i = 0; i < wide.size(); ++i) bytes[i] = static_cast<char>(wide[i] & 0xFF);
            sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other variant is bound as UTF-16 text of its StringValue.
            const WideString& text = value.StringValue();
            sqlite3_bind_text16(statement, index, text.data(), static_cast<int>(text.size() * 2),
                                SQLITE_TRANSIENT);
            break;
        }
    }
}

void TSQLiteDataSet::rollback() {
    // With autocommit on no transaction is open, as when BEGIN itself failed, so there is nothing
    // to roll back.
    if (sqlite3_get_autocommit(FDb)) return;
    FProgress = 0;
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

int TSQLiteDataSet::InternalPost(int Index, Int64 Key, int, const Variant* Values,
                                 const std::vector<char>& Assigned) {
    if (!FCanModify) throw EDatabaseError(u"Cannot modify a read-only dataset");
    std::vector<int> columns;
    for (std::size_t i = 0; i < Assigned.size(); ++i)
        if (Assigned[i]) columns.push_back(static_cast<int>(i));
    // An edit that changed no field runs no statement.
    if (Index >= 0 && columns.empty()) return Index;

    std::string sql;
    if (Index >= 0) {
        sql = "UPDATE " + FTable + " SET ";
        for (std::size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + quoteIdent(Utf16ToUtf8(FieldDefs[columns[i]].Name)) + " = ?" +
                   std::to_string(i + 1);
        sql += " WHERE rowid = ?" + std::to_string(columns.size() + 1);
    } else if (columns.empty()) {
        // A new record with no assigned field takes each column's default.
        sql = "INSERT INTO " + FTable + " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            names += (i ? ", " : "") + quoteIdent(Utf16ToUtf8(FieldDefs[columns[i]].Name));
            marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql = "INSERT INTO " + FTable + " (" + names + ") VALUES (" + marks + ")";
    }

    // Readers hold no statement open across the write.
    resetReaders();
    // IMMEDIATE takes the write lock at once, so a busy database fails here, after the busy
    // timeout, before any row changes.
    execute("BEGIN IMMEDIATE");
    sqlite3_stmt* statement = nullptr;
    Int64 rowid = Key;
    try {
        statement = prepare(sql);
        for (std::size_t i = 0; i < columns.size(); ++i)
            bindValue(statement, static_cast<int>(i + 1), Values[columns[i]], FieldDefs[columns[i]].DataType);
        if (Index >= 0) sqlite3_bind_int64(statement, static_cast<int>(columns.size() + 1), Key);
        if (step(statement) != SQLITE_DONE) fail();
        // An edit of a record that another connection deleted is kept, not lost.
        if (Index >= 0 && sqlite3_changes(FDb) == 0) fail("the record was deleted by another connection");
        if (Index < 0) rowid = sqlite3_last_insert_rowid(FDb);
        sqlite3_finalize(statement);
        statement = nullptr;
        execute("COMMIT");
    } catch (...) {
        sqlite3_finalize(statement);
        rollback();
        throw;
    }
    // A write can shift positions, so all anchors are dropped.
    FAnchors.clear();
    if (Index >= 0) return Index;
    ++FCount;
    // The new record's position is found by its rowid; if it is not found, it is taken as last.
    const int index = InternalFindKey(rowid);
    return index >= 0 ? index : FCount - 1;
}

void TSQLiteDataSet::InternalDelete(int, Int64 Key) {
    if (!FCanModify) throw EDatabaseError(u"Cannot modify a read-only dataset");
    resetReaders();
    execute("BEGIN IMMEDIATE");
    sqlite3_stmt* statement = nullptr;
    int changes = 0;
    try {
        statement = prepare("DELETE FROM " + FTable + " WHERE rowid = ?1");
        sqlite3_bind_int64(statement, 1, Key);
        if (step(statement) != SQLITE_DONE) fail();
        changes = sqlite3_changes(FDb);
        sqlite3_finalize(statement);
        statement = nullptr;
        execute("COMMIT");
    } catch (...) {
        sqlite3_finalize(statement);
        rollback();
        throw;
    }
    FAnchors.clear();
    // changes is 0 when another connection already deleted the row; the count never drops below
    // zero.
    FCount = std::max(0, FCount - changes);
}

}  // namespace kiv
