// Enumerations of the cell and column model shared by the model's utilities
// and, later, the cells, columns and editors.
#pragma once

namespace kiv {

// How a cell's text is read, filtered while typed, and shown.
enum TValueType {
    vtString,
    vtWord,
    vtInteger,
    vtFloat,
    vtNegInt,
    vtPosFloat,
    vtNegFloat,
    vtCurrency,
    vtPercent,
    vtChineseCurrency,
    vtChineseLongCurr,
    vtChineseShortCurr,
    vtChineseDate,
};

}  // namespace kiv
