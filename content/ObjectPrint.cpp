// PaintCellObjects: see ObjectPrint.h.
#include "content/ObjectPrint.h"

#include <vector>

#include "content/InnerControl.h"
#include "grid/KivGrid.h"
#include "printing/KivMetafile.h"

namespace kiv {

void PaintCellObjects(TCustomKivGrid& Grid, TCanvas& Canvas, int Width, int Height, TPoint Shift) {
    if (!Grid.HandleAllocated()) return;
    std::vector<TWinControl*> controls;
    for (int i = 0; i < Grid.GetUserControlCount(); ++i) controls.push_back(Grid.GetUserControl(i));
    for (int i = 0; i < Grid.GetKivChartCount(); ++i)
        if (const TInnerControl* anchor = Grid.GetChartAnchor(i)) controls.push_back(anchor->Control);
    for (int i = 0; i < Grid.GetOleObjectCount(); ++i) controls.push_back(Grid.GetOleObject(i));
    const TRect window{0, 0, Width, Height};
    for (TWinControl* control : controls) {
        if (!control || control->GetParent() != &Grid) continue;
        const TRect b = control->GetBoundsRect();
        const TRect moved{b.Left - Shift.X, b.Top - Shift.Y, b.Right - Shift.X, b.Bottom - Shift.Y};
        if (std::max(moved.Left, window.Left) >= std::min(moved.Right, window.Right) ||
            std::max(moved.Top, window.Top) >= std::min(moved.Bottom, window.Bottom))
            continue;
        TMetafileEn metafile;
        metafile.SetWidth(b.Width());
        metafile.SetHeight(b.Height());
        {
            TMetafileCanvasEn recording(&metafile, nullptr);
            control->PaintTo(&recording, 0, 0);
        }
        Canvas.Draw(moved.Left, moved.Top, &metafile);
    }
}

}  // namespace kiv
