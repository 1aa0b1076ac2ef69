// The sales sheet of the clipboard benchmarks: N records x 8 columns (a
// number, a Chinese text, a Latin text, a date, an amount, a quantity,
// "=E{r}*F{r}" and a tag) and a total row of three SUMs, made in a grid, and
// the check that a grid holds it whole with the right totals.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/windows/Forms.h"

namespace kiv::bench {

// Every record fills all eight columns, and recordTexts returns them in this order.
inline constexpr int kSalesCols = 8;
inline const char16_t* const kRegions[] = {u"华北地区", u"华东沿海", u"华南分部", u"西南山区", u"东北老区"};
inline const char16_t* const kNames[] = {u"Harbour supplies", u"Northwind", u"Cedar & Sons",
                                         u"Delta trading"};
inline const char16_t* const kTags[] = {u"paid", u"open", u"late"};

inline WideString dateText(int Record) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "2026-%02d-%02d", Record % 12 + 1, Record % 28 + 1);
    return Utf8ToUtf16(buffer);
}
// Amounts run from 1.00 to 1000.99, kept in cents so totals compare as integers. The long long
// product keeps large record numbers from overflowing. Example: record 1 gives 7919 + 100 = 8019
// cents, shown as "80.19".
inline int amountCents(int Record) { return static_cast<int>((Record * 7919LL) % 100000) + 100; }
inline int quantity(int Record) { return Record % 9 + 1; }
inline WideString amountText(int Record) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%02d", amountCents(Record) / 100, amountCents(Record) % 100);
    return Utf8ToUtf16(buffer);
}

// The texts of one record (grid row Record), formula included.
inline std::vector<WideString> recordTexts(int Record) {
    // Grid rows start at 0 but formula labels start at 1, so grid row 0 is sheet row "1". Record 0
    // therefore gets "=E1*F1".
    const WideString r = IntToStr(Record + 1);
    return {IntToStr(100000 + Record), kRegions[Record % 5],       kNames[Record % 4],    dateText(Record),
            amountText(Record),        IntToStr(quantity(Record)), u"=E" + r + u"*F" + r, kTags[Record % 3]};
}

// There is no title row: records fill grid rows 0 .. Records - 1 and the totals go in row Records.
// Columns E, F and G get float, integer and float value types so their formulas and SUMs compute
// numbers.
inline std::unique_ptr<TKivGrid> salesSheet(TForm& Form, int Records) {
    auto grid = std::make_unique<TKivGrid>(&Form);
    grid->SetParent(&Form);
    grid->SetCols(kSalesCols);
    grid->SetRows(Records + 1);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    grid->GetColumns(4)->SetValueType(vtFloat);
    grid->GetColumns(5)->SetValueType(vtInteger);
    grid->GetColumns(6)->SetValueType(vtFloat);
    // All cells are set inside one update batch, which EndUpdate closes.
    grid->BeginUpdate();
    for (int r = 0; r < Records; ++r) {
        const std::vector<WideString> texts = recordTexts(r);
        for (int c = 0; c < kSalesCols; ++c) grid->Cells(r, c)->SetText(texts[static_cast<std::size_t>(c)]);
    }
    // This is the label of the last record row. With 3 records, row 3 gets "=SUM(E1:E3)".
    const WideString last = IntToStr(Records);
    for (const char16_t* column : {u"E", u"F", u"G"})
        grid->Cells(Records, 4 + (column[0] - u'E'))
            ->SetText(u"=SUM(" + WideString(column) + u"1:" + WideString(column) + last + u")");
    grid->EndUpdate();
    return grid;
}

// The sheet holds its records and the right totals.
inline bool salesSheetRight(const TCustomKivGrid& Grid, int Records) {
    // Each total is kept in hundredths, so the SUM cells can be checked exactly after rounding.
    long long amountSum = 0, quantitySum = 0, productCents = 0;
    for (int r = 0; r < Records; ++r) {
        const std::vector<WideString> texts = recordTexts(r);
        for (int c = 0; c < kSalesCols; ++c) {
            const TCellInfo* cell = Grid.PeekCell(r, c);
            if (!cell || cell->GetText() != texts[static_cast<std::size_t>(c)]) {
                std::fprintf(stderr, "sales sheet: cell %d,%d differs: %s / %s\n", r, c,
                             cell ? Utf16ToUtf8(cell->GetText()).c_str() : "none",
                             Utf16ToUtf8(texts[std::size_t(c)]).c_str());
                return false;
            }
        }
        amountSum += amountCents(r);
        quantitySum += quantity(r);
        productCents += static_cast<long long>(amountCents(r)) * quantity(r);
    }
    // The quantities are whole numbers, so their sum is scaled by 100 to match value * 100 below.
    const long long expected[] = {amountSum, quantitySum * 100, productCents};
    for (int c = 4; c <= 6; ++c) {
        const TCellInfo* cell = Grid.PeekCell(Records, c);
        // A missing or unreadable total becomes -1, which rounds to -100 and so never equals a sum
        // that is not negative.
        const double value = cell ? StrToFloatDef(VarToStr(cell->GetFormulaValue()), -1) : -1;
        if (std::llround(value * 100) != expected[c - 4]) {
            std::fprintf(stderr, "sales sheet: total in column %d is %.2f\n", c, value);
            return false;
        }
    }
    return true;
}

// Everything is selected, the total row included.
inline void selectAll(TKivGrid& Grid) { Grid.SelectCells(0, 0, Grid.GetRows() - 1, Grid.GetCols() - 1); }

}  // namespace kiv::bench
