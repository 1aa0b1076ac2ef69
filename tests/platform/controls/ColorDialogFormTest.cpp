// The colour dialog of our own, driven by clicks and keys: the basic and
// custom swatches, the red/green/blue edits, adding custom colours, opening
// out, OK and Cancel, the record's hook, and its layout.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/controls/ColorDialogForm.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/graphics/ColorTables.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class ColorDialogFormTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Every custom slot is marked unset with TColor(-1), so a test can tell which slots the
        // dialog wrote. For example, after two adds CustColors[2] must still read -1.
        for (TColor& c : data.CustColors) c = TColor(-1);
    }
    // Runs the form; Script acts as the user once it shows.
    bool run(std::function<void(TColorDialogForm&)> Script) {
        // The form edits the fixture's data, and RunDialogScript also gets hooked, so the hook's
        // messages and the dialog's result are both visible once run returns.
        TColorDialogForm form(data);
        return RunDialogScript(form, data, hooked, Script);
    }
    // Clicks the middle of Control. A windowed control with a handle gets the click in its own
    // client coordinates (half its width and height). Any other control is clicked at the centre
    // of its bounds in the form's client coordinates.
    static void click(TForm& Form, TControl* Control) {
        const TRect r = Control->GetBoundsRect();
        TPoint p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
        if (auto* win = dynamic_cast<TWinControl*>(Control); win && win->HandleAllocated()) {
            TestInput::Click(win->GetHandle(), TPoint{r.Width() / 2, r.Height() / 2});
        } else {
            TestInput::Click(Form.GetHandle(), p);
        }
        TestInput::AdvanceTime(600);  // no double click with the next one
    }
    TChooseColorData data;
    std::vector<UINT> hooked;
};

TEST_F(ColorDialogFormTest, ABasicColourThenOK) {
    // CC_RGBINIT makes data.Color the starting colour. CC_ENABLEHOOK is what fills hooked, which
    // is checked at the end.
    data.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    data.Color = 0xC0C0C0;
    const bool ok = run([&](TColorDialogForm& f) {
        EXPECT_TRUE(f.btnBasic[31]->GetDown()) << "the starting colour's swatch";
        EXPECT_EQ(f.edtRed->GetText(), u"192");
        EXPECT_FALSE(f.edtRed->GetVisible()) << "not opened out";
        // 204 is the width when the dialog is not opened out; the CC_FULLOPEN test expects 400.
        EXPECT_EQ(f.GetClientWidth(), 204);
        EXPECT_EQ(CheckLayout(&f, "out/test-forms/color-dialog.png"), "");
        click(f, f.btnBasic[13]);
        EXPECT_EQ(f.GetCurrentColor(), kColorPalette[13]);
        TestInput::KeyPress(VK_RETURN);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(data.Color, kColorPalette[13]);
    EXPECT_EQ(data.CustColors[0], TColor(-1)) << "an unset custom colour stays unset";
    // Over the whole run the hook sees just these three messages in this order; the click and the
    // Enter key do not show up among them.
    EXPECT_EQ(hooked, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(ColorDialogFormTest, OpenedOutTheRgbPartMakesCustomColours) {
    // With CC_FULLOPEN the dialog starts opened out, so the red, green and blue edits are visible
    // and the Define button is disabled.
    data.Flags = CC_RGBINIT | CC_FULLOPEN;
    data.Color = RGB(10, 20, 30);
    data.CustColors[3] = RGB(1, 2, 3);
    const bool ok = run([&](TColorDialogForm& f) {
        EXPECT_EQ(f.GetClientWidth(), 400);
        EXPECT_FALSE(f.btnDefine->GetEnabled());
        EXPECT_EQ(CheckLayout(&f, "out/test-forms/color-dialog-full.png"), "");
        EXPECT_EQ(f.edtGreen->GetText(), u"20");
        f.edtRed->SetText(u"255");
        f.edtBlue->SetText(u"999");  // out of range: the part keeps its value
        // Red takes the typed 255, blue keeps 30 from the starting colour, and green is still 20.
        EXPECT_EQ(f.GetCurrentColor(), RGB(255, 20, 30));
        // The two adds fill custom slots 0 and 1 in that order, even though slot 3 was already
        // set; slot 2 stays unset.
        click(f, f.btnAdd);
        click(f, f.btnBasic[0]);
        click(f, f.btnAdd);
        // Clicking custom swatch 3 picks the colour preset there, and OK then writes that colour
        // back as data.Color.
        click(f, f.btnCustom[3]);
        EXPECT_EQ(f.GetCurrentColor(), RGB(1, 2, 3));
        click(f, f.btnOK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(data.Color, RGB(1, 2, 3));
    EXPECT_EQ(data.CustColors[0], RGB(255, 20, 30));
    EXPECT_EQ(data.CustColors[1], kColorPalette[0]);
    EXPECT_EQ(data.CustColors[2], TColor(-1));
}

TEST_F(ColorDialogFormTest, OpeningOutAndCancelling) {
    struct Case {
        const char* name;
        DWORD flags;
        bool canOpen;
    };
    const Case cases[] = {{"MayOpenOut", 0, true}, {"PreventFullOpen", CC_PREVENTFULLOPEN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Flags = c.flags;
        data.Color = 0x123456;
        const bool ok = run([&](TColorDialogForm& f) {
            EXPECT_EQ(f.GetCurrentColor(), 0) << "without CC_RGBINIT the dialog starts black";
            EXPECT_EQ(f.btnDefine->GetEnabled(), c.canOpen);
            // Define opens the dialog out only when CC_PREVENTFULLOPEN is absent.
            click(f, f.btnDefine);
            EXPECT_EQ(f.GetFullOpen(), c.canOpen);
            click(f, f.btnBasic[5]);
            // Escape cancels after a basic swatch was picked, so the check below shows the pick
            // never reaches data.
            TestInput::KeyPress(VK_ESCAPE);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(data.Color, 0x123456) << "Cancel writes nothing";
    }
}

TEST_F(ColorDialogFormTest, HelpGoesToTheApplicationWindow) {
    data.Flags = CC_SHOWHELP;
    int helps = 0;
    // Counts help messages reaching the main window. Returning false lets each message carry on to
    // its normal handling.
    const int key = Application->HookMainWindow([&](TMessage& m) {
        if (m.Msg == HelpMessage()) ++helps;
        return false;
    });
    run([&](TColorDialogForm& f) {
        EXPECT_TRUE(f.btnHelp->GetVisible());
        click(f, f.btnHelp);
        click(f, f.btnCancel);
    });
    // Unhooked before the check so that the counting lambda, which holds a reference to helps, is
    // not left behind.
    Application->UnhookMainWindow(key);
    // One click on Help gives exactly one help message.
    EXPECT_EQ(helps, 1);
}

}  // namespace
}  // namespace kiv::test
