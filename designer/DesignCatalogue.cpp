// The designer's property catalogue as tables, and the routine that fills an
// inspector page from one.
#include "designer/DesignCatalogue.h"

#include <algorithm>
#include <vector>

namespace kiv {

namespace {

using K = TDesignKind;
using L = TDesignList;
using CB = TDesignCallback;

// Row makers, one per kind, so that each table line reads as one row.
constexpr TDesignRow B(const char16_t* n, bool v) { return {n, K::Boolean, v ? 1 : 0}; }
constexpr TDesignRow I(const char16_t* n, long long v) { return {n, K::Integer, v}; }
constexpr TDesignRow F(const char16_t* n, long long v) { return {n, K::Float, v}; }
constexpr TDesignRow C(const char16_t* n, TColor v) { return {n, K::Color, v}; }
// Enum rows keep the item value, not the line position, in Number, so a value such as 2 on the
// alignment lists selects "taCenter" or "vtaCenter" even when a list is out of value order.
constexpr TDesignRow E(const char16_t* n, L list, int v) { return {n, K::Enum, v, u"", list}; }
constexpr TDesignRow S(const char16_t* n, const char16_t* v = u"") { return {n, K::String, 0, v}; }
constexpr TDesignRow SE(const char16_t* n, CB cb) { return {n, K::StringEditor, 0, u"", L::None, cb}; }
constexpr TDesignRow ED(const char16_t* n, const char16_t* text, CB cb) {
    return {n, K::Editor, 0, text, L::None, cb};
}
// Compound rows carry only a name and kind; rowValue builds their shown text from the name.
constexpr TDesignRow X(const char16_t* n) { return {n, K::Compound}; }
// A colour row created with the design grid's colour.
constexpr TDesignRow GC(const char16_t* n) {
    // The clWhite placed in Number is never shown: rowValue reads FillDesignPage's GridColor
    // instead whenever GridColor is set, so the BackColor rows of the Cell and Column pages follow
    // the design grid.
    TDesignRow r{n, K::Color, clWhite};
    r.GridColor = true;
    return r;
}
// Takes the row by value and returns the altered copy, so it can wrap any maker inside a constexpr
// table line.
constexpr TDesignRow WithDefault(TDesignRow r, long long d) {
    r.HasDefault = true;
    r.Default = d;
    return r;
}

// ---- Item lists ----

constexpr TDesignItem kFormulaType[] = {{u"ftNone", 0}, {u"ftSum", 1}, {u"ftCount", 2},
                                        {u"ftMin", 3},  {u"ftMax", 4}, {u"ftAvg", 5}};
constexpr TDesignItem kHorAlignment[] = {{u"taLeftJustify", 0}, {u"taRightJustify", 1}, {u"taCenter", 2}};
constexpr TDesignItem kVerAlignment[] = {{u"vtaTop", 0}, {u"vtaBottom", 1}, {u"vtaCenter", 2}};
// Indices 0 to 12; the ValueType rows of both pages start at vtString (0).
constexpr TDesignItem kValueType[] = {{u"vtString", 0},           {u"vtWord", 1},
                                      {u"vtInteger", 2},          {u"vtFloat", 3},
                                      {u"vtNegInt", 4},           {u"vtPosFloat", 5},
                                      {u"vtNegFloat", 6},         {u"vtCurrency", 7},
                                      {u"vtPercent", 8},          {u"vtChineseCurrency", 9},
                                      {u"vtChineseLongCurr", 10}, {u"vtChineseShortCurr", 11},
                                      {u"vtChineseDate", 12}};
constexpr TDesignItem kCellType[] = {
    {u"ctEdit", 0},     {u"ctCombo", 1},       {u"ctButton", 2},   {u"ctCheckBox", 3},  {u"ctDate", 4},
    {u"ctRichEdit", 5}, {u"ctRadioButton", 6}, {u"ctSpinEdit", 7}, {u"ctHyperLink", 8}, {u"ctMemo", 9}};
// Serves the BiasStyle rows, whose value 0 is psSolid.
constexpr TDesignItem kPenStyle[] = {{u"psSolid", 0},      {u"psDash", 1},       {u"psDot", 2},
                                     {u"psDashDot", 3},    {u"psDashDotDot", 4}, {u"psClear", 5},
                                     {u"psInsideFrame", 6}};
constexpr TDesignItem kBiasDirection[] = {{u"bdDown", 0}, {u"bdUp", 1}};
// Used by the Report page's Orientation row, which starts at poPortrait (0).
constexpr TDesignItem kOrientation[] = {{u"poPortrait", 0}, {u"poLandscape", 1}};
// crSize and crSizeAll are one cursor (-22); no line carries -5.
constexpr TDesignItem kCursor[] = {
    {u"crDefault", 0},     {u"crNone", -1},       {u"crArrow", -2},    {u"crCross", -3},
    {u"crIBeam", -4},      {u"crSize", -22},      {u"crSizeNESW", -6}, {u"crSizeNS", -7},
    {u"crSizeNWSE", -8},   {u"crSizeWE", -9},     {u"crUpArrow", -10}, {u"crHourGlass", -11},
    {u"crDrag", -12},      {u"crNoDrop", -13},    {u"crHSplit", -14},  {u"crVSplit", -15},
    {u"crMultiDrag", -16}, {u"crSQLWait", -17},   {u"crNo", -18},      {u"crAppStart", -19},
    {u"crHelp", -20},      {u"crHandPoint", -21}, {u"crSizeAll", -22}};
constexpr TDesignItem kBrushStyle[] = {{u"bsSolid", 0},    {u"bsClear", 1},     {u"bsHorizontal", 2},
                                       {u"bsVertical", 3}, {u"bsFDiagonal", 4}, {u"bsBDiagonal", 5},
                                       {u"bsCross", 6},    {u"bsDiagCross", 7}};
// These two lists open with the value 1, not in value order.
constexpr TDesignItem kBorderStyle[] = {{u"bsSingle", 1}, {u"bsNone", 0}};
// The Grid page's GridType value 1 therefore picks gtInvoice, the first line, rather than the
// second.
constexpr TDesignItem kGridType[] = {{u"gtInvoice", 1}, {u"gtExcel", 0}, {u"gtGrid", 2}};
// MoveDirEnter on the Grid page starts at 4, which is mdBottom here.
constexpr TDesignItem kEnterDirection[] = {
    {u"mdNone", 0}, {u"mdLeft", 1}, {u"mdTop", 2}, {u"mdRight", 3}, {u"mdBottom", 4}};
constexpr TDesignItem kUnitType[] = {{u"utPixel", 0}, {u"utMillimeter", 1}, {u"utInch", 2}};
constexpr TDesignItem kCharCase[] = {{u"ecNormal", 0}, {u"ecUpperCase", 1}, {u"ecLowerCase", 2}};
// The paper list without a printer; the printer's own papers replace it.
constexpr TDesignItem kPaper[] = {{u"A4", 9}, {u"[Custom]", 256}};

// Slot i must hold the list of the TDesignList enumerator whose value is i, because every lookup
// indexes this array by that cast; reordering either the enum or this initialiser pairs rows with
// the wrong lines.
constexpr std::span<const TDesignItem> kLists[kDesignListCount] = {
    kFormulaType,    kHorAlignment, kVerAlignment, kValueType,  kCellType,    kPenStyle,
    kBiasDirection,  kOrientation,  kCursor,       kBrushStyle, kBorderStyle, kGridType,
    kEnterDirection, kUnitType,     kCharCase,     kPaper};

// ---- Pages ----

constexpr TDesignRow kCellRows[] = {
    B(u"AutoHeight", false),
    GC(u"BackColor"),
    C(u"BiasColor", clBlack),
    E(u"BiasDirection", L::BiasDirection, 0),
    E(u"BiasStyle", L::PenStyle, 0),
    I(u"BiasWidth", 1),
    E(u"BrushStyle", L::BrushStyle, 0),
    E(u"CellType", L::CellType, 0),
    E(u"CharCase", L::CharCase, 0),
    B(u"Checked", false),
    I(u"Cols", 1),
    I(u"ComboItemHeight", 13),
    B(u"Ctl3D", false),
    E(u"Cursor", L::Cursor, 0),
    I(u"Digits", 2),
    B(u"DirectInput", true),
    I(u"DropDownCount", 7),
    SE(u"FieldName", CB::SelCellFieldName),
    B(u"FixCell", false),
    ED(u"Font", u"(TFont)", CB::SelFont),
    I(u"FontAngle", 0),
    X(u"Frame"),
    X(u"FrameColor"),
    X(u"FrameStyle"),
    X(u"FrameWidth"),
    ED(u"Graphic", u"(TGraphic)", CB::SelGraphic),
    E(u"GraphicHorAlign", L::HorAlignment, 2),
    X(u"GraphicMargin"),
    E(u"GraphicVerAlign", L::VerAlignment, 2),
    S(u"Hint"),
    E(u"HorAlignment", L::HorAlignment, 0),
    I(u"ImageIndex", -1),
    F(u"Increment", 1),
    I(u"ItemIndex", -1),
    ED(u"Items", u"(TStrings)", CB::SelItems),
    S(u"LeftText"),
    X(u"Line"),
    SE(u"Mask", CB::SelMask),
    I(u"MaxLength", 0),
    S(u"Name"),
    S(u"PasswordChar", u"#0"),
    B(u"Printable", true),
    B(u"PrintCurrencyLine", true),
    B(u"ReadOnly", false),
    S(u"RightText"),
    I(u"Rows", 1),
    B(u"ShowCurrencyLine", true),
    B(u"ShrinkToFit", false),
    B(u"Stretch", false),
    B(u"StretchFine", false),
    // Shows bold until the first refresh loads the focus cell's value.
    WithDefault(I(u"TabNextCol", 1), -1),
    I(u"TabNextRow", -1),
    S(u"Tag"),
    S(u"Text"),
    X(u"TextMargin"),
    B(u"ThousandSept", true),
    B(u"TileGraphic", false),
    B(u"Transparent", false),
    C(u"TransparentColor", clBlack),
    B(u"TrimZero", false),
    S(u"ValueChecked"),
    S(u"ValueUnChecked"),
    E(u"ValueType", L::ValueType, 0),
    E(u"VerAlignment", L::VerAlignment, 2),
    B(u"VerticalText", false),
    I(u"VerticalTextSpace", 3),
    B(u"WordWrap", false),
};

// Mirrors the Cell page but names the column callback slots (SelFieldName, SelColumnGraphic,
// SelColumnItems, SelColumnMask), so the designer can bind separate handlers, and adds column-only
// rows such as FormulaType, Title, Visible and Width.
constexpr TDesignRow kColumnRows[] = {
    B(u"AutoHeight", false),
    GC(u"BackColor"),
    C(u"BiasColor", clBlack),
    E(u"BiasDirection", L::BiasDirection, 0),
    E(u"BiasStyle", L::PenStyle, 0),
    I(u"BiasWidth", 1),
    E(u"BrushStyle", L::BrushStyle, 0),
    E(u"CellType", L::CellType, 0),
    E(u"CharCase", L::CharCase, 0),
    I(u"ComboItemHeight", 13),
    E(u"Cursor", L::Cursor, 0),
    I(u"Digits", 2),
    B(u"DirectInput", true),
    I(u"DropDownCount", 7),
    SE(u"FieldName", CB::SelFieldName),
    B(u"FixCell", false),
    I(u"FontAngle", 0),
    E(u"FormulaType", L::FormulaType, 0),
    ED(u"Graphic", u"(TGraphic)", CB::SelColumnGraphic),
    E(u"GraphicHorAlign", L::HorAlignment, 2),
    X(u"GraphicMargin"),
    E(u"GraphicVerAlign", L::VerAlignment, 2),
    S(u"Hint"),
    E(u"HorAlignment", L::HorAlignment, 0),
    I(u"ImageIndex", -1),
    F(u"Increment", 1),
    ED(u"Items", u"(TStrings)", CB::SelColumnItems),
    SE(u"Mask", CB::SelColumnMask),
    I(u"MaxLength", 0),
    S(u"Name"),
    S(u"PasswordChar", u"#0"),
    F(u"PhyWidth", 0),
    B(u"Printable", true),
    B(u"PrintCurrencyLine", true),
    B(u"ReadOnly", false),
    B(u"ShowCurrencyLine", true),
    B(u"ShrinkToFit", false),
    B(u"Stretch", false),
    B(u"StretchFine", false),
    S(u"Tag"),
    X(u"TextMargin"),
    B(u"ThousandSept", true),
    X(u"Title"),
    B(u"TileGraphic", false),
    B(u"Transparent", false),
    C(u"TransparentColor", clBlack),
    B(u"TrimZero", false),
    S(u"ValueChecked"),
    S(u"ValueUnChecked"),
    E(u"ValueType", L::ValueType, 0),
    E(u"VerAlignment", L::VerAlignment, 2),
    B(u"VerticalText", false),
    I(u"VerticalTextSpace", 3),
    B(u"Visible", true),
    I(u"Width", 60),
    B(u"WordWrap", false),
};

// BorderStyle starts at 1, which kBorderStyle maps to bsSingle.
constexpr TDesignRow kGridRows[] = {
    B(u"AutoShowBlobField", false),
    C(u"BackColor", clAppWorkSpace),
    ED(u"BackGround", u"(TGraphic)", CB::SelBackGroundGraphic),
    E(u"BorderStyle", L::BorderStyle, 1),
    C(u"Color", clWhite),
    I(u"Cols", 4),
    B(u"Ctl3D", true),
    I(u"CurrencyCellWidth", 12),
    C(u"CurrencyDecimalSeparatorColor", clRed),
    I(u"CurrencyDigits", 2),
    C(u"CurrencySeparatorColor", clSilver),
    S(u"CurrencySymbol"),
    C(u"CurrencyThousandSeparatorColor", clGreen),
    E(u"Cursor", L::Cursor, 0),
    I(u"DefaultColWidth", 60),
    I(u"DefaultRowHeight", 18),
    B(u"ExportHiddenCol", true),
    B(u"ExportHiddenRow", true),
    I(u"FilterBeginRow", 0),
    I(u"FilterEndRow", -1),
    I(u"FixColCount", 0),
    I(u"FixRowCount", 0),
    C(u"FocusColor", 0xCAB2A9),
    ED(u"Font", u"(TFont)", CB::SelGridFont),
    I(u"FooterRows", 0),
    E(u"GridType", L::GridType, 1),
    B(u"HorzScrollTracking", false),
    B(u"IncludeHiddenData", false),
    C(u"LineColor", clSilver),
    B(u"LockBackGround", true),
    X(u"Margin"),
    E(u"MoveDirEnter", L::EnterDirection, 4),
    X(u"Options"),
    X(u"PhyMargin"),
    I(u"ResizeColOnRow", 0),
    I(u"ResizeRowOnCol", 0),
    I(u"Rows", 4),
    F(u"RTFLineSpace", 0),
    ED(u"Scroll16Bitmap", u"(TGraphic)", CB::SelScroll16Bitmap),
    ED(u"Scroll18Bitmap", u"(TGraphic)", CB::SelScroll18Bitmap),
    C(u"ShadowColor", clBlack),
    B(u"ShowHint", true),
    B(u"ShowGroupFooter", true),
    B(u"ShowPagesLine", false),
    I(u"SortBeginRow", 0),
    I(u"SortEndRow", -1),
    X(u"Space"),
    B(u"TileBackGround", false),
    C(u"TitleColor", clBtnFace),
    I(u"TitleHeight", 20),
    C(u"TitleLineColor", clGray),
    I(u"TitleRows", 0),
    I(u"TitleWidth", 40),
    E(u"UnitType", L::UnitType, 0),
    B(u"VertScrollTracking", false),
};

// PageHeight 297 and PageWidth 210 sit beside the PageSize row set to paper code 9.
constexpr TDesignRow kReportRows[] = {
    B(u"ColorPrinter", true),
    B(u"DirectToPrinter", false),
    B(u"DisablePrint", false),
    S(u"DocumentName"),
    X(u"Footer"),
    I(u"FooterColumns", 0),
    I(u"FooterRows", 0),
    B(u"HorzAutoCenter", true),
    I(u"HorzSpaceToBreak", 200),
    B(u"ModalPreview", true),
    E(u"Orientation", L::Orientation, 0),
    I(u"PageColumns", 1),
    X(u"PageFooter"),
    X(u"PageHeader"),
    I(u"PageHeight", 297),
    X(u"PageMargins"),
    // The paper code of A4, whether or not the printer offers it.
    E(u"PageSize", L::Paper, 9),
    I(u"PageWidth", 210),
    B(u"PrintGridLine", true),
    I(u"PrintZoom", 100),
    X(u"ReportTitle"),
    B(u"ShowProgress", true),
    X(u"Summary"),
    I(u"TitleColumns", 0),
    I(u"TitleRows", 0),
    B(u"VertAutoCenter", false),
    I(u"VertSpaceToBreak", 200),
};

// Builds a variant array whose element k is the value of line k of the matching string list, so
// the inspector can map a chosen line to its value.
Variant valueArray(const std::vector<int>& Values) {
    std::vector<Variant> v;
    v.reserve(Values.size());
    for (int n : Values) v.emplace_back(n);
    return VarArrayOf(v);
}

// A row's value (initial or default) as the variant its kind takes.
Variant rowValue(const TDesignRow& Row, long long Number, TColor GridColor) {
    // Converts a stored number or text by the row's kind; FillDesignPage calls it once for the
    // initial value and, for rows with HasDefault, again for the default.
    switch (Row.Kind) {
        case K::Boolean:
            return Variant(Number != 0);
        case K::Integer:
        case K::Enum:
            return Variant(static_cast<int>(Number));
        case K::Color:
            // A GridColor row ignores Number and takes the GridColor argument.
            return Variant(static_cast<int>(Row.GridColor ? GridColor : static_cast<TColor>(Number)));
        case K::Float:
            // Float rows store a whole number, so Increment 1 becomes 1.0 and no fraction can be
            // given in the tables.
            return Variant(static_cast<double>(Number));
        case K::String:
        case K::StringEditor:
            // The text is passed as written, so PasswordChar shows the literal characters "#0".
            return Variant(WideString(Row.Text));
        case K::Editor:
            return Variant(WideString(Row.Text));
        case K::Compound:
            // Shows the row's name in parentheses, e.g. "Frame" becomes "(Frame)".
            return Variant(WideString(1, u'(').append(Row.Name).append(u")"));
    }
    // Reached only for a kind value outside the enumerators; the result is an empty variant.
    return Variant();
}

}  // namespace

// The spans point at the static tables, so they stay valid for the whole program; an unknown page
// gives an empty span.
std::span<const TDesignRow> DesignPageRows(TDesignPage Page) {
    switch (Page) {
        case TDesignPage::Cell:
            return kCellRows;
        case TDesignPage::Column:
            return kColumnRows;
        case TDesignPage::Grid:
            return kGridRows;
        case TDesignPage::Report:
            return kReportRows;
    }
    return {};
}

// Reads only the fixed tables, so the Paper list returned here stays kPaper even after SetPapers
// has replaced the built list.
std::span<const TDesignItem> DesignListItems(TDesignList List) {
    const int i = static_cast<int>(List);
    // TDesignList::None equals kDesignListCount and so yields an empty span.
    if (i < 0 || i >= kDesignListCount) return {};
    return kLists[i];
}

// StringEditor rows combine typed text with an editor button; Editor rows get the button but no
// dtString, matching their fixed text.
TDataTypes DesignKindTypes(TDesignKind Kind) {
    switch (Kind) {
        case K::Boolean:
            return {dtBoolean};
        case K::Integer:
            return {dtInteger};
        case K::Float:
            return {dtFloat};
        case K::Color:
            return {dtColor};
        case K::Enum:
            return {dtEnum};
        case K::String:
            return {dtString};
        case K::StringEditor:
            return {dtString, dtHasEditor};
        case K::Editor:
            return {dtHasEditor};
        case K::Compound:
            return {dtSets};
    }
    return {};
}

// For each list, fills a new string list and a value vector in the same order, so line k and value
// k match; kBorderStyle, for example, gives the lines "bsSingle", "bsNone" and the values 1, 0.
TDesignItemLists::TDesignItemLists() {
    for (int i = 0; i < kDesignListCount; ++i) {
        FItems[i] = std::make_unique<TStringList>();
        std::vector<int> values;
        for (const TDesignItem& item : kLists[i]) {
            FItems[i]->Add(item.Text);
            values.push_back(item.Value);
        }
        FValues[i] = valueArray(values);
    }
}

// The returned list is owned here and lives as long as this object; None or any out-of-range value
// gives nullptr.
TStringList* TDesignItemLists::Items(TDesignList List) const {
    const int i = static_cast<int>(List);
    return i >= 0 && i < kDesignListCount ? FItems[i].get() : nullptr;
}

// Out of range returns a function-local static empty variant, so the returned reference never
// dangles.
const Variant& TDesignItemLists::Values(TDesignList List) const {
    static const Variant none{};
    const int i = static_cast<int>(List);
    return i >= 0 && i < kDesignListCount ? FValues[i] : none;
}

void TDesignItemLists::SetPapers(const TStrings& Names, std::span<const int> Codes) {
    const int paper = static_cast<int>(TDesignList::Paper);
    // Extra names or extra codes are both ignored: 3 names with 2 codes gives 2 papers.
    const int n = std::min(Names.GetCount(), static_cast<int>(Codes.size()));
    // The list object stays the same: rows already built point at it.
    TStringList& list = *FItems[paper];
    list.Clear();
    for (int i = 0; i < n; ++i) list.Add(Names.Get(i));
    // Only the first n codes are kept, so lines and values stay the same length.
    FValues[paper] = valueArray(std::vector<int>(Codes.begin(), Codes.begin() + n));
}

// Each call replaces the inspector's whole property list with one page; callers switch pages by
// calling it again with another page.
void FillDesignPage(TInspector& Inspector, TDesignPage Page, const TDesignItemLists& Lists,
                    const TDesignCallbackBinder& Bind, TColor GridColor) {
    // Every exit goes through EndUpdate: the catch block closes the batch before rethrowing, so a
    // throw from Bind or AddProperty does not leave the inspector locked.
    Inspector.BeginUpdate();
    try {
        // The inspector is re-enabled before it is refilled.
        Inspector.SetDisabled(false);
        Inspector.ClearProperties();
        for (const TDesignRow& row : DesignPageRows(Page)) {
            // Only Enum rows that name a list get item strings and values; every other row passes
            // nullptr and a null variant.
            const bool listed = row.Kind == K::Enum && row.List != L::None;
            TNotifyEvent click;
            // A row keeps an empty event when it names no slot or when Bind is empty, as with the
            // default argument.
            if (row.Callback != CB::None && Bind) click = Bind(row.Callback);
            // Editor and Compound rows show fixed text, not a value to compare against.
            const bool fixedText = row.Kind == K::Editor || row.Kind == K::Compound;
            const Variant initial = rowValue(row, row.Number, GridColor);
            // Editor and Compound rows get an empty default; HasDefault rows convert Default by
            // the same kind rules (TabNextCol: initial 1, default -1); all others default to their
            // initial value.
            const Variant def = fixedText        ? Variant(WideString())
                                : row.HasDefault ? rowValue(row, row.Default, GridColor)
                                                 : initial;
            // Compound rows are added collapsed (ssClose) and all others open; the last argument
            // is an empty string.
            Inspector.AddProperty(row.Name, initial, DesignKindTypes(row.Kind),
                                  listed ? Lists.Items(row.List) : nullptr,
                                  listed ? Lists.Values(row.List) : Variant::FromNull(), std::move(click),
                                  def, row.Kind == K::Compound ? ssClose : ssOpen, WideString());
        }
        // Runs after every row is added, so the first row of the table is the one selected.
        Inspector.SetItemIndex(0);
    } catch (...) {
        Inspector.EndUpdate();
        throw;
    }
    Inspector.EndUpdate();
}

}  // namespace kiv
