// Cursor handles: the standard shapes and cursors made from masks, kept in a
// table so a destroyed or made-up handle is recognised and ignored.
#include "platform/windows/Cursors.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/windows/WindowsInternal.h"

namespace kiv {

namespace {

// Cursors maps every live handle to its description. Standard maps each standard id to its single
// shared handle, made on the first LoadCursor for that id. Next is the number the next handle
// gets.
struct CursorTable {
    std::map<HCURSOR, TCursorInfo> Cursors;
    std::map<TStdCursor, HCURSOR> Standard;
    // Handles are made-up numbers that start here and grow by 4 with each new cursor. A destroyed
    // handle's number is not handed out again, so later calls find it missing from Cursors and
    // ignore it.
    std::uintptr_t Next = 0x20000;
};

// A function-local static is built on first use and shared by every function in this file.
CursorTable& table() {
    static CursorTable t;
    return t;
}

// ---- The standard shapes ----

// A 32 x 32 shape as filled rectangles (left, top, right, bottom) and its hot spot.
struct StdShape {
    TPoint HotSpot;
    std::vector<TRect> Parts;
};

// The arrow: a wedge 11 pixels wide at its widest and a tail below it.
void addArrow(StdShape& s, int dx = 0) {
    // Row y of the wedge is min(y + 1, 11) pixels wide, starting at dx: row 0 has 1 pixel, row 9
    // has 10, and rows 10 to 15 have 11. The tail is 3 pixels wide (x 5 to 7) on rows 16 to 20,
    // since right and bottom are exclusive in the fill loop.
    for (int y = 0; y < 16; ++y) s.Parts.push_back(Rect(dx, y, dx + std::min(y + 1, 11), y + 1));
    s.Parts.push_back(Rect(dx + 5, 16, dx + 8, 21));
}

StdShape standardShape(TStdCursor id) {
    StdShape s;
    // Shapes without a tip keep the centre as their hot spot; the pointing shapes below move it to
    // their tip.
    s.HotSpot = TPoint{16, 16};
    switch (id) {
        case TStdCursor::Arrow:
            s.HotSpot = TPoint{0, 0};
            addArrow(s);
            break;
        case TStdCursor::AppStarting:
            s.HotSpot = TPoint{0, 0};
            addArrow(s);
            s.Parts.push_back(Rect(12, 14, 20, 25));  // the small hourglass
            break;
        case TStdCursor::Help:
            s.HotSpot = TPoint{0, 0};
            addArrow(s);
            s.Parts.push_back(Rect(13, 10, 20, 12));  // the question mark
            s.Parts.push_back(Rect(18, 12, 20, 16));
            s.Parts.push_back(Rect(15, 16, 18, 19));
            s.Parts.push_back(Rect(15, 21, 18, 23));
            break;
        case TStdCursor::IBeam:
            s.Parts = {Rect(12, 8, 21, 9), Rect(16, 8, 17, 25), Rect(12, 24, 21, 25)};
            break;
        case TStdCursor::Wait:
            s.Parts = {Rect(8, 4, 24, 6), Rect(10, 6, 22, 14), Rect(14, 14, 18, 18), Rect(10, 18, 22, 26),
                       Rect(8, 26, 24, 28)};
            break;
        case TStdCursor::Cross:
            s.HotSpot = TPoint{15, 15};
            s.Parts = {Rect(15, 5, 16, 26), Rect(5, 15, 26, 16)};
            break;
        case TStdCursor::UpArrow:
            s.HotSpot = TPoint{16, 0};
            for (int y = 0; y < 8; ++y) s.Parts.push_back(Rect(16 - y, y, 17 + y, y + 1));
            s.Parts.push_back(Rect(14, 8, 19, 23));
            break;
        case TStdCursor::SizeNS:
            s.Parts = {Rect(12, 6, 21, 9), Rect(15, 9, 18, 24), Rect(12, 24, 21, 27)};
            break;
        case TStdCursor::SizeWE:
            s.Parts = {Rect(6, 12, 9, 21), Rect(9, 15, 24, 18), Rect(24, 12, 27, 21)};
            break;
        case TStdCursor::SizeNWSE:
        case TStdCursor::SizeNESW:
            // Both diagonals cover rows 7 to 24 with strokes 2 pixels wide. For SizeNWSE, x runs
            // from 7 up to 24, going down to the right; for SizeNESW it runs from 24 down to 7. At
            // i = 0 the stroke sits at x 7 or x 24 on row 7.
            for (int i = 0; i < 18; ++i) {
                const int x = id == TStdCursor::SizeNWSE ? 7 + i : 24 - i;
                s.Parts.push_back(Rect(x, 7 + i, x + 2, 8 + i));
            }
            break;
        case TStdCursor::SizeAll:
            s.Parts = {Rect(15, 4, 18, 29),  Rect(4, 15, 29, 18), Rect(13, 4, 20, 6),
                       Rect(13, 27, 20, 29), Rect(4, 13, 6, 20),  Rect(27, 13, 29, 20)};
            break;
        case TStdCursor::No:
            s.Parts = {Rect(11, 6, 22, 8),   Rect(8, 8, 25, 11),   Rect(6, 11, 11, 22),
                       Rect(22, 11, 27, 22), Rect(8, 22, 25, 25),  Rect(11, 25, 22, 27),
                       Rect(11, 11, 14, 14), Rect(14, 14, 19, 19), Rect(19, 19, 22, 22)};
            break;
        case TStdCursor::Hand:
            s.HotSpot = TPoint{6, 0};
            s.Parts = {Rect(5, 0, 9, 12), Rect(9, 8, 19, 12), Rect(3, 12, 19, 20), Rect(5, 20, 17, 23)};
            break;
    }
    return s;
}

// The masks of a standard shape, laid out as CreateCursor takes them.
void fillStandardMasks(TCursorInfo& info) {
    // Only AND bits are cleared and XOR stays 0, so each pixel of a part is black and the rest
    // leaves the screen. Parts are clipped to 0..31. Pixel x lies in byte x / 8 under the bit 0x80
    // >> (x % 8): x = 10 clears 0x20 of byte 1. Four bytes give exactly 32 bits, already a
    // multiple of 16.
    const StdShape shape = standardShape(info.Shape);
    info.Width = info.Height = 32;
    info.HotSpot = shape.HotSpot;
    const size_t rowBytes = 4;
    info.AndMask.assign(rowBytes * 32, 0xFF);
    info.XorMask.assign(rowBytes * 32, 0x00);
    for (const TRect& r : shape.Parts)
        for (int y = std::max(0, r.Top); y < std::min(32, r.Bottom); ++y)
            for (int x = std::max(0, r.Left); x < std::min(32, r.Right); ++x)
                info.AndMask[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] &=
                    static_cast<Byte>(~(0x80 >> (x % 8)));
}

HCURSOR newCursor(TCursorInfo info) {
    auto& t = table();
    auto h = reinterpret_cast<HCURSOR>(t.Next);
    t.Next += 4;
    t.Cursors.emplace(h, std::move(info));
    return h;
}

}  // namespace

// Every non-null instance gives nullptr. Each id gets its masks built once; later calls answer the
// same handle, which DestroyCursor refuses to remove.
HCURSOR LoadCursor(HINSTANCE instance, TStdCursor id) {
    if (instance) return nullptr;
    auto& t = table();
    auto it = t.Standard.find(id);
    if (it != t.Standard.end()) return it->second;
    TCursorInfo info;
    info.Standard = true;
    info.Shape = id;
    fillStandardMasks(info);
    const HCURSOR h = newCursor(std::move(info));
    t.Standard.emplace(id, h);
    return h;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const Byte* andMask,
                     const Byte* xorMask) {
    if (width < 1 || height < 1 || width > 256 || height > 256 || !andMask || !xorMask) return nullptr;
    // Rows round up to whole 16-bit words: width 20 gives (35 / 16) * 2 = 4 bytes. The caller must
    // supply size bytes in each mask, because that many are copied.
    const size_t rowBytes = static_cast<size_t>((width + 15) / 16 * 2);
    const size_t size = rowBytes * static_cast<size_t>(height);
    TCursorInfo info;
    info.Width = width;
    info.Height = height;
    info.HotSpot = TPoint{xHotSpot, yHotSpot};
    info.AndMask.assign(andMask, andMask + size);
    info.XorMask.assign(xorMask, xorMask + size);
    return newCursor(std::move(info));
}

bool DestroyCursor(HCURSOR cursor) {
    auto& t = table();
    auto it = t.Cursors.find(cursor);
    if (it == t.Cursors.end() || it->second.Standard) return false;  // shared cursors stay
    // The shown cursor is cleared first so that GetCursor never answers a handle that has left the
    // table.
    if (detail::State().Cursor == cursor) detail::State().Cursor = nullptr;
    t.Cursors.erase(it);
    return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& st = detail::State();
    const HCURSOR old = st.Cursor;
    // nullptr is accepted and hides the cursor; an unknown handle leaves the shown cursor
    // unchanged. Either way the answer is the cursor shown before the call.
    if (cursor && !table().Cursors.count(cursor)) return old;
    st.Cursor = cursor;
    return old;
}

HCURSOR GetCursor() { return detail::State().Cursor; }

bool GetCursorDetails(HCURSOR cursor, TCursorInfo& info) {
    auto& t = table();
    auto it = t.Cursors.find(cursor);
    if (it == t.Cursors.end()) return false;
    info = it->second;
    return true;
}

bool GetIconInfo(HCURSOR cursor, ICONINFO& info) {
    TCursorInfo c;
    if (!GetCursorDetails(cursor, c)) return false;
    info = ICONINFO{};
    // A negative hot spot coordinate becomes 0 instead of wrapping to a huge DWORD.
    info.xHotspot = static_cast<DWORD>(std::max(0, c.HotSpot.X));
    info.yHotspot = static_cast<DWORD>(std::max(0, c.HotSpot.Y));
    info.MaskWidth = c.Width;
    info.MaskHeight = 2 * c.Height;
    // The source rows use 16-bit padding and the output rows use 32-bit padding. Width 8 gives
    // fromRow 2 and toRow 4, so each output row has two padding bytes; width 20 gives 4 and 4.
    const size_t fromRow = static_cast<size_t>((c.Width + 15) / 16 * 2);
    const size_t toRow = static_cast<size_t>((c.Width + 31) / 32 * 4);
    info.MaskBits.assign(toRow * static_cast<size_t>(info.MaskHeight), 0);
    // Row y of the double-height mask (top-down) from the AND mask, then the XOR mask.
    for (int y = 0; y < info.MaskHeight; ++y) {
        const std::vector<Byte>& mask = y < c.Height ? c.AndMask : c.XorMask;
        const size_t from = static_cast<size_t>(y % c.Height) * fromRow;
        // Output is bottom row first. Source row y goes to output row MaskHeight - 1 - y, so the
        // XOR mask fills the first Height output rows and the AND mask the rest. With Height 32, y
        // 0 lands on row 63 and y 32 (the XOR top row) lands on row 31.
        Byte* to = info.MaskBits.data() + static_cast<size_t>(info.MaskHeight - 1 - y) * toRow;
        // Copying stops at the mask's end, so a short mask leaves zero bytes. XOR padding also
        // stays zero.
        for (size_t b = 0; b < fromRow && from + b < mask.size(); ++b) to[b] = mask[from + b];
        // The padding of an AND row keeps the screen, as the bits inside do.
        if (y < c.Height)
            for (size_t b = fromRow; b < toRow; ++b) to[b] = 0xFF;
    }
    return true;
}

}  // namespace kiv
