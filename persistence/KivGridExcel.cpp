// The spreadsheet export: the grid's sheet into a worksheet of a workbook
// file, driven through the automation calls of "Excel.Application" (the
// office engine in platform/office, or whatever the class registry holds).
//
//   ExportToExcel      start and sheet set-up (steps 1-2), then under one
//                      finishing block: sizes, title rows, the body cell by
//                      cell, save, and the finish that always runs
//   numeric texts      which texts go as numbers, and their number formats
//   borders            one side of one cell from frames and grid lines
//   ImportFromExcel    a worksheet range into the grid's cells, the reverse
#include "persistence/KivGridExcel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "grid/KivGrid.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/StreamUtils.h"
#include "model/Utils.h"
#include "platform/controls/ProgressBar.h"
#include "platform/core/Automation.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/office/ExcelAutomation.h"
#include "platform/office/Workbook.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"

namespace kiv {

namespace {

// ---- Numeric texts ----

bool AllDigits(std::u16string_view s) {
    // Answers false for an empty view, so the integer readers never count "" or a lone sign as a
    // number; "123" is true and "12a" is false.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Drops only leading ' ' characters. Tabs and trailing blanks stay, so they take part in the
// length and digit checks that follow.
std::u16string_view SkipBlanks(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ') s.remove_prefix(1);
    return s;
}

// Whether TryStrToFloat reads the text.  Plain decimals (blanks, sign,
// digits, one separator, digits) are answered here without converting: only
// an exponent (or thousands of digits) can push a value out of range.  A character no number has
// answers no at once; what is left goes to the conversion.
bool IsFloatText(const WideString& text) {
    // Here every unit up to ' ' is trimmed from both ends, tabs and line breaks included, which is
    // wider than SkipBlanks; " 1.5\t" is scanned as "1.5".
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    // Scans an optional sign, then digits with at most one decimal separator, stopping at the
    // first other unit. With ',' as separator, "-12,5" is consumed to the end with 3 digits and
    // answers true; "1.2.3" stops at its second '.'.
    std::size_t i = b;
    if (i < e && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t digits = 0;
    bool separator = false;
    for (; i < e; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == FormatSettings.DecimalSeparator && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    // Only a fully consumed text with fewer than 4000 digits is answered here; "digits > 0"
    // rejects a bare sign or a lone separator such as "-" or ".".
    if (i == e && digits < 4000) return digits > 0;
    // A stop at 'e' or 'E' (as in "1e5"), and an all-digit text of 4000 or more digits, fall
    // through to TryStrToFloat on the untrimmed text; any other stop answers false.
    if (i < e && text[i] != u'e' && text[i] != u'E') return false;
    Extended v = 0;
    return TryStrToFloat(text, v);
}

// Whether the text fits 0..4294967295. Texts of up to 9 digits always fit, and 10 digits starting
// with 0-3 stay below 4000000000, so both answer true without converting.
bool IsUnsignedIntText(const WideString& text) {
    const std::u16string_view s = SkipBlanks(text);
    if (s.size() < 10 && AllDigits(s)) return true;
    if (s.size() == 10 && s[0] >= u'0' && s[0] <= u'3' && AllDigits(s)) return true;
    // Only a '$'-led text or a 10-digit one starting with '4' is converted and range-checked.
    // Other texts, such as "5000000000" or any of 11 or more digits, answer false.
    if ((!s.empty() && s[0] == u'$') || (s.size() == 10 && s[0] == u'4')) {
        Int64 v = 0;
        return TryStrToInt64(text, v) && v >= 0 && v <= 4294967295LL;
    }
    return false;
}

// Whether the text fits the signed 32-bit range. The sign is skipped before counting, so
// "-123456789" counts 9 digits. 10 digits starting with 0 or 1 are accepted at once, and those
// starting with 2 are converted: "2147483648" gives false, "-2147483648" gives true.
bool IsSignedIntText(const WideString& text) {
    std::u16string_view s = SkipBlanks(text);
    if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) s.remove_prefix(1);
    if (s.size() < 10 && AllDigits(s)) return true;
    if (s.size() == 10 && (s[0] == u'0' || s[0] == u'1') && AllDigits(s)) return true;
    if (s.size() == 10 && s[0] == u'2') {
        Int64 v = 0;
        return TryStrToInt64(text, v) && v >= -2147483648LL && v <= 2147483647LL;
    }
    return false;
}

// More digits than the sheet keeps: such a number goes as text.
bool IsTooLong(const WideString& text) {
    // A leading sign does not count against the 15-unit limit. Every other unit does, the
    // separator included, so "-123456789012345" passes while "1234567890123456" is too long.
    const bool sign = !text.empty() && (text[0] == u'+' || text[0] == u'-');
    return text.size() > (sign ? 16u : 15u);
}

// Characters after the first "." less trailing zeros; 0 without a ".".
int SignificantDecimals(const WideString& text) {
    // Searches for '.' itself, not the locale's separator. "3.1400" trims to "3.14" and answers 2;
    // "5.000" answers 0.
    const std::size_t dot = text.find(u'.');
    if (dot == WideString::npos) return 0;
    std::size_t end = text.size();
    while (end > dot + 1 && text[end - 1] == u'0') --end;
    return static_cast<int>(end - dot - 1);
}

// What a number format is made of: equal shapes (and currency symbols) give
// equal formats, whatever value texts they came from.
struct NumberFormatShape {
    bool Grouped = false;   // "#,##0" rather than "0"
    int Decimals = 0;       // zeros after a "."
    bool Blank = false;     // "_ " at the end of a section
    bool Currency = false;  // the currency's two sections, when there is a symbol
    // Compares all four fields; NumberFormatMemo relies on it to decide whether its cached text
    // still applies.
    bool operator==(const NumberFormatShape&) const = default;
};

// Grouping needs both the thousands flag and a type in the enum range vtWord..vtCurrency. A float
// with 2 digits and trimZero on "1.50" gives Decimals 1 and a blank, "0.0_ ". On "2.00" it gives
// Decimals 0 and no blank, "0". With 0 digits it gives "0_ ".
NumberFormatShape NumberFormatShapeOf(TValueType type, int digits, bool trimZero, bool thousands,
                                      const WideString& valueText) {
    NumberFormatShape shape;
    shape.Grouped = thousands && type >= vtWord && type <= vtCurrency;
    const bool isFloat = type == vtFloat || type == vtPosFloat || type == vtNegFloat;
    if (isFloat || type == vtCurrency) {
        if (digits > 0) shape.Decimals = trimZero ? SignificantDecimals(valueText) : digits;
        // A float whose trimmed zeros leave no decimals has no blank either.
        shape.Blank = isFloat && (digits <= 0 || shape.Decimals > 0);
        shape.Currency = type == vtCurrency;
        return shape;
    }
    // Types other than float and currency always end with a blank. An integral text keeps no
    // decimals. Anything else gets at least 2, or as many as follow the '.': "1.2345" gives
    // "0.0000_ ", while "1.5" and "1e5" get 2.
    shape.Blank = true;
    if (IsUnsignedIntText(valueText) || IsSignedIntText(valueText)) return shape;
    const std::size_t dot = valueText.find(u'.');
    shape.Decimals = dot == WideString::npos ? 2 : std::max(2, static_cast<int>(valueText.size() - dot - 1));
    return shape;
}

// Grouped with 2 decimals and a blank gives "#,##0.00_ ". A currency shape with symbol "kr" gives
// a positive and a negative section, "[$kr]0.00;[$kr]-0.00". Without a symbol, only the plain
// section is returned.
WideString NumberFormatText(const NumberFormatShape& shape, const WideString& currencySymbol) {
    WideString f = shape.Grouped ? u"#,##0" : u"0";
    if (shape.Decimals > 0) f.append(u".").append(static_cast<std::size_t>(shape.Decimals), u'0');
    if (shape.Blank) f.append(u"_ ");
    if (!shape.Currency || currencySymbol.empty()) return f;
    WideString both;
    // Two copies of the section and symbol, plus "[$" and "]" for each (3 units apiece), plus ";"
    // and "-", come to exactly the 8 extra units reserved.
    both.reserve(2 * (f.size() + currencySymbol.size()) + 8);
    both.append(u"[$").append(currencySymbol).append(u"]").append(f);
    both.append(u";[$").append(currencySymbol).append(u"]-").append(f);
    return both;
}

// The format of the last cell asked, kept while the next ones have the same
// shape: neighbouring cells of a column mostly share one.
class NumberFormatMemo {
public:
    // The shape is worked out on every call, but the text is rebuilt only when the shape or symbol
    // differs from the last call. A column of "1.25", "3.75", "0.50" under the same settings
    // builds its text once. The returned reference stays valid until a later call changes it.
    const WideString& Get(TValueType type, int digits, bool trimZero, bool thousands,
                          const WideString& valueText, const WideString& currencySymbol) {
        const NumberFormatShape shape = NumberFormatShapeOf(type, digits, trimZero, thousands, valueText);
        if (!FValid || !(shape == FShape) || currencySymbol != FSymbol) {
            FText = NumberFormatText(shape, currencySymbol);
            FShape = shape;
            FSymbol = currencySymbol;
            FValid = true;
        }
        return FText;
    }

private:
    // Without this flag, a first call whose shape and symbol equal the defaults would answer the
    // unbuilt FText.
    bool FValid = false;
    NumberFormatShape FShape;
    WideString FSymbol, FText;
};

}  // namespace

// The number format of a numeric or formula cell.
WideString ExcelNumberFormat(TValueType type, int digits, bool trimZero, bool thousands,
                             const WideString& valueText, const WideString& currencySymbol) {
    // The uncached counterpart of NumberFormatMemo::Get. The export body uses the memo; this entry
    // point builds the text anew on each call.
    return NumberFormatText(NumberFormatShapeOf(type, digits, trimZero, thousands, valueText),
                            currencySymbol);
}

// A text counts as numeric if any of the three readers accepts it, so one taken only by an integer
// reader still qualifies.
bool ExcelIsNumericText(const WideString& text) {
    return IsFloatText(text) || IsUnsignedIntText(text) || IsSignedIntText(text);
}

bool ExcelIsTooLong(const WideString& text) { return IsTooLong(text); }

namespace {

// A colour as the engine takes it: clBtnFace is silver; other system
// colours become their RGB (the engine refuses values above $FFFFFF).
int ExcelColor(TColor c) {
    if (c == clBtnFace) return 0xC0C0C0;
    // ColorToRGB turns system colours into plain RGB, and the mask drops anything above the low 24
    // bits.
    return static_cast<int>(ColorToRGB(c)) & 0xFFFFFF;
}

// Any alignment other than left or right, centre included, is sent as centred.
int HorizontalOf(TAlignment a) {
    switch (a) {
        case taLeftJustify:
            return office::xlLeft;
        case taRightJustify:
            return office::xlRight;
        default:
            return office::xlCenter;
    }
}

int VerticalOf(TVerAlignment a) {
    switch (a) {
        case TVerAlignment::vtaTop:
            return office::xlTop;
        case TVerAlignment::vtaBottom:
            return office::xlBottom;
        default:
            return office::xlCenter;
    }
}

// Pen styles without a listed counterpart fall back to a continuous line. Whether a side is drawn
// at all is decided separately, through xlNone, in step 10.9.
int LineStyleOf(TPenStyle s) {
    switch (s) {
        case psSolid:
            return office::xlContinuous;
        case psDash:
            return office::xlDash;
        case psDot:
            return office::xlDot;
        case psDashDot:
            return office::xlDashDot;
        case psDashDotDot:
            return office::xlDashDotDot;
        default:
            return office::xlContinuous;
    }
}

// The sides in the order their borders are sent (left, top, right, bottom,
// as the grid's side queries answer them), with the cell's frame getters.
struct BorderSide {
    // The Borders index sent to the engine, and the cell's getters for that side's frame style and
    // colour. They are called through member pointers only when the side is a frame.
    int Code;
    TPenStyle (TCellInfo::*Style)() const;
    TColor (TCellInfo::*Color)() const;
};
// Step 10.9 pairs sides[i] from CellSides with BorderSides[i] by the same index. Reordering this
// table alone would attach frames to the wrong edges.
constexpr BorderSide BorderSides[4] = {
    {office::xlEdgeLeft, &TCellInfo::GetLeftFrameStyle, &TCellInfo::GetLeftFrameColor},
    {office::xlEdgeTop, &TCellInfo::GetTopFrameStyle, &TCellInfo::GetTopFrameColor},
    {office::xlEdgeRight, &TCellInfo::GetRightFrameStyle, &TCellInfo::GetRightFrameColor},
    {office::xlEdgeBottom, &TCellInfo::GetBottomFrameStyle, &TCellInfo::GetBottomFrameColor},
};

// Used for the title and the column titles. The body sets the same font properties inline on its
// range, together with ShrinkToFit.
void PutFont(const Variant& font, const TFont& f) {
    font.OlePropertySet(u"Size", f.GetSize());
    font.OlePropertySet(u"Color", ExcelColor(f.GetColor()));
    font.OlePropertySet(u"Name", f.GetName());
    font.OlePropertySet(u"Bold", (f.GetStyle() & fsBold) != 0);
    font.OlePropertySet(u"Italic", (f.GetStyle() & fsItalic) != 0);
    font.OlePropertySet(u"Strikethrough", (f.GetStyle() & fsStrikeOut) != 0);
    font.OlePropertySet(u"Underline", (f.GetStyle() & fsUnderline) != 0 ? 2 : 1);
}

// "B3" from column 2, row 3, written at `out` (room for 20 units); answers
// the units written.  The body builds two addresses per cell, so they go
// into a buffer rather than a text grown unit by unit.
std::size_t WriteExcelCell(char16_t* out, int col, int row) {
    // Letters are produced least significant first and then reversed; this is base 26 without a
    // zero digit. Column 28 yields 'B', then (27/26)=1 yields 'A', giving "AB". At most 8 letters
    // plus 10 digits fit in the 20 units. A negative row is written as 0, and column 0 writes no
    // letters.
    char16_t text[12];
    std::size_t n = 0, at = 0;
    for (; col > 0 && n < 8; col = (col - 1) / 26) text[n++] = static_cast<char16_t>(u'A' + (col - 1) % 26);
    while (n > 0) out[at++] = text[--n];
    auto r = static_cast<unsigned>(std::max(row, 0));
    do {
        text[n++] = static_cast<char16_t>(u'0' + r % 10);
        r /= 10;
    } while (r != 0);
    while (n > 0) out[at++] = text[--n];
    return at;
}

// (2, 3) gives "B3".
WideString CellAddress(int col, int row) {
    char16_t text[20];
    return WideString(text, WriteExcelCell(text, col, row));
}

// "A1:C4" from its corners; a single cell ("B3:B3") is written once and copied.
WideString ExcelRangeText(int col1, int row1, int col2, int row2) {
    // 41 units hold two 20-unit addresses and the ':'. (2,3,2,3) writes "B3" once and copies it to
    // make "B3:B3"; (1,1,3,4) writes both corners, "A1:C4".
    char16_t text[41];
    const std::size_t first = WriteExcelCell(text, col1, row1);
    text[first] = u':';
    std::size_t second = 0;
    if (col1 == col2 && row1 == row2) {
        std::copy_n(text, first, text + first + 1);
        second = first;
    } else {
        second = WriteExcelCell(text + first + 1, col2, row2);
    }
    return WideString(text, first + 1 + second);
}

// The progress event that closes an export or an import.  An error it
// raises is swallowed as every other error of the exchange is, so that the
// finish after it (the workbook closed, the update batch ended) still runs;
// the answer is then false.
bool RaiseLastProgress(TCustomKivGrid& grid, int total) {
    // Without a handler there is nothing to fail, so the answer is true. The handler is told total
    // of total even when fewer ticks were counted, because skipped rows and columns tick less.
    if (!grid.OnImportExportProgress) return true;
    try {
        grid.OnImportExportProgress(&grid, total, total);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

bool TCustomKivGrid::ExportToExcel(const WideString& FileName, const WideString& TitleText, TFont* TitleFont,
                                   bool ExportGridLines, TProgressBar* ProgressBar, bool ExportPictures,
                                   int SheetIndex, const WideString& SheetName) {
    office::RegisterExcelAutomation();
    Variant app, workbook, sheet;
    // Checked once, before anything is created. The same answer chooses Open over Add here and
    // Save over SaveAs in step 11.
    const bool existed = FileExists(FileName);

    // ---- Steps 1-2: the workbook and the target sheet ----
    try {
        if (Application) Application->ProcessMessages();
        app = CreateOleObject(u"Excel.Application");
        const Variant placeholder = CreateOleObject(u"Excel.Sheet");
        (void)placeholder;
        if (existed) {
            app.OleFunction(u"WorkBooks").OleProcedure(u"Open", FileName);
            workbook = app.OleFunction(u"ActiveWorkBook");
        } else {
            workbook = app.OleFunction(u"WorkBooks").OleFunction(u"Add");
        }
        // A negative index means the first sheet. "needed" is the 1-based sheet number and also
        // how many sheets must exist.
        if (SheetIndex < 0) SheetIndex = 0;
        const int needed = SheetIndex + 1;
        const Variant sheets = workbook.OleFunction(u"Sheets");
        int count = sheets.OleFunction(u"Count").AsInteger();
        // With one sheet or none, sheets are only added as needed and nothing is replaced. The
        // target's cells are still emptied at the end of step 2.
        if (count > 1) {
            if (existed && SheetIndex <= count - 1) {
                // The target is replaced by an empty sheet of the same name and place.
                app.OlePropertySet(u"DisplayAlerts", false);
                // The old sheet is selected first because Add puts the new sheet before the
                // selected one, which makes the fresh sheet take the old one's place.
                const Variant old = workbook.OlePropertyGet(u"Sheets", needed);
                old.OleProcedure(u"Select");
                const Variant fresh = sheets.OleFunction(u"Add");
                // The name is read while the old sheet still exists. It is given to the fresh
                // sheet only after the delete, because two sheets cannot share a name.
                const Variant name = old.OleFunction(u"Name");
                old.OleProcedure(u"Delete");
                fresh.OlePropertySet(u"Name", name);
            }
            count = sheets.OleFunction(u"Count").AsInteger();
            // Growing the workbook: each pass selects the last sheet and adds one (which lands
            // before it). It then moves the old last sheet in front of the new one, so the new
            // sheet ends up last and selected for the next pass.
            Variant current = workbook.OlePropertyGet(u"Sheets", count);
            if (count < needed) {
                current.OleProcedure(u"Select");
                for (int i = 0; i < needed - count; ++i) {
                    sheets.OleFunction(u"Add");
                    const int n = sheets.OleFunction(u"Count").AsInteger();
                    current.OleProcedure(u"Move", workbook.OlePropertyGet(u"Sheets", n - 1));
                    current = workbook.OlePropertyGet(u"Sheets", n);
                    current.OleProcedure(u"Select");
                }
            }
        } else {
            for (int i = 0; i < needed - count; ++i) sheets.OleFunction(u"Add");
        }
        // The cells are deleted even on a fresh or reused sheet, so no earlier content, format or
        // merge survives under the export.
        sheet = workbook.OlePropertyGet(u"Sheets", needed);
        sheet.OleFunction(u"Cells").OleProcedure(u"Delete");
        if (!SheetName.empty()) sheet.OlePropertySet(u"Name", SheetName);
    } catch (const std::exception&) {
        // The application is told to quit even when the set-up failed.
        try {
            // IsDispatch is false when CreateOleObject itself failed, leaving nothing to quit. The
            // cursor and progress bar are not touched until step 3, so nothing else needs
            // restoring.
            if (app.IsDispatch()) app.OleProcedure(u"Quit");
        } catch (const std::exception&) {
        }
        return false;
    }

    // ---- Step 3: cursor and progress ----
    const int total = FRows + FCols + FRows * FCols;
    int counter = 0;
    // Saved so that the finish can restore it; without a Screen, crDefault stands in and no cursor
    // is changed.
    const TCursor savedCursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crAppStart);
    bool barWasHidden = false;
    if (ProgressBar) {
        ProgressBar->SetPosition(0);
        ProgressBar->SetMin(0);
        ProgressBar->SetMax(total);
        if (!ProgressBar->GetVisible()) {
            barWasHidden = true;
            ProgressBar->SetVisible(true);
        }
    }
    // Each tick moves the bar, raises OnImportExportProgress and pumps messages. An exception from
    // the handler reaches the outer catch and marks the export as failed.
    auto progress = [&] {
        ++counter;
        if (ProgressBar) ProgressBar->SetPosition(counter);
        if (OnImportExportProgress) OnImportExportProgress(this, total, counter);
        if (Application) Application->ProcessMessages();
    };

    bool ok = true;
    try {
        // ---- Step 4: the sheet's own width units ----
        const int dpi = Screen ? Screen->GetPixelsPerInch() : 96;
        // A column's width grows linearly with ColumnWidth, so two probes on column 1 give the
        // pixels per character and the fixed padding. If 1 character is 12 px and 2 are 19 px,
        // then perChar is 7 and pad is 5, and a 75 px grid column becomes (75-5)/7 = 10
        // characters. Step 5 sets column 1 again when a column is exported.
        const Variant column1 = sheet.OlePropertyGet(u"Columns", 1);
        column1.OlePropertySet(u"ColumnWidth", 1);
        const double w1 = column1.OleFunction(u"Width").AsDouble() / 72 * dpi;
        column1.OlePropertySet(u"ColumnWidth", 2);
        const double w2 = column1.OleFunction(u"Width").AsDouble() / 72 * dpi;
        const double perChar = w2 - w1, pad = w1 - perChar;

        // ---- Step 5: column widths ----
        // The sheet's columns and rows are counted here, once.  Messages and
        // events run between cells; a grid resized by them meanwhile is
        // exported as far as it and the counts both reach.
        const int colsCounted = std::max(FCols, 0);
        // Maps each grid column to its 1-based sheet column; 0 marks a column left out, and later
        // steps skip on it.
        std::vector<int> sheetCol(static_cast<std::size_t>(colsCounted), 0);
        int exportedCols = 0;
        for (int c = 0; c < std::min(FCols, colsCounted); ++c) {
            TKivColumn* column = GetColumns(c);
            // A position without a column object counts as visible.
            const bool visible = column ? column->GetVisible() : true;
            if (visible || FExportHiddenCol) {
                sheetCol[static_cast<std::size_t>(c)] = ++exportedCols;
                const int width = GetColWidth(c);
                // A hidden column that is still exported, or one no wider than the padding, gets
                // width 0 and so is hidden in the sheet.
                const double units = visible && width - pad > 0 ? (width - pad) / perChar : 0.0;
                sheet.OlePropertyGet(u"Columns", exportedCols).OlePropertySet(u"ColumnWidth", units);
            }
            progress();
        }

        // ---- Step 6: header rows ----
        int headerRows = TitleText.empty() ? 0 : 1;
        if (FGridType == gtGrid) {
            // The row is counted for gtGrid even without a title panel; only its height is then
            // left at the sheet's default.
            if (FColTitlePanel)
                sheet.OlePropertyGet(u"Rows", headerRows + 1)
                    .OlePropertySet(u"RowHeight",
                                    static_cast<double>(FColTitlePanel->GetHeight()) / dpi * 72);
            ++headerRows;
        }

        // ---- Step 7: row heights ----
        const int rowsCounted = std::max(FRows, 0);
        std::vector<int> sheetRow(static_cast<std::size_t>(rowsCounted), 0);
        int exportedRows = 0;
        for (int r = 0; r < std::min(FRows, rowsCounted); ++r) {
            const bool visible = GetRowVisible(r);
            if (visible || FExportHiddenRow) {
                // Pre-increment: the first exported row with 2 header rows becomes sheet row 1 + 2
                // = 3.
                sheetRow[static_cast<std::size_t>(r)] = ++exportedRows + headerRows;
                // Pixels become points, rounded and capped at 400. A 20 px row at 96 dpi gives 15
                // points. A hidden row that is still exported gets 0.
                const double points =
                    visible ? std::min(400.0, std::nearbyint(GetRowHeight(r) / static_cast<double>(dpi) * 72))
                            : 0.0;
                sheet.OlePropertyGet(u"Rows", sheetRow[static_cast<std::size_t>(r)])
                    .OlePropertySet(u"RowHeight", points);
            }
            progress();
        }

        // ---- Step 8: the title row ----
        if (!TitleText.empty()) {
            const Variant a1 = sheet.OlePropertyGet(u"Cells", 1, 1);
            // The text format "@" is set before the value, so the title is stored as text even if
            // it looks like a number.
            a1.OlePropertySet(u"NumberFormatLocal", u"@");
            a1.OlePropertySet(u"Value", TitleText);
            if (TitleFont) PutFont(a1.OleFunction(u"Font"), *TitleFont);
            // The merge spans to the last exported column, or just A1 when there is none; with 5
            // exported columns it is "A1:E1".
            const Variant title = sheet.OlePropertyGet(
                u"Range", WideString(u"A1:").append(CellAddress(std::max(exportedCols, 1), 1)));
            title.OlePropertySet(u"HorizontalAlignment", office::xlCenter);
            title.OlePropertySet(u"VerticalAlignment", office::xlCenter);
            title.OleProcedure(u"Merge");
        }

        // ---- Step 9: the column-title row ----
        if (FGridType == gtGrid) {
            // The column titles go to row headerRows, which is 1 without a title and 2 with one.
            // Columns that are left out, or that have no column object or title, are skipped.
            for (int c = 0; c < std::min(FCols, colsCounted); ++c) {
                const int sc = sheetCol[static_cast<std::size_t>(c)];
                const TKivColumn* column = GetColumns(c);
                if (sc == 0 || !column || !column->GetTitle()) continue;
                TKivColumnTitle* t = column->GetTitle();
                const Variant cell = sheet.OlePropertyGet(u"Cells", headerRows, sc);
                cell.OlePropertySet(u"NumberFormatLocal", u"@");
                cell.OlePropertySet(u"Value", t->GetCaption());
                PutFont(cell.OleFunction(u"Font"), *t->GetFont());
                const Variant range = sheet.OlePropertyGet(u"Range", CellAddress(sc, headerRows));
                range.OlePropertySet(u"HorizontalAlignment", HorizontalOf(t->GetAlignment()));
                range.OlePropertySet(u"VerticalAlignment", office::xlCenter);
                // A white title colour leaves the cell without a fill.
                if (t->GetColor() != clWhite) {
                    range.OleFunction(u"Interior").OlePropertySet(u"Color", ExcelColor(t->GetColor()));
                    range.OleFunction(u"Interior").OlePropertySet(u"Pattern", office::xlSolid);
                }
            }
        }

        // ---- Step 10: the body ----
        TBitmap painted, picture;
        // The first cell-data slot is reused for every cell and reset by Init before each one.
        // When it is null, OnGetCellData is never called and the picture margins come from the
        // cell.
        TCellData* data = FCellData[0].get();
        NumberFormatMemo numberFormat;
        for (int r = 0; r < std::min(FRows, rowsCounted); ++r) {
            const int sr = sheetRow[static_cast<std::size_t>(r)];
            if (sr == 0) continue;
            for (int c = 0; c < std::min(FCols, colsCounted); ++c) {
                const int sc = sheetCol[static_cast<std::size_t>(c)];
                if (sc == 0) continue;
                // 10.1 The cell, or a stand-in that reports the position's defaults.
                TCellInfo* cell = PeekCell(r, c);
                std::unique_ptr<TCellInfo> temporary;
                if (!cell) {
                    temporary = std::make_unique<TCellInfo>(this, r, c);
                    cell = temporary.get();
                }
                const TKivColumn* column = GetColumns(c);
                // 10.2 The fill colour.
                TColor fill = temporary ? (column ? column->GetBackColor() : clWhite) : cell->GetBackColor();
                int state = 0, level = 0;
                if (OnDrawCellColor && RowType(r, state, level) == 0) OnDrawCellColor(this, r, c, fill);
                if (data) {
                    data->Init();
                    if (OnGetCellData) {
                        OnGetCellData(this, r, c, data);
                        if (data->IsAssigned(TCellDataMember::BackColor)) fill = data->GetBackColor();
                    }
                }
                // 10.3 The picture, painted only when it may be inserted and
                // the position has something to paint (a picture, an image
                // list, a check box or radio items).  The rectangle (the whole
                // merge for a merged cell) only sizes the bitmap, so it is
                // measured only then.
                TRect area;
                const TCellType type = cell->GetCellType();
                // FImages alone makes every position qualify, even one with no picture of its own.
                const bool hasPicture =
                    (cell->PeekGraphic() && cell->GetGraphic()->GetGraphic()) ||
                    (column && column->GetGraphic() && column->GetGraphic()->GetGraphic()) || FImages ||
                    type == ctCheckBox || type == ctRadioButton;
                // The rectangle is measured only when pictures are exported and something can be
                // painted. Otherwise w and h are 0 and nothing is painted.
                const TRect rect = ExportPictures && hasPicture
                                       ? (temporary ? GetCellRect(r, c) : cell->GetRect())
                                       : TRect{};
                const int w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
                if (w > 0 && h > 0) {
                    // The bitmap is reused and resized for each cell. It is filled with the cell's
                    // fill first, so parts the drawing leaves untouched match the cell's
                    // background.
                    painted.SetSize(w, h);
                    painted.Canvas()->GetBrush()->SetColor(fill);
                    painted.Canvas()->FillRect(Rect(0, 0, w, h));
                    if (temporary) {
                        bool consumed = false;
                        DrawEmptyCellGraphic(painted.Canvas(), r, c, Rect(0, 0, w, h), consumed, area);
                    } else {
                        DrawGraphic(painted.Canvas(), cell, Rect(0, 0, w, h), area, 0, 0);
                    }
                }
                // The single-cell range of the borders, and of the format
                // unless the cell spans others.
                WideString single = ExcelRangeText(sc, sr, sc, sr);
                // Positions whose GetNeedDraw is false get only borders and a progress tick, with
                // no merge, format, value, comment or picture.
                if (cell->GetNeedDraw()) {
                    // 10.5 Range and format.
                    const int spanCols = std::max(1, cell->GetCols()),
                              spanRows = std::max(1, cell->GetRows());
                    const Variant range = sheet.OlePropertyGet(
                        u"Range", spanCols == 1 && spanRows == 1
                                      ? single
                                      : ExcelRangeText(sc, sr, sc + spanCols - 1, sr + spanRows - 1));
                    range.OleProcedure(u"Merge");
                    range.OlePropertySet(u"HorizontalAlignment", HorizontalOf(cell->GetAlignment()));
                    range.OlePropertySet(u"VerticalAlignment", VerticalOf(cell->GetVerAlignment()));
                    // The cell's own font is used only when PeekFont shows that it has one;
                    // otherwise the grid's font is used.
                    const TFont& font = cell->PeekFont() ? *cell->GetFont() : *GetFont();
                    range.OlePropertySet(u"WrapText", cell->GetWordWrap() || cell->GetAutoHeight());
                    const Variant f = range.OleFunction(u"Font");
                    f.OlePropertySet(u"Name", font.GetName());
                    f.OlePropertySet(u"Size", font.GetSize());
                    f.OlePropertySet(u"Color", ExcelColor(font.GetColor()));
                    f.OlePropertySet(u"Bold", (font.GetStyle() & fsBold) != 0);
                    f.OlePropertySet(u"Italic", (font.GetStyle() & fsItalic) != 0);
                    f.OlePropertySet(u"Strikethrough", (font.GetStyle() & fsStrikeOut) != 0);
                    range.OlePropertySet(u"ShrinkToFit", cell->GetShrinkToFit());
                    f.OlePropertySet(u"Underline", (font.GetStyle() & fsUnderline) != 0 ? 2 : 1);
                    if (fill != clWhite) {
                        const Variant interior = range.OleFunction(u"Interior");
                        interior.OlePropertySet(u"Color", ExcelColor(fill));
                        interior.OlePropertySet(u"Pattern", office::xlSolid);
                    }
                    // 10.6 The hint as a comment.
                    WideString hint = cell->GetHint();
                    if (!hint.empty()) {
                        const Variant target = sheet.OlePropertyGet(u"Cells", sr, sc);
                        target.OleProcedure(u"AddComment");
                        target.OleFunction(u"Comment").OlePropertySet(u"Visible", false);
                        target.OleFunction(u"Comment").OleFunction(u"Text", std::move(hint));
                    }
                    // 10.7 Text and number format.
                    WideString text = GetCellText(r, c);
                    if (OnGetText) OnGetText(this, r, c, text);
                    // With a password character set, the text is replaced by that many copies of
                    // it ("abc" becomes "***"), so the real text never reaches the sheet. The cast
                    // through unsigned char keeps characters 128-255 positive.
                    if (cell->GetPasswordChar() != 0)
                        text = WideString(
                            text.size(),
                            static_cast<char16_t>(static_cast<unsigned char>(cell->GetPasswordChar())));
                    const bool formula = IsFormulaText(text);
                    // Non-numeric text, and numbers with more digits than the sheet keeps, are
                    // given the text format so they are not converted. "1234567890123456789" is
                    // numeric but 19 units long, so it stays text with every digit.
                    if (!formula && (!ExcelIsNumericText(text) || ExcelIsTooLong(text))) {
                        range.OlePropertySet(u"NumberFormatLocal", u"@");
                    } else {
                        bool isString = false;
                        // OnExportCell can still force a numeric or formula text to be stored as
                        // text.
                        if (OnExportCell) OnExportCell(this, r, c, isString);
                        if (isString) {
                            range.OlePropertySet(u"NumberFormatLocal", u"@");
                        } else {
                            // A formula's number format is shaped by its current result, and a
                            // plain number's by its own text.
                            const WideString result =
                                formula ? VarToStr(cell->GetFormulaValue()) : WideString();
                            range.OlePropertySet(
                                u"NumberFormatLocal",
                                numberFormat.Get(cell->GetValueType(), cell->GetDigits(), cell->GetTrimZero(),
                                                 cell->GetThousandSeparators(), formula ? result : text,
                                                 FCurrencySymbol));
                        }
                    }
                    if (formula) {
                        // The body sits headerRows lower in the sheet than in the grid. The
                        // formula is therefore passed through IncFormulaRow with that count; with
                        // no header rows it is sent unchanged.
                        WideString shifted = headerRows > 0 ? IncFormulaRow(text, headerRows) : text;
                        try {
                            // Only EOleException is handled here; any other error ends the export
                            // as failed.
                            range.OlePropertySet(u"Formula", std::move(shifted));
                        } catch (const EOleException&) {
                            // A formula the sheet does not know keeps the cell's
                            // last result, else its text as text.
                            const Variant result = cell->GetFormulaValue();
                            // A result that is empty, null, an object, or an empty string counts
                            // as none.
                            const bool noResult = result.IsEmpty() || result.IsNull() ||
                                                  result.IsDispatch() ||
                                                  (result.IsString() && result.StringValue().empty());
                            if (!noResult) {
                                range.OlePropertySet(u"Value", result);
                            } else {
                                range.OlePropertySet(u"NumberFormatLocal", u"@");
                                range.OlePropertySet(u"Value", text);
                            }
                        }
                    } else {
                        range.OlePropertySet(u"Value", std::move(text));
                    }
                    // 10.8 The picture, at the range's top-left corner.  The
                    // painted area of a picture larger than its cell reaches
                    // past the cell (a centred one starts left of and above
                    // it), while the cell shows only what lies within its
                    // picture margins: that part goes, so the picture covers
                    // its own cell and none of the cells around it.
                    using M = TCellDataMember;
                    // An assigned margin in the cell data wins; otherwise the cell's own margin is
                    // used.
                    const auto margin = [&](M Member, const Word& (TCellData::*Get)() const, Word Own) {
                        return static_cast<int>(data && data->IsAssigned(Member) ? (data->*Get)() : Own);
                    };
                    // Keeps the painted area only where it lies inside the cell less its margins.
                    // area holds its position in Left and Top and its size in Right and Bottom.
                    // With w=100, h=40, all margins 2, and an area at (-10, 5) sized 120x30, the
                    // result is (2, 5)-(98, 35), which is 96x30.
                    const TRect shown =
                        Rect(std::max(area.Left, margin(M::GraphicLMargin, &TCellData::GetGraphicLMargin,
                                                        cell->GetGraphicLMargin())),
                             std::max(area.Top, margin(M::GraphicTMargin, &TCellData::GetGraphicTMargin,
                                                       cell->GetGraphicTMargin())),
                             std::min(area.Left + area.Right,
                                      w - margin(M::GraphicRMargin, &TCellData::GetGraphicRMargin,
                                                 cell->GetGraphicRMargin())),
                             std::min(area.Top + area.Bottom,
                                      h - margin(M::GraphicBMargin, &TCellData::GetGraphicBMargin,
                                                 cell->GetGraphicBMargin())));
                    const int shownW = shown.Right - shown.Left, shownH = shown.Bottom - shown.Top;
                    // Needs both a drawn area of non-zero size and a positive visible part.
                    if (ExportPictures && area.Right != 0 && area.Bottom != 0 && shownW > 0 && shownH > 0) {
                        // Selecting the range makes the inserted picture appear at its top-left
                        // corner. The shape is then moved down and right by the visible part's
                        // offset, converted from pixels to points.
                        range.OleProcedure(u"Select");
                        picture.SetSize(shownW, shownH);
                        picture.Canvas()->GetBrush()->SetColor(fill);
                        picture.Canvas()->FillRect(Rect(0, 0, shownW, shownH));
                        picture.Canvas()->CopyRect(Rect(0, 0, shownW, shownH), painted.Canvas(), shown);
                        // The temporary bitmap file is deleted whether the insert succeeds or
                        // fails; a failure is rethrown after deletion and ends the export.
                        const WideString file = GetTempFile(u"", u".bmp");
                        try {
                            picture.SaveToFile(file);
                            sheet.OleFunction(u"Pictures")
                                .OleFunction(u"Insert", file)
                                .OleProcedure(u"Select");
                            const Variant shape = app.OleFunction(u"Selection").OleFunction(u"ShapeRange");
                            shape.OleProcedure(u"IncrementTop", shown.Top * 72.0 / dpi);
                            shape.OleProcedure(u"IncrementLeft", shown.Left * 72.0 / dpi);
                        } catch (...) {
                            DeleteFile(file);
                            throw;
                        }
                        DeleteFile(file);
                        if (Application) Application->ProcessMessages();
                    }
                }
                // 10.9 Borders, on every exported cell.
                const Variant singleRange = sheet.OlePropertyGet(u"Range", std::move(single));
                TFrameArm sides[4];
                // CellSides fills the four arms, left, top, right and bottom, from the grid's
                // lines, the cell's frames and the cell data.
                CellSides(r, c, data, sides);
                for (int i = 0; i < 4; ++i) {
                    const TFrameArm& s = sides[i];
                    const BorderSide& side = BorderSides[i];
                    const Variant border = singleRange.OlePropertyGet(u"Borders", side.Code);
                    int width = 0;
                    TPenStyle style = psSolid;
                    bool isFrame = false;
                    // A framed line takes its width from CellSides and its style and colour from
                    // the cell's frame. A plain grid line takes the grid's line colour, or 0 when
                    // grid lines are exported.
                    if (s.Line && s.Frame) {
                        width = s.Width;
                        style = (cell->*side.Style)();
                        border.OlePropertySet(u"Color", ExcelColor((cell->*side.Color)()));
                        isFrame = true;
                    } else if (s.Line) {
                        border.OlePropertySet(u"Color", ExportGridLines ? 0 : ExcelColor(FLineColor));
                        width = 1;
                    }
                    // With ExportGridLines, every side is drawn with at least a thin solid line.
                    // Without it, only frames are drawn: a plain grid line has its colour set but
                    // still gets xlNone below.
                    if (ExportGridLines) {
                        if (width == 0) {
                            width = 1;
                            style = psSolid;
                        }
                        isFrame = true;
                    }
                    if (width == 0 || !isFrame) {
                        border.OlePropertySet(u"LineStyle", office::xlNone);
                        continue;
                    }
                    // Widths 1, 2 and 3 map to thin, medium and thick. Wider frames get their line
                    // style but keep the sheet's default weight.
                    if (width <= 3) {
                        border.OlePropertySet(u"LineStyle", LineStyleOf(style));
                        border.OlePropertySet(u"Weight", width == 1   ? office::xlThin
                                                         : width == 2 ? office::xlMedium
                                                                      : office::xlThick);
                    } else {
                        border.OlePropertySet(u"LineStyle", LineStyleOf(style));
                    }
                }
                // Ticks only for exported cells, since skipped rows and columns leave through the
                // continue statements above.
                progress();
            }
        }
        // ---- Step 11: save ----
        if (existed)
            workbook.OleProcedure(u"Save");
        else
            workbook.OleProcedure(u"SaveAs", FileName);
    } catch (const std::exception&) {
        ok = false;
    }

    // The finish runs whatever happened from step 4 on.
    if (Screen) Screen->SetCursor(savedCursor);
    if (ProgressBar) {
        ProgressBar->SetPosition(ProgressBar->GetMax());
        if (barWasHidden) ProgressBar->SetVisible(false);
    }
    if (!RaiseLastProgress(*this, total)) ok = false;
    try {
        // Marking the workbook as saved lets Close run without asking about changes; after a
        // failure, unsaved work is discarded.
        workbook.OlePropertySet(u"Saved", true);
        workbook.OleProcedure(u"Close");
        // Closes any workbooks still open in the application before it quits.
        app.OleFunction(u"WorkBooks").OleProcedure(u"Close");
        app.OleProcedure(u"Quit");
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

// ---- The import ----

namespace {

bool Missing(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

// The most cells an import makes: every position of the rectangle becomes a
// cell object, so a workbook with one value far down its sheet would
// otherwise ask for millions of them.  Far above any sheet a grid shows.
constexpr Int64 kMaxImportCells = 1'000'000;

// A "Text" of nothing but "#" is a number too wide for its column.
bool OnlyHashes(const WideString& s) {
    // Answers false for an empty text, which is already handled by the empty-string fallback.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u'#'; });
}

}  // namespace

bool TCustomKivGrid::ImportFromExcel(const WideString& FileName, int FromRow, int FromCol, int ToRow,
                                     int ToCol, int SheetIndex, TProgressBar* ProgressBar) {
    office::RegisterExcelAutomation();
    // The editor is closed before any cell changes. BeginUpdate is paired with EndUpdate on both
    // the failure path and the finish.
    if (FEditorMode) HideEditor();
    BeginUpdate();
    Variant app, workbook, sheet;
    const TCursor savedCursor = Screen ? Screen->GetCursor() : crDefault;
    int rowCount = 0, colCount = 0, total = 0;
    bool barWasHidden = false;

    // ---- Steps 2-5: nothing of the grid changes until they all succeed ----
    try {
        if (Application) Application->ProcessMessages();
        app = CreateOleObject(u"Excel.Application");
        const Variant placeholder = CreateOleObject(u"Excel.Sheet");
        (void)placeholder;
        app.OleFunction(u"WorkBooks").OleProcedure(u"Open", FileName);
        workbook = app.OleFunction(u"ActiveWorkBook");
        if (SheetIndex < 0) SheetIndex = 0;
        sheet = workbook.OlePropertyGet(u"Sheets", SheetIndex + 1);
        if (Screen) Screen->SetCursor(crAppStart);
        int lastRow = 0, lastCol = 0;
        // The used range's first row and row count give the last row used: starting at row 3 with
        // 5 rows gives lastRow 7, that is, zero-based rows 0..6. A missing start or count is
        // simply left out of the sum.
        const Variant used = sheet.OleFunction(u"UsedRange");
        const Variant row = used.OleFunction(u"Row"), rows = used.OleFunction(u"Rows").OleFunction(u"Count");
        const Variant col = used.OleFunction(u"Column"),
                      cols = used.OleFunction(u"Columns").OleFunction(u"Count");
        if (!Missing(rows)) lastRow = rows.AsInteger();
        if (!Missing(row)) lastRow += row.AsInteger() - 1;
        if (!Missing(cols)) lastCol = cols.AsInteger();
        if (!Missing(col)) lastCol += col.AsInteger() - 1;
        // The start is clamped into the used area, so FromRow 10 with lastRow 7 becomes 6. An end
        // of -1 or beyond the area becomes the last used row or column.
        FromRow = std::clamp(FromRow, 0, std::max(lastRow - 1, 0));
        FromCol = std::clamp(FromCol, 0, std::max(lastCol - 1, 0));
        if (ToRow <= -1 || ToRow > lastRow - 1) ToRow = lastRow - 1;
        if (ToCol <= -1 || ToCol > lastCol - 1) ToCol = lastCol - 1;
        // An empty rectangle is refused before anything is cleared, and so is
        // one wider than the grid's columns or of more cells than an import
        // makes (counted in 64 bits: the sheet holds 2^34 cells).
        if (ToRow < FromRow || ToCol < FromCol) throw EInvalidArgument("The range to import is empty");
        rowCount = ToRow - FromRow + 1;
        colCount = ToCol - FromCol + 1;
        // The product is taken in 64 bits so that a huge sheet cannot overflow int before the
        // comparison.
        if (colCount > MaxGridCols || Int64(rowCount) * colCount > kMaxImportCells)
            throw EInvalidArgument("The range to import is too large");
        // After the limit check this stays small: 1000 by 1000 gives 1000 + 1000 + 1000000 ticks.
        total = rowCount + colCount + rowCount * colCount;
        if (ProgressBar) {
            ProgressBar->SetPosition(0);
            ProgressBar->SetMin(0);
            ProgressBar->SetMax(total);
            if (!ProgressBar->GetVisible()) {
                barWasHidden = true;
                ProgressBar->SetVisible(true);
            }
        }
        // Set only after the range has been accepted, as the last step before the grid is emptied.
        SetColor(clWhite);
    } catch (const std::exception&) {
        // The application is told to quit even when opening failed.
        try {
            if (app.IsDispatch()) app.OleProcedure(u"Quit");
        } catch (const std::exception&) {
        }
        // The cursor may already show crAppStart from the set-up, so it is restored here as well.
        if (Screen) Screen->SetCursor(savedCursor);
        EndUpdate();
        return false;
    }

    int counter = 0;
    auto progress = [&] {
        ++counter;
        if (ProgressBar) ProgressBar->SetPosition(counter);
        if (OnImportExportProgress) OnImportExportProgress(this, total, counter);
        if (Application) Application->ProcessMessages();
    };
    bool ok = true;
    bool emptied = false;
    try {
        // ---- Step 6 ----
        const int dpi = Screen ? Screen->GetPixelsPerInch() : 96;
        // From here on the grid is changed; "emptied" makes step 11 reposition and repaint even if
        // a later step fails.
        Clear();
        emptied = true;
        SetRows(rowCount);
        SetCols(colCount);
        // ---- Steps 7-8: sizes, +3 px for the grid's own lines ----
        for (int i = FromCol; i <= ToCol; ++i) {
            // Sheet columns are 1-based. The width in points becomes pixels plus 3: 48 points at
            // 96 dpi give 64 + 3 = 67.
            const Variant width = sheet.OlePropertyGet(u"Columns", i + 1).OleFunction(u"Width");
            if (!Missing(width))
                SetColWidth(i - FromCol, static_cast<int>(std::nearbyint(width.AsDouble() / 72 * dpi)) + 3);
            progress();
        }
        for (int j = FromRow; j <= ToRow; ++j) {
            // A 15-point row at 96 dpi gives 20 + 3 = 23 pixels.
            const Variant height = sheet.OlePropertyGet(u"Rows", j + 1).OlePropertyGet(u"RowHeight");
            if (!Missing(height))
                SetRowHeight(j - FromRow, static_cast<int>(std::nearbyint(dpi * height.AsDouble() / 72)) + 3);
            progress();
        }
        // ---- Step 9: the cells ----
        for (int r = 0; r < FRows; ++r) {
            for (int c = 0; c < FCols; ++c) {
                // The sheet position is 1-based and offset by the start: grid (0, 0) with FromRow
                // 2 and FromCol 1 reads sheet row 3, column 2.
                const int sr = FromRow + r + 1, sc = FromCol + c + 1;
                TCellInfo* cell = Cells(r, c);
                const Variant range = sheet.OlePropertyGet(u"Range", GetCellLabel(sr - 1, sc - 1));
                if (cell->GetNeedDraw()) {
                    const Variant source = sheet.OlePropertyGet(u"Cells", sr, sc);
                    bool handled = false;
                    WideString value;
                    // The handler receives the cell's raw formula and its zero-based sheet
                    // position. Setting handled keeps the value it leaves and skips the reading
                    // below.
                    if (OnImportCell) {
                        const Variant formula = source.OlePropertyGet(u"Formula");
                        value = Missing(formula) ? WideString() : formula.AsString();
                        OnImportCell(this, sr - 1, sc - 1, value, handled);
                    }
                    if (!handled) {
                        // A formula cell gives its formula, any other cell its displayed text. If
                        // that is missing, empty or all '#', the underlying Value is read instead.
                        Variant answer = source.OlePropertyGet(u"HasFormula").AsBoolean()
                                             ? source.OlePropertyGet(u"Formula")
                                             : source.OlePropertyGet(u"Text");
                        // "####" is a display, not the value.
                        if (Missing(answer) || (answer.IsString() && (answer.StringValue().empty() ||
                                                                      OnlyHashes(answer.StringValue()))))
                            answer = source.OlePropertyGet(u"Value");
                        value = Missing(answer) ? WideString() : answer.AsString();
                    }
                    const Variant comment = source.OleFunction(u"Comment");
                    // Comment is an object only when the cell has one; its text becomes the hint.
                    if (comment.IsDispatch()) cell->SetHint(comment.OleFunction(u"Text").AsString());
                    cell->SetText(value);
                    // Every imported cell becomes a plain edit cell, whatever it was in the sheet.
                    cell->SetCellType(ctEdit);
                    // A span only where the merged area starts, and never past the grid.
                    const Variant area = range.OlePropertyGet(u"MergeArea");
                    const Variant areaRow = area.OlePropertyGet(u"Row"),
                                  areaCol = area.OlePropertyGet(u"Column");
                    const bool topLeft = (Missing(areaRow) || areaRow.AsInteger() == sr) &&
                                         (Missing(areaCol) || areaCol.AsInteger() == sc);
                    const Variant spanCols = area.OleFunction(u"Columns").OleFunction(u"Count");
                    const Variant spanRows = area.OleFunction(u"Rows").OleFunction(u"Count");
                    if (topLeft) {
                        // Spans are clamped to what is left of the grid: a 5-column merge starting
                        // at grid column 8 of 10 becomes 2 columns.
                        const int cols =
                            Missing(spanCols) ? 1 : std::clamp(spanCols.AsInteger(), 1, FCols - c);
                        const int rows =
                            Missing(spanRows) ? 1 : std::clamp(spanRows.AsInteger(), 1, FRows - r);
                        if (cols > 1) cell->SetCols(cols);
                        if (rows > 1) cell->SetRows(rows);
                    }
                    const Variant h = range.OlePropertyGet(u"HorizontalAlignment");
                    // A missing alignment is read as centred; any value other than left, right or
                    // centre leaves the cell's alignment as it was.
                    const int hv = Missing(h) ? office::xlCenter : h.AsInteger();
                    if (hv == office::xlLeft)
                        cell->SetAlignment(taLeftJustify);
                    else if (hv == office::xlRight)
                        cell->SetAlignment(taRightJustify);
                    else if (hv == office::xlCenter)
                        cell->SetAlignment(taCenter);
                    const Variant v = range.OlePropertyGet(u"VerticalAlignment");
                    const int vv = Missing(v) ? office::xlCenter : v.AsInteger();
                    if (vv == office::xlTop)
                        cell->SetVerAlignment(TVerAlignment::vtaTop);
                    else if (vv == office::xlBottom)
                        cell->SetVerAlignment(TVerAlignment::vtaBottom);
                    else if (vv == office::xlCenter)
                        cell->SetVerAlignment(TVerAlignment::vtaCenter);
                    const Variant wrap = range.OlePropertyGet(u"WrapText");
                    // Wrapping and shrinking are changed only when the sheet answers with a value.
                    if (!Missing(wrap)) cell->SetWordWrap(wrap.AsBoolean());
                    const Variant shrink = range.OlePropertyGet(u"ShrinkToFit");
                    if (!Missing(shrink)) cell->SetShrinkToFit(shrink.AsBoolean());
                    const Variant font = range.OleFunction(u"Font");
                    TFont* f = cell->GetFont();
                    const Variant name = font.OlePropertyGet(u"Name"), size = font.OlePropertyGet(u"Size");
                    const Variant color = font.OlePropertyGet(u"Color");
                    if (!Missing(name)) f->SetName(name.AsString());
                    // The point size is rounded to a whole number, so 11.25 becomes 11.
                    if (!Missing(size)) f->SetSize(static_cast<int>(std::nearbyint(size.AsDouble())));
                    if (!Missing(color)) f->SetColor(static_cast<TColor>(color.AsInteger()));
                    // The style is rebuilt from nothing, so earlier flags do not survive. Only the
                    // single-line underline style maps to fsUnderline; other underline styles are
                    // dropped.
                    TFontStyles style = 0;
                    auto on = [&](const char16_t* member) {
                        const Variant b = font.OlePropertyGet(member);
                        return !Missing(b) && b.AsBoolean();
                    };
                    if (on(u"Bold")) style |= fsBold;
                    if (on(u"Italic")) style |= fsItalic;
                    if (on(u"Strikethrough")) style |= fsStrikeOut;
                    const Variant underline = font.OlePropertyGet(u"Underline");
                    if (!Missing(underline) && underline.AsInteger() == office::xlUnderlineStyleSingle)
                        style |= fsUnderline;
                    f->SetStyle(style);
                    const Variant back = range.OleFunction(u"Interior").OlePropertyGet(u"Color");
                    // A missing fill colour falls back to white.
                    cell->SetBackColor(Missing(back) ? clWhite : static_cast<TColor>(back.AsInteger()));
                }
                // Messages are pumped once per position, covered cells included.
                if (Application) Application->ProcessMessages();
                // Borders: frames from lines not in the grid's line colour;
                // a filled cell loses the grid lines where it has no border.
                const Variant index = range.OleFunction(u"Interior").OlePropertyGet(u"ColorIndex");
                const int colorIndex = Missing(index) ? office::xlNone : index.AsInteger();
                for (int side :
                     {office::xlEdgeLeft, office::xlEdgeTop, office::xlEdgeRight, office::xlEdgeBottom}) {
                    const Variant border = range.OlePropertyGet(u"Borders", side);
                    const Variant weight = border.OlePropertyGet(u"Weight");
                    // Medium maps to 2, thick to 3, and any other weight, or none, to 1.
                    const int w = Missing(weight)                          ? 1
                                  : weight.AsInteger() == office::xlMedium ? 2
                                  : weight.AsInteger() == office::xlThick  ? 3
                                                                           : 1;
                    const Variant lineStyle = border.OlePropertyGet(u"LineStyle");
                    const int ls = Missing(lineStyle) ? office::xlContinuous : lineStyle.AsInteger();
                    // A visible line in the grid's own line colour is left to the grid lines. A
                    // line of any other colour becomes a frame on that side, with its width,
                    // colour and pen style.
                    if (ls != office::xlNone) {
                        const TPenStyle pen = ls == office::xlDot          ? psDot
                                              : ls == office::xlDash       ? psDash
                                              : ls == office::xlDashDot    ? psDashDot
                                              : ls == office::xlDashDotDot ? psDashDotDot
                                                                           : psSolid;
                        const Variant bc = border.OlePropertyGet(u"Color");
                        const TColor frameColor =
                            Missing(bc) ? FLineColor : static_cast<TColor>(bc.AsInteger());
                        if (frameColor != FLineColor) {
                            switch (side) {
                                case office::xlEdgeLeft:
                                    cell->SetLeftFrame(true), cell->SetLeftFrameColor(frameColor),
                                        cell->SetLeftFrameWidth(w), cell->SetLeftFrameStyle(pen);
                                    break;
                                case office::xlEdgeTop:
                                    cell->SetTopFrame(true), cell->SetTopFrameColor(frameColor),
                                        cell->SetTopFrameWidth(w), cell->SetTopFrameStyle(pen);
                                    break;
                                case office::xlEdgeRight:
                                    cell->SetRightFrame(true), cell->SetRightFrameColor(frameColor),
                                        cell->SetRightFrameWidth(w), cell->SetRightFrameStyle(pen);
                                    break;
                                default:
                                    cell->SetBottomFrame(true), cell->SetBottomFrameColor(frameColor),
                                        cell->SetBottomFrameWidth(w), cell->SetBottomFrameStyle(pen);
                                    break;
                            }
                        }
                    } else if (colorIndex != office::xlNone) {
                        switch (side) {
                            case office::xlEdgeLeft:
                                cell->SetLeftLine(false);
                                break;
                            case office::xlEdgeTop:
                                cell->SetTopLine(false);
                                break;
                            case office::xlEdgeRight:
                                cell->SetRightLine(false);
                                break;
                            default:
                                cell->SetBottomLine(false);
                                break;
                        }
                    }
                }
                progress();
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }

    // ---- Step 10: the finish, whatever happened ----
    if (Screen) Screen->SetCursor(savedCursor);
    if (ProgressBar) {
        ProgressBar->SetPosition(ProgressBar->GetMax());
        if (barWasHidden) ProgressBar->SetVisible(false);
    }
    if (!RaiseLastProgress(*this, total)) ok = false;
    try {
        workbook.OlePropertySet(u"Saved", true);
        workbook.OleProcedure(u"Close");
        app.OleFunction(u"WorkBooks").OleProcedure(u"Close");
        app.OleProcedure(u"Quit");
    } catch (const std::exception&) {
        ok = false;
    }
    // Closes the update batch opened at the start, before the grid is repositioned and repainted.
    EndUpdate();
    // ---- Step 11 ----
    if (emptied) {
        SetPosition(0, 0);
        CalViewRegion();
        if (FShowPagesLine) GetPages();
        Invalidate();
    }
    return ok;
}

}  // namespace kiv
