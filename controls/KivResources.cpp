// The package's bitmap resources (see KivResources.h): one painter per
// name, run on a fresh white bitmap of the resource's size.
#include "controls/KivResources.h"

#include <array>
#include <functional>

#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

namespace {

using TPainter = std::function<void(TCanvas&)>;

// One entry per resource: the name matched without regard to case, the bitmap's size, and the
// painter run on a white bitmap of that size.
struct TResource {
    const char16_t* Name;
    int Width, Height;
    TPainter Paint;
};

// A line from x = 3 to x = 40 at y = 10 across the 43-pixel width. psInsideFrame gets width 2;
// every other style gets width 1.
void penLine(TCanvas& c, TPenStyle Style) {
    c.GetPen()->SetColor(clBlack);
    c.GetPen()->SetStyle(Style);
    c.GetPen()->SetWidth(Style == psInsideFrame ? 2 : 1);
    c.MoveTo(3, 10);
    c.LineTo(40, 10);
}

void brushSquare(TCanvas& c, TBrushStyle Style) {
    c.GetPen()->SetColor(clBlack);
    c.GetPen()->SetStyle(psSolid);
    c.GetPen()->SetWidth(1);
    c.GetBrush()->SetColor(clBlack);
    c.GetBrush()->SetStyle(Style);
    c.Rectangle(1, 1, 19, 19);
}

// The TrueType mark: a grey T behind a black one.
void trueType(TCanvas& c) {
    c.GetBrush()->SetStyle(bsSolid);
    // Each T is an 8 x 2 bar with a 2 x 9 stem at x + 3. The second one, at (6,3), reaches x = 14
    // and y = 12, filling the 15 x 12 bitmap.
    const auto tee = [&](int x, int y, TColor colour) {
        c.GetBrush()->SetColor(colour);
        c.FillRect(TRect{x, y, x + 8, y + 2});
        c.FillRect(TRect{x + 3, y, x + 5, y + 9});
    };
    tee(0, 0, TColor(0x808080));
    tee(6, 3, clBlack);
}

// A white cell area on the button face with a mark at each corner, where
// the previews of the sides lie.
void diagram(TCanvas& c) {
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clBtnFace);
    c.FillRect(TRect{0, 0, 150, 90});
    c.GetBrush()->SetColor(clWhite);
    c.FillRect(TRect{10, 10, 140, 80});
    c.GetPen()->SetColor(TColor(0x808080));
    c.GetPen()->SetStyle(psSolid);
    c.GetPen()->SetWidth(1);
    // Mark (15,15) has dx = dy = -1, giving a line from (15,10) to (15,15) to (9,15). Every mark
    // extends outward, toward its own corner of the bitmap.
    const std::array<TPoint, 4> corners{TPoint{15, 15}, TPoint{134, 15}, TPoint{15, 74}, TPoint{134, 74}};
    for (const TPoint& p : corners) {
        const int dx = p.X < 75 ? -1 : 1, dy = p.Y < 45 ? -1 : 1;
        c.MoveTo(p.X, p.Y + dy * 5);
        c.LineTo(p.X, p.Y);
        c.LineTo(p.X + dx * 6, p.Y);
    }
}

void textAt(TCanvas& c, int x, int y, const char16_t* text, TColor colour, TFontStyles style, int size) {
    // The clear brush stops the text from painting a background box over the drawing. The font is
    // set in full on each call, so no caller relies on earlier state.
    c.GetBrush()->SetStyle(bsClear);
    c.GetFont()->SetName(u"Arial");
    c.GetFont()->SetSize(size);
    c.GetFont()->SetStyle(style);
    c.GetFont()->SetColor(colour);
    c.TextOut(x, y, text);
}

// A currency cell: the yen sign, then one digit per column; the columns are
// ruled blue, with a red rule at the decimal point.
void currency(TCanvas& c) {
    c.GetPen()->SetStyle(psSolid);
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetColor(clBlack);
    c.GetBrush()->SetStyle(bsClear);
    // A 71 x 19 outline matching the bitmap size. The rules then fall at x = 16, 27, 38, 49 and
    // 60, with the one at 49 (i == 3) red.
    c.Rectangle(0, 0, 71, 19);
    textAt(c, 3, 2, u"¥", clBlack, 0, 9);
    const char16_t* digits = u"12345";
    for (int i = 0; i < 5; ++i) {
        const int x = 16 + i * 11;
        c.GetPen()->SetColor(i == 3 ? clRed : clBlue);
        c.MoveTo(x, 1);
        c.LineTo(x, 18);
        // Each digit is made into a one-character string and drawn 2 pixels right of its rule.
        textAt(c, x + 2, 2, std::u16string(1, digits[i]).c_str(), clBlack, 0, 9);
    }
}

void inputButton(TCanvas& c) {
    c.GetPen()->SetStyle(psSolid);
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetColor(TColor(0x808080));
    c.GetBrush()->SetStyle(bsClear);
    c.Rectangle(0, 0, 89, 19);
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clBtnFace);
    // The button face covers x = 71..88 inside the outline. A black divider marks its left edge,
    // and three 2 x 2 dots sit at x = 75, 79 and 83.
    c.FillRect(TRect{71, 1, 88, 18});
    c.GetPen()->SetColor(clBlack);
    c.MoveTo(71, 1);
    c.LineTo(71, 18);
    c.GetBrush()->SetColor(clBlack);
    for (int i = 0; i < 3; ++i) c.FillRect(TRect{75 + i * 4, 12, 77 + i * 4, 14});
}

void rtf(TCanvas& c) {
    // The letters sit 17 pixels apart, each with its own colour and style.
    textAt(c, 3, 3, u"R", clRed, fsBold, 14);
    textAt(c, 20, 3, u"T", clBlue, fsItalic, 14);
    textAt(c, 37, 3, u"F", TColor(0x008000), fsUnderline, 14);
}

// Which sides a border button draws.
enum Sides { sideTop = 1, sideBottom = 2, sideLeft = 4, sideRight = 8, sideAll = 15 };

// Sides is a set of the Sides bits; 0 draws only the dotted square, which the NONE buttons use.
// The dotted square comes first so the solid sides cover it.
void borderButton(TCanvas& c, int sides, bool frame) {
    // The cell as a dotted square, then the chosen sides over it.
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetStyle(psDot);
    c.GetPen()->SetColor(TColor(0x808080));
    c.GetBrush()->SetStyle(bsClear);
    c.Rectangle(3, 3, 17, 17);
    c.GetPen()->SetStyle(psSolid);
    c.GetPen()->SetColor(clBlack);
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clBlack);
    // Frames draw each chosen side as a 2-pixel strip, lines as a 1-pixel strip, always inside the
    // 3..17 square.
    const int w = frame ? 2 : 1;
    if (sides & sideTop) c.FillRect(TRect{3, 3, 17, 3 + w});
    if (sides & sideBottom) c.FillRect(TRect{3, 17 - w, 17, 17});
    if (sides & sideLeft) c.FillRect(TRect{3, 3, 3 + w, 17});
    if (sides & sideRight) c.FillRect(TRect{17 - w, 3, 17, 17});
}

// ---- Diagonal directions and cursors ----

void blackPen(TCanvas& c) {
    c.GetPen()->SetStyle(psSolid);
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetColor(clBlack);
    // The clear brush makes Rectangle and Ellipse draw outlines only, which every cursor picture
    // relies on.
    c.GetBrush()->SetStyle(bsClear);
}

// A cell with its diagonal running down (from the top left) or up.
void biasDirection(TCanvas& c, bool down) {
    blackPen(c);
    c.Rectangle(4, 4, 17, 17);
    // Down runs from (4,4) to (17,17); up runs from (4,16) to (17,3).
    c.MoveTo(4, down ? 4 : 16);
    c.LineTo(17, down ? 17 : 3);
}

void line(TCanvas& c, int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
    // The end point is set explicitly, so the stroke covers both ends whatever LineTo does with
    // its last point.
    c.SetPixel(x2, y2, clBlack);
}

// An arrow head with its tip at (x, y), pointing along (dx, dy) (each -1, 0
// or 1): two wings 45 degrees either side of the shaft.
void arrowHead(TCanvas& c, int x, int y, int dx, int dy) {
    // The wings are the backward direction (bx, by) turned 45 degrees each way. Example: pointing
    // up (0,-1) with len 3 gives wings to (x-3, y+3) and (x+3, y+3). A diagonal such as (1,1) with
    // len 2 gives (x, y-4) and (x-4, y), and the shorter len keeps those wings near the straight
    // ones' size.
    const int bx = -dx, by = -dy, len = (dx != 0 && dy != 0) ? 2 : 3;
    line(c, x, y, x + (bx - by) * len, y + (bx + by) * len);
    line(c, x, y, x + (bx + by) * len, y + (by - bx) * len);
}

void doubleArrow(TCanvas& c, int x1, int y1, int x2, int y2) {
    line(c, x1, y1, x2, y2);
    // The sign reduces each direction to -1, 0 or 1, as arrowHead requires. The two heads point
    // away from each other.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    arrowHead(c, x2, y2, sign(x2 - x1), sign(y2 - y1));
    arrowHead(c, x1, y1, sign(x1 - x2), sign(y1 - y2));
}

// The pointer: a wedge with its tip at (x, y) and a tail.
void pointer(TCanvas& c, int x, int y) {
    // The first point is repeated at the end, so Polyline closes the wedge. The shape spans
    // x..x+11 and y..y+16.
    const TPoint outline[] = {{x, y},          {x, y + 14},    {x + 4, y + 10}, {x + 7, y + 16},
                              {x + 9, y + 15}, {x + 6, y + 9}, {x + 11, y + 9}, {x, y}};
    c.Polyline(outline);
}

void hourGlass(TCanvas& c, int x, int y, int w, int h) {
    line(c, x, y, x + w, y);
    line(c, x, y + h, x + w, y + h);
    // Inset by one pixel, the two diagonals cross between the top and bottom bars.
    line(c, x + 1, y + 1, x + w - 1, y + h - 1);
    line(c, x + w - 1, y + 1, x + 1, y + h - 1);
}

void noSign(TCanvas& c, int x, int y, int d) {
    c.Ellipse(x, y, x + d, y + d);
    // The slash is inset d / 5 from the circle's bounding box. Example: d = 14 gives an inset of 2
    // and a slash from (x+2, y+2) to (x+11, y+11).
    line(c, x + d / 5, y + d / 5, x + d - 1 - d / 5, y + d - 1 - d / 5);
}

// One kind of picture per cursor look. Several cursor names share one: CRDEFAULT and CRARROW use
// Pointer, and CRSIZE and CRSIZEALL use SizeAll.
enum class CursorArt {
    Pointer,
    None,
    Cross,
    IBeam,
    SizeAll,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    HourGlass,
    Drag,
    NoDrop,
    HSplit,
    VSplit,
    MultiDrag,
    SQLWait,
    No,
    AppStart,
    Help,
    HandPoint
};

void cursorPicture(TCanvas& c, CursorArt art) {
    blackPen(c);
    switch (art) {
        case CursorArt::Pointer:
            pointer(c, 8, 2);
            break;
        // Nothing is drawn, so the bitmap stays white.
        case CursorArt::None:
            break;
        case CursorArt::Cross:
            line(c, 13, 3, 13, 19);
            line(c, 4, 11, 22, 11);
            break;
        case CursorArt::IBeam:
            line(c, 13, 4, 13, 18);
            line(c, 10, 3, 12, 3);
            line(c, 14, 3, 16, 3);
            line(c, 10, 19, 12, 19);
            line(c, 14, 19, 16, 19);
            break;
        case CursorArt::SizeAll:
            doubleArrow(c, 13, 2, 13, 20);
            doubleArrow(c, 3, 11, 23, 11);
            break;
        case CursorArt::SizeNESW:
            doubleArrow(c, 6, 18, 20, 4);
            break;
        case CursorArt::SizeNS:
            doubleArrow(c, 13, 2, 13, 20);
            break;
        case CursorArt::SizeNWSE:
            doubleArrow(c, 6, 4, 20, 18);
            break;
        case CursorArt::SizeWE:
            doubleArrow(c, 3, 11, 23, 11);
            break;
        case CursorArt::UpArrow:
            line(c, 13, 3, 13, 20);
            arrowHead(c, 13, 3, 0, -1);
            // Two longer strokes from the tip widen the small arrowHead wings into the arrow's
            // head.
            line(c, 13, 3, 9, 7);
            line(c, 13, 3, 17, 7);
            break;
        case CursorArt::HourGlass:
            hourGlass(c, 8, 3, 10, 16);
            break;
        case CursorArt::Drag:
            pointer(c, 4, 1);
            c.Rectangle(14, 12, 25, 20);
            break;
        case CursorArt::NoDrop:
            pointer(c, 2, 1);
            noSign(c, 12, 8, 12);
            break;
        case CursorArt::HSplit:
            line(c, 11, 3, 11, 19);
            line(c, 15, 3, 15, 19);
            doubleArrow(c, 4, 11, 22, 11);
            break;
        case CursorArt::VSplit:
            line(c, 5, 9, 21, 9);
            line(c, 5, 13, 21, 13);
            doubleArrow(c, 13, 2, 13, 20);
            break;
        case CursorArt::MultiDrag:
            pointer(c, 3, 1);
            c.Rectangle(14, 9, 24, 16);
            c.Rectangle(18, 13, 28, 20);
            break;
        case CursorArt::SQLWait:
            pointer(c, 3, 1);
            hourGlass(c, 14, 5, 6, 10);
            c.Ellipse(22, 10, 29, 14);
            c.Rectangle(22, 12, 29, 19);
            break;
        case CursorArt::No:
            noSign(c, 6, 4, 14);
            break;
        case CursorArt::AppStart:
            pointer(c, 4, 1);
            hourGlass(c, 15, 9, 7, 11);
            break;
        case CursorArt::Help:
            pointer(c, 4, 1);
            textAt(c, 16, 5, u"?", clBlack, fsBold, 10);
            break;
        case CursorArt::HandPoint:
            c.Rectangle(9, 2, 13, 11);
            c.Rectangle(6, 10, 18, 20);
            line(c, 13, 10, 13, 13);
            line(c, 15, 10, 15, 13);
            break;
    }
}

const std::vector<TResource>& resources() {
    // The table is built once, on the first call. Its order is the order of PackageBitmapNames and
    // of the search in LoadPackageBitmap.
    static const std::vector<TResource> table = [] {
        std::vector<TResource> t;
        const char16_t* pens[] = {u"PSSOLID",      u"PSDASH",  u"PSDOT",        u"PSDASHDOT",
                                  u"PSDASHDOTDOT", u"PSCLEAR", u"PSINSIDEFRAME"};
        for (int i = 0; i < 7; ++i)
            t.push_back({pens[i], 43, 20, [i](TCanvas& c) { penLine(c, static_cast<TPenStyle>(i)); }});
        const char16_t* brushes[] = {u"BSSOLID",     u"BSCLEAR",     u"BSHORIZONTAL", u"BSVERTICAL",
                                     u"BSFDIAGONAL", u"BSBDIAGONAL", u"BSCROSS",      u"BSDIAGCROSS"};
        for (int i = 0; i < 8; ++i)
            t.push_back(
                {brushes[i], 20, 20, [i](TCanvas& c) { brushSquare(c, static_cast<TBrushStyle>(i)); }});
        t.push_back({u"TRUETYPE", 15, 12, trueType});
        t.push_back({u"IMGLINE", 150, 90, diagram});
        // IMGFRAME uses the same painter as IMGLINE.
        t.push_back({u"IMGFRAME", 150, 90, diagram});
        t.push_back({u"IMGCURRENCY", 71, 19, currency});
        t.push_back({u"IMGINPUTBUTTON", 89, 19, inputButton});
        t.push_back({u"IMGRTF", 55, 29, rtf});
        const char16_t* lines[] = {u"BTNALLLINE",  u"BTNTOPLINE",   u"BTNBOTTOMLINE",
                                   u"BTNLEFTLINE", u"BTNRIGHTLINE", u"BTNLINENONE"};
        const char16_t* frames[] = {u"BTNALLFRAME",  u"BTNTOPFRAME",   u"BTNBOTTOMFRAME",
                                    u"BTNLEFTFRAME", u"BTNRIGHTFRAME", u"BTNFRAMENONE"};
        // The final 0 yields the two NONE buttons. Each pass pushes a line entry and then a frame
        // entry, so the two kinds alternate in the table.
        const int sides[] = {sideAll, sideTop, sideBottom, sideLeft, sideRight, 0};
        for (int i = 0; i < 6; ++i) {
            const int s = sides[i];
            t.push_back({lines[i], 20, 20, [s](TCanvas& c) { borderButton(c, s, false); }});
            t.push_back({frames[i], 20, 20, [s](TCanvas& c) { borderButton(c, s, true); }});
        }
        t.push_back({u"BDDOWN", 20, 20, [](TCanvas& c) { biasDirection(c, true); }});
        t.push_back({u"BDUP", 20, 20, [](TCanvas& c) { biasDirection(c, false); }});
        struct CursorEntry {
            const char16_t* Name;
            int Width;
            CursorArt Art;
        };
        const CursorEntry cursors[] = {
            {u"CRDEFAULT", 26, CursorArt::Pointer},
            {u"CRNONE", 26, CursorArt::None},
            {u"CRARROW", 26, CursorArt::Pointer},
            {u"CRCROSS", 26, CursorArt::Cross},
            {u"CRIBEAM", 26, CursorArt::IBeam},
            {u"CRSIZE", 26, CursorArt::SizeAll},
            {u"CRSIZENESW", 26, CursorArt::SizeNESW},
            {u"CRSIZENS", 26, CursorArt::SizeNS},
            {u"CRSIZENWSE", 26, CursorArt::SizeNWSE},
            {u"CRSIZEWE", 26, CursorArt::SizeWE},
            {u"CRUPARROW", 26, CursorArt::UpArrow},
            {u"CRHOURGLASS", 26, CursorArt::HourGlass},
            {u"CRDRAG", 27, CursorArt::Drag},
            {u"CRNODROP", 26, CursorArt::NoDrop},
            {u"CRHSPLIT", 26, CursorArt::HSplit},
            {u"CRVSPLIT", 26, CursorArt::VSplit},
            {u"CRMULTIDRAG", 30, CursorArt::MultiDrag},
            {u"CRSQLWAIT", 30, CursorArt::SQLWait},
            {u"CRNO", 26, CursorArt::No},
            {u"CRAPPSTART", 26, CursorArt::AppStart},
            {u"CRHELP", 26, CursorArt::Help},
            {u"CRHANDPOINT", 23, CursorArt::HandPoint},
            {u"CRSIZEALL", 26, CursorArt::SizeAll},
        };
        for (const CursorEntry& e : cursors) {
            const CursorArt art = e.Art;
            // Every cursor bitmap is 22 high; only the width comes from the entry. The art value
            // is captured by value.
            t.push_back({e.Name, e.Width, 22, [art](TCanvas& c) { cursorPicture(c, art); }});
        }
        return t;
    }();
    return table;
}

}  // namespace

std::unique_ptr<TBitmap> LoadPackageBitmap(std::u16string_view Name) {
    for (const TResource& r : resources()) {
        // CompareText returning 0 means the names are equal apart from case. The first entry that
        // matches is used.
        if (CompareText(Name, r.Name) != 0) continue;
        // A new bitmap is made on each call and the caller owns it. It is filled white first
        // because every painter draws onto white.
        auto bitmap = std::make_unique<TBitmap>(r.Width, r.Height);
        TCanvas& canvas = *bitmap->Canvas();
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.GetBrush()->SetColor(clWhite);
        canvas.FillRect(TRect{0, 0, r.Width, r.Height});
        r.Paint(canvas);
        return bitmap;
    }
    // An unknown name yields nullptr rather than an empty bitmap.
    return nullptr;
}

std::vector<WideString> PackageBitmapNames() {
    std::vector<WideString> names;
    // The names come back in table order.
    for (const TResource& r : resources()) names.emplace_back(r.Name);
    return names;
}

}  // namespace kiv
