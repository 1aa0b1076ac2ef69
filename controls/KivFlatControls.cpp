// The flat combo boxes: list sizing, the read-only switch and the font list.
#include "controls/KivFlatControls.h"

#include "controls/KivControlResources.h"
#include "platform/graphics/FontFamilies.h"
#include "platform/windows/Messages.h"

namespace kiv {

// ---- TKivFlatCustomComboBox ----

int TKivFlatCustomComboBox::GetListHeight() const {
    const int count = GetItems()->GetCount();
    if (GetDropDownCount() > 0 && count > 0) return GetItemHeight() * std::min(GetDropDownCount(), count) + 4;
    return GetItemHeight() + 4;
}

void TKivFlatCustomComboBox::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (HandleAllocated())
        if (TCustomEdit* edit = GetEditControl()) edit->SetReadOnly(Value);
}

void TKivFlatCustomComboBox::CreateWnd() {
    TCustomComboBox::CreateWnd();
    if (TCustomEdit* edit = GetEditControl()) edit->SetReadOnly(FReadOnly);
}

// ---- TKivFlatFontComboBox ----

TKivFlatFontComboBox::TKivFlatFontComboBox(TComponent* AOwner)
    : TKivFlatCustomComboBox(AOwner), FTrueTypeGlyph(LoadControlBitmap("TRUETYPE")) {
    SetDropDownCount(12);
    SetWidth(150);
    SetReadOnly(true);
    SetSorted(true);
}

void TKivFlatFontComboBox::CreateWnd() {
    TKivFlatCustomComboBox::CreateWnd();
    PopulateList();
}

TKivFlatFontComboBox::~TKivFlatFontComboBox() = default;

void TKivFlatFontComboBox::PopulateList() {
    if (!HandleAllocated()) return;
    TStrings* items = GetItems();
    items->BeginUpdate();
    items->Clear();
    // One enumeration serves the screen and the printer: the PDF printer's
    // families are the screen's.  Names are wide, so no family is lost to a
    // code page.
    EnumFontFamilies(
        nullptr, nullptr,
        [items](const ENUMLOGFONTEX* font, const NEWTEXTMETRICEX*, DWORD type, LPARAM) {
            const WideString name = FaceNameOf(font->elfLogFont);
            if (items->IndexOf(name) < 0) {
                const std::intptr_t data =
                    static_cast<std::intptr_t>(type) |
                    (font->elfLogFont.lfCharSet != SYMBOL_CHARSET ? FontItemNotSymbol : 0);
                items->AddObject(name, reinterpret_cast<TObject*>(data));
            }
            return 1;
        },
        0);
    items->EndUpdate();
}

void TKivFlatFontComboBox::Reset() {
    if (!HandleAllocated()) return;
    FUpdating = true;
    const WideString text = GetText();
    PopulateList();
    const int at = GetItems()->IndexOf(text);
    if (GetItems()->GetCount() > 0) SetItemIndex(at >= 0 ? at : 0);
    FUpdating = false;
}

std::intptr_t TKivFlatFontComboBox::GetItemData(int Index) const {
    if (Index < 0 || Index >= GetItems()->GetCount()) return 0;
    return reinterpret_cast<std::intptr_t>(GetItems()->GetObjects(Index));
}

void TKivFlatFontComboBox::Select() {
    TKivFlatCustomComboBox::Select();
    if (!FUpdating && OnFontClick) OnFontClick(this);
}

void TKivFlatFontComboBox::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_FONTCHANGE) Reset();
    TKivFlatCustomComboBox::Dispatch(Message);
}

}  // namespace kiv
