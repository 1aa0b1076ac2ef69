// How an edit box takes the focus: entered from the keyboard (Tab, a
// label's accelerator) a single-line edit selects all its text, so what is
// typed replaces the old value; a click into it places the caret; a memo
// keeps its caret.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Panel.h"
#include "platform/controls/UpDown.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

class EditEntrySelectionTest : public DialogFormTest {
protected:
    // The control the focus starts on, first in the tab order.
    TButton* startButton(TWinControl* Parent = nullptr) {
        auto* b = Add<TButton>(8, 8, 75, 23, Parent);
        b->SetCaption(u"Start");
        return b;
    }
};

TEST_F(EditEntrySelectionTest, TabIntoAnEditSelectsItsTextSoTypingReplacesIt) {
    enum class Kind { Edit, ComboEdit, UpDownBuddy, Memo };
    struct Case {
        const char* name;
        Kind kind;
        const char16_t* text;
        const char16_t* expected;  // after typing "2"
    };
    const Case cases[] = {
        {"edit", Kind::Edit, u"15", u"2"},
        {"combo box's edit", Kind::ComboEdit, u"16", u"2"},
        {"up-down's buddy edit", Kind::UpDownBuddy, u"0", u"2"},
        // A memo is not a field with one value: its caret stays where it was.
        {"memo", Kind::Memo, u"15", u"215"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a panel of its own, gone with it afterwards.
        std::unique_ptr<TPanel> host(Add<TPanel>(0, 0, 300, 200));
        TButton* start = startButton(host.get());
        TWinControl* target = nullptr;
        std::function<WideString()> textOf;
        switch (c.kind) {
            case Kind::Edit:
            case Kind::UpDownBuddy: {
                auto* edit = Add<TEdit>(8, 40, 80, 21, host.get());
                edit->SetText(c.text);
                if (c.kind == Kind::UpDownBuddy) {
                    auto* ud = Add<TUpDown>(88, 40, 16, 21, host.get());
                    ud->SetAssociate(edit);
                    ud->SetPosition(StrToInt(c.text));
                }
                target = edit;
                textOf = [edit] { return edit->GetText(); };
                break;
            }
            case Kind::ComboEdit: {
                auto* combo = Add<TComboBox>(8, 40, 80, 21, host.get());
                combo->SetStyle(csDropDown);
                combo->GetItems()->Add(u"8");
                combo->GetItems()->Add(u"16");
                combo->SetText(c.text);
                target = combo;
                textOf = [combo] { return combo->GetText(); };
                break;
            }
            case Kind::Memo: {
                auto* memo = Add<TMemo>(8, 40, 120, 60, host.get());
                memo->SetText(c.text);
                target = memo;
                textOf = [memo] { return memo->GetText(); };
                break;
            }
        }
        start->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress(VK_TAB);
        ASSERT_TRUE(target->Focused() || IsChild(target->GetHandle(), GetFocus()));
        TestInput::TypeText(u"2");
        EXPECT_EQ(Utf16ToUtf8(textOf()), Utf16ToUtf8(c.expected));
        // The panel's controls belong to the form: they go first.
        while (host->GetControlCount() > 0) delete host->GetControls(host->GetControlCount() - 1);
    }
}

TEST_F(EditEntrySelectionTest, AnAcceleratorSelectsAClickPlacesTheCaret) {
    TButton* start = startButton();
    auto* label = Add<TLabel>(8, 44, 60, 14);
    label->SetCaption(u"&Left:");
    auto* edit = Add<TEdit>(70, 40, 120, 21);
    edit->SetText(u"123456");
    label->SetFocusControl(edit);
    start->SetFocus();
    TestInput::Pump();
    TestInput::KeyPress('L', ssAlt);
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelLength(), 6);

    // Back to the button, then a click well inside the text: the caret goes
    // where the click is and nothing is selected.
    start->SetFocus();
    TestInput::Pump();
    TestInput::AdvanceTime(600);
    TestInput::Click(edit->GetHandle(), TPoint{edit->GetClientWidth() - 4, edit->GetClientHeight() / 2});
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->GetSelLength(), 0);
    EXPECT_EQ(edit->GetSelStart(), 6);
    TestInput::TypeText(u"7");
    EXPECT_EQ(Utf16ToUtf8(edit->GetText()), "1234567");
}

}  // namespace
}  // namespace kiv::test
