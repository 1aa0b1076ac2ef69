// TKivPrint: the lines of printed cells.  DrawPrn's second pass calls the
// two frame painters, which set pen and brush and hand over to Rectangle (a
// cell object and its merged range) or RectangleEmptyCell (one position).
// Every side goes through the side procedure (frame look, erase colour,
// black on monochrome paper), takes its end offsets from the crossing rule
// of model/FrameOffsets.h at the component's line scale, and is drawn by
// LineTo, which maps it to the device by the one coordinate rule.
//
//   ---- Neighbours ----    flat indexes, the cells beside a cell, 3-D neighbours
//   ---- Junctions ----     edge values, the crossing rule, the eight line ends
//   ---- Line painter ----  LineTo
//   ---- Frames ----        the side procedure, Rectangle, RectangleEmptyCell,
//                           DrawCellFrame, DrawEmptyCellFrame
//   ---- Placement ----     GetDrawRect
#include <algorithm>
#include <cmath>
#include <optional>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// The merge master of a covered cell, the cell itself otherwise; nullptr
// when the master is gone.
TCellInfo* drawingCell(const TCustomKivGrid& Grid, TCellInfo* Cell) {
    if (!Cell || Cell->GetNeedDraw() || Cell->GetMergeRow() < 0 || Cell->GetMergeCol() < 0) return Cell;
    return Grid.PeekCell(Cell->GetMergeRow(), Cell->GetMergeCol());
}

// The canvas pen as a caller handed it over, put back whole when the scope
// ends, whichever way it ends.
class TPenKeeper {
public:
    explicit TPenKeeper(TCanvas* Canvas) : FCanvas(Canvas) { FPen.Assign(*Canvas->GetPen()); }
    ~TPenKeeper() { Restore(); }
    TPenKeeper(const TPenKeeper&) = delete;
    TPenKeeper& operator=(const TPenKeeper&) = delete;
    void Restore() { FCanvas->GetPen()->Assign(FPen); }
    const TPen& Pen() const { return FPen; }

private:
    TCanvas* FCanvas;
    TPen FPen;
};

}  // namespace

// ---- Neighbours ----

int TKivPrint::GetRowByIndex(int Index) const {
    if (!FKivGrid || Index < 0 || FKivGrid->GetCols() <= 0) return -1;
    return Index / FKivGrid->GetCols();
}

int TKivPrint::GetColByIndex(int Index) const {
    if (!FKivGrid || Index < 0 || FKivGrid->GetCols() <= 0) return -1;
    return Index % FKivGrid->GetCols();
}

TCellInfo* TKivPrint::GetCell(int Index) const {
    if (Index < 0) return nullptr;
    const int row = GetRowByIndex(Index), col = GetColByIndex(Index);
    if (row < 0 || col < 0) return nullptr;
    return FKivGrid->PeekCell(row, col);
}

bool TKivPrint::ErrorRow(int Row) const {
    return !FKivGrid || FKivGrid->GetRows() < 1 || FKivGrid->GetCols() < 1 || Row < 0 ||
           Row > FKivGrid->GetRows() - 1;
}

bool TKivPrint::ErrorCol(int Col) const {
    return !FKivGrid || FKivGrid->GetRows() < 1 || FKivGrid->GetCols() < 1 || Col < 0 ||
           Col > FKivGrid->GetCols() - 1;
}

namespace {

// The flat index Steps cells to the right of (Row, Col) (negative: to the
// left), -1 when it leaves the row or the sheet.
int besideIndex(const TCustomKivGrid& Grid, int Row, int Col, int Steps) {
    const long long cols = Grid.GetCols(), rows = Grid.GetRows();
    if (cols <= 0 || rows <= 0 || Row < 0 || Row >= rows) return -1;
    const long long col = static_cast<long long>(Col) + Steps;
    if (col < 0 || col >= cols) return -1;
    return static_cast<int>(Row * cols + col);
}

// The flat index Steps rows below (negative: above), -1 outside the sheet.
int belowIndex(const TCustomKivGrid& Grid, int Row, int Col, int Steps) {
    const long long cols = Grid.GetCols(), rows = Grid.GetRows();
    if (cols <= 0 || rows <= 0 || Col < 0 || Col >= cols) return -1;
    const long long row = static_cast<long long>(Row) + Steps;
    if (row < 0 || row >= rows) return -1;
    return static_cast<int>(row * cols + Col);
}

}  // namespace

TCellInfo* TKivPrint::GetLeftCell(int Row, int Col) const {
    return FKivGrid ? GetCell(besideIndex(*FKivGrid, Row, Col, -1)) : nullptr;
}

TCellInfo* TKivPrint::GetLeftCell(TCellInfo* Cell) const {
    return Cell ? GetLeftCell(Cell->GetRow(), Cell->GetCol()) : nullptr;
}

TCellInfo* TKivPrint::GetTopCell(int Row, int Col) const {
    return FKivGrid ? GetCell(belowIndex(*FKivGrid, Row, Col, -1)) : nullptr;
}

TCellInfo* TKivPrint::GetTopCell(TCellInfo* Cell) const {
    return Cell ? GetTopCell(Cell->GetRow(), Cell->GetCol()) : nullptr;
}

// Past the cell's merged span: a span that reaches the last column has no
// cell to its right (the index would wrap into the next row).
TCellInfo* TKivPrint::GetRightCell(TCellInfo* Cell) const {
    if (!Cell || !FKivGrid) return nullptr;
    return GetCell(besideIndex(*FKivGrid, Cell->GetRow(), Cell->GetCol(), std::max(1, Cell->GetCols())));
}

TCellInfo* TKivPrint::GetRightCell(int Row, int Col) const {
    return FKivGrid ? GetCell(besideIndex(*FKivGrid, Row, Col, 1)) : nullptr;
}

TCellInfo* TKivPrint::GetBottomCell(TCellInfo* Cell) const {
    if (!Cell || !FKivGrid) return nullptr;
    return GetCell(belowIndex(*FKivGrid, Cell->GetRow(), Cell->GetCol(), std::max(1, Cell->GetRows())));
}

TCellInfo* TKivPrint::GetBottomCell(int Row, int Col) const {
    return FKivGrid ? GetCell(belowIndex(*FKivGrid, Row, Col, 1)) : nullptr;
}

// The 3-D look of one position: its cell object's (a covered cell asks its
// master), then the application's override for it.  The colour record takes
// the override so the drawing record of the cell being drawn stays intact.
bool TKivPrint::preceding3D(int Row, int Col) {
    TCustomKivGrid& grid = linkedGrid();
    if (Row < 0 || Col < 0) return false;
    bool result = false;
    int askRow = Row, askCol = Col;
    if (TCellInfo* cell = grid.PeekCell(Row, Col)) {
        TCellInfo* master = drawingCell(grid, cell);
        if (!master) return false;
        result = master->GetCtl3D();
        askRow = master->GetRow();
        askCol = master->GetCol();
    }
    if (!grid.OnGetCellData) return result;
    FColorRecord.Init();
    grid.OnGetCellData(&grid, askRow, askCol, &FColorRecord);
    if (FColorRecord.IsAssigned(TCellDataMember::Ctl3D)) return FColorRecord.GetCtl3D();
    return result;
}

bool TKivPrint::PrecedingCol3D(int Row, int Col) { return Col > 0 && preceding3D(Row, Col - 1); }

bool TKivPrint::PrecedingRow3D(int Row, int Col) { return Row > 0 && preceding3D(Row - 1, Col); }

// ---- Junctions ----

// Beyond the drawn block a neighbour counts as outside, so the border of a
// page's block never gives way to cells that are not on the page.
TFrameArm TKivPrint::edgeArm(TFrameSide Side, int Row, int Col, TCellData* CellData) {
    const TRect& block = FPrintCellRange;
    if (Row < block.Top || Row > block.Bottom || Col < block.Left || Col > block.Right) return OutsideArm;
    if (ErrorRowCol(Row, Col)) return OutsideArm;
    switch (Side) {
        case TFrameSide::Left:
            return {CellLeftLine(Row, Col, CellData), CellLeftFrame(Row, Col, CellData),
                    CellLeftFrameWidth(Row, Col, CellData)};
        case TFrameSide::Top:
            return {CellTopLine(Row, Col, CellData), CellTopFrame(Row, Col, CellData),
                    CellTopFrameWidth(Row, Col, CellData)};
        case TFrameSide::Right:
            return {CellRightLine(Row, Col, CellData), CellRightFrame(Row, Col, CellData),
                    CellRightFrameWidth(Row, Col, CellData)};
        case TFrameSide::Bottom:
            return {CellBottomLine(Row, Col, CellData), CellBottomFrame(Row, Col, CellData),
                    CellBottomFrameWidth(Row, Col, CellData)};
    }
    return OutsideArm;
}

namespace {

int crossOf(TCrossArm Asked, const TFrameArm (&Arms)[4], double LineScale) {
    return TFrameOffsets::CrossValues(Asked, TFrameOffsets::ArmValue(Arms[0]),
                                      TFrameOffsets::ArmValue(Arms[1]), TFrameOffsets::ArmValue(Arms[2]),
                                      TFrameOffsets::ArmValue(Arms[3]), LineScale);
}

}  // namespace

// Horizontal lines end against vertical ones, whose width runs along x.
int TKivPrint::Cross_LeftOff(const TFrameArm (&Arms)[4]) const {
    return crossOf(TCrossArm::Left, Arms, Line_Scale(FScaleX));
}
int TKivPrint::Cross_RightOff(const TFrameArm (&Arms)[4]) const {
    return crossOf(TCrossArm::Right, Arms, Line_Scale(FScaleX));
}
int TKivPrint::Cross_TopOff(const TFrameArm (&Arms)[4]) const {
    return crossOf(TCrossArm::Up, Arms, Line_Scale(FScaleY));
}
int TKivPrint::Cross_BottomOff(const TFrameArm (&Arms)[4]) const {
    return crossOf(TCrossArm::Down, Arms, Line_Scale(FScaleY));
}

// The corner recipes are the screen's; only the drawn block and the scale
// are the paper's.
int TKivPrint::lineEnd(TLineEnd End, int Row, int Col, TCellData* CellData) {
    const TEndRecipe& recipe = TFrameOffsets::EndRecipe(End);
    TFrameArm arms[4];
    for (int i = 0; i < 4; ++i) {
        const TArmSource& source = recipe.Arms[i];
        const bool own = source.DRow == 0 && source.DCol == 0;
        arms[i] = edgeArm(source.Side, Row + source.DRow, Col + source.DCol, own ? CellData : nullptr);
    }
    switch (recipe.Asked) {
        case TCrossArm::Left:
            return Cross_LeftOff(arms);
        case TCrossArm::Right:
            return Cross_RightOff(arms);
        case TCrossArm::Up:
            return Cross_TopOff(arms);
        case TCrossArm::Down:
            return Cross_BottomOff(arms);
    }
    return 0;
}

#define KIV_PRINT_LINE_END(Name)                                 \
    int TKivPrint::Name(int Row, int Col, TCellData* CellData) { \
        return lineEnd(TLineEnd::Name, Row, Col, CellData);      \
    }
KIV_PRINT_LINE_END(LeftLine_TopOff)
KIV_PRINT_LINE_END(LeftLine_BottomOff)
KIV_PRINT_LINE_END(TopLine_LeftOff)
KIV_PRINT_LINE_END(TopLine_RightOff)
KIV_PRINT_LINE_END(RightLine_TopOff)
KIV_PRINT_LINE_END(RightLine_BottomOff)
KIV_PRINT_LINE_END(BottomLine_LeftOff)
KIV_PRINT_LINE_END(BottomLine_RightOff)
#undef KIV_PRINT_LINE_END

// ---- Line painter ----

// The points take the same rounding as every cell rectangle, so a line and
// the fill beside it meet without a gap.  A pen whose scaled width would
// truncate to 0 (a preview below 1:1) still draws one pixel.
void TKivPrint::LineTo(TCanvas* Canvas, TPoint P1, TPoint P2, int Kind, int DevX, int DevY, double ScaleX,
                       double ScaleY, int DX1, int DY1, int DX2, int DY2) {
    if (!Canvas) return;
    const TPen& pen = *Canvas->GetPen();
    if (pen.GetStyle() == psClear) return;
    const bool vertical = Kind == 1 || Kind == 3;
    const double scale = Line_Scale(vertical ? ScaleY : ScaleX);
    const int width =
        std::max(1, static_cast<int>(std::trunc(std::clamp(pen.GetWidth() * scale, 0.0, 65536.0))));
    int x1 = PrintToDevice(P1.X, 0, ScaleX, DevX) + DX1, y1 = PrintToDevice(P1.Y, 0, ScaleY, DevY) + DY1;
    int x2 = PrintToDevice(P2.X, 0, ScaleX, DevX) + DX2, y2 = PrintToDevice(P2.Y, 0, ScaleY, DevY) + DY2;
    if (width > 1) {
        // Square caps reach half the width past each end; pull the ends in
        // so the line covers its two points and no more.
        const int pull = width / 2;
        const int pullEnd = width % 2 ? pull : pull - 1;
        int& start = vertical ? y1 : x1;
        int& end = vertical ? y2 : x2;
        start += pull;
        end -= pullEnd;
    }
    const TColor colour = pen.GetColor();
    const bool solid = pen.GetStyle() == psSolid || pen.GetStyle() == psInsideFrame;
    if (solid && pen.GetMode() == pmCopy && (x1 == x2 || y1 == y2)) {
        // A solid square-capped stroke along an axis covers a rectangle:
        // width / 2 before its ends to (width - 1) / 2 after them.  Filling
        // it paints the same pixels (and one rectangle on a PDF page).
        const int before = width / 2, after = (width - 1) / 2;
        const TRect box{std::min(x1, x2) - before, std::min(y1, y2) - before, std::max(x1, x2) + after + 1,
                        std::max(y1, y2) + after + 1};
        if (HBRUSH brush = CreateSolidBrush(colour)) {
            FillRect(Canvas, box, brush);
            DeleteObject(brush);
        }
        return;
    }
    HPEN line = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | static_cast<unsigned>(pen.GetStyle()), width,
                             TLogBrush{BS_SOLID, colour});
    if (!line) return;
    HGDIOBJ old = SelectObject(Canvas, line);
    MoveToEx(Canvas, x1, y1, nullptr);
    kiv::LineTo(Canvas, x2, y2);
    SelectObject(Canvas, old);
    DeleteObject(line);
}

// ---- Frames ----

namespace {

// The queries of one side, in the order Kind numbers the sides.
struct TSideQueries {
    bool (TKivPrint::*Frame)(int, int, TCellData*);
    TColor (TKivPrint::*Color)(int, int, TCellData*);
    TPenStyle (TKivPrint::*Style)(int, int, TCellData*);
    int (TKivPrint::*Width)(int, int, TCellData*);
    int (TKivPrint::*StartOff)(int, int, TCellData*);
    int (TKivPrint::*EndOff)(int, int, TCellData*);
};

#define KIV_PRINT_SIDE(Side, Start, End)                                            \
    TSideQueries {                                                                  \
        &TKivPrint::Cell##Side##Frame, &TKivPrint::Cell##Side##FrameColor,          \
            &TKivPrint::Cell##Side##FrameStyle, &TKivPrint::Cell##Side##FrameWidth, \
            &TKivPrint::Side##Line_##Start##Off, &TKivPrint::Side##Line_##End##Off  \
    }
const TSideQueries SideQueries[4] = {KIV_PRINT_SIDE(Left, Top, Bottom), KIV_PRINT_SIDE(Top, Left, Right),
                                     KIV_PRINT_SIDE(Right, Top, Bottom), KIV_PRINT_SIDE(Bottom, Left, Right)};
#undef KIV_PRINT_SIDE

}  // namespace

// One edge segment.  Kind 1..4; Has: the side has its line; A, B the
// page-relative ends; Erase gives the colour of a switched-off side (it may
// set the pen width); Forced, when set, is the colour whatever the rest
// chose.  Colour, width and style come back as the painter noted them, also
// when drawing raises.
struct TKivPrintSide {
    // Noted is the pen as the painter found it.
    TKivPrintSide(TKivPrint& Print, TCanvas* Canvas, const TPen& Noted, TColor LineColor, int OriginX,
                  int OriginY, double ScaleX, double ScaleY, bool Monochrome)
        : Print(Print),
          Canvas(Canvas),
          OriginX(OriginX),
          OriginY(OriginY),
          ScaleX(ScaleX),
          ScaleY(ScaleY),
          Monochrome(Monochrome),
          NotedColor(Noted.GetColor()),
          NotedStyle(Noted.GetStyle()),
          LineColor(LineColor) {}

    TKivPrint& Print;
    TCanvas* Canvas;
    int OriginX, OriginY;
    double ScaleX, ScaleY;
    bool Monochrome;
    TColor NotedColor;
    TPenStyle NotedStyle;
    TColor LineColor;

    template <class TErase>
    void Draw(int Kind, TPoint A, TPoint B, bool Has, int Row, int Col, TCellData* OffsetData, TErase&& Erase,
              std::optional<TColor> Forced = std::nullopt) {
        TPen* pen = Canvas->GetPen();
        struct Restore {
            TPen* Pen;
            int Width;
            TColor Color;
            TPenStyle Style;
            ~Restore() {
                Pen->SetColor(Color);
                Pen->SetWidth(Width);
                Pen->SetStyle(Style);
            }
        } restore{pen, pen->GetWidth(), NotedColor, NotedStyle};
        const TSideQueries& q = SideQueries[Kind - 1];
        if (Has && (Print.*q.Frame)(Row, Col, nullptr)) {
            if (!Monochrome) pen->SetColor((Print.*q.Color)(Row, Col, nullptr));
            TPenStyle style = (Print.*q.Style)(Row, Col, nullptr);
            pen->SetWidth((Print.*q.Width)(Row, Col, nullptr));
            // A clear frame would hide the cell's line altogether; it
            // prints as a plain solid line in the grid's line colour.
            if (style == psClear) {
                style = psSolid;
                pen->SetColor(LineColor);
            }
            pen->SetStyle(style);
        }
        if (!Has)
            pen->SetColor(Erase());
        else if (Monochrome)
            pen->SetColor(clBlack);
        if (Forced) pen->SetColor(*Forced);
        const int start = (Print.*q.StartOff)(Row, Col, OffsetData);
        const int end = (Print.*q.EndOff)(Row, Col, OffsetData);
        const bool vertical = Kind == 1 || Kind == 3;
        Print.LineTo(Canvas, A, B, Kind, OriginX, OriginY, ScaleX, ScaleY, vertical ? 0 : start,
                     vertical ? start : 0, vertical ? 0 : end, vertical ? end : 0);
    }
};

// The background of a neighbour that has no line towards the cell: its own
// cell object's draw colour; without one, the position's back colour through
// the data-row OnDrawCellColor and its override (narrowing the pen to 1
// unless KeepWidth); with no position on that side, the cell's own colour.
TColor TKivPrint::neighbourBack(TCellInfo* Neighbour, int Index, int Row, int Col, TCanvas* Canvas,
                                bool KeepWidth) {
    TCustomKivGrid& grid = linkedGrid();
    if (Neighbour) Neighbour = drawingCell(grid, Neighbour);
    if (Neighbour) return GetCellDrawColor(Neighbour->GetRow(), Neighbour->GetCol(), nullptr);
    if (!KeepWidth) Canvas->GetPen()->SetWidth(1);
    if (Index == -1) return GetCellDrawColor(Row, Col, nullptr);
    const int row = GetRowByIndex(Index), col = GetColByIndex(Index);
    TColor colour = grid.GetCellBackColor(row, col);
    int state = 0, level = 0;
    if (grid.OnDrawCellColor && grid.RowType(row, state, level) == 0)
        grid.OnDrawCellColor(&grid, row, col, colour);
    if (grid.OnGetCellData) {
        FColorRecord.Init();
        grid.OnGetCellData(&grid, row, col, &FColorRecord);
        if (FColorRecord.IsAssigned(TCellDataMember::BackColor)) colour = FColorRecord.GetBackColor();
    }
    return colour;
}

void TKivPrint::Rectangle(TCanvas* Canvas, const TRect& R, int Row, int Col, int OffsetX, int OffsetY,
                          int OriginX, int OriginY, double ScaleX, double ScaleY, bool Monochrome) {
    if (!FPrintGridLine || R.IsEmpty() || !Canvas) return;
    TCustomKivGrid& grid = linkedGrid();
    const TRect m{R.Left - OffsetX, R.Top - OffsetY, R.Right - OffsetX, R.Bottom - OffsetY};
    TCellInfo* master = grid.PeekCell(Row, Col);
    const int mr = Row, mc = Col;
    const int nr = master ? master->GetRows() - 1 : 0, nc = master ? master->GetCols() - 1 : 0;
    // The pen comes back on every way out: an empty range, a raising
    // event or the end of the walk.
    TPenKeeper keeper(Canvas);
    if (nr < 0 || nc < 0) return;
    TKivPrintSide side(*this, Canvas, keeper.Pen(), grid.GetLineColor(), OriginX, OriginY, ScaleX, ScaleY,
                       Monochrome);
    const bool titledGrid = grid.GetGridType() == gtGrid && grid.GetTitleHeight() != 0;
    for (int i = 0; i <= nr; ++i) {
        for (int j = 0; j <= nc; ++j) {
            keeper.Restore();
            const int r = mr + i, c = mc + j;
            TCellInfo* cell = grid.PeekCell(r, c);
            TRect cr = grid.GetCellPrintRect(r, c);
            cr = TRect{std::clamp(cr.Left - OffsetX, m.Left, m.Right),
                       std::clamp(cr.Top - OffsetY, m.Top, m.Bottom),
                       std::clamp(cr.Right - OffsetX, m.Left, m.Right),
                       std::clamp(cr.Bottom - OffsetY, m.Top, m.Bottom)};
            TCellData* offsets = i == 0 && j == 0 ? &FDrawRecord : nullptr;
            const bool hasLeft = c == mc && CellLeftLine(r, c, &FDrawRecord);
            const bool hasTop = r == mr && CellTopLine(r, c, &FDrawRecord);
            const bool hasRight = c == mc + nc && CellRightLine(r, c, &FDrawRecord);
            const bool hasBottom = r == mr + nr && CellBottomLine(r, c, &FDrawRecord);
            // A switched-off right or bottom side takes the range's own colour.
            auto ownBack = [&] {
                Canvas->GetPen()->SetWidth(1);
                TCellInfo* own = cell ? drawingCell(grid, cell) : nullptr;
                return own ? GetCellDrawColor(own->GetRow(), own->GetCol(), nullptr)
                           : GetCellDrawColor(r, c, nullptr);
            };
            if (c == mc)
                side.Draw(1, {m.Left, cr.Top}, {m.Left, cr.Bottom}, hasLeft, r, c, offsets, [&] {
                    return neighbourBack(GetLeftCell(r, c), LeftCellIndex(r, c), r, c, Canvas, false);
                });
            if (r == mr && !(titledGrid && r == 0))
                side.Draw(2, {cr.Left, m.Top}, {cr.Right, m.Top}, hasTop, r, c, offsets, [&] {
                    Canvas->GetPen()->SetWidth(1);
                    return neighbourBack(GetTopCell(r, c), TopCellIndex(r, c), r, c, Canvas, false);
                });
            if (c == mc + nc)
                side.Draw(3, {m.Right, cr.Top}, {m.Right, cr.Bottom}, hasRight, r, c, offsets, ownBack);
            if (r == mr + nr)
                side.Draw(4, {cr.Left, m.Bottom}, {cr.Right, m.Bottom}, hasBottom, r, c, offsets, ownBack);
        }
    }
}

void TKivPrint::RectangleEmptyCell(TCanvas* Canvas, const TRect& R, int Row, int Col, int OffsetX,
                                   int OffsetY, int OriginX, int OriginY, double ScaleX, double ScaleY,
                                   bool Monochrome, bool TopLine, bool BottomLine) {
    if (!FPrintGridLine || R.IsEmpty() || !Canvas) return;
    TCustomKivGrid& grid = linkedGrid();
    TPenKeeper keeper(Canvas);
    TKivPrintSide side(*this, Canvas, keeper.Pen(), grid.GetLineColor(), OriginX, OriginY, ScaleX, ScaleY,
                       Monochrome);
    const TRect r{R.Left - OffsetX, R.Top - OffsetY, R.Right - OffsetX, R.Bottom - OffsetY};
    TRect cr = grid.GetCellPrintRect(Row, Col);
    cr = TRect{cr.Left - OffsetX, cr.Top - OffsetY, cr.Right - OffsetX, cr.Bottom - OffsetY};
    TCellData* data = &FDrawRecord;
    // A line the grid hides (group rows) is painted in the cell's own
    // background, whatever frame or paper rule applied.
    const TColor back = Canvas->GetBrush()->GetColor();
    side.Draw(1, {r.Left, cr.Top}, {r.Left, cr.Bottom}, CellLeftLine(Row, Col, data), Row, Col, data,
              [&] { return GetCellDrawColor(Row, Col, data); });
    if (!(grid.GetGridType() == gtGrid && grid.GetTitleHeight() != 0 && Row == 0))
        side.Draw(
            2, {cr.Left, r.Top}, {cr.Right, r.Top}, CellTopLine(Row, Col, data), Row, Col, data,
            [&] { return GetCellDrawColor(Row, Col, nullptr); },
            TopLine ? std::nullopt : std::optional<TColor>(back));
    side.Draw(
        3, {cr.Right, cr.Top}, {cr.Right, cr.Bottom}, CellRightLine(Row, Col, data), Row, Col, nullptr, [&] {
            return neighbourBack(GetRightCell(Row, Col), RightCellIndex(Row, Col), Row, Col, Canvas, true);
        });
    side.Draw(
        4, {cr.Left, cr.Bottom}, {cr.Right, cr.Bottom}, CellBottomLine(Row, Col, data), Row, Col, nullptr,
        [&] {
            return neighbourBack(GetBottomCell(Row, Col), BottomCellIndex(Row, Col), Row, Col, Canvas, true);
        },
        BottomLine ? std::nullopt : std::optional<TColor>(back));
}

void TKivPrint::DrawCellFrame(TCanvas* Canvas, TCellInfo* Cell, int OffsetX, int OffsetY, int OriginX,
                              int OriginY, double ScaleX, double ScaleY, bool Monochrome) {
    if (!Cell || !Canvas) return;
    TCustomKivGrid& grid = linkedGrid();
    Cell = drawingCell(grid, Cell);
    if (!Cell) return;
    const int row = Cell->GetRow(), col = Cell->GetCol();
    FDrawRecord.Init();
    if (grid.OnGetCellData) grid.OnGetCellData(&grid, row, col, &FDrawRecord);
    TPen* pen = Canvas->GetPen();
    TBrush* brush = Canvas->GetBrush();
    brush->SetStyle(bsSolid);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    TColor back = Cell->GetBackColor();
    if (grid.OnDrawCellColor) grid.OnDrawCellColor(&grid, row, col, back);
    if (FDrawRecord.IsAssigned(TCellDataMember::BackColor)) back = FDrawRecord.GetBackColor();
    pen->SetColor(Monochrome ? clBlack : grid.GetLineColor());
    pen->SetWidth(1);
    brush->SetColor(Monochrome ? clWhite : back);
    // A 3-D face draws its own edges.
    if (!Monochrome && CellCtl3D(row, col, &FDrawRecord) && CellPrintable(row, col, &FDrawRecord)) return;
    Rectangle(Canvas, Cell->GetPrintRect(), row, col, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY,
              Monochrome);
}

void TKivPrint::DrawEmptyCellFrame(TCanvas* Canvas, int Row, int Col, int OffsetX, int OffsetY, int OriginX,
                                   int OriginY, double ScaleX, double ScaleY, bool Monochrome) {
    if (!Canvas) return;
    TCustomKivGrid& grid = linkedGrid();
    FDrawRecord.Init();
    if (grid.OnGetCellData) grid.OnGetCellData(&grid, Row, Col, &FDrawRecord);
    const TRect pr = grid.GetCellPrintRect(Row, Col);
    TPen* pen = Canvas->GetPen();
    TBrush* brush = Canvas->GetBrush();
    pen->SetMode(pmCopy);
    pen->SetStyle(psSolid);
    brush->SetStyle(bsSolid);
    TColor back = CellBackColor(Row, Col, &FDrawRecord);
    if (grid.OnDrawCellColor) grid.OnDrawCellColor(&grid, Row, Col, back);
    pen->SetColor(Monochrome ? clBlack : grid.GetLineColor());
    pen->SetWidth(1);
    brush->SetColor(Monochrome ? clWhite : back);
    const bool bottomLine = grid.GetCellBottomLine(Row, Col);
    const bool topLine = grid.GetCellTopLine(Row, Col);
    if (!Monochrome && CellCtl3D(Row, Col, &FDrawRecord) && CellPrintable(Row, Col, &FDrawRecord)) return;
    RectangleEmptyCell(Canvas, pr, Row, Col, OffsetX, OffsetY, OriginX, OriginY, ScaleX, ScaleY, Monochrome,
                       topLine, bottomLine);
}

// ---- Placement ----

TRect TKivPrint::GetDrawRect(const TRect& R, int Width, int Height, TAlignment HorzAlign,
                             TVerAlignment VertAlign) {
    int x = R.Left, y = R.Top;
    if (HorzAlign == taRightJustify)
        x = R.Right - Width;
    else if (HorzAlign == taCenter)
        x = R.Left + std::max((R.Right - R.Left - Width) / 2, 0);
    if (VertAlign == TVerAlignment::vtaBottom)
        y = R.Bottom - Height;
    else if (VertAlign == TVerAlignment::vtaCenter)
        y = R.Top + std::max((R.Bottom - R.Top - Height) / 2, 0);
    return TRect{x, y, x + Width, y + Height};
}

}  // namespace kiv
