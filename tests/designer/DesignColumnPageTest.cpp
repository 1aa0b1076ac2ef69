// The Column page of the designer's inspector: every row committed as a
// person commits it reaches the focus column and comes back through the
// refresh; the selection's columns in one batch; the name on the focus
// column alone; field names typed and chosen; the footer formula; the
// password character.
#include <functional>

#include "controls/KivMaskDialog.h"
#include "controls/KivSmallDialogs.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/core/SysUtils.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/windows/Input.h"
#include "tests/designer/DesignPageTestUtil.h"

namespace kiv::test {
namespace {

using DesignColumnPageTest = DesignPageTest;

// One inspector row to exercise: the row name, the text a person commits to it, a reader that
// takes the resulting value off a column, and the value that reader must return.
struct ColumnCase {
    const char16_t* Row;
    const char16_t* Text;
    std::function<Variant(const TKivColumn&)> Read;
    Variant Expected;
};

// Prefixing u"" turns plain literals into char16_t strings. The lambda names its parameter c, so
// each table entry can write c.GetX(). Both the read value and the expectation become Variants, so
// a single EXPECT_EQ compares any row type.
#define COLUMN_CASE(Row, Text, Expr, Expected)                                                  \
    ColumnCase {                                                                                \
        u"" Row, u"" Text, [](const TKivColumn& c) { return Variant(Expr); }, Variant(Expected) \
    }
// Casts enum, colour and character getters to int so that they compare against the plain integer
// expectations inside a Variant.
#define AS_INT(Expr) static_cast<int>(Expr)

// The first test checks this table against the dispatch table in both directions, so a dispatch
// row added without a case fails. Alignment, Caption and Color read through the column's title,
// and the margin rows are child rows that addColumnChildRows has to register first.
const ColumnCase kColumnCases[] = {
    COLUMN_CASE("HorAlignment", "taRightJustify", AS_INT(c.GetAlignment()), 1),
    COLUMN_CASE("AutoHeight", "True", c.GetAutoHeight(), true),
    COLUMN_CASE("BackColor", "clRed", AS_INT(c.GetBackColor()), 0x0000FF),
    COLUMN_CASE("BiasColor", "clBlue", AS_INT(c.GetBiasColor()), 0xFF0000),
    COLUMN_CASE("BiasDirection", "bdUp", AS_INT(c.GetBiasDirection()), 1),
    COLUMN_CASE("Digits", "4", c.GetDigits(), 4),
    COLUMN_CASE("CellType", "ctButton", AS_INT(c.GetCellType()), 2),
    COLUMN_CASE("FixCell", "True", c.GetFixCell(), true),
    COLUMN_CASE("GraphicHorAlign", "taLeftJustify", AS_INT(c.GetGraphicHorAlignment()), 0),
    COLUMN_CASE("GraphicVerAlign", "vtaBottom", AS_INT(c.GetGraphicVerAlignment()), 1),
    COLUMN_CASE("GraphicLMargin", "5", AS_INT(c.GetGraphicLMargin()), 5),
    COLUMN_CASE("GraphicTMargin", "6", AS_INT(c.GetGraphicTMargin()), 6),
    COLUMN_CASE("GraphicRMargin", "7", AS_INT(c.GetGraphicRMargin()), 7),
    COLUMN_CASE("GraphicBMargin", "8", AS_INT(c.GetGraphicBMargin()), 8),
    COLUMN_CASE("TextLMargin", "3", AS_INT(c.GetTextLMargin()), 3),
    COLUMN_CASE("TextTMargin", "4", AS_INT(c.GetTextTMargin()), 4),
    COLUMN_CASE("TextRMargin", "9", AS_INT(c.GetTextRMargin()), 9),
    COLUMN_CASE("TextBMargin", "10", AS_INT(c.GetTextBMargin()), 10),
    COLUMN_CASE("Mask", "000", c.GetMask(), u"000"),
    COLUMN_CASE("MaxLength", "12", c.GetMaxLength(), 12),
    COLUMN_CASE("PasswordChar", "*", AS_INT(c.GetPasswordChar()), AS_INT('*')),
    COLUMN_CASE("ReadOnly", "True", c.GetReadOnly(), true),
    COLUMN_CASE("ThousandSept", "True", c.GetThousandSeparators(), true),
    COLUMN_CASE("WordWrap", "True", c.GetWordWrap(), true),
    COLUMN_CASE("ValueType", "vtFloat", AS_INT(c.GetValueType()), 3),
    COLUMN_CASE("DirectInput", "False", c.GetDirectInput(), false),
    COLUMN_CASE("TileGraphic", "True", c.GetTileGraphic(), true),
    COLUMN_CASE("Stretch", "True", c.GetStretch(), true),
    COLUMN_CASE("StretchFine", "True", c.GetStretchFine(), true),
    COLUMN_CASE("VerticalText", "True", c.GetVerticalText(), true),
    COLUMN_CASE("BiasStyle", "psDash", AS_INT(c.GetBiasStyle()), 1),
    COLUMN_CASE("BiasWidth", "3", c.GetBiasWidth(), 3),
    COLUMN_CASE("TransparentColor", "clLime", AS_INT(c.GetTransparentColor()), 0x00FF00),
    COLUMN_CASE("VerAlignment", "vtaTop", AS_INT(c.GetVerAlignment()), 0),
    COLUMN_CASE("Transparent", "True", c.GetTransparent(), true),
    COLUMN_CASE("ComboItemHeight", "21", c.GetComboItemHeight(), 21),
    COLUMN_CASE("ImageIndex", "2", c.GetImageIndex(), 2),
    COLUMN_CASE("Cursor", "crHourGlass", AS_INT(c.GetCursor()), -11),
    COLUMN_CASE("Hint", "tip", c.GetHint(), u"tip"),
    COLUMN_CASE("Increment", "0.50", static_cast<double>(c.GetIncrement()), 0.5),
    COLUMN_CASE("BrushStyle", "bsVertical", AS_INT(c.GetBrushStyle()), 3),
    COLUMN_CASE("Alignment", "2", AS_INT(c.GetTitle()->GetAlignment()), 2),
    COLUMN_CASE("Caption", "Amount", c.GetTitle()->GetCaption(), u"Amount"),
    COLUMN_CASE("Color", "clYellow", AS_INT(c.GetTitle()->GetColor()), 0x00FFFF),
    COLUMN_CASE("Width", "90", c.GetWidth(), 90),
    COLUMN_CASE("Visible", "True", c.GetVisible(), true),
    COLUMN_CASE("FieldName", "amount", c.GetFieldName(), u"amount"),
    COLUMN_CASE("FormulaType", "ftSum", AS_INT(c.GetFormulaType()), 1),
    COLUMN_CASE("ValueChecked", "Y", c.GetValueChecked(), u"Y"),
    COLUMN_CASE("ValueUnChecked", "N", c.GetValueUnChecked(), u"N"),
    COLUMN_CASE("TrimZero", "True", c.GetTrimZero(), true),
    COLUMN_CASE("Tag", "t2", c.GetTag(), u"t2"),
    COLUMN_CASE("Name", "colA", c.GetName(), u"colA"),
    COLUMN_CASE("FontAngle", "45", c.GetFontAngle(), 45),
    COLUMN_CASE("ShrinkToFit", "True", c.GetShrinkToFit(), true),
    COLUMN_CASE("Printable", "False", c.GetPrintable(), false),
    COLUMN_CASE("PrintCurrencyLine", "False", c.GetPrintCurrencyLine(), false),
    COLUMN_CASE("VerticalTextSpace", "6", c.GetVerticalTextSpace(), 6),
    COLUMN_CASE("PhyWidth", "100.00", c.GetPhyWidth(), 100.0),
    COLUMN_CASE("ShowCurrencyLine", "False", c.GetShowCurrencyLine(), false),
    COLUMN_CASE("DropDownCount", "11", c.GetDropDownCount(), 11),
    COLUMN_CASE("CharCase", "ecLowerCase", AS_INT(c.GetCharCase()), 2),
};

#undef COLUMN_CASE
#undef AS_INT

// Registers the child rows that commit must find by name: four margin rows each for graphic and
// text, plus the title's Alignment, Caption and Color. Each row gets the kind that decides how its
// text is parsed.
void addColumnChildRows(TInspector* Page) {
    // Each suffix gives two rows, e.g. "LMargin" gives "GraphicLMargin" and "TextLMargin".
    for (const char16_t* m : {u"LMargin", u"TMargin", u"RMargin", u"BMargin"}) {
        addChildRow(Page, WideString(u"Graphic").append(m), TDesignKind::Integer);
        addChildRow(Page, WideString(u"Text").append(m), TDesignKind::Integer);
    }
    addChildRow(Page, u"Alignment", TDesignKind::Integer);
    addChildRow(Page, u"Caption", TDesignKind::String);
    addChildRow(Page, u"Color", TDesignKind::Color);
}

// Checks coverage three ways. Each dispatch key has a case, each case finds a dispatch row, and
// the refresh order is as long as the dispatch table and holds only keys that dispatch knows.
TEST_F(DesignColumnPageTest, EveryKeyHasACaseAndEveryCaseAKey) {
    for (const TDispatchRow<TKivColumn>& row : ColumnPageDispatch()) {
        bool found = false;
        // DispatchKey converts a row name into the form the dispatch table is keyed by. found
        // stays true once any case matches.
        for (const ColumnCase& c : kColumnCases) found = found || DispatchKey(c.Row) == row.Key;
        EXPECT_TRUE(found) << Utf16ToUtf8(row.Key);
    }
    for (const ColumnCase& c : kColumnCases)
        EXPECT_NE(FindDispatchRow(ColumnPageDispatch(), DispatchKey(c.Row)), nullptr) << Utf16ToUtf8(c.Row);
    // The size check catches a refresh order that drops rows, and the loop below catches keys that
    // dispatch does not have.
    EXPECT_EQ(ColumnPageRefreshOrder().size(), ColumnPageDispatch().size());
    for (const char16_t* key : ColumnPageRefreshOrder())
        EXPECT_NE(FindDispatchRow(ColumnPageDispatch(), key), nullptr) << Utf16ToUtf8(key);
}

// Commits each case, reads the focus column, then overwrites the row's shown text with "?" and
// refreshes. The shown text can then match only if the refresh wrote it back from the column.
TEST_F(DesignColumnPageTest, EachRowReachesTheFocusColumnAndTheRefreshShowsItAgain) {
    addColumnChildRows(columnPage);
    // Column 1 holds the default focus cell, so every commit lands on it.
    TKivColumn* focus = grid->GetColumns(1);
    for (const ColumnCase& c : kColumnCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Row));
        commit(columnPage, c.Row, c.Text);
        // Cases run in order against one column, so later cases see earlier values. For example,
        // FieldName "amount" runs before Name "colA", so the name ends as colA.
        EXPECT_EQ(c.Read(*focus), c.Expected);
        // Reaches the row's TProp through the inspector's Props list at the row's index.
        static_cast<TProp*>(columnPage->GetProps()->GetObject(rowIndex(columnPage, c.Row)))->Text = u"?";
        refresh();
        // The expected display is the exact committed text, so the refresh must format values back
        // the same way, e.g. "0.50" for Increment and "100.00" for PhyWidth.
        EXPECT_EQ(shown(columnPage, c.Row), c.Text);
    }
    // The neighbours kept their defaults.
    EXPECT_EQ(grid->GetColumns(2)->GetBackColor(), grid->GetColumns(0)->GetBackColor());
    // A name reaches the focus column alone, so this neighbour's name stays empty.
    EXPECT_EQ(grid->GetColumns(2)->GetName(), u"");
}

TEST_F(DesignColumnPageTest, AreaColumnsTakeTheValueInOneBatch) {
    // The area is selected again after the focus move, so the commit sees focus column 2 and an
    // area that spans columns 2 to 4.
    grid->SelectCells(3, 2, 5, 4);
    grid->SetFocusCell(3, 2);
    grid->SelectCells(3, 2, 5, 4);
    // Exactly one extra grid repaint shows that the three columns were set in one batch, not one
    // repaint per column.
    const int repaints = grid->GetRepaintCounts().Grid;
    commit(columnPage, u"Width", u"77");
    EXPECT_EQ(grid->GetRepaintCounts().Grid, repaints + 1);
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(grid->GetColumns(c)->GetWidth(), 77) << c;
    // Columns 1 and 5 border the area and must keep their widths.
    EXPECT_NE(grid->GetColumns(1)->GetWidth(), 77);
    EXPECT_NE(grid->GetColumns(5)->GetWidth(), 77);
    // The name goes to the focus column alone.
    commit(columnPage, u"Name", u"only");
    EXPECT_EQ(grid->GetColumns(2)->GetName(), u"only");
    EXPECT_EQ(grid->GetColumns(3)->GetName(), u"");
}

// A typed field name sets both FieldName and Name on the focus column, but the title caption on
// every area column. Column 3 gets no field name, and column 5, outside the area, keeps its
// caption.
TEST_F(DesignColumnPageTest, TypedFieldNameNamesTheFocusColumnAndTitlesTheArea) {
    grid->SetFocusCell(3, 2);
    grid->SelectCells(3, 2, 5, 4);
    commit(columnPage, u"FieldName", u"price");
    EXPECT_EQ(grid->GetColumns(2)->GetFieldName(), u"price");
    EXPECT_EQ(grid->GetColumns(2)->GetName(), u"price");
    EXPECT_EQ(grid->GetColumns(3)->GetFieldName(), u"");
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(grid->GetColumns(c)->GetTitle()->GetCaption(), u"price") << c;
    EXPECT_NE(grid->GetColumns(5)->GetTitle()->GetCaption(), u"price");
}

// Choosing a field from the list dialog writes the column and the FieldName row directly. calls
// stays 0, which shows that the row text did not go back through OnModify.
TEST_F(DesignColumnPageTest, ChosenFieldShowsInTheRowWithoutASecondCall) {
    TMemoryDataSet data;
    data.AddFieldDef(u"code", ftInteger);
    data.AddFieldDef(u"title", ftWideString, 20);
    data.Open();
    // Five records over the fields code and title, so item 0 of the dialog's list is expected to
    // be "code".
    for (int i = 0; i < 5; ++i) data.AppendRecord({Variant(i), Variant(u"t")});
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    grid->SetDataSource(&source);
    grid->SetCols(4);
    grid->SetRows(6);
    grid->SetFocusCell(1, 3);
    int calls = 0;
    // Counts modify calls while still forwarding each one to the designer's own handler.
    columnPage->OnModify = [this, &calls](int i) {
        ++calls;
        d->OnColumnModify(i);
    };
    // Scripts the next TfrmFieldNames modal: pick item 0 and close with OK. modalSeen records that
    // it ran.
    onModal<TfrmFieldNames>([](TfrmFieldNames& f) {
        f.ListBox1->SetItemIndex(0);
        f.SetModalResult(mrOk);
    });
    d->SelFieldName(nullptr);
    EXPECT_TRUE(modalSeen);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(shown(columnPage, u"FieldName"), u"code");
    EXPECT_EQ(grid->GetColumns(3)->GetFieldName(), u"code");
    EXPECT_EQ(grid->GetColumns(3)->GetName(), u"code");
    EXPECT_EQ(grid->GetColumns(3)->GetTitle()->GetCaption(), u"code");
    // Unbinds before the data set and source go out of scope.
    grid->SetDataSource(nullptr);
}

// The mask, item list and title font editors each write every area column (2 and 3 here), and none
// of them goes through OnModify. Keyboard focus ends back on the grid.
TEST_F(DesignColumnPageTest, EditorsSetTheAreaColumns) {
    grid->SetFocusCell(3, 2);
    grid->SelectCells(3, 2, 4, 3);
    int calls = 0;
    columnPage->OnModify = [this, &calls](int i) {
        ++calls;
        d->OnColumnModify(i);
    };
    onModal<TfrmMasks>([](TfrmMasks& f) {
        // The mask dialog opens empty because the focus column has no mask yet.
        EXPECT_EQ(f.edtInput->GetText(), u"");
        f.edtInput->SetText(u"0000");
        f.SetModalResult(mrOk);
    });
    d->SelColumnMask(nullptr);
    EXPECT_EQ(shown(columnPage, u"Mask"), u"0000");
    onModal<TItemEditForm>([](TItemEditForm& f) {
        f.Memo->GetLines()->Add(u"x");
        f.SetModalResult(mrOk);
    });
    d->SelColumnItems(nullptr);
    // Answers the font dialog by setting height -19 and returning true, as though OK had been
    // pressed.
    DialogService::SetHandler(TCommonDialogKind::Font, [](TDialogRequest& r) {
        static_cast<TChooseFontData*>(r.Data)->LogFont.lfHeight = -19;
        return true;
    });
    d->SelColumnTitleFont(nullptr);
    for (int c = 2; c <= 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid->GetColumns(c)->GetMask(), u"0000");
        // One item, the "x" added through the memo.
        EXPECT_EQ(grid->GetColumns(c)->GetItems()->GetCount(), 1);
        EXPECT_EQ(grid->GetColumns(c)->GetTitle()->GetFont()->GetHeight(), -19);
    }
    // Column 4 lies outside the area, so it keeps an empty mask and its own title font.
    EXPECT_EQ(grid->GetColumns(4)->GetMask(), u"");
    EXPECT_NE(grid->GetColumns(4)->GetTitle()->GetFont()->GetHeight(), -19);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(GetFocus(), grid->GetHandle());
}

// ftAvg goes to both area columns, 1 and 2. Column 3 keeps ftNone.
TEST_F(DesignColumnPageTest, AverageFooterOnTheAreaColumns) {
    grid->SetFocusCell(2, 1);
    grid->SelectCells(2, 1, 2, 2);
    commit(columnPage, u"FormulaType", u"ftAvg");
    EXPECT_EQ(grid->GetColumns(1)->GetFormulaType(), ftAvg);
    EXPECT_EQ(grid->GetColumns(2)->GetFormulaType(), ftAvg);
    EXPECT_EQ(grid->GetColumns(3)->GetFormulaType(), ftNone);
}

// Text that does not parse as the row's kind changes neither the column nor the modified flag, and
// the row shows the kept value again.
TEST_F(DesignColumnPageTest, PasswordCharacterAndRefusals) {
    // Letters in an integer row change nothing, the modified flag neither.
    refresh();
    const int width = grid->GetColumns(1)->GetWidth();
    commit(columnPage, u"Width", u"wide");
    EXPECT_EQ(grid->GetColumns(1)->GetWidth(), width);
    // The row shows the kept width again rather than "wide".
    EXPECT_EQ(shown(columnPage, u"Width"), IntToStr(width));
    EXPECT_FALSE(d->GetModified());
    // Letters in a real row alike (the inspector alone would read them as 0).
    const double phyWidth = grid->GetColumns(1)->GetPhyWidth();
    commit(columnPage, u"PhyWidth", u"lots");
    EXPECT_EQ(grid->GetColumns(1)->GetPhyWidth(), phyWidth);
    EXPECT_FALSE(d->GetModified());
    // An empty password text stores character 0, which the row shows as "#0".
    commit(columnPage, u"PasswordChar", u"");
    EXPECT_EQ(shown(columnPage, u"PasswordChar"), u"#0");
    EXPECT_EQ(grid->GetColumns(1)->GetPasswordChar(), 0);
    commit(columnPage, u"PasswordChar", u"#");
    EXPECT_EQ(grid->GetColumns(1)->GetPasswordChar(), '#');
    // "é" is refused. Both the column and the shown row keep '#'.
    commit(columnPage, u"PasswordChar", u"é");
    EXPECT_EQ(grid->GetColumns(1)->GetPasswordChar(), '#');
    EXPECT_EQ(shown(columnPage, u"PasswordChar"), u"#");
    // No focus cell: nothing at all.
    grid->SetRow(-1);
    commit(columnPage, u"Hint", u"lost");
    EXPECT_EQ(grid->GetColumns(1)->GetHint(), u"");
}

}  // namespace
}  // namespace kiv::test
