// fuzz_eval: random expression texts, and random user function lines, for
// the evaluator.  The input is UTF-8; lines after the first are the
// Functions list.  Evaluator errors are expected; anything else (a crash, a
// hang, a sanitizer report, an exception of another kind) is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dataops/Fatexp.h"
#include "platform/core/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kiv;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t lineEnd = input.find('\n');
    VIziDiderazizi evaluator;
    if (lineEnd != std::string_view::npos) {
        std::string_view rest = input.substr(lineEnd + 1);
        while (!rest.empty()) {
            const size_t next = rest.find('\n');
            evaluator.GetFunctions()->Add(Utf8ToUtf16(rest.substr(0, next)));
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
        }
    }
    evaluator.SetText(Utf8ToUtf16(input.substr(0, lineEnd)));
    // The event answers one-argument calls with a text, so string paths are
    // reached too; the input's size picks the order in which it is asked.
    evaluator.SetEvaluateOrder(size % 2 ? eoEventFirst : eoInternalFirst);
    evaluator.OnEvaluate = [](TObject*, const WideString& name, std::span<const Variant>, int argCount,
                              Variant& value, bool& done) {
        if (argCount == 1) {
            value = Variant(name);
            done = true;
        }
    };
    try {
        const Variant v = evaluator.GetValue();
        (void)VarToStr(v);
    } catch (const Exception&) {
    }
    return 0;
}
