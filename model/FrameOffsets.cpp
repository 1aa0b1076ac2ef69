// The crossing rules of cell borders: arm values, the widest arm, the offset
// of one arm, and the recipes of a cell's eight line ends.
#include "model/FrameOffsets.h"

#include <algorithm>
#include <cmath>

namespace kiv {

// ---- Arms ----

int TFrameOffsets::ArmValue(const TFrameArm& Arm) {
    if (!Arm.Line) return Arm.Width == -2 ? -2 : -1;
    return Arm.Frame ? Arm.Width : 0;
}

int TFrameOffsets::WidestArm(int A, int B, int C, int D) {
    int position = 1;
    int widest = A;
    const int rest[3] = {B, C, D};
    for (int i = 0; i < 3; ++i)
        if (rest[i] > widest) {  // strictly larger: on a tie the earlier arm keeps it
            widest = rest[i];
            position = i + 2;
        }
    return position;
}

// ---- Crossings ----

int TFrameOffsets::CrossValues(TCrossArm Asked, int Left, int Up, int Right, int Down, double LineScale) {
    const bool widest = WidestArm(Left, Up, Right, Down) == static_cast<int>(Asked);
    // A horizontal arm is stopped by the vertical ones and the other way
    // round; a plain perpendicular line (0) is one pixel wide.
    const bool horizontal = Asked == TCrossArm::Left || Asked == TCrossArm::Right;
    const auto across = [](int Value) { return Value == 0 ? 1 : Value; };
    const int p1 = across(horizontal ? Up : Left);
    const int p2 = across(horizontal ? Down : Right);
    // The left and up arms end at the corner with their larger coordinate,
    // the right and down arms with their smaller one, so the same length
    // change has opposite signs.
    const bool endsBefore = Asked == TCrossArm::Left || Asked == TCrossArm::Up;
    if (p1 <= 0 && p2 <= 0) {
        if (widest) return 0;
        return endsBefore ? -1 : 1;
    }
    // Widths come from files and handlers: bounded before the conversion.
    const int w = static_cast<int>(std::trunc(std::clamp(std::max(p1, p2) * LineScale, 0.0, 65536.0)));
    // The widest arm runs on through about half the crossing line; every
    // other arm stops short of it by about half.
    if (endsBefore) return widest ? (w + 1) / 2 - 1 : (-w) / 2 - 1;
    return widest ? (-w) / 2 : (w + 1) / 2;
}

int TFrameOffsets::Cross(TCrossArm Asked, const TFrameArm& Left, const TFrameArm& Up, const TFrameArm& Right,
                         const TFrameArm& Down) {
    return CrossValues(Asked, ArmValue(Left), ArmValue(Up), ArmValue(Right), ArmValue(Down));
}

// ---- Line ends ----

namespace {

using S = TFrameSide;
using A = TCrossArm;

// The two corners on the right share their arms, and so do the two on the
// left; the pair differs only in the arm asked for.
constexpr TArmSource BottomRight[4] = {
    {S::Bottom, 0, 0}, {S::Right, 0, 0}, {S::Bottom, 0, 1}, {S::Right, 1, 0}};
constexpr TArmSource BottomLeft[4] = {
    {S::Bottom, 0, -1}, {S::Left, 0, 0}, {S::Bottom, 0, 0}, {S::Left, 1, 0}};
constexpr TArmSource TopRight[4] = {{S::Top, 0, 0}, {S::Right, -1, 0}, {S::Top, 0, 1}, {S::Right, 0, 0}};
constexpr TArmSource TopLeft[4] = {{S::Top, 0, -1}, {S::Left, -1, 0}, {S::Top, 0, 0}, {S::Left, 0, 0}};

constexpr TEndRecipe recipe(const TArmSource (&Arms)[4], TCrossArm Asked) {
    return TEndRecipe{{Arms[0], Arms[1], Arms[2], Arms[3]}, Asked};
}

// In the order of TLineEnd.  A cell's own line is the arm asked for: its
// left line is the down arm of its top-left corner and the up arm of its
// bottom-left corner, and so on.
constexpr TEndRecipe Recipes[8] = {
    recipe(TopLeft, A::Down),      // LeftLine_TopOff
    recipe(BottomLeft, A::Up),     // LeftLine_BottomOff
    recipe(TopRight, A::Down),     // RightLine_TopOff
    recipe(BottomRight, A::Up),    // RightLine_BottomOff
    recipe(TopLeft, A::Right),     // TopLine_LeftOff
    recipe(TopRight, A::Left),     // TopLine_RightOff
    recipe(BottomLeft, A::Right),  // BottomLine_LeftOff
    recipe(BottomRight, A::Left),  // BottomLine_RightOff
};

}  // namespace

const TEndRecipe& TFrameOffsets::EndRecipe(TLineEnd End) { return Recipes[static_cast<int>(End)]; }

}  // namespace kiv
