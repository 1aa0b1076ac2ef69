// The message box of our own (see MessageBoxForm.h): the buttons of the
// flags, the layout around the measured text, the icon, the owner and the
// place on the active window's monitor.
#include "platform/controls/MessageBoxForm.h"

#include <algorithm>
#include <array>

#include "platform/controls/FormControls.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Monitors.h"

namespace kiv {

namespace {

constexpr int kBoxMargin = 12;
constexpr int kBoxIconSize = 32, kBoxIconGap = 12;
// Longer texts wrap at this width, as a reader's eye takes a line in.
constexpr int kBoxMaxTextWidth = 420;
constexpr int kBoxButtonWidth = 75, kBoxButtonHeight = 23, kBoxButtonGap = 8, kBoxButtonsGap = 16;
// Room the caption needs beside its text (the close box and the edges).
constexpr int kBoxCaptionExtra = 48;
constexpr unsigned kBoxTextFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;

struct BoxButtonFace {
    int Id;
    const char16_t* Name;
    const char16_t* Caption;
};

constexpr std::array<BoxButtonFace, 7> kBoxButtonFaces{{
    {IDOK, u"btnOK", u"确定"},
    {IDCANCEL, u"btnCancel", u"取消"},
    {IDABORT, u"btnAbort", u"中止"},
    {IDRETRY, u"btnRetry", u"重试"},
    {IDIGNORE, u"btnIgnore", u"忽略"},
    {IDYES, u"btnYes", u"是"},
    {IDNO, u"btnNo", u"否"},
}};

const BoxButtonFace& boxButtonFace(int Id) {
    for (const BoxButtonFace& f : kBoxButtonFaces)
        if (f.Id == Id) return f;
    return kBoxButtonFaces.front();
}

constexpr UINT kBoxIconMask = 0xF0;

// The work area of the monitor the box belongs on: the active window's,
// else the owner's, else the primary one.
TRect boxArea(HWND Owner) {
    HWND anchor = GetActiveWindow();
    if (!anchor || !IsWindow(anchor)) anchor = Owner;
    MONITORINFO info;
    if (anchor && IsWindow(anchor) &&
        GetMonitorInfo(MonitorFromWindow(anchor, MONITOR_DEFAULTTONEAREST), info))
        return info.rcWork;
    return GetWorkArea();
}

// The size of Text laid out as the box's label lays it out, at most Width wide
// unless one word is wider.
TSize measureBoxText(TFont* Font, const WideString& Text, int Width) {
    TImageCanvas measure(1, 1);
    measure.SetFont(Font);
    TRect r = Rect(0, 0, Width, 0);
    DrawText(&measure, Text.empty() ? WideString(u" ") : Text, r, kBoxTextFormat | DT_CALCRECT);
    return TSize{r.Width(), r.Height()};
}

}  // namespace

TMessageBoxForm::TMessageBoxForm(HWND Owner, const WideString& Text, const WideString& Caption, UINT Flags)
    : TForm(nullptr), FOwner(Owner), FFlags(Flags) {
    SetBorderStyle(bsDialog);
    SetCaption(Caption);
    SetPosition(poDesigned);

    pbxIcon =
        MakeControl<TPaintBox>(this, this, u"pbxIcon", kBoxMargin, kBoxMargin, kBoxIconSize, kBoxIconSize);
    pbxIcon->OnPaint = [this](TObject* s) { paintIcon(s); };
    const UINT icon = Flags & kBoxIconMask;
    pbxIcon->SetVisible(icon == MB_ICONHAND || icon == MB_ICONQUESTION || icon == MB_ICONEXCLAMATION ||
                        icon == MB_ICONASTERISK);

    lblText = MakeControl<TLabel>(this, this, u"lblText", kBoxMargin, kBoxMargin, 0, 0);
    lblText->SetShowAccelChar(false);
    lblText->SetCaption(Text);

    const std::vector<int> ids = MessageBoxService::Buttons(Flags);
    const int defaultId = MessageBoxService::DefaultAnswer(Flags);
    for (int id : ids) {
        const BoxButtonFace& face = boxButtonFace(id);
        auto* b = MakeControl<TButton>(this, this, face.Name, 0, 0, kBoxButtonWidth, kBoxButtonHeight);
        b->SetCaption(face.Caption);
        b->SetModalResult(id);
        if (id == defaultId) {
            b->SetDefault(true);
            SetActiveControl(b);
        }
        Buttons.push_back(b);
    }
    // Esc answers Cancel where there is one; a lone OK answers OK.
    if (FindButton(IDCANCEL)) {
        FEscapeAnswer = IDCANCEL;
    } else if (ids.size() == 1) {
        FEscapeAnswer = ids.front();
    }
    if (TButton* escape = FindButton(FEscapeAnswer)) escape->SetCancel(true);

    layout(Caption);
}

TButton* TMessageBoxForm::FindButton(int Id) const {
    for (TButton* b : Buttons)
        if (b->GetModalResult() == Id) return b;
    return nullptr;
}

void TMessageBoxForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Owned by the owner's top-level window: the box stays above it.
    if (FOwner && IsWindow(FOwner)) Params.WndParent = GetAncestor(FOwner, GA_ROOT);
}

void TMessageBoxForm::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_CLOSE) {
        // The close box answers as Esc does; without a Cancel it does nothing.
        if (FEscapeAnswer) SetModalResult(FEscapeAnswer);
        return;
    }
    TForm::Dispatch(Message);
}

void TMessageBoxForm::layout(const WideString& Caption) {
    const TRect area = boxArea(FOwner);
    const TSize frame = FrameExtent();
    const bool icon = pbxIcon->GetVisible();
    const int textLeft = kBoxMargin + (icon ? kBoxIconSize + kBoxIconGap : 0);
    // A word wider than the wrapping width widens the box, up to the screen.
    const int roomOnScreen = std::max(1, area.Width() - frame.cx - textLeft - kBoxMargin);
    const TSize text =
        measureBoxText(GetFont(), lblText->GetCaption(), std::min(kBoxMaxTextWidth, roomOnScreen));
    const int textWidth = std::min(text.cx, roomOnScreen);
    lblText->SetBounds(textLeft, kBoxMargin, textWidth, text.cy);
    lblText->SetWordWrap(true);
    // A short text stands level with the middle of the icon.
    if (icon && lblText->GetHeight() < kBoxIconSize)
        lblText->SetTop(kBoxMargin + (kBoxIconSize - lblText->GetHeight()) / 2);
    const int contentBottom =
        std::max(lblText->GetTop() + lblText->GetHeight(), icon ? kBoxMargin + kBoxIconSize : kBoxMargin);

    const int count = static_cast<int>(Buttons.size());
    const int buttonsWidth = count * kBoxButtonWidth + (count - 1) * kBoxButtonGap;
    TImageCanvas measure(1, 1);
    measure.SetFont(GetFont());
    const int captionWidth = measure.TextWidth(Caption) + kBoxCaptionExtra;
    const int clientWidth =
        std::min(std::max({textLeft + textWidth + kBoxMargin, buttonsWidth + 2 * kBoxMargin, captionWidth}),
                 std::max(1, area.Width() - frame.cx));
    const int buttonsTop = contentBottom + kBoxButtonsGap;
    int left = (clientWidth - buttonsWidth) / 2;
    for (TButton* b : Buttons) {
        b->SetBounds(left, buttonsTop, kBoxButtonWidth, kBoxButtonHeight);
        left += kBoxButtonWidth + kBoxButtonGap;
    }
    SetClientWidth(clientWidth);
    SetClientHeight(buttonsTop + kBoxButtonHeight + kBoxMargin);

    // Centred on the work area; a box taller or wider than it starts at its top left.
    SetBounds(area.Left + std::max(0, (area.Width() - GetWidth()) / 2),
              area.Top + std::max(0, (area.Height() - GetHeight()) / 2), GetWidth(), GetHeight());
}

// The icons as the system draws them: a red disc with a white cross (stop),
// a blue disc with a white question mark or "i", a yellow triangle with a
// black exclamation mark.
void TMessageBoxForm::paintIcon(TObject*) {
    TCanvas* c = pbxIcon->GetCanvas();
    const UINT icon = FFlags & kBoxIconMask;
    const TColor red = RGB(204, 0, 0), blue = RGB(24, 88, 200), yellow = RGB(255, 204, 0);
    c->GetPen()->SetWidth(1);
    c->GetBrush()->SetStyle(bsSolid);
    if (icon == MB_ICONEXCLAMATION) {
        c->GetPen()->SetColor(RGB(160, 120, 0));
        c->GetBrush()->SetColor(yellow);
        const TPoint triangle[] = {{16, 1}, {31, 30}, {0, 30}};
        c->Polygon(triangle);
        c->GetBrush()->SetColor(clBlack);
        c->FillRect(Rect(14, 10, 18, 22));
        c->FillRect(Rect(14, 24, 18, 28));
        return;
    }
    const TColor disc = icon == MB_ICONHAND ? red : blue;
    c->GetPen()->SetColor(disc);
    c->GetBrush()->SetColor(disc);
    c->Ellipse(0, 0, kBoxIconSize, kBoxIconSize);
    c->GetBrush()->SetColor(clWhite);
    if (icon == MB_ICONHAND) {
        c->GetPen()->SetColor(clWhite);
        c->GetPen()->SetWidth(4);
        c->MoveTo(10, 10);
        c->LineTo(22, 22);
        c->MoveTo(22, 10);
        c->LineTo(10, 22);
    } else if (icon == MB_ICONASTERISK) {
        c->FillRect(Rect(14, 7, 18, 11));
        c->FillRect(Rect(14, 13, 18, 25));
    } else {
        c->GetFont()->SetName(u"Arial");
        c->GetFont()->SetStyle(fsBold);
        c->GetFont()->SetSize(17);
        c->GetFont()->SetColor(clWhite);
        c->GetBrush()->SetStyle(bsClear);
        TRect r = Rect(0, 0, kBoxIconSize, kBoxIconSize);
        DrawText(c, u"?", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

int TMessageBoxForm::Execute() { return ShowModal(); }

int MessageBoxFormHandler(HWND Owner, const WideString& Text, const WideString& Caption, UINT Flags) {
    TMessageBoxForm box(Owner, Text, Caption, Flags);
    return box.Execute();
}

void InstallMessageBoxForm() {
    if (!MessageBoxService::HasHandler()) MessageBoxService::SetHandler(MessageBoxFormHandler);
}

}  // namespace kiv
