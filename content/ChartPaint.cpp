// Painting a chart on a canvas, flat (no depth whatever View3D says).
//
// PaintChart runs a ChartPainter, which works from the outside in: the
// background (colour or gradient), the bevels, the title and the foot, the
// legend, then either one pie filling what is left or the axes (ranges, label
// space, back wall, grid lines, axis lines, ticks, labels, titles) and the
// series of the other kinds on them, then the marks.  TNewChart adds its
// one-pixel frame last.  Every colour passes through colour(), which turns it
// to a grey of the same lightness on a Monochrome chart.
//
// Sections: helpers, the painter (background, bevels, titles, legend, axes,
// series, pie, marks), the chart windows.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "content/Chart.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Regions.h"

namespace kiv {

namespace {

// ---- Helpers ----

constexpr double Pi = 3.14159265358979323846;

// Mixes two colours channel by channel after ColorToRGB, with t=0 giving a and t=1 giving b. For
// example, black to 0x0000FF at t=0.5 gives 0 + 255 × 0.5 = 127.5 in the low byte, rounded to 128.
// Bits above the third byte are not kept.
TColor lerpColor(TColor a, TColor b, double t) {
    a = ColorToRGB(a);
    b = ColorToRGB(b);
    auto ch = [&](int shift) {
        const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        return static_cast<int>(std::lround(x + (y - x) * t)) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// A byte is cast to the enum only when it lies within the enum's range. Anything larger falls back
// to the solid style or to copy mode.
TPenStyle penStyle(Byte b) { return b <= psInsideFrame ? static_cast<TPenStyle>(b) : psSolid; }
TPenMode penMode(Byte b) { return b <= pmNotXor ? static_cast<TPenMode>(b) : pmCopy; }
TBrushStyle brushStyle(Byte b) { return b <= bsDiagCross ? static_cast<TBrushStyle>(b) : bsSolid; }

// Lengths and offsets a stream may carry at any size are taken within what
// a screen could show, so no sum of them overflows.
int pixels(std::int32_t v, int limit = 10000) { return std::clamp(v, -limit, limit); }
// Unlike pixels, negative lengths become zero, so a width or margin taken through it never shrinks
// a sum.
int length(std::int32_t v, int limit = 1000) { return std::clamp(v, 0, limit); }
TPoint pixels(TPoint p) { return {pixels(p.X), pixels(p.Y)}; }

// A rectangle from two corners in any order, right and bottom included.
TRect spanRect(int x0, int y0, int x1, int y1) {
    return Rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1);
}

// The round step (1, 2 or 5 times a power of ten) nearest above raw.
double niceStep(double raw) {
    // Zero, negative, NaN and infinite inputs give a step of 1.
    if (!(raw > 0) || !std::isfinite(raw)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    // p is the power of ten at or below raw, and f is raw's leading factor. For example, 37 gives
    // p=10 and f=3.7, so the step is 50; 0.012 gives 0.02; an exact 100 stays 100.
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * p;
}

// One legend line: the text shown and the colour of its swatch.
struct LegendEntry {
    WideString Text;
    TColor Color;
};

// What one axis shows in this painting.
struct AxisPlan {
    explicit AxisPlan(TChartAxis* axis) : Axis(axis) {}
    TChartAxis* Axis;
    // Set when some active series is drawn against this axis, or when it is a default axis of a
    // chart with no active series.
    bool Used = false;
    // Set when the axis is used and both the chart's and the axis's visibility flags allow it.
    // Only shown axes take room around the plot.
    bool Shown = false;
    // Lo and Hi hold the final range after rounding. Step is the label spacing in axis units; it
    // keeps its initial 1 when the logarithmic branch is taken.
    double Lo = 0, Hi = 1, Step = 1;
    // Value and text of each label. Grid lines and ticks are also placed at these values.
    std::vector<std::pair<double, WideString>> Labels;
    int LabelExtent = 0;  // across the axis: width of vertical axes' labels, height of horizontal ones'
};

// Holds the state of one painting: the chart, its settings, the canvas, and the pie centre, radius
// and slice angles that paintPie records for pieMarks. Paint is the only public entry point, and
// it calls everything else in a fixed order.
class ChartPainter {
public:
    // The size is read once here, so the whole painting uses one width and height.
    ChartPainter(TCustomChart& chart, TCanvas* canvas)
        : FChart(chart),
          S(chart.Settings()),
          C(canvas),
          FWidth(chart.GetWidth()),
          FHeight(chart.GetHeight()) {}

    void Paint() {
        // Each step below takes r by reference and removes its own space from it: bevels and
        // border, margins, title, foot and legend. What remains is the area for the pie or for the
        // axes and plot.
        TRect r = Rect(0, 0, FWidth, FHeight);
        background(r);
        bevels(r);
        // Margins are in pixels, each clamped to ±10000 so the sums stay in range. A margin larger
        // than the space left makes r empty, and the check below then stops painting.
        r = Rect(r.Left + pixels(S.MarginLeft), r.Top + pixels(S.MarginTop), r.Right - pixels(S.MarginRight),
                 r.Bottom - pixels(S.MarginBottom));
        title(S.Title, r, true);
        title(S.Foot, r, false);
        legend(r);
        if (r.IsEmpty()) return;
        // Only the first active pie is painted, and it fills the whole area. Other series, the
        // axes and the marks of other series are then not drawn at all.
        if (const TChartSeries* pie = firstPie()) {
            paintPie(static_cast<const TPieSeries&>(*pie), r);
            return;
        }
        axesAndSeries(r);
    }

private:
    // ---- Pens, brushes, fonts, text ----

    TColor colour(TColor c) const {
        if (!S.Monochrome) return c;
        const TColor rgb = ColorToRGB(c);
        // A monochrome grey weights the low byte 30, the middle byte 59 and the high byte 11 per
        // hundred. For example, a colour with only the low byte at 255 gives grey level 255·30/100
        // = 76.
        const int lum = ((rgb & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + ((rgb >> 16) & 0xFF) * 11) / 100;
        return RGB(lum, lum, lum);
    }

    void pen(const TChartPen& p) {
        TPen* cp = C->GetPen();
        cp->SetColor(colour(p.Color));
        // Widths are kept within 1..64 pixels.
        cp->SetWidth(std::clamp(p.Width, 1, 64));
        cp->SetMode(penMode(p.Mode));
        // A hidden chart pen becomes psClear instead of being skipped, so a shape drawn with it
        // still fills but gets no outline.
        cp->SetStyle(p.Visible ? penStyle(p.Style) : psClear);
    }
    // A plain solid pen in one colour, still passed through colour() so monochrome charts stay
    // grey.
    void pen(TColor color, int width = 1) {
        TPen* cp = C->GetPen();
        cp->SetColor(colour(color));
        cp->SetWidth(width);
        cp->SetMode(pmCopy);
        cp->SetStyle(psSolid);
    }
    void noPen() { C->GetPen()->SetStyle(psClear); }
    void brush(TColor color, Byte style = bsSolid) {
        C->GetBrush()->SetColor(colour(color));
        // The style byte goes through brushStyle, so an unknown style paints solid.
        C->GetBrush()->SetStyle(brushStyle(style));
    }
    void fill(const TRect& r, TColor color) {
        brush(color);
        C->FillRect(r);
    }
    void font(const TChartFont& f, int angle = 0) {
        AssignFont(*C->GetFont(), f);
        C->GetFont()->SetColor(colour(f.Color));
        // The angle is in degrees and the orientation is set in tenths of a degree. Passing 0 also
        // resets any turn left over from an earlier label or title.
        C->GetFont()->SetOrientation(angle * 10);
    }
    // Text on no background.
    void text(int x, int y, const WideString& t) {
        // Without clearing the brush, the text cell would be filled with whatever brush the last
        // shape used.
        C->GetBrush()->SetStyle(bsClear);
        C->TextOut(x, y, t);
    }
    WideString format(const AnsiString& fmt, double v) const {
        // Non-finite values print as empty text. markAt skips a mark whose text comes out empty.
        if (!std::isfinite(v)) return u"";
        return FormatFloat(AnsiToWide(fmt), v);
    }

    // ---- Background ----

    void background(const TRect& r) {
        const TChartGradient& g = S.Gradient;
        // An invisible gradient just fills with the chart colour. Either way the bevels painted
        // next go over the background.
        if (!g.Visible) {
            fill(r, FChart.GetColor());
            return;
        }
        const int w = r.Width(), h = r.Height();
        if (w <= 0 || h <= 0) return;
        const TColor a = g.StartColor, b = g.EndColor;
        // t maps index 0..n−1 onto 0..1. For example, h=5 gives 0, 0.25, 0.5, 0.75 and 1 for rows
        // 0 to 4. A single row or column gets the start colour.
        auto t = [](int i, int n) { return n > 1 ? static_cast<double>(i) / (n - 1) : 0.0; };
        switch (g.Direction) {
            case kgdBottomTop:
            case kgdTopBottom:
                for (int y = 0; y < h; ++y) {
                    const double f = t(y, h);
                    // Bottom-to-top reuses the same rows with the fraction reversed, which puts
                    // the end colour at the top.
                    fill(Rect(0, y, w, y + 1), lerpColor(a, b, g.Direction == kgdTopBottom ? f : 1 - f));
                }
                break;
            case kgdLeftRight:
            case kgdRightLeft:
                for (int x = 0; x < w; ++x) {
                    const double f = t(x, w);
                    fill(Rect(x, 0, x + 1, h), lerpColor(a, b, g.Direction == kgdLeftRight ? f : 1 - f));
                }
                break;
            case kgdFromCenter: {
                // Rectangles from the edge (start colour) to the centre (end colour).
                const int steps = (std::min(w, h) + 1) / 2;
                // Each nested rectangle is one pixel smaller on every side. For example, w=10 and
                // h=6 give steps=3 and the rectangles (0,0,10,6), (1,1,9,5) and (2,2,8,4); the
                // last gets t=1, the end colour.
                for (int k = 0; k < steps; ++k) fill(Rect(k, k, w - k, h - k), lerpColor(a, b, t(k, steps)));
                break;
            }
            case kgdRadial: {
                // The full rectangle takes the start colour first, so anything the ellipses leave
                // uncovered is still painted.
                fill(r, a);
                const int steps = std::max(w, h) / 2;
                noPen();
                for (int k = 0; k < steps; ++k) {
                    brush(lerpColor(a, b, t(k, steps)));
                    // Each ellipse starts one fifth of the size beyond every edge and moves in by
                    // w·k/(2·steps) and h·k/(2·steps) per side. For example, w=200 and h=100 give
                    // steps=100, and at k=50 the ellipse is (10, 5, 190, 95).
                    const int dx = w * k / (2 * steps), dy = h * k / (2 * steps);
                    C->Ellipse(-w / 5 + dx, -h / 5 + dy, w + w / 5 - dx, h + h / 5 - dy);
                }
                break;
            }
            default:
                // All other direction values, including unknown ones, go to diagonalGradient. It
                // draws falling lines for any direction it does not name as rising.
                diagonalGradient(g.Direction, w, h, a, b);
                break;
        }
    }

    // The diagonal directions paint one 45-degree line per colour step: from
    // a corner to the opposite one, or from the middle diagonal out to both
    // corners.
    void diagonalGradient(Byte direction, int w, int h, TColor a, TColor b) {
        const bool rising = direction == kgdFromTopLeft || direction == kgdDiagonalUp;  // lines x + y = k
        const bool twoSided = direction == kgdDiagonalUp || direction == kgdDiagonalDown;
        // One line for each value of x+y (or of x−y) that touches the rectangle, so w+h−1 lines
        // cover every pixel.
        const int n = w + h - 1;
        for (int k = 0; k < n; ++k) {
            double f = n > 1 ? static_cast<double>(k) / (n - 1) : 0;
            // The two-sided case folds the fraction, so the middle line gets the start colour and
            // both corners reach the end colour.
            if (twoSided) f = std::abs(2 * f - 1);
            pen(lerpColor(a, b, f));
            if (rising) {
                // x + y = k, inside the rectangle
                const int x0 = std::min(k, w - 1), y0 = k - x0;
                const int y1 = std::min(k, h - 1), x1 = k - y1;
                // (x0,y0) lies on the top or right edge and (x1,y1) on the left or bottom edge.
                // LineTo goes one diagonal step further because it leaves its last pixel out. For
                // example, w=4, h=3, k=4 paints (3,1) and (2,2), ending at (1,3).
                C->MoveTo(x0, y0);
                C->LineTo(x1 - 1, y1 + 1);
            } else {
                // x - y = d: falling lines, counted from the bottom-left corner
                const int d = k - (h - 1);
                const int xs = std::max(0, d), xe = std::min(w - 1, h - 1 + d);
                C->MoveTo(xs, xs - d);
                C->LineTo(xe + 1, xe - d + 1);
            }
        }
    }

    // ---- Bevels ----

    void frame3D(TRect& r, TColor topLeft, TColor bottomRight, int width) {
        // Each pass paints one ring and moves r in by one pixel, stopping once r is empty. The top
        // and left lines stop one pixel short, so the bottom-right colour owns the top-right and
        // bottom-left corners.
        for (int i = 0; i < width && !r.IsEmpty(); ++i) {
            fill(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), topLeft);
            fill(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), topLeft);
            fill(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), bottomRight);
            fill(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), bottomRight);
            r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
    }

    void bevel(TRect& r, TBevelCut cut) {
        // The width is kept within 0..10000. bvNone, or any other cut, leaves r unchanged, and
        // bvSpace only takes the space without painting it.
        const int w = length(FChart.GetBevelWidth(), 10000);
        if (cut == bvRaised) frame3D(r, clBtnHighlight, clBtnShadow, w);
        if (cut == bvLowered) frame3D(r, clBtnShadow, clBtnHighlight, w);
        if (cut == bvSpace) r = Rect(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w);
    }

    void bevels(TRect& r) {
        bevel(r, FChart.GetBevelOuter());
        // The border between the two bevels is only space. It shows whatever background is already
        // there.
        const int b = length(FChart.GetBorderWidth(), 10000);
        r = Rect(r.Left + b, r.Top + b, r.Right - b, r.Bottom - b);
        bevel(r, FChart.GetBevelInner());
    }

    // ---- Titles ----

    // Draws a title at the top (or a foot at the bottom) of r and takes its
    // space from r.
    void title(const TChartTitle& t, TRect& r, bool top) {
        // Hidden or empty titles take no space from r.
        if (!t.Visible || t.Text.empty()) return;
        std::vector<WideString> lines;
        WideString all = AdjustLineBreaks(AnsiToWide(t.Text));
        // Lines are split at CR LF after AdjustLineBreaks. A text ending in a line break gives an
        // empty last line that still takes a line's height.
        for (size_t at = 0;;) {
            const size_t e = all.find(u"\r\n", at);
            lines.push_back(all.substr(at, e == WideString::npos ? WideString::npos : e - at));
            if (e == WideString::npos) break;
            at = e + 2;
        }
        font(t.Font);
        // The height of "Wg" covers ascenders and descenders, and every line uses it.
        const int lineHeight = C->TextHeight(u"Wg");
        int widest = 0;
        for (const WideString& l : lines) widest = std::max(widest, C->TextWidth(l));
        const int h = lineHeight * static_cast<int>(lines.size());
        // For example, two 16-pixel lines at r.Top=10 give y0=12 and h=32. The box runs from 11 to
        // 45, and r.Top then becomes 47.
        const int y0 = top ? r.Top + 2 : r.Bottom - 2 - h;
        // The box: round the text when AdjustFrame, else the full width.
        TRect box = Rect(r.Left, y0 - 1, r.Right, y0 + h + 1);
        if (t.AdjustFrame) {
            // This uses the same alignment rule as the lines below, applied to the widest line, so
            // the box holds every line.
            int x = r.Left + (r.Width() - widest) / 2;
            if (t.Alignment == taLeftJustify) x = r.Left + 2;
            if (t.Alignment == taRightJustify) x = r.Right - 2 - widest;
            box = Rect(x - 2, y0 - 1, x + widest + 2, y0 + h + 1);
        }
        if (brushStyle(t.BrushStyle) != bsClear) {
            brush(t.BrushColor, t.BrushStyle);
            noPen();
            // The fill is grown by one on the right and bottom. A rectangle drawn with no pen
            // leaves its last row and column unfilled, and this makes the fill match the frame.
            C->Rectangle(box.Left, box.Top, box.Right + 1, box.Bottom + 1);
        }
        if (t.Frame.Visible) {
            pen(t.Frame);
            C->GetBrush()->SetStyle(bsClear);
            C->Rectangle(box);
        }
        font(t.Font);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int w = C->TextWidth(lines[i]);
            int x = r.Left + (r.Width() - w) / 2;
            if (t.Alignment == taLeftJustify) x = r.Left + 2;
            if (t.Alignment == taRightJustify) x = r.Right - 2 - w;
            text(x, y0 + lineHeight * static_cast<int>(i), lines[i]);
        }
        // Two pixels separate the box from whatever is painted next in r.
        if (top)
            r.Top = box.Bottom + 2;
        else
            r.Bottom = box.Top - 2;
    }

    // ---- Legend ----

    std::vector<LegendEntry> legendEntries() {
        std::vector<LegendEntry> out;
        const TChartSeries* perPoint = nullptr;
        // Per-value entries are considered only for lsValues and lsAuto. perPoint is the first
        // active series that is a pie or colours each point.
        if (S.Legend.LegendStyle == lsValues || S.Legend.LegendStyle == lsAuto) {
            int active = 0;
            for (int i = 0; i < FChart.SeriesCount(); ++i) {
                const TChartSeries* s = FChart.GetSeries(i);
                if (!s->Active) continue;
                ++active;
                if (s->Kind() == stPie || s->ColorEachPoint) perPoint = perPoint ? perPoint : s;
            }
            // lsAuto keeps per-value entries only when one series is active or the chosen series
            // is a pie; lsValues keeps them whatever the count. If no series qualifies, the legend
            // lists series instead.
            if (S.Legend.LegendStyle == lsAuto && active > 1 && (!perPoint || perPoint->Kind() != stPie))
                perPoint = nullptr;
        }
        if (perPoint) {
            const int first = std::max(0, S.Legend.FirstValue);
            // Starts at FirstValue (a negative value counts as 0), skips null points and stops at
            // 200 entries.
            for (int i = first; i < perPoint->Count() && out.size() < 200; ++i) {
                if (perPoint->IsNull(i)) continue;
                WideString t = perPoint->GetLabel(i);
                const WideString v = format(perPoint->ValueFormat, perPoint->MandatoryValueList()->Value(i));
                // The value joins the label on its left or right. When the label is empty the
                // value stands alone; for example, left-value style with label "Q1" and value 12
                // shows "12 Q1".
                if (S.Legend.TextStyle == ltsLeftValue) t = t.empty() ? v : v + u" " + t;
                if (S.Legend.TextStyle == ltsRightValue) t = t.empty() ? v : t + u" " + v;
                if (t.empty()) t = v;
                out.push_back({t, pointColour(*perPoint, i)});
            }
        } else {
            for (int i = 0; i < FChart.SeriesCount(); ++i) {
                const TChartSeries* s = FChart.GetSeries(i);
                if (!s->Active || !s->ShowInLegend) continue;
                WideString t = s->GetTitle();
                // An untitled series is named by its 1-based position among all series, inactive
                // ones included.
                if (t.empty()) t = u"Series" + IntToStr(i + 1);
                out.push_back({t, s->SeriesColor});
            }
        }
        // Inverting happens after the 200-entry cut, so it shows the same entries in the opposite
        // order.
        if (S.Legend.Inverted) std::reverse(out.begin(), out.end());
        return out;
    }

    void legend(TRect& r) {
        const TChartLegend& l = S.Legend;
        if (!l.Visible) return;
        std::vector<LegendEntry> entries = legendEntries();
        if (entries.empty()) return;
        font(l.Font);
        // Each legend line takes the text height plus 2 plus the vertical margin (clamped to
        // 0..1000).
        const int lineH = C->TextHeight(u"Wg") + 2 + length(l.VertMargin);
        const int swatch = std::clamp(l.ColorWidth, 4, 100);
        int widest = 0;
        for (const LegendEntry& e : entries) widest = std::max(widest, C->TextWidth(e.Text));
        // An entry is the swatch, a 4-pixel gap, the widest text and another 4 pixels. On a
        // horizontal legend every entry takes this width.
        const int itemW = swatch + 4 + widest + 4;
        const bool vertical = l.Alignment == laLeft || l.Alignment == laRight;
        TRect box;
        if (vertical) {
            const int w = itemW + 6 + length(l.HorizMargin);
            const int h = lineH * static_cast<int>(entries.size()) + 4;
            // TopLeftPos is a percentage of the free height. For example, r.Top=20, a height of
            // 300, a legend 100 high and TopLeftPos 50 give top = 20 + 50·200/100 = 120.
            const int top = r.Top + std::clamp(l.TopLeftPos, 0, 100) * std::max(0, r.Height() - h) / 100;
            box = l.Alignment == laRight ? Rect(r.Right - w, top, r.Right, top + h)
                                         : Rect(r.Left, top, r.Left + w, top + h);
            // With ResizeChart the plot edge moves to 4 pixels past the legend. Without it, the
            // legend stays over the area the axes and series use.
            if (l.ResizeChart)
                (l.Alignment == laRight ? r.Right : r.Left) =
                    l.Alignment == laRight ? box.Left - 4 : box.Right + 4;
        } else {
            const int w = itemW * static_cast<int>(entries.size()) + 6;
            // A horizontal legend is one centred row. When it is wider than r, it starts at r.Left
            // and runs past the right edge.
            const int left = r.Left + std::max(0, (r.Width() - w) / 2);
            const int h = lineH + 4;
            box = l.Alignment == laTop ? Rect(left, r.Top, left + w, r.Top + h)
                                       : Rect(left, r.Bottom - h, left + w, r.Bottom);
            if (l.ResizeChart)
                (l.Alignment == laTop ? r.Top : r.Bottom) =
                    l.Alignment == laTop ? box.Bottom + 4 : box.Top - 4;
        }
        if (l.ShadowSize > 0) {
            // The shadow is offset down and right by at most 20 pixels, and is painted first so
            // the box covers most of it.
            const int d = std::min(l.ShadowSize, 20);
            fill(Rect(box.Left + d, box.Top + d, box.Right + d, box.Bottom + d), l.ShadowColor);
        }
        fill(box, l.Color);
        if (l.Frame.Visible) {
            pen(l.Frame);
            C->GetBrush()->SetStyle(bsClear);
            C->Rectangle(box);
        }
        font(l.Font);
        const int textH = C->TextHeight(u"Wg");
        for (size_t i = 0; i < entries.size(); ++i) {
            const int x = vertical ? box.Left + 3 : box.Left + 3 + itemW * static_cast<int>(i);
            const int y = vertical ? box.Top + 2 + lineH * static_cast<int>(i) : box.Top + 2;
            // The 8-pixel-high swatch is centred on the text height.
            const int sy = y + (textH - 8) / 2 + 1;
            pen(clBlack);
            brush(entries[i].Color);
            C->Rectangle(x, sy, x + swatch, sy + 8);
            font(l.Font);
            text(x + swatch + 4, y + 1, entries[i].Text);
            // Each entry except the first gets a dividing line at its top (vertical legend) or
            // just left of it (horizontal legend), so the lines fall between entries.
            if (l.DividingLines.Visible && i > 0) {
                pen(l.DividingLines);
                if (vertical) {
                    C->MoveTo(box.Left, y);
                    C->LineTo(box.Right, y);
                } else {
                    C->MoveTo(x - 1, box.Top);
                    C->LineTo(x - 1, box.Bottom);
                }
            }
        }
    }

    // ---- Series helpers ----

    const TChartSeries* firstPie() const {
        for (int i = 0; i < FChart.SeriesCount(); ++i) {
            const TChartSeries* s = FChart.GetSeries(i);
            // Series order decides which pie is used when several are active.
            if (s->Active && s->Kind() == stPie) return s;
        }
        return nullptr;
    }

    TColor pointColour(const TChartSeries& s, int i) const {
        // A pie takes a colour per slice unless its points have their own.
        if (s.Kind() == stPie && s.PointColor(i) == clTeeColor) {
            constexpr int n = sizeof ChartDefaults::SeriesPalette / sizeof ChartDefaults::SeriesPalette[0];
            return ChartDefaults::SeriesPalette[i % n];
        }
        return s.ValueColor(i);
    }

    bool onVertAxis(const TChartSeries& s, const TChartAxis* a) const {
        // A series on both vertical axes counts for left and right. Any value other than
        // aRightAxis means the left axis.
        if (s.VertAxis == aBothVertAxis) return a == &S.LeftAxis || a == &S.RightAxis;
        return (s.VertAxis == aRightAxis ? &S.RightAxis : &S.LeftAxis) == a;
    }
    bool onHorizAxis(const TChartSeries& s, const TChartAxis* a) const {
        if (s.HorizAxis == aBothHorizAxis) return a == &S.TopAxis || a == &S.BottomAxis;
        return (s.HorizAxis == aTopAxis ? &S.TopAxis : &S.BottomAxis) == a;
    }
    const TChartAxis& hAxis(const TChartSeries& s) const {
        // A series on both horizontal axes is drawn against the bottom one (vAxis likewise picks
        // the left), while planAxis counts it on both.
        return s.HorizAxis == aTopAxis ? S.TopAxis : S.BottomAxis;
    }
    const TChartAxis& vAxis(const TChartSeries& s) const {
        return s.VertAxis == aRightAxis ? S.RightAxis : S.LeftAxis;
    }

    // ---- Axes ----

    // The values a series shows along an axis.
    void extent(const TChartSeries& s, bool horizontal, double& lo, double& hi) const {
        auto take = [&](double v) {
            // Non-finite values are skipped. lo and hi must arrive either as +inf/−inf or as a
            // range already collected.
            if (!std::isfinite(v)) return;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        };
        const int n = s.Count();
        for (int i = 0; i < n; ++i) {
            if (s.IsNull(i)) continue;
            const double x = s.XValues()->Value(i), y = s.YValues()->Value(i);
            if (horizontal) {
                if (s.Kind() == stVertBar) {
                    // Vertical bars reach half a unit either side of their x, so the end bars fit.
                    // For example, bars at 1..5 give 0.5..5.5.
                    take(x - 0.5);
                    take(x + 0.5);
                } else {
                    take(x);
                }
                // Arrows and Gantt bars also reach their end x, held in list 2.
                if (s.Kind() == stArrows || s.Kind() == stGantt) take(s.List(2)->Value(i));
            } else if (s.Kind() == stHorzBar) {
                take(y - 0.5);
                take(y + 0.5);
            } else {
                take(y);
                // Arrows also reach their end y, held in list 3.
                if (s.Kind() == stArrows) take(s.List(3)->Value(i));
                if (s.Kind() == stGantt) {
                    take(y - 0.5);
                    take(y + 0.5);
                }
                if (s.Kind() == stBubble) {
                    // Bubbles cover their radius in vertical-axis units, taking list 2 as an
                    // absolute value.
                    take(y - std::abs(s.List(2)->Value(i)));
                    take(y + std::abs(s.List(2)->Value(i)));
                }
            }
        }
        // Bars and areas stand on zero.
        if (n > 0 && ((!horizontal && (s.Kind() == stVertBar || s.Kind() == stArea)) ||
                      (horizontal && s.Kind() == stHorzBar)))
            take(0);
    }

    // Collects the range of every active series on this axis, rounds it and builds labels. It then
    // writes the range to the axis's IMinimum and IMaximum and measures the label room across the
    // axis.
    void planAxis(AxisPlan& p, bool horizontal, int lengthPx) {
        TChartAxis& a = *p.Axis;
        // lo and hi start inverted, so the first value sets both, and no value at all leaves lo >
        // hi.
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        const TChartSeries* labelled = nullptr;
        for (int i = 0; i < FChart.SeriesCount(); ++i) {
            const TChartSeries& s = *FChart.GetSeries(i);
            if (!s.Active) continue;
            if (horizontal ? !onHorizAxis(s, &a) : !onVertAxis(s, &a)) continue;
            extent(s, horizontal, lo, hi);
            // A series' category axis is horizontal, except for horizontal bars, where it is
            // vertical. Only the first series with a text label on that axis supplies labels.
            const bool labelAxis = horizontal != (s.Kind() == stHorzBar);
            if (!labelled && labelAxis)
                for (int k = 0; k < s.Count(); ++k)
                    if (!s.LabelBytes(k).empty()) {
                        labelled = &s;
                        break;
                    }
        }
        // No usable values give the range 0..10.
        if (!(lo <= hi)) lo = 0, hi = 10;
        const bool autoMin = a.Automatic || a.AutomaticMinimum;
        const bool autoMax = a.Automatic || a.AutomaticMaximum;
        // A fixed minimum or maximum replaces the data bound, even when it lies inside the data.
        if (!autoMin) lo = a.Minimum.Value;
        if (!autoMax) hi = a.Maximum.Value;
        // Non-finite bounds or an overflowing span fall back to 0..1. Reversed bounds are swapped,
        // and equal ones are widened by 1 each way.
        if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo)) lo = 0, hi = 1;
        if (hi < lo) std::swap(lo, hi);
        if (hi == lo) lo -= 1, hi += 1;
        font(a.LabelsFont);
        // This is the least label spacing in pixels. Horizontal labels need the width of the top
        // value's text plus 12 (at least 40); vertical labels need two text heights (at least 20).
        const int spacing = horizontal ? std::max(40, C->TextWidth(format(a.ValuesFormat, hi)) + 12)
                                       : std::max(20, C->TextHeight(u"0") * 2);
        p.Labels.clear();
        if (a.Logarithmic && hi > 0) {
            // A logarithmic range needs positive bounds, so a lower bound at or below zero becomes
            // a thousandth of the upper.
            if (lo <= 0) lo = hi / 1000;
            if (autoMin) lo = std::pow(10.0, std::floor(std::log10(lo)));
            if (autoMax) hi = std::pow(10.0, std::ceil(std::log10(hi)));
            if (hi <= lo) hi = lo * 10;
            // Labels go at each power of ten within the range, at most 400. For example, data
            // 3..450 with automatic bounds gives 1..1000 and labels 1, 10, 100 and 1000.
            for (double v = std::pow(10.0, std::ceil(std::log10(lo) - 1e-9));
                 v <= hi * (1 + 1e-9) && p.Labels.size() < 400; v *= 10)
                p.Labels.push_back({v, format(a.ValuesFormat, v)});
        } else {
            double step = a.DesiredIncrement.Value > 0 ? a.DesiredIncrement.Value : 0;
            // The step is the larger of the desired increment and a round step that keeps labels
            // spacing pixels apart. For example, 0..37 on 400 pixels with spacing 20 gives raw
            // 37/20 = 1.85, a step of 2 and an automatic top of 38.
            const double minStep = niceStep((hi - lo) / std::max(1, lengthPx / spacing));
            step = std::max(step, minStep);
            // The 1e-9 margins keep a bound already on a multiple of the step from moving a step
            // out through rounding.
            if (autoMin) lo = std::floor(lo / step + 1e-9) * step;
            if (autoMax) hi = std::ceil(hi / step - 1e-9) * step;
            if (hi == lo) hi = lo + step;
            p.Step = step;
            // For auto, text and mark label styles, text labels replace value labels when a series
            // has them. They sit at the series' own positions, up to 2000 of them.
            if (labelled && (a.LabelStyle == talAuto || a.LabelStyle == talText || a.LabelStyle == talMark)) {
                const TChartValueList* where = horizontal ? labelled->XValues() : labelled->YValues();
                for (int k = 0; k < labelled->Count() && p.Labels.size() < 2000; ++k)
                    if (!labelled->LabelBytes(k).empty())
                        p.Labels.push_back({where->Value(k), labelled->GetLabel(k)});
            } else if (a.LabelStyle != talNone) {
                // Value labels go at each multiple of the step within the range, at most 400. A
                // value within a billionth of a step of zero is stored as exactly 0.
                const double first = std::ceil(lo / step - 1e-9) * step;
                for (int k = 0; p.Labels.size() < 400; ++k) {
                    const double v = first + k * step;
                    if (v > hi + step * 1e-9) break;
                    p.Labels.push_back({std::abs(v) < step * 1e-9 ? 0.0 : v, format(a.ValuesFormat, v)});
                }
            }
        }
        p.Lo = lo;
        p.Hi = hi;
        // The axis keeps this range. area and bars read IMinimum and IMaximum back to clamp their
        // zero base, and the second pass overwrites the first.
        a.IMinimum = lo;
        a.IMaximum = hi;
        // The room the labels take across the axis.
        p.LabelExtent = 0;
        if (a.Labels)
            for (const auto& [v, t] : p.Labels) {
                const TSize sz = C->TextExtent(t);
                // Labels turned by 90 or 270 degrees take their width across a horizontal axis and
                // their height across a vertical one. Sizes are measured with the labels font
                // unturned.
                const bool upright = (std::abs(a.LabelsAngle) % 180) == 90;
                const int across = horizontal ? (upright ? sz.cx : sz.cy) : (upright ? sz.cy : sz.cx);
                p.LabelExtent = std::max(p.LabelExtent, across);
            }
        // A positive LabelsSize replaces the measured room, clamped to 1000.
        if (a.LabelsSize > 0) p.LabelExtent = length(a.LabelsSize);
    }

    int titleExtent(const TChartAxis& a) {
        if (a.TitleCaption.empty()) return 0;
        // A positive TitleSize replaces the measured height. Otherwise the title font is selected
        // and measured.
        if (a.TitleSize > 0) return length(a.TitleSize);
        font(a.TitleFont);
        return C->TextHeight(u"Wg") + 2;
    }

    int room(const AxisPlan& p) {
        if (!p.Shown) return 0;
        const TChartAxis& a = *p.Axis;
        // For example, tick length 4, labels 30 across and a 16-pixel title take 4+2+30+2+16 = 54
        // pixels.
        return length(a.TickLength) + 2 + (a.Labels ? p.LabelExtent + 2 : 0) + titleExtent(a);
    }

    void axesAndSeries(const TRect& outer) {
        AxisPlan left(&S.LeftAxis), right(&S.RightAxis), top(&S.TopAxis), bottom(&S.BottomAxis);
        // The axes the series use; an empty chart shows the left and bottom ones.
        bool any = false;
        for (int i = 0; i < FChart.SeriesCount(); ++i) {
            const TChartSeries& s = *FChart.GetSeries(i);
            if (!s.Active) continue;
            any = true;
            // Used only ever turns on, so an axis is used if any active series uses it.
            for (AxisPlan* p : {&left, &right}) p->Used = p->Used || onVertAxis(s, p->Axis);
            for (AxisPlan* p : {&top, &bottom}) p->Used = p->Used || onHorizAxis(s, p->Axis);
        }
        // With no active series the left and bottom axes are used, so an empty chart still shows
        // axes ranged 0..10.
        if (!any) left.Used = bottom.Used = true;
        for (AxisPlan* p : {&left, &right, &top, &bottom})
            p->Shown = p->Used && S.AxisVisible && p->Axis->Visible;
        // Two passes: the label room depends on the ranges, which depend on
        // the plot size.
        TRect plot = outer;
        // Pass one plans with the whole area and pass two with the plot pass one left, so label
        // counts and widths suit the final size. The plot from pass two is used as it stands.
        for (int pass = 0; pass < 2; ++pass) {
            planAxis(left, false, plot.Height());
            planAxis(right, false, plot.Height());
            planAxis(bottom, true, plot.Width());
            planAxis(top, true, plot.Width());
            plot = Rect(outer.Left + room(left), outer.Top + room(top), outer.Right - room(right),
                        outer.Bottom - room(bottom));
            // Hidden axes still leave a margin, 6 pixels at the top or bottom and 10 at the sides,
            // so the end labels of the other axes are not cut off.
            if (!top.Shown) plot.Top += 6;  // room for the top label's half height
            if (!right.Shown) plot.Right -= 10;
            if (!bottom.Shown) plot.Bottom -= 6;
            if (!left.Shown) plot.Left += 10;
        }
        // A plot under 2 pixels wide or high draws nothing further: no wall, axes, frame, series
        // or marks.
        if (plot.Width() < 2 || plot.Height() < 2) return;
        for (AxisPlan* p : {&left, &right}) {
            p->Axis->Horizontal = false;
            // Vertical axes run from the bottom pixel up to the top, so larger values land higher;
            // horizontal axes run left to right. These are set before anything maps values to
            // pixels.
            p->Axis->IStartPos = plot.Bottom - 1;
            p->Axis->IEndPos = plot.Top;
        }
        for (AxisPlan* p : {&top, &bottom}) {
            p->Axis->Horizontal = true;
            p->Axis->IStartPos = plot.Left;
            p->Axis->IEndPos = plot.Right - 1;
        }
        // Drawing order is wall, grid, axes, plot frame, series, then marks. Each layer paints
        // over the ones before it.
        backWall(plot);
        for (AxisPlan* p : {&left, &bottom})
            if (p->Used) grid(*p, plot);
        for (AxisPlan* p : {&left, &right, &top, &bottom})
            if (p->Shown) axis(*p, plot, p == &left || p == &right, p == &right || p == &top);
        if (S.Frame.Visible) {
            pen(S.Frame);
            C->GetBrush()->SetStyle(bsClear);
            // The frame sits one pixel outside the plot on every side, over the axis lines.
            C->Rectangle(plot.Left - 1, plot.Top - 1, plot.Right + 1, plot.Bottom + 1);
        }
        series(plot);
    }

    void backWall(const TRect& plot) {
        const TChartWall& w = S.BackWall;
        if (brushStyle(w.BrushStyle) != bsClear) {
            // A wall Color of clTeeColor defers to BrushColor.
            brush(w.Color != clTeeColor ? w.Color : w.BrushColor, w.BrushStyle);
            noPen();
            C->Rectangle(plot.Left, plot.Top, plot.Right + 1, plot.Bottom + 1);
        }
        if (w.Pen.Visible) {
            pen(w.Pen);
            C->GetBrush()->SetStyle(bsClear);
            C->Rectangle(plot.Left - 1, plot.Top - 1, plot.Right + 1, plot.Bottom + 1);
        }
    }

    // Grid lines across the plot at the labels of the left axis (horizontal
    // lines) and of the bottom axis (vertical lines).
    void grid(const AxisPlan& p, const TRect& plot) {
        const TChartAxis& a = *p.Axis;
        if (!a.Grid.Visible || !S.AxisVisible) return;
        pen(a.Grid);
        C->GetBrush()->SetStyle(bsClear);
        const bool vertical = !a.Horizontal;
        for (const auto& [v, t] : p.Labels) {
            int pos = a.CalcPosValue(v);
            // GridCentered moves each line halfway to the next step's position. For example,
            // labels at pixels 100 and 140 give a line at 120.
            if (a.GridCentered && p.Step > 0) pos = (pos + a.CalcPosValue(v + p.Step)) / 2;
            if (vertical) {
                // Positions from the top edge up to but not including the bottom edge are drawn;
                // others are skipped.
                if (pos < plot.Top || pos >= plot.Bottom) continue;
                C->MoveTo(plot.Left, pos);
                C->LineTo(plot.Right, pos);
            } else {
                if (pos < plot.Left || pos >= plot.Right) continue;
                C->MoveTo(pos, plot.Top);
                C->LineTo(pos, plot.Bottom);
            }
        }
    }

    void axis(const AxisPlan& p, const TRect& plot, bool vertical, bool far) {
        const TChartAxis& a = *p.Axis;
        // The axis line just outside the plot.
        const int line = vertical ? (far ? plot.Right : plot.Left - 1) : (far ? plot.Top - 1 : plot.Bottom);
        // For left, right, top and bottom axes the outward sign is −1, +1, −1 and +1. It is in x
        // for vertical axes and in y for horizontal ones, where the far (top) axis faces up.
        const int out = far ? 1 : -1;  // away from the plot, in x for vertical axes, in y otherwise
        const int dir = vertical ? out : -out;
        if (a.Axis.Visible) {
            pen(a.Axis);
            if (vertical) {
                C->MoveTo(line, plot.Top);
                C->LineTo(line, plot.Bottom);
            } else {
                C->MoveTo(plot.Left, line);
                C->LineTo(plot.Right, line);
            }
        }
        auto tick = [&](int pos, int length, const TChartPen& tp, int sign) {
            if (!tp.Visible || length <= 0) return;
            pen(tp);
            if (vertical) {
                C->MoveTo(line, pos);
                C->LineTo(line + sign * length, pos);
            } else {
                C->MoveTo(pos, line);
                C->LineTo(pos, line + sign * length);
            }
        };
        for (const auto& [v, t] : p.Labels) {
            const int pos = a.CalcPosValue(v);
            if (vertical ? (pos < plot.Top || pos >= plot.Bottom) : (pos < plot.Left || pos >= plot.Right))
                continue;
            // Outer ticks point away from the plot and inner ticks point back into it.
            tick(pos, length(a.TickLength), a.Ticks, vertical ? out : dir);
            tick(pos, length(a.TickInnerLength), a.TicksInner, vertical ? -out : -dir);
            // Minor ticks split the step after each label into MinorTickCount+1 parts. For
            // example, step 10 and count 4 put ticks at v+2, v+4, v+6 and v+8. They are not drawn
            // on logarithmic axes, and only for counts 1 to 99.
            if (a.MinorTickCount > 0 && a.MinorTickCount < 100 && p.Step > 0 && !a.Logarithmic)
                for (int m = 1; m <= a.MinorTickCount; ++m) {
                    const int mp = a.CalcPosValue(v + p.Step * m / (a.MinorTickCount + 1));
                    if (vertical ? (mp >= plot.Top && mp < plot.Bottom)
                                 : (mp >= plot.Left && mp < plot.Right))
                        tick(mp, length(a.MinorTickLength), a.MinorTicks, vertical ? out : dir);
                }
        }
        const int tickRoom = length(a.TickLength) + 2;
        if (a.Labels) {
            font(a.LabelsFont, a.LabelsAngle);
            for (const auto& [v, t] : p.Labels) {
                const int pos = a.CalcPosValue(v);
                // Unlike ticks, labels may sit one pixel beyond either end of the plot, so labels
                // at the very ends of the range still print.
                if (vertical ? (pos < plot.Top - 1 || pos > plot.Bottom)
                             : (pos < plot.Left - 1 || pos > plot.Right))
                    continue;
                // The size is measured unturned, so sz.cx is always the length along the text and
                // sz.cy its height, whatever LabelsAngle is.
                font(a.LabelsFont, 0);
                const TSize sz = C->TextExtent(t);
                font(a.LabelsFont, a.LabelsAngle);
                const bool upright = (std::abs(a.LabelsAngle) % 180) == 90;
                if (vertical) {
                    // Left-axis labels end tickRoom before the line and right-axis labels start
                    // tickRoom after it. Upright labels take their height across the axis.
                    const int x = far ? line + tickRoom : line - tickRoom - (upright ? sz.cy : sz.cx);
                    if (upright)
                        text(x, pos + sz.cx / 2, t);
                    else
                        text(x, pos - sz.cy / 2, t);
                } else {
                    // Top-axis labels sit above the line by their extent across it; bottom-axis
                    // labels start tickRoom below it.
                    const int y = far ? line - tickRoom - (upright ? sz.cx : sz.cy) : line + tickRoom;
                    if (upright)
                        text(pos - sz.cy / 2, y + sz.cx, t);
                    else
                        text(pos - sz.cx / 2, y, t);
                }
            }
        }
        if (!a.TitleCaption.empty()) {
            const WideString caption = AnsiToWide(a.TitleCaption);
            font(a.TitleFont, 0);
            const TSize sz = C->TextExtent(caption);
            // The title goes beyond the room of the ticks and labels, matching what room()
            // reserved.
            const int room = tickRoom + (a.Labels ? p.LabelExtent + 2 : 0);
            if (vertical) {
                // Vertical titles turn 90 degrees on the left, reading upward, and 270 on the
                // right, reading downward. Each starts half its length below or above the plot's
                // middle, because turned text runs upward or downward from its start.
                font(a.TitleFont, far ? 270 : 90);
                const int y = (plot.Top + plot.Bottom) / 2;
                if (far)
                    text(line + room + sz.cy, y - sz.cx / 2, caption);
                else
                    text(line - room - sz.cy, y + sz.cx / 2, caption);
            } else {
                font(a.TitleFont, 0);
                // Horizontal titles are centred on the plot, not on the whole chart.
                const int x = (plot.Left + plot.Right - sz.cx) / 2;
                text(x, far ? line - room - sz.cy : line + room, caption);
            }
        }
    }

    // ---- Series ----

    void series(const TRect& plot) {
        // The state is saved before clipping, so RestoreDC drops the clip. Marks, drawn later, set
        // their own clip.
        const int saved = SaveDC(C);
        if (S.ClipPoints) IntersectClipRect(C, plot.Left, plot.Top, plot.Right, plot.Bottom);
        // Bars of the same direction stand side by side.
        std::vector<const TChartSeries*> vbars, hbars;
        // Bar series are collected by direction, in series order. A bar series' index in its group
        // gives its slot beside the others.
        for (int i = 0; i < FChart.SeriesCount(); ++i) {
            const TChartSeries* s = FChart.GetSeries(i);
            if (!s->Active) continue;
            if (s->Kind() == stVertBar) vbars.push_back(s);
            if (s->Kind() == stHorzBar) hbars.push_back(s);
        }
        for (int i = 0; i < FChart.SeriesCount(); ++i) {
            const TChartSeries& s = *FChart.GetSeries(i);
            if (!s.Active) continue;
            const TChartAxis& h = hAxis(s);
            const TChartAxis& v = vAxis(s);
            switch (s.Kind()) {
                case stLine:
                case stFastLine:
                    lines(s, h, v);
                    break;
                case stArea:
                    area(s, h, v);
                    break;
                case stPoint:
                    points(s, h, v);
                    break;
                case stVertBar:
                    bars(s, h, v, vbars, false);
                    break;
                case stHorzBar:
                    // Horizontal bars pass the vertical axis as `along`, the axis of their
                    // positions.
                    bars(s, v, h, hbars, true);
                    break;
                case stShape:
                    shape(static_cast<const TChartShape&>(s), h, v);
                    break;
                case stArrows:
                    arrows(s, h, v);
                    break;
                case stGantt:
                    gantt(s, h, v);
                    break;
                case stBubble:
                    bubbles(s, h, v);
                    break;
                // Pies and any other kinds draw nothing here.
                default:
                    break;
            }
        }
        RestoreDC(C, saved);
        // Marks come after all series, so no series paints over another series' marks.
        for (int i = 0; i < FChart.SeriesCount(); ++i) {
            const TChartSeries& s = *FChart.GetSeries(i);
            if (s.Active && s.Marks.Visible) marks(s, plot);
        }
    }

    TPoint at(const TChartAxis& h, const TChartAxis& v, double x, double y) const {
        return {h.CalcPosValue(x), v.CalcPosValue(y)};
    }

    void lines(const TChartSeries& s, const TChartAxis& h, const TChartAxis& v) {
        pen(s.SeriesColor);
        std::vector<TPoint> run;
        // The reserve is only a size hint, capped at 100000 points.
        run.reserve(static_cast<size_t>(std::min(s.Count(), 100000)));
        const auto& xs = s.XValues()->Values();
        const auto& ys = s.YValues()->Values();
        auto flush = [&] {
            // A run of a single point becomes a 2-pixel segment, so an isolated value between
            // nulls still shows.
            if (run.size() == 1) run.push_back({run[0].X + 1, run[0].Y});
            if (run.size() >= 2) C->Polyline(run);
            run.clear();
        };
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) {
                flush();
                continue;
            }
            const TPoint p = at(h, v, xs[static_cast<size_t>(i)], ys[static_cast<size_t>(i)]);
            // Points on the same pixel as the one before add nothing.
            if (!run.empty() && run.back() == p) continue;
            // A vertical run on one column keeps only its ends and extremes.
            if (run.size() >= 2 && run.back().X == p.X && run[run.size() - 2].X == p.X) {
                TPoint& last = run.back();
                const TPoint& before = run[run.size() - 2];
                // For example, in column 50 the points y=10, 20, 30 keep only (50,10) and (50,30).
                // A turn back, such as 20 then 15, adds a point, so the extreme stays in the run.
                const bool extends = (last.Y - before.Y) * (p.Y - last.Y) > 0;
                if (extends) {
                    last = p;
                    continue;
                }
            }
            run.push_back(p);
        }
        flush();
    }

    void area(const TChartSeries& s, const TChartAxis& h, const TChartAxis& v) {
        // The base is zero clamped into the axis range. With a range of 10..50, for example, areas
        // stand on the 10 line.
        const int base = v.CalcPosValue(std::clamp(0.0, v.IMinimum, v.IMaximum));
        std::vector<TPoint> poly;
        auto flush = [&] {
            if (poly.size() >= 1) {
                // Each run between nulls is closed down to the base below its first and last
                // points.
                poly.insert(poly.begin(), TPoint{poly.front().X, base});
                poly.push_back({poly.back().X, base});
                pen(clBlack);
                brush(s.SeriesColor);
                C->Polygon(poly);
            }
            poly.clear();
        };
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) {
                flush();
                continue;
            }
            poly.push_back(at(h, v, s.XValues()->Value(i), s.YValues()->Value(i)));
        }
        flush();
    }

    void points(const TChartSeries& s, const TChartAxis& h, const TChartAxis& v) {
        const int r = ChartDefaults::PointerSize;
        pen(clBlack);
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const TPoint p = at(h, v, s.XValues()->Value(i), s.YValues()->Value(i));
            brush(s.ValueColor(i));
            // Each point is a square 2·PointerSize+1 pixels wide, centred on the point and filled
            // in its colour.
            C->Rectangle(p.X - r, p.Y - r, p.X + r + 1, p.Y + r + 1);
        }
    }

    // Bars along `along` (the axis of their positions) with lengths on
    // `across`.  Horizontal bars swap the roles of X and Y.
    void bars(const TChartSeries& s, const TChartAxis& along, const TChartAxis& across,
              const std::vector<const TChartSeries*>& group, bool horizontal) {
        const int n = std::max<int>(1, static_cast<int>(group.size()));
        const int k = static_cast<int>(std::find(group.begin(), group.end(), &s) - group.begin());
        const int unit = std::abs(along.CalcPosValue(1) - along.CalcPosValue(0));
        // unit is the pixel length of one value along the axis, and the slot is BarWidthPercent of
        // it, split among the n series. For example, unit 60 at 70 percent gives slot 42; with n=3
        // each bar is 14 wide, and k=1 starts at centre − 21 + 14.
        const int slot = std::max(1, unit * ChartDefaults::BarWidthPercent / 100);
        const int width = std::max(1, slot / n);
        const int base = across.CalcPosValue(std::clamp(0.0, across.IMinimum, across.IMaximum));
        const auto& pos = horizontal ? s.YValues()->Values() : s.XValues()->Values();
        const auto& len = horizontal ? s.XValues()->Values() : s.YValues()->Values();
        pen(clBlack);
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const int centre = along.CalcPosValue(pos[static_cast<size_t>(i)]);
            const int start =
                horizontal ? centre + slot / 2 - (k + 1) * width : centre - slot / 2 + k * width;
            const int end = across.CalcPosValue(len[static_cast<size_t>(i)]);
            brush(s.ValueColor(i));
            if (horizontal)
                C->Rectangle(std::min(base, end), start, std::max(base, end) + 1, start + width + 1);
            else
                C->Rectangle(start, std::min(base, end), start + width + 1, std::max(base, end) + 1);
        }
    }

    void shape(const TChartShape& s, const TChartAxis& h, const TChartAxis& v) {
        // A shape needs at least two points; its two corners may come in any order, since spanRect
        // sorts them.
        if (s.Count() < 2) return;
        const TPoint a = at(h, v, s.GetX0(), s.GetY0());
        const TPoint b = at(h, v, s.GetX1(), s.GetY1());
        const TRect r = spanRect(a.X, a.Y, b.X, b.Y);
        // cx and cy are the middle pixel of the box, rounded down.
        const int cx = (r.Left + r.Right - 1) / 2, cy = (r.Top + r.Bottom - 1) / 2;
        pen(s.FrameColor);
        brush(s.SeriesColor);
        switch (s.GetStyle()) {
            case ssCircle:
                C->Ellipse(r);
                break;
            case ssVertLine:
                C->MoveTo(cx, r.Top);
                C->LineTo(cx, r.Bottom);
                break;
            case ssHorizLine:
                C->MoveTo(r.Left, cy);
                C->LineTo(r.Right, cy);
                break;
            case ssTriangle: {
                const TPoint pts[] = {{cx, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
                C->Polygon(pts);
                break;
            }
            case ssInvertTriangle: {
                const TPoint pts[] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {cx, r.Bottom - 1}};
                C->Polygon(pts);
                break;
            }
            case ssLine:
                // ssLine is the only style that keeps the direction from the first point to the
                // second instead of using the box.
                C->MoveTo(a.X, a.Y);
                C->LineTo(b.X, b.Y);
                break;
            case ssDiamond: {
                const TPoint pts[] = {{cx, r.Top}, {r.Right - 1, cy}, {cx, r.Bottom - 1}, {r.Left, cy}};
                C->Polygon(pts);
                break;
            }
            default:
                // Unknown styles are drawn as a rectangle.
                C->Rectangle(r);
                break;
        }
    }

    void arrows(const TChartSeries& s, const TChartAxis& h, const TChartAxis& v) {
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const TPoint a = at(h, v, s.XValues()->Value(i), s.YValues()->Value(i));
            const TPoint b = at(h, v, s.List(2)->Value(i), s.List(3)->Value(i));
            const TColor c = s.ValueColor(i);
            pen(c);
            C->MoveTo(a.X, a.Y);
            C->LineTo(b.X, b.Y);
            // The head: a filled triangle with its tip on the end point.
            const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
            // Arrows shorter than a pixel get no head, which also avoids dividing by zero.
            if (len < 1) continue;
            const double ux = dx / len, uy = dy / len, size = 8;
            // The head reaches 8 pixels back along the arrow and 4 to each side. For example, an
            // arrow from (0,0) to (20,0) gives the head (20,0), (12,4), (12,−4).
            const TPoint head[] = {b,
                                   {static_cast<int>(std::lround(b.X - ux * size - uy * size / 2)),
                                    static_cast<int>(std::lround(b.Y - uy * size + ux * size / 2))},
                                   {static_cast<int>(std::lround(b.X - ux * size + uy * size / 2)),
                                    static_cast<int>(std::lround(b.Y - uy * size - ux * size / 2))}};
            brush(c);
            C->Polygon(head);
        }
    }

    void gantt(const TChartSeries& s, const TChartAxis& h, const TChartAxis& v) {
        const int unit = std::abs(v.CalcPosValue(1) - v.CalcPosValue(0));
        // Gantt bars are BarWidthPercent of one vertical unit high. For example, a unit of 40
        // pixels at 70 percent gives half=14 and a bar 29 pixels high.
        const int half = std::max(1, unit * ChartDefaults::BarWidthPercent / 200);
        pen(clBlack);
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const int x0 = h.CalcPosValue(s.XValues()->Value(i));
            const int x1 = h.CalcPosValue(s.List(2)->Value(i));
            const int y = v.CalcPosValue(s.YValues()->Value(i));
            brush(s.ValueColor(i));
            C->Rectangle(std::min(x0, x1), y - half, std::max(x0, x1) + 1, y + half + 1);
        }
    }

    void bubbles(const TChartSeries& s, const TChartAxis& h, const TChartAxis& v) {
        pen(clBlack);
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const double y = s.YValues()->Value(i);
            const TPoint c = at(h, v, s.XValues()->Value(i), y);
            // The radius is in units of the vertical axis.
            const int r = std::min(10000, std::abs(v.CalcPosValue(y + std::abs(s.List(2)->Value(i))) - c.Y));
            brush(s.ValueColor(i));
            C->Ellipse(c.X - r, c.Y - r, c.X + r + 1, c.Y + r + 1);
        }
    }

    // ---- Pie ----

    void paintPie(const TPieSeries& s, const TRect& r) {
        const bool marks = s.Marks.Visible;
        const int room = marks ? std::clamp(s.Marks.ArrowLength, 0, 100) + 16 : 4;
        // For example, a 400×300 area with marks and arrow length 20 reserves 36 pixels, so radius
        // = 150 − 36 = 114.
        const int radius = std::max(0, std::min(r.Width(), r.Height()) / 2 - room);
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        double total = 0;
        for (int i = 0; i < s.Count(); ++i)
            if (!s.IsNull(i)) total += std::abs(s.YValues()->Value(i));
        // pieMarks reads FPie and FPieAngles. The angles are reset for every point, nulls
        // included, so they index the same way as the series.
        FPie = {cx, cy, radius};
        FPieAngles.assign(static_cast<size_t>(s.Count()), 0);
        // Nothing is drawn when there is no room or the total is zero or not finite; FPie is still
        // recorded.
        if (radius <= 0 || !(total > 0) || !std::isfinite(total)) return;
        // Angles are in degrees, counter-clockwise from the positive x direction, starting at
        // RotationAngle. Negative values count by their size.
        double angle = s.RotationAngle;
        pen(clBlack);
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const double sweep = std::abs(s.YValues()->Value(i)) / total * 360;
            // For example, values 1 and 3 give sweeps of 90 and 270 degrees; with rotation 0 the
            // middle angles stored are 45 and 225.
            FPieAngles[static_cast<size_t>(i)] = angle + sweep / 2;
            std::vector<TPoint> poly{{cx, cy}};
            // Arc points are at most 3 degrees apart, with at least 2 segments; a 90-degree slice
            // gets 31.
            const int steps = std::max(2, static_cast<int>(sweep / 3) + 1);
            for (int k = 0; k <= steps; ++k) {
                const double a = (angle + sweep * k / steps) * Pi / 180;
                // Counter-clockwise on the screen: y grows downwards.
                poly.push_back({cx + static_cast<int>(std::lround(radius * std::cos(a))),
                                cy - static_cast<int>(std::lround(radius * std::sin(a)))});
            }
            brush(pointColour(s, i));
            C->Polygon(poly);
            angle += sweep;
        }
        // series() is never reached for a pie, so its marks are drawn only here.
        if (marks) pieMarks(s, total);
    }

    void pieMarks(const TPieSeries& s, double total) {
        for (int i = 0; i < s.Count(); ++i) {
            if (s.IsNull(i)) continue;
            const double a = FPieAngles[static_cast<size_t>(i)] * Pi / 180;
            const int len = std::clamp(s.Marks.ArrowLength, 0, 100);
            // Each arrow runs from the rim outward by the arrow length, along the middle angle of
            // its slice.
            const TPoint from{FPie.X + static_cast<int>(std::lround(FPie.R * std::cos(a))),
                              FPie.Y - static_cast<int>(std::lround(FPie.R * std::sin(a)))};
            const TPoint to{FPie.X + static_cast<int>(std::lround((FPie.R + len) * std::cos(a))),
                            FPie.Y - static_cast<int>(std::lround((FPie.R + len) * std::sin(a)))};
            // Slices on the right half (cos ≥ 0) put the box to the right of the arrow's end; the
            // others put it to the left.
            markAt(s, i, total, from, to, std::cos(a) >= 0);
        }
    }

    // ---- Marks ----

    WideString markText(const TChartSeries& s, int i, double total) const {
        const double value = s.MandatoryValueList()->Value(i);
        const WideString v = format(s.ValueFormat, value);
        const WideString label = s.GetLabel(i);
        // The percent is empty when the total is zero, and ofTotal then shows only " of " and the
        // total.
        const WideString percent = total != 0 ? format(s.PercentFormat, value / total * 100) : u"";
        const WideString ofTotal = percent + u" of " + format(s.ValueFormat, total);
        switch (s.Marks.Style) {
            case msPercent:
                return percent;
            case msLabel:
            // msLegend is treated like msLabel. The label styles fall back to the value or the
            // percent when the point has no label.
            case msLegend:
                return label.empty() ? v : label;
            case msLabelPercent:
                return label.empty() ? percent : label + u" " + percent;
            case msLabelValue:
                return label.empty() ? v : label + u" " + v;
            case msPercentTotal:
                return ofTotal;
            case msLabelPercentTotal:
                return label.empty() ? ofTotal : label + u" " + ofTotal;
            case msXValue:
                return format(s.ValueFormat, s.XValues()->Value(i));
            default:
                // msValue and any other style show the value.
                return v;
        }
    }

    // One mark: an arrow from the point, a box at the arrow's end.  A custom
    // position puts the box and arrow where it says.
    void markAt(const TChartSeries& s, int i, double total, TPoint from, TPoint to, bool rightwards = true) {
        const TSeriesMarks& m = s.Marks;
        const WideString t = markText(s, i, total);
        // Empty text means no mark at all, not even the arrow.
        if (t.empty()) return;
        font(m.Font);
        const TSize sz = C->TextExtent(t);
        TRect box;
        // A custom position applies only when the position list reaches index i and that entry is
        // marked Custom.
        const TSeriesMarkPosition* custom =
            i < static_cast<int>(m.Positions.size()) && m.Positions[static_cast<size_t>(i)].Custom
                ? &m.Positions[static_cast<size_t>(i)]
                : nullptr;
        if (custom) {
            from = pixels(custom->ArrowFrom);
            to = pixels(custom->ArrowTo);
            const TPoint leftTop = pixels(custom->LeftTop);
            // A positive custom width or height is clamped to 1000. Otherwise the text size plus 4
            // by 2 is used, and the custom points are clamped to ±10000.
            box = Bounds(leftTop.X, leftTop.Y, custom->Width > 0 ? length(custom->Width) : sz.cx + 4,
                         custom->Height > 0 ? length(custom->Height) : sz.cy + 2);
        } else if (s.Kind() == stPie) {
            // Pie boxes sit beside the arrow's end, vertically centred on it.
            box = rightwards ? Bounds(to.X, to.Y - sz.cy / 2 - 1, sz.cx + 4, sz.cy + 2)
                             : Bounds(to.X - sz.cx - 4, to.Y - sz.cy / 2 - 1, sz.cx + 4, sz.cy + 2);
        } else {
            // Other boxes are centred on to.X, with their bottom edge at to.Y.
            box = Bounds(to.X - sz.cx / 2 - 2, to.Y - sz.cy - 2, sz.cx + 4, sz.cy + 2);
        }
        // The arrow is drawn first, so the box covers its end.
        if (m.Arrow.Visible) {
            pen(m.Arrow);
            C->MoveTo(from.X, from.Y);
            C->LineTo(to.X, to.Y);
        }
        if (!m.BackTransparent) {
            brush(m.BackColor);
            if (m.Frame.Visible)
                pen(m.Frame);
            else
                noPen();
            C->Rectangle(box);
        } else if (m.Frame.Visible) {
            pen(m.Frame);
            C->GetBrush()->SetStyle(bsClear);
            C->Rectangle(box);
        }
        font(m.Font);
        text(box.Left + 2, box.Top + 1, t);
    }

    void marks(const TChartSeries& s, const TRect& plot) {
        const int saved = SaveDC(C);
        // Each series' marks may be clipped to the plot on their own; the saved state undoes the
        // clip for the next series.
        if (s.Marks.Clip) IntersectClipRect(C, plot.Left, plot.Top, plot.Right, plot.Bottom);
        const TChartAxis& h = hAxis(s);
        const TChartAxis& v = vAxis(s);
        // Percent styles divide by the total of the mandatory value list.
        const double total = s.MandatoryValueList()->TotalValue();
        const int len = std::clamp(s.Marks.ArrowLength, 0, 100);
        // Marks on a dense series would only hide each other.
        const int n = std::min(s.Count(), 2000);
        for (int i = 0; i < n; ++i) {
            if (s.IsNull(i)) continue;
            TPoint p = at(h, v, s.XValues()->Value(i), s.YValues()->Value(i));
            if (s.Kind() == stHorzBar) {
                // Horizontal bar marks point right by the arrow length; all other marks point up.
                markAt(s, i, total, p, {p.X + len, p.Y});
                continue;
            }
            // Gantt marks sit midway between the bar's start and end x; arrow marks sit at the
            // arrow's end point.
            if (s.Kind() == stGantt) p.X = (p.X + h.CalcPosValue(s.List(2)->Value(i))) / 2;
            if (s.Kind() == stArrows) p = at(h, v, s.List(2)->Value(i), s.List(3)->Value(i));
            markAt(s, i, total, p, {p.X, p.Y - len});
        }
        RestoreDC(C, saved);
    }

    // Centre and radius of the pie last painted, which pieMarks reads.
    struct PieGeometry {
        int X = 0, Y = 0, R = 0;
    };

    TCustomChart& FChart;
    // The axes in these settings get IMinimum, IMaximum, Horizontal and pixel ends written during
    // painting.
    TChartSettings& S;
    TCanvas* C;
    int FWidth, FHeight;
    PieGeometry FPie;
    // Middle angle of each point's slice in degrees, or 0 for null points.
    std::vector<double> FPieAngles;
};

}  // namespace

// ---- The chart windows ----

void TCustomChart::PaintChart(TCanvas* Canvas) {
    // The canvas state is saved around the whole painting. The painter's own SaveDC calls nest
    // inside this one.
    const int saved = SaveDC(Canvas);
    ChartPainter(*this, Canvas).Paint();
    RestoreDC(Canvas, saved);
}

void TNewChart::PaintChart(TCanvas* Canvas) {
    TChart::PaintChart(Canvas);
    // The one-pixel black frame is drawn only when BorderVisible is set and there is neither a
    // bevel nor a border style.
    if (!BorderVisible || GetBevelOuter() != bvNone || GetBevelInner() != bvNone ||
        GetBorderStyle() != bsNone)
        return;
    TPen* pen = Canvas->GetPen();
    pen->SetColor(clBlack);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetMode(pmCopy);
    const int w = GetWidth(), h = GetHeight();
    // Starting at (0,h) makes the first line include the bottom-left pixel, since LineTo leaves
    // out its end point. The last line then returns to that corner.
    Canvas->MoveTo(0, h);
    Canvas->LineTo(0, 0);
    Canvas->LineTo(w - 1, 0);
    Canvas->LineTo(w - 1, h - 1);
    Canvas->LineTo(0, h - 1);
}

}  // namespace kiv
