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
        std::vector<char16_t> names(static_cast<std::size_t>(count) * kPaperNameLength, u'\0');
        // A printer whose answers disagree with its count gives no more
        // papers than both answers hold.
        int n = std::min(count, Query(DC_PAPERS, codes.data()));
        n = std::min(n, Query(DC_PAPERNAMES, names.data()));
        n = std::clamp(n, 0, kMaxPapers);
        for (int i = 0; i < n; ++i) {
            const char16_t* entry = names.data() + static_cast<std::size_t>(i) * kPaperNameLength;
            lines.Names.emplace_back(entry, std::find(entry, entry + kPaperNameLength, u'\0'));
            lines.Codes.push_back(codes[static_cast<std::size_t>(i)]);
        }
    }
    lines.Names.emplace_back(u"[Custom]");
    lines.Codes.push_back(DMPAPER_USER);
    return lines;
}

void TfrmDesign::GetSettings() {
    TPrinter* printer = Printer();
    TStringList names;
    if (printer->PrinterCount() == 0) {
        names.Add(u"A4");
        names.Add(u"[Custom]");
        FPaperCodes = {DMPAPER_A4, DMPAPER_USER};
        if (FItemLists) FItemLists->SetPapers(names, FPaperCodes);
        return;
    }
    WideString device, driver, port;
    HGLOBAL mode = nullptr;
    printer->GetPrinter(device, driver, port, mode);
    if (!mode) printer->GetPrinter(device, driver, port, mode);
    // A device mode that cannot be locked leaves the list empty and the codes
    // as they were.
    if (!GlobalLock(mode)) {
        if (FItemLists) FItemLists->SetPapers(names, {});
        return;
    }
    TPaperLines lines;
    try {
        lines = ReadPaperLines([&](int Capability, void* Output) {
            return DeviceCapabilities(device, port, Capability, Output, nullptr);
        });
    } catch (...) {
        GlobalUnlock(mode);
        throw;
    }
    GlobalUnlock(mode);
    for (const WideString& name : lines.Names) names.Add(name);
    FPaperCodes = lines.Codes;
    if (FItemLists) FItemLists->SetPapers(names, FPaperCodes);
}

// ---- Report table ----

namespace {

using Cv = TDesignConversion;
using Ap = TDesignApply;

// The print component's property of that name (Target reaches it from the
// component, for the band members).
#define KIV_PRINT_ENTRY(key, setter, conv, Target, Prop, As, Read)                                          \
    TDesignPageKey {                                                                                        \
        key, setter, conv, Ap::Plain, [](TfrmDesign& d, const Variant& v) { d.FDesignPrint->Target Set##Prop(v.As()); }, \
            [](const TfrmDesign& d) { return Variant(Read(d.FDesignPrint->Target Get##Prop())); }                          \
    }
#define KIV_PRINT_BOOL(key, setter, Prop) KIV_PRINT_ENTRY(key, setter, Cv::Boolean, , Prop, AsBoolean, )
#define KIV_PRINT_INT(key, setter, Prop) KIV_PRINT_ENTRY(key, setter, Cv::Integer, , Prop, AsInteger, )
#define KIV_BAND_TEXT(key, setter, Band, Prop) \
    KIV_PRINT_ENTRY(key, setter, Cv::String, Get##Band()., Prop, AsString, )
#define KIV_BAND_INT(key, setter, Band, Prop) \
    KIV_PRINT_ENTRY(key, setter, Cv::Integer, Get##Band()., Prop, AsInteger, )
// An alignment stored by ordinal; a number that is none keeps the band's.
#define KIV_BAND_ALIGN(key, setter, Band)                                                              \
    TDesignPageKey {                                                                                   \
        key, setter, Cv::Integer, Ap::Plain,                                                           \
            [](TfrmDesign& d, const Variant& v) {                                                      \
                const int n = v.AsInteger();                                                           \
                if (n >= taLeftJustify && n <= taCenter)                                               \
                    d.FDesignPrint->Get##Band().SetAlign(static_cast<TAlignment>(n));                  \
            },                                                                                         \
            [](const TfrmDesign& d) { return Variant(static_cast<int>(d.FDesignPrint->Get##Band().GetAlign())); } \
    }

const TDesignPageKey kReportKeys[] = {
    KIV_PRINT_BOOL(u"colorprinter", "ColorPrinterChange", ColorPrinter),
    KIV_PRINT_BOOL(u"disableprint", "DisablePrintChange", DisablePrint),
    KIV_PRINT_ENTRY(u"documentname", "DocumentNameChange", Cv::String, , DocumentName, AsString, ),
    KIV_BAND_TEXT(u"footer_righttext", "Footer_RightTextChange", Footer, RightText),
    KIV_BAND_TEXT(u"footer_lefttext", "Footer_LeftTextChange", Footer, LeftText),
    KIV_BAND_TEXT(u"footer_middletext", "Footer_MiddleTextChange", Footer, MiddleText),
    KIV_BAND_INT(u"footer_color", "Footer_ColorChange", Footer, Color),
    KIV_PRINT_INT(u"footercolumns", "FooterColumnsChange", FooterColumns),
    KIV_PRINT_INT(u"footerrows", "ReportFooterRowsChange", FooterRows),
    KIV_PRINT_BOOL(u"horzautocenter", "HorzAutoCenterChange", HorzAutoCenter),
    KIV_PRINT_INT(u"horzspacetobreak", "HorzSpaceToBreakChange", HorzSpaceToBreak),
    KIV_PRINT_BOOL(u"modalpreview", "ModalPreviewChange", ModalPreview),
    {u"orientation", "OrientationChange", Cv::Integer, Ap::Plain,
     [](TfrmDesign& d, const Variant& v) {
         const int n = v.AsInteger();
         if (n == poPortrait || n == poLandscape) d.FDesignPrint->SetOrientation(static_cast<TPrinterOrientation>(n));
     },
     [](const TfrmDesign& d) { return Variant(static_cast<int>(d.FDesignPrint->GetOrientation())); }},
    KIV_PRINT_INT(u"pagecolumns", "PageColumnsChange", PageColumns),
    KIV_PRINT_INT(u"pageheight", "PageHeightChange", PageHeight),
    KIV_PRINT_INT(u"pagesize", "PageSizeChange", PageSize),
    KIV_PRINT_INT(u"pagewidth", "PageWidthChange", PageWidth),
    KIV_PRINT_BOOL(u"showprogress", "ShowProgressChange", ShowProgress),
    KIV_PRINT_INT(u"titlecolumns", "TitleColumnsChange", TitleColumns),
    KIV_PRINT_INT(u"titlerows", "ReportTitleRowsChange", TitleRows),
    KIV_PRINT_BOOL(u"vertautocenter", "VertAutoCenterChange", VertAutoCenter),
    KIV_PRINT_INT(u"vertspacetobreak", "VertSpaceToBreakChange", VertSpaceToBreak),
    KIV_BAND_TEXT(u"pagefooter_righttext", "PageFooter_RightTextChange", PageFooter, RightText),
    KIV_BAND_TEXT(u"pagefooter_middletext", "PageFooter_MiddleTextChange", PageFooter, MiddleText),
    KIV_BAND_TEXT(u"pagefooter_lefttext", "PageFooter_LeftTextChange", PageFooter, LeftText),
    KIV_BAND_INT(u"pagefooter_color", "PageFooter_ColorChange", PageFooter, Color),
    KIV_BAND_TEXT(u"pageheader_righttext", "PageHeader_RightTextChange", PageHeader, RightText),
    KIV_BAND_TEXT(u"pageheader_middletext", "PageHeader_MiddleTextChange", PageHeader, MiddleText),
    KIV_BAND_TEXT(u"pageheader_lefttext", "PageHeader_LeftTextChange", PageHeader, LeftText),
    KIV_BAND_INT(u"pageheader_color", "PageHeader_ColorChange", PageHeader, Color),
    KIV_BAND_TEXT(u"pageheader_text", "PageHeader_TextChange", PageHeader, Text),
    KIV_BAND_ALIGN(u"pageheader_align", "PageHeader_AlignChange", PageHeader),
    KIV_BAND_INT(u"pagemargins_top", "PageMargins_TopChange", PageMargins, Top),
    KIV_BAND_INT(u"pagemargins_right", "PageMargins_RightChange", PageMargins, Right),
    KIV_BAND_INT(u"pagemargins_left", "PageMargins_LeftChange", PageMargins, Left),
    KIV_BAND_INT(u"pagemargins_bottom", "PageMargins_BottomChange", PageMargins, Bottom),
    KIV_BAND_TEXT(u"reporttitle_text", "ReportTitle_TextChange", ReportTitle, Text),
    KIV_BAND_INT(u"reporttitle_color", "ReportTitle_ColorChange", ReportTitle, Color),
    KIV_BAND_ALIGN(u"reporttitle_align", "ReportTitle_AlignChange", ReportTitle),
    KIV_BAND_TEXT(u"summary_righttext", "Summary_RightTextChange", Summary, RightText),
    KIV_BAND_TEXT(u"summary_lefttext", "Summary_LeftTextChange", Summary, LeftText),
    KIV_BAND_TEXT(u"summary_middletext", "Summary_MiddleTextChange", Summary, MiddleText),
    KIV_BAND_INT(u"summary_color", "Summary_ColorChange", Summary, Color),
    // The only two that pass through setters with effects of their own.
    KIV_PRINT_BOOL(u"directtoprinter", "DirectToPrinterChange", DirectToPrinter),
    KIV_PRINT_INT(u"printzoom", "PrintZoomChange", PrintZoom),
    KIV_PRINT_BOOL(u"printgridline", "PrintGridLineChange", PrintGridLine),
};

#undef KIV_PRINT_ENTRY
#undef KIV_PRINT_BOOL
#undef KIV_PRINT_INT
#undef KIV_BAND_TEXT
#undef KIV_BAND_INT
#undef KIV_BAND_ALIGN

const char16_t* const kReportRefresh[] = {
    u"ColorPrinter", u"DisablePrint", u"DocumentName", u"FooterColumns", u"FooterRows",
    u"HorzAutoCenter", u"HorzSpaceToBreak", u"ModalPreview", u"Orientation", u"PageColumns",
    u"PageHeight", u"PageSize", u"PageWidth", u"ShowProgress", u"TitleColumns", u"TitleRows",
    u"VertAutoCenter", u"VertSpaceToBreak", u"Footer_RightText", u"Footer_MiddleText",
    u"Footer_LeftText", u"Footer_Color", u"PageFooter_RightText", u"PageFooter_MiddleText",
    u"PageFooter_LeftText", u"PageFooter_Color", u"PageHeader_RightText", u"PageHeader_MiddleText",
    u"PageHeader_LeftText", u"PageHeader_Color", u"PageHeader_Text", u"PageHeader_Align",
    u"PageMargins_Top", u"PageMargins_Right", u"PageMargins_Left", u"PageMargins_Bottom",
    u"ReportTitle_Text", u"ReportTitle_Color", u"ReportTitle_Align", u"Summary_RightText",
    u"Summary_MiddleText", u"Summary_LeftText", u"Summary_Color", u"DirectToPrinter", u"PrintZoom",
    u"PrintGridLine",
};

}  // namespace

std::span<const TDesignPageKey> ReportPageKeys() { return kReportKeys; }
std::span<const char16_t* const> ReportRefreshNames() { return kReportRefresh; }

// ---- Dispatch, refresh and editors ----

void TfrmDesign::OnReportModify(int Index) {
    if (!FDesignPrint) return;
    applyPageKey(FInspectorForm ? FInspectorForm->ReportInspector : nullptr, ReportPageKeys(), Index);
}

void TfrmDesign::UpdateReportProperty() {
    if (!FDesignPrint) return;
    writePageRows(FInspectorForm ? FInspectorForm->ReportInspector : nullptr, ReportPageKeys(),
                  ReportRefreshNames());
}

void TfrmDesign::SelFooterFont(TObject*) { editFont(FDesignPrint->GetFooter().GetFont()); }
void TfrmDesign::SelPageFooterFont(TObject*) { editFont(FDesignPrint->GetPageFooter().GetFont()); }
void TfrmDesign::SelSummaryFont(TObject*) { editFont(FDesignPrint->GetSummary().GetFont()); }
void TfrmDesign::SelPageHeaderFont(TObject*) { editFont(FDesignPrint->GetPageHeader().GetFont()); }
void TfrmDesign::SelPageHeaderDetailFont(TObject*) { editFont(FDesignPrint->GetPageHeader().GetDetailFont()); }
void TfrmDesign::SelReportTitleFont(TObject*) { editFont(FDesignPrint->GetReportTitle().GetFont()); }

}  // namespace kiv
