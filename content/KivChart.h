// The grid's chart object: TKivChart owns one chart window (TNewChart) and
// offers a small, stable surface over it: chart-wide properties that pass
// straight through to the window, a title and a foot (TKivChartTitle), and
// series wrappers (TKivSeries) with value-list wrappers (TKivChartValueList).
//
// Sections: adapters, value-list wrapper, series wrapper, title wrapper, the
// chart object.
#pragma once

#include <memory>
#include <vector>

#include "content/Chart.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

class TKivChart;
class TKivSeries;
class TKivChartTitle;
class TKivChartValueList;

// ---- Adapters ----
// Hooks an application may attach to the objects; each is told its object
// when it is set.  Nothing in the package calls them.
class IChartAdapter {
public:
    virtual ~IChartAdapter() = default;
    virtual void SetChart(TKivChart* Chart) = 0;
};
class IChartTitleAdapter {
public:
    virtual ~IChartTitleAdapter() = default;
    virtual void SetTitle(TKivChartTitle* Title) = 0;
};
class ISeriesAdapter {
public:
    virtual ~ISeriesAdapter() = default;
    virtual void SetSeries(TKivSeries* Series) = 0;
};
class IValueListAdapter {
public:
    virtual ~IValueListAdapter() = default;
    virtual void SetValueList(TKivChartValueList* ValueList) = 0;
};

// ---- Value-list wrapper ----

// Bound to one value list of a series, or unbound: then numbers answer 0,
// Locate answers -1 and changes do nothing.
class TKivChartValueList {
public:
    TKivChartValueList() = default;
    void Bind(TChartSeries* Series, TChartValueList* List) {
        FSeries = Series;
        FList = List;
    }
    TChartValueList* GetValueList() const { return FList; }
    bool Bound() const { return FList != nullptr; }

    int Count() const;
    double Value(int Index) const;
    void SetValue(int Index, double Value);
    // Deletes the whole point, so the series' lists stay the same length.
    void Delete(int Index);
    double First() const;
    double Last() const;
    double GetMinValue() const;
    double GetMaxValue() const;
    double GetTotalValue() const;
    int Locate(double Value) const;

    void SetValueListAdapter(std::shared_ptr<IValueListAdapter> Adapter);

private:
    TChartSeries* FSeries = nullptr;
    TChartValueList* FList = nullptr;
    std::shared_ptr<IValueListAdapter> FAdapter;
};

// ---- Series wrapper ----

class TKivSeries {
public:
    TKivSeries(TChartSeries* Series, TSeriesType SeriesType);

    // Bound as a new series of its kind binds them.
    TKivChartValueList XValues, YValues, StartXValues, StartYValues, EndXValues, EndYValues, StartValues,
        EndValues, RadiusValues, PieValues;

    TChartSeries* GetSeries() const { return FSeries; }
    TSeriesType GetSeriesType() const { return FSeriesType; }
    void BindValueLists();

    int Add(double Value, const WideString& Label = {}, TColor Color = clTeeColor);
    int AddNull(const WideString& Label = {});
    int AddXY(double X, double Y, const WideString& Label = {}, TColor Color = clTeeColor);
    void Clear();
    int Count() const;
    void Delete(int Index);
    void FillSampleValues(int Count);
    double XScreenToValue(int X) const;
    double YScreenToValue(int Y) const;
    WideString GetTitle() const;
    void SetTitle(const WideString& Value);
    bool GetMarkVisible() const;
    void SetMarkVisible(bool Value);
    TMarkStyle GetMarkStyle() const;
    void SetMarkStyle(TMarkStyle Value);

    // Kind-specific: ignored (or neutral) on a series of another kind.
    int AddArrow(double X0, double Y0, double X1, double Y1, const WideString& Label, TColor Color);
    int AddBubble(double X, double Y, double Radius, const WideString& Label, TColor Color);
    int AddGantt(double Start, double End, double Y, const WideString& Label);
    void Rotate(int Angle);
    TColor GetShapeColor() const;
    void SetShapeColor(TColor Value);
    TColor GetShapeFrameColor() const;
    void SetShapeFrameColor(TColor Value);
    double GetShapeX0() const;
    double GetShapeX1() const;
    double GetShapeY0() const;
    double GetShapeY1() const;
    void SetShapeX0(double Value);
    void SetShapeX1(double Value);
    void SetShapeY0(double Value);
    void SetShapeY1(double Value);
    TShapeStyle GetStyle() const;
    void SetStyle(TShapeStyle Value);

    void SetSeriesAdapter(std::shared_ptr<ISeriesAdapter> Adapter);

private:
    TChartShape* shape() const;
    void changed() const;

    TChartSeries* FSeries;
    TSeriesType FSeriesType;
    std::shared_ptr<ISeriesAdapter> FAdapter;
};

// ---- Title wrapper ----

class TKivChartTitle {
public:
    TKivChartTitle(TCustomChart* Chart, TChartTitle* ChartTitle);
    ~TKivChartTitle();

    bool GetAdjustFrame() const { return FChartTitle->AdjustFrame; }
    void SetAdjustFrame(bool Value);
    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment Value);
    TColor GetBrushColor() const { return FChartTitle->BrushColor; }
    void SetBrushColor(TColor Value);
    TBrushStyle GetBrushStyle() const;
    void SetBrushStyle(TBrushStyle Value);
    WideString GetText() const { return FChartTitle->GetText(); }
    void SetText(const WideString& Value);
    bool GetVisible() const { return FChartTitle->Visible; }
    void SetVisible(bool Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    // The brush colour the title had when the chart was made.
    TColor GetInitialBrushColor() const { return FBrushColor; }

    // Copies AdjustFrame, alignment, brush, font, text and visibility from
    // another wrapper into this one and its title.
    void CopyFrom(const TKivChartTitle& Source);
    // Takes the title's font into the own font.
    void TakeFont();

    void SetTitleAdapter(std::shared_ptr<IChartTitleAdapter> Adapter);

private:
    void fontChanged(TObject*);
    TCustomChart* FChart;
    TChartTitle* FChartTitle;
    std::unique_ptr<TFont> FFont;
    TColor FBrushColor;
    bool FTakingFont = false;
    std::shared_ptr<IChartTitleAdapter> FAdapter;
};

// ---- The chart object ----

class TKivChart : public TObject {
public:
    TKivChart();
    ~TKivChart() override;
    TKivChart(const TKivChart&) = delete;
    TKivChart& operator=(const TKivChart&) = delete;

    TNewChart* GetChart() const { return FChart.get(); }
    TKivChartTitle* GetTitle() const { return FTitle.get(); }
    TKivChartTitle* GetFoot() const { return FFoot.get(); }

    void InitChart();
    // nullptr for a type outside 0..10.
    TKivSeries* AddSeries(int SeriesType);
    TKivSeries* Series(int Index) const;  // nullptr outside
    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    void DeleteSeries(int Index);
    void DeleteItems();

    void SaveToStream(TStream* Stream);
    // An empty stream or a wrong magic word changes nothing; a damaged payload
    // raises EReadError and changes nothing.  The loaded series are wrapped
    // with their value lists bound as AddSeries binds them.
    void LoadFromStream(TStream* Stream);

    void SetTitle(const TKivChartTitle* Value);
    void SetFoot(const TKivChartTitle* Value);
    void SetChartAdapter(std::shared_ptr<IChartAdapter> Adapter);

    // ---- Pass-through properties ----
    bool GetAxisVisible() const;
    void SetAxisVisible(bool Value);
    bool GetBorderVisible() const;
    void SetBorderVisible(bool Value);  // no repaint
    int GetChart3DPercent() const;
    void SetChart3DPercent(int Value);
    TColor GetColor() const;
    void SetColor(TColor Value);
    bool GetEnable() const;
    void SetEnable(bool Value);
    TKivGradientDirection GetGradientDirection() const;
    void SetGradientDirection(TKivGradientDirection Value);
    TColor GetGradientStartColor() const;
    void SetGradientStartColor(TColor Value);
    TColor GetGradientEndColor() const;
    void SetGradientEndColor(TColor Value);
    bool GetGradientVisible() const;
    void SetGradientVisible(bool Value);
    int GetLeft() const;
    void SetLeft(int Value);
    int GetTop() const;
    void SetTop(int Value);
    int GetWidth() const;
    void SetWidth(int Value);
    int GetHeight() const;
    void SetHeight(int Value);
    bool GetVisible() const;
    void SetVisible(bool Value);
    bool GetHorzGridLine() const;
    void SetHorzGridLine(bool Value);
    TColor GetHorzGridLineColor() const;
    void SetHorzGridLineColor(TColor Value);
    TPenStyle GetHorzGridLineStyle() const;
    void SetHorzGridLineStyle(TPenStyle Value);
    int GetHorzGridLineWidth() const;
    void SetHorzGridLineWidth(int Value);
    bool GetVertGridLine() const;
    void SetVertGridLine(bool Value);
    TColor GetVertGridLineColor() const;
    void SetVertGridLineColor(TColor Value);
    TPenStyle GetVertGridLineStyle() const;
    void SetVertGridLineStyle(TPenStyle Value);
    int GetVertGridLineWidth() const;
    void SetVertGridLineWidth(int Value);
    bool GetLegendVisible() const;
    void SetLegendVisible(bool Value);
    bool GetView3D() const;
    void SetView3D(bool Value);

private:
    void wrapChartSeries();

    std::unique_ptr<TNewChart> FChart;
    std::unique_ptr<TKivChartTitle> FFoot;
    std::unique_ptr<TKivChartTitle> FTitle;
    std::vector<std::unique_ptr<TKivSeries>> FSeries;
    std::shared_ptr<IChartAdapter> FAdapter;
};

}  // namespace kiv
