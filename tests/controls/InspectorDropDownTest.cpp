// The inspector's drop-down list: a tool window on the desktop that never
// takes the focus yet draws as focused, hot tracking and clicks, colour
// swatches and their frames, and where entry texts go.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "controls/Inspector.h"
#include "controls/InspectorDropDown.h"
#include "platform/controls/Edit.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ColorTables.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// The list's frame is one pixel on every side.
constexpr int kDropDownBorder = 1;
// The list is placed in screen coordinates at (400, 300) and is 150 wide. Its height is itemHeight
// * rows + 2 * kDropDownBorder, so two rows of 13 give 28.
constexpr int kDropDownLeft = 400, kDropDownTop = 300, kDropDownWidth = 150;

// The edit on the form holds the focus, and the popup list is parented to it. The list's OnClick
// records the selected index at each click, so Clicks shows both how many clicks were reported and
// which entry each one chose.
class InspectorDropDownTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Edit = new TEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 120, 21);
        Form->Show();
        // The edit takes the focus before the list exists, so each test can check that the list
        // never takes it away.
        Edit->SetFocus();
        // The list is owned by Form and also held by List. TearDown resets List before Form, so
        // the list is gone before its owner is destroyed.
        List = std::make_unique<TPopupListBox>(Form.get());
        List->SetParent(Edit);
        List->OnClick = [this](TObject*) { Clicks.push_back(List->GetItemIndex()); };
        TestInput::Pump();
    }
    void TearDown() override {
        List.reset();
        Form.reset();
        WindowsTest::TearDown();
    }
    // Fills the list and shows it as the inspector does: placed in screen
    // coordinates and shown without activation, `rows` entries high.
    void Show(std::initializer_list<const char16_t*> entries, int itemHeight, int rows) {
        List->GetItems()->Clear();
        for (const char16_t* e : entries) List->GetItems()->Add(e);
        List->SetItemHeight(itemHeight);
        // SWP_NOACTIVATE keeps the form active while HWND_TOP and SWP_SHOWWINDOW bring the list
        // up. This is the way the list is shown without taking activation.
        SetWindowPos(List->GetHandle(), HWND_TOP, kDropDownLeft, kDropDownTop, kDropDownWidth,
                     itemHeight * rows + 2 * kDropDownBorder, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        TestInput::Pump();
    }
    HWND Wnd() { return List->GetHandle(); }
    // A rendered pixel of the list, in client coordinates.
    std::uint32_t Pixel(int x, int y) {
        // Pending messages are pumped first so the list has painted. The border is added because
        // RenderedPixel is read in window coordinates while callers pass client coordinates.
        TestInput::Pump();
        return RenderedPixel(Wnd(), x + kDropDownBorder, y + kDropDownBorder);
    }
    // Returns the vertical middle of entry `index`. With an item height of 13, entry 2 gives y = 2
    // * 13 + 6 = 32, and x defaults to 40.
    TPoint EntryPoint(int index, int x = 40) const {
        const int h = List->GetItemHeight();
        return TPoint{x, index * h + h / 2};
    }
    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    std::unique_ptr<TPopupListBox> List;
    std::vector<int> Clicks;
};

// The box around the pixels of `rect` (client coordinates) that differ from
// `background`; nothing when all match.
std::optional<TRect> DropDownInkBox(HWND wnd, const TRect& rect, std::uint32_t background) {
    std::optional<TRect> box;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        for (int x = rect.Left; x < rect.Right; ++x) {
            if (RenderedPixel(wnd, x + kDropDownBorder, y + kDropDownBorder) == background) continue;
            // The first differing pixel seeds a 1x1 box, and each later one widens it. Right and
            // Bottom are exclusive, so a single pixel at (3, 4) yields {3, 4, 4, 5}.
            if (!box) box = TRect{x, y, x + 1, y + 1};
            box->Left = std::min(box->Left, x);
            box->Top = std::min(box->Top, y);
            box->Right = std::max(box->Right, x + 1);
            box->Bottom = std::max(box->Bottom, y + 1);
        }
    }
    return box;
}

// The ink of `text` drawn on white at (x, y) with the list's font.
TRect DropDownReferenceInk(TFont* font, const WideString& text, int x, int y, int width, int height) {
    TBitmap bmp;
    bmp.SetSize(width, height);
    TCanvas* c = bmp.Canvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, width, height));
    c->SetFont(font);
    c->GetFont()->SetColor(clBlack);
    // With a clear brush TextOut paints only the glyphs, so the only non-white pixels are ink.
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(x, y, text);
    // The box starts inverted (Left = width, Right = 0), so the first ink pixel sets all four
    // edges. With no ink it stays inverted.
    TRect box{width, height, 0, 0};
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            if (c->GetPixel(px, py) == clWhite) continue;
            box.Left = std::min(box.Left, px);
            box.Top = std::min(box.Top, py);
            box.Right = std::max(box.Right, px + 1);
            box.Bottom = std::max(box.Bottom, py + 1);
        }
    }
    return box;
}

// ---- The window ----

TEST_F(InspectorDropDownTest, AToolWindowOnTheDesktopThatLeavesTheFocusInTheEdit) {
    Show({u"False", u"True"}, 13, 2);
    // The list is parented to the edit through the control, yet its window hangs off the desktop.
    EXPECT_EQ(GetAncestor(Wnd(), GA_PARENT), GetDesktopWindow());
    // The extended style must be exactly these two flags and nothing else.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(Wnd(), GWL_EXSTYLE)), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    EXPECT_NE(GetWindowLong(Wnd(), GWL_STYLE) & WS_BORDER, 0);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(GetClassName(Wnd()), wc));
    EXPECT_EQ(wc.style, CS_SAVEBITS);
    EXPECT_EQ(List->GetStyle(), lbOwnerDrawFixed);
    EXPECT_TRUE(List->GetIntegralHeight());
    EXPECT_TRUE(List->GetVisible());
    // Placed in screen coordinates, as shown.
    TRect r;
    GetWindowRect(Wnd(), r);
    // The window rectangle is 150 wide and 2 * 13 + 2 = 28 high, with the one-pixel frame
    // included.
    EXPECT_EQ(r, Bounds(kDropDownLeft, kDropDownTop, kDropDownWidth, 2 * 13 + 2));

    // Neither a click nor tracking takes the focus or the activation.
    TestInput::MouseMove(Wnd(), EntryPoint(1));
    TestInput::Click(Wnd(), EntryPoint(1));
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(GetActiveWindow(), Form->GetHandle());

    // Hiding the window directly, without going through the control, must still be reflected in
    // the control's Visible.
    SetWindowPos(Wnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_FALSE(List->GetVisible());
    EXPECT_FALSE(IsWindowVisible(Wnd()));
}

TEST_F(InspectorDropDownTest, BoundsGivenBeforeTheWindowExistsAreScreenCoordinates) {
    // Placed and shown through the control, as an owner may do the first time.
    List->GetItems()->Add(u"False");
    List->GetItems()->Add(u"True");
    // No window handle exists yet, so the bounds given through SetBounds must become screen
    // coordinates once the window is created.
    ASSERT_FALSE(List->HandleAllocated());
    List->SetBounds(kDropDownLeft, kDropDownTop, kDropDownWidth, 2 * 13 + 2);
    List->SetVisible(true);
    TestInput::Pump();
    TRect r;
    GetWindowRect(Wnd(), r);
    EXPECT_EQ(r, Bounds(kDropDownLeft, kDropDownTop, kDropDownWidth, 2 * 13 + 2));
    EXPECT_TRUE(IsWindowVisible(Wnd()));
    EXPECT_TRUE(Edit->Focused());
    List->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(Wnd()));
}

TEST_F(InspectorDropDownTest, TheEntryAtTheCaretDrawsFocusedWithoutTheFocus) {
    // With nothing chosen, the first entry holds the caret of a list that
    // was told of the focus: it is drawn highlighted while the edit keeps
    // the real focus.
    Show({u"One", u"Two", u"Three"}, 13, 3);
    // No entry is chosen. Row 0 (y 0..12) is still painted in the highlight colour, while row 1 at
    // y = 13 + 6 stays white.
    ASSERT_EQ(List->GetItemIndex(), -1);
    EXPECT_EQ(Pixel(100, 6), ColorToPixel(clHighlight));
    EXPECT_EQ(Pixel(100, 13 + 6), ColorToPixel(clWhite));
    // Selecting entry 2 moves the highlight to y 26..38 and returns row 0 to white. The edit still
    // has the focus.
    List->SetItemIndex(2);
    EXPECT_EQ(Pixel(100, 2 * 13 + 6), ColorToPixel(clHighlight));
    EXPECT_EQ(Pixel(100, 6), ColorToPixel(clWhite));
    EXPECT_TRUE(Edit->Focused());
}

// ---- Tracking and clicks ----

TEST_F(InspectorDropDownTest, ThePointerMovesTheSelectionAndAClickChoosesWhatItIsOver) {
    // Five rows of room, three entries: the space below them is no entry.
    Show({u"clRed", u"clGreen", u"clBlue"}, 13, 5);
    struct Step {
        const char* Name;
        TPoint At;
        int Selected;
    };
    // The steps depend on their order, because empty space keeps whatever was selected before. y =
    // 3 * 13 = 39 is the first pixel row below entry 2, so the selection stays at 1.
    const Step steps[] = {
        {"over the third entry", EntryPoint(2), 2},
        {"over the first entry", EntryPoint(0), 0},
        {"below the last entry keeps it", EntryPoint(4), 0},
        {"over the second entry", EntryPoint(1, 3), 1},
        {"just below the entries keeps it", TPoint{40, 3 * 13}, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        TestInput::MouseMove(Wnd(), s.At);
        EXPECT_EQ(List->GetItemIndex(), s.Selected);
    }
    EXPECT_TRUE(Clicks.empty());
    // Tracking already selected the entry under the pointer; the click still
    // tells of it, once.
    TestInput::Click(Wnd(), EntryPoint(1));
    EXPECT_EQ(Clicks, std::vector<int>{1});
    // Time is advanced between clicks so that two clicks are not taken as a double click.
    TestInput::AdvanceTime(1000);
    TestInput::Click(Wnd(), EntryPoint(2));
    EXPECT_EQ(Clicks, (std::vector<int>{1, 2}));
    // A click below the entries chooses nothing.
    TestInput::AdvanceTime(1000);
    // A click at y 58, below the three entries, adds nothing to Clicks.
    TestInput::Click(Wnd(), EntryPoint(4));
    EXPECT_EQ(Clicks, (std::vector<int>{1, 2}));
}

// ---- Colour swatches ----

TEST_F(InspectorDropDownTest, EntryTextsTurnIntoColours) {
    struct Case {
        const char16_t* Text;
        TColor Expected;
    };
    // Names match regardless of case ("CLAQUA"). Decimal and $-prefixed hex texts are read as
    // numbers, so "255" gives 0x0000FF. Empty text, a partly numeric text and an unknown name all
    // fall back to clWhite.
    const Case cases[] = {
        {u"clRed", clRed},          {u"CLAQUA", clAqua},    {u"clWindow", clWindow},
        {u"536870912", clDefault},  {u"$00FF00", 0x00FF00}, {u"255", 0x0000FF},
        {u"not a colour", clWhite}, {u"", clWhite},         {u"12abc", clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Text));
        EXPECT_EQ(TPopupListBox::EntryColor(c.Text), c.Expected);
    }
}

TEST_F(InspectorDropDownTest, EachEntryShowsItsSwatchInABlackFrame) {
    List->ColorMode = true;
    const int h = 18;
    // The rows are 18 high, so row i starts at y = 18 * i. Entry 4 is selected so that its fill,
    // checked below, is the highlight colour.
    Show({u"clRed", u"536870912", u"no such colour", u"clBtnFace", u"$FF0000"}, h, 5);
    List->SetItemIndex(4);
    struct Case {
        int Index;
        TColor Swatch;
    };
    // $20000000 is drawn black; a text that is no colour white.
    const Case cases[] = {{0, clRed}, {1, clBlack}, {2, clWhite}, {3, clBtnFace}, {4, clBlue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        const int top = c.Index * h;
        // The swatch: (1, top + 1) .. (h - 1, top + h - 1), framed.
        EXPECT_EQ(Pixel(h / 2, top + h / 2), ColorToPixel(c.Swatch));
        EXPECT_EQ(Pixel(2, top + 2), ColorToPixel(c.Swatch));
        for (const TPoint frame :
             {TPoint{1, top + 1}, TPoint{h - 2, top + h - 2}, TPoint{1, top + h / 2}, TPoint{h / 2, top + 1}})
            EXPECT_EQ(Pixel(frame.X, frame.Y), ColorToPixel(clBlack)) << frame.X << "," << frame.Y;
        // Right of the swatch, the entry's own fill.
        EXPECT_EQ(Pixel(h + 1, top + h / 2), ColorToPixel(c.Index == 4 ? clHighlight : clWhite));
    }
}

TEST_F(InspectorDropDownTest, OnADarkListTheFrameIsWhiteWhenSelectedElseTheBackground) {
    struct Case {
        const char* Name;
        TColor Background;
        TColor Selected, Other;
    };
    // On white and on button face both frames are black. On navy and on grey 192 the selected
    // entry's frame is white, and the unselected entry's frame takes the background colour, so it
    // does not show.
    const Case cases[] = {
        {"white", clWhite, clBlack, clBlack},
        {"button face (212)", clBtnFace, clBlack, clBlack},
        {"navy", clNavy, clWhite, clNavy},
        {"grey 192 is not light", TColor(0xC0C0C0), clWhite, TColor(0xC0C0C0)},
    };
    List->ColorMode = true;
    const int h = 18;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        List->SetColor(c.Background);
        Show({u"clLime", u"clLime"}, h, 2);
        List->SetItemIndex(0);
        // (1, 1) is the frame corner of selected entry 0 and (1, h + 1) the frame corner of entry
        // 1. (9, 27) lies inside entry 1's swatch, which stays lime whatever the frame colour.
        EXPECT_EQ(Pixel(1, 1), ColorToPixel(c.Selected));
        EXPECT_EQ(Pixel(1, h + 1), ColorToPixel(c.Other));
        EXPECT_EQ(Pixel(h / 2, h + h / 2), ColorToPixel(clLime));
    }
}

// ---- Where the text goes ----

TEST_F(InspectorDropDownTest, TextsStartBesideTheSwatchOrTwoPixelsInAndAreCentred) {
    struct Case {
        const char* Name;
        bool ColorMode;
        int ItemHeight;
        int TextLeft;  // where the text is drawn, in entry coordinates
    };
    // A swatch of height 18 ends at x 17, so colour text starts at 22. Plain text starts at 2
    // whatever the row height.
    const Case cases[] = {
        {"colour entry: 5 right of the swatch", true, 18, 17 + 5},
        {"plain entry: 2 in", false, 13, 2},
        {"plain entry in a tall row", false, 20, 2},
    };
    const WideString text = u"HIJ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        List->ColorMode = c.ColorMode;
        Show({u"clYellow", text.c_str()}, c.ItemHeight, 2);
        List->SetItemIndex(0);
        // Entry 1 is measured because entry 0 is selected and has a highlight fill, while entry 1
        // is unselected on white.
        const int top = c.ItemHeight;  // entry 1, not selected
        const TRect entry = Rect(0, top, kDropDownWidth - 2 * kDropDownBorder, top + c.ItemHeight);
        // In colour mode the search area starts at x = ItemHeight, so the swatch's ink is not
        // counted.
        const TRect textArea = Rect(c.ColorMode ? c.ItemHeight : 0, entry.Top, entry.Right, entry.Bottom);
        const auto ink = DropDownInkBox(Wnd(), textArea, ColorToPixel(clWhite));
        ASSERT_TRUE(ink.has_value());
        TImageCanvas measure(1, 1);
        measure.SetFont(List->GetFont());
        // The text is centred vertically with integer division. A 20-high row and a 13-high text,
        // for example, give y = 3.
        const int y = (c.ItemHeight - measure.TextHeight(text)) / 2;
        // The same text is drawn with the same font on a 100-wide white bitmap at the expected
        // position. Comparing ink boxes checks the placement without fixed font metrics.
        const TRect expected = DropDownReferenceInk(List->GetFont(), text, c.TextLeft, y, 100, c.ItemHeight);
        EXPECT_EQ(ink->Left, expected.Left);
        EXPECT_EQ(ink->Right, expected.Right);
        EXPECT_EQ(ink->Top - top, expected.Top);
        EXPECT_EQ(ink->Bottom - top, expected.Bottom);
        // Black on white: the darkest pixel of the ink is (near) black.
        std::uint32_t darkest = 0xFF;
        for (int y = ink->Top; y < ink->Bottom; ++y) {
            for (int x = ink->Left; x < ink->Right; ++x) {
                const std::uint32_t p = Pixel(x, y);
                darkest = std::min(darkest, std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}));
            }
        }
        EXPECT_LE(darkest, 0x10u);
    }
}

TEST_F(InspectorDropDownTest, TheInspectorsOwnerDrawsAPictureBeforeEachEnumerationEntry) {
    // The inspector is owned by Form and freed with it.
    auto* inspector = new TInspector(Form.get());
    TProp prop(Variant(u"alLeft"), {dtEnum}, nullptr, Variant(), nullptr, Variant(u"alLeft"), ssOpen);
    struct Raised {
        TObject* Sender;
        WideString PropName;
        TProp* P;
        int Index;
        bool Focused;
        TRect Rect;
    };
    std::vector<Raised> raised;
    const auto handler = [&](TObject* Sender, TCanvas* Canvas, const WideString& PropName, TProp* P,
                             int Index, bool Focused, TRect& R, int& DrawWidth) {
        // The handler records its arguments and fills a red block 10 wide, inset by 1 at the left
        // and 2 at top and bottom. It reports a DrawWidth of 12, so the text moves to 12 + 2 = 14.
        raised.push_back({Sender, PropName, P, Index, Focused, R});
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clRed);
        Canvas->FillRect(Rect(R.Left + 1, R.Top + 2, R.Left + 11, R.Bottom - 2));
        DrawWidth = 12;
    };
    struct Case {
        const char* Name;
        bool WithInspector, WithProp, WithHandler;
        int TextLeft;
    };
    // The handler is asked only when the list has an owner inspector, a row and a handler. If any
    // one is missing, the text stays 2 pixels in.
    const Case cases[] = {
        {"the owner draws and the text moves right", true, true, true, 12 + 2},
        {"no handler: text 2 in", true, true, false, 2},
        {"no row: the handler is not asked", true, false, true, 2},
        {"no inspector", false, true, true, 2},
    };
    const WideString text = u"HIJ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        raised.clear();
        inspector->OnDrawItem = c.WithHandler ? TDrawEnumItemEvent(handler) : TDrawEnumItemEvent();
        List->OwnerInspector = c.WithInspector ? inspector : nullptr;
        List->Prop = c.WithProp ? &prop : nullptr;
        List->PropName = u"Align";
        Show({u"alLeft", text.c_str()}, 16, 2);
        List->SetItemIndex(0);
        TestInput::Pump();
        const bool asked = c.WithInspector && c.WithProp && c.WithHandler;
        if (asked) {
            ASSERT_FALSE(raised.empty());
            for (const Raised& r : raised) {
                EXPECT_EQ(r.Sender, inspector);
                EXPECT_EQ(r.PropName, u"Align");
                EXPECT_EQ(r.P, &prop);
                // Only entry 0, the selected entry, is reported as focused.
                EXPECT_EQ(r.Focused, r.Index == 0);
                // Each call gets the whole entry: 148 wide (150 minus both borders) and 16 high at
                // y = 16 * Index.
                EXPECT_EQ(r.Rect,
                          Rect(0, r.Index * 16, kDropDownWidth - 2 * kDropDownBorder, (r.Index + 1) * 16));
            }
            // Entry 1's red block covers x 1..10 and y 18..29, so (5, 24) is red. Without a
            // handler the same point is white.
            EXPECT_EQ(Pixel(5, 16 + 8), ColorToPixel(clRed));
            EXPECT_EQ(Pixel(5, 8), ColorToPixel(clRed));
        } else {
            EXPECT_TRUE(raised.empty());
            EXPECT_EQ(Pixel(5, 16 + 8), ColorToPixel(clWhite));
        }
        // Entry 1 is not selected: its text on white, right of any picture.
        const auto ink =
            DropDownInkBox(Wnd(), Rect(c.TextLeft - 2, 16, kDropDownWidth - 2, 32), ColorToPixel(clWhite));
        // The ink search starts at TextLeft - 2. For TextLeft 14 that is x 12, just past the red
        // block that ends at x 11. Only the left and top edges are compared with the reference.
        ASSERT_TRUE(ink.has_value());
        TImageCanvas measure(1, 1);
        measure.SetFont(List->GetFont());
        const int y = (16 - measure.TextHeight(text)) / 2;
        const TRect expected = DropDownReferenceInk(List->GetFont(), text, c.TextLeft, y, 100, 16);
        EXPECT_EQ(ink->Left, expected.Left);
        EXPECT_EQ(ink->Top - 16, expected.Top);
    }
}

}  // namespace
}  // namespace kiv
