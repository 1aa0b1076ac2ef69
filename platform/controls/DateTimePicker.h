// TDateTimePicker: a date in the short date format in a sunken field with a
// drop-down button.  The button, Alt+Down or F4 drops a month calendar below
// the field; a click on a day takes it and closes the calendar, Enter takes
// the calendar's day, Esc or the field losing the focus closes it without a
// change.  Up and Down step the date by a day while the calendar is up.
// OnChange follows every change the user makes (not one made by SetDate).
#pragma once

#include "platform/controls/MonthCal.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Controls.h"

namespace kiv {

enum TDTDateFormat { dfShort, dfLong };

class TDateTimePicker : public TCustomControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    ~TDateTimePicker() override;

    // The day (a time of day is dropped).
    TDateTime GetDate() const { return FDate; }
    void SetDate(TDateTime Value);
    // Only the short format is shown; dfLong is kept for forms that set it.
    TDTDateFormat GetDateFormat() const { return FDateFormat; }
    void SetDateFormat(TDTDateFormat Value) { FDateFormat = Value; }
    // The text the field shows.
    WideString GetText() const;

    bool GetDroppedDown() const { return FDropped; }
    void SetDroppedDown(bool Value);
    // The drop-down calendar (made with the picker, shown only while dropped).
    TMonthCalendar* GetCalendar() const;
    // The button at the field's right end, in client coordinates.
    TRect ButtonRect() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    class TDropCalendar;
    friend class TDropCalendar;
    void dropDown();
    void closeUp(bool Take);
    void changeByUser(TDateTime Value);

    TDateTime FDate = 0;
    TDTDateFormat FDateFormat = dfShort;
    bool FDropped = false;
    TDropCalendar* FCalendar = nullptr;  // owned as a component
};

}  // namespace kiv
