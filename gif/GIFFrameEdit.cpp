// The two frame edits of animation optimizing, on palette indexes alone:
// Crop trims a transparent frame to its visible part; Merge makes the
// pixels transparent that repeat the frame shown before.
#include <algorithm>
#include <vector>

#include "gif/GIFImage.h"

namespace kiv {

// ---- Crop ----

void TGIFSubImage::Crop() {
    // Only a transparent frame with a graphic control block can be trimmed; the edges it removes
    // are the runs of its transparent index.
    if (Empty() || !FTransparent || !FGraphicControlExtension) return;
    const Byte t = FGraphicControlExtension->GetTransparentColorIndex();
    const int w = Width(), h = Height();
    auto at = [&](int x, int y) {
        return FData[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    auto columnVisible = [&](int x) {
        for (int y = 0; y < h; ++y) {
            if (at(x, y) != t) return true;
        }
        return false;
    };
    // When every column is transparent, the frame is cleared instead of cropped.
    int left = 0;
    while (left < w && !columnVisible(left)) ++left;
    if (left == w) {
        Clear();
        return;
    }
    int right = w - 1;
    while (!columnVisible(right)) --right;
    auto rowVisible = [&](int y) {
        for (int x = left; x <= right; ++x) {
            if (at(x, y) != t) return true;
        }
        return false;
    };
    int top = 0;
    while (!rowVisible(top)) ++top;
    int bottom = h - 1;
    while (!rowVisible(bottom)) --bottom;

    const int newWidth = right - left + 1, newHeight = bottom - top + 1;
    // Bounds that are already tight cost no copy and no bitmap rebuild.
    if (newWidth == w && newHeight == h) return;
    std::vector<Byte> cropped(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    for (int y = 0; y < newHeight; ++y) {
        const Byte* from =
            &FData[static_cast<size_t>(y + top) * static_cast<size_t>(w) + static_cast<size_t>(left)];
        std::copy(from, from + newWidth, cropped.begin() + static_cast<long>(y) * newWidth);
    }
    FData = std::move(cropped);
    // The frame's position moves by the trimmed margins, so its visible pixels stay in place on
    // the canvas: Left 10 with 3 empty columns becomes 13.
    FImageDescriptor.Left = static_cast<Word>(FImageDescriptor.Left + left);
    FImageDescriptor.Top = static_cast<Word>(FImageDescriptor.Top + top);
    FImageDescriptor.Width = static_cast<Word>(newWidth);
    FImageDescriptor.Height = static_cast<Word>(newHeight);
    FreeBitmap();
}

// ---- Merge ----

void TGIFSubImage::Merge(TGIFSubImage* previous) {
    // Only the shown previous frame is compared, and only where the two frames overlap.
    if (Empty() || !previous || previous == this || previous->Empty()) return;
    if (const TGIFGraphicControlExtension* gce = previous->GraphicControlExtension()) {
        // What Previous leaves behind is not what it showed.
        if (gce->GetDisposal() == dmBackground || gce->GetDisposal() == dmPrevious) return;
    }
    const TRect mine = GetBoundsRect(), theirs = previous->GetBoundsRect();
    const int x0 = std::max(mine.Left, theirs.Left), x1 = std::min(mine.Right, theirs.Right);
    const int y0 = std::max(mine.Top, theirs.Top), y1 = std::min(mine.Bottom, theirs.Bottom);
    // Treats Right and Bottom as exclusive, so frames that only touch have no overlap and nothing
    // is merged.
    if (x0 >= x1 || y0 >= y1) return;

    const bool wasTransparent = FTransparent && FGraphicControlExtension;
    int t = wasTransparent ? FGraphicControlExtension->GetTransparentColorIndex() : -1;
    const bool local = FColorMap.Count() > 0;
    // Without a transparent index already, one must be added, which needs fewer than 256 entries
    // in the map it goes to.
    if (!wasTransparent) {
        // A new transparent index needs room in the table it goes to.
        if (local ? FColorMap.Count() >= 256
                  : (!FImage || FImage->ColorMap().Count() == 0 || FImage->ColorMap().Count() >= 256))
            return;
    }
    // Chosen at the first pixel that needs it, so a frame with nothing to
    // merge gets no new entry.
    auto chooseIndex = [&]() {
        // A local map gets a new black entry. For the global map, another global-map frame's
        // transparent index is reused if one exists; otherwise a black entry is appended.
        if (local) return FColorMap.Add(TGIFColor{});
        for (int i = 0; i < FImage->Images().Count(); ++i) {
            TGIFSubImage* other = FImage->Images().Items(i);
            if (other != this && other->Transparent() && other->GraphicControlExtension() &&
                other->ColorMap().Count() == 0)
                return int{other->GraphicControlExtension()->GetTransparentColorIndex()};
        }
        return FImage->ColorMap().Add(TGIFColor{});
    };

    TGIFColorMap& myMap = ActiveColorMap();
    TGIFColorMap& theirMap = previous->ActiveColorMap();
    // In a shared map equal indexes mean equal pixels; across maps the colour entries are
    // compared, and an index beyond its map never matches.
    const bool sameMap = &myMap == &theirMap;
    const int previousT = previous->Transparent() && previous->GraphicControlExtension()
                              ? previous->GraphicControlExtension()->GetTransparentColorIndex()
                              : -1;
    for (int y = y0; y < y1; ++y) {
        Byte* row = Scanline(y - Top());
        const Byte* theirRow = previous->Scanline(y - previous->Top());
        for (int x = x0; x < x1; ++x) {
            Byte& p = row[x - Left()];
            const Byte q = theirRow[x - previous->Left()];
            // Pixels already transparent, and places where the previous frame was transparent and
            // so did not show its index, are left as they are.
            if (p == t || q == previousT) continue;
            bool same;
            if (sameMap) {
                same = p == q;
            } else {
                same = p < myMap.Count() && q < theirMap.Count() && myMap.Entry(p) == theirMap.Entry(q);
            }
            if (!same) continue;
            if (t < 0) t = chooseIndex();
            p = static_cast<Byte>(t);
        }
    }
    // Transparency is switched on only if at least one pixel took the new index.
    if (!wasTransparent && t >= 0) SetTransparency(true, static_cast<Byte>(t));
    FreeBitmap();
}

}  // namespace kiv
