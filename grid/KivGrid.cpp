// TCustomKivGrid: what a grid is made of.  The constructor makes every owned
// object in a fixed order and gives every piece of state its starting value
// (a 4 x 4 invoice sheet); the destructor frees them in the order the grid's
// parts depend on each other.  Then the window parameters, the option set,
// the grid type, zoom and the plain property setters.
//
//   ---- Package resources ----  the drawn bitmaps and the cross cursor
//   ---- Construction ----
//   ---- Destruction ----
//   ---- Window ----             CreateParams, the showing change
//   ---- Options and type ----
//   ---- Zoom ----
//   ---- Plain setters ----
#include "grid/KivGrid.h"

#include <algorithm>
#include <cmath>

#include "dataops/Fatexp.h"
#include "editing/HintPanel.h"
#include "gif/GIFImage.h"
#include "grid/KivGridDataLink.h"
#include "grid/KivResources.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/StartUp.h"
#include "platform/core/Clipboard.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/richtext/RichLayout.h"
#include "platform/windows/Forms.h"

namespace kiv {

namespace {

// ---- Package resources ----

// "CROSS": a 32 x 32 monochrome cross hair with its hot spot at (15, 15).
HCURSOR makeCrossCursor() {
    // Cursor masks hold one bit per pixel, leftmost pixel in the high bit, so a 32-pixel row takes
    // 4 bytes (stride 4) and each mask is 128 bytes.
    constexpr int size = 32, stride = 4;
    Byte andMask[size * stride];
    Byte xorMask[size * stride] = {};
    // An AND bit of 1 with an XOR bit of 0 leaves the screen pixel unchanged, so the cursor starts
    // fully transparent; clearing an AND bit while its XOR bit stays 0 draws that pixel black.
    std::fill(std::begin(andMask), std::end(andMask), Byte{0xFF});
    // Clears the AND bit for pixel (x, y): byte y * 4 + x / 8, bit 0x80 >> (x % 8). For example, x
    // = 15 on row 3 gives byte 13 and bit 0x01.
    auto paint = [&](int x, int y) { andMask[y * stride + x / 8] &= static_cast<Byte>(~(0x80 >> (x % 8))); };
    // Each arm runs from 3 to 27 along column 15 and row 15. Skipping 13..17 leaves a 5-pixel hole
    // around the centre, so each arm has two 10-pixel halves (3..12 and 18..27).
    for (int i = 3; i < 28; ++i) {
        if (i >= 13 && i <= 17) continue;  // open centre
        paint(15, i);
        paint(i, 15);
    }
    // The hot spot (15, 15) is the middle of the open centre. The handle belongs to the grid and
    // is destroyed in the destructor.
    return CreateCursor(nullptr, 15, 15, size, size, andMask, xorMask);
}

}  // namespace

// ---- Construction ----

void TCustomKivGrid::trace(std::string_view Event) const {
    // The hook is optional and is called with a "+name" step after each owned object is made and a
    // "-name" step before it is freed, so a listener can follow the construction and destruction
    // order.
    if (LifecycleTrace) LifecycleTrace(this, Event);
}

// Fields are set before anything reads them: FUnitType before unitX/unitY, the default sizes and
// counts before makeRowRecords and makeColumns, and the columns before computeTotals and
// SetBounds.
TCustomKivGrid::TCustomKivGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // These two initialisers are paired with GIFImageFinalize and RozaviviFinalize at the end of
    // the destructor, which runs them in the reverse order.
    RozaviviInitialize();
    // GIF pictures join TPicture and the clipboard with the first grid.
    GIFImageInitialize();

    // The timer is an owned component and is freed by DestroyComponents. It runs every 100 ms once
    // enabled and starts disabled. The destructor clears its handler first so that a late tick
    // cannot reach a half-destroyed grid.
    FSpinTimer = new TTimer(this);
    FSpinTimer->SetInterval(100);
    FSpinTimer->SetEnabled(false);
    FSpinTimer->SetOnTimer([this](TObject* Sender) { OnSpinTimer(Sender); });
    trace("+SpinTimer");

    FScrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);

    FEvaluatedCells = std::make_unique<TCellKeySet>();
    trace("+EvaluatedCells");
    FUpdatingCells = std::make_unique<TCellKeySet>();
    trace("+UpdatingCells");
    // The dependants of each referenced cell, keyed by its position.
    FFormulaRefs = std::make_unique<TFormulaRefIndex>();
    trace("+FormulaRefs");

    // No OLE on this platform; embedded objects need no initialisation.
    FOleReady = true;

    // The second argument is 1 for the row-title panel and 0 for the column-title panel.
    // SetGridType re-creates either panel if it is null.
    FRowTitlePanel = new TInnerPanel(this, 1);
    trace("+RowTitlePanel");
    FColTitlePanel = new TInnerPanel(this, 0);
    trace("+ColTitlePanel");

    FUnitType = utPixel;
    // The hint window comes with the shared controls (direction hdDownRight).
    FTitleLineColor = clGray;
    FAbout.clear();
    FMoveDirEnter = mdBottom;
    FAutoHeightBitmap = std::make_unique<TBitmap>();
    trace("+AutoHeightBitmap");
    // Every slot of FCellData gets its own fresh record, and the destructor resets them in the
    // same loop form.
    for (auto& data : FCellData) data = std::make_unique<TCellData>();
    trace("+CellData");

    // LoadResourceBitmap can return null, so transparency is set only on a loaded bitmap. Fuchsia
    // pixels then draw as see-through around the arrow.
    FButtonArrow = LoadResourceBitmap("DownArrow");
    if (FButtonArrow) {
        FButtonArrow->SetTransparentColor(clFuchsia);
        FButtonArrow->SetTransparent(true);
    }
    trace("+ButtonArrow");
    FIncludeHiddenData = false;
    // Column names index the columns themselves (not owned).
    FColumnNames = std::make_unique<TNameList>(100, &HashKey, nullptr);
    trace("+ColumnNames");
    FRTFLineSpace = 0.0;

    // The find dialog comes with the shared dialogs (bound to DoFind).
    GetFont()->SetName(u"Tahoma");
    FAutoShowBlobField = false;

    FBackBitmap = std::make_unique<TBitmap>();
    FFocusBackBitmap = std::make_unique<TBitmap>();
    trace("+BackBitmaps");
    FBackGround = std::make_unique<TPicture>();
    // The three picture change handlers capture this. The pictures are reset early in the
    // destructor, before most other members.
    FBackGround->OnChange = [this](TObject* Sender) { BackGroundChange(Sender); };
    FScroll16Bitmap = std::make_unique<TPicture>();
    FScroll16Bitmap->OnChange = [this](TObject* Sender) { Scroll16BitmapChange(Sender); };
    FScroll18Bitmap = std::make_unique<TPicture>();
    FScroll18Bitmap->OnChange = [this](TObject* Sender) { Scroll18BitmapChange(Sender); };
    trace("+Pictures");
    // The scroll skin comes with the shared controls.
    FSpareBackBitmap = std::make_unique<TBitmap>();
    trace("+SpareBackBitmap");

    FShowGroupFooter = true;
    FShadowColor = clBlack;
    FSortingColASC = true;
    FSortingColIndex = -1;
    // These defaults size the four starting rows and columns in makeRowRecords and makeColumns and
    // in the SetBounds call below.
    FDefaultRowHeight = 18;
    FDefaultColWidth = 60;
    FPagesList = std::make_unique<TObjList>();
    trace("+PagesList");
    FSortBeginRow = 0;
    FSortEndRow = -1;
    FFilterBeginRow = 0;
    FFilterEndRow = -1;

    // Either sort bitmap may be null if its resource is not found; the reset in the destructor
    // handles that.
    FSortDownBitmap = LoadResourceBitmap("SortDown");
    FSortUpBitmap = LoadResourceBitmap("SortUp");
    trace("+SortBitmaps");
    FColumnTitleAlign = taCenter;
    FColumnTitleFont = std::make_unique<TFont>();
    FColumnTitleFont->OnChange = [this](TObject* Sender) { ColumnTitleFontChange(Sender); };
    trace("+ColumnTitleFont");
    FColumnTitles = std::make_unique<TKivStrings>();
    // The destructor clears this handler before freeing the list, so the list's teardown does not
    // call back into TitleChange.
    FColumnTitles->OnChange = [this](TObject* Sender) { TitleChange(Sender); };
    trace("+ColumnTitles");
    FFormulaCells = std::make_unique<TObjList>();
    FEvaluatingCells = std::make_unique<TObjList>();
    trace("+FormulaCells");
    FCellList = std::make_unique<TCellList>();
    trace("+CellList");
    FColumnList = std::make_unique<TObjList>();
    trace("+ColumnList");
    FEditUndoStream = std::make_unique<TMemoryStream>();
    trace("+EditUndoStream");
    FImageChangeLink = std::make_unique<TChangeLink>();
    FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
    trace("+ImageChangeLink");
    // These are the same 40 x 20 title sizes that SetOptions restores when kgoShowExcelTitle is
    // switched back on.
    FTitleHeight = 20;
    FTitleWidth = 40;
    FUpdateCount = 0;
    FResizeColOnRow = FResizeRowOnCol = FFixColCount = FFixRowCount = 0;

    // The evaluator is an owned component. Each evaluation request is forwarded to DoEvaluate, and
    // the destructor unhooks this handler before DestroyComponents frees the evaluator.
    FExpression = new VIziDiderazizi(this);
    FExpression->OnEvaluate = [this](TObject* Sender, const WideString& Eval, std::span<const Variant> Args,
                                     int ArgCount, Variant& Value,
                                     bool& Done) { DoEvaluate(Sender, Eval, Args, ArgCount, Value, Done); };
    trace("+Expression");
    // -1 marks that no selection exists; SetFocusColor tests FSelLeft == -1 to decide between
    // refreshing one cell and repainting the whole grid.
    FSelTop = FSelLeft = FSelBottom = FSelRight = -1;
    FAnchorRow = FAnchorCol = FFarRow = FFarCol = -1;
    FPrevFocusIndex = -1;
    FMergeList = std::make_unique<TObjList>();
    // The index reads FMergeList through a reference and asks mergeAreaOf for each master cell's
    // area. It must outlive no list, which is why the destructor resets it before FMergeList.
    FMergeIndex = std::make_unique<TMergeIndex>(*FMergeList, [this](const void* Master) {
        return mergeAreaOf(static_cast<const TCellInfo*>(Master));
    });
    trace("+MergeList");
    FStreamObjects = std::make_unique<TObjList>();
    trace("+StreamObjects");
    FOleObjects = std::make_unique<TObjList>();
    FUserControls = std::make_unique<TObjList>();
    FCharts = std::make_unique<TObjList>();
    trace("+EmbeddedLists");
    // Cell names index the cells themselves (not owned).
    FCellNames = std::make_unique<TNameList>(100, &HashKey, nullptr);
    trace("+CellNames");

    FFocusColor = clHighlight;
    // ColorToRGB turns a system colour such as clHighlight into its actual RGB value before the
    // channels are split. SetFocusColor repeats these same steps.
    const TColor focusRGB = ColorToRGB(FFocusColor);
    FFocusRed = static_cast<Byte>(GetRValue(focusRGB));
    FFocusGreen = static_cast<Byte>(GetGValue(focusRGB));
    FFocusBlue = static_cast<Byte>(GetBValue(focusRGB));
    // Invoice-sheet defaults: app-workspace background, 10-pixel spaces and (below) 30-pixel
    // margins. SetGridType restores the same values when it switches back to gtInvoice.
    FBackColor = clAppWorkSpace;
    FLeftSpace = FTopSpace = FRightSpace = FBottomSpace = 10;
    FGridType = gtInvoice;

    // The editors come with in-place editing; their pools exist now.
    FRichEditPool = std::make_unique<TObjList>();
    FRichMeasurePool = std::make_unique<TObjList>();
    trace("+EditorPools");

    FRealRow = FRealCol = -1;
    // Click events too: a press and release on a group header's node box, and
    // a double click on a node cell, reach Click and DblClick.
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csOpaque | csDoubleClicks |
                    csReplicatable);
    // CreateParams reads FScrollBars and FBorderStyle to choose the window style, so a later
    // change to either takes effect only when the window is recreated.
    FScrollBars = ssBoth;
    FBorderStyle = bsSingle;
    SetTabStop(true);
    FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 30;
    FFocusIndex = -1;

    // The cursor is registered under crCross, so each new grid replaces the previous grid's cursor
    // in the screen's table.
    FCrossCursor = makeCrossCursor();
    if (Screen) Screen->SetCursors(crCross, FCrossCursor);
    trace("+CrossCursor");

    FOptions = KivGridStartOptions;
    FTitleRows = FFooterRows = 0;
    SetShowHint(true);
    FLineColor = clSilver;
    SetColor(clWhite);
    FRows = 4;
    FCols = 4;
    FPen = std::make_unique<TPen>();
    FDrawBrush = std::make_unique<TBrush>();
    trace("+PenBrush");

    // makeRowRecords replaces any existing records with fresh ones, and makeColumns appends new
    // columns. Both read FRows, FCols and the default sizes set above.
    makeRowRecords();
    trace("+RowRecords");
    makeColumns();
    trace("+Columns");

    // Worked example with shadow s: width = 4 * 60 + 4 + 30 + 30 + s + 10 + 10 = 324 + s; height =
    // 4 * 18 + 20 + 30 + 30 + s + 10 + 10 = 172 + s.
    const int shadow = ShadowWidth();
    SetBounds(
        GetLeft(), GetTop(),
        FCols * FDefaultColWidth + 4 + FLeftMargin + FRightMargin + shadow + FLeftSpace + FRightSpace,
        FRows * FDefaultRowHeight + 20 + FTopMargin + FBottomMargin + shadow + FTopSpace + FBottomSpace);
    computeTotals();
    // One cell slot per row and column, 16 for the starting 4 x 4 sheet.
    FCellList->SetCount(FRows * FCols);
    UpdateTitlePanelSize();

    // RegisterClipboardFormat returns the same id for the same name in every grid, so a copy made
    // in one grid can be pasted into another.
    FGridClipboardFormat = RegisterClipboardFormat(u"KivGridFormat");
    FCSVClipboardFormat = RegisterClipboardFormat(u"CSV");
}

// A change of the column-title font needs nothing of its own: the titles
// read the font when they paint.
void TCustomKivGrid::ColumnTitleFontChange(TObject*) {}

// A null font is ignored. Otherwise the settings are copied into the grid's own font, which stays
// owned by the grid.
void TCustomKivGrid::SetColumnTitleFont(TFont* Value) {
    if (Value) FColumnTitleFont->Assign(*Value);
}

// Bottom is a running sum of the heights. With the default height of 18, rows 0..3 get Bottom 18,
// 36, 54 and 72. The unit heights are the same pixel height converted into FUnitType.
void TCustomKivGrid::makeRowRecords() {
    FRowInfos.assign(static_cast<std::size_t>(FRows), TRowInfo{});
    int bottom = 0;
    for (TRowInfo& row : FRowInfos) {
        bottom += FDefaultRowHeight;
        row.Height = FDefaultRowHeight;
        row.Bottom = bottom;
        row.SavedHeight = FDefaultRowHeight;
        row.Visible = true;
        row.UnitHeight = unitY(FDefaultRowHeight);
        row.SavedUnitHeight = row.UnitHeight;
    }
}

// Each column is released into FColumnList, which then holds it. Width and saved width are in
// pixels; the physical widths are in the grid's unit.
void TCustomKivGrid::makeColumns() {
    for (int i = 0; i < FCols; ++i) {
        auto column = std::make_unique<TKivColumn>(this);
        column->SetColIndex(i);
        column->StoreWidth(FDefaultColWidth);
        column->SetSavedWidth(FDefaultColWidth);
        column->StorePhyWidth(unitX(FDefaultColWidth));
        column->SetSavedPhyWidth(column->GetPhyWidth());
        column->StoreVisible(true);
        FColumnList->Add(column.release());
    }
}

// Only an invoice sheet with kgoShadow gets the 3-pixel shadow; every other case adds nothing.
int TCustomKivGrid::ShadowWidth() const {
    return FGridType == gtInvoice && FOptions.Contains(kgoShadow) ? 3 : 0;
}

// Both totals add the margins and the shadow on top of the row and column extents, so they change
// whenever the grid type, the options or the sizes change.
void TCustomKivGrid::computeTotals() {
    const int shadow = ShadowWidth();
    FTotalWidth = GetColsW(FCols - 1) + FLeftMargin + FRightMargin + shadow;
    FTotalHeight = GetRowsH(FRows - 1) + FTopMargin + FBottomMargin + shadow;
}

// ---- Destruction ----

TCustomKivGrid::~TCustomKivGrid() {
    // Set first so that CMShowingChanged and the WM_CAPTURECHANGED branch of Dispatch see it and
    // do no work during teardown.
    FDestroying = 1;
    trace("-AutoHeightBitmap");
    FAutoHeightBitmap.reset();
    trace("-CellData");
    for (auto& data : FCellData) data.reset();
    trace("-ButtonArrow");
    FButtonArrow.reset();
    trace("-Pictures");
    FBackGround.reset();
    FScroll16Bitmap.reset();
    FScroll18Bitmap.reset();
    trace("-BackBitmaps");
    FBackBitmap.reset();
    FFocusBackBitmap.reset();
    FSpareBackBitmap.reset();
    // The links let go of their data sources first; the data set's own
    // AfterRefresh handler is given back.
    unhookAfterRefresh();
    FDataLink.reset();
    FMasterDataLink.reset();
    trace("-PagesList");
    ClearPagesList();
    FPagesList.reset();
    trace("-SortBitmaps");
    FSortDownBitmap.reset();
    FSortUpBitmap.reset();
    trace("-ColumnTitleFont");
    // The handler is cleared before the reset, so freeing the font cannot fire a change into the
    // grid.
    FColumnTitleFont->OnChange = nullptr;
    FColumnTitleFont.reset();
    trace("-CrossCursor");
    // The screen must not keep a cursor that is about to go.
    if (Screen && Screen->GetCursors(crCross) == FCrossCursor) Screen->SetCursors(crCross, nullptr);
    DestroyCursor(FCrossCursor);
    FCrossCursor = nullptr;
    trace("-ImageChangeLink");
    FImageChangeLink.reset();
    trace("-EmbeddedLists");
    // The containers die as components of the grid: the list only lets go.
    releaseOleObjects();
    FOleObjects.reset();
    ClearUserControl();
    FUserControls.reset();
    ClearChart();
    FCharts.reset();
    trace("-Cells");
    ClearItem();
    trace("-FormulaCells");
    FFormulaCells.reset();
    // Editor, rich-text and memo editors come with in-place editing.
    trace("-EditorPools");
    // The pooled editors are cleared before the pool lists themselves are freed.
    ClearRichList(FRichEditPool.get());
    ClearRichList(FRichMeasurePool.get());
    FRichEditPool.reset();
    FRichMeasurePool.reset();
    trace("-EditUndoStream");
    FEditUndoStream.reset();
    trace("-RowRecords");
    FRowInfos.clear();
    trace("-CellList");
    FCellList.reset();
    trace("-PenBrush");
    FPen.reset();
    FDrawBrush.reset();
    // A "GridCells" value still waiting for Loaded, and its temporary file.
    releasePendingForm();
    trace("-MergeList");
    // The index holds a reference to FMergeList and calls mergeAreaOf, so it goes before the list.
    FMergeIndex.reset();
    FMergeList.reset();
    trace("-EvaluatingCells");
    FEvaluatingCells.reset();
    trace("-StreamObjects");
    FStreamObjects.reset();
    trace("-CellNames");
    FCellNames.reset();
    trace("-ColumnTitles");
    FColumnTitles->OnChange = nullptr;
    FColumnTitles.reset();
    trace("-Columns");
    ClearColumnObj();
    FColumnList.reset();
    trace("-ColumnNames");
    FColumnNames.reset();
    // The title panels are owned components and go with the inherited
    // destructor; the zoom arrays go now.
    FZoomRows.clear();
    FZoomCols.clear();
    trace("-FormulaIndexes");
    FEvaluatedCells.reset();
    FUpdatingCells.reset();
    FFormulaRefs.reset();
    // Owned components (spin timer, title panels, evaluator) are freed by
    // the component base while the grid's members above are already gone, so
    // their handlers must not reach back into the grid.
    FSpinTimer->SetOnTimer(nullptr);
    FExpression->OnEvaluate = nullptr;
    DestroyComponents();
    // DestroyComponents has freed these objects, so the raw pointers are nulled and nothing later
    // follows them.
    FSpinTimer = nullptr;
    FExpression = nullptr;
    FRowTitlePanel = FColTitlePanel = nullptr;
    trace("-Components");
    // The reverse of the constructor's initialisation order.
    GIFImageFinalize();
    RozaviviFinalize();
}

// ---- Window ----

void TCustomKivGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Both scroll-bar bits are cleared first, then set again only as FScrollBars asks, so the
    // inherited style cannot leave an unwanted bar.
    Params.Style = (Params.Style | WS_TABSTOP) & ~(WS_HSCROLL | WS_VSCROLL);
    // This replaces the inherited class style outright and keeps double-click messages.
    Params.WindowClass.style = CS_DBLCLKS;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    // Because the border style is read only here, SetBorderStyle calls RecreateWnd.
    if (FBorderStyle == bsSingle) {
        // New-style controls with Ctl3D: a sunken client edge instead of a plain border.
        Params.Style &= ~WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
}

// Messages are routed in a fixed order. Each dispatch helper returns true when it has handled the
// message, and that stops the chain; anything left over goes to the inherited handler.
void TCustomKivGrid::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_SHOWINGCHANGED) {
        CMShowingChanged(Message);
        return;
    }
    if (Message.Msg == CM_CONTROLCHANGE) {
        CMControlChange(Message);  // KivGridObjects.cpp
        return;
    }
    if (DispatchPlacement(Message)) return;
    if (dispatchScroll(Message)) return;  // KivGridScroll.cpp
    if (dispatchKeys(Message)) return;    // KivGridKeys.cpp
    if (Message.Msg == WM_CANCELMODE) {
        WMCancelMode(Message);
        return;
    }
    if (Message.Msg == WM_CAPTURECHANGED) {
        // The inherited handler runs first. LParam is the window that takes the capture, and
        // mouseLost runs only when that is another window and the grid is not being destroyed.
        TCustomControl::Dispatch(Message);
        const HWND taker = reinterpret_cast<HWND>(Message.LParam);
        if (taker && taker != GetHandle() && !FDestroying) mouseLost();  // KivGridMouse.cpp
        return;
    }
    if (Message.Msg == WM_SETCURSOR) {
        WMSetCursor(Message);  // KivGridMouse.cpp
        return;
    }
    // Nothing paints while an update batch is open (KivGridUpdate.cpp).
    if (Message.Msg == WM_PAINT && deferPaintInBatch()) {
        Message.Result = 0;
        return;
    }
    TCustomControl::Dispatch(Message);
}

// After the inherited handler, the first-show flag is cleared and the background is rebuilt. The
// scroll range is updated only when the grid is actually showing.
void TCustomKivGrid::CMShowingChanged(TMessage& Message) {
    TCustomControl::CMShowingChanged(Message);
    if (FDestroying) return;
    FFirstShow = false;
    BackGroundChange(nullptr);
    if (IsShowing()) UpdateScrollRange();
}

// ---- Options and type ----

void TCustomKivGrid::SetOptions(TKivGridOptions Value) {
    // A grouped grid never shows the filter. The option is removed before the comparison, so a set
    // that differs only in kgoShowFilter changes nothing.
    if (FGrouped) Value.Exclude(kgoShowFilter);
    if (Value == FOptions) return;
    HideEditor();
    const TKivGridOptions old = FOptions;
    FOptions = Value;
    // XOR of the old and new sets. For example, turning kgoSorting off puts kgoSorting in changed,
    // and the column-title panel is then updated through UpdatePanel(2).
    const TKivGridOptions changed = old.Changed(Value);
    bool repaint = false;
    // Toggling the shadow changes the sheet's outer size, so the scroll position goes back to (0,
    // 0), the origin goes back to the spaces, and sizes, view region and control positions are
    // recomputed.
    if (changed.Contains(kgoShadow)) {
        SetPosition(0, 0);
        FOriginX = FLeftSpace;
        FOriginY = FTopSpace;
        SetWidthHeight();
        CalViewRegion();
        UpdateControlPos();
        repaint = true;
    }
    if (changed.Contains(kgoShowColIndex) || changed.Contains(kgoSorting) || changed.Contains(kgoShowFilter))
        UpdatePanel(2);
    if (changed.Contains(kgoShowExcelTitle)) {
        const bool on = Value.Contains(kgoShowExcelTitle);
        FTitleWidth = on ? 40 : 0;
        FTitleHeight = on ? 20 : 0;
        ChangeTitleWH();
    }
    if (changed.Contains(kgoEditing) && FEditorMode) HideEditor();
    if (changed.Contains(kgoRowSelect)) {
        RestoreFocus();
        ClearSelection();
        SelectRow();
        repaint = true;
    }
    if (changed.Contains(kgoShowHintSymbol)) repaint = true;
    // Only switching kgoAutoCalFormula on recalculates the formulas; switching it off leaves the
    // current values as they are.
    if (Value.Contains(kgoAutoCalFormula) && !old.Contains(kgoAutoCalFormula)) {
        UpdateFormula(false);
        repaint = true;
    }
    // The grid repaints whenever either the old or the new set contains kgoAlwaysShowButton, even
    // if that option did not change.
    if (Value.Contains(kgoAlwaysShowButton) || old.Contains(kgoAlwaysShowButton)) repaint = true;
    if (repaint) Invalidate();
}

void TCustomKivGrid::SetGridType(TGridType Value) {
    if (Value == FGridType) return;
    const TGridType old = FGridType;
    FGridType = Value;
    FOriginX = FOriginY = 0;
    SetPosition(0, 0);
    // Excel and grid layouts have no margins, and the spaces equal the title sizes, so cells start
    // just past the titles. The background becomes white only when coming from an invoice, so
    // moving between Excel and grid keeps the user's colour.
    if (Value == gtExcel || Value == gtGrid) {
        if (old == gtInvoice) FBackColor = clWhite;
        FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 0;
        FPhyLeftMargin = FPhyTopMargin = FPhyRightMargin = FPhyBottomMargin = 0.0;
        FLeftSpace = FTitleWidth;
        FTopSpace = FTitleHeight;
        FRightSpace = FBottomSpace = 0;
        FOriginX = FLeftSpace;
        FOriginY = FTopSpace;
        if (!FRowTitlePanel) FRowTitlePanel = new TInnerPanel(this, 1);
        if (!FColTitlePanel) FColTitlePanel = new TInnerPanel(this, 0);
        // Each panel gets one extra pixel on its inner edge, and the row panel starts below the
        // column panel.
        FRowTitlePanel->SetBounds(0, FTitleHeight, FTitleWidth + 1, GetClientHeight() - FTitleHeight);
        FColTitlePanel->SetBounds(0, 0, GetClientWidth(), FTitleHeight + 1);
    } else {
        // Coming back from Excel or grid restores the constructor's invoice defaults, with the
        // physical margins converted into the current unit.
        if (old == gtExcel || old == gtGrid) {
            FBackColor = clAppWorkSpace;
            FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 30;
            FPhyLeftMargin = unitX(FLeftMargin);
            FPhyRightMargin = unitX(FRightMargin);
            FPhyTopMargin = unitY(FTopMargin);
            FPhyBottomMargin = unitY(FBottomMargin);
            FLeftSpace = FTopSpace = FRightSpace = FBottomSpace = 10;
        }
        FOriginY = FTopSpace;
        FOriginX = FLeftSpace;
        // A zero width keeps the panels but hides them on an invoice sheet.
        if (FRowTitlePanel) FRowTitlePanel->SetWidth(0);
        if (FColTitlePanel) FColTitlePanel->SetWidth(0);
    }
    // The flag is raised only around the totals and scroll-range update.
    FSizingLayout = true;
    computeTotals();
    UpdateScrollRange();
    FSizingLayout = false;
    UpdateTitlePanelSize();
    CalViewRegion();
    Invalidate();
    UpdateControlPos();
}

// ---- Zoom ----

void TCustomKivGrid::SetZoom(int Value) {
    FZoom = Value;
    // Round: to the nearest integer, halves to even (the default FP mode).
    auto scaled = [Value](int Size) {
        return static_cast<int>(std::nearbyint(Size * static_cast<double>(Value) / 100));
    };
    FZoomRows.assign(FRowInfos.size(), TRowInfo{});
    // The column table reuses TRowInfo: Height holds the zoomed width and Bottom holds the running
    // right edge.
    FZoomCols.assign(static_cast<std::size_t>(FCols), TRowInfo{});
    int running = 0;
    for (std::size_t i = 0; i < FRowInfos.size(); ++i) {
        FZoomRows[i].Height = scaled(FRowInfos[i].Height);
        FZoomRows[i].Bottom = running += FZoomRows[i].Height;
    }
    running = 0;
    for (int i = 0; i < FCols; ++i) {
        const TKivColumn* column = GetColumns(i);
        // A missing column counts as 0 wide, so it adds nothing to the running edge.
        FZoomCols[i].Height = scaled(column ? column->GetWidth() : 0);
        FZoomCols[i].Bottom = running += FZoomCols[i].Height;
    }
}

int TCustomKivGrid::GetPrintTitleHeight() const {
    // At 100 the stored size is returned as it is; otherwise it is scaled and rounded, for example
    // 20 at zoom 125 gives 25.
    return FZoom == 100 ? FTitleHeight
                        : static_cast<int>(std::nearbyint(FTitleHeight * static_cast<double>(FZoom) / 100));
}

int TCustomKivGrid::GetPrintTitleWidth() const {
    return FZoom == 100 ? FTitleWidth
                        : static_cast<int>(std::nearbyint(FTitleWidth * static_cast<double>(FZoom) / 100));
}

// ---- Plain setters ----

void TCustomKivGrid::Invalidate() {
    // Every whole-grid repaint request is counted in FRepaintCounts.Grid before it is passed on.
    ++FRepaintCounts.Grid;
    TCustomControl::Invalidate();
}

void TCustomKivGrid::repaintUnlessBatching() {
    // While an update batch is open (FUpdateCount above 0), only the stored value changes and no
    // repaint is requested.
    if (FUpdateCount == 0) Invalidate();
}

void TCustomKivGrid::SetBackColor(TColor Value) {
    if (Value == FBackColor) return;
    FBackColor = Value;
    Invalidate();
}

void TCustomKivGrid::SetLineColor(TColor Value) {
    if (Value == FLineColor) return;
    FLineColor = Value;
    Invalidate();
}

void TCustomKivGrid::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomKivGrid::SetTitleLineColor(TColor Value) {
    if (Value == FTitleLineColor) return;
    FTitleLineColor = Value;
    // Both title panels are refreshed only outside an update batch.
    if (FUpdateCount == 0) {
        UpdatePanel(1);
        UpdatePanel(2);
    }
}

void TCustomKivGrid::SetCurrencySymbol(const WideString& Value) {
    if (Value == FCurrencySymbol) return;
    FCurrencySymbol = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetDecimalSeparatorColor(TColor Value) {
    if (Value == FCurrencyDecimalSeparatorColor) return;
    FCurrencyDecimalSeparatorColor = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetThousandSeparatorColor(TColor Value) {
    if (Value == FCurrencyThousandSeparatorColor) return;
    FCurrencyThousandSeparatorColor = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetCurrencySeparatorColor(TColor Value) {
    if (Value == FCurrencySeparatorColor) return;
    FCurrencySeparatorColor = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetCurrencyCellWidth(int Value) {
    if (Value == FCurrencyCellWidth) return;
    FCurrencyCellWidth = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetCurrencyDigits(int Value) {
    if (Value == FCurrencyDigits) return;
    FCurrencyDigits = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetLockBackGround(bool Value) {
    if (Value == FLockBackGround) return;
    FLockBackGround = Value;
    repaintUnlessBatching();
}

void TCustomKivGrid::SetTitleColor(TColor Value) {
    if (Value == FTitleColor) return;
    FTitleColor = Value;
    // The colour is pushed into every column's title. The panels are updated even inside a batch;
    // only the grid repaint waits for the batch to end.
    for (int i = 0; i < FColumnList->GetCount(); ++i) GetColumns(i)->GetTitle()->SetColor(Value);
    UpdatePanel(1);
    UpdatePanel(2);
    repaintUnlessBatching();
}

void TCustomKivGrid::SetTileBackGround(bool Value) {
    if (Value == FTileBackGround) return;
    FTileBackGround = Value;
    BackGroundChange(nullptr);
}

void TCustomKivGrid::SetFocusColor(TColor Value) {
    // Always stored and re-blended, even for the current colour.
    FFocusColor = Value;
    const TColor rgb = ColorToRGB(Value);
    FFocusRed = static_cast<Byte>(GetRValue(rgb));
    FFocusGreen = static_cast<Byte>(GetGValue(rgb));
    FFocusBlue = static_cast<Byte>(GetBValue(rgb));
    BlendFocusBackground();
    if (FUpdateCount != 0) return;
    // With no selection, only the focus cell at FRealRow and FRealCol is refreshed. With a
    // selection, the whole grid repaints.
    if (FSelLeft == -1)
        RefreshCell(FRealRow, FRealCol);
    else
        Invalidate();
}

void TCustomKivGrid::SetColumnTitleAlign(TAlignment Value) {
    // Only the value is stored; nothing is repainted here.
    if (Value != FColumnTitleAlign) FColumnTitleAlign = Value;
}

// ---- Form helpers ----

TCustomForm* ParentFormOf(TControl* Control) {
    // Walks up to the topmost parent and returns it only if it is a form. Otherwise it returns
    // null, even when a form sits lower in the chain.
    if (!Control) return nullptr;
    TControl* top = Control;
    while (top->GetParent()) top = top->GetParent();
    return dynamic_cast<TCustomForm*>(top);
}

bool CanFocusControl(TWinControl* Control) {
    TCustomForm* form = ParentFormOf(Control);
    // A control without a form, or the form itself, never counts as focusable here.
    if (!form || static_cast<TControl*>(form) == static_cast<TControl*>(Control)) return false;
    // While the form is loading, the control's own CanFocus check is skipped. Both the form and
    // the control must still be visible and enabled.
    if (!(form->GetComponentState() & csLoading) && !Control->CanFocus()) return false;
    return form->GetVisible() && form->GetEnabled() && Control->GetVisible() && Control->GetEnabled();
}

}  // namespace kiv
