// The platform's rich-edit control driven by messages, keys and the mouse:
// typing with the insertion format, masked format messages, grouped undo
// with names, RTF through WM_SETTEXT and the clipboard, notifications,
// protected text, search, line messages and the scroll range, painting.
#include <algorithm>
#include <string>
#include <vector>

#include "../controls/EditTestUtil.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichRtf.h"
#include "platform/windows/ScrollBar.h"

namespace kiv::test {
namespace {

// Records the notifications reflected back to the control; refuses
// protected changes unless told to allow them.
class RecordingRich : public TRichEditControl {
public:
    explicit RecordingRich(TComponent* AOwner) : TRichEditControl(AOwner) {}
    // Every notification code reflected back, in the order it arrived.
    std::vector<UINT> Codes;
    bool AllowProtected = false;
    // The character ranges carried by each EN_LINK, in order.
    std::vector<CHARRANGE> Links;
    // Notifications come back to the control as CN_NOTIFY and are answered here. Every other
    // message goes to the normal handling.
    void Dispatch(TMessage& m) override {
        if (m.Msg == CN_NOTIFY) {
            const auto* h = LParamToPtr<NMHDR>(m.LParam);
            Codes.push_back(h->code);
            if (h->code == EN_PROTECTED) {
                // A nonzero result refuses the protected change. The notifications test shows the
                // text left as it was when 1 is returned.
                m.Result = AllowProtected ? 0 : 1;
                return;
            }
            if (h->code == EN_LINK) Links.push_back(LParamToPtr<ENLINK>(m.LParam)->chrg);
            m.Result = 0;
            return;
        }
        TRichEditControl::Dispatch(m);
    }
};

class RichEditTest : public EditTestBase {
protected:
    RecordingRich* MakeRich(const WideString& text = u"") {
        RecordingRich* r = Make<RecordingRich>(10, 10, 300, 120, text);
        // Turns on the notifications these tests count: change, selection, protected, link and
        // resize requests.
        SendMessage(
            r->GetHandle(), EM_SETEVENTMASK, 0,
            static_cast<LPARAM>(ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED | ENM_LINK | ENM_REQUESTRESIZE));
        return r;
    }
    static LRESULT Send(TWinControl* c, UINT msg, WPARAM w = 0, LPARAM l = 0) {
        return SendMessage(c->GetHandle(), msg, w, l);
    }
    static void Select(TWinControl* c, int a, int b) {
        CHARRANGE r{a, b};
        Send(c, EM_EXSETSEL, 0, PtrToLParam(&r));
    }
    // Reading with SCF_SELECTION gives the selection's format, with mask bits cleared where the
    // selection's format varies.
    static CHARFORMAT2 SelFormat(TWinControl* c) {
        CHARFORMAT2 f;
        Send(c, EM_GETCHARFORMAT, SCF_SELECTION, PtrToLParam(&f));
        return f;
    }
};

TEST_F(RichEditTest, TypingTakesTheInsertionFormatAndUndoGroups) {
    RecordingRich* r = MakeRich();
    TestInput::TypeText(u"plain ");
    CHARFORMAT2 bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // With an empty selection, this sets the insertion format, so only what is typed next is bold.
    Send(r, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&bold));
    TestInput::TypeText(u"bold");
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"plain bold");
    Select(r, 6, 10);
    EXPECT_EQ(SelFormat(r).dwEffects & CFE_BOLD, CFE_BOLD);
    Select(r, 0, 10);
    EXPECT_EQ(SelFormat(r).dwMask & CFM_BOLD, 0u) << "mixed over the range";

    // Both stretches of typing, before and after the format change, form one undo group named
    // typing. A single EM_UNDO empties the control.
    EXPECT_EQ(Send(r, EM_GETUNDONAME), UID_TYPING);
    Send(r, EM_UNDO);
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"") << "one typing group";
    EXPECT_EQ(Send(r, EM_CANREDO), 1);
    Send(r, EM_REDO);
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"plain bold");
    // With an undo limit of 1 set, the delete that follows is still recorded as the one step to
    // undo.
    Send(r, EM_SETUNDOLIMIT, 1);
    Select(r, 0, 5);
    // The selection 0..5 is "plain", which the Delete key removes.
    TestInput::KeyPress(VK_DELETE);
    EXPECT_EQ(Send(r, EM_GETUNDONAME), UID_DELETE);
    // Enter at the caret splits the text into two paragraphs.
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(r->Document().ParagraphCount(), 2);
}

TEST_F(RichEditTest, SetTextLoadsRtfAndGetTextJoinsWithCrLf) {
    RecordingRich* r = MakeRich();
    // Colour entry 1 is pure red and \cf1 applies it to "red". \par starts the second paragraph,
    // which is bold.
    const std::u16string rtf = u"{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 red\\par\\b bold}";
    SetWindowText(r->GetHandle(), rtf);
    // The document stores one CR between paragraphs, but the window text joins them with CR LF.
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"red\r\nbold");
    Select(r, 0, 3);
    // In a COLORREF, red sits in the low byte.
    EXPECT_EQ(SelFormat(r).crTextColor, 0x0000FFu);
    // Loading through WM_SETTEXT leaves the modified flag clear.
    EXPECT_EQ(Send(r, EM_GETMODIFY), 0);
    EXPECT_EQ(Send(r, EM_GETLINECOUNT), 2);
    EXPECT_EQ(Send(r, EM_LINEINDEX, 1), 4);
    EXPECT_EQ(Send(r, EM_EXLINEFROMCHAR, 0, 5), 1);
}

TEST_F(RichEditTest, ClipboardCarriesRichTextFirst) {
    RecordingRich* r = MakeRich(u"abc");
    Select(r, 0, 3);
    CHARFORMAT2 italic;
    italic.dwMask = CFM_ITALIC;
    italic.dwEffects = CFE_ITALIC;
    Send(r, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&italic));
    Send(r, WM_COPY);
    // A copy puts both the RTF format and plain text on the clipboard.
    EXPECT_TRUE(Clipboard().HasFormat(TRichEditControl::RtfClipboardFormat()));
    EXPECT_EQ(Clipboard().GetAsText(), u"abc");
    Select(r, 3, 3);
    // Pasting takes the RTF first, so the pasted "abc" at 3..6 keeps its italic, as the check
    // below shows.
    Send(r, WM_PASTE);
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"abcabc");
    Select(r, 3, 6);
    EXPECT_TRUE(SelFormat(r).dwEffects & CFE_ITALIC);
    EXPECT_EQ(Send(r, EM_GETUNDONAME), UID_PASTE);
    // Text alone pastes as text.
    Clipboard().Clear();
    // With only text on the clipboard, CR LF pastes as a paragraph break and reads back as CR LF.
    Clipboard().SetAsText(u"x\r\ny");
    Select(r, 0, 0);
    Send(r, WM_PASTE);
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"x\r\nyabcabc");
}

// Rich text from another program names no size for text in its default
// size, which in RTF is 12 points: pasted into the middle of the control's
// own text (Ctrl+V, or streamed over the selection) it keeps that size, and
// the typed text around it keeps the control's.
TEST_F(RichEditTest, PastedRtfWithoutASizeIsTwelvePoints) {
    struct Case {
        const char* name;
        bool stream;  // EM_STREAMIN over the selection, else Ctrl+V
        std::string rtf;
        std::vector<int> pastedTwips;
    };
    // 240 twips is 12 points. Where no size is named, the pasted text gets 240 twips, not the
    // control's own size. \fs40 is 20 points, so X gets 400 twips, and \plain returns Y to 240.
    const Case cases[] = {
        {"paste, no size named",
         false,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain XY}",
         {240, 240}},
        {"paste, \\plain after a size", false, "{\\rtf1\\fs40 X\\plain Y}", {400, 240}},
        {"stream over the selection", true, "{\\rtf1\\pard\\plain XY}", {240, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRich* r = MakeRich();
        // The size the control types in is read from "a". The selection 2..3 is "c", which the
        // paste replaces, giving "abXYd".
        TestInput::TypeText(u"abcd");
        Select(r, 0, 1);
        const int typed = SelFormat(r).yHeight;
        Select(r, 2, 3);
        if (c.stream) {
            struct Source {
                std::string data;
                size_t pos = 0;
            } src{c.rtf};
            EDITSTREAM es;
            es.dwCookie = reinterpret_cast<ULONG_PTR>(&src);
            // Hands out the RTF in pieces of at most cb bytes and moves pos forward. Once the data
            // runs out, it reports 0 bytes.
            es.pfnCallback = [](ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) -> DWORD {
                auto* s = reinterpret_cast<Source*>(cookie);
                const size_t n = std::min(static_cast<size_t>(cb), s->data.size() - s->pos);
                std::copy_n(s->data.data() + s->pos, n, buf);
                s->pos += n;
                *pcb = static_cast<LONG>(n);
                return 0;
            };
            // SFF_SELECTION makes the stream replace the selection instead of the whole text.
            Send(r, EM_STREAMIN, SF_RTF | SFF_SELECTION, PtrToLParam(&es));
        } else {
            Clipboard().Open();
            Clipboard().Clear();
            // The size passed includes the terminating null.
            Clipboard().SetData(TRichEditControl::RtfClipboardFormat(), c.rtf.c_str(), c.rtf.size() + 1);
            Clipboard().Close();
            TestInput::KeyPress('V', ssCtrl);
        }
        ASSERT_EQ(GetWindowText(r->GetHandle()), u"abXYd");
        for (int i = 0; i < 2; ++i) {
            Select(r, 2 + i, 3 + i);
            EXPECT_EQ(SelFormat(r).yHeight, c.pastedTwips[static_cast<size_t>(i)]) << "pasted " << i;
        }
        // These positions are "a", "b" and "d", the typed text on either side of the paste.
        const int around[] = {0, 1, 4};
        for (int cp : around) {
            Select(r, cp, cp + 1);
            EXPECT_EQ(SelFormat(r).yHeight, typed) << "typed text at " << cp;
        }
        // Each case makes its own control and deletes it before the next case starts.
        delete r;
    }
}

TEST_F(RichEditTest, NotificationsAndProtectedText) {
    RecordingRich* r = MakeRich(u"free locked");
    // Codes from creation are cleared, so only those raised by what follows are checked.
    r->Codes.clear();
    // In "free locked" the range 5..11 is "locked".
    Select(r, 5, 11);
    EXPECT_NE(std::find(r->Codes.begin(), r->Codes.end(), EN_SELCHANGE), r->Codes.end());
    CHARFORMAT2 prot;
    prot.dwMask = CFM_PROTECTED;
    prot.dwEffects = CFE_PROTECTED;
    Send(r, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&prot));
    // The caret at 6 is inside the protected word, so typing raises EN_PROTECTED, and the recorder
    // refuses it.
    Select(r, 6, 6);
    TestInput::TypeText(u"X");
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"free locked") << "refused by the parent";
    EXPECT_NE(std::find(r->Codes.begin(), r->Codes.end(), EN_PROTECTED), r->Codes.end());
    r->AllowProtected = true;
    TestInput::TypeText(u"X");
    // Once allowed, the "X" goes in at 6.
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"free lXocked");
    int changes = 0;
    // One character typed gives one OnChange call and sets the modified flag.
    r->OnChange = [&](TObject*) { ++changes; };
    Select(r, 0, 0);
    TestInput::TypeText(u"a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Send(r, EM_GETMODIFY), 1);
}

TEST_F(RichEditTest, LinksNotifyTheParent) {
    RecordingRich* r = MakeRich();
    // The field's visible result is "here". It follows "go ", which is 3 units, so it spans 3..7.
    SetWindowText(r->GetHandle(), u"{\\rtf1 go {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt here}} now}");
    TPoint p;
    // Here the point's address goes in wParam and the character position in lParam. Clicking a few
    // pixels inside character 4 lands on the link.
    Send(r, EM_POSFROMCHAR, static_cast<WPARAM>(PtrToLParam(&p)), 4);
    TestInput::Click(r->GetHandle(), TPoint{p.X + 3, p.Y + 4});
    ASSERT_FALSE(r->Links.empty());
    EXPECT_EQ(r->Links.back().cpMin, 3);
    EXPECT_EQ(r->Links.back().cpMax, 7);
}

TEST_F(RichEditTest, AddressesShowAsLinksWithoutBeingStored) {
    RecordingRich* r = MakeRich(u"see http://example.com/a. now");
    Send(r, EM_AUTOURLDETECT, 1);
    Select(r, 5, 10);
    EXPECT_FALSE(SelFormat(r).dwEffects & CFE_LINK) << "display only";
    TPoint p;
    Send(r, EM_POSFROMCHAR, static_cast<WPARAM>(PtrToLParam(&p)), 8);
    TestInput::Click(r->GetHandle(), TPoint{p.X + 2, p.Y + 4});
    ASSERT_FALSE(r->Links.empty());
    // The detected address starts after "see " at 4. The full stop after it is left out, so the
    // link ends at 24.
    EXPECT_EQ(r->Links.back().cpMin, 4);
    EXPECT_EQ(r->Links.back().cpMax, 24) << "the full stop stays out";
    struct Case {
        const char* name;
        std::u16string text;
        size_t count;
    };
    const Case cases[] = {
        {"none", u"plain words", 0},
        {"www", u"go to www.kiv.cn today", 1},
        {"mail and web", u"mailto:a@b.c or https://x.y/z", 2},
        {"inside a word is not one", u"xhttp://a.b", 0},
    };
    // FindUrls counts the addresses in the text. A scheme glued to the end of a word does not
    // start one.
    for (const auto& c : cases) EXPECT_EQ(FindUrls(c.text).size(), c.count) << c.name;
}

TEST_F(RichEditTest, SaveClipboardAsksTheParentAtTheEnd) {
    RecordingRich* r = MakeRich(u"copy me");
    Select(r, 0, 4);
    Send(r, WM_COPY);
    r->Codes.clear();
    // Destroying the control after its own copy raises EN_SAVECLIPBOARD. The recorder answers 0,
    // and the clipboard keeps "copy".
    r->Perform(WM_DESTROY, 0, 0);
    EXPECT_NE(std::find(r->Codes.begin(), r->Codes.end(), EN_SAVECLIPBOARD), r->Codes.end());
    EXPECT_EQ(Clipboard().GetAsText(), u"copy") << "kept when the parent says so";
}

TEST_F(RichEditTest, FindTextEx) {
    RecordingRich* r = MakeRich(u"Cat cat concat CAT");
    struct Case {
        const char* name;
        WPARAM flags;
        CHARRANGE range;
        const char16_t* text;
        LRESULT expected;
    };
    // The text's positions are C0 a1 t2, c4 a5 t6, con c8-n10 with "cat" at 11, and C15 A16 T17. A
    // bound of 5..12 cannot hold the match at 11, which ends at 14. Searching up from 14 finds 11.
    // Searching up from 3 with no bound finds 0. Searching up from 10 but not below 5 finds
    // nothing.
    const Case cases[] = {
        {"down, any case", FT_DOWN, {1, -1}, u"cat", 4},
        {"down, match case", FT_DOWN | FT_MATCHCASE, {5, -1}, u"CAT", 15},
        {"down, whole word skips concat", FT_DOWN | FT_WHOLEWORD, {5, -1}, u"cat", 15},
        {"down, bounded", FT_DOWN, {5, 12}, u"cat", -1},
        {"up from cpMin", 0, {14, -1}, u"cat", 11},
        {"up, cpMax above cpMin sets no bound", 0, {3, 10}, u"cat", 0},
        {"up, bounded below", 0, {10, 5}, u"cat", -1},
        {"empty text", FT_DOWN, {0, -1}, u"", -1},
    };
    for (const auto& c : cases) {
        FINDTEXTEXW ft;
        ft.chrg = c.range;
        ft.lpstrText = c.text;
        EXPECT_EQ(Send(r, EM_FINDTEXTEX, c.flags, PtrToLParam(&ft)), c.expected) << c.name;
        if (c.expected >= 0) {
            // chrgText is filled with the found range, 3 units long.
            EXPECT_EQ(ft.chrgText.cpMax - ft.chrgText.cpMin, 3) << c.name;
        }
    }
    // Moving right from 4 stops at 7, the space after "cat". Position 3 is a space, so it counts
    // as a delimiter. Moving a word left from 6 lands at 4.
    EXPECT_EQ(Send(r, EM_FINDWORDBREAK, WB_RIGHTBREAK, 4), 7);
    EXPECT_EQ(Send(r, EM_FINDWORDBREAK, WB_ISDELIMITER, 3), 1);
    EXPECT_EQ(Send(r, EM_FINDWORDBREAK, WB_MOVEWORDLEFT, 6), 4);
}

TEST_F(RichEditTest, ScrollRangeIsTheLaidOutHeight) {
    RecordingRich* r = MakeRich();
    SetWindowLong(
        r->GetHandle(), GWL_STYLE,
        GetWindowLong(r->GetHandle(), GWL_STYLE) | WS_VSCROLL | static_cast<LONG>(ES_DISABLENOSCROLL));
    SetWindowText(r->GetHandle(), u"one\rtwo\rthree\rfour");
    int lo = 0, hi = 0;
    GetScrollRange(r->GetHandle(), SB_VERT, lo, hi);
    ASSERT_EQ(Send(r, EM_GETLINECOUNT), 4);
    TPoint last;
    // Position 14 is where "four" starts ("one\r" 4, "two\r" 4, "three\r" 6). The range ends below
    // that line's top, but by less than 40 pixels.
    Send(r, EM_POSFROMCHAR, static_cast<WPARAM>(PtrToLParam(&last)), 14);
    EXPECT_GT(hi, last.Y);
    EXPECT_LT(hi, last.Y + 40);
}

// An in-place editor is hidden by sizing it to nothing: its lines stay as
// they were (laid out a pixel wide, a long paragraph took a line for every
// character, and leaving a cell holding megabytes of text froze).
TEST_F(RichEditTest, SizedToNothingTheTextKeepsItsLines) {
    RecordingRich* r = MakeRich();
    SetWindowLong(r->GetHandle(), GWL_STYLE, GetWindowLong(r->GetHandle(), GWL_STYLE) | WS_VSCROLL);
    SetWindowText(r->GetHandle(),
                  u"a paragraph of words long enough to wrap onto a few lines in the view\rnext");
    const LRESULT lines = Send(r, EM_GETLINECOUNT);
    ASSERT_GT(lines, 2);
    // With a zero size, the layout is not redone, so the line count stays as it was.
    SetWindowPos(r->GetHandle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
    EXPECT_EQ(Send(r, EM_GETLINECOUNT), lines);
    // At 150 pixels wide instead of 300, the same text needs more lines.
    SetWindowPos(r->GetHandle(), nullptr, 10, 10, 150, 120, SWP_SHOWWINDOW | SWP_NOZORDER);
    EXPECT_GT(Send(r, EM_GETLINECOUNT), lines) << "a narrower view wraps again";
}

// With redrawing turned off the view waits: text loaded to be read
// elsewhere (a cell's paint copies the document and lays it out as far as
// the cell shows) is not laid out for the scroll bars; turned on, the view
// catches up, and a scroll asked for meanwhile holds.
TEST_F(RichEditTest, WithRedrawOffTheViewWaitsAndCatchesUp) {
    RecordingRich* r = MakeRich();
    SetWindowLong(r->GetHandle(), GWL_STYLE, GetWindowLong(r->GetHandle(), GWL_STYLE) | WS_VSCROLL);
    std::u16string text;
    for (int i = 0; i < 60; ++i) text += u"line\r";
    int lo = 0, empty = 0, hi = 0;
    // The range read before any text is loaded is the baseline for comparison.
    GetScrollRange(r->GetHandle(), SB_VERT, lo, empty);
    Send(r, WM_SETREDRAW, 0);
    SetWindowText(r->GetHandle(), text);
    GetScrollRange(r->GetHandle(), SB_VERT, lo, hi);
    EXPECT_EQ(hi, empty) << "no layout for the bars while redrawing is off";
    // A page-down asked for while redrawing is off. The scroll position checked at the end shows
    // it was kept.
    Send(r, WM_VSCROLL, SB_PAGEDOWN);
    Send(r, WM_SETREDRAW, 1);
    GetScrollRange(r->GetHandle(), SB_VERT, lo, hi);
    // A second control, loaded with redrawing on, gives the range the first should catch up to.
    RecordingRich* shown = MakeRich();
    SetWindowLong(shown->GetHandle(), GWL_STYLE, GetWindowLong(shown->GetHandle(), GWL_STYLE) | WS_VSCROLL);
    SetWindowText(shown->GetHandle(), text);
    int shownLo = 0, shownHi = 0;
    GetScrollRange(shown->GetHandle(), SB_VERT, shownLo, shownHi);
    EXPECT_GT(hi, 0);
    EXPECT_EQ(hi, shownHi) << "the range of the same text loaded with redrawing on";
    EXPECT_GT(GetScrollPos(r->GetHandle(), SB_VERT), 0) << "the page scrolled down meanwhile";
}

TEST_F(RichEditTest, PaintsTextAndRendersRanges) {
    RecordingRich* r = MakeRich(u"Hello");
    TImageCanvas canvas(300, 120);
    FORMATRANGE fr;
    fr.hdc = &canvas;
    fr.hdcTarget = &canvas;
    // The rectangle is in twips: 4500 by 1800 is 15 times the canvas's 300 by 120.
    fr.rc = TRect{0, 0, 4500, 1800};
    fr.rcPage = fr.rc;
    fr.chrg = CHARRANGE{0, -1};
    // The result is the first character that did not fit, so 5 means all of "Hello" was rendered.
    EXPECT_EQ(Send(r, EM_FORMATRANGE, 1, PtrToLParam(&fr)), 5);
    bool dark = false;
    for (int y = 0; y < 30 && !dark; ++y)
        for (int x = 0; x < 60 && !dark; ++x) dark = GetRValue(canvas.GetPixel(x, y)) < 80;
    EXPECT_TRUE(dark);
    // A null range ends the render.
    Send(r, EM_FORMATRANGE, 0, 0);
}

// What typing takes, asked the way a format bar asks: the selection's format.
struct TypedFormat {
    WideString Face;
    // The height in twips.
    LONG Height;  // twips
    // Only the bold and italic bits are kept here.
    DWORD Effects;
    std::uint32_t Color;
};

// Keeps only bold and italic among the effects, so other effect bits do not affect the comparison.
TypedFormat formatOf(const CHARFORMAT2& f) {
    return TypedFormat{CharFormatFace(f), f.yHeight, f.dwEffects & (CFE_BOLD | CFE_ITALIC), f.crTextColor};
}

// The character format that sets a face, size, colour and boldness.
CHARFORMAT2 charFormat(const TypedFormat& Format) {
    CHARFORMAT2 f;
    f.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE | CFM_FACE;
    f.dwEffects = Format.Effects;
    f.crTextColor = Format.Color;
    f.yHeight = Format.Height;
    SetCharFormatFace(f, Format.Face);
    return f;
}

void expectFormat(const CHARFORMAT2& f, const TypedFormat& expected, const char* what) {
    const TypedFormat got = formatOf(f);
    EXPECT_EQ(got.Face, expected.Face) << what;
    EXPECT_EQ(got.Height, expected.Height) << what;
    EXPECT_EQ(got.Effects, expected.Effects) << what;
    EXPECT_EQ(got.Color, expected.Color) << what;
}

TEST_F(RichEditTest, EnterGoesOnInTheFormatBeingTyped) {
    RecordingRich* r = MakeRich();
    // 320 twips is 16 points, and 0x0000FF is red.
    const TypedFormat expected{u"Arial", 320, CFE_BOLD, 0x0000FF};
    CHARFORMAT2 heading = charFormat(expected);
    Send(r, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&heading));
    // The text mixes Latin and CJK characters, and all of it should take the insertion format.
    TestInput::TypeText(u"Heading 标题");
    TestInput::KeyPress(VK_RETURN);
    expectFormat(SelFormat(r), expected, "at the caret of the new line");
    TestInput::TypeText(u"next line 下一行");
    EXPECT_EQ(GetWindowText(r->GetHandle()), u"Heading 标题\r\nnext line 下一行");
    // "Heading 标题" is 10 units plus one CR, so the second line starts at 11. "next line 下一行" is 13
    // units, so it ends at 24.
    Select(r, 11, 24);
    expectFormat(SelFormat(r), expected, "the typed line");
    // Ctrl+End puts the caret at 24. Two Enters leave an empty paragraph at 25, and the next one
    // starts at 26.
    TestInput::KeyPress(VK_END, ssCtrl);
    TestInput::KeyPress(VK_RETURN);
    TestInput::KeyPress(VK_RETURN);
    // The empty line between is as tall as 16 pt text (21 pixels), not as the old 8 pt mark.
    TPoint empty, after;
    Send(r, EM_POSFROMCHAR, static_cast<WPARAM>(PtrToLParam(&empty)), 25);
    Send(r, EM_POSFROMCHAR, static_cast<WPARAM>(PtrToLParam(&after)), 26);
    EXPECT_GE(after.Y - empty.Y, 21) << "an empty line keeps the typed size";
    // The caret comes back to the empty line: it still types in that format.
    Select(r, 0, 0);
    // Moving away to 0 and back to 25 must not lose the empty line's format.
    Select(r, 25, 25);
    expectFormat(SelFormat(r), expected, "back on the empty line");
}

TEST_F(RichEditTest, EnterInFormattedTextTypesInTheFormatBeforeTheCaret) {
    // Text formatted after it was typed (a cell's text made Arial 10 pt bold
    // red): the paragraph marks keep the format they had.
    struct Case {
        const char* name;
        std::u16string text;
        int formatFrom, formatTo;
        int caret;  // -1: Ctrl+End
    };
    const Case cases[] = {
        {"after the last character", u"cell text", 0, 9, -1},
        {"in the middle, after the formatted part", u"boldplain", 0, 4, 4},
        {"at the end of a paragraph with one after it", u"first\rsecond", 0, 5, 5},
    };
    // 200 twips is 10 points.
    const TypedFormat expected{u"Arial", 200, CFE_BOLD, 0x0000FF};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRich* r = MakeRich();
        SetWindowText(r->GetHandle(), c.text);
        Select(r, c.formatFrom, c.formatTo);
        CHARFORMAT2 f = charFormat(expected);
        Send(r, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&f));
        if (c.caret < 0)
            TestInput::KeyPress(VK_END, ssCtrl);
        else
            Select(r, c.caret, c.caret);
        TestInput::KeyPress(VK_RETURN);
        TestInput::TypeText(u"Q");
        // Where "Q" lands depends on the case, so it is found by searching the text.
        const int typed = static_cast<int>(r->Document().GetText().find(u'Q'));
        Select(r, typed, typed + 1);
        expectFormat(SelFormat(r), expected, "typed after Enter");
    }
}

// The rich edit's and a memo's End on a line wrapped without spaces.
TEST_F(RichEditTest, EndStaysOnALineWrappedWithoutSpaces) {
    RecordingRich* r = MakeRich();
    // At 120 pixels wide, the 40 characters with no spaces wrap into at least three lines.
    r->SetBounds(10, 10, 120, 120);
    SetWindowText(r->GetHandle(),
                  u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    ASSERT_GE(Send(r, EM_GETLINECOUNT), 3);
    // The second line's start is the same position as the end of the first.
    const int secondLine = static_cast<int>(Send(r, EM_LINEINDEX, 1));
    TestInput::KeyPress(VK_HOME, ssCtrl);
    TPoint home;
    GetCaretPos(home);
    // End gives the position where the second line starts, yet the caret is drawn at the end of
    // the first line, at the same height as Home.
    TestInput::KeyPress(VK_END);
    int end = 0;
    EXPECT_EQ(Sel(r, end), secondLine);
    TPoint atEnd;
    GetCaretPos(atEnd);
    EXPECT_EQ(atEnd.Y, home.Y) << "the caret stays on the first line";
    EXPECT_GT(atEnd.X, home.X + 50) << "at its end";
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(Sel(r, end), secondLine) << "End again stays";
    TPoint again;
    GetCaretPos(again);
    EXPECT_EQ(again.Y, home.Y);
    // From there, Shift+Home selects from 0 up to the end of the first line, so End kept the caret
    // on that line.
    TestInput::KeyPress(VK_HOME, ssShift);
    EXPECT_EQ(Sel(r, end), 0);
    EXPECT_EQ(end, secondLine) << "Shift+Home selects the first line";
    TestInput::KeyPress(VK_END);
    TestInput::KeyPress(VK_HOME);
    EXPECT_EQ(Sel(r, end), 0) << "Home from the end goes to the same line's start";
    // Right from the end of the line moves on into the next.
    TestInput::KeyPress(VK_END);
    // Right from the end of the first line moves one position into the next line, which is drawn
    // lower.
    TestInput::KeyPress(VK_RIGHT);
    EXPECT_EQ(Sel(r, end), secondLine + 1);
    TPoint next;
    GetCaretPos(next);
    EXPECT_GT(next.Y, home.Y);
}

}  // namespace
}  // namespace kiv::test
