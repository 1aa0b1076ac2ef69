// The package's bitmap resources, drawn in code.
#include "grid/KivResources.h"

#include "platform/graphics/Colors.h"

namespace kiv {

namespace {

// "DownArrow": the 7 x 4 glyph of drop-down buttons, a black triangle
// pointing down on the button face.
std::unique_ptr<TBitmap> makeDownArrow() {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf4bit);
    bmp->SetSize(7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) bmp->SetPixels(x, y, x >= y && x < 7 - y ? clBlack : clBtnFace);
    return bmp;
}

// "SortDown" and "SortUp": the arrows of a sorted column title, grey on the
// title face.
std::unique_ptr<TBitmap> makeSortArrow(bool Down) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(8, 8);
    for (int y = 0; y < 8; ++y) {
        const int row = Down ? y - 2 : 5 - y;  // triangle rows 0..3, widest first when pointing down
        for (int x = 0; x < 8; ++x) {
            const bool inside = row >= 0 && row < 4 && x >= row && x < 8 - row;
            bmp->SetPixels(x, y, inside ? clGray : clBtnFace);
        }
    }
    return bmp;
}

std::unique_ptr<TBitmap> blank(int Width, int Height) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(Width, Height);
    bmp->Canvas()->GetBrush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(Rect(0, 0, Width, Height));
    return bmp;
}

}  // namespace

std::unique_ptr<TBitmap> LoadResourceBitmap(std::string_view Name) {
    if (Name == "DownArrow") return makeDownArrow();
    if (Name == "SortDown") return makeSortArrow(true);
    if (Name == "SortUp") return makeSortArrow(false);
    if (Name == "FilterUp" || Name == "FilterDown" || Name == "FilteredUp" || Name == "FilteredDown")
        return blank(15, 12);
    if (Name == "ArrowDown" || Name == "ArrowRight") return blank(13, 13);
    return nullptr;
}

}  // namespace kiv
