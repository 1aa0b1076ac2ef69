// The picture as a graphic: TPicture finds it by extension and content once
// the unit started, the clipboard carries it ("GIF Image", and a bitmap
// becomes one frame), copies through Assign and AssignTo, the guarded
// palette, the settings and their defaults, progress of loading and saving,
// and an animation drawn on the picture's bitmap that reports every frame.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gif/raster/GIFPainter.h"
#include "platform/core/Clock.h"
#include "tests/gif/GIFColorTestUtil.h"
#include "tests/gif/GIFTestUtil.h"
#include "tests/gif/GIFFixtures.h"

namespace kiv {
namespace {

using namespace giftest;

// Wraps each test in a GIFImageInitialize/GIFImageFinalize pair. Because the calls nest,
// registration lasts exactly as long as the outermost pair.
class GIFUnit : public ::testing::Test {
protected:
    void SetUp() override { GIFImageInitialize(); }
    void TearDown() override { GIFImageFinalize(); }
};

// ---- Registration ----

TEST_F(GIFUnit, PictureKnowsGifByExtensionAndContent) {
    // Registering the name "GIF Image" again yields the id the unit already holds in CF_GIF.
    EXPECT_NE(CF_GIF, 0u);
    EXPECT_EQ(CF_GIF, RegisterClipboardFormat(u"GIF Image"));
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_GIF));
    EXPECT_NE(TPicture::GraphicFilter().find(u"GIF Image (*.gif)|*.gif"), WideString::npos);
    EXPECT_FALSE(DoAutoDither) << "our screen has 32 bits";
    EXPECT_FALSE(PaletteDevice);

    // The probe reads from the current position: "gIf" from offset 1 matches regardless of case,
    // and IsGIFStream puts the position back. From offset 2 only two bytes remain, too few for the
    // signature.
    TMemoryStream probe;
    Fill(probe, Str("xgIf"));
    probe.SetPosition(1);
    EXPECT_TRUE(IsGIFStream(probe)) << "any case";
    EXPECT_EQ(probe.GetPosition(), 1);
    probe.SetPosition(2);
    EXPECT_FALSE(IsGIFStream(probe)) << "too short";

    TMemoryStream stream;
    // Two leading bytes, with loading starting at offset 2, show that TPicture recognises GIF
    // content from the stream's current position, not from its start.
    Fill(stream, Str("xx") + Fixture87a());
    stream.SetPosition(2);
    TPicture picture;
    picture.LoadFromStream(stream);
    auto* gif = dynamic_cast<TGIFImage*>(picture.GetGraphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->Images().Count(), 1);
    EXPECT_EQ(picture.GetWidth(), 3);
    // The extension lookup accepts upper case and a leading dot. The startup test uses the bare
    // "gif".
    EXPECT_TRUE(dynamic_cast<TGIFImage*>(TPicture::CreateForExtension(u".GIF").get()));
}

// Two starts and one shut down still leave the extension registered. Only the second shut down
// removes both the extension and the clipboard format.
TEST(GIFUnitStartUp, CallsNestAndTheLastShutDownUnregisters) {
    GIFImageInitialize();
    GIFImageInitialize();
    GIFImageFinalize();
    EXPECT_TRUE(TPicture::CreateForExtension(u"gif"));
    GIFImageFinalize();
    EXPECT_FALSE(TPicture::CreateForExtension(u"gif"));
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_GIF));
}

// ---- Clipboard ----

TEST_F(GIFUnit, ClipboardCarriesTheFileAndTheBitmap) {
    auto loaded = Load(Fixture87a());
    // Emptying the clipboard first means the CF_GIF data checked below can only come from this
    // save.
    Clipboard().Clear();
    UINT format = 0;
    std::vector<Byte> data;
    loaded->Picture->SaveToClipboardFormat(format, data);
    // The format handed back is a plain bitmap of the first frame. The GIF file itself is put on
    // the clipboard under CF_GIF, byte for byte.
    EXPECT_EQ(format, CF_BITMAP);
    TBitmap shown;
    shown.LoadFromClipboardFormat(format, data);
    EXPECT_EQ(shown.GetWidth(), 3);
    EXPECT_EQ(shown.GetPixels(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(Clipboard().GetData(CF_GIF), Fixture87a());

    TPicture fromClipboard;
    fromClipboard.LoadFromClipboardFormat(CF_GIF);  // the block is fetched
    auto* gif = dynamic_cast<TGIFImage*>(fromClipboard.GetGraphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(Save(*gif), Fixture87a());

    TGIFImage empty;
    UINT none = 0;
    std::vector<Byte> nothing;
    // An empty picture offers nothing: format 0 and no data.
    empty.SaveToClipboardFormat(none, nothing);
    EXPECT_EQ(none, 0u);
    EXPECT_TRUE(nothing.empty());
}

TEST_F(GIFUnit, ClipboardBitmapBecomesOneFrame) {
    // A 2 x 1 bitmap loaded as CF_BITMAP becomes a single frame with the same size and pixels.
    auto source = Bitmap24(2, 1, {RGB(255, 0, 0), RGB(0, 0, 255)});
    UINT format = 0;
    std::vector<Byte> data;
    source->SaveToClipboardFormat(format, data);
    TGIFImage picture;
    picture.LoadFromClipboardFormat(CF_BITMAP, data);
    ASSERT_EQ(picture.Images().Count(), 1);
    EXPECT_EQ(picture.GetWidth(), 2);
    EXPECT_EQ(picture.GetBitmap()->GetPixels(1, 0), RGB(0, 0, 255));

    picture.Clear();
    Build(picture, 2);
    // The saved bytes act as a fingerprint. The refused CF_TEXT load must throw and leave them
    // unchanged.
    const Bytes before = Save(picture);
    EXPECT_EQ(MessageOf([&] { picture.LoadFromClipboardFormat(CF_TEXT, {1, 2}); }),
              "Unsupported clipboard format");
    EXPECT_EQ(Save(picture), before);
}

// ---- Copies ----

TEST_F(GIFUnit, AssignTakesPicturesAndGraphicsAndAssignToGivesTheBitmap) {
    auto loaded = Load(Fixture87a());
    TPicture holder;
    holder.Assign(loaded->Picture.get());  // copies through NewGraphic and Assign
    auto* copy = dynamic_cast<TGIFImage*>(holder.GetGraphic());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Save(*copy), Fixture87a());

    TGIFImage fromPicture;
    // A TPicture whose graphic is a GIF copies to identical file bytes.
    fromPicture.Assign(&holder);
    EXPECT_EQ(Save(fromPicture), Fixture87a());

    TGIFImage fromBitmap;
    auto bitmap = Bitmap24(1, 2, {RGB(0, 255, 0), RGB(255, 255, 255)});
    fromBitmap.Assign(bitmap.get());
    ASSERT_EQ(fromBitmap.Images().Count(), 1);
    EXPECT_EQ(fromBitmap.GetHeight(), 2);

    TBitmap target;
    target.Assign(loaded->Picture.get());  // the picture assigns itself
    EXPECT_EQ(target.GetWidth(), 3);
    EXPECT_EQ(target.GetPixels(0, 1), RGB(0, 0, 255));

    TStringList notAGraphic;
    // A non-graphic source is refused both ways: Assign throws EConvertError, and Add reports the
    // message shown.
    EXPECT_THROW(fromBitmap.Assign(&notAGraphic), EConvertError);
    EXPECT_EQ(MessageOf([&] { fromBitmap.Add(&notAGraphic); }), "Object type not supported for operation");
    // Assign(nullptr) empties the picture instead of throwing.
    fromBitmap.Assign(nullptr);
    EXPECT_TRUE(fromBitmap.GetEmpty());
}

// ---- Palette ----

TEST(GIFPicturePalette, ComesFromTheBestSourceAndAChangeDropsTheBitmap) {
    TGIFImage picture;
    // A picture with no frames has an empty palette.
    EXPECT_TRUE(picture.GetPalette().empty());
    Build(picture, 1);
    EXPECT_EQ(picture.GetPalette(), (TPalette{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}));
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    ASSERT_NE(picture.GetBitmap(), nullptr);
    // SetPalette replaces the palette and raises exactly one OnChange.
    picture.SetPalette({clBlack, clWhite});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.GetPalette(), (TPalette{clBlack, clWhite}));
    picture.SetDrawOptions(picture.GetDrawOptions().Include(goDither).Exclude(goAutoDither));
    // Turning goDither on and goAutoDither off switches the palette to 216 entries.
    EXPECT_EQ(picture.GetPalette().size(), 216u) << "dithering: the web palette";

}

// ---- Settings ----

TEST(GIFPictureSettings, NewPicturesTakeTheUnitDefaults) {
    TGIFImage picture;
    // goDither is among the defaults, yet DoDither() is false below, because goAutoDither is also
    // set.
    EXPECT_EQ(picture.GetDrawOptions(),
              (TGIFDrawOptions{goAsync, goTransparent, goAnimate, goLoop, goDither, goAutoDither}));
    EXPECT_FALSE(picture.DoDither());
    EXPECT_EQ(picture.GetColorReduction(), rmNetscape);
    EXPECT_EQ(picture.GetReductionBits(), 8);
    EXPECT_EQ(picture.GetDitherMode(), dmNearest);
    EXPECT_EQ(picture.GetCompression(), gcLZW);
    EXPECT_EQ(picture.GetAnimationSpeed(), 100);
    EXPECT_EQ(picture.GetDrawBackgroundColor(), clNone);
    EXPECT_FALSE(GIFImageRenderOnLoad);
    // Same delay constants that produce the painter test's expected clock values: 12 ticks per
    // unit, delay 0 treated as 10, bounds 3 and 1000.
    EXPECT_EQ(GIFDelayExp, 12);
    EXPECT_EQ(GIFDefaultDelay, 10);
    EXPECT_EQ(GIFMinimumDelay, 3);
    EXPECT_EQ(GIFMaximumDelay, 1000);

    // These unit-wide defaults are read when a picture is created or loaded. They are restored
    // further down so later tests see the usual values.
    GIFImageDefaultAnimationSpeed = 250;
    GIFImageRenderOnLoad = true;
    TGIFImage second;
    EXPECT_EQ(second.GetAnimationSpeed(), 250);
    TMemoryStream stream;
    Fill(stream, Fixture87a());
    second.LoadFromStream(stream);
    EXPECT_TRUE(second.Images().Items(0)->HasBitmap()) << "rendered on load";
    GIFImageDefaultAnimationSpeed = 100;
    GIFImageRenderOnLoad = false;

    // Animation speed is capped at 1000.
    second.SetAnimationSpeed(5000);
    EXPECT_EQ(second.GetAnimationSpeed(), 1000);
    int changes = 0;
    second.OnChange = [&](TObject*) { ++changes; };
    second.SetDrawOptions(second.GetDrawOptions());
    EXPECT_EQ(changes, 0) << "the same options change nothing";
    // A real change of options fires one OnChange and drops the frames' rendered bitmaps.
    second.SetDrawOptions({goAnimate});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(second.Images().Items(0)->HasBitmap()) << "packed";
}

TEST(GIFPictureProgress, LoadingAndSavingReportTheirStages) {
    auto loaded = Load(Fixture87a());
    std::vector<std::string> seen;
    loaded->Picture->OnProgress = [&](TObject*, TProgressStage stage, int percent, bool, const TRect&,
                                      const WideString& message) {
        // Each entry is the message, the stage as its number and the percent. A save and a load
        // each report a start at 0 % and an end at 100 %.
        seen.push_back(Str8(message) + " " + std::to_string(stage) + " " + std::to_string(percent));
    };
    Save(*loaded->Picture);
    TMemoryStream stream;
    Fill(stream, Fixture87a());
    loaded->Picture->LoadFromStream(stream);
    EXPECT_EQ(seen, (std::vector<std::string>{"Saving... 0 0", "Saving... 2 100", "Loading... 0 0",
                                              "Loading... 2 100"}));
    seen.clear();
    // A bare header makes loading fail. The last report still ends the stage, at 0 %.
    Fill(stream, Str("GIF87a"));
    EXPECT_ANY_THROW(loaded->Picture->LoadFromStream(stream));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "Loading... 2 0");
}

// ---- Drawing on the picture's bitmap ----

class GIFPictureBitmapDraw : public ::testing::Test {
protected:
    // Starts the manual clock at 0, so the delays below pass only through Clock::Advance.
    void SetUp() override { Clock::SetManual(0); }
    void TearDown() override { Clock::SetReal(); }
    static void ServeUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (!CheckSynchronize()) std::this_thread::yield();
            ASSERT_LT(std::chrono::steady_clock::now(), limit);
        }
    }
};

// Without goDirectDraw the painter draws on the picture's own bitmap. Draw blocks until frame 1 is
// there, and each later frame raises OnChange instead of touching the destination. A caller's
// repaint, here on another canvas, copies whatever that bitmap shows. PaintStop puts the first
// frame back.
TEST_F(GIFPictureBitmapDraw, AnimationPlaysOnThePicturesBitmapAndReportsEachFrame) {
    TGIFImage picture;
    Build(picture, 3);
    picture.SetDrawOptions({goAsync, goAnimate, goLoop});
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    auto dest = SolidBitmap24(4, 4, clWhite);
    picture.Draw(*dest->Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(dest->GetPixels(3, 3), RGB(255, 0, 0)) << "Draw waits for the first frame";
    EXPECT_EQ(changes, 0) << "not while Draw shows it";
    ServeUntil([&] { return picture.Images().Items(1)->HasBitmap(); });  // rendered ahead
    ServeUntil([] { return Clock::TimedWaiters() >= 1; });  // it settles into its wait
    Clock::Advance(120);
    ServeUntil([&] { return changes == 1; });
    EXPECT_EQ(dest->GetPixels(0, 0), RGB(255, 0, 0)) << "the destination waits for its repaint";
    auto other = SolidBitmap24(2, 2, clWhite);
    picture.Draw(*other->Canvas(), Rect(0, 0, 2, 2));  // a repaint elsewhere shows the same bitmap
    EXPECT_EQ(other->GetPixels(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(picture.PainterCount(), 1);
    picture.PaintStop();
    EXPECT_EQ(picture.GetBitmap()->GetPixels(0, 0), RGB(255, 0, 0)) << "the first frame again";
}

// With goValidateCanvas the painter checks its canvas before drawing. Freeing dest makes
// GetObjectType return 0, so at its next frame the painter terminates and finishes without
// painting.
TEST_F(GIFPictureBitmapDraw, PainterWhoseCanvasWentAwayStopsWithoutPainting) {
    TGIFImage picture;
    Build(picture, 2);
    auto dest = SolidBitmap24(1, 1, clWhite);
    TGIFPainterBase* painter =
        picture.Paint(*dest->Canvas(), Rect(0, 0, 1, 1), {goAsync, goAnimate, goLoop, goValidateCanvas});
    ASSERT_NE(painter, nullptr);
    ServeUntil([&] { return picture.Images().Items(1)->HasBitmap(); });  // rendered ahead
    ServeUntil([] { return Clock::TimedWaiters() >= 1; });  // it settles into its wait
    EXPECT_EQ(GetObjectType(dest->Canvas()), OBJ_DC);
    TCanvas* gone = dest->Canvas();
    dest.reset();
    EXPECT_EQ(GetObjectType(gone), 0u);
    Clock::Advance(120);
    ServeUntil([&] { return painter->Finished(); });
    EXPECT_TRUE(painter->Terminated());
}

TEST_F(GIFPictureBitmapDraw, TruncatedPicturesDrawWhatTheyHave) {
    const Bytes whole = Fixture89a();
    // Cuts range from 40 bytes to one byte short of the whole file. The loader may accept a
    // partial picture or throw.
    for (size_t cut : {size_t{40}, whole.size() / 2, whole.size() - 30, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        TGIFImage picture;
        // An empty handler silences the warnings a truncated file raises while loading.
        picture.OnWarning = [](TObject*, TGIFSeverity, const WideString&) {};
        TMemoryStream stream;
        Fill(stream, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        try {
            picture.LoadFromStream(stream);
        } catch (const Exception&) {
            // refused: the picture stays empty and draws nothing
        }
        auto dest = SolidBitmap24(2, 2, clWhite);
        EXPECT_NO_THROW(picture.Draw(*dest->Canvas(), Rect(0, 0, 2, 2)));  // asynchronous
        // Dropping goAsync makes the second Draw play the whole animation on this thread at once.
        // The manual clock means no real time passes.
        picture.SetDrawOptions({goAnimate, goTransparent, goLoop});
        EXPECT_NO_THROW(picture.Draw(*dest->Canvas(), Rect(0, 0, 2, 2)));  // plays through at once
        // Stops the painter the asynchronous Draw may have started, before the picture goes out of
        // scope.
        picture.PaintStop();
    }
}

}  // namespace
}  // namespace kiv
