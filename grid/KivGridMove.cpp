// TCustomKivGrid: moving a block of columns or rows to another place, with
// their cells, column objects or row records, merges and the formula
// references that point into the moved area.
//
//   ---- Validation ----      moveRefused: the order every move checks in
//   ---- Merges ----          ResetColOfMergeCell / ResetRowOfMergeCell cut
//                             the merges straddling an edge; cutForMove
//   ---- Formulas ----        rewriteMovedReferences maps every label through
//                             GetToNewCol / GetToNewRow with the range rules
//   ---- MoveCol ----
//   ---- MoveRow ----
//
// A move is the block taken out and put back in at the landing place.  Both
// moves first cut every merge at the block's edges, as a deletion of the
// block would, and then at the landing place counted without the block, so
// that each merge lies wholly inside the block or wholly on one side of the
// landing place and stays one rectangle when the cells travel; the cover
// marks come off before the cells travel and CalMergeCell puts them back at
// the new places.
#include <algorithm>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Utils.h"
#include "platform/windows/Messages.h"

namespace kiv {

// ---- Validation ----

namespace {

// The outcome of the checks shared by both moves: 1 nothing to do (success),
// 0 refused, -1 go on.
int moveCheck(int From, int Count, int To, int Limit, bool Grouped) {
    if (From == To) return 1;
    if (Count < 1) return 0;
    const long long last = static_cast<long long>(From) + Count - 1;
    if (To >= From && To <= last) return 0;
    if (From < 0 || From >= Limit || last >= Limit || To < 0 || To >= Limit) return 0;
    // Moved rows break an outline, and a column move cuts the header merges:
    // a grouped grid moves nothing (grouping itself moves its columns before
    // it sets the flag).
    if (Grouped) return 0;
    return -1;
}

}  // namespace

// The bar back to 0, its origin applied, so the first scrollable column
// (row) is the left column (top row).
void TCustomKivGrid::scrollToStart(TScrollBarKind Kind) {
    if (!HandleAllocated()) return;
    SetPosition(0, Kind);
    SendMessage(GetHandle(), Kind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL, 255, 0);
}

// ---- Merges ----

void TCustomKivGrid::ResetColOfMergeCell(int Col, int) { splitAtEdge(Col, FCols, 0, true); }
void TCustomKivGrid::ResetRowOfMergeCell(int Row, int) { splitAtEdge(Row, FRows, 0, false); }

// The cuts before the block travels.  The landing place, counted without the
// block, is where its first column (row) will stand.
void TCustomKivGrid::cutForMove(int From, int Count, int To, bool Horizontal) {
    cutMerges(From, Count, Horizontal);
    splitAtEdge(To < From ? To : To - Count + 1, From, Count, Horizontal);
}

// ---- Formulas ----

WideString TCustomKivGrid::rewriteMovedReferences(const WideString& Body, int From, int Count, int To,
                                                  bool Columns) const {
    const TFormulaScan scan = ScanFormula(Body);
    const auto mapped = [&](int index) {
        GetToNewCol(From, Count, To, index);
        return index;
    };
    // One end of a range: where it goes, given its partner at the other end.
    const auto rangeEnd = [&](int end, int partner) {
        const int m = mapped(end);
        if (partner == end) return m;
        const int mp = mapped(partner);
        if (end < partner) return (m + partner - end == mp || m <= partner) ? m : end;
        return (mp + end - partner == m || m >= partner) ? m : end;
    };

    WideString result;
    result.reserve(Body.size() + 4);
    std::size_t at = 0;
    const auto put = [&](std::size_t start, std::size_t length, int row, int col) {
        result.append(Body, at, start - at);
        result += GetCellLabel(row, col);
        at = start + length;
    };
    for (const TFormulaPiece& piece : scan.Pieces) {
        if (piece.Kind == TFormulaPieceKind::Label) {
            if (piece.Row < 0) continue;  // row 0 written: no cell to follow
            if (Columns)
                put(piece.Start, piece.Length, piece.Row, mapped(piece.Col));
            else
                put(piece.Start, piece.Length, mapped(piece.Row), piece.Col);
        } else if (piece.Kind == TFormulaPieceKind::Range) {
            const auto partOf = [&](int k) -> const TFormulaLabel& {
                return scan.Parts[static_cast<std::size_t>(piece.FirstPart + k)];
            };
            std::vector<int> ends(static_cast<std::size_t>(piece.PartCount));
            bool written0 = false;
            for (int k = 0; k < piece.PartCount; ++k) {
                const TFormulaLabel& part = partOf(k);
                if (part.Row < 0) written0 = true;
                const int partnerK = k > 0 ? k - 1 : (piece.PartCount > 1 ? 1 : 0);
                const TFormulaLabel& partner = partOf(partnerK);
                ends[static_cast<std::size_t>(k)] =
                    Columns ? rangeEnd(part.Col, partner.Col) : rangeEnd(part.Row, partner.Row);
            }
            if (written0) continue;
            // A range is never turned inside out: when the rules would cross
            // its ends, it keeps naming what it named.
            bool crossed = false;
            for (int k = 1; k < piece.PartCount; ++k) {
                const int before = Columns ? partOf(k - 1).Col : partOf(k - 1).Row;
                const int now = Columns ? partOf(k).Col : partOf(k).Row;
                const int b = ends[static_cast<std::size_t>(k - 1)], n = ends[static_cast<std::size_t>(k)];
                if ((before <= now) != (b <= n)) crossed = true;
            }
            for (int k = 0; k < piece.PartCount; ++k) {
                const TFormulaLabel& part = partOf(k);
                const int end = crossed ? (Columns ? part.Col : part.Row) : ends[static_cast<std::size_t>(k)];
                if (Columns)
                    put(part.Start, part.Length, part.Row, end);
                else
                    put(part.Start, part.Length, end, part.Col);
            }
        }
    }
    result.append(Body, at, Body.size() - at);
    return result;
}

void TCustomKivGrid::rewriteFormulasAfterMove(int From, int Count, int To, bool Columns) {
    for (int i = FFormulaCells->GetCount() - 1; i >= 0; --i) {
        auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
        if (!cell || cell->GetCellType() == ctRichEdit) continue;
        const WideString& text = cell->GetStoredText();
        if (!IsFormulaText(text)) continue;
        const WideString rewritten =
            WideString(1, u'=').append(rewriteMovedReferences(text.substr(1), From, Count, To, Columns));
        if (rewritten != text) cell->SetStoredText(rewritten);
    }
    // Cells and references have both moved: the dependant index is rebuilt whole.
    rebuildFormulaRefs();
    UpdateFormula(false);
}

// ---- MoveCol ----

bool TCustomKivGrid::MoveCol(int From, int Count, int To) {
    const int check = moveCheck(From, Count, To, FRows > 0 ? FCols : 0, FGrouped);
    if (check >= 0) return check == 1;
    if (FEditorMode) HideEditor();

    const int sorted = FSortingColIndex;
    const bool towardsStart = To < From;
    const int first = std::min(From, To), last = std::max(From + Count - 1, To);
    BeginUpdate();
    try {
        cutForMove(From, Count, To, true);
        RestoreDraw();

        // The block and the columns it passes change places: a rotation of
        // columns first..last in every row, which is what the adjacent
        // exchanges of one column at a time come to.
        const int middle = towardsStart ? From : From + Count;
        std::vector<TCellInfo*> row(static_cast<std::size_t>(last - first + 1));
        for (int r = 0; r < FRows; ++r) {
            const int base = r * FCols;
            for (int c = first; c <= last; ++c)
                row[static_cast<std::size_t>(c - first)] = FCellList->Get(base + c);
            std::rotate(row.begin(), row.begin() + (middle - first), row.end());
            for (int c = first; c <= last; ++c) {
                TCellInfo* cell = row[static_cast<std::size_t>(c - first)];
                FCellList->Put(base + c, cell);
                if (cell) cell->SetCol(c);
            }
        }
        std::vector<void*> columns(static_cast<std::size_t>(last - first + 1));
        for (int c = first; c <= last; ++c)
            columns[static_cast<std::size_t>(c - first)] = FColumnList->Get(c);
        std::rotate(columns.begin(), columns.begin() + (middle - first), columns.end());
        for (int c = first; c <= last; ++c) {
            FColumnList->Put(c, columns[static_cast<std::size_t>(c - first)]);
            static_cast<TKivColumn*>(columns[static_cast<std::size_t>(c - first)])->SetColIndex(c);
        }

        CalTotalWH(2, towardsStart ? 0 : From);
        scrollToStart(sbHorizontal);
        CalViewRegion();
        if (FShowPagesLine) GetPages();

        // The sort arrow follows its column.
        if (sorted >= 0) {
            int moved = sorted;
            GetToNewCol(From, Count, To, moved);
            FSortingColIndex = moved;
        }
        UpdatePanel(2);

        // Frames: the edges where neighbours changed, on the cells made.
        const int outside = towardsStart ? To + Count - 1 : To - Count + 1;
        for (int r = 0; r < FRows; ++r)
            for (int c : {first, last, outside}) ResetCellFrame(MadeCell(r, c));
        if (FRows > 0)
            for (int c = first; c <= last; ++c) {
                ResetCellFrame(MadeCell(0, c));
                ResetCellFrame(MadeCell(FRows - 1, c));
            }

        CalMergeCell();
        rewriteFormulasAfterMove(From, Count, To, true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    if (OnColMoved) OnColMoved(this, From);
    if (FDesignerGrid && DataLinkActive()) FDataLayoutSet = true;
    return true;
}

// ---- MoveRow ----

bool TCustomKivGrid::MoveRow(int From, int Count, int To) {
    const int check = moveCheck(From, Count, To, FCols > 0 ? FRows : 0, FGrouped);
    if (check >= 0) return check == 1;
    if (FEditorMode) HideEditor();

    const bool towardsStart = To < From;
    const int first = std::min(From, To), last = std::max(From + Count - 1, To);
    if (DataLinkActive() && DataSetHasRecords()) {
        numberDataRows();
        FRowsNumbered = true;
        // Title or footer rows taking part end those bands (the data set is not read again).
        if (FTitleRows > From || FTitleRows > To) FTitleRows = 0;
        if (FRows - FFooterRows <= From || FRows - FFooterRows <= To) FFooterRows = 0;
    }
    BeginUpdate();
    try {
        cutForMove(From, Count, To, false);
        RestoreDraw();

        // The block copy: rows first..last rotate, records and cell slots alike.
        const int middle = towardsStart ? From : From + Count;
        std::rotate(FRowInfos.begin() + first, FRowInfos.begin() + middle, FRowInfos.begin() + last + 1);
        {
            // Freed before the merges are marked again, which index the areas anew.
            std::vector<TCellInfo*> slots(static_cast<std::size_t>(last - first + 1) * FCols);
            for (std::size_t i = 0; i < slots.size(); ++i)
                slots[i] = FCellList->Get(first * FCols + static_cast<int>(i));
            std::rotate(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(middle - first) * FCols,
                        slots.end());
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const int index = first * FCols + static_cast<int>(i);
                FCellList->Put(index, slots[i]);
                if (slots[i]) slots[i]->SetRow(index / FCols);
            }
        }

        const int outside = towardsStart ? To + Count - 1 : To - Count + 1;
        for (int c = 0; c < FCols; ++c)
            for (int r : {first, last, outside}) ResetCellFrame(MadeCell(r, c));
        if (FCols > 0)
            for (int r = first; r <= last; ++r) {
                ResetCellFrame(MadeCell(r, 0));
                ResetCellFrame(MadeCell(r, FCols - 1));
            }

        CalMergeCell();
        CalTotalWH(1, first);
        scrollToStart(sbVertical);
        CalViewRegion();
        if (FShowPagesLine) GetPages();

        rewriteFormulasAfterMove(From, Count, To, false);
        // The rows no longer follow a sort.
        FSortingColIndex = -1;
        UpdatePanel(2);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    if (OnRowMoved) OnRowMoved(this, From);
    return true;
}

}  // namespace kiv
