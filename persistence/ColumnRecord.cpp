// The column record: int32 S, then S bytes of content - the tag "_Col" (or
// the older "ACol"), the title (alignment, caption, colour, font record), the
// cell-attribute defaults, width and visibility, the filter settings, the
// data field, grouping, tag, footer formula, check-box texts, name and the
// later display fields.  The reader parses a private copy of the S bytes, so
// the outer stream always moves exactly S + 4 bytes.
//
// Sections: writing, reading.
#include <cstdint>
#include <string>

#include "grid/KivGrid.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "persistence/RecordIO.h"
#include "platform/core/ScopedValue.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// ---- Writing ----

void TKivColumn::SaveToStream(TStream* Stream) {
    // The content is built in a separate memory stream so its size is known before anything
    // reaches Stream; outer.Blob then writes it behind the int32 size.
    TMemoryStream content;
    TRecordWriter w(content);
    // Records are always written with "_Col"; only LoadFromStream still accepts "ACol", and there
    // it reads the tag field as a number.
    w.Tag("_Col");
    w.Uint8(static_cast<Byte>(FTitle->GetAlignment()));
    w.Text(FTitle->GetCaption());
    w.Int32(FTitle->GetColor());
    // The font record is written straight into content between the title colour and the cell
    // flags, where LoadFromStream expects it.
    SaveFontToStream(*FTitle->GetFont(), content);
    w.Bool(FReadOnly);
    w.Uint8(static_cast<Byte>(FAlignment));
    w.Uint8(static_cast<Byte>(FVerAlignment));
    w.Int32(FBackColor);
    w.Bool(FFixCell);
    w.Bool(FWordWrap);
    w.Text(FMask);
    w.Bool(FAutoHeight);
    w.Uint8(static_cast<Byte>(FCellType));
    w.Text(FItems->GetText());
    w.Picture(FGraphic.get());
    w.Int32(FBiasColor);
    w.Uint8(static_cast<Byte>(FValueType));
    w.Int32(FDigits);
    w.Bool(FThousandSeparators);
    w.Uint8(static_cast<Byte>(FPasswordChar));
    w.Int32(FMaxLength);
    w.Bool(FDirectInput);
    w.Bool(FTileGraphic);
    w.Bool(FStretch);
    w.Bool(FStretchFine);
    w.Bool(FVerticalText);
    w.Uint8(static_cast<Byte>(FBiasDirection));
    w.Int32(FBiasWidth);
    w.Uint8(static_cast<Byte>(FBiasStyle));
    w.Int32(FTransparentColor);
    w.Bool(FTransparent);
    w.Int32(FComboItemHeight);
    w.Uint8(static_cast<Byte>(FGraphicHorAlignment));
    w.Uint8(static_cast<Byte>(FGraphicVerAlignment));
    // The Word margins are widened to Int32 here; the reader keeps only their low 16 bits.
    for (const Word margin : {FTextLMargin, FTextTMargin, FTextRMargin, FTextBMargin, FGraphicLMargin,
                              FGraphicTMargin, FGraphicRMargin, FGraphicBMargin})
        w.Int32(margin);
    w.Int32(FImageIndex);
    w.Int16(static_cast<std::int16_t>(FCursor));
    // Two zero bytes after the cursor keep its slot four bytes wide; the reader skips them.
    w.Int16(0);
    w.Text(FHint);
    w.Ext80(FIncrement);
    w.Uint8(static_cast<Byte>(FBrushStyle));
    w.Int32(FWidth);
    w.Bool(FVisible);
    // Every field up to FSavedWidth is mandatory when read, and the ones after it may be cut off
    // at any point, so a new field belongs at the end, after FCharCase.
    w.Int32(FStreamValue);
    w.Int32(FSavedWidth);
    w.Int32(static_cast<std::int32_t>(FFilterType));
    w.Int32(static_cast<std::int32_t>(FFilterCondition1));
    w.Text(FFilterValue1);
    w.Bool(FFilterAnd);
    w.Int32(static_cast<std::int32_t>(FFilterCondition2));
    w.Text(FFilterValue2);
    w.Bool(FFilterNumeric);
    w.Bool(FTop10Top);
    w.Int32(FTop10Count);
    w.Bool(FTop10ByCount);
    w.Text(FFieldName);
    w.Bool(FGrouped);
    w.Bool(FGroupAscending);
    w.Text(FTag);
    w.Uint8(static_cast<Byte>(FFormulaType));
    w.Text(FValueChecked);
    w.Text(FValueUnChecked);
    w.Bool(FTrimZero);
    w.Text(FName);
    w.Int32(FFontAngle);
    w.Bool(FShrinkToFit);
    w.Bool(FPrintable);
    w.Bool(FPrintCurrencyLine);
    w.Int32(FVerticalTextSpace);
    w.F64(FPhyWidth);
    w.Bool(FShowCurrencyLine);
    w.Int32(FDropDownCount);
    w.Uint8(static_cast<Byte>(FCharCase));
    // Only this final write touches Stream, so it receives the whole record at once after the
    // content is complete.
    TRecordWriter outer(*Stream);
    outer.Blob(content.Memory(), content.GetSize());
}

// ---- Reading ----

void TKivColumn::LoadFromStream(TStream* Stream) {
    TRecordReader outerReader(*Stream);
    std::int32_t size{};
    if (!outerReader.Int32(size)) throw EReadError("Stream read error");
    // A size of zero or less consumes only the four size bytes and leaves the column as it was.
    if (size <= 0) return;
    // The size is checked against what the stream still holds before copying, so a size running
    // past the end throws instead of yielding a short record.
    if (!outerReader.Has(size)) throw EReadError(LoadResString(SInvalidDataType));
    TMemoryStream content;
    // Once the S bytes are copied, the outer stream is past the whole record, so every early
    // return below still leaves it at S + 4.
    content.CopyFrom(*Stream, size);
    content.SetPosition(0);
    TRecordReader r(content);

    char tag[5];
    // A record too short for a tag, or with a tag other than "ACol" or "_Col", is skipped without
    // changing the column.
    if (!r.Tag(tag)) return;
    const std::string tagText(tag, 4);
    const bool oldRecord = tagText == "ACol";
    if (!oldRecord && tagText != "_Col") return;

    Byte b{};
    std::int32_t i{};
    WideString t;
    // Fields up to the saved width are present in every record; one that is
    // missing is damage.
    auto need = [](bool ok) {
        if (!ok) throw EReadError(LoadResString(SInvalidDataType));
    };
    need(r.Uint8(b));
    FTitle->SetAlignment(EnumFrom(b, taCenter));
    need(r.Text(t));
    FTitle->SetCaption(t);
    need(r.Int32(i));
    FTitle->SetColor(i);
    // The font record is read straight from content, not through r, between the title colour and
    // the flags, mirroring SaveFontToStream in SaveToStream; both sides must keep this order.
    LoadFontFromStream(*FTitle->GetFont(), content);
    if (FTitle->GetFont()->GetName() == u"MS Sans Serif") FTitle->GetFont()->SetName(u"Arial");

    // Stored without setters: nothing reaches the cells or the screen here.
    TScopedValue assigning(FAssigning, true);
    auto boolean = [&](bool& field) {
        need(r.Uint8(b));
        field = b != 0;
    };
    auto int32 = [&](int& field) {
        need(r.Int32(i));
        field = i;
    };
    auto color = [&](TColor& field) {
        need(r.Int32(i));
        field = i;
    };
    auto text = [&](WideString& field) {
        need(r.Text(t));
        field = t;
    };
    auto margin = [&](Word& field) {
        need(r.Int32(i));
        // Only the low 16 bits survive, so a stored 70000 becomes 4464.
        field = static_cast<Word>(i & 0xFFFF);
    };
    boolean(FReadOnly);
    need(r.Uint8(b));
    FAlignment = EnumFrom(b, taCenter);
    need(r.Uint8(b));
    FVerAlignment = EnumFrom(b, TVerAlignment::vtaCenter);
    color(FBackColor);
    boolean(FFixCell);
    boolean(FWordWrap);
    text(FMask);
    boolean(FAutoHeight);
    need(r.Uint8(b));
    FCellType = EnumFrom(b, TCellType::ctMemo);
    need(r.Text(t));
    FItems->SetText(t);
    need(r.Int32(i));
    // The picture is a length followed by that many bytes; a length of zero or less clears the
    // graphic, and a length beyond the remaining content throws.
    if (i > 0) {
        need(r.Has(i));
        TMemoryStream bytes;
        bytes.CopyFrom(content, i);
        LoadPictureBytes(*FGraphic, bytes);
    } else {
        FGraphic->SetGraphic(nullptr);
    }
    color(FBiasColor);
    need(r.Uint8(b));
    FValueType = EnumFrom(b, TValueType::vtChineseDate);
    int32(FDigits);
    boolean(FThousandSeparators);
    need(r.Uint8(b));
    FPasswordChar = static_cast<char>(b);
    int32(FMaxLength);
    boolean(FDirectInput);
    boolean(FTileGraphic);
    boolean(FStretch);
    boolean(FStretchFine);
    boolean(FVerticalText);
    need(r.Uint8(b));
    FBiasDirection = EnumFrom(b, TBiasDirection::bdUp);
    int32(FBiasWidth);
    need(r.Uint8(b));
    FBiasStyle = EnumFrom(b, psInsideFrame);
    color(FTransparentColor);
    boolean(FTransparent);
    int32(FComboItemHeight);
    need(r.Uint8(b));
    FGraphicHorAlignment = EnumFrom(b, taCenter);
    need(r.Uint8(b));
    FGraphicVerAlignment = EnumFrom(b, TVerAlignment::vtaCenter);
    margin(FTextLMargin);
    margin(FTextTMargin);
    margin(FTextRMargin);
    margin(FTextBMargin);
    margin(FGraphicLMargin);
    margin(FGraphicTMargin);
    margin(FGraphicRMargin);
    margin(FGraphicBMargin);
    int32(FImageIndex);
    std::int16_t cursor{};
    // The cursor is an Int16 followed by two bytes that are skipped, matching the Int16(0) that
    // SaveToStream writes after it.
    need(r.Int16(cursor) && r.Skip(2));
    FCursor = cursor;
    text(FHint);
    Extended increment{};
    need(r.Ext80(increment));
    FIncrement = increment;
    need(r.Uint8(b));
    FBrushStyle = EnumFrom(b, bsDiagCross);
    int32(FWidth);
    // A negative width, or one SanePixels rejects, makes the record damaged and throws.
    need(FWidth >= 0 && SanePixels(FWidth));
    boolean(FVisible);
    int32(FStreamValue);
    int32(FSavedWidth);
    need(FSavedWidth >= 0 && SanePixels(FSavedWidth));

    // From here on a record may end at any field.
    if (!r.Int32(i)) return;
    // Only the low byte of the stored Int32 is passed to EnumFrom.
    FFilterType = EnumFrom(i & 0xFF, TFilterType::ftNonBlanks);
    if (!r.Int32(i)) return;
    FFilterCondition1 = EnumFrom(i & 0xFF, TFilterCondition::fcDoesNotContain);
    if (!r.Text(t)) return;
    // An empty filter value keeps the column's current one instead of clearing it.
    if (!t.empty()) FFilterValue1 = t;
    if (!r.Uint8(b)) return;
    FFilterAnd = b != 0;
    if (!r.Int32(i)) return;
    FFilterCondition2 = EnumFrom(i & 0xFF, TFilterCondition::fcDoesNotContain);
    if (!r.Text(t)) return;
    if (!t.empty()) FFilterValue2 = t;
    if (!r.Uint8(b)) return;
    FFilterNumeric = b != 0;
    if (!r.Uint8(b)) return;
    FTop10Top = b != 0;
    if (!r.Int32(i)) return;
    FTop10Count = i;
    if (!r.Uint8(b)) return;
    FTop10ByCount = b != 0;
    if (!r.Text(t)) return;
    SetFieldName(t);
    // For an "ACol" record the tag is an Int32 turned into decimal text, so 42 becomes "42"; a
    // "_Col" record stores it as text, and an empty text keeps the current tag.
    if (r.Uint8(b)) {
        FGrouped = b != 0;
        if (!r.Uint8(b)) return;
        FGroupAscending = b != 0;
        if (oldRecord) {
            if (!r.Int32(i)) return;
            FTag = IntToStr(i);
        } else {
            if (!r.Text(t)) return;
            if (!t.empty()) FTag = t;
        }
    }
    if (!r.Uint8(b)) return;
    FFormulaType = EnumFrom(b, TFormulaType::ftAvg);
    // The checked and unchecked texts are read as a pair; if the second is missing the method
    // returns after setting only the first.
    if (r.Text(t)) {
        FValueChecked = t;
        if (!r.Text(t)) return;
        FValueUnChecked = t;
    }
    if (!r.Uint8(b)) return;
    FTrimZero = b != 0;
    if (r.Text(t)) SetName(t);
    if (!r.Int32(i)) return;
    FFontAngle = i;
    if (!r.Uint8(b)) return;
    FShrinkToFit = b != 0;
    if (!r.Uint8(b)) return;
    FPrintable = b != 0;
    if (!r.Uint8(b)) return;
    FPrintCurrencyLine = b != 0;
    if (!r.Int32(i)) return;
    FVerticalTextSpace = i;
    double phy{};
    if (!r.F64(phy)) return;
    // The physical width must pass SaneUnits even in the optional part of the record; otherwise
    // the read throws.
    need(SaneUnits(phy));
    // Outside stream loading the width goes through SetPhyWidth; while the grid is stream loading
    // it is stored directly, and for StreamVersion 11 or below it is taken from FWidth, ignoring
    // the stored value.
    if (!FGrid->GetStreamLoading()) {
        SetPhyWidth(phy);
    } else {
        FPhyWidth = StreamVersion <= 11 ? static_cast<double>(FWidth) : phy;
    }
    if (!r.Uint8(b)) return;
    FShowCurrencyLine = b != 0;
    if (!r.Int32(i)) return;
    FDropDownCount = i;
    if (!r.Uint8(b)) return;
    FCharCase = EnumFrom(b, TEditCharCase::ecLowerCase);
}

}  // namespace kiv
