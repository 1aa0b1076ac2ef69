// Small compound files for the OLE tests (BuildOleStorageImage's layout:
// header, sector 0 the FAT, sector 1 the directory, sector 2 the mini FAT,
// sectors 3.. the mini stream; the tests damage them at those offsets).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/OleContainer.h"
#include "content/OleStorage.h"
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

inline std::vector<Byte> CompoundFile(const std::array<Byte, 16>& classId, bool withCompObj,
                                      const std::string& userType = "", const std::string& progId = "") {
    return BuildOleStorageImage(classId, withCompObj, userType, progId);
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
