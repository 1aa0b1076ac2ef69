// The modeless find and replace dialogs (see FindDialogs.h).
#include "platform/windows/FindDialogs.h"

#include "platform/windows/Controls.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

TFindDialog::TFindDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TFindDialog::runDialog(int Kind) {
    TDialogRequest request;
    request.Kind = static_cast<TCommonDialogKind>(Kind);
    if (auto* owner = dynamic_cast<TWinControl*>(GetOwner()); owner && owner->HandleAllocated())
        request.Owner = owner->GetHandle();
    request.Data = this;
    // Open while the answer runs: the user may already search from it.
    FOpen = true;
    const bool shown = DialogService::Execute(request);
    if (!shown) FOpen = false;
    return shown;
}

bool TFindDialog::Execute() { return runDialog(static_cast<int>(TCommonDialogKind::Find)); }

void TFindDialog::SetPosition(const TPoint& Value) {
    const int width = FBounds.Width(), height = FBounds.Height();
    FBounds = TRect{Value.X, Value.Y, Value.X + width, Value.Y + height};
}

void TFindDialog::Find() {
    FOptions.Include(frFindNext);
    if (OnFind) OnFind(this);
}

void TFindDialog::CloseDialog() {
    if (!FOpen) return;
    FOpen = false;
    if (OnClose) OnClose(this);
}

bool TReplaceDialog::Execute() { return runDialog(static_cast<int>(TCommonDialogKind::Replace)); }

void TReplaceDialog::Replace(bool All) {
    TFindOptions options = GetOptions();
    options.Exclude(All ? frReplace : frReplaceAll).Include(All ? frReplaceAll : frReplace);
    SetOptions(options);
    if (OnReplace) OnReplace(this);
}

}  // namespace kiv
