// TKivPrint, the non-visual component that prints one grid: its published
// settings and their defaults, the bands and margins it owns, its link to
// the grid, and the "PrnD" record that keeps every setting in grid streams
// and in files of its own.
//
//   ---- Construction ----  defaults; the default printer's paper when there is one
//   ---- Grid link ----     SetKivGrid, Notification (free notification both ways)
//   ---- Settings ----      band and margin setters (copy, pagination stale)
//   ---- Neighbours ----    the flat indexes of a cell's four neighbours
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
#include "platform/core/Classes.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "printing/ReportObj.h"

namespace kiv {

class TCustomKivGrid;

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

// The version a component reads its record with until it is told the
// version of the enclosing stream.
constexpr int PrintRecordVersion = 14;

class TKivPrint : public TComponent, public TKivPageSource {
public:
    explicit TKivPrint(TComponent* AOwner);
    ~TKivPrint() override;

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
    void SetVersion(int Version);
    int GetVersion() const { return FVersion; }
    // Writes the record as a whole file by replace-by-rename: on failure it
    // raises EFCreateError and the old file stays.
    void SaveToFile(const WideString& FileName) const;
    // Reads the record from the file; a missing file changes nothing.
    void LoadFromFile(const WideString& FileName);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    int neighbourIndex(int Row, int Col, int RowStep, int ColStep) const;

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

    bool FNeedPaginate = true;
    int FVersion = PrintRecordVersion;
};

}  // namespace kiv
