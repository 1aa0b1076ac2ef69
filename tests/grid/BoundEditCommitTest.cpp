// Typing into a grid bound to a SQLite table and leaving the cell: the typed
// value reaches the record and, once posted, the table, whichever way the
// cell is left; a value the database refuses raises its error and leaves the
// table and the grid as they were, ready for another try.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editing/InplaceEditorList.h"
#include "grid/KivGridDataLink.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/data/DB.h"
#include "platform/data/SQLiteDataSet.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/data/SQLiteConnection.h"

namespace kiv {
namespace {

// Five items (name, qty, price) in a table whose qty stays below 1000; one
// title row above the body, so record k is grid row k.
class BoundEditCommitTest : public test::GridTest<> {
public:
    BoundEditCommitTest() : GridTest(test::GridHost::Form, 600, 400) {}

    void shapeGrid() override {
        grid->SetBounds(0, 0, 580, 380);
        grid->SetCols(3);
        const char16_t* names[] = {u"name", u"qty", u"price"};
        for (int c = 0; c < 3; ++c) grid->GetColumns(c)->SetFieldName(names[c]);
    }

    void SetUp() override {
        GridTest::SetUp();
        path = dir.NativeFile("items.db");
        db = std::make_unique<test::SQLiteConnection>(path);
        db->Exec("CREATE TABLE items (name TEXT, qty INTEGER CHECK (qty < 1000), price REAL)");
        db->Exec(
            "INSERT INTO items VALUES ('梨', 5, 3.0), ('苹果', 3, 2.5), ('桃', 2, 4.5), "
            "('杏', 4, 0.75), ('李', 1, 1.25)");
        data = std::make_unique<TSQLiteDataSet>();
        data->SetDatabaseName(Utf8ToUtf16(path));
        data->SetTableName(u"items");
        data->SetBusyTimeout(200);
        source.SetDataSet(data.get());
        grid->SetTitleRows(1);
        grid->SetDataSource(&source);
        data->Open();
        grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    }

    void TearDown() override {
        grid.reset();
        data.reset();
        db.reset();
        GridTest::TearDown();
    }

    // What the table holds, read through a connection of the test's own.
    std::string stored(const char* Column, int RecNo) {
        return db->Scalar(std::string("SELECT ") + Column +
                          " FROM items WHERE rowid = " + std::to_string(RecNo));
    }
    std::string text(int Row, int Col) { return Utf16ToUtf8(grid->GetCellText(Row, Col)); }

    // Focuses a cell and types Text into it, as a user does.
    void typeInto(int Row, int Col, const char16_t* Text) {
        grid->SetFocusCell(Row, Col);
        grid->SetFocus();
        TestInput::Pump();
        TestInput::TypeText(Text);
    }
    void click(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        TestInput::Click(grid->GetHandle(), TPoint{r.Left + 5, r.Top + 5});
    }

    test::TempDir dir;
    std::string path;
    std::unique_ptr<test::SQLiteConnection> db;
    std::unique_ptr<TSQLiteDataSet> data;
    TDataSource source{nullptr};
};

TEST_F(BoundEditCommitTest, TypedValueReachesTheTableWhicheverWayTheCellIsLeft) {
    struct Case {
        const char* name;
        int recNo;
        int col;
        const char16_t* typed;
        std::function<void()> leave;
        const char* column;
        const char* stored;
    };
    const Case cases[] = {
        {"number, Enter", 2, 1, u"55", [] { TestInput::KeyPress(VK_RETURN); }, "qty", "55"},
        {"number, Down", 1, 1, u"12", [] { TestInput::KeyPress(VK_DOWN); }, "qty", "12"},
        {"text, Tab to the next column of the record", 3, 0, u"柚子", [] { TestInput::KeyPress(VK_TAB); },
         "name", "柚子"},
        {"float, Tab past the row's end", 4, 2, u"7.25", [] { TestInput::KeyPress(VK_TAB); }, "price",
         "7.25"},
        {"text, a click on another record", 5, 0, u"Plum", [&] { click(1, 2); }, "name", "Plum"},
        {"number, PostDataSet with the editor open", 3, 1, u"321", [&] { grid->PostDataSet(); }, "qty",
         "321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        typeInto(c.recNo, c.col, c.typed);
        ASSERT_TRUE(grid->GetEditorMode());
        ASSERT_EQ(Utf16ToUtf8(grid->GetInplaceEditor()->GetText()), Utf16ToUtf8(c.typed));
        ASSERT_EQ(data->GetState(), dsEdit);
        c.leave();
        // Leaving the cell within its record keeps the record open; the
        // record is posted when it is left or posted.
        grid->PostDataSet();
        EXPECT_EQ(data->GetState(), dsBrowse);
        EXPECT_EQ(stored(c.column, c.recNo), c.stored);
        EXPECT_EQ(text(c.recNo, c.col), c.stored);
    }
    // A fresh data set on the file reads what the grid wrote.
    TSQLiteDataSet fresh;
    fresh.SetDatabaseName(Utf8ToUtf16(path));
    fresh.SetTableName(u"items");
    fresh.Open();
    fresh.MoveBy(1);
    EXPECT_EQ(Utf16ToUtf8(fresh.FieldByName(u"qty")->GetAsString()), "55");
}

// A value the table's constraint refuses: the post raises the database's
// error, the table keeps its value, the focus stays on the record, Esc gives
// the record back and a value the table takes is stored.
TEST_F(BoundEditCommitTest, RefusedValueLeavesTableAndGridAsTheyWere) {
    typeInto(2, 1, u"5000");
    {
        // The loop that handled the key reports the database's error.
        test::ReportedErrors reported;
        TestInput::KeyPress(VK_RETURN);
        TestInput::Pump();
        ASSERT_EQ(reported.Texts().size(), 1u);
        EXPECT_NE(reported.Texts()[0].find("CHECK constraint failed"), std::string::npos) << reported.Texts()[0];
    }
    EXPECT_EQ(stored("qty", 2), "3");
    EXPECT_EQ(grid->GetRow(), 2) << "the focus stays on the record that was refused";
    EXPECT_EQ(data->GetRecNo(), 2);
    EXPECT_EQ(data->GetState(), dsEdit);
    EXPECT_FALSE(data->ControlsDisabled());

    grid->SetFocus();
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(data->GetState(), dsBrowse);
    EXPECT_EQ(text(2, 1), "3");
    EXPECT_EQ(stored("qty", 2), "3");

    typeInto(2, 1, u"500");
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(data->GetState(), dsBrowse);
    EXPECT_EQ(stored("qty", 2), "500");
    EXPECT_EQ(text(2, 1), "500");
    EXPECT_EQ(grid->GetRow(), 3);
}

// A key the quantity refuses, used to open its editor, changes nothing: the
// editor keeps the field's value, Enter writes nothing and the table keeps it
// (it used to open empty and store NULL).  A key the field takes replaces it.
TEST_F(BoundEditCommitTest, RefusedOpeningKeyKeepsTheStoredValue) {
    struct Case {
        const char* name;
        int recNo;
        int col;
        const char16_t* typed;
        const char* column;
        const char* stored;
    };
    const Case cases[] = {
        {"letters into the integer quantity", 4, 1, u"abc", "qty", "4"},
        {"a letter into the float price", 1, 2, u"x", "price", "3.0"},
        {"a digit replaces the quantity", 5, 1, u"7", "qty", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRect r = grid->GetCellRect(c.recNo, c.col);
        TestInput::Click(grid->GetHandle(), TPoint{r.Left + 5, r.Top + 5});
        TestInput::TypeText(c.typed);
        TestInput::KeyPress(VK_RETURN);
        grid->PostDataSet();
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(data->GetState(), dsBrowse);
        EXPECT_EQ(stored(c.column, c.recNo), c.stored);
        EXPECT_EQ(db->Scalar(std::string("SELECT typeof(") + c.column + ") FROM items WHERE rowid = " +
                             std::to_string(c.recNo)),
                  c.col == 1 ? "integer" : "real");
    }
}

// A text typed and then typed back to the field's own writes nothing: the
// record stays unmodified and leaving it stores nothing.
TEST_F(BoundEditCommitTest, TextTypedBackLeavesTheRecordUnmodified) {
    grid->SetMoveDirEnter(mdNone);
    typeInto(2, 0, u"苹果x");
    TestInput::KeyPress(VK_BACK);
    ASSERT_EQ(Utf16ToUtf8(grid->GetInplaceEditor()->GetText()), "苹果");
    EXPECT_TRUE(grid->GetDataLink()->GetModified()) << "marked by the keys that made the text differ";
    TestInput::KeyPress(VK_RETURN);
    EXPECT_FALSE(grid->GetEditorMode());
    EXPECT_FALSE(data->GetModified());
    grid->PostDataSet();
    EXPECT_EQ(data->GetState(), dsBrowse);
    EXPECT_EQ(stored("name", 2), "苹果");
}

}  // namespace
}  // namespace kiv
