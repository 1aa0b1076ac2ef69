// The crossing rules of cell borders, without a grid: arm values, the widest
// arm, and the offset of each arm at a crossing.
#include <gtest/gtest.h>

#include <string>

#include "model/FrameOffsets.h"

namespace kiv {
namespace {

// ---- Arm values ----

struct ArmCase {
    const char* name;
    TFrameArm arm;
    int expected;
};

class ArmValueTest : public ::testing::TestWithParam<ArmCase> {};

TEST_P(ArmValueTest, ReducesLineFrameAndWidth) {
    EXPECT_EQ(TFrameOffsets::ArmValue(GetParam().arm), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Arms, ArmValueTest,
                         ::testing::Values(ArmCase{"PlainLine", {true, false, 3}, 0},
                                           ArmCase{"FrameTwoWide", {true, true, 2}, 2},
                                           // A frame on a side whose line is off is not drawn.
                                           ArmCase{"LineOffHidesTheFrame", {false, true, 3}, -1},
                                           ArmCase{"OutsideTheSheet", OutsideArm, -2},
                                           ArmCase{"OutsideWinsOverAFrameFlag", {false, true, -2}, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidestArmTest, LargestValueAndEarlierPositionOnATie) {
    EXPECT_EQ(WidestArm(0, 0, 0, 0), 1);
    EXPECT_EQ(WidestArm(0, 3, 0, 3), 2);
    EXPECT_EQ(WidestArm(-2, -1, -1, 1), 4);
    EXPECT_EQ(WidestArm(1, 0, 2, 2), 3);
}

// ---- Crossings ----

// Four arm values and the offset each of the four arms gets.
struct CrossCase {
    const char* name;
    int left, up, right, down;
    int leftOff, upOff, rightOff, downOff;
};

class CrossTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CrossTest, OffsetOfEachArm) {
    const CrossCase& c = GetParam();
    auto off = [&](TCrossArm arm) { return TFrameOffsets::CrossValues(arm, c.left, c.up, c.right, c.down); };
    EXPECT_EQ(off(TCrossArm::Left), c.leftOff);
    EXPECT_EQ(off(TCrossArm::Up), c.upOff);
    EXPECT_EQ(off(TCrossArm::Right), c.rightOff);
    EXPECT_EQ(off(TCrossArm::Down), c.downOff);
}

INSTANTIATE_TEST_SUITE_P(Crossings, CrossTest,
                         ::testing::Values(
                             // Plain grid lines: the left arm counts as widest and runs through;
                             // the up arm stops a pixel short, the right and down arms start a pixel on.
                             CrossCase{"AllPlainLines", 0, 0, 0, 0, 0, -1, 1, 1},
                             CrossCase{"AllLinesOff", -1, -1, -1, -1, 0, -1, 1, 1},
                             // A thick horizontal runs through; the verticals stop 2 short of it
                             // (up, threshold 2) or 2 past it (down, threshold 3).
                             CrossCase{"ThickLeftThroughPlainVerticals", 3, 0, 0, 0, 0, -2, 1, 2},
                             // Up and down tie at 3: up, the earlier, wins; down is not widest.
                             CrossCase{"TieOfThickVerticalsGoesToUp", 0, 3, 0, 3, -2, 0, 2, 1},
                             // A tie between left and up at 3: left runs through and is lengthened
                             // by one because a perpendicular arm is 3 wide.
                             CrossCase{"WidestLeftLengthenedByAThickPerpendicular", 3, 3, 0, 0, 1, -2, 2, 2},
                             // Width 2 crosses the threshold of the left and up arms but not that
                             // of the right and down arms.
                             CrossCase{"WidthTwoThresholdsDiffer", 2, 0, 2, 0, 0, -2, 1, 1},
                             CrossCase{"WidestRightShortenedByAPerpendicularTwo", 0, 2, 3, 0, -2, -2, -1, 2},
                             CrossCase{"WidestDownOverPlainHorizontals", 0, 0, 0, 2, -2, -1, 1, 0},
                             // The last column: a bottom frame of width 1, the plain right line,
                             // nothing to the right, the plain right line of the row below.
                             CrossCase{"BottomFrameAtTheSheetsRightEdge", 1, 0, -2, 0, 0, -1, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrossTest, ArmsAreReducedBeforeTheyCompete) {
    // A 3-wide frame whose line is off counts as -1 and loses to a plain line.
    const TFrameArm plain{true, false, 1};
    EXPECT_EQ(TFrameOffsets::Cross(TCrossArm::Up, {false, true, 3}, plain, plain, plain), 0);
    EXPECT_EQ(TFrameOffsets::Cross(TCrossArm::Left, {false, true, 3}, plain, plain, plain), -1);
}

// ---- Line ends ----

// Each end is the cell's own line as the arm asked for, at the right corner.
TEST(EndRecipeTest, AsksForTheCellsOwnLineAtItsCorner) {
    struct Case {
        TLineEnd end;
        TFrameSide ownSide;
        int cornerRow;  // 0 top corner, 1 bottom corner
        int cornerCol;  // 0 left corner, 1 right corner
    };
    const Case cases[] = {
        {TLineEnd::LeftLine_TopOff, TFrameSide::Left, 0, 0},
        {TLineEnd::LeftLine_BottomOff, TFrameSide::Left, 1, 0},
        {TLineEnd::RightLine_TopOff, TFrameSide::Right, 0, 1},
        {TLineEnd::RightLine_BottomOff, TFrameSide::Right, 1, 1},
        {TLineEnd::TopLine_LeftOff, TFrameSide::Top, 0, 0},
        {TLineEnd::TopLine_RightOff, TFrameSide::Top, 0, 1},
        {TLineEnd::BottomLine_LeftOff, TFrameSide::Bottom, 1, 0},
        {TLineEnd::BottomLine_RightOff, TFrameSide::Bottom, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        const TEndRecipe& r = TFrameOffsets::EndRecipe(c.end);
        const TArmSource& asked = r.Arms[static_cast<int>(r.Asked) - 1];
        EXPECT_EQ(asked.Side, c.ownSide);
        EXPECT_EQ(asked.DRow, 0);
        EXPECT_EQ(asked.DCol, 0);
        // The horizontal arms of a corner lie on its row's top or bottom
        // side; the vertical ones on its column's left or right side.
        const TFrameSide horizontal = c.cornerRow == 0 ? TFrameSide::Top : TFrameSide::Bottom;
        const TFrameSide vertical = c.cornerCol == 0 ? TFrameSide::Left : TFrameSide::Right;
        EXPECT_EQ(r.Arms[0].Side, horizontal);
        EXPECT_EQ(r.Arms[2].Side, horizontal);
        EXPECT_EQ(r.Arms[1].Side, vertical);
        EXPECT_EQ(r.Arms[3].Side, vertical);
        // The left arm ends at the corner from the left, the up arm from above.
        EXPECT_EQ(r.Arms[2].DCol - r.Arms[0].DCol, 1);
        EXPECT_EQ(r.Arms[3].DRow - r.Arms[1].DRow, 1);
    }
}

}  // namespace
}  // namespace kiv
