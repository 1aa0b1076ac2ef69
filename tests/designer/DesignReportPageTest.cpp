// The Report page of the designer: the paper list (bounded by the printer's
// count, an error answer as no papers, a device mode that cannot be locked,
// no printer), every row committed as a person does reaching the print
// component, "[Custom]" and codes no line carries, the band font editors and
// the refresh.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "designer/DesignGridPage.h"
#include "platform/print/Printers.h"
#include "tests/designer/DesignPagesTestUtil.h"

namespace kiv::test {
namespace {

// ---- The paper list from a printer's answers ----

// A printer of Count papers with codes 1000 + i and names "P<i>"; Fill is
// what it answers when it fills a table (Count unless a case says otherwise).
TDeviceCapsQuery paperPrinterAnswers(int Count, int Fill, bool LongNames = false) {
    // The query answers two kinds of call: a null Output asks for the count, so it returns Count,
    // and a table call fills codes or names and returns Fill. This lets a case report a good count
    // and then answer fewer papers, or an error, when the table is filled.
    return [=](int Capability, void* Output) {
        if (!Output) return Count;
        // std::max keeps a negative Count, such as the -1 error answer, from writing any entry.
        for (int i = 0; i < std::max(Count, 0); ++i) {
            if (Capability == DC_PAPERS) {
                static_cast<std::uint16_t*>(Output)[i] = static_cast<std::uint16_t>(1000 + i);
            } else if (Capability == DC_PAPERNAMES) {
                // Each name has a fixed slot of PaperNameLength characters, so entry i starts i *
                // PaperNameLength characters into the table.
                char16_t* entry = static_cast<char16_t*>(Output) + i * PaperNameLength;
                const WideString name = LongNames ? WideString(PaperNameLength, u'x') : u"P" + IntToStr(i);
                // At most PaperNameLength characters are copied, at two bytes each, and no end
                // mark is written here; with LongNames the slot is filled to its last character.
                std::memcpy(entry, name.data(), std::min<std::size_t>(name.size(), PaperNameLength) * 2);
            }
        }
        // Returning Fill rather than Count is what the fewer-than-the-count and error-on-fill
        // cases vary.
        return Fill;
    };
}

// Every case expects the papers read plus a final "[Custom]" line with code 256. For example, 300
// papers are cut to 255 lines plus the custom line; a count of 5 with a fill of 2 keeps 2; a fill
// of -1 keeps none.
TEST(ReadPaperLines, BoundsTheListByWhatThePrinterAnswers) {
    struct Case {
        const char* Name;
        int Count, Fill;
        std::size_t Papers;
    } const cases[] = {
        {"a few papers", 3, 3, 3},
        {"none", 0, 0, 0},
        {"an error answer is no papers", -1, -1, 0},
        {"more than the list keeps", 300, 300, 255},
        {"exactly the list's room", 255, 255, 255},
        {"a fill that answers fewer than the count", 5, 2, 2},
        {"a fill that answers an error", 5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPaperLines lines = ReadPaperLines(paperPrinterAnswers(c.Count, c.Fill));
        // The +1 is the "[Custom]" line, which is present even when the printer answers none or an
        // error.
        ASSERT_EQ(lines.Names.size(), c.Papers + 1);
        ASSERT_EQ(lines.Codes.size(), c.Papers + 1);
        EXPECT_EQ(lines.Names.back(), u"[Custom]");
        EXPECT_EQ(lines.Codes.back(), 256);
        // Only the kept papers are checked, against the code 1000 + i and the name "P<i>" that
        // paperPrinterAnswers wrote.
        for (std::size_t i = 0; i < c.Papers; ++i) {
            EXPECT_EQ(lines.Codes[i], static_cast<int>(1000 + i));
            EXPECT_EQ(lines.Names[i], u"P" + IntToStr(static_cast<int>(i)));
        }
    }
}

// Every slot holds PaperNameLength 'x' characters with no end mark, so each name must stop at its
// own slot instead of running into the next one.
TEST(ReadPaperLines, ANameWithoutItsEndStopsAtItsEntry) {
    const TPaperLines lines = ReadPaperLines(paperPrinterAnswers(2, 2, true));
    // Two papers plus the custom line.
    ASSERT_EQ(lines.Names.size(), 3u);
    EXPECT_EQ(lines.Names[0], WideString(PaperNameLength, u'x'));
    EXPECT_EQ(lines.Names[1], WideString(PaperNameLength, u'x'));
}

// ---- The paper list of the designer ----

using ReportPageTest = DesignPagesTest;

// The designer's list is compared with the paper count that DC_PAPERS reports for the "Kivlib PDF"
// printer.
TEST_F(ReportPageTest, ThePaperListComesFromTheCurrentPrinter) {
    d->GetSettings();
    TStringList* list = d->FItemLists->Items(TDesignList::Paper);
    const std::vector<int>& codes = d->GetPaperCodes();
    // Names and codes run in parallel, with one code for each line.
    ASSERT_EQ(list->GetCount(), static_cast<int>(codes.size()));
    const int n = DeviceCapabilities(u"Kivlib PDF", u"", DC_PAPERS, nullptr, nullptr);
    // The printer's n papers plus the "[Custom]" line.
    ASSERT_EQ(list->GetCount(), n + 1);
    // On this printer the fourth line is A4, whose code is 9.
    EXPECT_EQ(list->Get(3), u"A4");
    EXPECT_EQ(codes[3], 9);
    EXPECT_EQ(list->Get(n), u"[Custom]");
    EXPECT_EQ(codes.back(), 256);
}

// With an empty printer list, the list falls back to A4 (code 9) and the custom line (code 256).
TEST_F(ReportPageTest, WithoutAPrinterTheListIsA4AndCustom) {
    Printer()->SetPrinterList({});
    d->GetSettings();
    TStringList* list = d->FItemLists->Items(TDesignList::Paper);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->Get(0), u"A4");
    EXPECT_EQ(list->Get(1), u"[Custom]");
    EXPECT_EQ(d->GetPaperCodes(), (std::vector<int>{9, 256}));
}

// The printer has no device mode. The name list is emptied, while the paper codes stay as they
// were before GetSettings.
TEST_F(ReportPageTest, ADeviceModeThatCannotBeLockedLeavesTheListEmpty) {
    TPrinterInfo info;
    info.Name = u"Kivlib PDF";
    info.HasDevMode = false;
    Printer()->SetPrinterList({info});
    // Taken before GetSettings, so the test can show that the codes are left untouched.
    const std::vector<int> before = d->GetPaperCodes();
    d->GetSettings();
    EXPECT_EQ(d->FItemLists->Items(TDesignList::Paper)->GetCount(), 0);
    EXPECT_EQ(d->GetPaperCodes(), before);
}

// ---- Committing rows ----

struct ReportPageCase {
    // Row is the inspector row's name, Typed the text committed to it, Read fetches the property
    // back from the print component, and Expected is the value it must hold.
    const char16_t* Row;
    const char16_t* Typed;
    std::function<Variant(TKivPrint&)> Read;
    Variant Expected;
};

// The order here is the dispatch table's key order, which TheTableHoldsEveryKeyInOrder checks
// index by index. Enums are read back as ints: poLandscape is 1, taLeftJustify 0, taRightJustify
// 1, and "Letter" is page size 1.
const ReportPageCase kReportPageCases[] = {
    {u"ColorPrinter", u"False", [](auto& p) { return Variant(p.GetColorPrinter()); }, Variant(false)},
    {u"DisablePrint", u"True", [](auto& p) { return Variant(p.GetDisablePrint()); }, Variant(true)},
    {u"DocumentName", u"报表", [](auto& p) { return Variant(p.GetDocumentName()); },
     Variant(WideString(u"报表"))},
    {u"Footer_RightText", u"fr", [](auto& p) { return Variant(p.GetFooter().GetRightText()); },
     Variant(WideString(u"fr"))},
    {u"Footer_LeftText", u"fl", [](auto& p) { return Variant(p.GetFooter().GetLeftText()); },
     Variant(WideString(u"fl"))},
    {u"Footer_MiddleText", u"fm", [](auto& p) { return Variant(p.GetFooter().GetMiddleText()); },
     Variant(WideString(u"fm"))},
    {u"Footer_Color", u"clRed", [](auto& p) { return Variant(p.GetFooter().GetColor()); }, Variant(clRed)},
    {u"FooterColumns", u"2", [](auto& p) { return Variant(p.GetFooterColumns()); }, Variant(2)},
    {u"FooterRows", u"3", [](auto& p) { return Variant(p.GetFooterRows()); }, Variant(3)},
    {u"HorzAutoCenter", u"False", [](auto& p) { return Variant(p.GetHorzAutoCenter()); }, Variant(false)},
    {u"HorzSpaceToBreak", u"150", [](auto& p) { return Variant(p.GetHorzSpaceToBreak()); }, Variant(150)},
    {u"ModalPreview", u"False", [](auto& p) { return Variant(p.GetModalPreview()); }, Variant(false)},
    {u"Orientation", u"poLandscape", [](auto& p) { return Variant(static_cast<int>(p.GetOrientation())); },
     Variant(1)},
    {u"PageColumns", u"2", [](auto& p) { return Variant(p.GetPageColumns()); }, Variant(2)},
    {u"PageHeight", u"250", [](auto& p) { return Variant(p.GetPageHeight()); }, Variant(250)},
    {u"PageSize", u"Letter", [](auto& p) { return Variant(p.GetPageSize()); }, Variant(1)},
    {u"PageWidth", u"180", [](auto& p) { return Variant(p.GetPageWidth()); }, Variant(180)},
    {u"ShowProgress", u"False", [](auto& p) { return Variant(p.GetShowProgress()); }, Variant(false)},
    {u"TitleColumns", u"1", [](auto& p) { return Variant(p.GetTitleColumns()); }, Variant(1)},
    {u"TitleRows", u"2", [](auto& p) { return Variant(p.GetTitleRows()); }, Variant(2)},
    {u"VertAutoCenter", u"True", [](auto& p) { return Variant(p.GetVertAutoCenter()); }, Variant(true)},
    {u"VertSpaceToBreak", u"120", [](auto& p) { return Variant(p.GetVertSpaceToBreak()); }, Variant(120)},
    {u"PageFooter_RightText", u"pr", [](auto& p) { return Variant(p.GetPageFooter().GetRightText()); },
     Variant(WideString(u"pr"))},
    {u"PageFooter_MiddleText", u"pm", [](auto& p) { return Variant(p.GetPageFooter().GetMiddleText()); },
     Variant(WideString(u"pm"))},
    {u"PageFooter_LeftText", u"pl", [](auto& p) { return Variant(p.GetPageFooter().GetLeftText()); },
     Variant(WideString(u"pl"))},
    {u"PageFooter_Color", u"clLime", [](auto& p) { return Variant(p.GetPageFooter().GetColor()); },
     Variant(clLime)},
    {u"PageHeader_RightText", u"hr", [](auto& p) { return Variant(p.GetPageHeader().GetRightText()); },
     Variant(WideString(u"hr"))},
    {u"PageHeader_MiddleText", u"hm", [](auto& p) { return Variant(p.GetPageHeader().GetMiddleText()); },
     Variant(WideString(u"hm"))},
    {u"PageHeader_LeftText", u"hl", [](auto& p) { return Variant(p.GetPageHeader().GetLeftText()); },
     Variant(WideString(u"hl"))},
    {u"PageHeader_Color", u"clAqua", [](auto& p) { return Variant(p.GetPageHeader().GetColor()); },
     Variant(clAqua)},
    {u"PageHeader_Text", u"页眉", [](auto& p) { return Variant(p.GetPageHeader().GetText()); },
     Variant(WideString(u"页眉"))},
    {u"PageHeader_Align", u"taLeftJustify",
     [](auto& p) { return Variant(static_cast<int>(p.GetPageHeader().GetAlign())); }, Variant(0)},
    {u"PageMargins_Top", u"10", [](auto& p) { return Variant(p.GetPageMargins().GetTop()); }, Variant(10)},
    {u"PageMargins_Right", u"11", [](auto& p) { return Variant(p.GetPageMargins().GetRight()); },
     Variant(11)},
    {u"PageMargins_Left", u"12", [](auto& p) { return Variant(p.GetPageMargins().GetLeft()); }, Variant(12)},
    {u"PageMargins_Bottom", u"13", [](auto& p) { return Variant(p.GetPageMargins().GetBottom()); },
     Variant(13)},
    {u"ReportTitle_Text", u"标题", [](auto& p) { return Variant(p.GetReportTitle().GetText()); },
     Variant(WideString(u"标题"))},
    {u"ReportTitle_Color", u"clYellow", [](auto& p) { return Variant(p.GetReportTitle().GetColor()); },
     Variant(clYellow)},
    {u"ReportTitle_Align", u"taRightJustify",
     [](auto& p) { return Variant(static_cast<int>(p.GetReportTitle().GetAlign())); }, Variant(1)},
    {u"Summary_RightText", u"sr", [](auto& p) { return Variant(p.GetSummary().GetRightText()); },
     Variant(WideString(u"sr"))},
    {u"Summary_LeftText", u"sl", [](auto& p) { return Variant(p.GetSummary().GetLeftText()); },
     Variant(WideString(u"sl"))},
    {u"Summary_MiddleText", u"sm", [](auto& p) { return Variant(p.GetSummary().GetMiddleText()); },
     Variant(WideString(u"sm"))},
    {u"Summary_Color", u"clFuchsia", [](auto& p) { return Variant(p.GetSummary().GetColor()); },
     Variant(clFuchsia)},
    {u"DirectToPrinter", u"True", [](auto& p) { return Variant(p.GetDirectToPrinter()); }, Variant(true)},
    {u"PrintZoom", u"80", [](auto& p) { return Variant(p.GetPrintZoom()); }, Variant(80)},
    {u"PrintGridLine", u"False", [](auto& p) { return Variant(p.GetPrintGridLine()); }, Variant(false)},
};

// The six compound rows are opened first so that member rows such as Footer_LeftText exist on the
// page; otherwise RowIndex gives -1 and Commit fails its assertion.
TEST_F(ReportPageTest, EveryRowCommittedReachesThePrintComponent) {
    for (const char16_t* parent :
         {u"Footer", u"PageFooter", u"Summary", u"PageHeader", u"PageMargins", u"ReportTitle"})
        ClickMark(reportPage(), parent);
    for (const ReportPageCase& c : kReportPageCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        // Cleared for each case, so the modified check sees only this commit's effect.
        d->FModified = false;
        Commit(reportPage(), c.Row, c.Typed);
        // Compared as strings, so bool, int, colour and text values all compare the same way.
        EXPECT_EQ(VarToStr(c.Read(print())), VarToStr(c.Expected));
        // The row shows exactly the typed text, for example "clRed" rather than a number.
        EXPECT_EQ(Shown(reportPage(), c.Row), c.Typed);
        EXPECT_TRUE(d->GetModified());
    }
    // The zoom reached the linked grid through the setter.
    EXPECT_EQ(grid().GetZoom(), 80);
}

// The table holds the 46 keys in their order of comparison, and every row of
// the page but the compound and font rows has one.
TEST_F(ReportPageTest, TheTableHoldsEveryKeyInOrder) {
    // The dispatch table and the case table must have the same size, one key per committable row.
    const auto table = ReportPageDispatch();
    ASSERT_EQ(table.size(), std::size(kReportPageCases));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].Key, DispatchKey(kReportPageCases[i].Row)) << i;
    // Entry 8 is FooterRows, which is dispatched with the FocusOnly form.
    EXPECT_EQ(table[8].Form, TApplyForm::FocusOnly);
    // Every name that the refresh walks must have a row in the dispatch table.
    for (const char16_t* name : ReportPageRefreshOrder())
        EXPECT_NE(FindDispatchRow(table, DispatchKey(name)), nullptr) << Utf16ToUtf8(name);
}

// Width and height are set first, to show that choosing "[Custom]" stores 256 and leaves them as
// they are.
TEST_F(ReportPageTest, CustomStores256AndKeepsThePageSize) {
    print().SetPageWidth(200);
    print().SetPageHeight(280);
    Commit(reportPage(), u"PageSize", u"[Custom]");
    EXPECT_EQ(print().GetPageSize(), 256);
    EXPECT_EQ(print().GetPageWidth(), 200);
    EXPECT_EQ(print().GetPageHeight(), 280);
    EXPECT_EQ(Shown(reportPage(), u"PageSize"), u"[Custom]");
}

// Code 70 is on no paper line, so the row shows the bare number; typing "71" stores 71 as the
// code.
TEST_F(ReportPageTest, ACodeNoLineCarriesShowsAsItsNumber) {
    print().SetPageSize(70);
    // A refresh makes the row show the code that was set directly on the component.
    d->UpdateReportProperty();
    EXPECT_EQ(Shown(reportPage(), u"PageSize"), u"70");
    Commit(reportPage(), u"PageSize", u"71");
    EXPECT_EQ(print().GetPageSize(), 71);
    EXPECT_EQ(Shown(reportPage(), u"PageSize"), u"71");
}

// "big" and "1.5" cannot be converted: nothing is marked modified and the row goes back to the
// stored value. The enum numbers 5 and 9 mark the design modified, yet the row and the component
// keep poPortrait and taCenter.
TEST_F(ReportPageTest, UnconvertibleAndOutOfRangeValuesLeaveThePrintComponent) {
    struct Case {
        const char16_t* Row;
        const char16_t* Typed;
        bool Modified;
        const char16_t* Shown;
    } const cases[] = {
        {u"PrintZoom", u"big", false, u"100"},
        {u"FooterRows", u"1.5", false, u"0"},
        {u"Orientation", u"5", true, u"poPortrait"},
        {u"PageHeader_Align", u"9", true, u"taCenter"},
    };
    // Opened so that the PageHeader_Align member row exists.
    ClickMark(reportPage(), u"PageHeader");
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        d->FModified = false;
        Commit(reportPage(), c.Row, c.Typed);
        EXPECT_EQ(Shown(reportPage(), c.Row), c.Shown);
        EXPECT_EQ(d->GetModified(), c.Modified);
    }
    // After all four commits, the component still holds its starting zoom, orientation and
    // alignment.
    EXPECT_EQ(print().GetPrintZoom(), 100);
    EXPECT_EQ(print().GetOrientation(), poPortrait);
    EXPECT_EQ(print().GetPageHeader().GetAlign(), taCenter);
}

// Band values are set directly on the component and then refreshed. Each value must appear in its
// own member row, and the refresh must neither mark the design modified nor leave the updating
// flag set.
TEST_F(ReportPageTest, TheRefreshShowsTheBandsEachInItsOwnRowAndMarksNothing) {
    ClickMark(reportPage(), u"Footer");
    ClickMark(reportPage(), u"PageHeader");
    print().GetFooter().SetLeftText(u"left of the footer");
    print().GetFooter().SetRightText(u"right of the footer");
    print().GetPageHeader().SetText(u"header");
    print().SetPrintZoom(75);
    // Cleared after the direct sets, so any modification seen here can only come from
    // UpdateReportProperty.
    d->FModified = false;
    d->UpdateReportProperty();
    EXPECT_EQ(Shown(reportPage(), u"Footer_LeftText"), u"left of the footer");
    EXPECT_EQ(Shown(reportPage(), u"Footer_RightText"), u"right of the footer");
    EXPECT_EQ(Shown(reportPage(), u"PageHeader_Text"), u"header");
    EXPECT_EQ(Shown(reportPage(), u"PrintZoom"), u"75");
    EXPECT_FALSE(d->GetModified());
    EXPECT_FALSE(d->FUpdatingInspector);
}

// Each band font row's dialog is answered with Cancel and then with OK; only OK may change the
// font or mark the design modified.
TEST_F(ReportPageTest, TheBandFontEditorsTakeTheFontOnOkOnly) {
    struct Case {
        const char16_t* Parent;
        int Child;  // the font row's offset below its parent
        // Returns the band's font by reference, so the test reads the component's current value.
        std::function<TFont&(TKivPrint&)> Font;
    } const cases[] = {
        {u"Footer", 2, [](TKivPrint& p) -> TFont& { return p.GetFooter().GetFont(); }},
        {u"PageFooter", 2, [](TKivPrint& p) -> TFont& { return p.GetPageFooter().GetFont(); }},
        {u"Summary", 2, [](TKivPrint& p) -> TFont& { return p.GetSummary().GetFont(); }},
        {u"PageHeader", 3, [](TKivPrint& p) -> TFont& { return p.GetPageHeader().GetDetailFont(); }},
        {u"PageHeader", 4, [](TKivPrint& p) -> TFont& { return p.GetPageHeader().GetFont(); }},
        {u"ReportTitle", 3, [](TKivPrint& p) -> TFont& { return p.GetReportTitle().GetFont(); }},
    };
    // The size grows by one for each dialog, running from 21 to 32, so each OK writes a height
    // that no earlier pass wrote.
    int size = 20;
    for (const Case& c : cases) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(Utf16ToUtf8(c.Parent) + " " + std::to_string(c.Child) + (ok ? " OK" : " Cancel"));
            ++size;
            // The font dialog is answered by writing lfHeight as -size and returning ok as the
            // user's choice; on the first OK, size is 22, so the font height must read -22.
            DialogService::SetHandler(TCommonDialogKind::Font, [ok, size](TDialogRequest& r) {
                static_cast<TChooseFontData*>(r.Data)->LogFont.lfHeight = -size;
                return ok;
            });
            // The parent is opened first so that the font row at parent + Child exists.
            const int parent = RowIndex(reportPage(), c.Parent);
            reportPage().SetItemIndex(parent);
            reportPage().ClickNote();
            d->FModified = false;
            // The height before the edit, which Cancel must leave unchanged.
            const int before = c.Font(print()).GetHeight();
            reportPage().SetItemIndex(parent + c.Child);
            // Pressing the row's edit button opens the font dialog answered above.
            reportPage().EditBtnClick(nullptr);
            EXPECT_EQ(c.Font(print()).GetHeight(), ok ? -size : before);
            EXPECT_EQ(d->GetModified(), ok);
            // The mark is clicked again to close the parent, so the next pass starts with it
            // closed, as this one did.
            reportPage().SetItemIndex(parent);
            reportPage().ClickNote();
        }
    }
}

}  // namespace
}  // namespace kiv::test
