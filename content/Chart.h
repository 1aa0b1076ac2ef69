// The chart window: TCustomChart (a panel-like custom control that holds the
// chart's settings and series and paints them), TChart and TNewChart (which
// adds a one-pixel frame), and the "ChtD" payload on charts and files.
//
// The drawing is flat: View3D and the 3-D options are kept and saved, but
// nothing is drawn in depth, and the mouse neither zooms nor pans.
//
// Sections: the chart window, the payload on charts and files.  The painter
// is ChartPaint.cpp.
#pragma once

#include <memory>
#include <vector>

#include "content/ChartModel.h"
#include "content/ChartStream.h"
#include "platform/controls/Panel.h"

namespace kiv {

class TKivChart;

// ---- The chart window ----

class TCustomChart : public TCustomPanel {
public:
    explicit TCustomChart(TComponent* AOwner);
    ~TCustomChart() override;

    TChartSettings& Settings() { return FSettings; }
    const TChartSettings& Settings() const { return FSettings; }

    TChartTitle* GetTitle() { return &FSettings.Title; }
    TChartTitle* GetFoot() { return &FSettings.Foot; }
    TChartLegend* GetLegend() { return &FSettings.Legend; }
    TChartGradient* GetGradient() { return &FSettings.Gradient; }
    TChartWall* GetBackWall() { return &FSettings.BackWall; }
    TChartAxis* GetLeftAxis() { return &FSettings.LeftAxis; }
    TChartAxis* GetRightAxis() { return &FSettings.RightAxis; }
    TChartAxis* GetTopAxis() { return &FSettings.TopAxis; }
    TChartAxis* GetBottomAxis() { return &FSettings.BottomAxis; }
    bool GetView3D() const { return FSettings.View3D; }
    void SetView3D(bool Value);
    bool GetAxisVisible() const { return FSettings.AxisVisible; }
    void SetAxisVisible(bool Value);
    int GetChart3DPercent() const { return FSettings.Chart3DPercent; }
    void SetChart3DPercent(int Value);

    // ---- Series (owned) ----
    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    TChartSeries* GetSeries(int Index) const;  // nullptr outside
    // Takes the series over, gives it the next palette colour and answers it.
    TChartSeries* AddSeries(std::unique_ptr<TChartSeries> Series);
    // Frees the series at Index (nothing outside).
    void FreeSeries(int Index);
    void FreeAllSeries();
    int SeriesIndexOf(const TChartSeries* Series) const;

    // The axes a series is drawn against.
    TChartAxis* HorizAxisOf(const TChartSeries& Series);
    TChartAxis* VertAxisOf(const TChartSeries& Series);

    // Paints the whole chart onto a canvas, its top-left at the canvas'
    // logical (0, 0), at the window's size.
    virtual void PaintChart(TCanvas* Canvas);
    // The chart draws its lines and texts on whatever canvas it is given,
    // so on paper it keeps them as shapes and text, not pixels.
    bool PaintsToAnyCanvas() const override { return true; }

    // ---- The payload ----
    // The window's fields as the payload stores them.
    TChartWindowFields WindowFields() const;
    // Takes a parsed payload over: window fields, settings and series.
    void ApplyImage(TChartImage& Image);

protected:
    void Paint() override;
    // Whether the chart is a TNewChart (its payload carries the border flag).
    virtual bool IsNewChart() const { return false; }
    virtual bool GetBorderFlag() const { return false; }
    virtual void SetBorderFlag(bool) {}

private:
    TChartSettings FSettings;
    std::vector<std::unique_ptr<TChartSeries>> FSeries;
    int FColorIndex = 0;
    // The hint's bytes as loaded, written back while the hint is unchanged.
    AnsiString FLoadedHintBytes;
    WideString FLoadedHint;
};

class TChart : public TCustomChart {
public:
    explicit TChart(TComponent* AOwner) : TCustomChart(AOwner) {}
};

// A chart with a one-pixel black frame, drawn when it has no bevels and no
// border.
class TNewChart : public TChart {
public:
    explicit TNewChart(TComponent* AOwner) : TChart(AOwner) {}

    bool BorderVisible = true;
    TKivChart* KivChart = nullptr;  // the owning chart object, not owned

    void PaintChart(TCanvas* Canvas) override;

protected:
    bool IsNewChart() const override { return true; }
    bool GetBorderFlag() const override { return BorderVisible; }
    void SetBorderFlag(bool Value) override { BorderVisible = Value; }
};

// Chart fonts <-> platform fonts.
void AssignChartFont(TChartFont& Dest, const TFont& Source);
void AssignFont(TFont& Dest, const TChartFont& Source);

// ---- The payload on charts and files ----

// Appends the chart's payload at the stream's position.
void SaveTeeChartToStream(TCustomChart* Chart, TStream* Stream);
// Replaces the chart's settings and series by the payload at the stream's
// position.  An empty stream or a wrong magic word changes nothing; a damaged
// payload raises EReadError and changes nothing.
void LoadTeeChartFromStream(TCustomChart* Chart, TStream* Stream);
// Writes the payload to a temporary file renamed over FileName, so a failed
// save leaves the old file as it was.
void SaveTeeChartToFile(TCustomChart* Chart, const WideString& FileName);
// Reads a file's payload; a failure changes nothing.
void LoadTeeChartFromFile(TCustomChart* Chart, const WideString& FileName);

}  // namespace kiv
