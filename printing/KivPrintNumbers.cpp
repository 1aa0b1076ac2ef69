// TKivPrint: the display form of numbers, dates and passwords on paper.
// The value-type rule is the screen's (grid/CellTextLayout.h); paper differs
// only in keeping a vtNegInt text as typed, and reads its digits, separators
// and trim switch through the print queries with the drawing record.
#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "printing/KivPrint.h"

namespace kiv {

void TKivPrint::AddThousandSept(TCellInfo* Cell, WideString& Text) {
    if (!Cell || Text.empty()) return;
    const TValueType type = Cell->GetValueType();
    if (type == vtChineseCurrency) return;
    const int row = Cell->GetRow(), col = Cell->GetCol();
    ApplyValueDisplayRule(
        {type, CellDigits(row, col, &FDrawRecord), CellThousandSeparators(row, col, &FDrawRecord),
         CellTrimZero(row, col, &FDrawRecord), true},
        Text);
}

// The money words read a text that is no number as 0 here too: a strict
// conversion would abort the whole print job over one cell.
void TKivPrint::AddEmptyCellThousandSept(int Row, int Col, TKivColumn* Column, WideString& Text) {
    if (!Column || Text.empty()) return;
    const TValueType type = Column->GetValueType();
    if (type == vtChineseCurrency) return;
    ApplyValueDisplayRule(
        {type, CellDigits(Row, Col, &FDrawRecord), CellThousandSeparators(Row, Col, &FDrawRecord),
         CellTrimZero(Row, Col, &FDrawRecord), true},
        Text);
}

void TKivPrint::AddPassWord(TCellInfo* Cell, WideString& Text) {
    if (Cell && Cell->GetPasswordChar() != 0) linkedGrid().AddPassWord(Cell->GetPasswordChar(), Text);
}

void TKivPrint::AddEmptyCellPassWord(TKivColumn* Column, WideString& Text) {
    if (Column && Column->GetPasswordChar() != 0) linkedGrid().AddPassWord(Column->GetPasswordChar(), Text);
}

}  // namespace kiv
