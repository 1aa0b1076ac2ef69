// TNotebook and its pages (see Notebook.h).
#include "platform/controls/Notebook.h"

#include "platform/core/Strings.h"

namespace kiv {

// ---- TPage ----

TPage::TPage(TNotebook* ANotebook, const WideString& ACaption)
    : TCustomControl(ANotebook), FCaption(ACaption) {
    FControlStyle |= csAcceptsControls;
    // Pages start hidden, and SetPageIndex shows only the active one; alClient makes each page
    // fill the notebook.
    FVisible = false;
    FAlign = alClient;
    FColor = clBtnFace;
    SetParentColor(true);
    SetParent(ANotebook);
}

void TPage::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());
}

// ---- TNotebook ----

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle |= csAcceptsControls;
    SetBounds(0, 0, 150, 150);
}

TNotebook::~TNotebook() = default;

TPage* TNotebook::AddPage(const WideString& Caption) {
    auto* page = new TPage(this, Caption);
    FPages.push_back(page);
    // Only the first page added, while the index is still -1, becomes active; OnPageChanged fires
    // for it, and later pages stay hidden.
    if (FPageIndex < 0) SetPageIndex(0);
    return page;
}

void TNotebook::SetPages(const std::vector<WideString>& Names) {
    for (TPage* page : FPages) delete page;
    FPages.clear();
    // The index is reset before the pages are added again, so AddPage makes the first new name
    // active; an empty list leaves no page active and fires no OnPageChanged.
    FPageIndex = -1;
    for (const WideString& name : Names) AddPage(name);
}

TPage* TNotebook::GetPage(int Index) const {
    return Index >= 0 && Index < GetPageCount() ? FPages[static_cast<size_t>(Index)] : nullptr;
}

void TNotebook::SetPageIndex(int Value) {
    // A repeated index returns early, so OnPageChanged fires only on a real change.
    if (Value < 0 || Value >= GetPageCount() || Value == FPageIndex) return;
    // The new page shows before the old one hides, so the notebook never
    // shows its bare background.
    FPages[static_cast<size_t>(Value)]->SetVisible(true);
    FPages[static_cast<size_t>(Value)]->BringToFront();
    // GetPage gives nullptr for -1, so on the first activation there is no page to hide.
    if (TPage* old = GetPage(FPageIndex)) old->SetVisible(false);
    FPageIndex = Value;
    if (OnPageChanged) OnPageChanged(this);
}

WideString TNotebook::GetActivePage() const {
    const TPage* page = GetPage(FPageIndex);
    return page ? page->GetCaption() : WideString();
}

void TNotebook::SetActivePage(const WideString& Value) {
    for (int i = 0; i < GetPageCount(); ++i) {
        // The first page whose caption matches wins when captions repeat.
        if (CompareText(FPages[static_cast<size_t>(i)]->GetCaption(), Value) == 0) {
            SetPageIndex(i);
            return;
        }
    }
}

}  // namespace kiv
