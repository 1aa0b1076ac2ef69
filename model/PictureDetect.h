// Picture format sniffing: each detector looks at a few header bytes of raw
// picture data (from a grid stream record or a blob field) and answers
// whether it is that format.  Callers take the first detector that answers
// true.  All header fields are little-endian.
//
// IsBitmap, IsJpegImage, IsGifImage and IsIconImage look at the start of the
// stream and leave it at position 0; IsEmfImage and IsWmfImage look at the
// current position, so that a picture may follow other data, and leave the
// position where it was.  Read errors of the stream propagate.
#pragma once

#include <span>

#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

// More than 14 bytes starting "BM".
bool IsBitmap(TStream& Stream);
// More than 2 bytes starting $FF $D8.
bool IsJpegImage(TStream& Stream);
// More than 6 bytes starting "GIF" in either case.
bool IsGifImage(TStream& Stream);
// More than 100 bytes remaining whose first record is the enhanced-metafile
// header (type 1) with the " EMF" signature at offset 40.
bool IsEmfImage(TStream& Stream);
// More than 22 bytes remaining holding a placeable-metafile header: the key
// $9AC6CDD7 and a correct checksum.
bool IsWmfImage(TStream& Stream);
// At least 6 bytes forming an icon directory of resource type 0 or 1 (2 is a
// cursor).
bool IsIconImage(TStream& Stream);
// The Paradox graphic blob: at least 8 bytes, the words 1 and $0100, then
// the length of the rest.
bool IsParadoxGraphic(std::span<const Byte> Blob);

}  // namespace kiv
