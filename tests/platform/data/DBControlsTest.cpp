// The data-aware controls on a form: the image showing a graphic field's
// bitmap as records move and the field is written, the memo showing, editing
// and writing back its field (and refusing edits it cannot make), and the
// popup data list drawing its rows, highlighting the key row and choosing
// rows by click and arrow keys without taking the focus; over TMemoryDataSet
// and a small SQLite table, driven by real input and checked by pixels.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/TempDir.h"
#include "platform/controls/ListBox.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/data/SQLiteDataSet.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"

namespace kiv {
namespace {

// A one-colour BMP, optionally behind the 8-byte Paradox graphic header.
std::string bitmapBytes(TColor color, bool paradoxHeader = false) {
    // Builds a 30 x 30, 24-bit bitmap filled with one colour and saves it through a string stream
    // to get its raw bytes. With paradoxHeader set, it puts 8 bytes in front: a 16-bit kind, a
    // 16-bit version and a 32-bit length. These are copied in host byte order. The length counts
    // only the bitmap bytes that follow, not the header itself.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(30, 30);
    bitmap.Canvas()->GetBrush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, 30, 30));
    TStringStream stream;
    bitmap.SaveToStream(stream);
    std::string bytes = stream.DataString();
    if (!paradoxHeader) return bytes;
    std::string header(8, '\0');
    // The length is taken before the header is joined, so it always equals the size of the bytes
    // that come after the 8 header bytes.
    const std::uint16_t kind = 1, version = 256;
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(header.data(), &kind, 2);
    std::memcpy(header.data() + 2, &version, 2);
    std::memcpy(header.data() + 4, &length, 4);
    return header + bytes;
}

// The shared fixture is a borderless white 400 x 300 form at screen (100,100). It holds a list box
// placed clear of the data controls, used as a place to move the focus. It also holds a memory
// data set of two records with a source bound to it. Record 1's Photo is a plain red bitmap and
// record 2's is a blue bitmap behind the Paradox header.
class DBControlsTest : public ::testing::Test {
public:
    void SetUp() override {
        // Time is made manual and the window system and application are reset so each test starts
        // from the same state; TearDown undoes these in the opposite order.
        Clock::SetManual(1000);
        WindowSystem::Reset();
        Application->ResetForTests();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clWhite);
        other = new TListBox(form.get());
        other->SetParent(form.get());
        other->SetBounds(300, 10, 80, 80);

        data.AddFieldDef(u"ID", ftInteger);
        data.AddFieldDef(u"Name", ftWideString, 20);
        data.AddFieldDef(u"Notes", ftMemo);
        data.AddFieldDef(u"Photo", ftGraphic);
        // The field definitions must all come before Open, because adding one to an open data set
        // throws.
        data.Open();
        // Photo starts null and is filled afterwards through setPhoto, because its bytes are
        // written through the blob field under Edit and Post.
        data.AppendRecord({Variant(1), Variant(u"one"), Variant(u"first note"), Null()});
        data.AppendRecord({Variant(2), Variant(u"two"), Variant(u"second note"), Null()});
        setPhoto(0, bitmapBytes(clRed));
        setPhoto(1, bitmapBytes(clBlue, true));
        // setPhoto leaves the cursor on the last record it wrote, so First puts record 1 (red)
        // back as the current record for every test.
        data.First();
        source.SetDataSet(&data);
        // Controls that derived fixtures add after this point get drawn on later pumps, such as
        // the one inside formPixel.
        form->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        form.reset();
        WindowSystem::Reset();
        Clock::SetReal();
    }
    // Moves to the zero-based index-th record counted from the first, then edits, writes the bytes
    // and posts. The cursor stays on that record afterwards.
    void setPhoto(int index, const std::string& bytes) {
        data.First();
        data.MoveBy(index);
        data.Edit();
        photo()->SetBytes(bytes);
        data.Post();
    }
    // Writing bytes needs the field as a blob field, so the Photo field is cast to TBlobField.
    TBlobField* photo() { return static_cast<TBlobField*>(data.FieldByName(u"Photo")); }
    // Pumps pending messages first so that repaints caused by data changes are drawn before the
    // pixel is read. x and y are form coordinates.
    std::uint32_t formPixel(int x, int y) {
        TestInput::Pump();
        return RenderedPixel(form->GetHandle(), x, y);
    }

    // TearDown resets the form before data and source are destroyed, so no control outlives the
    // data set or source it is bound to.
    std::unique_ptr<TForm> form;
    TListBox* other = nullptr;  // owned by the form
    TMemoryDataSet data;
    TDataSource source{nullptr};
};

// ---- TDBImage ----

class DBImageTest : public DBControlsTest {
public:
    // The image sits at form (10,10) and is 40 x 40, so the 30 x 30 test bitmaps cover its
    // top-left corner. The field is named in lower case, and the first test checks that this still
    // resolves to Photo.
    void SetUp() override {
        DBControlsTest::SetUp();
        image = new TDBImage(form.get());
        image->SetParent(form.get());
        image->SetBounds(10, 10, 40, 40);
        image->SetDataSource(&source);
        image->SetDataField(u"photo");
    }
    TDBImage* image = nullptr;  // owned by the form
};

TEST_F(DBImageTest, ShowsTheFieldsBitmapAndFollowsTheRecord) {
    ASSERT_EQ(image->GetField(), photo());
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clRed));
    // Form point (45,45) is image point (35,35). That lies inside the 40 x 40 control but outside
    // the 30 x 30 picture, so it must read white.
    EXPECT_EQ(formPixel(45, 45), ColorToPixel(clWhite));  // outside the 30 x 30 picture
    data.Next();                                          // a bitmap behind the Paradox header
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clBlue));
    data.Prior();
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clRed));
}

// A write to the field during Edit shows at once, before any Post. Cancel restores the stored red
// bitmap. Clearing the field leaves the picture with no graphic at all.
TEST_F(DBImageTest, FollowsWritesToTheFieldUntilCancelled) {
    data.Edit();
    photo()->SetBytes(bitmapBytes(clLime));
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clLime));
    data.Cancel();
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clRed));
    data.Edit();
    photo()->Clear();
    EXPECT_EQ(image->GetPicture()->GetGraphic(), nullptr);
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clWhite));
}

// Three payloads that are not whole bitmaps: plain text, a bitmap cut to 40 bytes, and a Paradox
// header whose length claims the full bitmap although only 52 bitmap bytes follow its 8 bytes.
// Each must leave the picture empty and white, and must leave the field's bytes exactly as
// written.
TEST_F(DBImageTest, ContentThatIsNoBitmapShowsNothingAndKeepsTheField) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string good = bitmapBytes(clLime);
    const std::vector<Case> cases = {
        {"not a picture", "hello, world"},
        {"cut short", good.substr(0, 40)},
        {"header claiming more", bitmapBytes(clLime, true).substr(0, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Edit();
        photo()->SetBytes(c.bytes);
        EXPECT_EQ(image->GetPicture()->GetGraphic(), nullptr);
        EXPECT_EQ(formPixel(20, 20), ColorToPixel(clWhite));
        EXPECT_EQ(photo()->GetBytes(), c.bytes);
        // Cancel brings back the red bitmap, so each case starts from the same stored record.
        data.Cancel();
        EXPECT_EQ(formPixel(20, 20), ColorToPixel(clRed));
    }
}

// Five ways to lose the binding. Each one must clear GetField and draw white. After each case the
// source, data set, cursor and field name are bound again, so the next case starts from red.
TEST_F(DBImageTest, UnboundClosedOrGoneLeavesItEmpty) {
    struct Case {
        const char* name;
        std::function<void(DBImageTest&)> action;
    };
    const std::vector<Case> cases = {
        {"field name cleared", [](DBImageTest& t) { t.image->SetDataField(u""); }},
        {"data source cleared", [](DBImageTest& t) { t.image->SetDataSource(nullptr); }},
        {"data set closed", [](DBImageTest& t) { t.data.Close(); }},
        {"data set taken from the source", [](DBImageTest& t) { t.source.SetDataSet(nullptr); }},
        {"no such field", [](DBImageTest& t) { t.image->SetDataField(u"Nothing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also checks that the rebinding at the end of the previous case really brought the
        // red picture back.
        ASSERT_EQ(formPixel(20, 20), ColorToPixel(clRed));
        c.action(*this);
        EXPECT_EQ(image->GetField(), nullptr);
        EXPECT_EQ(formPixel(20, 20), ColorToPixel(clWhite));
        // Bound again.
        source.SetDataSet(&data);
        // Open and First bring record 1 back after the case that closed the data set.
        data.Open();
        data.First();
        image->SetDataSource(&source);
        // The field name is restored here, in case the previous case cleared it or named a field
        // that does not exist.
        image->SetDataField(u"Photo");
    }
}

// The source is destroyed while the image still points at it. The image must drop both the source
// and its field.
TEST_F(DBImageTest, ADataSourceFreedFirstLeavesTheImageUnbound) {
    auto own = std::make_unique<TDataSource>(nullptr);
    own->SetDataSet(&data);
    image->SetDataSource(own.get());
    own.reset();
    EXPECT_EQ(image->GetDataSource(), nullptr);
    EXPECT_EQ(image->GetField(), nullptr);
    // The record moves to blue, but the image has no link any more, so it stays white.
    data.Next();  // nothing hears of it any more
    EXPECT_EQ(formPixel(20, 20), ColorToPixel(clWhite));
}

// ---- TDBMemo ----

class DBMemoTest : public DBControlsTest {
public:
    // The memo sits at form (10,100), is 200 x 80 and is bound to Notes. It takes the focus so
    // that typed keys reach it.
    void SetUp() override {
        DBControlsTest::SetUp();
        memo = new TDBMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 100, 200, 80);
        memo->SetDataSource(&source);
        memo->SetDataField(u"Notes");
        memo->SetFocus();
        TestInput::Pump();
    }
    // Reads the stored value of the field. Until the data set writes the memo's text, this differs
    // from memo->GetText().
    WideString notes() { return data.FieldByName(u"Notes")->GetAsString(); }
    TDBMemo* memo = nullptr;  // owned by the form
};

// Closing the data set empties the memo and makes it read-only, because it has no field to write
// to.
TEST_F(DBMemoTest, ShowsTheFieldAndFollowsTheRecord) {
    EXPECT_EQ(memo->GetText(), u"first note");
    EXPECT_FALSE(memo->GetReadOnly());
    data.Next();
    EXPECT_EQ(memo->GetText(), u"second note");
    // The record stays at 2 while the field changes, so the memo shows that record's Name.
    memo->SetDataField(u"Name");  // a string field works as well
    EXPECT_EQ(memo->GetText(), u"two");
    data.Close();
    EXPECT_EQ(memo->GetText(), u"");
    EXPECT_TRUE(memo->GetReadOnly());
}

TEST_F(DBMemoTest, FollowsItsSourceToAnotherOpenDataSet) {
    // This local data set hides the fixture's list box of the same name. It has only a Notes field
    // and one record.
    TMemoryDataSet other;
    other.AddFieldDef(u"Notes", ftMemo);
    other.Open();
    other.AppendRecord({Variant(u"elsewhere")});
    source.SetDataSet(&other);
    // Switching the source to another open data set rebinds the memo to the field of the same name
    // in that data set.
    EXPECT_EQ(memo->GetField(), other.FieldByName(u"Notes"));
    EXPECT_EQ(memo->GetText(), u"elsewhere");
    source.SetDataSet(&data);
    EXPECT_EQ(memo->GetText(), u"first note");
}

// Moving the caret leaves the data set in browse mode. The first typed character puts it into
// edit, but the field keeps its old value until Post. Post takes the memo's text into the field
// and clears the memo's modified flag.
TEST_F(DBMemoTest, TypingEditsTheDataSetAndPostWritesTheText) {
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(data.GetState(), dsBrowse);  // moving the caret changes nothing
    TestInput::TypeText(u" 中文");
    EXPECT_EQ(data.GetState(), dsEdit);
    EXPECT_EQ(memo->GetText(), u"first note 中文");
    EXPECT_EQ(notes(), u"first note");  // not written until asked
    data.Post();
    EXPECT_EQ(notes(), u"first note 中文");
    EXPECT_EQ(memo->GetText(), u"first note 中文");
    EXPECT_FALSE(memo->GetModified());
}

// Each case first moves the caret to the start of the text. Delete removes "f", and End then
// Backspace removes the final "e". Enter puts a CR LF in front of the text. Shift+End selects
// everything to the end, and Ctrl+X cuts it, leaving the text empty. Every key that changes the
// text must put the data set into edit.
TEST_F(DBMemoTest, KeysThatChangeTheTextEditTheDataSet) {
    struct Case {
        const char* name;
        std::function<void()> keys;
        WideString expected;
    };
    const std::vector<Case> cases = {
        {"Delete", [] { TestInput::KeyPress(VK_DELETE); }, u"irst note"},
        {"Backspace",
         [] {
             TestInput::KeyPress(VK_END);
             TestInput::KeyPress(VK_BACK);
         },
         u"first not"},
        {"Enter", [] { TestInput::KeyPress(VK_RETURN); }, u"\r\nfirst note"},
        {"Ctrl+X",
         [] {
             TestInput::KeyPress(VK_END, ssShift);
             TestInput::KeyPress('X', ssCtrl);
         },
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Delete, Enter and Shift+End cases all depend on the caret starting at position 0.
        TestInput::KeyPress(VK_HOME, ssCtrl);
        c.keys();
        EXPECT_EQ(data.GetState(), dsEdit);
        EXPECT_EQ(memo->GetText(), c.expected);
        data.Post();
        EXPECT_EQ(notes(), c.expected);
        // The value is reset by writing the field directly. This also checks that the memo follows
        // a write made through the data set once it is posted.
        data.Edit();
        data.FieldByName(u"Notes")->SetAsString(u"first note");
        data.Post();
        EXPECT_EQ(memo->GetText(), u"first note");
    }
}

// The caret starts at the beginning of the text, so the typed "x" goes in front. Moving to the
// next record writes the pending text before the move.
TEST_F(DBMemoTest, MovingToAnotherRecordWritesTheTextFirst) {
    TestInput::TypeText(u"x");
    data.Next();
    EXPECT_EQ(memo->GetText(), u"second note");
    data.Prior();
    EXPECT_EQ(notes(), u"xfirst note");
}

// Moving the focus away writes the typed text into the field, while the data set stays in edit.
// Esc then brings the memo back to the field's current value, "abfirst note", not to the record's
// original one. Only Cancel on the data set restores that original.
TEST_F(DBMemoTest, LeavingTheMemoWritesTheTextAndEscBringsTheFieldBack) {
    TestInput::TypeText(u"ab");
    other->SetFocus();
    EXPECT_EQ(data.GetState(), dsEdit);
    EXPECT_EQ(notes(), u"abfirst note");
    memo->SetFocus();
    TestInput::TypeText(u"c");
    EXPECT_EQ(memo->GetText(), u"abcfirst note");
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(memo->GetText(), u"abfirst note");
    data.Cancel();
    EXPECT_EQ(memo->GetText(), u"first note");
    EXPECT_EQ(notes(), u"first note");
}

// Three ways the memo cannot write. Typing, Delete and Ctrl+V must then neither start an edit nor
// change the text.
TEST_F(DBMemoTest, AFieldThatCannotBeModifiedMakesItReadOnly) {
    struct Case {
        const char* name;
        std::function<void(DBMemoTest&)> setup;
    };
    const std::vector<Case> cases = {
        {"read-only field", [](DBMemoTest& t) { t.data.FieldByName(u"Notes")->SetReadOnly(true); }},
        {"read-only data set",
         [](DBMemoTest& t) {
             t.data.Close();
             t.data.SetReadOnly(true);
             t.data.Open();
         }},
        {"no such field", [](DBMemoTest& t) { t.memo->SetDataField(u"Nothing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        // Refresh notifies the links with DataSetChanged, and the memo uses this to check again
        // whether it may modify.
        data.Refresh();  // the link hears of the change
        EXPECT_TRUE(memo->GetReadOnly());
        const WideString before = memo->GetText();
        TestInput::TypeText(u"zz");
        TestInput::KeyPress(VK_DELETE);
        TestInput::KeyPress('V', ssCtrl);
        EXPECT_EQ(data.GetState(), dsBrowse);
        EXPECT_EQ(memo->GetText(), before);
        // Writable again.
        data.Close();
        // Both the data set's flag and the field's flag are cleared, so no case leaves anything
        // read-only behind. The field name and record 1 are restored too.
        data.SetReadOnly(false);
        data.Open();
        data.FieldByName(u"Notes")->SetReadOnly(false);
        memo->SetDataField(u"Notes");
        data.First();
        EXPECT_FALSE(memo->GetReadOnly());
    }
}

// A memo column of a real table: edited through the memo, written by Post,
// read back through the library.
TEST(DBMemoSQLiteTest, EditsAMemoColumnOfATable) {
    // This test has no fixture, so it freezes time and resets the window system and application
    // itself, and undoes them at the end.
    Clock::SetManual(1000);
    WindowSystem::Reset();
    Application->ResetForTests();
    test::TempDir dir;
    const std::string path = dir.NativeFile("notes.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The body column is MEMO and the picture column is IMAGE. Row 1 has a non-ASCII body and a
    // NULL picture.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE notes (id INTEGER PRIMARY KEY, body MEMO, picture IMAGE);"
                           "INSERT INTO notes (id, body) VALUES (1, '第一'), (2, 'second');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // The form, table and source live in this block so they are all gone before the file is
        // read back with the sqlite3 API below.
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 300, 200);
        TSQLiteDataSet table;
        table.SetDatabaseName(Utf8ToUtf16(path));
        table.SetTableName(u"notes");
        TDataSource source(nullptr);
        source.SetDataSet(&table);
        auto* memo = new TDBMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(0, 0, 200, 80);
        memo->SetDataSource(&source);
        memo->SetDataField(u"body");
        auto* image = new TDBImage(form.get());
        image->SetParent(form.get());
        image->SetBounds(210, 0, 40, 40);
        image->SetDataSource(&source);
        image->SetDataField(u"picture");
        form->Show();
        // The table is opened only after the controls are bound and the form is shown, so the
        // controls learn of their data from its activation.
        table.Open();
        memo->SetFocus();
        EXPECT_EQ(memo->GetText(), u"第一");
        TestInput::KeyPress(VK_END);
        // Typing starts the edit. The picture is written during that same edit, so a single Post
        // stores both columns.
        TestInput::TypeText(u"行");
        static_cast<TBlobField*>(table.FieldByName(u"picture"))->SetBytes(bitmapBytes(clRed));
        table.Post();
        // Closing and reopening reads the row back from the file, so the checks below see stored
        // values and not the edit buffer.
        table.Close();
        table.Open();
        EXPECT_EQ(memo->GetText(), u"第一行");
        TestInput::Pump();
        // The image is at form (210,0), so form point (220,10) is inside the 30 x 30 red picture
        // that was stored.
        EXPECT_EQ(RenderedPixel(form->GetHandle(), 220, 10), ColorToPixel(clRed));
        // The form goes first, before source and table leave the block, so the controls let go of
        // them before they are destroyed.
        form.reset();
    }
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT body FROM notes WHERE id = 1", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // sqlite3_column_text returns UTF-8, so the text is compared as UTF-8 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))), "第一行");
    sqlite3_finalize(statement);
    sqlite3_close(db);
    WindowSystem::Reset();
    Clock::SetReal();
}

// ---- TPopupDataList ----

class PopupDataListTest : public DBControlsTest {
public:
    // The codes data set holds ten records with Code 10 to 100 and Title "code 1" to "code 10".
    // The list shows 4 rows of Title, is keyed by Code and is yellow. Focus moves to the list box
    // so the tests can check that the list never takes it.
    void SetUp() override {
        DBControlsTest::SetUp();
        codes.AddFieldDef(u"Code", ftInteger);
        codes.AddFieldDef(u"Title", ftWideString, 20);
        codes.Open();
        for (int i = 1; i <= 10; ++i) codes.AppendRecord({Variant(i * 10), Variant(u"code " + IntToStr(i))});
        codes.First();
        listSource.SetDataSet(&codes);
        list = new TPopupDataList(form.get());
        list->SetParent(form.get());
        list->SetColor(clYellow);
        list->SetRowCount(4);
        list->SetWidth(120);
        list->SetKeyField(u"Code");
        list->SetListField(u"Title");
        list->SetListSource(&listSource);
        // The log records the button, the point and the key value at mouse-up time, which shows
        // the row was already chosen before OnMouseUp ran.
        list->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
            mouseUps.push_back(std::to_string(static_cast<int>(button)) + " " + std::to_string(x) + "," +
                               std::to_string(y) + " key " + Utf16ToUtf8(VarToStr(list->GetKeyValue())));
        };
        other->SetFocus();
    }
    // Shown at a screen point without activation, as its owner shows it.
    void show(int x = 500, int y = 400) {
        // SWP_NOSIZE keeps the list's own size, and SWP_NOACTIVATE leaves the form active while
        // the list appears at the given screen point.
        SetWindowPos(list->GetHandle(), HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        TestInput::Pump();
    }
    // The key is sent straight to the list's window, because the list never has the focus to
    // receive it through input.
    void key(Word vk) { SendMessage(list->GetHandle(), WM_KEYDOWN, vk, 0); }
    // A null key value maps to -1, which no code in the list uses.
    int keyValue() { return list->GetKeyValue().IsNull() ? -1 : list->GetKeyValue().AsInteger(); }
    // The fill of a row, probed at its right end where no text reaches (window coordinates).
    std::uint32_t rowFill(int row) {
        TestInput::Pump();
        // Window coordinates include the 1-pixel border. x = 116 is near the right end of the
        // 120-wide list. y is the second line of the row, so with a row height of 16, row 2 is
        // probed at y = 34.
        return RenderedPixel(list->GetHandle(), 1 + 115, 1 + row * list->GetRowHeight() + 1);
    }
    // Pixels of a row's text area for which `test` holds.
    int rowPixels(int row, const std::function<bool(std::uint32_t)>& test) {
        // Counts over the row's full height and its first 60 pixels across, where the titles are
        // drawn.
        TestInput::Pump();
        int count = 0;
        const int h = list->GetRowHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 60; ++x)
                count += test(RenderedPixel(list->GetHandle(), 1 + x, 1 + row * h + y));
        return count;
    }
    static bool notYellow(std::uint32_t pixel) { return pixel != ColorToPixel(clYellow); }
    // Lighter than the highlight: the highlight's text colour.
    static bool light(std::uint32_t pixel) { return (pixel >> 16) > 0xC0; }

    // These are destroyed after the base fixture's TearDown has destroyed the form, and with it
    // the list.
    TMemoryDataSet codes;
    TDataSource listSource{nullptr};
    TPopupDataList* list = nullptr;  // owned by the form
    std::vector<std::string> mouseUps;
};

TEST_F(PopupDataListTest, DrawsItsRowsAndHighlightsTheKeyRow) {
    list->SetKeyValue(Variant(30));
    show();
    // The height is four rows plus 1 pixel of border at the top and at the bottom.
    EXPECT_EQ(list->GetHeight(), 4 * list->GetRowHeight() + 2);
    // Key 30 belongs to record 3. The cursor moves there, and with records 1 to 4 on screen it is
    // drawn on row index 2.
    EXPECT_EQ(codes.GetRecNo(), 3);  // the cursor went to the key's record
    EXPECT_EQ(rowFill(0), ColorToPixel(clYellow));
    EXPECT_EQ(rowFill(1), ColorToPixel(clYellow));
    EXPECT_EQ(rowFill(2), ColorToPixel(clHighlight));
    EXPECT_EQ(rowFill(3), ColorToPixel(clYellow));
    EXPECT_GT(rowPixels(0, notYellow), 10);  // text on the rows
    EXPECT_GT(rowPixels(3, notYellow), 10);
    // On the highlighted row the text is drawn in light pixels. On the other rows it is drawn in a
    // colour other than yellow.
    EXPECT_GT(rowPixels(2, light), 10);
}

// The list is hidden until shown. It is then a top-level window on the desktop, yet the form stays
// active and the list box keeps the focus. Hiding it and showing it again does not move it.
TEST_F(PopupDataListTest, ShownWithoutActivationItIsVisibleOnTheDesktopAndHides) {
    EXPECT_FALSE(list->GetVisible());
    show(600, 500);
    const HWND h = list->GetHandle();
    // Its parent window is the desktop, not the form, so the list can reach outside the form.
    EXPECT_EQ(GetAncestor(h, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(WindowFromPoint(TPoint{610, 505}), h);
    EXPECT_TRUE(list->GetVisible());
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    list->Hide();
    EXPECT_FALSE(IsWindowVisible(h));
    list->Show();
    EXPECT_TRUE(IsWindowVisible(h));
    TRect r;
    GetWindowRect(h, r);
    EXPECT_EQ(r.Left, 600);  // still where its owner put it
    EXPECT_EQ(r.Top, 500);
}

// Each key that matches no Code leaves the cursor on record 1 and no row highlighted.
TEST_F(PopupDataListTest, AKeyNotInTheListHighlightsNothing) {
    struct Case {
        const char* name;
        Variant key;
    };
    const std::vector<Case> cases = {
        {"absent number", Variant(35)},
        {"null", Null()},
        {"text that is no number", Variant(u"abc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->SetKeyValue(c.key);
        show();
        EXPECT_EQ(codes.GetRecNo(), 1);
        for (int row = 0; row < 4; ++row) EXPECT_EQ(rowFill(row), ColorToPixel(clYellow));
    }
}

// Starting from key 10, a click in row index 2 chooses 30 and moves the highlight. The form stays
// active and the list box keeps the focus. The mouse-up handler runs once and already sees the new
// key.
TEST_F(PopupDataListTest, AClickChoosesARowWithoutTakingTheFocus) {
    list->SetKeyValue(Variant(10));
    show();
    const int h = list->GetRowHeight();
    // The point is in the list's window, so y = 2h + 3 falls inside row index 2.
    TestInput::Click(list->GetHandle(), TPoint{20, 2 * h + 3});
    EXPECT_EQ(keyValue(), 30);
    EXPECT_EQ(rowFill(2), ColorToPixel(clHighlight));
    EXPECT_EQ(rowFill(0), ColorToPixel(clYellow));
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    ASSERT_EQ(mouseUps.size(), 1u);
    EXPECT_EQ(mouseUps[0],
              std::to_string(static_cast<int>(mbLeft)) + " 20," + std::to_string(2 * h + 3) + " key 30");
    // A press dragged to another row chooses that one.
    TestInput::Drag(list->GetHandle(), TPoint{20, 3}, TPoint{20, h + 3});
    // A press in row 0 released in row 1 chooses the row of the release, which is 20.
    EXPECT_EQ(keyValue(), 20);
    // Reopening puts the first record on the top row again, so a click on row 0 chooses 10.
    codes.Close();
    codes.Open();
    TestInput::Click(list->GetHandle(), TPoint{20, 3});
    EXPECT_EQ(keyValue(), 10);
}

// Four rows are visible and the start key is 30 on row 2. Down goes to 40 on row 3, and a second
// Down scrolls one record so 50 sits on row 3. Up then walks 40, 30 and 20 up to row 0. The next
// Up scrolls back so 10 is on row 0. Up on the first record and keys that are not arrows change
// nothing.
TEST_F(PopupDataListTest, ArrowKeysChooseRowsAndScrollTheWindow) {
    list->SetKeyValue(Variant(30));
    show();
    struct Case {
        const char* name;
        Word vk;
        int expectedKey;
        int highlightedRow;
    };
    const std::vector<Case> cases = {
        {"down", VK_DOWN, 40, 3},
        {"down past the last row scrolls", VK_DOWN, 50, 3},
        {"up", VK_UP, 40, 2},
        {"up", VK_UP, 30, 1},
        {"up", VK_UP, 20, 0},
        {"up", VK_UP, 10, 0},
        {"up on the first record stays", VK_UP, 10, 0},
        {"a key that is no arrow does nothing", VK_RIGHT, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(c.vk);
        EXPECT_EQ(keyValue(), c.expectedKey);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(rowFill(row), ColorToPixel(row == c.highlightedRow ? clHighlight : clYellow)) << row;
    }
    // With no key among the records, Down starts at the first.
    list->SetKeyValue(Variant(999));
    codes.Last();
    key(VK_DOWN);
    EXPECT_EQ(keyValue(), 10);
    EXPECT_TRUE(other->Focused());
}

// With no source or data, the list draws only its colour, and neither keys nor clicks change the
// key. After rehooking to a one-record set, the matching row is highlighted. Freeing that data set
// removes the highlight again.
TEST_F(PopupDataListTest, UnhookedOrWithItsDataGoneItDrawsOnlyItsColour) {
    list->SetKeyValue(Variant(20));
    show();
    ASSERT_EQ(rowFill(1), ColorToPixel(clHighlight));
    // As its owner closes it: the list and the source let go of their data.
    list->SetListSource(nullptr);
    // The source lets go of its data set as well, so nothing is left for the list to draw.
    listSource.SetDataSet(nullptr);
    EXPECT_EQ(rowFill(1), ColorToPixel(clYellow));
    EXPECT_EQ(rowPixels(0, notYellow), 0);
    key(VK_DOWN);
    TestInput::Click(list->GetHandle(), TPoint{20, 3});
    EXPECT_EQ(keyValue(), 20);
    // Hooked again, then the data set freed under it.
    auto temporary = std::make_unique<TMemoryDataSet>();
    temporary->AddFieldDef(u"Code", ftInteger);
    temporary->AddFieldDef(u"Title", ftWideString, 20);
    temporary->Open();
    temporary->AppendRecord({Variant(20), Variant(u"twenty")});
    // The temporary set's only record has Code 20, which is the current key, so row 0 is
    // highlighted once the list is hooked up.
    listSource.SetDataSet(temporary.get());
    list->SetListSource(&listSource);
    EXPECT_EQ(rowFill(0), ColorToPixel(clHighlight));
    // The data set is destroyed while still attached. Only its colour must be drawn afterwards.
    temporary.reset();
    EXPECT_EQ(rowFill(0), ColorToPixel(clYellow));
}

// The height is the row count times the row height, plus 2.
TEST_F(PopupDataListTest, TheRowCountAndFontSetTheHeight) {
    const int small = list->GetRowHeight();
    // A row count of 0 still gives one row of height.
    list->SetRowCount(0);
    EXPECT_EQ(list->GetHeight(), small + 2);
    list->GetFont()->SetSize(20);
    EXPECT_GT(list->GetRowHeight(), small);
    EXPECT_EQ(list->GetHeight(), list->GetRowHeight() + 2);
    // A row count of 500 is stored as 100, so the count is capped.
    list->SetRowCount(500);
    EXPECT_EQ(list->GetRowCount(), 100);
}

// A key over two fields ("Code;Title"): the list stands on the record that
// holds the whole pair, a click makes that record's pair the key, and a pair
// of which one value differs is no key.
TEST_F(PopupDataListTest, KeyOverTwoFields) {
    // The space after the semicolon is accepted in the list of key field names.
    list->SetKeyField(u"Code; Title");
    list->SetKeyValues({Variant(30), Variant(u"code 3")});
    show();
    // Only record 3 holds both 30 and "code 3", so the cursor goes there and row 2 is highlighted.
    EXPECT_EQ(codes.GetRecNo(), 3);
    EXPECT_EQ(rowFill(2), ColorToPixel(clHighlight));
    EXPECT_EQ(keyValue(), 30) << "KeyValue is the first key's value";
    // 40 is Code of record 4, but its Title is "code 4", so this pair matches no record and the
    // cursor stays on record 3.
    list->SetKeyValues({Variant(40), Variant(u"code 3")});
    EXPECT_EQ(codes.GetRecNo(), 3) << "no record holds that pair";
    for (int row = 0; row < 4; ++row) EXPECT_EQ(rowFill(row), ColorToPixel(clYellow)) << row;
    TestInput::Click(list->GetHandle(), TPoint{20, 1 + list->GetRowHeight() + 3});
    const std::vector<Variant>& keys = list->GetKeyValues();
    ASSERT_EQ(keys.size(), 2u);
    // After the click, the cursor is on the clicked record, so its fields give the pair that
    // KeyValues must now hold.
    EXPECT_EQ(keys[0].AsInteger(), codes.FieldByName(u"Code")->GetAsInteger());
    EXPECT_EQ(VarToStr(keys[1]), codes.FieldByName(u"Title")->GetAsString());
    // A key naming a field the data set does not have matches no record.
    list->SetKeyField(u"Code;Missing");
    list->SetKeyValues({Variant(10), Variant(u"x")});
    for (int row = 0; row < 4; ++row) EXPECT_EQ(rowFill(row), ColorToPixel(clYellow)) << row;
}

}  // namespace
}  // namespace kiv
