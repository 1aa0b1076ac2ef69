// TfrmDesign, the grid designer form: a maximised modal form with its own
// design grid (KivGrid1), menus, two tool bars on a cool bar, the format tool
// bar and a floating inspector window of four pages.  The grid hands a copy
// of itself to it through TCustomKivGrid::DesignCells and takes the result
// back when the form closes with OK (internal mode); in file mode the form
// edits a grid file and the result survives only by saving it.
//
// The form is one class whose members are defined by topic:
//   DesignForm.cpp         construction: components, menus, tool bars, texts
//   DesignLife.cpp         modes, showing, OK/Cancel/closing, message box
//   DesignFormatBar.cpp    the format tool bar and the drop-down samples
//   DesignFileCommands.cpp files, Excel, page setup, printing, About
//   DesignEditCommands.cpp clipboard, merge, rows and columns, borders, objects
//   DesignCellPage.cpp     the Cell and Column pages of the inspector
//   DesignGridPage.cpp     the Grid and Report pages, expandable rows
// and each topic's members are declared in its section below.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "designer/DesignCatalogue.h"
#include "designer/DesignGridPage.h"
#include "designer/DesignScopes.h"
#include "grid/KivGrid.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TKivPrint;
class TKivFontDialog;
class TKivOpenDialog;
class TKivSaveDialog;
class TKivFlatEdit;
class TKivFlatComboBox;
class TKivFlatFontComboBox;
class TColorButton;
class TfrmInspForm;
class TInspector;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TCoolBar;
class TToolBar;
class TToolButton;
class TSpeedButton;
class TFont;
class TPanel;
class TLabel;
class TProgressBar;
class TCustomImageList;

class TfrmDesign : public TForm {
public:
    explicit TfrmDesign(TComponent* AOwner);
    ~TfrmDesign() override;

    // ---- state shared by every topic ----

    // True when the designer edits a grid of a form in place (its apply
    // command shows), false when it works on grid files alone.
    bool GetInternalDesign() const { return FInternalDesign; }
    const WideString& GetFileName() const { return FFileName; }
    void SetFileName(const WideString& Value) { FFileName = Value; }
    bool GetModified() const { return FModified; }
    // The design grid, owned by the form.
    TKivGrid* GetGrid() const { return KivGrid1; }

    // Told of every designer once it is shown modally, before its loop runs
    // (for tests, which close it with a modal result; unset in programs).
    static inline std::function<void(TfrmDesign& Designer)> OnDesignerShow;

    // The components, named as their fields (FindComponent finds them too).
    TKivGrid* KivGrid1 = nullptr;
    TKivPrint* FDesignPrint = nullptr;
    TfrmInspForm* FInspectorForm = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TCoolBar* CoolBar1 = nullptr;
    TToolBar* ToolBar1 = nullptr;  // upper tool bar
    TToolBar* ToolBar2 = nullptr;  // lower tool bar
    TCustomImageList* ImageList1 = nullptr;
    TPopupMenu* GridPopupMenu = nullptr;
    TPopupMenu* ppmInsertRow = nullptr;
    TPopupMenu* ppmAppendRow = nullptr;
    TPopupMenu* ppmInsertCol = nullptr;
    TPopupMenu* ppmAppendCol = nullptr;
    TPanel* Panel2 = nullptr;  // row-height and column-width panel
    TPanel* Panel3 = nullptr;  // format panel
    TLabel* lblRowHeight = nullptr;
    TLabel* lblColWidth = nullptr;
    TKivFlatEdit* edtRowHeight = nullptr;
    TKivFlatEdit* edtColWidth = nullptr;
    TKivFlatFontComboBox* edtFont = nullptr;
    TKivFlatComboBox* cbbFontSize = nullptr;
    TColorButton* FBackColorButton = nullptr;
    TColorButton* FFontColorButton = nullptr;
    TProgressBar* ProgressBar = nullptr;
    TPanel* Panel1 = nullptr;  // holds ProgressBar, after the Cancel button
    TKivFontDialog* FFontDialog = nullptr;
    TKivSaveDialog* FExportDialog = nullptr;
    TKivOpenDialog* FImportDialog = nullptr;
    TKivSaveDialog* FSaveGridDialog = nullptr;
    TKivOpenDialog* FOpenGridDialog = nullptr;
    // The stream-declared dialogs: only their filters are used.
    TKivSaveDialog* SaveGrid_ = nullptr;
    TKivOpenDialog* OpenGrid_ = nullptr;
    TKivOpenDialog* ImportDialog_ = nullptr;
    TKivSaveDialog* ExportDialog_ = nullptr;

    // Upper tool bar.
    TToolButton *btnFileNew = nullptr, *btnOpen = nullptr, *btnSave = nullptr;
    TToolButton *btnImport = nullptr, *btnExport = nullptr;
    TToolButton *btnCopy = nullptr, *btnPaste = nullptr;
    TToolButton *btnInsertRow = nullptr, *btnAppendRow = nullptr, *btnDelRow = nullptr;
    TToolButton *btnInsertCol = nullptr, *btnAppendCol = nullptr, *btnDelCol = nullptr;
    TToolButton *btnPageLine = nullptr, *btnShowPro = nullptr, *btnPrint = nullptr;
    TToolButton *btnOK = nullptr, *btnLineOK = nullptr, *btnCancel = nullptr;
    // Lower tool bar.
    TToolButton *btnMerge = nullptr, *btnAllFrame = nullptr, *btnFrame = nullptr, *btnNoFrame = nullptr;
    TToolButton *btnCellStyle = nullptr, *btnColumnStyle = nullptr;
    // The format panel's speed buttons: bold, italic and underline toggle
    // alone in their groups (4, 1, 2); the three alignments share group 3,
    // their Tag the TAlignment each stands for.
    TSpeedButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderLine = nullptr;
    TSpeedButton *btnLeftJustify = nullptr, *btnCenter = nullptr, *btnRightJustify = nullptr;

    // Main menu.
    TMenuItem *menFile = nullptr, *menFileNew = nullptr, *menOpen = nullptr, *menSave = nullptr,
              *menSaveAS = nullptr, *menImport = nullptr, *menExport = nullptr, *menPrintSetting = nullptr,
              *menPrint = nullptr, *menPreview = nullptr, *menGetSizeFromPrinter = nullptr, *menOK = nullptr,
              *menLineOK = nullptr, *menCancel = nullptr;
    TMenuItem *menEdit = nullptr, *menCopy = nullptr, *menCut = nullptr, *menPaste = nullptr,
              *menDeleteOle = nullptr, *menMerge = nullptr, *menUnMerge = nullptr, *menInsertRow = nullptr,
              *menAppendRow = nullptr, *menInsertCol = nullptr, *menAppendCol = nullptr,
              *menDeleteRow = nullptr, *menDeleteCol = nullptr, *menAllFrame = nullptr,
              *menOutFrame = nullptr, *menNonFrame = nullptr, *menCellStyle = nullptr,
              *menColumnStyle = nullptr;
    TMenuItem *menInsertARow = nullptr, *menInsertMoreRow = nullptr, *menInsertACol = nullptr,
              *menInsertMoreCol = nullptr, *menAddARow = nullptr, *menAddMoreRow = nullptr,
              *menAddACol = nullptr, *menAddMoreCol = nullptr;
    TMenuItem *menView = nullptr, *menInspector = nullptr, *menPageLine = nullptr;
    TMenuItem *menInsert = nullptr, *menInsertGraphic = nullptr, *menInsertOle = nullptr;
    TMenuItem *menHelp = nullptr, *menAbout = nullptr;
    // Items of the insert and append buttons' drop-down menus.
    TMenuItem *menInsertOneRow = nullptr, *menInsertRows = nullptr, *menInsertOneCol = nullptr,
              *menInsertCols = nullptr, *menAddOneRow = nullptr, *menAddRows = nullptr,
              *menAddOneCol = nullptr, *menAddCols = nullptr;

    // ---- construction (DesignForm.cpp) ----
public:
    // The form's creation handler (OnCreate): makes the design grid, the
    // print component, the dialogs, the format controls, the texts, the item
    // lists and the inspector window with its four pages.  The constructor
    // builds the menus, tool bars and panels first and then runs it once.
    void FormCreate(TObject* Sender);
    // The form's private messages: WM_USER+101 (CMLogin) and WM_USER+102
    // (CMPageLine).
    void Dispatch(TMessage& Message) override;

    // The form font's rule: the face Name; the size SizeText as an integer
    // (8 when it is no number); character set GB2312 for "宋体", else the
    // default one.
    static void SetDesignFont(TFont& Font, const WideString& Name, const WideString& SizeText);
    // Selects the line of Combo's list equal to Name, ignoring case, and
    // answers its index; -1 (no selection) when no line matches.
    static int SelectFontLine(TKivFlatFontComboBox& Combo, const WideString& Name);
    // The design grid's font name and size in the format panel's combo boxes
    // (the size as text even when it is not one of the list's sizes).
    void ShowGridFontInToolBar();

    static constexpr unsigned CM_LOGIN = 0x0400 + 101;
    static constexpr unsigned CM_PAGELINE = 0x0400 + 102;

private:
    void buildImages();
    void buildMenus();
    void buildToolBars();
    void buildPanels();
    void buildStreamDialogs();
    void setTexts();
    void setMenuCaptions();
    void layoutSizePanel();
    void buildInspectorWindow();
    TNotifyEvent designCallback(TDesignCallback Callback);
    // ---- end of construction ----

    // ---- life cycle (DesignLife.cpp) ----
public:
    void SetInternalDesign(bool Value);
    int MessageBox(const WideString& Text, const WideString& Caption, int Flags);
    void SetModifiedTrue();
    void FormShow(TObject* Sender);
    void CMLogin();
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void KivGrid1UpdateData(TObject* Sender, int Row, int Col);
    void OnFilteredEvent(TObject* Sender);
    void KivGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void InspectorFormHide(TObject* Sender);

private:
    // Gives the design grid's window the keyboard focus and CM_UIACTIVATE.
    // Commits the text of the design grid's open in-place editor.
    void commitDesignEditor();
    // The question before changes are lost: mrOk (applied, or saved in file
    // mode), mrCancel (dropped) or mrNone (stay open).
    TModalResult askToKeepChanges();
    // ---- end of life cycle ----

    // ---- format tool bar (DesignFormatBar.cpp) ----
public:
    void OnChangeEvent(TObject* Sender);
    void RichEditSelectionChange(TObject* Sender);
    void UpdateObject();
    // The tool bar shows a cell's font and alignment, or the open rich
    // editor's selection font with the cell's alignment; the form without
    // an argument shows the focus cell.
    void UpdateToolBarControl(TCellInfo* Cell);
    void UpdateToolBarControl();
    void OnTabChange(TObject* Sender);
    void OnInitData(TObject* Sender);
    void SetBackColorChange(TObject* Sender);
    void SetFontColorChange(TObject* Sender);
    void btnBoldClick(TObject* Sender);
    void btnItalicClick(TObject* Sender);
    void btnUnderLineClick(TObject* Sender);
    void btnLeftJustifyClick(TObject* Sender);
    void edtFontChange(TObject* Sender);
    void cbbFontSizeChange(TObject* Sender);
    void cbbFontSizeKeyPress(TObject* Sender, WideChar& Key);
    void edtRowHeightKeyPress(TObject* Sender, WideChar& Key);
    void edtColWidthKeyPress(TObject* Sender, WideChar& Key);
    void edtRowHeightChange(TObject* Sender);
    void edtColWidthChange(TObject* Sender);
    void OnGetItemHeight(TObject* Sender, const WideString& PropName, int& ItemHeight, int& ItemWidth);
    void OnDrawItem(TObject* Sender, TCanvas* Canvas, const WideString& PropName, TProp* P, int Index,
                    bool Focused, TRect& Rect, int& DrawWidth);
    // The rich editor's selection: each does nothing without an open editor.
    void SetFontBold(bool Value);
    void SetFontItalic(bool Value);
    void SetFontUnderLine(bool Value);
    void SetFontName(const WideString& Value);
    void SetFontSize(int Value);
    void SetFontColor(TColor Value);
    void SetAlignment(TAlignment Value);

private:
    // The open rich editor's selection attributes, taken when a colour
    // button is about to apply (not owned); see richAttributes.
    class TKivTextAttributes* FRichAttributes = nullptr;
    bool focusValid() const;
    // FRichAttributes while its editor is still open, else nullptr (and the
    // stale pointer is dropped).
    TKivTextAttributes* richAttributes();
    // Runs Rich (when set) and Cell on the focus cell and on every cell of
    // the selection, as one batch of the grid; nothing without a focus cell.
    void applyToCells(const std::function<void()>& Rich, const std::function<void(TCellInfo*)>& Cell);
    void setFontStyleBit(TFontStyles Bit, bool Down);
    // Applies a size edit's text to the focus row or column and the rows or
    // columns of the selection.
    void applySizeEdit(TKivFlatEdit* Edit, bool Rows);
    void sizeKeyPress(TKivFlatEdit* Edit, WideChar& Key);
    // The grid takes the keyboard focus back from a tool-bar control.
    // ---- end of format tool bar ----

    // ---- file commands (DesignFileCommands.cpp) ----
public:
    void menFileNewClick(TObject* Sender);
    void btnOpenClick(TObject* Sender);
    // Saves to FFileName (Save As when none is set); true when it saved.
    bool btnSaveClick(TObject* Sender);
    bool menSaveASClick(TObject* Sender);
    void btnImportClick(TObject* Sender);
    void btnExportClick(TObject* Sender);
    void menPrintSettingClick(TObject* Sender);
    void menPrintClick(TObject* Sender);
    void btnPrintClick(TObject* Sender);
    void menGetSizeFromPrinterClick(TObject* Sender);
    void menAboutClick(TObject* Sender);
    // The name Save As writes: ".kld" added when the file part (not a
    // folder) has no extension or ends with ".".
    static WideString FileNameWithExtension(const WideString& Name);
    // The name Export writes: ".xlsx" added unless it ends so in any case.
    static WideString WorkbookName(const WideString& Name);

private:
    // Gives the keyboard back to the design grid.
    void refocus();
    // Shown page lines are computed again for the current paper.
    void recomputePageLines();
    // The question before a modified design is replaced; false: keep it.
    bool askToSaveChanges();
    // Focus on cell 0, 0 and the Grid and Report pages reloaded.
    void reloadPagesAtOrigin();
    // ---- end of file commands ----

    // ---- edit commands (DesignEditCommands.cpp) ----
public:
    void InitPopupMenu();
    void CMPageLine();
    void btnCopyClick(TObject* Sender);
    void menCutClick(TObject* Sender);
    void btnPasteClick(TObject* Sender);
    void menDeleteOleClick(TObject* Sender);
    void btnMergeClick(TObject* Sender);
    void menUnMergeClick(TObject* Sender);
    void btnInsertRowClick(TObject* Sender);
    void menInsertRowsClick(TObject* Sender);
    void btnAppendRowClick(TObject* Sender);
    void menAddRowsClick(TObject* Sender);
    void btnDelRowClick(TObject* Sender);
    void btnInsertColClick(TObject* Sender);
    void menInsertColsClick(TObject* Sender);
    void btnAppendColClick(TObject* Sender);
    void menAddColsClick(TObject* Sender);
    void btnDelColClick(TObject* Sender);
    void btnAllFrameClick(TObject* Sender);
    void btnFrameClick(TObject* Sender);
    void btnNoFrameClick(TObject* Sender);
    void menCellStyleClick(TObject* Sender);
    void menColumnStyleClick(TObject* Sender);
    void menInsertGraphicClick(TObject* Sender);
    void menInsertOleClick(TObject* Sender);
    void menPageLineClick(TObject* Sender);
    void btnShowProClick(TObject* Sender);
    void menInspectorClick(TObject* Sender);

private:
    // The focus lies on a cell: RealRow and RealCol both 0 or more.
    // Writes the grid's Cols and Rows into the Grid page.
    void gridSizeRefresh();
    // The Cell and Column pages follow the focus cell.
    void cellRefresh();
    // Runs a command that adds rows or columns with their formats, then
    // refreshes the pages once, whatever the grid told meanwhile.
    void changeStrips(const std::function<void()>& Change);
    // Shows the count dialog; false unless it closed with OK.  Count is the
    // number typed, 1 when the text is no number.
    bool askInsertCount(int CaptionId, int LabelId, int& Count);
    // Deletes the selected rows (columns), or the focus row (column).
    void deleteStrips(bool Columns);
    // ---- end of edit commands ----

    // ---- cell and column pages (DesignCellPage.cpp) ----
public:
    void OnModify(int Index);
    void OnColumnModify(int Index);
    void KivGrid1AfterSelectCell(TObject* Sender, int Row, int Col);
    void SelFont(TObject* Sender);
    void SelGraphic(TObject* Sender);
    void SelItems(TObject* Sender);
    void SelMask(TObject* Sender);
    void SelCellFieldName(TObject* Sender);
    void SelFieldName(TObject* Sender);
    void SelColumnGraphic(TObject* Sender);
    void SelColumnItems(TObject* Sender);
    void SelColumnMask(TObject* Sender);
    void SelColumnTitleFont(TObject* Sender);
    // Setters with rules of their own (the dispatch tables name them; the
    // other keys are applied by the tables' setters in the page's form).
    void PasswordCharChange(const Variant& Value);
    void ColumnPasswordCharChange(const Variant& Value);
    void FieldNameChange(const Variant& Value);
    void ColumnNameChange(const Variant& Value);
    void ColumnTitleCaptionChange(const Variant& Value);
    void FormulaTypeChange(const Variant& Value);
    void ColumnValueCheckChange(const Variant& Value);
    void ColumnValueUnCheckChange(const Variant& Value);
    // Set while the Cell page's dispatcher runs.
    bool GetCellModifying() const { return FCellModifying; }

private:
    // Run Set on the focus cell and every cell of the selection (Batched:
    // inside one update batch of the design grid; ToolBar: the tool bar
    // follows the focus cell once it is set), or on the focus column and
    // every column of the selection.
    // (A template: the batched form runs Set on every cell of a selection
    // that may hold a million cells.)
    template <class Setter>
    void applyToCells(bool Batched, bool ToolBar, const Setter& Set);
    void applyToColumns(bool Batched, const std::function<void(TKivColumn&)>& Set);
    // The refresh's two page writers.
    void writeCellPage(const TCellInfo& Source);
    void writeColumnPage(const TKivColumn& Column);
    // The focus lies on a cell (RealRow and RealCol 0 or more).
    TKivColumn* focusColumn() const;
    TInspector* cellPage() const;
    TInspector* columnPage() const;
    // The grid takes the keyboard focus back after a dialog.
    void showCellInToolBar(TCellInfo* Cell);
    // The bound data set's field names into List (what was listed before a
    // failure stays); false without a data set.
    bool listFieldNames(TStrings* List) const;
    // ---- end of cell and column pages ----

    // ---- grid and report pages, expandable rows (DesignGridPage.cpp) ----
public:
    void OnGridModify(int Index);
    void OnReportModify(int Index);
    void UpdateGridProperty();
    void UpdateReportProperty();
    // Fills the paper list and FPaperCodes from the current printer.
    void GetSettings();
    void OnClickSetsPropEvent(TObject* Sender, int Index, const WideString& Name, TSetsState& State);
    void SelBackGroundGraphic(TObject* Sender);
    void SelGridFont(TObject* Sender);
    void SelScroll16Bitmap(TObject* Sender);
    void SelScroll18Bitmap(TObject* Sender);
    void SelReportTitleFont(TObject* Sender);
    void SelPageHeaderFont(TObject* Sender);
    void SelPageHeaderDetailFont(TObject* Sender);
    void SelPageFooterFont(TObject* Sender);
    void SelSummaryFont(TObject* Sender);
    void SelFooterFont(TObject* Sender);
    // The Grid page's setters with steps of their own: Cols and Rows ask
    // before the grid clears its contents; UnitType refreshes the pages.
    void GridColsChange(const Variant& Value);
    void GridRowsChange(const Variant& Value);
    void UnitTypeChange(const Variant& Value);
    // The paper code of each line of the paper list, in the list's order.
    const std::vector<int>& GetPaperCodes() const { return FPaperCodes; }

private:
    std::vector<int> FPaperCodes;
    // Applies the committed row Index of Page through its table to Item:
    // converts the value (a text the row cannot take changes nothing), marks
    // the design, applies the row and shows what Item took.
    template <class Target>
    void dispatchPageRow(TInspector* Page, int Index, std::span<const TDispatchRow<Target>> Table,
                         Target* Item);
    // The refresh of a page from Item, under the update guard.
    template <class Target>
    void writePageRows(TInspector* Page, std::span<const TDispatchRow<Target>> Table,
                       std::span<const char16_t* const> Order, const Target* Item);
    TInspector* gridPage() const;
    TInspector* reportPage() const;
    void askAndSetCount(const Variant& Value, bool Columns);
    // The font editor rows: the shared font dialog on Font, then the focus
    // back to the design grid.
    void editFont(TFont& Font);
    // The picture editor rows: a picture editor on Picture.
    void editPicture(TPicture& Picture);
    // ---- end of grid and report pages ----

protected:
    // True when the design grid's focus lies on a cell.
    bool focusOnCell() const { return KivGrid1->GetRealRow() >= 0 && KivGrid1->GetRealCol() >= 0; }
    // Gives the design grid's window the keyboard focus and activates it.
    void focusDesignGrid();
    // Runs Write with FUpdatingInspector raised, so what the designer writes
    // into its own pages reaches no dispatcher.
    template <class TWrite>
    void writingPages(TWrite&& Write) {
        TDesignFlag raised(FUpdatingInspector);
        Write();
    }

    // State of the form (cleared by the construction).
    WideString FFileName;
    bool FInternalDesign = false;
    bool FModified = false;
    bool FClosing = false;
    bool FUpdatingInspector = false;
    bool FCellModifying = false;
    bool FUpdatingSizeEdits = false;
    // The item lists of the enumerated rows (the paper list is filled by
    // GetSettings).
    std::unique_ptr<TDesignItemLists> FItemLists;
};

}  // namespace kiv
