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

struct TResource {
    const char16_t* Name;
    int Width, Height;
    TPainter Paint;
};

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
    const std::array<TPoint, 4> corners{TPoint{15, 15}, TPoint{134, 15}, TPoint{15, 74}, TPoint{134, 74}};
    for (const TPoint& p : corners) {
        const int dx = p.X < 75 ? -1 : 1, dy = p.Y < 45 ? -1 : 1;
        c.MoveTo(p.X, p.Y + dy * 5);
        c.LineTo(p.X, p.Y);
        c.LineTo(p.X + dx * 6, p.Y);
    }
}

void textAt(TCanvas& c, int x, int y, const char16_t* text, TColor colour, TFontStyles style, int size) {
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
    c.Rectangle(0, 0, 71, 19);
    textAt(c, 3, 2, u"¥", clBlack, 0, 9);
    const char16_t* digits = u"12345";
    for (int i = 0; i < 5; ++i) {
        const int x = 16 + i * 11;
        c.GetPen()->SetColor(i == 3 ? clRed : clBlue);
        c.MoveTo(x, 1);
        c.LineTo(x, 18);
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
    c.FillRect(TRect{71, 1, 88, 18});
    c.GetPen()->SetColor(clBlack);
    c.MoveTo(71, 1);
    c.LineTo(71, 18);
    c.GetBrush()->SetColor(clBlack);
    for (int i = 0; i < 3; ++i) c.FillRect(TRect{75 + i * 4, 12, 77 + i * 4, 14});
}

void rtf(TCanvas& c) {
    textAt(c, 3, 3, u"R", clRed, fsBold, 14);
    textAt(c, 20, 3, u"T", clBlue, fsItalic, 14);
    textAt(c, 37, 3, u"F", TColor(0x008000), fsUnderline, 14);
}

// Which sides a border button draws.
enum Sides { sideTop = 1, sideBottom = 2, sideLeft = 4, sideRight = 8, sideAll = 15 };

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
    const int w = frame ? 2 : 1;
    if (sides & sideTop) c.FillRect(TRect{3, 3, 17, 3 + w});
    if (sides & sideBottom) c.FillRect(TRect{3, 17 - w, 17, 17});
    if (sides & sideLeft) c.FillRect(TRect{3, 3, 3 + w, 17});
    if (sides & sideRight) c.FillRect(TRect{17 - w, 3, 17, 17});
}

const std::vector<TResource>& resources() {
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
        t.push_back({u"IMGFRAME", 150, 90, diagram});
        t.push_back({u"IMGCURRENCY", 71, 19, currency});
        t.push_back({u"IMGINPUTBUTTON", 89, 19, inputButton});
        t.push_back({u"IMGRTF", 55, 29, rtf});
        const char16_t* lines[] = {u"BTNALLLINE",  u"BTNTOPLINE",   u"BTNBOTTOMLINE",
                                   u"BTNLEFTLINE", u"BTNRIGHTLINE", u"BTNLINENONE"};
        const char16_t* frames[] = {u"BTNALLFRAME",  u"BTNTOPFRAME",   u"BTNBOTTOMFRAME",
                                    u"BTNLEFTFRAME", u"BTNRIGHTFRAME", u"BTNFRAMENONE"};
        const int sides[] = {sideAll, sideTop, sideBottom, sideLeft, sideRight, 0};
        for (int i = 0; i < 6; ++i) {
            const int s = sides[i];
            t.push_back({lines[i], 20, 20, [s](TCanvas& c) { borderButton(c, s, false); }});
            t.push_back({frames[i], 20, 20, [s](TCanvas& c) { borderButton(c, s, true); }});
        }
        return t;
    }();
    return table;
}

}  // namespace

std::unique_ptr<TBitmap> LoadPackageBitmap(std::u16string_view Name) {
    for (const TResource& r : resources()) {
        if (CompareText(Name, r.Name) != 0) continue;
        auto bitmap = std::make_unique<TBitmap>(r.Width, r.Height);
        TCanvas& canvas = *bitmap->Canvas();
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.GetBrush()->SetColor(clWhite);
        canvas.FillRect(TRect{0, 0, r.Width, r.Height});
        r.Paint(canvas);
        return bitmap;
    }
    return nullptr;
}

std::vector<WideString> PackageBitmapNames() {
    std::vector<WideString> names;
    for (const TResource& r : resources()) names.emplace_back(r.Name);
    return names;
}

}  // namespace kiv
