// The designer's Cell and Column pages, driven as a person drives them: a
// row is selected and a text committed to it (SetItemValue).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "designer/DesignCatalogue.h"
#include "designer/DesignDispatch.h"
#include "designer/KivDesign.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "tests/designer/DesignTestUtil.h"

namespace kiv::test {

// The member rows of a compound row, as they stand once it is opened
// (named with leading blanks).
inline void addChildRow(TInspector* Page, const WideString& Name, TDesignKind Kind) {
    const TStringList* names = Page->GetProps();
    for (int i = 0; i < names->GetCount(); ++i)
        if (SameText(Trim(names->Get(i)), Name)) return;
    const Variant start = Kind == TDesignKind::Boolean ? Variant(false) : Variant(0);
    Page->AddProperty(WideString(u"    ").append(Name), start, DesignKindTypes(Kind), nullptr, Variant(), {},
                      start, ssClose, Name);
}

// The designer fixture on a design of 10 rows and 6 columns with no cell
// objects, the focus on (2, 1), the design grid with a window.
class DesignPageTest : public DesignTest {
protected:
    void SetUp() override {
        DesignTest::SetUp();
        d = designer.get();
        grid->Clear();
        grid->SetCols(6);
        grid->SetRows(10);
        grid->HandleNeeded();
        grid->SetFocusCell(2, 1);
        ASSERT_EQ(cellObjects(), 0);
        ASSERT_NE(d->FInspectorForm, nullptr);
        cellPage = d->FInspectorForm->CellInspector;
        columnPage = d->FInspectorForm->ColumnInspector;
    }
    void TearDown() override {
        Application->OnIdle = nullptr;
        DesignTest::TearDown();
    }

    static int rowIndex(TInspector* Page, std::u16string_view Name) {
        const TStringList* names = Page->GetProps();
        for (int i = 0; i < names->GetCount(); ++i)
            if (SameText(Trim(names->Get(i)), Name)) return i;
        return -1;
    }
    // Selects the row and commits Text to it.
    static void commit(TInspector* Page, std::u16string_view Name, const WideString& Text) {
        const int at = rowIndex(Page, Name);
        ASSERT_GE(at, 0) << Utf16ToUtf8(Name);
        Page->SetItemIndex(at);
        Page->SetItemValue(Text);
    }
    static WideString shown(TInspector* Page, std::u16string_view Name) {
        const int at = rowIndex(Page, Name);
        return at >= 0 ? Page->GetItemValue(at) : WideString(u"<no row>");
    }
    int cellObjects() const {
        int n = 0;
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetCols(); ++c) n += grid->PeekCell(r, c) != nullptr;
        return n;
    }
    void refresh() { d->KivGrid1AfterSelectCell(grid, grid->GetRealRow(), grid->GetRealCol()); }
    // Runs Step once on the first modal form of type Form that comes up.
    template <class Form>
    void onModal(std::function<void(Form&)> Step) {
        OnModalForm(modalSeen, std::move(Step));
    }

    TfrmDesign* d = nullptr;
    TInspector* cellPage = nullptr;
    TInspector* columnPage = nullptr;
    bool modalSeen = false;
};

}  // namespace kiv::test
