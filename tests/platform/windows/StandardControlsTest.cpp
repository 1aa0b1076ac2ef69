// The first standard controls: TPanel painting, popup menus with radio items
// chosen by the test, and the tip window.
#include <cairo.h>

#include "WindowsTestUtil.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Panel.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

// Each test gets a borderless white form shown at the origin with a 300 x 200 size.
// `PopupMenuService::Reset` runs before the form is made and again after it is freed, so a chooser
// or recorded popups from one test do not carry into the next.
class StandardControlsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        PopupMenuService::Reset();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(0, 0, 300, 200);
        form->SetColor(clWhite);
        form->Show();
    }
    void TearDown() override {
        // The form is freed before the base fixture's teardown, while the window system it lives
        // in is still up.
        form.reset();
        PopupMenuService::Reset();
        WindowsTest::TearDown();
    }
    std::unique_ptr<TForm> form;
};

// The panel spans x 10..109 and y 10..49. The outer bevel's lines sit on the edge pixels (10,10
// and 109,49). The lowered inner bevel sits one pixel in (11,11 and 108,48), with its colours
// swapped. (15,15) lies on the face, and (150,100) lies outside the panel, where the form's white
// shows.
TEST_F(StandardControlsTest, PanelPaintsBevelsAndFace) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 100, 40);
    panel->SetBevelInner(bvLowered);
    // Painting happens when the loop runs, so the pixels are read only after the pump.
    Pump();
    const HWND h = form->GetHandle();
    EXPECT_EQ(RenderedPixel(h, 10, 10), ColorToPixel(clBtnHighlight));  // outer raised: light top-left
    EXPECT_EQ(RenderedPixel(h, 109, 49), ColorToPixel(clBtnShadow));    // dark bottom-right
    EXPECT_EQ(RenderedPixel(h, 11, 11), ColorToPixel(clBtnShadow));     // inner lowered: dark top-left
    EXPECT_EQ(RenderedPixel(h, 108, 48), ColorToPixel(clBtnHighlight));
    EXPECT_EQ(RenderedPixel(h, 15, 15), ColorToPixel(clBtnFace));
    EXPECT_EQ(RenderedPixel(h, 150, 100), ColorToPixel(clWhite));
}

// A pixel counts as dark when its red, green and blue are all below 0x80. With the outer bevel
// off, every dark pixel must lie between x 30 and 90, the middle half of the 120-pixel width. More
// than ten of them shows that the text was drawn at all.
TEST_F(StandardControlsTest, PanelCaptionIsDrawnInTheMiddle) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 120, 30);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(u"WWWW");
    Pump();
    auto s = RenderWindow(form->GetHandle());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    int dark = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            // The surface is read as four bytes per pixel, starting each row at `y * stride`
            // bytes. Red, green and blue are bits 16-23, 8-15 and 0-7 of the word.
            const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) {
                ++dark;
                EXPECT_GT(x, 30);
                EXPECT_LT(x, 90);
            }
        }
    }
    EXPECT_GT(dark, 10);
}

// No pump is needed: the bounds are checked right after `SetAlign` and `SetBounds`. The top panel
// takes the full width and its own 30-pixel height. The client panel takes what is left, and it
// follows the form when the form shrinks to 200 x 100 (right 200, bottom 100).
TEST_F(StandardControlsTest, PanelsAlignInsideAForm) {
    auto* top = new TPanel(form.get());
    top->SetParent(form.get());
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* rest = new TPanel(form.get());
    rest->SetParent(form.get());
    rest->SetAlign(alClient);
    EXPECT_EQ(top->GetBoundsRect(), Rect(0, 0, 300, 30));
    EXPECT_EQ(rest->GetBoundsRect(), Rect(0, 30, 300, 200));
    form->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(rest->GetBoundsRect(), Rect(0, 30, 200, 100));
}

// All five items share group 1. Checking item 4 after item 2 leaves only item 4 checked. Checking
// an item of group 2 must leave group 1 as it was.
TEST_F(StandardControlsTest, RadioItemsOfAGroupExcludeEachOther) {
    TPopupMenu menu(nullptr);
    std::vector<TMenuItem*> items;
    for (int tag = 0; tag < 5; ++tag) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(u"item");
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetTag(tag);
        menu.GetItems()->Add(item);
        items.push_back(item);
    }
    items[2]->SetChecked(true);
    items[4]->SetChecked(true);
    EXPECT_FALSE(items[2]->GetChecked());
    EXPECT_TRUE(items[4]->GetChecked());
    auto* other = new TMenuItem(&menu);
    other->SetRadioItem(true);
    other->SetGroupIndex(2);
    menu.GetItems()->Add(other);
    other->SetChecked(true);
    EXPECT_TRUE(items[4]->GetChecked());  // another group is untouched
}

// Each tag is the item count before `Add`, so the tags 0, 1 and 2 equal the items' positions. The
// click handler copies its item pointer and writes the test's locals by reference.
TEST_F(StandardControlsTest, PopupRecordsThePointAndClicksTheChosenItem) {
    TPopupMenu menu(nullptr);
    menu.SetAutoHotkeys(maManual);
    std::intptr_t clicked = -1;
    TObject* sender = nullptr;
    for (const char16_t* caption : {u"(全部)", u"-", u"(空白)"}) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(caption);
        item->SetTag(menu.GetItems()->GetCount());
        item->OnClick = [&, item](TObject* s) {
            sender = s;
            clicked = item->GetTag();
        };
        menu.GetItems()->Add(item);
    }
    bool popped = false;
    menu.OnPopup = [&](TObject*) { popped = true; };
    // With no chooser set, `OnPopup` still fires and the popup is recorded, but no item is
    // clicked.
    menu.Popup(40, 50);  // no chooser: dismissed
    EXPECT_TRUE(popped);
    EXPECT_EQ(clicked, -1);
    // The chooser picks the item captioned "(空白)", tag 2. Its handler receives the item itself as
    // sender, and the second record holds the point (60, 70).
    PopupMenuService::SetChooser([](TPopupMenu* m, TPoint) { return m->GetItems()->Find(u"(空白)"); });
    menu.Popup(60, 70);
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(sender, menu.GetItems()->GetItems(2));
    EXPECT_EQ(menu.GetPopupPoint(), (TPoint{60, 70}));
    ASSERT_EQ(PopupMenuService::Records().size(), 2u);
    EXPECT_EQ(PopupMenuService::Records()[0].Point, (TPoint{40, 50}));
    // Lines and disabled items are not clicked.
    clicked = -1;
    PopupMenuService::SetChooser([](TPopupMenu* m, TPoint) { return m->GetItems()->GetItems(1); });
    menu.Popup(0, 0);
    menu.GetItems()->GetItems(0)->SetEnabled(false);
    PopupMenuService::SetChooser([](TPopupMenu* m, TPoint) { return m->GetItems()->GetItems(0); });
    menu.Popup(0, 0);
    EXPECT_EQ(clicked, -1);
}

// Deleting an item removes it from its menu's list, so `b` moves up to index 0.
TEST_F(StandardControlsTest, FreeingAnItemTakesItOutOfItsMenu) {
    TPopupMenu menu(nullptr);
    auto* a = new TMenuItem(&menu);
    auto* b = new TMenuItem(&menu);
    menu.GetItems()->Add(a);
    menu.GetItems()->Add(b);
    delete a;
    EXPECT_EQ(menu.GetItems()->GetCount(), 1);
    EXPECT_EQ(menu.GetItems()->GetItems(0), b);
}

// The tip is sized for a 200-pixel width and shown at screen point (500, 400). The focused panel
// and the active form must stay as they were. Pixel (0,0) is the border. (1, height-2) lies just
// inside the left and bottom border, on the tip's face. After `ReleaseHandle` the tip no longer
// reports that it is showing.
TEST_F(StandardControlsTest, TipShowsWithoutTakingTheFocus) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetTabStop(true);
    panel->SetFocus();
    THintWindow tip(nullptr);
    const TRect size = tip.CalcHintRect(200, u"Width: 60");
    EXPECT_GT(size.Width(), 20);
    EXPECT_GT(size.Height(), 8);
    tip.ActivateHint(Bounds(500, 400, size.Width(), size.Height()), u"Width: 60");
    Pump();
    EXPECT_TRUE(tip.IsHintShowing());
    EXPECT_TRUE(IsWindowVisible(tip.GetHandle()));
    EXPECT_TRUE(panel->Focused());
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    EXPECT_EQ(RenderedPixel(tip.GetHandle(), 0, 0), 0u);                                      // border
    EXPECT_EQ(RenderedPixel(tip.GetHandle(), 1, size.Height() - 2), ColorToPixel(clInfoBk));  // tip face
    TRect w;
    GetWindowRect(tip.GetHandle(), w);
    EXPECT_EQ(w.Left, 500);
    tip.ReleaseHandle();
    EXPECT_FALSE(tip.IsHintShowing());
}

// A control's pop-up menu opens at a right-button release over it (at the
// release point) and at Shift+F10 (at its top-left corner); a freed menu is
// forgotten.
TEST_F(StandardControlsTest, PopupMenuOpensAtRightReleaseAndShiftF10) {
    // The menu is held by a `unique_ptr` so it can be freed mid-test. No chooser is set, so each
    // popup is dismissed and only the records change. The right-button release at client (7, 9) is
    // recorded in screen coordinates, and the panel becomes the popup component.
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(20, 30, 100, 50);
    panel->SetPopupMenu(menu.get());
    Pump();
    TestInput::Click(panel->GetHandle(), TPoint{7, 9}, mbRight);
    ASSERT_EQ(PopupMenuService::Records().size(), 1u);
    EXPECT_EQ(PopupMenuService::Records()[0].Menu, menu.get());
    EXPECT_EQ(PopupMenuService::Records()[0].Point, panel->ClientToScreen(TPoint{7, 9}));
    EXPECT_EQ(menu->GetPopupComponent(), panel);
    panel->SetFocus();
    // Shift+F10 goes to the focused panel and is recorded at the screen position of its client
    // origin.
    TestInput::KeyPress(VK_F10, ssShift);
    ASSERT_EQ(PopupMenuService::Records().size(), 2u);
    EXPECT_EQ(PopupMenuService::Records()[1].Point, panel->ClientToScreen(TPoint{0, 0}));
    TestInput::KeyPress(VK_F10);
    EXPECT_EQ(PopupMenuService::Records().size(), 2u) << "F10 alone opens nothing";
    // Once the menu is freed, the panel reports no popup menu and a right click adds no record.
    menu.reset();
    EXPECT_EQ(panel->GetPopupMenu(), nullptr);
    TestInput::Click(panel->GetHandle(), TPoint{7, 9}, mbRight);
    EXPECT_EQ(PopupMenuService::Records().size(), 2u);
}

// Each table row must survive both directions. Text is written with modifiers in the order Shift,
// Ctrl, Alt, as in "Shift+Ctrl+Del". Reading ignores case and modifier order. A missing or unknown
// key name, or empty text, reads as `scNone`. `scNone` and a key with no name, such as `VK_LWIN`,
// both write as empty text. `ShortCutToKey` splits a shortcut back into its key and shift state.
TEST_F(StandardControlsTest, ShortCutsReadAndWriteAsText) {
    struct Case {
        TShortCut shortCut;
        const char16_t* text;
    };
    const Case cases[] = {
        {ShortCut('S', ssCtrl), u"Ctrl+S"},
        {ShortCut(VK_F11, 0), u"F11"},
        {ShortCut(VK_DELETE, ssShift | ssCtrl), u"Shift+Ctrl+Del"},
        {ShortCut(VK_PRIOR, ssAlt), u"Alt+PgUp"},
        {ShortCut('0', ssCtrl | ssAlt), u"Ctrl+Alt+0"},
        {ShortCut(VK_RETURN, 0), u"Enter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCutToText(c.shortCut), c.text);
        EXPECT_EQ(TextToShortCut(c.text), c.shortCut);
    }
    EXPECT_EQ(TextToShortCut(u"ctrl+shift+s"), ShortCut('S', ssCtrl | ssShift));
    EXPECT_EQ(TextToShortCut(u"Ctrl+"), scNone);
    EXPECT_EQ(TextToShortCut(u"Ctrl+Banana"), scNone);
    EXPECT_EQ(TextToShortCut(u""), scNone);
    EXPECT_EQ(ShortCutToText(scNone), u"");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_LWIN, ssCtrl)), u"");
    Word key = 0;
    TShiftState shift = 0;
    ShortCutToKey(TextToShortCut(u"Shift+F3"), key, shift);
    EXPECT_EQ(key, VK_F3);
    EXPECT_EQ(shift, static_cast<TShiftState>(ssShift));
}

// The Save item sits one level down, under File, and still answers Ctrl+S. The F11 item is
// disabled. The edit's `OnKeyDown` counts each 'S' that reaches it, so the test can tell a key
// taken by the menu from one passed on.
TEST_F(StandardControlsTest, FormRunsTheMenuItemOfAShortCutWhereverItsFocusIs) {
    auto menu = std::make_unique<TMainMenu>(nullptr);
    auto* file = new TMenuItem(menu.get());
    file->SetCaption(u"&File");
    menu->GetItems()->Add(file);
    auto* save = new TMenuItem(menu.get());
    save->SetCaption(u"&Save");
    save->SetShortCut(TextToShortCut(u"Ctrl+S"));
    file->Add(save);
    auto* off = new TMenuItem(menu.get());
    off->SetShortCut(TextToShortCut(u"F11"));
    off->SetEnabled(false);
    file->Add(off);
    int saves = 0, offs = 0;
    save->OnClick = [&](TObject*) { ++saves; };
    off->OnClick = [&](TObject*) { ++offs; };
    form->SetMenu(menu.get());

    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 100, 22);
    int editKeys = 0;
    edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == 'S') ++editKeys;
    };
    Pump();
    edit->SetFocus();
    TestInput::KeyPress('S', ssCtrl);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(editKeys, 0) << "a shortcut does not reach the focused control";
    TestInput::KeyPress('S');
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(editKeys, 1);
    TestInput::KeyPress(VK_F11);
    EXPECT_EQ(offs, 0) << "a disabled item takes no shortcut";

    // The handler reads `handled` when it runs, so it marks Ctrl+S handled before the menu sees
    // it.
    bool handled = true;
    form->OnShortCut = [&](Word, TShiftState, bool& Handled) { Handled = handled; };
    TestInput::KeyPress('S', ssCtrl);
    EXPECT_EQ(saves, 1) << "OnShortCut took it first";
    form->OnShortCut = nullptr;
    // Freeing the menu clears the form's reference to it, so Ctrl+S afterwards runs nothing.
    menu.reset();
    EXPECT_EQ(form->GetMenu(), nullptr);
    TestInput::KeyPress('S', ssCtrl);
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace kiv::test
