// A form's menu bar: its layout and look on a canvas of its own, then the bar
// in a form's frame driven by real keys and clicks, with pixel probes.
#include <gtest/gtest.h>

#include "platform/controls/Edit.h"
#include "platform/controls/MenuBar.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/Text.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// File, Edit, View (disabled) and Help (a command of its own), with a hidden
// entry and a line between that the bar leaves out.
class MenuBarFixture : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        menu = std::make_unique<TMainMenu>(nullptr);
        file = Item(menu->GetItems(), u"&File");
        fileNew = Item(file, u"&New");
        Item(file, u"-");
        Item(file, u"E&xit");
        Item(menu->GetItems(), u"Hidden")->SetVisible(false);
        edit = Item(menu->GetItems(), u"&Edit");
        Item(edit, u"&Undo");
        cut = Item(edit, u"Cu&t");
        Item(menu->GetItems(), u"-");
        view = Item(menu->GetItems(), u"&View");
        Item(view, u"&Status bar");
        view->SetEnabled(false);
        help = Item(menu->GetItems(), u"&Help");
    }
    void TearDown() override {
        MenuTracker::Close();
        menu.reset();
        WindowsTest::TearDown();
    }
    TMenuItem* Item(TMenuItem* parent, const char16_t* caption) {
        return AddRecordingItem(menu.get(), parent, caption, clicked);
    }
    std::unique_ptr<TMainMenu> menu;
    TMenuItem *file = nullptr, *fileNew = nullptr, *edit = nullptr, *cut = nullptr, *view = nullptr,
              *help = nullptr;
    std::vector<TMenuItem*> clicked;
};

// ---- The bar on its own ----

struct RecordingHost : TMenuBarHost {
    TPoint BarOrigin() override { return TPoint{200, 100}; }
    void BarChanged(bool Relayout) override { (Relayout ? relayouts : repaints)++; }
    int relayouts = 0, repaints = 0;
};

using MenuBarTest = MenuBarFixture;

int captionWidth(const TMenuBar& bar, const char16_t* caption) {
    TImageCanvas measure(1, 1);
    measure.SetFont(const_cast<TFont*>(bar.GetFont()));
    TRect r = Rect(0, 0, 0, 0);
    DrawText(&measure, caption, r, DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
}

TEST_F(MenuBarTest, EntriesFillRowsAndWrapWhenNarrow) {
    RecordingHost host;
    TMenuBar bar(menu.get(), &host);
    const int row = GetSystemMetrics(SM_CYMENU);
    ASSERT_EQ(bar.Arrange(400), row);
    // The hidden entry and the line are left out.
    ASSERT_EQ(bar.GetCount(), 4);
    const TMenuItem* order[] = {file, edit, view, help};
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.GetItem(i), order[i]);
        // Each caption (its "&" taking no room) with 6 pixels either side.
        const int width = captionWidth(bar, order[i]->GetCaption().c_str()) + 12;
        EXPECT_EQ(bar.ItemRect(i), Rect(x, 0, x + width, row)) << i;
        x += width;
    }
    const int full = x;

    struct Case {
        const char* name;
        int width;
        int rows;
        int firstOfSecondRow;  // -1: one row
    };
    const Case cases[] = {
        {"exactly wide enough", full, 1, -1},
        {"a pixel short: the last entry wraps", full - 1, 2, 3},
        {"narrower than any entry: one entry a row", 10, 4, 1},
        {"no width at all", 0, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bar.Arrange(c.width), c.rows * row);
        if (c.firstOfSecondRow >= 0) {
            EXPECT_EQ(bar.ItemRect(c.firstOfSecondRow).Left, 0);
            EXPECT_EQ(bar.ItemRect(c.firstOfSecondRow).Top, row);
        }
        EXPECT_EQ(bar.ItemRect(3).Bottom, c.rows * row);
    }
    bar.Arrange(400);
    const TRect second = bar.ItemRect(1);
    EXPECT_EQ(bar.ItemAt(TPoint{second.Left, 5}), 1);
    EXPECT_EQ(bar.ItemAt(TPoint{second.Left - 1, 5}), 0);
    EXPECT_EQ(bar.ItemAt(TPoint{full + 5, 5}), -1);  // the bar past its last entry
    EXPECT_EQ(bar.ItemAt(TPoint{5, row}), -1);

    // An empty menu still has its row.
    TMainMenu empty(nullptr);
    TMenuBar emptyBar(&empty, &host);
    EXPECT_EQ(emptyBar.Arrange(300), row);
    EXPECT_EQ(emptyBar.GetCount(), 0);
}

// Pixels of a painted bar inside a rectangle: those that differ from the
// menu's face, and those darker than grey text (captions are smoothed, so
// black text gives dark pixels rather than black ones).
int inked(TImageCanvas& c, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += c.GetPixel(x, y) != ColorToRGB(clMenu);
    return n;
}

int dark(TImageCanvas& c, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) n += (c.GetPixel(x, y) & 0xFF) < 0x70;
    return n;
}

TEST_F(MenuBarTest, SelectedEntriesStandOutDroppedOnesArePressedDisabledOnesAreGrey) {
    RecordingHost host;
    TMenuBar bar(menu.get(), &host);
    bar.Arrange(400);
    auto paint = [&bar]() {
        auto c = std::make_unique<TImageCanvas>(400, bar.GetHeight(), clWhite);
        bar.Paint(c.get(), TPoint{0, 0});
        return c;
    };
    const TRect fileRect = bar.ItemRect(0);
    struct Case {
        const char* name;
        int select;
        bool drop;
        TColor topLeft, bottomRight;
    };
    const Case cases[] = {
        {"idle: flat", -1, false, clMenu, clMenu},
        {"selected: raised", 0, false, clBtnHighlight, clBtnShadow},
        {"dropped: sunk", 0, true, clBtnShadow, clBtnHighlight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.select < 0)
            bar.Leave();
        else
            bar.Select(c.select, c.drop);
        auto canvas = paint();
        EXPECT_EQ(canvas->GetPixel(fileRect.Left, fileRect.Top), ColorToRGB(c.topLeft));
        EXPECT_EQ(canvas->GetPixel(fileRect.Right - 1, fileRect.Bottom - 1), ColorToRGB(c.bottomRight));
        // The face beside the entries is the menu colour, the caption black.
        EXPECT_EQ(canvas->GetPixel(399, 5), ColorToRGB(clMenu));
        EXPECT_GT(dark(*canvas, fileRect), 10);
    }
    EXPECT_EQ(bar.GetState(), TMenuBar::bsDropped);
    EXPECT_TRUE(MenuTracker::Active());
    bar.Leave();
    EXPECT_FALSE(MenuTracker::Active());

    auto canvas = paint();
    const TRect viewRect = bar.ItemRect(2);
    EXPECT_GT(inked(*canvas, viewRect), 10);
    EXPECT_EQ(dark(*canvas, viewRect), 0);

    // The accelerator is underlined: the same caption without "&" has less ink.
    file->SetCaption(u"File");
    auto plain = paint();
    EXPECT_GT(dark(*canvas, fileRect), dark(*plain, fileRect) + 3);
}

TEST_F(MenuBarTest, ChangesToTheMenuReachTheHost) {
    RecordingHost host;
    TMenuBar bar(menu.get(), &host);
    bar.Arrange(400);
    struct Case {
        const char* name;
        std::function<void()> change;
        int relayouts;
        int count;
    };
    const Case cases[] = {
        {"caption", [&] { edit->SetCaption(u"&Edit more"); }, 1, 4},
        {"same caption again", [&] { edit->SetCaption(u"&Edit more"); }, 0, 4},
        {"enabling", [&] { view->SetEnabled(true); }, 1, 4},
        {"hiding", [&] { help->SetVisible(false); }, 1, 3},
        {"a deep item", [&] { cut->SetCaption(u"Cu&t out"); }, 1, 3},
        {"adding", [&] { Item(menu->GetItems(), u"&Tools"); }, 1, 4},
        {"freeing an entry", [&] { delete menu->GetItems()->Find(u"&Tools"); }, 1, 3},
        {"a check mark only", [&] { fileNew->SetChecked(true); }, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.relayouts = 0;
        c.change();
        EXPECT_EQ(host.relayouts, c.relayouts);
        EXPECT_EQ(bar.GetCount(), c.count);
    }
    // The selected entry follows its item; when it goes, the bar leaves.
    bar.Select(1, false);
    menu->GetItems()->Remove(file);
    EXPECT_EQ(bar.GetSelected(), 0);
    EXPECT_EQ(bar.GetItem(0), edit);
    menu->GetItems()->Remove(edit);
    EXPECT_EQ(bar.GetState(), TMenuBar::bsIdle);
    delete file;
    delete edit;
    file = edit = nullptr;

    // A menu freed under a dropped bar closes the menu and empties the bar.
    bar.Select(0, true);
    menu.reset();
    EXPECT_FALSE(MenuTracker::Active());
    EXPECT_EQ(bar.GetState(), TMenuBar::bsIdle);
    EXPECT_EQ(bar.GetCount(), 0);
    EXPECT_EQ(bar.GetMenu(), nullptr);
}

// ---- The bar of a form ----

class FormMenuBarTest : public MenuBarFixture {
protected:
    void SetUp() override {
        MenuBarFixture::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsSingleForm);
        form->SetBounds(100, 100, 360, 240);
        box = new TEdit(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 120, 22);
        form->SetMenu(menu.get());
        form->Show();
        box->SetFocus();
        Pump();
    }
    void TearDown() override {
        form.reset();
        MenuBarFixture::TearDown();
    }
    TMenuBar* bar() { return form->GetMenuBar()->GetBar(); }
    // The centre of an entry, in the form's client coordinates (the bar lies
    // above the client area, so they are negative).
    TPoint Entry(int index) {
        const TRect r = bar()->ItemRect(index);
        const TPoint origin = form->GetMenuBar()->BarOrigin();
        TPoint p{origin.X + (r.Left + r.Right) / 2, origin.Y + (r.Top + r.Bottom) / 2};
        ScreenToClient(form->GetHandle(), p);
        return p;
    }
    // The screen point under an entry where its menu drops.
    TPoint DropPoint(int index) {
        TPoint p{bar()->ItemRect(index).Left, 0};
        ClientToScreen(form->GetHandle(), p);
        return p;
    }
    TPoint LevelOrigin() { return MenuTracker::LevelWindow(0)->ClientToScreen(TPoint{0, 0}); }
    std::unique_ptr<TForm> form;
    TEdit* box = nullptr;
};

TEST_F(FormMenuBarTest, AltAndF10SelectTheBarAndItsKeysStayAwayFromTheFocus) {
    int keys = 0;
    box->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keys; };
    TestInput::KeyPress(VK_MENU);
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsSelected);
    EXPECT_EQ(bar()->GetSelected(), 0);
    keys = 0;
    struct Step {
        Word key;
        int selected;  // -1: the bar left
    };
    // Along the bar both ways, round its ends, through the disabled entry.
    const Step steps[] = {{VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3},  {VK_RIGHT, 0},
                          {VK_LEFT, 3},  {'Q', 3},      {VK_ESCAPE, -1}};
    for (const Step& s : steps) {
        TestInput::KeyPress(s.key);
        EXPECT_EQ(bar()->GetSelected(), s.selected) << s.key;
    }
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(box->GetText(), u"");
    EXPECT_EQ(GetFocus(), box->GetHandle());
    TestInput::KeyPress('Q');
    EXPECT_EQ(box->GetText(), u"q");  // an idle bar takes no keys

    struct Case {
        const char* name;
        std::function<void()> press;
        int selected;
    };
    const Case cases[] = {
        {"F10", [] { TestInput::KeyPress(VK_F10); }, 0},
        {"Shift+F10 is the context menu's", [] { TestInput::KeyPress(VK_F10, ssShift); }, -1},
        {"Ctrl with Alt", [] { TestInput::KeyPress(VK_CONTROL, ssAlt); }, -1},
        {"Alt with a key between its press and release",
         [] {
             TestInput::KeyDown(VK_MENU);
             TestInput::KeyPress(VK_F5);
             TestInput::KeyUp(VK_MENU);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.press();
        EXPECT_EQ(bar()->GetSelected(), c.selected);
        bar()->Leave();
    }
    // Alt again leaves, and its release does not select the bar anew.
    TestInput::KeyPress(VK_MENU);
    TestInput::KeyPress(VK_MENU);
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);
}

TEST_F(FormMenuBarTest, KeysOpenMenusUnderTheirEntriesAndMoveAlongTheBar) {
    struct Case {
        const char* name;
        std::vector<Word> keys;
        int selected;
        TMenuBar::TState state;
        TMenuItem* open;  // the items the open menu shows; nullptr for none
        TMenuItem* chosen;
    };
    const Case cases[] = {
        {"Down opens", {VK_DOWN}, 0, TMenuBar::bsDropped, file, nullptr},
        {"Enter opens", {VK_RETURN}, 0, TMenuBar::bsDropped, file, nullptr},
        {"Right from a menu opens the next", {VK_DOWN, VK_RIGHT}, 1, TMenuBar::bsDropped, edit, nullptr},
        {"Left from the first wraps to the command",
         {VK_DOWN, VK_LEFT},
         3,
         TMenuBar::bsDropped,
         nullptr,
         nullptr},
        {"onto the disabled entry: nothing drops",
         {VK_DOWN, VK_RIGHT, VK_RIGHT},
         2,
         TMenuBar::bsDropped,
         nullptr,
         nullptr},
        {"and past it the next drops",
         {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT},
         0,
         TMenuBar::bsDropped,
         file,
         nullptr},
        {"Esc closes the menu, the bar stays",
         {VK_DOWN, VK_ESCAPE},
         0,
         TMenuBar::bsSelected,
         nullptr,
         nullptr},
        {"Esc twice leaves", {VK_DOWN, VK_ESCAPE, VK_ESCAPE}, -1, TMenuBar::bsIdle, nullptr, nullptr},
        {"Alt closes and leaves", {VK_DOWN, VK_MENU}, -1, TMenuBar::bsIdle, nullptr, nullptr},
        {"choosing leaves", {VK_DOWN, VK_RETURN}, -1, TMenuBar::bsIdle, nullptr, fileNew},
        {"a letter in the menu chooses", {VK_RIGHT, VK_DOWN, 'T'}, -1, TMenuBar::bsIdle, nullptr, cut},
        {"a letter on the bar opens", {'E'}, 1, TMenuBar::bsDropped, edit, nullptr},
        {"Enter on the command runs it", {VK_LEFT, VK_RETURN}, -1, TMenuBar::bsIdle, nullptr, help},
        {"the disabled entry does not open",
         {VK_LEFT, VK_LEFT, VK_DOWN},
         2,
         TMenuBar::bsSelected,
         nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        TestInput::KeyPress(VK_MENU);
        for (Word key : c.keys) TestInput::KeyPress(key);
        EXPECT_EQ(bar()->GetSelected(), c.selected);
        EXPECT_EQ(bar()->GetState(), c.state);
        EXPECT_EQ(MenuTracker::Active(), c.open != nullptr);
        if (c.open) {
            EXPECT_EQ(LevelOrigin(), DropPoint(c.selected));
            // Opened from the keyboard, its first item is highlighted.
            EXPECT_EQ(MenuTracker::Highlighted(0), 0);
        }
        ASSERT_EQ(clicked.size(), c.chosen ? 1u : 0u);
        if (c.chosen) {
            EXPECT_EQ(clicked[0], c.chosen);
        }
        bar()->Leave();
    }
    EXPECT_EQ(box->GetText(), u"");
}

TEST_F(FormMenuBarTest, AltAndALetterOpensItsEntryWhereverTheFocusIs) {
    struct Case {
        const char* name;
        Word letter;
        TMenuItem* open;
        TMenuItem* chosen;
    };
    const Case cases[] = {
        {"Alt+E", 'E', edit, nullptr},
        {"Alt+F", 'F', file, nullptr},
        {"a disabled entry stays shut", 'V', nullptr, nullptr},
        {"a command runs", 'H', nullptr, help},
        {"no entry has it", 'Z', nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        TestInput::KeyPress(c.letter, ssAlt);
        EXPECT_EQ(MenuTracker::Active(), c.open != nullptr);
        if (c.open) {
            EXPECT_EQ(bar()->GetItem(bar()->GetSelected()), c.open);
        }
        ASSERT_EQ(clicked.size(), c.chosen ? 1u : 0u);
        if (c.chosen) {
            EXPECT_EQ(clicked[0], c.chosen);
        }
        bar()->Leave();
    }
    // Then the open menu's own letters.
    TestInput::KeyPress('E', ssAlt);
    TestInput::TypeText(u"t");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], cut);
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);
    EXPECT_EQ(box->GetText(), u"");
}

TEST_F(FormMenuBarTest, ClicksOpenSwitchAndCloseMenus) {
    const HWND h = form->GetHandle();
    TestInput::Click(h, Entry(0));
    ASSERT_TRUE(MenuTracker::Active());
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsDropped);
    EXPECT_EQ(MenuTracker::Highlighted(0), -1);  // a click highlights no item
    EXPECT_EQ(LevelOrigin(), DropPoint(0));
    // Moving along the bar while a menu is down switches menus; over the
    // disabled entry none shows.
    TestInput::MouseMove(h, Entry(1));
    EXPECT_EQ(bar()->GetSelected(), 1);
    ASSERT_TRUE(MenuTracker::Active());
    EXPECT_EQ(LevelOrigin(), DropPoint(1));
    TestInput::MouseMove(h, Entry(2));
    EXPECT_EQ(bar()->GetSelected(), 2);
    EXPECT_FALSE(MenuTracker::Active());
    TestInput::Click(h, Entry(0));
    // A click on the open entry puts its menu away.
    ASSERT_TRUE(MenuTracker::Active());
    TestInput::Click(h, Entry(0));
    EXPECT_FALSE(MenuTracker::Active());
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);

    // A release on an item of the dropped menu chooses it.
    TestInput::Click(h, Entry(1));
    ASSERT_TRUE(MenuTracker::Active());
    const TRect row = MenuTracker::ItemRect(0, 1);
    TestInput::Click(MenuTracker::LevelWindow(0)->GetHandle(), TPoint{row.Left + 5, row.Top + 3});
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], cut);
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);

    // A click outside closes; one on the disabled entry opens nothing; one on
    // the command runs it.
    clicked.clear();
    TestInput::Click(h, Entry(0));
    TestInput::Click(h, TPoint{200, 150});
    EXPECT_FALSE(MenuTracker::Active());
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);
    TestInput::Click(h, Entry(2));
    EXPECT_FALSE(MenuTracker::Active());
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);
    TestInput::Click(h, Entry(3));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], help);

    // A bar selected by the keyboard lets go at a click in the client area.
    TestInput::KeyPress(VK_MENU);
    TestInput::Click(h, TPoint{200, 150});
    EXPECT_EQ(bar()->GetState(), TMenuBar::bsIdle);
}

// A hidden form draws nothing for the changes of its menu; showing it draws
// the bar as the menu stands then.
TEST_F(FormMenuBarTest, ChangesWhileHiddenShowWhenTheFormShows) {
    const HWND h = form->GetHandle();
    const TRect barRect = form->GetMenuBar()->BarInWindow();
    const TRect r = bar()->ItemRect(0);
    auto firstEntryInk = [&] {
        int n = 0;
        for (int y = barRect.Top + r.Top; y < barRect.Top + r.Bottom; ++y)
            for (int x = barRect.Left + r.Left; x < barRect.Left + r.Right; ++x)
                n += (RenderedPixel(h, x, y) & 0xFF) < 0x70;
        return n;
    };
    ASSERT_GT(firstEntryInk(), 10);
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "enabled again" : "disabled");
        form->Hide();
        Pump();
        file->SetEnabled(enabled);
        form->Show();
        Pump();
        EXPECT_EQ(firstEntryInk() > 10, enabled);
    }
}

TEST_F(FormMenuBarTest, TheBarTakesItsRowsFromTheClientAreaAndIsDrawnInTheFrame) {
    const int row = GetSystemMetrics(SM_CYMENU);
    const int withBar = form->GetClientHeight();
    form->SetMenu(nullptr);
    Pump();
    const int without = form->GetClientHeight();
    EXPECT_EQ(without - withBar, row);
    form->SetMenu(menu.get());
    Pump();
    EXPECT_EQ(form->GetClientHeight(), withBar);
    // The bar lies right above the client area, across it.
    const TRect barRect = form->GetMenuBar()->BarInWindow();
    TPoint clientTop{0, 0};
    ClientToScreen(form->GetHandle(), clientTop);
    TRect window;
    GetWindowRect(form->GetHandle(), window);
    EXPECT_EQ(barRect.Bottom, clientTop.Y - window.Top);
    EXPECT_EQ(barRect.Width(), form->GetClientWidth());
    EXPECT_EQ(barRect.Height(), row);

    // Pixels in window coordinates: the entries' edges by state, their ink.
    const HWND h = form->GetHandle();
    auto entry = [&](int i) {
        const TRect r = bar()->ItemRect(i);
        return Bounds(barRect.Left + r.Left, barRect.Top + r.Top, r.Width(), r.Height());
    };
    auto darkIn = [&](const TRect& r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += (RenderedPixel(h, x, y) & 0xFF) < 0x70;
        return n;
    };
    const TRect first = entry(0);
    struct Case {
        const char* name;
        std::vector<Word> keys;
        TColor topLeft;
    };
    const Case cases[] = {
        {"idle", {}, clMenu},
        {"selected by Alt", {VK_MENU}, clBtnHighlight},
        {"dropped by Down", {VK_MENU, VK_DOWN}, clBtnShadow},
        {"back by Esc", {VK_MENU, VK_DOWN, VK_ESCAPE}, clBtnHighlight},
        {"left by Esc", {VK_MENU, VK_DOWN, VK_ESCAPE, VK_ESCAPE}, clMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Word key : c.keys) TestInput::KeyPress(key);
        Pump();
        EXPECT_EQ(RenderedPixel(h, first.Left, first.Top), ColorToPixel(c.topLeft));
        EXPECT_EQ(RenderedPixel(h, barRect.Right - 2, barRect.Top + 2), ColorToPixel(clMenu));
        bar()->Leave();
    }
    Pump();
    EXPECT_GT(darkIn(first), 10);
    EXPECT_EQ(darkIn(entry(2)), 0);  // View is disabled
    // A change of an item repaints the bar.
    file->SetEnabled(false);
    Pump();
    EXPECT_EQ(darkIn(first), 0);
    file->SetEnabled(true);
    Pump();
    EXPECT_GT(darkIn(first), 10);

    // Too narrow for one row: the bar wraps and the client area gives way.
    form->SetWidth(90);
    Pump();
    EXPECT_GT(bar()->GetHeight(), row);
    EXPECT_EQ(form->GetClientHeight(), without - bar()->GetHeight());
    TestInput::Click(h, Entry(3));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], help);

    // Too short for the bar: the client area is squeezed to nothing, the
    // bar keeps its place under the caption and still takes clicks.
    form->SetBounds(100, 100, 360, 40);
    Pump();
    EXPECT_EQ(form->GetClientHeight(), 0);
    EXPECT_EQ(bar()->GetHeight(), row);
    const TRect squeezed = form->GetMenuBar()->BarInWindow();
    EXPECT_EQ(squeezed.Top, barRect.Top);
    EXPECT_EQ(RenderedPixel(h, squeezed.Right - 2, squeezed.Top + 2), ColorToPixel(clMenu));
    TestInput::Click(h, Entry(0));
    EXPECT_TRUE(MenuTracker::Active());
}

}  // namespace
}  // namespace kiv::test
