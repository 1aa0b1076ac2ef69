// Enhanced metafiles: reading the header, playing records, writing records.
// Order: record types and byte access, the header, the player (mapping,
// objects, records), the writer.
#include "platform/graphics/Emf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"

namespace kiv {

namespace {

// ---- Record types ----
constexpr std::uint32_t EMR_HEADER = 1;
// Record type numbers as they stand in the first four bytes of each record. Every 16-bit point
// type is numbered above every 32-bit one, and the player relies on that when it tests type >=
// EMR_POLYGON16 or EMR_POLYPOLYLINE16.
constexpr std::uint32_t EMR_POLYGON = 3;
constexpr std::uint32_t EMR_POLYLINE = 4;
constexpr std::uint32_t EMR_POLYLINETO = 6;
constexpr std::uint32_t EMR_POLYPOLYLINE = 7;
constexpr std::uint32_t EMR_POLYPOLYGON = 8;
constexpr std::uint32_t EMR_SETWINDOWEXTEX = 9;
constexpr std::uint32_t EMR_SETWINDOWORGEX = 10;
constexpr std::uint32_t EMR_SETVIEWPORTEXTEX = 11;
constexpr std::uint32_t EMR_SETVIEWPORTORGEX = 12;
constexpr std::uint32_t EMR_EOF = 14;
constexpr std::uint32_t EMR_SETMAPMODE = 17;
constexpr std::uint32_t EMR_SETBKMODE = 18;
constexpr std::uint32_t EMR_SETPOLYFILLMODE = 19;
constexpr std::uint32_t EMR_SETROP2 = 20;
constexpr std::uint32_t EMR_SETSTRETCHBLTMODE = 21;
constexpr std::uint32_t EMR_SETTEXTALIGN = 22;
constexpr std::uint32_t EMR_SETTEXTCOLOR = 24;
constexpr std::uint32_t EMR_SETBKCOLOR = 25;
constexpr std::uint32_t EMR_MOVETOEX = 27;
constexpr std::uint32_t EMR_EXCLUDECLIPRECT = 29;
constexpr std::uint32_t EMR_INTERSECTCLIPRECT = 30;
constexpr std::uint32_t EMR_SAVEDC = 33;
constexpr std::uint32_t EMR_RESTOREDC = 34;
constexpr std::uint32_t EMR_SELECTOBJECT = 37;
constexpr std::uint32_t EMR_CREATEPEN = 38;
constexpr std::uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr std::uint32_t EMR_DELETEOBJECT = 40;
constexpr std::uint32_t EMR_ELLIPSE = 42;
constexpr std::uint32_t EMR_RECTANGLE = 43;
constexpr std::uint32_t EMR_ROUNDRECT = 44;
constexpr std::uint32_t EMR_LINETO = 54;
constexpr std::uint32_t EMR_FILLRGN = 71;
constexpr std::uint32_t EMR_EXTSELECTCLIPRGN = 75;
constexpr std::uint32_t EMR_STRETCHDIBITS = 81;
constexpr std::uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
constexpr std::uint32_t EMR_POLYGON16 = 86;
constexpr std::uint32_t EMR_POLYLINE16 = 87;
constexpr std::uint32_t EMR_POLYLINETO16 = 89;
constexpr std::uint32_t EMR_POLYPOLYLINE16 = 90;
constexpr std::uint32_t EMR_POLYPOLYGON16 = 91;
constexpr std::uint32_t EMR_EXTCREATEPEN = 95;
constexpr std::uint32_t EMR_ALPHABLEND = 114;

// An object index with this bit set names a stock object, chosen by the low bits as Stock reads
// them, rather than a slot of the file's object table.
constexpr std::uint32_t kStockObject = 0x80000000u;
// The writer reserves this many zero bytes before any description text. The reader takes
// micrometres from offsets 100 and 104 only when the header's fixed part reaches this far.
constexpr size_t kHeaderSize = 108;  // with both header extensions
// Bytes of a LOGFONT in a font record: five 4-byte fields, eight single bytes and a 32-character
// face name, 20 + 8 + 64 = 92.
constexpr size_t kLogFontSize = 92;

// Little-endian reads inside a record; every offset is checked by the caller
// through Has().
struct TBytes {
    std::span<const Byte> Data;
    // Written so that offset + count is never computed and cannot wrap. With 10 bytes, Has(8, 4)
    // fails on 4 <= 2, and a huge count fails the same test rather than overflowing.
    bool Has(size_t offset, size_t count) const {
        return offset <= Data.size() && count <= Data.size() - offset;
    }
    // Assembles the four bytes least significant first, whatever the host's byte order.
    std::uint32_t U32(size_t o) const {
        return static_cast<std::uint32_t>(Data[o]) | static_cast<std::uint32_t>(Data[o + 1]) << 8 |
               static_cast<std::uint32_t>(Data[o + 2]) << 16 | static_cast<std::uint32_t>(Data[o + 3]) << 24;
    }
    std::int32_t I32(size_t o) const { return static_cast<std::int32_t>(U32(o)); }
    std::uint16_t U16(size_t o) const {
        return static_cast<std::uint16_t>(Data[o] | static_cast<std::uint16_t>(Data[o + 1]) << 8);
    }
    std::int16_t I16(size_t o) const { return static_cast<std::int16_t>(U16(o)); }
    float F32(size_t o) const {
        const std::uint32_t bits = U32(o);
        float f;
        // Copies the bits rather than casting the pointer, which keeps the read free of aliasing
        // and alignment trouble.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
};

// Keeps the low 24 bits of a COLORREF and passes them on as a TColor unchanged, dropping the top
// byte.
TColor ColorRef(std::uint32_t v) { return static_cast<TColor>(v & 0xFFFFFF); }

}  // namespace

// ---- The header ----

TEmfHeader ReadEmfHeader(std::span<const Byte> data) {
    const TBytes b{data};
    // The base header needs 88 bytes, with the header record type at offset 0 and the signature at
    // 40. Each failure goes through InvalidMetafile, which throws EInvalidGraphic.
    if (!b.Has(0, 88) || b.U32(0) != EMR_HEADER || b.U32(40) != EMF_SIGNATURE) InvalidMetafile();
    const std::uint32_t headerSize = b.U32(4);
    const std::uint32_t total = b.U32(48);
    // The header's size (offset 4) and the file's total (offset 48) must be whole 4-byte units,
    // with the header inside the total and the total inside the data. Trailing bytes past the
    // total are allowed.
    if (headerSize < 88 || headerSize % 4 != 0 || total < headerSize || total > data.size())
        InvalidMetafile();
    // The record chain, up to EMR_EOF.
    size_t offset = 0;
    std::uint32_t records = 0;
    bool ended = false;
    // Walks the chain from the header record itself, so the header counts as a record. Each step
    // needs 8 bytes for type and size, and a size that is at least 8, a multiple of 4 and inside
    // what remains.
    while (offset < total) {
        if (total - offset < 8) InvalidMetafile();
        const std::uint32_t size = b.U32(offset + 4);
        if (size < 8 || size % 4 != 0 || size > total - offset) InvalidMetafile();
        ++records;
        if (b.U32(offset) == EMR_EOF) {
            ended = true;
            break;
        }
        offset += size;
    }
    // A chain that reaches the total without an EMR_EOF is refused, so every later walk that stops
    // at EMR_EOF stays inside the data.
    if (!ended) InvalidMetafile();
    TEmfHeader h;
    h.Bounds = TRect{b.I32(8), b.I32(12), b.I32(16), b.I32(20)};
    h.Frame = TRect{b.I32(24), b.I32(28), b.I32(32), b.I32(36)};
    h.Bytes = total;
    h.Records = records;
    // The object table's size is the 16-bit value at offset 56, and the player sizes its table
    // from it.
    h.Handles = b.U16(56);
    h.Device = TSize{b.I32(72), b.I32(76)};
    h.Millimeters = TSize{b.I32(80), b.I32(84)};
    // The header's own size ends before a description or pixel format it holds.
    std::uint32_t fixed = headerSize;
    const std::uint32_t chars = b.U32(60), descOffset = b.U32(64);
    // A description stored inside the header's size marks where the fixed fields end, so a header
    // of 88 bytes followed by text is not read as having the extensions.
    if (chars > 0 && descOffset >= 88 && descOffset < fixed) fixed = descOffset;
    const std::uint32_t pixelFormat = b.U32(92);
    // The pixel-format offset at 92 (size at 88) shortens the fixed part the same way, but only
    // when the fixed part reaches past offset 96.
    if (fixed >= 100 && pixelFormat >= 88 && pixelFormat < fixed && b.U32(88) > 0) fixed = pixelFormat;
    // With the full 108-byte fixed part and positive values, the micrometres come straight from
    // offsets 100 and 104.
    if (fixed >= kHeaderSize && b.I32(100) > 0 && b.I32(104) > 0)
        h.Micrometers = TSize{b.I32(100), b.I32(104)};
    else
        // Millimetres beyond what micrometres can hold in an int are no
        // device's; they are refused below with the other sizes.
        h.Micrometers = TSize{b.I32(80) > 0 && b.I32(80) <= 2000000 ? b.I32(80) * 1000 : 0,
                              b.I32(84) > 0 && b.I32(84) <= 2000000 ? b.I32(84) * 1000 : 0};
    // The text must lie inside the header's size. It is UTF-16 with the creator first, a NUL, then
    // the description: 9 characters "App\0Pic\0\0" give CreatedBy "App" and Description "Pic", and
    // the second NUL ends the loop.
    if (chars > 0 && descOffset >= 88 && chars <= (headerSize - std::min(descOffset, headerSize)) / 2) {
        WideString* target = &h.CreatedBy;
        for (std::uint32_t i = 0; i < chars; ++i) {
            const char16_t c = b.U16(descOffset + 2 * i);
            if (c == 0) {
                if (target == &h.Description) break;
                target = &h.Description;
                continue;
            }
            target->push_back(c);
        }
    }
    // Device pixels and micrometres must be positive, since the player divides by them when it
    // works out its scale.
    if (h.Device.cx <= 0 || h.Device.cy <= 0 || h.Micrometers.cx <= 0 || h.Micrometers.cy <= 0)
        InvalidMetafile();
    return h;
}

std::vector<std::uint32_t> EmfPaletteEntries(std::span<const Byte> data) {
    // Called for its checks: after it returns, the walk below is known to find an EMR_EOF inside
    // the data.
    ReadEmfHeader(data);  // the chain checked up to its EMR_EOF
    const TBytes b{data};
    size_t offset = 0;
    while (b.U32(offset) != EMR_EOF) offset += b.U32(offset + 4);
    // EMR_EOF: type, size, nPalEntries, offPalEntries (from the record's
    // start), the entries, nSizeLast.
    const std::uint64_t size = b.U32(offset + 4);
    std::vector<std::uint32_t> entries;
    // An EMR_EOF shorter than its four fields carries no palette.
    if (size < 20) return entries;
    const std::uint64_t count = b.U32(offset + 8), at = b.U32(offset + 12);
    // The entries must start after the four fields, leave room for the final size field, and fit
    // between. A 64-bit count keeps count * 4 from overflowing. The writer's EMR_EOF has count 0
    // and so yields an empty list.
    if (count == 0 || at < 16 || at > size - 4 || count > (size - 4 - at) / 4) return entries;
    entries.reserve(static_cast<size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i)
        entries.push_back(b.U32(offset + static_cast<size_t>(at + 4 * i)));
    return entries;
}

// ---- The player ----

namespace {

// The two mapping modes that take their scale from the window and viewport extents. Modes 2 to 6
// are matched by number in UpdateMapping.
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// The file's drawing state as the records set it. The defaults are stock black pen 7, stock white
// brush 0 and stock font 13. EMR_SAVEDC copies the whole state onto FSaved, and EMR_RESTOREDC
// takes it back.
struct TPlayState {
    int MapMode = MM_TEXT;
    TPoint WindowOrg{0, 0};
    TSize WindowExt{1, 1};
    TPoint ViewportOrg{0, 0};
    TSize ViewportExt{1, 1};
    // Pen, Brush and Font hold object indices in the file's numbering, stock bit included, not
    // canvas handles. Reselect uses them to remake the objects under a new mapping.
    std::uint32_t Pen = kStockObject | 7;  // BLACK_PEN
    std::uint32_t Brush = kStockObject | 0;
    std::uint32_t Font = kStockObject | 13;
};

// One object of the table: what the record described, in logical units.
struct TPlayObject {
    // Only the member that matches What is meaningful. None marks an empty or deleted slot, which
    // Select ignores.
    enum Kind { None, Pen, Brush, Font } What = None;
    TLogPen LogPen;
    TLogBrush LogBrush;
    LOGFONT LogFont;
};

class TPlayer {
public:
    // ReadEmfHeader throws on a bad file here, before any drawing. Indices at or above the
    // header's handle count are ignored by every create, select and delete record.
    TPlayer(std::span<const Byte> data, TCanvas& canvas, const TRect& rect)
        : FData(data), FCanvas(canvas), FHeader(ReadEmfHeader(data)), FRect(rect) {
        FObjects.resize(FHeader.Handles);
        // 0.01 mm per reference pixel, and target pixels per 0.01 mm.
        const double frameW = std::max(1.0, static_cast<double>(FHeader.Frame.Right) - FHeader.Frame.Left);
        const double frameH = std::max(1.0, static_cast<double>(FHeader.Frame.Bottom) - FHeader.Frame.Top);
        // Hundredths of a millimetre per reference-device pixel. 508000 micrometres over 1920
        // pixels gives 50800 / 1920 = 26.46.
        FMmX = FHeader.Micrometers.cx / 10.0 / FHeader.Device.cx;
        FMmY = FHeader.Micrometers.cy / 10.0 / FHeader.Device.cy;
        // Target pixels per hundredth of a millimetre of the frame. A 2540-wide frame (one inch)
        // drawn into 96 pixels gives 0.0378, so the two together map a 96-dpi reference pixel to
        // 1.0 target pixel.
        FScaleX = rect.Width() / frameW;
        FScaleY = rect.Height() / frameH;
        UpdateMapping();
    }
    // Runs after Play has restored the canvas, so the objects made during play are no longer
    // selected when they are deleted.
    ~TPlayer() {
        for (HGDIOBJ o : FMade) DeleteObject(o);
    }

    void Play() {
        // Saving first and restoring at the end leaves the canvas's clip, colours, modes and
        // objects as they were before play.
        const int saved = SaveDC(&FCanvas);
        IntersectClipRect(&FCanvas, FRect.Left, FRect.Top, FRect.Right, FRect.Bottom);
        // The clip as it stands after the intersection. ClipRegion returns to it, so a file's clip
        // can narrow drawing but never reach outside rect or the caller's own clip.
        FBaseClip = CreateRectRgn(0, 0, 0, 0);
        FHaveBaseClip = GetClipRgn(&FCanvas, FBaseClip) == 1;
        // Fixed starting values, so a file's drawing does not inherit whatever modes and colours
        // the canvas already had.
        SetBkMode(&FCanvas, OPAQUE);
        SetBkColor(&FCanvas, clWhite);
        SetTextColor(&FCanvas, clBlack);
        SetTextAlign(&FCanvas, TA_LEFT | TA_TOP);
        SetROP2(&FCanvas, R2_COPYPEN);
        Select(FState.Pen);
        Select(FState.Brush);
        Select(FState.Font);
        size_t offset = 0;
        // The chain was checked when the header was read, so each subspan lies inside the data.
        // The header record itself reaches Record and is skipped there as an unknown type.
        while (offset + 8 <= FHeader.Bytes) {
            const TBytes all{FData};
            const std::uint32_t type = all.U32(offset), size = all.U32(offset + 4);
            if (type == EMR_EOF) break;
            Record(type, TBytes{FData.subspan(offset, size)});
            offset += size;
        }
        RestoreDC(&FCanvas, saved);
        DeleteObject(FBaseClip);
    }

private:
    // ---- Mapping ----
    void UpdateMapping() {
        // logical -> reference device
        double ax = 1, ay = 1;
        switch (FState.MapMode) {
            case MM_ISOTROPIC:
            case MM_ANISOTROPIC:
                // A zero window extent leaves that axis at scale 1 rather than dividing by zero.
                ax = FState.WindowExt.cx ? static_cast<double>(FState.ViewportExt.cx) / FState.WindowExt.cx
                                         : 1;
                ay = FState.WindowExt.cy ? static_cast<double>(FState.ViewportExt.cy) / FState.WindowExt.cy
                                         : 1;
                break;
            case 2:  // MM_LOMETRIC, 0.1 mm, y up
                // Metric units become reference pixels through FMmX, with y negated because these
                // modes count upward. In MM_LOMETRIC, 0.1 mm is 10 hundredths, so at 26.46
                // hundredths per pixel one unit is 0.378 pixels.
                ax = 10 / FMmX, ay = -10 / FMmY;
                break;
            case 3:  // MM_HIMETRIC
                ax = 1 / FMmX, ay = -1 / FMmY;
                break;
            case 4:  // MM_LOENGLISH, 0.01 inch
                ax = 25.4 / FMmX, ay = -25.4 / FMmY;
                break;
            case 5:  // MM_HIENGLISH
                ax = 2.54 / FMmX, ay = -2.54 / FMmY;
                break;
            case 6:  // MM_TWIPS
                ax = 2540.0 / 1440 / FMmX, ay = -2540.0 / 1440 / FMmY;
                break;
            default:
                break;
        }
        // reference device -> 0.01 mm -> target pixels
        const double dx = FMmX * FScaleX, dy = FMmY * FScaleY;
        // The whole chain folds into one multiply and one add per axis, which Map applies: target
        // = logical * FMul + FAdd.
        FMulX = ax * dx;
        FMulY = ay * dy;
        // Places the frame's left edge at FRect.Left. A logical point whose reference position
        // equals Frame.Left in hundredths lands exactly on the target rectangle's edge.
        FAddX =
            FRect.Left + (FState.ViewportOrg.X - ax * FState.WindowOrg.X) * dx - FHeader.Frame.Left * FScaleX;
        FAddY =
            FRect.Top + (FState.ViewportOrg.Y - ay * FState.WindowOrg.Y) * dy - FHeader.Frame.Top * FScaleY;
    }
    static int Round(double v) {
        // Rounds halves upward (2.5 to 3, -2.5 to -2). The clamp keeps the cast within int for
        // huge or infinite products.
        v = std::floor(v + 0.5);
        return static_cast<int>(std::clamp(v, -1e9, 1e9));
    }
    TPoint Map(double x, double y) const {
        return TPoint{Round(x * FMulX + FAddX), Round(y * FMulY + FAddY)};
    }
    TRect MapRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const {
        const TPoint a = Map(l, t), c = Map(r, b);
        // Sorts the corners, since a metric mode's negative y scale turns top and bottom round.
        return TRect{std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
    }
    int MapLength(double v, double mul) const {
        // A length's size only, rounded and capped at a million pixels, for pen widths, font sizes
        // and corner sizes.
        return static_cast<int>(std::min(std::fabs(v * mul) + 0.5, 1e6));
    }

    // ---- Objects ----
    HGDIOBJ Make(const TPlayObject& o) {
        HGDIOBJ made = nullptr;
        if (o.What == TPlayObject::Pen) {
            TLogPen pen = o.LogPen;
            pen.Width =
                pen.Width <= 1 && !pen.Geometric() ? pen.Width : std::max(1, MapLength(pen.Width, FMulX));
            TLogBrush lb{BS_SOLID, pen.Color, 0};
            made = ExtCreatePen(pen.Style | (pen.Width > 1 ? PS_GEOMETRIC : 0u), pen.Width, lb);
        } else if (o.What == TPlayObject::Brush) {
            made = CreateBrushIndirect(o.LogBrush);
        } else if (o.What == TPlayObject::Font) {
            LOGFONT lf = o.LogFont;
            // A glyph is rendered whole before it is clipped, so a font far
            // taller or wider than the picture is held to twice its size.
            const int largest = std::max(64, 2 * std::max(FRect.Width(), FRect.Height()));
            const int height = std::min(MapLength(lf.lfHeight, FMulY), largest);
            // Keeps the sign of the recorded height, so a negative (character) height stays
            // negative after scaling.
            lf.lfHeight = lf.lfHeight < 0 ? -height : height;
            lf.lfWidth = std::min(MapLength(lf.lfWidth, FMulX), largest);
            made = CreateFontIndirect(lf);
        }
        // Every made object is kept until the destructor, because the canvas may still hold it
        // selected. Each selection makes a new one, so they accumulate during play.
        if (made) FMade.push_back(made);
        return made;
    }
    TPlayObject Stock(std::uint32_t index) const {
        TPlayObject o;
        // Stock indices: 0 to 4 solid brushes from white to black, 5 the null brush, 6 and 7 white
        // and black pens, 8 the null pen, 10 to 17 the default font at height -12. Any other index
        // gives None.
        switch (index) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: {
                static constexpr TColor greys[] = {clWhite, static_cast<TColor>(0xC0C0C0),
                                                   static_cast<TColor>(0x808080),
                                                   static_cast<TColor>(0x404040), clBlack};
                o.What = TPlayObject::Brush;
                o.LogBrush = TLogBrush{BS_SOLID, greys[index], 0};
                break;
            }
            case 5:
                o.What = TPlayObject::Brush;
                o.LogBrush = TLogBrush{BS_NULL, clBlack, 0};
                break;
            case 6:
            case 7:
            case 8:
                o.What = TPlayObject::Pen;
                o.LogPen = TLogPen{};
                o.LogPen.Style = index == 8 ? PS_NULL : PS_SOLID;
                o.LogPen.Width = 1;
                o.LogPen.Color = index == 6 ? clWhite : clBlack;
                break;
            default:
                if (index >= 10 && index <= 17) {
                    o.What = TPlayObject::Font;
                    o.LogFont = LOGFONT{};
                    o.LogFont.lfHeight = -12;
                    SetFaceName(o.LogFont, DefaultFontName());
                }
                break;
        }
        return o;
    }
    void Select(std::uint32_t index) {
        TPlayObject o;
        // A stock index with no stock object, an index past the table, or a deleted slot leaves
        // both the state and the canvas unchanged.
        if (index & kStockObject)
            o = Stock(index & ~kStockObject);
        else if (index < FObjects.size())
            o = FObjects[index];
        if (o.What == TPlayObject::None) return;
        // The state keeps the index by kind, so Reselect and EMR_SAVEDC know which objects are in
        // use.
        if (o.What == TPlayObject::Pen) FState.Pen = index;
        if (o.What == TPlayObject::Brush) FState.Brush = index;
        if (o.What == TPlayObject::Font) FState.Font = index;
        if (HGDIOBJ made = Make(o)) SelectObject(&FCanvas, made);
    }
    // Selected objects are made again when the mapping changes their size.
    void Reselect() {
        // The brush is left alone because its look does not depend on the mapping, while pen width
        // and font size do.
        Select(FState.Pen);
        Select(FState.Font);
    }

    // ---- Records ----
    std::vector<TPoint> Points(const TBytes& r, size_t offset, std::uint32_t count, bool small) const {
        std::vector<TPoint> pts;
        const size_t each = small ? 4 : 8;
        // The count is checked against the record's size before it is multiplied, so count * each
        // cannot overflow. A short record yields an empty list, which callers treat as nothing to
        // draw.
        if (count > r.Data.size() / each || !r.Has(offset, count * each)) return pts;
        pts.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const size_t o = offset + i * each;
            pts.push_back(small ? Map(r.I16(o), r.I16(o + 2)) : Map(r.I32(o), r.I32(o + 4)));
        }
        return pts;
    }
    void PolyPoly(const TBytes& r, bool small, bool polygon) {
        // The bounds rectangle takes offsets 8 to 24. The polygon count follows at 24, the point
        // total at 28, then the per-polygon counts from 32 and the points after them.
        if (!r.Has(24, 8)) return;
        const std::uint32_t polys = r.U32(24), total = r.U32(28);
        if (polys > r.Data.size() / 4 || !r.Has(32, polys * 4ull)) return;
        std::vector<TPoint> all = Points(r, 32 + polys * 4ull, total, small);
        // Points returns fewer than total only when it refused, so nothing is drawn unless every
        // point is present.
        if (all.size() != total) return;
        size_t at = 0;
        for (std::uint32_t i = 0; i < polys; ++i) {
            const std::uint32_t n = r.U32(32 + i * 4ull);
            // Each polygon's count is checked against the points left. Counts that sum to less
            // than total leave the extra points unused.
            if (n > all.size() - at) return;
            if (polygon)
                Polygon(&FCanvas, all.data() + at, static_cast<int>(n));
            else
                Polyline(&FCanvas, all.data() + at, static_cast<int>(n));
            at += n;
        }
    }
    void ClipRegion(const TBytes& r) {
        if (!r.Has(8, 8)) return;
        const std::uint32_t cb = r.U32(8), mode = r.U32(12);
        // Every region record first goes back to the base clip. A mode other than RGN_COPY, or a
        // region too short to read, therefore ends as that reset.
        SelectClipRgn(&FCanvas, FHaveBaseClip ? FBaseClip : nullptr);
        if (mode != RGN_COPY || cb < 32 || !r.Has(16, cb)) return;
        // The region data's 32-byte header holds the rectangle count at its offset 8. Rectangles
        // of 16 bytes follow it, and the count must fit in the declared size.
        const std::uint32_t count = r.U32(16 + 8);
        if (count > (cb - 32) / 16) return;
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        for (std::uint32_t i = 0; i < count; ++i) {
            const size_t o = 16 + 32 + i * 16ull;
            const TRect m = MapRect(r.I32(o), r.I32(o + 4), r.I32(o + 8), r.I32(o + 12));
            HRGN part = CreateRectRgnIndirect(m);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        // The union of the mapped rectangles is intersected with the base clip set just above.
        ExtSelectClipRgn(&FCanvas, region, RGN_AND);
        DeleteObject(region);
    }
    // A device-independent bitmap of a record, as an ARGB32 surface;
    // nullptr for a form this player does not read.
    cairo_surface_t* Dib(const TBytes& r, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits,
                         bool alpha) const {
        if (cbBmi < 40 || !r.Has(offBmi, 40) || !r.Has(offBits, cbBits)) return nullptr;
        const std::int32_t w = r.I32(offBmi + 4), h = r.I32(offBmi + 8);
        const std::uint16_t bpp = r.U16(offBmi + 14);
        const std::uint32_t compression = r.U32(offBmi + 16);
        // Only uncompressed 24- and 32-bit bitmaps are read. The smallest int height is refused
        // along with zero, and width and row count are capped at 65536.
        if (w <= 0 || h == 0 || h == std::numeric_limits<std::int32_t>::min() || compression != 0 ||
            (bpp != 24 && bpp != 32) || w > 65536)
            return nullptr;
        const long long rows = std::llabs(static_cast<long long>(h));
        // Source rows are padded to 4 bytes: width 3 at 24 bits gives 9 bytes, rounded up to 12.
        const long long stride = (static_cast<long long>(w) * bpp / 8 + 3) / 4 * 4;
        // All rows must fit in the declared bits size, which Has has already checked against the
        // record.
        if (rows > 65536 || stride * rows > static_cast<long long>(cbBits)) return nullptr;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, static_cast<int>(rows));
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        unsigned char* out = cairo_image_surface_get_data(s);
        const int outStride = cairo_image_surface_get_stride(s);
        for (long long y = 0; y < rows; ++y) {
            const long long srcRow = h > 0 ? rows - 1 - y : y;  // positive heights are bottom-up
            const Byte* in = r.Data.data() + offBits + srcRow * stride;
            auto* px = reinterpret_cast<std::uint32_t*>(out + y * outStride);
            for (int x = 0; x < w; ++x) {
                const Byte* p = in + x * (bpp / 8);
                // Source pixels are stored blue, green, red, then alpha for 32 bits. Alpha is
                // taken only when asked and present, and every other pixel is made opaque.
                const std::uint32_t a = bpp == 32 && alpha ? p[3] : 0xFF;
                px[x] = a << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                        static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            }
        }
        // Tells cairo that the pixels were written directly.
        cairo_surface_mark_dirty(s);
        return s;
    }
    void PutDib(cairo_surface_t* image, const TRect& dest, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                std::int32_t sh) {
        // Takes ownership of image and destroys it on every path, including this early return.
        if (!image || dest.IsEmpty() || sw <= 0 || sh <= 0) {
            if (image) cairo_surface_destroy(image);
            return;
        }
        FCanvas.Changing();
        // The source area of sw x sh pixels at (sx, sy) is scaled onto dest. The nearest filter
        // keeps stretched pixels sharp. Changing and Changed bracket the direct cairo drawing.
        if (cairo_t* cr = FCanvas.NewCairoContext()) {
            cairo_rectangle(cr, dest.Left, dest.Top, dest.Width(), dest.Height());
            cairo_clip(cr);
            cairo_translate(cr, dest.Left, dest.Top);
            cairo_scale(cr, static_cast<double>(dest.Width()) / sw, static_cast<double>(dest.Height()) / sh);
            cairo_set_source_surface(cr, image, -sx, -sy);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        FCanvas.Changed();
        cairo_surface_destroy(image);
    }
    void Text(const TBytes& r) {
        if (!r.Has(36, 40)) return;
        const std::int32_t x = r.I32(36), y = r.I32(40);
        // Field offsets from the record's start: reference point 36 and 40, character count 44,
        // string offset 48, options 52, rectangle 56 to 68, advances offset 72.
        const std::uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
        if (chars > r.Data.size() / 2 || !r.Has(offString, chars * 2ull)) return;
        std::u16string text(chars, u'\0');
        for (std::uint32_t i = 0; i < chars; ++i) text[i] = static_cast<char16_t>(r.U16(offString + 2 * i));
        const TPoint p = Map(x, y);
        std::vector<int> dx;
        if (offDx != 0 && r.Has(offDx, chars * 4ull)) {
            // Each character's end is mapped and rounded, not each advance:
            // rounding the advances one by one drifts along the line.  Mapped
            // as a point is, the end of one run is where a run recorded
            // from there starts.
            double end = x;
            int placed = p.X;
            for (std::uint32_t i = 0; i < chars; ++i) {
                end += std::fabs(static_cast<double>(r.I32(offDx + 4 * i)));
                const int at = Map(end, y).X;
                dx.push_back(std::abs(at - placed));
                placed = at;
            }
        }
        const TRect box = MapRect(r.I32(56), r.I32(60), r.I32(64), r.I32(68));
        // Only these three option flags reach the canvas. The rectangle is passed only when one of
        // them needs it.
        const unsigned opts = options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING);
        ExtTextOut(&FCanvas, p.X, p.Y, opts, (opts & (ETO_OPAQUE | ETO_CLIPPED)) ? &box : nullptr,
                   text.c_str(), static_cast<int>(chars), dx.empty() ? nullptr : dx.data());
    }

    void Record(std::uint32_t type, const TBytes& r) {
        switch (type) {
            case EMR_SETWINDOWEXTEX:
            case EMR_SETWINDOWORGEX:
            case EMR_SETVIEWPORTEXTEX:
            case EMR_SETVIEWPORTORGEX:
                if (!r.Has(8, 8)) return;
                if (type == EMR_SETWINDOWEXTEX) FState.WindowExt = TSize{r.I32(8), r.I32(12)};
                if (type == EMR_SETWINDOWORGEX) FState.WindowOrg = TPoint{r.I32(8), r.I32(12)};
                if (type == EMR_SETVIEWPORTEXTEX) FState.ViewportExt = TSize{r.I32(8), r.I32(12)};
                if (type == EMR_SETVIEWPORTORGEX) FState.ViewportOrg = TPoint{r.I32(8), r.I32(12)};
                // Both the window and viewport records remake the pen and font, since their mapped
                // sizes may have changed.
                UpdateMapping();
                Reselect();
                return;
            case EMR_SETMAPMODE:
                if (!r.Has(8, 4)) return;
                FState.MapMode = r.I32(8);
                UpdateMapping();
                Reselect();
                return;
            case EMR_SETBKMODE:
                if (r.Has(8, 4)) SetBkMode(&FCanvas, r.I32(8));
                return;
            case EMR_SETPOLYFILLMODE:
                if (r.Has(8, 4)) SetPolyFillMode(&FCanvas, r.I32(8));
                return;
            case EMR_SETROP2:
                // Values outside 1 to 16 are ignored rather than passed on.
                if (r.Has(8, 4) && r.I32(8) >= 1 && r.I32(8) <= 16) SetROP2(&FCanvas, r.I32(8));
                return;
            case EMR_SETTEXTALIGN:
                if (r.Has(8, 4)) SetTextAlign(&FCanvas, r.U32(8));
                return;
            case EMR_SETSTRETCHBLTMODE:
                if (r.Has(8, 4)) SetStretchBltMode(&FCanvas, r.I32(8));
                return;
            case EMR_SETTEXTCOLOR:
                if (r.Has(8, 4)) SetTextColor(&FCanvas, ColorRef(r.U32(8)));
                return;
            case EMR_SETBKCOLOR:
                if (r.Has(8, 4)) SetBkColor(&FCanvas, ColorRef(r.U32(8)));
                return;
            case EMR_MOVETOEX:
                if (r.Has(8, 8)) {
                    const TPoint p = Map(r.I32(8), r.I32(12));
                    MoveToEx(&FCanvas, p.X, p.Y, nullptr);
                }
                return;
            case EMR_LINETO:
                if (r.Has(8, 8)) {
                    const TPoint p = Map(r.I32(8), r.I32(12));
                    LineTo(&FCanvas, p.X, p.Y);
                }
                return;
            case EMR_INTERSECTCLIPRECT:
            case EMR_EXCLUDECLIPRECT:
                if (r.Has(8, 16)) {
                    const TRect m = MapRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
                    if (type == EMR_INTERSECTCLIPRECT)
                        IntersectClipRect(&FCanvas, m.Left, m.Top, m.Right, m.Bottom);
                    else
                        ExcludeClipRect(&FCanvas, m.Left, m.Top, m.Right, m.Bottom);
                }
                return;
            case EMR_EXTSELECTCLIPRGN:
                ClipRegion(r);
                return;
            case EMR_SAVEDC:
                // Each saved level keeps the canvas's clip as an image of the
                // page, so a file of nested saves is held to 64 of them.
                if (FSaved.size() < 64) {
                    FSaved.push_back(FState);
                    SaveDC(&FCanvas);
                }
                return;
            case EMR_RESTOREDC: {
                if (!r.Has(8, 4)) return;
                const std::int32_t level = r.I32(8);
                // Only relative levels are followed. -1 restores the latest save, and a level
                // deeper than what was saved is ignored.
                if (level >= 0 || static_cast<size_t>(-static_cast<long long>(level)) > FSaved.size()) return;
                // With three saved states and level -2, the state becomes FSaved[1] and the stack
                // shrinks to one entry, matching what RestoreDC does to the canvas.
                FState = FSaved[FSaved.size() - static_cast<size_t>(-static_cast<long long>(level))];
                FSaved.resize(FSaved.size() - static_cast<size_t>(-static_cast<long long>(level)));
                RestoreDC(&FCanvas, level);
                // The mapping is rebuilt from the restored extents and origins.
                UpdateMapping();
                return;
            }
            case EMR_SELECTOBJECT:
                if (r.Has(8, 4)) Select(r.U32(8));
                return;
            case EMR_DELETEOBJECT:
                // Empties the slot only. A canvas object already made from it stays alive until
                // the player is destroyed.
                if (r.Has(8, 4) && r.U32(8) < FObjects.size()) FObjects[r.U32(8)] = TPlayObject{};
                return;
            case EMR_CREATEPEN:
                if (r.Has(8, 20) && r.U32(8) < FObjects.size()) {
                    TPlayObject& o = FObjects[r.U32(8)];
                    o = TPlayObject{};
                    o.What = TPlayObject::Pen;
                    // Layout: handle 8, style 12 (low four bits kept), width x 16, colour 24. A
                    // zero or negative width becomes 1.
                    o.LogPen.Style = r.U32(12) & 0x0F;
                    o.LogPen.Width = std::max(r.I32(16), 1);
                    o.LogPen.Color = ColorRef(r.U32(24));
                }
                return;
            case EMR_EXTCREATEPEN:
                if (r.Has(8, 44) && r.U32(8) < FObjects.size()) {
                    TPlayObject& o = FObjects[r.U32(8)];
                    o = TPlayObject{};
                    o.What = TPlayObject::Pen;
                    // The extended record puts the style at 28, the width at 32 and the solid
                    // colour at 40.
                    o.LogPen.Style = r.U32(28) & 0x0F;
                    o.LogPen.Width = std::max(r.I32(32), 1);
                    o.LogPen.Color = ColorRef(r.U32(40));
                }
                return;
            case EMR_CREATEBRUSHINDIRECT:
                if (r.Has(8, 16) && r.U32(8) < FObjects.size()) {
                    TPlayObject& o = FObjects[r.U32(8)];
                    o = TPlayObject{};
                    o.What = TPlayObject::Brush;
                    const std::uint32_t style = r.U32(12);
                    // Styles other than null and hatched draw solid. The hatch index is reduced
                    // modulo 6, so it always names one of six patterns.
                    o.LogBrush = TLogBrush{style == BS_NULL || style == BS_HATCHED ? style : BS_SOLID,
                                           ColorRef(r.U32(16)), static_cast<int>(r.U32(20) % 6)};
                }
                return;
            case EMR_EXTCREATEFONTINDIRECTW:
                if (r.Has(12, kLogFontSize) && r.U32(8) < FObjects.size()) {
                    TPlayObject& o = FObjects[r.U32(8)];
                    o = TPlayObject{};
                    o.What = TPlayObject::Font;
                    LOGFONT& lf = o.LogFont;
                    lf.lfHeight = r.I32(12);
                    lf.lfWidth = r.I32(16);
                    lf.lfEscapement = r.I32(20);
                    lf.lfOrientation = r.I32(24);
                    lf.lfWeight = r.I32(28);
                    // The eight single-byte fields follow the five 4-byte ones, from offset 32.
                    const Byte* b = r.Data.data() + 32;
                    lf.lfItalic = b[0];
                    lf.lfUnderline = b[1];
                    lf.lfStrikeOut = b[2];
                    lf.lfCharSet = b[3];
                    lf.lfOutPrecision = b[4];
                    lf.lfClipPrecision = b[5];
                    lf.lfQuality = b[6];
                    lf.lfPitchAndFamily = b[7];
                    for (int i = 0; i < LF_FACESIZE; ++i)
                        lf.lfFaceName[i] = static_cast<char16_t>(r.U16(40 + 2 * i));
                    // The face name's last character is forced to zero, so a name that fills all
                    // 32 characters is still terminated.
                    lf.lfFaceName[LF_FACESIZE - 1] = 0;
                }
                return;
            case EMR_RECTANGLE:
            case EMR_ELLIPSE:
                if (r.Has(8, 16)) {
                    const TRect m = MapRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
                    if (type == EMR_RECTANGLE)
                        Rectangle(&FCanvas, m.Left, m.Top, m.Right, m.Bottom);
                    else
                        Ellipse(&FCanvas, m.Left, m.Top, m.Right, m.Bottom);
                }
                return;
            case EMR_ROUNDRECT:
                if (r.Has(8, 24)) {
                    const TRect m = MapRect(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
                    // The corner width and height at offsets 24 and 28 are scaled as lengths, each
                    // on its own axis.
                    RoundRect(&FCanvas, m.Left, m.Top, m.Right, m.Bottom, MapLength(r.I32(24), FMulX),
                              MapLength(r.I32(28), FMulY));
                }
                return;
            case EMR_POLYGON:
            case EMR_POLYLINE:
            case EMR_POLYLINETO:
            case EMR_POLYGON16:
            case EMR_POLYLINE16:
            case EMR_POLYLINETO16: {
                if (!r.Has(24, 4)) return;
                const bool small = type >= EMR_POLYGON16;
                const std::vector<TPoint> pts = Points(r, 28, r.U32(24), small);
                if (pts.empty()) return;
                if (type == EMR_POLYGON || type == EMR_POLYGON16) {
                    Polygon(&FCanvas, pts.data(), static_cast<int>(pts.size()));
                } else if (type == EMR_POLYLINE || type == EMR_POLYLINE16) {
                    Polyline(&FCanvas, pts.data(), static_cast<int>(pts.size()));
                } else {
                    // POLYLINETO draws from the current position through each point in turn,
                    // leaving the position at the last one.
                    for (const TPoint& p : pts) LineTo(&FCanvas, p.X, p.Y);
                }
                return;
            }
            case EMR_POLYPOLYLINE:
            case EMR_POLYPOLYGON:
            case EMR_POLYPOLYLINE16:
            case EMR_POLYPOLYGON16:
                PolyPoly(r, type >= EMR_POLYPOLYLINE16, type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16);
                return;
            case EMR_FILLRGN: {
                if (!r.Has(24, 8)) return;
                // Layout: bounds 8 to 24, region data size 24, brush index 28, region data from
                // 32.
                const std::uint32_t cb = r.U32(24), brush = r.U32(28);
                if (cb < 32 || !r.Has(32, cb)) return;
                TPlayObject o = (brush & kStockObject)
                                    ? Stock(brush & ~kStockObject)
                                    : (brush < FObjects.size() ? FObjects[brush] : TPlayObject{});
                if (o.What != TPlayObject::Brush) return;
                // A brush made for this fill only and deleted after it, so the canvas's selected
                // brush is unchanged.
                HBRUSH b = CreateBrushIndirect(o.LogBrush);
                const std::uint32_t count = r.U32(32 + 8);
                // Stops at the declared count or at the rectangles that fit in the region size,
                // whichever comes first.
                for (std::uint32_t i = 0; i < count && i < (cb - 32) / 16; ++i) {
                    const size_t at = 32 + 32 + i * 16ull;
                    FillRect(&FCanvas, MapRect(r.I32(at), r.I32(at + 4), r.I32(at + 8), r.I32(at + 12)), b);
                }
                DeleteObject(b);
                return;
            }
            case EMR_STRETCHDIBITS:
                if (r.Has(8, 72)) {
                    // Layout: destination origin 24 and 28, source area 32 to 44, bitmap header
                    // and bits offsets and sizes 48 to 60, destination size 72 and 76.
                    const std::int32_t xd = r.I32(24), yd = r.I32(28), xs = r.I32(32), ys = r.I32(36),
                                       cxs = r.I32(40), cys = r.I32(44), cxd = r.I32(72), cyd = r.I32(76);
                    PutDib(Dib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), false),
                           MapRect(xd, yd, ClampedSum(xd, cxd), ClampedSum(yd, cyd)), xs, ys, cxs, cys);
                }
                return;
            case EMR_ALPHABLEND:
                if (r.Has(8, 100)) {
                    const std::int32_t xd = r.I32(24), yd = r.I32(28), cxd = r.I32(32), cyd = r.I32(36);
                    const std::int32_t xs = r.I32(44), ys = r.I32(48);
                    // Bit 24 of the blend function at offset 40 asks for the source's alpha. The
                    // writer sets it with 0x01FF0000.
                    PutDib(Dib(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), (r.U32(40) >> 24) & 1),
                           MapRect(xd, yd, ClampedSum(xd, cxd), ClampedSum(yd, cyd)), xs, ys, r.I32(100),
                           r.I32(104));
                }
                return;
            case EMR_EXTTEXTOUTW:
                Text(r);
                return;
            default:
                return;  // records this player does not draw
        }
    }

    // A view of the caller's bytes, which must outlive the player; PlayEmf keeps it alive by
    // playing within the call.
    std::span<const Byte> FData;
    TCanvas& FCanvas;
    TEmfHeader FHeader;
    TRect FRect;
    TPlayState FState;
    // Parallels the canvas's own save stack, one entry per SaveDC made during play.
    std::vector<TPlayState> FSaved;
    std::vector<TPlayObject> FObjects;
    std::vector<HGDIOBJ> FMade;
    HRGN FBaseClip = nullptr;
    bool FHaveBaseClip = false;
    double FMmX = 1, FMmY = 1, FScaleX = 1, FScaleY = 1;
    double FMulX = 1, FMulY = 1, FAddX = 0, FAddY = 0;
};

}  // namespace

void PlayEmf(std::span<const Byte> data, TCanvas& canvas, const TRect& rect) {
    // An empty target draws nothing and skips the header checks too, so it never throws.
    if (rect.IsEmpty()) return;
    TPlayer(data, canvas, rect).Play();
}

// ---- The writer ----

TEmfWriter::TEmfWriter(int width, int height, const WideString& createdBy, const WideString& description)
    : FWidth(std::max(width, 0)), FHeight(std::max(height, 0)) {
    // Header space is filled with zeros now and completed in Finish. Bytes 88 to 99 stay zero, so
    // the reader finds no pixel format.
    FData.assign(kHeaderSize, 0);
    if (!createdBy.empty() || !description.empty()) {
        WideString text = createdBy;
        text.push_back(0);
        text += description;
        // The creator, a NUL, the description and two NULs. "A" and "B" give five characters, 10
        // bytes, padded to 12. The count at offset 60 includes the NULs.
        text.push_back(0);
        text.push_back(0);
        for (char16_t c : text) {
            FData.push_back(static_cast<Byte>(c & 0xFF));
            FData.push_back(static_cast<Byte>(c >> 8));
        }
        while (FData.size() % 4) FData.push_back(0);
        const auto put = [&](size_t o, std::uint32_t v) {
            for (int i = 0; i < 4; ++i) FData[o + i] = static_cast<Byte>(v >> (8 * i));
        };
        put(60, static_cast<std::uint32_t>(text.size()));
        put(64, kHeaderSize);
    }
    // Counts the header, which is also a record.
    FRecords = 1;
}

void TEmfWriter::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) FData.push_back(static_cast<Byte>(v >> (8 * i)));
}

void TEmfWriter::Begin(std::uint32_t type) {
    // Begin and End must pair without nesting: a second Begin replaces the start that End patches.
    FRecordStart = FData.size();
    U32(type);
    U32(0);  // the size, set by End
}

void TEmfWriter::End() {
    while (FData.size() % 4) FData.push_back(0);
    const auto size = static_cast<std::uint32_t>(FData.size() - FRecordStart);
    for (int i = 0; i < 4; ++i) FData[FRecordStart + 4 + i] = static_cast<Byte>(size >> (8 * i));
    ++FRecords;
}

void TEmfWriter::Rect(const TRect& r) {
    I32(r.Left);
    I32(r.Top);
    // Bounds are inclusive: {0, 0, 10, 10} is written as 0, 0, 9, 9.
    I32(r.Right - 1);
    I32(r.Bottom - 1);
}

// Writes a 12-byte record: type, size and one value.
void TEmfWriter::Simple(std::uint32_t type, std::uint32_t value) {
    Begin(type);
    U32(value);
    End();
}

void TEmfWriter::RegionData(std::span<const TRect> rects) {
    TRect box = rects.empty() ? TRect{} : rects.front();
    for (const TRect& r : rects)
        box = TRect{std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                    std::max(box.Bottom, r.Bottom)};
    // A 32-byte region header: its size, the rectangle type, the count, the rectangles' byte size
    // and their bounding box. Rectangles keep exclusive right and bottom edges here.
    U32(32);  // the header's size
    U32(1);   // RDH_RECTANGLES
    U32(static_cast<std::uint32_t>(rects.size()));
    U32(static_cast<std::uint32_t>(rects.size() * 16));
    for (int v : {box.Left, box.Top, box.Right, box.Bottom}) I32(v);
    for (const TRect& r : rects)
        for (int v : {r.Left, r.Top, r.Right, r.Bottom}) I32(v);
}

void TEmfWriter::FillRects(std::span<const TRect> rects, std::uint32_t colour) {
    if (rects.empty()) return;
    // Swaps the red and blue bytes, so 0x112233 becomes 0x332211.
    const std::uint32_t ref = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
    Begin(EMR_CREATEBRUSHINDIRECT);
    // Brush handle 1 is created, used by the fill and deleted at once. It is never selected.
    U32(1);
    U32(BS_SOLID);
    U32(ref);
    U32(0);
    End();
    TRect box = rects.front();
    for (const TRect& r : rects)
        box = TRect{std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
                    std::max(box.Bottom, r.Bottom)};
    Begin(EMR_FILLRGN);
    Rect(box);
    // The region data size: the 32-byte header plus 16 bytes per rectangle.
    U32(static_cast<std::uint32_t>(32 + rects.size() * 16));
    U32(1);
    RegionData(rects);
    End();
    Simple(EMR_DELETEOBJECT, 1);
}

void TEmfWriter::PutImage(int x, int y, cairo_surface_t* image) {
    // Flushes pending drawing before the pixels are read directly.
    cairo_surface_flush(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    if (w <= 0 || h <= 0 || !data) return;
    // Any pixel that is not fully opaque makes the image an EMR_ALPHABLEND record. Otherwise the
    // smaller EMR_STRETCHDIBITS is written.
    bool holes = false;
    for (int row = 0; row < h && !holes; ++row) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(row) * stride);
        for (int i = 0; i < w; ++i)
            if ((px[i] >> 24) != 0xFF) {
                holes = true;
                break;
            }
    }
    const std::uint32_t bitsSize = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) * 4;
    // The fixed part before the bitmap header. These sizes match the offsets the player reads:
    // bitmap offsets at 84 to 96 after 108 bytes, or at 48 to 60 after 80.
    const std::uint32_t fixed = holes ? 108 : 80;
    const TRect dest{x, y, ClampedSum(x, w), ClampedSum(y, h)};
    Begin(holes ? EMR_ALPHABLEND : EMR_STRETCHDIBITS);
    Rect(dest);
    if (holes) {
        for (int v : {x, y, w, h}) I32(v);
        U32(0x01FF0000u);  // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
        I32(0);
        I32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            U32(bits);
        }
        U32(0);  // background colour
        U32(0);  // DIB_RGB_COLORS
        U32(fixed);
        U32(40);
        U32(fixed + 40);
        U32(bitsSize);
        I32(w);
        I32(h);
    } else {
        for (int v : {x, y, 0, 0, w, h}) I32(v);
        U32(fixed);
        U32(40);
        U32(fixed + 40);
        U32(bitsSize);
        U32(0);           // DIB_RGB_COLORS
        U32(0x00CC0020);  // SRCCOPY
        I32(w);
        I32(h);
    }
    // BITMAPINFOHEADER: 32 bits, bottom-up.
    for (std::uint32_t v : {40u, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)}) U32(v);
    // One plane and 32 bits per pixel share one 4-byte field. A positive height in the next fields
    // means the rows run bottom-up.
    U32(1u | 32u << 16);
    U32(0);
    U32(bitsSize);
    for (int i = 0; i < 4; ++i) U32(0);
    for (int row = h - 1; row >= 0; --row) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(row) * stride);
        // Each 32-bit pixel is written least significant byte first, giving blue, green, red,
        // alpha: the order the player's Dib reads back.
        for (int i = 0; i < w; ++i) U32(px[i]);
    }
    End();
}

void TEmfWriter::TextOut(const TTextRun& run) {
    const auto ref = [](TColor c) { return static_cast<std::uint32_t>(ColorToRGB(c)) & 0xFFFFFF; };
    if (run.Clipped) SaveAndClip(run.Clip);
    Begin(EMR_EXTCREATEFONTINDIRECTW);
    // Font handle 2, which is never the pen or brush handle 1, so text and shapes can be written
    // in any order.
    U32(2);
    const LOGFONT& lf = run.Font;
    for (std::int32_t v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight}) I32(v);
    for (Byte v : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        FData.push_back(v);
    for (char16_t c : lf.lfFaceName) {
        FData.push_back(static_cast<Byte>(c & 0xFF));
        FData.push_back(static_cast<Byte>(c >> 8));
    }
    End();
    Simple(EMR_SELECTOBJECT, 2);
    Simple(EMR_SETTEXTCOLOR, ref(run.TextColor));
    Simple(EMR_SETBKCOLOR, ref(run.BkColor));
    Simple(EMR_SETBKMODE, static_cast<std::uint32_t>(run.BkMode));
    // Alignment is forced to top-left, so the recorded point is always the text's top-left corner.
    Simple(EMR_SETTEXTALIGN, TA_LEFT | TA_TOP);
    const auto chars = static_cast<std::uint32_t>(run.Text.size());
    // 76 bytes of fields come before the string: type, size, 16-byte bounds, graphics mode, two
    // scales, then the reference point, count, offset, options, rectangle and advances offset.
    const std::uint32_t offString = 76;
    // Advances follow the string padded to 4 bytes: 3 characters take 6 bytes, padded to 8, so
    // offDx is 84. Without advances it is 0, which the player reads as none.
    const std::uint32_t offDx = run.Dx.empty() ? 0 : offString + (chars * 2 + 3) / 4 * 4;
    Begin(EMR_EXTTEXTOUTW);
    // Bounds are the text rectangle when it is used; otherwise a one-pixel box at the reference
    // point, written inclusively as X, Y, X, Y.
    Rect(run.Options & (ETO_OPAQUE | ETO_CLIPPED) ? run.Rect : TRect{run.X, run.Y, run.X + 1, run.Y + 1});
    U32(1);  // GM_COMPATIBLE
    for (float f : {1.0f, 1.0f}) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    I32(run.X);
    I32(run.Y);
    U32(chars);
    U32(offString);
    U32(run.Options);
    for (int v : {run.Rect.Left, run.Rect.Top, run.Rect.Right, run.Rect.Bottom}) I32(v);
    U32(offDx);
    for (char16_t c : run.Text) {
        FData.push_back(static_cast<Byte>(c & 0xFF));
        FData.push_back(static_cast<Byte>(c >> 8));
    }
    while (FData.size() % 4) FData.push_back(0);
    for (int d : run.Dx) I32(d);
    End();
    // The stock font is selected before handle 2 is deleted, so a selected object is never
    // deleted.
    Simple(EMR_SELECTOBJECT, kStockObject | 13);  // SYSTEM_FONT
    Simple(EMR_DELETEOBJECT, 2);
    // Undoes the save made by SaveAndClip; -1 restores the latest level.
    if (run.Clipped) Simple(EMR_RESTOREDC, static_cast<std::uint32_t>(-1));
}

void TEmfWriter::SaveAndClip(std::span<const TRect> clip) {
    Begin(EMR_SAVEDC);
    End();
    // RGN_COPY, the only mode the player applies. The clip holds until the matching EMR_RESTOREDC.
    Begin(EMR_EXTSELECTCLIPRGN);
    U32(static_cast<std::uint32_t>(32 + clip.size() * 16));
    U32(RGN_COPY);
    RegionData(clip);
    End();
}

void TEmfWriter::FrameRect(const TRect& r, std::uint32_t colour, std::span<const TRect> clip) {
    if (r.IsEmpty()) return;
    const bool clipped = !clip.empty();
    if (clipped) SaveAndClip(clip);
    Begin(EMR_CREATEPEN);
    U32(1);
    U32(PS_SOLID);
    // The player keeps pens of width 1 at one pixel at any scale.
    I32(1);  // one pixel wide, however the picture is scaled
    I32(0);
    U32((colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16);
    End();
    Simple(EMR_SELECTOBJECT, 1);
    // With the null brush selected, the rectangle is only outlined.
    Simple(EMR_SELECTOBJECT, kStockObject | 5);  // NULL_BRUSH
    // The corners as Rectangle takes them: right and bottom outside.
    Begin(EMR_RECTANGLE);
    for (int v : {r.Left, r.Top, r.Right, r.Bottom}) I32(v);
    End();
    // The stock pen and brush are selected back before pen handle 1 is deleted.
    Simple(EMR_SELECTOBJECT, kStockObject | 7);  // BLACK_PEN
    Simple(EMR_SELECTOBJECT, kStockObject);      // WHITE_BRUSH
    Simple(EMR_DELETEOBJECT, 1);
    if (clipped) Simple(EMR_RESTOREDC, static_cast<std::uint32_t>(-1));
}

void TEmfWriter::SetReference(TSize devicePixels, TSize millimetres, const TRect& frame) {
    FHasReference = true;
    // Values are held to at least 1, so the header always passes the reader's check for positive
    // sizes.
    FDevice = TSize{std::max(devicePixels.cx, 1), std::max(devicePixels.cy, 1)};
    FMillimeters = TSize{std::max(millimetres.cx, 1), std::max(millimetres.cy, 1)};
    FFrame = frame;
}

std::vector<Byte> TEmfWriter::Finish() {
    Begin(EMR_EOF);
    U32(0);
    // An empty palette: count 0 and offset 16, then the record's own size, 20, as its last field.
    U32(16);
    U32(20);
    End();
    const auto put = [&](size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) FData[o + i] = static_cast<Byte>(v >> (8 * i));
    };
    const std::uint32_t chars =
        static_cast<std::uint32_t>(FData[60] | FData[61] << 8 | FData[62] << 16 | FData[63] << 24);
    const std::uint32_t size = static_cast<std::uint32_t>(kHeaderSize + (chars * 2 + 3) / 4 * 4);
    if (!FHasReference) {
        FDevice = TSize{ScreenWidth, ScreenHeight};
        FMillimeters = TSize{static_cast<int>(std::lround(ScreenWidth * 25.4 / ScreenPixelsPerInch)),
                             static_cast<int>(std::lround(ScreenHeight * 25.4 / ScreenPixelsPerInch))};
        // Without a reference, the frame is in hundredths of a millimetre at the screen's 96 dpi:
        // 96 pixels give 2540.
        FFrame = TRect{0, 0, static_cast<int>(std::lround(FWidth * 2540.0 / ScreenPixelsPerInch)),
                       static_cast<int>(std::lround(FHeight * 2540.0 / ScreenPixelsPerInch))};
    }
    put(0, EMR_HEADER);
    put(4, size);
    const TRect bounds{0, 0, std::max(FWidth - 1, 0), std::max(FHeight - 1, 0)};  // inclusive
    const std::int32_t head[] = {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom,
                                 FFrame.Left, FFrame.Top, FFrame.Right, FFrame.Bottom};
    for (int i = 0; i < 8; ++i) put(8 + 4 * i, static_cast<std::uint32_t>(head[i]));
    put(40, EMF_SIGNATURE);
    put(44, 0x10000);
    put(48, static_cast<std::uint32_t>(FData.size()));
    put(52, FRecords);
    // Handle slots 0, 1 and 2, so every index the records use is below the count.
    put(56, 3);  // handles: index 0 and the two the records use
    put(68, 0);
    put(72, static_cast<std::uint32_t>(FDevice.cx));
    put(76, static_cast<std::uint32_t>(FDevice.cy));
    put(80, static_cast<std::uint32_t>(FMillimeters.cx));
    put(84, static_cast<std::uint32_t>(FMillimeters.cy));
    // Micrometres from the device's own pixel pitch where the millimetres are
    // whole numbers of the screen's; a printer's are its millimetres exactly.
    const double umX = FHasReference ? FMillimeters.cx * 1000.0 : FDevice.cx * 25400.0 / ScreenPixelsPerInch;
    const double umY = FHasReference ? FMillimeters.cy * 1000.0 : FDevice.cy * 25400.0 / ScreenPixelsPerInch;
    put(100, static_cast<std::uint32_t>(std::lround(umX)));
    put(104, static_cast<std::uint32_t>(std::lround(umY)));
    // Moves the bytes out, so Finish is meant to be called once, after every record.
    return std::move(FData);
}

// Every refusal by the header reader ends here, as an EInvalidGraphic.
void InvalidMetafile() { throw EInvalidGraphic("Invalid metafile"); }

}  // namespace kiv
