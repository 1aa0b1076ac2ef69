// The GIF pixel codecs: the tolerant LZW decoder and the two encoders (a
// classic LZW coder with a hashed string table and a run-length coder whose
// codes every standard LZW decoder reads), plus the error type, the message
// texts and the size limits that the whole GIF unit shares.
//
// Both directions work on one palette index byte per pixel, Width bytes per
// row, rows from the top.  The decoder gathers a frame's data sub-blocks into
// one in-memory buffer first and then decodes from it, so no code ever reads
// through the stream and nothing reads past the data.
#pragma once

#include <functional>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

// ---- Errors, warnings and messages ----

enum TGIFSeverity { gsInfo, gsWarning, gsError };
enum TGIFCompression { gcLZW, gcRLE };

// The one exception kind of the GIF unit: structural impossibilities.
class GIFException : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

[[noreturn]] void GIFError(std::u16string_view message);

// Receives the non-fatal problems of a codec run (always gsWarning).
using TGIFWarningHandler = std::function<void(TGIFSeverity Severity, const WideString& Message)>;

namespace gifmsg {
inline constexpr std::u16string_view sOutOfData = u"Premature end of data";
inline constexpr std::u16string_view sTooManyColors = u"Color table overflow";
inline constexpr std::u16string_view sBadColorIndex = u"Invalid color index";
inline constexpr std::u16string_view sBadVersion = u"Unsupported GIF version";
inline constexpr std::u16string_view sBadSignature = u"Invalid GIF signature";
inline constexpr std::u16string_view sScreenBadColorSize =
    u"Invalid number of colors specified in Screen Descriptor";
inline constexpr std::u16string_view sImageBadColorSize =
    u"Invalid number of colors specified in Image Descriptor";
inline constexpr std::u16string_view sUnknownExtension = u"Unknown extension type";
inline constexpr std::u16string_view sBadExtensionLabel = u"Invalid extension introducer";
inline constexpr std::u16string_view sDecodeTooFewBits = u"Decoder bit buffer under-run";
inline constexpr std::u16string_view sDecodeCircular = u"Circular decoder table entry";
inline constexpr std::u16string_view sBadTrailer = u"Invalid Image trailer";
inline constexpr std::u16string_view sBadExtensionInstance =
    u"Internal error: Extension Instance does not match Extension Label";
inline constexpr std::u16string_view sBadBlockSize = u"Unsupported Application Extension block size";
inline constexpr std::u16string_view sBadBlock = u"Unknown GIF block type";
inline constexpr std::u16string_view sUnsupportedClass = u"Object type not supported for operation";
inline constexpr std::u16string_view sInvalidData = u"Invalid GIF data";
inline constexpr std::u16string_view sBadHeight = u"Image height too small for contained frames";
inline constexpr std::u16string_view sBadWidth = u"Image width too small for contained frames";
inline constexpr std::u16string_view sScreenSizeExceeded = u"Image exceeds Logical Screen size";
inline constexpr std::u16string_view sNoColorTable = u"No global or local color table defined";
inline constexpr std::u16string_view sBadPixelCoordinates = u"Invalid pixel coordinates";
inline constexpr std::u16string_view sBadDimension = u"Invalid image dimensions";
inline constexpr std::u16string_view sInvalidStream = u"Invalid stream operation";
inline constexpr std::u16string_view sInvalidColor = u"Color not in color table";
inline constexpr std::u16string_view sInvalidBitSize = u"Invalid Bits Per Pixel value";
inline constexpr std::u16string_view sEmptyColorMap = u"Color table is empty";
inline constexpr std::u16string_view sEmptyImage = u"Image is empty";
inline constexpr std::u16string_view sGIFImageFile = u"GIF Image";
inline constexpr std::u16string_view sProgressLoading = u"Loading...";
inline constexpr std::u16string_view sProgressSaving = u"Saving...";
inline constexpr std::u16string_view sProgressOptimizing = u"Optimizing...";
inline constexpr std::u16string_view sInvalidReduction = u"Invalid reduction method";
}  // namespace gifmsg

// ---- Limits ----

// A frame's pixel buffer is allocated from the sizes its descriptor claims;
// these caps are checked before any allocation ("Invalid image dimensions").
// 2^26 pixels is 8192 x 8192; the picture cap bounds all frames of one load.
inline constexpr Int64 GIFMaxFramePixels = Int64{1} << 26;
inline constexpr Int64 GIFMaxPicturePixels = Int64{1} << 29;
// Minimum code sizes above this cannot hold their clear and end codes in the
// 4096-entry table.
inline constexpr int GIFMaxMinimumCodeSize = 11;

// ---- Decoder ----

// Reads one frame's table-based image data from the stream (the minimum code
// size byte, then data sub-blocks up to the terminator) and fills pixels
// (width * height bytes, interlaced rows put in their places).  Pixels that
// the data does not reach get `fill`.  On return the stream stands after the
// terminator (or at its end).  Damaged data gives warnings; a minimum code
// size above 11 raises "Invalid GIF data" and a table entry whose prefix
// chain loops raises "Circular decoder table entry".
void GIFDecompress(TStream& stream, Byte* pixels, int width, int height, bool interlaced, Byte fill,
                   const TGIFWarningHandler& warning);

// The same from image data already in memory: `data` holds the minimum code
// size byte and the sub-blocks.  Answers the number of bytes consumed.
size_t GIFDecompress(const Byte* data, size_t size, Byte* pixels, int width, int height, bool interlaced,
                     Byte fill, const TGIFWarningHandler& warning);

// ---- Encoders ----

// Writes one frame's table-based image data: the minimum code size byte
// (bitsPerPixel, raised to 2), the codes in sub-blocks of at most 255 bytes,
// and the terminator.  Every pixel must be below maxColor, else "Color not in
// color table" is raised before anything is written.  A frame without pixels
// is written as the code size byte, an end code and the terminator.
void GIFCompress(TStream& stream, const Byte* pixels, int width, int height, bool interlaced,
                 int bitsPerPixel, int maxColor, TGIFCompression compression);

}  // namespace kiv
