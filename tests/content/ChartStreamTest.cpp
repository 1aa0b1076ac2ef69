// The "ChtD" chart payload: the bytes of an empty chart written out by hand
// from the layout, round trips of every kind, points and labels, what a
// reader keeps (axis values, cursor, short blocks, unknown kinds), and
// damaged payloads that must leave the chart exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "content/KivChart.h"
#include "platform/core/Files.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// ---- Bytes written by hand ----

struct Bytes {
    // Builds a payload by hand; each writer appends its field and returns the builder so calls
    // chain.
    std::vector<Byte> b;
    Bytes& u8(int v) {
        b.push_back(static_cast<Byte>(v));
        return *this;
    }
    Bytes& i32(std::int32_t v) {
        // The value is made unsigned before shifting so negative numbers keep their
        // two's-complement bytes; 0x20000000 is written 00 00 00 20, low byte first.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<Byte>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& dbl(double v) {
        // The double's eight bytes are copied in the host's byte order.
        Byte raw[8];
        std::memcpy(raw, &v, 8);
        b.insert(b.end(), raw, raw + 8);
        return *this;
    }
    Bytes& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // A string is a four-byte length and then its bytes, with no terminator, so str("") is four
    // zero bytes.
    Bytes& str(const std::string& s) { return i32(static_cast<std::int32_t>(s.size())).raw(s); }
    Bytes& add(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    // Pen: colour, mode, style, visible, width.
    Bytes& pen(std::int32_t color, int style, int visible, int width = 1) {
        // Eleven bytes: a four-byte colour, the mode 4, the style and visible bytes, and a
        // four-byte width.
        return i32(color).u8(4).u8(style).u8(visible).i32(width);
    }
    // Font: name, size, charset, colour, four style bytes.
    Bytes& font(std::int32_t color) { return str("Arial").i32(8).u8(1).i32(color).u8(0).u8(0).u8(0).u8(0); }
    // The fixed sequence of an axis' fields, ending with its Visible byte; the comments name each
    // group in order.
    Bytes& axis(int visible) {
        u8(1).u8(1).u8(1);                       // automatic, automatic maximum and minimum
        pen(0, 0, 1);                            // axis pen
        str("#,##0.###").str("");                // values and date formats
        u8(1);                                   // exact date time
        pen(0x808080, 2, 1);                     // grid: grey, dotted
        u8(0);                                   // grid centred
        i32(0);                                  // desired increment (low half of 0.0)
        u8(0).u8(1).i32(0);                      // inverted, labels, labels angle
        font(0);                                 // labels font
        u8(0).u8(1).i32(10).i32(0).u8(0).u8(0);  // multi-line, on axis, separation, size, style, log
        i32(0).i32(0);                           // maximum, minimum
        i32(3).i32(2);                           // minor tick count and length
        pen(0, 0, 1);                            // minor ticks
        u8(1).i32(0).i32(4).u8(1);               // round first label, inner length, length, on labels only
        pen(0, 0, 1).pen(0, 0, 1);               // ticks, inner ticks
        i32(0).str("");                          // title angle and caption
        font(0);                                 // title font
        i32(0);                                  // title size
        return u8(visible);
    }
    Bytes& wall(int penVisible) { return i32(0xFFFFFF).u8(1).i32(0x20000000).pen(0, 0, penVisible).i32(0); }
    Bytes& title(std::int32_t fontColor) {
        return u8(1).u8(2).i32(0xFFFFFF).u8(1).u8(1).str("").font(fontColor);
    }
};

// The payload of a new chart object, field by field.
std::vector<Byte> emptyChartPayload() {
    // The property block; 185 and 105 are the new chart's width and height.
    Bytes p;
    p.i32(0xFFFFFF).u8(1).u8(1).u8(1).u8(0).u8(1).u8(1).i32(185).i32(105).u8(1);
    p.title(0xFF0000).title(0x0000FF);
    p.u8(1).u8(1).u8(3).u8(1).u8(0).i32(8).u8(0).i32(0x20000000);
    p.wall(0);  // back wall, its pen hidden
    p.u8(0).i32(1).u8(0).i32(0);
    // The marker is written as eight raw bytes with no length; the byte after it is the border
    // flag.
    p.raw("NewChart").u8(1);
    p.axis(1).wall(1).i32(15).u8(0).axis(0).pen(0, 0, 1);
    p.u8(0).i32(0xFFFFFF).i32(0x00FFFF).u8(0);  // gradient
    p.str("");                                  // hint
    p.axis(1).wall(1);
    // legend
    p.u8(1).i32(0xFFFFFF).i32(12).pen(0, 0, 0).i32(0).font(0).pen(0, 0, 1).i32(0).u8(0).u8(0).u8(1);
    p.i32(0).i32(0).u8(0).i32(10).i32(0).u8(1);
    p.i32(4).i32(4).i32(4).i32(4).i32(0).u8(0).i32(1);
    p.axis(1).u8(1).u8(0).axis(1);
    p.i32(345).i32(0).u8(1).i32(345).i32(0).i32(0).i32(100);

    Bytes all;
    // Four magic bytes, then the property block's length and the block itself.
    all.u8(0x60).u8(0x30).u8(0x20).u8(0x01);
    all.i32(static_cast<std::int32_t>(p.b.size())).add(p);
    all.i32(0);  // no series, no point data
    return all.b;
}

std::vector<Byte> saved(TKivChart& chart) {
    TMemoryStream s;
    chart.SaveToStream(&s);
    return s.Bytes();
}

// Nothing is written for an empty vector; the stream is rewound so the chart reads from the first
// byte.
void load(TKivChart& chart, const std::vector<Byte>& bytes) {
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    s.SetPosition(0);
    chart.LoadFromStream(&s);
}

// Where the point data of a payload starts (after the last series block).
size_t pointDataOffset(const std::vector<Byte>& p) {
    // Reads a four-byte field at the given offset, in the host's byte order.
    auto i32 = [&](size_t at) {
        std::int32_t v;
        std::memcpy(&v, p.data() + at, 4);
        return v;
    };
    // Skips the magic, then the property block by its length, reads the series count and skips
    // each series block by its length; for the empty chart with a block of n bytes it returns 12 +
    // n. The sizes are trusted, so it suits only well-formed payloads.
    size_t at = 4;
    at += 4 + static_cast<size_t>(i32(at));
    const int count = i32(at);
    at += 4;
    for (int i = 0; i < count; ++i) at += 4 + static_cast<size_t>(i32(at));
    return at;
}

class ChartStreamTest : public WindowsTest {
protected:
    // Each test gets a new chart.
    TKivChart chart;
};

// ---- Golden bytes and round trips ----

TEST_F(ChartStreamTest, EmptyChartWritesTheLayoutByteForByte) {
    // An untouched chart's bytes must equal the layout built field by field above.
    EXPECT_EQ(saved(chart), emptyChartPayload());
}

TEST_F(ChartStreamTest, EmptyChartLoadsBackEverySetting) {
    // The settings changed here lie all over the property block, including text beyond ASCII; the
    // final check shows a load followed by a save loses nothing.
    chart.SetColor(clAqua);
    chart.SetWidth(321);
    chart.SetBorderVisible(false);
    chart.GetTitle()->SetText(u"标题\r\n第二行");
    chart.GetChart()->GetLeftAxis()->Logarithmic = true;
    chart.GetChart()->GetLegend()->Alignment = laBottom;
    chart.GetChart()->Settings().View3DOptions.Rotation = 12;
    chart.GetChart()->SetCursor(crCross);
    chart.GetChart()->SetHint(u"提示");
    const std::vector<Byte> bytes = saved(chart);

    TKivChart other;
    load(other, bytes);
    EXPECT_EQ(other.GetColor(), clAqua);
    EXPECT_EQ(other.GetWidth(), 321);
    EXPECT_FALSE(other.GetBorderVisible());
    EXPECT_EQ(other.GetTitle()->GetText(), u"标题\r\n第二行");
    EXPECT_TRUE(other.GetChart()->GetLeftAxis()->Logarithmic);
    EXPECT_EQ(other.GetChart()->GetLegend()->Alignment, laBottom);
    EXPECT_EQ(other.GetChart()->Settings().View3DOptions.Rotation, 12);
    EXPECT_EQ(other.GetChart()->GetCursor(), crCross);  // the low byte, sign-extended
    EXPECT_EQ(other.GetChart()->GetHint(), u"提示");
    EXPECT_EQ(other.SeriesCount(), 0);
    EXPECT_EQ(saved(other), bytes);
}

TEST_F(ChartStreamTest, EveryKindMakesARoundTrip) {
    for (int kind = 0; kind < SeriesTypeCount; ++kind) {
        SCOPED_TRACE(kind);
        TKivChart source;
        TKivSeries* s = source.AddSeries(kind);
        s->SetTitle(u"系列");
        s->SetMarkVisible(true);
        s->SetMarkStyle(msLabelPercent);
        // Clearing first makes the three points added next the only ones.
        s->GetSeries()->Clear();
        s->AddXY(1.5, 10, u"一", clTeeColor);
        s->AddXY(2.5, -20, u"two", clPurple);
        s->AddXY(4, 30.25, u"", clTeeColor);
        // List(2) is null for kinds without a third value list; where there is one, the middle
        // point's third value becomes 77.
        if (TChartValueList* third = s->GetSeries()->List(2)) third->SetValue(1, 77);
        // An option byte outside the usual values must come back exactly as written.
        s->GetSeries()->Option = static_cast<Byte>(200 + kind);  // kept raw
        s->GetSeries()->Cursor = crHandPoint;
        const std::vector<Byte> bytes = saved(source);

        TKivChart loaded;
        load(loaded, bytes);
        ASSERT_EQ(loaded.SeriesCount(), 1);
        TKivSeries* l = loaded.Series(0);
        EXPECT_EQ(l->GetSeriesType(), kind);
        EXPECT_EQ(l->GetTitle(), u"系列");
        EXPECT_TRUE(l->GetMarkVisible());
        EXPECT_EQ(l->GetMarkStyle(), msLabelPercent);
        EXPECT_EQ(l->GetSeries()->Option, 200 + kind);
        EXPECT_EQ(l->GetSeries()->Cursor, crHandPoint);
        ASSERT_EQ(l->Count(), 3);
        EXPECT_EQ(l->XValues.Value(1), 2.5);
        EXPECT_EQ(l->YValues.Value(1), -20);
        EXPECT_EQ(l->YValues.Value(2), 30.25);
        EXPECT_EQ(l->GetSeries()->GetLabel(0), u"一");
        EXPECT_EQ(l->GetSeries()->PointColor(1), clPurple);
        EXPECT_EQ(l->GetSeries()->PointColor(0), clTeeColor);
        if (TChartValueList* third = l->GetSeries()->List(2)) {
            EXPECT_EQ(third->Value(1), 77);
        }
        // Saving the loaded chart must reproduce the bytes exactly.
        EXPECT_EQ(saved(loaded), bytes);
    }
}

TEST_F(ChartStreamTest, LoadedSeriesAreWrappedWithBoundLists) {
    // Loaded series must be wrapped with the value lists of their kind: the pie's values total 3 +
    // 5 = 8 and the Gantt bar keeps start 1 and end 4.
    TKivSeries* pie = chart.AddSeries(stPie);
    pie->Add(3);
    pie->Add(5);
    chart.AddSeries(stGantt)->AddGantt(1, 4, 0, u"g");
    TKivChart loaded;
    load(loaded, saved(chart));
    ASSERT_EQ(loaded.SeriesCount(), 2);
    EXPECT_EQ(loaded.Series(0)->GetSeriesType(), stPie);
    EXPECT_EQ(loaded.Series(0)->PieValues.GetTotalValue(), 8);
    EXPECT_EQ(loaded.Series(1)->GetSeriesType(), stGantt);
    EXPECT_EQ(loaded.Series(1)->EndValues.Value(0), 4);
    EXPECT_EQ(loaded.Series(1)->StartValues.Value(0), 1);
}

// ---- Points ----

TEST_F(ChartStreamTest, IndexedPointsStoreOnlyTheirValues) {
    TKivSeries* s = chart.AddSeries(stLine);
    for (double v : {10.0, 20.0, 30.0}) s->Add(v, u"L");
    const std::vector<Byte> bytes = saved(chart);
    // The x values are 0, 1 and 2, the point indexes, so only the flags byte tfLabel, a four-byte
    // count and per point an eight-byte value, a one-byte label length and the one-byte label "L"
    // are stored: 1 + 4 + 3 × 10 bytes.
    const size_t at = pointDataOffset(bytes);
    EXPECT_EQ(bytes[at], tfLabel);
    EXPECT_EQ(bytes.size(), at + 1 + 4 + 3 * (8 + 1 + 1));
}

TEST_F(ChartStreamTest, XValuesThatAreNotIndexesAreKept) {
    TKivSeries* s = chart.AddSeries(stLine);
    // X values 1, 2 and 3 differ from the indexes 0, 1 and 2, so tfNoMandatory is set and the x
    // values are written too.
    s->AddXY(1, 10);
    s->AddXY(2, 20);
    s->AddXY(3, 30);
    const std::vector<Byte> bytes = saved(chart);
    EXPECT_EQ(bytes[pointDataOffset(bytes)], tfLabel | tfNoMandatory);
    TKivChart loaded;
    load(loaded, bytes);
    EXPECT_EQ(loaded.Series(0)->XValues.Value(0), 1);
    EXPECT_EQ(loaded.Series(0)->XValues.Value(2), 3);
    EXPECT_EQ(loaded.Series(0)->YValues.Value(2), 30);
}

TEST_F(ChartStreamTest, HorizontalBarsKeepTheirLengths) {
    TKivSeries* s = chart.AddSeries(stHorzBar);
    // Add puts a horizontal bar's value in X and its index in Y, as the loaded values show, and
    // the flags stay tfLabel.
    s->Add(7);
    s->Add(9);
    const std::vector<Byte> bytes = saved(chart);
    EXPECT_EQ(bytes[pointDataOffset(bytes)], tfLabel);
    TKivChart loaded;
    load(loaded, bytes);
    EXPECT_EQ(loaded.Series(0)->XValues.Value(1), 9);
    EXPECT_EQ(loaded.Series(0)->YValues.Value(1), 1);
}

TEST_F(ChartStreamTest, ColoursAreSeenOnEveryPoint) {
    TKivSeries* s = chart.AddSeries(stFastLine);
    // Only the last of 10005 points has its own colour, so tfColor is set only if every point is
    // looked at.
    for (int i = 0; i < 10005; ++i) s->Add(i);
    s->GetSeries()->SetPointColor(10004, clLime);
    const std::vector<Byte> bytes = saved(chart);
    EXPECT_EQ(bytes[pointDataOffset(bytes)], tfLabel | tfColor);
    TKivChart loaded;
    load(loaded, bytes);
    EXPECT_EQ(loaded.Series(0)->GetSeries()->PointColor(10004), clLime);
}

TEST_F(ChartStreamTest, LabelsAreCutToWholeCharactersWithin255Bytes) {
    struct Case {
        const char* name;
        WideString label;
        size_t storedBytes;
    };
    // A label keeps at most 255 bytes and is cut only between characters: each Chinese character
    // here takes two bytes, so 127 fit in 254 bytes, and with a leading 'x' 1 + 254 = 255.
    const Case cases[] = {
        {"300 letters", WideString(300, u'a'), 255},
        {"256 letters", WideString(256, u'b'), 255},
        {"255 letters", WideString(255, u'c'), 255},
        {"200 Chinese characters", WideString(200, u'汉'), 254},
        {"a letter and 200 Chinese characters", u"x" + WideString(200, u'汉'), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKivChart source;
        source.AddSeries(stPoint)->Add(1, c.label);
        TKivChart loaded;
        load(loaded, saved(source));
        const AnsiString& bytes = loaded.Series(0)->GetSeries()->LabelBytes(0);
        EXPECT_EQ(bytes.size(), c.storedBytes);
        const WideString text = loaded.Series(0)->GetSeries()->GetLabel(0);
        // What comes back must be the start of the original text.
        EXPECT_EQ(text, c.label.substr(0, text.size()));
    }
}

TEST_F(ChartStreamTest, CustomMarkPositionsMakeARoundTrip) {
    TKivSeries* s = chart.AddSeries(stVertBar);
    s->Add(4);
    TSeriesMarkPosition p;
    p.ArrowFrom = {1, 2};
    p.ArrowTo = {3, 4};
    p.Height = 12;
    p.LeftTop = {5, 6};
    p.Width = 30;
    // The position is stored with the point data, announced by the tfMarkPosition flag.
    s->GetSeries()->Marks.Positions.push_back(p);
    const std::vector<Byte> bytes = saved(chart);
    EXPECT_EQ(bytes[pointDataOffset(bytes)], tfLabel | tfMarkPosition);
    TKivChart loaded;
    load(loaded, bytes);
    const auto& positions = loaded.Series(0)->GetSeries()->Marks.Positions;
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].LeftTop, (TPoint{5, 6}));
    EXPECT_EQ(positions[0].Width, 30);
    EXPECT_EQ(saved(loaded), bytes);
}

// A payload written elsewhere: points without labels, a label cut inside a
// two-byte character, a stray colour flag.  It saves back as it came.
TEST_F(ChartStreamTest, ForeignPointDataSavesBackIdentically) {
    chart.AddSeries(stLine)->Add(1);
    std::vector<Byte> bytes = saved(chart);
    // The saved point data is cut off and replaced by hand-made points.
    bytes.resize(pointDataOffset(bytes));
    Bytes points;
    // The hand-made data starts with flags tfColor | tfLabel and a count of 2.
    points.u8(tfColor | tfLabel).i32(2);
    // Point 5 has a three-byte label, 'a' and one two-byte character; point 6 has a one-byte label
    // holding only the first byte of a two-byte character; both carry the colour 0x20000000.
    points.dbl(5).i32(0x20000000).u8(3).raw("a\xC4\xE3").dbl(6).i32(0x20000000).u8(1).raw("\xC4");
    bytes.insert(bytes.end(), points.b.begin(), points.b.end());
    TKivChart loaded;
    load(loaded, bytes);
    ASSERT_EQ(loaded.Series(0)->Count(), 2);
    // The cut label is kept as its raw byte, not turned into text and back.
    EXPECT_EQ(loaded.Series(0)->GetSeries()->LabelBytes(1), "\xC4");
    EXPECT_EQ(saved(loaded), bytes);
    // Once a point changes, the flags are worked out again.
    loaded.Series(0)->Add(7);
    const std::vector<Byte> again = saved(loaded);
    // After the change the flags are tfLabel alone, without the colour flag that came with the
    // foreign data.
    EXPECT_EQ(again[pointDataOffset(again)], tfLabel);
}

// ---- What a reader keeps ----

TEST_F(ChartStreamTest, FourByteAxisValuesAreKeptUntilSet) {
    std::vector<Byte> bytes = saved(chart);
    // The bottom axis' desired increment sits after its fixed head; find it by
    // writing a chart whose increment is set and comparing.
    TKivChart marked;
    // Only the bottom axis differs from the plain chart; the two payloads must be the same size,
    // and the first differing byte must be the pattern's low byte, 0xEF.
    marked.GetChart()->GetBottomAxis()->DesiredIncrement.Set(std::bit_cast<double>(0x00000000DEADBEEFull));
    const std::vector<Byte> markedBytes = saved(marked);
    ASSERT_EQ(markedBytes.size(), bytes.size());
    // Walks to the first byte where the two payloads differ.
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == markedBytes[at]) ++at;
    ASSERT_LT(at + 4, bytes.size());
    EXPECT_EQ(markedBytes[at], 0xEF);
    TKivChart loaded;
    load(loaded, markedBytes);
    TChartAxis* axis = loaded.GetChart()->GetBottomAxis();
    // The stored bytes are not turned into an increment on load, yet they are written back
    // unchanged until the increment is set, after which the plain payload returns.
    EXPECT_EQ(axis->DesiredIncrement.Value, 0);  // not applied
    EXPECT_EQ(saved(loaded), markedBytes);       // but written back
    axis->DesiredIncrement.Set(0);
    EXPECT_EQ(saved(loaded), bytes);
}

TEST_F(ChartStreamTest, AHintThatIsNoGBKTextSavesBackIdentically) {
    chart.GetChart()->SetHint(u"H");
    std::vector<Byte> bytes = saved(chart);
    // "H" is stored as a four-byte length 1 and the byte 'H'; those five bytes are replaced by a
    // length of 3 and the bytes FF 80 'a'.
    const Byte hint[] = {1, 0, 0, 0, 'H'};
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(hint), std::end(hint));
    ASSERT_NE(it, bytes.end());
    const Byte raw[] = {3, 0, 0, 0, 0xFF, 0x80, 'a'};
    it = bytes.erase(it, it + 5);
    bytes.insert(it, std::begin(raw), std::end(raw));
    // The property block grew by two bytes, so its length at offset 4 is raised to match.
    std::int32_t p;
    std::memcpy(&p, bytes.data() + 4, 4);
    p += 2;
    std::memcpy(bytes.data() + 4, &p, 4);
    TKivChart loaded;
    load(loaded, bytes);
    EXPECT_EQ(saved(loaded), bytes);
    // Once the hint is set, the raw bytes give way to the new text.
    loaded.GetChart()->SetHint(u"new");
    EXPECT_NE(saved(loaded), bytes);
}

TEST_F(ChartStreamTest, AShortPropertyBlockLeavesTheRestUnchanged) {
    // Only the colour, Enabled, Visible, View3D and the outer bevel.
    Bytes b;
    // The block length 8 covers a four-byte colour (0x0000FF, red) and four one-byte fields; the
    // zero after it is the series count.
    b.u8(0x60).u8(0x30).u8(0x20).u8(0x01).i32(8).i32(0x0000FF).u8(1).u8(1).u8(0).u8(0).i32(0);
    // Width and title lie beyond the short block, so the values set before the load must survive
    // it.
    chart.SetWidth(222);
    chart.GetTitle()->SetText(u"kept");
    load(chart, b.b);
    EXPECT_EQ(chart.GetColor(), clRed);
    EXPECT_FALSE(chart.GetView3D());
    EXPECT_EQ(chart.GetWidth(), 222);
    EXPECT_EQ(chart.GetTitle()->GetText(), u"kept");
}

TEST_F(ChartStreamTest, AShortSeriesBlockKeepsTheSeriesDefaults) {
    std::vector<Byte> bytes = emptyChartPayload();
    bytes.resize(bytes.size() - 4);  // the series count
    Bytes tail;
    // One block of the type byte and the marks' Visible byte only, then points.
    tail.i32(1).i32(2).u8(stGantt).u8(1).u8(tfLabel).i32(1).dbl(4).u8(0).dbl(9);
    bytes.insert(bytes.end(), tail.b.begin(), tail.b.end());
    load(chart, bytes);
    ASSERT_EQ(chart.SeriesCount(), 1);
    const TChartSeries* s = chart.Series(0)->GetSeries();
    EXPECT_TRUE(s->Marks.Visible);
    EXPECT_EQ(s->Marks.Style, msValue);
    // Fields missing from the short block take the series defaults.
    EXPECT_EQ(s->ValueFormat, "#,##0.###");
    EXPECT_EQ(chart.Series(0)->EndValues.Value(0), 9);
    EXPECT_EQ(chart.Series(0)->YValues.Value(0), 4);
}

TEST_F(ChartStreamTest, AnOldChartMarkerCarriesNoBorderFlag) {
    std::vector<Byte> bytes = saved(chart);
    const std::string marker = "NewChart";
    auto it = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(it, bytes.end());
    // The marker is renamed and the border flag after it removed, so the property block is a byte
    // shorter and its length is lowered by one.
    std::memcpy(&*it, "OldChart", 8);
    bytes.erase(it + 8);  // the border flag
    std::int32_t p;
    std::memcpy(&p, bytes.data() + 4, 4);
    --p;
    std::memcpy(bytes.data() + 4, &p, 4);
    chart.SetBorderVisible(false);
    chart.SetWidth(300);
    load(chart, bytes);
    EXPECT_FALSE(chart.GetBorderVisible());  // not in the payload: unchanged
    // The border setting made before the load is kept while the width 185 is read, so the later
    // fields were found at the right offsets.
    EXPECT_EQ(chart.GetWidth(), 185);        // the rest was read in step
}

TEST_F(ChartStreamTest, UnknownKindsAreSkippedAndLaterSeriesLoad) {
    chart.AddSeries(stLine);
    chart.AddSeries(stVertBar)->Add(5);
    std::vector<Byte> bytes = saved(chart);
    // The first series block's type byte sits after its byte count.
    size_t at = 4;
    std::int32_t p;
    std::memcpy(&p, bytes.data() + at, 4);
    // Skips the magic, the property length and block, the series count and the first block's size:
    // 4 + 4 + p + 4 + 4.
    at += 4 + static_cast<size_t>(p) + 4 + 4;
    ASSERT_EQ(bytes[at], stLine);
    // Type 11 is a kind the reader does not know.
    bytes[at] = 11;
    // Drop the first series' points (empty: flags and count) so the points
    // that follow belong to the bar series.
    const size_t points = pointDataOffset(bytes);
    // The empty line series' points take five bytes: the flags byte and a zero count.
    bytes.erase(bytes.begin() + static_cast<long>(points), bytes.begin() + static_cast<long>(points) + 5);
    TKivChart loaded;
    load(loaded, bytes);
    ASSERT_EQ(loaded.SeriesCount(), 1);
    EXPECT_EQ(loaded.Series(0)->GetSeriesType(), stVertBar);
    EXPECT_EQ(loaded.Series(0)->YValues.Value(0), 5);
}

TEST_F(ChartStreamTest, NoPointDataLeavesSeriesWithoutPoints) {
    chart.AddSeries(stArea)->Add(5);
    std::vector<Byte> bytes = saved(chart);
    // The payload now stops right after the series blocks.
    bytes.resize(pointDataOffset(bytes));
    TKivChart loaded;
    load(loaded, bytes);
    ASSERT_EQ(loaded.SeriesCount(), 1);
    EXPECT_EQ(loaded.Series(0)->Count(), 0);
}

// ---- Payloads that load nothing ----

TEST_F(ChartStreamTest, EmptyStreamsAndWrongMagicChangeNothing) {
    chart.AddSeries(stPie)->Add(4);
    chart.SetColor(clYellow);
    const std::vector<Byte> before = saved(chart);
    std::vector<Byte> wrong = emptyChartPayload();
    wrong[0] = 0x61;  // 0x3061
    // An empty stream, a wrong magic and a lone byte load nothing and raise nothing, unlike the
    // damaged payloads below.
    for (const auto& bytes : {std::vector<Byte>{}, wrong, std::vector<Byte>{0x60}}) {
        EXPECT_NO_THROW(load(chart, bytes));
        EXPECT_EQ(saved(chart), before);
        EXPECT_EQ(chart.SeriesCount(), 1);
    }
}

// Every damage raises EReadError, and the chart stays exactly as it was.
TEST_F(ChartStreamTest, DamagedPayloadsRaiseAndChangeNothing) {
    TKivChart source;
    TKivSeries* s = source.AddSeries(stBubble);
    s->AddBubble(1, 2, 3, u"泡", clRed);
    s->AddBubble(2, 3, 1, u"b", clTeeColor);
    const std::vector<Byte> good = saved(source);
    const size_t points = pointDataOffset(good);
    auto patch32 = [](std::vector<Byte> b, size_t at, std::int32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    std::int32_t p;
    std::memcpy(&p, good.data() + 4, 4);
    // The series count sits after the four magic bytes, the four-byte length and the p-byte block;
    // the first series block's size comes four bytes later.
    const size_t seriesCount = 8 + static_cast<size_t>(p);
    const size_t firstBlock = seriesCount + 4;
    struct Case {
        const char* name;
        std::vector<Byte> bytes;
    };
    // A point count sits one byte into the point data, after the flags byte, hence points + 1;
    // case 8 is filled below by setting the title's length, 8 + 19 + 8 = 35 bytes in, to the whole
    // block length p.
    std::vector<Case> cases = {
        {"negative property size", patch32(good, 4, -1)},
        {"property block beyond the end", patch32(good, 4, 1 << 30)},
        {"negative series count", patch32(good, seriesCount, -3)},
        {"series count beyond the end", patch32(good, seriesCount, 1 << 29)},
        {"negative block size", patch32(good, firstBlock, -1)},
        {"block beyond the end", patch32(good, firstBlock, static_cast<std::int32_t>(good.size()))},
        {"point count beyond the end", patch32(good, points + 1, 1 << 28)},
        {"negative point count", patch32(good, points + 1, -2)},
        {"title text longer than its block", {}},
        {"points cut short", std::vector<Byte>(good.begin(), good.end() - 3)},
        {"header only of the points",
         std::vector<Byte>(good.begin(), good.begin() + static_cast<long>(points) + 2)},
    };
    {
        // The first string of the property block is the title text, 27 bytes in.
        cases[8].bytes = patch32(good, 8 + 19 + 8, p);
    }
    // The target has its own series and colour, and its saved bytes are the yardstick: after each
    // failing load they must be unchanged.
    chart.AddSeries(stLine)->Add(9, u"kept");
    chart.SetColor(clSilver);
    const std::vector<Byte> before = saved(chart);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only EReadError is accepted; any other exception, or none, fails the case.
        EXPECT_THROW(load(chart, c.bytes), EReadError);
        EXPECT_EQ(saved(chart), before);
        ASSERT_EQ(chart.SeriesCount(), 1);
        EXPECT_EQ(chart.Series(0)->YValues.Value(0), 9);
    }
}

// Every prefix of a payload either loads or raises EReadError.
TEST_F(ChartStreamTest, EveryPrefixLoadsOrRaises) {
    TKivChart source;
    source.AddSeries(stArrows)->AddArrow(0, 0, 1, 1, u"a", clBlue);
    source.AddSeries(stGantt)->AddGantt(0, 2, 1, u"g");
    const std::vector<Byte> good = saved(source);
    // Every seventh prefix length is tried; any exception other than EReadError escapes and fails
    // the test.
    for (size_t n = 0; n < good.size(); n += 7) {
        TKivChart target;
        try {
            load(target, std::vector<Byte>(good.begin(), good.begin() + static_cast<long>(n)));
        } catch (const EReadError&) {
        }
    }
}

// ---- Files ----

TEST_F(ChartStreamTest, FilesRoundTripAndFailuresChangeNothing) {
    const WideString name = GetTempDir() + u"kiv_chart_test.cht";
    chart.AddSeries(stVertBar)->Add(3);
    // A chart with one bar is saved to a file and loaded back into another chart.
    SaveTeeChartToFile(chart.GetChart(), name);
    TKivChart loaded;
    LoadTeeChartFromFile(loaded.GetChart(), name);
    ASSERT_EQ(loaded.GetChart()->SeriesCount(), 1);
    EXPECT_EQ(loaded.GetChart()->GetSeries(0)->YValues()->Value(0), 3);
    // A missing file raises and changes nothing.
    EXPECT_THROW(LoadTeeChartFromFile(loaded.GetChart(), name + u".missing"), EStreamError);
    EXPECT_EQ(loaded.GetChart()->SeriesCount(), 1);
    // A save into a folder that is not there raises and leaves the old file.
    EXPECT_THROW(SaveTeeChartToFile(chart.GetChart(), GetTempDir() + u"kiv_no_such_dir/x.cht"), Exception);
    TMemoryStream before;
    before.LoadFromFile(name);
    chart.AddSeries(stLine);
    SaveTeeChartToFile(chart.GetChart(), name);
    TMemoryStream after;
    after.LoadFromFile(name);
    // A second series makes the saved file larger than the first one.
    EXPECT_GT(after.GetSize(), before.GetSize());
    DeleteFile(name);
}

}  // namespace
}  // namespace kiv::test
