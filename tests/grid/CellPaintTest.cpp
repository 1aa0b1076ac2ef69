// Cell painting: a cell object, an empty slot and the selection drawing's
// repaint, read back as pixels.  Cells are painted straight through DrawCell,
// DrawEmptyCell and DrawFocusSelectCell, onto the grid's own canvas (screen
// rules: selection tint, focus) or onto an image (outside rules: margins
// taken off, printing colours).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

int red(TColor c) { return static_cast<int>(c & 0xFF); }
int green(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// The box of the pixels in R that differ from Back; empty when none do.
TRect inkBox(TCanvas* Canvas, const TRect& R, TColor Back) {
    TRect box{R.Right, R.Bottom, R.Left, R.Top};
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (Canvas->GetPixel(x, y) != Back) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Left < box.Right ? box : TRect{};
}

bool hasInk(TCanvas* Canvas, const TRect& R, TColor Back) { return inkBox(Canvas, R, Back).Right > 0; }

// The pixels of R, row by row.
std::vector<TColor> pixelsOf(TCanvas* Canvas, const TRect& R) {
    std::vector<TColor> out;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x) out.push_back(Canvas->GetPixel(x, y));
    return out;
}

class CellPaintTest : public test::WindowsTest {
protected:
    void SetUp() override {
        test::WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 580, 380);
        form->Show();
        // The tests start from the form focused, not its first control, the grid.
        SetFocus(form->GetHandle());
        test::WindowsTest::Pump();
        ASSERT_TRUE(grid->HandleAllocated());
        for (int c = 0; c < grid->GetCols(); ++c) grid->SetColWidth(c, 100);
        for (int r = 0; r < grid->GetRows(); ++r) grid->SetRowHeight(r, 30);
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        test::WindowsTest::TearDown();
    }

    // The centre of a cell's inside on the screen.
    TPoint middle(int Row, int Col) const {
        const TRect r = grid->GetCellRect(Row, Col);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TColor screenPixel(int Row, int Col) {
        const TPoint p = middle(Row, Col);
        return screen->GetPixel(p.X, p.Y);
    }
    // The inside of a cell (less its grid lines) on the screen.
    TRect inside(int Row, int Col) const {
        TRect r = grid->GetCellRect(Row, Col);
        return Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
    }
    // A cell's rectangle on an outside canvas: without margins and scrolling.
    TRect outside(int Row, int Col) const {
        TRect r = grid->GetCellRect(Row, Col);
        const int dx = grid->GetLeftMargin(), dy = grid->GetTopMargin();
        return Rect(r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy);
    }
    void paintCell(int Row, int Col) { grid->DrawCell(screen, grid->Cells(Row, Col), 0, 0, false, false); }
    void paintEmpty(int Row, int Col, bool Selected = false) {
        grid->DrawEmptyCell(screen, Row, Col, 0, 0, Selected, false);
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<TKivGrid> grid;
    // The grid's own canvas, on its window's image (asked anew each time:
    // a paint message leaves it on the paint's target).
    struct TScreen {
        CellPaintTest* Test;
        TCanvas* operator->() const { return Test->grid->GetCanvas(); }
        operator TCanvas*() const { return Test->grid->GetCanvas(); }
    } screen{this};
};

// ---- Back colour and text ----

TEST_F(CellPaintTest, CellFillsItsInsideInItsBackColour) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetBackColor(clYellow);
    paintCell(1, 1);
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_EQ(screenPixel(1, 1), clYellow);
    EXPECT_EQ(screen->GetPixel(r.Left + 1, r.Top + 1), clYellow);
    EXPECT_EQ(screen->GetPixel(r.Right - 1, r.Bottom - 1), clYellow);
    // The grid lines own the left and top pixel; plain lines in LineColor.
    EXPECT_EQ(screen->GetPixel(r.Left, r.Top + 5), clSilver);
    EXPECT_EQ(screen->GetPixel(r.Left + 5, r.Bottom), clSilver);
}

TEST_F(CellPaintTest, TextLandsInsideTheTextMarginsAndAlignment) {
    struct Case {
        const char* name;
        TAlignment align;
    };
    for (const Case& c :
         {Case{"left", taLeftJustify}, Case{"centre", taCenter}, Case{"right", taRightJustify}}) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->Cells(0, 0);
        cell->SetText(u"Wide");
        cell->SetAlignment(c.align);
        paintCell(0, 0);
        const TRect r = grid->GetCellRect(0, 0);
        const TRect ink = inkBox(screen, inside(0, 0), clWhite);
        ASSERT_GT(ink.Right, 0);
        // Inside the default text margins (3 left, 4 right, 2 top and bottom).
        EXPECT_GE(ink.Left, r.Left + 3);
        EXPECT_LE(ink.Right, r.Right - 4 + 1);
        EXPECT_GE(ink.Top, r.Top + 2);
        EXPECT_LE(ink.Bottom, r.Bottom - 2);
        const int mid = (r.Left + r.Right) / 2;
        if (c.align == taLeftJustify) {
            EXPECT_LT(ink.Right, mid);
        } else if (c.align == taRightJustify) {
            EXPECT_GT(ink.Left, mid);
        } else {
            EXPECT_LT(std::abs((ink.Left + ink.Right) / 2 - mid), 3);
        }
    }
}

TEST_F(CellPaintTest, DecimalsOfANumericResultAreCutNotRounded) {
    // 12.3456 with 2 digits shows as 12.34, exactly as the text 12.34 does.
    TCellInfo* cut = grid->Cells(0, 0);
    cut->SetText(u"12.3456");
    cut->SetDigits(2);
    cut->SetNumber(true);
    grid->Cells(1, 0)->SetText(u"12.34");
    paintCell(0, 0);
    paintCell(1, 0);
    EXPECT_EQ(pixelsOf(screen, inside(0, 0)), pixelsOf(screen, inside(1, 0)));
}

// Formulas typed into the grid whose results need an exponent: the cut to
// the cell's digits stops at the exponent, which is always shown, plain and
// wrapped, exactly as the text of the expected form is.
TEST_F(CellPaintTest, TypedFormulaResultsKeepTheirExponent) {
    struct Case {
        const char* name;
        const char16_t* typed;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"small quotient", u"=1.5/10^10", u"1.5E-10"},
        {"small quotient cut", u"=1.234/10^10", u"1.23E-10"},
        {"power", u"=2^1000", u"1.07E301"},
        {"factorial", u"=170!", u"7.25E306"},
        {"eighteen digits", u"=123456789012345678", u"1.23E17"},
        {"negative", u"=(-1)*10^300*7.777", u"-7.77E300"},
        {"no exponent", u"=22/7", u"3.14"},
    };
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    grid->SetFocus();
    TestInput::Pump();
    for (const bool wrapped : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (wrapped ? ", wrapped" : ""));
            TCellInfo* typed = grid->Cells(1, 1);
            typed->SetDigits(2);
            typed->SetWordWrap(wrapped);
            grid->SetFocusCell(1, 1);
            TestInput::TypeText(c.typed);
            TestInput::KeyPress(VK_RETURN);
            ASSERT_FALSE(grid->GetEditorMode());
            ASSERT_TRUE(typed->GetIsNumber());
            EXPECT_EQ(grid->CellDisplayText(1, 1), std::u16string(c.shown));
            TCellInfo* expected = grid->Cells(1, 2);
            expected->SetText(c.shown);
            expected->SetWordWrap(wrapped);
            grid->SetFocusCell(3, 3);
            paintCell(1, 1);
            paintCell(1, 2);
            EXPECT_EQ(pixelsOf(screen, inside(1, 1)), pixelsOf(screen, inside(1, 2)));
        }
    }
}

// Formulas typed into whole-number and float cells grouped by thousands: a
// result that needs an exponent keeps it in a whole-number cell too (the
// digits before it cut to the cell's as in a float cell), while an ordinary
// result loses its decimals as before.  Painted exactly as a plain cell with
// the expected text is.
TEST_F(CellPaintTest, WholeNumberCellsKeepTheExponentOfTypedResults) {
    struct Case {
        const char* name;
        TValueType type;
        const char16_t* typed;
        const char16_t* shown;
    };
    const Case cases[] = {
        {"integer power", vtInteger, u"=2^1000", u"1.07E301"},
        {"integer small quotient", vtInteger, u"=1.5/10^10", u"1.5E-10"},
        {"integer negative power", vtInteger, u"=-(2^70)", u"-1.18E21"},
        {"integer tiny fraction", vtInteger, u"=1/10^5", u"1E-5"},
        {"integer fraction", vtInteger, u"=0.4", u"0"},
        {"integer rounded", vtInteger, u"=1234.996", u"1,235"},
        {"integer eighteen digits", vtInteger, u"=123456789012345678", u"123,456,789,012,346,000"},
        {"negative-integer power", vtNegInt, u"=-(2^1000)", u"-1.07E301"},
        {"negative-integer small quotient", vtNegInt, u"=-1.5/10^10", u"-1.5E-10"},
        {"float power", vtFloat, u"=2^1000", u"1.07E301"},
        {"float fraction", vtFloat, u"=0.4", u"0.40"},
    };
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    grid->SetFocus();
    TestInput::Pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* typed = grid->Cells(1, 1);
        typed->SetValueType(c.type);
        typed->SetThousandSeparators(true);
        typed->SetDigits(2);
        grid->SetFocusCell(1, 1);
        TestInput::TypeText(c.typed);
        TestInput::KeyPress(VK_RETURN);
        ASSERT_FALSE(grid->GetEditorMode());
        ASSERT_TRUE(typed->GetIsNumber());
        EXPECT_EQ(grid->CellDisplayText(1, 1), std::u16string(c.shown));
        TCellInfo* expected = grid->Cells(1, 2);
        expected->SetText(c.shown);
        grid->SetFocusCell(3, 3);
        paintCell(1, 1);
        paintCell(1, 2);
        EXPECT_EQ(pixelsOf(screen, inside(1, 1)), pixelsOf(screen, inside(1, 2)));
    }
}

TEST_F(CellPaintTest, HyperlinkTextIsBlue) {
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetText(u"link");
    cell->SetCellType(ctHyperLink);
    paintCell(0, 0);
    bool blueInk = false;
    const TRect r = inside(0, 0);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (const TColor p = screen->GetPixel(x, y); blue(p) > 128 && red(p) < 64) blueInk = true;
    EXPECT_TRUE(blueInk);
}

// ---- Override record, events ----

struct BackCase {
    const char* name;
    bool colorEvent;
    bool overrideBack;
    int rowType;
    TColor expected;
};

class BackColourPrecedence : public CellPaintTest, public ::testing::WithParamInterface<BackCase> {};

// The cell's colour, then OnDrawCellColor (data rows only), then the record.
TEST_P(BackColourPrecedence, ForCellsAndEmptySlots) {
    const BackCase& c = GetParam();
    grid->GroupRowInfo(1)->RowType = c.rowType;
    if (c.colorEvent) grid->OnDrawCellColor = [](TObject*, int, int, TColor& Back) { Back = clRed; };
    if (c.overrideBack)
        grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) { Data->SetBackColor(clLime); };
    grid->GetColumns(2)->SetBackColor(clAqua);
    grid->Cells(1, 1)->SetBackColor(clAqua);
    paintCell(1, 1);
    paintEmpty(1, 2);
    EXPECT_EQ(screenPixel(1, 1), c.expected) << "cell object";
    EXPECT_EQ(screenPixel(1, 2), c.expected) << "empty slot";
}

INSTANTIATE_TEST_SUITE_P(Cases, BackColourPrecedence,
                         ::testing::Values(BackCase{"own", false, false, 0, clAqua},
                                           BackCase{"event", true, false, 0, clRed},
                                           BackCase{"record beats event", true, true, 0, clLime},
                                           BackCase{"no event on group header", true, false, 1, clAqua},
                                           BackCase{"no event on group footer", true, false, 2, clAqua}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(CellPaintTest, RecordAlignmentBeatsOnGetAlignment) {
    grid->Cells(0, 0)->SetText(u"Wide");
    grid->OnGetAlignment = [](TObject*, int, int, TAlignment& H, TVerAlignment&) { H = taRightJustify; };
    const TRect r = grid->GetCellRect(0, 0);
    const int mid = (r.Left + r.Right) / 2;
    paintCell(0, 0);
    EXPECT_GT(inkBox(screen, inside(0, 0), clWhite).Left, mid) << "the event moves the text right";

    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) { Data->SetAlignment(taLeftJustify); };
    paintCell(0, 0);
    EXPECT_LT(inkBox(screen, inside(0, 0), clWhite).Right, mid) << "the record puts it back left";
}

TEST_F(CellPaintTest, HandledOnDrawCellKeepsBordersButNoText) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(u"WWWW");
    cell->SetBackColor(clYellow);
    TRect seen;
    TColor backSeen = 0;
    grid->OnDrawCell = [&](TObject*, int, int, TCanvas* Canvas, const TRect& R, bool& Handled) {
        seen = R;
        backSeen = Canvas->GetPixel(R.Left + 2, R.Top + 2);
        // Paints far beyond R: the clip keeps it inside.
        Canvas->GetBrush()->SetColor(clBlue);
        Canvas->FillRect(Rect(0, 0, 600, 400));
        Handled = true;
    };
    paintCell(1, 1);
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_EQ(seen.Left, r.Left + 1);
    EXPECT_EQ(seen.Top, r.Top + 1);
    EXPECT_EQ(seen.Right, r.Right);
    EXPECT_EQ(backSeen, clYellow) << "the event sees the background already painted";
    EXPECT_FALSE(hasInk(screen, inside(1, 1), clBlue)) << "no text after a handled event";
    EXPECT_EQ(screen->GetPixel(r.Right, r.Top + 5), clSilver) << "the borders are still drawn";
    EXPECT_NE(screen->GetPixel(r.Left - 5, r.Top - 5), clBlue) << "the clip held";
}

TEST_F(CellPaintTest, UnhandledOnDrawCellStillPaintsTheText) {
    grid->Cells(1, 1)->SetText(u"WWWW");
    grid->OnDrawCell = [](TObject*, int, int, TCanvas*, const TRect&, bool&) {};
    paintCell(1, 1);
    EXPECT_TRUE(hasInk(screen, inside(1, 1), clWhite));
}

// ---- Selection and focus ----

TEST_F(CellPaintTest, SelectedCellsOfAnUnfocusedGridTakeTheGreyTint) {
    grid->SelectCells(0, 0, 1, 1);
    paintCell(1, 1);
    paintEmpty(0, 1, grid->Selected(0, 1));
    paintEmpty(2, 2, grid->Selected(2, 2));
    EXPECT_EQ(screenPixel(1, 1), TColor(0xD4D4D4));
    EXPECT_EQ(screenPixel(0, 1), TColor(0xD4D4D4));
    EXPECT_EQ(screenPixel(2, 2), clWhite) << "outside the selection";
}

TEST_F(CellPaintTest, EmptySlotTakesTheSelectedStateFromItsCaller) {
    paintEmpty(2, 2, true);
    EXPECT_EQ(screenPixel(2, 2), TColor(0xD4D4D4));
    paintEmpty(2, 2, false);
    EXPECT_EQ(screenPixel(2, 2), clWhite);
}

// The default focus colour is clHighlight, a system colour: its bytes are
// those of (10, 36, 106), so a selected range tints blue, not near-black.
TEST_F(CellPaintTest, FocusedSelectionTintsTowardsTheFocusColour) {
    grid->SetFocus();
    test::WindowsTest::Pump();
    ASSERT_TRUE(grid->IsSelectionActive());
    grid->SelectCells(0, 0, 1, 1);
    paintCell(1, 1);
    const TColor tint = screenPixel(1, 1);
    EXPECT_EQ(red(tint), 204);
    EXPECT_EQ(green(tint), 211);
    EXPECT_EQ(blue(tint), 228);
}

TEST_F(CellPaintTest, PrintingOnAnOutsideCanvasLeavesThePaperAndDrawsBlackLines) {
    grid->Cells(0, 0)->SetBackColor(clYellow);
    TImageCanvas paper(400, 300, clFuchsia);
    grid->DrawCell(&paper, grid->Cells(0, 0), 0, 0, true, false);
    const TRect r = outside(0, 0);
    EXPECT_EQ(paper.GetPixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), clFuchsia);
    EXPECT_EQ(paper.GetPixel(r.Right, r.Top + 5), clBlack);

    // Not printing: the same cell on the same image gets its colour.
    grid->DrawCell(&paper, grid->Cells(0, 0), 0, 0, false, false);
    EXPECT_EQ(paper.GetPixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), clYellow);
}

TEST_F(CellPaintTest, AnUpdateBatchStopsScreenPaintsButNotTheSelectionRepaint) {
    // (Outside a batch the setter itself repaints the cell.)
    grid->BeginUpdate();
    grid->Cells(0, 0)->SetBackColor(clYellow);
    paintCell(0, 0);
    EXPECT_EQ(screenPixel(0, 0), clWhite) << "DrawCell inside a batch";
    TImageCanvas image(400, 300);
    grid->DrawCell(&image, grid->Cells(0, 0), 0, 0, false, false);
    const TRect r = outside(0, 0);
    EXPECT_EQ(image.GetPixel(r.Left + 5, r.Top + 5), clYellow) << "another canvas still paints";
    grid->DrawFocusSelectCell(screen, grid->Cells(0, 0), true, 0, 0);
    // Yellow lightened over its midpoint with grey: (212, 212, 161).
    EXPECT_EQ(screenPixel(0, 0), TColor(0xA1D4D4)) << "the selection repaint, tinted";
    grid->DrawFocusSelectCell(screen, grid->Cells(0, 0), false, 0, 0);
    EXPECT_EQ(screenPixel(0, 0), clYellow);
    grid->EndUpdate();
}

// ---- Merges, empty slots ----

TEST_F(CellPaintTest, CoveredCellPaintsTheWholeAreaOfItsMaster) {
    grid->MergeCells(0, 0, 1, 1);
    grid->Cells(0, 0)->SetBackColor(clAqua);
    grid->DrawCell(screen, grid->Cells(1, 1), 0, 0, false, false);
    EXPECT_EQ(screenPixel(0, 0), clAqua);
    EXPECT_EQ(screenPixel(1, 1), clAqua);
    const TRect master = grid->GetCellRect(0, 0);
    // No grid line inside the area (between rows 0 and 1).
    EXPECT_EQ(screen->GetPixel(master.Left + 10, master.Bottom), clAqua);
}

TEST_F(CellPaintTest, EmptySlotTakesColourTextAndFormatFromItsColumn) {
    TKivColumn* column = grid->GetColumns(2);
    column->SetBackColor(clYellow);
    column->SetValueType(vtFloat);
    column->SetDigits(2);
    // The slot's text comes from OnGetText (no data set is bound).
    grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
        if (Col == 2) Text = Row == 0 ? u"5" : u"5.00";
    };
    paintEmpty(0, 2);
    const TRect r = inside(0, 2);
    EXPECT_EQ(screen->GetPixel(r.Left + 1, r.Top + 1), clYellow);
    // 5 as a float with 2 digits shows exactly like the text 5.00 as a string.
    column->SetValueType(vtString);
    paintEmpty(1, 2);
    column->SetValueType(vtFloat);
    EXPECT_TRUE(hasInk(screen, inside(0, 2), clYellow));
    EXPECT_EQ(pixelsOf(screen, inside(0, 2)), pixelsOf(screen, inside(1, 2)));
}

TEST_F(CellPaintTest, EmptyCurrencyColumnPrefixesItsSymbol) {
    grid->SetCurrencySymbol(u"$");
    TKivColumn* column = grid->GetColumns(1);
    column->SetValueType(vtCurrency);
    column->SetShowCurrencyLine(false);
    column->SetDigits(2);
    grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
        if (Col == 1) Text = Row == 0 ? u"12.5" : u"$12.50";
    };
    paintEmpty(0, 1);
    column->SetValueType(vtString);
    paintEmpty(1, 1);
    EXPECT_TRUE(hasInk(screen, inside(0, 1), clWhite));
    EXPECT_EQ(pixelsOf(screen, inside(0, 1)), pixelsOf(screen, inside(1, 1)));
}

TEST_F(CellPaintTest, EmptyHatchedSlotKeepsItsColourUnderBlackLines) {
    TKivColumn* column = grid->GetColumns(1);
    column->SetBackColor(clYellow);
    column->SetBrushStyle(bsDiagCross);
    paintEmpty(1, 1);
    const TRect r = inside(1, 1);
    int yellow = 0, black = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const TColor p = screen->GetPixel(x, y);
            yellow += p == clYellow;
            black += p == clBlack;
        }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(black, 0);
}

TEST_F(CellPaintTest, AlwaysShownButtonOnAnEmptyComboSlot) {
    grid->GetColumns(1)->SetCellType(ctCombo);
    paintEmpty(1, 1);
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_EQ(screen->GetPixel(r.Right - 8, r.Top + 3), clWhite) << "no button without the option";
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoAlwaysShowButton));
    paintEmpty(1, 1);
    EXPECT_NE(screen->GetPixel(r.Right - 8, r.Top + 3), clWhite);
    EXPECT_EQ(screen->GetPixel(r.Left + 8, r.Top + 3), clWhite) << "the button sits at the right";
}

TEST_F(CellPaintTest, HintMarkOnScreenWithTheOption) {
    grid->Cells(0, 0)->SetHint(u"note");
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoShowHintSymbol));
    paintCell(0, 0);
    const TRect r = grid->GetCellRect(0, 0);
    EXPECT_EQ(screen->GetPixel(r.Right - 2, r.Top + 2), clRed);
    grid->SetOptions(options.Exclude(kgoShowHintSymbol));
    paintCell(0, 0);
    EXPECT_EQ(screen->GetPixel(r.Right - 2, r.Top + 2), clWhite);
}

// ---- Bias line ----

TEST_F(CellPaintTest, SideTextsShowTheBiasLineInsteadOfTheMainText) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(u"MMMMMMMM");
    const TRect r = grid->GetCellRect(1, 1);
    paintCell(1, 1);
    EXPECT_TRUE(hasInk(screen, Rect(r.Left + 30, r.Top + 1, r.Left + 70, r.Bottom), clWhite));
    cell->SetLeftText(u"a");
    paintCell(1, 1);
    // bdDown: from one pixel inside the top-left corner towards the bottom right.
    EXPECT_EQ(screen->GetPixel(r.Left + 1, r.Top + 1), clBlack);
    EXPECT_EQ(screen->GetPixel(r.Right - 2, r.Bottom - 3), clBlack);
    EXPECT_EQ(screen->GetPixel(r.Left + 50, r.Bottom - 5), clWhite) << "no main text";
}

// The focus cell of a focused grid without a range: the focus colour itself
// (clHighlight's real bytes) under white text; unfocused, the grey tint.
TEST_F(CellPaintTest, FocusCellTakesTheFocusColourAndWhiteText) {
    grid->SelectCells(1, 1, 1, 1);
    grid->ClearSelection();
    ASSERT_EQ(grid->GetRealRow(), 1);
    ASSERT_EQ(grid->GetRealCol(), 1);
    paintCell(1, 1);
    EXPECT_EQ(screenPixel(1, 1), TColor(0xD4D4D4)) << "not focused";

    grid->SetFocus();
    test::WindowsTest::Pump();
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(u"WWWW");
    cell->SetCellType(ctHyperLink);
    paintCell(1, 1);
    const TRect r = inside(1, 1);
    const TColor focus = RGB(10, 36, 106);
    EXPECT_EQ(screen->GetPixel(r.Left + 2, r.Bottom - 2), focus);
    const TRect ink = inkBox(screen, Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), focus);
    ASSERT_GT(ink.Right, 0);
    bool white = false, blueText = false;
    for (int y = ink.Top; y < ink.Bottom; ++y)
        for (int x = ink.Left; x < ink.Right; ++x) {
            const TColor p = screen->GetPixel(x, y);
            // Glyphs sit at fractional positions, so their strokes rarely
            // cover a whole pixel: the ink is white where a pixel is nearly so.
            white = white || (GetRValue(p) >= 0xF8 && GetGValue(p) >= 0xF8 && GetBValue(p) >= 0xF8);
            blueText = blueText || p == TColor(0xFF0000);
        }
    EXPECT_TRUE(white) << "a hyperlink focus cell of a focused grid is white";
    EXPECT_FALSE(blueText);
}

// ---- Empty slots: display form and automatic height ----

struct FormatCase {
    const char* name;
    TValueType type;
    int digits;
    bool separators;
    int recordDigits;  // -1: not assigned
    const char16_t* text;
    const char16_t* expected;
};

class EmptySlotFormat : public CellPaintTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(EmptySlotFormat, FollowsTheColumnAndTheRecord) {
    const FormatCase& c = GetParam();
    TKivColumn* column = grid->GetColumns(1);
    column->SetValueType(c.type);
    column->SetDigits(c.digits);
    column->SetThousandSeparators(c.separators);
    TCellData data;
    if (c.recordDigits >= 0) data.SetDigits(c.recordDigits);
    WideString text = c.text;
    grid->AddEmptyCellThousandSept(2, 1, false, text, column, &data);
    EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptySlotFormat,
    ::testing::Values(FormatCase{"fixed_decimals", vtFloat, 2, false, -1, u"1234.5", u"1234.50"},
                      FormatCase{"separators", vtFloat, 2, true, -1, u"1234.5", u"1,234.50"},
                      FormatCase{"record_digits_win", vtFloat, 2, true, 1, u"1234.56", u"1,234.6"},
                      FormatCase{"percent", vtPercent, 2, false, -1, u"0.125", u"13%"},
                      FormatCase{"string_untouched", vtString, 2, true, -1, u"1234.5", u"1234.5"},
                      FormatCase{"empty_stays_empty", vtFloat, 2, false, -1, u"", u""},
                      FormatCase{"money_words", vtChineseShortCurr, 2, false, -1, u"12", u"壹拾贰元整"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellPaintTest, EmptySlotPasswordMasksEveryCharacter) {
    TKivColumn* column = grid->GetColumns(1);
    WideString text = u"abc";
    grid->AddEmptyCellPassWord(column, text);
    EXPECT_EQ(Utf16ToUtf8(text), "abc") << "no password character";
    column->SetPasswordChar('*');
    grid->AddEmptyCellPassWord(column, text);
    EXPECT_EQ(Utf16ToUtf8(text), "***");
}

// A wrapped empty slot of an automatic-height column sets its row's height
// and stops the pass; the repaint in the new height draws and goes on.
TEST_F(CellPaintTest, EmptyAutoHeightSlotGrowsItsRowThenDraws) {
    grid->GetColumns(1)->SetAutoHeight(true);
    grid->OnGetText = [](TObject*, int, int Col, WideString& Text) {
        if (Col == 1) Text = u"one\r\ntwo\r\nthree\r\nfour";
    };
    const int before = grid->GetRowHeight(1);
    EXPECT_TRUE(grid->DrawEmptyCell(screen, 1, 1, 0, 0, false, false));
    EXPECT_GT(grid->GetRowHeight(1), before);
    EXPECT_FALSE(grid->DrawEmptyCell(screen, 1, 1, 0, 0, false, false));
    EXPECT_TRUE(hasInk(screen, inside(1, 1), clWhite));
    // On another canvas the height is never changed.
    grid->SetRowHeight(1, before);
    TImageCanvas image(400, 300);
    EXPECT_FALSE(grid->DrawEmptyCell(&image, 1, 1, 0, 0, false, false));
    EXPECT_EQ(grid->GetRowHeight(1), before);
}

// ---- Turned text, currency columns, check boxes ----

TEST_F(CellPaintTest, FontAngleTurnsTheTextAndAFullTurnDoesNot) {
    // Tall enough for the turned text, inside the grid's window.
    grid->SetRowHeight(1, 60);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(u"WWWW");
    cell->SetWordWrap(true);  // a turned text never takes the wrapped path
    struct Case {
        const char* name;
        int angle;
        bool tall;
    };
    for (const Case& c : {Case{"flat", 0, false}, Case{"full turn", 360, false}, Case{"quarter", 90, true}}) {
        SCOPED_TRACE(c.name);
        cell->SetFontAngle(c.angle);
        paintCell(1, 1);
        const TRect ink = inkBox(screen, inside(1, 1), clWhite);
        ASSERT_GT(ink.Right, 0);
        EXPECT_EQ(ink.Bottom - ink.Top > ink.Right - ink.Left, c.tall);
    }
}

TEST_F(CellPaintTest, CurrencyLinesRuleTheCellInsteadOfTheSymbol) {
    grid->SetCurrencySymbol(u"$");
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetValueType(vtCurrency);
    cell->SetShowCurrencyLine(true);
    cell->SetText(u"12.5");
    paintCell(1, 1);
    // The rule left of the decimals takes the decimal separator colour.
    const TRect r = inside(1, 1);
    bool decimalRule = false;
    for (int x = r.Left; x < r.Right; ++x)
        decimalRule = decimalRule || screen->GetPixel(x, r.Top + 3) == clRed;
    EXPECT_TRUE(decimalRule);
}

TEST_F(CellPaintTest, EmptyCheckBoxColumnShowsAnUncheckedBox) {
    grid->GetColumns(1)->SetCellType(ctCheckBox);
    TRect checkRect;
    bool consumed = true;
    TImageCanvas image(400, 300);
    const TRect cell = outside(1, 1);
    EXPECT_EQ(grid->DrawEmptyCellGraphic(&image, 1, 1, cell, consumed, checkRect), ctCheckBox);
    EXPECT_FALSE(consumed);
    // Centred by default, 11 x 11, relative to the cell's top-left.
    EXPECT_EQ(checkRect.Right, 11);
    EXPECT_EQ(checkRect.Bottom, 11);
    const int x = cell.Left + checkRect.Left, y = cell.Top + checkRect.Top;
    EXPECT_TRUE(hasInk(&image, Rect(x, y, x + 11, y + 11), clWhite));
    EXPECT_FALSE(hasInk(&image, Rect(x + 4, y + 4, x + 7, y + 7), clWhite)) << "not checked";
}

TEST_F(CellPaintTest, RaisedCellHasAnEdgeInsteadOfBordersUnlessTheRecordSaysFlat) {
    grid->Cells(1, 1)->SetCtl3D(true);
    paintCell(1, 1);
    const TRect r = grid->GetCellRect(1, 1);
    EXPECT_EQ(screen->GetPixel(r.Left, r.Top + 5), clWhite);
    EXPECT_EQ(screen->GetPixel(r.Right, r.Top + 5), TColor(0x808080));
    // Flat, and without the white and grey frames the raised state set.
    grid->OnGetCellData = [](TObject*, int, int, TCellData* Data) {
        Data->SetCtl3D(false);
        Data->SetLeftFrame(false);
        Data->SetRightFrame(false);
    };
    paintCell(1, 1);
    EXPECT_EQ(screen->GetPixel(r.Left, r.Top + 5), clSilver);
    EXPECT_EQ(screen->GetPixel(r.Right, r.Top + 5), clSilver);
}

}  // namespace
}  // namespace kiv
