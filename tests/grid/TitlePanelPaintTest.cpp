// Painting of the title bands: pixel probes of spreadsheet and plain grids
// as they show on a form (letters, captions, row numbers, the small column
// numbers, whole-row and whole-column highlights, the corner, sort arrows,
// filter buttons and their pressed form, pressed title frames, the band past
// the last column and row, frozen titles under scrolling), the invoice and
// empty-sheet cases, the emphasis mark, the repaint of sorting and the
// package glyphs the bands draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "model/KivColumn.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/graphics/PixelTestUtil.h"

namespace kiv {
namespace {

constexpr int kTitleRowHeight = 20;
constexpr int kTitleColWidth = 60;
constexpr int kTitleWidth = 40;   // the grid's default title sizes
constexpr int kTitleHeight = 20;  //
constexpr TColor kSelectedFill = static_cast<TColor>(0x2D4249);

bool dark(TColor C) { return (C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF) < 3 * 100; }
bool light(TColor C) { return (C & 0xFF) > 200 && ((C >> 8) & 0xFF) > 200 && ((C >> 16) & 0xFF) > 200; }

// A picture of a window as it shows (children composed in), read in the
// window's client coordinates.
class Shot {
public:
    explicit Shot(HWND Window) : FSurface(RenderWindow(Window)) {
        TRect frame;
        GetWindowRect(Window, frame);
        TPoint origin{0, 0};
        ClientToScreen(Window, origin);
        FClient = TPoint{origin.X - frame.Left, origin.Y - frame.Top};
    }
    TColor at(int X, int Y) const { return test::SurfacePixel(FSurface.get(), X + FClient.X, Y + FClient.Y); }
    // Bounding box of the pixels inside Area for which Ink answers true;
    // empty when there are none.
    template <class Pred>
    TRect inkBox(const TRect& Area, Pred Ink) const {
        TRect box{Area.Right, Area.Bottom, Area.Left, Area.Top};
        for (int y = Area.Top; y < Area.Bottom; ++y)
            for (int x = Area.Left; x < Area.Right; ++x)
                if (Ink(at(x, y))) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box.Left < box.Right ? box : TRect{};
    }
    int count(const TRect& Area, TColor Colour) const {
        int n = 0;
        for (int y = Area.Top; y < Area.Bottom; ++y)
            for (int x = Area.Left; x < Area.Right; ++x) n += at(x, y) == Colour;
        return n;
    }

private:
    SurfacePtr FSurface;
    TPoint FClient;
};

class TitlePanelPaintTest : public test::GridTest<> {
protected:
    TitlePanelPaintTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override { grid->SetBounds(0, 0, 500, 300); }

    void sheet(TGridType Type, int Rows, int Cols, std::initializer_list<TKivGridOption> On = {},
               std::initializer_list<TKivGridOption> Off = {}) {
        grid->SetGridType(Type);
        grid->SetDefaultRowHeight(kTitleRowHeight);
        grid->SetDefaultColWidth(kTitleColWidth);
        grid->SetCols(Cols);
        grid->SetRows(Rows);
        options(On, Off);
        Pump();
    }
    void options(std::initializer_list<TKivGridOption> On, std::initializer_list<TKivGridOption> Off = {}) {
        TKivGridOptions o = grid->GetOptions();
        for (TKivGridOption option : On) o.Include(option);
        for (TKivGridOption option : Off) o.Exclude(option);
        grid->SetOptions(o);
    }
    TInnerPanel* cols() const { return grid->GetColTitlePanel(); }
    TInnerPanel* rows() const { return grid->GetRowTitlePanel(); }
    // Repaints the bands (the panels' own Paint) and the grid, and takes the
    // picture of the grid.
    Shot repaint() {
        cols()->Invalidate();
        rows()->Invalidate();
        grid->Invalidate();
        Pump();
        return Shot(grid->GetHandle());
    }
    // A column's title in grid client coordinates (the column-title panel
    // sits at the grid's client origin).
    TRect colTitle(int Col) const { return cols()->ColTitleRect(Col); }
    // Where a column's filter button glyph starts.
    TPoint filterGlyph(int Col) const {
        const TRect r = colTitle(Col);
        return TPoint{r.Right - 3 - 15, r.Bottom - 3 - 12};
    }
    TColor titleColour() const { return ColorToRGB(grid->GetTitleColor()); }
};

// ---- Letters, captions and numbers ----

// Spreadsheet titles show the letters centred; with kgoShowColIndex the
// letters sit at the bottom and the 1-based number at the top-left.
TEST_F(TitlePanelPaintTest, LettersCentredOrLoweredUnderTheColumnNumber) {
    sheet(gtExcel, 5, 4, {}, {kgoShowColIndex});
    const TRect c = grid->GetCellRect(0, 1);
    const TRect letterArea{c.Left + 15, 1, c.Right - 15, kTitleHeight};
    const TRect numberArea{c.Left + 1, 0, c.Left + 12, 10};

    Shot plain = repaint();
    const TRect letter = plain.inkBox(letterArea, dark);
    ASSERT_FALSE(letter.IsEmpty());
    EXPECT_NEAR((letter.Left + letter.Right) / 2.0, (c.Left + 1 + c.Right) / 2.0, 1.5);
    EXPECT_NEAR((letter.Top + letter.Bottom) / 2.0, kTitleHeight / 2.0, 2.0);
    EXPECT_TRUE(plain.inkBox(numberArea, dark).IsEmpty()) << "no column number without the option";

    options({kgoShowColIndex});
    Shot numbered = repaint();
    const TRect lowered = numbered.inkBox(letterArea, dark);
    ASSERT_FALSE(lowered.IsEmpty());
    EXPECT_GT(lowered.Bottom, letter.Bottom) << "letters move to the bottom";
    EXPECT_GE(lowered.Bottom, kTitleHeight - 5);
    const TRect number = numbered.inkBox(numberArea, dark);
    ASSERT_FALSE(number.IsEmpty()) << "the small number is written at the top-left";
    EXPECT_LE(number.Top, 3);
    EXPECT_LT(number.Bottom, lowered.Top + 4);
}

// Plain grids show the column title's caption with its own alignment.
TEST_F(TitlePanelPaintTest, CaptionsFollowTheirAlignment) {
    struct Case {
        const char* name;
        TAlignment alignment;
    };
    const Case cases[] = {{"left", taLeftJustify}, {"centre", taCenter}, {"right", taRightJustify}};
    sheet(gtGrid, 5, 4);
    const TRect r = colTitle(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivColumnTitle* title = grid->GetColumns(1)->GetTitle();
        title->SetCaption(u"Wx");
        title->SetAlignment(c.alignment);
        Shot shot = repaint();
        const TRect ink = shot.inkBox(TRect{r.Left + 1, 1, r.Right - 1, r.Bottom - 1}, dark);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, kTitleHeight / 2.0, 2.0);
        switch (c.alignment) {
            case taLeftJustify:
                EXPECT_NEAR(ink.Left, r.Left + 2, 1);
                break;
            case taRightJustify:
                EXPECT_NEAR(ink.Right, r.Right - 2, 1);
                break;
            case taCenter:
                EXPECT_NEAR((ink.Left + ink.Right) / 2.0, (r.Left + r.Right) / 2.0, 1.5);
                break;
        }
    }
}

// Row titles show their 1-based numbers centred in the row.
TEST_F(TitlePanelPaintTest, RowTitlesShowTheirNumbers) {
    sheet(gtExcel, 12, 3);
    Shot shot = repaint();
    const TRect first = grid->GetCellRect(0, 0), tenth = grid->GetCellRect(9, 0);
    const TRect one = shot.inkBox(TRect{1, first.Top + 1, kTitleWidth, first.Bottom}, dark);
    const TRect ten = shot.inkBox(TRect{1, tenth.Top + 1, kTitleWidth, tenth.Bottom}, dark);
    ASSERT_FALSE(one.IsEmpty());
    ASSERT_FALSE(ten.IsEmpty());
    EXPECT_NEAR((one.Left + one.Right) / 2.0, kTitleWidth / 2.0, 1.5);
    EXPECT_NEAR((one.Top + one.Bottom) / 2.0, (first.Top + first.Bottom) / 2.0, 2.0);
    EXPECT_GT(ten.Right - ten.Left, one.Right - one.Left) << "two digits are wider than one";
    EXPECT_EQ(shot.at(kTitleWidth / 2, first.Top + 3), titleColour());
}

// ---- Highlights ----

// A wholly selected column: dark fill, white letters and a white right edge;
// only with kgoAutoSelectCol.
TEST_F(TitlePanelPaintTest, WholeSelectedColumnIsDarkWithWhiteTextAndEdge) {
    struct Case {
        const char* name;
        bool option;
    };
    for (const Case& c : {Case{"auto-select columns", true}, Case{"without the option", false}}) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 6, 4);
        if (c.option)
            options({kgoAutoSelectCol});
        else
            options({}, {kgoAutoSelectCol});
        grid->SelectCells(0, 2, 5, 2);
        Shot shot = repaint();
        const TRect r = colTitle(2), other = colTitle(1);
        const TRect letters{r.Left + 10, 1, r.Right - 10, r.Bottom};
        if (c.option) {
            EXPECT_EQ(shot.at(r.Left + 20, 2), kSelectedFill);
            EXPECT_EQ(shot.at(r.Right, 10), clWhite);
            EXPECT_FALSE(shot.inkBox(letters, light).IsEmpty()) << "white letters";
        } else {
            EXPECT_EQ(shot.at(r.Left + 20, 2), titleColour());
        }
        EXPECT_EQ(shot.at(other.Left + 20, 2), titleColour());
        EXPECT_FALSE(shot.inkBox(TRect{other.Left + 10, 1, other.Right - 10, other.Bottom}, dark).IsEmpty());
    }
}

// A wholly selected row: dark fill, white number, white bottom edge, black
// right edge.
TEST_F(TitlePanelPaintTest, WholeSelectedRowIsDarkWithWhiteBottomEdge) {
    sheet(gtExcel, 8, 4, {kgoAutoSelectRow});
    grid->SelectCells(3, 0, 3, 3);
    Shot shot = repaint();
    const TRect c = grid->GetCellRect(3, 0);  // the row title spans c.Top + 1 .. c.Bottom
    EXPECT_EQ(shot.at(3, c.Top + 3), kSelectedFill);
    EXPECT_EQ(shot.at(kTitleWidth / 2, c.Bottom), clWhite);
    EXPECT_EQ(shot.at(kTitleWidth, c.Top + 5), clBlack);
    EXPECT_FALSE(shot.inkBox(TRect{10, c.Top + 2, kTitleWidth - 10, c.Bottom - 1}, light).IsEmpty());
    EXPECT_EQ(shot.at(3, c.Top - 5), titleColour()) << "the row above stays plain";
}

// Selecting everything darkens the corner, with a white line under it.
TEST_F(TitlePanelPaintTest, WholeGridSelectedDarkensTheCorner) {
    sheet(gtExcel, 5, 3, {kgoAutoSelectCol, kgoAutoSelectRow});
    Shot before = repaint();
    EXPECT_EQ(before.at(5, 5), titleColour());
    grid->SelectCells(0, 0, 4, 2);
    Shot shot = repaint();
    EXPECT_EQ(shot.at(5, 5), kSelectedFill);
    EXPECT_EQ(shot.at(kTitleWidth / 2, kTitleHeight), clWhite);
    EXPECT_EQ(shot.at(colTitle(1).Left + 20, 2), kSelectedFill);
    EXPECT_EQ(shot.at(3, grid->GetCellRect(2, 0).Top + 3), kSelectedFill);
}

// ---- Sort arrows and filter buttons ----

// The sorted column shows the up arrow when ascending, the down arrow when
// descending, at its right end; sorting another column moves the arrow.
TEST_F(TitlePanelPaintTest, SortArrowMarksTheSortedColumn) {
    sheet(gtExcel, 5, 4, {kgoSorting}, {kgoShowFilter});
    // The arrow glyph's narrow row (2) and wide row (6), from its origin.
    const auto arrowAt = [&](const Shot& S, int Col, int GlyphRow) {
        const TRect r = colTitle(Col);
        return S.at(r.Right - 13 + 1, r.Bottom - 12 + GlyphRow) == clGray;
    };
    grid->Sort(1, true);
    Shot up = repaint();
    EXPECT_EQ(grid->GetSortingColIndex(), 1);
    EXPECT_TRUE(arrowAt(up, 1, 6));
    EXPECT_FALSE(arrowAt(up, 1, 2));
    EXPECT_FALSE(arrowAt(up, 2, 6));

    grid->Sort(1, false);
    Shot down = repaint();
    EXPECT_FALSE(grid->GetSortingColASC());
    EXPECT_TRUE(arrowAt(down, 1, 2));
    EXPECT_FALSE(arrowAt(down, 1, 6));

    grid->Sort(2, true);
    Shot moved = repaint();
    EXPECT_FALSE(arrowAt(moved, 1, 2) || arrowAt(moved, 1, 6)) << "the old column loses its arrow";
    EXPECT_TRUE(arrowAt(moved, 2, 6));

    options({}, {kgoSorting});
    Shot off = repaint();
    EXPECT_FALSE(arrowAt(off, 2, 6)) << "no arrow without kgoSorting";
}

// SortCol ignores columns outside the sheet and repaints the titles that
// change in the column-title panel only.
TEST_F(TitlePanelPaintTest, SortColRepaintsOldAndNewTitles) {
    sheet(gtExcel, 5, 4, {kgoSorting});
    Pump();
    cols()->SortCol(7, true);
    cols()->SortCol(-1, false);
    EXPECT_EQ(grid->GetSortingColIndex(), -1);
    TRect dirty;
    EXPECT_FALSE(GetUpdateRect(cols()->GetHandle(), dirty, false));

    cols()->SortCol(1, true);
    ASSERT_TRUE(GetUpdateRect(cols()->GetHandle(), dirty, false));
    EXPECT_LE(dirty.Left, colTitle(1).Left);
    EXPECT_GE(dirty.Right, colTitle(1).Right);
    Pump();
    cols()->SortCol(3, false);
    ASSERT_TRUE(GetUpdateRect(cols()->GetHandle(), dirty, false));
    EXPECT_LE(dirty.Left, colTitle(1).Left) << "the old column's title is repainted";
    EXPECT_GE(dirty.Right, colTitle(3).Right);
    EXPECT_EQ(grid->GetSortingColIndex(), 3);
    EXPECT_FALSE(grid->GetSortingColASC());
}

// The filter button: a black triangle on a plain column, a blue funnel on a
// column with an active filter; the sort arrow then moves to the left end.
TEST_F(TitlePanelPaintTest, FilterButtonShowsWhetherTheColumnFilters) {
    sheet(gtExcel, 5, 4, {kgoShowFilter, kgoSorting});
    grid->GetColumns(2)->SetFilterType(TFilterType::ftCustom);
    grid->Sort(2, true);
    Shot shot = repaint();
    const TPoint plain = filterGlyph(1), filtered = filterGlyph(2);
    EXPECT_EQ(shot.at(plain.X + 8, plain.Y + 4), clBlack) << "triangle";
    EXPECT_NE(shot.at(plain.X + 8, plain.Y + 7), clBlue);
    EXPECT_EQ(shot.at(filtered.X + 8, filtered.Y + 7), clBlue) << "funnel";
    EXPECT_EQ(shot.at(plain.X + 1, plain.Y + 5), titleColour()) << "the key colour is transparent";
    const TRect r = colTitle(2);
    EXPECT_EQ(shot.at(r.Left + 3 + 1, r.Bottom - 12 + 6), clGray) << "sort arrow at the left end";

    options({}, {kgoShowFilter});
    Shot off = repaint();
    EXPECT_EQ(off.at(plain.X + 8, plain.Y + 4), titleColour());
}

// Mended: only the held filter button draws pressed, not every column's.
TEST_F(TitlePanelPaintTest, OnlyThePressedFilterButtonDrawsPressed) {
    struct Case {
        const char* name;
        bool gridOnly;  // the grid's own repaint rather than the panel's
    };
    for (const Case& c : {Case{"panel repaint", false}, Case{"grid repaint", true}}) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 5, 4, {kgoShowFilter});
        grid->GetColumns(2)->SetFilterType(TFilterType::ftTop10);
        const TPoint button = filterGlyph(1);
        TestInput::MouseDown(cols()->GetHandle(), TPoint{button.X + 8, button.Y + 6});
        ASSERT_TRUE(cols()->GetFilterPressed());
        ASSERT_EQ(cols()->GetFilterCol(), 1);
        if (c.gridOnly) {
            ValidateRect(cols()->GetHandle(), nullptr);
            grid->Invalidate();
            UpdateWindow(grid->GetHandle());
        } else {
            cols()->Invalidate();
            Pump();
        }
        Shot shot(grid->GetHandle());
        // Glyph pixel (4, 1): grey in the sunken forms, silver in the raised.
        for (int col = 0; col < 4; ++col) {
            const TPoint g = filterGlyph(col);
            EXPECT_EQ(shot.at(g.X + 4, g.Y + 1), col == 1 ? clGray : clSilver) << "column " << col;
        }
        EXPECT_EQ(shot.at(filterGlyph(2).X + 8, filterGlyph(2).Y + 7), clBlue);
        TestInput::MouseUp(cols()->GetHandle(), TPoint{button.X + 8, button.Y + 6}, mbRight);
    }
}

// ---- Pressed title frames ----

// A held title keeps its pressed frame when the band repaints: black on
// the focus column (row), a wide grey edge elsewhere, white on the far edges.
TEST_F(TitlePanelPaintTest, HeldTitleKeepsItsPressedFrame) {
    struct Case {
        const char* name;
        bool column;
        bool focus;
    };
    const Case cases[] = {{"column, focus column", true, true},
                          {"column, other column", true, false},
                          {"row, focus row", false, true},
                          {"row, other row", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 6, 4, {},
              {kgoAutoSelectCol, kgoAutoSelectRow, kgoColSizing, kgoRowSizing, kgoColMoving, kgoRowMoving});
        grid->SelectCells(2, 2, 2, 2);
        const int held = c.focus ? 2 : 1;
        TInnerPanel* panel = c.column ? cols() : rows();
        const TRect r = c.column ? panel->ColTitleRect(held) : panel->RowTitleRect(held);
        TestInput::MouseDown(panel->GetHandle(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        ASSERT_TRUE(panel->GetButtonDown());
        panel->Invalidate();
        Pump();
        // Panel pixels, read from the panel's own window.
        const auto px = [&](int X, int Y) { return RenderedPixel(panel->GetHandle(), X, Y); };
        const std::uint32_t grey = 0x808080, black = 0, white = 0xFFFFFF;
        EXPECT_EQ(px(r.Left, (r.Top + r.Bottom) / 2), c.focus ? black : grey) << "left edge";
        EXPECT_EQ(px((r.Left + r.Right) / 2, r.Top), c.focus ? black : grey) << "top edge";
        EXPECT_EQ(px(r.Right, (r.Top + r.Bottom) / 2), white) << "right edge";
        EXPECT_EQ(px((r.Left + r.Right) / 2, r.Bottom), white) << "bottom edge";
        TestInput::MouseUp(panel->GetHandle(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2},
                           mbRight);
    }
}

// ---- The band past the sheet ----

// Right of the last column and below the last row the bands show BackColor,
// or the OnDrawTitle backdrop over it.
TEST_F(TitlePanelPaintTest, BandPastTheLastColumnAndRowShowsBackColor) {
    struct Case {
        const char* name;
        bool backdrop;
        TColor expected;
    };
    for (const Case& c : {Case{"BackColor", false, clOlive}, Case{"OnDrawTitle backdrop", true, clLime}}) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 4, 3);
        grid->SetBackColor(clOlive);
        if (c.backdrop)
            grid->OnDrawTitle = [](TObject*, TCanvas* Canvas, const TRect& R) {
                Canvas->GetBrush()->SetColor(clLime);
                Canvas->FillRect(R);
            };
        Shot shot = repaint();
        const TRect last = grid->GetCellRect(3, 2);
        EXPECT_EQ(shot.at(last.Right + 5, 10), c.expected);
        EXPECT_EQ(shot.at(grid->GetClientWidth() - 2, 10), c.expected);
        EXPECT_EQ(shot.at(10, last.Bottom + 5), c.expected);
        EXPECT_EQ(shot.at(last.Right, 10), ColorToRGB(grid->GetTitleLineColor())) << "last column's edge";
        EXPECT_EQ(shot.at(10, last.Bottom), ColorToRGB(grid->GetTitleLineColor())) << "last row's edge";
        EXPECT_EQ(shot.at(last.Left + 20, 2), c.backdrop ? clLime : titleColour());
    }
}

// ---- Frozen titles ----

// Frozen titles stay in place when the sheet scrolls, and the scrolled
// titles show beside them, whether a band repaints alone (its own clip for
// the frozen and the scrolling part) or along with the grid.
TEST_F(TitlePanelPaintTest, FrozenTitlesStayWhenScrolled) {
    struct Case {
        const char* name;
        bool gridOnly;
    };
    for (const Case& c : {Case{"panel repaint", false}, Case{"grid repaint", true}}) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 40, 20, {kgoAutoSelectRow});
        grid->SetFixColCount(1);
        grid->SetFixRowCount(1);
        Pump();
        for (int step = 0; step < 3; ++step) {
            SendMessage(grid->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
            SendMessage(grid->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
        }
        Pump();
        const int leftCol = grid->GetLeftCol(), topRow = grid->GetTopRow();
        ASSERT_GT(leftCol, 1);
        ASSERT_GT(topRow, 1);
        grid->GetColumns(0)->GetTitle()->SetColor(clYellow);
        grid->GetColumns(leftCol)->GetTitle()->SetColor(clAqua);
        grid->SelectCells(0, 0, 0, 19);  // the frozen row's title dark
        Pump();
        // Spoil both band images, then repaint.
        for (TInnerPanel* panel : {cols(), rows()}) {
            panel->GetCanvas()->GetBrush()->SetColor(clFuchsia);
            panel->GetCanvas()->FillRect(TRect{0, 0, panel->GetWidth(), panel->GetHeight()});
        }
        if (c.gridOnly) {
            grid->Invalidate();
            ValidateRect(cols()->GetHandle(), nullptr);
            ValidateRect(rows()->GetHandle(), nullptr);
            UpdateWindow(grid->GetHandle());
        } else {
            cols()->Invalidate();
            rows()->Invalidate();
            Pump();
        }
        Shot shot(grid->GetHandle());
        const TRect frozen = grid->GetCellRect(0, 0), scrolledCol = grid->GetCellRect(0, leftCol),
                    scrolledRow = grid->GetCellRect(topRow, 0);
        EXPECT_EQ(scrolledCol.Left, frozen.Right);
        EXPECT_EQ(scrolledRow.Top, frozen.Bottom);
        EXPECT_EQ(shot.at(frozen.Left + 20, 2), clYellow);
        EXPECT_EQ(shot.at(frozen.Right - 2, 2), clYellow);
        EXPECT_EQ(shot.at(frozen.Right, 5), ColorToRGB(grid->GetTitleLineColor()));
        EXPECT_EQ(shot.at(scrolledCol.Left + 20, 2), clAqua) << "the first scrolled title beside it";
        EXPECT_EQ(shot.at(scrolledCol.Right + 20, 2), titleColour());
        EXPECT_EQ(shot.at(5, frozen.Top + 3), kSelectedFill);
        EXPECT_EQ(shot.at(5, frozen.Bottom - 2), kSelectedFill);
        EXPECT_EQ(shot.at(5, scrolledRow.Top + 3), titleColour());
        EXPECT_FALSE(
            shot.inkBox(TRect{1, scrolledRow.Top + 1, kTitleWidth, scrolledRow.Bottom}, dark).IsEmpty());
        EXPECT_EQ(shot.count(TRect{0, 0, grid->GetClientWidth(), kTitleHeight}, clFuchsia), 0);
        EXPECT_EQ(shot.count(TRect{0, kTitleHeight, kTitleWidth, grid->GetClientHeight()}, clFuchsia), 0);
    }
}

// ---- Invoice grids and empty sheets ----

// Invoice grids keep both bands zero-wide: nothing shows of them.
TEST_F(TitlePanelPaintTest, InvoiceGridShowsNoBands) {
    sheet(gtExcel, 5, 4);
    EXPECT_GT(cols()->GetWidth(), 0);
    grid->SetGridType(gtInvoice);
    Pump();
    EXPECT_EQ(cols()->GetWidth(), 0);
    EXPECT_EQ(rows()->GetWidth(), 0);
    cols()->DrawTopCell(0);
    rows()->DrawLeftCell(0);
    cols()->PaintNow();
    rows()->PaintNow();
    Shot shot(grid->GetHandle());
    EXPECT_NE(shot.at(5, 5), titleColour());
    EXPECT_NE(shot.at(5, 30), titleColour());
    EXPECT_FALSE(cols()->BoldText(0, 0, 2));
}

// A sheet without rows or columns: each band is one BackColor fill, or the
// OnDrawTitle backdrop.
TEST_F(TitlePanelPaintTest, EmptySheetBandsAreOneFill) {
    struct Case {
        const char* name;
        int rows, cols;
        bool backdrop;
        TColor expected;
    };
    const Case cases[] = {{"no rows", 0, 3, false, clOlive},
                          {"no columns", 3, 0, false, clOlive},
                          {"no rows, backdrop", 0, 3, true, clLime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        sheet(gtExcel, 3, 3);
        grid->SetBackColor(clOlive);
        grid->SetRows(c.rows);
        grid->SetCols(c.cols);
        if (c.backdrop)
            grid->OnDrawTitle = [](TObject*, TCanvas* Canvas, const TRect& R) {
                Canvas->GetBrush()->SetColor(clLime);
                Canvas->FillRect(R);
            };
        Shot shot = repaint();
        EXPECT_EQ(shot.at(5, 5), c.expected) << "corner";
        EXPECT_EQ(shot.at(kTitleWidth + 30, 10), c.expected) << "column band";
        EXPECT_EQ(shot.at(10, kTitleHeight + 30), c.expected) << "row band";
    }
}

// ---- Reaching the windows ----

// What the grid's paint draws on the bands lands in the panel windows, and
// a picture of the form shows it.
TEST_F(TitlePanelPaintTest, GridPaintReachesThePanelWindowsAndTheFormPicture) {
    sheet(gtExcel, 5, 4);
    Pump();
    // Spoil both panel images without invalidating them.
    for (TInnerPanel* panel : {cols(), rows()}) {
        panel->GetCanvas()->GetBrush()->SetColor(clFuchsia);
        panel->GetCanvas()->FillRect(TRect{0, 0, panel->GetWidth(), panel->GetHeight()});
        ValidateRect(panel->GetHandle(), nullptr);
    }
    ASSERT_EQ(RenderedPixel(cols()->GetHandle(), colTitle(1).Left + 20, 2), 0xFF00FFu);
    grid->Invalidate();
    UpdateWindow(grid->GetHandle());
    EXPECT_EQ(RenderedPixel(cols()->GetHandle(), colTitle(1).Left + 20, 2), 0xD4D0C8u);
    EXPECT_EQ(RenderedPixel(rows()->GetHandle(), 3, 5), 0xD4D0C8u);

    const std::string path = ::testing::TempDir() + "titlepanel-form.png";
    ASSERT_TRUE(TestInput::SaveWindowPng(form->GetHandle(), path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    std::remove(path.c_str());
    Shot formShot(form->GetHandle());
    const TPoint at = form->ScreenToClient(grid->ClientToScreen(TPoint{colTitle(1).Left + 20, 2}));
    EXPECT_EQ(formShot.at(at.X, at.Y), titleColour());
    const TPoint letterAt = form->ScreenToClient(grid->ClientToScreen(TPoint{colTitle(1).Left, 0}));
    EXPECT_FALSE(
        formShot.inkBox(TRect{letterAt.X + 15, letterAt.Y + 1, letterAt.X + 45, letterAt.Y + 20}, dark)
            .IsEmpty());
}

// ---- Queries ----

// The emphasis mark: rows (kind 1) or columns (kind 2) of the focus cell's
// span or of the selection.
TEST_F(TitlePanelPaintTest, BoldTextMarksTheFocusSpanAndTheSelection) {
    sheet(gtExcel, 10, 8);
    EXPECT_FALSE(rows()->BoldText(0, 0, 1)) << "no focus yet";
    grid->MergeCells(2, 3, 4, 5);
    grid->SelectCells(3, 4, 3, 4);  // focus inside the merge: the selection is the whole area
    struct Case {
        const char* name;
        int row, col, kind;
        bool expected;
    };
    const Case cases[] = {
        {"row inside the merge", 4, 0, 1, true}, {"row above", 1, 0, 1, false},
        {"row below", 5, 0, 1, false},           {"column inside", 0, 5, 2, true},
        {"column left", 0, 2, 2, false},         {"column right", 0, 6, 2, false},
        {"unknown kind", 3, 4, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(cols()->BoldText(c.row, c.col, c.kind), c.expected) << c.name;

    grid->SelectCells(7, 1, 8, 2);
    EXPECT_TRUE(rows()->BoldText(8, 0, 1));
    EXPECT_TRUE(rows()->BoldText(0, 1, 2));
    EXPECT_FALSE(rows()->BoldText(6, 0, 1));
}

// WholeColSelected / WholeRowSelected need the option and the full extent.
TEST_F(TitlePanelPaintTest, WholeSelectionTests) {
    sheet(gtExcel, 6, 5, {kgoAutoSelectCol, kgoAutoSelectRow});
    grid->SelectCells(0, 1, 5, 2);
    EXPECT_TRUE(cols()->WholeColSelected(1));
    EXPECT_TRUE(cols()->WholeColSelected(2));
    EXPECT_FALSE(cols()->WholeColSelected(3));
    EXPECT_FALSE(rows()->WholeRowSelected(2));
    grid->SelectCells(1, 1, 5, 2);
    EXPECT_FALSE(cols()->WholeColSelected(1)) << "the top row is missing";
    grid->SelectCells(2, 0, 3, 4);
    EXPECT_TRUE(rows()->WholeRowSelected(3));
    EXPECT_FALSE(rows()->WholeRowSelected(4));
    options({}, {kgoAutoSelectRow});
    EXPECT_FALSE(rows()->WholeRowSelected(3));
}

// ---- Glyphs ----

struct GlyphCase {
    const char* name;
    int width, height;
    TPixelFormat format;
    TPoint key;   // the pixel painters take as the transparent colour
    TPoint mark;  // a pixel of the drawing itself
};

TEST(TitlePanelGlyphs, SizesFormatsAndTransparentKeys) {
    const GlyphCase cases[] = {
        {"FilterUp", 15, 12, pf4bit, {2, 2}, {8, 4}},   {"FilterDown", 15, 12, pf4bit, {2, 2}, {9, 5}},
        {"FilteredUp", 15, 12, pf4bit, {2, 2}, {8, 6}}, {"FilteredDown", 15, 12, pf4bit, {2, 2}, {9, 7}},
        {"SortUp", 10, 9, pf8bit, {0, 0}, {4, 2}},      {"SortDown", 10, 9, pf8bit, {0, 0}, {4, 6}},
        {"ArrowDown", 13, 13, pf8bit, {0, 0}, {6, 11}}, {"ArrowRight", 13, 13, pf8bit, {0, 0}, {11, 6}},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TBitmap> bmp = LoadResourceBitmap(c.name);
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(bmp->GetWidth(), c.width);
        EXPECT_EQ(bmp->GetHeight(), c.height);
        EXPECT_EQ(bmp->GetPixelFormat(), c.format);
        const TColor key = bmp->GetPixels(c.key.X, c.key.Y);
        EXPECT_NE(bmp->GetPixels(c.mark.X, c.mark.Y), key);
        if (std::string(c.name).rfind("Arrow", 0) == 0) {
            EXPECT_EQ(key, clWhite) << "white is transparent";
        }
    }
    EXPECT_EQ(LoadResourceBitmap("NoSuchGlyph"), nullptr);
}

// The button face itself never uses the transparent key, the pressed forms
// differ from the plain ones, and the right arrow is the down arrow turned.
TEST(TitlePanelGlyphs, DrawingsHoldTogether) {
    for (const char* name : {"FilterUp", "FilterDown", "FilteredUp", "FilteredDown"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TBitmap> bmp = LoadResourceBitmap(name);
        const TColor key = bmp->GetPixels(2, 2);
        for (int y = 0; y < 12; ++y)
            for (int x = 3; x < 15; ++x) ASSERT_NE(bmp->GetPixels(x, y), key) << x << "," << y;
    }
    const auto differ = [](const char* A, const char* B) {
        const std::unique_ptr<TBitmap> a = LoadResourceBitmap(A), b = LoadResourceBitmap(B);
        for (int y = 0; y < a->GetHeight(); ++y)
            for (int x = 0; x < a->GetWidth(); ++x)
                if (a->GetPixels(x, y) != b->GetPixels(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differ("FilterUp", "FilterDown"));
    EXPECT_TRUE(differ("FilteredUp", "FilteredDown"));
    EXPECT_TRUE(differ("FilterUp", "FilteredUp"));
    EXPECT_TRUE(differ("SortUp", "SortDown"));
    const std::unique_ptr<TBitmap> down = LoadResourceBitmap("ArrowDown"),
                                   right = LoadResourceBitmap("ArrowRight");
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(down->GetPixels(x, y), right->GetPixels(y, x)) << x << "," << y;
}

}  // namespace
}  // namespace kiv
