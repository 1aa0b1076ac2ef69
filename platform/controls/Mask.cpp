// The masked edit: reading a mask (TMaskPattern), then TCustomMaskEdit's
// typing, deleting, pasting and setting of text through it.  Every change
// replaces positions without shifting the others, so the edit text keeps the
// mask's length.
#include "platform/controls/Mask.h"

#include <algorithm>

#include "platform/core/Clipboard.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

bool isDigit(WideChar c) { return c >= u'0' && c <= u'9'; }
// Letters: the ASCII ones and every character beyond ASCII that is not a
// space or punctuation of the Latin-1 block (CJK text counts as letters).
bool isLetter(WideChar c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    // From 0xC0 up every character is a letter except 0xD7 and 0xF7; the characters 0x80 to 0xBF
    // are not letters, so 'é' (0xE9) passes and '£' (0xA3) fails.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}
// The mask characters that make an input position; any other character in the mask body, apart
// from those handled by the constructor's switch, becomes a literal shown as itself.
bool isInputChar(WideChar c) {
    switch (c) {
        case u'L':
        case u'l':
        case u'A':
        case u'a':
        case u'C':
        case u'c':
        case u'0':
        case u'9':
        case u'#':
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- TMaskPattern ----

TMaskPattern::TMaskPattern(std::u16string_view EditMask) {
    // The save and blank fields follow the last two unescaped ";".
    std::vector<size_t> separators;
    // A backslash skips the character after it, so an escaped ";" is never taken as a separator.
    for (size_t i = 0; i < EditMask.size(); ++i) {
        if (EditMask[i] == u'\\') {
            ++i;
            continue;
        }
        if (EditMask[i] == u';') separators.push_back(i);
    }
    std::u16string_view body = EditMask;
    // Example: "00-00;1;_" has separators at 5 and 7, giving the body "00-00", save field "1"
    // (literals saved) and blank '_'. With one separator, as in "000;0", there is no blank field
    // and FBlank keeps its default. Only a save field of exactly "0" turns saving off; an empty
    // one saves literals.
    if (separators.size() >= 2) {
        const size_t a = separators[separators.size() - 2], b = separators.back();
        body = EditMask.substr(0, a);
        const std::u16string_view save = EditMask.substr(a + 1, b - a - 1);
        FSaveLiterals = !(save.size() == 1 && save[0] == u'0');
        // A mask ending in ";" leaves FBlank at its default.
        if (b + 1 < EditMask.size()) FBlank = EditMask[b + 1];
    } else if (separators.size() == 1) {
        const size_t a = separators[0];
        body = EditMask.substr(0, a);
        const std::u16string_view save = EditMask.substr(a + 1);
        FSaveLiterals = !(save.size() == 1 && save[0] == u'0');
    }

    // The case set by ">", "<" or "><" applies to every later input position until changed again;
    // ">" directly followed by "<" resets to no conversion.
    Case current = caseNone;
    for (size_t i = 0; i < body.size(); ++i) {
        const WideChar c = body[i];
        Position p;
        p.Convert = current;
        switch (c) {
            case u'\\':
                // A trailing lone backslash adds no position.
                if (i + 1 >= body.size()) continue;
                p.Literal = true;
                p.Char = body[++i];
                break;
            case u'>':
                if (i + 1 < body.size() && body[i + 1] == u'<') {
                    current = caseNone;
                    ++i;
                } else {
                    current = caseUpper;
                }
                continue;
            case u'<':
                current = caseLower;
                continue;
            case u'!':
                // "!" adds no position; it only right-aligns the text in EditTextOf when literals
                // are not saved.
                FLeadingBlanks = true;
                continue;
            case u':':
                p.Literal = true;
                // The separators are read from FormatSettings when the pattern is built, so later
                // changes to FormatSettings do not reach an existing pattern.
                p.Char = FormatSettings.TimeSeparator;
                break;
            case u'/':
                p.Literal = true;
                p.Char = FormatSettings.DateSeparator;
                break;
            default:
                p.Literal = !isInputChar(c);
                p.Char = c;
                break;
        }
        FPositions.push_back(p);
    }
}

bool TMaskPattern::IsLiteral(int Index) const {
    return Index >= 0 && Index < Size() && FPositions[static_cast<size_t>(Index)].Literal;
}

// No bounds check; callers test IsLiteral or Size first.
WideChar TMaskPattern::Literal(int Index) const { return FPositions[static_cast<size_t>(Index)].Char; }

// Out is written only when the result is true. Both cases of L, A and C share one rule, as do 0
// and 9. Conversion touches ASCII letters only: under ">", 'q' becomes 'Q' but 'é' stays as it is.
bool TMaskPattern::Accepts(int Index, WideChar C, WideChar& Out) const {
    if (Index < 0 || Index >= Size() || IsLiteral(Index)) return false;
    const Position& p = FPositions[static_cast<size_t>(Index)];
    bool ok = false;
    switch (p.Char) {
        case u'L':
        case u'l':
            ok = isLetter(C);
            break;
        case u'A':
        case u'a':
            ok = isLetter(C) || isDigit(C);
            break;
        case u'C':
        case u'c':
            ok = C >= 32;
            break;
        case u'0':
        case u'9':
            ok = isDigit(C);
            break;
        case u'#':
            ok = isDigit(C) || C == u'+' || C == u'-';
            break;
        default:
            break;
    }
    if (!ok) return false;
    Out = C;
    if (p.Convert == caseUpper && Out >= u'a' && Out <= u'z') Out = static_cast<WideChar>(Out - 32);
    if (p.Convert == caseLower && Out >= u'A' && Out <= u'Z') Out = static_cast<WideChar>(Out + 32);
    return true;
}

// The first input position at or after Index, or Size() when none is left; for "(000)",
// NextInput(0) is 1 and NextInput(4) is 5.
int TMaskPattern::NextInput(int Index) const {
    Index = std::max(Index, 0);
    while (Index < Size() && IsLiteral(Index)) ++Index;
    return std::min(Index, Size());
}

// The last input position before Index, or -1 when none; an Index beyond Size() is treated as
// Size().
int TMaskPattern::PrevInput(int Index) const {
    Index = std::min(Index, Size()) - 1;
    while (Index >= 0 && IsLiteral(Index)) --Index;
    return Index;
}

WideString TMaskPattern::EmptyEditText() const {
    WideString s;
    for (const Position& p : FPositions) s += p.Literal ? p.Char : FBlank;
    return s;
}

// A short EditText counts as blank past its end. Example with "00-00" and edit text "1_-34":
// saving literals gives "1 -34", and not saving gives "134".
WideString TMaskPattern::TextOf(std::u16string_view EditText) const {
    WideString out;
    for (int i = 0; i < Size(); ++i) {
        const WideChar c =
            static_cast<size_t>(i) < EditText.size() ? EditText[static_cast<size_t>(i)] : FBlank;
        if (IsLiteral(i)) {
            if (FSaveLiterals) out += Literal(i);
        } else if (c != FBlank) {
            out += c;
        } else if (FSaveLiterals) {
            out += u' ';
        }
    }
    return out;
}

// The result always has the pattern's length; spaces and rejected characters leave their position
// blank.
WideString TMaskPattern::EditTextOf(std::u16string_view Text) const {
    WideString edit = EmptyEditText();
    auto put = [&](int i, WideChar c) {
        WideChar out;
        if (c != u' ' && Accepts(i, c, out)) edit[static_cast<size_t>(i)] = out;
    };
    // Text is walked in step with the positions, and a literal consumes a text character only when
    // it matches. With "00-00;1", "12-34" and "1234" both give "12-34", because '3' does not match
    // '-' and moves on to position 3.
    if (FSaveLiterals) {
        size_t j = 0;
        for (int i = 0; i < Size() && j < Text.size(); ++i) {
            if (IsLiteral(i)) {
                if (Text[j] == Literal(i)) ++j;
                continue;
            }
            put(i, Text[j++]);
        }
        return edit;
    }
    // Without saved literals the characters fill the input positions in order and any extra are
    // dropped. With "!" the text is right-aligned: "12" under "!00-00;0" gives "__-12", and under
    // "00-00;0" gives "12-__".
    std::vector<int> inputs;
    for (int i = 0; i < Size(); ++i)
        if (!IsLiteral(i)) inputs.push_back(i);
    const size_t count = std::min(Text.size(), inputs.size());
    const size_t first = FLeadingBlanks ? inputs.size() - count : 0;
    for (size_t k = 0; k < count; ++k) put(inputs[first + k], Text[k]);
    return edit;
}

// Position by position: literals come from the mask, and a rejected character leaves a blank in
// its place.
WideString TMaskPattern::FitEditText(std::u16string_view EditText) const {
    WideString edit = EmptyEditText();
    for (int i = 0; i < Size() && static_cast<size_t>(i) < EditText.size(); ++i) {
        WideChar out;
        if (Accepts(i, EditText[static_cast<size_t>(i)], out)) edit[static_cast<size_t>(i)] = out;
    }
    return edit;
}

// ---- TCustomMaskEdit ----

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

TCustomMaskEdit::~TCustomMaskEdit() = default;

bool TCustomMaskEdit::EditCanModify() { return !GetReadOnly(); }

// The Text is read under the old mask and set again under the new one, so the input characters
// carry over.
void TCustomMaskEdit::SetEditMask(const WideString& Value) {
    const WideString text = GetText();
    FEditMask = Value;
    FPattern = TMaskPattern(Value);
    SetText(text);
}

WideString TCustomMaskEdit::GetText() const { return IsMasked() ? FPattern.TextOf(FText) : FText; }

void TCustomMaskEdit::SetText(const WideString& Value) {
    SetEditText(IsMasked() ? FPattern.EditTextOf(Value) : Value);
}

// FSavedEditText is what Reset returns to. With a window, the text goes through WM_SETTEXT and so
// through the masked conversion in Dispatch.
void TCustomMaskEdit::SetEditText(const WideString& Value) {
    FSavedEditText = Value;
    if (HandleAllocated()) {
        SendMessage(FHandle, WM_SETTEXT, 0, PtrToLParam(Value.c_str()));
    } else {
        ReplaceAllText(Value);
    }
}

void TCustomMaskEdit::Reset() {
    if (HandleAllocated())
        SendMessage(FHandle, WM_SETTEXT, 0, PtrToLParam(FSavedEditText.c_str()));
    else
        ReplaceAllText(FSavedEditText);
    SetModified(false);
}

// The replacement covers exactly as many characters as it removes, so the edit text keeps its
// length. The range is rewritten only when it differs, but the caret is always moved.
void TCustomMaskEdit::putEdit(int start, const WideString& replacement, int caret) {
    ReplaceMode mode;
    mode.Limit = false;
    const int end = start + static_cast<int>(replacement.size());
    if (FText.compare(static_cast<size_t>(start), replacement.size(), replacement) != 0)
        ReplaceRange(start, end, replacement, mode);
    SetSelection(caret, caret);
}

// Literals inside the range stay, and the caret goes to start. An empty range returns early
// without moving the caret.
void TCustomMaskEdit::blankRange(int start, int end) {
    if (start >= end) return;
    WideString part = FText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    for (int i = start; i < end; ++i)
        if (!FPattern.IsLiteral(i)) part[static_cast<size_t>(i - start)] = FPattern.Blank();
    putEdit(start, part, start);
}

// Example with "00-00", edit text "12-34" and characters 1 to 3 selected: typing '9' gives at=1
// and end=4. Position 1 becomes '9', the literal at 2 stays and 3 is blanked, giving "19-_4" with
// the caret at 3. A rejected character changes nothing, not even the selection.
void TCustomMaskEdit::typeChar(WideChar c) {
    const int selStart = GetSelStart(), selEnd = selStart + GetSelLength();
    const int at = FPattern.NextInput(selStart);
    WideChar out;
    if (at >= FPattern.Size() || !FPattern.Accepts(at, c, out)) return;
    // The selection is blanked, and the typed character takes its first input position.
    const int end = std::max(selEnd, at + 1);
    WideString part = FText.substr(static_cast<size_t>(selStart), static_cast<size_t>(end - selStart));
    for (int i = selStart; i < end; ++i) {
        if (FPattern.IsLiteral(i)) continue;
        part[static_cast<size_t>(i - selStart)] = i == at ? out : FPattern.Blank();
    }
    putEdit(selStart, part, FPattern.NextInput(at + 1));
}

// Only the first line of the clipboard text is pasted. A character matching the literal at pos
// steps over it; a rejected character is dropped without advancing. With "00-00" at 0, "1234"
// fills 0, 1, 3 and 4. Pasting stops once the positions run out, and only start..pos is replaced.
void TCustomMaskEdit::pasteMasked() {
    WideString text = Clipboard().GetAsText();
    const size_t cut = text.find_first_of(u"\r\n");
    if (cut != WideString::npos) text.resize(cut);
    if (text.empty()) return;
    const int start = GetSelStart();
    WideString edit = FText;
    int pos = start;
    for (WideChar c : text) {
        if (pos >= FPattern.Size()) break;
        if (FPattern.IsLiteral(pos) && c == FPattern.Literal(pos)) {
            ++pos;
            continue;
        }
        pos = FPattern.NextInput(pos);
        WideChar out;
        if (pos < FPattern.Size() && FPattern.Accepts(pos, c, out)) edit[static_cast<size_t>(pos++)] = out;
    }
    putEdit(start, edit.substr(static_cast<size_t>(start), static_cast<size_t>(pos - start)),
            FPattern.NextInput(pos));
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (!IsMasked() || Key == 0 || (Shift & ssAlt)) return;
    // Shift+Delete and Ctrl+Delete are left alone. Plain Delete blanks the selection or the one
    // character at the caret, and Key is cleared even when the edit is read-only.
    if (Key == VK_DELETE && !(Shift & (ssShift | ssCtrl))) {
        if (EditCanModify()) {
            if (GetSelLength() > 0)
                blankRange(GetSelStart(), GetSelStart() + GetSelLength());
            else
                blankRange(GetSelStart(), std::min(GetSelStart() + 1, FPattern.Size()));
        }
        Key = 0;
    }
}

void TCustomMaskEdit::KeyPress(WideChar& Key) {
    TCustomEdit::KeyPress(Key);
    if (!IsMasked() || Key == 0) return;
    // Every key reaching here is cleared. Printable ones go through the mask, and control
    // characters other than those listed are dropped.
    switch (Key) {
        case 3:      // copy
        case 0x16:   // paste
        case 0x18:   // cut
        case 0x1A:   // undo
            return;  // the clipboard messages and undo below
        // Backspace with no selection blanks the input position before the caret, skipping
        // literals; the caret lands on it. At the first input position nothing changes.
        case 8:
            if (EditCanModify()) {
                if (GetSelLength() > 0) {
                    blankRange(GetSelStart(), GetSelStart() + GetSelLength());
                } else if (const int prev = FPattern.PrevInput(GetSelStart()); prev >= 0) {
                    blankRange(prev, prev + 1);
                }
            }
            Key = 0;
            return;
        default:
            break;
    }
    if (Key >= 32 && EditCanModify()) typeChar(Key);
    Key = 0;
}

void TCustomMaskEdit::Dispatch(TMessage& Message) {
    if (IsMasked() && HandleAllocated()) {
        switch (Message.Msg) {
            case WM_PASTE:
                if (EditCanModify()) pasteMasked();
                Message.Result = 0;
                return;
            case WM_CUT:
                // Nothing is copied or cut while a password character is set.
                if (GetSelLength() > 0 && !GetPasswordChar()) {
                    CopyToClipboard();
                    if (EditCanModify()) blankRange(GetSelStart(), GetSelStart() + GetSelLength());
                }
                Message.Result = 0;
                return;
            case WM_CLEAR:
                if (EditCanModify()) blankRange(GetSelStart(), GetSelStart() + GetSelLength());
                Message.Result = 0;
                return;
            case WM_SETTEXT: {
                // The window text is the edit text; a text of another length
                // is taken as a Text and fills the positions.
                const WideString given =
                    Message.LParam ? WideString(LParamToPtr<const char16_t>(Message.LParam)) : WideString();
                // Example with "00-00": "12-34" has the mask's length and is fitted position by
                // position, while "1234" is taken as a Text and becomes "12-34".
                const WideString edit = static_cast<int>(given.size()) == FPattern.Size()
                                            ? FPattern.FitEditText(given)
                                            : FPattern.EditTextOf(given);
                // A copy carries the converted pointer, leaving the caller's message unchanged;
                // edit outlives the base dispatch that reads it.
                TMessage m = Message;
                m.LParam = PtrToLParam(edit.c_str());
                TCustomEdit::Dispatch(m);
                Message.Result = m.Result;
                FSavedEditText = FText;
                return;
            }
            default:
                break;
        }
    }
    // Gaining focus records the current edit text, so Reset brings back the text as it was when
    // focus arrived.
    if (Message.Msg == WM_SETFOCUS) FSavedEditText = FText;
    TCustomEdit::Dispatch(Message);
    if (Message.Msg == WM_SETTEXT) FSavedEditText = FText;
}

}  // namespace kiv
