// Data-aware controls: TFieldDataLink (a data link that follows one field of
// its data source), TDBImage (shows a graphic field's picture), TDBMemo (shows
// and edits a memo or string field) and TPopupDataList (a drop-down list of
// one field of a list data source, choosing a key value).
//
// A control owns its link; the link finds its field by name whenever the data
// set opens or its fields change, and calls the control back when the record
// or the field's value changes (OnDataChange), when editing starts or ends
// (OnEditingChange) and when the data set wants pending values written
// (OnUpdateData).
//
// Sections: TFieldDataLink, TDBImage, TDBMemo, TPopupDataList.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Edit.h"
#include "platform/controls/Shapes.h"
#include "platform/data/DB.h"

namespace kiv {

// ---- TFieldDataLink ----

class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink();

    const WideString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const WideString& Value);
    // The field of that name in the open data set; nullptr otherwise.
    TField* GetField() const { return FField; }
    // There is a field, the link is not read-only and the field can be modified.
    bool GetCanModify() const;
    // Puts the data set into edit state for the control; false when it
    // cannot be edited.
    bool Edit();
    // The control's value changed: it will be written on UpdateData.
    void Modified() { SetModified(true); }
    // Throws away what the control holds: shows the field's value again.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override { RecordChanged(nullptr); }
    void DataSetScrolled(int) override { RecordChanged(nullptr); }
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void updateField();
    WideString FFieldName;
    TField* FField = nullptr;
    bool FEditing = false;
};

// ---- TDBImage ----

// An image bound to a graphic field: it shows the field's bitmap (a content
// that is no bitmap shows nothing) and follows record moves and writes to
// the field.
class TDBImage : public TImage {
public:
    explicit TDBImage(TComponent* AOwner);
    ~TDBImage() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    const WideString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const WideString& Value) { FDataLink->SetFieldName(Value); }
    TField* GetField() const { return FDataLink->GetField(); }

private:
    void dataChange(TObject*);
    std::unique_ptr<TFieldDataLink> FDataLink;
};

// ---- TDBMemo ----

// A memo bound to a memo or string field.  Typing, deleting, cutting and
// pasting first put the data set into edit state (refused keys do nothing);
// the text goes into the field when the data set asks for pending values
// (posting, moving) and when the memo loses the focus.  Esc brings back the
// field's value.  The memo is read-only while the field cannot be modified.
class TDBMemo : public TCustomMemo {
public:
    explicit TDBMemo(TComponent* AOwner);
    ~TDBMemo() override;

    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    const WideString& GetDataField() const { return FDataLink->GetFieldName(); }
    void SetDataField(const WideString& Value) { FDataLink->SetFieldName(Value); }
    TField* GetField() const { return FDataLink->GetField(); }

    void Dispatch(TMessage& Message) override;

protected:
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;

private:
    void dataChange(TObject*);
    void updateData(TObject*);
    void updateReadOnly();
    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FLoading = false;
};

// ---- TPopupDataList ----

// The rows of ListField over the records of ListSource's data set, RowCount
// rows at a time; the row whose KeyField equals KeyValue is highlighted, and
// setting KeyValue moves the cursor to that record.  KeyField may name
// several fields ("a;b"): the key is then KeyValues, one value per field in
// that order, and KeyValue is the first of them.  A click (or a drag) on a
// row, or Up and Down, moves the list data set's cursor to that record and
// makes its key the KeyValue.  It is a popup: its window
// lies on the desktop even when the control has a parent, so showing it and
// clicking it never take the activation or the focus from where they are.
// Its owner shows and hides it with SetWindowPos (Visible follows) and sends
// it the keys it should act on.
class TPopupDataList : public TCustomControl {
public:
    explicit TPopupDataList(TComponent* AOwner);
    ~TPopupDataList() override;

    TDataSource* GetListSource() const;
    void SetListSource(TDataSource* Value);
    const WideString& GetKeyField() const { return FKeyFieldName; }
    void SetKeyField(const WideString& Value);
    const WideString& GetListField() const { return FListFieldName; }
    void SetListField(const WideString& Value);
    // Null when no row is chosen.
    const Variant& GetKeyValue() const { return FKeyValue; }
    void SetKeyValue(const Variant& Value);
    // Empty when no row is chosen.
    const std::vector<Variant>& GetKeyValues() const { return FKeyValues; }
    void SetKeyValues(const std::vector<Variant>& Values);
    // Rows shown (1 to 100); the height follows it and the font.
    int GetRowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int GetRowHeight() const;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool ShowsWithoutParent() const override { return true; }
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    class TListDataLink;
    friend class TListDataLink;
    void listChanged();
    void updateFields();
    void updateHeight();
    void locateKey();
    void selectRow(int Row);
    void selectCurrent();
    // The record the fields read holds the chosen key.
    bool currentIsKey() const;

    std::unique_ptr<TListDataLink> FListLink;
    WideString FKeyFieldName;
    WideString FListFieldName;
    TField* FKeyField = nullptr;  // the first key field
    std::vector<TField*> FKeyFields;
    TField* FListField = nullptr;
    Variant FKeyValue;
    std::vector<Variant> FKeyValues;
    int FRowCount = 7;
    bool FTracking = false;
};

}  // namespace kiv
