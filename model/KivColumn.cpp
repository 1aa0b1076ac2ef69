// TKivColumn and TKivColumnTitle.  Sections, in order:
//   Title        the column title: caption, colour, alignment, font
//   Life         construction, defaults, destruction, Assign
//   Setters      the attribute setters: compare, store, then write the value
//                into the record of every existing cell of the column
//                (forEachRecord), inside one update batch when they repaint
//   Companions   the column's item list and picture, copied into the cells
//                that have their own
//   Widths       SetWidth / SetPhyWidth / InternalSetWidth / SetVisible; the
//                saved pixel width is the truth a hidden column returns to
//   AutoWidth    measuring the column's content
//   Name         the unique column name, data binding, filters, adapters
//
// Still to come with their own layers: the open in-place editor's share of
// SetBackColor, SetPasswordChar, SetMaxLength and SetMask (in-place editing)
// and the field lookup of SetFieldName (data access).
#include "model/KivColumn.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dataops/FilterConditions.h"
#include "grid/KivGrid.h"
#include "grid/RowRange.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"

namespace kiv {

namespace {

// Opens an update batch on the grid for the lifetime of the object.
class UpdateBatch {
public:
    // BeginUpdate runs in the constructor and EndUpdate in the destructor, so the batch closes on
    // every exit from the enclosing scope, including an exception thrown by a record writer.
    explicit UpdateBatch(TCustomKivGrid* grid) : FGrid(grid) { FGrid->BeginUpdate(); }
    ~UpdateBatch() { FGrid->EndUpdate(); }
    // Copying is deleted because a copy would call EndUpdate a second time for one BeginUpdate.
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    // Not owned: the grid must outlive the batch.
    TCustomKivGrid* FGrid;
};

// Turns an enumeration or small integer into the unsigned 32-bit form that rec->Set takes, so
// every setter passes its value the same way.
template <class T>
std::uint32_t bitsOf(T value) {
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// ---- Title ----

TKivColumnTitle::TKivColumnTitle(TKivColumn* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
    // The title starts from the grid's font and title colour as they are now. The font is a
    // separate object filled by Assign, so a later change to the grid's font does not reach a
    // title that already exists.
    TCustomKivGrid* grid = Column->GetGrid();
    FFont->Assign(*grid->GetFont());
    FColor = grid->GetTitleColor();
    // The handler is hooked only after the first Assign, so building the title never reaches
    // Invalidate. From here on, every font change invalidates the column title panel.
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

// Unhooks the handler first, so that nothing the font does while it is torn down reaches
// FontChanged through the captured this.
TKivColumnTitle::~TKivColumnTitle() { FFont->OnChange = nullptr; }

// A null source leaves the title unchanged. The three plain fields are stored without their
// setters, so they cause no repaint of their own. The column title adapter is not copied.
void TKivColumnTitle::Assign(const TKivColumnTitle* Source) {
    if (!Source) return;
    FAlignment = Source->FAlignment;
    FCaption = Source->FCaption;
    FColor = Source->FColor;
    FFont->Assign(*Source->FFont);  // invalidates through FontChanged
}

// Like the caption and colour setters, an equal value returns early, so assigning the same value
// again causes no repaint.
void TKivColumnTitle::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TKivColumnTitle::SetCaption(const WideString& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    Invalidate();
}

void TKivColumnTitle::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Invalidate();
}

// A null font is ignored. Otherwise the value is copied into the title's own font, whose OnChange
// invalidates the panel; the title never takes ownership of Value.
void TKivColumnTitle::SetFont(const TFont* Value) {
    if (Value) FFont->Assign(*Value);
}

// The old adapter is detached before it is replaced, and the new one is attached only after it is
// stored, so two adapters are never attached to this title at once. Passing nullptr only detaches.
void TKivColumnTitle::SetColumnTitleAdapter(std::shared_ptr<IColumnTitleAdapter> Adapter) {
    if (FColumnTitleAdapter) FColumnTitleAdapter->Detach();
    FColumnTitleAdapter = std::move(Adapter);
    if (FColumnTitleAdapter) FColumnTitleAdapter->Attach(this);
}

// No repaint happens while the grid's change guard is set or an update batch is open. Otherwise
// the whole column title panel is invalidated, not only this column's title, and a grid without
// that panel is skipped.
void TKivColumnTitle::Invalidate() {
    TCustomKivGrid* grid = FColumn->GetGrid();
    if (grid->GetChangeGuard() || grid->GetUpdateCount() > 0) return;
    if (TInnerPanel* panel = grid->GetColTitlePanel()) panel->Invalidate();
}

void TKivColumnTitle::FontChanged(TObject*) { Invalidate(); }

// ---- Life ----

TKivColumn::TKivColumn(TCustomKivGrid* Grid) : FGrid(Grid) {
    // SetDefault reads the grid's colour, so the grid must already be valid here. The title is
    // built last because its constructor asks this column for its grid.
    SetDefault();
    FItems = std::make_unique<TKivStrings>();
    FItems->OnChange = [this](TObject* Sender) { ItemsChange(Sender); };
    FGraphic = std::make_unique<TPicture>();
    FGraphic->OnChange = [this](TObject* Sender) { PictureChange(Sender); };
    FTitle = std::make_unique<TKivColumnTitle>(this);
}

TKivColumn::~TKivColumn() {
    // The key is upper-cased as in SetName, because names are matched without regard to case. The
    // holder check deletes only an entry that still points at this column.
    if (!FName.empty()) {
        if (TNameList* names = FGrid->GetColumnNames()) {
            void* holder = nullptr;
            const WideString key = AnsiUpperCase(FName);
            if (names->Find(key, holder) && holder == this) names->Delete(key);
        }
    }
    // The handlers are cleared before the owned list and picture are destroyed, so a change fired
    // while they go cannot reach ItemsChange or PictureChange on a column that is being destroyed.
    FItems->OnChange = nullptr;
    FGraphic->OnChange = nullptr;
}

// Several attributes that Assign copies are not reset here and keep whatever they held: tag,
// formula type, check values, font angle, shrink-to-fit, print flags and char case. The filter
// type, title, name and widths are not touched either.
void TKivColumn::SetDefault() {
    FAutoHeight = false;
    FWordWrap = false;
    FVerticalText = false;
    FThousandSeparators = true;
    FDirectInput = true;
    FReadOnly = false;
    FFixCell = false;
    FTileGraphic = false;
    FStretch = false;
    FStretchFine = false;
    FTransparent = false;
    FPasswordChar = 0;
    FIncrement = 1.0L;
    FImageIndex = -1;
    FDigits = 2;
    FComboItemHeight = 13;
    // Within the 0..3 range that SetBiasWidth keeps.
    FBiasWidth = 1;
    FMaxLength = 0;
    FMask.clear();
    FHint.clear();
    FAlignment = taLeftJustify;
    FGraphicHorAlignment = taCenter;
    FBiasDirection = bdDown;
    FBrushStyle = bsSolid;
    FCellType = ctEdit;
    FTransparentColor = 0;
    // The background copies the grid's colour at the moment of the call; a later change of the
    // grid's colour does not reach this column.
    FBackColor = FGrid->GetColor();
    FCursor = crDefault;
    FBiasStyle = psSolid;
    FValueType = vtString;
    FGraphicVerAlignment = vtaCenter;
    FVerAlignment = vtaCenter;
    FGraphicLMargin = 4;
    FGraphicRMargin = 4;
    FTextBMargin = 2;
    FTextTMargin = 2;
    FGraphicTMargin = 2;
    FGraphicBMargin = 2;
    FTextLMargin = 3;
    FTextRMargin = 4;
    FBiasColor = 0;
}

// Fields are copied directly rather than through the setters, so there is no repaint and no record
// pass per field; the cells are brought in line afterwards in one sweep. Assigning from null or
// from the column itself does nothing.
void TKivColumn::Assign(const TKivColumn* Source) {
    if (!Source || Source == this) return;
    FFilterType = Source->FFilterType;
    FTitle->Assign(Source->FTitle.get());

    FAutoHeight = Source->FAutoHeight;
    FWordWrap = Source->FWordWrap;
    FVerticalText = Source->FVerticalText;
    FThousandSeparators = Source->FThousandSeparators;
    FDirectInput = Source->FDirectInput;
    FReadOnly = Source->FReadOnly;
    FFixCell = Source->FFixCell;
    FTileGraphic = Source->FTileGraphic;
    FStretch = Source->FStretch;
    FStretchFine = Source->FStretchFine;
    FTransparent = Source->FTransparent;
    FPasswordChar = Source->FPasswordChar;
    FIncrement = Source->FIncrement;
    FImageIndex = Source->FImageIndex;
    FDigits = Source->FDigits;
    FComboItemHeight = Source->FComboItemHeight;
    FBiasWidth = Source->FBiasWidth;
    FMaxLength = Source->FMaxLength;
    FMask = Source->FMask;
    FHint = Source->FHint;
    FAlignment = Source->FAlignment;
    FGraphicHorAlignment = Source->FGraphicHorAlignment;
    FBiasDirection = Source->FBiasDirection;
    FBrushStyle = Source->FBrushStyle;
    FCellType = Source->FCellType;
    FTransparentColor = Source->FTransparentColor;
    FBackColor = Source->FBackColor;
    FCursor = Source->FCursor;
    FBiasStyle = Source->FBiasStyle;
    FValueType = Source->FValueType;
    FGraphicVerAlignment = Source->FGraphicVerAlignment;
    FVerAlignment = Source->FVerAlignment;
    FGraphicLMargin = Source->FGraphicLMargin;
    FGraphicRMargin = Source->FGraphicRMargin;
    FTextBMargin = Source->FTextBMargin;
    FTextTMargin = Source->FTextTMargin;
    FGraphicTMargin = Source->FGraphicTMargin;
    FGraphicBMargin = Source->FGraphicBMargin;
    FTextLMargin = Source->FTextLMargin;
    FTextRMargin = Source->FTextRMargin;
    FBiasColor = Source->FBiasColor;
    FTag = Source->FTag;
    FFormulaType = Source->FFormulaType;
    FValueUnChecked = Source->FValueUnChecked;
    FValueChecked = Source->FValueChecked;
    FTrimZero = Source->FTrimZero;
    FFontAngle = Source->FFontAngle;
    FShrinkToFit = Source->FShrinkToFit;
    FPrintable = Source->FPrintable;
    FPrintCurrencyLine = Source->FPrintCurrencyLine;
    FVerticalTextSpace = Source->FVerticalTextSpace;
    FShowCurrencyLine = Source->FShowCurrencyLine;
    FDropDownCount = Source->FDropDownCount;
    FCharCase = Source->FCharCase;
    {
        // The cells get their copies below, in one pass.
        FAssigning = true;
        // Reset clears FAssigning when the block ends, even if one of the Assign calls throws, so
        // ItemsChange and PictureChange do not stay muted afterwards.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{FAssigning};
        // While FAssigning is set, the list's and picture's change events return at once in
        // ItemsChange and PictureChange instead of pushing the new values to the cells.
        FItems->Assign(Source->FItems.get());
        FGraphic->Assign(Source->FGraphic.get());
    }
    // A hidden source passes on its saved width, which this column keeps
    // while hidden, rather than the 0 it shows.
    SetWidth(Source->FVisible ? Source->FWidth : Source->FSavedWidth);
    // SetWidth comes first because InternalSetWidth marks the column visible whenever the width
    // becomes positive; SetVisible then settles the flag. Example with a window handle: a hidden
    // source with saved width 80 gives SetWidth(80), so FWidth and FSavedWidth are 80 and the
    // column is visible; SetVisible(false) then sets FWidth to 0 and keeps FSavedWidth at 80.
    SetVisible(Source->FVisible);
    // This rebinds the column to the field of that name and marks the grid's data layout as set.
    SetFieldName(Source->FFieldName);

    // The update count is raised directly: no WM_SETREDRAW, no batch repaint.
    // The source's attributes (equal to this column's now) go into the records.
    {
        // Close pairs this BeginUpdate with EndUpdate on every exit from the block, exceptions
        // included.
        FGrid->BeginUpdate();
        struct Close {
            TCustomKivGrid* grid;
            ~Close() { grid->EndUpdate(); }
        } close{FGrid};
        // Every record-held attribute of a cell with a record is overwritten with the column's
        // value, so the cell's own settings for these attributes do not survive Assign.
        forEachCell([this](TCellInfo& cell) {
            // A cell with an attribute record gets the column's items even
            // when it had no list of its own yet.
            TCellRec* rec = cell.PeekRecord();
            if (rec || cell.PeekItems()) cell.GetItems()->Assign(FItems.get());
            // Only cells whose PeekGraphic returns a picture receive the column's picture.
            if (cell.PeekGraphic()) cell.GetGraphic()->Assign(FGraphic.get());
            if (!rec) return;
            rec->Set(CellRecBits::ReadOnly, FReadOnly);
            rec->Set(CellRecBits::Alignment, bitsOf(FAlignment));
            rec->Set(CellRecBits::VerAlignment, bitsOf(FVerAlignment));
            rec->Set(CellRecBits::FixCell, FFixCell);
            rec->BackColor = FBackColor;
            rec->Set(CellRecBits::WordWrap, FWordWrap);
            rec->Mask = FMask;
            rec->Set(CellRecBits::AutoHeight, FAutoHeight);
            rec->Set(CellRecBits::CellType, bitsOf(FCellType));
            rec->BiasColor = FBiasColor;
            rec->Set(CellRecBits::ValueType, bitsOf(FValueType));
            rec->Set(CellRecBits::Digits, bitsOf(FDigits));
            rec->Set(CellRecBits::ThousandSeparators, FThousandSeparators);
            // The cast to unsigned char keeps a character above 127 from sign-extending when it is
            // widened to 32 bits; for example, a char of -1 gives 255.
            rec->Set(CellRecBits::PasswordChar, static_cast<unsigned char>(FPasswordChar));
            rec->MaxLength = FMaxLength;
            rec->Set(CellRecBits::DirectInput, FDirectInput);
            rec->Set(CellRecBits::TileGraphic, FTileGraphic);
            rec->Set(CellRecBits::Stretch, FStretch);
            rec->Set(CellRecBits::StretchFine, FStretchFine);
            rec->Set(CellRecBits::VerticalText, FVerticalText);
            rec->Set(CellRecBits::BiasDirection, bitsOf(FBiasDirection));
            rec->Set(CellRecBits::BiasWidth, bitsOf(FBiasWidth));
            rec->Set(CellRecBits::BiasStyle, bitsOf(FBiasStyle));
            rec->TransparentColor = FTransparentColor;
            rec->Set(CellRecBits::Transparent, FTransparent);
            // SetComboItemHeight keeps the column value within 16 bits, so this narrowing loses
            // nothing for values set through it.
            rec->ComboItemHeight = static_cast<Word>(FComboItemHeight);
            rec->Set(CellRecBits::GraphicHorAlignment, bitsOf(FGraphicHorAlignment));
            rec->Set(CellRecBits::GraphicVerAlignment, bitsOf(FGraphicVerAlignment));
            rec->Set(CellRecBits::TextLMargin, FTextLMargin);
            rec->Set(CellRecBits::TextTMargin, FTextTMargin);
            rec->Set(CellRecBits::TextRMargin, FTextRMargin);
            rec->Set(CellRecBits::TextBMargin, FTextBMargin);
            rec->Set(CellRecBits::GraphicLMargin, FGraphicLMargin);
            rec->Set(CellRecBits::GraphicTMargin, FGraphicTMargin);
            rec->Set(CellRecBits::GraphicRMargin, FGraphicRMargin);
            rec->Set(CellRecBits::GraphicBMargin, FGraphicBMargin);
            rec->ImageIndex = FImageIndex;
            rec->Cursor = static_cast<std::int16_t>(FCursor);
            rec->Hint = FHint;
            rec->Increment = FIncrement;
            rec->Set(CellRecBits::BrushStyle, bitsOf(FBrushStyle));
            rec->Set(CellRecBits::TrimZero, FTrimZero);
            // The column has no Ctl3D attribute; Assign clears it in every record the sweep
            // reaches.
            rec->Set(CellRecBits::Ctl3D, false);
        });
    }
    // Repaints from this column's left edge to the right end of the grid and its title panel,
    // because only this column and the columns to its right can move or change.
    invalidateFromColumn(FColIndex);
}

// ---- Setters ----

template <class Fn>
void TKivColumn::forEachCell(Fn&& fn) const {
    // Cells are stored row by row in one list of rows*cols slots, so the cell at (r, FColIndex) is
    // slot r*cols+FColIndex; for example, with 5 columns, column 2 of row 3 is slot 17. Empty
    // slots are skipped. A grid without a cell list, or a column index outside 0..cols-1, visits
    // nothing.
    const TCellList* cells = FGrid->GetCellList();
    const int rows = FGrid->GetRows();
    const int cols = FGrid->GetCols();
    if (!cells || FColIndex < 0 || FColIndex >= cols) return;
    for (int r = 0; r < rows; ++r) {
        if (TCellInfo* cell = cells->Get(r * cols + FColIndex)) fn(*cell);
    }
}

template <class Fn>
void TKivColumn::forEachRecord(Fn&& fn) const {
    // Only cells whose PeekRecord returns a record are written; the others are neither given a
    // record nor touched.
    forEachCell([&fn](TCellInfo& cell) {
        if (TCellRec* rec = cell.PeekRecord()) fn(*rec);
    });
}

template <class T, class Write>
void TKivColumn::setAttribute(T& field, const T& value, Repaint repaint, Write write) {
    if (field == value) return;
    field = value;
    if (repaint == Repaint::Batch) {
        UpdateBatch batch(FGrid);
        forEachRecord(write);
    } else {
        forEachRecord(write);
    }
}

// Setters whose record member is a packed bit field of the same name.
#define KIV_COLUMN_BITS_SETTER(Type, Name, RepaintKind)                             \
    void TKivColumn::Set##Name(Type Value) {                                        \
        setAttribute(F##Name, Value, Repaint::RepaintKind, [Value](TCellRec& rec) { \
            rec.Set(CellRecBits::Name, static_cast<std::uint32_t>(Value));          \
        });                                                                         \
    }
// Each line expands to a Set<Name> that stores F<Name> and writes the value, cast to 32 bits, into
// the CellRecBits field of the same name. All of them use a batch except CharCase, Printable and
// PrintCurrencyLine.
KIV_COLUMN_BITS_SETTER(TAlignment, Alignment, Batch)
KIV_COLUMN_BITS_SETTER(TVerAlignment, VerAlignment, Batch)
KIV_COLUMN_BITS_SETTER(TAlignment, GraphicHorAlignment, Batch)
KIV_COLUMN_BITS_SETTER(TVerAlignment, GraphicVerAlignment, Batch)
KIV_COLUMN_BITS_SETTER(TBrushStyle, BrushStyle, Batch)
KIV_COLUMN_BITS_SETTER(TBiasDirection, BiasDirection, Batch)
KIV_COLUMN_BITS_SETTER(TPenStyle, BiasStyle, Batch)
KIV_COLUMN_BITS_SETTER(bool, ThousandSeparators, Batch)
KIV_COLUMN_BITS_SETTER(bool, TrimZero, Batch)
KIV_COLUMN_BITS_SETTER(TValueType, ValueType, Batch)
KIV_COLUMN_BITS_SETTER(bool, WordWrap, Batch)
KIV_COLUMN_BITS_SETTER(bool, VerticalText, Batch)
KIV_COLUMN_BITS_SETTER(bool, ShrinkToFit, Batch)
KIV_COLUMN_BITS_SETTER(bool, ShowCurrencyLine, Batch)
KIV_COLUMN_BITS_SETTER(bool, TileGraphic, Batch)
KIV_COLUMN_BITS_SETTER(bool, Stretch, Batch)
KIV_COLUMN_BITS_SETTER(bool, StretchFine, Batch)
KIV_COLUMN_BITS_SETTER(bool, Transparent, Batch)
KIV_COLUMN_BITS_SETTER(Word, TextLMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, TextTMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, TextRMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, TextBMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, GraphicLMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, GraphicTMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, GraphicRMargin, Batch)
KIV_COLUMN_BITS_SETTER(Word, GraphicBMargin, Batch)
KIV_COLUMN_BITS_SETTER(TEditCharCase, CharCase, None)
KIV_COLUMN_BITS_SETTER(bool, Printable, None)
KIV_COLUMN_BITS_SETTER(bool, PrintCurrencyLine, None)
#undef KIV_COLUMN_BITS_SETTER

// Setters whose record member is a plain field of the same name.
#define KIV_COLUMN_FIELD_SETTER(Type, ParamType, Name, RepaintKind)           \
    void TKivColumn::Set##Name(ParamType Value) {                             \
        setAttribute(F##Name, static_cast<Type>(Value), Repaint::RepaintKind, \
                     [&Value](TCellRec& rec) { rec.Name = Value; });          \
    }
KIV_COLUMN_FIELD_SETTER(TColor, TColor, BiasColor, Batch)
KIV_COLUMN_FIELD_SETTER(TColor, TColor, TransparentColor, Batch)
KIV_COLUMN_FIELD_SETTER(int, int, FontAngle, Batch)
KIV_COLUMN_FIELD_SETTER(int, int, VerticalTextSpace, Batch)
KIV_COLUMN_FIELD_SETTER(WideString, const WideString&, ValueChecked, Batch)
KIV_COLUMN_FIELD_SETTER(WideString, const WideString&, ValueUnChecked, Batch)
KIV_COLUMN_FIELD_SETTER(int, int, DropDownCount, None)
KIV_COLUMN_FIELD_SETTER(WideString, const WideString&, Hint, None)
KIV_COLUMN_FIELD_SETTER(Extended, Extended, Increment, None)
KIV_COLUMN_FIELD_SETTER(WideString, const WideString&, Tag, None)
KIV_COLUMN_FIELD_SETTER(int, int, MaxLength, None)
KIV_COLUMN_FIELD_SETTER(WideString, const WideString&, Mask, None)
#undef KIV_COLUMN_FIELD_SETTER

void TKivColumn::SetBackColor(TColor Value) {
    // An open editor on the column takes the colour with the in-place editing work.
    setAttribute(FBackColor, Value, Repaint::Batch, [Value](TCellRec& rec) { rec.BackColor = Value; });
}

void TKivColumn::SetBiasWidth(int Value) {
    // The cell's own limits: a negative width is ignored, a wider one is 3.
    if (Value < 0) return;
    // Example: SetBiasWidth(5) stores 3, while SetBiasWidth(-1) returns before anything changes,
    // so the old width stays.
    const int width = std::min(Value, 3);
    setAttribute(FBiasWidth, width, Repaint::Batch,
                 [width](TCellRec& rec) { rec.Set(CellRecBits::BiasWidth, bitsOf(width)); });
}

void TKivColumn::SetDigits(int Value) {
    // A cell record keeps 0..255 decimal places; the column keeps the same range
    // so that cells with and without a record agree.
    const int digits = std::clamp(Value, 0, 255);
    // Example: SetDigits(300) stores 255 and SetDigits(-4) stores 0.
    setAttribute(FDigits, digits, Repaint::Batch,
                 [digits](TCellRec& rec) { rec.Set(CellRecBits::Digits, bitsOf(digits)); });
}

void TKivColumn::SetComboItemHeight(int Value) {
    // A cell record keeps the height in 16 bits.
    const int height = std::clamp(Value, 0, 0xFFFF);
    // Example: 70000 stores 65535 and a negative value stores 0. No update batch is opened for
    // this attribute.
    setAttribute(FComboItemHeight, height, Repaint::None,
                 [height](TCellRec& rec) { rec.ComboItemHeight = static_cast<Word>(height); });
}

void TKivColumn::SetCursor(TCursor Value) {
    // The record keeps the cursor as a signed 16-bit number.
    setAttribute(FCursor, Value, Repaint::None,
                 [Value](TCellRec& rec) { rec.Cursor = static_cast<std::int16_t>(Value); });
}

void TKivColumn::SetPasswordChar(char Value) {
    // The same unsigned char cast as in Assign keeps characters above 127 in 0..255.
    setAttribute(FPasswordChar, Value, Repaint::Batch, [Value](TCellRec& rec) {
        rec.Set(CellRecBits::PasswordChar, static_cast<unsigned char>(Value));
    });
}

void TKivColumn::SetImageIndex(int Value) {
    const TCustomImageList* images = FGrid->GetImages();
    // A batch is opened only when the grid has a non-empty image list. With no images an index
    // cannot show, so the records are written without a batch.
    const bool repaint = images && images->GetCount() > 0;
    setAttribute(FImageIndex, Value, repaint ? Repaint::Batch : Repaint::None,
                 [Value](TCellRec& rec) { rec.ImageIndex = Value; });
}

void TKivColumn::SetDirectInput(bool Value) {
    // The equality check is repeated here so that the editor is hidden only for a real change. An
    // editor open on this column closes before the record flags change.
    if (Value == FDirectInput) return;
    HideGridEditor();
    setAttribute(FDirectInput, Value, Repaint::None,
                 [Value](TCellRec& rec) { rec.Set(CellRecBits::DirectInput, Value); });
}

void TKivColumn::SetFixCell(bool Value) {
    // The same order as SetDirectInput: close this column's editor, then write the column and its
    // records.
    if (Value == FFixCell) return;
    HideGridEditor();
    setAttribute(FFixCell, Value, Repaint::None,
                 [Value](TCellRec& rec) { rec.Set(CellRecBits::FixCell, Value); });
}

void TKivColumn::SetReadOnly(bool Value) {
    // The same order as SetDirectInput: close this column's editor, then write the column and its
    // records.
    if (Value == FReadOnly) return;
    HideGridEditor();
    setAttribute(FReadOnly, Value, Repaint::None,
                 [Value](TCellRec& rec) { rec.Set(CellRecBits::ReadOnly, Value); });
}

void TKivColumn::SetCellType(TCellType Value) {
    if (Value == FCellType) return;
    HideGridEditor();
    // One batch covers both the record pass and the content conversion below.
    UpdateBatch batch(FGrid);
    // Every cell's type is settled first (a cell without a record follows the
    // column), then the content of cells entering or leaving ctRichEdit is
    // converted.
    std::vector<std::pair<TCellInfo*, TCellType>> converted;
    // The old type is read before the record is rewritten; afterwards, a cell with a record would
    // already report Value and its conversion would be missed.
    forEachCell([&](TCellInfo& cell) {
        const TCellType old = cell.GetCellType();
        // Only a change into or out of ctRichEdit converts content. For example, ctEdit to
        // ctRichEdit converts; a change between two types that are not ctRichEdit only rewrites
        // the record.
        if (old != Value && (old == ctRichEdit || Value == ctRichEdit)) converted.emplace_back(&cell, old);
        if (TCellRec* rec = cell.PeekRecord()) rec->Set(CellRecBits::CellType, bitsOf(Value));
    });
    // FCellType is set after the record pass and before the conversion, so a cell without a
    // record, which follows the column, already reports the new type when it is converted.
    FCellType = Value;
    for (const auto& [cell, old] : converted) cell->convertRichType(old, Value);
}

void TKivColumn::SetAutoHeight(bool Value) {
    if (Value == FAutoHeight) return;
    // Only the column flag changes here; unlike the other setters, no record is written, and the
    // whole grid is refreshed.
    FAutoHeight = Value;
    FGrid->Refresh();
}

void TKivColumn::SetFormulaType(TFormulaType Value) {
    if (Value == FFormulaType) return;
    // A change regroups the grid; no cell record is written.
    FFormulaType = Value;
    FGrid->ReGroup();
}

void TKivColumn::HideGridEditor() {
    // The in-place editor closes only when it is open on this column, that is, when GetRealCol
    // equals FColIndex; an editor in another column stays open.
    if (FGrid->GetEditorMode() && FGrid->GetRealCol() == FColIndex) FGrid->HideEditor();
}

// ---- Companions ----

void TKivColumn::SetItems(const TStrings* Value) {
    // A null list clears the column's items rather than being ignored.
    if (Value)
        FItems->Assign(Value);
    else
        FItems->Clear();
}

// Unlike SetItems, a null picture is passed straight to Assign.
void TKivColumn::SetGraphic(const TPicture* Value) { FGraphic->Assign(Value); }

void TKivColumn::SetTitle(const TKivColumnTitle* Value) { FTitle->Assign(Value); }

void TKivColumn::ItemsChange(TObject*) {
    // Muted while Assign copies (FAssigning) and while the grid's change guard is set. Only cells
    // that already have their own list receive the new one; cells without a list are left without
    // one.
    if (FAssigning || FGrid->GetChangeGuard()) return;
    UpdateBatch batch(FGrid);
    forEachCell([this](TCellInfo& cell) {
        if (cell.PeekItems()) cell.SetItems(FItems.get());
    });
}

void TKivColumn::PictureChange(TObject*) {
    // The same rule as ItemsChange: skipped while assigning or under the change guard, and only
    // cells that already have their own picture are updated.
    if (FAssigning || FGrid->GetChangeGuard()) return;
    UpdateBatch batch(FGrid);
    forEachCell([this](TCellInfo& cell) {
        if (cell.PeekGraphic()) cell.SetGraphic(FGraphic.get());
    });
}

// ---- Widths ----

int TKivColumn::pixelsForPhyWidth(double width) const {
    // Millimetres and inches go through the grid's own conversions. In pixel units the value is
    // rounded to the nearest integer, with halves to even under the default rounding mode: 2.5
    // gives 2 and 3.5 gives 4.
    switch (FGrid->GetUnitType()) {
        case utMillimeter:
            return FGrid->XmmToPixel(width);
        case utInch:
            return FGrid->XInchToPixel(width);
        default:
            return static_cast<int>(std::nearbyint(width));  // halves to even
    }
}

void TKivColumn::SetWidth(int Pixels) {
    // A negative width means 0; asking a hidden column for 0 changes nothing,
    // so it keeps its saved width.
    Pixels = std::max(Pixels, 0);
    // Nothing is stored while the grid has no window handle, so a width set before then has no
    // effect.
    if (Pixels == FWidth || !FGrid->HandleAllocated()) return;
    // The width in the grid's unit is recomputed from the pixels.
    switch (FGrid->GetUnitType()) {
        case utPixel:
            FPhyWidth = Pixels;
            break;
        case utMillimeter:
            FPhyWidth = FGrid->PixelToXmm(Pixels);
            break;
        case utInch:
            FPhyWidth = FGrid->PixelToXInch(Pixels);
            break;
    }
    // A negative converted width is clamped to 0 and then also becomes the saved unit width.
    if (FPhyWidth < 0) FPhyWidth = 0;
    // The saved unit width follows every explicit width, so SetVisible(true) restores it later.
    FSavedPhyWidth = FPhyWidth;
    InternalSetWidth(Pixels);
}

// Unlike SetWidth, this stores the unit width even without a window handle; InternalSetWidth then
// skips the pixel change. Example: SetPhyWidth(-3) stores 0 and asks for the pixels of 0.
void TKivColumn::SetPhyWidth(double Width) {
    FPhyWidth = Width < 0 ? 0 : Width;
    FSavedPhyWidth = FPhyWidth;
    InternalSetWidth(pixelsForPhyWidth(FPhyWidth));
}

void TKivColumn::InternalSetWidth(int Pixels) {
    Pixels = std::max(Pixels, 0);
    if (Pixels == FWidth || !FGrid->HandleAllocated()) return;
    const bool wasZero = FWidth == 0;
    FGrid->RestoreFocus();
    // Any positive width makes the column visible. A width of 0 leaves FVisible as it was.
    if (Pixels > 0) FVisible = true;
    // A width of 0 also zeroes the saved width, unlike SetVisible(false), which keeps it.
    FWidth = FSavedWidth = Pixels;
    FGrid->CalTotalWH(2, FColIndex);
    // Auto row heights are recalculated only when the column has just become zero wide; the &&
    // skips the call otherwise. Its answer decides whether the panels are rebuilt below.
    const bool rowsChanged = FWidth == 0 && FGrid->CalAutoHeight_Col(FColIndex);
    FGrid->CalWidth(FColIndex);
    // The panels are rebuilt and the grid fully repainted only outside an update batch and while
    // the grid is shown.
    if (rowsChanged && FGrid->GetUpdateCount() == 0 && FGrid->IsGridVisible()) {
        FGrid->UpdateTitlePanelSize();
        FGrid->UpdatePanel(1);
        FGrid->UpdatePanel(2);
        FGrid->Perform(WM_SETREDRAW, 1, 0);
        FGrid->Invalidate();
    }
    // The column's formulas are refreshed only when the width crosses zero in either direction,
    // for example from 0 to 40 or from 40 to 0, but not from 40 to 60.
    if (wasZero != (FWidth == 0)) updateColumnFormulas();
    // The width event is not raised while the change guard is set.
    if (FGrid->OnColWidthChanged && !FGrid->GetChangeGuard()) FGrid->OnColWidthChanged(FGrid, FColIndex);
}

void TKivColumn::SetVisible(bool Value) {
    if (Value == FVisible) return;
    const bool wasZero = FWidth == 0;
    // An open editor is hidden whatever column it is on, unlike the setters that use
    // HideGridEditor.
    if (FGrid->GetEditorMode()) FGrid->HideEditor();
    FVisible = Value;
    // Hiding keeps the saved pixel width (and the saved unit width), in every
    // unit, so showing restores the exact width without converting a rounded
    // unit value back to pixels.
    FWidth = Value ? FSavedWidth : 0;
    // In pixel units FPhyWidth is left as it is while the column is hidden.
    if (FGrid->GetUnitType() != utPixel) FPhyWidth = Value ? FSavedPhyWidth : 0;
    FGrid->CalTotalWH(2, FColIndex);
    // Auto row heights are recalculated only when the column is being hidden.
    const bool rowsChanged = !Value && FGrid->CalAutoHeight_Col(FColIndex);
    FGrid->CalWidth(FColIndex);
    // Outside a batch, the title panel is resized. If row heights changed, the whole grid is
    // repainted; otherwise repainting starts at the left edge of the previous column.
    if (FGrid->GetUpdateCount() == 0 && FGrid->IsGridVisible()) {
        FGrid->UpdateTitlePanelSize();
        if (rowsChanged) {
            FGrid->UpdatePanel(1);
            FGrid->UpdatePanel(2);
            FGrid->Perform(WM_SETREDRAW, 1, 0);
            FGrid->Invalidate();
        } else {
            FGrid->Perform(WM_SETREDRAW, 1, 0);
            invalidateFromColumn(FColIndex - 1);
        }
    }
    // Control positions are updated whether or not a batch is open.
    FGrid->UpdateControlPos();
    if (wasZero != (FWidth == 0)) updateColumnFormulas();
    if (FGrid->OnColVisibleChanged && !FGrid->GetChangeGuard()) FGrid->OnColVisibleChanged(FGrid, FColIndex);
}

// The left edge is the grid's GetMinColsW(edgeCol) plus the left margin and the scroll origin. The
// rectangle runs from there to the client's right edge over the full client height, and it is
// invalidated in both the grid and its column title panel without erasing the background.
void TKivColumn::invalidateFromColumn(int edgeCol) const {
    if (!FGrid->HandleAllocated()) return;
    const int left = FGrid->GetMinColsW(edgeCol) + FGrid->GetLeftMargin() + FGrid->GetOriginX();
    const TRect r{left, 0, FGrid->GetClientWidth(), FGrid->GetClientHeight()};
    // The title panel gets the same rectangle, measured in the grid's client coordinates.
    if (TInnerPanel* panel = FGrid->GetColTitlePanel(); panel && panel->HandleAllocated())
        InvalidateRect(panel->GetHandle(), &r, false);
    InvalidateRect(FGrid->GetHandle(), &r, false);
}

void TKivColumn::updateColumnFormulas() {
    // The grid's recalculation names are cleared both before and after the formula of each row's
    // cell in this column is updated.
    FGrid->ClearRecalcNames();
    for (int r = 0; r < FGrid->GetRows(); ++r) FGrid->UpdateFormulaFromCell(r, FColIndex);
    FGrid->ClearRecalcNames();
}

// ---- AutoWidth ----

namespace {

// The width of the widest of the text's CR/LF-separated lines.
int widestLine(TCanvas& canvas, const WideString& text) {
    // Splits only on the two-character CR LF pair, so a lone CR or LF stays inside its line.
    // Example: "ab\r\nwxyz" measures "ab" and "wxyz" and returns the larger width. An empty text
    // measures one empty line.
    int widest = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(u"\r\n", start);
        const WideString line = text.substr(start, end == WideString::npos ? WideString::npos : end - start);
        widest = std::max(widest, canvas.TextWidth(line));
        if (end == WideString::npos) break;
        // Moves start past both characters of the pair.
        start = end + 2;
    }
    return widest;
}

// The horizontal extent of a text block of the given size turned by angle degrees.
int rotatedWidth(int width, int height, int angle) {
    // Projects the turned box onto the x axis as |w cos a| + |h sin a|. Example: 100 by 20 at 90
    // degrees gives 0 + 20 = 20; at 45 degrees it gives 70.7 + 14.1, rounded to 85.
    const double rad = angle * 3.14159265358979323846 / 180.0;
    return static_cast<int>(
        std::lround(std::fabs(width * std::cos(rad)) + std::fabs(height * std::sin(rad))));
}

}  // namespace

// Measures every row's display text with the font and settings that cell would paint with, takes
// the widest result including margins, lets the title text plus 4 pixels raise it, and applies the
// result through SetWidth. Cells that span more than one column are skipped.
void TKivColumn::AutoWidth() {
    // A 1 by 1 bitmap only supplies a canvas for measuring.
    TBitmap bitmap(1, 1);
    TCanvas& canvas = *bitmap.Canvas();
    // One cell-data object from the grid is reused for every row and is re-initialised before the
    // OnGetCellData call of each row.
    TCellData* data = FGrid->GetCellData(0);
    int widest = 0;
    for (int row = 0; row < FGrid->GetRows(); ++row) {
        TCellInfo* cell = FGrid->PeekCell(row, FColIndex);
        if (cell && cell->GetCols() > 1) continue;
        const WideString text = FGrid->CellDisplayText(row, FColIndex);
        data->Init();
        if (FGrid->OnGetCellData) FGrid->OnGetCellData(FGrid, row, FColIndex, data);

        // Each setting comes from the cell when there is one and from the column otherwise; any
        // value that the OnGetCellData handler assigns wins over both.
        bool verticalText = cell ? cell->GetVerticalText() : FVerticalText;
        int fontAngle = cell ? cell->GetFontAngle() : FFontAngle;
        int marginL = cell ? cell->GetTextLMargin() : FTextLMargin;
        int marginR = cell ? cell->GetTextRMargin() : FTextRMargin;
        bool wordWrap = cell ? cell->GetWordWrap() : FWordWrap;
        const bool autoHeight = cell ? cell->GetAutoHeight() : FAutoHeight;
        const TValueType valueType = cell ? cell->GetValueType() : FValueType;
        bool showCurrencyLine = cell ? cell->GetShowCurrencyLine() : FShowCurrencyLine;
        if (data->AnyAssigned()) {
            using M = TCellDataMember;
            if (data->IsAssigned(M::VerticalText)) verticalText = data->GetVerticalText();
            if (data->IsAssigned(M::FontAngle)) fontAngle = data->GetFontAngle();
            if (data->IsAssigned(M::TextLMargin)) marginL = data->GetTextLMargin();
            if (data->IsAssigned(M::TextRMargin)) marginR = data->GetTextRMargin();
            if (data->IsAssigned(M::WordWrap)) wordWrap = data->GetWordWrap();
            if (data->IsAssigned(M::ShowCurrencyLine)) showCurrencyLine = data->GetShowCurrencyLine();
        }

        // The font is the cell's own font if it has one, otherwise the grid's font, never the
        // title font. The handler's font settings are then applied on top.
        canvas.GetFont()->Assign(cell && cell->PeekFont() ? *cell->GetFont() : *FGrid->GetFont());
        data->ApplyFontTo(*canvas.GetFont());

        const int margins = marginL + marginR;
        int width;
        // The wrapping measure is used only for unrotated text without a shown currency line, and
        // only when the text wraps, or grows the row while not being vertical. Angles such as 360
        // or -720 count as unrotated. Text containing CR LF is measured line by line instead of
        // being wrapped.
        if (fontAngle % 360 == 0 && !(valueType == vtCurrency && showCurrencyLine) &&
            ((autoHeight && !verticalText) || wordWrap)) {
            width = text.find(u"\r\n") == WideString::npos ? wrappedWidth(canvas, text, row, margins)
                                                           : widestLine(canvas, text) + margins;
        } else if (verticalText) {
            // Vertical text is sized by the width of "W1", not by its content.
            width = canvas.TextWidth(u"W1") + margins;
        } else if (fontAngle % 360 != 0) {
            const TSize extent = canvas.TextExtent(text);
            width = rotatedWidth(extent.cx, extent.cy, fontAngle) + margins;
        } else {
            width = widestLine(canvas, text) + margins;
        }
        widest = std::max(widest, width);
    }

    canvas.GetFont()->Assign(*FTitle->GetFont());
    // Outside the gtGrid type the title measured is the column index as text rather than the
    // caption.
    const WideString title = FGrid->GetGridType() != gtGrid ? IntToStr(FColIndex) : FTitle->GetCaption();
    // Going through SetWidth also updates the unit width and the saved widths, and it changes
    // nothing while the grid has no window handle.
    SetWidth(std::max(widest, canvas.TextWidth(title) + 4));
}

int TKivColumn::wrappedWidth(TCanvas& canvas, const WideString& text, int row, int margins) const {
    // The cell's rectangle: this column's width by the height of the rows the
    // cell spans.
    const TCellInfo* cell = FGrid->PeekCell(row, FColIndex);
    // A span below 1 counts as one row.
    const int spanRows = cell ? std::max(cell->GetRows(), 1) : 1;
    // Example: a cell at row 4 that spans 2 rows is GetRowsH(5) - GetRowsH(3) high. For row 0 this
    // asks GetRowsH(-1).
    const int height = FGrid->GetRowsH(row + spanRows - 1) - FGrid->GetRowsH(row - 1);
    TRect rect{0, 0, FWidth, height};
    // DT_CALCRECT makes DrawText only measure: it writes the wrapped extent into measured and
    // paints nothing.
    constexpr unsigned flags = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
    TRect measured = rect;
    DrawText(canvas.GetHandle(), text, measured, flags);
    // When the text already fits the column's current width, that width is returned as it stands,
    // without the margins added.
    if (measured.Height() <= rect.Height()) return FWidth;
    // Widening stops once the text stands on one line: no wider rectangle
    // lowers it further, so a row shorter than one line of text (a hidden
    // row, say) ends there instead of widening for ever.
    const int oneLine = canvas.TextWidth(text);
    // Widens 3 pixels per step. Example: with FWidth 50 and a one-line width of 80, it tries 53,
    // 56 and so on, and stops at 80 at the latest, returning that width plus the margins.
    while (measured.Height() > rect.Height() && rect.Width() < oneLine) {
        rect.Right += 3;
        measured = rect;
        DrawText(canvas.GetHandle(), text, measured, flags);
    }
    return rect.Width() + margins;
}

// ---- Name ----

void TKivColumn::SetName(const WideString& Value) {
    if (Value == FName) return;
    TNameList* names = FGrid->GetColumnNames();
    if (!Value.empty()) {
        // Names are unique per grid without regard to case, because the list key is the
        // upper-cased name.
        const WideString key = AnsiUpperCase(Value);
        void* holder = nullptr;
        // Outside the change guard, a clash with another column is refused with a message box, and
        // both names stay as they were.
        if (names->Find(key, holder) && holder != this) {
            auto* other = static_cast<TKivColumn*>(holder);
            if (!FGrid->GetChangeGuard()) {
                // Without a window handle the message box has no owner window.
                MessageBox(FGrid->HandleAllocated() ? FGrid->GetHandle() : nullptr,
                           Format(LoadResString(SDuplicateColumnName), {Value}), LoadResString(SErrorCaption),
                           MB_OK | MB_ICONINFORMATION);
                return;
            }
            // While the grid loads, the newer name wins.
            names->Delete(key);
            other->FName.clear();
        }
    }
    // The old key is removed before the new one is inserted. Renaming "abc" to "ABC" therefore
    // deletes and re-inserts the same key for this column, and an empty name only removes the
    // entry.
    if (!FName.empty()) names->Delete(AnsiUpperCase(FName));
    if (!Value.empty()) names->Insert(AnsiUpperCase(Value), this);
    FName = Value;
}

void TKivColumn::SetFieldName(const WideString& Value) {
    // The name is stored whatever the lookup finds; an empty name unbinds the field without
    // searching. The grid repaints only outside an update batch, but the data layout flag is set
    // every time.
    FFieldName = Value;
    SetField(Value.empty() ? nullptr : FGrid->FindField(Value));
    if (FGrid->GetUpdateCount() == 0) FGrid->Invalidate();
    FGrid->SetDataLayoutSet(true);
}

void TKivColumn::SetField(TField* Value) {
    if (Value == FField) return;
    // The old field's notification is removed unless the grid is being destroyed.
    if (FField && !FGrid->GetDestroying()) FField->RemoveFreeNotification(FGrid);
    FField = Value;
    // The grid hears when the field goes and unbinds the column.
    if (FField) FField->FreeNotification(FGrid);
}

// ---- Filters and adapters ----

void TKivColumn::SetTop10Filter(bool Top, int Count, bool ByCount) {
    // Only stores the settings; the filter type is not changed here. Filter takes its threshold
    // from FTop10Data.
    FTop10Top = Top;
    FTop10Count = Count;
    FTop10ByCount = ByCount;
}

// Stores both conditions and the join between them. Neither form of SetCustomFilter changes the
// filter type.
void TKivColumn::SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, bool AndJoin,
                                 TFilterCondition Condition2, const WideString& Value2, bool Numeric) {
    FFilterCondition1 = Condition1;
    FFilterValue1 = Value1;
    FFilterAnd = AndJoin;
    FFilterCondition2 = Condition2;
    FFilterValue2 = Value2;
    FFilterNumeric = Numeric;
}

// The single-condition form sets the second condition to fcNone and leaves FFilterAnd and
// FFilterValue2 as they were.
void TKivColumn::SetCustomFilter(TFilterCondition Condition, const WideString& Value, bool Numeric) {
    FFilterCondition1 = Condition;
    FFilterValue1 = Value;
    FFilterNumeric = Numeric;
    FFilterCondition2 = fcNone;
}

// ftBlanks tests only for an empty string, so a string of spaces is not blank. A top-10 filter
// without threshold data passes every row.
bool TKivColumn::Filter(std::u16string_view Text, bool Numeric) const {
    switch (FFilterType) {
        case TFilterType::ftAll:
            return true;
        case TFilterType::ftBlanks:
            return Text.empty();
        case TFilterType::ftNonBlanks:
            return !Text.empty();
        case TFilterType::ftTop10: {
            if (!FTop10Data) return true;
            const TRowRange range = FGrid->FilterRows();
            // n is the asked count, given by Top10Count over the FilterRows range counted
            // inclusively (Begin 2 and End 11 gives 10 rows), capped by the number of sorted
            // records. Record n-1 is the threshold.
            const int n = std::min(Top10Count(FTop10Count, FTop10ByCount, range.End - range.Begin + 1),
                                   static_cast<int>(FTop10Data->Records.size()));
            // A count below 1 has no threshold record: no row passes.
            if (n < 1) return false;
            const TSortData& threshold = FTop10Data->Records[static_cast<std::size_t>(n - 1)];
            return Top10Passes(FTop10Top, Numeric, Text, threshold.Text, threshold.Value);
        }
        case TFilterType::ftCustom:
            return CustomFilterPasses(FFilterCondition1, FFilterValue1, FFilterAnd, FFilterCondition2,
                                      FFilterValue2, FFilterNumeric, Text);
    }
    // Reached only for a filter type value outside the cases above.
    return false;
}

// The same detach, store and attach order as the title's adapter setter, so two adapters are never
// attached at once.
void TKivColumn::SetColumnAdapter(std::shared_ptr<IColumnAdapter> Adapter) {
    if (FColumnAdapter) FColumnAdapter->Detach();
    FColumnAdapter = std::move(Adapter);
    if (FColumnAdapter) FColumnAdapter->Attach(this);
}

}  // namespace kiv
