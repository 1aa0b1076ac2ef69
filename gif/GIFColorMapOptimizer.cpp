// Colour-map optimization, on palette indexes alone.
//
// - TGIFColorMap::Optimize: one map at a time.  The map's kind counts the
//   pixels of the frames that use it (BuildHistogram) and renumbers them
//   (MapImages); DoOptimize sorts the entries by use, drops the unused ones
//   and rewrites the map.
// - TColorMapOptimizer (TGIFImage::OptimizeColorMap): merges the global map
//   and every local map into one global map.  It counts every frame into the
//   histogram of its map, prunes unused entries, merges equal colours of all
//   maps, keeps the most used 256 (255 and a black transparent entry when a
//   frame needs one), maps the rest to their nearest kept colour and
//   renumbers every frame's pixels.
//
// Both repair a pixel at or beyond its map's count to 0 with "Color not in
// color table", so what they leave always saves.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "gif/GIFImage.h"

namespace kiv {

namespace {

// Counts one frame's pixels into counts; pixels beyond the map's count
// become 0 with one warning for the frame.
void countPixels(TGIFSubImage& frame, int mapCount, std::array<Int64, 256>& counts) {
    bool repaired = false;
    for (Byte& p : frame.Data()) {
        if (p >= mapCount) {
            p = 0;
            repaired = true;
        }
        ++counts[p];
    }
    if (repaired) frame.Warning(gsWarning, WideString(gifmsg::sInvalidColor));
}

void mapPixels(TGIFSubImage& frame, const std::array<Byte, 256>& map) {
    for (Byte& p : frame.Data()) p = map[p];
    if (frame.Transparent() && frame.GraphicControlExtension()) {
        TGIFGraphicControlExtension* gce = frame.GraphicControlExtension();
        gce->SetTransparentColorIndex(map[gce->GetTransparentColorIndex()]);
    }
    frame.FreeBitmap();
    frame.FreePalette();
}

}  // namespace

// ---- One colour map ----

bool TGIFColorMap::Optimize() { return DoOptimize(); }

bool TGIFColorMap::DoOptimize() {
    if (FCount <= 1) return false;
    FOptimized = true;
    std::array<Int64, 256> counts{};
    BuildHistogram(counts);

    // Stable, so entries of equal use keep their order and a map that is
    // already ordered by use is left alone.
    std::vector<int> order(static_cast<size_t>(FCount));
    for (int i = 0; i < FCount; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
    });
    bool inPlace = true;
    for (int i = 0; i < FCount; ++i) inPlace = inPlace && order[static_cast<size_t>(i)] == i;
    if (inPlace) return true;

    std::array<Byte, 256> map{};
    for (int i = 0; i < FCount; ++i)
        map[static_cast<size_t>(order[static_cast<size_t>(i)])] = static_cast<Byte>(i);
    MapImages(map);
    std::array<TGIFColor, 256> sorted{};
    int used = FCount;
    for (int i = 0; i < FCount; ++i) {
        int from = order[static_cast<size_t>(i)];
        sorted[static_cast<size_t>(i)] = FData[static_cast<size_t>(from)];
        if (counts[static_cast<size_t>(from)] == 0 && used == FCount) used = i;
    }
    FData = sorted;
    FCount = used;
    Changed();
    return true;
}

bool TGIFGlobalColorMap::Optimize() {
    TGIFImage* image = FHeader->Image();
    if (!image || image->Images().Count() == 0) return false;
    return DoOptimize();
}

void TGIFGlobalColorMap::BuildHistogram(std::array<Int64, 256>& counts) {
    TGIFImage* image = FHeader->Image();
    if (!image) return;
    for (int i = 0; i < image->Images().Count(); ++i) {
        TGIFSubImage* frame = image->Images().Items(i);
        if (&frame->ActiveColorMap() == this) countPixels(*frame, Count(), counts);
    }
}

void TGIFGlobalColorMap::MapImages(const std::array<Byte, 256>& map) {
    TGIFImage* image = FHeader->Image();
    if (!image) return;
    for (int i = 0; i < image->Images().Count(); ++i) {
        TGIFSubImage* frame = image->Images().Items(i);
        if (&frame->ActiveColorMap() == this) mapPixels(*frame, map);
    }
}

void TGIFLocalColorMap::BuildHistogram(std::array<Int64, 256>& counts) {
    countPixels(*FSubImage, Count(), counts);
}

void TGIFLocalColorMap::MapImages(const std::array<Byte, 256>& map) { mapPixels(*FSubImage, map); }

// ---- All colour maps into one ----

class TColorMapOptimizer {
public:
    explicit TColorMapOptimizer(TGIFImage& image) : FImage(image) {}
    void Optimize();

private:
    struct TEntry {
        Int64 Count = 0;  // -1 once pruned as unused
        int Index = 0;    // the entry's index in its own map
        int NewIndex = 256;
        TGIFColor Color;
        TEntry* Head = nullptr;  // the equal entry this one was merged into
    };
    struct THistogram {
        std::vector<TEntry> Entries;
        std::vector<TGIFSubImage*> Images;
    };

    THistogram makeHistogram(const TGIFColorMap& map);
    bool countFrame(THistogram& histogram, int mapCount, TGIFSubImage& frame);

    TGIFImage& FImage;
    std::vector<THistogram> FHistograms;
    std::vector<TEntry*> FColorLookup;
    bool FTransparent = false;
};

TColorMapOptimizer::THistogram TColorMapOptimizer::makeHistogram(const TGIFColorMap& map) {
    THistogram h;
    h.Entries.resize(static_cast<size_t>(map.Count()));
    for (int i = 0; i < map.Count(); ++i) {
        h.Entries[static_cast<size_t>(i)].Index = i;
        h.Entries[static_cast<size_t>(i)].Color = map.Entry(i);
    }
    return h;
}

// Counts the frame into the histogram; answers whether a pixel had the
// frame's transparent index.  A transparent frame that never uses its
// transparent index stops being transparent.
bool TColorMapOptimizer::countFrame(THistogram& histogram, int mapCount, TGIFSubImage& frame) {
    if (frame.Empty()) return false;
    histogram.Images.push_back(&frame);
    bool transparent = frame.Transparent() && frame.GraphicControlExtension();
    int transparentIndex = transparent ? frame.GraphicControlExtension()->GetTransparentColorIndex() : -1;
    bool usesTransparency = false;
    bool repaired = false;
    for (Byte& p : frame.Data()) {
        if (p == transparentIndex) {
            usesTransparency = true;
            continue;
        }
        if (p >= mapCount) {
            p = 0;
            repaired = true;
        }
        Int64& count = histogram.Entries[p].Count;
        if (count >= INT_MAX) break;
        ++count;
    }
    if (repaired) frame.Warning(gsWarning, WideString(gifmsg::sInvalidColor));
    if (transparent && !usesTransparency) frame.SetTransparency(false, 0);
    return usesTransparency;
}

void TColorMapOptimizer::Optimize() {
    TGIFImageList& frames = FImage.Images();
    TGIFGlobalColorMap& global = FImage.ColorMap();
    // A repaired pixel must index an entry; an empty map has none, so such a
    // frame is left out of the counting.
    if (global.Count() > 0) {
        THistogram h = makeHistogram(global);
        for (int i = 0; i < frames.Count(); ++i) {
            TGIFSubImage* frame = frames.Items(i);
            if (frame->ColorMap().Count() == 0 && !frame->Empty())
                FTransparent = countFrame(h, global.Count(), *frame) || FTransparent;
        }
        if (!h.Images.empty()) FHistograms.push_back(std::move(h));
    }
    for (int i = 0; i < frames.Count(); ++i) {
        TGIFSubImage* frame = frames.Items(i);
        if (frame->ColorMap().Count() > 0 && !frame->Empty()) {
            THistogram h = makeHistogram(frame->ColorMap());
            FTransparent = countFrame(h, frame->ColorMap().Count(), *frame) || FTransparent;
            FHistograms.push_back(std::move(h));
        }
    }

    FImage.PaintStop();
    std::lock_guard<std::recursive_mutex> lock(FImage.PainterLock());

    // The used entries of every map.
    auto byCount = [](const TEntry* a, const TEntry* b) { return a->Count > b->Count; };
    for (THistogram& h : FHistograms) {
        for (TEntry& e : h.Entries) {
            if (e.Count == 0) {
                e.Count = -1;
            } else {
                FColorLookup.push_back(&e);
            }
        }
    }

    // Equal colours of different maps become one entry: the first of each
    // run keeps the summed count, the others refer to it.
    std::stable_sort(FColorLookup.begin(), FColorLookup.end(), [](const TEntry* a, const TEntry* b) {
        return GIFColorToRGB(a->Color) > GIFColorToRGB(b->Color);
    });
    for (size_t i = 0; i < FColorLookup.size();) {
        TEntry* head = FColorLookup[i];
        size_t j = i + 1;
        for (; j < FColorLookup.size() && FColorLookup[j]->Color == head->Color; ++j) {
            head->Count += FColorLookup[j]->Count;
            FColorLookup[j]->Count = 0;
            FColorLookup[j]->Head = head;
        }
        i = j;
    }

    // The most used colours are kept; merged entries follow their head, the
    // others take the nearest kept colour.
    std::stable_sort(FColorLookup.begin(), FColorLookup.end(), byCount);
    const int limit = FTransparent ? 255 : 256;
    int newCount = 0;
    while (newCount < static_cast<int>(FColorLookup.size()) && newCount < limit &&
           FColorLookup[static_cast<size_t>(newCount)]->Count > 0)
        ++newCount;
    std::array<TGIFColor, 256> newColorMap{};
    for (int i = 0; i < newCount; ++i) {
        FColorLookup[static_cast<size_t>(i)]->NewIndex = i;
        newColorMap[static_cast<size_t>(i)] = FColorLookup[static_cast<size_t>(i)]->Color;
    }
    for (size_t i = static_cast<size_t>(newCount); i < FColorLookup.size(); ++i) {
        TEntry* e = FColorLookup[i];
        if (e->Count == 0 && e->Head) {
            e->NewIndex = e->Head->NewIndex;
            continue;
        }
        int best = 0;
        int bestDistance = 765;
        for (int k = 0; k < newCount; ++k) {
            const TGIFColor& c = newColorMap[static_cast<size_t>(k)];
            int d = std::abs(c.Red - e->Color.Red) + std::abs(c.Green - e->Color.Green) +
                    std::abs(c.Blue - e->Color.Blue);
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        e->NewIndex = best;
    }
    int transparentIndex = 0;
    if (FTransparent) {
        transparentIndex = newCount;
        newColorMap[static_cast<size_t>(newCount)] = TGIFColor{};
        ++newCount;
    }

    for (int i = 0; i < frames.Count(); ++i) frames.Items(i)->ColorMap().Clear();
    global.ImportColorMap(newColorMap.data(), newCount);
    global.SetOptimized(true);

    for (THistogram& h : FHistograms) {
        std::array<Byte, 256> map{};
        for (const TEntry& e : h.Entries) {
            if (e.Count >= 0 && e.NewIndex < 256)
                map[static_cast<size_t>(e.Index)] = static_cast<Byte>(e.NewIndex);
        }
        for (TGIFSubImage* frame : h.Images) {
            if (FTransparent && frame->Transparent() && frame->GraphicControlExtension()) {
                int old = frame->GraphicControlExtension()->GetTransparentColorIndex();
                frame->GraphicControlExtension()->SetTransparentColorIndex(
                    static_cast<Byte>(transparentIndex));
                for (Byte& p : frame->Data()) p = p == old ? static_cast<Byte>(transparentIndex) : map[p];
            } else {
                for (Byte& p : frame->Data()) p = map[p];
            }
        }
    }
    for (int i = 0; i < frames.Count(); ++i) {
        frames.Items(i)->FreeBitmap();
        frames.Items(i)->FreePalette();
    }
}

void TGIFImage::OptimizeColorMap() {
    TColorMapOptimizer optimizer(*this);
    optimizer.Optimize();
}

}  // namespace kiv
