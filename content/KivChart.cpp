// The grid's chart object and its wrappers.
// Sections: value-list wrapper, series wrapper, title wrapper, the
// chart object (making, series, streams, titles, pass-through properties).
#include "content/KivChart.h"

#include "platform/core/Strings.h"

namespace kiv {

// ---- Value-list wrapper ----

int TKivChartValueList::Count() const { return FList ? FList->Count() : 0; }
double TKivChartValueList::Value(int Index) const { return FList ? FList->Value(Index) : 0; }

void TKivChartValueList::SetValue(int Index, double Value) {
    if (!FList) return;
    FList->SetValue(Index, Value);
    FSeries->LoadedFlags.reset();
}

// Goes through the series rather than the list, and calls TChartSeries::Delete directly, so no
// repaint comes from this wrapper. Index is passed on unchecked.
void TKivChartValueList::Delete(int Index) {
    if (FList) FSeries->Delete(Index);
}

double TKivChartValueList::First() const { return FList ? FList->First() : 0; }
double TKivChartValueList::Last() const { return FList ? FList->Last() : 0; }
double TKivChartValueList::GetMinValue() const { return FList ? FList->MinValue() : 0; }
double TKivChartValueList::GetMaxValue() const { return FList ? FList->MaxValue() : 0; }
double TKivChartValueList::GetTotalValue() const { return FList ? FList->TotalValue() : 0; }
int TKivChartValueList::Locate(double Value) const { return FList ? FList->Locate(Value) : -1; }

// A new adapter replaces the old one, and this wrapper drops its share of the old one. A non-null
// adapter is told this wrapper at once; nullptr just clears it.
void TKivChartValueList::SetValueListAdapter(std::shared_ptr<IValueListAdapter> Adapter) {
    FAdapter = std::move(Adapter);
    if (FAdapter) FAdapter->SetValueList(this);
}

// ---- Series wrapper ----

TKivSeries::TKivSeries(TChartSeries* Series, TSeriesType SeriesType)
    : FSeries(Series), FSeriesType(SeriesType) {}

// Each series binds X and Y. The kind-specific wrappers are extra views of the series' own lists,
// not copies. On a pie, PieValues is the same list as YValues. On arrows, StartX/StartY are X/Y
// and EndX/EndY are lists 2 and 3. On Gantt, Start is X and End is list 2. Bind never unbinds, so
// lists outside the series' kind stay unbound only because wrappers are always freshly made before
// this call.
void TKivSeries::BindValueLists() {
    TChartSeries* s = FSeries;
    XValues.Bind(s, s->XValues());
    YValues.Bind(s, s->YValues());
    // The switch uses the series' own Kind(), not FSeriesType, which AddSeries casts from the
    // caller's int.
    switch (s->Kind()) {
        case stPie:
            PieValues.Bind(s, s->YValues());
            break;
        case stArrows:
            StartXValues.Bind(s, s->XValues());
            StartYValues.Bind(s, s->YValues());
            EndXValues.Bind(s, s->List(2));
            EndYValues.Bind(s, s->List(3));
            break;
        case stGantt:
            StartValues.Bind(s, s->XValues());
            EndValues.Bind(s, s->List(2));
            break;
        case stBubble:
            RadiusValues.Bind(s, s->List(2));
            break;
        default:
            break;
    }
}

// Every mutating method ends here so the owning chart repaints. A series with no parent chart is
// changed without a repaint.
void TKivSeries::changed() const {
    if (TCustomChart* c = FSeries->GetParentChart()) c->Invalidate();
}

int TKivSeries::Add(double Value, const WideString& Label, TColor Color) {
    const int r = FSeries->Add(Value, Label, Color);
    changed();
    return r;
}

int TKivSeries::AddNull(const WideString& Label) {
    const int r = FSeries->AddNull(Label);
    changed();
    return r;
}

int TKivSeries::AddXY(double X, double Y, const WideString& Label, TColor Color) {
    const int r = FSeries->AddXY(X, Y, Label, Color);
    changed();
    return r;
}

void TKivSeries::Clear() {
    FSeries->Clear();
    changed();
}

int TKivSeries::Count() const { return FSeries->Count(); }

void TKivSeries::Delete(int Index) {
    FSeries->Delete(Index);
    changed();
}

void TKivSeries::FillSampleValues(int Count) {
    FSeries->FillSampleValues(Count);
    changed();
}

// Converts a pixel to a value on whichever horizontal axis this series is drawn against, not
// always the bottom axis. With no parent chart the answer is 0.
double TKivSeries::XScreenToValue(int X) const {
    TCustomChart* c = FSeries->GetParentChart();
    return c ? c->HorizAxisOf(*FSeries)->CalcPosPoint(X) : 0;
}

double TKivSeries::YScreenToValue(int Y) const {
    TCustomChart* c = FSeries->GetParentChart();
    return c ? c->VertAxisOf(*FSeries)->CalcPosPoint(Y) : 0;
}

WideString TKivSeries::GetTitle() const { return FSeries->GetTitle(); }
void TKivSeries::SetTitle(const WideString& Value) {
    FSeries->SetTitle(Value);
    changed();
}
bool TKivSeries::GetMarkVisible() const { return FSeries->Marks.Visible; }
void TKivSeries::SetMarkVisible(bool Value) {
    FSeries->Marks.Visible = Value;
    changed();
}
TMarkStyle TKivSeries::GetMarkStyle() const { return static_cast<TMarkStyle>(FSeries->Marks.Style); }
void TKivSeries::SetMarkStyle(TMarkStyle Value) {
    FSeries->Marks.Style = Value;
    changed();
}

// Answers -1, adds nothing and does not repaint unless the series really is an arrow series.
// AddBubble and AddGantt follow the same rule for their kinds.
int TKivSeries::AddArrow(double X0, double Y0, double X1, double Y1, const WideString& Label, TColor Color) {
    auto* s = dynamic_cast<TArrowSeries*>(FSeries);
    if (!s) return -1;
    const int r = s->AddArrow(X0, Y0, X1, Y1, Label, Color);
    changed();
    return r;
}

int TKivSeries::AddBubble(double X, double Y, double Radius, const WideString& Label, TColor Color) {
    auto* s = dynamic_cast<TBubbleSeries*>(FSeries);
    if (!s) return -1;
    const int r = s->AddBubble(X, Y, Radius, Label, Color);
    changed();
    return r;
}

int TKivSeries::AddGantt(double Start, double End, double Y, const WideString& Label) {
    auto* s = dynamic_cast<TGanttSeries*>(FSeries);
    if (!s) return -1;
    const int r = s->AddGantt(Start, End, Y, Label);
    changed();
    return r;
}

// On anything but a pie series the angle is silently dropped.
void TKivSeries::Rotate(int Angle) {
    if (auto* s = dynamic_cast<TPieSeries*>(FSeries)) {
        s->RotationAngle = Angle;
        changed();
    }
}

// The cast runs on every call. For a non-shape series it yields nullptr, so the shape getters
// answer clWhite, clBlack, 0 or ssRectangle and the setters do nothing.
TChartShape* TKivSeries::shape() const { return dynamic_cast<TChartShape*>(FSeries); }

TColor TKivSeries::GetShapeColor() const { return shape() ? shape()->SeriesColor : clWhite; }
void TKivSeries::SetShapeColor(TColor Value) {
    if (!shape()) return;
    shape()->SeriesColor = Value;
    changed();
}
TColor TKivSeries::GetShapeFrameColor() const { return shape() ? shape()->FrameColor : clBlack; }
void TKivSeries::SetShapeFrameColor(TColor Value) {
    if (!shape()) return;
    shape()->FrameColor = Value;
    changed();
}
double TKivSeries::GetShapeX0() const { return shape() ? shape()->GetX0() : 0; }
double TKivSeries::GetShapeX1() const { return shape() ? shape()->GetX1() : 0; }
double TKivSeries::GetShapeY0() const { return shape() ? shape()->GetY0() : 0; }
double TKivSeries::GetShapeY1() const { return shape() ? shape()->GetY1() : 0; }
void TKivSeries::SetShapeX0(double Value) {
    // The comma operator keeps the set and the repaint under the same null check.
    if (shape()) shape()->SetX0(Value), changed();
}
void TKivSeries::SetShapeX1(double Value) {
    if (shape()) shape()->SetX1(Value), changed();
}
void TKivSeries::SetShapeY0(double Value) {
    if (shape()) shape()->SetY0(Value), changed();
}
void TKivSeries::SetShapeY1(double Value) {
    if (shape()) shape()->SetY1(Value), changed();
}
TShapeStyle TKivSeries::GetStyle() const { return shape() ? shape()->GetStyle() : ssRectangle; }
void TKivSeries::SetStyle(TShapeStyle Value) {
    if (shape()) shape()->SetStyle(Value), changed();
}

void TKivSeries::SetSeriesAdapter(std::shared_ptr<ISeriesAdapter> Adapter) {
    FAdapter = std::move(Adapter);
    if (FAdapter) FAdapter->SetSeries(this);
}

// ---- Title wrapper ----

TKivChartTitle::TKivChartTitle(TCustomChart* Chart, TChartTitle* ChartTitle)
    : FChart(Chart),
      FChartTitle(ChartTitle),
      FFont(std::make_unique<TFont>()),
      FBrushColor(ChartTitle->BrushColor) {
    // Fills the own font from the title before OnChange is hooked, so this first copy cannot echo
    // back into the title.
    TakeFont();
    // The handler captures this; the destructor clears it before FFont is destroyed with the
    // wrapper.
    FFont->OnChange = [this](TObject* sender) { fontChanged(sender); };
}

TKivChartTitle::~TKivChartTitle() { FFont->OnChange = nullptr; }

// FTakingFont blocks the echo when TakeFont refills FFont from the title. Any other change to the
// own font is copied into the title's font and repaints the chart.
void TKivChartTitle::fontChanged(TObject*) {
    if (FTakingFont) return;
    AssignChartFont(FChartTitle->Font, *FFont);
    FChart->Invalidate();
}

// The flag brackets the copy so that a change event fired by AssignFont returns early in
// fontChanged.
void TKivChartTitle::TakeFont() {
    FTakingFont = true;
    AssignFont(*FFont, FChartTitle->Font);
    FTakingFont = false;
}

void TKivChartTitle::SetAdjustFrame(bool Value) {
    FChartTitle->AdjustFrame = Value;
    FChart->Invalidate();
}

// The title stores alignment as a raw byte. Any byte above taCenter, for example 7, reads back as
// taCenter.
TAlignment TKivChartTitle::GetAlignment() const {
    const Byte a = FChartTitle->Alignment;
    return a <= taCenter ? static_cast<TAlignment>(a) : taCenter;
}

void TKivChartTitle::SetAlignment(TAlignment Value) {
    FChartTitle->Alignment = static_cast<Byte>(Value);
    FChart->Invalidate();
}

void TKivChartTitle::SetBrushColor(TColor Value) {
    FChartTitle->BrushColor = Value;
    FChart->Invalidate();
}

// An out-of-range stored byte reads as bsClear, not as the highest valid style.
TBrushStyle TKivChartTitle::GetBrushStyle() const {
    const Byte s = FChartTitle->BrushStyle;
    return s <= bsDiagCross ? static_cast<TBrushStyle>(s) : bsClear;
}

void TKivChartTitle::SetBrushStyle(TBrushStyle Value) {
    FChartTitle->BrushStyle = static_cast<Byte>(Value);
    FChart->Invalidate();
}

void TKivChartTitle::SetText(const WideString& Value) {
    FChartTitle->SetText(Value);
    FChart->Invalidate();
}

void TKivChartTitle::SetVisible(bool Value) {
    FChartTitle->Visible = Value;
    FChart->Invalidate();
}

// Value must be non-null. Assign fires OnChange, which copies the font into the title and
// repaints; the next line then copies Value straight into the title as well.
void TKivChartTitle::SetFont(const TFont* Value) {
    FFont->Assign(*Value);  // the change event passes it on to the title
    AssignChartFont(FChartTitle->Font, *Value);
}

// Copies raw title fields, writing Text directly instead of calling SetText. The font comes from
// Source's wrapper font rather than its title's font. The field copies are followed by one repaint
// at the end.
void TKivChartTitle::CopyFrom(const TKivChartTitle& Source) {
    const TChartTitle& from = *Source.FChartTitle;
    FChartTitle->AdjustFrame = from.AdjustFrame;
    FChartTitle->Alignment = from.Alignment;
    FChartTitle->BrushColor = from.BrushColor;
    FChartTitle->BrushStyle = from.BrushStyle;
    FChartTitle->Text = from.Text;
    FChartTitle->Visible = from.Visible;
    SetFont(Source.FFont.get());
    FChart->Invalidate();
}

void TKivChartTitle::SetTitleAdapter(std::shared_ptr<IChartTitleAdapter> Adapter) {
    FAdapter = std::move(Adapter);
    if (FAdapter) FAdapter->SetTitle(this);
}

// ---- The chart object ----

TKivChart::TKivChart() {
    // The chart window is made with no owner; this object owns it through FChart. KivChart gives
    // the window a way back to this wrapper.
    FChart = std::make_unique<TNewChart>(nullptr);
    FChart->KivChart = this;
    FChart->SetBounds(0, 0, 185, 105);
    FChart->GetBackWall()->Pen.Visible = false;
    FChart->SetColor(clWhite);
    FChart->SetBevelOuter(bvNone);
    // The title wrappers must come after FChart: each reads its title's brush colour and font when
    // constructed.
    FFoot = std::make_unique<TKivChartTitle>(FChart.get(), FChart->GetFoot());
    FTitle = std::make_unique<TKivChartTitle>(FChart.get(), FChart->GetTitle());
    InitChart();
}

// The chart goes first, then the wrappers that point into it. Their destruction does not reach the
// chart: TKivSeries has no destructor of its own, and TKivChartTitle's only clears its own font's
// OnChange.
TKivChart::~TKivChart() {
    FChart.reset();
    FSeries.clear();
    FFoot.reset();
    FTitle.reset();
}

void TKivChart::InitChart() {
    // The wrappers read everything from their titles; only the font is a copy.
    FTitle->TakeFont();
    FFoot->TakeFont();
}

// CreateSeries yields nothing for an unknown type, and then nothing is added. Otherwise the chart
// takes ownership and hands back a raw pointer for the wrapper. The returned wrapper lives until
// DeleteSeries, DeleteItems, LoadFromStream or destruction.
TKivSeries* TKivChart::AddSeries(int SeriesType) {
    std::unique_ptr<TChartSeries> made = CreateSeries(SeriesType);
    if (!made) return nullptr;
    TChartSeries* s = FChart->AddSeries(std::move(made));
    auto wrapper = std::make_unique<TKivSeries>(s, static_cast<TSeriesType>(SeriesType));
    wrapper->BindValueLists();
    FSeries.push_back(std::move(wrapper));
    return FSeries.back().get();
}

// For example, with 3 series, Index 3 or -1 gives nullptr.
TKivSeries* TKivChart::Series(int Index) const {
    return Index >= 0 && Index < SeriesCount() ? FSeries[static_cast<size_t>(Index)].get() : nullptr;
}

// The wrapper's index may differ from the chart's own series index, so the chart index is looked
// up from the wrapped series. The chart series is freed first, and then the wrapper is erased; w
// is not touched after that.
void TKivChart::DeleteSeries(int Index) {
    TKivSeries* w = Series(Index);
    if (!w) return;
    FChart->FreeSeries(FChart->SeriesIndexOf(w->GetSeries()));
    FSeries.erase(FSeries.begin() + Index);
}

// Drops only the wrappers; the chart's own series stay in the chart.
void TKivChart::DeleteItems() { FSeries.clear(); }

void TKivChart::SaveToStream(TStream* Stream) { SaveTeeChartToStream(FChart.get(), Stream); }

// The image starts from the chart's current window fields and settings before the payload is read
// into it. A failed read returns or throws before DeleteItems, so both the chart and the existing
// wrappers survive.
void TKivChart::LoadFromStream(TStream* Stream) {
    TChartImage image;
    image.Window = FChart->WindowFields();
    image.Settings = FChart->Settings();
    if (!ReadChartPayload(*Stream, image)) return;
    DeleteItems();
    // Old wrappers are dropped before the image is applied, then every loaded series is wrapped
    // again. The title fonts are copied back into the wrappers' own fonts afterwards.
    FChart->ApplyImage(image);
    wrapChartSeries();
    InitChart();
}

// Appends one wrapper per chart series in chart order. Right after a load, wrapper index and chart
// index therefore agree.
void TKivChart::wrapChartSeries() {
    for (int i = 0; i < FChart->SeriesCount(); ++i) {
        TChartSeries* s = FChart->GetSeries(i);
        auto wrapper = std::make_unique<TKivSeries>(s, s->Kind());
        wrapper->BindValueLists();
        FSeries.push_back(std::move(wrapper));
    }
}

// Null or the title's own wrapper is ignored. Otherwise the settings are copied into the existing
// wrapper, so pointers from GetTitle stay valid; SetFoot works the same way.
void TKivChart::SetTitle(const TKivChartTitle* Value) {
    if (Value && Value != FTitle.get()) FTitle->CopyFrom(*Value);
}

void TKivChart::SetFoot(const TKivChartTitle* Value) {
    if (Value && Value != FFoot.get()) FFoot->CopyFrom(*Value);
}

// Passing nullptr just removes the adapter; a new one is told this chart once it is set.
void TKivChart::SetChartAdapter(std::shared_ptr<IChartAdapter> Adapter) {
    FAdapter.reset();
    FAdapter = std::move(Adapter);
    if (FAdapter) FAdapter->SetChart(this);
}

// ---- Pass-through properties ----

namespace {
// Grid styles are stored as raw bytes. Any byte past psInsideFrame reads back as psSolid.
TPenStyle penStyleOf(Byte b) { return b <= psInsideFrame ? static_cast<TPenStyle>(b) : psSolid; }
}  // namespace

bool TKivChart::GetAxisVisible() const { return FChart->GetAxisVisible(); }
void TKivChart::SetAxisVisible(bool Value) { FChart->SetAxisVisible(Value); }
bool TKivChart::GetBorderVisible() const { return FChart->BorderVisible; }
void TKivChart::SetBorderVisible(bool Value) { FChart->BorderVisible = Value; }
int TKivChart::GetChart3DPercent() const { return FChart->GetChart3DPercent(); }
void TKivChart::SetChart3DPercent(int Value) { FChart->SetChart3DPercent(Value); }
TColor TKivChart::GetColor() const { return FChart->GetColor(); }
void TKivChart::SetColor(TColor Value) { FChart->SetColor(Value); }
bool TKivChart::GetEnable() const { return FChart->GetEnabled(); }
void TKivChart::SetEnable(bool Value) { FChart->SetEnabled(Value); }
TKivGradientDirection TKivChart::GetGradientDirection() const {
    return static_cast<TKivGradientDirection>(FChart->GetGradient()->Direction);
}
void TKivChart::SetGradientDirection(TKivGradientDirection Value) {
    FChart->GetGradient()->Direction = Value;
    FChart->Invalidate();
}
TColor TKivChart::GetGradientStartColor() const { return FChart->GetGradient()->StartColor; }
void TKivChart::SetGradientStartColor(TColor Value) {
    FChart->GetGradient()->StartColor = Value;
    FChart->Invalidate();
}
TColor TKivChart::GetGradientEndColor() const { return FChart->GetGradient()->EndColor; }
void TKivChart::SetGradientEndColor(TColor Value) {
    FChart->GetGradient()->EndColor = Value;
    FChart->Invalidate();
}
bool TKivChart::GetGradientVisible() const { return FChart->GetGradient()->Visible; }
void TKivChart::SetGradientVisible(bool Value) {
    FChart->GetGradient()->Visible = Value;
    FChart->Invalidate();
}
int TKivChart::GetLeft() const { return FChart->GetLeft(); }
void TKivChart::SetLeft(int Value) { FChart->SetLeft(Value); }
int TKivChart::GetTop() const { return FChart->GetTop(); }
void TKivChart::SetTop(int Value) { FChart->SetTop(Value); }
int TKivChart::GetWidth() const { return FChart->GetWidth(); }
void TKivChart::SetWidth(int Value) { FChart->SetWidth(Value); }
int TKivChart::GetHeight() const { return FChart->GetHeight(); }
void TKivChart::SetHeight(int Value) { FChart->SetHeight(Value); }
bool TKivChart::GetVisible() const { return FChart->GetVisible(); }
void TKivChart::SetVisible(bool Value) { FChart->SetVisible(Value); }
// Horizontal grid lines are drawn from the left (vertical) axis, and vertical ones from the bottom
// axis. The Horz and Vert groups below therefore each touch the opposite axis.
bool TKivChart::GetHorzGridLine() const { return FChart->GetLeftAxis()->Grid.Visible; }
void TKivChart::SetHorzGridLine(bool Value) {
    FChart->GetLeftAxis()->Grid.Visible = Value;
    FChart->Invalidate();
}
TColor TKivChart::GetHorzGridLineColor() const { return FChart->GetLeftAxis()->Grid.Color; }
void TKivChart::SetHorzGridLineColor(TColor Value) {
    FChart->GetLeftAxis()->Grid.Color = Value;
    FChart->Invalidate();
}
// Reads the stored byte through penStyleOf, so an unknown style reads as psSolid; the setter
// stores the enum as a byte.
TPenStyle TKivChart::GetHorzGridLineStyle() const { return penStyleOf(FChart->GetLeftAxis()->Grid.Style); }
void TKivChart::SetHorzGridLineStyle(TPenStyle Value) {
    FChart->GetLeftAxis()->Grid.Style = static_cast<Byte>(Value);
    FChart->Invalidate();
}
int TKivChart::GetHorzGridLineWidth() const { return FChart->GetLeftAxis()->Grid.Width; }
void TKivChart::SetHorzGridLineWidth(int Value) {
    FChart->GetLeftAxis()->Grid.Width = Value;
    FChart->Invalidate();
}
bool TKivChart::GetVertGridLine() const { return FChart->GetBottomAxis()->Grid.Visible; }
void TKivChart::SetVertGridLine(bool Value) {
    FChart->GetBottomAxis()->Grid.Visible = Value;
    FChart->Invalidate();
}
TColor TKivChart::GetVertGridLineColor() const { return FChart->GetBottomAxis()->Grid.Color; }
void TKivChart::SetVertGridLineColor(TColor Value) {
    FChart->GetBottomAxis()->Grid.Color = Value;
    FChart->Invalidate();
}
TPenStyle TKivChart::GetVertGridLineStyle() const { return penStyleOf(FChart->GetBottomAxis()->Grid.Style); }
void TKivChart::SetVertGridLineStyle(TPenStyle Value) {
    FChart->GetBottomAxis()->Grid.Style = static_cast<Byte>(Value);
    FChart->Invalidate();
}
int TKivChart::GetVertGridLineWidth() const { return FChart->GetBottomAxis()->Grid.Width; }
void TKivChart::SetVertGridLineWidth(int Value) {
    FChart->GetBottomAxis()->Grid.Width = Value;
    FChart->Invalidate();
}
bool TKivChart::GetLegendVisible() const { return FChart->GetLegend()->Visible; }
void TKivChart::SetLegendVisible(bool Value) {
    FChart->GetLegend()->Visible = Value;
    FChart->Invalidate();
}
bool TKivChart::GetView3D() const { return FChart->GetView3D(); }
void TKivChart::SetView3D(bool Value) { FChart->SetView3D(Value); }

}  // namespace kiv
