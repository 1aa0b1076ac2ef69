// TCustomKivGrid: turning a WM_PAINT into pixels.
//
// Paint lays the desk (BackColor) around the page, raises
// OnDrawGridBackground, lays the page margins (Color), raises
// OnDrawGridForeground, draws the invoice shadow and hands the sheet to
// DrawTo.  DrawTo walks only the view region, band by band: the frozen
// corner, the frozen-row band and the body (with the frozen columns painted
// again over what scrolled under them), and has every slot painted by the
// virtual DrawCell (a cell object) or DrawEmptyCell (an empty slot).  A
// painter that answers true (a row height changed while painting) stops the
// pass; the invalidation that came with the change repaints.  The focus mark
// and the page-break lines come last.
//
//   ---- Paint ----            Paint, DrawTo, the cell step
//   ---- One-cell repaint ----  UpdateCell, UpdateEmptyCell, RefreshCell
//   ---- Invalidation ----     InternalUpdate, InternalInvalidateRect,
//                              UpdatePanelRect, UpdateSelection
//   ---- Colours ----          BrushColor, LightenColor, GetTransColor,
//                              FillExcludeRect
//   ---- Queries ----          GetDrawRect, PrecedingCol3D/Row3D, prior
//                              visible row/column, print rectangles, labels
//   ---- Title bands and images ----
#include <algorithm>
#include <cmath>

#include "grid/GridFlags.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Utils.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"

namespace kiv {

namespace {

// Passes one WM_PAINT may take when painters keep stopping it (row heights
// that never settle); the last one paints to the end.
constexpr int MaxPaintPasses = 4;

TRect intersect(const TRect& A, const TRect& B) {
    const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
    return r.Left < r.Right && r.Top < r.Bottom ? r : TRect{};
}

bool isEmptyRect(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }


// Midpoint, 60 % of the way towards 225, optionally darkened; rounded
// halves to even and clamped to a byte.
int lightenChannel(int Colour, int Blend, bool Darken) {
    double m = (static_cast<double>(Blend) - Colour) * 0.5 + Colour;
    m = (225.0 - m) * 0.6 + m;
    if (Darken) m = m - (122.0 - m) * 0.25;
    return std::clamp(static_cast<int>(std::nearbyint(m)), 0, 255);
}

}  // namespace

// One band of DrawTo: the canvas and its clip box, the band's row and
// column ranges (the merge-cover rule looks one step back inside them).
struct TCustomKivGrid::TPaintBand {
    TCanvas* Canvas;
    bool Own;
    TRect ClipBox;
    int XOffset, YOffset;
    bool Printing;
    int R1, R2, C1, C2;
};

// ---- Paint ----

void TCustomKivGrid::Paint() {
    RaisedFlag painting(FInPaint);
    TCanvas* canvas = FCanvas.get();
    if (FUpdateCount > 0) {
        // Only the title bands are brought up to date inside a batch.
        if (FRowTitlePanel) FRowTitlePanel->PaintNow();
        if (FColTitlePanel) FColTitlePanel->PaintNow();
        return;
    }
    // A painter that changes a row height stops the pass and invalidates
    // what moved.  The pass then runs again at once over the old clip and
    // the newly invalid area, a bounded number of times; the last pass
    // paints to the end and drops the repaint its own changes asked for.
    const TSavedClip paintClip(canvas, false);
    for (int pass = 0;; ++pass) {
        FIgnorePaintStops = pass + 1 >= MaxPaintPasses;
        paintPass(canvas);
        if (!FPaintStopped || FIgnorePaintStops || !HandleAllocated()) break;
        paintClip.Restore();
        TRect invalid;
        if (GetUpdateRect(GetHandle(), invalid, false) && canvas->ClipRegion()) {
            const TPoint origin = canvas->GetOrigin();
            HRGN clip = CreateRectRgn(0, 0, 0, 0);
            HRGN added = CreateRectRgn(invalid.Left + origin.X, invalid.Top + origin.Y,
                                       invalid.Right + origin.X, invalid.Bottom + origin.Y);
            GetClipRgn(canvas, clip);
            CombineRgn(clip, clip, added, RGN_OR);
            SelectClipRgn(canvas, clip);
            DeleteObject(added);
            DeleteObject(clip);
        }
        ValidateRect(GetHandle(), nullptr);
    }
    if (FIgnorePaintStops && FPaintStopped && HandleAllocated()) ValidateRect(GetHandle(), nullptr);
    FIgnorePaintStops = false;
}

void TCustomKivGrid::paintPass(TCanvas* canvas) {
    FPaintStopped = false;
    const TRect client{0, 0, GetClientWidth(), GetClientHeight()};
    const bool sheet = FRows > 0 && FCols > 0;
    TRect gridRect;
    if (sheet) {
        const TRect first = GetCellRect(0, 0), last = GetCellRect(FRows - 1, FCols - 1);
        gridRect = intersect(TRect{first.Left, first.Top, last.Right, last.Bottom}, client);
    }
    const int shadow = GetShadowWidth();
    canvas->GetPen()->SetMode(pmCopy);
    canvas->GetPen()->SetColor(clBlack);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetBrush()->SetColor(FBackColor);
    canvas->GetBrush()->SetStyle(bsSolid);
    TRect page;
    if (sheet)
        page = intersect(TRect{FOriginX, FOriginY, FOriginX + GetGridWidth() - shadow,
                               FOriginY + GetGridHeight() - shadow},
                         client);
    FillExcludeRect(canvas, client, page);
    if (OnDrawGridBackground) OnDrawGridBackground(this, canvas, client);
    if (!sheet) return;

    canvas->GetBrush()->SetColor(GetColor());
    if (!isEmptyRect(page)) {
        FillExcludeRect(canvas, page, gridRect);
        if (OnDrawGridForeground) OnDrawGridForeground(this, canvas, page);
    }
    if (shadow > 0) {
        // A drop shadow to the lower right, starting shadow pixels in from
        // the page's left and top edges.
        canvas->GetBrush()->SetColor(FShadowColor);
        const int right = FOriginX + GetGridWidth(), bottom = FOriginY + GetGridHeight();
        const TRect strips[2] = {{FOriginX + shadow, bottom - shadow, right, bottom},
                                 {right - shadow, FOriginY + shadow, right, bottom}};
        for (const TRect& strip : strips) {
            const TRect visible = intersect(strip, client);
            if (!isEmptyRect(visible)) canvas->FillRect(visible);
        }
    }
    if (FCellList->GetCount() == 0) return;

    DrawTo(canvas, 0, 0, false);
    if (FPaintStopped && !FIgnorePaintStops) return;
    FPrevFocusIndex = -1;

    if (FRealRow >= 0 && FRealCol >= 0 && !FInvalidating) {
        int row0 = FRealRow, col0 = FRealCol, lastRow = FRealRow, lastCol = FRealCol;
        if (TCellInfo* cell = PeekCell(FRealRow, FRealCol)) {
            if (!cell->GetNeedDraw() && cell->GetMergeRow() >= 0) {
                if (TCellInfo* master = PeekCell(cell->GetMergeRow(), cell->GetMergeCol())) cell = master;
            }
            row0 = cell->GetRow();
            col0 = cell->GetCol();
            lastRow = row0 + cell->GetRows() - 1;
            lastCol = col0 + cell->GetCols() - 1;
        }
        // The mark is left off an area scrolled away under the frozen bands.
        const bool underRows = CheckFixRowCount() && row0 > FFixRowCount - 1 && lastRow < FTopRow;
        const bool underCols = CheckFixColCount() && col0 > FFixColCount - 1 && lastCol < FLeftCol;
        if (!underRows && !underCols) DrawFocusRect(canvas);
    }
    DrawPagesLine(canvas);
}

void TCustomKivGrid::DrawTo(TCanvas* Canvas, int XOffset, int YOffset, bool Printing) {
    FPaintStopped = false;
    if (!Canvas || FCellList->GetCount() == 0) return;
    const bool own = Canvas == FCanvas.get();
    if (FUpdateCount > 0 && own) return;
    Canvas->GetPen()->SetMode(pmCopy);
    TRect clipBox = Canvas->GetClipRect();
    if (isEmptyRect(clipBox)) clipBox = TRect{0, 0, GetClientWidth(), GetClientHeight()};
    Canvas->GetPen()->SetColor(FLineColor);
    const TSavedClip saved(Canvas, false);
    const bool frozenRows = CheckFixRowCount(), frozenCols = CheckFixColCount();
    const int clientW = GetClientWidth(), clientH = GetClientHeight();
    TPaintBand band{Canvas, own, clipBox, XOffset, YOffset, Printing, 0, 0, 0, 0};

    if (FColTitlePanel) FColTitlePanel->DrawLeftTopCorner();

    // Frozen corner, under the incoming clip.
    if (frozenRows && frozenCols && FFixBottomRow >= 0) {
        band.R1 = 0, band.R2 = FFixBottomRow, band.C1 = 0, band.C2 = FFixRightCol;
        for (int r = 0; r <= FFixBottomRow && r < FRows; ++r) {
            if (FRowTitlePanel) FRowTitlePanel->DrawLeftCell(r);
            for (int c = 0; c <= FFixRightCol && c < FCols; ++c) {
                if (r == 0 && FColTitlePanel) FColTitlePanel->DrawTopCell(c);
                if (paintSlot(band, r, c)) return;
            }
        }
    }

    // Frozen rows over the scrolling columns.
    if (frozenRows) {
        const int left = frozenCols ? GetCellRect(0, FFixColCount - 1).Right : 0;
        const int bottom = GetCellRect(FFixRowCount - 1, 0).Bottom;
        IntersectClipRect(Canvas, left - 1, 0, clientW, bottom + 1);
        band.R1 = 0, band.R2 = FFixBottomRow, band.C1 = FLeftCol, band.C2 = FRightCol;
        for (int r = 0; r <= FFixBottomRow && r < FRows; ++r) {
            CalAutoHeight_Row(r);
            if (FRowTitlePanel && !frozenCols) FRowTitlePanel->DrawLeftCell(r);
            for (int c = FLeftCol; c <= FRightCol && c < FCols; ++c) {
                if (r == 0 && FColTitlePanel) FColTitlePanel->DrawTopCell(c);
                if (paintSlot(band, r, c)) return;
            }
        }
    }
    saved.Restore();

    // The body, clipped below the frozen rows.  The region's bounds are read
    // afresh on every step: an automatic row height may move them.
    int top = 0;
    if (frozenRows)
        top = GetCellRect(FFixRowCount - 1, 0).Bottom;
    else if (FTopRow > 0)
        top = GetCellRect(std::max(0, FTopRow - 1), 0).Bottom;
    IntersectClipRect(Canvas, 0, top, clientW, clientH);
    const int firstBodyRow = FTopRow;
    for (int r = FTopRow; r <= FBottomRow && r < FRows; ++r) {
        CalAutoHeight_Row(r);
        if (FRowTitlePanel) FRowTitlePanel->DrawLeftCell(r);
        band.R1 = FTopRow, band.R2 = FBottomRow, band.C1 = FLeftCol, band.C2 = FRightCol;
        for (int c = FLeftCol; c <= FRightCol && c < FCols; ++c) {
            if (!frozenRows && r == firstBodyRow && FColTitlePanel) FColTitlePanel->DrawTopCell(c);
            if (paintSlot(band, r, c)) return;
        }
        if (frozenCols) {
            // Frozen columns over anything that scrolled under them, row by row.
            band.C1 = 0, band.C2 = FFixRightCol;
            for (int c = 0; c <= FFixRightCol && c < FCols; ++c)
                if (paintSlot(band, r, c)) return;
        }
    }

    if (FColTitlePanel) {
        FColTitlePanel->DrawLastCol(FGridType == gtExcel);
        if (FColTitlePanel->GetButtonDown()) FColTitlePanel->DrawTopButtonDown();
    }
    if (FRowTitlePanel) {
        FRowTitlePanel->DrawLastRow();
        if (FRowTitlePanel->GetButtonDown()) FRowTitlePanel->DrawLeftButtonDown();
    }
    // The body clip stays selected: what Paint draws next without a clip of
    // its own (the page lines) stays below the frozen rows.
}

bool TCustomKivGrid::paintSlot(const TPaintBand& Band, int Row, int Col) {
    TCellInfo* cell = PeekCell(Row, Col);
    if (cell && !cell->GetNeedDraw()) {
        // A covered slot is skipped when its left or upper neighbour in the
        // band paints the merge already; otherwise (master scrolled away or
        // in another band) it paints the merge itself.
        const int masterRow = cell->GetMergeRow(), masterCol = cell->GetMergeCol();
        if (Col > masterCol && Col - 1 >= Band.C1 && Col - 1 <= Band.C2) return false;
        if (Row > masterRow && Row - 1 >= Band.R1 && Row - 1 <= Band.R2) return false;
    }
    if (Band.Own && isEmptyRect(intersect(cell ? cell->GetRect() : GetCellRect(Row, Col), Band.ClipBox)))
        return false;
    Band.Canvas->GetBrush()->SetStyle(bsSolid);
    const bool stop = cell ? DrawCell(Band.Canvas, cell, Band.XOffset, Band.YOffset, Band.Printing, false)
                           : DrawEmptyCell(Band.Canvas, Row, Col, Band.XOffset, Band.YOffset,
                                           Selected(Row, Col), Band.Printing);
    if (!stop) return false;
    FPaintStopped = true;
    return !FIgnorePaintStops;
}

// ---- One-cell repaint ----

void TCustomKivGrid::UpdateCell(TCanvas* Canvas, TCellInfo* Cell, int XOffset, int YOffset, bool Printing,
                                bool Flag) {
    if (!Cell || isEmptyRect(intersect(Cell->GetRect(), TRect{0, 0, GetClientWidth(), GetClientHeight()})))
        return;
    ++FRepaintCounts.Cells;
    if (!Canvas || !Canvas->HandleAllocated()) return;
    HRGN region = nullptr;
    int saved = 0;
    const bool clipped = SaveUpdateRegion(Cell->GetRow(), Cell->GetCol(), region, saved);
    try {
        DrawCell(Canvas, Cell, XOffset, YOffset, Printing, Flag);
    } catch (...) {
        if (clipped) RestoreUpdateRegion(region, saved);
        throw;
    }
    if (clipped) RestoreUpdateRegion(region, saved);
}

void TCustomKivGrid::UpdateEmptyCell(TCanvas* Canvas, int Row, int Col, int XOffset, int YOffset,
                                     bool IsSelected, bool Printing) {
    if (isEmptyRect(intersect(GetCellRect(Row, Col), TRect{0, 0, GetClientWidth(), GetClientHeight()})))
        return;
    ++FRepaintCounts.Cells;
    if (!Canvas || !Canvas->HandleAllocated()) return;
    HRGN region = nullptr;
    int saved = 0;
    const bool clipped = SaveUpdateRegion(Row, Col, region, saved);
    try {
        DrawEmptyCell(Canvas, Row, Col, XOffset, YOffset, IsSelected, Printing);
    } catch (...) {
        if (clipped) RestoreUpdateRegion(region, saved);
        throw;
    }
    if (clipped) RestoreUpdateRegion(region, saved);
}

void TCustomKivGrid::RefreshCell(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return;
    TCellInfo* cell = PeekCell(Row, Col);
    const bool focus = Row == FRealRow && Col == FRealCol;
    if (focus) RestoreFocus();
    TCanvas* canvas = GetCanvas();
    if (cell)
        UpdateCell(canvas, cell, 0, 0, false, false);
    else
        UpdateEmptyCell(canvas, Row, Col, 0, 0, Selected(Row, Col), false);
    if (focus && FPrevFocusIndex != FRealRow * FCols + FRealCol) DrawFocusRect(canvas);
}

void TCustomKivGrid::RefreshCell(TCellInfo* Cell) {
    if (!Cell) return;
    const bool focus = Cell->GetRow() == FRealRow && Cell->GetCol() == FRealCol;
    if (focus) RestoreFocus();
    TCanvas* canvas = GetCanvas();
    UpdateCell(canvas, Cell, 0, 0, false, false);
    if (focus) DrawFocusRect(canvas);
}

// ---- Invalidation ----

bool TCustomKivGrid::InternalUpdate(HWND Handle, const TRect* Rect, bool) {
    RaisedFlag invalidating(FInvalidating);
    bool done;
    if (!Rect || isEmptyRect(*Rect)) {
        done = kiv::InvalidateRect(Handle, nullptr, false);
    } else {
        const TRect part = intersect(*Rect, TRect{0, 0, GetClientWidth(), GetClientHeight()});
        done = !isEmptyRect(part) && kiv::InvalidateRect(Handle, &part, false);
    }
    DrawFocusRect(GetCanvas());
    return done;
}

void TCustomKivGrid::InternalInvalidateRect(HWND Handle, const TRect& Rect, bool Flag) {
    RestoreFocus();
    const TRect grown{Rect.Left - 2, Rect.Top - 2, Rect.Right + 2, Rect.Bottom + 2};
    TCanvas* canvas = GetCanvas();
    const TSavedClip saved(canvas);
    IntersectClipRect(canvas, grown.Left, grown.Top, grown.Right, grown.Bottom);
    InternalUpdate(Handle, &grown, Flag);
}

void TCustomKivGrid::UpdatePanelRect(int Which, const TRect& Rect) {
    if (FInScroll) return;  // a scroll repaints the whole panel along it
    if (FGridType != gtExcel && FGridType != gtGrid) return;
    TInnerPanel* panel = Which == 1 ? FRowTitlePanel : Which == 2 ? FColTitlePanel : nullptr;
    if (!panel || !panel->HandleAllocated()) return;
    const int width = panel->GetWidth(), height = panel->GetHeight();
    TRect r = Which == 1 ? TRect{0, Rect.Top - FTitleHeight, width, Rect.Bottom + 2 - FTitleHeight}
                         : TRect{Rect.Left, 0, Rect.Right + 1, height};
    if (r.Left < 0) r.Left = -1;
    if (r.Top < 0) r.Top = -1;
    if (r.Right > width) r.Right = width + 1;
    if (r.Bottom > height) r.Bottom = height + 1;
    kiv::InvalidateRect(panel->GetHandle(), &r, false);
}

void TCustomKivGrid::UpdateSelection() {
    if (FSelTop == -1) return;
    InvalidateRect(RegionRect(FSelTop, FSelLeft, FSelBottom, FSelRight), false);
}

// ---- Colours ----

TColor TCustomKivGrid::LightenColor(TColor Color, TColor BlendColor, bool Darken) {
    const TColor c = ColorToRGB(Color), b = ColorToRGB(BlendColor);
    const auto channel = [](TColor V, int Shift) { return static_cast<int>((V >> Shift) & 0xFF); };
    const int red = lightenChannel(channel(c, 0), channel(b, 0), Darken);
    const int green = lightenChannel(channel(c, 8), channel(b, 8), Darken);
    const int blue = lightenChannel(channel(c, 16), channel(b, 16), Darken);
    return static_cast<TColor>(red + green * 256 + blue * 65536);
}

TColor TCustomKivGrid::BrushColor(TColor Color, bool IsSelected) {
    if (!IsSelected) return Color;
    const HWND focus = GetFocus();
    const bool active =
        HandleAllocated() && focus && (focus == GetHandle() || kiv::GetParent(focus) == GetHandle());
    if (!active) return LightenColor(Color, clGray, false);
    if (FSelTop == -1) return FFocusColor;
    return LightenColor(Color, FFocusColor, true);
}

TColor TCustomKivGrid::GetTransColor(TColor Color) const {
    // The focus colour's bytes are the system-translated ones the grid
    // caches, so a system colour such as clHighlight tints by its real RGB.
    const TColor c = ColorToRGB(Color);
    const auto mix = [](int Own, int Focus) {
        return std::clamp(static_cast<int>(std::nearbyint(Own * 0.4 + Focus * 0.6)), 0, 255);
    };
    const int red = mix(static_cast<int>(c & 0xFF), FFocusRed);
    const int green = mix(static_cast<int>((c >> 8) & 0xFF), FFocusGreen);
    const int blue = mix(static_cast<int>((c >> 16) & 0xFF), FFocusBlue);
    return static_cast<TColor>(red + green * 256 + blue * 65536);
}

void TCustomKivGrid::FillExcludeRect(TCanvas* Canvas, const TRect& Outer, const TRect& Inner) {
    if (isEmptyRect(Inner)) {
        if (!isEmptyRect(Outer)) Canvas->FillRect(Outer);
        return;
    }
    if (Inner == Outer) return;
    const TRect bands[4] = {{Outer.Left, Outer.Top, Outer.Right, Inner.Top},
                            {Outer.Left, Inner.Top, Inner.Left, Inner.Bottom},
                            {Inner.Right, Inner.Top, Outer.Right, Inner.Bottom},
                            {Outer.Left, Inner.Bottom, Outer.Right, Outer.Bottom}};
    for (const TRect& band : bands)
        if (!isEmptyRect(band)) Canvas->FillRect(band);
}

// ---- Queries ----

TRect TCustomKivGrid::GetDrawRect(const TRect& Rect, int Width, int Height, TAlignment HorzAlign,
                                  TVerAlignment VertAlign) {
    int x = Rect.Left, y = Rect.Top;
    if (HorzAlign == taRightJustify)
        x = Rect.Right - Width;
    else if (HorzAlign == taCenter)
        x = Rect.Left + std::max((Rect.Right - Rect.Left - Width) / 2, 0);
    if (VertAlign == vtaBottom)
        y = Rect.Bottom - Height;
    else if (VertAlign == vtaCenter)
        y = Rect.Top + std::max((Rect.Bottom - Rect.Top - Height) / 2, 0);
    return TRect{x, y, x + Width, y + Height};
}

namespace {

// The raised state of the neighbour at (Row, Col): its cell (a covered one
// answers its master's), overridden by OnGetCellData's Ctl3D.
bool neighbourCtl3D(TCustomKivGrid& Grid, int Row, int Col) {
    TCellInfo* cell = Grid.PeekCell(Row, Col);
    bool answer = false;
    if (cell) {
        if (!cell->GetNeedDraw() && cell->GetMergeRow() >= 0)
            if (TCellInfo* master = Grid.PeekCell(cell->GetMergeRow(), cell->GetMergeCol())) cell = master;
        answer = cell->GetCtl3D();
        Row = cell->GetRow();
        Col = cell->GetCol();
    }
    if (Grid.OnGetCellData) {
        TCellData* data = Grid.GetCellData(2);
        data->Init();
        Grid.OnGetCellData(&Grid, Row, Col, data);
        if (data->IsAssigned(TCellDataMember::Ctl3D)) answer = data->GetCtl3D();
    }
    return answer;
}

}  // namespace

bool TCustomKivGrid::PrecedingCol3D(int Row, int Col) {
    if (Col == 0) return FRowTitlePanel && FRowTitlePanel->GetWidth() >= 1;
    if (ErrorRowCol(Row, Col - 1)) return false;
    return neighbourCtl3D(*this, Row, Col - 1);
}

bool TCustomKivGrid::PrecedingRow3D(int Row, int Col) {
    if (Row == 0) return FColTitlePanel && FColTitlePanel->GetHeight() >= 1;
    if (ErrorRowCol(Row - 1, Col)) return false;
    return neighbourCtl3D(*this, Row - 1, Col);
}

int TCustomKivGrid::GetPriorVisibleCol(int Col) const {
    if (GetColVisible(Col)) return Col;
    for (int c = std::min(Col - 1, FCols - 1); c >= 0; --c)
        if (GetColVisible(c)) return c;
    return Col;
}

int TCustomKivGrid::GetPriorVisibleRow(int Row) const {
    if (GetRowVisible(Row)) return Row;
    for (int r = std::min(Row - 1, FRows - 1); r >= 0; --r)
        if (GetRowVisible(r)) return r;
    return Row;
}

TRect TCustomKivGrid::GetCellPrintRect(int Row, int Col) const {
    // Edges clamped to the last column and row; an index before the first
    // (or outside the zoomed tables) gives 0.
    auto right = [this](int C) {
        C = std::min(C, FCols - 1);
        if (FZoom == 100) return GetColsW(C);
        return C >= 0 && C < static_cast<int>(FZoomCols.size())
                   ? FZoomCols[static_cast<std::size_t>(C)].Bottom
                   : 0;
    };
    auto bottom = [this](int R) {
        R = std::min(R, FRows - 1);
        if (FZoom == 100) return GetRowsH(R);
        return R >= 0 && R < static_cast<int>(FZoomRows.size())
                   ? FZoomRows[static_cast<std::size_t>(R)].Bottom
                   : 0;
    };
    return TRect{right(Col - 1), bottom(Row - 1), right(Col), bottom(Row)};
}

WideString TCustomKivGrid::GetCellLabel(int Row, int Col) const {
    if (Row < 0 || Col < 0) return WideString();
    WideString label = ColToColText(Col);
    const std::string number = std::to_string(Row + 1);
    label.append(number.begin(), number.end());
    return label;
}

TGridRegion TCustomKivGrid::GetSelectionArea() const {
    return FState == gsSelecting ? GetDragRect() : GetSelection();
}

// ---- Title bands and images ----

void TCustomKivGrid::SetTitleHeight(int Value) {
    if (Value == FTitleHeight) return;
    FTitleHeight = std::max(Value, 0);
    ChangeTitleWH();
}

void TCustomKivGrid::SetTitleWidth(int Value) {
    if (Value == FTitleWidth) return;
    FTitleWidth = std::max(Value, 0);
    ChangeTitleWH();
}

void TCustomKivGrid::ChangeTitleWH() {
    if (FGridType == gtInvoice) return;
    FLeftSpace = FTitleWidth;
    FRightSpace = 0;
    FTopSpace = FTitleHeight;
    FBottomSpace = 0;
    FOriginX = FLeftSpace;
    FOriginY = FTopSpace;
    SetPosition(0, 0);
    {
        RaisedFlag sizing(FSizingLayout);
        UpdateScrollRange();
    }
    UpdateTitlePanelSize();
    CalViewRegion();
    Invalidate();
}

void TCustomKivGrid::SetImages(TCustomImageList* Value) {
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    FImages = Value;
    if (FImages) {
        FImages->RegisterChanges(FImageChangeLink.get());
        FImages->FreeNotification(this);
    }
    Invalidate();
}

void TCustomKivGrid::ImageListChange(TObject* Sender) {
    if (Sender && Sender == FImages) Invalidate();
}

}  // namespace kiv
