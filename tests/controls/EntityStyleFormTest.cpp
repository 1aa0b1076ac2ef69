// The cell and column format dialog: the number sample, class mapping,
// colour texts and diagram zones as tables; the form's controls and layout
// on every page; loading a cell or a column, writing the selection back, and
// the page behaviour (text control, palette, frames, font lists).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/EntityStyleForm.h"
#include "controls/KivDialogs.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ColorTables.h"
#include "platform/graphics/FontFamilies.h"
#include "platform/windows/Shell.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// ---- Logic without a window ----

TEST(EntityStyleLogic, ClassExamples) {
    // index is the item of the class list, digits the decimal count, thousands the grouping and
    // trim the dropping of trailing zeros.
    struct Case {
        const char* name;
        int index, digits;
        bool thousands, trim;
        const char16_t* expected;
    };
    // The cases imply a sample of 12345.2. Integer items (2 to 4) ignore the digit count. Float
    // items pad or cut to it, e.g. 5 digits gives 12345.20000, and trimming that gives 12345.2.
    // Zero or negative digits drop the point. Items 0 and 1 give empty text.
    const Case cases[] = {
        {"general shows nothing", 0, 2, false, false, u""},
        {"currency shows the picture, no text", 1, 2, true, false, u""},
        {"integer", 2, 2, false, false, u"12345"},
        {"positive integer", 3, 0, false, false, u"12345"},
        {"negative integer", 4, 0, false, false, u"-12345"},
        {"integer with thousands", 3, 2, true, false, u"12,345"},
        {"negative integer with thousands", 4, 2, true, false, u"-12,345"},
        {"float cut to two decimals", 5, 2, false, false, u"12345.20"},
        {"float trimmed", 5, 2, false, true, u"12345.2"},
        {"float with thousands", 6, 2, true, false, u"12,345.20"},
        {"five digits widen the sample", 5, 5, false, false, u"12345.20000"},
        {"five digits trimmed", 5, 5, false, true, u"12345.2"},
        {"negative float", 7, 1, false, false, u"-12345.2"},
        {"no digits drop the point", 5, 0, false, false, u"12345"},
        {"no digits with thousands", 6, 0, true, false, u"12,345"},
        {"thousands and trim", 5, 3, true, true, u"12,345.2"},
        {"a negative digit count is none", 5, -4, false, false, u"12345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatClassExample(c.index, c.digits, c.thousands, c.trim), c.expected) << c.name;
}

// Item indices 0 to 7 map one-to-one onto the eight value types listed first. Types with no item
// map to -1, and indices outside 0..7 give nullopt.
TEST(EntityStyleLogic, ClassIndexAndValueType) {
    struct Case {
        TValueType type;
        int index;  // -1: no item
    };
    const Case cases[] = {
        {vtString, 0},           {vtCurrency, 1},
        {vtInteger, 2},          {vtWord, 3},
        {vtNegInt, 4},           {vtFloat, 5},
        {vtPosFloat, 6},         {vtNegFloat, 7},
        {vtPercent, -1},         {vtChineseCurrency, -1},
        {vtChineseLongCurr, -1}, {vtChineseShortCurr, -1},
        {vtChineseDate, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassIndexOfValueType(c.type), c.index) << c.type;
        if (c.index >= 0) {
            EXPECT_EQ(ValueTypeOfClassIndex(c.index), c.type);
        }
    }
    EXPECT_EQ(ValueTypeOfClassIndex(-1), std::nullopt);
    EXPECT_EQ(ValueTypeOfClassIndex(8), std::nullopt);
}

// Named colours read back as their cl names, e.g. 0xC0C0C0 as clSilver; others as $ and eight hex
// digits. TextToColor reverses each text and ignores case. An unknown name or empty text throws
// EConvertError.
TEST(EntityStyleLogic, ColourTexts) {
    struct Case {
        TColor colour;
        const char16_t* text;
    };
    const Case cases[] = {
        {clRed, u"clRed"},        {clBlack, u"clBlack"},   {clWindow, u"clWindow"},    {clNone, u"clNone"},
        {0x123456, u"$00123456"}, {0xC0C0C0, u"clSilver"}, {0x00336699, u"$00336699"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToText(c.colour), c.text);
        EXPECT_EQ(TextToColor(c.text), c.colour);
    }
    EXPECT_EQ(TextToColor(u"CLRED"), clRed);
    EXPECT_THROW(TextToColor(u"clMoneyGreen"), EConvertError);
    EXPECT_THROW(TextToColor(u""), EConvertError);
}

// The cases expect each preview's rectangle (left, top, right, bottom) widened by 10 pixels on
// both sides of its thin direction, with the far edge exclusive. The left preview's x 8..9 thus
// catches 0..18 but not 19, and the bottom's y 80..81 catches 70.
TEST(EntityStyleLogic, DiagramZones) {
    // The dialog's frame diagram: left (8,11) 1 x 69, right (141,11), top
    // (11,8) 130 x 1, bottom (11,80).
    const std::array<TDiagramPreview, 4> previews{{
        {TDiagramSide::Left, {8, 11, 9, 80}},
        {TDiagramSide::Right, {141, 11, 142, 80}},
        {TDiagramSide::Top, {11, 8, 141, 9}},
        {TDiagramSide::Bottom, {11, 80, 141, 81}},
    }};
    struct Case {
        const char* name;
        TPoint click;
        std::optional<TDiagramSide> side;
    };
    const Case cases[] = {
        {"left edge of the diagram", {0, 40}, TDiagramSide::Left},
        {"left zone's far edge", {18, 40}, TDiagramSide::Left},
        {"just past the left zone", {19, 40}, std::nullopt},
        {"right zone", {131, 40}, TDiagramSide::Right},
        {"right zone's far edge", {151, 40}, TDiagramSide::Right},
        {"top zone", {70, 0}, TDiagramSide::Top},
        {"top zone's far edge", {70, 18}, TDiagramSide::Top},
        {"bottom zone", {70, 70}, TDiagramSide::Bottom},
        {"the middle", {70, 40}, std::nullopt},
        {"corner: left is tested first", {12, 12}, TDiagramSide::Left},
        {"above the left preview, past the top's columns", {5, 5}, std::nullopt},
        {"above the left preview, in the top's columns", {20, 5}, TDiagramSide::Top},
        {"outside every zone", {2, 2}, std::nullopt},
    };
    // At (12, 12) both the left zone (x up to 18, y 11..80) and the top zone (y up to 18, x
    // 11..141) match. The expected Left shows that left is tried before top.
    for (const Case& c : cases) EXPECT_EQ(DiagramSideAt(previews, c.click), c.side) << c.name;
}

// ---- The form ----

class EntityStyleFormTest : public WindowsTest {
protected:
    // Clearing the dialog handlers first keeps another test's answers from reaching this one; the
    // 8 x 8 grid bounds every position the tests use.
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetCols(8);
        grid->SetRows(8);
    }
    void TearDown() override {
        // onDialog's idle handler captures this fixture, so it is cleared before the fixture and
        // its grid go away.
        Application->OnIdle = nullptr;
        grid.reset();
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    // Counts the positions where PeekCell returns a cell object. The tests use this to show that
    // opening or cancelling the dialog created no cells.
    int cellObjects() const {
        int n = 0;
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetCols(); ++c) n += grid->PeekCell(r, c) != nullptr;
        return n;
    }
    // Runs Step on the dialog CellSetting or ColumnSetting opens, once.
    void onDialog(std::function<void(TfrmEntityStyle&)> Step) {
        // CellSetting and ColumnSetting return only once the dialog closes. While it is open, this
        // idle handler finds it as the active form and runs Step once, guarded by dialogSeen. Each
        // Step in these tests ends by clicking OK or Cancel.
        Application->OnIdle = [this, Step](TObject*, bool&) {
            auto* d = dynamic_cast<TfrmEntityStyle*>(Screen->GetActiveForm());
            if (!d || dialogSeen) return;
            dialogSeen = true;
            Step(*d);
        };
    }
    std::unique_ptr<TKivGrid> grid;
    // Tests set this back to false to detect whether a later call opens the dialog at all.
    bool dialogSeen = false;
};

TEST_F(EntityStyleFormTest, ControlsListsAndFirstState) {
    TfrmEntityStyle d(nullptr);
    EXPECT_EQ(d.GetCaption(), u"单元格格式");
    EXPECT_EQ(d.GetClientWidth(), 474);
    EXPECT_EQ(d.GetClientHeight(), 352);
    EXPECT_EQ(d.GetFont()->GetName(), u"宋体");
    EXPECT_EQ(d.GetFont()->GetSize(), 9);
    EXPECT_EQ(d.GetFont()->GetCharset(), GB2312_CHARSET);
    // Seven pages, with the number page active on creation.
    EXPECT_EQ(d.PageControl1->GetPageCount(), 7);
    EXPECT_EQ(d.PageControl1->GetActivePage(), d.tbsNumber);
    const char16_t* names[] = {u"lstClass",         u"nbkClass",        u"udDigits",       u"chkTrimZero",
                               u"cbbTextHorzAlign", u"edtGraphBMargin", u"chkScaleFont",   u"lstFontName",
                               u"cbbFontColor",     u"pnlFontExample",  u"cbbFontCharset", u"imgFrame",
                               u"btnFrameNone",     u"cbbFrameStyle",   u"udFrameWidth",   u"btnCustom",
                               u"cbbBrushStyle",    u"lstCellType",     u"lblInputLink",   u"edtStep",
                               u"chkPrintable",     u"btnOK",           u"TopFrame",       u"RightLine1"};
    // Every listed control must be found by its name, and the name must resolve to the same object
    // as the form's field.
    for (const char16_t* n : names) EXPECT_NE(d.FindComponent(n), nullptr) << Utf16ToUtf8(n);
    EXPECT_EQ(d.FindComponent(u"lstClass"), d.lstClass);

    EXPECT_EQ(d.lstClass->GetItems()->GetCount(), 8);
    EXPECT_EQ(d.lstClass->GetItems()->Get(7), u"负浮点数");
    EXPECT_EQ(d.lstClass->GetItemIndex(), 0);
    EXPECT_FALSE(d.nbkClass->GetVisible());
    EXPECT_EQ(d.lstCellType->GetItems()->GetCount(), 9);
    EXPECT_EQ(d.lstCellType->GetItems()->Get(8), u"超级链接");
    EXPECT_TRUE(d.edtInputNormal->GetVisible());
    EXPECT_FALSE(d.edtStep->GetVisible());
    EXPECT_EQ(d.cbbFrameStyle->GetItems()->GetCount(), 7);
    EXPECT_EQ(d.cbbFrameStyle->GetItems()->Get(6), u"psInsideFrame");
    EXPECT_EQ(d.cbbBrushStyle->GetItems()->Get(7), u"bsDiagCross");
    EXPECT_EQ(d.cbbFontColor->GetItems()->GetCount(), 42);
    EXPECT_EQ(d.cbbFontColor->GetText(), u"clBlack");
    EXPECT_EQ(d.cbbFrameColor->GetText(), u"clBlack");
    EXPECT_EQ(d.udFrameWidth->GetMin(), 1);
    EXPECT_EQ(d.udFrameWidth->GetMax(), 3);
    EXPECT_EQ(d.udTextLMargin->GetMin(), -10000);
    EXPECT_EQ(d.udTextLMargin->GetMax(), 10000);
    EXPECT_TRUE(d.chkPrintable->GetChecked());
    // Palette swatch 39 (white) starts pressed, and the custom button also starts white.
    EXPECT_TRUE(d.ColorButtons[39]->GetDown());
    EXPECT_EQ(TfrmEntityStyle::ButtonColor(d.ColorButtons[39]), clWhite);
    EXPECT_EQ(TfrmEntityStyle::ButtonColor(d.btnCustom), clWhite);
    EXPECT_EQ(d.btnCustom->GetHint(), u"自定义");
    // The forty swatches carry kColorPalette's colours in order, the same table the colour
    // button's palette uses.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(TfrmEntityStyle::ButtonColor(d.ColorButtons[static_cast<size_t>(i)]),
                  kColorPalette[static_cast<size_t>(i)]);
    EXPECT_EQ(d.lstFontStyle->GetItems()->Get(3), u"加粗 倾斜");
    EXPECT_EQ(d.pnlFontExample->GetCaption(), u"AaBbYyZz");
}

TEST_F(EntityStyleFormTest, NoControlSticksOutOrOverlapsOnAnyPage) {
    // A top frame on the loaded cell makes a frame preview visible, so that page is checked with a
    // preview showing.
    grid->Cells(1, 1)->SetTopFrame(true);
    TfrmEntityStyle d(nullptr);
    d.SetCell(1, 1, grid.get());
    d.Show();
    Pump();
    const std::string pages[] = {"number", "align", "font", "frame", "pattern", "celltype", "protect"};
    for (int i = 0; i < d.PageControl1->GetPageCount(); ++i) {
        d.PageControl1->SetActivePageIndex(i);
        // The float page is checked on the first page because it has the most controls.
        if (i == 0) {  // the float page of the notebook, the fullest
            d.lstClass->SetItemIndex(5);
            d.lstClassClick(d.lstClass);
        }
        Pump();
        CheckLayout(&d, "out/test-forms/format-" + pages[i] + ".png");
        // Only overlaps between a TLine and imgLine or imgFrame are accepted; any other problem
        // fails with the page name.
        for (const TLayoutProblem& p : FindLayoutProblems(&d)) {
            // The previews lie over their diagrams on purpose.
            const bool preview = p.Kind == TLayoutProblem::lpOverlap &&
                                 (dynamic_cast<TLine*>(p.Control) || dynamic_cast<TLine*>(p.Other)) &&
                                 (p.Control == d.imgLine || p.Control == d.imgFrame || p.Other == d.imgLine ||
                                  p.Other == d.imgFrame);
            if (!preview) ADD_FAILURE() << pages[i] << ": " << p.Text;
        }
    }
    // Each cell type's example alone, also with the step shown.
    d.PageControl1->SetActivePage(d.tbsCellType);
    for (int t = 0; t < 9; ++t) {
        d.lstCellType->SetItemIndex(t);
        d.lstCellTypeClick(d.lstCellType);
        // Only cell type 7 shows the step field, and every type's layout must pass alone.
        EXPECT_EQ(d.edtStep->GetVisible(), t == 7);
        EXPECT_EQ(CheckLayout(&d, ""), "") << "cell type " << t;
    }
}

// ---- Loading ----

TEST_F(EntityStyleFormTest, OpeningAnEmptyPositionMakesNoCellAndCancelWritesNothing) {
    // The dialog opens on the empty position (2, 3) and reports row 2. Changing the class and then
    // cancelling must leave no cell object behind.
    onDialog([](TfrmEntityStyle& d) {
        EXPECT_EQ(d.GetLoadedRow(), 2);
        d.lstClass->SetItemIndex(5);
        d.btnCancel->Click();
    });
    grid->CellSetting(2, 3);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(cellObjects(), 0);

    // Outside the sheet nothing is shown.
    dialogSeen = false;
    // Row 99 and column 99 lie outside the 8 x 8 grid, so neither call opens a dialog.
    grid->CellSetting(99, 0);
    grid->ColumnSetting(99);
    EXPECT_FALSE(dialogSeen);
}

TEST_F(EntityStyleFormTest, LoadsACell) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetValueType(vtFloat);
    cell->SetDigits(3);
    cell->SetThousandSeparators(true);
    cell->SetAlignment(taCenter);
    cell->SetVerAlignment(vtaBottom);
    cell->SetTextLMargin(7);
    cell->SetWordWrap(true);
    cell->SetVerticalText(true);
    cell->GetFont()->SetColor(0x123456);
    cell->GetFont()->SetStyle(fsBold | fsUnderline);
    cell->SetBackColor(0xC0C0C0);
    cell->SetCellType(ctSpinEdit);
    cell->SetIncrement(2.5L);
    cell->SetLeftFrame(true);
    cell->SetLeftFrameWidth(3);
    cell->SetLeftFrameStyle(psDot);
    cell->SetLeftFrameColor(clRed);
    cell->SetReadOnly(true);

    TfrmEntityStyle d(nullptr);
    d.SetCell(1, 1, grid.get());
    // vtFloat loads as item 5 on the notebook's float page (page 1). Three digits with thousands
    // give the sample 12,345.200.
    EXPECT_EQ(d.lstClass->GetItemIndex(), 5);
    EXPECT_TRUE(d.nbkClass->GetVisible());
    EXPECT_EQ(d.nbkClass->GetPageIndex(), 1);
    EXPECT_EQ(d.edtDigits->GetText(), u"3");
    EXPECT_TRUE(d.chkFloatThousand->GetChecked());
    EXPECT_EQ(d.lblClassExample->GetCaption(), u"12,345.200");
    EXPECT_EQ(d.cbbTextHorzAlign->GetItemIndex(), 2);
    EXPECT_EQ(d.cbbTextVertAlign->GetItemIndex(), 1);
    EXPECT_EQ(d.edtTextLMargin->GetText(), u"7");
    // Word wrap then vertical text: the second unchecks the first.
    EXPECT_FALSE(d.chkWordWrap->GetChecked());
    EXPECT_TRUE(d.chkVerticalText->GetChecked());
    // An unnamed font colour joins the list; the style reads back.
    EXPECT_EQ(d.cbbFontColor->GetItems()->GetCount(), 43);
    EXPECT_EQ(d.cbbFontColor->GetText(), u"$00123456");
    EXPECT_EQ(d.edtFontStyle->GetText(), u"加粗");
    EXPECT_TRUE(d.chkUnderline->GetChecked());
    EXPECT_FALSE(d.chkStrikeOut->GetChecked());
    // The cell sets no size, and the size field shows the grid font's size.
    EXPECT_EQ(d.edtFontSize->GetText(), IntToStr(grid->GetFont()->GetSize()));
    // Silver is a palette colour.
    EXPECT_TRUE(d.ColorButtons[31]->GetDown());
    // ctSpinEdit loads as cell-type item 7, which shows the step field holding the increment 2.5.
    EXPECT_EQ(d.lstCellType->GetItemIndex(), 7);
    EXPECT_TRUE(d.edtStep->GetVisible());
    EXPECT_EQ(d.edtStep->GetText(), u"2.5");
    // Only the left side was framed, so only its preview shows, with the cell's width, style and
    // colour.
    EXPECT_TRUE(d.LeftFrame->GetVisible());
    EXPECT_FALSE(d.TopFrame->GetVisible());
    EXPECT_EQ(d.LeftFrame->GetWidth(), 3);
    EXPECT_EQ(d.LeftFrame->GetStyle(), psDot);
    EXPECT_EQ(d.LeftFrame->GetColor(), clRed);
    EXPECT_TRUE(d.LeftLine->GetVisible());
    EXPECT_TRUE(d.chkReadOnly->GetChecked());
    EXPECT_TRUE(d.chkPrintable->GetChecked());

    // A named font colour selects its item; a colour off the palette goes to
    // the custom button.
    cell->GetFont()->SetColor(clRed);
    cell->SetBackColor(0x123456);
    TfrmEntityStyle e(nullptr);
    e.SetCell(1, 1, grid.get());
    EXPECT_EQ(e.cbbFontColor->GetItems()->GetCount(), 42);
    EXPECT_EQ(e.cbbFontColor->GetText(), u"clRed");
    EXPECT_TRUE(e.btnCustom->GetDown());
    EXPECT_EQ(TfrmEntityStyle::ButtonColor(e.btnCustom), 0x123456);
}

// Column mode reports loaded row -1, titles the dialog for columns, and disables the frame
// controls.
TEST_F(EntityStyleFormTest, ColumnModeLoadsTheColumnAndDisablesBorders) {
    TKivColumn* column = grid->GetColumns(7);
    column->SetValueType(vtNegInt);
    column->SetBackColor(0x0000FF);
    column->SetPrintable(false);
    TfrmEntityStyle d(nullptr);
    d.SetColumn(column, grid.get());
    EXPECT_EQ(d.GetCaption(), u"表格列格式");
    EXPECT_EQ(d.GetLoadedRow(), -1);
    EXPECT_EQ(d.lstClass->GetItemIndex(), 4);
    // With thousands on, the vtNegInt sample reads -12,345 rather than -12345.
    EXPECT_TRUE(d.chkThousandSept->GetChecked());  // a column groups thousands by default
    EXPECT_EQ(d.lblClassExample->GetCaption(), u"-12,345");
    // 0x0000FF is palette swatch 16.
    EXPECT_TRUE(d.ColorButtons[16]->GetDown());
    EXPECT_FALSE(d.chkPrintable->GetChecked());
    EXPECT_FALSE(d.cbbFrameStyle->GetEnabled());
    EXPECT_FALSE(d.btnAllFrame->GetEnabled());
    EXPECT_EQ(d.edtFontName->GetText(), d.GetFont()->GetName());
}

// ---- Writing back ----

TEST_F(EntityStyleFormTest, OkOnASelectionWritesEveryCellWithEveryFrameSide) {
    // Only (1, 1) had a blue top frame. The dialog loads it, and OK copies its previews to each
    // cell of rows 1..3, columns 1..2.
    grid->Cells(1, 1)->SetTopFrame(true);
    grid->Cells(1, 1)->SetTopFrameColor(clBlue);
    grid->SelectCells(1, 1, 3, 2);
    onDialog([](TfrmEntityStyle& d) {
        d.lstClass->SetItemIndex(2);
        d.lstClass->OnClick(d.lstClass);
        d.chkThousandSept->SetChecked(true);
        // Pressing swatch 9 sets the back colour that OK writes.
        d.ColorButtons[9]->SetDown(true);  // $0066FF
        d.btnOK->Click();
    });
    grid->CellSetting(1, 1);
    ASSERT_TRUE(dialogSeen);
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 2; ++c) {
            const TCellInfo* cell = grid->PeekCell(r, c);
            ASSERT_NE(cell, nullptr) << r << "," << c;
            EXPECT_EQ(cell->GetValueType(), vtInteger);
            EXPECT_TRUE(cell->GetThousandSeparators());
            EXPECT_TRUE(cell->GetTopFrame()) << r << "," << c;
            EXPECT_EQ(cell->GetTopFrameColor(), clBlue);
            EXPECT_EQ(cell->GetTopFrameWidth(), 1);
            // The hidden sides are written too, as the previews show them.
            EXPECT_FALSE(cell->GetLeftFrame());
            EXPECT_FALSE(cell->GetRightFrame());
            // A side and the facing side of the cell across it are one edge:
            // the next row's top frame is this row's bottom frame.
            EXPECT_EQ(cell->GetBottomFrame(), r < 3) << r << "," << c;
            EXPECT_TRUE(cell->GetLeftLine());
            EXPECT_EQ(cell->GetBackColor(), 0x0066FF);
        }
    }
    // Cells just outside the selection, below it and to its right, are not created.
    EXPECT_EQ(grid->PeekCell(4, 1), nullptr);
    EXPECT_EQ(grid->PeekCell(1, 3), nullptr);
}

// No selection, so OK writes to (2, 2) alone, and exactly one cell object exists.
TEST_F(EntityStyleFormTest, OkWithoutSelectionWritesTheLoadedCellAlone) {
    grid->Cells(2, 2)->SetValueType(vtPercent);
    grid->Cells(2, 2)->SetCellType(ctMemo);
    grid->Cells(2, 2)->SetWordWrap(true);
    grid->Cells(2, 2)->SetVerticalText(true);
    TfrmEntityStyle d(nullptr);
    d.SetCell(2, 2, grid.get());
    d.udTextLMargin->SetPosition(-5);
    d.edtStep->SetText(u"abc");
    d.btnOKClick(d.btnOK);
    EXPECT_EQ(d.GetModalResult(), mrOk);
    EXPECT_EQ(cellObjects(), 1);
    const TCellInfo* cell = grid->PeekCell(2, 2);
    // No item for these types: they stay.
    EXPECT_EQ(cell->GetValueType(), vtPercent);
    EXPECT_EQ(cell->GetCellType(), ctMemo);
    // Word wrap and vertical text were both set. The checks exclude each other, so only vertical
    // text is written.
    EXPECT_FALSE(cell->GetWordWrap());
    EXPECT_TRUE(cell->GetVerticalText());
    EXPECT_EQ(cell->GetTextLMargin(), 0);   // a negative margin is stored as 0
    // The step text abc is not a number, so the cell's increment stays 1, the value it had with
    // none set.
    EXPECT_EQ(cell->GetIncrement(), 1.0L);  // not a number: the step is kept
    // The unformatted cell showed the window colour: its RGB value is written.
    EXPECT_EQ(cell->GetBackColor(), clWhite);

    // Once the user picks an item, it is written.
    TfrmEntityStyle e(nullptr);
    // The second dialog loads the same cell again. Picking class item 0 and cell type 1 through
    // their click handlers writes vtString and ctCombo.
    e.SetCell(2, 2, grid.get());
    e.lstClass->SetItemIndex(0);
    e.lstClass->OnClick(e.lstClass);
    e.lstCellType->SetItemIndex(1);
    e.lstCellType->OnClick(e.lstCellType);
    e.btnOKClick(e.btnOK);
    EXPECT_EQ(grid->PeekCell(2, 2)->GetValueType(), vtString);
    EXPECT_EQ(grid->PeekCell(2, 2)->GetCellType(), ctCombo);
}

TEST_F(EntityStyleFormTest, GeneralAndCurrencyLeaveTheNumberFlagsAlone) {
    // Covers cell (3, 0) with item 0 and cell (3, 1) with item 1.
    for (int index : {0, 1}) {
        TCellInfo* cell = grid->Cells(3, index);
        cell->SetValueType(vtFloat);
        cell->SetDigits(4);
        cell->SetThousandSeparators(false);
        cell->SetTrimZero(true);
        TfrmEntityStyle d(nullptr);
        d.SetCell(3, index, grid.get());
        // The loaded float flags sit on the hidden notebook's controls.
        d.chkFloatThousand->SetChecked(true);
        d.chkTrimZero->SetChecked(false);
        d.lstClass->SetItemIndex(index);
        d.lstClass->OnClick(d.lstClass);
        d.btnOKClick(d.btnOK);
        // For General and Currency, OK writes only the value type. The digits, thousands and trim
        // flags keep what the cell had, whatever the hidden float controls show.
        EXPECT_EQ(cell->GetValueType(), index == 0 ? vtString : vtCurrency);
        EXPECT_EQ(cell->GetDigits(), 4) << index;
        EXPECT_FALSE(cell->GetThousandSeparators()) << index;
        EXPECT_TRUE(cell->GetTrimZero()) << index;
    }
}

// The selection (0, 0) to (1, 1) is four cells.
TEST_F(EntityStyleFormTest, ABadFontSizeWritesNothingAndKeepsTheDialogOpen) {
    grid->SelectCells(0, 0, 1, 1);
    TfrmEntityStyle d(nullptr);
    d.SetCell(0, 0, grid.get());
    d.udTextLMargin->SetPosition(9);
    for (const char16_t* size : {u"12.5", u"", u"big"}) {
        d.edtFontSize->SetText(size);
        // 12.5, an empty text and big all throw EConvertError. Nothing is written and the modal
        // result stays mrNone, so the size is parsed before any cell is written.
        EXPECT_THROW(d.btnOKClick(d.btnOK), EConvertError) << Utf16ToUtf8(size);
        EXPECT_EQ(d.GetModalResult(), mrNone);
        EXPECT_EQ(cellObjects(), 0);
    }
    d.edtFontSize->SetText(u"14");
    d.btnOKClick(d.btnOK);
    // With size 14 valid, all four cells are created, and the margin 9 is written along with it.
    EXPECT_EQ(cellObjects(), 4);
    EXPECT_EQ(grid->PeekCell(1, 1)->GetFont()->GetSize(), 14);
    EXPECT_EQ(grid->PeekCell(1, 1)->GetTextLMargin(), 9);

    // Through the OK button of the open dialog: the error is reported and
    // the dialog stays open until the size is mended.
    std::string reported;
    // The modal dialog's exception goes to this handler instead of escaping. It captures the local
    // reported, so it is cleared after CellSetting returns.
    Application->OnException = [&](TObject*, const std::exception& E) { reported = E.what(); };
    int step = 0;
    // Step 0 enters a bad size and clicks OK; step 1 checks the dialog is still open and closes it
    // with size 20. After it closes, the active form is no longer the dialog, so step stops at 2.
    Application->OnIdle = [&](TObject*, bool&) {
        auto* open = dynamic_cast<TfrmEntityStyle*>(Screen->GetActiveForm());
        if (!open) return;
        if (step == 0) {
            open->edtFontSize->SetText(u"x");
            open->btnOK->Click();
            PostMessage(open->GetHandle(), WM_NULL, 0, 0);  // one more turn of the loop
        } else if (step == 1) {
            EXPECT_TRUE(open->GetVisible());
            open->edtFontSize->SetText(u"20");
            open->btnOK->Click();
        }
        ++step;
    };
    grid->CellSetting(5, 5);
    Application->OnException = nullptr;
    EXPECT_EQ(step, 2);
    EXPECT_NE(reported.find("'x' is not a valid integer value"), std::string::npos) << reported;
    // The selection (0, 0) - (1, 1) is what OK writes.
    EXPECT_EQ(grid->PeekCell(5, 5), nullptr);
    EXPECT_EQ(grid->PeekCell(1, 1)->GetFont()->GetSize(), 20);
}

// The dialog is loaded from column 7, but OK writes to the selected columns 2..4.
TEST_F(EntityStyleFormTest, ColumnModeWritesTheSelectedColumnsNotTheLoadedOne) {
    grid->SelectCells(0, 2, 5, 4);
    onDialog([](TfrmEntityStyle& d) {
        EXPECT_EQ(d.GetLoadedColumn(), d.GetGrid()->GetColumns(7));
        d.lstClass->SetItemIndex(6);
        d.lstClass->OnClick(d.lstClass);
        d.udDigits->SetPosition(4);
        d.chkFixCell->SetChecked(true);
        d.btnOK->Click();
    });
    grid->ColumnSetting(7);
    ASSERT_TRUE(dialogSeen);
    for (int c = 0; c < 8; ++c) {
        const bool written = c >= 2 && c <= 4;
        const TKivColumn* column = grid->GetColumns(c);
        // Item 6 is vtPosFloat. Unwritten columns keep vtString and 2 digits, and no cell objects
        // are created.
        EXPECT_EQ(column->GetValueType(), written ? vtPosFloat : vtString) << c;
        EXPECT_EQ(column->GetDigits(), written ? 4 : 2) << c;
        EXPECT_EQ(column->GetFixCell(), written) << c;
    }
    EXPECT_EQ(cellObjects(), 0);
}

TEST_F(EntityStyleFormTest, UnloadedDialogWritesNothing) {
    TfrmEntityStyle d(nullptr);
    // Row -1 leaves the dialog unloaded. OK still ends with mrOk but writes nothing.
    d.SetCell(-1, 3, grid.get());
    d.btnOKClick(d.btnOK);
    EXPECT_EQ(d.GetModalResult(), mrOk);
    EXPECT_EQ(cellObjects(), 0);
    // Both writers are called with null; the test expects them to return without touching the
    // grid.
    d.SetDataToCell(nullptr);
    d.SetDataToColumn(nullptr);
}

// ---- Page behaviour ----

TEST_F(EntityStyleFormTest, TextControlChecksExcludeEachOther) {
    TfrmEntityStyle d(nullptr);
    TCheckBox* const boxes[] = {d.chkWordWrap, d.chkVerticalText, d.chkScaleFont};
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> steps;  // box, checked
        std::array<bool, 3> expected;
    };
    const Case cases[] = {
        {"one checked", {{0, true}}, {true, false, false}},
        {"a second takes over", {{0, true}, {1, true}}, {false, true, false}},
        {"the last of three", {{0, true}, {1, true}, {2, true}}, {false, false, true}},
        {"unchecking leaves none", {{1, true}, {1, false}}, {false, false, false}},
    };
    for (const Case& c : cases) {
        // All boxes are cleared before each case, so the steps start from none checked.
        for (TCheckBox* b : boxes) b->SetChecked(false);
        // Checking a box unchecks the other two. Unchecking one leaves none checked.
        for (const auto& [box, checked] : c.steps) boxes[box]->SetChecked(checked);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(boxes[i]->GetChecked(), c.expected[i]) << c.name << " " << i;
    }
}

TEST_F(EntityStyleFormTest, NumberPageShowsTheRightNotebookPageAndSample) {
    TfrmEntityStyle d(nullptr);
    d.Show();
    struct Case {
        int index;
        bool notebook;
        int page;
        bool currency;
        const char16_t* sample;
    };
    // General shows neither notebook nor picture, and Currency only the picture. Integer items use
    // notebook page 0 and float items page 1. A fresh dialog's float samples read 12345, as with
    // zero digits.
    const Case cases[] = {
        {0, false, -1, false, u""},     {1, false, -1, true, u""},     {2, true, 0, false, u"12345"},
        {4, true, 0, false, u"-12345"}, {5, true, 1, false, u"12345"}, {7, true, 1, false, u"-12345"},
    };
    for (const Case& c : cases) {
        d.lstClass->SetItemIndex(c.index);
        d.lstClassClick(d.lstClass);
        EXPECT_EQ(d.nbkClass->GetVisible(), c.notebook) << c.index;
        if (c.notebook) {
            EXPECT_EQ(d.nbkClass->GetPageIndex(), c.page) << c.index;
        }
        EXPECT_EQ(d.imgCurrency->GetVisible(), c.currency) << c.index;
        EXPECT_EQ(d.lblClassExample->GetCaption(), c.sample) << c.index;
    }
    // The digits, the thousands and the trim flag refresh the sample.
    d.lstClass->SetItemIndex(5);
    d.lstClassClick(d.lstClass);
    // Editing the digits, trim and thousands controls updates the sample at once: 12345.20000,
    // then 12345.2, then 12,345.2.
    d.edtDigits->SetText(u"5");
    EXPECT_EQ(d.lblClassExample->GetCaption(), u"12345.20000");
    d.chkTrimZero->SetChecked(true);
    EXPECT_EQ(d.lblClassExample->GetCaption(), u"12345.2");
    d.chkFloatThousand->SetChecked(true);
    EXPECT_EQ(d.lblClassExample->GetCaption(), u"12,345.2");
}

TEST_F(EntityStyleFormTest, CustomColourConfirmedOrCancelled) {
    TfrmEntityStyle d(nullptr);
    d.ColorButtons[13]->SetDown(true);  // $FF0000
    ASSERT_TRUE(d.ColorButtons[13]->GetDown());
    struct Case {
        const char* name;
        bool confirm;
        TColor chosen;
        TSpeedButton* down;
    };
    const Case cases[] = {
        {"cancelled: the swatch that was down again", false, 0, d.ColorButtons[13]},
        {"a colour off the palette: the custom button", true, 0x123456, d.btnCustom},
        {"a palette colour: its swatch", true, 0x00FFFF, d.ColorButtons[26]},
    };
    for (const Case& c : cases) {
        TColor offered = -1;
        // The colour dialog handler records the colour offered, answers with chosen, and confirms
        // or cancels as the case says.
        DialogService::SetHandler(TCommonDialogKind::Color, [&](TDialogRequest& r) {
            auto* data = static_cast<TChooseColorData*>(r.Data);
            offered = data->Color;
            data->Color = c.chosen;
            return c.confirm;
        });
        const TColor before = TfrmEntityStyle::ButtonColor(d.btnCustom);
        // Mouse-down, then the button going down, then the click: the order a real press takes.
        d.btnCustomMouseDown(d.btnCustom, mbLeft, {}, 4, 4);
        d.btnCustom->SetDown(true);  // the press has taken effect
        d.btnCustomClick(d.btnCustom);
        EXPECT_TRUE(c.down->GetDown()) << c.name;
        // PressedColor is the chosen colour when the custom button is down, otherwise the pressed
        // swatch's colour.
        EXPECT_EQ(d.PressedColor(), c.down == d.btnCustom ? c.chosen : TfrmEntityStyle::ButtonColor(c.down))
            << c.name;
        // The dialog is offered the custom button's colour before the press: white twice
        // (cancelling changed nothing), then 0x123456.
        EXPECT_EQ(offered, before) << c.name;
    }
    // After choosing the palette colour, its swatch is down, yet the custom button keeps 0x00FFFF
    // as its colour.
    EXPECT_EQ(TfrmEntityStyle::ButtonColor(d.btnCustom), 0x00FFFF);
}

TEST_F(EntityStyleFormTest, FrameButtonsDiagramAndPreviews) {
    TfrmEntityStyle d(nullptr);
    d.btnFrameNoneClick(nullptr);
    d.udFrameWidth->SetPosition(2);
    // Style item 2 is psDot. The width, style and colour set here are what a zone click applies.
    d.cbbFrameStyle->SetItemIndex(2);
    d.cbbFrameColor->SetItemIndex(d.cbbFrameColor->GetItems()->IndexOf(u"clRed"));
    // A click in the left zone shows the hidden left frame as chosen.
    d.imgFrameMouseDown(d.imgFrame, mbLeft, {}, 2, 40);
    EXPECT_TRUE(d.LeftFrame->GetVisible());
    EXPECT_EQ(d.LeftFrame->GetWidth(), 2);
    EXPECT_EQ(d.LeftFrame->GetStyle(), psDot);
    EXPECT_EQ(d.LeftFrame->GetColor(), clRed);
    EXPECT_EQ(d.LeftFrame->GetBrushColor(), clWhite);
    // A click on the visible preview hides it; the zone shows it again.
    d.LeftLine1MouseDown(d.LeftFrame, mbLeft, {}, 0, 0);
    EXPECT_FALSE(d.LeftFrame->GetVisible());
    d.imgFrameMouseDown(d.imgFrame, mbLeft, {}, 70, 2);
    EXPECT_TRUE(d.TopFrame->GetVisible());
    EXPECT_EQ(d.TopFrame->GetHeight(), 2);
    // All-frame shows every side with the current width.
    d.btnAllFrameClick(nullptr);
    for (TLine* l : {d.TopFrame, d.LeftFrame, d.BottomFrame, d.RightFrame}) EXPECT_TRUE(l->GetVisible());
    EXPECT_EQ(d.RightFrame->GetWidth(), 2);
    EXPECT_EQ(d.BottomFrame->GetHeight(), 2);
    // Grid lines toggle by the diagram and keep black, solid, one pixel.
    d.btnLineNoneClick(nullptr);
    // (140, 40) is in the right zone of the grid-line diagram, and each click there toggles the
    // right line. A line added by button is black and one pixel high.
    d.imgLineMouseDown(d.imgLine, mbLeft, {}, 140, 40);
    EXPECT_TRUE(d.RightLine->GetVisible());
    EXPECT_FALSE(d.LeftLine->GetVisible());
    d.imgLineMouseDown(d.imgLine, mbLeft, {}, 140, 40);
    EXPECT_FALSE(d.RightLine->GetVisible());
    d.btnTopLineClick(nullptr);
    EXPECT_TRUE(d.TopLine->GetVisible());
    EXPECT_EQ(d.TopLine->GetHeight(), 1);
    EXPECT_EQ(d.TopLine->GetColor(), clBlack);
}

TEST_F(EntityStyleFormTest, LinePreviewRows) {
    struct Case {
        TLineShape shape;
        int thickness;
    };
    // Each case draws a red line at (5, 5) in a borderless 40 x 40 form and samples four pixels
    // across its thickness.
    const Case cases[] = {{lsTopLine, 1}, {lsTopLine, 2}, {lsTopLine, 3}, {lsLeftLine, 1}, {lsLeftLine, 3}};
    for (const Case& c : cases) {
        TForm host(nullptr);
        host.SetBorderStyle(bsNoneForm);
        host.SetBounds(0, 0, 40, 40);
        auto* line = new TLine(&host);
        line->SetParent(&host);
        line->SetLineShape(c.shape);
        line->SetColor(clRed);
        line->SetBrushColor(clWhite);
        if (c.shape == lsTopLine)
            line->SetBounds(5, 5, 20, c.thickness);
        else
            line->SetBounds(5, 5, c.thickness, 20);
        host.Show();
        Pump();
        TImageCanvas canvas(40, 40, clBlue);
        host.PaintTo(&canvas, 0, 0);
        for (int k = 0; k < 4; ++k) {
            const TPoint p = c.shape == lsTopLine ? TPoint{10, 5 + k} : TPoint{5 + k, 10};
            // The first thickness pixels must be red and the rest the form's colour. With
            // thickness 2 on a top line, (10, 5) and (10, 6) are red, while (10, 7) and (10, 8)
            // are not.
            EXPECT_EQ(canvas.GetPixel(p.X, p.Y), k < c.thickness ? clRed : ColorToRGB(host.GetColor()))
                << c.shape << " " << c.thickness << " " << k;
        }
    }
}

TEST_F(EntityStyleFormTest, FontSizesAndScriptsFromTheFamilies) {
    // Builds a size entry with only the height and internal leading set.
    const auto metrics = [](int height, int leading) {
        TFontFamilySize s;
        s.Metrics.tmHeight = height;
        s.Metrics.tmInternalLeading = leading;
        return s;
    };
    SetFontFamilySource([&] {
        TFontFamilyInfo raster;
        raster.Name = u"Fixedsys Test";
        raster.FontType = RASTER_FONTTYPE;
        raster.Charsets = {ANSI_CHARSET};
        // 13, 16, 10, 16 (again) and 32 pixels of em: 10, 12, 8, 12, 24 points.
        raster.Sizes = {metrics(16, 3), metrics(19, 3), metrics(12, 2), metrics(18, 2), metrics(36, 4)};
        TFontFamilyInfo vector;
        vector.Name = u"Vector Test";
        vector.FontType = TRUETYPE_FONTTYPE;
        vector.Charsets = {ANSI_CHARSET, GB2312_CHARSET, RUSSIAN_CHARSET};
        return std::vector<TFontFamilyInfo>{raster, vector};
    });
    {
        TfrmEntityStyle d(nullptr);
        // Both fake families are listed, with the raster one first.
        ASSERT_EQ(d.lstFontName->GetItems()->GetCount(), 2);
        EXPECT_EQ(d.lstFontName->GetItems()->Get(0), u"Fixedsys Test");
        struct Case {
            const char16_t* face;
            std::vector<WideString> sizes;
        };
        // The raster face lists its sizes sorted with the repeated 12 once. The TrueType face
        // lists the 16 fixed sizes from 8 to 72.
        const Case cases[] = {
            {u"Fixedsys Test", {u"8", u"10", u"12", u"24"}},
            {u"Vector Test",
             {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26", u"28", u"36",
              u"48", u"72"}},
        };
        for (const Case& c : cases) {
            d.lstFontName->SetItemIndex(d.lstFontName->GetItems()->IndexOf(c.face));
            d.lstFontNameClick(d.lstFontName);
            EXPECT_EQ(d.edtFontName->GetText(), c.face);
            std::vector<WideString> sizes;
            for (int i = 0; i < d.lstFontSize->GetItems()->GetCount(); ++i)
                sizes.push_back(d.lstFontSize->GetItems()->Get(i));
            EXPECT_EQ(sizes, c.sizes) << Utf16ToUtf8(c.face);
        }
        // Scripts of the chosen face, the first chosen and given to the sample.
        ASSERT_EQ(d.cbbFontCharset->GetItems()->GetCount(), 3);
        EXPECT_EQ(d.cbbFontCharset->GetItemIndex(), 0);
        EXPECT_EQ(d.SampleFont()->GetName(), u"Vector Test");
        d.cbbFontCharset->SetItemIndex(d.cbbFontCharset->GetItems()->IndexOf(u"GB2312"));
        d.cbbFontCharsetChange(d.cbbFontCharset);
        EXPECT_EQ(d.SampleFont()->GetCharset(), GB2312_CHARSET);
        // Typing a name selects its item, or none.
        d.PageControl1->SetActivePage(d.tbsFont);
        d.Show();
        // A partial name selects no item. Only the full name selects item 0.
        d.edtFontName->SetText(u"Fixedsys");
        EXPECT_EQ(d.lstFontName->GetItemIndex(), -1);
        d.edtFontName->SetText(u"Fixedsys Test");
        EXPECT_EQ(d.lstFontName->GetItemIndex(), 0);
        d.lstFontStyle->SetItemIndex(3);
        d.lstFontStyleClick(d.lstFontStyle);
        EXPECT_EQ(d.SampleFont()->GetStyle() & (fsBold | fsItalic), TFontStyles(fsBold | fsItalic));
        EXPECT_EQ(d.edtFontStyle->GetText(), u"加粗 倾斜");
        // A font change refills the names.
        SetFontFamilySource([] {
            TFontFamilyInfo one;
            one.Name = u"Only Family";
            return std::vector<TFontFamilyInfo>{one};
        });
        EXPECT_EQ(d.lstFontName->GetItems()->GetCount(), 1);
    }
    // The dialog lives in its own block, so it is destroyed before the fake source is cleared for
    // later tests.
    SetFontFamilySource({});
}

TEST_F(EntityStyleFormTest, HyperlinkExampleOpensItsAddress) {
    WideString opened;
    // The shell handler records the operation and file instead of opening anything.
    ShellService::SetHandler([&](const WideString& Operation, const WideString& File) {
        opened = WideString(Operation).append(u" ").append(File);
        return true;
    });
    TfrmEntityStyle d(nullptr);
    d.lblInputLinkClick(d.lblInputLink);
    // The handler captures the local opened, so it is removed before the check. Clicking the
    // example must open the label's caption.
    ShellService::Reset();
    EXPECT_EQ(opened, WideString(u"open ").append(d.lblInputLink->GetCaption()));
}

}  // namespace
}  // namespace kiv::test
