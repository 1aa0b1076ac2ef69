// TWScroll, the scroll-bar skin: it paints the standard scroll bars of any
// window from a strip of 24 skin cells without changing the window's class.
// For each skinned window it keeps a record (under a window property) and
// lays two drawing controls (TDrawScroll) exactly over the window's bars;
// their mouse input becomes the window's own WM_HSCROLL / WM_VSCROLL.
//
// The window's scroll state stays in the window system.  The skin follows it
// through the function slots (FunctionSlots.h): replacements of the
// scroll-information, window-position and show functions repaint or move the
// drawing controls after the real call, and while the skin drags a thumb they
// report the drag position (in 32 bits) as the track position.
//
// Pure layout (GetScrollBarRect, CalcScrollParts, ScrollHitTest) is exposed
// for tests; painting is TDrawScroll::Paint over DrawScrollPart.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/controls/Panel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

// How a skinned window is driven.
enum TWndType { wtNormal, wtListView, wtGrid, wtScollBox };

// Part codes of the bars.
constexpr int spNone = 0, spLeftArrow = 1, spRightArrow = 2, spPageLeft = 3, spPageRight = 4, spHThumb = 5,
              spUpArrow = 6, spDownArrow = 7, spPageUp = 8, spPageDown = 9, spVThumb = 10, spCorner = 11;

// Bar codes of GetScrollBarRect.
constexpr int sbSkinHorz = 0, sbSkinVert = 1, sbSkinCorner = 3;

class TWScroll;
class TDrawScroll;

struct TScrollRec {
    HWND Wnd = nullptr;
    HWND Linked = nullptr;        // a drop-down list skinned on this window's behalf
    WNDPROC SavedProc = nullptr;  // records made by InitWnd
    TWScroll* Owner = nullptr;
    TDrawScroll* HBar = nullptr;  // owned by the TWScroll as components
    TDrawScroll* VBar = nullptr;
    bool Tracking = false;
    int TrackPos = 0;
    int TrackBar = -1;  // the bar being tracked: its queries answer TrackPos
    bool Suspended = false;
    TWndType WndType = wtNormal;
    bool Popup = false;
};

// The four pieces of a bar, in window coordinates.
struct TScrollParts {
    TRect A1, T, H, A2;
};

// The record of a skinned window, or nullptr.
TScrollRec* FindScrollRec(HWND Wnd);
// A bar's rectangle (sbSkinHorz, sbSkinVert, sbSkinCorner) relative to the
// window's outer top-left corner; empty when the window lacks that bar.
TRect GetScrollBarRect(HWND Wnd, int Bar);
// Whether the bar's range is not larger than its page.
bool NothingToScroll(HWND Wnd, int Bar);
// The arrows, track and thumb of a bar (Bar 0 or 1); the hit-test variant
// makes the arrows one pixel shorter and the track one longer at each end.
TScrollParts CalcScrollParts(HWND Wnd, int Bar, bool HitTest = false);
// The part under a point relative to the window's outer top-left corner.
int ScrollHitTest(HWND Wnd, TPoint P);

using TDrawScrollEvent = std::function<void(TObject* Sender, const TRect& BarRect, TCanvas* Canvas, int Part,
                                            const TRect& PartRect, bool Pressed, bool Disabled, bool Hot)>;

// ---- TDrawScroll ----

class TDrawScroll : public TCustomPanel {
public:
    TDrawScroll(TComponent* AOwner, int Kind, HWND Wnd);

    HWND GetWnd() const { return FWnd; }
    int GetKind() const { return FKind; }
    int GetHotPart() const { return FHotPart; }
    // Draws one arrow or thumb of this bar as Paint does.
    void RedrawPart(int Part);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // A window lying on the desktop (a drop-down list) has its bars on the
    // desktop too.
    bool ShowsWithoutParent() const override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    friend class TWScroll;
    void paintBar(TCanvas& Canvas, int OnlyPart);
    void drawPart(TCanvas& Canvas, int Part, TRect R, bool Pressed, int DX, int DY, int Limit, bool Disabled);
    TPoint cursorInWindow() const;
    void stepButton(bool Final);
    void endTracking();
    HWND FWnd;
    int FKind;
    int FHotPart = spNone;
    bool FLeaving = false;
    // Tracking with the button held: the pressed part, its area, the thumb
    // drag state.
    int FPressedPart = spNone;
    TRect FPressArea;
    int FGrab = 0;
    int FDragStartPos = 0;
    int FDragPos = 0;
    int FThumbAt = -1;  // where a dragged thumb is drawn (window coordinates), -1: its place
    bool FNear = true;
    std::uintptr_t FRepeatTimer = 0;
};

// ---- TWScroll ----

class TWScroll : public TComponent {
public:
    explicit TWScroll(TComponent* AOwner);
    ~TWScroll() override;

    // Skins a window and subclasses it; nothing when it already has a record.
    void InitWnd(HWND Wnd, TWndType Type);
    // The same for a drop-down list: no subclassing, bars placed as for a popup.
    void InternalInitWnd(HWND Wnd, TWndType Type);
    // Takes the skin off a window; nothing when it has none.
    void UnInitWnd(HWND Wnd);
    void UpdateAll();
    void SetScrollGlyph16(const TBitmap* Value);
    void SetScrollGlyph18(const TBitmap* Value);
    TBitmap* GetScrollBit16() const { return FScrollBit16.get(); }
    TBitmap* GetScrollBit18() const { return FScrollBit18.get(); }
    // The strip the bars are painted from: the 16-pixel one when
    // SM_CYVSCROLL is 16, else the 18-pixel one.
    TBitmap* GetSkinStrip() const;

    // The windows skinned so far, in the order they were skinned.
    std::vector<std::pair<HWND, TWndType>> GetWindows() const;

    TDrawScrollEvent OnDrawScroll;

    // The process-wide skin that skins drop-down lists opened over skinned
    // windows (made on the first use of any skin).
    static TWScroll* ProcessSkin();

private:
    friend class TDrawScroll;
    void skin(HWND Wnd, TWndType Type, bool Popup);
    void dropDeadRecords();
    std::unique_ptr<TBitmap> FScrollBit16;
    std::unique_ptr<TBitmap> FScrollBit18;
    std::vector<std::unique_ptr<TScrollRec>> FRecords;
};

// Moves a bar control over its window's bar (vertical or horizontal).
void PlaceSkinBar(TDrawScroll* Bar, HWND Wnd);

// Installs the skin's function-slot replacements (done by the first
// TWScroll); they stay until the program ends.
void InstallScrollSkinHooks();

}  // namespace kiv
