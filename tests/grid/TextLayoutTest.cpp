// Cell text layout: the decimal cut of numeric results, the window-free
// layouts of vertical text and currency columns, the display text of a
// position, the text painters' pixels, the automatic height of wrapped text
// (a long pasted log included), the cell queries and the rich-edit pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/Containers.h"
#include "model/KivColumn.h"
#include "platform/core/Clipboard.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// ---- Decimal cut ----

TEST(CutDecimals, CutsTheDigitsBeforeTheExponentAndKeepsIt) {
    struct Case {
        const char* name;
        const char16_t* text;
        int digits;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"plain decimals are cut, not rounded", u"12.3456", 2, u"12.34"},
        {"no digits keeps the point", u"3.14159", 0, u"3."},
        {"negative digits count as none", u"3.14159", -1, u"3."},
        {"fewer decimals than digits", u"1.5", 2, u"1.5"},
        {"no point", u"42", 2, u"42"},
        {"small number keeps its exponent", u"1.5E-10", 2, u"1.5E-10"},
        {"small number cut before its exponent", u"1.234E-10", 2, u"1.23E-10"},
        {"large exponent", u"1.07150860718627E301", 2, u"1.07E301"},
        {"factorial", u"7.25741561530799E306", 2, u"7.25E306"},
        {"seventeen digits", u"1.23456789012346E17", 2, u"1.23E17"},
        {"negative", u"-7.777E300", 2, u"-7.77E300"},
        {"exponent with a plus sign", u"2.5e+20", 0, u"2.e+20"},
        {"no point before the exponent", u"1E20", 2, u"1E20"},
        {"a letter E that is no exponent is cut", u"1.2345 EUR", 2, u"1.23"},
    };
    for (const Case& c : cases) {
        WideString text = c.text;
        CutDecimals(text, c.digits);
        EXPECT_EQ(text, std::u16string(c.shown)) << c.name;
    }
}

// ---- Vertical text columns ----

// Every character 10 x 10, except "W" (10 x 25) and the space (1 high).
TSize fixedBox(char16_t ch) {
    if (ch == u'W') return {10, 25};
    if (ch == u' ') return {10, 1};
    return {10, 10};
}

TEST(VerticalTextColumns, SplitsByHeight) {
    struct Case {
        const char* name;
        std::u16string text;
        int height, space;
        std::vector<std::u16string> columns;
        int maxH;
    };
    const Case cases[] = {
        // One character high: each character is a column.
        {"one per column", u"AB", 10, 0, {u"A", u"B"}, 10},
        // 10 + 2 + 10 = 22 is exactly full: the column ends there.
        {"exactly full", u"ABC", 22, 2, {u"AB", u"C"}, 22},
        // 25 does not fit in 20: the next column takes the character again.
        {"overflow moves on", u"ABC", 25, 0, {u"AB", u"C"}, 20},
        // A character taller than the height ends its column after itself.
        {"too tall ends the column", u"AWB", 20, 0, {u"AW", u"B"}, 35},
        {"too tall first", u"WA", 20, 0, {u"W", u"A"}, 25},
        // A space stacks 1 pixel high.
        {"space is one pixel", u"A B", 21, 0, {u"A B"}, 21},
    };
    for (const Case& c : cases) {
        const TVerticalTextColumns out = SplitVerticalText(c.text, c.height, c.space, fixedBox);
        ASSERT_EQ(out.Columns.size(), c.columns.size()) << c.name;
        for (std::size_t i = 0; i < c.columns.size(); ++i) EXPECT_EQ(out.Columns[i], c.columns[i]) << c.name;
        EXPECT_EQ(out.MaxH, c.maxH) << c.name;
        EXPECT_EQ(out.MaxW, 10) << c.name;
    }
}

TEST(VerticalTextColumns, TurnedCharacters) {
    EXPECT_TRUE(IsTurnedVerticalChar(u':'));
    EXPECT_TRUE(IsTurnedVerticalChar(u'\uFF1A'));
    EXPECT_TRUE(IsTurnedVerticalChar(u'('));
    EXPECT_FALSE(IsTurnedVerticalChar(u'A'));
}

// ---- Currency columns ----

int tenWide(const WideString&) { return 6; }

TCurrencyColumnsInput money(const char16_t* text, double value) {
    TCurrencyColumnsInput in;
    in.Left = 0;
    in.Right = 100;
    in.Text = text;
    in.Value = value;
    return in;
}

TEST(CurrencyColumns, DigitsRightToLeftWithColouredRules) {
    const TCurrencyColumns out = LayoutCurrencyColumns(money(u"1234.56", 1234.56), tenWide);
    // d = (12 - 6) / 2 + 1 = 4; the first column starts at 102 - 12 = 90.
    ASSERT_GE(out.Glyphs.size(), 6u);
    const char16_t* digits = u"654321";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out.Glyphs[static_cast<std::size_t>(i)].Text, WideString(1, digits[i])) << i;
        EXPECT_EQ(out.Glyphs[static_cast<std::size_t>(i)].X, 90 - 12 * i + 4) << i;
    }
    // Rules: left of 6 silver, left of 5 red (decimals end), left of 4 and 3
    // silver, left of 2 green (thousands), then silver to the left edge.
    ASSERT_GE(out.Rules.size(), 6u);
    EXPECT_EQ(out.Rules[0].Color, clSilver);
    EXPECT_EQ(out.Rules[1].Color, clRed);
    EXPECT_EQ(out.Rules[1].X, 78);
    EXPECT_EQ(out.Rules[2].Color, clSilver);
    EXPECT_EQ(out.Rules[3].Color, clSilver);
    EXPECT_EQ(out.Rules[4].Color, clGreen);
    EXPECT_EQ(out.Rules[4].X, 42);
    // Columns run on to the left edge: 90, 78, ..., 6.
    EXPECT_EQ(out.Rules.size(), 8u);
    EXPECT_EQ(out.Rules.back().X, 6);
}

TEST(CurrencyColumns, EdgeCases) {
    {
        // Value 0: rules only, whatever the text and symbol.
        TCurrencyColumnsInput in = money(u"0.00", 0);
        in.Symbol = WideString(u"$");
        const TCurrencyColumns out = LayoutCurrencyColumns(in, tenWide);
        EXPECT_TRUE(out.Glyphs.empty());
        EXPECT_EQ(out.Rules.size(), 8u);
    }
    {
        // Chinese capital digits; the symbol takes its own column.
        TCurrencyColumnsInput in = money(u"7", 7);
        in.Chinese = true;
        in.Symbol = WideString(u"¥");
        const TCurrencyColumns out = LayoutCurrencyColumns(in, tenWide);
        ASSERT_EQ(out.Glyphs.size(), 2u);
        EXPECT_EQ(out.Glyphs[0].Text, u"柒");
        EXPECT_EQ(out.Glyphs[1].Text, u"¥");
        EXPECT_EQ(out.Glyphs[1].X, 78 + 4);
    }
    {
        // No decimals: no rule takes the decimal or thousand colour.
        TCurrencyColumnsInput in = money(u"123456", 123456);
        in.Digits = 0;
        for (const TCurrencyRule& rule : LayoutCurrencyColumns(in, tenWide).Rules)
            EXPECT_EQ(rule.Color, clSilver);
    }
    {
        // A password character replaces every character; "-" has a column.
        TCurrencyColumnsInput in = money(u"-1.5", -1.5);
        in.PasswordChar = '*';
        const TCurrencyColumns out = LayoutCurrencyColumns(in, tenWide);
        ASSERT_EQ(out.Glyphs.size(), 3u);
        for (const TCurrencyGlyph& g : out.Glyphs) EXPECT_EQ(g.Text, u"*");
    }
    {
        // A width below 1 would never reach the left edge: nothing at all.
        TCurrencyColumnsInput in = money(u"12", 12);
        in.CellWidth = 0;
        const TCurrencyColumns out = LayoutCurrencyColumns(in, tenWide);
        EXPECT_TRUE(out.Rules.empty());
        EXPECT_TRUE(out.Glyphs.empty());
    }
}

// ---- The grid ----

class TextLayoutTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParent(form.get());
        form->Show();
        Pump();
        ASSERT_TRUE(grid->HandleAllocated());
        bitmap.SetSize(200, 100);
        clear();
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        test::WindowsTest::TearDown();
    }

    void clear() {
        TCanvas& c = *bitmap.Canvas();
        c.GetBrush()->SetColor(clWhite);
        c.GetBrush()->SetStyle(bsSolid);
        c.FillRect(TRect{0, 0, 200, 100});
        c.GetFont()->SetColor(clBlack);
        c.GetBrush()->SetStyle(bsClear);
    }
    // Whether any pixel of the rectangle is not white.
    bool inked(const TRect& r) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (bitmap.Canvas()->GetPixel(x, y) != clWhite) return true;
        return false;
    }
    // The bounding box of all ink (empty when there is none).
    TRect inkBox() {
        TRect box{200, 100, 0, 0};
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                if (bitmap.Canvas()->GetPixel(x, y) != clWhite) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box;
    }
    // The last pixel row holding ink inside the columns [left, right).
    int lastInkRow(int left, int right) {
        for (int y = 99; y >= 0; --y)
            if (inked(TRect{left, y, right, y + 1})) return y;
        return -1;
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<TKivGrid> grid;
    TBitmap bitmap;
};

TEST_F(TextLayoutTest, DisplayTextOfCells) {
    struct Case {
        const char* name;
        std::u16string stored;
        char password;
        std::u16string shown;
    };
    const Case cases[] = {
        {"plain", u"abc", 0, u"abc"},
        {"apostrophe before = dropped", u"'=1+2", 0, u"=1+2"},
        {"password masks", u"secret", '*', u"******"},
    };
    for (const Case& c : cases) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetText(c.stored);
        cell->SetPasswordChar(c.password);
        EXPECT_EQ(grid->CellDisplayText(1, 1), c.shown) << c.name;
    }
    // A numeric formula result is cut to the cell's digits, not rounded.
    TCellInfo* cell = grid->Cells(1, 2);
    cell->SetText(u"=A1");
    cell->SetFormulaValue(Variant(12.3456));
    cell->SetNumber(true);
    cell->SetDigits(2);
    EXPECT_EQ(grid->CellDisplayText(1, 2), u"12.34");
    cell->SetNumber(false);
    EXPECT_EQ(grid->CellDisplayText(1, 2), u"12.3456");
    EXPECT_EQ(grid->CellDisplayText(-1, 0), u"");
    EXPECT_EQ(grid->CellDisplayText(0, 0), u"");  // an empty slot of an unbound sheet
}

TEST_F(TextLayoutTest, OnGetTextRewritesAndGroupRuleSilences) {
    int calls = 0;
    grid->OnGetText = [&](TObject*, int, int, WideString& text) {
        ++calls;
        text += u"!";
    };
    grid->Cells(2, 1)->SetText(u"x");
    calls = 0;
    EXPECT_EQ(grid->CellDisplayText(2, 1), u"x!");
    EXPECT_EQ(grid->CellDisplayText(2, 2), u"!");  // an empty slot asks too
    EXPECT_EQ(calls, 2);

    // A data row of a grouped column inside the grouped range shows nothing
    // and asks nothing.
    grid->GetColumns(1)->SetGrouped(true);
    grid->GetColumns(2)->SetGrouped(true);
    grid->SetGroupRowRange(1, 3);
    calls = 0;
    EXPECT_EQ(grid->CellDisplayText(2, 1), u"");
    EXPECT_EQ(grid->CellDisplayText(2, 2), u"");
    EXPECT_EQ(calls, 0);
    // A group footer hides its text left of its level only.
    grid->GroupRowInfo(2)->RowType = 2;
    grid->GroupRowInfo(2)->Level = 2;
    EXPECT_TRUE(grid->GroupHidesText(2, 1));
    EXPECT_FALSE(grid->GroupHidesText(2, 2));
}

TEST_F(TextLayoutTest, CurrencyCellPixels) {
    TCanvas* canvas = bitmap.Canvas();
    const TRect rf{0, 0, 120, 30};
    const TRect rt{2, 2, 118, 28};
    grid->DrawCurrenyCell(canvas, rf, rt, 6, clRed, clGreen, WideString(), u"1234.56", 1234.56, 0, false);
    // Columns from 118 + 2 leftwards, 12 wide: rules at 108, 96 (red), 84,
    // 72, 60 (green), ...
    EXPECT_EQ(canvas->GetPixel(108, 15), clSilver);
    EXPECT_EQ(canvas->GetPixel(96, 15), clRed);
    EXPECT_EQ(canvas->GetPixel(60, 15), clGreen);
    EXPECT_EQ(canvas->GetPixel(97, 15), clWhite);
    // The digit 6 sits inside its column, 5 inside the next.
    EXPECT_TRUE(inked(TRect{109, 6, 120, 26}));
    EXPECT_TRUE(inked(TRect{97, 6, 108, 26}));
    // Nothing left of the 1 but rules.
    EXPECT_FALSE(inked(TRect{37, 6, 48, 26}));
}

TEST_F(TextLayoutTest, VerticalTextSetsColumnsSideBySide) {
    TCanvas* canvas = bitmap.Canvas();
    const int h = canvas->TextHeight(u"A");
    const int w = std::max(canvas->TextWidth(u"A"), canvas->TextWidth(u"B"));
    const TRect r{10, 10, 110, 10 + h};
    grid->DrawVerticalText(0, canvas, r, u"AB", taLeftJustify, vtaTop);
    // Two columns, 2 pixels apart: A at the left, B right of it.
    EXPECT_TRUE(inked(TRect{10, 10, 10 + w, 10 + h}));
    EXPECT_TRUE(inked(TRect{10 + w + 2, 10, 10 + 2 * w + 2, 10 + h}));
    EXPECT_FALSE(inked(TRect{10 + 2 * w + 3, 0, 200, 100}));

    // An empty text draws nothing.
    clear();
    grid->DrawVerticalText(0, canvas, r, u"", taLeftJustify, vtaTop);
    EXPECT_FALSE(inked(TRect{0, 0, 200, 100}));
}

TEST_F(TextLayoutTest, VerticalTextStacksDownwards) {
    TCanvas* canvas = bitmap.Canvas();
    const int h = canvas->TextHeight(u"A");
    const TRect r{10, 0, 60, 100};
    grid->DrawVerticalText(0, canvas, r, u"AA", taLeftJustify, vtaTop);
    // One column: the second A starts one character height further down.
    EXPECT_TRUE(inked(TRect{10, h, 60, 2 * h}));
    EXPECT_FALSE(inked(TRect{10, 2 * h + 1, 60, 100}));
}

TEST_F(TextLayoutTest, VerticalTextTurnsColonsAndSpacesAdvanceByOneAndTheGap) {
    TCanvas* canvas = bitmap.Canvas();
    const int w = canvas->TextWidth(u":");
    const int h = canvas->TextHeight(u":");
    ASSERT_GT(h, w + 2);
    grid->DrawVerticalText(0, canvas, TRect{10, 10, 110, 90}, u":", taLeftJustify, vtaTop);
    // Turned, the colon's two dots lie side by side inside an h x w box.
    const TRect ink = inkBox();
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 10 + h);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Bottom, 10 + w);
    EXPECT_GT(ink.Width(), ink.Height());

    // "A A" with a gap of 3: the second A starts h + 3 + (3 + 1) below the first.
    clear();
    const int hA = canvas->TextHeight(u"A");
    grid->DrawVerticalText(3, canvas, TRect{10, 0, 60, 100}, u"A A", taLeftJustify, vtaTop);
    const int firstTop = inkBox().Top;
    int secondTop = -1;
    for (int y = firstTop + hA; y < 100 && secondTop < 0; ++y)
        if (inked(TRect{10, y, 60, y + 1})) secondTop = y;
    EXPECT_EQ(secondTop - firstTop, hA + 7);
}

TEST_F(TextLayoutTest, WrappedTextMeasuredAsPainted) {
    TCanvas* canvas = bitmap.Canvas();
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(u"one two three four five six");
    cell->SetVerAlignment(vtaTop);
    const TRect r{0, 0, 60, 100};
    grid->GetCellData(0)->Init();
    // On another canvas the row height never changes.
    EXPECT_FALSE(grid->DrawAutoText(canvas, cell, r));
    const int measured = WrappedTextHeight(canvas, cell->GetText(), r, taLeftJustify);
    const int lineH = canvas->TextHeight(u"A");
    EXPECT_GT(measured, lineH);  // it wrapped
    // The ink ends on the last measured line, and no further.
    const int last = lastInkRow(0, 60);
    EXPECT_GT(last, measured - lineH);
    EXPECT_LT(last, measured);
    // Ink stays inside the cell's width.
    EXPECT_FALSE(inked(TRect{60, 0, 200, 100}));
}

// A log pasted into one wrapped cell goes in whole; the cell paints its
// first lines exactly as a cell holding only those lines does, and nothing
// below its rectangle.
TEST_F(TextLayoutTest, PastedLogGoesWholeIntoAWrappedCellAndPaintsItsFirstLines) {
    const auto lines = [](int Count) {
        WideString text;
        for (int i = 1; i <= Count; ++i) text += (i > 1 ? u"\r\nline " : u"line ") + IntToStr(i);
        return text;
    };
    const WideString log = lines(3000);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetWordWrap(true);
    cell->SetVerAlignment(vtaTop);
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoCanPaste).Include(kgoEditing));
    Clipboard().SetAsText(log);
    grid->SetFocusCell(1, 1);
    grid->SetFocus();
    Pump();
    TestInput::KeyPress('V', ssCtrl);
    Pump();
    ASSERT_EQ(cell->GetText().size(), log.size());
    EXPECT_TRUE(cell->GetText() == log) << "the pasted text is whole";

    TCellInfo* head = grid->Cells(2, 1);
    head->SetWordWrap(true);
    head->SetVerAlignment(vtaTop);
    head->SetText(lines(6));
    const auto painted = [&](TCellInfo* Cell) {
        clear();
        grid->GetCellData(0)->Init();
        EXPECT_FALSE(grid->DrawAutoText(bitmap.Canvas(), Cell, TRect{0, 0, 80, 60}));
        std::vector<TColor> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) pixels.push_back(bitmap.Canvas()->GetPixel(x, y));
        return pixels;
    };
    const std::vector<TColor> whole = painted(cell);
    EXPECT_TRUE(inked(TRect{0, 0, 80, 60}));
    EXPECT_FALSE(inked(TRect{0, 60, 200, 100})) << "nothing below the cell";
    EXPECT_TRUE(whole == painted(head));
}

TEST_F(TextLayoutTest, WrappedTextSetsTheAutomaticRowHeight) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetAutoHeight(true);
    cell->SetText(u"one two three four five six seven eight nine ten");
    const int needed = grid->GetRowAutoHeight(1, 1, grid->CellDisplayText(1, 1));
    // The row is squeezed back by hand; painting fits it again.
    grid->SetRowHeight(1, 18);
    ASSERT_NE(needed, 18);
    grid->GetCellData(0)->Init();
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_TRUE(grid->DrawAutoText(grid->GetCanvas(), cell, r));
    EXPECT_EQ(grid->GetRowInfos()[1].Height, needed);
    // The row now fits: the painter draws and answers false.
    EXPECT_FALSE(grid->DrawAutoText(grid->GetCanvas(), cell, grid->GetCellRect(1, 1)));
}

TEST_F(TextLayoutTest, OnlyTheTallestAutoHeightCellResizesTheRow) {
    TCellInfo* shortCell = grid->Cells(1, 1);
    TCellInfo* longCell = grid->Cells(1, 2);
    shortCell->SetAutoHeight(true);
    longCell->SetAutoHeight(true);
    shortCell->SetText(u"a\r\nb");
    longCell->SetText(u"a\r\nb\r\nc\r\nd\r\ne");
    grid->SetRowHeight(1, 18);
    grid->GetCellData(0)->Init();
    EXPECT_FALSE(grid->DrawAutoText(grid->GetCanvas(), shortCell, grid->GetCellRect(1, 1)));
    EXPECT_EQ(grid->GetRowInfos()[1].Height, 18);
    EXPECT_TRUE(grid->DrawAutoText(grid->GetCanvas(), longCell, grid->GetCellRect(1, 2)));
    EXPECT_EQ(grid->GetRowInfos()[1].Height, grid->GetRowAutoHeight(1, 2, grid->CellDisplayText(1, 2)));
}

// ---- Queries ----

TEST_F(TextLayoutTest, BackAndDrawColours) {
    grid->GetColumns(2)->SetBackColor(clYellow);
    EXPECT_EQ(grid->GetCellBackColor(1, 2), clYellow);
    EXPECT_EQ(grid->GetCellBackColor(-1, 2), grid->GetColor());

    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBackColor(clAqua);
    grid->OnDrawCellColor = [](TObject*, int, int, TColor& c) { c = clLime; };
    EXPECT_EQ(grid->GetCellDrawColor(cell), clLime);
    grid->OnGetCellData = [](TObject*, int, int, TCellData* d) { d->SetBackColor(clFuchsia); };
    EXPECT_EQ(grid->GetCellDrawColor(cell), clFuchsia);
    // Group header rows skip OnDrawCellColor.
    grid->OnGetCellData = nullptr;
    grid->GroupRowInfo(1)->RowType = 1;
    EXPECT_EQ(grid->GetCellDrawColor(cell), clAqua);
}

TEST_F(TextLayoutTest, GroupedLines) {
    grid->GetColumns(0)->SetGrouped(true);
    grid->GetColumns(1)->SetGrouped(true);
    grid->SetGroupRowRange(1, 4);
    // A data row of a grouped column shows neither line, whatever the override says.
    grid->OnGetCellData = [](TObject*, int, int, TCellData* d) { d->SetBottomLine(true); };
    EXPECT_FALSE(grid->GetCellBottomLine(2, 1));
    EXPECT_FALSE(grid->GetCellTopLine(2, 1));
    EXPECT_TRUE(grid->GetCellBottomLine(2, 3));  // not grouped
    // A collapsed group header at level 2: its bottom line in column 1 only.
    TRowInfo& header = *grid->GroupRowInfo(1);
    header.RowType = 1;
    header.Level = 2;
    header.Expanded = 0;
    EXPECT_FALSE(grid->GetCellBottomLine(1, 0));
    EXPECT_TRUE(grid->GetCellBottomLine(1, 1));
    header.Expanded = 1;
    EXPECT_FALSE(grid->GetCellBottomLine(1, 1));
    EXPECT_TRUE(grid->GetCellBottomLine(-1, 0));
}

TEST_F(TextLayoutTest, ReadOnlyAndStringValues) {
    EXPECT_TRUE(grid->GetCellReadOnly(-1, 0));
    grid->Cells(1, 1)->SetReadOnly(true);
    EXPECT_TRUE(grid->GetCellReadOnly(1, 1));
    grid->OnGetReadOnly = [](TObject*, int, int, bool& ro) { ro = !ro; };
    EXPECT_FALSE(grid->GetCellReadOnly(1, 1));

    EXPECT_TRUE(TCustomKivGrid::IsStringValue(Variant::FromString(u"a", varOleStr)));
    EXPECT_TRUE(TCustomKivGrid::IsStringValue(Variant::FromString(u"a", varString)));
    EXPECT_FALSE(TCustomKivGrid::IsStringValue(Variant(5)));
}

// One rule for a position with or without a cell object, and the
// application's answer always last.
TEST_F(TextLayoutTest, ReadOnlyRuleForEveryPosition) {
    enum class Event { None, Writable, ReadOnly };
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> shape;
        Event event;
        bool readOnly;
    };
    const auto readOnlyColumn = [](TCustomKivGrid& g) { g.GetColumns(2)->SetReadOnly(true); };
    const auto editingOff = [](TCustomKivGrid& g) { g.SetOptions(g.GetOptions().Exclude(kgoEditing)); };
    const Case cases[] = {
        {"a plain position", [](TCustomKivGrid&) {}, Event::None, false},
        {"a read-only column without a cell object", readOnlyColumn, Event::None, true},
        {"a read-only column, a cell object without a record",
         [&](TCustomKivGrid& g) {
             readOnlyColumn(g);
             g.Cells(1, 2);
         },
         Event::None, true},
        {"a read-only column, the cell's own flag cleared",
         [&](TCustomKivGrid& g) {
             readOnlyColumn(g);
             g.Cells(1, 2)->SetReadOnly(false);
         },
         Event::None, false},
        {"the event opens a read-only column", readOnlyColumn, Event::Writable, false},
        {"editing off", editingOff, Event::None, true},
        {"editing off, the event still has the last word", editingOff, Event::Writable, false},
        {"a group footer row", [](TCustomKivGrid& g) { g.GroupRowInfo(1)->RowType = 2; }, Event::None, true},
        {"the event closes a plain position", [](TCustomKivGrid&) {}, Event::ReadOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivGrid g(nullptr);
        g.SetOptions(g.GetOptions().Include(kgoEditing));
        c.shape(g);
        int asked = 0;
        if (c.event != Event::None) {
            g.OnGetReadOnly = [&](TObject*, int Row, int Col, bool& ReadOnly) {
                ++asked;
                EXPECT_EQ(Row, 1);
                EXPECT_EQ(Col, 2);
                ReadOnly = c.event == Event::ReadOnly;
            };
        }
        const bool hadCell = g.PeekCell(1, 2) != nullptr;
        EXPECT_EQ(g.GetCellReadOnly(1, 2), c.readOnly);
        EXPECT_EQ(g.InternalCellReadOnly(1, 2), c.readOnly);
        EXPECT_EQ(asked, c.event == Event::None ? 0 : 2);
        EXPECT_EQ(g.PeekCell(1, 2) != nullptr, hadCell) << "the test creates nothing";
    }
}

// ---- Rich-edit pools ----

TEST_F(TextLayoutTest, RichEditPoolGrowsToItsLimitThenLendsTemporaries) {
    TObjList* pool = grid->GetRichEditPool();
    std::vector<TBaseRichEdit*> lent;
    for (int i = 0; i < 5; ++i) lent.push_back(grid->GetRichEdt(pool, 5));
    EXPECT_EQ(pool->GetCount(), 5);
    for (TBaseRichEdit* e : lent) {
        EXPECT_TRUE(e->GetInUse());
        EXPECT_FALSE(e->GetTemporary());
        EXPECT_NE(dynamic_cast<TInplaceRichEdit*>(e), nullptr);
    }
    TBaseRichEdit* sixth = grid->GetRichEdt(pool, 5);
    EXPECT_TRUE(sixth->GetTemporary());
    EXPECT_EQ(pool->GetCount(), 5);
    delete sixth;
    // A control given back is lent again.
    lent[2]->SetInUse(false);
    EXPECT_EQ(grid->GetRichEdt(pool, 5), lent[2]);
    // The measure pool makes plain rich-edit controls.
    TBaseRichEdit* measure = grid->GetRichEdt(grid->GetRichMeasurePool(), 3);
    EXPECT_EQ(dynamic_cast<TInplaceRichEdit*>(measure), nullptr);
}

// A plain cell shows its text as one line, its line breaks as boxes, placed
// as a block of all its lines.  A long text is drawn only as far as it
// shows; what shows must lie exactly where the whole text puts it.  Each
// case paints a cell holding a long text (drawn in part) and one holding a
// short text that shows the same (drawn whole): as many lines, the same
// widest line and the same beginning up to well past the cell's right edge.
TEST_F(TextLayoutTest, LongPlainTextPaintsAsAShortTextShowingTheSame) {
    // Lines of one width: every digit is as wide as the others.
    const auto line = [](int Number, const WideString& Tail) {
        WideString digits = IntToStr(Number);
        while (digits.size() < 5) digits.insert(digits.begin(), u'0');
        return u"row " + digits + u": " + Tail;
    };
    const auto join = [](const std::vector<WideString>& Lines) {
        WideString text;
        for (const WideString& l : Lines) text += (text.empty() ? u"" : u"\r\n") + l;
        return text;
    };
    struct Shape {
        WideString longText, shortText;
    };
    // 1,000 short lines: the short text keeps ten of them and then counts
    // the rest as narrow lines.
    const auto manyLines = [&](const WideString& Tail) {
        std::vector<WideString> full, shown;
        for (int i = 1; i <= 1000; ++i) {
            full.push_back(line(i, Tail));
            shown.push_back(i <= 10 ? line(i, Tail) : WideString(u"x"));
        }
        return Shape{join(full), join(shown)};
    };
    // Three lines of 2,100 characters: the short text keeps the first;
    // and the same after a short first line: the widest line, which a block
    // from the right is placed by, shows its end far into the text.
    const WideString wide(2100, u'm');
    const Shape fewLong{join({line(1, wide), line(2, wide), line(3, wide)}),
                        join({line(1, wide), u"x", u"x"})};
    const Shape shortFirst{join({line(1, u"abc"), line(2, wide), line(3, wide)}),
                           join({line(1, u"abc"), line(2, wide), u"x"})};
    const Shape latin = manyLines(u"abc"), hebrew = manyLines(u"\u05E9\u05DC\u05D5\u05DD abc");
    // One line of 8,000 characters and more (words, a run without spaces,
    // Chinese): the short text keeps its first 600 characters.  And a first
    // line longer than the look for a break after the head, then more lines.
    const auto oneLine = [](const WideString& Piece, std::size_t Length) {
        WideString text;
        while (text.size() < Length) text += Piece;
        return Shape{text, text.substr(0, 600)};
    };
    const Shape words = oneLine(u"request served in 12 ms by worker 7; ", 8000);
    const Shape noSpaces = oneLine(u"QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=", 8000);
    const Shape chinese = oneLine(u"表格控件的单元格显示文本，", 8000);
    const WideString longFirst = oneLine(u"abc def ", 70000).longText;
    const Shape longFirstLine{longFirst + u"\r\n" + line(2, u"abc") + u"\r\n" + line(3, u"abc"),
                              longFirst.substr(0, 600) + u"\r\nx\r\nx"};

    struct Case {
        const char* name;
        const Shape* shape;
        TAlignment h;
        TVerAlignment v;
        bool shows;  // a block far taller than the cell, from the bottom, shows nothing
    };
    const Case cases[] = {
        {"many lines, top left", &latin, taLeftJustify, vtaTop, true},
        {"many lines, top middle", &latin, taCenter, vtaTop, true},
        {"many lines, top right", &latin, taRightJustify, vtaTop, true},
        {"many lines, middle left", &latin, taLeftJustify, vtaCenter, true},
        {"many lines, middle right", &latin, taRightJustify, vtaCenter, true},
        {"many lines, bottom left", &latin, taLeftJustify, vtaBottom, false},
        {"many lines, bottom right", &latin, taRightJustify, vtaBottom, false},
        {"few long lines, top left", &fewLong, taLeftJustify, vtaTop, true},
        {"few long lines, top middle", &fewLong, taCenter, vtaTop, true},
        {"few long lines, top right", &fewLong, taRightJustify, vtaTop, true},
        {"few long lines, middle left", &fewLong, taLeftJustify, vtaCenter, true},
        {"few long lines, middle right", &fewLong, taRightJustify, vtaCenter, true},
        {"few long lines, bottom left", &fewLong, taLeftJustify, vtaBottom, true},
        {"few long lines, bottom middle", &fewLong, taCenter, vtaBottom, true},
        {"few long lines, bottom right", &fewLong, taRightJustify, vtaBottom, true},
        {"short first line, top left", &shortFirst, taLeftJustify, vtaTop, true},
        {"short first line, middle right", &shortFirst, taRightJustify, vtaCenter, true},
        {"short first line, bottom right", &shortFirst, taRightJustify, vtaBottom, true},
        {"right-to-left words, top left", &hebrew, taLeftJustify, vtaTop, true},
        {"right-to-left words, top right", &hebrew, taRightJustify, vtaTop, true},
        {"one line of words, top left", &words, taLeftJustify, vtaTop, true},
        {"one line of words, middle centred", &words, taCenter, vtaCenter, true},
        {"one line of words, bottom left", &words, taLeftJustify, vtaBottom, true},
        {"one line without spaces, top left", &noSpaces, taLeftJustify, vtaTop, true},
        {"one line of Chinese, middle left", &chinese, taLeftJustify, vtaCenter, true},
        {"a very long first line, top left", &longFirstLine, taLeftJustify, vtaTop, true},
    };
    // The long texts are drawn in part, the short ones whole.
    for (const Shape* shape :
         {&latin, &fewLong, &shortFirst, &hebrew, &words, &noSpaces, &chinese, &longFirstLine}) {
        ASSERT_GE(shape->longText.size(), 4096u);
        ASSERT_LT(shape->shortText.size(), 4096u);
    }
    grid->SetBounds(0, 0, 580, 380);
    grid->SetColWidth(2, 150);
    grid->SetRowHeight(2, 60);
    grid->SetRowHeight(3, 60);
    grid->SetFocusCell(6, 4);
    const auto painted = [&](int Row) {
        grid->GetCellData(0)->Init();
        grid->DrawCell(grid->GetCanvas(), grid->Cells(Row, 2), 0, 0, false, false);
        const TRect r = grid->GetCellRect(Row, 2);
        std::vector<TColor> pixels;
        for (int y = r.Top + 1; y < r.Bottom; ++y)
            for (int x = r.Left + 1; x < r.Right; ++x) pixels.push_back(grid->GetCanvas()->GetPixel(x, y));
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int row : {2, 3}) {
            TCellInfo* cell = grid->Cells(row, 2);
            cell->SetText(row == 2 ? c.shape->longText : c.shape->shortText);
            cell->SetAlignment(c.h);
            cell->SetVerAlignment(c.v);
        }
        const std::vector<TColor> whole = painted(2);
        const bool inked =
            std::any_of(whole.begin(), whole.end(), [&](TColor p) { return p != whole.front(); });
        EXPECT_EQ(inked, c.shows);
        EXPECT_TRUE(whole == painted(3));
    }
}

// A log pasted by Ctrl+V into the open editor of a plain cell goes into the
// cell whole when the editor commits, and stays whole when copied out and
// pasted again.
TEST_F(TextLayoutTest, LogPastedIntoAPlainCellsEditorIsCommittedWhole) {
    WideString log;
    for (int i = 1; i <= 5000; ++i) log += (i > 1 ? u"\r\nlog line " : u"log line ") + IntToStr(i);
    grid->SetOptions(
        TKivGridOptions(grid->GetOptions()).Include(kgoEditing).Include(kgoCanCopy).Include(kgoCanPaste));
    Clipboard().SetAsText(log);
    grid->SetFocusCell(1, 1);
    grid->SetFocus();
    Pump();
    TestInput::KeyPress(VK_F2);
    Pump();
    ASSERT_TRUE(grid->GetEditorMode());
    TestInput::KeyPress('V', ssCtrl);
    Pump();
    TestInput::KeyPress(VK_RETURN);
    Pump();
    ASSERT_FALSE(grid->GetEditorMode());
    TCellInfo* cell = grid->Cells(1, 1);
    ASSERT_EQ(cell->GetText().size(), log.size());
    EXPECT_TRUE(cell->GetText() == log);
    // Painted, copied out and pasted into the next cell, it is still whole.
    UpdateWindow(grid->GetHandle());
    Clipboard().SetAsText(u"");
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress('C', ssCtrl);
    Pump();
    ASSERT_GT(Clipboard().GetAsText().size(), log.size());
    grid->SetFocusCell(1, 2);
    TestInput::KeyPress('V', ssCtrl);
    Pump();
    EXPECT_TRUE(grid->Cells(1, 2)->GetText() == log);
}

TEST_F(TextLayoutTest, RichStringsHeightsAndLineSpace) {
    EXPECT_EQ(TCustomKivGrid::GetRichString(nullptr), u"");
    TMemoryStream stream;
    const std::string rtf = "{\\rtf1 hi}";
    stream.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    EXPECT_EQ(TCustomKivGrid::GetRichString(&stream), u"{\\rtf1 hi}");

    TBaseRichEdit* editor = grid->GetRichEdt(grid->GetRichMeasurePool(), 3);
    editor->SetWidth(300);
    editor->SetText(u"line");
    const int one = grid->GetRTFHeight(editor);
    editor->SetText(u"line\nline\nline");
    EXPECT_GT(grid->GetRTFHeight(editor), one);

    // A rich-text cell is measured on the measure pool's editor and gives
    // it back.
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctRichEdit);
    cell->SetText(u"a\nb\nc\nd");
    EXPECT_GT(grid->GetRowAutoHeight(1, 1, u""), grid->GetRowAutoHeight(1, 2, u"x"));
    TObjList* pool = grid->GetRichMeasurePool();
    ASSERT_EQ(pool->GetCount(), 2);  // the first editor is still lent out
    EXPECT_FALSE(static_cast<TBaseRichEdit*>(pool->Get(1))->GetInUse());

    grid->SetRTFLineSpace(5);
    EXPECT_EQ(grid->GetRTFLineSpaceTwips(), 283);
    EXPECT_DOUBLE_EQ(grid->GetRTFLineSpace(), 5.0);
}

}  // namespace
}  // namespace kiv
