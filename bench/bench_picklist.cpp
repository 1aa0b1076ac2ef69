// The grid's pick list of a combo cell holding 10,000 distinct items: each
// round drops it under the cell (InitPopupList, DropDownPopupList, the shown
// rows painted) and closes it again, and, in the same run, measures the
// same 10,000 texts on a canvas in the list's font, the widest of which the
// drop-down must find.  Rounds alternate between the two; the median of
// each is kept.  Dropping should cost little beyond measuring each item
// once (only the visible rows are painted), so the ratio should stay near 1.
// Prints both costs, then, last, "picklist ratio: X" (drop-down / measuring).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "editing/InplaceEditorList.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/TextOut.h"
#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr int kRounds = 9;

double seconds(Clock::time_point Start) {
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

}  // namespace

int main() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 640, 400);
    auto* grid = new TKivGrid(form.get());  // owned by the form
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 600, 360);
    grid->SetRows(10);
    grid->SetCols(5);
    TKivGridOptions options = grid->GetOptions();
    grid->SetOptions(options.Include(kgoEditing).Include(kgoAlwaysShowButton));
    form->Show();
    Application->ProcessMessages();

    // Distinct texts of varied widths, Latin and Chinese.
    TStringList items;
    for (int i = 0; i < kItems; ++i) {
        WideString text = u"货号 ";
        text.append(IntToStr(100000 + i * 7)).append(u" ").append(static_cast<std::size_t>(i % 17), u'w');
        items.Add(text);
    }
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctCombo);
    cell->SetItems(&items);
    cell->SetText(items.Get(kItems / 2));

    TImageCanvas measure(1, 1);
    measure.SetFont(grid->GetFont());

    std::vector<double> drops, measures;
    int widest = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        if (grid->InitPopupList(1, 1)) grid->DropDownPopupList();
        TPopupEditListbox* list = grid->GetPickList(-1, -1);
        UpdateWindow(list->GetHandle());
        grid->CloseUp(false);
        drops.push_back(seconds(start));

        start = Clock::now();
        int w = 0;
        for (int i = 0; i < kItems; ++i) w = std::max(w, CanvasTextWidth(&measure, items.Get(i)));
        measures.push_back(seconds(start));
        widest = w;
    }
    const double drop = median(drops), measured = median(measures);
    std::printf("widest item: %d pixels\n", widest);
    std::printf("drop-down and close: %.3f ms\n", drop * 1e3);
    std::printf("measuring %d texts: %.3f ms\n", kItems, measured * 1e3);
    std::printf("picklist ratio: %.2f\n", drop / measured);
    return 0;
}
