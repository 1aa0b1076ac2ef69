// The row ranges a sort, a filter and a grouping work on, as the grid keeps
// them: a first and a last row, the last -1 for "down to the last row".
//
// Given as row numbers, a range names rows of data, so it follows them as a
// formula's references do: rows inserted or deleted above it or inside it
// move its ends, at the cost of two comparisons per insertion or deletion.
// Before use the range is cut to the rows the grid has.
#pragma once

#include <algorithm>

namespace kiv {

struct TRowRange {
    int Begin = 0;
    int End = -1;  // -1: the last row, whatever the row count
};

// After Count rows were inserted before row Index: an end at or below Index
// moves down with its row, so rows inserted at the first row of the range
// come before it and rows inserted below its last row after it.
inline TRowRange RowRangeAfterInsert(TRowRange Range, int Index, int Count) {
    if (Count < 1) return Range;
    if (Range.Begin >= Index) Range.Begin += Count;
    if (Range.End != -1 && Range.End >= Index) Range.End += Count;
    return Range;
}

// After row Index was deleted: ends below it move up; a first row deleted
// gives its place to the row after it, a last row to the row before it.
// A range whose only row was deleted is left empty (Begin > End); at the
// top its end cannot be -1, which means the last row, so it reads 1..0.
inline TRowRange RowRangeAfterDelete(TRowRange Range, int Index) {
    if (Range.Begin > Index) --Range.Begin;
    if (Range.End != -1 && Range.End >= Index) {
        if (Range.End == 0) return TRowRange{1, 0};
        --Range.End;
    }
    return Range;
}

// The rows a range covers on a grid of Rows rows: -1 read as the last row,
// both ends cut to the grid.  Begin > End when nothing is left.
inline TRowRange UsedRowRange(TRowRange Range, int Rows) {
    const int last = Rows - 1;
    return TRowRange{std::max(Range.Begin, 0), Range.End == -1 ? last : std::min(Range.End, last)};
}

}  // namespace kiv
