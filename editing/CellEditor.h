// The steps the memo and rich-text cell editors take alike, as a layer over
// their control (Base: a control that knows its grid through GetGrid):
// the cell they edit, placing and hiding over it, repainting the cell under
// them, the read-only check, the message steps, the key table and handing
// keys, clicks and the wheel on to the grid.  Enter, Up, Down, PgUp and PgDn
// stay inside: they move the caret between lines.
//
// The members are defined in editing/CellEditorKeys.h and instantiated once
// per editor.
#pragma once

#include "grid/GridTypes.h"
#include "platform/core/Types.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

class TCustomKivGrid;
class TCellInfo;

template <class Base>
class TCellEditor : public Base {
public:
    explicit TCellEditor(TComponent* AOwner);

    // The cell being edited; -1, -1 while parked.
    int GetRow() const { return FRow; }
    int GetCol() const { return FCol; }
    void SetCell(int Row, int Col) {
        FRow = Row;
        FCol = Col;
    }
    // The message time of the grid's last click; a press inside the editor
    // within the double-click time after it becomes a double click.
    DWORD GetLastClickTime() const { return FLastClickTime; }
    void SetLastClickTime(DWORD Value) { FLastClickTime = Value; }
    bool GetDirectInput() const { return FDirectInput; }
    void SetDirectInput(bool Value) { FDirectInput = Value; }

    // ---- Placement ----
    // Places the editor at Loc (grid client coordinates) and shows it; an
    // empty Loc hides it.  UpdateLoc leaves the repaint to the move itself.
    void Move(const TRect& Loc) { internalMove(Loc, true); }
    void UpdateLoc(const TRect& Loc) { internalMove(Loc, false); }
    // Moves the window only when it stands elsewhere (the grid scrolled).
    void UpdatePos(const TRect& Loc);
    bool PosEqual(const TRect& Loc);
    bool IsShown() const;
    // Hides the window; the focus goes back to the grid when the editor had it.
    void HideEditor();
    void Invalidate() override;
    // No selection, the caret at the end.
    void Deselect();
    void SetFocus() override;
    // Loads the cell into the editor.
    virtual void UpdateContents() = 0;
    // Called after every move: the formatting rectangle and the caret.
    virtual void BoundsChanged() = 0;

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

protected:
    // False for a read-only cell or a negative MaxLength.
    bool EditCanModify();
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    // The cell being edited, nullptr while parked.
    TCellInfo* cell();

private:
    void internalMove(const TRect& Loc, bool Redraw);
    void sendToGrid(Word& Key, TShiftState Shift);
    // The key table shared with the one-line editor (CellEditorKeys.h).
    template <class Editor, class CanModify>
    friend bool CellEditorKeyDown(Editor& E, TCustomKivGrid* Grid, Word& Key, TShiftState Shift,
                                  CanModify&& canModify);

    DWORD FLastClickTime = 0;
    int FRow = -1, FCol = -1;
    bool FRepaintCell = true;
    bool FDirectInput = true;
};

}  // namespace kiv
