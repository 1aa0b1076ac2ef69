// TCustomKivGrid, the grid control, and TKivGrid, the form it is placed as.
//
// The grid owns the model of one sheet: its cell list (cells created on
// demand), its columns, its row records, its name indexes, its style override
// records and its companions (timers, pictures, editors, title panels).  The
// class grows by topic, one source file each:
//   KivGrid.cpp         construction, destruction, options, grid type and the
//                       plain property setters
//   KivGridCells.cpp    the cell and column accessors and the cell defaults
//                       (GetDefaultAlignment, GetDefaultCellType)
//   KivGridMerge.cpp    merged cells: the merge list, merging, widening a
//                       selection, cutting merges, emptying rows or columns
//   KivGridSizes.cpp    running edges, sizes in pixels and units, hiding and
//                       showing, margins, automatic row heights
//   KivGridRects.cpp    cell rectangles, hit tests, view regions, DrawPrn
//                       and the placement messages
//   KivGridFormula.cpp  cell formulas: evaluation, the formula-cell list and
//                       dependant index, recalculation, rewriting references
//                       after rows or columns move, cells and columns by name
//
// Test probes (kept lean): LifecycleTrace reports every owned object as it is
// made and freed, GetRepaintCounts counts whole-grid and one-cell repaints.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataops/Fatexp.h"
#include "dataops/FormulaScanner.h"
#include "grid/FormulaIndex.h"
#include "grid/GridTypes.h"
#include "grid/KivTitlePanel.h"
#include "grid/MergeIndex.h"
#include "grid/RowRange.h"
#include "grid/SortData.h"
#include "model/CellData.h"
#include "model/Containers.h"
#include "model/FrameOffsets.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/ListBox.h"
#include "platform/core/ScratchMemory.h"
#include "platform/core/Streams.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Timers.h"

namespace kiv {

class TCellInfo;
class TKivColumn;
class TCustomKivGrid;
class VIziDiderazizi;
struct TFormulaPiece;
struct TCompiledFormula;
// Companions whose classes come with their own work (shared dialogs and
// controls, in-place editing, data binding); the grid keeps their slots.
class TZezaHint;
class TWScroll;
class TKivFindDialog;
class TInplaceEditor;
class TInplaceMemo;
class TPopupEditListbox;
class TPopupMonthCalendar;
class THintPanel;
class TInplaceRichEdit;
class TBaseRichEdit;
class TRichLayoutCache;
class TRichLayout;
class TRichDocument;
class TKivGridDataLink;
class TKivOleContainer;
class TInnerControl;
class TKivChart;
class TProgressBar;
class TField;
class TDataSource;
class TDataSet;
class TfrmViewBlob;
class TPopupDataList;

// ---- Events ----
using TGridEvent = std::function<void(TObject* Sender, int Row, int Col)>;
// The cursor over a cell; ACursor starts as the grid's choice.
using TSetCursorEvent =
    std::function<void(TObject* Sender, int Row, int Col, const TRect& R, int X, int Y, TCursor& ACursor)>;
using TGridBeforeEvent = std::function<void(TObject* Sender, int Row, int Col, bool& CanSelect)>;
using TTextEvent = std::function<void(TObject* Sender, int Row, int Col, WideString& Text)>;
// Saving the grid stream visits position Pos of Count (Rows * Cols - 1).
using TSaveProgressEvent = std::function<void(TObject* Sender, int Count, int Pos)>;
using TChangeEvent = std::function<void(TObject* Sender, int Index)>;
// Asked before the filters apply; CanFilter false vetoes.
using TFilterEvent = std::function<void(TObject* Sender, bool& CanFilter)>;
// Refines the order of two rows by their key texts, always in ascending
// sense; Result comes in holding the built-in answer.
using TOnCompareFunc = std::function<void(TObject* Sender, int Col, const WideString& Data1,
                                          const WideString& Data2, int& Result)>;
// Asked whether a position may be edited; the handler may change ReadOnly.
using TReadOnlyEvent = std::function<void(TObject* Sender, int Row, int Col, bool& ReadOnly)>;
using TGetCellDataEvent = std::function<void(TObject* Sender, int Row, int Col, TCellData* CellData)>;
// Asked by the print component for every row after row 0: true starts a
// new page at Row.
using TGetPageBreakEvent = std::function<void(TObject* Sender, int Row, bool& ToBreak)>;
// Spreadsheet exchange: progress (Pos of Count), a numeric or formula cell
// about to be exported (IsString true sends it as text), and an imported
// sheet cell (Row and Col on the sheet, zero-based; Handled takes Value).
using TImportExportProgressEvent = std::function<void(TObject* Sender, int Count, int Pos)>;
using TExportCellEvent = std::function<void(TObject* Sender, int Row, int Col, bool& IsString)>;
using TImportCellEvent =
    std::function<void(TObject* Sender, int Row, int Col, WideString& Value, bool& Handled)>;
// Asked before a column (row) border drag starts; CanChange false vetoes it.
using TSizeChangeEvent = std::function<void(TObject* Sender, int Index, bool& CanChange)>;
// Raised while the grid paints: the whole client area (background) or the
// visible page (foreground, before any cell).
using TDrawGridRectEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& Rect)>;
// Raised for every painted cell: the application paints into R (the cell
// less its left and top grid line) and sets Handled to keep the grid's own
// picture and text off it.
using TDrawCellEvent =
    std::function<void(TObject* Sender, int Row, int Col, TCanvas* Canvas, const TRect& R, bool& Handled)>;
// The back colour of a data-row cell before it is painted.
using TDrawCellColorEvent = std::function<void(TObject* Sender, int Row, int Col, TColor& BKColor)>;
// The alignments of a cell's text before it is placed.
using TGetAlignmentEvent =
    std::function<void(TObject* Sender, int Row, int Col, TAlignment& HorzAlign, TVerAlignment& VertAlign)>;
// The edit buttons a cell may show.
enum TEditStyle { esSimple, esEllipsis, esPickList };

// The data type of the field that decides a cell's default type: none for a
// cell that is not data-bound.
enum TBoundFieldKind { bfNone, bfBoolean, bfDateTime, bfOther };

// ---- Title panels ----
// TInnerPanel and TDragControl: grid/KivTitlePanel.h.

// ---- The grid ----

class TCustomKivGrid : public TCustomControl {
public:
    explicit TCustomKivGrid(TComponent* AOwner);
    ~TCustomKivGrid() override;

    // Told of every owned object the grid makes ("+Name") and frees
    // ("-Name"), in order.  For tests; unset in programs.
    static inline std::function<void(const TCustomKivGrid* Grid, std::string_view Event)> LifecycleTrace;

    struct TRepaintCounts {
        int Grid = 0;   // whole-window repaints asked for
        int Cells = 0;  // one-cell repaints done
    };
    const TRepaintCounts& GetRepaintCounts() const { return FRepaintCounts; }

    // ---- Construction state ----
    bool GetDestroying() const { return FDestroying != 0; }
    bool GetFirstShow() const { return FFirstShow; }
    bool GetOleReady() const { return FOleReady; }
    int GetScrollBarWidth() const { return FScrollBarWidth; }
    WideString GetVersion() const { return u"7.2"; }
    void SetVersion(const WideString&) {}
    const WideString& GetAbout() const { return FAbout; }
    void SetAbout(const WideString&) {}

    // ---- Sheet ----
    int GetRows() const { return FRows; }
    int GetCols() const { return FCols; }
    TCellList* GetCellList() const { return FCellList.get(); }
    // The cell object at a position, made on first use; nullptr outside the sheet.
    TCellInfo* Cells(int Row, int Col);
    // The cell object when it exists, or when the position lies under a
    // merged area (a covered cell is made, covered, when first asked for);
    // never makes any other.  The slots of GetCellList hold only the cells
    // made so far.
    TCellInfo* PeekCell(int Row, int Col) const;
    // The cell object when it has been made; never makes one.  A covered
    // position without one holds nothing but its cover, and a copy or frame
    // walk over a long merged area passes it by.
    TCellInfo* MadeCell(int Row, int Col) const {
        return Row < 0 || Row >= FRows || Col < 0 || Col >= FCols ? nullptr : FCellList->Get(Row * FCols + Col);
    }
    TObjList* GetColumnList() const { return FColumnList.get(); }
    // The column object of column Index; nullptr outside the sheet.
    TKivColumn* GetColumns(int Index) const;
    const std::vector<TRowInfo>& GetRowInfos() const { return FRowInfos; }
    const std::vector<TRowInfo>& GetZoomRows() const { return FZoomRows; }
    const std::vector<TRowInfo>& GetZoomCols() const { return FZoomCols; }
    TNameList* GetCellNames() const { return FCellNames.get(); }
    TNameList* GetColumnNames() const { return FColumnNames.get(); }
    // The merge masters in the order they were listed.
    TObjList* GetMergeList() const;
    TObjList* GetPagesList() const { return FPagesList.get(); }
    TCellData* GetCellData(int Index) const { return FCellData[Index].get(); }  // 0..2
    VIziDiderazizi* GetExpression() const { return FExpression; }
    TInnerPanel* GetRowTitlePanel() const { return FRowTitlePanel; }
    TInnerPanel* GetColTitlePanel() const { return FColTitlePanel; }

    // ---- Title cells ----
    // The title panels' backdrop: OnDrawTitle paints onto the spare bitmap
    // (kept at the grid's size) and each title cell copies its part of it.
    TDrawGridRectEvent OnDrawTitle;
    TBitmap* GetSpareBackBitmap() const { return FSpareBackBitmap.get(); }

    // ---- Title panel painting ----
    // The sort arrows of the column titles ("SortDown", "SortUp").
    TBitmap* GetSortDownBitmap() const { return FSortDownBitmap.get(); }
    TBitmap* GetSortUpBitmap() const { return FSortUpBitmap.get(); }
    // The sorted column's mark, kept by the column-title panel's SortCol.
    void SetSortingColIndex(int Value) { FSortingColIndex = Value; }
    void SetSortingColASC(bool Value) { FSortingColASC = Value; }

    UINT GetGridClipboardFormat() const { return FGridClipboardFormat; }
    UINT GetCSVClipboardFormat() const { return FCSVClipboardFormat; }
    TTimer* GetSpinTimer() const { return FSpinTimer; }
    HCURSOR GetCrossCursor() const { return FCrossCursor; }
    TBitmap* GetButtonArrow() const { return FButtonArrow.get(); }

    // The defaults a cell without a record answers with.
    TAlignment GetDefaultAlignment(int Row, int Col) const;
    TCellType GetDefaultCellType(int Row, int Col) const;

    // ---- Options and type ----
    TKivGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TKivGridOptions Value);
    TGridType GetGridType() const { return FGridType; }
    void SetGridType(TGridType Value);
    bool GetGrouped() const { return FGrouped; }
    bool GetSizingLayout() const { return FSizingLayout; }

    // ---- Geometry ----
    int GetLeftMargin() const { return FLeftMargin; }
    int GetTopMargin() const { return FTopMargin; }
    int GetRightMargin() const { return FRightMargin; }
    int GetBottomMargin() const { return FBottomMargin; }
    double GetPhyLeftMargin() const { return FPhyLeftMargin; }
    double GetPhyTopMargin() const { return FPhyTopMargin; }
    double GetPhyRightMargin() const { return FPhyRightMargin; }
    double GetPhyBottomMargin() const { return FPhyBottomMargin; }
    int GetLeftSpace() const { return FLeftSpace; }
    int GetTopSpace() const { return FTopSpace; }
    int GetRightSpace() const { return FRightSpace; }
    int GetBottomSpace() const { return FBottomSpace; }
    int GetOriginX() const { return FOriginX; }
    int GetOriginY() const { return FOriginY; }
    int GetTotalWidth() const { return FTotalWidth; }
    int GetTotalHeight() const { return FTotalHeight; }
    int GetTitleWidth() const { return FTitleWidth; }
    int GetTitleHeight() const { return FTitleHeight; }
    int GetDefaultColWidth() const { return FDefaultColWidth; }
    int GetDefaultRowHeight() const { return FDefaultRowHeight; }
    TUnitType GetUnitType() const { return FUnitType; }
    // Switches the unit sizes are shown in; every unit size is taken again
    // from its pixel size.
    void SetUnitType(TUnitType Value);
    // Screen pixels and millimetres or inches (horizontal X, vertical Y).
    double PixelToXmm(int Px) const;
    double PixelToYmm(int Px) const;
    double PixelToXInch(int Px) const;
    double PixelToYInch(int Px) const;
    int XmmToPixel(double Mm) const;
    int YmmToPixel(double Mm) const;
    int XInchToPixel(double Inch) const;
    int YInchToPixel(double Inch) const;
    // 3 for an invoice with kgoShadow, else 0.
    int ShadowWidth() const;
    // The right edge of column Col and the bottom edge of row Row in sheet
    // pixels; 0 outside the sheet.
    int GetColsW(int Col) const;
    int GetRowsH(int Row) const;
    int GetFixRowCount() const { return FFixRowCount; }
    int GetFixColCount() const { return FFixColCount; }
    int GetResizeColOnRow() const { return FResizeColOnRow; }
    int GetResizeRowOnCol() const { return FResizeRowOnCol; }
    int GetTitleRows() const { return FTitleRows; }
    int GetFooterRows() const { return FFooterRows; }

    // ---- Sizes, margins and units ----
    // Pixel sizes; a hidden row or column answers its saved size, a bad index 0.
    int GetColWidth(int Col) const;
    int GetRowHeight(int Row) const;
    // Sizes in the grid's unit; a hidden one answers its saved unit size.
    double GetPhyColWidth(int Col) const;
    double GetPhyRowHeight(int Row) const;
    int GetInnerWidth() const { return GetColsW(FCols - 1); }
    int GetInnerHeight() const { return GetRowsH(FRows - 1); }
    // The same on the zoomed tables when the print zoom is not 100.
    int GetInnerPrintWidth() const;
    int GetInnerPrintHeight() const;
    // The sheet with its margins and shadow.
    int GetGridWidth() const;
    int GetGridHeight() const;
    int GetShadowWidth() const { return ShadowWidth(); }
    void SetColWidth(int Col, int Width);
    void SetPhyColWidth(int Col, double Value);
    // Row setters need the window handle; a negative height stores 0.
    void SetRowHeight(int Row, int Height);
    void SetPhyRowHeight(int Row, double Value);
    void InternalSetRowHeight(int Row, int Height);
    void SetDefaultColWidth(int Value);
    void SetDefaultRowHeight(int Value);
    // True for a bad index.
    bool GetColVisible(int Col) const;
    bool GetRowVisible(int Row) const;
    void SetColVisible(int Col, bool Value);
    // Hiding keeps the pixel height; showing restores it exactly in every unit.
    void SetRowVisible(int Row, bool Value);
    // The first index from the given one on that shows; the index itself when none.
    int GetNextVisibleCol(int Col) const;
    int GetNextVisibleRow(int Row) const;
    // The first (last) of the run of hidden or zero-size rows (columns) directly
    // before (after) the index; the index itself when there is none.
    int GetFirstNoHeightRow(int Row) const;
    int GetFirstNoWidthCol(int Col) const;
    int GetLastNoHeightRow(int Row) const;
    int GetLastNoWidthCol(int Col) const;
    // Index is a flat cell index (Row * Cols + Col).
    bool CellCanSetFocus(int Index, bool AskEvent);
    // Moves the focus off a row or column that has no size.
    void GetNearSelectCell(bool UpdateIndex);
    // Margins apply to invoice grids only; the unit setters take the grid's unit.
    void SetLeftMargin(int Value);
    void SetTopMargin(int Value);
    void SetRightMargin(int Value);
    void SetBottomMargin(int Value);
    void InternalSetLeftMargin(int Value);
    void InternalSetTopMargin(int Value);
    void InternalSetRightMargin(int Value);
    void InternalSetBottomMargin(int Value);
    void SetPhyLeftMargin(double Value);
    void SetPhyTopMargin(double Value);
    void SetPhyRightMargin(double Value);
    void SetPhyBottomMargin(double Value);
    // The desk around an invoice; spreadsheet and plain grids take their
    // spaces from the title bands and ignore these.
    void SetLeftSpace(int Value);
    void SetTopSpace(int Value);
    void SetRightSpace(int Value);
    void SetBottomSpace(int Value);
    // The size tips shown while a border is dragged.
    WideString WidthInfo(int Pixels) const;
    WideString HeightInfo(int Pixels) const;
    // Automatic row heights measured from the cells' display texts.  Hidden,
    // filtered and collapsed rows (height 0) are never measured or shown.
    void CalAutoHeight();
    bool CalAutoHeight_Row(int Row);
    int GetMaxRowAutoHeightIndex(int Row);
    int GetRowAutoHeight(int Row, int Col, const WideString& Text);
    bool GetAutoHeightRunning() const { return FAutoHeightRunning; }
    // Top edge of the topmost merged area reaching row Row.
    int GetMinRowsH(int Row) const;
    // Scroll steps: one row or column, or eighteen, down/right and up/left.
    int GetNextRowHeight() const;
    int GetNextColWidth() const;
    int GetUpRowHeight() const;
    int GetUpColWidth() const;
    int GetNext18RowHeight() const;
    int GetNext18ColWidth() const;
    int GetUp18RowHeight() const;
    int GetUp18ColWidth() const;
    bool IsFormulaText(std::u16string_view Text) const;
    // After a row height change: total height, scroll range, view region, pages.
    void CalHeight(int Row);
    // Height a rich-text cell's content needs at a width; 0 until the rich-text
    // editors exist (they complete it).
    int MeasureRichText(int Row, int Col, int Width);
    TChangeEvent OnRowHeightChanged;
    TChangeEvent OnRowVisibleChanged;

    // ---- Cell rectangles and hit tests ----
    // Client rectangle of one cell (never widened by merges); frozen rows and
    // columns of spreadsheet and plain grids stay put under the title bands.
    TRect GetCellRect(int Row, int Col) const;
    // The same as if nothing were frozen.
    TRect InternalCellRect(int Row, int Col) const;
    // From the first cell's top-left to the second's bottom-right, merges
    // included; empty when any index is -1.
    TRect RegionRect(int Row1, int Col1, int Row2, int Col2);
    TRect GetRectInClient(const TRect& Rect) const;
    // Where a multi-line text block lands inside Rect (it may stick out).
    TRect GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& Rect, TAlignment Align,
                      TVerAlignment VAlign, int Angle) const;
    // The view region: first and last body row and column on screen.
    int GetTopRow() const { return FTopRow; }
    int GetLeftCol() const { return FLeftCol; }
    int GetBottomRow() const { return FBottomRow; }
    int GetRightCol() const { return FRightCol; }
    // The cells a Width x Height window at client point (X, Y) shows.
    TGridRegion CalPrintViewRegion(int Width, int Height, int X, int Y) const;
    // Draws that window of the sheet onto any canvas.
    void DrawPrn(TCanvas* Canvas, int Width, int Height, int X, int Y, bool Flag);
    // The cell under a point (clamped into the sheet), a merge answering its
    // master; nullptr with -1, -1 when there is none.
    TCellInfo* InternalCellFromPoint(TPoint P, int& Row, int& Col);
    // The same cell's object, created on first access; nullptr when the
    // point finds no cell.
    TCellInfo* CellFromPoint(TPoint P);
    // The same without clamping.
    TCellInfo* HintCellFromPoint(TPoint P, int& Row, int& Col);
    bool PeekCell(TPoint P);
    bool Selected(int Row, int Col) const;
    // Invalidates Rect grown by 2 pixels, taking the focus mark off first.
    void InvalidateRect(const TRect& Rect, bool Erase);
    // The window-level call, for grid code that names a window.
    static bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
    WideString ColToText(int Col) const;
    int TextToCol(const WideString& Text) const;
    // The row (column) whose pixel span holds Pos, in First..Last (First < 0:
    // 0, Last < 0: the last); -1 when none.  An edge belongs to the row after
    // it.  GetFirstCell measures with GetCellRect, InternalFirstCell with
    // InternalCellRect.
    int GetFirstCell(int Pos, bool IsCol, int First, int Last) const;
    int InternalFirstCell(int Pos, bool IsCol, int First, int Last) const;
    // Screen point of the last WM_NCHITTEST.
    TPoint GetHitTestPos() const { return FHitTestPos; }
    TNotifyEvent OnLeftTopChange;

    // ---- Focus and selection state ----
    int GetFocusIndex() const { return FFocusIndex; }
    int GetPrevFocusIndex() const { return FPrevFocusIndex; }
    int GetRealRow() const { return FRealRow; }
    int GetRealCol() const { return FRealCol; }
    bool GetEditorMode() const { return FEditorMode; }
    TEditControlType GetEditControlType() const { return FEditControlType; }
    bool GetInPaint() const { return FInPaint; }
    // Set while the grid adjusts cells itself; cell change handlers then
    // neither redraw nor raise events.
    bool GetChangeGuard() const { return FChangeGuard; }
    void SetChangeGuard(bool Value) { FChangeGuard = Value; }

    // ---- Plain properties ----
    TColor GetBackColor() const { return FBackColor; }
    void SetBackColor(TColor Value);
    TColor GetLineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    TColor GetTitleLineColor() const { return FTitleLineColor; }
    void SetTitleLineColor(TColor Value);
    const WideString& GetCurrencySymbol() const { return FCurrencySymbol; }
    void SetCurrencySymbol(const WideString& Value);
    TColor GetDecimalSeparatorColor() const { return FCurrencyDecimalSeparatorColor; }
    void SetDecimalSeparatorColor(TColor Value);
    TColor GetThousandSeparatorColor() const { return FCurrencyThousandSeparatorColor; }
    void SetThousandSeparatorColor(TColor Value);
    TColor GetCurrencySeparatorColor() const { return FCurrencySeparatorColor; }
    void SetCurrencySeparatorColor(TColor Value);
    int GetCurrencyCellWidth() const { return FCurrencyCellWidth; }
    void SetCurrencyCellWidth(int Value);
    int GetCurrencyDigits() const { return FCurrencyDigits; }
    void SetCurrencyDigits(int Value);
    bool GetLockBackGround() const { return FLockBackGround; }
    void SetLockBackGround(bool Value);
    TColor GetTitleColor() const { return FTitleColor; }
    void SetTitleColor(TColor Value);
    bool GetTileBackGround() const { return FTileBackGround; }
    void SetTileBackGround(bool Value);
    TColor GetFocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value);
    TColor GetShadowColor() const { return FShadowColor; }
    int GetZoom() const { return FZoom; }
    void SetZoom(int Value);
    void SetPrintZoom(int Value) { SetZoom(Value); }
    int GetPrintTitleHeight() const;
    int GetPrintTitleWidth() const;
    TAlignment GetColumnTitleAlign() const { return FColumnTitleAlign; }
    void SetColumnTitleAlign(TAlignment Value);
    TFont* GetColumnTitleFont() const { return FColumnTitleFont.get(); }
    // Copies Value into the grid's own column-title font.
    void SetColumnTitleFont(TFont* Value);
    TPicture* GetBackGround() const { return FBackGround.get(); }
    TPicture* GetScroll16Bitmap() const { return FScroll16Bitmap.get(); }
    TPicture* GetScroll18Bitmap() const { return FScroll18Bitmap.get(); }
    TCustomImageList* GetImages() const { return FImages; }
    bool GetIncludeHiddenData() const { return FIncludeHiddenData; }
    bool GetShowGroupFooter() const { return FShowGroupFooter; }
    bool GetAutoShowBlobField() const { return FAutoShowBlobField; }
    bool GetExportHiddenRow() const { return FExportHiddenRow; }
    bool GetExportHiddenCol() const { return FExportHiddenCol; }
    void SetExportHiddenRow(bool Value) { FExportHiddenRow = Value; }
    void SetExportHiddenCol(bool Value) { FExportHiddenCol = Value; }
    double GetRTFLineSpace() const { return FRTFLineSpace; }
    bool GetHorzScrollTracking() const { return FHorzScrollTracking; }
    bool GetVertScrollTracking() const { return FVertScrollTracking; }
    TMoveDirectory GetMoveDirEnter() const { return FMoveDirEnter; }
    int GetSortingColIndex() const { return FSortingColIndex; }
    bool GetSortingColASC() const { return FSortingColASC; }
    int GetSortBeginRow() const { return FSortBeginRow; }
    int GetSortEndRow() const { return FSortEndRow; }
    // Clamped into 0..RowCount-1; a negative end row is stored as -1 (the
    // last row).
    void SetSortBeginRow(int Value);
    void SetSortEndRow(int Value);
    int GetFilterBeginRow() const { return FFilterBeginRow; }
    int GetFilterEndRow() const { return FFilterEndRow; }
    void SetFilterBeginRow(int Value);
    void SetFilterEndRow(int Value);
    // The rows the filter works on, cut to the grid (Begin > End: none).
    TRowRange FilterRows() const { return UsedRowRange(TRowRange{FFilterBeginRow, FFilterEndRow}, FRows); }
    int GetUpdateCount() const { return FUpdateCount; }

    // ---- Cell frames and lines ----
    // One side of a position as the border painters see it: a line inside a
    // merged area is never drawn; then the OnGetCellData override when the
    // event is assigned (filled into CellData, or into the grid's working
    // record when CellData is nullptr), else the cell, else the default
    // (frame off, width 1, line on; top and bottom lines grouped).
    bool CellLeftFrame(int ARow, int ACol, TCellData* CellData);
    bool CellTopFrame(int ARow, int ACol, TCellData* CellData);
    bool CellRightFrame(int ARow, int ACol, TCellData* CellData);
    bool CellBottomFrame(int ARow, int ACol, TCellData* CellData);
    int CellLeftFrameWidth(int ARow, int ACol, TCellData* CellData);
    int CellTopFrameWidth(int ARow, int ACol, TCellData* CellData);
    int CellRightFrameWidth(int ARow, int ACol, TCellData* CellData);
    int CellBottomFrameWidth(int ARow, int ACol, TCellData* CellData);
    bool CellLeftLine(int ARow, int ACol, TCellData* CellData);
    bool CellTopLine(int ARow, int ACol, TCellData* CellData);
    bool CellRightLine(int ARow, int ACol, TCellData* CellData);
    bool CellBottomLine(int ARow, int ACol, TCellData* CellData);
    // All four sides (left, top, right, bottom) of a position at once, as
    // the twelve queries above answer them.
    void CellSides(int ARow, int ACol, TCellData* CellData, TFrameArm (&Sides)[4]);
    // Pixels to add to the named end of the named line of the cell, where it
    // meets the borders of its neighbours (model/FrameOffsets.h).  CellData
    // serves the cell's own arms; its neighbours are read without one.
    int LeftLine_TopOff(int ARow, int ACol, TCellData* CellData);
    int LeftLine_BottomOff(int ARow, int ACol, TCellData* CellData);
    int RightLine_TopOff(int ARow, int ACol, TCellData* CellData);
    int RightLine_BottomOff(int ARow, int ACol, TCellData* CellData);
    int TopLine_LeftOff(int ARow, int ACol, TCellData* CellData);
    int TopLine_RightOff(int ARow, int ACol, TCellData* CellData);
    int BottomLine_LeftOff(int ARow, int ACol, TCellData* CellData);
    int BottomLine_RightOff(int ARow, int ACol, TCellData* CellData);
    // The offset of one arm of a crossing given as (line, frame, width) per arm.
    static int Cross_LeftOff(bool LeftLine, bool LeftFrame, int LeftWidth, bool UpLine, bool UpFrame,
                             int UpWidth, bool RightLine, bool RightFrame, int RightWidth, bool DownLine,
                             bool DownFrame, int DownWidth);
    static int Cross_TopOff(bool LeftLine, bool LeftFrame, int LeftWidth, bool UpLine, bool UpFrame,
                            int UpWidth, bool RightLine, bool RightFrame, int RightWidth, bool DownLine,
                            bool DownFrame, int DownWidth);
    static int Cross_RightOff(bool LeftLine, bool LeftFrame, int LeftWidth, bool UpLine, bool UpFrame,
                              int UpWidth, bool RightLine, bool RightFrame, int RightWidth, bool DownLine,
                              bool DownFrame, int DownWidth);
    static int Cross_BottomOff(bool LeftLine, bool LeftFrame, int LeftWidth, bool UpLine, bool UpFrame,
                               int UpWidth, bool RightLine, bool RightFrame, int RightWidth, bool DownLine,
                               bool DownFrame, int DownWidth);

    // ---- Value display ----
    // Rewrites Text as the cell's display text (thousand separators, fixed
    // decimals, percentages, money words, Chinese dates).  CellData nullptr:
    // the grid's second override record, filled through OnGetCellData.
    void AddThousandSept(TCellInfo* Cell, WideString& Text, TCellData* CellData);
    // Takes the thousand separators out again for editing.
    void DeleteThousandSept(TCellInfo* Cell, WideString& Text);
    // Text becomes as many PasswordChar (an ANSI byte) as it has characters.
    void AddPassWord(char PasswordChar, WideString& Text);

    // ---- Grouping state ----
    // The grouped row range, both ends included; empty (0, -1) while the grid
    // is not grouped.  The grouping work sets it and fills the group fields
    // of the row records (RowType, Level, Expanded, GroupLine).
    int GetGroupBeginRow() const { return FGroupBeginRow; }
    int GetGroupEndRow() const { return FGroupEndRow; }
    void SetGroupRowRange(int BeginRow, int EndRow) {
        FGroupBeginRow = BeginRow;
        FGroupEndRow = EndRow;
    }
    // The record of a row for the grouping work to fill; nullptr for a bad index.
    TRowInfo* GroupRowInfo(int Row) {
        return Row >= 0 && Row < static_cast<int>(FRowInfos.size())
                   ? &FRowInfos[static_cast<std::size_t>(Row)]
                   : nullptr;
    }

    // ---- Row grouping (grid/KivGridGroup.cpp) ----
    // Groups the sort range by the columns listed in Columns ("col[:ASC|DESC[:True|False]]"
    // items joined by ";", outermost level first); Col/Asc sort the rows inside
    // the groups.  False, with nothing changed, for too few rows, an empty or
    // bad column list, a sort or grouping already running or uneven merges (after a
    // message).
    bool Group(const WideString& Columns, int Col, bool Asc);
    // Removes every group row; the data rows stay in grouped order, all shown.
    void CancelGroup();
    void SetShowGroupFooter(bool Value);
    // One footer cell of Col over data rows FirstRow..LastRow, by the
    // column's footer formula type: Sum, Min and Max as live formulas, Count
    // and Avg as fixed values.
    void SetFooterFormula(int Row, int Col, int FirstRow, int LastRow, const TFooterFormulaData& Data);
    // The row's type (0 data, 1 header, 2 footer, 3 grand footer; 0 for a bad
    // row); State the header's state word, Level its level - 1 (-1 when not
    // grouped or no level).
    int RowType(int Row, int& State, int& Level) const;
    bool CellIsReadOnly(int Row, int Col) const;
    // False where the group rule hides a cell's text (see GroupHidesText).
    bool CellTextCanDraw(int Row, int Col) const;
    // ---- Group nodes (grid/KivGridNodes.cpp) ----
    // A header's state bit 0: its node is open.
    bool Expanded(int Row) const;
    void SetRowState(int Row, bool Expanded);
    // Open or close one node; inner nodes keep their states.  Nothing on a
    // row that is no header, a node already so, or an ungrouped grid.
    void ExpandNode(int Row);
    void CloseNode(int Row);
    void ExpandAllNode();
    void CloseAllNode();
    // Shows (Show) a node's rows, a closed inner node's staying hidden; the
    // rows the node spans after its header.
    int InternalExpandNode(int Row, bool Show);
    // Recomputes the group-end marks of a node and its inner nodes; the rows
    // it spans after its header.
    int SetExpandNode(int Row);
    // Toggles the node of the focused row.
    void ClickGroupHeader();
    // A click in the 9 x 9 node box of the focused header (press and release
    // both inside) toggles its node; a double click on the node cell does
    // too, unless it lands on a column border (AutoWidth).
    void Click() override;
    void DblClick() override;

    // ---- Merged cells ----
    // The list of merge masters is kept by the cells' span setters; a master
    // is listed exactly while it spans more than one cell.
    void MergeCells(int Row1, int Col1, int Row2, int Col2);
    void MergeSelection();
    void AddMergeCell(TCellInfo* Cell);
    // Re-applies every master's span (covered cells marked again after rows
    // or columns moved); masters back at 1 x 1 leave the list.
    void CalMergeCell();
    // Every master takes the cover marks of its area off (before rows or
    // columns are inserted; CalMergeCell puts them back).
    void RestoreDraw();
    // The smallest block holding both corners and every merged area it
    // touches, group headers' spans aside (see selectionSpan); with
    // kgoRowSelect all columns.
    TGridRegion InternalGetSelection(int Row1, int Col1, int Row2, int Col2) const;
    // The smallest block holding both corners and every merged area it
    // touches: what the span setters widen to.  Without OverGroupHeaders the
    // spans of group header rows are left out.
    TGridRegion MergedRegion(int Row1, int Col1, int Row2, int Col2, bool OverGroupHeaders = true) const;
    // Whether Cell's merged area widens a selection or a formula's range:
    // every area but a group header's, whose span only lays the group's key
    // across the row.
    bool selectionSpan(const TCellInfo* Cell) const;
    void SelectCells(int Row1, int Col1, int Row2, int Col2);
    TGridRegion GetSelection() const;
    TGridRegion GetDragRect() const;
    TState GetState() const { return FState; }
    // MergeCross bits: merged areas reach below the frozen rows (mcRows),
    // right of the frozen columns (mcCols).
    static constexpr Byte mcRows = 1, mcCols = 2;
    Byte GetMergeCross() const { return FMergeCross; }
    void UpdateCrossFlag();
    // Split merged areas at the edges of Count columns (rows) from Col (Row)
    // that are about to be deleted.
    void DelColOfMergeCell(int Col, int Count);
    void DelRowOfMergeCell(int Row, int Count);
    // Copies formats, spans, sizes and (CopyText) texts of a block through
    // a "Cells" block; the source is written whole first, so overlapping
    // blocks copy the source as it was.  Source cells give up their names.
    void CopyStructure(int SrcRow, int SrcCol, int RowCount, int ColCount, int DstRow, int DstCol,
                       bool CopyText);
    // Empty all columns (rows); the row (column) records stay.
    void ClearCol();
    void ClearRow();
    // Lowers the update count without the recalculation DecUpdateCount
    // does: closes the short batches of the span setters and structure
    // operations (defined in KivGridMerge.cpp).
    void LowerUpdateCount();
    // Describes the first broken rule of merged areas (areas inside the
    // sheet; covered cells name their master and are 1 x 1; a cell is listed
    // exactly when it is a master larger than 1 x 1; no two areas overlap;
    // the merge index agrees with the list); empty when all hold.
    WideString CheckMergeInvariants() const;

    // ---- Rows and columns ----
    // The most columns a sheet may have.
    static constexpr int MaxGridCols = 100;
    // Structure changes need the window handle and a count of at least 1;
    // a column count beyond 100 is refused silently, and so is any change on
    // a grouped grid, after an information box ("提示").  Indexes are clamped.
    void AppendCol(int Count, bool CopyFormat);
    void AppendRow(int Count, bool CopyFormat);
    void AppendCol();
    void AppendRow();
    // Before Index; the new columns always copy their neighbour's format.
    void InsertCol(int Index, int Count);
    void InsertRow(int Index, int Count, bool CopyFormat);
    void DeleteCol(int Index);
    void DeleteRow(int Index);
    // Frees the cell of slot Index and removes the slot (DeleteItem) or
    // leaves it empty (DeleteItem2).
    void DeleteItem(int Index);
    void DeleteItem2(int Index);
    // Empties the grid to 0 x 0.
    void Clear();
    // New counts discard every cell; the current count changes nothing.
    void SetCols(int Value);
    void SetRows(int Value);
    void InterSetRows(int Value);
    // The stream loader's forms: no clearing, no repaint.
    void InternalSetCols(int Value);
    void InternalSetRows(int Value);
    // True when the sheet has no rows or no columns or the index is outside.
    bool ErrorRow(int Row) const;
    bool ErrorCol(int Col) const;
    // The column titles list refilled from the columns' captions (empty when
    // every caption is); setting it changes no caption.
    TKivStrings* GetColumnTitles();
    void SetColumnTitles(const TKivStrings* Value);
    void SetFixColCount(int Value);
    void SetFixRowCount(int Value);
    // The left (top) edge of the scrolling body.
    int GetLSpace() const;
    int GetTSpace() const;
    // The first and last frozen row and column on screen.
    void CalFixViewRegion();
    int GetFixTopRow() const { return FFixTopRow; }
    int GetFixBottomRow() const { return FFixBottomRow; }
    int GetFixLeftCol() const { return FFixLeftCol; }
    int GetFixRightCol() const { return FFixRightCol; }
    // Rows on an ungrouped grid; on a grouped one the rows that show a record.
    int RealRows() const;
    void SetTitleRows(int Value);
    void SetFooterRows(int Value);
    bool GetRowsNumbered() const { return FRowsNumbered; }
    // Describes the first broken rule of the sheet's structure (slot count,
    // row records, columns, every cell at its slot, bottoms the running sum
    // of the heights, column indexes, focus index); empty when all hold.
    std::string CheckStructure() const;

    // ---- Update batching ----
    // Batches nest; BeginUpdate turns redraw off on a visible grid, the
    // closing EndUpdate recalculates formulas and repaints once.
    void BeginUpdate();
    void EndUpdate();
    // Closes a batch repainting only R (the whole window when R is empty).
    void EndUpdate(const TRect& R);
    // Closes a batch without recalculating formulas.
    void InternalEndUpdate();
    // The count alone: raised and lowered around work that must not redraw.
    void IncUpdateCount() { ++FUpdateCount; }
    // Lowers the count; recalculates formulas when it reaches 0.
    void DecUpdateCount();
    // A row height changed inside a batch: the closing recomputes the sizes.
    bool GetRowHeightsDirty() const { return FRowHeightsDirty; }
    // Places the title panels (sizes and positions).
    void UpdateTitlePanelSize();

    // ---- Public wrappers ----
    // The spreadsheet export and import with their fixed arguments.
    bool ExportToExcel(const WideString& FileName, TProgressBar* ProgressBar);
    bool ImportFromExcel(const WideString& FileName, TProgressBar* ProgressBar);
    // One cell block from (to) a file.
    void LoadCellsFromFile(const WideString& FileName, int Row, int Col, bool Flag);
    void SaveCellsToFile(int Top, int Left, int Bottom, int Right, const WideString& FileName);
    void SaveSelectionToFile(const WideString& FileName);
    // The cell under a client point clamped into the sheet; merges are not
    // resolved and nothing is created; -1, -1 on an empty sheet.
    void RealCellFromPoint(const TPoint& P, int& Row, int& Col);
    // The grid's modal message box, owned by the grid's window.
    int MessageBox(const WideString& Text, const WideString& Caption, UINT Flags);
    void SetIncludeHiddenData(bool Value);
    // The format dialog on one cell (writing the selection on OK) or on one
    // column's defaults; a position or column outside the grid shows nothing.
    void CellSetting(int ARow, int ACol);
    void ColumnSetting(int ACol);

    // ---- Column layout and find ----
    // The column widths as the integers "Col0", "Col1", ... of one section of
    // an INI file or of a registry key (below HKEY_CURRENT_USER) used as one.
    // Saving erases the section first; loading keeps the current width of a
    // column whose key is missing or holds no width we could have written
    // (not a number, negative, above MaxLayoutColWidth).  Errors of the file
    // or registry propagate; a load closes its update batch first.
    static constexpr int MaxLayoutColWidth = 32767;
    void SaveLayout(const WideString& FileName, const WideString& Section, TLocation Location);
    void LoadLayout(const WideString& FileName, const WideString& Section, TLocation Location);
    // The find dialog (made on first use, owned by the grid as its component);
    // its find button searches the focus column (DoFind).
    TKivFindDialog* GetFindDialog();
    void ShowFindDialog();
    void DoFind(TObject* Sender);
    // Empties the texts of the selection (or of the focus cell) that are not
    // read-only, raising OnChange for each; only with kgoEditing.
    void DeleteSelection();

    // ---- Border hit tests ----
    // Whether a press at P may start resizing a column (row); Col (Row) the
    // one to resize, -1 when there is no border there.
    bool ToMoveCol(const TPoint& P, int& Col);
    bool ToMoveRow(const TPoint& P, int& Row);
    // The column (row) whose border is really grabbed at X (Y) near Col (Row).
    int MoveColIndex(int X, int Col, int Row) const;
    int MoveRowIndex(int Y, int Row, int Col) const;
    // Index through moving the block of Count columns (rows) at From to To.
    void GetToNewCol(int From, int Count, int To, int& Index) const;
    void GetToNewRow(int From, int Count, int To, int& Index) const;
    void SetResizeColOnRow(int Value);
    void SetResizeRowOnCol(int Value);
    TSizeChangeEvent OnBeforeColumnWidthChange;
    TSizeChangeEvent OnBeforeRowHeightChange;

    // ---- Paint pipeline ----
    // Paints the visible cells band by band (frozen corner, frozen rows,
    // body with the frozen columns) onto Canvas; the offsets and Printing
    // go unchanged to every cell painter.  On the grid's own canvas slots
    // outside the clip box are skipped, and the body clip stays selected.
    void DrawTo(TCanvas* Canvas, int XOffset, int YOffset, bool Printing);
    // True when the last DrawTo was stopped by a painter (a row height
    // changed while painting); the invalidation that came with it repaints.
    bool GetPaintStopped() const { return FPaintStopped; }
    bool GetPainting() const { return FInPaint; }
    bool GetInvalidating() const { return FInvalidating; }
    // The tint of a selected cell; a colour lightened towards 225 over its
    // midpoint with BlendColor (darkened a little when Darken); the tint of
    // a selected cell's frame lines.
    TColor BrushColor(TColor Color, bool Selected);
    static TColor LightenColor(TColor Color, TColor BlendColor, bool Darken);
    TColor GetTransColor(TColor Color) const;
    // Fills, with the canvas brush, the part of Outer outside Inner.
    static void FillExcludeRect(TCanvas* Canvas, const TRect& Outer, const TRect& Inner);
    // A Width x Height box placed in Rect by the alignments (not clamped).
    static TRect GetDrawRect(const TRect& Rect, int Width, int Height, TAlignment HorzAlign,
                             TVerAlignment VertAlign);
    // Whether the neighbour left of (above) a position is drawn raised.
    bool PrecedingCol3D(int Row, int Col);
    bool PrecedingRow3D(int Row, int Col);
    // "A1" style label; empty for a negative index.
    WideString GetCellLabel(int Row, int Col) const;
    // The drag rectangle while a drag-selection runs, else the selection.
    TGridRegion GetSelectionArea() const;
    bool GetLocking() const { return FUpdateCount > 0; }
    // The update counter to 0 without a repaint.
    void ResetUpdate() { FUpdateCount = 0; }
    void InternalInvalidateRect(HWND Handle, const TRect& Rect, bool Flag);
    // Invalidates the selection's rectangle.
    void UpdateSelection();
    void SetTitleHeight(int Value);
    void SetTitleWidth(int Value);
    void SetImages(TCustomImageList* Value);
    // The editing code calls it; there is nothing to do.
    void UpdateBoldText() {}
    // ---- Page-break lines ----
    // (KivGridPageLines.cpp.)  One blue 2-pixel outline per page rectangle,
    // over the painted sheet, while ShowPagesLine is on.
    void DrawPagesLine(TCanvas* Canvas);
    // On: the pages are recomputed; on or off, the grid repaints (turning
    // the lines off keeps the page list).
    void SetShowPagesLine(bool Value);
    // The print component bound to the grid (not owned; the print component
    // sets it when it is given the grid).  Only a TKivPageSource provides
    // pages.  The link is dropped when that component is freed.
    TComponent* GetPrintLink() const { return FPrintLink; }
    void SetPrintLink(TComponent* Value);
    // Clips the grid canvas so that a repainted scrolling cell cannot paint
    // over the frozen bands; true when the clip changed (Region then holds
    // the saved clip, Saved GetClipRgn's answer).  The focus drawing work
    // completes them.
    bool SaveUpdateRegion(int Row, int Col, HRGN& Region, int& Saved);
    void RestoreUpdateRegion(HRGN Region, int Saved);
    TDrawGridRectEvent OnDrawGridBackground;
    TDrawGridRectEvent OnDrawGridForeground;

    // ---- Cell painting ----
    // One cell object (a covered cell paints its merge master) or one empty
    // slot, painted onto Canvas shifted by the offsets: background, the
    // application's OnDrawCell, borders, picture, hint mark, text and edit
    // buttons.  On another canvas the sheet's margins are taken off too;
    // Printing paints black lines and no background.  True when the
    // wrapped-text painter changed the row's height (the paint pass stops).
    // Both run the one painter, fed by the cell or by the column.
    virtual bool DrawCell(TCanvas* Canvas, TCellInfo* Cell, int XOffset, int YOffset, bool Printing,
                          bool Flag);
    bool DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int XOffset, int YOffset, bool Selected,
                       bool Printing);
    // The selection drawing's form of DrawCell: always on the grid's canvas,
    // inside update batches too, with the selected state given.
    virtual bool DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, bool Selected, int XOffset,
                                     int YOffset);
    // The picture part of an empty slot (check box, radio items, picture);
    // answers the cell type in force.  Consumed: a bound field's image was
    // drawn (no text then); CheckRect: the check box relative to Rect.
    TCellType DrawEmptyCellGraphic(TCanvas* Canvas, int Row, int Col, const TRect& Rect, bool& Consumed,
                                   TRect& CheckRect);
    // Word-wrapped text of an empty slot; true when it changed the row's
    // height instead of drawing.
    bool DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, TKivColumn* Column, const WideString& Text,
                               const TRect& Rect, TAlignment Alignment, int XOffset, int YOffset);
    // The display form of an empty slot's text, by its column's value type
    // (as AddThousandSept for a cell); CellData's digits, separators and
    // trim-zero win.  CellData nullptr: the grid's second record, filled
    // through OnGetCellData.
    void AddEmptyCellThousandSept(int Row, int Col, bool Flag, WideString& Text, TKivColumn* Column,
                                  TCellData* CellData);
    void AddEmptyCellPassWord(TKivColumn* Column, WideString& Text);
    // The horizontal alignment of a position without a cell object.
    TAlignment GetCellAlignment(int Row, int Col) const { return GetDefaultAlignment(Row, Col); }
    // Border painters of a cell object (Index = Row * Cols + Col; a merge
    // master draws its area's outer edge) and of an empty slot: frames,
    // plain lines in the caller's pen, switched-off lines in the background
    // they border, ends moved by the crossing offsets.
    void Rectangle(TCanvas* Canvas, const TRect& R, int Index, int XOffset, int YOffset, bool Flag,
                   bool Printing, bool Selected, bool IsFocus, TColor Back);
    void RectangleEmptyCell(TCanvas* Canvas, const TRect& R, int Row, int Col, bool BottomAllowed,
                            bool TopAllowed, int XOffset, int YOffset, bool Flag, bool Printing,
                            bool Selected, bool IsFocus, TColor Back);
    // The picture part of a cell object; true when it showed a bound
    // field's image.  The picture work completes it (until then nothing).
    bool DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, const TRect& Rect, TRect& PictureRect, int XOffset,
                     int YOffset);
    // The background picture under Area copied into Dest (tinted towards
    // FocusColor with Tint); the picture work completes it.
    void CopyBackGround(TCanvas* Canvas, const TRect& Area, const TRect& Dest, bool Tint);
    // ---- Pictures and backgrounds ----
    // (KivGridPictures.cpp.)  Radio items laid out in Rect (side by side
    // when they fit, else in columns); answers the width used.
    int DrawRadioButton(TCanvas* Canvas, const TRect& Rect, TStrings* Items, int ItemIndex);
    // The radio item under Point (client coordinates) of the cell at (Row,
    // Col), or -1.
    int GetRadioButton(int Row, int Col, TPoint Point);
    // Blends every pixel of a 24-bit bitmap 40:60 towards FocusColor.
    void AlphaBlendColor(TBitmap* Bitmap);
    // The picture part of a cell rendered into Bitmap (cut to the drawn
    // area); XRatio/YRatio: the drawn area's offset relative to the cell's
    // size.  False (Bitmap untouched) when the cell shows no picture.
    bool GetDrawBmpOfCell(int Row, int Col, TBitmap* Bitmap, double& XRatio, double& YRatio);
    // Radio items and pictures of an empty slot whose cell type in force is
    // Type (not a check box); Consumed: a bound field's image was drawn.
    void DrawEmptyCellPicture(TCanvas* Canvas, int Row, int Col, const TRect& Rect, TCellType Type,
                              bool& Consumed, TRect& PictureRect);
    // The grid or one of its in-place editors holds the keyboard focus.
    bool IsSelectionActive() const;
    // A cell's edit button at the right of R, and its spin button (in-place
    // editing completes them; until then a plain raised button).
    void PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, bool Pressed);
    void PaintSpinButton(TCanvas* Canvas, const TRect& R, bool UpPressed, bool DownPressed);

    // ---- Cell buttons (KivGridCellButtons.cpp) ----
    // The button of a cell at R: scroll-bar wide at its right (left when
    // right to left), inside the top grid line; the spin strip is one pixel wider.
    TRect CellButtonRect(const TRect& R) const;
    TRect CellSpinButtonRect(const TRect& R) const;
    bool OverCellButton(const TRect& R, TPoint P) const;
    // OverUp on the strip's upper half, its middle row included; OverDown below.
    void OverCellSpinButton(const TRect& R, TPoint P, bool& OverUp, bool& OverDown) const;
    // Whether a cell may be edited: never a check box or radio cell; a cell
    // without an object is made when editing could open on it.
    bool CellCanEdit(int ARow, int ACol);
    bool GetSpinUpPressed() const { return FSpinUpPressed; }
    bool GetSpinDownPressed() const { return FSpinDownPressed; }

    // ---- The grid's own pick list, calendar and spin steps (KivGridPickList.cpp) ----
    // With kgoAlwaysShowButton a cell's button works without an editor: a
    // combo cell drops its items under the cell in the grid's pick list, a
    // date cell drops the grid's calendar, a spin cell steps its number.
    // The pick list (made on first use, hidden) pointed at the cell's merge master.
    TPopupEditListbox* GetPickList(int ARow, int ACol);
    // Loads the cell's items into the pick list; answers the list now in use or nullptr.
    TWinControl* InitPopupList(int ARow, int ACol);
    // Shows the list in use under its cell (above it near the screen's bottom).
    void DropDownPopupList();
    // Hides the shown list; with Accept its selected item becomes the cell's
    // text (nothing selected leaves the text).
    void CloseUp(bool Accept);
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Alt+Down drops, Alt+Up accepts, Enter accepts and Esc cancels a shown list.
    void DoDropDownKeys(Word& Key, TShiftState Shift);
    // Keys while the pick list is open: Up and Down step through its items.
    void DoPopupListKeyDown(Word& Key, TShiftState Shift);
    TPopupMonthCalendar* CreatePopupCalendar();
    TPopupMonthCalendar* GetPopupCalendar() const { return FPopupCalendar; }
    bool GetPopupCalendarShown() const { return FPopupCalendarShown; }
    // Hides the grid's calendar, taking nothing.
    void HidePopupCalendar();
    // The day picked in the grid's calendar for (Row, Col), committed as an
    // edit of the cell: OnSetText, recalculation, OnUpdateData, OnAfterEdit.
    void CommitPopupDate(int Row, int Col, const WideString& Text);
    TWinControl* GetActivePopupList() const { return FActivePopupList; }
    TEditStyle GetSelfEditStyle(int ACol, int ARow);
    // The application's drawing of the items of the pick lists (the grid's
    // and the list editor's).  With OnDrawComboItem the lists are owner-draw
    // with rows of the combo item height; with OnMeasureComboItem as well,
    // each row as high as that handler says.  Control is the list (a
    // TPopupEditListbox, whose row and column name the cell); draw on its canvas.
    TDrawItemEvent OnDrawComboItem;
    TMeasureItemEvent OnMeasureComboItem;
    // ---- Lookup lists (grid/KivGridData.cpp) ----
    // The list over a lookup field's lookup data set; nullptr until first used.
    TPopupDataList* GetLookupList() const { return FLookupList; }
    bool GetLookupFlag() const { return FLookupFlag; }
    // Writes a chosen lookup key into the key field of the list's position,
    // when that key field can be modified and the link is not read-only.
    void UpdateDataList(const Variant& Value);
    // A lookup over several key fields: one value per key field.
    void UpdateDataList(const std::vector<Variant>& Values);
    bool GetClosedByEnter() const { return FClosedByEnter; }
    // A spin cell's number: integer value types read and write whole
    // numbers (halves to even), others the shortest float text; a text that
    // is no number counts 0.
    Extended GetCellValue(TCellInfo* Cell);
    void SetCellValue(TCellInfo* Cell, Extended Value);
    void IncCellText(TCellInfo* Cell);
    void DecCellText(TCellInfo* Cell);
    int GetSpinRow() const { return FSpinRow; }
    int GetSpinCol() const { return FSpinCol; }
    bool GetSpinning() const { return FSpinning; }
    TDrawCellEvent OnDrawCell;
    TDrawCellColorEvent OnDrawCellColor;
    TGetAlignmentEvent OnGetAlignment;

    // ---- Cell text layout ----
    // The text a position shows, with or without a cell object: formula value
    // or converted text, OnGetText, the value-type format, the decimal cut of
    // numeric formula results and the password mask (never the currency
    // symbol, which only the painters add).
    WideString CellDisplayText(int Row, int Col);
    // The group rule: a data row of a grouped column inside the grouped row
    // range, or a group footer at or left of its level column, shows no text.
    bool GroupHidesText(int Row, int Col) const;
    // The cell's text word-wrapped into R; true when it set the row to its
    // automatic height instead of drawing (only on the grid's own canvas).
    bool DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, const TRect& R);
    // A value written digit by digit into ruled columns from RT's right edge
    // leftwards; the rules run from RF's top to its bottom, Y is the text top.
    void DrawCurrenyCell(TCanvas* Canvas, const TRect& RF, const TRect& RT, int Y, TColor DecimalColor,
                         TColor ThousandColor, const WideString& Symbol, const WideString& Text, double Value,
                         char PasswordChar, bool Chinese);
    // Text set in columns read top to bottom, placed left to right; Space is
    // the gap between the characters of a column.
    void DrawVerticalText(int Space, TCanvas* Canvas, const TRect& R, const WideString& Text,
                          TAlignment HAlign, TVerAlignment VAlign);
    // The structure operations call it; there is nothing to do.
    void DrawBoldText() {}

    // ---- Cell queries and rich-edit pools ----
    // Queries for a position with or without a cell object; they fill the
    // grid's second override record so that a paint in progress keeps its own.
    TColor GetCellBackColor(int Row, int Col);
    // The back colour after OnDrawCellColor (data rows) and the override.
    TColor GetCellDrawColor(TCellInfo* Cell);
    bool GetCellTopLine(int Row, int Col);
    bool GetCellBottomLine(int Row, int Col);
    static bool IsStringValue(const Variant& V);
    // A hidden rich-edit control of Pool marked in use (a new one while the
    // pool holds fewer than Limit, else a temporary one the user frees).
    TBaseRichEdit* GetRichEdt(TObjList* Pool, int Limit);
    void ClearRichList(TObjList* Pool);
    // Gives a control of GetRichEdt back: to its pool, or freed when temporary.
    void ReleaseRichEdt(TBaseRichEdit* Editor);
    TObjList* GetRichEditPool() const { return FRichEditPool.get(); }
    TObjList* GetRichMeasurePool() const { return FRichMeasurePool.get(); }
    // The RTF source held in Stream, as text.
    static WideString GetRichString(TMemoryStream* Stream);
    // The height in pixels the editor's content needs.
    int GetRTFHeight(TBaseRichEdit* Editor);
    void SetRTFLineSpace(double Value);
    int GetRTFLineSpaceTwips() const { return FRTFLineSpaceTwips; }
    TReadOnlyEvent OnGetReadOnly;

    // ---- Scrolling ----
    // The bars carry the scroll position in pixels; OriginX (OriginY) is
    // always LeftSpace (TopSpace) minus it once a scroll is applied.
    int Position(TScrollBarKind Kind) const;
    // The bar's range maximum and the largest position it accepts.
    int GetRang(TScrollBarKind Kind) const;
    int RealRange(TScrollBarKind Kind) const;
    // Moves the bar only (clamped to 0..RealRange); the origin follows when
    // the scroll message handlers re-apply it (code 255).
    void SetPosition(int Pos, TScrollBarKind Kind);
    // Sets range and page of one bar (SB_HORZ or SB_VERT) in one call.
    void SetScrollPageSize(int Bar, int Range);
    // The client extent along Kind; unless Fixed, as if the other bar were
    // shown (WillShow) or hidden.
    int ControlSize(TScrollBarKind Kind, bool Fixed, bool WillShow) const;
    void SetScrollBars(TScrollStyle Value);
    void SetHorzScrollTracking(bool Value) { FHorzScrollTracking = Value; }
    void SetVertScrollTracking(bool Value) { FVertScrollTracking = Value; }
    // WM_VSCROLL / WM_HSCROLL; code 255 re-applies the bar's position as the origin.
    void WMVScroll(TWMScroll& Msg);
    void WMHScroll(TWMScroll& Msg);
    // Applies one scroll code to the bar GetScrollKind(); false when refused.
    bool ScrollMessage(TWMScroll& Msg);
    // Moves the bar GetScrollKind() back to the start of a partly hidden row (column).
    void CheckScroll();
    TScrollBarKind GetScrollKind() const { return FScrollKind; }
    bool GetInScroll() const { return FInScroll; }
    // Where the scrolling body starts for ShowCell and SetLeftCol/SetTopRow.
    int GetLeftFixSpace() const;
    int GetTopFixSpace() const;
    // Scrolls the cell into view (a bad index: that direction stays); true when it scrolled.
    bool ShowCell(int Row, int Col);
    void SetLeftCol(int Col);
    void SetTopRow(int Row);

    // ---- Members completed by later work ----
    // Invalidates a title panel: 1 the row-title panel, 2 the column-title panel.
    void UpdatePanel(int Which);
    // Repaint one cell now (counted in GetRepaintCounts().Cells).
    void RefreshCell(TCellInfo* Cell);
    void RefreshCell(int Row, int Col);
    // Closes an open in-place editor, committing its text.
    void HideEditor();
    // Repaints the focus cell without its focus mark.
    void RestoreFocus();
    void ClearSelection();
    void SelectRow();
    // Recalculates every formula (when forced or kgoAutoCalFormula is set).
    void UpdateFormula(bool Force);
    void ChangeTitleWH();
    void BackGroundChange(TObject* Sender);
    void SetPosition(int HorzPos, int VertPos);
    void UpdateScrollRange();
    void CalViewRegion();
    void SetWidthHeight();
    void UpdateControlPos();
    // Frees every cell object and empties the cell list.
    void ClearItem();
    // Frees every column object and empties the column list.
    void ClearColumnObj();
    // Needed by the rows-and-columns and batching work; their own work
    // completes them (page lines, scrolling, editing, formulas, data
    // binding, embedded content, focus drawing, stream loading).
    bool GetShowPagesLine() const { return FShowPagesLine; }
    void GetPages();
    // Re-applies a cell's four grid lines and frames so that shared edges
    // follow the cell's neighbours.
    void ResetCellFrame(TCellInfo* Cell);
    // Kind 1 rows inserted, 2 columns inserted, 3 rows deleted, 4 columns deleted.
    void ResetFormula(int Index, int Count, int Kind, bool Flag1, bool Flag2);
    // Keeps a scroll bar's position within its range; true when it moved.
    bool CalPosition(TScrollBarKind Kind);
    // Invalidates Rect in a title panel (1 row titles, 2 column titles).
    void UpdatePanelRect(int Which, const TRect& Rect);
    // Resets focus, anchors and selection and hides the editor.
    void Init();
    void ShowEditor();
    // Repositions an open in-place editor on its cell.
    void UpdateEdit();
    bool GetCellReadOnly(int Row, int Col);
    void ShowBlob();
    void SetGroupedFalse();
    // The grouping work sets the flag as it groups rows.
    void SetGrouped(bool Value) { FGrouped = Value; }
    // A bound data set is active (and has records).
    bool DataLinkActive() const;
    bool DataSetHasRecords() const;
    void InternalDataChanged(TKivGridDataLink* DataLink, int TitleRows, int FooterRows);
    bool CanShowHidden() const;
    // Col (Row) when it is visible, else the nearest visible one before it,
    // else Col (Row).
    int GetPriorVisibleCol(int Col) const;
    int GetPriorVisibleRow(int Row) const;
    void EndUpdateOle();
    void EndUpdateUserControl();
    void EndUpdateChart();
    // The drop-down pick list of a cell is open; its key handling.
    bool GetPickListOpen() const;
    void DoPopupListKeyUp(Word& Key, TShiftState Shift);
    bool ExportToExcel(const WideString& FileName, const WideString& TitleText, TFont* TitleFont,
                       bool ExportGridLines, TProgressBar* ProgressBar, bool ExportPictures, int SheetIndex,
                       const WideString& SheetName);
    bool ImportFromExcel(const WideString& FileName, int FromRow, int FromCol, int ToRow, int ToCol,
                         int SheetIndex, TProgressBar* ProgressBar);
    // ---- The grid stream (persistence/KivGridStream.cpp) ----
    // Rewrites Stream from its start with the whole grid (version 14), plain
    // or compressed; WithBody false keeps only the title and footer rows.
    void SaveToStream(TStream* Stream, bool Compress, bool WithBody);
    // Replaces the grid by a grid stream of any version, read from the
    // stream's start.  Damage raises EReadError or the decompression error
    // and leaves the grid as it was; a wrong magic shows a message.
    void LoadFromStream(TStream* Stream);
    TSaveProgressEvent OnSaveProgress;
    // ---- The form property (persistence/KivGridForm.cpp) ----
    // Declares "GridCells", the whole grid as a compressed grid stream,
    // stored for every grid.
    void DefineProperties(TFiler* Filer) override;
    // The form reader's value of "GridCells": kept in a temporary file until
    // Loaded applies it.
    void ReadBinaryData(TStream* Stream);
    // SaveToStream(Stream, true, WithBody), without the body rows when the
    // bound data set is active and has records.
    void WriteBinaryData(TStream* Stream);
    // After a form is read: the scroll-bar skin, the title panels and the
    // pending "GridCells" value, whose errors are swallowed.
    void Loaded() override;
    // The temporary file holding a read "GridCells" value until Loaded;
    // empty when none is pending.
    const WideString& GetPendingFormFile() const { return FPendingFormFile; }
    // ---- Data-set binding (grid/KivGridData.cpp, grid/KivGridDataLink.cpp) ----
    // DataSource binds the body rows (one per record, one field per column,
    // TitleRows above and FooterRows below); MasterDataSource binds single
    // cells by their own FieldName.  A unidirectional data set is refused
    // with EDatabaseError and the binding stays as it was.
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    TDataSource* GetMasterDataSource() const { return FMasterDataSource; }
    void SetMasterDataSource(TDataSource* Value);
    TKivGridDataLink* GetDataLink() const { return FDataLink.get(); }
    TKivGridDataLink* GetMasterDataLink() const { return FMasterDataLink.get(); }
    // What the links report.
    void LinkActive(TKivGridDataLink* Link, bool Value);
    void DataChanged(TKivGridDataLink* Link);
    void DataScroll(TKivGridDataLink* Link);
    void LayoutChanged(TKivGridDataLink* Link);
    void DBAfterRefresh(TDataSet* DataSet);
    // Re-resolves every column's field from its FieldName.
    void UpdateFields();
    // Rebuilds the rows for the data set's record count, keeping the first
    // KeepTitleRows and the last KeepFooterRows rows; false when the row
    // count already fits.
    bool UpdateRows(int OldRowCount, int KeepTitleRows, int KeepFooterRows);
    // The one-based record number of a row.
    int GetActiveRow(int ARow) const;
    // The body row of a link record; -1 when no row carries it.
    int GetRowByActiveRecord(int ActiveRecord) const;
    bool InDBBody(int ARow) const;
    bool IsDBCell(int ARow, int ACol) const;
    bool MasterDataSetActive() const;
    TField* FindField(const WideString& Name) const;
    TField* GetSelectedField() const;
    void SetSelectedField(TField* Field);
    bool DataCellReadOnly(int ARow, int ACol) const;
    // A position's text: its cell object's, else its bound field's.
    void SetCellText(int ARow, int ACol, const WideString& Text);
    WideString GetFieldText(TField* Field) const;
    void SetFieldText(TField* Field, const WideString& Text);
    // Posts the bound data set's record when it is editing or inserting.
    void PostDataSet();
    // Inserting, or at least one record.
    static bool DataSetRecordCount(TDataSet* DataSet);
    // Moves the data set to the grid's one-based record RecNo.
    void SetActiveRecNo(int RecNo);
    TInplaceEditor* GetEditor() const { return FEditor; }
    bool AcquireFocus() const { return true; }
    void UpdateDBColumnAutoHeight() {}
    void SaveBookmark();
    void RestoreBookmark();
    // ---- Blob fields (grid/KivGridBlob.cpp) ----
    void SetAutoShowBlobField(bool Value);
    // A picture decoded from a blob field's content (JPEG, GIF, metafile,
    // bitmap, Paradox graphic); nullptr when none.  The caller owns it.
    static std::unique_ptr<TGraphic> IsGraphiField(TField* Field);
    static bool IsParadoxGraphic(TField* Field);
    // The picture of a bound blob cell while AutoShowBlobField is on.
    std::unique_ptr<TGraphic> GetDBCellGraphic(int ARow, int ACol);
    // The process's blob viewer; nullptr until first shown or after it is freed.
    static TfrmViewBlob* GetViewBlob();
    // Refilling the rows: references at or below the footer band are clamped
    // to the last body row, those into the old footer band (from OldFooterTop;
    // -1 for none) follow their footer cells.
    void ClampRefillFormulas(int OldFooterTop);
    // The grid's scroll-bar skin; nullptr until the grid first skins a window.
    TWScroll* GetScrollSkin() const { return FScrollSkin; }
    // ---- The designer round trip (designer/KivDesign.cpp) ----
    // Opens the grid designer modally on a copy of this grid (or, with
    // Internal false, on the existing file FileName); true when it closes
    // with OK.  Internal: the designed grid replaces this one.
    bool DesignCells(bool Internal, const WideString& FileName);
    // ---- Grid files (persistence/KivGridFiles.cpp) ----
    // Always compressed; the file is replaced only once it is complete, so a
    // failed save raises and leaves the old file and no temporary file.
    void SaveToFile(const WideString& FileName, bool WithBody);
    // A missing file changes nothing and shows nothing.
    void LoadFromFile(const WideString& FileName);

    // The control's 3-D look flag, kept for the stream.
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value) { FCtl3D = Value; }
    // ---- The cell record of a position (persistence/CellRecord.cpp) ----
    // The position's cell object's record, or one built from its column and
    // the grid's answers for the position.
    void SaveCellToStream(int Row, int Col, TStream* Stream);
    // True when the grid stream saves the position.  Cell: its object or nullptr.
    bool CellChanged(TCellInfo* Cell, int Row, int Col);
    // True while LoadFromStream reads a grid stream.
    bool GetStreamLoading() const { return FStreamLoading; }
    // ---- Data-binding queries (unbound answers until binding exists) ----
    // The cell type and check state of a position without a cell object.
    TCellType GetCellType(int Row, int Col) const;
    bool GetCellChecked(int Row, int Col) const;
    // The master data set's field shown at a position; nullptr when none.
    TField* MasterDBField(int Row, int Col) const;
    // A body cell of the bound data set.
    bool IsBodyDBCell(int Row, int Col) const;
    // The bound data set's record count when it is active, else 0.
    int DataSetRecordCount() const;
    // ---- Cell blocks and the clipboard (persistence/KivGridCells.cpp, KivGridClipboard.cpp) ----
    // The "Cells" block of RowCount x ColCount cells from (ARow, ACol); nothing
    // is written when the rectangle is empty or a corner lies outside.
    void SaveCellsToStream(int ARow, int ACol, int RowCount, int ColCount, TStream* Stream);
    // Reads a block with its first cell at (ARow, ACol).  A damaged record
    // raises EReadError before any cell changes.
    void LoadCellsFromStream(TStream* Stream, int ARow, int ACol, bool ApplySizes, bool VisibleOnly);
    // The same walk; each target takes only the texts of its record.
    void LoadCellsFromStream_OnlyText(TStream* Stream, int ARow, int ACol);
    // The selection's block, else (an open editor committed first) the
    // focus cell's.
    void SaveSelectionToStream(TStream* Stream);
    void CopyToClipBoard();
    void CutToClipBoard();
    void PasteFromClipBoard(bool OnlyText);
    // Set while a block is read: a text change then writes no field.
    bool GetCellsLoading() const { return FCellsLoading; }
    // Read-only targets take a block's records, except while a pasted block is read.
    bool GetIgnoreReadOnlyOnLoad() const { return FIgnoreReadOnlyOnLoad; }
    void ClearOleObject();
    void ClearUserControl();
    void ClearChart();
    // ---- Objects on cells (grid/KivGridObjects.cpp) ----
    // OLE containers, user controls and charts placed on cells, each anchored
    // to a cell (content/InnerControl.h).  Names compare without regard to
    // case over the whole of Unicode.
    TKivOleContainer* InsertOleObject(int ARow, int ACol, const WideString& AName, bool ShowDialog);
    TKivOleContainer* InsertOleObjectByPos(int X, int Y, const WideString& AName, bool ShowDialog);
    TKivOleContainer* GetOleObject(int Index) const;
    TKivOleContainer* GetOleObject(const WideString& Name) const;
    int GetOleObjectCount() const;
    void DeleteOleObject(int Index);
    void DeleteOleObject(const WideString& Name);
    int FindOleObject(TWinControl* AControl) const;
    TKivOleContainer* ActivedOleObject() const;
    int ActivedOleObject2() const;
    void UpdateOle();
    void InsertUserControl(TWinControl* AControl, int ARow, int ACol, bool AFixed);
    void InsertUserControlByPos(TWinControl* AControl, int X, int Y, bool AFixed);
    void SetUserControlPos(TWinControl* AControl, int X, int Y);
    void FixUserControl(TWinControl* AControl, bool AFixed);
    void FixUserControl(int Index, bool AFixed);
    TWinControl* GetUserControl(int Index) const;
    int GetUserControlCount() const;
    int FindUserControl(TWinControl* AControl) const;
    void RemoveUserControl(TWinControl* AControl);
    void UpdateUserControl();
    TWinControl* ActivedUserControl() const;
    int ActivedUserControl2() const;
    void AddControl(TWinControl* AControl);
    TKivChart* InsertChart(const WideString& AName, int ARow, int ACol, bool AFixed);
    TKivChart* InsertChartByPos(const WideString& AName, int X, int Y, bool AFixed);
    TKivChart* GetChart(int Index) const;
    TKivChart* GetChart(const WideString& Name) const;
    int GetKivChartCount() const;
    int FindChart(TKivChart* AChart) const;
    int FindChart(const WideString& Name) const;
    int FindKivChart(TWinControl* AControl) const;
    void SetChartPos(TKivChart* AChart, int X, int Y);
    void SetChartPos(const WideString& Name, int X, int Y);
    void SetChartPos(int Index, int X, int Y);
    void FixChart(TKivChart* AChart, bool AFixed);
    void FixChart(int Index, bool AFixed);
    void FixChart(const WideString& Name, bool AFixed);
    void DeleteChart(int Index);
    void DeleteChart(const WideString& Name);
    void DeleteChart(TKivChart* AChart);
    void UpdateChart();
    TKivChart* ActivedChart() const;
    int ActivedChart2() const;
    // The anchors of the user controls and charts, in list order.
    TInnerControl* GetUserControlAnchor(int Index) const;
    TInnerControl* GetChartAnchor(int Index) const;
    // True when AComponent or an owner up its chain owns a component named
    // AName, or an object on this grid carries that name.
    bool ValidateName(TComponent* AComponent, const WideString& AName) const;
    // Brings the two title panels to the front.
    void ControlChange();
    // Whether a control may take the focus now.
    bool IsFocusable(TWinControl* AControl) const;
    // Set while the grid itself parents an object, so that the control-change
    // message does not register it as a user control as well.
    bool GetObjectInserting() const { return FObjectInserting; }
    void SetObjectInserting(bool Value) { FObjectInserting = Value; }
    // The rectangle an object anchored to (Row, Col) measures from: the
    // merged rectangle of its cell object, else GetCellRect.
    TRect GetObjectAnchorRect(int Row, int Col);
    // Row totals from row Start (Kind 1 rows, 2 columns).
    void CalTotalWH(int Kind, int Start);
    // Fits the automatic row heights to a column's cells; true when a height changed.
    bool CalAutoHeight_Col(int Col);
    // Left edge of the leftmost merged area reaching column Col.
    int GetMinColsW(int Col) const;
    // After a column width change from Col on: total width, scroll range,
    // view region, pages, and outside a batch the repaint from there.
    void CalWidth(int Col);
    // Whether the grid counts as visible for batching and repaints.
    bool IsGridVisible() const { return GetVisible(); }
    void UpdateFormulaFromCell(int Row, int Col);
    void ClearRecalcNames();
    void ReGroup();
    bool GetDataLayoutSet() const { return FDataLayoutSet; }
    void SetDataLayoutSet(bool Value) { FDataLayoutSet = Value; }
    // Needed by the merge code.  ErrorRowCol and CheckFix*Count are defined
    // with the rows and columns (KivGridRows.cpp); the painting and border
    // work complete the others.
    // True when the sheet has no rows or columns or (Row, Col) lies outside.
    bool ErrorRowCol(int Row, int Col) const;
    // Frozen rows (columns) are in force: a spreadsheet or plain grid with
    // a count of at least 1.
    bool CheckFixRowCount() const;
    bool CheckFixColCount() const;
    // Repaint one cell object (its merged rectangle) or one empty slot on
    // Canvas; counted in GetRepaintCounts().Cells until painting exists.
    void UpdateCell(TCanvas* Canvas, TCellInfo* Cell, int XOffset, int YOffset, bool Printing, bool Flag);
    void UpdateEmptyCell(TCanvas* Canvas, int Row, int Col, int XOffset, int YOffset, bool Selected,
                         bool Printing);
    // Puts the focus mark back on Canvas.
    void DrawFocusRect(TCanvas* Canvas);
    // The border painters' line from A to B in the canvas pen's colour, width
    // and style, with square caps; Kind 1 to 4 names the side (left, top,
    // right, bottom): a wide line's ends are pulled in so it covers A to B.
    // Dashed and dotted lines are laid on white.
    void LineTo(TCanvas* Canvas, TPoint A, TPoint B, int Kind);
    // A cell's rectangle on the printed sheet: no margins, no scrolling,
    // zoomed edges when the print zoom is not 100.
    TRect GetCellPrintRect(int Row, int Col) const;
    // A cell leaves the merge-master list, the formula-cell list and the
    // dependant lists of the cells its formula refers to.
    void DeleteMergeCell(TCellInfo* Cell);
    // The span of a listed master was stored: the merge index takes its
    // area again.  Cells that changed place: the merge index takes every
    // master's area again before it next answers.
    void MergeAreaChanged(TCellInfo* Cell);
    void CellPlacesChanged();
    void DeleteFormulaCell(TCellInfo* Cell);
    void DeleteFormulaCellList(int Row, int Col, const WideString& Text, bool Purge);
    // Frees the page rectangles and empties the pages list.
    void ClearPagesList();
    // Rebuilds the focus-blended copy of the background.
    void BlendFocusBackground();
    // Invalidates Rect of the window (all of it for none or an empty one),
    // then redraws the focus mark.
    bool InternalUpdate(HWND Handle, const TRect* Rect, bool Flag);
    // Opens the in-place editor on the focus cell (in-place editing completes it).
    void InternalShowEditor();

    // ---- Focus and navigation (KivGridFocus.cpp) ----
    // Every move runs one order: OnLeaveCell(old), OnBeforeEnterCell(new)
    // (false vetoes the move: nothing changes), the selection cleared and
    // the editor closed, the new focus, its mark, then OnAfterEnterCell and,
    // with kgoAlwaysShowEditor, the editor opened.
    // The focus row from the focus index (-1 when it names no row).
    int GetRow();
    int GetCol() const;
    int GetRowByIndex(int Index) const;
    int GetColByIndex(int Index) const;
    // Replaces a covered cell's position by its merge master's.
    void GetRealRowCol(int& ARow, int& ACol) const;
    // The cell object at the focus (its master when covered), made on first use.
    TCellInfo* GetSelCell();
    bool EqualCellRect(int Index1, int Index2);
    bool CellFixed(const TCellInfo* Cell) const;
    bool IsActiveControl() const;
    // Moves the focus to Row in the focus column (column 0 without one); any
    // negative Row removes the focus.  Hides the editor before anything else.
    void SetRow(int Row);
    void SetCol(int Col);
    void SetFocusCell(int ARow, int ACol);
    // The next cell in Tab order (Right arrow, Tab).
    void SelectNext();
    void InternalSelectNext(bool Flag);
    void InternalSetRow(bool Redraw);
    // The next cell that may take the focus from (ARow, ACol); on success the
    // pair names it, on failure it is left unchanged.
    bool FindLeftEnterCell(int& ARow, int& ACol);
    bool FindRightEnterCell(int& ARow, int& ACol);
    bool FindTopEnterCell(int& ARow, int& ACol);
    bool FindBottomEnterCell(int& ARow, int& ACol);
    // Whether Tab leaves the grid from (ARow, ACol).
    bool IsLastTabCell(int ARow, int ACol);
    void InternalClearSelection() { ClearSelection(); }
    // The anchor and far corner the keyboard extends the selection from.
    TPoint GetSelectionAnchor() const { return {FAnchorCol, FAnchorRow}; }
    TPoint GetSelectionFarCorner() const { return {FFarCol, FFarRow}; }
    TGridEvent OnLeaveCell;

    // ---- Keys (KivGridKeys.cpp) ----
    // The key table; FromEnter when Enter feeds an arrow (no radio stepping,
    // no append on the last row).
    void DoKeyDown(Word& Key, TShiftState Shift, bool FromEnter);
    // Opens the editor on the focus cell (F2, Enter with mdNone).
    void Edit();
    // Opens the editor and hands it the typed character.
    void ShowEditorChar(WideChar Ch);
    void SetMoveDirEnter(TMoveDirectory Value) { FMoveDirEnter = Value; }
    // A key handler is running (ShowEditor then posts its opening).
    bool GetKeyHandling() const { return FKeyHandling; }

    // ---- Editing protocol (KivGridEditing.cpp) ----
    // Whether a cell may not be edited: its ReadOnly (its column's without a
    // record), kgoEditing off, a bound field that cannot be written, a group
    // row or grouped column; OnGetReadOnly has the last word.
    bool CellReadOnly(TCellInfo* Cell);
    bool InternalCellReadOnly(int ARow, int ACol);
    bool CanEditShow();
    TRect CellRect(int ARow, int ACol);
    // The editor's rectangle: the cell's, its top-left raised to 0 and moved in a pixel.
    TRect CellEditRect(int ACol, int ARow);
    TInplaceEditor* CreateEditor();
    // The text editor's button for a cell: ctButton ellipsis, ctCombo and
    // ctDate pick list, anything else (or no cell) simple.
    TEditStyle GetEditStyle(int ACol, int ARow);
    TInplaceEditor* CreateSpinEditor();
    TInplaceEditor* GetInplaceEditor() const { return FEditor; }
    // Commits the open editor and hides it, editing going on.
    void HideEdit();
    void UpdateText();
    // The commit of a text at (ARow, ACol): a live update while a change
    // notification is applied (OnChange), else the final one (OnSetText,
    // then OnUpdateData and OnAfterEdit when something changed).
    void SetEditText(int ACol, int ARow, const WideString& Value, bool AFlag);
    // A cell's value changed by code or a click: OnChange, then OnUpdateData.
    void NotifyCellChanged(int ARow, int ACol);
    void SetMemoText(int ACol, int ARow, const WideString& Value, bool AFlag);
    // The rich-text editor's commit: its RTF becomes the cell's; the end
    // events fire when the RTF differs from what the editor opened with.
    void SetRichEditText(int ACol, int ARow);
    // Redraws a cell and the neighbours its frames of 2 pixels or more touch.
    void UpdateRoundCell(TCanvas* ACanvas, int ARow, int ACol);
    // Esc: the saved text back into the editor, then HideEditor.
    void Cancel();
    // The editor's start text: OnGetText, separators removed, OnEditText.
    WideString GetEditText(TCellInfo* ACell, const WideString& Value);
    const WideString& GetSavedEditText() const { return FSavedText; }
    bool GetTypedOpen() const { return FTypedOpen; }
    void SetTypedOpen(bool Value) { FTypedOpen = Value; }
    // Holds change notifications back while an editor loads or changes style.
    class NotificationGuard {
    public:
        explicit NotificationGuard(TCustomKivGrid& Grid) : FGrid(Grid), FOld(Grid.FNotifyGuard) {
            Grid.FNotifyGuard = true;
        }
        ~NotificationGuard() { FGrid.FNotifyGuard = FOld; }
        NotificationGuard(const NotificationGuard&) = delete;
        NotificationGuard& operator=(const NotificationGuard&) = delete;

    private:
        TCustomKivGrid& FGrid;
        bool FOld;
    };
    TGridEvent OnShowEditor;
    // The button of a ctButton cell (or of a combo cell without items) was clicked.
    TGridEvent OnButtonClick;
    TGridEvent OnAfterEdit;

    // ---- Selection and focus drawing ----
    // Extends the selection from the drag anchor to (Row, Col) (Cell: the
    // cell object there or nullptr) and repaints only the cells whose look
    // changes.
    void DrawSelection(TCellInfo* Cell, int Row, int Col);
    // The pixel rectangle of the selection (of the focus cell without one),
    // its first row and column kept below and right of frozen bands.
    TRect GetSelRect();
    // The dotted XOR line shown while a border is dragged; drawing the same
    // line again removes it.
    void DrawMovingLine(TPoint P1, TPoint P2);
    // Ends a border drag (removing its moving line) or any other mouse state.
    void CancelMode();
    void SetShadowColor(TColor Value);
    // Negative values store 0.
    void SetMovingOnRow(int Value);
    void SetMovingOnCol(int Value);
    // The in-place rich editor while it is open and shown, else nullptr.
    TInplaceRichEdit* GetRichEdit() const;
    // The memo editor, nullptr until a memo cell was first edited.
    TInplaceMemo* GetMemoEditor() const { return FMemoEditor; }
    // The rich-text editor whether or not it is open, and the RTF it had
    // when it opened (what Esc puts back).
    TInplaceRichEdit* GetRichEditor() const { return FRichEditor; }
    TMemoryStream* GetEditUndoStream() const { return FEditUndoStream.get(); }
    // The handler given to the in-place rich editor.
    void RichEditSelectionChange(TObject* Sender);
    TNotifyEvent OnRichEditSelectionChange;
    // The point of the moving line shown now ((-1, -1) when none), the
    // point of the drag and the row and column whose border is dragged.
    TPoint GetMovingLinePoint() const { return FMovingLinePoint; }
    void SetMovingLinePoint(TPoint Value) { FMovingLinePoint = Value; }
    TPoint GetTrackingPoint() const { return FTrackingPoint; }
    void SetTrackingPoint(TPoint Value) { FTrackingPoint = Value; }
    int GetSizingRow() const { return FSizingRow; }
    int GetSizingCol() const { return FSizingCol; }
    void SetSizingIndex(int Row, int Col) { FSizingRow = Row, FSizingCol = Col; }
    void SetState(TState Value) { FState = Value; }
    // Set by the one-cell repaint: the focus mark is drawn even when the
    // focus cell lies left of the scrolled columns.
    void SetForceFocus(bool Value) { FForceFocus = Value; }
    void WMCancelMode(TMessage& Message);

    // ---- Cell text and values ----
    // Forgets the sorted column (no sort mark) and repaints the column titles.
    void ResetSortingCol() {
        FSortingColIndex = -1;
        UpdatePanel(2);
    }
    // ---- Formulas (grid/KivGridFormula.cpp) ----
    // The formula cells, a cell at most once.  Removing a cell leaves a nil
    // slot (the order of the others is the recalculation order); the list is
    // packed when the slots are mostly nil and by UpdateFormula.
    TObjList* GetFormulaCells() const { return FFormulaCells.get(); }
    void AddFormulaCell(TCellInfo* Cell);
    // Appends to List the positions that a formula Text of Cell reads:
    // ranges first (row by row), then single labels; nothing for a malformed
    // range, a rich-text cell or a text that is no formula.  Ranges are cut
    // at the sheet's edges (and widened over merged areas); with Blocks they
    // go there whole instead of cell by cell.
    void GetFormulaCellList(TCellInfo* Cell, const WideString& Text, std::vector<TFormulaRef>& List,
                            std::vector<TFormulaBlock>* Blocks = nullptr);
    // Registers (Row, Col) as a dependant of every cell its formula reads.
    void AddFormulaCellList(int Row, int Col, const WideString& Text);
    // The cell's references, the formula index and the propagation guard.
    const TFormulaRefIndex& GetFormulaRefs() const { return *FFormulaRefs; }
    const TCellKeySet& GetEvaluatedCells() const { return *FEvaluatedCells; }
    const TCellKeySet& GetUpdatingCells() const { return *FUpdatingCells; }
    TObjList* GetEvaluatingCells() const { return FEvaluatingCells.get(); }
    // The value of an expression written like a formula body; no cell changes.
    Variant Evaluate(const WideString& Expression);
    // UpdateFormula(true).
    void RefreshFormula();
    // The cell (column) registered under Name, compared upper-cased; nullptr.
    TCellInfo* CellByName(const WideString& Name) const;
    TKivColumn* ColumnByName(const WideString& Name) const;
    // Evaluates Cell's formula and, first, the formula cells it reads (the
    // body of TCellInfo::EvaluateFormula).
    void EvaluateCellFormula(TCellInfo* Cell);
    // The text of a position without a cell object; data binding supplies
    // bound fields' texts.
    WideString GetCellText(int Row, int Col);
    // Asked for names that are neither built-ins nor user functions.
    TOnEvaluate OnEvaluate;
    // The in-place editors as cells see them (in-place editing completes
    // these).  An editor stands on a cell while the grid is in editor mode
    // and that editor edits the cell's row and column.  GetEditorText of the
    // rich-text editor answers its plain text; SetEditorText of the text or
    // memo editor also sets the grid's saved copy of the editor text.
    bool EditorOnCell(TEditControlType Kind, int Row, int Col) const;
    bool EditorVisible(TEditControlType Kind) const;
    WideString GetEditorText(TEditControlType Kind) const;
    // The text of the text or memo editor that edits (Row, Col), in editor
    // mode or not (a commit reads cells after leaving it); false when none
    // does.  A cell whose text waits in its editor takes it from there.
    bool EditorTextAt(int Row, int Col, WideString& Text) const;
    void SetEditorText(TEditControlType Kind, const WideString& Text);
    void SetEditorEditMask(const WideString& Value);
    void SetEditorPasswordChar(char Value);
    void SetEditorMaxLength(TEditControlType Kind, int Value);
    // The fields behind cells (data binding completes these; until then no
    // cell is bound).  A bound cell names a field of the master data set in
    // its FieldName; a body cell lies in the data-bound body at record
    // GetDBNo (-1 elsewhere) and uses its column's field.  The field members
    // act on the cell's field at the record the body data link stands on; a
    // write first puts the data set into edit state unless it is editing or
    // inserting, and raises what the data set raises.
    virtual bool IsMasterDBCell(int Row, int Col) const;
    virtual int GetDBNo(int Row, int Col) const;
    virtual int GetDataLinkRecord() const;
    virtual void SetDataLinkRecord(int Record);
    // Posts the body data set's record.
    virtual void PostDataLink();
    virtual bool CellFieldCanModify(int Row, int Col) const;
    bool CellFieldIsBoolean(int Row, int Col) const { return BoundFieldKind(Row, Col) == bfBoolean; }
    // The value type that text typed or pasted into a bound cell must fit,
    // from its field's data type; a position bound to no field answers Unbound.
    TValueType CellFieldValueType(int Row, int Col, TValueType Unbound) const;
    virtual WideString GetCellFieldText(int Row, int Col);
    virtual void SetCellFieldText(int Row, int Col, const WideString& Text);
    virtual bool GetCellFieldBoolean(int Row, int Col);
    virtual void SetCellFieldBoolean(int Row, int Col, bool Value);
    virtual WideString GetCellFieldEditMask(int Row, int Col) const;
    virtual void SetCellFieldEditMask(int Row, int Col, const WideString& Value);
    // After a user-visible change of a cell's content, in this order.
    TGridEvent OnChange;
    TGridEvent OnUpdateData;

    // ---- Events ----
    TTextEvent OnGetText;
    TTextEvent OnEditText;
    TTextEvent OnSetText;
    TGridEvent OnAfterEnterCell;
    TGridBeforeEvent OnBeforeEnterCell;
    TChangeEvent OnColWidthChanged;
    TChangeEvent OnColVisibleChanged;
    TGetCellDataEvent OnGetCellData;
    TGetPageBreakEvent OnGetPageBreak;
    TImportExportProgressEvent OnImportExportProgress;
    TExportCellEvent OnExportCell;
    TImportCellEvent OnImportCell;

    void Invalidate() override;

protected:
    void Paint() override;
    // A size change: the view region, the scroll range and the title panels
    // follow the new client area, an open editor moves with its cell and the
    // grid repaints (KivGridScroll.cpp).
    void Resize() override;
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    // Keys for the grid's shown pick list go through DoDropDownKeys, then to the list.
    void WndProc(TMessage& Message) override;
    // Drops the print link when its component is freed.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMShowingChanged(TMessage& Message);
    // ---- Placement messages ----
    // The placement, invalidation and title-panel messages; true when handled.
    bool DispatchPlacement(TMessage& Message);
    void CMCtl3DChanged(TMessage& Message);
    void CMDesignHitTest(TMessage& Message);
    void WMNCLButtonDown(TMessage& Message);
    void WMNCHitTest(TMessage& Message);
    void WMReleaseMouse(TMessage& Message);
    void WMShowEditor(TMessage& Message);
    void CMHintShow(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void WMPosChanged(TMessage& Message);

    // The kind of field a cell is bound to: the master data set's field it
    // names, else, in the data-bound body, its column's field.
    virtual TBoundFieldKind BoundFieldKind(int Row, int Col) const;

    // Handlers the grid binds at construction; their work comes later.
    void OnSpinTimer(TObject* Sender);
    void Scroll16BitmapChange(TObject* Sender);
    void Scroll18BitmapChange(TObject* Sender);
    void scrollSkinChanged(TBitmap* Changed, TBitmap* Other, bool Is16);
    void ColumnTitleFontChange(TObject* Sender);
    void TitleChange(TObject* Sender);
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    // The grid's keyboard and focus messages; true when Message was one.
    bool dispatchKeys(TMessage& Message);
    void WMChar(TMessage& Message);
    void WMGetDlgCode(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    // EN_CHANGE from the open editor: the live update of its cell.
    void WMCommand(TMessage& Message);
    void ImageListChange(TObject* Sender);
    void DoEvaluate(TObject* Sender, const WideString& Eval, std::span<const Variant> Args, int ArgCount,
                    Variant& Value, bool& Done);

private:
    // Formulas (grid/KivGridFormula.cpp).
    // The values of one formula's slots while they are gathered.  Empty cells
    // are marked and become 0 when every cell read was numeric, else "".
    struct TSlotFill {
        TScratchVector<Variant> Values;  // a footer over a long range holds many
        std::vector<int> Offsets;
        std::vector<std::size_t> Markers;
        bool AllNumeric = true;
        bool HasText = false;
        bool EmptyArguments = false;  // a range alone in brackets gave nothing
        // A formula cell read is under evaluation or not yet evaluated in
        // this pass (when asked to check).
        bool Unready = false;
    };
    // A formula under evaluation: the formula cells it reads are
    // FEvalReads[FirstRead, EndRead), of which Next are dealt with; they are
    // listed (Listed) only when its values cannot be gathered at once.
    struct TEvalFrame {
        TCellInfo* Cell;
        std::shared_ptr<const TCompiledFormula> Formula;
        std::size_t FirstRead;
        std::size_t EndRead;
        std::size_t Next;
        bool Listed;
    };
    void packFormulaCells();
    bool countsHidden() const;
    bool positionShown(int Row, int Col) const;
    void visitRange(const TFormulaPiece& Piece, int Top, int Bottom, int Left, int Right,
                    const std::function<void(int Row, int Col, TCellInfo* Cell)>& Visit);
    bool abovePlace(const TFormulaPiece& Piece, int Row, int Col, int& Top, int& Bottom) const;
    void visitSlots(const TCompiledFormula& Formula, int Row, int Col, bool RangesFirst,
                    const std::function<void(int Slot, int Row, int Col, TCellInfo* Cell)>& Visit);
    // CheckReads: note in Fill.Unready a formula cell read that this pass
    // has not evaluated yet.
    bool fillSlots(const TCompiledFormula& Formula, int Row, int Col, bool CheckReads, TSlotFill& Fill);
    // The compiled form of a formula Text (with its "=") of Cell, kept on the
    // cell when Text is the cell's stored text itself.
    std::shared_ptr<const TCompiledFormula> compiledFor(TCellInfo* Cell, const WideString& Text);
    // A moved formula's references to row From (labels, and ranges lying
    // wholly in that row) rewritten to row To; the others stay as written.
    WideString rewriteRowReferences(const WideString& Body, int From, int To) const;
    // A formula body after Count columns (rows) at From moved to To.
    WideString rewriteMovedReferences(const WideString& Body, int From, int Count, int To,
                                      bool Columns) const;
    void rewriteFormulasAfterMove(int From, int Count, int To, bool Columns);
    void cutForMove(int From, int Count, int To, bool Horizontal);
    // The rows a grouping works on: the outline (with its grand footer) on a
    // grouped grid, else the sort range.
    void groupRange(int& Begin, int& End) const;
    // The column list of the current grouping from the grouped columns 0, 1, ...;
    // column Col (when grouped) takes direction Asc.  Empty when none is grouped.
    WideString groupColumnList(int Col, bool Asc) const;
    bool isGroupHeader(int Row) const;
    void showGroupRow(int Row);
    void hideGroupRow(int Row);
    void setNodePicture(int Row, bool Open);
    int nodeEnd(int Row) const;
    int topNodeOf(int Row) const;
    void setAllNodes(bool Open);
    bool onNodeCell() const;
    void afterSizesChanged(bool Columns, int From);
    // The first column (row) of the merged areas on screen that reach column
    // Col (row Row); Col (Row) itself when none starts before it.
    int firstColReaching(int Col) const;
    int firstRowReaching(int Row) const;
    // Where a range's first (Bottom false) or last row goes when grouping
    // rebuilds or removes rows.
    using TRangeEdgeMap = std::function<int(int Row, bool Bottom)>;
    // A formula body whose cell moved from row From to To while the rows
    // after End moved by Diff: its own row's references follow it, those
    // after End follow the shift, the first and last rows of a range that
    // spans several rows go where RangeEdge puts them, the rest keep their
    // positions.
    WideString rewriteGroupedReferences(const WideString& Body, int From, int To, int End, int Diff,
                                        const TRangeEdgeMap& RangeEdge) const;
    void scrollToStart(TScrollBarKind Kind);
    // The dependant index built again from every formula as it now reads.
    void rebuildFormulaRefs();
    // A sort key read in place: a plain cell's stored text, or nullptr when
    // the key must be made (a formula's value, an editor's or a field's text).
    static const WideString* plainKeyText(const TCellInfo* Cell);
    // Whether List[L..R] may be ordered without Compare's calls: no
    // handler, and a single key in every record.
    bool plainOrder(const std::vector<TSortData*>& List, int L, int R) const;
    // Puts the content first found in row Begin + RowAt[p] at row Begin + p:
    // row records whole, cells told their new row.
    void applyRowOrder(int Begin, const std::vector<int>& RowAt);
    WideString rewriteReferences(const WideString& Body, int Index, int Count, int Kind,
                                 bool ClampRows) const;
    void trace(std::string_view Event) const;
    // Asks for a whole-window repaint unless an update batch is open.
    void repaintUnlessBatching();
    void computeTotals();
    // A horizontal (vertical) pixel size in the grid's unit.
    double unitX(int Px) const;
    double unitY(int Px) const;
    void makeRowRecords();
    void makeColumns();
    // ---- Merge helpers ----
    void takeSelection(const TGridRegion& Region);
    void focusInto(const TGridRegion& Region);
    void cutMerges(int First, int Count, bool Horizontal);
    void splitAtEdge(int Edge, int Block, int Count, bool Horizontal);
    void cutOff(TCellInfo& Master, int At, int Length, bool Horizontal, bool MarkCells);
    void clearSheet(bool Columns);
    // A master's area as merging sees it: its span, cut at the sheet's edge.
    TMergeArea mergeAreaOf(const TCellInfo* Master) const;
    // The master of the merged area that covers (Row, Col), nullptr when
    // none does or the position is the master's own.
    const TCellInfo* coveringMaster(int Row, int Col) const;
    // Makes the cell of an empty slot, covered when a merged area holds it.
    TCellInfo* makeCell(int Row, int Col);
    // Whether (Row, Col) is covered, and by which master: as its cell's mark
    // says, or for a position without a cell object as the merged areas say.
    // Makes nothing.
    bool coverOf(int Row, int Col, int& MasterRow, int& MasterCol) const;
    // ---- Structure helpers ----
    enum class TStrip { Whole, Rows, Columns };
    bool refuseOnGrouped(const WideString& Text);
    bool hasFocusCell() const;
    // Whether the focus cell has a size on screen; typing and Delete leave
    // a hidden one alone.
    bool focusCellShown();
    // After a filter: a focus in a hidden row moves to the nearest shown row
    // of the filter's range below it (else above it) whose cell in the focus
    // column takes the focus; with none, it stays and an open editor closes.
    void moveFocusOffHiddenRow();
    void setFocusCell(int Row, int Col);
    void numberDataRows();
    // The sort and filter ranges after Count rows were inserted at Index
    // (Count -1: row Index deleted).
    void shiftRowRanges(int Index, int Count);
    void relayoutTotals(bool Columns);
    void repaintStrip(TStrip Strip, int First);
    void relayoutTail(TStrip Strip, int First);
    void reopenEditorIfAlwaysShown();
    void growCellList(int Count);
    void setExactCellList(int Count);
    void reserveRowRecords(std::size_t Count);
    TRowInfo defaultRowRecord(int Height) const;
    void rebuildRowRecords(int Count);
    TKivColumn* newColumn(int Index, int Width);
    void copyFormat(TCellInfo* Source, int Row, int Col, bool Vertical);
    void appendToEmptyColumns(int Count);
    void appendToEmptyRows(int Count);
    void afterFocusMoved(bool FollowUp);
    void finishDelete(bool Columns, int Index);
    void resetFrozenView();
    bool closeBatch();
    void afterLastClose();
    void applyRowHeightChanges();
    // A WM_PAINT inside a batch: validated and remembered; true when taken.
    bool deferPaintInBatch();
    void replayDeferredPaint();
    void resizeOrigins(int& X, int& Y) const;
    // ---- Border helpers ----
    // The background a position is drawn in (its object's or merge master's,
    // else its stored one through OnDrawCellColor); Fallback outside the sheet.
    TColor borderBackAt(int Row, int Col, TColor Fallback);
    // The offsets of a side line's start and end (the end offsets of the side).
    void sideEndOffsets(int Side, int Row, int Col, TCellData* Data, int& Start, int& End);
    // ---- Scrolling helpers ----
    // The handled WM_HSCROLL / WM_VSCROLL; true when Message was one.
    bool dispatchScroll(TMessage& Message);
    void applyScrollOrigin(TScrollBarKind Kind);
    void takeScrollFocus(int Code);
    int scrollTrackPos(TScrollBarKind Kind, const TWMScroll& Msg) const;
    bool scrollEndVisible(TScrollBarKind Kind) const;
    void scrollGoTo(TScrollBarKind Kind, int Pos);
    // Pos moved so that a whole row (column) starts at the body's edge.
    int snapScroll(TScrollBarKind Kind, int Pos, bool EndTest, int KeepVisible = -1);
    int scrollRange(TScrollBarKind Kind) const;
    bool scrollReapplyAllowed() const;
    bool collapsedCol(int Col) const;
    bool collapsedRow(int Row) const;
    // ---- Geometry helpers ----
    // The cumulative column right edges, rebuilt when the column count changed.
    const std::vector<int>& colRights() const;
    // The first row (column) in First..Last whose far edge lies beyond Pos,
    // measured with the frozen origins (Frozen) or without; see GetFirstCell.
    int findCell(int Pos, bool IsCol, int First, int Last, bool Frozen) const;
    // A cell's rectangle with its merge (its object's GetRect), else GetCellRect.
    TRect cellObjectRect(int Row, int Col);
    // GetTextRect; without Exact a level text's block is placed only as
    // exactly as its first line, the one drawn, shows: a left-aligned block,
    // or a centred one whose first line fills Rect, is as wide as its first
    // line, and the lines are counted only as far as the vertical placing
    // needs (a block far taller than Rect from the bottom stays at least two
    // lines above it), so that a long text costs a paint about what it
    // shows.
    TRect placeTextBlock(TCanvas* Canvas, const WideString& Text, const TRect& Rect, TAlignment Align,
                         TVerAlignment VAlign, int Angle, bool Exact) const;
    // The cell under P; a covered cell answers its master, unless the area
    // does not widen selections (selectionSpan) and ToSpanMaster is false.
    TCellInfo* cellFromPoint(TPoint P, int& Row, int& Col, bool Clamp, bool ToSpanMaster = true);
    // The cell a drag or a Shift click reaches at P: InternalCellFromPoint,
    // but on a group header the pointer's own column.
    TCellInfo* selectionCellFromPoint(TPoint P, int& Row, int& Col);
    // Whether a row's cell in Col has its height measured automatically.
    bool takesPartInAutoHeight(int Row, int Col);
    int autoHeightFromScratch(int Row, int Col);
    void setMargin(int& Pixels, int Value, bool Panels);
    void setPhyMargin(double& Unit, double Value, bool Horizontal, void (TCustomKivGrid::*Setter)(int));
    int frozenEdge(bool Horizontal) const;
    int nextStepIndex(bool IsCol) const;
    int upStepIndex(bool IsCol) const;
    // The bounding box of a Width x Height text block turned by Angle degrees.
    static void rotatedTextExtent(int& Width, int& Height, int Angle);

    TRepaintCounts FRepaintCounts;

    // The state, in declaration order with the constructor's values.
    Byte FDestroying = 0;
    TTimer* FSpinTimer = nullptr;  // owned as a component of the grid
    // Formula cells evaluated in this pass; cells whose dependants are being
    // recalculated; the dependants of each referenced cell.
    std::unique_ptr<TCellKeySet> FEvaluatedCells;
    std::unique_ptr<TCellKeySet> FUpdatingCells;
    std::unique_ptr<TFormulaRefIndex> FFormulaRefs;
    int FScrollBarWidth = 0;
    TWScroll* FScrollSkin = nullptr;  // comes with the shared controls
    std::unique_ptr<TPicture> FScroll16Bitmap;
    std::unique_ptr<TPicture> FScroll18Bitmap;
    std::unique_ptr<TCellData> FCellData[3];
    TZezaHint* FHintWindow = nullptr;       // made on the first cell hint; the grid owns it as a component
    int FHintRow = -1, FHintCol = -1;       // the cell whose hint shows
    TKivFindDialog* FFindDialog = nullptr;  // comes with the shared dialogs
    int FSortingColIndex = -1;
    bool FSortingColASC = true;
    bool FRowsNumbered = false;
    bool FGrouped = false;
    int FGroupBeginRow = 0, FGroupEndRow = -1;  // grouped row range, both ends included
    bool FFirstShow = true;
    int FRows = 4;
    int FCols = 4;
    int FLeftMargin = 30, FTopMargin = 30, FRightMargin = 30, FBottomMargin = 30;
    int FFocusIndex = -1;
    std::vector<TRowInfo> FRowInfos;
    std::vector<TRowInfo> FZoomRows;
    std::vector<TRowInfo> FZoomCols;
    int FRealRow = -1, FRealCol = -1;
    bool FSizingLayout = false;
    TColor FBackColor = clAppWorkSpace;
    TColor FLineColor = clSilver;
    // Selection corners (first row, first column, last row, last column) and drag anchors.
    int FSelTop = -1, FSelLeft = -1, FSelBottom = -1, FSelRight = -1;
    int FAnchorRow = -1, FAnchorCol = -1, FFarRow = -1, FFarCol = -1;
    TBorderStyle FBorderStyle = bsSingle;
    TScrollStyle FScrollBars = ssBoth;
    std::unique_ptr<TCellList> FCellList;
    bool FStreamLoading = false;
    // The stream loader's row marks while it reads block 1: rows with a mark
    // keep their stored height when SetDefaultRowHeight runs.
    const std::vector<Byte>* FLoadRowMarks = nullptr;
    bool FCtl3D = true;
    // The grid stream reader's steps (persistence/KivGridStream.cpp).
    void readGridStream(TStream& Data, int Version);
    void readGridProperties(TStream& Block, int Version, std::vector<Byte>& RowMarks);
    void readStreamRecords(TStream& Data, int Version);
    void finishStreamLoad();
    // Frees the pending "GridCells" value and deletes its temporary file.
    void releasePendingForm();
    // Loads a grid stream with the data source detached, so that a bound
    // grid's refusal to load does not apply (forms and the designer).
    void loadDetached(TStream* Stream);
    int FOriginX = 10, FOriginY = 10;
    int FTotalWidth = 0, FTotalHeight = 0;
    int FTopSpace = 10, FLeftSpace = 10, FRightSpace = 10, FBottomSpace = 10;
    TGridType FGridType = gtInvoice;
    TInnerPanel* FRowTitlePanel = nullptr;  // owned as components of the grid
    TInnerPanel* FColTitlePanel = nullptr;
    bool FInPaint = false;
    bool FEditorMode = false;
    TEditControlType FEditControlType = ectEdit;
    Byte FKeyMouseState[5] = {0, 0, 0, 0, 0};
    std::unique_ptr<TMemoryStream> FEditUndoStream;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FDrawBrush;
    int FPrevFocusIndex = -1;
    TColor FShadowColor = clBlack;
    std::unique_ptr<TObjList> FMergeList;
    std::unique_ptr<TMergeIndex> FMergeIndex;  // over FMergeList
    int FTopRow = 0, FLeftCol = 0, FBottomRow = 0, FRightCol = 0;
    int FFixTopRow = 0, FFixLeftCol = 0, FFixBottomRow = 0, FFixRightCol = 0;
    Byte FMergeCross = 0;
    std::unique_ptr<TObjList> FStreamObjects;
    UINT FGridClipboardFormat = 0;
    UINT FCSVClipboardFormat = 0;
    bool FCellsLoading = false;
    bool FIgnoreReadOnlyOnLoad = true;
    // The clipboard's change count right after this grid put a cut there
    // (0: none); the cut is this grid's while the count has not moved.
    std::uint64_t FCutClipboardCount = 0;
    // The block walk shared by the block readers, CopyStructure and the
    // paste's dry run (persistence/KivGridCells.cpp).
    struct TBlockLoad;
    int walkCellsBlock(TStream& Stream, int ARow, int ACol, const TBlockLoad& Load);
    // BeforeWalk runs once the records proved sound, inside the load's batch.
    void loadCellsBlock(TStream& Stream, int ARow, int ACol, const TBlockLoad& Load,
                        const std::function<void()>& BeforeWalk = {});
    void writeCellsBlock(int ARow, int ACol, int RowCount, int ColCount, TStream& Stream, bool ClearNames);
    // The block's bytes, empty when the block would be shorter than 22.
    std::vector<Byte> cellsBlockBytes(int ARow, int ACol, int RowCount, int ColCount, bool ClearNames);
    // The row (column, inside the sheet) is shown with a size: the places
    // a block or a pasted table may land on.
    bool rowTakesRoom(int Row) const;
    bool colTakesRoom(int Col) const;
    // The tag and the four bounds of a block (top, left, bottom, right);
    // false when the stream does not start with a whole header.
    static bool readCellsBlockHeader(TStream& Stream, TGridRegion& Bounds);
    void putCellsOnClipboard(bool Cut);
    void resetCutCell(TCellInfo& Cell);
    void pasteTable(const WideString& Text);
    void pasteBlock(bool OnlyText);
    std::unique_ptr<TObjList> FOleObjects;
    std::unique_ptr<TObjList> FUserControls;
    std::unique_ptr<TObjList> FCharts;
    bool FObjectInserting = false;
    // Set on the scratch grid a stream is first read into: a taken name
    // there skips its record without a message.
    bool FQuietObjectNames = false;
    // Objects on cells (grid/KivGridObjects.cpp).
    void CMControlChange(TMessage& Message);
    // The grid stream's object records (persistence/KivGridStream.cpp).
    void readObjectRecord(TMemoryStream& Record, bool Chart);
    bool objectRemoved(TComponent* AComponent);
    // The grid's destructor: the containers die as its components.
    void releaseOleObjects();
    bool refuseObjectName(const WideString& AName);
    TKivOleContainer* insertOle(int ARow, int ACol, TPoint Offset, const WideString& AName, bool ShowDialog);
    void moveAnchored(TInnerControl* Anchor, int X, int Y);
    void dropFocusTo(TWinControl* AControl);
    std::unique_ptr<TNameList> FCellNames;
    VIziDiderazizi* FExpression = nullptr;  // owned as a component of the grid
    int FResizeColOnRow = 0, FResizeRowOnCol = 0;
    int FFixRowCount = 0, FFixColCount = 0;
    TKivGridOptions FOptions;
    int FUpdateCount = 0;
    int FTitleWidth = 40, FTitleHeight = 20;
    TCustomImageList* FImages = nullptr;  // not owned
    std::unique_ptr<TChangeLink> FImageChangeLink;
    HCURSOR FCrossCursor = nullptr;
    int FLastCursorRow = -1, FLastCursorCol = -1;
    TInplaceEditor* FEditor = nullptr;  // come with in-place editing
    TInplaceRichEdit* FRichEditor = nullptr;
    TInplaceMemo* FMemoEditor = nullptr;
    std::unique_ptr<TObjList> FRichEditPool;
    std::unique_ptr<TObjList> FRichMeasurePool;
    std::unique_ptr<TRichLayoutCache> FRichLayouts;  // rich cells as last painted, made on first use
    // The cell under the open rich editor drawn from the editor's own
    // document: a key lays out again only the paragraphs it changed.
    std::unique_ptr<TRichLayout> FEditorCellLayout;
    const TRichDocument* FEditorCellDoc = nullptr;  // what FEditorCellLayout lays out
    std::unique_ptr<TObjList> FFormulaCells;
    std::unique_ptr<TObjList> FEvaluatingCells;  // in nesting order
    int FFormulaCellHoles = 0;                   // nil slots in FFormulaCells
    TCellKeySet FEvaluatingSet;                  // the cells of FEvaluatingCells, by address
    TFormulaProgramCache FProgramCache;
    // Working storage of evaluation, reused: the frames of the formulas under
    // evaluation, the formula cells each reads, and one slot fill per
    // nesting level (a handler may evaluate while a formula is calculated).
    std::vector<TEvalFrame> FEvalFrames;
    std::vector<TCellInfo*> FEvalReads;
    std::vector<std::unique_ptr<TSlotFill>> FSlotFills;
    int FSlotFillDepth = 0;
    bool FRecalculatingAll = false;  // UpdateFormula repaints once at its end
    std::vector<TFormulaRef> FRefScratch;
    std::vector<TFormulaBlock> FBlockScratch;
    std::unique_ptr<TKivStrings> FColumnTitles;
    TAlignment FColumnTitleAlign = taCenter;
    std::unique_ptr<TFont> FColumnTitleFont;
    std::unique_ptr<TBitmap> FSortDownBitmap;
    std::unique_ptr<TBitmap> FSortUpBitmap;
    int FSortBeginRow = 0, FSortEndRow = -1;
    bool FSorting = false;
    std::unique_ptr<TObjList> FColumnList;
    int FFilterBeginRow = 0, FFilterEndRow = -1;
    std::unique_ptr<TObjList> FPagesList;
    int FDefaultColWidth = 60, FDefaultRowHeight = 18;
    // Made on first binding (grid/KivGridData.cpp).
    std::unique_ptr<TKivGridDataLink> FDataLink;
    std::unique_ptr<TKivGridDataLink> FMasterDataLink;
    // The data set's own AfterRefresh handler while the grid has hooked it.
    std::function<void(TDataSet*)> FSavedAfterRefresh;
    TDataSet* FHookedDataSet = nullptr;
    // Re-entry guards of the binding; each is raised around the grid's own
    // changes of the data set and lowered on every way out.
    bool FLinkBusy = false;        // the link's buffer count is changing
    bool FFetching = false;        // the data set is being fetched to its end
    bool FRecordMove = false;      // the grid itself moves the cursor
    bool FEditingChange = false;   // the grid itself puts the data set into edit state
    int FRefillOldFooterTop = -1;  // the footer band's first row before a refill, while it runs
    int FBookmarkHorz = 0, FBookmarkVert = 0;
    // ---- Binding internals (grid/KivGridData.cpp) ----
    class BindingBatch;
    friend class TKivGridDataLink;
    void redrawBound();
    TDataSet* boundDataSet() const;
    // Ctrl+V on a bound body row: only while its data set can be modified.
    bool pasteReachesDataSet() const;
    // Down (not from Enter) on the last record row of the bound body: an
    // unmodified insert is cancelled, else the record is posted and a new one
    // appended.  False when the focus is elsewhere: the key goes on as usual.
    bool downOnLastRecord();
    // A focus move's record step: a row change into the bound body (not onto
    // a master-data-set cell) brings the data set to that row's record.
    // Down and Up first drop a record being inserted as the keys say.
    void followRowRecord(int OldRow, int Row, int Col, Word Key = 0);
    TDataSet* masterDataSet() const;
    void unhookAfterRefresh();
    // A data source, hooked data set or column field freed; true when it was one.
    bool bindingNotification(TComponent* AComponent);
    // Records in the body: the record count, plus one while inserting.
    int recordLimit() const;
    int bodyRowCount() const;
    // The master field of a cell, else its column's field in the bound body.
    // The field an editor on the position writes, with the link that
    // watches it: a master field with the master link, else a body cell's
    // column field with the grid's link; nullptr (and no link) otherwise.
    TField* editedField(int Row, int Col, TKivGridDataLink*& Link) const;
    TField* cellField(int Row, int Col) const;
    void ensureEditing(TDataSet* DataSet);
    template <class Fn>
    auto atCellRecord(int Row, int Col, Fn&& Access) const;
    void layOutFieldColumns(TDataSet& Data);
    void fetchToEnd(TDataSet* Data);
    void spreadTitleMerges();
    void restoreScroll(int HorzPos, int VertPos);
    void linkEditingChanged(TKivGridDataLink* Link);
    void cancelBoundEdit(bool HadEditor);
    void prepareBoundEdit(int Row, int Col);
    // Whether the field behind a bound cell holds another text than Text
    // (false for a cell without one).  MarkOnly, for a commit that only
    // marks the link modified: false once it is marked.
    bool boundFieldDiffers(int Row, int Col, std::u16string_view Text, bool MarkOnly);
    void commitBoundField(int Row, int Col, bool Differs, const WideString* Written);
    // The lookup field of a position whose key field can take a chosen value
    // (the link active and not read-only); nullptr otherwise.
    TField* editableLookupField(int Row, int Col) const;
    // Hooks a lookup list to Field's lookup data set through Source and
    // stands it on the key of the record at (Row, Col).
    void fillLookupList(TPopupDataList* List, TDataSource* Source, TField* Field, int Row, int Col);
    // Writes chosen key values into the key fields of the lookup field at
    // (Row, Col); see UpdateDataList.
    void writeLookupKeys(int Row, int Col, const std::vector<Variant>& Values);
    void dropDownLookup();
    void closeLookup(bool Accept);
    TPopupDataList* FLookupList = nullptr;  // owned as a component
    std::unique_ptr<TDataSource> FLookupSource;
    bool FLookupFlag = false;
    int FLookupRow = -1, FLookupCol = -1;
    void linkUpdateData(TKivGridDataLink* Link);
    TDataSource* FDataSource = nullptr;  // not owned; cleared when it is freed
    TDataSource* FMasterDataSource = nullptr;
    // A "GridCells" value read from a form, waiting for Loaded.
    std::unique_ptr<TFileStream> FPendingForm;
    WideString FPendingFormFile;
    int FTitleRows = 0, FFooterRows = 0;
    double FRTFLineSpace = 0.0;
    int FRTFLineSpaceTwips = 0;  // RTFLineSpace in twips
    bool FShowGroupFooter = true;
    std::unique_ptr<TPicture> FBackGround;
    std::unique_ptr<TBitmap> FBackBitmap;       // plain copy of the background
    std::unique_ptr<TBitmap> FFocusBackBitmap;  // focus-blended copy
    std::unique_ptr<TBitmap> FSpareBackBitmap;
    bool FAutoShowBlobField = false;
    bool FIncludeHiddenData = false;
    bool FDataLayoutSet = false;
    std::unique_ptr<TNameList> FColumnNames;
    std::unique_ptr<TBitmap> FButtonArrow;
    bool FExportHiddenRow = true, FExportHiddenCol = true;
    WideString FCurrencySymbol;
    TColor FCurrencyDecimalSeparatorColor = clRed;
    TColor FCurrencyThousandSeparatorColor = clGreen;
    int FCurrencyCellWidth = 12;
    int FCurrencyDigits = 2;
    TColor FTitleColor = clBtnFace;
    TColor FCurrencySeparatorColor = clSilver;
    int FZoom = 100;
    bool FTileBackGround = false;
    TColor FFocusColor = clHighlight;
    Byte FFocusRed = 0, FFocusGreen = 0, FFocusBlue = 0;
    bool FLockBackGround = true;
    bool FHorzScrollTracking = false, FVertScrollTracking = false;
    // ---- Scrolling state ----
    TScrollBarKind FScrollKind = sbVertical;
    bool FInScroll = false;
    bool FScrollRangeBusy = false;
    bool FHorzRangeNonZero = false, FVertRangeNonZero = false;
    std::unique_ptr<TBitmap> FAutoHeightBitmap;
    TMoveDirectory FMoveDirEnter = mdBottom;
    bool FRowHeightsDirty = false;
    WideString FAbout;
    TColor FTitleLineColor = clGray;
    TUnitType FUnitType = utPixel;
    double FPhyLeftMargin = 0.0, FPhyRightMargin = 0.0, FPhyTopMargin = 0.0, FPhyBottomMargin = 0.0;
    bool FOleReady = false;
    bool FChangeGuard = false;
    // ---- Merge state ----
    // The mouse state and the drag rectangle (first row, first column, last
    // row, last column) the rubber-band painter compares against.
    TState FState = gsNormal;
    int FDragTop = -1, FDragLeft = -1, FDragBottom = -1, FDragRight = -1;
    // ---- Structure state ----
    TRect FDeferredPaint;  // what paint messages inside a batch covered
    bool FShowPagesLine = false;
    // ---- Page-lines state ----
    TComponent* FPrintLink = nullptr;  // not owned; cleared when it is freed
    // ---- Geometry state ----
    // Right edge of every column, kept by CalTotalWH (rebuilt whole when the
    // column count no longer matches).
    mutable std::vector<int> FColRights;
    bool FAutoHeightRunning = false;
    TPoint FHitTestPos{0, 0};
    // ---- Paint state ----
    // One band of DrawTo: its row and column ranges (for the merge-cover
    // rule) and the canvas state the cell step needs.
    struct TPaintBand;
    // Paints one slot of a band; true when the painter stopped the pass.
    bool paintSlot(const TPaintBand& Band, int Row, int Col);
    // One pass of Paint over the canvas's clip: desk, page, shadow, cells,
    // focus mark and page lines.
    void paintPass(TCanvas* Canvas);
    bool FInvalidating = false;
    bool FPaintStopped = false;
    // Set for the last pass Paint allows: painters' stops are ignored, so a
    // sheet whose row heights never settle cannot repaint forever.
    bool FIgnorePaintStops = false;
    // ---- Cell painting state ----
    struct TCellPaintJob;
    // The one painter behind DrawCell, DrawEmptyCell and DrawFocusSelectCell.
    bool paintCellCore(TCellPaintJob& Job);
    void startCellJob(TCellPaintJob& Job, TCanvas* Canvas, int Row, int Col, int XOffset, int YOffset);
    // The focus cell lies in Cell's area (its merge span).
    bool focusInside(const TCellInfo& Cell) const;
    void paintCellBackground(TCellPaintJob& Job);
    void paintCellFont(TCellPaintJob& Job);
    void paintCellButtons(TCellPaintJob& Job);
    void paintCellBias(TCellPaintJob& Job);
    void paintCellRich(TCellPaintJob& Job);
    // The text a cell shows: the cell's stored text itself when nothing
    // changes it for showing (a long pasted text is not copied on every
    // paint), else Shown filled in.
    const WideString& paintCellText(TCellPaintJob& Job, bool& Suppressed, WideString& Shown);
    bool FSpinUpPressed = false, FSpinDownPressed = false;
    // ---- The grid's pick list, calendar and spin state ----
    TPopupEditListbox* FPickList = nullptr;         // owned as a component of the grid
    TPopupMonthCalendar* FPopupCalendar = nullptr;  // owned as a component of the grid
    TWinControl* FActivePopupList = nullptr;
    bool FListShown = false;
    bool FClosedByEnter = false;
    bool FPopupCalendarShown = false;
    TEditStyle FListEditStyle = esSimple;
    bool FSpinning = false, FSpinUp = true;
    int FSpinRow = -1, FSpinCol = -1;
    // The cell button pressed by the mouse (mouse steps 9 and release 2).
    bool FButtonPressed = false;
    int FButtonRow = -1, FButtonCol = -1;
    // The pressed button painted on the grid's canvas.
    void paintPressedButton(int Row, int Col, bool Pressed, bool Up, bool Down);
    bool pressCellButton(TPoint P, int Row, int Col);
    bool releaseCellButton(TPoint P);
    // ---- Selection drawing state ----
    TPoint FMovingLinePoint{-1, -1};
    TPoint FTrackingPoint{-1, -1};
    int FSizingRow = -1, FSizingCol = -1;
    bool FForceFocus = false;
    // ---- Focus and key state ----
    bool FKeyHandling = false;    // a key handler runs
    bool FFocusMoving = false;    // a focus move runs: losing the focus repaints nothing
    bool FSkipNextArrow = false;  // the list editor took the last Up or Down
    bool FSkipNextKeyPress = false;
    bool FRestoringFocus = false;  // RestoreFocus re-entry guard
    // Steps that end every move: OnAfterEnterCell, the always-shown editor, the blob.
    void enterFollowUp();
    // The focus mark after a move, unless an always-shown editor covers the cell.
    void drawMovedFocus();
    // Shared walk of the four searches.
    bool findEnterCell(int& ARow, int& ACol, bool Horizontal, int Step);
    bool acceptCandidate(int Row, int Col, int StartIndex);
    void arrowMove(Word Key);
    void extendSelection(Word Key);
    void escapeKey();
    void deleteRowKey();
    void insertKey();
    // Esc: the open editor takes back the text it opened with.
    void restoreEditorText();
    // ---- Editing state ----
    WideString FSavedText;  // the cell text when the editor opened
    // The cell's number flag when the editor opened: typing clears it, and
    // Esc, which evaluates nothing, puts it back with the saved formula.
    bool FSavedIsNumber = false;
    bool FCancelling = false;  // raised while Esc commits the restored text
    bool FChangeNotifying = false;
    bool FPreparing = false;
    bool FHiding = false;
    bool FTypedOpen = false;
    bool FNotifyGuard = false;
    bool FUpdatingEdit = false;
    // Opens the gate of steps 2 to 4: the master cell at the focus when it may
    // take an editor (made when missing), else nullptr.
    TCellInfo* editableFocusCell(int& Row, int& Col);
    // Whether the open editor sits on a cell other than (Row, Col).
    bool editorCellMoved(int Row, int Col) const;
    // Cell setup of the text editor; CaretAtMouse when the caret goes under the pointer.
    void setupEditor(int Row, int Col, bool& CaretAtMouse);
    // The memo editor's share of UpdateEdit: made once, set up per cell.
    // The rich-text editor, made on first use.
    TInplaceRichEdit* richEditor();
    void updateRich(int Row, int Col);
    void setupRich(int Row, int Col);
    void updateMemo(int Row, int Col);
    void setupMemo(int Row, int Col, bool& CaretAtMouse);
    TScrollStyle editorScrollBars(TCellInfo* Cell, int Row, int Col, TFont* Font);
    void parkEditor();
    // The cell at (Row, Col) takes the text that waits in its editor, before
    // the editor leaves it or its text is replaced from outside.
    void takeEditorText(int Row, int Col);
    // The end of a final commit shared by SetEditText and SetMemoText.
    void finishCommit(TCellInfo* Cell, int ARow, int ACol, const WideString& Text);
    void commitText(int ACol, int ARow, const WideString& Value, bool AFlag);
    // A change typed into the text or memo editor: the live commit.
    void editorTextChanged(int ACol, int ARow, std::u16string_view Text);
    // The cell a commit stores into; nullptr off the sheet or read-only.
    TCellInfo* commitTarget(int ARow, int ACol);
    // The steps after either commit stores a text; true when Text is the one
    // Esc put back.
    bool textStored(TCellInfo* Cell, int ACol, std::u16string_view Text);
    friend class TInplaceEditor;
    friend class TInplaceEditorList;
    friend class TInplaceMemo;
    friend class TInplaceRichEdit;
    template <class>
    friend class TCellEditor;
    // Repaints the cells of one screen region of a selection change.
    bool repaintSelectionRegion(TCanvas* Canvas, const TGridRegion& Region, const TGridRegion& Area,
                                const TGridRegion* Keep, bool Selected, bool All);

public:
    // ---- Mouse on the title bands ----
    // (KivGridMouse.cpp, the panels' side in KivTitlePanelMouse.cpp.)  The
    // title panels hand every press, move and release they do not consume
    // to the grid's own handlers, in grid client coordinates.
    // A click on a column (row) title, with its index.
    TChangeEvent OnClickColumnTitle;
    TChangeEvent OnClickRowTitle;
    // Set on the grid designer's own working grid (size tips always show).
    bool GetDesignerGrid() const { return FDesignerGrid; }
    void SetDesignerGrid(bool Value) { FDesignerGrid = Value; }
    // Data operations the title bands start.  Sort (grid/KivGridSort.cpp)
    // reorders the rows SortBeginRow..SortEndRow by column Col, merged blocks
    // as units and formulas following their rows; false when nothing was
    // done (bad column, a sort running, uneven merges).
    virtual bool Sort(int Col, bool Ascending);
    // The sort's pieces: QS partitions down to ranges of 16, the insertion
    // pass finishes; both stay inside L..R whatever Compare answers.
    void QuickSort(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric);
    void QS(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric);
    void QSInsertionSort(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric);
    int Compare(const TSortData* Item1, const TSortData* Item2, std::span<const bool> Numeric);
    // True when the merges in or across the sort range are not uniform blocks.
    bool FindErrorMerge();
    bool GetSorting() const { return FSorting; }
    // Bound mode: the focus row, whose row record names the record the
    // data set moves to after a sort or a grouping.
    int GetActiveRow() const;
    TOnCompareFunc OnSortCompareFunc;
    TChangeEvent OnSorted;
    // The auto-filter (grid/KivGridFilter.cpp).  GetSortData fills List with
    // one record per row of the filter range for column Col, sorted, and
    // answers whether every key converted to a number; the key texts are
    // kept in Texts, which must outlive List.  ResetFilter clears every
    // column filter (true when one was set).
    bool GetSortData(int Col, bool Asc, std::vector<TSortData>& List, std::deque<WideString>& Texts);
    // The key a sort or filter reads from a drawn cell: its text, or for a
    // formula cell the value it calculated (a total sorts by its sum).
    static WideString KeyText(const TCellInfo* Cell);
    bool ResetFilter();
    TFilterEvent OnBeforeFilter;
    TNotifyEvent OnFiltered;
    // Moves the block of Count columns (rows) at From so that its first lands
    // on To (towards the start) or its last lands on To (towards the end),
    // with cells, column objects or row records, merges and formula
    // references (grid/KivGridMove.cpp).  False, with nothing changed, for a
    // bad block or target and on a grouped grid; From = To is a success.
    virtual bool MoveCol(int From, int Count, int To);
    virtual bool MoveRow(int From, int Count, int To);
    // Cut every merge straddling the edge before column (row) Col (Row): the
    // cells from the edge to the merge's end become a merge of their own.
    void ResetColOfMergeCell(int Col, int Count);
    void ResetRowOfMergeCell(int Row, int Count);
    // Fired after a move with its From.
    TChangeEvent OnColMoved;
    TChangeEvent OnRowMoved;
    virtual void DoFilter();
    // The size tip shown while a border is dragged: made on first use, a
    // popup that never takes the activation.  SetSizeTipText sizes it to the
    // text (width + 20, height + 4); ShowSizeTip places a hidden tip at a
    // screen point and shows it, a shown one keeps its place.
    void CheckHintPanel();
    THintPanel* GetHintPanel() const { return FHintPanel.get(); }
    // The cell hints' window, nullptr until the first hint shows.
    TZezaHint* GetHintWindow() const { return FHintWindow; }
    void SetSizeTipText(const WideString& Text);
    void ShowSizeTip(TPoint P, const WideString& Text);
    void HideSizeTip();
    // A press started a border drag and its release has not come yet.
    bool GetMouseIsDown() const { return FMouseIsDown; }
    // Starts a sizing drag of column (Cols) or row Index from client point P:
    // the XOR line, and the size tip with kgoShowSizeInfo or on the designer's grid.
    void StartSizing(bool Cols, int Index, TPoint P);
    // The tick of window timer 1: the drag selection follows the pointer and
    // the sheet scrolls while it stays past an edge.
    void Timer(TObject* Sender);
    TSetCursorEvent OnSetCursor;
    // Sizing cursors over the dividers of the title bands, from the point of
    // the last WM_NCHITTEST; else the default handling.
    void WMSetCursor(TMessage& Message);
    // The type a position acts as under the mouse, and its rectangle R: the
    // cell object's type and merged area, else the column's type (a bound
    // body cell's field may make it a check box or a date) and the plain
    // cell rectangle.
    TCellType TestCellType(int ARow, int ACol, TRect& R);

protected:
    // While a border drag runs (gsColSizing, gsRowSizing) the move carries
    // the dotted line and the size tip; otherwise the inherited handlers.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
    friend class TInnerPanel;
    bool inFormulaPointMode() const;
    // P (client) lies on a shown title band.
    bool onTitleBand(TPoint P) const;
    void startDrag(TMouseButton Button, TPoint P, int Row, int Col);
    void startDragTimer(TMouseButton Button);
    void stopDragTimer();
    // Another window took the mouse in the middle of a press (WM_CAPTURECHANGED).
    void mouseLost();
    void cellPress(TMouseButton Button, TShiftState Shift, TPoint P, int Row, int Col, bool Formula);
    // Toggles a check box or takes the radio item under P; OnChange and OnUpdateData.
    void pressButtonCell(TCellInfo* Cell, TPoint P);
    // Formula point mode: the clicked cell's label replaces the last one.
    void insertFormulaLabel(int Row, int Col);
    void releaseOnCell(TShiftState Shift, TPoint P, int Row, int Col);
    // A release without Ctrl on a hyperlink cell opens its link.
    void releaseOnLink(TShiftState Shift, int Row, int Col);
    void openHyperlink(int Row, int Col);
    TCursor cellCursor(TPoint P);
    // Cancels or shows the cell hint for the pointer at P (client coordinates).
    void updateCellHint(TPoint P);
    bool wheelLine(bool Down, bool Handled, TPoint MousePos);
    bool wheelList(bool Down);
    bool FPanning = false;
    TPoint FPanOrigin{0, 0};  // scroll positions at the press (X horizontal, Y vertical)
    TPoint FPanPoint{0, 0};
    bool FMousePressed = false;
    bool FEnteredByPress = false;  // the press moved the focus onto the pressed cell
    int FPressedIndex = -1;
    int FLastDragRow = -1, FLastDragCol = -1;
    TPoint FDragStartPoint{-1, -1};
    bool FTimerBusy = false;
    std::unique_ptr<THintPanel> FHintPanel;
    bool FMouseIsDown = false;
    bool FDesignerGrid = false;
};

// The grid as placed on a form: the same control, with its properties published.
class TKivGrid : public TCustomKivGrid {
public:
    explicit TKivGrid(TComponent* AOwner) : TCustomKivGrid(AOwner) {}
};

// The topmost control of a chain of parents when it is a form, else nullptr.
TCustomForm* ParentFormOf(TControl* Control);
// Whether the control may take the focus now (see the focus drawing code).
bool CanFocusControl(TWinControl* Control);

}  // namespace kiv
