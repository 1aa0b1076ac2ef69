// Cell formulas on a real grid: evaluation (values, hidden and merged
// positions, "Above", quoted text, the numeric flag), the recalculation
// order, long chains, incremental against full recalculation, the dependant
// index, ResetFormula after rows and columns move, and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dataops/Fatexp.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class FormulaTest : public test::GridTest<> {
public:
    FormulaTest() : GridTest(test::GridHost::TopLevel) {}
    void shapeGrid() override {
        grid->SetRows(12);
        grid->SetCols(6);
    }

    // Sets a cell by its label ("B2").
    void set(const char16_t* label, const WideString& text) { cellAt(label)->SetText(text); }
    TCellInfo* cellAt(std::u16string_view label) {
        int col = -1, row = -1;
        ParseColRow(label, col, row);
        return grid->Cells(row - 1, col);
    }
    // The value a cell holds, as text.
    std::string value(const char16_t* label) {
        return Utf16ToUtf8(VarToStr(cellAt(label)->GetFormulaValue()));
    }
    bool numeric(const char16_t* label) { return cellAt(label)->GetIsNumber(); }
    // The formulas named in the order OnEvaluate is asked for them: a
    // formula names itself with a call such as TB(0), which gives 0.
    std::vector<std::string> trace;
    void traceCalls() {
        grid->OnEvaluate = [this](TObject*, const WideString& name, std::span<const Variant>, int, Variant& v,
                                  bool& done) {
            trace.push_back(Utf16ToUtf8(name));
            v = Variant(0);
            done = true;
        };
    }
};

// ---- Evaluation ----

struct EvalCase {
    const char* name;
    std::function<void(FormulaTest&, TCustomKivGrid&)> setUp;  // fills the cells read
    const char16_t* formula;                                   // set in F1
    const char* expected;
    bool numeric;
};

TEST_F(FormulaTest, EvaluationCases) {
    using G = TCustomKivGrid;
    using F = FormulaTest;
    const std::vector<EvalCase> cases = {
        {"a number read", [](F& t, G&) { t.set(u"A1", u"2"); }, u"=A1*3", "6", true},
        {"a negative number read", [](F& t, G&) { t.set(u"A1", u"-2"); }, u"=A1*3", "-6", true},
        {"thousands separators are dropped", [](F& t, G&) { t.set(u"A1", u"1,000"); }, u"=A1+1", "1001",
         true},
        {"a text read joins with bracketed text", [](F& t, G&) { t.set(u"A1", u"abc"); }, u"=A1&[x]", "abcx",
         false},
        {"an empty cell among numbers is 0", [](F&, G&) {}, u"=A1+1", "1", true},
        {"an empty cell among texts is empty text", [](F& t, G&) { t.set(u"A2", u"t"); }, u"=A1&A2", "t",
         false},
        {"a hidden row leaves a range",
         [](F& t, G& g) {
             auto& e = t;
             e.set(u"A1", u"1");
             e.set(u"A2", u"10");
             e.set(u"A3", u"100");
             g.SetRowVisible(1, false);
         },
         u"=SUM(A1:A3)", "101", true},
        {"hidden rows count when hidden data is included",
         [](F& t, G& g) {
             auto& e = t;
             e.set(u"A1", u"1");
             e.set(u"A2", u"10");
             g.SetRowVisible(1, false);
             g.SetIncludeHiddenData(true);
         },
         u"=SUM(A1:A2)", "11", true},
        {"a range with every row hidden is 0",
         [](F&, G& g) {
             for (int r = 0; r < 3; ++r) g.SetRowVisible(r, false);
         },
         u"=SUM(A1:A3)", "0", true},
        {"a hidden label is the empty-cell marker",
         [](F& t, G& g) {
             t.set(u"A2", u"10");
             g.SetRowVisible(1, false);
         },
         u"=A2+1", "1", true},
        {"a label beyond the sheet is the empty-cell marker", [](F&, G&) {}, u"=A99+1", "1", true},
        {"a covered cell gives nothing",
         [](F& t, G& g) {
             t.set(u"A2", u"10");
             g.MergeCells(0, 0, 1, 0);
         },
         u"=A2+1", "1", true},
        {"a range is widened over merges",
         [](F& t, G& g) {
             auto& e = t;
             e.set(u"A1", u"1");
             e.set(u"B1", u"2");
             e.set(u"C1", u"4");
             e.set(u"C2", u"8");
             g.MergeCells(0, 1, 0, 2);  // B1:C1, C1 covered
         },
         u"=SUM(A1:B2)", "11", true},  // A1:C2 with C1 covered
        {"a group header row gives nothing",
         [](F& t, G& g) {
             t.set(u"A1", u"1");
             t.set(u"A2", u"10");
             t.set(u"A3", u"100");
             g.GroupRowInfo(1)->RowType = 1;
         },
         u"=SUM(A1:A3)+A2", "101", true},
        {"Above below the title rows",
         [](F& t, G& g) {
             g.SetTitleRows(1);
             auto& e = t;
             e.set(u"F1", u"1000");  // a title row is left out
             for (const char16_t* l : {u"F2", u"F3", u"F4"}) e.set(l, u"1");
             e.set(u"F6", u"=SUM(Above)");
         },
         u"=F6", "3", true},
        {"Above in row 0 is 0", [](F&, G&) {}, u"=SUM(Above)+5", "5", true},
        {"Above in a title row starts at row 0",
         [](F& t, G& g) {
             g.SetTitleRows(2);
             auto& e = t;
             e.set(u"E1", u"7");
             e.set(u"E2", u"=SUM(Above)");
         },
         u"=E2", "7", true},
        {"spaces in a range give 0", [](F& t, G&) { t.set(u"A1", u"3"); }, u"=SUM(A1 : A3)", "0",
         false},  // the flag stays
        {"an empty call gives 0", [](F&, G&) {}, u"=PI()", "0", true},
        {"a formula read gives its value at full precision", [](F& t, G&) { t.set(u"A1", u"=1/3"); },
         u"=A1*3", "1", true},
        {"a text with an ampersand stays itself", [](F& t, G&) { t.set(u"A6", u"R&D"); }, u"=A6&\"!\"",
         "R&D!", false},
        {"a text with quotes and brackets stays itself", [](F& t, G&) { t.set(u"A1", u"say \"[hi]\", 1:2"); },
         u"=A1&\"\"", "say \"[hi]\", 1:2", false},
        {"quoted text keeps its ampersand", [](F& t, G&) { t.set(u"C5", u"dept"); }, u"=\"R&D \"&C5",
         "R&D dept", false},
        {"a label inside quotes is text", [](F& t, G&) { t.set(u"C1", u"!"); }, u"=\"(A9)\"&C1", "(A9)!",
         false},
        {"a colon inside quotes is text", [](F&, G&) {}, u"=\"at 12:30\"", "at 12:30", false},
        {"a lower-case label", [](F& t, G&) { t.set(u"B2", u"4"); }, u"=b2*b2", "16", true},
    };
    for (const EvalCase& c : cases) {
        freshGrid();
        c.setUp(*this, *grid);
        set(u"F1", c.formula);
        EXPECT_EQ(value(u"F1"), c.expected) << c.name;
        EXPECT_EQ(numeric(u"F1"), c.numeric) << c.name;
    }
}

TEST_F(FormulaTest, ACellReadingItselfIsCircular) {
    try {
        set(u"A1", u"=A1+1");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), LoadResString(SCircularReference));
    }
    EXPECT_EQ(value(u"A1"), "0");
    EXPECT_EQ(grid->GetEvaluatingCells()->GetCount(), 0);
}

TEST_F(FormulaTest, ACommaInsideANumberIsASyntaxFault) {
    EXPECT_THROW(grid->Evaluate(u"1,000+1"), Exception);
}

TEST_F(FormulaTest, OnEvaluateAnswersOnlyNamesTheEvaluatorLacks) {
    std::vector<std::string> asked;
    grid->OnEvaluate = [&](TObject*, const WideString& name, std::span<const Variant> args, int, Variant& v,
                           bool& done) {
        asked.push_back(Utf16ToUtf8(name));
        v = Variant(args.empty() ? 0.0 : args[0].AsDouble() * 10);
        done = true;
    };
    set(u"A1", u"=ABS(0-2)+FOO(3)");
    EXPECT_EQ(value(u"A1"), "32");
    EXPECT_EQ(asked, std::vector<std::string>{"FOO"});
}

TEST_F(FormulaTest, EvaluateUsesStoredValuesAndChangesNoCell) {
    set(u"A1", u"4");
    set(u"B1", u"=A1*2");
    cellAt(u"A1")->SetStoredText(u"100");  // B1 is not evaluated again
    EXPECT_EQ(VarToStr(grid->Evaluate(u"A1+B1")), u"108");
    EXPECT_EQ(value(u"B1"), "8");
}

TEST_F(FormulaTest, AFailingFormulaStaysRegisteredAndRecovers) {
    grid->BeginUpdate();
    set(u"A1", u"0");
    set(u"B1", u"=1/A1");
    grid->EndUpdate();
    EXPECT_EQ(value(u"B1"), "0");
    EXPECT_GE(grid->GetFormulaCells()->IndexOf(cellAt(u"B1")), 0);
    set(u"A1", u"2");
    EXPECT_EQ(value(u"B1"), "0.5");
}

// ---- Recalculation order ----

TEST_F(FormulaTest, AChainRecalculatesInOrder) {
    set(u"A1", u"1");
    set(u"B1", u"=A1+1+TB(0)");
    set(u"C1", u"=B1*2+TC(0)");
    traceCalls();
    set(u"A1", u"5");
    EXPECT_EQ(value(u"B1"), "6");
    EXPECT_EQ(value(u"C1"), "12");
    EXPECT_EQ(trace, (std::vector<std::string>{"TB", "TC"}));
}

TEST_F(FormulaTest, ADiamondEvaluatesTheSharedCellOnce) {
    set(u"B1", u"=A1+TB(0)");
    set(u"C1", u"=A1+B1+TC(0)");
    traceCalls();
    set(u"A1", u"3");
    // C1 is last in A1's list; it reads B1, which is evaluated first.
    EXPECT_EQ(trace, (std::vector<std::string>{"TB", "TC"}));
    EXPECT_EQ(value(u"C1"), "6");
    EXPECT_TRUE(grid->GetEvaluatedCells().empty());
    EXPECT_TRUE(grid->GetUpdatingCells().empty());
}

TEST_F(FormulaTest, AFullRecalculationVisitsEveryFormulaOnce) {
    grid->BeginUpdate();
    set(u"B1", u"=A1+TB(0)");
    set(u"C1", u"=A1+B1+TC(0)");
    set(u"D1", u"=C1+B1+TD(0)");
    grid->EndUpdate();
    traceCalls();
    grid->RefreshFormula();
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, (std::vector<std::string>{"TB", "TC", "TD"}));
}

TEST_F(FormulaTest, AutoCalculationOffLeavesUpdateFormulaAlone) {
    TKivGridOptions options = grid->GetOptions();
    options.Exclude(kgoAutoCalFormula);
    grid->SetOptions(options);
    set(u"A1", u"1");
    set(u"B1", u"=A1+1");
    cellAt(u"A1")->SetStoredText(u"7");
    grid->UpdateFormula(false);
    EXPECT_EQ(value(u"B1"), "2");
    grid->RefreshFormula();
    EXPECT_EQ(value(u"B1"), "8");
}

TEST_F(FormulaTest, AnErrorInPropagationLeavesTheGuardsClean) {
    set(u"A1", u"1");
    set(u"B1", u"=1/A1");
    set(u"C1", u"=B1+1");
    EXPECT_THROW(set(u"A1", u"0"), Exception);
    EXPECT_TRUE(grid->GetUpdatingCells().empty());
    EXPECT_EQ(grid->GetEvaluatingCells()->GetCount(), 0);
    grid->ClearRecalcNames();
    set(u"A1", u"4");
    EXPECT_EQ(value(u"C1"), "1.25");
}

// ---- Long chains ----

// 100,000 formulas, each reading the one above: neither evaluation nor
// propagation may use the machine stack per link.
TEST(FormulaChain, AHundredThousandLinksEvaluateAndRecalculate) {
    constexpr int rows = 100000;
    TKivGrid grid(nullptr);
    grid.SetCols(1);
    grid.SetRows(rows);
    grid.BeginUpdate();
    grid.Cells(0, 0)->SetText(u"1");
    for (int r = 1; r < rows; ++r) grid.Cells(r, 0)->SetText(u"=A" + IntToStr(r) + u"+1");
    grid.EndUpdate();
    EXPECT_EQ(VarToStr(grid.Cells(rows - 1, 0)->GetFormulaValue()), IntToStr(rows));
    grid.Cells(0, 0)->SetText(u"2");
    EXPECT_EQ(VarToStr(grid.Cells(rows - 1, 0)->GetFormulaValue()), IntToStr(rows + 1));
    EXPECT_EQ(VarToStr(grid.Cells(rows / 2, 0)->GetFormulaValue()), IntToStr(rows / 2 + 2));
}

// ---- Incremental against full ----

TEST_F(FormulaTest, IncrementalRecalculationEqualsAFullOne) {
    constexpr int rows = 12, cols = 6, inputs = 2;
    std::mt19937 random(23);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    grid->BeginUpdate();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < inputs; ++c) grid->Cells(r, c)->SetText(IntToStr(pick(9) + 1));
    // Each formula reads cells before it in row-major order, so no cycles.
    for (int r = 0; r < rows; ++r) {
        for (int c = inputs; c < cols; ++c) {
            const int before = r * cols + c;
            const auto label = [&] {
                const int at = pick(before);
                return GetCellLabel(at / cols, at % cols);
            };
            WideString formula;
            switch (pick(3)) {
                case 0:
                    formula = u"=" + label() + u"+" + label() + u"*2";
                    break;
                case 1:
                    formula = u"=SUM(" + GetCellLabel(pick(r + 1), 0) + u":" + GetCellLabel(r, inputs - 1) +
                              u")-" + label();
                    break;
                default:
                    formula = u"=MAX(" + label() + u"," + label() + u")+1";
                    break;
            }
            grid->Cells(r, c)->SetText(formula);
        }
    }
    grid->EndUpdate();
    const auto values = [&] {
        std::vector<WideString> out;
        for (int r = 0; r < rows; ++r)
            for (int c = inputs; c < cols; ++c) out.push_back(VarToStr(grid->Cells(r, c)->GetFormulaValue()));
        return out;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < inputs; ++c) {
            grid->Cells(r, c)->SetText(IntToStr(pick(50) - 20));
            const std::vector<WideString> incremental = values();
            grid->RefreshFormula();
            ASSERT_EQ(incremental, values()) << "after changing " << r << "," << c;
        }
    }
}

// ---- The dependant index ----

std::vector<std::string> dependantsOf(const TCustomKivGrid& grid, int row, int col) {
    std::vector<std::string> out;
    std::vector<TFormulaRef> readers;
    grid.GetFormulaRefs().Readers(row, col, readers);
    for (const TFormulaRef& ref : readers) out.push_back(Utf16ToUtf8(GetCellLabel(ref.Row, ref.Col)));
    return out;
}

TEST_F(FormulaTest, FormulasRegisterWhatTheyRead) {
    set(u"C1", u"=A1+A1+SUM(A1:B2)");
    set(u"D1", u"=A1");
    EXPECT_EQ(dependantsOf(*grid, 0, 0), (std::vector<std::string>{"C1", "D1"}));
    EXPECT_EQ(dependantsOf(*grid, 1, 1), std::vector<std::string>{"C1"});
    set(u"C1", u"5");
    EXPECT_EQ(dependantsOf(*grid, 0, 0), std::vector<std::string>{"D1"});
    EXPECT_TRUE(dependantsOf(*grid, 1, 1).empty());
}

TEST_F(FormulaTest, PurgeDropsDependantsThatNoLongerRead) {
    set(u"B1", u"=A1");
    set(u"C1", u"=A1");
    cellAt(u"C1")->SetStoredText(u"=D1");  // C1's entry under A1 is now stale
    grid->DeleteFormulaCellList(0, 1, u"=A1", false);
    EXPECT_EQ(dependantsOf(*grid, 0, 0), std::vector<std::string>{"C1"});
    grid->AddFormulaCellList(0, 1, u"=A1");
    grid->DeleteFormulaCellList(0, 1, u"=A1", true);
    EXPECT_TRUE(dependantsOf(*grid, 0, 0).empty());
}

// Past the two entries a cell's list holds in place, the list keeps its
// order through growing and removing, and every reader is recalculated.
TEST_F(FormulaTest, ManyReadersKeepTheirOrder) {
    for (const char16_t* label : {u"B1", u"C1", u"D1", u"E1", u"F1"}) set(label, u"=A1*2");
    EXPECT_EQ(dependantsOf(*grid, 0, 0), (std::vector<std::string>{"B1", "C1", "D1", "E1", "F1"}));
    set(u"D1", u"7");
    set(u"B1", u"=A2");
    EXPECT_EQ(dependantsOf(*grid, 0, 0), (std::vector<std::string>{"C1", "E1", "F1"}));
    set(u"A1", u"4");
    EXPECT_EQ(value(u"C1"), "8");
    EXPECT_EQ(value(u"E1"), "8");
    EXPECT_EQ(value(u"F1"), "8");
}

TEST_F(FormulaTest, PropagationDropsStaleEntries) {
    set(u"B1", u"=A1");
    cellAt(u"B1")->SetStoredText(u"plain");
    set(u"A1", u"3");
    EXPECT_TRUE(dependantsOf(*grid, 0, 0).empty());
}

// ---- Values on the cell, shared compiled forms ----

TEST_F(FormulaTest, AFormulaKeepsItsValueWithoutAnAttributeRecord) {
    set(u"A1", u"2");
    set(u"B1", u"=A1*3");
    set(u"C1", u"=\"n\"&A1");
    EXPECT_EQ(cellAt(u"B1")->PeekRecord(), nullptr);
    EXPECT_EQ(cellAt(u"C1")->PeekRecord(), nullptr);
    EXPECT_EQ(value(u"B1"), "6");
    EXPECT_TRUE(numeric(u"B1"));
    EXPECT_EQ(value(u"C1"), "n2");
    EXPECT_FALSE(numeric(u"C1"));
    // A record made later takes the number flag along; the value stays.
    cellAt(u"B1")->SetBackColor(clRed);
    ASSERT_NE(cellAt(u"B1")->PeekRecord(), nullptr);
    EXPECT_TRUE(numeric(u"B1"));
    EXPECT_EQ(value(u"B1"), "6");
    set(u"A1", u"4");
    EXPECT_EQ(value(u"B1"), "12");
    EXPECT_EQ(value(u"C1"), "n4");
    // A plain text clears the flag, record or not.
    set(u"B1", u"x");
    EXPECT_FALSE(numeric(u"B1"));
}

TEST_F(FormulaTest, FormulasOfOneShapeShareACompiledFormAndReadTheirOwnCells) {
    grid->BeginUpdate();
    for (int r = 1; r <= 5; ++r) {
        const WideString n = IntToStr(r);
        set(WideString(u"A").append(n).c_str(), IntToStr(r * 10));
        const WideString next = IntToStr(r + 1);
        set(WideString(u"B").append(n).c_str(),
            WideString(u"=A").append(n).append(u"+SUM(A").append(n).append(u":A").append(next).append(u")"));
        // Same shape except for the quoted text: never shared.
        set(WideString(u"C").append(n).c_str(), WideString(u"=\"q").append(n).append(u"\"&A").append(n));
    }
    grid->EndUpdate();
    EXPECT_EQ(cellAt(u"B2")->GetCompiledFormula(), cellAt(u"B4")->GetCompiledFormula());
    EXPECT_NE(cellAt(u"C2")->GetCompiledFormula(), cellAt(u"C4")->GetCompiledFormula());
    EXPECT_EQ(value(u"B1"), "40");
    EXPECT_EQ(value(u"B4"), "130");
    EXPECT_EQ(value(u"B5"), "100");
    EXPECT_EQ(value(u"C3"), "q330");
    // A written row 0 does not shift with the cell: such formulas stand alone.
    set(u"D2", u"=A0+1");
    set(u"D3", u"=A1+1");
    EXPECT_NE(cellAt(u"D2")->GetCompiledFormula(), cellAt(u"D3")->GetCompiledFormula());
    EXPECT_EQ(value(u"D3"), "11");
    set(u"A3", u"1");
    EXPECT_EQ(value(u"B2"), "41");
    EXPECT_EQ(value(u"B3"), "42");
}

TEST_F(FormulaTest, ACompiledFormGoesWhenTheTextChangesOrTheCellMoves) {
    set(u"A1", u"3");
    set(u"B2", u"=A1*2");
    TCellInfo* cell = cellAt(u"B2");
    ASSERT_NE(cell->GetCompiledFormula(), nullptr);
    cell->SetStoredText(u"=A1*5");
    EXPECT_EQ(cell->GetCompiledFormula(), nullptr);
    grid->RefreshFormula();
    EXPECT_EQ(value(u"B2"), "15");
    ASSERT_NE(cell->GetCompiledFormula(), nullptr);
    // Rows sorted under the formula keep its text ("=A1*5" names A1 wherever
    // the cell goes), so the form compiled where it stood must go.
    cell->SetRow(5);
    EXPECT_EQ(cell->GetCompiledFormula(), nullptr);
    cell->SetRow(1);
}

// Ranges register as blocks: every cell of a range finds its reader, in
// registration order among the cell's single readers.
TEST_F(FormulaTest, ARangeReaderIsFoundFromEachOfItsCells) {
    set(u"D1", u"=A2");
    set(u"E1", u"=SUM(A1:B10)");
    set(u"F1", u"=A2*2+SUM(A2:A3)");
    EXPECT_EQ(dependantsOf(*grid, 1, 0), (std::vector<std::string>{"D1", "E1", "F1"}));
    EXPECT_EQ(dependantsOf(*grid, 9, 1), std::vector<std::string>{"E1"});
    EXPECT_TRUE(dependantsOf(*grid, 10, 1).empty());
    EXPECT_TRUE(dependantsOf(*grid, 0, 2).empty());
    set(u"B10", u"7");
    EXPECT_EQ(value(u"E1"), "7");
    set(u"E1", u"=A12");
    EXPECT_EQ(dependantsOf(*grid, 9, 1), std::vector<std::string>{});
    EXPECT_EQ(dependantsOf(*grid, 1, 0), (std::vector<std::string>{"D1", "F1"}));
    // A reader that stops being a formula behind the index's back is dropped
    // the next time the cell changes.
    cellAt(u"F1")->SetStoredText(u"plain");
    set(u"A3", u"1");
    EXPECT_TRUE(dependantsOf(*grid, 2, 0).empty());
}

TEST_F(FormulaTest, HostileFormulasGiveAValueOrAnError) {
    const std::u16string hostile[] = {
        u"=\"",
        u"=SUM(A1:XFD2147483647)",
        u"=SUM(A99999999999999:B1)",
        u"=SUM(ZZZZZZZZZZZZZZ1:A1)",
        u"=ZZZZZZZZZZZZZZZZZZ99999999999999999",
        u"=(Above:Above)",
        u"=" + std::u16string(3000, u'(') + u"A1" + std::u16string(3000, u')'),
        u"=" + std::u16string(2000, u':'),
        u"=A1:\"",
        u"=\uFFFF",
    };
    for (const std::u16string& text : hostile) {
        try {
            set(u"B2", text);
        } catch (const Exception&) {
        }
        set(u"B2", u"");
    }
    EXPECT_EQ(grid->GetEvaluatingCells()->GetCount(), 0);
}

// ---- Rows and columns moved ----

struct MoveCase {
    const char* name;
    const char16_t* at;  // where the formula is set
    const char16_t* formula;
    std::function<void(TCustomKivGrid&)> change;
    const char16_t* expected;  // the formula afterwards, wherever it moved
};

TEST_F(FormulaTest, ReferencesFollowRowsAndColumns) {
    const std::vector<MoveCase> cases = {
        {"a range loses a middle row", u"C5", u"=SUM(A1:A4)", [](auto& g) { g.DeleteRow(1); },
         u"=SUM(A1:A3)"},
        {"rows inserted above a label", u"C9", u"=A3+A1", [](auto& g) { g.InsertRow(1, 2, false); },
         u"=A5+A1"},
        {"a range loses its first rows", u"C9", u"=SUM(A2:A4)", [](auto& g) { g.DeleteRow(1); },
         u"=SUM(A2:A3)"},
        {"a range loses its last row", u"C9", u"=SUM(A2:A4)", [](auto& g) { g.DeleteRow(3); },
         u"=SUM(A2:A3)"},
        {"a range loses every row", u"C9", u"=SUM(A2:A2)+1", [](auto& g) { g.DeleteRow(1); },
         u"=SUM(#REF!)+1"},
        {"a deleted single reference", u"B3", u"=A1+1", [](auto& g) { g.DeleteRow(0); }, u"=#REF!+1"},
        {"labels found after trimming", u"C9", u"= A9 * 2", [](auto& g) { g.InsertRow(0, 1, false); },
         u"= A10 * 2"},
        {"quoted text is never rewritten", u"C9", u"=\"A1\"&A1", [](auto& g) { g.InsertRow(0, 1, false); },
         u"=\"A1\"&A2"},
        {"a lower-case label comes out upper-case", u"C9", u"=a1+1",
         [](auto& g) { g.InsertRow(0, 1, false); }, u"=A2+1"},
        {"a column deleted", u"F1", u"=C1+A1", [](auto& g) { g.DeleteCol(1); }, u"=B1+A1"},
        {"a deleted column reference", u"F1", u"=B1+A1", [](auto& g) { g.DeleteCol(1); }, u"=#REF!+A1"},
        {"columns inserted", u"F1", u"=SUM(A1:C1)", [](auto& g) { g.InsertCol(1, 1); }, u"=SUM(A1:D1)"},
    };
    for (const MoveCase& c : cases) {
        freshGrid();
        set(c.at, c.formula);
        c.change(*grid);
        ASSERT_EQ(grid->GetFormulaCells()->GetCount(), 1) << c.name;
        const auto* cell = static_cast<const TCellInfo*>(grid->GetFormulaCells()->Get(0));
        EXPECT_EQ(Utf16ToUtf8(cell->GetText()), Utf16ToUtf8(c.expected)) << c.name;
    }
}

TEST_F(FormulaTest, ClampingMovesReferencesAboveTheFooter) {
    set(u"B1", u"=A20+A3");
    grid->ResetFormula(0, 1, 1, true, false);
    EXPECT_EQ(Utf16ToUtf8(cellAt(u"B1")->GetText()), "=A12+A3");
}

TEST_F(FormulaTest, ADeletedRowRecalculatesWhatReadIt) {
    for (int r = 0; r < 4; ++r) grid->Cells(r, 0)->SetText(IntToStr(r + 1));
    set(u"C6", u"=SUM(A1:A4)");
    EXPECT_EQ(value(u"C6"), "10");
    grid->DeleteRow(1);
    EXPECT_EQ(value(u"C5"), "8");
    // The dependant index follows the rows that moved.
    set(u"A3", u"10");
    EXPECT_EQ(value(u"C5"), "14");
}

// After any insertion or deletion of rows or columns every formula shows the
// value of its rewritten text: the sheet's texts, typed afresh into a new
// grid, give every formula the value the changed grid shows.  A formula that
// reads the cell to its right lands on that cell's old label when a column
// goes in before it, so a recalculation before the rewrite would find it
// circular and drop it, rewrite and all.
TEST_F(FormulaTest, EveryFormulaShowsTheValueOfItsRewrittenText) {
    struct Case {
        const char* name;
        std::function<void(TCustomKivGrid&)> change;
        std::vector<std::pair<std::u16string, std::u16string>> texts;  // label after the change, its text
    };
    const Case cases[] = {
        {"a column inserted at B",
         [](auto& g) { g.InsertCol(1, 1); },
         {{u"E1", u"=A1+C1"}, {u"F1", u"=LEN(D1)"}, {u"G3", u"=H3+1"}}},
        {"two columns inserted at A", [](auto& g) { g.InsertCol(0, 2); }, {{u"F1", u"=C1+D1"}}},
        {"a column inserted between the formulas",
         [](auto& g) { g.InsertCol(4, 1); },
         {{u"F1", u"=LEN(C1)"}, {u"G3", u"=H3+1"}}},
        {"a column deleted", [](auto& g) { g.DeleteCol(0); }, {{u"C1", u"=#REF!+A1"}}},
        {"two rows inserted inside the ranges",
         [](auto& g) { g.InsertRow(3, 2, false); },
         {{u"E2", u"=AVG(A3:A9)"}}},
        {"a row inserted at the top", [](auto& g) { g.InsertRow(0, 1, false); }, {{u"E3", u"=AVG(A4:A8)"}}},
        {"a row deleted inside the ranges", [](auto& g) { g.DeleteRow(3); }, {{u"E2", u"=AVG(A3:A6)"}}},
        {"the first row deleted", [](auto& g) { g.DeleteRow(0); }, {{u"E1", u"=AVG(A2:A6)"}}},
    };
    // Numbers in A and B, texts in C; arithmetic, ranges and text functions
    // in D to F and below the data.
    const std::vector<std::pair<std::u16string, std::u16string>> sheet = {
        {u"A1", u"10"},
        {u"B1", u"4"},
        {u"C1", u"alpha"},
        {u"A2", u"3"},
        {u"B2", u"6"},
        {u"C2", u"Beta"},
        {u"A3", u"2"},
        {u"B3", u"8"},
        {u"C3", u"gamma"},
        {u"A4", u"7"},
        {u"B4", u"5"},
        {u"C4", u"12"},
        {u"A5", u"9"},
        {u"B5", u"1"},
        {u"A6", u"4"},
        {u"B6", u"2"},
        {u"C6", u"delta"},
        {u"A7", u"6"},
        {u"G3", u"5"},
        {u"D1", u"=A1+B1"},
        {u"E1", u"=LEN(C1)"},
        {u"F1", u"=A1*B2-A3/B4"},
        {u"D2", u"=SUM(A1:B6)"},
        {u"E2", u"=AVG(A3:A7)"},
        {u"F2", u"=MAX(A1:A6)-MIN(B1:B6)"},
        {u"D3", u"=LEFT(C3,2)&UPPER(C1)"},
        {u"E3", u"=MID(C2,2,2)&RIGHT(C6,3)"},
        {u"F3", u"=G3+1"},
        {u"D4", u"=VALUE(C4)*A4"},
        {u"E4", u"=CONCATENATE(C1,C3)"},
        {u"F4", u"=ROUND(A5/B4)+A1^2"},
        {u"A9", u"=SUM(A1:A7)/A2"},
        {u"B9", u"=LEN(C1)+LEN(C2)+B3"},
        {u"C9", u"=AVG(B1:B6)*2"},
        {u"D9", u"=D1+D2"},
        {u"E9", u"=MIN(A1:B3)+MAX(A4:B6)"},
        {u"F9", u"=LOWER(C2)&C3"},
    };
    const auto shown = [](const TCellInfo* Cell) { return Utf16ToUtf8(VarToStr(Cell->GetFormulaValue())); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshGrid();
        grid->SetCols(9);
        for (const auto& [label, text] : sheet) set(label.c_str(), text);
        c.change(*grid);

        for (const auto& [label, text] : c.texts)
            EXPECT_EQ(Utf16ToUtf8(cellAt(label)->GetText()), Utf16ToUtf8(text));
        // Every formula on the sheet is still a formula of the grid's.
        int formulas = 0;
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int col = 0; col < grid->GetCols(); ++col)
                if (const TCellInfo* cell = grid->PeekCell(r, col); cell && IsFormulaText(cell->GetText()))
                    ++formulas;
        EXPECT_EQ(grid->GetFormulaCells()->GetCount(), formulas);

        // The same texts in a new grid, calculated from scratch.
        TKivGrid fresh(nullptr);
        fresh.SetParentWindow(TopLevel(0, 0, 400, 300));
        fresh.SetRows(grid->GetRows());
        fresh.SetCols(grid->GetCols());
        fresh.BeginUpdate();
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int col = 0; col < grid->GetCols(); ++col)
                if (const TCellInfo* cell = grid->PeekCell(r, col); cell && !cell->GetText().empty())
                    fresh.Cells(r, col)->SetText(cell->GetText());
        fresh.EndUpdate();
        fresh.RefreshFormula();
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int col = 0; col < grid->GetCols(); ++col) {
                const TCellInfo* cell = grid->PeekCell(r, col);
                if (!cell || !IsFormulaText(cell->GetText())) continue;
                EXPECT_EQ(shown(cell), shown(fresh.PeekCell(r, col)))
                    << Utf16ToUtf8(GetCellLabel(r, col)) << " " << Utf16ToUtf8(cell->GetText());
            }
    }
}

// The issue's own sheet: a column inserted at B moves the formulas, which
// then read the cells they read before.
TEST_F(FormulaTest, AColumnInsertedBeforeTheReadCellsKeepsTheValues) {
    set(u"A1", u"10");
    set(u"B1", u"4");
    set(u"C1", u"alpha");
    set(u"D1", u"=A1+B1");
    set(u"E1", u"=LEN(C1)");
    grid->InsertCol(1, 1);
    EXPECT_EQ(Utf16ToUtf8(cellAt(u"E1")->GetText()), "=A1+C1");
    EXPECT_EQ(value(u"E1"), "14");
    EXPECT_EQ(Utf16ToUtf8(cellAt(u"F1")->GetText()), "=LEN(D1)");
    EXPECT_EQ(value(u"F1"), "5");
}

// Inserting a column evaluates each formula once, after its references are
// rewritten: nothing reads the moved cells through the old texts first.
TEST_F(FormulaTest, AnInsertedColumnEvaluatesEachFormulaOnceWithItsNewText) {
    set(u"A1", u"10");
    set(u"B1", u"4");
    set(u"D1", u"=A1+B1+TD(0)");
    set(u"E1", u"=D1*2+TE(0)");
    traceCalls();
    grid->InsertCol(1, 1);
    std::sort(trace.begin(), trace.end());
    EXPECT_EQ(trace, (std::vector<std::string>{"TD", "TE"}));
    EXPECT_EQ(value(u"E1"), "14");
    EXPECT_EQ(value(u"F1"), "28");
}

// ---- A formula typed into the editor ----

class TypedFormulaTest : public test::GridTest<> {
public:
    TypedFormulaTest() : GridTest(test::GridHost::Form, 600, 400) {}
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(8);
        grid->SetCols(4);
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    }
    // A cell's pixels as the grid's window holds them now.
    std::vector<TColor> cellPixels(int Row, int Col) {
        const TRect r = grid->GetCellRect(Row, Col);
        TCanvas canvas(GetBackingSurface(grid->GetHandle()));
        std::vector<TColor> out;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) out.push_back(canvas.GetPixel(x, y));
        return out;
    }
};

// B2 typed as =B4 where B4 sums B1:B3: both cells of the chain fall to 0
// and show it at once, as a full repaint would show them.
TEST_F(TypedFormulaTest, ACircularReferenceRepaintsTheCellsOfItsChain) {
    grid->Cells(0, 1)->SetText(u"1250.5");
    grid->Cells(1, 1)->SetText(u"2000");
    grid->Cells(2, 1)->SetText(u"3000.25");
    grid->Cells(3, 1)->SetText(u"=SUM(B1:B3)");
    ASSERT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(3, 1)->GetFormulaValue())), "6250.75");
    grid->SetFocus();
    grid->SetFocusCell(1, 1);
    TestInput::Pump();
    const std::vector<TColor> staleTotal = cellPixels(3, 1);
    TestInput::TypeText(u"=B4");
    ASSERT_TRUE(grid->GetEditorMode());
    // The loop that handled the key reports the error and goes on.
    {
        test::ReportedErrors reported;
        TestInput::KeyPress(VK_RETURN);
        EXPECT_EQ(reported.Texts(), std::vector<std::string>{Utf16ToUtf8(LoadResString(SCircularReference))});
    }
    TestInput::Pump();
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(1, 1)->GetFormulaValue())), "0");
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(3, 1)->GetFormulaValue())), "0");
    const std::vector<TColor> typed = cellPixels(1, 1), total = cellPixels(3, 1);
    grid->Invalidate();
    TestInput::Pump();
    EXPECT_FALSE(cellPixels(3, 1) == staleTotal) << "the total's look changes";
    EXPECT_TRUE(total == cellPixels(3, 1)) << "the total shows its 0";
    EXPECT_TRUE(typed == cellPixels(1, 1)) << "the typed cell shows its 0";
}

// ---- Names ----

TEST_F(FormulaTest, CellsAndColumnsAreFoundByName) {
    TCellInfo* cell = cellAt(u"B2");
    cell->SetName(u"Total");
    EXPECT_EQ(grid->CellByName(u"TOTAL"), cell);
    EXPECT_EQ(grid->CellByName(u"total"), cell);
    EXPECT_EQ(grid->CellByName(u"none"), nullptr);
    grid->GetColumns(2)->SetName(u"价格");
    EXPECT_EQ(grid->ColumnByName(u"价格"), grid->GetColumns(2));
    EXPECT_EQ(grid->ColumnByName(u"other"), nullptr);
}

// Esc in the editor of a formula cell: the formula and its value come back
// as they were, nothing is recalculated (a failing formula raises nothing)
// and the end-of-edit events stay silent; Enter on the same text still
// recalculates.
TEST_F(TypedFormulaTest, EscRecalculatesNothingAndFiresNoEndEvents) {
    // B1..B3 numbers, B4 their sum; B6 reads B7, which reads B6 back.
    grid->Cells(0, 1)->SetText(u"1250.5");
    grid->Cells(1, 1)->SetText(u"2000");
    grid->Cells(2, 1)->SetText(u"3000.25");
    grid->Cells(3, 1)->SetText(u"=SUM(B1:B3)");
    try {
        grid->Cells(5, 1)->SetText(u"=B7+1");
        grid->Cells(6, 1)->SetText(u"=B6+1");
    } catch (const Exception&) {
        // The loop is refused as it is set up; the texts stay.
    }
    ASSERT_EQ(Utf16ToUtf8(grid->Cells(6, 1)->GetText()), "=B6+1");
    int updates = 0, afterEdits = 0;
    grid->OnUpdateData = [&](TObject*, int, int) { ++updates; };
    grid->OnAfterEdit = [&](TObject*, int, int) { ++afterEdits; };

    struct Case {
        const char* name;
        int row;
        const char16_t* typed;  // typed into the open editor before Esc
    };
    const Case cases[] = {
        {"a sum, opened and closed", 3, u""},
        {"a sum, typed into and closed", 3, u"+7"},
        {"a circular formula", 6, u""},
        {"a circular formula, typed into", 6, u"+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Utf16ToUtf8(grid->Cells(c.row, 1)->GetText());
        const std::string value = Utf16ToUtf8(VarToStr(grid->Cells(c.row, 1)->GetFormulaValue()));
        grid->SetFocus();
        grid->SetFocusCell(c.row, 1);
        TestInput::Pump();
        const std::vector<TColor> before = cellPixels(c.row, 1);
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
        TestInput::TypeText(c.typed);
        {
            // No error is raised, so the loop reports none.
            test::ReportedErrors reported;
            TestInput::KeyPress(VK_ESCAPE);
            TestInput::Pump();
            EXPECT_TRUE(reported.Texts().empty());
        }
        EXPECT_FALSE(grid->GetEditorMode());
        EXPECT_EQ(Utf16ToUtf8(grid->Cells(c.row, 1)->GetText()), text);
        EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(c.row, 1)->GetFormulaValue())), value);
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(afterEdits, 0);
        EXPECT_TRUE(cellPixels(c.row, 1) == before) << "the cell looks as it did";
    }
    EXPECT_EQ(Utf16ToUtf8(VarToStr(grid->Cells(3, 1)->GetFormulaValue())), "6250.75");

    // Enter on the unchanged sum is a commit: it recalculates and says so.
    grid->SetFocusCell(3, 1);
    TestInput::Pump();
    TestInput::KeyPress(VK_F2);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(afterEdits, 1);
    // And on the circular one it raises its error again.
    grid->SetFocusCell(6, 1);
    TestInput::Pump();
    TestInput::KeyPress(VK_F2);
    test::ReportedErrors reported;
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(reported.Texts(), std::vector<std::string>{Utf16ToUtf8(LoadResString(SCircularReference))});
}


}  // namespace
}  // namespace kiv
