// The cell and column format dialog (TfrmEntityStyle) and its border preview
// line (TLine).
//
// The dialog edits, on seven pages, how a cell looks and behaves: number
// class, alignment and margins, font, grid lines and frames, back colour and
// brush, editor type, protection.  It is built in code; every control keeps
// the name it is found by (FindComponent(u"lstClass")) and, like its
// handlers, is a public member.
//
//   EntityStyleForm.cpp   construction, the two loaders (SetCell, SetColumn)
//                         and the write-back (btnOKClick, SetDataToCell,
//                         SetDataToColumn)
//   EntityStylePages.cpp  what happens inside the pages while the user edits:
//                         number sample, font lists and sample, owner-drawn
//                         lists, palette, border previews, cell-type examples
//
// Logic that needs no window (the number sample, the hit zones of the border
// diagrams, colour texts) is in free functions below, so tests read it as
// tables.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "grid/GridTypes.h"
#include "model/ModelTypes.h"
#include "platform/controls/ButtonControls.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/DateTimePicker.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Notebook.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/UpDown.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TCellInfo;
class TCustomKivGrid;
class TKivColorDialog;
class TKivColumn;

// ---- Logic without a window ----

// The sample of the number page for a lstClass index (2..7; other indices
// give ""): integer classes show "12345" ("-12345" for index 4), float
// classes "12345.200" ("-12345.200" for index 7) widened to Digits decimals,
// formatted with the thousands and trim flags.  With 0 digits the float
// sample has no trailing ".".
WideString FormatClassExample(int ClassIndex, int Digits, bool Thousands, bool TrimZero);

// The lstClass index of a value type (-1 when the list has none) and back.
int ClassIndexOfValueType(TValueType Value);
std::optional<TValueType> ValueTypeOfClassIndex(int Index);

// A colour as the colour lists write it: its name in the shared colour-name
// table, else "$" and eight hexadecimal digits ($00BBGGRR).
WideString ColorToText(TColor Value);
// The colour a list text names (a table name or an integer literal); raises
// EConvertError for any other text.
TColor TextToColor(const WideString& Text);

// The four sides of a border diagram, in the order a click tests them.
enum class TDiagramSide { Left, Right, Top, Bottom };
struct TDiagramPreview {
    TDiagramSide Side;
    TRect Bounds;  // the side's preview in the diagram's coordinates
};
// The first side (left, right, top, bottom) whose zone holds the click, or
// nothing.  Left: within the preview's rows and 0 <= x <= P.x + 10; right:
// within its rows and P.x - 10 <= x <= P.x + 10; top and bottom alike on the
// other axis (P is the preview's top-left corner; edges included).
std::optional<TDiagramSide> DiagramSideAt(const std::array<TDiagramPreview, 4>& Previews, TPoint Click);

// ---- TLine ----

enum TLineShape { lsLeftLine, lsTopLine };

// One border side drawn as a preview: up to three rows (lsTopLine) or columns
// (lsLeftLine) of a one-pixel pen over a solid background.  The thickness of
// the side is the control's height (lsTopLine) or width (lsLeftLine).
class TLine : public TGraphicControl {
public:
    explicit TLine(TComponent* AOwner);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TLineShape GetLineShape() const { return FLineShape; }
    void SetLineShape(TLineShape Value);
    TColor GetBrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor Value);
    // Height for lsTopLine, width for lsLeftLine.
    int Thickness() const { return FLineShape == lsTopLine ? GetHeight() : GetWidth(); }

protected:
    void Paint() override;

private:
    TColor FColor = 0;
    TPenStyle FStyle = psSolid;
    TLineShape FLineShape = lsLeftLine;
    TColor FBrushColor = clBtnFace;
};

// ---- TfrmEntityStyle ----

class TfrmEntityStyle : public TForm {
public:
    explicit TfrmEntityStyle(TComponent* AOwner);
    ~TfrmEntityStyle() override;

    // ---- Loading and writing back ----
    // Cell mode: loads every page from the cell at (ARow, ACol), or from a
    // scratch cell answering that position's defaults when none exists (no
    // cell is made).  Row or column -1 loads nothing.
    void SetCell(int ARow, int ACol, TCustomKivGrid* AGrid);
    // Column mode: loads from the column's defaults; the border page is
    // disabled and the font page is not written back.
    void SetColumn(TKivColumn* AColumn, TCustomKivGrid* AGrid);
    // Checks what can fail, writes the selection (or the loaded cell or
    // column) and closes with mrOk.  A font size that is no whole number
    // raises EConvertError with nothing written and the dialog open.
    void btnOKClick(TObject* Sender);
    // Every control's value into one cell or column; nullptr does nothing.
    void SetDataToCell(TCellInfo* ACell);
    void SetDataToColumn(TKivColumn* AColumn);
    // The four frame previews from a cell and back into one.
    void SetCellFrame(TCellInfo* ACell);
    void SetFrameToCell(TCellInfo* ACell);

    int GetLoadedRow() const { return FRow; }
    int GetLoadedCol() const { return FCol; }
    TKivColumn* GetLoadedColumn() const { return FColumn; }
    TCustomKivGrid* GetGrid() const { return FGrid; }
    // The loaded value type (cell type) has no item in its list and the user
    // has not picked one: the write-back leaves it alone.
    bool GetKeepValueType() const { return FKeepValueType; }
    bool GetKeepCellType() const { return FKeepCellType; }

    // ---- Controls ----
    TPageControl* PageControl1;
    TTabSheet* tbsNumber;
    TTabSheet* tbsAlign;
    TTabSheet* tbsFont;
    TTabSheet* tbsFrame;
    TTabSheet* tbsPattern;
    TTabSheet* tbsCellType;
    TTabSheet* tbsProtect;
    TButton* btnOK;
    TButton* btnCancel;

    // Number
    TLabel* lblClassType;
    TListBox* lstClass;
    TGroupBox* gbxClassExample;
    TLabel* lblClassExample;
    TImage* imgCurrency;
    TNotebook* nbkClass;
    TCheckBox* chkThousandSept;
    TLabel* lblDigits;
    TEdit* edtDigits;
    TUpDown* udDigits;
    TCheckBox* chkFloatThousand;
    TCheckBox* chkTrimZero;

    // Alignment
    TGroupBox* gbxTextAlign;
    TGroupBox* gbxTextControl;
    TGroupBox* gbxGraphAlign;
    TGroupBox* gbxGraphControl;
    TLabel* lblTextHorzAlign;
    TLabel* lblTextVertAlign;
    TLabel* lblGraphHorzAlign;
    TLabel* lblGraphVertAlign;
    TComboBox* cbbTextHorzAlign;
    TComboBox* cbbTextVertAlign;
    TComboBox* cbbGraphHorzAlign;
    TComboBox* cbbGraphVertAlign;
    TLabel* lblTextLMargin;
    TLabel* lblTextRMargin;
    TLabel* lblTextTMargin;
    TLabel* lblTextBMargin;
    TLabel* lblGraphLMargin;
    TLabel* lblGraphRMargin;
    TLabel* lblGraphTMargin;
    TLabel* lblGraphBMargin;
    TEdit* edtTextLMargin;
    TEdit* edtTextRMargin;
    TEdit* edtTextTMargin;
    TEdit* edtTextBMargin;
    TEdit* edtGraphLMargin;
    TEdit* edtGraphRMargin;
    TEdit* edtGraphTMargin;
    TEdit* edtGraphBMargin;
    TUpDown* udTextLMargin;
    TUpDown* udTextRMargin;
    TUpDown* udTextTMargin;
    TUpDown* udTextBMargin;
    TUpDown* udGraphLMargin;
    TUpDown* udGraphRMargin;
    TUpDown* udGraphTMargin;
    TUpDown* udGraphBMargin;
    TCheckBox* chkWordWrap;
    TCheckBox* chkVerticalText;
    TCheckBox* chkScaleFont;

    // Font
    TLabel* lblFontName;
    TEdit* edtFontName;
    TListBox* lstFontName;
    TLabel* lblFontStyle;
    TEdit* edtFontStyle;
    TListBox* lstFontStyle;
    TLabel* lblFontSize;
    TEdit* edtFontSize;
    TListBox* lstFontSize;
    TGroupBox* gbxFontEffect;
    TCheckBox* chkStrikeOut;
    TCheckBox* chkUnderline;
    TLabel* lblFontColor;
    TComboBox* cbbFontColor;
    TGroupBox* gbxFontExample;
    TPanel* pnlFontExample;
    TLabel* lblFontCharset;
    TComboBox* cbbFontCharset;

    // Borders
    TLabel* lblLine;
    TImage* imgLine;
    TLabel* lblFrame;
    TImage* imgFrame;
    TSpeedButton* btnAllLine;
    TSpeedButton* btnTopLine;
    TSpeedButton* btnBottomLine;
    TSpeedButton* btnLeftLine;
    TSpeedButton* btnRightLine;
    TSpeedButton* btnLineNone;
    TSpeedButton* btnAllFrame;
    TSpeedButton* btnTopFrame;
    TSpeedButton* btnBottomFrame;
    TSpeedButton* btnLeftFrame;
    TSpeedButton* btnRightFrame;
    TSpeedButton* btnFrameNone;
    // Hidden placeholders the previews are placed over.
    TShape* TopFrame1;
    TShape* LeftFrame1;
    TShape* BottomFrame1;
    TShape* RightFrame1;
    TShape* TopLine1;
    TShape* LeftLine1;
    TShape* BottomLine1;
    TShape* RightLine1;
    TLabel* lblFrameStyle;
    TComboBox* cbbFrameStyle;
    TLabel* lblFrameWidth;
    TEdit* edtFrameWidth;
    TUpDown* udFrameWidth;
    TLabel* lblFrameColor;
    TComboBox* cbbFrameColor;
    // The eight previews: the dialog's whole border state.
    TLine* TopFrame;
    TLine* LeftFrame;
    TLine* BottomFrame;
    TLine* RightFrame;
    TLine* TopLine;
    TLine* LeftLine;
    TLine* BottomLine;
    TLine* RightLine;

    // Pattern
    TLabel* lblBackColor;
    TLabel* lblPaletteColor;
    std::array<TSpeedButton*, 40> ColorButtons{};  // btnColor1 .. btnColor40, row by row
    TSpeedButton* btnCustom;
    TLabel* lblBrushStyle;
    TComboBox* cbbBrushStyle;

    // Cell type
    TLabel* lblCellType;
    TListBox* lstCellType;
    TGroupBox* gbxInputExample;
    TEdit* edtInputNormal;
    TComboBox* cbbInputCombo;
    TImage* btnInputButton;
    TCheckBox* chkInputCheckBox;
    TDateTimePicker* dtInputDate;
    TImage* imgRTF;
    TRadioButton* rdbInputRadio;
    TEdit* btnInputSpin;
    TUpDown* InputSpin;
    TLabel* lblInputLink;
    TLabel* lblStep;
    TEdit* edtStep;

    // Protection
    TCheckBox* chkFixCell;
    TCheckBox* chkReadOnly;
    TCheckBox* chkDirectInput;
    TCheckBox* chkPrintable;

    TKivColorDialog* ColorDialog1;

    // ---- Handlers (EntityStylePages.cpp) ----
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormShow(TObject* Sender);
    void WMShowed(TMessage& Message);
    void lstClassClick(TObject* Sender);
    void chkThousandSeptClick(TObject* Sender);
    void GetClassExample();
    void lstFontNameDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void lstFontNameClick(TObject* Sender);
    void lstFontSizeClick(TObject* Sender);
    void lstFontStyleClick(TObject* Sender);
    void cbbFontCharsetChange(TObject* Sender);
    void chkStrikeOutClick(TObject* Sender);
    void chkUnderlineClick(TObject* Sender);
    void cbbFontColorDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void cbbFontColorChange(TObject* Sender);
    void edtFontNameChange(TObject* Sender);
    void edtFontStyleChange(TObject* Sender);
    void edtFontSizeChange(TObject* Sender);
    void cbbFrameStyleDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void cbbBrushStyleDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void imgLineMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgFrameMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LeftLine1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnAllLineClick(TObject* Sender);
    void btnTopLineClick(TObject* Sender);
    void btnBottomLineClick(TObject* Sender);
    void btnLeftLineClick(TObject* Sender);
    void btnRightLineClick(TObject* Sender);
    void btnLineNoneClick(TObject* Sender);
    void btnAllFrameClick(TObject* Sender);
    void btnTopFrameClick(TObject* Sender);
    void btnBottomFrameClick(TObject* Sender);
    void btnLeftFrameClick(TObject* Sender);
    void btnRightFrameClick(TObject* Sender);
    void btnFrameNoneClick(TObject* Sender);
    void btnCustomMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnCustomClick(TObject* Sender);
    void lstCellTypeClick(TObject* Sender);
    void lblInputLinkClick(TObject* Sender);
    void chkWordWrapClick(TObject* Sender);
    void chkVerticalTextClick(TObject* Sender);
    void chkScaleFontClick(TObject* Sender);

    // ---- Page operations ----
    // Shows a frame preview with the current width (height when Horizontal),
    // style and colour.
    void SetFrameVisible(TLine* Line, bool Horizontal);
    // A hidden side first takes the current width, style and colour; then
    // its visibility flips.
    void InvertFrameVisible(TLine* Line, bool Horizontal);
    // Presses the first speed button of the pattern page other than Except
    // whose glyph shows Color at (2, 2); false when none does.
    bool SetColorBtnDown(TColor Color, TSpeedButton* Except);
    // Paints Color into the custom button's glyph and presses it.
    void SetCustomColor(TColor Color);
    // Presses again the first button recorded down by btnCustomMouseDown.
    void SetLastColorBtnDown();
    // The position an up-down's edit shows: what the user typed counts, as
    // the system control reads its buddy; the kept position when the text
    // is no number.
    static int UpDownPosition(TUpDown* U);
    // The colour of a speed button: its glyph at (2, 2).
    static TColor ButtonColor(const TSpeedButton* Button);
    // The colour of the first pressed button of the pattern page.
    TColor PressedColor() const;
    // The sizes and scripts of a face (refilled on each font-name click).
    void FillFontSizes(const WideString& Face);
    void FillFontScripts(const WideString& Face);
    // The sample panel's font.
    TFont* SampleFont() const { return pnlFontExample->GetFont(); }

    void Dispatch(TMessage& Message) override;

private:
    // The speed buttons of the pattern page in the page's order.
    std::array<TSpeedButton*, 41> patternButtons() const;
    void buildNumberPage();
    void buildAlignPage();
    void buildFontPage();
    void buildFramePage();
    void buildPatternPage();
    void buildCellTypePage();
    void buildProtectPage();
    void fillFontNames();
    // Steps shared by both loaders: number class to text control.
    void loadNumberAndAlign(TValueType ValueType, bool Thousands, int Digits, bool TrimZero,
                            const std::array<int, 4>& Alignments, const std::array<int, 8>& Margins,
                            bool WordWrap, bool VerticalText, bool ShrinkToFit);
    void loadFont(TFont* Font);
    void loadPatternTypeProtect(TColor BackColor, TBrushStyle BrushStyle, TCellType CellType, Extended Step,
                                const std::array<bool, 4>& Protect);
    // Selects the item of List equal to Text (none when none is) and
    // scrolls it into view.
    static void selectEqual(TListBox* List, const WideString& Text);
    void textControlClick(TCheckBox* Clicked);

    int FRow = -1;
    int FCol = -1;
    TKivColumn* FColumn = nullptr;
    TCustomKivGrid* FGrid = nullptr;
    std::unique_ptr<TBitmap> FTrueTypeBmp;
    bool FTextControlGuard = false;
    bool FKeepValueType = false;
    bool FKeepCellType = false;
    std::array<bool, 41> FDownBeforeCustom{};
    bool FShowedPosted = false;
};

}  // namespace kiv
