// TKivPrint, the non-visual component that prints one grid: its published
// settings and their defaults, the bands and margins it owns, its link to
// the grid, and the "PrnD" record that keeps every setting in grid streams
// and in files of its own.
//
//   ---- Construction ----  defaults; the default printer's paper when there is one
//   ---- Printing ----      PrintReport, AsyncPrintReport (through the hidden window), ShowReport
//   ---- Printer ----       SetPrinter, GetSettings
//   ---- Grid link ----     SetKivGrid, Notification (free notification both ways)
//   ---- Settings ----      band and margin setters (copy, pagination stale)
//   ---- Neighbours ----    the flat indexes of a cell's four neighbours
//   ---- Cell queries ----  attributes of a cell on paper (KivPrintCells.cpp)
//   ---- Fonts ----         zoomed fonts, override fonts, text boxes (KivPrintText.cpp)
//   ---- Text on paper ----  the cell painters' text step (KivPrintCellText.cpp), value
//                           display (KivPrintNumbers.cpp), wrapped and vertical text
//                           (KivPrintTextLayouts.cpp), currency lines, column titles and
//                           radio items (KivPrintCurrency.cpp)
//   ---- Record ----        SaveToStream / LoadFromStream / SetVersion, files
//
// The record ("PrnD" record), little-endian, no length prefix:
//   "PrnD", int32 PageSize, PageWidth, PageHeight, margins Left, Top, Right,
//   Bottom, byte Orientation, the band records of ReportTitle, PageHeader,
//   PageFooter, Footer, Summary (ReportObj.h), int32 TitleRows, FooterRows,
//   bytes HorzAutoCenter, VertAutoCenter, ColorPrinter, text DocumentName,
//   bytes ShowProgress, ModalPreview, DisablePrint, int32 HorzSpaceToBreak,
//   VertSpaceToBreak, PageColumns, TitleColumns, FooterColumns, byte
//   DirectToPrinter, int32 PrintZoom, bytes PrintGridLine, AutoFillPageFooter.
// A record is read whole into a scratch copy before any setting changes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "grid/KivPageSource.h"
#include "model/CellData.h"
#include "model/FrameOffsets.h"
#include "platform/core/Classes.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/windows/WinTypes.h"
#include "printing/ReportObj.h"

namespace kiv {

class TCustomKivGrid;
class TCellInfo;
class TCanvas;
class TFont;
class TGraphic;
class TBitmap;
class TfrmPrnProgress;
class TKivStrings;
class TKivColumn;
class TWinControl;

// The override record the cell queries take; any TCellData will do.
class TPrintCellData : public TCellData {};

// The cell queries on paper whose last fallback is the column's value:
// X(result type, query name, TCellData member and cell/column getter).
#define KIV_PRINT_COLUMN_QUERIES(X)                            \
    X(TColor, CellBackColor, BackColor)                        \
    X(TColor, CellBiasColor, BiasColor)                        \
    X(TBiasDirection, CellBiasDirection, BiasDirection)        \
    X(TPenStyle, CellBiasStyle, BiasStyle)                     \
    X(int, CellBiasWidth, BiasWidth)                           \
    X(TBrushStyle, CellBrushStyle, BrushStyle)                 \
    X(int, CellDigits, Digits)                                 \
    X(TAlignment, CellHorAlignment, Alignment)                 \
    X(TVerAlignment, CellVerAlignment, VerAlignment)           \
    X(TAlignment, CellGraphicHorAlign, GraphicHorAlignment)    \
    X(TVerAlignment, CellGraphicVerAlign, GraphicVerAlignment) \
    X(Word, CellGraphicLMargin, GraphicLMargin)                \
    X(Word, CellGraphicTMargin, GraphicTMargin)                \
    X(Word, CellGraphicRMargin, GraphicRMargin)                \
    X(Word, CellGraphicBMargin, GraphicBMargin)                \
    X(Word, CellTextLMargin, TextLMargin)                      \
    X(Word, CellTextTMargin, TextTMargin)                      \
    X(Word, CellTextRMargin, TextRMargin)                      \
    X(Word, CellTextBMargin, TextBMargin)                      \
    X(bool, CellStretch, Stretch)                              \
    X(bool, CellStretchFine, StretchFine)                      \
    X(bool, CellTileGraphic, TileGraphic)                      \
    X(bool, CellTransparent, Transparent)                      \
    X(TColor, CellTransparentColor, TransparentColor)          \
    X(bool, CellThousandSeparators, ThousandSeparators)        \
    X(bool, CellTrimZero, TrimZero)                            \
    X(bool, CellShrinkToFit, ShrinkToFit)                      \
    X(bool, CellVerticalText, VerticalText)                    \
    X(int, CellVerticalTextSpace, VerticalTextSpace)           \
    X(bool, CellWordWrap, WordWrap)                            \
    X(int, CellFontAngle, FontAngle)                           \
    X(bool, CellPrintable, Printable)                          \
    X(bool, CellPrintCurrencyLine, PrintCurrencyLine)          \
    X(bool, CellShowCurrencyLine, ShowCurrencyLine)

// The cell queries whose last fallback is a fixed value (a position
// without a cell object has no frames and all its grid lines):
// X(result type, query name, member and cell getter, fixed value).
#define KIV_PRINT_FIXED_QUERIES(X)                                \
    X(bool, CellCtl3D, Ctl3D, false)                              \
    X(bool, CellLeftFrame, LeftFrame, false)                      \
    X(bool, CellTopFrame, TopFrame, false)                        \
    X(bool, CellRightFrame, RightFrame, false)                    \
    X(bool, CellBottomFrame, BottomFrame, false)                  \
    X(TColor, CellLeftFrameColor, LeftFrameColor, 0)              \
    X(TColor, CellTopFrameColor, TopFrameColor, 0)                \
    X(TColor, CellRightFrameColor, RightFrameColor, 0)            \
    X(TColor, CellBottomFrameColor, BottomFrameColor, 0)          \
    X(TPenStyle, CellLeftFrameStyle, LeftFrameStyle, psSolid)     \
    X(TPenStyle, CellTopFrameStyle, TopFrameStyle, psSolid)       \
    X(TPenStyle, CellRightFrameStyle, RightFrameStyle, psSolid)   \
    X(TPenStyle, CellBottomFrameStyle, BottomFrameStyle, psSolid) \
    X(int, CellLeftFrameWidth, LeftFrameWidth, 1)                 \
    X(int, CellTopFrameWidth, TopFrameWidth, 1)                   \
    X(int, CellRightFrameWidth, RightFrameWidth, 1)               \
    X(int, CellBottomFrameWidth, BottomFrameWidth, 1)

enum TPrinterOrientation { poPortrait, poLandscape };
enum TPrintPages { pgAll, pgOdd, pgEven };
enum TBandType {
    btReportTitle,
    btPageHeader,
    btPageHeaderLeft,
    btPageHeaderMiddle,
    btPageHeaderRight,
    btFooterLeft,
    btFooterMiddle,
    btFooterRight,
    btSummaryLeft,
    btSummaryMiddle,
    btSummaryRight,
    btPageFooterLeft,
    btPageFooterMiddle,
    btPageFooterRight
};

// The private messages of the print component's hidden window.
constexpr UINT KivPrintMessage = 1025;
constexpr UINT KivPreviewMessage = 1026;

// The version a component reads its record with until it is told the
// version of the enclosing stream.
constexpr int PrintRecordVersion = 14;

// Where a sheet of the whole report lies: its data record, its number within
// the record (from 1) and the record's sheet count.
struct TPageMapEntry {
    int Record = 0;
    int Sheet = 0;
    int Sheets = 0;
};

using TPrintTextEvent = std::function<void(TObject* Sender, int PageNo, WideString& Text)>;
using TPrintPageEvent = std::function<void(TObject* Sender, int PageNo, int PageCount)>;
using TPrintCellEvent = std::function<void(TObject* Sender, const TRect& CellArea)>;
using TGetRecordCountEvent = std::function<void(TObject* Sender, int& RecordCount)>;
using TPrintRecordEvent = std::function<void(TObject* Sender, int RecordIndex)>;
using TPrintUserControlEvent = std::function<void(TObject* Sender, TWinControl* AControl, bool& NeedPrint)>;
using TDrawTextBandEvent = std::function<void(TObject* Sender, TBandType BandType, TCanvas* Canvas,
                                              const WideString& Text, const TRect& Rect, bool& Handled)>;

// A band text's lines: split at line feeds, a carriage return before one
// dropped.
std::vector<WideString> PrintTextLines(const WideString& Text);

// Selects printer Index (-1: the default) with its driver's default device
// mode (none carried over from the printer chosen before).
void SelectPrinterWithDefaults(int Index);
// Titles the next printer document: DocumentName, else a new GUID.
void TitlePrintJob(const WideString& DocumentName);

class TKivPrint : public TComponent, public TKivPageSource, public TKivPrintSettings {
public:
    explicit TKivPrint(TComponent* AOwner);
    ~TKivPrint() override;

    // ---- Printing ----
    // Prints the report on the current printer (KivPrintJob.cpp).
    virtual void PrintReport() { _PrintReport(); }
    // Posts KivPrintMessage (both parameters 0) to the component's hidden
    // window and returns at once: the job runs when the message loop
    // delivers it, after the message being handled now.
    virtual void AsyncPrintReport();
    virtual void ShowReport() { _ShowReport(); }
    // The job: paper into the printer, a title, the document begun, the
    // pages printed (inside the progress form's loop with ShowProgress) and
    // the document ended, or aborted when the job failed or was stopped.
    // An exception before the pages print aborts the begun document and
    // propagates; Printing and Terminated are cleared on every exit.
    void _PrintReport();
    // The preview: the grid takes the print zoom, the pagination goes
    // stale, and a preview form owned by this component shows the report
    // (modally with ModalPreview) (KivPreview.cpp).
    void _ShowReport();
    // Prints the selected pages (range, parity, copies, collation); false
    // when an exception stopped it.  OnPrintFinish and OnPrintReport fire
    // on every exit.
    bool InternalPrint(bool Repaginate);
    // One sheet on the printer canvas, inside the margins (widened to the
    // printer's physical offsets); nothing outside 1..GetPageCount.
    void PrintPage(int Page, bool NewPage);
    // The progress form's callback once its modal loop runs.
    void BeforeModal(TObject* Sender);
    // Pushes the paper, source and orientation into the printer (nothing
    // while it prints or without a printer).
    void SettingPrinter();
    // Pagination stale; the paper into the printer unless it prints.
    void PrepareReport();
    // The progress form of the running job; nullptr between jobs.
    TfrmPrnProgress* GetProgressForm() const { return FProgressForm; }
    // A composite job lends its progress form to the report it prints;
    // Base is the number of pages its earlier reports have shown.
    void SetProgressForm(TfrmPrnProgress* Form, int Base = 0) {
        FProgressForm = Form;
        FProgressBase = Base;
    }

    // ---- Pagination (KivPrintPages.cpp) ----
    // Sheets of the whole report (all records); repaginates first while
    // the pagination is stale.
    int GetPageCount();
    // The printable area of one page column in grid print coordinates:
    // the paper less the margins and page gaps, the band heights taken off.
    TRect GetPrintArea();
    // Fills List with the page rectangles of the grid as it is now for the
    // area; answers the column pages, 0 without a grid or when stopped by
    // Terminated (the pagination then stays stale).
    int GetKivGridPages(std::vector<TRect>& List, const TRect& Area);
    // Loads the pages of the record that owns global sheet Sheet and turns
    // both arguments into the sheet within that record and its count.
    void InitRecord(int& Sheet, int& Count);
    // The physical page in screen pixels.
    int GetPageScreenWidth();
    int GetPageScreenHeight();
    // The cells a region of ExtentX x ExtentY at (OffsetX, OffsetY) in grid
    // print coordinates covers: first row as Left, first column as Top,
    // last row as Right and last column as Bottom.
    TRect CalPrintViewRegion(int ExtentX, int ExtentY, int OffsetX, int OffsetY);
    void Init() { FNeedPaginate = true; }
    // The factor frame widths are scaled by: a scale above 4 is divided by
    // 4 while printing straight to the printer.
    double Line_Scale(double Scale) const;
    // Band heights in screen pixels at the print zoom; 0 for a band without text.
    int GetTitleHeight();
    int GetPageHeaderHeight();
    int GetFooterHeight();
    int GetSummayHeight();
    int GetPageFooterHeight();
    // The height of Text's lines in Font (each line's height + 2).
    int GetTextHeight(const WideString& Text, const TFont* Font);
    int GetHorzPageCount() const { return FHorzPageCount; }
    int GetVertPageCount() const { return FVertPageCount; }
    int GetTotalPages() const { return FTotalPages; }
    int GetCurrentRecord() const { return FCurrentRecord; }
    // The page rectangles of the loaded record, and the repeated parts
    // (one per column page for rows, one per row page for columns).
    const std::vector<TRect>& GetPageList() const { return FPages; }
    const std::vector<TRect>& GetTitleRowRects() const { return FTitleRowRects; }
    const std::vector<TRect>& GetFooterRowRects() const { return FFooterRowRects; }
    const std::vector<TRect>& GetTitleColumnRects() const { return FTitleColumnRects; }
    const std::vector<TRect>& GetFooterColumnRects() const { return FFooterColumnRects; }
    // The entry of a global sheet (1-based); nullptr outside the report.
    const TPageMapEntry* GetPageMapEntry(int Sheet) const;
    bool GetPrinting() const { return FPrinting; }
    void SetPrinting(bool Value) { FPrinting = Value; }
    double GetScaleX() const { return FScaleX; }
    double GetScaleY() const { return FScaleY; }
    // The scale DrawPage composes at (the preview sets its own).
    void SetScaleX(double Value) { FScaleX = Value; }
    void SetScaleY(double Value) { FScaleY = Value; }

    // ---- Page composition (KivPrintPage.cpp) ----
    // Draws sheet Sheet (1-based) into Rect of Canvas; nothing and no event
    // for a sheet outside 1..GetPageCount.
    void DrawPage(int Sheet, TCanvas* Canvas, const TRect& Rect);
    // Text with the page macros replaced, case-sensitively.
    void ReplaceText(const WideString& Text, int PageNo, WideString& Result, int OwnerPage, int OwnerPages);

    // ---- Cell regions (KivPrintRegion.cpp) ----
    // Draws the cells of Page (grid print coordinates) into Area of Canvas,
    // clipped to the area grown by the line allowance; the clip comes back
    // on every exit.
    void CopyRect(TCanvas* Canvas, const TRect& Area, bool DrawBottomLine, int PageIndex, const TRect& Page);
    // The two passes over the cells of one page rectangle: contents, then
    // frames.  OriginX/Y is where the page's top-left corner lands.
    void DrawPrn(TCanvas* Canvas, int PageWidth, bool BlackWhite, double ScaleX, double ScaleY, int OriginX,
                 int OriginY, int OffsetX, int OffsetY, int PageHeight);
    // The range DrawPrn last drew: columns as Left and Right, rows as Top
    // and Bottom; the page rectangle CopyRect last stored.
    const TRect& GetPrintCellRange() const { return FPrintCellRange; }
    const TRect& GetCurrentPageRect() const { return FCurrentPageRect; }
    // ---- Cell painters (KivPrintRegion.cpp) ----
    // One cell (a covered one draws its merge master) or one position
    // without a cell object: background, background picture, OnDrawCell
    // through a metafile stretched onto the cell, 3-D face, picture, then
    // the text part.  Grid print coordinate x lands at
    // PrintToDevice(x, OffsetX, ScaleX, OriginX); Monochrome prints without
    // colour (no fills, no pictures, black lines).
    void DrawCell(TCanvas* Canvas, TCellInfo* Cell, int OffsetX, int OffsetY, int OriginX, int OriginY,
                  double ScaleX, double ScaleY, bool Monochrome);
    void DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int OffsetX, int OffsetY, int OriginX, int OriginY,
                       double ScaleX, double ScaleY, bool Monochrome);
    // R filled with Color, a white edge left and top, a grey one right and
    // bottom; pen and brush kept.
    static void Draw3DFace(TCanvas* Canvas, const TRect& R, TColor Color);
    // The background picture under Source (grid print coordinates of the
    // zoomed picture's plane) drawn into Dest (device); Graphic is W x H in
    // device pixels.  Not tiled, only the picture's own area exists and the
    // rest of Dest is filled with the brush.
    // ScaleX, ScaleY: device pixels per grid print unit, so that the
    // picture lands under the cell on a printer page as on the preview.
    static void DrawBackgroundPicture(bool Tile, TCanvas* Canvas, TGraphic* Graphic, int Width, int Height,
                                      const TRect& Source, const TRect& Dest, double ScaleX = 1.0,
                                      double ScaleY = 1.0);

    // ---- Cell frames (KivPrintFrames.cpp) ----
    // The lines of one cell (its whole merged range) or one position, drawn
    // over every content of the page.  The canvas pen is the same afterwards.
    void DrawCellFrame(TCanvas* Canvas, TCellInfo* Cell, int OffsetX, int OffsetY, int OriginX, int OriginY,
                       double ScaleX, double ScaleY, bool Monochrome);
    void DrawEmptyCellFrame(TCanvas* Canvas, int Row, int Col, int OffsetX, int OffsetY, int OriginX,
                            int OriginY, double ScaleX, double ScaleY, bool Monochrome);
    // The border of R (a cell or merged range in grid print coordinates,
    // master at Row, Col): each outer edge one segment per row or column of
    // the range, a switched-off line painted in the neighbour's background.
    // Nothing with PrintGridLine off or an empty R.
    void Rectangle(TCanvas* Canvas, const TRect& R, int Row, int Col, int OffsetX, int OffsetY, int OriginX,
                   int OriginY, double ScaleX, double ScaleY, bool Monochrome);
    // The same for a position without a cell object; TopLine and BottomLine
    // are the grid's verdicts (a group row may hide them).
    void RectangleEmptyCell(TCanvas* Canvas, const TRect& R, int Row, int Col, int OffsetX, int OffsetY,
                            int OriginX, int OriginY, double ScaleX, double ScaleY, bool Monochrome,
                            bool TopLine, bool BottomLine);
    // A Width x Height box placed in R by the two alignments; a centred box
    // larger than R starts at R's edge.
    static TRect GetDrawRect(const TRect& R, int Width, int Height, TAlignment HorzAlign,
                             TVerAlignment VertAlign);

    // ---- Junctions and neighbours (KivPrintFrames.cpp) ----
    // One side of a cell: P1 and P2 page-relative grid print points (P1 the
    // left or top end), Kind 1 left, 2 top, 3 right, 4 bottom; DX1..DY2 move
    // the ends in device pixels.  The canvas pen's width is scaled by
    // Line_Scale and its square ends are pulled in, so the line covers P1
    // to P2 on the device.
    void LineTo(TCanvas* Canvas, TPoint P1, TPoint P2, int Kind, int DevX, int DevY, double ScaleX,
                double ScaleY, int DX1, int DY1, int DX2, int DY2);
    // The crossing rule on the component's scales: the four arms of a
    // corner (left, up, right, down), an arm outside the drawn block being
    // OutsideArm.
    int Cross_LeftOff(const TFrameArm (&Arms)[4]) const;
    int Cross_RightOff(const TFrameArm (&Arms)[4]) const;
    int Cross_TopOff(const TFrameArm (&Arms)[4]) const;
    int Cross_BottomOff(const TFrameArm (&Arms)[4]) const;
    // Device-pixel offsets of a cell's eight line ends at its corners; the
    // own edges read CellData, the neighbours' their own overrides.
    int LeftLine_TopOff(int Row, int Col, TCellData* CellData);
    int LeftLine_BottomOff(int Row, int Col, TCellData* CellData);
    int TopLine_LeftOff(int Row, int Col, TCellData* CellData);
    int TopLine_RightOff(int Row, int Col, TCellData* CellData);
    int RightLine_TopOff(int Row, int Col, TCellData* CellData);
    int RightLine_BottomOff(int Row, int Col, TCellData* CellData);
    int BottomLine_LeftOff(int Row, int Col, TCellData* CellData);
    int BottomLine_RightOff(int Row, int Col, TCellData* CellData);
    // The block of cells the junctions treat as drawn (DrawPrn sets it):
    // columns as Left and Right, rows as Top and Bottom.
    void SetDrawnBlock(const TRect& Block) { FPrintCellRange = Block; }
    static int CalPenWidth(int Width) { return Width; }
    static int CalPenHeight(int Width) { return Width; }
    // Flat indexes (row * Cols + column) back to row and column; -1 for a
    // negative index or without columns.
    int GetRowByIndex(int Index) const;
    int GetColByIndex(int Index) const;
    // The cell object at a flat index, never created; nullptr for -1.
    TCellInfo* GetCell(int Index) const;
    // The cell objects beside a cell (past its merged span) or a position;
    // nullptr at the sheet's edge or where none exists.
    TCellInfo* GetLeftCell(TCellInfo* Cell) const;
    TCellInfo* GetLeftCell(int Row, int Col) const;
    TCellInfo* GetTopCell(TCellInfo* Cell) const;
    TCellInfo* GetTopCell(int Row, int Col) const;
    TCellInfo* GetRightCell(TCellInfo* Cell) const;
    TCellInfo* GetRightCell(int Row, int Col) const;
    TCellInfo* GetBottomCell(TCellInfo* Cell) const;
    TCellInfo* GetBottomCell(int Row, int Col) const;
    bool ErrorRow(int Row) const;
    bool ErrorCol(int Col) const;
    bool ErrorRowCol(int Row, int Col) const { return ErrorRow(Row) || ErrorCol(Col); }
    // Whether the cell left of (above) the position has the 3-D look.
    bool PrecedingCol3D(int Row, int Col);
    bool PrecedingRow3D(int Row, int Col);

    // ---- Pictures (KivPrintPictures.cpp) ----
    // The check box, radio items or picture of a cell; true when the cell is
    // finished (check box or radio items drawn).  A picture needs
    // ColorPrinter.
    bool DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, int OffX, int OffY, int DevX, int DevY, double ScaleX,
                     double ScaleY);
    // The same for a position without a cell object, from its column;
    // answers the position's cell type, HasDBGraphic set when a bound
    // field's picture was drawn.
    TCellType DrawEmptyCellGraphic(TCanvas* Canvas, int Row, int Col, int OffX, int OffY, int DevX, int DevY,
                                   double ScaleX, double ScaleY, bool& HasDBGraphic);
    // Graphic stretched into TileW x TileH tiles over the page-relative
    // rectangle R, cut at its edge.
    static void TileOnBitmap(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, int TileW, int TileH,
                             double ScaleX, double ScaleY, int DevX, int DevY);
    static void TileOnMetafile(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, int TileW, int TileH,
                               double ScaleX, double ScaleY, int DevX, int DevY);

    // The coordinate rule of every printed cell: a grid print coordinate
    // made page-relative (less Offset), scaled, rounded half away from zero,
    // moved to the origin.
    static int PrintToDevice(int Value, int Offset, double Scale, int Origin);
    static TRect PrintToDevice(const TRect& R, int OffsetX, int OffsetY, int OriginX, int OriginY,
                               double ScaleX, double ScaleY);
    // The grid's column titles in a row TitleHeight high (scaled) from R's
    // top-left, for the page whose columns run from grid print x = PageLeft
    // to PageRight: filled and outlined boxes (black lines and text, no fill
    // without ColorPrinter) with the titles' captions at the print zoom.
    void DrawColumnTitles(TCanvas* Canvas, const TRect& R, int PageLeft, int PageRight);
    // The item buttons of a radio-button cell in the device rectangle R, on
    // one line when they fit, else in columns; ItemIndex -1 selects none.
    // The caller clips to the cell.
    void DrawRadioButton(TCanvas* Canvas, const TRect& R, const TKivStrings* Items, int ItemIndex,
                         double ScaleX, double ScaleY);

    // ---- Text on paper (KivPrintNumbers.cpp, KivPrintTextLayouts.cpp, KivPrintCurrency.cpp) ----
    // Text rewritten for the value type as the screen shows it (money words,
    // Chinese dates, separators, fixed decimals, percentages, trimmed
    // zeros), except that a vtNegInt text stays as typed; vtChineseCurrency
    // is left alone.  Attributes come through the cell queries with the
    // drawing record.  A text that is no number reads as 0, in both forms.
    void AddThousandSept(TCellInfo* Cell, WideString& Text);
    void AddEmptyCellThousandSept(int Row, int Col, TKivColumn* Column, WideString& Text);
    // Text masked by the password character (one ANSI byte), one per UTF-16
    // code unit; nothing without one.
    void AddPassWord(TCellInfo* Cell, WideString& Text);
    void AddEmptyCellPassWord(TKivColumn* Column, WideString& Text);
    // Word-wrapped text in the cell's print rectangle less its text margins,
    // placed by the vertical alignment and clipped there; only for a cell
    // with AutoHeight or WordWrap.  The empty-cell form takes the prepared
    // text and print rectangle R (HAlign is not used: the queries and
    // OnGetAlignment decide).
    void DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, int OffX, int OffY, int DevX, int DevY, double ScaleX,
                      double ScaleY);
    void DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, TKivColumn* Column, const WideString& Text,
                               const TRect& R, TAlignment HAlign, int OffX, int OffY, int DevX, int DevY,
                               double ScaleX, double ScaleY);
    // Text set in columns read top to bottom inside R (page-relative), laid
    // out in screen pixels at the print zoom with the cell's font (the
    // grid's for the empty-cell form) and then scaled to the device:
    // columns 2 pixels apart, the last one centred, brackets and colons
    // turned by 270 degrees, VSpace between characters.
    void DrawVerticalText(int VSpace, TCanvas* Canvas, TCellInfo* Cell, const TRect& R,
                          const WideString& Text, TAlignment HAlign, TVerAlignment VAlign, int DevX, int DevY,
                          double ScaleX, double ScaleY);
    void DrawEmptyCellVerticalText(int VSpace, TCanvas* Canvas, const TRect& R, const WideString& Text,
                                   TAlignment HAlign, TVerAlignment VAlign, int DevX, int DevY, double ScaleX,
                                   double ScaleY);
    // An amount one digit per digit cell (CurrencyCellWidth at the print
    // zoom) leftwards from CellRect's right edge (page-relative grid print
    // coordinates), with separator lines when PrintLine holds (a "." where
    // the decimals end when it does not); TextRect (device) clips the text
    // and stops the lines, TextTop is the text's device top.
    void DrawCurrenyCell(bool PrintLine, TCanvas* Canvas, int DevX, int DevY, double ScaleX, double ScaleY,
                         const TRect& CellRect, const TRect& TextRect, int TextTop, TColor DecimalColor,
                         TColor ThousandColor, const WideString& Symbol, const WideString& Text, double Value,
                         char PasswordChar, bool ChineseCapital);

    // ---- Events ----
    TPrintTextEvent OnPrintText;
    // Asked before a user control or a chart prints; NeedPrint false leaves
    // it off the page.  OLE objects are not offered.
    TPrintUserControlEvent OnPrintUserControl;
    TPrintPageEvent OnBeforePrintPage;
    TPrintPageEvent OnAfterPrintPage;
    TPrintCellEvent OnPrintCell;
    TGetRecordCountEvent OnGetRecordCount;
    TPrintRecordEvent OnPrintRecord;
    TNotifyEvent OnPrintFinish;
    TDrawTextBandEvent OnDrawTextBand;
    TNotifyEvent OnPrintReport;

    // ---- Printer ----
    // Selects printer Index (-1: the default) with its driver's default
    // device mode.
    void SetPrinter(int Index);
    // Reads the current printer's paper code, size in millimetres, source
    // and orientation; without a device mode nothing changes.
    void GetSettings();

    // ---- Grid link ----
    TCustomKivGrid* GetKivGrid() const { return FKivGrid; }
    void SetKivGrid(TCustomKivGrid* Value);
    // No pages until pagination is built.
    int GetPagesRect(TObjList* PageList) override;

    // ---- Paper and margins ----
    int GetPageSize() const { return FPageSize; }
    void SetPageSize(int Value) { FPageSize = Value; }
    int GetPageWidth() const { return FPageWidth; }
    void SetPageWidth(int Value) { FPageWidth = Value; }
    int GetPageHeight() const { return FPageHeight; }
    void SetPageHeight(int Value) { FPageHeight = Value; }
    TPageMargins& GetPageMargins() { return FPageMargins; }
    const TPageMargins& GetPageMargins() const { return FPageMargins; }
    void SetPageMargins(const TPageMargins& Value);
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }

    // ---- Bands ----
    TTitleParams& GetReportTitle() { return FReportTitle; }
    const TTitleParams& GetReportTitle() const { return FReportTitle; }
    void SetTitle(const TTitleParams& Value);
    TPageHeaderParams& GetPageHeader() { return FPageHeader; }
    const TPageHeaderParams& GetPageHeader() const { return FPageHeader; }
    void SetPageHeader(const TPageHeaderParams& Value);
    TFooterParams& GetPageFooter() { return FPageFooter; }
    const TFooterParams& GetPageFooter() const { return FPageFooter; }
    void SetPageFooter(const TFooterParams& Value);
    TFooterParams& GetFooter() { return FFooter; }
    const TFooterParams& GetFooter() const { return FFooter; }
    void SetFooter(const TFooterParams& Value);
    TFooterParams& GetSummary() { return FSummary; }
    const TFooterParams& GetSummary() const { return FSummary; }
    void SetSummary(const TFooterParams& Value);

    // ---- Repeats, layout and options ----
    int GetTitleRows() const { return FTitleRows; }
    void SetTitleRows(int Value) { FTitleRows = Value; }
    int GetFooterRows() const { return FFooterRows; }
    void SetFooterRows(int Value) { FFooterRows = Value; }
    int GetTitleColumns() const { return FTitleColumns; }
    void SetTitleColumns(int Value) { FTitleColumns = Value; }
    int GetFooterColumns() const { return FFooterColumns; }
    void SetFooterColumns(int Value) { FFooterColumns = Value; }
    bool GetHorzAutoCenter() const { return FHorzAutoCenter; }
    void SetHorzAutoCenter(bool Value) { FHorzAutoCenter = Value; }
    bool GetVertAutoCenter() const { return FVertAutoCenter; }
    void SetVertAutoCenter(bool Value) { FVertAutoCenter = Value; }
    bool GetColorPrinter() const { return FColorPrinter; }
    void SetColorPrinter(bool Value) { FColorPrinter = Value; }
    const WideString& GetDocumentName() const { return FDocumentName; }
    void SetDocumentName(const WideString& Value) { FDocumentName = Value; }
    bool GetShowProgress() const { return FShowProgress; }
    void SetShowProgress(bool Value) { FShowProgress = Value; }
    bool GetModalPreview() const { return FModalPreview; }
    void SetModalPreview(bool Value) { FModalPreview = Value; }
    bool GetDisablePrint() const { return FDisablePrint; }
    void SetDisablePrint(bool Value) { FDisablePrint = Value; }
    int GetHorzSpaceToBreak() const { return FHorzSpaceToBreak; }
    void SetHorzSpaceToBreak(int Value) { FHorzSpaceToBreak = Value; }
    int GetVertSpaceToBreak() const { return FVertSpaceToBreak; }
    void SetVertSpaceToBreak(int Value) { FVertSpaceToBreak = Value; }
    int GetPageColumns() const { return FPageColumns; }
    void SetPageColumns(int Value) { FPageColumns = Value; }
    bool GetDirectToPrinter() const { return FDirectToPrinter; }
    void SetDirectToPrinter(bool Value) {
        if (Value != FDirectToPrinter) FDirectToPrinter = Value;
    }
    int GetPrintZoom() const { return FPrintZoom; }
    // Stores the zoom and passes it on to the bound grid.
    void SetPrintZoom(int Value);
    bool GetPrintGridLine() const { return FPrintGridLine; }
    void SetPrintGridLine(bool Value) { FPrintGridLine = Value; }
    bool GetAutoFillPageFooter() const { return FAutoFillPageFooter; }
    void SetAutoFillPageFooter(bool Value) { FAutoFillPageFooter = Value; }

    // ---- Job settings ----
    int Copies = 1;
    bool Collate = true;
    WideString PrintRange;  // page numbers and ranges; empty for every page
    TPrintPages PrintPages = pgAll;
    Word PaperSource = 0;
    bool Terminated = false;

    // ---- Neighbour indexes ----
    // The flat index (row * Cols + column) of the cell to the right, left,
    // below or above; -1 when that cell or the given row lies outside the
    // grid, or there is no grid.
    int RightCellIndex(int Row, int Col) const { return neighbourIndex(Row, Col, 0, 1); }
    int LeftCellIndex(int Row, int Col) const { return neighbourIndex(Row, Col, 0, -1); }
    int BottomCellIndex(int Row, int Col) const { return neighbourIndex(Row, Col, 1, 0); }
    int TopCellIndex(int Row, int Col) const { return neighbourIndex(Row, Col, -1, 0); }

    // ---- Cell attributes on paper ----
    // Each query resolves one attribute of (Row, Col): the override record
    // while the grid's OnGetCellData is assigned (without a record passed in,
    // the query record is cleared and the event filled it), then the cell
    // object, then the column or the fixed value.  A record passed in is
    // never written; no query creates a cell object.  They need a linked
    // grid (Exception without one).
#define KIV_PRINT_DECLARE_QUERY(Type, Query, ...) Type Query(int Row, int Col, TCellData* CellData = nullptr);
    KIV_PRINT_COLUMN_QUERIES(KIV_PRINT_DECLARE_QUERY)
    KIV_PRINT_FIXED_QUERIES(KIV_PRINT_DECLARE_QUERY)
#undef KIV_PRINT_DECLARE_QUERY
    // Grid lines: inside a merged area only the area's own edges have them,
    // whatever the override says; otherwise the rule above, fixed value on.
    bool CellLeftLine(int Row, int Col, TCellData* CellData = nullptr);
    bool CellTopLine(int Row, int Col, TCellData* CellData = nullptr);
    bool CellRightLine(int Row, int Col, TCellData* CellData = nullptr);
    bool CellBottomLine(int Row, int Col, TCellData* CellData = nullptr);
    // The background for the cell painters: the override's BackColor, else
    // the cell's back colour through OnDrawCellColor on data rows, else the
    // position's back colour.
    TColor GetCellDrawColor(int Row, int Col, TCellData* CellData = nullptr);
    // A screen length scaled by the grid's print zoom (truncated).
    int ZoomValue(int Value) const;
    // A scaled pen width, never below 1.
    static int Delta(double Value);

    // ---- Print fonts and text boxes ----
    // A new font handle like Font at Zoom percent of its height (halves away
    // from zero); the caller selects and deletes it.  Away from zoom 100 a
    // canvas font that is not TrueType gives character set 255; every face
    // here is TrueType, so the character set stays the font's own.
    static HFONT CreateZoomFont(TCanvas* Canvas, const TFont* Font, int Zoom);
    // The canvas font becomes Font with the record's assigned font members
    // over it, at the screen height of its size (unless printing), zoomed
    // by the grid's print zoom.
    void AssignFont(TCanvas* Canvas, const TFont* Font, TCellData* CellData);
    // The box Text occupies inside the cell rectangle R (R becomes it):
    // lines stacked, each turned by Angle degrees when it is not a multiple
    // of 360, placed by the two alignments; a centred box larger than the
    // cell starts at the cell's edge.
    static void GetTextRect(TCanvas* Canvas, const WideString& Text, TRect& R, TAlignment HorzAlign,
                            TVerAlignment VertAlign, int Angle);

    // The pagination is stale: the next print or preview recomputes it.
    bool GetNeedPaginate() const { return FNeedPaginate; }
    void SetNeedPaginate(bool Value) { FNeedPaginate = Value; }

    // ---- Record ----
    // Writes the "PrnD" record at the stream's position.
    void SaveToStream(TStream& Stream) const;
    // Reads a "PrnD" record.  Another tag is consumed and nothing changes.
    // A record that ends early or holds a malformed text or font record
    // raises EReadError, leaves every setting as it was and puts the stream
    // back where the record began.
    void LoadFromStream(TStream& Stream);
    // The version of the stream the next record is read from (the grid
    // stream's); the band unit's DataVersion follows it.
    void SetVersion(int Version) override;
    int GetVersion() const { return FVersion; }
    // The grid stream writes and reads the record through these.
    void SaveToStream(TStream* Stream) override { SaveToStream(*Stream); }
    void LoadFromStream(TStream* Stream) override { LoadFromStream(*Stream); }
    // Writes the record as a whole file by replace-by-rename: on failure it
    // raises EFCreateError and the old file stays.
    void SaveToFile(const WideString& FileName) const;
    // Reads the record from the file; a missing file changes nothing.
    void LoadFromFile(const WideString& FileName);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The hidden window's messages: KivPrintMessage prints, KivPreviewMessage
    // previews; every other message is ignored, not even passed on to the
    // default window procedure.
    void WndProc(TMessage& Message);

private:
    // One pagination of the grid as it is now into List; with Keep the
    // counts and the repeat lists become the component's.  Answers the
    // column pages, 0 when stopped.
    int paginateInto(const TRect& Area, std::vector<TRect>& List, bool Keep);
    // The band heights summed for the area: measured with Printing cleared.
    int bandsHeight();
    // AssignFont at the canvas's scale: the screen height times ScaleY,
    // whether or not the printer is printing.
    void assignPaperFont(TCanvas* Canvas, const TFont* Font, TCellData* CellData = nullptr);
    // The mapping a cell painter was given (its OffsetX/Y, OriginX/Y and
    // ScaleX/Y), handed on to its text step.
    struct TCellMapping {
        int OffsetX = 0, OffsetY = 0, OriginX = 0, OriginY = 0;
        double ScaleX = 1.0, ScaleY = 1.0;
        // A grid print rectangle made page-relative.
        TRect PageRelative(const TRect& R) const {
            return TRect{R.Left - OffsetX, R.Top - OffsetY, R.Right - OffsetX, R.Bottom - OffsetY};
        }
        // A page-relative coordinate or rectangle on the device.
        int X(int V) const { return PrintToDevice(V, 0, ScaleX, OriginX); }
        int Y(int V) const { return PrintToDevice(V, 0, ScaleY, OriginY); }
        TRect Device(const TRect& R) const { return TRect{X(R.Left), Y(R.Top), X(R.Right), Y(R.Bottom)}; }
    };
    // The text part of the two cell painters, run once background, 3-D face
    // and picture are done: PR is the cell's printed rectangle (grid print
    // coordinates, spanning its merge), R its device rectangle, IR the inner
    // rectangle inside its frames (grid print coordinates), TextBack the
    // colour behind the text (KivPrintCellText.cpp).
    void drawCellText(TCanvas* Canvas, TCellInfo* Cell, const TRect& PR, const TRect& R, const TRect& IR,
                      TColor TextBack, const TCellMapping& Map);
    void drawEmptyCellText(TCanvas* Canvas, int Row, int Col, const TRect& PR, const TRect& IR,
                           const TCellMapping& Map);
    WideString cellPaperText(TCellInfo* Cell);
    void drawBiasText(TCanvas* Canvas, TCellInfo* Cell, const TRect& PR, const TRect& R,
                      const TCellMapping& Map);
    void drawRichText(TCanvas* Canvas, TCellInfo* Cell, const TRect& PR, const TRect& TR, TColor TextBack,
                      const TCellMapping& Map);
    void placeText(TCanvas* Canvas, int Row, int Col, TCellInfo* Cell, const TRect& PR, const TRect& IR,
                   WideString Text, TAlignment HAlign, TVerAlignment VAlign, int Angle, char PasswordChar,
                   bool EmptyCurrencyLines, const TCellMapping& Map);
    // Word-wrapped Text in Box (grid print coordinates, the text margins
    // off) with Font and the record over it, placed by the alignments and
    // clipped there, broken into the lines the printer breaks it into
    // (KivPrintTextLayouts.cpp).
    void drawWrappedText(TCanvas* Canvas, const TFont* Font, const WideString& Text, const TRect& Box,
                         TAlignment HAlign, TVerAlignment VAlign, const TCellMapping& Map);
    // Vertical text in Font's columns (KivPrintTextLayouts.cpp).
    void drawVertical(int VSpace, TCanvas* Canvas, const TFont* Font, const TRect& R, const WideString& Text,
                      TAlignment HAlign, TVerAlignment VAlign, int DevX, int DevY, double ScaleX,
                      double ScaleY);
    // Draws one band text through OnPrintText, ReplaceText and OnDrawTextBand.
    void drawBandText(TCanvas* Canvas, TBandType Band, const WideString& Text, const TRect& R,
                      unsigned Format, int Sheet, int OwnerPage, int OwnerPages);
    // The objects anchored to the grid's cells over a region DrawPrn drew
    // (KivPrintObjects.cpp); the arguments are DrawPrn's.
    void drawCellObjects(TCanvas* Canvas, int PageWidth, double ScaleX, double ScaleY, int OriginX,
                         int OriginY, int OffsetX, int OffsetY, int PageHeight);
    // The sheet of fill rows: a hidden grid standing in for the bound one.
    void drawFillRows(TCanvas* Canvas, const TRect& Area, const TRect& Source, int Rows, int Index);
    int neighbourIndex(int Row, int Col, int RowStep, int ColStep) const;
    // The grid the cell queries read; raises Exception when none is linked.
    TCustomKivGrid& linkedGrid() const;
    // The override record of a query: nullptr while OnGetCellData is not
    // assigned; the record passed in; else Scratch cleared and filled by the event.
    TCellData* overrideFor(int Row, int Col, TCellData* CellData, TCellData& Scratch);
    // False when a cell object at (Row, Col) belongs to a merged area whose
    // edge on that side it is not on.
    bool onMergeEdge(int Row, int Col, int Side) const;

    TCustomKivGrid* FKivGrid = nullptr;
    int FPageSize = 9;
    int FPageWidth = 0;
    int FPageHeight = 0;
    TPageMargins FPageMargins;
    TPrinterOrientation FOrientation = poPortrait;
    TTitleParams FReportTitle;
    TPageHeaderParams FPageHeader;
    TFooterParams FPageFooter;
    TFooterParams FFooter;
    TFooterParams FSummary;
    int FTitleRows = 0;
    int FFooterRows = 0;
    int FTitleColumns = 0;
    int FFooterColumns = 0;
    bool FHorzAutoCenter = true;
    bool FVertAutoCenter = false;
    bool FColorPrinter = true;
    WideString FDocumentName;
    bool FShowProgress = true;
    bool FModalPreview = true;
    bool FDisablePrint = false;
    int FHorzSpaceToBreak = 200;
    int FVertSpaceToBreak = 200;
    int FPageColumns = 1;
    bool FDirectToPrinter = false;
    int FPrintZoom = 100;
    bool FPrintGridLine = true;
    bool FAutoFillPageFooter = false;

    // Scratch override records, reused for every cell: one for the cell
    // being drawn, one for draw colours, one for queries made without a record.
    TCellData FDrawRecord;
    TCellData FColorRecord;
    TCellData FQueryRecord;

    // The hidden window the private messages are posted to.
    HWND FWindow = nullptr;
    bool FNeedPaginate = true;
    bool FPrinting = false;
    double FScaleX = 1.0;
    double FScaleY = 1.0;

    // ---- Pagination state ----
    std::vector<TRect> FPages;
    std::vector<TRect> FTitleRowRects, FFooterRowRects, FTitleColumnRects, FFooterColumnRects;
    int FHorzPageCount = 0;
    int FVertPageCount = 0;
    int FTotalPages = 0;
    int FCurrentRecord = -1;
    std::vector<TPageMapEntry> FPageMap;  // index: global sheet - 1

    // ---- Drawing state ----
    // The edge value of one side at a crossing: OutsideArm beyond the drawn
    // block.
    TFrameArm edgeArm(TFrameSide Side, int Row, int Col, TCellData* CellData);
    int lineEnd(TLineEnd End, int Row, int Col, TCellData* CellData);
    // The erase colour of a switched-off side: the background of the
    // neighbour cell N, or of the position at flat index Index.
    TColor neighbourBack(TCellInfo* Neighbour, int Index, int Row, int Col, TCanvas* Canvas, bool KeepWidth);
    // The grid's background picture at the print zoom (rebuilt when the
    // picture or the zoom changes); nullptr without one.
    TBitmap* backgroundAt(int& Width, int& Height);
    // Step 6 of the cell painters on the device rectangle Fill; Bias is the
    // hatch colour.
    void paintCellBack(TCanvas* Canvas, int Row, int Col, const TRect& PR, const TRect& Fill, double ScaleX,
                       double ScaleY, TColor Bias);
    // OnDrawCell through a metafile stretched onto R (clipped to it with
    // Clip); answers Handled.
    bool drawCellEvent(TCanvas* Canvas, int Row, int Col, const TRect& PR, const TRect& R, const TFont* Font,
                       bool Monochrome, bool Clip);
    bool preceding3D(int Row, int Col);
    // The picture part shared by DrawGraphic and DrawEmptyCellGraphic.
    struct TPicturePart;
    bool drawPicturePart(TCanvas* Canvas, int Row, int Col, const TRect& Rect, const TPicturePart& What,
                         int DevX, int DevY, double ScaleX, double ScaleY, bool& HasDBGraphic);
    TRect FPrintCellRange{};
    TRect FCurrentPageRect{};
    TfrmPrnProgress* FProgressForm = nullptr;  // the running job's; owned by the job
    std::unique_ptr<TBitmap> FBackground;      // the zoomed background picture
    const TGraphic* FBackgroundSource = nullptr;
    int FBackgroundZoom = 0;
    int FProgressBase = 0;
    int FVersion = PrintRecordVersion;
};

}  // namespace kiv
