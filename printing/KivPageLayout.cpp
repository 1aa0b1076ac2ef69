// The layout of one sheet (see KivPageLayout.h).
//
//   ---- Sizes ----   the sheet and band widths, heights in canvas pixels
//   ---- Bands ----   title and header at the top, the rest at the bottom
//   ---- Strips ----  one per page rectangle: body, fill, repeated parts
#include "printing/KivPageLayout.h"

#include <algorithm>

#include "platform/print/PrintUnits.h"

namespace kiv {

namespace {

// Rounds half away from zero after scaling, so 15 at scale 1.5 gives 23 and -15 gives -23. Every
// grid or screen size passes through here on its way to canvas pixels.
int scaled(int Value, double Scale) {
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value) * Scale));
}

int widthOf(const TRect& R) { return R.Right - R.Left; }
int heightOf(const TRect& R) { return R.Bottom - R.Top; }

// The repeat of list List at Index, or an empty rectangle.
TRect repeatAt(const std::vector<TRect>& List, int Index) {
    // An index past either end gives an all-zero rectangle, whose width and height are 0, so a
    // repeat that is absent adds nothing to any size below.
    if (Index < 0 || Index >= static_cast<int>(List.size())) return TRect{};
    return List[static_cast<size_t>(Index)];
}

// Where a page index falls in the grid of pages, and how much repeated title it carries, still in
// unscaled grid print coordinates.
struct PagePlace {
    int RowPage = 0;
    int ColumnPage = 0;
    int TitleHeight = 0;  // grid print pixels added above (pages beyond the first row)
    int TitleWidth = 0;   // added at the left (pages beyond the first column page)
};

PagePlace placeOf(const TPageLayoutInput& In, int Index) {
    PagePlace p;
    // A page count of 0 or less counts as one page across, which keeps the division defined. With
    // 3 pages across, index 4 is row page 1 and column page 1, so it takes the title row height of
    // column page 1 and the title column width of row page 1.
    const int across = std::max(1, In.HorzPageCount);
    p.RowPage = Index / across;
    p.ColumnPage = Index % across;
    if (p.RowPage > 0) p.TitleHeight = heightOf(repeatAt(In.TitleRowRects, p.ColumnPage));
    if (p.ColumnPage > 0) p.TitleWidth = widthOf(repeatAt(In.TitleColumnRects, p.RowPage));
    return p;
}

}  // namespace

TPageLayout LayoutPage(const TPageLayoutInput& In) {
    TPageLayout out;
    const double sx = In.ScaleX, sy = In.ScaleY;
    const TRect& target = In.Target;

    // ---- Sizes ----
    // Footer rows and columns are the same on every page: the first of
    // their lists gives the size.
    const int footerRowHeight = scaled(heightOf(repeatAt(In.FooterRowRects, 0)), sy);
    const int footerColumnWidth = scaled(widthOf(repeatAt(In.FooterColumnRects, 0)), sx);
    // The width sums each page's scaled width, title width included, plus the footer column width,
    // with Gap between pages; only the first page gives the height. Two 100-wide pages at scale 1,
    // the second with a 20-wide title, footer 10 and gap 5, give 110 + 5 + 130 = 245.
    auto sheetSize = [&](const std::vector<TLayoutPage>& Pages, int& Width, int& Height) {
        int w = 0, h = 0;
        for (size_t k = 0; k < Pages.size(); ++k) {
            const PagePlace place = placeOf(In, Pages[k].Index);
            w += scaled(widthOf(Pages[k].Page) + place.TitleWidth, sx) + footerColumnWidth;
            if (k > 0) w += In.Gap;
            if (k == 0) h = scaled(heightOf(Pages[k].Page) + place.TitleHeight, sy) + footerRowHeight;
        }
        Width = w;
        Height = h;
    };
    int cellsWidth = 0, cellsHeight = 0;
    sheetSize(In.Pages, cellsWidth, cellsHeight);
    // The band pages are numbered from 0, so placeOf treats them as the report's first pages: no
    // title height, and every page after the first gets the title width of row page 0.
    std::vector<TLayoutPage> bandPages;
    for (size_t k = 0; k < In.BandPages.size(); ++k)
        bandPages.push_back({static_cast<int>(k), In.BandPages[k]});
    int bandWidth = 0, unused = 0;
    sheetSize(bandPages, bandWidth, unused);

    const int title = scaled(In.Title, sy), header = scaled(In.Header, sy);
    const int columnTitles = scaled(In.ColumnTitles, sy), footer = scaled(In.Footer, sy);
    const int summary = scaled(In.Summary, sy), pageFooter = scaled(In.PageFooter, sy);
    const int targetHeight = heightOf(target), targetWidth = widthOf(target);
    const int content = title + header + columnTitles + cellsHeight + footer + summary + pageFooter;

    // Fill rows: whole rows of the default height in what is left.
    if (In.LastSheet && In.AutoFill && targetHeight > content) {
        // Fill rows only go on the last sheet, and only when space is left below all bands and
        // cells.
        const int free = targetHeight - content;
        const int row = scaled(In.DefaultRowHeight, sy);
        // The free space must be strictly more than one row. With 100 pixels free and an 18-pixel
        // row at scale 1, FillRows is 5 and FillHeight is scaled(90) = 90. The height is scaled
        // from the grid total rather than multiplied from the rounded row.
        if (row > 0 && free > row) {
            out.FillRows = free / row;
            out.FillHeight = scaled(out.FillRows * In.DefaultRowHeight, sy);
        }
    }

    // ---- Bands ----
    out.Top = target.Top;
    // Centring down the sheet only applies with a single vertical page, and the fill counts as
    // content here.
    if (In.VertAutoCenter && In.VertPageCount == 1 && content + out.FillHeight < targetHeight)
        out.Top = target.Top + (targetHeight - content - out.FillHeight) / 2;
    out.Left = target.Left;
    int bandLeft = target.Left;
    // Cells and bands are each centred on their own width, so they may start at different lefts.
    if (In.HorzAutoCenter && In.HorzPageCount == 1) {
        if (cellsWidth < targetWidth) out.Left += (targetWidth - cellsWidth) / 2;
        if (bandWidth < targetWidth) bandLeft += (targetWidth - bandWidth) / 2;
    }
    const int bandRight = bandLeft + bandWidth;
    int y = out.Top;
    if (title >= 1) out.TitleBand = TRect{bandLeft, y, bandRight, y + title};
    y += title;
    if (header > 0) out.HeaderBand = TRect{bandLeft, y, bandRight, y + header};
    y += header;
    // Strips start below the column-title row, and each strip places its column-title rectangle
    // just above this line.
    const int stripTop = y + columnTitles;

    // ---- Strips ----
    int left = out.Left;
    // Tracks the deepest strip bottom so the footer band can sit below the tallest strip.
    int lowest = stripTop;
    for (const TLayoutPage& page : In.Pages) {
        const PagePlace place = placeOf(In, page.Index);
        TLayoutStrip s;
        s.Index = page.Index;
        const int titleHeight = scaled(place.TitleHeight, sy);
        const int titleWidth = scaled(place.TitleWidth, sx);
        // Width and height include the title, so the body ends where the strip's cell part ends,
        // and the footer column follows it.
        const int width = scaled(widthOf(page.Page) + place.TitleWidth, sx);
        const int height = scaled(heightOf(page.Page) + place.TitleHeight, sy);
        s.Strip = TRect{left, stripTop, left + width + footerColumnWidth,
                        stripTop + height + out.FillHeight + footerRowHeight};
        s.Body.Area = TRect{left + titleWidth, stripTop + titleHeight, left + width, stripTop + height};
        s.Body.Source = page.Page;
        if (columnTitles > 0)
            s.ColumnTitles = TRect{s.Strip.Left, stripTop - columnTitles, s.Strip.Right, stripTop};
        if (out.FillHeight > 0) {
            s.Fill.Area = TRect{s.Body.Area.Left, s.Body.Area.Bottom, s.Body.Area.Right,
                                s.Body.Area.Bottom + out.FillHeight};
            // The fill shows the page's own columns over FillRows rows of the default height,
            // counted from grid row 0.
            s.Fill.Source = TRect{page.Page.Left, 0, page.Page.Right, out.FillRows * In.DefaultRowHeight};
        }
        const TRect titleRow = repeatAt(In.TitleRowRects, place.ColumnPage);
        const TRect titleColumn = repeatAt(In.TitleColumnRects, place.RowPage);
        const TRect footerRow = repeatAt(In.FooterRowRects, place.ColumnPage);
        const TRect footerColumn = repeatAt(In.FooterColumnRects, place.RowPage);
        // Footer rows go below both the body and the fill, which keeps them at the strip's bottom.
        const int footerTop = s.Body.Area.Bottom + out.FillHeight;
        // The corner needs both a title row and a title column on this page; placeOf only gives
        // those to pages past the first row page and the first column page.
        if (titleHeight > 0 && titleWidth > 0) {
            s.Corner.Area = TRect{left, stripTop, left + titleWidth, stripTop + titleHeight};
            s.Corner.Source = TRect{titleColumn.Left, titleRow.Top, titleColumn.Right, titleRow.Bottom};
        }
        if (titleHeight > 0) {
            s.TitleRows.Area = TRect{s.Body.Area.Left, stripTop, s.Body.Area.Right, stripTop + titleHeight};
            s.TitleRows.Source = titleRow;
        }
        if (titleWidth > 0) {
            s.TitleColumns.Area = TRect{left, s.Body.Area.Top, left + titleWidth, s.Body.Area.Bottom};
            s.TitleColumns.Source =
                TRect{titleColumn.Left, page.Page.Top, titleColumn.Right, page.Page.Bottom};
        }
        if (footerRowHeight > 0) {
            s.FooterRows.Area =
                TRect{s.Body.Area.Left, footerTop, s.Body.Area.Right, footerTop + footerRowHeight};
            s.FooterRows.Source = TRect{page.Page.Left, footerRow.Top, page.Page.Right, footerRow.Bottom};
            // The part of the footer rows under the title columns takes the title columns' span
            // and the footer rows' height.
            if (titleWidth > 0) {
                s.FooterRowsCorner.Area =
                    TRect{left, footerTop, left + titleWidth, footerTop + footerRowHeight};
                s.FooterRowsCorner.Source =
                    TRect{titleColumn.Left, footerRow.Top, titleColumn.Right, footerRow.Bottom};
            }
        }
        if (footerColumnWidth > 0) {
            const int fl = s.Body.Area.Right, fr = fl + footerColumnWidth;
            s.FooterColumns.Area = TRect{fl, s.Body.Area.Top, fr, s.Body.Area.Bottom};
            s.FooterColumns.Source =
                TRect{footerColumn.Left, page.Page.Top, footerColumn.Right, page.Page.Bottom};
            // Beside the title rows and the footer rows, the footer column adds its own corner
            // pieces, so the repeated frame stays closed.
            if (titleHeight > 0) {
                s.FooterColumnsTop.Area = TRect{fl, stripTop, fr, stripTop + titleHeight};
                s.FooterColumnsTop.Source =
                    TRect{footerColumn.Left, titleRow.Top, footerColumn.Right, titleRow.Bottom};
            }
            if (footerRowHeight > 0) {
                s.FooterColumnsBottom.Area = TRect{fl, footerTop, fr, footerTop + footerRowHeight};
                s.FooterColumnsBottom.Source =
                    TRect{footerColumn.Left, footerRow.Top, footerColumn.Right, footerRow.Bottom};
            }
        }
        lowest = std::max(lowest, s.Strip.Bottom);
        out.Strips.push_back(s);
        // The next strip starts Gap pixels past this strip's right edge, footer column included.
        left = s.Strip.Right + In.Gap;
    }

    if (footer > 0) {
        // The footer band sits 10 screen pixels (scaled) below the lowest strip, so it follows the
        // content, not the sheet bottom.
        const int top = lowest + scaled(10, sy);
        out.FooterBand = TRect{bandLeft, top, bandRight, top + footer};
    }
    // The summary is pinned to the target's bottom, directly above the page footer's full height.
    if (summary > 0)
        out.SummaryBand =
            TRect{bandLeft, target.Bottom - pageFooter - summary, bandRight, target.Bottom - pageFooter};
    // The page footer starts one pixel below the summary's bottom, so its band is pageFooter - 1
    // pixels tall.
    if (pageFooter > 0)
        out.PageFooterBand = TRect{bandLeft, target.Bottom - pageFooter + 1, bandRight, target.Bottom};
    return out;
}

}  // namespace kiv
