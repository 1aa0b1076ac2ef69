// A dialog-style form of 500 controls of mixed kinds against the same form
// of 50, side by side in one run (rounds alternate, the median of each is
// kept): build the form, show it, resize it 20 times (each resize realigns
// the aligned panels and moves the anchored buttons, then paints) and
// repaint it whole.  Layout and painting must be linear in the number of
// controls, so the cost per control should be the same for both.  Prints
// both times and, last, "controls ratio: X" (cost per control at 500 /
// cost per control at 50).
//
// Each unit of ten controls is a top-aligned panel holding a label, a check
// box, a right-anchored button, an edit, a combo box (with its own inner
// edit), a second button, and a group box with two radio buttons.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Panel.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnitControls = 10;
constexpr int kUnitHeight = 44;
constexpr int kWidth = 640;
constexpr int kResizes = 20;
constexpr int kRounds = 9;

template <class T>
T* make(TForm& Form, TWinControl* Parent, int X, int Y, int W, int H, const char16_t* Caption = nullptr) {
    auto* c = new T(&Form);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    if (Caption) c->SetCaption(Caption);
    return c;
}

void addUnit(TForm& Form) {
    auto* panel = make<TPanel>(Form, &Form, 0, 0, kWidth, kUnitHeight);
    panel->SetAlign(alTop);
    make<TLabel>(Form, panel, 8, 6, 60, 14, u"&Name:");
    make<TCheckBox>(Form, panel, 8, 22, 100, 17, u"Number");
    auto* ok = make<TButton>(Form, panel, kWidth - 170, 8, 75, 25, u"确定");
    ok->SetAnchors(akTop | akRight);
    make<TEdit>(Form, panel, 120, 0, 100, 21)->SetText(u"1");
    auto* combo = make<TComboBox>(Form, panel, 120, 22, 100, 21);
    combo->GetItems()->SetCommaText(u"A4,Letter,Legal");
    combo->SetItemIndex(0);
    auto* cancel = make<TButton>(Form, panel, kWidth - 90, 8, 75, 25, u"取消");
    cancel->SetAnchors(akTop | akRight);
    auto* group = make<TGroupBox>(Form, panel, 230, 0, 200, kUnitHeight - 2, u"Range");
    make<TRadioButton>(Form, group, 8, 18, 80, 17, u"All");
    make<TRadioButton>(Form, group, 100, 18, 80, 17, u"Odd");
}

// Seconds to build, show, resize and repaint a form of Controls controls.
double runSeconds(int Controls) {
    const auto start = Clock::now();
    {
        TForm form(nullptr);
        form.SetBorderStyle(bsNoneForm);
        const int units = Controls / kUnitControls;
        form.SetBounds(0, 0, kWidth, units * kUnitHeight);
        for (int i = 0; i < units; ++i) addUnit(form);
        form.Show();
        Application->ProcessMessages();
        for (int i = 0; i < kResizes; ++i) {
            form.SetBounds(0, 0, kWidth + (i % 2 ? 40 : 20) + i, units * kUnitHeight);
            Application->ProcessMessages();
        }
        RedrawWindow(form.GetHandle(), nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Application->ProcessMessages();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    // Warm up fonts, caches and the heap (the large form's images).
    runSeconds(500);
    runSeconds(50);
    std::vector<double> large, small;
    for (int i = 0; i < kRounds; ++i) {
        large.push_back(runSeconds(500));
        small.push_back(runSeconds(50));
    }
    const double largeTime = median(large), smallTime = median(small);
    std::printf("500 controls: %.3f ms (%.3f us per control)\n", largeTime * 1e3, largeTime * 1e6 / 500);
    std::printf("50 controls: %.3f ms (%.3f us per control)\n", smallTime * 1e3, smallTime * 1e6 / 50);
    std::printf("controls ratio: %.3f\n", (largeTime / 500) / (smallTime / 50));
    return 0;
}
