// The layout check names a check box or radio button too narrow for its
// box and caption; a push button and a wide enough box button pass.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/LayoutCheck.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// Adds nothing to DialogFormTest, whose form and Add helper the test uses.
class LayoutCaptionCutTest : public DialogFormTest {};

TEST_F(LayoutCaptionCutTest, ABoxButtonNarrowerThanItsCaptionIsNamed) {
    enum class Kind { Check, Radio, Push };
    struct Case {
        const char* name;
        Kind kind;
        int width;
        bool cut;
    };
    // Each case places one button at 10, 10, 17 high (23 for the push button). Widths of 40 and 54
    // leave too little room for the box and this caption, while 200 leaves enough. The push button
    // at 40 is expected to pass all the same.
    const Case cases[] = {
        {"check box, room to spare", Kind::Check, 200, false},
        {"check box, caption cut", Kind::Check, 40, true},
        {"radio button, caption cut", Kind::Radio, 54, true},
        {"radio button, room to spare", Kind::Radio, 200, false},
        {"push button centres its caption", Kind::Push, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TButtonControl* button = nullptr;
        switch (c.kind) {
            case Kind::Check:
                button = Add<TCheckBox>(10, 10, c.width, 17);
                break;
            case Kind::Radio:
                button = Add<TRadioButton>(10, 10, c.width, 17);
                break;
            case Kind::Push:
                button = Add<TButton>(10, 10, c.width, 23);
                break;
        }
        // The caption mixes CJK characters, an ampersand accelerator and Latin words. It is set
        // after the button is placed, so the check measures this text.
        button->SetCaption(u"区分大小写(&C) and more");
        std::vector<TLayoutProblem::TKind> kinds;
        // Every problem kind is collected, so an unexpected extra problem fails the comparison
        // below just as a missing lpCaptionCut does. A cut caption must also name this button and
        // mention "caption" in its text.
        for (const TLayoutProblem& p : FindLayoutProblems(form.get())) {
            kinds.push_back(p.Kind);
            if (p.Kind == TLayoutProblem::lpCaptionCut) {
                EXPECT_EQ(p.Control, button);
                EXPECT_NE(p.Text.find("caption"), std::string::npos);
            }
        }
        EXPECT_EQ(kinds, c.cut ? std::vector<TLayoutProblem::TKind>{TLayoutProblem::lpCaptionCut}
                               : std::vector<TLayoutProblem::TKind>{});
        // Deleting the button each round keeps the next case's button, at the same place, from
        // overlapping it and adding lpOverlap.
        delete button;
    }
}

}  // namespace
}  // namespace kiv::test
