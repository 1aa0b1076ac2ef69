// The balloon hint.  The file follows a show: ---- Layout ---- (measure,
// direction, placement, region), ---- TZezaHint ---- (ActivateHintPos builds
// the work bitmap and the window shape, Paint copies the bitmap), ---- Timed
// show ---- (timer and message filter), ---- TKivHint ----.
#include "controls/KivHint.h"

#include <algorithm>
#include <span>

#include "model/TextOut.h"
#include "platform/core/Clock.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/DragTarget.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageFilters.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Timers.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Identifier of the hide timer that HintNotify sets on the hint's own window and endTimedShow or
// CancelHint kill.
constexpr std::uintptr_t HideTimer = 1;

// Joins the lines in [from, to) with a CRLF between them and none after the last; an empty range
// gives an empty string.
WideString joinLines(const std::vector<WideString>& lines, size_t from, size_t to) {
    WideString out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out.append(u"\r\n");
        out.append(lines[i]);
    }
    return out;
}

}  // namespace

// ---- Layout ----

std::vector<WideString> HintLines(const WideString& Text) {
    // A CR, an LF or a CRLF pair each end one line. Example: "a\r\nb\n" yields "a" and "b" in the
    // loop; the trailing empty piece is pushed and then popped, leaving ["a","b"]; "\n\n" leaves
    // ["",""].
    std::vector<WideString> lines;
    if (Text.empty()) return lines;  // an empty text has no lines
    WideString line;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i];
        if (c == u'\r' || c == u'\n') {
            lines.push_back(line);
            line.clear();
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    // Text is never empty here, so the piece after the last break is always pushed, even when
    // empty; the next step removes it when the text ends in a break.
    if (!line.empty() || !Text.empty() || lines.empty()) lines.push_back(line);
    // A text ending in a line break ends there: no empty line after it.
    if (lines.size() > 1 && lines.back().empty() && !Text.empty() &&
        (Text.back() == u'\n' || Text.back() == u'\r'))
        lines.pop_back();
    return lines;
}

TRect MeasureHintText(TCanvas* Canvas, const WideString& Text, int GW, int GH, bool Balloon) {
    int h = 0, widest = 0;
    bool pictureGap = false;
    const auto lines = HintLines(Text);
    for (size_t i = 0; i < lines.size(); ++i) {
        int w = CanvasTextWidth(Canvas, lines[i]);
        if (GW > 0) {
            if (i == 0) w += GW + 6;
            if (!pictureGap && h + 10 >= GH) {
                h += 6;
                pictureGap = true;
            }
        }
        h += CanvasTextHeight(Canvas, lines[i]);
        widest = std::max(widest, w);
    }
    h = std::max(h, GH);
    if (Balloon) return Rect(0, 0, std::max(widest + 12, 50), std::max(h + 18, 35));
    return Rect(0, 0, widest + 12, h + 8);
}

// Width goes to [0, MaxHintSide]. Height goes to [0, min(MaxHintSide, MaxHintBodyPixels / width)],
// so width x height stays within MaxHintBodyPixels. A zero width divides by 1, and the 64-bit
// clamp keeps a large Height from narrowing early.
TSize LimitHintBody(int Width, int Height) {
    const int w = std::clamp(Width, 0, MaxHintSide);
    const long long tallest = std::min<long long>(MaxHintSide, MaxHintBodyPixels / std::max(w, 1));
    return TSize{w, static_cast<int>(std::clamp<long long>(Height, 0, tallest))};
}

namespace {

// The first code unit of a UTF-16 surrogate pair.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The longest start of a line that fits into Room pixels with "…" after it,
// with the "…".  A surrogate pair stays whole.
WideString cutHintLine(TCanvas* Canvas, const WideString& Line, int Room) {
    // A glyph is rarely narrower than a pixel: a start of Room characters is
    // the first try, and each try that is too wide shrinks in proportion.
    std::size_t n = std::min<std::size_t>(Line.size(), static_cast<std::size_t>(std::max(Room, 0)));
    // The first count code units followed by a horizontal ellipsis.
    auto withEllipsis = [&](std::size_t count) { return Line.substr(0, count).append(u"\u2026"); };
    // Each pass drops a dangling high surrogate or measures. Since w > Room, n * Room / w is below
    // n, so n strictly falls and the loop ends. Example: Room 100, a first try of 100 units
    // measuring 400 pixels gives 25 next. At n = 0 only the ellipsis is returned.
    while (n > 0) {
        if (isHighSurrogate(Line[n - 1])) {
            --n;
            continue;
        }
        const int w = CanvasTextWidth(Canvas, withEllipsis(n));
        if (w <= Room) break;
        n = std::min(n - 1, static_cast<std::size_t>(static_cast<long long>(n) * Room / w));
    }
    return withEllipsis(n);
}

}  // namespace

// Shortens a hint to what MaxHintSide and LimitHintBody allow. Over-wide lines are cut with an
// ellipsis, and lines past the height limit are dropped. The result keeps its original breaks when
// nothing had to change.
WideString FitHintText(TCanvas* Canvas, const WideString& Text, int GW, bool Balloon) {
    const int marginX = 12, pictureX = GW > 0 ? GW + 6 : 0;
    const int marginY = (Balloon ? 18 : 8) + (GW > 0 ? 6 : 0);
    // The usable width of a line: the first line also gives room to the picture and its gap.
    auto room = [&](std::size_t line) { return MaxHintSide - marginX - (line == 0 ? pictureX : 0); };
    const auto lines = HintLines(Text);
    std::vector<WideString> kept;
    std::vector<int> heights;
    int height = 0, widest = 0;
    bool changed = false;
    // The lines that fit the tallest body, each cut to the widest one.  A
    // line of more characters than that has pixels is cut before anything
    // measures it whole.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        WideString line = lines[i];
        if (line.size() > static_cast<std::size_t>(room(i)) || CanvasTextWidth(Canvas, line) > room(i)) {
            line = cutHintLine(Canvas, line, room(i));
            changed = true;
        }
        const int h = CanvasTextHeight(Canvas, line);
        // The first line is always kept; once a later line would overflow the height, it and every
        // line after it are dropped.
        if (!kept.empty() && height + h + marginY > MaxHintSide) {
            changed = true;
            break;
        }
        widest = std::max(widest, CanvasTextWidth(Canvas, line) + (i == 0 ? pictureX : 0));
        kept.push_back(std::move(line));
        heights.push_back(h);
        height += h;
    }
    // At that width the area allows fewer lines.
    const int tallest = LimitHintBody(widest + marginX, MaxHintSide).cy;
    while (kept.size() > 1 && height + marginY > tallest) {
        height -= heights.back();
        kept.pop_back();
        heights.pop_back();
        changed = true;
    }
    // An untouched text is returned as given, so breaks such as a lone LF are not rewritten to
    // CRLF.
    if (!changed) return Text;
    // The last line shown tells that more follows.
    const std::size_t last = kept.size() - 1;
    // When lines were dropped, the last kept line is cut again from its original text, so it ends
    // in an ellipsis even if it fitted whole.
    if (kept.size() < lines.size()) kept[last] = cutHintLine(Canvas, lines[last], room(last));
    return joinLines(kept, 0, kept.size());
}

// Works in the work area shrunk by 10 on each side, and a balloon needs 16 more vertically for its
// pointer. The preferred direction is kept when both of its sides fit; otherwise above beats below
// and right beats left. Example: P.Y 100 with the shrunk top at 10 leaves 90 above, so a 60-pixel
// balloon fits there (76 < 90).
THintDirection ChooseHintDirection(const TRect& WorkArea, int Width, int Height, const TPoint& P,
                                   bool Balloon, THintDirection Preferred) {
    const int d = Balloon ? 16 : 0;
    const TRect a = Rect(WorkArea.Left + 10, WorkArea.Top + 10, WorkArea.Right - 10, WorkArea.Bottom - 10);
    const bool above = Height + d < P.Y - a.Top;
    const bool below = Height + d < a.Bottom - P.Y;
    const bool left = Width - d <= P.X - a.Left;
    const bool right = P.X + Width - d < a.Right;
    switch (Preferred) {
        case hdUpLeft:
            if (above && left) return Preferred;
            break;
        case hdUpRight:
            if (above && right) return Preferred;
            break;
        case hdDownLeft:
            if (below && left) return Preferred;
            break;
        case hdDownRight:
            if (below && right) return Preferred;
            break;
    }
    if (above) return right ? hdUpRight : hdUpLeft;
    return right ? hdDownRight : hdDownLeft;
}

// A balloon's Window adds 16 pixels on the pointer's side of the Body, and P1, P2, P3 are the
// pointer's triangle, P2 its tip. Example, hdDownRight, P (200,300), margin 20, 100 x 50: Body
// (184,330,284,380), Window top 314, tip (200,314) right above the cursor. A plain hint's Window
// is its Body: 15 above the cursor or CursorMargin below it.
THintPlacement PlaceHint(THintDirection Direction, int Width, int Height, const TPoint& P, int CursorMargin,
                         bool Balloon) {
    const int w = Width, h = Height, c = CursorMargin;
    THintPlacement out;
    int l = 0, t = 0;
    if (Balloon) {
        switch (Direction) {
            case hdUpLeft:
                l = P.X - w + 5;
                t = P.Y - 6 - h - c;
                break;
            case hdUpRight:
                l = P.X - 25;
                t = P.Y - 6 - h - c;
                break;
            case hdDownLeft:
                l = P.X - w + 16;
                t = P.Y + c + 10;
                break;
            case hdDownRight:
                l = P.X - 16;
                t = P.Y + c + 10;
                break;
        }
        const TRect b = Rect(l, t, l + w, t + h);
        out.Body = b;
        switch (Direction) {
            case hdUpLeft:
                out.Window = Rect(b.Left, b.Top, b.Right, b.Bottom + 16);
                out.P1 = {b.Right - 16, b.Bottom - 1};
                out.P2 = {b.Right - 16, b.Bottom + 15};
                out.P3 = {b.Right - 33, b.Bottom - 2};
                break;
            case hdUpRight:
                out.Window = Rect(b.Left, b.Top, b.Right, b.Bottom + 16);
                out.P1 = {b.Left + 16, b.Bottom - 1};
                out.P2 = {b.Left + 16, b.Bottom + 16};
                out.P3 = {b.Left + 33, b.Bottom - 1};
                break;
            case hdDownLeft:
                out.Window = Rect(b.Left, b.Top - 16, b.Right, b.Bottom);
                out.P1 = {b.Right - 16, b.Top};
                out.P2 = {b.Right - 16, b.Top - 16};
                out.P3 = {b.Right - 33, b.Top + 1};
                break;
            case hdDownRight:
                out.Window = Rect(b.Left, b.Top - 16, b.Right, b.Bottom);
                out.P1 = {b.Left + 16, b.Top};
                out.P2 = {b.Left + 16, b.Top - 16};
                out.P3 = {b.Left + 33, b.Top + 1};
                break;
        }
        return out;
    }
    switch (Direction) {
        case hdUpLeft:
            l = P.X - w - 10;
            t = P.Y - 15 - h;
            break;
        case hdUpRight:
            l = P.X - 10;
            t = P.Y - 15 - h;
            break;
        case hdDownLeft:
            l = P.X - w;
            t = P.Y + c;
            break;
        case hdDownRight:
            l = P.X;
            t = P.Y + c;
            break;
    }
    out.Body = Rect(l, t, l + w, t + h);
    out.Window = out.Body;
    return out;
}

// Builds the region of every pixel not equal to C as 1-pixel-wide vertical runs, column by column.
// The caller owns the returned region.
HRGN RegionFromBitmap(TBitmap& Bitmap, TColor C) {
    std::vector<TRect> runs;
    const int width = Bitmap.GetWidth(), height = Bitmap.GetHeight();
    TCanvas& canvas = *Bitmap.Canvas();
    for (int x = 0; x < width; ++x) {
        int start = -1;
        for (int y = 0; y < height; ++y) {
            const bool differs = canvas.GetPixel(x, y) != C;
            if (differs && start < 0) start = y;
            // A run closes at a pixel equal to C or at the last line, which
            // it never includes.
            if (start >= 0 && (!differs || y == height - 1)) {
                // A run ends before y. A differing pixel on the bottom line is never included, and
                // a run starting there is dropped. ActivateHintPos makes its bitmap one line
                // taller than the window, so this loses only that spare line.
                if (y > start) runs.push_back(Rect(x, start, x + 1, y));
                start = -1;
            }
        }
    }
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    region->Data = TRegionData::FromRects(runs);
    return region;
}

// Pixels from the cursor's hotspot down to the last mask line the scan finds, so a hint placed
// below the pointer clears it. If GetIconInfo fails, the full cursor height is used.
int CursorBottomMargin() {
    ICONINFO icon;
    if (!GetIconInfo(GetCursor(), icon)) return GetSystemMetrics(SM_CYCURSOR);
    int lines = GetSystemMetrics(SM_CYCURSOR);
    if (icon.MaskBitsPixel == 1 && icon.MaskWidth > 0) {
        // Mask rows padded to 32 bits, in bytes: 32 pixels wide gives 4 bytes per row and a
        // 128-byte square block.
        const size_t perLine = static_cast<size_t>(((icon.MaskWidth + 31) & ~31) / 8);
        const size_t block = static_cast<size_t>(icon.MaskWidth) * perLine;  // the mask taken as square
        const std::vector<Byte>& bits = icon.MaskBits;
        // From the bottom line up, the bytes that follow the first one that
        // is not `skip`, in whole lines: the lines from the top down to it.
        auto linesFromTop = [&](size_t start, Byte skip) -> int {
            size_t i = 0;
            while (i < block && bits[start + i] == skip) ++i;
            // Example: perLine 4, block 128, first non-skip byte at i = 40 gives (128 - 40 - 1) /
            // 4 = 21 lines.
            return i < block ? static_cast<int>((block - i - 1) / perLine) : 0;
        };
        if (bits.size() >= block) {
            // The last block is scanned past 0xFF bytes first. Only when that gives 0 and the mask
            // is at least twice as tall as wide is the block before it scanned past 0x00 bytes.
            lines = linesFromTop(bits.size() - block, 0xFF);
            if (lines == 0 && icon.MaskHeight >= 2 * icon.MaskWidth && bits.size() >= 2 * block)
                lines = linesFromTop(bits.size() - 2 * block, 0x00);
        }
    }
    // A hotspot below the found line gives 0, never a negative margin.
    return std::max(0, lines - static_cast<int>(icon.yHotspot));
}

// ---- TZezaHint ----

TZezaHint::TZezaHint(TComponent* AOwner) : THintWindow(AOwner), FGraphic(std::make_unique<TBitmap>()) {
    FControlStyle &= ~csOpaque;
    // Each picture assigned becomes transparent, keyed on its top-left pixel (see graphicChange).
    FGraphic->OnChange = [this](TObject* Sender) { graphicChange(Sender); };
}

// The running timed show ends without OnHide. OnChange is unhooked before the member bitmap is
// destroyed, then the window is hidden.
TZezaHint::~TZezaHint() {
    endTimedShow(false);
    FGraphic->OnChange = nullptr;
    hideWindow();
}

void TZezaHint::CreateParams(TCreateParams& Params) {
    THintWindow::CreateParams(Params);
    // The frame is drawn into the work bitmap, so the window has no border of its own.
    Params.Style &= ~WS_BORDER;
    Params.WindowClass.style |= CS_SAVEBITS;
}

// A fixed direction wins over the TKivHint's direction in GetHintDirection from now on.
void TZezaHint::SetDirection(THintDirection Value) {
    FDirection = Value;
    FDirectionFixed = true;
}

// Null empties the picture. ActivateHintPos replaces it with the TKivHint's picture whenever one
// is found.
void TZezaHint::SetGraphic(const TBitmap* Value) {
    if (Value)
        FGraphic->Assign(Value);
    else
        FGraphic->SetSize(0, 0);
}

void TZezaHint::graphicChange(TObject*) {
    // The flag keeps the changes made below from running this again if they raise OnChange.
    if (FGraphicChanging) return;
    FGraphicChanging = true;
    if (!FGraphic->GetTransparent() && !FGraphic->GetEmpty()) {
        FGraphic->SetTransparentColor(FGraphic->GetPixels(0, 0));
        FGraphic->SetTransparent(true);
    }
    FGraphicChanging = false;
}

// The style source of each show: the first TKivHint among the main form's components. It is null
// with no application, no main form or none there.
TKivHint* TZezaHint::FindKivHint() {
    TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
    if (!main) return nullptr;
    for (int i = 0; i < main->GetComponentCount(); ++i)
        if (auto* hint = dynamic_cast<TKivHint*>(main->GetComponents(i))) return hint;
    return nullptr;
}

THintDirection TZezaHint::GetHintDirection(const TRect& WorkArea, int Width, int Height, const TPoint& P,
                                           bool Balloon) {
    // The preferred direction comes from the TKivHint unless SetDirection fixed one; the final
    // choice still depends on the room left (ChooseHintDirection).
    const THintDirection preferred =
        (!FDirectionFixed && FStyleSource) ? FStyleSource->GetDirection() : FDirection;
    return ChooseHintDirection(WorkArea, Width, Height, P, Balloon, preferred);
}

// Only non-empty lines count toward the box. It is aligned within Bounds; top-aligned text starts
// 3 below Bounds.Top. Example: Bounds 0..100, text 60 wide, centred, gives left 20.
TRect TZezaHint::GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& Bounds,
                             TAlignment Alignment, TVAlignMent VAlign) {
    int width = 0, height = 0;
    for (const WideString& line : HintLines(Text)) {
        if (line.empty()) continue;
        width = std::max(width, CanvasTextWidth(Canvas, line));
        height += CanvasTextHeight(Canvas, line);
    }
    int left = Bounds.Left;
    if (Alignment == taRightJustify) left = Bounds.Right - width;
    if (Alignment == taCenter) left = Bounds.Left + std::max((Bounds.Width() - width) / 2, 0);
    int top = Bounds.Top + 3;
    if (VAlign == TVAlignMent::vtaBottomJustify) top = Bounds.Bottom - height - 1;
    if (VAlign == TVAlignMent::vtaCenter) top = Bounds.Top + std::max((Bounds.Height() - height) / 2, 0);
    return Rect(left, top, left + width, top + height);
}

void TZezaHint::DrawHintText(TCanvas* Canvas, const TRect& Body, const WideString& Text, bool Balloon) {
    const TAlignment alignment = FStyleSource ? FStyleSource->GetAlignment() : FAlignment;
    // Text is inset 6 pixels on both sides of the body.
    const TRect r = Rect(Body.Left + 6, Body.Top, Body.Right - 6, Body.Bottom);
    const auto lines = HintLines(Text);
    // Draws lines [from, to) downward from the block's top, each aligned on its own within the
    // block and clipped to r.
    auto drawGroup = [&](size_t from, size_t to, const TRect& block) {
        int y = block.Top;
        for (size_t i = from; i < to; ++i) {
            const int w = CanvasTextWidth(Canvas, lines[i]);
            int x = block.Left;
            if (alignment == taRightJustify) x = block.Right - w;
            if (alignment == taCenter) x = block.Left + (block.Width() - w) / 2;
            CanvasTextRect(Canvas, r, x, y, lines[i]);
            y += CanvasTextHeight(Canvas, lines[i]);
        }
    };
    const int gw = FGraphic->GetWidth(), gh = FGraphic->GetHeight();
    if (gw <= 0 || gh <= 0) {
        drawGroup(0, lines.size(), GetTextRect(Canvas, Text, r, alignment, TVAlignMent::vtaCenter));
        return;
    }
    // The picture sits at the left edge, 6 pixels down; text goes to its right and, if it runs
    // past the picture, below it.
    Canvas->Draw(r.Left, r.Top + 6, FGraphic.get());
    const int topPad = Balloon ? 10 : 5;
    // Lines beside the picture: up to and including the first one that
    // starts below it.
    int y = topPad;
    size_t beside = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool endsWalk = gh <= y;
        y += CanvasTextHeight(Canvas, lines[i]);
        if (endsWalk) {
            beside = i == 0 ? lines.size() : i + 1;
            break;
        }
    }
    const TRect besideBounds = Rect(r.Left + gw + 6, r.Top + topPad, r.Right, r.Top + y);
    drawGroup(0, beside,
              GetTextRect(Canvas, joinLines(lines, 0, beside), besideBounds, alignment,
                          TVAlignMent::vtaTopJustify));
    if (beside >= lines.size()) return;
    int besideHeight = 0;
    for (size_t i = 0; i < beside; ++i) besideHeight += CanvasTextHeight(Canvas, lines[i]);
    // The lower group starts 12 below the height of the lines beside the picture; above, 39 pixels
    // place it at r.Top + 51.
    const int y2 = besideHeight + 6;
    const TRect lowerBounds = Rect(r.Left, r.Top + y2 + 6, r.Right, r.Bottom);
    drawGroup(beside, lines.size(),
              GetTextRect(Canvas, joinLines(lines, beside, lines.size()), lowerBounds, alignment,
                          TVAlignMent::vtaTopJustify));
}

// The given rectangle is ignored: the hint is placed at the cursor, with no timed hide.
void TZezaHint::ActivateHint(const TRect&, const WideString& AHint) {
    TPoint p;
    GetCursorPos(p);
    ActivateHintPos(AHint, p, 0);
}

void TZezaHint::ActivateHintPos(const WideString& Text, const TPoint& P, int ShowTime) {
    // A new show ends a timed one that is still running.
    endTimedShow(false);
    if (!FWorkBitmap)
        FWorkBitmap = std::make_unique<TBitmap>();
    else
        FWorkBitmap->SetSize(0, 0);
    // FLastShown gets the tick count when this call leaves, by any path.
    struct TickOnExit {
        unsigned& Tick;
        ~TickOnExit() { Tick = GetTickCount(); }
    } tick{FLastShown};

    FStyleSource = FindKivHint();
    TCanvas& work = *FWorkBitmap->Canvas();
    THintStyle style = FHintStyle;
    if (FStyleSource) {
        style = FStyleSource->GetHintStyle();
        FGraphic->Assign(FStyleSource->GetGraphic());
        work.SetFont(FStyleSource->GetFont());
    } else {
        TFont font;
        font.SetName(u"Tahoma");
        font.SetSize(8);
        font.SetColor(clBlack);
        work.SetFont(&font);
    }
    GetFont()->Assign(*work.GetFont());
    // hsAuto becomes a balloon only when the caller's text, before any title is added, holds a
    // CRLF.
    const bool balloon = style == hsZezaHint || (style == hsAuto && Text.find(u"\r\n") != WideString::npos);
    FBalloon = balloon;
    FDisplayedText = Text;
    if (FStyleSource && !FStyleSource->GetTitle().empty())
        FDisplayedText = WideString(FStyleSource->GetTitle()).append(u"\r\n").append(Text);
    // A picture counts only with both sides positive; otherwise the layout acts as if there were
    // none.
    const int gw = FGraphic->GetWidth() > 0 && FGraphic->GetHeight() > 0 ? FGraphic->GetWidth() : 0;
    const int gh = gw > 0 ? FGraphic->GetHeight() : 0;

    // Never larger than the platform makes a window: a text too long is cut
    // to fit, and so is a picture or a measured size too large.
    FDisplayedText = FitHintText(&work, FDisplayedText, gw, balloon);
    TRect body = MeasureHintText(&work, FDisplayedText, gw, gh, balloon);
    const TRect workArea = GetWorkArea();
    const int margin = CursorBottomMargin();
    auto place = [&](int width, int height) {
        const TSize s = LimitHintBody(width, height);
        return PlaceHint(GetHintDirection(workArea, s.cx, s.cy, P, balloon), s.cx, s.cy, P, margin, balloon);
    };
    THintPlacement placed = place(body.Width(), body.Height());
    // The handler may resize the body. Only its new width and height are kept, and the body is
    // placed again from them.
    if (FStyleSource && FStyleSource->OnMeasureRect) {
        TRect b = placed.Body;
        FStyleSource->OnMeasureRect(FStyleSource, b, FDisplayedText);
        placed = place(b.Width(), b.Height());
    }
    TRect w = placed.Window;
    const TPoint origin{w.Left, w.Top};
    TRect b = placed.Body;
    // Body and pointer move into window coordinates, since the work bitmap covers the window from
    // (0,0).
    b = Rect(b.Left - origin.X, b.Top - origin.Y, b.Right - origin.X, b.Bottom - origin.Y);
    TPoint tri[3] = {placed.P1, placed.P2, placed.P3};
    for (TPoint& p : tri) p = TPoint{p.X - origin.X, p.Y - origin.Y};

    FWorkBitmap->SetPixelFormat(pf24bit);
    // One spare bottom line for RegionFromBitmap's runs to end on.
    FWorkBitmap->SetSize(w.Width(), w.Height() + 1);
    const TColor base = ColorToRGB(FStyleSource ? FStyleSource->GetBorderColor() : clBlack);
    // The key differs from the border colour in each channel: black (0,0,0) gives (1,2,3), white
    // gives (0,1,2).
    const TColor key =
        RGB((GetRValue(base) + 1) % 256, (GetGValue(base) + 2) % 256, (GetBValue(base) + 3) % 256);
    work.GetBrush()->SetStyle(bsSolid);
    work.GetBrush()->SetColor(key);
    work.FillRect(Rect(0, 0, FWorkBitmap->GetWidth(), FWorkBitmap->GetHeight()));
    work.GetBrush()->SetColor(FStyleSource ? FStyleSource->GetBackColor() : clInfoBk);
    work.GetPen()->SetColor(FStyleSource ? FStyleSource->GetBorderColor() : clBlack);
    if (balloon) {
        // Rounded corners 15 wide and 20 tall; outside them the key colour stays.
        work.RoundRect(b.Left, b.Top, b.Right, b.Bottom, 15, 20);
        // The pointer filled with the body colour (its outline too, so the
        // base side stays open into the body), then its two outer sides.
        const TColor pen = work.GetPen()->GetColor();
        work.GetPen()->SetColor(work.GetBrush()->GetColor());
        work.Polygon(std::span<const TPoint>(tri, 3));
        work.GetPen()->SetColor(pen);
        work.MoveTo(tri[0].X, tri[0].Y);
        work.LineTo(tri[1].X, tri[1].Y);
        work.LineTo(tri[2].X, tri[2].Y);
    } else {
        work.Rectangle(b);
        // The left and top edges are redrawn in a second colour over the first outline.
        work.GetPen()->SetColor(RGB(212, 208, 200));
        work.MoveTo(b.Left, b.Bottom - 1);
        work.LineTo(b.Left, b.Top);
        work.LineTo(b.Right - 1, b.Top);
    }
    work.GetBrush()->SetStyle(bsClear);
    if (FStyleSource && FStyleSource->OnBeforeHint)
        FStyleSource->OnBeforeHint(FStyleSource, b, FDisplayedText);
    if (FStyleSource && FStyleSource->OnOwnerDraw)
        FStyleSource->OnOwnerDraw(FStyleSource, &work, b, FDisplayedText);
    else
        DrawHintText(&work, b, FDisplayedText, balloon);

    // The rectangle's key is one below its corner's colour, so every pixel
    // counts; a balloon's corner shows the key colour.
    const TColor corner = work.GetPixel(0, 0);
    HRGN region = RegionFromBitmap(*FWorkBitmap, balloon ? corner : static_cast<TColor>(corner - 1));
    // Inside the work area: left, top, right, bottom, in that order.
    auto shift = [&w](int dx, int dy) { w = Rect(w.Left + dx, w.Top + dy, w.Right + dx, w.Bottom + dy); };
    // The later shifts win: a window wider or taller than the work area ends up aligned to its
    // right or bottom edge.
    if (w.Left < workArea.Left) shift(workArea.Left - w.Left, 0);
    if (w.Top < workArea.Top) shift(0, workArea.Top - w.Top);
    if (w.Right > workArea.Right) shift(workArea.Right - w.Right, 0);
    if (w.Bottom > workArea.Bottom) shift(0, workArea.Bottom - w.Bottom);
    SetText(FDisplayedText);
    SetBounds(w.Left, w.Top, w.Width(), w.Height());
    if (!SetWindowRgn(GetHandle(), region, true)) DeleteObject(region);  // on success the window owns it
    // The visible flag and UpdateShowing come before the topmost placement and the show without
    // activation.
    if (!FVisible) {
        FVisible = true;
        UpdateShowing();
    }
    SetWindowPos(GetHandle(), HWND_TOPMOST, w.Left, w.Top, w.Width(), w.Height(), SWP_NOACTIVATE);
    ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
    Invalidate();
    // The hide timer is armed later, when the posted message reaches HintNotify, with ShowTime as
    // its interval in milliseconds.
    if (ShowTime > 0) {
        FShowPoint = P;
        PostMessage(GetHandle(), WM_HINTNOTIFY, static_cast<WPARAM>(ShowTime), 0);
    }
}

void TZezaHint::Paint() {
    if (FWorkBitmap && !FWorkBitmap->GetEmpty()) {
        // Transparency is off so the whole bitmap, key colour included, is copied; the window
        // region does the cutting out.
        FWorkBitmap->SetTransparent(false);
        GetCanvas()->Draw(0, 0, FWorkBitmap.get());
    }
}

// ---- Timed show ----

void TZezaHint::HintNotify(TMessage& Message) {
    endTimedShow(false);
    if (!IsHintShowing()) return;  // cancelled before the show was armed
    // The control under the show point; a mouse move onto a different target ends the show.
    FTarget = FindDragTarget(FShowPoint, true);
    SetTimer(GetHandle(), HideTimer, static_cast<UINT>(Message.WParam), nullptr);
    const HWND self = GetHandle();
    // The show ends on WM_QUIT, a timer for this window, any key, activation, command or
    // application key message, a mouse button or wheel message (the range past WM_MOUSEMOVE), a
    // non-client move, or a move to another target.
    FFilterId = AddMessageFilter([this, self](const MSG& m) {
        bool ends = false;
        if (m.message == WM_QUIT) {
            ends = true;
        } else if (m.message == WM_TIMER) {
            ends = m.hwnd == self;
        } else if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) || m.message == CM_ACTIVATE ||
                   m.message == CM_DEACTIVATE || m.message == CM_APPKEYDOWN ||
                   m.message == CM_APPSYSCOMMAND || m.message == WM_COMMAND ||
                   (m.message > WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL) || m.message == WM_NCMOUSEMOVE) {
            ends = true;
        } else if (m.message == WM_MOUSEMOVE) {
            TPoint cursor;
            GetCursorPos(cursor);
            ends = FindDragTarget(cursor, true) != FTarget;
        }
        if (ends) endTimedShow(true);
    });
}

// Does nothing unless a timed show is armed. With hide, the window also goes and OnHide fires.
void TZezaHint::endTimedShow(bool hide) {
    if (!FFilterId) return;
    RemoveMessageFilter(FFilterId);
    FFilterId = 0;
    FTarget = nullptr;
    if (HandleAllocated()) KillTimer(GetHandle(), HideTimer);
    if (hide) {
        hideWindow();
        if (OnHide) OnHide(this);
    }
}

void TZezaHint::hideWindow() {
    if (!FVisible) return;
    FVisible = false;
    UpdateShowing();
}

// Only hides; an armed filter and timer stay until CancelHint or endTimedShow.
void TZezaHint::StopTimer() { hideWindow(); }

void TZezaHint::CancelHint() {
    StopTimer();
    // A cancelled timed show is over: its filter and timer go, and OnHide
    // tells that the show ended.
    if (FFilterId) {
        RemoveMessageFilter(FFilterId);
        FFilterId = 0;
        FTarget = nullptr;
        if (HandleAllocated()) KillTimer(GetHandle(), HideTimer);
        if (OnHide) OnHide(this);
    }
}

void TZezaHint::Dispatch(TMessage& Message) {
    // The message posted by ActivateHintPos for a timed show.
    if (Message.Msg == WM_HINTNOTIFY) {
        HintNotify(Message);
        return;
    }
    THintWindow::Dispatch(Message);
}

// ---- TKivHint ----

TKivHint::TKivHint(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FGraphic(std::make_unique<TBitmap>()) {
    FFont->SetColor(clBlack);
    // The same rule as TZezaHint::graphicChange: the top-left pixel becomes the transparent colour
    // of an opaque, non-empty picture.
    FGraphic->OnChange = [this](TObject*) {
        if (FGraphic->GetEmpty() || FGraphic->GetTransparent()) return;
        FGraphic->SetTransparentColor(FGraphic->GetPixels(0, 0));
        FGraphic->SetTransparent(true);
    };
    // Outside design time, the application's hint windows become TZezaHint from now on.
    if (!(GetComponentState() & csDesigning)) installHintWindowClass();
}

// Unhooked so the handler never runs on a bitmap being destroyed.
TKivHint::~TKivHint() { FGraphic->OnChange = nullptr; }

void TKivHint::installHintWindowClass() {
    // Every hint window the application makes from here on is a TZezaHint.
    HintWindowClass = [](TComponent* Owner) -> THintWindow* { return new TZezaHint(Owner); };
    if (Application) {
        // Off and on again: the application drops its hint window and makes one of the new class.
        const bool on = Application->GetShowHint();
        Application->SetShowHint(!on);
        Application->SetShowHint(on);
    }
    // The font is passed on at once, though each show sets the font from FindKivHint again.
    UpdateFont();
}

void TKivHint::Loaded() {
    TComponent::Loaded();
    // Installed again after loading, unless designing.
    if (!(GetComponentState() & csDesigning)) installHintWindowClass();
}

// Only the first TZezaHint among the application's components gets the font.
void TKivHint::UpdateFont() {
    if (!Application) return;
    for (int i = 0; i < Application->GetComponentCount(); ++i) {
        if (auto* hint = dynamic_cast<TZezaHint*>(Application->GetComponents(i))) {
            hint->GetCanvas()->GetFont()->Assign(*FFont);
            return;
        }
    }
}

void TKivHint::SetFont(const TFont* Value) {
    // Null keeps the current font, but the class is still installed again.
    if (Value) FFont->Assign(*Value);
    if (!(GetComponentState() & csDesigning)) installHintWindowClass();
}

void TKivHint::SetGraphic(const TBitmap* Value) {
    // Null empties the picture, so shows that find this component draw none.
    if (Value)
        FGraphic->Assign(Value);
    else
        FGraphic->SetSize(0, 0);
}

}  // namespace kiv
