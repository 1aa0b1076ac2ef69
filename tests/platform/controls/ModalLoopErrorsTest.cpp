// Errors raised while a modal form's loop handles a message (a click
// handler, a close query, a dialog opened from the modal form): the error
// box tells of them, the forms stay open, and ShowModal still ends with the
// result set and the other windows enabled again.  Each case runs with the
// scripted message service (the box is recorded) and with our own message
// box form (shown, answered with Enter).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/FormControls.h"
#include "platform/controls/MessageBoxForm.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// A dialog whose Fail button raises an error, whose Open button shows
// another such dialog modally, and whose OK button closes it.
class TFailingDialog : public TForm {
public:
    explicit TFailingDialog(const WideString& Name) : TForm(nullptr) {
        SetName(Name);
        SetBounds(100, 100, 300, 120);
        btnFail = MakeControl<TButton>(this, this, u"btnFail", 10, 10, 80, 25);
        btnFail->OnClick = [this](TObject*) { throw Exception(u"坏了: " + GetName()); };
        btnOpen = MakeControl<TButton>(this, this, u"btnOpen", 100, 10, 80, 25);
        btnOpen->OnClick = [this](TObject*) {
            TFailingDialog inner(u"inner");
            InnerResult = inner.ShowModal();
        };
        btnOK = MakeControl<TButton>(this, this, u"btnOK", 190, 10, 80, 25);
        btnOK->SetModalResult(mrOk);
    }
    TButton* btnFail;
    TButton* btnOpen;
    TButton* btnOK;
    TModalResult InnerResult = mrNone;
};

void clickButton(TButton* Button) {
    TestInput::Click(Button->GetHandle(), TPoint{Button->GetWidth() / 2, Button->GetHeight() / 2});
    TestInput::AdvanceTime(600);  // the next click stays single
}

class ModalLoopErrorsTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        main = std::make_unique<TForm>(nullptr);
        main->SetBounds(0, 0, 500, 400);
        main->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        Application->OnIdle = nullptr;
        main.reset();
        MessageBoxService::Reset();
        WindowsTest::TearDown();
    }

    // Shows Dialog modally; at each idle of the loops the user acts: an
    // error box that is up is answered with Enter (its text kept in Boxes),
    // else the next step runs on the active dialog.  A dialog still open
    // after the last step is ended with mrAbort and the test fails.
    using Step = std::function<void(TFailingDialog&)>;
    TModalResult run(TFailingDialog& Dialog, std::vector<Step> Steps) {
        std::size_t next = 0;
        Application->OnIdle = [&](TObject*, bool& Done) {
            Done = false;
            if (auto* box = dynamic_cast<TMessageBoxForm*>(Screen->GetActiveForm())) {
                Boxes.push_back(Utf16ToUtf8(box->lblText->GetCaption()));
                TestInput::KeyPress(VK_RETURN);
                return;
            }
            auto* active = dynamic_cast<TFailingDialog*>(Screen->GetActiveForm());
            if (!active || active->GetModalResult() != mrNone) return;
            if (next < Steps.size()) {
                Steps[next++](*active);
            } else {
                ADD_FAILURE() << "the dialog stayed open";
                active->SetModalResult(mrAbort);
            }
        };
        const TModalResult result = Dialog.ShowModal();
        Application->OnIdle = nullptr;
        EXPECT_EQ(next, Steps.size()) << "the dialog closed before its last step";
        return result;
    }

    // The texts of the error boxes, recorded or shown.
    std::vector<std::string> reported() const {
        std::vector<std::string> out = Boxes;
        if (!MessageBoxService::HasHandler())
            for (const auto& r : MessageBoxService::Records()) out.push_back(Utf16ToUtf8(r.Text));
        return out;
    }

    std::unique_ptr<TForm> main;
    std::vector<std::string> Boxes;
};

TEST_F(ModalLoopErrorsTest, AnErrorIsReportedAndTheModalFormsStayOpen) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;  // the error boxes, in order
    };
    const auto stillOpen = [](const char* name) {
        return [name](TFailingDialog& d) {
            EXPECT_EQ(Utf16ToUtf8(d.GetName()), name) << "the active dialog";
            EXPECT_TRUE(d.GetVisible());
        };
    };
    const Case cases[] = {
        {"a click handler fails",
         {[](TFailingDialog& d) { clickButton(d.btnFail); }, stillOpen("outer"),
          [](TFailingDialog& d) { clickButton(d.btnOK); }},
         {"坏了: outer"}},
        {"the close query fails once",
         {[](TFailingDialog& d) {
              bool failed = false;
              d.OnCloseQuery = [failed](TObject*, bool&) mutable {
                  if (!std::exchange(failed, true)) throw Exception(u"不能关闭");
              };
              clickButton(d.btnOK);
          },
          stillOpen("outer"), [](TFailingDialog& d) { clickButton(d.btnOK); }},
         {"不能关闭"}},
        {"a dialog opened from the modal form fails",
         {[](TFailingDialog& d) { clickButton(d.btnOpen); },
          [](TFailingDialog& d) { clickButton(d.btnFail); }, stillOpen("inner"),
          [this](TFailingDialog& d) {
              // The outer dialog waits behind the inner one, as the main form does.
              EXPECT_FALSE(IsWindowEnabled(main->GetHandle()));
              clickButton(d.btnFail);
          },
          [](TFailingDialog& d) { clickButton(d.btnOK); }, stillOpen("outer"),
          [](TFailingDialog& d) {
              EXPECT_EQ(d.InnerResult, mrOk);
              clickButton(d.btnOK);
          }},
         {"坏了: inner", "坏了: inner"}},
    };
    for (const bool boxForm : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (boxForm ? ", our message box" : ", scripted box"));
            MessageBoxService::Reset();
            if (boxForm) InstallMessageBoxForm();
            Boxes.clear();
            TFailingDialog outer(u"outer");
            EXPECT_EQ(run(outer, c.steps), mrOk);
            EXPECT_EQ(reported(), c.expected);
            EXPECT_FALSE(outer.GetVisible());
            EXPECT_TRUE(IsWindowEnabled(main->GetHandle()));
            EXPECT_EQ(GetActiveWindow(), main->GetHandle());
        }
    }
}

}  // namespace
}  // namespace kiv
