// The form example in a real window: started under a private Xvfb, driven
// through the X server (XTest), checked on screenshots, closed through the
// window manager's protocol.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/Colors.h"
#include "platform/windows/Presenter.h"
#include "platform/x11/X11Presenter.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "ExampleWindow.h"

namespace kiv {
namespace {

using testx11::Shot;

// The board of the example: cells of 50 x 24 pixels, a silver grid.
constexpr int kCellW = 50, kCellH = 24;
const char* const kTitle = "Kivlib form demo";

const std::uint32_t kHighlight = ColorToPixel(clHighlight);
const std::uint32_t kWindow = ColorToPixel(clWindow);
const std::uint32_t kSilver = ColorToPixel(clSilver);
const std::uint32_t kFace = ColorToPixel(clBtnFace);

class FormDemoWindow : public testx11::ExampleWindowTest {
protected:
    // Top-left of the first cell's inside: a block of highlight bounded by
    // the silver grid on the left and above (the caption has the same colour
    // but no grid around it).
    static bool findFirstCell(const Shot& s, int& x, int& y) {
        for (int j = 1; j + kCellH < s.Height; ++j) {
            for (int i = 1; i + kCellW < s.Width; ++i) {
                if (s.At(i, j) != kHighlight || s.At(i - 1, j) != kSilver || s.At(i, j - 1) != kSilver)
                    continue;
                if (s.At(i + kCellW - 3, j + kCellH - 3) != kHighlight) continue;
                x = i;
                y = j;
                return true;
            }
        }
        return false;
    }

    // The inside of a cell (less the grid lines), in window coordinates.
    int cellLeft(int col) const { return FCellX + col * kCellW; }
    int cellTop(int row) const { return FCellY + row * kCellH; }
    // Pixels of a cell's inside that are not `background`: its text.
    int inkIn(const Shot& s, int row, int col, std::uint32_t background) const {
        int n = 0;
        for (int j = 0; j < kCellH - 2; ++j)
            for (int i = 0; i < kCellW - 2; ++i) n += s.At(cellLeft(col) + i, cellTop(row) + j) != background;
        return n;
    }
    // Topmost row of text in a cell, -1 when it has none.
    int inkTop(const Shot& s, int row, int col, std::uint32_t background) const {
        for (int j = 0; j < kCellH - 2; ++j)
            for (int i = 0; i < kCellW - 2; ++i)
                if (s.At(cellLeft(col) + i, cellTop(row) + j) != background) return j;
        return -1;
    }
    std::uint32_t cellColour(const Shot& s, int row, int col) const {
        return s.At(cellLeft(col) + kCellW - 5, cellTop(row) + kCellH - 5);
    }

    // A key code with no keysym, given `sym`; 0 when the keyboard has none free.
    KeyCode spareKeyFor(KeySym sym) {
        int minCode = 0, maxCode = 0, perCode = 0;
        XDisplayKeycodes(dpy(), &minCode, &maxCode);
        KeySym* map =
            XGetKeyboardMapping(dpy(), static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
        if (!map) return 0;
        KeyCode spare = 0;
        for (int code = maxCode; code >= minCode && !spare; --code) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k)
                empty = empty && map[(code - minCode) * perCode + k] == NoSymbol;
            if (empty) spare = static_cast<KeyCode>(code);
        }
        XFree(map);
        if (spare) {
            XChangeKeyboardMapping(dpy(), spare, 1, &sym, 1);
            XSync(dpy(), False);
        }
        return spare;
    }

    int FCellX = 0, FCellY = 0;
};

TEST_F(FormDemoWindow, ShowsTheFormTakesClicksAndKeysFollowsItsSizeAndEndsWhenClosed) {
    start(KIV_FORMDEMO, kTitle);

    // The form as composed: the first cell selected, the rest of the board
    // empty, the form's face around it.
    Shot s;
    ASSERT_TRUE(testx11::Eventually([&] {
        s = grab();
        return findFirstCell(s, FCellX, FCellY);
    })) << "the window does not show the board";
    EXPECT_EQ(cellColour(s, 2, 3), kWindow);
    EXPECT_EQ(inkIn(s, 2, 3, kWindow), 0);
    EXPECT_EQ(s.At(cellLeft(0) - 8, cellTop(4) + 8), kFace);

    // A click selects the cell under it.
    click(cellLeft(3) + 20, cellTop(2) + 10);
    EXPECT_TRUE(testx11::Eventually([&] {
        s = grab();
        return cellColour(s, 2, 3) == kHighlight && cellColour(s, 0, 0) == kWindow;
    })) << "the click did not select the cell under it";

    // A typed key writes into the selected cell.
    pressSym(XK_w);
    EXPECT_TRUE(testx11::Eventually([&] {
        s = grab();
        return inkIn(s, 2, 3, kHighlight) > 0;
    })) << "the typed key did not reach the cell";

    // An arrow key, which types nothing, moves the selection.
    pressSym(XK_Right);
    EXPECT_TRUE(testx11::Eventually([&] {
        s = grab();
        return cellColour(s, 2, 4) == kHighlight && cellColour(s, 2, 3) == kWindow;
    })) << "the arrow key did not move the selection";
    EXPECT_GT(inkIn(s, 2, 3, kWindow), 0);

    // A character no US key types: a key given the keysym of e acute.  Then
    // a plain e one cell down: the accent stands above the plain letter.
    const KeyCode eAcute = spareKeyFor(XK_eacute);
    ASSERT_NE(eAcute, 0) << "no free key code to map e acute to";
    press(eAcute);
    EXPECT_TRUE(testx11::Eventually([&] {
        s = grab();
        return inkIn(s, 2, 4, kHighlight) > 0;
    })) << "the e acute did not reach the cell";
    pressSym(XK_Down);
    pressSym(XK_e);
    EXPECT_TRUE(testx11::Eventually([&] {
        s = grab();
        return cellColour(s, 3, 4) == kHighlight && inkIn(s, 3, 4, kHighlight) > 0;
    })) << "the plain e did not reach the cell below";
    const int accentTop = inkTop(s, 2, 4, kWindow), plainTop = inkTop(s, 3, 4, kHighlight);
    EXPECT_GE(accentTop, 0);
    EXPECT_LT(accentTop, plainTop) << "the first character is not an e with an accent";

    // The window manager (here the test) makes the window larger: the form
    // follows, and the new part shows the form's face.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(FX.Geometry(FWin, x, y, width, height));
    XResizeWindow(dpy(), FWin, static_cast<unsigned>(width + 80), static_cast<unsigned>(height + 60));
    XFlush(dpy());
    EXPECT_TRUE(testx11::Eventually([&] {
        s = grab();
        return s.Width == width + 80 && s.At(width + 40, height + 30) == kFace &&
               cellColour(s, 3, 4) == kHighlight;
    })) << "the form did not follow its window's new size";

    // Closing the window through the window manager's protocol ends the program.
    closeAndExpectExit();
}

}  // namespace
}  // namespace kiv
