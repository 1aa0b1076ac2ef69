// The cell record written with shared parts: a block of cells takes most of
// a plain cell's record from the first plain cell of its column.
#pragma once

#include <cstddef>
#include <vector>

#include "model/CellInfo.h"
#include "platform/core/Types.h"

namespace kiv {

// The runs of a plain cell's record between its own fields (text, row
// height, formula value, number flag, physical row height), as the first
// plain cell of a column wrote them, one after another.
struct TPlainCellParts {
    std::vector<Byte> Bytes;
    std::vector<std::size_t> Ends;  // where each run ends in Bytes; empty until one cell wrote them
};

// A cell whose record, but for its own fields, is its column's: no attribute
// record, font, item list, picture or rich text of its own, and no bound
// field (whose cells read their mask, type and check from their record).
bool IsPlainCell(const TCellInfo& Cell);

// Appends Cell's record as TCellInfo::AppendRecord does.  With Parts (one
// per column, of the cell's own column and grid) a plain cell copies the
// shared runs from Parts, the first plain cell filling them: the bytes are
// those the cell itself would write.
void AppendCellRecord(TCellInfo& Cell, std::vector<Byte>& Bytes, TPlainCellParts* Parts);

}  // namespace kiv
