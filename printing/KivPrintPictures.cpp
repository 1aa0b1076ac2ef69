// TKivPrint: the picture part of a printed cell.  DrawGraphic (a cell
// object) and DrawEmptyCellGraphic (a position, from its column) resolve
// their attributes and share one painter: a check box, the radio items
// (DrawRadioButton, the text half's), or a picture from the cell or column,
// a bound blob field or the image list, placed by margins, alignments,
// stretch, fine stretch and tiling.  Placement is in page-relative grid print
// coordinates; every rectangle reaches the device by PrintToDevice.
//
//   ---- Placement ----  the source, its zoomed size, fine stretch
//   ---- Painter ----    check box, radio items, picture
//   ---- Tiles ----      TileOnBitmap, TileOnMetafile
#include <algorithm>
#include <memory>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Regions.h"
#include "printing/KivMetafile.h"
#include "printing/KivPrint.h"

namespace kiv {

// What the picture painter needs of one cell or position.
struct TKivPrint::TPicturePart {
    TCellType Type = ctEdit;
    bool Checked = false;
    TKivStrings* Items = nullptr;
    int ItemIndex = -1;
    const TFont* Font = nullptr;
    TPicture* Picture = nullptr;  // the cell's or the column's
    int ImageIndex = -1;
};

namespace {

bool hasSize(const TGraphic* Graphic) {
    return Graphic && Graphic->GetWidth() > 0 && Graphic->GetHeight() > 0;
}

bool isMetafile(const TGraphic* Graphic) {
    return dynamic_cast<const TMetafileEn*>(Graphic) || dynamic_cast<const TMetafile*>(Graphic);
}

// The offset placing Extent in Space by an alignment.
int alignedAt(int Start, int Space, int Extent, bool End, bool Centre) {
    if (End) return Start + Space - Extent;
    if (Centre) return Start + (Space - Extent) / 2;
    return Start;
}

}  // namespace

// ---- Painter ----

// Rect: the position's rectangle in page-relative grid print coordinates.
// Answers true when the cell is finished (a check box or radio items);
// HasDBGraphic tells whether a bound field's picture was drawn.
bool TKivPrint::drawPicturePart(TCanvas* Canvas, int Row, int Col, const TRect& Rect,
                                const TPicturePart& what, int DevX, int DevY, double ScaleX, double ScaleY,
                                bool& HasDBGraphic) {
    TCustomKivGrid& grid = *FKivGrid;
    TCellData* data = &FDrawRecord;
    HasDBGraphic = false;
    const TRect ir{Rect.Left + ZoomValue(CellGraphicLMargin(Row, Col, data)),
                   Rect.Top + ZoomValue(CellGraphicTMargin(Row, Col, data)),
                   Rect.Right - ZoomValue(CellGraphicRMargin(Row, Col, data)),
                   Rect.Bottom - ZoomValue(CellGraphicBMargin(Row, Col, data))};
    const int w = ir.Right - ir.Left, h = ir.Bottom - ir.Top;
    const TAlignment hor = CellGraphicHorAlign(Row, Col, data);
    const TVerAlignment ver = CellGraphicVerAlign(Row, Col, data);
    const bool right = hor == taRightJustify, hCentre = hor == taCenter;
    const bool bottom = ver == TVerAlignment::vtaBottom, vCentre = ver == TVerAlignment::vtaCenter;
    auto device = [&](const TRect& R) { return PrintToDevice(R, 0, 0, DevX, DevY, ScaleX, ScaleY); };

    if (what.Type == ctCheckBox) {
        // The screen's flat check box, at the print zoom: black and white
        // paper prints it too.
        const int box = ZoomValue(11);
        const int x = alignedAt(ir.Left, w, box, right, hCentre);
        const int y = alignedAt(ir.Top, h, box, bottom, vCentre);
        DrawCheckBox(Canvas, device(TRect{x, y, x + box, y + box}), what.Checked ? 1 : 0, true, true, false,
                     false);
        return true;
    }
    if (what.Type == ctRadioButton) {
        if (!what.Items || what.Items->GetCount() == 0) return true;
        const TRect dev = device(ir);
        const TSavedClip clip(Canvas);
        IntersectClipRect(Canvas, dev.Left, dev.Top, dev.Right, dev.Bottom);
        AssignFont(Canvas, what.Font, data);
        DrawRadioButton(Canvas, dev, what.Items, what.ItemIndex, ScaleX, ScaleY);
        return true;
    }
    // A picture is colour: black and white reports leave it out, for cell
    // objects and empty positions alike.
    if (!FColorPrinter) return false;

    // ---- Placement ----
    TGraphic* graphic = nullptr;
    std::unique_ptr<TGraphic> blob;
    TCustomImageList* images = nullptr;
    try {
        if (what.Picture && hasSize(what.Picture->GetGraphic())) {
            graphic = what.Picture->GetGraphic();
        } else if (grid.GetAutoShowBlobField()) {
            blob = grid.GetDBCellGraphic(Row, Col);
            if (hasSize(blob.get())) {
                graphic = blob.get();
                HasDBGraphic = true;
            }
        }
        if (!graphic) {
            images = grid.GetImages();
            if (!images || what.ImageIndex < 0 || what.ImageIndex >= images->GetCount()) return false;
        }
    } catch (...) {
        // A picture that cannot be had (a broken blob) is left out, not the page.
        return false;
    }
    const int sw = graphic ? graphic->GetWidth() : images->GetWidth();
    const int sh = graphic ? graphic->GetHeight() : images->GetHeight();
    if (sw <= 0 || sh <= 0) return false;
    const int zsw = ZoomValue(sw), zsh = ZoomValue(sh);
    int zw = zsw, zh = zsh;
    const bool stretch = CellStretch(Row, Col, data);
    const bool fine = stretch && CellStretchFine(Row, Col, data);
    if (stretch) {
        zw = w;
        zh = h;
        // Keep the proportions: the side that needs the larger shrink wins.
        if (fine && w > 0 && h > 0 && zsw > 0 && zsh > 0) {
            if (static_cast<long long>(zsh) * w < static_cast<long long>(zsw) * h)
                zh = static_cast<int>(static_cast<long long>(zsh) * w / zsw);
            else
                zw = static_cast<int>(static_cast<long long>(zsw) * h / zsh);
        }
    }
    if (zw <= 0 || zh <= 0) return false;

    // The image list's picture in a bitmap of its own.
    std::unique_ptr<TBitmap> listImage;
    if (!graphic) {
        listImage = std::make_unique<TBitmap>();
        listImage->SetSize(zw, zh);
        listImage->Canvas()->FillRect(TRect{0, 0, zw, zh});
        images->GetBitmap(what.ImageIndex, listImage.get());
        graphic = listImage.get();
    }
    // Transparency turns the key colour to the paper's white in a copy; the
    // cell's own picture stays as it is.  A metafile has no key colour.
    std::unique_ptr<TBitmap> keyed;
    if (CellTransparent(Row, Col, data)) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
            keyed = std::make_unique<TBitmap>();
            keyed->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
            keyed->Canvas()->FillRect(TRect{0, 0, bitmap->GetWidth(), bitmap->GetHeight()});
            DrawBitmapTransparent(keyed->Canvas(), 0, 0, bitmap, CellTransparentColor(Row, Col, data));
            graphic = keyed.get();
        }
    }

    if (CellTileGraphic(Row, Col, data)) {
        if (isMetafile(graphic))
            TileOnMetafile(Canvas, graphic, ir, zw, zh, ScaleX, ScaleY, DevX, DevY);
        else
            TileOnBitmap(Canvas, graphic, ir, zw, zh, ScaleX, ScaleY, DevX, DevY);
        return false;
    }
    if (stretch && !fine) {
        Canvas->StretchDraw(device(TRect{ir.Left, ir.Top, ir.Left + zw, ir.Top + zh}), graphic);
        return false;
    }
    const int x = alignedAt(ir.Left, w, zw, right, hCentre);
    const int y = alignedAt(ir.Top, h, zh, bottom, vCentre);
    const TRect dev = device(ir);
    const TSavedClip clip(Canvas);
    IntersectClipRect(Canvas, dev.Left, dev.Top, dev.Right, dev.Bottom);
    Canvas->StretchDraw(device(TRect{x, y, x + zw, y + zh}), graphic);
    return false;
}

bool TKivPrint::DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, int OffX, int OffY, int DevX, int DevY,
                            double ScaleX, double ScaleY) {
    if (!Canvas || !Cell) return false;
    TCustomKivGrid& grid = linkedGrid();
    TRect pr = Cell->GetPrintRect();
    if (pr.IsEmpty()) return false;
    pr = TRect{pr.Left - OffX, pr.Top - OffY, pr.Right - OffX, pr.Bottom - OffY};
    const int row = Cell->GetRow(), col = Cell->GetCol();
    TPicturePart what;
    what.Type = Cell->GetCellType();
    if (what.Type == ctCheckBox) what.Checked = Cell->GetChecked();
    if (what.Type == ctRadioButton) {
        what.Items = Cell->GetItems();
        what.ItemIndex = Cell->GetItemIndex();
        what.Font = Cell->PeekFont() ? Cell->GetFont() : grid.GetFont();
    }
    what.Picture = Cell->PeekGraphic() ? Cell->GetGraphic() : grid.GetColumns(col)->GetGraphic();
    what.ImageIndex = Cell->GetImageIndex();
    bool hasDB = false;
    return drawPicturePart(Canvas, row, col, pr, what, DevX, DevY, ScaleX, ScaleY, hasDB);
}

TCellType TKivPrint::DrawEmptyCellGraphic(TCanvas* Canvas, int Row, int Col, int OffX, int OffY, int DevX,
                                          int DevY, double ScaleX, double ScaleY, bool& HasDBGraphic) {
    HasDBGraphic = false;
    TCustomKivGrid& grid = linkedGrid();
    TPicturePart what;
    what.Type = grid.GetCellType(Row, Col);
    if (!Canvas) return what.Type;
    TRect pr = grid.GetCellPrintRect(Row, Col);
    pr = TRect{pr.Left - OffX, pr.Top - OffY, pr.Right - OffX, pr.Bottom - OffY};
    const TKivColumn* column = grid.GetColumns(Col);
    if (what.Type == ctCheckBox) what.Checked = grid.GetCellChecked(Row, Col);
    if (what.Type == ctRadioButton) {
        what.Items = column->GetItems();
        what.Font = grid.GetFont();
    }
    what.Picture = column->GetGraphic();
    what.ImageIndex = column->GetImageIndex();
    drawPicturePart(Canvas, Row, Col, pr, what, DevX, DevY, ScaleX, ScaleY, HasDBGraphic);
    return what.Type;
}

// ---- Tiles ----

// Both draw the tiles straight onto the canvas, clipped to the area: the
// same picture as tiling a scratch bitmap or metafile of the area's size and
// stretching that, without a scratch image as large as a merged cell.
void TKivPrint::TileOnBitmap(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, int TileW, int TileH,
                             double ScaleX, double ScaleY, int DevX, int DevY) {
    if (!Canvas || !hasSize(Graphic) || TileW <= 0 || TileH <= 0 || R.IsEmpty()) return;
    DrawTiledGraphic(true, Canvas, Graphic, PrintToDevice(R, 0, 0, DevX, DevY, ScaleX, ScaleY),
                     TRect{0, 0, R.Right - R.Left, R.Bottom - R.Top}, TileW, TileH, ScaleX, ScaleY);
}

void TKivPrint::TileOnMetafile(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, int TileW, int TileH,
                               double ScaleX, double ScaleY, int DevX, int DevY) {
    TileOnBitmap(Canvas, Graphic, R, TileW, TileH, ScaleX, ScaleY, DevX, DevY);
}

}  // namespace kiv
