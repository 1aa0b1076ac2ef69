// TKivPrint: construction, the grid link, the settings setters and the
// "PrnD" record (layout in KivPrint.h).
//
//   ---- Construction ----  constructor, destructor
//   ---- Printing ----      AsyncPrintReport, the hidden window's WndProc
//   ---- Printer ----       SetPrinter, GetSettings
//   ---- Grid link ----     SetKivGrid, Notification, GetPagesRect
//   ---- Settings ----      band and margin setters, SetPrintZoom
//   ---- Neighbours ----    RightCellIndex and the other three
//   ---- Record ----        SaveToStream, LoadFromStream, SetVersion, files
#include "printing/KivPrint.h"

#include <array>
#include <cstring>

#include "grid/KivGrid.h"
#include "model/Messages.h"
#include "model/StreamUtils.h"
#include "platform/core/Files.h"
#include "platform/graphics/Bitmap.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/UtilityWindow.h"

namespace kiv {

namespace {

// The four bytes that open every record; LoadFromStream reads nothing more when a stream starts
// with anything else.
constexpr std::array<char, 4> RecordTag{'P', 'r', 'n', 'D'};

// Raised while a record is read; LoadFromStream catches it, moves the stream back to where the
// record began, and throws it on.
[[noreturn]] void invalidData() { throw EReadError(LoadResString(SInvalidDataType)); }

// Integers are written as Integer and flags as a single byte of 1 or 0. readBool takes any nonzero
// byte as true, so the writers and readers must stay in step, value for value.
void writeInt(TStream& Stream, int Value) { Stream.WriteValue<Integer>(Value); }
void writeBool(TStream& Stream, bool Value) { Stream.WriteValue<Byte>(Value ? 1 : 0); }
int readInt(TStream& Stream) { return Stream.ReadValue<Integer>(); }
bool readBool(TStream& Stream) { return Stream.ReadValue<Byte>() != 0; }

}  // namespace

// ---- Construction ----

TKivPrint::TKivPrint(TComponent* AOwner) : TComponent(AOwner) {
    // The report title is bold by default; a loaded record or SetTitle replaces the whole title,
    // font included.
    FReportTitle.GetFont().SetStyle(fsBold);
    // The default printer with its driver's defaults, and its paper.
    if (Printer()->PrinterCount() > 0) {
        // This step runs only when a printer exists. Index -1 is passed to
        // SelectPrinterWithDefaults, and GetSettings then copies that printer's paper, source and
        // orientation into the fields. With no printer, the page fields keep their initial values.
        SetPrinter(-1);
        GetSettings();
    }
    // Last, so a constructor that fails leaves no window behind.
    FWindow = AllocateHWnd([this](TMessage& Message) { WndProc(Message); });
}

// The grid is unlinked before anything the component owns goes, so it can
// never reach a half-destroyed print component.
TKivPrint::~TKivPrint() {
    SetKivGrid(nullptr);
    DeallocateHWnd(FWindow);
}

// ---- Printing ----

void TKivPrint::AsyncPrintReport() { PostMessage(FWindow, KivPrintMessage, 0, 0); }

// Handles the messages posted to the hidden window, so a print or preview started by
// AsyncPrintReport runs later from the message loop, after the caller has returned. Other messages
// get no handling here.
void TKivPrint::WndProc(TMessage& Message) {
    if (Message.Msg == KivPrintMessage)
        _PrintReport();
    else if (Message.Msg == KivPreviewMessage)
        _ShowReport();
}

// ---- Printer ----

void SelectPrinterWithDefaults(int Index) {
    // Selects the printer by index, reads back its device, driver and port, and sets that same
    // printer again with no device mode.
    TPrinter* printer = Printer();
    printer->SetPrinterIndex(Index);
    WideString device, driver, port;
    HGLOBAL devMode = nullptr;
    printer->GetPrinter(device, driver, port, devMode);
    printer->SetPrinter(device, driver, port, nullptr);
}

// An empty document name is replaced by a freshly created GUID string, so each such job still gets
// a non-empty title that differs from call to call.
void TitlePrintJob(const WideString& DocumentName) {
    if (!DocumentName.empty()) {
        Printer()->SetTitle(DocumentName);
        return;
    }
    TGUID guid{};
    CreateGUID(guid);
    Printer()->SetTitle(GUIDToString(guid));
}

void TKivPrint::SetPrinter(int Index) { SelectPrinterWithDefaults(Index); }

// Copies the paper code, paper source and orientation from the printer's device mode, and converts
// the printable size from pixels to millimetres as pixels / dots per inch * 25.4, rounded half
// away from zero. For example, 4960 pixels at 600 dpi gives 209.97, which rounds to 210. If there
// is no printer, no device mode, or the lock fails, nothing is changed.
void TKivPrint::GetSettings() {
    TPrinter* printer = Printer();
    if (printer->PrinterCount() == 0) return;
    WideString device, driver, port;
    HGLOBAL devMode = nullptr;
    printer->GetPrinter(device, driver, port, devMode);
    // A driver may hand its device mode out only when asked again.
    if (!devMode) printer->GetPrinter(device, driver, port, devMode);
    if (!devMode) return;
    const auto* mode = static_cast<const DEVMODE*>(GlobalLock(devMode));
    if (!mode) return;
    const int paperCode = mode->dmPaperSize;
    const Word source = static_cast<Word>(mode->dmDefaultSource);
    // DEVMODE orientation 1 is portrait; any other value is stored as landscape.
    const bool portrait = mode->dmOrientation == 1;
    // The values were copied out first, so the mode is unlocked before the printer's DC is used.
    GlobalUnlock(devMode);
    HDC dc = ConvertDC();
    FPageSize = paperCode;
    FPageWidth =
        static_cast<int>(RoundHalfAway(static_cast<Extended>(PrinterWidth()) / HPointsPerInch(dc) * 25.4L));
    FPageHeight =
        static_cast<int>(RoundHalfAway(static_cast<Extended>(PrinterHeight()) / VPointsPerInch(dc) * 25.4L));
    PaperSource = source;
    FOrientation = portrait ? poPortrait : poLandscape;
}

// Pushes the stored paper and orientation to the printer, except while a job is printing or when
// no printer exists. Orientation goes out as 2 for landscape and 1 for portrait. Paper code 256 is
// sent through SetPrinterCustomPaper with the stored height before the width; any other code goes
// to SetPrinterPaper.
void TKivPrint::SettingPrinter() {
    TPrinter* printer = Printer();
    if (printer->GetPrinting() || printer->PrinterCount() == 0) return;
    const int orientation = FOrientation == poLandscape ? 2 : 1;
    if (FPageSize == 256)
        SetPrinterCustomPaper(PaperSource, orientation, static_cast<float>(FPageHeight),
                              static_cast<float>(FPageWidth));
    else
        SetPrinterPaper(static_cast<Word>(FPageSize), PaperSource, orientation);
}

// Marks the pages for repagination before pushing the paper to the printer.
void TKivPrint::PrepareReport() {
    FNeedPaginate = true;
    SettingPrinter();
}

// ---- Grid link ----

void TKivPrint::SetKivGrid(TCustomKivGrid* Value) {
    // Setting the grid already linked changes nothing and does not mark repagination. The old grid
    // loses its print link and free notification, so its later destruction no longer calls back
    // here. The new grid is registered both ways and takes this component's print zoom.
    if (Value == FKivGrid) return;
    if (FKivGrid) {
        FKivGrid->SetPrintLink(nullptr);
        FKivGrid->RemoveFreeNotification(this);
    }
    FKivGrid = Value;
    if (FKivGrid) {
        FKivGrid->FreeNotification(this);
        FKivGrid->SetPrintLink(this);
        FKivGrid->SetPrintZoom(FPrintZoom);
    }
    FNeedPaginate = true;
}

// A grid being freed has lost its parts already: only forget it.
void TKivPrint::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Only the linked grid matters here; removing any other component leaves the fields alone.
    if (Operation == opRemove && AComponent != nullptr && AComponent == FKivGrid) {
        FKivGrid = nullptr;
        FNeedPaginate = true;
    }
}

// ---- Settings ----

void TKivPrint::SetPageMargins(const TPageMargins& Value) {
    // Like every band and margin setter below, this copies the value with Assign and marks the
    // pages for repagination.
    FPageMargins.Assign(&Value);
    FNeedPaginate = true;
}

void TKivPrint::SetTitle(const TTitleParams& Value) {
    FReportTitle.Assign(&Value);
    FNeedPaginate = true;
}

void TKivPrint::SetPageHeader(const TPageHeaderParams& Value) {
    FPageHeader.Assign(&Value);
    FNeedPaginate = true;
}

void TKivPrint::SetPageFooter(const TFooterParams& Value) {
    FPageFooter.Assign(&Value);
    FNeedPaginate = true;
}

void TKivPrint::SetFooter(const TFooterParams& Value) {
    FFooter.Assign(&Value);
    FNeedPaginate = true;
}

void TKivPrint::SetSummary(const TFooterParams& Value) {
    FSummary.Assign(&Value);
    FNeedPaginate = true;
}

// Stores the zoom and passes it on to a linked grid; unlike the setters above, it leaves
// FNeedPaginate as it is.
void TKivPrint::SetPrintZoom(int Value) {
    FPrintZoom = Value;
    if (FKivGrid) FKivGrid->SetPrintZoom(Value);
}

// ---- Neighbours ----

int TKivPrint::neighbourIndex(int Row, int Col, int RowStep, int ColStep) const {
    // Returns the flat index row * cols + col of the cell RowStep rows and ColStep columns away,
    // or -1 when there is no grid, Row is out of range, or the neighbour falls outside the grid.
    // Col itself is not checked. With 5 columns and the cell at row 2, column 4, a step of (0, 1)
    // gives column 5, so -1; a step of (1, 0) gives 3 * 5 + 4 = 19.
    if (!FKivGrid) return -1;
    const int rows = FKivGrid->GetRows();
    const int cols = FKivGrid->GetCols();
    if (Row < 0 || Row >= rows) return -1;
    const int row = Row + RowStep;
    const int col = Col + ColStep;
    if (row < 0 || row >= rows || col < 0 || col >= cols) return -1;
    return row * cols + col;
}

// ---- Record ----

void TKivPrint::SaveToStream(TStream& Stream) const {
    // The order written here is the record layout, and TRecordFields::Read must read it back field
    // for field in exactly this order.
    Stream.WriteBuffer(RecordTag.data(), RecordTag.size());
    writeInt(Stream, FPageSize);
    writeInt(Stream, FPageWidth);
    writeInt(Stream, FPageHeight);
    writeInt(Stream, FPageMargins.GetLeft());
    writeInt(Stream, FPageMargins.GetTop());
    writeInt(Stream, FPageMargins.GetRight());
    writeInt(Stream, FPageMargins.GetBottom());
    Stream.WriteValue<Byte>(static_cast<Byte>(FOrientation));
    FReportTitle.SaveToStream(Stream);
    FPageHeader.SaveToStream(Stream);
    FPageFooter.SaveToStream(Stream);
    FFooter.SaveToStream(Stream);
    FSummary.SaveToStream(Stream);
    writeInt(Stream, FTitleRows);
    writeInt(Stream, FFooterRows);
    writeBool(Stream, FHorzAutoCenter);
    writeBool(Stream, FVertAutoCenter);
    writeBool(Stream, FColorPrinter);
    SaveTextToStream(Stream, FDocumentName);
    writeBool(Stream, FShowProgress);
    writeBool(Stream, FModalPreview);
    writeBool(Stream, FDisablePrint);
    writeInt(Stream, FHorzSpaceToBreak);
    writeInt(Stream, FVertSpaceToBreak);
    writeInt(Stream, FPageColumns);
    writeInt(Stream, FTitleColumns);
    writeInt(Stream, FFooterColumns);
    writeBool(Stream, FDirectToPrinter);
    writeInt(Stream, FPrintZoom);
    writeBool(Stream, FPrintGridLine);
    writeBool(Stream, FAutoFillPageFooter);
}

namespace {

// Everything a record holds, read whole before any setting changes.
struct TRecordFields {
    // Holds a whole record while it is read, so a read that throws leaves the component's own
    // settings untouched.
    int PageSize = 0, PageWidth = 0, PageHeight = 0;
    TPageMargins Margins;
    TPrinterOrientation Orientation = poPortrait;
    TTitleParams ReportTitle;
    TPageHeaderParams PageHeader;
    TFooterParams PageFooter, Footer, Summary;
    int TitleRows = 0, FooterRows = 0;
    bool HorzAutoCenter = false, VertAutoCenter = false, ColorPrinter = false;
    WideString DocumentName;
    bool ShowProgress = false, ModalPreview = false, DisablePrint = false;
    int HorzSpaceToBreak = 0, VertSpaceToBreak = 0, PageColumns = 0, TitleColumns = 0, FooterColumns = 0;
    bool DirectToPrinter = false;
    int PrintZoom = 0;
    bool PrintGridLine = false, AutoFillPageFooter = false;

    // Version goes to the band objects and the text reader, since their layout depends on it.
    void Read(TStream& Stream, int Version) {
        PageSize = readInt(Stream);
        PageWidth = readInt(Stream);
        PageHeight = readInt(Stream);
        Margins.SetLeft(readInt(Stream));
        Margins.SetTop(readInt(Stream));
        Margins.SetRight(readInt(Stream));
        Margins.SetBottom(readInt(Stream));
        const Byte orientation = Stream.ReadValue<Byte>();
        // An orientation byte beyond poLandscape makes the whole record invalid.
        if (orientation > poLandscape) invalidData();
        Orientation = static_cast<TPrinterOrientation>(orientation);
        ReportTitle.LoadFromStream(Stream, Version);
        PageHeader.LoadFromStream(Stream, Version);
        PageFooter.LoadFromStream(Stream, Version);
        Footer.LoadFromStream(Stream, Version);
        Summary.LoadFromStream(Stream, Version);
        TitleRows = readInt(Stream);
        FooterRows = readInt(Stream);
        HorzAutoCenter = readBool(Stream);
        VertAutoCenter = readBool(Stream);
        ColorPrinter = readBool(Stream);
        DocumentName = LoadTextFromStream2(Stream, Version);
        ShowProgress = readBool(Stream);
        ModalPreview = readBool(Stream);
        DisablePrint = readBool(Stream);
        HorzSpaceToBreak = readInt(Stream);
        VertSpaceToBreak = readInt(Stream);
        PageColumns = readInt(Stream);
        TitleColumns = readInt(Stream);
        FooterColumns = readInt(Stream);
        // Streams before version 14 stored a value that meant something else.
        DirectToPrinter = readBool(Stream) && Version >= 14;
        PrintZoom = readInt(Stream);
        PrintGridLine = readBool(Stream);
        AutoFillPageFooter = readBool(Stream);
    }
};

}  // namespace

void TKivPrint::LoadFromStream(TStream& Stream) {
    // The start is remembered so a failed read can put the stream back at the record's first byte,
    // tag included.
    const Int64 start = Stream.GetPosition();
    std::array<char, 4> tag{};
    Stream.ReadBuffer(tag.data(), tag.size());
    // On a different tag nothing changes, but the four tag bytes stay consumed.
    if (tag != RecordTag) return;

    auto fields = std::make_unique<TRecordFields>();
    try {
        fields->Read(Stream, FVersion);
    } catch (...) {
        Stream.SetPosition(start);
        throw;
    }

    // This point is reached only after the whole record has been read without error.
    FPageSize = fields->PageSize;
    FPageWidth = fields->PageWidth;
    FPageHeight = fields->PageHeight;
    FPageMargins.Assign(&fields->Margins);
    FOrientation = fields->Orientation;
    FReportTitle.Assign(&fields->ReportTitle);
    FPageHeader.Assign(&fields->PageHeader);
    FPageFooter.Assign(&fields->PageFooter);
    FFooter.Assign(&fields->Footer);
    FSummary.Assign(&fields->Summary);
    FTitleRows = fields->TitleRows;
    FFooterRows = fields->FooterRows;
    FHorzAutoCenter = fields->HorzAutoCenter;
    FVertAutoCenter = fields->VertAutoCenter;
    FColorPrinter = fields->ColorPrinter;
    FDocumentName = fields->DocumentName;
    FShowProgress = fields->ShowProgress;
    FModalPreview = fields->ModalPreview;
    FDisablePrint = fields->DisablePrint;
    FHorzSpaceToBreak = fields->HorzSpaceToBreak;
    FVertSpaceToBreak = fields->VertSpaceToBreak;
    FPageColumns = fields->PageColumns;
    FTitleColumns = fields->TitleColumns;
    FFooterColumns = fields->FooterColumns;
    FDirectToPrinter = fields->DirectToPrinter;
    // Set through SetPrintZoom so that a linked grid follows the loaded zoom.
    SetPrintZoom(fields->PrintZoom);
    FPrintGridLine = fields->PrintGridLine;
    FAutoFillPageFooter = fields->AutoFillPageFooter;
    FNeedPaginate = true;
}

// FVersion is the version LoadFromStream reads with; DataVersion is set to the same value.
void TKivPrint::SetVersion(int Version) {
    FVersion = Version;
    DataVersion = Version;
}

// The whole record is built in memory before it is written to the file in one call.
void TKivPrint::SaveToFile(const WideString& FileName) const {
    TMemoryStream stream;
    SaveToStream(stream);
    WriteFileAtomically(FileName, stream.Memory(), stream.Bytes().size());
}

// A missing file leaves the settings unchanged; an existing one is opened for reading without
// denying others access.
void TKivPrint::LoadFromFile(const WideString& FileName) {
    if (!FileExists(FileName)) return;
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(stream);
}

}  // namespace kiv
