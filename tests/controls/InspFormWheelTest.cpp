// The wheel over the inspector window as it is shown, with the focus where
// showing the window put it: the inspector of the page in front scrolls,
// the others stay.
#include <gtest/gtest.h>

#include <memory>

#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/PageControl.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// Each run gets a shown owner form, a registry file inside a temporary directory, and an inspector
// form created on top of that owner.
class InspFormShownWheelTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The registry is pointed into the temporary directory before any form exists, so whatever
        // the inspector form reads from it comes from there.
        SetRegistryFile(Dir.File("config/registry.ini"));
        Owner = std::make_unique<TForm>(nullptr);
        Owner->SetBounds(50, 50, 600, 400);
        Owner->Show();
        Form = new TfrmInspForm(Owner.get(), Owner->GetHandle());
    }
    void TearDown() override {
        // Destroying Owner also destroys the inspector form, and this happens while the temporary
        // registry file is still set.
        Owner.reset();
        SetRegistryFile(u"");
        WindowsTest::TearDown();
    }
    test::TempDir Dir;
    std::unique_ptr<TForm> Owner;
    TfrmInspForm* Form = nullptr;  // owned by Owner
};

TEST_F(InspFormShownWheelTest, AStepScrollsThePageInFrontWhereverShowingPutTheFocus) {
    // Each of the four inspectors gets 200 rows between BeginUpdate and EndUpdate, so every one of
    // them has a vertical range to scroll.
    for (TInspector* inspector :
         {Form->GridInspector, Form->CellInspector, Form->ColumnInspector, Form->ReportInspector}) {
        inspector->BeginUpdate();
        for (int i = 0; i < 200; ++i) {
            const WideString name = WideString(u"Row").append(IntToStr(i));
            inspector->AddProperty(name, Variant(name), {dtString}, nullptr, Variant(), nullptr,
                                   Variant(name), ssOpen, u"");
        }
        inspector->EndUpdate();
    }
    // The column page is brought to the front before showing, so the focus lands wherever showing
    // puts it on that page.
    Form->PageControl1->SetActivePage(Form->TabColumn);
    Form->Show();
    TestInput::Pump();
    ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
    // One wheel notch, given as -WHEEL_DELTA for down, must scroll the column inspector by exactly
    // one row height, and the opposite notch must bring it back to 0.
    const int line = Form->ColumnInspector->GetItemHeight();
    ASSERT_GT(line, 0);
    const TPoint over{100, 150};
    TestInput::Wheel(Form->GetHandle(), over, -WHEEL_DELTA);
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), line);
    TestInput::Wheel(Form->GetHandle(), over, WHEEL_DELTA);
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), 0);
    // The hidden pages' inspectors must not move at all.
    for (TInspector* other : {Form->GridInspector, Form->CellInspector, Form->ReportInspector})
        EXPECT_EQ(other->Position(sbVertical), 0);
    // With its list down the object box keeps the wheel for the list.
    Form->cbbObject->GetItems()->Add(u"Cells(0,0)");
    Form->cbbObject->GetItems()->Add(u"Cells(0,1)");
    Form->cbbObject->SetFocus();
    Form->cbbObject->SetDroppedDown(true);
    TestInput::Pump();
    // The same downward notch over the same point now leaves the column inspector at 0, because
    // the open list takes it.
    TestInput::Wheel(Form->GetHandle(), over, -WHEEL_DELTA);
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), 0);
    Form->cbbObject->SetDroppedDown(false);
}

}  // namespace
}  // namespace kiv
