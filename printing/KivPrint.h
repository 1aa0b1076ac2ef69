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

#include <memory>

#include "grid/KivPageSource.h"
#include "model/CellData.h"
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

class TKivPrint : public TComponent, public TKivPageSource, public TKivPrintSettings {
public:
    explicit TKivPrint(TComponent* AOwner);
    ~TKivPrint() override;

    // ---- Printing ----
    // Print now and open the preview; they do nothing until pagination,
    // page drawing and the preview are built.
    virtual void PrintReport() { _PrintReport(); }
    // Posts KivPrintMessage (both parameters 0) to the component's hidden
    // window and returns at once: the job runs when the message loop
    // delivers it, after the message being handled now.
    virtual void AsyncPrintReport();
    virtual void ShowReport() { _ShowReport(); }
    void _PrintReport() {}
    void _ShowReport() {}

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
    void SetPageMargins(const TPageMargins& Value);
    TPrinterOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }

    // ---- Bands ----
    TTitleParams& GetReportTitle() { return FReportTitle; }
    void SetTitle(const TTitleParams& Value);
    TPageHeaderParams& GetPageHeader() { return FPageHeader; }
    void SetPageHeader(const TPageHeaderParams& Value);
    TFooterParams& GetPageFooter() { return FPageFooter; }
    void SetPageFooter(const TFooterParams& Value);
    TFooterParams& GetFooter() { return FFooter; }
    void SetFooter(const TFooterParams& Value);
    TFooterParams& GetSummary() { return FSummary; }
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
    void SetDirectToPrinter(bool Value) { FDirectToPrinter = Value; }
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
    double FScaleY = 1.0;
    int FVersion = PrintRecordVersion;
};

}  // namespace kiv
