// Menus on screen: a pop-up menu driven by keys and by the pointer through
// its levels, keys kept from the focused control while it is open, and the
// look of its rows by a few pixels.
#include <gtest/gtest.h>

#include "platform/controls/Edit.h"
#include "platform/controls/MenuWindow.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class MenuWindowTest : public DialogFormTest {
protected:
    // Builds level 0 as rows Copy (0), separator (1), disabled Paste (2) and Insert (3), with
    // Insert's sub-menu as level 1 rows Row above (0) and Row below (1); the tests rely on these
    // row numbers.
    void SetUp() override {
        DialogFormTest::SetUp();
        PopupMenuService::Reset();
        PopupMenuService::SetOnScreen(true);
        menu = std::make_unique<TPopupMenu>(nullptr);
        copy = Item(menu->GetItems(), u"&Copy");
        copy->SetShortCut(TextToShortCut(u"Ctrl+C"));
        Item(menu->GetItems(), u"-");
        paste = Item(menu->GetItems(), u"&Paste");
        paste->SetEnabled(false);
        insert = Item(menu->GetItems(), u"&Insert");
        above = Item(insert, u"Row &above");
        below = Item(insert, u"Row &below");
    }
    // The service is reset before the menu is freed, and the form is torn down last.
    void TearDown() override {
        PopupMenuService::Reset();
        menu.reset();
        DialogFormTest::TearDown();
    }
    // Each item is made through AddRecordingItem with the shared clicked vector, so the tests read
    // which item a key or click chose from clicked.
    TMenuItem* Item(TMenuItem* parent, const char16_t* caption) {
        return AddRecordingItem(menu.get(), parent, caption, clicked);
    }
    // The centre of a row of a level, in that level's client coordinates.
    TPoint RowCentre(int level, int row) {
        // Integer halves, so a row spanning 0..101 across gives a centre x of 50.
        const TRect r = MenuTracker::ItemRect(level, row);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // Dereferences the level window, so call it only while that level is open.
    HWND LevelHandle(int level) { return MenuTracker::LevelWindow(level)->GetHandle(); }

    std::unique_ptr<TPopupMenu> menu;
    TMenuItem *copy = nullptr, *paste = nullptr, *insert = nullptr, *above = nullptr, *below = nullptr;
    std::vector<TMenuItem*> clicked;
};

TEST_F(MenuWindowTest, KeysWalkTheLevelsAndChoose) {
    menu->Popup(200, 150);
    ASSERT_TRUE(MenuTracker::Active());
    EXPECT_EQ(MenuTracker::LevelWindow(0)->ClientToScreen(TPoint{0, 0}), (TPoint{200, 150}));
    EXPECT_EQ(MenuTracker::Highlighted(0), -1);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(MenuTracker::Highlighted(0), 0);
    // Down steps from row 0 past the separator at row 1, so it lands on row 2 even though that
    // item is disabled.
    TestInput::KeyPress(VK_DOWN);  // over the separator onto the disabled item
    EXPECT_EQ(MenuTracker::Highlighted(0), 2);
    TestInput::KeyPress(VK_RETURN);  // a disabled item is not chosen
    EXPECT_TRUE(clicked.empty());
    // Down moves to Insert (row 3), and Right opens its sub-menu with its first row highlighted.
    TestInput::KeyPress(VK_DOWN);
    TestInput::KeyPress(VK_RIGHT);
    ASSERT_NE(MenuTracker::LevelWindow(1), nullptr);
    EXPECT_EQ(MenuTracker::Highlighted(1), 0);
    TestInput::KeyPress(VK_LEFT);
    EXPECT_EQ(MenuTracker::LevelWindow(1), nullptr);
    // Left closed level 1 but kept Insert highlighted, so Return opens it again; Down then moves
    // to Row below and Return chooses it, closing every level.
    TestInput::KeyPress(VK_RETURN);  // an item with a sub-menu opens it
    TestInput::KeyPress(VK_DOWN);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_FALSE(MenuTracker::Active());
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], below);

    struct Case {
        const char* name;
        std::vector<Word> keys;
        TMenuItem* chosen;
        // Whether the tracker is still active after the keys; in the Esc case a single Esc closes
        // only the sub-menu, so level 0 stays open.
        bool stillOpen;
    };
    const Case cases[] = {
        {"letter chooses", {'C'}, copy, false},
        {"letter of a disabled item", {'P'}, nullptr, true},
        {"letter opens a sub-menu, then chooses in it", {'I', 'A'}, above, false},
        {"Esc closes one level, then the menu", {'I', VK_ESCAPE}, nullptr, true},
        {"Esc at the first level", {VK_ESCAPE}, nullptr, false},
        {"Alt closes", {VK_MENU}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        menu->Popup(200, 150);
        for (Word key : c.keys) TestInput::KeyPress(key);
        EXPECT_EQ(MenuTracker::Active(), c.stillOpen);
        if (c.chosen) {
            ASSERT_EQ(clicked.size(), 1u);
            EXPECT_EQ(clicked[0], c.chosen);
        } else {
            EXPECT_TRUE(clicked.empty());
        }
        // Ends any menu a case leaves open, so the next Popup starts from a closed menu.
        MenuTracker::Close();
    }
}

TEST_F(MenuWindowTest, ThePointerOpensSubMenusAndChoosesOnRelease) {
    menu->Popup(200, 150);
    // Hovering Insert opens level 1, and the pointer capture moves to that level's window.
    TestInput::MouseMove(LevelHandle(0), RowCentre(0, 3));
    EXPECT_EQ(MenuTracker::Highlighted(0), 3);
    ASSERT_NE(MenuTracker::LevelWindow(1), nullptr);  // hovering opens the sub-menu
    EXPECT_EQ(GetCapture(), LevelHandle(1));
    TestInput::MouseMove(LevelHandle(1), RowCentre(1, 1));
    EXPECT_EQ(MenuTracker::Highlighted(1), 1);
    // Hovering the separator leaves level 0's highlight on Insert and keeps level 1 open.
    TestInput::MouseMove(LevelHandle(0), RowCentre(0, 1));  // the separator changes nothing
    EXPECT_EQ(MenuTracker::Highlighted(0), 3);
    TestInput::MouseMove(LevelHandle(1), RowCentre(1, 0));
    // The release over Row above chooses it, closes the menu and releases the capture.
    TestInput::MouseUp(LevelHandle(1), RowCentre(1, 0));
    EXPECT_FALSE(MenuTracker::Active());
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], above);

    clicked.clear();
    menu->Popup(200, 150);
    // A click on the form, away from every level, closes the menu without choosing anything.
    TestInput::Click(form->GetHandle(), TPoint{5, 5});  // outside every level
    EXPECT_FALSE(MenuTracker::Active());
    EXPECT_TRUE(clicked.empty());
}

TEST_F(MenuWindowTest, KeysStayAwayFromTheFocusedControlWhileOpen) {
    auto* edit = Add<TEdit>(10, 10, 100, 22);
    edit->SetFocus();
    int keys = 0;
    // Counts every key-down that reaches the edit.
    edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++keys; };
    menu->Popup(200, 150);
    TestInput::KeyPress(VK_DOWN);
    TestInput::TypeText(u"x");
    // While the menu is open, neither Down nor the typed character reaches the edit.
    EXPECT_EQ(keys, 0);
    EXPECT_EQ(edit->GetText(), u"");
    TestInput::KeyPress(VK_ESCAPE);
    // Esc closed the menu, so this Down goes to the edit and the count becomes 1.
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(keys, 1);
    // A freed menu closes.
    menu->Popup(200, 150);
    // Freeing the menu while it is open must end tracking.
    menu.reset();
    EXPECT_FALSE(MenuTracker::Active());
}

TEST_F(MenuWindowTest, RowsShowHighlightChecksAndArrows) {
    copy->SetChecked(true);
    menu->Popup(200, 150);
    TestInput::KeyPress(VK_DOWN);
    TestInput::KeyPress(VK_DOWN);
    // Down skips the separator, so three presses visit rows 0, 2 and 3.
    TestInput::KeyPress(VK_DOWN);  // Insert
    // Pumps so the highlight is painted before any pixel is read.
    Pump();
    const HWND h = LevelHandle(0);
    const TRect insertRow = MenuTracker::ItemRect(0, 3);
    EXPECT_EQ(RenderedPixel(h, insertRow.Left + 30, insertRow.Top + 1), Rgb(clHighlight));
    const TRect copyRow = MenuTracker::ItemRect(0, 0);
    EXPECT_EQ(RenderedPixel(h, copyRow.Left + 30, copyRow.Top + 1), Rgb(clMenu));
    // The check mark's ink in the left column of Copy, an arrow on Insert.
    int ink = 0;
    // Scans the left 22 pixels of Copy's row for menu-text pixels; more than 6 shows a check mark
    // was drawn.
    for (int y = copyRow.Top; y < copyRow.Bottom; ++y)
        for (int x = copyRow.Left; x < copyRow.Left + 22; ++x) ink += RenderedPixel(h, x, y) == Rgb(clMenuText);
    EXPECT_GT(ink, 6);
    int arrow = 0;
    // The arrow sits in the rightmost 16 pixels of the highlighted Insert row and is drawn in the
    // highlight-text colour.
    for (int y = insertRow.Top; y < insertRow.Bottom; ++y)
        for (int x = insertRow.Right - 16; x < insertRow.Right; ++x)
            arrow += RenderedPixel(h, x, y) == Rgb(clHighlightText);
    EXPECT_GT(arrow, 6);
    // A disabled caption has ink, none of it darker than the grey text.
    const TRect pasteRow = MenuTracker::ItemRect(0, 2);
    int inked = 0, dark = 0;
    // Scans only the caption part of the row, right of the 22-pixel check column.
    for (int y = pasteRow.Top; y < pasteRow.Bottom; ++y)
        for (int x = pasteRow.Left + 22; x < pasteRow.Right; ++x) {
            const std::uint32_t p = RenderedPixel(h, x, y);
            inked += p != Rgb(clMenu);
            // Compares only the lowest byte of each pixel with 0x70.
            dark += (p & 0xFF) < 0x70;
        }
    EXPECT_GT(inked, 10);
    EXPECT_EQ(dark, 0);
}

}  // namespace
}  // namespace kiv::test
