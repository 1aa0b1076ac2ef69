// TCellInfo: the cell's rich text, an RTF document kept in its rich-text
// stream.  Conversions between plain text and RTF go through a scratch
// rich-edit control of the grid's pool (TPooledRichEdit), so the RTF is
// always the engine's own.
//
//   Streams and files   LoadRichTextFromStream, SaveRichTextToStream,
//                       LoadRichTextFromFile, SaveRichTextToFile
//   Controls            LoadRichTextFromRichEdit, SaveRichTextToRichEdit,
//                       AssignRich, AssignToRich, SetRichText
//   Clipboard           PasteFromClipboard
//   Plain text          richPlainText (GetText's rich step), the type change
//                       to and from ctRichEdit (convertRichType)
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/StreamUtils.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/windows/Messages.h"

namespace kiv {

namespace {

// The open rich-text editor on the cell reloads from Rtf, and the grid's saved
// copy (what Esc puts back) becomes Rtf.
void reloadOpenEditor(TCustomKivGrid* Grid, int Row, int Col, TMemoryStream& Rtf) {
    if (!Grid->EditorOnCell(ectRichEdit, Row, Col) || !Grid->GetRichEditor()) return;
    if (TMemoryStream* saved = Grid->GetEditUndoStream()) {
        saved->Clear();
        saved->CopyFrom(Rtf, 0);
        saved->SetPosition(0);
    }
    TCustomKivGrid::NotificationGuard guard(*Grid);
    LoadRichEditLines(Grid->GetRichEditor(), &Rtf);
}

void fireRichChange(TCustomKivGrid* Grid, int Row, int Col) {
    if (Grid->GetChangeGuard()) return;
    if (Grid->OnChange) Grid->OnChange(Grid, Row, Col);
    if (Grid->OnUpdateData) Grid->OnUpdateData(Grid, Row, Col);
}

}  // namespace

// ---- Streams and files ----

void TCellInfo::LoadRichTextFromStream(TStream* Stream) {
    if (!Stream) return;
    // Read whole before anything changes, so a failed read leaves the RTF.
    auto incoming = std::make_unique<TMemoryStream>();
    incoming->CopyFrom(*Stream, 0);
    incoming->SetPosition(0);
    FRichText = std::move(incoming);
    if (GetCellType() != ctRichEdit) return;
    reloadOpenEditor(FGrid, FRow, FCol, *FRichText);
    DrawSelf();
    fireRichChange(FGrid, FRow, FCol);
}

void TCellInfo::SaveRichTextToStream(TStream* Stream) const {
    if (!Stream || !FRichText) return;
    const std::vector<Byte>& bytes = FRichText->Bytes();
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TCellInfo::LoadRichTextFromFile(const WideString& FileName) {
    if (!FileExists(FileName)) return;
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    LoadRichTextFromStream(&file);
}

void TCellInfo::SaveRichTextToFile(const WideString& FileName) const {
    if (!FRichText) return;
    // Encoded in memory, then the file is replaced whole: a failed write
    // never leaves a half file or loses the old one.
    TMemoryStream stream;
    SaveRichTextToStream(&stream);
    stream.SaveToFile(FileName);
}

// ---- Controls ----

void TCellInfo::AssignRich(TKivCustomRichEdit* RichEdit) {
    if (!RichEdit) return;
    // Written aside first: a control that fails to save leaves the RTF.
    auto rtf = std::make_unique<TMemoryStream>();
    SaveRichEditLines(RichEdit, *rtf);
    FRichText = std::move(rtf);
}

void TCellInfo::LoadRichTextFromRichEdit(TKivCustomRichEdit* RichEdit) {
    if (!RichEdit) return;
    AssignRich(RichEdit);
    if (GetCellType() != ctRichEdit) return;
    reloadOpenEditor(FGrid, FRow, FCol, *FRichText);
    DrawSelf();
    fireRichChange(FGrid, FRow, FCol);
}

void TCellInfo::SaveRichTextToRichEdit(TKivCustomRichEdit* RichEdit) {
    if (!RichEdit) return;
    LoadRichEditLines(RichEdit, FRichText.get());
}

void TCellInfo::AssignToRich(TKivCustomRichEdit* RichEdit) {
    if (!RichEdit) return;
    TInplaceRichEdit* open = FGrid->GetRichEditor();
    if (open && open != RichEdit && FGrid->EditorOnCell(ectRichEdit, FRow, FCol) &&
        FGrid->EditorVisible(ectRichEdit))
        AssignRich(open);
    SaveRichTextToRichEdit(RichEdit);
}

void TCellInfo::SetRichText(const WideString& RTF) {
    TPooledRichEdit editor(FGrid, false);
    editor->Clear();
    SetRichEditDefaultFont(editor.get(), *GetFont());
    // WM_SETTEXT reads a text that starts "{\rtf" as an RTF document.
    editor->SetText(RTF);
    AssignRich(editor.get());
}

// ---- Clipboard ----

void TCellInfo::PasteFromClipboard() {
    if (GetCellType() != ctRichEdit) {
        const TClipboard& clipboard = Clipboard();
        if (clipboard.HasFormat(CF_TEXT) || clipboard.HasFormat(CF_UNICODETEXT)) SetText(GetClipboardText());
        return;
    }
    TPooledRichEdit editor(FGrid, false);
    editor->Clear();
    if (!editor->GetCanPaste()) return;  // nothing the control takes: the RTF stays
    SendMessage(editor->GetHandle(), WM_PASTE, 0, 0);
    AssignRich(editor.get());
    DrawSelf();
}

// ---- Plain text ----

WideString TCellInfo::richPlainText() const {
    TPooledRichEdit editor(FGrid, false);
    LoadRichEditLines(editor.get(), FRichText.get());
    return editor->GetText();
}

void TCellInfo::convertRichType(TCellType Old, TCellType New) {
    if (New == ctRichEdit) {
        TPooledRichEdit editor(FGrid, false);
        editor->Clear();
        SetRichEditDefaultFont(editor.get(), PeekFont() ? *GetFont() : *FGrid->GetFont());
        editor->SetText(GetStoredText());
        AssignRich(editor.get());
    } else if (Old == ctRichEdit) {
        WideString plain;
        {
            TPooledRichEdit editor(FGrid, false);
            LoadRichEditLines(editor.get(), FRichText.get());
            plain = editor->GetText();
        }
        SetText(plain);
        if (FRichText) FRichText->Clear();
    }
}

}  // namespace kiv
