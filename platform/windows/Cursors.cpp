// Cursor handles: the standard shapes and cursors made from masks, kept in a
// table so a destroyed or made-up handle is recognised and ignored.
#include "platform/windows/Cursors.h"

#include <map>
#include <memory>

#include "platform/windows/WindowsInternal.h"

namespace kiv {

namespace {

struct CursorTable {
    std::map<HCURSOR, TCursorInfo> Cursors;
    std::map<TStdCursor, HCURSOR> Standard;
    std::uintptr_t Next = 0x20000;
};

CursorTable& table() {
    static CursorTable t;
    return t;
}

HCURSOR newCursor(TCursorInfo info) {
    auto& t = table();
    auto h = reinterpret_cast<HCURSOR>(t.Next);
    t.Next += 4;
    t.Cursors.emplace(h, std::move(info));
    return h;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, TStdCursor id) {
    if (instance) return nullptr;
    auto& t = table();
    auto it = t.Standard.find(id);
    if (it != t.Standard.end()) return it->second;
    TCursorInfo info;
    info.Standard = true;
    info.Shape = id;
    const HCURSOR h = newCursor(std::move(info));
    t.Standard.emplace(id, h);
    return h;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const Byte* andMask,
                     const Byte* xorMask) {
    if (width < 1 || height < 1 || width > 256 || height > 256 || !andMask || !xorMask) return nullptr;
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
    if (detail::State().Cursor == cursor) detail::State().Cursor = nullptr;
    t.Cursors.erase(it);
    return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& st = detail::State();
    const HCURSOR old = st.Cursor;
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

}  // namespace kiv
