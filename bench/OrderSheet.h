// The order sheet of the grid-file benchmarks: N records of 8 columns (a
// number, a Chinese text, a Latin text, a date, an amount, a quantity, =E*F
// in every record, a tag) under a row of column titles, and a total row of
// three SUMs.
#pragma once

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv::bench {

// Row 1 holds the column titles, rows 2 .. N + 1 the records and row N + 2
// the totals of the amount, quantity and line-total columns.
inline void buildOrderSheet(TCustomKivGrid& grid, int records) {
    grid.SetCols(8);
    grid.SetRows(records + 2);
    grid.BeginUpdate();
    const char16_t* titles[] = {u"No", u"名称", u"Name", u"Date", u"Price", u"Qty", u"Total", u"Tag"};
    for (int col = 0; col < 8; ++col) grid.Cells(0, col)->SetText(titles[col]);
    for (int i = 1; i <= records; ++i) {
        const WideString r = IntToStr(i + 1);
        grid.Cells(i, 0)->SetText(IntToStr(i));
        grid.Cells(i, 1)->SetText(u"商品" + IntToStr(i % 97));
        grid.Cells(i, 2)->SetText(u"Item " + IntToStr(i % 89));
        grid.Cells(i, 3)->SetText(u"2024-" + IntToStr(i % 12 + 10) + u"-" + IntToStr(i % 18 + 10));
        grid.Cells(i, 4)->SetText(IntToStr(i % 50 + 1) + u".25");
        grid.Cells(i, 5)->SetText(IntToStr(i % 7 + 1));
        grid.Cells(i, 6)->SetText(u"=E" + r + u"*F" + r);
        grid.Cells(i, 7)->SetText(i % 3 == 0 ? u"A" : u"B");
    }
    const WideString last = IntToStr(records + 1);
    grid.Cells(records + 1, 3)->SetText(u"Total");
    grid.Cells(records + 1, 4)->SetText(u"=SUM(E2:E" + last + u")");
    grid.Cells(records + 1, 5)->SetText(u"=SUM(F2:F" + last + u")");
    grid.Cells(records + 1, 6)->SetText(u"=SUM(G2:G" + last + u")");
    grid.EndUpdate();
}

// The line total of all records, as the SUM in column G must show it.
inline double orderSheetTotal(int records) {
    double total = 0;
    for (int i = 1; i <= records; ++i) total += (i % 50 + 1.25) * (i % 7 + 1);
    return total;
}

}  // namespace kiv::bench
