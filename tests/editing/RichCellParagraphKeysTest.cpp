// A rich-text cell's editor (F2) on one paragraph of tens of thousands of
// characters, laid out in pieces: Return splits it, BackSpace at the new
// paragraph's start joins the two again, and Ctrl+Z undoes either.  After
// every key the editor's lines are those a fresh layout of its text gives,
// and leaving the editor keeps the text whole: Esc puts the cell's text
// back, Tab keeps what the keys made of it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/richtext/RichLayout.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/RichEditorGridTest.h"
#include "tests/platform/richtext/RichTestDocument.h"

namespace kiv {
namespace {

// Words in no repeating order, Length units of them.
WideString proseOf(size_t Length) {
    static const std::u16string_view words[] = {u"lorem ", u"ipsum ", u"dolor ",
                                                u"sit ",   u"amet, ", u"elit. "};
    WideString text;
    for (unsigned seed = 777; text.size() < Length;) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % 6];
    }
    text.resize(Length);
    return text;
}

class RichCellParagraphKeysTest : public test::RichEditorGridTest {
protected:
    void shapeGrid() override {
        RichEditorGridTest::shapeGrid();
        grid->SetColWidth(1, 240);
        grid->SetRowHeight(1, 120);
    }
    void loadCell(const WideString& Text) {
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctRichEdit);
        cell->SetWordWrap(true);
        cell->SetRichText(u"{\\rtf1\\ansi " + Text + u"}");
    }
    static void expectFreshLines(TInplaceRichEdit* e, const std::string& Step) {
        TRichLayout fresh(e->Document());
        fresh.SetWidth(e->Layout().GetWidth(), e->Layout().GetWrap());
        test::ExpectSameLines(e->Layout(), fresh, Step);
    }
};

struct TKey {
    Word Key;
    TShiftState Shift;
    const char* Name;
};
const TKey kReturn{VK_RETURN, 0, "Return"}, kBackSpace{VK_BACK, 0, "BackSpace"}, kUndo{'Z', ssCtrl, "Ctrl+Z"};

// Near the paragraph's end (Ctrl+End, then 20 times Left), as a person
// finishing a long text would, and near its start (Ctrl+Home, then 20 times
// Right: the cell under the editor then shows a short paragraph and the
// start of the long one); each way of leaving the editor.
TEST_F(RichCellParagraphKeysTest, SplitJoinAndUndoKeepTheLinesAndTheTextWhole) {
    const WideString text = proseOf(40000);
    const size_t nearEnd = text.size() - 20, nearStart = 20;
    const auto splitAt = [&](size_t at) { return text.substr(0, at) + u"\r\n" + text.substr(at); };
    struct Case {
        const char* Name;
        bool NearStart;
        std::vector<TKey> Keys;
        Word Leave;
        WideString Kept;  // the cell's text after leaving
    };
    const Case cases[] = {
        {"split, joined, both undone, Esc", false, {kReturn, kBackSpace, kUndo, kUndo}, VK_ESCAPE, text},
        {"split, joined, both undone, Tab", false, {kReturn, kBackSpace, kUndo, kUndo}, VK_TAB, text},
        {"split, Esc", false, {kReturn}, VK_ESCAPE, text},
        {"split, Tab", false, {kReturn}, VK_TAB, splitAt(nearEnd)},
        {"split, joined, Tab", false, {kReturn, kBackSpace}, VK_TAB, text},
        {"split, joined, the join undone, Tab",
         false,
         {kReturn, kBackSpace, kUndo},
         VK_TAB,
         splitAt(nearEnd)},
        {"near the start: split, joined, both undone, Esc",
         true,
         {kReturn, kBackSpace, kUndo, kUndo},
         VK_ESCAPE,
         text},
        {"near the start: split, Tab", true, {kReturn}, VK_TAB, splitAt(nearStart)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(freshGrid());
        loadCell(text);
        TInplaceRichEdit* e = open();
        ASSERT_NE(e, nullptr);
        TestInput::KeyPress(c.NearStart ? VK_HOME : VK_END, ssCtrl);
        for (int i = 0; i < 20; ++i) TestInput::KeyPress(c.NearStart ? VK_RIGHT : VK_LEFT);
        ASSERT_EQ(e->GetSelStart(), static_cast<int>(c.NearStart ? nearStart : nearEnd));
        std::string step;
        for (const TKey& k : c.Keys) {
            TestInput::KeyPress(k.Key, k.Shift);
            step += std::string(step.empty() ? "" : ", ") + k.Name;
            ASSERT_TRUE(e->Document().CheckInvariants()) << step;
            ASSERT_NO_FATAL_FAILURE(expectFreshLines(e, step));
        }
        TestInput::KeyPress(c.Leave);
        ASSERT_FALSE(grid->GetEditorMode());
        const WideString kept = grid->Cells(1, 1)->GetText();
        EXPECT_EQ(kept.size(), c.Kept.size());
        EXPECT_TRUE(kept == c.Kept) << "the cell's text whole";
    }
}

}  // namespace
}  // namespace kiv
