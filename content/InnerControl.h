// Objects anchored to cells.  An object on a grid is a child window glued to
// one cell, its anchor: it keeps the anchor's row and column and a pixel
// offset from the anchor cell's top-left corner, returns there whenever the
// grid asks (SetPosition), and re-anchors itself to the cell under its new
// top-left corner when it is moved.  With Ctrl held its inside drags it;
// its 5-pixel border sizes it; a fixed object keeps its own hit test.
//
//   TInnerControl      the anchor of any windowed control (charts, user
//                      controls): it replaces the control's window
//                      procedure with a hook and puts it back when freed.
//   TKivOleContainer   the grid's OLE container, which holds its anchor
//                      fields itself.
//   BorderHitTest      the border and Ctrl-drag hit test both share.
#pragma once

#include <memory>

#include "content/OleContainer.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TCustomKivGrid;

// The hit code of a screen point on a control with a border of b pixels:
// the edges and corners size, the inside with Ctrl held drags (HTCAPTION),
// anything else is HTCLIENT.
LRESULT BorderHitTest(TWinControl* Control, TPoint ScreenPt, int b);

// The form's own OLE container class; the anchor hook treats a double click
// on an empty one as a request for the insert-object dialog.
class TOleContainer : public TCustomOleContainer {
public:
    using TCustomOleContainer::TCustomOleContainer;
};

class TInnerControl : public TObject {
public:
    // Anchored to cell (ARow, ACol) with offset (0, 0).
    TInnerControl(TCustomKivGrid* AGrid, TWinControl* AControl, int ARow, int ACol);
    // Anchored to the cell under grid point Pos, the offset being Pos less
    // that cell's corner; over no cell Row = Col = -1 and the offset (0, 0).
    TInnerControl(TCustomKivGrid* AGrid, TWinControl* AControl, const TPoint& Pos);
    // Puts the control's window procedure back, unless the control has
    // replaced it since (it is being destroyed, or hooked again).
    ~TInnerControl() override;
    TInnerControl(const TInnerControl&) = delete;
    TInnerControl& operator=(const TInnerControl&) = delete;

    // Moves the control to its anchor rectangle plus the offset; re-anchors
    // first when the anchor left the grid.  Nothing while the grid has no cells.
    void SetPosition();
    // The hook in place of the control's window procedure.
    void Msg(TMessage& Message);

    int Row = -1;
    int Col = -1;
    int OffsetX = 0;
    int OffsetY = 0;
    TCustomKivGrid* Grid = nullptr;  // not owned; nullptr once the grid lets go
    TWinControl* Control = nullptr;  // not owned
    TWndMethod SavedWindowProc;
    bool Updating = false;
    bool Fixed = false;

private:
    struct Hook {
        TInnerControl* Self;
        void operator()(TMessage& Message) const { Self->Msg(Message); }
    };
    void attach(bool ByPoint, TPoint Pos);
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TKivOleContainer : public TCustomOleContainer {
public:
    explicit TKivOleContainer(TComponent* AOwner);
    ~TKivOleContainer() override;

    void SetPosition();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    int Row = -1;
    int Col = -1;
    int OffsetX = 0;
    int OffsetY = 0;
    TCustomKivGrid* Grid = nullptr;  // not owned; nullptr once the grid lets go
    bool Fixed = false;
    bool Updating = false;

protected:
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
};

// The anchor rules both carriers share (InnerControl.cpp).
namespace anchoring {
// The anchor rectangle of (Row, Col): the merged rectangle of its cell
// object, else the grid's cell rectangle.
TRect AnchorRect(TCustomKivGrid& Grid, int Row, int Col);
// The cell under P and P's offset from its corner; false over no cell.
bool CellAt(TCustomKivGrid& Grid, TPoint P, int& Row, int& Col, TPoint& Offset);
// Where SetPosition puts a control: re-anchors when the anchor is out of
// range; false when there is nowhere to go (the object stays).
bool Target(TCustomKivGrid& Grid, const TWinControl& Control, int& Row, int& Col, int& OffsetX, int& OffsetY,
            TPoint& Pos);
// Moves the control's window to Pos, at the bottom of the grid's children.
void Place(TWinControl& Control, TPoint Pos);
}  // namespace anchoring

}  // namespace kiv
