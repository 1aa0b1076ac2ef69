// FormulaScanner: cuts the body of a cell formula (its text after the "=")
// into the pieces that name cells, for evaluation, for the bookkeeping of
// which formula reads which cell, and for rewriting references when rows or
// columns move.  No grid is involved: positions are plain numbers.
//
//   ScanFormula    quoted text first (never cut, trimmed or searched), then
//                  "Above", then ranges (the text between the nearest "(",
//                  ")" or "," around a ":"), then single labels (trimmed
//                  pieces between delimiters; one followed by "(" is a
//                  function's name, as in LOG10(A9), not a cell)
//   CompileFormula the scan plus an evaluator program whose slots stand for
//                  the pieces, in text order
//
// The delimiters are those of IncFormulaRow: "!%&()*+,-/^" (":" too where
// ranges are rewritten part by part), and every character above U+00FF,
// which the ANSI form of a formula reads as "*".
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Positions inside a body are 32-bit: a longer body is refused by the
// scanner (it names no cell and compiles to nothing).
struct TFormulaPiece {
    TFormulaPieceKind Kind = TFormulaPieceKind::Label;
    // Range and Above: the only argument between "(" and ")".
    bool Alone = false;
    // Above: stands alone between "(", ")" or ",", so it can become a range.
    bool Bounded = false;
    std::uint32_t Start = 0;   // in the body
    std::uint32_t Length = 0;  // Quoted: with its quotes; Range: the whole range text
    int Row = 0;               // Label
    int Col = 0;
    int Top = 0;  // Range: the block its parts span
    int Left = 0;
    int Bottom = 0;
    int Right = 0;
    int FirstPart = 0;  // Range: its labels in TFormulaScan::Parts
    int PartCount = 0;
};

// The pieces of one body, in text order.  Most formulas name one or two
// cells: those pieces are held in place, so a compiled formula is one
// allocation.
class TFormulaPieceList {
public:
    TFormulaPieceList() = default;
    TFormulaPieceList(const TFormulaPieceList& Other) { append(Other.begin(), Other.end()); }
    TFormulaPieceList& operator=(const TFormulaPieceList& Other) {
        if (this != &Other) {
            clear();
            append(Other.begin(), Other.end());
        }
        return *this;
    }
    TFormulaPieceList(TFormulaPieceList&& Other) noexcept { take(Other); }
    TFormulaPieceList& operator=(TFormulaPieceList&& Other) noexcept {
        if (this != &Other) {
            FHeap.reset();
            take(Other);
        }
        return *this;
    }

    bool empty() const { return FSize == 0; }
    std::size_t size() const { return FSize; }
    TFormulaPiece* begin() { return data(); }
    TFormulaPiece* end() { return data() + FSize; }
    const TFormulaPiece* begin() const { return data(); }
    const TFormulaPiece* end() const { return data() + FSize; }
    TFormulaPiece& operator[](std::size_t Index) { return data()[Index]; }
    const TFormulaPiece& operator[](std::size_t Index) const { return data()[Index]; }
    void push_back(const TFormulaPiece& Piece) {
        if (FSize == FCapacity) grow();
        data()[FSize++] = Piece;
    }
    void clear() { FSize = 0; }

private:
    static constexpr std::size_t kInPlace = 2;
    TFormulaPiece* data() { return FHeap ? FHeap.get() : FInPlace; }
    const TFormulaPiece* data() const { return FHeap ? FHeap.get() : FInPlace; }
    void append(const TFormulaPiece* From, const TFormulaPiece* To) {
        for (; From != To; ++From) push_back(*From);
    }
    void grow() {
        const std::size_t capacity = FCapacity * 2;
        auto heap = std::make_unique<TFormulaPiece[]>(capacity);
        std::copy(data(), data() + FSize, heap.get());
        FHeap = std::move(heap);
        FCapacity = capacity;
    }
    void take(TFormulaPieceList& Other) {
        FSize = Other.FSize;
        FCapacity = Other.FCapacity;
        FHeap = std::move(Other.FHeap);
        if (!FHeap) std::copy(Other.FInPlace, Other.FInPlace + FSize, FInPlace);
        Other.FSize = 0;
        Other.FCapacity = kInPlace;
    }

    std::size_t FSize = 0;
    std::size_t FCapacity = kInPlace;
    std::unique_ptr<TFormulaPiece[]> FHeap;
    TFormulaPiece FInPlace[kInPlace];
};

struct TFormulaScan {
    TFormulaPieceList Pieces;           // in text order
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

struct TCompiledFormula;

// Programs by their text with slot marks, so formulas that differ only in
// the cells they read ("=A1+B1", "=A2+B2") share one program; and compiled
// formulas by their shape, so formulas that read the same cells relative to
// their own ("=A1+B1" in row 1, "=A2+B2" in row 2) share one compiled form.
// Bounded: a full cache starts again (the formulas keep what they hold).
class TFormulaProgramCache {
public:
    static constexpr std::size_t MaxPrograms = 4096;
    std::shared_ptr<const TExpProgram> Get(std::u16string_view Text, VIziDiderazizi* Evaluator);
    // Where CompileFormula writes a program's text before looking it up, so
    // that a formula of a known shape costs no allocation for it.
    WideString& Scratch() { return FScratch; }
    // The compiled form of a formula body standing at (Row, Col): shared
    // with every formula of the same shape.  Its positions are those seen
    // from (BaseRow, BaseCol); a user adds its own offset from there.
    std::shared_ptr<const TCompiledFormula> Compile(std::u16string_view Body, int Row, int Col,
                                                    VIziDiderazizi* Evaluator);

private:
    // Looked up by a view of the text, without making a string of it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view Text) const noexcept {
            return std::hash<std::u16string_view>()(Text);
        }
    };
    std::unordered_map<WideString, std::shared_ptr<const TExpProgram>, Hash, std::equal_to<>> FPrograms;
    std::unordered_map<WideString, std::shared_ptr<const TCompiledFormula>, Hash, std::equal_to<>> FShapes;
    WideString FScratch;
    WideString FShapeScratch;
};

// A formula body compiled once: its scan and the program that calculates it
// with one slot per piece.  Outside quoted text "&" joins texts ("+") and
// "%" divides by 100.  The body itself is not kept: the scan's positions are
// those of a body standing at (BaseRow, BaseCol), and a cell of the same
// shape at (Row, Col) reads them shifted by (Row - BaseRow, Col - BaseCol).
// A written row 0 (Row -1) never shifts: a body holding one is not shared.
struct TCompiledFormula {
    TFormulaScan Scan;
    int BaseRow = 0;
    int BaseCol = 0;
    // The texts of the Quoted pieces without their quotes, in text order.
    std::vector<WideString> Quoted;
    // Null when the scan is malformed or an empty call.
    std::shared_ptr<const TExpProgram> Program;
    bool HasQuoted = false;
};

// Programs come from Cache when one is given.  The positions are those of
// the body as written (a base of 0, 0).
std::unique_ptr<TCompiledFormula> CompileFormula(std::u16string_view Body, VIziDiderazizi* Evaluator,
                                                 TFormulaProgramCache* Cache = nullptr);

}  // namespace kiv
