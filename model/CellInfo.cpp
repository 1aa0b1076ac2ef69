// TCellInfo: creation and destruction, the record's defaults, the lazily made
// companions with their change handlers, and the attribute getters and
// setters (the table-driven ones first, then those with steps of their own).
#include "model/CellInfo.h"

#include <algorithm>
#include <type_traits>

#include "dataops/FormulaScanner.h"
#include "grid/KivGrid.h"
#include "model/KivColumn.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"

namespace kiv {

// ---- Creation and destruction ----

TCellInfo::TCellInfo(TCustomKivGrid* AGrid, int ARow, int ACol) : FGrid(AGrid), FRow(ARow), FCol(ACol) {}

// While the grid is not being torn down, the cell takes itself out of the grid's merge list and
// both formula lists before anything else goes; the position-keyed list is found through the row,
// column and stored text, so it runs while the record and text still exist.
TCellInfo::~TCellInfo() {
    if (!FGrid->GetDestroying()) {
        FGrid->DeleteMergeCell(this);
        FGrid->DeleteFormulaCell(this);
        FGrid->DeleteFormulaCellList(FRow, FCol, GetStoredText(), false);
    }
    if (FRecord && !FRecord->Name.empty()) {
        // Only the cell that holds the name takes it out of the index.
        void* holder = nullptr;
        // The index is keyed by the upper-cased name, so a cell named "Total" is found under
        // "TOTAL".
        const WideString key = WideUpperCase(FRecord->Name.str());
        if (FGrid->GetCellNames()->Find(key, holder) && holder == this) FGrid->GetCellNames()->Delete(key);
    }
    // Freeing the companions notifies nobody.
    if (FFont) FFont->OnChange = nullptr;
    if (FItems) FItems->OnChange = nullptr;
    if (FGraphic) FGraphic->OnChange = nullptr;
    // The adapter is detached, as SetCellAdapter does for a replaced one, so it is left with no
    // link to the cell being freed.
    if (FAdapter) FAdapter->Detach();
}

// This is the column whose settings a cell without a record reports, and the one SetDefault copies
// into a new record.
TKivColumn* TCellInfo::GetColumn() const { return FGrid->GetColumns(FCol); }

// Every setter that writes calls this first, so the record is made on the first write; later calls
// return at once.
void TCellInfo::CheckNil() {
    if (FRecord) return;
    // The record is complete before the cell sees it, so a failure while
    // filling it leaves the cell as it was.
    auto rec = std::make_unique<TCellRec>();
    // The defaults copy what the record-less getters return, so making a record changes no value a
    // getter reports.
    SetDefault(*rec);
    // A formula's number flag, kept on the cell until now, moves in.
    rec->Set(CellRecBits::IsNumber, FNumber);
    // The flag is cleared once it has moved, so it lives in one place: GetIsNumber reads the
    // record from now on.
    FNumber = false;
    FRecord = std::move(rec);
}

// Each value mirrors a getter's fallback: all four lines on, frame widths 1, Rows and Cols 1,
// MergeRow and MergeCol -1, as the getters give when there is no record.
void TCellInfo::SetDefault(TCellRec& Rec) const {
    namespace B = CellRecBits;
    const TKivColumn& c = *GetColumn();
    Rec.Set(B::BottomLine, 1);
    Rec.Set(B::LeftLine, 1);
    Rec.Set(B::TopLine, 1);
    Rec.Set(B::RightLine, 1);
    // GetNeedDraw reports true for a cell without a record, and SetAutoHeight treats a cleared
    // NeedDraw as a cell covered by a merge.
    Rec.Set(B::NeedDraw, 1);
    Rec.Set(B::VerticalText, c.GetVerticalText());
    Rec.Set(B::FixCell, c.GetFixCell());
    Rec.Set(B::ReadOnly, c.GetReadOnly());
    Rec.Set(B::ThousandSeparators, c.GetThousandSeparators());
    Rec.Set(B::DirectInput, c.GetDirectInput());
    Rec.Set(B::TileGraphic, c.GetTileGraphic());
    Rec.Set(B::Stretch, c.GetStretch());
    Rec.Set(B::StretchFine, c.GetStretchFine());
    Rec.Set(B::Transparent, c.GetTransparent());
    Rec.Set(B::AutoHeight, c.GetAutoHeight());
    Rec.Set(B::WordWrap, c.GetWordWrap());

    // Alignment comes from the grid's per-position rule, not the column, the same rule
    // GetAlignment falls back to.
    Rec.Set(B::Alignment, FGrid->GetDefaultAlignment(FRow, FCol));
    Rec.Set(B::VerAlignment, c.GetVerAlignment());
    Rec.Set(B::GraphicHorAlignment, c.GetGraphicHorAlignment());
    Rec.Set(B::GraphicVerAlignment, c.GetGraphicVerAlignment());
    Rec.Set(B::ValueType, c.GetValueType());
    // The same rule a cell without a record answers with, so a cell keeps
    // its type when it gets a record (a bound check-box column stays one).
    Rec.Set(B::CellType, FGrid->GetDefaultCellType(FRow, FCol));

    Rec.Set(B::BiasStyle, c.GetBiasStyle());
    Rec.Set(B::BrushStyle, c.GetBrushStyle());
    Rec.Set(B::BiasDirection, c.GetBiasDirection());
    Rec.Set(B::TrimZero, c.GetTrimZero());
    Rec.Set(B::ShrinkToFit, c.GetShrinkToFit());
    Rec.Set(B::Printable, c.GetPrintable());
    Rec.Set(B::PrintCurrencyLine, c.GetPrintCurrencyLine());
    Rec.Set(B::ShowCurrencyLine, c.GetShowCurrencyLine());
    Rec.Set(B::CharCase, c.GetCharCase());

    Rec.BackColor = c.GetBackColor();
    Rec.BiasColor = c.GetBiasColor();
    Rec.TransparentColor = c.GetTransparentColor();
    Rec.MaxLength = c.GetMaxLength();
    Rec.ComboItemHeight = static_cast<Word>(c.GetComboItemHeight());
    Rec.Set(B::TextLMargin, c.GetTextLMargin());
    Rec.Set(B::TextTMargin, c.GetTextTMargin());
    Rec.Set(B::TextRMargin, c.GetTextRMargin());
    Rec.Set(B::TextBMargin, c.GetTextBMargin());
    Rec.Set(B::GraphicLMargin, c.GetGraphicLMargin());
    Rec.Set(B::GraphicTMargin, c.GetGraphicTMargin());
    Rec.Set(B::GraphicRMargin, c.GetGraphicRMargin());
    Rec.Set(B::GraphicBMargin, c.GetGraphicBMargin());
    Rec.ImageIndex = c.GetImageIndex();
    Rec.Cursor = static_cast<std::int16_t>(c.GetCursor());
    Rec.Increment = c.GetIncrement();
    // Both are clamped before storing: a column Digits of 300 is stored as 255 and -2 as 0;
    // BiasWidth is kept to 0 through 3, the cap SetBiasWidth also applies.
    Rec.Set(B::Digits, static_cast<std::uint32_t>(std::clamp(c.GetDigits(), 0, 255)));
    Rec.Set(B::BiasWidth, static_cast<std::uint32_t>(std::clamp(c.GetBiasWidth(), 0, 3)));
    Rec.FontAngle = c.GetFontAngle();
    Rec.VerticalTextSpace = c.GetVerticalTextSpace();
    Rec.DropDownCount = c.GetDropDownCount();
    Rec.Mask = c.GetMask();
    Rec.Tag = c.GetTag();
    Rec.Hint = c.GetHint();
    Rec.ValueChecked = c.GetValueChecked();
    Rec.ValueUnChecked = c.GetValueUnChecked();

    // Going through unsigned char keeps a char above 127 from sign-extending: char -1 is stored as
    // 255, not 0xFFFFFFFF.
    Rec.Set(B::PasswordChar, static_cast<unsigned char>(c.GetPasswordChar()));
    // Width 1 is the getters' fallback and the narrowest width setEdgeWidth stores.
    Rec.Set(B::LeftFrameWidth, 1);
    Rec.Set(B::TopFrameWidth, 1);
    Rec.Set(B::RightFrameWidth, 1);
    Rec.Set(B::BottomFrameWidth, 1);

    // A 1-by-1 span with no merge origin is the unmerged state that pushAlongEdge walks as a
    // single cell.
    Rec.Rows = 1;
    Rec.Cols = 1;
    Rec.MergeCol = -1;
    Rec.MergeRow = -1;
    Rec.ItemIndex = -1;
    Rec.TabNextRow = -1;
    Rec.TabNextCol = -1;
}

// The old adapter is detached before it is dropped, and the new one is attached only once stored;
// passing null only detaches.
void TCellInfo::SetCellAdapter(std::shared_ptr<ICellAdapter> AAdapter) {
    if (FAdapter) FAdapter->Detach();
    FAdapter = std::move(AAdapter);
    if (FAdapter) FAdapter->Attach(this);
}

// ---- Companions ----

TFont* TCellInfo::GetFont() {
    // The handler is installed after Assign, so copying the grid's font into the new font runs no
    // handler.
    if (!FFont) {
        FFont = std::make_unique<TFont>();
        FFont->Assign(*FGrid->GetFont());
        FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
    }
    return FFont.get();
}

TKivStrings* TCellInfo::GetItems() {
    if (!FItems) {
        FItems = std::make_unique<TKivStrings>();
        // The column's items are copied only when it has some; otherwise the cell starts with an
        // empty list.
        const TKivStrings* own = GetColumn()->GetItems();
        if (own && own->GetCount() > 0) FItems->Assign(own);
        FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
    }
    return FItems.get();
}

TPicture* TCellInfo::GetGraphic() {
    if (!FGraphic) {
        FGraphic = std::make_unique<TPicture>();
        // Only a column picture that holds a graphic is copied; otherwise the cell starts with an
        // empty picture.
        const TPicture* own = GetColumn()->GetGraphic();
        if (own && own->GetGraphic()) FGraphic->Assign(own);
        FGraphic->OnChange = [this](TObject* Sender) { bmpChange(Sender); };
    }
    return FGraphic.get();
}

// The change handler fired by Assign may already redraw; DrawSelf below runs even when FontChanged
// returned early on ParentFont or the change guard.
void TCellInfo::SetFont(const TFont* AFont) {
    GetFont()->Assign(*AFont);
    // The open editor takes the font with the in-place editing work.
    DrawSelf();
}

void TCellInfo::SetGraphic(const TPicture* APicture) {
    GetGraphic()->Assign(APicture);
    DrawSelf();
}

// There is no redraw here: the OnChange handler, ItemsChange, decides whether the cell redraws.
void TCellInfo::SetItems(const TStrings* AItems) { GetItems()->Assign(AItems); }

// A change is ignored while the record's ParentFont flag is set or the grid's change guard is
// raised; a cell without a record always redraws.
void TCellInfo::FontChanged(TObject*) {
    if (FRecord && FRecord->Get(CellRecBits::ParentFont)) return;
    if (FGrid->GetChangeGuard()) return;
    DrawSelf();
}

// A changed list makes a combo's stored selection meaningless, so it is reset to -1; only combos
// and radio buttons show items, so only they redraw.
void TCellInfo::ItemsChange(TObject*) {
    const TCellType type = GetCellType();
    if (type == ctCombo && FRecord) FRecord->ItemIndex = -1;
    if (type == ctCombo || type == ctRadioButton) DrawSelf();
}

// The grid's change guard suppresses the redraw here, as it does in FontChanged.
void TCellInfo::bmpChange(TObject*) {
    if (!FGrid->GetChangeGuard()) DrawSelf();
}

// This reads FGraphic directly, so it never makes the companion; a 16-by-0 graphic counts as
// empty.
bool TCellInfo::pictureNotEmpty() const {
    const TGraphic* g = FGraphic ? FGraphic->GetGraphic() : nullptr;
    return g && g->GetWidth() != 0 && g->GetHeight() != 0;
}

// ---- Editor and repaint ----

void TCellInfo::HideEditor() {
    // The editor is hidden only when it is open on this very cell, compared by the grid's real row
    // and column.
    if (FGrid->GetEditorMode() && FGrid->GetRealRow() == FRow && FGrid->GetRealCol() == FCol)
        FGrid->HideEditor();
}

// ceDraw always redraws; ceDrawPicture only when the picture holds a non-empty graphic;
// ceDrawImages only when the grid has an image list.
void TCellInfo::applyEffects(unsigned Effects) {
    if ((Effects & ceDraw) || ((Effects & ceDrawPicture) && pictureNotEmpty()) ||
        ((Effects & ceDrawImages) && FGrid->GetImages()))
        DrawSelf();
}

// The editor is hidden before the bits change and the redraw comes after, so the editor never sees
// the new value while it is still open.
void TCellInfo::storeBits(TRecBits Bits, std::uint32_t Value, unsigned Effects) {
    CheckNil();
    if (Effects & ceHideEditor) HideEditor();
    FRecord->Set(Bits, Value);
    applyEffects(Effects);
}

// ---- The table-driven attributes ----

namespace {

// A value as the record's bits hold it: integers are kept inside the field's
// range rather than spilling into the neighbouring fields.
template <class T>
std::uint32_t toBits(T Value, TRecBits Bits) {
    if constexpr (std::is_same_v<T, bool>) {
        return Value ? 1u : 0u;
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::uint32_t>(Value);
    } else {
        // Integers are clamped to the field's width: for a 4-bit field the top is 15, so 20 is
        // stored as 15 and -3 as 0; enums and bools pass unclamped.
        const long long top = (1ll << Bits.Width) - 1;
        return static_cast<std::uint32_t>(std::clamp<long long>(Value, 0, top));
    }
}

}  // namespace

// The early return on an equal value means setting a cell to its column's value never makes a
// record.
#define KIV_DEFINE_COLUMN_BITS(Type, Name, Effects)                              \
    Type TCellInfo::Get##Name() const {                                          \
        return FRecord ? static_cast<Type>(FRecord->Get(CellRecBits::Name))      \
                       : static_cast<Type>(GetColumn()->Get##Name());            \
    }                                                                            \
    void TCellInfo::Set##Name(Type Value) {                                      \
        if (Get##Name() == Value) return;                                        \
        storeBits(CellRecBits::Name, toBits(Value, CellRecBits::Name), Effects); \
    }
// The list macro calls the definer once per entry, giving each attribute its getter and setter.
KIV_CELL_COLUMN_BITS(KIV_DEFINE_COLUMN_BITS)
#undef KIV_DEFINE_COLUMN_BITS

#define KIV_DEFINE_FIXED_BITS(Type, Name, Fixed, Effects)                                  \
    Type TCellInfo::Get##Name() const {                                                    \
        return FRecord ? static_cast<Type>(FRecord->Get(CellRecBits::Name)) : Type(Fixed); \
    }                                                                                      \
    void TCellInfo::Set##Name(Type Value) {                                                \
        if (Get##Name() == Value) return;                                                  \
        storeBits(CellRecBits::Name, toBits(Value, CellRecBits::Name), Effects);           \
    }
KIV_CELL_FIXED_BITS(KIV_DEFINE_FIXED_BITS)
#undef KIV_DEFINE_FIXED_BITS

#define KIV_DEFINE_COLUMN_FIELD(Type, Name, Effects)                                                     \
    Type TCellInfo::Get##Name() const {                                                                  \
        return FRecord ? static_cast<Type>(FRecord->Name) : static_cast<Type>(GetColumn()->Get##Name()); \
    }                                                                                                    \
    void TCellInfo::Set##Name(const Type& Value) {                                                       \
        if (Get##Name() == static_cast<Type>(static_cast<decltype(TCellRec::Name)>(Value))) return;      \
        CheckNil();                                                                                      \
        if ((Effects)&ceHideEditor) HideEditor();                                                        \
        FRecord->Name = static_cast<decltype(TCellRec::Name)>(Value);                                    \
        applyEffects(Effects);                                                                           \
    }
KIV_CELL_COLUMN_FIELDS(KIV_DEFINE_COLUMN_FIELD)
#undef KIV_DEFINE_COLUMN_FIELD

#define KIV_DEFINE_FIXED_FIELD(Type, Name, Fixed, Effects)                                    \
    Type TCellInfo::Get##Name() const { return FRecord ? Type(FRecord->Name) : Type(Fixed); } \
    void TCellInfo::Set##Name(const Type& Value) {                                            \
        if (Get##Name() == Value) return;                                                     \
        CheckNil();                                                                           \
        if ((Effects)&ceHideEditor) HideEditor();                                             \
        FRecord->Name = Value;                                                                \
        applyEffects(Effects);                                                                \
    }
KIV_CELL_FIXED_FIELDS(KIV_DEFINE_FIXED_FIELD)
#undef KIV_DEFINE_FIXED_FIELD

// ---- Attributes with steps of their own ----

TAlignment TCellInfo::GetAlignment() const {
    // This is the same per-position rule SetDefault stores, so the value is unchanged when a
    // record is made.
    return FRecord ? static_cast<TAlignment>(FRecord->Get(CellRecBits::Alignment))
                   : FGrid->GetDefaultAlignment(FRow, FCol);
}

void TCellInfo::SetAlignment(TAlignment Value) {
    if (GetAlignment() == Value) return;
    storeBits(CellRecBits::Alignment, toBits(Value, CellRecBits::Alignment), ceDraw);
}

// A cell without a record takes the grid's default type for its position, so a bound column's type
// shows without a record.
TCellType TCellInfo::GetCellType() const {
    return FRecord ? static_cast<TCellType>(FRecord->Get(CellRecBits::CellType))
                   : FGrid->GetDefaultCellType(FRow, FCol);
}

TColor TCellInfo::GetBackColor() const { return FRecord ? FRecord->BackColor : GetColumn()->GetBackColor(); }

// It writes the field directly rather than through the table, and does not hide an open editor.
void TCellInfo::SetBackColor(TColor Value) {
    if (GetBackColor() == Value) return;
    CheckNil();
    FRecord->BackColor = Value;
    // An editor open on the cell takes the colour with the in-place editing work.
    DrawSelf();
}

bool TCellInfo::GetWordWrap() const {
    return FRecord ? FRecord->Get(CellRecBits::WordWrap) != 0 : GetColumn()->GetWordWrap();
}

void TCellInfo::SetWordWrap(bool Value) {
    if (GetWordWrap() == Value) return;
    storeBits(CellRecBits::WordWrap, Value, ceDraw);
}

bool TCellInfo::GetAutoHeight() const {
    return FRecord ? FRecord->Get(CellRecBits::AutoHeight) != 0 : GetColumn()->GetAutoHeight();
}

void TCellInfo::SetAutoHeight(bool Value) {
    if (GetAutoHeight() == Value) return;
    CheckNil();
    // A cell whose NeedDraw is cleared is covered by a merge, so it is neither given a focus
    // restore nor redrawn.
    if (FRecord->Get(CellRecBits::NeedDraw)) {
        FGrid->RestoreFocus();
        FRecord->Set(CellRecBits::AutoHeight, Value);
        DrawSelf();
    } else {
        FRecord->Set(CellRecBits::AutoHeight, Value);  // covered by a merge: only stored
    }
}

int TCellInfo::GetBiasWidth() const {
    return FRecord ? static_cast<int>(FRecord->Get(CellRecBits::BiasWidth)) : GetColumn()->GetBiasWidth();
}

// Negatives are ignored outright and larger values are capped: 5 is stored as 3, and a later 5
// then does nothing; -1 leaves the width as it was.
void TCellInfo::SetBiasWidth(int Value) {
    if (Value < 0) return;
    Value = std::min(Value, 3);
    if (GetBiasWidth() == Value) return;
    storeBits(CellRecBits::BiasWidth, static_cast<std::uint32_t>(Value), ceDraw);
}

WideString TCellInfo::GetLeftText() const { return FRecord ? FRecord->LeftText : WideString(); }
WideString TCellInfo::GetRightText() const { return FRecord ? FRecord->RightText : WideString(); }

// Non-empty side text clears the main text through SetText; an empty one leaves the main text
// alone.
void TCellInfo::SetLeftText(const WideString& Value) {
    if (GetLeftText() == Value) return;
    CheckNil();
    HideEditor();
    FRecord->LeftText = Value;
    if (!Value.empty()) SetText(WideString());
    DrawSelf();
}

void TCellInfo::SetRightText(const WideString& Value) {
    if (GetRightText() == Value) return;
    CheckNil();
    HideEditor();
    FRecord->RightText = Value;
    if (!Value.empty()) SetText(WideString());
    DrawSelf();
}

// Without a record the answer is false, not a column value.
bool TCellInfo::GetCtl3D() const { return FRecord && FRecord->Get(CellRecBits::Ctl3D); }

// The lines, widths and colours are reset before the frames switch, so any restore flag for a
// frame 3 pixels wide is raised by setEdgeWidth; each edge setter also pushes the value to the
// facing side of the cells across.
void TCellInfo::SetCtl3D(bool Value) {
    if (GetCtl3D() == Value) return;
    CheckNil();
    FRecord->Set(CellRecBits::Ctl3D, Value);
    FRecord->Set(CellRecBits::BrushStyle, bsSolid);
    // Inside a raised update count, so none of the steps below redraws; the
    // count comes down again whatever happens.
    FGrid->IncUpdateCount();
    try {
        SetLeftLine(true);
        SetTopLine(true);
        SetRightLine(true);
        SetBottomLine(true);
        SetLeftFrameWidth(1);
        SetTopFrameWidth(1);
        SetRightFrameWidth(1);
        SetBottomFrameWidth(1);
        SetLeftFrameColor(0xFFFFFF);
        SetTopFrameColor(0xFFFFFF);
        SetRightFrameColor(0x808080);
        SetBottomFrameColor(0x808080);
        SetLeftFrame(Value);
        SetTopFrame(Value);
        SetRightFrame(Value);
        SetBottomFrame(Value);
        SetBackColor(Value ? clBtnFace : TColor(0xFFFFFF));
    } catch (...) {
        FGrid->DecUpdateCount();
        // The count is brought down before the exception goes on, so a failed step never leaves
        // the grid's updates held back.
        throw;
    }
    FGrid->DecUpdateCount();
    // One redraw follows, after the count is back down, in place of the ones suppressed inside it.
    DrawSelf();
}

// A record holds the clamped value SetDefault stored, so this never exceeds 255.
int TCellInfo::GetDigits() const {
    return FRecord ? static_cast<int>(FRecord->Get(CellRecBits::Digits)) : GetColumn()->GetDigits();
}

char TCellInfo::GetPasswordChar() const {
    return FRecord ? static_cast<char>(FRecord->Get(CellRecBits::PasswordChar))
                   : GetColumn()->GetPasswordChar();
}

int TCellInfo::GetMaxLength() const { return FRecord ? FRecord->MaxLength : GetColumn()->GetMaxLength(); }

WideString TCellInfo::GetName() const { return FRecord ? FRecord->Name : WideString(); }

// These are the span pushAlongEdge walks: an unmerged cell gives one step on each side.
int TCellInfo::GetRows() const { return FRecord ? FRecord->Rows : 1; }
int TCellInfo::GetCols() const { return FRecord ? FRecord->Cols : 1; }
int TCellInfo::GetMergeRow() const { return FRecord ? FRecord->MergeRow : -1; }
int TCellInfo::GetMergeCol() const { return FRecord ? FRecord->MergeCol : -1; }
// A cell without a record counts as drawn.
bool TCellInfo::GetNeedDraw() const { return !FRecord || FRecord->Get(CellRecBits::NeedDraw); }
Variant TCellInfo::GetFormulaValue() const { return FFormulaValue.Get(); }
void TCellInfo::SetFormulaValue(const Variant& Value) { FFormulaValue.Set(Value); }

// Before a record exists the flag lives in FNumber, written by SetFormulaNumber; CheckNil moves it
// into the record.
bool TCellInfo::GetIsNumber() const { return FRecord ? FRecord->Get(CellRecBits::IsNumber) != 0 : FNumber; }

void TCellInfo::SetIsNumber(bool Value) {
    if (GetIsNumber() == Value) return;
    // Unlike SetFormulaNumber, this makes a record through storeBits, and it requests no redraw.
    storeBits(CellRecBits::IsNumber, Value, ceNone);
}

void TCellInfo::SetFormulaNumber(bool Value) {
    // This never makes a record: without one, the flag waits in FNumber.
    if (FRecord)
        FRecord->Set(CellRecBits::IsNumber, Value);
    else
        FNumber = Value;
}

// ---- The formula value ----

Variant TFormulaValueSlot::Get() const {
    // Zero returns an integer 0 without reading FInt; Integer narrows FInt to int and Int64 keeps
    // it as long long.
    switch (FKind) {
        case Kind::Zero:
            return Variant(0);
        case Kind::Integer:
            return Variant(static_cast<int>(FInt));
        case Kind::Int64:
            return Variant(static_cast<long long>(FInt));
        case Kind::Double:
            return Variant(FFloat);
        case Kind::Other:
            break;
    }
    return *FOther;
}

void TFormulaValueSlot::Set(const Variant& Value) {
    switch (Value.VarType()) {
        case varInteger:
            FInt = Value.AsInteger();
            // An integer 0 is kept as Zero, so Set(Variant(0)) then Get returns Variant(0); an
            // Int64 zero keeps the Int64 kind.
            FKind = FInt == 0 ? Kind::Zero : Kind::Integer;
            break;
        case varInt64:
            FInt = Value.AsInt64();
            FKind = Kind::Int64;
            break;
        case varDouble:
            FFloat = Value.AsDouble();
            FKind = Kind::Double;
            break;
        default:
            // The value is copied before the old one goes: Value may be it.
            FOther = std::make_unique<Variant>(Value);
            FKind = Kind::Other;
            return;
    }
    // The numeric kinds drop any held copy; Other returns before this, so its copy stays.
    FOther.reset();
}

}  // namespace kiv
