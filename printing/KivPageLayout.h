// What goes where on one printed sheet, apart from any drawing: the band
// rectangles, the centring, the strips of the sheet's pages with their
// bodies, the repeated corner, title and footer rows and columns, and the
// fill rows.  Input is plain numbers (page rectangles and repeat sizes in
// grid print coordinates, band heights in screen pixels, the scales); the
// output is canvas rectangles, each region paired with the grid print
// rectangle it shows.  TKivPrint::DrawPage draws it.
#pragma once

#include <vector>

#include "platform/core/Types.h"

namespace kiv {

// One page rectangle of the sheet.
struct TLayoutPage {
    int Index = 0;  // in the page list
    TRect Page{};   // grid print coordinates
};

struct TPageLayoutInput {
    TRect Target{};  // canvas pixels
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    int Gap = 0;  // canvas pixels between page rectangles of a sheet
    int PageColumns = 1;
    int HorzPageCount = 1;
    int VertPageCount = 1;
    std::vector<TLayoutPage> Pages;  // the sheet's page rectangles, left to right
    std::vector<TRect> BandPages;    // the report's first PageColumns page rectangles
    // Repeats (grid print coordinates); empty when not repeated.
    std::vector<TRect> TitleRowRects;      // per column page
    std::vector<TRect> FooterRowRects;     // per column page
    std::vector<TRect> TitleColumnRects;   // per row page
    std::vector<TRect> FooterColumnRects;  // per row page
    // Band heights in screen pixels (0: no band); the report title only on
    // a record's first sheet.
    int Title = 0, Header = 0, ColumnTitles = 0, Footer = 0, Summary = 0, PageFooter = 0;
    bool HorzAutoCenter = false;
    bool VertAutoCenter = false;
    bool AutoFill = false;
    bool LastSheet = false;  // the sheet holds one of the report's last PageColumns pages
    int DefaultRowHeight = 18;
};

// A region of cells: where it lands and what it shows.
struct TLayoutRegion {
    TRect Area{};    // canvas pixels
    TRect Source{};  // grid print coordinates
    bool Present() const { return Area.Right > Area.Left && Area.Bottom > Area.Top; }
};

struct TLayoutStrip {
    int Index = 0;
    TRect Strip{};         // the whole strip, repeats and fill included
    TLayoutRegion Body;    // the page's own cells
    TRect ColumnTitles{};  // above the strip; empty without column titles
    TLayoutRegion Fill;    // Source: (page left, 0, page right, fill height)
    TLayoutRegion Corner;  // title rows x title columns
    TLayoutRegion TitleRows;
    TLayoutRegion TitleColumns;
    TLayoutRegion FooterRows;
    TLayoutRegion FooterRowsCorner;  // under the title columns
    TLayoutRegion FooterColumns;
    TLayoutRegion FooterColumnsTop;     // above them, beside the title rows
    TLayoutRegion FooterColumnsBottom;  // below them, beside the footer rows
};

struct TPageLayout {
    TRect TitleBand{}, HeaderBand{}, FooterBand{}, SummaryBand{}, PageFooterBand{};
    int FillRows = 0;    // rows of the default height below the last body
    int FillHeight = 0;  // their height on the canvas
    int Top = 0;         // after vertical centring
    int Left = 0;        // the cell area's left after horizontal centring
    std::vector<TLayoutStrip> Strips;
};

TPageLayout LayoutPage(const TPageLayoutInput& In);

}  // namespace kiv
