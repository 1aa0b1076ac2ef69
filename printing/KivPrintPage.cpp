// TKivPrint: one printed sheet.  DrawPage gathers plain numbers for the
// window-free layout (KivPageLayout.h), then draws what it answers: band
// fills and texts (through OnPrintText, ReplaceText and OnDrawTextBand),
// every region of cells through CopyRect, the column titles and the fill
// rows.
//
//   ---- Macros ----  ReplaceText
//   ---- Sheet ----   DrawPage, the band texts
//   ---- Fill ----    the fill rows, drawn from a hidden grid
#include <algorithm>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/TextOut.h"
#include "model/Utils.h"
#include "platform/core/ScopedValue.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "printing/KivPageLayout.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// Writes Value's digits with std::to_string, then widens each char into the WideString, so 12
// becomes u"12" and -3 becomes u"-3".
WideString decimal(int Value) {
    const std::string digits = std::to_string(Value);
    return WideString(digits.begin(), digits.end());
}

// Turns a band's alignment into the DrawText horizontal flag; any alignment other than centre or
// right, left justify included, gets DT_LEFT.
unsigned formatOf(TAlignment Align) {
    switch (Align) {
        case taCenter:
            return DT_CENTER;
        case taRightJustify:
            return DT_RIGHT;
        default:
            return DT_LEFT;
    }
}

// Multiplies in Extended precision before rounding through RoundHalfAway, so a fractional scale is
// rounded once, at the end.
int scaledBy(int Value, double Scale) {
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value) * Scale));
}

}  // namespace

// ---- Macros ----

void TKivPrint::ReplaceText(const WideString& Text, int PageNo, WideString& Result, int OwnerPage,
                            int OwnerPages) {
    // Result is an out parameter: an empty Text clears it, so no earlier contents are left in it.
    if (Text.empty()) {
        Result.clear();
        return;
    }
    // [PAGE#] is replaced first; GetPageCount is called only when [TOTALPAGES] is found. For
    // example, "Page [PAGE#] of [TOTALPAGES]" on sheet 2 of 5 gives "Page 2 of 5".
    Result = ReplaceStr(Text, u"[PAGE#]", decimal(PageNo));
    if (Result.find(u"[TOTALPAGES]") != WideString::npos)
        Result = ReplaceStr(Result, u"[TOTALPAGES]", decimal(GetPageCount()));
    // The owner numbers come from the caller; DrawPage passes the values it handed to InitRecord.
    Result = ReplaceStr(Result, u"[OWNERPAGE#]", decimal(OwnerPage));
    Result = ReplaceStr(Result, u"[OWNERTOTALPAGES]", decimal(OwnerPages));
}

// ---- Sheet ----

void TKivPrint::drawBandText(TCanvas* Canvas, TBandType Band, const WideString& Text, const TRect& R,
                             unsigned Format, int Sheet, int OwnerPage, int OwnerPages) {
    // An empty text draws nothing and reaches neither OnPrintText nor OnDrawTextBand.
    if (Text.empty()) return;
    WideString text = Text;
    // OnPrintText edits the raw text before the macros are replaced, so any macro it inserts is
    // still expanded.
    if (OnPrintText) OnPrintText(this, Sheet, text);
    WideString shown;
    ReplaceText(text, Sheet, shown, OwnerPage, OwnerPages);
    bool handled = false;
    // OnDrawTextBand sees the expanded text; setting handled skips the default drawing below.
    if (OnDrawTextBand) OnDrawTextBand(this, Band, Canvas, shown, R, handled);
    if (handled) return;
    // KivDrawText gets a copy, so R stays unchanged whatever it does with its rectangle.
    TRect box = R;
    // A clear brush draws the text over the band fill without a background; the brush is set back
    // to solid afterwards.
    Canvas->GetBrush()->SetStyle(bsClear);
    KivDrawText(Canvas->GetHandle(), shown, box, Format);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

void TKivPrint::DrawPage(int Sheet, TCanvas* Canvas, const TRect& Rect) {
    // Sheet is 1-based; a sheet outside 1..GetPageCount draws nothing and fires no events.
    if (!FKivGrid || Sheet < 1) return;
    const int pageCount = GetPageCount();
    if (Sheet > pageCount) return;
    int ownerPage = Sheet, ownerPages = pageCount;
    InitRecord(ownerPage, ownerPages);
    if (OnBeforePrintPage) OnBeforePrintPage(this, Sheet, pageCount);
    // At least one page column: the sheet's first page index below is (ownerPage - 1) *
    // FPageColumns.
    if (FPageColumns < 1) FPageColumns = 1;
    TCustomKivGrid& grid = *FKivGrid;

    const bool onPrinter = Canvas == Printer()->GetCanvas();
    TPageLayoutInput in;
    in.Target = Rect;
    in.ScaleX = FScaleX;
    in.ScaleY = FScaleY;
    // On the printer the gap is 5 mm in printer pixels; on another canvas it is 5 mm at the
    // screen's LOGPIXELSX, scaled by FScaleX. For example, at 96 dpi: 96 * 5 / 25.4 = 18.9,
    // rounded to 19, then times FScaleX.
    in.Gap = onPrinter
                 ? static_cast<int>(XmmToPrinterPixel(5))
                 : scaledBy(static_cast<int>(RoundHalfAway(GetDeviceCaps(nullptr, LOGPIXELSX) * 5 / 25.4L)),
                          FScaleX);
    in.PageColumns = FPageColumns;
    in.HorzPageCount = FHorzPageCount;
    in.VertPageCount = FVertPageCount;
    const int first = (ownerPage - 1) * FPageColumns;
    const int total = static_cast<int>(FPages.size());
    // Each sheet takes FPageColumns consecutive entries of FPages, clipped at the end. For
    // example, with 2 columns, 5 pages and ownerPage 3: first = 4, so only index 4.
    for (int i = first; i < std::min(first + FPageColumns, total); ++i)
        in.Pages.push_back({i, FPages[static_cast<size_t>(i)]});
    // The band sizes are taken from the first sheet's pages, whichever sheet is drawn.
    for (int i = 0; i < std::min(FPageColumns, total); ++i)
        in.BandPages.push_back(FPages[static_cast<size_t>(i)]);
    if (FTitleRows > 0) in.TitleRowRects = FTitleRowRects;
    if (FFooterRows > 0) in.FooterRowRects = FFooterRowRects;
    if (FTitleColumns > 0) in.TitleColumnRects = FTitleColumnRects;
    if (FFooterColumns > 0) in.FooterColumnRects = FFooterColumnRects;
    // The report title is laid out only on owner page 1.
    in.Title = ownerPage == 1 ? GetTitleHeight() : 0;
    in.Header = GetPageHeaderHeight();
    in.ColumnTitles = grid.GetGridType() == gtGrid ? grid.GetPrintTitleHeight() : 0;
    in.Footer = GetFooterHeight();
    in.Summary = GetSummayHeight();
    in.PageFooter = GetPageFooterHeight();
    in.HorzAutoCenter = FHorzAutoCenter;
    in.VertAutoCenter = FVertAutoCenter;
    in.AutoFill = FAutoFillPageFooter;
    // True once this sheet's last page passes total - FPageColumns. For example, with 4 pages, 2
    // per sheet: sheet 1 gives 2 > 2, false; sheet 2 gives 4 > 2, true.
    in.LastSheet = first + static_cast<int>(in.Pages.size()) > total - FPageColumns;
    in.DefaultRowHeight = grid.GetDefaultRowHeight();
    const TPageLayout layout = LayoutPage(in);

    auto fillBand = [&](const TRect& R, TColor Color) {
        // Only a colour printer gets band fills; an empty or inverted rectangle is skipped. The
        // brush is left solid in that colour.
        if (!FColorPrinter || R.Right <= R.Left || R.Bottom <= R.Top) return;
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(Color);
        Canvas->FillRect(R);
    };
    auto bandText = [&](TBandType Band, const WideString& Text, const TRect& R, unsigned Format) {
        drawBandText(Canvas, Band, Text, R, Format, Sheet, ownerPage, ownerPages);
    };

    // Report title and page header.
    if (layout.TitleBand.Bottom > layout.TitleBand.Top) {
        fillBand(layout.TitleBand, FReportTitle.GetColor());
        assignPaperFont(Canvas, &FReportTitle.GetFont());
        bandText(btReportTitle, FReportTitle.GetText(), layout.TitleBand, formatOf(FReportTitle.GetAlign()));
    }
    if (layout.HeaderBand.Bottom > layout.HeaderBand.Top) {
        TRect r = layout.HeaderBand;
        fillBand(r, FPageHeader.GetColor());
        if (!FPageHeader.GetText().empty()) {
            assignPaperFont(Canvas, &FPageHeader.GetFont());
            bandText(btPageHeader, FPageHeader.GetText(), r, formatOf(FPageHeader.GetAlign()));
            // The left, middle and right header texts start below the main header text: its height
            // plus 10, scaled by FScaleY.
            r.Top += scaledBy(GetTextHeight(FPageHeader.GetText(), &FPageHeader.GetFont()) + 10, FScaleY);
        }
        assignPaperFont(Canvas, &FPageHeader.GetDetailFont());
        bandText(btPageHeaderLeft, FPageHeader.GetLeftText(), r, DT_LEFT);
        bandText(btPageHeaderMiddle, FPageHeader.GetMiddleText(), r, DT_CENTER);
        bandText(btPageHeaderRight, FPageHeader.GetRightText(), r, DT_RIGHT);
    }

    // Cells, strip by strip.
    const int d = Delta(FScaleX);
    for (const TLayoutStrip& s : layout.Strips) {
        // The body is copied with true only when no fill rows follow it; fill rows are drawn right
        // after into the strip's fill area.
        CopyRect(Canvas, s.Body.Area, layout.FillHeight == 0, s.Index, s.Body.Source);
        if (layout.FillHeight > 0) drawFillRows(Canvas, s.Fill.Area, s.Fill.Source, layout.FillRows, s.Index);
        if (s.ColumnTitles.Bottom > s.ColumnTitles.Top) {
            // The column titles' clip is restored when this block ends, before the strip's own
            // clip is set.
            TSavedClip saved(Canvas);
            IntersectClipRect(Canvas, s.ColumnTitles.Left, s.ColumnTitles.Top, s.ColumnTitles.Right + d + 1,
                              s.ColumnTitles.Bottom + d + 1);
            DrawColumnTitles(Canvas, s.ColumnTitles, s.Body.Source.Left, s.Body.Source.Right);
        }
        TSavedClip saved(Canvas);
        IntersectClipRect(Canvas, s.Strip.Left - d, s.Strip.Top - d, s.Strip.Right + d + 1,
                          s.Strip.Bottom + d + 1);
        // The fixed regions are copied in this order, so a later region draws over an earlier one
        // where they overlap.
        for (const TLayoutRegion* region :
             {&s.Corner, &s.TitleRows, &s.TitleColumns, &s.FooterRows, &s.FooterRowsCorner, &s.FooterColumns,
              &s.FooterColumnsTop, &s.FooterColumnsBottom})
            if (region->Present()) CopyRect(Canvas, region->Area, true, s.Index, region->Source);
    }

    // Footer, summary and page footer.
    struct Band {
        const TFooterParams& Params;
        TRect R;
        TBandType Left, Middle, Right;
    };
    // Footer, summary and page footer follow one pattern: fill, font, then left, middle and right
    // texts.
    const Band bottoms[] = {
        {FFooter, layout.FooterBand, btFooterLeft, btFooterMiddle, btFooterRight},
        {FSummary, layout.SummaryBand, btSummaryLeft, btSummaryMiddle, btSummaryRight},
        {FPageFooter, layout.PageFooterBand, btPageFooterLeft, btPageFooterMiddle, btPageFooterRight},
    };
    for (const Band& band : bottoms) {
        if (band.R.Bottom <= band.R.Top) continue;
        fillBand(band.R, band.Params.GetColor());
        assignPaperFont(Canvas, &band.Params.GetFont());
        bandText(band.Left, band.Params.GetLeftText(), band.R, DT_LEFT);
        bandText(band.Middle, band.Params.GetMiddleText(), band.R, DT_CENTER);
        bandText(band.Right, band.Params.GetRightText(), band.R, DT_RIGHT);
    }
    if (OnAfterPrintPage) OnAfterPrintPage(this, Sheet, pageCount);
}

// ---- Fill ----

void TKivPrint::drawFillRows(TCanvas* Canvas, const TRect& Area, const TRect& Source, int Rows, int Index) {
    // With no fill rows or no bound grid, the area is left blank.
    if (Rows <= 0 || !FKivGrid) return;
    TCustomKivGrid& bound = *FKivGrid;
    auto fill = std::make_unique<TKivGrid>(nullptr);
    fill->SetVisible(false);
    // Row heights and column widths take effect only on a grid with a
    // window, so the hidden grid gets one before it is given its sizes: on
    // the bound grid's parent, or the window that grid is placed on, or the
    // component's own hidden window.
    if (bound.GetParent())
        fill->SetParent(bound.GetParent());
    else
        fill->SetParentWindow(bound.GetParentWindow() ? bound.GetParentWindow() : FWindow);
    fill->SetBounds(0, 0, 0, 0);
    // A window handle is made only when a parent or parent window was found; FWindow may be null.
    if (fill->GetParent() || fill->GetParentWindow()) fill->HandleNeeded();
    fill->SetGridType(bound.GetGridType());
    fill->SetDefaultRowHeight(bound.GetDefaultRowHeight());
    fill->SetCols(bound.GetCols());
    for (int c = 0; c < bound.GetCols(); ++c) fill->SetColWidth(c, bound.GetColWidth(c));
    fill->SetRows(Rows);
    fill->SetPrintZoom(bound.GetZoom());
    fill->SetLineColor(bound.GetLineColor());
    // Each fill row takes the cells of the last body row (frames, fonts),
    // then shows nothing of their contents.
    const int lastBody = std::max(0, bound.GetRows() - std::max(0, FFooterRows) - 1);
    TMemoryStream block;
    // One row of every column is saved once; each fill row reloads it from position 0.
    bound.SaveCellsToStream(lastBody, 0, 1, bound.GetCols(), &block);
    for (int r = 0; r < Rows; ++r) {
        if (block.GetSize() > 0) {
            block.SetPosition(0);
            fill->LoadCellsFromStream(&block, r, 0, false, false);
        }
        for (int c = 0; c < fill->GetCols(); ++c) {
            TCellInfo* cell = fill->Cells(r, c);
            if (!cell) continue;
            // Copied frames and fonts stay, but each cell is blanked: white background, no text,
            // edit type.
            cell->SetBackColor(clWhite);
            cell->SetText(WideString());
            cell->SetCellType(TCellType::ctEdit);
        }
    }
    // The fill grid stands in for the bound grid while it is drawn; the
    // bound grid comes back on every exit.
    TScopedValue filling(FKivGrid, fill.get());
    CopyRect(Canvas, Area, true, Index, Source);
}

}  // namespace kiv
