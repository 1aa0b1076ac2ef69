// The memo editor of ctMemo cells: a multi-line plain-text editor laid over
// the cell.  It shares the text editor's protocol with the grid (placing,
// hiding, parking, the key routing, every change reported to the grid), but
// Enter types a line break and Up, Down, PgUp and PgDn always move the caret
// inside it.
#pragma once

#include "grid/GridTypes.h"
#include "platform/controls/Edit.h"

namespace kiv {

class TCustomKivGrid;
class TCellInfo;

// A memo that knows the grid it works for.
class TBaseMemo : public TCustomMemo {
public:
    explicit TBaseMemo(TComponent* AOwner);

    TCustomKivGrid* GetGrid() const { return FGrid; }
    void SetGrid(TCustomKivGrid* Grid) { FGrid = Grid; }

protected:
    TCustomKivGrid* FGrid = nullptr;  // not owned
};

class TInplaceMemo : public TBaseMemo {
public:
    explicit TInplaceMemo(TComponent* AOwner);

    // The cell being edited; -1, -1 while parked.
    int GetRow() const { return FRow; }
    int GetCol() const { return FCol; }
    void SetCell(int Row, int Col) {
        FRow = Row;
        FCol = Col;
    }
    DWORD GetLastClickTime() const { return FLastClickTime; }
    void SetLastClickTime(DWORD Value) { FLastClickTime = Value; }
    bool GetDirectInput() const { return FDirectInput; }
    void SetDirectInput(bool Value) { FDirectInput = Value; }

    // ---- Placement ----
    void Move(const TRect& Loc) { internalMove(Loc, true); }
    void UpdateLoc(const TRect& Loc) { internalMove(Loc, false); }
    void UpdatePos(const TRect& Loc);
    bool PosEqual(const TRect& Loc);
    bool IsShown() const;
    void HideEditor();
    void Invalidate() override;
    void Deselect();
    void SetFocus() override;
    // Loads the cell's editor text (GetEditText) as the memo's lines.
    virtual void UpdateContents();
    // The caret scrolled into view; the margins came with the setup.
    virtual void BoundsChanged();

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

private:
    void internalMove(const TRect& Loc, bool Redraw);
    void sendToGrid(Word& Key, TShiftState Shift);
    // The key table shared with the other cell editor (CellEditorKeys.h).
    template <class Editor, class CanModify>
    friend bool CellEditorKeyDown(Editor& E, TCustomKivGrid* Grid, Word& Key, TShiftState Shift,
                                  CanModify&& canModify);
    void parentKeyDown(Word& Key, TShiftState Shift);
    TCellInfo* cell();

    DWORD FLastClickTime = 0;
    int FRow = -1, FCol = -1;
    bool FRepaintCell = true;
    bool FDirectInput = true;
};

}  // namespace kiv
