// Small compound files for the OLE tests: a version 3 image with a root
// storage of a chosen class id and, optionally, a "\1CompObj" stream naming
// a user type and a ProgID, kept in the mini stream as real files keep it.
// Layout: header, sector 0 the FAT, sector 1 the directory, sector 2 the
// mini FAT, sectors 3.. the mini stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/OleContainer.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv::test {

inline void PutU16(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<Byte>(v);
    b[at + 1] = static_cast<Byte>(v >> 8);
}
inline void PutU32(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<Byte>(v >> (8 * i));
}

inline std::vector<Byte> CompObjStream(const std::string& userType, const std::string& progId) {
    std::vector<Byte> s(28, 0);
    PutU32(s, 0, 0xFFFE0001);
    PutU32(s, 4, 0x00000A03);
    PutU32(s, 8, 0xFFFFFFFF);
    auto lp = [&](const std::string& text) {
        const std::size_t at = s.size();
        s.resize(at + 4 + text.size() + 1, 0);
        PutU32(s, at, static_cast<std::uint32_t>(text.size() + 1));
        std::copy(text.begin(), text.end(), s.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    lp(userType);
    s.resize(s.size() + 4, 0);  // no clipboard format
    lp(progId);
    return s;
}

// withCompObj false: the root storage is empty.
inline std::vector<Byte> CompoundFile(const std::array<Byte, 16>& classId, bool withCompObj,
                                      const std::string& userType = "", const std::string& progId = "") {
    const std::vector<Byte> compObj = withCompObj ? CompObjStream(userType, progId) : std::vector<Byte>{};
    const std::size_t miniSectors = (compObj.size() + 63) / 64;
    const std::size_t streamSectors = std::max<std::size_t>(1, (miniSectors * 64 + 511) / 512);
    std::vector<Byte> f(512 * (1 + 3 + streamSectors), 0);
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, f.begin());
    PutU16(f, 24, 0x3E);
    PutU16(f, 26, 3);
    PutU16(f, 28, 0xFFFE);
    PutU16(f, 30, 9);
    PutU16(f, 32, 6);
    PutU32(f, 44, 1);           // FAT sectors
    PutU32(f, 48, 1);           // first directory sector
    PutU32(f, 56, 4096);        // mini stream cutoff
    PutU32(f, 60, 2);           // first mini FAT sector
    PutU32(f, 64, 1);           // mini FAT sectors
    PutU32(f, 68, 0xFFFFFFFE);  // no DIFAT sectors
    for (std::size_t i = 0; i < 109; ++i) PutU32(f, 76 + i * 4, i == 0 ? 0 : 0xFFFFFFFF);
    const std::size_t fat = 512, dir = 1024, miniFat = 1536, stream = 2048;
    for (std::size_t i = 0; i < 128; ++i) PutU32(f, fat + i * 4, 0xFFFFFFFF);
    PutU32(f, fat + 0, 0xFFFFFFFD);
    PutU32(f, fat + 4, 0xFFFFFFFE);
    PutU32(f, fat + 8, 0xFFFFFFFE);
    for (std::size_t i = 0; i < streamSectors; ++i)
        PutU32(f, fat + (3 + i) * 4, i + 1 < streamSectors ? static_cast<std::uint32_t>(4 + i) : 0xFFFFFFFE);
    for (std::size_t i = 0; i < 128; ++i) PutU32(f, miniFat + i * 4, 0xFFFFFFFF);
    for (std::size_t i = 0; i < miniSectors; ++i)
        PutU32(f, miniFat + i * 4, i + 1 < miniSectors ? static_cast<std::uint32_t>(i + 1) : 0xFFFFFFFE);
    auto entry = [&](std::size_t index, const std::u16string& name, Byte type, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size) {
        const std::size_t at = dir + index * 128;
        for (std::size_t i = 0; i < name.size(); ++i) PutU16(f, at + i * 2, name[i]);
        PutU16(f, at + 64, name.empty() ? 0 : static_cast<std::uint32_t>((name.size() + 1) * 2));
        f[at + 66] = type;
        f[at + 67] = 1;
        PutU32(f, at + 68, 0xFFFFFFFF);
        PutU32(f, at + 72, 0xFFFFFFFF);
        PutU32(f, at + 76, child);
        PutU32(f, at + 116, start);
        PutU32(f, at + 120, size);
    };
    entry(0, u"Root Entry", 5, withCompObj ? 1 : 0xFFFFFFFF, 3, static_cast<std::uint32_t>(miniSectors * 64));
    std::copy(classId.begin(), classId.end(), f.begin() + dir + 80);
    if (withCompObj) entry(1, u"\1CompObj", 2, 0xFFFFFFFF, 0, static_cast<std::uint32_t>(compObj.size()));
    entry(withCompObj ? 2 : 1, u"", 0, 0xFFFFFFFF, 0, 0);
    entry(3, u"", 0, 0xFFFFFFFF, 0, 0);
    std::copy(compObj.begin(), compObj.end(), f.begin() + static_cast<std::ptrdiff_t>(stream));
    return f;
}

inline const std::array<Byte, 16> kWordClass = {0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

inline std::vector<Byte> WordDocument() {
    return CompoundFile(kWordClass, true, "Microsoft Word Document", "Word.Document.8");
}

// An object stream: the 12-byte header and the image.
inline std::vector<Byte> OleStreamBytes(const std::vector<Byte>& image, std::int32_t aspect = 1,
                                        std::int32_t signature = OleStreamSignature) {
    std::vector<Byte> s(12);
    PutU32(s, 0, static_cast<std::uint32_t>(signature));
    PutU32(s, 4, static_cast<std::uint32_t>(aspect));
    PutU32(s, 8, static_cast<std::uint32_t>(image.size()));
    s.insert(s.end(), image.begin(), image.end());
    return s;
}

inline void Fill(TMemoryStream& s, const std::vector<Byte>& bytes) {
    s.Clear();
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
}

}  // namespace kiv::test
