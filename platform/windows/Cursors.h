// Mouse cursors: handles for the system's standard shapes and for cursors
// made from bitmaps, the cursor shown now (SetCursor), and the cursor ids of
// the control framework (crXXX) that Screen->Cursors maps to handles.
#pragma once

#include <vector>

#include "platform/windows/WinTypes.h"

namespace kiv {

// Standard cursor ids for LoadCursor(nullptr, ...).
enum class TStdCursor : int {
    Arrow = 32512,
    IBeam = 32513,
    Wait = 32514,
    Cross = 32515,
    UpArrow = 32516,
    SizeNWSE = 32642,
    SizeNESW = 32643,
    SizeWE = 32644,
    SizeNS = 32645,
    SizeAll = 32646,
    No = 32648,
    Hand = 32649,
    AppStarting = 32650,
    Help = 32651,
};
using IDC = TStdCursor;
constexpr TStdCursor IDC_ARROW = TStdCursor::Arrow;
constexpr TStdCursor IDC_IBEAM = TStdCursor::IBeam;
constexpr TStdCursor IDC_WAIT = TStdCursor::Wait;
constexpr TStdCursor IDC_CROSS = TStdCursor::Cross;
constexpr TStdCursor IDC_UPARROW = TStdCursor::UpArrow;
constexpr TStdCursor IDC_SIZENWSE = TStdCursor::SizeNWSE;
constexpr TStdCursor IDC_SIZENESW = TStdCursor::SizeNESW;
constexpr TStdCursor IDC_SIZEWE = TStdCursor::SizeWE;
constexpr TStdCursor IDC_SIZENS = TStdCursor::SizeNS;
constexpr TStdCursor IDC_SIZEALL = TStdCursor::SizeAll;
constexpr TStdCursor IDC_NO = TStdCursor::No;
constexpr TStdCursor IDC_HAND = TStdCursor::Hand;
constexpr TStdCursor IDC_APPSTARTING = TStdCursor::AppStarting;
constexpr TStdCursor IDC_HELP = TStdCursor::Help;

// A standard cursor (instance must be nullptr; other instances have no
// cursor resources here and give nullptr).
HCURSOR LoadCursor(HINSTANCE instance, TStdCursor id);
// A monochrome cursor from AND and XOR masks, rows padded to 16 bits as the
// system lays them out.  nullptr for sizes outside 1..256 or masks too short.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     const Byte* andMask, const Byte* xorMask);
bool DestroyCursor(HCURSOR cursor);
// Shows a cursor; answers the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

struct TCursorInfo {
    bool Standard = false;
    TStdCursor Shape = TStdCursor::Arrow;  // for standard cursors
    int Width = 32, Height = 32;
    TPoint HotSpot;
    // Top row first, rows padded to 16 bits; an AND bit 0 is a pixel of the
    // shape (XOR 0 black, 1 white), AND 1 and XOR 0 leaves the screen.
    // Standard cursors carry the masks of their shapes too.
    std::vector<Byte> AndMask, XorMask;
};
// What a cursor handle stands for; false for a handle that is not a cursor.
bool GetCursorDetails(HCURSOR cursor, TCursorInfo& info);

// A cursor as the system hands it out: its hot spot and its monochrome mask,
// the AND mask above the XOR mask (so twice the cursor's height), one bit a
// pixel, rows padded to 32 bits and stored bottom row first, as a
// device-independent bitmap lays them out.
struct ICONINFO {
    bool fIcon = false;  // always a cursor here
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    int MaskWidth = 0;
    int MaskHeight = 0;     // twice the cursor's height
    int MaskBitsPixel = 1;  // monochrome
    std::vector<Byte> MaskBits;
};
// False for a handle that is not a cursor.
bool GetIconInfo(HCURSOR cursor, ICONINFO& info);

// ---- The framework's cursor ids ----
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

}  // namespace kiv
