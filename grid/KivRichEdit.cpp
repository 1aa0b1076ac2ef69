// Hidden rich-edit controls of the grid's pools (see KivRichEdit.h).
#include "grid/KivRichEdit.h"

#include "grid/CellTextLayout.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/ScrollBar.h"

namespace kiv {

TBaseRichEdit::TBaseRichEdit(TComponent* AOwner) : TWinControl(AOwner) {}

void TBaseRichEdit::SetText(const WideString& Value) {
    FText = Value;
    updateContentRange();
}

void TBaseRichEdit::SetWordWrap(bool Value) {
    FWordWrap = Value;
    updateContentRange();
}

void TBaseRichEdit::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    updateContentRange();
}

void TBaseRichEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    updateContentRange();
}

void TBaseRichEdit::updateContentRange() {
    if (!HandleAllocated()) return;
    int height = 0;
    if (!FText.empty()) {
        TBitmap scratch;
        scratch.SetSize(1, 1);
        TCanvas& canvas = *scratch.Canvas();
        canvas.GetFont()->Assign(*GetFont());
        // Without word wrap the text keeps its lines whatever the width.
        const int width = FWordWrap ? GetWidth() : 1 << 20;
        height = WrappedTextHeight(&canvas, FText, TRect{0, 0, width, 0}, taLeftJustify);
    }
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = height;
    SetScrollInfo(GetHandle(), SB_VERT, info, false);
}

}  // namespace kiv
