// TCustomKivGrid: copy, cut and paste of cells through the clipboard.
//
// A copy puts three formats on an emptied clipboard: "CSV" (UTF-16LE, every
// text quoted, "," between cells, CR LF after each row, no terminator), the
// plain Unicode text (TAB between cells, CR LF after each row, a NUL at the
// end; a text that would not read back as one cell is quoted) and
// "KivGridFormat" (the "Cells" block, then one byte: 0 after a copy, 1 after
// a cut).  See persistence/ClipboardText.h for the quoting.
//
// A cut leaves its cells alone.  It is consumed by the first paste into the
// same grid while the clipboard still holds it, which the clipboard's change
// count tells: that paste resets the source cells to their columns' defaults
// (only when it places at least one cell), places the block and empties the
// clipboard.  Any other paste of it is a paste of a copy.
//
// Paste, at the focus cell, the first rule that applies: a block (when it
// cannot be had, the text beside it as a table, and a message says what was
// left out); an open editor pastes itself; "CSV" present, or a text holding
// TAB: the text as a table; otherwise the text into the focus cell alone.
// Another program's text too large to take in is not pasted: a message says
// so.
//
//   ---- Copy and cut ----
//   ---- Paste ----      pasteBlock (resetCutCell), pasteTable, single cell
#include <algorithm>
#include <memory>
#include <vector>

#include "editing/InplaceEditor.h"
#include "editing/InplaceMemo.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "persistence/CellsBlockLoad.h"
#include "persistence/ClipboardText.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

// ---- Copy and cut ----

namespace {

// The block the last copy or cut of any grid put on the clipboard, as the
// clipboard keeps it: while the clipboard still holds these very bytes, a
// paste knows them to be the grids' own writing.
std::weak_ptr<const std::vector<Byte>>& lastCopiedBlock() {
    static std::weak_ptr<const std::vector<Byte>> block;
    return block;
}

}  // namespace

void TCustomKivGrid::CopyToClipBoard() { putCellsOnClipboard(false); }
void TCustomKivGrid::CutToClipBoard() { putCellsOnClipboard(true); }

void TCustomKivGrid::putCellsOnClipboard(bool Cut) {
    int top, left, bottom, right;
    if (FSelTop != -1 && FSelLeft != -1 && FSelBottom != -1 && FSelRight != -1) {
        top = std::min(FSelTop, FSelBottom), bottom = std::max(FSelTop, FSelBottom);
        left = std::min(FSelLeft, FSelRight), right = std::max(FSelLeft, FSelRight);
        if (ErrorRowCol(top, left) || ErrorRowCol(bottom, right)) return;
    } else if (FEditorMode) {
        // The open editor copies its own selection.
        if (FEditControlType == ectMemo && FMemoEditor)
            FMemoEditor->CopyToClipboard();
        else if (FEditControlType == ectEdit && FEditor)
            FEditor->CopyToClipboard();
        else if (FEditControlType == ectRichEdit && FRichEditor)
            FRichEditor->Perform(WM_COPY, 0, 0);
        return;
    } else {
        if (ErrorRowCol(FRealRow, FRealCol)) return;
        int row = FRealRow, col = FRealCol;
        Cells(row, col);
        // A covered cell copies its merge master alone.
        GetRealRowCol(row, col);
        top = bottom = row;
        left = right = col;
    }

    // The texts are written as the clipboard keeps them, UTF-16LE bytes.
    std::vector<Byte> plain, csv;
    for (int row = top; row <= bottom; ++row) {
        // The texts' room, reserved once from the first row's length (a
        // long first row counts as 8 KB).
        if (row == top + 1) {
            const std::size_t rows = static_cast<std::size_t>(bottom - top + 1);
            const auto room = [rows](std::size_t first) {
                const std::size_t perRow = std::min<std::size_t>(first, 8192);
                return rows * (perRow + perRow / 4) + 2;
            };
            plain.reserve(room(plain.size()));
            csv.reserve(room(csv.size()));
        }
        for (int col = left; col <= right; ++col) {
            WideString text = GetCellText(row, col);
            if (OnGetText) OnGetText(this, row, col, text);
            AppendPlainField(plain, text);
            AppendQuotedText(csv, text);
            if (col < right) {
                AppendClipboardBytes(plain, u"\t");
                AppendClipboardBytes(csv, u",");
            }
        }
        AppendClipboardBytes(plain, u"\r\n");
        AppendClipboardBytes(csv, u"\r\n");
    }
    // The plain text ends in a NUL character.
    plain.push_back(0);
    plain.push_back(0);
    // The block as SaveCellsToStream writes it, without a stream between.
    std::vector<Byte> blockBytes = cellsBlockBytes(top, left, bottom - top + 1, right - left + 1, false);
    if (!blockBytes.empty()) blockBytes.push_back(Cut ? 1 : 0);

    TClipboard& clipboard = Clipboard();
    clipboard.Open();
    clipboard.Clear();
    if (!csv.empty()) clipboard.SetData(FCSVClipboardFormat, std::move(csv));
    clipboard.SetData(CF_UNICODETEXT, std::move(plain));
    if (!blockBytes.empty()) clipboard.SetData(FGridClipboardFormat, std::move(blockBytes));
    lastCopiedBlock() = clipboard.GetSharedData(FGridClipboardFormat);
    clipboard.Close();
    FCutClipboardCount = Cut ? clipboard.GetChangeCount() : 0;
}

// ---- Paste ----

// Every attribute back to what the cell's column gives, or to the fixed
// value a fresh cell has, each through the cell's own setter.
void TCustomKivGrid::resetCutCell(TCellInfo& Cell) {
    const WideString none;
    Cell.SetText(none);
    Cell.SetLeftText(none);
    Cell.SetRightText(none);
    Cell.SetName(none);
    Cell.SetTag(none);
    Cell.SetFieldName(none);
    // Turning the raised look off paints the cell white and its frames:
    // it goes first, so the column's colour and the frame defaults below
    // are what stays.
    Cell.SetCtl3D(false);
    if (const TKivColumn* column = Cell.GetColumn()) {
        const TKivColumn& c = *column;
        Cell.SetMask(c.GetMask());
        Cell.SetReadOnly(c.GetReadOnly());
        Cell.SetAlignment(c.GetAlignment());
        Cell.SetVerAlignment(c.GetVerAlignment());
        Cell.SetBackColor(c.GetBackColor());
        Cell.SetFixCell(c.GetFixCell());
        Cell.SetWordWrap(c.GetWordWrap());
        Cell.SetAutoHeight(c.GetAutoHeight());
        Cell.SetCellType(c.GetCellType());
        Cell.SetGraphicHorAlignment(c.GetGraphicHorAlignment());
        Cell.SetGraphicVerAlignment(c.GetGraphicVerAlignment());
        Cell.SetBiasColor(c.GetBiasColor());
        Cell.SetBiasDirection(c.GetBiasDirection());
        Cell.SetBiasWidth(c.GetBiasWidth());
        Cell.SetBiasStyle(c.GetBiasStyle());
        Cell.SetValueType(c.GetValueType());
        Cell.SetDigits(c.GetDigits());
        Cell.SetThousandSeparators(c.GetThousandSeparators());
        Cell.SetPasswordChar(c.GetPasswordChar());
        Cell.SetMaxLength(c.GetMaxLength());
        Cell.SetDirectInput(c.GetDirectInput());
        Cell.SetTileGraphic(c.GetTileGraphic());
        Cell.SetStretch(c.GetStretch());
        Cell.SetStretchFine(c.GetStretchFine());
        Cell.SetVerticalText(c.GetVerticalText());
        Cell.SetTransparentColor(c.GetTransparentColor());
        Cell.SetTransparent(c.GetTransparent());
        Cell.SetComboItemHeight(static_cast<Word>(c.GetComboItemHeight()));
        Cell.SetGraphicLMargin(c.GetGraphicLMargin());
        Cell.SetGraphicTMargin(c.GetGraphicTMargin());
        Cell.SetGraphicRMargin(c.GetGraphicRMargin());
        Cell.SetGraphicBMargin(c.GetGraphicBMargin());
        Cell.SetTextLMargin(c.GetTextLMargin());
        Cell.SetTextTMargin(c.GetTextTMargin());
        Cell.SetTextRMargin(c.GetTextRMargin());
        Cell.SetTextBMargin(c.GetTextBMargin());
        Cell.SetImageIndex(c.GetImageIndex());
        Cell.SetCursor(c.GetCursor());
        Cell.SetHint(c.GetHint());
        Cell.SetIncrement(c.GetIncrement());
        Cell.SetBrushStyle(c.GetBrushStyle());
        Cell.SetValueChecked(c.GetValueChecked());
        Cell.SetValueUnChecked(c.GetValueUnChecked());
    }
    if (Cell.PeekItems()) Cell.GetItems()->Clear();
    if (Cell.PeekGraphic()) Cell.GetGraphic()->SetGraphic(nullptr);
    if (Cell.PeekFont()) Cell.SetFont(GetFont());
    if (TMemoryStream* rich = Cell.PeekRichText()) rich->Clear();
    Cell.SetRows(1);
    Cell.SetCols(1);
    Cell.SetChecked(false);
    Cell.SetNumber(false);
    Cell.SetTrimZero(false);
    Cell.SetShrinkToFit(false);
    Cell.SetTopLine(true);
    Cell.SetLeftLine(true);
    Cell.SetRightLine(true);
    Cell.SetBottomLine(true);
    Cell.SetLeftFrame(false);
    Cell.SetTopFrame(false);
    Cell.SetRightFrame(false);
    Cell.SetBottomFrame(false);
    Cell.SetLeftFrameWidth(1);
    Cell.SetTopFrameWidth(1);
    Cell.SetRightFrameWidth(1);
    Cell.SetBottomFrameWidth(1);
    Cell.SetLeftFrameColor(0);
    Cell.SetTopFrameColor(0);
    Cell.SetRightFrameColor(0);
    Cell.SetBottomFrameColor(0);
    Cell.SetLeftFrameStyle(psSolid);
    Cell.SetTopFrameStyle(psSolid);
    Cell.SetRightFrameStyle(psSolid);
    Cell.SetBottomFrameStyle(psSolid);
    Cell.SetItemIndex(-1);
    Cell.SetTabNextRow(-1);
    Cell.SetTabNextCol(-1);
    Cell.SetFontAngle(0);
    Cell.SetPrintable(true);
    Cell.SetPrintCurrencyLine(true);
    Cell.SetShowCurrencyLine(true);
    Cell.SetVerticalTextSpace(3);
    Cell.SetDropDownCount(7);
    Cell.SetCharCase(ecNormal);
}

namespace {

// A size as people read it: whole megabytes, or kilobytes below one, or
// bytes below a kilobyte.
WideString sizeText(std::size_t Bytes) {
    if (Bytes >= (std::size_t(1) << 20)) return IntToStr(static_cast<Int64>(Bytes >> 20)) + u" MB";
    if (Bytes >= 1024) return IntToStr(static_cast<Int64>(Bytes >> 10)) + u" KB";
    return IntToStr(static_cast<Int64>(Bytes)) + u" bytes";
}

// Data from another program refused for its size, against the limit it passed.
WideString tooLargeText(std::size_t Limit) {
    return u"larger than this program can take from another program at once (" + sizeText(Limit) + u")";
}

// What the person is told when the block offered could not be pasted:
// RefusedAbove is the limit a block from another program passed, 0 when the
// block could not be read or was damaged; TextPasted, whether its texts were
// pasted instead; TextRefusedAbove, the limit its text passed when that was
// refused for its size too, 0 when there was no text to be read.
WideString blockNotPastedText(std::size_t RefusedAbove, bool TextPasted, std::size_t TextRefusedAbove) {
    const WideString why = RefusedAbove ? u"the copied cells are " + tooLargeText(RefusedAbove)
                                        : WideString(u"the copied cells could not be read");
    if (!TextPasted) {
        if (!TextRefusedAbove) return u"Nothing was pasted: " + why + u", and no text of them could be read.";
        if (TextRefusedAbove == RefusedAbove)
            return u"Nothing was pasted: " + why + u", and so is their text.";
        return u"Nothing was pasted: " + why + u", and their text is " + tooLargeText(TextRefusedAbove) +
               u".";
    }
    return u"Only the texts of the copied cells were pasted: " + why +
           u".  The texts came with their formulas; the cells' formats (fonts, colours, frames, "
           u"alignment, cell types, merged cells, column widths and row heights) were left out.";
}

WideString textNotPastedText(std::size_t RefusedAbove) {
    return u"Nothing was pasted: the copied text is " + tooLargeText(RefusedAbove) + u".";
}

}  // namespace

void TCustomKivGrid::pasteBlock(bool OnlyText) {
    if (FEditorMode) HideEditor();
    TClipboard& clipboard = Clipboard();
    const std::uint64_t seenCount = clipboard.GetChangeCount();
    // A block offered that cannot be had (too large to take from another
    // program, unreadable, damaged): the text offered beside it is pasted as
    // a table, and the person is told what was left out, or that nothing
    // was pasted.  A paste of texts alone asked for nothing more.
    const auto pasteTextInstead = [&](std::size_t refusedAbove) {
        const WideString text = GetClipboardText();
        if (!text.empty()) pasteTable(text);
        if (OnlyText && !text.empty()) return;
        // No text: none offered or unreadable, or refused for its size (the
        // read is the one just made, kept by the clipboard).
        const std::size_t textRefusedAbove =
            text.empty() ? clipboard.ReadData(CF_UNICODETEXT).RefusedAbove : 0;
        MessageBox(blockNotPastedText(refusedAbove, !text.empty(), textRefusedAbove),
                   LoadResString(SErrorCaption), MB_OK | (text.empty() ? MB_ICONERROR : MB_ICONWARNING));
    };
    // The block is read where the clipboard keeps it: a sheet's block runs
    // to hundreds of megabytes.
    const TClipboardData read = clipboard.ReadData(FGridClipboardFormat);
    const std::shared_ptr<const std::vector<Byte>>& data = read.Data;
    if (!data || data->empty()) {
        pasteTextInstead(read.RefusedAbove);
        return;
    }
    const bool cutFlag = data->back() == 1;
    TSharedBytesStream block(data, data->size() - 1);

    // Read-only targets keep their contents while a pasted block is read.
    struct TReadOnlyScope {
        bool& Flag;
        explicit TReadOnlyScope(bool& F) : Flag(F) { Flag = false; }
        ~TReadOnlyScope() { Flag = true; }
        TReadOnlyScope(const TReadOnlyScope&) = delete;
        TReadOnlyScope& operator=(const TReadOnlyScope&) = delete;
    } readOnlyScope(FIgnoreReadOnlyOnLoad);

    // The cut is this grid's own while the clipboard has not changed since.
    bool consumeCut = false;
    TGridRegion source;
    if (cutFlag && FCutClipboardCount != 0 && FCutClipboardCount == seenCount) {
        // A source the grid no longer holds (it shrank) makes this a copy.
        consumeCut = readCellsBlockHeader(block, source) && source.FirstRow >= 0 &&
                     source.FirstRow <= source.LastRow && source.LastRow < FRows && source.FirstCol >= 0 &&
                     source.FirstCol <= source.LastCol && source.LastCol < FCols;
        block.SetPosition(0);
    }
    TBlockLoad load;
    load.ApplySizes = true;
    load.VisibleOnly = true;
    load.OnlyText = OnlyText;
    load.KeepPlain = true;
    // A block a grid of this process wrote is sound: its records are not
    // tried on a scratch grid first.
    load.Trusted = data == lastCopiedBlock().lock();
    if (consumeCut) {
        // Nothing placed, nothing cleared: a dry run of the walk decides.
        TBlockLoad dry = load;
        dry.DryRun = true;
        const int placed = walkCellsBlock(block, FRealRow, FRealCol, dry);
        block.SetPosition(0);
        if (placed == 0) return;
    }
    // Resets the cut's source once the block's records proved sound, so a
    // target overlapping the source ends up holding the block.
    auto clearSource = [this, source] {
        for (int row = source.FirstRow; row <= source.LastRow; ++row)
            for (int col = source.FirstCol; col <= source.LastCol; ++col)
                if (TCellInfo* cell = PeekCell(row, col)) resetCutCell(*cell);
    };
    try {
        loadCellsBlock(block, FRealRow, FRealCol, load,
                       consumeCut ? std::function<void()>(clearSource) : std::function<void()>());
    } catch (const EReadError&) {
        // A damaged block is refused before any cell changes.
        pasteTextInstead(0);
        return;
    }
    if (consumeCut) {
        FCutClipboardCount = 0;
        clipboard.Clear();
    }
}

namespace {

// The position lies under a merged area whose master is another cell.
bool coveredByMerge(const TCustomKivGrid& Grid, int Row, int Col) {
    const TCellInfo* cell = Grid.PeekCell(Row, Col);
    return cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0;
}

}  // namespace

void TCustomKivGrid::pasteTable(const WideString& Text) {
    const TTableText table = SplitTableText(Text);
    const std::size_t lines = table.LineCount();
    const int focusCol = FRealCol;
    WideString field;  // one buffer for every field handed to SetText
    BeginUpdate();
    try {
        int targetRow = FRealRow;
        for (std::size_t line = 0; line < lines && targetRow < FRows; ++line) {
            const std::size_t fields = table.FieldCount(line);
            // The first showing row from the target on, stepping over rows
            // covered by a merge in the focus column unless the line is a
            // single field; the target row itself when there is none.
            int row = targetRow;
            for (int r = targetRow; r < FRows; ++r) {
                if (rowTakesRoom(r) && (fields == 1 || !coveredByMerge(*this, r, focusCol))) {
                    row = r;
                    break;
                }
            }
            if (!rowTakesRoom(row)) break;
            int targetCol = focusCol;
            for (std::size_t f = 0; f < fields && targetCol < FCols; ++f) {
                int col = targetCol;
                for (int c = targetCol; c < FCols; ++c) {
                    if (colTakesRoom(c) && (lines == 1 || !coveredByMerge(*this, row, c))) {
                        col = c;
                        break;
                    }
                }
                // A hidden column drops the rest of the line.
                if (!colTakesRoom(col)) break;
                if (!InternalCellReadOnly(row, col)) {
                    field.assign(table.Field(line, f));
                    Cells(row, col)->SetText(field);
                }
                targetCol = col + 1;
            }
            targetRow = row + 1;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCustomKivGrid::PasteFromClipBoard(bool OnlyText) {
    if (!hasFocusCell() || ErrorRowCol(FRealRow, FRealCol) || !FOptions.Contains(kgoEditing)) return;
    TClipboard& clipboard = Clipboard();
    if (clipboard.HasFormat(FGridClipboardFormat)) {
        pasteBlock(OnlyText);
        return;
    }
    if (FEditorMode) {
        if (FEditControlType == ectMemo && FMemoEditor)
            FMemoEditor->PasteFromClipboard();
        else if (FEditControlType == ectEdit && FEditor)
            FEditor->PasteFromClipboard();
        else if (FEditControlType == ectRichEdit && FRichEditor)
            FRichEditor->Perform(WM_PASTE, 0, 0);
        return;
    }
    const bool hasText = clipboard.HasFormat(CF_TEXT) || clipboard.HasFormat(CF_UNICODETEXT);
    const WideString text = hasText ? GetClipboardText() : WideString();
    // Another program's text too large to take in is not pasted as nothing.
    if (hasText && text.empty()) {
        if (const std::size_t limit = clipboard.ReadData(CF_UNICODETEXT).RefusedAbove) {
            MessageBox(textNotPastedText(limit), LoadResString(SErrorCaption), MB_OK | MB_ICONERROR);
            return;
        }
    }
    if (clipboard.HasFormat(FCSVClipboardFormat) || text.find(u'\t') != WideString::npos) {
        pasteTable(text);
        return;
    }
    // One cell takes the whole text, line breaks included.
    const int row = FRealRow, col = FRealCol;
    if (InternalCellReadOnly(row, col)) return;
    const TCellInfo* existing = PeekCell(row, col);
    if ((existing ? existing->GetCellType() : GetCellType(row, col)) == ctRichEdit) {
        TCellInfo* cell = Cells(row, col);
        cell->PasteFromClipboard();
        RefreshCell(cell);
        return;
    }
    if (hasText) Cells(row, col)->SetText(text);
}

}  // namespace kiv
