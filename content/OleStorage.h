// The storage image of an OLE object: the byte image of a compound file
// (structured storage) that an OLE container keeps for its object.  There is
// no OLE runtime here, so the image is kept byte for byte; this reader only
// checks that it is a compound file and takes from it what the container
// shows: the root storage's class id, and the user type and ProgID of its
// "\1CompObj" stream.
//
// The check: the signature D0 CF 11 E0 A1 B1 1A E1, a sector size of 512
// (version 3) or 4096 (version 4) bytes, and a directory whose first sector
// is reachable through the allocation table and holds a root entry.  Every
// sector number, chain and length is checked against the bytes present, so
// a damaged image raises EOleError and never reads outside it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace kiv {

constexpr std::array<Byte, 8> CompoundFileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct TOleStorageInfo {
    std::array<Byte, 16> ClassId{};  // the root entry's class id, as stored
    WideString UserType;             // "\1CompObj"'s user type; empty without one
    WideString ProgID;               // "\1CompObj"'s ProgID; empty without one
};

// Reads the image; EOleError when it is no sound compound file.
TOleStorageInfo ReadOleStorageInfo(std::span<const Byte> Image);

// A version 3 compound file of a root storage with the class id and, with
// WithCompObj, a "\1CompObj" stream naming the user type and ProgID (ANSI),
// kept in the mini stream as real files keep it: the smallest image that
// names an object (samples, seeds, tests).
std::vector<Byte> BuildOleStorageImage(const std::array<Byte, 16>& ClassId, bool WithCompObj,
                                       const std::string& UserType, const std::string& ProgID);

// The class id as text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (the first
// three groups little-endian as stored, the rest byte by byte).
WideString ClassIdToString(const std::array<Byte, 16>& ClassId);

}  // namespace kiv
