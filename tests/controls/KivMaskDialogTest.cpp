// The input mask editor: the suffix rule as a table, the samples, and the
// blank character and save flag kept in step with the mask.
#include <gtest/gtest.h>

#include "controls/KivMaskDialog.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Strings.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// Each row gives a mask, the expected index of the suffix's first and second ';' (-1 when absent),
// whether both are there, and the save flag and blank read from it. For example, "00000;1;_" has
// separators at 5 and 7, and its '1' and '_' give save on with blank '_'. Masks without a whole
// suffix fall back to save on and blank '_', except "999;0", whose lone separator still reads save
// off. Escapes decide which ';' count: in "99\\\\;0;_" the pair of backslashes escapes itself, so
// index 4 is a real separator.
TEST(MaskSuffixRule, Table) {
    struct Case {
        const char* name;
        const char16_t* mask;
        int start, second;
        bool complete, save;
        char16_t blank;
    };
    const Case cases[] = {
        {"Whole", u"00000;1;_", 5, 7, true, true, u'_'},
        {"SaveOff", u"9999;0;_", 4, 6, true, false, u'_'},
        {"OtherBlank", u"999;1;*", 3, 5, true, true, u'*'},
        {"NoSuffix", u"999", -1, -1, false, true, u'_'},
        {"OneSeparator", u"999;0", 3, -1, false, false, u'_'},
        {"EscapedSemicolon", u"!99\\;9", -1, -1, false, true, u'_'},
        {"EscapedBackslash", u"99\\\\;0;_", 4, 6, true, false, u'_'},
        {"EscapedSemicolonThenFields", u"9\\;;0;#", 3, 5, true, false, u'#'},
        {"ShorterThanFour", u"9;1", -1, -1, false, true, u'_'},
        {"ExactlyFour", u";0;_", 0, 2, true, false, u'_'},
        {"SeparatorTooFarBack", u"9;99999", -1, -1, false, true, u'_'},
        {"LiteralsInBody", u"000\\-00\\-0000;1;_", 13, 15, true, true, u'_'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TMaskSuffix s = MaskSuffix(c.mask);
        EXPECT_EQ(s.Start, c.start);
        EXPECT_EQ(s.Second, c.second);
        EXPECT_EQ(s.Complete, c.complete);
        EXPECT_EQ(MaskSaveLiterals(c.mask), c.save);
        EXPECT_EQ(MaskBlank(c.mask), c.blank);
    }
}

class MaskDialogTest : public WindowsTest {};

TEST_F(MaskDialogTest, SamplesAndLayout) {
    TfrmMasks form(nullptr);
    EXPECT_EQ(form.GetCaption(), u"Input Mask Editor");
    // Nine samples are listed, and the blank field starts at '_' before any sample is chosen.
    ASSERT_EQ(form.lsbSample->GetItems()->GetCount(), 9);
    EXPECT_EQ(form.edtChrBlank->GetText(), u"_");
    form.Show();
    EXPECT_EQ(CheckLayout(&form, "out/test-forms/input-mask.png"), "");
    form.lsbSample->SetItemIndex(8);  // "Number"
    // The click handler is called directly after setting the index, so the sample's mask reaches
    // the input, the save box, the blank field and the test edit together.
    form.lsbSampleClick(form.lsbSample);
    EXPECT_EQ(form.edtInput->GetText(), u"9999;0;_");
    EXPECT_FALSE(form.chkSave->GetChecked());
    EXPECT_EQ(form.edtChrBlank->GetText(), u"_");
    EXPECT_EQ(form.edtTest->GetEditMask(), u"9999;0;_");
    // SelMask takes a bar-separated record whose last field is the mask; its ";1" middle field
    // turns the save box back on.
    form.SelMask(u"Phone|075512345678|!\\(9999\\)000-00000;1;_");
    EXPECT_TRUE(form.chkSave->GetChecked());
    // A string without bars leaves the previous mask in the input.
    form.SelMask(u"no bars");  // ignored
    EXPECT_EQ(form.edtInput->GetText(), u"!\\(9999\\)000-00000;1;_");
}

TEST_F(MaskDialogTest, TheSuffixFollowsTheControls) {
    TfrmMasks form(nullptr);
    // Sets the text and then calls the change handler explicitly, so the dialog reacts as it would
    // to typing.
    const auto typed = [&](const char16_t* mask) {
        form.edtInput->SetText(mask);
        form.edtInputChange(form.edtInput);
    };
    typed(u"00000;1;_");
    EXPECT_TRUE(form.chkSave->GetChecked());
    form.chkSave->SetChecked(false);
    // Unchecking save rewrites only the suffix's middle field, from 1 to 0.
    EXPECT_EQ(form.edtInput->GetText(), u"00000;0;_");

    typed(u"999");
    EXPECT_TRUE(form.chkSave->GetChecked()) << "no suffix: literals are saved";
    form.chkSave->SetChecked(false);
    // A mask without a suffix gets the whole ";0;_" appended, using the default blank.
    EXPECT_EQ(form.edtInput->GetText(), u"999;0;_");

    // Emptying the blank of a mask without a whole suffix brings "_" back.
    typed(u"999");
    form.edtChrBlank->SetText(u"");
    form.edtChrBlankChange(form.edtChrBlank);
    EXPECT_EQ(form.edtChrBlank->GetText(), u"_");
    // Here "999" has no suffix, so the emptied blank becomes '_' again, and the suffix ";1;_" is
    // appended because save is checked.
    EXPECT_EQ(form.edtInput->GetText(), u"999;1;_");
    // With a whole suffix the emptied field is left as it is.
    form.edtChrBlank->SetText(u"");
    form.edtChrBlankChange(form.edtChrBlank);
    // Now the mask already ends in ";1;_", so the empty field stays empty and the mask keeps its
    // old blank.
    EXPECT_EQ(form.edtChrBlank->GetText(), u"");
    EXPECT_EQ(form.edtInput->GetText(), u"999;1;_");
    // Another blank character rebuilds the suffix.
    form.edtChrBlank->SetText(u"*");
    form.edtChrBlankChange(form.edtChrBlank);
    // The new blank replaces the suffix's third field, and the test edit takes the rebuilt mask.
    EXPECT_EQ(form.edtInput->GetText(), u"999;1;*");
    EXPECT_EQ(form.edtTest->GetEditMask(), u"999;1;*");
}

}  // namespace
}  // namespace kiv::test
