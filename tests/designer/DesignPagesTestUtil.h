// The Grid and Report page tests' designer: a designer form made without a
// display on a new grid (4 x 4, as a grid starts), and the steps a person takes on a page
// (select a row and commit a text, click a compound row's mark).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivDialogs.h"
#include "designer/KivDesign.h"
#include "platform/core/Strings.h"
#include "platform/print/Printers.h"
#include "printing/KivPrint.h"
#include "tests/designer/DesignTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {

class DesignPagesTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        d = std::make_unique<TTestDesigner>(Application);
        d->UpdateGridProperty();
        d->UpdateReportProperty();
        d->FModified = false;
    }
    void TearDown() override {
        d.reset();
        DialogService::Reset();
        Printer()->ResetPrinterList();
        WindowsTest::TearDown();
    }

    TInspector& gridPage() { return *d->FInspectorForm->GridInspector; }
    TInspector& reportPage() { return *d->FInspectorForm->ReportInspector; }
    TInspector& cellPage() { return *d->FInspectorForm->CellInspector; }
    TInspector& columnPage() { return *d->FInspectorForm->ColumnInspector; }
    TCustomKivGrid& grid() { return *d->KivGrid1; }
    TKivPrint& print() { return *d->FDesignPrint; }

    // The index of the row named Name (trimmed, without regard to case); -1.
    static int RowIndex(const TInspector& Page, const WideString& Name) {
        for (int i = 0; i < Page.GetCount(); ++i)
            if (SameText(Trim(Page.GetProps()->Get(i)), Trim(Name))) return i;
        return -1;
    }

    // Selects row Name and commits Text to it, as typing and Enter do.
    static void Commit(TInspector& Page, const WideString& Name, const WideString& Text) {
        const int index = RowIndex(Page, Name);
        ASSERT_GE(index, 0) << Utf16ToUtf8(Name);
        Page.SetItemIndex(index);
        Page.SetItemValue(Text);
    }

    // The text row Name shows.
    static WideString Shown(const TInspector& Page, const WideString& Name) {
        const int index = RowIndex(Page, Name);
        return index >= 0 ? Page.GetItemValue(index) : WideString(u"<no row>");
    }

    // Clicks the expand mark of compound row Name.
    static void ClickMark(TInspector& Page, const WideString& Name) {
        const int index = RowIndex(Page, Name);
        ASSERT_GE(index, 0) << Utf16ToUtf8(Name);
        Page.SetItemIndex(index);
        Page.ClickNote();
    }

    std::unique_ptr<TTestDesigner> d;
};

}  // namespace kiv::test
