// A menu dropped from the keyboard over a form that holds a grid and a font
// box keeps every key until it closes: arrows, letters and Enter work the
// menu, and neither the grid (whose letters would open its editor and whose
// Enter would move its focus) nor the box (whose arrows would change its
// font) sees any of them, nor the key that ran the item.  A menu dropped while
// a button is held on the grid takes the mouse from it and ends its press.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/MenuWindow.h"
#include "platform/controls/Menus.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Timers.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

const char16_t* const kDescription = u"笔记本电脑 ThinkBook 14 laptop";

class GridMenuKeysTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 600, 400);
        menu = new TMainMenu(form.get());
        TMenuItem* file = item(menu->GetItems(), u"&File");
        for (const char16_t* caption : {u"&New", u"&Open", u"&Save", u"Save &as", u"&Print"})
            item(file, caption);
        TMenuItem* edit = item(menu->GetItems(), u"&Edit");
        for (const char16_t* caption : {u"&Cell format", u"Insert &rows", u"&All frames", u"&Delete"})
            item(edit, caption);
        form->SetMenu(menu);

        fontBox = new TComboBox(form.get());
        fontBox->SetParent(form.get());
        fontBox->SetBounds(0, 0, 150, 21);
        fontBox->SetStyle(csDropDownList);
        for (const char16_t* face :
             {u"宋体", u"黑体", u"Arial", u"Tahoma", u"Courier New", u"Times New Roman"})
            fontBox->GetItems()->Add(face);
        fontBox->SetItemIndex(0);
        watch(fontBox);

        grid = new TKivGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(0, 30, 560, 300);
        grid->SetRows(6);
        grid->SetCols(4);
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
        grid->Cells(1, 1)->SetText(kDescription);
        grid->Cells(2, 1)->SetText(u"鼠标 mouse");
        watch(grid);

        form->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        MenuTracker::Close();
        form.reset();
        WindowsTest::TearDown();
    }

    TMenuItem* item(TMenuItem* Parent, const char16_t* Caption) {
        auto* it = new TMenuItem(menu);
        it->SetCaption(Caption);
        it->OnClick = [this](TObject* Sender) {
            clicked.push_back(Utf16ToUtf8(static_cast<TMenuItem*>(Sender)->GetCaption()));
        };
        Parent->Add(it);
        return it;
    }

    // Keys a control hears while a menu is open or after an item ran.
    void watch(TWinControl* Control) {
        const std::string name = Control == grid ? "grid" : "font box";
        const auto seen = [this, name](const std::string& what) {
            if (MenuTracker::Active() || !clicked.empty()) heard.push_back(name + " " + what);
        };
        Control->OnKeyDown = [seen](TObject*, Word& Key, TShiftState) {
            seen("down " + std::to_string(Key));
        };
        Control->OnKeyUp = [seen](TObject*, Word& Key, TShiftState) { seen("up " + std::to_string(Key)); };
        Control->OnKeyPress = [seen](TObject*, WideChar& Key) { seen("char " + std::to_string(Key)); };
    }

    std::unique_ptr<TForm> form;
    TMainMenu* menu = nullptr;
    TComboBox* fontBox = nullptr;
    TKivGrid* grid = nullptr;
    std::vector<std::string> clicked;
    std::vector<std::string> heard;
};

TEST_F(GridMenuKeysTest, AMenuOpenedByAltTakesEveryKeyFromTheGridAndTheFontBox) {
    struct Case {
        const char* name;
        bool onGrid;  // else the font box has the focus
        int row;      // the grid's focus cell, clicked
        Word menuKey;
        std::vector<Word> keys;
        const char* expected;  // the item that ran
    };
    const Case cases[] = {
        {"a letter on the description", true, 1, 'E', {'R'}, "Insert &rows"},
        {"Down and Enter on the description", true, 1, 'E', {VK_DOWN, VK_RETURN}, "Insert &rows"},
        {"a letter on the next item", true, 2, 'E', {'A'}, "&All frames"},
        {"Up three times and Enter on the title",
         true,
         0,
         'E',
         {VK_UP, VK_UP, VK_UP, VK_RETURN},
         "Insert &rows"},
        {"Down four times and Enter in the font box",
         false,
         0,
         'F',
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
         "&Print"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        heard.clear();
        if (c.onGrid) {
            const TRect cell = grid->GetCellRect(c.row, 1);
            TestInput::Click(grid->GetHandle(), TPoint{cell.Left + 5, cell.Top + 5});
            TestInput::AdvanceTime(600);
            ASSERT_EQ(grid->GetRow(), c.row);
            ASSERT_EQ(grid->GetCol(), 1);
        } else {
            fontBox->SetFocus();
            TestInput::Pump();
        }
        const WideString text = grid->Cells(c.row, 1)->GetText();
        TestInput::KeyPress(c.menuKey, ssAlt);
        ASSERT_TRUE(MenuTracker::Active());
        for (Word key : c.keys) TestInput::KeyPress(key);
        TestInput::Pump();

        EXPECT_EQ(clicked, std::vector<std::string>{c.expected});
        EXPECT_FALSE(MenuTracker::Active());
        EXPECT_EQ(heard, std::vector<std::string>{});
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(grid->Cells(c.row, 1)->GetText(), text);
        if (c.onGrid) {
            EXPECT_EQ(grid->GetRow(), c.row);
            EXPECT_EQ(grid->GetCol(), 1);
        }
        EXPECT_EQ(fontBox->GetItemIndex(), 0);
    }
}

// A press held on a cell while Alt drops a menu: the menu takes the mouse,
// the release lands on it and Esc closes it, so the grid never sees the
// release.  Its drag selection's timer used to tick on for good, waking an
// idle program every 60 ms; the press now ends where the grid lost the mouse.
TEST_F(GridMenuKeysTest, AMenuDroppedDuringAPressEndsTheGridsDragTimer) {
    grid->SetOptions(grid->GetOptions().Include(kgoMultiSelect));
    const TRect cell = grid->GetCellRect(2, 1);
    const TPoint p{cell.Left + 5, cell.Top + 5};
    TestInput::MouseDown(grid->GetHandle(), p);
    ASSERT_EQ(grid->GetState(), gsSelecting);
    ASSERT_GE(NextTimerDelay(), 0) << "the drag timer runs while the button is held";

    TestInput::KeyPress('F', ssAlt);
    ASSERT_TRUE(MenuTracker::Active());
    TestInput::MouseUp(grid->GetHandle(), p);
    for (int i = 0; i < 3 && MenuTracker::Active(); ++i) TestInput::KeyPress(VK_ESCAPE);
    ASSERT_FALSE(MenuTracker::Active());
    TestInput::AdvanceTime(1000);

    EXPECT_EQ(NextTimerDelay(), -1) << "no timer is left running";
    EXPECT_EQ(grid->GetState(), gsNormal);
    EXPECT_EQ(clicked, std::vector<std::string>{});

    // The grid takes the next press and drag as ever.
    const TRect far = grid->GetCellRect(3, 2);
    TestInput::MouseDown(grid->GetHandle(), p);
    TestInput::MouseMove(grid->GetHandle(), {far.Left + 5, far.Top + 5});
    TestInput::AdvanceTime(70);
    TestInput::MouseUp(grid->GetHandle(), {far.Left + 5, far.Top + 5});
    EXPECT_EQ(grid->GetSelection(), (TGridRegion{2, 1, 3, 2}));
    EXPECT_EQ(NextTimerDelay(), -1);
}

}  // namespace
}  // namespace kiv
