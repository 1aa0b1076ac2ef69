// The page-break walks of the print component, apart from any window: given
// the right edges of the grid's columns, the bottoms of its rows with their
// forced-break flags, the printable area of one page column and the repeat
// counts, it answers the column and row breaks and the page rectangles.
//
// The walk in short: page ends are chosen from left to right (top to
// bottom).  A column that crosses the page end either moves to the next page
// (the slack it leaves is at most the space-to-break setting) or is cut at
// the page end; one wider than a page is cut into pieces of exactly a page.
// Repeated title rows (columns) take their room from every page after the
// first; the report title band gives its room back once the first sheet is
// full.  Rows and columns of size zero never start a page.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Types.h"

namespace kiv {

struct TPaginationInput {
    std::vector<int> ColumnRights;  // right edge of every column, from column 0
    std::vector<int> RowBottoms;    // bottom edge of every row, from row 0
    std::vector<bool> RowBreaks;    // forced break before the row (row 0's is ignored)
    int AreaWidth = 0;              // printable area of one page column
    int AreaHeight = 0;
    int HorzSpaceToBreak = 200;
    int VertSpaceToBreak = 200;
    int TitleRows = 0;
    int FooterRows = 0;
    int TitleColumns = 0;
    int FooterColumns = 0;
    int PageColumns = 1;
    int TitleBand = 0;  // height of the report title band, drawn on the first sheet only
    // Asked before every column and row; true stops the walk.
    std::function<bool()> Terminated;
};

struct TPaginationResult {
    std::vector<int> ColumnBreaks;  // starts with 0; HorzPageCount + 1 entries
    std::vector<int> RowBreaks;     // starts with 0; VertPageCount + 1 entries
    std::vector<TRect> Pages;       // row of pages by row of pages, left to right
    int HorzPageCount = 0;
    int VertPageCount = 0;
    int TitleHeight = 0;      // repeated title rows
    int FooterHeight = 0;     // repeated footer rows
    int TitleWidth = 0;       // repeated title columns
    int FooterWidth = 0;      // repeated footer columns
    bool Terminated = false;  // the walk was stopped; the lists are partial
};

class TKivPaginator {
public:
    // Raises Exception with the message-table text for an area below one
    // pixel, and the English messages for repeats that do not fit; nothing
    // is answered then.
    static TPaginationResult Paginate(const TPaginationInput& Input);

    // The exception texts for repeats that do not fit.
    static const char* const TitleRowsTooHigh;
    static const char* const FooterRowsTooHigh;
    static const char* const TitleFooterRowsTooHigh;
    static const char* const TitleColumnsTooLong;
    static const char* const FooterColumnsTooLong;
    static const char* const TitleFooterColumnsTooLong;
};

}  // namespace kiv
