// The Cell page of the designer's inspector: every row committed as a person
// commits it reaches the focus cell and comes back through the refresh; the
// apply forms (one batch, cell by cell, the focus cell only); the password
// character; refused values; the editors; the refresh after a focus move.
#include <functional>

#include "controls/KivFlatControls.h"
#include "controls/KivMaskDialog.h"
#include "controls/KivPictureEditor.h"
#include "controls/KivSmallDialogs.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Mask.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Input.h"
#include "tests/designer/DesignPageTestUtil.h"

namespace kiv::test {
namespace {

using DesignCellPageTest = DesignPageTest;

// A row, the text typed into it (in the form the row shows it), and the
// focus cell's property read back.
struct CellCase {
    const char16_t* Row;
    const char16_t* Text;
    // Reads the matching property from the focus cell. Enums and colours go through int so that
    // they compare equal to the plain number in Expected.
    std::function<Variant(const TCellInfo&)> Read;
    Variant Expected;
};

// u"" placed before Row and Text joins the narrow literals into UTF-16 ones, so the table can keep
// plain quotes. The lambda captures nothing.
#define CELL_CASE(Row, Text, Expr, Expected)                                                   \
    CellCase {                                                                                 \
        u"" Row, u"" Text, [](const TCellInfo& c) { return Variant(Expr); }, Variant(Expected) \
    }
// Colours come back with red in the low byte, so clRed reads as 0x0000FF and clBlue as 0xFF0000.
#define AS_INT(Expr) static_cast<int>(Expr)

// One case per Cell page key. Text is typed in the form the row displays, and Expected is what the
// focus cell holds after the commit.
const CellCase kCellCases[] = {
    CELL_CASE("HorAlignment", "taCenter", AS_INT(c.GetAlignment()), 2),
    CELL_CASE("AutoHeight", "True", c.GetAutoHeight(), true),
    CELL_CASE("BackColor", "clRed", AS_INT(c.GetBackColor()), 0x0000FF),
    CELL_CASE("BiasColor", "clBlue", AS_INT(c.GetBiasColor()), 0xFF0000),
    CELL_CASE("BiasDirection", "bdUp", AS_INT(c.GetBiasDirection()), 1),
    CELL_CASE("Checked", "True", c.GetChecked(), true),
    CELL_CASE("Cols", "2", c.GetCols(), 2),
    CELL_CASE("Digits", "4", c.GetDigits(), 4),
    CELL_CASE("LeftLine", "False", c.GetLeftLine(), false),
    CELL_CASE("TopLine", "False", c.GetTopLine(), false),
    CELL_CASE("RightLine", "False", c.GetRightLine(), false),
    CELL_CASE("BottomLine", "False", c.GetBottomLine(), false),
    CELL_CASE("CellType", "ctCombo", AS_INT(c.GetCellType()), 1),
    CELL_CASE("FixCell", "True", c.GetFixCell(), true),
    CELL_CASE("GraphicHorAlign", "taLeftJustify", AS_INT(c.GetGraphicHorAlignment()), 0),
    CELL_CASE("GraphicVerAlign", "vtaTop", AS_INT(c.GetGraphicVerAlignment()), 0),
    CELL_CASE("GraphicLMargin", "5", AS_INT(c.GetGraphicLMargin()), 5),
    CELL_CASE("GraphicTMargin", "6", AS_INT(c.GetGraphicTMargin()), 6),
    CELL_CASE("GraphicRMargin", "7", AS_INT(c.GetGraphicRMargin()), 7),
    CELL_CASE("GraphicBMargin", "8", AS_INT(c.GetGraphicBMargin()), 8),
    CELL_CASE("TextLMargin", "3", AS_INT(c.GetTextLMargin()), 3),
    CELL_CASE("TextTMargin", "4", AS_INT(c.GetTextTMargin()), 4),
    CELL_CASE("TextRMargin", "9", AS_INT(c.GetTextRMargin()), 9),
    CELL_CASE("TextBMargin", "10", AS_INT(c.GetTextBMargin()), 10),
    CELL_CASE("Text", "hello", c.GetText(), u"hello"),
    CELL_CASE("LeftText", "L", c.GetLeftText(), u"L"),
    CELL_CASE("Mask", "000", c.GetMask(), u"000"),
    CELL_CASE("MaxLength", "12", c.GetMaxLength(), 12),
    CELL_CASE("Name", "cellA", c.GetName(), u"cellA"),
    CELL_CASE("PasswordChar", "*", AS_INT(c.GetPasswordChar()), AS_INT('*')),
    CELL_CASE("ReadOnly", "True", c.GetReadOnly(), true),
    CELL_CASE("RightText", "R", c.GetRightText(), u"R"),
    CELL_CASE("Rows", "3", c.GetRows(), 3),
    CELL_CASE("ThousandSept", "True", c.GetThousandSeparators(), true),
    CELL_CASE("WordWrap", "True", c.GetWordWrap(), true),
    CELL_CASE("ValueType", "vtInteger", AS_INT(c.GetValueType()), 2),
    CELL_CASE("DirectInput", "False", c.GetDirectInput(), false),
    CELL_CASE("LeftFrame", "True", c.GetLeftFrame(), true),
    CELL_CASE("TopFrame", "True", c.GetTopFrame(), true),
    CELL_CASE("RightFrame", "True", c.GetRightFrame(), true),
    CELL_CASE("BottomFrame", "True", c.GetBottomFrame(), true),
    CELL_CASE("TileGraphic", "True", c.GetTileGraphic(), true),
    CELL_CASE("Stretch", "True", c.GetStretch(), true),
    CELL_CASE("StretchFine", "True", c.GetStretchFine(), true),
    CELL_CASE("Tag", "t1", c.GetTag(), u"t1"),
    CELL_CASE("VerticalText", "True", c.GetVerticalText(), true),
    CELL_CASE("LeftFrameWidth", "2", c.GetLeftFrameWidth(), 2),
    CELL_CASE("TopFrameWidth", "3", c.GetTopFrameWidth(), 3),
    CELL_CASE("RightFrameWidth", "2", c.GetRightFrameWidth(), 2),
    CELL_CASE("BottomFrameWidth", "3", c.GetBottomFrameWidth(), 3),
    CELL_CASE("LeftFrameColor", "clRed", AS_INT(c.GetLeftFrameColor()), 0x0000FF),
    CELL_CASE("TopFrameColor", "clLime", AS_INT(c.GetTopFrameColor()), 0x00FF00),
    CELL_CASE("RightFrameColor", "clBlue", AS_INT(c.GetRightFrameColor()), 0xFF0000),
    CELL_CASE("BottomFrameColor", "clYellow", AS_INT(c.GetBottomFrameColor()), 0x00FFFF),
    CELL_CASE("LeftFrameStyle", "1", AS_INT(c.GetLeftFrameStyle()), 1),
    CELL_CASE("TopFrameStyle", "2", AS_INT(c.GetTopFrameStyle()), 2),
    CELL_CASE("RightFrameStyle", "3", AS_INT(c.GetRightFrameStyle()), 3),
    CELL_CASE("BottomFrameStyle", "4", AS_INT(c.GetBottomFrameStyle()), 4),
    CELL_CASE("BiasStyle", "psDot", AS_INT(c.GetBiasStyle()), 2),
    CELL_CASE("BiasWidth", "2", c.GetBiasWidth(), 2),
    CELL_CASE("TransparentColor", "clLime", AS_INT(c.GetTransparentColor()), 0x00FF00),
    CELL_CASE("VerAlignment", "vtaBottom", AS_INT(c.GetVerAlignment()), 1),
    CELL_CASE("Transparent", "True", c.GetTransparent(), true),
    CELL_CASE("ComboItemHeight", "20", AS_INT(c.GetComboItemHeight()), 20),
    CELL_CASE("ImageIndex", "3", c.GetImageIndex(), 3),
    CELL_CASE("Ctl3D", "True", c.GetCtl3D(), true),
    CELL_CASE("Cursor", "crHandPoint", AS_INT(c.GetCursor()), -21),
    CELL_CASE("Hint", "tip", c.GetHint(), u"tip"),
    CELL_CASE("ItemIndex", "1", c.GetItemIndex(), 1),
    CELL_CASE("Increment", "2.50", static_cast<double>(c.GetIncrement()), 2.5),
    CELL_CASE("BrushStyle", "bsCross", AS_INT(c.GetBrushStyle()), 6),
    CELL_CASE("ValueChecked", "Y", c.GetValueChecked(), u"Y"),
    CELL_CASE("ValueUnChecked", "N", c.GetValueUnChecked(), u"N"),
    CELL_CASE("FieldName", "F1", c.GetFieldName(), u"F1"),
    CELL_CASE("TrimZero", "True", c.GetTrimZero(), true),
    CELL_CASE("FontAngle", "90", c.GetFontAngle(), 90),
    CELL_CASE("ShrinkToFit", "True", c.GetShrinkToFit(), true),
    CELL_CASE("Printable", "False", c.GetPrintable(), false),
    CELL_CASE("PrintCurrencyLine", "False", c.GetPrintCurrencyLine(), false),
    CELL_CASE("VerticalTextSpace", "5", c.GetVerticalTextSpace(), 5),
    CELL_CASE("TabNextRow", "4", c.GetTabNextRow(), 4),
    CELL_CASE("TabNextCol", "3", c.GetTabNextCol(), 3),
    CELL_CASE("ShowCurrencyLine", "False", c.GetShowCurrencyLine(), false),
    CELL_CASE("DropDownCount", "9", c.GetDropDownCount(), 9),
    CELL_CASE("CharCase", "ecUpperCase", AS_INT(c.GetCharCase()), 1),
};

#undef CELL_CASE
#undef AS_INT

// The rows that only the opened compound rows show, with their kinds.
void addCellChildRows(TInspector* Page) {
    // Twenty side rows and eight margin rows are added. They exist only under opened compound
    // rows, and commit and shown find rows by name.
    for (const char16_t* side : {u"Left", u"Top", u"Right", u"Bottom"}) {
        const WideString s(side);
        addChildRow(Page, WideString(s).append(u"Line"), TDesignKind::Boolean);
        addChildRow(Page, WideString(s).append(u"Frame"), TDesignKind::Boolean);
        addChildRow(Page, WideString(s).append(u"FrameWidth"), TDesignKind::Integer);
        addChildRow(Page, WideString(s).append(u"FrameColor"), TDesignKind::Color);
        addChildRow(Page, WideString(s).append(u"FrameStyle"), TDesignKind::Integer);
    }
    for (const char16_t* m : {u"LMargin", u"TMargin", u"RMargin", u"BMargin"}) {
        addChildRow(Page, WideString(u"Graphic").append(m), TDesignKind::Integer);
        addChildRow(Page, WideString(u"Text").append(m), TDesignKind::Integer);
    }
}

TEST_F(DesignCellPageTest, EveryKeyHasACaseAndEveryCaseAKey) {
    // Coverage is checked in both directions: each dispatch row has a case, and each case's row
    // maps through DispatchKey to a dispatch row.
    for (const TDispatchRow<TCellInfo>& row : CellPageDispatch()) {
        bool found = false;
        for (const CellCase& c : kCellCases) found = found || DispatchKey(c.Row) == row.Key;
        EXPECT_TRUE(found) << Utf16ToUtf8(row.Key);
    }
    for (const CellCase& c : kCellCases)
        EXPECT_NE(FindDispatchRow(CellPageDispatch(), DispatchKey(c.Row)), nullptr) << Utf16ToUtf8(c.Row);
    // The refresh writes every key once.
    EXPECT_EQ(CellPageRefreshOrder().size(), CellPageDispatch().size());
    // Besides matching the dispatch table in size, each refresh entry must name a dispatch row.
    for (const char16_t* key : CellPageRefreshOrder())
        EXPECT_NE(FindDispatchRow(CellPageDispatch(), key), nullptr) << Utf16ToUtf8(key);
}

TEST_F(DesignCellPageTest, EachRowReachesTheFocusCellAndTheRefreshShowsItAgain) {
    // The child rows must exist before the loop, because many of the cases commit to them.
    addCellChildRows(cellPage);
    // Two items in cell (2,1) give the ItemIndex case, which commits 1, an item at that index.
    grid->Cells(2, 1)->GetItems()->Add(u"a");
    grid->Cells(2, 1)->GetItems()->Add(u"b");
    for (const CellCase& c : kCellCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        commit(cellPage, c.Row, c.Text);
        TCellInfo* focus = grid->GetSelCell();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(c.Read(*focus), c.Expected);
        // The refresh writes the row again from the cell.
        static_cast<TProp*>(cellPage->GetProps()->GetObject(rowIndex(cellPage, c.Row)))->Text = u"?";
        refresh();
        // The row was overwritten with "?" just before, so a match can come only from the refresh,
        // and it must give back exactly the text that was typed.
        EXPECT_EQ(shown(cellPage, c.Row), c.Text);
    }
}

TEST_F(DesignCellPageTest, AreaTakesBatchedKeysInOneRepaintAndUnbatchedCellByCell) {
    grid->SelectCells(1, 1, 3, 3);
    ASSERT_NE(grid->GetSelectionArea().FirstRow, -1);
    // BackColor is batched. The whole 3x3 area is written under one lock, giving exactly one grid
    // repaint, and the lock is off again afterwards.
    const int gridRepaints = grid->GetRepaintCounts().Grid;
    commit(cellPage, u"BackColor", u"clRed");
    EXPECT_EQ(grid->GetRepaintCounts().Grid, gridRepaints + 1);
    EXPECT_FALSE(grid->GetLocking());
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(grid->PeekCell(r, c)->GetBackColor(), 0x0000FF) << r << "," << c;
    // No cell object is created outside the area, so (0,0) and (4,1) stay empty.
    EXPECT_EQ(grid->PeekCell(0, 0), nullptr);
    EXPECT_EQ(grid->PeekCell(4, 1), nullptr);

    const int cellRepaints = grid->GetRepaintCounts().Cells;
    const int gridBefore = grid->GetRepaintCounts().Grid;
    // Hint is not batched. The grid does not repaint; instead each of the nine cells repaints, and
    // GE allows for extra cell repaints.
    commit(cellPage, u"Hint", u"tip");
    EXPECT_EQ(grid->GetRepaintCounts().Grid, gridBefore);
    EXPECT_GE(grid->GetRepaintCounts().Cells, cellRepaints + 9);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid->PeekCell(r, c)->GetHint(), u"tip");
}

TEST_F(DesignCellPageTest, FocusOnlyKeysLeaveTheRestOfTheArea) {
    grid->SelectCells(1, 1, 3, 3);
    struct Case {
        const char16_t* Row;
        const char16_t* Text;
        std::function<Variant(const TCellInfo&)> Read;
        Variant Unchanged;
    };
    // Name, FieldName and Rows reach only the focus cell. Unchanged is the value a cell has when
    // that property was never set.
    const Case cases[] = {
        {u"Name", u"only", [](const TCellInfo& c) { return Variant(c.GetName()); }, Variant(u"")},
        {u"FieldName", u"fld", [](const TCellInfo& c) { return Variant(c.GetFieldName()); }, Variant(u"")},
        {u"Rows", u"2", [](const TCellInfo& c) { return Variant(c.GetRows()); }, Variant(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        commit(cellPage, c.Row, c.Text);
        EXPECT_NE(c.Read(*grid->GetSelCell()), c.Unchanged);
        // Other cells of row 1 may never have been created, so only existing ones are read, and
        // (3,3) must stay uncreated.
        for (int col = 2; col <= 3; ++col)
            if (const TCellInfo* other = grid->PeekCell(1, col)) {
                EXPECT_EQ(c.Read(*other), c.Unchanged);
            }
        EXPECT_EQ(grid->PeekCell(3, 3), nullptr);
    }
}

TEST_F(DesignCellPageTest, WithoutAFocusCellNothingChanges) {
    // Row -1 leaves the grid with no real row, and so with no focus cell.
    grid->SetRow(-1);
    ASSERT_LT(grid->GetRealRow(), 0);
    const int before = cellObjects();
    commit(cellPage, u"BackColor", u"clRed");
    commit(cellPage, u"Text", u"x");
    // Neither commit creates a cell object or marks the designer modified.
    EXPECT_EQ(cellObjects(), before);
    EXPECT_FALSE(d->GetModified());
}

TEST_F(DesignCellPageTest, ARowWithoutAKeyChangesNoCell) {
    // Bogus has no dispatch key, so committing it reaches no cell.
    addChildRow(cellPage, u"Bogus", TDesignKind::String);
    commit(cellPage, u"Bogus", u"x");
    // The editor rows have no key either: their text goes nowhere.
    commit(cellPage, u"Font", u"Arial");
    // The fixture starts with no cell objects, so 0 shows that neither commit created one.
    EXPECT_EQ(cellObjects(), 0);
}

TEST_F(DesignCellPageTest, AValueTheRowCannotHoldChangesNothing) {
    commit(cellPage, u"MaxLength", u"7");
    ASSERT_EQ(grid->GetSelCell()->GetMaxLength(), 7);
    const int before = cellObjects();
    // "seven" cannot be read as an integer. The cell keeps 7, the row shows 7 again, no cell is
    // created and CellModifying ends false.
    commit(cellPage, u"MaxLength", u"seven");
    EXPECT_EQ(grid->GetSelCell()->GetMaxLength(), 7);
    EXPECT_EQ(shown(cellPage, u"MaxLength"), u"7");
    EXPECT_EQ(cellObjects(), before);
    EXPECT_FALSE(d->GetCellModifying());
}

TEST_F(DesignCellPageTest, ARaisingSetterStillClosesTheBatch) {
    grid->SelectCells(1, 1, 2, 2);
    int calls = 0;
    // The handler throws on its second call, part-way through a 2x2 area. The lock and
    // CellModifying must still be cleared, and the focus cell still ends with x.
    grid->OnUpdateData = [&calls](TObject*, int, int) {
        if (++calls == 2) throw Exception("refused");
    };
    commit(cellPage, u"Text", u"x");
    EXPECT_FALSE(grid->GetLocking());
    EXPECT_FALSE(d->GetCellModifying());
    EXPECT_EQ(grid->GetSelCell()->GetText(), u"x");
}

TEST_F(DesignCellPageTest, PasswordCharacter) {
    grid->SelectCells(2, 1, 3, 2);
    // The 2x2 area from (2,1) to (3,2) takes the character on all four cells.
    commit(cellPage, u"PasswordChar", u"*");
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(grid->PeekCell(r, c)->GetPasswordChar(), '*');
    // A character outside one byte is refused: the row shows the current one.
    commit(cellPage, u"PasswordChar", u"中");
    // 中 does not fit in one byte, so it is refused. The row shows "*" again, and cell (3,2) keeps
    // it.
    EXPECT_EQ(shown(cellPage, u"PasswordChar"), u"*");
    EXPECT_EQ(grid->PeekCell(3, 2)->GetPasswordChar(), '*');
    // Emptied: "#0" and no character on any cell of the area.
    commit(cellPage, u"PasswordChar", u"");
    // An emptied row shows "#0", and every cell of the area ends with character 0.
    EXPECT_EQ(shown(cellPage, u"PasswordChar"), u"#0");
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) EXPECT_EQ(grid->PeekCell(r, c)->GetPasswordChar(), 0);
    // A "#x" text gives the focus cell the character '#'.
    commit(cellPage, u"PasswordChar", u"#x");
    EXPECT_EQ(grid->GetSelCell()->GetPasswordChar(), '#');
}

TEST_F(DesignCellPageTest, RefreshOnAnEmptyPositionShowsTheColumnAndMakesNoCell) {
    // The values live on column 3. With focus at (5,3), where no cell exists, the refresh must
    // show the column's values without creating a cell or firing OnModify on either page.
    grid->GetColumns(3)->SetBackColor(0x00FF00);
    grid->GetColumns(3)->SetHint(u"column hint");
    grid->GetColumns(3)->SetPasswordChar(0);
    grid->SetFocusCell(5, 3);
    const int before = cellObjects();
    int modified = 0;
    cellPage->OnModify = [&modified](int) { ++modified; };
    columnPage->OnModify = [&modified](int) { ++modified; };
    refresh();
    EXPECT_EQ(cellObjects(), before);
    EXPECT_EQ(grid->PeekCell(5, 3), nullptr);
    // The column's 0x00FF00 shows as clLime.
    EXPECT_EQ(shown(cellPage, u"BackColor"), u"clLime");
    EXPECT_EQ(shown(cellPage, u"Hint"), u"column hint");
    EXPECT_EQ(shown(cellPage, u"PasswordChar"), u"#0");
    EXPECT_EQ(shown(columnPage, u"Hint"), u"column hint");
    EXPECT_EQ(modified, 0);
    EXPECT_FALSE(d->GetModified());
}

TEST_F(DesignCellPageTest, MaskEditorWritesTheRowAndTheArea) {
    grid->SelectCells(2, 1, 2, 3);
    // The handler fills the mask form and closes it with OK. modalSeen is checked afterwards to
    // prove the form was opened.
    onModal<TfrmMasks>([](TfrmMasks& f) {
        f.edtInput->SetText(u"999");
        f.SetModalResult(mrOk);
    });
    int modified = 0;
    cellPage->OnModify = [&modified](int) { ++modified; };
    d->SelMask(nullptr);
    EXPECT_TRUE(modalSeen);
    EXPECT_EQ(shown(cellPage, u"Mask"), u"999");
    // The row takes the mask without raising OnModify, and all three cells of row 2 in the area
    // get it.
    EXPECT_EQ(modified, 0);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid->PeekCell(2, c)->GetMask(), u"999");
}

TEST_F(DesignCellPageTest, ItemsEditorCancelledChangesNothing) {
    onModal<TItemEditForm>([](TItemEditForm& f) {
        EXPECT_EQ(f.GetCaption(), u"字符串列表编辑器");
        f.Memo->GetLines()->Add(u"one");
        f.SetModalResult(mrCancel);
    });
    d->SelItems(nullptr);
    EXPECT_TRUE(modalSeen);
    // Cancelled: the line typed into the memo does not reach the focus cell.
    EXPECT_EQ(grid->GetSelCell()->GetItems()->GetCount(), 0);
    onModal<TItemEditForm>([](TItemEditForm& f) {
        f.Memo->GetLines()->Add(u"one");
        f.Memo->GetLines()->Add(u"two");
        f.SetModalResult(mrOk);
    });
    d->SelItems(nullptr);
    EXPECT_EQ(grid->GetSelCell()->GetItems()->GetCount(), 2);
}

TEST_F(DesignCellPageTest, FontEditorSetsTheAreaAndRefocusesTheGrid) {
    grid->SelectCells(2, 1, 3, 1);
    // The font dialog is answered by this handler, which sets a height of -20 and returns true as
    // an accepted choice. The later handler returns false as a cancel.
    DialogService::SetHandler(TCommonDialogKind::Font, [](TDialogRequest& r) {
        static_cast<TChooseFontData*>(r.Data)->LogFont.lfHeight = -20;
        return true;
    });
    d->SelFont(nullptr);
    EXPECT_EQ(grid->PeekCell(2, 1)->GetFont()->GetHeight(), -20);
    EXPECT_EQ(grid->PeekCell(3, 1)->GetFont()->GetHeight(), -20);
    EXPECT_EQ(GetFocus(), grid->GetHandle());
    // Cancelled: the cells keep their font, the grid takes the focus again.
    DialogService::SetHandler(TCommonDialogKind::Font, [](TDialogRequest&) { return false; });
    // Focus is taken away first, so the next check proves that the cancelled SelFont handed it
    // back to the grid.
    SetFocus(nullptr);
    d->SelFont(nullptr);
    EXPECT_EQ(grid->PeekCell(2, 1)->GetFont()->GetHeight(), -20);
    EXPECT_EQ(GetFocus(), grid->GetHandle());
}

TEST_F(DesignCellPageTest, FieldDialogWritesTheMergeMaster) {
    TMemoryDataSet data;
    data.AddFieldDef(u"code", ftInteger);
    data.AddFieldDef(u"title", ftWideString, 20);
    data.Open();
    for (int i = 0; i < 5; ++i) data.AppendRecord({Variant(i), Variant(u"t")});
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    grid->SetDataSource(&source);
    grid->SetCols(4);
    grid->SetRows(6);
    // Rows 2 and Cols 2 committed at (1,1) make a 2x2 block led by (1,1). Focus then moves to
    // (2,2), inside that block.
    grid->SetFocusCell(1, 1);
    commit(cellPage, u"Rows", u"2");
    commit(cellPage, u"Cols", u"2");
    grid->SetFocusCell(2, 2);
    onModal<TfrmFieldNames>([](TfrmFieldNames& f) {
        // The list offers the data set's two fields, and index 1 is title.
        ASSERT_EQ(f.ListBox1->GetItems()->GetCount(), 2);
        f.ListBox1->SetItemIndex(1);
        f.SetModalResult(mrOk);
    });
    d->SelCellFieldName(nullptr);
    EXPECT_TRUE(modalSeen);
    EXPECT_EQ(grid->PeekCell(1, 1)->GetFieldName(), u"title");
    // The covered cell gets no field name, if it exists at all.
    if (const TCellInfo* covered = grid->PeekCell(2, 2)) {
        EXPECT_EQ(covered->GetFieldName(), u"");
    }
    EXPECT_EQ(shown(cellPage, u"FieldName"), u"title");
    // The source and data set are locals, so the grid is detached from them before they go out of
    // scope.
    grid->SetDataSource(nullptr);
}

TEST_F(DesignCellPageTest, PictureEditorAcceptedOrCancelled) {
    grid->SelectCells(2, 1, 2, 2);
    TBitmap picture;
    picture.SetSize(4, 3);
    onModal<TPictureEditorDlg>([&picture](TPictureEditorDlg& f) {
        // Both rounds put the same 4x3 bitmap into the dialog, so only the modal result decides
        // whether it reaches the cells.
        f.GetPic()->SetGraphic(&picture);
        f.SetModalResult(mrCancel);
    });
    d->SelGraphic(nullptr);
    EXPECT_TRUE(modalSeen);
    // Cancelled: the graphic stays empty, and the designer is not marked modified.
    EXPECT_EQ(grid->GetSelCell()->GetGraphic()->GetWidth(), 0);
    EXPECT_FALSE(d->GetModified());
    onModal<TPictureEditorDlg>([&picture](TPictureEditorDlg& f) {
        f.GetPic()->SetGraphic(&picture);
        f.SetModalResult(mrOk);
    });
    d->SelGraphic(nullptr);
    // Accepted: both cells of the area get the 4-pixel-wide picture, and (2,3), outside the area,
    // is not created.
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(grid->PeekCell(2, c)->GetGraphic()->GetWidth(), 4) << c;
    EXPECT_EQ(grid->PeekCell(2, 3), nullptr);
}

TEST_F(DesignCellPageTest, EditorsWithoutAFocusCellOpenNothing) {
    grid->SetRow(-1);
    bool opened = false;
    // Any active form other than the designer seen while idle counts as an opened editor. It is
    // cancelled at once so that it cannot block the test.
    Application->OnIdle = [&opened](TObject*, bool&) {
        if (Screen->GetActiveForm() && dynamic_cast<TfrmDesign*>(Screen->GetActiveForm()) == nullptr) {
            opened = true;
            Screen->GetActiveForm()->SetModalResult(mrCancel);
        }
    };
    d->SelItems(nullptr);
    d->SelMask(nullptr);
    d->SelGraphic(nullptr);
    d->SelFont(nullptr);
    EXPECT_FALSE(opened);
    // The font editor goes through DialogService, so an empty request list shows that it did not
    // open either.
    EXPECT_TRUE(DialogService::Requests().empty());
    EXPECT_EQ(cellObjects(), 0);
}

TEST_F(DesignCellPageTest, AFocusMoveShowsTheNewCell) {
    // The values are set directly on the cell, so the refresh can come only from the focus move,
    // and the direct sets must not count as a modification.
    grid->Cells(4, 4)->SetHint(u"abc");
    grid->Cells(4, 4)->SetBackColor(0x0000FF);
    ASSERT_FALSE(d->GetModified());
    grid->SetFocusCell(4, 4);
    EXPECT_EQ(shown(cellPage, u"Hint"), u"abc");
    EXPECT_EQ(shown(cellPage, u"BackColor"), u"clRed");
    EXPECT_FALSE(d->GetModified());
}

TEST_F(DesignCellPageTest, SizeEditsShowPixelsOrTwoDecimals) {
    ASSERT_NE(d->edtRowHeight, nullptr);
    // Row 2 is 30 pixels high and column 1 is 75 wide. For the other units, the expected texts are
    // the grid's own conversions formatted with %.2f.
    grid->SetRowHeight(2, 30);
    grid->SetColWidth(1, 75);
    struct Case {
        TUnitType Unit;
        WideString Height, Width;
    };
    const Case cases[] = {
        {utPixel, u"30", u"75"},
        {utMillimeter, Format(u"%.2f", {grid->PixelToYmm(30)}), Format(u"%.2f", {grid->PixelToXmm(75)})},
        {utInch, Format(u"%.2f", {grid->PixelToYInch(30)}), Format(u"%.2f", {grid->PixelToXInch(75)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Unit));
        grid->SetUnitType(c.Unit);
        refresh();
        EXPECT_EQ(d->edtRowHeight->GetText(), c.Height);
        EXPECT_EQ(d->edtColWidth->GetText(), c.Width);
        if (c.Unit != utPixel) {
            const WideString t = d->edtRowHeight->GetText();
            // Checking for at least four characters with '.' third from the end proves exactly two
            // decimals, as in a text shaped like "x.yy".
            ASSERT_GE(t.size(), 4u);
            EXPECT_EQ(t[t.size() - 3], u'.');
        }
    }
}

}  // namespace
}  // namespace kiv::test
