// TKivPrint: pagination.  The component measures the printable area of one
// page column, feeds the grid's edges to the window-free walks of
// TKivPaginator, keeps the page list with its repeat lists, and numbers the
// sheets across the application's data records.
//
//   ---- Area ----        GetPrintArea (paper, margins, page gaps, bands)
//   ---- Pages ----       GetKivGridPages, paginateInto, GetPagesRect
//   ---- Records ----     GetPageCount, InitRecord, the page map
//   ---- Regions ----     CalPrintViewRegion on the print rectangles
//   ---- Bands ----       band heights, GetTextHeight
//   ---- Scales ----      Line_Scale, the physical page in screen pixels
#include <algorithm>
#include <cmath>
#include <limits>

#include "grid/KivGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPaginator.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// Restores a flag on every exit.
class FlagRestore {
public:
    // Saves the flag's current value before overwriting it, so the destructor can put back
    // whatever was there even when scopes nest.
    FlagRestore(bool& Flag, bool Value) : FFlag(Flag), FOld(Flag) { FFlag = Value; }
    ~FlagRestore() { FFlag = FOld; }
    FlagRestore(const FlagRestore&) = delete;
    FlagRestore& operator=(const FlagRestore&) = delete;

private:
    // Refers to the caller's flag, so the guard must not outlive it; copying is deleted so that
    // only one guard restores it.
    bool& FFlag;
    bool FOld;
};

}  // namespace

// ---- Area ----

int TKivPrint::bandsHeight() {
    // Measures the bands at screen size: with FPrinting false, GetTextHeight takes its 96-dpi
    // branch, and the old value comes back on return or on an exception.
    FlagRestore notPrinting(FPrinting, false);
    int bands = GetTitleHeight() + GetPageHeaderHeight() + GetFooterHeight() + GetSummayHeight() +
                GetPageFooterHeight();
    // Only a plain grid adds its own print title to the bands.
    if (FKivGrid && FKivGrid->GetGridType() == gtGrid) bands += FKivGrid->GetPrintTitleHeight();
    return bands;
}

TRect TKivPrint::GetPrintArea() {
    // A column count below 1 is raised to 1 before it is used as a divisor.
    if (FPageColumns < 1) FPageColumns = 1;
    SettingPrinter();
    // Splits the printable width between the page columns after taking off the side margins and
    // one 5 mm gap between each pair of columns. With 4800 printer pixels, 400 of margins, two
    // columns and a gap worth 100, each column gets (4800 - 400 - 100) / 2 = 2150.
    const Int64 width =
        (PrinterWidth() - XmmToPrinterPixel(FPageMargins.GetLeft() + FPageMargins.GetRight()) -
         static_cast<Int64>(FPageColumns - 1) * XmmToPrinterPixel(5)) /
        FPageColumns;
    const Int64 height =
        PrinterHeight() - YmmToPrinterPixel(FPageMargins.GetTop() + FPageMargins.GetBottom());
    const int bands = bandsHeight();
    HDC dc = ConvertDC();
    const double sx = ScalX(dc);
    const double sy = ScalY(dc);
    const Int64 right = RoundHalfAway(static_cast<Extended>(width) / sx);
    const Int64 bottom =
        RoundHalfAway(static_cast<Extended>(height - RoundHalfAway(static_cast<Extended>(sy) * bands)) / sy);
    // Printer sizes are worked in Int64 and then clamped into int, so a very large page cannot
    // wrap the rectangle's edges.
    auto clampInt = [](Int64 v) {
        return static_cast<int>(
            std::clamp<Int64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return TRect{0, 0, clampInt(right), clampInt(bottom)};
}

// ---- Pages ----

int TKivPrint::paginateInto(const TRect& Area, std::vector<TRect>& List, bool Keep) {
    // The list is emptied first, so a missing grid or a stopped walk leaves no stale pages behind.
    List.clear();
    if (!FKivGrid) return 0;
    TCustomKivGrid& grid = *FKivGrid;
    TPaginationInput in;
    in.AreaWidth = Area.Right - Area.Left;
    in.AreaHeight = Area.Bottom - Area.Top;
    // The area is checked before the grid is read.
    if (in.AreaWidth < 1 || in.AreaHeight < 1) TKivPaginator::Paginate(in);
    const int cols = grid.GetCols();
    const int rows = grid.GetRows();
    in.ColumnRights.reserve(static_cast<size_t>(std::max(cols, 0)));
    // Column edges are read from row 0 and row edges from column 0. Edges grow with the index, so
    // only one row and one column of print rectangles are needed.
    for (int c = 0; c < cols; ++c) in.ColumnRights.push_back(grid.GetCellPrintRect(0, c).Right);
    in.RowBottoms.reserve(static_cast<size_t>(std::max(rows, 0)));
    in.RowBreaks.assign(static_cast<size_t>(std::max(rows, 0)), false);
    for (int r = 0; r < rows; ++r) {
        in.RowBottoms.push_back(grid.GetCellPrintRect(r, 0).Bottom);
        // Row 0 is never asked for a break, and without an OnGetPageBreak handler every flag stays
        // false.
        if (r > 0 && grid.OnGetPageBreak) {
            bool toBreak = false;
            grid.OnGetPageBreak(&grid, r, toBreak);
            in.RowBreaks[static_cast<size_t>(r)] = toBreak;
        }
    }
    in.HorzSpaceToBreak = FHorzSpaceToBreak;
    in.VertSpaceToBreak = FVertSpaceToBreak;
    in.TitleRows = FTitleRows;
    in.FooterRows = FFooterRows;
    in.TitleColumns = FTitleColumns;
    in.FooterColumns = FFooterColumns;
    in.PageColumns = std::max(1, FPageColumns);
    in.TitleBand = GetTitleHeight();
    // The paginator polls this between steps, so a print job can be cancelled partway through a
    // long walk.
    in.Terminated = [this] { return Terminated; };
    TPaginationResult result = TKivPaginator::Paginate(in);
    if (result.Terminated) {
        // A cancelled walk asks for pagination again and counts no pages.
        FNeedPaginate = true;
        return 0;
    }
    // Pages come row-major: the page in column c of row page r is at index r * hc + c.
    List = std::move(result.Pages);
    // Only a kept walk updates the stored page counts and repeat lists. GetPagesRect passes false,
    // which leaves them as they were.
    if (Keep) {
        FHorzPageCount = result.HorzPageCount;
        FVertPageCount = result.VertPageCount;
        // The repeated parts, cut to every column page (rows) or row page
        // (columns) of the pages just found.
        FTitleRowRects.clear();
        FFooterRowRects.clear();
        FTitleColumnRects.clear();
        FFooterColumnRects.clear();
        const int hc = FHorzPageCount, vc = FVertPageCount;
        if (hc > 0 && vc > 0) {
            // Footer rows are placed at a fixed height from the grid's inner print height, not
            // under each page's own bottom.
            const int printableHeight = grid.GetInnerPrintHeight() - result.FooterHeight;
            const int printableWidth = grid.GetInnerPrintWidth() - result.FooterWidth;
            for (int c = 0; c < hc; ++c) {
                // Title and footer rows repeat over each column page. They take their horizontal
                // span from the first and the last row page of that column.
                const TRect& first = List[static_cast<size_t>(c)];
                const TRect& last = List[static_cast<size_t>((vc - 1) * hc + c)];
                if (FTitleRows > 0)
                    FTitleRowRects.push_back(
                        TRect{first.Left, first.Top, first.Right, first.Top + result.TitleHeight});
                if (FFooterRows > 0)
                    FFooterRowRects.push_back(
                        TRect{last.Left, printableHeight, last.Right, printableHeight + result.FooterHeight});
            }
            for (int r = 0; r < vc; ++r) {
                // Title and footer columns repeat over each row page. They take their vertical
                // span from the first and the last page of that row.
                const TRect& first = List[static_cast<size_t>(r * hc)];
                const TRect& last = List[static_cast<size_t>(r * hc + hc - 1)];
                if (FTitleColumns > 0)
                    FTitleColumnRects.push_back(
                        TRect{first.Left, first.Top, first.Left + result.TitleWidth, first.Bottom});
                if (FFooterColumns > 0)
                    FFooterColumnRects.push_back(
                        TRect{printableWidth, last.Top, printableWidth + result.FooterWidth, last.Bottom});
            }
        }
    }
    // Answers how many pages lie across, or 0 when there is no grid or the walk was cancelled.
    return result.HorzPageCount;
}

int TKivPrint::GetKivGridPages(std::vector<TRect>& List, const TRect& Area) {
    return paginateInto(Area, List, true);
}

int TKivPrint::GetPagesRect(TObjList* PageList) {
    if (!FKivGrid || !PageList) return 0;
    const int rows = FKivGrid->GetRows(), cols = FKivGrid->GetCols();
    // Repeat counts are cut down to the grid's size before pagination, so they can never ask for
    // more rows or columns than exist.
    FTitleRows = std::min(FTitleRows, rows);
    FFooterRows = std::min(FFooterRows, rows);
    FTitleColumns = std::min(FTitleColumns, cols);
    FFooterColumns = std::min(FFooterColumns, cols);
    std::vector<TRect> pages;
    // Paginates without keeping anything, so the stored counts and repeat lists used for printing
    // stay unchanged.
    const int across = paginateInto(GetPrintArea(), pages, false);
    for (const TRect& page : pages) AddPageRect(*PageList, page);
    return across;
}

// ---- Records ----

const TPageMapEntry* TKivPrint::GetPageMapEntry(int Sheet) const {
    // Sheet numbers start at 1. Numbers outside 1..FPageMap.size() give nullptr.
    if (Sheet < 1 || Sheet > static_cast<int>(FPageMap.size())) return nullptr;
    return &FPageMap[static_cast<size_t>(Sheet - 1)];
}

int TKivPrint::GetPageCount() {
    if (FPageColumns < 1) FPageColumns = 1;
    // The cached total is answered until something sets FNeedPaginate again.
    if (!FNeedPaginate) return FTotalPages;
    FNeedPaginate = false;
    SettingPrinter();
    if (FKivGrid) {
        const int rows = FKivGrid->GetRows(), cols = FKivGrid->GetCols();
        FTitleRows = std::min(FTitleRows, rows);
        FFooterRows = std::min(FFooterRows, rows);
        FTitleColumns = std::min(FTitleColumns, cols);
        FFooterColumns = std::min(FFooterColumns, cols);
    }
    FTotalPages = 0;
    FPageMap.clear();
    // Resetting the current record makes InitRecord load a record on its first call.
    FCurrentRecord = -1;
    // Records are used only when both events are set. Otherwise a single pass with recordCount 1
    // paginates the grid as it stands.
    const bool records = OnGetRecordCount && OnPrintRecord;
    int recordCount = 1;
    try {
        if (records) OnGetRecordCount(this, recordCount);
        for (int record = 0; record < recordCount; ++record) {
            if (records) OnPrintRecord(this, record);
            const TRect area = GetPrintArea();
            GetKivGridPages(FPages, area);
            if (FNeedPaginate) break;  // stopped by Terminated
            // Sheets are the pages rounded up to whole rows of page columns. Seven pages in two
            // columns give (7 + 1) / 2 = 4 sheets.
            const int sheets = static_cast<int>((FPages.size() + static_cast<size_t>(FPageColumns) - 1) /
                                                static_cast<size_t>(FPageColumns));
            FTotalPages += sheets;
            // Each record gets sheets numbered from 1, together with its sheet count, so a global
            // sheet number can be mapped back to its record.
            for (int sheet = 1; sheet <= sheets; ++sheet)
                FPageMap.push_back(TPageMapEntry{record, sheet, sheets});
        }
    } catch (...) {
        // A failed pagination counts no sheets and is tried again next time,
        // so it never passes for an empty report.
        FTotalPages = 0;
        FPageMap.clear();
        FPages.clear();
        FNeedPaginate = true;
        throw;
    }
    return FTotalPages;
}

// Turns the global Sheet into the sheet within its record and sets Count to that record's sheet
// count. Both are left unchanged when records are off or the sheet is unknown.
void TKivPrint::InitRecord(int& Sheet, int& Count) {
    if (!OnGetRecordCount || !OnPrintRecord) return;
    const TPageMapEntry* entry = GetPageMapEntry(Sheet);
    if (!entry) return;
    const TPageMapEntry found = *entry;
    // The record is loaded and paginated again only when it changes, so the sheets of one record
    // reuse FPages.
    if (found.Record != FCurrentRecord) {
        FCurrentRecord = found.Record;
        OnPrintRecord(this, found.Record);
        GetKivGridPages(FPages, GetPrintArea());
    }
    Sheet = found.Sheet;
    Count = found.Sheets;
}

// ---- Regions ----

TRect TKivPrint::CalPrintViewRegion(int ExtentX, int ExtentY, int OffsetX, int OffsetY) {
    if (!FKivGrid) return TRect{};
    const TCustomKivGrid& grid = *FKivGrid;
    const int rows = grid.GetRows(), cols = grid.GetCols();
    // An empty grid gives an empty rectangle.
    if (rows <= 0 || cols <= 0) return TRect{};
    // The first index in [Low, Count) whose far edge passes Limit (edges
    // only grow), Count when none does.
    auto firstPast = [](int Low, int Count, auto Far, int Limit, bool OrEqual) {
        int lo = Low, hi = Count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int edge = Far(mid);
            // OrEqual decides whether an edge lying exactly on Limit counts as passing it.
            if (OrEqual ? edge >= Limit : edge > Limit)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    auto bottom = [&](int r) { return grid.GetCellPrintRect(r, 0).Bottom; };
    auto right = [&](int c) { return grid.GetCellPrintRect(0, c).Right; };
    // The first row is the first one whose bottom lies strictly below OffsetY, and the last row is
    // the first one whose bottom reaches OffsetY + ExtentY. With bottoms 20, 40, 60, 80, offset 40
    // and extent 30, rows 2 to 3 are chosen.
    const int firstRow = std::min(firstPast(0, rows, bottom, OffsetY, false), rows - 1);
    const int firstCol = std::min(firstPast(0, cols, right, OffsetX, false), cols - 1);
    int lastRow = firstPast(firstRow, rows, bottom, OffsetY + ExtentY, true);
    int lastCol = firstPast(firstCol, cols, right, OffsetX + ExtentX, true);
    if (lastRow >= rows) lastRow = rows - 1;
    if (lastCol >= cols) lastCol = cols - 1;
    // The rectangle holds indices, not coordinates: Left and Top are the first row and column,
    // Right and Bottom the last.
    return TRect{firstRow, firstCol, lastRow, lastCol};
}

// ---- Bands ----

int TKivPrint::GetTextHeight(const WideString& Text, const TFont* Font) {
    // With no grid, no text or no font, the height is 0.
    if (!FKivGrid || Text.empty() || !Font) return 0;
    TBitmap scratch;
    scratch.SetWidth(1);
    scratch.SetHeight(1);
    TCanvas* canvas = scratch.Canvas();
    TFont& font = *canvas->GetFont();
    font.Assign(*Font);
    if (!FPrinting) {
        // Off the printer, the point size becomes a pixel height at 96 dpi times FScaleY. Size 10
        // at scale 1 gives 13.33, rounded to 13; at other scales the value is truncated. The
        // height is negative, so it sets the character height rather than the cell height.
        const double height = font.GetSize() * 96.0 / 72.0 * FScaleY;
        font.SetHeight(-static_cast<int>(FScaleY == 1.0 ? RoundHalfAway(height) : std::trunc(height)));
    }
    HFONT zoomed = CreateZoomFont(canvas, &font, FKivGrid->GetZoom());
    font.SetHandle(zoomed);
    DeleteObject(zoomed);
    int total = 0;
    // Each line of text adds its own height plus 2.
    for (const WideString& line : PrintTextLines(Text)) total += canvas->TextHeight(line) + 2;
    return total;
}

namespace {

// A height below 1 counts as 0, so an empty part never pulls the band's maximum under zero.
int atLeastOne(int Height) { return Height < 1 ? 0 : Height; }

}  // namespace

int TKivPrint::GetTitleHeight() {
    // A title without text takes no space. Otherwise it gets 10 of padding.
    if (FReportTitle.GetText().empty()) return 0;
    return GetTextHeight(FReportTitle.GetText(), &FReportTitle.GetFont()) + 10;
}

int TKivPrint::GetPageHeaderHeight() {
    const TPageHeaderParams& h = FPageHeader;
    if (h.GetText().empty() && h.GetLeftText().empty() && h.GetMiddleText().empty() &&
        h.GetRightText().empty())
        return 0;
    const TFont* detail = &h.GetDetailFont();
    int height = std::max({atLeastOne(GetTextHeight(h.GetLeftText(), detail)),
                           atLeastOne(GetTextHeight(h.GetMiddleText(), detail)),
                           atLeastOne(GetTextHeight(h.GetRightText(), detail))}) +
                 10;
    const int title = GetTextHeight(h.GetText(), &h.GetFont());
    // The header's own title line stacks under the three-part row only when it measures at least
    // 1.
    if (title >= 1) height += title + 10;
    return height;
}

namespace {

bool bandEmpty(const TFooterParams& Band) {
    return Band.GetLeftText().empty() && Band.GetMiddleText().empty() && Band.GetRightText().empty();
}

}  // namespace

// Defines one height method per three-part band. It gives 0 when all three texts are empty, and
// otherwise the tallest part plus Extra (20 for the footer, 10 for the others).
#define KIV_FOOTER_BAND_HEIGHT(Name, Band, Extra)                                 \
    int TKivPrint::Name() {                                                       \
        if (bandEmpty(Band)) return 0;                                            \
        const TFont* font = &Band.GetFont();                                      \
        return std::max({atLeastOne(GetTextHeight(Band.GetLeftText(), font)),     \
                         atLeastOne(GetTextHeight(Band.GetMiddleText(), font)),   \
                         atLeastOne(GetTextHeight(Band.GetRightText(), font))}) + \
               (Extra);                                                           \
    }
KIV_FOOTER_BAND_HEIGHT(GetFooterHeight, FFooter, 20)
KIV_FOOTER_BAND_HEIGHT(GetSummayHeight, FSummary, 10)
KIV_FOOTER_BAND_HEIGHT(GetPageFooterHeight, FPageFooter, 10)
#undef KIV_FOOTER_BAND_HEIGHT

// ---- Scales ----

double TKivPrint::Line_Scale(double Scale) const {
    // Only when printing straight to the printer is a scale above 4 divided by 4. A scale of 8
    // becomes 2, while 4 stays 4.
    if (FDirectToPrinter && FPrinting && Scale > 4) return Scale / 4;
    return Scale;
}

int TKivPrint::GetPageScreenWidth() {
    // The physical page width in screen pixels: printer pixels divided by the printer-to-screen
    // scale of the converted device context.
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(PrinterWidth()) / ScalX(ConvertDC())));
}

int TKivPrint::GetPageScreenHeight() {
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(PrinterHeight()) / ScalY(ConvertDC())));
}

}  // namespace kiv
