// TCustomKivGrid: the short entry points applications call (append one row
// or column, the file forms of the cell-block streams, the spreadsheet
// export and import with their fixed arguments), the point-to-cell lookup
// without side effects, the key-up override, the grid's message box and the
// plain properties that only store.
//
//   ---- Short forms ----
//   ---- Files ----
//   ---- Cell under a point ----
//   ---- Keys, messages and plain properties ----
#include <algorithm>

#include "grid/KivGrid.h"
#include "grid/OwnedMessageBox.h"
#include "platform/core/Streams.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/Window.h"

namespace kiv {

// ---- Short forms ----

void TCustomKivGrid::AppendCol() { AppendCol(1, false); }
void TCustomKivGrid::AppendRow() { AppendRow(1, false); }

bool TCustomKivGrid::ExportToExcel(const WideString& FileName, TProgressBar* ProgressBar) {
    return ExportToExcel(FileName, WideString(), nullptr, false, ProgressBar, true, 0, WideString());
}

bool TCustomKivGrid::ImportFromExcel(const WideString& FileName, TProgressBar* ProgressBar) {
    if (FEditorMode) HideEditor();
    return ImportFromExcel(FileName, 0, 0, -1, -1, 0, ProgressBar);
}

// ---- Files ----

// File names stay UTF-16 all the way to the file system: a detour through
// the ANSI code page would make names outside it unreachable.

void TCustomKivGrid::LoadCellsFromFile(const WideString& FileName, int Row, int Col, bool Flag) {
    if (FEditorMode) HideEditor();
    // Read access that lets other programs keep the file open for writing.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyNone);
    LoadCellsFromStream(&stream, Row, Col, Flag, false);
}

// Both saves encode into memory first and then replace the file whole, so a
// failure part way leaves the old file as it was.
void TCustomKivGrid::SaveCellsToFile(int Top, int Left, int Bottom, int Right, const WideString& FileName) {
    TMemoryStream stream;
    SaveCellsToStream(Top, Left, Bottom - Top + 1, Right - Left + 1, &stream);
    stream.SaveToFile(FileName);
}

void TCustomKivGrid::SaveSelectionToFile(const WideString& FileName) {
    TMemoryStream stream;
    SaveSelectionToStream(&stream);
    stream.SaveToFile(FileName);
}

// ---- Cell under a point ----

void TCustomKivGrid::RealCellFromPoint(const TPoint& P, int& Row, int& Col) {
    Row = Col = -1;
    if (FCellList->GetCount() == 0) return;
    // Clamped into the sheet: a point left of or above it finds the first
    // cell, one beyond it the last.  The far edges are exclusive, so a
    // coordinate past them is drawn back onto the last pixel inside.
    const TRect first = GetCellRect(0, 0);
    const TRect last = GetCellRect(FRows - 1, FCols - 1);
    int x = std::max(P.X, first.Left);
    int y = std::max(P.Y, first.Top);
    x = std::min(x, std::max(last.Right - 1, first.Left));
    y = std::min(y, std::max(last.Bottom - 1, first.Top));

    auto find = [this](int Pos, bool IsCol, bool Frozen, int FrozenCount) {
        int index = -1;
        if (Frozen) index = GetFirstCell(Pos, IsCol, 0, FrozenCount - 1);
        if (index == -1) index = GetFirstCell(Pos, IsCol, 0, -1);
        return index;
    };
    const int row = find(y, false, CheckFixRowCount(), std::min(FFixRowCount, FRows));
    const int col = find(x, true, CheckFixColCount(), std::min(FFixColCount, FCols));
    if (row == -1 || col == -1) return;
    Row = row;
    Col = col;
}

// ---- Keys, messages and plain properties ----

void TCustomKivGrid::KeyUp(Word& Key, TShiftState Shift) {
    if (GetPickListOpen())
        DoPopupListKeyUp(Key, Shift);
    else
        TCustomControl::KeyUp(Key, Shift);
}

// The box shows on the monitor of the window that was active: the
// application window, its owner's anchor, moves there for the call.  Every
// other window waits, and the grid takes the keyboard focus afterwards.
int TCustomKivGrid::MessageBox(const WideString& Text, const WideString& Caption, UINT Flags) {
    const HWND own = HandleAllocated() ? GetHandle() : nullptr;
    return ShowOwnedMessageBox(own, own, Text, Caption, Flags, TBoxMonitorArea::WorkArea);
}

// The application window is centred on the chosen rectangle of the active
// window's monitor while the box shows, so the box (placed by its owner's
// application) appears where the user looks; afterwards it goes back to the
// very place it had.
int ShowOwnedMessageBox(HWND Owner, HWND Focus, const WideString& Text, const WideString& Caption, UINT Flags,
                        TBoxMonitorArea Area) {
    const HWND active = GetActiveWindow();
    const HWND app = Application->GetHandle();
    constexpr UINT moveFlags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    TRect appRect;
    bool moved = false;
    if (active && app && IsWindow(active) && GetWindowRect(app, appRect)) {
        const HMONITOR target = MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info;
        if (target != MonitorFromWindow(app, MONITOR_DEFAULTTONEAREST) && GetMonitorInfo(target, info)) {
            const TRect& area = Area == TBoxMonitorArea::WorkArea ? info.rcWork : info.rcMonitor;
            kiv::SetWindowPos(app, nullptr, (area.Left + area.Right - appRect.Width()) / 2,
                              (area.Top + area.Bottom - appRect.Height()) / 2, 0, 0, moveFlags);
            moved = true;
        }
    }
    if (Application->UseRightToLeftReading()) Flags |= MB_RTLREADING;
    TTaskWindowList disabled;
    auto restore = [&] {
        EnableTaskWindows(disabled);
        if (moved) kiv::SetWindowPos(app, nullptr, appRect.Left, appRect.Top, 0, 0, moveFlags);
    };
    int result;
    try {
        disabled = DisableTaskWindows(nullptr);
        result = kiv::MessageBox(Owner, Text, Caption, Flags);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (active && IsWindow(active)) SetActiveWindow(active);
    if (Focus && IsWindow(Focus)) {
        kiv::SetFocus(Focus);
        SendMessage(Focus, CM_UIACTIVATE, 0, 0);
    }
    return result;
}

void TCustomKivGrid::SetIncludeHiddenData(bool Value) {
    if (Value == FIncludeHiddenData) return;
    FIncludeHiddenData = Value;
    UpdateFormula(false);
}

void TCustomKivGrid::TitleChange(TObject*) {}

}  // namespace kiv
