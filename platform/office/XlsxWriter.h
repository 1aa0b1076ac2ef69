// Saving a workbook model as an .xlsx file through libxlsxwriter.
#pragma once

#include "platform/office/Workbook.h"

namespace kiv::office {

// Writes every sheet's cells, styles (one file format per distinct style),
// merges, sizes, comments and pictures.  Formulas are stored without a
// cached result and the file asks for recalculation on load.  The file is
// always in the 1900 date system: a 1904 workbook's date-formatted numbers
// are moved so that they show the same dates.  The file is
// replaced by rename: on failure the old file stays and EFCreateError or
// EWriteError is raised.
void SaveWorkbookXlsx(const TXlWorkbook& book, const WideString& fileName);

}  // namespace kiv::office
