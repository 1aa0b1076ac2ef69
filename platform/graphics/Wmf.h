// Placeable Windows metafiles (WMF): translation to and from the enhanced
// metafile records that TMetafile keeps and draws.
//
// WmfToEmf reads a placeable file (22-byte header with its key and checksum,
// the metafile header, the records) and writes the same drawing as an EMF
// whose frame is the file's bounding box: the common records (lines and
// poly-shapes, rectangles, ellipses, text, stretched bitmaps, pens, brushes,
// fonts, window and viewport mapping, saved states, clip rectangles) are
// translated and the rest skipped.  EmfToWmf does the reverse for the
// records a recording canvas writes (and the same common ones).  Texts pass
// through the ANSI code page, as a WMF holds 8-bit text.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Types.h"

namespace kiv {

constexpr std::uint32_t WMF_PLACEABLE_KEY = 0x9AC6CDD7;

// Whether more than 22 bytes at data start with a placeable header whose
// checksum holds.
bool IsPlaceableWmf(std::span<const Byte> data);

// The EMF of a placeable WMF, and the header's units per inch (0 when the
// header says 0; sizes then count 96).  EInvalidGraphic "Invalid metafile"
// for a bad header or a record that runs past the bytes.
std::vector<Byte> WmfToEmf(std::span<const Byte> wmf, std::uint16_t& inch);

// A placeable WMF of an EMF (checked by ReadEmfHeader), at inch units per
// inch (96 when 0).  A picture whose box does not fit the header's 16-bit
// fields raises EInvalidGraphicOperation.
std::vector<Byte> EmfToWmf(std::span<const Byte> emf, std::uint16_t inch);

}  // namespace kiv
