// Colour reduction; see GIFColorReduction.h.
#include "gif/raster/GIFColorReduction.h"

#include <algorithm>
#include <cstdlib>

namespace kiv {

// ---- Palettes ----

const TColor Windows20Colors[20] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// Builds the 216-colour cube with blue varying fastest, so entry r * 36 + g * 6 + b is (r * 51, g
// * 51, b * 51), the same index TNetscapeColorLookup returns; for example r = 1, g = 2, b = 3
// lands at 51 as (51, 102, 153).
TPalette WebPalette() {
    TPalette p;
    p.reserve(216);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(RGB(r * 51, g * 51, b * 51));
    return p;
}

// Entry i is grey level i, so TGrayScaleLookup's result can serve directly as the index into this
// palette.
TPalette CreateGrayScalePalette() {
    TPalette p;
    for (int i = 0; i < 256; ++i) p.push_back(RGB(i, i, i));
    return p;
}

// Index 0 black and 1 white match the indexes TMonochromeLookup returns.
TPalette CreateMonochromePalette() { return {RGB(0, 0, 0), RGB(255, 255, 255)}; }

TPalette CreateWindowsGrayPalette() {
    return {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 255)};
}

TPalette CreateWindows20Palette() { return TPalette(std::begin(Windows20Colors), std::end(Windows20Colors)); }

// Layout of the 256 entries: system colours 0-9, the cube at 10-225, the 20 greys at 226-245, and
// the last ten system colours at 246-255.
TPalette CreateHalftoneScreenPalette() {
    TPalette p(std::begin(Windows20Colors), std::begin(Windows20Colors) + 10);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(RGB(r * 51, g * 51, b * 51));
    // Grey steps between the cube's greys: 12, 24, ... 242.
    for (int i = 1; i <= 20; ++i) {
        // Integer division, so i = 1 gives 255 / 21 = 12 and i = 20 gives 5100 / 21 = 242.
        int v = i * 255 / 21;
        p.push_back(RGB(v, v, v));
    }
    p.insert(p.end(), std::begin(Windows20Colors) + 10, std::end(Windows20Colors));
    return p;
}

// ---- Colour lookups ----

namespace {

// Packs the top five bits of each channel into 15 bits: red in bits 0-4, green in 5-9, blue in
// 10-14. With channels in 0..255 the key stays in 0..32767, the size of FInverse; (255, 255, 255)
// gives 31 | 992 | 31744 = 32767.
int colorKey(int red, int green, int blue) {
    return (red >> 3) | ((green & 0xF8) << 2) | ((blue & 0xF8) << 7);
}

}  // namespace

// At most 256 entries are kept, so every index fits a Word and never equals the 0xFFFF "unknown"
// marker.
TFastColorLookup::TFastColorLookup(const TPalette& palette)
    : TColorLookup(static_cast<int>(std::min<size_t>(palette.size(), 256))),
      FPalette(palette.begin(), palette.begin() + FColors),
      FInverse(32768, 0xFFFF) {
    // Pre-seeds each entry's own cell with that entry, so an exact palette colour is never
    // answered by another cell's search.
    for (int i = 0; i < FColors; ++i) {
        TColor c = FPalette[static_cast<size_t>(i)];
        Word& slot = FInverse[static_cast<size_t>(colorKey(GetRValue(c), GetGValue(c), GetBValue(c)))];
        // When two entries share a cell, the lower index keeps the slot.
        if (slot == 0xFFFF) slot = static_cast<Word>(i);
    }
}

// A known cell answers at once; otherwise the first colour seen in the cell pays for a linear
// search, and the winner is stored for every later colour of that cell. Needs at least one palette
// entry; ReduceColors checks Colors() before use.
int TFastColorLookup::Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    Word& slot = FInverse[static_cast<size_t>(colorKey(red, green, blue))];
    if (slot == 0xFFFF) {
        // 1 << 30 is above any reachable distance, which is at most 3 * 255 = 765.
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < FColors; ++i) {
            TColor c = FPalette[static_cast<size_t>(i)];
            int d =
                std::abs(GetRValue(c) - red) + std::abs(GetGValue(c) - green) + std::abs(GetBValue(c) - blue);
            // Strict less-than keeps the lowest index on ties. With greys 0, 128, 192 and 255, the
            // colour (100, 100, 100) has distances 300, 84, 276 and 465, so it picks index 1 and
            // answers (128, 128, 128).
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        slot = static_cast<Word>(best);
    }
    TColor c = FPalette[slot];
    outRed = GetRValue(c);
    outGreen = GetGValue(c);
    outBlue = GetBValue(c);
    return slot;
}

int TNetscapeColorLookup::Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    // Each channel maps to a step 0..5; for example 47 gives 50 / 51 = 0, while 48 gives 51 / 51 =
    // 1 (value 51) and 255 gives 258 / 51 = 5.
    int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
    outRed = r * 51;
    outGreen = g * 51;
    outBlue = b * 51;
    // Same index order as WebPalette.
    return r * 36 + g * 6 + b;
}

int TGrayScaleLookup::Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    // The weights sum to 256, so white stays 255 after the shift and the result is always a grey
    // level 0..255.
    int gray = (77 * red + 150 * green + 29 * blue) >> 8;
    outRed = outGreen = outBlue = gray;
    return gray;
}

int TMonochromeLookup::Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    // The weighted sum is compared unscaled: (127, 127, 127) gives 256 * 127 = 32512 and goes
    // black, while (128, 128, 128) gives 32768 and goes white.
    if (77 * red + 150 * green + 29 * blue < 32513) {
        outRed = outGreen = outBlue = 0;
        return 0;
    }
    outRed = outGreen = outBlue = 255;
    return 1;
}

// ---- Ditherers ----

int TDitherEngine::Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    // No error handling; the index comes straight from the lookup.
    int index = FLookup.Lookup(red, green, blue, outRed, outGreen, outBlue);
    // Moving the column is what drives ReduceColors' pixel loop, which stops once Column leaves
    // 0..width - 1.
    FColumn += FDirection;
    return index;
}

// After a left-to-right row the column sits at width; for width 4 the next row runs 3, 2, 1, 0,
// then NextLine turns back to start at 0.
void TDitherEngine::NextLine() {
    FDirection = -FDirection;
    FColumn = FDirection > 0 ? 0 : FWidth - 1;
}

// Reach is the largest absolute offset and FRows the deepest row plus one; Floyd-Steinberg gives
// reach 1 and 2 rows, Steve Arche reach 3 and 4 rows.
TErrorDiffusionDitherer::TErrorDiffusionDitherer(int width, TColorLookup& lookup, int divisor,
                                                 std::vector<TDitherWeight> weights)
    : TDitherEngine(width, lookup), FDivisor(divisor), FWeights(std::move(weights)) {
    for (const TDitherWeight& w : FWeights) {
        FReach = std::max(FReach, std::abs(w.Offset));
        FRows = std::max(FRows, w.Row + 1);
    }
    // Padding of reach cells at both ends lets weights past a row's ends be written without bounds
    // checks. Pixels only read from reach..reach + width - 1, so errors in the padding are lost.
    FStride = width + 2 * FReach;
    for (auto& e : FErrors) e.assign(static_cast<size_t>(FRows) * static_cast<size_t>(FStride), 0);
}

// Buffer positions are absolute columns, so reversing direction needs no remapping of stored
// errors.
int TErrorDiffusionDitherer::Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    const size_t at = static_cast<size_t>(FColumn + FReach);
    int value[3] = {red, green, blue};
    for (int ch = 0; ch < 3; ++ch) {
        // Stored error is in units of 1 / divisor. For Floyd-Steinberg a sum of 70 gathers (70 +
        // 8) / 16 = 4, and -70 gathers -62 / 16 = -3 by C++ truncation.
        int gathered = (FErrors[ch][at] + FDivisor / 2) / FDivisor;
        value[ch] = std::clamp(value[ch] + gathered, 0, 255);
    }
    int index = FLookup.Lookup(value[0], value[1], value[2], outRed, outGreen, outBlue);
    // The error is measured from the clamped value, so clamping itself is not passed on.
    const int error[3] = {value[0] - outRed, value[1] - outGreen, value[2] - outBlue};
    for (int ch = 0; ch < 3; ++ch) {
        if (error[ch] == 0) continue;
        int* rows = FErrors[ch].data();
        for (const TDitherWeight& w : FWeights) {
            // Offset is multiplied by the direction, so "ahead" follows travel: going right to
            // left, Floyd-Steinberg's 7/16 goes to at - 1.
            rows[static_cast<size_t>(w.Row) * static_cast<size_t>(FStride) + at +
                 static_cast<size_t>(FDirection * w.Offset)] += error[ch] * w.Weight;
        }
    }
    FColumn += FDirection;
    return index;
}

// Shifts each channel's rows up by one so the next row's gathered errors become row 0, and clears
// the freed last row before the direction flips.
void TErrorDiffusionDitherer::NextLine() {
    for (auto& e : FErrors) {
        std::copy(e.begin() + FStride, e.end(), e.begin());
        std::fill(e.end() - FStride, e.end(), 0);
    }
    TDitherEngine::NextLine();
}

// In every table here the weights sum to the divisor (7 + 3 + 5 + 1 = 16 here, 42, 32, 48, 200 and
// 32 for the others), so all error is spread apart from what falls off the edges.
TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 16, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}) {}

TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 42,
                              {{0, 1, 8},
                               {0, 2, 4},
                               {1, -2, 2},
                               {1, -1, 4},
                               {1, 0, 8},
                               {1, 1, 4},
                               {1, 2, 2},
                               {2, -2, 1},
                               {2, -1, 2},
                               {2, 0, 4},
                               {2, 1, 2},
                               {2, 2, 1}}) {}

TSierraDitherer::TSierraDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 32,
                              {{0, 1, 5},
                               {0, 2, 3},
                               {1, -2, 2},
                               {1, -1, 4},
                               {1, 0, 5},
                               {1, 1, 4},
                               {1, 2, 2},
                               {2, -1, 2},
                               {2, 0, 3},
                               {2, 1, 2}}) {}

TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 48,
                              {{0, 1, 7},
                               {0, 2, 5},
                               {1, -2, 3},
                               {1, -1, 5},
                               {1, 0, 7},
                               {1, 1, 5},
                               {1, 2, 3},
                               {2, -2, 1},
                               {2, -1, 3},
                               {2, 0, 5},
                               {2, 1, 3},
                               {2, 2, 1}}) {}

TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, 200,
                              {{0, 2, 32},
                               {1, -3, 12},
                               {1, -1, 26},
                               {1, 1, 30},
                               {1, 3, 16},
                               {2, -2, 12},
                               {2, 0, 26},
                               {2, 2, 12},
                               {3, -3, 5},
                               {3, -1, 12},
                               {3, 1, 12},
                               {3, 3, 5}}) {}

TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(
          width, lookup, 32,
          {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}) {}

// dmNearest, and any mode without its own case, gives the plain engine, which maps without
// spreading errors.
std::unique_ptr<TDitherEngine> CreateDitherer(TDitherMode mode, int width, TColorLookup& lookup) {
    switch (mode) {
        case dmFloydSteinberg:
            return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
        case dmStucki:
            return std::make_unique<TStuckiDitherer>(width, lookup);
        case dmSierra:
            return std::make_unique<TSierraDitherer>(width, lookup);
        case dmJaJuNI:
            return std::make_unique<TJaJuNiDitherer>(width, lookup);
        case dmSteveArche:
            return std::make_unique<TSteveArcheDitherer>(width, lookup);
        case dmBurkes:
            return std::make_unique<TBurkesDitherer>(width, lookup);
        case dmNearest:
            break;
    }
    return std::make_unique<TDitherEngine>(width, lookup);
}

// ---- Octree quantizer ----

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : FMaxColors(std::max(maxColors, 1)), FColorBits(std::clamp(colorBits, 1, 8)) {
    // The root must be node 0, since AddColor and GetColorTable both start there; with colorBits
    // at least 1 it is reducible at level 0.
    newNode(0);
}

// Freed slots are reused before the vector grows. A node at depth colorBits is a counted leaf; any
// other node is pushed onto the front of its level's list, so reduce folds the most recently
// created node of a level first.
int TColorQuantizer::newNode(int level) {
    int index;
    if (!FFree.empty()) {
        index = FFree.back();
        FFree.pop_back();
        // Resetting clears the old children and sums left in a freed slot.
        FNodes[static_cast<size_t>(index)] = TOctreeNode{};
    } else {
        index = static_cast<int>(FNodes.size());
        FNodes.emplace_back();
    }
    TOctreeNode& node = FNodes[static_cast<size_t>(index)];
    if (level == FColorBits) {
        node.IsLeaf = true;
        ++FLeafCount;
    } else {
        node.Next = FReducibleNodes[level];
        FReducibleNodes[level] = index;
    }
    return index;
}

// Descends one level per bit, from bit 7 down. At level 0, (200, 100, 50) has top bits 1, 0, 0 and
// takes child 4. The walk stops at any leaf, including an inner node folded by reduce, so later
// colours under it add to its sums.
void TColorQuantizer::AddColor(int red, int green, int blue) {
    int node = 0;
    for (int level = 0;; ++level) {
        if (FNodes[static_cast<size_t>(node)].IsLeaf) break;
        const int shift = 7 - level;
        const int child = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        int next = FNodes[static_cast<size_t>(node)].Children[child];
        if (next < 0) {
            next = newNode(level + 1);  // may move FNodes
            // Indexed again after newNode, because a reference taken before it could point into
            // freed storage.
            FNodes[static_cast<size_t>(node)].Children[child] = next;
        }
        node = next;
    }
    TOctreeNode& leaf = FNodes[static_cast<size_t>(node)];
    ++leaf.PixelCount;
    leaf.RedSum += static_cast<std::uint64_t>(red);
    leaf.GreenSum += static_cast<std::uint64_t>(green);
    leaf.BlueSum += static_cast<std::uint64_t>(blue);
    while (FLeafCount > FMaxColors) reduce();
}

// Takes the deepest level with reducible nodes, so every child being folded is already a leaf and
// no subtree is orphaned.
void TColorQuantizer::reduce() {
    int level = FColorBits - 1;
    while (level > 0 && FReducibleNodes[level] < 0) --level;
    const int index = FReducibleNodes[level];
    if (index < 0) {
        FLeafCount = 0;  // nothing left to fold; cannot happen with a root in the tree
        return;
    }
    TOctreeNode& node = FNodes[static_cast<size_t>(index)];
    FReducibleNodes[level] = node.Next;
    int children = 0;
    for (int& c : node.Children) {
        if (c < 0) continue;
        const TOctreeNode& child = FNodes[static_cast<size_t>(c)];
        node.PixelCount += child.PixelCount;
        node.RedSum += child.RedSum;
        node.GreenSum += child.GreenSum;
        node.BlueSum += child.BlueSum;
        FFree.push_back(c);
        c = -1;
        ++children;
    }
    node.IsLeaf = true;
    // The node becomes one leaf in place of its children; folding three leaf children lowers the
    // count by two.
    FLeafCount -= children - 1;
}

// Depth first with children in index order 0..7. The mean truncates: pixels with red 10 and 13
// give 23 / 2 = 11.
void TColorQuantizer::walk(int index, std::vector<TColor>& colors) const {
    const TOctreeNode& node = FNodes[static_cast<size_t>(index)];
    if (node.IsLeaf) {
        if (node.PixelCount == 0) {
            colors.push_back(RGB(0, 0, 0));
        } else {
            colors.push_back(RGB(static_cast<int>(node.RedSum / node.PixelCount),
                                 static_cast<int>(node.GreenSum / node.PixelCount),
                                 static_cast<int>(node.BlueSum / node.PixelCount)));
        }
        return;
    }
    for (int c : node.Children) {
        if (c >= 0) walk(c, colors);
    }
}

std::vector<TColor> TColorQuantizer::GetColorTable() const {
    std::vector<TColor> colors;
    walk(0, colors);
    return colors;
}

namespace {

// Scan lines hold blue, green, red in that order, hence p[2] is passed as red.
void addPixels(TColorQuantizer& quantizer, TDIBReader& reader) {
    for (int y = 0; y < reader.Height(); ++y) {
        const Byte* p = reader.GetScanline(y);
        for (int x = 0; x < reader.Width(); ++x, p += 3) quantizer.AddColor(p[2], p[1], p[0]);
    }
}

// With the system colours, 236 quantized entries plus 20 fixed ones make exactly 256.
int maxColorsFor(int colors, bool withWindowsColors) {
    return withWindowsColors ? 236 : std::clamp(colors, 1, 256);
}

TPalette paletteOf(const TColorQuantizer& quantizer, int colors, bool withWindowsColors) {
    std::vector<TColor> table = quantizer.GetColorTable();
    const int maxColors = maxColorsFor(colors, withWindowsColors);
    // When the tree holds fewer leaves than maxColors, the table is padded with black; three
    // picture colours asked for as 16 give three means and thirteen blacks.
    table.resize(static_cast<size_t>(maxColors), RGB(0, 0, 0));
    if (!withWindowsColors) return table;
    TPalette p(std::begin(Windows20Colors), std::begin(Windows20Colors) + 10);
    p.insert(p.end(), table.begin(), table.end());
    p.insert(p.end(), std::begin(Windows20Colors) + 10, std::end(Windows20Colors));
    return p;
}

}  // namespace

// The same colors value limits the tree and sizes the resulting table.
TPalette CreateOptimizedPalette(TDIBReader& reader, int colors, int colorBits, bool withWindowsColors) {
    TColorQuantizer quantizer(maxColorsFor(colors, withWindowsColors), colorBits);
    addPixels(quantizer, reader);
    return paletteOf(quantizer, colors, withWindowsColors);
}

TPalette CreateOptimizedPaletteFromSingleBitmap(const TBitmap& bitmap, int colors, int colorBits,
                                                bool withWindowsColors) {
    TDIBReader reader(bitmap, pf24bit);
    return CreateOptimizedPalette(reader, colors, colorBits, withWindowsColors);
}

// One quantizer serves all bitmaps, so the resulting palette covers every picture in the list; a
// null entry raises the same error as a null list.
TPalette CreateOptimizedPaletteFromManyBitmaps(const std::vector<const TBitmap*>* bitmaps, int colors,
                                               int colorBits, bool withWindowsColors) {
    if (!bitmaps || bitmaps->empty()) GIFError(gifmsg::sInvalidBitmapList);
    TColorQuantizer quantizer(maxColorsFor(colors, withWindowsColors), colorBits);
    for (const TBitmap* bitmap : *bitmaps) {
        if (!bitmap) GIFError(gifmsg::sInvalidBitmapList);
        TDIBReader reader(*bitmap, pf24bit);
        addPixels(quantizer, reader);
    }
    return paletteOf(quantizer, colors, withWindowsColors);
}

// ---- Reduction ----

std::unique_ptr<TBitmap> ReduceColors(const TBitmap& bitmap, TColorReduction reduction,
                                      TDitherMode ditherMode, int reductionBits,
                                      const TPalette* customPalette) {
    // Created first so that an empty source, or a palette without entries, returns an empty
    // bitmap.
    auto result = std::make_unique<TBitmap>();
    if (reduction == rmNone) {
        result->Assign(&bitmap);
        result->SetPixelFormat(pf24bit);
        return result;
    }
    if (bitmap.GetEmpty()) return result;
    TDIBReader reader(bitmap, pf24bit);

    TPalette palette;
    std::unique_ptr<TColorLookup> lookup;
    // The grey, monochrome and web palettes get arithmetic lookups; all other palettes get the
    // cached nearest-entry search.
    switch (reduction) {
        case rmWindows20:
            palette = CreateWindows20Palette();
            break;
        case rmWindows256:
            palette = CreateHalftoneScreenPalette();
            break;
        case rmWindowsGray:
            palette = CreateWindowsGrayPalette();
            break;
        case rmMonochrome:
            palette = CreateMonochromePalette();
            lookup = std::make_unique<TMonochromeLookup>();
            break;
        case rmGrayScale:
            palette = CreateGrayScalePalette();
            lookup = std::make_unique<TGrayScaleLookup>();
            break;
        case rmNetscape:
            palette = WebPalette();
            lookup = std::make_unique<TNetscapeColorLookup>();
            break;
        case rmQuantize:
            // For example, reductionBits 3 asks for 1 << 3 = 8 colours with a full-depth tree.
            palette = CreateOptimizedPalette(reader, 1 << std::clamp(reductionBits, 1, 8), 8, false);
            break;
        case rmQuantizeWindows:
            palette = CreateOptimizedPalette(reader, 256, 8, true);
            break;
        case rmPalette:
            // A null customPalette leaves the palette empty, which the colour check below turns
            // into an empty result.
            if (customPalette) palette = *customPalette;
            break;
        case rmNone:
            break;
    }
    if (!lookup) lookup = std::make_unique<TFastColorLookup>(palette);
    if (lookup->Colors() == 0) return result;

    const int width = reader.Width(), height = reader.Height();
    // The ditherer keeps a reference to *lookup; lookup is declared first, so it is destroyed
    // after the ditherer.
    std::unique_ptr<TDitherEngine> ditherer = CreateDitherer(ditherMode, width, *lookup);
    TDIBWriter writer(*result, pf8bit, width, height, &palette);
    int r, g, b;
    for (int y = 0; y < height; ++y) {
        const Byte* src = reader.GetScanline(y);
        Byte* dst = writer.GetScanline(y);
        // The loop is bounded by the ditherer's column, not x, so each row is visited once in the
        // serpentine direction; for width 3 an odd row visits 2, 1, 0 and stops at -1.
        for (int x = ditherer->Column(); x >= 0 && x < width; x = ditherer->Column()) {
            const Byte* p = src + static_cast<size_t>(x) * 3;
            dst[x] = static_cast<Byte>(ditherer->Dither(p[2], p[1], p[0], r, g, b));
        }
        // Must follow every row: it resets the column inside 0..width - 1, without which the next
        // row's loop would not run at all.
        ditherer->NextLine();
    }
    writer.Finish();
    return result;
}

}  // namespace kiv
