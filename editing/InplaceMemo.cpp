// TBaseMemo and TInplaceMemo, the memo editor.
//
//   ---- Construction ----   the grid's memo: no 3-D frame, no tab stop, no border
//   ---- Editor ----         BoundsChanged, UpdateContents (the rest is the
//                            cell editors' common layer, CellEditorKeys.h)
#include "editing/InplaceMemo.h"

#include "editing/CellEditorKeys.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Construction ----

TBaseMemo::TBaseMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetDoubleBuffered(false);
}

template class TCellEditor<TBaseMemo>;

// ---- Editor ----

void TInplaceMemo::BoundsChanged() {
    if (HandleAllocated()) SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

void TInplaceMemo::UpdateContents() {
    TCellInfo* c = cell();
    if (!c || !FGrid) return;
    TCustomKivGrid::NotificationGuard guard(*FGrid);
    SetText(FGrid->GetEditText(c, c->GetText()));
}

}  // namespace kiv
