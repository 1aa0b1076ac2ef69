// TCustomImageList and TChangeLink.
#include "platform/graphics/ImageList.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/RasterOps.h"

namespace kiv {

// ---- TChangeLink ----

TChangeLink::~TChangeLink() {
    // The list clears FSender when it is destroyed first, so this call happens only while the list
    // still exists.
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    // The list is passed as the sender; after the list is gone, FSender is null.
    if (OnChange) OnChange(FSender);
}

// ---- TCustomImageList ----

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(int AWidth, int AHeight, TComponent* AOwner) : TComponent(AOwner) {
    // Sizes below 1 become 1, which keeps the division in addImages defined.
    FWidth = std::max(AWidth, 1);
    FHeight = std::max(AHeight, 1);
}

TCustomImageList::~TCustomImageList() {
    // The links are not owned. Clearing their sender stops their destructors from calling into
    // this freed list.
    for (TChangeLink* link : FLinks) link->SetSender(nullptr);
}

void TCustomImageList::SetWidth(int Value) {
    Value = std::max(Value, 1);
    if (Value == FWidth) return;
    FWidth = Value;
    // Images of the old size are dropped, and listeners are told.
    FImages.clear();
    Change();
}

void TCustomImageList::SetHeight(int Value) {
    Value = std::max(Value, 1);
    if (Value == FHeight) return;
    FHeight = Value;
    FImages.clear();
    Change();
}

int TCustomImageList::addImages(TBitmap* Image, TBitmap* Mask, bool useKey, TColor key) {
    if (!Image || Image->GetEmpty()) return -1;
    // A 40-wide strip with FWidth 16 gives 2 images, and its last 8 columns are dropped. A 10-wide
    // image gives 1 image whose columns 10 to 15 stay transparent.
    const int count = std::max(Image->GetWidth() / FWidth, 1);
    // clDefault takes the key from the bottom-left pixel.
    if (useKey && key == clDefault) key = Image->GetPixels(0, Image->GetHeight() - 1);
    // The key is converted to the raw pixel form so it can be compared with surface words.
    const std::uint32_t keyPixel = ColorToPixel(key);
    cairo_surface_t* src = Image->Surface();
    cairo_surface_flush(src);
    const int srcStride = cairo_image_surface_get_stride(src);
    const Byte* srcData = cairo_image_surface_get_data(src);
    const int first = GetCount();
    for (int n = 0; n < count; ++n) {
        TImage img;
        img.Bitmap = std::make_unique<TBitmap>();
        img.Bitmap->SetSize(FWidth, FHeight);
        // The mask starts all 1, so any part the source does not cover stays transparent.
        img.Mask.assign(static_cast<size_t>(FWidth) * FHeight, 1);
        for (int y = 0; y < FHeight && y < Image->GetHeight(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(img.Bitmap->ScanLine(y));
            const auto* srcRow =
                reinterpret_cast<const std::uint32_t*>(srcData + static_cast<size_t>(y) * srcStride);
            for (int x = 0; x < FWidth; ++x) {
                const int sx = n * FWidth + x;
                if (sx >= Image->GetWidth()) break;
                // The top byte is dropped, so the key matches on RGB alone.
                const std::uint32_t pixel = srcRow[sx] & 0xFFFFFF;
                row[x] = pixel;
                bool transparent = useKey && pixel == keyPixel;
                // A given mask overrides the colour key; a clNone reading counts as opaque.
                if (Mask) transparent = Mask->GetPixels(sx, y) != clBlack && Mask->GetPixels(sx, y) != clNone;
                img.Mask[static_cast<size_t>(y) * FWidth + x] = transparent;
            }
        }
        FImages.push_back(std::move(img));
    }
    Change();
    // Change runs once, after all the images are added.
    return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) { return addImages(Image, Mask, false, clNone); }

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    return addImages(Image, nullptr, true, MaskColor);
}

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= GetCount()) throw EInvalidOperation("Invalid ImageList Index");
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    FImages.clear();
    Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index) {
    if (!Canvas || Index < 0 || Index >= GetCount()) return;
    TImage& img = FImages[static_cast<size_t>(Index)];
    // Drawn at 1:1, with masked pixels left untouched on the canvas.
    raster::StretchSurfaceMasked(*Canvas, Bounds(X, Y, FWidth, FHeight), img.Bitmap->Surface(),
                                 Rect(0, 0, FWidth, FHeight),
                                 raster::TMaskView{img.Mask.data(), FWidth, FHeight, FWidth});
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    if (!Image) return;
    Image->SetSize(FWidth, FHeight);
    // The image is drawn over what the resized bitmap holds, without clearing it first.
    Draw(Image->Canvas(), 0, 0, Index);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    // A duplicate is ignored. A link listens to at most one list, so it moves here from any other.
    if (!Value || std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end()) return;
    if (Value->GetSender() && Value->GetSender() != this) Value->GetSender()->UnRegisterChanges(Value);
    Value->SetSender(this);
    FLinks.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto it = std::find(FLinks.begin(), FLinks.end(), Value);
    if (it == FLinks.end()) return;
    FLinks.erase(it);
    Value->SetSender(nullptr);
}

void TCustomImageList::Change() {
    if (OnChange) OnChange(this);
    // A listener may unregister while being told: walk a copy.
    const std::vector<TChangeLink*> links = FLinks;
    for (TChangeLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->Change();
}

void ReplaceImageList(TComponent* Holder, TChangeLink* Link, TCustomImageList*& Current,
                      TCustomImageList* Value) {
    if (Value == Current) return;
    if (Current) {
        if (Link) Current->UnRegisterChanges(Link);
        // Holder stops watching the old list being freed.
        Current->RemoveFreeNotification(Holder);
    }
    Current = Value;
    if (Current) {
        if (Link) Current->RegisterChanges(Link);
        Current->FreeNotification(Holder);
    }
}

}  // namespace kiv
