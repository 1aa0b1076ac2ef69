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
//   KivGridPending.cpp  members that later work completes (painting, sizes,
//                       scrolling, editing, formulas, embedded content);
//                       each is the least that keeps its callers correct
//
// Test probes (kept lean): LifecycleTrace reports every owned object as it is
// made and freed, GetRepaintCounts counts whole-grid and one-cell repaints.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "grid/GridTypes.h"
#include "model/CellData.h"
#include "model/Containers.h"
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
// Companions whose classes come with their own work (shared dialogs and
// controls, in-place editing, data binding); the grid keeps their slots.
class TZezaHint;
class TWScroll;
class TKivFindDialog;
class TInplaceEditor;
class TInplaceMemo;
class TInplaceRichEdit;
class TKivGridDataLink;

// ---- Events ----
using TGridEvent = std::function<void(TObject* Sender, int Row, int Col)>;
using TGridBeforeEvent = std::function<void(TObject* Sender, int Row, int Col, bool& CanSelect)>;
using TTextEvent = std::function<void(TObject* Sender, int Row, int Col, WideString& Text)>;
using TChangeEvent = std::function<void(TObject* Sender, int Index)>;
using TGetCellDataEvent = std::function<void(TObject* Sender, int Row, int Col, TCellData* CellData)>;

// The data type of the field that decides a cell's default type: none for a
// cell that is not data-bound.
enum TBoundFieldKind { bfNone, bfBoolean, bfDateTime, bfOther };

// ---- Title panels ----

// A title band of the grid: kind 1 the row titles at the left, kind 0 the
// column titles at the top.  It paints nothing yet; the title-panel work
// gives it its painting and mouse handling.
class TInnerPanel : public TCustomControl {
public:
    TInnerPanel(TCustomKivGrid* AGrid, int AKind);
    int GetKind() const { return FKind; }
    TCustomKivGrid* GetGrid() const { return FGrid; }

private:
    TCustomKivGrid* FGrid;  // not owned
    int FKind;
};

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
    // The cell object when it exists; never makes one.
    TCellInfo* PeekCell(int Row, int Col) const;
    TObjList* GetColumnList() const { return FColumnList.get(); }
    // The column object of column Index; nullptr outside the sheet.
    TKivColumn* GetColumns(int Index) const;
    const std::vector<TRowInfo>& GetRowInfos() const { return FRowInfos; }
    const std::vector<TRowInfo>& GetZoomRows() const { return FZoomRows; }
    const std::vector<TRowInfo>& GetZoomCols() const { return FZoomCols; }
    TNameList* GetCellNames() const { return FCellNames.get(); }
    TNameList* GetColumnNames() const { return FColumnNames.get(); }
    TObjList* GetMergeList() const { return FMergeList.get(); }
    TObjList* GetPagesList() const { return FPagesList.get(); }
    TCellData* GetCellData(int Index) const { return FCellData[Index].get(); }  // 0..2
    VIziDiderazizi* GetExpression() const { return FExpression; }
    TKivStrings* GetColumnTitles() const { return FColumnTitles.get(); }
    TInnerPanel* GetRowTitlePanel() const { return FRowTitlePanel; }
    TInnerPanel* GetColTitlePanel() const { return FColTitlePanel; }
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
    TPicture* GetBackGround() const { return FBackGround.get(); }
    TPicture* GetScroll16Bitmap() const { return FScroll16Bitmap.get(); }
    TPicture* GetScroll18Bitmap() const { return FScroll18Bitmap.get(); }
    TCustomImageList* GetImages() const { return FImages; }
    bool GetIncludeHiddenData() const { return FIncludeHiddenData; }
    bool GetShowGroupFooter() const { return FShowGroupFooter; }
    bool GetAutoShowBlobField() const { return FAutoShowBlobField; }
    bool GetExportHiddenRow() const { return FExportHiddenRow; }
    bool GetExportHiddenCol() const { return FExportHiddenCol; }
    double GetRTFLineSpace() const { return FRTFLineSpace; }
    bool GetHorzScrollTracking() const { return FHorzScrollTracking; }
    bool GetVertScrollTracking() const { return FVertScrollTracking; }
    TMoveDirectory GetMoveDirEnter() const { return FMoveDirEnter; }
    int GetSortingColIndex() const { return FSortingColIndex; }
    bool GetSortingColASC() const { return FSortingColASC; }
    int GetSortBeginRow() const { return FSortBeginRow; }
    int GetSortEndRow() const { return FSortEndRow; }
    int GetFilterBeginRow() const { return FFilterBeginRow; }
    int GetFilterEndRow() const { return FFilterEndRow; }
    int GetUpdateCount() const { return FUpdateCount; }

    // ---- Members completed by later work ----
    // Update batches: counted; the closing batch repaints.
    void BeginUpdate();
    void EndUpdate();
    // The count alone: raised and lowered around work that must not redraw.
    void IncUpdateCount() { ++FUpdateCount; }
    void DecUpdateCount();
    // Places the title panels (sizes and positions).
    void UpdateTitlePanelSize();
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
    void ClearOleObject();
    void ClearUserControl();
    void ClearChart();
    // Row totals from row Start (Kind 1 rows, 2 columns).
    void CalTotalWH(int Kind, int Start);
    // Fits the automatic row heights to a column's cells; true when a height changed.
    bool CalAutoHeight_Col(int Col);
    // The least width column Col may take.
    int GetMinColsW(int Col) const;
    // After a column width change: total width, scroll range, view region, pages.
    void CalWidth();
    // Whether the grid counts as visible for batching and repaints.
    bool IsGridVisible() const { return GetVisible(); }
    void UpdateFormulaFromCell(int Row, int Col);
    void ClearRecalcNames();
    void ReGroup();
    bool GetDataLayoutSet() const { return FDataLayoutSet; }
    void SetDataLayoutSet(bool Value) { FDataLayoutSet = Value; }
    // The text a position shows (the stored text until display rules exist).
    WideString CellDisplayText(int Row, int Col);
    // A cell leaves the merge-master list, the formula-cell list and the
    // dependant lists of the cells its formula refers to.
    void DeleteMergeCell(TCellInfo* Cell);
    void DeleteFormulaCell(TCellInfo* Cell);
    void DeleteFormulaCellList(int Row, int Col, const WideString& Text, bool Purge);
    // Frees the page rectangles and empties the pages list.
    void ClearPagesList();
    // Rebuilds the focus-blended copy of the background.
    void BlendFocusBackground();

    // ---- Events ----
    TTextEvent OnGetText;
    TTextEvent OnEditText;
    TTextEvent OnSetText;
    TGridEvent OnAfterEnterCell;
    TGridBeforeEvent OnBeforeEnterCell;
    TChangeEvent OnColWidthChanged;
    TChangeEvent OnColVisibleChanged;
    TGetCellDataEvent OnGetCellData;

    void Invalidate() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message);

    // The field a cell is bound to: the master data set's field it names,
    // else, in the data-bound body, its column's field.  Data binding
    // completes it; until then no cell is bound.
    virtual TBoundFieldKind BoundFieldKind(int Row, int Col) const;

    // Handlers the grid binds at construction; their work comes later.
    void OnSpinTimer(TObject* Sender);
    void Scroll16BitmapChange(TObject* Sender);
    void Scroll18BitmapChange(TObject* Sender);
    void ColumnTitleFontChange(TObject* Sender);
    void TitleChange(TObject* Sender);
    void ImageListChange(TObject* Sender);
    void DoEvaluate(TObject* Sender, const WideString& Eval, std::span<const Variant> Args, int ArgCount,
                    Variant& Value, bool& Done);

private:
    void trace(std::string_view Event) const;
    // Asks for a whole-window repaint unless an update batch is open.
    void repaintUnlessBatching();
    void computeTotals();
    // A horizontal (vertical) pixel size in the grid's unit.
    double unitX(int Px) const;
    double unitY(int Px) const;
    void makeRowRecords();
    void makeColumns();

    TRepaintCounts FRepaintCounts;

    // The state, in declaration order with the constructor's values.
    Byte FDestroying = 0;
    TTimer* FSpinTimer = nullptr;  // owned as a component of the grid
    std::unique_ptr<TNameList> FFormulaIndexA;
    std::unique_ptr<TNameList> FFormulaIndexB;
    std::unique_ptr<TNameList> FFormulaDependents;
    int FScrollBarWidth = 0;
    TWScroll* FScrollSkin = nullptr;  // comes with the shared controls
    std::unique_ptr<TPicture> FScroll16Bitmap;
    std::unique_ptr<TPicture> FScroll18Bitmap;
    std::unique_ptr<TCellData> FCellData[3];
    TZezaHint* FHintWindow = nullptr;       // comes with the shared controls
    TKivFindDialog* FFindDialog = nullptr;  // comes with the shared dialogs
    int FSortingColIndex = -1;
    bool FSortingColASC = true;
    bool FRowsNumbered = false;
    bool FGrouped = false;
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
    int FTopRow = 0, FLeftCol = 0, FBottomRow = 0, FRightCol = 0;
    int FFixTopRow = 0, FFixLeftCol = 0, FFixBottomRow = 0, FFixRightCol = 0;
    Byte FMergeCross = 0;
    std::unique_ptr<TObjList> FStreamObjects;
    UINT FGridClipboardFormat = 0;
    UINT FCSVClipboardFormat = 0;
    std::unique_ptr<TObjList> FOleObjects;
    std::unique_ptr<TObjList> FUserControls;
    std::unique_ptr<TObjList> FCharts;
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
    std::unique_ptr<TObjList> FFormulaCellsA;
    std::unique_ptr<TObjList> FFormulaCellsB;
    std::unique_ptr<TKivStrings> FColumnTitles;
    TAlignment FColumnTitleAlign = taCenter;
    std::unique_ptr<TFont> FColumnTitleFont;
    std::unique_ptr<TBitmap> FSortDownBitmap;
    std::unique_ptr<TBitmap> FSortUpBitmap;
    int FSortBeginRow = 0, FSortEndRow = -1;
    std::unique_ptr<TObjList> FColumnList;
    int FFilterBeginRow = 0, FFilterEndRow = -1;
    std::unique_ptr<TObjList> FPagesList;
    int FDefaultColWidth = 60, FDefaultRowHeight = 18;
    TKivGridDataLink* FDataLink = nullptr;  // come with data binding
    TKivGridDataLink* FMasterDataLink = nullptr;
    int FTitleRows = 0, FFooterRows = 0;
    double FRTFLineSpace = 0.0;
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
    std::unique_ptr<TBitmap> FAutoHeightBitmap;
    TMoveDirectory FMoveDirEnter = mdBottom;
    bool FRowHeightsDirty = false;
    WideString FAbout;
    TColor FTitleLineColor = clGray;
    TUnitType FUnitType = utPixel;
    double FPhyLeftMargin = 0.0, FPhyRightMargin = 0.0, FPhyTopMargin = 0.0, FPhyBottomMargin = 0.0;
    bool FOleReady = false;
    bool FChangeGuard = false;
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
