// The designer as a person meets it once it is on screen: the keys go to
// the design grid (also after the window was left and came back), and a
// value the grid refuses in the inspector does not stay on show.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

class DesignShownKeyboardTest : public test::WindowsTest {
protected:
    void TearDown() override {
        Application->OnIdle = nullptr;
        TfrmDesign::OnDesignerShow = nullptr;
        designer.reset();
        MessageBoxService::Reset();
        WindowsTest::TearDown();
    }
    // A designer in file mode on a 6 x 4 design whose title cell (0, 0) is
    // named "tot" and set in a font of its own.
    TfrmDesign& makeShownDesigner() {
        designer = std::make_unique<TfrmDesign>(Application);
        designer->SetInternalDesign(false);
        designer->SetWindowState(wsNormal);
        designer->SetBounds(0, 0, 800, 600);
        TKivGrid* grid = designer->KivGrid1;
        grid->SetDesignerGrid(true);
        grid->SetCols(4);
        grid->SetRows(6);
        grid->Cells(0, 0)->SetText(u"Invoice");
        grid->Cells(0, 0)->GetFont()->SetName(u"Arial");
        grid->Cells(0, 0)->SetName(u"tot");
        return *designer;
    }
    // Shows the designer modally and runs Step at its first idle moment,
    // once it is on screen with its inspector; then it ends.
    void runShown(TfrmDesign& d, const std::function<void(TfrmDesign&)>& Step) {
        bool ran = false;
        Application->OnIdle = [&](TObject*, bool& Done) {
            Done = false;
            if (d.GetModalResult() != mrNone) return;
            if (!ran) {
                ran = true;
                Step(d);
            }
            // A changed design is left unsaved.
            if (d.GetModified()) MessageBoxService::QueueAnswer(IDNO);
            d.SetModalResult(mrCancel);
        };
        d.ShowModal();
        Application->OnIdle = nullptr;
        EXPECT_TRUE(ran);
    }
    std::unique_ptr<TfrmDesign> designer;
};

TEST_F(DesignShownKeyboardTest, TheKeysGoToTheGridAlsoAfterTheWindowComesBack) {
    // Opened the way applications and the design tool open it: through the
    // live grid's entry, on a copy of that grid.
    TKivGrid live(nullptr);
    live.SetCols(4);
    live.SetRows(6);
    live.Cells(0, 0)->SetText(u"Invoice");
    live.Cells(0, 0)->GetFont()->SetName(u"Arial");
    bool ran = false;
    TfrmDesign::OnDesignerShow = [&ran](TfrmDesign& Shown) {
        TfrmDesign* d = &Shown;
        Application->OnIdle = [d, &ran](TObject*, bool& Done) {
            Done = false;
            if (d->GetModalResult() != mrNone) return;
            if (!ran) {
                ran = true;
                TKivGrid* grid = d->KivGrid1;
                EXPECT_EQ(GetFocus(), grid->GetHandle());
                ASSERT_EQ(grid->GetRealRow(), 0);
                TestInput::KeyPress(VK_DOWN);
                EXPECT_EQ(grid->GetRealRow(), 1);
                // The window manager takes the activation away (to no window,
                // then to the inspector window) and hands it back.
                for (const HWND away : {HWND(nullptr), d->FInspectorForm->GetHandle()}) {
                    SetActiveWindow(away);
                    TestInput::Pump();
                    SetActiveWindow(d->GetHandle());
                    TestInput::Pump();
                    EXPECT_EQ(GetFocus(), grid->GetHandle());
                }
                TestInput::KeyPress(VK_DOWN);
                EXPECT_EQ(grid->GetRealRow(), 2);
                EXPECT_EQ(Utf16ToUtf8(grid->Cells(0, 0)->GetFont()->GetName()), "Arial");
                EXPECT_FALSE(d->GetModified());
            }
            if (d->GetModified()) MessageBoxService::QueueAnswer(IDNO);
            d->SetModalResult(mrCancel);
        };
    };
    EXPECT_FALSE(live.DesignCells(false, u""));
    TfrmDesign::OnDesignerShow = nullptr;
    Application->OnIdle = nullptr;
    EXPECT_TRUE(ran);
}

TEST_F(DesignShownKeyboardTest, ARefusedNameLeavesTheRowShowingTheCellsOwn) {
    TfrmDesign& d = makeShownDesigner();
    runShown(d, [](TfrmDesign& d) {
        TKivGrid* grid = d.KivGrid1;
        TInspector* page = d.FInspectorForm->CellInspector;
        // To the cell below the title, by the keyboard.
        ASSERT_EQ(GetFocus(), grid->GetHandle());
        TestInput::KeyPress(VK_DOWN);
        ASSERT_EQ(grid->GetRealRow(), 1);
        int nameRow = -1;
        for (int i = 0; i < page->GetProps()->GetCount(); ++i)
            if (SameText(Trim(page->GetProps()->Get(i)), u"Name")) nameRow = i;
        ASSERT_GE(nameRow, 0);
        page->SetItemIndex(nameRow);
        TestInput::Pump();
        TEditex* edit = page->GetEdit();
        ASSERT_TRUE(edit->GetVisible());
        TestInput::Click(edit->GetHandle(), TPoint{4, edit->GetHeight() / 2});
        TestInput::TypeText(u"tot");
        MessageBoxService::QueueAnswer(IDOK);
        TestInput::KeyPress(VK_RETURN);
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        EXPECT_EQ(MessageBoxService::Records()[0].Text, u"名为 tot 的单元格已经存在");
        EXPECT_EQ(Utf16ToUtf8(grid->Cells(1, 0)->GetName()), "");
        EXPECT_EQ(Utf16ToUtf8(grid->Cells(0, 0)->GetName()), "tot");
        EXPECT_EQ(Utf16ToUtf8(page->GetItemValue(nameRow)), "");
        if (edit->GetVisible()) {
            EXPECT_EQ(Utf16ToUtf8(edit->GetText()), "");
        }
        // A name of its own is taken and shown.
        TestInput::Click(edit->GetHandle(), TPoint{4, edit->GetHeight() / 2});
        TestInput::TypeText(u"sub");
        TestInput::KeyPress(VK_RETURN);
        EXPECT_EQ(Utf16ToUtf8(grid->Cells(1, 0)->GetName()), "sub");
        EXPECT_EQ(Utf16ToUtf8(page->GetItemValue(nameRow)), "sub");
    });
}

// A formula that cannot be compiled (a bracket left open) typed into a
// design cell: Enter tells it in the application's box, and the same box
// comes when the focus leaves the grid instead, as a person clicks the
// inspector, the tool bar and the inspector again; once, and the designer
// goes on with the text in the cell.
TEST_F(DesignShownKeyboardTest, AFormulaThatCannotCompileIsToldOnceWhetherEnterOrTheFocusCommitsIt) {
    struct Case {
        const char* name;
        bool byEnter;
    };
    const Case cases[] = {{"Enter", true}, {"the focus leaving for the inspector", false}};
    std::vector<MessageBoxService::TRecord> told;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        TfrmDesign& d = makeShownDesigner();
        runShown(d, [&](TfrmDesign& d) {
            TKivGrid* grid = d.KivGrid1;
            ASSERT_EQ(GetFocus(), grid->GetHandle());
            TestInput::KeyPress(VK_DOWN);
            TestInput::TypeText(u"=(1+2");
            ASSERT_TRUE(grid->GetEditorMode());
            if (c.byEnter) {
                TestInput::KeyPress(VK_RETURN);
            } else {
                const HWND inspector = d.FInspectorForm->CellInspector->GetHandle();
                TestInput::Click(inspector, TPoint{60, 30});
                TestInput::Click(d.ToolBar1->GetHandle(), TPoint{d.ToolBar1->GetWidth() - 5, 5});
                TestInput::Click(inspector, TPoint{60, 50});
                EXPECT_EQ(GetActiveWindow(), d.FInspectorForm->GetHandle());
            }
            ASSERT_EQ(MessageBoxService::Records().size(), 1u);
            told.push_back(MessageBoxService::Records()[0]);
            EXPECT_EQ(Utf16ToUtf8(told.back().Text), "Compile error: syntax fault.");
            EXPECT_FALSE(grid->GetEditorMode());
            EXPECT_EQ(Utf16ToUtf8(grid->Cells(1, 0)->GetText()), "=(1+2");
            // The designer goes on: the keys move in the grid again.
            SetActiveWindow(d.GetHandle());
            TestInput::Pump();
            TestInput::KeyPress(VK_DOWN);
            EXPECT_EQ(grid->GetRealRow(), 2);
            EXPECT_EQ(MessageBoxService::Records().size(), 1u);
        });
        designer.reset();
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].Text, told[0].Text);
    EXPECT_EQ(told[1].Caption, told[0].Caption);
    EXPECT_EQ(told[1].Flags, told[0].Flags);
}

}  // namespace
}  // namespace kiv
