// TEdit: typing and keys, the selection messages, EM_CHARFROMPOS and
// EM_POSFROMCHAR, limits, password, read-only, undo, the clipboard, the
// formatting rectangle, EN_CHANGE and OnChange, and a few painted pixels.
#include "EditTestUtil.h"
#include "platform/controls/Mask.h"

namespace kiv::test {
namespace {

class EditTest : public EditTestBase {};

// A multi-line single-row edit as the grid lays over a cell: no border, the
// alignment in its style, wrapping when asked.
class CellEditor : public TCustomMaskEdit {
public:
    explicit CellEditor(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
    // Style bits ORed onto the window style in CreateParams. The huge-line test sets it before the
    // control is parented.
    DWORD Extra = ES_MULTILINE;

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomMaskEdit::CreateParams(Params);
        // ORing onto the base parameters keeps the mask edit's own styles.
        Params.Style |= Extra;
    }
};

// Backspace drops "d", giving "hello worl". Home and Delete then drop "h", giving "ello worl".
// From the end, Ctrl+Left stops at the start of "worl" (5), then at 0, and Ctrl+Right returns to
// 5. Shift+End selects "worl", and typing X replaces it.
TEST_F(EditTest, TypingBackspaceDeleteAndArrows) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    TestInput::TypeText(u"hello world");
    EXPECT_EQ(e->GetText(), u"hello world");
    TestInput::KeyPress(VK_BACK);
    TestInput::KeyPress(VK_HOME);
    TestInput::KeyPress(VK_DELETE);
    EXPECT_EQ(e->GetText(), u"ello worl");
    TestInput::KeyPress(VK_END);
    TestInput::KeyPress(VK_LEFT, ssCtrl);
    EXPECT_EQ(e->GetSelStart(), 5);
    TestInput::KeyPress(VK_LEFT, ssCtrl);
    EXPECT_EQ(e->GetSelStart(), 0);
    TestInput::KeyPress(VK_RIGHT, ssCtrl);
    EXPECT_EQ(e->GetSelStart(), 5);
    TestInput::KeyPress(VK_END, ssShift);
    EXPECT_EQ(e->GetSelText(), u"worl");
    TestInput::TypeText(u"X");
    EXPECT_EQ(e->GetText(), u"ello X");
    // The window text is the control's, whatever changed it.
    EXPECT_EQ(GetWindowText(e->GetHandle()), u"ello X");
    EXPECT_EQ(GetWindowTextLength(e->GetHandle()), 6);
}

// One EM_SETSEL call and the selection EM_GETSEL must report after it.
struct SelCase {
    const char* name;
    int start, end;          // EM_SETSEL arguments
    int wantStart, wantEnd;  // EM_GETSEL afterwards
};

TEST_F(EditTest, SetSelMessages) {
    // The cases share one five-character edit and run in order, so each starts from the previous
    // selection. A start far past the end with end -1 puts the caret at 5. A reversed pair is put
    // in order. An end past the text clamps to 5.
    const SelCase cases[] = {
        {"all", 0, -1, 0, 5},
        {"caret at the end", 0x7FFFFFFF, -1, 5, 5},
        {"range", 1, 3, 1, 3},
        {"reversed range", 4, 2, 2, 4},
        {"past the end clamps", 2, 99, 2, 5},
        {"start -1 removes the selection", -1, 0, 5, 5},
    };
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"abcde");
    for (const SelCase& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessage(e->GetHandle(), EM_SETSEL, static_cast<WPARAM>(c.start), static_cast<LPARAM>(c.end));
        int end = 0;
        // Sel returns the start and writes the end through its second argument.
        EXPECT_EQ(Sel(e, end), c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
}

TEST_F(EditTest, ReplaceSelAndUndoRedo) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"abcdef");
    const HWND h = e->GetHandle();
    // Selecting "bc" and replacing it gives "a"+"XYZ"+"def", with the caret after the insert at
    // 1+3=4.
    SendMessage(h, EM_SETSEL, 1, 3);
    SendMessage(h, EM_REPLACESEL, 1, PtrToLParam(u"XYZ"));
    EXPECT_EQ(e->GetText(), u"aXYZdef");
    EXPECT_EQ(e->GetSelStart(), 4);
    EXPECT_EQ(SendMessage(h, EM_CANUNDO, 0, 0), 1);
    SendMessage(h, EM_UNDO, 0, 0);
    EXPECT_EQ(e->GetText(), u"abcdef");
    SendMessage(h, EM_UNDO, 0, 0);  // undo again redoes
    EXPECT_EQ(e->GetText(), u"aXYZdef");
}

// "cde" is typed as one run at the end of "ab". Left ends the run, and X goes in before "e".
// Ctrl+Z removes only X, and Undo puts it back. The later "fg" is also one run, so one Undo
// removes both characters.
TEST_F(EditTest, ARunOfTypingIsOneUndoStep) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"ab");
    SendMessage(e->GetHandle(), EM_SETSEL, 2, 2);
    TestInput::TypeText(u"cde");
    TestInput::KeyPress(VK_LEFT);  // the run ends when the caret moves
    TestInput::TypeText(u"X");
    EXPECT_EQ(e->GetText(), u"abcdXe");
    TestInput::KeyPress('Z', ssCtrl);
    EXPECT_EQ(e->GetText(), u"abcde");
    e->Undo();
    EXPECT_EQ(e->GetText(), u"abcdXe");
    e->SetSelStart(6);
    TestInput::TypeText(u"fg");
    e->Undo();
    EXPECT_EQ(e->GetText(), u"abcdXe");
}

// Text set by code (SetWindowText, SetText) leaves the modified flag clear, typing sets it, and
// EM_SETMODIFY with 0 clears it.
TEST_F(EditTest, ModifiedCountsUserChangesOnly) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    const HWND h = e->GetHandle();
    SetWindowText(h, u"set");
    EXPECT_EQ(SendMessage(h, EM_GETMODIFY, 0, 0), 0);
    TestInput::TypeText(u"x");
    EXPECT_TRUE(e->GetModified());
    SendMessage(h, EM_SETMODIFY, 0, 0);
    EXPECT_FALSE(e->GetModified());
    e->SetText(u"other");
    EXPECT_FALSE(e->GetModified());
}

TEST_F(EditTest, ChangeNotificationsReachTheParentAndOnChange) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    int changes = 0;
    e->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, e);
        ++changes;
    };
    // Each typed character is one change, so two characters give two calls.
    TestInput::TypeText(u"ab");
    EXPECT_EQ(changes, 2);
    TestInput::KeyPress(VK_LEFT);  // no change, no notification
    EXPECT_EQ(changes, 2);
    e->SetText(u"new");  // WM_SETTEXT on a single-line edit notifies
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(GetWindowText(e->GetHandle()), u"new");
}

TEST_F(EditTest, ParentGetsWmCommandWithEnChange) {
    // A plain window as parent records what the edit sends.
    const HWND parent = TopLevel(0, 0, 300, 100);
    auto e = std::make_unique<TEdit>(nullptr);
    e->SetParentWindow(parent);
    e->SetBounds(0, 0, 100, 20);
    e->HandleNeeded();
    Log().clear();
    SendMessage(e->GetHandle(), EM_REPLACESEL, 0, PtrToLParam(u"q"));
    const auto cmds = Filtered({WM_COMMAND});
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(HIWORD(cmds[0].WParam), EN_CHANGE);
    EXPECT_EQ(reinterpret_cast<HWND>(cmds[0].LParam), e->GetHandle());
}

TEST_F(EditTest, MaxLengthStopsTypingAndCutsPastes) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    // With a limit of 4, typing "abcdef" keeps "abcd". Selecting "b" frees one place, so the
    // pasted "XYZ" is cut to "X", giving "aXcd".
    e->SetMaxLength(4);
    TestInput::TypeText(u"abcdef");
    EXPECT_EQ(e->GetText(), u"abcd");
    SendMessage(e->GetHandle(), EM_SETSEL, 1, 2);
    Clipboard().SetAsText(u"XYZ");
    SendMessage(e->GetHandle(), WM_PASTE, 0, 0);
    EXPECT_EQ(e->GetText(), u"aXcd");
    EXPECT_EQ(SendMessage(e->GetHandle(), EM_GETLIMITTEXT, 0, 0), 4);
}

TEST_F(EditTest, ClipboardCutCopyPasteClear) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"one two");
    const HWND h = e->GetHandle();
    // Copying and then cutting the first three characters leaves " two". The paste goes in at the
    // end (4), and clearing 0..1 removes the leading space.
    SendMessage(h, EM_SETSEL, 0, 3);
    SendMessage(h, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard().GetAsText(), u"one");
    SendMessage(h, WM_CUT, 0, 0);
    EXPECT_EQ(e->GetText(), u" two");
    SendMessage(h, EM_SETSEL, 4, 4);
    Clipboard().SetAsText(u"A\r\nB");  // a single-line edit pastes up to the break
    TestInput::KeyPress('V', ssCtrl);
    EXPECT_EQ(e->GetText(), u" twoA");
    SendMessage(h, EM_SETSEL, 0, 1);
    SendMessage(h, WM_CLEAR, 0, 0);
    EXPECT_EQ(e->GetText(), u"twoA");
}

TEST_F(EditTest, PasswordHidesTextAndRefusesCopyAndCut) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"secret");
    const HWND h = e->GetHandle();
    // Once the password character is set, copy and cut change neither the clipboard, which keeps
    // "keep", nor the text.
    SendMessage(h, EM_SETPASSWORDCHAR, u'*', 0);
    EXPECT_EQ(SendMessage(h, EM_GETPASSWORDCHAR, 0, 0), u'*');
    Clipboard().SetAsText(u"keep");
    SendMessage(h, EM_SETSEL, 0, -1);
    SendMessage(h, WM_COPY, 0, 0);
    SendMessage(h, WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard().GetAsText(), u"keep");
    EXPECT_EQ(e->GetText(), u"secret");
}

TEST_F(EditTest, PasswordEditPaintsItsCharacterForEveryCharacter) {
    // A plain edit showing "****" and a masked edit holding "abcd" must paint identically pixel
    // for pixel. The ink count keeps the check from passing on two blank boxes.
    TEdit* plain = Make<TEdit>(10, 10, 100, 24, u"****");
    TEdit* secret = Make<TEdit>(10, 50, 100, 24, u"abcd");
    secret->SetPasswordChar(u'*');
    // The focus goes to the form so that neither edit draws a caret or selection that would make
    // the two differ.
    form->SetFocus();
    SetFocus(form->GetHandle());
    Pump();
    int differing = 0, ink = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x) {
            const auto a = RenderedPixel(plain->GetHandle(), x, y);
            if (a != RenderedPixel(secret->GetHandle(), x, y)) ++differing;
            if (x > 3 && x < 96 && y > 3 && y < 20 && a != 0xFFFFFFu) ++ink;  // inside the sunken edge
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(secret->GetText(), u"abcd");
}

TEST_F(EditTest, ReadOnlyRefusesEditsButCopies) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"fixed");
    const HWND h = e->GetHandle();
    // EM_SETREADONLY also sets ES_READONLY in the window style. Typing, Backspace and cut then
    // leave the text as it is, but copy still places "fi" on the clipboard.
    SendMessage(h, EM_SETREADONLY, 1, 0);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & ES_READONLY);
    TestInput::TypeText(u"zz");
    TestInput::KeyPress(VK_BACK);
    SendMessage(h, EM_SETSEL, 0, 2);
    SendMessage(h, WM_CUT, 0, 0);
    EXPECT_EQ(e->GetText(), u"fixed");
    SendMessage(h, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard().GetAsText(), u"fi");
}

TEST_F(EditTest, CharCaseConvertsTypedAndSetText) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    e->SetCharCase(ecUpperCase);
    e->SetFocus();
    TestInput::TypeText(u"abc");
    EXPECT_EQ(e->GetText(), u"ABC");
    // Switching the case converts the text already there, not only what is typed later.
    e->SetCharCase(ecLowerCase);
    EXPECT_EQ(e->GetText(), u"abc");
}

TEST_F(EditTest, CharFromPosAndPosFromCharAgree) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"abcdef");
    const HWND h = e->GetHandle();
    const LRESULT p3 = SendMessage(h, EM_POSFROMCHAR, 3, 0);
    const int x3 = GET_X_LPARAM(p3), y3 = GET_Y_LPARAM(p3);
    const LRESULT r = SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(x3, y3 + 2));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(r)), 3);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(r)), 0);
    // Past the line's end gives its end.
    const LRESULT end = SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(190, 5));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(end)), 6);
    // Past the last character there is no position.
    EXPECT_EQ(SendMessage(h, EM_POSFROMCHAR, 6, 0), -1);
    // The caret sits where EM_POSFROMCHAR says.
    SendMessage(h, EM_SETSEL, 3, 3);
    TPoint caret;
    ASSERT_TRUE(GetCaretPos(caret));
    EXPECT_EQ(caret.X, x3);
    EXPECT_EQ(
        LOWORD(static_cast<std::uintptr_t>(SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(caret.X, caret.Y)))),
        3);
}

TEST_F(EditTest, MarginsAndRectLaterCallWins) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24);
    // With no border, the client area is 200x24, so margins of 5 and 7 give a rectangle from 5 to
    // 200-7=193.
    e->SetBorderStyle(bsNone);
    const HWND h = e->GetHandle();
    TRect r;
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
    SendMessage(h, EM_GETRECT, 0, PtrToLParam(&r));
    EXPECT_EQ(r, Rect(5, 0, 193, 24));
    const TRect set = Rect(2, 2, 150, 24);
    SendMessage(h, EM_SETRECTNP, 0, PtrToLParam(&set));
    SendMessage(h, EM_GETRECT, 0, PtrToLParam(&r));
    EXPECT_EQ(r, set);
    // Setting the left margin again rebuilds the rectangle from the client area and the margins,
    // replacing the EM_SETRECTNP rectangle. The right margin of 7 still holds, so the right edge
    // is 193.
    SendMessage(h, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(3, 0));
    SendMessage(h, EM_GETRECT, 0, PtrToLParam(&r));
    EXPECT_EQ(r, Rect(3, 0, 193, 24));
}

TEST_F(EditTest, LongTextScrollsToKeepTheCaretInTheRect) {
    // The box is 60 pixels wide, so the typed line scrolls. Moving the caret to 0 scrolls back
    // until the caret sits on the rectangle's left edge.
    TEdit* e = Make<TEdit>(10, 10, 60, 24);
    TestInput::TypeText(u"a long line of text that does not fit");
    TPoint caret;
    ASSERT_TRUE(GetCaretPos(caret));
    TRect r;
    SendMessage(e->GetHandle(), EM_GETRECT, 0, PtrToLParam(&r));
    EXPECT_GE(caret.X, r.Left);
    EXPECT_LT(caret.X, r.Right);
    SendMessage(e->GetHandle(), EM_SETSEL, 0, 0);
    ASSERT_TRUE(GetCaretPos(caret));
    EXPECT_EQ(caret.X, r.Left);
}

TEST_F(EditTest, ClickDragAndDoubleClickSelect) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"alpha beta gamma");
    e->SetBorderStyle(bsNone);
    const HWND h = e->GetHandle();
    // Index 7 lies inside "beta", which starts at 6, so the double-click selects that word.
    const int xBeta = GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 7, 0));
    TestInput::DoubleClick(h, TPoint{xBeta, 5});
    EXPECT_EQ(e->GetSelText(), u"beta");
    // The clock is advanced so that the next press is not read as part of a double click.
    Clock::Advance(1000);
    const int x0 = GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 0, 0));
    const int x5 = GET_X_LPARAM(SendMessage(h, EM_POSFROMCHAR, 5, 0));
    TestInput::Drag(h, TPoint{x0, 5}, TPoint{x5, 5});
    EXPECT_EQ(e->GetSelText(), u"alpha");
    Clock::Advance(1000);
    TestInput::Click(h, TPoint{x0, 5});
    EXPECT_EQ(e->GetSelLength(), 0);
    EXPECT_EQ(e->GetSelStart(), 0);
}

TEST_F(EditTest, SelectionPaintsInHighlightOnlyWithFocus) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"MMMM");
    e->SetBorderStyle(bsNone);
    e->SetFocus();
    const HWND h = e->GetHandle();
    SendMessage(h, EM_SETSEL, 0, -1);
    Pump();
    const auto highlight = ColorToPixel(clHighlight);
    // Counts the highlight-coloured pixels on row 8 for x from 1 to 9, where the first "M" is
    // drawn.
    auto countHighlight = [&] {
        int n = 0;
        for (int x = 1; x < 10; ++x)
            if (RenderedPixel(e->GetHandle(), x, 8) == highlight) ++n;
        return n;
    };
    EXPECT_GT(countHighlight(), 0);
    // The selection is hidden without the focus until SetHideSelection(false) shows it again.
    SetFocus(form->GetHandle());
    Pump();
    EXPECT_EQ(countHighlight(), 0);
    e->SetHideSelection(false);
    Pump();
    EXPECT_GT(countHighlight(), 0);
}

TEST_F(EditTest, MultiLineEditIsSilentOnSetTextAndFindsItsCaret) {
    CellEditor* e = Make<CellEditor>(10, 10, 120, 20);
    e->SetBorderStyle(bsNone);
    e->SetFocus();
    const HWND h = e->GetHandle();
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    // This differs from the single-line edit: in this multi-line editor WM_SETTEXT fires no
    // OnChange, but a typed character does.
    SetWindowText(h, u"cell text");
    EXPECT_EQ(changes, 0);
    SendMessage(h, EM_SETSEL, 0x7FFFFFFF, -1);
    TestInput::TypeText(u"!");
    EXPECT_EQ(changes, 1);
    // The caret index by GetCaretPos and EM_CHARFROMPOS, at the end and inside.
    auto caretIndex = [&] {
        TPoint p;
        GetCaretPos(p);
        return LOWORD(static_cast<std::uintptr_t>(SendMessage(h, EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y))));
    };
    // "cell text!" has 10 characters, so the caret is at 10, and two Lefts bring it to 8.
    EXPECT_EQ(caretIndex(), 10);
    TestInput::KeyPress(VK_LEFT);
    TestInput::KeyPress(VK_LEFT);
    EXPECT_EQ(caretIndex(), 8);
    // The cell's formatting rectangle, then the caret scrolled into view by 0x431.
    const TRect r = Rect(4, 2, 60, 20);
    SendMessage(h, EM_SETRECTNP, 0, PtrToLParam(&r));
    SendMessage(h, WM_USER + 49, 0, 0);
    TPoint p;
    GetCaretPos(p);
    EXPECT_GE(p.X, 4);
    EXPECT_LT(p.X, 60);
    // The caret must come inside the new rectangle horizontally and on its top row.
    EXPECT_EQ(p.Y, 2);
}

// A single line of 3,000,000 characters, wider than pango can measure in
// one layout: after End the box shows the caret and the text's end beside
// it, in every alignment, left to right and holding right-to-left words;
// selected whole, it shows the highlight across the box.
TEST_F(EditTest, AHugeLineShowsItsEndAndTheCaretAfterEnd) {
    const WideString xs(3000000, u'x');
    struct Case {
        const char* name;
        DWORD style;
        int height;
        bool bold;
        WideString text;
    };
    // Negative heights are character heights in pixels. Each case mixes an alignment with a font
    // size, and two of the cases add a right-to-left word.
    const Case cases[] = {
        {"left, 8 pt", 0, -11, false, xs + u" THE END"},
        {"right, 16 pt bold", ES_RIGHT, -21, true, xs + u" THE END"},
        {"centred, a Hebrew word", ES_CENTER, -21, true, u"\u05E9\u05DC\u05D5\u05DD " + xs + u" THE END"},
        {"left, an Arabic word", 0, -11, false, xs + u" \u0645\u0631\u062D\u0628\u0627 x THE END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new editor, because Extra is read when the window is created. It is
        // deleted at the end of the loop.
        auto* e = new CellEditor(form.get());
        e->Extra = ES_MULTILINE | c.style;
        e->SetParent(form.get());
        e->SetBorderStyle(bsNone);
        e->GetFont()->SetHeight(c.height);
        if (c.bold) e->GetFont()->SetStyle(TFontStyles() << fsBold);
        e->SetBounds(10, 10, 300, 30);
        e->SetText(c.text);
        e->SetFocus();
        Pump();
        const HWND h = e->GetHandle();
        TestInput::KeyPress(VK_END);
        Pump();
        // End puts the caret at the text's length, for example 3,000,008 in the first case.
        EXPECT_EQ(e->GetSelStart(), static_cast<int>(c.text.size()));
        TPoint caret;
        ASSERT_TRUE(GetCaretPos(caret));
        TRect r;
        SendMessage(h, EM_GETRECT, 0, PtrToLParam(&r));
        EXPECT_GT(caret.X, r.Left);
        EXPECT_LT(caret.X, r.Right);
        // The caret: inverted pixels in its column.
        int caretInk = 0;
        // Counts pure black pixels in the caret's column over 10 rows from its top.
        for (int y = caret.Y; y < caret.Y + 10; ++y) caretInk += RenderedPixel(h, caret.X, y) == 0x000000u;
        EXPECT_GT(caretInk, 3);
        // " THE END" left of it: letters, with white between them.
        const int tail = c.height < -15 ? 90 : 45;
        int ink = 0, white = 0;
        for (int x = std::max(r.Left, caret.X - tail); x < caret.X - 1; ++x)
            for (int y = caret.Y + 2; y < caret.Y + 14; ++y)
                (RenderedPixel(h, x, y) == 0xFFFFFFu ? white : ink)++;
        // Needing both ink and white rules out a blank area and a solid block.
        EXPECT_GT(ink, 20);
        EXPECT_GT(white, 20);
        // Shift+Home selects the whole line: the box fills with the highlight
        // from the text's start to its right edge.
        TestInput::KeyPress(VK_HOME, ssShift);
        Pump();
        EXPECT_EQ(e->GetSelLength(), static_cast<int>(c.text.size()));
        const auto highlight = ColorToPixel(clHighlight);
        int lit = 0;
        for (int x = r.Left + 60; x < r.Right - 1; x += 10)
            lit += RenderedPixel(h, x, r.Top + 1) == highlight;
        // The expected count is the number of samples taken, so every sample must be highlighted.
        // If r spans 0..300, x runs 60, 70, …, 290, which is 24 samples, and (299-60+9)/10 = 24.
        EXPECT_EQ(lit, (r.Right - 1 - (r.Left + 60) + 9) / 10);
        delete e;
    }
}

TEST_F(EditTest, TextIsClippedToTheFormattingRectangle) {
    CellEditor* e = Make<CellEditor>(10, 10, 120, 20, u"WWWWWWWWWWWWWWWWWWWW");
    e->SetBorderStyle(bsNone);
    const HWND h = e->GetHandle();
    // The rectangle spans 10..40, while twenty W's run well past 40. Ink must appear inside the
    // rectangle and nowhere in 0..10 or 40..120.
    const TRect r = Rect(10, 0, 40, 20);
    SendMessage(h, EM_SETRECT, 0, PtrToLParam(&r));
    Pump();
    auto inkIn = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < 20; ++y)
                if (RenderedPixel(h, x, y) != 0xFFFFFFu) ++n;
        return n;
    };
    EXPECT_GT(inkIn(10, 40), 0);
    EXPECT_EQ(inkIn(0, 10), 0);
    EXPECT_EQ(inkIn(40, 120), 0);
}

TEST_F(EditTest, BadArgumentsAreClampedOrRefused) {
    TEdit* e = Make<TEdit>(10, 10, 200, 24, u"abc");
    const HWND h = e->GetHandle();
    EXPECT_EQ(SendMessage(h, EM_LINEINDEX, 5, 0), -1);
    EXPECT_EQ(SendMessage(h, EM_LINEFROMCHAR, 999, 0), 0);
    EXPECT_EQ(SendMessage(h, EM_GETLINE, 3, 0), 0);
    SendMessage(h, EM_REPLACESEL, 0, 0);  // no text
    EXPECT_EQ(e->GetText(), u"abc");
    // A null text clears the edit, so the following WM_GETTEXT copies no characters.
    SendMessage(h, WM_SETTEXT, 0, 0);
    EXPECT_EQ(e->GetText(), u"");
    char16_t buf[4] = {};
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, 4, PtrToLParam(buf)), 0);
}

TEST_F(EditTest, AnyTextIsTakenAndPainted) {
    // Lone surrogates, a pair, control characters and a long run.
    WideString odd = u"a";
    odd += static_cast<char16_t>(0xD800);
    odd += u'b';
    odd += static_cast<char16_t>(0xDC00);
    // The units are a, D800, b, DC00, c, a surrogate pair (two units), 0x01, 0x7F and a tab,
    // followed by 5000 W's.
    odd += u"c\U0001F600\x01\x7F\t";
    odd += WideString(5000, u'W');
    TEdit* e = Make<TEdit>(10, 10, 100, 24, odd);
    EXPECT_EQ(e->GetText(), odd);
    SendMessage(e->GetHandle(), EM_SETSEL, 0, 0);
    for (int i = 0; i < 3; ++i) TestInput::KeyPress(VK_RIGHT);
    // After a, D800 and b, the caret is at 3. The next three steps pass DC00, c and the two-unit
    // pair, reaching 7.
    EXPECT_EQ(e->GetSelStart(), 3);  // lone surrogates are characters of their own
    for (int i = 0; i < 3; ++i) TestInput::KeyPress(VK_RIGHT);
    EXPECT_EQ(e->GetSelStart(), 7);  // a pair is one
    TestInput::KeyPress(VK_END, ssShift);
    TestInput::KeyPress(VK_BACK);
    TestInput::KeyPress(VK_HOME);
    TestInput::KeyPress(VK_DELETE);
    Pump();
    // Shift+End with Backspace keeps the first 7 units, and Home with Delete removes "a", leaving
    // units 1 to 6.
    EXPECT_EQ(e->GetText(), odd.substr(1, 6));
    // A point far left of and below the box still gives index 0.
    const LRESULT r = SendMessage(e->GetHandle(), EM_CHARFROMPOS, 0, MAKELPARAM(-500, 30000));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(r)), 0);
}

}  // namespace
}  // namespace kiv::test
