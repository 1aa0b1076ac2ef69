// The edit controls: TCustomEdit (single-line, or multi-line with
// ES_MULTILINE) and TCustomMemo (multi-line with Lines, WordWrap, ScrollBars,
// WantReturns, WantTabs and Alignment), painted on the canvas and driven by
// the EM_ messages, keys and the mouse.
//
// The text is one UTF-16 string (the control's Text) cut into paragraphs at
// line breaks (CR LF, or a lone CR or LF).  Each paragraph keeps its own line
// layout (where its display lines start), made when first needed and dropped
// only when the wrap width or font changes; counts of display lines before
// each paragraph are summed lazily from the first changed one.  A change
// finds the breaks of the paragraphs it touches by looking at its own
// characters and their neighbours only, and wraps again only the lines from
// just before it to where a new line start meets one of the old layout
// (shifted by the change's length): a key costs the few lines around it,
// however long its paragraph.
//
// Messages come in through Dispatch; what the system's edit class would do
// (keys, characters, mouse, EM_ and clipboard messages, painting) is done in
// DefaultHandler, so a descendant that handles a message and then calls the
// inherited handler sees the framework's order.  A user change sends
// WM_COMMAND with EN_CHANGE to the parent (NotifyParent), which reflects it
// back as CN_COMMAND, where OnChange fires.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/windows/Controls.h"

namespace kiv {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Where the display lines of one paragraph start (offsets inside the
// paragraph, the first is 0), for a paragraph of `length` characters whose
// character advances are given by `advance(index, x)` (x: the pen position
// inside the line, for tab stops).  Lines break after a run of spaces, before
// and after CJK characters, and inside a word only when the word alone is
// wider than `maxWidth`.  Spaces at a line's end hang past the width.
std::vector<int> WrapParagraph(std::u16string_view text, double maxWidth,
                               const std::function<double(int index, double x)>& advance);
// Wraps on from the last of `starts` (a paragraph's line starts so far, at
// least {0}) to the paragraph's end, as WrapParagraph breaks: a line depends
// only on where it starts and on the characters from the one before it to
// the one past its break, so wrapping may resume at any line start.  Once a
// new start equals one of `known` (ascending) plus knownShift, it stops and
// returns that one: the paragraph's later starts are known's from there,
// shifted.  After a change, `known` are the starts the old layout had past
// the character after the change.  Returns knownEnd when it wrapped to the
// paragraph's end.
const int* ContinueWrap(std::u16string_view text, double maxWidth,
                        const std::function<double(int index, double x)>& advance, std::vector<int>& starts,
                        const int* known = nullptr, const int* knownEnd = nullptr, int knownShift = 0);

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;

    // ---- Properties ----
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value) { FParentCtl3D = Value; }
    bool GetDoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // 0: no limit.  Typing stops at the limit; a paste is cut to fit.
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    WideChar GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(WideChar Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool GetCanUndo() const { return FUndo.Valid; }
    // A single-line edit that gets the focus other than by a click into it
    // (Tab, a mnemonic, a form or dialog showing) selects all its text, so
    // what is typed replaces the value.  On by default; an edit that sets its
    // own caret when it takes the focus (an in-place editor) turns it off.
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }

    int GetSelStart() const;
    void SetSelStart(int Value);
    int GetSelLength() const;
    void SetSelLength(int Value);
    WideString GetSelText() const;
    void SetSelText(const WideString& Value);

    // ---- Operations ----
    void Clear();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();
    void SelectAll();

    TNotifyEvent OnChange;

    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;
    // EN_CHANGE came back (CN_COMMAND): fires OnChange.
    virtual void Change();

    // ---- The text engine, for descendants (the masked edit, the memo) ----
    struct ReplaceMode {
        bool Undoable = true;    // recorded for EM_UNDO
        bool Typing = false;     // joins a run of typed characters into one undo step
        bool UserChange = true;  // sets Modified
        bool Notify = true;      // EN_CHANGE to the parent
        bool Limit = true;       // MaxLength applies
    };
    // Replaces [start, end) with `text` (case rule and limit applied); the
    // caret goes after the new text.  False when nothing could be put in.
    bool ReplaceRange(int start, int end, std::u16string_view text, const ReplaceMode& mode);
    // Sets anchor and caret (clamped), scrolls the caret into view, repaints
    // what changed.
    void SetSelection(int anchor, int caret);
    int GetCaretIndex() const { return FCaret; }
    int GetAnchorIndex() const { return FAnchor; }
    // ES_MULTILINE of the window; without a window, FMultiLine.
    bool IsMultiLine() const;
    // Whole text replaced from outside (WM_SETTEXT and friends): no undo, not
    // modified; EN_CHANGE only for a single-line edit.
    void ReplaceAllText(const WideString& Value);

    // ---- Paragraphs, for the memo's Lines ----
    int ParagraphCount() const { return static_cast<int>(FParas.size()); }
    int ParagraphStart(int Index) const { return startOf(Index); }
    int ParagraphLength(int Index) const { return FParas[static_cast<size_t>(Index)].Len; }
    int ParagraphBreakLength(int Index) const { return FParas[static_cast<size_t>(Index)].BreakLen; }

    // Whether the text is cut into paragraphs before the window exists (a
    // memo's is; the window's style decides once it does).
    bool FMultiLine = false;

private:
    struct Para {
        int Start = 0;     // read through startOf
        int Len = 0;       // without the line break
        int BreakLen = 0;  // 0 (last paragraph), 1 or 2
        bool Laid = false;
        std::vector<int> LineStarts;  // offsets inside the paragraph
        double Widest = -1;           // the widest line; below 0 until a scroll bar asks
    };
    struct Break {
        int Pos = 0;  // index of its first character
        int Len = 0;  // 1 or 2
    };
    struct UndoStep {
        bool Valid = false;
        int Pos = 0;
        WideString Removed;
        WideString Inserted;
    };

    // ---- Text model ----
    static constexpr int kNoShift = 0x7FFFFFFF;
    int startOf(int k) const {
        return FParas[static_cast<size_t>(k)].Start + (k >= FShiftFrom ? FShiftDelta : 0);
    }
    void applyPendingShift();
    void rebuildParagraphs();
    // The length of the line break starting at index: 0 for none, and for
    // the LF of a CR LF.
    int breakAt(int index) const;
    // Appends the line breaks that start in [from, to).
    void findBreaks(int from, int to, std::vector<Break>& out) const;
    // The paragraphs of [from, to) cut at breaks; the last one ends at `to`
    // only when toEnd (the end of the text), else after the last break.
    static std::vector<Para> paragraphsOf(int from, int to, bool toEnd, const std::vector<Break>& breaks);
    // The changed paragraphs take what still holds of the layouts of those
    // they replace (old, their Start in the text before the change): old
    // text [start, end) became `inserted` characters.
    void carryLayouts(std::vector<Para>& fresh, std::vector<Para>& old, int start, int end, int inserted);
    int paraOf(int index) const;
    WideString applyCase(std::u16string_view s) const;
    void syncWindowText();

    // ---- Layout ----
    DWORD style() const;
    void resetFormatRect();
    bool wraps() const;
    int wrapWidth() const;
    int lineHeight();
    double charWidth(char16_t c, char16_t next);
    double advanceAt(std::u16string_view s, int i, double x);
    // Whether the password character stands for every character.
    bool passwordShown() const;
    WideChar displayChar(int index) const;
    // The characters of [start, start + length) as laid out: a view of the
    // text, or of `shown` filled with the password character.
    std::u16string_view layoutText(int start, int length, WideString& shown) const;
    void layoutPara(int k);
    // ContinueWrap over the paragraph text [start, start + length).
    const int* wrapRest(int start, int length, std::vector<int>& starts, const int* known = nullptr,
                        const int* knownEnd = nullptr, int knownShift = 0);
    double widestLine(int k);
    void invalidateLayout();
    void ensureLineCounts(int uptoPara);
    int lineCount();
    int lineOfIndex(int index);
    void lineRange(int line, int& start, int& end);
    std::vector<double> linePositions(int start, int end);
    int alignOffset(double lineWidth) const;
    TPoint posOfIndex(int index);
    // The client position of the boundary before index, drawn on line (the
    // end of the line before for a caret End left where a wrapped line ends).
    TPoint posOnLine(int line, int index);
    int indexAtPoint(TPoint p);
    int visibleLines();

    // ---- Selection, caret, scrolling, painting ----
    // SetSelection; AtLineEnd: the caret stands at the end of the line
    // before, when it is where a wrapped line ends and the next begins.
    void select(int anchor, int caret, bool AtLineEnd);
    // The display line of the caret.
    int caretLine();
    void scrollCaret();
    void updateCaret();
    void updateScrollBars();
    // The text scrolled inside the window: its client is painted again, as
    // the system's edit does it, not through the virtual Invalidate (a cell
    // editor's redraws the cell under it too, laying out all its text).
    void invalidateClient();
    void invalidateLines(int fromLine, int toLine);
    void invalidateSelectionChange(int oldA, int oldC);
    bool selectionShown() const;
    void scrollLines(int delta);
    int wordStart(int index) const;
    int wordEnd(int index) const;
    int moveLeft(int index, bool word) const;
    int moveRight(int index, bool word) const;

    // ---- Default handling of the edit's messages ----
    void keyDown(Word key);
    void charTyped(WideChar ch);
    void mouseDown(TPoint p, bool extend, bool dbl);
    void mouseMove(TPoint p);
    bool editMessage(TMessage& Message);
    bool emMessage(TMessage& Message);
    void paste();
    void copy();
    void cutSel();
    void clearSel();
    void undoStep();

    TBorderStyle FBorderStyle = bsSingle;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FDoubleBuffered = false;
    TEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    int FMaxLength = 0;
    bool FModified = false;
    WideChar FPasswordChar = 0;
    bool FReadOnly = false;

    std::vector<Para> FParas;
    // Starts of the paragraphs from FShiftFrom on lack FShiftDelta (see ReplaceRange).
    int FShiftFrom = kNoShift;
    int FShiftDelta = 0;
    std::vector<int> FLinesBefore;  // display lines before each paragraph, valid up to FLinesValid
    int FLinesValid = 0;
    int FAnchor = 0, FCaret = 0;
    int FLineEndCaret = -1;  // the caret index End left at the end of a wrapped line, else -1
    int FTopLine = 0;
    int FScrollX = 0;
    int FGoalX = -1;  // x kept by Up and Down
    bool FSelecting = false;
    bool FFocused = false;
    bool FAutoSelect = true;
    bool FClickFocusing = false;  // the focus comes with a click into the edit
    int FMarginLeft = 1, FMarginRight = 1;
    TRect FFormatRect{};
    int FLaidWidth = -1;  // the wrap width the layouts were made for
    UndoStep FUndo;
    bool FTypingRun = false;

    std::unique_ptr<TImageCanvas> FMeasure;
    std::unordered_map<char32_t, double> FWidths;
    int FLineHeight = 0;
    int FAveChar = 0;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---- TCustomMemo ----

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    // The text split at line breaks; a break after the last line makes no
    // empty line of its own.
    TStrings* GetLines() const { return FLines.get(); }
    void SetLines(const TStrings* Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value);
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(WideChar& Key) override;

private:
    friend class TMemoStrings;
    std::unique_ptr<TStrings> FLines;  // a TMemoStrings
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TAlignment FAlignment = taLeftJustify;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

}  // namespace kiv
