// GIF89a extension blocks: the two registries that map a label (and for
// application blocks the 11-byte identifier) to the class that reads it, the
// extension list of a frame, and the graphic control, plain text, comment,
// looping and raw application extensions.
#include <algorithm>
#include <cstring>

#include "gif/GIFImage.h"

namespace kiv {

namespace {

// Little-endian, as GIF stores every word: the bytes 0x34, 0x12 give 0x1234.
Word readWord(const Byte* p) { return static_cast<Word>(p[0] | (p[1] << 8)); }
// Inverse of readWord: the low byte goes first, so putWord(p, 0x1234) stores 0x34, 0x12.
void putWord(Byte* p, Word v) {
    p[0] = static_cast<Byte>(v);
    p[1] = static_cast<Byte>(v >> 8);
}

// Skips count bytes that must be there.
void skipExact(TStream& stream, size_t count) {
    // Reads in chunks of at most 256 bytes, so a count of 600 takes reads of 256, 256 and 88.
    Byte scratch[256];
    while (count > 0) {
        size_t n = std::min(count, sizeof scratch);
        ReadExact(stream, scratch, static_cast<Int64>(n));
        count -= n;
    }
}

// Factory stored as the Create member of each class constant below; it builds an extension of type
// T bound to the given frame.
template <class T>
std::unique_ptr<TGIFExtension> create(TGIFSubImage* subImage) {
    return std::make_unique<T>(subImage);
}

// ---- Registries ----

struct LabelEntry {
    Byte Label;
    const TGIFExtensionClass* Class;
};

struct AppEntry {
    TGIFApplicationRec Id;
    const TGIFExtensionClass* Class;
};

// Copies exactly 8 and 3 bytes with no terminator, so each literal passed in must be at least that
// long.
TGIFApplicationRec makeAppId(const char* identifier, const char* authentication) {
    TGIFApplicationRec id;
    std::memcpy(id.Identifier.data(), identifier, 8);
    std::memcpy(id.Authentication.data(), authentication, 3);
    return id;
}

// Function-local static, so the four built-in labels are present before any RegisterExtension call
// appends to it. Lookups scan it from the back, so a later registration for the same label wins.
std::vector<LabelEntry>& ExtensionRegistry() {
    static std::vector<LabelEntry> registry = {
        {TGIFTextExtension::Label, &GIFTextExtensionClass},
        {TGIFGraphicControlExtension::Label, &GIFGraphicControlExtensionClass},
        {TGIFCommentExtension::Label, &GIFCommentExtensionClass},
        {TGIFApplicationExtension::Label, &GIFApplicationExtensionClass},
    };
    return registry;
}

// Both identifiers map to the looping class, so either kind of block loads as TGIFAppExtNSLoop.
std::vector<AppEntry>& AppExtensionRegistry() {
    static std::vector<AppEntry> registry = {
        {makeAppId("NETSCAPE", "2.0"), &GIFAppExtNSLoopClass},
        {makeAppId("ANIMEXTS", "1.0"), &GIFAppExtNSLoopClass},
    };
    return registry;
}

// Application blocks are refined by their block size and identifier; the
// stream position is restored by FindExtension.
const TGIFExtensionClass* findApplicationSubExtension(TStream& stream) {
    // Called by FindExtension just after the label byte, so the next byte is the block size. A
    // stream that ends here still gets the generic application class.
    Byte size = 0;
    if (!ReadByte(stream, size)) return &GIFApplicationExtensionClass;
    // A 10-byte header is accepted as an unknown application block. A short read returns null,
    // which makes TGIFExtensionList::LoadFromStream raise sUnknownExtension.
    if (size == 10) {
        Byte bytes[10];
        if (stream.Read(bytes, 10) != 10) return nullptr;
        return &GIFUnknownAppExtensionClass;
    }
    // The standard 11-byte header: 8 identifier bytes, then 3 authentication bytes, matched
    // against the registry newest first. An unmatched pair falls back to the raw unknown-block
    // class.
    if (size == 11) {
        TGIFApplicationRec id;
        Byte bytes[11];
        if (stream.Read(bytes, 11) != 11) return &GIFApplicationExtensionClass;
        std::memcpy(id.Identifier.data(), bytes, 8);
        std::memcpy(id.Authentication.data(), bytes + 8, 3);
        const auto& registry = AppExtensionRegistry();
        for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
            if (it->Id == id) return it->Class;
        }
        return &GIFUnknownAppExtensionClass;
    }
    // Any other size keeps the generic class. Its LoadFromStream raises sBadBlockSize below 10,
    // and its LoadData raises it above 11, so such a block fails to load.
    return &GIFApplicationExtensionClass;
}

}  // namespace

// Each constant pairs a factory with an optional refiner. Only the application class has a
// refiner, which picks a subclass after looking at the header.
const TGIFExtensionClass GIFTextExtensionClass{create<TGIFTextExtension>, nullptr};
const TGIFExtensionClass GIFGraphicControlExtensionClass{create<TGIFGraphicControlExtension>, nullptr};
const TGIFExtensionClass GIFCommentExtensionClass{create<TGIFCommentExtension>, nullptr};
const TGIFExtensionClass GIFApplicationExtensionClass{create<TGIFApplicationExtension>,
                                                      findApplicationSubExtension};
const TGIFExtensionClass GIFAppExtNSLoopClass{create<TGIFAppExtNSLoop>, nullptr};
const TGIFExtensionClass GIFUnknownAppExtensionClass{create<TGIFUnknownAppExtension>, nullptr};

// ---- Extension base ----

TGIFExtension::TGIFExtension(TGIFSubImage* subImage)
    : TGIFItem(subImage ? subImage->Image() : nullptr), FSubImage(subImage) {}

// Appended at the back, where FindExtension starts its search, so it overrides any earlier class
// with the same label.
void TGIFExtension::RegisterExtension(Byte label, const TGIFExtensionClass* extensionClass) {
    ExtensionRegistry().push_back({label, extensionClass});
}

// Expects the stream at the label byte, just after the '!' introducer. Every path, including a
// failed read, ends at the start position, so callers only learn the class and must read the block
// themselves.
const TGIFExtensionClass* TGIFExtension::FindExtension(TStream& stream) {
    Int64 start = stream.GetPosition();
    const TGIFExtensionClass* result = nullptr;
    Byte label = 0;
    if (ReadByte(stream, label)) {
        const auto& registry = ExtensionRegistry();
        for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
            if (it->Label == label) {
                result = it->Class;
                break;
            }
        }
        // A class may hand over to a more specific one after looking further;
        // a class without a refinement answers itself.
        while (result && result->FindSubExtension) {
            // The refiner reads on from where the label read stopped. The subclasses it returns
            // have no refiner, so the loop normally ends after one step.
            const TGIFExtensionClass* sub = result->FindSubExtension(stream);
            if (sub == result) break;
            result = sub;
        }
    }
    stream.SetPosition(start);
    return result;
}

// A GIF extension introducer: the byte '!' (0x21), then this class's label.
void TGIFExtension::WriteIntroducer(TStream& stream) {
    Byte bytes[2] = {'!', GetExtensionType()};
    stream.WriteBuffer(bytes, 2);
}

// Both bytes are checked, so a block handed to the wrong class fails here with
// sBadExtensionInstance before any of its fields are read.
void TGIFExtension::ReadIntroducer(TStream& stream) {
    Byte bytes[2];
    ReadExact(stream, bytes, 2);
    if (bytes[0] != '!') GIFError(gifmsg::sBadExtensionLabel);
    if (bytes[1] != GetExtensionType()) GIFError(gifmsg::sBadExtensionInstance);
}

// ---- Extension list ----

void TGIFExtensionList::LoadFromStream(TStream& stream, TGIFSubImage* parent) {
    // Reads block by block until ',' (an image descriptor) or ';' (the trailer). Any other byte
    // ends the list with a warning instead of an error.
    Byte b = 0;
    if (!ReadByte(stream, b)) return;
    for (;;) {
        if (b == ',' || b == ';') break;
        if (b != '!') {
            Warning(gsWarning, WideString(gifmsg::sBadExtensionLabel));
            break;
        }
        // FindExtension leaves the stream just after '!'. The seek back one byte lets the
        // extension read its own introducer through ReadIntroducer.
        const TGIFExtensionClass* extensionClass = TGIFExtension::FindExtension(stream);
        if (!extensionClass) GIFError(gifmsg::sUnknownExtension);
        stream.Seek(-1, soCurrent);
        std::unique_ptr<TGIFExtension> extension = extensionClass->Create(parent);
        extension->LoadFromStream(stream);
        Add(std::move(extension));
        // If the stream ends right after an extension, the list returns without the final seek
        // back.
        if (!ReadByte(stream, b)) return;
    }
    // Steps back so the byte that ended the list stays unread for the caller, which parses the
    // descriptor or trailer.
    stream.Seek(-1, soCurrent);
}

// ---- Graphic control ----

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* subImage) : TGIFExtension(subImage) {
    // Only the first graphic control block of a frame becomes its own; later ones stay in the list
    // without replacing it.
    if (FSubImage && !FSubImage->FGraphicControlExtension) FSubImage->FGraphicControlExtension = this;
}

// Undoes the frame link only when this block is the frame's own, clearing transparency and the
// mask derived from it.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    if (FSubImage && FSubImage->FGraphicControlExtension == this) {
        if (GetTransparent()) FSubImage->FTransparent = false;
        FSubImage->FGraphicControlExtension = nullptr;
        FSubImage->FreeMask();
    }
}

// Writes the stored block size and terminator as loaded, not recomputed, followed by the delay
// word in little-endian order.
void TGIFGraphicControlExtension::SaveToStream(TStream& stream) {
    WriteIntroducer(stream);
    Byte bytes[6] = {FRec.BlockSize, FRec.PackedFields, 0, 0, FRec.TransparentColorIndex, FRec.Terminator};
    putWord(bytes + 2, FRec.DelayTime);
    stream.WriteBuffer(bytes, 6);
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    // Preset with the current values, so on a short read the bytes never read keep their old
    // values. If only 4 bytes arrive, the transparent index and terminator are unchanged.
    Byte bytes[6] = {FRec.BlockSize, FRec.PackedFields, 0, 0, FRec.TransparentColorIndex, FRec.Terminator};
    putWord(bytes + 2, FRec.DelayTime);
    Int64 got = 0;
    // Loops because a single Read may return fewer bytes than asked. It stops on a zero or
    // negative result, and a truncated block then costs only a warning.
    while (got < 6) {
        Int64 n = stream.Read(bytes + got, 6 - got);
        if (n <= 0) break;
        got += n;
    }
    if (got < 6) Warning(gsWarning, WideString(gifmsg::sOutOfData));
    FRec.BlockSize = bytes[0];
    FRec.PackedFields = bytes[1];
    FRec.DelayTime = readWord(bytes + 2);
    FRec.TransparentColorIndex = bytes[4];
    FRec.Terminator = bytes[5];
    // This only ever sets the frame flag; a block whose bit 0 is clear leaves an earlier true
    // value in place.
    if ((FRec.PackedFields & 0x01) && FSubImage) FSubImage->FTransparent = true;
}

// Bit 0 of the packed fields is the transparency flag. The frame's flag is kept in step, and its
// mask is rebuilt later.
void TGIFGraphicControlExtension::SetTransparent(bool value) {
    if (value) {
        FRec.PackedFields |= 0x01;
    } else {
        FRec.PackedFields &= static_cast<Byte>(~0x01);
    }
    if (FSubImage) {
        FSubImage->FTransparent = value;
        FSubImage->FreeMask();  // the mask follows the flag
    }
}

// An index beyond a non-empty active map becomes 0 with a warning: with 16 entries, index 20 is
// stored as 0. With an empty map any index is taken. The mask is freed only when the index
// actually changes.
void TGIFGraphicControlExtension::SetTransparentColorIndex(Byte index) {
    if (FSubImage) {
        const TGIFColorMap& map = FSubImage->ActiveColorMap();
        if (index >= map.Count() && map.Count() > 0) {
            Warning(gsWarning, WideString(gifmsg::sBadColorIndex));
            index = 0;
        }
    }
    if (FSubImage && index != FRec.TransparentColorIndex) FSubImage->FreeMask();
    FRec.TransparentColorIndex = index;
}

// Needs a frame, because the index is resolved through the frame's active colour map.
TColor TGIFGraphicControlExtension::GetTransparentColor() {
    if (!FSubImage) GIFError(gifmsg::sNoColorTable);
    return FSubImage->ActiveColorMap().GetColors(FRec.TransparentColorIndex);
}

// Stores whatever index AddUnique returns for the colour, cast to a byte.
void TGIFGraphicControlExtension::SetTransparentColor(TColor color) {
    if (!FSubImage) GIFError(gifmsg::sNoColorTable);
    FRec.TransparentColorIndex =
        static_cast<Byte>(FSubImage->ActiveColorMap().AddUnique(RGBToGIFColor(color)));
}

// Bit 1 of the packed fields is the user-input flag.
void TGIFGraphicControlExtension::SetUserInput(bool value) {
    if (value) {
        FRec.PackedFields |= 0x02;
    } else {
        FRec.PackedFields &= static_cast<Byte>(~0x02);
    }
}

// Disposal occupies bits 2 to 4; the value is masked to 3 bits. Value 2 sets 0x08 and leaves the
// other bits as they were.
void TGIFGraphicControlExtension::SetDisposal(TDisposalMethod value) {
    FRec.PackedFields = static_cast<Byte>((FRec.PackedFields & ~0x1C) | ((static_cast<int>(value) & 7) << 2));
}

// ---- Plain text ----

void TGIFTextExtension::SaveToStream(TStream& stream) {
    WriteIntroducer(stream);
    Byte bytes[13] = {FRec.BlockSize};
    putWord(bytes + 1, FRec.Left);
    putWord(bytes + 3, FRec.Top);
    putWord(bytes + 5, FRec.Width);
    putWord(bytes + 7, FRec.Height);
    bytes[9] = FRec.CellWidth;
    bytes[10] = FRec.CellHeight;
    bytes[11] = FRec.TextFGColorIndex;
    bytes[12] = FRec.TextBGColorIndex;
    stream.WriteBuffer(bytes, 13);
    WriteTextBlocks(stream, FText);
}

// Mirror of SaveToStream, reading the same 13-byte layout in the same order.
void TGIFTextExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    Byte bytes[13];
    ReadExact(stream, bytes, 13);
    FRec.BlockSize = bytes[0];
    FRec.Left = readWord(bytes + 1);
    FRec.Top = readWord(bytes + 3);
    FRec.Width = readWord(bytes + 5);
    FRec.Height = readWord(bytes + 7);
    FRec.CellWidth = bytes[9];
    FRec.CellHeight = bytes[10];
    FRec.TextFGColorIndex = bytes[11];
    FRec.TextBGColorIndex = bytes[12];
    ReadTextBlocks(stream, FText);
}

// Index 1 to 4 selects left, top, width and height; any other index answers 0.
int TGIFTextExtension::GetBounds(int index) const {
    switch (index) {
        case 1:
            return FRec.Left;
        case 2:
            return FRec.Top;
        case 3:
            return FRec.Width;
        case 4:
            return FRec.Height;
        default:
            return 0;
    }
}

// Values are cut to 16 bits, so 70000 is stored as 4464.
void TGIFTextExtension::SetBounds(int index, int value) {
    Word v = static_cast<Word>(value);
    switch (index) {
        case 1:
            FRec.Left = v;
            break;
        case 2:
            FRec.Top = v;
            break;
        case 3:
            FRec.Width = v;
            break;
        case 4:
            FRec.Height = v;
            break;
        default:
            break;
    }
}

// Index 1 is the cell width, 2 the cell height, anything else 0.
int TGIFTextExtension::GetCharWidthHeight(int index) const {
    return index == 1 ? FRec.CellWidth : index == 2 ? FRec.CellHeight : 0;
}

// Cut to a byte, so 300 is stored as 44.
void TGIFTextExtension::SetCharWidthHeight(int index, int value) {
    if (index == 1) FRec.CellWidth = static_cast<Byte>(value);
    if (index == 2) FRec.CellHeight = static_cast<Byte>(value);
}

// Index 1 is the foreground index, 2 the background index.
int TGIFTextExtension::GetColorIndex(int index) const {
    return index == 1 ? FRec.TextFGColorIndex : index == 2 ? FRec.TextBGColorIndex : 0;
}

void TGIFTextExtension::SetColorIndex(int index, int value) {
    if (index == 1) FRec.TextFGColorIndex = static_cast<Byte>(value);
    if (index == 2) FRec.TextBGColorIndex = static_cast<Byte>(value);
}

// Like the colour setters below, this fails without a frame, since colours live in the frame's
// active map.
TColor TGIFTextExtension::GetForegroundColor() {
    if (!FSubImage) GIFError(gifmsg::sNoColorTable);
    return FSubImage->ActiveColorMap().GetColors(FRec.TextFGColorIndex);
}

void TGIFTextExtension::SetForegroundColor(TColor color) {
    if (!FSubImage) GIFError(gifmsg::sNoColorTable);
    FRec.TextFGColorIndex = static_cast<Byte>(FSubImage->ActiveColorMap().AddUnique(RGBToGIFColor(color)));
}

TColor TGIFTextExtension::GetBackgroundColor() {
    if (!FSubImage) GIFError(gifmsg::sNoColorTable);
    return FSubImage->ActiveColorMap().GetColors(FRec.TextBGColorIndex);
}

void TGIFTextExtension::SetBackgroundColor(TColor color) {
    if (!FSubImage) GIFError(gifmsg::sNoColorTable);
    FRec.TextBGColorIndex = static_cast<Byte>(FSubImage->ActiveColorMap().AddUnique(RGBToGIFColor(color)));
}

// ---- Comment ----

void TGIFCommentExtension::SaveToStream(TStream& stream) {
    // A comment block is only the introducer followed by its text sub-blocks.
    WriteIntroducer(stream);
    WriteTextBlocks(stream, FText);
}

void TGIFCommentExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    ReadTextBlocks(stream, FText);
}

// ---- Application ----

void TGIFApplicationExtension::SetIdentifier(const AnsiString& value) {
    // Padded with spaces and cut to 8 bytes, so "ABC" becomes "ABC" followed by five spaces.
    FRec.Identifier.fill(' ');
    std::memcpy(FRec.Identifier.data(), value.data(), std::min<size_t>(value.size(), 8));
}

void TGIFApplicationExtension::SetAuthentication(const AnsiString& value) {
    FRec.Authentication.fill(' ');
    std::memcpy(FRec.Authentication.data(), value.data(), std::min<size_t>(value.size(), 3));
}

// Appended last, and findApplicationSubExtension searches from the back, so this overrides an
// earlier class with the same identifier.
void TGIFApplicationExtension::RegisterExtension(const TGIFApplicationRec& id,
                                                 const TGIFExtensionClass* extensionClass) {
    AppExtensionRegistry().push_back({id, extensionClass});
}

// Always writes block size 11, whatever size the block was loaded with, then the class's data
// sub-blocks.
void TGIFApplicationExtension::SaveToStream(TStream& stream) {
    WriteIntroducer(stream);
    Byte bytes[12] = {11};
    std::memcpy(bytes + 1, FRec.Identifier.data(), 8);
    std::memcpy(bytes + 9, FRec.Authentication.data(), 3);
    stream.WriteBuffer(bytes, 12);
    SaveData(stream);
}

// Reads 11 header bytes whatever the size byte says. With size 10 the last of them belongs to the
// data, hence the seek back one byte. Larger sizes skip the excess: size 14 skips 3 bytes.
void TGIFApplicationExtension::LoadFromStream(TStream& stream) {
    ReadIntroducer(stream);
    Byte size = 0;
    ReadExact(stream, &size, 1);
    if (size < 10) GIFError(gifmsg::sBadBlockSize);
    Byte bytes[11];
    ReadExact(stream, bytes, 11);
    std::memcpy(FRec.Identifier.data(), bytes, 8);
    std::memcpy(FRec.Authentication.data(), bytes + 8, 3);
    if (size == 10) {
        stream.Seek(-1, soCurrent);
    } else if (size > 11) {
        skipExact(stream, static_cast<size_t>(size - 11));
    }
    LoadData(stream);
}

// The base block has no data, so only the zero terminator sub-block is written.
void TGIFApplicationExtension::SaveData(TStream& stream) { WriteByte(stream, 0); }

// The generic class cannot load data, so only subclasses with their own LoadData survive loading.
void TGIFApplicationExtension::LoadData(TStream&) { GIFError(gifmsg::sBadBlockSize); }

// ---- Looping ----

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* subImage) : TGIFApplicationExtension(subImage) {
    // New looping blocks carry this identifier. LoadFromStream overwrites it with the identifier
    // read, so an ANIMEXTS block keeps its own.
    FRec = makeAppId("NETSCAPE", "2.0");
}

// Sub-block of 3 bytes: id 1, then the loop count word. A nonzero buffer size adds a 5-byte
// sub-block with id 2 and a little-endian 32-bit value. A zero sub-block size ends the data.
void TGIFAppExtNSLoop::SaveData(TStream& stream) {
    Byte loop[4] = {3, 1};
    putWord(loop + 2, Loops);
    stream.WriteBuffer(loop, 4);
    if (BufferSize != 0) {
        Byte buffer[6] = {5,
                          2,
                          static_cast<Byte>(BufferSize),
                          static_cast<Byte>(BufferSize >> 8),
                          static_cast<Byte>(BufferSize >> 16),
                          static_cast<Byte>(BufferSize >> 24)};
        stream.WriteBuffer(buffer, 6);
    }
    WriteByte(stream, 0);
}

// Walks sub-blocks until a zero size. The size counts the id byte, hence left = size - 1. Bytes
// past the known fields, and whole sub-blocks with other ids, are skipped: size 3 with id 1 reads
// the loop word and leaves 0.
void TGIFAppExtNSLoop::LoadData(TStream& stream) {
    Byte size = 0;
    ReadExact(stream, &size, 1);
    while (size != 0) {
        Byte id = 0;
        ReadExact(stream, &id, 1);
        size_t left = size - 1u;
        // Only the low three bits of the id count.
        if ((id & 7) == 1) {
            if (left < 2) GIFError(gifmsg::sInvalidData);
            Byte b[2];
            ReadExact(stream, b, 2);
            Loops = readWord(b);
            left -= 2;
        } else if ((id & 7) == 2) {
            if (left < 4) GIFError(gifmsg::sInvalidData);
            Byte b[4];
            ReadExact(stream, b, 4);
            // The top byte is widened to LongWord before shifting, so the shift by 24 is done
            // unsigned rather than in int.
            BufferSize = b[0] | (b[1] << 8) | (b[2] << 16) | (LongWord{b[3]} << 24);
            left -= 4;
        }
        skipExact(stream, left);
        ReadExact(stream, &size, 1);
    }
}

// ---- Raw application blocks ----

void TGIFUnknownAppExtension::SaveData(TStream& stream) {
    // Each block is written back behind its own length byte. Loaded blocks come from one size byte
    // each, so their lengths are 1 to 255.
    for (const TGIFBlock& block : FBlocks) {
        WriteByte(stream, static_cast<Byte>(block.Data.size()));
        stream.WriteBuffer(block.Data.data(), static_cast<Int64>(block.Data.size()));
    }
    WriteByte(stream, 0);
}

// Keeps every sub-block as raw bytes. It stops at a zero size, and also quietly at the end of the
// stream.
void TGIFUnknownAppExtension::LoadData(TStream& stream) {
    FBlocks.clear();
    Byte size = 0;
    while (ReadByte(stream, size) && size != 0) {
        TGIFBlock block;
        block.Data.resize(size);
        ReadExact(stream, block.Data.data(), size);
        FBlocks.push_back(std::move(block));
    }
}

}  // namespace kiv
