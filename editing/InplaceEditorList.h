// The list editor: the in-place text editor of every non-spin text cell,
// with a button at its right edge for cells that offer a choice.  A combo
// cell drops its items under the cell in a TPopupEditListbox (a list box on
// the desktop, never activated, so the editor keeps the keyboard), Up and
// Down step through the items, typed text is completed from them, and every
// choice is committed into the cell at once (a live update; the final commit
// comes when the editor closes).  A button cell fires the grid's
// OnButtonClick from the button or Ctrl+Enter.
#pragma once

#include <memory>
#include <vector>

#include "editing/InplaceEditor.h"
#include "grid/KivGrid.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MonthCal.h"
#include "platform/data/DBCtrls.h"
#include "platform/windows/Timers.h"

namespace kiv {

class TInplaceEditorList;

// The drop-down list of a combo cell.  It types ahead on its items (the
// search restarts after a pause of 2,000 ms and stops at 32 characters) and
// closes its owner on a mouse release.
class TPopupEditListbox : public TCustomListBox {
public:
    explicit TPopupEditListbox(TComponent* AOwner);

    void SetOwnerEditor(TInplaceEditorList* Editor) { FEditor = Editor; }
    void SetGrid(TCustomKivGrid* Grid) { FGrid = Grid; }
    void SetCell(int Row, int Col) {
        FRow = Row;
        FCol = Col;
    }
    int GetRow() const { return FRow; }
    int GetCol() const { return FCol; }
    // Takes a cell's items, drawn as the grid says: by its OnDrawComboItem
    // (owner-draw fixed), also measured by its OnMeasureComboItem (owner-draw
    // variable), else by the list itself (standard).  Rows are ItemHeight
    // high unless measured.
    void TakeItems(const TStrings* Items, int ItemHeight);
    // The height of the first Rows rows together (the window is made for it).
    int RowsHeight(int Rows);
    // Type-ahead: the typed text so far selects the first item that begins with it.
    void KeyPress(WideChar& Key) override;
    const WideString& GetSearchText() const { return FSearchText; }

protected:
    bool ShowsWithoutParent() const override { return GetParent() && GetParent()->HandleAllocated(); }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    WideString FSearchText;
    LongWord FLastKeyTime = 0;
    int FStandardRowHeight = 0;  // the row height a standard list asks of its window
    TCustomKivGrid* FGrid = nullptr;
    TInplaceEditorList* FEditor = nullptr;
    int FRow = -1, FCol = -1;
};

// The drop-down month calendar of a date cell; picking a day closes its
// owner, accepting the day.
class TPopupMonthCalendar : public TMonthCalendar {
public:
    explicit TPopupMonthCalendar(TComponent* AOwner);

    void SetOwnerEditor(TInplaceEditorList* Editor) { FEditor = Editor; }
    // The grid whose own calendar this is (no owning editor).
    void SetGrid(TCustomKivGrid* Grid) { FGrid = Grid; }
    void SetCell(int Row, int Col) {
        FRow = Row;
        FCol = Col;
    }
    void Dispatch(TMessage& Message) override;

protected:
    bool ShowsWithoutParent() const override { return GetParent() && GetParent()->HandleAllocated(); }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    TInplaceEditorList* FEditor = nullptr;
    TCustomKivGrid* FGrid = nullptr;
    int FRow = -1, FCol = -1;
};

class TInplaceEditorList : public TInplaceEditor {
public:
    explicit TInplaceEditorList(TComponent* AOwner);

    // The pick list (hidden, integral height, item height 11) and the
    // calendar, both made on first use; answers the pick list.
    TPopupEditListbox* GetPickList();
    TPopupMonthCalendar* GetCalendar() {
        GetPickList();
        return FCalendar;
    }
    // The drop-down in use for the focus cell: the pick list, the calendar,
    // the lookup list or none.
    TWinControl* GetActiveList() const { return FActiveList; }
    // Set by the grid's GetEditStyle for a lookup field whose key can be written.
    bool GetLookupFlag() const { return FLookupFlag; }
    void SetLookupFlag(bool Value) { FLookupFlag = Value; }
    // The list over the lookup data set; nullptr until a lookup cell needs it.
    TPopupDataList* GetLookupList() const { return FLookupList; }
    TEditStyle GetEditStyle() const { return FEditStyle; }
    bool GetListVisible() const { return FListVisible; }
    int GetButtonWidth() const { return FButtonWidth; }

    void UpdateContents() override;
    void BoundsChanged() override;
    // Shows the active list under the editor (above it near the screen's bottom).
    virtual void DropDown();
    // Hides the shown list; with Accept its selected item is committed.
    virtual void CloseUp(bool Accept);
    // A hook before the list drops: the items may be changed here.
    virtual void DoGetPickListItems() {}
    virtual TRect ButtonRect();
    bool OverButton(TPoint P) { return ButtonRect().Contains(P); }
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The text the editor had when it last took the focus or was loaded,
    // committed into the cell.
    void RestoreContents();

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

protected:
    virtual void DoDropDownKeys(Word& Key, TShiftState Shift);
    virtual void DoEditButtonClick();
    // The button (face, frame, arrow glyph or ellipsis dots), then the text beside it.
    void PaintWindow(HDC DC) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

private:
    void TrackButton(int X, int Y);
    void StopTracking();
    // The choice into the editor and, as a live update, into the cell.
    void commitChoice(const WideString& Value);
    // Makes the lookup list the active list, creating it on first use.
    void useLookupList();
    // A lookup choice: the key fields take the chosen key, the editor and
    // the cell the lookup field's text that follows from it.
    void UpdateDataList(const std::vector<Variant>& Values);
    TCellInfo* focusCell();
    // The combo cell's items: its own when it has any, else its column's.
    TStrings* cellItems();
    bool comboWithItems();
    bool parked() const { return GetRow() == -1 || GetCol() == -1; }

    int FButtonWidth;
    TPopupEditListbox* FPickList = nullptr;
    TPopupMonthCalendar* FCalendar = nullptr;
    TWinControl* FActiveList = nullptr;
    TPopupDataList* FLookupList = nullptr;  // owned as a component
    std::unique_ptr<TDataSource> FLookupSource;
    bool FLookupFlag = false;
    TEditStyle FEditStyle = esSimple;
    int FDropDownRows = 7;
    bool FListVisible = false;
    bool FTracking = false;
    bool FPressed = false;
    bool FDblClickAllowed = true;
    WideString FPrevText;  // a combo's text before a key, for completion on KeyUp
};

// The editor of spin cells: two stacked arrow buttons at its right edge.
// Up and Down, or a click on a button, add or subtract Increment; a held
// button steps at once, after 400 ms and then every 100 ms until the left
// mouse button is up, wherever the pointer goes.
class TInplaceSpinEditor : public TInplaceEditorList {
public:
    explicit TInplaceSpinEditor(TComponent* AOwner);

    Extended GetIncrement() const { return FIncrement; }
    void SetIncrement(Extended Value) { FIncrement = Value; }
    // The text as a number by the cell's value type (0 when it is none):
    // integer types read and write whole numbers (halves to even), others
    // the general float text.
    Extended GetValue();
    void SetValue(Extended Value);
    void ButtonUp() { step(true); }
    void ButtonDown() { step(false); }
    TRect ButtonRect() override;
    void UpdateContents() override;
    void BoundsChanged() override;
    TTimer* GetRepeatTimer() const { return FTimer; }

protected:
    // Two stacked halves, each a face, frame and black arrow, beside the text.
    void PaintWindow(HDC DC) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void step(bool Up);
    void trackSpin(int X, int Y);
    void stopSpin();
    void Timer(TObject* Sender);
    bool integerType();

    int FSpinWidth;
    bool FSpinTracking = false;
    bool FSpinPressed = false;
    bool FUp = false;
    bool FChanging = false;
    Extended FIncrement = 1;
    TTimer* FTimer;
};

}  // namespace kiv
