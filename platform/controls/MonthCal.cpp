// The month calendar.
//
// Order of the file: dates and their SYSTEMTIME records; settings and
// sizing; the page's layout and hit testing (one source for painting, the
// mouse and MCM_HITTEST); selection and notifications; mouse and keys; the
// message table; painting.
#include "platform/controls/MonthCal.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Text.h"

namespace kiv {

namespace {

// The first and last days taken, as day numbers: 1601-01-01 and 9999-11-30
// (whose page still ends within the year 9999).
constexpr TDateTime kFirstDate = -109205;
constexpr TDateTime kLastDate = 2958434;

// 0 Monday .. 6 Sunday.
int weekday(TDateTime date) { return (DayOfWeek(date) + 5) % 7; }

// The heading texts in the order weekday() counts, Monday first; Paint starts reading them at
// firstDay() and wraps round with % 7.
const char16_t* const kDayNames[7] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

// Counts months as one running number (year * 12 + month - 1), adds, and splits it back; the year
// is held to 1601..9999 and the day is cut to the new month's length, so 2024-01-31 plus one month
// gives 2024-02-29.
TDateTime addMonths(TDateTime date, int months) {
    Word y, m, d;
    DecodeDate(date, y, m, d);
    int month = y * 12 + (m - 1) + months;
    const Word year = static_cast<Word>(std::clamp(month / 12, 1601, 9999));
    const Word newMonth = static_cast<Word>(month % 12 + 1);
    return EncodeDate(year, newMonth, std::min(d, DaysInAMonth(year, newMonth)));
}

// Only the date fields are filled. DayOfWeek counts Sunday as 1, which is also what weekday()
// assumes, and SYSTEMTIME counts Sunday as 0, hence the minus one.
SYSTEMTIME toSystemTime(TDateTime date) {
    SYSTEMTIME st;
    DecodeDate(date, st.wYear, st.wMonth, st.wDay);
    st.wDayOfWeek = static_cast<Word>(DayOfWeek(date) - 1);
    return st;
}

// False both for a record that is no real date (a 30 February) and for a date outside
// kFirstDate..kLastDate. Callers use date only on true.
bool fromSystemTime(const SYSTEMTIME& st, TDateTime& date) {
    return TryEncodeDate(st.wYear, st.wMonth, st.wDay, date) && date >= kFirstDate && date <= kLastDate;
}

// One number per month that grows with time. It lets a day be compared with the shown month and
// keys the layout cache.
int monthKey(TDateTime date) {
    Word y, m, d;
    DecodeDate(date, y, m, d);
    return y * 12 + m;
}

}  // namespace

// ---- Settings and size ----

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = csCaptureMouse | csSetCaption | csOpaque | csDoubleClicks;
    FControlStyle &= ~csAcceptsControls;
    FColor = clWindow;
    FTabStop = true;
    // FDate is kept within kFirstDate..kLastDate from the start; SetDate and selectByUser keep it
    // there after.
    FDate = std::clamp(Date(), kFirstDate, kLastDate);
    // The page size depends only on the font, never on the client, so it can be measured before
    // the control has any size.
    const TSize size = MinimumSize();
    FWidth = size.cx;
    FHeight = size.cy;
}

// NaN and infinities are ignored, and the time of day is dropped, so FDate is always a whole day
// (45000.75 becomes 45000). No notification is sent from here; only selectByUser notifies.
void TMonthCalendar::SetDate(TDateTime Value) {
    if (!std::isfinite(Value)) return;
    Value = std::clamp(std::floor(Value), kFirstDate, kLastDate);
    if (Value == FDate) return;
    FDate = Value;
    Invalidate();
}

// Only a repaint is needed: the first day moves the headings and days but does not change the
// page's size.
void TMonthCalendar::SetFirstDayOfWeek(TCalDayOfWeek Value) {
    if (FFirstDayOfWeek == Value) return;
    FFirstDayOfWeek = Value;
    Invalidate();
}

void TMonthCalendar::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    adjustSize();
}

// Called when AutoSize is turned on and after a font change.
void TMonthCalendar::adjustSize() {
    if (!FAutoSize) return;
    const TSize size = MinimumSize();
    SetBounds(FLeft, FTop, size.cx, size.cy);
}

void TMonthCalendar::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style &= ~WS_CLIPCHILDREN;
    // Assigned rather than or-ed, so the class style is exactly CS_DBLCLKS, which lets double
    // clicks arrive for csDoubleClicks.
    Params.WindowClass.style = CS_DBLCLKS;
}

int TMonthCalendar::firstDay() const {
    // The enum value is read as a 0 Monday .. 6 Sunday index, the numbering weekday() and
    // kDayNames use. The locale default counts as Monday.
    return FFirstDayOfWeek == dowLocaleDefault ? 0 : static_cast<int>(FFirstDayOfWeek);
}

// A today set by MCM_SETTODAY wins; otherwise the clock's date is used.
TDateTime TMonthCalendar::today() const { return FHasToday ? FToday : Date(); }

// ---- Layout and hit testing ----

TCanvas& TMonthCalendar::measure() const {
    // Made on first use with the control's font. CM_FONTCHANGED drops it, so the next measuring
    // takes the new font.
    if (!FMeasure) {
        FMeasure = std::make_unique<TImageCanvas>(1, 1);
        FMeasure->SetFont(GetFont());
    }
    return *FMeasure;
}

// Laid out again only when the size, the month or the font changed.
TMonthCalendar::Layout TMonthCalendar::layout() const {
    const TRect client = GetClientRect();
    const LayoutKey key{client.Width(), client.Height(), monthKey(FDate)};
    // A missing FMeasure means the font changed or nothing was measured yet. In that case the
    // layout is rebuilt even when the size and month match the cached key.
    if (FMeasure && FLayoutKey == key) return FLayout;
    FLayoutKey = key;
    FLayout = makeLayout(client);
    return FLayout;
}

// With a text height of 16 and a widest cell text of 14, CellWidth is 24 and RowHeight 19. The
// page is then 7 * 24 + 8 = 176 wide and 26 + 2 + 19 + 2 + 114 + 4 = 167 high.
TMonthCalendar::Layout TMonthCalendar::makeLayout(const TRect& client) const {
    TCanvas& measure = this->measure();
    const int textHeight = measure.TextHeight(u"0");
    Layout l;
    l.CellWidth = std::max(measure.TextWidth(u"30"), measure.TextWidth(kDayNames[0])) + 10;
    l.RowHeight = textHeight + 3;
    const int margin = 4;
    const int titleHeight = textHeight + 10;
    const int width = 7 * l.CellWidth + 2 * margin;
    const int height = titleHeight + 2 + l.RowHeight + 2 + 6 * l.RowHeight + margin;
    // The page sits in the middle of a larger control.
    const int left = std::max(0, (client.Width() - width) / 2);
    const int top = std::max(0, (client.Height() - height) / 2);
    l.Page = Bounds(left, top, width, height);
    l.Title = Bounds(left, top, width, titleHeight);
    // Each arrow is a square 6 pixels shorter than the title, 3 pixels in from its top.
    const int arrow = titleHeight - 6;
    l.Prev = Bounds(left + 4, top + 3, arrow, arrow);
    l.Next = Bounds(left + width - 4 - arrow, top + 3, arrow, arrow);
    Word y, m, d;
    DecodeDate(FDate, y, m, d);
    const int yearWidth = measure.TextWidth(IntToStr(y) + u"年");
    const int monthWidth = measure.TextWidth(IntToStr(m) + u"月");
    // The year and month texts are centred together as one run, so each keeps its own hit
    // rectangle.
    const int textLeft = left + (width - yearWidth - monthWidth) / 2;
    l.TitleYear = Rect(textLeft, top, textLeft + yearWidth, top + titleHeight);
    l.TitleMonth = Rect(l.TitleYear.Right, top, l.TitleYear.Right + monthWidth, top + titleHeight);
    l.Headings = Bounds(left + margin, l.Title.Bottom + 2, 7 * l.CellWidth, l.RowHeight);
    l.Days = Bounds(left + margin, l.Headings.Bottom + 2, 7 * l.CellWidth, 6 * l.RowHeight);
    return l;
}

// The page size plus the frame, which is the smallest window that shows the whole page.
TSize TMonthCalendar::MinimumSize() const {
    const Layout l = layout();
    const TSize frame = FrameExtent();
    return TSize{l.Page.Width() + frame.cx, l.Page.Height() + frame.cy};
}

// The first day of the page: the week holding the 1st, from FirstDayOfWeek.
TDateTime TMonthCalendar::firstShown() const {
    Word y, m, d;
    DecodeDate(FDate, y, m, d);
    const TDateTime first = EncodeDate(y, m, 1);
    // Steps back from the 1st to the nearest firstDay(). A 1st on Wednesday (2) goes back 2 days
    // when weeks start Monday, and 3 when they start Sunday. With at most 6 days before the 1st
    // and at most 31 days in the month, the 42 cells always hold the whole month.
    return first - (weekday(first) - firstDay() + 7) % 7;
}

// The arrows lie inside the title, so they are tested before the title texts and the title
// background. date is written only for headings and day cells, so callers fill it in beforehand.
UINT TMonthCalendar::hitTest(TPoint p, TDateTime& date) const {
    const Layout l = layout();
    if (!l.Page.Contains(p)) return MCHT_NOWHERE;
    if (l.Prev.Contains(p)) return MCHT_TITLEBTNPREV;
    if (l.Next.Contains(p)) return MCHT_TITLEBTNNEXT;
    if (l.TitleMonth.Contains(p)) return MCHT_TITLEMONTH;
    if (l.TitleYear.Contains(p)) return MCHT_TITLEYEAR;
    if (l.Title.Contains(p)) return MCHT_TITLEBK;
    // The max keeps a zero cell width from dividing by zero. A heading hit answers the day of the
    // first row in that column.
    const int column = (p.X - l.Days.Left) / std::max(1, l.CellWidth);
    if (l.Headings.Contains(p)) {
        date = firstShown() + column;
        return MCHT_CALENDARDAY;
    }
    if (!l.Days.Contains(p)) return MCHT_CALENDARBK;
    const int row = (p.Y - l.Days.Top) / std::max(1, l.RowHeight);
    // For example, row 2, column 3 is firstShown() + 17. Days of the months before and after are
    // told apart by monthKey.
    date = firstShown() + row * 7 + column;
    const int shown = monthKey(FDate), at = monthKey(date);
    return at < shown ? MCHT_CALENDARDATEPREV : at > shown ? MCHT_CALENDARDATENEXT : MCHT_CALENDARDATE;
}

// ---- Selection and notifications ----

void TMonthCalendar::selectByUser(TDateTime date) {
    date = std::clamp(date, kFirstDate, kLastDate);
    // The same day again sends no MCN_SELCHANGE.
    if (date == FDate) return;
    SetDate(date);
    notify(MCN_SELCHANGE);
}

void TMonthCalendar::notify(UINT code) {
    // Nothing is sent before the window exists. The record's start and end are both the one
    // selected day.
    if (!FHandle) return;
    NMSELCHANGE nm;
    nm.nmhdr.hwndFrom = FHandle;
    nm.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID));
    nm.nmhdr.code = code;
    nm.stSelStart = nm.stSelEnd = toSystemTime(FDate);
    NotifyParent(WM_NOTIFY, nm.nmhdr.idFrom, PtrToLParam(&nm));
}

// ---- Mouse and keys ----

void TMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        // A calendar lying on the desktop as a drop-down never takes the focus.
        if (FHandle && GetAncestor(FHandle, GA_PARENT) != GetDesktopWindow() && GetFocus() != FHandle &&
            CanFocus())
            ::kiv::SetFocus(FHandle);
        // Pre-filled because hitTest leaves date alone for the title and the background.
        TDateTime date = FDate;
        switch (hitTest(TPoint{X, Y}, date)) {
            case MCHT_TITLEBTNPREV:
                selectByUser(addMonths(FDate, -1));
                break;
            case MCHT_TITLEBTNNEXT:
                selectByUser(addMonths(FDate, 1));
                break;
            case MCHT_CALENDARDATE:
            case MCHT_CALENDARDATEPREV:
            case MCHT_CALENDARDATENEXT:
                // Only a press on a day starts picking, so only such a press can be followed by a
                // drag and an MCN_SELECT on release.
                FPicking = true;
                selectByUser(date);
                break;
            default:
                break;
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TMonthCalendar::MouseMove(TShiftState Shift, int X, int Y) {
    TDateTime date = FDate;
    // The drag follows only days of the shown month. A greyed day, which would turn the page under
    // the mouse, is ignored.
    if (FPicking && (Shift & ssLeft) && hitTest(TPoint{X, Y}, date) == MCHT_CALENDARDATE) selectByUser(date);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FPicking) {
        // Ends the pick, so MCN_SELECT goes out once per press.
        FPicking = false;
        notify(MCN_SELECT);
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TMonthCalendar::KeyDown(Word& Key, TShiftState Shift) {
    // The base runs first. An OnKeyDown handler that sets Key to 0 falls to the default below and
    // moves nothing.
    TCustomControl::KeyDown(Key, Shift);
    Word y, m, d;
    DecodeDate(FDate, y, m, d);
    switch (Key) {
        case VK_LEFT:
            selectByUser(FDate - 1);
            break;
        case VK_RIGHT:
            selectByUser(FDate + 1);
            break;
        case VK_UP:
            selectByUser(FDate - 7);
            break;
        case VK_DOWN:
            selectByUser(FDate + 7);
            break;
        case VK_PRIOR:
            selectByUser(addMonths(FDate, -1));
            break;
        case VK_NEXT:
            selectByUser(addMonths(FDate, 1));
            break;
        case VK_HOME:
            selectByUser(EncodeDate(y, m, 1));
            break;
        case VK_END:
            // End in February 2024 picks the 29th. Up or Left across the 1st turns the page to the
            // previous month.
            selectByUser(EncodeDate(y, m, DaysInAMonth(y, m)));
            break;
        default:
            return;
    }
    // Only the eight handled keys are marked as used.
    Key = 0;
}

// ---- Message table ----

void TMonthCalendar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case MCM_GETCURSEL:
        case MCM_GETTODAY: {
            auto* st = LParamToPtr<SYSTEMTIME>(Message.LParam);
            // Floored because a today taken from elsewhere may carry a time. A null record answers
            // 0.
            if (st) *st = toSystemTime(Message.Msg == MCM_GETCURSEL ? FDate : std::floor(today()));
            Message.Result = st ? 1 : 0;
            break;
        }
        case MCM_SETCURSEL: {
            const auto* st = LParamToPtr<const SYSTEMTIME>(Message.LParam);
            TDateTime date = 0;
            // Answers nonzero only for a real date within the range. The date is set without
            // MCN_SELCHANGE.
            Message.Result = st && fromSystemTime(*st, date);
            if (Message.Result) SetDate(date);
            break;
        }
        case MCM_SETTODAY: {
            // A null record goes back to the clock's today.
            const auto* st = LParamToPtr<const SYSTEMTIME>(Message.LParam);
            TDateTime date = 0;
            if (!st) {
                FHasToday = false;
            } else if (fromSystemTime(*st, date)) {
                FHasToday = true;
                FToday = date;
            }
            Invalidate();
            Message.Result = 0;
            break;
        }
        case MCM_HITTEST: {
            auto* info = LParamToPtr<MCHITTESTINFO>(Message.LParam);
            if (!info) {
                // A null record answers -1 with nothing tested.
                Message.Result = -1;
                break;
            }
            TDateTime date = -1;
            info->uHit = hitTest(info->pt, date);
            info->st = date >= kFirstDate ? toSystemTime(date) : SYSTEMTIME{};
            Message.Result = static_cast<LRESULT>(info->uHit);
            break;
        }
        case MCM_GETFIRSTDAYOFWEEK:
            // The low word is the day 0..6 and the high word is 1 when it is not Monday. Sunday
            // gives MAKELONG(6, 1).
            Message.Result = MAKELONG(firstDay(), firstDay() != 0);
            break;
        case MCM_SETFIRSTDAYOFWEEK: {
            const LRESULT before = MAKELONG(firstDay(), firstDay() != 0);
            const LPARAM day = Message.LParam;
            // A value outside 0..6, such as -1, picks the locale default. The answer is the
            // previous setting in the same packing.
            SetFirstDayOfWeek(day >= 0 && day <= 6 ? static_cast<TCalDayOfWeek>(day) : dowLocaleDefault);
            Message.Result = before;
            break;
        }
        case MCM_GETMINREQRECT: {
            auto* r = LParamToPtr<TRect>(Message.LParam);
            // Only the page, without the frame, unlike MinimumSize.
            if (r) *r = Rect(0, 0, layout().Page.Width(), layout().Page.Height());
            Message.Result = r ? 1 : 0;
            break;
        }
        case CN_NOTIFY:
            // An MCN_SELECT that comes back to the control as CN_NOTIFY fires Click.
            if (auto* hdr = LParamToPtr<NMHDR>(Message.LParam); hdr && hdr->code == MCN_SELECT) Click();
            Message.Result = 0;
            break;
        case WM_GETDLGCODE:
            // The arrow keys reach KeyDown instead of moving the dialog focus.
            Message.Result = DLGC_WANTARROWS;
            break;
        case WM_ERASEBKGND:
            Message.Result = 1;  // Paint covers every pixel
            break;
        case WM_CANCELMODE:
            // A cancelled capture ends the pick, and no MCN_SELECT follows.
            FPicking = false;
            TCustomControl::Dispatch(Message);
            break;
        case CM_FONTCHANGED:
            // Dropped before the base handles the font, so adjustSize below measures with the new
            // font.
            FMeasure.reset();
            TCustomControl::Dispatch(Message);
            adjustSize();
            break;
        default:
            TCustomControl::Dispatch(Message);
            break;
    }
}

// ---- Painting ----

void TMonthCalendar::Paint() {
    TCanvas* c = GetCanvas();
    const Layout l = layout();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
    c->SetFont(GetFont());

    // Title: year and month between the arrows.
    c->GetBrush()->SetColor(clActiveCaption);
    c->FillRect(l.Title);
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(clCaptionText);
    Word y, m, d;
    DecodeDate(FDate, y, m, d);
    TRect r = l.TitleYear;
    DrawText(c, IntToStr(y) + u"年", r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    r = l.TitleMonth;
    DrawText(c, IntToStr(m) + u"月", r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clCaptionText);
    c->GetPen()->SetColor(clCaptionText);
    // The arrows are triangles a third of the button high on each side of the centre; with a
    // 20-pixel arrow, half is 6. Prev points left and next points right.
    const int half = l.Prev.Height() / 3;
    const TPoint pc{l.Prev.Left + l.Prev.Width() / 2, l.Prev.Top + l.Prev.Height() / 2};
    const TPoint prev[3] = {
        {pc.X - half / 2, pc.Y}, {pc.X + half / 2, pc.Y - half}, {pc.X + half / 2, pc.Y + half}};
    c->Polygon(prev);
    const TPoint nc{l.Next.Left + l.Next.Width() / 2, l.Next.Top + l.Next.Height() / 2};
    const TPoint next[3] = {
        {nc.X + half / 2, nc.Y}, {nc.X - half / 2, nc.Y - half}, {nc.X - half / 2, nc.Y + half}};
    c->Polygon(next);

    // Weekday headings and the line under them.
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(clWindowText);
    for (int i = 0; i < 7; ++i) {
        TRect cell = Bounds(l.Headings.Left + i * l.CellWidth, l.Headings.Top, l.CellWidth, l.RowHeight);
        // With Sunday first (6), the first column reads kDayNames[6] and the rest wrap round to
        // Saturday.
        DrawText(c, kDayNames[(firstDay() + i) % 7], cell,
                 DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWindowText);
    // A one-pixel rule directly under the headings, filled with the text colour.
    c->FillRect(Rect(l.Headings.Left, l.Headings.Bottom, l.Headings.Right, l.Headings.Bottom + 1));

    // Six weeks: the neighbouring months greyed, today framed, the selection marked.
    const TDateTime first = firstShown();
    const TDateTime now = std::floor(today());
    const int shown = monthKey(FDate);
    // Six rows of seven cells, starting at firstShown().
    for (int i = 0; i < 42; ++i) {
        const TDateTime date = first + i;
        TRect cell = Bounds(l.Days.Left + (i % 7) * l.CellWidth, l.Days.Top + (i / 7) * l.RowHeight,
                            l.CellWidth, l.RowHeight);
        const bool selected = date == FDate;
        if (selected) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(clHighlight);
            c->FillRect(cell);
        }
        // Today's frame is drawn after the selection fill, so a selected today keeps its red
        // frame.
        if (date == now) {
            c->GetBrush()->SetStyle(bsSolid);
            c->GetBrush()->SetColor(clRed);
            c->FrameRect(cell);
        }
        Word dy, dm, dd;
        DecodeDate(date, dy, dm, dd);
        // The selected colour wins over the grey of a neighbouring month.
        c->GetFont()->SetColor(selected                  ? clHighlightText
                               : monthKey(date) != shown ? clGrayText
                                                         : clWindowText);
        // The number is drawn last and without a background, so the fill and frame stay visible.
        c->GetBrush()->SetStyle(bsClear);
        DrawText(c, IntToStr(dd), cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
}

}  // namespace kiv
