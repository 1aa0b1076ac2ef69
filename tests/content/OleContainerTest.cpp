// OLE containers without OLE: the storage-image reader, the object stream
// (header bytes, damaged payloads, the old format), the container's
// defaults, verbs, painting, files and our clipboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "content/OleContainer.h"
#include "content/OleStorage.h"
#include "model/Messages.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Strings.h"
#include "tests/content/OleTestFiles.h"
#include "tests/platform/graphics/PixelTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// ---- The storage image ----

TEST(OleStorageTest, ReadsClassIdUserTypeAndProgId) {
    // The user type and ProgID come from the image's "\1CompObj" stream, and the class id from the
    // storage itself.
    const TOleStorageInfo info = ReadOleStorageInfo(WordDocument());
    EXPECT_EQ(info.ClassId, kWordClass);
    EXPECT_EQ(info.UserType, u"Microsoft Word Document");
    EXPECT_EQ(info.ProgID, u"Word.Document.8");
    // Class ids are written in braces as upper-case hex, grouped 8-4-4-4-12.
    EXPECT_EQ(ClassIdToString(kWordClass), u"{00020906-0000-0000-C000-000000000046}");
    // With false, the builder leaves out that stream: the class id still reads, and both strings
    // stay empty.
    const TOleStorageInfo bare = ReadOleStorageInfo(CompoundFile(kWordClass, false));
    EXPECT_EQ(bare.ClassId, kWordClass);
    EXPECT_TRUE(bare.UserType.empty());
    EXPECT_TRUE(bare.ProgID.empty());
}

// Each case damages one field of a valid image, named by the case. The reader must raise
// EOleError, not crash, hang or raise some other type.
TEST(OleStorageTest, DamagedImagesRaise) {
    struct Case {
        const char* name;
        std::function<void(std::vector<Byte>&)> damage;
    };
    const Case cases[] = {
        {"signature", [](std::vector<Byte>& f) { f[0] = 0; }},
        {"cut inside the header", [](std::vector<Byte>& f) { f.resize(300); }},
        {"sector size", [](std::vector<Byte>& f) { PutU16(f, 30, 10); }},
        {"version 4 with small sectors", [](std::vector<Byte>& f) { PutU16(f, 26, 4); }},
        {"byte order", [](std::vector<Byte>& f) { PutU16(f, 28, 0xFEFF); }},
        {"directory beyond the image", [](std::vector<Byte>& f) { PutU32(f, 48, 4000); }},
        {"FAT sector beyond the image", [](std::vector<Byte>& f) { PutU32(f, 76, 77); }},
        {"FAT count beyond the sectors", [](std::vector<Byte>& f) { PutU32(f, 44, 0x7FFFFFFF); }},
        {"directory chain loops", [](std::vector<Byte>& f) { PutU32(f, 512 + 4, 1); }},
        {"no root entry", [](std::vector<Byte>& f) { f[1024 + 66] = 2; }},
        {"directory tree loops",
         [](std::vector<Byte>& f) {
             // Two directory links point back into each other, so a walk that followed them
             // without checking would never end.
             PutU32(f, 1024 + 76, 2);
             PutU32(f, 1024 + 2 * 128 + 68, 2);
         }},
        {"child beyond the directory", [](std::vector<Byte>& f) { PutU32(f, 1024 + 76, 90); }},
        {"stream longer than the image", [](std::vector<Byte>& f) { PutU32(f, 1024 + 128 + 120, 100000); }},
        {"mini chain beyond the mini stream", [](std::vector<Byte>& f) { PutU32(f, 1536, 60); }},
        {"mini stream shorter than stated", [](std::vector<Byte>& f) { PutU32(f, 1024 + 120, 4000); }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE attaches the case name to any failure inside the loop.
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh image, so the damages never add up.
        std::vector<Byte> f = WordDocument();
        c.damage(f);
        EXPECT_THROW(ReadOleStorageInfo(f), EOleError);
    }
}

// ---- The container ----

class OleContainerTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The clipboard is cleared before and after each test, so no test sees another's data.
        Clipboard().Clear();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        // The form is both owner and parent, so resetting the form in TearDown destroys this
        // container and any others made with the form as owner.
        ole = new TCustomOleContainer(form.get());
        ole->SetParent(form.get());
    }
    void TearDown() override {
        form.reset();
        Clipboard().Clear();
        WindowsTest::TearDown();
    }
    void Load(const std::vector<Byte>& bytes) {
        TMemoryStream s;
        Fill(s, bytes);
        ole->LoadFromStream(&s);
    }
    // Copies the whole saved stream into a vector for byte-exact comparison.
    std::vector<Byte> Saved() {
        TMemoryStream s;
        ole->SaveToStream(&s);
        return std::vector<Byte>(s.Memory(), s.Memory() + s.GetSize());
    }
    std::unique_ptr<TForm> form;
    TCustomOleContainer* ole = nullptr;  // owned by the form
};

TEST_F(OleContainerTest, NewContainerIsEmptyWithItsDefaults) {
    EXPECT_EQ(ole->GetWidth(), 121);
    EXPECT_EQ(ole->GetHeight(), 121);
    EXPECT_EQ(ole->GetState(), osEmpty);
    EXPECT_EQ(ole->GetSizeMode(), smClip);
    EXPECT_EQ(ole->GetBorderStyle(), bsSingle);
    EXPECT_EQ(ole->GetAutoActivate(), aaDoubleClick);
    EXPECT_TRUE(ole->GetAllowInPlace());
    EXPECT_TRUE(ole->GetCopyOnSave());
    EXPECT_TRUE(ole->GetAutoVerbMenu());
    EXPECT_FALSE(ole->GetOldStreamFormat());
    EXPECT_TRUE(ole->GetTabStop());
    EXPECT_EQ(ole->GetColor(), clWindow);
    EXPECT_FALSE(ole->GetIconic());
    EXPECT_FALSE(ole->GetModified());
    EXPECT_TRUE(ole->GetOleClassName().empty());
}

TEST_F(OleContainerTest, StreamRoundTripsByteForByte) {
    const std::vector<Byte> image = WordDocument();
    for (const std::int32_t aspect : {DVASPECT_CONTENT, DVASPECT_ICON}) {
        SCOPED_TRACE(aspect);
        Load(OleStreamBytes(image, aspect));
        EXPECT_EQ(ole->GetState(), osLoaded);
        EXPECT_EQ(ole->GetIconic(), aspect == DVASPECT_ICON);
        // A load counts as a change, so Modified is set.
        EXPECT_TRUE(ole->GetModified());
        EXPECT_EQ(ole->GetOleClassName(), u"Word.Document.8");
        const std::vector<Byte> saved = Saved();
        // The save is a 12-byte header followed by the image unchanged: a 4-byte signature, the
        // aspect at byte 4, and the image size at byte 8.
        ASSERT_EQ(saved.size(), 12 + image.size());
        EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "BDOC");
        EXPECT_EQ(saved[4], aspect);
        EXPECT_EQ(saved, OleStreamBytes(image, aspect));
        // Exactly the header's size of image is taken, even from a longer stream.
        ole->SetCopyOnSave(false);
        std::vector<Byte> longer = OleStreamBytes(image, aspect);
        // One extra byte follows the image and must stay unread.
        longer.push_back(0x55);
        TMemoryStream s;
        Fill(s, longer);
        ole->LoadFromStream(&s);
        // The stream stops right after the image: 12 header bytes plus the image size.
        EXPECT_EQ(s.GetPosition(), static_cast<Int64>(12 + image.size()));
        EXPECT_EQ(Saved(), OleStreamBytes(image, aspect));
    }
    // Without "\1CompObj" the class id names the object.
    Load(OleStreamBytes(CompoundFile(kWordClass, false)));
    // The class id is shown in the same braced form as ClassIdToString gives.
    EXPECT_EQ(ole->GetOleClassName(), u"{00020906-0000-0000-C000-000000000046}");
}

// Every refused payload leaves the container holding what it held.
TEST_F(OleContainerTest, DamagedPayloadsRaiseAndLeaveTheContainerAsItWas) {
    const std::vector<Byte> image = WordDocument();
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
        bool readError;      // the stream's own error rather than EOleError
        Int64 consumed;      // -1: not checked
    };
    std::vector<Byte> shortImage = OleStreamBytes(image);
    shortImage.resize(shortImage.size() - 10);
    std::vector<Byte> negative = OleStreamBytes(image);
    // Read as a signed 32-bit size, 0xFFFFFFF0 is negative.
    PutU32(negative, 8, 0xFFFFFFF0);
    std::vector<Byte> huge = OleStreamBytes(image);
    // 0x7FFFFFFF is positive but far longer than the stream.
    PutU32(huge, 8, 0x7FFFFFFF);
    std::vector<Byte> damagedImage = OleStreamBytes(image);
    // Byte 12 is the first image byte, so the compound-file signature no longer matches.
    damagedImage[12] = 0;
    // Where consumed is 12, the reader stops after the header, rejecting the size against the
    // bytes left before reading any image byte. A header cut short fails in the stream's own read
    // instead.
    const Case cases[] = {
        {"wrong signature", OleStreamBytes(image, 1, 0x12345678), false, 12},
        {"header cut short", {0x42, 0x44, 0x4F, 0x43, 1, 0}, true, -1},
        {"image cut short", shortImage, false, 12},
        {"negative size", negative, false, 12},
        {"size beyond the stream", huge, false, 12},
        {"not a compound file", damagedImage, false, -1},
    };
    // A good object is loaded first, so each refusal can be checked against what the container
    // held.
    Load(OleStreamBytes(image));
    const std::vector<Byte> before = Saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s;
        Fill(s, c.bytes);
        if (c.readError) {
            EXPECT_THROW(ole->LoadFromStream(&s), EReadError);
        } else {
            EXPECT_THROW(ole->LoadFromStream(&s), EOleError);
        }
        if (c.consumed >= 0) {
            EXPECT_EQ(s.GetPosition(), c.consumed);
        }
        EXPECT_EQ(ole->GetState(), osLoaded);
        // The saved bytes are unchanged, so nothing of the refused payload was kept.
        EXPECT_EQ(Saved(), before);
    }
    // An empty container stays empty.
    ole->DestroyObject();
    TMemoryStream s;
    // This header carries a wrong signature, so the load is refused as in the case above.
    Fill(s, OleStreamBytes(image, 1, 0));
    EXPECT_THROW(ole->LoadFromStream(&s), EOleError);
    EXPECT_EQ(ole->GetState(), osEmpty);
}

TEST_F(OleContainerTest, OldFormatWritesBoundsAndReadsTheContentAspect) {
    const std::vector<Byte> image = WordDocument();
    ole->SetOldStreamFormat(true);
    // Any first eight bytes are taken; the aspect is the content aspect.
    Load(OleStreamBytes(image, 0x00790004, 0x00050003));
    EXPECT_EQ(ole->GetDrawAspect(), DVASPECT_CONTENT);
    // The bounds mix a negative left with a top beyond the 16-bit range.
    ole->SetBounds(-3, 70000, 40, 30);
    const std::vector<Byte> saved = Saved();
    std::vector<Byte> head(12);
    // Each coordinate is written as 16 bits: left -3, top 70000 with only its low 16 bits kept
    // (70000 - 65536 = 4464), right -3 + 40 = 37, and bottom 70000 + 30 = 70030, also cut to 16
    // bits. The image size follows at byte 8.
    PutU16(head, 0, static_cast<std::uint16_t>(-3));
    PutU16(head, 2, static_cast<std::uint16_t>(70000));
    PutU16(head, 4, 37);
    PutU16(head, 6, static_cast<std::uint16_t>(70030));
    PutU32(head, 8, static_cast<std::uint32_t>(image.size()));
    EXPECT_EQ(std::vector<Byte>(saved.begin(), saved.begin() + 12), head);
}

TEST_F(OleContainerTest, VerbsAndCreationNeedAnObjectAndAServer) {
    // Returns the message of an EOleError, or a marker when nothing is raised; any other exception
    // type escapes and fails the test.
    auto message = [](const std::function<void()>& f) -> WideString {
        try {
            f();
        } catch (const EOleError& e) {
            return e.Message();
        }
        return u"(nothing raised)";
    };
    const WideString empty = LoadResString(SEmptyContainer);
    EXPECT_EQ(message([&] { ole->DoVerb(ovPrimary); }), empty);
    EXPECT_EQ(message([&] { ole->Run(); }), empty);
    EXPECT_EQ(message([&] { ole->Close(); }), empty);
    EXPECT_EQ(message([&] { ole->UpdateObject(); }), empty);
    EXPECT_EQ(message([&] { ole->Copy(); }), empty);
    TMemoryStream s;
    EXPECT_EQ(message([&] { ole->SaveToStream(&s); }), empty);
    // A refused save writes nothing to the stream.
    EXPECT_EQ(s.GetSize(), 0);
    // The create calls raise and leave the container as it was.
    EXPECT_EQ(message([&] { ole->CreateObject(u"Word.Document", false); }), SOleNotAvailable);
    EXPECT_EQ(message([&] { ole->CreateObjectFromFile(u"/tmp/x.doc", false); }), SOleNotAvailable);
    EXPECT_EQ(message([&] { ole->CreateLinkToFile(u"/tmp/x.doc", false); }), SOleNotAvailable);
    EXPECT_EQ(ole->GetState(), osEmpty);

    Load(OleStreamBytes(WordDocument()));
    // With an object but no server, the primary and show verbs report that OLE is not available.
    // Verb 1 lies outside the object's verb list, which is empty, and reports an invalid verb.
    EXPECT_EQ(message([&] { ole->DoVerb(ovPrimary); }), SOleNotAvailable);
    EXPECT_EQ(message([&] { ole->DoVerb(ovShow); }), SOleNotAvailable);
    EXPECT_EQ(message([&] { ole->DoVerb(1); }), SInvalidVerb);
    EXPECT_EQ(message([&] { ole->Run(); }), SOleNotAvailable);
    // On a loaded object, Close and UpdateObject return without raising.
    EXPECT_EQ(message([&] { ole->Close(); }), u"(nothing raised)");
    EXPECT_EQ(message([&] { ole->UpdateObject(); }), u"(nothing raised)");
    EXPECT_EQ(ole->GetObjectVerbs()->GetCount(), 0);
    EXPECT_EQ(ole->GetState(), osLoaded);
    // The dialogs answer cancelled and change nothing.
    EXPECT_FALSE(ole->InsertObjectDialog());
    EXPECT_FALSE(ole->PasteSpecialDialog());
    EXPECT_FALSE(ole->ObjectPropertiesDialog());
    EXPECT_FALSE(ole->ChangeIconDialog());
    // A cancelled icon dialog leaves no icon picture.
    EXPECT_EQ(ole->GetIconMetaPict(), 0u);
    EXPECT_EQ(ole->GetOleClassName(), u"Word.Document.8");
}

TEST_F(OleContainerTest, CopyPutsTheImageAndItsDescriptorOnOurClipboard) {
    const std::vector<Byte> image = WordDocument();
    Load(OleStreamBytes(image));
    // The clipboard, cleared in SetUp, has nothing to paste yet.
    EXPECT_FALSE(ole->GetCanPaste());
    ole->Copy();
    EXPECT_EQ(Clipboard().GetData(CF_EMBEDDEDOBJECT()), image);
    const std::vector<Byte> d = Clipboard().GetData(CF_OBJECTDESCRIPTOR());
    const std::u16string name = u"Microsoft Word Document";
    // Each name is stored as UTF-16 with its terminator: 2 × (23 + 1) = 48 bytes.
    const std::size_t nameBytes = 2 * (name.size() + 1);
    // The descriptor is a 52-byte fixed part followed by the name twice: 52 + 96 = 148 bytes.
    ASSERT_EQ(d.size(), 52 + 2 * nameBytes);
    // Reads a little-endian 32-bit field at the given byte offset.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24));
    };
    // The first field holds the descriptor's own total size.
    EXPECT_EQ(u32(0), d.size());
    // The class id fills offsets 4 through 19.
    EXPECT_TRUE(std::equal(kWordClass.begin(), kWordClass.end(), d.begin() + 4));
    EXPECT_EQ(u32(20), 1u);  // content aspect
    // Offsets 24 through 43 hold five fields that must all be zero.
    for (std::size_t at = 24; at < 44; at += 4) EXPECT_EQ(u32(at), 0u) << at;  // size, point, status
    // The first name offset points just past the fixed part; the second is one name length further
    // on.
    EXPECT_EQ(u32(44), 52u);
    EXPECT_EQ(u32(48), 52u + nameBytes);
    // Only the low byte of each UTF-16 unit is compared, which is enough for this plain-ASCII
    // name.
    for (std::size_t i = 0; i < name.size(); ++i) {
        EXPECT_EQ(d[52 + 2 * i], name[i]);
        EXPECT_EQ(d[52 + nameBytes + 2 * i], name[i]);
    }
    // The first name's terminator sits just before the second name.
    EXPECT_EQ(d[52 + nameBytes - 2], 0);

    // Pasting takes the object; an icon descriptor makes it iconic.
    auto* other = new TCustomOleContainer(form.get());
    ASSERT_TRUE(other->GetCanPaste());
    other->Paste();
    EXPECT_EQ(other->GetStorageImage(), image);
    EXPECT_FALSE(other->GetIconic());
    std::vector<Byte> iconic = d;
    // Patching the aspect field at offset 20 turns the descriptor into an icon one.
    PutU32(iconic, 20, DVASPECT_ICON);
    Clipboard().SetData(CF_OBJECTDESCRIPTOR(), iconic);
    // The container is emptied so the paste has to bring the object in again.
    other->DestroyObject();
    other->Paste();
    EXPECT_TRUE(other->GetIconic());
    // A damaged image on the clipboard raises and changes nothing.
    Clipboard().SetData(CF_EMBEDDEDOBJECT(), std::vector<Byte>(600, 7));
    EXPECT_THROW(other->Paste(), EOleError);
    EXPECT_EQ(other->GetStorageImage(), image);
}

TEST_F(OleContainerTest, FilesAndDocuments) {
    const std::string dir = ::testing::TempDir();
    const WideString objectFile = AnsiToWide(dir + "ole_container_test.ole");
    const WideString documentFile = AnsiToWide(dir + "ole_container_test.doc");
    // Saving as a document needs an object, so an empty container raises.
    EXPECT_THROW(ole->SaveAsDocument(documentFile), EOleError);
    Load(OleStreamBytes(WordDocument(), DVASPECT_ICON));
    // SaveToFile writes the container's stream (header, aspect and image), while SaveAsDocument
    // writes only the bare image, as the file size check below shows.
    ole->SaveToFile(objectFile);
    ole->SaveAsDocument(documentFile);
    auto* other = new TCustomOleContainer(form.get());
    other->LoadFromFile(objectFile);
    EXPECT_EQ(other->GetStorageImage(), WordDocument());
    EXPECT_TRUE(other->GetIconic());
    EXPECT_EQ(std::filesystem::file_size(dir + "ole_container_test.doc"), WordDocument().size());
    std::remove((dir + "ole_container_test.ole").c_str());
    std::remove((dir + "ole_container_test.doc").c_str());
}

TEST_F(OleContainerTest, FormStreamingCarriesTheObjectAsData) {
    // Only a container that holds an object stores "Data".
    auto* filled = new TCustomOleContainer(form.get());
    filled->SetName(u"Filled");
    auto* blank = new TCustomOleContainer(form.get());
    blank->SetName(u"Blank");
    TMemoryStream payload;
    Fill(payload, OleStreamBytes(WordDocument(), DVASPECT_ICON));
    filled->LoadFromStream(&payload);
    TMemoryStream formStream;
    // The writer stores the form together with the containers it owns.
    TWriter(&formStream).WriteRootComponent(form.get());
    // The object is destroyed so the read has to bring it back from the stored data.
    filled->DestroyObject();
    formStream.SetPosition(0);
    // Reading into the same form restores Filled's object and its icon aspect; Blank stored none
    // and stays empty.
    TReader(&formStream).ReadRootComponent(form.get());
    EXPECT_EQ(filled->GetStorageImage(), WordDocument());
    EXPECT_TRUE(filled->GetIconic());
    EXPECT_EQ(blank->GetState(), osEmpty);
}

// ---- Painting ----


TEST_F(OleContainerTest, PaintsBorderPlaceholderAndFocus) {
    ole->SetBounds(0, 0, 100, 60);
    // The canvas starts in fuchsia, so any pixel the paint does not touch stands out.
    TImageCanvas empty(100, 60, clFuchsia);
    ole->PaintTo(&empty, 0, 0);
    // The sunken edge: shadow outside top-left, highlight outside bottom-right;
    // the middle in the face colour of a 3-D edge, the window colour of a flat one.
    EXPECT_EQ(PixelAt(empty, 0, 30), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelAt(empty, 99, 30), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelAt(empty, 50, 30), ColorToRGB(clBtnFace));
    ole->SetBorderStyle(bsNone);
    TImageCanvas flat(100, 60, clFuchsia);
    ole->PaintTo(&flat, 0, 0);
    // Without a border, the edge pixel is the window colour.
    EXPECT_EQ(PixelAt(flat, 0, 30), ColorToRGB(clWindow));
    ole->SetBorderStyle(bsSingle);

    Load(OleStreamBytes(WordDocument()));
    // smClip: the object fills the inside it arrived in.
    TImageCanvas loaded(100, 60, clFuchsia);
    ole->PaintTo(&loaded, 0, 0);
    // These points lie inside the 2-pixel border.
    EXPECT_EQ(PixelAt(loaded, 2, 2), ColorToRGB(clGray));   // the frame at the inner corner
    EXPECT_EQ(PixelAt(loaded, 10, 5), TColor(0xF0F0F0));   // the light fill
    EXPECT_EQ(PixelAt(loaded, 50, 30) == TColor(0xF0F0F0), false) << "the type name is written at the centre";
}

TEST_F(OleContainerTest, ScaleModeKeepsTheShapeAndAZeroExtentDrawsNothing) {
    // Arrived at 96 x 46 inside (100 x 50 less a 2-pixel border): scaled
    // into 96 x 96, the object takes the full width and is centred.
    ole->SetBounds(0, 0, 100, 50);
    Load(OleStreamBytes(WordDocument()));
    // With the size mode switched to scale, the new 100 by 100 bounds leave a 96 by 96 inside.
    ole->SetSizeMode(smScale);
    ole->SetBounds(0, 0, 100, 100);
    TImageCanvas c(100, 100, clFuchsia);
    ole->PaintTo(&c, 0, 0);
    // D = ((96 - 96) / 2, (96 - 46) / 2) = (0, 25) .. (96, 71).
    EXPECT_EQ(PixelAt(c, 10, 25), ColorToRGB(clGray));
    EXPECT_EQ(PixelAt(c, 10, 70), ColorToRGB(clGray));
    // Above the scaled object, the background shows in the button-face colour.
    EXPECT_EQ(PixelAt(c, 10, 20), ColorToRGB(clBtnFace));
    // Mended: an object that arrived with no area is not divided by.
    auto* flat = new TCustomOleContainer(form.get());
    flat->SetParent(form.get());
    // A 4 by 4 box minus a 2-pixel border on each side leaves no area, so the object arrives with
    // a zero extent.
    flat->SetBounds(0, 0, 4, 4);
    TMemoryStream s;
    Fill(s, OleStreamBytes(WordDocument()));
    flat->LoadFromStream(&s);
    EXPECT_EQ(flat->GetOleExtent(), (TPoint{0, 0}));
    flat->SetSizeMode(smScale);
    flat->SetBounds(0, 0, 50, 50);
    TImageCanvas f(50, 50, clFuchsia);
    flat->PaintTo(&f, 0, 0);
    // With a zero extent, nothing is drawn and the centre shows only background.
    EXPECT_EQ(PixelAt(f, 25, 25), ColorToRGB(clBtnFace));
}

TEST_F(OleContainerTest, AutoSizeAndBorderWidths) {
    struct Case {
        TBorderStyle border;
        bool ctl3d;
        int width;
    };
    // Border widths per side: 0 without a border, 2 for a 3-D single border, 1 for a flat one.
    const Case cases[] = {{bsNone, true, 0}, {bsSingle, true, 2}, {bsSingle, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        auto* o = new TCustomOleContainer(form.get());
        o->SetBorderStyle(c.border);
        o->SetCtl3D(c.ctl3d);
        // The bounds are chosen so the inside is exactly 80 by 40 when the object arrives.
        o->SetBounds(5, 6, 80 + 2 * c.width, 40 + 2 * c.width);
        TMemoryStream s;
        Fill(s, OleStreamBytes(WordDocument()));
        o->LoadFromStream(&s);
        o->SetBounds(5, 6, 10, 10);
        o->SetSizeMode(smAutoSize);
        // Auto size restores the size the object arrived with, plus the border, and keeps the left
        // and top.
        EXPECT_EQ(o->GetBoundsRect(), (TRect{5, 6, 5 + 80 + 2 * c.width, 6 + 40 + 2 * c.width}));
    }
}

TEST(OleUnitTest, HimetricConversionsAtTheScreenResolution) {
    // At 96 pixels per inch, 2540 himetric units make an inch. One pixel is 26.46 units, which
    // rounds to 26.
    EXPECT_EQ(PixelsToHimetricX(96), 2540);
    EXPECT_EQ(PixelsToHimetricY(1), 26);
    EXPECT_EQ(HimetricToPixelsX(2540), 96);
    EXPECT_EQ(HimetricToPixelsY(26), 1);
    EXPECT_NE(CF_EMBEDDEDOBJECT(), 0u);
    // The descriptor and link-source formats are registered under these names.
    EXPECT_EQ(GetClipboardFormatName(CF_OBJECTDESCRIPTOR()), u"Object Descriptor");
    EXPECT_EQ(GetClipboardFormatName(CF_LINKSOURCE()), u"Link Source");
}

}  // namespace
}  // namespace kiv::test
