// TCanvas: drawing on a cairo image surface with the pixel rules of the
// Windows device context it stands for.  A canvas is also the device context
// itself (HDC is a TCanvas*): the Windows-style free functions at the end of
// this header (SelectObject, SetBkMode, LineTo, FillRect, SaveDC, ...) act on
// the same state the member functions use.
//
// Coordinates are logical; device pixel = logical + GetOrigin().  Right and
// bottom edges are exclusive, a cosmetic line does not paint its end point,
// a 1-pixel pen covers exactly one pixel row or column.  Lines and fills are
// rasterised by the canvas itself (no antialiasing) and combined with the
// pixels below through the binary raster operation (the pen mode); text is
// laid out with pango (Text.h).
//
// A canvas may also draw on a vector surface (a PDF page, a recording): it
// then sends the same pixels as filled rectangles, and text as glyphs.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"

namespace kiv {

class TGraphic;
class TCanvas;
class TImageShare;  // RasterOps.h
using HDC = TCanvas*;

// ---- Constants of the device context ----
constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// SetTextAlign
constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
constexpr unsigned TA_RTLREADING = 256;

// Copy modes (ternary raster operations) used by CopyMode.
constexpr int SRCCOPY = 0x00CC0020;
constexpr int SRCPAINT = 0x00EE0086;
constexpr int SRCAND = 0x008800C6;
constexpr int SRCINVERT = 0x00660046;
constexpr int SRCERASE = 0x00440328;
constexpr int NOTSRCCOPY = 0x00330008;
constexpr int NOTSRCERASE = 0x001100A6;
constexpr int MERGECOPY = 0x00C000CA;
constexpr int MERGEPAINT = 0x00BB0226;
constexpr int PATCOPY = 0x00F00021;
constexpr int PATPAINT = 0x00FB0A09;
constexpr int PATINVERT = 0x005A0049;
constexpr int DSTINVERT = 0x00550009;
constexpr int BLACKNESS = 0x00000042;
constexpr int WHITENESS = 0x00FF0062;
constexpr int cmBlackness = BLACKNESS;
constexpr int cmDstInvert = DSTINVERT;
constexpr int cmMergeCopy = MERGECOPY;
constexpr int cmMergePaint = MERGEPAINT;
constexpr int cmNotSrcCopy = NOTSRCCOPY;
constexpr int cmNotSrcErase = NOTSRCERASE;
constexpr int cmPatCopy = PATCOPY;
constexpr int cmPatInvert = PATINVERT;
constexpr int cmPatPaint = PATPAINT;
constexpr int cmSrcAnd = SRCAND;
constexpr int cmSrcCopy = SRCCOPY;
constexpr int cmSrcErase = SRCERASE;
constexpr int cmSrcInvert = SRCINVERT;
constexpr int cmSrcPaint = SRCPAINT;
constexpr int cmWhiteness = WHITENESS;

// Map modes: only MM_TEXT changes nothing; the others are remembered.
constexpr int MM_TEXT = 1;

enum TCanvasOrientation { coLeftToRight, coRightToLeft };

// ---- The device context state ----
// What is selected into a canvas and how it draws.  The canvas' own TPen,
// TBrush and TFont are copied into it when they have changed and a drawing
// call needs them; SelectObject and the Set... functions write it directly.
struct TDeviceState {
    TLogPen Pen;
    TLogBrush Brush;
    LOGFONT Font;
    HGDIOBJ SelectedPen = nullptr;  // identity of what SelectObject selected (not owned)
    HGDIOBJ SelectedBrush = nullptr;
    HGDIOBJ SelectedFont = nullptr;
    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    unsigned TextAlign = TA_LEFT | TA_TOP;
    int PolyFillMode = 1;  // ALTERNATE
    int MapMode = MM_TEXT;
    int StretchBltMode = 1;  // BLACKONWHITE; SetStretchBltMode (RasterOps.h)
    TPoint PenPos;
    int StyleCounter = 0;             // position in the dash pattern of a styled cosmetic pen
    TPoint Origin;                    // device position of logical (0, 0)
    std::optional<TRegionData> Clip;  // device pixels; empty optional = no clip
};

// ---- Recording ----
// A recording canvas (a metafile's) tells its recorder what it puts on its
// vector surface, in device pixels: the rectangles of pixels that shapes
// cover, images, and lines of text with what they were drawn with.
struct TTextRun {
    LOGFONT Font;      // height in device pixels
    TColor TextColor;  // as selected (system colours resolved by the player)
    TColor BkColor;
    int BkMode = TRANSPARENT;
    int X = 0;  // top-left corner of the text cell (turned with the font)
    int Y = 0;
    unsigned Options = 0;  // ETO_OPAQUE, ETO_CLIPPED, ETO_RTLREADING
    TRect Rect;            // for ETO_OPAQUE and ETO_CLIPPED
    std::u16string Text;
    std::vector<int> Dx;      // advances given by the caller, else empty
    bool Clipped = false;     // the canvas had a clip region:
    std::vector<TRect> Clip;  // its rectangles
};

class TCanvasRecorder {
public:
    virtual ~TCanvasRecorder() = default;
    // Non-overlapping rectangles in one colour (0x00RRGGBB).
    virtual void FillRects(std::span<const TRect> rects, std::uint32_t colour) = 0;
    // An ARGB32 image with its top-left corner at device (x, y).
    virtual void PutImage(int x, int y, cairo_surface_t* image) = 0;
    virtual void TextOut(const TTextRun& run) = 0;
    // The one-pixel outline just inside r (0x00RRGGBB), clipped to clip
    // unless that is empty.  Played at any scale it outlines r's scaled
    // rectangle, as a pen does, where four one-pixel fills would round away
    // or thicken.
    virtual void FrameRect(const TRect& r, std::uint32_t colour, std::span<const TRect> clip) = 0;
};

// ---- TCanvas ----

class TCanvas : public TObject {
public:
    explicit TCanvas(cairo_surface_t* target = nullptr);
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The image surface drawn on (RGB24 or ARGB32; the canvas keeps a cairo
    // reference while it is the target, never more).  Setting a new
    // target keeps pens, brushes, fonts and modes; it removes the clip.
    void SetTarget(cairo_surface_t* target);
    // A vector surface (PDF, recording) whose user space is width x height
    // device pixels: shapes go down as the rectangles of the pixels they
    // cover, text as glyphs; nothing can be read back from it.
    void SetVectorTarget(cairo_surface_t* target, int width, int height);
    bool IsVector() const { return FVector; }
    // The recorder that hears what this (vector) canvas draws; not owned.
    void SetRecorder(TCanvasRecorder* recorder) { FRecorder = recorder; }
    TCanvasRecorder* Recorder() const { return FRecorder; }
    // The pictures a document's pages share (a printer's canvas while a
    // document prints; RasterOps.h); not owned.
    void SetImageShare(TImageShare* share) { FImageShare = share; }
    TImageShare* ImageShare() const { return FImageShare; }
    cairo_surface_t* Surface() const { return FTarget; }
    int Width() const;
    int Height() const;
    HDC GetHandle() { return this; }
    bool HandleAllocated() const { return FTarget != nullptr; }
    // The facts of the device this canvas stands for, where it is not the
    // screen (a printer page): answers true and sets value for an index it
    // knows.  GetDeviceCaps asks this first.
    virtual bool DeviceCaps(int index, int& value) const;

    TPoint GetOrigin() const { return FState.Origin; }
    void SetOrigin(TPoint origin) { FState.Origin = origin; }
    // The clip in device pixels, nullptr when there is none.
    const TRegionData* ClipRegion() const { return FState.Clip ? &*FState.Clip : nullptr; }
    // The clip's bounding box in logical coordinates (the surface without a clip).
    TRect GetClipRect() const;

    TPen* GetPen() { return FPen.get(); }
    void SetPen(TPen* value) { FPen->Assign(*value); }
    TBrush* GetBrush() { return FBrush.get(); }
    void SetBrush(TBrush* value) { FBrush->Assign(*value); }
    TFont* GetFont() { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(*value); }

    TPoint GetPenPos() const { return FState.PenPos; }
    void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }
    int GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(int value) { FCopyMode = value; }
    // ExtTextOut options added to every TextOut/TextRect (ETO_RTLREADING, ...).
    int GetTextFlags() const { return FTextFlags; }
    void SetTextFlags(int value) { FTextFlags = value; }
    TCanvasOrientation GetCanvasOrientation() const { return FOrientation; }
    void SetCanvasOrientation(TCanvasOrientation value) { FOrientation = value; }

    // ---- Shapes (pen and brush, with the pen mode) ----
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    // The brush over r, right and bottom excluded (no pen, no pen mode).
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour just inside r.
    void FrameRect(const TRect& r);
    // The dotted focus frame (drawn by XOR: a second call removes it).
    void DrawFocusRect(const TRect& r);

    TColor GetPixel(int x, int y) const;  // CLR_INVALID outside the surface
    void SetPixel(int x, int y, TColor color);

    // ---- Text (Text.cpp) ----
    void TextOut(int x, int y, const WideString& text);
    void TextRect(const TRect& r, int x, int y, const WideString& text);
    TSize TextExtent(const WideString& text);
    int TextWidth(const WideString& text) { return TextExtent(text).cx; }
    int TextHeight(const WideString& text) { return TextExtent(text).cy; }

    // ---- Pictures (RasterOps.cpp) ----
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

    // ---- Locking (drawing from other threads) ----
    void Lock();
    bool TryLock();
    void Unlock();
    int GetLockCount() const { return FLockCount; }

    // ---- Notification ----
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;
    void Changing();
    void Changed();

    // ---- Device context access for the free functions and raster operations ----
    // Brings the canvas' own pen, brush and font into the device state when
    // they changed since they were last selected.
    void RequiredState();
    TDeviceState& State() { return FState; }
    const TDeviceState& State() const { return FState; }
    // A cairo context on the target, translated by the origin and clipped to
    // the clip region; the caller destroys it.  nullptr without a target.
    cairo_t* NewCairoContext() const;

    // Path recording (Regions.h: BeginPath and friends).
    bool PathRecording() const { return FPath.Recording; }

    // ---- Saved states (SaveDC/RestoreDC) ----
    int SaveState();
    bool RestoreState(int level);

private:
    friend bool BeginPath(TCanvas*);
    friend bool EndPath(TCanvas*);
    friend bool AbortPath(TCanvas*);
    friend bool CloseFigure(TCanvas*);
    friend HRGN PathToRegion(TCanvas*);

    struct TPathState {
        bool Recording = false;
        bool Closed = false;                       // EndPath was called
        std::vector<std::vector<TPoint>> Figures;  // device pixels
        bool FigureOpen = false;
    };

    void PenChanged(TObject*);
    void BrushChanged(TObject*);
    void FontChanged(TObject*);
    void PathAddFigure(std::vector<TPoint> devicePoints);

    friend class TCanvasRaster;  // the rasteriser of Canvas.cpp

    cairo_surface_t* FTarget = nullptr;
    bool FVector = false;
    TCanvasRecorder* FRecorder = nullptr;
    TImageShare* FImageShare = nullptr;
    int FVectorWidth = 0;
    int FVectorHeight = 0;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;
    // The canvas' own GDI objects, mirrors of FPen/FBrush/FFont.
    std::unique_ptr<TGdiPen> FOwnPen;
    std::unique_ptr<TGdiBrush> FOwnBrush;
    std::unique_ptr<TGdiFont> FOwnFont;
    bool FPenValid = false;
    bool FBrushValid = false;
    bool FFontValid = false;
    TDeviceState FState;
    std::vector<TDeviceState> FSaved;
    TPathState FPath;
    int FCopyMode = SRCCOPY;
    int FTextFlags = 0;
    TCanvasOrientation FOrientation = coLeftToRight;
    std::recursive_mutex FLock;
    int FLockCount = 0;
};

// A canvas that owns its image surface: for tests, pictures drawn in memory
// and the example program.
class TImageCanvas : public TCanvas {
public:
    // An RGB24 surface of the given size, filled with fill (white by default).
    TImageCanvas(int width, int height, TColor fill = clWhite);
    ~TImageCanvas() override;
    // Writes the surface as a PNG file; answers false when it cannot.
    bool SaveToPng(const std::string& fileName) const;

private:
    cairo_surface_t* FSurface = nullptr;
};

// ---- Windows-style functions on a device context ----
// Each answers what its Windows namesake answers (the previous value, or
// false / 0 on a null dc).

// OBJ_DC for a canvas that exists, 0 for one that was freed (or null).
constexpr Cardinal OBJ_DC = 3;
Cardinal GetObjectType(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // pens, brushes and fonts; regions: SelectClipRgn
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
TColor SetBkColor(HDC dc, TColor color);
TColor GetBkColor(HDC dc);
TColor SetTextColor(HDC dc, TColor color);
TColor GetTextColor(HDC dc);
unsigned SetTextAlign(HDC dc, unsigned align);
unsigned GetTextAlign(HDC dc);
int SetROP2(HDC dc, int rop2);
int GetROP2(HDC dc);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
bool MoveToEx(HDC dc, int x, int y, TPoint* previous);
bool LineTo(HDC dc, int x, int y);
bool Rectangle(HDC dc, int left, int top, int right, int bottom);
bool Ellipse(HDC dc, int left, int top, int right, int bottom);
bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
bool Polygon(HDC dc, const TPoint* points, int count);
bool Polyline(HDC dc, const TPoint* points, int count);
// FillRect and FrameRect paint with the given brush, not the selected one.
int FillRect(HDC dc, const TRect& r, HBRUSH brush);
int FrameRect(HDC dc, const TRect& r, HBRUSH brush);
bool InvertRect(HDC dc, const TRect& r);
TColor GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside
TColor SetPixel(HDC dc, int x, int y, TColor color);
// Window origin helpers: the logical point that maps to device (0, 0) is -origin.
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous);
bool GetViewportOrgEx(HDC dc, TPoint* origin);
int SaveDC(HDC dc);                 // the new save level, 0 on failure
bool RestoreDC(HDC dc, int level);  // level < 0: relative to the current level

}  // namespace kiv
