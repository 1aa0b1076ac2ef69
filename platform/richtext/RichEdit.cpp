// The platform's rich-edit control (see RichEdit.h): the memo's window
// answering the rich-edit messages over the rich-text engine.
#include "platform/richtext/RichEdit.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/richtext/RichRtf.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Space, tab, CR, the no-break space (U+00A0) and the ideographic space (U+3000) always break
// words. Below U+0080 only letters, digits, the underscore and the apostrophe join a word, so
// "don't" and "a_b" are one word each. Every other character counts as a word character; callers
// that treat CJK differently test isCjk as well.
bool isWordChar(char16_t c) {
    if (c == u' ' || c == u'\t' || c == u'\r' || c == 0xA0 || c == 0x3000) return false;
    if (c < 0x80) return std::isalnum(static_cast<unsigned char>(c)) || c == u'_' || c == u'\'';
    return true;
}
// The CJK block test covers U+2E80 up to U+FEFF but leaves out the surrogate halves. The word
// routines make each such character a word of its own, because such text has no spaces between its
// words.
bool isCjk(char16_t c) { return c >= 0x2E80 && c < 0xFF00 && !(c >= 0xD800 && c <= 0xDFFF); }
// A high half (D800–DBFF) followed by a low half (DC00–DFFF) is one character beyond the basic
// plane. prevChar, nextChar, snapChar and charTyped use these two tests so that the caret and the
// selection never split a pair.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether two stretches of the same text carry the same character and
// paragraph formats (and, with defaults, the same default format).
bool sameFormats(const TRichDocument& a, const TRichDocument& b, bool defaults) {
    // Only the formats are compared, never the text: callers pass two extracts of the same
    // stretch. A different paragraph count means the two stretches differ.
    if (a.ParagraphCount() != b.ParagraphCount()) return false;
    if (defaults && CharFormatDifference(a.GetDefaultCharFormat(), b.GetDefaultCharFormat())) return false;
    for (int k = 0; k < a.ParagraphCount(); ++k) {
        const TRichParagraph& p = a.Paragraph(k);
        const TRichParagraph& q = b.Paragraph(k);
        // Formats are compared by what they hold (CharFormatDifference), not by index. Each
        // document numbers its own format table, so the same index can name different records in a
        // and in b.
        if (ParaFormatDifference(p.Para, q.Para) || p.Runs.size() != q.Runs.size() ||
            CharFormatDifference(a.Format(p.MarkFormat), b.Format(q.MarkFormat)))
            return false;
        // The runs must match one for one, in length and in format. Two stretches that hold equal
        // formats but are split into different runs therefore count as different.
        for (size_t i = 0; i < p.Runs.size(); ++i)
            if (p.Runs[i].Length != q.Runs[i].Length ||
                CharFormatDifference(a.Format(p.Runs[i].Format), b.Format(q.Runs[i].Format)))
                return false;
    }
    return true;
}

// Characters of a stream kept in memory for EM_STREAMIN of a string.
struct MemorySource {
    std::string_view data;
    size_t pos = 0;
    // This is an EDITSTREAM-style read callback. The cookie carries the MemorySource, and each
    // call copies up to cb bytes from pos onwards (a negative cb counts as zero), advances pos and
    // reports the count in *pcb. Once the data is used up it reports 0 bytes, and it always
    // returns 0.
    static DWORD read(ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) {
        auto* s = reinterpret_cast<MemorySource*>(cookie);
        const size_t n =
            std::min<size_t>(static_cast<size_t>(std::max<LONG>(cb, 0)), s->data.size() - s->pos);
        std::memcpy(buf, s->data.data() + s->pos, n);
        s->pos += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    }
};

// The control whose copy the clipboard holds; it asks its parent at its end
// whether the copy should stay (EN_SAVECLIPBOARD).
TRichEditControl* gClipboardOwner = nullptr;

}  // namespace

// ---- Construction ----

UINT TRichEditControl::RtfClipboardFormat() {
    // The format is registered on the first call only, because the function-local static is
    // initialised once. Registering the same name always gives the same id, so copy and paste
    // agree on it.
    static const UINT format = RegisterClipboardFormat(u"Rich Text Format");
    return format;
}

// FInsertFormat starts out as the document's default format. It is read only while
// FInsertFormatSet is true; until then typed text takes its format from the document at the caret.
TRichEditControl::TRichEditControl(TComponent* AOwner) : TCustomMemo(AOwner), FLayout(FDoc) {
    FInsertFormat = FDoc.GetDefaultCharFormat();
}

TRichEditControl::~TRichEditControl() {
    // The global owner is cleared here so that it never points at a destroyed control.
    if (gClipboardOwner == this) gClipboardOwner = nullptr;
}

void TRichEditControl::CreateWnd() {
    // The bars asked for at creation, each then shown only while needed.
    // The window may already have hidden one (updateScrollBars notes the
    // bars it meets while the base creates the window).
    FVBarWanted = FHBarWanted = false;
    TCustomMemo::CreateWnd();
    // The flags are read after the base class has created the window, from the style it really
    // got. Without ES_NOHIDESEL the selection is hidden while the control is unfocused (see
    // PaintWindow).
    const DWORD style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
    FReadOnlyFlag = (style & ES_READONLY) != 0;
    FHideSel = !(style & ES_NOHIDESEL);
    FVBarWanted = FVBarWanted || (style & WS_VSCROLL) != 0;
    FHBarWanted = FHBarWanted || (style & WS_HSCROLL) != 0;
    // A new window starts scrolled to the top left. The lines are laid out at the view's width
    // before the bars are set up, so the bars measure the height at that width.
    FTopY = FLeftX = 0;
    updateLayoutWidth();
    updateScrollBars();
}

// ---- Editing core ----

bool TRichEditControl::allowChange(int a, int b, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Protected text inside the range, or on both sides of an insertion point.
    bool touches = false;
    // For a range, GetCharFormat drops CFM_PROTECTED from the mask when protection varies inside
    // it. A mixed range therefore counts as touching protected text. For example, in [5, 10) with
    // only 5–7 protected, the mask lacks CFM_PROTECTED and touches is true.
    if (a < b) {
        const CHARFORMAT2 f = FDoc.GetCharFormat(a, b);
        touches = (f.dwEffects & CFE_PROTECTED) || !(f.dwMask & CFM_PROTECTED);
    } else if (a > 0 && a < FDoc.GetLength()) {
        touches = (FDoc.GetCharFormat(a - 1, a).dwEffects & CFE_PROTECTED) &&
                  (FDoc.GetCharFormat(a, a + 1).dwEffects & CFE_PROTECTED);
    }
    if (!touches) return true;
    // Without ENM_PROTECTED in the event mask the parent is never asked, and protected text is
    // edited like any other.
    if (!(FEventMask & ENM_PROTECTED)) return true;
    ENPROTECTED n;
    n.nmhdr.hwndFrom = FHandle;
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID));
    n.nmhdr.code = EN_PROTECTED;
    n.msg = msg;
    n.wParam = wParam;
    n.lParam = lParam;
    n.chrg = CHARRANGE{a, b};
    // The parent refuses the change by answering non-zero. The notification carries the message
    // that caused the change and the clamped range.
    return NotifyParent(WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n)) == 0;
}

bool TRichEditControl::replace(int a, int b, const TRichDocument& fragment, bool keepParas, LRESULT undoName,
                               bool selectInsert, UINT msg, WPARAM wParam, LPARAM lParam) {
    // a is clamped into [0, len] and b into [a, len], so a reversed range becomes empty at a.
    // Every position stored below is valid in the document as it was before the edit.
    const int len = FDoc.GetLength();
    a = std::clamp(a, 0, len);
    b = std::clamp(b, a, len);
    const int add = fragment.GetLength();
    // The limit is checked only when text is added. A pure deletion always passes, even in a text
    // that is already over the limit. Example: len 100, limit 100, replacing 3 units with 2 gives
    // 99, which fits.
    if (len - (b - a) + add > FLimit && add > 0) return false;
    // A zero msg skips the protection check.
    if (msg && !allowChange(a, b, msg, wParam, lParam)) return false;
    // A zero undoName records no step and leaves the redo list as it is. Otherwise any new edit
    // clears redo, because the steps in it describe a text that no longer exists.
    if (undoName && FUndoLimit > 0) {
        FRedo.clear();
        UndoStep* last = FUndo.empty() ? nullptr : &FUndo.back();
        // Typing at the end of the open typing step extends that step. Example: a step at Pos 10
        // with InsertedLength 3, then a key typed at 13, gives InsertedLength 4, and one undo
        // removes all four units. Typing over a selection (a != b) always starts a new step.
        if (undoName == UID_TYPING && last && last->Open && last->Name == UID_TYPING && a == b &&
            last->Pos + last->InsertedLength == a) {
            last->InsertedLength += add;
        } else {
            // Closing the previous step keeps later typing from merging into it across this edit.
            if (last) last->Open = false;
            UndoStep step;
            step.Pos = a;
            // Removed keeps the replaced stretch as a document with its formats and paragraph
            // formats, so undo can put it back exactly. InsertedLength says how much to take out
            // again.
            step.Removed = FDoc.Extract(a, b);
            step.InsertedLength = add;
            step.Name = undoName;
            step.Open = undoName == UID_TYPING;
            FUndo.push_back(std::move(step));
            // Beyond FUndoLimit the oldest step is dropped from the front.
            if (static_cast<int>(FUndo.size()) > FUndoLimit) FUndo.erase(FUndo.begin());
        }
    }
    replaceDocument(a, b, fragment, keepParas);
    FModifiedFlag = true;
    // A pending insertion format lasts only until the next edit. After this, typing takes its
    // format from the text at the caret again.
    FInsertFormatSet = false;
    if (selectInsert)
        setSelection(a, a + add);
    else
        setSelection(a + add, a + add);
    // replaceDocument has already spliced the plain Text, so changed is told to keep it rather
    // than rebuild it.
    changed(true);
    return true;
}

void TRichEditControl::replaceDocument(int a, int b, const TRichDocument& fragment, bool keepParas) {
    // Each paragraph before a position adds the LF of its CR LF to the Text.
    const size_t ta = static_cast<size_t>(a + FDoc.ParagraphOf(a));
    // Both offsets are taken from the document before Replace changes it. They mark the old slice
    // of Text that the new stretch replaces.
    const size_t tb = static_cast<size_t>(b + FDoc.ParagraphOf(b));
    const int added = FDoc.Replace(a, b, fragment, keepParas);
    // Only the inserted stretch is turned into text again, with CR LF separators, so an edit costs
    // the size of the change and not of the whole text.
    FText.replace(ta, tb - ta, FDoc.GetText(a, a + added, u"\r\n"));
}

bool TRichEditControl::replaceText(int a, int b, std::u16string_view text, LRESULT undoName,
                                   bool selectInsert, UINT msg, WPARAM wParam, LPARAM lParam) {
    TRichDocument piece;
    // The format is the pending insertion format when one was set at the caret. Otherwise it is
    // the one CharFormatAt gives at the start of the range (the character before it in its
    // paragraph).
    const CHARFORMAT2 f = FInsertFormatSet ? FInsertFormat : FDoc.CharFormatAt(std::min(a, b));
    // ReplaceText makes CR, LF and CR LF each one paragraph break, so the piece's length counts
    // every line break as 1. The limit check below uses that length.
    piece.ReplaceText(0, 0, text, f);
    // Over the limit, typed and pasted text is cut to fit.
    const int room = FLimit - (FDoc.GetLength() - std::abs(b - a));
    if (piece.GetLength() > room) {
        if (room <= 0) return false;
        // The piece keeps its first room units. With no room at all nothing is inserted and the
        // edit is refused.
        piece.ReplaceText(room, piece.GetLength(), u"", f);
    }
    // keepParas is false, so the paragraphs the text starts take the format of the paragraph at a.
    return replace(a, b, piece, false, undoName, selectInsert, msg, wParam, lParam);
}

void TRichEditControl::changed(bool TextKept) {
    // The control's Text is the plain text, paragraphs joined with CR LF.
    if (!TextKept) {
        // With room to type on: the first key in a text of megabytes would
        // otherwise move all of it to a new buffer.
        const size_t size = static_cast<size_t>(FDoc.GetLength() + FDoc.ParagraphCount() - 1);
        WideString text;
        // The reserve adds an eighth on top of the text's own size.
        text.reserve(size + size / 8);
        FDoc.AppendTextTo(text, 0, FDoc.GetLength(), u"\r\n");
        FText = std::move(text);
    }
    // The window work runs only once a window exists. The bars are updated before scrolling to the
    // caret, because the scroll range depends on them. EN_CHANGE goes last, so the parent sees the
    // finished state.
    if (FHandle) {
        updateScrollBars();
        scrollCaret();
        Invalidate();
        requestResize();
        // EN_CHANGE goes out only with ENM_CHANGE in the event mask. It is sent as WM_COMMAND with
        // the control's id in the low word and the window as lParam.
        if (FEventMask & ENM_CHANGE)
            NotifyParent(WM_COMMAND, MAKEWPARAM(GetWindowLong(FHandle, GWL_ID), EN_CHANGE),
                         reinterpret_cast<LPARAM>(FHandle));
    }
}

// A format step leaves the text length unchanged, so InsertedLength is simply the range length.
// Removed holds the stretch as it was before the change, copied only while undo is on, and an
// empty Removed is never used because pushFormatStep returns first.
TRichEditControl::UndoStep TRichEditControl::formatSnapshot(int a, int b, StepKind kind) const {
    UndoStep step;
    step.Pos = a;
    step.InsertedLength = b - a;
    if (FUndoLimit > 0) step.Removed = FDoc.Extract(a, b);
    step.Name = UID_UNKNOWN;
    step.Kind = kind;
    return step;
}

void TRichEditControl::pushFormatStep(UndoStep step) {
    if (FUndoLimit <= 0) return;
    // A change that changed nothing (the same spacing set again) is no step.
    const TRichDocument now = FDoc.Extract(step.Pos, step.Pos + step.InsertedLength);
    if (sameFormats(now, step.Removed, step.Kind == StepKind::AllFormats)) return;
    // A recorded format step clears redo and closes the open typing step, so later typing never
    // merges into typing from before the format change.
    FRedo.clear();
    if (!FUndo.empty()) FUndo.back().Open = false;
    FUndo.push_back(std::move(step));
    if (static_cast<int>(FUndo.size()) > FUndoLimit) FUndo.erase(FUndo.begin());
}

void TRichEditControl::restoreFormats(const UndoStep& step) {
    // k0 is the first paragraph of the step's range. The saved paragraphs are put back from there,
    // one by one.
    const int k0 = FDoc.ParagraphOf(step.Pos);
    // Replace with KeepParaFormats brings back the saved runs and paragraph formats. However, the
    // joined last paragraph takes the format of the text after the range, so the loop below sets
    // every saved paragraph's whole record by index.
    FDoc.Replace(step.Pos, step.Pos + step.InsertedLength, step.Removed, true);
    const int n = step.Removed.ParagraphCount();
    for (int i = 0; i < n; ++i) FDoc.SetParagraphFormat(k0 + i, step.Removed.Paragraph(i).Para);
    // SetCharFormatAll also changed the default format and the paragraph marks. An AllFormats step
    // therefore puts the default back, and the last paragraph's mark as well.
    if (step.Kind == StepKind::AllFormats) {
        CHARFORMAT2 def = step.Removed.GetDefaultCharFormat();
        // SetDefaultCharFormat copies only masked members. Masking every member restores the whole
        // saved record.
        def.dwMask = CFM_ALL2;
        FDoc.SetDefaultCharFormat(def);
        const TRichParagraph& last = step.Removed.Paragraph(n - 1);
        // Format indexes belong to each document's own table. The saved mark's record is looked
        // up, or added, in this document's table first.
        FDoc.SetLastMarkFormat(FDoc.FormatIndex(step.Removed.Format(last.MarkFormat)));
    }
}

void TRichEditControl::undo(bool redo) {
    // One routine serves both directions: undo moves a step from FUndo to FRedo, and redo moves it
    // back. Each step pushed onto the other list is the inverse of the one applied.
    auto& from = redo ? FRedo : FUndo;
    auto& to = redo ? FUndo : FRedo;
    if (from.empty() || FReadOnlyFlag) return;
    UndoStep step = std::move(from.back());
    from.pop_back();
    // For a format step, the current formats of the same range are snapshotted onto the other list
    // before the old ones go back, so the change can be applied again.
    if (step.Kind != StepKind::Text) {
        // The text is as the step found it: only its formats go back.
        to.push_back(formatSnapshot(step.Pos, step.Pos + step.InsertedLength, step.Kind));
        restoreFormats(step);
        FModifiedFlag = true;
        FInsertFormatSet = false;
        setSelection(step.Pos, step.Pos + step.InsertedLength);
        changed();
        return;
    }
    // The inverse of a text step removes what the step inserted and inserts what it removed.
    // Example: "abc" typed at 10 gives {Pos 10, Removed empty, InsertedLength 3}. Undo makes {Pos
    // 10, Removed "abc", InsertedLength 0} and deletes 10..13.
    UndoStep back;
    back.Pos = step.Pos;
    back.Removed = FDoc.Extract(step.Pos, step.Pos + step.InsertedLength);
    back.InsertedLength = step.Removed.GetLength();
    back.Name = step.Name;
    // The document is changed directly, without the limit, the protection check or a new undo
    // step. KeepParaFormats lets the restored paragraphs bring back their own formats.
    replaceDocument(step.Pos, step.Pos + step.InsertedLength, step.Removed, true);
    to.push_back(std::move(back));
    FModifiedFlag = true;
    FInsertFormatSet = false;
    // The restored text is selected, so an empty Removed leaves a caret at Pos.
    setSelection(step.Pos, step.Pos + step.Removed.GetLength());
    changed(true);
}

void TRichEditControl::clearUndo() {
    FUndo.clear();
    FRedo.clear();
}

// ---- Selection and scrolling ----

void TRichEditControl::setSelection(int anchor, int caret, bool scroll, bool AtLineEnd) {
    const int len = FDoc.GetLength();
    // Both ends are clamped into the text before snapping.
    anchor = std::clamp(anchor, 0, len);
    caret = std::clamp(caret, 0, len);
    // A selection takes a surrogate pair whole; a caret stops before it.
    const bool forward = caret > anchor, backward = anchor > caret;
    anchor = snapChar(anchor, backward);
    caret = snapChar(caret, forward);
    const bool moved = anchor != FAnchor || caret != FCaret;
    // Nothing happens when the positions and the line-end flag are all unchanged, so repeated
    // calls cost nothing and send no notification.
    if (!moved && AtLineEnd == FCaretAtLineEnd) return;
    FCaretAtLineEnd = AtLineEnd;
    if (moved) {
        FAnchor = anchor;
        FCaret = caret;
        // A pending insertion format belongs to the old caret position. Moving the caret drops it.
        FInsertFormatSet = false;
    }
    if (FHandle) {
        if (scroll) scrollCaret();
        Invalidate();
        updateCaret();
    }
    // EN_SELCHANGE follows real moves only, not a change of the line-end flag alone.
    if (moved) selectionChanged();
}

int TRichEditControl::caretLine() {
    const int line = FLayout.LineFromChar(FCaret);
    // A position where a wrapped line ends is also where the next one
    // begins; End leaves the caret on the line it was pressed on.
    if (FCaretAtLineEnd && line > 0 && FLayout.Line(line).Start == FCaret &&
        FLayout.Line(line - 1).Para == FLayout.Line(line).Para)
        return line - 1;
    return line;
}

TPoint TRichEditControl::caretPos() {
    const int line = caretLine();
    // When caretLine chose the line before, the caret is drawn at the end of that line, not at the
    // start of the line holding FCaret.
    return line == FLayout.LineFromChar(FCaret) ? FLayout.PosFromChar(FCaret) : FLayout.LineEndPos(line);
}

void TRichEditControl::selectionChanged() {
    if (!FHandle || !(FEventMask & ENM_SELCHANGE)) return;
    SELCHANGE n;
    n.nmhdr.hwndFrom = FHandle;
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID));
    n.nmhdr.code = EN_SELCHANGE;
    n.chrg = CHARRANGE{selMin(), selMax()};
    // seltyp is 0 for an empty selection, SEL_TEXT for one unit, and SEL_TEXT with SEL_MULTICHAR
    // for more. Objects are not told apart here, unlike EM_SELECTIONTYPE.
    n.seltyp = selMin() == selMax()
                   ? 0
                   : static_cast<Word>(SEL_TEXT | (selMax() - selMin() > 1 ? SEL_MULTICHAR : 0));
    NotifyParent(WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

TRect TRichEditControl::formatRect() {
    TRect client;
    ::kiv::GetClientRect(FHandle, client);
    // ES_SELECTIONBAR reserves 8 pixels on the left. The text also keeps one pixel free on each
    // side.
    const int bar = (GetWindowLong(FHandle, GWL_STYLE) & ES_SELECTIONBAR) ? 8 : 0;
    return TRect{client.Left + 1 + bar, client.Top, client.Right - 1, client.Bottom};
}

void TRichEditControl::updateLayoutWidth() {
    if (!FHandle) return;
    const TRect r = formatRect();
    // A view with no room at all (an in-place editor is hidden by sizing it
    // to nothing) keeps the width its lines had: laid out a pixel wide, a
    // long text would take a line for every character.
    const int width = r.Width() > 0 || FLayout.GetWidth() <= 0 ? std::max(1, r.Width()) : FLayout.GetWidth();
    // The layout gets the word-wrap setting with the width, so switching wrap reaches the lines
    // the next time the width is updated.
    FLayout.SetWidth(width, GetWordWrap());
}

int TRichEditControl::maxTop() {
    updateLayoutWidth();
    // The largest FTopY is the laid-out height minus the view's height, or 0 when the text fits.
    // Example: height 500 and view 200 allow scrolling down to 300.
    return std::max(0, FLayout.Height() - formatRect().Height());
}

int TRichEditControl::maxLeft() {
    updateLayoutWidth();
    // Room for the caret after the widest line; wrapped text never scrolls sideways.
    if (FLayout.GetWrap()) return 0;
    // Example: the widest line is 400 pixels and the view is 300, so the view may scroll to 101.
    // The extra pixel leaves room for the caret after the line's last character.
    return std::max(0, FLayout.WidestLine() + 1 - formatRect().Width());
}

void TRichEditControl::scrollTo(int y) {
    // While redraw is held, only the target is stored, and it is not clamped yet. updateScrollBars
    // clamps FTopY once the view is shown again.
    if (viewHeld()) {
        // Where the view goes once it is shown again (a later scroll to the caret gives way).
        FTopY = std::max(0, y);
        FCaretScrollHeld = false;
        return;
    }
    // The value is clamped to the scroll range. Scrolling to the current place does nothing, not
    // even a repaint.
    y = std::clamp(y, 0, maxTop());
    if (y == FTopY) return;
    FTopY = y;
    updateScrollBars();
    Invalidate();
    updateCaret();
}

void TRichEditControl::scrollToX(int x) {
    // The sideways scroll works the same way: it is stored while held, and clamped to maxLeft
    // otherwise.
    if (viewHeld()) {
        FLeftX = std::max(0, x);
        FCaretScrollHeld = false;
        return;
    }
    x = std::clamp(x, 0, maxLeft());
    if (x == FLeftX) return;
    FLeftX = x;
    updateScrollBars();
    Invalidate();
    updateCaret();
}

bool TRichEditControl::viewHeld() {
    // Any question asked while redraw is held marks the view stale. WM_SETREDRAW then redoes the
    // layout, bars and caret once, instead of on every edit in between.
    if (FViewHeld) FViewStale = true;
    return FViewHeld;
}

void TRichEditControl::scrollCaret() {
    if (!FHandle) return;
    // While held, the wish to show the caret is remembered and carried out when redraw resumes.
    if (viewHeld()) {
        FCaretScrollHeld = true;
        return;
    }
    updateLayoutWidth();
    const TRichLine& line = FLayout.Line(caretLine());
    const int h = formatRect().Height();
    // The view scrolls as little as possible to show the caret's whole line. A line taller than
    // the view ends up with its bottom showing.
    if (line.Top < FTopY)
        scrollTo(line.Top);
    else if (line.Top + line.Height > FTopY + h)
        scrollTo(line.Top + line.Height - h);
    // Sideways: the caret's pixel column stays inside the view.  Leaving it,
    // the view goes a quarter of its width further, so that the text the
    // caret came along shows beside it (the end of a right-to-left line, at
    // its left, is reached from the right).
    const int x = caretPos().X, w = formatRect().Width();
    // Example: view width 400 and FLeftX 0 with the caret at x 450 scrolls to 450 + 1 - 400 + 100
    // = 151, which leaves the caret at 299 in the view. A caret at x 100 with FLeftX 200 scrolls
    // to 0.
    if (x < FLeftX)
        scrollToX(x - w / 4);
    else if (x + 1 > FLeftX + w)
        scrollToX(x + 1 - w + w / 4);
}

void TRichEditControl::updateScrollBars() {
    if (!FHandle || viewHeld()) return;
    // Showing or hiding a bar resizes the view, which comes back here
    // (WM_SIZE): the nested call only asks for another round.
    if (FUpdatingBars) {
        FBarsAgain = true;
        return;
    }
    DWORD style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
    // A bar the window already has is wanted from then on, so it is kept in step even if it was
    // added after creation.
    if (style & WS_VSCROLL) FVBarWanted = true;
    if (style & WS_HSCROLL) FHBarWanted = true;
    // Without either bar there is no range to keep.
    if (!FVBarWanted && !FHBarWanted) return;
    // A vertical bar that the text will need is shown before the text is
    // measured whole (a look down to the view's bottom tells), so that a long
    // text is laid out once, at the width left beside the bar.  Showing it
    // resizes the view, which comes back here for the rest.
    if (FVBarWanted && !(style & WS_VSCROLL)) {
        updateLayoutWidth();
        // TallerThan only needs to lay out lines until the view's height is passed, not the whole
        // text.
        if (FLayout.TallerThan(std::max(0, formatRect().Height()))) {
            ShowScrollBar(FHandle, SB_VERT, true);
            style = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
        }
    }
    // With ES_DISABLENOSCROLL, a bar that is not needed stays visible and disabled instead of
    // being hidden.
    const UINT keep = (style & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    FUpdatingBars = true;
    // Each bar shown narrows the view, so the bars only ever add up: a few
    // rounds settle them.
    for (int round = 0; round < 4; ++round) {
        FBarsAgain = false;
        // The scroll positions are clamped to the ranges of this round, which shrink when a new
        // bar narrows or shortens the view.
        FTopY = std::clamp(FTopY, 0, maxTop());
        FLeftX = std::clamp(FLeftX, 0, maxLeft());
        if (FVBarWanted) {
            SCROLLINFO si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | keep;
            si.nMin = 0;
            // The range is the laid-out height: callers measure the text by it.
            si.nMax = FLayout.Height();
            // The range 0..Height is inclusive, so a page of the view's height plus one makes the
            // largest position equal maxTop. Example: height 500 and view 200 give page 201 and a
            // maximum position of 300.
            si.nPage = static_cast<UINT>(std::max(0, formatRect().Height()) + 1);
            si.nPos = FTopY;
            SetScrollInfo(FHandle, SB_VERT, si, true);
        }
        if (FHBarWanted) {
            updateLayoutWidth();
            SCROLLINFO si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | keep;
            si.nMin = 0;
            const int w = std::max(0, formatRect().Width());
            // The horizontal range is 0..WidestLine with a page of the view's width, so the
            // largest position is WidestLine + 1 - width, which is maxLeft. Wrapped text gets an
            // empty range.
            si.nMax = FLayout.GetWrap() ? 0 : FLayout.WidestLine();
            si.nPage = static_cast<UINT>(w);
            si.nPos = FLeftX;
            SetScrollInfo(FHandle, SB_HORZ, si, true);
        }
        if (!FBarsAgain) break;
    }
    FUpdatingBars = false;
}

void TRichEditControl::updateCaret() {
    // The caret is moved only in a focused control that owns the system caret and whose view is
    // not held.
    if (!FHandle || !FFocused || GetCaretWindow() != FHandle || viewHeld()) return;
    updateLayoutWidth();
    const TRect r = formatRect();
    const TPoint p = caretPos();
    const TRichLine& line = FLayout.Line(caretLine());
    // The caret is made again each time, so its height follows the line it is on.
    CreateCaret(FHandle, nullptr, 1, line.Height);
    // Layout coordinates become client coordinates: add the format rectangle's origin and subtract
    // the scroll offsets.
    SetCaretPos(r.Left + p.X - FLeftX, r.Top + p.Y - FTopY);
    ShowCaret(FHandle);
}

int TRichEditControl::prevChar(int cp) const {
    // A low half with its high half before it is stepped over as one character. Example: a pair at
    // 4 and 5 and cp 6 gives 4, and cp 5 gives 4 as well.
    if (cp >= 2 && isLowSurrogate(FDoc.CharAt(cp - 1)) && isHighSurrogate(FDoc.CharAt(cp - 2))) return cp - 2;
    return cp - 1;
}

int TRichEditControl::nextChar(int cp) const {
    // CharAt answers 0 past the end, so a high half at the very end is stepped over alone.
    if (isHighSurrogate(FDoc.CharAt(cp)) && isLowSurrogate(FDoc.CharAt(cp + 1))) return cp + 2;
    return cp + 1;
}

int TRichEditControl::snapChar(int cp, bool toEnd) const {
    // Only a position inside a pair (on its low half) moves. It goes after the pair when toEnd is
    // set, and before it otherwise.
    if (cp > 0 && isLowSurrogate(FDoc.CharAt(cp)) && isHighSurrogate(FDoc.CharAt(cp - 1)))
        return toEnd ? cp + 1 : cp - 1;
    return cp;
}

void TRichEditControl::requestResize() {
    // The parent is asked only with ENM_REQUESTRESIZE in the event mask, and only when the
    // laid-out height differs from the last one reported. EM_REQUESTRESIZE resets that memory to
    // force a new request.
    if (!FHandle || !(FEventMask & ENM_REQUESTRESIZE) || viewHeld()) return;
    const int h = FLayout.Height();
    if (h == FLastRequestedHeight) return;
    FLastRequestedHeight = h;
    REQRESIZE n;
    n.nmhdr.hwndFrom = FHandle;
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID));
    n.nmhdr.code = EN_REQUESTRESIZE;
    const TRect r = formatRect();
    // The requested rectangle has the format rectangle's width and the text's laid-out height.
    n.rc = TRect{r.Left, r.Top, r.Right, r.Top + h};
    NotifyParent(WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

int TRichEditControl::wordStart(int cp) const {
    while (cp > 0 && !isWordChar(FDoc.CharAt(cp - 1))) --cp;
    if (cp > 0 && isCjk(FDoc.CharAt(cp - 1))) return cp - 1;
    while (cp > 0 && isWordChar(FDoc.CharAt(cp - 1)) && !isCjk(FDoc.CharAt(cp - 1))) --cp;
    return cp;
}

int TRichEditControl::wordEnd(int cp) const {
    const int len = FDoc.GetLength();
    // A CJK character at cp is a word on its own; otherwise the run of other word characters is
    // taken. Spaces and tabs after the word are included, so "foo  bar" from 0 ends at 5, where
    // "bar" starts.
    if (cp < len && isCjk(FDoc.CharAt(cp)))
        ++cp;
    else
        while (cp < len && isWordChar(FDoc.CharAt(cp)) && !isCjk(FDoc.CharAt(cp))) ++cp;
    while (cp < len && (FDoc.CharAt(cp) == u' ' || FDoc.CharAt(cp) == u'\t')) ++cp;
    return cp;
}

LRESULT TRichEditControl::findWordBreak(WPARAM code, int cp) const {
    const int len = FDoc.GetLength();
    // cp is clamped into the text first, so every code answers a valid position.
    cp = std::clamp(cp, 0, len);
    switch (code) {
        case WB_ISDELIMITER:
            // The answer is 1 when the character at cp is a delimiter; past the end it is 0.
            return cp < len && !isWordChar(FDoc.CharAt(cp)) ? 1 : 0;
        case WB_CLASSIFY:
            return cp < len && !isWordChar(FDoc.CharAt(cp)) ? 1 : 0;
        case WB_LEFT:
        case WB_MOVEWORDLEFT:
            return wordStart(cp);
        case WB_LEFTBREAK: {
            // The start of the word run that ends at cp. Unlike wordStart, delimiters are not
            // skipped and CJK does not split the run.
            int p = cp;
            while (p > 0 && isWordChar(FDoc.CharAt(p - 1))) --p;
            return p;
        }
        case WB_RIGHT:
        case WB_MOVEWORDRIGHT:
            return wordEnd(cp);
        case WB_RIGHTBREAK: {
            int p = cp;
            // A run of word characters from cp. A CJK character at cp ends the run just after
            // itself, and a later CJK character stops it just before. Example: in "ab中", cp 0
            // gives 2 and cp 2 gives 3.
            while (p < len && isWordChar(FDoc.CharAt(p)) && !(p > cp && isCjk(FDoc.CharAt(p)))) {
                if (isCjk(FDoc.CharAt(p))) {
                    ++p;
                    break;
                }
                ++p;
            }
            return p;
        }
        default:
            return cp;
    }
}

LRESULT TRichEditControl::findText(WPARAM flags, FINDTEXTEXW* ft) const {
    // A null record, null text or empty text finds nothing (-1).
    if (!ft || !ft->lpstrText || !*ft->lpstrText) return -1;
    const std::u16string_view needle(ft->lpstrText);
    const int len = FDoc.GetLength();
    const bool down = (flags & FT_DOWN) != 0;
    const bool matchCase = (flags & FT_MATCHCASE) != 0;
    const bool whole = (flags & FT_WHOLEWORD) != 0;
    int lo, hi;  // the match lies inside [lo, hi]
    // Downwards, the search covers [cpMin, cpMax], and a negative cpMax means up to the end.
    // Upwards, it covers from cpMax (when that is below cpMin) up to cpMin, or else from 0.
    const int from = std::clamp(static_cast<int>(ft->chrg.cpMin), 0, len);
    if (down) {
        lo = from;
        hi = ft->chrg.cpMax < 0 ? len : std::clamp(static_cast<int>(ft->chrg.cpMax), 0, len);
    } else {
        hi = from;
        lo = (ft->chrg.cpMax >= 0 && ft->chrg.cpMax < ft->chrg.cpMin) ? static_cast<int>(ft->chrg.cpMax) : 0;
    }
    // A window shorter than the needle can hold no match.
    if (hi - lo < static_cast<int>(needle.size())) return -1;
    // The text is read with one CR per paragraph break, so an offset in it plus lo is a document
    // position.
    WideString text = FDoc.GetText(lo, hi);
    WideString pattern(needle);
    if (!matchCase) {
        text = AnsiLowerCase(text);
        pattern = AnsiLowerCase(pattern);
    }
    // A whole-word match needs a non-word character, or the edge of the document, on both sides.
    // The neighbours are read from the document, not from the window, so a match at the window's
    // edge is tested against the text beyond it.
    auto wordOk = [&](size_t at) {
        if (!whole) return true;
        const int s = lo + static_cast<int>(at), e = s + static_cast<int>(pattern.size());
        return (s == 0 || !isWordChar(FDoc.CharAt(s - 1))) && (e >= len || !isWordChar(FDoc.CharAt(e)));
    };
    if (down) {
        // The next try starts one unit later, so overlapping occurrences are all tried. Example:
        // "aaa" in "aaaa" is tried at 0 and at 1.
        for (size_t at = text.find(pattern); at != WideString::npos; at = text.find(pattern, at + 1))
            if (wordOk(at)) {
                ft->chrgText =
                    CHARRANGE{lo + static_cast<LONG>(at), lo + static_cast<LONG>(at + pattern.size())};
                return ft->chrgText.cpMin;
            }
    } else {
        // Backwards, each try looks left of the last one, and a try at 0 ends the search.
        for (size_t at = text.rfind(pattern); at != WideString::npos;
             at = at ? text.rfind(pattern, at - 1) : WideString::npos)
            if (wordOk(at)) {
                ft->chrgText =
                    CHARRANGE{lo + static_cast<LONG>(at), lo + static_cast<LONG>(at + pattern.size())};
                return ft->chrgText.cpMin;
            }
    }
    return -1;
}

std::pair<int, int> TRichEditControl::linkRange(int cp) const {
    auto linked = [&](int p) {
        // A paragraph's CR never belongs to a link, so a link stops at the end of its paragraph.
        return p >= 0 && p < FDoc.GetLength() && FDoc.CharAt(p) != u'\r' &&
               (FDoc.GetCharFormat(p, p + 1).dwEffects & CFE_LINK);
    };
    if (!linked(cp)) {
        // An address the control shows as a link is one for the mouse too.
        if (!FAutoUrl || cp < 0 || cp >= FDoc.GetLength()) return {-1, -1};
        const int k = FDoc.ParagraphOf(cp);
        const int start = FDoc.ParagraphStart(k);
        for (const auto& [a, b] : FindUrls(FDoc.Paragraph(k).Text))
            if (cp - start >= a && cp - start < b) return {start + a, start + b};
        return {-1, -1};
    }
    // A formatted link grows from cp one unit at a time in both directions while CFE_LINK holds.
    // Example: a link over 10..15 with cp 12 gives {10, 15}.
    int a = cp, b = cp + 1;
    while (linked(a - 1)) --a;
    while (linked(b)) ++b;
    return {a, b};
}

// ---- Painting ----

void TRichEditControl::PaintWindow(HDC DC) {
    TRect client;
    ::kiv::GetClientRect(FHandle, client);
    // The whole client area is painted with the background first, margins and selection bar
    // included.
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(FBackColor);
    DC->FillRect(client);
    updateLayoutWidth();
    const TRect r = formatRect();
    // The selection is drawn while focused, or always when it is not hidden. Otherwise it is drawn
    // as the empty range 0..0.
    const bool showSel = FFocused || !FHideSel;
    const int saved = SaveDC(DC);
    // Text is clipped to the format rectangle, so a scrolled line never paints over the margins.
    // RestoreDC removes the clip again.
    IntersectClipRect(DC, r.Left, r.Top, r.Right, r.Bottom);
    // The origin is shifted by the scroll offsets, and only the laid-out band from FTopY to FTopY
    // plus the view's height is drawn.
    FLayout.Draw(DC, TPoint{r.Left - FLeftX, r.Top - FTopY}, FTopY, FTopY + r.Height(),
                 showSel ? selMin() : 0, showSel ? selMax() : 0);
    RestoreDC(DC, saved);
}

// ---- Keys and mouse ----

void TRichEditControl::keyDown(Word key) {
    // GetKeyState is negative while the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const int len = FDoc.GetLength();
    int caret = FCaret;
    bool keepGoal = false, atLineEnd = false;
    switch (key) {
        case VK_LEFT:
            // Without Shift, Left and Right collapse a selection to its start or end instead of
            // moving from the caret.
            caret = !shift && FAnchor != FCaret ? selMin() : (ctrl ? wordStart(FCaret) : prevChar(FCaret));
            break;
        case VK_RIGHT:
            caret = !shift && FAnchor != FCaret ? selMax() : (ctrl ? wordEnd(FCaret) : nextChar(FCaret));
            break;
        case VK_HOME:
            // Home goes to the start of the visual line the caret is on (caretLine), not of the
            // paragraph.
            caret = ctrl ? 0 : FLayout.Line(caretLine()).Start;
            break;
        case VK_END:
            if (ctrl) {
                caret = len;
            } else {
                const TRichLine& l = FLayout.Line(caretLine());
                caret = l.Start + l.Length;
                // A wrapped line ends before its trailing space; one wrapped
                // without a space (Chinese) ends where the next line begins,
                // and the caret stays at the end of this one.
                if (caret < len && FDoc.CharAt(caret) != u'\r' && caret > l.Start) {
                    // Example: a line "hello " wrapped at 6 sends End to 5, before its space. A
                    // line wrapped without a space keeps the caret at 6, but it is drawn at the
                    // end of this line.
                    if (FDoc.CharAt(caret - 1) == u' ')
                        --caret;
                    else
                        atLineEnd = true;
                }
            }
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const TPoint p = caretPos();
            // FGoalX remembers the column of the first vertical move. Later Up, Down and page keys
            // aim at it across short lines, and any other key resets it.
            if (FGoalX < 0) FGoalX = p.X;
            const TRichLine& l = FLayout.Line(caretLine());
            // A page is the view's height less one line, but never less than one line.
            const int page = std::max(l.Height, formatRect().Height() - l.Height);
            int y = p.Y;
            // Up aims one pixel above the caret's line, so it lands in the line before. Down aims
            // one line's height below, so it lands in the line after.
            if (key == VK_UP) y = p.Y - 1;
            if (key == VK_DOWN) y = p.Y + l.Height;
            if (key == VK_PRIOR) y = p.Y - page;
            if (key == VK_NEXT) y = p.Y + page;
            // Above the text, Up stays put while Page Up goes to 0. Below the text, Down stays put
            // while Page Down goes to the end.
            if (y < 0)
                caret = key == VK_UP ? FCaret : 0;
            else if (y >= FLayout.Height())
                caret = key == VK_DOWN ? FCaret : len;
            else
                caret = FLayout.CharFromPos(TPoint{FGoalX, y});
            // The page keys also scroll the view by a page, so the caret keeps its place on the
            // screen.
            if (key == VK_PRIOR) scrollTo(FTopY - page);
            if (key == VK_NEXT) scrollTo(FTopY + page);
            keepGoal = true;
            break;
        }
        case VK_DELETE:
            if (FReadOnlyFlag) return;
            // Shift+Delete cuts: the selection is copied and then deleted as a cut step.
            if (shift) {
                copy();
                replaceText(selMin(), selMax(), u"", UID_CUT, false, WM_KEYDOWN, key, 0);
            } else if (FAnchor != FCaret) {
                replaceText(selMin(), selMax(), u"", UID_DELETE, false, WM_KEYDOWN, key, 0);
            } else if (FCaret < len) {
                // Ctrl+Delete removes up to the end of the word, trailing spaces included. A plain
                // Delete removes one character, a whole surrogate pair at most.
                const int end = ctrl ? wordEnd(FCaret) : nextChar(FCaret);
                replaceText(FCaret, end, u"", UID_DELETE, false, WM_KEYDOWN, key, 0);
            }
            return;
        case VK_BACK:
            if (FReadOnlyFlag) return;
            // Backspace removes the selection if there is one. Otherwise it removes the character
            // before the caret, or with Ctrl the word before it.
            if (FAnchor != FCaret)
                replaceText(selMin(), selMax(), u"", UID_DELETE, false, WM_KEYDOWN, key, 0);
            else if (FCaret > 0)
                replaceText(ctrl ? wordStart(FCaret) : prevChar(FCaret), FCaret, u"", UID_DELETE, false,
                            WM_KEYDOWN, key, 0);
            return;
        case VK_INSERT:
            // Shift+Insert pastes and Ctrl+Insert copies.
            if (shift) paste();
            if (ctrl) copy();
            return;
        case VK_APPS:
            contextMenuFromKeyboard();
            return;
        default:
            // The Ctrl shortcuts. Cut respects read-only here, and paste and undo check it
            // themselves.
            if (ctrl) {
                switch (key) {
                    case 'A':
                        setSelection(0, len);
                        break;
                    case 'C':
                        copy();
                        break;
                    case 'X':
                        if (!FReadOnlyFlag) {
                            copy();
                            replaceText(selMin(), selMax(), u"", UID_CUT, false, WM_CUT, 0, 0);
                        }
                        break;
                    case 'V':
                        paste();
                        break;
                    case 'Z':
                        undo(false);
                        break;
                    case 'Y':
                        undo(true);
                        break;
                    default:
                        break;
                }
            }
            return;
    }
    if (!keepGoal) FGoalX = -1;
    caret = std::clamp(caret, 0, len);
    // With Shift the selection grows from the anchor; without it, the caret moves alone.
    setSelection(shift ? FAnchor : caret, caret, true, atLineEnd);
}

void TRichEditControl::charTyped(char16_t ch) {
    // Ctrl combinations are handled in keyDown, so the control characters they produce as WM_CHAR
    // are dropped here.
    if (FReadOnlyFlag || GetKeyState(VK_CONTROL) < 0) return;
    // A character beyond the basic plane comes as two WM_CHARs: the first
    // half waits for the second, and a half on its own never goes in.
    const char16_t high = FPendingHigh;
    // The pending half is cleared on every character. A high half followed by anything but a low
    // half is therefore lost.
    FPendingHigh = 0;
    if (isHighSurrogate(ch)) {
        FPendingHigh = ch;
        return;
    }
    if (isLowSurrogate(ch)) {
        if (!high) return;
        const char16_t pair[2] = {high, ch};
        replaceText(selMin(), selMax(), std::u16string_view(pair, 2), UID_TYPING, false, WM_CHAR, ch, 0);
        return;
    }
    // CR starts a new paragraph through typeParagraphBreak, which keeps the format the text was
    // typed in.
    if (ch == u'\r') {
        typeParagraphBreak();
        return;
    }
    // Tab and printable characters go in as typing, and DEL (0x7F) does not. Other control
    // characters below 0x20 are ignored.
    if (ch == u'\t' || ch >= 0x20) {
        if (ch == 0x7F) return;
        const std::u16string_view text(&ch, 1);
        replaceText(selMin(), selMax(), text, UID_TYPING, false, WM_CHAR, ch, 0);
    }
}

void TRichEditControl::typeParagraphBreak() {
    // The format is taken before the break: after it, the caret is in the new paragraph, whose
    // mark carries the old mark's format.
    const CHARFORMAT2 f = FInsertFormatSet ? FInsertFormat : FDoc.CharFormatAt(selMin());
    // A refused break (over the limit, or protected text) changes nothing, including the insertion
    // format.
    if (!replaceText(selMin(), selMax(), u"\r", UID_TYPING, false, WM_CHAR, u'\r', 0)) return;
    // The new paragraph goes on in the format typed before the break, not in
    // that of the mark the break split (which moved to it): text typed next
    // takes it, and an empty new paragraph takes it as its mark, so the line
    // has its height and the format stays when the caret comes back.
    const int k = FDoc.ParagraphOf(FCaret);
    // Only an empty new paragraph gets its mark reformatted. SetMarkFormat changes the document
    // without an undo step or changed(), so the view is brought up to date here.
    if (FDoc.Paragraph(k).Runs.empty() &&
        CharFormatDifference(FDoc.Format(FDoc.Paragraph(k).MarkFormat), f)) {
        FDoc.SetMarkFormat(k, FDoc.FormatIndex(f));
        if (FHandle) {
            updateScrollBars();
            scrollCaret();
            Invalidate();
            requestResize();
            updateCaret();
        }
    }
    // replace cleared the insertion format, and it is set again here so the next typed character
    // takes f.
    FInsertFormat = f;
    FInsertFormatSet = true;
}

void TRichEditControl::contextMenuFromKeyboard() {
    // The point (-1, -1) marks a context menu asked for from the keyboard. The handler places it
    // itself.
    SendMessage(FHandle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(FHandle), PointToLParam(TPoint{-1, -1}));
}

void TRichEditControl::notifyLink(TMessage& m, int cp) {
    // Every mouse message over a link goes to the parent with the original message, its parameters
    // and the link's range.
    if (!(FEventMask & ENM_LINK)) return;
    const auto [a, b] = linkRange(cp);
    if (a < 0) return;
    ENLINK n;
    n.nmhdr.hwndFrom = FHandle;
    n.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID));
    n.nmhdr.code = EN_LINK;
    n.msg = m.Msg;
    n.wParam = m.WParam;
    n.lParam = m.LParam;
    n.chrg = CHARRANGE{a, b};
    NotifyParent(WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

void TRichEditControl::mouse(TMessage& m) {
    const TRect r = formatRect();
    // Client coordinates become layout coordinates: take off the format rectangle's origin and add
    // the scroll offsets.
    const TPoint p{GET_X_LPARAM(m.LParam) - r.Left + FLeftX, GET_Y_LPARAM(m.LParam) - r.Top + FTopY};
    const int cp = FLayout.CharFromPos(p);
    // The character under the point (not the gap nearest it) decides links.
    int under = cp;
    // Example: a click on the right half of the character at 5 gives gap 6. Position 6 lies to the
    // right of the point, so the character under it is 5.
    if (under > 0 && FLayout.PosFromChar(under).X > p.X) --under;
    notifyLink(m, under);
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
            // The control takes the focus first, so the caret and the selection show at once.
            if (GetFocus() != FHandle) ::kiv::SetFocus(FHandle);
            // The mouse capture lets a drag outside the window go on selecting.
            SetCapture(FHandle);
            FSelecting = true;
            FGoalX = -1;
            // Shift+click extends the selection from the anchor; a plain click sets the caret.
            setSelection((m.WParam & MK_SHIFT) ? FAnchor : cp, cp);
            break;
        case WM_LBUTTONDBLCLK: {
            // A double click selects the run of non-CJK word characters around the point. On a
            // delimiter or a CJK character, that one unit is selected.
            int a = cp, b = cp;
            while (a > 0 && isWordChar(FDoc.CharAt(a - 1)) && !isCjk(FDoc.CharAt(a - 1))) --a;
            while (b < FDoc.GetLength() && isWordChar(FDoc.CharAt(b)) && !isCjk(FDoc.CharAt(b))) ++b;
            if (a == b && b < FDoc.GetLength()) ++b;
            setSelection(a, b);
            break;
        }
        case WM_MOUSEMOVE:
            // Dragging moves the caret only while this control holds the capture from its own
            // button-down.
            if (FSelecting && GetCapture() == FHandle) setSelection(FAnchor, cp);
            break;
        case WM_LBUTTONUP:
            if (FSelecting) {
                FSelecting = false;
                if (GetCapture() == FHandle) ReleaseCapture();
            }
            break;
        default:
            break;
    }
}

void TRichEditControl::copy() {
    if (selMin() == selMax()) return;
    // The RTF is written before the clipboard is opened, so the clipboard stays open only for the
    // transfer.
    const std::string rtf = WriteRtf(FDoc, selMin(), selMax());
    Clipboard().Open();
    Clipboard().Clear();
    // The plain text uses CR LF between paragraphs, the RTF form covers the same range, and both
    // go into one clipboard session.
    Clipboard().SetAsText(FDoc.GetText(selMin(), selMax(), u"\r\n"));
    // One byte more than the RTF's size includes the terminating NUL of std::string.
    Clipboard().SetData(RtfClipboardFormat(), rtf.data(), rtf.size() + 1);
    Clipboard().Close();
    // The owner and the counts are kept for EN_SAVECLIPBOARD when the window is destroyed.
    gClipboardOwner = this;
    FCopiedObjects = FDoc.ObjectsIn(selMin(), selMax());
    FCopiedChars = selMax() - selMin();
}

void TRichEditControl::paste() {
    if (FReadOnlyFlag) return;
    // "Rich Text Format" first, then the Unicode text.
    if (Clipboard().HasFormat(RtfClipboardFormat())) {
        std::vector<Byte> data = Clipboard().GetData(RtfClipboardFormat());
        std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
        // Clipboard data can carry a terminator and padding, so the RTF ends at the first NUL.
        if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
        TRichDocument piece;
        CHARFORMAT2 def = FDoc.GetDefaultCharFormat();
        // The piece starts from the control's default format, so pasted text without a format of
        // its own matches the text around it.
        piece.SetDefaultCharFormat(def);
        if (ReadRtf(bytes, piece) == TRtfError::None) {
            // Pasted paragraphs bring their own formats. Unlike plain text, an RTF paste over the
            // limit is refused whole rather than cut.
            replace(selMin(), selMax(), piece, true, UID_PASTE, false, WM_PASTE, 0, 0);
            return;
        }
    }
    const WideString text = Clipboard().GetAsText();
    // Plain text is the fallback when there is no RTF or it cannot be read. It takes the format at
    // the insertion point.
    if (!text.empty()) replaceText(selMin(), selMax(), text, UID_PASTE, false, WM_PASTE, 0, 0);
}

// ---- The message table ----

void TRichEditControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CN_COMMAND:
            // A command reflected back from the parent: EN_CHANGE raises the Change event.
            if (HIWORD(Message.WParam) == EN_CHANGE) Change();
            Message.Result = 0;
            return;
        case WM_SETREDRAW:
            TWinControl::Dispatch(Message);
            // WM_SETREDRAW FALSE holds the view. Scrolling, bar and caret work is then only noted
            // (viewHeld) until TRUE arrives.
            FViewHeld = Message.WParam == 0;
            // On resuming, the deferred work runs once, and only if something was deferred while
            // held.
            if (!FViewHeld && FViewStale && FHandle) {
                FViewStale = false;
                updateLayoutWidth();
                updateScrollBars();
                if (FCaretScrollHeld) scrollCaret();
                FCaretScrollHeld = false;
                requestResize();
                Invalidate();
                updateCaret();
            }
            return;
        case WM_SIZE:
            TWinControl::Dispatch(Message);
            if (FHandle) {
                updateLayoutWidth();
                // While held, a resize only updates the width. Bars and scroll positions wait for
                // redraw to resume.
                if (viewHeld()) return;
                updateScrollBars();
                // Scrolling to the current positions clamps them to the new view size.
                scrollTo(FTopY);
                scrollToX(FLeftX);
                Invalidate();
                updateCaret();
            }
            return;
        case WM_GETDLGCODE:
            // The control takes characters and arrows, and Tab only with WantTabs.
            Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            if (GetWantTabs()) Message.Result |= DLGC_WANTTAB;
            // Asked about Tab, the control wants it only with WantTabs: the
            // dialog moves the focus on, as from every edit control.
            if (GetWantReturns() && !(Message.WParam == VK_TAB && !GetWantTabs()))
                Message.Result |= DLGC_WANTALLKEYS;
            return;
        default:
            TWinControl::Dispatch(Message);
            return;
    }
}

void TRichEditControl::DefaultHandler(TMessage& Message) {
    // Rich-edit messages are answered first, and only once a window exists. Everything else goes
    // to the base handler.
    if (FHandle && richMessage(Message)) return;
    TWinControl::DefaultHandler(Message);
}

bool TRichEditControl::richMessage(TMessage& m) {
    const int len = FDoc.GetLength();
    auto rangeOf = [&](CHARRANGE r) {
        // Ranges as the messages pass them: (0, -1) is the whole text, a negative start is an
        // empty range at the selection's end, and a negative end runs to the end. Ends are ordered
        // and clamped, so {8, 3} becomes {3, 8}.
        int a = r.cpMin, b = r.cpMax;
        if (a == 0 && b == -1) return std::pair<int, int>{0, len};
        if (a < 0) return std::pair<int, int>{selMax(), selMax()};
        if (b < 0) b = len;
        return std::pair<int, int>{std::clamp(std::min(a, b), 0, len), std::clamp(std::max(a, b), 0, len)};
    };
    switch (m.Msg) {
        // ---- Text ----
        case WM_SETTEXT: {
            // A null lParam sets an empty text.
            const WideString text =
                m.LParam ? WideString(LParamToPtr<const char16_t>(m.LParam)) : WideString();
            // Text that starts with "{\rtf" is read as RTF; anything else, or RTF that fails to
            // read, goes in as plain text in the default format.
            if (text.rfind(u"{\\rtf", 0) == 0) {
                // RTF arrives as characters: back to its bytes first.
                const AnsiString bytes = WideToAnsi(text);
                TRichDocument scratch;
                scratch.SetDefaultCharFormat(FDoc.GetDefaultCharFormat());
                if (ReadRtf(bytes, scratch) == TRtfError::None) {
                    // The read document replaces the whole content, its format and object tables
                    // included.
                    FDoc = std::move(scratch);
                } else {
                    FDoc.Clear();
                    FDoc.ReplaceText(0, 0, text, FDoc.GetDefaultCharFormat());
                }
            } else {
                FDoc.Clear();
                FDoc.ReplaceText(0, 0, text, FDoc.GetDefaultCharFormat());
            }
            // A new text starts clean: no undo, not modified, caret and view at the top, no
            // pending format.
            clearUndo();
            FModifiedFlag = false;
            FAnchor = FCaret = 0;
            FCaretAtLineEnd = false;
            FTopY = FLeftX = 0;
            FInsertFormatSet = false;
            changed();
            updateCaret();
            selectionChanged();
            // WM_SETTEXT answers TRUE.
            m.Result = 1;
            return true;
        }
        case WM_GETTEXT: {
            const WideString text = FDoc.GetText(0, len, u"\r\n");
            auto* buf = LParamToPtr<char16_t>(m.LParam);
            const int cap = static_cast<int>(m.WParam);
            if (!buf || cap <= 0) {
                m.Result = 0;
                return true;
            }
            // The capacity includes the terminator, and the result counts the units copied without
            // it. Example: capacity 5 and a text of 10 copies 4 units.
            const int n = std::min(cap - 1, static_cast<int>(text.size()));
            std::copy_n(text.data(), n, buf);
            buf[n] = 0;
            m.Result = n;
            return true;
        }
        case WM_GETTEXTLENGTH:
            // Text joins paragraphs with CR LF, so each break counts 2 here. EM_GETTEXTLENGTHEX
            // answers the document's own length, in which a break counts 1.
            m.Result = len + FDoc.ParagraphCount() - 1;
            return true;
        case EM_GETTEXTLENGTHEX:
            m.Result = len;
            return true;
        case EM_REPLACESEL: {
            const WideString text =
                m.LParam ? WideString(LParamToPtr<const char16_t>(m.LParam)) : WideString();
            // A non-zero wParam makes the replacement undoable. The step is first named
            // UID_UNKNOWN + 0x100, so the next line renames only a step this call pushed, not an
            // older one left on top when the edit was refused. A zero wParam records no step.
            replaceText(selMin(), selMax(), text, m.WParam ? UID_UNKNOWN + 0x100 : 0, false, EM_REPLACESEL,
                        m.WParam, m.LParam);
            if (!FUndo.empty() && FUndo.back().Name == UID_UNKNOWN + 0x100) FUndo.back().Name = UID_UNKNOWN;
            m.Result = 0;
            return true;
        }
        case EM_GETTEXTRANGE: {
            auto* tr = LParamToPtr<TEXTRANGEW>(m.LParam);
            // The buffer must hold the range plus a terminator; paragraphs are joined with a
            // single CR.
            if (!tr || !tr->lpstrText) return (m.Result = 0), true;
            const auto [a, b] = rangeOf(tr->chrg);
            const WideString text = FDoc.GetText(a, b);
            std::copy(text.begin(), text.end(), tr->lpstrText);
            tr->lpstrText[text.size()] = 0;
            m.Result = static_cast<LRESULT>(text.size());
            return true;
        }
        case EM_GETSELTEXT: {
            auto* buf = LParamToPtr<char16_t>(m.LParam);
            // Without a buffer, only the selection's length is answered.
            const WideString text = FDoc.GetText(selMin(), selMax());
            if (buf) {
                std::copy(text.begin(), text.end(), buf);
                buf[text.size()] = 0;
            }
            m.Result = static_cast<LRESULT>(text.size());
            return true;
        }
        case EM_GETLINE: {
            // The first word of the buffer holds its size in characters.
            auto* buf = LParamToPtr<char16_t>(m.LParam);
            if (!buf) return (m.Result = 0), true;
            // The line is the layout's visual line. The copy is cut to the capacity held in the
            // buffer's first word and has no terminator.
            const int cap = buf[0];
            const int line = static_cast<int>(m.WParam);
            if (line < 0 || line >= FLayout.LineCount()) return (m.Result = 0), true;
            const TRichLine& l = FLayout.Line(line);
            const bool lastOfPara =
                l.Start + l.Length ==
                FDoc.ParagraphStart(l.Para) + static_cast<int>(FDoc.Paragraph(l.Para).Text.size());
            WideString text = FDoc.GetText(l.Start, l.Start + l.Length);
            // The last line of a paragraph that has another after it gets its CR. A line that ends
            // by wrapping gets none.
            if (lastOfPara && l.Para + 1 < FDoc.ParagraphCount()) text += u'\r';
            const int n = std::min(cap, static_cast<int>(text.size()));
            std::copy_n(text.data(), n, buf);
            m.Result = n;
            return true;
        }

        // ---- Selection ----
        case EM_GETSEL:
            // Each pointer is optional. The result packs both ends into one value with MAKELONG.
            if (m.WParam) *LParamToPtr<DWORD>(static_cast<LPARAM>(m.WParam)) = static_cast<DWORD>(selMin());
            if (m.LParam) *LParamToPtr<DWORD>(m.LParam) = static_cast<DWORD>(selMax());
            m.Result = MAKELONG(selMin(), selMax());
            return true;
        case EM_SETSEL: {
            // The start comes from wParam and the end from lParam, both through rangeOf. (0, -1)
            // selects everything, and the anchor is always the smaller end.
            CHARRANGE r{static_cast<LONG>(static_cast<int>(m.WParam)), static_cast<LONG>(m.LParam)};
            const auto [a, b] = rangeOf(r);
            setSelection(a, b);
            m.Result = 0;
            return true;
        }
        case EM_EXGETSEL:
            if (auto* r = LParamToPtr<CHARRANGE>(m.LParam)) *r = CHARRANGE{selMin(), selMax()};
            m.Result = 0;
            return true;
        case EM_EXSETSEL: {
            auto* r = LParamToPtr<CHARRANGE>(m.LParam);
            if (r) {
                const auto [a, b] = rangeOf(*r);
                setSelection(a, b);
            }
            // EM_EXSETSEL answers the new selection's end.
            m.Result = selMax();
            return true;
        }
        case EM_SELECTIONTYPE: {
            // Objects are counted apart from the other characters. Example: five units with one
            // object gives SEL_TEXT, SEL_MULTICHAR and SEL_OBJECT.
            LRESULT t = SEL_EMPTY;
            if (selMax() > selMin()) {
                const int objects = FDoc.ObjectsIn(selMin(), selMax());
                const int chars = selMax() - selMin() - objects;
                if (chars > 0) t |= SEL_TEXT | (chars > 1 ? SEL_MULTICHAR : 0);
                if (objects > 0) t |= SEL_OBJECT | (objects > 1 ? SEL_MULTIOBJECT : 0);
            }
            m.Result = t;
            return true;
        }
        case EM_HIDESELECTION:
            // FHideSel only takes effect while unfocused, in PaintWindow.
            FHideSel = m.WParam != 0;
            Invalidate();
            m.Result = 0;
            return true;
        case EM_SCROLLCARET:
        case EM_SCROLLCARET_USER:
            scrollCaret();
            return (m.Result = 0), true;

        // ---- Formats ----
        case EM_GETCHARFORMAT: {
            auto* f = LParamToPtr<CHARFORMAT2>(m.LParam);
            if (!f) return (m.Result = 0), true;
            // A caller with the older, smaller record gets only that many bytes. Any other size
            // gets the full CHARFORMAT2.
            const std::uint32_t size = f->cbSize == CHARFORMAT_SIZE ? CHARFORMAT_SIZE : sizeof(CHARFORMAT2);
            CHARFORMAT2 r;
            // An empty selection answers the pending insertion format, else the format at the
            // caret. A selection answers GetCharFormat, whose mask names only the members that are
            // equal over it.
            if (m.WParam & SCF_SELECTION)
                r = selMin() == selMax() ? (FInsertFormatSet ? FInsertFormat : FDoc.CharFormatAt(FCaret))
                                         : FDoc.GetCharFormat(selMin(), selMax());
            else
                r = FDoc.GetDefaultCharFormat();
            // An answer about a single format claims every member. The result is the mask.
            if (selMin() == selMax() || !(m.WParam & SCF_SELECTION)) r.dwMask = CFM_ALL2;
            r.cbSize = size;
            std::memcpy(f, &r, size);
            m.Result = static_cast<LRESULT>(r.dwMask);
            return true;
        }
        case EM_SETCHARFORMAT: {
            const auto* f = LParamToPtr<CHARFORMAT2>(m.LParam);
            if (!f) return (m.Result = 0), true;
            CHARFORMAT2 g;
            // Only the bytes the caller's record has are read. A smaller record leaves the rest of
            // g as its default construction gives.
            std::memcpy(&g, f, f->cbSize == CHARFORMAT_SIZE ? CHARFORMAT_SIZE : sizeof(CHARFORMAT2));
            if (f->cbSize == CHARFORMAT_SIZE) g.cbSize = CHARFORMAT_SIZE;
            // SCF_ALL takes its snapshot before the change, over the whole text and including the
            // default format (AllFormats).
            if (m.WParam & SCF_ALL) {
                UndoStep step = formatSnapshot(0, len, StepKind::AllFormats);
                FDoc.SetCharFormatAll(g);
                pushFormatStep(std::move(step));
            } else if (m.WParam & SCF_SELECTION) {
                int a = selMin(), b = selMax();
                // SCF_WORD with an empty selection formats the word around the caret, from
                // wordStart to WB_RIGHTBREAK.
                if ((m.WParam & SCF_WORD) && a == b) {
                    a = wordStart(FCaret);
                    b = static_cast<int>(findWordBreak(WB_RIGHTBREAK, FCaret));
                }
                // With nothing to format, only the insertion format changes. The document is
                // untouched and no undo step is recorded.
                if (a == b) {
                    if (!FInsertFormatSet) FInsertFormat = FDoc.CharFormatAt(FCaret);
                    ApplyCharFormat(FInsertFormat, g);
                    FInsertFormatSet = true;
                } else {
                    // A protected range the parent refuses leaves everything unchanged and answers
                    // 0.
                    if (!allowChange(a, b, EM_SETCHARFORMAT, m.WParam, m.LParam)) return (m.Result = 0), true;
                    UndoStep step = formatSnapshot(a, b, StepKind::Formats);
                    FDoc.SetCharFormat(a, b, g);
                    pushFormatStep(std::move(step));
                    FModifiedFlag = true;
                }
            } else {
                // Without a selection flag the default format changes. An empty control applies it
                // to its paragraph mark too, so the empty line takes the new height.
                FDoc.SetDefaultCharFormat(g);
                if (len == 0) FDoc.SetCharFormatAll(g);
            }
            changed();
            m.Result = 1;
            return true;
        }
        case EM_GETPARAFORMAT: {
            auto* p = LParamToPtr<PARAFORMAT2>(m.LParam);
            if (!p) return (m.Result = 0), true;
            // As for characters, the older record size gets only its own bytes back. The result is
            // the mask of the members equal over the selection.
            const std::uint32_t size = p->cbSize == PARAFORMAT_SIZE ? PARAFORMAT_SIZE : sizeof(PARAFORMAT2);
            PARAFORMAT2 r = FDoc.GetParaFormat(selMin(), selMax());
            r.cbSize = size;
            std::memcpy(p, &r, size);
            m.Result = static_cast<LRESULT>(r.dwMask);
            return true;
        }
        case EM_SETPARAFORMAT: {
            const auto* p = LParamToPtr<PARAFORMAT2>(m.LParam);
            if (!p) return (m.Result = 0), true;
            PARAFORMAT2 g;
            std::memcpy(&g, p, p->cbSize == PARAFORMAT_SIZE ? PARAFORMAT_SIZE : sizeof(PARAFORMAT2));
            if (p->cbSize == PARAFORMAT_SIZE) g.cbSize = PARAFORMAT_SIZE;
            // The snapshot covers the selection. pushFormatStep drops the step if setting the
            // format changed nothing.
            UndoStep step = formatSnapshot(selMin(), selMax(), StepKind::Formats);
            FDoc.SetParaFormat(selMin(), selMax(), g);
            pushFormatStep(std::move(step));
            FModifiedFlag = true;
            changed();
            m.Result = 1;
            return true;
        }
        case EM_SETBKGNDCOLOR:
            // A non-zero wParam takes the system window colour; otherwise lParam holds the colour.
            FBackColor = m.WParam ? ColorToRGB(clWindow) : static_cast<TColor>(m.LParam);
            Invalidate();
            m.Result = 0;
            return true;

        // ---- Lines ----
        case EM_GETLINECOUNT:
            // The width is updated before each line question, so the answers reflect wrapping at
            // the current view width.
            updateLayoutWidth();
            m.Result = FLayout.LineCount();
            return true;
        case EM_LINEINDEX: {
            updateLayoutWidth();
            const int line =
                static_cast<int>(m.WParam) < 0 ? FLayout.LineFromChar(FCaret) : static_cast<int>(m.WParam);
            m.Result = FLayout.LineIndex(line);
            return true;
        }
        case EM_LINELENGTH: {
            updateLayoutWidth();
            const int cp = static_cast<int>(m.WParam);
            // Example: a line covering 0..20 with the selection at 5..8 gives (5 - 0) + (20 - 8) =
            // 17 unselected units.
            if (cp < 0) {
                // The unselected characters of the lines the selection touches.
                const int a = FLayout.LineIndex(FLayout.LineFromChar(selMin()));
                const TRichLine& l = FLayout.Line(FLayout.LineFromChar(selMax()));
                m.Result = (selMin() - a) + (l.Start + l.Length - selMax());
            } else {
                m.Result = cp > len ? 0 : FLayout.LineLength(cp);
            }
            return true;
        }
        case EM_LINEFROMCHAR:
        case EM_EXLINEFROMCHAR: {
            updateLayoutWidth();
            const int cp =
                m.Msg == EM_EXLINEFROMCHAR ? static_cast<int>(m.LParam) : static_cast<int>(m.WParam);
            // EM_EXLINEFROMCHAR takes the position from lParam and EM_LINEFROMCHAR from wParam; a
            // negative one means the caret.
            m.Result = FLayout.LineFromChar(cp < 0 ? FCaret : cp);
            return true;
        }
        case EM_GETFIRSTVISIBLELINE: {
            updateLayoutWidth();
            const TRect r = formatRect();
            // The first visible line is the one holding the character at the top edge of the view.
            m.Result = FLayout.LineFromChar(FLayout.CharFromPos(TPoint{0, FTopY}));
            (void)r;
            return true;
        }
        case EM_POSFROMCHAR: {
            updateLayoutWidth();
            const TRect r = formatRect();
            const int cp = static_cast<int>(m.LParam);
            auto* pt = LParamToPtr<TPoint>(static_cast<LPARAM>(m.WParam));
            if (!pt || cp < 0 || cp > len) return (m.Result = 0), true;
            const TPoint p = FLayout.PosFromChar(cp);
            *pt = TPoint{r.Left + p.X - FLeftX, r.Top + p.Y - FTopY};
            m.Result = 0;
            return true;
        }
        case EM_CHARFROMPOS: {
            updateLayoutWidth();
            const TRect r = formatRect();
            const auto* pt = LParamToPtr<TPoint>(m.LParam);
            if (!pt) return (m.Result = 0), true;
            // The reverse of EM_POSFROMCHAR: client coordinates go back into layout coordinates.
            m.Result = FLayout.CharFromPos(TPoint{pt->X - r.Left + FLeftX, pt->Y - r.Top + FTopY});
            return true;
        }
        case EM_FORMATRANGE: {
            auto* fr = LParamToPtr<FORMATRANGE>(m.LParam);
            if (!fr) {
                FPrintLayout.reset();  // the caller is done: free the cache
                return (m.Result = 0), true;
            }
            // The print layout is built on first use over the same document and kept between
            // calls, so a long print job does not lay the text out again for each page.
            if (!FPrintLayout) FPrintLayout = std::make_unique<TRichLayout>(FDoc);
            FPrintLayout->SetDpi(GetDeviceCaps(fr->hdc, LOGPIXELSY));
            // A non-zero wParam renders the range and zero only measures it. The result is the
            // first character that did not fit.
            m.Result = FPrintLayout->FormatRange(*fr, m.WParam != 0);
            return true;
        }
        case EM_REQUESTRESIZE:
            // Forgetting the last height forces the next request out even when the height is
            // unchanged.
            FLastRequestedHeight = -1;
            requestResize();
            return (m.Result = 0), true;
        case EM_GETSCROLLPOS:
            if (auto* p = LParamToPtr<TPoint>(m.LParam)) *p = TPoint{FLeftX, FTopY};
            return (m.Result = 1), true;
        case EM_SETSCROLLPOS:
            if (auto* p = LParamToPtr<TPoint>(m.LParam)) {
                // The target is clamped through scrollTo and scrollToX as it is applied.
                scrollTo(p->Y);
                scrollToX(p->X);
            }
            return (m.Result = 1), true;

        // ---- Search ----
        case EM_FINDTEXTEX:
            m.Result = findText(m.WParam, LParamToPtr<FINDTEXTEXW>(m.LParam));
            return true;
        case EM_FINDTEXT: {
            auto* ft = LParamToPtr<FINDTEXTEXW>(m.LParam);  // the same layout up to chrgText
            if (!ft) return (m.Result = -1), true;
            // findText writes chrgText into a local copy, so the caller's record is only read.
            FINDTEXTEXW copy = *ft;
            m.Result = findText(m.WParam, &copy);
            return true;
        }
        case EM_FINDWORDBREAK:
            m.Result = findWordBreak(m.WParam, static_cast<int>(m.LParam));
            return true;

        // ---- Streams ----
        case EM_STREAMIN: {
            auto* es = LParamToPtr<EDITSTREAM>(m.LParam);
            if (!es) return (m.Result = 0), true;
            CHARRANGE sel{selMin(), selMax()};
            const bool selection = (m.WParam & SFF_SELECTION) != 0;
            // Streaming into the selection is subject to the protection check. A refusal is
            // reported through dwError.
            if (selection && !allowChange(sel.cpMin, sel.cpMax, EM_STREAMIN, m.WParam, m.LParam)) {
                es->dwError = static_cast<DWORD>(-1);
                return (m.Result = 0), true;
            }
            TRichDocument before = selection ? FDoc.Extract(sel.cpMin, sel.cpMax) : TRichDocument();
            // Plain text streamed into a selection takes the format typed there; a whole new
            // content starts from the default format.
            const CHARFORMAT2 textFormat = FInsertFormatSet ? FInsertFormat : FDoc.CharFormatAt(selMin());
            m.Result =
                RichStreamIn(FDoc, sel, m.WParam, *es, selection ? textFormat : FDoc.GetDefaultCharFormat());
            // A failed stream leaves the control's state unchanged; the error stays in the stream
            // record for the caller.
            if (es->dwError) return true;
            if (selection) {
                FModifiedFlag = true;
                setSelection(sel.cpMax, sel.cpMax);
            } else {
                // A whole new content starts clean: no undo, not modified, caret and view at the
                // top.
                clearUndo();
                FModifiedFlag = false;
                FAnchor = FCaret = 0;
                FCaretAtLineEnd = false;
                FTopY = FLeftX = 0;
            }
            changed();
            // The caret shows where typing goes: at the start of loaded text.
            updateCaret();
            return true;
        }
        case EM_STREAMOUT: {
            auto* es = LParamToPtr<EDITSTREAM>(m.LParam);
            if (!es) return (m.Result = 0), true;
            // The current selection and the flags go to RichStreamOut.
            m.Result = RichStreamOut(FDoc, CHARRANGE{selMin(), selMax()}, m.WParam, *es);
            return true;
        }

        // ---- Undo ----
        case EM_CANUNDO:
            m.Result = !FUndo.empty();
            return true;
        case EM_CANREDO:
            m.Result = !FRedo.empty();
            return true;
        case WM_UNDO:
        case EM_UNDO:
            undo(false);
            // Undo and redo answer 1 even when there is nothing to undo.
            return (m.Result = 1), true;
        case EM_REDO:
            undo(true);
            return (m.Result = 1), true;
        case EM_EMPTYUNDOBUFFER:
            clearUndo();
            return (m.Result = 0), true;
        case EM_STOPGROUPTYPING:
            // Closing the open typing step makes the next typed character start a new step.
            if (!FUndo.empty()) FUndo.back().Open = false;
            return (m.Result = 0), true;
        case EM_SETUNDOLIMIT:
            // A negative limit counts as 0, which stops recording because replace needs a positive
            // limit. Steps beyond the limit are dropped oldest first.
            FUndoLimit = std::max(0, static_cast<int>(m.WParam));
            while (static_cast<int>(FUndo.size()) > FUndoLimit) FUndo.erase(FUndo.begin());
            m.Result = FUndoLimit;
            return true;
        case EM_GETUNDONAME:
            // The name of the step undo or redo would take next, or 0 when there is none.
            m.Result = FUndo.empty() ? 0 : FUndo.back().Name;
            return true;
        case EM_GETREDONAME:
            m.Result = FRedo.empty() ? 0 : FRedo.back().Name;
            return true;

        // ---- Options ----
        case EM_GETMODIFY:
            m.Result = FModifiedFlag;
            return true;
        case EM_SETMODIFY:
            FModifiedFlag = m.WParam != 0;
            return (m.Result = 0), true;
        case EM_EXLIMITTEXT:
            // A limit of zero or below means 0xFFFFFF units. A larger one is capped to the largest
            // int.
            FLimit = m.LParam > 0 ? static_cast<int>(std::min<LPARAM>(m.LParam, 0x7FFFFFFF)) : 0xFFFFFF;
            return (m.Result = 0), true;
        case EM_LIMITTEXT:
            FLimit = m.WParam ? static_cast<int>(m.WParam) : 0xFFFFFF;
            return (m.Result = 0), true;
        case EM_GETLIMITTEXT:
            m.Result = FLimit;
            return true;
        case EM_SETREADONLY:
            FReadOnlyFlag = m.WParam != 0;
            // The flag and the window style are changed together, so code that reads either one
            // sees the same state.
            SetWindowLong(FHandle, GWL_STYLE,
                          static_cast<LONG>((GetWindowLong(FHandle, GWL_STYLE) & ~ES_READONLY) |
                                            (FReadOnlyFlag ? ES_READONLY : 0)));
            return (m.Result = 1), true;
        case EM_SETEVENTMASK: {
            // The old mask is answered.
            const DWORD old = FEventMask;
            FEventMask = static_cast<DWORD>(m.LParam);
            m.Result = old;
            return true;
        }
        case EM_GETEVENTMASK:
            m.Result = FEventMask;
            return true;
        case EM_SETOPTIONS: {
            switch (m.WParam) {
                case ECOOP_SET:
                    FOptions = m.LParam;
                    break;
                case ECOOP_OR:
                    FOptions |= m.LParam;
                    break;
                case ECOOP_AND:
                    FOptions &= m.LParam;
                    break;
                case ECOOP_XOR:
                    FOptions ^= m.LParam;
                    break;
                default:
                    break;
            }
            // ECO_READONLY can make the control read-only, but clearing it among the options never
            // clears the flag; EM_SETREADONLY does.
            FReadOnlyFlag = (FOptions & ECO_READONLY) != 0 || FReadOnlyFlag;
            m.Result = FOptions;
            return true;
        }
        case EM_GETOPTIONS:
            // The read-only bit in the answer follows the flag, whichever way it was set.
            m.Result = FOptions | (FReadOnlyFlag ? ECO_READONLY : 0);
            return true;
        case EM_AUTOURLDETECT:
            FAutoUrl = m.WParam != 0;
            // The layout draws the detected addresses, and linkRange finds them for the mouse,
            // both switched by the same setting.
            FLayout.SetDetectUrls(FAutoUrl);
            Invalidate();
            return (m.Result = 0), true;
        case EM_GETAUTOURLDETECT:
            m.Result = FAutoUrl;
            return true;
        case EM_SETLANGOPTIONS:
            // The language options are only stored and answered back.
            FLangOptions = m.LParam;
            return (m.Result = 1), true;
        case EM_GETLANGOPTIONS:
            m.Result = FLangOptions;
            return true;
        case EM_SETTEXTMODE:
            // Only an empty control changes its mode.
            if (len > 0) return (m.Result = 1), true;
            // The mode is only stored. A control that already has text keeps its mode and answers
            // 1.
            FTextMode = static_cast<LRESULT>(m.WParam);
            return (m.Result = 0), true;
        case EM_CANPASTE:
            // Any of the three formats counts, since paste reads RTF or else the clipboard's text.
            m.Result = Clipboard().HasFormat(RtfClipboardFormat()) || Clipboard().HasFormat(CF_UNICODETEXT) ||
                       Clipboard().HasFormat(CF_TEXT);
            return true;
        case EM_SETOLECALLBACK:
        case EM_GETOLEINTERFACE:
            // OLE callbacks and interfaces are not supported; both answer 0.
            m.Result = 0;
            return true;

        // ---- Clipboard ----
        case WM_DESTROY:
            // WM_DESTROY answers false, so the base class still handles the destruction.
            if (gClipboardOwner == this) {
                gClipboardOwner = nullptr;
                ENSAVECLIPBOARD n;
                n.nmhdr.hwndFrom = FHandle;
                n.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLong(FHandle, GWL_ID));
                n.nmhdr.code = EN_SAVECLIPBOARD;
                n.cObjectCount = FCopiedObjects;
                n.cch = FCopiedChars;
                // A non-zero answer: the copy goes with the control.
                if (NotifyParent(WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n)) != 0)
                    Clipboard().Clear();
            }
            return false;
        case WM_COPY:
            copy();
            return (m.Result = 0), true;
        case WM_CUT:
            if (!FReadOnlyFlag && selMin() < selMax()) {
                copy();
                // Only a non-empty selection in an editable control is cut.
                replaceText(selMin(), selMax(), u"", UID_CUT, false, WM_CUT, 0, 0);
            }
            return (m.Result = 0), true;
        case WM_PASTE:
            paste();
            return (m.Result = 0), true;
        case WM_CLEAR:
            // WM_CLEAR deletes the selection as a delete step, without touching the clipboard.
            if (!FReadOnlyFlag) replaceText(selMin(), selMax(), u"", UID_DELETE, false, WM_CLEAR, 0, 0);
            return (m.Result = 0), true;

        // ---- Focus, keys, mouse, scrolling ----
        case WM_SETFOCUS:
            FFocused = true;
            // The caret starts 16 pixels high. updateCaret then makes it again at the height of
            // the caret's line.
            CreateCaret(FHandle, nullptr, 1, 16);
            updateCaret();
            ShowCaret(FHandle);
            Invalidate();
            return (m.Result = 0), true;
        case WM_KILLFOCUS:
            FFocused = false;
            FSelecting = false;
            // Losing the focus ends a drag and drops a waiting surrogate half, so a half from
            // before cannot pair with a later character.
            FPendingHigh = 0;
            if (GetCaretWindow() == FHandle) DestroyCaret();
            Invalidate();
            return (m.Result = 0), true;
        case WM_KEYDOWN:
            keyDown(LOWORD(m.WParam));
            return (m.Result = 0), true;
        case WM_SYSKEYDOWN:
            // Only Shift+F10 is handled, opening the context menu from the keyboard. Other system
            // keys go to the base class.
            if (m.WParam != VK_F10 || GetKeyState(VK_SHIFT) >= 0) return false;
            contextMenuFromKeyboard();
            return (m.Result = 0), true;
        case WM_CHAR:
            charTyped(static_cast<char16_t>(LOWORD(m.WParam)));
            return (m.Result = 0), true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEMOVE:
            mouse(m);
            m.Result = 0;
            // Right-button messages still go to mouse for links, but return false so the base
            // class also sees them.
            return m.Msg != WM_RBUTTONUP && m.Msg != WM_RBUTTONDOWN;
        case WM_MOUSEWHEEL:
            // One notch of WHEEL_DELTA scrolls 3 × 16 = 48 pixels. A positive delta (away from the
            // user) scrolls up.
            scrollTo(FTopY - static_cast<SmallInt>(HIWORD(m.WParam)) * 3 * 16 / WHEEL_DELTA);
            return (m.Result = 0), true;
        case WM_VSCROLL: {
            // A line step is 16 pixels, and a page is the view's height less one line, but never
            // less than a line.
            const int line = 16, page = std::max(line, formatRect().Height() - line);
            switch (static_cast<SmallInt>(LOWORD(m.WParam))) {
                case SB_LINEUP:
                    scrollTo(FTopY - line);
                    break;
                case SB_LINEDOWN:
                    scrollTo(FTopY + line);
                    break;
                case SB_PAGEUP:
                    scrollTo(FTopY - page);
                    break;
                case SB_PAGEDOWN:
                    scrollTo(FTopY + page);
                    break;
                case SB_TOP:
                    scrollTo(0);
                    break;
                case SB_BOTTOM:
                    scrollTo(FLayout.Height());
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    // The thumb position arrives in the high word of wParam.
                    scrollTo(static_cast<SmallInt>(HIWORD(m.WParam)));
                    break;
                default:
                    break;
            }
            return (m.Result = 0), true;
        }
        case WM_HSCROLL: {
            const int step = 16, page = std::max(step, formatRect().Width() - step);
            switch (static_cast<SmallInt>(LOWORD(m.WParam))) {
                case SB_LINELEFT:
                    scrollToX(FLeftX - step);
                    break;
                case SB_LINERIGHT:
                    scrollToX(FLeftX + step);
                    break;
                case SB_PAGELEFT:
                    scrollToX(FLeftX - page);
                    break;
                case SB_PAGERIGHT:
                    scrollToX(FLeftX + page);
                    break;
                case SB_LEFT:
                    scrollToX(0);
                    break;
                case SB_RIGHT:
                    // SB_RIGHT scrolls to the largest sideways position.
                    scrollToX(maxLeft());
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    scrollToX(static_cast<int>(HIWORD(m.WParam)));
                    break;
                default:
                    break;
            }
            return (m.Result = 0), true;
        }
        default:
            // Messages not listed here return false, and DefaultHandler passes them to the base
            // class.
            return false;
    }
}

}  // namespace kiv
