// TMonthCalendar: one month on a page, to pick a day.  A title band with
// the year and month between two arrows, the weekday headings (from
// FirstDayOfWeek), six weeks of days with the days of the neighbouring
// months greyed, today framed and the selected day marked.
//
// A click on a day selects it: the parent hears MCN_SELCHANGE (when the day
// changed) and then, as the button comes up, MCN_SELECT, both by WM_NOTIFY
// with an NMSELCHANGE record; the parent's default handling reflects them
// back here as CN_NOTIFY.  The arrows, a click on a greyed day and the
// keys (arrows, Page Up and Down, Home, End) move the selection too and
// tell MCN_SELCHANGE.  The MCM_ messages read and set the selection and
// today, and answer hit tests.
#pragma once

#include <memory>

#include "platform/core/SysUtils.h"
#include "platform/windows/Controls.h"

namespace kiv {

enum TCalDayOfWeek {
    dowMonday,
    dowTuesday,
    dowWednesday,
    dowThursday,
    dowFriday,
    dowSaturday,
    dowSunday,
    dowLocaleDefault  // the locale's first day: Monday
};

class TMonthCalendar : public TCustomControl {
public:
    explicit TMonthCalendar(TComponent* AOwner);

    // The selected day (its time of day is dropped); the page shows its month.
    TDateTime GetDate() const { return FDate; }
    void SetDate(TDateTime Value);
    // Monday unless set; MCM_SETFIRSTDAYOFWEEK takes 0 (Monday) .. 6 (Sunday).
    TCalDayOfWeek GetFirstDayOfWeek() const { return FFirstDayOfWeek; }
    void SetFirstDayOfWeek(TCalDayOfWeek Value);
    // Sized to one month whenever the font or the setting changes.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // The size one month needs, frame included.
    TSize MinimumSize() const;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    // The page's parts in client coordinates, laid out from the font.
    struct Layout {
        TRect Page, Title, Prev, Next, TitleMonth, TitleYear, Headings, Days;
        int CellWidth = 0, RowHeight = 0;
    };
    struct LayoutKey {
        int Width = -1, Height = -1, Month = -1;
        bool operator==(const LayoutKey&) const = default;
    };
    Layout layout() const;
    Layout makeLayout(const TRect& client) const;
    TCanvas& measure() const;
    TDateTime firstShown() const;
    int firstDay() const;  // 0 Monday .. 6 Sunday
    TDateTime today() const;
    UINT hitTest(TPoint p, TDateTime& date) const;
    void selectByUser(TDateTime date);
    void notify(UINT code);
    void adjustSize();

    TDateTime FDate = 0;
    TCalDayOfWeek FFirstDayOfWeek = dowMonday;
    bool FAutoSize = false;
    bool FHasToday = false;  // MCM_SETTODAY fixed today
    TDateTime FToday = 0;
    bool FPicking = false;                      // the button went down on a day
    mutable std::unique_ptr<TCanvas> FMeasure;  // measures text in the font; none: measure again
    mutable LayoutKey FLayoutKey;
    mutable Layout FLayout;
};

}  // namespace kiv
