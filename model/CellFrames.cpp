// TCellInfo: the frames and grid lines of a cell's four sides.
//
// Neighbouring cells hold both halves of a shared edge (the right side of a
// cell and the left side of the cell to its right are one edge), so every
// edge setter works on the whole edge: it stores the value in the cell, walks
// the merged area's outer edge on that side storing it in each edge cell, and
// copies it into the facing side of the cell across each of them.  A cell on
// the edge or across it that does not exist yet is made only when it has to
// hold a value other than the default.  While a grid stream loads, a setter
// stores in its own cell only: the stream holds every cell's own side of each
// edge.
//
// Sections: side table, getters, grouped lines, the edge walk, setters.
#include <cstdint>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/FrameOffsets.h"
#include "model/KivColumn.h"

namespace kiv {

// ---- Side table ----

namespace {

namespace B = CellRecBits;

// The attribute of a side an edge setter writes.
enum class EdgeAttr { Frame, Line, Width, Color, Style };

// Where each attribute of a side lives in the record, and the way across it.
struct SideInfo {
    TRecBits Frame;
    TRecBits Line;
    TRecBits Width;
    TRecBits Style;
    TRecBits Restore;
    TColor TCellRec::*Color;
    TFrameSide Facing;  // the side of the cell across that touches this one
    int DRow;           // one step across the side
    int DCol;
};

constexpr SideInfo Sides[4] = {
    {B::LeftFrame, B::LeftLine, B::LeftFrameWidth, B::LeftFrameStyle, B::LeftLineR, &TCellRec::LeftFrameColor,
     TFrameSide::Right, 0, -1},
    {B::TopFrame, B::TopLine, B::TopFrameWidth, B::TopFrameStyle, B::TopLineR, &TCellRec::TopFrameColor,
     TFrameSide::Bottom, -1, 0},
    {B::RightFrame, B::RightLine, B::RightFrameWidth, B::RightFrameStyle, B::RightLineR,
     &TCellRec::RightFrameColor, TFrameSide::Left, 0, 1},
    {B::BottomFrame, B::BottomLine, B::BottomFrameWidth, B::BottomFrameStyle, B::BottomLineR,
     &TCellRec::BottomFrameColor, TFrameSide::Top, 1, 0},
};

const SideInfo& side(TFrameSide Side) { return Sides[static_cast<int>(Side)]; }

void store(TCellRec& Rec, TFrameSide Side, EdgeAttr Attr, std::uint32_t Value) {
    const SideInfo& s = side(Side);
    switch (Attr) {
        case EdgeAttr::Frame:
            Rec.Set(s.Frame, Value);
            break;
        case EdgeAttr::Line:
            Rec.Set(s.Line, Value);
            break;
        case EdgeAttr::Width:
            Rec.Set(s.Width, Value);
            break;
        case EdgeAttr::Style:
            Rec.Set(s.Style, Value);
            break;
        case EdgeAttr::Color:
            Rec.*s.Color = static_cast<TColor>(Value);
            break;
    }
}

}  // namespace

// ---- Getters ----

#define KIV_DEFINE_SIDE_GETTERS(Side)                                                                   \
    bool TCellInfo::Get##Side##Frame() const { return FRecord && FRecord->Get(B::Side##Frame) != 0; }   \
    int TCellInfo::Get##Side##FrameWidth() const {                                                      \
        return FRecord ? static_cast<int>(FRecord->Get(B::Side##FrameWidth)) : 1;                       \
    }                                                                                                   \
    TColor TCellInfo::Get##Side##FrameColor() const { return FRecord ? FRecord->Side##FrameColor : 0; } \
    TPenStyle TCellInfo::Get##Side##FrameStyle() const {                                                \
        return FRecord ? static_cast<TPenStyle>(FRecord->Get(B::Side##FrameStyle)) : psSolid;           \
    }
KIV_DEFINE_SIDE_GETTERS(Left)
KIV_DEFINE_SIDE_GETTERS(Top)
KIV_DEFINE_SIDE_GETTERS(Right)
KIV_DEFINE_SIDE_GETTERS(Bottom)
#undef KIV_DEFINE_SIDE_GETTERS

bool TCellInfo::GetLeftLine() const { return !FRecord || FRecord->Get(B::LeftLine) != 0; }
bool TCellInfo::GetRightLine() const { return !FRecord || FRecord->Get(B::RightLine) != 0; }
bool TCellInfo::InternalTopLine() const { return !FRecord || FRecord->Get(B::TopLine) != 0; }
bool TCellInfo::InternalBottomLine() const { return !FRecord || FRecord->Get(B::BottomLine) != 0; }

// ---- Grouped lines ----

// Inside a grouped column the data rows of one group read as one block, and
// the header and footer rows show their horizontal lines only from the
// group's own level rightwards.  Outside the grouped rows, or in a column
// that is not grouped, the stored flag holds.

namespace {

// The row record of a cell that lies in a grouped column inside the grouped
// row range; nullptr when the grouping rules do not apply to it.  The row
// range is looked at first: it is cheaper than finding the column.
const TRowInfo* groupedRow(const TCustomKivGrid& Grid, int Row, const TCellInfo& Cell) {
    if (Row < Grid.GetGroupBeginRow() || Row > Grid.GetGroupEndRow()) return nullptr;
    const TKivColumn* Column = Cell.GetColumn();
    if (!Column || !Column->GetGrouped()) return nullptr;
    const auto& rows = Grid.GetRowInfos();
    if (Row < 0 || Row >= static_cast<int>(rows.size())) return nullptr;
    return &rows[static_cast<std::size_t>(Row)];
}

// The grand footer (type 3) is a footer row for the lines.
int rowType(const TRowInfo& Info) { return Info.RowType == 3 ? 2 : Info.RowType; }

}  // namespace

bool TCellInfo::GetTopLine() const {
    const bool stored = InternalTopLine();
    const TRowInfo* info = groupedRow(*FGrid, FRow, *this);
    if (!info) return stored;
    const int type = rowType(*info);
    const int level = info->Level;
    if (type == 0) return false;
    if (type == 2 && level - 1 >= FCol) return false;
    if (type == 1 && level - 1 > FCol) return false;
    return stored;
}

bool TCellInfo::GetBottomLine() const {
    const bool stored = InternalBottomLine();
    const TRowInfo* info = groupedRow(*FGrid, FRow, *this);
    if (!info) return stored;
    const int type = rowType(*info);
    const int level = info->Level;
    // A positive GroupLine k lets the stored line show from column k-1 on.
    if (info->GroupLine > 0 && info->GroupLine - 1 <= FCol) return stored;
    if (type == 1 && level - 1 >= FCol) {
        const bool expanded = (info->Expanded & 1) != 0;
        if (expanded) return false;
        return FCol == level - 1 ? stored : false;
    }
    if (type == 0) return false;
    if (type == 2 && level - 1 > FCol) return false;
    return stored;
}

// ---- The edge walk ----

namespace {

// Stores Value as the Side attribute of every cell on the outer edge of
// Cell's merged area on that side, and as the facing attribute of the cell
// across each of them.  A missing cell is made only when MakeNeighbour is
// set (the value is not the default); a position outside the sheet stops the
// copy.
void pushAlongEdge(const TCellInfo& Cell, TFrameSide Side, EdgeAttr Attr, std::uint32_t Value,
                   bool MakeNeighbour) {
    TCustomKivGrid& grid = *Cell.GetGrid();
    // The cells along a merged edge and across it carry their own records in
    // a grid stream, so loading one record touches no other cell: a span the
    // stream claims does not multiply one record into a cell per edge
    // position.
    if (grid.GetStreamLoading()) return;
    const SideInfo& s = side(Side);
    const int rows = Cell.GetRows();
    const int cols = Cell.GetCols();
    const bool horizontal = Side == TFrameSide::Top || Side == TFrameSide::Bottom;
    const int count = horizontal ? cols : rows;
    for (int i = 0; i < count; ++i) {
        int row = Cell.GetRow();
        int col = Cell.GetCol();
        switch (Side) {
            case TFrameSide::Left:
                row += i;
                break;
            case TFrameSide::Top:
                col += i;
                break;
            case TFrameSide::Right:
                row += i, col += cols - 1;
                break;
            case TFrameSide::Bottom:
                row += rows - 1, col += i;
                break;
        }
        // A cell not made yet, covered or not, holds the default: it is made
        // only to hold another value, so that a default stored along the edge
        // of a merge a million rows tall costs the cells made so far.
        TCellInfo* edge = MakeNeighbour ? grid.Cells(row, col) : grid.MadeCell(row, col);
        if (!edge) continue;
        edge->CheckNil();
        store(*edge->PeekRecord(), Side, Attr, Value);

        TCellInfo* across = grid.MadeCell(row + s.DRow, col + s.DCol);
        if (!across && MakeNeighbour) across = grid.Cells(row + s.DRow, col + s.DCol);
        if (!across) continue;
        across->CheckNil();
        store(*across->PeekRecord(), s.Facing, Attr, Value);
    }
}

}  // namespace

// ---- Setters ----
//
// The restore flag asks the cell's next repaint to clean up outside the cell
// after a frame that reached beyond it was removed or narrowed.  A setter only
// ever raises it: the repaint that acts on it clears it.  Inside an update
// batch nothing is repainted, so a second change there must not clear the
// flag the first one raised.

namespace {

// The flag setters: a frame or a line switched on or off.
template <class Getter>
void setEdgeFlag(TCellInfo& Cell, TFrameSide Side, EdgeAttr Attr, bool Value, Getter Current) {
    Cell.CheckNil();
    TCellRec& rec = *Cell.PeekRecord();
    const SideInfo& s = side(Side);
    if (Current(Cell) != Value) {
        // The grid gives its previous focus cell back its plain look before
        // any border under the focus mark changes.
        Cell.GetGrid()->RestoreFocus();
        // Read before the change: did the side show a frame 3 pixels wide?
        // The line is read through the cell's getter (grouped for top and bottom).
        bool line = true;
        switch (Side) {
            case TFrameSide::Left:
                line = Cell.GetLeftLine();
                break;
            case TFrameSide::Top:
                line = Cell.GetTopLine();
                break;
            case TFrameSide::Right:
                line = Cell.GetRightLine();
                break;
            case TFrameSide::Bottom:
                line = Cell.GetBottomLine();
                break;
        }
        if (line && rec.Get(s.Frame) && rec.Get(s.Width) == 3) rec.Set(s.Restore, 1);
        store(rec, Side, Attr, Value);
    }
    // A frame switched on or a line switched off must reach the cell across.
    const bool nonDefault = Attr == EdgeAttr::Frame ? Value : !Value;
    pushAlongEdge(Cell, Side, Attr, Value, nonDefault);
    Cell.DrawSelf();
}

void setEdgeWidth(TCellInfo& Cell, TFrameSide Side, int Value) {
    const int width = Value > 3 ? 3 : Value <= 0 ? 1 : Value;
    Cell.CheckNil();
    TCellRec& rec = *Cell.PeekRecord();
    const SideInfo& s = side(Side);
    const int old = static_cast<int>(rec.Get(s.Width));
    if (old != width) {
        // A width-2 frame already reaches outside the cell on the left and
        // top; on the right and bottom only a width-3 one does.
        const bool leftOrTop = Side == TFrameSide::Left || Side == TFrameSide::Top;
        const bool narrowedInside = leftOrTop ? old >= 2 && width == 1 : old == 3 && width < 3;
        if (narrowedInside) rec.Set(s.Restore, 1);
        Cell.GetGrid()->RestoreFocus();
        rec.Set(s.Width, static_cast<std::uint32_t>(width));
    }
    // The request, not the clamped width, decides whether the cell across
    // is made (0 is clamped to 1 but still makes it).
    pushAlongEdge(Cell, Side, EdgeAttr::Width, static_cast<std::uint32_t>(width), Value != 1);
    Cell.DrawSelf();
}

void setEdgeColor(TCellInfo& Cell, TFrameSide Side, TColor Value) {
    Cell.CheckNil();
    TCellRec& rec = *Cell.PeekRecord();
    if (rec.*side(Side).Color != Value) {
        Cell.GetGrid()->RestoreFocus();
        rec.*side(Side).Color = Value;
    }
    pushAlongEdge(Cell, Side, EdgeAttr::Color, static_cast<std::uint32_t>(Value), Value != 0);
    Cell.DrawSelf();
}

void setEdgeStyle(TCellInfo& Cell, TFrameSide Side, TPenStyle Value) {
    Cell.CheckNil();
    TCellRec& rec = *Cell.PeekRecord();
    const auto bits = static_cast<std::uint32_t>(Value);
    if (rec.Get(side(Side).Style) != bits) {
        Cell.GetGrid()->RestoreFocus();
        rec.Set(side(Side).Style, bits);
    }
    pushAlongEdge(Cell, Side, EdgeAttr::Style, bits, Value != psSolid);
    Cell.DrawSelf();
}

}  // namespace

#define KIV_DEFINE_SIDE_SETTERS(Side)                                                                     \
    void TCellInfo::Set##Side##Frame(bool Value) {                                                        \
        setEdgeFlag(*this, TFrameSide::Side, EdgeAttr::Frame, Value,                                      \
                    [](const TCellInfo& c) { return c.Get##Side##Frame(); });                             \
    }                                                                                                     \
    void TCellInfo::Set##Side##Line(bool Value) {                                                         \
        setEdgeFlag(*this, TFrameSide::Side, EdgeAttr::Line, Value,                                       \
                    [](const TCellInfo& c) { return c.Get##Side##Line(); });                              \
    }                                                                                                     \
    void TCellInfo::Set##Side##FrameWidth(int Value) { setEdgeWidth(*this, TFrameSide::Side, Value); }    \
    void TCellInfo::Set##Side##FrameColor(TColor Value) { setEdgeColor(*this, TFrameSide::Side, Value); } \
    void TCellInfo::Set##Side##FrameStyle(TPenStyle Value) { setEdgeStyle(*this, TFrameSide::Side, Value); }
KIV_DEFINE_SIDE_SETTERS(Left)
KIV_DEFINE_SIDE_SETTERS(Top)
KIV_DEFINE_SIDE_SETTERS(Right)
KIV_DEFINE_SIDE_SETTERS(Bottom)
#undef KIV_DEFINE_SIDE_SETTERS

}  // namespace kiv
