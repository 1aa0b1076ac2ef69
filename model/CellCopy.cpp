// TCellInfo: copying one cell into another and the plain-cell test (the
// cell's rich text lives in CellRich.cpp).
//
//   Assign          the public copy: every attribute, the merge span, text
//                   and companions (copyAttributes, copyCompanions)
//   InternalAssign  the copy for inserted rows and columns: no merge span,
//                   stored grid lines; a source without a record resets the
//                   target (resetRecordKeepingPlace)
//   notDefaultCell  whether a cell looks like anything but a plain cell
//
// Both copies run inside a raised update count, so the dozens of attribute
// writes end in one redraw; side-effect-free attributes are stored straight
// into the record.

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/StreamUtils.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"

namespace kiv {

namespace {

// Runs Steps with the grid's update count raised, lowering it again whatever
// happens.
template <class Fn>
void insideRaisedCount(TCustomKivGrid* Grid, Fn&& Steps) {
    Grid->IncUpdateCount();
    // Steps runs between one raise and one lower. The count is lowered once whether Steps returns
    // or throws.
    try {
        Steps();
    } catch (...) {
        // On a throw the count is lowered first and the same exception then goes on to the caller,
        // so a failed copy does not leave the count raised.
        Grid->DecUpdateCount();
        throw;
    }
    Grid->DecUpdateCount();
}

}  // namespace

// ---- Copy steps ----

void TCellInfo::copyCompanions(const TCellInfo& Source) {
    // Rich text is touched only when the source holds a stream, so a source without one leaves the
    // target's rich text as it is. A target stream is made only when there are bytes to copy. An
    // existing stream is cleared and refilled, so a source with an empty stream empties it.
    if (Source.FRichText) {
        const std::vector<Byte>& bytes = Source.FRichText->Bytes();
        if (!FRichText && !bytes.empty()) FRichText = std::make_unique<TMemoryStream>();
        if (FRichText) {
            FRichText->Clear();
            if (!bytes.empty()) FRichText->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        }
    }
    // A companion the source lacks is reset rather than released: a target font goes back to the
    // grid's font, items are cleared and the graphic is assigned nullptr.
    if (Source.FFont)
        GetFont()->Assign(*Source.FFont);
    else if (FFont)
        FFont->Assign(*FGrid->GetFont());
    if (Source.FItems)
        GetItems()->Assign(Source.FItems.get());
    else if (FItems)
        FItems->Clear();
    if (Source.FGraphic)
        SetGraphic(Source.FGraphic.get());
    else if (FGraphic)
        FGraphic->Assign(nullptr);
}

// FRecord is written directly throughout, so both callers run CheckNil before this. Plain fields
// and bit fields are stored without setters. The span, text, formula value, number flag, field
// name, companions and edges go through their setters.
void TCellInfo::copyAttributes(const TCellInfo& Source, bool CopySpan, bool StoredLines) {
    namespace B = CellRecBits;
    // Stores a getter's result into the named bit field of the record. A boolean getter goes in as
    // 0 or 1.
    const auto bits = [this](TRecBits Bits, std::uint32_t Value) { FRecord->Set(Bits, Value); };
    bits(B::ReadOnly, Source.GetReadOnly());
    bits(B::FixCell, Source.GetFixCell());
    bits(B::WordWrap, Source.GetWordWrap());
    bits(B::AutoHeight, Source.GetAutoHeight());
    bits(B::ParentFont, Source.GetSetParentFont());
    bits(B::Checked, Source.GetChecked());
    bits(B::ThousandSeparators, Source.GetThousandSeparators());
    bits(B::DirectInput, Source.GetDirectInput());
    bits(B::TileGraphic, Source.GetTileGraphic());
    bits(B::StretchFine, Source.GetStretchFine());
    bits(B::Stretch, Source.GetStretch());
    bits(B::VerticalText, Source.GetVerticalText());
    bits(B::Transparent, Source.GetTransparent());

    // Cast to unsigned char first, so only the low byte, 0 to 255, reaches the bit field.
    bits(B::PasswordChar, static_cast<unsigned char>(Source.GetPasswordChar()));
    bits(B::Alignment, Source.GetAlignment());
    bits(B::CellType, Source.GetCellType());
    bits(B::GraphicHorAlignment, Source.GetGraphicHorAlignment());
    bits(B::GraphicVerAlignment, Source.GetGraphicVerAlignment());
    bits(B::GraphicLMargin, Source.GetGraphicLMargin());
    bits(B::GraphicTMargin, Source.GetGraphicTMargin());
    bits(B::GraphicRMargin, Source.GetGraphicRMargin());
    bits(B::GraphicBMargin, Source.GetGraphicBMargin());
    bits(B::TextLMargin, Source.GetTextLMargin());
    bits(B::TextTMargin, Source.GetTextTMargin());
    bits(B::TextRMargin, Source.GetTextRMargin());
    bits(B::TextBMargin, Source.GetTextBMargin());
    bits(B::ValueType, Source.GetValueType());
    bits(B::BiasDirection, Source.GetBiasDirection());
    bits(B::BiasStyle, Source.GetBiasStyle());
    bits(B::VerAlignment, Source.GetVerAlignment());
    FRecord->BackColor = Source.GetBackColor();
    FRecord->BiasColor = Source.GetBiasColor();
    FRecord->TransparentColor = Source.GetTransparentColor();
    // Digits and BiasWidth are ints cast to the unsigned type the bit-field store takes.
    bits(B::Digits, static_cast<std::uint32_t>(Source.GetDigits()));
    FRecord->MaxLength = Source.GetMaxLength();
    bits(B::BiasWidth, static_cast<std::uint32_t>(Source.GetBiasWidth()));

    // Only Assign passes true. InternalAssign leaves the target's own span in place.
    if (CopySpan) {
        SetRows(Source.GetRows());
        SetCols(Source.GetCols());
    }
    SetText(Source.GetText());

    FRecord->LeftText = Source.GetLeftText();
    FRecord->RightText = Source.GetRightText();
    FRecord->Mask = Source.GetMask();
    FRecord->Tag = Source.GetTag();
    FRecord->ComboItemHeight = Source.GetComboItemHeight();
    FRecord->ImageIndex = Source.GetImageIndex();
    bits(B::Ctl3D, Source.GetCtl3D());
    FRecord->Cursor = static_cast<std::int16_t>(Source.GetCursor());
    FRecord->Hint = Source.GetHint();
    FRecord->ItemIndex = Source.GetItemIndex();
    FRecord->Increment = Source.GetIncrement();
    SetFormulaValue(Source.GetFormulaValue());
    bits(B::BrushStyle, Source.GetBrushStyle());
    FRecord->ValueChecked = Source.GetValueChecked();
    FRecord->ValueUnChecked = Source.GetValueUnChecked();
    bits(B::TrimZero, Source.GetTrimZero());
    FRecord->FontAngle = Source.GetFontAngle();
    SetNumber(Source.GetIsNumber());
    bits(B::ShrinkToFit, Source.GetShrinkToFit());
    bits(B::Printable, Source.GetPrintable());
    bits(B::PrintCurrencyLine, Source.GetPrintCurrencyLine());
    FRecord->VerticalTextSpace = Source.GetVerticalTextSpace();
    FRecord->TabNextRow = Source.GetTabNextRow();
    FRecord->TabNextCol = Source.GetTabNextCol();
    bits(B::ShowCurrencyLine, Source.GetShowCurrencyLine());
    FRecord->DropDownCount = Source.GetDropDownCount();
    bits(B::CharCase, Source.GetCharCase());
    SetFieldName(Source.GetFieldName());
    // Companions come after every record field, just before the edges.
    copyCompanions(Source);

    // The edges through their setters, which keep the facing sides of the
    // neighbours equal.
    SetBottomLine(StoredLines ? Source.InternalBottomLine() : Source.GetBottomLine());
    SetLeftLine(Source.GetLeftLine());
    SetTopLine(StoredLines ? Source.InternalTopLine() : Source.GetTopLine());
    SetRightLine(Source.GetRightLine());
    SetTopFrame(Source.GetTopFrame());
    SetBottomFrame(Source.GetBottomFrame());
    SetRightFrame(Source.GetRightFrame());
    SetLeftFrame(Source.GetLeftFrame());
    SetTopFrameStyle(Source.GetTopFrameStyle());
    SetLeftFrameStyle(Source.GetLeftFrameStyle());
    SetRightFrameStyle(Source.GetRightFrameStyle());
    SetBottomFrameStyle(Source.GetBottomFrameStyle());
    SetRightFrameColor(Source.GetRightFrameColor());
    SetLeftFrameColor(Source.GetLeftFrameColor());
    SetTopFrameColor(Source.GetTopFrameColor());
    SetBottomFrameColor(Source.GetBottomFrameColor());
    SetLeftFrameWidth(Source.GetLeftFrameWidth());
    SetBottomFrameWidth(Source.GetBottomFrameWidth());
    SetRightFrameWidth(Source.GetRightFrameWidth());
    SetTopFrameWidth(Source.GetTopFrameWidth());
}

void TCellInfo::resetRecordKeepingPlace() {
    // The record goes back to the column's defaults, but the cell stays what
    // the grid's merge list and name index know it as: its span, its cover
    // mark and its name.
    auto fresh = std::make_unique<TCellRec>();
    // Defaults go in first, so the six kept fields copied next (span, cover mark, NeedDraw bit and
    // name) overwrite them, and every other field starts from the default.
    SetDefault(*fresh);
    fresh->Rows = FRecord->Rows;
    fresh->Cols = FRecord->Cols;
    fresh->MergeRow = FRecord->MergeRow;
    fresh->MergeCol = FRecord->MergeCol;
    fresh->Set(CellRecBits::NeedDraw, FRecord->Get(CellRecBits::NeedDraw));
    fresh->Name = FRecord->Name;
    // Replacing the pointer destroys the old record, so nothing of it survives but the six fields
    // copied above.
    FRecord = std::move(fresh);
    // The formula value and the number flag start again as in a fresh record.
    FFormulaValue.Set(Variant(0));
}

// ---- Copies ----

void TCellInfo::Assign(const TCellInfo* Source) {
    // A null source, or copying a cell onto itself, does nothing.
    if (!Source || Source == this) return;
    // A plain cell onto a plain cell: no record comes into being.
    if (!Source->FRecord && !FRecord && !notDefaultCell(Source)) {
        // This path raises no update count and does not call DrawSelf: only the text and
        // companions change.
        SetText(Source->GetText());
        copyCompanions(*Source);
        return;
    }
    // CheckNil runs before the copy because copyAttributes writes through FRecord directly.
    CheckNil();
    // true copies the merge span; false reads the top and bottom lines through their getters.
    insideRaisedCount(FGrid, [&] { copyAttributes(*Source, true, false); });
    // One redraw, after the update count is lowered again.
    DrawSelf();
}

void TCellInfo::InternalAssign(const TCellInfo* Source) {
    if (!Source || Source == this) return;
    // There are three cases. When the source has a record, everything but the span is copied,
    // using the stored lines. When only the target has one, it is reset keeping its place, then
    // gets the text and companions. When neither has one, only the text and companions are copied.
    if (Source->FRecord) {
        CheckNil();
        insideRaisedCount(FGrid, [&] { copyAttributes(*Source, false, true); });
    } else if (FRecord) {
        // The reset and the text write share one raised count, so they end in one redraw.
        insideRaisedCount(FGrid, [&] {
            resetRecordKeepingPlace();
            SetText(Source->GetText());
            copyCompanions(*Source);
        });
    } else {
        SetText(Source->GetText());
        copyCompanions(*Source);
        // Returns before DrawSelf, so this case draws nothing itself.
        return;
    }
    DrawSelf();
}

// ---- The plain-cell test ----

bool TCellInfo::notDefaultCell(const TCellInfo* Cell) const {
    // A null cell counts as plain.
    if (!Cell) return false;
    const TCellInfo& c = *Cell;
    // The cell is plain only when every tested attribute equals its default. For example, Digits 3
    // or a TextLMargin other than 3 makes it not plain. The back colour is compared with the
    // grid's colour, not a fixed value. The text is not tested, so a cell holding only text stays
    // plain and Assign copies it without making a record.
    const bool plain =
        !c.GetReadOnly() && c.GetAlignment() == taLeftJustify &&
        c.GetBackColor() == c.GetGrid()->GetColor() && c.GetRows() == 1 && c.GetCols() == 1 &&
        !c.GetFixCell() && c.GetLeftText().empty() && c.GetRightText().empty() && c.GetName().empty() &&
        c.GetMask().empty() && c.GetTag().empty() && c.GetHint().empty() && c.GetValueChecked().empty() &&
        c.GetValueUnChecked().empty() && !c.GetWordWrap() && !c.GetAutoHeight() &&
        c.GetCellType() == ctEdit && c.GetBiasColor() == 0 && !c.GetChecked() && c.GetLeftLine() &&
        c.GetTopLine() && c.GetRightLine() && c.GetBottomLine() && c.GetValueType() == vtString &&
        c.GetDigits() == 2 && c.GetThousandSeparators() && c.GetPasswordChar() == 0 &&
        c.GetMaxLength() == 0 && c.GetDirectInput() && !c.GetLeftFrame() && !c.GetTopFrame() &&
        !c.GetRightFrame() && !c.GetBottomFrame() && !c.GetTileGraphic() && !c.GetStretch() &&
        !c.GetStretchFine() && !c.GetVerticalText() && !c.GetTransparent() && !c.GetCtl3D() &&
        c.GetLeftFrameWidth() == 1 && c.GetTopFrameWidth() == 1 && c.GetRightFrameWidth() == 1 &&
        c.GetBottomFrameWidth() == 1 && c.GetLeftFrameColor() == 0 && c.GetTopFrameColor() == 0 &&
        c.GetRightFrameColor() == 0 && c.GetBottomFrameColor() == 0 && c.GetLeftFrameStyle() == psSolid &&
        c.GetTopFrameStyle() == psSolid && c.GetRightFrameStyle() == psSolid &&
        c.GetBottomFrameStyle() == psSolid && c.GetBiasDirection() == bdDown && c.GetBiasWidth() == 1 &&
        c.GetBiasStyle() == psSolid && c.GetVerAlignment() == vtaCenter && c.GetTransparentColor() == 0 &&
        c.GetComboItemHeight() == 13 && c.GetGraphicHorAlignment() == taCenter &&
        c.GetGraphicVerAlignment() == vtaCenter && c.GetTextLMargin() == 3 && c.GetTextTMargin() == 2 &&
        c.GetTextRMargin() == 4 && c.GetTextBMargin() == 2 && c.GetGraphicLMargin() == 4 &&
        c.GetGraphicTMargin() == 2 && c.GetGraphicRMargin() == 4 && c.GetGraphicBMargin() == 2 &&
        c.GetImageIndex() == -1 && c.GetCursor() == crDefault && c.GetItemIndex() == -1 &&
        c.GetIncrement() == 1.0L && c.GetBrushStyle() == bsSolid;
    return !plain;
}

}  // namespace kiv
