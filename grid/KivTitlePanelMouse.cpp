// TInnerPanel's mouse handling on the title bands and TDragControl.
#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "grid/KivTitlePanel.h"

namespace kiv {

TDragControl::TDragControl(TWinControl* AParent, const char* ResName)
    : TCustomControl(nullptr), FBitmap(LoadResourceBitmap(ResName)) {
    SetParent(AParent);
}

TDragControl::~TDragControl() = default;
void TDragControl::CreateParams(TCreateParams& Params) { TCustomControl::CreateParams(Params); }
void TDragControl::Paint() {}
void TDragControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TInnerPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
}
void TInnerPanel::MouseMove(TShiftState Shift, int X, int Y) { TCustomPanel::MouseMove(Shift, X, Y); }
void TInnerPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
}
void TInnerPanel::Click() { TCustomPanel::Click(); }
void TInnerPanel::DblClick() { TCustomPanel::DblClick(); }
void TInnerPanel::Dispatch(TMessage& Message) { TCustomPanel::Dispatch(Message); }
void TInnerPanel::CreateMenus() {}
void TInnerPanel::ClickMenu(TObject*) {}
bool TInnerPanel::GetCustomFilter(TKivColumn*, int) { return false; }
void TInnerPanel::CheckDragControl() {}
void TInnerPanel::DrawMoveLine() {}

}  // namespace kiv
