// The records a sort orders: one per sortable row, carrying its key (as text
// and as a number), the direction, the key column, the row it was taken from
// and a copy of that row's record.  Grouping fills Keys with several keys; a
// plain sort leaves it empty and uses Text/Value.
#pragma once

#include <vector>

#include "grid/GridTypes.h"
#include "platform/core/Types.h"

namespace kiv {

struct TSortValue {
    WideString Text;
    Extended Value = 0;
    bool Asc = true;
    int Col = 0;
};

struct TSortData {
    std::vector<TSortValue> Keys;
    WideString Text;
    Extended Value = 0;
    bool Asc = true;
    int Col = 0;
    int Row = 0;
    TRowInfo RowInfo;
};

// One level of a group spec: its column, direction and whether its groups
// get footer rows.
struct TGroupLevel {
    int Col = 0;
    bool Asc = true;
    bool Footer = true;
};

// The summary of a group's data rows that fixed footer values are made from.
struct TFooterFormulaData {
    int Count = 0;
    Extended Sum = 0;
};

// Reads a group spec (Cols: the grid's column count); false for an empty
// spec, an item whose column is no integer or no column, or a repeated column.
bool ParseGroupSpec(const WideString& Spec, int Cols, std::vector<TGroupLevel>& Levels);

}  // namespace kiv
