// TKivRichEdit on a form as a keyboard user meets it: scroll bars that come
// and go with the content and a view that follows the caret both ways,
// format changes undone by Ctrl+Z before the typing, characters beyond the
// basic plane kept whole by the caret, deletion and the saved RTF, Tab
// leaving the control, the popup menu from the keyboard at the caret and
// the caret after a file is loaded.
#include <functional>
#include <string>
#include <vector>

#include "../platform/controls/EditTestUtil.h"
#include "content/KivRichEdit.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/FileDialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBar.h"

namespace kiv::test {
namespace {

// Fixture for keyboard and scrolling checks on a rich edit placed on the base's form. Dialog and
// popup-menu handlers are cleared after each check.
class KivRichEditKeyboardTest : public EditTestBase {
protected:
    void TearDown() override {
        DialogService::Reset();
        PopupMenuService::Reset();
        EditTestBase::TearDown();
    }
    // The width and height can be chosen so that a few lines or words overflow the view. The
    // control starts empty.
    TKivRichEdit* MakeRich(int w = 300, int h = 120) { return Make<TKivRichEdit>(10, 10, w, h); }
    // Saves the content through Lines into memory and returns the bytes as a string. The checks
    // can then search the RTF for control words.
    static std::string SaveOf(TKivRichEdit* r) {
        TMemoryStream s;
        r->GetLines()->SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
    }
    // GetCaretPos gives the caret in client coordinates, the same space as GetCharPos.
    static TPoint CaretPos() {
        TPoint p;
        GetCaretPos(p);
        return p;
    }
    static TPoint CharPos(TKivRichEdit* r, int cp) { return r->GetCharPos(cp); }
    static int ClientWidth(TKivRichEdit* r) {
        TRect c;
        GetClientRect(r->GetHandle(), c);
        return c.Width();
    }
    // True only when the bar's parts can be read and the thumb has a size, which means the bar can
    // actually be dragged.
    static bool HasThumb(TKivRichEdit* r, int bar) {
        TScrollBarParts parts;
        return GetScrollBarParts(r->GetHandle(), bar, parts) && !parts.Thumb.IsEmpty();
    }
    // n paragraphs, each ended by CRLF, so n lines under any wrap setting.
    static WideString Lines(int n) {
        WideString s;
        for (int i = 0; i < n; ++i) s += u"paragraph " + IntToStr(i) + u"\r\n";
        return s;
    }
    // n copies of "word " with no line break: 80 of them make one 400-character line.
    static WideString Words(int n) {
        WideString s;
        for (int i = 0; i < n; ++i) s += u"word ";
        return s;
    }
};

// ---- Scroll bars ----

TEST_F(KivRichEditKeyboardTest, BarsShowWhileTheContentNeedsThem) {
    struct Case {
        const char* name;
        TScrollStyle bars;
        bool wrap, hide;
        WideString text;
        bool vertical, horizontal;
    };
    // hide false keeps the vertical bar shown, even for one short line. With wrap on, the 80-word
    // line wraps into many lines, so it needs the vertical bar and no horizontal one. With wrap
    // off, the same line needs the horizontal bar only.
    const Case cases[] = {
        {"vertical, 2000 paragraphs", ssVertical, true, true, Lines(2000), true, false},
        {"vertical, one line", ssVertical, true, true, u"short", false, false},
        {"vertical, kept disabled", ssVertical, true, false, u"short", true, false},
        {"both without wrap, a long line", ssBoth, false, true, Words(80), false, true},
        {"both without wrap, a short line", ssBoth, false, true, u"ab", false, false},
        {"both without wrap, tall and wide", ssBoth, false, true, Lines(30) + Words(80), true, true},
        {"both with wrap: the long line wraps", ssBoth, true, true, Words(80), true, false},
    };
    for (const Case& c : cases) {
        // 89 pixels of height holds a few lines, so 30 or 2000 paragraphs overflow it while one
        // line does not.
        TKivRichEdit* r = MakeRich(300, 89);
        r->SetScrollBars(c.bars);
        r->SetWordWrap(c.wrap);
        r->SetHideScrollBars(c.hide);
        r->SetText(c.text);
        Pump();
        const HWND h = r->GetHandle();
        EXPECT_EQ(IsScrollBarVisible(h, SB_VERT), c.vertical) << c.name;
        EXPECT_EQ(IsScrollBarVisible(h, SB_HORZ), c.horizontal) << c.name;
        // A shown bar that hides when not needed must have a range taller than the 89-pixel view
        // and a draggable thumb.
        if (c.vertical && c.hide) {
            int lo = 0, hi = 0;
            GetScrollRange(h, SB_VERT, lo, hi);
            EXPECT_GT(hi, 89) << c.name << ": the range is the text's height";
            EXPECT_TRUE(HasThumb(r, SB_VERT)) << c.name;
        }
        if (c.horizontal) {
            EXPECT_TRUE(HasThumb(r, SB_HORZ)) << c.name;
        }
        // The content goes, and the bars with it (a kept bar stays).
        r->SetText(u"");
        Pump();
        // Once the text is emptied, a bar that hides goes away, while a kept bar stays. No row
        // keeps a horizontal bar.
        EXPECT_EQ(IsScrollBarVisible(h, SB_VERT), !c.hide) << c.name << ", emptied";
        EXPECT_FALSE(IsScrollBarVisible(h, SB_HORZ)) << c.name << ", emptied";
        delete r;
    }
}

TEST_F(KivRichEditKeyboardTest, TypedLinesBringTheVerticalBarBackAfterItWent) {
    TKivRichEdit* r = MakeRich(300, 89);
    r->SetScrollBars(ssVertical);
    r->SetFocus();
    const HWND h = r->GetHandle();
    // The second round checks that the bar comes back after the emptied text took it away in the
    // first round.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(IsScrollBarVisible(h, SB_VERT)) << "round " << round;
        // 12 typed lines overflow the 89-pixel height, so the bar must appear and the view must
        // scroll down to the caret.
        for (int i = 0; i < 12; ++i) TestInput::TypeText(u"line\r");
        EXPECT_TRUE(IsScrollBarVisible(h, SB_VERT)) << "round " << round;
        EXPECT_GT(GetScrollPos(h, SB_VERT), 0) << "the view follows the caret down";
        // Ctrl+A and Delete empty the control, so the next round starts without a bar.
        TestInput::KeyPress('A', ssCtrl);
        TestInput::KeyPress(VK_DELETE);
    }
    EXPECT_FALSE(IsScrollBarVisible(h, SB_VERT));
}

TEST_F(KivRichEditKeyboardTest, WithoutWrapTheViewFollowsTheCaretSideways) {
    TKivRichEdit* r = MakeRich(200, 70);
    r->SetScrollBars(ssBoth);
    r->SetWordWrap(false);
    r->SetFocus();
    const HWND h = r->GetHandle();
    TestInput::TypeText(u"short");
    EXPECT_FALSE(IsScrollBarVisible(h, SB_HORZ)) << "no bar while the text fits";
    TestInput::TypeText(u" and a line typed well past the right edge of the view");
    ASSERT_TRUE(IsScrollBarVisible(h, SB_HORZ));
    EXPECT_TRUE(HasThumb(r, SB_HORZ));
    EXPECT_FALSE(IsScrollBarVisible(h, SB_VERT)) << "one line fits the height";
    const int width = ClientWidth(r);
    EXPECT_GE(CaretPos().X, 0);
    // After typing past the right edge, the caret must still be inside the client width, so the
    // view has scrolled sideways.
    EXPECT_LT(CaretPos().X, width) << "the caret is followed";
    EXPECT_GT(GetScrollPos(h, SB_HORZ), 0);
    TPoint scroll;
    // EM_GETSCROLLPOS fills a point with the view's scroll offset. Its X must match the horizontal
    // bar's position.
    SendMessage(h, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
    EXPECT_EQ(scroll.X, GetScrollPos(h, SB_HORZ));
    // The character at the caret and the caret itself share one X, so text and caret scrolled by
    // the same amount.
    EXPECT_EQ(CharPos(r, r->GetSelStart()).X, CaretPos().X) << "text and caret scroll together";

    TestInput::KeyPress(VK_HOME);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);
    EXPECT_LT(CaretPos().X, 20);
    // The bar's arrows scroll the view.
    ASSERT_TRUE(TestInput::ClickScrollBar(h, SB_HORZ, SB_LINEDOWN));
    const int after = GetScrollPos(h, SB_HORZ);
    EXPECT_GT(after, 0);
    ASSERT_TRUE(TestInput::ClickScrollBar(h, SB_HORZ, SB_LINEUP));
    EXPECT_LT(GetScrollPos(h, SB_HORZ), after);
    // A click lands on the character shown under it.
    TestInput::KeyPress(VK_END);
    const int end = r->GetSelStart();
    const TPoint last = CharPos(r, end - 1);
    // Clicks just right of the last character's left edge, in the scrolled view. The hit test must
    // count the scroll and land before that character.
    TestInput::Click(h, TPoint{last.X + 1, last.Y + 4});
    EXPECT_EQ(r->GetSelStart(), end - 1);
}

// ---- Undo of formats ----

TEST_F(KivRichEditKeyboardTest, AFormatChangeIsUndoneBeforeTheTyping) {
    struct Case {
        const char* name;
        std::function<void(TKivRichEdit*)> apply;
        std::function<bool(TKivRichEdit*)> applied;  // on the selected "gamma"
    };
    // Sets a popup chooser that returns the item with the given tag. A right click then clicks
    // that item instead of leaving the menu open.
    auto chooseItem = [](int tag) {
        PopupMenuService::SetChooser([tag](TPopupMenu* menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < menu->GetItems()->GetCount(); ++i)
                if (TMenuItem* item = menu->GetItems()->GetItems(i); !item->IsLine() && item->GetTag() == tag)
                    return item;
            return nullptr;
        });
    };
    // Every way of formatting here, whether through attributes, the paragraph or the popup menu,
    // must form its own undo step on top of the typing.
    const Case cases[] = {
        {"bold", [](TKivRichEdit* r) { r->GetSelAttributes()->SetStyle(fsBold); },
         [](TKivRichEdit* r) { return (r->GetSelAttributes()->GetStyle() & fsBold) != 0; }},
        {"colour", [](TKivRichEdit* r) { r->GetSelAttributes()->SetColor(clRed); },
         [](TKivRichEdit* r) { return r->GetSelAttributes()->GetColor() == clRed; }},
        {"superscript from the popup menu",
         [&](TKivRichEdit* r) {
             chooseItem(6);
             TestInput::Click(r->GetHandle(), TPoint{10, 8}, mbRight);
         },
         [](TKivRichEdit* r) {
             return r->GetSelAttributes()->GetSubscriptStyle() == TSubscriptStyle::ssSuperscript;
         }},
        {"subscript from the popup menu",
         [&](TKivRichEdit* r) {
             chooseItem(7);
             TestInput::Click(r->GetHandle(), TPoint{10, 8}, mbRight);
         },
         [](TKivRichEdit* r) {
             return r->GetSelAttributes()->GetSubscriptStyle() == TSubscriptStyle::ssSubscript;
         }},
        {"paragraph alignment", [](TKivRichEdit* r) { r->GetParagraph()->SetAlignment(paCenter); },
         [](TKivRichEdit* r) { return r->GetParagraph()->GetAlignment() == paCenter; }},
    };
    for (const Case& c : cases) {
        TKivRichEdit* r = MakeRich();
        TestInput::TypeText(u"alpha beta gamma");
        // Ctrl+Shift+Left selects the last word, "gamma" at 11..16.
        TestInput::KeyPress(VK_LEFT, ssShift | ssCtrl);
        ASSERT_EQ(r->GetSelText(), u"gamma") << c.name;
        c.apply(r);
        // The chooser must not stay active for the checks that follow.
        PopupMenuService::Reset();
        ASSERT_TRUE(c.applied(r)) << c.name;
        // A format change reports no known undo name. Undo must still be enabled in the menu.
        EXPECT_EQ(r->GetUndoName(), unUnknown) << c.name;
        r->GetRichPopupMenu()->Init();
        EXPECT_TRUE(r->GetRichPopupMenu()->GetItems()->GetItems(0)->GetEnabled()) << c.name << ": Undo";

        // The first Ctrl+Z takes back only the format. The second takes back all the typing at
        // once, which shows the typing forms a single step.
        TestInput::KeyPress('Z', ssCtrl);
        EXPECT_EQ(r->GetText(), u"alpha beta gamma") << c.name << ": the text stays";
        // The selection is set again to "gamma" before each read, because undo and redo may move
        // it.
        r->SetSelection(11, 16, false);
        EXPECT_FALSE(c.applied(r)) << c.name << ": the format went";
        TestInput::KeyPress('Z', ssCtrl);
        EXPECT_EQ(r->GetText(), u"") << c.name << ": then the typing";
        // Two Ctrl+Y presses redo the typing and then the format, in that order.
        TestInput::KeyPress('Y', ssCtrl);
        TestInput::KeyPress('Y', ssCtrl);
        EXPECT_EQ(r->GetText(), u"alpha beta gamma") << c.name;
        r->SetSelection(11, 16, false);
        EXPECT_TRUE(c.applied(r)) << c.name << ": redone";
        delete r;
    }
}

// ---- Characters beyond the basic plane ----

TEST_F(KivRichEditKeyboardTest, SurrogatePairsStayWhole) {
    const WideString face = u"\U0001F600";  // one character, two UTF-16 units
    const WideString text = u"a" + face + u"b";
    struct Case {
        const char* name;
        int caret;               // where the keys start
        std::vector<Word> keys;  // pressed in order, each with shift
        TShiftState shift;
        WideString typed;  // typed after the keys
        WideString expected;
        int selStart, selLength;
    };
    // The text is "a", the pair at 1..2, and "b" at 3, 4 units in all. No key may leave the caret
    // at 2: Left from 4 goes to 3 and then to 1, and Right from 1 goes to 3. Backspace at 3 or
    // Delete at 1 removes both halves and leaves "ab" with the caret at 1. Shift with an arrow
    // selects the pair as length 2. A caret set at 2 moves to 1.
    const Case cases[] = {
        {"Left from the end steps over the pair", 4, {VK_LEFT, VK_LEFT}, 0, u"", text, 1, 0},
        {"Right from before it steps over it", 1, {VK_RIGHT}, 0, u"", text, 3, 0},
        {"typing after one Left goes before the pair", 3, {VK_LEFT}, 0, u"x", u"ax" + face + u"b", 2, 0},
        {"Backspace after it removes it whole", 3, {VK_BACK}, 0, u"", u"ab", 1, 0},
        {"Delete before it removes it whole", 1, {VK_DELETE}, 0, u"", u"ab", 1, 0},
        {"Shift+Right selects it whole", 1, {VK_RIGHT}, ssShift, u"", text, 1, 2},
        {"Shift+Left selects it whole", 3, {VK_LEFT}, ssShift, u"", text, 1, 2},
        {"a selection into its middle takes it whole", 2, {}, 0, u"", text, 1, 0},
    };
    for (const Case& c : cases) {
        TKivRichEdit* r = MakeRich();
        TestInput::TypeText(text);
        // The pair is typed as two WM_CHARs, and the control must join them into one character.
        ASSERT_EQ(r->GetText(), text) << c.name << ": typed as two WM_CHARs";
        r->SetSelection(c.caret, c.caret, false);
        for (Word key : c.keys) TestInput::KeyPress(key, c.shift);
        TestInput::TypeText(c.typed);
        EXPECT_EQ(r->GetText(), c.expected) << c.name;
        EXPECT_EQ(r->GetSelStart(), c.selStart) << c.name;
        EXPECT_EQ(r->GetSelLength(), c.selLength) << c.name;
        const std::string rtf = SaveOf(r);
        const bool kept = c.expected.find(face) != WideString::npos;
        EXPECT_EQ(rtf.find("\\u-10179?\\u-8704?") != std::string::npos, kept) << c.name << "\n" << rtf;
        size_t halves = 0;
        // Counting every first half, so a half saved on its own, outside the pair, would also be
        // caught.
        for (size_t at = rtf.find("\\u-10179?"); at != std::string::npos; at = rtf.find("\\u-10179?", at + 1))
            ++halves;
        EXPECT_EQ(halves, kept ? 1u : 0u) << c.name << ": no lone half";
        delete r;
    }
}

TEST_F(KivRichEditKeyboardTest, ALoneHalfIsNeitherTypedNorSaved) {
    TKivRichEdit* r = MakeRich();
    // The first half of a pair and then an ordinary character: the half goes.
    SystemInput::Char(0xD83D);
    TestInput::TypeText(u"z");
    SystemInput::Char(0xDE00);  // a second half on its own
    Pump();
    EXPECT_EQ(r->GetText(), u"z");
    // A text that holds one anyway is saved with U+FFFD in its place.
    r->SetText(WideString(u"x") + char16_t(0xD83D) + u"y");
    const std::string rtf = SaveOf(r);
    EXPECT_EQ(rtf.find("\\u-10179?"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("x\\u-3?y"), std::string::npos) << rtf;
}

// ---- Keys of an edit control ----

TEST_F(KivRichEditKeyboardTest, TabMovesTheFocusUnlessWantTabs) {
    TKivRichEdit* r = MakeRich();
    // A second control on the form gives Tab somewhere to go.
    auto* next = new TEdit(form.get());
    next->SetParent(form.get());
    next->SetBounds(10, 200, 100, 24);
    r->SetFocus();
    Pump();
    TestInput::TypeText(u"ab");
    // By default Tab moves the focus and types nothing.
    TestInput::KeyPress(VK_TAB);
    EXPECT_EQ(GetFocus(), next->GetHandle()) << "Tab moves on";
    EXPECT_EQ(r->GetText(), u"ab");
    TestInput::KeyPress(VK_TAB, ssShift);
    EXPECT_EQ(GetFocus(), r->GetHandle()) << "Shift+Tab comes back";
    // With WantTabs set, Tab stays in the control and types a tab at the caret, after "ab".
    r->SetWantTabs(true);
    TestInput::KeyPress(VK_TAB);
    EXPECT_EQ(GetFocus(), r->GetHandle());
    EXPECT_EQ(r->GetText(), u"ab\t") << "a tab typed";
}

TEST_F(KivRichEditKeyboardTest, KeyboardOpensThePopupMenuAtTheCaret) {
    struct Case {
        const char* name;
        Word key;
        TShiftState shift;
    };
    const Case cases[] = {
        {"Shift+F10", VK_F10, ssShift},
        {"the Menu key", VK_APPS, 0},
    };
    for (const Case& c : cases) {
        TKivRichEdit* r = MakeRich();
        TestInput::TypeText(u"one\rtwo");
        bool undoEnabled = false;
        // Reads Undo's state while the menu is up and returns no item, so nothing is clicked. Undo
        // is enabled only if Init ran before showing, since the typing is there to undo.
        PopupMenuService::SetChooser([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
            undoEnabled = menu->GetItems()->GetItems(0)->GetEnabled();
            return nullptr;
        });
        TestInput::KeyPress(c.key, c.shift);
        ASSERT_EQ(PopupMenuService::Records().size(), 1u) << c.name;
        EXPECT_EQ(PopupMenuService::Records()[0].Menu, r->GetRichPopupMenu()) << c.name;
        // From the keyboard the menu opens at the caret, converted to screen coordinates, rather
        // than at a mouse point.
        EXPECT_EQ(PopupMenuService::Records()[0].Point, r->ClientToScreen(CaretPos())) << c.name;
        EXPECT_GT(CaretPos().Y, 5) << c.name << ": on the second line";
        EXPECT_TRUE(undoEnabled) << c.name << ": the menu was brought up to date";
        // The typed CR is read back as CRLF in the text.
        EXPECT_EQ(r->GetText(), u"one\r\ntwo") << c.name;
        PopupMenuService::Reset();
        delete r;
    }
}

TEST_F(KivRichEditKeyboardTest, AfterLoadingAFileTheCaretIsAtTheStart) {
    const WideString file = GetTempDir() + u"kiv-rich-caret.rtf";
    {
        // The file is written by a separate control, so loading it cannot reuse anything still
        // held by r.
        TKivRichEdit* source = MakeRich();
        source->SetText(u"loaded text");
        source->GetLines()->SaveToFile(file);
        delete source;
    }
    TKivRichEdit* r = MakeRich();
    r->SetFocus();
    TestInput::TypeText(u"typed before loading");
    // The typing leaves the caret well to the right. A caret still there after loading would be
    // noticed.
    ASSERT_GT(CaretPos().X, 50);
    DialogService::SetHandler(TCommonDialogKind::Open, [&](TDialogRequest& q) {
        static_cast<TFileDialogData*>(q.Data)->FileName = file;
        return true;
    });
    // Picks the load item, tag 8. The right click below then loads the file named by the Open
    // handler.
    PopupMenuService::SetChooser([](TPopupMenu* menu, TPoint) -> TMenuItem* {
        for (int i = 0; i < menu->GetItems()->GetCount(); ++i)
            if (TMenuItem* item = menu->GetItems()->GetItems(i); !item->IsLine() && item->GetTag() == 8)
                return item;
        return nullptr;
    });
    TestInput::Click(r->GetHandle(), TPoint{20, 8}, mbRight);
    Pump();
    EXPECT_EQ(r->GetText(), u"loaded text");
    EXPECT_EQ(r->GetSelStart(), 0);
    // The caret is drawn at character 0, and the typed ">" goes there, ahead of the loaded text.
    EXPECT_EQ(CaretPos(), CharPos(r, 0)) << "drawn where typing goes";
    TestInput::TypeText(u">");
    EXPECT_EQ(r->GetText(), u">loaded text");
    DeleteFile(file);
}

}  // namespace
}  // namespace kiv::test
