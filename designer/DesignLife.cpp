// Life cycle of the designer form: the mode, showing (FormShow, then the
// posted login message once the form is on screen), the ways out (OK,
// Cancel, the close box) with their question, the modified flag, the
// designer's message box and tearing down.
//
//   ---- Mode ----
//   ---- Showing ----
//   ---- The ways out ----
//   ---- Modified flag and grid events ----
//   ---- Message box ----
//   ---- Tearing down ----
#include <exception>

#include "controls/InspForm.h"
#include "designer/KivDesign.h"
#include "grid/OwnedMessageBox.h"
#include "model/Messages.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolBar.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "printing/KivPrint.h"

namespace kiv {

// ---- Mode ----

void TfrmDesign::SetInternalDesign(bool Value) {
    FInternalDesign = Value;
    // Applying to a live grid only makes sense when there is one.
    menOK->SetVisible(Value);
    menLineOK->SetVisible(Value);
    btnOK->SetVisible(Value);
    btnLineOK->SetVisible(Value);
}

// ---- Showing ----

void TfrmDesign::FormShow(TObject*) {
    focusDesignGrid();
    UpdateGridProperty();
    FModified = false;
    Invalidate();
    Application->ProcessMessages();
    // The inspector window and the printer wait until the form is on screen.
    PostMessage(GetHandle(), CM_LOGIN, 0, 0);
}

void TfrmDesign::CMLogin() {
    Application->ProcessMessages();
    // A designer closed before its login arrived has nothing to show.
    if (!GetVisible()) return;
    FInspectorForm->Show();
    SetForegroundWindow(GetHandle());
    menInspector->SetChecked(true);
    FInspectorForm->Refresh();
    Application->ProcessMessages();
    if (!GetVisible()) return;
    FDesignPrint->SettingPrinter();
    UpdateReportProperty();
    KivGrid1->SetRow(0);
    KivGrid1->SetCol(0);
}

void TfrmDesign::focusDesignGrid() {
    // The grid is the form's active control first, so that the activation
    // this focus brings (and every later return to the window) gives the
    // keys to the grid, not to the first control of the tab order.
    SetActiveControl(KivGrid1);
    if (KivGrid1->HandleAllocated()) kiv::SetFocus(KivGrid1->GetHandle());
    KivGrid1->Perform(CM_UIACTIVATE, 0, 0);
}

// ---- The ways out ----

void TfrmDesign::commitDesignEditor() {
    if (KivGrid1->GetEditorMode()) KivGrid1->HideEditor();
}

TModalResult TfrmDesign::askToKeepChanges() {
    const int answer = MessageBox(LoadResString(FInternalDesign ? SApplyWarning : SSaveWarning),
                                  LoadResString(SErrorCaption), MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (answer == IDNO) return mrCancel;
    if (answer != IDYES) return mrNone;
    if (FInternalDesign) return mrOk;
    // Yes in file mode means "keep my work in the file": when nothing was
    // saved (no name and Save As cancelled, overwriting refused, the save
    // failed) the designer stays open rather than dropping the design.
    try {
        return btnSaveClick(this) ? mrOk : mrNone;
    } catch (const std::exception& e) {
        Application->HandleException(this, e);
        return mrNone;
    }
}

void TfrmDesign::btnOKClick(TObject*) {
    commitDesignEditor();
    FClosing = true;
    SetModalResult(mrOk);
}

void TfrmDesign::btnCancelClick(TObject*) {
    commitDesignEditor();
    FClosing = true;
    if (!FModified) {
        SetModalResult(mrCancel);
        return;
    }
    const TModalResult result = askToKeepChanges();
    if (result == mrNone)
        FClosing = false;
    else
        SetModalResult(result);
}

void TfrmDesign::FormClose(TObject*, TCloseAction& Action) {
    commitDesignEditor();
    if (!FClosing && FModified) {
        const TModalResult result = askToKeepChanges();
        if (result == mrNone) {
            Action = caNone;
            return;
        }
        // No leaves the mrCancel that closing the window set.
        if (result == mrOk) SetModalResult(mrOk);
    }
    FInspectorForm->Close();
}

// ---- Modified flag and grid events ----

void TfrmDesign::SetModifiedTrue() {
    if (KivGrid1->GetRealRow() >= 0 && KivGrid1->GetRealCol() >= 0) FModified = true;
}

void TfrmDesign::KivGrid1UpdateData(TObject* Sender, int Row, int Col) {
    if (!FCellModifying) KivGrid1AfterSelectCell(Sender, Row, Col);
    SetModifiedTrue();
}

void TfrmDesign::OnFilteredEvent(TObject*) { FModified = true; }

void TfrmDesign::KivGrid1KeyDown(TObject*, Word&, TShiftState) {}
void TfrmDesign::FormKeyDown(TObject*, Word&, TShiftState) {}

void TfrmDesign::InspectorFormHide(TObject*) { menInspector->SetChecked(false); }

// ---- Message box ----

int TfrmDesign::MessageBox(const WideString& Text, const WideString& Caption, int Flags) {
    // The box appears on the whole monitor of the active window (the grid's
    // own box uses the work area), and the design grid takes the focus back.
    const HWND owner = HandleAllocated() ? GetHandle() : nullptr;
    const HWND grid = KivGrid1->HandleAllocated() ? KivGrid1->GetHandle() : nullptr;
    return ShowOwnedMessageBox(owner, grid, Text, Caption, static_cast<UINT>(Flags),
                               TBoxMonitorArea::WholeMonitor);
}

// ---- Tearing down ----

void TfrmDesign::FormDestroy(TObject*) {
    // The dialogs and the design print component belong to the form's
    // component tree; the item lists behind the enumerated rows go with the
    // form after the inspector rows that point into them.  The paper codes
    // are all that is left.
    FPaperCodes.clear();
    FPaperCodes.shrink_to_fit();
}

}  // namespace kiv
