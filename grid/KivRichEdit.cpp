// The grid's rich-edit controls (see KivRichEdit.h).
//
//   ---- Construction ----   no 3-D frame, no tab stop, a vertical scroll bar
//   ---- Editor ----         BoundsChanged (line spacing applied), UpdateContents
//                            (the cell's RTF); the rest is the cell editors'
//                            common layer (editing/CellEditorKeys.h)
#include "grid/KivRichEdit.h"

#include "editing/CellEditorKeys.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Construction ----

TBaseRichEdit::TBaseRichEdit(TComponent* AOwner) : TKivRichEdit(AOwner) {
    SetScrollBars(ssVertical);
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetDoubleBuffered(false);
}

// ---- Pooled controls and RTF transfers ----

namespace {

void setRedraw(TBaseRichEdit* Editor, bool On) {
    SendMessage(Editor->GetHandle(), WM_SETREDRAW, On ? 1 : 0, 0);
}

}  // namespace

TRichViewHold::TRichViewHold(TBaseRichEdit* Editor) : FEditor(Editor) { setRedraw(FEditor, false); }

TRichViewHold::~TRichViewHold() { setRedraw(FEditor, true); }

TPooledRichEdit::TPooledRichEdit(TCustomKivGrid* Grid, bool Measuring)
    : FGrid(Grid),
      FEditor(Grid->GetRichEdt(Measuring ? Grid->GetRichMeasurePool() : Grid->GetRichEditPool(),
                               Measuring ? 3 : 5)) {
    setRedraw(FEditor, false);
}

TPooledRichEdit::~TPooledRichEdit() {
    // Emptied while its view is still held: it has nothing to catch up on.
    if (FEditor->Document().GetLength() > 0) FEditor->Clear();
    setRedraw(FEditor, true);
    FGrid->ReleaseRichEdt(FEditor);
}

void LoadRichEditLines(TKivCustomRichEdit* RichEdit, TMemoryStream* Rtf) {
    if (!RichEdit) return;
    if (!Rtf || Rtf->GetSize() == 0) {
        RichEdit->Clear();
        return;
    }
    Rtf->SetPosition(0);
    RichEdit->GetLines()->LoadFromStream(*Rtf);
}

void SaveRichEditLines(TKivCustomRichEdit* RichEdit, TMemoryStream& Rtf) {
    Rtf.Clear();
    if (RichEdit) RichEdit->GetLines()->SaveToStream(Rtf);
    Rtf.SetPosition(0);
}

void SetRichEditDefaultFont(TKivCustomRichEdit* RichEdit, const TFont& Font) {
    TKivTextAttributes* a = RichEdit->GetDefAttributes();
    a->SetName(Font.GetName());
    a->SetSize(Font.GetSize());
    a->SetStyle(Font.GetStyle());
    a->SetCharset(Font.GetCharset());
    a->SetColor(Font.GetColor());
}

template class TCellEditor<TBaseRichEdit>;

TInplaceRichEdit::~TInplaceRichEdit() {
    if (FAdapter) FAdapter->DetachRichEdit(this);
}

void TInplaceRichEdit::SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Value) {
    if (FAdapter) FAdapter->DetachRichEdit(this);
    FAdapter = std::move(Value);
    if (FAdapter) FAdapter->AttachRichEdit(this);
}

// ---- Editor ----

void TInplaceRichEdit::BoundsChanged() {
    if (!HandleAllocated()) return;
    TRect r{2, 2, GetWidth() - 2, GetHeight()};
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    if (FGrid) {
        // The grid's line spacing is how the cell shows, not an edit: it
        // leaves nothing to undo in an editor that had nothing to undo.
        const bool couldUndo = SendMessage(GetHandle(), EM_CANUNDO, 0, 0) != 0;
        SetRichEditLineSpacing(GetHandle(), FGrid->GetRTFLineSpaceTwips());
        if (!couldUndo) SendMessage(GetHandle(), EM_EMPTYUNDOBUFFER, 0, 0);
    }
    SendMessage(GetHandle(), EM_SCROLLCARET_USER, 0, 0);
}

int TInplaceRichEdit::GetCaretIndex() { return GetSelStart() + GetSelLength(); }

void TInplaceRichEdit::UpdateContents() {
    TCellInfo* c = cell();
    if (!c || !FGrid) return;
    TCustomKivGrid::NotificationGuard guard(*FGrid);
    LoadRichEditLines(this, c->PeekRichText());
}

}  // namespace kiv
