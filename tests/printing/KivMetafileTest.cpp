// TMetafileEn and TMetafileCanvasEn: the shared image and copy-on-write,
// sizes in 0.01 mm, recording against the screen and a printer, EMF and
// placeable WMF streams, form data, the clipboard, palettes, and reads that
// fail leaving the picture as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Wmf.h"
#include "platform/print/Printers.h"
#include "printing/KivMetafile.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// Copies what SaveToStream writes out of a memory stream, so pictures can be compared byte for
// byte; an empty picture gives an empty vector.
std::vector<Byte> Saved(TMetafileEn& m) {
    TMemoryStream s;
    m.SaveToStream(s);
    return std::vector<Byte>(s.Memory(), s.Memory() + s.GetSize());
}

// The stream is rewound after writing so LoadFromStream starts at the first byte.
void LoadBytes(TMetafileEn& m, const std::vector<Byte>& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    m.LoadFromStream(s);
}

// Reads a little-endian 32-bit value; the top byte is widened to uint32 before the shift by 24 so
// a byte of 0x80 or more cannot land in an int's sign bit.
std::uint32_t U32At(const std::vector<Byte>& b, size_t o) {
    return static_cast<std::uint32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 |
                                      static_cast<std::uint32_t>(b[o + 3]) << 24);
}
// Writes v little-endian over four bytes that must already exist; it never grows the vector.
void PutU32(std::vector<Byte>& b, size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + i] = static_cast<Byte>(v >> (8 * i));
}

// A picture of 40 x 30 screen pixels: a red block and a black line.
void DrawShapes(TCanvas& c) {
    c.GetBrush()->SetColor(clRed);
    c.FillRect(TRect{4, 4, 20, 14});
    c.GetPen()->SetColor(clBlack);
    c.MoveTo(0, 25);
    c.LineTo(40, 25);
}

// The size is set before the canvas exists, so the recording gets a 40 x 30 frame; the canvas
// lives only inside its branch, so the recording is finished when Record returns.
void Record(TMetafileEn& m, const WideString& createdBy = u"", const WideString& description = u"") {
    m.SetWidth(40);
    m.SetHeight(30);
    // With no texts the two-argument canvas is used, which keeps whatever comment the picture
    // already has instead of writing empty ones.
    if (createdBy.empty() && description.empty()) {
        TMetafileCanvasEn canvas(&m, nullptr);
        DrawShapes(canvas);
    } else {
        TMetafileCanvasEn canvas(&m, nullptr, createdBy, description);
        DrawShapes(canvas);
    }
}

TEST(MetafileEn, ANewPictureHasAnEmptyImageAndStaysTransparent) {
    TMetafileEn m;
    ASSERT_NE(m.Image(), nullptr);
    EXPECT_TRUE(m.GetEnhanced());
    // Enhanced is the default, and no metafile handle exists until something is recorded or
    // loaded.
    EXPECT_FALSE(m.HandleAllocated());
    EXPECT_EQ(m.GetWidth(), 0);
    EXPECT_EQ(m.GetHeight(), 0);
    // Nothing to show is empty, though an image record is attached.
    EXPECT_TRUE(m.GetEmpty());
    // Transparency cannot be switched off; the setter leaves it true.
    m.SetTransparent(false);
    EXPECT_TRUE(m.GetTransparent());
    // An empty picture saves nothing at all, not even a header.
    EXPECT_TRUE(Saved(m).empty());
}

TEST(MetafileEn, RecordingOnTheScreenKeepsThePixelSizeAndDrawsAsDrawnDirectly) {
    TMetafileEn m;
    Record(m);
    ASSERT_TRUE(m.HandleAllocated());
    EXPECT_FALSE(m.GetEmpty());
    // 40 pixels of a 1920-pixel screen 508 mm wide.
    EXPECT_EQ(m.GetMMWidth(), 1058);
    // At the same pitch, 30 x 50800 / 1920 = 793.75 rounds to 794, while the pixel sizes stay as
    // given.
    EXPECT_EQ(m.GetMMHeight(), 794);
    EXPECT_EQ(m.GetWidth(), 40);
    EXPECT_EQ(m.GetHeight(), 30);

    // The played picture must match direct drawing at the block's corners, just outside them, on
    // the line, at its last pixel and just above it.
    TImageCanvas direct(40, 30), played(40, 30);
    DrawShapes(direct);
    played.StretchDraw(TRect{0, 0, 40, 30}, &m);
    for (TPoint p : {TPoint{4, 4}, TPoint{19, 13}, TPoint{20, 14}, TPoint{3, 4}, TPoint{10, 25},
                     TPoint{39, 25}, TPoint{10, 24}})
        EXPECT_EQ(played.GetPixel(p.X, p.Y), direct.GetPixel(p.X, p.Y)) << p.X << "," << p.Y;
}

TEST(MetafileEn, CommentsAreKeptAndAPlainCanvasReusesThem) {
    TMetafileEn m;
    Record(m, u"Kivlib", u"单元格");
    EXPECT_EQ(m.GetCreatedBy(), u"Kivlib");
    EXPECT_EQ(m.GetDescription(), u"单元格");
    {
        TMetafileCanvasEn again(&m, nullptr);  // reads the picture's own comment
    }
    EXPECT_EQ(m.GetCreatedBy(), u"Kivlib");
    EXPECT_EQ(m.GetDescription(), u"单元格");
    TMetafileEn plain;
    Record(plain);
    EXPECT_EQ(plain.GetCreatedBy(), u"");
    EXPECT_EQ(plain.GetDescription(), u"");
}

TEST(MetafileEn, ACanvasWithoutASizeCoversTheWholeReferenceDevice) {
    TMetafileEn m;
    { TMetafileCanvasEn canvas(&m, nullptr); }
    // HORZSIZE and VERTSIZE are in millimetres and the picture's sizes in 0.01 mm, hence the
    // factor 100.
    EXPECT_EQ(m.GetMMWidth(), GetDeviceCaps(nullptr, HORZSIZE) * 100);
    EXPECT_EQ(m.GetMMHeight(), GetDeviceCaps(nullptr, VERTSIZE) * 100);
}

TEST(MetafileEn, RecordingAgainstAPrinterCountsItsPixelsAndPoints) {
    // The default printer: 600 dpi, A4, 210 mm across 4961 pixels.
    Printer()->ResetPrinterList();
    HDC printer = Printer()->GetHandle();
    ASSERT_EQ(GetDeviceCaps(printer, LOGPIXELSY), 600);
    TMetafileEn m;
    m.SetWidth(4961);
    m.SetHeight(600);
    {
        TMetafileCanvasEn canvas(&m, printer);
        // The canvas reports the printer's resolution and page size, so drawing is laid out in
        // printer pixels.
        EXPECT_EQ(GetDeviceCaps(&canvas, LOGPIXELSX), 600);
        EXPECT_EQ(GetDeviceCaps(&canvas, HORZRES), GetDeviceCaps(printer, HORZRES));
        canvas.GetFont()->SetSize(12);
        // 12 points at 600 dpi is 12 x 600 / 72 = 100 pixels; the negative sign marks a character
        // height rather than a cell height.
        EXPECT_EQ(canvas.GetFont()->GetHeight(), -100);
        canvas.GetBrush()->SetColor(clBlue);
        // The fill covers 2480 of the 4961 pixels, about half the 210 mm width.
        canvas.FillRect(TRect{0, 0, 2480, 600});
    }
    // 210 mm in 0.01 mm units; the height follows the printer's millimetres per pixel, rounded to
    // nearest by adding half the divisor.
    EXPECT_EQ(m.GetMMWidth(), 21000);
    const int vertSize = GetDeviceCaps(printer, VERTSIZE), vertRes = GetDeviceCaps(printer, VERTRES);
    EXPECT_EQ(m.GetMMHeight(), (600 * vertSize * 100 + vertRes / 2) / vertRes);
    // Its width in pixels is the reference device's.
    EXPECT_EQ(m.GetWidth(), 4961);
    // Shown on the screen at its physical size: 210 mm is 794 pixels.
    TImageCanvas screen(794, 96);
    // 600 printer pixels at 600 dpi are one inch, 96 screen pixels high; across 794 pixels the
    // fill ends near 2480 / 4961 x 794 = 397, so x 390 is blue and x 400 white.
    screen.StretchDraw(TRect{0, 0, 794, 96}, &m);
    EXPECT_EQ(screen.GetPixel(10, 10), clBlue);
    EXPECT_EQ(screen.GetPixel(390, 50), clBlue);
    EXPECT_EQ(screen.GetPixel(400, 50), clWhite);
}

TEST(MetafileEn, AssignSharesTheImageUntilEitherChanges) {
    TMetafileEn a;
    Record(a);
    TMetafileEn b;
    b.Assign(&a);
    // Assign shares one image object and with it one handle.
    EXPECT_EQ(b.Image(), a.Image());
    EXPECT_EQ(b.GetHandle(), a.GetHandle());

    // Changing a size makes b copy the image first, so a keeps its own width.
    b.SetMMWidth(2000);
    EXPECT_NE(b.Image(), a.Image());
    EXPECT_EQ(a.GetMMWidth(), 1058);
    EXPECT_EQ(b.GetMMWidth(), 2000);
    ASSERT_TRUE(a.HandleAllocated());
    ASSERT_TRUE(b.HandleAllocated());
    EXPECT_NE(b.GetHandle(), a.GetHandle());
    EXPECT_EQ(Saved(a), Saved(b));  // the same drawing, each with its own handle

    // A released handle is the caller's; the other copy keeps its own.
    TMetafileEn c;
    c.Assign(&a);
    // The released handle is distinct from a's, so deleting it leaves a's picture usable.
    HENHMETAFILE released = c.ReleaseHandle();
    EXPECT_FALSE(c.HandleAllocated());
    EXPECT_TRUE(a.HandleAllocated());
    EXPECT_NE(released, a.GetHandle());
    EXPECT_TRUE(DeleteEnhMetaFile(released));

    // Assigning nothing empties the picture and returns it to enhanced mode.
    b.Assign(nullptr);
    EXPECT_TRUE(b.GetEmpty());
    EXPECT_TRUE(b.GetEnhanced());
}

TEST(MetafileEn, HandlesAreTakenAndCheckedAndSizeThePicture) {
    TMetafileEn a;
    Record(a);
    TMetafileEn b;
    // SetHandle takes the copy and reads the sizes from its header, giving the recording's 1058
    // and 40.
    b.SetHandle(CopyEnhMetaFile(a.GetHandle()));
    EXPECT_EQ(b.GetMMWidth(), 1058);
    EXPECT_EQ(b.GetWidth(), 40);
    HENHMETAFILE stale = CopyEnhMetaFile(a.GetHandle());
    DeleteEnhMetaFile(stale);
    // A deleted handle is refused with EInvalidGraphic and the previous size survives.
    EXPECT_THROW(b.SetHandle(stale), EInvalidGraphic);
    EXPECT_EQ(b.GetMMWidth(), 1058);
}

TEST(MetafileEn, PixelSizesFollowInchOrTheHeader) {
    TMetafileEn m;
    m.SetWidth(120);  // no handle yet: remembered in pixels
    EXPECT_EQ(m.GetWidth(), 120);
    EXPECT_EQ(m.GetMMWidth(), 0);
    // Once Inch is set, pixel sizes convert at the screen's 96 per inch: 2540 (one inch) gives 96
    // pixels, and 48 pixels give half an inch, 1270.
    m.SetInch(1440);
    m.SetMMWidth(2540);
    EXPECT_EQ(m.GetWidth(), 96);  // an inch on the screen
    m.SetWidth(48);
    EXPECT_EQ(m.GetMMWidth(), 1270);
}

// ---- Streams ----

TEST(MetafileEn, EmfSavesAndLoadsBackByteForByte) {
    TMetafileEn m;
    Record(m, u"Kivlib", u"cell");
    const std::vector<Byte> emf = Saved(m);
    ASSERT_GT(emf.size(), 100u);
    // The file opens with the EMR_HEADER record, type 1, whose signature field sits at offset 40.
    EXPECT_EQ(U32At(emf, 0), 1u);
    EXPECT_EQ(U32At(emf, 40), EMF_SIGNATURE);
    TMetafileEn back;
    // Enhanced is switched off first to show that loading EMF bytes turns it back on.
    back.SetEnhanced(false);
    LoadBytes(back, emf);
    EXPECT_TRUE(back.GetEnhanced());
    // An EMF carries no Inch value, so it reads 0.
    EXPECT_EQ(back.GetInch(), 0);
    EXPECT_EQ(back.GetMMWidth(), 1058);
    EXPECT_EQ(back.GetDescription(), u"cell");
    // Saving after loading reproduces the input exactly.
    EXPECT_EQ(Saved(back), emf);
}

TEST(MetafileEn, TestEmfWantsMoreThanAHeaderAndKeepsThePosition) {
    TMetafileEn m;
    Record(m);
    const std::vector<Byte> emf = Saved(m);
    struct Case {
        const char* name;
        size_t bytes;
        bool emf;
    } cases[] = {{"exactly the 100 header bytes", 100, false},
                 {"one byte more", 101, true},
                 {"the whole file", emf.size(), true}};
    // A stream must hold more than the 100-byte header to count as EMF, and TestEMF returns it to
    // where it started whatever the answer.
    for (const Case& c : cases) {
        TMemoryStream s;
        s.WriteBuffer(emf.data(), static_cast<Int64>(c.bytes));
        s.SetPosition(0);
        EXPECT_EQ(TMetafileEn::TestEMF(s), c.emf) << c.name;
        EXPECT_EQ(s.GetPosition(), 0) << c.name;
    }
}

TEST(MetafileEn, WmfExtensionSavesAPlaceableFileThatReadsBackAndSavesUnchanged) {
    const fs::path dir = fs::temp_directory_path() / ("kivmetafile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TMetafileEn m;
    Record(m);
    // Only the extension picks the format, and .WMF in capitals still gives WMF; saving as WMF
    // leaves Enhanced set.
    const fs::path wmfFile = dir / "picture.WMF", emfFile = dir / "picture.emf";
    m.SaveToFile(WideString(wmfFile.u16string()));
    m.SaveToFile(WideString(emfFile.u16string()));
    EXPECT_TRUE(m.GetEnhanced());
    const auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<Byte>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<Byte> wmf = read(wmfFile);
    // The 22-byte placeable header comes first: its key at offset 0, the bounding box's right edge
    // at 10, Inch at 14 and the checksum at 20.
    ASSERT_GT(wmf.size(), 22u);
    EXPECT_EQ(U32At(wmf, 0), WMF_PLACEABLE_KEY);
    EXPECT_EQ(wmf[14] | wmf[15] << 8, 96);  // Inch
    EXPECT_EQ(wmf[10] | wmf[11] << 8, 40);  // Box.Right
    EXPECT_EQ(U32At(read(emfFile), 40), EMF_SIGNATURE);

    TMetafileEn back;
    back.LoadFromFile(WideString(wmfFile.u16string()));
    // Loading the placeable file switches to WMF mode, keeps Inch 96 and writes the same bytes
    // back.
    EXPECT_FALSE(back.GetEnhanced());
    EXPECT_EQ(back.GetInch(), 96);
    EXPECT_EQ(back.GetWidth(), 40);
    EXPECT_EQ(Saved(back), wmf);
    TImageCanvas played(40, 30);
    played.StretchDraw(TRect{0, 0, 40, 30}, &back);
    EXPECT_EQ(played.GetPixel(10, 10), clRed);
    fs::remove_all(dir);
}

TEST(MetafileEn, APlaceableFileWithInchZeroCountsNinetySix) {
    TMetafileEn m;
    Record(m);
    m.SetEnhanced(false);
    // With Enhanced off, Saved writes the placeable WMF.
    std::vector<Byte> wmf = Saved(m);
    // Inch is zeroed and the checksum, the XOR of the header's first ten 16-bit words, recomputed
    // so the file is still accepted.
    wmf[14] = wmf[15] = 0;
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= static_cast<std::uint16_t>(wmf[2 * i] | wmf[2 * i + 1] << 8);
    wmf[20] = static_cast<Byte>(sum);
    wmf[21] = static_cast<Byte>(sum >> 8);
    TMetafileEn back;
    LoadBytes(back, wmf);
    EXPECT_EQ(back.GetInch(), 0);
    // Inch 0 is kept as read, yet the size is computed at 96 per inch: 40 / 96 x 2540 = 1058.33,
    // so 1058.
    EXPECT_EQ(back.GetMMWidth(), 1058);
    EXPECT_FALSE(back.GetEnhanced());
}

TEST(MetafileEn, AFailedReadLeavesThePictureAsItWas) {
    TMetafileEn good;
    Record(good);
    const std::vector<Byte> emf = Saved(good);
    // The WMF bytes are taken with Enhanced off, then good goes back to EMF so every case starts
    // from an enhanced picture.
    good.SetEnhanced(false);
    const std::vector<Byte> wmf = Saved(good);
    good.SetEnhanced(true);

    std::vector<Byte> badSignature = emf;
    badSignature[40] ^= 1;
    std::vector<Byte> longer = emf;  // claims more bytes than there are
    // Offset 48 holds the file's total byte count in the EMF header.
    PutU32(longer, 48, static_cast<std::uint32_t>(emf.size() + 4));
    std::vector<Byte> hugeClaim = emf;
    PutU32(hugeClaim, 48, 0xFFFFFFF0u);
    std::vector<Byte> brokenChain = emf;
    // The header record's size at offset 4 tells where the second record starts; its own size
    // field follows its 4-byte type.
    PutU32(brokenChain, U32At(emf, 4) + 4, 0x7FFFFFF0u);  // second record's size
    std::vector<Byte> badChecksum = wmf;
    badChecksum[20] ^= 1;
    // Just the 22-byte placeable header with no metafile after it.
    std::vector<Byte> wmfHeaderOnly(wmf.begin(), wmf.begin() + 22);
    const std::vector<Byte> garbage(300, 0x5A);
    struct Case {
        const char* name;
        const std::vector<Byte>& bytes;
    } cases[] = {{"bad EMF signature", badSignature}, {"EMF longer than the stream", longer},
                 {"EMF claiming 4 GB", hugeClaim},    {"record running past the end", brokenChain},
                 {"bad WMF checksum", badChecksum},   {"WMF header alone", wmfHeaderOnly},
                 {"neither format", garbage}};
    for (const Case& c : cases) {
        TMetafileEn m;
        // m shares good's image, so an unchanged image pointer shows the failed load replaced
        // nothing.
        m.Assign(&good);
        const TMetafileImage* image = m.Image();
        TMemoryStream s;
        s.WriteBuffer(c.bytes.data(), static_cast<Int64>(c.bytes.size()));
        s.SetPosition(0);
        EXPECT_THROW(m.LoadFromStream(s), Exception) << c.name;
        EXPECT_EQ(m.Image(), image) << c.name;
        EXPECT_TRUE(m.GetEnhanced()) << c.name;
        // The stream is back where the read began.
        EXPECT_EQ(s.GetPosition(), 0) << c.name;
        EXPECT_EQ(Saved(m), emf) << c.name;
    }
}

// ---- Form data, the clipboard, the platform's metafile ----

TEST(MetafileEn, FormDataCountsItsLengthAndReadsBack) {
    TMetafileEn m;
    Record(m);
    const std::vector<Byte> emf = Saved(m);
    TMemoryStream s;
    // The values 7 and 9 around the block check that WriteData and ReadData touch exactly their
    // own bytes.
    const std::int32_t before = 7, after = 9;
    s.WriteBuffer(&before, 4);
    m.WriteData(s);
    s.WriteBuffer(&after, 4);
    s.SetPosition(4);
    std::int32_t length = 0;
    s.ReadBuffer(&length, 4);
    // The length field counts itself: the EMF bytes plus 4.
    EXPECT_EQ(length, static_cast<std::int32_t>(emf.size() + 4));

    s.SetPosition(4);
    TMetafileEn back;
    back.ReadData(s);
    EXPECT_EQ(Saved(back), emf);
    std::int32_t next = 0;
    s.ReadBuffer(&next, 4);
    // ReadData stops right after the block, leaving the trailing 9 to be read next.
    EXPECT_EQ(next, after);

    // A length of 4 or less is an empty picture.
    for (std::int32_t small : {0, 4}) {
        TMemoryStream e;
        e.WriteBuffer(&small, 4);
        e.SetPosition(0);
        back.ReadData(e);
        EXPECT_TRUE(back.GetEmpty()) << small;
        // Only the 4-byte length is consumed.
        EXPECT_EQ(e.GetPosition(), 4) << small;
    }
    // A length beyond the stream is refused, the picture kept.
    back.Assign(&m);
    TMemoryStream cut;
    const std::int32_t claimed = 1 << 20;
    cut.WriteBuffer(&claimed, 4);
    cut.WriteBuffer(emf.data(), static_cast<Int64>(emf.size()));
    cut.SetPosition(0);
    // 1 << 20 bytes are claimed but the stream holds far fewer, so the read throws before the
    // picture changes.
    EXPECT_THROW(back.ReadData(cut), EInvalidGraphic);
    EXPECT_EQ(Saved(back), emf);
}

TEST(MetafileEn, ClipboardCarriesTheEnhancedMetafile) {
    TMetafileEn m;
    Record(m);
    UINT format = 0;
    std::vector<Byte> data;
    HPALETTE palette = nullptr;
    // The stream form of the clipboard hook gives the EMF bytes and no palette.
    m.SaveToClipboardFormat(format, data, palette);
    EXPECT_EQ(format, CF_ENHMETAFILE);
    EXPECT_EQ(data, Saved(m));
    EXPECT_EQ(palette, nullptr);

    Clipboard().Clear();
    TMetafileEn other;
    Record(other);
    other.SetMMWidth(500);
    // This overload reads the clipboard itself: an empty clipboard and 200 junk bytes both throw,
    // leaving the width at 500.
    EXPECT_THROW(other.LoadFromClipboardFormat(CF_ENHMETAFILE, {}, nullptr), EInvalidGraphic);
    EXPECT_EQ(other.GetMMWidth(), 500);
    Clipboard().SetData(CF_ENHMETAFILE, std::vector<Byte>(200, 1));
    EXPECT_THROW(other.LoadFromClipboardFormat(CF_ENHMETAFILE, {}, nullptr), EInvalidGraphic);
    EXPECT_EQ(other.GetMMWidth(), 500);

    Clipboard().SetData(format, data);
    other.LoadFromClipboardFormat(0, {}, nullptr);  // its arguments are not used
    EXPECT_EQ(Saved(other), data);
    EXPECT_EQ(other.GetMMWidth(), 1058);
    EXPECT_TRUE(other.GetEnhanced());
    Clipboard().Clear();
}

TEST(MetafileEn, TheGraphicsClipboardHooksTakeTheGivenBytes) {
    TMetafileEn m;
    Record(m);
    TGraphic& graphic = m;
    UINT format = 0;
    std::vector<Byte> data;
    // Through TGraphic the two-argument hooks are used, and they work on the data passed in.
    graphic.SaveToClipboardFormat(format, data);
    EXPECT_EQ(format, CF_ENHMETAFILE);
    EXPECT_EQ(data, Saved(m));

    Clipboard().Clear();
    TMetafileEn other;
    TGraphic& target = other;
    other.SetMMWidth(500);
    // Only CF_ENHMETAFILE is accepted, and junk bytes under it are refused without touching the
    // picture.
    EXPECT_THROW(target.LoadFromClipboardFormat(CF_BITMAP, data), EInvalidGraphic);
    EXPECT_THROW(target.LoadFromClipboardFormat(CF_ENHMETAFILE, std::vector<Byte>(200, 1)), EInvalidGraphic);
    EXPECT_EQ(other.GetMMWidth(), 500);
    target.LoadFromClipboardFormat(CF_ENHMETAFILE, data);  // not the (empty) clipboard's
    EXPECT_EQ(Saved(other), data);
}

TEST(MetafileEn, AssignWithThePlatformMetafileGoesThroughStreams) {
    TMetafileEn m;
    Record(m, u"Kivlib", u"");
    TMetafile platform;
    // The platform TMetafile holds EMF bytes; both directions go through the saved stream, so the
    // comment comes back too.
    platform.Assign(&m);
    EXPECT_EQ(platform.EmfBytes(), Saved(m));
    TMetafileEn back;
    back.Assign(&platform);
    EXPECT_EQ(Saved(back), Saved(m));
    EXPECT_EQ(back.GetCreatedBy(), u"Kivlib");
    TMetafile empty;
    // An empty platform metafile empties this one.
    back.Assign(&empty);
    EXPECT_TRUE(back.GetEmpty());
}

// ---- Palettes ----

// The recording's EMF with its EMR_EOF record replaced by one carrying count
// palette entries (entry i is red i, green 1, blue 2).
std::vector<Byte> WithPalette(std::vector<Byte> emf, std::uint32_t count) {
    // The recording ends with a 20-byte EMR_EOF, type 14, holding no palette: type, size, entry
    // count, entry offset and a trailing size.
    const size_t eof = emf.size() - 20;
    EXPECT_EQ(U32At(emf, eof), 14u);
    emf.resize(eof);
    // For 3 entries the new record is 20 + 12 = 32 bytes; the entries start at offset 16, right
    // after the four fields written next.
    const std::uint32_t size = 20 + 4 * count;
    for (std::uint32_t v : {14u, size, count, 16u}) {
        emf.resize(emf.size() + 4);
        PutU32(emf, emf.size() - 4, v);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        emf.resize(emf.size() + 4);
        PutU32(emf, emf.size() - 4, (i & 0xFF) | 1u << 8 | 2u << 16);
    }
    emf.resize(emf.size() + 4);
    // EMR_EOF ends with its own size again; then the header's total size at 48 and its palette
    // count at 68 are patched to match.
    PutU32(emf, emf.size() - 4, size);
    PutU32(emf, 48, static_cast<std::uint32_t>(emf.size()));
    PutU32(emf, 68, count);
    return emf;
}

TEST(MetafileEn, PaletteEntriesAreHeldToTwoHundredAndFiftySix) {
    TMetafileEn recorded;
    Record(recorded);
    // A recording without palette records has no palette.
    EXPECT_EQ(recorded.GetPalette(), nullptr);
    const std::vector<Byte> emf = Saved(recorded);
    struct Case {
        std::uint32_t entries;
        unsigned expected;
    } cases[] = {{3, 3}, {256, 256}, {300, 256}};  // the low byte of 300 would be 44
    for (const Case& c : cases) {
        TMetafileEn m;
        LoadBytes(m, WithPalette(emf, c.entries));
        HPALETTE palette = m.GetPalette();
        ASSERT_NE(palette, nullptr) << c.entries;
        // Asking for zero entries with no buffer returns how many the palette holds.
        EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), c.expected) << c.entries;
        EXPECT_EQ(m.GetPalette(), palette);  // made once
        // Building the palette marks it modified.
        EXPECT_TRUE(m.GetPaletteModified());
        PALETTEENTRY last;
        ASSERT_EQ(GetPaletteEntries(palette, c.expected - 1, 1, &last), 1u);
        // The last kept entry is number expected - 1, so its red equals that index.
        EXPECT_EQ(last.peRed, (c.expected - 1) & 0xFF);
        EXPECT_EQ(last.peGreen, 1);
        EXPECT_EQ(last.peBlue, 2);
    }
}

}  // namespace
}  // namespace kiv
