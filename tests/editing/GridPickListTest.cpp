// The grid's own cell buttons with kgoAlwaysShowButton, without an editor:
// their pixels, the spin steps and their repeat while a half is held, the
// pick list a combo button drops (height, placement, keys, the mouse), the
// calendar of a date button and OnButtonClick of a button cell.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editing/InplaceEditorList.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/editing/PickListRows.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Log = std::vector<std::string>;

// Each case builds its own fixture, so every test starts on an 8 x 6 Excel-style grid of 500 x 300
// inside a 600 x 400 form, with the keyboard on the grid and an empty log. Tests then compare log
// with an expected Log, so the exact order and count of OnButtonClick and OnMouseUp calls are
// checked, not only that they happened.
class GridPickListTest : public test::GridTest<> {
protected:
    // The grid sits on a form, so it has a window of its own. That lets the tests send clicks,
    // keys and wheel notches to its handle.
    GridPickListTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // kgoAlwaysShowButton draws cell buttons without an editor, while kgoAlwaysShowEditor stays
    // off. Several tests rely on this when they check that a button press leaves GetEditorMode
    // false. kgoEditing is included so read-only is the only thing that blocks a step or a button.
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(8);
        grid->SetCols(6);
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Include(kgoAlwaysShowButton).Exclude(kgoAlwaysShowEditor));
    }
    void SetUp() override {
        GridTest::SetUp();
        // The keyboard is put on the grid and messages are pumped before any test runs. The key
        // tests press keys without focusing anything first.
        grid->SetFocus();
        TestInput::Pump();
        // A button press shows up in log as "ButtonClick(row,col)", for example
        // "ButtonClick(3,2)".
        grid->OnButtonClick = [this](TObject*, int r, int c) { record("ButtonClick", r, c); };
        // Only the word "MouseUp" is logged, with no position. An empty log after a button release
        // therefore shows that the grid kept that release from OnMouseUp.
        grid->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("MouseUp"); };
    }
    // Builds the text "Name(Row,Col)". For example, record("SetText", 4, 1) gives "SetText(4,1)",
    // which is the form the expected Logs are written in.
    void record(const char* Name, int Row, int Col) {
        log.push_back(std::string(Name) + "(" + std::to_string(Row) + "," + std::to_string(Col) + ")");
    }
    // Turns a cell into a combo with the given items, a drop-down count (7 unless told otherwise)
    // and a text. It returns the cell so a test can check its text after the list closes.
    TCellInfo* combo(int Row, int Col, const WideString& Text, std::initializer_list<const char16_t*> Items,
                     int DropDownCount = 7) {
        TCellInfo* cell = grid->Cells(Row, Col);
        cell->SetCellType(ctCombo);
        TStringList items;
        for (const char16_t* item : Items) items.Add(item);
        cell->SetItems(&items);
        cell->SetDropDownCount(DropDownCount);
        cell->SetText(Text);
        return cell;
    }
    // The middle of a cell's button, and of a spin cell's halves.
    TPoint buttonPoint(int Row, int Col) {
        // Integer middle of the button rectangle. A face of (85, 1, 99, 19) gives (92, 10).
        const TRect b = grid->CellButtonRect(grid->CellRect(Row, Col));
        return Point((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    }
    TPoint spinPoint(int Row, int Col, bool Up) {
        // Aims 2 pixels inside the outer edge of the chosen half, away from the split. A strip of
        // (83, 1, 100, 20) gives (91, 3) for up and (91, 18) for down.
        const TRect b = grid->CellSpinButtonRect(grid->CellRect(Row, Col));
        return Point((b.Left + b.Right) / 2, Up ? b.Top + 2 : b.Bottom - 2);
    }
    // Every check of the dropped list goes through GetPickList(-1, -1), the same call the tests
    // below use directly.
    TPopupEditListbox* list() { return grid->GetPickList(-1, -1); }
    HWND gridWnd() { return grid->GetHandle(); }
    Log log;
};

// ---- Painting ----

// A 100 x 20 cell on white: the button's face is (85, 1, 99, 19); the
// column at 84 and the one at 99 stay white.
TEST_F(GridPickListTest, PaintButtonFaceFrameGlyphAndDots) {
    // One pixel to read and the colour it must have.
    struct Probe {
        int x, y;
        TColor colour;
    };
    struct Case {
        const char* name;
        TEditStyle style;
        bool pressed;
        std::vector<Probe> probes;
    };
    // The button colours are turned into RGB values so they compare directly with what GetPixel
    // returns. "light" is clSilver, not a system colour.
    const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clSilver), dark = ColorToRGB(clBtnShadow);
    // clang-format off
    const Case cases[] = {
        {"ellipsis raised", esEllipsis, false,
         {{85, 5, light}, {90, 1, light}, {98, 5, dark}, {90, 18, dark}, {86, 3, face}, {84, 5, clWhite},
          {99, 5, clWhite}, {91, 9, clBlack}, {92, 10, clBlack}, {87, 9, clBlack}, {95, 10, clBlack},
          {90, 9, face}, {93, 9, face}}},
        {"ellipsis pressed", esEllipsis, true,
         {{85, 5, dark}, {98, 5, light}, {92, 10, clBlack}, {93, 11, clBlack}, {91, 9, face}}},
        // The glyph's top row runs 89..95 at y 9, its tip at (92, 12).
        {"pick list raised", esPickList, false,
         {{85, 5, light}, {98, 5, dark}, {89, 9, clBlack}, {95, 9, clBlack}, {92, 12, clBlack},
          {88, 9, face}, {89, 12, face}}},
        {"pick list pressed", esPickList, true,
         {{85, 5, dark}, {90, 10, clBlack}, {93, 13, clBlack}, {89, 9, face}}},
        {"simple: the face only", esSimple, false, {{85, 5, light}, {91, 9, face}, {92, 12, face}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh white canvas for each case keeps pixels from the earlier case out of the checks.
        // It also lets the columns just outside the face (84 and 99) be checked for white.
        TImageCanvas canvas(100, 20, clWhite);
        // The button is painted for the whole 100 x 20 rectangle, and the face lands at its right
        // end as the comment above the test gives.
        grid->PaintButton(&canvas, Rect(0, 0, 100, 20), c.style, c.pressed);
        // The failure message names the pixel, because a single case checks up to 13 of them.
        for (const Probe& p : c.probes)
            EXPECT_EQ(canvas.GetPixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
}

// The strip (83, 1, 100, 20) splits at row 10: faces (84, 1, 99, 9) and
// (84, 10, 99, 18), arrows around (91, 5) and (91, 14); row 19 is left alone.
TEST_F(GridPickListTest, PaintSpinButtonTwoHalvesWithArrows) {
    const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clSilver), dark = ColorToRGB(clBtnShadow);
    struct Case {
        const char* name;
        bool up, down;
        TColor upperLeft, lowerLeft;
    };
    const Case cases[] = {
        {"raised", false, false, light, light},
        {"upper pressed", true, false, dark, light},
        {"lower pressed", false, true, light, dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImageCanvas canvas(100, 20, clWhite);
        grid->PaintSpinButton(&canvas, Rect(0, 0, 100, 20), c.up, c.down);
        // (84, 4) lies on the left edge of the upper half and (84, 13) on that of the lower half.
        // Each edge turns dark only when its own half is pressed, as the cases list.
        EXPECT_EQ(canvas.GetPixel(84, 4), c.upperLeft);
        EXPECT_EQ(canvas.GetPixel(84, 13), c.lowerLeft);
        EXPECT_EQ(canvas.GetPixel(86, 2), face);
        // The up arrow's tip is at row 4 with face at row 3 above it. The down arrow's tip is at
        // row 15 with face at row 16 below it, so each arrow points away from the split.
        EXPECT_EQ(canvas.GetPixel(91, 4), clBlack) << "the up arrow's tip";
        EXPECT_EQ(canvas.GetPixel(91, 5), clBlack);
        EXPECT_EQ(canvas.GetPixel(91, 3), face);
        EXPECT_EQ(canvas.GetPixel(91, 15), clBlack) << "the down arrow's tip";
        EXPECT_EQ(canvas.GetPixel(91, 16), face);
        // Row 19 and column 82 lie outside the painted strip, so they must keep the canvas white.
        EXPECT_EQ(canvas.GetPixel(90, 19), clWhite);
        EXPECT_EQ(canvas.GetPixel(82, 5), clWhite);
    }
}

// ---- Spin steps ----

TEST_F(GridPickListTest, SpinStepsByValueType) {
    struct Case {
        const char* name;
        const char16_t* text;
        TValueType type;
        Extended increment;
        bool up;
        const char16_t* expected;
    };
    // A step goes by the value type. Non-numeric text counts as 0. Integers round the half to
    // even: 3 + 0.5 = 3.5 gives 4, and 2 + 0.5 = 2.5 gives 2. Floats keep the fraction, and 1.5 +
    // 0.5 shows as "2".
    const Case cases[] = {
        {"7 - 1", u"7", vtInteger, 1, false, u"6"},
        {"1.5 + 0.5", u"1.5", vtFloat, 0.5, true, u"2"},
        {"not a number counts 0", u"abc", vtInteger, 1, true, u"1"},
        {"integer halves to even, up", u"3", vtInteger, 0.5, true, u"4"},
        {"integer halves to even, stays", u"2", vtInteger, 0.5, true, u"2"},
        {"float keeps the half", u"3", vtFloat, 0.5, true, u"3.5"},
        {"word", u"10", vtWord, 5, false, u"5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same cell serves every case, so type, increment and text are all set again each
        // time, text last.
        TCellInfo* cell = grid->Cells(3, 3);
        cell->SetValueType(c.type);
        cell->SetIncrement(c.increment);
        cell->SetText(c.text);
        // The steps are called directly here; the buttons that call them are exercised in the next
        // test.
        if (c.up)
            grid->IncCellText(cell);
        else
            grid->DecCellText(cell);
        EXPECT_EQ(cell->GetText(), c.expected);
    }
}

TEST_F(GridPickListTest, AHeldSpinHalfStepsEvery100MsUntilTheRelease) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctSpinEdit);
    cell->SetValueType(vtInteger);
    cell->SetText(u"0");
    // Only the press is sent, so the half stays held while time is advanced by hand.
    TestInput::MouseDown(gridWnd(), spinPoint(2, 2, true));
    EXPECT_EQ(cell->GetText(), u"1") << "a step at once";
    EXPECT_TRUE(grid->GetSpinUpPressed());
    EXPECT_FALSE(grid->GetEditorMode()) << "the button works without an editor";
    // 99 ms gives no repeat and the 100th millisecond gives one. That pins the period at 100 ms
    // after the first step.
    TestInput::AdvanceTime(99);
    EXPECT_EQ(cell->GetText(), u"1");
    TestInput::AdvanceTime(1);
    EXPECT_EQ(cell->GetText(), u"2");
    // With the pointer moved off the button to (5, 5), 200 ms still brings two more steps, from 2
    // to 4. The repeat follows the press, not the pointer.
    TestInput::MouseMove(gridWnd(), Point(5, 5));
    TestInput::AdvanceTime(200);
    EXPECT_EQ(cell->GetText(), u"4") << "wherever the pointer goes";
    TestInput::MouseUp(gridWnd(), Point(5, 5));
    TestInput::AdvanceTime(500);
    EXPECT_EQ(cell->GetText(), u"4");
    // After the release, the timer is off and the half is no longer drawn pressed, so 500 more ms
    // add nothing.
    EXPECT_FALSE(grid->GetSpinTimer()->GetEnabled());
    EXPECT_FALSE(grid->GetSpinUpPressed());
    EXPECT_EQ(log, Log{}) << "the release of a button press fires no OnMouseUp";

    TestInput::AdvanceTime(600);
    // A click is a press and a quick release, so it gives only the immediate step: 4 goes down to
    // 3.
    TestInput::Click(gridWnd(), spinPoint(2, 2, false));
    EXPECT_EQ(cell->GetText(), u"3") << "the lower half steps down";

    cell->SetReadOnly(true);
    TestInput::AdvanceTime(600);
    TestInput::Click(gridWnd(), spinPoint(2, 2, true));
    EXPECT_EQ(cell->GetText(), u"3") << "a cell that may not be edited does not step";
}

// ---- The pick list ----

TEST_F(GridPickListTest, ComboButtonDropsTheListUnderTheCell) {
    struct Case {
        const char* name;
        int items;
        int count;
        int rows;
    };
    // Rows shown are the smaller of item count and drop-down count, and a count of 0 is taken as
    // 7. For example, 3 items with a count of 7 show 3 rows, while 10 items with a count of 7 show
    // 7.
    const Case cases[] = {
        {"fewer items than the count", 3, 7, 3},
        {"more items than the count", 10, 7, 7},
        {"a count of 0 means 7", 10, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty combo and then sets the case's items and count, overriding the 7
        // that combo sets.
        TCellInfo* cell = combo(1, 1, u"", {});
        TStringList items;
        for (int i = 0; i < c.items; ++i) items.Add(std::u16string(u"item ").append(IntToStr(i)));
        cell->SetItems(&items);
        cell->SetDropDownCount(c.count);
        // "item 1" is at index 1, which is what the selection check expects.
        cell->SetText(u"item 1");
        TestInput::Click(gridWnd(), buttonPoint(1, 1));
        ASSERT_TRUE(grid->GetPickListOpen());
        TPopupEditListbox* pick = list();
        EXPECT_TRUE(IsWindowVisible(pick->GetHandle()));
        const int itemHeight = cell->GetColumn()->GetComboItemHeight();
        EXPECT_EQ(pick->GetItemHeight(), itemHeight);
        // Client height divided by item height gives the visible rows. For example, 7 rows of 13
        // pixels give a client height of 91.
        EXPECT_EQ(pick->GetClientHeight() / itemHeight, c.rows);
        // The outer height may exceed the rows by at most 4 pixels.
        EXPECT_LE(pick->GetHeight(), itemHeight * c.rows + 4);
        EXPECT_EQ(pick->GetItemIndex(), 1) << "the cell's text selected";
        const TRect cellRect = grid->CellRect(1, 1);
        // The list's top-left corner must meet the cell's bottom-left corner, turned into screen
        // coordinates.
        const TPoint below = grid->ClientToScreen(Point(cellRect.Left, cellRect.Bottom));
        TRect r;
        GetWindowRect(pick->GetHandle(), r);
        EXPECT_EQ(r.Left, below.X);
        EXPECT_EQ(r.Top, below.Y);
        EXPECT_EQ(GetFocus(), gridWnd()) << "the grid keeps the keyboard";
        EXPECT_EQ(log, Log{}) << "own items: no OnButtonClick, and no OnMouseUp";
        // CloseUp(false) shuts the list without taking its selection. It is closed before the next
        // case drops the list again.
        grid->CloseUp(false);
        EXPECT_FALSE(grid->GetPickListOpen());
        TestInput::AdvanceTime(600);
    }
}

// The application draws the grid's pick list items through OnDrawComboItem
// and sizes them through OnMeasureComboItem; without them the list draws
// its own rows, as high as the column's combo item height.
TEST_F(GridPickListTest, TheApplicationDrawsAndMeasuresTheItems) {
    enum class Events { None, Draw, DrawAndMeasure };
    struct Case {
        const char* name;
        Events events;
        TListBoxStyle style;
        std::vector<int> heights;
    };
    // Without handlers the list draws standard 13-pixel rows. With a draw handler it becomes fixed
    // owner-draw. A measure handler as well makes it variable, and the heights 12 + 6 * Index give
    // 12, 18 and 24.
    const Case cases[] = {
        {"the list draws", Events::None, lbStandard, {13, 13, 13}},
        {"the application draws", Events::Draw, lbOwnerDrawFixed, {13, 13, 13}},
        {"the application draws and measures", Events::DrawAndMeasure, lbOwnerDrawVariable, {12, 18, 24}},
    };
    const std::vector<TColor> colours = {clRed, clLime, clBlue};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> drawn;
        // drawn collects one entry per item the handler draws, in the form of the expected set
        // below.
        grid->OnDrawComboItem = c.events == Events::None ? nullptr : test::FillItems(colours, drawn);
        // The measure handler is cleared for every case because the grid carries over from one
        // case to the next.
        grid->OnMeasureComboItem = nullptr;
        if (c.events == Events::DrawAndMeasure)
            grid->OnMeasureComboItem = [](TWinControl*, int Index, int& Height) { Height = 12 + 6 * Index; };
        combo(1, 1, u"", {u"a", u"b", u"c"});
        TestInput::Click(gridWnd(), buttonPoint(1, 1));
        ASSERT_TRUE(grid->GetPickListOpen());
        // Pumping lets the list paint before its rows and colours are read.
        TestInput::Pump();
        EXPECT_EQ(list()->GetStyle(), c.style);
        test::ExpectRows(list(), c.heights, c.events == Events::None ? std::vector<TColor>{} : colours);
        if (c.events == Events::None)
            EXPECT_TRUE(drawn.empty());
        else
            EXPECT_EQ(drawn, (std::set<std::string>{"0 of 1,1", "1 of 1,1", "2 of 1,1"}));
        // Escape closes the list so the next case drops it afresh with its own handlers.
        TestInput::KeyPress(VK_ESCAPE);
        ASSERT_FALSE(grid->GetPickListOpen());
    }
}

// A grid used as a model only loads a cell's items without making windows;
// a list's first drop makes its window with the rows' height.
TEST_F(GridPickListTest, AListWithoutAWindowTakesItsRowsWhenItIsMade) {
    // A grid made with no owner works as a model. InitPopupList must fill the list's items without
    // throwing and without making a window handle.
    TKivGrid model(nullptr);
    TCellInfo* cell = model.Cells(1, 1);
    cell->SetCellType(ctCombo);
    TStringList items;
    items.Add(u"a");
    items.Add(u"b");
    cell->SetItems(&items);
    ASSERT_NO_THROW(model.InitPopupList(1, 1));
    EXPECT_EQ(model.GetPickList(-1, -1)->GetCount(), 2);
    EXPECT_FALSE(model.GetPickList(-1, -1)->HandleAllocated());

    // A new grid is built, so its pick list has never been dropped and has no window yet.
    freshGrid();
    combo(1, 1, u"", {u"a", u"b"});
    ASSERT_FALSE(grid->GetPickList(-1, -1)->HandleAllocated()) << "a fresh list";
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    ASSERT_TRUE(grid->GetPickListOpen());
    TestInput::Pump();
    // The rows take the 13-pixel height only once the first drop makes the window.
    test::ExpectRows(list(), {13, 13}, {});
}

TEST_F(GridPickListTest, NearTheScreenBottomTheListOpensAbove) {
    // The form is placed 240 pixels from the screen's bottom, and a 150-pixel row 0 pushes cell
    // (1, 1) down toward that edge.
    form->SetBounds(0, Screen->GetHeight() - 240, 600, 240);
    grid->SetRowHeight(0, 150);
    TestInput::Pump();
    combo(1, 1, u"", {u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    const TRect cellRect = grid->CellRect(1, 1);
    const TPoint top = grid->ClientToScreen(Point(cellRect.Left, cellRect.Top));
    // Precondition: the cell's bottom plus 7 rows of 13 pixels and 4 more would pass the screen's
    // bottom. Without that, the list would fit below and the test would prove nothing.
    ASSERT_GT(top.Y + cellRect.Height() + 7 * 13 + 4, Screen->GetHeight()) << "the cell must lie low enough";
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    ASSERT_TRUE(grid->GetPickListOpen());
    TRect r;
    GetWindowRect(list()->GetHandle(), r);
    // The list's bottom edge meets the cell's top edge, so the list sits directly above the cell.
    EXPECT_EQ(r.Bottom, top.Y);
}

TEST_F(GridPickListTest, AReleaseOffTheButtonOpensNothing) {
    // The press lands on the button but the release comes at (5, 5), so no list drops. Dropping
    // needs the release on the button as well.
    combo(1, 1, u"a", {u"a", u"b"});
    TestInput::MouseDown(gridWnd(), buttonPoint(1, 1));
    TestInput::MouseUp(gridWnd(), Point(5, 5));
    EXPECT_FALSE(grid->GetPickListOpen());
}

// Items given by the column rather than the cell both fill the list and fire OnButtonClick. The
// combo with its own items in the drop test logs nothing.
TEST_F(GridPickListTest, AComboWithTheColumnsItemsAlsoFiresOnButtonClick) {
    TStringList items;
    items.Add(u"x");
    items.Add(u"y");
    grid->GetColumns(1)->SetItems(&items);
    grid->Cells(1, 1)->SetCellType(ctCombo);
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    EXPECT_TRUE(grid->GetPickListOpen());
    EXPECT_EQ(list()->GetCount(), 2);
    EXPECT_EQ(log, Log{"ButtonClick(1,1)"});
}

// The cell's text "b" selects index 1, so the first Down moves to "c".
TEST_F(GridPickListTest, KeysOnTheGridsList) {
    TCellInfo* cell = combo(1, 1, u"b", {u"a", u"b", u"c"});
    grid->SetFocusCell(1, 1);
    TestInput::Pump();

    TestInput::KeyPress(VK_DOWN, ssAlt);
    ASSERT_TRUE(grid->GetPickListOpen()) << "Alt+Down drops";
    // While the list is open, Down and Up write the item into the cell at once and stop at either
    // end. The grid's row stays 1.
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(cell->GetText(), u"c") << "Down steps without closing";
    EXPECT_TRUE(grid->GetPickListOpen());
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(cell->GetText(), u"c") << "the last item stays";
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(cell->GetText(), u"a");
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(cell->GetText(), u"a") << "the first item stays";
    EXPECT_EQ(grid->GetRealRow(), 1);

    // SetItemIndex changes only the list, and Alt+Up then accepts it into the cell.
    list()->SetItemIndex(2);
    TestInput::KeyPress(VK_UP, ssAlt);
    EXPECT_FALSE(grid->GetPickListOpen()) << "Alt+Up accepts";
    EXPECT_EQ(cell->GetText(), u"c");

    TestInput::KeyPress(VK_DOWN, ssAlt);
    ASSERT_TRUE(grid->GetPickListOpen());
    list()->SetItemIndex(1);
    // Enter accepts the item, sets ClosedByEnter, and neither moves the focus row nor opens the
    // editor.
    TestInput::KeyPress(VK_RETURN);
    EXPECT_FALSE(grid->GetPickListOpen());
    EXPECT_TRUE(grid->GetClosedByEnter());
    EXPECT_EQ(cell->GetText(), u"b") << "Enter accepts";
    EXPECT_EQ(grid->GetRealRow(), 1) << "and the focus stays";
    EXPECT_FALSE(grid->GetEditorMode());

    TestInput::KeyPress(VK_DOWN, ssAlt);
    ASSERT_TRUE(grid->GetPickListOpen());
    list()->SetItemIndex(0);
    // Escape drops the selection made by SetItemIndex, so the cell keeps "b".
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(grid->GetPickListOpen());
    EXPECT_EQ(cell->GetText(), u"b") << "Esc takes nothing";

    // With the list shut, Down goes back to moving the grid's row.
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(grid->GetRealRow(), 2) << "a closed list leaves Down to the grid";
}

TEST_F(GridPickListTest, TheShownListTakesTypedLettersAndTheWheel) {
    TCellInfo* cell = combo(1, 1, u"apple",
                            {u"apple", u"banana", u"cherry", u"damson", u"elder", u"fig", u"grape", u"hazel",
                             u"iris", u"juniper"});
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_DOWN, ssAlt);
    ASSERT_TRUE(grid->GetPickListOpen());
    // Typing "ch" finds "cherry" at index 2 inside the list. The cell keeps "apple" until the list
    // is accepted.
    TestInput::TypeText(u"ch");
    EXPECT_EQ(list()->GetItemIndex(), 2) << "type-ahead inside the list";
    EXPECT_FALSE(grid->GetEditorMode()) << "typing does not open the editor";
    EXPECT_EQ(cell->GetText(), u"apple");
    const TRect other = grid->CellRect(4, 3);
    // A single notch down (-WHEEL_DELTA) over another cell scrolls the open list by one line. It
    // does not move the grid.
    TestInput::Wheel(gridWnd(), Point(other.Left + 5, other.Top + 5), -WHEEL_DELTA);
    EXPECT_EQ(list()->GetTopIndex(), 1) << "the wheel scrolls the list a line";
    EXPECT_EQ(grid->GetRealRow(), 1);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(cell->GetText(), u"cherry");
}

TEST_F(GridPickListTest, AcceptingWithNothingSelectedLeavesTheText) {
    // "zzz" is not among the items, so the list opens with no selection (index -1).
    TCellInfo* cell = combo(1, 1, u"zzz", {u"a", u"b"});
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    ASSERT_TRUE(grid->GetPickListOpen());
    EXPECT_EQ(list()->GetItemIndex(), -1);
    // Accepting with no selection leaves the cell's own text.
    grid->CloseUp(true);
    EXPECT_EQ(cell->GetText(), u"zzz");
}

TEST_F(GridPickListTest, AReleaseInTheListPicksOutsideItCancels) {
    TCellInfo* cell = combo(1, 1, u"a", {u"a", u"b", u"c"});
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    ASSERT_TRUE(grid->GetPickListOpen());
    TPopupEditListbox* pick = list();
    const TRect third = pick->ItemRect(2);
    // A click inside the third item picks "c" and closes the list.
    TestInput::Click(pick->GetHandle(), Point(third.Left + 3, third.Top + 2));
    EXPECT_FALSE(grid->GetPickListOpen());
    EXPECT_EQ(cell->GetText(), u"c");

    TestInput::AdvanceTime(600);
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    ASSERT_TRUE(grid->GetPickListOpen());
    pick->SetItemIndex(0);
    // A release at (-5, -5), outside the list, closes it without taking index 0, so the cell keeps
    // "c".
    grid->ListMouseUp(pick, mbLeft, 0, -5, -5);
    EXPECT_FALSE(grid->GetPickListOpen());
    EXPECT_EQ(cell->GetText(), u"c");
}

TEST_F(GridPickListTest, APressOnTheGridClosesTheList) {
    TCellInfo* cell = combo(1, 1, u"a", {u"a", u"b"});
    TestInput::Click(gridWnd(), buttonPoint(1, 1));
    ASSERT_TRUE(grid->GetPickListOpen());
    list()->SetItemIndex(1);
    TestInput::AdvanceTime(600);
    const TRect other = grid->CellRect(3, 3);
    // A press on another cell of the grid closes the list and drops the selected "b".
    TestInput::Click(gridWnd(), Point(other.Left + 5, other.Top + 5));
    EXPECT_FALSE(grid->GetPickListOpen());
    EXPECT_EQ(cell->GetText(), u"a");
}

// ---- Button and date cells ----

TEST_F(GridPickListTest, AButtonCellFiresOnButtonClickOnce) {
    // A button cell fires OnButtonClick once for a click and logs no MouseUp.
    grid->Cells(3, 2)->SetCellType(ctButton);
    TestInput::Click(gridWnd(), buttonPoint(3, 2));
    EXPECT_EQ(log, Log{"ButtonClick(3,2)"});
    // Once the cell is read-only, the same click fires nothing.
    grid->Cells(3, 2)->SetReadOnly(true);
    log.clear();
    TestInput::AdvanceTime(600);
    TestInput::Click(gridWnd(), buttonPoint(3, 2));
    EXPECT_EQ(log, Log{}) << "a read-only cell's button does nothing";
}

TEST_F(GridPickListTest, ADateButtonDropsTheCalendarAndAPickedDayIsAnEdit) {
    TCellInfo* cell = grid->Cells(4, 1);
    cell->SetCellType(ctDate);
    TestInput::Click(gridWnd(), buttonPoint(4, 1));
    TPopupMonthCalendar* calendar = grid->GetPopupCalendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(grid->GetPopupCalendarShown());
    EXPECT_TRUE(IsWindowVisible(calendar->GetHandle()));
    // An empty cell opens the calendar on Date(), and the grid keeps the keyboard while it is
    // shown.
    EXPECT_EQ(calendar->GetDate(), Date()) << "an empty cell opens on today";
    EXPECT_EQ(GetFocus(), gridWnd());

    grid->OnSetText = [this](TObject*, int r, int c, WideString&) { record("SetText", r, c); };
    grid->OnUpdateData = [this](TObject*, int r, int c) { record("UpdateData", r, c); };
    grid->OnAfterEdit = [this](TObject*, int r, int c) { record("AfterEdit", r, c); };
    calendar->SetDate(EncodeDate(2025, 3, 7));
    // A zeroed NMHDR from the calendar with code MCN_SELECT, passed by address in a CN_NOTIFY
    // message, stands in for a day picked with the mouse.
    NMHDR hdr{};
    hdr.hwndFrom = calendar->GetHandle();
    hdr.code = MCN_SELECT;
    SendMessage(calendar->GetHandle(), CN_NOTIFY, 0, PtrToLParam(&hdr));
    EXPECT_FALSE(grid->GetPopupCalendarShown());
    EXPECT_FALSE(IsWindowVisible(calendar->GetHandle()));
    // The picked day is written as "2025-03-07", with SetText, UpdateData and AfterEdit fired once
    // each in that order.
    EXPECT_EQ(cell->GetText(), u"2025-03-07");
    EXPECT_EQ(log, (Log{"SetText(4,1)", "UpdateData(4,1)", "AfterEdit(4,1)"})) << "the final commit";

    // The same day again changes nothing.
    log.clear();
    TestInput::AdvanceTime(600);
    TestInput::Click(gridWnd(), buttonPoint(4, 1));
    // The calendar opens again on the cell's day, and selecting that same day fires none of the
    // three events.
    EXPECT_EQ(calendar->GetDate(), EncodeDate(2025, 3, 7));
    SendMessage(calendar->GetHandle(), CN_NOTIFY, 0, PtrToLParam(&hdr));
    EXPECT_EQ(log, Log{});
}

TEST_F(GridPickListTest, WithoutTheOptionAButtonPressIsAPlainPress) {
    // Without kgoAlwaysShowButton, a press where the button would be is an ordinary click:
    // OnMouseUp fires, no ButtonClick is logged, and the focus row moves to 3.
    grid->SetOptions(grid->GetOptions().Exclude(kgoAlwaysShowButton));
    grid->Cells(3, 2)->SetCellType(ctButton);
    TestInput::Click(gridWnd(), buttonPoint(3, 2));
    EXPECT_EQ(log, Log{"MouseUp"});
    EXPECT_EQ(grid->GetRealRow(), 3);
}

}  // namespace
}  // namespace kiv
