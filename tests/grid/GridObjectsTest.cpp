// Objects on cells: the border hit test, Ctrl-drag and re-anchoring, staying
// on the anchor cell through scrolling and row deletion, the three lists
// (insert, name refusal, lookups, deletes, clear orders), controls the
// application parents on the grid, and object records in grid streams.
#include <gtest/gtest.h>

#include <memory>

#include "content/InnerControl.h"
#include "content/KivChart.h"
#include "grid/KivGrid.h"
#include "model/Messages.h"
#include "platform/controls/Edit.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/TestInput.h"
#include "tests/content/OleTestFiles.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/graphics/PixelTestUtil.h"

namespace kiv::test {
namespace {

// Each test gets a 560 by 360 grid of 40 rows and 8 columns on a form of 600 by 400, shown with
// the focus on the form; the helpers below place objects on cells and read their positions for the
// expectations.
class GridObjectsTest : public GridTest<> {
protected:
    GridObjectsTest() : GridTest(GridHost::Form, 600, 400) {}
    // The fixture calls this after the grid is parented and before the form is shown, so the
    // grid's window is made with these bounds, rows and columns.
    void shapeGrid() override {
        grid->SetBounds(0, 0, 560, 360);
        grid->SetRows(40);
        grid->SetCols(8);
    }
    // Inserts a container named Name at Row, Col and loads it from the stream image of a Word
    // document, so it has content to save and print. The result is used without a check, so Name
    // must not already be taken: a refused name makes the insert return null.
    TKivOleContainer* LoadedOle(int Row, int Col, const WideString& Name) {
        TKivOleContainer* ole = grid->InsertOleObject(Row, Col, Name, false);
        TMemoryStream s;
        Fill(s, OleStreamBytes(WordDocument()));
        ole->LoadFromStream(&s);
        return ole;
    }
    // The top-left of the rectangle an object anchored at Row, Col is placed from, in grid client
    // coordinates. It moves when the grid scrolls, so the tests read it again after each scroll.
    TPoint Corner(int Row, int Col) {
        const TRect r = grid->GetObjectAnchorRect(Row, Col);
        return TPoint{r.Left, r.Top};
    }
    // A control's left-top in its parent's client coordinates; for objects on the grid this
    // compares directly with Corner.
    static TPoint At(const TControl& c) { return TPoint{c.GetLeft(), c.GetTop()}; }
    // WM_NCHITTEST carries a screen point in lParam, so the client point is converted first; the
    // answer is whatever c's current window procedure returns.
    LRESULT HitAt(TWinControl& c, TPoint client) {
        TPoint p = client;
        ClientToScreen(c.GetHandle(), p);
        return SendMessage(c.GetHandle(), WM_NCHITTEST, 0, PointToLParam(p));
    }
};

TEST_F(GridObjectsTest, BorderHitTestOnAHundredBySixty) {
    struct Case {
        TPoint p;
        bool ctrl;
        LRESULT expected;
    };
    // The bands are asymmetric on a 100 by 60 object: x 5 still sizes left and 6 is client, while
    // on the right 95 already sizes and (94,54) is client. Corners combine the two bands, and Ctrl
    // turns only the interior into HTCAPTION, so an edge still sizes.
    const Case cases[] = {
        {{0, 30}, false, HTLEFT},         {{5, 30}, false, HTLEFT},        {{6, 30}, false, HTCLIENT},
        {{95, 30}, false, HTRIGHT},       {{99, 30}, false, HTRIGHT},      {{50, 0}, false, HTTOP},
        {{50, 5}, false, HTTOP},          {{0, 0}, false, HTTOPLEFT},      {{5, 5}, false, HTTOPLEFT},
        {{99, 2}, false, HTTOPRIGHT},     {{50, 59}, false, HTBOTTOM},     {{50, 55}, false, HTBOTTOM},
        {{2, 58}, false, HTBOTTOMLEFT},   {{99, 59}, false, HTBOTTOMRIGHT}, {{94, 54}, false, HTCLIENT},
        {{50, 30}, false, HTCLIENT},      {{50, 30}, true, HTCAPTION},     {{3, 30}, true, HTLEFT},
    };
    // An empty name skips the name check; the container is then resized in place to 100 by 60, the
    // size the table was written for.
    TKivOleContainer* ole = grid->InsertOleObject(1, 1, u"", false);
    ole->SetBounds(ole->GetLeft(), ole->GetTop(), 100, 60);
    // The edit is made at 300,100 on the form; inserting it moves it to the corner of cell 2,2, so
    // its size is set again only after the insert.
    auto* edit = new TEdit(form.get());
    edit->SetBounds(300, 100, 100, 60);
    grid->InsertUserControl(edit, 2, 2, false);
    edit->SetBounds(edit->GetLeft(), edit->GetTop(), 100, 60);
    // The container and the user control must answer the same table.
    for (TWinControl* c : {static_cast<TWinControl*>(ole), static_cast<TWinControl*>(edit)}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string(k.p.X) + "," + std::to_string(k.p.Y) + (k.ctrl ? " ctrl" : ""));
            // Ctrl is held only for the one message and released at once, so the next case starts
            // with it up.
            if (k.ctrl) TestInput::KeyDown(VK_CONTROL);
            EXPECT_EQ(HitAt(*c, k.p), k.expected);
            if (k.ctrl) TestInput::KeyUp(VK_CONTROL);
        }
    }
    // Fixed objects keep their own hit test: no sizing, no dragging.
    ole->Fixed = true;
    // The container is fixed through its own field, the user control through the grid that holds
    // its anchor; with Ctrl down both now answer HTCLIENT at the edge and inside.
    grid->FixUserControl(edit, true);
    TestInput::KeyDown(VK_CONTROL);
    for (TWinControl* c : {static_cast<TWinControl*>(ole), static_cast<TWinControl*>(edit)}) {
        EXPECT_EQ(HitAt(*c, TPoint{0, 30}), HTCLIENT);
        EXPECT_EQ(HitAt(*c, TPoint{50, 30}), HTCLIENT);
    }
    TestInput::KeyUp(VK_CONTROL);
}

TEST_F(GridObjectsTest, CtrlDragReanchorsAndScrollingKeepsTheObjectOnItsCell) {
    TKivOleContainer* ole = LoadedOle(2, 1, u"Ole1");
    EXPECT_EQ(At(*ole), Corner(2, 1));
    auto* edit = new TEdit(form.get());
    grid->InsertUserControl(edit, 3, 3, false);
    EXPECT_EQ(At(*edit), Corner(3, 3));
    TInnerControl* anchor = grid->GetUserControlAnchor(0);

    // Dragged with Ctrl by two columns and three rows and a little more.
    const int dx = Corner(2, 3).X - Corner(2, 1).X + 7, dy = Corner(5, 1).Y - Corner(2, 1).Y + 4;
    // The grab point lies 40,30 inside the container, in its interior, so with Ctrl down the hit
    // test answers HTCAPTION and the drag moves the container instead of sizing it. The drag spans
    // two columns plus 7 and three rows plus 4.
    const TPoint from{At(*ole).X + 40, At(*ole).Y + 30};
    TestInput::KeyDown(VK_CONTROL);
    TestInput::Drag(grid->GetHandle(), from, TPoint{from.X + dx, from.Y + dy});
    TestInput::KeyUp(VK_CONTROL);
    // Re-anchoring keeps whole cells in Row and Col and the rest as offsets: 2 + 3 rows gives row
    // 5, 1 + 2 columns gives column 3, and the extra 7,4 becomes the offsets.
    EXPECT_EQ(ole->Row, 5);
    EXPECT_EQ(ole->Col, 3);
    EXPECT_EQ(ole->OffsetX, 7);
    EXPECT_EQ(ole->OffsetY, 4);
    // The user control is moved by the application; it re-anchors the same way.
    grid->SetUserControlPos(edit, Corner(6, 2).X + 3, Corner(6, 2).Y + 2);
    EXPECT_EQ(anchor->Row, 6);
    EXPECT_EQ(anchor->Col, 2);
    EXPECT_EQ(anchor->OffsetX, 3);

    // Scrolling: both stay at the same place relative to their cells.
    const int before = Corner(5, 3).Y;
    // The assertion proves the scroll moved the corner up; each object must then sit at its new
    // corner plus its offsets.
    grid->SetTopRow(4);
    ASSERT_LT(Corner(5, 3).Y, before);
    EXPECT_EQ(At(*ole), (TPoint{Corner(5, 3).X + 7, Corner(5, 3).Y + 4}));
    EXPECT_EQ(At(*edit), (TPoint{Corner(6, 2).X + 3, Corner(6, 2).Y + 2}));
}

TEST_F(GridObjectsTest, ObjectWhoseRowWentReanchorsUnderItsCorner) {
    grid->SetRows(10);
    auto* edit = new TEdit(form.get());
    // With 10 rows, row 9 is the last one, and it is deleted below.
    grid->InsertUserControl(edit, 9, 1, false);
    TInnerControl* anchor = grid->GetUserControlAnchor(0);
    // Placed 30 pixels above its anchor cell, over row 8.
    anchor->OffsetY = -30;
    anchor->SetPosition();
    const TPoint corner = At(*edit);
    // Deleting row 9 takes away the anchor cell. UpdateControlPos then anchors the control to
    // whatever cell lies under its unchanged corner and recomputes OffsetY as corner.Y minus that
    // cell's corner Y, so the control does not move.
    grid->DeleteRow(9);
    grid->UpdateControlPos();
    int row = -1, col = -1;
    grid->InternalCellFromPoint(corner, row, col);
    EXPECT_EQ(anchor->Row, row);
    EXPECT_EQ(anchor->Col, 1);
    EXPECT_EQ(At(*edit), corner);
    EXPECT_EQ(anchor->OffsetY, corner.Y - Corner(row, 1).Y);
    // Chosen: with no cell under its corner the object stays where it is.
    anchor->Row = 50;
    edit->SetBounds(2000, 2000, 10, 10);
    anchor->SetPosition();
    EXPECT_EQ(At(*edit), (TPoint{2000, 2000}));
    // A grid without cells moves nothing.
    grid->GetCellList()->Clear();
    anchor->Row = 1;
    anchor->SetPosition();
    EXPECT_EQ(At(*edit), (TPoint{2000, 2000}));
}

TEST_F(GridObjectsTest, TakenNamesAreRefusedWithTheMessage) {
    MessageBoxService::Reset();
    ASSERT_NE(LoadedOle(1, 1, u"Ole1"), nullptr);
    ASSERT_NE(grid->InsertChart(u"Chart1", 2, 2, false), nullptr);
    // An owned component named Helper makes its name count as taken, just as the names of
    // containers and charts do.
    auto* helper = new TComponent(grid.get());
    helper->SetName(u"Helper");
    struct Case {
        const char* name;
        std::function<void*()> insert;
        const char16_t* taken;
    };
    // Each name differs from a taken one only in case, and the message quotes the name as it was
    // asked for, not the spelling already in use.
    const Case cases[] = {
        {"OLE after OLE, other case", [&]() -> void* { return grid->InsertOleObject(0, 0, u"OLE1", false); },
         u"OLE1"},
        {"OLE by point", [&]() -> void* { return grid->InsertOleObjectByPos(5, 5, u"ole1", false); }, u"ole1"},
        {"chart after chart", [&]() -> void* { return grid->InsertChart(u"CHART1", 0, 0, false); }, u"CHART1"},
        {"OLE after chart", [&]() -> void* { return grid->InsertOleObject(0, 0, u"chart1", false); }, u"chart1"},
        {"chart named as an owned component",
         [&]() -> void* { return grid->InsertChartByPos(u"helper", 5, 5, false); }, u"helper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting per case lets exactly one message box be counted for each refusal; the counts
        // staying at 1 show a refused insert adds nothing.
        MessageBoxService::Reset();
        EXPECT_EQ(c.insert(), nullptr);
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        const auto& box = MessageBoxService::Records()[0];
        EXPECT_EQ(box.Text, WideString(u"名为 ").append(c.taken).append(u" 的组件已经存在"));
        EXPECT_EQ(box.Caption, u"提示");
        EXPECT_EQ(box.Flags, 0x40u);
        EXPECT_EQ(grid->GetOleObjectCount(), 1);
        EXPECT_EQ(grid->GetKivChartCount(), 1);
    }
    // Empty names are never checked; the dialog that does not exist cancels.
    MessageBoxService::Reset();
    // Empty names are never checked, so two unnamed containers can coexist.
    EXPECT_NE(grid->InsertOleObject(0, 0, u"", false), nullptr);
    EXPECT_NE(grid->InsertOleObject(0, 1, u"", false), nullptr);
    const int components = grid->GetComponentCount();
    // Passing true with an empty name returns null and creates no component; the count taken just
    // before proves it.
    EXPECT_EQ(grid->InsertOleObject(0, 2, u"", true), nullptr);
    EXPECT_EQ(grid->GetComponentCount(), components);
    EXPECT_EQ(grid->GetOleObjectCount(), 3);
    EXPECT_TRUE(MessageBoxService::Records().empty());
    // ValidateName returns true for HELPER, which only matches Helper if case is ignored, and
    // false for an empty name.
    EXPECT_TRUE(grid->ValidateName(grid.get(), u"HELPER"));
    EXPECT_FALSE(grid->ValidateName(grid.get(), u""));
}

TEST_F(GridObjectsTest, LookupsDeletesAndFocus) {
    TKivOleContainer* a = LoadedOle(1, 1, u"OleA");
    TKivOleContainer* b = LoadedOle(1, 2, u"OleB");
    TKivChart* c1 = grid->InsertChart(u"ChartA", 3, 1, false);
    TKivChart* c2 = grid->InsertChart(u"ChartB", 3, 4, true);
    // Index lookups return null outside 0 to count - 1 instead of failing, and name lookups ignore
    // case.
    EXPECT_EQ(grid->GetOleObject(0), a);
    EXPECT_EQ(grid->GetOleObject(2), nullptr);
    EXPECT_EQ(grid->GetOleObject(-1), nullptr);
    EXPECT_EQ(grid->GetOleObject(u"oleb"), b);
    EXPECT_EQ(grid->FindOleObject(b), 1);
    // An object that is not in the list is reported at index -1.
    EXPECT_EQ(grid->FindOleObject(grid.get()), -1);
    EXPECT_EQ(grid->GetChart(u"CHARTB"), c2);
    EXPECT_EQ(grid->FindChart(c2), 1);
    EXPECT_EQ(grid->FindChart(u"charta"), 0);
    // FindKivChart searches by the inner chart that GetChart returns, not by the TKivChart itself.
    EXPECT_EQ(grid->FindKivChart(c1->GetChart()), 0);
    // ChartB was inserted with true and is therefore fixed; FixChart finds it by name without
    // regard to case.
    EXPECT_TRUE(grid->GetChartAnchor(1)->Fixed);
    grid->FixChart(u"chartb", false);
    EXPECT_FALSE(grid->GetChartAnchor(1)->Fixed);
    grid->FixChart(7, true);  // out of range: nothing

    // No user control has the focus, however many OLE objects there are.
    b->SetFocus();
    // Only the focused container is reported; the user control and chart lookups answer -1 when
    // none of theirs has the focus.
    EXPECT_EQ(grid->ActivedOleObject2(), 1);
    EXPECT_EQ(grid->ActivedOleObject(), b);
    EXPECT_EQ(grid->ActivedUserControl2(), -1);
    EXPECT_EQ(grid->ActivedChart2(), -1);
    // Deleting the focused container gives the grid the focus.
    grid->DeleteOleObject(u"OLEB");
    EXPECT_EQ(grid->GetOleObjectCount(), 1);
    EXPECT_TRUE(grid->Focused());
    // A missing name or an index past the end deletes nothing, as the unchanged count shows.
    grid->DeleteOleObject(u"missing");
    grid->DeleteOleObject(5);
    EXPECT_EQ(grid->GetOleObjectCount(), 1);
    // Deleting by object shifts ChartB down to index 0.
    grid->DeleteChart(c1);
    EXPECT_EQ(grid->GetKivChartCount(), 1);
    EXPECT_EQ(grid->GetChart(0), c2);
    grid->DeleteChart(u"chartb");
    EXPECT_EQ(grid->GetKivChartCount(), 0);
}

TEST_F(GridObjectsTest, ClearingFreesContainersAndChartsAndUnhooksControls) {
    // Containers are owned by the grid, so after ClearOleObject the component count must return to
    // the value taken here.
    const int components = grid->GetComponentCount();
    for (int i = 0; i < 3; ++i) LoadedOle(i, 0, u"");
    grid->InsertChart(u"", 1, 1, false);
    grid->InsertChart(u"", 2, 2, false);
    auto* edit = new TEdit(form.get());
    grid->InsertUserControl(edit, 4, 4, false);
    edit->SetBounds(edit->GetLeft(), edit->GetTop(), 100, 60);
    // While the edit is a user control, its edge answers HTLEFT; after ClearUserControl the same
    // point answers HTCLIENT.
    EXPECT_EQ(HitAt(*edit, TPoint{0, 30}), HTLEFT);

    grid->ClearOleObject();
    EXPECT_EQ(grid->GetOleObjectCount(), 0);
    EXPECT_EQ(grid->GetComponentCount(), components);
    grid->ClearChart();
    EXPECT_EQ(grid->GetKivChartCount(), 0);
    grid->ClearUserControl();
    EXPECT_EQ(grid->GetUserControlCount(), 0);
    // The control stays, on the grid, with its own window procedure back.
    EXPECT_EQ(edit->GetParent(), grid.get());
    EXPECT_EQ(HitAt(*edit, TPoint{0, 30}), HTCLIENT);
}

TEST_F(GridObjectsTest, ControlsParentedOnTheGridBecomeUserControlsAndLeaveWhenFreed) {
    auto* edit = new TEdit(form.get());
    // Placed 6,5 past the corner of cell 3,2, so setting the grid as its parent makes it a user
    // control anchored at row 3 with an X offset of 6.
    const TPoint at{Corner(3, 2).X + 6, Corner(3, 2).Y + 5};
    edit->SetBounds(at.X, at.Y, 80, 20);
    edit->SetParent(grid.get());
    ASSERT_EQ(grid->GetUserControlCount(), 1);
    EXPECT_EQ(grid->GetUserControl(0), edit);
    EXPECT_EQ(grid->GetUserControlAnchor(0)->Row, 3);
    EXPECT_EQ(grid->GetUserControlAnchor(0)->OffsetX, 6);
    grid->SetTopRow(2);
    EXPECT_EQ(At(*edit), (TPoint{Corner(3, 2).X + 6, Corner(3, 2).Y + 5}));
    // The grid's own objects are not user controls.
    LoadedOle(1, 1, u"");
    grid->InsertChart(u"", 1, 2, false);
    EXPECT_EQ(grid->GetUserControlCount(), 1);
    // Freed elsewhere: the lists never hold a dead object.
    delete edit;
    EXPECT_EQ(grid->GetUserControlCount(), 0);
    delete grid->GetOleObject(0);
    EXPECT_EQ(grid->GetOleObjectCount(), 0);
    TKivChart* chart = grid->GetChart(0);
    delete chart;
    EXPECT_EQ(grid->GetKivChartCount(), 0);
}

TEST_F(GridObjectsTest, StreamsCarryObjectsAndAFailedLoadChangesNothing) {
    TKivOleContainer* ole = LoadedOle(2, 1, u"Ole1");
    ole->Fixed = true;
    // This container has no content, and the counts after loading show that only the loaded one
    // comes back.
    grid->InsertOleObject(4, 4, u"Blank", false);  // empty: writes no record
    // Inserted by a point 3,4 past the corner of cell 5,2, so the saved anchor is 5,2 with those
    // offsets.
    TKivChart* chart = grid->InsertChartByPos(u"Chart1", Corner(5, 2).X + 3, Corner(5, 2).Y + 4, false);
    chart->SetTitle(nullptr);
    TMemoryStream saved;
    grid->SaveToStream(&saved, true, true);

    // A second grid on the same form takes the stream; its objects are checked against the
    // originals.
    TKivGrid other(nullptr);
    other.SetParent(form.get());
    other.LoadFromStream(&saved);
    ASSERT_EQ(other.GetOleObjectCount(), 1);
    ASSERT_EQ(other.GetKivChartCount(), 1);
    TKivOleContainer* back = other.GetOleObject(u"ole1");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Fixed);
    EXPECT_EQ(back->Row, 2);
    EXPECT_EQ(back->Col, 1);
    EXPECT_EQ(back->GetStorageImage(), WordDocument());
    EXPECT_EQ(back->GetBoundsRect(), ole->GetBoundsRect());
    const TInnerControl* anchor = other.GetChartAnchor(0);
    EXPECT_EQ(anchor->Row, 5);
    EXPECT_EQ(anchor->Col, 2);
    EXPECT_EQ(anchor->OffsetX, 3);
    EXPECT_EQ(anchor->OffsetY, 4);
    EXPECT_EQ(anchor->Control->GetName(), u"Chart1");

    // A damaged OLE payload: the whole load fails and the grid keeps its objects.
    std::vector<Byte> bytes(saved.Memory(), saved.Memory() + saved.GetSize());
    TMemoryStream plain;
    // This stream, saved with false as the second argument, must contain the BDOC tag; the byte
    // flipped below lies 12 bytes past it.
    grid->SaveToStream(&plain, false, true);
    std::vector<Byte> damaged(plain.Memory(), plain.Memory() + plain.GetSize());
    const std::string text(damaged.begin(), damaged.end());
    const std::size_t bdoc = text.find("BDOC");
    ASSERT_NE(bdoc, std::string::npos);
    damaged[bdoc + 12] ^= 0xFF;  // the compound-file signature
    TMemoryStream bad;
    Fill(bad, damaged);
    // The failed load must leave the earlier objects in place, down to the same container pointer.
    EXPECT_THROW(other.LoadFromStream(&bad), EOleError);
    EXPECT_EQ(other.GetOleObjectCount(), 1);
    EXPECT_EQ(other.GetOleObject(0), back);
    EXPECT_EQ(other.GetKivChartCount(), 1);
}

TEST_F(GridObjectsTest, DrawPrnPaintsTheObjectsThatMeetTheWindow) {
    TKivOleContainer* ole = LoadedOle(1, 1, u"");
    ole->SetBounds(ole->GetLeft(), ole->GetTop(), 100, 60);
    // Far below the printed window: not painted.
    TKivOleContainer* far = LoadedOle(30, 1, u"");
    // Positions on the printed canvas are measured from the corner of cell 0,0, so at is the
    // corner of cell 1,1 relative to it.
    const TPoint origin = Corner(0, 0);
    const TPoint at{Corner(1, 1).X - origin.X, Corner(1, 1).Y - origin.Y};
    // The canvas is filled fuchsia first, so any pixel the print does not paint stays
    // distinguishable.
    TImageCanvas canvas(400, 300, clFuchsia);
    grid->DrawPrn(&canvas, 400, 300, 0, 0, false);
    // The edge, the placeholder's frame at its inner corner, its fill inside.
    EXPECT_EQ(PixelAt(canvas, at.X, at.Y + 1), ColorToRGB(clBlack));  // the flat edge
    EXPECT_EQ(PixelAt(canvas, at.X + 2, at.Y + 2), ColorToRGB(clGray));
    EXPECT_EQ(PixelAt(canvas, at.X + 6, at.Y + 4), TColor(0xF0F0F0));
    // This container's top lies more than 300 pixels below the origin, outside the 300-pixel-high
    // window, so the print leaves it out.
    EXPECT_GT(far->GetTop() - origin.Y, 300);
    // Printed from further right, the object moves left by as much.
    TImageCanvas shifted(400, 300, clFuchsia);
    // A left start of 20 moves every painted pixel 20 to the left; the fill seen at at.X + 6 is
    // now at at.X - 14.
    grid->DrawPrn(&shifted, 400, 300, 20, 0, false);
    EXPECT_EQ(PixelAt(shifted, at.X + 6 - 20, at.Y + 4), TColor(0xF0F0F0));
}

}  // namespace
}  // namespace kiv::test
