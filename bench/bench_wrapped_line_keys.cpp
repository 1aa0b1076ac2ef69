// Keys in a word-wrapped plain editor that holds one long line of words
// with Hebrew words in it, as after pasting a blob: a cell's editor opened
// with F2 (the one-line editor of a word-wrapped cell, and the memo editor of
// a memo cell, where Return types a line break: the one-line editor commits
// on Return), and a bare memo control, each holding 3,000,000 characters
// and then 300,000.  A letter, BackSpace and Return are pressed as real key
// messages at the text's end and at its middle (the caret put there
// untimed), each key followed by the repaint a person waits for, and undone
// untimed by the opposite key, so every round starts from a text of the same
// length; a run of 40 letters typed at the end (and taken back), where now
// and then a letter starts a line and scrolls, is timed as well, by its
// letter's share.  The median of each over the rounds is kept.  A key works
// on the lines around the caret, so it should cost about the same whatever
// the line's length: prints both costs for each key, the largest ratio
// (3,000,000 / 300,000) of the bare memo and, last, "wrapped line key ratio:
// X", the largest in the cells' editors.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "editing/InplaceEditor.h"
#include "editing/InplaceMemo.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/Edit.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"

using namespace kiv;

namespace {

constexpr int kRounds = 9;
constexpr int kLong = 3000000, kShort = 300000;

// Length characters of words drawn at random from a few, as prose varies,
// with a Hebrew word a little way before the middle and another near the
// end.  (In a text that repeats one sentence, the lines after a change may
// settle into other starts than before for good, and the rest of the line
// is wrapped again.)
WideString wordsOf(int Length) {
    const char16_t* words[] = {u"lorem", u"ipsum", u"dolor", u"sit", u"amet", u"consectetur", u"elit"};
    WideString text;
    text.reserve(static_cast<size_t>(Length) + 16);
    bool middleWord = false, endWord = false;
    unsigned seed = 7;
    while (static_cast<int>(text.size()) < Length) {
        seed = seed * 1103515245u + 12345u;
        const int at = static_cast<int>(text.size());
        if (!middleWord && at > Length / 2 - 40) {
            text += u"\u05E9\u05DC\u05D5\u05DD";
            middleWord = true;
        } else if (!endWord && at > Length - 200) {
            text += u"\u05E2\u05D1\u05E8\u05D9\u05EA";
            endWord = true;
        } else {
            text += words[(seed >> 16) % 7];
        }
        text += u' ';
    }
    text.resize(static_cast<size_t>(Length));
    return text;
}

// What the keys go to: a grid's cell editor or a bare memo, made for a text.
struct Target {
    const char* name;
    TCellType cellType;  // ctEdit or ctMemo for a cell's editor
    bool bareMemo;
};

struct Step {
    const char* name;
    bool middle;  // the caret in the middle of the text, else at its end
    Word key;
    Word undo;      // the key that puts the text back to its length
    int count;      // a run of this many keys, timed as a whole, a key's share kept
    bool memoOnly;  // Return: only where it types a line break
};

// A shown editor holding Text, focused, ready for keys: a grid on Form with
// its cell's editor opened by F2, or a bare memo.
class Subject {
public:
    Subject(TForm& Form, const Target& T, const WideString& Text) {
        if (T.bareMemo) {
            FMemo = std::make_unique<TMemo>(&Form);
            FMemo->SetParent(&Form);
            FMemo->SetBounds(10, 10, 200, 80);
            FMemo->SetWordWrap(true);
            FMemo->SetText(Text);
            FMemo->SetFocus();
            FEditor = FPainted = FMemo->GetHandle();
        } else {
            FGrid = std::make_unique<TKivGrid>(&Form);
            FGrid->SetParent(&Form);
            FGrid->SetBounds(0, 0, 400, 300);
            FGrid->SetGridType(gtExcel);
            FGrid->SetRows(6);
            FGrid->SetCols(4);
            TKivGridOptions o = FGrid->GetOptions();
            FGrid->SetOptions(o.Include(kgoEditing));
            FGrid->SetColWidth(1, 200);
            FGrid->SetRowHeight(1, 80);
            TCellInfo* cell = FGrid->Cells(1, 1);
            cell->SetCellType(T.cellType);
            cell->SetWordWrap(true);
            cell->SetText(Text);
            FGrid->SetFocusCell(1, 1);
            FGrid->SetFocus();
            TestInput::Pump();
            TestInput::KeyPress(VK_F2);
            FEditor =
                T.cellType == ctMemo ? FGrid->GetMemoEditor()->GetHandle() : FGrid->GetEditor()->GetHandle();
            FPainted = FGrid->GetHandle();
        }
        TestInput::Pump();
        UpdateWindow(FPainted);
    }
    ~Subject() {
        if (FGrid) {
            TestInput::KeyPress(VK_ESCAPE);
            UpdateWindow(FPainted);
        }
    }
    HWND Editor() const { return FEditor; }
    // A key pressed and the repaint waited for.
    void Press(Word Key) const {
        TestInput::KeyPress(Key);
        UpdateWindow(FPainted);
    }

private:
    std::unique_ptr<TKivGrid> FGrid;
    std::unique_ptr<TMemo> FMemo;
    HWND FEditor = nullptr, FPainted = nullptr;
};

// The median processor time of a key of St in S, each round from a text of
// the same length; -1 when a key did not change the text as it should.
double stepSeconds(const Subject& S, const Step& St) {
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const int length = GetWindowTextLength(S.Editor());
        const int at = St.middle ? length / 2 : length;
        SendMessage(S.Editor(), EM_SETSEL, static_cast<WPARAM>(at), at);
        UpdateWindow(GetParent(S.Editor()));
        // A run is timed whole: now and then a key of it starts a line and scrolls.
        const double run = secondsOf([&] {
            for (int k = 0; k < St.count; ++k) S.Press(St.key);
        });
        times.push_back(run / St.count);
        const int grown = GetWindowTextLength(S.Editor()) - length;
        const int each = St.key == VK_BACK ? -1 : St.key == VK_RETURN ? 2 : 1;
        if (grown != each * St.count) {
            std::printf("%s: the text grew by %d characters, not %d\n", St.name, grown, each * St.count);
            return -1;
        }
        for (int k = 0; k < St.count; ++k) S.Press(St.undo);
        if (GetWindowTextLength(S.Editor()) != length) {
            std::printf("%s: the text did not come back\n", St.name);
            return -1;
        }
    }
    return median(times);
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 420, 320);
    form.Show();
    TestInput::Pump();
    const Target targets[] = {
        {"cell editor", ctEdit, false}, {"memo cell editor", ctMemo, false}, {"bare memo", ctEdit, true}};
    const Step steps[] = {
        {"40 letters at the end", false, 'K', VK_BACK, 40, false},
        {"letter at the end", false, 'K', VK_BACK, 1, false},
        {"BackSpace at the end", false, VK_BACK, 'T', 1, false},
        {"Return at the end", false, VK_RETURN, VK_BACK, 1, true},
        {"letter in the middle", true, 'K', VK_BACK, 1, false},
        {"BackSpace in the middle", true, VK_BACK, 'T', 1, false},
        {"Return in the middle", true, VK_RETURN, VK_BACK, 1, true},
    };
    const WideString texts[2] = {wordsOf(kLong), wordsOf(kShort)};
    double worstCell = 0, worstBare = 0;
    for (const Target& target : targets) {
        const bool typesBreaks = target.bareMemo || target.cellType == ctMemo;
        std::vector<double> times[2];
        for (int t = 0; t < 2; ++t) {
            const Subject subject(form, target, texts[t]);
            for (const Step& step : steps) {
                if (step.memoOnly && !typesBreaks) continue;
                const double seconds = stepSeconds(subject, step);
                if (seconds < 0) return 1;
                times[t].push_back(seconds);
            }
        }
        size_t k = 0;
        for (const Step& step : steps) {
            if (step.memoOnly && !typesBreaks) continue;
            const double l = times[0][k], s = times[1][k];
            ++k;
            const double ratio = s > 0 ? l / s : 0.0;
            std::printf("%s, %s: %.3f ms (%d characters), %.3f ms (%d characters), ratio %.2f\n", target.name,
                        step.name, l * 1000.0, kLong, s * 1000.0, kShort, ratio);
            double& worst = target.bareMemo ? worstBare : worstCell;
            worst = std::max(worst, ratio);
        }
    }
    std::printf("bare memo key ratio: %.2f\n", worstBare);
    std::printf("wrapped line key ratio: %.2f\n", worstCell);
    return 0;
}
