// The cell record: TCellInfo's writer and readers and the grid's writer for a
// position without a cell object, plus CellChanged, which picks the positions
// the grid stream saves.
//
// Layout (all little-endian): tag "Cell"/"Cel_", six texts, the item list, a
// picture blob, the inline font (text name, int32 size, charset, colour, four
// style flags), the display and editing attributes (fields 18-65, 96 bytes),
// the column width and row height, fields 68-80 (44 bytes), hint, item index,
// increment (ext80), rich-text blob, formula value (ext80) and the later
// fields up to CharCase.  A record ends where its stream ends; from field 65
// on it may end at any field boundary.
//
// Sections: writing, reading, which positions are saved.
#include <cstdint>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/StreamUtils.h"
#include "persistence/CellRecordParts.h"
#include "persistence/CellsBlockLoad.h"
#include "persistence/RecordIO.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

namespace kiv {

namespace {

// The inline font of the cell record: name (empty without an own font),
// then the effective size, charset, colour and styles.
void writeInlineFont(TRecordWriter& w, const TFont& font, bool withName) {
    w.Text(withName ? font.GetName() : WideString());
    w.Int32(font.GetSize());
    w.Uint8(static_cast<Byte>(font.GetCharset()));
    w.Int32(static_cast<std::int32_t>(font.GetColor()));
    const TFontStyles style = font.GetStyle();
    w.Bool((style & fsBold) != 0);
    w.Bool((style & fsItalic) != 0);
    w.Bool((style & fsUnderline) != 0);
    w.Bool((style & fsStrikeOut) != 0);
}

// The formula result as the record stores it: its text read as a number,
// 0 when that text is none.  Nothing and whole numbers, which every cell
// without a formula holds, read back from their texts as they are, so they
// skip the texts.
Extended formulaNumber(const Variant& value) {
    switch (value.VarType()) {
        case varEmpty:
            return 0;
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
            return static_cast<Extended>(value.AsInt64());
        default:
            return StrToFloatDef(VarToStr(value), 0);
    }
}

// The cell's column offers items (a cell's own list starts as their copy).
bool hasColumnItems(const TCellInfo& cell) {
    const TKivColumn* column = cell.GetColumn();
    const TKivStrings* items = column != nullptr ? column->GetItems() : nullptr;
    return items != nullptr && items->GetCount() > 0;
}

// Keeps the cell's Loading flag and the grid's update counter raised while a
// record is applied, and undoes both on every path.
class TRecordLoadScope {
public:
    explicit TRecordLoadScope(TCellInfo& cell) : FCell(cell) {
        if (TCustomKivGrid* grid = cell.GetGrid()) grid->IncUpdateCount();
        cell.SetLoading(true);
    }
    ~TRecordLoadScope() {
        FCell.SetLoading(false);
        if (TCustomKivGrid* grid = FCell.GetGrid()) {
            try {
                grid->DecUpdateCount();
            } catch (const std::exception&) {
                // A recalculation error must not hide the reader's own result.
            }
        }
    }
    TRecordLoadScope(const TRecordLoadScope&) = delete;
    TRecordLoadScope& operator=(const TRecordLoadScope&) = delete;

private:
    TCellInfo& FCell;
};

}  // namespace

// ---- Writing ----

// The fields are gathered in a buffer and reach the stream in one write.
void TCellInfo::SaveToStream(TStream* Stream) {
    std::vector<Byte> bytes;
    bytes.reserve(512);
    AppendRecord(bytes);
    Stream->SetSize(0);
    Stream->SetPosition(0);
    Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    Stream->SetPosition(0);
}

void TCellInfo::AppendRecord(std::vector<Byte>& Bytes) { AppendCellRecord(*this, Bytes, nullptr); }

bool IsPlainCell(const TCellInfo& Cell) {
    if (Cell.PeekRecord() != nullptr || Cell.PeekFont() || Cell.PeekItems() || Cell.PeekGraphic() ||
        Cell.PeekRichText() != nullptr)
        return false;
    const TCustomKivGrid* grid = Cell.GetGrid();
    return grid != nullptr && grid->GetDBNo(Cell.GetRow(), Cell.GetCol()) == -1 &&
           !grid->IsMasterDBCell(Cell.GetRow(), Cell.GetCol());
}

// The fields in their order.  The per-cell ones are written here for every
// cell; each run between them goes through shared(), which writes it, or
// for a plain cell copies it from Parts once Parts holds it.
void AppendCellRecord(TCellInfo& Cell, std::vector<Byte>& Bytes, TPlainCellParts* Parts) {
    TCellInfo& c = Cell;
    TCustomKivGrid* grid = c.GetGrid();
    const int row = c.GetRow(), col = c.GetCol();
    TRecordWriter w(Bytes);
    w.Tag(c.PeekRecord() != nullptr ? "Cell" : "Cel_");
    WideString text = c.GetText();
    if (text.empty() && grid != nullptr && grid->OnGetText) grid->OnGetText(grid, row, col, text);
    w.Text(text);

    const bool plain = Parts != nullptr && IsPlainCell(c);
    const bool copy = plain && !Parts->Ends.empty();
    std::size_t part = 0;
    const auto shared = [&](const auto& write) {
        if (copy) {
            const std::size_t from = part == 0 ? 0 : Parts->Ends[part - 1];
            Bytes.insert(Bytes.end(), Parts->Bytes.begin() + static_cast<std::ptrdiff_t>(from),
                         Parts->Bytes.begin() + static_cast<std::ptrdiff_t>(Parts->Ends[part]));
        } else {
            const std::size_t from = Bytes.size();
            write();
            if (plain) {
                Parts->Bytes.insert(Parts->Bytes.end(), Bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                    Bytes.end());
                Parts->Ends.push_back(Parts->Bytes.size());
            }
        }
        ++part;
    };

    shared([&] {
        w.Text(c.GetLeftText());
        w.Text(c.GetRightText());
        w.Text(c.GetName());
        w.Text(c.GetTag());
        w.Text(c.GetMask());
        w.Text(c.PeekItems() ? c.GetItems()->GetText() : WideString());
        w.Picture(c.PeekGraphic() ? c.GetGraphic() : nullptr);
        const TFont* gridFont = grid != nullptr ? grid->GetFont() : nullptr;
        if (c.PeekFont())
            writeInlineFont(w, *c.GetFont(), true);
        else if (gridFont != nullptr)
            writeInlineFont(w, *gridFont, false);
        else
            writeInlineFont(w, TFont(), false);
        w.Bool(c.GetReadOnly());
        w.Uint8(static_cast<Byte>(c.GetAlignment()));
        w.Uint8(static_cast<Byte>(c.GetVerAlignment()));
        w.Int32(c.GetBackColor());
        w.Int32(c.GetRows());
        w.Int32(c.GetCols());
        w.Bool(c.GetFixCell());
        w.Bool(c.GetWordWrap());
        w.Bool(c.GetAutoHeight());
        w.Uint8(static_cast<Byte>(c.GetCellType()));
        w.Uint8(static_cast<Byte>(c.GetGraphicHorAlignment()));
        w.Int32(c.GetBiasColor());
        w.Bool(c.GetChecked());
        w.Bool(c.InternalTopLine());
        w.Bool(c.GetLeftLine());
        w.Bool(c.GetRightLine());
        w.Bool(c.InternalBottomLine());
        w.Uint8(static_cast<Byte>(c.GetValueType()));
        w.Int32(c.GetDigits());
        w.Bool(c.GetThousandSeparators());
        w.Uint8(static_cast<Byte>(c.GetPasswordChar()));
        w.Int32(c.GetMaxLength());
        w.Bool(c.GetDirectInput());
        w.Bool(c.GetLeftFrame());
        w.Bool(c.GetTopFrame());
        w.Bool(c.GetRightFrame());
        w.Bool(c.GetBottomFrame());
        w.Bool(c.GetTileGraphic());
        w.Bool(c.GetStretch());
        w.Bool(c.GetStretchFine());
        w.Bool(c.GetVerticalText());
        w.Int32(c.GetLeftFrameWidth());
        w.Int32(c.GetTopFrameWidth());
        w.Int32(c.GetRightFrameWidth());
        w.Int32(c.GetBottomFrameWidth());
        w.Int32(c.GetLeftFrameColor());
        w.Int32(c.GetRightFrameColor());
        w.Int32(c.GetTopFrameColor());
        w.Int32(c.GetBottomFrameColor());
        w.Uint8(static_cast<Byte>(c.GetLeftFrameStyle()));
        w.Uint8(static_cast<Byte>(c.GetTopFrameStyle()));
        w.Uint8(static_cast<Byte>(c.GetRightFrameStyle()));
        w.Uint8(static_cast<Byte>(c.GetBottomFrameStyle()));
        w.Uint8(static_cast<Byte>(c.GetBiasDirection()));
        w.Int32(c.GetBiasWidth());
        w.Uint8(static_cast<Byte>(c.GetBiasStyle()));
        w.Int32(c.GetTransparentColor());
        w.Bool(c.GetTransparent());
        w.Int32(grid != nullptr ? grid->GetColWidth(col) : 0);
    });
    w.Int32(grid != nullptr ? grid->GetRowHeight(row) : 0);
    shared([&] {
        w.Int32(c.GetComboItemHeight());
        w.Uint8(static_cast<Byte>(c.GetGraphicVerAlignment()));
        w.Int32(c.GetGraphicLMargin());
        w.Int32(c.GetGraphicTMargin());
        w.Int32(c.GetGraphicRMargin());
        w.Int32(c.GetGraphicBMargin());
        w.Int32(c.GetTextLMargin());
        w.Int32(c.GetTextTMargin());
        w.Int32(c.GetTextRMargin());
        w.Int32(c.GetTextBMargin());
        w.Int32(c.GetImageIndex());
        w.Bool(c.GetCtl3D());
        w.Int16(static_cast<std::int16_t>(c.GetCursor()));
        w.Text(c.GetHint());
        w.Int32(c.GetItemIndex());
        w.Ext80(c.GetIncrement());
        if (TMemoryStream* rich = c.PeekRichText()) {
            w.Blob(rich->Memory(), rich->GetSize());
            rich->SetPosition(0);
        } else {
            w.Int32(0);
        }
    });
    w.Ext80(formulaNumber(c.GetFormulaValue()));
    shared([&] { w.Uint8(static_cast<Byte>(c.GetBrushStyle())); });
    w.Bool(c.GetIsNumber());
    shared([&] {
        w.Text(c.GetValueChecked());
        w.Text(c.GetValueUnChecked());
        w.Text(c.GetFieldName());
        w.Bool(c.GetTrimZero());
        w.Int32(c.GetFontAngle());
        w.Bool(c.GetShrinkToFit());
        w.Bool(c.GetPrintable());
        w.Bool(c.GetPrintCurrencyLine());
        w.Int32(c.GetVerticalTextSpace());
        w.F64(grid != nullptr ? grid->GetPhyColWidth(col) : 0.0);
    });
    w.F64(grid != nullptr ? grid->GetPhyRowHeight(row) : 0.0);
    shared([&] {
        w.Int32(c.GetTabNextRow());
        w.Int32(c.GetTabNextCol());
        w.Bool(c.GetShowCurrencyLine());
        w.Int32(c.GetDropDownCount());
        w.Uint8(static_cast<Byte>(c.GetCharCase()));
    });
}

void TCustomKivGrid::SaveCellToStream(int Row, int Col, TStream* Stream) {
    if (TCellInfo* cell = PeekCell(Row, Col)) {
        cell->SaveToStream(Stream);
        return;
    }
    TKivColumn* column = GetColumns(Col);
    if (column == nullptr) throw EListError("List index out of bounds");
    Stream->SetSize(0);
    Stream->SetPosition(0);
    TRecordWriter w(*Stream);
    w.Tag("Cell");
    // A position without a cell object takes the grid's cell-text query (a
    // bound field's text once binding exists); OnGetText has the last word.
    WideString text = GetCellText(Row, Col);
    if (OnGetText) OnGetText(this, Row, Col, text);
    w.Text(text);
    for (int i = 0; i < 4; ++i) w.Text(WideString());
    w.Text(column->GetMask());
    w.Int32(0);
    w.Int32(0);
    writeInlineFont(w, *GetFont(), true);
    w.Bool(column->GetReadOnly());
    w.Uint8(static_cast<Byte>(GetCellAlignment(Row, Col)));
    w.Uint8(static_cast<Byte>(column->GetVerAlignment()));
    w.Int32(GetCellBackColor(Row, Col));
    w.Int32(1);
    w.Int32(1);
    w.Bool(column->GetFixCell());
    w.Bool(column->GetWordWrap());
    w.Bool(column->GetAutoHeight());
    w.Uint8(static_cast<Byte>(GetCellType(Row, Col)));
    w.Uint8(static_cast<Byte>(column->GetGraphicHorAlignment()));
    w.Int32(column->GetBiasColor());
    w.Bool(GetCellChecked(Row, Col));
    for (int i = 0; i < 4; ++i) w.Bool(true);
    w.Uint8(static_cast<Byte>(column->GetValueType()));
    w.Int32(column->GetDigits());
    w.Bool(column->GetThousandSeparators());
    w.Uint8(static_cast<Byte>(column->GetPasswordChar()));
    w.Int32(column->GetMaxLength());
    w.Bool(column->GetDirectInput());
    for (int i = 0; i < 4; ++i) w.Bool(false);
    w.Bool(column->GetTileGraphic());
    w.Bool(column->GetStretch());
    w.Bool(column->GetStretchFine());
    w.Bool(column->GetVerticalText());
    for (int i = 0; i < 4; ++i) w.Int32(1);
    for (int i = 0; i < 4; ++i) w.Int32(0);
    for (int i = 0; i < 4; ++i) w.Uint8(static_cast<Byte>(psSolid));
    w.Uint8(static_cast<Byte>(column->GetBiasDirection()));
    w.Int32(column->GetBiasWidth());
    w.Uint8(static_cast<Byte>(column->GetBiasStyle()));
    w.Int32(column->GetTransparentColor());
    w.Bool(column->GetTransparent());
    w.Int32(GetColWidth(Col));
    w.Int32(GetRowHeight(Row));
    w.Int32(column->GetComboItemHeight());
    w.Uint8(static_cast<Byte>(column->GetGraphicVerAlignment()));
    w.Int32(column->GetGraphicLMargin());
    w.Int32(column->GetGraphicTMargin());
    w.Int32(column->GetGraphicRMargin());
    w.Int32(column->GetGraphicBMargin());
    w.Int32(column->GetTextLMargin());
    w.Int32(column->GetTextTMargin());
    w.Int32(column->GetTextRMargin());
    w.Int32(column->GetTextBMargin());
    w.Int32(column->GetImageIndex());
    w.Bool(false);
    w.Int16(static_cast<std::int16_t>(column->GetCursor()));
    w.Text(column->GetHint());
    w.Int32(-1);
    w.Ext80(column->GetIncrement());
    w.Int32(0);
    w.Ext80(0);
    w.Uint8(static_cast<Byte>(column->GetBrushStyle()));
    w.Bool(false);
    w.Text(column->GetValueChecked());
    w.Text(column->GetValueUnChecked());
    w.Text(WideString());
    w.Bool(false);
    w.Int32(0);
    w.Bool(false);
    w.Bool(true);
    w.Bool(true);
    w.Int32(3);
    w.F64(GetPhyColWidth(Col));
    w.F64(GetPhyRowHeight(Row));
    w.Int32(-1);
    w.Int32(-1);
    w.Bool(true);
    w.Int32(7);
    w.Uint8(static_cast<Byte>(TEditCharCase::ecNormal));
    Stream->SetPosition(0);
}

// ---- Reading ----

namespace {

struct TCellReadState {
    // A "Cel_" record read onto a cell without an attribute record leaves
    // the cell without one unless an attribute read differs from the cell's.
    bool KeepPlain = false;
    bool WithRecordTag = false;
    bool AutoHeightRead = false;
    bool AutoHeight = false;
};

}  // namespace

// The common reader.  Shortcut: the grid stream's form keeps a "Cel_" cell
// without an attribute record.  ApplySizes lets fields 66, 67, 97 and 98 size
// the grid's row and column.
static void readCellRecord(TCellInfo& cell, TStream& stream, bool applySizes, bool shortcut,
                           TCellReadState& st) {
    TRecordReader r(stream);
    TCustomKivGrid* grid = cell.GetGrid();
    char tag[5];
    if (!r.Tag(tag)) return;
    const std::string tagText(tag, 4);
    if (tagText != "Cell" && tagText != "Cel_") return;
    st.WithRecordTag = tagText == "Cell";
    const bool keepPlain = st.KeepPlain && !st.WithRecordTag;

    WideString text;
    if (!r.Text(text)) return;
    cell.SetText(text);
    auto sideText = [&](auto setter) {
        WideString value;
        if (!r.Text(value)) return false;
        if (!value.empty() || cell.PeekRecord() != nullptr) (cell.*setter)(value);
        return true;
    };
    if (!sideText(&TCellInfo::SetLeftText)) return;
    if (!sideText(&TCellInfo::SetRightText)) return;
    if (!sideText(&TCellInfo::SetName)) return;
    if (!sideText(&TCellInfo::SetTag)) return;
    if (!sideText(&TCellInfo::SetMask)) return;

    WideString items;
    if (!r.Text(items)) return;
    if (!items.empty())
        cell.GetItems()->SetText(items);
    else if (cell.PeekItems())
        cell.GetItems()->Clear();

    std::int32_t pictureSize{};
    if (!r.Int32(pictureSize)) return;
    if (pictureSize > 0) {
        if (!r.Has(pictureSize)) throw EReadError("Stream read error");
        TMemoryStream bytes;
        bytes.CopyFrom(stream, pictureSize);
        LoadPictureBytes(*cell.GetGraphic(), bytes);
    } else if (cell.PeekGraphic()) {
        cell.SetGraphic(nullptr);
    }

    WideString fontName;
    if (!r.Text(fontName)) return;
    std::int32_t size{}, color{};
    Byte charset{};
    bool bold{}, italic{}, underline{}, strike{};
    if (!r.Int32(size) || !r.Uint8(charset) || !r.Int32(color) || !r.Bool(bold) || !r.Bool(italic) ||
        !r.Bool(underline) || !r.Bool(strike))
        return;
    if (!fontName.empty()) {
        TFont* font = cell.GetFont();
        font->SetName(fontName);
        if (grid != nullptr && grid->GetStreamLoading() && StreamVersion < 6 && fontName == u"MS Sans Serif")
            font->SetName(u"Arial");
        font->SetSize(size);
        font->SetCharset(static_cast<TFontCharset>(charset));
        font->SetColor(color);
        TFontStyles style = 0;
        if (bold) style |= fsBold;
        if (italic) style |= fsItalic;
        if (underline) style |= fsUnderline;
        if (strike) style |= fsStrikeOut;
        font->SetStyle(style);
    }

    if (shortcut && cell.PeekRecord() == nullptr && !st.WithRecordTag) {
        if (!r.Skip(96)) return;
        std::int32_t width{}, height{};
        if (!r.Int32(width) || !r.Int32(height)) return;
        if (applySizes && grid != nullptr) {
            if (width != grid->GetColWidth(cell.GetCol())) grid->SetColWidth(cell.GetCol(), width);
            if (height != grid->GetRowHeight(cell.GetRow())) grid->SetRowHeight(cell.GetRow(), height);
        }
        if (!r.Skip(44)) return;
        std::int32_t hintLength{};
        if (!r.Int32(hintLength)) return;
        if (hintLength < 0 || !r.Skip(static_cast<Int64>(hintLength) + 14)) return;
        std::int32_t richSize{};
        if (!r.Int32(richSize)) return;
        if (richSize > 0) {
            TMemoryStream rich;
            rich.CopyFrom(stream, std::min<Int64>(richSize, stream.Remaining()));
            rich.SetPosition(0);
            cell.LoadRichTextFromStream(&rich);
        }
        return;
    }

    Byte b{};
    bool f{};
    std::int32_t i{};
    std::int16_t s{};
    Extended x{};
    double d{};
    WideString t;
#define KIV_BOOL(Setter)    \
    if (!r.Bool(f)) return; \
    cell.Setter(f);
#define KIV_ENUM(Setter, Last) \
    if (!r.Uint8(b)) return;   \
    cell.Setter(EnumFrom(b, Last));
// The edge setters store and push along the merged edge even for the
// current value; a record applies only what differs, as the other setters do.
#define KIV_SIDE_BOOL(Name) \
    if (!r.Bool(f)) return; \
    if (f != cell.Get##Name()) cell.Set##Name(f);
#define KIV_SIDE_INT(Name)   \
    if (!r.Int32(i)) return; \
    if (i != cell.Get##Name()) cell.Set##Name(i);
#define KIV_SIDE_STYLE(Name) \
    if (!r.Uint8(b)) return; \
    if (EnumFrom(b, psInsideFrame) != cell.Get##Name()) cell.Set##Name(EnumFrom(b, psInsideFrame));
#define KIV_INT(Setter)      \
    if (!r.Int32(i)) return; \
    cell.Setter(i);
#define KIV_TEXT(Setter)    \
    if (!r.Text(t)) return; \
    cell.Setter(t);
    KIV_BOOL(SetReadOnly)
    KIV_ENUM(SetAlignment, taCenter)
    KIV_ENUM(SetVerAlignment, TVerAlignment::vtaCenter)
    KIV_INT(SetBackColor)
    // A span always stores itself; a plain cell's span of one is its own.
    std::int32_t spanRows{}, spanCols{};
    if (!r.Int32(spanRows)) return;
    if (!(keepPlain && cell.PeekRecord() == nullptr && spanRows == 1)) cell.SetRows(spanRows);
    if (!r.Int32(spanCols)) return;
    if (!(keepPlain && cell.PeekRecord() == nullptr && spanCols == 1)) cell.SetCols(spanCols);
    KIV_BOOL(SetFixCell)
    KIV_BOOL(SetWordWrap)
    if (!r.Bool(f)) return;
    st.AutoHeightRead = true;
    st.AutoHeight = f;
    KIV_ENUM(SetCellType, TCellType::ctMemo)
    KIV_ENUM(SetGraphicHorAlignment, taCenter)
    KIV_INT(SetBiasColor)
    KIV_BOOL(SetChecked)
    if (!r.Bool(f)) return;
    if (f != cell.InternalTopLine()) cell.SetTopLine(f);
    KIV_SIDE_BOOL(LeftLine)
    KIV_SIDE_BOOL(RightLine)
    if (!r.Bool(f)) return;
    if (f != cell.InternalBottomLine()) cell.SetBottomLine(f);
    KIV_ENUM(SetValueType, TValueType::vtChineseDate)
    // SetDigits gives the cell a record even for the digits it has.
    if (!r.Int32(i)) return;
    if (!(keepPlain && cell.PeekRecord() == nullptr && i == cell.GetDigits())) cell.SetDigits(i);
    KIV_BOOL(SetThousandSeparators)
    if (!r.Uint8(b)) return;
    cell.SetPasswordChar(static_cast<char>(b));
    KIV_INT(SetMaxLength)
    KIV_BOOL(SetDirectInput)
    KIV_SIDE_BOOL(LeftFrame)
    KIV_SIDE_BOOL(TopFrame)
    KIV_SIDE_BOOL(RightFrame)
    KIV_SIDE_BOOL(BottomFrame)
    KIV_BOOL(SetTileGraphic)
    KIV_BOOL(SetStretch)
    KIV_BOOL(SetStretchFine)
    KIV_BOOL(SetVerticalText)
    KIV_SIDE_INT(LeftFrameWidth)
    KIV_SIDE_INT(TopFrameWidth)
    KIV_SIDE_INT(RightFrameWidth)
    KIV_SIDE_INT(BottomFrameWidth)
    KIV_SIDE_INT(LeftFrameColor)
    KIV_SIDE_INT(RightFrameColor)
    KIV_SIDE_INT(TopFrameColor)
    KIV_SIDE_INT(BottomFrameColor)
    KIV_SIDE_STYLE(LeftFrameStyle)
    KIV_SIDE_STYLE(TopFrameStyle)
    KIV_SIDE_STYLE(RightFrameStyle)
    KIV_SIDE_STYLE(BottomFrameStyle)
    KIV_ENUM(SetBiasDirection, TBiasDirection::bdUp)
    KIV_INT(SetBiasWidth)
    KIV_ENUM(SetBiasStyle, psInsideFrame)
    KIV_INT(SetTransparentColor)
    KIV_BOOL(SetTransparent)
    std::int32_t width{}, height{};
    if (!r.Int32(width)) return;
    if (applySizes && grid != nullptr && width != grid->GetColWidth(cell.GetCol()))
        grid->SetColWidth(cell.GetCol(), width);
    if (!r.Int32(height)) return;
    if (applySizes && grid != nullptr && height != grid->GetRowHeight(cell.GetRow()))
        grid->SetRowHeight(cell.GetRow(), height);
    if (!r.Int32(i)) return;
    cell.SetComboItemHeight(static_cast<Word>(i));
    KIV_ENUM(SetGraphicVerAlignment, TVerAlignment::vtaCenter)
#define KIV_MARGIN(Setter)   \
    if (!r.Int32(i)) return; \
    cell.Setter(static_cast<Word>(i & 0xFFFF));
    KIV_MARGIN(SetGraphicLMargin)
    KIV_MARGIN(SetGraphicTMargin)
    KIV_MARGIN(SetGraphicRMargin)
    KIV_MARGIN(SetGraphicBMargin)
    KIV_MARGIN(SetTextLMargin)
    KIV_MARGIN(SetTextTMargin)
    KIV_MARGIN(SetTextRMargin)
    KIV_MARGIN(SetTextBMargin)
#undef KIV_MARGIN
    KIV_INT(SetImageIndex)
    if (!r.Bool(f)) return;
    if (shortcut) {
        // SetCtl3D restyles frames and colour; the stored back colour stays.
        const TColor back = cell.GetBackColor();
        cell.SetCtl3D(f);
        cell.SetBackColor(back);
    } else {
        cell.SetCtl3D(f);
    }
    if (!r.Int16(s)) return;
    cell.SetCursor(s);
    KIV_TEXT(SetHint)
    if (!r.Int32(i)) return;
    // An index picks nothing from an empty list: a cell with no list of its
    // own and none from its column is not given an empty one to look.
    if (cell.PeekItems() || hasColumnItems(cell)) cell.SetItemIndex(i);
    if (!r.Ext80(x)) return;
    cell.SetIncrement(x);
    std::int32_t richSize{};
    if (!r.Int32(richSize)) return;
    if (richSize > 0) {
        TMemoryStream rich;
        rich.CopyFrom(stream, std::min<Int64>(richSize, stream.Remaining()));
        rich.SetPosition(0);
        cell.LoadRichTextFromStream(&rich);
    } else if (cell.PeekRichText() != nullptr) {
        cell.PeekRichText()->SetSize(0);
    }
    if (!r.Ext80(x)) return;
    if (!keepPlain) cell.CheckNil();
    cell.SetFormulaValue(Variant(static_cast<double>(x)));
    KIV_ENUM(SetBrushStyle, bsDiagCross)
    // A plain cell keeps a formula's number flag on itself, as its
    // evaluation does.
    if (!r.Bool(f)) return;
    if (keepPlain && cell.PeekRecord() == nullptr)
        cell.SetFormulaNumber(f);
    else
        cell.SetNumber(f);
    KIV_TEXT(SetValueChecked)
    KIV_TEXT(SetValueUnChecked)
    KIV_TEXT(SetFieldName)
    KIV_BOOL(SetTrimZero)
    KIV_INT(SetFontAngle)
    KIV_BOOL(SetShrinkToFit)
    KIV_BOOL(SetPrintable)
    KIV_BOOL(SetPrintCurrencyLine)
    KIV_INT(SetVerticalTextSpace)
    const bool unitSizes = applySizes && grid != nullptr && grid->GetUnitType() != TUnitType::utPixel;
    if (!r.F64(d)) return;
    if (unitSizes) grid->SetPhyColWidth(cell.GetCol(), d);
    if (!r.F64(d)) return;
    if (unitSizes) grid->SetPhyRowHeight(cell.GetRow(), d);
    KIV_INT(SetTabNextRow)
    KIV_INT(SetTabNextCol)
    KIV_BOOL(SetShowCurrencyLine)
    KIV_INT(SetDropDownCount)
    KIV_ENUM(SetCharCase, TEditCharCase::ecLowerCase)
#undef KIV_BOOL
#undef KIV_ENUM
#undef KIV_INT
#undef KIV_TEXT
#undef KIV_SIDE_BOOL
#undef KIV_SIDE_INT
#undef KIV_SIDE_STYLE
}

static void loadCell(TCellInfo& cell, TStream& stream, bool applySizes, bool shortcut,
                     bool keepPlain = false) {
    TCellReadState st;
    st.KeepPlain = keepPlain;
    {
        TRecordLoadScope scope(cell);
        readCellRecord(cell, stream, applySizes, shortcut, st);
    }
    // A pasted plain cell takes an AutoHeight that differs from its own too.
    if (st.AutoHeightRead && (cell.PeekRecord() != nullptr || st.WithRecordTag ||
                              (st.KeepPlain && st.AutoHeight != cell.GetAutoHeight())))
        cell.SetAutoHeight(st.AutoHeight);
    cell.DrawSelf();
}

void TCellInfo::InternalLoadFromStream2(TStream* Stream, bool ApplySizes) {
    loadCell(*this, *Stream, ApplySizes, true);
}

void TCellInfo::LoadFromStream(TStream* Stream, bool ApplySizes) {
    loadCell(*this, *Stream, ApplySizes, false);
}

void LoadPastedCell(TCellInfo& Cell, TStream& Stream, bool ApplySizes) {
    loadCell(Cell, Stream, ApplySizes, false, true);
}

void TCellInfo::CopyTextFromStream(TStream* Stream) {
    {
        TRecordLoadScope scope(*this);
        TRecordReader r(*Stream);
        char tag[5];
        if (!r.Tag(tag)) return;
        const std::string tagText(tag, 4);
        if (tagText != "Cell" && tagText != "Cel_") return;
        WideString value;
        if (!r.Text(value)) return;
        SetText(value);
        if (!r.Text(value)) return;
        if (!value.empty() || FRecord != nullptr) SetLeftText(value);
        if (!r.Text(value)) return;
        if (!value.empty() || FRecord != nullptr) SetRightText(value);
    }
    DrawSelf();
}

// ---- Which positions are saved ----

bool TCustomKivGrid::CellChanged(TCellInfo* Cell, int Row, int Col) {
    // A covered cell that holds nothing but its cover goes as a position
    // without a cell object: loading its master's span covers it again.
    if (Cell == nullptr || Cell->HoldsOnlyItsCover())
        return MasterDBField(Row, Col) != nullptr || IsBodyDBCell(Row, Col) || bool(OnGetText);
    if (Cell->PeekFont()) return true;
    if (Cell->PeekItems() && Cell->GetItems()->GetCount() > 0) return true;
    if (Cell->PeekGraphic()) {
        TGraphic* g = Cell->GetGraphic()->GetGraphic();
        if (g != nullptr && (g->GetWidth() != 0 || g->GetHeight() != 0)) return true;
    }
    // Mended: a cell with an attribute record or rich text is always saved;
    // the fixed comparison alone would drop FieldName, CharCase, the rich
    // text and the other attributes it does not list.
    if (Cell->PeekRecord() != nullptr || Cell->PeekRichText() != nullptr) return true;
    const TCellInfo& c = *Cell;
    return c.GetReadOnly() || !c.GetText().empty() || c.GetAlignment() != taLeftJustify ||
           c.GetBackColor() != GetColor() || c.GetRows() != 1 || c.GetCols() != 1 || c.GetFixCell() ||
           !c.GetLeftText().empty() || !c.GetRightText().empty() || c.GetWordWrap() || !c.GetName().empty() ||
           !c.GetMask().empty() || c.GetAutoHeight() || c.GetCellType() != TCellType::ctEdit ||
           c.GetBiasColor() != 0 || c.GetChecked() || !c.InternalBottomLine() || !c.InternalTopLine() ||
           !c.GetLeftLine() || !c.GetRightLine() || c.GetValueType() != TValueType::vtString ||
           c.GetDigits() != 2 || !c.GetThousandSeparators() || c.GetPasswordChar() != 0 ||
           c.GetMaxLength() != 0 || !c.GetDirectInput() || c.GetLeftFrame() || c.GetTopFrame() ||
           c.GetRightFrame() || c.GetBottomFrame() || c.GetTileGraphic() || c.GetStretch() ||
           c.GetStretchFine() || !c.GetTag().empty() || c.GetVerticalText() || c.GetLeftFrameWidth() != 1 ||
           c.GetTopFrameWidth() != 1 || c.GetRightFrameWidth() != 1 || c.GetBottomFrameWidth() != 1 ||
           c.GetLeftFrameColor() != 0 || c.GetTopFrameColor() != 0 || c.GetRightFrameColor() != 0 ||
           c.GetBottomFrameColor() != 0 || c.GetLeftFrameStyle() != psSolid ||
           c.GetTopFrameStyle() != psSolid || c.GetRightFrameStyle() != psSolid ||
           c.GetBottomFrameStyle() != psSolid || c.GetBiasDirection() != TBiasDirection::bdDown ||
           c.GetBiasWidth() != 1 || c.GetBiasStyle() != psSolid ||
           c.GetVerAlignment() != TVerAlignment::vtaCenter || c.GetTransparentColor() != 0 ||
           c.GetTransparent() || c.GetComboItemHeight() != 13 || c.GetGraphicHorAlignment() != taCenter ||
           c.GetGraphicVerAlignment() != TVerAlignment::vtaCenter || c.GetTextLMargin() != 3 ||
           c.GetTextTMargin() != 2 || c.GetTextRMargin() != 4 || c.GetTextBMargin() != 2 ||
           c.GetGraphicLMargin() != 4 || c.GetGraphicTMargin() != 2 || c.GetGraphicRMargin() != 4 ||
           c.GetGraphicBMargin() != 2 || c.GetImageIndex() != -1 || c.GetCtl3D() || c.GetCursor() != 0 ||
           !c.GetHint().empty() || c.GetItemIndex() != -1 || c.GetIncrement() != 1.0L ||
           c.GetBrushStyle() != bsSolid || !c.GetValueChecked().empty() || !c.GetValueUnChecked().empty() ||
           c.GetFontAngle() != 0 || c.GetTrimZero();
}

}  // namespace kiv
