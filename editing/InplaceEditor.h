// The in-place text editor the grid lays over a text cell: a borderless
// masked edit that shares the keyboard with the grid (KeyDown decides key by
// key whether the caret moves inside the text or the grid navigates),
// filters typed and pasted characters by the cell's value type, and keeps its
// window and formatting rectangle on the cell.  The list editor
// (editing/InplaceEditorList.h) and, through it, the spin editor derive from it.
#pragma once

#include <string_view>

#include "grid/GridTypes.h"
#include "platform/controls/Mask.h"

namespace kiv {

class TCustomKivGrid;
class TCellInfo;

class TInplaceEditor : public TCustomMaskEdit {
public:
    explicit TInplaceEditor(TComponent* AOwner);

    void SetGrid(TCustomKivGrid* AGrid) { FGrid = AGrid; }
    TCustomKivGrid* GetGrid() const { return FGrid; }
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
    // Margins of the formatting rectangle (the cell's text margins less 3 and 4).
    void SetMargins(int Left, int Right) {
        FLeftMargin = Left;
        FRightMargin = Right;
    }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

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
    // Loads the cell into the editor (mask, start text, length limit) with
    // the grid's change notifications held back.
    virtual void UpdateContents();
    // The formatting rectangle inside the margins; the caret scrolled into view.
    virtual void BoundsChanged();
    // Input methods are the display's: nothing to switch here.
    void SetIme() {}
    // The grid opened the editor because Key was typed and posts it next:
    // when it arrives and the cell takes it, it replaces the editor's text;
    // a key the cell refuses leaves the text as it was.
    void ExpectOpeningKey(WideChar Key) { FOpeningKey = Key; }
    // The text as GetText answers it, read in place where it can be: a long
    // text is not copied for every key.  A masked editor's text is made in
    // Scratch.
    std::u16string_view TextView(WideString& Scratch) const;

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    bool EditCanModify() override;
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
    // The cell being edited (made when missing), nullptr while parked.
    TCellInfo* cell();
    TValueType valueType();
    // Whether the clipboard text pastes whole: each character passes the
    // value-type filter on the text the paste would give so far.
    bool pasteFits(const WideString& Pasted);
    // Whether the text holds a CR LF (a word-wrapped cell's line break).
    bool textHasLineBreak() const;

    TCustomKivGrid* FGrid = nullptr;
    DWORD FLastClickTime = 0;
    int FRow = -1, FCol = -1;
    bool FDirectInput = true;
    bool FRepaintCell = true;
    int FLeftMargin = 0, FRightMargin = 0;
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
    WideChar FOpeningKey = 0;
};

}  // namespace kiv
