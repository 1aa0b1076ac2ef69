// The date picker: the short date in its field, the drop-down calendar by
// button and keys, picking a day, closing without a change, and OnChange
// only for the user's changes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/DateTimePicker.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// Each test starts with a focused picker at 26 May 2005, 18:00, and OnChange appends the field's
// text at the moment it fires, so changes lists the texts after each user change, in order.
class DateTimePickerTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        picker = Add<TDateTimePicker>(10, 10, 120, 21);
        // The 0.75 is three quarters of a day; the first test expects GetDate to return the whole
        // day without it.
        picker->SetDate(EncodeDate(2005, 5, 26) + 0.75);
        picker->OnChange = [this](TObject*) { changes.push_back(picker->GetText()); };
        picker->SetFocus();
    }
    // A client point of the dropped calendar on the given day of its month.
    TPoint dayPoint(Word Day) {
        TMonthCalendar* cal = picker->GetCalendar();
        // Scans the calendar's client area on a 3-pixel grid and hit-tests each point with
        // MCM_HITTEST. The first point that falls on a date cell with the wanted day in May wins;
        // checking the month skips days of other months shown in the same grid.
        for (int y = 0; y < cal->GetHeight(); y += 3)
            for (int x = 0; x < cal->GetWidth(); x += 3) {
                MCHITTESTINFO hit;
                hit.pt = TPoint{x, y};
                SendMessage(cal->GetHandle(), MCM_HITTEST, 0, PtrToLParam(&hit));
                if (hit.uHit == MCHT_CALENDARDATE && hit.st.wDay == Day && hit.st.wMonth == 5) return hit.pt;
            }
        // Fails the test but still returns the origin, so the caller goes on and reports its own
        // failures.
        ADD_FAILURE() << "no such day";
        return TPoint{};
    }
    TDateTimePicker* picker = nullptr;
    std::vector<WideString> changes;
};

TEST_F(DateTimePickerTest, ShowsTheShortDateAndStepsByKeys) {
    EXPECT_EQ(picker->GetDate(), EncodeDate(2005, 5, 26)) << "the time of day is dropped";
    EXPECT_EQ(picker->GetText(), u"2005-05-26");
    EXPECT_TRUE(changes.empty()) << "setting by code is no change of the user's";
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_DOWN);
    // Starting at 26: Up gives 27, Up gives 28, Down gives 27 again. Each key fires one OnChange.
    EXPECT_EQ(changes, (std::vector<WideString>{u"2005-05-27", u"2005-05-28", u"2005-05-27"}));
}

TEST_F(DateTimePickerTest, PickingADayTakesItAndClosesTheCalendar) {
    const TRect b = picker->ButtonRect();
    // The click lands 3 pixels inside the drop-down button's top-left corner, in picker client
    // coordinates.
    TestInput::Click(picker->GetHandle(), TPoint{b.Left + 3, b.Top + 3});
    ASSERT_TRUE(picker->GetDroppedDown());
    TMonthCalendar* cal = picker->GetCalendar();
    EXPECT_TRUE(IsWindowVisible(cal->GetHandle()));
    TRect field, calendar;
    GetWindowRect(picker->GetHandle(), field);
    GetWindowRect(cal->GetHandle(), calendar);
    // Both rectangles are in screen coordinates, so the calendar's top edge touches the field's
    // bottom edge.
    EXPECT_EQ(calendar.Top, field.Bottom) << "dropped below the field";
    EXPECT_EQ(calendar.Left, field.Left);
    TestInput::Click(cal->GetHandle(), dayPoint(12));
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_FALSE(IsWindowVisible(cal->GetHandle()));
    EXPECT_EQ(picker->GetDate(), EncodeDate(2005, 5, 12));
    EXPECT_EQ(changes, std::vector<WideString>{u"2005-05-12"});
    EXPECT_EQ(GetFocus(), picker->GetHandle()) << "the calendar never takes the focus";
}

TEST_F(DateTimePickerTest, KeysOpenAndCloseTheCalendar) {
    struct Case {
        const char* name;
        Word open;
        TShiftState openShift;
        Word close;
        bool takes;
    };
    // takes tells whether the closing key commits the calendar's date. Escape discards it, while
    // Enter and a second F4 commit it.
    const Case cases[] = {
        {"F4ThenEscape", VK_F4, 0, VK_ESCAPE, false},
        {"AltDownThenEnter", VK_DOWN, ssAlt, VK_RETURN, true},
        {"F4ThenF4", VK_F4, 0, VK_F4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 26 May with an empty record; setting the date by code fires no
        // OnChange, so the record stays empty.
        picker->SetDate(EncodeDate(2005, 5, 26));
        changes.clear();
        TestInput::KeyPress(c.open, c.openShift);
        ASSERT_TRUE(picker->GetDroppedDown());
        picker->GetCalendar()->SetDate(EncodeDate(2005, 5, 3));  // the user moved in the calendar
        TestInput::KeyPress(c.close);
        EXPECT_FALSE(picker->GetDroppedDown());
        // A committed close shows 3 May, and a discarded one keeps 26 May.
        EXPECT_EQ(picker->GetText(), c.takes ? u"2005-05-03" : u"2005-05-26");
        EXPECT_EQ(changes.size(), c.takes ? 1u : 0u);
    }
    // Losing the focus closes the calendar without a change.
    auto* other = Add<TDateTimePicker>(10, 50, 120, 21);
    // The calendar is dropped again after the last case, then the focus moves to the second
    // picker.
    TestInput::KeyPress(VK_F4);
    ASSERT_TRUE(picker->GetDroppedDown());
    other->SetFocus();
    EXPECT_FALSE(picker->GetDroppedDown());
}

}  // namespace
}  // namespace kiv::test
