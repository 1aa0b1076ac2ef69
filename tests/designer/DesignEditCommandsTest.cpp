// The designer's edit commands on its design grid: merging, rows and
// columns, borders, the count and format dialogs, objects, page lines, the
// inspector window and the context menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/EntityStyleForm.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivPictureEditor.h"
#include "controls/KivSmallDialogs.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Clipboard.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/TestInput.h"
#include "tests/designer/DesignTestUtil.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using TTestDesign = test::TTestDesigner;

using Command = void (TfrmDesign::*)(TObject*);

// What a command does to the modified flag.
enum class Marks {
    Nothing,   // the flag stays clear
    Directly,  // set without condition
    OnFocus,   // set through SetModifiedTrue, which needs a focused cell
};

// The eight border flags of one cell, "LTRB" frames then "ltrb" lines, a
// letter when set and "." when not.
std::string borders(const TCellInfo* Cell) {
    // Frames come first and lines second, so a cell that has only the default lines reads
    // "....ltrb".
    std::string out;
    out += Cell->GetLeftFrame() ? 'L' : '.';
    out += Cell->GetTopFrame() ? 'T' : '.';
    out += Cell->GetRightFrame() ? 'R' : '.';
    out += Cell->GetBottomFrame() ? 'B' : '.';
    out += Cell->GetLeftLine() ? 'l' : '.';
    out += Cell->GetTopLine() ? 't' : '.';
    out += Cell->GetRightLine() ? 'r' : '.';
    out += Cell->GetBottomLine() ? 'b' : '.';
    return out;
}

// Narrows the cell text so that cases compare it with plain literals such as "2,0".
std::string cellText(TCustomKivGrid& Grid, int Row, int Col) {
    return test::narrow(Grid.Cells(Row, Col)->GetText());
}

// The context menu's copy of an item of the Edit menu or of its sub-menus.
TMenuItem* contextItemOf(TfrmDesign& Design, const TMenuItem* EditItem) {
    // The popup's top items line up index for index with the Edit menu's items, and each popup
    // sub-menu with its copy. An item is found by its own index in the Edit menu, or else by its
    // parent's index there and then its index within the parent. Only one level of nesting is
    // followed.
    TMenuItem* root = Design.GridPopupMenu->GetItems();
    const TMenuItem* parent = EditItem->GetParent();
    if (parent == Design.menEdit) return root->GetItems(Design.menEdit->IndexOf(EditItem));
    return root->GetItems(Design.menEdit->IndexOf(parent))->GetItems(parent->IndexOf(EditItem));
}

// SetUp builds one designer for each test, and freshGrid puts the saved grid back between table
// cases. Because of this no case sees the rows, merges, borders or flag left by an earlier one.
class DesignEditCommandsTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        freshDesign();
        freshGrid();
    }
    void TearDown() override {
        // OnIdle is cleared before the designer goes, because a handler left by whenShown still
        // refers to the finished test's locals.
        Application->OnIdle = nullptr;
        design.reset();
        WindowsTest::TearDown();
    }

    // A designer whose grid has 8 rows and 6 columns, each cell holding
    // "row,col", and no focused cell.
    void freshDesign() {
        design.reset();
        design = std::make_unique<TTestDesign>(Application);
        grid = design->KivGrid1;
        grid->HandleNeeded();
        // The snapshot is made only once for each test, by the first designer. Later calls reload
        // the saved 8x6 grid and do not set its sizes and 48 texts again.
        if (pristine.GetSize() == 0) {
            grid->SetCols(6);
            grid->SetRows(8);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 6; ++c)
                    grid->Cells(r, c)->SetText(AnsiToWide(std::to_string(r) + "," + std::to_string(c)));
            grid->SaveToStream(&pristine, false, true);
        }
        freshGrid();
    }
    // The same grid again in the same designer (cheaper than a new one,
    // for the cases that look at the grid and the flag alone).
    void freshGrid() {
        // The stream is rewound first, because the last save or load left its position at the end.
        pristine.SetPosition(0);
        grid->LoadFromStream(&pristine);
        // These asserts check that a load leaves neither a focus cell nor a selection, which is
        // what every arrange step assumes at its start.
        ASSERT_EQ(grid->GetRealRow(), -1);
        ASSERT_EQ(grid->GetSelectionArea().FirstRow, -1);
        // The flag is cleared after the load, so the load never counts as a change. Resetting the
        // message records lets each case count only its own message boxes.
        design->FModified = false;
        MessageBoxService::Reset();
    }

    // Both marking kinds expect the flag to be set. Which kind a case names records whether the
    // command needed a focused cell to set it: appends mark with no focus, the others only with
    // one.
    void expectMarks(Marks Expected) {
        switch (Expected) {
            case Marks::Nothing:
                EXPECT_FALSE(design->FModified);
                break;
            case Marks::Directly:
                EXPECT_TRUE(design->FModified);
                break;
            case Marks::OnFocus:
                EXPECT_TRUE(design->FModified);
                break;
        }
    }

    // Answers the next modal form of type Form once it shows.
    template <class Form>
    void whenShown(std::function<void(Form&)> Answer) {
        // The handler runs on idle while the modal loop waits, so it answers only once a form of
        // type Form is visible. A form that already has a modal result is skipped so that it is
        // not answered twice. Only the first matching form is answered on each idle pass. The
        // handler stays installed until a test or TearDown sets OnIdle to nullptr, or the next
        // whenShown replaces it.
        Application->OnIdle = [Answer](TObject*, bool&) {
            for (int i = 0; i < Screen->GetFormCount(); ++i) {
                auto* form = dynamic_cast<Form*>(Screen->GetForms(i));
                if (!form || !form->GetVisible() || form->GetModalResult() != mrNone) continue;
                Answer(*form);
                return;
            }
        };
    }

    // The 8x6 grid saved by the first freshDesign, which every freshGrid of the same test reloads.
    TMemoryStream pristine;
    std::unique_ptr<TTestDesign> design;
    // Points into design and is reset whenever freshDesign makes a new designer.
    TKivGrid* grid = nullptr;
};

// ---- The commands' edge cases, one table ----

TEST_F(DesignEditCommandsTest, CommandsOnTheDesignGrid) {
    // Each case arranges the fresh grid, runs its commands in order as handlers with a null
    // sender, then checks the grid and the flag. No case may show a message box.
    struct Case {
        const char* name;
        std::function<void(TKivGrid&)> arrange;
        std::vector<Command> commands;
        std::function<void(DesignEditCommandsTest&, TKivGrid&)> check;
        Marks marks;
    };
    const auto select = [](int r1, int c1, int r2, int c2) {
        return [=](TKivGrid& g) { g.SelectCells(r1, c1, r2, c2); };
    };
    const auto focus = [](int r, int c) { return [=](TKivGrid& g) { g.SetFocusCell(r, c); }; };
    const auto none = [](TKivGrid&) {};
    // Commands needing an area or a focus find neither in the cases arranged by none, because
    // freshGrid leaves the grid with no focus and no selection.
    const Case cases[] = {
        {"delete rows 3..5 deletes three rows from row 3",
         select(3, 0, 5, 1),
         {&TfrmDesign::btnDelRowClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // Rows 3, 4 and 5 go, leaving 8-3=5 rows. Row 2 stays, old row 6 moves up to index 3,
             // and old row 7 to index 4, shown here at its last column "7,5".
             EXPECT_EQ(g.GetRows(), 5);
             EXPECT_EQ(cellText(g, 2, 0), "2,0");
             EXPECT_EQ(cellText(g, 3, 0), "6,0");
             EXPECT_EQ(cellText(g, 4, 5), "7,5");
         },
         Marks::OnFocus},
        {"delete columns 2..4 deletes three columns from column 2",
         select(1, 2, 1, 4),
         {&TfrmDesign::btnDelColClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // Columns 2, 3 and 4 go, leaving 6-3=3 columns, and old column 5 moves to index 2.
             // The selection covers one row only, yet whole columns are deleted.
             EXPECT_EQ(g.GetCols(), 3);
             EXPECT_EQ(cellText(g, 0, 1), "0,1");
             EXPECT_EQ(cellText(g, 0, 2), "0,5");
         },
         Marks::OnFocus},
        {"delete rows without area deletes the focus row",
         focus(2, 1),
         {&TfrmDesign::btnDelRowClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // Only the focus row 2 goes, so old row 3 moves up into index 2.
             EXPECT_EQ(g.GetRows(), 7);
             EXPECT_EQ(cellText(g, 2, 0), "3,0");
         },
         Marks::OnFocus},
        {"delete columns without area deletes the focus column",
         focus(2, 0),
         {&TfrmDesign::btnDelColClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // Column 0 is deleted, so old column 1 is now first.
             EXPECT_EQ(g.GetCols(), 5);
             EXPECT_EQ(cellText(g, 0, 0), "0,1");
         },
         Marks::OnFocus},
        {"delete rows without area or focus deletes nothing",
         none,
         {&TfrmDesign::btnDelRowClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(g.GetRows(), 8); },
         Marks::Nothing},
        {"delete columns without area or focus deletes nothing",
         none,
         {&TfrmDesign::btnDelColClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(g.GetCols(), 6); },
         Marks::Nothing},
        {"outer border leaves the centre of a 3x3 area untouched",
         [](TKivGrid& g) {
             // No grid lines around, so the lines the command sets show.
             for (int r = 0; r <= 4; ++r) {
                 // All lines are cleared from (0,0) to (4,4): a 3x3 area with a one-cell ring
                 // around it, so that the ring cells show which facing sides the command sets.
                 for (int c = 0; c <= 4; ++c) {
                     TCellInfo* cell = g.Cells(r, c);
                     cell->SetLeftLine(false);
                     cell->SetTopLine(false);
                     cell->SetRightLine(false);
                     cell->SetBottomLine(false);
                 }
             }
             g.SelectCells(1, 1, 3, 3);
         },
         {&TfrmDesign::btnFrameClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // The centre (2,2) gets nothing, and each edge cell gets only its outward sides.
             // Every frame letter comes with its matching line letter, because the command sets
             // both.
             EXPECT_EQ(borders(g.Cells(2, 2)), "........");
             EXPECT_EQ(borders(g.Cells(1, 1)), "LT..lt..");
             EXPECT_EQ(borders(g.Cells(1, 2)), ".T...t..");
             EXPECT_EQ(borders(g.Cells(1, 3)), ".TR..tr.");
             EXPECT_EQ(borders(g.Cells(2, 1)), "L...l...");
             EXPECT_EQ(borders(g.Cells(2, 3)), "..R...r.");
             EXPECT_EQ(borders(g.Cells(3, 1)), "L..Bl..b");
             EXPECT_EQ(borders(g.Cells(3, 3)), "..RB..rb");
             // The sides facing the area from outside follow the edge.
             EXPECT_EQ(borders(g.Cells(0, 2)), "...B...b");
             // (2,4) sits right of the area, so it takes its left side, mirroring the right side
             // of (2,3). Likewise (0,2), above the area, took its bottom side.
             EXPECT_EQ(borders(g.Cells(2, 4)), "L...l...");
         },
         Marks::OnFocus},
        {"outer border without area frames the focus cell all round",
         focus(4, 4),
         {&TfrmDesign::btnFrameClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(borders(g.Cells(4, 4)), "LTRBltrb"); },
         Marks::OnFocus},
        {"all borders on an area frames every cell",
         select(1, 1, 2, 3),
         {&TfrmDesign::btnAllFrameClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // The fresh grid already has all four lines, so a framed cell reads "LTRBltrb".
             for (int r = 1; r <= 2; ++r)
                 for (int c = 1; c <= 3; ++c) EXPECT_EQ(borders(g.Cells(r, c)), "LTRBltrb") << r << "," << c;
             // (3,1), just below the area, gains a top frame only, and keeps its lines.
             EXPECT_EQ(borders(g.Cells(3, 1)), ".T..ltrb");  // the facing side only
         },
         Marks::OnFocus},
        {"no border clears the frames and keeps the lines of all borders",
         select(1, 1, 2, 2),
         {&TfrmDesign::btnAllFrameClick, &TfrmDesign::btnNoFrameClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // All borders and then no border: the frames go, but the lines stay, since they were
             // already set in the fresh grid before either command ran.
             for (int r = 1; r <= 2; ++r)
                 for (int c = 1; c <= 2; ++c) EXPECT_EQ(borders(g.Cells(r, c)), "....ltrb") << r << "," << c;
         },
         Marks::OnFocus},
        {"no border without area clears the focus cell's frames",
         focus(3, 3),
         {&TfrmDesign::btnAllFrameClick, &TfrmDesign::btnNoFrameClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(borders(g.Cells(3, 3)), "....ltrb"); },
         Marks::OnFocus},
        {"borders without a focused cell do nothing",
         none,
         {&TfrmDesign::btnAllFrameClick, &TfrmDesign::btnFrameClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // ASSERT stops at the first changed cell instead of reporting up to 48 failures.
             for (int r = 0; r < 8; ++r)
                 for (int c = 0; c < 6; ++c) ASSERT_EQ(borders(g.Cells(r, c)), "....ltrb") << r << "," << c;
         },
         Marks::Nothing},
        {"merge joins the selection",
         select(1, 1, 2, 3),
         {&TfrmDesign::btnMergeClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // Exactly one merge is left, for the selection of 2 rows by 3 columns from (1,1).
             EXPECT_EQ(test::masters(g), std::vector<std::string>{"1,1:2x3"});
         },
         Marks::OnFocus},
        {"merge without an area does nothing",
         focus(1, 1),
         {&TfrmDesign::btnMergeClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_TRUE(test::masters(g).empty()); },
         Marks::Nothing},
        {"unmerge on the master splits the merge",
         [](TKivGrid& g) {
             // The merge is made directly on the grid, so that only the unmerge command is under
             // test. Putting the focus on the merge's top-left cell is what lets it split.
             g.SelectCells(1, 1, 2, 3);
             g.MergeSelection();
             g.SetFocusCell(1, 1);
         },
         {&TfrmDesign::menUnMergeClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_TRUE(test::masters(g).empty()); },
         Marks::OnFocus},
        {"unmerge on a cell that is no master changes nothing",
         [](TKivGrid& g) {
             g.SelectCells(1, 1, 2, 3);
             g.MergeSelection();
             // (5,5) lies outside the merge, so unmerge finds no master and leaves the flag clear.
             g.SetFocusCell(5, 5);
         },
         {&TfrmDesign::menUnMergeClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             EXPECT_EQ(test::masters(g), std::vector<std::string>{"1,1:2x3"});
         },
         Marks::Nothing},
        {"insert one row at the focus row",
         focus(2, 0),
         {&TfrmDesign::btnInsertRowClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             // The new empty row takes index 2 and pushes old row 2 down to index 3. The total
             // goes from 8 to 9.
             EXPECT_EQ(g.GetRows(), 9);
             EXPECT_EQ(cellText(g, 2, 0), "");
             EXPECT_EQ(cellText(g, 3, 0), "2,0");
         },
         Marks::OnFocus},
        {"insert one row without a focused cell does nothing",
         none,
         {&TfrmDesign::btnInsertRowClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(g.GetRows(), 8); },
         Marks::Nothing},
        {"insert one column at the focus column",
         focus(0, 1),
         {&TfrmDesign::btnInsertColClick},
         [](DesignEditCommandsTest&, TKivGrid& g) {
             EXPECT_EQ(g.GetCols(), 7);
             // The new column takes the focus index 1, so old column 1 moves to index 2.
             EXPECT_EQ(cellText(g, 0, 2), "0,1");
         },
         Marks::OnFocus},
        {"insert one column without a focused cell does nothing",
         none,
         {&TfrmDesign::btnInsertColClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(g.GetCols(), 6); },
         Marks::Nothing},
        {"append one row without a focused cell marks the design",
         none,
         {&TfrmDesign::btnAppendRowClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(g.GetRows(), 9); },
         Marks::Directly},
        {"append one column without a focused cell marks the design",
         none,
         {&TfrmDesign::btnAppendColClick},
         [](DesignEditCommandsTest&, TKivGrid& g) { EXPECT_EQ(g.GetCols(), 7); },
         Marks::Directly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        c.arrange(*grid);
        // The flag is cleared again after arrange, so that only the commands under test can set
        // it.
        design->FModified = false;
        // The handlers are called directly. The routes test below covers menu items, buttons and
        // the context menu.
        for (Command command : c.commands) (design.get()->*command)(nullptr);
        c.check(*this, *grid);
        expectMarks(c.marks);
        EXPECT_TRUE(MessageBoxService::Records().empty());
    }
}

// Copy and cut put the selection on the clipboard and leave the flag;
// paste brings it back at the focus and marks the design.
TEST_F(DesignEditCommandsTest, ClipboardCommandsMoveCellsAndMarkOnPasteOnly) {
    struct Case {
        const char* name;
        Command take;
        const char* sourceAfterPaste;
    };
    const Case cases[] = {
        {"copy", &TfrmDesign::btnCopyClick, "0,0"},
        {"cut", &TfrmDesign::menCutClick, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        Clipboard().Clear();
        // A 2x2 area from (0,0) is taken.
        grid->SelectCells(0, 0, 1, 1);
        (design.get()->*c.take)(nullptr);
        // Cells are joined by tabs within a row and each row ends in CRLF, row 0 first.
        EXPECT_EQ(Clipboard().GetAsText(), u"0,0\t0,1\r\n1,0\t1,1\r\n");
        // Taking the area never marks the design, whether it was copied or cut.
        EXPECT_FALSE(design->FModified);
        // Pasting at (4,4) fills the 2x2 block from (4,4) to (5,5).
        grid->SetFocusCell(4, 4);
        design->btnPasteClick(nullptr);
        EXPECT_EQ(cellText(*grid, 4, 4), "0,0");
        EXPECT_EQ(cellText(*grid, 5, 5), "1,1");
        // Copy leaves the source text in place; cut leaves the source cell empty.
        EXPECT_EQ(cellText(*grid, 0, 0), c.sourceAfterPaste);
        expectMarks(Marks::OnFocus);
    }
}

// A grouped grid refuses deletions with its own message: a selection of
// many rows or columns shows it once, and nothing goes.
TEST_F(DesignEditCommandsTest, GroupedGridRefusesASelectionOnce) {
    struct Case {
        const char* name;
        Command command;
        const char* message;
    };
    const Case cases[] = {
        {"rows", &TfrmDesign::btnDelRowClick, "Can not delete row on a grouped grid"},
        {"columns", &TfrmDesign::btnDelColClick, "Can not delete column on a grouped grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // The area spans 5 rows and 4 columns, yet exactly one message must appear.
        grid->SelectCells(2, 1, 6, 4);
        grid->SetGrouped(true);
        (design.get()->*c.command)(nullptr);
        // ASSERT first, so that the Records()[0] read below is in range.
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        EXPECT_EQ(test::narrow(MessageBoxService::Records()[0].Text), c.message);
        EXPECT_EQ(grid->GetRows(), 8);
        EXPECT_EQ(grid->GetCols(), 6);
        // Grouping is turned off again so the next case starts from an ungrouped grid.
        grid->SetGrouped(false);
    }
}

// ---- The count dialog ----

TEST_F(DesignEditCommandsTest, ManyRowsAndColumnsTakeTheCountFromTheDialog) {
    struct Case {
        const char* name;
        Command command;
        bool focused;
        const char16_t* typed;  // nullptr: the dialog is cancelled
        const char16_t* caption;
        const char16_t* label;
        int rows, cols;
        Marks marks;
    };
    // Worked counts: inserting 3 rows makes 8+3=11. The texts "many" and "" count as 1, giving
    // 8+1=9 rows or 6+1=7 columns. " 2 " counts as 2, giving 6+2=8 columns. Insert without a focus
    // adds nothing, while append needs no focus.
    const Case cases[] = {
        {"insert rows", &TfrmDesign::menInsertRowsClick, true, u"3", u"插入多行", u"输入行数：", 11, 6,
         Marks::OnFocus},
        {"insert rows, a text that is no number counts 1", &TfrmDesign::menInsertRowsClick, true, u"many",
         u"插入多行", u"输入行数：", 9, 6, Marks::OnFocus},
        {"insert rows without a focused cell", &TfrmDesign::menInsertRowsClick, false, u"3", u"插入多行",
         u"输入行数：", 8, 6, Marks::Nothing},
        {"insert rows cancelled", &TfrmDesign::menInsertRowsClick, true, nullptr, u"插入多行", u"输入行数：",
         8, 6, Marks::Nothing},
        {"append rows without a focused cell marks the design", &TfrmDesign::menAddRowsClick, false, u"4",
         u"添加多行", u"输入行数：", 12, 6, Marks::Directly},
        {"append rows cancelled", &TfrmDesign::menAddRowsClick, false, nullptr, u"添加多行", u"输入行数：", 8,
         6, Marks::Nothing},
        {"insert columns", &TfrmDesign::menInsertColsClick, true, u"2", u"插入多列", u"输入列数：", 8, 8,
         Marks::OnFocus},
        {"append columns without a focused cell marks the design", &TfrmDesign::menAddColsClick, false,
         u" 2 ", u"添加多列", u"输入列数：", 8, 8, Marks::Directly},
        {"append columns, a text that is no number counts 1", &TfrmDesign::menAddColsClick, false, u"",
         u"添加多列", u"输入列数：", 8, 7, Marks::Directly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        if (c.focused) grid->SetFocusCell(1, 1);
        design->FModified = false;
        WideString caption, label;
        TComponent* owner = nullptr;
        whenShown<TdlgInsertCount>([&](TdlgInsertCount& dialog) {
            caption = dialog.GetCaption();
            label = dialog.Label1->GetCaption();
            owner = dialog.GetOwner();
            // Cancel sets the modal result without pressing a button, and the command then leaves
            // the grid as it was.
            if (!c.typed) {
                dialog.SetModalResult(mrCancel);
                return;
            }
            dialog.edtCount->SetText(c.typed);
            // Clicking Button1 accepts the typed count through the dialog's own handling, as a
            // user would.
            dialog.Button1->Click();
        });
        (design.get()->*c.command)(nullptr);
        // Cleared at once so this answer cannot reach any later form.
        Application->OnIdle = nullptr;
        // The caption is read in every case, including the unfocused insert, so the dialog opens
        // before the command looks at the focus.
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(label, c.label);
        // The designer owns the dialog.
        EXPECT_EQ(owner, design.get());
        EXPECT_EQ(grid->GetRows(), c.rows);
        EXPECT_EQ(grid->GetCols(), c.cols);
        expectMarks(c.marks);
    }
}

// Rows and columns added from the count dialog take the formats of the
// strip beside them, empty of text, and the pages show the focus cell once
// the command is done (the focus moves with its cell).
TEST_F(DesignEditCommandsTest, ManyRowsAndColumnsCarryTheirFormatsAndThePagesShowTheFocus) {
    struct Case {
        const char* name;
        Command command;
        int focusRow, focusCol;  // where the focus cell ends
        int newRow, newCol;      // a new cell, copied from the first cell
    };
    constexpr int kCount = 5;
    // Inserting 5 rows above focus row 0 moves the focus cell to (5,0) and leaves the new cells at
    // (0..4,0). Inserting 5 columns moves the focus to (0,5) and leaves the new cells along row 0.
    const Case cases[] = {
        {"insert rows", &TfrmDesign::menInsertRowsClick, kCount, 0, 0, 0},
        {"insert columns", &TfrmDesign::menInsertColsClick, 0, kCount, 0, 0},
    };
    TInspector* page = design->FInspectorForm->CellInspector;
    const auto pageValues = [&] {
        std::vector<WideString> values;
        for (int i = 0; i < page->GetCount(); ++i) values.push_back(page->GetItemValue(i));
        return values;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        // The first cell gets text and three formats, so that the new cells show what was copied:
        // the formats, but not the text.
        TCellInfo* first = grid->Cells(0, 0);
        first->SetText(u"first");
        first->GetFont()->SetStyle(fsBold);
        first->SetBackColor(clYellow);
        first->SetAlignment(taRightJustify);
        grid->SetFocusCell(0, 0);
        whenShown<TdlgInsertCount>([&](TdlgInsertCount& dialog) {
            dialog.edtCount->SetText(IntToStr(kCount));
            dialog.Button1->Click();
        });
        (design.get()->*c.command)(nullptr);
        Application->OnIdle = nullptr;
        for (int k = 0; k < kCount; ++k) {
            TCellInfo* cell =
                grid->PeekCell(c.newRow + (c.focusRow ? k : 0), c.newCol + (c.focusCol ? k : 0));
            // PeekCell may give nullptr, so this ASSERT stops the loop before any dereference.
            ASSERT_NE(cell, nullptr) << k;
            EXPECT_EQ(cell->GetText(), u"") << k;
            EXPECT_EQ(cell->GetFont()->GetStyle(), fsBold) << k;
            EXPECT_EQ(cell->GetBackColor(), clYellow) << k;
            EXPECT_EQ(cell->GetAlignment(), taRightJustify) << k;
        }
        EXPECT_EQ(grid->GetRealRow(), c.focusRow);
        EXPECT_EQ(grid->GetRealCol(), c.focusCol);
        EXPECT_EQ(cellText(*grid, c.focusRow, c.focusCol), "first");
        // The pages as a fresh look at the focus cell writes them.
        const std::vector<WideString> shown = pageValues();
        // A fresh look at the focus cell rewrites the pages. Equal values before and after it show
        // that the command had already shown that cell.
        design->KivGrid1AfterSelectCell(grid, c.focusRow, c.focusCol);
        EXPECT_EQ(shown, pageValues());
        // The moved text "first" must be among the page values.
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), u"first") != shown.end());
    }
}

// ---- Format dialogs ----

TEST_F(DesignEditCommandsTest, CellFormatWithoutAFocusedCellOpensUnloadedAndOkMarks) {
    // Both start at 0, so -1 and -1 can only come from the dialog, meaning it loaded no cell.
    int loadedRow = 0, loadedCol = 0;
    whenShown<TfrmEntityStyle>([&](TfrmEntityStyle& dialog) {
        loadedRow = dialog.GetLoadedRow();
        loadedCol = dialog.GetLoadedCol();
        dialog.btnOKClick(nullptr);
    });
    // The grid is saved before and after. OK with no cell loaded then changes no byte of the grid,
    // yet it still sets the flag.
    TMemoryStream before;
    grid->SaveToStream(&before, false, true);
    design->menCellStyleClick(nullptr);
    EXPECT_EQ(loadedRow, -1);
    EXPECT_EQ(loadedCol, -1);
    EXPECT_TRUE(design->FModified);
    TMemoryStream after;
    grid->SaveToStream(&after, false, true);
    EXPECT_EQ(after.Bytes(), before.Bytes());
}

TEST_F(DesignEditCommandsTest, FormatDialogsLoadTheFocusAndMarkOnOkOnly) {
    struct Case {
        const char* name;
        Command command;
        TModalResult answer;
    };
    const Case cases[] = {
        {"cell, OK", &TfrmDesign::menCellStyleClick, mrOk},
        {"cell, cancel", &TfrmDesign::menCellStyleClick, mrCancel},
        {"column, OK", &TfrmDesign::menColumnStyleClick, mrOk},
        {"column, cancel", &TfrmDesign::menColumnStyleClick, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetFocusCell(2, 3);
        design->FModified = false;
        // loadedRow starts at -1, so a cell dialog that loads no row fails the check for row 2.
        int loadedRow = -1;
        TKivColumn* loadedColumn = nullptr;
        whenShown<TfrmEntityStyle>([&](TfrmEntityStyle& dialog) {
            loadedRow = dialog.GetLoadedRow();
            loadedColumn = dialog.GetLoadedColumn();
            if (c.answer == mrOk)
                dialog.btnOKClick(nullptr);
            else
                dialog.SetModalResult(mrCancel);
        });
        (design.get()->*c.command)(nullptr);
        // The cell dialog reports the focus row, and the column dialog the column object of focus
        // column 3.
        if (c.command == &TfrmDesign::menCellStyleClick)
            EXPECT_EQ(loadedRow, 2);
        else
            EXPECT_EQ(loadedColumn, grid->GetColumns(3));
        // Only the answer decides the flag: OK marks the design and cancel leaves it clear.
        EXPECT_EQ(design->FModified, c.answer == mrOk);
    }
}

// Column format and inserting an OLE object without a focused cell tell
// the user to pick one; neither opens a dialog or changes the design.
TEST_F(DesignEditCommandsTest, CommandsThatNeedAFocusSayWhatToSelect) {
    struct Case {
        const char* name;
        Command command;
        const char16_t* message;
    };
    const Case cases[] = {
        {"column format", &TfrmDesign::menColumnStyleClick, u"必须选择一个列"},
        {"insert OLE object", &TfrmDesign::menInsertOleClick, u"必须选择一个或多个单元格"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        bool opened = false;
        // whenShown<TForm> matches any visible modal form, so any dialog the command opened would
        // be caught here and cancelled.
        whenShown<TForm>([&](TForm& form) {
            opened = true;
            form.SetModalResult(mrCancel);
        });
        (design.get()->*c.command)(nullptr);
        Application->OnIdle = nullptr;
        EXPECT_FALSE(opened);
        EXPECT_FALSE(design->FModified);
        EXPECT_EQ(grid->GetOleObjectCount(), 0);
        // Exactly one message box, with the expected text, caption and flags.
        ASSERT_EQ(MessageBoxService::Records().size(), 1u);
        EXPECT_EQ(MessageBoxService::Records()[0].Text, c.message);
        EXPECT_EQ(MessageBoxService::Records()[0].Caption, u"提示");
        EXPECT_EQ(MessageBoxService::Records()[0].Flags, 0x40u);
    }
}

// There is no insert-object dialog here, so asking for one inserts nothing.
TEST_F(DesignEditCommandsTest, InsertOleObjectOnAFocusedCellAsksTheGrid) {
    grid->SetFocusCell(1, 1);
    // No handler answers a form here. The focused call shows no message and adds no object.
    design->menInsertOleClick(nullptr);
    EXPECT_EQ(grid->GetOleObjectCount(), 0);
    EXPECT_TRUE(MessageBoxService::Records().empty());
    design->menDeleteOleClick(nullptr);  // no object has the focus: nothing
    EXPECT_EQ(grid->GetOleObjectCount(), 0);
}

// ---- Routes to the commands ----

// Every command's menu item, tool button, drop-down item and context-menu
// item reach the same handler.
TEST_F(DesignEditCommandsTest, MenuButtonDropDownAndContextMenuRunTheSameCommand) {
    using Item = TMenuItem* TfrmDesign::*;
    using Button = TToolButton* TfrmDesign::*;
    struct Case {
        const char* name;
        Item item;
        Button button;  // nullptr: none
        Item dropDown;  // nullptr: none
        std::function<void(TKivGrid&)> arrange;
        std::function<void(TKivGrid&)> check;
    };
    const auto focus = [](TKivGrid& g) { g.SetFocusCell(1, 1); };
    const auto area = [](TKivGrid& g) { g.SelectCells(1, 1, 2, 2); };
    // Outer border on (1,1)..(2,2) gives its top-left cell left and top frames, added to the fresh
    // lines.
    const auto framed = [](TKivGrid& g) { EXPECT_EQ(borders(g.Cells(1, 1)), "LT..ltrb"); };
    const Case cases[] = {
        {"insert one row", &TfrmDesign::menInsertARow, &TfrmDesign::btnInsertRow,
         &TfrmDesign::menInsertOneRow, focus, [](TKivGrid& g) { EXPECT_EQ(g.GetRows(), 9); }},
        {"append one row", &TfrmDesign::menAddARow, &TfrmDesign::btnAppendRow, &TfrmDesign::menAddOneRow,
         focus, [](TKivGrid& g) { EXPECT_EQ(g.GetRows(), 9); }},
        {"insert one column", &TfrmDesign::menInsertACol, &TfrmDesign::btnInsertCol,
         &TfrmDesign::menInsertOneCol, focus, [](TKivGrid& g) { EXPECT_EQ(g.GetCols(), 7); }},
        {"append one column", &TfrmDesign::menAddACol, &TfrmDesign::btnAppendCol, &TfrmDesign::menAddOneCol,
         focus, [](TKivGrid& g) { EXPECT_EQ(g.GetCols(), 7); }},
        {"delete rows", &TfrmDesign::menDeleteRow, &TfrmDesign::btnDelRow, nullptr, area,
         [](TKivGrid& g) { EXPECT_EQ(g.GetRows(), 6); }},
        {"delete columns", &TfrmDesign::menDeleteCol, &TfrmDesign::btnDelCol, nullptr, area,
         [](TKivGrid& g) { EXPECT_EQ(g.GetCols(), 4); }},
        {"merge", &TfrmDesign::menMerge, &TfrmDesign::btnMerge, nullptr, area,
         [](TKivGrid& g) { EXPECT_EQ(test::masters(g), std::vector<std::string>{"1,1:2x2"}); }},
        {"all borders", &TfrmDesign::menAllFrame, &TfrmDesign::btnAllFrame, nullptr, area,
         [](TKivGrid& g) { EXPECT_EQ(borders(g.Cells(2, 2)), "LTRBltrb"); }},
        {"outer border", &TfrmDesign::menOutFrame, &TfrmDesign::btnFrame, nullptr, area, framed},
        {"copy", &TfrmDesign::menCopy, &TfrmDesign::btnCopy, nullptr, area,
         [](TKivGrid&) { EXPECT_EQ(Clipboard().GetAsText(), u"1,1\t1,2\r\n2,1\t2,2\r\n"); }},
    };
    for (const Case& c : cases) {
        // The routes capture c by reference. Each one reaches the same command in a different way,
        // the context menu through the popup copy of the Edit item.
        const std::vector<std::pair<const char*, std::function<void(TfrmDesign&)>>> routes = {
            {"menu item", [&](TfrmDesign& d) { (d.*c.item)->Click(); }},
            {"tool button", [&](TfrmDesign& d) { (d.*c.button)->Click(); }},
            {"drop-down item", [&](TfrmDesign& d) { (d.*c.dropDown)->Click(); }},
            {"context menu", [&](TfrmDesign& d) { contextItemOf(d, d.*c.item)->Click(); }},
        };
        for (const auto& [route, run] : routes) {
            // A case without a tool button or drop-down item skips that route, because its member
            // pointer is null.
            if ((std::string(route) == "tool button" && !c.button) ||
                (std::string(route) == "drop-down item" && !c.dropDown))
                continue;
            SCOPED_TRACE(std::string(c.name) + " by " + route);
            // Each route starts from the fresh grid and an empty clipboard, so the copy check sees
            // only this route's copy.
            freshGrid();
            Clipboard().Clear();
            c.arrange(*grid);
            run(*design);
            c.check(*grid);
        }
    }
}

// The context menu is the Edit menu again: the same captions, hints, states,
// images, short cuts and handlers, one level of sub-items, separators as
// "-", and no check marks.
TEST_F(DesignEditCommandsTest, ContextMenuCopiesTheEditMenu) {
    // The count is ASSERTed first so that GetItems(i) is in range on both menus. For the handlers,
    // only whether one is set is compared, not which one.
    const auto expectCopy = [](const TMenuItem* edit, const TMenuItem* copy) {
        ASSERT_EQ(copy->GetCount(), edit->GetCount());
        for (int i = 0; i < edit->GetCount(); ++i) {
            const TMenuItem* from = edit->GetItems(i);
            const TMenuItem* to = copy->GetItems(i);
            SCOPED_TRACE(test::narrow(from->GetName()) + " " + std::to_string(i));
            EXPECT_EQ(to->GetCaption(), from->GetCaption());
            EXPECT_EQ(to->GetHint(), from->GetHint());
            EXPECT_EQ(to->GetEnabled(), from->GetEnabled());
            EXPECT_EQ(to->GetVisible(), from->GetVisible());
            EXPECT_EQ(to->GetImageIndex(), from->GetImageIndex());
            EXPECT_EQ(to->GetShortCut(), from->GetShortCut());
            EXPECT_FALSE(to->GetChecked());
            EXPECT_EQ(static_cast<bool>(to->OnClick), static_cast<bool>(from->OnClick));
        }
    };
    TMenuItem* popup = design->GridPopupMenu->GetItems();
    EXPECT_EQ(design->GridPopupMenu->GetImages(), design->MainMenu1->GetImages());
    expectCopy(design->menEdit, popup);
    // Sub-items are compared only one level down, for Edit items that have children.
    for (int i = 0; i < design->menEdit->GetCount(); ++i) {
        if (design->menEdit->GetItems(i)->GetCount() > 0)
            expectCopy(design->menEdit->GetItems(i), popup->GetItems(i));
    }
    // Item 4 of the Edit menu is a separator, and its copy has the caption "-".
    EXPECT_EQ(popup->GetItems(4)->GetCaption(), u"-");

    // States at the time of the copy, a check mark left behind.
    popup->Clear();
    design->menCut->SetEnabled(false);
    design->menPaste->SetChecked(true);
    design->menInsertARow->SetVisible(false);
    // InitPopupMenu rebuilds the cleared popup from the Edit menu as it is now. The disabled and
    // hidden states carry over, but the check mark on Paste does not.
    design->InitPopupMenu();
    expectCopy(design->menEdit, popup);
    EXPECT_FALSE(contextItemOf(*design, design->menCut)->GetEnabled());
    EXPECT_FALSE(contextItemOf(*design, design->menPaste)->GetChecked());
    EXPECT_FALSE(contextItemOf(*design, design->menInsertARow)->GetVisible());
}

// The page-line button posts its message; the menu command then sets the
// menu item, the button, the grid and the Grid page alike, whichever was
// used, and the design stays unmodified.
TEST_F(DesignEditCommandsTest, PageLineButtonAndMenuItemAlwaysAgree) {
    struct Case {
        const char* name;
        std::vector<bool> byButton;  // each step: the button (true) or the menu item
    };
    const Case cases[] = {
        {"menu item", {false}},
        {"button", {true}},
        {"menu item, then button", {false, true}},
        {"button, then menu item", {true, false}},
        {"button three times", {true, true, true}},
    };
    // The designer's handle is made before any click, because the button posts a message to it.
    design->HandleNeeded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        design->menPageLine->SetChecked(false);
        design->btnPageLine->SetDown(false);
        grid->SetShowPagesLine(false);
        bool shown = false;
        for (bool button : c.byButton) {
            if (button)
                design->btnPageLine->Click();
            else
                design->menPageLine->Click();
            // Pump delivers the posted message, so the states are read only after the command has
            // run.
            Pump();
            // Every step toggles the state, whichever route was used, so three button steps end
            // shown.
            shown = !shown;
            EXPECT_EQ(design->menPageLine->GetChecked(), shown);
            EXPECT_EQ(design->btnPageLine->GetDown(), shown);
            EXPECT_EQ(grid->GetShowPagesLine(), shown);
            EXPECT_EQ(design->FInspectorForm->GridInspector->GetPropValueByName(u"ShowPagesLine"),
                      Variant(shown));
        }
        // Toggling page lines, by either route, never marks the design.
        EXPECT_FALSE(design->FModified);
    }
}

// The inspector window and the View menu's item stay in step: the login
// shows the window checked, F11 toggles both, the tool button shows and
// checks, and the window's own close box unchecks.
TEST_F(DesignEditCommandsTest, InspectorWindowAndItsMenuItemStayInStep) {
    // The designer is shown and pumped so that the inspector window and key input are live.
    design->Show();
    Pump();
    TfrmInspForm* inspector = design->FInspectorForm;
    const auto inStep = [&](bool shown) {
        EXPECT_EQ(inspector->GetVisible(), shown);
        EXPECT_EQ(design->menInspector->GetChecked(), shown);
    };
    // F11 is the designer's: the window it brings to the front has the
    // keyboard until the grid takes it back.
    const auto f11 = [&] {
        grid->SetFocus();
        TestInput::KeyPress(VK_F11);
    };
    // Right after the designer shows, the inspector window is visible and its item checked.
    inStep(true);
    // Each press toggles both the window and the item together.
    f11();
    inStep(false);
    f11();
    inStep(true);
    f11();
    inStep(false);
    design->btnShowPro->Click();
    inStep(true);
    design->btnShowPro->Click();  // already shown: stays
    inStep(true);
    f11();
    inStep(false);
    // The button shows the window again, then the window's own close hides it. Pump lets the close
    // complete, and the item unchecks without any F11.
    design->btnShowPro->Click();
    inspector->Close();
    Pump();
    inStep(false);
    f11();
    inStep(true);
    design->Hide();
}

// Ctrl+M, typed in the design grid, merges its selection.
TEST_F(DesignEditCommandsTest, CtrlMMergesTheSelection) {
    design->Show();
    Pump();
    grid->SetFocus();
    // A 2x2 area from (2,1) is selected before the key press.
    grid->SelectCells(2, 1, 3, 2);
    TestInput::KeyPress('M', ssCtrl);
    EXPECT_EQ(test::masters(*grid), std::vector<std::string>{"2,1:2x2"});
    design->Hide();
}

// Commands that change the grid's size write it into the Grid page, also
// when nothing was deleted.
TEST_F(DesignEditCommandsTest, GridPageFollowsTheGridsSize) {
    struct Case {
        const char* name;
        TMenuItem* TfrmDesign::*item;
        bool focused;
        int rows, cols;
    };
    const Case cases[] = {
        {"delete rows with nothing to delete", &TfrmDesign::menDeleteRow, false, 8, 6},
        {"delete columns with nothing to delete", &TfrmDesign::menDeleteCol, false, 8, 6},
        {"delete a row", &TfrmDesign::menDeleteRow, true, 7, 6},
        {"append a row", &TfrmDesign::menAddARow, false, 9, 6},
        {"insert a column", &TfrmDesign::menInsertACol, true, 8, 7},
        {"append a column", &TfrmDesign::menAddACol, false, 8, 7},
    };
    TInspector* page = design->FInspectorForm->GridInspector;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        if (c.focused) grid->SetFocusCell(1, 1);
        // 99 is written into both page rows first, so only a write by the command can bring back
        // the real sizes. Even the deletes with no focus, which change nothing, must still write 8
        // and 6.
        page->SetPropValueByName(u"Rows", Variant(99));
        page->SetPropValueByName(u"Cols", Variant(99));
        (design.get()->*c.item)->Click();
        EXPECT_EQ(page->GetPropValueByName(u"Rows"), Variant(c.rows));
        EXPECT_EQ(page->GetPropValueByName(u"Cols"), Variant(c.cols));
        EXPECT_EQ(grid->GetRows(), c.rows);
        EXPECT_EQ(grid->GetCols(), c.cols);
    }
}

// Insert picture is the Cell page's picture editor: both ask the same.
TEST_F(DesignEditCommandsTest, InsertPictureRunsTheCellPagesPictureEditor) {
    grid->SetFocusCell(1, 1);
    bool editorShown = false;
    // editorShown becomes true once the picture editor opens, and the editor is then cancelled.
    test::OnModalForm<TPictureEditorDlg>(editorShown,
                                         [](TPictureEditorDlg& f) { f.SetModalResult(mrCancel); });
    design->menInsertGraphic->Click();
    Application->OnIdle = nullptr;
    EXPECT_TRUE(editorShown);
}

// After a paste the Cell page already shows the focus cell: refreshing it
// again changes nothing.
TEST_F(DesignEditCommandsTest, PasteRefreshesTheCellPage) {
    TInspector* page = design->FInspectorForm->CellInspector;
    const auto pageValues = [&] {
        std::vector<WideString> values;
        for (int i = 0; i < page->GetCount(); ++i) values.push_back(page->GetItemValue(i));
        return values;
    };
    // Right alignment on the source makes the page for (5,5) differ before and after the paste.
    grid->Cells(0, 0)->SetAlignment(taRightJustify);
    grid->SelectCells(0, 0, 0, 0);
    design->btnCopyClick(nullptr);
    grid->SetFocusCell(5, 5);
    // The page shows (5,5) as it was before the paste.
    design->KivGrid1AfterSelectCell(grid, 5, 5);
    design->btnPasteClick(nullptr);
    const std::vector<WideString> afterPaste = pageValues();
    // A second refresh changes nothing, so the paste had already refreshed the page.
    design->KivGrid1AfterSelectCell(grid, 5, 5);
    EXPECT_EQ(afterPaste, pageValues());
    EXPECT_EQ(cellText(*grid, 5, 5), "0,0");
}

}  // namespace
}  // namespace kiv
