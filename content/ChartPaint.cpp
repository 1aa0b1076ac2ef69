// Painting the chart on a canvas.
#include "content/Chart.h"

namespace kiv {

void TCustomChart::PaintChart(TCanvas* Canvas) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(GetColor());
    Canvas->FillRect(Rect(0, 0, GetWidth(), GetHeight()));
}

void TNewChart::PaintChart(TCanvas* Canvas) {
    TChart::PaintChart(Canvas);
    if (!BorderVisible || GetBevelOuter() != bvNone || GetBevelInner() != bvNone ||
        GetBorderStyle() != bsNone)
        return;
    TPen* pen = Canvas->GetPen();
    pen->SetColor(clBlack);
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    pen->SetMode(pmCopy);
    const int w = GetWidth(), h = GetHeight();
    Canvas->MoveTo(0, h);
    Canvas->LineTo(0, 0);
    Canvas->LineTo(w - 1, 0);
    Canvas->LineTo(w - 1, h - 1);
    Canvas->LineTo(0, h - 1);
}

}  // namespace kiv
