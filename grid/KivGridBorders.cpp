// TCustomKivGrid: the four borders of one cell, drawn after its background
// and before its content, on the screen and on printer and preview canvases.
//
// Every side decides between a frame (its own colour, style and width), a
// plain grid line in the caller's pen, and a switched-off line, which is not
// skipped but painted one pixel wide in the background it borders, so that
// no older line shows through.  The ends of each side move by the crossing
// offsets so that the widest border meeting at a corner runs through it.
#include <algorithm>

#include "grid/KivGrid.h"
#include "model/CellData.h"
#include "model/CellInfo.h"

namespace kiv {

namespace {

using M = TCellDataMember;

// ---- Pen state ----

// The pen as the caller set it up, put back between sub-cells of a merge.
struct TSavedPen {
    TColor Color;
    TPenMode Mode;
    TPenStyle Style;
    int Width;

    explicit TSavedPen(const TPen& Pen)
        : Color(Pen.GetColor()), Mode(Pen.GetMode()), Style(Pen.GetStyle()), Width(Pen.GetWidth()) {}
    void Restore(TPen& Pen) const {
        Pen.SetColor(Color);
        Pen.SetMode(Mode);
        Pen.SetStyle(Style);
        Pen.SetWidth(Width);
    }
};

// Puts colour, width and style back when one side is done, also when a
// handler or the canvas raises.
class TSidePenGuard {
public:
    TSidePenGuard(TPen& Pen, const TSavedPen& Saved) : FPen(Pen), FSaved(Saved) {}
    ~TSidePenGuard() {
        FPen.SetColor(FSaved.Color);
        FPen.SetWidth(FSaved.Width);
        FPen.SetStyle(FSaved.Style);
    }
    TSidePenGuard(const TSidePenGuard&) = delete;
    TSidePenGuard& operator=(const TSidePenGuard&) = delete;

private:
    TPen& FPen;
    const TSavedPen& FSaved;
};

// ---- Sides ----

// The override bits and the cell getters of one side.
struct TSideAccess {
    M Line, Frame, Width, Color, Style;
    const bool& (TCellData::*DataLine)() const;
    const bool& (TCellData::*DataFrame)() const;
    const int& (TCellData::*DataWidth)() const;
    const TColor& (TCellData::*DataColor)() const;
    const TPenStyle& (TCellData::*DataStyle)() const;
    bool (TCellInfo::*CellLine)() const;
    bool (TCellInfo::*CellFrame)() const;
    int (TCellInfo::*CellWidth)() const;
    TColor (TCellInfo::*CellColor)() const;
    TPenStyle (TCellInfo::*CellStyle)() const;
};

#define KIV_BORDER_SIDE(Side)                                                                             \
    TSideAccess {                                                                                         \
        M::Side##Line, M::Side##Frame, M::Side##FrameWidth, M::Side##FrameColor, M::Side##FrameStyle,     \
            &TCellData::Get##Side##Line, &TCellData::Get##Side##Frame, &TCellData::Get##Side##FrameWidth, \
            &TCellData::Get##Side##FrameColor, &TCellData::Get##Side##FrameStyle,                         \
            &TCellInfo::Get##Side##Line, &TCellInfo::Get##Side##Frame, &TCellInfo::Get##Side##FrameWidth, \
            &TCellInfo::Get##Side##FrameColor, &TCellInfo::Get##Side##FrameStyle                          \
    }
// Indexed by side: left, top, right, bottom (LineTo's kinds 1 to 4).
const TSideAccess Sides[4] = {KIV_BORDER_SIDE(Left), KIV_BORDER_SIDE(Top), KIV_BORDER_SIDE(Right),
                              KIV_BORDER_SIDE(Bottom)};
#undef KIV_BORDER_SIDE

enum { SideLeft, SideTop, SideRight, SideBottom };

// What one side shows and with which frame pen.
struct TSideLook {
    bool Line = true;
    bool Frame = false;
    TColor FrameColor = clBlack;
    TPenStyle FrameStyle = psSolid;
    int FrameWidth = 1;
};

// The pen of a framed side: the frame's colour (lightened on a selected
// cell, the pen's own colour kept when printing), style and width; a cleared
// frame style draws the plain grid line instead.
void setFramePen(TPen& Pen, const TSideLook& Look, const TCustomKivGrid& Grid, bool Printing, bool Selected) {
    if (!Printing) Pen.SetColor(Selected ? Grid.GetTransColor(Look.FrameColor) : Look.FrameColor);
    Pen.SetStyle(Look.FrameStyle);
    Pen.SetWidth(Look.FrameWidth);
    if (Look.FrameStyle == psClear) {
        Pen.SetStyle(psSolid);
        Pen.SetColor(Grid.GetLineColor());
    }
}

// A member of the override record, or Fallback when it is not assigned.
template <class T>
T overridden(const TCellData* Data, M Member, const T& (TCellData::*Get)() const, T Fallback) {
    return Data && Data->IsAssigned(Member) ? (Data->*Get)() : Fallback;
}

// The side of a cell object: the override record first, then the cell.
TSideLook cellSide(const TCellData* Data, const TCellInfo* Cell, int Side) {
    const TSideAccess& a = Sides[Side];
    TSideLook look;
    look.Line = overridden(Data, a.Line, a.DataLine, Cell ? (Cell->*a.CellLine)() : true);
    look.Frame = look.Line && overridden(Data, a.Frame, a.DataFrame, Cell ? (Cell->*a.CellFrame)() : false);
    look.FrameColor = overridden(Data, a.Color, a.DataColor, Cell ? (Cell->*a.CellColor)() : TColor(0));
    look.FrameStyle = overridden(Data, a.Style, a.DataStyle, Cell ? (Cell->*a.CellStyle)() : psSolid);
    look.FrameWidth = overridden(Data, a.Width, a.DataWidth, Cell ? (Cell->*a.CellWidth)() : 1);
    return look;
}

// The side of an empty position: the override record alone, with defaults
// (a line shows, a frame only when switched on; black, solid, 1 pixel).
TSideLook emptySide(const TCellData* Data, int Side) {
    const TSideAccess& a = Sides[Side];
    TSideLook look;
    look.Line = overridden(Data, a.Line, a.DataLine, true);
    look.Frame = look.Line && overridden(Data, a.Frame, a.DataFrame, false);
    look.FrameColor = overridden(Data, a.Color, a.DataColor, clBlack);
    look.FrameStyle = overridden(Data, a.Style, a.DataStyle, psSolid);
    look.FrameWidth = overridden(Data, a.Width, a.DataWidth, 1);
    return look;
}

// The start and end of one side's line before the end offsets.
struct TSideLine {
    TPoint A, B;
};

TSideLine sideLine(int Side, const TRect& Rect, const TRect& Along) {
    switch (Side) {
        case SideLeft:
            return {{Rect.Left, Along.Top}, {Rect.Left, Along.Bottom}};
        case SideTop:
            return {{Along.Left, Rect.Top}, {Along.Right, Rect.Top}};
        case SideRight:
            return {{Rect.Right, Along.Top}, {Rect.Right, Along.Bottom}};
        default:
            return {{Along.Left, Rect.Bottom}, {Along.Right, Rect.Bottom}};
    }
}

// Moves the line's ends along it by the two offsets.
void applyOffsets(int Side, TSideLine& Line, int StartOff, int EndOff) {
    if (Side == SideLeft || Side == SideRight) {
        Line.A.Y += StartOff;
        Line.B.Y += EndOff;
    } else {
        Line.A.X += StartOff;
        Line.B.X += EndOff;
    }
}

// The corner repair: where two thick borders stop short of a corner, the
// corner pixel is copied one pixel inwards so the notch they leave closes.
// Kept[k] holds the absolute offsets of the two ends meeting at corner k
// (top-left, top-right, bottom-right, bottom-left).
void repairCorners(TCanvas* Canvas, const TRect& Rect, const int Kept[4][2]) {
    const TPoint corners[4] = {
        {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left, Rect.Bottom}};
    const TPoint inwards[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int k = 0; k < 4; ++k) {
        if (Kept[k][0] < 2 || Kept[k][1] < 2) continue;
        const TColor colour = Canvas->GetPixel(corners[k].X, corners[k].Y);
        if (colour == CLR_INVALID) continue;
        Canvas->SetPixel(corners[k].X + inwards[k].X, corners[k].Y + inwards[k].Y, colour);
    }
}

// The corner (0 top-left .. 3 bottom-left) at the start and at the end of a side.
constexpr int StartCorner[4] = {0, 0, 1, 3};
constexpr int EndCorner[4] = {3, 1, 2, 2};

bool isEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

}  // namespace

// ---- Neighbour colours ----

// The background a position is drawn in, for the switched-off line that
// borders it: its object's (or, when covered, its merge master's) drawn
// colour; without an object its stored background through OnDrawCellColor
// on data rows.  Outside the sheet: Fallback.
TColor TCustomKivGrid::borderBackAt(int Row, int Col, TColor Fallback) {
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return Fallback;
    if (TCellInfo* cell = PeekCell(Row, Col)) {
        if (!cell->GetNeedDraw())
            if (TCellInfo* master = PeekCell(cell->GetMergeRow(), cell->GetMergeCol())) cell = master;
        return GetCellDrawColor(cell);
    }
    TColor colour = GetCellBackColor(Row, Col);
    const auto row = static_cast<std::size_t>(Row);
    if (OnDrawCellColor && row < FRowInfos.size() && FRowInfos[row].RowType == 0)
        OnDrawCellColor(this, Row, Col, colour);
    return colour;
}

// ---- Border painters ----

void TCustomKivGrid::Rectangle(TCanvas* Canvas, const TRect& R, int Index, int XOffset, int YOffset, bool,
                               bool Printing, bool Selected, bool IsFocus, TColor Back) {
    if (!Canvas || isEmpty(R) || Index < 0 || FCols <= 0) return;
    const int row = Index / FCols, col = Index % FCols;
    if (row >= FRows) return;
    TCellInfo* master = PeekCell(row, col);
    if (!master) return;
    const int rows = std::max(1, master->GetRows()), cols = std::max(1, master->GetCols());
    const bool screen = Canvas == GetCanvas();
    TCellData* data = FCellData[0].get();
    TPen& pen = *Canvas->GetPen();
    const TSavedPen saved(pen);

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (i > 0 || j > 0) saved.Restore(pen);
            const int r = row + i, c = col + j;
            if (r >= FRows || c >= FCols) continue;
            TCellInfo* sub = PeekCell(r, c);
            TRect fr = sub ? sub->GetFR() : GetCellRect(r, c);
            const int dx = screen ? XOffset : XOffset + GetLeftMargin();
            const int dy = screen ? YOffset : YOffset + GetTopMargin();
            fr = TRect{fr.Left - dx, fr.Top - dy, fr.Right - dx, fr.Bottom - dy};
            fr.Left = std::clamp(fr.Left, R.Left, R.Right);
            fr.Right = std::clamp(fr.Right, R.Left, R.Right);
            fr.Top = std::clamp(fr.Top, R.Top, R.Bottom);
            fr.Bottom = std::clamp(fr.Bottom, R.Top, R.Bottom);
            int kept[4][2] = {};

            const bool outer[4] = {j == 0, i == 0, j == cols - 1, i == rows - 1};
            TCellData* ends = i == 0 && j == 0 ? data : nullptr;
            for (int side = 0; side < 4; ++side) {
                if (!outer[side]) continue;
                const TSideLook look = cellSide(data, sub, side);
                TSidePenGuard guard(pen, saved);
                if (look.Frame) setFramePen(pen, look, *this, Printing, Selected);
                if (!look.Line) {
                    pen.SetWidth(1);
                    TColor colour;
                    if (Selected || IsFocus)
                        colour = Back;
                    else if (side == SideLeft || side == SideTop) {
                        // Column 0 or row 0: nothing across, the cell's own background.
                        const int nr = side == SideTop ? r - 1 : r, nc = side == SideLeft ? c - 1 : c;
                        colour = nr < 0 || nc < 0 ? borderBackAt(r, c, Back) : borderBackAt(nr, nc, Back);
                    } else
                        colour = Canvas->GetBrush()->GetColor();
                    pen.SetColor(colour);
                } else if (Printing) {
                    pen.SetColor(clBlack);
                }
                int startOff = 0, endOff = 0;
                sideEndOffsets(side, r, c, ends, startOff, endOff);
                TSideLine line = sideLine(side, R, fr);
                applyOffsets(side, line, startOff, endOff);
                LineTo(Canvas, line.A, line.B, side + 1);
                // Keep the offsets that end at a corner of the merged area.
                const bool startAtCorner = side == SideLeft || side == SideRight ? i == 0 : j == 0;
                const bool endAtCorner =
                    side == SideLeft || side == SideRight ? i == rows - 1 : j == cols - 1;
                const int slot = side == SideLeft || side == SideRight ? 0 : 1;
                if (startAtCorner) kept[StartCorner[side]][slot] = std::abs(startOff);
                if (endAtCorner) kept[EndCorner[side]][slot] = std::abs(endOff);
            }
            repairCorners(Canvas, R, kept);
        }
    }
}

void TCustomKivGrid::RectangleEmptyCell(TCanvas* Canvas, const TRect& R, int Row, int Col, bool BottomAllowed,
                                        bool TopAllowed, int, int, bool, bool Printing, bool Selected, bool,
                                        TColor) {
    if (!Canvas || isEmpty(R)) return;
    TCellData* data = FCellData[0].get();
    TPen& pen = *Canvas->GetPen();
    const TSavedPen saved(pen);
    const TColor gridBrush = GetCanvas()->GetBrush()->GetColor();
    int kept[4][2] = {};

    for (int side = 0; side < 4; ++side) {
        const TSideLook look = emptySide(data, side);
        TSidePenGuard guard(pen, saved);
        if (look.Frame) setFramePen(pen, look, *this, Printing, Selected);
        if (!look.Line) {
            pen.SetWidth(1);
            TColor colour;
            if (Selected)
                colour = Canvas->GetBrush()->GetColor();
            else
                switch (side) {
                    case SideLeft:
                        colour = overridden(data, M::BackColor, &TCellData::GetBackColor, gridBrush);
                        break;
                    case SideTop:
                        colour = gridBrush;
                        break;
                    case SideRight:
                        colour = borderBackAt(Row, Col + 1, gridBrush);
                        break;
                    default:
                        colour = borderBackAt(Row + 1, Col, gridBrush);
                        break;
                }
            pen.SetColor(colour);
        } else if ((side == SideTop && !TopAllowed) || (side == SideBottom && !BottomAllowed)) {
            pen.SetColor(Canvas->GetBrush()->GetColor());
        } else if (Printing) {
            pen.SetColor(clBlack);
        }
        int startOff = 0, endOff = 0;
        sideEndOffsets(side, Row, Col, data, startOff, endOff);
        TSideLine line = sideLine(side, R, R);
        applyOffsets(side, line, startOff, endOff);
        LineTo(Canvas, line.A, line.B, side + 1);
        const int slot = side == SideLeft || side == SideRight ? 0 : 1;
        kept[StartCorner[side]][slot] = std::abs(startOff);
        kept[EndCorner[side]][slot] = std::abs(endOff);
    }
    repairCorners(Canvas, R, kept);
}

// ---- The line painter ----

void TCustomKivGrid::LineTo(TCanvas* Canvas, TPoint A, TPoint B, int Kind) {
    if (!Canvas) return;
    const TPen& pen = *Canvas->GetPen();
    const int width = std::max(1, pen.GetWidth());
    const TColor colour = pen.GetColor();
    const TPenStyle style = pen.GetStyle();
    if (width > 1 && Kind >= 1 && Kind <= 4) {
        // Square caps reach half the width past each end; pull the ends in
        // so the line covers A to B and no more.
        const int pullStart = width / 2;
        const int pullEnd = width % 2 ? width / 2 : width / 2 - 1;
        const bool vertical = Kind == 1 || Kind == 3;
        int& start = vertical ? A.Y : A.X;
        int& end = vertical ? B.Y : B.X;
        start += pullStart;
        end -= pullEnd;
    }
    HDC dc = Canvas->GetHandle();
    if (style == psSolid && (A.X == B.X || A.Y == B.Y)) {
        // A solid square-capped line along an axis covers a rectangle: from
        // width / 2 before its ends to (width - 1) / 2 after them, across and
        // along.  Filling it is what the stroke would paint, without building
        // a pen and a mask for every side of every cell.
        Canvas->RequiredState();
        if (GetROP2(dc) == R2_COPYPEN) {
            const int before = width / 2, after = (width - 1) / 2;
            const TRect box{std::min(A.X, B.X) - before, std::min(A.Y, B.Y) - before,
                            std::max(A.X, B.X) + after + 1, std::max(A.Y, B.Y) + after + 1};
            if (HBRUSH brush = CreateSolidBrush(colour)) {
                FillRect(dc, box, brush);
                DeleteObject(brush);
            }
            MoveToEx(dc, B.X, B.Y, nullptr);
            return;
        }
    }
    const auto stroke = [&](unsigned PenStyle, TColor Colour) {
        HPEN line =
            ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PenStyle, width, TLogBrush{BS_SOLID, Colour});
        if (!line) return;
        HGDIOBJ old = SelectObject(dc, line);
        MoveToEx(dc, A.X, A.Y, nullptr);
        kiv::LineTo(dc, B.X, B.Y);
        SelectObject(dc, old);
        DeleteObject(line);
    };
    // Dashes and dots lie on white, so their gaps never show the cell's
    // background or an older line: the whole stroke is laid down white first.
    if (style == psDash || style == psDot || style == psDashDot || style == psDashDotDot)
        stroke(PS_SOLID, clWhite);
    stroke(static_cast<unsigned>(style), colour);
}

void TCustomKivGrid::sideEndOffsets(int Side, int Row, int Col, TCellData* Data, int& Start, int& End) {
    switch (Side) {
        case SideLeft:
            Start = LeftLine_TopOff(Row, Col, Data);
            End = LeftLine_BottomOff(Row, Col, Data);
            break;
        case SideTop:
            Start = TopLine_LeftOff(Row, Col, Data);
            End = TopLine_RightOff(Row, Col, Data);
            break;
        case SideRight:
            Start = RightLine_TopOff(Row, Col, Data);
            End = RightLine_BottomOff(Row, Col, Data);
            break;
        default:
            Start = BottomLine_LeftOff(Row, Col, Data);
            End = BottomLine_RightOff(Row, Col, Data);
            break;
    }
}

}  // namespace kiv
