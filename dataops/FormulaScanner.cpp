// Sections: character rules, scanning, compiling.
#include "dataops/FormulaScanner.h"

#include <algorithm>

#include "model/Utils.h"

namespace kiv {

// ---- Character rules ----

bool IsFormulaDelimiter(WideChar c, bool Colon) {
    switch (c) {
        case u'!':
        case u'%':
        case u'&':
        case u'(':
        case u')':
        case u'*':
        case u'+':
        case u',':
        case u'-':
        case u'/':
        case u'^':
            return true;
        case u':':
            return Colon;
        default:
            return c > 0xFF;
    }
}

namespace {

bool isRangeDelimiter(WideChar c) { return c == u'(' || c == u')' || c == u','; }
bool isRangeChar(WideChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u':';
}
bool isBlank(WideChar c) { return c <= u' '; }

constexpr std::u16string_view kAbove = u"Above";

// What each character of the body belongs to while scanning.
enum class Owner : unsigned char { Free, Quote, Range, Above };

// Reads one part of a range as a label; false when it is a plain number or
// lacks its column or its row.
bool readPart(std::u16string_view part, int& row, int& col) {
    if (IsNumber(part)) return false;
    ParseColRow(part, col, row);
    if (col < 0 || row < 0) return false;
    row -= 1;
    return true;
}

}  // namespace

// ---- Scanning ----

TFormulaScan ScanFormula(std::u16string_view Body) {
    TFormulaScan scan;
    const std::size_t n = Body.size();
    if (n > UINT32_MAX) {
        scan.Malformed = true;
        return scan;
    }
    // Most formulas hold no quote, colon or "Above": then every character is
    // free and the map is not needed.
    const bool plain = Body.find_first_of(u"\":") == std::u16string_view::npos &&
                       Body.find(kAbove) == std::u16string_view::npos;
    std::vector<Owner> owner(plain ? 0 : n, Owner::Free);
    const auto ownerAt = [&owner, plain](std::size_t i) { return plain ? Owner::Free : owner[i]; };

    // Quoted text: from a double quote to the next one, or to the end.
    for (std::size_t i = 0; i < n; ++i) {
        if (Body[i] != u'"') continue;
        const std::size_t close = Body.find(u'"', i + 1);
        const std::size_t end = close == std::u16string_view::npos ? n : close + 1;
        std::fill(owner.begin() + static_cast<std::ptrdiff_t>(i),
                  owner.begin() + static_cast<std::ptrdiff_t>(end), Owner::Quote);
        TFormulaPiece piece;
        piece.Kind = TFormulaPieceKind::Quoted;
        piece.Start = static_cast<std::uint32_t>(i);
        piece.Length = static_cast<std::uint32_t>(end - i);
        scan.Pieces.push_back(piece);
        i = end - 1;
    }
    const auto freeAt = [&](std::size_t i) { return ownerAt(i) != Owner::Quote; };

    // The nearest "(", ")" or "," outside quoted text on each side of
    // [from, to); false when a side has none.
    const auto segmentAround = [&](std::size_t from, std::size_t to, std::size_t& a, std::size_t& b) {
        a = from;
        while (a > 0 && !(freeAt(a - 1) && isRangeDelimiter(Body[a - 1]))) --a;
        b = to;
        while (b < n && !(freeAt(b) && isRangeDelimiter(Body[b]))) ++b;
        return a > 0 && b < n;
    };
    const auto alone = [&](std::size_t a, std::size_t b) {
        return a > 0 && b < n && Body[a - 1] == u'(' && Body[b] == u')';
    };

    // "Above" as a word of its own: after the start, a space or a bracket or
    // comma; before the end, a space, a quote, ")" or ",".
    for (std::size_t at = Body.find(kAbove); at != std::u16string_view::npos;
         at = Body.find(kAbove, at + 1)) {
        const std::size_t end = at + kAbove.size();
        if (!freeAt(at)) continue;
        const bool before = at == 0 || Body[at - 1] == u' ' || isRangeDelimiter(Body[at - 1]);
        const bool after =
            end == n || Body[end] == u' ' || Body[end] == u'"' || Body[end] == u')' || Body[end] == u',';
        if (!before || !after) continue;
        TFormulaPiece piece;
        piece.Kind = TFormulaPieceKind::Above;
        piece.Start = static_cast<std::uint32_t>(at);
        piece.Length = static_cast<std::uint32_t>(kAbove.size());
        std::size_t a = 0, b = 0;
        piece.Bounded = segmentAround(at, end, a, b) && a == at && b == end;
        piece.Alone = piece.Bounded && alone(a, b);
        std::fill(owner.begin() + static_cast<std::ptrdiff_t>(at),
                  owner.begin() + static_cast<std::ptrdiff_t>(end), Owner::Above);
        scan.Pieces.push_back(piece);
    }

    // Ranges: the text around each ":" outside quoted text.  A range that
    // cannot be read marks the formula; its labels are still found below,
    // so that rewriting references reaches them.
    for (std::size_t i = 0; i < n; ++i) {
        if (Body[i] != u':' || owner[i] != Owner::Free) continue;
        std::size_t a = 0, b = 0;
        const bool bounded = segmentAround(i, i + 1, a, b);
        const std::u16string_view text = Body.substr(a, b - a);
        bool valid = bounded && std::all_of(text.begin(), text.end(), isRangeChar);
        for (std::size_t k = a; valid && k < b; ++k) valid = owner[k] == Owner::Free;
        TFormulaPiece piece;
        piece.Kind = TFormulaPieceKind::Range;
        piece.Start = static_cast<std::uint32_t>(a);
        piece.Length = static_cast<std::uint32_t>(b - a);
        piece.FirstPart = static_cast<int>(scan.Parts.size());
        piece.Top = piece.Left = INT_MAX;
        piece.Bottom = piece.Right = INT_MIN;
        std::size_t partStart = a;
        for (std::size_t k = a; valid && k <= b; ++k) {
            if (k < b && Body[k] != u':') continue;
            TFormulaLabel label;
            label.Start = partStart;
            label.Length = k - partStart;
            valid = readPart(Body.substr(partStart, k - partStart), label.Row, label.Col);
            if (valid) {
                scan.Parts.push_back(label);
                piece.Top = std::min(piece.Top, label.Row);
                piece.Bottom = std::max(piece.Bottom, label.Row);
                piece.Left = std::min(piece.Left, label.Col);
                piece.Right = std::max(piece.Right, label.Col);
            }
            partStart = k + 1;
        }
        if (!valid) {
            scan.Parts.resize(static_cast<std::size_t>(piece.FirstPart));
            scan.Malformed = true;
            continue;  // its text stays free and is cut into labels below
        }
        piece.PartCount = static_cast<int>(scan.Parts.size()) - piece.FirstPart;
        piece.Alone = alone(a, b);
        std::fill(owner.begin() + static_cast<std::ptrdiff_t>(a),
                  owner.begin() + static_cast<std::ptrdiff_t>(b), Owner::Range);
        scan.Pieces.push_back(piece);
        i = b;
    }

    // Single labels: the trimmed pieces between delimiters in the free text.
    // A piece followed by "(" names a function (LOG10, ATAN2), never a cell.
    std::size_t start = 0;
    const auto takePiece = [&](std::size_t from, std::size_t to) {
        if (to < n && Body[to] == u'(' && ownerAt(to) == Owner::Free) return;
        while (from < to && isBlank(Body[from])) ++from;
        while (to > from && isBlank(Body[to - 1])) --to;
        const std::u16string_view text = Body.substr(from, to - from);
        if (!IsCellLabel(text)) return;
        TFormulaPiece piece;
        ParseColRow(text, piece.Col, piece.Row);
        if (piece.Col < 0 || piece.Row < 0) return;
        piece.Row -= 1;
        piece.Kind = TFormulaPieceKind::Label;
        piece.Start = static_cast<std::uint32_t>(from);
        piece.Length = static_cast<std::uint32_t>(to - from);
        scan.Pieces.push_back(piece);
    };
    for (std::size_t i = 0; i <= n; ++i) {
        const bool boundary = i == n || ownerAt(i) != Owner::Free || IsFormulaDelimiter(Body[i], true);
        if (!boundary) continue;
        takePiece(start, i);
        start = i + 1;
    }

    // An empty call: "(" then only spaces up to ")".
    for (std::size_t i = 0; i < n && !scan.EmptyCall; ++i) {
        if (Body[i] != u'(' || ownerAt(i) != Owner::Free) continue;
        std::size_t k = i + 1;
        while (k < n && Body[k] == u' ') ++k;
        scan.EmptyCall = k < n && Body[k] == u')' && ownerAt(k) == Owner::Free;
    }

    if (!plain)
        std::sort(scan.Pieces.begin(), scan.Pieces.end(),
                  [](const TFormulaPiece& x, const TFormulaPiece& y) { return x.Start < y.Start; });
    return scan;
}

std::u16string_view QuotedText(std::u16string_view Body, const TFormulaPiece& Piece) {
    const std::u16string_view text = Body.substr(Piece.Start, Piece.Length);
    if (text.size() >= 2 && text.back() == u'"') return text.substr(1, text.size() - 2);
    return text.substr(1);
}

// ---- Compiling ----

std::shared_ptr<const TExpProgram> TFormulaProgramCache::Get(std::u16string_view Text,
                                                             VIziDiderazizi* Evaluator) {
    const auto found = FPrograms.find(Text);
    if (found != FPrograms.end()) return found->second;
    WideString text(Text);
    auto program = std::make_shared<TExpProgram>();
    program->Compile(Evaluator, text);
    if (FPrograms.size() >= MaxPrograms) FPrograms.clear();
    FPrograms.emplace(std::move(text), program);
    return program;
}

namespace {

// The compiled form of Body from its scan.
std::unique_ptr<TCompiledFormula> compileScanned(std::u16string_view Body, TFormulaScan Scan,
                                                 VIziDiderazizi* Evaluator, TFormulaProgramCache* Cache) {
    auto compiled = std::make_unique<TCompiledFormula>();
    compiled->Scan = std::move(Scan);
    const TFormulaScan& scan = compiled->Scan;
    for (const TFormulaPiece& piece : scan.Pieces)
        if (piece.Kind == TFormulaPieceKind::Quoted) {
            compiled->HasQuoted = true;
            compiled->Quoted.emplace_back(QuotedText(Body, piece));
        }
    if (scan.Malformed || scan.EmptyCall) return compiled;

    WideString own;
    WideString& text = Cache ? Cache->Scratch() : own;
    text.clear();
    text.reserve(Body.size() + 8);
    std::size_t at = 0;
    const auto copyFree = [&](std::size_t to) {
        for (; at < to; ++at) {
            const WideChar c = Body[at];
            if (c == u'&')
                text += u'+';
            else if (c == u'%')
                text += u"/100";
            else if (c == kSlotMark)
                text += u'\uFFFE';  // typed into the text: an illegal character, not a slot
            else
                text += c;
        }
    };
    for (const TFormulaPiece& piece : scan.Pieces) {
        copyFree(piece.Start);
        text += kSlotMark;
        at = piece.Start + piece.Length;
    }
    copyFree(Body.size());
    if (Cache) {
        compiled->Program = Cache->Get(text, Evaluator);
    } else {
        auto program = std::make_shared<TExpProgram>();
        program->Compile(Evaluator, text);
        compiled->Program = std::move(program);
    }
    return compiled;
}

// An offset as four code units of a shape key.
void appendOffset(WideString& Key, Int64 Offset) {
    const auto bits = static_cast<std::uint64_t>(Offset);
    for (int shift = 0; shift < 64; shift += 16) Key += static_cast<char16_t>((bits >> shift) & 0xFFFF);
}

// The shape of a scanned body seen from (Row, Col): the body's text with
// every label and range replaced by a slot mark, a kind and the offsets of
// its positions.  Equal shapes give equal scans up to that offset.  False
// when the body cannot be shared: a written row 0 does not shift, and a slot
// mark typed into the text could pass for one of the key's own.
bool shapeKey(std::u16string_view Body, const TFormulaScan& Scan, int Row, int Col, WideString& Key) {
    if (Body.find(kSlotMark) != std::u16string_view::npos) return false;
    Key.clear();
    std::size_t at = 0;
    for (const TFormulaPiece& piece : Scan.Pieces) {
        if (piece.Kind == TFormulaPieceKind::Quoted || piece.Kind == TFormulaPieceKind::Above) continue;
        Key.append(Body.substr(at, piece.Start - at));
        Key += kSlotMark;
        if (piece.Kind == TFormulaPieceKind::Label) {
            if (piece.Row < 0) return false;
            Key += u'L';
            appendOffset(Key, Int64{piece.Row} - Row);
            appendOffset(Key, Int64{piece.Col} - Col);
        } else {
            Key += u'R';
            Key += static_cast<char16_t>(piece.PartCount & 0xFFFF);
            Key += static_cast<char16_t>(static_cast<unsigned>(piece.PartCount) >> 16);
            for (int k = 0; k < piece.PartCount; ++k) {
                const TFormulaLabel& part = Scan.Parts[static_cast<std::size_t>(piece.FirstPart + k)];
                if (part.Row < 0) return false;
                appendOffset(Key, Int64{part.Row} - Row);
                appendOffset(Key, Int64{part.Col} - Col);
            }
        }
        at = piece.Start + piece.Length;
    }
    Key.append(Body.substr(at));
    return true;
}

}  // namespace

std::unique_ptr<TCompiledFormula> CompileFormula(std::u16string_view Body, VIziDiderazizi* Evaluator,
                                                 TFormulaProgramCache* Cache) {
    return compileScanned(Body, ScanFormula(Body), Evaluator, Cache);
}

std::shared_ptr<const TCompiledFormula> TFormulaProgramCache::Compile(std::u16string_view Body, int Row,
                                                                      int Col, VIziDiderazizi* Evaluator) {
    TFormulaScan scan = ScanFormula(Body);
    // A malformed body reads no cell and compiles to nothing: sharing it
    // would save nothing.
    const bool shared = !scan.Malformed && shapeKey(Body, scan, Row, Col, FShapeScratch);
    if (shared) {
        const auto found = FShapes.find(std::u16string_view(FShapeScratch));
        if (found != FShapes.end()) return found->second;
    }
    std::shared_ptr<TCompiledFormula> compiled = compileScanned(Body, std::move(scan), Evaluator, this);
    compiled->BaseRow = Row;
    compiled->BaseCol = Col;
    if (shared) {
        if (FShapes.size() >= MaxPrograms) FShapes.clear();
        FShapes.emplace(FShapeScratch, compiled);
    }
    return compiled;
}

}  // namespace kiv
