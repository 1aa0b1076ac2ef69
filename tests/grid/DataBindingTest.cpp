// A grid bound to a data set, on an in-memory and on a SQLite data set: the
// row layout for the record count, columns from fields, record indexes of
// positions, field texts both ways, moving and posting, failures that leave
// the grid working, and the bound steps of sorting, filtering and moving.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/InplaceEditorList.h"
#include "grid/KivGridDataLink.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/data/SQLiteDataSet.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/data/SQLiteConnection.h"

namespace kiv {
namespace {

std::string u8(const WideString& Text) { return Utf16ToUtf8(Text); }

using Connection = test::SQLiteConnection;

enum class Kind { Memory, SQLite };

struct Record {
    const char* Name;
    int Qty;
    double Price;
    bool Paid;
};

const std::vector<Record> kOrders = {
    {"苹果", 3, 2.5, true}, {"香蕉", 1, 1.25, false}, {"梨", 5, 3.0, true},
    {"桃", 2, 4.5, false},  {"杏", 4, 0.75, true},
};

// A data set of orders (name, qty, price, paid) of either kind, with its data source.
class Orders {
public:
    Orders(Kind K, const std::vector<Record>& Records, const std::string& Path) : kind(K), path(Path) {
        if (kind == Kind::Memory) {
            auto memory = std::make_unique<TMemoryDataSet>();
            memory->AddFieldDef(u"name", ftWideString, 40);
            memory->AddFieldDef(u"qty", ftInteger);
            memory->AddFieldDef(u"price", ftFloat);
            memory->AddFieldDef(u"paid", ftBoolean);
            memory->Open();
            for (const Record& r : Records)
                memory->AppendRecord(
                    {Variant(Utf8ToUtf16(r.Name)), Variant(r.Qty), Variant(r.Price), Variant(r.Paid)});
            memory->Close();
            data = std::move(memory);
        } else {
            db = std::make_unique<Connection>(path);
            db->Run("CREATE TABLE orders (name TEXT, qty INTEGER, price REAL, paid BOOLEAN)");
            for (const Record& r : Records)
                db->Run(std::string("INSERT INTO orders VALUES ('") + r.Name + "', " + std::to_string(r.Qty) +
                        ", " + std::to_string(r.Price) + ", " + (r.Paid ? "1" : "0") + ")");
            auto sqlite = std::make_unique<TSQLiteDataSet>();
            sqlite->SetDatabaseName(Utf8ToUtf16(path));
            sqlite->SetTableName(u"orders");
            sqlite->SetBusyTimeout(200);
            data = std::move(sqlite);
        }
        source.SetDataSet(data.get());
    }
    // The stored qty of a record, read back outside the data set.
    std::string StoredQty(int RecNo) {
        if (kind == Kind::SQLite)
            return db->Scalar("SELECT qty FROM orders ORDER BY rowid LIMIT 1 OFFSET " +
                              std::to_string(RecNo - 1));
        TBookmark mark = data->GetBookmark();
        data->First();
        data->MoveBy(RecNo - 1);
        const std::string qty = u8(data->FieldByName(u"qty")->GetAsString());
        data->GotoBookmark(mark);
        return qty;
    }

    Kind kind;
    std::string path;
    std::unique_ptr<Connection> db;
    std::unique_ptr<TDataSet> data;
    TDataSource source{nullptr};
};

// A link of the test's own that counts what the data set tells it.
class CountingLink : public TDataLink {
public:
    int Scrolled = 0, Changed = 0;

protected:
    void DataSetScrolled(int) override { ++Scrolled; }
    void DataSetChanged() override { ++Changed; }
};

class DataBindingTest : public test::GridTest<>, public ::testing::WithParamInterface<Kind> {
public:
    DataBindingTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 580, 380);
        grid->SetRows(6);
        grid->SetCols(4);
        const char16_t* names[] = {u"name", u"qty", u"price", u"paid"};
        for (int c = 0; c < 4; ++c) grid->GetColumns(c)->SetFieldName(names[c]);
    }

    Orders& orders(const std::vector<Record>& Records = kOrders) {
        held = std::make_unique<Orders>(GetParam(), Records, dir.NativeFile("orders.db"));
        return *held;
    }
    // Binds the grid with title and footer rows and opens the data set.
    Orders& bound(int TitleRows, int FooterRows, const std::vector<Record>& Records = kOrders) {
        Orders& o = orders(Records);
        grid->SetTitleRows(TitleRows);
        grid->SetFooterRows(FooterRows);
        grid->SetDataSource(&o.source);
        o.data->Open();
        return o;
    }
    std::string text(int Row, int Col) { return u8(grid->GetCellText(Row, Col)); }

    void TearDown() override {
        grid.reset();
        held.reset();
        GridTest::TearDown();
    }

    test::TempDir dir;
    std::unique_ptr<Orders> held;
};

// ---- Row layout ----

TEST_P(DataBindingTest, BodyRowsFollowTheRecordCount) {
    Orders& o = bound(2, 1);
    EXPECT_EQ(grid->GetRows(), 8);
    EXPECT_EQ(grid->GetDataLink()->GetBufferCount(), 5);
    o.data->Append();
    EXPECT_EQ(grid->GetRows(), 9) << "the record being appended has its row";
    o.data->FieldByName(u"name")->SetAsString(u"李");
    o.data->Post();
    EXPECT_EQ(grid->GetRows(), 9);
    EXPECT_EQ(text(7, 0), "李");
    o.data->Close();
    EXPECT_EQ(grid->GetRows(), 2 + 4 + 1) << "a closed data set leaves the four-row placeholder body";
    EXPECT_EQ(grid->GetDataLink()->GetBufferCount(), 1);
    EXPECT_EQ(grid->GetColumns(0)->GetField(), nullptr) << "the freed field leaves its column";
}

TEST_P(DataBindingTest, EmptyNoneAndClosedDataSets) {
    struct Case {
        const char* name;
        bool bind;
        bool open;
        int expectedRows;
    };
    const Case cases[] = {
        {"empty open data set: one body row", true, true, 1 + 1 + 1},
        {"closed data set: four", true, false, 1 + 4 + 1},
        {"no data source: four", false, false, 1 + 4 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        Orders& o = orders({});
        grid->SetTitleRows(1);
        grid->SetFooterRows(1);
        if (c.bind) grid->SetDataSource(&o.source);
        if (c.open) o.data->Open();
        if (!c.bind) {
            TDataSource none(nullptr);
            grid->SetDataSource(&none);
            grid->LinkActive(grid->GetDataLink(), false);
            grid->SetDataSource(nullptr);
        }
        EXPECT_EQ(grid->GetRows(), c.expectedRows);
        EXPECT_EQ(grid->GetDBNo(1, 0), -1);
        // Opening an empty data set puts the focus on no title row.
        EXPECT_TRUE(grid->GetRow() == -1 || grid->GetRow() >= grid->GetTitleRows());
    }
}

TEST_P(DataBindingTest, TitleAndFooterRowsKeepTheirCellsThroughARefill) {
    Orders& o = bound(2, 1);
    grid->Cells(0, 0)->SetText(u"订单");
    grid->Cells(0, 0)->GetFont()->SetStyle(fsBold);
    grid->MergeCells(0, 0, 0, 2);
    grid->Cells(7, 1)->SetText(u"合计");
    o.data->Append();
    o.data->FieldByName(u"qty")->SetAsInteger(9);
    o.data->Post();
    ASSERT_EQ(grid->GetRows(), 9);
    EXPECT_EQ(text(0, 0), "订单");
    EXPECT_TRUE(grid->PeekCell(0, 0)->GetFont()->GetStyle() & fsBold);
    EXPECT_EQ(grid->PeekCell(0, 0)->GetCols(), 3);
    EXPECT_EQ(text(8, 1), "合计");
}

// ---- Columns from fields ----

TEST_P(DataBindingTest, ColumnsFromTheFieldsUnlessTitleRowsHoldTheLayout) {
    for (const int titleRows : {0, 1}) {
        SCOPED_TRACE(titleRows);
        freshGrid();
        grid->SetCols(2);  // a new column count clears the layout flag
        Orders& o = orders();
        grid->SetTitleRows(titleRows);
        if (titleRows == 1) grid->GetColumns(0)->SetFieldName(u"qty");
        grid->SetDataSource(&o.source);
        o.data->Open();
        if (titleRows == 0) {
            EXPECT_EQ(grid->GetCols(), 4);
            EXPECT_EQ(u8(grid->GetColumns(0)->GetTitle()->GetCaption()), "name");
            EXPECT_EQ(grid->GetColumns(3)->GetField(), o.data->FieldByName(u"paid"));
            EXPECT_FALSE(grid->GetDataLayoutSet()) << "the grid, not the user, laid them out";
        } else {
            EXPECT_EQ(grid->GetCols(), 2) << "the designed columns stay";
            EXPECT_EQ(grid->GetColumns(0)->GetField(), o.data->FieldByName(u"qty"));
            EXPECT_EQ(grid->GetColumns(1)->GetField(), nullptr);
        }
    }
}

TEST_P(DataBindingTest, HiddenFieldsGetNoColumnAndLabelsBecomeCaptions) {
    Orders& o = orders();
    grid->SetCols(1);
    grid->SetDataSource(&o.source);
    // The fields of an open data set keep their settings across a rebind.
    o.data->Open();
    o.data->FieldByName(u"price")->SetVisible(false);
    o.data->FieldByName(u"name")->SetDisplayLabel(u"品名");
    grid->SetDataLayoutSet(false);
    grid->LinkActive(grid->GetDataLink(), true);
    EXPECT_EQ(grid->GetCols(), 3);
    EXPECT_EQ(u8(grid->GetColumns(0)->GetTitle()->GetCaption()), "品名");
    EXPECT_EQ(u8(grid->GetColumns(1)->GetTitle()->GetCaption()), "qty");
    EXPECT_EQ(u8(grid->GetColumns(2)->GetTitle()->GetCaption()), "paid");
}

TEST_P(DataBindingTest, AutoMergeSpreadsATitleSpanOverTheBody) {
    Orders& o = bound(1, 0);
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoAutoMerge));
    grid->MergeCells(0, 0, 0, 2);
    o.data->Append();
    o.data->Post();
    for (int r = 1; r < grid->GetRows(); ++r) EXPECT_EQ(grid->PeekCell(r, 0)->GetCols(), 3) << r;
}

// ---- Queries and texts ----

TEST_P(DataBindingTest, PositionsMapToRecordsAndTexts) {
    bound(1, 1);
    struct Case {
        const char* name;
        int row, col;
        int record;
        const char* text;
    };
    const Case cases[] = {
        {"title row", 0, 0, -1, ""},      {"first record", 1, 0, 0, "苹果"}, {"integer field", 3, 1, 2, "5"},
        {"float field", 2, 2, 1, "1.25"}, {"last record", 5, 0, 4, "杏"},    {"footer row", 6, 0, -1, ""},
        {"outside", 9, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid->GetDBNo(c.row, c.col), c.record);
        EXPECT_EQ(grid->IsBodyDBCell(c.row, c.col), c.record >= 0);
        EXPECT_EQ(text(c.row, c.col), c.text);
    }
    // A position with its own cell object answers the cell's text: the
    // field's, and the editor's while one is open on it.
    TCellInfo* cell = grid->Cells(2, 0);
    EXPECT_EQ(text(2, 0), "香蕉");
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    grid->SetFocus();
    grid->SetRow(2);
    grid->SetCol(0);
    grid->ShowEditor();
    Pump();
    ASSERT_TRUE(grid->EditorOnCell(ectEdit, 2, 0));
    grid->SetEditorText(ectEdit, u"打字中");
    EXPECT_EQ(text(2, 0), "打字中");
    EXPECT_EQ(grid->GetCellText(2, 0), cell->GetText());
}

TEST_P(DataBindingTest, ReadingAnotherRowMovesNothing) {
    Orders& o = bound(1, 0);
    CountingLink counting;
    counting.SetDataSource(&o.source);
    o.data->MoveBy(2);
    counting.Scrolled = counting.Changed = 0;
    const int active = grid->GetDataLink()->GetActiveRecord();
    for (int r = 1; r <= 5; ++r) grid->GetCellText(r, 0);
    EXPECT_EQ(grid->GetDataLink()->GetActiveRecord(), active);
    EXPECT_EQ(o.data->GetRecNo(), 3);
    EXPECT_EQ(counting.Scrolled + counting.Changed, 0);
}

TEST_P(DataBindingTest, CheckBoxesOfStringFields) {
    bound(0, 0);
    TKivColumn* column = grid->GetColumns(0);
    column->SetValueChecked(u"苹果");
    column->SetValueUnChecked(u"苹果");
    EXPECT_FALSE(grid->GetCellChecked(0, 0)) << "equal texts: always unchecked";
    column->SetValueUnChecked(u"");
    EXPECT_TRUE(grid->GetCellChecked(0, 0));
    EXPECT_FALSE(grid->GetCellChecked(1, 0));
    EXPECT_EQ(grid->GetCellType(0, 0), ctCheckBox);
    EXPECT_TRUE(grid->GetCellChecked(0, 3)) << "a boolean field gives its value";
    EXPECT_FALSE(grid->GetCellChecked(1, 3));
}

TEST_P(DataBindingTest, ReadOnlyByFieldKind) {
    Orders& o = orders();
    auto lookup = std::make_unique<TMemoryDataSet>();
    lookup->AddFieldDef(u"key", ftInteger);
    lookup->AddFieldDef(u"label", ftWideString, 20);
    o.data->AddLookupField(u"qtyname", ftWideString, u"qty", lookup.get(), u"key", u"label");
    grid->SetCols(5);
    const char16_t* names[] = {u"name", u"qty", u"price", u"paid", u"qtyname"};
    for (int c = 0; c < 5; ++c) grid->GetColumns(c)->SetFieldName(names[c]);
    grid->SetDataSource(&o.source);
    o.data->Open();
    EXPECT_FALSE(grid->DataCellReadOnly(0, 4)) << "lookup";
    EXPECT_FALSE(grid->DataCellReadOnly(0, 1)) << "integer";
    EXPECT_FALSE(grid->DataCellReadOnly(7, 1)) << "beyond the records";
    o.data->FieldByName(u"qty")->SetReadOnly(true);
    EXPECT_TRUE(grid->DataCellReadOnly(0, 1)) << "a field that cannot be modified";
    EXPECT_TRUE(grid->GetCellReadOnly(0, 1));
    EXPECT_FALSE(grid->DataCellReadOnly(0, 4)) << "lookup, even with its key read-only";
    o.data->Close();
    grid->SetDataSource(nullptr);
}

// ---- Writing and posting ----

TEST_P(DataBindingTest, SetCellTextEditsThenPostStores) {
    Orders& o = bound(1, 0);
    const int cellRepaints = grid->GetRepaintCounts().Cells;
    grid->SetCellText(3, 1, u"42");
    EXPECT_EQ(o.data->GetState(), dsEdit);
    EXPECT_EQ(text(3, 1), "42");
    EXPECT_GT(grid->GetRepaintCounts().Cells, cellRepaints) << "the cell is redrawn";
    if (GetParam() == Kind::SQLite) {
        EXPECT_EQ(o.StoredQty(3), "5") << "nothing stored before the post";
    }
    grid->PostDataSet();
    EXPECT_EQ(o.data->GetState(), dsBrowse);
    EXPECT_EQ(o.StoredQty(3), "42");
    EXPECT_EQ(text(3, 1), "42");
    grid->SetCellText(0, 0, u"标题");  // a title position without a cell object holds no field
    EXPECT_EQ(grid->PeekCell(0, 0), nullptr);
}

TEST_P(DataBindingTest, UnmodifiedInsertIsCancelledByAMove) {
    Orders& o = bound(1, 0);
    o.data->Insert();
    ASSERT_EQ(o.data->GetState(), dsInsert);
    grid->SetActiveRecNo(1);
    EXPECT_EQ(o.data->GetState(), dsBrowse);
    EXPECT_EQ(o.data->GetRecordCount(), 5);
    EXPECT_EQ(o.data->GetRecNo(), 1);
    EXPECT_EQ(grid->GetRows(), 6);
}

TEST_P(DataBindingTest, FocusMovesTheDataSetAndTheCursorMovesTheFocus) {
    Orders& o = bound(2, 0);
    EXPECT_EQ(grid->GetRow(), 2) << "the focus opens on the cursor's record";
    grid->SetRow(5);
    EXPECT_EQ(o.data->GetRecNo(), 4);
    o.data->First();
    EXPECT_EQ(grid->GetRow(), 2);
    o.data->MoveBy(4);
    EXPECT_EQ(grid->GetRow(), 6);
}

TEST_P(DataBindingTest, UnidirectionalDataSetIsRefused) {
    if (GetParam() != Kind::Memory) GTEST_SKIP() << "only the memory data set is unidirectional";
    Orders& first = orders();
    grid->SetDataSource(&first.source);
    TMemoryDataSet oneWay;
    oneWay.AddFieldDef(u"name", ftWideString, 10);
    oneWay.SetUniDirectional(true);
    TDataSource source(nullptr);
    source.SetDataSet(&oneWay);
    try {
        grid->SetDataSource(&source);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), LoadResString(SDataSetUnidirectional));
    }
    EXPECT_EQ(grid->GetDataSource(), &first.source) << "the binding stays";
    EXPECT_THROW(grid->SetMasterDataSource(&source), EDatabaseError);
    EXPECT_EQ(grid->GetMasterDataSource(), nullptr);
}

TEST_P(DataBindingTest, FreedDataSourceLeavesTheGridUnbound) {
    Orders& o = bound(1, 1);
    held->source.SetDataSet(nullptr);
    EXPECT_EQ(grid->GetRows(), 1 + 4 + 1);
    (void)o;
    held.reset();
    EXPECT_EQ(grid->GetDataSource(), nullptr);
    EXPECT_FALSE(grid->DataLinkActive());
    EXPECT_EQ(grid->GetCellText(1, 0), u"");
}

// A failed post (the database locked by another connection) propagates, and
// every guard the grid raised around it is lowered: the record stays in
// edit state with its value shown, and the grid hears every later change.
TEST_P(DataBindingTest, FailedPostLeavesTheGridWorking) {
    if (GetParam() != Kind::SQLite) GTEST_SKIP() << "a lock needs a database";
    Orders& o = bound(1, 0);
    grid->SetCellText(2, 1, u"77");
    ASSERT_EQ(o.db->Run("BEGIN EXCLUSIVE"), SQLITE_OK);
    EXPECT_THROW(grid->SetActiveRecNo(4), EDatabaseError);
    EXPECT_EQ(o.data->GetState(), dsEdit);
    EXPECT_EQ(text(2, 1), "77");
    EXPECT_FALSE(o.data->ControlsDisabled());
    EXPECT_THROW(grid->PostDataSet(), EDatabaseError);
    ASSERT_EQ(o.db->Run("COMMIT"), SQLITE_OK);
    grid->PostDataSet();
    EXPECT_EQ(o.data->GetState(), dsBrowse);
    EXPECT_EQ(o.StoredQty(2), "77");
    // Still listening: an append grows the body, a move moves the focus.
    o.data->Append();
    o.data->Post();
    EXPECT_EQ(grid->GetRows(), 7);
    o.data->First();
    EXPECT_EQ(grid->GetRow(), 1);
    grid->SetActiveRecNo(4);
    EXPECT_EQ(o.data->GetRecNo(), 4);
}

// ---- Bound steps of sorting, filtering and moving ----

TEST_P(DataBindingTest, SortingReordersRowsByFieldAndKeepsTheRecordAtTheFocus) {
    Orders& o = bound(1, 1);
    grid->SetRow(3);  // 梨, qty 5
    ASSERT_TRUE(grid->Sort(1, false));
    std::vector<std::string> names;
    for (int r = 1; r <= 5; ++r) names.push_back(text(r, 0));
    EXPECT_EQ(names, (std::vector<std::string>{"梨", "杏", "苹果", "桃", "香蕉"}));
    EXPECT_TRUE(grid->GetRowsNumbered());
    EXPECT_EQ(grid->GetRowByActiveRecord(2), 1);
    EXPECT_EQ(grid->GetRowByActiveRecord(40), -1) << "no row carries it";
    EXPECT_EQ(u8(o.data->FieldByName(u"name")->GetAsString()), text(grid->GetRow(), 0));
    // A record that no row carries leaves the focus where it is.
    const int focus = grid->GetRow();
    grid->DataScroll(grid->GetDataLink());
    EXPECT_EQ(grid->GetRow(), focus);
}

TEST_P(DataBindingTest, FilterAndMoveReadFields) {
    bound(0, 0);
    std::vector<TSortData> list;
    std::deque<WideString> texts;
    grid->GetSortData(0, true, list, texts);
    std::vector<std::string> keys;
    for (const TSortData& d : list) keys.push_back(u8(WideString(d.Text)));
    EXPECT_EQ(keys.size(), 5u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "香蕉"), keys.end());
    ASSERT_TRUE(grid->MoveRow(0, 1, 3));
    EXPECT_EQ(text(3, 0), "苹果") << "the moved row carries its record";
    EXPECT_EQ(text(0, 0), "香蕉");
}

// A grid bound and filled while its form is hidden paints its body once the
// form shows: the refill's batch leaves redraw on.
TEST_P(DataBindingTest, BodyBoundWhileHiddenPaintsWhenShown) {
    form->Hide();
    Pump();
    bound(1, 0);
    form->Show();
    Pump();
    const TRect cell = grid->GetCellRect(2, 0);  // no cell object: the field's text
    ASSERT_EQ(grid->PeekCell(2, 0), nullptr);
    int dark = 0;
    for (int y = cell.Top + 1; y < cell.Bottom - 1; ++y)
        for (int x = cell.Left + 1; x < cell.Right - 1; ++x)
            if ((RenderedPixel(grid->GetHandle(), x, y) & 0xFFFFFF) < 0x808080) ++dark;
    EXPECT_GT(dark, 5) << "the record's text is painted";
}

// ---- Keys on a bound grid ----

TEST_P(DataBindingTest, InsDeleteAndEscWorkOnRecords) {
    Orders& o = bound(1, 1);
    grid->SetOptions(TKivGridOptions{kgoCanAppend, kgoCanDelete, kgoEditing});
    const auto press = [&](Word Key, TShiftState Shift = 0) {
        grid->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress(Key, Shift);
    };
    grid->SetFocusCell(2, 1);
    press(VK_INSERT);
    EXPECT_EQ(o.data->GetState(), dsInsert) << "Ins appends a record";
    EXPECT_EQ(grid->GetRows(), 8);
    press(VK_ESCAPE);
    EXPECT_EQ(o.data->GetState(), dsBrowse) << "Esc cancels it";
    EXPECT_EQ(grid->GetRows(), 7);
    grid->SetFocusCell(2, 0);
    press(VK_DELETE, ssCtrl);
    EXPECT_EQ(o.data->GetRecordCount(), 4) << "Ctrl+Del deletes the row's record";
    EXPECT_EQ(grid->GetRows(), 6);
    EXPECT_EQ(text(2, 0), "梨");
    grid->SetFocusCell(0, 0);
    press(VK_DELETE, ssCtrl);
    EXPECT_EQ(o.data->GetRecordCount(), 4) << "a title row holds no record";
    EXPECT_EQ(grid->GetRows(), 6);
}

TEST_P(DataBindingTest, CtrlVOnABodyRowNeedsADataSetThatCanChange) {
    if (GetParam() != Kind::Memory) GTEST_SKIP() << "the memory data set's read-only switch";
    Orders& o = bound(1, 1);
    grid->SetOptions(TKivGridOptions{kgoCanPaste, kgoEditing});
    const auto pasteAt = [&](int Row) {
        Clipboard().SetAsText(u"pasted");
        grid->SetFocusCell(Row, 0);
        grid->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress('V', ssCtrl);
        return text(Row, 0);
    };
    static_cast<TMemoryDataSet*>(o.data.get())->SetReadOnly(true);
    const std::string before = text(2, 0);
    EXPECT_EQ(pasteAt(2), before) << "a body row of a read-only data set";
    EXPECT_EQ(pasteAt(0), "pasted") << "a title row is the grid's own";
    static_cast<TMemoryDataSet*>(o.data.get())->SetReadOnly(false);
    EXPECT_EQ(pasteAt(2), "pasted");
}

TEST_P(DataBindingTest, DataSetsThatNeedFetchingAreFetchedAgainAfterARefresh) {
    if (GetParam() != Kind::Memory) GTEST_SKIP() << "the capability is the memory data set's switch";
    Orders& o = orders();
    auto* memory = static_cast<TMemoryDataSet*>(o.data.get());
    memory->SetNeedsFetchAll(true);
    int refreshed = 0;
    memory->AfterRefresh = [&](TDataSet*) { ++refreshed; };
    grid->SetDataSource(&o.source);
    memory->Open();
    EXPECT_EQ(memory->GetRecNo(), 1) << "fetched to the end and back";
    EXPECT_EQ(grid->GetRows(), 5);
    memory->Refresh();
    EXPECT_EQ(refreshed, 1) << "the data set's own handler still runs";
    grid->SetDataSource(nullptr);
    memory->Refresh();
    EXPECT_EQ(refreshed, 2) << "given back when unbound";
}

// ---- Lookup lists ----

// A lookup column drops the list of the lookup data set; a choice writes the
// key field.  A key field that cannot be modified gives no list, and the
// commit refuses it without putting the data set into edit state.
TEST_P(DataBindingTest, LookupListWritesTheKeyWhenItMay) {
    Orders& o = orders();
    TMemoryDataSet sizes;
    sizes.AddFieldDef(u"key", ftInteger);
    sizes.AddFieldDef(u"label", ftWideString, 20);
    sizes.Open();
    for (int k = 1; k <= 5; ++k)
        sizes.AppendRecord({Variant(k), Variant(WideString(u"号").append(IntToStr(k)))});
    o.data->AddLookupField(u"size", ftWideString, u"qty", &sizes, u"key", u"label");
    grid->SetCols(2);
    grid->GetColumns(0)->SetFieldName(u"name");
    grid->GetColumns(1)->SetFieldName(u"size");
    grid->SetDataSource(&o.source);
    o.data->Open();
    ASSERT_EQ(text(1, 1), "号1");
    EXPECT_EQ(grid->GetSelfEditStyle(1, 1), esPickList);
    TWinControl* active = grid->InitPopupList(1, 1);
    EXPECT_EQ(active, static_cast<TWinControl*>(grid->GetLookupList()));
    grid->DropDownPopupList();
    EXPECT_TRUE(grid->GetLookupList()->GetVisible());
    EXPECT_EQ(grid->GetLookupList()->GetKeyValue().AsInteger(), 1);
    grid->GetLookupList()->SetKeyValue(Variant(4));
    grid->CloseUp(true);
    EXPECT_FALSE(grid->GetLookupList()->GetVisible());
    EXPECT_EQ(o.data->GetState(), dsEdit);
    EXPECT_EQ(text(1, 1), "号4");
    grid->PostDataSet();
    EXPECT_EQ(o.StoredQty(2), "4");

    o.data->FieldByName(u"qty")->SetReadOnly(true);
    EXPECT_NE(grid->GetSelfEditStyle(1, 2), esPickList);
    grid->UpdateDataList(Variant(2));
    EXPECT_EQ(o.data->GetState(), dsBrowse) << "a key that cannot be modified is not edited";
    EXPECT_EQ(text(1, 1), "号4");
    o.data->Close();
    grid->SetDataSource(nullptr);
}

// Down on the last record row: a record being inserted that holds nothing
// is dropped; otherwise the record is posted and a new one appended.  It
// never appends a plain grid row, and the focus stays.
TEST_P(DataBindingTest, DownOnTheLastRecordRow) {
    Orders& o = bound(1, 1);  // title 0, records 1..5, footer 6
    // The grid's key: an editor opened on the record (not typed into) keeps
    // Down for its caret.
    const auto press = [&](Word Key) {
        grid->HideEditor();
        grid->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress(Key);
        TestInput::Pump();
    };
    grid->SetOptions(TKivGridOptions{kgoEditing});
    grid->SetFocusCell(5, 1);
    press(VK_DOWN);
    EXPECT_EQ(grid->GetRows(), 7) << "without kgoCanAppend nothing is added";
    EXPECT_EQ(grid->GetRow(), 5);
    EXPECT_EQ(o.data->GetState(), dsBrowse);

    grid->SetOptions(TKivGridOptions{kgoEditing, kgoCanAppend});
    grid->SetCellText(5, 1, u"8");  // an edit of the last record
    ASSERT_EQ(o.data->GetState(), dsEdit);
    grid->SetFocusCell(5, 1);
    press(VK_DOWN);
    EXPECT_EQ(o.data->GetState(), dsInsert) << "the edit is posted and a record appended";
    ASSERT_EQ(grid->GetRows(), 8);
    ASSERT_EQ(grid->GetRow(), 6) << "the new record's row is the last record row";

    press(VK_DOWN);
    EXPECT_EQ(o.data->GetState(), dsBrowse) << "an insert that holds nothing is cancelled";
    EXPECT_EQ(o.data->GetRecordCount(), 5);
    EXPECT_EQ(grid->GetRows(), 7);
    EXPECT_EQ(o.StoredQty(5), "8");

    o.data->Append();
    ASSERT_EQ(grid->GetRow(), 6);
    grid->SetCellText(6, 1, u"9");
    press(VK_DOWN);
    EXPECT_EQ(o.data->GetRecordCount(), 6) << "a modified insert is posted";
    EXPECT_EQ(o.data->GetState(), dsInsert);
    EXPECT_EQ(grid->GetRows(), 9);
    o.data->Cancel();
    EXPECT_EQ(o.StoredQty(6), "9");
}

// Every way the focus reaches another body row brings the data set to that
// row's record: SetFocusCell, the arrow keys, Tab past a row's end, a click.
TEST_P(DataBindingTest, EveryFocusMoveCarriesTheDataSet) {
    Orders& o = bound(1, 0);
    const auto key = [&](Word Key) {
        grid->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress(Key);
    };
    struct Step {
        const char* name;
        std::function<void()> move;
        int recNo;
    };
    const Step steps[] = {
        {"SetFocusCell", [&] { grid->SetFocusCell(3, 1); }, 3},
        {"Down", [&] { key(VK_DOWN); }, 4},
        {"Up", [&] { key(VK_UP); }, 3},
        {"Tab past the row's end",
         [&] {
             grid->SetFocusCell(2, 3);
             key(VK_TAB);
         },
         3},
        {"click",
         [&] {
             const TRect r = grid->GetCellRect(5, 0);
             TestInput::Click(grid->GetHandle(), TPoint{r.Left + 5, r.Top + 5});
         },
         5},
        {"a column change keeps the record", [&] { grid->SetCol(2); }, 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.move();
        EXPECT_EQ(o.data->GetRecNo(), step.recNo);
        EXPECT_EQ(grid->GetActiveRow(grid->GetRow()), step.recNo);
    }
}

// Typed text fits the bound field's type, whatever the cell's own value type.
TEST_P(DataBindingTest, TypedTextFitsTheFieldType) {
    bound(1, 0);
    struct Case {
        const char* name;
        int col;
        const char16_t* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"integer: digits and a leading sign", 1, u"-1a2.5+", "-125"},
        {"float: one separator", 2, u"3.1.4x", "3.14"},
        {"text: anything", 0, u"a-1.2", "a-1.2"},
    };
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetFocusCell(1, c.col);
        grid->SetFocus();
        TestInput::Pump();
        TestInput::TypeText(c.typed);
        ASSERT_TRUE(grid->GetEditorMode());
        EXPECT_EQ(u8(grid->GetInplaceEditor()->GetText()), c.kept);
        grid->Cancel();
        grid->PostDataSet();
    }
}

// A field that two columns show: when it goes, both let go of it, so that
// binding them again touches no freed field.
TEST_P(DataBindingTest, ColumnsSharingAFieldBothLetGoOfIt) {
    Orders& o = orders();
    grid->GetColumns(1)->SetFieldName(u"name");
    grid->SetTitleRows(1);
    grid->SetDataSource(&o.source);
    o.data->Open();
    ASSERT_EQ(text(1, 1), "苹果");
    o.data->Close();
    EXPECT_EQ(grid->GetColumns(0)->GetField(), nullptr);
    EXPECT_EQ(grid->GetColumns(1)->GetField(), nullptr);
    o.data->Open();
    EXPECT_EQ(text(1, 0), "苹果");
    EXPECT_EQ(text(1, 1), "苹果");
}

// ---- Grouping a bound grid ----

// Group headers and footers come only into the body: the title and footer
// rows stay; data rows carry their records, group rows none; moving to a
// data row moves the data set; an edit keeps the outline, a new record
// rebuilds the rows; CancelGroup leaves the record rows in grouped order.
TEST_P(DataBindingTest, GroupingTheBody) {
    Orders& o = bound(1, 1);
    grid->Cells(0, 1)->SetText(u"数量");
    grid->Cells(6, 1)->SetText(u"合计");
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    ASSERT_TRUE(grid->Group(u"3", -1, true));  // by paid: two groups
    grid->ExpandAllNode();
    const int rows = grid->GetRows();
    EXPECT_EQ(rows, 1 + 2 + 5 + 2 + 1 + 1) << "two headers, two group footers and the grand footer";
    EXPECT_EQ(text(0, 2), "数量");
    EXPECT_EQ(text(rows - 1, 2), "合计");
    EXPECT_EQ(grid->RealRows(), 5);
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int records = 0;
        for (int r = 1; r < grid->GetRows() - 1; ++r) {
            int state = 0, level = 0;
            const int type = grid->RowType(r, state, level);
            if (type != 0) {
                EXPECT_EQ(grid->GetDBNo(r, 1), -1) << r;
                continue;
            }
            ++records;
            const int recNo = grid->GetActiveRow(r);
            ASSERT_GE(recNo, 1);
            EXPECT_EQ(grid->GetDBNo(r, 1), recNo - 1);
            EXPECT_EQ(text(r, 1), kOrders[static_cast<std::size_t>(recNo - 1)].Name) << r;
        }
        EXPECT_EQ(records, 5);
    };
    check("grouped");
    // The first data row after the first header: a record of the unpaid group.
    grid->SetFocusCell(2, 1);
    EXPECT_EQ(o.data->GetRecNo(), grid->GetActiveRow(2));
    EXPECT_EQ(text(2, 0), "False");

    grid->SetCellText(2, 2, u"7");
    grid->PostDataSet();
    EXPECT_EQ(o.StoredQty(grid->GetActiveRow(2)), "7");
    EXPECT_TRUE(grid->GetGrouped()) << "an edit keeps the outline";
    EXPECT_EQ(grid->GetRows(), rows);
    check("after an edit");

    grid->CancelGroup();
    EXPECT_EQ(grid->GetRows(), 7);
    check("ungrouped");
    for (int r = 1; r <= 5; ++r) EXPECT_TRUE(grid->GetRowVisible(r)) << r;

    ASSERT_TRUE(grid->Group(u"0", -1, true));  // paid stands first since the first grouping
    o.data->Append();
    o.data->Post();
    EXPECT_FALSE(grid->GetGrouped()) << "a new record rebuilds the rows";
    EXPECT_EQ(grid->GetRows(), 1 + 6 + 1);
    EXPECT_EQ(text(0, 2), "数量");
    EXPECT_EQ(text(7, 2), "合计");
}

// Nodes open and close on a bound grid as on any: a closed node hides its
// record rows, and the header itself holds no record.
TEST_P(DataBindingTest, NodesOpenAndCloseOverRecords) {
    bound(1, 0);
    ASSERT_TRUE(grid->Group(u"3", -1, true));
    int state = 0, level = 0;
    ASSERT_EQ(grid->RowType(1, state, level), 1);
    EXPECT_FALSE(grid->GetRowVisible(2)) << "grouped closed";
    grid->ExpandNode(1);
    EXPECT_TRUE(grid->GetRowVisible(2));
    EXPECT_EQ(text(2, 1), kOrders[static_cast<std::size_t>(grid->GetActiveRow(2) - 1)].Name);
    EXPECT_EQ(grid->GetDBNo(1, 1), -1);
    grid->CloseNode(1);
    EXPECT_FALSE(grid->GetRowVisible(2));
}

// ---- Lookup lists over several key fields ----

// A lookup keyed on two fields: the list finds the record's pair, and a
// choice writes both key fields.
TEST_P(DataBindingTest, LookupListOverTwoKeyFields) {
    Orders& o = orders();
    TMemoryDataSet prices;
    prices.AddFieldDef(u"qty", ftInteger);
    prices.AddFieldDef(u"paid", ftBoolean);
    prices.AddFieldDef(u"label", ftWideString, 20);
    prices.Open();
    prices.AppendRecord({Variant(3), Variant(true), Variant(u"三件已付")});
    prices.AppendRecord({Variant(3), Variant(false), Variant(u"三件未付")});
    prices.AppendRecord({Variant(1), Variant(false), Variant(u"一件未付")});
    o.data->AddLookupField(u"kind", ftWideString, u"qty;paid", &prices, u"qty; paid", u"label");
    grid->SetCols(2);
    grid->GetColumns(0)->SetFieldName(u"name");
    grid->GetColumns(1)->SetFieldName(u"kind");
    grid->SetDataSource(&o.source);
    o.data->Open();
    ASSERT_EQ(text(0, 1), "三件已付");
    ASSERT_EQ(text(1, 1), "一件未付");
    ASSERT_EQ(grid->GetSelfEditStyle(1, 0), esPickList);
    grid->InitPopupList(0, 1);
    grid->DropDownPopupList();
    const std::vector<Variant>& keys = grid->GetLookupList()->GetKeyValues();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].AsInteger(), 3);
    EXPECT_TRUE(keys[1].AsBoolean());
    EXPECT_EQ(u8(prices.FieldByName(u"label")->GetAsString()), "三件已付") << "the list stands on the pair";
    grid->GetLookupList()->SetKeyValues({Variant(3), Variant(false)});
    grid->CloseUp(true);
    EXPECT_EQ(text(0, 1), "三件未付");
    grid->PostDataSet();
    EXPECT_EQ(o.StoredQty(1), "3");
    EXPECT_FALSE(o.data->FieldByName(u"paid")->GetAsBoolean());

    // The text editor drops the same list: a choice writes both keys and the
    // editor shows the lookup text that follows.
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    grid->SetFocusCell(1, 1);
    grid->ShowEditor();
    auto* editor = dynamic_cast<TInplaceEditorList*>(grid->GetInplaceEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(grid->GetEditorMode());
    EXPECT_EQ(editor->GetEditStyle(), esPickList);
    ASSERT_NE(editor->GetLookupList(), nullptr);
    EXPECT_EQ(editor->GetActiveList(), static_cast<TWinControl*>(editor->GetLookupList()));
    editor->DropDown();
    ASSERT_TRUE(editor->GetListVisible());
    ASSERT_EQ(editor->GetLookupList()->GetKeyValues().size(), 2u);
    EXPECT_EQ(editor->GetLookupList()->GetKeyValues()[0].AsInteger(), 1);
    editor->GetLookupList()->SetKeyValues({Variant(3), Variant(true)});
    editor->CloseUp(true);
    EXPECT_EQ(u8(editor->GetText()), "三件已付");
    grid->HideEditor();
    EXPECT_EQ(text(1, 1), "三件已付");
    grid->PostDataSet();
    EXPECT_EQ(o.StoredQty(2), "3");

    // One value for two keys writes nothing; a key that cannot be modified gives no list.
    grid->UpdateDataList(Variant(1));
    EXPECT_EQ(o.data->GetState(), dsBrowse);
    o.data->FieldByName(u"paid")->SetReadOnly(true);
    EXPECT_NE(grid->GetSelfEditStyle(1, 0), esPickList);
    o.data->Close();
    grid->SetDataSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothDataSets, DataBindingTest, ::testing::Values(Kind::Memory, Kind::SQLite),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Memory ? "Memory" : "SQLite";
                         });

// ---- Footer formulas through a refill ----

class RefillFormulaTest : public test::GridTest<> {
public:
    RefillFormulaTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(8);
        grid->SetCols(2);
    }
};

// Rows 1..5 hold the body, the footer band starts at row 6 (total) and row 7
// (tax = total x rate).  Refilling to three or to nine records clamps the
// body references and lets the tax follow the total.
TEST_F(RefillFormulaTest, FooterReferencesFollowTheirFooterCells) {
    struct Case {
        const char* name;
        int newRows;
        const char* total;
        const char* tax;
    };
    const Case cases[] = {
        {"fewer records", 6, "=SUM(B2:B4)", "=B5*0.1"},
        {"more records", 12, "=SUM(B2:B6)", "=B11*0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetFooterRows(2);
        // The footer cells as a refill leaves them: at the new band, with
        // their old texts (the band started at row 6).
        const int newTop = c.newRows - 2;
        grid->SetFooterRows(0);
        grid->SetRows(c.newRows);
        grid->SetFooterRows(2);
        // Registered without evaluation: before the rewrite they name old places.
        for (const auto& [row, formula] :
             {std::pair{newTop, u"=SUM(B2:B6)"}, std::pair{newTop + 1, u"=B7*0.1"}}) {
            TCellInfo* cell = grid->Cells(row, 1);
            cell->SetStoredText(formula);
            grid->AddFormulaCell(cell);
        }
        grid->ClampRefillFormulas(6);
        EXPECT_EQ(u8(grid->PeekCell(newTop, 1)->GetStoredText()), c.total);
        EXPECT_EQ(u8(grid->PeekCell(newTop + 1, 1)->GetStoredText()), c.tax);
    }
}

class FooterRefillTest : public test::GridTest<> {
public:
    FooterRefillTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetRows(8);
        grid->SetCols(2);
        grid->GetColumns(0)->SetFieldName(u"name");
        grid->GetColumns(1)->SetFieldName(u"qty");
    }
};

TEST_F(FooterRefillTest, FooterTotalAndTaxKeepTheirValuesThroughARefill) {
    test::TempDir dir;
    Orders o(Kind::Memory, kOrders, dir.NativeFile("x.db"));
    grid->SetTitleRows(1);
    grid->SetFooterRows(2);
    grid->SetDataSource(&o.source);
    o.data->Open();
    grid->Cells(6, 1)->SetText(u"=SUM(Above)");
    grid->Cells(7, 1)->SetText(u"=B7*0.1");
    grid->UpdateFormula(true);
    EXPECT_EQ(u8(VarToStr(grid->PeekCell(7, 1)->GetFormulaValue())), "1.5");
    o.data->Append();
    o.data->FieldByName(u"qty")->SetAsInteger(5);
    o.data->Post();
    grid->UpdateFormula(true);
    EXPECT_EQ(u8(VarToStr(grid->PeekCell(7, 1)->GetFormulaValue())), "20");
    EXPECT_EQ(u8(VarToStr(grid->PeekCell(8, 1)->GetFormulaValue())), "2");
    grid.reset();
}

// ---- The type a position acts as ----

class CellTypeBindingTest : public test::GridTest<> {
public:
    CellTypeBindingTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 580, 380);
        grid->SetCols(4);
    }
};

// A bound body cell without a cell object acts as its field says: a check
// box for a Boolean field or differing check texts, a date for a date field;
// a cell object answers its own type and merged rectangle.
TEST_F(CellTypeBindingTest, TestCellTypeFollowsTheField) {
    TMemoryDataSet data;
    data.AddFieldDef(u"name", ftWideString, 10);
    data.AddFieldDef(u"done", ftBoolean);
    data.AddFieldDef(u"due", ftDate);
    data.AddFieldDef(u"flag", ftWideString, 2);
    data.Open();
    data.AppendRecord({Variant(u"a"), Variant(true), VarFromDateTime(45000), Variant(u"Y")});
    data.AppendRecord({Variant(u"b"), Variant(false), VarFromDateTime(45001), Variant(u"N")});
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    const char16_t* names[] = {u"name", u"done", u"due", u"flag"};
    for (int c = 0; c < 4; ++c) {
        grid->GetColumns(c)->SetFieldName(names[c]);
        grid->GetColumns(c)->SetCellType(ctCombo);
    }
    grid->GetColumns(3)->SetValueChecked(u"Y");
    grid->GetColumns(3)->SetValueUnChecked(u"N");
    grid->SetTitleRows(1);
    grid->SetDataSource(&source);
    struct Case {
        const char* name;
        int row, col;
        TCellType type;
    };
    const Case cases[] = {
        {"text field: the column's type", 1, 0, ctCombo},
        {"Boolean field", 1, 1, ctCheckBox},
        {"date field", 2, 2, ctDate},
        {"differing check texts", 2, 3, ctCheckBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(grid->PeekCell(c.row, c.col), nullptr);
        TRect r;
        EXPECT_EQ(grid->TestCellType(c.row, c.col, r), c.type);
        EXPECT_EQ(r, grid->GetCellRect(c.row, c.col));
    }
    grid->MergeCells(0, 0, 0, 1);
    grid->Cells(0, 0)->SetCellType(ctButton);
    TRect r;
    EXPECT_EQ(grid->TestCellType(0, 0, r), ctButton);
    EXPECT_EQ(r, grid->PeekCell(0, 0)->GetRect()) << "the merged area";
    EXPECT_EQ(r.Right, grid->GetCellRect(0, 1).Right);

    // A press on a bound date cell's button with the buttons always shown
    // drops the calendar at the release.
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoAlwaysShowButton).Include(kgoEditing));
    grid->SetFocusCell(2, 0);
    Pump();
    const TRect cell = grid->GetCellRect(2, 2);
    const TPoint onButton{grid->CellButtonRect(cell).Left + 3, cell.Top + 4};
    TestInput::MouseDown(grid->GetHandle(), onButton);
    TestInput::MouseUp(grid->GetHandle(), onButton);
    EXPECT_TRUE(grid->GetPopupCalendarShown());
    grid->SetDataSource(nullptr);
}

}  // namespace
}  // namespace kiv
