// TCustomKivGrid: the frame and line of one side of a position as the border
// painters draw it, and the offsets of a cell's line ends at its corners.
//
// Resolution of one side: a line inside a merged area is off; then the
// OnGetCellData override, then the cell's own value, then the default.  The
// end offsets read the four arms at a corner through that resolution and
// hand them to the crossing rules of model/FrameOffsets.h.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/FrameOffsets.h"

namespace kiv {

// ---- Resolution of one side ----

namespace {

using M = TCellDataMember;

// The override bits and getters of one side, and the cell's getters (the
// grouped ones for the top and bottom lines).
struct SideAccess {
    M LineBit, FrameBit, WidthBit;
    const bool& (TCellData::*DataLine)() const;
    const bool& (TCellData::*DataFrame)() const;
    const int& (TCellData::*DataWidth)() const;
    bool (TCellInfo::*CellLine)() const;
    bool (TCellInfo::*CellFrame)() const;
    int (TCellInfo::*CellWidth)() const;
};

#define KIV_SIDE_ACCESS(Side)                                                                             \
    SideAccess {                                                                                          \
        M::Side##Line, M::Side##Frame, M::Side##FrameWidth, &TCellData::Get##Side##Line,                  \
            &TCellData::Get##Side##Frame, &TCellData::Get##Side##FrameWidth, &TCellInfo::Get##Side##Line, \
            &TCellInfo::Get##Side##Frame, &TCellInfo::Get##Side##FrameWidth                               \
    }
const SideAccess Access[4] = {KIV_SIDE_ACCESS(Left), KIV_SIDE_ACCESS(Top), KIV_SIDE_ACCESS(Right),
                              KIV_SIDE_ACCESS(Bottom)};
#undef KIV_SIDE_ACCESS

enum class Kind { Line, Frame, Width };

// The cell that draws the position: the cell itself, or its merge master.
const TCellInfo& drawerOf(const TCustomKivGrid& Grid, const TCellInfo& Cell) {
    if (!Cell.GetNeedDraw())
        if (const TCellInfo* master = Grid.PeekCell(Cell.GetMergeRow(), Cell.GetMergeCol())) return *master;
    return Cell;
}

// Whether the position lies on the outer edge, on that side, of the area
// drawn by `Drawer`.
bool onOuterEdge(const TCellInfo& Drawer, int ARow, int ACol, TFrameSide Side) {
    switch (Side) {
        case TFrameSide::Left:
            return ACol == Drawer.GetCol();
        case TFrameSide::Top:
            return ARow == Drawer.GetRow();
        case TFrameSide::Right:
            return ACol == Drawer.GetCol() + Drawer.GetCols() - 1;
        case TFrameSide::Bottom:
            return ARow == Drawer.GetRow() + Drawer.GetRows() - 1;
    }
    return true;
}

// One side of one position; the twelve public members below are its callers.
int resolveSide(TCustomKivGrid& Grid, int ARow, int ACol, TCellData* CellData, TFrameSide Side, Kind What,
                TCellData* WorkRecord) {
    const TCellInfo* cell = Grid.PeekCell(ARow, ACol);
    if (What == Kind::Line && cell && !onOuterEdge(drawerOf(Grid, *cell), ARow, ACol, Side)) return 0;
    // A position outside the sheet has no cell and is not offered to the
    // application's handler.
    const bool inSheet = ARow >= 0 && ARow < Grid.GetRows() && ACol >= 0 && ACol < Grid.GetCols();
    const SideAccess& side = Access[static_cast<int>(Side)];
    if (Grid.OnGetCellData && inSheet) {
        TCellData* data = CellData ? CellData : WorkRecord;
        data->Init();
        Grid.OnGetCellData(&Grid, ARow, ACol, data);
        switch (What) {
            case Kind::Line:
                if (data->IsAssigned(side.LineBit)) return (data->*side.DataLine)();
                break;
            case Kind::Frame:
                if (data->IsAssigned(side.FrameBit)) return (data->*side.DataFrame)();
                break;
            case Kind::Width:
                if (data->IsAssigned(side.WidthBit)) return (data->*side.DataWidth)();
                break;
        }
    }
    if (!cell) return What == Kind::Frame ? 0 : 1;
    switch (What) {
        case Kind::Line:
            return (cell->*side.CellLine)();
        case Kind::Frame:
            return (cell->*side.CellFrame)();
        case Kind::Width:
            return (cell->*side.CellWidth)();
    }
    return 0;
}

constexpr TFrameSide AllSides[4] = {TFrameSide::Left, TFrameSide::Top, TFrameSide::Right, TFrameSide::Bottom};

}  // namespace

// The third override record serves these queries, so that neither the
// record of a paint in progress nor the one of the display queries is
// overwritten by a neighbour's overrides.
#define KIV_DEFINE_SIDE_RESOLUTION(Side)                                                                     \
    bool TCustomKivGrid::Cell##Side##Frame(int ARow, int ACol, TCellData* CellData) {                        \
        return resolveSide(*this, ARow, ACol, CellData, TFrameSide::Side, Kind::Frame,                       \
                           FCellData[2].get()) != 0;                                                         \
    }                                                                                                        \
    int TCustomKivGrid::Cell##Side##FrameWidth(int ARow, int ACol, TCellData* CellData) {                    \
        return resolveSide(*this, ARow, ACol, CellData, TFrameSide::Side, Kind::Width, FCellData[2].get());  \
    }                                                                                                        \
    bool TCustomKivGrid::Cell##Side##Line(int ARow, int ACol, TCellData* CellData) {                         \
        return resolveSide(*this, ARow, ACol, CellData, TFrameSide::Side, Kind::Line, FCellData[2].get()) != \
               0;                                                                                            \
    }
KIV_DEFINE_SIDE_RESOLUTION(Left)
KIV_DEFINE_SIDE_RESOLUTION(Top)
KIV_DEFINE_SIDE_RESOLUTION(Right)
KIV_DEFINE_SIDE_RESOLUTION(Bottom)
#undef KIV_DEFINE_SIDE_RESOLUTION

void TCustomKivGrid::CellSides(int ARow, int ACol, TCellData* CellData, TFrameArm (&Sides)[4]) {
    // A handler may answer each query differently, so it is asked as often,
    // and in the same order, as the twelve queries would ask it.
    if (OnGetCellData) {
        for (int i = 0; i < 4; ++i) {
            Sides[i].Line =
                resolveSide(*this, ARow, ACol, CellData, AllSides[i], Kind::Line, FCellData[2].get());
            Sides[i].Frame =
                resolveSide(*this, ARow, ACol, CellData, AllSides[i], Kind::Frame, FCellData[2].get());
            Sides[i].Width =
                resolveSide(*this, ARow, ACol, CellData, AllSides[i], Kind::Width, FCellData[2].get());
        }
        return;
    }
    // Without one, the cell (or its absence) answers all twelve from one look-up.
    const TCellInfo* cell = PeekCell(ARow, ACol);
    if (!cell) {
        for (TFrameArm& side : Sides) side = TFrameArm{};
        return;
    }
    const TCellInfo& drawer = drawerOf(*this, *cell);
    for (int i = 0; i < 4; ++i) {
        const SideAccess& side = Access[i];
        Sides[i].Line = onOuterEdge(drawer, ARow, ACol, AllSides[i]) && (cell->*side.CellLine)();
        Sides[i].Frame = (cell->*side.CellFrame)();
        Sides[i].Width = (cell->*side.CellWidth)();
    }
}

// ---- Line ends ----

namespace {

// The arm a side of a position contributes to a crossing; a neighbour
// outside the sheet contributes the outside arm.
TFrameArm readArm(TCustomKivGrid& Grid, TFrameSide Side, int Row, int Col, TCellData* CellData) {
    if (Row < 0 || Row >= Grid.GetRows() || Col < 0 || Col >= Grid.GetCols()) return OutsideArm;
    switch (Side) {
        case TFrameSide::Left:
            return {Grid.CellLeftLine(Row, Col, CellData), Grid.CellLeftFrame(Row, Col, CellData),
                    Grid.CellLeftFrameWidth(Row, Col, CellData)};
        case TFrameSide::Top:
            return {Grid.CellTopLine(Row, Col, CellData), Grid.CellTopFrame(Row, Col, CellData),
                    Grid.CellTopFrameWidth(Row, Col, CellData)};
        case TFrameSide::Right:
            return {Grid.CellRightLine(Row, Col, CellData), Grid.CellRightFrame(Row, Col, CellData),
                    Grid.CellRightFrameWidth(Row, Col, CellData)};
        case TFrameSide::Bottom:
            return {Grid.CellBottomLine(Row, Col, CellData), Grid.CellBottomFrame(Row, Col, CellData),
                    Grid.CellBottomFrameWidth(Row, Col, CellData)};
    }
    return OutsideArm;
}

int lineEndOffset(TCustomKivGrid& Grid, TLineEnd End, int ARow, int ACol, TCellData* CellData) {
    const TEndRecipe& recipe = TFrameOffsets::EndRecipe(End);
    TFrameArm arms[4];
    for (int i = 0; i < 4; ++i) {
        const TArmSource& source = recipe.Arms[i];
        // The cell's own arms take the caller's override record; its
        // neighbours are resolved without one.
        const bool own = source.DRow == 0 && source.DCol == 0;
        arms[i] =
            readArm(Grid, source.Side, ARow + source.DRow, ACol + source.DCol, own ? CellData : nullptr);
    }
    return TFrameOffsets::Cross(recipe.Asked, arms[0], arms[1], arms[2], arms[3]);
}

}  // namespace

#define KIV_DEFINE_LINE_END(Name)                                          \
    int TCustomKivGrid::Name(int ARow, int ACol, TCellData* CellData) {    \
        return lineEndOffset(*this, TLineEnd::Name, ARow, ACol, CellData); \
    }
KIV_DEFINE_LINE_END(LeftLine_TopOff)
KIV_DEFINE_LINE_END(LeftLine_BottomOff)
KIV_DEFINE_LINE_END(RightLine_TopOff)
KIV_DEFINE_LINE_END(RightLine_BottomOff)
KIV_DEFINE_LINE_END(TopLine_LeftOff)
KIV_DEFINE_LINE_END(TopLine_RightOff)
KIV_DEFINE_LINE_END(BottomLine_LeftOff)
KIV_DEFINE_LINE_END(BottomLine_RightOff)
#undef KIV_DEFINE_LINE_END

// ---- Crossings ----

#define KIV_DEFINE_CROSS(Name, Arm)                                                                       \
    int TCustomKivGrid::Name(bool LeftLine, bool LeftFrame, int LeftWidth, bool UpLine, bool UpFrame,     \
                             int UpWidth, bool RightLine, bool RightFrame, int RightWidth, bool DownLine, \
                             bool DownFrame, int DownWidth) {                                             \
        return TFrameOffsets::Cross(TCrossArm::Arm, {LeftLine, LeftFrame, LeftWidth},                     \
                                    {UpLine, UpFrame, UpWidth}, {RightLine, RightFrame, RightWidth},      \
                                    {DownLine, DownFrame, DownWidth});                                    \
    }
KIV_DEFINE_CROSS(Cross_LeftOff, Left)
KIV_DEFINE_CROSS(Cross_TopOff, Up)
KIV_DEFINE_CROSS(Cross_RightOff, Right)
KIV_DEFINE_CROSS(Cross_BottomOff, Down)
#undef KIV_DEFINE_CROSS

}  // namespace kiv
