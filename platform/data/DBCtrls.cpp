// The data-aware controls and their field link.
//
// Sections: TFieldDataLink, TDBImage, TDBMemo, TPopupDataList (the list's
// link, properties, locating the key, painting, keys and mouse).
#include "platform/data/DBCtrls.h"

#include <algorithm>

#include "platform/graphics/Bitmap.h"

namespace kiv {

namespace {

// Puts a link's active record back when it goes out of scope, so that the
// fields read the cursor's record again even when reading a row raised.
struct ActiveRecordKept {
    TDataLink& Link;
    int Saved;
    ~ActiveRecordKept() { Link.SetActiveRecord(Saved); }
};

}  // namespace

// ---- TFieldDataLink ----

TFieldDataLink::TFieldDataLink() { SetVisualControl(true); }

void TFieldDataLink::SetFieldName(const WideString& Value) {
    if (Value == FFieldName) return;
    FFieldName = Value;
    updateField();
}

void TFieldDataLink::updateField() {
    TDataSet* dataSet = GetDataSet();
    TField* field = GetActive() && dataSet && !FFieldName.empty() ? dataSet->FindField(FFieldName) : nullptr;
    if (field == FField) return;
    FField = field;
    FEditing = false;
    RecordChanged(nullptr);
}

bool TFieldDataLink::GetCanModify() const { return !GetReadOnly() && FField && FField->GetCanModify(); }

bool TFieldDataLink::Edit() {
    if (!GetCanModify()) return false;
    return TDataLink::Edit();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
    updateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::LayoutChanged() { updateField(); }

void TFieldDataLink::EditingChanged() {
    const bool editing = GetEditing() && GetCanModify();
    if (editing == FEditing) return;
    FEditing = editing;
    SetModified(false);
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::RecordChanged(TField* Field) {
    if (Field && Field != FField) return;
    if (OnDataChange) OnDataChange(this);
    SetModified(false);
}

void TFieldDataLink::UpdateData() {
    if (!GetModified() || !FField) return;
    if (OnUpdateData) OnUpdateData(this);
    SetModified(false);
}

// ---- TDBImage ----

TDBImage::TDBImage(TComponent* AOwner) : TImage(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject* Sender) { dataChange(Sender); };
}

TDBImage::~TDBImage() { FDataLink->OnDataChange = nullptr; }

void TDBImage::dataChange(TObject*) {
    TField* field = GetField();
    if (!field || !field->GetIsBlob() || field->IsNull()) {
        GetPicture()->SetGraphic(nullptr);
        return;
    }
    auto bitmap = std::make_unique<TBitmap>();
    try {
        bitmap->Assign(field);
    } catch (const Exception&) {
        // A content that is no picture shows as nothing; the field keeps it.
        GetPicture()->SetGraphic(nullptr);
        return;
    }
    GetPicture()->TakeGraphic(std::move(bitmap));
}

// ---- TDBMemo ----

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject* Sender) { dataChange(Sender); };
    FDataLink->OnEditingChange = [this](TObject*) { updateReadOnly(); };
    FDataLink->OnActiveChange = [this](TObject*) { updateReadOnly(); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { updateData(Sender); };
    SetReadOnly(true);
}

TDBMemo::~TDBMemo() {
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnEditingChange = nullptr;
    FDataLink->OnActiveChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
}

void TDBMemo::updateReadOnly() { SetReadOnly(!FDataLink->GetCanModify()); }

void TDBMemo::dataChange(TObject*) {
    updateReadOnly();
    TField* field = GetField();
    const WideString text = field ? field->GetAsString() : WideString();
    SetModified(false);
    // Writing the memo's own text back must not move its caret.
    if (text == GetText()) return;
    FLoading = true;
    SetText(text);
    FLoading = false;
}

void TDBMemo::updateData(TObject*) {
    if (TField* field = GetField()) field->SetAsString(GetText());
}

void TDBMemo::Change() {
    if (!FLoading) FDataLink->Modified();
    TCustomMemo::Change();
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift) {
    TCustomMemo::KeyDown(Key, Shift);
    // Delete changes the text without a character (Shift+Delete and
    // Shift+Insert come back as WM_CUT and WM_PASTE).
    if (Key == VK_DELETE && !(Shift & ssShift) && !FDataLink->Edit()) Key = 0;
}

void TDBMemo::KeyPress(WideChar& Key) {
    TCustomMemo::KeyPress(Key);
    if (Key == 0) return;
    if (Key == 27) {
        FDataLink->Reset();
        SelectAll();
        Key = 0;
        return;
    }
    // Characters, Backspace, Enter and Tab change the text (the clipboard
    // keys come back as messages, see Dispatch).
    const bool changes = Key >= 32 || Key == 8 || Key == 13 || Key == 9;
    if (changes && !FDataLink->Edit()) Key = 0;
}

void TDBMemo::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_CUT:
        case WM_PASTE:
        case WM_CLEAR:
        case WM_UNDO:
            if (!FDataLink->Edit()) return;
            break;
        case WM_KILLFOCUS:
            // Leaving the memo writes its text into the field.
            if (FDataLink->GetEditing()) FDataLink->UpdateRecord();
            break;
        default:
            break;
    }
    TCustomMemo::Dispatch(Message);
}

// ---- TPopupDataList: the list's link ----

class TPopupDataList::TListDataLink : public TDataLink {
public:
    explicit TListDataLink(TPopupDataList& List) : FList(List) { SetVisualControl(true); }

protected:
    void ActiveChanged() override { FList.listChanged(); }
    void DataSetChanged() override { FList.Invalidate(); }
    void DataSetScrolled(int) override { FList.Invalidate(); }
    void LayoutChanged() override { FList.listChanged(); }

private:
    TPopupDataList& FList;
};

// ---- TPopupDataList: properties ----

TPopupDataList::TPopupDataList(TComponent* AOwner)
    : TCustomControl(AOwner), FListLink(std::make_unique<TListDataLink>(*this)) {
    FVisible = false;
    FColor = clWindow;
    FControlStyle &= ~csAcceptsControls;
    FListLink->SetBufferCount(FRowCount);
    FWidth = 121;
    updateHeight();
}

TPopupDataList::~TPopupDataList() {
    // Unhooked first: the link must not call back into a list going away.
    FListLink->SetDataSource(nullptr);
}

TDataSource* TPopupDataList::GetListSource() const { return FListLink->GetDataSource(); }

void TPopupDataList::SetListSource(TDataSource* Value) { FListLink->SetDataSource(Value); }

void TPopupDataList::SetKeyField(const WideString& Value) {
    if (Value == FKeyFieldName) return;
    FKeyFieldName = Value;
    listChanged();
}

void TPopupDataList::SetListField(const WideString& Value) {
    if (Value == FListFieldName) return;
    FListFieldName = Value;
    listChanged();
}

void TPopupDataList::SetKeyValue(const Variant& Value) { SetKeyValues({Value}); }

void TPopupDataList::SetKeyValues(const std::vector<Variant>& Values) {
    FKeyValues = Values;
    FKeyValue = Values.empty() ? Null() : Values.front();
    locateKey();
    Invalidate();
}

void TPopupDataList::SetRowCount(int Value) {
    FRowCount = std::clamp(Value, 1, 100);
    FListLink->SetBufferCount(FRowCount);
    updateHeight();
    Invalidate();
}

int TPopupDataList::GetRowHeight() const {
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    return std::max(1, measure.TextHeight(u"0"));
}

void TPopupDataList::updateHeight() { SetHeight(FRowCount * GetRowHeight() + FrameExtent().cy); }

void TPopupDataList::listChanged() {
    updateFields();
    if (FListLink->GetActive()) locateKey();
    Invalidate();
}

void TPopupDataList::updateFields() {
    FKeyField = FListField = nullptr;
    FKeyFields.clear();
    TDataSet* dataSet = FListLink->GetDataSet();
    if (!FListLink->GetActive() || !dataSet) return;
    for (const WideString& name : SplitFieldNames(FKeyFieldName)) {
        TField* field = dataSet->FindField(name);
        if (!field) {
            // A key that names a missing field matches nothing.
            FKeyFields.clear();
            break;
        }
        FKeyFields.push_back(field);
    }
    FKeyField = FKeyFields.empty() ? nullptr : FKeyFields.front();
    FListField = FListFieldName.empty() ? FKeyField : dataSet->FindField(FListFieldName);
}

// ---- TPopupDataList: locating the key ----

bool TPopupDataList::currentIsKey() const {
    if (FKeyFields.empty() || FKeyValues.size() != FKeyFields.size()) return false;
    for (std::size_t i = 0; i < FKeyFields.size(); ++i) {
        const Variant& wanted = FKeyValues[i];
        const Variant value = FKeyFields[i]->GetValue();
        if (wanted.IsNull() || wanted.IsEmpty() || value.IsNull()) return false;
        try {
            if (!(value == wanted)) return false;
        } catch (const Exception&) {
            return false;  // a text that is no number against a number
        }
    }
    return true;
}

void TPopupDataList::locateKey() {
    TDataSet* dataSet = FListLink->GetDataSet();
    if (!FListLink->GetActive() || !dataSet || !FKeyField) return;
    if (currentIsKey()) return;
    if (FKeyValues.size() != FKeyFields.size()) return;
    // A link whose window spans every record reads each one by switching its
    // active record: the cursor moves once, to the record found, and nobody
    // hears of the records read on the way.
    int found = -1;
    int cursor = 0;
    {
        TDataLink scan;
        scan.SetDataSource(FListLink->GetDataSource());
        scan.SetBufferCount(std::max(1, dataSet->GetRecordCount() + 1));
        cursor = scan.GetActiveRecord();
        const ActiveRecordKept kept{scan, cursor};
        const int count = scan.GetRecordCount();
        for (int i = 0; i < count && found < 0; ++i) {
            scan.SetActiveRecord(i);
            if (currentIsKey()) found = i;
        }
    }
    if (found >= 0 && found != cursor) dataSet->MoveBy(found - cursor);
}

void TPopupDataList::selectRow(int Row) {
    TDataSet* dataSet = FListLink->GetDataSet();
    if (!FListLink->GetActive() || !dataSet || Row < 0 || Row >= FListLink->GetRecordCount()) return;
    const int distance = Row - FListLink->GetActiveRecord();
    if (distance != 0) dataSet->MoveBy(distance);
    selectCurrent();
}

void TPopupDataList::selectCurrent() {
    if (FKeyFields.empty()) return;
    std::vector<Variant> keys;
    for (const TField* field : FKeyFields) {
        keys.push_back(field->GetValue());
        if (keys.back().IsNull()) return;
    }
    FKeyValues = std::move(keys);
    FKeyValue = FKeyValues.front();
    Invalidate();
}

// ---- TPopupDataList: the window and painting ----

void TPopupDataList::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // A child is made on its parent and then put on the desktop (CreateWnd);
    // without a parent it is a popup of its own.
    const bool child = Params.WndParent || FParent;
    Params.Style = (child ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP) | WS_BORDER;
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    AddBiDiModeExStyle(Params.ExStyle);
    Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupDataList::CreateWnd() {
    TCustomControl::CreateWnd();
    if (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD) {
        ::kiv::SetParent(FHandle, nullptr);
        TRect r;
        GetWindowRect(FHandle, r);
        FLeft = r.Left;
        FTop = r.Top;
    }
}

void TPopupDataList::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(client);
    if (!FListLink->GetActive() || !FListField) return;
    c->SetFont(GetFont());
    const int rowHeight = GetRowHeight();
    const int rows = FListLink->GetRecordCount();
    // The fields read each row in turn; the cursor's record is theirs again
    // afterwards, even when a text handler raises.
    const ActiveRecordKept kept{*FListLink, FListLink->GetActiveRecord()};
    const bool rightToLeft = UseRightToLeftAlignment();
    for (int i = 0; i < rows; ++i) {
        FListLink->SetActiveRecord(i);
        const TRect r =
            Rect(client.Left, client.Top + i * rowHeight, client.Right, client.Top + (i + 1) * rowHeight);
        const bool selected = currentIsKey();
        const WideString text = FListField->GetDisplayText();
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(selected ? clHighlight : FColor);
        c->FillRect(r);
        c->GetFont()->SetColor(selected ? clHighlightText : GetFont()->GetColor());
        const int x = rightToLeft ? r.Right - 2 - c->TextWidth(text) : r.Left + 2;
        c->TextRect(r, x, r.Top, text);
    }
}

// ---- TPopupDataList: keys and mouse ----

void TPopupDataList::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomControl::Dispatch(Message);
    if (Message.Msg == CM_FONTCHANGED) updateHeight();
    if (Message.Msg == WM_WINDOWPOSCHANGED) {
        // Its owner shows and hides it with SetWindowPos (to keep the
        // activation where it is); Visible follows, so Hide works after that.
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        if (pos && (pos->flags & SWP_SHOWWINDOW)) FVisible = FShowing = true;
        if (pos && (pos->flags & SWP_HIDEWINDOW)) FVisible = FShowing = false;
    }
}

void TPopupDataList::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if ((Key != VK_UP && Key != VK_DOWN) || (Shift & ssAlt)) return;
    TDataSet* dataSet = FListLink->GetDataSet();
    if (!FListLink->GetActive() || !dataSet || !FKeyField || dataSet->IsEmpty()) return;
    if (!currentIsKey()) {
        dataSet->First();  // nothing chosen yet: the first row
    } else {
        dataSet->MoveBy(Key == VK_UP ? -1 : 1);
    }
    selectCurrent();
    Key = 0;
}

void TPopupDataList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        FTracking = true;
        selectRow((Y - GetClientRect().Top) / GetRowHeight());
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPopupDataList::MouseMove(TShiftState Shift, int X, int Y) {
    if (FTracking && GetClientRect().Contains(TPoint{X, Y}))
        selectRow((Y - GetClientRect().Top) / GetRowHeight());
    TCustomControl::MouseMove(Shift, X, Y);
}

void TPopupDataList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) FTracking = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

}  // namespace kiv
