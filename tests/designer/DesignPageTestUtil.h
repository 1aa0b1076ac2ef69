// A designer with its Cell and Column pages, driven as a person drives
// them: a row is selected and a text committed to it (SetItemValue).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivDialogs.h"
#include "designer/DesignCatalogue.h"
#include "designer/DesignDispatch.h"
#include "designer/KivDesign.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "tests/platform/windows/WindowsTestUtil.h"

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

class DesignPageTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        d = std::make_unique<TfrmDesign>(Application);
        grid = d->KivGrid1;
        ensurePages();
        grid->SetCols(6);
        grid->SetRows(10);
        grid->HandleNeeded();
        grid->SetFocusCell(2, 1);
    }
    void TearDown() override {
        Application->OnIdle = nullptr;
        d.reset();
        DialogService::Reset();
        MessageBoxService::Reset();
        WindowsTest::TearDown();
    }

    // The form's construction makes the inspector window and the font
    // dialog; a form built without them gets them here.
    void ensurePages() {
        if (!d->FInspectorForm) {
            d->FInspectorForm = new TfrmInspForm(d.get(), nullptr);
            TfrmDesign* form = d.get();
            auto bind = [form](TDesignCallback Callback) -> TNotifyEvent {
                switch (Callback) {
                    case TDesignCallback::SelFont:
                        return [form](TObject* s) { form->SelFont(s); };
                    case TDesignCallback::SelGraphic:
                        return [form](TObject* s) { form->SelGraphic(s); };
                    case TDesignCallback::SelItems:
                        return [form](TObject* s) { form->SelItems(s); };
                    case TDesignCallback::SelMask:
                        return [form](TObject* s) { form->SelMask(s); };
                    case TDesignCallback::SelCellFieldName:
                        return [form](TObject* s) { form->SelCellFieldName(s); };
                    case TDesignCallback::SelFieldName:
                        return [form](TObject* s) { form->SelFieldName(s); };
                    default:
                        return {};
                }
            };
            FillDesignPage(*d->FInspectorForm->CellInspector, TDesignPage::Cell, lists, bind);
            FillDesignPage(*d->FInspectorForm->ColumnInspector, TDesignPage::Column, lists, bind);
            d->FInspectorForm->CellInspector->OnModify = [form](int i) { form->OnModify(i); };
            d->FInspectorForm->ColumnInspector->OnModify = [form](int i) { form->OnColumnModify(i); };
        }
        if (!d->FFontDialog) d->FFontDialog = new TKivFontDialog(d.get());
        cellPage = d->FInspectorForm->CellInspector;
        columnPage = d->FInspectorForm->ColumnInspector;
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
        modalSeen = false;
        Application->OnIdle = [this, Step](TObject*, bool&) {
            auto* f = dynamic_cast<Form*>(Screen->GetActiveForm());
            if (!f || modalSeen) return;
            modalSeen = true;
            Step(*f);
        };
    }

    TDesignItemLists lists;
    std::unique_ptr<TfrmDesign> d;
    TKivGrid* grid = nullptr;
    TInspector* cellPage = nullptr;
    TInspector* columnPage = nullptr;
    bool modalSeen = false;
};

}  // namespace kiv::test
