// Typing into a word-wrapped memo: 50 characters typed in the middle of a
// word in a 10,000-line memo scrolled there, and the same in a 20-line memo
// of the same size on screen, painting after each key.  Rounds alternate
// between the two (the median of each is kept).  A key must lay out its own
// paragraph only, so the two costs should be close.  Prints the cost per key
// of each and, last, "memo key ratio: X" (10,000-line ÷ 20-line cost).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/controls/Edit.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 50;
constexpr int kRounds = 15;

// Lines long enough to wrap once or twice in the memo's width.
WideString makeText(int Lines) {
    WideString text;
    for (int i = 0; i < Lines; ++i)
        text += u"Line " + IntToStr(i) + u" holds some ordinary words that wrap inside the memo width\r\n";
    return text;
}

std::unique_ptr<TMemo> makeMemo(TForm* Form, int Lines, int Left) {
    auto memo = std::make_unique<TMemo>(Form);
    memo->SetParent(Form);
    memo->SetBounds(Left, 0, 300, 400);
    memo->SetScrollBars(ssVertical);
    memo->SetText(makeText(Lines));
    return memo;
}

// Puts the caret inside a word of the middle line, scrolled into view.
int middleOfAWord(TMemo& Memo, int Lines) {
    const int line = Lines / 2;
    const int start = Memo.GetLines()->Get(line).find(u"ordinary");
    int index = 0;
    for (int i = 0; i < line; ++i) index += static_cast<int>(Memo.GetLines()->Get(i).size()) + 2;
    return index + start + 3;
}

double typeSeconds(TMemo& Memo, int At) {
    Memo.SetFocus();
    SendMessage(Memo.GetHandle(), EM_SETSEL, static_cast<WPARAM>(At), At);
    SendMessage(Memo.GetHandle(), EM_SCROLLCARET, 0, 0);
    Application->ProcessMessages();
    const auto start = Clock::now();
    for (int i = 0; i < kKeys; ++i) {
        TestInput::KeyPress(static_cast<Word>('A' + i % 26));
        UpdateWindow(Memo.GetHandle());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Take the typed text out again so every round starts from the same text.
    SendMessage(Memo.GetHandle(), EM_SETSEL, static_cast<WPARAM>(At), At + kKeys);
    SendMessage(Memo.GetHandle(), EM_REPLACESEL, 0, PtrToLParam(u""));
    Application->ProcessMessages();
    return seconds;
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 700, 500);
    auto large = makeMemo(&form, 10000, 0);
    auto small = makeMemo(&form, 20, 350);
    form.Show();
    Application->ProcessMessages();
    const int largeAt = middleOfAWord(*large, 10000), smallAt = middleOfAWord(*small, 20);
    std::printf("display lines: %d (large), %d (small)\n",
                static_cast<int>(SendMessage(large->GetHandle(), EM_GETLINECOUNT, 0, 0)),
                static_cast<int>(SendMessage(small->GetHandle(), EM_GETLINECOUNT, 0, 0)));

    typeSeconds(*large, largeAt);
    typeSeconds(*small, smallAt);
    std::vector<double> largeTimes, smallTimes;
    for (int r = 0; r < kRounds; ++r) {
        largeTimes.push_back(typeSeconds(*large, largeAt));
        smallTimes.push_back(typeSeconds(*small, smallAt));
    }
    const double l = median(largeTimes), s = median(smallTimes);
    std::printf("per key: %.1f us (10,000 lines), %.1f us (20 lines)\n", l / kKeys * 1e6, s / kKeys * 1e6);
    std::printf("memo key ratio: %.2f\n", l / s);
    return 0;
}
