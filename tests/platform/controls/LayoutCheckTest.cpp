// The form layout check: it names controls that stick out of their parent
// or overlap a sibling, ignores hidden ones and scrolled content, and
// writes the picture of the form.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Label.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/controls/ScrollBox.h"
#include "tests/platform/controls/ControlsTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv::test {
namespace {

// Adds nothing to DialogFormTest; the form and the Add helper come from it.
class LayoutCheckTest : public DialogFormTest {};

TEST_F(LayoutCheckTest, FindsControlsOutsideTheirParentAndOverlappingSiblings) {
    struct Case {
        const char* name;
        TRect second;  // the button next to a group box at 10, 10, 150 x 100
        bool secondShown;
        TRect inner;  // a check box inside the group box
        std::vector<TLayoutProblem::TKind> expected;
    };
    // The group box spans x 10 to 160. A button at 150 reaches 10 pixels into it, one at 160 only
    // meets its edge, and one at 200 is clear. The check box at 60, 100 wide, ends at 160, past
    // the group's own width of 150. The button at 300 ends at 375 and is expected to stick out of
    // the form.
    const Case cases[] = {
        {"clean", Bounds(200, 10, 75, 25), true, Bounds(10, 20, 100, 17), {}},
        {"overlap", Bounds(150, 10, 75, 25), true, Bounds(10, 20, 100, 17), {TLayoutProblem::lpOverlap}},
        {"touching is fine", Bounds(160, 10, 75, 25), true, Bounds(10, 20, 100, 17), {}},
        {"hidden overlap ignored", Bounds(150, 10, 75, 25), false, Bounds(10, 20, 100, 17), {}},
        {"sticks out", Bounds(200, 10, 75, 25), true, Bounds(60, 20, 100, 17), {TLayoutProblem::lpOutside}},
        {"out of the form",
         Bounds(300, 10, 75, 25),
         true,
         Bounds(10, 20, 100, 17),
         {TLayoutProblem::lpOutside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* group = Add<TGroupBox>(10, 10, 150, 100);
        group->SetName(u"GroupBox1");
        auto* button = Add<TButton>(c.second.Left, c.second.Top, c.second.Width(), c.second.Height());
        button->SetName(u"btnOK");
        // A hidden button is left out of the check, so the "hidden overlap ignored" case expects
        // nothing.
        button->SetVisible(c.secondShown);
        auto* box = Add<TCheckBox>(c.inner.Left, c.inner.Top, c.inner.Width(), c.inner.Height(), group);
        box->SetName(u"chbNumber");
        const auto problems = FindLayoutProblems(form.get());
        // The size is asserted first so that indexing problems[i] against c.expected[i] stays in
        // range; kinds are then compared in order.
        ASSERT_EQ(problems.size(), c.expected.size());
        for (size_t i = 0; i < problems.size(); ++i) EXPECT_EQ(problems[i].Kind, c.expected[i]);
        // All three controls go each round, the check box before the group box that parents it, so
        // the next case starts on an empty form.
        delete box;
        delete button;
        delete group;
    }
}

TEST_F(LayoutCheckTest, NamesTheControlsAndWritesThePicture) {
    auto* label = new TLabel(form.get());
    label->SetName(u"lblShowRows");
    label->SetParent(form.get());
    label->SetBounds(10, 10, 80, 17);
    // The label spans x 10 to 90 and y 10 to 27. The button at 50, 12 starts inside it, so the two
    // overlap.
    auto* ok = Add<TButton>(50, 12, 75, 25);
    ok->SetName(u"btnOK");
    TempDir dir;
    const std::string path = dir.NativeFile("forms/overlap.png");  // the folder is made
    // CheckLayout returns a text report naming the controls involved and writes the picture to the
    // path it is given.
    const std::string report = CheckLayout(form.get(), path);
    EXPECT_NE(report.find("lblShowRows"), std::string::npos) << report;
    EXPECT_NE(report.find("overlaps btnOK"), std::string::npos) << report;
    EXPECT_TRUE(std::filesystem::exists(path));
    delete ok;
    // With the button deleted nothing overlaps any more, and with an empty path the report is
    // expected to be empty.
    EXPECT_EQ(CheckLayout(form.get(), ""), "");
}

TEST_F(LayoutCheckTest, ScrolledContentMayLieOutsideItsScrollBox) {
    auto* box = Add<TScrollBox>(10, 10, 100, 100);
    // The button at y 300 lies far below the 100-high scroll box, yet as scrolled content it is
    // not reported as outside.
    Add<TButton>(10, 300, 75, 25, box);
    EXPECT_EQ(CheckLayout(form.get(), ""), "");
}

}  // namespace
}  // namespace kiv::test
