// Colour reduction: a true-colour bitmap becomes an 8-bit bitmap of at most
// 256 colours.
//
// ReduceColors chooses a palette by the reduction method (fixed tables, the
// web palette, grey scales, or an octree quantizer over the picture's own
// colours), maps every pixel to a palette index through a colour lookup, and
// optionally spreads the mapping error over the neighbours with one of six
// error-diffusion filters.  Rows are scanned in serpentine order (left to
// right, then right to left), so the filters' "ahead" is the direction of
// travel.
//
// Sections: palettes, colour lookups, ditherers, octree quantizer, reduction.
#pragma once

#include <memory>
#include <vector>

#include "gif/GIFImage.h"
#include "gif/raster/GIFBitmapAccess.h"

namespace kiv {

namespace gifmsg {
inline constexpr std::u16string_view sInvalidBitmapList = u"Invalid bitmap list";
}  // namespace gifmsg

// ---- Palettes ----

// The 20 colours of the classic system palette: entries 0-9 of a 256-entry
// system palette, then entries 246-255.
extern const TColor Windows20Colors[20];
// 216 entries: r * 36 + g * 6 + b is (r * 51, g * 51, b * 51).
TPalette WebPalette();
// 256 greys, entry i = (i, i, i).
TPalette CreateGrayScalePalette();
// Black, white.
TPalette CreateMonochromePalette();
// Greys 0, 128, 192, 255.
TPalette CreateWindowsGrayPalette();
// 256 entries: the 20 system colours at 0-9 and 246-255, between them a
// 6 x 6 x 6 colour cube and 20 grey steps.
TPalette CreateHalftoneScreenPalette();
// The system palette's 20 colours in order.
TPalette CreateWindows20Palette();

// Octree palettes over the pixels of bitmaps: colors entries, or with
// withWindowsColors 256 entries holding the 20 system colours at 0-9 and
// 246-255 and 236 quantized colours between them.  Entries the pictures do
// not fill are black.  colorBits is the octree's depth (1..8).
TPalette CreateOptimizedPalette(TDIBReader& reader, int colors, int colorBits, bool withWindowsColors);
TPalette CreateOptimizedPaletteFromSingleBitmap(const TBitmap& bitmap, int colors, int colorBits,
                                                bool withWindowsColors);
// A null or empty list raises "Invalid bitmap list".
TPalette CreateOptimizedPaletteFromManyBitmaps(const std::vector<const TBitmap*>* bitmaps, int colors,
                                               int colorBits, bool withWindowsColors);

// ---- Colour lookups ----

// Maps a colour to a palette index and gives back that entry's colour.
class TColorLookup {
public:
    explicit TColorLookup(int colors) : FColors(colors) {}
    virtual ~TColorLookup() = default;
    int Colors() const { return FColors; }
    virtual int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) = 0;

protected:
    int FColors;
};

// Any palette: the nearest entry (smallest sum of channel differences, the
// first on ties), remembered per 32 x 32 x 32 cell of a 15-bit colour key,
// so all colours of a cell share the answer found for the first of them.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const TPalette& palette);
    int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;

private:
    std::vector<TColor> FPalette;
    std::vector<Word> FInverse;  // 32768 slots, 0xFFFF unknown
};

// The web palette: each channel (c + 3) div 51.
class TNetscapeColorLookup : public TColorLookup {
public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;
};

// 256 greys: (77 r + 150 g + 29 b) shr 8.
class TGrayScaleLookup : public TColorLookup {
public:
    TGrayScaleLookup() : TColorLookup(256) {}
    int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;
};

// Black below a luminance of 32513 / 256, else white.
class TMonochromeLookup : public TColorLookup {
public:
    TMonochromeLookup() : TColorLookup(2) {}
    int Lookup(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;
};

// ---- Ditherers ----

// Maps pixels in serpentine order without spreading errors: Dither answers
// the lookup's index and moves Column by Direction; NextLine reverses the
// direction and puts Column at the row's start in the new direction.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup) : FWidth(width), FLookup(lookup) {}
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;
    virtual int Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue);
    virtual void NextLine();
    // Passes a pixel the picture leaves out (a transparent one): the column
    // moves on, no error is taken or spread.
    void Skip() { FColumn += FDirection; }
    int Direction() const { return FDirection; }
    int Column() const { return FColumn; }
    int Width() const { return FWidth; }

protected:
    int FDirection = 1;
    int FColumn = 0;
    int FWidth;
    TColorLookup& FLookup;
};

// One weight of a filter: Row 0 is the current row, Offset counts pixels in
// the direction of travel.
struct TDitherWeight {
    int Row;
    int Offset;
    int Weight;
};

// Error diffusion with a filter table: per channel, the value plus the
// gathered error ((sum + divisor / 2) / divisor, truncated toward zero) is
// clamped to 0..255 and looked up; the difference to the entry chosen is
// spread by the weights.  Errors beyond a row's ends are lost.
class TErrorDiffusionDitherer : public TDitherEngine {
public:
    TErrorDiffusionDitherer(int width, TColorLookup& lookup, int divisor, std::vector<TDitherWeight> weights);
    int Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) override;
    void NextLine() override;

private:
    int FDivisor;
    std::vector<TDitherWeight> FWeights;
    int FReach = 0;               // pixels the filter reaches beyond a row's ends
    int FRows = 1;                // the current row and those below it
    int FStride = 0;              // width + 2 * reach
    std::vector<int> FErrors[3];  // FRows rows of FStride per channel, current row first
};

class TFloydSteinbergDitherer : public TErrorDiffusionDitherer {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& lookup);
};
class TStuckiDitherer : public TErrorDiffusionDitherer {
public:
    TStuckiDitherer(int width, TColorLookup& lookup);
};
class TSierraDitherer : public TErrorDiffusionDitherer {
public:
    TSierraDitherer(int width, TColorLookup& lookup);
};
class TJaJuNiDitherer : public TErrorDiffusionDitherer {
public:
    TJaJuNiDitherer(int width, TColorLookup& lookup);
};
class TSteveArcheDitherer : public TErrorDiffusionDitherer {
public:
    TSteveArcheDitherer(int width, TColorLookup& lookup);
};
class TBurkesDitherer : public TErrorDiffusionDitherer {
public:
    TBurkesDitherer(int width, TColorLookup& lookup);
};

std::unique_ptr<TDitherEngine> CreateDitherer(TDitherMode mode, int width, TColorLookup& lookup);

// ---- Octree quantizer ----

// Colours are added one at a time; whenever the tree holds more than
// MaxColors leaves, the head of the deepest non-empty reducible list is
// folded into a leaf.  The palette is the leaves' mean colours, children
// walked in index order.
class TColorQuantizer {
public:
    TColorQuantizer(int maxColors, int colorBits);
    void AddColor(int red, int green, int blue);
    // The leaves' colours, depth first (a leaf without pixels gives black).
    std::vector<TColor> GetColorTable() const;
    int LeafCount() const { return FLeafCount; }

private:
    struct TOctreeNode {
        bool IsLeaf = false;
        LongWord PixelCount = 0;
        std::uint64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
        int Next = -1;  // next node of the same level's reducible list
        int Children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    };
    int newNode(int level);
    void reduce();
    void walk(int node, std::vector<TColor>& colors) const;

    std::vector<TOctreeNode> FNodes;  // node 0 is the root
    std::vector<int> FFree;           // indexes of freed nodes
    int FReducibleNodes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int FLeafCount = 0;
    int FMaxColors;
    int FColorBits;
};

// ---- Reduction ----

// A new 8-bit bitmap of the pixels of bitmap in the palette the reduction
// chooses (rmNone: a 24-bit copy).  The source is read through a copy and
// stays as it is.  rmPalette takes customPalette (null: none); a palette
// without entries gives an empty bitmap.  reductionBits (1..8) sets the
// rmQuantize palette's size, 2^reductionBits.
std::unique_ptr<TBitmap> ReduceColors(const TBitmap& bitmap, TColorReduction reduction,
                                      TDitherMode ditherMode, int reductionBits,
                                      const TPalette* customPalette);

}  // namespace kiv
