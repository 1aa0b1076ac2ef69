// Image lists: TCustomImageList keeps images of one size, each with a mask,
// draws them transparently and tells registered TChangeLink objects when
// its contents change.  TImageList is the class components create.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

class TCustomImageList;

// Connects a listener to an image list.  A link unregisters itself when it
// is destroyed; a list that goes away first clears the links' sender.
class TChangeLink : public TObject {
public:
    TChangeLink() = default;
    ~TChangeLink() override;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    TCustomImageList* GetSender() const { return FSender; }
    void SetSender(TCustomImageList* Value) { FSender = Value; }
    // Raises OnChange with the list as sender.
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    // A list of images of AWidth x AHeight.
    TCustomImageList(int AWidth, int AHeight, TComponent* AOwner = nullptr);
    ~TCustomImageList() override;

    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    // Changing the image size (values below 1 count as 1) removes the images.
    void SetWidth(int Value);
    void SetHeight(int Value);
    int GetCount() const { return static_cast<int>(FImages.size()); }

    // Adds Image.Width / Width images cut from Image side by side (one image
    // when narrower); Mask (same layout) is non-black where transparent, none
    // for opaque.  Answers the index of the first one, -1 for no image.
    int Add(TBitmap* Image, TBitmap* Mask);
    // As Add, with the pixels of MaskColor transparent (clDefault: the
    // colour of Image's bottom-left pixel).
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // A bad index raises EInvalidOperation "Invalid ImageList Index".
    void Delete(int Index);
    void Clear();

    // Draws image Index at (X, Y) leaving its transparent pixels untouched;
    // a bad index draws nothing.
    void Draw(TCanvas* Canvas, int X, int Y, int Index);
    // Sizes Image to the list's image size and draws image Index on it (over
    // what the bitmap holds).
    void GetBitmap(int Index, TBitmap* Image);

    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);

    TNotifyEvent OnChange;

protected:
    // Raises OnChange and tells every registered link.
    virtual void Change();

private:
    struct TImage {
        std::unique_ptr<TBitmap> Bitmap;  // pfDevice, Width x Height
        std::vector<Byte> Mask;           // 1 = transparent, Width * Height
    };
    int addImages(TBitmap* Image, TBitmap* Mask, bool useKey, TColor key);

    int FWidth = 16;
    int FHeight = 16;
    std::vector<TImage> FImages;
    std::vector<TChangeLink*> FLinks;  // not owned
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

// Moves a control's images from the list in Current to Value: Link (when
// given) and Holder's free notification leave the old list and join the new.
void ReplaceImageList(TComponent* Holder, TChangeLink* Link, TCustomImageList*& Current,
                      TCustomImageList* Value);

}  // namespace kiv
