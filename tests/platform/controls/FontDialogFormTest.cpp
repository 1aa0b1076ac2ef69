// The font dialog of our own over a fake set of families, driven by clicks
// and keys: the record's choice shown, a face's sizes and scripts, the
// LOGFONT and marks written on OK, the checks that keep it open, the flags'
// filters and controls, Apply, and a font change while it shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/FontDialogForm.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/core/Strings.h"
#include "tests/platform/controls/ControlsTestUtil.h"
#include "tests/platform/controls/FontTestUtil.h"

namespace kiv::test {
namespace {

// Five families, each differing in a trait that a filter test picks on: Courier is a raster,
// fixed-pitch face with two scripts and three pixel sizes, Mono TT is a fixed-pitch TrueType face,
// Roman has type 0, and Symbol offers only SYMBOL_CHARSET. Only Arial lists style names of its
// own.
std::vector<TFontFamilyInfo> dialogFamilies() {
    return {
        {u"Arial", TRUETYPE_FONTTYPE, false, {ANSI_CHARSET, GB2312_CHARSET}, {u"Regular", u"Bold"}, {}},
        {u"Courier",
         RASTER_FONTTYPE,
         true,
         {ANSI_CHARSET, RUSSIAN_CHARSET},
         {},
         {RasterFontSize(13, 0), RasterFontSize(20, 3), RasterFontSize(16, 3)}},
        {u"Mono TT", TRUETYPE_FONTTYPE, true, {ANSI_CHARSET}, {}, {}},
        {u"Roman", 0, false, {ANSI_CHARSET}, {}, {}},
        {u"Symbol", TRUETYPE_FONTTYPE, false, {SYMBOL_CHARSET}, {}, {}},
    };
}

// Turns a string list into UTF-8 so that whole lists can be compared with EXPECT_EQ and printed
// readably when they differ.
std::vector<std::string> itemTexts(const TStrings* Items) {
    std::vector<std::string> out;
    for (int i = 0; i < Items->GetCount(); ++i) out.push_back(Utf16ToUtf8(Items->Get(i)));
    return out;
}

class FontDialogFormTest : public WindowsTest {
protected:
    // Each test starts from Arial at 12 points in red. CF_INITTOLOGFONTSTRUCT makes the form take
    // its first choice from data.LogFont, and CF_EFFECTS brings in the underline and colour
    // controls.
    void SetUp() override {
        WindowsTest::SetUp();
        SetFontFamilySource(dialogFamilies);
        data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
        SetFaceName(data.LogFont, u"Arial");
        data.LogFont.lfHeight = -16;  // 12 points
        data.Color = clRed;
    }
    void TearDown() override {
        // The fake source is dropped so that later tests do not list these families.
        SetFontFamilySource(nullptr);
        WindowsTest::TearDown();
    }
    // Runs the form; Script acts as the user once it shows.
    bool run(std::function<void(TFontDialogForm&)> Script) {
        // A fresh form is built over data for each run, so whatever OK writes is in data when run
        // returns; true means OK closed the dialog.
        TFontDialogForm form(data);
        return RunDialogScript(form, data, hooked, Script);
    }
    static void click(TWinControl* Control) {
        // Clicks the control's centre, in the control's own client coordinates.
        TestInput::Click(Control->GetHandle(), TPoint{Control->GetWidth() / 2, Control->GetHeight() / 2});
        TestInput::AdvanceTime(600);  // no double click with the next one
    }
    static void clickItem(TListBox* List, const WideString& Text) {
        // A missing item fails here and names the text before ItemRect is asked for row -1; a
        // failing ASSERT returns from this helper only, so the caller goes on.
        const int i = List->GetItems()->IndexOf(Text);
        ASSERT_GE(i, 0) << Utf16ToUtf8(Text);
        const TRect r = List->ItemRect(i);
        // Five pixels in from the item's left edge and halfway down its row, so the click lands on
        // that item.
        TestInput::Click(List->GetHandle(), TPoint{r.Left + 5, (r.Top + r.Bottom) / 2});
        TestInput::AdvanceTime(600);
    }
    // The user moves a drop-down list's choice by Steps with the arrow keys.
    static void arrow(TComboBox* Combo, int Steps) {
        // Focus comes first so that the arrow keys go to this combo box.
        Combo->SetFocus();
        for (int i = 0; i < Steps; ++i) TestInput::KeyPress(VK_DOWN);
    }
    TChooseFontData data;
    std::vector<UINT> hooked;
};

TEST_F(FontDialogFormTest, TheChoiceReachesTheRecordOnOK) {
    const bool ok = run([&](TFontDialogForm& f) {
        EXPECT_EQ(f.edtFont->GetText(), u"Arial");
        EXPECT_EQ(f.lstFont->GetItemIndex(), 0);
        EXPECT_EQ(itemTexts(f.lstFont->GetItems()),
                  (std::vector<std::string>{"Arial", "Courier", "Mono TT", "Roman", "Symbol"}));
        EXPECT_EQ(f.edtStyle->GetText(), u"常规");
        EXPECT_EQ(f.edtSize->GetText(), u"12");
        // Arial is TrueType, so the size list holds all sixteen standard sizes rather than sizes
        // of its own.
        EXPECT_EQ(f.lstSize->GetItems()->GetCount(), 16) << "TrueType: the standard sizes";
        EXPECT_EQ(f.cbbColor->GetItemIndex(), 9) << "red";
        EXPECT_EQ(f.cbbScript->GetText(), FontScriptName(ANSI_CHARSET)) << "no script asked: the first";
        EXPECT_EQ(f.pnlSample->GetFont()->GetName(), u"Arial");
        EXPECT_EQ(f.pnlSample->GetFont()->GetColor(), clRed);
        EXPECT_EQ(CheckLayout(&f, "out/test-forms/font-dialog.png"), "");

        clickItem(f.lstFont, u"Courier");
        EXPECT_EQ(f.edtFont->GetText(), u"Courier");
        // Courier's character heights (cell height less internal leading) are 13, 17 and 13
        // pixels, which at 96 pixels per inch are 9.75, 12.75 and 9.75 points; they round to 10,
        // 13 and 10, and the repeated size is listed once.
        EXPECT_EQ(itemTexts(f.lstSize->GetItems()), (std::vector<std::string>{"10", "13"})) << "raster sizes";
        EXPECT_EQ(f.cbbScript->GetItems()->GetCount(), 2);
        // One step down from ANSI picks Courier's second script, RUSSIAN_CHARSET, which lfCharSet
        // and ScriptChanged show after OK.
        arrow(f.cbbScript, 1);
        clickItem(f.lstStyle, u"加粗 倾斜");
        clickItem(f.lstSize, u"10");
        click(f.chkUnderline);
        // One step down from red in the colour list gives lime.
        arrow(f.cbbColor, 1);
        // The sample panel already shows every choice made above, before OK is pressed.
        EXPECT_EQ(f.pnlSample->GetFont()->GetStyle(), fsBold | fsItalic | fsUnderline);
        EXPECT_EQ(f.pnlSample->GetFont()->GetColor(), clLime);
        click(f.btnOK);
    });
    ASSERT_TRUE(ok);
    const LOGFONT& lf = data.LogFont;
    EXPECT_EQ(FaceNameOf(lf), u"Courier");
    // 10 points at 96 pixels per inch is 13.33 pixels, which rounds to 13; the LOGFONT height is
    // negative because it gives a character height, not a cell height.
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(data.Color, clLime);
    // Both marks are set because the user moved the colour list and the script list; the
    // font-change test below shows them staying false otherwise.
    EXPECT_TRUE(data.ColorChanged);
    EXPECT_TRUE(data.ScriptChanged);
    // hooked is passed to RunDialogScript. The dialog's whole life left exactly these three
    // messages in it, in this order.
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(FontDialogFormTest, AChoiceThatCannotBeTakenKeepsTheDialogOpen) {
    struct Case {
        const char* name;
        DWORD flags;
        int sizeMin, sizeMax;
        const char16_t* face;
        const char16_t* size;
        const char* message;  // "" when OK closes the dialog
    };
    // In each case a face and a size are typed straight into the edits and OK is clicked. A
    // non-empty message is the text of the one message box the case expects, and it means the
    // dialog must stay open.
    const Case cases[] = {
        {"size not a number", 0, 0, 0, u"Arial", u"abc", "字号必须是正整数。"},
        {"size zero", 0, 0, 0, u"Arial", u"0", "字号必须是正整数。"},
        {"size above the range", CF_LIMITSIZE, 8, 20, u"Arial", u"24", "字号必须介于 8 和 20 磅之间。"},
        {"size below the range", CF_LIMITSIZE, 8, 20, u"Arial", u"7", "字号必须介于 8 和 20 磅之间。"},
        {"an empty range is no limit", CF_LIMITSIZE, 20, 8, u"Arial", u"24", ""},
        {"an unknown face forced to exist", CF_FORCEFONTEXIST, 0, 0, u"Nowhere", u"12",
         "没有该名称的字体。请从字体列表中选择一种字体。"},
        {"an unknown face typed", 0, 0, 0, u"Nowhere", u"12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These flags replace SetUp's and drop CF_EFFECTS. The face is reset because an earlier
        // case that closed with OK wrote its own face into data.LogFont.
        data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | c.flags;
        data.SizeMin = c.sizeMin;
        data.SizeMax = c.sizeMax;
        SetFaceName(data.LogFont, u"Arial");
        // Clears the recorded message boxes so that each case counts only its own.
        MessageBoxService::Reset();
        const bool ok = run([&](TFontDialogForm& f) {
            if (c.flags & CF_LIMITSIZE) {
                // A range of 8 to 20 points keeps 9 of the standard sizes. The reversed range (20,
                // 8) limits nothing, so all 16 stay.
                EXPECT_EQ(f.lstSize->GetItems()->GetCount(), c.sizeMin <= c.sizeMax ? 9 : 16);
            }
            f.edtFont->SetText(c.face);
            f.edtSize->SetText(c.size);
            click(f.btnOK);
            // The dialog is still open after the refused OK, so Escape closes it and run returns
            // false.
            if (*c.message) {
                EXPECT_EQ(f.GetModalResult(), mrNone);
                TestInput::KeyPress(VK_ESCAPE);
            }
        });
        EXPECT_EQ(ok, !*c.message);
        if (*c.message) {
            ASSERT_EQ(MessageBoxService::Records().size(), 1u);
            EXPECT_EQ(Utf16ToUtf8(MessageBoxService::Records()[0].Text), c.message);
            EXPECT_EQ(FaceNameOf(data.LogFont), u"Arial") << "nothing written";
        } else {
            // Without CF_FORCEFONTEXIST a typed face is written as it stands, even one that no
            // family has.
            EXPECT_EQ(FaceNameOf(data.LogFont), c.face);
        }
    }
}

TEST_F(FontDialogFormTest, TheFlagsFilterFamiliesAndShapeTheForm) {
    struct Case {
        const char* name;
        DWORD flags;
        std::vector<std::string> families;
    };
    // CF_TTONLY keeps the TrueType faces and CF_FIXEDPITCHONLY the fixed-pitch ones.
    // CF_SCALABLEONLY drops raster Courier, and CF_NOVECTORFONTS drops Roman, whose type is 0.
    // CF_ANSIONLY drops Symbol, whose only script is SYMBOL_CHARSET, while Arial stays for its
    // ANSI script.
    const Case cases[] = {
        {"CF_TTONLY", CF_TTONLY, {"Arial", "Mono TT", "Symbol"}},
        {"CF_FIXEDPITCHONLY", CF_FIXEDPITCHONLY, {"Courier", "Mono TT"}},
        {"CF_SCALABLEONLY", CF_SCALABLEONLY, {"Arial", "Mono TT", "Roman", "Symbol"}},
        {"CF_NOVECTORFONTS", CF_NOVECTORFONTS, {"Arial", "Courier", "Mono TT", "Symbol"}},
        {"CF_ANSIONLY", CF_ANSIONLY, {"Arial", "Courier", "Mono TT", "Roman"}},
    };
    for (const Case& c : cases) {
        data.Flags = CF_SCREENFONTS | c.flags;
        // The form is only constructed and never shown, yet its lists are already filled.
        TFontDialogForm f(data);
        std::vector<std::string> names;
        // The form's family list and its list box must both match the filtered names, in the same
        // order.
        for (const TFontListFamily& family : f.GetFamilies()) names.push_back(Utf16ToUtf8(family.Name));
        EXPECT_EQ(names, c.families) << c.name;
        EXPECT_EQ(itemTexts(f.lstFont->GetItems()), c.families) << c.name;
    }
    // Without effects, apply or help: none of them shows; nothing is chosen
    // without CF_INITTOLOGFONTSTRUCT.
    data.Flags = CF_SCREENFONTS;
    {
        TFontDialogForm f(data);
        EXPECT_FALSE(f.grpEffects->GetVisible());
        EXPECT_FALSE(f.btnApply->GetVisible());
        EXPECT_FALSE(f.btnHelp->GetVisible());
        EXPECT_EQ(f.edtFont->GetText(), u"");
        EXPECT_EQ(f.lstSize->GetItems()->GetCount(), 0);
    }
    // The NO...SEL flags leave their list unchosen; simulations off, a
    // family offers only its own styles.
    data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOSIZESEL | CF_NOSTYLESEL | CF_NOSIMULATIONS |
                 CF_APPLY | CF_SHOWHELP;
    TFontDialogForm f(data);
    EXPECT_EQ(f.edtFont->GetText(), u"Arial");
    EXPECT_EQ(f.edtSize->GetText(), u"");
    EXPECT_EQ(f.lstStyle->GetItemIndex(), -1);
    // Arial's style list holds just its two listed styles under the dialog's names, with none
    // added by simulation.
    EXPECT_EQ(itemTexts(f.lstStyle->GetItems()), (std::vector<std::string>{"常规", "加粗"}));
    EXPECT_TRUE(f.btnApply->GetVisible());
    EXPECT_TRUE(f.btnHelp->GetVisible());
    EXPECT_EQ(CheckLayout(&f, "out/test-forms/font-dialog-plain.png"), "");
}

TEST_F(FontDialogFormTest, ApplyHandsOverTheCurrentChoice) {
    // The |= keeps SetUp's flags.
    data.Flags |= CF_APPLY;
    std::vector<std::string> applied;
    // The callback reads data.LogFont, so the form must write the current choice into the record
    // before it calls Apply, while the dialog window still exists.
    data.Apply = [&](HWND Wnd) {
        EXPECT_TRUE(IsWindow(Wnd));
        applied.push_back(Utf16ToUtf8(FaceNameOf(data.LogFont)) + " " +
                          std::to_string(data.LogFont.lfHeight));
    };
    const bool ok = run([&](TFontDialogForm& f) {
        clickItem(f.lstFont, u"Mono TT");
        clickItem(f.lstSize, u"14");
        click(f.btnApply);
        // Escape after Apply cancels the dialog, so run returns false, but Apply has already
        // handed over one choice.
        TestInput::KeyPress(VK_ESCAPE);
    });
    EXPECT_FALSE(ok);
    // 14 points at 96 pixels per inch is 18.67 pixels, which rounds to 19, so the record holds
    // -19.
    EXPECT_EQ(applied, std::vector<std::string>{"Mono TT -19"});
}

TEST_F(FontDialogFormTest, AFontChangeListsTheFamiliesAgain) {
    const bool ok = run([&](TFontDialogForm& f) {
        clickItem(f.lstFont, u"Courier");
        // The source is replaced while the dialog is open, and the checks below expect the form to
        // list the six families again on its own.
        SetFontFamilySource([] {
            auto families = dialogFamilies();
            families[1].Sizes.push_back(RasterFontSize(32, 0));  // Courier 24
            families.push_back({u"Added", TRUETYPE_FONTTYPE, false, {ANSI_CHARSET}, {}, {}});
            return families;
        });
        EXPECT_EQ(f.lstFont->GetItems()->GetCount(), 6);
        EXPECT_EQ(f.lstFont->GetItems()->Get(f.lstFont->GetItemIndex()), u"Courier") << "the face stays";
        // Courier's new 32-pixel size adds 24 to the sizes it already had, and the list stays in
        // ascending order.
        EXPECT_EQ(itemTexts(f.lstSize->GetItems()), (std::vector<std::string>{"10", "13", "24"}));
        click(f.btnOK);
    });
    EXPECT_TRUE(ok);
    // The user moved neither list here, so both marks stay false and the charset is Courier's
    // first script.
    EXPECT_FALSE(data.ColorChanged);
    EXPECT_FALSE(data.ScriptChanged);
    EXPECT_EQ(data.LogFont.lfCharSet, ANSI_CHARSET) << "the first script of the face";
}

TEST_F(FontDialogFormTest, InstalledItAnswersFontRequests) {
    // Once the forms are installed, a Font request to DialogService::Execute is expected to run
    // this form, as the hook's messages show.
    InstallCommonDialogForms();
    data.Hook = [this](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> UINT_PTR {
        hooked.push_back(Msg);
        // Posting WM_CLOSE when the hook sees WM_INITDIALOG closes the dialog as soon as it
        // starts, with no script needed.
        if (Msg == WM_INITDIALOG) PostMessage(Wnd, WM_CLOSE, 0, 0);
        return 0;
    };
    TDialogRequest request;
    request.Kind = TCommonDialogKind::Font;
    request.Data = &data;
    EXPECT_FALSE(DialogService::Execute(request)) << "closed: cancelled";
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}));
    // Undoes this test's change to the shared dialog service before other tests run.
    DialogService::Reset();
}

}  // namespace
}  // namespace kiv::test
