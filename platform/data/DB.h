// Data access: fields, data sets, data sources and data links.
//
// A data set (TDataSet) is a cursor over records that a descendant stores
// (TMemoryDataSet in memory, TSQLiteDataSet in a SQLite file).  The base owns
// everything the descendants share: the state machine (inactive, browse,
// edit, insert), the cursor and the record a field reads (the active record,
// which a data link may switch without moving the cursor), the edit buffer
// that holds the values of the record being edited or inserted, a bounded
// cache of records read from the descendant in pages, the field objects and
// the notifications to the data links.
//
// A data source (TDataSource) joins one data set to any number of data links
// (TDataLink).  A link keeps its own buffer window: BufferCount consecutive
// records holding the cursor; its ActiveRecord is a position in that window.
// The window is two integers, so a BufferCount of 1,000,000 costs nothing.
//
// Sections: errors and enumerations, TField and the blob fields, TDataSet,
// TDataSource, TDataLink.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"

namespace kiv {

// ---- Errors and enumerations ----

// Every failure of the data-access layer (a closed data set, a bad field
// text, a refused write, a database error).
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The names of a field list such as "CustNo;OrderNo": split at ";", each
// trimmed, empty names dropped.
std::vector<WideString> SplitFieldNames(const WideString& Names);

// The kinds of field.  2..11 are the numeric, boolean, date and time kinds.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftFmtMemo,
    ftFixedChar,
    ftWideString,
    ftGraphic,
    ftBlob,
};

enum TFieldKind { fkData, fkLookup };

class TDataSet;
class TDataSource;
class TDataLink;
class TBitmap;

// A remembered record position.  Valid is false for an empty bookmark.
struct TBookmark {
    Int64 Key = 0;
    bool Valid = false;
};

// One column of a data set, as the descendant describes it at Open.
struct TFieldDef {
    WideString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
};

// ---- TField ----

// A field reads and writes one value of the data set's active record.  Values
// are held as Variants of the field's kind: texts as UTF-16, integers as
// Integer or Int64 (64-bit values are kept), floats as double, currency and
// BCD as Currency, dates and times as TDateTime, booleans as bool, blob bytes
// as an 8-bit string variant (one byte per character).  A value the database
// stored in another kind is read as it was stored.
class TField : public TComponent {
public:
    TField(TDataSet* DataSet, const WideString& FieldName, TFieldType DataType, int FieldNo, int Size);
    ~TField() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    const WideString& GetFieldName() const { return FFieldName; }
    // Index of the value in a record (0-based); -1 for a lookup field.
    int GetFieldNo() const { return FFieldNo; }
    TFieldType GetDataType() const { return FDataType; }
    TFieldKind GetFieldKind() const { return FFieldKind; }
    int GetSize() const { return FSize; }
    virtual bool GetIsBlob() const { return false; }

    // The caption controls show; the field name until one is given.
    WideString GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const WideString& Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    const WideString& GetEditMask() const { return FEditMask; }
    void SetEditMask(const WideString& Value) { FEditMask = Value; }
    // Not read-only, its data set can be modified, and for a lookup field
    // every key field can be modified.
    bool GetCanModify() const;

    // The value of the active record (Null when there is none).  Writing
    // needs the data set in edit or insert state on that record and a field
    // that can be modified; a text is parsed as Text is; a value that does
    // not fit the kind raises EDatabaseError.
    Variant GetValue() const;
    void SetValue(const Variant& Value);
    bool IsNull() const { return GetValue().IsNull(); }
    void Clear() { SetValue(Null()); }

    // The text shown (DisplayText) and edited (Text, EditText).  The
    // OnGetText and OnSetText handlers replace the field's own conversion.
    // Setting a text parses it by kind: an empty text is Null, a text that
    // is no number, boolean or date of the kind raises EDatabaseError.
    WideString GetDisplayText() const;
    WideString GetText() const { return GetEditText(); }
    void SetText(const WideString& Value) { SetEditText(Value); }
    WideString GetEditText() const;
    void SetEditText(const WideString& Value);

    WideString GetAsString() const;
    void SetAsString(const WideString& Value);
    Integer GetAsInteger() const;
    void SetAsInteger(Integer Value) { SetValue(Variant(Value)); }
    Int64 GetAsLargeInt() const;
    void SetAsLargeInt(Int64 Value) { SetValue(Variant(static_cast<long long>(Value))); }
    double GetAsFloat() const;
    void SetAsFloat(double Value) { SetValue(Variant(Value)); }
    Currency GetAsCurrency() const;
    void SetAsCurrency(Currency Value) { SetValue(Variant(Value)); }
    bool GetAsBoolean() const;
    void SetAsBoolean(bool Value) { SetValue(Variant(Value)); }
    TDateTime GetAsDateTime() const;
    void SetAsDateTime(TDateTime Value) { SetValue(Variant::FromDate(Value)); }

    // Asks the data links to put the focus on the control that shows this field.
    void FocusControl();

    // ---- Lookup ----
    // A lookup field shows the result field of the lookup data set's record
    // whose key fields equal this data set's key fields (names separated by
    // ";").  It reads through an index of the lookup data set that is rebuilt
    // when that data set changes.  Assigning a value finds the lookup record
    // whose result equals it and assigns that record's keys to the key fields.
    TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const WideString& GetKeyFields() const { return FKeyFields; }
    void SetKeyFields(const WideString& Value) { FKeyFields = Value; }
    const WideString& GetLookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const WideString& Value);
    const WideString& GetLookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const WideString& Value);

    std::function<void(TField* Sender, WideString& Text, bool DisplayText)> OnGetText;
    std::function<void(TField* Sender, const WideString& Text)> OnSetText;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The field's own text of a stored value, for display or for editing.
    virtual WideString FormatValue(const Variant& Value, bool DisplayText) const;
    // The stored value that a text gives; raises EDatabaseError.
    virtual Variant ParseText(const WideString& Text) const;
    // The stored value that a non-null, non-text value gives; raises EDatabaseError.
    virtual Variant CoerceValue(const Variant& Value) const;
    [[noreturn]] void ConvertError(const char16_t* TypeName) const;
    // Writes an already coerced value into the edit buffer.
    void WriteValue(const Variant& Value);

private:
    friend class TDataSet;
    Variant lookupValue() const;
    void assignLookup(const Variant& Value);
    void buildLookupIndex() const;

    TDataSet* FDataSet;
    WideString FFieldName;
    TFieldType FDataType;
    TFieldKind FFieldKind = fkData;
    int FFieldNo;
    int FSize;
    WideString FDisplayLabel;
    WideString FEditMask;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;

    TDataSet* FLookupDataSet = nullptr;
    WideString FKeyFields;
    WideString FLookupKeyFields;
    WideString FLookupResultField;
    // key text -> result, result text -> key values; valid for FLookupVersion.
    mutable std::unordered_map<WideString, Variant> FLookupIndex;
    mutable std::unordered_map<WideString, std::vector<Variant>> FLookupReverse;
    mutable Int64 FLookupVersion = -1;
};

// A binary large object: the bytes move through streams and files.
class TBlobField : public TField {
public:
    using TField::TField;
    bool GetIsBlob() const override { return true; }
    // The content in bytes (a memo's text as UTF-8); empty for Null.
    std::string GetBytes() const;
    void SetBytes(const std::string& Bytes);
    Int64 GetBlobSize() const { return static_cast<Int64>(GetBytes().size()); }
    void SaveToStream(TStream& Stream) const;
    // Reads from the stream's position to its end.
    void LoadFromStream(TStream& Stream);
    void SaveToFile(const WideString& FileName) const;
    void LoadFromFile(const WideString& FileName);

protected:
    WideString FormatValue(const Variant& Value, bool DisplayText) const override;
    Variant ParseText(const WideString& Text) const override;
    Variant CoerceValue(const Variant& Value) const override;
};

// A memo: text held as UTF-16; its bytes are UTF-8, and loading accepts
// UTF-8, UTF-16 with a byte order mark or GBK.
class TMemoField : public TBlobField {
public:
    using TBlobField::TBlobField;

protected:
    WideString FormatValue(const Variant& Value, bool DisplayText) const override;
    Variant ParseText(const WideString& Text) const override;
    Variant CoerceValue(const Variant& Value) const override;
};

// A picture: a BMP, optionally behind the 8-byte Paradox graphic header.
class TGraphicField : public TBlobField {
public:
    using TBlobField::TBlobField;

protected:
    // Loads the picture into a TBitmap (an empty field clears it); a content
    // that is no BMP raises EInvalidGraphic and leaves the bitmap as it was.
    void AssignTo(TPersistent* Dest) const override;
};

// ---- TDataSet ----

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // ---- Opening and state ----
    void Open();
    // Discards an edit in progress; the links hear ActiveChanged once the
    // state is inactive, then the fields of the columns are freed.
    void Close();
    bool GetActive() const { return FState != dsInactive; }
    void SetActive(bool Value) { Value ? Open() : Close(); }
    TDataSetState GetState() const { return FState; }

    // ---- Records and the cursor ----
    // Stored records; a record being inserted counts once posted.
    int GetRecordCount() const;
    bool IsEmpty() const;
    // 1-based number of the cursor's record, 0 when there is none.
    int GetRecNo() const;
    bool GetBof() const { return FBof; }
    bool GetEof() const { return FEof; }
    bool GetIsUniDirectional() const { return FUniDirectional; }
    // Whether a grid must move to the last record after opening to see every record.
    virtual bool GetNeedsFetchAll() const { return false; }
    bool GetCanModify() const;
    // A field was written since Edit, Insert or Append.
    bool GetModified() const { return FModified; }

    // Each move first runs CheckBrowseMode; the links hear DataSetScrolled
    // when the record changed.  Moving back on a unidirectional data set raises.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int Distance);

    // ---- Editing ----
    // Edit edits the active record (the one the fields read); on an empty
    // data set it appends.
    void Edit();
    // A new record before the cursor's record (Insert) or after the last one (Append).
    void Insert();
    void Append();
    // Writes the record.  When the write fails the data set stays in its
    // state with every value given, and nothing is lost.
    void Post();
    void Cancel();
    void Delete();
    // Tells the links, then posts a modified record or cancels an unmodified one.
    void CheckBrowseMode();
    // Asks the links to write their pending values into the fields.
    void UpdateRecord();
    // Re-reads the records, keeping the cursor on its record when it is still there.
    void Refresh();

    // ---- Bookmarks ----
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(TBookmark& Bookmark) { Bookmark = TBookmark(); }
    bool BookmarkValid(const TBookmark& Bookmark) const;

    // ---- Controls ----
    // While disabled, visual links hear nothing but UpdateData (so that no
    // typed value is lost); back at 0 each hears ActiveChanged when its
    // activity changed meanwhile, and one DataSetChanged when anything else
    // was held back.
    void DisableControls() { ++FDisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    // Re-fits every link's window after its BufferCount changed.
    void UpdateBufferCount();

    // ---- Fields ----
    int GetFieldCount() const { return static_cast<int>(FFields.size()); }
    TField* GetFields(int Index) const;
    // By name, case-insensitive; nullptr when absent.
    TField* FindField(std::u16string_view FieldName) const;
    // As FindField; EDatabaseError when absent.
    TField* FieldByName(std::u16string_view FieldName) const;
    // A lookup field, added while the data set is closed; it follows the data fields.
    TField* AddLookupField(const WideString& FieldName, TFieldType DataType, const WideString& KeyFields,
                           TDataSet* LookupDataSet, const WideString& LookupKeyFields,
                           const WideString& LookupResultField);

    // Records currently held in the record cache (at most a few thousand).
    int GetCachedRecordCount() const;

    std::function<void(TDataSet* DataSet)> AfterRefresh;

protected:
    // ---- What a descendant provides ----
    // Prepares the records and fills FieldDefs; raises EDatabaseError and
    // leaves nothing open when it fails.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() = 0;
    // Reads Count stored records from First: their keys and, record after
    // record, one value per field definition.
    virtual void InternalReadRecords(int First, int Count, Int64* Keys, Variant* Values) = 0;
    // The index of the record with that key, -1 when it is gone.
    virtual int InternalFindKey(Int64 Key) = 0;
    // Writes a record: Index is the edited record (its key Key) or -1 for a
    // new one, to go before InsertIndex.  Values holds one value per field
    // definition, Assigned says which were written.  Answers the record's
    // index afterwards.  Raises and changes nothing when the write fails.
    virtual int InternalPost(int Index, Int64 Key, int InsertIndex, const Variant* Values,
                             const std::vector<char>& Assigned) = 0;
    virtual void InternalDelete(int Index, Int64 Key) = 0;
    // Re-reads whatever the record count depends on.
    virtual void InternalRefresh() {}
    virtual bool InternalCanModify() const = 0;

    void CheckInactive() const;
    void CheckActive() const;

    std::vector<TFieldDef> FieldDefs;
    bool FUniDirectional = false;

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;

    enum class TDataEvent {
        ActiveChanged,
        DataSetChanged,
        DataSetScrolled,
        EditingChanged,
        LayoutChanged,
        UpdateRecord,
        CheckBrowseMode,
        FocusControl,
        FieldChange,
    };

    struct TCachePage {
        int First = 0;
        int Count = 0;
        std::vector<Int64> Keys;
        std::vector<Variant> Values;
        std::uint64_t LastUse = 0;
    };

    void DataEvent(TDataEvent Event, int Info = 0, TField** FieldRef = nullptr);
    void updateLinksActive();
    void syncWindows();
    int visibleCount() const;
    // Stored index of a visible index; -1 for the record being inserted or none.
    int storedIndex(int Visible) const;
    const Variant* activeRow() const;
    const Variant* storedRow(int Stored, Int64* Key = nullptr) const;
    const TCachePage& cachePage(int Stored) const;
    void clearCache();
    void changed();
    void postPending();
    void writeRecord();
    void checkBackward() const;
    void checkCanModify() const;
    void beginInsert(bool AtEnd);
    void endEdit();
    void moveTo(int Visible);
    Variant* editableRow(const TField* Field);
    void destroyDataFields();

    TDataSetState FState = dsInactive;
    int FStoredCount = 0;
    int FCurrent = 0;  // visible index of the cursor
    int FActive = 0;   // visible index the fields read
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    int FDisableCount = 0;
    Int64 FVersion = 0;

    // The record being edited (FEditIndex, FEditKey) or inserted (at
    // FInsertIndex; FSavedCurrent is the cursor before an Append).
    std::vector<Variant> FEditValues;
    std::vector<char> FAssigned;
    int FEditIndex = -1;
    Int64 FEditKey = 0;
    int FInsertIndex = -1;
    bool FInsertAtEnd = false;
    int FSavedCurrent = 0;

    std::vector<std::unique_ptr<TField>> FFields;  // data fields, then lookup fields
    std::vector<TDataSource*> FDataSources;

    mutable std::unordered_map<int, std::unique_ptr<TCachePage>> FCache;
    mutable const TCachePage* FLastPage = nullptr;
    mutable std::uint64_t FUseClock = 0;
};

// ---- TDataSource ----

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    // Links become active or inactive with the new data set.
    void SetDataSet(TDataSet* Value);
    TDataSetState GetState() const { return FDataSet ? FDataSet->GetState() : dsInactive; }
    // Puts a browsing data set into edit state.
    void Edit();

private:
    friend class TDataSet;
    friend class TDataLink;
    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
};

// ---- TDataLink ----

class TDataLink : public TObject {
public:
    TDataLink();
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TDataSet* GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }
    // The data source has an open data set.
    bool GetActive() const { return FActive; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetEditing() const;
    bool GetVisualControl() const { return FVisualControl; }
    void SetVisualControl(bool Value) { FVisualControl = Value; }
    // The mark a control sets when it holds a value not yet written.
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // The window: BufferCount consecutive records that hold the cursor's
    // record.  ActiveRecord is a position in it; switching it makes the
    // fields read that record, without moving the cursor and without
    // notifications.
    int GetBufferCount() const { return FBufferCount; }
    void SetBufferCount(int Value);
    int GetActiveRecord() const;
    void SetActiveRecord(int Value);
    // Records in the window: BufferCount, or fewer near the end.
    int GetRecordCount() const;
    bool GetEOF() const;
    bool GetBOF() const;

    // Puts the data set into edit state unless the link is read-only;
    // answers whether it is editing.
    bool Edit();
    // Calls UpdateData.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled(int Distance) { (void)Distance; }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField*& Field) { (void)Field; }
    virtual void LayoutChanged() {}
    // A field of the record being edited was written.
    virtual void RecordChanged(TField* Field) { (void)Field; }
    virtual void UpdateData() {}

private:
    friend class TDataSet;
    friend class TDataSource;
    void updateActive();
    void fitWindow(int Cursor, int Total);

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FReadOnly = false;
    bool FVisualControl = false;
    bool FModified = false;
    bool FHeldActive = false;
    bool FHeldChange = false;
    int FBufferCount = 1;
    int FFirstRecord = 0;
};

}  // namespace kiv
