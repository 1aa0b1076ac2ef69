// The balloon hint: TZezaHint shows a text as a plain tip or as a balloon
// whose pointer points at a screen point, on the side where it fits into the
// work area; it paints into a work bitmap and takes the exact shape of what
// it painted (a window region).  A timed show hides at its time or at the
// first user input (a timer and a message filter; the input still goes where
// it was going).  TKivHint, dropped on the main form, carries the look every
// TZezaHint then uses: colours, font, title, picture, direction, alignment
// and style.
//
// The layout steps are free functions so they can be checked on their own:
// FitHintText (the text cut to the largest hint) -> MeasureHintText (body
// size) -> GetHintDirection (side) -> PlaceHint (body, window and pointer)
// -> RegionFromBitmap (shape).
#pragma once

#include <functional>
#include <memory>

#include "platform/controls/HintWindow.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Regions.h"

namespace kiv {

enum THintDirection { hdUpLeft, hdUpRight, hdDownLeft, hdDownRight };
enum THintStyle { hsNormal, hsZezaHint, hsAuto };
// An enum class: the grid's cell alignment has a vtaCenter of its own.
enum class TVAlignMent { vtaTopJustify, vtaBottomJustify, vtaCenter };

class TKivHint;

using TOwnerDraw =
    std::function<void(TKivHint* KivHint, TCanvas* Canvas, const TRect& Rect, const WideString& Text)>;
using TMeasureRect = std::function<void(TKivHint* KivHint, TRect& Rect, const WideString& Text)>;
using TBeforeHintEvent = std::function<void(TKivHint* KivHint, const TRect& Rect, const WideString& Text)>;

// The private message of a timed show (WParam: the time in milliseconds).
constexpr UINT WM_HINTNOTIFY = WM_USER + 101;

// ---- Layout ----

// The body size for a text: (0, 0, width, height).  A picture of GW x GH
// widens the first line by GW + 6 and makes the body at least GH high.
TRect MeasureHintText(TCanvas* Canvas, const WideString& Text, int GW, int GH, bool Balloon);

// Where a body of Width x Height goes beside P: the preferred direction when
// it fits into the work area (shrunk by 10), else a side that does.
THintDirection ChooseHintDirection(const TRect& WorkArea, int Width, int Height, const TPoint& P,
                                   bool Balloon, THintDirection Preferred);

struct THintPlacement {
    TRect Body;         // screen coordinates
    TRect Window;       // screen coordinates
    TPoint P1, P2, P3;  // the balloon's pointer (P2 its tip)
};
// Places a body of Width x Height beside P in a direction; CursorMargin is
// the pointer's height below its hot spot.
THintPlacement PlaceHint(THintDirection Direction, int Width, int Height, const TPoint& P, int CursorMargin,
                         bool Balloon);

// The region of every pixel of a bitmap that differs from C (the bitmap's
// last line never counts).  The caller frees it with DeleteObject.
HRGN RegionFromBitmap(TBitmap& Bitmap, TColor C);

// The lines of the current cursor below its hot spot.
int CursorBottomMargin();

// Splits a text at CR, LF and CR LF.
std::vector<WideString> HintLines(const WideString& Text);

// The largest hint body, each way: the platform makes no picture wider or
// taller than 32,767 pixels, and the window adds a balloon's pointer (16)
// and the work bitmap a line.
constexpr int MaxHintSide = 32767 - 17;
// The largest body area: one hint's pictures (work bitmap and window image)
// stay within a few tens of megabytes.
constexpr long long MaxHintBodyPixels = 1LL << 23;

// A body size cut to the largest hint: MaxHintSide each way, and no higher
// than MaxHintBodyPixels allows at that width.
TSize LimitHintBody(int Width, int Height);

// As much of a text as a body within LimitHintBody shows (measured as
// MeasureHintText does, with a picture GW wide beside the first line): a
// line too wide keeps its start and ends in "…"; the lines below the last
// one that fits are left out, and that one ends in "…".  A text that fits
// comes back unchanged.
WideString FitHintText(TCanvas* Canvas, const WideString& Text, int GW, bool Balloon);

// ---- TZezaHint ----

class TZezaHint : public THintWindow {
public:
    explicit TZezaHint(TComponent* AOwner);
    ~TZezaHint() override;

    // Shows Text beside the screen point P at once.  With ShowTime > 0 it
    // hides after ShowTime milliseconds or at the first user input (keys,
    // clicks, the wheel, commands, a move onto another control).
    void ActivateHintPos(const WideString& Text, const TPoint& P, int ShowTime);
    // Shows the hint at the cursor; Rect is not used.
    void ActivateHint(const TRect& Rect, const WideString& AHint) override;
    // Hides the hint and ends a timed show.
    void CancelHint();
    void StopTimer();
    void SetDirection(THintDirection Value);
    THintDirection GetDirection() const { return FDirection; }
    bool GetDirectionFixed() const { return FDirectionFixed; }
    TBitmap* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(const TBitmap* Value);
    // The TKivHint on the application's main form, or nullptr.
    static TKivHint* FindKivHint();
    THintDirection GetHintDirection(const TRect& WorkArea, int Width, int Height, const TPoint& P,
                                    bool Balloon);
    TRect GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& Bounds, TAlignment Alignment,
                      TVAlignMent VAlign);
    void DrawHintText(TCanvas* Canvas, const TRect& Body, const WideString& Text, bool Balloon);

    // The text of the last show, title included; whether it was a balloon.
    const WideString& GetDisplayedText() const { return FDisplayedText; }
    bool GetBalloon() const { return FBalloon; }
    // The work bitmap of the last show (window size plus one line).
    TBitmap* GetWorkBitmap() const { return FWorkBitmap.get(); }
    bool GetTimedShowRunning() const { return FFilterId != 0; }

    TNotifyEvent OnHide;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;

private:
    void HintNotify(TMessage& Message);
    void endTimedShow(bool hide);
    void hideWindow();
    void graphicChange(TObject* Sender);
    std::unique_ptr<TBitmap> FWorkBitmap;
    unsigned FLastShown = 0;
    TKivHint* FStyleSource = nullptr;
    THintDirection FDirection = hdUpLeft;
    bool FDirectionFixed = false;
    std::unique_ptr<TBitmap> FGraphic;
    bool FGraphicChanging = false;
    TAlignment FAlignment = taLeftJustify;
    THintStyle FHintStyle = hsAuto;
    WideString FDisplayedText;
    bool FBalloon = false;
    TPoint FShowPoint{};          // the point of the pending timed show
    int FFilterId = 0;            // the message filter of a running timed show
    TControl* FTarget = nullptr;  // the control under the point when a timed show began
};

// ---- TKivHint ----

class TKivHint : public TComponent {
public:
    explicit TKivHint(TComponent* AOwner);
    ~TKivHint() override;

    TFont* GetFont() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    TColor GetBackColor() const { return FBackColor; }
    void SetBackColor(TColor Value) { FBackColor = Value; }
    TColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value; }
    THintDirection GetDirection() const { return FDirection; }
    void SetDirection(THintDirection Value) { FDirection = Value; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    TBitmap* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(const TBitmap* Value);
    const WideString& GetTitle() const { return FTitle; }
    void SetTitle(const WideString& Value) { FTitle = Value; }
    THintStyle GetHintStyle() const { return FHintStyle; }
    void SetHintStyle(THintStyle Value) { FHintStyle = Value; }
    // The application's hint window (the first TZezaHint it owns) takes the font.
    void UpdateFont();
    void Loaded() override;

    TOwnerDraw OnOwnerDraw;
    TMeasureRect OnMeasureRect;
    TBeforeHintEvent OnBeforeHint;

    // The stream defaults equal a new component's colours.
    static constexpr TColor DefaultBackColor = clInfoBk;
    static constexpr TColor DefaultBorderColor = clBlack;

private:
    // Makes the application's hint windows balloons: the hint window class
    // becomes TZezaHint and the application makes its hint window again.
    void installHintWindowClass();

    std::unique_ptr<TFont> FFont;
    TColor FBackColor = DefaultBackColor;
    TColor FBorderColor = DefaultBorderColor;
    THintDirection FDirection = hdDownRight;
    TAlignment FAlignment = taLeftJustify;
    std::unique_ptr<TBitmap> FGraphic;
    WideString FTitle;
    THintStyle FHintStyle = hsNormal;
};

}  // namespace kiv
