// The inspector's rows: value conversion (TProp), construction, row
// management, values by index and name, selection and commit.  Drawing and
// scrolling are in InspectorPaint.cpp, input and the drop-down in
// InspectorInput.cpp.
#include "controls/Inspector.h"

#include <algorithm>
#include <unordered_set>

#include "controls/InspectorDropDown.h"
#include "controls/KivControlResources.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ColorTables.h"
#include "platform/windows/Forms.h"

namespace kiv {

// ---- Value conversion ----

namespace {

// A colour reference from its text: a 32-bit integer, decimal or "$" hex.
// Decimal texts above the signed range (an unsigned colour such as
// 2147483653 for a system colour) are taken by their low 32 bits.
TColor colourFromNumberText(const WideString& Text) {
    // Signed 32-bit text returns here: "255" gives 255. "2147483653" overflows the signed range
    // and falls through to the 64-bit attempt.
    Integer n = 0;
    if (TryStrToInt(Text, n)) return n;
    // Only 0 to 0xFFFFFFFF is accepted here. The cast keeps the bit pattern, so 2147483653 becomes
    // the colour with bits 0x80000005. A negative text below the signed range fails this test as
    // well.
    Int64 wide = 0;
    if (TryStrToInt64(Text, wide) && wide >= 0 && wide <= 0xFFFFFFFFLL)
        return static_cast<TColor>(static_cast<std::uint32_t>(wide));
    return StrToInt(Text);  // raises EConvertError naming the text
}

// Tests the array flag of the variant type. A scalar or empty EnumValues gives false, which
// callers treat as "no value map".
bool isValueMap(const Variant& v) { return (v.VarType() & varArray) != 0; }

}  // namespace

// Normalises a value to the text a row shows for its kind. Conversions can raise: StrToFloat,
// StrToInt64 and StrToInt. The TProp constructor lets that escape, and DefaultText catches it.
WideString PropValueText(const Variant& Value, TDataTypes DataType, const TStrings* Items,
                         const Variant& EnumValues) {
    WideString text = VarToStr(Value);
    // A value with empty text comes back empty for every kind, so it never reaches the converters
    // below.
    if (text.empty()) return text;
    // DataType is a set, and the kinds are tested in this order (float, boolean, colour, enum), so
    // the first one contained decides the text.
    if (DataType.Contains(dtFloat)) {
        // Always fixed with two decimals, whatever the size: a wider value
        // must read back as itself, not as a rounded scientific form.
        return Format(u"%.2f", {StrToFloat(text)});
    }
    // "true" or "false" in any case are taken as named. Otherwise the text must be an integer: "2"
    // gives True and "0" gives False. A text such as "yes" raises in StrToInt64.
    if (DataType.Contains(dtBoolean)) {
        bool b;
        if (SameText(text, u"True"))
            b = true;
        else if (SameText(text, u"False"))
            b = false;
        else
            b = StrToInt64(text) != 0;
        return b ? u"True" : u"False";
    }
    if (DataType.Contains(dtColor)) {
        // A name of the table stands for its value, so a colour row takes
        // back its own text.
        const auto named = ColorFromName(text);
        // A colour name wins over a number. Only a text that is no name is parsed, and it raises
        // if it is no number either.
        const TColor n = named ? *named : colourFromNumberText(text);
        const std::u16string_view name = ColorName(n);
        if (!name.empty()) return WideString(name);
        // Unnamed colours come back as "$" and at least six hex digits of the unsigned value: 255
        // gives "$0000FF". A value with high bits set shows all eight digits.
        return WideString(1, u'$').append(IntToHex(static_cast<std::uint32_t>(n), 6));
    }
    if (DataType.Contains(dtEnum) && isValueMap(EnumValues)) {
        // The text must be an integer here. Each element's text is compared with it as an integer,
        // and an element that is no integer never matches.
        const Integer n = StrToInt(text);
        const int low = EnumValues.ArrayLowBound(1), high = EnumValues.ArrayHighBound(1);
        // The last equal position wins; positions without an item are passed over.
        for (int i = 0; i <= high; ++i) {
            if (i < low) continue;
            const Variant element = EnumValues.GetElement(i);
            Integer value = 0;
            if (!TryStrToInt(VarToStr(element), value) || value != n) continue;
            // Items and the value array share the same index number. With EnumValues [10,20,10],
            // Items [A,B,C] and the value 10, the text ends as "C". With no match, for example 30,
            // the text stays "30".
            if (Items && i < Items->GetCount()) text = Items->Get(i);
        }
    }
    return text;
}

// DataType, Items and EnumValues are set in the initialiser list before SetValue runs, because the
// conversion reads them. A value the kind cannot take raises out of the constructor. DefaultValue
// is stored raw and converted only by DefaultText.
TProp::TProp(const Variant& Value, TDataTypes DataType, TStringList* Items, const Variant& EnumValues,
             TNotifyEvent OnButtonClick, const Variant& DefaultValue, TSetsState State)
    : DataType(DataType), OnButtonClick(std::move(OnButtonClick)), Items(Items), EnumValues(EnumValues) {
    SetValue(Value);
    this->DefaultValue = DefaultValue;
    SetsState = State;
}

TProp::~TProp() { EnumValues = Variant(0); }

bool TProp::IsEnumNull() const { return !isValueMap(EnumValues); }

// Text is the only stored form of the value; GetValue converts back from it on each call.
void TProp::SetValue(const Variant& Value) { Text = PropValueText(Value, DataType, Items, EnumValues); }

// The kinds are tested in the order string, enum without a map, integer, float, boolean, colour,
// enum, and the first contained kind decides the result. The integer branch raises when Text is
// not a number.
Variant TProp::GetValue() const {
    if (DataType.Contains(dtString)) return Variant(Text);
    if (DataType.Contains(dtEnum) && IsEnumNull()) return Variant(Text);
    if (DataType.Contains(dtInteger)) return Variant(StrToInt(Text));
    if (DataType.Contains(dtFloat)) {
        Extended v = 0;
        // Float text that does not parse reads as 0 rather than raising.
        if (!TryStrToFloat(Text, v)) v = 0;
        return Variant(static_cast<double>(v));
    }
    if (DataType.Contains(dtBoolean)) {
        const WideString upper = UpperCase(Text);
        if (upper == u"TRUE") return Variant(true);
        if (upper == u"FALSE") return Variant(false);
        // Any text other than TRUE and FALSE is true when it is non-empty and not "0": "1" or "x"
        // give true, and "" gives false.
        return Variant(!upper.empty() && upper != u"0");
    }
    if (DataType.Contains(dtColor)) {
        if (const auto named = ColorFromName(Text)) return Variant(static_cast<int>(*named));
        return Variant(static_cast<int>(colourFromNumberText(Text)));
    }
    if (DataType.Contains(dtEnum)) {
        int at = -1;
        if (Items) {
            // The search ignores case. With Items [A,B,C] and Text "b", at becomes 1 and element 1
            // of EnumValues is returned.
            for (int i = 0; i < Items->GetCount(); ++i) {
                if (SameText(Items->Get(i), Text)) {
                    at = i;
                    break;
                }
            }
        }
        // A text matching no item, such as the "30" that PropValueText leaves when nothing
        // matched, is read as a plain integer.
        if (at < 0) return Variant(StrToInt(Text));
        return EnumValues.GetElement(at);
    }
    // A DataType containing none of the kinds above yields Null.
    return Null();
}

WideString TProp::DefaultText() const {
    try {
        return PropValueText(DefaultValue, DataType, Items, EnumValues);
    } catch (const Exception&) {
        // A default the kind cannot convert falls back to its raw text, or to an empty text when
        // it is an array.
        return VarIsArray(DefaultValue) ? WideString() : VarToStr(DefaultValue);
    }
}

// ---- TEditex ----

TEditex::TEditex(TComponent* AOwner) : TCustomEdit(AOwner) {
    // The edit box sits inside a row band, so it has no border of its own.
    SetBorderStyle(bsNone);
    // The inspector selects the row's text itself when a row is entered.
    SetAutoSelect(false);
}

void TEditex::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // A press on the edit box within the double-click time after a press on
    // the inspector counts as a double click too (TInspector::Edit1MouseDown).
    Params.WindowClass.style |= CS_DBLCLKS;
}

// Both special messages go to their own handlers, and each handler ends in TCustomEdit::Dispatch,
// so the default handling still runs.
void TEditex::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CM_CANCELMODE:
            CMCancelMode(Message);
            return;
        case WM_KILLFOCUS:
            WMKillFocus(Message);
            return;
        default:
            TCustomEdit::Dispatch(Message);
    }
}

void TEditex::CMCancelMode(TMessage& Message) {
    // LParam names the control that caused the cancel; the list stays for a
    // cause inside the edit, the list itself, or the drop-down button while
    // the list is open.
    auto* cause = reinterpret_cast<TControl*>(Message.LParam);
    // Inspector is cleared in the inspector's destructor, so a cancel arriving after that leaves
    // the list alone.
    if (Inspector && Inspector->PopupList) {
        TPopupListBox* list = Inspector->PopupList.get();
        const bool keep =
            cause == this || cause == list || (Inspector->popupListVisible() && cause == Inspector->ComboBtn);
        if (!keep) Inspector->hidePopupList();
    }
    TCustomEdit::Dispatch(Message);
}

void TEditex::WMKillFocus(TMessage& Message) {
    if (Inspector && Inspector->PopupList) {
        // WParam is the window receiving the focus. The list stays open only when the focus moves
        // to the list's own window; a list without a handle is always hidden.
        const HWND to = reinterpret_cast<HWND>(Message.WParam);
        if (!Inspector->PopupList->HandleAllocated() || to != Inspector->PopupList->GetHandle())
            Inspector->hidePopupList();
    }
    TCustomEdit::Dispatch(Message);
}

// ---- Construction ----

TInspector::TInspector(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks |
                    csReplicatable);
    // The rows exist before anything can ask for them (sizing re-selects).
    Props = std::make_unique<TStringList>();
    Captions = std::make_unique<TStringList>();
    // Keeps the current position and sets the default size of 200 by 300.
    SetBounds(GetLeft(), GetTop(), 200, 300);
    SetTabStop(true);

    Edit = new TEditex(this);
    // This back pointer is used by CMCancelMode and WMKillFocus to reach the list, and the
    // destructor clears it.
    Edit->Inspector = this;
    Edit->SetParent(this);
    Edit->SetVisible(false);
    Edit->OnDblClick = [this](TObject* Sender) { Edit1DblClick(Sender); };
    Edit->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        Edit1KeyDown(Sender, Key, Shift);
    };
    Edit->OnKeyPress = [this](TObject* Sender, WideChar& Key) { Edit1KeyPress(Sender, Key); };
    Edit->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        Edit1MouseDown(Sender, Button, Shift, X, Y);
    };
    Edit->OnExit = [this](TObject* Sender) { OnEdit1Exit(Sender); };
    Edit->OnMouseWheelDown = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
        MouseWheelDown(Sender, Shift, MousePos, Handled);
    };
    Edit->OnMouseWheelUp = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
        MouseWheelUp(Sender, Shift, MousePos, Handled);
    };

    // Each button fills a 14 by 14 panel that starts hidden. SetItemIndex places the panels at the
    // selected row and shows them.
    auto makeButton = [this](TPanel*& panel, TSpeedButton*& button, const char* glyph) {
        panel = new TPanel(this);
        panel->SetParent(this);
        panel->SetBevelOuter(bvNone);
        panel->SetBounds(0, 0, 14, 14);
        panel->SetVisible(false);
        button = new TSpeedButton(this);
        button->SetParent(panel);
        button->SetBounds(0, 0, 14, 14);
        button->SetMargin(0);
        auto picture = LoadControlBitmap(glyph);
        button->SetGlyph(picture.get());
    };
    // The ellipsis button acts on a click; the drop-down arrow acts on mouse down.
    makeButton(EditBtnPanel, EditBtn, "Dot");
    EditBtn->OnClick = [this](TObject* Sender) { EditBtnClick(Sender); };
    makeButton(ComboBtnPanel, ComboBtn, "DropDownArrow");
    ComboBtn->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ComboBtnMouseDown(Sender, Button, Shift, X, Y);
    };

    ExpandGlyph = LoadControlBitmap("Expand");
    ExpandGlyph->SetTransparent(true);
    CloseGlyph = LoadControlBitmap("Close");
    CloseGlyph->SetTransparent(true);
    LineBitmap = LoadControlBitmap("Line");
    SeparatorStrip = std::make_unique<TBitmap>();
    SeparatorStrip->SetPixelFormat(pf24bit);
    // The list has no owner component and is parented to the edit box. The unique_ptr frees it,
    // and the destructor resets it before the rows are freed.
    PopupList = std::make_unique<TPopupListBox>(nullptr);
    PopupList->SetVisible(false);
    PopupList->SetParent(Edit);
    PopupList->OnClick = [this](TObject* Sender) { LB1Click(Sender); };

    // Grow restores this height when the control has shrunk below 20 pixels of client height.
    SavedHeight = GetHeight();
}

TInspector::~TInspector() {
    // The edit box and the buttons go with the components after this body:
    // cut their way back here first.
    Edit->Inspector = nullptr;
    Edit->OnExit = nullptr;
    Edit->OnKeyDown = nullptr;
    Edit->OnDblClick = nullptr;
    Edit->OnMouseDown = nullptr;
    Edit->OnMouseWheelDown = nullptr;
    Edit->OnMouseWheelUp = nullptr;
    EditBtn->OnClick = nullptr;
    ComboBtn->OnMouseDown = nullptr;
    PopupList.reset();
    // The string list does not delete its objects, so every row's TProp is freed here.
    freeProps();
}

void TInspector::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP | WS_VSCROLL;
    // Assigns rather than adds, which replaces the class styles set by the base and leaves
    // CS_DBLCLKS so that double clicks arrive.
    Params.WindowClass.style = CS_DBLCLKS;
    Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// ---- Rows ----

TProp* TInspector::propAt(int Index) const {
    // Out of range, including -1 for no selection, gives nullptr, which CurItem and the value
    // getters rely on.
    if (Index < 0 || Index >= Props->GetCount()) return nullptr;
    return static_cast<TProp*>(Props->GetObject(Index));
}

// Stored names are trimmed and compared without case. The first match wins, and -1 means no match.
int TInspector::indexOfName(const WideString& Name) const {
    for (int i = 0; i < Props->GetCount(); ++i)
        if (SameText(Trim(Props->Get(i)), Name)) return i;
    return -1;
}

// Only the objects are freed; the names stay until the caller clears Props.
void TInspector::freeProps() {
    for (int i = 0; i < Props->GetCount(); ++i) {
        delete static_cast<TProp*>(Props->GetObject(i));
        Props->PutObject(i, nullptr);
    }
}

void TInspector::repaintUnderLock() {
    // While PaintLock is set, invalidateRow returns at once, so the rows redraw through the single
    // Invalidate.
    PaintLock = true;
    UpdateScrollRange();
    Invalidate();
    PaintLock = false;
}

int TInspector::GetCount() const { return Props->GetCount(); }

TProp* TInspector::CurItem() const { return propAt(ItemIndex); }

void TInspector::AddProperty(const WideString& Name, const Variant& Value, TDataTypes DataType,
                             TStringList* Items, const Variant& EnumValues, TNotifyEvent OnButtonClick,
                             const Variant& DefaultValue, TSetsState State, const WideString& Caption) {
    // A pending edit is committed to the current row before the rows change.
    Deactivate();
    // The row is made first: a value its kind cannot take raises here and
    // leaves the rows as they were.
    auto prop = std::make_unique<TProp>(Value, DataType, Items, EnumValues, std::move(OnButtonClick),
                                        DefaultValue, State);
    Captions->Add(Caption.empty() ? Name : Caption);
    Props->AddObject(Name, prop.release());
    // Inside BeginUpdate and EndUpdate no repaint happens; the last EndUpdate does it.
    if (UpdateCount == 0) repaintUnderLock();
}

void TInspector::InsertProperty(int Index, const WideString& Name, const Variant& Value, TDataTypes DataType,
                                TStringList* Items, const Variant& EnumValues, TNotifyEvent OnButtonClick,
                                const Variant& DefaultValue, TSetsState State, const WideString& Caption) {
    // A negative index is ignored. An index past the end appends: with 3 rows, 10 becomes 3.
    if (Index < 0) return;
    Index = std::min(Index, GetCount());
    auto prop = std::make_unique<TProp>(Value, DataType, Items, EnumValues, std::move(OnButtonClick),
                                        DefaultValue, State);
    const int remembered = ItemIndex;
    // The selection follows its row. With ItemIndex 2 and an insert at 1, the row is deselected
    // first (committing any pending edit), then row 3 is selected.
    if (ItemIndex >= Index) SetItemIndex(-1);
    Deactivate();
    Captions->Insert(Index, Caption.empty() ? Name : Caption);
    Props->InsertObject(Index, Name, prop.release());
    if (UpdateCount == 0) repaintUnderLock();
    if (Index <= remembered) SetItemIndex(remembered + 1);
}

void TInspector::RemoveItem(int Index) {
    if (Index < 0 || Index >= GetCount()) return;
    const int old = ItemIndex;
    // Deselecting commits a pending edit before the row is freed. A later selection moves up by
    // one; a removed selected row passes to the row now at its place, clamped by SetItemIndex.
    // With 5 rows, removing the selected row 4 selects row 3.
    if (ItemIndex >= Index) SetItemIndex(-1);
    delete propAt(Index);
    Props->Delete(Index);
    if (Index < Captions->GetCount()) Captions->Delete(Index);
    repaintUnderLock();
    if (old > Index)
        SetItemIndex(old - 1);
    else if (old == Index)
        SetItemIndex(Index);
}

void TInspector::ClearProperties() {
    freeProps();
    Props->Clear();
    Captions->Clear();
    Edit->SetVisible(false);
    EditBtnPanel->SetVisible(false);
    ComboBtnPanel->SetVisible(false);
    hidePopupList();
    // ItemIndex is set directly rather than through SetItemIndex, so a pending edit is dropped,
    // not committed.
    ItemIndex = -1;
    UpdateScrollRange();
    if (UpdateCount == 0) repaintUnderLock();
}

void TInspector::SetItems(const TStringList* List) {
    // The inspector owns every row's TProp: rows it held and List does not
    // are freed, and an object List names twice is taken once (the repeat
    // gets a copy), so each row is freed exactly once.
    std::unordered_set<const TObject*> kept;
    auto incoming = std::make_unique<TStringList>();
    if (List) {
        for (int i = 0; i < List->GetCount(); ++i) {
            auto* p = static_cast<TProp*>(List->GetObject(i));
            // If List names the same object p at rows 0 and 2, row 2 gets a copy. Null objects are
            // passed through as they are.
            if (p && !kept.insert(p).second) p = new TProp(*p);
            incoming->AddObject(List->Get(i), p);
        }
    }
    for (int i = 0; i < Props->GetCount(); ++i) {
        TObject* old = Props->GetObject(i);
        if (!kept.count(old)) delete old;
    }
    Props->Clear();
    for (int i = 0; i < incoming->GetCount(); ++i) Props->AddObject(incoming->Get(i), incoming->GetObject(i));
    // Captions stay in step: a row beyond them shows its name.
    while (Captions->GetCount() > Props->GetCount()) Captions->Delete(Captions->GetCount() - 1);
    for (int i = Captions->GetCount(); i < Props->GetCount(); ++i) Captions->Add(Props->Get(i));
    // Set directly so nothing is committed to the replaced rows. SetItemIndex(0) then selects the
    // first row and returns at once when the list is empty.
    ItemIndex = -1;
    repaintUnderLock();
    SetItemIndex(0);
}

void TInspector::BeginUpdate() { ++UpdateCount; }

void TInspector::EndUpdate() {
    // Calls that do not match a BeginUpdate are ignored. Only the outermost EndUpdate refreshes
    // the scroll range and re-places the editor on the current row.
    if (UpdateCount == 0) return;
    if (--UpdateCount > 0) return;
    PaintLock = true;
    UpdateScrollRange();
    SetItemIndex(ItemIndex);
    PaintLock = false;
    Invalidate();
}

void TInspector::ItemsChanged() {
    // Resetting ItemIndex to -1 first means the SetItemIndex below has no current row and commits
    // nothing. The row whose name matches LastItemName, compared without case, is selected again,
    // or row 0 when none matches.
    ItemIndex = -1;
    PaintLock = true;
    UpdateScrollRange();
    PaintLock = false;
    int found = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (SameText(Props->Get(i), LastItemName)) {
            found = i;
            break;
        }
    }
    SetItemIndex(found);
    Invalidate();
}

// ---- Values ----

void TInspector::SetPropValue(int Index, const Variant& Value) {
    TProp* prop = propAt(Index);
    if (!prop) return;
    prop->SetValue(Value);
    if (Edit->GetVisible() && Index == ItemIndex) {
        Edit->SetText(prop->Text);
        Edit->SavedText = prop->Text;
        Edit->SetModified(false);
    }
    if (UpdateCount == 0) invalidateRow(Index);
}

void TInspector::SetPropValueByName(const WideString& Name, const Variant& Value) {
    const int index = indexOfName(Name);
    if (index >= 0) SetPropValue(index, Value);
}

Variant TInspector::GetPropValue(int Index) const {
    TProp* prop = propAt(Index);
    return prop ? prop->GetValue() : Null();
}

Variant TInspector::GetPropValueByName(const WideString& Name) const {
    const int index = indexOfName(Name);
    return index >= 0 ? GetPropValue(index) : Null();
}

WideString TInspector::GetItemValue(int Index) const {
    TProp* prop = propAt(Index);
    return prop ? prop->Text : WideString();
}

void TInspector::SetItemValue(const WideString& Text) {
    // The Committing flag makes a commit that is reached again through the handlers return at
    // once. Text is stored before OnModify runs, so the handler reads the new value through the
    // getters.
    if (Disabled || Committing) return;
    TProp* prop = CurItem();
    if (!prop) return;
    Committing = true;
    const WideString oldText = prop->Text;
    prop->Text = Text;
    int remembered = ItemIndex;
    Changing = true;
    try {
        if (OnModify) {
            try {
                OnModify(ItemIndex);
            } catch (...) {
                // The owner could not take the text: the old one returns
                // without a word.  The row may have gone in the handler.
                if (TProp* still = propAt(remembered); still == prop) prop->Text = oldText;
            }
        }
        // With Changing still set, the SetItemIndex inside ItemsChanged returns at once. The
        // selection comes back below, by position rather than by name. With 3 rows, editing row 2,
        // and a handler that deletes a row, it falls back to row 0.
        ItemsChanged();
        if (GetCount() <= remembered) remembered = 0;
    } catch (...) {
        // Both flags are cleared on every exit, including a rethrown exception, so later commits
        // are not blocked.
        Changing = false;
        Committing = false;
        throw;
    }
    Changing = false;
    try {
        SetItemIndex(remembered);
    } catch (...) {
        Committing = false;
        throw;
    }
    Committing = false;
}

void TInspector::commitPending() {
    TProp* prop = CurItem();
    if (!prop || !Edit->GetModified()) return;
    // Clearing the text of a non-string row commits the text the row had when it was selected.
    if (Edit->GetText().empty() && !prop->DataType.Contains(dtString)) Edit->SetText(Edit->SavedText);
    if (!Committing) SetItemValue(Edit->GetText());
}

void TInspector::Deactivate() {
    // Does nothing inside an update or under the paint lock. The form calls it when its window
    // loses activation.
    if (PaintLock || UpdateCount > 0) return;
    hidePopupList();
    commitPending();
}

// ---- Selection ----

void TInspector::SetItemIndex(int Index) {
    if (Changing) return;
    // Clamps to the valid range: -5 becomes -1, and a number past the end becomes the last row. An
    // empty list returns with the editors left as they were.
    Index = std::clamp(Index, -1, GetCount() - 1);
    if (GetCount() == 0) return;
    // Leaving a modified row commits it first. The owner's handler can change the rows, hence the
    // second clamp.
    if (ItemIndex >= 0 && Edit->GetModified()) {
        TProp* prop = CurItem();
        if (prop && Edit->GetText().empty() && !prop->DataType.Contains(dtString))
            Edit->SetText(Edit->SavedText);
        SetItemValue(Edit->GetText());
        Edit->SetModified(false);
        // The owner may have changed the rows while taking the value.
        Index = std::clamp(Index, -1, GetCount() - 1);
    }
    const int old = ItemIndex;
    ItemIndex = Index;
    if (Index < 0) {
        hidePopupList();
        EditBtnPanel->SetVisible(false);
        ComboBtnPanel->SetVisible(false);
        Edit->SetVisible(false);
        if (old >= 0) invalidateRow(old);
        return;
    }
    TProp* prop = CurItem();
    const TDataTypes kind = prop ? prop->DataType : TDataTypes{};
    const bool ellipsis = prop && prop->OnButtonClick && !Disabled;
    const bool dropDown =
        (kind.Contains(dtBoolean) || kind.Contains(dtColor) || kind.Contains(dtEnum)) && !Disabled;
    hidePopupList();
    // A kind with its own editor and no plain value makes the text read-only.
    const bool readOnly = kind.Contains(dtHasEditor) && !kind.HasPlainValue();
    if (Edit->GetReadOnly() != readOnly) Edit->SetReadOnly(readOnly);
    const int clientWidth = GetClientWidth();
    // Each button takes 15 pixels. With a client width of 200 and SplitPos 90, the edit box is 108
    // wide, or 78 with both buttons.
    int editWidth = clientWidth - SplitPos - 2;
    // The row's top in client coordinates: ItemIndex 3, ItemHeight 16 and TopOffset 0 give 49.
    const int y = ItemIndex * ItemHeight + TopOffset + 1;
    if (ellipsis) {
        UpdateLoc(EditBtnPanel, clientWidth - 14, y, 14, ItemHeight - 2);
        editWidth -= 15;
    }
    Edit->SetText(prop ? prop->Text : WideString());
    Edit->SavedText = Edit->GetText();
    if (dropDown) {
        UpdateLoc(ComboBtnPanel, clientWidth - 14, y, 14, ItemHeight - 2);
        editWidth -= 15;
    }
    // Set kinds are always read-only on the button-face colour, whatever readOnly gave above;
    // other kinds go back to the window colour.
    if (kind.Contains(dtSets)) {
        Edit->SetReadOnly(true);
        Edit->SetColor(clBtnFace);
    } else if (Edit->GetColor() != clWindow) {
        Edit->SetColor(clWindow);
    }
    UpdateLoc(Edit, SplitPos + 2, y, editWidth, ItemHeight - 2);
    // TEditex has AutoSelect off, so the row's text is selected here and typing replaces it.
    Edit->SelectAll();
    Edit->SetModified(false);
    Edit->SetVisible(GetCount() > 0 && !Disabled);
    EditBtnPanel->SetVisible(ellipsis);
    ComboBtnPanel->SetVisible(dropDown);
    // ItemsChanged uses this name to find the row again after the rows change.
    LastItemName = Props->Get(ItemIndex);
    if (old >= 0) invalidateRow(old);
    invalidateRow(ItemIndex);
    if (!HandleAllocated()) return;
    const int clientHeight = GetClientHeight();
    bool follow = false;
    // A row reaching past the bottom scrolls by its overlap: a client height of 100, y 97 and
    // ItemHeight 16 move the position by 13. A row at or above the top scrolls by y.
    if (y > 0 && clientHeight <= y + ItemHeight) {
        SetPosition(Position(sbVertical) + y + ItemHeight - clientHeight, sbVertical);
        follow = true;
    } else if (y <= 0) {
        SetPosition(Position(sbVertical) + y, sbVertical);
        follow = true;
    }
    if (follow) {
        // The message is handed straight to WMVScroll so the view follows the new position.
        TWMScroll message(WM_VSCROLL, 255);
        WMVScroll(message);
    }
}

void TInspector::UpdateLoc(TWinControl* Control, int Left, int Top, int Width, int Height) {
    // The handle is made so the old area can be invalidated and erased before the move.
    // BringToFront keeps the control above the painted rows.
    Control->HandleNeeded();
    InvalidateRect(Control->GetHandle(), nullptr, true);
    Control->SetBounds(Left, Top, Width, Height);
    Control->BringToFront();
}

void TInspector::invalidateRow(int Index) {
    if (!HandleAllocated() || PaintLock) return;
    const int y0 = Index * ItemHeight + TopOffset;
    // The band reaches 3 pixels beyond the row on each side. Index 2, ItemHeight 16 and TopOffset
    // 0 give 29 to 51.
    const TRect band = Rect(0, y0 - 3, GetClientWidth(), y0 + ItemHeight + 3);
    InvalidateRect(GetHandle(), &band, false);
}

// ---- Looks ----

void TInspector::SetDisabled(bool Value) {
    if (Value == Disabled) return;
    Disabled = Value;
    // Disabled is set before SetItemIndex runs, so SetItemValue returns at once: a pending edit is
    // dropped, and the buttons are recomputed under the new flag.
    SetItemIndex(ItemIndex);
    if (Disabled) {
        Edit->SetVisible(false);
        EditBtnPanel->SetVisible(false);
        ComboBtnPanel->SetVisible(false);
        hidePopupList();
    }
    Invalidate();
}

void TInspector::Grow() {
    // Acts only below 20 pixels of client height. Restores the height recorded at construction and
    // selects the remembered row again by name.
    if (GetClientHeight() >= 20) return;
    SetHeight(SavedHeight);
    ItemsChanged();
    const WideString text = Edit->GetText();
    // The whole text is selected after the re-selection, so writing it back leaves the same text
    // with the selection collapsed. The box is then marked as unmodified.
    Edit->SetSelText(text);
    Edit->SetModified(false);
    if (OnGrow) OnGrow(this);
}

}  // namespace kiv
