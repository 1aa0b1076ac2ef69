// The Report page of the designer's inspector: the paper list behind the
// PageSize row, the page's dispatch table (46 keys), the refresh and the six
// band font editors.  The dispatcher itself is the Grid page's
// (applyPageKey, DesignGridPage.cpp).
//
//   ---- Paper list ----   ReadPaperLines (plain), GetSettings (the printer)
//   ---- Report table ----  keys in dispatch order, the refresh order
//   ---- Dispatch, refresh and editors ----
#include <algorithm>

#include "controls/InspForm.h"
#include "designer/DesignGridPage.h"
#include "designer/KivDesign.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"

namespace kiv {

// ---- Paper list ----

TPaperLines ReadPaperLines(const TDeviceCapsQuery& Query) {
    TPaperLines lines;
    // The count first: the tables are sized from it, and an error answer
    // (negative) counts as no papers.
    const int count = Query(DC_PAPERS, nullptr);
    if (count > 0) {
        std::vector<std::uint16_t> codes(static_cast<std::size_t>(count));
        std::vector<char16_t> names(static_cast<std::size_t>(count) * PaperNameLength, u'\0');
        // A printer whose answers disagree with its count gives no more
        // papers than both answers hold.
        int n = std::min(count, Query(DC_PAPERS, codes.data()));
        n = std::min(n, Query(DC_PAPERNAMES, names.data()));
        n = std::clamp(n, 0, kMaxPapers);
        for (int i = 0; i < n; ++i) {
            const char16_t* entry = names.data() + static_cast<std::size_t>(i) * PaperNameLength;
            lines.Names.emplace_back(entry, std::find(entry, entry + PaperNameLength, u'\0'));
            lines.Codes.push_back(codes[static_cast<std::size_t>(i)]);
        }
    }
    lines.Names.emplace_back(u"[Custom]");
    lines.Codes.push_back(DMPAPER_USER);
    return lines;
}

bool ReadPrinterPaperLines(TPaperLines& Lines) {
    Lines = {};
    TPrinter* printer = Printer();
    if (printer->PrinterCount() == 0) return false;
    WideString device, driver, port;
    HGLOBAL mode = nullptr;
    printer->GetPrinter(device, driver, port, mode);
    if (!mode) printer->GetPrinter(device, driver, port, mode);
    if (!GlobalLock(mode)) return false;
    try {
        Lines = ReadPaperLines([&](int Capability, void* Output) {
            return DeviceCapabilities(device, port, Capability, Output, nullptr);
        });
    } catch (...) {
        GlobalUnlock(mode);
        throw;
    }
    GlobalUnlock(mode);
    return true;
}

void TfrmDesign::GetSettings() {
    TStringList names;
    TPaperLines lines;
    if (Printer()->PrinterCount() == 0) {
        names.Add(u"A4");
        names.Add(u"[Custom]");
        FPaperCodes = {DMPAPER_A4, DMPAPER_USER};
    } else if (ReadPrinterPaperLines(lines)) {
        for (const WideString& name : lines.Names) names.Add(name);
        FPaperCodes = lines.Codes;
    } else {
        // A device mode that cannot be locked leaves the list empty and the
        // codes as they were.
        if (FItemLists) FItemLists->SetPapers(names, {});
        return;
    }
    if (FItemLists) FItemLists->SetPapers(names, FPaperCodes);
}

// ---- Report table ----

namespace {

using Cv = TDispatchConversion;
using Ap = TApplyForm;
using TReportRow = TDispatchRow<TKivPrint>;

// A property of the print component, or of one of its bands (Band is the
// band's getter followed by ".", or nothing).  The setter a row stands for is
// named after its key (Footer_RightTextChange) and appears beside the row
// where its name differs.
#define KIV_PRINT_ROW(key, conv, Band, Prop, As)                                                    \
    TReportRow {                                                                                    \
        key, conv, Ap::FocusOnly, [](TKivPrint& p, const Variant& v) { p.Band Set##Prop(v.As()); }, \
            [](const TKivPrint& p) { return Variant(p.Band Get##Prop()); }                          \
    }
#define KIV_PRINT_BOOL(key, Prop) KIV_PRINT_ROW(key, Cv::Boolean, , Prop, AsBoolean)
#define KIV_PRINT_INT(key, Prop) KIV_PRINT_ROW(key, Cv::Integer, , Prop, AsInteger)
#define KIV_BAND_TEXT(key, Band, Prop) KIV_PRINT_ROW(key, Cv::Text, Get##Band()., Prop, AsString)
#define KIV_BAND_INT(key, Band, Prop) KIV_PRINT_ROW(key, Cv::Integer, Get##Band()., Prop, AsInteger)
// An alignment stored by ordinal; a number that names none keeps the band's.
#define KIV_BAND_ALIGN(key, Band)                                                                            \
    TReportRow {                                                                                             \
        key, Cv::Integer, Ap::FocusOnly,                                                                     \
            [](TKivPrint& p, const Variant& v) {                                                             \
                const int n = v.AsInteger();                                                                 \
                if (n >= taLeftJustify && n <= taCenter) p.Get##Band().SetAlign(static_cast<TAlignment>(n)); \
            },                                                                                               \
            [](const TKivPrint& p) { return Variant(static_cast<int>(p.Get##Band().GetAlign())); }           \
    }

const TReportRow kReportPageRows[] = {
    KIV_PRINT_BOOL(u"colorprinter", ColorPrinter),
    KIV_PRINT_BOOL(u"disableprint", DisablePrint),
    KIV_PRINT_ROW(u"documentname", Cv::Text, , DocumentName, AsString),
    KIV_BAND_TEXT(u"footer_righttext", Footer, RightText),
    KIV_BAND_TEXT(u"footer_lefttext", Footer, LeftText),
    KIV_BAND_TEXT(u"footer_middletext", Footer, MiddleText),
    KIV_BAND_INT(u"footer_color", Footer, Color),
    KIV_PRINT_INT(u"footercolumns", FooterColumns),
    KIV_PRINT_INT(u"footerrows", FooterRows),  // ReportFooterRowsChange
    KIV_PRINT_BOOL(u"horzautocenter", HorzAutoCenter),
    KIV_PRINT_INT(u"horzspacetobreak", HorzSpaceToBreak),
    KIV_PRINT_BOOL(u"modalpreview", ModalPreview),
    {u"orientation", Cv::Integer, Ap::FocusOnly,
     [](TKivPrint& p, const Variant& v) {
         const int n = v.AsInteger();
         if (n == poPortrait || n == poLandscape) p.SetOrientation(static_cast<TPrinterOrientation>(n));
     },
     [](const TKivPrint& p) { return Variant(static_cast<int>(p.GetOrientation())); }},
    KIV_PRINT_INT(u"pagecolumns", PageColumns),
    KIV_PRINT_INT(u"pageheight", PageHeight),
    // A paper code: "[Custom]" gives 256, and a code no line of the list
    // carries shows as its number.
    KIV_PRINT_INT(u"pagesize", PageSize),
    KIV_PRINT_INT(u"pagewidth", PageWidth),
    KIV_PRINT_BOOL(u"showprogress", ShowProgress),
    KIV_PRINT_INT(u"titlecolumns", TitleColumns),
    KIV_PRINT_INT(u"titlerows", TitleRows),  // ReportTitleRowsChange
    KIV_PRINT_BOOL(u"vertautocenter", VertAutoCenter),
    KIV_PRINT_INT(u"vertspacetobreak", VertSpaceToBreak),
    KIV_BAND_TEXT(u"pagefooter_righttext", PageFooter, RightText),
    KIV_BAND_TEXT(u"pagefooter_middletext", PageFooter, MiddleText),
    KIV_BAND_TEXT(u"pagefooter_lefttext", PageFooter, LeftText),
    KIV_BAND_INT(u"pagefooter_color", PageFooter, Color),
    KIV_BAND_TEXT(u"pageheader_righttext", PageHeader, RightText),
    KIV_BAND_TEXT(u"pageheader_middletext", PageHeader, MiddleText),
    KIV_BAND_TEXT(u"pageheader_lefttext", PageHeader, LeftText),
    KIV_BAND_INT(u"pageheader_color", PageHeader, Color),
    KIV_BAND_TEXT(u"pageheader_text", PageHeader, Text),
    KIV_BAND_ALIGN(u"pageheader_align", PageHeader),
    KIV_BAND_INT(u"pagemargins_top", PageMargins, Top),
    KIV_BAND_INT(u"pagemargins_right", PageMargins, Right),
    KIV_BAND_INT(u"pagemargins_left", PageMargins, Left),
    KIV_BAND_INT(u"pagemargins_bottom", PageMargins, Bottom),
    KIV_BAND_TEXT(u"reporttitle_text", ReportTitle, Text),
    KIV_BAND_INT(u"reporttitle_color", ReportTitle, Color),
    KIV_BAND_ALIGN(u"reporttitle_align", ReportTitle),
    KIV_BAND_TEXT(u"summary_righttext", Summary, RightText),
    KIV_BAND_TEXT(u"summary_lefttext", Summary, LeftText),
    KIV_BAND_TEXT(u"summary_middletext", Summary, MiddleText),
    KIV_BAND_INT(u"summary_color", Summary, Color),
    // The only two that pass through setters with effects of their own; the
    // rest are stored, and the page layout follows at the next pagination.
    KIV_PRINT_BOOL(u"directtoprinter", DirectToPrinter),
    KIV_PRINT_INT(u"printzoom", PrintZoom),
    KIV_PRINT_BOOL(u"printgridline", PrintGridLine),
};

#undef KIV_PRINT_ROW
#undef KIV_PRINT_BOOL
#undef KIV_PRINT_INT
#undef KIV_BAND_TEXT
#undef KIV_BAND_INT
#undef KIV_BAND_ALIGN

const char16_t* const kReportPageRefresh[] = {
    u"colorprinter",        u"disableprint",      u"documentname",         u"footercolumns",
    u"footerrows",          u"horzautocenter",    u"horzspacetobreak",     u"modalpreview",
    u"orientation",         u"pagecolumns",       u"pageheight",           u"pagesize",
    u"pagewidth",           u"showprogress",      u"titlecolumns",         u"titlerows",
    u"vertautocenter",      u"vertspacetobreak",  u"footer_righttext",     u"footer_middletext",
    u"footer_lefttext",     u"footer_color",      u"pagefooter_righttext", u"pagefooter_middletext",
    u"pagefooter_lefttext", u"pagefooter_color",  u"pageheader_righttext", u"pageheader_middletext",
    u"pageheader_lefttext", u"pageheader_color",  u"pageheader_text",      u"pageheader_align",
    u"pagemargins_top",     u"pagemargins_right", u"pagemargins_left",     u"pagemargins_bottom",
    u"reporttitle_text",    u"reporttitle_color", u"reporttitle_align",    u"summary_righttext",
    u"summary_middletext",  u"summary_lefttext",  u"summary_color",        u"directtoprinter",
    u"printzoom",           u"printgridline",
};

}  // namespace

std::span<const TDispatchRow<TKivPrint>> ReportPageDispatch() { return kReportPageRows; }
std::span<const char16_t* const> ReportPageRefreshOrder() { return kReportPageRefresh; }

// ---- Dispatch, refresh and editors ----

TInspector* TfrmDesign::reportPage() const {
    return FInspectorForm ? FInspectorForm->ReportInspector : nullptr;
}

void TfrmDesign::OnReportModify(int Index) {
    dispatchPageRow<TKivPrint>(reportPage(), Index, ReportPageDispatch(), FDesignPrint);
}

void TfrmDesign::UpdateReportProperty() {
    writePageRows<TKivPrint>(reportPage(), ReportPageDispatch(), ReportPageRefreshOrder(), FDesignPrint);
}

void TfrmDesign::SelFooterFont(TObject*) { editFont(FDesignPrint->GetFooter().GetFont()); }
void TfrmDesign::SelPageFooterFont(TObject*) { editFont(FDesignPrint->GetPageFooter().GetFont()); }
void TfrmDesign::SelSummaryFont(TObject*) { editFont(FDesignPrint->GetSummary().GetFont()); }
void TfrmDesign::SelPageHeaderFont(TObject*) { editFont(FDesignPrint->GetPageHeader().GetFont()); }
void TfrmDesign::SelPageHeaderDetailFont(TObject*) {
    editFont(FDesignPrint->GetPageHeader().GetDetailFont());
}
void TfrmDesign::SelReportTitleFont(TObject*) { editFont(FDesignPrint->GetReportTitle().GetFont()); }

}  // namespace kiv
