// The compound-file reader behind ReadOleStorageInfo.  Layout read: the
// 512-byte header (signature, sector shift, mini-sector shift, directory,
// FAT, mini-FAT and DIFAT positions), the FAT assembled from the header's
// 109 DIFAT slots and the DIFAT chain, the directory chain (128-byte
// entries), and one stream, "\1CompObj", from the mini stream or from
// regular sectors.  Chains are followed at most as many steps as there are
// sectors, so a loop ends as damage.
#include "content/OleStorage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"

namespace kiv {

namespace {

// Ends every sector chain; chain() stops on it, and at offset 68 of the header it means there are
// no DIFAT sectors.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
// Marks an unused slot in the FAT or in the header's DIFAT list; readFat stops reading the header
// list at the first one.
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
// The highest regular sector number; FSectorCount is capped at it, so a special marker above it
// always fails the range check in sector().
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
// Marks an absent sibling or child in a directory entry; findChild skips it instead of treating it
// as damage.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;

// Every structural check fails through here, so Read raises EOleError rather than returning partly
// read info for a damaged image.
[[noreturn]] void damaged(const char* what) {
    throw EOleError(std::string("Damaged OLE storage: ").append(what).c_str());
}

// Little-endian reads; callers must keep at+1 (u16) or at+3 (u32) inside the span.
std::uint16_t u16(std::span<const Byte> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t u32(std::span<const Byte> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

class Reader {
public:
    explicit Reader(std::span<const Byte> image) : FImage(image) {}

    // The order matters: the header gives the sector size and count that the FAT needs, and the
    // directory chain is walked through the FAT. A missing "\1CompObj", or one that is not a
    // stream (type 2), leaves UserType and ProgID empty without raising.
    TOleStorageInfo Read() {
        readHeader();
        readFat();
        readDirectory();
        TOleStorageInfo info;
        const std::size_t root = 0;
        if (type(root) != 5) damaged("no root entry");
        // The root is entry 0, so offset 80 of the directory bytes is the root entry's class id.
        std::copy_n(FDir.begin() + 80, 16, info.ClassId.begin());
        const std::size_t compObj = findChild(root, u"\1CompObj");
        if (compObj != SIZE_MAX && type(compObj) == 2) readCompObj(streamBytes(compObj), info);
        return info;
    }

private:
    std::span<const Byte> FImage;
    std::size_t FSectorSize = 512;
    std::size_t FMiniSectorSize = 64;
    std::uint32_t FMiniCutoff = 4096;
    std::uint32_t FSectorCount = 0;  // whole sectors after the header
    std::vector<std::uint32_t> FFat;
    std::vector<Byte> FDir;
    std::vector<std::uint32_t> FMiniFat;
    std::vector<Byte> FMiniStream;
    bool FMiniLoaded = false;

    std::uint32_t FFirstDir = 0, FFatSectors = 0, FFirstMiniFat = 0, FMiniFatSectors = 0, FFirstDifat = 0,
                  FDifatSectors = 0;

    void readHeader() {
        // The 512-byte check comes first because the header fields read next reach offset 76+109*4
        // = 512.
        if (FImage.size() < 512) damaged("shorter than its header");
        if (!std::equal(CompoundFileSignature.begin(), CompoundFileSignature.end(), FImage.begin()))
            damaged("no compound-file signature");
        const std::uint16_t major = u16(FImage, 26);
        const std::uint16_t shift = u16(FImage, 30);
        // Only two pairs pass: version 3 with shift 9 (512-byte sectors) and version 4 with shift
        // 12 (4096-byte sectors).
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) damaged("bad sector size");
        if (u16(FImage, 28) != 0xFFFE) damaged("bad byte order");
        if (u16(FImage, 32) != 6) damaged("bad mini-sector size");
        FSectorSize = std::size_t{1} << shift;
        FMiniSectorSize = 64;
        FFatSectors = u32(FImage, 44);
        FFirstDir = u32(FImage, 48);
        FMiniCutoff = u32(FImage, 56);
        FFirstMiniFat = u32(FImage, 60);
        FMiniFatSectors = u32(FImage, 64);
        FFirstDifat = u32(FImage, 68);
        FDifatSectors = u32(FImage, 72);
        // A version 4 header fills a whole 4096-byte sector; sector 0 follows it.
        if (FImage.size() < FSectorSize) damaged("shorter than its header");
        // The first FSectorSize bytes are the header, and a trailing partial sector is dropped.
        // Example: 2600 bytes at 512 gives (2600-512)/512 = 4 sectors, numbered 0 to 3.
        FSectorCount = static_cast<std::uint32_t>(
            std::min<std::size_t>((FImage.size() - FSectorSize) / FSectorSize, kMaxRegSect));
    }

    // Sector n starts one sector past the header: n=0 is at byte 512 in version 3 and at byte 4096
    // in version 4.
    std::span<const Byte> sector(std::uint32_t n) const {
        if (n >= FSectorCount) damaged("sector beyond the image");
        return FImage.subspan((static_cast<std::size_t>(n) + 1) * FSectorSize, FSectorSize);
    }

    // Gathers the FAT's sector numbers first, from the header's 109 slots and then from the DIFAT
    // chain, and only then reads those sectors into FFat.
    void readFat() {
        const std::size_t perSector = FSectorSize / 4;
        std::vector<std::uint32_t> fatSectors;
        if (FFatSectors > FSectorCount) damaged("more FAT sectors than sectors");
        for (std::size_t i = 0; i < 109 && fatSectors.size() < FFatSectors; ++i) {
            const std::uint32_t s = u32(FImage, 76 + i * 4);
            if (s == kFreeSect) break;
            fatSectors.push_back(s);
        }
        std::uint32_t difat = FFirstDifat;
        for (std::uint32_t steps = 0; fatSectors.size() < FFatSectors && difat != kEndOfChain; ++steps) {
            // Bounding the walk by both the stated DIFAT count and the sector count turns a
            // looping DIFAT chain into damage.
            if (steps > FDifatSectors || steps > FSectorCount) damaged("DIFAT chain too long");
            const auto d = sector(difat);
            // The last word of a DIFAT sector links to the next one, so a 512-byte sector gives
            // 127 FAT sector numbers plus the link.
            for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < FFatSectors; ++i)
                fatSectors.push_back(u32(d, i * 4));
            difat = u32(d, (perSector - 1) * 4);
        }
        // Both sources together must supply exactly the stated count; fewer means the header and
        // the DIFAT disagree.
        if (fatSectors.size() != FFatSectors) damaged("FAT sectors missing");
        // Each FAT sector adds perSector entries, e.g. one 512-byte sector maps sectors 0 to 127.
        FFat.reserve(fatSectors.size() * perSector);
        for (const std::uint32_t s : fatSectors) {
            const auto d = sector(s);
            for (std::size_t i = 0; i < perSector; ++i) FFat.push_back(u32(d, i * 4));
        }
    }

    // The sectors of a chain through a table, each checked; at most `limit` steps.
    static std::vector<std::uint32_t> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                            std::size_t limit) {
        std::vector<std::uint32_t> out;
        std::uint32_t s = start;
        while (s != kEndOfChain) {
            // The step limit ends a cyclic chain as damage, and the size check keeps table[s] in
            // range.
            if (s >= table.size() || out.size() >= limit) damaged("broken sector chain");
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    void readDirectory() {
        // Bounded by FSectorCount, since a chain with no cycle cannot visit more sectors than
        // exist.
        const auto sectors = chain(FFat, FFirstDir, FSectorCount);
        if (sectors.empty()) damaged("no directory");
        for (const std::uint32_t s : sectors) {
            const auto d = sector(s);
            FDir.insert(FDir.end(), d.begin(), d.end());
        }
    }

    std::size_t entryCount() const { return FDir.size() / kEntrySize; }
    // Type byte at offset 66: Read requires 5 for the root and 2 for a stream.
    Byte type(std::size_t e) const { return FDir[e * kEntrySize + 66]; }
    std::uint32_t field(std::size_t e, std::size_t at) const {
        return u32(std::span<const Byte>(FDir), e * kEntrySize + at);
    }
    std::uint64_t size(std::size_t e) const {
        const std::uint64_t low = field(e, 120);
        // Version 3 files keep only the low half; the high half may hold junk.
        return FSectorSize == 512 ? low : low | (static_cast<std::uint64_t>(field(e, 124)) << 32);
    }
    // The length at offset 64 counts bytes including the terminator and is capped at 64 (32
    // units); e.g. "Root Entry" is stored as 22.
    WideString name(std::size_t e) const {
        const std::size_t bytes = std::min<std::size_t>(u16(std::span<const Byte>(FDir), e * kEntrySize + 64), 64);
        WideString out;
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            const char16_t c = u16(std::span<const Byte>(FDir), e * kEntrySize + i);
            if (c == 0) break;
            out.push_back(c);
        }
        return out;
    }

    // The child of a storage with the given name: a walk of the storage's
    // tree of siblings, each entry visited at most once.
    std::size_t findChild(std::size_t storage, std::u16string_view wanted) const {
        // Entries are kept in a tree through their left (68) and right (72) sibling fields,
        // starting at the storage's child field (76); seen turns a revisited entry into damage
        // instead of an endless walk.
        std::vector<bool> seen(entryCount(), false);
        std::vector<std::uint32_t> pending{field(storage, 76)};
        while (!pending.empty()) {
            const std::uint32_t e = pending.back();
            pending.pop_back();
            if (e == kNoStream) continue;
            if (e >= entryCount() || seen[e]) damaged("bad directory tree");
            seen[e] = true;
            // Names match with AnsiSameText, so the compare ignores case.
            if (AnsiSameText(name(e), wanted)) return e;
            pending.push_back(field(e, 68));
            pending.push_back(field(e, 72));
        }
        return SIZE_MAX;
    }

    // Loaded lazily, at most once, and only when a stream under the cutoff is read: the mini FAT
    // comes from its FAT chain, and the mini stream from the root entry's start sector (116),
    // trimmed to the root's size.
    void loadMini() {
        if (FMiniLoaded) return;
        FMiniLoaded = true;
        const std::size_t perSector = FSectorSize / 4;
        for (const std::uint32_t s : chain(FFat, FFirstMiniFat, FSectorCount)) {
            const auto d = sector(s);
            for (std::size_t i = 0; i < perSector; ++i) FMiniFat.push_back(u32(d, i * 4));
        }
        const std::uint64_t rootSize = size(0);
        for (const std::uint32_t s : chain(FFat, field(0, 116), FSectorCount)) {
            const auto d = sector(s);
            FMiniStream.insert(FMiniStream.end(), d.begin(), d.end());
        }
        if (rootSize > FMiniStream.size()) damaged("mini stream shorter than stated");
        FMiniStream.resize(static_cast<std::size_t>(rootSize));
    }

    std::vector<Byte> streamBytes(std::size_t e) {
        const std::uint64_t length = size(e);
        // Rejects an impossible length before any allocation grows toward it.
        if (length > FImage.size()) damaged("stream longer than the image");
        std::vector<Byte> out;
        // Streams shorter than the cutoff live in 64-byte mini sectors. Example: an 80-byte
        // "\1CompObj" reads two mini sectors (128 bytes), then out is cut to 80.
        if (length < FMiniCutoff) {
            loadMini();
            const std::size_t count = FMiniStream.size() / FMiniSectorSize;
            for (const std::uint32_t s : chain(FMiniFat, field(e, 116), count)) {
                // chain() checks against the mini FAT's size; this check also bounds the sector by
                // the mini stream's actual bytes.
                if (s >= count) damaged("mini sector beyond the mini stream");
                const auto* p = FMiniStream.data() + s * FMiniSectorSize;
                out.insert(out.end(), p, p + FMiniSectorSize);
                // Stopping once enough bytes are gathered means a chain longer than the stated
                // size is not an error.
                if (out.size() >= length) break;
            }
        } else {
            for (const std::uint32_t s : chain(FFat, field(e, 116), FSectorCount)) {
                const auto d = sector(s);
                out.insert(out.end(), d.begin(), d.end());
                if (out.size() >= length) break;
            }
        }
        if (out.size() < length) damaged("stream shorter than stated");
        out.resize(static_cast<std::size_t>(length));
        return out;
    }

    // "\1CompObj": a 28-byte header, the user type and the clipboard format
    // (each length-prefixed ANSI), then the ProgID (length-prefixed ANSI).
    // A stream cut short keeps what was read; it is not damage of the image.
    static void readCompObj(const std::vector<Byte>& s, TOleStorageInfo& info) {
        // Skips the fixed 28-byte header; each field after it is a 4-byte length and then that
        // many bytes.
        std::size_t at = 28;
        auto ansi = [&](WideString& out) -> bool {
            if (at + 4 > s.size()) return false;
            const std::uint32_t n = u32(s, at);
            at += 4;
            // at never exceeds s.size() here, so this subtraction cannot wrap.
            if (n > s.size() - at) return false;
            std::string_view text(reinterpret_cast<const char*>(s.data() + at), n);
            at += n;
            // Stored lengths count the terminator, so the text is cut at the first NUL.
            if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
            out = AnsiToWide(text);
            return true;
        };
        if (!ansi(info.UserType)) return;
        if (at + 4 > s.size()) return;
        const std::uint32_t marker = u32(s, at);
        at += 4;
        // A marker of -1 or -2 is followed by a 4-byte format id, any other nonzero marker is the
        // length of a format name, and 0 means no format. The ProgID follows in each case.
        if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) {
            at += 4;  // a standard format id
        } else if (marker != 0) {
            if (marker > s.size() - at) return;
            at += marker;
        }
        WideString progId;
        if (ansi(progId)) info.ProgID = progId;
    }
};

}  // namespace

TOleStorageInfo ReadOleStorageInfo(std::span<const Byte> Image) { return Reader(Image).Read(); }

// The first three groups are written with their bytes reversed (3..0, 5..4, 7..6) and the last
// eight in stored order; 38 characters plus the NUL fit in 40.
WideString ClassIdToString(const std::array<Byte, 16>& c) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", c[3], c[2],
                  c[1], c[0], c[5], c[4], c[7], c[6], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15]);
    return AnsiToWide(buf);
}

// ---- A minimal image ----

namespace {

// Takes a uint32 for convenience but writes only its low 16 bits.
void putU16(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<Byte>(v);
    b[at + 1] = static_cast<Byte>(v >> 8);
}
void putLE32(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<Byte>(v >> (8 * i));
}

// The "\1CompObj" stream: header, user type, no clipboard format, ProgID.
std::vector<Byte> compObjStream(const std::string& userType, const std::string& progId) {
    std::vector<Byte> s(28, 0);
    putLE32(s, 0, 0xFFFE0001);
    putLE32(s, 4, 0x00000A03);
    putLE32(s, 8, 0xFFFFFFFF);
    // The length written includes the terminator, and the NUL comes from the zero fill of resize;
    // e.g. "Paint" is stored as length 6.
    auto lp = [&](const std::string& text) {
        const std::size_t at = s.size();
        s.resize(at + 4 + text.size() + 1, 0);
        putLE32(s, at, static_cast<std::uint32_t>(text.size() + 1));
        std::copy(text.begin(), text.end(), s.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    lp(userType);
    // A zero marker, which readCompObj reads as "no clipboard format".
    s.resize(s.size() + 4, 0);  // no clipboard format
    lp(progId);
    return s;
}

}  // namespace

std::vector<Byte> BuildOleStorageImage(const std::array<Byte, 16>& classId, bool withCompObj,
                                       const std::string& userType, const std::string& progId) {
    const std::vector<Byte> compObj = withCompObj ? compObjStream(userType, progId) : std::vector<Byte>{};
    // Example: a 90-byte stream needs 2 mini sectors (128 bytes), which fit in one 512-byte
    // sector; at least one sector is kept even without "\1CompObj".
    const std::size_t miniSectors = (compObj.size() + 63) / 64;
    const std::size_t streamSectors = std::max<std::size_t>(1, (miniSectors * 64 + 511) / 512);
    // Layout: the header, then sector 0 (FAT), 1 (directory), 2 (mini FAT) and 3 onward (mini
    // stream); with one stream sector that is 2560 bytes.
    std::vector<Byte> f(512 * (1 + 3 + streamSectors), 0);
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, f.begin());
    putU16(f, 24, 0x3E);
    putU16(f, 26, 3);
    putU16(f, 28, 0xFFFE);
    putU16(f, 30, 9);
    putU16(f, 32, 6);
    putLE32(f, 44, 1);           // FAT sectors
    putLE32(f, 48, 1);           // first directory sector
    putLE32(f, 56, 4096);        // mini stream cutoff
    putLE32(f, 60, 2);           // first mini FAT sector
    putLE32(f, 64, 1);           // mini FAT sectors
    putLE32(f, 68, 0xFFFFFFFE);  // no DIFAT sectors
    // Only the first DIFAT slot is used, and it points at the FAT in sector 0.
    for (std::size_t i = 0; i < 109; ++i) putLE32(f, 76 + i * 4, i == 0 ? 0 : 0xFFFFFFFF);
    const std::size_t fat = 512, dir = 1024, miniFat = 1536, stream = 2048;
    for (std::size_t i = 0; i < 128; ++i) putLE32(f, fat + i * 4, 0xFFFFFFFF);
    // Sector 0 holds the FAT itself, and sectors 1 and 2 are chains of one sector each, ended by
    // the end-of-chain marker.
    putLE32(f, fat + 0, 0xFFFFFFFD);
    putLE32(f, fat + 4, 0xFFFFFFFE);
    putLE32(f, fat + 8, 0xFFFFFFFE);
    // Chains the mini stream's sectors 3→4→…, with the last one ending the chain.
    for (std::size_t i = 0; i < streamSectors; ++i)
        putLE32(f, fat + (3 + i) * 4, i + 1 < streamSectors ? static_cast<std::uint32_t>(4 + i) : 0xFFFFFFFE);
    for (std::size_t i = 0; i < 128; ++i) putLE32(f, miniFat + i * 4, 0xFFFFFFFF);
    // Chains the mini sectors 0→1→… that hold "\1CompObj", which starts at mini sector 0.
    for (std::size_t i = 0; i < miniSectors; ++i)
        putLE32(f, miniFat + i * 4, i + 1 < miniSectors ? static_cast<std::uint32_t>(i + 1) : 0xFFFFFFFE);
    auto entry = [&](std::size_t index, const std::u16string& name, Byte type, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size) {
        const std::size_t at = dir + index * 128;
        for (std::size_t i = 0; i < name.size(); ++i) putU16(f, at + i * 2, name[i]);
        // Empty names get length 0; otherwise the length is in bytes including the terminator, as
        // name() reads it.
        putU16(f, at + 64, name.empty() ? 0 : static_cast<std::uint32_t>((name.size() + 1) * 2));
        f[at + 66] = type;
        f[at + 67] = 1;
        putLE32(f, at + 68, 0xFFFFFFFF);
        putLE32(f, at + 72, 0xFFFFFFFF);
        putLE32(f, at + 76, child);
        putLE32(f, at + 116, start);
        putLE32(f, at + 120, size);
    };
    // The root's start sector 3 and its size locate the mini stream; without "\1CompObj" it has no
    // child and size 0.
    entry(0, u"Root Entry", 5, withCompObj ? 1 : 0xFFFFFFFF, 3, static_cast<std::uint32_t>(miniSectors * 64));
    std::copy(classId.begin(), classId.end(), f.begin() + dir + 80);
    if (withCompObj) entry(1, u"\1CompObj", 2, 0xFFFFFFFF, 0, static_cast<std::uint32_t>(compObj.size()));
    // A 512-byte directory sector holds four 128-byte entries; the rest are written as empty (type
    // 0) entries.
    entry(withCompObj ? 2 : 1, u"", 0, 0xFFFFFFFF, 0, 0);
    entry(3, u"", 0, 0xFFFFFFFF, 0, 0);
    // Offset 2048 is sector 3, so the stream's bytes begin at mini sector 0.
    std::copy(compObj.begin(), compObj.end(), f.begin() + static_cast<std::ptrdiff_t>(stream));
    return f;
}

}  // namespace kiv
