// TNotebook: named pages, only the active one shown and filling the notebook.
#include <gtest/gtest.h>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Notebook.h"
#include "tests/platform/controls/ControlsTestUtil.h"

namespace kiv::test {
namespace {

// Each call below gives Add a position and size; the checkbox call also gives the page to put the
// box on.
class NotebookTest : public DialogFormTest {};

TEST_F(NotebookTest, OnlyTheActivePageShows) {
    auto* book = Add<TNotebook>(10, 10, 200, 100);
    // A notebook with no pages has no active page, so its index is -1 and its active caption is
    // empty.
    EXPECT_EQ(book->GetPageIndex(), -1);
    EXPECT_EQ(book->GetActivePage(), u"");
    book->SetPages({u"Integer", u"Float"});
    ASSERT_EQ(book->GetPageCount(), 2);
    EXPECT_EQ(book->GetPageIndex(), 0);
    auto* check = Add<TCheckBox>(5, 5, 100, 17, book->GetPage(1));
    // SetPages made page 0 active, so the box on page 1 is not showing.
    EXPECT_FALSE(check->IsShowing()) << "its page is hidden";
    int changes = 0;
    book->OnPageChanged = [&](TObject*) { ++changes; };
    struct Case {
        const char* name;
        int index;
        const char16_t* caption;
        int expected;
        int changes;
    };
    // The rows run in order on one notebook, so each row's index and change count follow from the
    // rows before it. "float" matches "Float" in any case and moves to page 1, which counts one
    // change. The same page, an unknown caption, index 2 (past the last page) and -1 each leave
    // page 1 active and fire nothing. Only the move to index 0 makes the count 2.
    const Case cases[] = {
        {"ByCaptionAnyCase", -1, u"float", 1, 1}, {"SamePage", 1, nullptr, 1, 1},
        {"UnknownCaption", -1, u"Text", 1, 1},    {"IndexOutside", 2, nullptr, 1, 1},
        {"Negative", -1, nullptr, 1, 1},          {"ByIndex", 0, nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        // A row with a caption selects by caption and ignores its index.
        if (c.caption) {
            book->SetActivePage(c.caption);
        } else {
            book->SetPageIndex(c.index);
        }
        EXPECT_EQ(book->GetPageIndex(), c.expected) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        if (c.expected == 1) {
            EXPECT_TRUE(check->IsShowing()) << c.name;
        }
    }
    EXPECT_FALSE(book->GetPage(1)->GetVisible());
    EXPECT_TRUE(book->GetPage(0)->GetVisible());
    // The bounds are relative to the notebook, so a 200 by 100 notebook gives 0, 0, 200, 100.
    EXPECT_EQ(book->GetPage(0)->GetBoundsRect(), (TRect{0, 0, 200, 100})) << "the page fills the notebook";
    EXPECT_EQ(book->GetPage(2), nullptr);
    // After the pages are replaced, the single remaining page is active.
    book->SetPages({u"One"});
    EXPECT_EQ(book->GetPageCount(), 1);
    EXPECT_EQ(book->GetActivePage(), u"One");
}

}  // namespace
}  // namespace kiv::test
