// The combo box: items, sorting and the chosen item, the CB_ messages and
// their errors, the list dropped as a popup that never takes the focus (keys,
// clicks on it and outside it, the capture), Enter and Esc kept from the
// form's buttons while the list is down, typing a prefix, the edit of
// csDropDown, owner-drawn rows and field, notifications reflected to the
// events, and a few pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// Each test starts with a drop-down-list combo holding five unsorted items, plus a default OK
// button and a cancel button. Every event appends a line to events, so a test can compare both
// which notifications fired and their order.
class ComboBoxTest : public DialogFormTest {
protected:
    void SetUp() override {
        DialogFormTest::SetUp();
        combo = Add<TComboBox>(10, 10, 120, 0);
        combo->SetStyle(csDropDownList);
        combo->GetItems()->SetCommaText(u"beta,alpha,gamma,delta,epsilon");
        // Records the text as it is when the change fires, so a test can see each step of typing.
        combo->OnChange = [this](TObject*) { events.push_back("change " + text()); };
        combo->OnSelect = [this](TObject*) {
            events.push_back("select " + std::to_string(combo->GetItemIndex()));
        };
        combo->OnDropDown = [this](TObject*) { events.push_back("dropdown"); };
        combo->OnCloseUp = [this](TObject*) { events.push_back("closeup"); };
        ok = Add<TButton>(200, 10, 75, 25);
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { events.push_back("ok"); };
        cancel = Add<TButton>(200, 40, 75, 25);
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { events.push_back("cancel"); };
        Pump();
    }
    std::string text() const {
        std::string s;
        // Each UTF-16 unit is cast to char, which is enough for the ASCII item texts used here.
        for (char16_t c : combo->GetText()) s += static_cast<char>(c);
        return s;
    }
    // Sends a raw message to the combo's window, bypassing the class's own methods.
    LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(combo->GetHandle(), msg, w, l); }
    HWND list() const { return combo->GetListControl()->GetHandle(); }
    // The client point of the list where row `index` (of those shown) lies.
    TPoint row(int index) const {
        const int h = combo->GetItemHeight();
        // The row's vertical centre at a fixed x of 20. For example, with an item height of 16,
        // row 2 is at y = 40.
        return TPoint{20, index * h + h / 2};
    }

    TComboBox* combo = nullptr;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    std::vector<std::string> events;
};

// ---- Items and the chosen item ----

TEST_F(ComboBoxTest, TheChosenItemFollowsItsItemAndBadIndexesRaise) {
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->GetText(), u"gamma");
    // Inserting at 0 moves the chosen "gamma" from index 2 to 3, so the choice follows the item
    // rather than the index.
    combo->GetItems()->Insert(0, u"new");
    EXPECT_EQ(combo->GetItemIndex(), 3);
    // Deleting the chosen item leaves no choice and an empty text.
    combo->GetItems()->Delete(3);
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(combo->GetText(), u"");
    combo->SetItemIndex(1);
    // Valid indexes run from -1 to count - 1: 6 is past the five items and -2 is below -1. A
    // failed set leaves the choice at 1.
    EXPECT_THROW(combo->SetItemIndex(6), EListError);
    EXPECT_THROW(combo->SetItemIndex(-2), EListError);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_THROW(combo->GetItems()->Delete(9), Exception);
    combo->GetItems()->Clear();
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_TRUE(events.empty());  // changes made by the program are not notified
}

// The dropped list's window goes by the class name the system gives a
// combo box's list, which window-wide rules (skins) look for.
TEST_F(ComboBoxTest, TheListWindowIsAComboLBox) {
    combo->SetDroppedDown(true);
    EXPECT_EQ(GetClassName(list()), u"ComboLBox");
    EXPECT_TRUE(IsWindowVisible(list()));
    combo->SetDroppedDown(false);
}

TEST_F(ComboBoxTest, SortedItemsGoInOrderAndKeepTheChosenOne) {
    // Sorting moves "epsilon" from index 4 to 3, and the choice moves with it.
    combo->SetItemIndex(4);  // epsilon
    combo->SetSorted(true);
    EXPECT_EQ(combo->GetItems()->GetCommaText(), u"alpha,beta,delta,epsilon,gamma");
    EXPECT_EQ(combo->GetItemIndex(), 3);
    // "Charlie" lands at 2, between beta and delta, so the sort ignores case. Inserting before the
    // choice pushes epsilon to 4.
    EXPECT_EQ(combo->GetItems()->Add(u"Charlie"), 2);
    EXPECT_EQ(send(CB_ADDSTRING, 0, PtrToLParam(u"zeta")), 6);
    EXPECT_EQ(combo->GetItems()->GetCommaText(), u"alpha,beta,Charlie,delta,epsilon,gamma,zeta");
    EXPECT_EQ(combo->GetText(), u"epsilon");
    EXPECT_EQ(combo->GetItemIndex(), 4);
}

TEST_F(ComboBoxTest, SettingTheTextChoosesTheItemWithIt) {
    combo->SetText(u"delta");
    EXPECT_EQ(combo->GetItemIndex(), 3);
    // In the list style, text matching no item is refused, and both the choice and the text stay
    // on delta.
    combo->SetText(u"nothing like it");
    EXPECT_EQ(combo->GetItemIndex(), 3);
    EXPECT_EQ(combo->GetText(), u"delta");
    // The csDropDown style takes any text into its edit and drops the choice to -1.
    combo->SetStyle(csDropDown);
    combo->SetText(u"free text");
    EXPECT_EQ(combo->GetEditControl()->GetText(), u"free text");
    EXPECT_EQ(combo->GetItemIndex(), -1);
}

// ---- CB_ messages ----

TEST_F(ComboBoxTest, MessagesAnswerAsDefinedAndRefuseBadIndexes) {
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        const char16_t* text;  // LParam, when the message takes a text
        LRESULT expected;
        int countAfter;
        int selectedAfter;
    };
    // Goes through intptr_t so that -1 sign-extends to a full-width WPARAM.
    const auto at = [](int i) { return static_cast<WPARAM>(static_cast<std::intptr_t>(i)); };
    // Worked cases: "find wraps after start" searches from index 4, finds no "b" there, and wraps
    // to beta at 0. Inserting at 0 shifts the choice from 1 to 2. Inserting at 6 is past a count
    // of 5 and is refused. Deleting answers the 4 items left.
    const Case cases[] = {
        {"count", CB_GETCOUNT, 0, nullptr, 5, 5, 1},
        {"text length", CB_GETLBTEXTLEN, 2, nullptr, 5, 5, 1},
        {"text length out of range", CB_GETLBTEXTLEN, 5, nullptr, CB_ERR, 5, 1},
        {"find prefix, any case", CB_FINDSTRING, at(-1), u"GA", 2, 5, 1},
        {"find wraps after start", CB_FINDSTRING, 3, u"b", 0, 5, 1},
        {"find exact", CB_FINDSTRINGEXACT, at(-1), u"Delta", 3, 5, 1},
        {"find nothing", CB_FINDSTRING, at(-1), u"z", CB_ERR, 5, 1},
        {"select string", CB_SELECTSTRING, at(-1), u"eps", 4, 5, 4},
        {"select nothing keeps the choice", CB_SELECTSTRING, at(-1), u"z", CB_ERR, 5, 1},
        {"set selection", CB_SETCURSEL, 3, nullptr, 3, 5, 3},
        {"set selection out of range clears it", CB_SETCURSEL, 7, nullptr, CB_ERR, 5, -1},
        {"insert at the end", CB_INSERTSTRING, at(-1), u"omega", 5, 6, 1},
        {"insert before the chosen", CB_INSERTSTRING, 0, u"omega", 0, 6, 2},
        {"insert past the end", CB_INSERTSTRING, 6, u"omega", CB_ERR, 5, 1},
        {"delete answers the count left", CB_DELETESTRING, 4, nullptr, 4, 4, 1},
        {"delete out of range", CB_DELETESTRING, at(-1), nullptr, CB_ERR, 5, 1},
        {"item data out of range", CB_GETITEMDATA, 5, nullptr, CB_ERR, 5, 1},
        {"reset", CB_RESETCONTENT, 0, nullptr, 0, 0, -1},
        {"edit selection of a list style", CB_GETEDITSEL, 0, nullptr, CB_ERR, 5, 1},
        {"not dropped", CB_GETDROPPEDSTATE, 0, nullptr, 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Items and choice are reset before each case, so no case sees what the one before it
        // changed.
        combo->GetItems()->SetCommaText(u"beta,alpha,gamma,delta,epsilon");
        combo->SetItemIndex(1);
        EXPECT_EQ(send(c.msg, c.wParam, PtrToLParam(c.text)), c.expected);
        EXPECT_EQ(send(CB_GETCOUNT), c.countAfter);
        EXPECT_EQ(send(CB_GETCURSEL), c.selectedAfter);
    }
    char16_t buffer[16] = {};
    // CB_GETLBTEXT answers the length and copies the text; the 16-unit buffer holds "gamma" with
    // room to spare.
    EXPECT_EQ(send(CB_GETLBTEXT, 2, PtrToLParam(buffer)), 5);
    EXPECT_EQ(std::u16string(buffer), u"gamma");
    EXPECT_EQ(send(CB_GETLBTEXT, 9, PtrToLParam(buffer)), CB_ERR);
}

// ---- Keys ----

TEST_F(ComboBoxTest, KeysStepDropAndCloseWithoutTheFocusMoving) {
    combo->SetFocus();
    combo->SetItemIndex(0);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    // Alt+Down drops the list. It becomes a child of the desktop, while the focus stays on the
    // combo and the form stays active.
    TestInput::KeyPress(VK_DOWN, ssAlt);
    ASSERT_TRUE(combo->GetDroppedDown());
    EXPECT_TRUE(IsWindowVisible(list()));
    EXPECT_EQ(GetAncestor(list(), GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetFocus(), combo->GetHandle());
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    // While the list is down, Down moves only the list's highlight, and the combo's own choice
    // waits until it closes.
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(combo->GetListControl()->GetItemIndex(), 2);
    // F4 closes the list and commits the highlighted 2, so "select 2" comes before "closeup".
    TestInput::KeyPress(VK_F4);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_FALSE(IsWindowVisible(list()));
    EXPECT_EQ(combo->GetItemIndex(), 2);
    TestInput::KeyPress(VK_END);
    EXPECT_EQ(combo->GetText(), u"epsilon");
    TestInput::KeyPress(VK_HOME);
    // Home moves the choice to 0, and Up at the first item fires nothing, which is why the events
    // end with "select 0".
    TestInput::KeyPress(VK_UP);  // stays on the first
    EXPECT_EQ(events, (std::vector<std::string>{"select 1", "dropdown", "select 2", "closeup", "select 4",
                                                "select 0"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, EnterAndEscCloseTheListAndLeaveTheFormsButtonsAlone) {
    struct Case {
        const char* name;
        TComboBoxStyle style;
        Word key;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"enter in a list", csDropDownList, VK_RETURN, {"dropdown", "select 3", "closeup"}},
        {"esc in a list", csDropDownList, VK_ESCAPE, {"dropdown", "select 3", "closeup"}},
        {"enter in the edit", csDropDown, VK_RETURN, {"dropdown", "select 3", "closeup"}},
        {"esc in the edit", csDropDown, VK_ESCAPE, {"dropdown", "select 3", "closeup"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The choice is set and the events are cleared before the keys, so each case's list holds
        // only what the keys caused.
        combo->SetStyle(c.style);
        combo->SetItemIndex(2);
        combo->SetFocus();
        events.clear();
        // F4 drops the list from the choice at 2, and Down highlights 3.
        TestInput::KeyPress(VK_F4);
        TestInput::KeyPress(VK_DOWN);
        // While the list is down the combo asks for every key, so Enter and Esc come to it rather
        // than to the default or cancel button.
        EXPECT_NE(send(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
        // In both styles, Enter and Esc alike close the list and commit the highlighted 3.
        TestInput::KeyPress(c.key);
        EXPECT_FALSE(combo->GetDroppedDown());
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(GetCapture(), nullptr);
        // Closed, the keys are the form's again.
        events.clear();
        TestInput::KeyPress(c.key);
        EXPECT_EQ(events, (std::vector<std::string>{c.key == VK_RETURN ? "ok" : "cancel"}));
    }
}

TEST_F(ComboBoxTest, TabWhileTheListIsDownMovesOnAndClosesIt) {
    combo->SetFocus();
    TestInput::KeyPress(VK_F4);
    ASSERT_TRUE(combo->GetDroppedDown());
    // Tab closes the list and moves the focus on to OK, the next control in tab order, with no
    // capture left behind.
    TestInput::KeyPress(VK_TAB);
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_TRUE(ok->Focused());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, HidingTheFormTakesTheListAway) {
    combo->SetFocus();
    TestInput::KeyPress(VK_F4);
    ASSERT_TRUE(IsWindowVisible(list()));
    // Hiding the form closes the dropped list and lets go of the mouse.
    form->Hide();
    Pump();
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_FALSE(IsWindowVisible(list()));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, TypingChoosesTheFirstItemWithThePrefix) {
    combo->SetFocus();
    TestInput::TypeText(u"de");
    EXPECT_EQ(combo->GetText(), u"delta");
    // "dex" matches nothing, so the search falls back to "x" alone, matches nothing again, and
    // leaves delta chosen.
    TestInput::TypeText(u"x");  // no item starts "dex": the last character alone
    EXPECT_EQ(combo->GetText(), u"delta");
    // A pause of 1500 ms starts a fresh prefix, so "g" alone picks gamma.
    TestInput::AdvanceTime(1500);
    TestInput::TypeText(u"g");
    EXPECT_EQ(combo->GetText(), u"gamma");
    TestInput::AdvanceTime(1500);
    // An upper-case "E" picks epsilon, so the prefix match ignores case.
    TestInput::TypeText(u"E");
    EXPECT_EQ(combo->GetText(), u"epsilon");
}

TEST_F(ComboBoxTest, TheEditCompletesTypedTextFromTheItems) {
    combo->SetStyle(csDropDown);
    combo->SetFocus();
    TCustomEdit* edit = combo->GetEditControl();
    ASSERT_NE(edit, nullptr);
    // The edit holds the window focus, yet the combo counts as focused and is the form's active
    // control.
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(GetFocus(), edit->GetHandle());
    EXPECT_EQ(form->GetActiveControl(), combo);
    TestInput::TypeText(u"ga");
    // "ga" is completed to gamma, with the added "mma" selected so that the next key replaces it.
    EXPECT_EQ(combo->GetText(), u"gamma");
    EXPECT_EQ(edit->GetSelText(), u"mma");
    EXPECT_EQ(combo->GetItemIndex(), 2);
    TestInput::TypeText(u"z");  // replaces the completion
    EXPECT_EQ(combo->GetText(), u"gaz");
    EXPECT_EQ(combo->GetItemIndex(), -1);
    EXPECT_EQ(events.back(), "change gaz");
    // With no choice, Down steps to the first item, and its whole text is selected.
    TestInput::KeyPress(VK_DOWN);  // steps the list from none to the first
    EXPECT_EQ(combo->GetText(), u"beta");
    EXPECT_EQ(edit->GetSelText(), u"beta");
}

// The keys typed into the edit are the combo box's: its key events hear
// them, a key its filter clears stays out of the text, and Enter reaches
// its key press when no default button takes it.
TEST_F(ComboBoxTest, KeysTypedIntoTheEditReachTheComboBoxEvents) {
    combo->SetStyle(csDropDown);
    // With no default button, Enter reaches OnKeyPress and shows up as "down 13" and "press 13".
    ok->SetDefault(false);
    combo->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
        events.push_back("down " + std::to_string(Key));
    };
    combo->OnKeyPress = [this](TObject*, WideChar& Key) {
        events.push_back("press " + std::to_string(Key));
        if (Key >= u'a' && Key <= u'z') Key = 0;  // digits only
    };
    combo->SetFocus();
    ASSERT_EQ(GetFocus(), combo->GetEditControl()->GetHandle());
    TestInput::TypeText(u"1x2");
    EXPECT_EQ(combo->GetText(), u"12");
    TestInput::KeyPress(VK_RETURN);
    // "x" gives a key-down of 88, the upper-case virtual key, and a press of 120, the typed
    // character. No change follows it, because the filter cleared the key.
    EXPECT_EQ(events, (std::vector<std::string>{"down 49", "press 49", "change 1", "down 88", "press 120",
                                                "down 50", "press 50", "change 12", "down 13", "press 13"}));
}

// ---- Mouse ----

TEST_F(ComboBoxTest, AClickOnAnItemChoosesItAndReleasesTheMouse) {
    // A click on the field drops the list, gives the combo the focus, and captures the mouse to
    // the combo.
    TestInput::Click(combo->GetHandle(), TPoint{30, 8});
    ASSERT_TRUE(combo->GetDroppedDown());
    EXPECT_TRUE(combo->Focused());
    EXPECT_EQ(GetCapture(), combo->GetHandle());
    TRect field, dropped;
    GetWindowRect(combo->GetHandle(), field);
    GetWindowRect(list(), dropped);
    EXPECT_EQ(dropped.Top, field.Bottom);
    EXPECT_EQ(dropped.Left, field.Left);
    EXPECT_EQ(dropped.Width(), field.Width());
    // The list sits right under the field, as wide as the field, and is five item heights plus two
    // pixels tall.
    EXPECT_EQ(dropped.Height(), 5 * combo->GetItemHeight() + 2);
    // Pointing at a row highlights it in the list, but the combo's choice stays unchanged.
    TestInput::MouseMove(list(), row(3));
    EXPECT_EQ(combo->GetListControl()->GetItemIndex(), 3);
    EXPECT_EQ(combo->GetItemIndex(), -1);  // only pointed at
    // A click on a row chooses it, closes the list and releases the capture.
    TestInput::Click(list(), row(2));
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 2);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown", "select 2", "closeup"}));
}

TEST_F(ComboBoxTest, APressOutsideClosesTheListAndGoesNoFurther) {
    combo->SetItemIndex(1);
    TestInput::Click(combo->GetHandle(), TPoint{30, 8});
    ASSERT_TRUE(combo->GetDroppedDown());
    TestInput::MouseMove(list(), row(4));
    // The press on OK only closes the list. The choice stays 1, no select fires, and OK's click
    // event never happens.
    TestInput::Click(ok->GetHandle(), TPoint{10, 10});
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown", "closeup"}));
    // A press on the field while it is down closes it too.
    TestInput::Click(combo->GetHandle(), TPoint{30, 8});
    TestInput::Click(combo->GetHandle(), TPoint{30, 8});
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, TheEditStyleDropsFromItsButtonOnly) {
    combo->SetStyle(csDropDown);
    // ButtonRect is in the combo's client coordinates, which is why it is clicked on the combo's
    // own handle.
    const TRect button = combo->ButtonRect();
    // In the edit style, a click in the edit only gives the focus; only the button drops the list.
    TestInput::Click(combo->GetEditControl()->GetHandle(), TPoint{10, 5});
    EXPECT_FALSE(combo->GetDroppedDown());
    EXPECT_TRUE(combo->Focused());
    TestInput::Click(combo->GetHandle(), TPoint{button.Left + 5, 5});
    EXPECT_TRUE(combo->GetDroppedDown());
    TestInput::Click(list(), row(0));
    EXPECT_EQ(combo->GetText(), u"beta");
    EXPECT_EQ(GetCapture(), nullptr);
}

// Destroyed while its edit has the focus, the combo box hears nothing of the
// focus the edit loses on the way out (it would be a call into a combo box
// half destroyed), and the form goes on.
TEST_F(ComboBoxTest, DestroyedWhileItsEditHasTheFocus) {
    combo->SetStyle(csDropDown);
    combo->SetFocus();
    ASSERT_EQ(GetFocus(), combo->GetEditControl()->GetHandle());
    delete combo;
    // The pointer is cleared after the delete so nothing later in the test uses the destroyed
    // combo.
    combo = nullptr;
    events.clear();
    ok->SetFocus();
    // The form still works: Enter on OK fires only "ok", with no events left over from the
    // destroyed combo.
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(events, (std::vector<std::string>{"ok"}));
}

TEST_F(ComboBoxTest, TheListHoldsDropDownCountRowsAndScrollsTheRest) {
    combo->SetDropDownCount(3);
    combo->SetItemIndex(4);
    combo->SetFocus();
    SendMessage(combo->GetHandle(), CB_SHOWDROPDOWN, 1, 0);
    TRect r;
    GetWindowRect(list(), r);
    EXPECT_EQ(r.Height(), 3 * combo->GetItemHeight() + 2);
    // With three rows and item 4 chosen, a top index of 2 shows rows 2 to 4, so the chosen item is
    // on view.
    EXPECT_EQ(combo->GetListControl()->GetTopIndex(), 2);  // the chosen item shows
    // One wheel notch up scrolls the list from 2 back to 0 and leaves it dropped.
    TestInput::Wheel(combo->GetHandle(), TPoint{5, 5}, WHEEL_DELTA);
    EXPECT_EQ(combo->GetListControl()->GetTopIndex(), 0);
    EXPECT_TRUE(combo->GetDroppedDown());
    SendMessage(combo->GetHandle(), CB_SHOWDROPDOWN, 0, 0);
    // Near the bottom of the screen the list opens above the field.
    form->SetTop(GetWorkArea().Bottom - 40);
    TRect where, field;
    SendMessage(combo->GetHandle(), CB_GETDROPPEDCONTROLRECT, 0, PtrToLParam(&where));
    GetWindowRect(combo->GetHandle(), field);
    EXPECT_EQ(where.Bottom, field.Top);
}

// ---- Owner draw ----

TEST_F(ComboBoxTest, OwnerDrawnRowsAndFieldGoThroughTheEvents) {
    combo->SetStyle(csOwnerDrawVariable);
    // Row heights come out as 10, 12, 14, 16 and 18, which sum to 70; with two pixels more the
    // list is 72 tall.
    combo->OnMeasureItem = [](TWinControl*, int index, int& height) { height = 10 + 2 * index; };
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    combo->OnDrawItem = [&](TWinControl* control, int index, const TRect& r, TOwnerDrawState state) {
        drawn.emplace_back(index, state);
        auto* c = static_cast<TComboBox*>(control)->GetCanvas();
        // Row 1 is filled red and every other row lime, so the pixels below show which row was
        // drawn where.
        c->GetBrush()->SetColor(index == 1 ? clRed : clLime);
        c->FillRect(r);
    };
    combo->SetItemIndex(1);
    combo->SetFocus();
    Pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().first, 1);
    // The field is drawn last with item 1 and the edit, selected and focused states.
    EXPECT_EQ(drawn.back().second, odComboBoxEdit | odSelected | odFocused);
    // The combo sits at (10, 10), so this is 10 across and 8 down inside the field, on the red
    // item 1.
    EXPECT_EQ(Pixel(10 + 10, 10 + 8), Rgb(clRed));
    drawn.clear();
    TestInput::KeyPress(VK_F4);
    Pump();
    TRect r;
    GetWindowRect(list(), r);
    EXPECT_EQ(r.Height(), 10 + 12 + 14 + 16 + 18 + 2);
    std::vector<int> rows;
    // Draws flagged odComboBoxEdit belong to the field; only the list's rows are kept.
    for (const auto& d : drawn)
        if (!(d.second & odComboBoxEdit)) rows.push_back(d.first);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 4}));
    // Row 1 (10 pixels down, 12 high) of the list is painted red.
    EXPECT_EQ(RenderedPixel(list(), 30, 10 + 6), Rgb(clRed));
    EXPECT_EQ(RenderedPixel(list(), 30, 5), Rgb(clLime));
    TestInput::KeyPress(VK_ESCAPE);
}

// ---- Pixels ----

TEST_F(ComboBoxTest, TheFieldShowsTheChoiceHighlightedWhileFocused) {
    combo->SetItemIndex(0);
    const int cw = combo->GetClientWidth();
    const TRect button = combo->ButtonRect();
    // Client area starts two pixels in, inside the sunken edge.
    EXPECT_EQ(Pixel(10 + 2 + 60, 10 + 2 + 6), Rgb(clWindow));
    combo->SetFocus();
    EXPECT_EQ(Pixel(10 + 2 + 60, 10 + 2 + 6), Rgb(clHighlight));
    // The button: raised, its highlight inside the dark frame.
    EXPECT_EQ(Pixel(10 + 2 + button.Left + 1, 10 + 2 + 1), Rgb(clBtnHighlight));
    // cw - 4 is inside the button, away from its edges, so the pixel shows the button's face.
    EXPECT_EQ(Pixel(10 + 2 + cw - 4, 10 + 2 + 4), Rgb(clBtnFace));
    // Held down it looks pushed; the list shows the choice in the highlight.
    TestInput::MouseDown(combo->GetHandle(), TPoint{button.Left + 4, 4});
    // Holding the mouse down on the button drops the list at once, and the same pixel turns to
    // shadow to show the button pushed.
    EXPECT_EQ(Pixel(10 + 2 + button.Left + 1, 10 + 2 + 1), Rgb(clBtnShadow));
    EXPECT_EQ(RenderedPixel(list(), 60, row(0).Y), Rgb(clHighlight));
    EXPECT_EQ(RenderedPixel(list(), 60, row(1).Y), Rgb(clWindow));
    // Letting go over the button keeps the list open, and Esc then closes it and frees the
    // capture.
    TestInput::MouseUp(combo->GetHandle(), TPoint{button.Left + 4, 4});
    EXPECT_TRUE(combo->GetDroppedDown());
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
}  // namespace kiv::test
