// PaintCellObjects and its two parts: see ObjectPrint.h.
#include "content/ObjectPrint.h"

#include <algorithm>

#include "content/InnerControl.h"
#include "grid/KivGrid.h"
#include "printing/KivMetafile.h"

namespace kiv {

std::vector<TCellObject> CellObjects(TCustomKivGrid& Grid) {
    std::vector<TCellObject> objects;
    if (!Grid.HandleAllocated()) return objects;
    auto add = [&](TWinControl* Control, bool Ole) {
        // Null entries and controls parented elsewhere are skipped. Ole is true only for entries
        // from the third list.
        if (Control && Control->GetParent() == &Grid) objects.push_back(TCellObject{Control, Ole});
    };
    for (int i = 0; i < Grid.GetUserControlCount(); ++i) add(Grid.GetUserControl(i), false);
    for (int i = 0; i < Grid.GetKivChartCount(); ++i)
        if (const TInnerControl* anchor = Grid.GetChartAnchor(i)) add(anchor->Control, false);
    for (int i = 0; i < Grid.GetOleObjectCount(); ++i) add(Grid.GetOleObject(i), true);
    return objects;
}

std::unique_ptr<TMetafileEn> RecordCellObject(TWinControl& Control) {
    auto metafile = std::make_unique<TMetafileEn>();
    metafile->SetWidth(Control.GetWidth());
    metafile->SetHeight(Control.GetHeight());
    {
        // The recording canvas lives only in this block, so painting into the metafile is finished
        // before the metafile is returned.
        TMetafileCanvasEn recording(metafile.get(), nullptr);
        Control.PaintTo(&recording, 0, 0);
    }
    return metafile;
}

void PaintCellObjects(TCustomKivGrid& Grid, TCanvas& Canvas, int Width, int Height, TPoint Shift) {
    const TRect window{0, 0, Width, Height};
    for (const TCellObject& object : CellObjects(Grid)) {
        const TRect b = object.Control->GetBoundsRect();
        const TRect moved{b.Left - Shift.X, b.Top - Shift.Y, b.Right - Shift.X, b.Bottom - Shift.Y};
        // Skipped when the moved bounds and the window share no area, touching edges included.
        // With a window 800 wide and a moved Left of 820, max(820, 0) = 820 >= min(Right, 800).
        if (std::max(moved.Left, window.Left) >= std::min(moved.Right, window.Right) ||
            std::max(moved.Top, window.Top) >= std::min(moved.Bottom, window.Bottom))
            continue;
        // A fresh recording is made per object on every call, and the temporary is freed right
        // after Draw.
        Canvas.Draw(moved.Left, moved.Top, RecordCellObject(*object.Control).get());
    }
}

}  // namespace kiv
