// TCustomKivGrid: pictures in cells and the grid's background picture.
//
//   Cell pictures     DrawGraphic (a cell object) and DrawEmptyCellPicture
//                     (an empty slot) resolve their attributes and share
//                     paintPicture: check box, radio items, or a picture from
//                     the cell, the column or the image list, placed by
//                     margins, alignments, stretch, fine stretch and tiling.
//   Radio items       DrawRadioButton and GetRadioButton walk one layout
//                     (radioLayout), so what is drawn is what is hit.
//   Background        BackGroundChange keeps a plain and a focus-tinted
//                     bitmap of the background picture; CopyBackGround
//                     paints the part under a cell from one of them.
//   Outside use       GetDrawBmpOfCell renders a cell's picture part alone.
//   Scroll-bar skin   Scroll16BitmapChange and Scroll18BitmapChange hand the
//                     skin pictures to the grid's TWScroll and attach or
//                     release the grid's and its editors' windows.
//
// A transparent picture is drawn through a transparent copy operation and
// never marked transparent itself: the picture belongs to the cell and is
// saved with it, so painting must leave it as it was.
#include <algorithm>
#include <functional>

#include "controls/WScroll.h"
#include "editing/InplaceEditorList.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Regions.h"

namespace kiv {

namespace {

using M = TCellDataMember;

template <class T>
T overridden(const TCellData& Data, M Member, const T& (TCellData::*Get)() const, const T& Fallback) {
    return Data.IsAssigned(Member) ? (Data.*Get)() : Fallback;
}

void clipTo(TCanvas* Canvas, const TRect& R) { IntersectClipRect(Canvas, R.Left, R.Top, R.Right, R.Bottom); }

// The offset that places Extent inside Space by an alignment: start, end or
// centred (truncated, not clamped: a larger picture starts before Space).
int placeAt(int Start, int Space, int Extent, bool End, bool Centre) {
    if (End) return Start + Space - Extent;
    if (Centre) return Start + (Space - Extent) / 2;
    return Start;
}

constexpr int CheckBoxSize = 11;

// Everything a picture part needs, resolved from the override record and
// the cell object or the column.
struct TPicturePlacement {
    TCellType Type = ctEdit;
    TRect P;  // the cell rectangle less the picture margins
    TAlignment HorAlignment = taCenter;
    TVerAlignment VerAlignment = TVerAlignment::vtaCenter;
    bool Stretch = false, StretchFine = false, Tile = false, Transparent = false;
    TColor TransparentColor = 0;
    TGraphic* Graphic = nullptr;  // the cell's or the column's picture, when not empty
    int ImageIndex = -1;
    TStrings* Items = nullptr;
    int ItemIndex = -1;
    bool Checked = false;
};

// Draws Graphic stretched into Dest.  Transparent bitmaps leave the pixels
// of their transparent colour (clDefault: the bottom-left pixel) untouched
// without the bitmap itself being changed.
void drawPicture(TCanvas* Canvas, TGraphic* Graphic, const TRect& Dest, bool Transparent,
                 TColor TransparentColor) {
    if (Transparent) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(Graphic)) {
            const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
            cairo_surface_t* surface = bitmap->Surface();
            if (!surface) return;
            const TColor key =
                TransparentColor == clDefault ? bitmap->GetPixels(0, h - 1) : ColorToRGB(TransparentColor);
            raster::StretchSurfaceTransparent(*Canvas, Dest, surface, Rect(0, 0, w, h), key);
            return;
        }
    }
    Canvas->StretchDraw(Dest, Graphic);
}

// Fills R with tiles of TileWidth x TileHeight, row by row from R's
// top-left, clipped to R.
void DrawGraphicTiles(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, int TileWidth, int TileHeight,
                      bool Transparent, TColor TransparentColor) {
    if (!Graphic || Graphic->GetWidth() <= 0 || Graphic->GetHeight() <= 0) return;
    if (TileWidth <= 0 || TileHeight <= 0 || R.Right <= R.Left || R.Bottom <= R.Top) return;
    const int rows = (R.Bottom - R.Top + TileHeight - 1) / TileHeight;
    const int cols = (R.Right - R.Left + TileWidth - 1) / TileWidth;
    const TSavedClip clip(Canvas);
    clipTo(Canvas, R);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int x = R.Left + c * TileWidth, y = R.Top + r * TileHeight;
            drawPicture(Canvas, Graphic, Rect(x, y, x + TileWidth, y + TileHeight), Transparent,
                        TransparentColor);
        }
}

// One radio item as laid out: its glyph's top-left, its text and the area
// that a click hits.
struct TRadioItem {
    int X = 0, Y = 0;
    int TextWidth = 0;
    TRect HitArea;
};

// Walks the radio items in R: side by side when they fit, else in columns
// that start a new one when the next item would reach R's bottom.  Visit
// gets each item; answers the width used.
int radioLayout(TCanvas* Canvas, const TRect& R, TStrings* Items,
                const std::function<void(int, const TRadioItem&)>& Visit) {
    const int count = Items->GetCount();
    const int h = Canvas->TextHeight(u"Wg");
    const int width = R.Right - R.Left;
    std::vector<int> textWidths(static_cast<std::size_t>(count));
    int needed = -6;
    for (int i = 0; i < count; ++i) {
        textWidths[static_cast<std::size_t>(i)] = Canvas->TextWidth(Items->Get(i));
        needed += textWidths[static_cast<std::size_t>(i)] + 18;
    }
    int used = 0;
    if (width >= needed) {
        int x = R.Left;
        for (int i = 0; i < count; ++i) {
            const int tw = textWidths[static_cast<std::size_t>(i)];
            Visit(i, TRadioItem{x, R.Top, tw, Rect(x, R.Top, x + 15 + tw, R.Bottom)});
            used = std::min(x + 15 + tw - R.Left, width);
            x += 15 + tw + 3;
        }
        return used;
    }
    int x = R.Left, y = R.Top, widest = 0;
    for (int i = 0; i < count; ++i) {
        const int tw = textWidths[static_cast<std::size_t>(i)];
        widest = std::max(widest, tw);
        Visit(i, TRadioItem{x, y, tw, Rect(x, y, x + 15 + widest, y + h + 3)});
        used = std::min(x + 15 + widest - R.Left, width);
        const int next = y + h + 3;
        if (next - (h - 11) / 2 + h >= R.Bottom) {
            y = R.Top;
            x += 15 + widest + 3;
            widest = 0;
        } else {
            y = next;
        }
    }
    return used;
}

}  // namespace

// ---- Radio items ----

int TCustomKivGrid::DrawRadioButton(TCanvas* Canvas, const TRect& Rect, TStrings* Items, int ItemIndex) {
    if (!Canvas || !Items || Items->GetCount() == 0) return 0;
    const int h = Canvas->TextHeight(u"Wg");
    return radioLayout(Canvas, Rect, Items, [&](int Index, const TRadioItem& Item) {
        TRect box = kiv::Rect(Item.X, Item.Y, Item.X + 12, Item.Y + 12);
        DrawFrameControl(Canvas, box, DFC_BUTTON,
                         DFCS_BUTTONRADIO | (Index == ItemIndex ? DFCS_CHECKED : 0u));
        Canvas->GetBrush()->SetStyle(bsClear);
        CanvasTextOut(Canvas, Item.X + 15, Item.Y - (h - 11) / 2, Items->Get(Index));
    });
}

int TCustomKivGrid::GetRadioButton(int Row, int Col, TPoint Point) {
    if (ErrorRowCol(Row, Col)) return -1;
    TCellInfo* cell = PeekCell(Row, Col);
    if (cell && !cell->GetNeedDraw()) {
        cell = PeekCell(cell->GetMergeRow(), cell->GetMergeCol());
        if (!cell) return -1;
        Row = cell->GetRow();
        Col = cell->GetCol();
    }
    TKivColumn* column = GetColumns(Col);
    if (!column) return -1;
    TStrings* items = cell && cell->PeekItems() ? cell->GetItems() : column->GetItems();
    if (!items || items->GetCount() == 0) return -1;

    TCellData& data = *FCellData[0];
    data.Init();
    if (OnGetCellData) OnGetCellData(this, Row, Col, &data);
    TBitmap measure(1, 1);
    TCanvas* canvas = measure.Canvas();
    canvas->GetFont()->Assign(cell && cell->PeekFont() ? *cell->GetFont() : *GetFont());
    data.ApplyFontTo(*canvas->GetFont());
    const TRect r = cell ? cell->GetRect() : GetCellRect(Row, Col);
    const auto margin = [&](M Member, const Word& (TCellData::*Get)() const, Word Own) {
        return static_cast<int>(overridden(data, Member, Get, Own));
    };
    const TRect p =
        kiv::Rect(r.Left + margin(M::GraphicLMargin, &TCellData::GetGraphicLMargin,
                                  cell ? cell->GetGraphicLMargin() : column->GetGraphicLMargin()),
                  r.Top + margin(M::GraphicTMargin, &TCellData::GetGraphicTMargin,
                                 cell ? cell->GetGraphicTMargin() : column->GetGraphicTMargin()),
                  r.Right - margin(M::GraphicRMargin, &TCellData::GetGraphicRMargin,
                                   cell ? cell->GetGraphicRMargin() : column->GetGraphicRMargin()),
                  r.Bottom - margin(M::GraphicBMargin, &TCellData::GetGraphicBMargin,
                                    cell ? cell->GetGraphicBMargin() : column->GetGraphicBMargin()));
    int hit = -1;
    radioLayout(canvas, p, items, [&](int Index, const TRadioItem& Item) {
        if (hit < 0 && PtNearRect(Item.HitArea, Point)) hit = Index;
    });
    return hit;
}

// ---- Cell pictures ----

namespace {

// Steps shared by cell objects and empty slots once the attributes are
// resolved.  Rect: the cell's rectangle; PictureRect receives the drawn
// area relative to Rect's top-left and its size.
void paintPicture(TCustomKivGrid& Grid, TCanvas* Canvas, const TRect& Rect, const TPicturePlacement& Place,
                  TRect& PictureRect) {
    const TRect& p = Place.P;
    const int pw = p.Right - p.Left, ph = p.Bottom - p.Top;
    const bool right = Place.HorAlignment == taRightJustify, hCentre = Place.HorAlignment == taCenter;
    const bool bottom = Place.VerAlignment == TVerAlignment::vtaBottom;
    const bool vCentre = Place.VerAlignment == TVerAlignment::vtaCenter;

    if (Place.Type == ctCheckBox) {
        const int x = placeAt(p.Left, pw, CheckBoxSize, right, hCentre);
        const int y = placeAt(p.Top, ph, CheckBoxSize, bottom, vCentre);
        PictureRect = kiv::Rect(x - Rect.Left, y - Rect.Top, CheckBoxSize, CheckBoxSize);
        DrawCheckBox(Canvas, kiv::Rect(x, y, x + CheckBoxSize, y + CheckBoxSize), Place.Checked ? 1 : 0, true,
                     true, false, false);
        return;
    }
    if (Place.Type == ctRadioButton) {
        if (!Place.Items || Place.Items->GetCount() == 0) return;
        const TSavedClip clip(Canvas);
        clipTo(Canvas, p);
        const int used = Grid.DrawRadioButton(Canvas, p, Place.Items, Place.ItemIndex);
        PictureRect = kiv::Rect(p.Left - Rect.Left, p.Top - Rect.Top, used, ph);
        return;
    }

    // The picture: the cell's or column's own, else the image list's.
    TGraphic* graphic = Place.Graphic;
    std::unique_ptr<TBitmap> listImage;
    int sw = 0, sh = 0;
    if (graphic) {
        sw = graphic->GetWidth();
        sh = graphic->GetHeight();
    } else if (TCustomImageList* images = Grid.GetImages();
               images && Place.ImageIndex >= 0 && Place.ImageIndex < images->GetCount()) {
        sw = images->GetWidth();
        sh = images->GetHeight();
    }
    if (sw <= 0 || sh <= 0) return;

    int w = sw, h = sh;
    if (Place.Stretch) {
        w = pw;
        h = ph;
        if (Place.StretchFine && pw > 0 && ph > 0) {
            // Keep the proportions: the side that needs the larger shrink wins.
            if (static_cast<long long>(sh) * pw >= static_cast<long long>(sw) * ph)
                w = static_cast<int>(static_cast<long long>(sw) * ph / sh);
            else
                h = static_cast<int>(static_cast<long long>(sh) * pw / sw);
        }
    }
    if (!graphic) {
        if (w <= 0 || h <= 0) return;
        listImage = std::make_unique<TBitmap>();
        listImage->SetSize(w, h);
        listImage->Canvas()->FillRect(kiv::Rect(0, 0, w, h));
        Grid.GetImages()->GetBitmap(Place.ImageIndex, listImage.get());
        graphic = listImage.get();
    }

    if (Place.Tile) {
        DrawGraphicTiles(Canvas, graphic, p, w, h, Place.Transparent, Place.TransparentColor);
        PictureRect = kiv::Rect(p.Left - Rect.Left, p.Top - Rect.Top, pw, ph);
        return;
    }
    if (Place.Stretch && !Place.StretchFine) {
        drawPicture(Canvas, graphic, kiv::Rect(p.Left, p.Top, p.Left + w, p.Top + h), Place.Transparent,
                    Place.TransparentColor);
        PictureRect = kiv::Rect(p.Left - Rect.Left, p.Top - Rect.Top, w, h);
        return;
    }
    const int x = placeAt(p.Left, pw, w, right, hCentre);
    const int y = placeAt(p.Top, ph, h, bottom, vCentre);
    {
        const TSavedClip clip(Canvas);
        clipTo(Canvas, p);
        drawPicture(Canvas, graphic, kiv::Rect(x, y, x + w, y + h), Place.Transparent,
                    Place.TransparentColor);
    }
    PictureRect = kiv::Rect(x - Rect.Left, y - Rect.Top, w, h);
}

TGraphic* nonEmpty(TPicture* Picture) {
    TGraphic* g = Picture ? Picture->GetGraphic() : nullptr;
    return g && g->GetWidth() > 0 && g->GetHeight() > 0 ? g : nullptr;
}

// The placement attributes of a picture in Rect: the override record's
// where it assigns them, else the source's own (a cell or a column).
template <class TSource>
TPicturePlacement placementIn(const TCellData& Data, const TSource& Source, const TRect& Rect,
                              TCellType Type) {
#define KIV_PICTURE_ATTR(Name) overridden(Data, M::Name, &TCellData::Get##Name, Source.Get##Name())
    TPicturePlacement place;
    place.Type = Type;
    place.P = kiv::Rect(
        Rect.Left + KIV_PICTURE_ATTR(GraphicLMargin), Rect.Top + KIV_PICTURE_ATTR(GraphicTMargin),
        Rect.Right - KIV_PICTURE_ATTR(GraphicRMargin), Rect.Bottom - KIV_PICTURE_ATTR(GraphicBMargin));
    place.HorAlignment = KIV_PICTURE_ATTR(GraphicHorAlignment);
    place.VerAlignment = KIV_PICTURE_ATTR(GraphicVerAlignment);
    place.Stretch = KIV_PICTURE_ATTR(Stretch);
    place.StretchFine = KIV_PICTURE_ATTR(StretchFine);
    place.Tile = KIV_PICTURE_ATTR(TileGraphic);
    place.Transparent = KIV_PICTURE_ATTR(Transparent);
    place.TransparentColor = KIV_PICTURE_ATTR(TransparentColor);
#undef KIV_PICTURE_ATTR
    return place;
}

}  // namespace

bool TCustomKivGrid::DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, const TRect& Rect, TRect& PictureRect, int,
                                 int) {
    PictureRect = TRect();
    if (!Canvas || !Cell || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return false;
    TKivColumn* column = GetColumns(Cell->GetCol());
    const TCellData& data = *FCellData[0];
    TPicturePlacement place = placementIn(data, *Cell, Rect, Cell->GetCellType());
    place.Graphic = Cell->PeekGraphic() ? nonEmpty(Cell->GetGraphic()) : nullptr;
    if (!place.Graphic && column) place.Graphic = nonEmpty(column->GetGraphic());
    place.ImageIndex = Cell->GetImageIndex();
    if (place.Type == ctCheckBox) place.Checked = Cell->GetChecked();
    if (place.Type == ctRadioButton) {
        place.Items = Cell->PeekItems() ? Cell->GetItems() : column ? column->GetItems() : nullptr;
        if (!place.Items || place.Items->GetCount() == 0) return false;
        place.ItemIndex = Cell->GetItemIndex();
        // The radio texts take the cell's font; on the focus cell of a
        // focused grid they sit on the focus colour.
        TFont* font = Canvas->GetFont();
        font->Assign(Cell->PeekFont() ? *Cell->GetFont() : *GetFont());
        data.ApplyFontTo(*font);
        if (focusInside(*Cell) && FSelTop == -1 && IsSelectionActive()) font->SetColor(clWhite);
    }
    // A bound blob field's picture takes the place of the cell's own.
    const std::unique_ptr<TGraphic> bound = GetDBCellGraphic(Cell->GetRow(), Cell->GetCol());
    if (bound) place.Graphic = bound.get();
    paintPicture(*this, Canvas, Rect, place, PictureRect);
    return bound != nullptr;
}

void TCustomKivGrid::DrawEmptyCellPicture(TCanvas* Canvas, int Row, int Col, const TRect& Rect,
                                          TCellType Type, bool& Consumed, TRect& PictureRect) {
    Consumed = false;
    PictureRect = TRect();
    TKivColumn* column = GetColumns(Col);
    if (!Canvas || !column || Type == ctCheckBox || Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top)
        return;
    const TCellData& data = *FCellData[0];
    TPicturePlacement place = placementIn(data, *column, Rect, Type);
    place.Graphic = nonEmpty(column->GetGraphic());
    const std::unique_ptr<TGraphic> bound = GetDBCellGraphic(Row, Col);
    if (bound) {
        place.Graphic = bound.get();
        Consumed = true;
    }
    place.ImageIndex = column->GetImageIndex();
    if (Type == ctRadioButton) {
        place.Items = column->GetItems();
        if (!place.Items || place.Items->GetCount() == 0) return;
        TFont* font = Canvas->GetFont();
        font->Assign(*GetFont());
        data.ApplyFontTo(*font);
    }
    paintPicture(*this, Canvas, Rect, place, PictureRect);
}

bool TCustomKivGrid::GetDrawBmpOfCell(int Row, int Col, TBitmap* Bitmap, double& XRatio, double& YRatio) {
    if (!Bitmap || ErrorRowCol(Row, Col)) return false;
    TCellInfo* cell = PeekCell(Row, Col);
    if (cell) cell = Cells(Row, Col);
    const TRect r = cell ? cell->GetRect() : GetCellRect(Row, Col);
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0) return false;
    TBitmap scratch;
    scratch.SetSize(w, h);
    TCanvas* canvas = scratch.Canvas();
    canvas->FillRect(kiv::Rect(0, 0, w, h));
    TCellData& data = *FCellData[0];
    data.Init();
    if (OnGetCellData) OnGetCellData(this, cell ? cell->GetRow() : Row, cell ? cell->GetCol() : Col, &data);
    TRect drawn;
    const TRect target = kiv::Rect(0, 0, w, h);
    if (cell) {
        DrawGraphic(canvas, cell, target, drawn, 0, 0);
    } else {
        bool consumed = false;
        DrawEmptyCellGraphic(canvas, Row, Col, target, consumed, drawn);
    }
    // drawn holds (left, top, width, height).
    if (drawn.Right <= 0) return false;
    XRatio = static_cast<double>(drawn.Left) / w;
    YRatio = static_cast<double>(drawn.Top) / h;
    Bitmap->SetSize(drawn.Right, std::max(drawn.Bottom, 0));
    Bitmap->Canvas()->CopyRect(
        kiv::Rect(0, 0, drawn.Right, drawn.Bottom), canvas,
        kiv::Rect(drawn.Left, drawn.Top, drawn.Left + drawn.Right, drawn.Top + drawn.Bottom));
    return true;
}

// ---- Background picture ----

void TCustomKivGrid::AlphaBlendColor(TBitmap* Bitmap) {
    if (!Bitmap || Bitmap->GetEmpty() || Bitmap->GetPixelFormat() != pf24bit) return;
    const TColor focus = ColorToRGB(FFocusColor);
    const int fb = GetBValue(focus), fg = GetGValue(focus), fr = GetRValue(focus);
    // round(b * 0.4 + f * 0.6) in integers: (2b + 3f) / 5 never ends in a
    // half, so rounding to the nearest is exact.
    const auto blend = [](int B, int F) { return static_cast<Byte>((2 * (2 * B + 3 * F) + 5) / 10); };
    for (int y = 0; y < Bitmap->GetHeight(); ++y) {
        Byte* line = Bitmap->ScanLine(y);
        for (int x = 0; x < Bitmap->GetWidth(); ++x) {
            Byte* px = line + 3 * x;
            px[0] = blend(px[0], fb);
            px[1] = blend(px[1], fg);
            px[2] = blend(px[2], fr);
        }
    }
}

void TCustomKivGrid::BlendFocusBackground() {
    if (!FBackBitmap || FBackBitmap->GetEmpty() || !FFocusBackBitmap) return;
    FFocusBackBitmap->Assign(FBackBitmap.get());
    FFocusBackBitmap->SetPixelFormat(pf24bit);
    AlphaBlendColor(FFocusBackBitmap.get());
}

void TCustomKivGrid::BackGroundChange(TObject*) {
    if (FFirstShow || !FBackGround || !FBackBitmap) return;
    if (TGraphic* graphic = nonEmpty(FBackGround.get())) {
        FBackBitmap->SetSize(0, 0);
        FBackBitmap->SetPixelFormat(pf24bit);
        FBackBitmap->SetSize(graphic->GetWidth(), graphic->GetHeight());
        FBackBitmap->Canvas()->FillRect(Rect(0, 0, graphic->GetWidth(), graphic->GetHeight()));
        FBackBitmap->Canvas()->Draw(0, 0, graphic);
        BlendFocusBackground();
    }
    // An empty picture leaves the bitmaps: the painters test the picture.
    if (FUpdateCount == 0) Invalidate();
}

void TCustomKivGrid::CopyBackGround(TCanvas* Canvas, const TRect& Area, const TRect& Dest, bool Tint) {
    if (!Canvas) return;
    TBitmap* bitmap = Tint ? FFocusBackBitmap.get() : FBackBitmap.get();
    if (!nonEmpty(FBackGround.get()) || !bitmap || bitmap->GetEmpty()) {
        Canvas->FillRect(Dest);
        return;
    }
    // Anchored to the sheet (scrolls with it) on an invoice or an unlocked
    // background; else fixed in the window below the title bands.
    TRect source = Area;
    int dx = -FTitleWidth, dy = -FTitleHeight;
    if (FGridType == gtInvoice || !FLockBackGround) {
        const TRect origin = GetCellRect(0, 0);
        dx = -origin.Left;
        dy = -origin.Top;
    }
    source.Left += dx;
    source.Right += dx;
    source.Top += dy;
    source.Bottom += dy;
    DrawTiledGraphic(FTileBackGround, Canvas, bitmap, Dest, source, bitmap->GetWidth(), bitmap->GetHeight());
}

// ---- Scroll-bar skin ----

namespace {

// The bitmap a skin picture holds, or nullptr when it holds none of
// positive size.
TBitmap* skinBitmap(TPicture* Picture) {
    auto* bitmap = Picture ? dynamic_cast<TBitmap*>(Picture->GetGraphic()) : nullptr;
    return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0 ? bitmap : nullptr;
}

}  // namespace

void TCustomKivGrid::Scroll16BitmapChange(TObject*) {
    scrollSkinChanged(skinBitmap(FScroll16Bitmap.get()), skinBitmap(FScroll18Bitmap.get()), true);
}

void TCustomKivGrid::Scroll18BitmapChange(TObject*) {
    scrollSkinChanged(skinBitmap(FScroll18Bitmap.get()), skinBitmap(FScroll16Bitmap.get()), false);
}

// The changed picture's bitmap goes into the skin; with both pictures held
// the skin takes over the grid (as a grid) and its editors' windows, and
// when the changed picture holds none they are released.
void TCustomKivGrid::scrollSkinChanged(TBitmap* Changed, TBitmap* Other, bool Is16) {
    if (!FScrollSkin) {
        // The skin is made once both pictures hold a bitmap; until then
        // nothing is skinned and nothing needs it.
        if (!Changed || !Other) return;
        FScrollSkin = new TWScroll(this);
        if (Is16)
            FScrollSkin->SetScrollGlyph18(Other);
        else
            FScrollSkin->SetScrollGlyph16(Other);
    }
    std::vector<std::pair<TWinControl*, TWndType>> windows = {{this, wtGrid}, {FEditor, wtNormal}};
    if (auto* list = dynamic_cast<TInplaceEditorList*>(FEditor))
        windows.emplace_back(list->GetActiveList(), wtNormal);
    windows.emplace_back(FRichEditor, wtNormal);
    if (Changed) {
        if (Is16)
            FScrollSkin->SetScrollGlyph16(Changed);
        else
            FScrollSkin->SetScrollGlyph18(Changed);
        if (!Other) return;
        for (auto& [control, kind] : windows)
            if (control && control->HandleAllocated()) FScrollSkin->InitWnd(control->GetHandle(), kind);
        return;
    }
    for (auto& [control, kind] : windows)
        if (control && control->HandleAllocated()) FScrollSkin->UnInitWnd(control->GetHandle());
}

}  // namespace kiv
