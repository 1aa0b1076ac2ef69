// Image lists: masked adding and drawing, GetBitmap, strips cut into
// images, change links in both orders of destruction.
#include <gtest/gtest.h>

#include "PixelTestUtil.h"
#include "platform/graphics/ImageList.h"

namespace kiv {
namespace {

// A 4 x 2 strip of two 2 x 2 images: red with a fuchsia (key) corner, and blue.
std::unique_ptr<TBitmap> strip() {
    auto b = std::make_unique<TBitmap>(4, 2);
    b->Canvas()->GetBrush()->SetColor(clRed);
    b->Canvas()->FillRect(Rect(0, 0, 2, 2));
    b->Canvas()->GetBrush()->SetColor(clBlue);
    b->Canvas()->FillRect(Rect(2, 0, 4, 2));
    b->SetPixels(1, 0, clFuchsia);
    return b;
}

TEST(ImageList, AddMaskedCutsTheStripAndDrawsTransparently) {
    TImageList list(2, 2);
    auto b = strip();
    EXPECT_EQ(list.AddMasked(b.get(), clFuchsia), 0);
    EXPECT_EQ(list.GetCount(), 2);
    auto canvas = test::MakeCanvas(4, 2, clLime);
    list.Draw(canvas.get(), 0, 0, 0);
    list.Draw(canvas.get(), 2, 0, 1);
    list.Draw(canvas.get(), 0, 0, 7);  // bad index: nothing
    EXPECT_EQ(test::RowString(*canvas, 0, 0, 4, clRed), "#...");
    EXPECT_EQ(test::PixelAt(*canvas, 1, 0), clLime);  // key pixel left alone
    EXPECT_EQ(test::RowString(*canvas, 1, 0, 4, clBlue), "..##");
}

TEST(ImageList, AddTakesAMaskBitmap) {
    TImageList list(2, 2);
    auto b = strip();
    TBitmap mask(4, 2);
    mask.Canvas()->GetBrush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 4, 2));
    mask.SetPixels(0, 1, clWhite);  // transparent
    EXPECT_EQ(list.Add(b.get(), &mask), 0);
    auto canvas = test::MakeCanvas(2, 2, clLime);
    list.Draw(canvas.get(), 0, 0, 0);
    EXPECT_EQ(test::PixelAt(*canvas, 0, 1), clLime);
    EXPECT_EQ(test::PixelAt(*canvas, 1, 0), clFuchsia);  // no key colour with a mask
    EXPECT_EQ(list.Add(nullptr, nullptr), -1);
}

TEST(ImageList, GetBitmapSizesAndDrawsOverTheBitmap) {
    TImageList list(2, 2);
    auto b = strip();
    list.AddMasked(b.get(), clFuchsia);
    TBitmap out;
    list.GetBitmap(0, &out);
    EXPECT_EQ(out.GetWidth(), 2);
    EXPECT_EQ(out.GetHeight(), 2);
    EXPECT_EQ(out.GetPixels(0, 0), clRed);
    EXPECT_EQ(out.GetPixels(1, 0), clWhite);  // the fresh bitmap's white shows through
}

TEST(ImageList, ChangeLinksHearChangesAndUnhookThemselves) {
    auto list = std::make_unique<TImageList>(nullptr);
    TChangeLink link;
    int calls = 0;
    link.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, list.get());
        ++calls;
    };
    list->RegisterChanges(&link);
    EXPECT_EQ(link.GetSender(), list.get());
    auto b = strip();
    list->SetWidth(2);
    list->SetHeight(2);
    list->AddMasked(b.get(), clDefault);
    list->Delete(1);
    EXPECT_EQ(calls, 4);
    EXPECT_THROW(list->Delete(5), EInvalidOperation);
    list.reset();  // the list goes first: the link forgets it
    EXPECT_EQ(link.GetSender(), nullptr);

    TImageList other(nullptr);
    {
        TChangeLink shortLived;
        other.RegisterChanges(&shortLived);
    }  // the link goes first: the list must not call it
    other.Clear();
}

TEST(ImageList, ChangingTheImageSizeRemovesTheImages) {
    TImageList list(2, 2);
    auto b = strip();
    list.AddMasked(b.get(), clFuchsia);
    list.SetWidth(4);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.AddMasked(b.get(), clFuchsia), 0);
    EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace
}  // namespace kiv
