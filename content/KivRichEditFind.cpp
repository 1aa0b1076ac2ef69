// TKivCustomRichEdit: searching, the find and replace dialogs, printing, the
// right-button menu and the object operations of a control without OLE.
//
//   ---- Search ----       FindText (EM_FINDTEXTEX), FindEditText (a dialog's
//                          text and options from the selection on), FindNext
//   ---- Dialogs ----      FindDialog / ReplaceDialog (made on first use),
//                          replace and replace-all, AdjustFindDialogPosition
//   ---- Printing ----     Print: EM_FORMATRANGE page by page on the printer
//   ---- Menus ----        MouseUp (right button pops the built-in menu),
//                          popupAtCaret (the same from the keyboard),
//                          TPopupRichMenu (Init enables, MenuClick acts)
//   ---- Objects ----      the operations of a control without an OLE interface
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "content/KivRichEdit.h"
#include "model/Messages.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/FileDialogs.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Casts a pointer for the WPARAM or LPARAM slot of SendMessage; the record it points to must
// outlive the call.
LPARAM ptr(const void* p) { return reinterpret_cast<LPARAM>(p); }

// EM_GETTEXTLENGTHEX's record: flags 0 and code page 0 count characters.
struct GETTEXTLENGTHEX {
    DWORD flags = 0;
    UINT codepage = 0;
};

// Asks the window for its text length in characters on every call. FindEditText uses it to size a
// forward search, Print uses it to know when pages end, and Init uses it to enable select-all and
// save.
int textLength(HWND Wnd) {
    GETTEXTLENGTHEX length;
    length.flags = 0;
    length.codepage = 0;
    return static_cast<int>(SendMessage(Wnd, EM_GETTEXTLENGTHEX, static_cast<WPARAM>(ptr(&length)), 0));
}

}  // namespace

// ---- Search ----

int TKivCustomRichEdit::FindText(const WideString& SearchStr, int StartPos, int Length,
                                 TRichSearchTypes Options) {
    // The range runs from StartPos to StartPos + |Length|. StartPos 10 with Length 5 or -5 both
    // give 10..15. StartPos 100 with Length INT_MAX gives 2147483747, which is clamped to LONG's
    // 2147483647.
    FINDTEXTEXW find;
    find.chrg.cpMin = StartPos;
    // Kept inside the integers: a huge Length searches to the end.
    const long long end = static_cast<long long>(StartPos) + std::llabs(static_cast<long long>(Length));
    find.chrg.cpMax = static_cast<LONG>(std::min<long long>(end, std::numeric_limits<LONG>::max()));
    find.lpstrText = SearchStr.c_str();
    // Without stBackward the search runs down (FT_DOWN); the whole-word and match-case flags are
    // added independently of direction.
    WPARAM flags = (Options & stBackward) ? 0 : FT_DOWN;
    if (Options & stWholeWord) flags |= FT_WHOLEWORD;
    if (Options & stMatchCase) flags |= FT_MATCHCASE;
    const HWND wnd = GetHandle();
    // EM_FINDTEXTEX returns the match's character position or -1 and fills chrgText with the
    // matched range. That range is what gets selected and scrolled into view when stSetSelection
    // is set.
    const int result = static_cast<int>(SendMessage(wnd, EM_FINDTEXTEX, flags, ptr(&find)));
    if (result >= 0 && (Options & stSetSelection)) {
        SendMessage(wnd, EM_EXSETSEL, 0, ptr(&find.chrgText));
        SendMessage(wnd, EM_SCROLLCARET, 0, 0);
    }
    return result;
}

// Turns a dialog's options into one FindText call. A null dialog returns false without touching
// FLastFindDialog.
bool TKivCustomRichEdit::FindEditText(TFindDialog* Dialog, bool AdjustPos, bool Events) {
    if (!Dialog) return false;
    const TFindOptions options = Dialog->GetOptions();
    TRichSearchTypes search = stSetSelection;
    const int selStart = GetSelStart(), selEnd = selStart + GetSelLength();
    int start, length;
    // A downward search runs from the selection's end to one past the text's end: with 50
    // characters and 10..13 selected, start is 13 and length is 50 - 13 + 1 = 38. An upward search
    // starts at the selection's start with length start + 1.
    if (options.Contains(frDown)) {
        start = std::max(selStart, selEnd);
        length = textLength(GetHandle()) - start + 1;
    } else {
        search |= stBackward;
        start = std::min(selStart, selEnd);
        length = start + 1;
    }
    if (options.Contains(frMatchCase)) search |= stMatchCase;
    if (options.Contains(frWholeWord)) search |= stWholeWord;
    const bool found = FindText(Dialog->GetFindText(), start, length, search) >= 0;
    // Only a dialog with non-empty find text becomes the one FindNext repeats, so a later empty
    // search does not wipe out the last usable one.
    if (!Dialog->GetFindText().empty()) FLastFindDialog = Dialog;
    if (found && AdjustPos) AdjustFindDialogPosition(Dialog);
    if (!found && Events) TextNotFound(Dialog);
    return found;
}

// The find text is read live, so clearing it in the remembered dialog disables FindNext.
bool TKivCustomRichEdit::GetCanFindNext() {
    return HandleAllocated() && FLastFindDialog && !FLastFindDialog->GetFindText().empty();
}

// Repeats the last dialog's search with its current options. A miss fires TextNotFound, and the
// dialog is never moved.
bool TKivCustomRichEdit::FindNext() { return GetCanFindNext() && FindEditText(FLastFindDialog, false, true); }

// A null dialog reports an empty string to OnTextNotFound.
void TKivCustomRichEdit::TextNotFound(TFindDialog* Dialog) {
    if (OnTextNotFound) OnTextNotFound(this, Dialog ? Dialog->GetFindText() : WideString());
}

void TKivCustomRichEdit::CloseFindDialog(TFindDialog* Dialog) {
    if (OnCloseFindDialog) OnCloseFindDialog(this, Dialog);
}

// ---- Dialogs ----

void TKivCustomRichEdit::setUpFindDialog(TFindDialog* Dialog, const WideString& FindStr) {
    // An empty FindStr keeps whatever text the dialog already holds. The handlers are reassigned
    // on every call, so each show routes its events back to this control.
    if (!FindStr.empty()) Dialog->SetFindText(FindStr);
    Dialog->OnFind = [this](TObject* Sender) { findDialogFind(Sender); };
    Dialog->OnClose = [this](TObject* Sender) { findDialogClose(Sender); };
}

// The dialog is created once, owned by this control, and reused on later calls. On creation it
// takes the replace dialog's find text, so both start from the same search.
TFindDialog* TKivCustomRichEdit::FindDialog(const WideString& FindStr) {
    if (!FFindDialog) {
        FFindDialog = new TFindDialog(this);
        if (FReplaceDialog) FFindDialog->SetFindText(FReplaceDialog->GetFindText());
    }
    setUpFindDialog(FFindDialog, FindStr);
    FFindDialog->Execute();
    return FFindDialog;
}

// Uses the same lazy creation as FindDialog, seeded from the find dialog's text. OnReplace is
// bound after the shared find and close handlers.
TReplaceDialog* TKivCustomRichEdit::ReplaceDialog(const WideString& FindStr, const WideString& ReplaceStr) {
    if (!FReplaceDialog) {
        FReplaceDialog = new TReplaceDialog(this);
        if (FFindDialog) FReplaceDialog->SetFindText(FFindDialog->GetFindText());
    }
    setUpFindDialog(FReplaceDialog, FindStr);
    if (!ReplaceStr.empty()) FReplaceDialog->SetReplaceText(ReplaceStr);
    FReplaceDialog->OnReplace = [this](TObject* Sender) { replaceDialogReplace(Sender); };
    FReplaceDialog->Execute();
    return FReplaceDialog;
}

void TKivCustomRichEdit::findDialogFind(TObject* Sender) {
    // A Find press searches from the selection, moves the dialog off a match and reports a miss.
    FindEditText(static_cast<TFindDialog*>(Sender), true, true);
}

void TKivCustomRichEdit::findDialogClose(TObject* Sender) {
    CloseFindDialog(static_cast<TFindDialog*>(Sender));
}

void TKivCustomRichEdit::replaceDialogReplace(TObject* Sender) {
    auto* dialog = static_cast<TReplaceDialog*>(Sender);
    const TFindOptions options = dialog->GetOptions();
    const WideString& replacement = dialog->GetReplaceText();
    // A single Replace searches from the selection in the dialog's direction and selects any hit,
    // which is then replaced as an undoable edit (wParam 1). A miss replaces nothing.
    if (!options.Contains(frReplaceAll)) {
        if (options.Contains(frReplace) && FindEditText(dialog, true, true))
            SendMessage(GetHandle(), EM_REPLACESEL, 1, ptr(replacement.c_str()));
        return;
    }
    // An empty find text has nothing to replace: said so at once.
    if (dialog->GetFindText().empty()) {
        TextNotFound(dialog);
        return;
    }
    // The direction follows the dialog's Up/Down option, the same one FindEditText searches with.
    const bool backward = !options.Contains(frDown);
    int count = 0;
    {
        // No selection or change events while it runs; both come back on
        // every way out.
        TNotifyEvent selectionChange = std::move(OnSelectionChange);
        // TRestore holds a reference to selectionChange, so it is declared after it and destroyed
        // before it. Until then, SelectionChange calls inside the loop reach no handler.
        OnSelectionChange = nullptr;
        FRichLines->EnableChange(false);
        struct TRestore {
            TKivCustomRichEdit* Edit;
            TNotifyEvent& Saved;
            ~TRestore() {
                Edit->FRichLines->EnableChange(true);
                Edit->OnSelectionChange = std::move(Saved);
            }
        } restore{this, selectionChange};
        int lastFound = -1;
        // Going forward, EM_REPLACESEL leaves the caret after the inserted text, so the next
        // search starts past it. Replacing "a" with "aa" in "aXa" finds 0, then 3 in "aaXa", then
        // nothing in "aaXaa", giving count 2.
        while (FindEditText(dialog, false, false)) {
            const int found = GetSelStart();
            // Each match lies beyond the last one; a replacement that holds
            // the find text is never searched again.
            if (lastFound >= 0 && (backward ? found >= lastFound : found < lastFound)) break;
            lastFound = found;
            SendMessage(GetHandle(), EM_REPLACESEL, 1, ptr(replacement.c_str()));
            // Going backward, the selection collapses to the match's start, so the next upward
            // search begins before the replaced text.
            if (backward) SetSelection(found, found, false);
            ++count;
        }
        // The not-found report or the dialog move happens while the events are still switched off.
        if (count == 0)
            TextNotFound(dialog);
        else
            AdjustFindDialogPosition(dialog);
    }
    // By this point the handler and change notification are back, and each event fires once for
    // the whole batch, only if something was replaced.
    if (count > 0) {
        Change();
        SelectionChange();
    }
}

// Moves the dialog vertically, and only when it covers the selection's start or a point 20 pixels
// below its end; X never changes.
void TKivCustomRichEdit::AdjustFindDialogPosition(TFindDialog* Dialog) {
    if (!Dialog || !Dialog->HasWindow()) return;
    const int selStart = GetSelStart();
    const TPoint topLeft = ClientToScreen(GetCharPos(selStart));
    TPoint bottomRight = ClientToScreen(GetCharPos(selStart + GetSelLength()));
    bottomRight.Y += 20;
    const TRect dialog = Dialog->GetBounds();
    if (!dialog.Contains(topLeft) && !dialog.Contains(bottomRight)) return;
    const int height = dialog.Height();
    TPoint moved{dialog.Left, dialog.Top};
    // The dialog goes above the selection if its height plus a 20-pixel gap fits there. Otherwise
    // it goes 40 pixels below the selection's top if that fits the screen height, and otherwise it
    // stays put. Height 150 with the selection at y 400 moves it to 400 - 20 - 150 = 230.
    if (height + 20 < topLeft.Y)
        moved.Y = topLeft.Y - 20 - height;
    else if (topLeft.Y + height < GetSystemMetrics(SM_CYSCREEN))
        moved.Y = topLeft.Y + 40;
    Dialog->SetPosition(moved);
}

// ---- Printing ----

TRect TKivCustomRichEdit::PrintRenderRect(const TRect& PageRect, int PageWidth, int PageHeight, int PixelsX,
                                          int PixelsY) {
    // Dots per inch are floored at 1 so the twip conversion never divides by zero.
    PixelsX = std::max(1, PixelsX);
    PixelsY = std::max(1, PixelsY);
    // An empty or inverted FPageRect means the whole page. Each pixel coordinate becomes twips,
    // 1440 per inch: 4800 pixels at 600 dpi give 4800 * 1440 / 600 = 11520 twips, which is eight
    // inches.
    if (PageRect.Right <= PageRect.Left || PageRect.Bottom <= PageRect.Top)
        return TRect{0, 0, PageWidth * 1440 / PixelsX, PageHeight * 1440 / PixelsY};
    return TRect{PageRect.Left * 1440 / PixelsX, PageRect.Top * 1440 / PixelsY,
                 PageRect.Right * 1440 / PixelsX, PageRect.Bottom * 1440 / PixelsY};
}

void TKivCustomRichEdit::Print(const WideString& Caption) {
    TPrinter* printer = Printer();
    printer->SetTitle(Caption);
    printer->BeginDoc();
    const HDC dc = printer->GetHandle();
    const HWND wnd = GetHandle();
    FORMATRANGE range;
    range.hdc = range.hdcTarget = dc;
    const TRect render = PrintRenderRect(FPageRect, printer->GetPageWidth(), printer->GetPageHeight(),
                                         GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    // rcPage stays fixed, while rc is set from render on every pass, so each page starts from the
    // full rectangle whatever the previous call left in it.
    range.rcPage = render;
    const int length = textLength(wnd);
    // A cpMax of -1 has each call format from cpMin to the end of the text.
    range.chrg.cpMax = -1;
    // MM_TEXT makes the DC's units device pixels while formatting. TFlush frees the control's
    // cached format data and puts the old mode back when Print leaves: after EndDoc on the normal
    // path, or while an exception passes.
    const int oldMode = SetMapMode(dc, MM_TEXT);
    struct TFlush {
        HWND Wnd;
        HDC Dc;
        int Mode;
        ~TFlush() {
            SendMessage(Wnd, EM_FORMATRANGE, 0, 0);
            SetMapMode(Dc, Mode);
        }
    } flush{wnd, dc, oldMode};
    // Clears any format data cached by an earlier render before the first page.
    SendMessage(wnd, EM_FORMATRANGE, 0, 0);
    try {
        int position = 0;
        for (;;) {
            range.rc = render;
            range.chrg.cpMin = position;
            // With wParam 1 the call draws as well as measures. It returns the first character
            // that did not fit, which becomes the next page's start.
            const int next = static_cast<int>(SendMessage(wnd, EM_FORMATRANGE, 1, ptr(&range)));
            // A call that places nothing would print blank pages for ever.
            if (next == -1 || next >= length || next <= position) break;
            position = next;
            printer->NewPage();
        }
    } catch (...) {
        // A throw between BeginDoc and EndDoc aborts the job if one is open and passes the
        // exception on; EndDoc is then skipped.
        if (printer->GetPrinting()) printer->Abort();
        throw;
    }
    printer->EndDoc();
}

// ---- Menus ----

void TKivCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TRichEditControl::MouseUp(Button, Shift, X, Y);
    // The base class handles the event first. Only a right click, with a menu attached, pops it up
    // at the click point converted to screen coordinates.
    if (Button != mbRight || !FRichPopupMenu) return;
    const TPoint at = ClientToScreen(TPoint{X, Y});
    // Init runs just before each popup, so the enabled states match the selection, text, undo and
    // clipboard at that moment.
    FRichPopupMenu->Init();
    FRichPopupMenu->Popup(at.X, at.Y);
}

void TKivCustomRichEdit::popupAtCaret() {
    if (!FRichPopupMenu) return;
    TPoint caret;
    // The system caret is used only if it belongs to this window and its position can be read;
    // otherwise the menu opens at the selection's end.
    if (GetCaretWindow() != FHandle || !::kiv::GetCaretPos(caret)) caret = GetCharPos(GetSelection().cpMax);
    const TPoint at = ClientToScreen(caret);
    FRichPopupMenu->Init();
    FRichPopupMenu->Popup(at.X, at.Y);
}

namespace {

// The items in order: tag and message-table entry; -1 stands for a separator.
struct TRichMenuItem {
    int Tag;
    int Caption;
};
// Tags 0 to 10 are the case labels that both Init and MenuClick switch on, so a tag must keep the
// same meaning in all three places.
constexpr TRichMenuItem kRichMenuItems[] = {
    {0, SUndoMenuCaption},
    {-1, 0},
    {1, SCutMenuCaption},
    {2, SCopyMenuCaption},
    {3, SPasteMenuCaption},
    {4, SDeleteMenuCaption},
    {-1, 0},
    {5, SSelAllMenuCaption},
    {-1, 0},
    {6, SSuperscriptMenuCaption},
    {7, SSubscriptMenuCaption},
    {-1, 0},
    {8, SLoadFromFileMenuCaption},
    {9, SSaveToFileMenuCaption},
    {10, SInsertObjectMenuCaption},
};

}  // namespace

TPopupRichMenu::TPopupRichMenu(TComponent* AOwner) : TPopupMenu(AOwner) {
    for (const TRichMenuItem& entry : kRichMenuItems) {
        auto* item = new TMenuItem(this);
        // Separator rows get a "-" caption and no click handler.
        if (entry.Tag < 0) {
            item->SetCaption(u"-");
        } else {
            item->SetCaption(LoadResString(entry.Caption));
            item->SetTag(entry.Tag);
            // Every action item shares MenuClick, which tells them apart by tag.
            item->OnClick = [this](TObject* Sender) { MenuClick(Sender); };
        }
        GetItems()->Add(item);
    }
}

void TPopupRichMenu::Init() {
    // Without an attached edit, the items keep their previous enabled state.
    if (!FRichEdit) return;
    const HWND wnd = FRichEdit->GetHandle();
    const bool selected = FRichEdit->GetSelLength() >= 1;
    const bool hasText = textLength(wnd) > 0;
    const bool canUndo = SendMessage(wnd, EM_CANUNDO, 0, 0) != 0;
    const bool canPaste = FRichEdit->GetCanPaste();
    TMenuItem* items = GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        TMenuItem* item = items->GetItems(i);
        bool enabled = true;
        // Load from file (8) and insert object (10) fall to the default case and are always
        // enabled.
        switch (item->GetTag()) {
            case 0:  // separators carry tag 0 too and follow the undo state
                enabled = canUndo;
                break;
            case 1:
            case 2:
            case 4:
            case 6:
            case 7:
                enabled = selected;
                break;
            case 3:
                enabled = canPaste;
                break;
            case 5:
            case 9:
                enabled = hasText;
                break;
            default:
                break;
        }
        item->SetEnabled(enabled);
    }
}

void TPopupRichMenu::MenuClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!FRichEdit || !item) return;
    const HWND wnd = FRichEdit->GetHandle();
    // Runs the open or save dialog owned by the edit's window. A cancel or an empty name returns
    // false and leaves FileName untouched, so nothing is loaded or saved.
    const auto fileDialog = [&](TCommonDialogKind Kind, WideString& FileName) {
        TFileDialogData data;
        TDialogRequest request;
        request.Kind = Kind;
        request.Owner = wnd;
        request.Data = &data;
        if (!DialogService::Execute(request) || data.FileName.empty()) return false;
        FileName = data.FileName;
        return true;
    };
    WideString fileName;
    switch (item->GetTag()) {
        case 0:
            SendMessage(wnd, WM_UNDO, 0, 0);
            break;
        case 1:
            SendMessage(wnd, WM_CUT, 0, 0);
            break;
        case 2:
            SendMessage(wnd, WM_COPY, 0, 0);
            break;
        case 3:
            SendMessage(wnd, WM_PASTE, 0, 0);
            break;
        case 4:
            // Delete replaces the selection with nothing, as an undoable edit.
            SendMessage(wnd, EM_REPLACESEL, 1, ptr(u""));
            break;
        case 5:
            // The range 0 to -1 selects all the text.
            FRichEdit->SetSelection(0, -1, false);
            break;
        case 6:
            FRichEdit->GetSelAttributes()->SetSubscriptStyle(TSubscriptStyle::ssSuperscript);
            break;
        case 7:
            FRichEdit->GetSelAttributes()->SetSubscriptStyle(TSubscriptStyle::ssSubscript);
            break;
        case 8:
            if (fileDialog(TCommonDialogKind::Open, fileName)) FRichEdit->GetLines()->LoadFromFile(fileName);
            break;
        case 9:
            if (fileDialog(TCommonDialogKind::Save, fileName)) FRichEdit->GetLines()->SaveToFile(fileName);
            break;
        case 10:
            FRichEdit->InsertObjectDialog();
            break;
        default:
            break;
    }
}

// ---- Objects ----
// The window has no OLE interface (EM_GETOLEINTERFACE answers none), so each
// operation takes the path of a control without one.

bool TKivCustomRichEdit::InsertObjectDialog() { return false; }
bool TKivCustomRichEdit::PasteSpecialDialog() { return false; }
bool TKivCustomRichEdit::ObjectPropertiesDialog() { return false; }
// With no objects held, there is nothing to close or rename hosts for.
void TKivCustomRichEdit::CloseObjects() {}
void TKivCustomRichEdit::UpdateHostNames() {}

}  // namespace kiv
