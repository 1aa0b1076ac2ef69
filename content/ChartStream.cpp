// The "ChtD" chart payload, written and read.
// Sections: the writer (byte sink, common records, property block, series
// block, point data, payload), the reader (block reader, common records,
// property block, series block, point data, payload).
#include "content/ChartStream.h"

#include <cstring>

#include "platform/core/Exceptions.h"

namespace kiv {

namespace {

// Every damaged-payload case ends here with EReadError. A short property or series block throws
// BlockEnd instead, and the payload reader swallows that.
[[noreturn]] void damaged() { throw EReadError("Stream read error"); }

// ---- Writer ----

// Bytes gathered in memory, then written to the stream in one piece.
class Sink {
public:
    // Holds the bytes in write order. WriteChartPayload reuses one block Sink for every series by
    // clearing this vector between them.
    std::vector<Byte> Bytes;

    void B(Byte v) { Bytes.push_back(v); }
    void Bool(bool v) { B(v ? 1 : 0); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void U16(Word v) { Raw(&v, 2); }
    void Dbl(double v) { Raw(&v, 8); }
    // Copies the value's in-memory bytes, so multi-byte fields come out in host byte order. The
    // typed writers use fixed widths of 4, 4, 2 and 8 bytes, and the reader's Take calls must
    // match them exactly.
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const Byte*>(p);
        Bytes.insert(Bytes.end(), b, b + n);
    }
    // A string is a 4-byte signed length followed by its bytes, with no terminator. Block::Str
    // reads the same shape, and an empty string is written as just the length 0.
    void Str(const AnsiString& s) {
        I32(static_cast<std::int32_t>(s.size()));
        Raw(s.data(), s.size());
    }
    // Pen, Font, Title, Wall and Axis are written field by field with nothing labelling a field.
    // Block's readers of the same names must follow exactly this order. A pen takes 4+1+1+1+4 = 11
    // bytes.
    void Pen(const TChartPen& p) {
        I32(p.Color);
        B(p.Mode);
        B(p.Style);
        Bool(p.Visible);
        I32(p.Width);
    }
    void Font(const TChartFont& f) {
        Str(f.Name);
        I32(f.Size);
        B(f.Charset);
        I32(f.Color);
        Bool(f.Bold);
        Bool(f.Italic);
        Bool(f.Underline);
        Bool(f.StrikeOut);
    }
    void Title(const TChartTitle& t) {
        Bool(t.AdjustFrame);
        B(t.Alignment);
        I32(t.BrushColor);
        B(t.BrushStyle);
        Bool(t.Visible);
        Str(t.Text);
        Font(t.Font);
    }
    void Wall(const TChartWall& w) {
        I32(w.BrushColor);
        B(w.BrushStyle);
        I32(w.Color);
        Pen(w.Pen);
        I32(w.Size);
    }
    void Axis(const TChartAxis& a) {
        Bool(a.Automatic);
        Bool(a.AutomaticMaximum);
        Bool(a.AutomaticMinimum);
        Pen(a.Axis);
        Str(a.ValuesFormat);
        Str(a.DateTimeFormat);
        Bool(a.ExactDateTime);
        Pen(a.Grid);
        Bool(a.GridCentered);
        // DesiredIncrement, Maximum and Minimum are written as their 32-bit stored bits rather
        // than as doubles. The reader puts the same four bytes back into Kept.
        U32(a.DesiredIncrement.StoredBits());
        Bool(a.Inverted);
        Bool(a.Labels);
        I32(a.LabelsAngle);
        Font(a.LabelsFont);
        Bool(a.LabelsMultiLine);
        Bool(a.LabelsOnAxis);
        I32(a.LabelsSeparation);
        I32(a.LabelsSize);
        B(a.LabelStyle);
        Bool(a.Logarithmic);
        U32(a.Maximum.StoredBits());
        U32(a.Minimum.StoredBits());
        I32(a.MinorTickCount);
        I32(a.MinorTickLength);
        Pen(a.MinorTicks);
        Bool(a.RoundFirstLabel);
        I32(a.TickInnerLength);
        I32(a.TickLength);
        Bool(a.TickOnLabelsOnly);
        Pen(a.Ticks);
        Pen(a.TicksInner);
        I32(a.TitleAngle);
        Str(a.TitleCaption);
        Font(a.TitleFont);
        I32(a.TitleSize);
        Bool(a.Visible);
    }
};

// Block's readPropertyBlock walks this order field by field. When a block runs out early, the
// later fields keep the image's values. So a field inserted anywhere but at the end would shift
// every field after it for every reader.
void writePropertyBlock(Sink& o, const TChartWindowFields& w, const TChartSettings& s) {
    o.I32(w.Color);
    o.Bool(w.Enabled);
    o.Bool(w.Visible);
    o.Bool(s.View3D);
    o.B(w.BevelOuter);
    o.Bool(s.AxisVisible);
    o.Bool(s.Legend.Visible);
    o.I32(w.Width);
    o.I32(w.Height);
    o.Bool(s.Frame.Visible);
    o.Title(s.Title);
    o.Title(s.Foot);
    o.Bool(s.View3DWalls);
    o.Bool(s.ClipPoints);
    o.B(s.AllowPanning);
    o.Bool(s.AllowZoom);
    o.Bool(s.AnimatedZoom);
    o.I32(s.AnimatedZoomSteps);
    o.Bool(s.AutoSize);
    o.I32(s.BackColor);
    o.Wall(s.BackWall);
    o.B(w.BevelInner);
    o.I32(w.BevelWidth);
    o.B(w.BorderStyle);
    o.I32(w.BorderWidth);
    // This 8-byte marker selects the chart class. Only "NewChart" is followed by the
    // border-visible flag, and the reader branches on the same eight bytes.
    if (w.IsNewChart) {
        o.Raw("NewChart", 8);
        o.Bool(w.BorderVisible);
    } else {
        o.Raw("OldChart", 8);
    }
    o.Axis(s.BottomAxis);
    o.Wall(s.BottomWall);
    o.I32(s.Chart3DPercent);
    o.B(w.Cursor);
    o.Axis(s.DepthAxis);
    o.Pen(s.Frame);
    o.B(s.Gradient.Direction);
    o.I32(s.Gradient.StartColor);
    o.I32(s.Gradient.EndColor);
    o.Bool(s.Gradient.Visible);
    o.Str(w.Hint);
    o.Axis(s.LeftAxis);
    o.Wall(s.LeftWall);
    const TChartLegend& l = s.Legend;
    o.B(l.Alignment);
    o.I32(l.Color);
    o.I32(l.ColorWidth);
    o.Pen(l.DividingLines);
    o.I32(l.FirstValue);
    o.Font(l.Font);
    o.Pen(l.Frame);
    o.I32(l.HorizMargin);
    o.Bool(l.Inverted);
    o.B(l.LegendStyle);
    o.Bool(l.ResizeChart);
    o.I32(l.ShadowColor);
    o.I32(l.ShadowSize);
    o.B(l.TextStyle);
    o.I32(l.TopLeftPos);
    o.I32(l.VertMargin);
    o.Bool(l.Visible);
    o.I32(s.MarginBottom);
    o.I32(s.MarginLeft);
    o.I32(s.MarginRight);
    o.I32(s.MarginTop);
    o.I32(s.MaxPointsPerPage);
    o.Bool(s.Monochrome);
    o.I32(s.Page);
    o.Axis(s.RightAxis);
    o.Bool(s.ScaleLastPage);
    o.Bool(w.ShowHint);
    o.Axis(s.TopAxis);
    const TView3DOptions& v = s.View3DOptions;
    o.I32(v.Elevation);
    o.I32(v.HorizOffset);
    o.Bool(v.Orthogonal);
    o.I32(v.Rotation);
    o.I32(v.Tilt);
    o.I32(v.VertOffset);
    o.I32(v.Zoom);
}

void writeSeriesBlock(Sink& o, const TChartSeries& s) {
    // The kind is the block's first byte. ReadChartPayload reads it itself to create the series
    // and passes only the remaining bytes to readSeriesBlock.
    o.B(s.Kind());
    const TSeriesMarks& m = s.Marks;
    o.Bool(m.Visible);
    o.B(m.Style);
    o.I32(m.ArrowLength);
    o.Pen(m.Arrow);
    o.I32(m.BackColor);
    o.Bool(m.Clip);
    o.Font(m.Font);
    o.Bool(m.BackTransparent);
    o.Pen(m.Frame);
    o.Str(s.PercentFormat);
    o.I32(s.SeriesColor);
    o.Bool(s.ShowInLegend);
    o.Str(s.Title);
    o.Str(s.ValueFormat);
    o.B(s.VertAxis);
    o.Bool(s.Active);
    o.B(s.Option);
    o.Bool(s.ColorEachPoint);
    // Only the cursor's low byte is stored, and readSeriesBlock sign-extends it through int8_t. A
    // cursor of -5 (0xFB) comes back as -5, but values outside -128..127 do not round-trip.
    o.B(static_cast<Byte>(s.Cursor & 0xFF));
    o.B(s.HorizAxis);
}

// The flags a series' points need: labels always; colours when some point has
// one of its own; the non-mandatory values when they are not the point
// indexes; mark positions when every point has one.  A series whose points
// are as loaded keeps the flags it was loaded with.
Byte pointFlags(const TChartSeries& s) {
    if (s.LoadedFlags) return *s.LoadedFlags;
    Byte flags = tfLabel;
    const int n = s.Count();
    const auto& other = s.NotMandatoryValueList()->Values();
    for (int i = 0; i < n; ++i) {
        const TColor c = s.PointColor(i);
        if (c != clTeeColor && c != s.SeriesColor) flags |= tfColor;
        // The non-mandatory value is compared with its index as a double. Points whose values run
        // 0, 1, 2 … leave tfNoMandatory clear, and readPoints rebuilds those values from the loop
        // index.
        if (other[static_cast<size_t>(i)] != i) flags |= tfNoMandatory;
    }
    // With this flag, each point carries 33 more bytes: eight 4-byte integers and one flag byte.
    // readPoints counts the same 33 in its size check.
    if (n > 0 && static_cast<int>(s.Marks.Positions.size()) >= n) flags |= tfMarkPosition;
    return flags;
}

// Each point is written as: optional non-mandatory double, mandatory double, optional colour,
// optional length-prefixed label, one double per list past the first two, then the optional mark
// position. readPoints consumes it in exactly this order.
void writePoints(Sink& o, const TChartSeries& s) {
    const Byte flags = pointFlags(s);
    const int n = s.Count();
    o.B(flags);
    o.I32(n);
    const auto& mandatory = s.MandatoryValueList()->Values();
    const auto& other = s.NotMandatoryValueList()->Values();
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (flags & tfNoMandatory) o.Dbl(other[k]);
        o.Dbl(mandatory[k]);
        // Once tfColor is set, every point writes a colour, including points that only have
        // clTeeColor. The reader reads a colour for each point without exception.
        if (flags & tfColor) o.I32(s.PointColor(i));
        if (flags & tfLabel) {
            const AnsiString& label = s.LabelBytes(i);
            // The label length is a single byte. Labels of up to 255 bytes go out whole; longer
            // ones are cut by StoredLabel on a character boundary.
            if (label.size() <= 255) {
                o.B(static_cast<Byte>(label.size()));
                o.Raw(label.data(), label.size());
            } else {
                const AnsiString cut = StoredLabel(label);
                o.B(static_cast<Byte>(cut.size()));
                o.Raw(cut.data(), cut.size());
            }
        }
        // Lists past the first two add one double per point with no flag. The reader derives the
        // same count from the ListCount() of the series it creates for the kind byte.
        for (int list = 2; list < s.ListCount(); ++list) o.Dbl(s.List(list)->Values()[k]);
        if (flags & tfMarkPosition) {
            const TSeriesMarkPosition& p = s.Marks.Positions[k];
            o.I32(p.ArrowFrom.X);
            o.I32(p.ArrowFrom.Y);
            o.I32(p.ArrowTo.X);
            o.I32(p.ArrowTo.Y);
            o.Bool(p.Custom);
            o.I32(p.Height);
            o.I32(p.LeftTop.X);
            o.I32(p.LeftTop.Y);
            o.I32(p.Width);
        }
    }
}

// ---- Reader ----

// Thrown when a block ends before the field being read: the rest of the
// block's fields keep their values.
struct BlockEnd {};

// Reads fields from one block held in memory.
class Block {
public:
    // The bytes are borrowed, not owned: the buffer in ReadChartPayload must outlive the Block
    // reading it.
    Block(const Byte* data, size_t size) : FData(data), FSize(size) {}

    // FPos never passes FSize because every read goes through Need or Str's check first, so this
    // subtraction cannot wrap.
    size_t Left() const { return FSize - FPos; }
    void Need(size_t n) const {
        if (Left() < n) throw BlockEnd{};
    }
    Byte B() {
        Need(1);
        return FData[FPos++];
    }
    bool Bool() { return B() != 0; }
    std::int32_t I32() {
        std::int32_t v;
        Take(&v, 4);
        return v;
    }
    std::uint32_t U32() {
        std::uint32_t v;
        Take(&v, 4);
        return v;
    }
    void Take(void* p, size_t n) {
        Need(n);
        std::memcpy(p, FData + FPos, n);
        FPos += n;
    }
    // A string longer than what its block still holds is damage, not a
    // short block.
    AnsiString Str() {
        // A zero or negative length yields an empty string and consumes only the length field. A
        // length of 10 with 6 bytes left is damage (EReadError), not a BlockEnd.
        const std::int32_t n = I32();
        if (n <= 0) return {};
        if (static_cast<size_t>(n) > Left()) damaged();
        AnsiString s(reinterpret_cast<const char*>(FData + FPos), static_cast<size_t>(n));
        FPos += static_cast<size_t>(n);
        return s;
    }
    void Pen(TChartPen& p) {
        p.Color = I32();
        p.Mode = B();
        p.Style = B();
        p.Visible = Bool();
        p.Width = I32();
    }
    void Font(TChartFont& f) {
        AnsiString name = Str();
        // An empty stored name keeps the font's current name. All the other font fields are always
        // overwritten.
        if (!name.empty()) f.Name = std::move(name);
        f.Size = I32();
        f.Charset = B();
        f.Color = I32();
        f.Bold = Bool();
        f.Italic = Bool();
        f.Underline = Bool();
        f.StrikeOut = Bool();
    }
    void Title(TChartTitle& t) {
        t.AdjustFrame = Bool();
        t.Alignment = B();
        t.BrushColor = I32();
        t.BrushStyle = B();
        t.Visible = Bool();
        t.Text = Str();
        Font(t.Font);
    }
    void Wall(TChartWall& w) {
        w.BrushColor = I32();
        w.BrushStyle = B();
        w.Color = I32();
        Pen(w.Pen);
        w.Size = I32();
    }
    void Axis(TChartAxis& a) {
        a.Automatic = Bool();
        a.AutomaticMaximum = Bool();
        a.AutomaticMinimum = Bool();
        Pen(a.Axis);
        a.ValuesFormat = Str();
        a.DateTimeFormat = Str();
        a.ExactDateTime = Bool();
        Pen(a.Grid);
        a.GridCentered = Bool();
        a.DesiredIncrement.Kept = U32();
        a.Inverted = Bool();
        a.Labels = Bool();
        a.LabelsAngle = I32();
        Font(a.LabelsFont);
        a.LabelsMultiLine = Bool();
        a.LabelsOnAxis = Bool();
        a.LabelsSeparation = I32();
        a.LabelsSize = I32();
        a.LabelStyle = B();
        a.Logarithmic = Bool();
        a.Maximum.Kept = U32();
        a.Minimum.Kept = U32();
        a.MinorTickCount = I32();
        a.MinorTickLength = I32();
        Pen(a.MinorTicks);
        a.RoundFirstLabel = Bool();
        a.TickInnerLength = I32();
        a.TickLength = I32();
        a.TickOnLabelsOnly = Bool();
        Pen(a.Ticks);
        Pen(a.TicksInner);
        a.TitleAngle = I32();
        a.TitleCaption = Str();
        Font(a.TitleFont);
        a.TitleSize = I32();
        a.Visible = Bool();
    }

private:
    // FData and FSize describe the borrowed block; FPos is the offset of the next unread byte.
    const Byte* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Mirrors writePropertyBlock. A BlockEnd thrown partway leaves each field read so far assigned and
// every later field at the value the caller passed in.
void readPropertyBlock(Block& r, TChartWindowFields& w, TChartSettings& s) {
    w.Color = r.I32();
    w.Enabled = r.Bool();
    w.Visible = r.Bool();
    s.View3D = r.Bool();
    w.BevelOuter = r.B();
    s.AxisVisible = r.Bool();
    s.Legend.Visible = r.Bool();
    w.Width = r.I32();
    w.Height = r.I32();
    s.Frame.Visible = r.Bool();
    r.Title(s.Title);
    r.Title(s.Foot);
    s.View3DWalls = r.Bool();
    s.ClipPoints = r.Bool();
    s.AllowPanning = r.B();
    s.AllowZoom = r.Bool();
    s.AnimatedZoom = r.Bool();
    s.AnimatedZoomSteps = r.I32();
    s.AutoSize = r.Bool();
    s.BackColor = r.I32();
    r.Wall(s.BackWall);
    w.BevelInner = r.B();
    w.BevelWidth = r.I32();
    w.BorderStyle = r.B();
    w.BorderWidth = r.I32();
    char marker[8];
    // If fewer than 8 bytes remain, this throws BlockEnd. That leaves IsNewChart, BorderVisible
    // and everything after them unchanged.
    r.Take(marker, 8);
    // The border flag follows only the marker of the chart class that has it;
    // the chart applies it only when it is of that class.
    w.IsNewChart = std::memcmp(marker, "NewChart", 8) == 0;
    // Any marker other than "NewChart", "OldChart" included, clears IsNewChart and reads no border
    // flag.
    if (w.IsNewChart) w.BorderVisible = r.Bool();
    r.Axis(s.BottomAxis);
    r.Wall(s.BottomWall);
    s.Chart3DPercent = r.I32();
    w.Cursor = r.B();
    r.Axis(s.DepthAxis);
    r.Pen(s.Frame);
    s.Gradient.Direction = r.B();
    s.Gradient.StartColor = r.I32();
    s.Gradient.EndColor = r.I32();
    s.Gradient.Visible = r.Bool();
    w.Hint = r.Str();
    r.Axis(s.LeftAxis);
    r.Wall(s.LeftWall);
    TChartLegend& l = s.Legend;
    l.Alignment = r.B();
    l.Color = r.I32();
    l.ColorWidth = r.I32();
    r.Pen(l.DividingLines);
    l.FirstValue = r.I32();
    r.Font(l.Font);
    r.Pen(l.Frame);
    l.HorizMargin = r.I32();
    l.Inverted = r.Bool();
    l.LegendStyle = r.B();
    l.ResizeChart = r.Bool();
    l.ShadowColor = r.I32();
    l.ShadowSize = r.I32();
    l.TextStyle = r.B();
    l.TopLeftPos = r.I32();
    l.VertMargin = r.I32();
    l.Visible = r.Bool();
    s.MarginBottom = r.I32();
    s.MarginLeft = r.I32();
    s.MarginRight = r.I32();
    s.MarginTop = r.I32();
    s.MaxPointsPerPage = r.I32();
    s.Monochrome = r.Bool();
    s.Page = r.I32();
    r.Axis(s.RightAxis);
    s.ScaleLastPage = r.Bool();
    w.ShowHint = r.Bool();
    r.Axis(s.TopAxis);
    TView3DOptions& v = s.View3DOptions;
    v.Elevation = r.I32();
    v.HorizOffset = r.I32();
    v.Orthogonal = r.Bool();
    v.Rotation = r.I32();
    v.Tilt = r.I32();
    v.VertOffset = r.I32();
    v.Zoom = r.I32();
}

// Begins at the marks because ReadChartPayload has already consumed the kind byte by starting the
// Block one byte in.
void readSeriesBlock(Block& r, TChartSeries& s) {
    TSeriesMarks& m = s.Marks;
    m.Visible = r.Bool();
    m.Style = r.B();
    m.ArrowLength = r.I32();
    r.Pen(m.Arrow);
    m.BackColor = r.I32();
    m.Clip = r.Bool();
    r.Font(m.Font);
    m.BackTransparent = r.Bool();
    r.Pen(m.Frame);
    s.PercentFormat = r.Str();
    s.SeriesColor = r.I32();
    s.ShowInLegend = r.Bool();
    s.Title = r.Str();
    s.ValueFormat = r.Str();
    s.VertAxis = r.B();
    s.Active = r.Bool();
    s.Option = r.B();
    s.ColorEachPoint = r.Bool();
    s.Cursor = static_cast<std::int8_t>(r.B());
    s.HorizAxis = r.B();
}

// Reads from the point data; running out of bytes inside it is damage.
class PointReader {
public:
    // Unlike Block, a shortfall here is damage. Every series' points share one buffer with no
    // per-series length, so a short point would misalign everything after it.
    PointReader(const Byte* data, size_t size) : FData(data), FSize(size) {}
    size_t Left() const { return FSize - FPos; }
    // After all series are read, this is how far the point data reached. ReadChartPayload seeks
    // the stream back over the unread remainder.
    size_t Pos() const { return FPos; }
    void Take(void* p, size_t n) {
        if (Left() < n) damaged();
        std::memcpy(p, FData + FPos, n);
        FPos += n;
    }
    Byte B() {
        Byte v;
        Take(&v, 1);
        return v;
    }
    std::int32_t I32() {
        std::int32_t v;
        Take(&v, 4);
        return v;
    }
    double Dbl() {
        double v;
        Take(&v, 8);
        return v;
    }
    AnsiString Bytes(size_t n) {
        if (Left() < n) damaged();
        AnsiString s(reinterpret_cast<const char*>(FData + FPos), n);
        FPos += n;
        return s;
    }

private:
    const Byte* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Inverse of writePoints, driven by the flags byte the writer put first.
void readPoints(PointReader& r, TChartSeries& s) {
    // Any points the freshly created series already holds are dropped before loading.
    s.Clear();
    const Byte flags = r.B();
    const std::int32_t n = r.I32();
    const int further = s.ListCount() - 2;
    // This is the fewest bytes one point can take with these flags; a label counts only its length
    // byte. For example, with two lists, tfColor and tfLabel: 8 + 0 + 4 + 1 = 13. A count above
    // Left()/13 cannot fit and is rejected before any memory is reserved.
    size_t least = 8 + 8 * static_cast<size_t>(further);
    if (flags & tfNoMandatory) least += 8;
    if (flags & tfColor) least += 4;
    if (flags & tfLabel) least += 1;
    if (flags & tfMarkPosition) least += 33;
    // Dividing the bytes left, rather than multiplying n by least, keeps the check free of
    // overflow for huge counts.
    if (n < 0 || static_cast<size_t>(n) > r.Left() / least) damaged();
    for (auto* list : {s.XValues(), s.YValues()}) list->Values().reserve(static_cast<size_t>(n));
    std::vector<double> more(static_cast<size_t>(further));
    const bool exchange = s.MandatoryIndex() == 0;
    for (std::int32_t i = 0; i < n; ++i) {
        // Without tfNoMandatory, the other value is the point's index. This is the counterpart of
        // pointFlags omitting it when other[i] == i.
        double x = (flags & tfNoMandatory) ? r.Dbl() : i;
        double y = r.Dbl();
        // The stored values are (other, mandatory); a series whose mandatory
        // list is X takes them the other way round.
        if (exchange) std::swap(x, y);
        // clTeeColor is the same value pointFlags treats as "no colour of its own", so absent
        // colours round-trip unchanged.
        const TColor color = (flags & tfColor) ? r.I32() : clTeeColor;
        AnsiString label;
        // The length byte is read first, so a label is 0 to 255 bytes. A length beyond the
        // remaining data is damage.
        if (flags & tfLabel) label = r.Bytes(r.B());
        for (double& v : more) v = r.Dbl();
        s.AddPoint(x, y, more, std::move(label), color);
        if (flags & tfMarkPosition) {
            TSeriesMarkPosition p;
            p.ArrowFrom.X = r.I32();
            p.ArrowFrom.Y = r.I32();
            p.ArrowTo.X = r.I32();
            p.ArrowTo.Y = r.I32();
            p.Custom = r.B() != 0;
            p.Height = r.I32();
            p.LeftTop.X = r.I32();
            p.LeftTop.Y = r.I32();
            p.Width = r.I32();
            // Mark positions are appended in point order, one per point.
            s.Marks.Positions.push_back(p);
        }
    }
    // Recording the flags makes a later pointFlags call write this series back with the same
    // layout.
    s.LoadedFlags = flags;
}

// A stream that cannot supply the full 4-byte count is damage, not an empty payload.
std::int32_t readCount(TStream& stream) {
    std::int32_t v;
    if (stream.Read(&v, 4) != 4) damaged();
    return v;
}

}  // namespace

// ---- Payload ----

AnsiString StoredLabel(const AnsiString& label) {
    // A byte in 0x81..0xFE with another byte after it starts a two-byte GBK character; any other
    // byte counts alone. Example: 254 single bytes, then a two-byte character. At i = 254, 254 + 2
    // > 255, so the cut keeps 254 bytes.
    size_t i = 0;
    while (i < label.size()) {
        const auto b = static_cast<Byte>(label[i]);
        const size_t len = (b >= 0x81 && b <= 0xFE && i + 1 < label.size()) ? 2 : 1;
        if (i + len > 255) break;
        i += len;
    }
    return label.substr(0, i);
}

// The whole payload is built in memory. Each block's byte count is taken from its own Sink after
// the block is written, then written before its bytes, and the stream receives everything in one
// WriteBuffer call.
void WriteChartPayload(TStream& stream, const TChartWindowFields& window, const TChartSettings& settings,
                       const std::vector<const TChartSeries*>& series) {
    Sink out;
    out.U16(ChartMagic);
    out.U16(ChartSecondWord);
    Sink block;
    writePropertyBlock(block, window, settings);
    out.I32(static_cast<std::int32_t>(block.Bytes.size()));
    out.Raw(block.Bytes.data(), block.Bytes.size());
    out.I32(static_cast<std::int32_t>(series.size()));
    for (const TChartSeries* s : series) {
        block.Bytes.clear();
        writeSeriesBlock(block, *s);
        out.I32(static_cast<std::int32_t>(block.Bytes.size()));
        out.Raw(block.Bytes.data(), block.Bytes.size());
    }
    // All series' points follow the last series block, in the same series order, with no byte
    // count of their own. The reader finds where one series ends only from its flags and point
    // count.
    for (const TChartSeries* s : series) writePoints(out, *s);
    stream.WriteBuffer(out.Bytes.data(), static_cast<Int64>(out.Bytes.size()));
}

bool ReadChartPayload(TStream& stream, TChartImage& image) {
    const Int64 start = stream.GetPosition();
    Word header[2];
    // Only the first word is compared; the second is read and ignored. On a mismatch the position
    // is restored, so a false answer consumes nothing.
    if (stream.Read(header, 4) != 4 || header[0] != ChartMagic) {
        stream.SetPosition(start);
        return false;
    }
    // Parsing fills these copies, so any EReadError below leaves image exactly as it came in.
    TChartWindowFields window = image.Window;
    TChartSettings settings = image.Settings;
    std::vector<std::unique_ptr<TChartSeries>> series;
    std::vector<Byte> bytes;

    const std::int32_t p = readCount(stream);
    // The count is checked against the stream's remaining bytes before resizing, so a huge count
    // cannot force a huge allocation.
    if (p < 0 || p > stream.Remaining()) damaged();
    bytes.resize(static_cast<size_t>(p));
    stream.ReadBuffer(bytes.data(), p);
    try {
        Block r(bytes.data(), bytes.size());
        readPropertyBlock(r, window, settings);
    } catch (const BlockEnd&) {
    }

    const std::int32_t count = readCount(stream);
    // Each series block needs at least its own 4-byte count, so more than Remaining()/4 blocks
    // cannot be present.
    if (count < 0 || count > stream.Remaining() / 4) damaged();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t b = readCount(stream);
        if (b < 0 || b > stream.Remaining()) damaged();
        bytes.resize(static_cast<size_t>(b));
        stream.ReadBuffer(bytes.data(), b);
        // A zero-length block has no kind byte and adds no series.
        if (b == 0) continue;
        std::unique_ptr<TChartSeries> s = CreateSeries(bytes[0]);
        if (!s) continue;  // a kind this engine does not know: skipped
        try {
            // Starts one byte in, past the kind byte already used by CreateSeries.
            Block r(bytes.data() + 1, bytes.size() - 1);
            readSeriesBlock(r, *s);
        } catch (const BlockEnd&) {
        }
        // A series whose block ran short still joins the image, keeping its own values for the
        // fields it missed.
        series.push_back(std::move(s));
    }

    // The point data has no length of its own, so everything left in the stream is read and the
    // surplus is given back afterwards.
    const Int64 left = stream.Remaining();
    if (left > 0) {
        bytes.resize(static_cast<size_t>(left));
        stream.ReadBuffer(bytes.data(), left);
        PointReader r(bytes.data(), bytes.size());
        for (auto& s : series) readPoints(r, *s);
        // What follows the payload stays for the stream's next reader.
        stream.Seek(static_cast<Int64>(r.Pos()) - left, soCurrent);
    } else {
        // With nothing left in the stream, every created series ends with no points.
        for (auto& s : series) s->Clear();
    }

    // Only after every part has parsed does image change.
    image.Window = std::move(window);
    image.Settings = std::move(settings);
    image.Series = std::move(series);
    return true;
}

}  // namespace kiv
