// FormulaScanner: cuts the body of a cell formula (its text after the "=")
// into the pieces that name cells, for evaluation, for the bookkeeping of
// which formula reads which cell, and for rewriting references when rows or
// columns move.  No grid is involved: positions are plain numbers.
//
//   ScanFormula    quoted text first (never cut, trimmed or searched), then
//                  "Above", then ranges (the text between the nearest "(",
//                  ")" or "," around a ":"), then single labels (trimmed
//                  pieces between delimiters)
//   CompileFormula the scan plus an evaluator program whose slots stand for
//                  the pieces, in text order
//
// The delimiters are those of IncFormulaRow: "!%&()*+,-/^" (":" too where
// ranges are rewritten part by part), and every character above U+00FF,
// which the ANSI form of a formula reads as "*".
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataops/Fatexp.h"
#include "platform/core/Types.h"

namespace kiv {

// A character that separates the tokens of a formula; Colon adds ":".
bool IsFormulaDelimiter(WideChar c, bool Colon);

// A cell label inside a formula body: where it stands (trimmed) and the
// 0-based position it names.  Row is -1 for a written row 0.
struct TFormulaLabel {
    std::size_t Start = 0;
    std::size_t Length = 0;
    int Row = 0;
    int Col = 0;
};

enum class TFormulaPieceKind { Quoted, Label, Range, Above };

struct TFormulaPiece {
    TFormulaPieceKind Kind = TFormulaPieceKind::Label;
    std::size_t Start = 0;   // in the body
    std::size_t Length = 0;  // Quoted: with its quotes; Range: the whole range text
    int Row = 0;             // Label
    int Col = 0;
    int Top = 0;  // Range: the block its parts span
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
    int FirstPart = 0;  // Range: its labels in TFormulaScan::Parts
    int PartCount = 0;
    // Range and Above: the only argument between "(" and ")".
    bool Alone = false;
    // Above: stands alone between "(", ")" or ",", so it can become a range.
    bool Bounded = false;
};

struct TFormulaScan {
    std::vector<TFormulaPiece> Pieces;  // in text order
    std::vector<TFormulaLabel> Parts;   // the labels of the ranges, in text order
    // A range that cannot be read (no delimiter on a side, a character other
    // than letters, digits and ":", a part that is no label): the formula is
    // 0 and reads no cell.
    bool Malformed = false;
    // "(" and ")" with nothing but spaces between them, outside quoted text:
    // the formula is 0.
    bool EmptyCall = false;
};

TFormulaScan ScanFormula(std::u16string_view Body);

// The text quoted by a Quoted piece: without its quotes (an unclosed quote
// runs to the end of the body).
std::u16string_view QuotedText(std::u16string_view Body, const TFormulaPiece& Piece);

// Programs by their text with slot marks, so formulas that differ only in
// the cells they read ("=A1+B1", "=A2+B2") share one program.  Bounded: a
// full cache starts again (the formulas keep their programs).
class TFormulaProgramCache {
public:
    static constexpr std::size_t MaxPrograms = 4096;
    std::shared_ptr<const TExpProgram> Get(const WideString& Text, VIziDiderazizi* Evaluator);

private:
    std::unordered_map<WideString, std::shared_ptr<const TExpProgram>> FPrograms;
};

// A formula body compiled once: its scan and the program that calculates it
// with one slot per piece.  Outside quoted text "&" joins texts ("+") and
// "%" divides by 100.
struct TCompiledFormula {
    WideString Body;
    TFormulaScan Scan;
    // Null when the scan is malformed or an empty call.
    std::shared_ptr<const TExpProgram> Program;
    bool HasQuoted = false;
};

// Programs come from Cache when one is given.
std::unique_ptr<TCompiledFormula> CompileFormula(std::u16string_view Body, VIziDiderazizi* Evaluator,
                                                 TFormulaProgramCache* Cache = nullptr);

}  // namespace kiv
