// Answering the message box of our own in tests, as a user would: while it
// exists, a BoxUser runs its step on the box once the box shows and is the
// active window (from the application's idle time, while the box's loop
// waits for input).  The step presses keys and clicks buttons.  A box the
// step leaves open is closed with its first button, and the test fails.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/controls/MessageBoxForm.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {

class BoxUser {
public:
    explicit BoxUser(std::function<void(TMessageBoxForm&)> Step) : FStep(std::move(Step)) {
        Application->OnIdle = [this](TObject*, bool&) {
            auto* box = dynamic_cast<TMessageBoxForm*>(Screen->GetActiveForm());
            if (!box) return;
            if (FActed) {
                ADD_FAILURE() << "the box is still open after the user acted";
                box->SetModalResult(box->Buttons.front()->GetModalResult());
                return;
            }
            FActed = true;
            FStep(*box);
        };
    }
    ~BoxUser() { Application->OnIdle = nullptr; }
    BoxUser(const BoxUser&) = delete;
    BoxUser& operator=(const BoxUser&) = delete;

    // Whether a box showed and the step ran.
    bool Acted() const { return FActed; }

    // A left click in the middle of a button of the box.
    static void Click(TButton* Button) {
        TestInput::Click(Button->GetHandle(), TPoint{Button->GetWidth() / 2, Button->GetHeight() / 2});
        TestInput::AdvanceTime(600);  // the next click stays single
    }

private:
    std::function<void(TMessageBoxForm&)> FStep;
    bool FActed = false;
};

}  // namespace kiv::test
