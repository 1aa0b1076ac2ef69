// Column layout files (an INI file or a registry key, keys "Col" + index),
// including stores whose contents are not ours; find in the focus column
// through the scripted find dialog; deleting the contents of the selection,
// and a whole sheet cleared by Ctrl+A and Delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grid/KivFindDialog.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

// ---- Column layout ----

class LayoutTest : public test::GridTest<>, public ::testing::WithParamInterface<TLocation> {
protected:
    LayoutTest() : GridTest(test::GridHost::Form) {}
    void SetUp() override {
        // Registry access is redirected to a file in the test's temp dir before the base SetUp
        // runs. Layouts saved to slRegistry then land in a file of this test's own.
        SetRegistryFile(dir.File("config/registry.ini"));
        GridTest::SetUp();
    }
    void TearDown() override {
        // The base TearDown runs before the registry file is reset, the reverse of SetUp's order.
        GridTest::TearDown();
        SetRegistryFile(u"");
    }

    // The store a layout of the given location is written to.
    WideString store() const {
        // The parameter picks the store. slIniFile uses a file in the temp dir; anything else uses
        // a registry key path. The same SaveLayout and LoadLayout calls take either.
        return GetParam() == slIniFile ? dir.File("layout.ini") : u"Software\\Kiv\\Grid";
    }
    std::unique_ptr<TCustomIniFile> open() const {
        // open gives a separate reader or writer over the same store. Tests can check or plant
        // what is stored without going through LoadLayout.
        if (GetParam() == slIniFile) return std::make_unique<TIniFile>(store());
        return std::make_unique<TRegistryIniFile>(store());
    }
    std::vector<int> widths() const {
        std::vector<int> out;
        for (int c = 0; c < grid->GetCols(); ++c) out.push_back(grid->GetColWidth(c));
        return out;
    }
    void setWidths(const std::vector<int>& Widths) {
        // Only the first Widths.size() columns are set; any columns beyond keep their width.
        for (std::size_t c = 0; c < Widths.size(); ++c) grid->SetColWidth(static_cast<int>(c), Widths[c]);
    }
    // The running edges still add up the widths.
    void expectEdgesConsistent() const {
        // Each column's right edge must equal the sum of the widths up to and including it. For
        // example, widths 50, 120, 75 give edges 50, 170, 245.
        int right = 0;
        for (int c = 0; c < grid->GetCols(); ++c) {
            right += grid->GetColumns(c)->GetWidth();
            ASSERT_EQ(grid->GetColsW(c), right) << "column " << c;
        }
    }

    test::TempDir dir;
};

TEST_P(LayoutTest, SavedWidthsComeBackOnLoad) {
    grid->SetCols(3);
    setWidths({50, 120, 75});
    // Column 1 is hidden before saving. The key read back shows it stored 120, the width it had
    // before hiding.
    grid->SetColVisible(1, false);
    grid->SaveLayout(store(), u"Grid1", GetParam());
    EXPECT_EQ(open()->ReadInteger(u"Grid1", u"Col1", -1), 120) << "a hidden column saves its saved width";

    grid->SetColVisible(1, true);
    setWidths({10, 20, 30});
    // Loading restores all three widths over the changed ones. An update count of 0 shows that
    // LoadLayout closed any batch it opened.
    grid->LoadLayout(store(), u"Grid1", GetParam());
    EXPECT_EQ(widths(), (std::vector<int>{50, 120, 75}));
    EXPECT_EQ(grid->GetUpdateCount(), 0);
    expectEdgesConsistent();
}

TEST_P(LayoutTest, ColumnsBeyondTheStoredOnesKeepTheirWidths) {
    grid->SetCols(3);
    setWidths({41, 42, 43});
    grid->SaveLayout(store(), u"L", GetParam());
    grid->SetCols(5);
    setWidths({1, 2, 3, 94, 95});
    // Only keys Col0 to Col2 exist, so columns 3 and 4 keep 94 and 95.
    grid->LoadLayout(store(), u"L", GetParam());
    EXPECT_EQ(widths(), (std::vector<int>{41, 42, 43, 94, 95}));

    // Keys beyond the last column are ignored.
    grid->SetCols(2);
    // With two columns, the stored Col2 key has no column to apply to and adds none.
    grid->LoadLayout(store(), u"L", GetParam());
    EXPECT_EQ(widths(), (std::vector<int>{41, 42}));
}

TEST_P(LayoutTest, SavingErasesTheSectionFirst) {
    {
        // The section is planted with eight stale Col keys, an unrelated key and a second section.
        // The writer goes out of scope before SaveLayout opens the store itself.
        auto ini = open();
        for (int c = 0; c < 8; ++c) ini->WriteInteger(u"L", u"Col" + IntToStr(c), 99);
        ini->WriteString(u"L", u"Other", u"x");
        ini->WriteInteger(u"Kept", u"Col0", 7);
    }
    grid->SetCols(2);
    setWidths({30, 31});
    grid->SaveLayout(store(), u"L", GetParam());
    TStringList keys;
    auto ini = open();
    ini->ReadSection(u"L", &keys);
    // After saving two columns, section L holds only Col0 and Col1. The stale Col2 to Col7 and
    // Other were removed, while section Kept is left untouched.
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_EQ(keys.Get(0), u"Col0");
    EXPECT_EQ(keys.Get(1), u"Col1");
    EXPECT_EQ(ini->ReadInteger(u"L", u"Col1", -1), 31);
    EXPECT_EQ(ini->ReadInteger(u"Kept", u"Col0", -1), 7) << "other sections stay";
}

// Values this grid could not have written leave the column as it was.
struct StoredValueCase {
    const char* name;
    const char16_t* value;
    // expected is the width column 0 must have after loading, or -1 when it must keep the 55 it
    // had before.
    int expected;  // -1: the width before loading
};

// Accepted values are integers from 0 up to 32767, including the hexadecimal 0x40 read as 64.
// Text, empty, negative, above-32767 and beyond-int values are all skipped, so the column keeps
// its width.
TEST_P(LayoutTest, UntrustedValuesNeverBreakTheGrid) {
    const StoredValueCase cases[] = {
        {"NotANumber", u"wide", -1},
        {"Empty", u"", -1},
        {"Negative", u"-40", -1},
        {"Huge", u"2147483647", -1},
        {"Overflowing", u"99999999999", -1},
        {"JustAboveTheCap", u"32768", -1},
        {"TheCap", u"32767", 32767},
        {"Zero", u"0", 0},
        {"Hexadecimal", u"0x40", 64},
        {"Plain", u"77", 77},
    };
    for (const StoredValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // freshGrid gives each case a new grid, so a width from one case never carries into the
        // next.
        freshGrid();
        grid->SetCols(2);
        setWidths({55, 66});
        open()->WriteString(u"Bad", u"Col0", c.value);
        grid->LoadLayout(store(), u"Bad", GetParam());
        EXPECT_EQ(grid->GetColWidth(0), c.expected < 0 ? 55 : c.expected);
        // Only Col0 is written to section Bad. Column 1 has no key and must keep 66.
        EXPECT_EQ(grid->GetColWidth(1), 66) << "a missing key keeps the width";
        expectEdgesConsistent();
    }
}

TEST_P(LayoutTest, MissingSectionOrStoreChangesNothing) {
    grid->SetCols(2);
    setWidths({55, 66});
    // A section that was never written, or for the INI store a file that does not exist, leaves
    // every width alone.
    grid->LoadLayout(store(), u"Nowhere", GetParam());
    EXPECT_EQ(widths(), (std::vector<int>{55, 66}));
}

INSTANTIATE_TEST_SUITE_P(Stores, LayoutTest, ::testing::Values(slIniFile, slRegistry),
                         [](const auto& info) { return info.param == slIniFile ? "IniFile" : "Registry"; });

class LayoutErrorsTest : public test::GridTest<> {
protected:
    LayoutErrorsTest() : GridTest(test::GridHost::Form) {}
    test::TempDir dir;
};

TEST_F(LayoutErrorsTest, AnUnwritableFileRaises) {
    // The folder in the path does not exist, so writing the layout fails and surfaces as
    // EIniFileException.
    EXPECT_THROW(grid->SaveLayout(dir.File("no/such/folder/layout.ini"), u"L", slIniFile), EIniFileException);
}

TEST_F(LayoutErrorsTest, AnUnreadableFileRaisesAfterClosingTheBatch) {
    // A folder where the file should be cannot be read.
    std::filesystem::create_directory(dir.NativeFile("layout.ini"));
    EXPECT_THROW(grid->LoadLayout(dir.File("layout.ini"), u"L", slIniFile), Exception);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

// A registry value typed as an integer but holding no number is skipped.
TEST_F(LayoutErrorsTest, AMalformedRegistryIntegerIsSkipped) {
    // This test redirects the registry itself because it needs the backing file's path to edit it.
    SetRegistryFile(dir.File("registry.ini"));
    grid->SetCols(2);
    grid->SetColWidth(0, 44);
    grid->SetColWidth(1, 45);
    grid->SaveLayout(u"Software\\Kiv\\Grid", u"L", slRegistry);
    // Spoil the first value in the file behind the registry.
    std::string text;
    {
        std::ifstream in(dir.NativeFile("registry.ini"));
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Col0 is stored in the backing file as "dword:44". Replacing those 8 characters with
    // "dword:zz" keeps the value typed as an integer while making it no number. The assertion
    // prints the whole file if the text is not found.
    const auto at = text.find("dword:44");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 8, "dword:zz");
    {
        std::ofstream out(dir.NativeFile("registry.ini"), std::ios::trunc);
        out << text;
    }
    grid->SetColWidth(0, 10);
    grid->SetColWidth(1, 11);
    grid->LoadLayout(u"Software\\Kiv\\Grid", u"L", slRegistry);
    // The spoiled Col0 is skipped and keeps 10, while the intact Col1 still loads 45.
    EXPECT_EQ(grid->GetColWidth(0), 10);
    EXPECT_EQ(grid->GetColWidth(1), 45);
    SetRegistryFile(u"");
}

// ---- Find ----

class FindTest : public test::GridTest<> {
protected:
    FindTest() : GridTest(test::GridHost::Form) {}
    void SetUp() override {
        GridTest::SetUp();
        // Clearing dialog handlers here and in TearDown keeps one test's scripted dialog from
        // answering in another.
        DialogService::Reset();
        grid->SetRows(6);
        grid->SetCols(3);
        // Column 1 holds the searched texts. Row 3 is empty there, and column 0's "apple" in row 3
        // must never be found.
        const char16_t* texts[] = {u"Apple pie", u"apple", u"Pear", u"", u"APPLE", u"plum"};
        for (int r = 0; r < 6; ++r) grid->Cells(r, 1)->SetText(texts[r]);
        grid->Cells(3, 0)->SetText(u"apple");  // another column: never searched
        // Each cell the grid enters is recorded, so a test can tell a real move from a find that
        // stayed put.
        grid->OnAfterEnterCell = [this](TObject*, int Row, int Col) { entered.push_back({Row, Col}); };
    }
    void TearDown() override {
        DialogService::Reset();
        GridTest::TearDown();
    }
    void focus(int Row, int Col) {
        // Selecting a single cell and then clearing the selection leaves the focus on that cell
        // with no selection. Clearing the recorded entries means only the find's own moves are
        // counted.
        grid->SelectCells(Row, Col, Row, Col);
        grid->ClearSelection();
        ASSERT_EQ(grid->GetRealRow(), Row);
        entered.clear();
    }
    // Runs the dialog as a user would: types the text, sets the options and
    // presses the find button once.
    void find(const WideString& Text, TFindOptions Options) {
        // The handler runs when the grid shows the find dialog: it presses find once and reports
        // the dialog as shown.
        DialogService::SetHandler(TCommonDialogKind::Find, [&](TDialogRequest& Request) {
            press(*static_cast<TFindReplaceData*>(Request.Data), Text, Options);
            return true;
        });
        // Closing the dialog first makes every find call show it again, so the new handler runs
        // for each case.
        grid->GetFindDialog()->CloseDialog();
        grid->ShowFindDialog();
    }
    // The find button, as the dialog's window reports it to its owner.
    static void press(TFindReplaceData& Data, const WideString& Text, TFindOptions Options) {
        Data.FindWhat = Text;
        // OptionFlags maps the find options onto the dialog's flag bits, and FR_FINDNEXT marks a
        // press of the find-next button.
        Data.Flags = OptionFlags(Options, FindOptionFlags) | FR_FINDNEXT;
        // SendMessage is synchronous, so the grid has already searched and moved when press
        // returns.
        SendMessage(Data.Owner, FindReplaceMessage(), 0, reinterpret_cast<LPARAM>(&Data));
    }

    std::vector<std::pair<int, int>> entered;
};

struct FindCase {
    const char* name;
    int from;
    const char16_t* text;
    TFindOptions options;
    int expected;  // the focus row afterwards
};

// The search covers only the focus column, starting from the row after the focus row, with no
// wrap-around. Without frDown it runs upward. It ignores case unless frMatchCase is given, and
// frWholeWord requires the cell's whole text to match.
TEST_F(FindTest, SearchesTheFocusColumnFromTheNextRow) {
    const FindCase cases[] = {
        {"DownFindsNextSubstring", 0, u"apple", {frDown}, 1},
        {"DownIgnoresCase", 1, u"Apple", {frDown}, 4},
        {"MatchCaseSkipsOtherCase", 0, u"Apple", {frDown, frMatchCase}, 0},
        {"UpFindsPrevious", 4, u"apple", {}, 1},
        {"UpStopsAtRowZero", 0, u"apple", {}, 0},
        {"DownFromTheLastRowFindsNothing", 5, u"plum", {frDown}, 5},
        {"TheFocusRowIsNotSearched", 2, u"pear", {frDown}, 2},
        {"NoWrapAround", 5, u"pear", {frDown}, 5},
        {"WholeWordNeedsTheWholeText", 4, u"apple", {frWholeWord}, 1},
        {"WholeWordSkipsAPhrase", 1, u"apple", {frWholeWord}, 1},
        {"PlainSearchMatchesAPhrase", 1, u"apple", {}, 0},
        {"OtherColumnsAreNotSearched", 2, u"apple", {frDown, frMatchCase, frWholeWord}, 2},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.from, 1);
        find(c.text, c.options);
        EXPECT_EQ(grid->GetRealRow(), c.expected);
        EXPECT_EQ(grid->GetRealCol(), 1);
        if (c.expected == c.from)
            EXPECT_TRUE(entered.empty()) << "no move, no event";
        else
            EXPECT_EQ(entered, (std::vector<std::pair<int, int>>{{c.expected, 1}}));
    }
    // A failed find is silent and records no message box.
    EXPECT_TRUE(MessageBoxService::Records().empty()) << "finding nothing shows no message";
}

TEST_F(FindTest, TheDialogIsAskedOnceAndFindsAgainOnEachPress) {
    focus(0, 1);
    std::vector<int> rows;
    DialogService::SetHandler(TCommonDialogKind::Find, [&](TDialogRequest& Request) {
        auto* data = static_cast<TFindReplaceData*>(Request.Data);
        EXPECT_EQ(Request.Owner, data->Owner);
        // Three presses within one shown dialog search again each time. From row 0 they reach row
        // 1, then row 4. The third finds nothing below row 4 ("plum" in row 5 does not match) and
        // stays.
        for (int n = 0; n < 3; ++n) {
            press(*data, u"APPLE", {frDown});
            rows.push_back(grid->GetRealRow());
        }
        return true;
    });
    grid->ShowFindDialog();
    // ShowFindDialog asks the dialog service exactly once, however many presses follow.
    EXPECT_EQ(DialogService::Requests(), (std::vector<TCommonDialogKind>{TCommonDialogKind::Find}));
    EXPECT_EQ(rows, (std::vector<int>{1, 4, 4}));
}

TEST_F(FindTest, OnGetTextDecidesWhatIsSearched) {
    // Search uses the text after OnGetText. Row 5 is searched as "Shown Label" and no longer as
    // "plum".
    grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
        if (Row == 5 && Col == 1) Text = u"Shown Label";
    };
    focus(0, 1);
    find(u"shown label", {frDown, frWholeWord});
    EXPECT_EQ(grid->GetRealRow(), 5);
    focus(0, 1);
    find(u"plum", {frDown});
    EXPECT_EQ(grid->GetRealRow(), 0) << "the replaced text is no longer there";
}

TEST_F(FindTest, NothingHappensWithoutAFocusCellOrWhenTheMoveIsRefused) {
    // After Init there is no focus cell (real row -1), and a find does nothing.
    grid->Init();
    ASSERT_EQ(grid->GetRealRow(), -1);
    find(u"apple", {frDown});
    EXPECT_EQ(grid->GetRealRow(), -1);

    focus(0, 1);
    // When OnBeforeEnterCell refuses the move to the match, the focus stays on row 0 and no enter
    // event fires.
    grid->OnBeforeEnterCell = [](TObject*, int, int, bool& CanSelect) { CanSelect = false; };
    find(u"apple", {frDown});
    EXPECT_EQ(grid->GetRealRow(), 0);
    EXPECT_TRUE(entered.empty());
}

TEST_F(FindTest, AMatchBelowTheViewIsScrolledIntoIt) {
    grid->SetRows(200);
    grid->SetCols(3);
    grid->Cells(150, 1)->SetText(u"far away");
    focus(0, 1);
    const int originY = grid->GetOriginY();
    find(u"far", {frDown});
    ASSERT_EQ(grid->GetRealRow(), 150);
    // A match far below the view scrolls the grid. The origin moves, and the found cell lies fully
    // within the client height.
    EXPECT_NE(grid->GetOriginY(), originY);
    const TRect r = grid->GetCellRect(150, 1);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Bottom, grid->GetClientHeight());
}

TEST_F(FindTest, WithoutADialogHandlerNothingIsSearched) {
    focus(0, 1);
    // SetUp left no handler, so showing the dialog produces no press and the focus stays.
    grid->ShowFindDialog();
    EXPECT_EQ(grid->GetRealRow(), 0);
}

// ---- Deleting ----

class DeleteSelectionTest : public test::GridTest<> {
protected:
    DeleteSelectionTest() : GridTest(test::GridHost::Form) {}
    void SetUp() override {
        GridTest::SetUp();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) grid->Cells(r, c)->SetText(u"x" + IntToStr(r) + IntToStr(c));
        grid->OnChange = [this](TObject*, int Row, int Col) { changed.push_back({Row, Col}); };
    }
    // text uses PeekCell, so it only reads cells already made in SetUp.
    WideString text(int Row, int Col) const { return grid->PeekCell(Row, Col)->GetText(); }
    std::vector<std::pair<int, int>> changed;
};

TEST_F(DeleteSelectionTest, ClearsTheSelectionExceptReadOnlyCells) {
    grid->Cells(0, 1)->SetReadOnly(true);
    grid->SelectCells(0, 0, 1, 1);
    grid->DeleteSelection();
    EXPECT_EQ(text(0, 0), u"");
    EXPECT_EQ(text(0, 1), u"x01") << "read-only";
    EXPECT_EQ(text(1, 1), u"");
    EXPECT_EQ(text(2, 2), u"x22") << "outside";
    // Cleared cells fire OnChange in row-major order. The read-only (0, 1) and the cell outside
    // the selection fire nothing.
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}}));
    // DeleteSelection leaves no batch open behind it.
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(DeleteSelectionTest, WithoutASelectionTheFocusCellOrItsMaster) {
    grid->SelectCells(2, 2, 2, 2);
    grid->ClearSelection();
    grid->DeleteSelection();
    EXPECT_EQ(text(2, 2), u"");
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{2, 2}}));

    changed.clear();
    grid->MergeCells(0, 0, 1, 1);
    grid->SelectCells(0, 0, 1, 1);
    grid->ClearSelection();
    // With no selection the focus cell is cleared. Inside a merge that is the master (0, 0), which
    // fires the only OnChange.
    grid->DeleteSelection();
    EXPECT_EQ(text(0, 0), u"");
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(DeleteSelectionTest, NothingWithoutEditing) {
    // Without kgoEditing, DeleteSelection clears nothing and fires no OnChange.
    grid->SetOptions(grid->GetOptions().Exclude(kgoEditing));
    grid->SelectCells(0, 0, 2, 2);
    grid->DeleteSelection();
    EXPECT_EQ(text(1, 1), u"x11");
    EXPECT_TRUE(changed.empty());
}

// Ctrl+A and Delete, typed into the focused grid, on a sheet as people keep
// one: a heading row, records with an amount formula, a total row of SUMs,
// merged cells in the heading and in the records.  Every cell is emptied,
// title and total rows too; a read-only formula keeps its text and shows
// what it now reads, and keeps following what is typed afterwards.  The
// amount reads its row's cells, its row as a range, or also a rate cell
// that every record reads; with more than a few dozen records the grid's
// lists of formulas and of their readers compact on the way, so the cases
// run on both sides of that.
enum class Amount { Product, OwnRange, SharedRate };

struct ClearSheetCase {
    const char* name;
    int records;
    Amount amount;
};

class ClearSheetTest : public test::GridTest<>, public ::testing::WithParamInterface<ClearSheetCase> {
protected:
    ClearSheetTest() : GridTest(test::GridHost::Form) {}
    void shapeGrid() override {
        // The bounds and eight columns are set before the sheet is filled.
        grid->SetBounds(0, 0, 500, 300);
        grid->SetCols(8);
    }
    // Heading in row 0, records in rows 1 .. Records (price = row, quantity
    // 2), totals below them with the read-only rate 2 in column B.
    void fillSheet(int Records) {
        // The sheet has Records + 2 rows: the heading, the records, and a total row. The rate
        // lives in column B of the total row, whose A1-style row number is Records + 2.
        grid->SetRows(Records + 2);
        grid->SetTitleRows(1);
        grid->SetFooterRows(1);
        const WideString heading[8] = {u"No", u"名称", u"Name", u"Date", u"Price", u"Qty", u"Amount", u"Tag"};
        for (int c = 0; c < 8; ++c) grid->Cells(0, c)->SetText(heading[c]);
        const WideString rate = u"B" + IntToStr(Records + 2);
        for (int row = 1; row <= Records; ++row) {
            // Record row r is A1-style row r + 1, so record 1's amount reads E2 and F2, for
            // example "=E2*F2".
            const WideString r = IntToStr(row + 1);
            grid->Cells(row, 0)->SetText(IntToStr(row));
            grid->Cells(row, 1)->SetText(u"货物" + IntToStr(row));
            grid->Cells(row, 2)->SetText(u"item " + IntToStr(row));
            grid->Cells(row, 3)->SetText(u"2024-05-1" + IntToStr(row % 10));
            grid->Cells(row, 4)->SetText(IntToStr(row));
            grid->Cells(row, 5)->SetText(u"2");
            const Amount kind = GetParam().amount;
            grid->Cells(row, 6)->SetText(kind == Amount::Product    ? u"=E" + r + u"*F" + r
                                         : kind == Amount::OwnRange ? u"=SUM(E" + r + u":F" + r + u")"
                                                                    : u"=E" + r + u"*F" + r + u"*" + rate);
            grid->Cells(row, 7)->SetText(u"tag");
        }
        const WideString last = IntToStr(Records + 1);
        grid->Cells(total(), 0)->SetText(u"Total");
        grid->Cells(total(), 1)->SetText(u"2");
        for (const WideString col : {u"E", u"F", u"G"})
            grid->Cells(total(), 4 + (col[0] - u'E'))->SetText(u"=SUM(" + col + u"2:" + col + last + u")");
        // One merge covers the heading's last two columns and one covers records 1 and 2 in
        // columns B and C, so clearing runs over merged cells in both parts.
        grid->MergeCells(0, 6, 0, 7);
        grid->MergeCells(1, 1, 2, 2);
        // The first record's amount, the rate and the price total are kept.
        grid->Cells(1, 6)->SetReadOnly(true);
        grid->Cells(total(), 1)->SetReadOnly(true);
        grid->Cells(total(), 4)->SetReadOnly(true);
    }
    // What the amount formula gives for a price, a quantity and a rate.
    static long amountOf(long Price, long Quantity, long Rate) {
        // This mirrors the amount formula in plain arithmetic. E*F is a product, SUM(E:F) adds the
        // two cells, and the shared-rate form multiplies by the rate as well. The first two ignore
        // Rate.
        switch (GetParam().amount) {
            case Amount::Product:
                return Price * Quantity;
            case Amount::OwnRange:
                return Price + Quantity;
            case Amount::SharedRate:
                return Price * Quantity * Rate;
        }
        return 0;
    }
    int total() const { return grid->GetRows() - 1; }
    std::string shown(int Row, int Col) const {
        // The formula's current value is turned into text and then into UTF-8, for comparison with
        // std::to_string. The cell must already exist.
        return Utf16ToUtf8(VarToStr(grid->PeekCell(Row, Col)->GetFormulaValue()));
    }
    void typeInto(int Row, int Col, std::u16string_view Text) {
        grid->SetFocusCell(Row, Col);
        // Typing goes to the focused cell, and Enter commits it so formulas reading that cell
        // update.
        TestInput::TypeText(Text);
        TestInput::KeyPress(VK_RETURN);
    }
    void pressDelete() {
        // The grid takes focus and pending messages are pumped, so the Delete key reaches the
        // grid.
        grid->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress(VK_DELETE);
    }
};

TEST_P(ClearSheetTest, CtrlAThenDeleteEmptiesEveryCellButTheReadOnlyOnes) {
    const int records = GetParam().records;
    fillSheet(records);
    long amounts = 0;
    // With three records of the Product kind, the amounts are 2 + 4 + 6 = 12. This checks the
    // sheet computes before anything is cleared.
    for (int row = 1; row <= records; ++row) amounts += amountOf(row, 2, 2);
    ASSERT_EQ(shown(total(), 6), std::to_string(amounts)) << "the records' amounts";
    const std::vector<std::string> merged = test::masters(*grid);

    grid->SetFocus();
    TestInput::Pump();
    // Ctrl+A selects the whole sheet, and Delete then empties it in one step.
    TestInput::KeyPress('A', ssCtrl);
    TestInput::KeyPress(VK_DELETE);

    EXPECT_EQ(grid->GetUpdateCount(), 0);
    for (int r = 0; r < grid->GetRows(); ++r)
        for (int c = 0; c < grid->GetCols(); ++c) {
            const TCellInfo* cell = grid->PeekCell(r, c);
            // Cells never made, and read-only cells, are skipped. Every other cell, heading and
            // total rows included, must be empty.
            if (!cell || cell->GetReadOnly()) continue;
            EXPECT_EQ(Utf16ToUtf8(cell->GetText()), "") << "row " << r << ", column " << c;
        }
    EXPECT_EQ(test::masters(*grid), merged) << "clearing keeps the merges";
    // The read-only amount in record 1 keeps its formula, and now reads 0 from its emptied inputs.
    EXPECT_EQ(shown(1, 6), "0");
    EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(total(), 4)->GetText()),
              "=SUM(E2:E" + std::to_string(records + 1) + ")");
    EXPECT_EQ(shown(total(), 4), "0");

    // The kept formulas still follow the cells they read.
    typeInto(1, 4, u"7");
    typeInto(1, 5, u"3");
    typeInto(records, 4, u"5");
    EXPECT_EQ(shown(1, 6), std::to_string(amountOf(7, 3, 2)));
    // The read-only price total sums only the two typed prices, 7 in record 1 and 5 in the last
    // record, giving 12.
    EXPECT_EQ(shown(total(), 4), "12");
    grid->Cells(total(), 1)->SetText(u"4");
    // Changing the rate to 4 moves only the shared-rate amount. The other kinds ignore the rate,
    // so their amounts stay the same.
    EXPECT_EQ(shown(1, 6), std::to_string(amountOf(7, 3, 4)));
}

// A third of the records below the merge cleared: the others' amounts and
// the totals still follow what they read, and the cleared amounts stay
// empty.
TEST_P(ClearSheetTest, DeletingSomeRecordsKeepsTheOthersReading) {
    const int records = GetParam().records;
    fillSheet(records);
    // The cleared rows run from 3 to 3 + max(Records / 3, 1) - 1, which is only row 3 for three
    // records and rows 3 to 32 for ninety. Every cleared row is below the merge in rows 1 and 2.
    const int first = 3, last = first + std::max(records / 3, 1) - 1;
    grid->SelectCells(first, 0, last, 7);
    pressDelete();
    typeInto(2, 4, u"100");
    grid->Cells(total(), 1)->SetText(u"3");

    // The rate is now 3. The expected total adds record 1's kept amount, the retyped record 2, and
    // every record after the cleared block.
    long amounts = amountOf(1, 2, 3) + amountOf(100, 2, 3);
    for (int row = last + 1; row <= records; ++row) amounts += amountOf(row, 2, 3);
    EXPECT_EQ(shown(2, 6), std::to_string(amountOf(100, 2, 3)));
    EXPECT_EQ(shown(total(), 6), std::to_string(amounts));
    for (int row = first; row <= last; ++row)
        EXPECT_EQ(Utf16ToUtf8(grid->PeekCell(row, 6)->GetText()), "") << "row " << row;
}

// Each amount kind runs with three records and with ninety, on both sides of the point where the
// formula lists compact.
INSTANTIATE_TEST_SUITE_P(Sheets, ClearSheetTest,
                         ::testing::Values(ClearSheetCase{"ThreeRecords", 3, Amount::Product},
                                           ClearSheetCase{"NinetyRecords", 90, Amount::Product},
                                           ClearSheetCase{"OwnRangeThreeRecords", 3, Amount::OwnRange},
                                           ClearSheetCase{"OwnRangeNinetyRecords", 90, Amount::OwnRange},
                                           ClearSheetCase{"SharedRateThreeRecords", 3, Amount::SharedRate},
                                           ClearSheetCase{"SharedRateNinetyRecords", 90, Amount::SharedRate}),
                         [](const ::testing::TestParamInfo<ClearSheetCase>& Info) {
                             return Info.param.name;
                         });

}  // namespace
}  // namespace kiv
