// The focus as forms keep it (the active control, a control that reports
// focus for another, focusing the active control while the focus is inside
// it, the first field of a freshly shown form), a focus change that
// completes when a kill-focus handler raises, and child windows made
// parentless as drop-down lists are.
#include <functional>
#include <stdexcept>

#include "WindowsTestUtil.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/windows/Controls.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {
namespace {

// A plain window control; with Stand set it reports its focus as Stand's, as
// an in-place editor does for its grid.
class TFocusProbe : public TCustomControl {
public:
    explicit TFocusProbe(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
    TWinControl* Stand = nullptr;
    int SetFocusCount = 0;
    bool ThrowOnKillFocus = false;

    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_SETFOCUS && Stand) {
            TCustomForm* form = GetParentForm(this);
            if (!form || form->SetFocusedControl(Stand)) Dispatch(Message);
            return;
        }
        TCustomControl::WndProc(Message);
    }
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_SETFOCUS) ++SetFocusCount;
        if (Message.Msg == WM_KILLFOCUS && ThrowOnKillFocus) throw std::runtime_error("kill focus failed");
        TCustomControl::Dispatch(Message);
    }
};

class FocusTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 300, 200);
        grid = make(form.get(), 10, 10, 200, 150);
        editor = make(grid, 20, 20, 60, 20);
        editor->Stand = grid;
        other = make(form.get(), 220, 10, 50, 50);
        form->Show();
        Pump();
    }
    void TearDown() override {
        form.reset();
        WindowsTest::TearDown();
    }
    TFocusProbe* make(TWinControl* parent, int x, int y, int w, int h) {
        auto* c = new TFocusProbe(form.get());
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        return c;
    }
    std::unique_ptr<TForm> form;
    TFocusProbe* grid = nullptr;
    TFocusProbe* editor = nullptr;
    TFocusProbe* other = nullptr;
};

TEST_F(FocusTest, AControlsFocusMakesItTheActiveControl) {
    SetFocus(other->GetHandle());
    EXPECT_EQ(form->GetActiveControl(), other);
    EXPECT_EQ(other->SetFocusCount, 1);
}

TEST_F(FocusTest, AnEditorWithTheFocusLeavesItsGridActive) {
    grid->SetFocus();
    SetFocus(editor->GetHandle());
    EXPECT_TRUE(editor->Focused());
    EXPECT_EQ(form->GetActiveControl(), grid);
    EXPECT_EQ(Screen->GetActiveControl(), grid);
    EXPECT_EQ(editor->SetFocusCount, 1);
    // Focusing the grid, the active control, while its editor has the focus keeps the focus there.
    grid->SetFocus();
    EXPECT_TRUE(editor->Focused());
    form->SetFocus();
    EXPECT_TRUE(editor->Focused());
    EXPECT_EQ(grid->SetFocusCount, 1);
    // Another control takes it, and then the grid gets it back for itself.
    other->SetFocus();
    EXPECT_TRUE(other->Focused());
    grid->SetFocus();
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(form->GetActiveControl(), grid);
}

TEST_F(FocusTest, FocusingAControlThatIsNotActiveMovesTheFocusOutOfItsChild) {
    SetFocus(editor->GetHandle());
    ASSERT_EQ(form->GetActiveControl(), grid);
    form->SetFocusedControl(other);  // the form now counts another control active
    grid->SetFocus();
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(form->GetActiveControl(), grid);
}

TEST_F(FocusTest, AFormBeingDestroyedDropsTheFocusReport) {
    struct TClosingForm : TForm {
        using TForm::TForm;
        bool Refuse = false;
        bool SetFocusedControl(TWinControl* Control) override {
            return !Refuse && TForm::SetFocusedControl(Control);
        }
    };
    TClosingForm f(nullptr);
    f.SetBorderStyle(bsNoneForm);
    auto* c = new TFocusProbe(&f);
    c->SetParent(&f);
    c->SetTabStop(false);  // the form shows with the focus on itself
    f.Show();
    f.Refuse = true;
    SetFocus(c->GetHandle());
    EXPECT_EQ(GetFocus(), c->GetHandle());
    EXPECT_EQ(c->SetFocusCount, 0);
    EXPECT_EQ(f.GetActiveControl(), nullptr);
}

TEST_F(FocusTest, FocusChangeCompletesWhenTheKillFocusHandlerRaises) {
    other->SetFocus();
    other->ThrowOnKillFocus = true;
    const int before = grid->SetFocusCount;
    ReportedErrors reported;
    // The caller only asked for the change: the error waits for the loop.
    EXPECT_NO_THROW(grid->SetFocus());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->SetFocusCount, before + 1);
    EXPECT_EQ(form->GetActiveControl(), grid);
    EXPECT_TRUE(reported.Texts().empty());
    Pump();
    EXPECT_EQ(reported.Texts(), std::vector<std::string>{"kill focus failed"});
    other->ThrowOnKillFocus = false;
}

// ---- The first field of a freshly shown form ----

// Keys typed into a form just shown reach the first field of its tab order
// that can take them, unless the form names its active control.
class FirstFieldTest : public WindowsTest {};

TEST_F(FirstFieldTest, TypingIntoAFreshlyShownFormReachesItsFirstField) {
    struct Case {
        const char* name;
        std::function<void(TForm&, TEdit& first, TEdit& second)> arrange;
        const char16_t* first;  // the two fields' texts after typing "3"
        const char16_t* second;
    };
    const Case cases[] = {
        {"the first field", [](TForm&, TEdit&, TEdit&) {}, u"3", u""},
        {"tab order, not creation order", [](TForm&, TEdit&, TEdit& b) { b.SetTabOrder(0); }, u"", u"3"},
        {"a disabled field is passed over", [](TForm&, TEdit& a, TEdit&) { a.SetEnabled(false); }, u"", u"3"},
        {"a field out of the tab order is passed over", [](TForm&, TEdit& a, TEdit&) { a.SetTabStop(false); },
         u"", u"3"},
        {"the active control the form names", [](TForm& f, TEdit&, TEdit& b) { f.SetActiveControl(&b); }, u"",
         u"3"},
        {"no field can take it: the form keeps the focus",
         [](TForm&, TEdit& a, TEdit& b) {
             a.SetEnabled(false);
             b.SetVisible(false);
         },
         u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        form.SetBorderStyle(bsDialog);
        form.SetBounds(100, 100, 300, 120);
        auto* label = new TLabel(&form);
        label->SetParent(&form);
        label->SetBounds(10, 14, 60, 16);
        auto* first = new TEdit(&form);
        first->SetParent(&form);
        first->SetBounds(80, 10, 100, 22);
        auto* second = new TEdit(&form);
        second->SetParent(&form);
        second->SetBounds(80, 40, 100, 22);
        c.arrange(form, *first, *second);
        form.Show();
        TestInput::TypeText(u"3");
        EXPECT_EQ(first->GetText(), c.first);
        EXPECT_EQ(second->GetText(), c.second);
        if (!*c.first && !*c.second) {
            EXPECT_EQ(GetFocus(), form.GetHandle());
        }
    }
}

// ---- Popups ----

class PopupTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        owner = TopLevel(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        field = Child(owner, 10, 10, 100, 20);
        SetFocus(field);
        popup = Child(owner, 10, 30, 100, 80, WS_CHILD | WS_BORDER, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
        TRect before;
        GetWindowRect(popup, before);
        popupOnScreen = before;
        SetParent(popup, nullptr);
        Log().clear();
    }
    HWND owner = nullptr, field = nullptr, popup = nullptr;
    TRect popupOnScreen;
};

TEST_F(PopupTest, AParentlessChildLiesOnTheDesktopWhereItWas) {
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetParent(popup), nullptr);
    TRect r;
    GetWindowRect(popup, r);
    EXPECT_EQ(r, popupOnScreen);
    // Placed in screen coordinates, shown without activation, above every top-level window.
    const HWND other = TopLevel(500, 500, 200, 200);
    ASSERT_TRUE(SetWindowPos(popup, nullptr, 520, 520, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW));
    GetWindowRect(popup, r);
    EXPECT_EQ(r, Bounds(520, 520, 100, 80));
    EXPECT_EQ(WindowFromPoint(TPoint{530, 530}), popup);
    EXPECT_EQ(GetChildWindows(nullptr).front(), popup);
    BringWindowToTop(other);
    EXPECT_EQ(WindowFromPoint(TPoint{530, 530}), popup);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(PopupTest, AClickReachesThePopupWithoutActivationOrFocus) {
    SetWindowPos(popup, nullptr, 400, 400, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(GetActiveWindow(), owner);
    TestInput::Click(popup, TPoint{5, 5});
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), field);
    const auto presses = Filtered({WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].Window, popup);
    EXPECT_EQ(presses[0].LParam, MAKELPARAM(5, 5));
    EXPECT_TRUE(Filtered({WM_ACTIVATE, WM_KILLFOCUS}).empty());
    // Nor does asking for its activation make it the active window.
    SetActiveWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(PopupTest, ShowingWithoutNoActivateStillLeavesTheActivationAlone) {
    ShowWindow(popup, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), field);
}

TEST_F(PopupTest, APopupMadeAChildAgainIsPlacedInItsParent) {
    SetParent(popup, owner);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_TRUE(IsChild(owner, popup));
}

}  // namespace
}  // namespace kiv::test
