// TCustomKivGrid: the "Cells" block, the rectangle of cells that travels
// between grids, cell files and the clipboard, and CopyStructure, which moves
// a block inside one grid through it.
//
// Block (little-endian): the five characters "Cells", int32 top, left,
// bottom and right of the source rectangle, then per cell, rows outer, an
// int32 size N and N bytes of the cell's record (TCellInfo::SaveToStream).
// A block shorter than 22 bytes is emptied.
//
//   ---- Writing ----   SaveCellsToStream and SaveSelectionToStream call
//                       writeCellsBlock, which writes what cellsBlockBytes
//                       builds (the clipboard takes those bytes directly)
//   ---- Reading ----   LoadCellsFromStream(_OnlyText) -> loadCellsBlock:
//                       every record is tried on a scratch grid first (a
//                       damaged block changes nothing), then walkCellsBlock
//                       places the records inside one update batch.  The
//                       paste's dry run calls walkCellsBlock alone.
//   ---- CopyStructure ----
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "persistence/CellRecordParts.h"
#include "persistence/CellsBlockLoad.h"
#include "persistence/RecordIO.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

constexpr char kBlockTag[5] = {'C', 'e', 'l', 'l', 's'};
constexpr Int64 kBlockHeaderSize = 21;

Int64 blockRows(const TGridRegion& Bounds) { return Int64(Bounds.LastRow) - Bounds.FirstRow + 1; }
Int64 blockCols(const TGridRegion& Bounds) { return Int64(Bounds.LastCol) - Bounds.FirstCol + 1; }

// Copies the next Size bytes of Stream into Record, at position 0.
void takeRecord(TStream& Stream, std::int32_t Size, TMemoryStream& Record) {
    Record.SetSize(Size);
    Stream.ReadBuffer(Record.Memory(), Size);
    Record.SetPosition(0);
}

// Reads every record of the block after Header on a cell of a scratch grid,
// so that a damaged block raises before the real grid changes: a record
// that does not read, and a block that ends before its rectangle does (the
// writer puts a record, or at least its size, for every cell).
void tryBlockRecords(TStream& Stream, const TGridRegion& Bounds, bool ApplySizes, bool OnlyText) {
    const Int64 rows = blockRows(Bounds), cols = blockCols(Bounds);
    if (rows <= 0 || cols <= 0) return;
    // Each record takes at least its size field: a rectangle the data cannot
    // hold is refused before any record is tried (and without multiplying
    // two counts of up to 2^32).
    const Int64 sizeFields = Stream.Remaining() / 4;
    if (cols > sizeFields || rows > sizeFields / cols) throw EReadError("Stream read error");
    TKivGrid probeGrid(nullptr);
    probeGrid.SetChangeGuard(true);
    // The probe is thrown away unshown: one batch, never closed, spares it the
    // recalculation and the repaint each record's read would otherwise end with.
    probeGrid.BeginUpdate();
    TCellInfo* probe = probeGrid.Cells(0, 0);
    TMemoryStream record;
    TRecordReader r(Stream);
    for (Int64 i = 0, cells = rows * cols; i < cells; ++i) {
        std::int32_t size = 0;
        if (!r.Int32(size) || size > Stream.Remaining()) throw EReadError("Stream read error");
        if (size < 1) continue;
        takeRecord(Stream, size, record);
        if (OnlyText)
            probe->CopyTextFromStream(&record);
        else
            probe->LoadFromStream(&record, ApplySizes);
    }
}

}  // namespace

bool TCustomKivGrid::readCellsBlockHeader(TStream& Stream, TGridRegion& Bounds) {
    char tag[5];
    if (Stream.Read(tag, 5) != 5 || !std::equal(tag, tag + 5, kBlockTag)) return false;
    TRecordReader r(Stream);
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    if (!(r.Int32(top) && r.Int32(left) && r.Int32(bottom) && r.Int32(right))) return false;
    Bounds = TGridRegion{top, left, bottom, right};
    return true;
}

// ---- Writing ----

// The block is built in memory and reaches the stream (or the clipboard) in
// one piece; each record is written in place behind its size, a plain
// cell's taking its column's shared runs (AppendCellRecord).  The room is
// reserved once, from the first record's size with room to spare (a large
// first record, a picture, counts as 1 KB), so a block of a million cells is
// not copied as it grows; reserve that is never written costs no memory.
// The block's pages are not asked to be huge: on a machine whose memory is
// in use, a huge page is compacted for at the fault that wants it, which cost
// a sheet's copy more than the faults it saves.
std::vector<Byte> TCustomKivGrid::cellsBlockBytes(int ARow, int ACol, int RowCount, int ColCount,
                                                  bool ClearNames) {
    std::vector<Byte> bytes(std::begin(kBlockTag), std::end(kBlockTag));
    TRecordWriter w(bytes);
    w.Int32(ARow);
    w.Int32(ACol);
    w.Int32(ARow + RowCount - 1);
    w.Int32(ACol + ColCount - 1);
    constexpr auto header = static_cast<std::size_t>(kBlockHeaderSize);
    const std::size_t cells = static_cast<std::size_t>(RowCount) * static_cast<std::size_t>(ColCount);
    std::vector<TPlainCellParts> plainParts(static_cast<std::size_t>(ColCount));
    for (int row = ARow; row < ARow + RowCount; ++row) {
        for (int col = ACol; col < ACol + ColCount; ++col) {
            TCellInfo* cell = Cells(row, col);
            const std::size_t at = bytes.size();
            w.Int32(0);
            AppendCellRecord(*cell, bytes, &plainParts[static_cast<std::size_t>(col - ACol)]);
            const std::size_t size = bytes.size() - at - 4;
            if (size > INT32_MAX) throw EWriteError("Stream write error");
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<Byte>(size >> (8 * i));
            if (at == header) {
                const std::size_t perCell = std::min<std::size_t>(4 + size + size / 4 + 16, 1024);
                bytes.reserve(header + cells * perCell + 1);
            }
            // Names are unique in a grid: the copy takes the name over.
            if (ClearNames && !cell->GetName().empty()) cell->SetName(WideString());
        }
    }
    if (bytes.size() <= header) bytes.clear();
    return bytes;
}

void TCustomKivGrid::writeCellsBlock(int ARow, int ACol, int RowCount, int ColCount, TStream& Stream,
                                     bool ClearNames) {
    const std::vector<Byte> bytes = cellsBlockBytes(ARow, ACol, RowCount, ColCount, ClearNames);
    Stream.SetSize(0);
    Stream.SetPosition(0);
    Stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    Stream.SetPosition(0);
}

void TCustomKivGrid::SaveCellsToStream(int ARow, int ACol, int RowCount, int ColCount, TStream* Stream) {
    if (!Stream || RowCount < 1 || ColCount < 1) return;
    const Int64 lastRow = Int64(ARow) + RowCount - 1, lastCol = Int64(ACol) + ColCount - 1;
    if (ErrorRowCol(ARow, ACol) || lastRow >= FRows || lastCol >= FCols) return;
    writeCellsBlock(ARow, ACol, RowCount, ColCount, *Stream, false);
}

// Without a selection the focus cell's block is written; an open editor is
// committed first, so the block holds what the user sees.  The clipboard is
// never touched here.
void TCustomKivGrid::SaveSelectionToStream(TStream* Stream) {
    if (!Stream) return;
    if (FSelTop != -1 && FSelLeft != -1 && FSelBottom != -1 && FSelRight != -1) {
        const int top = std::min(FSelTop, FSelBottom), bottom = std::max(FSelTop, FSelBottom);
        const int left = std::min(FSelLeft, FSelRight), right = std::max(FSelLeft, FSelRight);
        SaveCellsToStream(top, left, bottom - top + 1, right - left + 1, Stream);
        return;
    }
    if (FEditorMode) HideEditor();
    if (!ErrorRowCol(FRealRow, FRealCol)) SaveCellsToStream(FRealRow, FRealCol, 1, 1, Stream);
}

// ---- Reading ----

namespace {

// Steps over a record of Size bytes; false when the block ends first.
bool skipRecord(TStream& Stream, std::int32_t Size) {
    if (Size < 1) return true;
    if (Size > Stream.Remaining()) return false;
    Stream.Seek(Size, soCurrent);
    return true;
}

}  // namespace

bool TCustomKivGrid::rowTakesRoom(int Row) const {
    const TRowInfo& info = FRowInfos[static_cast<std::size_t>(Row)];
    return info.Visible && info.Height != 0;
}

bool TCustomKivGrid::colTakesRoom(int Col) const {
    const TKivColumn* column = GetColumns(Col);
    return column && column->GetVisible() && column->GetWidth() != 0;
}

int TCustomKivGrid::walkCellsBlock(TStream& Stream, int ARow, int ACol, const TBlockLoad& Load) {
    TGridRegion bounds;
    if (!readCellsBlockHeader(Stream, bounds)) return 0;
    const Int64 rows = blockRows(bounds), cols = blockCols(bounds);
    if (rows <= 0 || cols <= 0) return 0;
    TRecordReader r(Stream);
    TMemoryStream record;
    int placed = 0;
    Int64 targetRow = ARow;
    for (Int64 blockRow = 0; blockRow < rows; ++blockRow, ++targetRow) {
        const bool rowInside = targetRow < FRows;
        if (Load.VisibleOnly && rowInside) {
            targetRow = GetNextVisibleRow(static_cast<int>(targetRow));
            if (!rowTakesRoom(static_cast<int>(targetRow))) return placed;
        }
        Int64 targetCol = ACol;
        bool restDropped = false;
        for (Int64 blockCol = 0; blockCol < cols; ++blockCol, ++targetCol) {
            std::int32_t size = 0;
            if (!r.Int32(size)) return placed;
            const bool colInside = targetCol < FCols;
            if (restDropped || !rowInside || !colInside) {
                if (!skipRecord(Stream, size)) return placed;
                continue;
            }
            if (Load.VisibleOnly) {
                targetCol = GetNextVisibleCol(static_cast<int>(targetCol));
                // A hidden column takes the rest of its block row with it.
                if (!colTakesRoom(static_cast<int>(targetCol))) {
                    restDropped = true;
                    if (!skipRecord(Stream, size)) return placed;
                    continue;
                }
            }
            if (size < 1) continue;
            if (size > Stream.Remaining()) return placed;
            const int row = static_cast<int>(targetRow), col = static_cast<int>(targetCol);
            if (!FIgnoreReadOnlyOnLoad && InternalCellReadOnly(row, col)) {
                skipRecord(Stream, size);
                continue;
            }
            if (Load.DryRun) return 1;
            takeRecord(Stream, size, record);
            TCellInfo* cell = Cells(row, col);
            if (Load.OnlyText)
                cell->CopyTextFromStream(&record);
            else if (Load.KeepPlain)
                LoadPastedCell(*cell, record, Load.ApplySizes);
            else
                cell->LoadFromStream(&record, Load.ApplySizes);
            if (Load.ClearText) cell->SetText(WideString());
            ++placed;
        }
    }
    return placed;
}

void TCustomKivGrid::loadCellsBlock(TStream& Stream, int ARow, int ACol, const TBlockLoad& Load,
                                    const std::function<void()>& BeforeWalk) {
    if (ErrorRowCol(ARow, ACol) || Stream.GetSize() == 0) return;
    if (FEditorMode) HideEditor();
    const Int64 start = Stream.GetPosition();
    {
        TGridRegion bounds;
        if (!readCellsBlockHeader(Stream, bounds)) return;
        if (!Load.Trusted) tryBlockRecords(Stream, bounds, Load.ApplySizes, Load.OnlyText);
        Stream.SetPosition(start);
    }
    // While the records are applied, text changes neither write fields nor
    // raise events, and the grid repaints once at the end.
    struct TLoadScope {
        TCustomKivGrid& Grid;
        bool SavedGuard;
        explicit TLoadScope(TCustomKivGrid& G) : Grid(G), SavedGuard(G.FChangeGuard) {
            Grid.FChangeGuard = true;
            Grid.FCellsLoading = true;
            Grid.BeginUpdate();
        }
        ~TLoadScope() {
            Grid.FCellsLoading = false;
            Grid.FChangeGuard = SavedGuard;
            try {
                Grid.EndUpdate();
            } catch (const std::exception&) {
                // A recalculation error must not hide the reader's own result.
            }
        }
        TLoadScope(const TLoadScope&) = delete;
        TLoadScope& operator=(const TLoadScope&) = delete;
    };
    {
        TLoadScope scope(*this);
        if (BeforeWalk) BeforeWalk();
        walkCellsBlock(Stream, ARow, ACol, Load);
    }
    if (FShowPagesLine) GetPages();
}

void TCustomKivGrid::LoadCellsFromStream(TStream* Stream, int ARow, int ACol, bool ApplySizes, bool VisibleOnly) {
    if (!Stream) return;
    TBlockLoad load;
    load.ApplySizes = ApplySizes;
    load.VisibleOnly = VisibleOnly;
    loadCellsBlock(*Stream, ARow, ACol, load);
}

// The walk of a pasted block: visible rows and columns only.
void TCustomKivGrid::LoadCellsFromStream_OnlyText(TStream* Stream, int ARow, int ACol) {
    if (!Stream) return;
    TBlockLoad load;
    load.VisibleOnly = true;
    load.OnlyText = true;
    loadCellsBlock(*Stream, ARow, ACol, load);
}

// ---- CopyStructure ----

void TCustomKivGrid::CopyStructure(int SrcRow, int SrcCol, int RowCount, int ColCount, int DstRow, int DstCol,
                                   bool CopyText) {
    if (RowCount <= 0 || ColCount <= 0) return;
    auto inside = [this](Int64 Row, Int64 Col) { return Row < FRows && Col < FCols && !ErrorRowCol(int(Row), int(Col)); };
    if (!inside(SrcRow, SrcCol) || !inside(Int64(SrcRow) + RowCount - 1, Int64(SrcCol) + ColCount - 1)) return;
    if (!inside(DstRow, DstCol) || !inside(Int64(DstRow) + RowCount - 1, Int64(DstCol) + ColCount - 1)) return;
    if (FEditorMode) HideEditor();
    IncUpdateCount();
    try {
        // The whole source is written before anything is loaded, so an
        // overlapping destination copies the source as it was.
        TMemoryStream block;
        writeCellsBlock(SrcRow, SrcCol, RowCount, ColCount, block, true);
        TBlockLoad load;
        load.ApplySizes = true;
        load.ClearText = !CopyText;
        load.Trusted = true;
        loadCellsBlock(block, DstRow, DstCol, load);
    } catch (...) {
        DecUpdateCount();
        throw;
    }
    DecUpdateCount();
    if (FUpdateCount == 0 && IsGridVisible() && HandleAllocated()) {
        SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
        const TRect first = GetCellRect(DstRow, DstCol);
        const TRect last = GetCellRect(DstRow + RowCount - 1, DstCol + ColCount - 1);
        const TRect area{first.Left - 2, first.Top - 2, last.Right + 2, last.Bottom + 2};
        InternalUpdate(GetHandle(), &area, false);
    }
}

}  // namespace kiv
