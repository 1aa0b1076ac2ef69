// The designer's property catalogue: the four pages' rows in order with their
// kinds, texts, defaults and expand states once filled into an inspector, the
// item lists' value maps (the last equal value wins, unknown values show as
// numbers), the editor callbacks by slot and the paper list's replacement.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "designer/DesignCatalogue.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// All four pages, in the order FillAll fills them and the tests loop over them.
constexpr TDesignPage kPages[] = {TDesignPage::Cell, TDesignPage::Column, TDesignPage::Grid,
                                  TDesignPage::Report};

TEST(DesignCatalogue, PagesHoldTheirRowsInOrder) {
    struct Case {
        TDesignPage Page;
        std::size_t Count;
        // Rows at fixed positions: first, last and some in between.
        std::vector<std::pair<int, const char16_t*>> At;
    };
    // For each page, Count is checked with ASSERT before any position is read. A page that is too
    // short therefore stops its case instead of indexing past the end.
    const Case cases[] = {
        {TDesignPage::Cell,
         67,
         {{0, u"AutoHeight"},
          {17, u"FieldName"},
          {19, u"Font"},
          {21, u"Frame"},
          {50, u"TabNextCol"},
          {66, u"WordWrap"}}},
        {TDesignPage::Column,
         56,
         {{0, u"AutoHeight"},
          {17, u"FormulaType"},
          {31, u"PhyWidth"},
          {42, u"Title"},
          {54, u"Width"},
          {55, u"WordWrap"}}},
        {TDesignPage::Grid,
         55,
         {{0, u"AutoShowBlobField"},
          {3, u"BorderStyle"},
          {25, u"GridType"},
          {32, u"Options"},
          {42, u"ShowGroupFooter"},
          {54, u"VertScrollTracking"}}},
        {TDesignPage::Report, 27, {{0, u"ColorPrinter"}, {16, u"PageSize"}, {26, u"VertSpaceToBreak"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Page));
        const auto rows = DesignPageRows(c.Page);
        ASSERT_EQ(rows.size(), c.Count);
        for (const auto& [i, name] : c.At) EXPECT_EQ(WideString(rows[i].Name), WideString(name)) << i;
        std::set<WideString> names;
        // insert returns false in .second for a name already seen, so each repeated row name fails
        // once, reported by that name.
        for (const TDesignRow& r : rows) EXPECT_TRUE(names.insert(r.Name).second) << Utf16ToUtf8(r.Name);
    }
}

// The Column page is the Cell page less the cell-only rows plus its own,
// each shared row with the same kind, initial value and list.
TEST(DesignCatalogue, ColumnPageSharesTheCellRows) {
    const std::set<WideString> cellOnly = {u"Checked",   u"Cols",       u"Ctl3D",      u"Font",
                                           u"Frame",     u"FrameColor", u"FrameStyle", u"FrameWidth",
                                           u"ItemIndex", u"LeftText",   u"Line",       u"RightText",
                                           u"Rows",      u"TabNextCol", u"TabNextRow", u"Text"};
    const std::set<WideString> columnOnly = {u"FormulaType", u"PhyWidth", u"Title", u"Visible", u"Width"};
    const auto cell = DesignPageRows(TDesignPage::Cell);
    const auto column = DesignPageRows(TDesignPage::Column);
    // c walks the Cell rows in step with the Column rows. Cell-only rows are skipped in the while
    // loop and column-only rows just above it. Shared rows must therefore appear in the same
    // relative order on both pages.
    std::size_t c = 0;
    for (const TDesignRow& col : column) {
        if (columnOnly.count(col.Name)) continue;
        while (c < cell.size() && cellOnly.count(cell[c].Name)) ++c;
        // Running out of Cell rows while Column rows remain means a Column row has no Cell
        // counterpart.
        ASSERT_LT(c, cell.size());
        const TDesignRow& r = cell[c++];
        SCOPED_TRACE(Utf16ToUtf8(col.Name));
        EXPECT_EQ(WideString(r.Name), WideString(col.Name));
        EXPECT_EQ(r.Kind, col.Kind);
        EXPECT_EQ(r.Number, col.Number);
        EXPECT_EQ(WideString(r.Text), WideString(col.Text));
        EXPECT_EQ(r.List, col.List);
        // Only the presence of a callback is compared. The same row can be bound to a different
        // slot on each page: FieldName uses SelCellFieldName on Cell and SelFieldName on Column.
        EXPECT_EQ(r.Callback == TDesignCallback::None, col.Callback == TDesignCallback::None);
    }
}

TEST(DesignCatalogue, ItemListsAreBuiltInOrderWithTheirValues) {
    TDesignItemLists lists;
    struct Case {
        TDesignList List;
        int Count;
        const char16_t* First;
        int FirstValue;
    };
    const Case cases[] = {
        {TDesignList::FormulaType, 6, u"ftNone", 0},    {TDesignList::HorAlignment, 3, u"taLeftJustify", 0},
        {TDesignList::VerAlignment, 3, u"vtaTop", 0},   {TDesignList::ValueType, 13, u"vtString", 0},
        {TDesignList::CellType, 10, u"ctEdit", 0},      {TDesignList::PenStyle, 7, u"psSolid", 0},
        {TDesignList::BiasDirection, 2, u"bdDown", 0},  {TDesignList::Orientation, 2, u"poPortrait", 0},
        {TDesignList::Cursor, 23, u"crDefault", 0},     {TDesignList::BrushStyle, 8, u"bsSolid", 0},
        {TDesignList::BorderStyle, 2, u"bsSingle", 1},  {TDesignList::GridType, 3, u"gtInvoice", 1},
        {TDesignList::EnterDirection, 5, u"mdNone", 0}, {TDesignList::UnitType, 3, u"utPixel", 0},
        {TDesignList::CharCase, 3, u"ecNormal", 0},     {TDesignList::Paper, 2, u"A4", 9},
    };
    // One case per list. Together with the check that each case's list equals its index, this
    // fixes the enum's order to the table's order.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kDesignListCount));
    for (int i = 0; i < kDesignListCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Utf16ToUtf8(c.First));
        EXPECT_EQ(static_cast<int>(c.List), i);
        TStringList* items = lists.Items(c.List);
        ASSERT_NE(items, nullptr);
        ASSERT_EQ(items->GetCount(), c.Count);
        EXPECT_EQ(items->Get(0), WideString(c.First));
        const Variant& values = lists.Values(c.List);
        // The length comes from both bounds, so nothing assumes the value array starts at 0. It
        // must match the number of item texts.
        EXPECT_EQ(values.ArrayHighBound(1) - values.ArrayLowBound(1) + 1, c.Count);
        // First values are not always 0: bsSingle maps to 1, gtInvoice to 1 and A4 to 9.
        EXPECT_EQ(VarToStr(values.GetElement(values.ArrayLowBound(1))), IntToStr(c.FirstValue));
    }
    // None is the one list value with no item list.
    EXPECT_EQ(lists.Items(TDesignList::None), nullptr);
}

class DesignPageTest : public test::WindowsTest {
protected:
    // Each inspector is created with Form as its owner and parent, all at the same bounds. Nothing
    // deletes them here; Form.reset() in TearDown runs before the base teardown.
    void SetUp() override {
        WindowsTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 320, 400);
        for (int i = 0; i < 4; ++i) {
            Insp[i] = new TInspector(Form.get());
            Insp[i]->SetParent(Form.get());
            Insp[i]->SetBounds(0, 0, 235, 370);
        }
    }
    void TearDown() override {
        Form.reset();
        WindowsTest::TearDown();
    }
    // Insp is indexed by the page's integer value, so this works only for page values 0 to 3.
    TInspector& Page(TDesignPage p) { return *Insp[static_cast<int>(p)]; }
    // Every page is filled from the one Lists object. GridColor goes to every page, and the Cell
    // and Column BackColor rows show it.
    void FillAll(const TDesignCallbackBinder& Bind = {}, TColor GridColor = clWhite) {
        for (TDesignPage p : kPages) FillDesignPage(Page(p), p, Lists, Bind, GridColor);
    }
    TProp* Row(TDesignPage p, const char16_t* Name) {
        TStringList* props = Page(p).GetProps();
        const int i = props->IndexOf(Name);
        // Returns nullptr for a name the page lacks. Callers that dereference the result rely on
        // the row existing.
        return i < 0 ? nullptr : static_cast<TProp*>(props->GetObject(i));
    }

    std::unique_ptr<TForm> Form;
    TInspector* Insp[4] = {};
    TDesignItemLists Lists;
};

TEST_F(DesignPageTest, FilledPagesShowEveryRowByItsKind) {
    FillAll();
    for (TDesignPage p : kPages) {
        SCOPED_TRACE(static_cast<int>(p));
        TInspector& insp = Page(p);
        const auto rows = DesignPageRows(p);
        // After filling, each page has exactly the catalogue's rows, and the first row is
        // selected.
        ASSERT_EQ(insp.GetCount(), static_cast<int>(rows.size()));
        EXPECT_EQ(insp.GetItemIndex(), 0);
        for (int i = 0; i < insp.GetCount(); ++i) {
            const TDesignRow& r = rows[i];
            SCOPED_TRACE(Utf16ToUtf8(r.Name));
            EXPECT_EQ(insp.GetProps()->Get(i), WideString(r.Name));
            EXPECT_EQ(insp.GetCaptions()->Get(i), WideString(r.Name));
            const TProp* prop = static_cast<TProp*>(insp.GetProps()->GetObject(i));
            EXPECT_EQ(prop->DataType, DesignKindTypes(r.Kind));
            // Compound rows start closed, and every other kind starts open.
            EXPECT_EQ(prop->SetsState, r.Kind == TDesignKind::Compound ? ssClose : ssOpen);
            // Only enum rows get an item list, and only they have a non-null enum.
            EXPECT_EQ(prop->Items != nullptr, r.Kind == TDesignKind::Enum);
            EXPECT_EQ(prop->IsEnumNull(), r.Kind != TDesignKind::Enum);
            if (r.Kind == TDesignKind::Compound) {
                EXPECT_EQ(prop->Text, WideString(1, u'(').append(r.Name).append(u")"));
            }
            if (r.Kind == TDesignKind::Editor || r.Kind == TDesignKind::Compound) {
                EXPECT_EQ(prop->Text.front(), u'(');
                // Editor and compound rows have no default text, so their "(...)" text is never
                // compared against one.
                EXPECT_TRUE(prop->DefaultText().empty());
            } else if (WideString(r.Name) != u"TabNextCol") {
                // Only TabNextCol starts out bold.
                EXPECT_EQ(prop->Text, prop->DefaultText());
            }
        }
    }
    // Rows that share a list share the list object.
    EXPECT_EQ(Row(TDesignPage::Cell, u"Cursor")->Items, Row(TDesignPage::Grid, u"Cursor")->Items);
    EXPECT_EQ(Row(TDesignPage::Cell, u"HorAlignment")->Items,
              Row(TDesignPage::Column, u"GraphicHorAlign")->Items);
}

TEST_F(DesignPageTest, RowsShowTheirValuesThroughTheirLists) {
    // 0x00FF00 is passed as the grid colour, which is why the Cell and Column BackColor cases read
    // clLime.
    FillAll({}, 0x00FF00);
    struct Case {
        TDesignPage Page;
        const char16_t* Name;
        bool Set;  // false: the value the row was created with
        int Value;
        const char16_t* Text;
    };
    // The cases run in order against the same pages, and a Set case leaves its value in place.
    // BorderStyle and GridType are therefore read at their initial value first and only then set.
    const Case cases[] = {
        {TDesignPage::Cell, u"Font", false, 0, u"(TFont)"},
        {TDesignPage::Cell, u"Frame", false, 0, u"(Frame)"},
        {TDesignPage::Grid, u"Font", false, 0, u"(TFont)"},
        {TDesignPage::Cell, u"TabNextCol", false, 0, u"1"},
        {TDesignPage::Cell, u"Cursor", false, 0, u"crDefault"},
        // crSize and crSizeAll carry the same value: the last line shows.
        {TDesignPage::Cell, u"Cursor", true, -22, u"crSizeAll"},
        {TDesignPage::Grid, u"Cursor", true, -22, u"crSizeAll"},
        {TDesignPage::Column, u"Cursor", true, -5, u"-5"},
        {TDesignPage::Grid, u"BorderStyle", false, 0, u"bsSingle"},
        {TDesignPage::Grid, u"BorderStyle", true, 0, u"bsNone"},
        {TDesignPage::Grid, u"GridType", false, 0, u"gtInvoice"},
        {TDesignPage::Grid, u"GridType", true, 2, u"gtGrid"},
        {TDesignPage::Grid, u"MoveDirEnter", false, 0, u"mdBottom"},
        {TDesignPage::Grid, u"FocusColor", false, 0, u"$CAB2A9"},
        {TDesignPage::Grid, u"BackColor", false, 0, u"clAppWorkSpace"},
        {TDesignPage::Cell, u"BackColor", false, 0, u"clLime"},
        {TDesignPage::Column, u"BackColor", false, 0, u"clLime"},
        {TDesignPage::Cell, u"GraphicHorAlign", false, 0, u"taCenter"},
        {TDesignPage::Column, u"Increment", false, 0, u"1.00"},
        {TDesignPage::Cell, u"PasswordChar", false, 0, u"#0"},
        {TDesignPage::Report, u"PageSize", false, 0, u"A4"},
        {TDesignPage::Report, u"PageSize", true, 5, u"5"},
        {TDesignPage::Report, u"Orientation", true, 1, u"poLandscape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Name) + " " + std::to_string(c.Value));
        // The value goes in as a number and shows through the row's list. A number with a name
        // shows that name; one without a name shows as the number itself, as with -5 and 5.
        if (c.Set) Page(c.Page).SetPropValueByName(c.Name, Variant(c.Value));
        TProp* prop = Row(c.Page, c.Name);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Text, WideString(c.Text));
    }
    // TabNextCol is created with 1 against a default of -1, so it shows bold.
    TProp* tab = Row(TDesignPage::Cell, u"TabNextCol");
    EXPECT_EQ(tab->DefaultText(), u"-1");
    EXPECT_NE(tab->Text, tab->DefaultText());
    // A mapped value reads back as its number.
    EXPECT_EQ(Page(TDesignPage::Grid).GetPropValueByName(u"GridType").AsInteger(), 2);
}

TEST_F(DesignPageTest, EditorRowsCallTheirBoundSlots) {
    std::vector<TDesignCallback> clicked;
    // The binder is called during filling with each slot. Each handler it returns captures its
    // slot by value and clicked by reference, and records the slot when the button is clicked.
    FillAll([&](TDesignCallback slot) -> TNotifyEvent {
        return [&clicked, slot](TObject*) { clicked.push_back(slot); };
    });
    struct Case {
        TDesignPage Page;
        const char16_t* Name;
        TDesignCallback Slot;
    };
    const Case cases[] = {
        {TDesignPage::Cell, u"FieldName", TDesignCallback::SelCellFieldName},
        {TDesignPage::Cell, u"Graphic", TDesignCallback::SelGraphic},
        {TDesignPage::Cell, u"Mask", TDesignCallback::SelMask},
        {TDesignPage::Column, u"FieldName", TDesignCallback::SelFieldName},
        {TDesignPage::Column, u"Graphic", TDesignCallback::SelColumnGraphic},
        {TDesignPage::Column, u"Items", TDesignCallback::SelColumnItems},
        {TDesignPage::Column, u"Mask", TDesignCallback::SelColumnMask},
        {TDesignPage::Grid, u"Font", TDesignCallback::SelGridFont},
        {TDesignPage::Grid, u"Scroll18Bitmap", TDesignCallback::SelScroll18Bitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Name));
        TProp* prop = Row(c.Page, c.Name);
        // ASSERT stops the case if the row is missing or has no handler, before an empty handler
        // could be called.
        ASSERT_TRUE(prop && prop->OnButtonClick);
        // Clearing clicked before each click lets the size check catch a handler that fires more
        // than once.
        clicked.clear();
        prop->OnButtonClick(nullptr);
        ASSERT_EQ(clicked.size(), 1u);
        EXPECT_EQ(clicked[0], c.Slot);
    }
    // Exactly the editor rows carry a callback; typed text with an editor
    // has both data types.
    for (TDesignPage p : kPages)
        for (const TDesignRow& r : DesignPageRows(p)) {
            const bool editor = r.Kind == TDesignKind::Editor || r.Kind == TDesignKind::StringEditor;
            EXPECT_EQ(r.Callback != TDesignCallback::None, editor) << Utf16ToUtf8(r.Name);
            // Row() is dereferenced directly, relying on every catalogue row being present after
            // FillAll.
            EXPECT_EQ(static_cast<bool>(Row(p, r.Name)->OnButtonClick), editor) << Utf16ToUtf8(r.Name);
        }
    // Mask takes typed text and also has an editor button, so its data type carries both flags.
    EXPECT_EQ(Row(TDesignPage::Cell, u"Mask")->DataType, (TDataTypes{dtString, dtHasEditor}));
}

TEST_F(DesignPageTest, PrinterPapersReplaceThePaperList) {
    FillAll();
    TStringList names;
    names.Add(u"Letter");
    names.Add(u"A4");
    names.Add(u"[Custom]");
    names.Add(u"extra name without a code");
    // Four names against three codes: the name without a code is dropped, leaving three items.
    const int codes[] = {1, 9, 256};
    TStringList* before = Lists.Items(TDesignList::Paper);
    Lists.SetPapers(names, codes);
    // SetPapers refills the existing Paper list, so the pointer handed out before is still the
    // list in use.
    EXPECT_EQ(Lists.Items(TDesignList::Paper), before);
    EXPECT_EQ(before->GetCount(), 3);
    // A page built afterwards maps codes through the printer's papers.
    FillDesignPage(Page(TDesignPage::Report), TDesignPage::Report, Lists);
    TInspector& report = Page(TDesignPage::Report);
    EXPECT_EQ(Row(TDesignPage::Report, u"PageSize")->Text, u"A4");
    report.SetPropValueByName(u"PageSize", Variant(1));
    EXPECT_EQ(Row(TDesignPage::Report, u"PageSize")->Text, u"Letter");
    // Filling again replaces the rows rather than adding to them.
    EXPECT_EQ(report.GetCount(), 27);
}

}  // namespace
}  // namespace kiv
