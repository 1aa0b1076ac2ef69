// The balloon hint: body sizes, sides near the work area's corners, the
// placement table, the window shape, the look of a TKivHint, clamping, and
// the timed show on the manual clock.
#include <gtest/gtest.h>

#include "controls/KivHint.h"
#include "model/TextOut.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Panel.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// Fixture: an 8-point Tahoma font on a 1 x 1 canvas. Expected sizes are built from measured text
// rather than fixed pixels.
class KivHintTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Tahoma.SetName(u"Tahoma");
        Tahoma.SetSize(8);
        Measure.SetFont(&Tahoma);
    }
    void TearDown() override {
        // Tests set a form on their own stack as the main form; it is cleared here so the
        // application does not point at it after it is destroyed.
        Application->SetMainForm(nullptr);
        WindowsTest::TearDown();
    }
    TFont Tahoma;
    TImageCanvas Measure{1, 1};
};

// A rectangle adds 12 to the width and 8 to the height. A balloon adds 18 to the height and is at
// least 50 x 35. For example, empty text gives 12 x 8 as a rectangle and 50 x 35 as a balloon, and
// two lines give 2h + 8 in height. For the picture case the width is w + 20 + 6 + 12, and the
// height is 40 + 8 because the 40-pixel picture is taller than the text.
TEST_F(KivHintTest, BodySizes) {
    const int w = CanvasTextWidth(&Measure, u"Cell hint");
    const int h = CanvasTextHeight(&Measure, u"Cell hint");
    struct Case {
        const char* Name;
        WideString Text;
        int GW, GH;
        bool Balloon;
        int Width, Height;
    };
    const Case cases[] = {
        {"empty rectangle", u"", 0, 0, false, 12, 8},
        {"empty balloon", u"", 0, 0, true, 50, 35},
        {"one line", u"Cell hint", 0, 0, false, w + 12, h + 8},
        {"balloon at least 50 x 35", u"Cell hint", 0, 0, true, std::max(w + 12, 50), std::max(h + 18, 35)},
        {"two lines", u"Cell hint\r\nCell hint", 0, 0, false, w + 12, 2 * h + 8},
        // A picture widens the first line by GW + 6 and the body is at least
        // as high as the picture.
        {"picture taller than the text", u"Cell hint", 20, 40, false, w + 20 + 6 + 12, 40 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRect r = MeasureHintText(&Measure, c.Text, c.GW, c.GH, c.Balloon);
        EXPECT_EQ(r.Width(), c.Width);
        EXPECT_EQ(r.Height(), c.Height);
    }
}

// A 120 x 50 hint in a 1920 x 1040 area. At (1900, 1030) there is no room to the right or below,
// so down-right becomes up-left. At (900, 500) every side fits, so the preferred side is kept.
TEST_F(KivHintTest, DirectionNearTheWorkAreasCorners) {
    const TRect area = Rect(0, 0, 1920, 1040);
    struct Case {
        const char* Name;
        TPoint P;
        THintDirection Preferred, Expected;
    };
    const Case cases[] = {
        {"bottom-right corner turns up-left", {1900, 1030}, hdDownRight, hdUpLeft},
        {"top-left corner turns down-right", {20, 20}, hdUpLeft, hdDownRight},
        {"top-right corner turns down-left", {1900, 20}, hdUpRight, hdDownLeft},
        {"bottom-left corner turns up-right", {20, 1030}, hdDownLeft, hdUpRight},
        {"a preferred side that fits stays", {900, 500}, hdUpLeft, hdUpLeft},
        {"another that fits stays", {900, 500}, hdDownLeft, hdDownLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ChooseHintDirection(area, 120, 50, c.P, true, c.Preferred), c.Expected);
    }
}

// Worked rectangles with p = (500, 400) and a 100 x 40 body. Up-left puts the body at right 490
// and bottom 385, 10 left of p and 15 above it. Down sides start at top 420, 20 below p. For
// balloons the window is 16 pixels taller than the body: for up sides the extra strip lies below
// the body (374 to 390), and for down sides it lies above (414 to 430).
TEST_F(KivHintTest, PlacementTable) {
    const TPoint p{500, 400};
    const int w = 100, h = 40, c = 20;
    struct Case {
        THintDirection Direction;
        bool Balloon;
        TRect Body, Window;
        TPoint P1, P2, P3;
    };
    const Case cases[] = {
        {hdUpLeft,
         true,
         Rect(405, 334, 505, 374),
         Rect(405, 334, 505, 390),
         {489, 373},
         {489, 389},
         {472, 372}},
        {hdUpRight,
         true,
         Rect(475, 334, 575, 374),
         Rect(475, 334, 575, 390),
         {491, 373},
         {491, 390},
         {508, 373}},
        {hdDownLeft,
         true,
         Rect(416, 430, 516, 470),
         Rect(416, 414, 516, 470),
         {500, 430},
         {500, 414},
         {483, 431}},
        {hdDownRight,
         true,
         Rect(484, 430, 584, 470),
         Rect(484, 414, 584, 470),
         {500, 430},
         {500, 414},
         {517, 431}},
        {hdUpLeft, false, Rect(390, 345, 490, 385), Rect(390, 345, 490, 385), {}, {}, {}},
        {hdUpRight, false, Rect(490, 345, 590, 385), Rect(490, 345, 590, 385), {}, {}, {}},
        {hdDownLeft, false, Rect(400, 420, 500, 460), Rect(400, 420, 500, 460), {}, {}, {}},
        {hdDownRight, false, Rect(500, 420, 600, 460), Rect(500, 420, 600, 460), {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Direction << (k.Balloon ? " balloon" : " rectangle"));
        const THintPlacement placed = PlaceHint(k.Direction, w, h, p, c, k.Balloon);
        EXPECT_EQ(placed.Body, k.Body);
        EXPECT_EQ(placed.Window, k.Window);
        // A rectangle has no pointer triangle, so P1 to P3 are not checked.
        if (!k.Balloon) continue;
        EXPECT_EQ(placed.P1, k.P1);
        EXPECT_EQ(placed.P2, k.P2);
        EXPECT_EQ(placed.P3, k.P3);
    }
}

// Under hsAuto a single line gives a rectangle and text with CR LF gives a balloon. The window
// region shows each shape: a rectangle includes (0, 0), while a balloon leaves out that corner but
// keeps its centre and the pointer at (16, 2).
TEST_F(KivHintTest, StylesShapesAndRegion) {
    TZezaHint hint(nullptr);
    hint.SetDirection(hdDownRight);
    hint.ActivateHintPos(u"One line", TPoint{600, 500}, 0);
    EXPECT_FALSE(hint.GetBalloon());  // hsAuto without CR LF
    // An empty region for GetWindowRgn to copy into; it is deleted at the end.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hint.GetHandle(), region), RGN_ERROR);
    EXPECT_TRUE(PtInRegion(region, 0, 0));  // a rectangle keeps every pixel
    EXPECT_TRUE(IsWindowVisible(hint.GetHandle()));

    hint.ActivateHintPos(u"Two\r\nlines", TPoint{600, 500}, 0);
    EXPECT_TRUE(hint.GetBalloon());
    ASSERT_NE(GetWindowRgn(hint.GetHandle(), region), RGN_ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));  // the balloon's rounded corner
    EXPECT_TRUE(PtInRegion(region, hint.GetWidth() / 2, hint.GetHeight() / 2));
    EXPECT_TRUE(PtInRegion(region, 16, 2));  // the pointer above a down-right body
    // The work bitmap is one line taller than the window; its corner shows
    // the key colour: black border + (1, 2, 3).
    EXPECT_EQ(hint.GetWorkBitmap()->GetHeight(), hint.GetHeight() + 1);
    EXPECT_EQ(hint.GetWorkBitmap()->Canvas()->GetPixel(0, 0), RGB(1, 2, 3));
    DeleteObject(region);
    hint.CancelHint();
    EXPECT_FALSE(IsWindowVisible(hint.GetHandle()));
}

// A new TKivHint has the defaults checked here. FindKivHint finds it once it is owned by the main
// form. Its title, when not empty, is put in front of the text with CR LF. Under hsZezaHint the
// hint then becomes a balloon.
TEST_F(KivHintTest, KivHintOnTheMainFormGivesTitleStyleAndPreferredSide) {
    TForm form(nullptr);
    Application->SetMainForm(&form);
    auto* look = new TKivHint(&form);
    EXPECT_EQ(look->GetBackColor(), clInfoBk);
    EXPECT_EQ(look->GetBorderColor(), clBlack);
    EXPECT_EQ(look->GetHintStyle(), hsNormal);
    EXPECT_EQ(look->GetDirection(), hdDownRight);
    TZezaHint hint(nullptr);
    EXPECT_EQ(TZezaHint::FindKivHint(), look);

    hint.ActivateHintPos(u"Text", TPoint{900, 500}, 0);
    EXPECT_EQ(hint.GetDisplayedText(), u"Text");  // an empty title adds nothing
    EXPECT_FALSE(hint.GetBalloon());
    look->SetTitle(u"Title");
    look->SetHintStyle(hsZezaHint);
    hint.ActivateHintPos(u"Text", TPoint{900, 500}, 0);
    EXPECT_EQ(hint.GetDisplayedText(), u"Title\r\nText");
    EXPECT_TRUE(hint.GetBalloon());
    // Not fixed: the component's side; fixed (even to the same value): its own.
    look->SetDirection(hdUpLeft);
    EXPECT_EQ(hint.GetHintDirection(GetWorkArea(), 50, 50, TPoint{900, 500}, true), hdUpLeft);
    hint.SetDirection(hdUpLeft);
    look->SetDirection(hdDownRight);
    // The hint's own SetDirection has fixed its side, so the component's later change to
    // hdDownRight is ignored.
    EXPECT_EQ(hint.GetHintDirection(GetWorkArea(), 50, 50, TPoint{900, 500}, true), hdUpLeft);
    // Owner drawing replaces the text but keeps the shape.
    int drawn = 0;
    // OnOwnerDraw runs once per show.
    look->OnOwnerDraw = [&](TKivHint*, TCanvas*, const TRect&, const WideString&) { ++drawn; };
    hint.ActivateHintPos(u"Text", TPoint{900, 500}, 0);
    EXPECT_EQ(drawn, 1);
    EXPECT_TRUE(hint.GetBalloon());
}

TEST_F(KivHintTest, CursorBottomMarginReadsTheCursorMask) {
    // 32 x 32 made cursors: one whose AND mask is clear everywhere (only
    // its XOR mask draws, down to line 9), one with nothing at all.
    std::vector<Byte> keep(4 * 32, 0xFF), none(4 * 32, 0x00), xorTo9(4 * 32, 0x00);
    // Rows are 4 bytes (32 pixels). Setting 0x80 in the first byte marks the leftmost pixel of
    // rows 3 to 9. With the hot spot at y = 2, the last drawn row gives a margin of 9 - 2 = 7.
    for (int y = 3; y <= 9; ++y) xorTo9[static_cast<size_t>(y) * 4] = 0x80;
    HCURSOR xorOnly = CreateCursor(nullptr, 0, 2, 32, 32, keep.data(), xorTo9.data());
    HCURSOR empty = CreateCursor(nullptr, 0, 0, 32, 32, keep.data(), none.data());
    struct Case {
        const char* name;
        HCURSOR cursor;
        int margin;
    };
    const Case cases[] = {
        {"arrow: its tail, hot spot at the top", LoadCursor(nullptr, IDC_ARROW), 20},
        {"I-beam: below its middle", LoadCursor(nullptr, IDC_IBEAM), 8},
        {"drawn by the XOR mask alone", xorOnly, 9 - 2},
        {"nothing drawn", empty, 0},
        {"no cursor: the system's height", nullptr, GetSystemMetrics(SM_CYCURSOR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCursor(c.cursor);
        EXPECT_EQ(CursorBottomMargin(), c.margin);
    }
    // The cursor is cleared first, so neither made cursor is current when it is destroyed.
    SetCursor(nullptr);
    DestroyCursor(xorOnly);
    DestroyCursor(empty);
}

// With a TKivHint on the main form set to hsZezaHint, the application's hint window is a
// TZezaHint. Hovering the panel for 500 ms shows its hint as a balloon, and a Shift press hides
// it.
TEST_F(KivHintTest, WithAKivHintEveryControlHintIsABalloon) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 100, 50);
    panel->SetHint(u"Panel tip");
    panel->SetShowHint(true);
    Application->SetMainForm(&form);
    auto* look = new TKivHint(&form);
    look->SetHintStyle(hsZezaHint);
    form.Show();
    TestInput::Pump();
    auto* balloon = dynamic_cast<TZezaHint*>(Application->GetHintWindow());
    ASSERT_NE(balloon, nullptr);  // made again, of the balloon class, owned by the application
    EXPECT_EQ(balloon->GetOwner(), Application);
    TestInput::MouseMove(panel->GetHandle(), TPoint{20, 20});
    TestInput::AdvanceTime(500);
    // Showing the hint keeps the same window object; it is not replaced.
    EXPECT_EQ(Application->GetHintWindow(), balloon);
    EXPECT_TRUE(balloon->HandleAllocated() && IsWindowVisible(balloon->GetHandle()));
    EXPECT_TRUE(balloon->GetBalloon());
    EXPECT_EQ(balloon->GetDisplayedText(), u"Panel tip");
    TestInput::KeyPress(VK_SHIFT);
    EXPECT_FALSE(balloon->HandleAllocated() && IsWindowVisible(balloon->GetHandle()));
}

// 3000 W characters at the bottom-right corner are wider than the work area, so the hint is pushed
// left until its right edge meets the area's edge. A small hint at (5, 5) stays inside the
// top-left corner.
TEST_F(KivHintTest, KeptInsideTheWorkArea) {
    TZezaHint hint(nullptr);
    const WideString wide(3000, u'W');
    hint.ActivateHintPos(wide, TPoint{1910, 1030}, 0);
    const TRect area = GetWorkArea();
    TRect r;
    GetWindowRect(hint.GetHandle(), r);
    EXPECT_EQ(r.Right, area.Right);  // wider than the work area: its right edge meets it
    EXPECT_LE(r.Bottom, area.Bottom);
    hint.ActivateHintPos(u"Small", TPoint{5, 5}, 0);
    GetWindowRect(hint.GetHandle(), r);
    EXPECT_GE(r.Left, area.Left);
    EXPECT_GE(r.Top, area.Top);
}

// A text that would make a window larger than the platform makes one shows
// its start, cut with "…", and never raises; a measured size too large is
// cut too.
TEST_F(KivHintTest, AHintTooLargeForAWindowIsCut) {
    std::u16string manyLines;
    for (int i = 0; i < 5000; ++i) manyLines += u"line\r\n";
    struct Case {
        const char* name;
        WideString text;
        bool measuredHuge;  // OnMeasureRect asks for 100,000 x 100,000
        std::size_t lines;  // shown; 0: fewer than the text has
        const char16_t* firstLineStart;
    };
    const Case cases[] = {
        {"one line of 5,000 M", WideString(5000, u'M'), false, 1, u"MMMM"},
        {"a balloon: a title line and a line of 200,000 characters", u"Title\r\n" + WideString(200000, u'x'),
         false, 2, u"Title"},
        {"5,000 lines", manyLines, false, 0, u"line"},
        {"a short text measured huge", u"Short", true, 1, u"Short"},
    };
    TForm form(nullptr);
    Application->SetMainForm(&form);
    auto* look = new TKivHint(&form);
    look->SetHintStyle(hsAuto);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the previous case's measuring handler does not carry over.
        look->OnMeasureRect = nullptr;
        if (c.measuredHuge)
            look->OnMeasureRect = [](TKivHint*, TRect& r, const WideString&) {
                r = Rect(0, 0, 100000, 100000);
            };
        // A fresh hint for each case, so no earlier cut text carries over.
        TZezaHint hint(nullptr);
        ASSERT_NO_THROW(hint.ActivateHintPos(c.text, TPoint{900, 500}, 0));
        EXPECT_TRUE(IsWindowVisible(hint.GetHandle()));
        TRect r;
        GetWindowRect(hint.GetHandle(), r);
        // The height may exceed MaxHintSide by 16, the balloon's pointer strip; the pixel limit
        // allows for the same strip.
        EXPECT_LE(r.Width(), MaxHintSide);
        EXPECT_LE(r.Height(), MaxHintSide + 16);
        EXPECT_LE(static_cast<long long>(r.Width()) * r.Height(), MaxHintBodyPixels + 16LL * r.Width());
        const auto shown = HintLines(hint.GetDisplayedText());
        ASSERT_FALSE(shown.empty());
        // Only the first 4 characters are compared, since the cut line ends sooner than the full
        // text would.
        EXPECT_EQ(shown[0].substr(0, 4), WideString(c.firstLineStart).substr(0, 4));
        if (c.lines) {
            EXPECT_EQ(shown.size(), c.lines);
        } else {
            EXPECT_LT(shown.size(), HintLines(c.text).size());
        }
        // Whatever was cut ends in "…"; a text that fits is shown as it is.
        if (c.measuredHuge) {
            EXPECT_EQ(hint.GetDisplayedText(), c.text);
        } else {
            EXPECT_EQ(shown.back().back(), u'\u2026');
        }
        // The cut text is as wide as the window allows, not far narrower.
        EXPECT_GT(r.Width(), c.lines == 0 ? 0 : MaxHintSide / 2);
    }
    look->OnMeasureRect = nullptr;
}

// A 500 ms timed show is still visible at 499 ms and hidden at 500 ms, with OnHide called once. A
// key pressed during the show hides the hint and still reaches the focused edit; the 'A' key types
// "a".
TEST_F(KivHintTest, TimedShowEndsAtItsTimeOrAtAKeyThatStillArrives) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 100, 22);
    form.Show();
    edit->SetFocus();
    TestInput::Pump();

    TZezaHint hint(nullptr);
    int hidden = 0;
    hint.OnHide = [&](TObject*) { ++hidden; };
    const TPoint at = edit->ClientToScreen(TPoint{5, 5});
    hint.ActivateHintPos(u"Timed", at, 500);
    TestInput::Pump();
    EXPECT_TRUE(hint.GetTimedShowRunning());
    TestInput::AdvanceTime(499);
    EXPECT_TRUE(IsWindowVisible(hint.GetHandle()));
    TestInput::AdvanceTime(1);
    EXPECT_FALSE(IsWindowVisible(hint.GetHandle()));
    EXPECT_EQ(hidden, 1);
    TestInput::AdvanceTime(1000);
    EXPECT_EQ(hidden, 1);  // once per show

    // Second show, ended at 100 ms by a key press rather than by the clock.
    hint.ActivateHintPos(u"Timed", at, 500);
    TestInput::Pump();
    TestInput::AdvanceTime(100);
    TestInput::KeyPress('A');
    EXPECT_FALSE(IsWindowVisible(hint.GetHandle()));
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(edit->GetText(), u"a");  // the key still reached the edit
    EXPECT_FALSE(hint.GetTimedShowRunning());

    // A new show ends the running one without hiding; CancelHint ends it too.
    hint.ActivateHintPos(u"Timed", at, 500);
    TestInput::Pump();
    // CancelHint also counts as a hide and stops the timer, so a later AdvanceTime calls OnHide no
    // more.
    hint.CancelHint();
    EXPECT_EQ(hidden, 3);
    EXPECT_FALSE(hint.GetTimedShowRunning());
    TestInput::AdvanceTime(1000);
    EXPECT_EQ(hidden, 3);
}

}  // namespace
}  // namespace kiv
