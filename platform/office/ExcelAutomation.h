// The stand-in for the spreadsheet application's automation interface.
// "Excel.Application" answers the members that the grid's export and import
// call (workbooks, sheets, ranges, fonts, fills, borders, comments, pictures,
// sizes) over the workbook model, reading and writing real .xlsx files;
// "Excel.Sheet" is an empty object.  The values accepted and answered follow
// the application's own: TColor order in calls, its constants for
// alignments, line styles, weights and underlines, column widths in
// character units and heights in points (at 96 dpi, Calibri 11).
#pragma once

#include "platform/core/Automation.h"

namespace kiv::office {

// Puts "Excel.Application" and "Excel.Sheet" in the registry unless a class
// of that name is there already (a test's fake stays in place).
void RegisterExcelAutomation();

// A new application object.
TAutoObjectPtr NewExcelApplication();

// Excel's constants, as the calls send and answer them.
constexpr int xlNone = -4142;
constexpr int xlLeft = -4131, xlRight = -4152, xlCenter = -4108, xlGeneral = 1, xlFill = 5, xlJustify = -4130,
              xlCenterAcrossSelection = 7, xlDistributed = -4117;
constexpr int xlTop = -4160, xlBottom = -4107;
constexpr int xlEdgeLeft = 7, xlEdgeTop = 8, xlEdgeBottom = 9, xlEdgeRight = 10;
constexpr int xlContinuous = 1, xlDash = -4115, xlDot = -4118, xlDashDot = 4, xlDashDotDot = 5,
              xlDouble = -4119, xlSlantDashDot = 13;
constexpr int xlHairline = 1, xlThin = 2, xlMedium = -4138, xlThick = 4;
constexpr int xlUnderlineStyleSingle = 2, xlUnderlineStyleDouble = -4119,
              xlUnderlineStyleSingleAccounting = 4, xlUnderlineStyleDoubleAccounting = 5;
constexpr int xlSolid = 1;

// Pixels of a column of `width` character units, and back (the nearest
// width that gives exactly those pixels).
int ColumnWidthToPixels(double width);
double PixelsToColumnWidth(int pixels);

}  // namespace kiv::office
