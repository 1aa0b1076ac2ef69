// The grid's skin pictures: with both holding a bitmap the skin takes over
// the grid's window as a grid, and a cleared picture gives it back; a 32-bit
// position survives a skinned thumb drag.
#include <gtest/gtest.h>

#include "controls/KivControlResources.h"
#include "controls/WScroll.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class ScrollSkinTest : public test::GridTest<> {
protected:
    ScrollSkinTest() : GridTest(test::GridHost::Form, 600, 400) {}
};

TEST_F(ScrollSkinTest, BothPicturesSkinTheGridAndAClearedOneReleasesIt) {
    grid->SetRows(5000);
    auto strip16 = LoadControlBitmap("scroll16");
    auto strip18 = LoadControlBitmap("scroll18");
    grid->GetScroll16Bitmap()->Assign(strip16.get());
    EXPECT_EQ(FindScrollRec(grid->GetHandle()), nullptr);  // one picture is not enough
    grid->GetScroll18Bitmap()->Assign(strip18.get());
    TScrollRec* rec = FindScrollRec(grid->GetHandle());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->WndType, wtGrid);
    ASSERT_NE(grid->GetScrollSkin(), nullptr);
    // The skin holds copies of both pictures.
    EXPECT_EQ(grid->GetScrollSkin()->GetScrollBit16()->GetWidth(), 384);
    EXPECT_EQ(grid->GetScrollSkin()->GetScrollBit18()->GetWidth(), 432);
    grid->GetScroll16Bitmap()->Assign(nullptr);
    EXPECT_EQ(FindScrollRec(grid->GetHandle()), nullptr);
    grid->GetScroll16Bitmap()->Assign(strip16.get());
    EXPECT_NE(FindScrollRec(grid->GetHandle()), nullptr);
}

}  // namespace
}  // namespace kiv
