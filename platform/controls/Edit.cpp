// The edit controls.  Order of the file: line wrapping; TCustomEdit's
// properties and operations; the text model (paragraphs, replacing a range);
// layout (format rectangle, character widths, display lines, positions);
// selection, caret and scrolling; painting; the default handling of keys,
// characters, the mouse and the EM_ and clipboard messages; TCustomMemo and
// its Lines.
#include "platform/controls/Edit.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/Clipboard.h"
#include "platform/graphics/Text.h"
#include "platform/windows/ScrollBar.h"

namespace kiv {

namespace {

bool isBreakChar(char16_t c) { return c == u'\r' || c == u'\n'; }
bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }
// Characters between which a line may break without a space (CJK scripts).
bool isCjk(char16_t c) { return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF) && c < 0xFF00; }
bool isWordChar(char16_t c) { return !isSpace(c) && !isBreakChar(c); }
// True for a high surrogate followed by a low one, the two units of one character outside the
// basic plane.
bool isPair(char16_t high, char16_t low) {
    return high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF;
}

// When a and b do not overlap the result has Right below Left or Bottom below Top; PaintWindow
// tests it with IsEmpty before use.
TRect intersect(const TRect& a, const TRect& b) {
    return Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
}

}  // namespace

// ---- Line wrapping ----

namespace {

// The start of the line after the one starting at lineStart; text.size()
// when that one is the last.
int nextLineStart(std::u16string_view text, int lineStart, double maxWidth,
                  const std::function<double(int index, double x)>& advance) {
    // Greedy wrap: characters are added until one would pass maxWidth, and the line then ends at
    // the last place a line may start. Example with width 50 and every character 10 wide, "ab
    // cdef": a, b and the space reach x 30 (the space makes index 3 a break), c and d reach 50, e
    // would reach 60, so the next line starts at 3.
    const int n = static_cast<int>(text.size());
    int lastBreak = -1;  // where the next line may start
    double x = 0;
    for (int i = lineStart; i < n; ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        const double w = advance(i, x);
        // Spaces never end a line, even past the margin, so trailing spaces hang off the right
        // edge instead of starting the next line.
        if (isSpace(c)) {
            x += w;
            lastBreak = i + 1;
            continue;
        }
        if (isCjk(c) && i > lineStart) lastBreak = std::max(lastBreak, i);
        // The i > lineStart test puts at least one character on each line; a word wider than the
        // line with no earlier break is cut at the character that overflows.
        if (x + w > maxWidth && i > lineStart) return lastBreak > lineStart ? lastBreak : i;
        x += w;
        if (isCjk(c)) lastBreak = i + 1;
    }
    return n;
}

}  // namespace

// Appends to starts the line starts after starts.back(). known..knownEnd are old line starts,
// shifted by knownShift into this text; as soon as a new start equals a shifted old one the
// following lines would be the same, so wrapping stops and a pointer to that old start is returned
// for the caller to copy the rest. Example: known {40, 80}, shift 3, a new start at 43 returns the
// pointer to 40. With no match it returns knownEnd.
const int* ContinueWrap(std::u16string_view text, double maxWidth,
                        const std::function<double(int index, double x)>& advance, std::vector<int>& starts,
                        const int* known, const int* knownEnd, int knownShift) {
    const int n = static_cast<int>(text.size());
    for (int at = nextLineStart(text, starts.back(), maxWidth, advance); at < n;
         at = nextLineStart(text, at, maxWidth, advance)) {
        while (known != knownEnd && *known + knownShift < at) ++known;
        if (known != knownEnd && *known + knownShift == at) return known;
        starts.push_back(at);
    }
    return knownEnd;
}

// The result always begins with 0, so empty text gives one line, {0}.
std::vector<int> WrapParagraph(std::u16string_view text, double maxWidth,
                               const std::function<double(int index, double x)>& advance) {
    std::vector<int> starts{0};
    ContinueWrap(text, maxWidth, advance, starts);
    return starts;
}

// ---- TCustomEdit: construction and properties ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // Defaults of a single-line edit: 121 by 21 pixels, tab stop, window colour.
    FControlStyle = csClickEvents | csSetCaption | csDoubleClicks | csCaptureMouse | csOpaque;
    FWidth = 121;
    FHeight = 21;
    FTabStop = true;
    FColor = clWindow;
    // One empty paragraph, and FLinesBefore holds one more entry than FParas, as everywhere else
    // in the model.
    FParas.push_back(Para{});
    FLinesBefore.assign(2, 0);
}

TCustomEdit::~TCustomEdit() = default;

// The window style carries every property that changes behaviour; the setters that touch one of
// these bits recreate the window, and later code reads the bits back through style().
void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    // Resizing does not redraw the whole class window; WM_SIZE invalidates for itself after the
    // format rectangle is reset.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
    Params.WindowClass.hCursor = LoadCursor(nullptr, IDC_IBEAM);
}

void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    // The window may come back after a style change: the text stays, and so
    // does the selection.
    const int a = FAnchor, c = FCaret;
    rebuildParagraphs();
    FTopLine = 0;
    FScrollX = 0;
    resetFormatRect();
    invalidateLayout();
    SetSelection(a, c);
    updateScrollBars();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomEdit::SetCtl3D(bool Value) {
    if (FCtl3D == Value) return;
    FCtl3D = Value;
    FParentCtl3D = false;
    RecreateWnd();
}

// The window is recreated first so applyCase reads the new ES_UPPERCASE or ES_LOWERCASE bit; the
// text is replaced only when that changes it, which resets the selection and the undo step.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (FCharCase == Value) return;
    FCharCase = Value;
    RecreateWnd();
    if (Value != ecNormal) {
        const WideString converted = applyCase(FText);
        if (converted != FText) ReplaceAllText(converted);
    }
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (FHideSelection == Value) return;
    FHideSelection = Value;
    RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
    // EM_LIMITTEXT stores 0 for a negative length, so the next line must come after the message to
    // keep the value as given.
    if (HandleAllocated()) SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(std::max(Value, 0)), 0);
    // A negative length is kept as given (callers read it as "no editing"); it limits nothing.
    FMaxLength = Value;
}

void TCustomEdit::SetPasswordChar(WideChar Value) {
    if (FPasswordChar == Value) return;
    FPasswordChar = Value;
    // The style decides single- or multi-line in descendants: a new window.
    RecreateWnd();
    // The width cache is cleared and the layout redone, as the shown characters switch between the
    // text and the password character.
    FWidths.clear();
    invalidateLayout();
    Invalidate();
}

void TCustomEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    // The property is stored first; EM_SETREADONLY then sets the same field and puts ES_READONLY
    // into the window style.
    if (HandleAllocated()) SendMessage(FHandle, EM_SETREADONLY, Value ? 1 : 0, 0);
}

// The selection is kept as anchor and caret in either order: anchor 7 and caret 3 give start 3 and
// length 4.
int TCustomEdit::GetSelStart() const { return std::min(FAnchor, FCaret); }
int TCustomEdit::GetSelLength() const { return std::abs(FCaret - FAnchor); }

void TCustomEdit::SetSelStart(int Value) { SetSelection(Value, Value); }

void TCustomEdit::SetSelLength(int Value) {
    const int start = GetSelStart();
    // A negative length counts as 0; afterwards the anchor is the start and the caret its end.
    SetSelection(start, start + std::max(0, Value));
}

WideString TCustomEdit::GetSelText() const { return FText.substr(GetSelStart(), GetSelLength()); }

// Not undoable: ReplaceRange then empties the undo step, whose positions would no longer fit the
// text.
void TCustomEdit::SetSelText(const WideString& Value) {
    ReplaceMode mode;
    mode.Undoable = false;
    ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), Value, mode);
}

void TCustomEdit::Clear() { SetText(WideString()); }
void TCustomEdit::ClearSelection() { clearSel(); }
void TCustomEdit::CopyToClipboard() { copy(); }
void TCustomEdit::CutToClipboard() { cutSel(); }
void TCustomEdit::PasteFromClipboard() { paste(); }
void TCustomEdit::Undo() { undoStep(); }
void TCustomEdit::ClearUndo() { FUndo = UndoStep{}; }
void TCustomEdit::SelectAll() { SetSelection(0, static_cast<int>(FText.size())); }

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// With a window the ES_MULTILINE bit decides; before one exists the FMultiLine field does.
bool TCustomEdit::IsMultiLine() const { return FHandle ? (style() & ES_MULTILINE) != 0 : FMultiLine; }

// ---- Text model ----

int TCustomEdit::breakAt(int index) const {
    // The length of the line break that starts at index: 2 for CR LF, 1 for a lone CR or LF, 0 for
    // the LF of a CR LF (counted with its CR) and for any other character.
    const char16_t c = FText[static_cast<size_t>(index)];
    if (c == u'\r')
        return static_cast<size_t>(index) + 1 < FText.size() && FText[static_cast<size_t>(index) + 1] == u'\n'
                   ? 2
                   : 1;
    if (c == u'\n') return index > 0 && FText[static_cast<size_t>(index) - 1] == u'\r' ? 0 : 1;
    return 0;
}

void TCustomEdit::findBreaks(int from, int to, std::vector<Break>& out) const {
    // A CR at to - 1 followed by an LF is found with length 2, reaching one past to.
    for (int i = from; i < to; ++i)
        if (isBreakChar(FText[static_cast<size_t>(i)]))
            if (const int len = breakAt(i)) out.push_back(Break{i, len});
}

std::vector<TCustomEdit::Para> TCustomEdit::paragraphsOf(int from, int to, bool toEnd,
                                                         const std::vector<Break>& breaks) {
    // The breaks must be in order and lie in [from, to); each ends a paragraph. Example
    // "ab\r\ncd\ne" from 0 to 8 with breaks {2, 2} and {6, 1} gives paragraphs (0, 2, break 2),
    // (4, 2, break 1), (7, 1, no break). With toEnd a text ending in a break gets an empty last
    // paragraph.
    std::vector<Para> out;
    int start = from;
    for (const Break& b : breaks) {
        Para p;
        p.Start = start;
        p.Len = b.Pos - start;
        p.BreakLen = b.Len;
        out.push_back(std::move(p));
        start = b.Pos + b.Len;
    }
    if (toEnd || start < to) {
        Para p;
        p.Start = start;
        p.Len = to - start;
        out.push_back(std::move(p));
    }
    return out;
}

void TCustomEdit::rebuildParagraphs() {
    // A single-line edit keeps one paragraph covering all the text, line break characters
    // included; a multi-line one scans the whole text. Afterwards no line count is known and no
    // shift is pending.
    const int n = static_cast<int>(FText.size());
    if (!IsMultiLine()) {
        FParas.assign(1, Para{});
        FParas[0].Len = n;
    } else {
        std::vector<Break> breaks;
        findBreaks(0, n, breaks);
        FParas = paragraphsOf(0, n, true, breaks);
    }
    FLinesBefore.assign(FParas.size() + 1, 0);
    FLinesValid = 0;
    FShiftFrom = kNoShift;
    FShiftDelta = 0;
}

// Binary search; mid rounds up so that lo moves on each step and the loop ends when lo equals hi.
// An index inside a break belongs to the paragraph before it, and an index equal to a paragraph's
// start to that paragraph.
int TCustomEdit::paraOf(int index) const {
    // The last paragraph starting at or before index.
    int lo = 0, hi = static_cast<int>(FParas.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (startOf(mid) <= index)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Adds the recorded delta to the stored Start of every paragraph from FShiftFrom on. Example:
// shift from 5 by 3, and paragraphs 5, 6 and so on all move 3 later.
void TCustomEdit::applyPendingShift() {
    if (FShiftFrom == kNoShift) return;
    for (size_t k = static_cast<size_t>(FShiftFrom); k < FParas.size(); ++k) FParas[k].Start += FShiftDelta;
    FShiftFrom = kNoShift;
    FShiftDelta = 0;
}

// Only ASCII letters change case: 'a' (97) minus 32 is 'A' (65). With a window the style bits
// decide, so this follows what CreateParams set; before that FCharCase does.
WideString TCustomEdit::applyCase(std::u16string_view s) const {
    WideString out(s);
    const DWORD st = FHandle ? style() : 0;
    const bool upper = FHandle ? (st & ES_UPPERCASE) != 0 : FCharCase == ecUpperCase;
    const bool lower = FHandle ? (st & ES_LOWERCASE) != 0 : FCharCase == ecLowerCase;
    if (upper) {
        for (auto& c : out)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    } else if (lower) {
        for (auto& c : out)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return out;
}

void TCustomEdit::syncWindowText() {
    // The record keeps the text set from outside (for a presenter's title);
    // GetWindowText asks the control itself.
    if (FHandle) CallWindowProc(FDefWndProc, FHandle, WM_SETTEXT, 0, PtrToLParam(FText.c_str()));
}

bool TCustomEdit::ReplaceRange(int start, int end, std::u16string_view text, const ReplaceMode& mode) {
    const int oldLen = static_cast<int>(FText.size());
    // start and end are clamped into the text, and end is never before start.
    start = std::clamp(start, 0, oldLen);
    end = std::clamp(end, start, oldLen);
    WideString ins = applyCase(text);
    // Example: limit 10, text 8, replacing 2 characters with 5: room is 10 - (8 - 2) = 4 and the
    // insertion is cut to 4. With no room an insertion is refused and false returned, but a
    // deletion still goes through.
    if (mode.Limit && FMaxLength > 0) {
        const int room = FMaxLength - (oldLen - (end - start));
        if (room <= 0 && !ins.empty()) return false;
        if (static_cast<int>(ins.size()) > room) ins.resize(static_cast<size_t>(std::max(room, 0)));
    }
    // Nothing removed and nothing inserted: no undo change, no repaint and no EN_CHANGE.
    if (start == end && ins.empty()) return false;

    // ---- Undo ----
    if (mode.Undoable) {
        // Typed characters merge into one undo step while each lands right after the step's
        // inserted text: "a" typed at 5 makes Pos 5 and Inserted "a"; "b" at 6 = 5 + 1 makes it
        // "ab". select() clears FTypingRun, so moving the caret starts a new step.
        if (mode.Typing && FTypingRun && FUndo.Valid && end == start &&
            start == FUndo.Pos + static_cast<int>(FUndo.Inserted.size())) {
            FUndo.Inserted += ins;
        } else {
            FUndo.Valid = true;
            FUndo.Pos = start;
            FUndo.Removed = FText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
            FUndo.Inserted = ins;
        }
    } else {
        // A change that cannot be undone empties the step, since its positions no longer fit the
        // text.
        FUndo = UndoStep{};
    }
    FTypingRun = mode.Typing;

    // ---- Paragraphs: only those the change touches are made again ----
    const int delta = static_cast<int>(ins.size()) - (end - start);
    // pa and pb are the paragraphs holding the first and last changed character; only these,
    // widened below, are rebuilt.
    int pa = paraOf(start), pb = paraOf(end);
    const bool multi = IsMultiLine();
    int oldCount = 1, oldLines = -1, newCount = 1;
    if (multi) {
        // A CR LF pair may join across the edges of the touched paragraphs.
        if (pa > 0 && FParas[static_cast<size_t>(pa) - 1].BreakLen == 1) --pa;
        if (pb + 1 < static_cast<int>(FParas.size()) && FParas[static_cast<size_t>(pb)].BreakLen == 1) ++pb;
        oldCount = pb - pa + 1;
        // The old line count of the touched span is known only when the running sums reach past
        // pb; otherwise oldLines stays -1 and cannot match newLines.
        if (FLinesValid > pb) {
            oldLines = FLinesBefore[static_cast<size_t>(pb) + 1] - FLinesBefore[static_cast<size_t>(pa)];
        }
        // A pending shift starting at pb + 1 is kept and merged with this change's delta below;
        // one starting anywhere else is applied now, while the paragraph indices still mean what
        // it recorded.
        if (FShiftFrom != kNoShift && FShiftFrom != pb + 1) applyPendingShift();
    }
    FText.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), ins);
    const int newLen = static_cast<int>(FText.size());
    // A single-line edit always has one paragraph, so there is nothing to shift and pa is 0.
    if (!multi) {
        FParas.assign(1, Para{});
        FParas[0].Len = newLen;
        FShiftFrom = kNoShift;
        FShiftDelta = 0;
        pa = 0;
    } else {
        // The paragraphs after the change move by delta.  That is recorded,
        // not done: a run of keys in one paragraph only adds to the record,
        // and a change elsewhere first applies it.
        const int pending = FShiftFrom == kNoShift ? 0 : FShiftDelta;
        // from is the start of pa, which the change does not move; to is the old start of the
        // paragraph after pb moved by delta, or the new end of the text.
        const bool toEnd = pb + 1 >= static_cast<int>(FParas.size());
        const int from = startOf(pa);
        const int to = toEnd ? newLen : startOf(pb + 1) + delta;
        // The touched paragraphs are moved out, keeping their layouts for carryLayouts, and each
        // is stamped with its start as startOf gives it, so the break positions below are
        // absolute.
        std::vector<Para> old(std::make_move_iterator(FParas.begin() + pa),
                              std::make_move_iterator(FParas.begin() + pb + 1));
        for (int k = pa; k <= pb; ++k) old[static_cast<size_t>(k - pa)].Start = startOf(k);
        // A break is made by its characters and their neighbours, so only
        // those around the change are looked for again; the old ones before
        // and after it stand (moved by delta after it).  A paragraph of
        // megabytes is not read through for one key.
        const int insEnd = start + static_cast<int>(ins.size());
        std::vector<Break> breaks;
        // Example: start 10, end 12, one character inserted: old breaks ending at or before 8 are
        // kept, 9 to 12 is scanned again, and old breaks ending at 13 or later are kept moved by
        // -1. The three parts come in text order, as paragraphsOf needs.
        for (const Para& o : old)
            if (o.BreakLen > 0 && o.Start + o.Len <= start - 2)
                breaks.push_back(Break{o.Start + o.Len, o.BreakLen});
        findBreaks(std::max(from, start - 1), std::min(to, insEnd + 1), breaks);
        for (const Para& o : old)
            if (o.BreakLen > 0 && o.Start + o.Len >= end + 1)
                breaks.push_back(Break{o.Start + o.Len + delta, o.BreakLen});
        std::vector<Para> fresh = paragraphsOf(from, to, toEnd, breaks);
        // Old line starts are carried over only when the wrap width is the one they were laid at;
        // otherwise every paragraph is laid out again anyway.
        if (FHandle && wraps() && FLaidWidth == wrapWidth())
            carryLayouts(fresh, old, start, end, static_cast<int>(ins.size()));
        newCount = static_cast<int>(fresh.size());
        // The record now covers the paragraphs after the fresh ones: typing three characters one
        // by one in paragraph 4 of 100 leaves FShiftFrom 5 and FShiftDelta 3, without touching the
        // 95 paragraphs after it.
        FShiftFrom = toEnd ? kNoShift : pa + newCount;
        FShiftDelta = toEnd ? 0 : pending + delta;
        // With the same number of paragraphs they are moved into place; otherwise the old span is
        // erased and the fresh one inserted, moving the rest of the vector.
        if (newCount == oldCount) {
            std::move(fresh.begin(), fresh.end(), FParas.begin() + pa);
        } else {
            FParas.erase(FParas.begin() + pa, FParas.begin() + pb + 1);
            FParas.insert(FParas.begin() + pa, std::make_move_iterator(fresh.begin()),
                          std::make_move_iterator(fresh.end()));
        }
    }
    // Running sums up to pa still hold; from pa on they are counted again when asked.
    FLinesBefore.resize(FParas.size() + 1);
    // Line counts before the changed paragraphs still hold; after them they
    // hold too when the changed ones keep their number of lines, else the
    // lazy sums redo them when asked.
    const int linesValidBefore = FLinesValid;
    FLinesValid = std::min(FLinesValid, pa);

    // Only a change made by the user sets the modified flag read by EM_GETMODIFY.
    if (mode.UserChange) FModified = true;
    // The selection collapses after the inserted text, and the line-end and goal-column memories
    // are dropped, as they describe the old caret.
    FAnchor = FCaret = start + static_cast<int>(ins.size());
    FLineEndCaret = -1;
    FGoalX = -1;
    if (FHandle) {
        // Counting up to the end of the fresh paragraphs lays them out and gives the line where
        // the change begins and how many lines it now takes.
        ensureLineCounts(pa + newCount);
        const int firstLine = FLinesBefore[static_cast<size_t>(pa)];
        const int newLines = FLinesBefore[static_cast<size_t>(pa + newCount)] - firstLine;
        // The same paragraph count and line count leave every later sum as it was, so the counts
        // valid before are valid again.
        if (multi && newCount == oldCount && newLines == oldLines)
            FLinesValid = std::max(FLinesValid, linesValidBefore);
        // Repaint as little as holds: everything when the view scrolled, the changed lines alone
        // when the lines below stay put, else from the first changed line to the bottom.
        const int oldTop = FTopLine, oldX = FScrollX;
        scrollCaret();
        if (oldTop != FTopLine || oldX != FScrollX)
            invalidateClient();
        else if (multi && newCount == oldCount && newLines == oldLines)
            invalidateLines(firstLine, firstLine + newLines - 1);  // the lines below stay where they were
        else
            invalidateLines(firstLine, -1);
        updateScrollBars();
        updateCaret();
        // EN_CHANGE goes to the parent, which reflects it back as CN_COMMAND, and Dispatch turns
        // that into Change and OnChange; with no window nothing is sent.
        if (mode.Notify)
            NotifyParent(WM_COMMAND, MAKEWPARAM(GetWindowLong(FHandle, GWL_ID), EN_CHANGE),
                         reinterpret_cast<LPARAM>(FHandle));
    }
    return true;
}

void TCustomEdit::carryLayouts(std::vector<Para>& fresh, std::vector<Para>& old, int start, int end,
                               int inserted) {
    // For each fresh paragraph the old line starts are reused where the characters around them did
    // not change, and only the lines near the change are wrapped again through wrapRest.
    const int delta = inserted - (end - start);
    const int insEnd = start + inserted;
    // The last paragraph first: one that ends as an old one did copies the
    // old starts after the change, and the paragraph that began as that old
    // one did (before it, when a line break was typed) may then take its
    // starts whole, without a copy.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
        Para& f = *it;
        const int fEnd = f.Start + f.Len;
        Para* before = nullptr;  // an old layout from the same start, before the change
        Para* after = nullptr;   // an old layout to the same end, after the change
        for (Para& o : old) {
            if (!o.Laid) continue;
            // before is an old laid-out paragraph with the same start as f, f starting at or
            // before the change; after is one that reached past the old end of the change and,
            // moved by delta, ends where f ends.
            if (o.Start == f.Start && f.Start <= start) before = &o;
            if (o.Start + o.Len >= end && o.Start + o.Len + delta == fEnd) after = &o;
        }
        // The same characters with none changed beside them: the same lines.
        Para* same = before && fEnd <= start && before->Len == f.Len                 ? before
                     : after && f.Start >= insEnd && after->Start + delta == f.Start ? after
                                                                                     : nullptr;
        // The old starts move over whole, and the old paragraph is marked not laid out so a second
        // fresh paragraph cannot take the same vector.
        if (same) {
            f.LineStarts = std::move(same->LineStarts);
            same->Laid = false;
            f.Laid = true;
            continue;
        }
        if (!before && !after) continue;  // laid out whole when asked
        std::vector<int> starts{0};
        size_t keep = 1;  // of starts, those that stand
        if (before) {
            // A line break is decided at most one character past it: the
            // lines up to the one before the line holding the character two
            // before the change stand.
            starts = std::move(before->LineStarts);
            before->Laid = false;
            // Example: old starts {0, 20, 40, 60}, 45 unchanged characters: upper_bound for 43
            // points at 60 (index 3), so keep is 2 and rewrapping begins at start 20, one line
            // before the line holding character 43.
            const int unchanged = std::min(start - f.Start, before->Len);
            const auto holding = std::upper_bound(starts.begin(), starts.end(), std::max(unchanged - 2, 0));
            keep = static_cast<size_t>(std::max(holding - starts.begin() - 1, static_cast<long>(1)));
            while (keep > 1 && starts[keep - 1] >= f.Len) --keep;
        }
        // The old starts past the character after the change: their lines
        // see only unchanged characters.
        const int* known = nullptr;
        const int* knownEnd = nullptr;
        // known points at the first old start at least one past the old end of the change, taken
        // relative to after's start; the lines from there only see unchanged characters.
        if (after) {
            const std::vector<int>& laid = after == before ? starts : after->LineStarts;
            known = laid.data() +
                    (std::lower_bound(laid.begin(), laid.end(), end + 1 - after->Start) - laid.begin());
            knownEnd = laid.data() + laid.size();
        }
        // shift turns offsets within after into offsets within f: after starting at 100, delta 2
        // and f starting at 60 give 42.
        const int shift = after ? after->Start + delta - f.Start : 0;
        std::vector<int> rewrapped{starts[keep - 1]};
        // met is the old start where wrapping met the old lines, or knownEnd when it never did;
        // with no after both pointers are null and nothing is copied.
        const int* met = wrapRest(f.Start, f.Len, rewrapped, known, knownEnd, shift);
        const auto added = rewrapped.begin() + 1;
        // When before and after are the same old paragraph its vector is edited in place: the
        // starts between keep and met are replaced by the new ones, and those from met on move by
        // shift.
        if (after && after == before) {
            // In place: the new starts replace those up to the one met, and
            // the old ones from there move by the change's length.
            const auto metAt = starts.begin() + (met - starts.data());
            const auto from = starts.erase(starts.begin() + static_cast<long>(keep), metAt);
            const auto moved = starts.insert(from, added, rewrapped.end()) + (rewrapped.end() - added);
            for (auto m = moved; m != starts.end(); ++m) *m += shift;
        } else {
            // Otherwise the kept starts, the new ones and the shifted old starts from met on are
            // joined in order.
            starts.resize(keep);
            starts.insert(starts.end(), added, rewrapped.end());
            for (const int* m = met; m != knownEnd; ++m) starts.push_back(*m + shift);
        }
        f.LineStarts = std::move(starts);
        f.Laid = true;
    }
}

// With no window the model is set directly, with the case rules of FCharCase; with one, WM_SETTEXT
// takes the message path to editMessage, which also resets undo and the modified flag and scrolls
// back to the top.
void TCustomEdit::ReplaceAllText(const WideString& Value) {
    if (!FHandle) {
        FText = applyCase(Value);
        FAnchor = FCaret = 0;
        FModified = false;
        FUndo = UndoStep{};
        rebuildParagraphs();
        Perform(CM_TEXTCHANGED, 0, 0);
        return;
    }
    SendMessage(FHandle, WM_SETTEXT, 0, PtrToLParam(Value.c_str()));
}

// ---- Layout ----

DWORD TCustomEdit::style() const {
    // With no window the style is 0, so wraps is false and applyCase and IsMultiLine use the
    // fields.
    return FHandle ? static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE)) : 0;
}

// Text wraps only in a multi-line edit without ES_AUTOHSCROLL, which TCustomMemo's WordWrap gives.
bool TCustomEdit::wraps() const {
    const DWORD s = style();
    return (s & ES_MULTILINE) && !(s & ES_AUTOHSCROLL);
}

// The client area less the margins; the right edge never passes left of the left, so a box
// narrower than its margins has width 0 rather than a negative one.
void TCustomEdit::resetFormatRect() {
    TRect c{};
    if (FHandle) ::kiv::GetClientRect(FHandle, c);
    FFormatRect =
        Rect(c.Left + FMarginLeft, c.Top, std::max(c.Left + FMarginLeft, c.Right - FMarginRight), c.Bottom);
}

// At least 1, so a box with no room still wraps, with one character per line.
int TCustomEdit::wrapWidth() const { return std::max(1, FFormatRect.Width()); }

// Measured once and cached; FLineHeight 0 means not yet measured, which CM_FONTCHANGED sets.
// FAveChar, measured here too, sizes tabs, horizontal scroll steps and the block shown for a
// selected line break.
int TCustomEdit::lineHeight() {
    if (FLineHeight > 0) return FLineHeight;
    if (!FMeasure) FMeasure = std::make_unique<TImageCanvas>(1, 1);
    FMeasure->SetFont(GetFont());
    FMeasure->RequiredState();
    TEXTMETRIC tm;
    GetTextMetrics(FMeasure.get(), tm);
    FLineHeight = std::max(1, tm.tmHeight);
    FAveChar = std::max(1, tm.tmAveCharWidth);
    return FLineHeight;
}

// Advances are measured per character (a pair of surrogates as one, the low
// one then advancing 0), as fractions: a run of 64 copies measured at once
// gives the width to 1/128 of a pixel, so sums agree with the runs pango
// draws.
double TCustomEdit::charWidth(char16_t c, char16_t next) {
    // A pair is cached under its code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    char32_t key = c;
    const bool pair = isPair(c, next);
    if (pair) key = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (next - 0xDC00);
    if (auto it = FWidths.find(key); it != FWidths.end()) return it->second;
    // Makes sure FMeasure exists and holds the current font before measuring.
    lineHeight();
    WideString run;
    for (int i = 0; i < 64; ++i) {
        run += c;
        if (pair) run += next;
    }
    TSize size;
    GetTextExtentPoint32(FMeasure.get(), run.c_str(), static_cast<int>(run.size()), size);
    // Example: 64 copies measuring 449 pixels give 7.015625 per character.
    const double w = size.cx / 64.0;
    FWidths.emplace(key, w);
    return w;
}

// Before the window exists a password character alone decides; after, the ES_PASSWORD bit must
// also be set.
bool TCustomEdit::passwordShown() const { return FPasswordChar && (!FHandle || (style() & ES_PASSWORD)); }

WideChar TCustomEdit::displayChar(int index) const {
    return passwordShown() ? FPasswordChar : FText[static_cast<size_t>(index)];
}

double TCustomEdit::advanceAt(std::u16string_view s, int i, double x) {
    const char16_t c = s[static_cast<size_t>(i)];
    if (c == u'\t') {
        // Tab stops every 8 average characters: with FAveChar 7 a stop is 56 wide, so a tab at x
        // 30 advances 26, and one at x 56 advances a full 56 to the next stop.
        const double tab = 8.0 * std::max(FAveChar, 1);
        return (std::floor(x / tab) + 1) * tab - x;
    }
    // The low half of a pair advances nothing: its high half took the width.
    if (i > 0 && isPair(s[static_cast<size_t>(i) - 1], c)) return 0;
    // next is 0 past the end, so a high surrogate ending the text is measured alone.
    const char16_t next = static_cast<size_t>(i) + 1 < s.size() ? s[static_cast<size_t>(i) + 1] : 0;
    return charWidth(c, next);
}

// With a password character the view is a string of that character of the same length, so indices
// match the text; shown must outlive the returned view.
std::u16string_view TCustomEdit::layoutText(int start, int length, WideString& shown) const {
    if (passwordShown()) {
        shown.assign(static_cast<size_t>(length), FPasswordChar);
        return shown;
    }
    return std::u16string_view(FText).substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

// Wraps the shown text of [start, start + length) at the current wrap width, continuing from
// starts.back(); see ContinueWrap for known and the result.
const int* TCustomEdit::wrapRest(int start, int length, std::vector<int>& starts, const int* known,
                                 const int* knownEnd, int knownShift) {
    WideString shown;
    const std::u16string_view s = layoutText(start, length, shown);
    return ContinueWrap(
        s, wrapWidth(), [&](int i, double x) { return advanceAt(s, i, x); }, starts, known, knownEnd,
        knownShift);
}

// A paragraph that does not wrap is one line, {0}; its width is measured again when next asked.
void TCustomEdit::layoutPara(int k) {
    Para& p = FParas[static_cast<size_t>(k)];
    if (p.Laid) return;
    lineHeight();
    p.LineStarts.assign(1, 0);
    if (wraps()) wrapRest(startOf(k), p.Len, p.LineStarts);
    p.Widest = -1;
    p.Laid = true;
}

// The widest of the paragraph's lines in pixels, cached in Widest until the paragraph is laid out
// again; each line's advances are summed from x 0, so tabs stop as they do when drawn.
double TCustomEdit::widestLine(int k) {
    layoutPara(k);
    Para& p = FParas[static_cast<size_t>(k)];
    if (p.Widest >= 0) return p.Widest;
    WideString shown;
    const std::u16string_view s = layoutText(startOf(k), p.Len, shown);
    p.Widest = 0;
    for (size_t l = 0; l < p.LineStarts.size(); ++l) {
        const int a = p.LineStarts[l];
        const int b = l + 1 < p.LineStarts.size() ? p.LineStarts[l + 1] : p.Len;
        double x = 0;
        for (int i = a; i < b; ++i) x += advanceAt(s, i, x);
        p.Widest = std::max(p.Widest, x);
    }
    return p.Widest;
}

// FLaidWidth records the width lines were wrapped at, or -1 when nothing wraps; callers compare it
// with wrapWidth to know when to lay out again.
void TCustomEdit::invalidateLayout() {
    for (Para& p : FParas) p.Laid = false;
    FLinesValid = 0;
    FLaidWidth = wraps() ? wrapWidth() : -1;
}

// FLinesBefore[k] is the number of display lines before paragraph k, valid for k up to
// FLinesValid; each call extends the sums only as far as asked. Example: paragraphs of 1, 3 and 2
// lines give {0, 1, 4, 6}.
void TCustomEdit::ensureLineCounts(int uptoPara) {
    const int n = static_cast<int>(FParas.size());
    uptoPara = std::min(uptoPara, n);
    if (FLinesBefore.size() != static_cast<size_t>(n) + 1) FLinesBefore.resize(static_cast<size_t>(n) + 1);
    if (FLinesValid == 0) FLinesBefore[0] = 0;
    for (int k = FLinesValid; k < uptoPara; ++k) {
        layoutPara(k);
        FLinesBefore[static_cast<size_t>(k) + 1] =
            FLinesBefore[static_cast<size_t>(k)] +
            static_cast<int>(FParas[static_cast<size_t>(k)].LineStarts.size());
    }
    FLinesValid = std::max(FLinesValid, uptoPara);
}

int TCustomEdit::lineCount() {
    const int n = static_cast<int>(FParas.size());
    ensureLineCounts(n);
    return FLinesBefore[static_cast<size_t>(n)];
}

// Example: a paragraph starting at 100 with line starts {0, 30, 55}: index 140 is offset 40,
// upper_bound gives 2, so it is the paragraph's second line; index 130 is already on that line,
// which is why caretLine keeps a caret placed by End on the line before.
int TCustomEdit::lineOfIndex(int index) {
    const int k = paraOf(index);
    ensureLineCounts(k + 1);
    const Para& p = FParas[static_cast<size_t>(k)];
    const int off = std::clamp(index - startOf(k), 0, p.Len);
    const int sub = static_cast<int>(std::upper_bound(p.LineStarts.begin(), p.LineStarts.end(), off) -
                                     p.LineStarts.begin()) -
                    1;
    return FLinesBefore[static_cast<size_t>(k)] + std::max(sub, 0);
}

void TCustomEdit::lineRange(int line, int& start, int& end) {
    const int total = lineCount();
    line = std::clamp(line, 0, std::max(total - 1, 0));
    const auto it =
        std::upper_bound(FLinesBefore.begin(), FLinesBefore.begin() + static_cast<long>(FParas.size()), line);
    const int k = std::max(0, static_cast<int>(it - FLinesBefore.begin()) - 1);
    const Para& p = FParas[static_cast<size_t>(k)];
    const int sub = line - FLinesBefore[static_cast<size_t>(k)];
    start = startOf(k) + p.LineStarts[static_cast<size_t>(sub)];
    end = static_cast<size_t>(sub) + 1 < p.LineStarts.size()
              ? startOf(k) + p.LineStarts[static_cast<size_t>(sub) + 1]
              : startOf(k) + p.Len;
}

// xs[i] is the pen position before the i-th character of the line, from 0; xs.back() is the line's
// width.
std::vector<double> TCustomEdit::linePositions(int start, int end) {
    std::vector<double> xs(static_cast<size_t>(end - start) + 1, 0.0);
    WideString shown;
    const std::u16string_view s = layoutText(start, end - start, shown);
    double x = 0;
    for (int i = 0; i < end - start; ++i) {
        x += advanceAt(s, i, x);
        xs[static_cast<size_t>(i) + 1] = x;
    }
    return xs;
}

int TCustomEdit::alignOffset(double lineWidth) const {
    const DWORD s = style();
    const int room = FFormatRect.Width() - static_cast<int>(std::lround(lineWidth));
    if (room <= 0 || !(s & (ES_CENTER | ES_RIGHT))) return 0;
    if (s & ES_RIGHT) return room - 1;
    return room / 2;
}

// Client position of the character boundary before `index` (the top of its line).
TPoint TCustomEdit::posOfIndex(int index) { return posOnLine(lineOfIndex(index), index); }

// The line is given rather than found, so a caret at the end of a wrapped line can be drawn there
// instead of at the start of the next.
TPoint TCustomEdit::posOnLine(int line, int index) {
    int a, b;
    lineRange(line, a, b);
    const std::vector<double> xs = linePositions(a, b);
    const int off = std::clamp(index - a, 0, b - a);
    const int x = FFormatRect.Left - FScrollX + alignOffset(xs.back()) +
                  static_cast<int>(std::lround(xs[static_cast<size_t>(off)]));
    const int y = FFormatRect.Top + (line - FTopLine) * lineHeight();
    return TPoint{x, y};
}

int TCustomEdit::indexAtPoint(TPoint p) {
    const int h = lineHeight();
    // floor keeps points above the box from rounding to the top line before the clamp; below the
    // last line the last line is used.
    int line = FTopLine + static_cast<int>(std::floor(static_cast<double>(p.Y - FFormatRect.Top) / h));
    line = std::clamp(line, 0, std::max(lineCount() - 1, 0));
    int a, b;
    lineRange(line, a, b);
    const std::vector<double> xs = linePositions(a, b);
    const double x = p.X - (FFormatRect.Left - FScrollX + alignOffset(xs.back()));
    // The nearer boundary; past the line's end, its end.
    int best = 0;
    for (int i = 0; i < b - a; ++i) {
        const double mid = (xs[static_cast<size_t>(i)] + xs[static_cast<size_t>(i) + 1]) / 2;
        if (x >= mid) best = i + 1;
    }
    // A wrapped line's last boundary is the next line's first: stay on this line.
    int index = a + best;
    if (index == b && b < static_cast<int>(FText.size()) && !isBreakChar(FText[static_cast<size_t>(b)]) &&
        best > 0 && lineOfIndex(b) != line)
        index = b;
    // A point never lands between the two halves of a surrogate pair.
    if (index > a && index < static_cast<int>(FText.size()) &&
        isPair(FText[static_cast<size_t>(index) - 1], FText[static_cast<size_t>(index)]))
        --index;
    return index;
}

// At least one line, even in a box shorter than a line.
int TCustomEdit::visibleLines() { return std::max(1, FFormatRect.Height() / lineHeight()); }

// ---- Selection, caret and scrolling ----

bool TCustomEdit::selectionShown() const { return FFocused || (style() & ES_NOHIDESEL); }

void TCustomEdit::SetSelection(int anchor, int caret) { select(anchor, caret, false); }

// Both ends are clamped to the text; the typing run ends, so the next typed character starts a new
// undo step. When the view scrolled everything is repainted, else only the lines whose selection
// changed.
void TCustomEdit::select(int anchor, int caret, bool AtLineEnd) {
    const int n = static_cast<int>(FText.size());
    anchor = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    const int oldA = FAnchor, oldC = FCaret;
    FAnchor = anchor;
    FCaret = caret;
    FLineEndCaret = AtLineEnd ? caret : -1;
    FTypingRun = false;
    FGoalX = -1;
    if (!FHandle) return;
    const int oldTop = FTopLine, oldX = FScrollX;
    scrollCaret();
    if (oldTop != FTopLine || oldX != FScrollX) {
        updateScrollBars();
        invalidateClient();
    } else {
        invalidateSelectionChange(oldA, oldC);
    }
    updateCaret();
}

// Repaints the lines between the lowest and highest of the old and new ends; nothing when the
// selection is hidden or neither selection had any extent.
void TCustomEdit::invalidateSelectionChange(int oldA, int oldC) {
    if (!selectionShown()) return;
    const bool had = oldA != oldC, has = FAnchor != FCaret;
    if (!had && !has) return;
    int lo = FText.size(), hi = 0;
    auto take = [&](int a, int c) {
        lo = std::min({lo, a, c});
        hi = std::max({hi, a, c});
    };
    if (had) take(oldA, oldC);
    if (has) take(FAnchor, FCaret);
    invalidateLines(lineOfIndex(lo), lineOfIndex(hi));
}

void TCustomEdit::invalidateClient() {
    if (FHandle) InvalidateRect(FHandle, nullptr, false);
}

void TCustomEdit::invalidateLines(int fromLine, int toLine) {
    if (!FHandle) return;
    TRect c;
    ::kiv::GetClientRect(FHandle, c);
    const int h = lineHeight();
    const int top = fromLine < 0 ? c.Top : FFormatRect.Top + (fromLine - FTopLine) * h;
    const int bottom = toLine < 0 ? c.Bottom : FFormatRect.Top + (toLine - FTopLine + 1) * h;
    TRect r = Rect(c.Left, std::max(c.Top, top), c.Right, std::min(c.Bottom, bottom));
    if (fromLine < 0) r = c;
    if (r.Bottom > r.Top) InvalidateRect(FHandle, &r, false);
}

int TCustomEdit::caretLine() {
    const int line = lineOfIndex(FCaret);
    // Where a wrapped line ends the next begins; End leaves the caret on the
    // line it was pressed on.
    if (FLineEndCaret == FCaret && line > 0 && FCaret > 0 &&
        !isBreakChar(FText[static_cast<size_t>(FCaret) - 1])) {
        int a, b;
        lineRange(line, a, b);
        if (a == FCaret) return line - 1;
    }
    return line;
}

// Scrolls so the caret's line is inside the visible lines, and, when lines do not wrap, so its x
// is inside the box, jumping a quarter of the width. Example with width 200: caret at 250 and
// scroll 0 give 250 - 200 + 50 = 100; then a caret at 30 gives max(0, 30 - 50) = 0.
void TCustomEdit::scrollCaret() {
    if (!FHandle) return;
    if (wraps() && FLaidWidth != wrapWidth()) invalidateLayout();
    const int line = caretLine();
    if (IsMultiLine()) {
        const int vis = visibleLines();
        if (line < FTopLine) FTopLine = line;
        if (line >= FTopLine + vis) FTopLine = line - vis + 1;
    }
    if (!wraps()) {
        int a, b;
        lineRange(line, a, b);
        const std::vector<double> xs = linePositions(a, b);
        const int x =
            alignOffset(xs.back()) + static_cast<int>(std::lround(xs[static_cast<size_t>(FCaret - a)]));
        const int w = FFormatRect.Width();
        if (x < FScrollX) FScrollX = std::max(0, x - w / 4);
        if (x >= FScrollX + w) FScrollX = x - w + w / 4;
        // When the caret and the whole line fit in the box there is no horizontal scroll.
        if (x < w && xs.back() < w) FScrollX = std::min(FScrollX, 0);
    } else {
        FScrollX = 0;
    }
}

// Only the window that holds the caret moves it; unfocused edits keep none.
void TCustomEdit::updateCaret() {
    if (!FHandle || !FFocused || GetCaretWindow() != FHandle) return;
    const TPoint p = posOnLine(caretLine(), FCaret);
    SetCaretPos(p.X, p.Y);
}

// The vertical range counts display lines, a page being the visible lines; the horizontal range is
// the widest line of all, which lays out every paragraph.
void TCustomEdit::updateScrollBars() {
    if (!FHandle) return;
    const DWORD s = style();
    if (s & WS_VSCROLL) {
        SCROLLINFO si;
        si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = std::max(lineCount() - 1, 0);
        si.nPage = static_cast<UINT>(visibleLines());
        si.nPos = FTopLine;
        SetScrollInfo(FHandle, SB_VERT, si, true);
    }
    if (s & WS_HSCROLL) {
        double widest = 0;
        for (int k = 0; k < static_cast<int>(FParas.size()); ++k) widest = std::max(widest, widestLine(k));
        SCROLLINFO si;
        si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = static_cast<int>(std::ceil(widest));
        si.nPage = static_cast<UINT>(std::max(FFormatRect.Width(), 1));
        si.nPos = FScrollX;
        SetScrollInfo(FHandle, SB_HORZ, si, true);
    }
}

// The top line stays between 0 and the last top that still fills the box.
void TCustomEdit::scrollLines(int delta) {
    const int maxTop = std::max(0, lineCount() - visibleLines());
    const int top = std::clamp(FTopLine + delta, 0, maxTop);
    if (top == FTopLine) return;
    FTopLine = top;
    updateScrollBars();
    invalidateClient();
    updateCaret();
}

// A word is any run of characters other than space, tab, CR and LF, so punctuation counts as part
// of a word.
int TCustomEdit::wordStart(int index) const {
    while (index > 0 && isWordChar(FText[static_cast<size_t>(index) - 1])) --index;
    return index;
}

int TCustomEdit::wordEnd(int index) const {
    const int n = static_cast<int>(FText.size());
    while (index < n && isWordChar(FText[static_cast<size_t>(index)])) ++index;
    return index;
}

// By word: back over non-word characters, then to the start of the word before. By character: one
// step, taking a CR LF or a surrogate pair as one.
int TCustomEdit::moveLeft(int index, bool word) const {
    if (index <= 0) return 0;
    if (word) {
        while (index > 0 && !isWordChar(FText[static_cast<size_t>(index) - 1])) --index;
        return wordStart(index);
    }
    --index;
    if (index > 0 && FText[static_cast<size_t>(index)] == u'\n' &&
        FText[static_cast<size_t>(index) - 1] == u'\r')
        --index;
    if (index > 0 && isPair(FText[static_cast<size_t>(index) - 1], FText[static_cast<size_t>(index)]))
        --index;
    return index;
}

// By word: to the end of the current word, then over the non-word characters after it, so the
// caret lands at the start of the next word.
int TCustomEdit::moveRight(int index, bool word) const {
    const int n = static_cast<int>(FText.size());
    if (index >= n) return n;
    if (word) {
        index = wordEnd(index);
        while (index < n && !isWordChar(FText[static_cast<size_t>(index)])) ++index;
        return index;
    }
    if (FText[static_cast<size_t>(index)] == u'\r' && index + 1 < n &&
        FText[static_cast<size_t>(index) + 1] == u'\n')
        return index + 2;
    if (index + 1 < n && isPair(FText[static_cast<size_t>(index)], FText[static_cast<size_t>(index) + 1]))
        return index + 2;
    return index + 1;
}

// ---- Painting ----

void TCustomEdit::PaintWindow(HDC DC) {
    // The background is filled over the part to paint; the text is drawn clipped to the format
    // rectangle, the DC's state saved and restored around it.
    TRect client;
    ::kiv::GetClientRect(FHandle, client);
    const TRect paint = DC->GetClipRect();
    DC->GetBrush()->SetStyle(bsSolid);
    DC->GetBrush()->SetColor(FColor);
    DC->FillRect(intersect(paint, client));

    const TRect fr = intersect(FFormatRect, client);
    if (fr.IsEmpty()) return;
    if (wraps() && FLaidWidth != wrapWidth()) invalidateLayout();
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, fr.Left, fr.Top, fr.Right, fr.Bottom);
    SetBkMode(DC, TRANSPARENT);
    DC->SetFont(GetFont());
    const TColor textColor = IsWindowEnabled(FHandle) ? GetFont()->GetColor() : clGrayText;
    const int h = lineHeight();
    const int total = lineCount();
    const bool showSel = selectionShown() && FAnchor != FCaret;
    const int selA = std::min(FAnchor, FCaret), selB = std::max(FAnchor, FCaret);
    // Lines above the part to paint are skipped: paint top 40, format top 2 and line height 16
    // start at the top line plus 2.
    const int firstLine = std::max(FTopLine + (paint.Top - FFormatRect.Top) / h, FTopLine);
    for (int line = std::max(firstLine, 0); line < total; ++line) {
        const int y = FFormatRect.Top + (line - FTopLine) * h;
        if (y >= fr.Bottom || y >= paint.Bottom) break;
        int a, b;
        lineRange(line, a, b);
        const std::vector<double> xs = linePositions(a, b);
        const int x0 = FFormatRect.Left - FScrollX + alignOffset(xs.back());
        auto px = [&](int i) { return x0 + static_cast<int>(std::lround(xs[static_cast<size_t>(i - a)])); };
        // The line as shown, with the password character in place of each character when one is
        // set.
        WideString shown(static_cast<size_t>(b - a), u' ');
        for (int i = a; i < b; ++i) shown[static_cast<size_t>(i - a)] = displayChar(i);
        // Ink reaches a little past a pen position on either side.
        const double reach = 2.0 * (h + FAveChar);
        // Runs between tabs and selection edges, each drawn where the sums
        // put it, and of a long run only the part that shows: drawn whole,
        // a line of millions of characters would be laid out far past the
        // box (and past what a layout can measure) on every paint.  The part
        // is cut where no glyph on either side changes.
        auto drawRun = [&](int from, int to, TColor color) {
            if (from >= to) return;
            DC->GetFont()->SetColor(color);
            int i = from;
            while (i < to) {
                if (shown[static_cast<size_t>(i - a)] == u'\t') {
                    ++i;
                    continue;
                }
                int j = i;
                while (j < to && shown[static_cast<size_t>(j - a)] != u'\t') ++j;
                const std::u16string_view run(shown.c_str() + (i - a), static_cast<size_t>(j - i));
                // The first boundary inside the box, less the reach, and the first past it.
                const auto begin = xs.begin() + (i - a), end = xs.begin() + (j - a);
                // first and last count the boundaries of the run at or before the left and right
                // edges of the box widened by reach; TextCutNear picks the cut points near them.
                const int first =
                    static_cast<int>(std::upper_bound(begin, end, fr.Left - reach - x0) - begin);
                const int last =
                    static_cast<int>(std::upper_bound(begin, end, fr.Right + reach - x0) - begin);
                const int cutFrom =
                    static_cast<int>(TextCutNear(run, static_cast<size_t>(std::max(first - 1, 0)), true));
                const int cutTo = static_cast<int>(TextCutNear(run, static_cast<size_t>(last), false));
                if (cutTo > cutFrom) TextOut(DC, px(i + cutFrom), y, run.data() + cutFrom, cutTo - cutFrom);
                i = j;
            }
        };
        // The extra 1 lets a selection that starts at b, covering only the line break after it,
        // count as touching this line.
        if (showSel && selB > a && selA < b + (b < static_cast<int>(FText.size()) ? 1 : 0)) {
            const int s0 = std::clamp(selA, a, b), s1 = std::clamp(selB, a, b);
            drawRun(a, s0, textColor);
            int right = px(s1);
            // A selected line break shows as a small block after the line.
            if (selB > b && b < static_cast<int>(FText.size())) right += std::max(FAveChar / 2, 2);
            DC->GetBrush()->SetColor(clHighlight);
            // Only its part in the box: cairo's coordinates hold far less than an int.
            const int fillLeft = std::max(px(s0), fr.Left - 1), fillRight = std::min(right, fr.Right + 1);
            if (fillRight > fillLeft) DC->FillRect(Rect(fillLeft, y, fillRight, y + h));
            drawRun(s0, s1, clHighlightText);
            drawRun(s1, b, textColor);
        } else {
            drawRun(a, b, textColor);
        }
    }
    RestoreDC(DC, saved);
}

// ---- Clipboard and undo ----

void TCustomEdit::copy() {
    // Nothing is copied from a password edit or for an empty selection.
    if (FPasswordChar || FAnchor == FCaret) return;
    Clipboard().SetAsText(GetSelText());
}

// A cut is a copy then a delete, and is refused for a password or read-only edit.
void TCustomEdit::cutSel() {
    if (FPasswordChar || FReadOnly || FAnchor == FCaret) return;
    copy();
    clearSel();
}

void TCustomEdit::clearSel() {
    if (FReadOnly || FAnchor == FCaret) return;
    ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), u"", ReplaceMode{});
}

// A single-line edit takes the clipboard text up to its first CR or LF: "abc\r\ndef" pastes as
// "abc".
void TCustomEdit::paste() {
    if (FReadOnly) return;
    WideString text = Clipboard().GetAsText();
    if (!IsMultiLine()) {
        const size_t cut = text.find_first_of(u"\r\n");
        if (cut != WideString::npos) text.resize(cut);
    }
    if (text.empty()) return;
    ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), text, ReplaceMode{});
}

// Replaces what the step inserted with what it removed, without the length limit, so the old text
// comes back whole; ReplaceAllText-style resets aside, ReplaceRange empties FUndo for a
// non-undoable change, so the step is written again below, swapped. Example: "ab" typed over "x"
// at 5 puts "x" back at 5, selects 5 to 6, and the next undo puts "ab" back.
void TCustomEdit::undoStep() {
    if (!FUndo.Valid || FReadOnly) return;
    const UndoStep step = FUndo;
    ReplaceMode mode;
    mode.Undoable = false;
    mode.Limit = false;
    ReplaceRange(step.Pos, step.Pos + static_cast<int>(step.Inserted.size()), step.Removed, mode);
    // Undoing again redoes.
    FUndo.Valid = true;
    FUndo.Pos = step.Pos;
    FUndo.Removed = step.Inserted;
    FUndo.Inserted = step.Removed;
    SetSelection(step.Pos, step.Pos + static_cast<int>(step.Removed.size()));
}

// ---- Keys, characters and the mouse ----

void TCustomEdit::keyDown(Word key) {
    // The shift and control states are read now, so the key is taken with the modifiers held when
    // it is handled.
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const int n = static_cast<int>(FText.size());
    int caret = FCaret;
    bool keepGoal = false, atLineEnd = false;
    switch (key) {
        case VK_LEFT:
            // Left or Right without modifiers on a selection collapses it to its start or end
            // instead of moving.
            caret = !shift && !ctrl && FAnchor != FCaret ? GetSelStart() : moveLeft(FCaret, ctrl);
            break;
        case VK_RIGHT:
            caret = !shift && !ctrl && FAnchor != FCaret ? GetSelStart() + GetSelLength()
                                                         : moveRight(FCaret, ctrl);
            break;
        case VK_HOME:
            if (ctrl) {
                caret = 0;
            } else {
                int a, b;
                // caretLine is used so Home after End on a wrapped line goes to the start of that
                // line, not of the next.
                lineRange(caretLine(), a, b);
                caret = a;
            }
            break;
        case VK_END:
            if (ctrl) {
                caret = n;
            } else {
                int a, b;
                lineRange(caretLine(), a, b);
                caret = b;
                // A wrapped line ends where the next begins: stop before its
                // trailing spaces, or (wrapped without a space, as Chinese
                // is) stay at the end of this line rather than the next's start.
                if (b < n && !isBreakChar(FText[static_cast<size_t>(b)]) && b > a) {
                    while (caret > a && isSpace(FText[static_cast<size_t>(caret) - 1])) --caret;
                    atLineEnd = caret == b;
                }
            }
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            if (!IsMultiLine()) {
                // In a single-line edit Up and Down move one character; PgUp and PgDn change
                // nothing.
                if (key == VK_UP) caret = moveLeft(FCaret, false);
                if (key == VK_DOWN) caret = moveRight(FCaret, false);
                break;
            }
            const TPoint p = posOnLine(caretLine(), FCaret);
            // The goal x is kept across a run of vertical moves, so passing a short line does not
            // pull the caret left.
            if (FGoalX < 0) FGoalX = p.X;
            const int step = key == VK_UP      ? -1
                             : key == VK_DOWN  ? 1
                             : key == VK_PRIOR ? -visibleLines()
                                               : visibleLines();
            const int line = std::clamp(caretLine() + step, 0, lineCount() - 1);
            // Page keys scroll first, so the target line's y is taken against the new top line.
            if (key == VK_PRIOR || key == VK_NEXT) scrollLines(step);
            caret = indexAtPoint(TPoint{FGoalX, FFormatRect.Top + (line - FTopLine) * lineHeight()});
            keepGoal = true;
            break;
        }
        case VK_DELETE:
            if (FReadOnly) return;
            if (shift) {
                // Shift+Delete cuts through WM_CUT, so a descendant's handler sees it.
                Perform(WM_CUT, 0, 0);
            } else if (FAnchor != FCaret) {
                clearSel();
            } else if (FCaret < n) {
                // Delete removes one step to the right: a CR LF pair or a surrogate pair goes as
                // one.
                ReplaceRange(FCaret, moveRight(FCaret, false), u"", ReplaceMode{});
            }
            return;
        case VK_INSERT:
            if (ctrl) Perform(WM_COPY, 0, 0);
            if (shift) Perform(WM_PASTE, 0, 0);
            return;
        default:
            return;
    }
    // select clears FGoalX, so a vertical move saves it and puts it back; with Shift held the
    // anchor stays and the selection grows.
    const int goal = FGoalX;
    select(shift ? FAnchor : caret, caret, atLineEnd);
    if (keepGoal) FGoalX = goal;
}

void TCustomEdit::charTyped(WideChar ch) {
    switch (ch) {
        // The clipboard keys go through the messages, so a descendant's
        // handlers (a masked edit, an in-place editor's filter) see them.
        case 3:  // Ctrl+C
            Perform(WM_COPY, 0, 0);
            return;
        case 0x16:  // Ctrl+V
            Perform(WM_PASTE, 0, 0);
            return;
        case 0x18:  // Ctrl+X
            Perform(WM_CUT, 0, 0);
            return;
        case 0x1A:  // Ctrl+Z
            Perform(WM_UNDO, 0, 0);
            return;
        default:
            break;
    }
    // Read-only stops typing here; the clipboard keys above still go through, and their handlers
    // check read-only themselves.
    if (FReadOnly) return;
    // Backspace deletes the selection, or one step to the left.
    if (ch == 8) {
        if (FAnchor != FCaret)
            clearSel();
        else if (FCaret > 0)
            ReplaceRange(moveLeft(FCaret, false), FCaret, u"", ReplaceMode{});
        return;
    }
    WideString ins;
    // Enter inserts CR LF and Tab a tab only in a multi-line edit; any other control character is
    // dropped.
    if (ch == u'\r') {
        if (!IsMultiLine()) return;
        ins = u"\r\n";
    } else if (ch == u'\t') {
        if (!IsMultiLine()) return;
        ins = u"\t";
    } else if (ch < 32 || ch == 127) {
        return;
    } else {
        // With ES_NUMBER only the digits 0 to 9 are taken.
        if ((style() & ES_NUMBER) && !(ch >= u'0' && ch <= u'9')) return;
        ins = WideString(1, ch);
    }
    ReplaceMode mode;
    // Only one-character insertions join the typing undo run; the CR LF of Enter is a step of its
    // own.
    mode.Typing = ins.size() == 1;
    ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), ins, mode);
}

void TCustomEdit::mouseDown(TPoint p, bool extend, bool dbl) {
    if (::kiv::GetFocus() != FHandle) {
        // The click places the caret itself: no select-all on the way in.
        FClickFocusing = true;
        try {
            ::kiv::SetFocus(FHandle);
        } catch (...) {
            FClickFocusing = false;
            throw;
        }
        FClickFocusing = false;
    }
    // Focus may have been refused, or the window gone, while focusing.
    if (!FHandle || ::kiv::GetFocus() != FHandle) return;
    const int index = indexAtPoint(p);
    // A double click selects the word under the point, or the word ending at it; between words the
    // selection is empty.
    if (dbl) {
        const int n = static_cast<int>(FText.size());
        int a = index, b = index;
        if (index < n && isWordChar(FText[static_cast<size_t>(index)])) {
            a = wordStart(index);
            b = wordEnd(index);
        } else if (index > 0 && isWordChar(FText[static_cast<size_t>(index) - 1])) {
            a = wordStart(index);
            b = index;
        }
        SetSelection(a, b);
        FSelecting = false;
        return;
    }
    // Shift extends from the anchor; FSelecting lets a drag extend the selection in mouseMove.
    SetSelection(extend ? FAnchor : index, index);
    FSelecting = true;
}

void TCustomEdit::mouseMove(TPoint p) {
    if (!FSelecting) return;
    // A button released outside the window ends the drag here, at the next move.
    if (GetKeyState(VK_LBUTTON) >= 0) {
        FSelecting = false;
        return;
    }
    SetSelection(FAnchor, indexAtPoint(p));
}

// ---- Messages ----

void TCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case CN_COMMAND:
            // The EN_CHANGE sent by ReplaceRange and WM_SETTEXT comes back here and becomes Change
            // and OnChange.
            if (HIWORD(Message.WParam) == EN_CHANGE) Change();
            Message.Result = 0;
            return;
        case WM_SIZE:
            // The base handles the size first; then the format rectangle follows the new client
            // area and the text is wrapped again when its width changed.
            TWinControl::Dispatch(Message);
            if (FHandle) {
                resetFormatRect();
                if (wraps() && FLaidWidth != wrapWidth()) invalidateLayout();
                scrollCaret();
                updateScrollBars();
                Invalidate();
                updateCaret();
            }
            return;
        case CM_FONTCHANGED:
            // Cached widths and the line height belong to the old font; a focused edit also gets a
            // new caret of the new line height.
            FWidths.clear();
            FLineHeight = 0;
            invalidateLayout();
            TWinControl::Dispatch(Message);
            if (FHandle) {
                scrollCaret();
                updateScrollBars();
                if (FFocused && GetCaretWindow() == FHandle) {
                    CreateCaret(FHandle, nullptr, 1, lineHeight());
                    updateCaret();
                    ShowCaret(FHandle);
                }
            }
            return;
        case CM_TEXTCHANGED:
            // Text set while there was no window: the model follows.
            if (!FHandle) {
                rebuildParagraphs();
                FAnchor = FCaret = 0;
            }
            TWinControl::Dispatch(Message);
            return;
        case CM_ENABLEDCHANGED:
            TWinControl::Dispatch(Message);
            Invalidate();
            return;
        default:
            TWinControl::Dispatch(Message);
            return;
    }
}

void TCustomEdit::DefaultHandler(TMessage& Message) {
    // With a window, editMessage answers the edit messages; the rest, and all messages before the
    // window exists, go to the base class.
    if (FHandle && editMessage(Message)) return;
    TWinControl::DefaultHandler(Message);
}

// What the system's edit class does with a message; false for the messages
// it leaves to the default window procedure.
bool TCustomEdit::editMessage(TMessage& m) {
    switch (m.Msg) {
        case WM_SETTEXT: {
            const WideString text =
                m.LParam ? WideString(LParamToPtr<const char16_t>(m.LParam)) : WideString();
            FText = applyCase(text);
            rebuildParagraphs();
            invalidateLayout();
            FAnchor = FCaret = 0;
            FTopLine = 0;
            FScrollX = 0;
            FModified = false;
            FUndo = UndoStep{};
            FTypingRun = false;
            syncWindowText();
            scrollCaret();
            updateScrollBars();
            Invalidate();
            updateCaret();
            m.Result = 1;
            // A multi-line edit stays silent here, as the system's does.
            if (!IsMultiLine())
                NotifyParent(WM_COMMAND, MAKEWPARAM(GetWindowLong(FHandle, GWL_ID), EN_CHANGE),
                             reinterpret_cast<LPARAM>(FHandle));
            return true;
        }
        case WM_GETTEXTLENGTH:
            m.Result = static_cast<LRESULT>(FText.size());
            return true;
        case WM_GETTEXT: {
            auto* buf = LParamToPtr<char16_t>(m.LParam);
            // WParam is the buffer size including the terminating zero: with 4 and text "hello"
            // the buffer gets "hel" and a zero, and the result is 3.
            if (!buf || m.WParam == 0) {
                m.Result = 0;
                return true;
            }
            const size_t n = std::min<size_t>(FText.size(), m.WParam - 1);
            std::copy_n(FText.data(), n, buf);
            buf[n] = 0;
            m.Result = static_cast<LRESULT>(n);
            return true;
        }
        case WM_SETFOCUS:
            FFocused = true;
            // Select-all on focus only for a single-line edit reached without a click; the caret
            // is one pixel wide and a line high.
            if (FAutoSelect && !FClickFocusing && !IsMultiLine())
                SetSelection(0, static_cast<int>(FText.size()));
            CreateCaret(FHandle, nullptr, 1, lineHeight());
            updateCaret();
            ShowCaret(FHandle);
            // Without ES_NOHIDESEL the selection shows only while focused, so its lines are
            // repainted when the focus comes or goes.
            if (!(style() & ES_NOHIDESEL) && FAnchor != FCaret) Invalidate();
            m.Result = 0;
            return true;
        case WM_KILLFOCUS:
            FFocused = false;
            FSelecting = false;
            if (GetCaretWindow() == FHandle) DestroyCaret();
            if (!(style() & ES_NOHIDESEL) && FAnchor != FCaret) Invalidate();
            m.Result = 0;
            return true;
        case WM_KEYDOWN:
            keyDown(LOWORD(m.WParam));
            m.Result = 0;
            return true;
        case WM_CHAR:
            charTyped(static_cast<WideChar>(LOWORD(m.WParam)));
            m.Result = 0;
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            mouseDown(LParamToPoint(m.LParam), (m.WParam & MK_SHIFT) != 0, m.Msg == WM_LBUTTONDBLCLK);
            m.Result = 0;
            return true;
        case WM_MOUSEMOVE:
            mouseMove(LParamToPoint(m.LParam));
            m.Result = 0;
            return true;
        case WM_LBUTTONUP:
            FSelecting = false;
            m.Result = 0;
            return true;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // A multi-line edit asks for Tab, and for every key with ES_WANTRETURN, so Enter
            // reaches it; TCustomMemo takes these away again when it does not want them.
            if (IsMultiLine()) code |= DLGC_WANTTAB | ((style() & ES_WANTRETURN) ? DLGC_WANTALLKEYS : 0);
            m.Result = code;
            return true;
        }
        case WM_MOUSEWHEEL:
            if (!IsMultiLine()) return false;
            // One notch of 120 scrolls 3 lines: up when the delta is positive.
            scrollLines(-3 * static_cast<SmallInt>(HIWORD(m.WParam)) / WHEEL_DELTA);
            m.Result = 0;
            return true;
        case WM_VSCROLL: {
            const int code = static_cast<SmallInt>(LOWORD(m.WParam));
            int delta = 0;
            switch (code) {
                case SB_LINEUP:
                    delta = -1;
                    break;
                case SB_LINEDOWN:
                    delta = 1;
                    break;
                case SB_PAGEUP:
                    delta = -visibleLines();
                    break;
                case SB_PAGEDOWN:
                    delta = visibleLines();
                    break;
                case SB_TOP:
                    delta = -FTopLine;
                    break;
                case SB_BOTTOM:
                    // SB_BOTTOM asks for a full line count, which scrollLines clamps to the last
                    // top line.
                    delta = lineCount();
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    SCROLLINFO si;
                    si.fMask = SIF_TRACKPOS;
                    GetScrollInfo(FHandle, SB_VERT, si);
                    delta = si.nTrackPos - FTopLine;
                    break;
                }
                default:
                    break;
            }
            scrollLines(delta);
            m.Result = 0;
            return true;
        }
        case WM_HSCROLL: {
            const int code = static_cast<SmallInt>(LOWORD(m.WParam));
            int x = FScrollX;
            const int w = std::max(FFormatRect.Width(), 1);
            switch (code) {
                case SB_LINELEFT:
                    x -= FAveChar;
                    break;
                case SB_LINERIGHT:
                    x += FAveChar;
                    break;
                case SB_PAGELEFT:
                    x -= w;
                    break;
                case SB_PAGERIGHT:
                    x += w;
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: {
                    SCROLLINFO si;
                    si.fMask = SIF_TRACKPOS;
                    GetScrollInfo(FHandle, SB_HORZ, si);
                    x = si.nTrackPos;
                    break;
                }
                default:
                    break;
            }
            // The horizontal scroll is clamped at 0 only; nothing is repainted when it stays the
            // same.
            x = std::max(0, x);
            if (x != FScrollX) {
                FScrollX = x;
                updateScrollBars();
                invalidateClient();
                updateCaret();
            }
            m.Result = 0;
            return true;
        }
        case WM_CUT:
            cutSel();
            m.Result = 0;
            return true;
        case WM_COPY:
            copy();
            m.Result = 0;
            return true;
        case WM_PASTE:
            paste();
            m.Result = 0;
            return true;
        case WM_CLEAR:
            clearSel();
            m.Result = 0;
            return true;
        case WM_UNDO:
        case EM_UNDO:
            // The result says whether there was a step to undo, read before undoStep runs.
            m.Result = FUndo.Valid ? 1 : 0;
            undoStep();
            return true;
        default:
            return emMessage(m);
    }
}

// The EM_ messages.
bool TCustomEdit::emMessage(TMessage& m) {
    const int n = static_cast<int>(FText.size());
    auto answerZero = [&] { m.Result = 0; };
    switch (m.Msg) {
        case EM_GETSEL: {
            const int a = GetSelStart(), b = a + GetSelLength();
            // WParam and LParam may each point to a DWORD for the start and end; the packed result
            // caps each at 0xFFFF.
            if (auto* p = LParamToPtr<DWORD>(static_cast<LPARAM>(m.WParam))) *p = static_cast<DWORD>(a);
            if (auto* p = LParamToPtr<DWORD>(m.LParam)) *p = static_cast<DWORD>(b);
            m.Result = MAKELONG(std::min(a, 0xFFFF), std::min(b, 0xFFFF));
            return true;
        }
        case EM_SETSEL: {
            const int start = static_cast<int>(static_cast<std::int32_t>(m.WParam));
            const int end = static_cast<int>(static_cast<std::int32_t>(m.LParam));
            // Start -1 collapses the selection at the caret; a negative end selects to the end of
            // the text: (2, -1) selects from 2 to the end. Start is the anchor and end the caret,
            // so end before start gives a selection made backward.
            if (start == -1) {
                SetSelection(FCaret, FCaret);
            } else {
                const int a = std::clamp(start, 0, n);
                const int b = end < 0 ? n : std::min(end, n);
                SetSelection(a, b);
            }
            answerZero();
            return true;
        }
        case EM_REPLACESEL: {
            const auto* text = LParamToPtr<const char16_t>(m.LParam);
            // No text at all is a bad request, not an empty replacement: the
            // selection stays.
            if (!text) {
                answerZero();
                return true;
            }
            ReplaceMode mode;
            // WParam nonzero makes the replacement undoable.
            mode.Undoable = m.WParam != 0;
            ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), text, mode);
            answerZero();
            return true;
        }
        case EM_GETRECT:
            if (auto* r = LParamToPtr<TRect>(m.LParam)) *r = FFormatRect;
            answerZero();
            return true;
        case EM_SETRECT:
        case EM_SETRECTNP: {
            // A null rectangle resets the format rectangle to the client area less the margins;
            // only EM_SETRECT repaints, EM_SETRECTNP does not.
            if (const auto* r = LParamToPtr<const TRect>(m.LParam)) {
                FFormatRect = *r;
            } else {
                resetFormatRect();
            }
            if (wraps() && FLaidWidth != wrapWidth()) invalidateLayout();
            scrollCaret();
            updateScrollBars();
            if (m.Msg == EM_SETRECT) Invalidate();
            updateCaret();
            answerZero();
            return true;
        }
        case EM_SETMARGINS: {
            const int left = LOWORD(static_cast<std::uintptr_t>(m.LParam));
            const int right = HIWORD(static_cast<std::uintptr_t>(m.LParam));
            // EC_USEFONTINFO sets both margins to 1 pixel; otherwise only the margins named by the
            // flags change.
            if (m.WParam == EC_USEFONTINFO) {
                FMarginLeft = FMarginRight = 1;
            } else {
                if (m.WParam & EC_LEFTMARGIN) FMarginLeft = left;
                if (m.WParam & EC_RIGHTMARGIN) FMarginRight = right;
            }
            resetFormatRect();
            if (wraps() && FLaidWidth != wrapWidth()) invalidateLayout();
            scrollCaret();
            updateScrollBars();
            Invalidate();
            updateCaret();
            answerZero();
            return true;
        }
        case EM_GETMARGINS:
            m.Result = MAKELONG(FMarginLeft, FMarginRight);
            return true;
        case EM_SCROLLCARET:
        case EM_SCROLLCARET_USER: {
            const int top = FTopLine, x = FScrollX;
            scrollCaret();
            if (top != FTopLine || x != FScrollX) {
                updateScrollBars();
                invalidateClient();
            }
            updateCaret();
            m.Result = 1;
            return true;
        }
        case EM_GETMODIFY:
            m.Result = FModified ? 1 : 0;
            return true;
        case EM_SETMODIFY:
            FModified = m.WParam != 0;
            answerZero();
            return true;
        case EM_GETLINECOUNT:
            m.Result = lineCount();
            return true;
        case EM_LINEINDEX: {
            int line = static_cast<int>(static_cast<std::int32_t>(m.WParam));
            // A negative line means the caret's line; a line past the last gives -1.
            if (line < 0) line = lineOfIndex(FCaret);
            if (line >= lineCount()) {
                m.Result = -1;
                return true;
            }
            int a, b;
            lineRange(line, a, b);
            m.Result = a;
            return true;
        }
        case EM_LINELENGTH: {
            const int index = static_cast<int>(static_cast<std::int32_t>(m.WParam));
            int a, b;
            if (index < 0) {
                // The unselected characters on the lines the selection touches.
                int a2, b2;
                lineRange(lineOfIndex(GetSelStart()), a, b);
                lineRange(lineOfIndex(GetSelStart() + GetSelLength()), a2, b2);
                m.Result = (GetSelStart() - a) + (b2 - (GetSelStart() + GetSelLength()));
                return true;
            }
            lineRange(lineOfIndex(std::min(index, n)), a, b);
            m.Result = b - a;
            return true;
        }
        case EM_LINEFROMCHAR: {
            const int index = static_cast<int>(static_cast<std::int32_t>(m.WParam));
            m.Result = lineOfIndex(index < 0 ? GetSelStart() : std::min(index, n));
            return true;
        }
        case EM_GETLINE: {
            const int line = static_cast<int>(m.WParam);
            auto* buf = LParamToPtr<char16_t>(m.LParam);
            if (!buf || line < 0 || line >= lineCount()) {
                m.Result = 0;
                return true;
            }
            // The first word of the buffer holds its size in characters.
            const int room = static_cast<int>(buf[0]);
            int a, b;
            lineRange(line, a, b);
            const int count = std::min(room, b - a);
            std::copy_n(FText.data() + a, count, buf);
            m.Result = count;
            return true;
        }
        case EM_GETFIRSTVISIBLELINE:
            m.Result = IsMultiLine() ? FTopLine : 0;
            return true;
        case EM_LINESCROLL:
            // Only the vertical part, LParam, scrolls; a single-line edit ignores it.
            if (IsMultiLine()) scrollLines(static_cast<int>(static_cast<std::int32_t>(m.LParam)));
            m.Result = 1;
            return true;
        case EM_SCROLL: {
            const int code = static_cast<int>(m.WParam);
            const int before = FTopLine;
            const int delta = code == SB_LINEUP     ? -1
                              : code == SB_LINEDOWN ? 1
                              : code == SB_PAGEUP   ? -visibleLines()
                              : code == SB_PAGEDOWN ? visibleLines()
                                                    : 0;
            scrollLines(delta);
            // The low word holds the lines scrolled, the high word 1.
            m.Result = MAKELONG(FTopLine - before, 1);
            return true;
        }
        case EM_LIMITTEXT: {
            const auto v = static_cast<std::int64_t>(static_cast<std::int32_t>(m.WParam));
            // A length of 0 or less means no limit; EM_GETLIMITTEXT then answers 0x7FFFFFFE.
            FMaxLength = v <= 0 ? 0 : static_cast<int>(v);
            answerZero();
            return true;
        }
        case EM_GETLIMITTEXT:
            m.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE;
            return true;
        case EM_CANUNDO:
            m.Result = FUndo.Valid ? 1 : 0;
            return true;
        case EM_EMPTYUNDOBUFFER:
            FUndo = UndoStep{};
            answerZero();
            return true;
        case EM_SETPASSWORDCHAR: {
            const auto c = static_cast<WideChar>(m.WParam);
            FPasswordChar = c;
            // The password character and the ES_PASSWORD bit change together, so passwordShown
            // agrees with the field; the width cache is dropped and the text laid out again.
            DWORD st = style();
            st = c ? (st | ES_PASSWORD) : (st & ~ES_PASSWORD);
            SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>(st));
            FWidths.clear();
            invalidateLayout();
            scrollCaret();
            Invalidate();
            updateCaret();
            answerZero();
            return true;
        }
        case EM_GETPASSWORDCHAR:
            m.Result = FPasswordChar;
            return true;
        case EM_SETREADONLY: {
            FReadOnly = m.WParam != 0;
            DWORD st = style();
            st = FReadOnly ? (st | ES_READONLY) : (st & ~ES_READONLY);
            SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>(st));
            m.Result = 1;
            return true;
        }
        case EM_CHARFROMPOS: {
            // The point's coordinates are signed 16-bit values; the result holds the index in the
            // low word and the line in the high word, each cut to 16 bits.
            const TPoint p{static_cast<SmallInt>(LOWORD(static_cast<std::uintptr_t>(m.LParam))),
                           static_cast<SmallInt>(HIWORD(static_cast<std::uintptr_t>(m.LParam)))};
            const int index = indexAtPoint(p);
            m.Result = MAKELONG(index & 0xFFFF, lineOfIndex(index) & 0xFFFF);
            return true;
        }
        case EM_POSFROMCHAR: {
            const int index = static_cast<int>(static_cast<std::int32_t>(m.WParam));
            // Only indices of characters in the text have a position: n itself gives -1.
            if (index < 0 || index >= n) {
                m.Result = -1;
                return true;
            }
            m.Result = PointToLParam(posOfIndex(index));
            return true;
        }
        default:
            return false;
    }
}

// ---- TCustomMemo and its Lines ----

// Lines over the memo's text: each line is a paragraph; a break after the
// last one makes no line of its own.  Changes go through the text engine
// like an EM_REPLACESEL without undo.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}

    int GetCount() const override {
        // A last paragraph that is empty is no line of its own: "a\r\nb\r\n" has 2 lines, and
        // empty text, one empty paragraph at 0, has none.
        const int paras = FMemo->ParagraphCount();
        const int last = paras - 1;
        if (FMemo->ParagraphLength(last) == 0 && (last > 0 || FMemo->ParagraphStart(last) == 0)) return last;
        return paras;
    }
    WideString Get(int Index) const override {
        // A line is its paragraph's text, without the break after it.
        check(Index);
        return FMemo->GetText().substr(static_cast<size_t>(FMemo->ParagraphStart(Index)),
                                       static_cast<size_t>(FMemo->ParagraphLength(Index)));
    }
    void Put(int Index, const WideString& S) override {
        check(Index);
        // Only the line's text is replaced; its break stays.
        const int a = FMemo->ParagraphStart(Index);
        replace(a, a + FMemo->ParagraphLength(Index), S);
    }
    void Insert(int Index, const WideString& S) override {
        const int count = GetCount();
        if (Index < 0 || Index > count) Error(u"List index out of bounds (%d)", Index);
        // Before an existing line, the new text and a CR LF go in at that line's start.
        if (Index < count) {
            const int a = FMemo->ParagraphStart(Index);
            replace(a, a, S + u"\r\n");
            return;
        }
        // At the end: after the last line's break, adding one when it has none.
        const int len = static_cast<int>(FMemo->GetText().size());
        const int last = FMemo->ParagraphCount() - 1;
        // Example: text "a" without a break gets "\r\nS\r\n" added, giving lines "a" and "S"; text
        // already ending in a break gets only "S\r\n".
        const bool needsBreak = len > 0 && FMemo->ParagraphLength(last) > 0;
        replace(len, len, (needsBreak ? WideString(u"\r\n") : WideString()) + S + u"\r\n");
    }
    void Delete(int Index) override {
        check(Index);
        const int a = FMemo->ParagraphStart(Index);
        // The line goes together with its break.
        replace(a, a + FMemo->ParagraphLength(Index) + FMemo->ParagraphBreakLength(Index), u"");
    }
    void Clear() override { FMemo->SetText(WideString()); }
    void SetTextStr(std::u16string_view Value) override { FMemo->SetText(WideString(Value)); }
    WideString GetTextStr() const override {
        // The text always ends in a line break when it has lines: "a\r\nb" comes back as
        // "a\r\nb\r\n".
        WideString t = FMemo->GetText();
        const int count = GetCount();
        if (count > 0 && FMemo->ParagraphBreakLength(count - 1) == 0) t += u"\r\n";
        return t;
    }

private:
    void check(int Index) const {
        if (Index < 0 || Index >= GetCount()) Error(u"List index out of bounds (%d)", Index);
    }
    void replace(int a, int b, std::u16string_view s) {
        TCustomMemo::ReplaceMode mode;
        mode.Undoable = false;
        mode.Limit = false;
        // Without a window the whole text is set again through SetText; with one, the range is
        // replaced in place, neither undoable nor cut by the length limit.
        if (!FMemo->HandleAllocated()) {
            WideString t = FMemo->GetText();
            t.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), s);
            FMemo->SetText(t);
            return;
        }
        FMemo->ReplaceRange(a, b, s, mode);
    }
    TCustomMemo* FMemo;
};

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    // A memo is multi-line from the start, and 185 by 89 pixels.
    FMultiLine = true;
    FWidth = 185;
    FHeight = 89;
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE;
    // WordWrap drops ES_AUTOHSCROLL, which is what makes wraps true.
    if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
    if (FAlignment == taCenter) Params.Style |= ES_CENTER;
}

void TCustomMemo::SetLines(const TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
}

void TCustomMemo::SetWantReturns(bool Value) {
    if (FWantReturns == Value) return;
    FWantReturns = Value;
    RecreateWnd();
}

// No new window is needed: FWantTabs is read only in KeyPress and WM_GETDLGCODE.
void TCustomMemo::SetWantTabs(bool Value) { FWantTabs = Value; }

void TCustomMemo::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
}

void TCustomMemo::KeyPress(WideChar& Key) {
    TCustomEdit::KeyPress(Key);
    // After the base handling, Enter and Tab become 0 when the memo does not want them.
    if ((Key == u'\r' && !FWantReturns) || (Key == u'\t' && !FWantTabs)) Key = 0;
}

void TCustomMemo::Dispatch(TMessage& Message) {
    TCustomEdit::Dispatch(Message);
    // Without WantTabs or WantReturns the dialog code gives up Tab or Enter, so the dialog moves
    // the focus with Tab and Enter reaches the default button.
    if (Message.Msg == WM_GETDLGCODE) {
        if (!FWantTabs) Message.Result &= ~DLGC_WANTTAB;
        if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
    }
}

}  // namespace kiv
