// Tool bars and cool bars: buttons lined up by style, check groups, the
// drop-down part opening its menu under the button, the flat look and the
// images, by input and a few pixels each; bands of a cool bar.
#include <gtest/gtest.h>

#include "platform/controls/Panel.h"
#include "platform/controls/ToolBar.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// Each test starts from an empty 300x30 tool bar at the form's top left.
class ToolBarTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        bar = Add<TToolBar>(0, 0, 300, 30);
    }
    // The button is owned by the form and placed on the bar before its style is set, so the bar
    // lays it out by that style.
    TToolButton* AddButton(TToolButtonStyle style = tbsButton) {
        auto* b = new TToolButton(form.get());
        b->SetParent(bar);
        b->SetStyle(style);
        return b;
    }
    // A click in the middle of a button, in form coordinates.
    void ClickOn(TToolButton* b, int dx = -1) {
        // A negative dx means the middle of the button, otherwise dx pixels in from its left; the
        // bar's offset is added because the click goes to the form.
        const int x = bar->GetLeft() + b->GetLeft() + (dx < 0 ? b->GetWidth() / 2 : dx);
        TestInput::Click(form->GetHandle(), TPoint{x, bar->GetTop() + b->GetHeight() / 2});
        TestInput::AdvanceTime(1000);
    }
    TToolBar* bar = nullptr;
};

TEST_F(ToolBarTest, ButtonsLineUpByStyleAndAutoSizeFitsThem) {
    bar->SetIndent(4);
    TToolButton* a = AddButton();
    TToolButton* gap = AddButton(tbsSeparator);
    TToolButton* split = AddButton(tbsDropDown);
    split->OnClick = [](TObject*) {};
    // The drop-down added later has no click handler and keeps the plain width of 23.
    bar->ArrangeButtons();  // the click handler widens the button
    TToolButton* line = AddButton(tbsDivider);
    TToolButton* menuOnly = AddButton(tbsDropDown);
    EXPECT_EQ(bar->GetButtonCount(), 5);
    EXPECT_EQ(bar->GetButtons(2), split);
    // Indexes start at 0, so 5 is one past the last of five buttons and gives null.
    EXPECT_EQ(bar->GetButtons(5), nullptr);
    struct Case {
        TToolButton* button;
        int left, width;
    };
    // Worked out: indent 4, plus 23 gives 27, plus the separator's 8 gives 35; the split button
    // ends at 72, then the divider's 8 gives 80, and the last button ends at 103.
    const Case cases[] = {{a, 4, 23}, {gap, 27, 8}, {split, 35, 23 + TToolButton::kDropDownWidth},
                          {line, 72, 8}, {menuOnly, 80, 23}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.button->GetLeft(), c.left);
        EXPECT_EQ(c.button->GetWidth(), c.width);
        EXPECT_EQ(c.button->GetHeight(), 22);
    }
    bar->SetAutoSize(true);
    // Auto size takes the width to the last button's right edge, 80 + 23, with no indent added
    // after it, and the height to the buttons' 22.
    EXPECT_EQ(bar->GetWidth(), 103);
    EXPECT_EQ(bar->GetHeight(), 22);
    delete gap;  // the rest close up
    // The drop-down moves left by the removed separator's 8, from 35 to 27.
    EXPECT_EQ(split->GetLeft(), 27);
}

TEST_F(ToolBarTest, PanelsFlowWithTheButtonsAndHiddenButtonsGiveWay) {
    TToolButton* a = AddButton();
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 60, 30);
    panel->SetParent(bar);
    TToolButton* b = AddButton();
    bar->SetAutoSize(true);
    // The panel follows the 23-pixel button; the second button then sits at 23 + 60 = 83, and the
    // bar ends at 83 + 23 = 106.
    EXPECT_EQ(panel->GetLeft(), 23);
    EXPECT_EQ(panel->GetTop(), 0);
    EXPECT_EQ(panel->GetWidth(), 60) << "a panel keeps its own size";
    EXPECT_EQ(b->GetLeft(), 83);
    EXPECT_EQ(bar->GetWidth(), 106);
    EXPECT_EQ(bar->GetHeight(), 30) << "the bar grows to its tallest control";
    a->SetVisible(false);
    // With the first button hidden, its 23 pixels are taken up: the panel moves to 0 and the
    // second button to 60.
    EXPECT_EQ(panel->GetLeft(), 0);
    EXPECT_EQ(b->GetLeft(), 60);
    a->SetVisible(true);
    EXPECT_EQ(b->GetLeft(), 83);
}

// The first two buttons form one group and the separator ends it, so c's group holds c alone;
// loose is never grouped.
TEST_F(ToolBarTest, GroupedCheckButtonsActLikeRadioButtons) {
    TToolButton* a = AddButton(tbsCheck);
    TToolButton* b = AddButton(tbsCheck);
    AddButton(tbsSeparator);
    TToolButton* c = AddButton(tbsCheck);
    TToolButton* loose = AddButton(tbsCheck);
    for (TToolButton* x : {a, b, c}) x->SetGrouped(true);
    ClickOn(a);
    EXPECT_TRUE(a->GetDown());
    ClickOn(b);
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(a->GetDown());
    ClickOn(b);  // one of a group stays down
    EXPECT_TRUE(b->GetDown());
    ClickOn(c);  // past the separator: a group of its own
    EXPECT_TRUE(c->GetDown());
    EXPECT_TRUE(b->GetDown());
    // AllowAllUp on a member of a group lets the down button of that group be clicked up.
    b->SetAllowAllUp(true);
    ClickOn(b);
    EXPECT_FALSE(b->GetDown());
    ClickOn(loose);
    // An ungrouped check button toggles, so two clicks leave it up.
    ClickOn(loose);
    EXPECT_FALSE(loose->GetDown());
    TToolButton* plain = AddButton();
    plain->SetDown(true);  // only check buttons stay down
    EXPECT_FALSE(plain->GetDown());
}

TEST_F(ToolBarTest, DropDownButtonOpensItsMenuUnderIt) {
    TPopupMenu menu(form.get());
    auto* item = new TMenuItem(&menu);
    item->SetCaption(u"Row above");
    menu.GetItems()->Add(item);
    int picked = 0, clicks = 0;
    item->OnClick = [&](TObject*) { ++picked; };
    TToolButton* b = AddButton(tbsDropDown);
    b->SetLeft(0);
    b->SetDropdownMenu(&menu);
    std::uint32_t pressedPixel = 0;
    // The chooser stands in for showing the menu: it samples the button's corner while the menu is
    // open and returns the item as picked, which runs its OnClick.
    PopupMenuService::Reset();
    PopupMenuService::SetChooser([&](TPopupMenu*, TPoint) {
        pressedPixel = RenderedPixel(form->GetHandle(), b->GetLeft(), b->GetTop());
        return item;
    });
    ClickOn(b);
    ASSERT_EQ(PopupMenuService::Records().size(), 1u);
    // The menu opens at the button's bottom-left corner, in screen coordinates.
    EXPECT_EQ(PopupMenuService::Records()[0].Point, b->ClientToScreen(TPoint{0, b->GetHeight()}));
    EXPECT_EQ(menu.GetPopupComponent(), b);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(pressedPixel, Rgb(clBtnShadow));  // sunken while the menu is open
    EXPECT_FALSE(b->GetPressed());

    // With a click handler the main part clicks and only the arrow drops.
    b->OnClick = [&](TObject*) { ++clicks; };
    // Rearranging after the handler is set gives the button its separate arrow part.
    bar->ArrangeButtons();
    // Five pixels in is the main part, so it clicks and no menu is recorded; three pixels from the
    // right edge is the arrow, which drops the menu without a click.
    ClickOn(b, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(PopupMenuService::Records().size(), 1u);
    ClickOn(b, b->GetWidth() - 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(PopupMenuService::Records().size(), 2u);
    PopupMenuService::Reset();
}

// Freeing the menu or image list clears the button's and the bar's references, so the later click
// and repaint do not touch freed objects.
TEST_F(ToolBarTest, FreedMenuAndImagesAreLetGo) {
    TToolButton* b = AddButton(tbsDropDown);
    auto* menu = new TPopupMenu(nullptr);
    b->SetDropdownMenu(menu);
    delete menu;
    EXPECT_EQ(b->GetDropdownMenu(), nullptr);
    ClickOn(b);  // no menu: nothing happens
    auto* images = new TImageList(16, 16, nullptr);
    bar->SetImages(images);
    delete images;
    EXPECT_EQ(bar->GetImages(), nullptr);
    Pump();
}

// Pixel 0,0 is the button's top-left edge: face colour at rest, highlight while the mouse at 10,10
// is over the button, shadow once it is down.
TEST_F(ToolBarTest, FlatButtonsShowTheirEdgeUnderTheMouseOrWhenDown) {
    bar->SetFlat(true);
    TToolButton* b = AddButton(tbsCheck);
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnFace));
    TestInput::MouseMove(form->GetHandle(), TPoint{10, 10});
    EXPECT_TRUE(b->GetMouseInControl());
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnHighlight));
    TestInput::MouseMove(form->GetHandle(), TPoint{200, 200});
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnFace));
    b->SetDown(true);
    EXPECT_EQ(Pixel(0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(Pixel(5, 5), Rgb(clBtnHighlight));  // the lighter face of a down button
}

// Pixel 11,11 lies inside a 16x16 image: red when drawn as is, the shadow colour for the disabled
// shape, and the face colour when the index names no image.
TEST_F(ToolBarTest, ButtonsShowTheirImageAndAShapeWhenDisabled) {
    TImageList images(16, 16, nullptr);
    TBitmap red(16, 16);
    red.Canvas()->GetBrush()->SetColor(clRed);
    red.Canvas()->FillRect(Rect(0, 0, 16, 16));
    images.Add(&red, nullptr);
    bar->SetImages(&images);
    TToolButton* b = AddButton();
    b->SetImageIndex(0);
    EXPECT_EQ(Pixel(11, 11), Rgb(clRed));
    b->SetEnabled(false);
    EXPECT_EQ(Pixel(11, 11), Rgb(clBtnShadow));
    b->SetImageIndex(3);  // no such image: the face only
    b->SetEnabled(true);
    EXPECT_EQ(Pixel(11, 11), Rgb(clBtnFace));
    bar->SetImages(nullptr);
}

TEST_F(ToolBarTest, CoolBarStacksItsBandsAndFollowsThem) {
    auto* cool = Add<TCoolBar>(0, 40, 300, 10);
    auto* tools = new TToolBar(form.get());
    tools->SetAutoSize(true);
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 50, 30);
    // AddBand returns the band's index, and adding a control that already has a band returns that
    // band's index instead of adding another.
    EXPECT_EQ(cool->AddBand(tools), 0);
    EXPECT_EQ(cool->AddBand(panel, 34), 1);
    EXPECT_EQ(cool->AddBand(tools), 0);
    const int b = TCoolBar::kBandBorder;
    EXPECT_EQ(tools->GetParent(), cool);
    EXPECT_EQ(tools->GetTop(), b);
    // Each band has a border above and below it: the empty auto-sized tool bar's 22 plus three
    // borders puts the panel's top at 22 + 3b.
    EXPECT_EQ(panel->GetTop(), 22 + 3 * b);
    // The height given to AddBand overrides the panel's own 30, and the width fills the bar less a
    // border each side.
    EXPECT_EQ(panel->GetHeight(), 34);
    EXPECT_EQ(panel->GetWidth(), 300 - 2 * b);
    EXPECT_EQ(cool->GetHeight(), 22 + 34 + 4 * b);
    // Deleting a band's control removes the band, and the rest move up and the bar shrinks to
    // match.
    delete tools;
    EXPECT_EQ(cool->GetBandCount(), 1);
    EXPECT_EQ(panel->GetTop(), b);
    EXPECT_EQ(cool->GetHeight(), 34 + 2 * b);
    // Band index 1 no longer exists once one band is left, and asking for it throws.
    EXPECT_THROW(cool->GetBands(1), EListError);
    Pump();
}

}  // namespace
}  // namespace kiv::test
