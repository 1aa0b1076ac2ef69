// Dialog keys of forms: see DialogKeys.h.  The focused window's control is
// asked what it wants (WM_GETDLGCODE, CM_WANTSPECIALKEY); what it leaves goes
// to the form: Tab moves through the tab order, arrows move among buttons,
// the rest is broadcast to the form's controls.
#include "platform/windows/DialogKeys.h"

#include "platform/windows/Forms.h"

namespace kiv {

namespace {

// The control of the window, or of its nearest ancestor that has one.
TWinControl* controlOf(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT)) {
        if (TWinControl* c = TWinControl::FindControl(h)) return c;
    }
    return nullptr;
}

TCustomForm* formOf(TWinControl* control) {
    if (auto* form = dynamic_cast<TCustomForm*>(control)) return form;
    return GetParentForm(control);
}

LRESULT dialogCode(const MSG& Msg) {
    MSG copy = Msg;
    return SendMessage(Msg.hwnd, WM_GETDLGCODE, Msg.wParam, PtrToLParam(&copy));
}

bool keyDown(const MSG& Msg) {
    const Word vk = static_cast<Word>(Msg.wParam);
    TWinControl* control = controlOf(Msg.hwnd);
    TCustomForm* form = control ? formOf(control) : nullptr;
    if (!form) return false;
    LRESULT mask = 0;
    switch (vk) {
        case VK_TAB:
            mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_ESCAPE:
            mask = DLGC_WANTALLKEYS;
            break;
        default:
            return false;
    }
    if (control->Perform(CM_WANTSPECIALKEY, vk, Msg.lParam)) return false;
    const LRESULT code = dialogCode(Msg);
    if (code & (mask | DLGC_WANTALLKEYS)) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (vk == VK_TAB && !ctrl && !alt) {
        TWinControl* from = control == form ? form->GetActiveControl() : control;
        form->SelectNext(from, GetKeyState(VK_SHIFT) >= 0, true);
        return true;
    }
    if (mask == DLGC_WANTARROWS) {
        // Only buttons give the arrows to the form; every other control that
        // does not ask for them keeps its arrows.
        if (!(code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) || control == form || !control->GetParent())
            return false;
        const bool forward = vk == VK_RIGHT || vk == VK_DOWN;
        TWinControl* next = control->GetParent()->FindNextControl(control, forward, false, true);
        if (!next) return true;
        next->SetFocus();
        // An arrow onto a radio button chooses it, as a click would.
        if (next->HandleAllocated() &&
            (SendMessage(next->GetHandle(), WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            SendMessage(next->GetHandle(), BM_CLICK, 0, 0);
        return true;
    }
    return form->Perform(CM_DIALOGKEY, vk, Msg.lParam) != 0;
}

bool sysChar(const MSG& Msg) {
    TWinControl* control = controlOf(Msg.hwnd);
    TCustomForm* form = control ? formOf(control) : nullptr;
    if (!form) return false;
    return form->Perform(CM_DIALOGCHAR, Msg.wParam, Msg.lParam) != 0;
}

}  // namespace

bool HandleDialogKey(const MSG& Msg) {
    switch (Msg.message) {
        case WM_KEYDOWN:
            return keyDown(Msg);
        case WM_SYSCHAR:
            return sysChar(Msg);
        default:
            return false;
    }
}

}  // namespace kiv
