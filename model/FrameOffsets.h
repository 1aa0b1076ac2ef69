// Where cell borders meet: how far each border line is lengthened or
// shortened at a grid corner so that the widest border runs through the
// crossing and the others stop against it.
//
// Four borders (arms) meet at every corner: the left arm (the horizontal
// border that ends at the corner from the left), the up arm, the right arm
// and the down arm.  Each is reduced to one integer, its arm value; the
// widest arm decides the offsets.  The end offsets of one cell gather the
// four arms at one of its corners from the cell and its neighbours; which
// arms of which cells, and which arm's offset is asked for, is a fixed
// recipe per end (EndRecipe).  The grid reads the arms and applies the
// recipe; nothing here needs a window.
#pragma once

namespace kiv {

// One side of a cell.
enum class TFrameSide { Left, Top, Right, Bottom };

// One border as the crossing sees it.
struct TFrameArm {
    bool Line = true;    // the grid line of the side shows
    bool Frame = false;  // a frame is switched on for the side
    int Width = 1;       // the frame width; -2 marks an arm outside the sheet
};

// The arm of a neighbour that lies outside the sheet.
inline constexpr TFrameArm OutsideArm{false, false, -2};

// The four arms of a crossing, in the order WidestArm numbers them (1 to 4).
enum class TCrossArm { Left = 1, Up = 2, Right = 3, Down = 4 };

// The eight line ends of a cell that may move at a crossing.
enum class TLineEnd {
    LeftLine_TopOff,
    LeftLine_BottomOff,
    RightLine_TopOff,
    RightLine_BottomOff,
    TopLine_LeftOff,
    TopLine_RightOff,
    BottomLine_LeftOff,
    BottomLine_RightOff,
};

// Where one arm of a cell's corner comes from: a side of the cell at
// (Row + DRow, Col + DCol).
struct TArmSource {
    TFrameSide Side;
    int DRow;
    int DCol;
};

// How one line end is computed: the four arms at its corner (left, up,
// right, down) and the arm whose offset is the answer.
struct TEndRecipe {
    TArmSource Arms[4];
    TCrossArm Asked;
};

class TFrameOffsets {
public:
    // -2 outside the sheet, -1 line off, 0 plain line, 1..3 frame width.
    static int ArmValue(const TFrameArm& Arm);
    // The position (1 to 4) of the largest of the four values; on a tie the
    // earlier position wins.
    static int WidestArm(int A, int B, int C, int D);

    // The offset, in pixels along the arm, of the asked arm's end at the
    // crossing.  It is added to the end's coordinate: for the left and up
    // arms a positive offset lengthens the arm, for the right and down arms
    // it shortens it.
    static int Cross(TCrossArm Asked, const TFrameArm& Left, const TFrameArm& Up, const TFrameArm& Right,
                     const TFrameArm& Down);
    // The same on arm values already reduced.  LineScale widens the
    // crossing line on a device finer than the screen (paper): the width the
    // ends move by is the widest perpendicular arm (a plain line counting 1)
    // times LineScale, truncated.  At 1 this is the screen's rule.
    static int CrossValues(TCrossArm Asked, int Left, int Up, int Right, int Down, double LineScale = 1.0);

    static const TEndRecipe& EndRecipe(TLineEnd End);
};

// The unit-level name of TFrameOffsets::WidestArm.
inline int WidestArm(int A, int B, int C, int D) { return TFrameOffsets::WidestArm(A, B, C, D); }

}  // namespace kiv
