// TDataSet, TDataSource and TDataLink over TMemoryDataSet: states and the
// order of notifications, moves, editing, the buffer window, bookmarks,
// disabled controls, and what happens when a data set or source goes away.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/data/MemoryDataSet.h"

using namespace kiv;

namespace {

// A link that writes down every notification it hears.
class TRecordingLink : public TDataLink {
public:
    // This link logs the name of every notification it gets. ActiveChanged, EditingChanged and
    // UpdateData then call an optional hook, so a test can act or look at the state at that exact
    // moment.
    std::vector<std::string> Log;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChanged;
    std::function<void()> OnEditingChanged;

protected:
    void ActiveChanged() override {
        Log.push_back("ActiveChanged");
        if (OnActiveChanged) OnActiveChanged();
    }
    void CheckBrowseMode() override { Log.push_back("CheckBrowseMode"); }
    void DataSetChanged() override { Log.push_back("DataSetChanged"); }
    void DataSetScrolled(int) override { Log.push_back("DataSetScrolled"); }
    void EditingChanged() override {
        Log.push_back("EditingChanged");
        if (OnEditingChanged) OnEditingChanged();
    }
    // The field pointer is passed by reference, and the link clears it after logging.
    void FocusControl(TField*& Field) override {
        Log.push_back("FocusControl " + Utf16ToUtf8(Field->GetFieldName()));
        Field = nullptr;
    }
    void LayoutChanged() override { Log.push_back("LayoutChanged"); }
    void RecordChanged(TField* Field) override {
        // A RecordChanged with no field logs its name followed by an empty name.
        Log.push_back("RecordChanged " + (Field ? Utf16ToUtf8(Field->GetFieldName()) : std::string()));
    }
    void UpdateData() override {
        Log.push_back("UpdateData");
        if (OnUpdateData) OnUpdateData();
    }
};

// The order table: five records with an id and a name.
class DataSetFixture : public ::testing::Test {
public:
    // The fixture has five records, with ID 1 to 5 and Name "n1" to "n5", and the cursor on the
    // first. The link is attached last and its log is then cleared, so a test sees only its own
    // notifications.
    void SetUp() override {
        Data.AddFieldDef(u"ID", ftInteger);
        Data.AddFieldDef(u"Name", ftWideString, 20);
        Data.Open();
        for (int i = 1; i <= 5; ++i) Data.AppendRecord({Variant(i), Variant(u"n" + IntToStr(i))});
        Data.First();
        Source.SetDataSet(&Data);
        Link.SetDataSource(&Source);
        Link.Log.clear();
    }
    TField* id() { return Data.FieldByName(u"ID"); }
    // The lower-case name still finds the "Name" field, because field lookup ignores case.
    TField* name() { return Data.FieldByName(u"name"); }

    // The members are destroyed in reverse order: the link first, then the source, then the data
    // set.
    TMemoryDataSet Data;
    TDataSource Source{nullptr};
    TRecordingLink Link;
};

using Log = std::vector<std::string>;

}  // namespace

// ---- Notification order ----

TEST_F(DataSetFixture, NotificationOrderTable) {
    // Each case has an optional set-up step, the action, and the exact notifications expected in
    // order. AfterRefresh writes into the same log, so Refresh is seen to notify the links before
    // its after-event runs.
    struct Case {
        const char* name;
        std::function<void(DataSetFixture&)> before;
        std::function<void(DataSetFixture&)> action;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"Open", [](auto& f) { f.Data.Close(); }, [](auto& f) { f.Data.Open(); }, {"ActiveChanged"}},
        {"Close", nullptr, [](auto& f) { f.Data.Close(); }, {"ActiveChanged"}},
        {"Edit", nullptr, [](auto& f) { f.Data.Edit(); }, {"EditingChanged"}},
        {"Insert", nullptr, [](auto& f) { f.Data.Insert(); }, {"EditingChanged", "DataSetChanged"}},
        {"Append", nullptr, [](auto& f) { f.Data.Append(); }, {"EditingChanged", "DataSetChanged"}},
        {"Post",
         [](auto& f) {
             // Post first asks the links for their values (UpdateData), then reports the end of
             // editing, then the changed data.
             f.Data.Edit();
             f.name()->SetAsString(u"x");
         },
         [](auto& f) { f.Data.Post(); },
         {"UpdateData", "EditingChanged", "DataSetChanged"}},
        {"Cancel",
         [](auto& f) { f.Data.Edit(); },
         [](auto& f) { f.Data.Cancel(); },
         {"EditingChanged", "DataSetChanged"}},
        {"Delete", nullptr, [](auto& f) { f.Data.Delete(); }, {"DataSetChanged"}},
        {"Next", nullptr, [](auto& f) { f.Data.Next(); }, {"CheckBrowseMode", "DataSetScrolled"}},
        {"Next at the end",
         [](auto& f) { f.Data.Last(); },
         [](auto& f) { f.Data.Next(); },
         {"CheckBrowseMode"}},
        {"Prior at the start", nullptr, [](auto& f) { f.Data.Prior(); }, {"CheckBrowseMode"}},
        {"Last", nullptr, [](auto& f) { f.Data.Last(); }, {"CheckBrowseMode", "DataSetScrolled"}},
        {"Next while editing posts",
         [](auto& f) {
             // Next while editing checks browse mode, which posts with the full Post sequence, and
             // only then scrolls. At the end of the records, Next gives only CheckBrowseMode, with
             // no scroll.
             f.Data.Edit();
             f.name()->SetAsString(u"x");
         },
         [](auto& f) { f.Data.Next(); },
         {"CheckBrowseMode", "UpdateData", "EditingChanged", "DataSetChanged", "DataSetScrolled"}},
        {"Refresh", nullptr, [](auto& f) { f.Data.Refresh(); }, {"DataSetChanged", "AfterRefresh"}},
        {"Field list change", nullptr, [](auto& f) { f.name()->SetVisible(false); }, {"LayoutChanged"}},
        {"FocusControl", nullptr, [](auto& f) { f.name()->FocusControl(); }, {"FocusControl Name"}},
        {"Field write",
         [](auto& f) { f.Data.Edit(); },
         [](auto& f) { f.name()->SetAsString(u"x"); },
         {"RecordChanged Name"}},
        {"Field write while controls are disabled",
         [](auto& f) {
             // A visual link hears nothing while controls are disabled. Anything held back reaches
             // it as one DataSetChanged when controls are enabled, and if nothing was held back it
             // hears nothing.
             f.Link.SetVisualControl(true);
             f.Data.Edit();
             f.Data.DisableControls();
             f.name()->SetAsString(u"x");
         },
         [](auto& f) { f.Data.EnableControls(); },
         {"DataSetChanged"}},
        {"EnableControls after a change",
         [](auto& f) {
             f.Link.SetVisualControl(true);
             f.Data.DisableControls();
             f.Data.Next();
             f.Data.Next();
             f.Data.Edit();
         },
         [](auto& f) { f.Data.EnableControls(); },
         {"DataSetChanged"}},
        {"EnableControls with nothing held back",
         [](auto& f) {
             f.Link.SetVisualControl(true);
             f.Data.DisableControls();
         },
         [](auto& f) { f.Data.EnableControls(); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a freshly opened data set in browse mode, on record 1, with a
        // non-visual link.
        Data.Close();
        Link.SetVisualControl(false);
        Data.Open();
        Data.First();
        // The field-list case hides Name, so Name is made visible again before the next case runs.
        if (Data.GetFieldCount() > 1) name()->SetVisible(true);
        Data.AfterRefresh = [this](TDataSet*) { Link.Log.push_back("AfterRefresh"); };
        if (c.before) c.before(*this);
        Link.Log.clear();
        c.action(*this);
        EXPECT_EQ(Link.Log, c.expected);
        // Cancel drops any edit or insert a case left open before the next case closes the data
        // set.
        Data.Cancel();
    }
}

// ActiveChanged on Close arrives only after the state has already become dsInactive.
TEST_F(DataSetFixture, CloseNotifiesOnceTheStateIsInactive) {
    TDataSetState seen = dsBrowse;
    Link.OnActiveChanged = [&] { seen = Data.GetState(); };
    Data.Close();
    EXPECT_EQ(seen, dsInactive);
    EXPECT_FALSE(Link.GetActive());
}

// During Post, UpdateData lets the link write its control's value into the field. By the time
// EditingChanged arrives, that value is stored and the state is back to browse.
TEST_F(DataSetFixture, PostWritesAfterUpdateDataAndBeforeEditingChanged) {
    Data.Edit();
    Link.OnUpdateData = [&] { name()->SetAsString(u"from the control"); };
    TMemoryDataSet* data = &Data;
    WideString storedAtEditingChanged;
    Link.OnEditingChanged = [&] {
        // Another reader of the same records sees what was written.
        EXPECT_EQ(data->GetState(), dsBrowse);
        storedAtEditingChanged = data->FieldByName(u"Name")->GetAsString();
    };
    Data.Post();
    EXPECT_EQ(storedAtEditingChanged, u"from the control");
    EXPECT_EQ(Data.GetState(), dsBrowse);
    EXPECT_EQ(name()->GetAsString(), u"from the control");
}

// Disabling is counted. After two disables and one enable, the visual link has still heard
// nothing. The second enable gives it one DataSetChanged, while a link that is not visual heard
// every move as it happened.
TEST_F(DataSetFixture, VisualLinkHearsNothingWhileControlsAreDisabled) {
    TRecordingLink plain;
    plain.SetDataSource(&Source);
    plain.Log.clear();
    Link.SetVisualControl(true);
    Data.DisableControls();
    Data.DisableControls();
    Data.Next();
    Data.EnableControls();
    EXPECT_TRUE(Link.Log.empty());
    EXPECT_EQ(plain.Log, (Log{"CheckBrowseMode", "DataSetScrolled"}));
    Data.EnableControls();
    EXPECT_EQ(Link.Log, Log{"DataSetChanged"});
}

// Close, Open and Close while disabled all add up to one ActiveChanged, sent at the enable. The
// link already reports itself inactive before that.
TEST_F(DataSetFixture, ActiveChangeHeldBackIsToldWhenControlsAreEnabled) {
    Link.SetVisualControl(true);
    Data.DisableControls();
    Data.Close();
    Data.Open();
    Data.Close();
    EXPECT_FALSE(Link.GetActive());
    EXPECT_TRUE(Link.Log.empty());
    Data.EnableControls();
    EXPECT_EQ(Link.Log, Log{"ActiveChanged"});
}

// Even while controls are disabled, Post still asks a visual link for its values, so text typed
// into a control is not lost.
TEST_F(DataSetFixture, ValuesTypedIntoAVisualControlReachTheFieldWhileControlsAreDisabled) {
    Link.SetVisualControl(true);
    Data.Edit();
    Link.OnUpdateData = [&] { name()->SetAsString(u"typed"); };
    Data.DisableControls();
    Data.Post();
    Data.EnableControls();
    EXPECT_EQ(name()->GetAsString(), u"typed");
}

// ---- States, moves and counts ----

TEST_F(DataSetFixture, CursorMovesAndEnds) {
    EXPECT_EQ(Data.GetState(), dsBrowse);
    EXPECT_EQ(Data.GetRecordCount(), 5);
    EXPECT_EQ(Data.GetRecNo(), 1);
    EXPECT_TRUE(Data.GetBof());
    // MoveBy returns how far it actually went. From record 1 of 5, a move of 10 goes 4 and sets
    // Eof.
    EXPECT_EQ(Data.MoveBy(10), 4);
    EXPECT_TRUE(Data.GetEof());
    EXPECT_EQ(id()->GetAsInteger(), 5);
    Data.Prior();
    EXPECT_FALSE(Data.GetEof());
    EXPECT_EQ(Data.GetRecNo(), 4);
    int seen = 0;
    for (Data.First(); !Data.GetEof(); Data.Next()) ++seen;
    EXPECT_EQ(seen, 5);
}

// An open data set with no records has RecNo 0 and is at both Bof and Eof. Its fields read as
// null.
TEST(DataSet, EmptyDataSetHasRecNoZeroAndBothEnds) {
    TMemoryDataSet data;
    data.AddFieldDef(u"A", ftInteger);
    data.Open();
    EXPECT_EQ(data.GetRecNo(), 0);
    EXPECT_TRUE(data.GetBof());
    EXPECT_TRUE(data.GetEof());
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_TRUE(data.FieldByName(u"A")->IsNull());
}

// A closed data set throws on moves, edits and counting. Once it is open, no more fields can be
// defined.
TEST(DataSet, ClosedDataSetRefusesWork) {
    TMemoryDataSet data;
    data.AddFieldDef(u"A", ftInteger);
    EXPECT_EQ(data.GetState(), dsInactive);
    EXPECT_THROW(data.Next(), EDatabaseError);
    EXPECT_THROW(data.Edit(), EDatabaseError);
    EXPECT_THROW(data.GetRecordCount(), EDatabaseError);
    data.Open();
    EXPECT_THROW(data.AddFieldDef(u"B", ftInteger), EDatabaseError);
}

// FindField returns null for a name it does not know, while FieldByName throws for it.
TEST_F(DataSetFixture, FieldsAreFoundWithoutRegardToCase) {
    EXPECT_EQ(Data.FindField(u"NAME"), name());
    EXPECT_EQ(Data.FindField(u"missing"), nullptr);
    EXPECT_THROW(Data.FieldByName(u"missing"), EDatabaseError);
    EXPECT_EQ(Data.GetFieldCount(), 2);
}

// A one-way data set throws on Prior and First but allows Last. The NeedsFetchAll flag is
// separate, starts false and can be set.
TEST(DataSet, UnidirectionalRefusesToMoveBack) {
    TMemoryDataSet data;
    data.AddFieldDef(u"A", ftInteger);
    data.Open();
    data.AppendRecord({Variant(1)});
    data.AppendRecord({Variant(2)});
    data.SetUniDirectional(true);
    EXPECT_TRUE(data.GetIsUniDirectional());
    data.Next();
    EXPECT_THROW(data.Prior(), EDatabaseError);
    EXPECT_THROW(data.First(), EDatabaseError);
    EXPECT_NO_THROW(data.Last());
    EXPECT_FALSE(data.GetNeedsFetchAll());
    data.SetNeedsFetchAll(true);
    EXPECT_TRUE(data.GetNeedsFetchAll());
}

// ---- Editing ----

TEST_F(DataSetFixture, WritingOutsideEditStateRaises) {
    // Writes and Post outside edit state throw and leave the stored value as it was.
    EXPECT_THROW(name()->SetAsString(u"x"), EDatabaseError);
    EXPECT_THROW(Data.Post(), EDatabaseError);
    EXPECT_EQ(name()->GetAsString(), u"n1");
}

TEST_F(DataSetFixture, CancelRestoresTheRecord) {
    Data.Edit();
    name()->SetAsString(u"changed");
    EXPECT_TRUE(Data.GetModified());
    EXPECT_EQ(name()->GetAsString(), u"changed");
    Data.Cancel();
    EXPECT_EQ(name()->GetAsString(), u"n1");
}

TEST_F(DataSetFixture, InsertGoesBeforeTheCurrentRecordAndAppendAfterTheLast) {
    // MoveBy(2) from record 1 reaches record 3. The inserted record takes RecNo 3, but the count
    // only grows when it is posted, and the old record 3 then follows it.
    Data.MoveBy(2);  // record 3
    Data.Insert();
    EXPECT_EQ(Data.GetRecordCount(), 5);
    EXPECT_EQ(Data.GetRecNo(), 3);
    id()->SetAsInteger(30);
    Data.Post();
    EXPECT_EQ(Data.GetRecordCount(), 6);
    EXPECT_EQ(id()->GetAsInteger(), 30);
    Data.Next();
    EXPECT_EQ(id()->GetAsInteger(), 3);

    Data.Append();
    // An appended record gets RecNo 7, one past the six records already there.
    EXPECT_EQ(Data.GetRecNo(), 7);
    id()->SetAsInteger(70);
    Data.Post();
    Data.Last();
    EXPECT_EQ(id()->GetAsInteger(), 70);
    EXPECT_EQ(Data.GetRecordCount(), 7);
}

TEST_F(DataSetFixture, CancelledInsertReturnsToTheRecord) {
    // Cancelling an insert or an append returns to the record that was current before it, here
    // record 2, and adds nothing.
    Data.MoveBy(1);
    Data.Insert();
    Data.Cancel();
    EXPECT_EQ(id()->GetAsInteger(), 2);
    Data.Append();
    Data.Cancel();
    EXPECT_EQ(id()->GetAsInteger(), 2);
    EXPECT_EQ(Data.GetRecordCount(), 5);
}

TEST_F(DataSetFixture, FailedPostKeepsEveryValue) {
    TMemoryDataSet data;
    // The fourth argument, true, makes Post throw while A is null. The failed Post leaves the data
    // set in insert mode, with the values already written still there.
    data.AddFieldDef(u"A", ftInteger, 0, true);
    data.AddFieldDef(u"B", ftWideString);
    data.Open();
    data.Append();
    data.FieldByName(u"B")->SetAsString(u"kept");
    EXPECT_THROW(data.Post(), EDatabaseError);
    EXPECT_EQ(data.GetState(), dsInsert);
    EXPECT_EQ(data.FieldByName(u"B")->GetAsString(), u"kept");
    data.FieldByName(u"A")->SetAsInteger(1);
    data.Post();
    EXPECT_EQ(data.GetRecordCount(), 1);
}

TEST_F(DataSetFixture, DeleteKeepsTheCursorInRange) {
    // Deleting the last record moves the cursor to the new last record. Deleting when nothing is
    // left throws, and RecNo is 0.
    Data.Last();
    Data.Delete();
    EXPECT_EQ(Data.GetRecordCount(), 4);
    EXPECT_EQ(id()->GetAsInteger(), 4);
    while (!Data.IsEmpty()) Data.Delete();
    EXPECT_THROW(Data.Delete(), EDatabaseError);
    EXPECT_EQ(Data.GetRecNo(), 0);
}

TEST_F(DataSetFixture, EditOnAnEmptyDataSetAppends) {
    while (!Data.IsEmpty()) Data.Delete();
    // Edit on a data set with no records switches to insert mode instead.
    Data.Edit();
    EXPECT_EQ(Data.GetState(), dsInsert);
}

TEST_F(DataSetFixture, ReadOnlyDataSetRefusesChanges) {
    // A read-only data set reports that neither it nor its fields can be modified, and throws on
    // Edit, Append and Delete.
    Data.SetReadOnly(true);
    EXPECT_FALSE(Data.GetCanModify());
    EXPECT_FALSE(name()->GetCanModify());
    EXPECT_THROW(Data.Edit(), EDatabaseError);
    EXPECT_THROW(Data.Append(), EDatabaseError);
    EXPECT_THROW(Data.Delete(), EDatabaseError);
}

TEST_F(DataSetFixture, ReadOnlyFieldRefusesWrites) {
    // A read-only field blocks only writes to that field. The other fields of the same record can
    // still be written.
    name()->SetReadOnly(true);
    Data.Edit();
    EXPECT_THROW(name()->SetAsString(u"x"), EDatabaseError);
    EXPECT_NO_THROW(id()->SetAsInteger(9));
}

// ---- Bookmarks and refresh ----

TEST_F(DataSetFixture, BookmarkReturnsToItsRecordAfterInserts) {
    // The mark is taken on record 4. Inserting at the front moves that record to RecNo 5, and the
    // bookmark still finds it. Once the record is deleted, the mark is no longer valid and going
    // to it throws. Freeing the mark clears its Valid flag.
    Data.MoveBy(3);
    TBookmark mark = Data.GetBookmark();
    Data.First();
    Data.Insert();
    id()->SetAsInteger(0);
    Data.Post();
    Data.GotoBookmark(mark);
    EXPECT_EQ(id()->GetAsInteger(), 4);
    EXPECT_EQ(Data.GetRecNo(), 5);
    Data.Delete();
    EXPECT_FALSE(Data.BookmarkValid(mark));
    EXPECT_THROW(Data.GotoBookmark(mark), EDatabaseError);
    Data.FreeBookmark(mark);
    EXPECT_FALSE(mark.Valid);
}

// ---- The buffer window ----

TEST_F(DataSetFixture, SwitchingActiveRecordReadsThatRecordWithoutMoving) {
    // The window asks for a million buffers. Switching the active record reads the 4th record
    // through the fields without moving RecNo and without any notification. The cache still stays
    // at 4096 records or fewer.
    Link.SetBufferCount(1000000);
    EXPECT_EQ(Link.GetActiveRecord(), 0);
    Link.SetActiveRecord(3);
    EXPECT_EQ(id()->GetAsInteger(), 4);
    EXPECT_EQ(Data.GetRecNo(), 1);
    Link.SetActiveRecord(0);
    EXPECT_EQ(id()->GetAsInteger(), 1);
    EXPECT_TRUE(Link.Log.empty());
    EXPECT_LE(Data.GetCachedRecordCount(), 4096);
}

TEST_F(DataSetFixture, WindowFollowsTheCursor) {
    // With a two-buffer window, Last puts the current record in slot 1 and record 4 in slot 0.
    // First and Next then move the active slot from 0 to 1.
    Link.SetBufferCount(2);
    EXPECT_EQ(Link.GetRecordCount(), 2);
    Data.Last();
    EXPECT_EQ(Link.GetActiveRecord(), 1);
    Link.SetActiveRecord(0);
    EXPECT_EQ(id()->GetAsInteger(), 4);
    Link.SetActiveRecord(1);
    Data.First();
    EXPECT_EQ(Link.GetActiveRecord(), 0);
    Data.Next();
    EXPECT_EQ(Link.GetActiveRecord(), 1);
}

TEST_F(DataSetFixture, EditWhileSwitchedEditsThatRecord) {
    // Record 3 is edited through slot 2. The other slots show their stored values and refuse
    // writes. Post stores the edit, and the cursor stays on record 1.
    Link.SetBufferCount(5);
    Link.SetActiveRecord(2);
    Data.Edit();
    name()->SetAsString(u"third");
    Link.SetActiveRecord(0);
    EXPECT_EQ(name()->GetAsString(), u"n1");
    Link.SetActiveRecord(2);
    EXPECT_EQ(name()->GetAsString(), u"third");
    Link.SetActiveRecord(0);
    EXPECT_THROW(name()->SetAsString(u"not edited"), EDatabaseError);
    Data.Post();
    EXPECT_EQ(Data.GetRecNo(), 1);
    Link.SetActiveRecord(2);
    EXPECT_EQ(name()->GetAsString(), u"third");
}

TEST_F(DataSetFixture, InsertedRecordHasItsBufferInTheWindow) {
    // The window of 10 holds all 5 records. An insert at record 2 adds a sixth buffer, with null
    // fields, at slot 1, and shifts the old record 2 to slot 2. An append puts its buffer at slot
    // 5, after the five records.
    Link.SetBufferCount(10);
    Data.MoveBy(1);
    EXPECT_EQ(Link.GetRecordCount(), 5);
    Data.Insert();
    EXPECT_EQ(Link.GetRecordCount(), 6);
    EXPECT_EQ(Link.GetActiveRecord(), 1);
    Link.SetActiveRecord(2);
    EXPECT_EQ(id()->GetAsInteger(), 2);
    Link.SetActiveRecord(1);
    EXPECT_TRUE(id()->IsNull());
    Data.Cancel();
    Data.Append();
    EXPECT_EQ(Link.GetActiveRecord(), 5);
    Link.SetActiveRecord(4);
    EXPECT_EQ(id()->GetAsInteger(), 5);
}

// ---- Sources and links ----

TEST_F(DataSetFixture, DataSetThatGoesAwayLeavesItsSourcesEmpty) {
    auto data = std::make_unique<TMemoryDataSet>();
    data->AddFieldDef(u"A", ftInteger);
    data->Open();
    TDataSource source(nullptr);
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(data.get());
    EXPECT_TRUE(link.GetActive());
    // Destroying the data set clears the source and deactivates the link. The link hears one
    // ActiveChanged for becoming active when bound and one for going away.
    data.reset();
    EXPECT_EQ(source.GetDataSet(), nullptr);
    EXPECT_FALSE(link.GetActive());
    EXPECT_EQ(link.Log, (Log{"ActiveChanged", "ActiveChanged"}));
}

// Links that hold fields of the old data set must hear that it was replaced.
TEST_F(DataSetFixture, SwitchingASourceBetweenOpenDataSetsIsHeard) {
    std::vector<bool> activity;  // outlives `other`, whose closing is heard too
    TMemoryDataSet other;
    other.AddFieldDef(u"A", ftInteger);
    other.Open();
    // The hook records whether the link is active at each ActiveChanged. The switch gives inactive
    // first, then active on the new data set.
    Link.OnActiveChanged = [&] { activity.push_back(Link.GetActive()); };
    Source.SetDataSet(&other);
    EXPECT_EQ(Link.Log, (Log{"ActiveChanged", "ActiveChanged"}));
    EXPECT_EQ(activity, (std::vector<bool>{false, true}));
    EXPECT_EQ(Link.GetDataSet(), &other);
}

TEST_F(DataSetFixture, SourceThatGoesAwayLeavesItsLinksInactive) {
    // Destroying the source leaves the link with no source and inactive.
    auto source = std::make_unique<TDataSource>(nullptr);
    TRecordingLink link;
    source->SetDataSet(&Data);
    link.SetDataSource(source.get());
    source.reset();
    EXPECT_EQ(link.GetDataSource(), nullptr);
    EXPECT_FALSE(link.GetActive());
}

TEST_F(DataSetFixture, LinkEditRespectsReadOnly) {
    // A read-only link refuses Edit and returns false. Otherwise Edit returns true and the link
    // reports editing.
    Link.SetReadOnly(true);
    EXPECT_FALSE(Link.Edit());
    Link.SetReadOnly(false);
    EXPECT_TRUE(Link.Edit());
    EXPECT_TRUE(Link.GetEditing());
    Link.SetModified(true);
    EXPECT_TRUE(Link.GetModified());
}

TEST(DataSet, MillionBufferWindowKeepsTheCacheBounded) {
    // There are 20000 records, with the value in A equal to the record's index, and the cursor on
    // the first. So slot i of the million-buffer window holds the value i.
    TMemoryDataSet data;
    data.AddFieldDef(u"A", ftInteger);
    data.Open();
    for (int i = 0; i < 20000; ++i) data.AppendRecord({Variant(i)});
    data.First();
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    TRecordingLink link;
    link.SetDataSource(&source);
    link.SetBufferCount(1000000);
    // The jumps go to both ends and back and to the middle. Each must read the right value.
    for (int i : {0, 19999, 1, 19998, 10000, 0}) {
        link.SetActiveRecord(i);
        EXPECT_EQ(data.FieldByName(u"A")->GetAsInteger(), i);
    }
    // A sweep over every 7th record reads a value at each stop. Afterwards the cache must still
    // hold 4096 records or fewer, and the cursor must not have moved from record 1.
    for (int i = 0; i < 20000; i += 7) link.SetActiveRecord(i), data.FieldByName(u"A")->GetValue();
    link.SetActiveRecord(0);
    EXPECT_LE(data.GetCachedRecordCount(), 4096);
    EXPECT_EQ(data.GetRecNo(), 1);
}
