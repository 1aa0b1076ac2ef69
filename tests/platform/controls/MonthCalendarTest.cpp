// The month calendar: the page's days and parts by MCM_HITTEST, the
// selection by messages, clicks, arrows and keys with the notifications the
// parent reflects back (MCN_SELCHANGE, MCN_SELECT), the first day of the
// week, one-month sizing, pixels of the selection, today and the greyed
// days, and a calendar lying on the desktop as a drop-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/MonthCal.h"
#include "platform/core/Clock.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"

namespace kiv {
namespace {

SYSTEMTIME day(Word y, Word m, Word d) {
    SYSTEMTIME st;
    st.wYear = y;
    st.wMonth = m;
    st.wDay = d;
    return st;
}

std::string text(const SYSTEMTIME& st) {
    return std::to_string(st.wYear) + "-" + std::to_string(st.wMonth) + "-" + std::to_string(st.wDay);
}

// Records the notifications its parent reflects back to it.
class TRecordingCalendar : public TMonthCalendar {
public:
    using TMonthCalendar::TMonthCalendar;
    std::vector<std::string> Notes;
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == CN_NOTIFY) {
            const auto* nm = LParamToPtr<NMSELCHANGE>(Message.LParam);
            const std::string code = nm->nmhdr.code == MCN_SELECT      ? "select "
                                     : nm->nmhdr.code == MCN_SELCHANGE ? "selchange "
                                                                       : "other ";
            EXPECT_EQ(nm->nmhdr.hwndFrom, GetHandle());
            Notes.push_back(code + text(nm->stSelStart));
        }
        TMonthCalendar::Dispatch(Message);
    }
};

class MonthCalendarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::SetManual(1000);
        WindowSystem::Reset();
        Application->ResetForTests();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 400, 300);
        cal = new TRecordingCalendar(form.get());
        cal->SetParent(form.get());
        cal->SetLeft(10);
        cal->SetTop(10);
        cal->OnClick = [this](TObject*) { cal->Notes.push_back("click"); };
        form->Show();
        SYSTEMTIME today = day(2026, 12, 12);
        send(MCM_SETTODAY, 0, PtrToLParam(&today));
        SYSTEMTIME selected = day(2026, 12, 31);
        EXPECT_EQ(send(MCM_SETCURSEL, 0, PtrToLParam(&selected)), 1);
        TestInput::Pump();
    }
    void TearDown() override {
        form.reset();
        WindowSystem::Reset();
        Clock::SetReal();
    }
    LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(cal->GetHandle(), msg, w, l); }
    MCHITTESTINFO hit(TPoint p) {
        MCHITTESTINFO info;
        info.pt = p;
        send(MCM_HITTEST, 0, PtrToLParam(&info));
        return info;
    }
    // A point inside the cell of a day on the page (found by hit testing).
    TPoint cellOf(Word y, Word m, Word d) {
        const TRect c = cal->GetClientRect();
        for (int py = 0; py < c.Height(); py += 2) {
            for (int px = 0; px < c.Width(); px += 2) {
                const MCHITTESTINFO info = hit(TPoint{px, py});
                if ((info.uHit & MCHT_CALENDARDATE) == MCHT_CALENDARDATE && info.st.wYear == y &&
                    info.st.wMonth == m && info.st.wDay == d)
                    return TPoint{px + 3, py + 3};
            }
        }
        ADD_FAILURE() << "no cell for " << y << "-" << m << "-" << d;
        return TPoint{-1, -1};
    }
    SYSTEMTIME selection() {
        SYSTEMTIME st;
        EXPECT_EQ(send(MCM_GETCURSEL, 0, PtrToLParam(&st)), 1);
        return st;
    }
    std::unique_ptr<TForm> form;
    TRecordingCalendar* cal = nullptr;  // owned by the form
};

TEST_F(MonthCalendarTest, TheSelectionIsSetAndReadByMessages) {
    EXPECT_EQ(text(selection()), "2026-12-31");
    EXPECT_EQ(selection().wDayOfWeek, 4);  // a Thursday
    Word y, m, d;
    DecodeDate(cal->GetDate(), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20261231);
    struct Case {
        const char* name;
        SYSTEMTIME st;
    };
    const Case refused[] = {{"month 13", day(2026, 13, 1)},
                            {"February 30", day(2026, 2, 30)},
                            {"day 0", day(2026, 1, 0)},
                            {"before 1601", day(1500, 1, 1)}};
    for (const Case& c : refused) {
        EXPECT_EQ(send(MCM_SETCURSEL, 0, PtrToLParam(&c.st)), 0) << c.name;
        EXPECT_EQ(text(selection()), "2026-12-31") << c.name;
    }
    EXPECT_EQ(send(MCM_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(send(MCM_GETCURSEL, 0, 0), 0);
    cal->SetDate(EncodeDate(2027, 2, 3) + 0.75);
    EXPECT_EQ(text(selection()), "2027-2-3");
    SYSTEMTIME today;
    send(MCM_GETTODAY, 0, PtrToLParam(&today));
    EXPECT_EQ(text(today), "2026-12-12");
    EXPECT_TRUE(cal->Notes.empty());  // the program's changes are not notified
}

TEST_F(MonthCalendarTest, SixWeeksBeginOnTheFirstDayOfTheWeek) {
    // December 2026 begins on a Tuesday: with Monday first the page opens on 30 November.
    const TPoint first = cellOf(2026, 11, 30);
    MCHITTESTINFO info = hit(first);
    EXPECT_EQ(info.uHit, MCHT_CALENDARDATEPREV);
    info = hit(cellOf(2026, 12, 1));
    EXPECT_EQ(info.uHit, MCHT_CALENDARDATE);
    const TPoint dec1 = cellOf(2026, 12, 1);
    EXPECT_GT(dec1.X, first.X);
    EXPECT_NEAR(dec1.Y, first.Y, 1);
    // The last cell is 10 January, six weeks on.
    info = hit(cellOf(2027, 1, 10));
    EXPECT_EQ(info.uHit, MCHT_CALENDARDATENEXT);
    EXPECT_EQ(send(MCM_GETFIRSTDAYOFWEEK), MAKELONG(0, 0));
    EXPECT_EQ(cal->GetFirstDayOfWeek(), dowMonday);

    // Sunday first: the page opens on 29 November, in the place 30 November had.
    EXPECT_EQ(send(MCM_SETFIRSTDAYOFWEEK, 0, 6), MAKELONG(0, 0));
    EXPECT_EQ(cal->GetFirstDayOfWeek(), dowSunday);
    EXPECT_EQ(send(MCM_GETFIRSTDAYOFWEEK), MAKELONG(6, 1));
    info = hit(first);
    EXPECT_EQ(text(info.st), "2026-11-29");
}

TEST_F(MonthCalendarTest, TitleAndHeadingsAreHitTested) {
    const TRect c = cal->GetClientRect();
    std::vector<UINT> seen;
    for (int x = 0; x < c.Width(); ++x) {
        const UINT h = hit(TPoint{x, 8}).uHit;
        if (seen.empty() || seen.back() != h) seen.push_back(h);
    }
    // Left to right along the title: background, the back arrow, the year, the month, the forward arrow.
    const std::vector<UINT> order = {MCHT_TITLEBK,    MCHT_TITLEBTNPREV, MCHT_TITLEBK,      MCHT_TITLEYEAR,
                                     MCHT_TITLEMONTH, MCHT_TITLEBK,      MCHT_TITLEBTNNEXT, MCHT_TITLEBK};
    EXPECT_EQ(seen, order);
    // Below the title, above the days: the weekday headings.
    const TPoint firstDay = cellOf(2026, 11, 30);
    MCHITTESTINFO info;
    for (int y = firstDay.Y; y > 0; --y) {
        info = hit(TPoint{firstDay.X, y});
        if (info.uHit == MCHT_CALENDARDAY) break;
    }
    EXPECT_EQ(info.uHit, MCHT_CALENDARDAY);
    EXPECT_EQ(info.st.wDayOfWeek, 1);  // Monday
    EXPECT_EQ(hit(TPoint{-5, 10}).uHit, MCHT_NOWHERE);
    EXPECT_EQ(send(MCM_HITTEST, 0, 0), -1);
}

TEST_F(MonthCalendarTest, AClickOnADaySelectsItAndNotifiesTheParent) {
    TestInput::Click(cal->GetHandle(), cellOf(2026, 12, 15));
    EXPECT_EQ(text(selection()), "2026-12-15");
    EXPECT_EQ(cal->Notes, (std::vector<std::string>{"selchange 2026-12-15", "select 2026-12-15", "click"}));
    // Again on the same day: picked, but nothing changed.
    TestInput::AdvanceTime(1000);
    cal->Notes.clear();
    TestInput::Click(cal->GetHandle(), cellOf(2026, 12, 15));
    EXPECT_EQ(cal->Notes, (std::vector<std::string>{"select 2026-12-15", "click"}));
    // A greyed day of the next month turns the page there.
    TestInput::AdvanceTime(1000);
    cal->Notes.clear();
    TestInput::Click(cal->GetHandle(), cellOf(2027, 1, 2));
    EXPECT_EQ(text(selection()), "2027-1-2");
    EXPECT_EQ(cal->Notes, (std::vector<std::string>{"selchange 2027-1-2", "select 2027-1-2", "click"}));
    EXPECT_EQ(hit(cellOf(2027, 1, 31)).uHit, MCHT_CALENDARDATE);
}

TEST_F(MonthCalendarTest, ArrowsAndKeysMoveTheSelection) {
    const TRect c = cal->GetClientRect();
    TPoint prev{-1, -1}, next{-1, -1};
    for (int x = 0; x < c.Width(); ++x) {
        const UINT h = hit(TPoint{x, 8}).uHit;
        if (h == MCHT_TITLEBTNPREV && prev.X < 0) prev = TPoint{x + 2, 8};
        if (h == MCHT_TITLEBTNNEXT && next.X < 0) next = TPoint{x + 2, 8};
    }
    TestInput::Click(cal->GetHandle(), prev);
    EXPECT_EQ(text(selection()), "2026-11-30");  // 31 November does not exist
    TestInput::AdvanceTime(1000);
    TestInput::Click(cal->GetHandle(), next);
    TestInput::AdvanceTime(1000);
    TestInput::Click(cal->GetHandle(), next);
    EXPECT_EQ(text(selection()), "2027-1-30");
    EXPECT_EQ(cal->Notes, (std::vector<std::string>{"selchange 2026-11-30", "selchange 2026-12-30",
                                                    "selchange 2027-1-30"}));

    cal->SetFocus();
    struct Case {
        Word key;
        const char* expected;
    };
    const Case cases[] = {{VK_RIGHT, "2027-1-31"}, {VK_RIGHT, "2027-2-1"}, {VK_UP, "2027-1-25"},
                          {VK_NEXT, "2027-2-25"},  {VK_END, "2027-2-28"},  {VK_HOME, "2027-2-1"},
                          {VK_LEFT, "2027-1-31"},  {VK_DOWN, "2027-2-7"}};
    for (const Case& k : cases) {
        TestInput::KeyPress(k.key);
        EXPECT_EQ(text(selection()), k.expected) << k.key;
    }
}

TEST_F(MonthCalendarTest, AutoSizeFitsOneMonth) {
    cal->SetBounds(10, 10, 500, 400);
    TRect need;
    ASSERT_EQ(send(MCM_GETMINREQRECT, 0, PtrToLParam(&need)), 1);
    EXPECT_GT(need.Width(), 7 * 14);
    EXPECT_GT(need.Height(), 8 * 12);
    // In a larger control the page sits in the middle.
    EXPECT_EQ(hit(TPoint{5, 5}).uHit, MCHT_NOWHERE);
    cal->SetAutoSize(true);
    EXPECT_EQ(cal->GetClientRect(), need);
    EXPECT_EQ(cal->GetWidth(), cal->MinimumSize().cx);
    EXPECT_EQ(hit(TPoint{1, 1}).uHit, MCHT_TITLEBK);
    // A larger font makes a larger month.
    cal->GetFont()->SetSize(14);
    EXPECT_GT(cal->GetWidth(), need.Width());
}

TEST_F(MonthCalendarTest, TheSelectionTodayAndOtherMonthsArePainted) {
    TestInput::Pump();
    const HWND f = form->GetHandle();
    // A cell's top-left corner in the form (the calendar lies at 10, 10),
    // walking left and up from a point inside it while the hit stays the same.
    auto at = [&](TPoint inside) {
        const MCHITTESTINFO cell = hit(inside);
        auto same = [&](TPoint p) {
            const MCHITTESTINFO h = hit(p);
            return h.uHit == cell.uHit && text(h.st) == text(cell.st);
        };
        TPoint p = inside;
        while (same(TPoint{p.X - 1, p.Y})) --p.X;
        while (same(TPoint{p.X, p.Y - 1})) --p.Y;
        return TPoint{p.X + 10, p.Y + 10};
    };
    const TPoint selected = at(cellOf(2026, 12, 31));
    EXPECT_EQ(RenderedPixel(f, selected.X + 1, selected.Y + 1), ColorToPixel(clHighlight));
    const TPoint today = at(cellOf(2026, 12, 12));
    EXPECT_EQ(RenderedPixel(f, today.X, today.Y), ColorToPixel(clRed));
    EXPECT_EQ(RenderedPixel(f, today.X + 1, today.Y + 1), ColorToPixel(clWindow));
    // A day of this month is written in black, one of the next month in grey only.
    auto darkest = [&](TPoint corner) {
        int least = 255;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                const std::uint32_t px = RenderedPixel(f, corner.X + 1 + x, corner.Y + 1 + y);
                least = std::min<int>(least, (px >> 8) & 0xFF);
            }
        return least;
    };
    EXPECT_LT(darkest(at(cellOf(2026, 12, 18))), 60);
    const int grey = darkest(at(cellOf(2027, 1, 8)));
    EXPECT_GE(grey, 100);
    EXPECT_LT(grey, 200);
}

TEST_F(MonthCalendarTest, ACalendarOnTheDesktopIsPickedFromWithoutTakingTheFocus) {
    auto* other = new TMonthCalendar(form.get());
    other->SetParent(form.get());
    other->SetLeft(200);
    other->SetFocus();
    const TPoint p = cellOf(2026, 12, 9);
    SetParent(cal->GetHandle(), nullptr);
    SetWindowPos(cal->GetHandle(), nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    TestInput::Click(cal->GetHandle(), p);
    EXPECT_EQ(text(selection()), "2026-12-9");
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    EXPECT_EQ(cal->Notes, (std::vector<std::string>{"selchange 2026-12-9", "select 2026-12-9", "click"}));
}

}  // namespace
}  // namespace kiv
