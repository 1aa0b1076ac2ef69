// TDataSet, TDataSource and TDataLink.
//
// Indexes: a "stored" index counts the descendant's records; a "visible"
// index counts what the links and fields see, which is the stored records
// plus, in insert state, the new record at FInsertIndex.  FCurrent is the
// cursor, FActive the record the fields read (a link's ActiveRecord switch
// moves only FActive; every move and change puts it back on the cursor).
//
// Sections: notifications, opening and closing, the record cache, reading,
// moving, editing, bookmarks, fields, TDataSource, TDataLink.
#include <algorithm>
#include <limits>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"

namespace kiv {

namespace {

// Records per cache page. Record 600 lies on page 600 / 256 = 2, which starts at record 512.
constexpr int kPageRecords = 256;
// At most 16 pages, so at most 4096 records stay cached; reading a seventeenth page evicts the
// least recently used one.
constexpr std::size_t kMaxPages = 16;

// Every data change gets a number that no other data set uses, so a lookup
// index built from one data set is never taken for another's.
Int64 nextVersion() {
    // One counter shared by every data set, so no two data sets and no two changes of one data set
    // get the same number; the first number handed out is 1.
    static Int64 counter = 0;
    return ++counter;
}

}  // namespace

// A new data set starts with its own version, even before it opens.
TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FVersion(nextVersion()) {}

// Each loop works on a copy of its list, because a link's ActiveChanged may detach links or
// sources while the loop runs; the data set pointer is cleared first, so updateActive sees no data
// set and turns each link inactive.
TDataSet::~TDataSet() {
    // A descendant closes itself in its own destructor; what remains here is
    // to leave the data sources empty and their links inactive.
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) {
        source->FDataSet = nullptr;
        for (TDataLink* link : std::vector<TDataLink*>(source->FDataLinks)) link->updateActive();
    }
    FDataSources.clear();
}

// ---- Notifications ----

void TDataSet::DataEvent(TDataEvent Event, int Info, TField** FieldRef) {
    // Activation goes through updateLinksActive, which tells only the links whose state really
    // changes and holds the news for visual links while controls are disabled.
    if (Event == TDataEvent::ActiveChanged) {
        updateLinksActive();
        return;
    }
    // The loops work on copies, so a handler that detaches a link or source during the event does
    // not break the iteration.
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) {
        for (TDataLink* link : std::vector<TDataLink*>(source->FDataLinks)) {
            // UpdateRecord carries values from the controls into the fields;
            // it reaches every link so that nothing typed is lost.
            const bool display = Event != TDataEvent::UpdateRecord;
            // A visual link gets no display event while controls are disabled; it is only marked,
            // and EnableControls later sends it a single DataSetChanged in place of everything it
            // missed.
            if (link->FVisualControl && ControlsDisabled() && display) {
                link->FHeldChange = true;
                continue;
            }
            switch (Event) {
                case TDataEvent::DataSetChanged:
                    link->DataSetChanged();
                    break;
                case TDataEvent::DataSetScrolled:
                    link->DataSetScrolled(Info);
                    break;
                case TDataEvent::EditingChanged:
                    link->EditingChanged();
                    break;
                case TDataEvent::LayoutChanged:
                    link->LayoutChanged();
                    break;
                case TDataEvent::UpdateRecord:
                    link->UpdateRecord();
                    break;
                case TDataEvent::CheckBrowseMode:
                    link->CheckBrowseMode();
                    break;
                case TDataEvent::FocusControl:
                    // Only a non-null field is passed on; a FocusControl event without a field
                    // reaches nobody.
                    if (FieldRef && *FieldRef) link->FocusControl(*FieldRef);
                    break;
                case TDataEvent::FieldChange:
                    // A null field here means the whole record changed, not one field.
                    link->RecordChanged(FieldRef ? *FieldRef : nullptr);
                    break;
                case TDataEvent::ActiveChanged:
                    break;
            }
        }
    }
}

// Each link compares its own flag with the data set's state, so calling this when nothing changed
// notifies nobody.
void TDataSet::updateLinksActive() {
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources))
        for (TDataLink* link : std::vector<TDataLink*>(source->FDataLinks)) link->updateActive();
}

// No copies are needed here: fitWindow only adjusts a link's first row and calls nothing back.
void TDataSet::syncWindows() {
    const int total = visibleCount();
    for (TDataSource* source : FDataSources)
        for (TDataLink* link : source->FDataLinks) link->fitWindow(FCurrent, total);
}

// Disable calls nest: only the call that brings the count back to zero releases held
// notifications, and a call at zero is ignored. A held change is sent only to a link that is still
// active.
void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount > 0) return;
    for (TDataSource* source : std::vector<TDataSource*>(FDataSources)) {
        for (TDataLink* link : std::vector<TDataLink*>(source->FDataLinks)) {
            const bool heldActive = link->FHeldActive;
            const bool heldChange = link->FHeldChange;
            link->FHeldActive = link->FHeldChange = false;
            if (heldActive) link->ActiveChanged();
            if (heldChange && link->FActive) link->DataSetChanged();
        }
    }
}

void TDataSet::UpdateBufferCount() { syncWindows(); }

// ---- Opening and closing ----

void TDataSet::CheckActive() const {
    if (!GetActive()) throw EDatabaseError(u"Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
    if (GetActive()) throw EDatabaseError(u"Cannot perform this operation on an open dataset");
}

// Opening an open data set does nothing. InternalOpen fills FieldDefs, from which the data fields
// are rebuilt.
void TDataSet::Open() {
    if (GetActive()) return;
    FieldDefs.clear();
    InternalOpen();
    try {
        std::vector<std::unique_ptr<TField>> lookups;
        // The fields held while closed are set aside, so the data fields come first at positions
        // matching their FieldNo, and the set-aside fields are appended after them.
        for (auto& field : FFields) lookups.push_back(std::move(field));
        FFields.clear();
        for (std::size_t i = 0; i < FieldDefs.size(); ++i) {
            const TFieldDef& def = FieldDefs[i];
            std::unique_ptr<TField> field;
            const int no = static_cast<int>(i);
            // The data type chooses the field class; ftMemo and ftFmtMemo both give a TMemoField,
            // and any type without a case gives a plain TField.
            switch (def.DataType) {
                case ftBlob:
                    field = std::make_unique<TBlobField>(this, def.Name, def.DataType, no, def.Size);
                    break;
                case ftMemo:
                case ftFmtMemo:
                    field = std::make_unique<TMemoField>(this, def.Name, def.DataType, no, def.Size);
                    break;
                case ftGraphic:
                    field = std::make_unique<TGraphicField>(this, def.Name, def.DataType, no, def.Size);
                    break;
                default:
                    field = std::make_unique<TField>(this, def.Name, def.DataType, no, def.Size);
                    break;
            }
            field->SetRequired(def.Required);
            FFields.push_back(std::move(field));
        }
        for (auto& field : lookups) FFields.push_back(std::move(field));
        // The record count is read inside the try, so a failure there also undoes the open.
        FStoredCount = InternalRecordCount();
    } catch (...) {
        destroyDataFields();
        InternalClose();
        throw;
    }
    // The state changes only once everything succeeded. The cursor starts at the first record,
    // with Eof set only when there are no records.
    clearCache();
    FState = dsBrowse;
    FCurrent = FActive = 0;
    FBof = true;
    FEof = FStoredCount == 0;
    FModified = false;
    // The windows are fitted before the links hear of the open, so their first rows already
    // include the cursor.
    changed();
    syncWindows();
    DataEvent(TDataEvent::ActiveChanged);
}

// Pending edit values are dropped, not posted. The links hear of the close before the fields are
// destroyed, so they can let go of their field pointers first.
void TDataSet::Close() {
    if (!GetActive()) return;
    endEdit();
    FState = dsInactive;
    DataEvent(TDataEvent::ActiveChanged);
    InternalClose();
    destroyDataFields();
    clearCache();
    FStoredCount = 0;
    FCurrent = FActive = 0;
    FBof = FEof = true;
    changed();
}

// Only lookup fields survive a close; every other field belongs to the current FieldDefs.
void TDataSet::destroyDataFields() {
    std::vector<std::unique_ptr<TField>> kept;
    for (auto& field : FFields)
        if (field->GetFieldKind() == fkLookup) kept.push_back(std::move(field));
    FFields.clear();
    FFields = std::move(kept);
}

// Every change to the data gets a fresh version number.
void TDataSet::changed() { FVersion = nextVersion(); }

// ---- The record cache ----

void TDataSet::clearCache() {
    // The shortcut to the last page is cleared with the pages it points into.
    FCache.clear();
    FLastPage = nullptr;
}

int TDataSet::GetCachedRecordCount() const {
    int count = 0;
    for (const auto& [page, data] : FCache) count += data->Count;
    return count;
}

// A miss builds the page for the record's block. With 600 stored records, record 550 gives page 2,
// First 512, Count min(256, 88) = 88.
const TDataSet::TCachePage& TDataSet::cachePage(int Stored) const {
    const int pageNo = Stored / kPageRecords;
    auto it = FCache.find(pageNo);
    if (it == FCache.end()) {
        // The least recently used page makes room, and its storage is reused.
        std::unique_ptr<TCachePage> page;
        // Eviction picks the smallest LastUse and reuses its storage; the shortcut is cleared if
        // it pointed at that page.
        if (FCache.size() >= kMaxPages) {
            auto oldest = std::min_element(FCache.begin(), FCache.end(), [](const auto& a, const auto& b) {
                return a.second->LastUse < b.second->LastUse;
            });
            page = std::move(oldest->second);
            FCache.erase(oldest);
            if (FLastPage == page.get()) FLastPage = nullptr;
        } else {
            page = std::make_unique<TCachePage>();
        }
        page->First = pageNo * kPageRecords;
        page->Count = std::min(kPageRecords, FStoredCount - page->First);
        // Values are stored row after row, one Variant per field def, so record i of the page
        // starts at i * width.
        const std::size_t width = FieldDefs.size();
        page->Keys.resize(page->Count);
        page->Values.resize(static_cast<std::size_t>(page->Count) * width);
        // The descendant is a const reader here: reading fills the cache only.
        const_cast<TDataSet*>(this)->InternalReadRecords(page->First, page->Count, page->Keys.data(),
                                                         page->Values.data());
        it = FCache.emplace(pageNo, std::move(page)).first;
    }
    // Every access, hit or miss, stamps the page with a rising clock value that drives eviction.
    it->second->LastUse = ++FUseClock;
    FLastPage = it->second.get();
    return *it->second;
}

// Out-of-range indexes, including -1 for the record being inserted, give nullptr. The pointer
// leads into a cache page, which a later read may evict or clearCache may free, so copy the values
// before reading another record.
const Variant* TDataSet::storedRow(int Stored, Int64* Key) const {
    if (Stored < 0 || Stored >= FStoredCount) return nullptr;
    const TCachePage* page = FLastPage;
    // The page used last is tried first, so reading neighbouring records skips the map lookup.
    if (!page || Stored < page->First || Stored >= page->First + page->Count) page = &cachePage(Stored);
    const int offset = Stored - page->First;
    if (Key) *Key = page->Keys[offset];
    return page->Values.data() + static_cast<std::size_t>(offset) * FieldDefs.size();
}

// ---- Reading ----

int TDataSet::visibleCount() const { return FStoredCount + (FState == dsInsert ? 1 : 0); }

// Maps a visible index to a stored one. While inserting at 3, visible 3 is the new record (-1),
// visible 5 is stored 4 and visible 2 stays 2; outside insert state the index is unchanged.
int TDataSet::storedIndex(int Visible) const {
    if (FState == dsInsert) {
        if (Visible == FInsertIndex) return -1;
        if (Visible > FInsertIndex) return Visible - 1;
    }
    return Visible;
}

// The record the fields read: the edit buffer when FActive is the record being edited or inserted,
// otherwise the cached stored record; nullptr while closed.
const Variant* TDataSet::activeRow() const {
    if (FState == dsBrowse) return storedRow(FActive);
    if (FState == dsEdit && FActive == FEditIndex) return FEditValues.data();
    if (FState == dsInsert && FActive == FInsertIndex) return FEditValues.data();
    if (FState == dsInactive) return nullptr;
    return storedRow(storedIndex(FActive));
}

// Writes are accepted only while the fields read the record being edited or inserted; a link that
// moved the active record elsewhere cannot write. A field without a column, such as a lookup field
// with FieldNo -1, is refused.
Variant* TDataSet::editableRow(const TField* Field) {
    const bool onRecord =
        (FState == dsEdit && FActive == FEditIndex) || (FState == dsInsert && FActive == FInsertIndex);
    if (!onRecord) throw EDatabaseError(u"Dataset not in edit or insert mode");
    if (Field->GetFieldNo() < 0 || Field->GetFieldNo() >= static_cast<int>(FEditValues.size()))
        throw EDatabaseError(Format(u"Field '%s' cannot be modified", {Field->GetFieldName()}));
    return FEditValues.data();
}

// Stored records only: the new record of insert state is not counted, and a closed data set
// throws.
int TDataSet::GetRecordCount() const {
    CheckActive();
    return FStoredCount;
}

// Here the new record counts, so a data set with one inserted record and nothing stored is not
// empty.
bool TDataSet::IsEmpty() const { return visibleCount() == 0; }

// One-based from the cursor; 0 when closed or empty.
int TDataSet::GetRecNo() const {
    if (!GetActive() || IsEmpty()) return 0;
    return FCurrent + 1;
}

bool TDataSet::GetCanModify() const { return GetActive() && InternalCanModify(); }

// ---- Moving ----

void TDataSet::checkBackward() const {
    if (FUniDirectional) throw EDatabaseError(u"Operation not allowed on a unidirectional dataset");
}

// FActive is put back on the cursor. The windows are refitted before the event, whose Info is the
// signed distance moved.
void TDataSet::moveTo(int Visible) {
    const int old = FCurrent;
    FCurrent = FActive = Visible;
    syncWindows();
    if (FCurrent != old) DataEvent(TDataEvent::DataSetScrolled, FCurrent - old);
}

// Pending edits are posted first. The backward check applies only when the cursor is not already
// on the first record.
void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    if (FCurrent > 0) checkBackward();
    FBof = true;
    FEof = visibleCount() == 0;
    moveTo(0);
}

// Bof is also set when there are no records, since then the cursor is at the start as well as the
// end.
void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    FEof = true;
    FBof = visibleCount() == 0;
    moveTo(std::max(0, visibleCount() - 1));
}

// The refused backward check comes before anything is posted. The sum is taken in Int64, so
// extreme distances cannot overflow. With 10 records and the cursor at 8, MoveBy(5) stops at 9,
// sets Eof and returns 1; MoveBy(-20) from 3 stops at 0, sets Bof and returns -3.
int TDataSet::MoveBy(int Distance) {
    CheckActive();
    if (Distance < 0) checkBackward();
    CheckBrowseMode();
    if (Distance == 0) return 0;
    const int total = visibleCount();
    const int old = FCurrent;
    const Int64 wanted = static_cast<Int64>(old) + Distance;
    FBof = FEof = false;
    int target = old;
    if (Distance > 0) {
        target = static_cast<int>(std::min<Int64>(wanted, std::max(0, total - 1)));
        if (wanted > total - 1) FEof = true;
    } else {
        target = static_cast<int>(std::max<Int64>(wanted, 0));
        if (wanted < 0) FBof = true;
    }
    moveTo(target);
    return target - old;
}

// ---- Editing ----

void TDataSet::checkCanModify() const {
    if (!GetCanModify()) throw EDatabaseError(u"Cannot modify a read-only dataset");
}

// Only the buffers and indexes are reset; each caller sets FState itself.
void TDataSet::endEdit() {
    FEditValues.clear();
    FAssigned.clear();
    FEditIndex = FInsertIndex = -1;
    FModified = false;
}

// The controls' values are pulled in first; if no field was written, the record is cancelled
// instead of written.
void TDataSet::postPending() {
    if (FState != dsEdit && FState != dsInsert) return;
    UpdateRecord();
    if (FModified) {
        writeRecord();
    } else {
        Cancel();
    }
}

// Links hear CheckBrowseMode before the pending record is posted or cancelled.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(TDataEvent::CheckBrowseMode);
    postPending();
}

void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert) throw EDatabaseError(u"Dataset not in edit or insert mode");
    DataEvent(TDataEvent::UpdateRecord);
}

// Edit while editing or inserting does nothing; on an empty data set it appends instead.
void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return;
    checkCanModify();
    if (IsEmpty()) {
        Append();
        return;
    }
    // A link that switched the active record edits that row; otherwise the cursor's record is
    // edited.
    const int index = (FActive >= 0 && FActive < FStoredCount) ? FActive : FCurrent;
    Int64 key = 0;
    const Variant* row = storedRow(index, &key);
    // The row is copied at once, because the cached pointer may not outlive the next read.
    FEditValues.assign(row, row + FieldDefs.size());
    FAssigned.assign(FieldDefs.size(), 0);
    FEditIndex = index;
    FEditKey = key;
    FModified = false;
    FState = dsEdit;
    DataEvent(TDataEvent::EditingChanged);
}

// A pending edit is posted before the insert begins. Insert places the new record at the cursor
// and Append places it after the last, and an empty data set always appends: with 5 records and
// the cursor at 2, Insert uses index 2 and shows the old records 2 to 4 at 3 to 5, while Append
// uses 5.
void TDataSet::beginInsert(bool AtEnd) {
    CheckActive();
    checkCanModify();
    postPending();
    FSavedCurrent = FCurrent;
    FInsertAtEnd = AtEnd || FStoredCount == 0;
    FInsertIndex = FInsertAtEnd ? FStoredCount : std::clamp(FCurrent, 0, FStoredCount);
    FEditValues.assign(FieldDefs.size(), Null());
    FAssigned.assign(FieldDefs.size(), 0);
    FModified = false;
    FState = dsInsert;
    FCurrent = FActive = FInsertIndex;
    FBof = FEof = false;
    syncWindows();
    DataEvent(TDataEvent::EditingChanged);
    DataEvent(TDataEvent::DataSetChanged);
}

void TDataSet::Insert() { beginInsert(false); }

void TDataSet::Append() { beginInsert(true); }

// UpdateRecord throws outside edit and insert state, so nothing is written then.
void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    writeRecord();
}

// A required data field left null stops the post before anything is written; lookup fields have no
// column and are not checked.
void TDataSet::writeRecord() {
    if (FState != dsEdit && FState != dsInsert) return;
    for (const auto& field : FFields) {
        const int no = field->GetFieldNo();
        if (field->GetRequired() && no >= 0 && FEditValues[no].IsNull())
            throw EDatabaseError(Format(u"Field '%s' must have a value", {field->GetFieldName()}));
    }
    // The write raises before anything here changes: the state and the
    // values stay for another try.
    const int index = FState == dsEdit ? FEditIndex : -1;
    // An edit made through a switched active record leaves the cursor where it was; an insert, or
    // an edit of the cursor's record, moves the cursor to the stored index the descendant reports.
    const bool cursorOnRecord = FState == dsInsert || FCurrent == FEditIndex;
    const int posted = InternalPost(index, FEditKey, FInsertIndex, FEditValues.data(), FAssigned);
    endEdit();
    FState = dsBrowse;
    // The cache is rebuilt from scratch, since the write may change the count and the order of
    // records.
    clearCache();
    FStoredCount = InternalRecordCount();
    changed();
    if (cursorOnRecord) FCurrent = posted;
    FCurrent = FActive = std::clamp(FCurrent, 0, std::max(0, FStoredCount - 1));
    FBof = FEof = false;
    syncWindows();
    DataEvent(TDataEvent::EditingChanged);
    DataEvent(TDataEvent::DataSetChanged);
}

// Cancelling an append returns to the record the cursor was on before; cancelling an insert
// returns to FInsertIndex, where that record comes back once the new one is gone. Both are
// clamped, so an empty data set ends at 0 with Bof and Eof set.
void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) return;
    if (FState == dsInsert) {
        FCurrent = FInsertAtEnd ? FSavedCurrent : FInsertIndex;
        FCurrent = std::clamp(FCurrent, 0, std::max(0, FStoredCount - 1));
        FBof = FEof = FStoredCount == 0;
    }
    endEdit();
    FState = dsBrowse;
    FActive = FCurrent;
    syncWindows();
    DataEvent(TDataEvent::EditingChanged);
    DataEvent(TDataEvent::DataSetChanged);
}

// Deleting the record being inserted only cancels it. The cursor's record is deleted, not the
// active one, and any pending edit values are dropped.
void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FStoredCount == 0) throw EDatabaseError(u"Cannot perform this operation on an empty dataset");
    checkCanModify();
    Int64 key = 0;
    storedRow(FCurrent, &key);
    InternalDelete(FCurrent, key);
    const bool wasEditing = FState == dsEdit;
    endEdit();
    FState = dsBrowse;
    clearCache();
    FStoredCount = InternalRecordCount();
    changed();
    // The cursor stays at the same index, clamped: deleting record 4 of 5 leaves it on record 3.
    FCurrent = FActive = std::clamp(FCurrent, 0, std::max(0, FStoredCount - 1));
    FBof = FStoredCount == 0;
    FEof = FStoredCount == 0;
    syncWindows();
    if (wasEditing) DataEvent(TDataEvent::EditingChanged);
    DataEvent(TDataEvent::DataSetChanged);
}

// The current record's key is saved before the reload and sought afterwards; when it is gone the
// old position is kept, clamped to the new count.
void TDataSet::Refresh() {
    CheckActive();
    postPending();
    Int64 key = 0;
    const bool hadRecord = storedRow(FCurrent, &key) != nullptr;
    InternalRefresh();
    clearCache();
    FStoredCount = InternalRecordCount();
    changed();
    int index = hadRecord ? InternalFindKey(key) : -1;
    if (index < 0) index = std::clamp(FCurrent, 0, std::max(0, FStoredCount - 1));
    FCurrent = FActive = index;
    FBof = FEof = FStoredCount == 0;
    syncWindows();
    DataEvent(TDataEvent::DataSetChanged);
    if (AfterRefresh) AfterRefresh(this);
}

// ---- Bookmarks ----

TBookmark TDataSet::GetBookmark() const {
    // Closed data sets and the record being inserted give an invalid bookmark, since neither has a
    // stored row with a key.
    TBookmark bookmark;
    if (!GetActive()) return bookmark;
    const int stored = storedIndex(FCurrent);
    if (storedRow(stored, &bookmark.Key)) bookmark.Valid = true;
    return bookmark;
}

// Checked by key, so a bookmark stays valid after reordering until its record disappears.
bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    return GetActive() && Bookmark.Valid && const_cast<TDataSet*>(this)->InternalFindKey(Bookmark.Key) >= 0;
}

// Pending edits are posted first; the backward check applies only when the record lies before the
// cursor.
void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    CheckActive();
    CheckBrowseMode();
    const int index = Bookmark.Valid ? InternalFindKey(Bookmark.Key) : -1;
    if (index < 0) throw EDatabaseError(u"Record not found");
    if (index < FCurrent) checkBackward();
    FBof = FEof = false;
    moveTo(index);
}

// ---- Fields ----

TField* TDataSet::GetFields(int Index) const {
    // Out-of-range indexes throw rather than read past the list.
    if (Index < 0 || Index >= GetFieldCount())
        throw EDatabaseError(Format(u"List index out of bounds (%d)", {Index}));
    return FFields[Index].get();
}

// Names match case-insensitively; the first match wins, lookup fields included.
TField* TDataSet::FindField(std::u16string_view FieldName) const {
    for (const auto& field : FFields)
        if (AnsiSameText(field->GetFieldName(), FieldName)) return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(std::u16string_view FieldName) const {
    TField* field = FindField(FieldName);
    if (!field) throw EDatabaseError(Format(u"Field '%s' not found", {FieldName}));
    return field;
}

// Only allowed while closed. The name must not match an existing field, case ignored. FieldNo -1
// gives the field no column, and it survives later closes.
TField* TDataSet::AddLookupField(const WideString& FieldName, TFieldType DataType,
                                 const WideString& KeyFields, TDataSet* LookupDataSet,
                                 const WideString& LookupKeyFields, const WideString& LookupResultField) {
    CheckInactive();
    if (FindField(FieldName)) throw EDatabaseError(Format(u"Duplicate field name '%s'", {FieldName}));
    auto field = std::make_unique<TField>(this, FieldName, DataType, -1, 0);
    field->FFieldKind = fkLookup;
    field->SetKeyFields(KeyFields);
    field->SetLookupDataSet(LookupDataSet);
    field->SetLookupKeyFields(LookupKeyFields);
    field->SetLookupResultField(LookupResultField);
    FFields.push_back(std::move(field));
    return FFields.back().get();
}

// ---- TDataSource ----

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Leaving the data set turns every link inactive first; then the links lose the source itself.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) {
        link->FDataSource = nullptr;
        link->updateActive();
    }
}

// Each link first sees no data set and then the new one, so a switch between two open data sets
// makes it hear ActiveChanged twice.
void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    if (FDataSet) {
        // The links let go of the old data set first, so that a switch
        // between two open data sets is heard (its fields are not the old ones).
        std::erase(FDataSet->FDataSources, this);
        FDataSet = nullptr;
        for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) link->updateActive();
    }
    FDataSet = Value;
    if (FDataSet) FDataSet->FDataSources.push_back(this);
    for (TDataLink* link : std::vector<TDataLink*>(FDataLinks)) link->updateActive();
}

// Only browse state starts an edit; an edit or insert in progress is left as it is.
void TDataSource::Edit() {
    if (FDataSet && FDataSet->GetState() == dsBrowse) FDataSet->Edit();
}

// ---- TDataLink ----

TDataLink::TDataLink() = default;

// The source must not keep a pointer to a destroyed link.
TDataLink::~TDataLink() {
    if (FDataSource) std::erase(FDataSource->FDataLinks, this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    if (FDataSource) std::erase(FDataSource->FDataLinks, this);
    FDataSource = Value;
    if (FDataSource) FDataSource->FDataLinks.push_back(this);
    updateActive();
}

// Turning active resets the window to start at the top and then fits it around the cursor; while
// controls are disabled a visual link only remembers the change.
void TDataLink::updateActive() {
    TDataSet* dataSet = GetDataSet();
    const bool active = dataSet && dataSet->GetActive();
    if (active == FActive) return;
    FActive = active;
    FFirstRecord = 0;
    if (active) fitWindow(dataSet->FCurrent, dataSet->visibleCount());
    if (FVisualControl && dataSet && dataSet->ControlsDisabled()) {
        FHeldActive = true;
        return;
    }
    ActiveChanged();
}

// The window moves as little as possible to keep the cursor inside and stays full where records
// allow. With 7 buffered rows, first row 0, cursor 10 and 20 records, the first row becomes 4; if
// the cursor then moves to 2, it becomes 2; with 5 records it stays 0.
void TDataLink::fitWindow(int Cursor, int Total) {
    int first = std::min(FFirstRecord, Cursor);
    first = std::max(first, Cursor - FBufferCount + 1);
    first = std::min(first, std::max(0, Total - FBufferCount));
    FFirstRecord = std::max(first, 0);
}

// At least one row; the window is refitted at once when active.
void TDataLink::SetBufferCount(int Value) {
    FBufferCount = std::max(1, Value);
    if (TDataSet* dataSet = GetDataSet(); FActive && dataSet)
        fitWindow(dataSet->FCurrent, dataSet->visibleCount());
}

// The active record relative to the window's first row; 0 when inactive.
int TDataLink::GetActiveRecord() const {
    TDataSet* dataSet = GetDataSet();
    return FActive && dataSet ? dataSet->FActive - FFirstRecord : 0;
}

// Only the record the fields read moves: no event fires, no range is checked, and the next move or
// change of the data set puts it back on the cursor.
void TDataLink::SetActiveRecord(int Value) {
    TDataSet* dataSet = GetDataSet();
    if (FActive && dataSet) dataSet->FActive = FFirstRecord + Value;
}

// Rows that actually exist in the window: with 5 records and 7 buffered rows, 5.
int TDataLink::GetRecordCount() const {
    TDataSet* dataSet = GetDataSet();
    if (!FActive || !dataSet) return 0;
    return std::clamp(dataSet->visibleCount() - FFirstRecord, 0, FBufferCount);
}

bool TDataLink::GetEOF() const { return FActive && GetDataSet()->GetEof(); }

bool TDataLink::GetBOF() const { return FActive && GetDataSet()->GetBof(); }

// Insert state counts as editing.
bool TDataLink::GetEditing() const {
    if (!FActive) return false;
    const TDataSetState state = GetDataSet()->GetState();
    return state == dsEdit || state == dsInsert;
}

// A read-only or inactive link asks for nothing; the result reports whether the data set is
// editing now, which is also true if it already was.
bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource && FActive) FDataSource->Edit();
    return GetEditing();
}

// Values go from the control into the fields through UpdateData.
void TDataLink::UpdateRecord() { UpdateData(); }

}  // namespace kiv
