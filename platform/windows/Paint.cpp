// Painting: update regions, WM_PAINT, BeginPaint/EndPaint on the backing
// images, device contexts, scrolling window contents, and rendering a window
// with its frame and children.
//
// Each window's client area has its own backing image; a resize keeps the
// pixels that still fit and invalidates what became visible.  The image lies
// over a pixel buffer with room to spare: a resize within that room only
// makes a new image header over the same pixels (a row keeps its stride, so
// every pixel stays where it was) and whitens what the old size did not
// cover, so a window resized again and again costs no new image each time.  Rendering
// composes frame, client image and children in z-order, children clipped to
// their parent's client area, and each window to its region when it has one.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/graphics/Colors.h"
#include "platform/graphics/Text.h"
#include "platform/windows/WindowsInternal.h"

namespace kiv {

using namespace detail;

void SurfaceDeleter::operator()(cairo_surface_t* s) const {
    if (s) cairo_surface_destroy(s);
}

namespace {

bool isPaintable(const WindowRecord* r) {
    for (; r; r = r->IsChildWindow() ? Find(r->Parent) : nullptr) {
        if (!(r->Style & WS_VISIBLE) || !r->Redraw) return false;
    }
    return true;
}

TRect clientRect(const WindowRecord& rec) {
    const TRect c = ClientInWindow(rec);
    return Rect(0, 0, c.Width(), c.Height());
}

// ---- Backing images ----

// A pixel buffer shared by the image headers made over it; it goes with the
// last of them (a canvas may still hold an old header).
struct PixelBuffer {
    unsigned char* Data = nullptr;
    int Refs = 0;
};
const cairo_user_data_key_t kPixelBufferKey{};

void releasePixels(void* p) {
    auto* buffer = static_cast<PixelBuffer*>(p);
    if (--buffer->Refs > 0) return;
    std::free(buffer->Data);
    delete buffer;
}

SurfacePtr imageOver(PixelBuffer* buffer, int w, int h, int stride) {
    cairo_surface_t* s = cairo_image_surface_create_for_data(buffer->Data, CAIRO_FORMAT_RGB24, w, h, stride);
    ++buffer->Refs;
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kPixelBufferKey, buffer, releasePixels) != CAIRO_STATUS_SUCCESS) {
        releasePixels(buffer);
    }
    return SurfacePtr(s);
}

void whiten(cairo_surface_t* s, const TRect& r) {
    if (r.IsEmpty()) return;
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    if (!data) return;
    for (int y = r.Top; y < r.Bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride) + r.Left;
        std::fill_n(row, r.Width(), 0xFFFFFFFFu);
    }
}

// Gives the window a backing image of w x h: over the same buffer when it
// fits (and the buffer is not far too big), else over a new buffer with a
// quarter to spare each way once the window has been resized.  The old
// pixels stay; what the old image did not cover is white.
void resizeBacking(WindowRecord& rec, int w, int h) {
    cairo_surface_t* old = rec.Backing.get();
    const int oldW = old ? cairo_image_surface_get_width(old) : 0;
    const int oldH = old ? cairo_image_surface_get_height(old) : 0;
    auto* buffer =
        old ? static_cast<PixelBuffer*>(cairo_surface_get_user_data(old, &kPixelBufferKey)) : nullptr;
    const TSize cap = rec.BackingCapacity;
    const Int64 capArea = static_cast<Int64>(cap.cx) * cap.cy;
    const bool fits = buffer && w <= cap.cx && h <= cap.cy && capArea <= 4 * std::max<Int64>(1, Int64(w) * h);
    if (old) cairo_surface_flush(old);
    if (fits) {
        rec.Backing = imageOver(buffer, w, h, cairo_image_surface_get_stride(old));
    } else {
        const TSize fresh = old ? TSize{w + w / 4, h + h / 4} : TSize{w, h};
        const TSize room{std::max(1, fresh.cx), std::max(1, fresh.cy)};
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, room.cx);
        auto* pixels = new PixelBuffer;
        pixels->Data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(stride) * room.cy));
        if (!pixels->Data) {
            delete pixels;
            throw std::bad_alloc();
        }
        SurfacePtr image = imageOver(pixels, w, h, stride);
        if (old) {
            const unsigned char* from = cairo_image_surface_get_data(old);
            const int fromStride = cairo_image_surface_get_stride(old);
            const size_t bytes = static_cast<size_t>(std::min(oldW, w)) * 4;
            for (int y = 0; from && bytes && y < std::min(oldH, h); ++y)
                std::memcpy(pixels->Data + static_cast<size_t>(y) * stride,
                            from + static_cast<size_t>(y) * fromStride, bytes);
        }
        rec.Backing = std::move(image);
        rec.BackingCapacity = room;
    }
    cairo_surface_t* now = rec.Backing.get();
    whiten(now, Rect(std::min(oldW, w), 0, w, std::min(oldH, h)));
    whiten(now, Rect(0, std::min(oldH, h), w, h));
    cairo_surface_mark_dirty(now);
    // Canvases handed out keep drawing on the window.
    for (auto& dc : rec.DCs) dc->SetTarget(now);
    if (rec.PaintCanvas) {
        auto clip = rec.PaintCanvas->State().Clip;
        rec.PaintCanvas->SetTarget(now);
        rec.PaintCanvas->State().Clip = clip;
    }
}

// Copies a w x h block between RGB24 images, cut to both.
void copyPixels(cairo_surface_t* from, TPoint fromAt, cairo_surface_t* to, TPoint toAt, int w, int h) {
    if (!from || !to || from == to) return;
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const unsigned char* src = cairo_image_surface_get_data(from);
    unsigned char* dst = cairo_image_surface_get_data(to);
    if (!src || !dst) return;
    const int srcStride = cairo_image_surface_get_stride(from),
              dstStride = cairo_image_surface_get_stride(to);
    // Cut the block to what both images hold.
    const int left = std::max({0, -fromAt.X, -toAt.X});
    const int top = std::max({0, -fromAt.Y, -toAt.Y});
    const int right = std::min(
        {w, cairo_image_surface_get_width(from) - fromAt.X, cairo_image_surface_get_width(to) - toAt.X});
    const int bottom = std::min(
        {h, cairo_image_surface_get_height(from) - fromAt.Y, cairo_image_surface_get_height(to) - toAt.Y});
    if (right <= left || bottom <= top) return;
    for (int y = top; y < bottom; ++y) {
        std::memcpy(
            dst + static_cast<size_t>(toAt.Y + y) * dstStride + static_cast<size_t>(toAt.X + left) * 4,
            src + static_cast<size_t>(fromAt.Y + y) * srcStride + static_cast<size_t>(fromAt.X + left) * 4,
            static_cast<size_t>(right - left) * 4);
    }
    cairo_surface_mark_dirty(to);
}

void ensureBacking(WindowRecord& rec) {
    const TRect c = clientRect(rec);
    if (rec.Backing && cairo_image_surface_get_width(rec.Backing.get()) == c.Width() &&
        cairo_image_surface_get_height(rec.Backing.get()) == c.Height()) {
        return;
    }
    SyncBacking(rec, false);
    if (!rec.Backing) resizeBacking(rec, c.Width(), c.Height());
}

// ---- Drawing the frame ----

void setSource(cairo_t* cr, TColor color) {
    const std::uint32_t p = ColorToPixel(color);
    cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
}

void fill(cairo_t* cr, const TRect& r, TColor color) {
    if (r.IsEmpty()) return;
    setSource(cr, color);
    cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    cairo_fill(cr);
}

// One-pixel edge: top and left in `tl`, bottom and right in `br`.
void edge(cairo_t* cr, const TRect& r, TColor tl, TColor br) {
    if (r.IsEmpty()) return;
    fill(cr, Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), tl);
    fill(cr, Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), tl);
    fill(cr, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), br);
    fill(cr, Rect(r.Right - 1, r.Top, r.Right, r.Bottom), br);
}

TRect shrink(const TRect& r, int n) { return Rect(r.Left + n, r.Top + n, r.Right - n, r.Bottom - n); }
TRect offsetRect(const TRect& r, TPoint o) {
    return Rect(r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y);
}

// A raised button face (arrow buttons and thumbs).
void raisedBox(cairo_t* cr, const TRect& r) {
    fill(cr, r, clBtnFace);
    edge(cr, r, cl3DLight, cl3DDkShadow);
    edge(cr, shrink(r, 1), clBtnHighlight, clBtnShadow);
}

// The arrow glyph of a scroll-bar button: a small filled triangle.
void arrow(cairo_t* cr, const TRect& r, int direction, bool enabled) {
    const int cx = r.Left + r.Width() / 2;
    const int cy = r.Top + r.Height() / 2;
    const int size = std::max(1, std::min(r.Width(), r.Height()) / 4);
    setSource(cr, enabled ? clBtnText : clGrayText);
    for (int i = 0; i < size; ++i) {
        // direction 0 up, 1 down, 2 left, 3 right
        switch (direction) {
            case 0:
                cairo_rectangle(cr, cx - i, cy - size / 2 + i, 2 * i + 1, 1);
                break;
            case 1:
                cairo_rectangle(cr, cx - i, cy + size / 2 - i, 2 * i + 1, 1);
                break;
            case 2:
                cairo_rectangle(cr, cx - size / 2 + i, cy - i, 1, 2 * i + 1);
                break;
            default:
                cairo_rectangle(cr, cx + size / 2 - i, cy - i, 1, 2 * i + 1);
                break;
        }
    }
    cairo_fill(cr);
}

void paintScrollBar(cairo_t* cr, const WindowRecord& rec, int bar, TPoint o) {
    TScrollBarParts p;
    if (!GetScrollBarParts(rec.Handle, bar, p)) return;
    const ScrollBarState& s = bar == SB_VERT ? rec.VBar : rec.HBar;
    const bool enabled = s.MaxPos() > s.Min && s.DisabledArrows != ESB_DISABLE_BOTH;
    fill(cr, offsetRect(p.Bar, o), RGB(236, 233, 216));
    raisedBox(cr, offsetRect(p.LineUp, o));
    raisedBox(cr, offsetRect(p.LineDown, o));
    arrow(cr, offsetRect(p.LineUp, o), bar == SB_VERT ? 0 : 2,
          enabled && !(s.DisabledArrows & ESB_DISABLE_LTUP));
    arrow(cr, offsetRect(p.LineDown, o), bar == SB_VERT ? 1 : 3,
          enabled && !(s.DisabledArrows & ESB_DISABLE_RTDN));
    if (!p.Thumb.IsEmpty()) raisedBox(cr, offsetRect(p.Thumb, o));
}

// Width of the border outside the client edge and the caption.
int outerBorder(const WindowRecord& rec) {
    if (rec.Style & (WS_THICKFRAME | WS_DLGFRAME)) {
        return Frame(rec).Left - ((rec.ExStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
    }
    return (rec.Style & WS_BORDER) ? 1 : 0;
}

// The window's region placed at o on the target, or nothing when it has none.
std::optional<TRegionData> shapeAt(const WindowRecord& rec, TPoint o);

void paintCaption(cairo_t* cr, const WindowRecord& rec, TPoint o) {
    const FrameMetrics f = Frame(rec);
    if (!f.Caption) return;
    const TRect r = shrink(Bounds(o.X, o.Y, rec.Rect.Width(), rec.Rect.Height()), outerBorder(rec));
    if (r.IsEmpty()) return;
    const TColor captionColor = State().Active == rec.Handle ? clActiveCaption : clInactiveCaption;
    fill(cr, Rect(r.Left, r.Top, r.Right, r.Top + f.Caption - 1), captionColor);
    fill(cr, Rect(r.Left, r.Top + f.Caption - 1, r.Right, r.Top + f.Caption), clBtnFace);
    if (rec.Text.empty()) return;
    // The title, in bold caption text, clipped to the bar.
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    TCanvas canvas(target);
    TRect bar = Rect(r.Left + 4, r.Top, r.Right - 4, r.Top + f.Caption - 1);
    TRegionData clip(bar);
    if (const auto shape = shapeAt(rec, o)) clip = TRegionData::Intersect(clip, *shape);
    canvas.State().Clip = clip;
    canvas.GetFont()->SetName(u"Tahoma");
    canvas.GetFont()->SetStyle(fsBold);
    canvas.GetFont()->SetColor(clCaptionText);
    canvas.GetBrush()->SetStyle(bsClear);
    DrawText(&canvas, rec.Text, bar, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    cairo_surface_mark_dirty(target);
}

// Both scroll bars and (with `corner`) the square between them.
void paintBars(cairo_t* cr, const WindowRecord& rec, TPoint o, bool corner = true) {
    paintScrollBar(cr, rec, SB_VERT, o);
    paintScrollBar(cr, rec, SB_HORZ, o);
    if (!corner) return;
    const FrameMetrics f = Frame(rec);
    if (f.VBarWidth && f.HBarHeight) {
        const int w = rec.Rect.Width(), h = rec.Rect.Height();
        fill(cr,
             offsetRect(
                 Rect(w - f.Right - f.VBarWidth, h - f.Bottom - f.HBarHeight, w - f.Right, h - f.Bottom), o),
             clBtnFace);
    }
}

bool frameImageFits(const WindowRecord& rec) {
    return rec.FrameImage && cairo_image_surface_get_width(rec.FrameImage.get()) == rec.Rect.Width() &&
           cairo_image_surface_get_height(rec.FrameImage.get()) == rec.Rect.Height();
}

// The standard frame drawn on the frame image.
void paintStandardFrame(WindowRecord& rec) {
    cairo_t* cr = cairo_create(rec.FrameImage.get());
    PaintNonClient(cr, rec, TPoint{0, 0});
    cairo_destroy(cr);
    cairo_surface_flush(rec.FrameImage.get());
}

// A new frame image starts white with the standard frame; the window paints over it.
void makeFrameImage(WindowRecord& rec) {
    rec.FrameImage.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, rec.Rect.Width(), rec.Rect.Height()));
    whiten(rec.FrameImage.get(), Rect(0, 0, rec.Rect.Width(), rec.Rect.Height()));
    cairo_surface_mark_dirty(rec.FrameImage.get());
    paintStandardFrame(rec);
}

void composeInside(cairo_t* cr, const WindowRecord& rec, TPoint o);

// The window's region placed at o on the target, or nothing when it has none.
std::optional<TRegionData> shapeAt(const WindowRecord& rec, TPoint o) {
    if (!rec.Region) return std::nullopt;
    TRegionData shape = *rec.Region;
    shape.Offset(o.X, o.Y);
    return shape;
}

void compose(cairo_t* cr, const WindowRecord& rec, TPoint o) {
    // A window with a region gives only the pixels inside it; what lies
    // beneath stays.
    cairo_save(cr);
    if (const auto shape = shapeAt(rec, o)) {
        cairo_new_path(cr);
        for (const TRect& r : shape->RectList()) cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
        cairo_clip(cr);
    }
    composeInside(cr, rec, o);
    cairo_restore(cr);
}

void composeInside(cairo_t* cr, const WindowRecord& rec, TPoint o) {
    RenderNonClient(cr, rec, o);
    const TRect c = ClientInWindow(rec);
    const TRect onTarget = offsetRect(c, o);
    if (onTarget.IsEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, onTarget.Left, onTarget.Top, onTarget.Width(), onTarget.Height());
    cairo_clip(cr);
    if (rec.Backing) {
        cairo_surface_mark_dirty(rec.Backing.get());  // canvases write the pixels directly
        cairo_set_source_surface(cr, rec.Backing.get(), onTarget.Left, onTarget.Top);
        cairo_paint(cr);
    } else {
        fill(cr, onTarget, rec.Background == kNoBackground ? clWhite : static_cast<TColor>(rec.Background));
    }
    for (auto it = rec.Children.rbegin(); it != rec.Children.rend(); ++it) {
        const WindowRecord* child = Find(*it);
        if (!child || !(child->Style & WS_VISIBLE)) continue;
        compose(cr, *child, TPoint{onTarget.Left + child->Rect.Left, onTarget.Top + child->Rect.Top});
    }
    cairo_restore(cr);
}

void paintableFirst(const std::vector<HWND>& list, HWND& found) {
    for (HWND h : list) {
        if (found) return;
        auto* r = Find(h);
        if (!r || !(r->Style & WS_VISIBLE) || !r->Redraw) continue;
        if (NeedsPaint(*r)) {
            found = h;
            return;
        }
        paintableFirst(r->Children, found);
    }
}

// Where a window stands in a walk of the tree: its place among the
// top-level windows, then among its parent's children, down to it.  A
// parent's key is a prefix of its children's, so it sorts before them.
std::vector<int> treeOrderKey(const WindowRecord* r) {
    std::vector<int> key;
    auto& st = State();
    while (r) {
        const WindowRecord* parent = r->IsChildWindow() ? Find(r->Parent) : nullptr;
        const std::vector<HWND>& siblings = parent ? parent->Children : st.TopLevels;
        const auto at = std::find(siblings.begin(), siblings.end(), r->Handle);
        key.push_back(static_cast<int>(at - siblings.begin()));
        r = parent;
    }
    std::reverse(key.begin(), key.end());
    return key;
}

void sortPaintQueue() {
    auto& st = State();
    std::vector<std::pair<std::vector<int>, HWND>> keyed;
    keyed.reserve(st.PaintQueue.size());
    for (HWND h : st.PaintQueue) {
        WindowRecord* r = Find(h);
        if (!r || !r->PaintQueued) continue;  // destroyed, or listed twice under a reused handle
        if (!NeedsPaint(*r)) {
            r->PaintQueued = false;
            continue;
        }
        r->PaintQueued = false;  // set again below, once per window
        keyed.emplace_back(treeOrderKey(r), h);
    }
    std::sort(keyed.begin(), keyed.end());
    st.PaintQueue.clear();
    for (const auto& [key, h] : keyed) {
        Find(h)->PaintQueued = true;
        st.PaintQueue.push_back(h);
    }
    st.PaintQueueSorted = true;
}

// The first window of the queue that can paint now; windows painted
// meanwhile leave the queue, hidden ones stay until they show.
HWND firstQueuedPaint() {
    auto& st = State();
    if (!st.PaintQueueSorted) sortPaintQueue();
    auto& queue = st.PaintQueue;
    while (!queue.empty()) {
        WindowRecord* r = Find(queue.front());
        if (r && NeedsPaint(*r)) break;
        if (r) r->PaintQueued = false;
        queue.pop_front();
    }
    for (HWND h : queue) {
        const WindowRecord* r = Find(h);
        if (r && NeedsPaint(*r) && isPaintable(r)) return h;
    }
    return nullptr;
}

}  // namespace

namespace detail {

void SyncBacking(WindowRecord& rec, bool invalidateAll) {
    const TRect c = clientRect(rec);
    const TSize now{c.Width(), c.Height()};
    const TSize old = rec.ClientSize;
    rec.ClientSize = now;
    // What the old area did not cover becomes invalid; the update region never
    // reaches outside the client area.
    TRegionData exposed = TRegionData::Subtract(TRegionData(c), TRegionData(Rect(0, 0, old.cx, old.cy)));
    if (invalidateAll && !(now == old)) exposed = TRegionData(c);
    rec.Invalid = TRegionData::Intersect(TRegionData::Union(rec.Invalid, exposed), TRegionData(c));
    if (!exposed.IsEmpty()) rec.ErasePending = true;
    QueuePaint(rec);
    if (!rec.Backing) return;
    if (cairo_image_surface_get_width(rec.Backing.get()) == now.cx &&
        cairo_image_surface_get_height(rec.Backing.get()) == now.cy) {
        return;
    }
    resizeBacking(rec, now.cx, now.cy);
}

void QueuePaint(WindowRecord& rec) {
    if (rec.PaintQueued || !NeedsPaint(rec)) return;
    rec.PaintQueued = true;
    State().PaintQueue.push_back(rec.Handle);
    State().PaintQueueSorted = false;
}

void ValidateAll(WindowRecord& rec) {
    rec.Invalid = TRegionData();
    rec.ErasePending = false;
}

bool PaintPending(HWND filter, HWND& found) {
    found = nullptr;
    if (filter) {
        auto* r = Find(filter);
        if (!r || !isPaintable(r)) return false;
        if (NeedsPaint(*r)) {
            found = filter;
            return true;
        }
        paintableFirst(r->Children, found);
        return found != nullptr;
    }
    found = firstQueuedPaint();
    return found != nullptr;
}

void PaintNonClient(cairo_t* cr, const WindowRecord& rec, TPoint o) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const TRect whole = Bounds(o.X, o.Y, rec.Rect.Width(), rec.Rect.Height());
    if (whole.IsEmpty()) return;
    if (rec.Style & (WS_THICKFRAME | WS_DLGFRAME)) {
        fill(cr, whole, clBtnFace);
        edge(cr, whole, cl3DLight, cl3DDkShadow);
        edge(cr, shrink(whole, 1), clBtnHighlight, clBtnShadow);
    } else if (rec.Style & WS_BORDER) {
        edge(cr, whole, clWindowFrame, clWindowFrame);
    }
    paintCaption(cr, rec, o);
    if (rec.ExStyle & WS_EX_CLIENTEDGE) {
        TRect r = shrink(whole, outerBorder(rec));
        r.Top += Frame(rec).Caption;
        edge(cr, r, clBtnShadow, clBtnHighlight);
        edge(cr, shrink(r, 1), cl3DDkShadow, cl3DLight);
    }
    paintBars(cr, rec, o);
}

void RenderNonClient(cairo_t* cr, const WindowRecord& rec, TPoint o) {
    if (!frameImageFits(rec)) {
        PaintNonClient(cr, rec, o);
        return;
    }
    // The frame's own pixels, the client area left out; caption and bars on
    // top show the state they are in now.
    const TRect c = ClientInWindow(rec);
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, o.X, o.Y, rec.Rect.Width(), rec.Rect.Height());
    if (!c.IsEmpty()) cairo_rectangle(cr, o.X + c.Left, o.Y + c.Top, c.Width(), c.Height());
    cairo_clip(cr);
    cairo_surface_mark_dirty(rec.FrameImage.get());  // window DCs write the pixels directly
    cairo_set_source_surface(cr, rec.FrameImage.get(), o.X, o.Y);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    paintCaption(cr, rec, o);
    // The square between the bars never changes state: a window may paint it.
    paintBars(cr, rec, o, false);
}

void DefaultNcPaint(WindowRecord& rec) {
    // Without a frame image the standard frame is drawn when rendered.
    if (!rec.FrameImage) return;
    if (frameImageFits(rec)) {
        paintStandardFrame(rec);
    } else {
        makeFrameImage(rec);
    }
}

LRESULT DefaultPrint(HWND hwnd, HDC dc, LPARAM flags) {
    auto* rec = Find(hwnd);
    if (!rec || !dc || !dc->Surface()) return 0;
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
    const TPoint origin = dc->GetOrigin();
    const std::optional<TRegionData> savedClip = dc->State().Clip;
    // Narrows the canvas' clip to a rectangle in device pixels.
    auto clipTo = [&](const TRect& device) {
        TRegionData clip(device);
        if (savedClip) clip = TRegionData::Intersect(clip, *savedClip);
        dc->State().Clip = clip;
    };
    if (flags & PRF_NONCLIENT) {
        cairo_surface_t* target = dc->Surface();
        cairo_surface_flush(target);
        cairo_t* cr = cairo_create(target);
        if (savedClip) {
            for (const TRect& r : savedClip->RectList())
                cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
            cairo_clip(cr);
        }
        RenderNonClient(cr, *rec, origin);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(target);
    }
    rec = Find(hwnd);
    if (!rec) return 1;
    const TRect c = ClientInWindow(*rec);
    // The client's origin on the canvas: inside the frame when the frame is printed too.
    const TPoint clientOrigin =
        (flags & PRF_NONCLIENT) ? TPoint{origin.X + c.Left, origin.Y + c.Top} : origin;
    if (flags & PRF_CLIENT) {
        dc->SetOrigin(clientOrigin);
        clipTo(Bounds(clientOrigin.X, clientOrigin.Y, c.Width(), c.Height()));
        if (flags & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (IsWindow(hwnd)) SendMessage(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    }
    if ((flags & PRF_CHILDREN) && Find(hwnd)) {
        // Bottom of the z-order first, so the top child ends up on top.
        const std::vector<HWND> children = Find(hwnd)->Children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const WindowRecord* child = Find(*it);
            if (!child || !(child->Style & WS_VISIBLE)) continue;
            const TPoint at{clientOrigin.X + child->Rect.Left, clientOrigin.Y + child->Rect.Top};
            dc->SetOrigin(at);
            clipTo(TRegionData::Intersect(
                       TRegionData(Bounds(at.X, at.Y, child->Rect.Width(), child->Rect.Height())),
                       TRegionData(Bounds(clientOrigin.X, clientOrigin.Y, c.Width(), c.Height())))
                       .Bounds());
            SendMessage(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                        PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        }
    }
    if ((flags & PRF_OWNED) && Find(hwnd)) {
        const TPoint self = WindowOriginOnScreen(*Find(hwnd));
        const std::vector<HWND> tops = State().TopLevels;
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            const WindowRecord* owned = Find(*it);
            if (!owned || owned->Owner != hwnd || !(owned->Style & WS_VISIBLE)) continue;
            const TPoint at = WindowOriginOnScreen(*owned);
            dc->SetOrigin(TPoint{origin.X + at.X - self.X, origin.Y + at.Y - self.Y});
            dc->State().Clip = savedClip;
            SendMessage(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
        }
    }
    dc->SetOrigin(origin);
    dc->State().Clip = savedClip;
    return 1;
}

}  // namespace detail

// ---- Update regions ----

bool InvalidateRect(HWND hwnd, const TRect* rect, bool erase) {
    auto* rec = Find(hwnd);
    if (!rec) return false;
    const TRect c = clientRect(*rec);
    TRect area = rect ? *rect : c;
    area = Rect(std::max(area.Left, c.Left), std::max(area.Top, c.Top), std::min(area.Right, c.Right),
                std::min(area.Bottom, c.Bottom));
    if (area.IsEmpty()) return true;
    rec->Invalid = TRegionData::Union(rec->Invalid, TRegionData(area));
    if (erase) rec->ErasePending = true;
    QueuePaint(*rec);
    State().QueueSignal.notify_all();
    return true;
}

bool ValidateRect(HWND hwnd, const TRect* rect) {
    auto* rec = Find(hwnd);
    if (!rec) return false;
    if (!rect) {
        ValidateAll(*rec);
    } else {
        rec->Invalid = TRegionData::Subtract(rec->Invalid, TRegionData(*rect));
        if (rec->Invalid.IsEmpty()) rec->ErasePending = false;
    }
    return true;
}

bool GetUpdateRect(HWND hwnd, TRect& rect, bool) {
    auto* rec = Find(hwnd);
    if (!rec || rec->Invalid.IsEmpty()) {
        rect = TRect{};
        return false;
    }
    rect = rec->Invalid.Bounds();
    return true;
}

std::vector<TRect> GetUpdateRects(HWND hwnd) {
    auto* rec = Find(hwnd);
    return rec ? rec->Invalid.Rects() : std::vector<TRect>{};
}

bool IsWindowPaintable(HWND hwnd) {
    auto* rec = Find(hwnd);
    return rec && isPaintable(rec);
}

bool UpdateFrame(HWND hwnd) {
    auto* rec = Find(hwnd);
    if (!rec) return false;
    if (!rec->FrameInvalid || !isPaintable(rec)) return true;
    rec->FrameInvalid = false;
    if (HasNonClientArea(*rec)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    return true;
}

bool UpdateWindow(HWND hwnd) {
    auto* rec = Find(hwnd);
    if (!rec) return false;
    UpdateFrame(hwnd);
    rec = Find(hwnd);
    if (!rec) return false;
    if (rec->Invalid.IsEmpty() || !isPaintable(rec)) return true;
    // Validated even when the procedure raises before it paints: the loop
    // would otherwise ask it again and again.
    ChangeErrors errors;
    errors.Run([hwnd] { SendMessage(hwnd, WM_PAINT, 0, 0); });
    if (auto* r = Find(hwnd)) ValidateAll(*r);
    errors.Finish();
    return true;
}

bool RedrawWindow(HWND hwnd, const TRect* rect, UINT flags) {
    if (!IsWindow(hwnd)) return false;
    if (flags & RDW_INVALIDATE) {
        InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
        if (flags & RDW_FRAME) InvalidateFrame(*Find(hwnd));
    }
    if (flags & RDW_VALIDATE) {
        ValidateRect(hwnd, rect);
        if (flags & RDW_FRAME) Find(hwnd)->FrameInvalid = false;
    }
    if ((flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN)) {
        for (HWND child : GetChildWindows(hwnd)) RedrawWindow(child, nullptr, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
    return true;
}

// ---- Painting ----

HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps) {
    ps = PAINTSTRUCT{};
    // A frame that waits is painted first, as the system does.
    if (!UpdateFrame(hwnd)) return nullptr;
    auto* rec = Find(hwnd);
    if (!rec) return nullptr;
    ensureBacking(*rec);
    CaretBeforePaint(hwnd);
    const TRegionData region = TRegionData::Intersect(rec->Invalid, TRegionData(clientRect(*rec)));
    const bool erase = rec->ErasePending;
    ValidateAll(*rec);
    if (!rec->PaintCanvas) rec->PaintCanvas = std::make_unique<TCanvas>(rec->Backing.get());
    TCanvas* dc = rec->PaintCanvas.get();
    dc->SetTarget(rec->Backing.get());
    dc->State().Clip = region;
    ps.hdc = dc;
    ps.rcPaint = region.Bounds();
    if (erase) ps.fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return IsWindow(hwnd) ? dc : nullptr;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT&) {
    auto* rec = Find(hwnd);
    if (!rec) return false;
    rec->PaintCanvas.reset();
    CaretAfterPaint(hwnd);
    return true;
}

HDC GetDC(HWND hwnd) {
    auto* rec = Find(hwnd);
    if (!rec) return nullptr;
    ensureBacking(*rec);
    rec->DCs.push_back(std::make_unique<TCanvas>(rec->Backing.get()));
    return rec->DCs.back().get();
}

HDC GetWindowDC(HWND hwnd) {
    auto* rec = Find(hwnd);
    if (!rec) return nullptr;
    ensureBacking(*rec);
    if (!frameImageFits(*rec)) makeFrameImage(*rec);
    // The client part shows the client's pixels as they are now, so that
    // drawing across it and handing the canvas back keeps what was there.
    if (rec->WindowDCs.empty()) {
        const TRect c = ClientInWindow(*rec);
        copyPixels(rec->Backing.get(), TPoint{0, 0}, rec->FrameImage.get(), TPoint{c.Left, c.Top}, c.Width(),
                   c.Height());
    }
    rec->WindowDCs.push_back(std::make_unique<TCanvas>(rec->FrameImage.get()));
    return rec->WindowDCs.back().get();
}

int ReleaseDC(HWND hwnd, HDC dc) {
    auto* rec = Find(hwnd);
    if (!rec) return 0;
    auto it = std::find_if(rec->DCs.begin(), rec->DCs.end(), [dc](const auto& p) { return p.get() == dc; });
    if (it != rec->DCs.end()) {
        rec->DCs.erase(it);
        return 1;
    }
    auto wit = std::find_if(rec->WindowDCs.begin(), rec->WindowDCs.end(),
                            [dc](const auto& p) { return p.get() == dc; });
    if (wit == rec->WindowDCs.end()) return 0;
    // What the canvas drew on the client part goes to the client's pixels
    // (the canvas may hold an image the window has since replaced).
    if (cairo_surface_t* drawn = (*wit)->Surface(); drawn && rec->Backing) {
        const TRect c = ClientInWindow(*rec);
        copyPixels(drawn, TPoint{c.Left, c.Top}, rec->Backing.get(), TPoint{0, 0}, c.Width(), c.Height());
    }
    rec->WindowDCs.erase(wit);
    return 1;
}

cairo_surface_t* GetBackingSurface(HWND hwnd) {
    auto* rec = Find(hwnd);
    if (!rec) return nullptr;
    ensureBacking(*rec);
    return rec->Backing.get();
}

// ---- Scrolling window contents ----

int ScrollWindowEx(HWND hwnd, int dx, int dy, const TRect* scroll, const TRect* clip, TRect* update,
                   UINT flags) {
    auto* rec = Find(hwnd);
    if (update) *update = TRect{};
    if (!rec) return RGN_ERROR;
    ensureBacking(*rec);
    const TRegionData client(clientRect(*rec));
    const TRegionData src = scroll ? TRegionData::Intersect(TRegionData(*scroll), client) : client;
    const TRegionData clipRgn = clip ? TRegionData::Intersect(TRegionData(*clip), client) : client;
    const TRegionData area = TRegionData::Intersect(src, clipRgn);
    TRegionData moved = src;
    moved.Offset(dx, dy);
    const TRegionData dest = TRegionData::Intersect(moved, area);

    if (!dest.IsEmpty() && (dx || dy)) {
        CaretBeforePaint(hwnd);
        cairo_surface_t* backing = rec->Backing.get();
        cairo_surface_mark_dirty(backing);
        const int w = cairo_image_surface_get_width(backing), h = cairo_image_surface_get_height(backing);
        SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
        cairo_t* cc = cairo_create(copy.get());
        cairo_set_source_surface(cc, backing, 0, 0);
        cairo_paint(cc);
        cairo_destroy(cc);
        cairo_t* cr = cairo_create(backing);
        for (const TRect& r : dest.RectList()) cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, copy.get(), dx, dy);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(backing);
        CaretAfterPaint(hwnd);
    }

    // The pending update region inside the scrolled area moves with the pixels.
    TRegionData inside = TRegionData::Intersect(rec->Invalid, area);
    inside.Offset(dx, dy);
    rec->Invalid =
        TRegionData::Union(TRegionData::Subtract(rec->Invalid, area), TRegionData::Intersect(inside, area));

    const TRegionData uncovered = TRegionData::Subtract(area, dest);
    if (flags & SW_INVALIDATE) {
        rec->Invalid = TRegionData::Union(rec->Invalid, uncovered);
        if (flags & SW_ERASE) rec->ErasePending = true;
    }
    QueuePaint(*rec);
    if (update) *update = uncovered.Bounds();

    if (flags & SW_SCROLLCHILDREN) {
        const TRect srcBox = src.Bounds();
        for (HWND child : std::vector<HWND>(rec->Children)) {
            auto* cr = Find(child);
            if (!cr) continue;
            const TRect r = cr->Rect;
            const bool touches =
                !scroll || !TRegionData::Intersect(TRegionData(r), TRegionData(srcBox)).IsEmpty();
            if (touches) {
                SetWindowPos(child, nullptr, r.Left + dx, r.Top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
        }
    }
    return RegionKind(uncovered);
}

bool ScrollWindow(HWND hwnd, int dx, int dy, const TRect* scroll, const TRect* clip) {
    const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : SW_SCROLLCHILDREN);
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, flags) != RGN_ERROR;
}

// ---- Rendering ----

SurfacePtr RenderWindow(HWND hwnd) {
    auto* rec = Find(hwnd);
    if (!rec) return nullptr;
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, rec->Rect.Width(), rec->Rect.Height()));
    cairo_t* cr = cairo_create(out.get());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    compose(cr, *rec, TPoint{0, 0});
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

bool SaveWindowToPng(HWND hwnd, const std::string& path) {
    SurfacePtr s = RenderWindow(hwnd);
    return s && cairo_surface_write_to_png(s.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void PaintWindowTo(HWND hwnd, TCanvas& canvas, int x, int y) {
    SurfacePtr s = RenderWindow(hwnd);
    if (!s) return;
    cairo_t* cr = canvas.NewCairoContext();
    if (!cr) return;
    cairo_set_source_surface(cr, s.get(), x, y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.Surface());
}

std::uint32_t RenderedPixel(HWND hwnd, int x, int y) {
    SurfacePtr s = RenderWindow(hwnd);
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s.get()) ||
        y >= cairo_image_surface_get_height(s.get())) {
        return 0xFFFFFFFFu;
    }
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0x00FFFFFFu;
}

// ---- The screen ----

namespace {

// The visible top-level windows in drawing order, bottom first.  A window
// whose owner is visible and drawn later waits for it and follows it, with
// the windows it owns in turn, keeping their own order among themselves.
std::vector<const WindowRecord*> screenDrawingOrder() {
    const std::vector<HWND>& tops = State().TopLevels;  // top first
    std::vector<const WindowRecord*> visible;
    visible.reserve(tops.size());
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const WindowRecord* rec = Find(*it);
        if (rec && (rec->Style & WS_VISIBLE)) visible.push_back(rec);
    }
    auto ownerOf = [&visible](const WindowRecord* rec) -> const WindowRecord* {
        if (!rec->Owner) return nullptr;
        const HWND root = GetAncestor(rec->Owner, GA_ROOT);
        for (const WindowRecord* v : visible) {
            if (v->Handle == root && v != rec) return v;
        }
        return nullptr;
    };
    std::vector<const WindowRecord*> order;
    order.reserve(visible.size());
    auto isDrawn = [&order](const WindowRecord* rec) {
        return std::find(order.begin(), order.end(), rec) != order.end();
    };
    std::vector<std::pair<const WindowRecord*, const WindowRecord*>> waiting;  // (owner, owned)
    // Draws a window, then what waited for it; a window is drawn once, so an
    // ownership loop cannot recur.
    auto draw = [&](auto& self, const WindowRecord* rec) -> void {
        if (isDrawn(rec)) return;
        order.push_back(rec);
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].first == rec) self(self, waiting[i].second);
        }
    };
    for (const WindowRecord* rec : visible) {
        const WindowRecord* owner = ownerOf(rec);
        if (owner && !isDrawn(owner)) {
            waiting.emplace_back(owner, rec);
        } else {
            draw(draw, rec);
        }
    }
    // Windows owning each other in a loop wait for nobody that comes.
    for (const auto& w : waiting) draw(draw, w.second);
    return order;
}

}  // namespace

SurfacePtr RenderScreen(const TRect& area) {
    if (area.IsEmpty()) return nullptr;
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.Width(), area.Height()));
    if (cairo_surface_status(out.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_t* cr = cairo_create(out.get());
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    fill(cr, Rect(0, 0, area.Width(), area.Height()), clBackground);
    for (const WindowRecord* rec : screenDrawingOrder()) {
        const TPoint at = WindowOriginOnScreen(*rec);
        const TRect onTarget =
            Bounds(at.X - area.Left, at.Y - area.Top, rec->Rect.Width(), rec->Rect.Height());
        if (onTarget.Right <= 0 || onTarget.Bottom <= 0 || onTarget.Left >= area.Width() ||
            onTarget.Top >= area.Height()) {
            continue;
        }
        compose(cr, *rec, TPoint{onTarget.Left, onTarget.Top});
    }
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

void PaintScreenTo(TCanvas& canvas, const TRect& area) {
    SurfacePtr s = RenderScreen(area);
    if (!s) return;
    cairo_t* cr = canvas.NewCairoContext();
    if (!cr) return;
    cairo_set_source_surface(cr, s.get(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas.Surface());
}

bool SaveScreenToPng(const std::string& path) { return SaveScreenToPng(path, GetScreenRect()); }

bool SaveScreenToPng(const std::string& path, const TRect& area) {
    SurfacePtr s = RenderScreen(area);
    return s && cairo_surface_write_to_png(s.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace kiv
