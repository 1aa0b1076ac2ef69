// TPicture and the format registry (by extension, by content, formats
// added from outside), change notification and copying; TJPEGImage and
// TIcon loading, saving and their rejection of bad data; failed saves of
// every picture kind leaving the file they would have replaced.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BytesTestUtil.h"
#include "PixelTestUtil.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "tests/platform/core/TempDir.h"
#include "tests/support/LimitedChild.h"

namespace kiv {
namespace {

using test::put16;
using test::put32;
using test::streamOf;

// Serializes a graphic through its own SaveToStream into memory; the tests compare these bytes
// before and after a load to prove the graphic kept its content, and feed them back as input
// streams.
std::vector<Byte> bytesOf(TGraphic& g) {
    TMemoryStream s;
    g.SaveToStream(s);
    return s.Bytes();
}

// The left half (x 0 to 7) is red and the right half (x 8 to 15) is blue, so later checks at (2,2)
// for red and (13,5) for blue sit well inside each half, away from the seam where JPEG smears
// colours.
std::unique_ptr<TBitmap> sampleBitmap() {
    auto b = std::make_unique<TBitmap>(16, 8);
    b->Canvas()->GetBrush()->SetColor(clRed);
    b->Canvas()->FillRect(Rect(0, 0, 8, 8));
    b->Canvas()->GetBrush()->SetColor(clBlue);
    b->Canvas()->FillRect(Rect(8, 0, 16, 8));
    return b;
}

WideString tempName(const char* ext) {
    // The process id in the name keeps separate runs of the test binary from writing the same file
    // at once.
    return Utf8ToUtf16(std::string(testing::TempDir()) + "kivpic_" + std::to_string(getpid()) + ext);
}

bool near(TColor a, TColor b, int tolerance) {
    // Compares channel by channel because JPEG is lossy; with a tolerance of 8, a loaded (250,3,0)
    // still counts as red. The byte values are promoted to int before subtracting, so std::abs
    // sees a signed difference.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// ---- Registry ----

TEST(Picture, FileExtensionPicksTheClass) {
    auto b = sampleBitmap();
    // The upper-case extension checks that the lookup ignores case.
    const WideString bmpName = tempName(".BMP");
    b->SaveToFile(bmpName);
    TPicture p;
    p.LoadFromFile(bmpName);
    ASSERT_NE(dynamic_cast<TBitmap*>(p.GetGraphic()), nullptr);
    EXPECT_EQ(p.GetWidth(), 16);

    TJPEGImage jpeg;
    jpeg.Assign(b.get());
    const WideString jpgName = tempName(".jpg");
    jpeg.SaveToFile(jpgName);
    p.LoadFromFile(jpgName);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(p.GetGraphic()), nullptr);
    std::remove(Utf16ToUtf8(bmpName).c_str());
    std::remove(Utf16ToUtf8(jpgName).c_str());

    // The unknown extension must raise with the extension in its message, and the picture must
    // keep the JPEG it already held.
    try {
        p.LoadFromFile(u"picture.xyz");
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Unknown picture file extension (.xyz)");
    }
    EXPECT_NE(dynamic_cast<TJPEGImage*>(p.GetGraphic()), nullptr);  // unchanged
}

TEST(Picture, StreamContentPicksTheClass) {
    auto b = sampleBitmap();
    TJPEGImage jpeg;
    jpeg.Assign(b.get());
    struct Case {
        const char* Name;
        std::vector<Byte> Bytes;
        bool IsBitmap;
    } cases[] = {{"bmp", bytesOf(*b), true}, {"jpeg", bytesOf(jpeg), false}};
    for (const Case& c : cases) {
        TMemoryStream s = streamOf(c.Bytes);
        TPicture p;
        p.LoadFromStream(s);
        EXPECT_EQ(dynamic_cast<TBitmap*>(p.GetGraphic()) != nullptr, c.IsBitmap) << c.Name;
        EXPECT_EQ(p.GetWidth(), 16) << c.Name;
    }
    // Three bytes match no registered format; after the failure the stream must be back at 0, so
    // detection only peeks.
    TMemoryStream junk = streamOf({'x', 'y', 'z'});
    TPicture p;
    EXPECT_THROW(p.LoadFromStream(junk), EInvalidGraphic);
    EXPECT_EQ(junk.GetPosition(), 0);
}

// ---- Saving to files ----

TEST(Picture, AFailedSaveLeavesTheFileAsItWas) {
    // The directory holds nothing but this test's file, so counting its entries later reveals any
    // temporary file a failed save left behind.
    test::TempDir dir;
    const std::string path = dir.NativeFile("good.pic");
    const WideString name = dir.File("good.pic");
    const std::vector<Byte> good = bytesOf(*sampleBitmap());

    // A placeable metafile wider than its header's 16-bit box can hold.
    TMetafile metafile;
    // 40000 is above 32767, the largest signed 16-bit value, so the placeable header cannot
    // describe this size and the save must fail.
    metafile.SetWidth(40000);
    metafile.SetHeight(2);
    { TMetafileCanvas canvas(&metafile); }
    // Selects the placeable (non-enhanced) form, the one whose header carries the 16-bit size.
    metafile.SetEnhanced(false);
    TPicture holdingMetafile;
    holdingMetafile.SetGraphic(&metafile);
    TBitmap emptyBitmap;
    TJPEGImage emptyJpeg;
    TIcon emptyIcon;
    auto bitmap = sampleBitmap();

    struct Case {
        const char* name;
        std::function<void()> save;
    };
    // Every case must raise, and none may touch good.pic or leave a second file; the loop checks
    // both.
    const Case cases[] = {
        {"an empty bitmap as PNG", [&] { emptyBitmap.SavePngToFile(name); }},
        {"a placeable metafile too large for its header", [&] { metafile.SaveToFile(name); }},
        {"a picture holding a metafile", [&] { holdingMetafile.SaveToFile(name); }},
        {"an empty JPEG", [&] { emptyJpeg.SaveToFile(name); }},
        {"an empty icon", [&] { emptyIcon.SaveToFile(name); }},
        {"a bitmap whose write fails half-way, as on a full disk",
         [&] {
             // The encoding succeeds; the file size limit stops the write.
             rlimit saved{};
             ::getrlimit(RLIMIT_FSIZE, &saved);
             // Going past RLIMIT_FSIZE normally sends SIGXFSZ, which ends the process; with the
             // signal ignored the write fails with an error instead, which the save must report.
             auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
             rlimit small = saved;
             // The bitmap's file is larger than 64 bytes, so the encoding succeeds but the write
             // stops part-way.
             small.rlim_cur = 64;
             ::setrlimit(RLIMIT_FSIZE, &small);
             // The limit and the handler are restored on both paths; otherwise the loop's next
             // rewrite of good.pic would itself be cut at 64 bytes.
             try {
                 bitmap->SaveToFile(name);
             } catch (...) {
                 ::setrlimit(RLIMIT_FSIZE, &saved);
                 std::signal(SIGXFSZ, oldHandler);
                 throw;
             }
             ::setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, oldHandler);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly written good file, so one case's damage cannot hide or
        // cause another's.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
        EXPECT_THROW(c.save(), Exception);
        std::ifstream in(path, std::ios::binary);
        const std::vector<Byte> after{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(after, good) << "the file is byte for byte as it was";
        int files = 0;
        // Exactly one entry means the save left no temporary file.
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
        EXPECT_EQ(files, 1) << "no temporary file is left beside it";
    }
}

TEST(Jpeg, AnEmptyImageIsNotSaved) {
    TJPEGImage jpeg;
    TMemoryStream s;
    // Besides raising, the save must not write a partial header: the stream stays empty.
    EXPECT_THROW(jpeg.SaveToStream(s), EInvalidGraphicOperation);
    EXPECT_EQ(s.GetSize(), 0);
}

// A format of the kind other folders register: four bytes "KIVP", then
// width and height bytes.
class TTestGraphic : public TGraphic {
public:
    // Draw does nothing; the format only needs to be found, loaded and sized. GetEmpty looks at W
    // alone.
    void Draw(TCanvas&, const TRect&) override {}
    bool GetEmpty() const override { return W == 0; }
    int GetWidth() const override { return W; }
    int GetHeight() const override { return H; }
    void SetWidth(int v) override { W = v; }
    void SetHeight(int v) override { H = v; }
    void LoadFromStream(TStream& s) override {
        Byte b[6];
        // Reads exactly six bytes, the four signature bytes and then width and height as single
        // bytes, so sizes top out at 255; for "KIVP",7,9 this gives W 7 and H 9.
        s.ReadBuffer(b, 6);
        W = b[4];
        H = b[5];
    }
    void SaveToStream(TStream&) override {}
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TTestGraphic>(); }
    void Assign(const TPersistent* Source) override {
        auto* o = dynamic_cast<const TTestGraphic*>(Source);
        W = o->W;
        H = o->H;
    }
    int W = 0, H = 0;
};

TEST(Picture, FormatsRegisteredFromOutsideJoinBothLookups) {
    // Registered under ".KVP" with a factory and a content test; the test puts the position back,
    // so detecting the format does not eat the bytes LoadFromStream then reads.
    TPicture::RegisterFileFormat(
        u".KVP", u"Test pictures", [] { return std::make_unique<TTestGraphic>(); },
        [](TStream& s) {
            Byte b[4] = {};
            const Int64 pos = s.GetPosition();
            // Read may return fewer than four bytes on a short stream; the n == 4 check keeps the
            // zero-filled rest of b from being compared.
            const Int64 n = s.Read(b, 4);
            s.SetPosition(pos);
            return n == 4 && std::memcmp(b, "KIVP", 4) == 0;
        });
    TMemoryStream s = streamOf({'K', 'I', 'V', 'P', 7, 9});
    TPicture p;
    p.LoadFromStream(s);
    ASSERT_NE(dynamic_cast<TTestGraphic*>(p.GetGraphic()), nullptr);
    EXPECT_EQ(p.GetHeight(), 9);
    // Asked for "kvp" without the dot and in lower case, the lookup still finds the ".KVP"
    // registration.
    EXPECT_NE(dynamic_cast<TTestGraphic*>(TPicture::CreateForExtension(u"kvp").get()), nullptr);
    // The filter lists the format as "Description (*.ext)|*.ext" with the extension in lower case;
    // rfind with position 0 matches only at the start, so the combined "All" entry must come
    // first.
    EXPECT_NE(TPicture::GraphicFilter().find(u"Test pictures (*.kvp)|*.kvp"), WideString::npos);
    EXPECT_EQ(TPicture::GraphicFilter().rfind(u"All (*.bmp;", 0), 0u);

    // Unregistering removes the format from both lookups: the same rewound stream no longer loads
    // and the extension gives nullptr.
    TPicture::UnregisterFileFormat(u"kvp");
    s.SetPosition(0);
    EXPECT_THROW(p.LoadFromStream(s), EInvalidGraphic);
    EXPECT_EQ(TPicture::CreateForExtension(u"kvp"), nullptr);
}

TEST(Picture, ClipboardFormatsPickTheClassAndUnknownOnesLeaveThePicture) {
    TBitmap source(2, 1);
    source.Canvas()->SetPixel(1, 0, clRed);
    UINT format = 0;
    std::vector<Byte> data;
    TPicture p;
    p.Assign(&source);
    // The save reports the format it chose and fills the data block.
    p.SaveToClipboardFormat(format, data);
    EXPECT_EQ(format, CF_BITMAP);
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_BITMAP));
    Clipboard().SetData(CF_BITMAP, data);
    TPicture q;
    // The one-argument form reads the block the clipboard holds, the one set just above.
    q.LoadFromClipboardFormat(CF_BITMAP);  // the clipboard's block
    ASSERT_NE(dynamic_cast<TBitmap*>(q.GetGraphic()), nullptr);
    EXPECT_EQ(q.GetBitmap()->GetPixels(1, 0), clRed);

    const UINT own = RegisterClipboardFormat(u"Kivlib test picture");
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(own));
    // An unknown format raises, and the picture keeps the 2-pixel-wide bitmap.
    EXPECT_THROW(q.LoadFromClipboardFormat(own, {1, 2, 3}), EInvalidGraphic);
    EXPECT_EQ(q.GetWidth(), 2) << "unchanged";
    TPicture::RegisterClipboardFormat(own, [] { return std::make_unique<TBitmap>(); });
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(own));
    // Registering the format with a bitmap factory makes it supported, but the bitmap itself still
    // refuses the data, so the load raises all the same.
    EXPECT_THROW(q.LoadFromClipboardFormat(own, {1, 2, 3}), EInvalidGraphic)
        << "a bitmap knows CF_BITMAP only";
    TPicture::UnregisterClipboardFormat(own);
    EXPECT_FALSE(TPicture::SupportsClipboardFormat(own));
}

// GetObjectType answers OBJ_DC for the canvas of a live bitmap and 0 once the bitmap that owned it
// is destroyed, and 0 for null.
TEST(Picture, ObjectTypeTellsALiveCanvasFromAFreedOne) {
    auto bitmap = std::make_unique<TBitmap>(1, 1);
    TCanvas* canvas = bitmap->Canvas();
    EXPECT_EQ(GetObjectType(canvas), OBJ_DC);
    bitmap.reset();
    EXPECT_EQ(GetObjectType(canvas), 0u);
    EXPECT_EQ(GetObjectType(nullptr), 0u);
}

TEST(Picture, ChangesOfTheGraphicReachOnChange) {
    TPicture p;
    int changes = 0;
    // The sender must be the picture, not the graphic inside it.
    p.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &p);
        ++changes;
    };
    // Counted changes: creating the bitmap in an empty picture is 1, SetSize 2, drawing 3, and
    // clearing with Assign(nullptr) 4.
    TBitmap* b = p.GetBitmap();  // an empty picture becomes a bitmap
    EXPECT_EQ(changes, 1);
    b->SetSize(3, 3);
    EXPECT_EQ(changes, 2);
    b->Canvas()->FillRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(changes, 3);
    p.Assign(nullptr);
    EXPECT_EQ(p.GetGraphic(), nullptr);
    EXPECT_EQ(changes, 4);
}

// Assign makes a separate copy: after it, painting a's pixel blue leaves b's red.
TEST(Picture, AssignCopiesTheGraphic) {
    TPicture a, b;
    a.GetBitmap()->SetSize(2, 2);
    a.GetBitmap()->SetPixels(0, 0, clRed);
    b.Assign(&a);
    ASSERT_NE(b.GetGraphic(), a.GetGraphic());
    a.GetBitmap()->SetPixels(0, 0, clBlue);
    EXPECT_EQ(b.GetBitmap()->GetPixels(0, 0), clRed);

    TJPEGImage jpeg;
    // Assigning a bare graphic makes the picture hold one of that class; GetBitmap then replaces
    // it with a bitmap, and a source that is neither picture nor graphic raises EConvertError.
    b.Assign(&jpeg);  // a graphic is copied in as its own class
    EXPECT_NE(dynamic_cast<TJPEGImage*>(b.GetGraphic()), nullptr);
    b.GetBitmap();
    EXPECT_NE(dynamic_cast<TBitmap*>(b.GetGraphic()), nullptr);
    TStringList notAPicture;
    EXPECT_THROW(b.Assign(&notAPicture), EConvertError);
}

// ---- JPEG ----

TEST(Jpeg, RoundTripKeepsColoursAndData) {
    auto b = sampleBitmap();
    TJPEGImage jpeg;
    jpeg.SetCompressionQuality(95);
    jpeg.Assign(b.get());
    const std::vector<Byte> data = bytesOf(jpeg);
    ASSERT_GT(data.size(), 4u);
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);

    std::vector<Byte> withTrailer = data;
    // One stray byte after the file; the loader must stop right after the end marker, leaving the
    // position at the original size.
    withTrailer.push_back(0x42);
    TMemoryStream s = streamOf(withTrailer);
    TJPEGImage loaded;
    loaded.LoadFromStream(s);
    EXPECT_EQ(s.GetPosition(), static_cast<Int64>(data.size()));  // stops after the end marker
    EXPECT_EQ(loaded.GetWidth(), 16);
    EXPECT_EQ(loaded.GetHeight(), 8);
    EXPECT_TRUE(near(loaded.GetBitmap()->GetPixels(2, 2), clRed, 8));
    EXPECT_TRUE(near(loaded.GetBitmap()->GetPixels(13, 5), clBlue, 8));
    // Saving gives back the loaded bytes unchanged rather than a re-encoding of the decoded
    // pixels.
    EXPECT_EQ(bytesOf(loaded), data);  // saved back unchanged

    TBitmap out;
    out.Assign(&loaded);
    EXPECT_TRUE(near(out.GetPixels(13, 5), clBlue, 8));
    auto canvas = test::MakeCanvas(16, 8);
    canvas->Draw(0, 0, &loaded);
    EXPECT_TRUE(near(test::PixelAt(*canvas, 1, 1), clRed, 8));
    // A JPEG's size cannot be set directly; only loading or Assign sizes it.
    EXPECT_THROW(loaded.SetWidth(3), EInvalidGraphicOperation);
}

// Keep truncates the good file to its first bytes; each patch then overwrites one (offset, value)
// pair, so every patch offset must be below Keep.
struct TBadJpeg {
    const char* Name;
    size_t Keep;  // bytes of a good file kept
    std::vector<std::pair<size_t, Byte>> Patches;
};

TEST(Jpeg, BadDataRaisesAndLeavesThePictureAlone) {
    auto b = sampleBitmap();
    TJPEGImage good;
    good.Assign(b.get());
    const std::vector<Byte> data = bytesOf(good);
    // Offset of the frame header's height field (SOF0: FF C0, length, precision, height).
    size_t sof = 0;
    // In SOF0 the marker sits at sof, the length at sof+2, precision at sof+4, height at sof+5 and
    // sof+6 and width at sof+7 and sof+8, both big-endian. So CutInTheHeader keeps the marker and
    // length but not the precision, ZeroHeight zeroes the height and TooWide sets the width to
    // 65535.
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xC0) {
            sof = i;
            break;
        }
    // The file begins with FF D8, so a frame header found at 0 would mean none was found.
    ASSERT_GT(sof, 0u);
    const TBadJpeg cases[] = {
        {"NoData", 0, {}},
        {"OnlyTheStartMarker", 2, {}},
        {"CutInTheHeader", sof + 4, {}},
        {"NotAJpeg", data.size(), {{0, 'B'}, {1, 'M'}}},
        {"ZeroHeight", data.size(), {{sof + 5, 0}, {sof + 6, 0}}},
        {"TooWide", data.size(), {{sof + 7, 0xFF}, {sof + 8, 0xFF}}},
    };
    for (const TBadJpeg& c : cases) {
        std::vector<Byte> bad(data.begin(), data.begin() + static_cast<long>(c.Keep));
        for (auto [at, value] : c.Patches) bad[at] = value;
        TMemoryStream s = streamOf(bad);
        TJPEGImage jpeg;
        // Each bad load starts from a copy of the good image so the test can check it is still 16
        // wide with the same bytes, and the stream back at 0.
        jpeg.Assign(&good);
        try {
            jpeg.LoadFromStream(s);
            ADD_FAILURE() << c.Name << ": no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(std::string(e.what()).rfind("JPEG error #", 0), 0u) << c.Name << ": " << e.what();
        }
        EXPECT_EQ(s.GetPosition(), 0) << c.Name;
        EXPECT_EQ(jpeg.GetWidth(), 16) << c.Name;
        EXPECT_EQ(bytesOf(jpeg), data) << c.Name;
    }
}

// A flat grey progressive JPEG of one component, built marker by marker:
// a DC scan (every block's difference 0, one bit each), then acScans scans
// of the AC coefficients that hold nothing, each a few end-of-band runs of
// up to 32767 blocks.  Such a file stays small for any image size, while
// every scan costs the decoder a pass over all the blocks.
std::vector<Byte> emptyScansJpeg(int width, int height, int acScans) {
    std::vector<Byte> out = {0xFF, 0xD8};
    // Writes FF, the code, a big-endian length that counts its own two bytes, then the body; the
    // 65-byte quantization body gives 00 43.
    auto marker = [&](Byte code, std::vector<Byte> body) {
        out.insert(out.end(), {0xFF, code, static_cast<Byte>((body.size() + 2) >> 8),
                               static_cast<Byte>(body.size() + 2)});
        out.insert(out.end(), body.begin(), body.end());
    };
    // The first byte says 8-bit entries and table 0; 64 entries of 1 follow.
    std::vector<Byte> quant = {0x00};  // table 0, 8-bit entries, all 1
    quant.resize(65, 1);
    marker(0xDB, quant);
    // C2 is the progressive frame: precision 8, height and width big-endian, one component with id
    // 1, sampling 1x1 and quantization table 0.
    marker(0xC2, {8, static_cast<Byte>(height >> 8), static_cast<Byte>(height), static_cast<Byte>(width >> 8),
                  static_cast<Byte>(width), 1, 1, 0x11, 0});
    // DC table 0: the one symbol 0 (difference 0) as the code "0".
    std::vector<Byte> dc = {0x00, 1};
    // One code of length 1 and none of lengths 2 to 16, then the single symbol 0.
    dc.resize(17, 0);
    dc.push_back(0);
    marker(0xC4, dc);
    // AC table 0: the end-of-band runs EOB0..EOB14 as the 4-bit codes 0..14.
    std::vector<Byte> ac = {0x10, 0, 0, 0, 15};
    ac.resize(17, 0);
    for (int r = 0; r <= 14; ++r) ac.push_back(static_cast<Byte>(r << 4));
    marker(0xC4, ac);

    // Entropy-coded bits, most significant first, a 0 stuffed after 0xFF,
    // the last byte padded with ones.
    struct Bits {
        // Bits gather most significant first; flushByte writes each full byte and a 0 after any
        // 0xFF so the decoder does not read it as a marker.
        std::vector<Byte>& Out;
        int Count = 0;
        unsigned Current = 0;
        void Put(unsigned value, int width) {
            for (int i = width - 1; i >= 0; --i) {
                Current = (Current << 1) | ((value >> i) & 1);
                if (++Count == 8) flushByte();
            }
        }
        void flushByte() {
            Out.push_back(static_cast<Byte>(Current));
            if (Current == 0xFF) Out.push_back(0);
            Current = 0;
            Count = 0;
        }
        void End() {
            // Writes 8 - Count one bits; with 3 bits pending, five ones complete the byte.
            if (Count > 0) Put(0xFF, 8 - Count);
        }
    };
    // Blocks of 8 x 8, rounded up: 24 x 16 gives 3 x 2 = 6, 8192 x 8192 gives 1,048,576. The DC
    // scan spends one bit on each, 131,072 bytes for the large image.
    const long blocks = static_cast<long>((width + 7) / 8) * ((height + 7) / 8);
    // One component, tables 0, spectral range 0..0 and no successive approximation: the first DC
    // scan.
    marker(0xDA, {1, 1, 0x00, 0, 0, 0x00});
    Bits dcBits{out};
    for (long b = 0; b < blocks; ++b) dcBits.Put(0, 1);
    dcBits.End();
    for (int scan = 0; scan < acScans; ++scan) {
        // Spectral range 1..63, all the AC coefficients, in each empty scan.
        marker(0xDA, {1, 1, 0x00, 1, 63, 0x00});
        Bits bits{out};
        for (long left = blocks; left > 0;) {
            // A run in [2^r, 2^(r+1)) is the 4-bit code r then the r low bits of run - 2^r;
            // capping at 32767 keeps r at 14 at most. Run 6 gives r 2, code 0010 then bits 10; the
            // large image needs 32 runs of 32767 and one of 32, about 75 bytes a scan.
            const long run = std::min(left, 32767L);
            int r = 0;
            while ((2L << r) <= run) ++r;
            bits.Put(static_cast<unsigned>(r), 4);
            bits.Put(static_cast<unsigned>(run - (1L << r)), r);
            left -= run;
        }
        bits.End();
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

TEST(Jpeg, ProgressiveFilesLoadUpToAFewDozenScans) {
    TJPEGImage jpeg;
    TMemoryStream s = streamOf(emptyScansJpeg(24, 16, 40));
    jpeg.LoadFromStream(s);
    EXPECT_EQ(jpeg.GetWidth(), 24);
    EXPECT_EQ(jpeg.GetHeight(), 16);
    // All coefficients are zero, so every sample decodes to the level-shift value 128.
    EXPECT_EQ(jpeg.GetBitmap()->GetPixels(23, 15), RGB(128, 128, 128));
    EXPECT_EQ(s.GetPosition(), s.GetSize());
}

// 8192 x 8192 with 2,000 scans in under 400 KB: decoding every scan would
// take many seconds.  The load is refused early, the picture and the stream
// as they were, within 5 seconds and 1 GB.
TEST(Jpeg, ThousandsOfScansAreRefusedQuickly) {
    const std::vector<Byte> file = emptyScansJpeg(8192, 8192, 2000);
    ASSERT_LT(file.size(), 400000u);
    // The load runs in a child under the limits; the returned word tells loaded, refused, changed
    // or an unexpected message, and only a finished run that refused passes.
    const test::TLimitedRun run = test::RunLimited([&]() -> std::string {
        auto b = sampleBitmap();
        TJPEGImage jpeg;
        jpeg.Assign(b.get());
        const std::vector<Byte> before = bytesOf(jpeg);
        TMemoryStream s = streamOf(file);
        try {
            jpeg.LoadFromStream(s);
            return "loaded";
        } catch (const EInvalidGraphic& e) {
            // The refusal must name the scans, so a different failure cannot pass for the early
            // check.
            if (std::string(e.what()).find("scans") == std::string::npos) return e.what();
        }
        if (s.GetPosition() != 0 || jpeg.GetWidth() != 16 || bytesOf(jpeg) != before) return "changed";
        return "refused";
    });
    EXPECT_EQ(run.Describe(), "finished: refused") << run.Seconds << " s";
}

// ---- Icons ----

// One-image ICO holding `image` (a DIB or PNG).
std::vector<Byte> makeIco(int w, int h, int bits, const std::vector<Byte>& image) {
    // Header: reserved 0, type 1 for icon, one image. The 16-byte entry holds width, height,
    // colour count 0, reserved 0, planes, bit count, the image size at offset 14 and its offset at
    // 18, here 22 = 6 + 16.
    std::vector<Byte> v;
    put16(v, 0);
    put16(v, 1);
    put16(v, 1);
    v.push_back(static_cast<Byte>(w));
    v.push_back(static_cast<Byte>(h));
    v.push_back(0);
    v.push_back(0);
    put16(v, 1);
    put16(v, static_cast<unsigned>(bits));
    put32(v, static_cast<unsigned>(image.size()));
    put32(v, 22);
    v.insert(v.end(), image.begin(), image.end());
    return v;
}

// A 24-bit 2 x 2 icon DIB: rows bottom-up, AND mask after the colours.
std::vector<Byte> iconDib24() {
    // A 40-byte header: width 2, height 4 for the colours and the mask together, one plane, 24
    // bits, then six zero fields.
    std::vector<Byte> v;
    put32(v, 40);
    put32(v, 2);
    put32(v, 4);  // twice the height
    put16(v, 1);
    put16(v, 24);
    for (int i = 0; i < 6; ++i) put32(v, 0);
    // bottom row: blue, white; top row: red, green
    const Byte rows[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    // Rows of 2 x 3 bytes padded to 8, in blue-green-red order: bottom blue and white, top red and
    // green.
    v.insert(v.end(), rows, rows + 16);
    // AND mask rows (bottom-up, 4 bytes each): bottom row 0 1 (white pixel transparent), top 0 0
    const Byte mask[] = {0x40, 0, 0, 0, 0x00, 0, 0, 0};
    // 1-bit rows padded to 4 bytes; 0x40 sets the second pixel's bit, making the white pixel
    // transparent.
    v.insert(v.end(), mask, mask + 8);
    return v;
}

TEST(Icon, LoadsTheImageAndItsMask) {
    const std::vector<Byte> file = makeIco(2, 2, 24, iconDib24());
    TMemoryStream s = streamOf(file);
    TPicture p;
    p.LoadFromStream(s);
    auto* icon = dynamic_cast<TIcon*>(p.GetGraphic());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 2);
    EXPECT_EQ(icon->GetPixel(0, 0), clRed);
    EXPECT_EQ(icon->GetPixel(1, 0), clLime);
    EXPECT_EQ(icon->GetPixel(0, 1), clBlue);
    EXPECT_EQ(icon->GetPixel(1, 1), clNone);
    EXPECT_EQ(icon->GetMask()->GetPixels(1, 1), clWhite);
    EXPECT_EQ(icon->GetMask()->GetPixels(0, 1), clBlack);

    auto canvas = test::MakeCanvas(4, 4, clGray);
    // Twice the size, so each source pixel covers 2 x 2: (1,1) comes from red, (3,0) from green
    // and (3,3) from the masked pixel, leaving the grey.
    canvas->StretchDraw(Rect(0, 0, 4, 4), icon);
    EXPECT_EQ(test::PixelAt(*canvas, 1, 1), clRed);
    EXPECT_EQ(test::PixelAt(*canvas, 3, 0), clLime);
    EXPECT_EQ(test::PixelAt(*canvas, 3, 3), clGray);  // transparent: untouched
    EXPECT_EQ(bytesOf(*icon), file);
}

TEST(Icon, LoadsPngImages) {
    TBitmap b(3, 2);
    b.SetPixels(2, 1, clNavy);
    TMemoryStream png;
    b.SavePngToStream(png);
    // The directory says 32 bits and the image is PNG data; the loader tells it from a DIB by
    // content.
    TMemoryStream s = streamOf(makeIco(3, 2, 32, png.Bytes()));
    TIcon icon;
    icon.LoadFromStream(s);
    EXPECT_EQ(icon.GetWidth(), 3);
    EXPECT_EQ(icon.GetPixel(2, 1), clNavy);
    EXPECT_EQ(icon.GetPixel(0, 0), clWhite);
}

TEST(Icon, BadFilesRaiseAndLeaveTheIconAlone) {
    const std::vector<Byte> good = makeIco(2, 2, 24, iconDib24());
    // Copies the good file with bytes overwritten from at: 14 is the image size, 18 its offset, 22
    // + 4 the DIB width and 22 + 8 its doubled height.
    auto patched = [&](size_t at, std::vector<Byte> bytes) {
        std::vector<Byte> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<long>(at));
        return v;
    };
    struct Case {
        const char* Name;
        std::vector<Byte> Bytes;
    } cases[] = {
        {"TooShort", {0, 0, 1}},
        {"Cursor", patched(2, {2})},
        {"NoImages", patched(4, {0})},
        {"ImagePastTheEnd", patched(14, {0xFF, 0xFF})},
        {"OffsetInTheDirectory", patched(18, {4})},
        {"OddDoubledHeight", patched(22 + 8, {3})},
        {"HugeImage", patched(22 + 4, {0xFF, 0xFF, 0, 0})},
        {"MaskCutOff", std::vector<Byte>(good.begin(), good.end() - 1)},
        {"BadPng", makeIco(1, 1, 32, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I',
                                      'H',  'D', 'R', 0,   0,    0,    1,    0,    0, 0, 1, 8,  6})},
    };
    // Each case loads the good icon first, then the bad load must raise, rewind its stream and
    // leave the red pixel.
    for (const Case& c : cases) {
        TMemoryStream ok = streamOf(good);
        TIcon icon;
        icon.LoadFromStream(ok);
        std::vector<Byte> bytes = c.Bytes;
        if (std::string(c.Name) == "MaskCutOff")
            bytes[14] = static_cast<Byte>(bytes[14] - 1);  // keep sizes consistent
        TMemoryStream s = streamOf(bytes);
        EXPECT_THROW(icon.LoadFromStream(s), EInvalidGraphic) << c.Name;
        EXPECT_EQ(s.GetPosition(), 0) << c.Name;
        EXPECT_EQ(icon.GetPixel(0, 0), clRed) << c.Name;
    }
}

}  // namespace
}  // namespace kiv
