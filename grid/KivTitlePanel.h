// The title bands of spreadsheet and plain grids: TInnerPanel, the column-
// title band above the sheet (kind 0) and the row-title band left of it
// (kind 1), each a child window of the grid; and TDragControl, the floating
// arrow shown while a title is dragged to a new place.
//
// A panel paints its title cells (letters or captions, row numbers), the
// corner, the band past the last column or row, sort arrows, filter buttons
// and the highlight of whole selected rows and columns (KivTitlePanel.cpp),
// and turns mouse input on the band into grid actions: divider sizing,
// whole row and column selection, drag-moving, click-sorting and the filter
// menu (KivTitlePanelMouse.cpp).  Invoice grids keep both panels zero-wide.
#pragma once

#include <memory>

#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

class TCustomKivGrid;
class TKivColumn;

// The arrow window of a move-drag: a borderless top-level window in the
// shape of its bitmap's non-white pixels.
class TDragControl : public TCustomControl {
public:
    // Parent: the panel that drags; ResName: "ArrowDown" or "ArrowRight".
    TDragControl(TWinControl* AParent, const char* ResName);
    ~TDragControl() override;
    TBitmap* GetBitmap() const { return FBitmap.get(); }

protected:
    void CreateParams(TCreateParams& Params) override;
    // Gives every new window the arrow's shape.
    void CreateWnd() override;
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    std::unique_ptr<TBitmap> FBitmap;
};

class TInnerPanel : public TCustomPanel {
public:
    TInnerPanel(TCustomKivGrid* AGrid, int AKind);
    ~TInnerPanel() override;
    TCustomKivGrid* GetGrid() const { return FGrid; }
    int GetKind() const { return FKind; }

    // ---- Painting ----
    // The band pieces the grid's DrawTo paints as the sheet scrolls, onto
    // the panel's own canvas.
    void DrawLeftTopCorner();
    void DrawLeftCell(int Row);
    void DrawTopCell(int Col);
    void DrawLastCol(bool IsExcel);
    void DrawLastRow();
    // The pressed frame of the held title, redrawn while it is still held.
    void DrawTopButtonDown();
    void DrawLeftButtonDown();
    // The small 1-based column number in a column title (kgoShowColIndex).
    void DrawSmallText(const TRect& Rect, int Col);
    // 4 when column numbers are shown above the letters, else 0.
    int GetTextTopOff() const;
    // The sort arrow of a column title, nullptr when it has none.
    TBitmap* GetSortBmp(int Col) const;
    bool WholeColSelected(int Col) const;
    bool WholeRowSelected(int Row) const;
    // Kind 1: Row, kind 2: Col lies in the focus cell's span or the selection.
    bool BoldText(int Row, int Col, int Kind) const;
    // Marks Col as the sorted column in the given direction (the grid's Sort
    // calls it) and repaints the titles that change.
    void SortCol(int Col, bool Ascending);
    // Paints the band at once on its own window, redraw on or off (the
    // grid's Paint inside an update batch).
    void PaintNow();
    // The title cell of a column (row) in panel coordinates.
    TRect ColTitleRect(int Col) const;
    TRect RowTitleRect(int Row) const;

    // ---- Press state (read by the grid's painting and by tests) ----
    bool GetButtonDown() const { return FButtonDown; }
    bool GetFilterPressed() const { return FFilterPressed; }
    int GetFilterCol() const { return FFilterCol; }
    int GetDownRow() const { return FDownRow; }
    int GetDownCol() const { return FDownCol; }
    TPoint GetDownPos() const { return FDownPos; }
    TPoint GetDragPos() const { return FDragPos; }
    bool GetDragging() const { return FDragging; }
    TDragControl* GetDragControl() const { return FDragControl.get(); }
    TPopupMenu* GetFilterMenu() const { return FFilterMenu; }
    TBitmap* GetFilterUpBmp() const { return FFilterUpBmp.get(); }
    TBitmap* GetFilterDownBmp() const { return FFilterDownBmp.get(); }
    TBitmap* GetFilteredUpBmp() const { return FFilteredUpBmp.get(); }
    TBitmap* GetFilteredDownBmp() const { return FFilteredDownBmp.get(); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void DblClick() override;
    // WM_SETCURSOR, WM_NCHITTEST and WM_CONTEXTMENU.
    void Dispatch(TMessage& Message) override;

    // ---- Filter menu and drag arrow ----
    void CreateMenus();
    void ClickMenu(TObject* Sender);
    // Runs the custom (Kind 2) or top-10 (Kind 1) filter dialog for Column;
    // true after OK, with the column updated.
    bool GetCustomFilter(TKivColumn* Column, int Kind);
    void CheckDragControl();
    void DrawMoveLine();

private:
    // The pressed frame of rectangle R; AtPress: drawn at the press (light
    // edges clBtnHighlight) rather than redrawn (white).
    void drawPressedFrame(const TRect& R, bool Focused, bool AtPress);

    // ---- Mouse helpers ----
    friend class TDragControl;  // hands its releases to the panel
    // A divider drag of column (Cols) or row Index starts at grid point P.
    void startSizing(bool Cols, int Index, TPoint P);
    void holdTitle(int Row, int Col, const TRect& R, bool Selects, bool Focused);
    // The grid's mouse state back to gsNormal, sizing and anchors reset.
    void endMouseState();
    void hideDragControl();
    // A move-drag released at panel point (X, Y): MoveCol / MoveRow.
    void drop(int X, int Y);
    // ---- Painting helpers ----
    // The canvas the band painters draw on; nullptr when the panel paints
    // nothing (invoice grids, no window).
    TCanvas* bandCanvas();
    // R in BackColor with the grid's OnDrawTitle backdrop over it.
    void fillBand(TCanvas* Canvas, const TRect& R);
    // One row (column) title at R (the column's title rectangle).
    void drawRowTitle(TCanvas* Canvas, int Row, const TRect& R);
    void drawColTitle(TCanvas* Canvas, int Col, bool IsExcel);

    TCustomKivGrid* FGrid;  // not owned; also the parent window
    int FKind;              // 0 column titles, 1 row titles
    TPoint FDownPos{-1, -1};
    int FDownRow = -1;
    int FDownCol = -1;
    int FFilterCol = -1;
    bool FButtonDown = false;
    TPoint FPressPos{-1, -1};
    bool FFilterPressed = false;
    TPoint FCellOrigin{-1, -1};
    TPoint FDragPos{-1, -1};
    bool FDragging = false;
    std::unique_ptr<TDragControl> FDragControl;
    std::unique_ptr<TBitmap> FFilterUpBmp, FFilterDownBmp, FFilteredUpBmp, FFilteredDownBmp;
    TPopupMenu* FFilterMenu = nullptr;  // owned by the panel as its component
};

}  // namespace kiv
