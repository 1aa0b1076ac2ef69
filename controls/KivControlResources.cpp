// The shared controls' bitmap resources, drawn in code.  Small glyphs are
// written as rows of letters (see letterColour); the scroll-bar skins are
// drawn cell by cell from the cell side, so both strips share one design.
#include "controls/KivControlResources.h"

#include <array>
#include <string_view>

#include "platform/core/Strings.h"
#include "platform/graphics/Colors.h"

namespace kiv {

namespace {

// '.' the transparent key (fuchsia, drawn by no glyph), 'k' black, 'w'
// white, 'g' grey, 's' silver, 'b' blue, 'y' the brush's yellow ferrule, 'r'
// the brush's brown handle.
TColor letterColour(char Letter) {
    switch (Letter) {
        case 'k':
            return clBlack;
        case 'w':
            return clWhite;
        case 'g':
            return clGray;
        case 's':
            return clSilver;
        case 'b':
            return clBlue;
        case 'y':
            return RGB(200, 160, 40);
        case 'r':
            return RGB(128, 64, 0);
        default:
            return clFuchsia;
    }
}

template <std::size_t Rows>
std::unique_ptr<TBitmap> fromLetters(const std::array<std::string_view, Rows>& Picture) {
    const int width = static_cast<int>(Picture[0].size());
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(width, static_cast<int>(Rows));
    for (std::size_t y = 0; y < Rows; ++y)
        for (int x = 0; x < width; ++x)
            bmp->SetPixels(x, static_cast<int>(y), letterColour(Picture[y][static_cast<std::size_t>(x)]));
    return bmp;
}

// 5 x 3, a triangle pointing down; the bottom-left pixel is the key.
constexpr std::array<std::string_view, 3> DownPicture = {"kkkkk", ".kkk.", "..k.."};

// 15 x 13, a paint brush tipped down-left; the top-left pixel is the key.
constexpr std::array<std::string_view, 13> BrushPicture = {
    "...........kk..", "..........krrk.", ".........krrk..", "........krrk...", ".......kyyk....",
    "......kyyyk....", ".....kkkkk.....", "....kbbbk......", "...kbbbbk......", "..kbbbbk.......",
    "..kbbbk........", "..kbbk.........", "...kk.........."};

// 15 x 12, two overlapping "T"s, grey behind black; the bottom-left pixel is
// the key.
constexpr std::array<std::string_view, 12> TrueTypePicture = {
    "ggggggg........", "g..g..g........", "...g...........", "...g..kkkkkkk..",
    "...g..k..k..k..", "...g.....k.....", "...g.....k.....", "..ggg....k.....",
    ".........k.....", ".........k.....", "........kkk....", "..............."};

// The inspector's glyphs.  "Dot" (10 x 4): three black dots, the ellipsis
// button's picture; the bottom-left pixel is the key.
constexpr std::array<std::string_view, 4> DotPicture = {"..........", ".kk.kk.kk.", ".kk.kk.kk.",
                                                        ".........."};

// "DropDownArrow" (10 x 10): a black triangle pointing down, centred.
constexpr std::array<std::string_view, 10> DropDownArrowPicture = {
    "..........", "..........", "..........", ".kkkkkkk..", "..kkkkk...",
    "...kkk....", "....k.....", "..........", "..........", ".........."};

// "Expand" (9 x 9): a grey-framed white box with a minus, shown beside an
// open compound row; "Close" (9 x 9) the same box with a plus, beside a
// closed one.  Both are drawn transparent: the corners are the key.
constexpr std::array<std::string_view, 9> ExpandPicture = {".ggggggg.", "gwwwwwwwg", "gwwwwwwwg",
                                                           "gwwwwwwwg", "gwkkkkkwg", "gwwwwwwwg",
                                                           "gwwwwwwwg", "gwwwwwwwg", ".ggggggg."};
constexpr std::array<std::string_view, 9> ClosePicture = {".ggggggg.", "gwwwwwwwg", "gwwwkwwwg",
                                                          "gwwwkwwwg", "gwkkkkkwg", "gwwwkwwwg",
                                                          "gwwwkwwwg", "gwwwwwwwg", ".ggggggg."};

// "Line" (90 x 1): one segment of the inspector's row separator, a dotted
// grey line (two pixels on, one off) that tiles without a seam at 90.
std::unique_ptr<TBitmap> linePicture() {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(90, 1);
    for (int x = 0; x < 90; ++x) bmp->SetPixels(x, 0, x % 3 == 2 ? RGB(212, 208, 200) : RGB(128, 128, 128));
    return bmp;
}

// 24 x 24, a white "i" in a blue disc; the top-left pixel is the key.
std::unique_ptr<TBitmap> infoPicture() {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(24, 24);
    TCanvas* c = bmp->Canvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 24, 24));
    c->GetBrush()->SetColor(RGB(40, 90, 200));
    c->GetPen()->SetColor(RGB(20, 50, 140));
    c->Ellipse(1, 1, 23, 23);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(10, 5, 14, 8));
    c->FillRect(Rect(10, 10, 14, 19));
    c->FillRect(Rect(8, 10, 10, 11));
    c->FillRect(Rect(8, 18, 16, 19));
    return bmp;
}

// ---- Scroll-bar skins ----

enum class ArrowDir { Left, Right, Up, Down };
enum class CellLook { Normal, Pressed, Disabled, Hot };

void frameCell(TCanvas& c, const TRect& r, TColor face, bool sunken) {
    c.GetBrush()->SetColor(face);
    c.FillRect(r);
    const TColor light = sunken ? RGB(128, 128, 128) : clWhite;
    const TColor dark = sunken ? RGB(212, 208, 200) : RGB(128, 128, 128);
    c.GetPen()->SetColor(light);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    c.GetPen()->SetColor(dark);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Right - 1, r.Top - 1);
}

TColor faceOf(CellLook look) {
    switch (look) {
        case CellLook::Pressed:
            return RGB(176, 196, 236);
        case CellLook::Hot:
            return RGB(214, 228, 255);
        default:
            return RGB(196, 212, 246);
    }
}

void arrowCell(TCanvas& c, int cell, int s, ArrowDir dir, CellLook look) {
    const TRect r = Rect(cell * s, 0, (cell + 1) * s, s);
    frameCell(c, r, look == CellLook::Disabled ? RGB(236, 233, 216) : faceOf(look),
              look == CellLook::Pressed);
    const int shift = look == CellLook::Pressed ? 1 : 0;
    const int cx = r.Left + s / 2 + shift;
    const int cy = s / 2 + shift;
    const int h = s / 4;  // the triangle's height
    c.GetPen()->SetColor(look == CellLook::Disabled ? RGB(160, 160, 160) : RGB(30, 50, 110));
    for (int i = 0; i < h; ++i) {
        const int half = h - 1 - i;
        switch (dir) {
            case ArrowDir::Down:
                c.MoveTo(cx - half, cy - h / 2 + i);
                c.LineTo(cx + half + 1, cy - h / 2 + i);
                break;
            case ArrowDir::Up:
                c.MoveTo(cx - half, cy + h / 2 - i);
                c.LineTo(cx + half + 1, cy + h / 2 - i);
                break;
            case ArrowDir::Right:
                c.MoveTo(cx - h / 2 + i, cy - half);
                c.LineTo(cx - h / 2 + i, cy + half + 1);
                break;
            case ArrowDir::Left:
                c.MoveTo(cx + h / 2 - i, cy - half);
                c.LineTo(cx + h / 2 - i, cy + half + 1);
                break;
        }
    }
}

// A thumb: a raised face with three grip lines in its centre (the painter
// copies the centre 8 columns or rows over the middle of a long thumb).
void thumbCell(TCanvas& c, int cell, int s, bool horizontal, CellLook look) {
    const TRect r = Rect(cell * s, 0, (cell + 1) * s, s);
    frameCell(c, r, faceOf(look), false);
    c.GetPen()->SetColor(RGB(90, 110, 170));
    for (int k = -2; k <= 2; k += 2) {
        if (horizontal) {
            c.MoveTo(r.Left + s / 2 + k, 4);
            c.LineTo(r.Left + s / 2 + k, s - 4);
        } else {
            c.MoveTo(r.Left + 4, s / 2 + k);
            c.LineTo(r.Right - 4, s / 2 + k);
        }
    }
}

void trackCell(TCanvas& c, int cell, int s, bool horizontal) {
    const TRect r = Rect(cell * s, 0, (cell + 1) * s, s);
    c.GetBrush()->SetColor(RGB(243, 241, 236));
    c.FillRect(r);
    c.GetPen()->SetColor(RGB(226, 222, 210));
    if (horizontal) {
        c.MoveTo(r.Left, 0);
        c.LineTo(r.Right, 0);
    } else {
        c.MoveTo(r.Left, 0);
        c.LineTo(r.Left, s);
    }
}

std::unique_ptr<TBitmap> scrollSkin(int s) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(24 * s, s);
    TCanvas& c = *bmp->Canvas();
    const ArrowDir dirs[4] = {ArrowDir::Left, ArrowDir::Right, ArrowDir::Up, ArrowDir::Down};
    for (int i = 0; i < 4; ++i) {
        arrowCell(c, i, s, dirs[i], CellLook::Normal);
        arrowCell(c, 4 + i, s, dirs[i], CellLook::Pressed);
        arrowCell(c, 12 + i, s, dirs[i], CellLook::Disabled);
        arrowCell(c, 18 + i, s, dirs[i], CellLook::Hot);
    }
    thumbCell(c, 8, s, true, CellLook::Normal);
    thumbCell(c, 9, s, false, CellLook::Normal);
    trackCell(c, 10, s, true);
    trackCell(c, 11, s, false);
    thumbCell(c, 16, s, true, CellLook::Pressed);
    thumbCell(c, 17, s, false, CellLook::Pressed);
    thumbCell(c, 22, s, true, CellLook::Hot);
    thumbCell(c, 23, s, false, CellLook::Hot);
    return bmp;
}

}  // namespace

std::unique_ptr<TBitmap> LoadControlBitmap(std::string_view Name) {
    auto is = [&](std::string_view n) { return SameText(Name, n); };
    if (is("Down")) return fromLetters(DownPicture);
    if (is("Brush")) return fromLetters(BrushPicture);
    if (is("TRUETYPE")) return fromLetters(TrueTypePicture);
    if (is("INFO")) return infoPicture();
    if (is("scroll16")) return scrollSkin(16);
    if (is("scroll18")) return scrollSkin(18);
    if (is("Dot")) return fromLetters(DotPicture);
    if (is("DropDownArrow")) return fromLetters(DropDownArrowPicture);
    if (is("Line")) return linePicture();
    if (is("Expand")) return fromLetters(ExpandPicture);
    if (is("Close")) return fromLetters(ClosePicture);
    return nullptr;
}

}  // namespace kiv
