// fuzz_formula: random formula bodies for the formula scanner.  The input is
// UTF-8.  Every piece and range part must lie inside the text, and a body
// that compiles must run with values in its slots (a number, a text or an
// empty range by turns) to a value or an evaluator error.  Anything else (a
// crash, a hang, a sanitizer report, an exception of another kind) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dataops/FormulaScanner.h"
#include "platform/core/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kiv;
    const WideString body = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    const TFormulaScan scan = ScanFormula(body);
    for (const TFormulaPiece& piece : scan.Pieces)
        if (piece.Start + piece.Length > body.size()) std::abort();
    for (const TFormulaLabel& part : scan.Parts)
        if (part.Start + part.Length > body.size()) std::abort();

    VIziDiderazizi evaluator;
    const auto formula = CompileFormula(body, &evaluator);
    if (!formula->Program) return 0;
    std::vector<Variant> values;
    std::vector<int> offsets;
    for (std::size_t i = 0; i < formula->Scan.Pieces.size(); ++i) {
        offsets.push_back(static_cast<int>(values.size()));
        switch (i % 3) {
            case 0:
                values.emplace_back(2.5);
                break;
            case 1:
                values.emplace_back(u"t&x\"]");
                break;
            default:
                break;  // an empty range
        }
    }
    offsets.push_back(static_cast<int>(values.size()));
    try {
        const Variant v = evaluator.Run(*formula->Program, TExpSlots{values, offsets});
        (void)VarToStr(v);
    } catch (const Exception&) {
    }
    return 0;
}
