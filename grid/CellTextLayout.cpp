// Window-free layout of vertical text, currency digit columns and wrapped
// text height (see CellTextLayout.h).
#include "grid/CellTextLayout.h"

#include <algorithm>
#include <string_view>

#include "model/TextOut.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"

namespace kiv {

// ---- Vertical text ----

bool IsTurnedVerticalChar(char16_t Ch) {
    static constexpr std::u16string_view turned = u"()[]{}<>:\uFF1A";
    return turned.find(Ch) != std::u16string_view::npos;
}

TVerticalTextColumns SplitVerticalText(const WideString& Text, int Height, int Space,
                                       const TVerticalMeasure& Measure) {
    TVerticalTextColumns out;
    const int count = static_cast<int>(Text.size());
    int start = 0;    // first character of the open column
    int columnH = 0;  // stacked height of the open column
    const auto close = [&](int End, int H) {
        out.Columns.push_back(
            Text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(End - start)));
        out.Heights.push_back(H);
        out.MaxH = std::max(out.MaxH, H);
    };
    int i = 0;
    while (i < count) {
        const TSize box = Measure(Text[static_cast<std::size_t>(i)]);
        out.MaxW = std::max(out.MaxW, box.cx);
        const int grown = columnH + box.cy + (i == start ? 0 : Space);
        if (grown == Height || box.cy > Height) {
            // The column is full with this character (or it stands alone).
            close(i + 1, grown);
            start = i + 1;
            columnH = 0;
            ++i;
        } else if (grown > Height) {
            // Too tall: the column ends before it and it opens the next one.
            close(i, columnH);
            start = i;
            columnH = 0;
        } else {
            columnH = grown;
            ++i;
        }
    }
    // An empty tail would only widen the block by a blank column.
    if (start < count) close(count, columnH);
    return out;
}

// ---- Currency digit columns ----

WideString ChineseCapitalDigit(int Digit) {
    static constexpr std::u16string_view digits = u"零壹贰叁肆伍陆柒捌玖";
    if (Digit < 0 || Digit > 9) return WideString();
    return WideString(1, digits[static_cast<std::size_t>(Digit)]);
}

TCurrencyColumns LayoutCurrencyColumns(const TCurrencyColumnsInput& In,
                                       const std::function<int(const WideString&)>& WidthOf) {
    TCurrencyColumns out;
    const int w = In.CellWidth;
    if (w < 1) return out;

    const int d = (w - WidthOf(In.Chinese ? WideString(u"壹") : WideString(u"9"))) / 2 + 1;
    int x = In.Right + In.RightGap;
    const int left = In.Left;
    const auto edge = [&In](int X) { return In.EdgeToLeft ? In.EdgeToLeft(X) : X; };
    const auto masked = [&In](char16_t Ch) {
        return In.PasswordChar != 0
                   ? WideString(1, static_cast<char16_t>(static_cast<unsigned char>(In.PasswordChar)))
                   : WideString(1, Ch);
    };
    int n = In.Digits, count = 0;
    TColor colour = In.DecimalColor;

    // One column to the left; its rule takes the decimal colour after the
    // decimals, the thousand colour after every third digit further left.
    const auto step = [&] {
        ++count;
        x -= w;
        TColor pen = In.SeparatorColor;
        if (count == n) {
            pen = colour;
            n = 3;
            count = 0;
            colour = In.ThousandColor;
        }
        if (In.Lines && edge(x) >= left) out.Rules.push_back({x, pen});
    };

    if (In.Value != 0) {
        for (auto it = In.Text.rbegin(); it != In.Text.rend(); ++it) {
            const char16_t ch = *it;
            if (ch == u'.' && !In.Lines) out.Glyphs.push_back({x - 1, masked(ch)});
            if (ch == u'.' || ch == u',') continue;
            step();
            if (In.PasswordChar == 0 && In.Chinese && ch >= u'0' && ch <= u'9')
                out.Glyphs.push_back({x + d, ChineseCapitalDigit(ch - u'0')});
            else
                out.Glyphs.push_back({x + d, masked(ch)});
        }
        if (!In.Symbol.empty()) {
            step();
            out.Glyphs.push_back({x + (w - WidthOf(In.Symbol)) / 2 + 1, In.Symbol});
        }
    }
    if (In.Lines)
        while (left < edge(x)) step();
    return out;
}

// ---- Wrapped text ----

unsigned WrappedTextAlignFormat(TAlignment Align) {
    switch (Align) {
        case taRightJustify:
            return DT_RIGHT;
        case taCenter:
            return DT_CENTER;
        default:
            return DT_LEFT;
    }
}

int WrappedTextHeight(TCanvas* Canvas, const WideString& Text, const TRect& R, TAlignment Align) {
    TRect measured = R;
    KivDrawText(Canvas->GetHandle(), Text, measured,
                WrappedTextAlignFormat(Align) | DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    return measured.Bottom - measured.Top;
}

}  // namespace kiv
