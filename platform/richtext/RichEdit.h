// TRichEditControl: the platform's rich-edit control.  It is a memo whose
// window answers the rich-edit messages over the rich-text engine instead
// of the plain edit's: EM_ selection, text, format, line, stream, search,
// undo and option messages, the keys, the mouse, the clipboard and the
// notifications (EN_CHANGE through WM_COMMAND; EN_SELCHANGE,
// EN_REQUESTRESIZE, EN_PROTECTED, EN_LINK and EN_SAVECLIPBOARD through
// WM_NOTIFY), all as the event mask asks.
//
// Texts in messages are UTF-16: WM_SETTEXT / WM_GETTEXT, EM_REPLACESEL,
// EM_GETTEXTRANGE (TEXTRANGEW), EM_FINDTEXTEX (FINDTEXTEXW), EM_GETLINE.
// WM_SETTEXT of a text starting "{\rtf" loads it as RTF.  WM_GETTEXT joins
// paragraphs with CR LF; positions count one CR between paragraphs.  A
// surrogate pair is one character to the caret, deletion and selection:
// neither ever stops between its halves, and a typed pair (two WM_CHARs)
// goes in whole.
//
// The scroll bars the window was made with (WS_VSCROLL, WS_HSCROLL) come
// and go with the content: shown while the text is taller (wider) than the
// view, or always, disabled, with ES_DISABLENOSCROLL.  The vertical range
// is the laid-out height, the horizontal one the widest line (without word
// wrap); the view follows the caret both ways.
//
// A change of character or paragraph formats (EM_SETCHARFORMAT of the
// selection, a word or everything, EM_SETPARAFORMAT) is an undo step of
// its own, named UID_UNKNOWN.
//
// Keys of an edit control: Tab is left to the dialog (focus moves on)
// unless WantTabs; Shift+F10 and the Menu key ask for the context menu
// from the keyboard (WM_CONTEXTMENU at (-1, -1)).  End on a line wrapped
// without a space leaves the caret at that line's end, though the position
// is also the next line's start.  Enter goes on in the format being typed:
// the new paragraph takes it, not the format of the mark the break split.
//
// Sections of RichEdit.cpp: construction, the editing core (replace with
// undo, protection, the limit and notifications), selection and scrolling,
// painting, keys and mouse, the message table.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Edit.h"
#include "platform/core/Streams.h"
#include "platform/richtext/RichLayout.h"

namespace kiv {

// The conversion base class of rich-edit file transfers: a transfer reads
// and writes its bytes through one (a descendant may translate them).
class TConversion : public TObject {
public:
    ~TConversion() override = default;
    virtual int ConvertReadStream(TStream& Stream, char* Buffer, int BufSize) {
        return static_cast<int>(Stream.Read(Buffer, BufSize));
    }
    virtual int ConvertWriteStream(TStream& Stream, const char* Buffer, int BufSize) {
        return static_cast<int>(Stream.Write(Buffer, BufSize));
    }
};
using TConversionClass = std::function<std::unique_ptr<TConversion>()>;

class TRichEditControl : public TCustomMemo {
public:
    explicit TRichEditControl(TComponent* AOwner);
    ~TRichEditControl() override;

    // The engine's document and layout, for tests and the package control.
    const TRichDocument& Document() const { return FDoc; }
    TRichLayout& Layout() { return FLayout; }

    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

    // The "Rich Text Format" clipboard format.
    static UINT RtfClipboardFormat();

protected:
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;

private:
    // What an undo step puts back: text (Removed in place of the
    // InsertedLength characters at Pos), or the formats of unchanged text
    // (Removed holds the stretch with its character and paragraph formats;
    // AllFormats adds the default format and the last paragraph's mark).
    enum class StepKind { Text, Formats, AllFormats };
    struct UndoStep {
        int Pos = 0;
        TRichDocument Removed;
        int InsertedLength = 0;
        LRESULT Name = 0;   // UID_
        bool Open = false;  // typing may still extend it
        StepKind Kind = StepKind::Text;
    };

    // ---- Editing core ----
    bool allowChange(int a, int b, UINT msg, WPARAM wParam, LPARAM lParam);
    // Puts fragment in place of [a, b); false when refused (read-only,
    // protected, over the limit).  Selects after (or over) the insert.
    bool replace(int a, int b, const TRichDocument& fragment, bool keepParas, LRESULT undoName,
                 bool selectInsert, UINT msg = 0, WPARAM wParam = 0, LPARAM lParam = 0);
    bool replaceText(int a, int b, std::u16string_view text, LRESULT undoName, bool selectInsert = false,
                     UINT msg = 0, WPARAM wParam = 0, LPARAM lParam = 0);
    void undo(bool redo);
    // The formats of [a, b) taken before a format change, and that change
    // recorded as an undo step once made (when it changed anything).
    UndoStep formatSnapshot(int a, int b, StepKind kind) const;
    void pushFormatStep(UndoStep step);
    // Puts the formats a step holds back over its unchanged text.
    void restoreFormats(const UndoStep& step);
    // The document's [a, b) replaced with fragment, the control's Text with it.
    void replaceDocument(int a, int b, const TRichDocument& fragment, bool keepParas);
    // After a change of the document; TextKept: replaceDocument already
    // brought the control's Text up to date.
    void changed(bool TextKept = false);
    void clearUndo();

    // ---- Selection and scrolling ----
    // AtLineEnd: the caret stands at the end of the line before, where End
    // put it, when caret is where a wrapped line ends and the next begins.
    void setSelection(int anchor, int caret, bool scroll = true, bool AtLineEnd = false);
    // The visual line of the caret and the caret's top-left in the layout.
    int caretLine();
    TPoint caretPos();
    int selMin() const { return std::min(FAnchor, FCaret); }
    int selMax() const { return std::max(FAnchor, FCaret); }
    void selectionChanged();
    TRect formatRect();
    void updateLayoutWidth();
    void scrollCaret();
    void scrollTo(int y);
    void scrollToX(int x);
    // The largest vertical and horizontal scroll positions for the content.
    int maxTop();
    int maxLeft();
    void updateScrollBars();
    // The position cp moves to one character back (forward): a surrogate
    // pair is stepped over whole.
    int prevChar(int cp) const;
    int nextChar(int cp) const;
    // cp moved off the middle of a surrogate pair, to its start (or end).
    int snapChar(int cp, bool toEnd) const;
    void updateCaret();
    void requestResize();
    int wordStart(int cp) const;
    int wordEnd(int cp) const;
    LRESULT findWordBreak(WPARAM code, int cp) const;
    LRESULT findText(WPARAM flags, FINDTEXTEXW* ft) const;
    std::pair<int, int> linkRange(int cp) const;

    // ---- Input ----
    void keyDown(Word key);
    void contextMenuFromKeyboard();
    void charTyped(char16_t ch);
    void typeParagraphBreak();
    void mouse(TMessage& m);
    void copy();
    void paste();
    void notifyLink(TMessage& m, int cp);

    bool richMessage(TMessage& m);

    TRichDocument FDoc;
    TRichLayout FLayout;
    std::unique_ptr<TRichLayout> FPrintLayout;
    int FAnchor = 0, FCaret = 0;
    bool FCaretAtLineEnd = false;  // see setSelection
    CHARFORMAT2 FInsertFormat;
    bool FInsertFormatSet = false;
    int FTopY = 0;
    int FLeftX = 0;                                 // horizontal scroll, in pixels
    bool FVBarWanted = false, FHBarWanted = false;  // the bars the window was made with
    bool FUpdatingBars = false, FBarsAgain = false;
    // WM_SETREDRAW turned off: the view (scroll bars, scrolling to the
    // caret, the caret, a resize request) waits, and is brought up to date
    // when redrawing is turned on, so text loaded to be read elsewhere is not
    // laid out here.
    bool FViewHeld = false, FViewStale = false, FCaretScrollHeld = false;
    bool viewHeld();
    char16_t FPendingHigh = 0;  // the first half of a pair being typed
    bool FFocused = false;
    bool FSelecting = false;
    bool FModifiedFlag = false;
    bool FReadOnlyFlag = false;
    DWORD FEventMask = 0;
    int FLimit = 32767;
    int FUndoLimit = 100;
    std::vector<UndoStep> FUndo, FRedo;
    bool FHideSel = true;
    TColor FBackColor = clWindow;
    bool FAutoUrl = false;
    LPARAM FOptions = ECO_AUTOWORDSELECTION;
    LRESULT FLangOptions = 2;
    LRESULT FTextMode = TM_RICHTEXT | TM_MULTILEVELUNDO;
    int FLastRequestedHeight = -1;
    int FGoalX = -1;
    int FCopiedObjects = 0, FCopiedChars = 0;
};

}  // namespace kiv
