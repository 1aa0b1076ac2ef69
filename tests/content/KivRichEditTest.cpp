// TKivRichEdit over the platform's rich-edit messages: defaults, the
// attribute tables of its character and paragraph objects, Lines with its
// stream flags, retry, line breaks and conversions, window recreation,
// protected text and link clicks.
#include "../platform/controls/EditTestUtil.h"
#include "../platform/core/ScalingTestUtil.h"
#include "content/KivRichEdit.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"

namespace kiv::test {
namespace {

class KivRichEditTest : public EditTestBase {
protected:
    // Makes the control through EditTestBase's Make with fixed bounds 10, 10, 300, 120 and the
    // given starting text, which is empty by default. The `form` used by other tests also comes
    // from EditTestBase.
    TKivRichEdit* MakeRich(const WideString& text = u"") {
        return Make<TKivRichEdit>(10, 10, 300, 120, text);
    }
    // Takes its length from the stream size, not from a terminator, so the zero bytes of UTF-16
    // output survive. This lets tests compare RTF, multi-byte and Unicode saves byte for byte.
    static std::string SaveOf(TKivRichEdit* r) {
        TMemoryStream s;
        r->GetLines()->SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.GetSize()));
    }
    // The stream is rewound after writing. Without that rewind, LoadFromStream would start past
    // the written bytes.
    static void LoadFrom(TKivRichEdit* r, const std::string& bytes) {
        TMemoryStream s;
        s.Write(bytes.data(), static_cast<Int64>(bytes.size()));
        s.SetPosition(0);
        r->GetLines()->LoadFromStream(s);
    }
};

// The stack-built control has no owner and no window, so it shows the values the control starts
// with. The shown control made below checks what reaches the window.
TEST_F(KivRichEditTest, Defaults) {
    TKivRichEdit r(nullptr);
    EXPECT_EQ(r.GetWidth(), 185);
    EXPECT_EQ(r.GetHeight(), 89);
    EXPECT_EQ(r.GetUndoLimit(), 100);
    EXPECT_TRUE(r.GetAutoURLDetect());
    EXPECT_TRUE(r.GetWordSelection());
    EXPECT_TRUE(r.GetHideSelection());
    EXPECT_TRUE(r.GetHideScrollBars());
    EXPECT_TRUE(r.GetSelectionBar());
    EXPECT_EQ(r.GetLangOptions(), static_cast<TRichLangOptions>(rlAutoFont));
    EXPECT_EQ(RichEditVersion, 3);
    TKivRichEdit* shown = MakeRich();
    // MaxLength 0 must reach the window as a text limit of 0xFFFFFF, not as zero.
    EXPECT_EQ(SendMessage(shown->GetHandle(), EM_GETLIMITTEXT, 0, 0), 0xFFFFFF) << "MaxLength 0";
    // The undo limit set before the window existed is still in force once it does.
    EXPECT_EQ(shown->GetUndoLimit(), 100);
}

TEST_F(KivRichEditTest, TextAttributesTable) {
    TKivRichEdit* r = MakeRich(u"text");
    // All four characters are selected, so every attribute below applies to the whole text.
    r->SetSelection(0, 4, false);
    TKivTextAttributes* a = r->GetSelAttributes();
    a->SetName(std::u16string(40, u'N'));
    EXPECT_EQ(a->GetName().size(), 31u) << "a 40-character face keeps 31";
    a->SetSize(12);
    CHARFORMAT2 f;
    a->GetAttributes(f);
    // yHeight is in twips, 20 per point, so 12 points is 240.
    EXPECT_EQ(f.yHeight, 240) << "size 12 is yHeight 240";
    CHARFORMAT2 g;
    g.dwMask = CFM_SIZE;
    g.yHeight = 250;
    // Only CFM_SIZE is in the mask, so only the height is written. 250 twips is 12.5 points.
    a->SetAttributes(g);
    // The half point is dropped when the size is read back.
    EXPECT_EQ(a->GetSize(), 12) << "250 reads back as 12";
    // clWindowText stands for the automatic colour and must read back as itself, not as a resolved
    // RGB value.
    a->SetColor(clWindowText);
    EXPECT_EQ(a->GetColor(), clWindowText) << "automatic colour";
    a->SetColor(clRed);
    EXPECT_EQ(a->GetColor(), clRed);
    a->SetBackColor(clWindow);
    EXPECT_EQ(a->GetBackColor(), clWindow);
    a->SetStyle(fsBold | fsUnderline);
    EXPECT_EQ(a->GetStyle(), static_cast<TFontStyles>(fsBold | fsUnderline));
    // Setting fsUnderline alone gives a solid underline type.
    EXPECT_EQ(a->GetUnderlineType(), utSolid);
    a->SetUnderlineType(utWave);
    EXPECT_EQ(a->GetUnderlineType(), utWave);
    a->SetSubscriptStyle(TSubscriptStyle::ssSuperscript);
    EXPECT_EQ(a->GetSubscriptStyle(), TSubscriptStyle::ssSuperscript);
    a->SetOffset(-3);
    EXPECT_EQ(a->GetOffset(), -3);
    // After bold was set, the whole selection agrees on bold, so caBold appears in the consistent
    // mask.
    EXPECT_TRUE(a->GetConsistentAttributes() & caBold);
    // Assigning a bold font with the automatic colour keeps the text bold.
    TFont font;
    font.SetStyle(fsBold);
    font.SetColor(clWindowText);
    // Assigning the font must not turn the automatic colour into a fixed one, nor drop the bold.
    a->AssignFont(&font);
    EXPECT_TRUE(a->GetStyle() & fsBold);
    EXPECT_EQ(a->GetColor(), clWindowText);
}

TEST_F(KivRichEditTest, WritesBeforeTheWindowExistAreKept) {
    // A scratch editor without a window keeps its first font.
    TKivRichEdit r(nullptr);
    // A parent is set but nothing here asks for a window, so the writes below must be stored by
    // the control itself.
    r.SetParent(form.get());
    r.GetDefAttributes()->SetName(u"Arial");
    r.GetDefAttributes()->SetSize(14);
    EXPECT_EQ(r.GetDefAttributes()->GetName(), u"Arial");
    EXPECT_EQ(r.GetDefAttributes()->GetSize(), 14);
    // The paragraph object also answers in this state, with its left-justified default.
    EXPECT_EQ(r.GetParagraph()->GetAlignment(), paLeftJustify);
}

TEST_F(KivRichEditTest, ParagraphAttributesTable) {
    TKivRichEdit* r = MakeRich(u"para");
    TKivParaAttributes* p = r->GetParagraph();
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<int()> get;
        int expected;
    };
    // The cases run in order on one paragraph object, and some have empty setters, so they read
    // state left by earlier cases. Tab[0] with no stops makes the count 1. After two stops,
    // writing Tab[5] grows the count to 6. Numbering raises the left indent to 10, and removing it
    // drops the indent to 0.
    const Case cases[] = {
        {"Tab[0] without stops counts one", [&] { p->SetTab(0, 36); }, [&] { return p->GetTabCount(); }, 1},
        {"Tab[0] value", [] {}, [&] { return p->GetTab(0); }, 36},
        {"Tab[5] with two stops counts six",
         [&] {
             // The count is cut to two first, so the write at index 5 has to grow the list past
             // the existing stops.
             p->SetTabCount(2);
             p->SetTab(5, 100);
         },
         [&] { return p->GetTabCount(); }, 6},
        {"numbering raises the left indent", [&] { p->SetNumbering(nsArabicNumbers); },
         [&] { return p->GetLeftIndent(); }, 10},
        {"numbering kind", [] {}, [&] { return static_cast<int>(p->GetNumbering()); }, nsArabicNumbers},
        {"no numbering drops the indent", [&] { p->SetNumbering(nsNone); },
         [&] { return p->GetLeftIndent(); }, 0},
        {"line spacing keeps the rule",
         [&] {
             // The rule is set before the spacing value; the case checks that writing the value
             // keeps that rule.
             p->SetLineSpacingRule(lsSpecifiedOrMore);
             p->SetLineSpacing(18);
         },
         [&] { return static_cast<int>(p->GetLineSpacingRule()); }, lsSpecifiedOrMore},
        {"table row 0xC000", [&] { p->SetTableStyle(tsTableRow); },
         [&] { return static_cast<int>(p->GetTableStyle()); }, tsTableRow},
        {"table cell 0x4000", [&] { p->SetTableStyle(tsTableCell); },
         [&] { return static_cast<int>(p->GetTableStyle()); }, tsTableCell},
        {"alignment", [&] { p->SetAlignment(paCenter); }, [&] { return static_cast<int>(p->GetAlignment()); },
         paCenter},
    };
    // A failing case is reported by its name, since every case goes through the same two lines.
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(c.get(), c.expected) << c.name;
    }
    // With right-to-left reading order, a left-justify request is stored and read back as right
    // justification.
    r->SetBiDiMode(bdRightToLeft);
    p->SetAlignment(paLeftJustify);
    EXPECT_EQ(p->GetAlignment(), paRightJustify) << "right to left swaps the sides";
}

TEST_F(KivRichEditTest, LinesStreamingFlagsAndLineBreaks) {
    TKivRichEdit* r = MakeRich();
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::u16string> lines;
    };
    // Each kind of line break, and RTF's \par, must split the input into the same two lines.
    const Case cases[] = {
        {"LF", "a\nb", {u"a", u"b"}},
        {"CR", "a\rb", {u"a", u"b"}},
        {"CR LF", "a\r\nb", {u"a", u"b"}},
        {"RTF", "{\\rtf1 x\\par y}", {u"x", u"y"}},
    };
    for (const auto& c : cases) {
        // The load uses the control's default stream format, so the plain inputs arrive as text
        // and the RTF input is parsed.
        LoadFrom(r, c.input);
        // Checking the count first keeps the index loop below from reading past the last line.
        ASSERT_EQ(r->GetLines()->GetCount(), static_cast<int>(c.lines.size())) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(r->GetLines()->Get(static_cast<int>(i)), c.lines[i]) << c.name;
    }
    // A line longer than 4096 comes back whole.
    r->SetWordWrap(false);
    r->SetText(std::u16string(5000, u'x'));
    EXPECT_EQ(r->GetLines()->Get(0).size(), 5000u);
    // Plain-text format writes GBK with CR LF; Unicode writes UTF-16.
    r->SetText(u"中\r\nb");
    // sfPlainText with the default mode writes the multi-byte code page with CR LF breaks.
    r->SetStreamFormat(sfPlainText);
    EXPECT_EQ(SaveOf(r), "\xD6\xD0\r\nb");
    // smUnicode writes the same four characters as 16-bit units: 8 bytes, with CR LF still as the
    // break.
    r->SetStreamMode(smUnicode);
    EXPECT_EQ(SaveOf(r), std::string("\x2D\x4E\r\0\n\0b\0", 8));
    r->SetStreamFormat(sfDefault);
    // Format sfDefault with mode 0 brings back RTF output, which must open with the header checked
    // here.
    r->SetStreamMode(0);
    EXPECT_EQ(SaveOf(r).rfind("{\\rtf1\\ansi\\ansicpg936\\deff0", 0), 0u);
    // Saving does not change the text: there are still two lines.
    EXPECT_EQ(r->GetLines()->GetCount(), 2);
    r->GetLines()->Clear();
    EXPECT_EQ(r->GetLines()->GetCount(), 0);
    r->GetLines()->Add(u"one");
    EXPECT_EQ(r->GetLines()->GetCount(), 1);
}

TEST_F(KivRichEditTest, LoadRetriesTheOtherTypeAndFailsSoundly) {
    TKivRichEdit* r = MakeRich();
    // Loading these bytes as rich text fails, so the load falls back to plain text.
    LoadFrom(r, "not rtf at all");  // RTF refused, read again as text
    EXPECT_EQ(r->GetText(), u"not rtf at all");
    // The format is forced to rich text, so the failing converter below is the one that reads.
    r->SetStreamFormat(sfRichText);
    class Failing : public TConversion {
    public:
        int ConvertReadStream(TStream&, char*, int) override { throw EReadError(u"broken"); }
    };
    // The factory supplies the converter used for this load. Its read throws on the first call.
    r->DefaultConverter = [] { return std::make_unique<Failing>(); };
    TMemoryStream s;
    s.Write("x", 1);
    s.SetPosition(0);
    // The converter's EReadError comes out as EOutOfResources, not as the converter's own
    // exception.
    EXPECT_THROW(r->GetLines()->LoadFromStream(s), EOutOfResources);
    EXPECT_EQ(r->GetText(), u"not rtf at all") << "a failed load changes nothing";
}

TEST_F(KivRichEditTest, RecreationKeepsRtfAndModified) {
    TKivRichEdit* r = MakeRich(u"bold");
    r->SetSelection(0, 4, false);
    r->GetSelAttributes()->SetStyle(fsBold);
    // Modified is set by hand so the test can see that recreation keeps the flag as well as the
    // text.
    r->SetModified(true);
    r->SetSelectionBar(false);  // recreates the window
    EXPECT_EQ(r->GetText(), u"bold");
    r->SetSelection(0, 4, false);
    // The bold survives, so the content crossed the recreation as RTF rather than as plain text.
    EXPECT_TRUE(r->GetSelAttributes()->GetStyle() & fsBold);
    EXPECT_TRUE(r->GetModified());
}

TEST_F(KivRichEditTest, RecreationAtDesignTimeKeepsPlainText) {
    // The starting text is RTF. The control parses it into the plain word "bold", which is in
    // bold.
    TKivRichEdit* r = MakeRich(u"{\\rtf1 \\b bold}");
    // In design mode, recreation carries only the plain text across.
    r->SetDesigning(true);
    r->SetSelectionBar(false);  // recreates the window
    EXPECT_EQ(r->GetText(), u"bold");
    r->SetSelection(0, 4, false);
    EXPECT_FALSE(r->GetSelAttributes()->GetStyle() & fsBold) << "the formatting stays behind";
}

TEST_F(KivRichEditTest, ProtectedTextAndLinkClicks) {
    TKivRichEdit* r = MakeRich(u"locked");
    r->SetSelection(0, 6, false);
    // The whole word is protected, and the caret then sits inside it at offset 2.
    r->GetSelAttributes()->SetProtected(true);
    r->SetSelection(2, 2, false);
    TestInput::TypeText(u"X");
    EXPECT_EQ(r->GetText(), u"locked") << "without handlers protected text is refused";
    // The handler allows every protected change, so the same keystroke now lands at offset 2.
    r->OnProtectChange = [](TObject*, int, int, bool& allow) { allow = true; };
    TestInput::TypeText(u"X");
    EXPECT_EQ(r->GetText(), u"loXcked");

    // The field's instruction names the target "x"; its result text "here" is what shows after "go
    // ".
    r->SetText(u"{\\rtf1 go {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt here}}}");
    std::vector<std::pair<WideString, TMouseButton>> clicks;
    r->OnURLClick = [&](TObject*, const WideString& url, TMouseButton b) { clicks.emplace_back(url, b); };
    // Offset 4 falls inside "here" in the shown text "go here". The click lands 3 and 4 pixels in
    // from that character's top-left corner.
    const TPoint p = r->GetCharPos(4);
    const TPoint at{p.X + 3, p.Y + 4};
    TestInput::Click(r->GetHandle(), at);
    ASSERT_EQ(clicks.size(), 1u);
    // The handler receives the link's visible text, not the target named in the field instruction.
    EXPECT_EQ(clicks[0].first, u"here");
    // Pressing one button and releasing another must not count as a click.
    TestInput::MouseDown(r->GetHandle(), at, mbLeft);
    TestInput::MouseUp(r->GetHandle(), at, mbRight);
    EXPECT_EQ(clicks.size(), 1u) << "left down, right up: no click";
}

TEST_F(KivRichEditTest, ReplaceSelIsUndoableAndSelectsItsInsert) {
    TKivRichEdit* r = MakeRich(u"ab");
    r->SetSelection(1, 1, false);
    // The insert goes into the empty selection at offset 1 of "ab".
    SendMessage(r->GetHandle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"XYZ"));
    EXPECT_EQ(r->GetText(), u"aXYZb");
    // The inserted text is left selected: start 1, length 3 covers "XYZ".
    EXPECT_EQ(r->GetSelStart(), 1);
    EXPECT_EQ(r->GetSelLength(), 3);
    // A single undo takes back the whole insert.
    SendMessage(r->GetHandle(), EM_UNDO, 0, 0);
    EXPECT_EQ(r->GetText(), u"ab");
}

TEST_F(KivRichEditTest, TextAttributesAssignToAndFromAFont) {
    TKivRichEdit* r = MakeRich(u"text");
    r->SetSelection(0, 4, false);
    TKivTextAttributes* a = r->GetSelAttributes();
    a->SetName(u"Courier New");
    a->SetSize(14);
    a->SetStyle(fsItalic | fsStrikeOut);
    a->SetColor(clRed);
    a->SetCharset(GB2312_CHARSET);
    a->SetPitch(fpFixed);
    // A font takes the attributes through its own Assign.
    TFont font;
    // TFont's own Assign accepts the attributes object as its source.
    font.Assign(a);
    EXPECT_EQ(font.GetName(), u"Courier New");
    EXPECT_EQ(font.GetSize(), 14);
    EXPECT_EQ(font.GetStyle(), static_cast<TFontStyles>(fsItalic | fsStrikeOut));
    EXPECT_EQ(font.GetColor(), clRed);
    EXPECT_EQ(font.GetCharset(), GB2312_CHARSET);
    EXPECT_EQ(font.GetPitch(), fpFixed);

    // And the attributes take a font through theirs.
    TFont other;
    other.SetName(u"Arial");
    other.SetSize(9);
    other.SetStyle(fsBold | fsUnderline);
    other.SetColor(clBlue);
    // Assigning from a font writes through to the selected text, not just to the object.
    a->Assign(&other);
    EXPECT_EQ(a->GetName(), u"Arial");
    EXPECT_EQ(a->GetSize(), 9);
    EXPECT_EQ(a->GetStyle(), static_cast<TFontStyles>(fsBold | fsUnderline));
    EXPECT_EQ(a->GetColor(), clBlue);
    // Moving the selection to a sub-range makes the object read from the text again.
    r->SetSelection(1, 2, false);
    EXPECT_EQ(a->GetName(), u"Arial") << "the text took it, not only the object";

    TStringList list;
    // A string list is not an accepted source; it raises EConvertError.
    EXPECT_THROW(a->Assign(&list), EConvertError);
}

TEST_F(KivRichEditTest, ALongWordWrapsAtTheEdgeInProportionToItsLength) {
    // A word with nowhere to break was cut by looking over the rest of it at
    // every line: 40,000 letters took 2 s and 120,000 took 13 s to load into
    // a control that wraps words.  Four times the letters must cost well
    // under the sixteen times that was.
    TKivRichEdit* r = MakeRich();
    // Plain-text format makes the word load as characters, with no RTF parsing.
    r->SetStreamFormat(sfPlainText);
    // Each call reports what bestSeconds measures for one LoadFrom of a word of that length.
    const auto load = [&](int letters) {
        const std::string word(static_cast<size_t>(letters), 'x');
        return bestSeconds([&] { LoadFrom(r, word); });
    };
    const double small = load(3000);
    const double large = load(12000);
    // A cost that grows with the square of the length would be 16 times for 4 times the letters.
    // The bound allows 8 times, plus 0.05 s of slack for very short runs.
    EXPECT_LT(large, 8 * small + 0.05) << small << " s for 3,000 letters, " << large << " s for 12,000";

    // Cut where the line is full, the pieces read back as the word.
    const int lines = r->GetLines()->GetCount();
    // 12,000 letters with nowhere to break must wrap into more than 100 full-width pieces.
    ASSERT_GT(lines, 100);
    const int piece = r->GetLineLength(0);
    ASSERT_GT(piece, 10);
    const double letter = (r->GetCharPos(piece - 1).X - r->GetCharPos(0).X) / double(piece - 1);
    const TRect client = r->GetClientRect();
    // The right edge of the piece's last letter is its x position plus one advance.
    const double right = r->GetCharPos(piece - 1).X + letter;
    EXPECT_LE(right, client.Right) << "the piece fits";
    // One more letter would reach within 4 pixels of the edge, so the line was not broken early.
    EXPECT_GT(right + letter, client.Right - 4) << "and fills its line";
    WideString joined;
    for (int i = 0; i < lines; ++i) {
        // Each line must start at the number of letters already joined, so no letter is lost or
        // doubled at a break.
        ASSERT_EQ(r->GetLineIndex(i), static_cast<int>(joined.size())) << "line " << i;
        const WideString line = r->GetLines()->Get(i);
        // Only the last line may be shorter than a full piece.
        if (i + 1 < lines) {
            ASSERT_EQ(static_cast<int>(line.size()), piece) << "line " << i;
        }
        joined += line;
    }
    EXPECT_EQ(joined, WideString(12000, u'x'));
}

TEST_F(KivRichEditTest, LinesReadInProportionToTheirCount) {
    // Each line read asked three questions that each walked the whole
    // document: 20,000 lines took 6 s to read.  Four times the lines must
    // cost well under sixteen times as much.
    TKivRichEdit* r = MakeRich();
    r->SetStreamFormat(sfPlainText);
    const auto text = [](int count) {
        std::string t;
        // Every line ends in CR LF, so the joined text read back should equal the loaded bytes
        // exactly.
        for (int i = 0; i < count; ++i) t += "line " + std::to_string(i) + "\r\n";
        return t;
    };
    const auto read = [&](int count) {
        LoadFrom(r, text(count));
        // Only the read and compare are timed; the load happens before bestSeconds. The text is
        // compared in UTF-8 against the same generated string.
        return bestSeconds([&] { EXPECT_EQ(Utf16ToUtf8(r->GetLines()->GetText()), text(count)); });
    };
    const double small = read(2500);
    const double large = read(10000);
    EXPECT_LT(large, 8 * small + 0.05) << small << " s for 2,500 lines, " << large << " s for 10,000";

    // The line starts follow every change.
    TStrings* lines = r->GetLines();
    lines->Insert(0, u"first");
    lines->Put(5001, u"changed");
    lines->Delete(2);
    EXPECT_EQ(lines->GetCount(), 10000);
    EXPECT_EQ(lines->Get(0), u"first");
    EXPECT_EQ(lines->Get(1), u"line 0");
    EXPECT_EQ(lines->Get(2), u"line 2");
    EXPECT_EQ(lines->Get(5000), u"changed");
    EXPECT_EQ(lines->Get(9999), u"line 9999");
    // Here 5 + 1 + 6 + 1 = 13: each break counts as one character inside the control.
    EXPECT_EQ(r->GetLineIndex(2), 13) << "\"first\", \"line 0\" and their breaks come before";
    // GetLineLength takes a character index; "changed" has 7 characters.
    EXPECT_EQ(r->GetLineLength(r->GetLineIndex(5000)), 7);
    EXPECT_EQ(r->LineFromChar(r->GetLineIndex(9999) + 3), 9999);
    // The range from one line start to the next includes the single break character, which is CR.
    EXPECT_EQ(r->GetTextRange(r->GetLineIndex(5000), r->GetLineIndex(5001)), u"changed\r");
}

}  // namespace
}  // namespace kiv::test

namespace kiv::test {
namespace {

// Counts the converters made and the bytes they read.
struct CountingConversion : TConversion {
    // The counters are shared by every instance, and tests reset them by hand.
    static inline int Made = 0;
    static inline int Reads = 0;
    // Counting constructions shows whether a converter was made again or reused.
    CountingConversion() { ++Made; }
    // Counts each read and leaves the actual transfer to the base conversion.
    int ConvertReadStream(TStream& Stream, char* Buffer, int BufSize) override {
        ++Reads;
        return TConversion::ConvertReadStream(Stream, Buffer, BufSize);
    }
};

class KivRichEditFiles : public EditTestBase {
protected:
    // Uses TMPDIR when it is set and not empty; otherwise it uses /tmp.
    WideString Dir() {
        const char* tmp = std::getenv("TMPDIR");
        return Utf8ToUtf16(std::string(tmp && *tmp ? tmp : "/tmp"));
    }
    // fmCreate makes the file or empties an existing one before the bytes are written.
    void Write(const WideString& name, const std::string& bytes) {
        TFileStream f(name, fmCreate);
        f.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    }
};

TEST_F(KivRichEditFiles, ExtensionsChooseTheFormat) {
    TKivRichEdit* r = Make<TKivRichEdit>(10, 10, 300, 120);
    const std::string rtf = "{\\rtf1 \\b rich}";
    struct Case {
        const char* name;
        WideString file;
        bool plainText;  // the control's PlainText
        std::u16string expected;
    };
    // The RTF extension matches in any letter case, and .txt always loads as plain text. An
    // extension with no registered meaning falls back to the PlainText property.
    const Case cases[] = {
        {"upper-case RTF is rich", Dir() + u"/kivrich_Report.RTF", false, u"rich"},
        {"txt is plain", Dir() + u"/kivrich_notes.txt", false, u"{\\rtf1 \\b rich}"},
        {"xyz follows PlainText (rich)", Dir() + u"/kivrich_data.xyz", false, u"rich"},
        {"xyz follows PlainText (plain)", Dir() + u"/kivrich_data.xyz", true, u"{\\rtf1 \\b rich}"},
    };
    for (const auto& c : cases) {
        Write(c.file, rtf);
        r->SetPlainText(c.plainText);
        // The stream format is reset each round, so only the extension and PlainText choose the
        // reader.
        r->SetStreamFormat(sfDefault);
        r->GetLines()->LoadFromFile(c.file);
        // A plain load of RTF text keeps it as characters; a rich one reads it.
        EXPECT_EQ(r->GetText(), c.expected) << c.name;
        // The last two cases share one file name, so each round removes its file before the next
        // writes it.
        DeleteFile(c.file);
    }
    r->SetPlainText(false);
}

TEST_F(KivRichEditFiles, RegisteredConverterIsMadeOnceAndFreedOnFailure) {
    TKivRichEdit* r = Make<TKivRichEdit>(10, 10, 300, 120);
    // The registration uses an upper-case extension, yet the file below ends in lower-case "krc";
    // the load still finds it.
    TKivCustomRichEdit::RegisterConversionFormat(u"KRC", true,
                                                 [] { return std::make_unique<CountingConversion>(); });
    const WideString file = Dir() + u"/kivrich_counted.krc";
    Write(file, "counted text");
    // Counters are reset after registration so only the loads below are counted.
    CountingConversion::Made = CountingConversion::Reads = 0;
    r->GetLines()->LoadFromFile(file);
    // The second load of the same extension reuses the converter the first load made.
    r->GetLines()->LoadFromFile(file);
    EXPECT_EQ(r->GetText(), u"counted text");
    EXPECT_EQ(CountingConversion::Made, 1) << "made once, kept for later files";
    EXPECT_GT(CountingConversion::Reads, 0) << "transfers pass through the converter";
    // Loading a missing file raises, and the kept converter is freed along the way.
    EXPECT_THROW(r->GetLines()->LoadFromFile(Dir() + u"/kivrich_missing.krc"), Exception);
    r->GetLines()->LoadFromFile(file);
    EXPECT_EQ(CountingConversion::Made, 2) << "freed by the failure, made again";
    DeleteFile(file);
    // The OEM conversion changes nothing.
    TKivCustomRichEdit::RegisterConversionFormat(u"oem", true,
                                                 [] { return std::make_unique<TOEMConversion>(); });
    const WideString oem = Dir() + u"/kivrich_text.oem";
    Write(oem, "\xD6\xD0");
    // A second control is used, placed below the first.
    TKivRichEdit* other = Make<TKivRichEdit>(10, 140, 300, 60);
    other->GetLines()->LoadFromFile(oem);
    // The bytes pass through unchanged, giving the same character the plain-text save produced for
    // these bytes.
    EXPECT_EQ(other->GetText(), u"中");
    DeleteFile(oem);
}

}  // namespace
}  // namespace kiv::test
