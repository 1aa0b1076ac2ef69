// Reading an .xlsx workbook into the model, through minizip and expat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/office/Workbook.h"

namespace kiv::office {

// Fills `book` from the file, decided by content: a zip package is read as
// an Office Open XML workbook; a legacy binary workbook (a compound file,
// D0 CF 11 E0) and anything else are refused with EReadError, and so is a
// damaged package.  On failure `book` stays as it was.
//
// Kept: sheets and their names, the active sheet, the 1904 date system, cell
// values (shared and inline strings, numbers, booleans, errors), formulas
// (shared formulas expanded into each cell), styles (number formats, fonts,
// solid fills, alignment, wrap, shrink, borders; theme and indexed colours
// with tint resolved to ARGB), merges, column widths, row heights, comments
// and pictures (PNG, JPEG, BMP, GIF).  Other parts (charts, defined names,
// conditional formats, macros) are not kept.  Texts and comments come back
// with the characters the file escapes as _xHHHH_ (SaveWorkbookXlsx writes
// them so).
//
// A package is refused when it asks for more than a real workbook does:
// more than kMaxWorkbookRecords cells and other records (row sizes, column
// runs, merges, styles, shared strings, comments, relationships, pictures),
// more than kMaxWorkbookSheets sheets, or more than kMaxWorkbookContentBytes
// of texts (as UTF-16, a shared string or a shared formula once for every
// cell that uses it) and pictures.  Small XML cannot expand into more.
void LoadWorkbookXlsx(const WideString& fileName, TXlWorkbook& book);

constexpr std::size_t kMaxWorkbookRecords = 2'000'000;
constexpr std::size_t kMaxWorkbookSheets = 4096;
constexpr std::size_t kMaxWorkbookContentBytes = std::size_t(128) << 20;

// True when the bytes start like a legacy binary workbook (a compound file).
bool IsLegacyWorkbookSignature(const std::uint8_t* data, std::size_t size);

// Moves a formula's relative A1 references by (rows, cols), as a formula
// copied from one cell to another; anchored ($) parts stay.  References
// moved off the sheet become "#REF!".  Strings and quoted names are kept.
WideString ShiftFormulaReferences(std::u16string_view formula, int rows, int cols);

}  // namespace kiv::office
