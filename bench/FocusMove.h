// The focus moved onto a cell and off it again by real arrow keys, each move
// painted: what a person waits for when walking over a long cell; and the
// two grids, a long cell and a short one, such a benchmark compares.
#pragma once

#include <cstdio>
#include <memory>

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

// The processor time of Down onto the cell below the focus and Up off it,
// each painted.
inline double focusMoveSeconds(kiv::TKivGrid& Grid) {
    Grid.SetFocus();
    kiv::TestInput::Pump();
    return secondsOf([&] {
        kiv::TestInput::KeyPress(kiv::VK_DOWN);
        kiv::UpdateWindow(Grid.GetHandle());
        kiv::TestInput::KeyPress(kiv::VK_UP);
        kiv::UpdateWindow(Grid.GetHandle());
    });
}

// One of the two grids: a 6 x 4 sheet 400 x 300 pixels at Left on Form, its
// focus on (1, 1), above the cell (2, 1) the benchmark fills.
inline std::unique_ptr<kiv::TKivGrid> makeSideGrid(kiv::TForm* Form, int Left) {
    auto grid = std::make_unique<kiv::TKivGrid>(Form);
    grid->SetParent(Form);
    grid->SetBounds(Left, 0, 400, 300);
    grid->SetGridType(kiv::gtExcel);
    grid->SetRows(6);
    grid->SetCols(4);
    grid->SetFocusCell(1, 1);
    return grid;
}

// A long grid and a short one side by side, their cell (2, 1) with room for
// a few lines, shown and painted once; prints that first paint.
inline void showSideBySide(kiv::TForm& Form, kiv::TKivGrid& Long, kiv::TKivGrid& Short) {
    Form.Show();
    for (kiv::TKivGrid* grid : {&Long, &Short}) {
        grid->SetColWidth(1, 200);
        grid->SetRowHeight(2, 60);
    }
    const double firstPaint = secondsOf([&] {
        kiv::TestInput::Pump();
        kiv::UpdateWindow(Long.GetHandle());
        kiv::UpdateWindow(Short.GetHandle());
    });
    std::printf("first paint of both: %.2f ms\n", firstPaint * 1000.0);
}
