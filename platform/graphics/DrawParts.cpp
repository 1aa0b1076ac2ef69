// The drawn standard parts in the classic look: 3-D edges, check boxes,
// radio buttons, push buttons, scroll arrows and the focus frame.  Everything
// is drawn with solid fills of single pixels rows and columns, so the parts
// are exact at every size and need no pen state of the canvas.
#include "platform/graphics/DrawParts.h"

#include <algorithm>
#include <cmath>

namespace kiv {

namespace {

// Fills r (logical coordinates) with a colour, ignoring the canvas brush.
void Fill(HDC dc, const TRect& r, TColor color) {
    if (r.IsEmpty()) return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, r, brush);
    DeleteObject(brush);
}

void Dot(HDC dc, int x, int y, TColor color) { Fill(dc, TRect{x, y, x + 1, y + 1}, color); }

// One ring of an edge: top and left in `topLeft`, bottom and right in
// `bottomRight` (which owns the bottom-left and top-right corners).
void EdgeRing(HDC dc, const TRect& r, unsigned sides, TColor topLeft, TColor bottomRight) {
    if (r.IsEmpty()) return;
    if (sides & BF_TOP) Fill(dc, TRect{r.Left, r.Top, r.Right - 1, r.Top + 1}, topLeft);
    if (sides & BF_LEFT) Fill(dc, TRect{r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topLeft);
    if (sides & BF_BOTTOM) Fill(dc, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
    if (sides & BF_RIGHT) Fill(dc, TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

TRect Shrunk(const TRect& r, unsigned sides) {
    return TRect{r.Left + ((sides & BF_LEFT) ? 1 : 0), r.Top + ((sides & BF_TOP) ? 1 : 0),
                 r.Right - ((sides & BF_RIGHT) ? 1 : 0), r.Bottom - ((sides & BF_BOTTOM) ? 1 : 0)};
}

// The classic check mark, 7 x 7 pixels, drawn with its top-left at (x, y).
void CheckMark(HDC dc, int x, int y, TColor color) {
    static constexpr const char* kRows[7] = {"......#", ".....##", "#...###", "##.###.",
                                             "#####..", ".###...", "..#...."};
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (kRows[row][col] == '#') Dot(dc, x + col, y + row, color);
}

bool CheckBox(HDC dc, const TRect& r, unsigned state) {
    const int size = std::min(r.Width(), r.Height());
    if (size <= 0) return false;
    const TRect box{r.Left, r.Top, r.Left + size, r.Top + size};
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const bool threeState = (state & DFCS_BUTTON3STATE) != 0;
    const bool checked = (state & DFCS_CHECKED) != 0;
    TRect inner = box;
    if (state & (DFCS_FLAT | DFCS_MONO)) {
        EdgeRing(dc, inner, BF_RECT, clBtnShadow, clBtnShadow);
        inner = Shrunk(inner, BF_RECT);
    } else {
        DrawEdge(dc, inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }
    // The face is white, or the button face while pushed, inactive or in the
    // third (indeterminate) state.
    const bool grayFace = inactive || (state & DFCS_PUSHED) || (threeState && checked);
    Fill(dc, inner, grayFace ? clBtnFace : clWindow);
    if (checked) {
        const TColor mark = inactive || threeState ? clBtnShadow : clWindowText;
        CheckMark(dc, inner.Left + (inner.Width() - 7) / 2, inner.Top + (inner.Height() - 7) / 2, mark);
    }
    return true;
}

bool RadioButton(HDC dc, const TRect& r, unsigned state) {
    const int size = std::min(r.Width(), r.Height());
    if (size <= 0) return false;
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const double c = size / 2.0;  // centre, relative to the box
    const double radius = size / 2.0;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > radius) continue;
            // Upper-left half of the rings in shadow colours, lower-right lit.
            const bool upperLeft = dx + dy < 0;
            TColor color;
            if (d > radius - 1)
                color = upperLeft ? clBtnShadow : clBtnHighlight;
            else if (d > radius - 2)
                color = upperLeft ? cl3DDkShadow : cl3DLight;
            else
                color = inactive || pushed ? clBtnFace : clWindow;
            Dot(dc, r.Left + x, r.Top + y, color);
        }
    if (state & DFCS_CHECKED) {
        const double dotRadius = std::max(1.0, size / 6.0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double dx = x + 0.5 - c, dy = y + 0.5 - c;
                if (dx * dx + dy * dy <= dotRadius * dotRadius + 0.5)
                    Dot(dc, r.Left + x, r.Top + y, inactive ? clBtnShadow : clWindowText);
            }
    }
    return true;
}

bool PushButton(HDC dc, TRect& r, unsigned state) {
    if (r.IsEmpty()) return false;
    TRect inner = r;
    if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
        // Pushed: a dark frame and a shadow line, the face one pixel lower right.
        EdgeRing(dc, inner, BF_RECT, clWindowFrame, clWindowFrame);
        inner = Shrunk(inner, BF_RECT);
        EdgeRing(dc, inner, BF_RECT, clBtnShadow, clBtnShadow);
        inner = Shrunk(inner, BF_RECT);
    } else if (state & (DFCS_FLAT | DFCS_MONO)) {
        EdgeRing(dc, inner, BF_RECT, clBtnShadow, clBtnShadow);
        inner = Shrunk(inner, BF_RECT);
    } else {
        DrawEdge(dc, inner, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    Fill(dc, inner, clBtnFace);
    if (state & DFCS_ADJUSTRECT) r = inner;
    return true;
}

// A filled arrow triangle pointing in a direction, centred in r.
void Arrow(HDC dc, const TRect& r, unsigned direction, TColor color) {
    const int span = std::max(1, std::min(r.Width(), r.Height()) / 3);  // rows of the triangle
    const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
    for (int i = 0; i < span; ++i) {
        const int half = span - 1 - i;
        switch (direction) {
            case DFCS_SCROLLUP:
                Fill(dc, TRect{cx - i, cy - span / 2 + i, cx + i + 1, cy - span / 2 + i + 1}, color);
                break;
            case DFCS_SCROLLLEFT:
                Fill(dc, TRect{cx - span / 2 + i, cy - i, cx - span / 2 + i + 1, cy + i + 1}, color);
                break;
            case DFCS_SCROLLRIGHT:
                Fill(dc, TRect{cx - span / 2 + i, cy - half, cx - span / 2 + i + 1, cy + half + 1}, color);
                break;
            default:
                Fill(dc, TRect{cx - half, cy - span / 2 + i, cx + half + 1, cy - span / 2 + i + 1}, color);
                break;
        }
    }
}

}  // namespace

bool DrawFrameControl(HDC dc, TRect& r, unsigned type, unsigned state) {
    if (!dc) return false;
    if (type == DFC_BUTTON) {
        if (state & DFCS_BUTTONPUSH) return PushButton(dc, r, state);
        if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK))
            return RadioButton(dc, r, state);
        return CheckBox(dc, r, state);
    }
    if (type == DFC_SCROLL) {
        TRect face = r;
        PushButton(dc, face, state & ~DFCS_CHECKED);
        const unsigned direction = (state & 0xFF) == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : (state & 0xFF);
        TRect glyph = r;
        if (state & DFCS_PUSHED) glyph = TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        Arrow(dc, glyph, direction, (state & DFCS_INACTIVE) ? clBtnShadow : clBtnText);
        return true;
    }
    return false;
}

bool DrawEdge(HDC dc, TRect& r, unsigned edge, unsigned flags) {
    if (!dc) return false;
    const unsigned sides = flags & BF_RECT;
    TRect inner = r;
    const bool flat = (flags & (BF_FLAT | BF_MONO)) != 0;
    const unsigned outer = edge & BDR_OUTER;
    const unsigned innerEdge = edge & BDR_INNER;
    if (outer) {
        TColor tl, br;
        if (flags & BF_MONO)
            tl = br = clWindowFrame;
        else if (flags & BF_FLAT)
            tl = br = clBtnShadow;
        else if (outer & BDR_RAISEDOUTER)
            tl = cl3DLight, br = cl3DDkShadow;
        else
            tl = clBtnShadow, br = clBtnHighlight;
        EdgeRing(dc, inner, sides, tl, br);
        inner = Shrunk(inner, sides);
    }
    if (innerEdge) {
        TColor tl, br;
        if (flags & BF_MONO)
            tl = br = clWindow;
        else if (flags & BF_FLAT)
            tl = br = clBtnFace;
        else if (innerEdge & BDR_RAISEDINNER)
            tl = clBtnHighlight, br = clBtnShadow;
        else
            tl = cl3DDkShadow, br = cl3DLight;
        EdgeRing(dc, inner, sides, tl, br);
        inner = Shrunk(inner, sides);
    }
    if (flags & BF_MIDDLE) Fill(dc, inner, flat ? clWindow : clBtnFace);
    if (flags & BF_ADJUST) r = inner;
    return true;
}

bool DrawFocusRect(HDC dc, const TRect& r) {
    if (!dc) return false;
    dc->DrawFocusRect(r);
    return true;
}

}  // namespace kiv
