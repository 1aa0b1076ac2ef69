// A rich-text cell in the selection, as the user sees it after clicking:
// the focus cell sits on the focus colour and its text turns to the
// highlight text colour, as a plain cell's does; in a range and unselected
// the runs keep their own colours on a light background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

const char kBlackAndRed[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "\\f0\\fs20 black words {\\b\\cf1 RED WORDS}}";

struct Ink {
    int Dark = 0, Red = 0, Light = 0;  // text pixels by colour
    TColor Background = 0;
};

struct SelectedRichCase {
    const char* Name;
    std::function<void()> Select;
    TColor Background;  // clNone: any light colour
    bool OwnColours;    // black and red show; else only light text
};

class SelectedRichCell : public test::GridTest<> {
protected:
    SelectedRichCell() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
    }
    void SetUp() override {
        GridTest::SetUp();
        grid->SetColWidth(1, 200);
        grid->SetRowHeight(1, 40);
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetBackColor(clWhite);
        cell->SetCellType(ctRichEdit);
        TMemoryStream s;
        s.Write(kBlackAndRed, static_cast<Int64>(sizeof kBlackAndRed - 1));
        s.SetPosition(0);
        cell->LoadRichTextFromStream(&s);
        grid->SetFocus();
        TestInput::Pump();
    }
    TPoint inside(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        return TPoint{r.Left + 10, r.Top + 10};
    }
    // The pixels of the rich cell's inside as painted in the window.
    Ink ink() {
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        const TRect r = grid->GetCellRect(1, 1);
        Ink k;
        k.Background = canvas.GetPixel(r.Right - 4, r.Bottom - 4);
        for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x) {
                const TColor p = canvas.GetPixel(x, y);
                if (p == k.Background) continue;
                const int red = p & 0xFF, green = (p >> 8) & 0xFF, blue = (p >> 16) & 0xFF;
                if (red > 180 && green < 90 && blue < 90) ++k.Red;
                if (red < 90 && green < 90 && blue < 90 && std::abs(red - blue) < 40) ++k.Dark;
                if (red > 200 && green > 200 && blue > 200) ++k.Light;
            }
        return k;
    }
};

TEST_F(SelectedRichCell, TextReadsOnTheSelectionColour) {
    const SelectedRichCase cases[] = {
        {"ClickedFocusCell", [&] { TestInput::Click(grid->GetHandle(), inside(1, 1)); }, clHighlight, false},
        {"InsideARange",
         [&] {
             TestInput::Click(grid->GetHandle(), inside(1, 1));
             TestInput::Click(grid->GetHandle(), inside(2, 2), mbLeft, TShiftState(ssShift));
         },
         clNone, true},
        {"NotSelected", [&] { TestInput::Click(grid->GetHandle(), inside(3, 3)); }, clWhite, true},
    };
    for (const SelectedRichCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TestInput::Click(grid->GetHandle(), inside(4, 4));
        c.Select();
        TestInput::Pump();
        const Ink k = ink();
        if (c.Background != clNone) {
            EXPECT_EQ(k.Background, ColorToRGB(c.Background));
        } else {
            EXPECT_NE(k.Background, ColorToRGB(clWhite)) << "tinted";
            EXPECT_GT(k.Background & 0xFF, 150) << "and light";
        }
        if (c.OwnColours) {
            EXPECT_GT(k.Red, 10) << "the red run";
            EXPECT_GT(k.Dark, 10) << "the black run";
        } else {
            EXPECT_EQ(k.Red, 0) << "no red on the focus colour";
            EXPECT_EQ(k.Dark, 0) << "no black on the focus colour";
            EXPECT_GT(k.Light, 20) << "the text in the highlight text colour";
        }
    }
}

TEST_F(SelectedRichCell, ArrowKeysOntoAndOffALongDocumentRecolourIt) {
    // A document far longer than the cell: the focus moved onto it and off
    // it again by the arrow keys turns its text to the highlight text colour
    // and back, and the cell's RTF stays as it was.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    for (int i = 0; i < 300; ++i) rtf += "black words {\\b\\cf1 RED WORDS}\\par ";
    rtf += "}";
    TCellInfo* cell = grid->Cells(1, 1);
    TMemoryStream s;
    s.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    s.SetPosition(0);
    cell->LoadRichTextFromStream(&s);
    const std::vector<Byte> before = cell->PeekRichText()->Bytes();
    TestInput::Click(grid->GetHandle(), inside(0, 1));
    struct Case {
        const char* Name;
        Word Key;
        bool OnTheCell;
    };
    const Case cases[] = {
        {"DownOnto", VK_DOWN, true},
        {"UpOff", VK_UP, false},
        {"DownOntoAgain", VK_DOWN, true},
        {"RightOff", VK_RIGHT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestInput::KeyPress(c.Key);
        TestInput::Pump();
        const Ink k = ink();
        if (c.OnTheCell) {
            EXPECT_EQ(k.Background, ColorToRGB(clHighlight));
            EXPECT_EQ(k.Red, 0);
            EXPECT_EQ(k.Dark, 0);
            EXPECT_GT(k.Light, 20);
        } else {
            EXPECT_EQ(k.Background, ColorToRGB(clWhite));
            EXPECT_GT(k.Red, 10);
            EXPECT_GT(k.Dark, 10);
        }
        EXPECT_EQ(cell->PeekRichText()->Bytes(), before);
    }
}

}  // namespace
}  // namespace kiv
