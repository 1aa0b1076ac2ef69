// TSQLiteDataSet on databases made in a scratch folder through libsqlite3:
// field kinds, reading order, round trips, writes of assigned fields only,
// read-only cases, bad files, failed posts that keep the edit, the bounded
// record cache under a million-record buffer window, and statements without
// end stopped at open.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/TempDir.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/data/SQLiteDataSet.h"
#include "tests/platform/data/SQLiteConnection.h"
#include "tests/support/LimitedChild.h"

using namespace kiv;

namespace {

using Connection = test::SQLiteConnection;

// Reads the whole file as bytes. A missing file gives an empty string, because the stream fails
// and the iterator starts at its end.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a fresh folder whose test.db holds people inserted as ids 30, 10 and 20. Since id
// is INTEGER PRIMARY KEY it is the rowid, so rowid order is 10, 20, 30. The data set is pointed at
// the file and table but left closed, so tests can change settings before Open.
class SQLiteFixture : public ::testing::Test {
public:
    void SetUp() override {
        Path = Dir.NativeFile("test.db");
        // The test's own connection stays open beside the data set's. Through it, tests read what
        // was written and hold locks against the data set.
        Db = std::make_unique<Connection>(Path);
        Db->Exec(
            "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL, big BIGINT, born DATE, "
            "seen DATETIME, alarm TIME, active BOOLEAN, salary MONEY, score REAL, photo IMAGE, data BLOB, "
            "notes MEMO);"
            "INSERT INTO people (id, name, big) VALUES (30, '三十', 1), (10, '十', 2), (20, '二十', 3);");
        Data.SetDatabaseName(Utf8ToUtf16(Path));
        Data.SetTableName(u"people");
    }
    TField* field(const char16_t* name) { return Data.FieldByName(name); }

    test::TempDir Dir;
    std::string Path;
    std::unique_ptr<Connection> Db;
    TSQLiteDataSet Data;
};

}  // namespace

// ---- Opening and reading ----

TEST_F(SQLiteFixture, FieldKindsComeFromDeclaredTypes) {
    // The mapping: INT to integer; CHAR and TEXT names to wide string; CLOB and MEMO to memo; BLOB
    // and a column with no type (g) to blob; GRAPHIC and PICTURE to graphic; DOUBLE, FLOAT and
    // NUMERIC to float; BOOL to boolean; TIMESTAMP to date-time.
    Db->Exec(
        "CREATE TABLE kinds (a INT, b VARCHAR(10), c NCHAR, d TEXT, e CLOB, f BLOB, g, h GRAPHIC, i PICTURE, "
        "j DOUBLE PRECISION, k FLOAT, l NUMERIC, m CURRENCY, n BOOL, o TIMESTAMP, p DATE, q TIME, r MEMO)");
    Data.SetTableName(u"kinds");
    Data.Open();
    const TFieldType expected[] = {ftInteger,  ftWideString, ftWideString, ftWideString, ftMemo,  ftBlob,
                                   ftBlob,     ftGraphic,    ftGraphic,    ftFloat,      ftFloat, ftFloat,
                                   ftCurrency, ftBoolean,    ftDateTime,   ftDate,       ftTime,  ftMemo};
    ASSERT_EQ(Data.GetFieldCount(), 18);
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(Utf16ToUtf8(Data.GetFields(i)->GetFieldName()));
        EXPECT_EQ(Data.GetFields(i)->GetDataType(), expected[i]);
    }
}

// The rows were inserted as 30, 10, 20 but come back as 10, 20, 30. Open already knows the count
// of 3 yet has cached no record.
TEST_F(SQLiteFixture, RecordsComeInRowidOrderAndOpenFetchesNone) {
    Data.Open();
    EXPECT_EQ(Data.GetRecordCount(), 3);
    EXPECT_EQ(Data.GetCachedRecordCount(), 0);
    EXPECT_TRUE(Data.GetCanModify());
    std::vector<WideString> names;
    for (Data.First(); !Data.GetEof(); Data.Next()) names.push_back(field(u"name")->GetAsString());
    EXPECT_EQ(names, (std::vector<WideString>{u"十", u"二十", u"三十"}));
}

// Every kind is written in one Post and checked twice: in the file through the other connection,
// and through the data set after reopening. The widest cases are the largest 64-bit integer and a
// name with a character that needs a surrogate pair in UTF-16.
TEST_F(SQLiteFixture, ValuesRoundTrip) {
    Data.Open();
    Data.Edit();
    field(u"name")->SetAsString(u"中文名字 𠀀");
    field(u"big")->SetAsLargeInt(INT64_C(9223372036854775807));
    field(u"born")->SetAsString(u"1999-12-31");
    field(u"seen")->SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 0));
    field(u"alarm")->SetAsString(u"07:30:00");
    field(u"active")->SetAsBoolean(true);
    field(u"salary")->SetAsCurrency(Currency(1234.5678));
    field(u"score")->SetAsFloat(0.1);
    field(u"notes")->SetAsString(u"备注\r\nline");
    auto* blob = dynamic_cast<TBlobField*>(field(u"data"));
    blob->SetBytes(std::string("\0\x01\xFF\x80zz", 6));
    Data.Post();

    EXPECT_EQ(Db->Scalar("SELECT big FROM people WHERE id = 10"), "9223372036854775807");
    EXPECT_EQ(Db->Scalar("SELECT born FROM people WHERE id = 10"), "1999-12-31");
    EXPECT_EQ(Db->Scalar("SELECT seen FROM people WHERE id = 10"), "2024-02-29 23:59:58");
    EXPECT_EQ(Db->Scalar("SELECT alarm FROM people WHERE id = 10"), "07:30:00");
    EXPECT_EQ(Db->Scalar("SELECT active FROM people WHERE id = 10"), "1");
    // The blob holds a zero byte, so it is checked by its storage type and length rather than as
    // text.
    EXPECT_EQ(Db->Scalar("SELECT typeof(data) || length(data) FROM people WHERE id = 10"), "blob6");

    // Closing and reopening drops what the data set held, so the reads below come from the file.
    Data.Close();
    Data.Open();
    EXPECT_EQ(field(u"name")->GetAsString(), u"中文名字 𠀀");
    EXPECT_EQ(field(u"big")->GetAsLargeInt(), INT64_C(9223372036854775807));
    EXPECT_EQ(field(u"born")->GetAsDateTime(), EncodeDate(1999, 12, 31));
    EXPECT_EQ(field(u"seen")->GetDisplayText(), u"2024-02-29 23:59:58");
    EXPECT_EQ(field(u"alarm")->GetEditText(), u"07:30:00");
    EXPECT_TRUE(field(u"active")->GetAsBoolean());
    EXPECT_EQ(field(u"active")->GetValue().VarType(), varBoolean);
    EXPECT_EQ(field(u"salary")->GetAsCurrency(), Currency(1234.5678));
    EXPECT_EQ(field(u"score")->GetAsFloat(), 0.1);
    EXPECT_EQ(field(u"notes")->GetAsString(), u"备注\r\nline");
    EXPECT_EQ(dynamic_cast<TBlobField*>(field(u"data"))->GetBytes(), std::string("\0\x01\xFF\x80zz", 6));
}

// The file holds values of the wrong kind for their columns, and the data set reads them as they
// are, as text and as a double. After only name is changed, Post leaves big and born untouched, so
// both keep their storage class.
TEST_F(SQLiteFixture, PostWritesOnlyAssignedFieldsAndKeepsValuesOfAnotherKind) {
    Db->Exec("UPDATE people SET big = 'not a number', born = 12.5 WHERE id = 10");
    Data.Open();
    EXPECT_EQ(field(u"big")->GetAsString(), u"not a number");
    EXPECT_EQ(field(u"born")->GetValue().VarType(), varDouble);
    Data.Edit();
    field(u"name")->SetAsString(u"renamed");
    Data.Post();
    EXPECT_EQ(Db->Scalar("SELECT typeof(big) || ':' || big FROM people WHERE id = 10"), "text:not a number");
    EXPECT_EQ(Db->Scalar("SELECT typeof(born) || ':' || born FROM people WHERE id = 10"), "real:12.5");
    EXPECT_EQ(Db->Scalar("SELECT name FROM people WHERE id = 10"), "renamed");
}

// The table and column names contain quote characters, and the value carries SQL. Both must arrive
// literally: the value is stored as written, and people still has its 3 rows.
TEST_F(SQLiteFixture, NamesAreQuotedAndValuesBound) {
    Db->Exec("CREATE TABLE \"odd \"\"name\" (\"a'b\" TEXT)");
    Data.SetTableName(u"odd \"name");
    Data.Open();
    Data.Append();
    field(u"a'b")->SetAsString(u"x'); DROP TABLE people; --");
    Data.Post();
    EXPECT_EQ(Db->Scalar("SELECT \"a'b\" FROM \"odd \"\"name\""), "x'); DROP TABLE people; --");
    EXPECT_EQ(Db->Scalar("SELECT count(*) FROM people"), "3");
}

// Appending id 15 places the record between 10 and 20, so after Post the cursor is on it as record
// 2 of 4. Insert without an id gets rowid 31, one past the largest, 30, and becomes record 5.
// Deleting the first record (10) leaves the cursor on 15.
TEST_F(SQLiteFixture, InsertAndDeleteFollowTheRowidOrder) {
    Data.Open();
    Data.Append();
    field(u"id")->SetAsInteger(15);
    field(u"name")->SetAsString(u"十五");
    Data.Post();
    EXPECT_EQ(Data.GetRecordCount(), 4);
    EXPECT_EQ(Data.GetRecNo(), 2);
    EXPECT_EQ(field(u"name")->GetAsString(), u"十五");
    Data.Insert();
    field(u"name")->SetAsString(u"new");
    Data.Post();
    EXPECT_EQ(Data.GetRecNo(), 5);
    EXPECT_EQ(field(u"id")->GetAsInteger(), 31);
    Data.First();
    Data.Delete();
    EXPECT_EQ(Data.GetRecordCount(), 4);
    EXPECT_EQ(field(u"name")->GetAsString(), u"十五");
    EXPECT_EQ(Db->Scalar("SELECT count(*) FROM people"), "4");
}

// A row added by the other connection is not counted until Refresh. The cursor stays on id 20,
// which moves from record 2 to 3 because id 1 now comes first.
TEST_F(SQLiteFixture, RefreshCountsAgainAndKeepsTheRecord) {
    Data.Open();
    Data.Next();
    EXPECT_EQ(field(u"id")->GetAsInteger(), 20);
    Db->Exec("INSERT INTO people (id, name) VALUES (1, 'one')");
    EXPECT_EQ(Data.GetRecordCount(), 3);
    Data.Refresh();
    EXPECT_EQ(Data.GetRecordCount(), 4);
    EXPECT_EQ(field(u"id")->GetAsInteger(), 20);
    EXPECT_EQ(Data.GetRecNo(), 3);
}

TEST_F(SQLiteFixture, BookmarksFollowTheirRecord) {
    Data.Open();
    Data.Last();
    const TBookmark mark = Data.GetBookmark();
    Data.First();
    Data.GotoBookmark(mark);
    EXPECT_EQ(field(u"id")->GetAsInteger(), 30);
}

// There are 20000 rows, and v equals the rowid, so record i reads i + 1. A link asking for a
// million buffers jumps between both ends and then walks every third record. The cache must stay
// at 4096 records or fewer, and active record 0 leaves the data set on record 1.
TEST_F(SQLiteFixture, MillionBufferWindowReadsBothEndsWithABoundedCache) {
    Db->Exec("CREATE TABLE n (v INTEGER)");
    Db->Exec(
        "BEGIN; WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
        "INSERT INTO n (v) SELECT x FROM c; COMMIT;");
    Data.SetTableName(u"n");
    Data.Open();
    TDataSource source(nullptr);
    source.SetDataSet(&Data);
    TDataLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(1000000);
    for (int i : {19999, 0, 10000, 19998, 1, 12345, 19999}) {
        link.SetActiveRecord(i);
        EXPECT_EQ(field(u"v")->GetAsInteger(), i + 1);
    }
    for (int i = 0; i < 20000; i += 3) {
        link.SetActiveRecord(i);
        ASSERT_EQ(field(u"v")->GetAsInteger(), i + 1);
    }
    link.SetActiveRecord(0);
    EXPECT_LE(Data.GetCachedRecordCount(), 4096);
    EXPECT_EQ(Data.GetRecNo(), 1);
}

// ---- Read-only cases ----

TEST_F(SQLiteFixture, ReadOnlyCases) {
    // Three ways of being read-only: a query, a table without a rowid, and a file without write
    // permission.
    struct Case {
        const char* name;
        std::function<void(SQLiteFixture&)> setUp;
    };
    const Case cases[] = {
        {"query",
         [](SQLiteFixture& f) {
             f.Data.SetTableName(u"");
             f.Data.SetSQL(u"SELECT name, big * 2 AS twice FROM people ORDER BY id DESC;");
         }},
        {"table without rowid",
         [](SQLiteFixture& f) {
             f.Db->Exec(
                 "CREATE TABLE w (k TEXT PRIMARY KEY, v INT) WITHOUT ROWID; INSERT INTO w VALUES ('a', 1)");
             f.Data.SetTableName(u"w");
         }},
        {"read-only file", [](SQLiteFixture& f) { ::chmod(f.Path.c_str(), 0444); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first resets the fixture (closed, no SQL, table people, file writable) before
        // applying its own change, so no case inherits the one before.
        Data.Close();
        Data.SetSQL(u"");
        Data.SetTableName(u"people");
        ::chmod(Path.c_str(), 0644);
        c.setUp(*this);
        // The bytes taken before Open are compared at the end, showing that opening and the
        // refused writes leave the file unchanged.
        const std::string before = fileBytes(Path);
        Data.Open();
        EXPECT_FALSE(Data.GetCanModify());
        // The first field refuses changes as well, not only the set.
        EXPECT_FALSE(Data.GetFields(0)->GetCanModify());
        EXPECT_GE(Data.GetRecordCount(), 1);
        EXPECT_FALSE(Data.GetFields(0)->GetAsString().empty());
        EXPECT_THROW(Data.Edit(), EDatabaseError);
        EXPECT_THROW(Data.Append(), EDatabaseError);
        EXPECT_THROW(Data.Delete(), EDatabaseError);
        EXPECT_EQ(fileBytes(Path), before);
    }
    ::chmod(Path.c_str(), 0644);
}

// Last reads the query to its end. With busy_timeout 0 the other connection does not wait, so
// Exec's check would fail if the data set still held the database. Refresh then counts the new
// row.
TEST_F(SQLiteFixture, QueryReadToItsEndLetsOtherConnectionsWrite) {
    Data.SetTableName(u"");
    Data.SetSQL(u"SELECT name FROM people");
    Data.Open();
    Data.Last();
    EXPECT_FALSE(field(u"name")->GetAsString().empty());
    Db->Exec("PRAGMA busy_timeout = 0");
    Db->Exec("INSERT INTO people (name) VALUES ('written')");
    Data.Refresh();
    EXPECT_EQ(Data.GetRecordCount(), 4);
}

// The expression column has no declared type, so it comes as a wide string, yet it reads as the
// integer 2. Under DESC the first row is id 30, whose big of 1 doubles to 2, and the last is id
// 10.
TEST_F(SQLiteFixture, QueryReadsInItsOwnOrderWithExpressionColumns) {
    Data.SetTableName(u"");
    Data.SetSQL(u"SELECT name, big * 2 AS twice FROM people ORDER BY id DESC");
    Data.Open();
    EXPECT_EQ(field(u"twice")->GetDataType(), ftWideString);
    EXPECT_EQ(field(u"twice")->GetAsInteger(), 2);
    Data.Last();
    EXPECT_EQ(field(u"name")->GetAsString(), u"十");
    Data.First();
    EXPECT_EQ(field(u"name")->GetAsString(), u"三十");
}

// ---- Bad files ----

TEST_F(SQLiteFixture, BadFilesFailAtOpenNamingTheFileAndLeaveItAlone) {
    struct Case {
        const char* name;
        std::string file;
        std::string content;  // empty: no file at all
        const char* message;
    };
    std::string damaged = fileBytes(Path);
    // The test's connection is closed before the filler table is written through a short-lived
    // second one, so no connection of the test is open on the file while it is copied.
    Db.reset();
    {
        Connection big(Path);
        // Two thousand rows of 200-character text spread the table well past the first 4096 bytes.
        // The damage begins after those bytes, keeping SQLite's file header intact, and overwrites
        // every seventh byte from there on.
        big.Exec(
            "BEGIN; CREATE TABLE filler (v TEXT); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
            "FROM c "
            "WHERE x < 2000) INSERT INTO filler SELECT printf('%0200d', x) FROM c; COMMIT;");
    }
    damaged = fileBytes(Path);
    for (std::size_t i = 4096 + 100; i < damaged.size(); i += 7) damaged[i] = static_cast<char>(0xA5);
    const Case cases[] = {
        {"missing file", Dir.NativeFile("missing.db"), "", "unable to open database file"},
        {"not a database", Dir.NativeFile("text.db"), std::string(4096, 'x'), "file is not a database"},
        {"damaged", Dir.NativeFile("damaged.db"), damaged, "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty content writes no file, so the missing case also checks that a failed Open does
        // not create one.
        if (!c.content.empty()) std::ofstream(c.file, std::ios::binary) << c.content;
        TSQLiteDataSet data;
        data.SetDatabaseName(Utf8ToUtf16(c.file));
        // The damaged copy is opened on filler, the table whose rows the damage falls among.
        data.SetTableName(std::string(c.name) == "damaged" ? u"filler" : u"people");
        try {
            data.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError& e) {
            // The message must carry both SQLite's error text and the file's path.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
        EXPECT_FALSE(data.GetActive());
        if (c.content.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.file));
        } else {
            EXPECT_EQ(fileBytes(c.file), c.content);
        }
    }
}

// ---- Failed posts ----

TEST_F(SQLiteFixture, NotNullViolationKeepsTheInsert) {
    // name is NOT NULL, so an insert setting only big fails. The set stays in insert state with 77
    // kept and nothing written. Once a name is given, the same Post succeeds and the count reaches
    // 4.
    Data.Open();
    Data.Append();
    field(u"big")->SetAsInteger(77);
    try {
        Data.Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NOT NULL constraint failed"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Data.GetState(), dsInsert);
    EXPECT_EQ(field(u"big")->GetAsInteger(), 77);
    EXPECT_EQ(Db->Scalar("SELECT count(*) FROM people"), "3");
    field(u"name")->SetAsString(u"given");
    Data.Post();
    EXPECT_EQ(Db->Scalar("SELECT big FROM people WHERE name = 'given'"), "77");
    EXPECT_EQ(Data.GetRecordCount(), 4);
}

TEST_F(SQLiteFixture, LockHeldByAnotherConnectionKeepsTheEdit) {
    // The other connection's exclusive transaction makes Post fail with "database is locked" after
    // the 200 ms timeout. The edit survives, the file keeps the old name until COMMIT, and a
    // second Post then writes it.
    Data.SetBusyTimeout(200);
    EXPECT_EQ(Data.GetBusyTimeout(), 200);
    Data.Open();
    Data.Edit();
    field(u"name")->SetAsString(u"waiting");
    Db->Exec("BEGIN EXCLUSIVE");
    try {
        Data.Post();
        ADD_FAILURE() << "posted";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("database is locked"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Data.GetState(), dsEdit);
    EXPECT_EQ(field(u"name")->GetAsString(), u"waiting");
    Db->Exec("COMMIT");
    EXPECT_EQ(Db->Scalar("SELECT name FROM people WHERE id = 10"), "十");
    Data.Post();
    EXPECT_EQ(Db->Scalar("SELECT name FROM people WHERE id = 10"), "waiting");
}

// Another connection deletes the row for id 10 under the edit. Post raises, and the set keeps edit
// state and the typed name.
TEST_F(SQLiteFixture, EditOfARecordDeletedElsewhereIsKept) {
    Data.Open();
    Data.Edit();
    field(u"name")->SetAsString(u"kept");
    Db->Exec("DELETE FROM people WHERE id = 10");
    EXPECT_THROW(Data.Post(), EDatabaseError);
    EXPECT_EQ(Data.GetState(), dsEdit);
    EXPECT_EQ(field(u"name")->GetAsString(), u"kept");
}

// Table and database names raise while the set is open. Open raises when both a table and SQL are
// given, and for a statement that is not a query. DELETE never runs, as the count of 3 shows, and
// the file's journal mode is left as delete.
TEST_F(SQLiteFixture, SettingsChangeOnlyWhileClosed) {
    Data.Open();
    EXPECT_THROW(Data.SetTableName(u"other"), EDatabaseError);
    EXPECT_THROW(Data.SetDatabaseName(u"other"), EDatabaseError);
    Data.Close();
    Data.SetSQL(u"SELECT 1");
    EXPECT_THROW(Data.Open(), EDatabaseError);  // both a table and a query
    Data.SetTableName(u"");
    Data.SetSQL(u"DELETE FROM people");
    EXPECT_THROW(Data.Open(), EDatabaseError);
    EXPECT_EQ(Db->Scalar("SELECT count(*) FROM people"), "3");
    EXPECT_EQ(Db->Scalar("PRAGMA journal_mode"), "delete");
}

// ---- Statements without end ----

// A view or a query whose rows never end (or are far too many to count) is
// stopped at open with a clear error, in a child held to 1 GB and 5 s; the
// data set stays closed and opens a real table afterwards.
TEST_F(SQLiteFixture, StatementsWithoutEndAreStoppedAndTheDataSetStaysClosed) {
    // The view counts without end. Table n holds 1000 rows, so joining four copies gives 1000^4 =
    // 10^12 rows.
    Db->Exec(
        "CREATE VIEW endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x "
        "FROM "
        "c;"
        "CREATE TABLE n (v INTEGER);"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) INSERT INTO n SELECT "
        "x "
        "FROM c;");
    struct Case {
        const char* name;
        const char16_t* table;
        const char16_t* sql;
    };
    const Case cases[] = {
        {"a recursive view by name", u"endless", u""},
        {"a query of the view", u"", u"SELECT x * 2 FROM endless WHERE x > 0"},
        {"a table multiplied by itself four times", u"", u"SELECT a.v FROM n a, n b, n c, n d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The step records the error text and whether the set stayed active. It then reopens on
        // people and adds the record count.
        const test::TLimitedRun run = test::RunLimited([&] {
            TSQLiteDataSet data;
            data.SetDatabaseName(Utf8ToUtf16(Path));
            data.SetTableName(c.table);
            data.SetSQL(c.sql);
            std::string report;
            try {
                data.Open();
                report = "opened";
            } catch (const EDatabaseError& e) {
                report = e.what();
            }
            report += data.GetActive() ? " | active" : " | closed";
            data.SetTableName(u"people");
            data.SetSQL(u"");
            data.Open();
            return report + " | then " + std::to_string(data.GetRecordCount());
        });
        // The child must have finished, not been stopped. Its answer must name the stopped
        // statement and the file path, show the set closed, and count 3 people afterwards.
        ASSERT_EQ(run.End, test::TLimitedRun::TEnd::Finished) << run.Describe();
        EXPECT_NE(run.Answer.find("the statement was stopped"), std::string::npos) << run.Answer;
        EXPECT_NE(run.Answer.find(Path), std::string::npos) << run.Answer;
        EXPECT_NE(run.Answer.find(" | closed | then 3"), std::string::npos) << run.Answer;
    }
}
