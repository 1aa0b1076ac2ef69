// The designer's glyphs.  Each is drawn on a 16 x 16 bitmap whose background
// is the key colour, which the image list turns transparent.  The shapes are
// rectangles and lines on the pixel grid (no antialiasing, so no fringe of
// the key colour); letters are small pixel maps.
#include "designer/DesignGlyphs.h"

#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

namespace kiv {
namespace {

constexpr TColor kKey = 0xFF00FF;  // magenta: transparent
constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kGray = 0x808080;
constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kNavy = 0x800000;  // BGR: dark blue
constexpr TColor kBlue = 0xD07830;  // cell highlight
constexpr TColor kGreen = 0x008000;
constexpr TColor kRed = 0x0000C0;
constexpr TColor kYellow = 0x40C8F0;  // folder
constexpr TColor kBrown = 0x205080;

// A small painter over one glyph's canvas.
class Glyph {
public:
    explicit Glyph(TCanvas& Canvas) : c(Canvas) {}

    void fill(int l, int t, int r, int b, TColor color) {
        c.GetBrush()->SetStyle(bsSolid);
        c.GetBrush()->SetColor(color);
        c.FillRect(Rect(l, t, r, b));
    }
    void frame(int l, int t, int r, int b, TColor color) {
        c.GetBrush()->SetStyle(bsSolid);
        c.GetBrush()->SetColor(color);
        c.FrameRect(Rect(l, t, r, b));
    }
    // A box: border and inside.
    void box(int l, int t, int r, int b, TColor border, TColor inside) {
        fill(l, t, r, b, inside);
        frame(l, t, r, b, border);
    }
    void hline(int x1, int x2, int y, TColor color) { fill(x1, y, x2 + 1, y + 1, color); }
    void vline(int x, int y1, int y2, TColor color) { fill(x, y1, x + 1, y2 + 1, color); }
    void dot(int x, int y, TColor color) { c.SetPixel(x, y, color); }
    void line(int x1, int y1, int x2, int y2, TColor color) {
        c.GetPen()->SetColor(color);
        c.GetPen()->SetWidth(1);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        dot(x2, y2, color);
    }
    // A pixel map: each character a pixel, '.' or ' ' left alone, other
    // characters the colour the palette gives them.
    void pixels(int x, int y, std::initializer_list<std::string_view> rows,
                const std::function<TColor(char)>& palette) {
        int yy = y;
        for (std::string_view row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i)
                if (row[i] != '.' && row[i] != ' ') dot(x + static_cast<int>(i), yy, palette(row[i]));
            ++yy;
        }
    }
    void pixels(int x, int y, std::initializer_list<std::string_view> rows, TColor color) {
        pixels(x, y, rows, [color](char) { return color; });
    }

    // A sheet of paper with a folded corner.
    void page(int l, int t, int r, int b) {
        box(l, t, r, b, kBlack, kWhite);
        fill(r - 4, t, r, t + 4, kKey);
        line(r - 4, t, r - 1, t + 3, kBlack);
        vline(r - 4, t, t + 3, kBlack);
        hline(r - 4, r - 1, t + 3, kBlack);
        vline(r - 1, t + 3, b - 1, kBlack);
    }
    // A small table of 3 columns and 3 rows inside (l, t)..(l+13, t+10):
    // lines gray, the outline black.
    void table(int l, int t) {
        box(l, t, l + 13, t + 10, kBlack, kWhite);
        for (int x : {l + 4, l + 8}) vline(x, t + 1, t + 8, kGray);
        for (int y : {t + 3, t + 6}) hline(l + 1, l + 11, y, kGray);
    }
    // Rows 0..2 and columns 0..2 of that table, filled.
    void tableRow(int l, int t, int row, TColor color) {
        fill(l + 1, t + 1 + 3 * row, l + 12, t + 3 + 3 * row, color);
    }
    void tableCol(int l, int t, int col, TColor color) {
        fill(l + 1 + 4 * col, t + 1, l + 4 + 4 * col, t + 9, color);
    }
    void plus(int x, int y, TColor color) {
        hline(x - 2, x + 2, y, color);
        vline(x, y - 2, y + 2, color);
        hline(x - 2, x + 2, y + 1, color);
        vline(x + 1, y - 2, y + 2, color);
    }
    void cross(int x, int y, TColor color) {
        for (int i = -2; i <= 2; ++i) {
            dot(x + i, y + i, color);
            dot(x + i + 1, y + i, color);
            dot(x + i, y - i, color);
            dot(x + i + 1, y - i, color);
        }
    }
    // An arrow pointing right, its tip at (x, y).
    void arrowRight(int x, int y, int length, TColor color) {
        fill(x - length, y - 1, x - 3, y + 1, color);
        for (int i = 0; i < 3; ++i) vline(x - 3 + i, y - 3 + i, y + 2 - i, color);
    }
    // Lines of text, as the alignment glyphs show them.
    void textLines(int align) {
        const int widths[] = {12, 8, 12, 8, 12};
        for (int i = 0; i < 5; ++i) {
            const int w = widths[i];
            const int l = align == 0 ? 2 : align == 1 ? 14 - w : 8 - w / 2;
            hline(l, l + w - 1, 3 + 2 * i, kBlack);
        }
    }
    void gridLines(TColor outer, TColor inner, bool dotted) {
        auto seg = [&](int x1, int y1, int x2, int y2, TColor color) {
            for (int x = x1; x <= x2; ++x)
                for (int y = y1; y <= y2; ++y)
                    if (!dotted || color == outer || (x + y) % 2 == 0) dot(x, y, color);
        };
        seg(2, 2, 13, 2, outer);
        seg(2, 13, 13, 13, outer);
        seg(2, 2, 2, 13, outer);
        seg(13, 2, 13, 13, outer);
        seg(2, 7, 13, 7, inner);
        seg(7, 2, 7, 13, inner);
    }

private:
    TCanvas& c;
};

using Painter = void (*)(Glyph&);

const Painter kPainters[dgCount] = {
    // New
    [](Glyph& g) { g.page(3, 1, 13, 15); },
    // Open: a folder opening
    [](Glyph& g) {
        g.box(1, 3, 12, 14, kBlack, kYellow);
        g.fill(1, 2, 6, 4, kYellow);
        g.hline(1, 5, 2, kBlack);
        g.pixels(
            3, 7,
            {"xxxxxxxxxxxx", "x.........x.", "x........x..", "x.......x...", "x......x....", "xxxxxxxx...."},
            kBlack);
        g.fill(4, 8, 12, 9, kSilver);
        g.pixels(11, 1, {"..x", "...x", "x.xx", ".xxx"}, kGreen);
    },
    // Save: a diskette
    [](Glyph& g) {
        g.box(1, 1, 15, 15, kBlack, kNavy);
        g.box(3, 1, 13, 8, kBlack, kWhite);
        g.hline(5, 11, 3, kGray);
        g.hline(5, 11, 5, kGray);
        g.box(4, 10, 12, 15, kBlack, kSilver);
        g.fill(9, 11, 11, 14, kNavy);
    },
    // Import: an arrow into a sheet
    [](Glyph& g) {
        g.table(2, 4);
        g.tableRow(2, 4, 0, kGreen);
        g.fill(0, 0, 6, 16, kKey);
        g.arrowRight(8, 9, 8, kGreen);
    },
    // Export: an arrow out of a sheet
    [](Glyph& g) {
        g.table(0, 4);
        g.tableRow(0, 4, 0, kGreen);
        g.fill(10, 0, 16, 16, kKey);
        g.arrowRight(15, 9, 8, kNavy);
    },
    // Copy: two sheets
    [](Glyph& g) {
        g.box(1, 1, 9, 11, kBlack, kWhite);
        g.hline(3, 6, 4, kGray);
        g.hline(3, 6, 6, kGray);
        g.box(6, 5, 15, 15, kBlack, kWhite);
        g.hline(8, 12, 8, kGray);
        g.hline(8, 12, 10, kGray);
        g.hline(8, 12, 12, kGray);
    },
    // Paste: a clipboard with a sheet
    [](Glyph& g) {
        g.box(1, 2, 11, 15, kBlack, kBrown);
        g.box(4, 1, 8, 4, kBlack, kSilver);
        g.box(6, 6, 15, 15, kBlack, kWhite);
        g.hline(8, 12, 9, kGray);
        g.hline(8, 12, 11, kGray);
    },
    // Insert row
    [](Glyph& g) {
        g.table(2, 5);
        g.tableRow(2, 5, 1, kBlue);
        g.plus(3, 2, kGreen);
    },
    // Append row
    [](Glyph& g) {
        g.table(2, 2);
        g.tableRow(2, 2, 2, kBlue);
        g.plus(12, 13, kGreen);
    },
    // Delete row
    [](Glyph& g) {
        g.table(1, 1);
        g.tableRow(1, 1, 1, kRed);
        g.cross(12, 12, kRed);
    },
    // Insert column
    [](Glyph& g) {
        g.table(2, 5);
        g.tableCol(2, 5, 1, kBlue);
        g.plus(3, 2, kGreen);
    },
    // Append column
    [](Glyph& g) {
        g.table(0, 3);
        g.tableCol(0, 3, 2, kBlue);
        g.plus(13, 13, kGreen);
    },
    // Delete column
    [](Glyph& g) {
        g.table(1, 1);
        g.tableCol(1, 1, 1, kRed);
        g.cross(12, 12, kRed);
    },
    // Page lines: a sheet with a dashed break
    [](Glyph& g) {
        g.page(2, 1, 14, 15);
        for (int x = 3; x < 13; x += 3) g.hline(x, x + 1, 8, kBlue);
        g.hline(4, 10, 4, kGray);
        g.hline(4, 10, 11, kGray);
    },
    // Inspector: a small window with two columns of rows
    [](Glyph& g) {
        g.box(1, 1, 15, 15, kBlack, kWhite);
        g.fill(2, 2, 14, 4, kNavy);
        g.vline(6, 4, 13, kGray);
        for (int y : {6, 9, 12}) g.hline(2, 13, y, kSilver);
        g.hline(3, 5, 5, kBlack);
        g.hline(3, 5, 8, kBlack);
        g.hline(3, 5, 11, kBlack);
    },
    // Print preview: a sheet under a magnifier
    [](Glyph& g) {
        g.page(1, 1, 11, 15);
        g.hline(3, 6, 4, kGray);
        g.hline(3, 8, 6, kGray);
        g.pixels(6, 6,
                 {".xxxx.", "x....x", "x.bb.x", "x.bb.x", "x....x", ".xxxxx", "......xx", ".......xx",
                  "........x"},
                 [](char ch) { return ch == 'b' ? kBlue : kBlack; });
    },
    // OK: a check mark
    [](Glyph& g) {
        g.pixels(1, 3,
                 {"............xx", "...........xxx", "..........xxx.", ".........xxx..", "xx......xxx...",
                  "xxx....xxx....", ".xxx..xxx.....", "..xxxxxx......", "...xxxx.......", "....xx........"},
                 kGreen);
    },
    // Cancel: a cross
    [](Glyph& g) {
        g.pixels(
            2, 2,
            {"xx........xx", "xxx......xxx", ".xxx....xxx.", "..xxx..xxx..", "...xxxxxx...", "....xxxx....",
             "....xxxx....", "...xxxxxx...", "..xxx..xxx..", ".xxx....xxx.", "xxx......xxx", "xx........xx"},
            kRed);
    },
    // Merge: a merged band with arrows meeting
    [](Glyph& g) {
        g.box(1, 2, 15, 14, kBlack, kWhite);
        g.hline(2, 13, 5, kGray);
        g.hline(2, 13, 10, kGray);
        g.fill(2, 6, 14, 10, kBlue);
        g.pixels(2, 6, {"..x......x..", ".xxxx..xxxx.", ".xxxx..xxxx.", "..x......x.."}, kWhite);
    },
    // All borders
    [](Glyph& g) { g.gridLines(kBlack, kBlack, false); },
    // Outer border
    [](Glyph& g) { g.gridLines(kBlack, kGray, true); },
    // No border
    [](Glyph& g) { g.gridLines(kGray, kGray, true); },
    // Cell format: one cell of a table picked out, with a brush
    [](Glyph& g) {
        g.table(0, 0);
        g.fill(5, 4, 8, 6, kBlue);
        g.pixels(9, 7, {"...xx", "..xxx", ".xbx.", "xbbx.", "xbx..", "xx...", "x...."},
                 [](char ch) { return ch == 'b' ? kRed : kBlack; });
    },
    // Column format
    [](Glyph& g) {
        g.table(0, 0);
        g.tableCol(0, 0, 1, kBlue);
        g.pixels(9, 7, {"...xx", "..xxx", ".xbx.", "xbbx.", "xbx..", "xx...", "x...."},
                 [](char ch) { return ch == 'b' ? kRed : kBlack; });
    },
    // Bold
    [](Glyph& g) {
        g.pixels(4, 3,
                 {"xxxxxx..", ".xx..xx.", ".xx..xx.", ".xx..xx.", ".xxxxx..", ".xx..xx.", ".xx...xx",
                  ".xx...xx", ".xx..xx.", "xxxxxx.."},
                 kBlack);
    },
    // Italic
    [](Glyph& g) {
        g.pixels(4, 3,
                 {"....xxxx", ".....xx.", ".....xx.", "....xx..", "....xx..", "...xx...", "...xx...",
                  "..xx....", "..xx....", "xxxx...."},
                 kBlack);
    },
    // Font colour: a letter A over the button's colour bar
    [](Glyph& g) {
        g.pixels(3, 1,
                 {"....xx....", "....xx....", "...x.xx...", "...x.xx...", "..x...xx..", "..xxxxxx..",
                  ".x.....xx.", ".x.....xx.", "xxx...xxxx"},
                 kBlack);
    },
    // Underline
    [](Glyph& g) {
        g.pixels(4, 2,
                 {"xxx..xxx", ".x....x.", ".x....x.", ".x....x.", ".x....x.", ".x....x.", ".x....x.",
                  "..x..x..", "...xx...", "........", "xxxxxxxx"},
                 kBlack);
    },
    // Left, centre and right alignment
    [](Glyph& g) { g.textLines(0); },
    [](Glyph& g) { g.textLines(2); },
    [](Glyph& g) { g.textLines(1); },
    // Cut: scissors
    [](Glyph& g) {
        g.pixels(
            3, 1,
            {"x......x", "x......x", ".x....x.", ".x....x.", "..x..x..", "..x..x..", "...xx...", "...xx..."},
            kGray);
        g.pixels(1, 9, {"..xx..xx..", ".x..xx..x.", "x..x..x..x", "x..x..x..x", ".x..x..x..", "..xx...xx."},
                 kNavy);
    },
    // Print: a printer
    [](Glyph& g) {
        g.box(4, 1, 12, 7, kBlack, kWhite);
        g.box(1, 6, 15, 13, kBlack, kSilver);
        g.hline(2, 13, 7, kWhite);
        g.dot(12, 9, kGreen);
        g.box(4, 11, 12, 15, kBlack, kWhite);
    },
    // Insert picture: a framed landscape
    [](Glyph& g) {
        g.box(1, 2, 15, 14, kBlack, 0xF0D0A0);
        g.fill(10, 4, 13, 7, kYellow);
        g.pixels(2, 7,
                 {".....x.......", "....xxx......", "...xxxxx..x..", "..xxxxxxxxxx.", ".xxxxxxxxxxxx",
                  "xxxxxxxxxxxxx"},
                 kGreen);
    },
    // Unmerge: arrows apart
    [](Glyph& g) {
        g.box(1, 2, 15, 14, kBlack, kWhite);
        g.hline(2, 13, 5, kGray);
        g.hline(2, 13, 10, kGray);
        g.vline(8, 2, 13, kBlack);
        g.pixels(2, 6, {"..x......x..", ".xxxx..xxxx.", ".xxxx..xxxx.", "..x......x.."}, kBlue);
    },
};

}  // namespace

void AddDesignGlyphs(TCustomImageList& List) {
    for (Painter paint : kPainters) {
        TBitmap bitmap(16, 16);
        TCanvas& canvas = *bitmap.Canvas();
        Glyph g(canvas);
        g.fill(0, 0, 16, 16, kKey);
        paint(g);
        List.AddMasked(&bitmap, kKey);
    }
}

}  // namespace kiv
