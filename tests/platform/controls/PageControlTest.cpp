// Page controls and tab sheets: the active sheet alone shows and fills the
// page area; clicks on tabs, Ctrl+Tab and arrows change pages as a user
// would (OnChanging may refuse, OnChange follows); sheets come and go.
#include <gtest/gtest.h>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/PageControl.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// The fixture puts a 280 by 200 page control at 10, 10 and adds three sheets, owned by the form,
// in tab order. The sheets vector keeps that order for the tests, and changes counts OnChange.
class PageControlTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        pages = Add<TPageControl>(10, 10, 280, 200);
        for (const char16_t* caption : {u"数字", u"对齐", u"字体"}) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
            sheets.push_back(sheet);
        }
        // OnChange is hooked only after every sheet is added, so whatever activated sheet 0 is not
        // counted and changes starts at 0.
        pages->OnChange = [this](TObject*) { ++changes; };
    }
    TPageControl* pages = nullptr;
    std::vector<TTabSheet*> sheets;
    int changes = 0;
};

TEST_F(PageControlTest, ActiveSheetAloneShowsInThePageArea) {
    EXPECT_EQ(pages->GetActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->GetVisible());
    EXPECT_FALSE(sheets[1]->GetVisible());
    const TRect r = sheets[0]->GetBoundsRect();
    // The sheet sits 4 pixels inside the control on the left, right and bottom, and 4 below the
    // tab row: 280 - 4 = 276 and 200 - 4 = 196.
    EXPECT_EQ(r.Left, 4);
    EXPECT_EQ(r.Top, pages->TabHeight() + 4);
    EXPECT_EQ(r.Right, 276);
    EXPECT_EQ(r.Bottom, 196);
    pages->SetActivePageIndex(2);  // by code: no OnChange
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(sheets[2]->GetVisible());
    EXPECT_FALSE(sheets[0]->GetVisible());
    EXPECT_EQ(sheets[2]->GetBoundsRect(), r);
    // Only indices 0 to 2 exist, so index 3 throws.
    EXPECT_THROW(pages->GetPages(3), EListError);
}

TEST_F(PageControlTest, ClickingATabChangesThePageUnlessRefused) {
    bool allow = true;
    // The handler copies the local flag on each request, so setting allow to false refuses every
    // later change.
    pages->OnChanging = [&](TObject*, bool& Allow) { Allow = allow; };
    const TRect second = pages->TabRect(1);
    TestInput::Click(pages->GetHandle(), TPoint{second.Left + 5, second.Top + 5});
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    EXPECT_EQ(changes, 1);
    allow = false;
    TestInput::AdvanceTime(1000);
    const TRect third = pages->TabRect(2);
    TestInput::Click(pages->GetHandle(), TPoint{third.Left + 5, third.Top + 5});
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    // The refused click leaves sheet 1 active and does not raise OnChange.
    EXPECT_EQ(changes, 1);
}

TEST_F(PageControlTest, CtrlTabAndArrowsStepThroughThePages) {
    auto* inside = Add<TCheckBox>(5, 5, 100, 17, sheets[0]);
    inside->SetFocus();
    TestInput::KeyPress(VK_TAB, ssCtrl);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    // The checkbox's sheet is now hidden, so the focus moves to the page control.
    EXPECT_TRUE(pages->Focused());  // the focus left the hidden sheet
    TestInput::KeyPress(VK_TAB, ssCtrl | ssShift);
    EXPECT_EQ(pages->GetActivePage(), sheets[0]);
    TestInput::KeyPress(VK_LEFT);  // wraps to the last page
    EXPECT_EQ(pages->GetActivePage(), sheets[2]);
    // Each of the three key presses counts as a user change.
    EXPECT_EQ(changes, 3);
    // A hidden tab is skipped.
    sheets[0]->SetTabVisible(false);
    // From sheet 2, Right wraps to the start, skips the hidden tab of sheet 0 and lands on sheet
    // 1.
    TestInput::KeyPress(VK_RIGHT);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
}

TEST_F(PageControlTest, TheControlsOfHiddenSheetsAnswerNoKeys) {
    auto* ok = Add<TButton>(5, 5, 75, 25, sheets[1]);
    ok->SetCaption(u"&Go");
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    auto* here = Add<TCheckBox>(5, 5, 100, 17, sheets[0]);
    here->SetFocus();
    // The button's sheet is hidden, so neither its accelerator nor Enter as the default button
    // clicks it.
    TestInput::KeyPress('G', ssAlt);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(clicks, 0);
    pages->SetActivePage(sheets[1]);
    here = Add<TCheckBox>(5, 40, 100, 17, sheets[1]);
    here->SetFocus();
    TestInput::KeyPress(VK_RETURN);
    TestInput::KeyPress('G', ssAlt);
    // With its sheet active, Enter and Alt+G each click the button once, which makes 2.
    EXPECT_EQ(clicks, 2);
}

TEST_F(PageControlTest, RemovingTheActiveSheetActivatesAnother) {
    // Deleting the active sheet takes it out of the control, and the next sheet becomes active and
    // visible.
    delete sheets[0];
    EXPECT_EQ(pages->GetPageCount(), 2);
    EXPECT_EQ(pages->GetActivePage(), sheets[1]);
    EXPECT_TRUE(sheets[1]->GetVisible());
    // Moving sheet 2 to the front pushes sheet 1 to index 1.
    sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pages->GetPages(0), sheets[2]);
    EXPECT_EQ(sheets[1]->GetPageIndex(), 1);
}

TEST_F(PageControlTest, PaintsTabsOverARaisedFrame) {
    const int h = pages->TabHeight();
    // Pixel takes form coordinates: the control starts at x 10, and x 289 = 10 + 280 - 1 is its
    // last column. The point at y 10 + h + 20 lies 20 pixels below the tab row.
    EXPECT_EQ(Pixel(10, 10 + h + 20), Rgb(clBtnHighlight));  // left edge of the frame
    EXPECT_EQ(Pixel(289, 10 + h + 20), Rgb(cl3DDkShadow));   // right edge
    const TRect second = pages->TabRect(1);
    EXPECT_EQ(Pixel(10 + second.Left, 10 + second.Top + 5), Rgb(clBtnHighlight));
}

TEST_F(PageControlTest, TabsShowTheirImagesLeftOfTheCaption) {
    const TRect plain = pages->TabRect(1);
    TImageList* images = new TImageList(20, 20, nullptr);
    TBitmap red(20, 20);
    red.Canvas()->GetBrush()->SetColor(clRed);
    red.Canvas()->FillRect(Rect(0, 0, 20, 20));
    images->Add(&red, nullptr);
    pages->SetImages(images);
    sheets[1]->SetImageIndex(0);
    // Index 5 is past the list's single image, so that tab keeps its plain width.
    sheets[2]->SetImageIndex(5);  // no such image: a plain tab
    // A 20-pixel image list makes the tab row 26 high.
    EXPECT_EQ(pages->TabHeight(), 26);
    EXPECT_EQ(sheets[0]->GetBoundsRect().Top, 26 + 4);  // the sheets follow the taller row
    const TRect tab = pages->TabRect(1);
    EXPECT_EQ(tab.Width(), plain.Width() + 20 + 3);
    EXPECT_EQ(pages->TabRect(2).Width(), plain.Width());
    // A point 16 pixels into the tab, at half its height, lies inside the red image.
    EXPECT_EQ(Pixel(10 + tab.Left + 6 + 10, 10 + tab.Top + tab.Height() / 2), Rgb(clRed));
    // Deleting the list clears the control's reference and restores the plain widths and the sheet
    // top.
    delete images;  // a freed list is let go
    EXPECT_EQ(pages->GetImages(), nullptr);
    EXPECT_EQ(pages->TabRect(1).Width(), plain.Width());
    EXPECT_EQ(sheets[0]->GetBoundsRect().Top, pages->TabHeight() + 4);
}

}  // namespace
}  // namespace kiv::test
