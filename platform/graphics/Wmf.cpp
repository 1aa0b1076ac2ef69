// Placeable Windows metafiles: reading into EMF records, writing from them.
// Order: byte access and the EMF and WMF record builders, WMF to EMF, EMF to
// WMF.
#include "platform/graphics/Wmf.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Emf.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

namespace {

// Little-endian reader over a byte span. U16, I16 and U32 do no bounds checks of their own, so
// every caller first proves the range with Has.
struct TIn {
    std::span<const Byte> D;
    // Tests that n bytes starting at o lie inside the data without computing o + n, so a huge
    // offset or length cannot wrap around.
    bool Has(size_t o, size_t n) const { return o <= D.size() && n <= D.size() - o; }
    std::uint16_t U16(size_t o) const { return static_cast<std::uint16_t>(D[o] | D[o + 1] << 8); }
    std::int16_t I16(size_t o) const { return static_cast<std::int16_t>(U16(o)); }
    std::uint32_t U32(size_t o) const {
        return static_cast<std::uint32_t>(U16(o)) | static_cast<std::uint32_t>(U16(o + 2)) << 16;
    }
};

// Little-endian byte builder. U16, U32 and Bytes append, while Put16 and Put32 overwrite bytes
// already written; that is how sizes and headers are filled in after the data they describe.
struct TOut {
    std::vector<Byte> D;
    void U16(std::uint32_t v) {
        D.push_back(static_cast<Byte>(v & 0xFF));
        D.push_back(static_cast<Byte>(v >> 8 & 0xFF));
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void Bytes(std::span<const Byte> b) { D.insert(D.end(), b.begin(), b.end()); }
    void Put32(size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) D[o + i] = static_cast<Byte>(v >> (8 * i));
    }
    void Put16(size_t o, std::uint16_t v) {
        D[o] = static_cast<Byte>(v & 0xFF);
        D[o + 1] = static_cast<Byte>(v >> 8);
    }
};

// Saturates to the signed 16-bit range a WMF parameter holds, so 40000 becomes 32767 and -70000
// becomes -32768 rather than wrapping.
std::int16_t Clamp16(long long v) {
    return static_cast<std::int16_t>(std::clamp<long long>(v, -32768, 32767));
}

// EMF records: type, size (set by End), fields.
class TEmfOut : public TOut {
public:
    // Counts finished records; WmfToEmf starts it at 1 so the header record is counted too.
    std::uint32_t Records = 0;
    // Begin and End must pair with no other record opened between them, since FStart keeps only
    // one start. The size word is written as 0 here and patched by End.
    void Begin(std::uint32_t type) {
        FStart = D.size();
        U32(type);
        U32(0);
    }
    void End() {
        while (D.size() % 4) D.push_back(0);
        // The size is measured after padding to a 4-byte boundary, so it includes the padding: an
        // 8-byte header plus 6 data bytes is padded to 16 and records 16.
        Put32(FStart + 4, static_cast<std::uint32_t>(D.size() - FStart));
        ++Records;
    }
    void Rec(std::uint32_t type, std::initializer_list<std::int32_t> values) {
        Begin(type);
        for (std::int32_t v : values) U32(static_cast<std::uint32_t>(v));
        End();
    }

private:
    size_t FStart = 0;
};

// WMF records: size in 16-bit words, function, parameters.
class TWmfOut : public TOut {
public:
    // Largest record seen, in 16-bit words, for the metafile header's largest-record field.
    std::uint32_t MaxRecord = 0;
    // Writes a 0 placeholder for the 32-bit word count, then the function number; End patches the
    // count.
    void Begin(std::uint16_t function) {
        FStart = D.size();
        U32(0);
        U16(function);
    }
    void End() {
        // Bytes can append an odd number of bytes (text, font faces), so a zero pads the record to
        // whole words before it is measured.
        if (D.size() % 2) D.push_back(0);
        const auto words = static_cast<std::uint32_t>((D.size() - FStart) / 2);
        Put32(FStart, words);
        MaxRecord = std::max(MaxRecord, words);
    }
    // Each parameter is clamped to 16 bits: Rec(0x0103, {8}) writes 4 + 2 + 2 bytes, a record of 4
    // words.
    void Rec(std::uint16_t function, std::initializer_list<long long> params) {
        Begin(function);
        for (long long v : params) U16(static_cast<std::uint16_t>(Clamp16(v)));
        End();
    }

private:
    size_t FStart = 0;
};

// Lowest-free-slot object tables, as a WMF numbers its objects.
struct TSlots {
    // One flag per slot; a slot's index is the object number written into select and delete
    // records.
    std::vector<bool> Used;
    // Answers the lowest free slot, so freed numbers are reused first, which is the numbering a
    // WMF reader uses. After 65534 slots it answers -1.
    int Take() {
        for (size_t i = 0; i < Used.size(); ++i)
            if (!Used[i]) {
                Used[i] = true;
                return static_cast<int>(i);
            }
        if (Used.size() >= 65534) return -1;
        Used.push_back(true);
        return static_cast<int>(Used.size() - 1);
    }
    // Negative or out-of-range slots are ignored, so freeing the -1 of a failed lookup does
    // nothing.
    void Free(int slot) {
        if (slot >= 0 && static_cast<size_t>(slot) < Used.size()) Used[static_cast<size_t>(slot)] = false;
    }
};

// XOR of the first ten 16-bit words of the placeable header (bytes 0 to 19); the caller must
// supply at least 20 bytes.
std::uint16_t Checksum(std::span<const Byte> header) {
    std::uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(header[i] | header[i + 1] << 8);
    return sum;
}

// The size of a DIB's header and colour table.
size_t DibInfoSize(const TIn& in, size_t at) {
    // Needs the 40-byte core of a BITMAPINFOHEADER: the header size at 0, bits per pixel at 14 and
    // colours used at 32.
    if (!in.Has(at, 40)) return 0;
    const std::uint32_t size = in.U32(at);
    const std::uint16_t bpp = in.U16(at + 14);
    std::uint32_t colours = in.U32(at + 32);
    // A zero colour count with 8 or fewer bits per pixel means a full table: 8 bpp gives 256
    // entries and an answer of 40 + 256 × 4 = 1064. At 24 bpp no table is assumed and the answer
    // is the header size alone.
    if (colours == 0 && bpp <= 8) colours = 1u << bpp;
    // Answers 0, which callers treat as failure, for a header under 40 or over 1024 bytes, or for
    // more than 256 colours.
    if (size < 40 || size > 1024 || colours > 256) return 0;
    return size + colours * 4ull;
}

}  // namespace

bool IsPlaceableWmf(std::span<const Byte> data) {
    const TIn in{data};
    // The size test runs first, so the key and checksum reads, which reach byte 21, stay inside
    // the data.
    return data.size() > 22 && in.U32(0) == WMF_PLACEABLE_KEY && in.U16(20) == Checksum(data);
}

// ---- WMF to EMF ----

std::vector<Byte> WmfToEmf(std::span<const Byte> wmf, std::uint16_t& inch) {
    if (!IsPlaceableWmf(wmf)) InvalidMetafile();
    const TIn in{wmf};
    // The header's units per inch is passed back to the caller; a 0 is read as 96 for the
    // arithmetic below.
    inch = in.U16(14);
    const int units = inch ? inch : 96;
    const int left = in.I16(6), top = in.I16(8), right = in.I16(10), bottom = in.I16(12);
    // Frame size in hundredths of a millimetre, 2540 to the inch: a box 1440 wide at 1440 units
    // per inch gives 2540, and a reversed box gives 0.
    const int mmW = std::max(0, MulDiv(right - left, 2540, units));
    const int mmH = std::max(0, MulDiv(bottom - top, 2540, units));
    // The same size in screen pixels: 2540 becomes 96 at 96 pixels per inch.
    const int pxW = MulDiv(mmW, ScreenPixelsPerInch, 2540), pxH = MulDiv(mmH, ScreenPixelsPerInch, 2540);
    // The 18-byte metafile header follows the 22-byte placeable header, and its header-size field
    // must read 9 words.
    if (!in.Has(22, 18) || in.U16(24) != 9) InvalidMetafile();
    TEmfOut e;
    // The 108-byte header is reserved as zeros and filled in at the end, once the size and the
    // record count are known.
    e.D.assign(108, 0);
    e.Records = 1;
    e.Rec(17, {8});  // MM_ANISOTROPIC: the bounding box onto the picture
    // The window maps the WMF bounding box and the viewport maps the picture in pixels, so WMF
    // coordinates scale onto the pixel frame whatever the units per inch.
    e.Rec(10, {left, top});
    e.Rec(9, {right - left, bottom - top});
    e.Rec(12, {0, 0});
    e.Rec(11, {pxW, pxH});
    TSlots slots;
    size_t at = 22 + 18;
    bool ended = false;
    // Each record is a 32-bit size in words, a 16-bit function, then its parameters.
    while (at < wmf.size()) {
        if (!in.Has(at, 6)) InvalidMetafile();
        const std::uint32_t words = in.U32(at);
        const std::uint16_t function = in.U16(at + 4);
        // Fewer than 3 words cannot hold the size and function, and a size that runs past the
        // data's end throws rather than reading beyond it.
        if (words < 3 || words > (wmf.size() - at) / 2) InvalidMetafile();
        const size_t p = at + 6, end = at + words * 2ull;
        // has checks a parameter range against this record's end, not the file's, so a short
        // record cannot read into the next one.
        const auto has = [&](size_t o, size_t n) { return p + o <= end && n <= end - (p + o); };
        const auto i16 = [&](size_t k) { return static_cast<std::int32_t>(in.I16(p + 2 * k)); };
        // at moves on before the switch, so a case that breaks early on a short record still skips
        // the whole record.
        at = end;
        // Function 0 ends the metafile and bytes after it are ignored; a file that never reaches
        // it throws after the loop.
        if (function == 0) {
            ended = true;
            break;
        }
        switch (function) {
            case 0x0201:  // SETBKCOLOR
            case 0x0209:  // SETTEXTCOLOR
                if (has(0, 4)) e.Rec(function == 0x0201 ? 25 : 24, {static_cast<std::int32_t>(in.U32(p))});
                break;
            case 0x0102:
            case 0x0103:
            case 0x0104:
            case 0x0106:
            case 0x012E: {  // SETBKMODE, SETMAPMODE, SETROP2, SETPOLYFILLMODE, SETTEXTALIGN
                // to.at cannot throw here, because the case labels are exactly the map's keys.
                static const std::map<std::uint16_t, std::uint32_t> to{
                    {0x0102, 18}, {0x0103, 17}, {0x0104, 20}, {0x0106, 19}, {0x012E, 22}};
                if (has(0, 2)) e.Rec(to.at(function), {in.U16(p)});
                break;
            }
            case 0x020B:  // SETWINDOWORG (y, x)
            case 0x020C:  // SETWINDOWEXT
                // WMF stores points y first, so i16(1) is x and i16(0) is y, and the EMF record
                // gets them as x, y.
                if (has(0, 4)) e.Rec(function == 0x020B ? 10 : 9, {i16(1), i16(0)});
                break;
            case 0x0213:  // LINETO (y, x)
            case 0x0214:  // MOVETO
                if (has(0, 4)) e.Rec(function == 0x0213 ? 54 : 27, {i16(1), i16(0)});
                break;
            case 0x0415:  // EXCLUDECLIPRECT (bottom, right, top, left)
            case 0x0416:  // INTERSECTCLIPRECT
            case 0x0418:  // ELLIPSE
            case 0x041B:  // RECTANGLE
                if (has(0, 8)) {
                    const std::uint32_t type = function == 0x0415   ? 29
                                               : function == 0x0416 ? 30
                                               : function == 0x0418 ? 42
                                                                    : 43;
                    // The WMF parameters run bottom, right, top, left, so reading them backwards
                    // gives the EMF its left, top, right, bottom.
                    e.Rec(type, {i16(3), i16(2), i16(1), i16(0)});
                }
                break;
            case 0x061C:  // ROUNDRECT (height, width, bottom, right, top, left)
                if (has(0, 12)) e.Rec(44, {i16(5), i16(4), i16(3), i16(2), i16(1), i16(0)});
                break;
            case 0x001E:
                e.Rec(33, {});
                break;
            case 0x0127:
                // Its one signed parameter is copied into the EMF record.
                if (has(0, 2)) e.Rec(34, {i16(0)});
                break;
            case 0x0324:    // POLYGON
            case 0x0325:    // POLYLINE
            case 0x0538: {  // POLYPOLYGON
                const bool many = function == 0x0538;
                if (!has(0, 2)) break;
                // A single polygon or polyline has its point count as the first word. A
                // polypolygon has the polygon count there, followed by one point count per
                // polygon.
                const std::uint32_t polys = many ? in.U16(p) : 1;
                std::uint32_t total = 0;
                std::vector<std::uint32_t> counts;
                if (many) {
                    if (!has(2, polys * 2ull)) break;
                    for (std::uint32_t i = 0; i < polys; ++i) counts.push_back(in.U16(p + 2 + 2 * i));
                } else {
                    counts.push_back(in.U16(p));
                }
                for (std::uint32_t c : counts) total += c;
                // Offset of the first point: just after the count word, or after the polygon count
                // and the count array, so 3 polygons put the points at 2 + 6 = 8.
                const size_t pts = many ? 2 + 2 * polys : 2;
                // Each point is two 16-bit values (4 bytes), and all of them must lie inside the
                // record or the record is dropped.
                if (!has(pts, total * 4ull)) break;
                e.Begin(many ? 91 : (function == 0x0324 ? 86 : 87));
                for (int i = 0; i < 4; ++i) e.U32(0);  // bounds
                if (many) {
                    e.U32(polys);
                    e.U32(total);
                    for (std::uint32_t c : counts) e.U32(c);
                } else {
                    e.U32(total);
                }
                // The WMF points are copied byte for byte, since both forms hold x then y as
                // little-endian 16-bit values.
                e.Bytes(wmf.subspan(p + pts, total * 4ull));
                e.End();
                break;
            }
            case 0x012D:  // SELECTOBJECT
                // EMF object index 0 is reserved, so WMF slot n appears as EMF index n + 1; the
                // header's handle count allows for the extra entry.
                if (has(0, 2)) e.Rec(37, {in.U16(p) + 1});
                break;
            case 0x01F0:  // DELETEOBJECT
                if (has(0, 2)) {
                    e.Rec(40, {in.U16(p) + 1});
                    // Freeing the slot lets the next create record reuse the lowest number, as WMF
                    // numbering expects.
                    slots.Free(in.U16(p));
                }
                break;
            case 0x02FA:    // CREATEPENINDIRECT
            case 0x02FC:    // CREATEBRUSHINDIRECT
            case 0x02FB: {  // CREATEFONTINDIRECT
                // The slot is taken before the record's length is checked, so even a create record
                // too short to translate keeps later object numbers in step. Running out of slots
                // throws.
                const int slot = slots.Take();
                if (slot < 0) InvalidMetafile();
                if (function == 0x02FA && has(0, 10)) {
                    // Pen: style, width x, a zero width y, then the colour at parameter offset 6,
                    // after the style and the two width words.
                    e.Rec(38, {slot + 1, in.U16(p), i16(1), 0, static_cast<std::int32_t>(in.U32(p + 6))});
                } else if (function == 0x02FC && has(0, 8)) {
                    // Brush: style, 32-bit colour, then the hatch word at offset 6.
                    e.Rec(39, {slot + 1, in.U16(p), static_cast<std::int32_t>(in.U32(p + 2)), in.U16(p + 6)});
                } else if (function == 0x02FB && has(0, 18)) {
                    e.Begin(82);
                    e.U32(static_cast<std::uint32_t>(slot + 1));
                    // The five 16-bit fields widen to 32 bits, and the next 8 single-byte fields
                    // are copied unchanged.
                    for (size_t k = 0; k < 5; ++k) e.U32(static_cast<std::uint32_t>(i16(k)));
                    e.Bytes(wmf.subspan(p + 10, 8));
                    std::string face;
                    // The face is read up to a zero byte, the record's end or 32 bytes, whichever
                    // comes first.
                    for (size_t k = 18; has(k, 1) && k < 18 + 32 && wmf[p + k] != 0; ++k)
                        face.push_back(static_cast<char>(wmf[p + k]));
                    WideString wide = AnsiToWide(face);
                    // Padded to 32 UTF-16 units with the last unit forced to zero, so a face of 32
                    // or more characters keeps 31 and stays terminated.
                    wide.resize(32, u'\0');
                    wide[31] = 0;
                    for (char16_t c : wide) e.U16(c);
                    e.End();
                }
                break;
            }
            case 0x00F7:                          // CREATEPALETTE
            case 0x01F9:                          // CREATEPATTERNBRUSH
            case 0x0142:                          // DIBCREATEPATTERNBRUSH
            case 0x06FF:                          // CREATEREGION
                // These objects take an object number so later numbers line up, but nothing is
                // written for them.
                if (slots.Take() < 0) InvalidMetafile();  // numbered, not drawn
                break;
            case 0x0521:    // TEXTOUT (count, string, y, x)
            case 0x0A32: {  // EXTTEXTOUT (y, x, count, options, [rect], string, [dx])
                const bool ext = function == 0x0A32;
                if (!has(0, ext ? 8 : 2)) break;
                const std::uint32_t count = ext ? in.U16(p + 4) : in.U16(p);
                const std::uint32_t options = ext ? in.U16(p + 6) : 0;
                // With ETO_OPAQUE or ETO_CLIPPED set, an 8-byte rectangle sits at offset 8 and the
                // string moves from 8 to 16. TEXTOUT's string starts right after its count word.
                const size_t rectAt = 8, stringAt = ext ? (options & 6 ? 16 : 8) : 2;
                if (!has(stringAt, count)) break;
                std::int32_t x = 0, y = 0;
                if (ext) {
                    y = i16(0);
                    x = i16(1);
                } else {
                    // TEXTOUT's string is padded to whole words before y and x: a 5-byte string
                    // takes 6 bytes, which puts y at 2 + 6 = 8.
                    const size_t after = stringAt + (count + 1) / 2 * 2;
                    if (!has(after, 4)) break;
                    y = in.I16(p + after);
                    x = in.I16(p + after + 2);
                }
                std::int32_t box[4] = {0, 0, 0, 0};
                if (ext && (options & 6) && has(rectAt, 8))
                    for (int k = 0; k < 4; ++k) box[k] = in.I16(p + rectAt + 2 * k);
                const WideString text =
                    AnsiToWide(std::string(reinterpret_cast<const char*>(wmf.data() + p + stringAt), count));
                e.Begin(84);
                for (int k = 0; k < 4; ++k) e.U32(0);
                e.U32(1);
                // Zero bounds and graphics mode 1 come first, then x and y scales of 1.0 written
                // as IEEE float bit patterns.
                e.U32(0x3F800000);
                e.U32(0x3F800000);
                e.U32(static_cast<std::uint32_t>(x));
                e.U32(static_cast<std::uint32_t>(y));
                e.U32(static_cast<std::uint32_t>(text.size()));
                // The string offset is counted from the record start: 8 header, 16 bounds, 4 mode
                // and 8 scales, then 40 bytes of reference point, count, offset, options,
                // rectangle and advance offset, 76 in all. An advance offset of 0 means no dx
                // array.
                e.U32(76);
                e.U32(options);
                for (std::int32_t v : box) e.U32(static_cast<std::uint32_t>(v));
                e.U32(0);
                for (char16_t c : text) e.U16(c);
                e.End();
                break;
            }
            case 0x0F43:    // STRETCHDIB
            case 0x0B41: {  // DIBSTRETCHBLT
                const bool stretch = function == 0x0F43;
                // Bytes before the DIB: STRETCHDIB has a 4-byte raster operation, a usage word and
                // eight coordinates (22); DIBSTRETCHBLT lacks the usage word (20).
                const size_t dib = stretch ? 22 : 20;
                if (!has(0, dib)) break;
                const size_t base = stretch ? 6 : 4;  // after rop (and colour usage)
                // k16 reads the eight coordinates in WMF order: source height, width, y and x,
                // then destination height, width, y and x.
                const auto k16 = [&](size_t k) {
                    return static_cast<std::int32_t>(in.I16(p + base + 2 * k));
                };
                const size_t info = DibInfoSize(in, p + dib);
                if (info == 0 || !has(dib, info)) break;
                // bits runs from the DIB header to the record's end, so it holds the header and
                // colour table followed by the pixels.
                const std::span<const Byte> bits = wmf.subspan(p + dib, end - (p + dib));
                e.Begin(81);
                for (int k = 0; k < 4; ++k) e.U32(0);
                // The EMF wants destination x and y, then source x, y, width and height, so the
                // WMF order is read backwards.
                for (std::int32_t v : {k16(7), k16(6), k16(3), k16(2), k16(1), k16(0)})
                    e.U32(static_cast<std::uint32_t>(v));
                // The DIB goes right after the 80-byte fixed part, with the pixels at 80 + info;
                // their size is whatever follows the header and table.
                e.U32(80);
                e.U32(static_cast<std::uint32_t>(info));
                e.U32(static_cast<std::uint32_t>(80 + info));
                e.U32(static_cast<std::uint32_t>(bits.size() - info));
                // Colour usage 0, then the raster operation from the WMF's first 32 bits and the
                // destination width and height.
                e.U32(0);
                e.U32(in.U32(p));
                e.U32(static_cast<std::uint32_t>(k16(5)));
                e.U32(static_cast<std::uint32_t>(k16(4)));
                e.Bytes(bits);
                e.End();
                break;
            }
            default:
                break;  // records this reader does not translate
        }
    }
    if (!ended) InvalidMetafile();
    // End-of-file record: no palette entries, palette offset 16, and a trailing size of 20
    // matching the record's own length.
    e.Rec(14, {0, 16, 20});
    // The header record: type 1 and 108 bytes, pixel bounds made inclusive (hence size - 1), the
    // frame in hundredths of a millimetre, then signature, version and totals.
    e.Put32(0, 1);
    e.Put32(4, 108);
    const std::int32_t head[] = {0, 0, std::max(pxW - 1, 0), std::max(pxH - 1, 0), 0, 0, mmW, mmH};
    for (int i = 0; i < 8; ++i) e.Put32(8 + 4 * i, static_cast<std::uint32_t>(head[i]));
    e.Put32(40, EMF_SIGNATURE);
    e.Put32(44, 0x10000);
    e.Put32(48, static_cast<std::uint32_t>(e.D.size()));
    e.Put32(52, e.Records);
    // The handle count is the WMF slot table plus one for the reserved index 0.
    e.Put16(56, static_cast<std::uint16_t>(slots.Used.size() + 1));
    // Device size in pixels and in millimetres, then in micrometres from the screen size: 960
    // pixels at 96 per inch gives 254000.
    e.Put32(72, ScreenWidth);
    e.Put32(76, ScreenHeight);
    e.Put32(80, 508);
    e.Put32(84, 286);
    e.Put32(100, static_cast<std::uint32_t>(ScreenWidth * 25400 / ScreenPixelsPerInch));
    e.Put32(104, static_cast<std::uint32_t>(ScreenHeight * 25400 / ScreenPixelsPerInch));
    return std::move(e.D);
}

// ---- EMF to WMF ----

std::vector<Byte> EmfToWmf(std::span<const Byte> emf, std::uint16_t inch) {
    // Field offsets below are relative to each record's start, where the 8-byte type and size come
    // first.
    const TEmfHeader h = ReadEmfHeader(emf);
    const TIn in{emf};
    // A 0 inch value falls back to 96 units per inch, and that value is also written into the
    // placeable header.
    const int units = inch ? inch : 96;
    const int mmW = ClampedSum(h.Frame.Right, -std::int64_t{h.Frame.Left});
    const int mmH = ClampedSum(h.Frame.Bottom, -std::int64_t{h.Frame.Top});
    // Frame size in header units: 2540 hundredths of a millimetre at 96 units per inch gives 96.
    const int boxW = MulDiv(mmW, units, 2540), boxH = MulDiv(mmH, units, 2540);
    // The placeable header stores the box as signed 16-bit values, so a box beyond 32767 units
    // throws.
    if (boxW < 0 || boxH < 0 || boxW > 32767 || boxH > 32767)
        throw EInvalidGraphicOperation("The metafile is too large for a placeable metafile");
    TWmfOut w;
    // The placeable header, then the metafile header (sizes set at the end).
    w.U32(WMF_PLACEABLE_KEY);
    w.U16(0);
    for (int v : {0, 0, boxW, boxH}) w.U16(static_cast<std::uint16_t>(v));
    w.U16(units);
    w.U32(0);
    w.U16(0);
    // Computed over the first 20 bytes, once every field before the checksum has been written.
    w.Put16(20, Checksum(w.D));
    // Metafile header: type 1, a 9-word header and version 0x0300, then placeholders that are
    // patched at the end.
    for (std::uint16_t v : {1, 9, 0x0300}) w.U16(v);
    w.U32(0);  // size in words
    w.U16(0);  // objects
    w.U32(0);  // largest record
    w.U16(0);
    // The picture in reference pixels, whatever the header's units.
    const int pxW = MulDiv(mmW, ScreenPixelsPerInch, 2540), pxH = MulDiv(mmH, ScreenPixelsPerInch, 2540);
    // The window spans the picture's pixel size, given as height then width in WMF order.
    w.Rec(0x0103, {8});  // MM_ANISOTROPIC
    w.Rec(0x020B, {0, 0});
    w.Rec(0x020C, {pxH, pxW});
    TSlots slots;
    // Slot 0 holds a null pen (style 5), created first so that FILLRGN and the stock null pen have
    // a pen to select.
    const int nullPen = slots.Take();
    w.Rec(0x02FA, {5, 0, 0, 0, 0});        // PS_NULL
    std::map<std::uint32_t, int> objects;  // EMF index -> WMF slot
    int currentPen = -1;
    // -1 means the EMF index has no WMF object, as with stock objects other than the null pen.
    const auto slotOf = [&](std::uint32_t ih) {
        auto it = objects.find(ih);
        return it == objects.end() ? -1 : it->second;
    };
    // An EMF index reused without a delete first deletes the WMF object it named, so that slot is
    // freed and can be taken again.
    const auto create = [&](std::uint32_t ih) {
        if (int old = slotOf(ih); old >= 0) {
            w.Rec(0x01F0, {old});
            slots.Free(old);
        }
        const int slot = slots.Take();
        objects[ih] = slot;
        return slot;
    };
    size_t at = 0;
    // Walks records up to the header's byte count, with r limiting reads to a single record.
    while (at + 8 <= h.Bytes) {
        const std::uint32_t type = in.U32(at), size = in.U32(at + 4);
        const TIn r{emf.subspan(at, size)};
        at += size;
        const auto i32 = [&](size_t o) {
            return static_cast<long long>(static_cast<std::int32_t>(r.U32(o)));
        };
        // The EMF end-of-file record stops the walk, and anything after it is ignored.
        if (type == 14) break;
        switch (type) {
            case 24:
            case 25:
                if (r.Has(8, 4)) {
                    w.Begin(type == 24 ? 0x0209 : 0x0201);
                    w.U32(r.U32(8));
                    w.End();
                }
                break;
            case 17:
            case 18:
            case 19:
            case 20:
            case 22: {
                static const std::map<std::uint32_t, std::uint16_t> to{
                    {17, 0x0103}, {18, 0x0102}, {19, 0x0106}, {20, 0x0104}, {22, 0x012E}};
                // i32 values are clamped to 16 bits by Rec.
                if (r.Has(8, 4)) w.Rec(to.at(type), {i32(8)});
                break;
            }
            case 9:
            case 10:
                // EMF holds x at 8 and y at 12, and WMF wants y first.
                if (r.Has(8, 8)) w.Rec(type == 10 ? 0x020B : 0x020C, {i32(12), i32(8)});
                break;
            case 27:
            case 54:
                if (r.Has(8, 8)) w.Rec(type == 54 ? 0x0213 : 0x0214, {i32(12), i32(8)});
                break;
            case 29:
            case 30:
            case 42:
            case 43:
                if (r.Has(8, 16)) {
                    const std::uint16_t f = type == 29   ? 0x0415
                                            : type == 30 ? 0x0416
                                            : type == 42 ? 0x0418
                                                         : 0x041B;
                    // EMF's left, top, right, bottom become WMF's bottom, right, top, left.
                    w.Rec(f, {i32(20), i32(16), i32(12), i32(8)});
                }
                break;
            case 44:
                // The corner's height (28) and width (24) come first, then the rectangle reversed.
                if (r.Has(8, 24)) w.Rec(0x061C, {i32(28), i32(24), i32(20), i32(16), i32(12), i32(8)});
                break;
            case 33:
                w.Rec(0x001E, {});
                break;
            case 34:
                if (r.Has(8, 4)) w.Rec(0x0127, {i32(8)});
                break;
            case 75: {  // EXTSELECTCLIPRGN: its bounding box (writers save the state around it)
                if (!r.Has(16, 32)) break;
                // The region data starts at 16, and its header's bounding rectangle at 16 + 16 is
                // intersected into the clip; the mode at 12 is ignored.
                w.Rec(0x0416, {i32(16 + 28), i32(16 + 24), i32(16 + 20), i32(16 + 16)});
                break;
            }
            case 3:
            case 4:
            case 86:
            case 87: {
                if (!r.Has(24, 4)) break;
                // Types 86 and 87 hold 16-bit points (4 bytes each), while 3 and 4 hold 32-bit
                // points (8 bytes each); the count sits at 24, after the bounds.
                const bool small = type >= 86;
                const std::uint32_t n = r.U32(24);
                // Counts above 0x7FFF are dropped so the WMF count word can hold them; 1000 32-bit
                // points need 8000 bytes from offset 28.
                if (n > 0x7FFF || !r.Has(28, n * (small ? 4ull : 8ull))) break;
                w.Begin(type == 3 || type == 86 ? 0x0324 : 0x0325);
                w.U16(n);
                for (std::uint32_t i = 0; i < n; ++i) {
                    const long long x = small ? r.I16(28 + 4 * i) : i32(28 + 8 * i);
                    const long long y = small ? r.I16(30 + 4 * i) : i32(32 + 8 * i);
                    // 32-bit coordinates are clamped, so 40000 becomes 32767.
                    w.U16(static_cast<std::uint16_t>(Clamp16(x)));
                    w.U16(static_cast<std::uint16_t>(Clamp16(y)));
                }
                w.End();
                break;
            }
            case 38:
                if (r.Has(8, 20)) {
                    // create gives the EMF index at 8 a WMF slot, deleting any object the index
                    // named before.
                    create(r.U32(8));
                    w.Begin(0x02FA);
                    // Style, width x clamped to 16 bits, a zero width y, then the colour at 24.
                    w.U16(r.U32(12) & 0xFFFF);
                    w.U16(static_cast<std::uint16_t>(Clamp16(i32(16))));
                    w.U16(0);
                    w.U32(r.U32(24));
                    w.End();
                }
                break;
            case 95:
                // Extended pen: the style at 28, width at 32 and colour at 40 fill the same plain
                // pen record; the brush style and any pattern are not carried.
                if (r.Has(8, 36)) {
                    create(r.U32(8));
                    w.Begin(0x02FA);
                    w.U16(r.U32(28) & 0xFFFF);
                    w.U16(static_cast<std::uint16_t>(Clamp16(i32(32))));
                    w.U16(0);
                    w.U32(r.U32(40));
                    w.End();
                }
                break;
            case 39:
                // Brush style, colour and hatch come from offsets 12, 16 and 20.
                if (r.Has(8, 16)) {
                    create(r.U32(8));
                    w.Begin(0x02FC);
                    w.U16(r.U32(12) & 0xFFFF);
                    w.U32(r.U32(16));
                    w.U16(r.U32(20) & 0xFFFF);
                    w.End();
                }
                break;
            case 82:
                // The LOGFONTW starts at 12 and runs 92 bytes: five 32-bit fields, 8 single bytes,
                // then a 32-unit face.
                if (r.Has(12, 92)) {
                    create(r.U32(8));
                    w.Begin(0x02FB);
                    for (size_t k = 0; k < 5; ++k)
                        w.U16(static_cast<std::uint16_t>(Clamp16(i32(12 + 4 * k))));
                    w.Bytes(r.D.subspan(32, 8));
                    WideString face;
                    for (size_t k = 0; k < 32 && r.U16(40 + 2 * k) != 0; ++k)
                        face.push_back(static_cast<char16_t>(r.U16(40 + 2 * k)));
                    std::string ansi = WideToAnsi(face);
                    // The ANSI face is padded or cut to 32 bytes with the last byte zero, filling
                    // the fixed face field of a WMF font record.
                    ansi.resize(32, '\0');
                    ansi[31] = 0;
                    w.Bytes(std::span<const Byte>(reinterpret_cast<const Byte*>(ansi.data()), 32));
                    w.End();
                }
                break;
            case 37:
                if (r.Has(8, 4)) {
                    const std::uint32_t ih = r.U32(8);
                    // The null pen is the only stock object selected; other stock indexes and
                    // unknown indexes are dropped.
                    int slot = (ih == 0x80000008u) ? nullPen : slotOf(ih);
                    if (slot >= 0) {
                        w.Rec(0x012D, {slot});
                        if (ih == 0x80000008u) currentPen = nullPen;
                    }
                }
                break;
            case 40:
                if (r.Has(8, 4)) {
                    // Deletes only objects this writer created, then forgets the mapping so a
                    // later create of that index starts fresh.
                    if (int slot = slotOf(r.U32(8)); slot >= 0) {
                        w.Rec(0x01F0, {slot});
                        slots.Free(slot);
                        objects.erase(r.U32(8));
                    }
                }
                break;
            case 71: {  // FILLRGN: the brush over each rectangle, with no pen
                if (!r.Has(24, 8)) break;
                // The region data at 32 holds a 32-byte header with its count at 40, then 16-byte
                // rectangles from 64.
                const std::uint32_t cb = r.U32(24);
                const int brush = slotOf(r.U32(28));
                if (brush < 0 || cb < 32 || !r.Has(32, cb)) break;
                w.Rec(0x012D, {brush});
                w.Rec(0x012D, {nullPen});
                // The count is capped to the rectangles that fit in cb: a cb of 64 allows (64 -
                // 32) / 16 = 2.
                const std::uint32_t count = std::min<std::uint32_t>(r.U32(40), (cb - 32) / 16);
                for (std::uint32_t i = 0; i < count; ++i) {
                    const size_t o = 64 + 16 * i;
                    // Without a pen a rectangle fills a pixel less to the right and bottom.
                    w.Rec(0x041B, {i32(o + 12) + 1, i32(o + 8) + 1, i32(o + 4), i32(o)});
                }
                if (currentPen >= 0 && currentPen != nullPen) w.Rec(0x012D, {currentPen});
                break;
            }
            case 84: {  // EXTTEXTOUTW
                if (!r.Has(36, 40)) break;
                // EMRTEXT starts at 36: reference x and y, the character count at 44, the string
                // offset at 48, the options at 52 and the rectangle at 56.
                const std::uint32_t chars = r.U32(44), off = r.U32(48), options = r.U32(52);
                // chars is bounded before it is doubled, and the string must lie inside the
                // record.
                if (chars > r.D.size() / 2 || !r.Has(off, chars * 2ull)) break;
                WideString text;
                for (std::uint32_t i = 0; i < chars; ++i)
                    text.push_back(static_cast<char16_t>(r.U16(off + 2 * i)));
                const std::string ansi = WideToAnsi(text);
                // More than 0x7FFF bytes would not fit the count word, so such text is dropped.
                if (ansi.size() > 0x7FFF) break;
                w.Begin(0x0A32);
                w.U16(static_cast<std::uint16_t>(Clamp16(i32(40))));
                w.U16(static_cast<std::uint16_t>(Clamp16(i32(36))));
                w.U16(static_cast<std::uint16_t>(ansi.size()));
                w.U16(options & 0xFFFF);
                // The rectangle is written only for opaque or clipped text, which is where
                // WmfToEmf looks for it; no dx array is written.
                if (options & 6)
                    for (size_t k = 0; k < 4; ++k)
                        w.U16(static_cast<std::uint16_t>(Clamp16(i32(56 + 4 * k))));
                w.Bytes(std::span<const Byte>(reinterpret_cast<const Byte*>(ansi.data()), ansi.size()));
                w.End();
                break;
            }
            case 81: {  // STRETCHDIBITS
                if (!r.Has(8, 72)) break;
                // The bitmap info and pixel offsets are counted from the record start.
                const std::uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56),
                                    cbBits = r.U32(60);
                if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) break;
                w.Begin(0x0F43);
                w.U32(r.U32(68));  // rop
                w.U16(0);
                // After a zero usage word come the coordinates in WMF order: source height, width,
                // y and x, then destination height, width, y and x.
                for (size_t o : {44, 40, 36, 32, 76, 72, 28, 24})
                    w.U16(static_cast<std::uint16_t>(Clamp16(i32(o))));
                // Header and colour table, then the pixels: the layout WmfToEmf splits again with
                // DibInfoSize.
                w.Bytes(r.D.subspan(offBmi, cbBmi));
                w.Bytes(r.D.subspan(offBits, cbBits));
                w.End();
                break;
            }
            default:
                break;  // records without a WMF form (alpha blends among them) are left out
        }
    }
    w.Rec(0x0000, {});
    // The size is counted from the metafile header, leaving out the 22-byte placeable header.
    w.Put32(22 + 6, static_cast<std::uint32_t>((w.D.size() - 22) / 2));
    // The slot table only grows, so the object count is the highest slot ever used plus one.
    w.Put16(22 + 10, static_cast<std::uint16_t>(slots.Used.size()));
    w.Put32(22 + 12, w.MaxRecord);
    return std::move(w.D);
}

}  // namespace kiv
