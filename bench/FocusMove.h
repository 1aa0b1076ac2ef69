// The focus moved onto a cell and off it again by real arrow keys, each move
// painted: what a person waits for when walking over a long cell; and the
// two grids, a long cell and a short one, such a benchmark compares.
#pragma once

#include <cstdio>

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
