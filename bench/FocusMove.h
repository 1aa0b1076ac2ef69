// The focus moved onto a cell and off it again by real arrow keys, each move
// painted: what a person waits for when walking over a long cell.
#pragma once

#include "bench/BenchStats.h"
#include "grid/KivGrid.h"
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
