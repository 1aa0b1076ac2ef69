// Rich documents and layouts for tests: a document of one text in one face
// and size, and two layouts compared line by line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichLayout.h"

namespace kiv::test {

inline TRichDocument ArialDocumentOf(std::u16string_view text, int twips = 200) {
    TRichDocument d;
    CHARFORMAT2 f = d.GetDefaultCharFormat();
    f.yHeight = twips;
    SetCharFormatFace(f, u"Arial");
    f.dwMask = CFM_ALL2;
    d.SetCharFormatAll(f);
    d.ReplaceText(0, 0, text, d.GetCharFormat(0, 0));
    return d;
}

// Every line of a and b the same (paragraph, start, length, top, height,
// baseline), and so are positions on them, the height and the widest line.
inline void ExpectSameLines(TRichLayout& a, TRichLayout& b, const std::string& step) {
    ASSERT_EQ(a.LineCount(), b.LineCount()) << step;
    for (int i = 0; i < b.LineCount(); ++i) {
        const TRichLine &x = a.Line(i), &y = b.Line(i);
        ASSERT_EQ(x.Para, y.Para) << step << ", line " << i;
        ASSERT_EQ(x.Start, y.Start) << step << ", line " << i;
        ASSERT_EQ(x.Length, y.Length) << step << ", line " << i;
        ASSERT_EQ(x.Top, y.Top) << step << ", line " << i;
        ASSERT_EQ(x.Height, y.Height) << step << ", line " << i;
        ASSERT_EQ(x.Baseline, y.Baseline) << step << ", line " << i;
        ASSERT_EQ(a.PosFromChar(x.Start + x.Length / 2), b.PosFromChar(y.Start + y.Length / 2))
            << step << ", line " << i;
        ASSERT_EQ(a.PosFromChar(x.Start + x.Length), b.PosFromChar(y.Start + y.Length))
            << step << ", line " << i;
        ASSERT_EQ(a.LineEndPos(i), b.LineEndPos(i)) << step << ", line " << i;
    }
    EXPECT_EQ(a.Height(), b.Height()) << step;
    EXPECT_EQ(a.WidestLine(), b.WidestLine()) << step;
}

}  // namespace kiv::test
