// The package's bitmap resources, drawn in code.
//
// Each glyph is a small picture written out as rows of letters (one letter a
// pixel, see glyphColour) and turned into a bitmap of the pixel format the
// resource has.  The painters draw them transparently: a filter button takes
// its pixel (2, 2) as the transparent colour, a sort arrow its pixel (0, 0),
// and a drag arrow shows only its non-white pixels.
#include "grid/KivResources.h"

#include <array>
#include <string_view>

#include "platform/graphics/Colors.h"

namespace kiv {

namespace {

// ---- Pictures from letters ----

// '.' the transparent key of button and sort glyphs (fuchsia, a colour no
// glyph draws with), 'w' white, 's' the silver button face, 'g' grey
// shadow, 'k' black, 'b' blue (the filter funnel).
TColor glyphColour(char Letter) {
    switch (Letter) {
        case 'w':
            return clWhite;
        case 's':
            return clSilver;
        case 'g':
            return clGray;
        case 'k':
            return clBlack;
        case 'b':
            return clBlue;
        default:
            return clFuchsia;
    }
}

template <std::size_t Rows>
std::unique_ptr<TBitmap> fromLetters(const std::array<std::string_view, Rows>& Picture, TPixelFormat Format) {
    const int width = static_cast<int>(Picture[0].size());
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(Format);
    bmp->SetSize(width, static_cast<int>(Rows));
    for (std::size_t y = 0; y < Rows; ++y)
        for (int x = 0; x < width; ++x)
            bmp->SetPixels(x, static_cast<int>(y), glyphColour(Picture[y][static_cast<std::size_t>(x)]));
    return bmp;
}

// ---- Filter buttons ----

// 15 x 12: three transparent columns, then a 12 x 12 drop-down button.  The
// plain forms are raised with a black triangle pointing down; the forms of a
// column with an active filter show a blue funnel instead.  The pressed
// ("Down") forms are sunken and their mark moves one pixel right and down.
constexpr std::array<std::string_view, 12> FilterUpPicture = {
    "...wwwwwwwwwwwk", "...wsssssssssgk", "...wsssssssssgk", "...wsssssssssgk",
    "...wskkkkkkksgk", "...wsskkkkkssgk", "...wssskkksssgk", "...wsssskssssgk",
    "...wsssssssssgk", "...wsssssssssgk", "...wggggggggggk", "...kkkkkkkkkkkk",
};
constexpr std::array<std::string_view, 12> FilterDownPicture = {
    "...kkkkkkkkkkkw", "...kggggggggggw", "...kgsssssssssw", "...kgsssssssssw",
    "...kgsssssssssw", "...kgskkkkkkksw", "...kgsskkkkkssw", "...kgssskkksssw",
    "...kgsssskssssw", "...kgsssssssssw", "...kgsssssssssw", "...wwwwwwwwwwww",
};
constexpr std::array<std::string_view, 12> FilteredUpPicture = {
    "...wwwwwwwwwwwk", "...wsssssssssgk", "...wsssssssssgk", "...wsbbbbbbbsgk",
    "...wssbbbbbssgk", "...wsssbbbsssgk", "...wssssbssssgk", "...wssssbssssgk",
    "...wssssbssssgk", "...wsssssssssgk", "...wggggggggggk", "...kkkkkkkkkkkk",
};
constexpr std::array<std::string_view, 12> FilteredDownPicture = {
    "...kkkkkkkkkkkw", "...kggggggggggw", "...kgsssssssssw", "...kgsssssssssw",
    "...kgsbbbbbbbsw", "...kgssbbbbbssw", "...kgsssbbbsssw", "...kgssssbssssw",
    "...kgssssbssssw", "...kgssssbssssw", "...kgsssssssssw", "...wwwwwwwwwwww",
};

// ---- Sort arrows ----

// 10 x 9, a grey triangle on the transparent key: pointing up for an
// ascending sort, down for a descending one.
constexpr std::array<std::string_view, 9> SortUpPicture = {
    "..........", "..........", "....gg....", "...gggg...", "..gggggg..",
    ".gggggggg.", "gggggggggg", "..........", "..........",
};
constexpr std::array<std::string_view, 9> SortDownPicture = {
    "..........", "..........", "gggggggggg", ".gggggggg.", "..gggggg..",
    "...gggg...", "....gg....", "..........", "..........",
};

// ---- Drag arrows ----

// 13 x 13 on white: a red arrow with a black outline whose tip points down
// ("ArrowDown", the column-title band) or right ("ArrowRight", the row-title
// band).  The shaft is five pixels wide, the head thirteen.
bool inDownArrow(int X, int Y) {
    if (Y < 6) return X >= 4 && X <= 8;
    const int half = 12 - Y;  // 6 on the head's first row, 0 at the tip
    return X >= 6 - half && X <= 6 + half;
}

std::unique_ptr<TBitmap> makeDragArrow(bool Down) {
    constexpr int size = 13;
    const auto inside = [Down](int X, int Y) {
        if (X < 0 || Y < 0 || X >= size || Y >= size) return false;
        return Down ? inDownArrow(X, Y) : inDownArrow(Y, X);
    };
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf8bit);
    bmp->SetSize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            TColor colour = clWhite;
            if (inside(x, y)) {
                const bool edge =
                    !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                colour = edge ? clBlack : clRed;
            }
            bmp->SetPixels(x, y, colour);
        }
    return bmp;
}

// ---- Group nodes ----

// 9 x 9 node boxes of group headers: a grey square on white with a black
// "+" ("GroupClose", the node is closed and opens) or "-" ("GroupExpand",
// the node is open and closes).
constexpr std::array<std::string_view, 9> GroupClosePicture = {
    "ggggggggg", "gwwwwwwwg", "gwwwkwwwg", "gwwwkwwwg", "gwkkkkkwg",
    "gwwwkwwwg", "gwwwkwwwg", "gwwwwwwwg", "ggggggggg",
};
constexpr std::array<std::string_view, 9> GroupExpandPicture = {
    "ggggggggg", "gwwwwwwwg", "gwwwwwwwg", "gwwwwwwwg", "gwkkkkkwg",
    "gwwwwwwwg", "gwwwwwwwg", "gwwwwwwwg", "ggggggggg",
};

// ---- Cell buttons ----

// "DownArrow": the 7 x 4 glyph of drop-down buttons, a black triangle
// pointing down on magenta, the colour drawn transparent.
std::unique_ptr<TBitmap> makeDownArrow() {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf4bit);
    bmp->SetSize(7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) bmp->SetPixels(x, y, x >= y && x < 7 - y ? clBlack : clFuchsia);
    return bmp;
}

// ---- The table of resources ----

struct TResourceMaker {
    std::string_view Name;
    std::unique_ptr<TBitmap> (*Draw)();
};

constexpr std::array<TResourceMaker, 11> kResourceMakers = {{
    {"DownArrow", makeDownArrow},
    {"SortDown", [] { return fromLetters(SortDownPicture, pf8bit); }},
    {"SortUp", [] { return fromLetters(SortUpPicture, pf8bit); }},
    {"FilterUp", [] { return fromLetters(FilterUpPicture, pf4bit); }},
    {"FilterDown", [] { return fromLetters(FilterDownPicture, pf4bit); }},
    {"FilteredUp", [] { return fromLetters(FilteredUpPicture, pf4bit); }},
    {"FilteredDown", [] { return fromLetters(FilteredDownPicture, pf4bit); }},
    {"ArrowDown", [] { return makeDragArrow(true); }},
    {"ArrowRight", [] { return makeDragArrow(false); }},
    {"GroupClose", [] { return fromLetters(GroupClosePicture, pf8bit); }},
    {"GroupExpand", [] { return fromLetters(GroupExpandPicture, pf8bit); }},
}};

const TResourceMaker* findResource(std::string_view Name) {
    for (const TResourceMaker& maker : kResourceMakers)
        if (maker.Name == Name) return &maker;
    return nullptr;
}

// Every grid and title band takes its glyphs on construction, so each is
// drawn once a process and copied from then on.  The first use draws them
// all under the guard of a function-local static, which makes that safe
// from several threads; afterwards they are only read (a copy reads the
// rows and never touches their canvas).
using TDrawnResources = std::array<std::unique_ptr<const TBitmap>, kResourceMakers.size()>;

const TDrawnResources& drawnResources() {
    static const TDrawnResources drawn = [] {
        TDrawnResources all;
        for (std::size_t i = 0; i < kResourceMakers.size(); ++i) all[i] = kResourceMakers[i].Draw();
        return all;
    }();
    return drawn;
}

}  // namespace

std::unique_ptr<TBitmap> DrawResourceBitmap(std::string_view Name) {
    const TResourceMaker* maker = findResource(Name);
    return maker ? maker->Draw() : nullptr;
}

std::unique_ptr<TBitmap> LoadResourceBitmap(std::string_view Name) {
    const TResourceMaker* maker = findResource(Name);
    if (!maker) return nullptr;
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(drawnResources()[static_cast<std::size_t>(maker - kResourceMakers.data())].get());
    return copy;
}

}  // namespace kiv
