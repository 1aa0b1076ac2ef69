// The masked edit: the mask's rules as a table (the designer's sample masks
// among them), then typing, Backspace and Delete, pasting, setting Text and
// Reset on the control itself.
#include "EditTestUtil.h"
#include "platform/controls/Mask.h"

namespace kiv::test {
namespace {

// One typing case: the mask, the keys typed from position 0, and the expected edit text and Text.
struct TypedCase {
    const char* name;
    const char16_t* mask;
    const char16_t* typed;
    const char16_t* editText;  // as shown
    const char16_t* text;      // Text
};

// A mask reads pattern;flag;blank. With flag 1, Text keeps the literals and shows unfilled
// positions as spaces ("12   "); with 0 it drops both ("12"). In the date case the expected text
// shows the mask's "/" as "-". ">" upper-cases the letters after it, "<" lower-cases them and "<>"
// ends the case rule. Letters are refused by "0" positions and digits by "L" positions.
const TypedCase kTyped[] = {
    {"social security, literals kept", u"000\\-00\\-0000;1;_", u"555555555", u"555-55-5555", u"555-55-5555"},
    {"social security, literals dropped", u"000\\-00\\-0000;0;_", u"555555555", u"555-55-5555", u"555555555"},
    {"long time with upper-cased letters", u"!90:00:00>LL;1;_", u"090515pm", u"09:05:15PM", u"09:05:15PM"},
    {"date with the date separator", u"!9999/99/00;1;_", u"20050526", u"2005-05-26", u"2005-05-26"},
    {"phone with literal brackets", u"!\\(9999\\)000-00000;1;_", u"075512345678", u"(0755)123-45678",
     u"(0755)123-45678"},
    {"letters refuse digits", u"LLL;1;_", u"a1b2c", u"abc", u"abc"},
    {"partly filled keeps blanks", u"00000;1;_", u"12", u"12___", u"12   "},
    {"partly filled without literals", u"00000;0;*", u"12", u"12***", u"12"},
    {"lower then no case", u"<LL<>LL;1;_", u"ABCD", u"abCD", u"abCD"},
    {"sign position", u"#00;1;_", u"-12", u"-12", u"-12"},
    {"any character", u"CCC;1;_", u"a-!", u"a-!", u"a-!"},
};

TEST(MaskPatternTest, ReadsTheSaveFieldAndBlank) {
    // "000\-00" has 6 positions, 5 for digits and the literal "-". Flag 0 turns off saving
    // literals, and "*" is the blank.
    const TMaskPattern a(u"000\\-00;0;*");
    EXPECT_FALSE(a.SaveLiterals());
    EXPECT_EQ(a.Blank(), u'*');
    EXPECT_EQ(a.Size(), 6);
    EXPECT_EQ(a.EmptyEditText(), u"***-**");
    // With no ";" fields the pattern saves literals and blanks with "_".
    const TMaskPattern b(u"99\\;9");  // an escaped ";" is a literal
    EXPECT_TRUE(b.SaveLiterals());
    EXPECT_EQ(b.EmptyEditText(), u"__;_");
    const TMaskPattern c(u"");
    EXPECT_TRUE(c.IsEmpty());
}

struct TextCase {
    const char* name;
    const char16_t* mask;
    const char16_t* text;
    const char16_t* editText;
};

// EditTextOf places a Text value into the positions. Literals in the text are optional, "!" puts
// the blanks at the front, and characters that are refused, or are spaces, stay blank.
TEST(MaskPatternTest, TextFillsThePositions) {
    const TextCase cases[] = {
        {"with literals", u"000\\-00;1;_", u"123-45", u"123-45"},
        {"literals missing in the text", u"000\\-00;1;_", u"12345", u"123-45"},
        {"without literals", u"000\\-00;0;_", u"12345", u"123-45"},
        {"short text fills from the front", u"00000;0;_", u"12", u"12___"},
        {"! puts the blanks in front", u"!00000;0;_", u"12", u"___12"},
        {"refused characters stay blank", u"000;0;_", u"1x3", u"1_3"},
        {"spaces are blanks", u"000;1;_", u"1 3", u"1_3"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TMaskPattern(c.mask).EditTextOf(c.text), c.editText);
    }
}

// Adds nothing to EditTestBase, whose Make helper and form the tests use.
class MaskEditTest : public EditTestBase {};

TEST_F(MaskEditTest, TypingFillsPositionsAndSkipsLiterals) {
    for (const TypedCase& c : kTyped) {
        SCOPED_TRACE(c.name);
        // A fresh control per case, deleted at the end, so no mask or text carries over.
        TMaskEdit* e = Make<TMaskEdit>(10, 10, 200, 24);
        e->SetEditMask(c.mask);
        e->SetFocus();
        // The caret starts at the first position, so typing fills the mask from the front.
        e->SetSelStart(0);
        TestInput::TypeText(c.typed);
        EXPECT_EQ(e->GetEditText(), c.editText);
        EXPECT_EQ(e->GetText(), c.text);
        delete e;
    }
}

TEST_F(MaskEditTest, BackspaceAndDeleteBlankWithoutShifting) {
    TMaskEdit* e = Make<TMaskEdit>(10, 10, 200, 24);
    // Positions 0 to 2 are digits, 3 is the literal "-" and 4 to 5 are digits.
    e->SetEditMask(u"000\\-00;1;_");
    e->SetFocus();
    e->SetText(u"123-45");
    EXPECT_EQ(e->GetEditText(), u"123-45");
    e->SetSelStart(4);             // after the literal
    TestInput::KeyPress(VK_BACK);  // skips the literal, blanks the 3
    EXPECT_EQ(e->GetEditText(), u"12_-45");
    // Backspace from 4 lands on position 2 and the caret stays there; nothing to its right moves
    // left.
    EXPECT_EQ(e->GetSelStart(), 2);
    TestInput::KeyPress(VK_HOME);
    TestInput::KeyPress(VK_DELETE);
    // Delete blanks position 0 in place and leaves the caret at 0.
    EXPECT_EQ(e->GetEditText(), u"_2_-45");
    EXPECT_EQ(e->GetSelStart(), 0);
    // The selection 1 to 5 covers "2_-4". Typing blanks its digit positions, keeps the literal,
    // and puts the 9 in position 1.
    SendMessage(e->GetHandle(), EM_SETSEL, 1, 5);
    TestInput::TypeText(u"9");  // the selection is blanked, the key fills its first position
    EXPECT_EQ(e->GetEditText(), u"_9_-_5");
    // Literals are saved, so Text shows the blanks as spaces.
    EXPECT_EQ(e->GetText(), u" 9 - 5");
}

TEST_F(MaskEditTest, RefusedKeysChangeNothingAndSendNoChange) {
    TMaskEdit* e = Make<TMaskEdit>(10, 10, 200, 24);
    e->SetEditMask(u"00;1;_");
    e->SetFocus();
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    e->SetSelStart(0);
    // Letters are refused by "0" positions, so nothing changes and OnChange never fires.
    TestInput::TypeText(u"ab");
    EXPECT_EQ(e->GetEditText(), u"__");
    EXPECT_EQ(changes, 0);
    TestInput::TypeText(u"123");  // the third has no position left
    EXPECT_EQ(e->GetEditText(), u"12");
    // Only the two accepted digits change the text, one OnChange each.
    EXPECT_EQ(changes, 2);
}

TEST_F(MaskEditTest, PasteTypesThroughTheMask) {
    TMaskEdit* e = Make<TMaskEdit>(10, 10, 200, 24);
    e->SetEditMask(u"000\\-00;0;_");
    e->SetFocus();
    e->SetSelStart(0);
    // The pasted text goes through the mask one character at a time: 1 and 2 fill positions 0 and
    // 1, the "-" and the "x" take no position, 3 fills 2, the literal is skipped, and 4 fills 4,
    // leaving the last position blank.
    Clipboard().SetAsText(u"12-3x4");
    TestInput::KeyPress('V', ssCtrl);
    EXPECT_EQ(e->GetEditText(), u"123-4_");
    EXPECT_EQ(e->GetText(), u"1234");
    // Cutting positions 0 to 1 copies "12" and blanks them in place, without shifting "3".
    SendMessage(e->GetHandle(), EM_SETSEL, 0, 2);
    SendMessage(e->GetHandle(), WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard().GetAsText(), u"12");
    EXPECT_EQ(e->GetEditText(), u"__3-4_");
}

TEST_F(MaskEditTest, ResetRestoresTheTextOfTheLastFocusGain) {
    TMaskEdit* e = Make<TMaskEdit>(10, 10, 200, 24);
    e->SetEditMask(u"0000;1;_");
    // Text "12" shows as "12__". It becomes the reset point only once the control gains focus.
    e->SetText(u"12");
    SetFocus(form->GetHandle());
    e->SetFocus();
    e->SetSelStart(2);
    TestInput::TypeText(u"34");
    // Typing at position 2 fills the last two positions.
    EXPECT_EQ(e->GetText(), u"1234");
    SetFocus(form->GetHandle());  // no validation on the way out
    EXPECT_EQ(e->GetText(), u"1234");
    e->SetFocus();
    TestInput::KeyPress(VK_END);
    TestInput::KeyPress(VK_BACK);
    // The focus gain at 684 made "1234" the reset point, so Reset undoes the Backspace that
    // blanked the 4.
    e->Reset();
    EXPECT_EQ(e->GetText(), u"1234");
    // The typed "8" after this is discarded by Reset, which restores "9___".
    e->SetText(u"9");  // an outside set is the new reset point
    TestInput::TypeText(u"8");
    e->Reset();
    EXPECT_EQ(e->GetEditText(), u"9___");
}

TEST_F(MaskEditTest, WithoutAMaskItIsAnEdit) {
    TMaskEdit* e = Make<TMaskEdit>(10, 10, 200, 24);
    // With no mask set, any text is accepted as typed.
    TestInput::TypeText(u"free text");
    EXPECT_EQ(e->GetText(), u"free text");
    // Applying "LLLL" keeps the first four letters, all allowed, and drops the rest.
    e->SetEditMask(u"LLLL;0;_");
    EXPECT_EQ(e->GetEditText(), u"free");
    // Removing the mask keeps the text it last showed.
    e->SetEditMask(u"");
    EXPECT_EQ(e->GetText(), u"free");
}

}  // namespace
}  // namespace kiv::test
