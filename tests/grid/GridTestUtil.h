// Shared pieces of the grid and cell model tests: a fixture that gives each
// test a fresh grid (alone, on a top-level window of its own or on a shown
// form) and small helpers that put wide texts and the merge list in a form
// the expectations can compare.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Containers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {

// ---- Helpers ----

// A W x H bitmap in one colour, for picture cells.
inline std::unique_ptr<TBitmap> PlainBitmap(int W, int H, TColor Color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(W, H);
    bitmap->Canvas()->GetBrush()->SetColor(Color);
    bitmap->Canvas()->FillRect(TRect{0, 0, W, H});
    return bitmap;
}

// A text of plain ASCII characters as bytes (for messages that are ASCII).
inline std::string narrow(const WideString& Text) { return std::string(Text.begin(), Text.end()); }

// The merge list as "row,col:rowsxcols", sorted.
inline std::vector<std::string> masters(const TCustomKivGrid& Grid) {
    std::vector<std::string> out;
    const TObjList& list = *Grid.GetMergeList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto* cell = static_cast<const TCellInfo*>(list.Get(i));
        out.push_back(std::to_string(cell->GetRow()) + "," + std::to_string(cell->GetCol()) + ":" +
                      std::to_string(cell->GetRows()) + "x" + std::to_string(cell->GetCols()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The positions that have a cell object, as "row,col" in list order.
inline std::vector<std::string> cellObjects(const TCustomKivGrid& Grid) {
    std::vector<std::string> out;
    const TCellList& list = *Grid.GetCellList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (const TCellInfo* cell = list.Get(i))
            out.push_back(std::to_string(cell->GetRow()) + "," + std::to_string(cell->GetCol()));
    return out;
}

// ---- Fixture ----

// Where the fixture's grid lives.
enum class GridHost {
    None,      // no parent and no window: the model alone
    TopLevel,  // parented to a top-level window of its own, its handle made
    Form,      // a child of a shown form, its handle made by showing
};

// A fresh grid of type GridType for every test. The host and the size of the
// top-level window or form are fixed by the derived fixture's constructor;
// shapeGrid() runs on each new grid after it is parented and before its
// window is made.
template <class GridType = TKivGrid>
class GridTest : public WindowsTest {
protected:
    explicit GridTest(GridHost Host = GridHost::None, int HostWidth = 600, int HostHeight = 400)
        : host(Host), hostWidth(HostWidth), hostHeight(HostHeight) {}

    void SetUp() override {
        WindowsTest::SetUp();
        if (host == GridHost::Form) {
            form = std::make_unique<TForm>(nullptr);
            form->SetBounds(0, 0, hostWidth, hostHeight);
            grid = std::make_unique<GridType>(nullptr);
            grid->SetParent(form.get());
            shapeGrid();
            form->Show();
            // The form shows with the focus on the grid, its first control;
            // the tests start from the form itself and focus the grid when they mean to.
            SetFocus(form->GetHandle());
            Pump();
            ASSERT_TRUE(grid->HandleAllocated());
        } else {
            freshGrid();
        }
    }
    void TearDown() override {
        grid.reset();
        form.reset();
        WindowsTest::TearDown();
    }

    // A new grid in place of the last one, placed as the first was (on the
    // same form; on a new top-level window), for one case of a table.
    void freshGrid() {
        grid.reset();
        grid = std::make_unique<GridType>(nullptr);
        switch (host) {
            case GridHost::None:
                shapeGrid();
                break;
            case GridHost::TopLevel:
                grid->SetParentWindow(TopLevel(0, 0, hostWidth, hostHeight));
                shapeGrid();
                ASSERT_NE(grid->GetHandle(), nullptr);
                break;
            case GridHost::Form:
                grid->SetParent(form.get());
                shapeGrid();
                Pump();
                ASSERT_TRUE(grid->HandleAllocated());
                break;
        }
    }

    // Bounds, rows and columns a fixture wants before the window is made.
    virtual void shapeGrid() {}

    std::unique_ptr<TForm> form;  // only with GridHost::Form
    std::unique_ptr<GridType> grid;

private:
    GridHost host;
    int hostWidth;
    int hostHeight;
};

}  // namespace kiv::test
