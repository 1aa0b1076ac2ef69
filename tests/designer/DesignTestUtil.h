// The designer tests' fixture: a designer made on the application without
// showing it, its design grid filled with a few cells, and the message-box
// and dialog services reset so a test scripts their answers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {

// Runs Step once on the first modal form of type Form that comes up (from
// the application's idle event); Seen tells whether it came.
template <class Form>
void OnModalForm(bool& Seen, std::function<void(Form&)> Step) {
    Seen = false;
    Application->OnIdle = [&Seen, Step](TObject*, bool&) {
        auto* f = dynamic_cast<Form*>(Screen->GetActiveForm());
        if (!f || Seen) return;
        Seen = true;
        Step(*f);
    };
}

// The designer with its protected state in reach of the tests.
class TTestDesigner : public TfrmDesign {
public:
    using TfrmDesign::FItemLists;
    using TfrmDesign::FModified;
    using TfrmDesign::FUpdatingInspector;
    using TfrmDesign::TfrmDesign;
    void setModified(bool Value) { FModified = Value; }
};

class DesignTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        designer = std::make_unique<TfrmDesign>(Application);
        grid = designer->KivGrid1;
        fillGrid(*grid);
    }
    void TearDown() override {
        TfrmDesign::OnDesignerShow = nullptr;
        designer.reset();
        DialogService::Reset();
        MessageBoxService::Reset();
        WindowsTest::TearDown();
    }

    // A design of 6 rows and 5 columns: a title, a bold header row, two rows
    // of data and a cell framed below.
    static void fillGrid(TKivGrid& Grid) {
        Grid.SetCols(5);
        Grid.SetRows(6);
        Grid.Cells(0, 0)->SetText(u"发票");
        Grid.Cells(1, 0)->SetText(u"Item");
        Grid.Cells(1, 1)->SetText(u"Qty");
        Grid.Cells(1, 2)->SetText(u"Price");
        Grid.Cells(2, 0)->SetText(u"Paper");
        Grid.Cells(2, 1)->SetText(u"3");
        Grid.Cells(2, 2)->SetText(u"4.50");
        Grid.Cells(3, 0)->SetText(u"Ink");
        Grid.Cells(3, 1)->SetText(u"1");
        Grid.Cells(3, 2)->SetText(u"12.00");
        Grid.Cells(1, 0)->GetFont()->SetStyle(fsBold);
        Grid.Cells(3, 2)->SetBottomFrame(true);
    }

    // The designer's component of that name, as type T (nullptr when there
    // is none or it is of another type).
    template <class T>
    T* component(const char16_t* Name) const {
        return dynamic_cast<T*>(designer->FindComponent(Name));
    }

    std::unique_ptr<TfrmDesign> designer;
    TKivGrid* grid = nullptr;  // the designer's KivGrid1
};

}  // namespace kiv::test
