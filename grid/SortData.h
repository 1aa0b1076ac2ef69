// The records a sort orders: one per sortable row, carrying its key (as text
// and as a number), the direction, the key column, the row it was taken from
// and that row's type.  Grouping points Keys at several keys it keeps; a
// plain sort leaves it empty and uses Text/Value.
//
// A record is one cache line (a sort of a million rows reads them at random
// and makes them all at once), so its texts are views: of a cell's stored
// text, or of a text the one who fills the records keeps while they live.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace kiv {

// One key of a record that sorts on several: like the record's own texts, a
// view of a text kept elsewhere.
struct TSortValue {
    std::u16string_view Text;
    Extended Value = 0;
    bool Asc = true;
    int Col = 0;
};

struct TSortData {
    Extended Value = 0;
    std::u16string_view Text;
    int Col = 0;
    int Row = 0;
    int RowType = 0;  // of the row taken from: data rows sort before group rows
    bool Asc = true;
    std::span<const TSortValue> Keys;
};

// One level of a group column list: its column, direction and whether its groups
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

// Reads a group column list (Cols: the grid's column count); false for an empty
// list, an item whose column is no integer or no column, or a repeated column.
bool ParseGroupColumns(const WideString& Columns, int Cols, std::vector<TGroupLevel>& Levels);

}  // namespace kiv
