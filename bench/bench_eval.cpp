// bench_eval: evaluates 100,000 expressions of the kind cell formulas hand to
// the evaluator (literals in place of cell references, a few built-ins) and
// prints the mean time per expression as its last line.  Before that it times
// one formula of 1,000,000 terms, evaluated and refused for a stray bracket at
// its end: building is linear, so both take a fraction of a second.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dataops/Fatexp.h"

namespace {

// Milliseconds one evaluation of `text` takes; a refusal counts as done.
double LongFormulaMs(const kiv::WideString& text, bool& refused) {
    kiv::VIziDiderazizi evaluator;
    evaluator.SetText(text);
    const auto start = std::chrono::steady_clock::now();
    refused = false;
    try {
        (void)evaluator.GetValue();
    } catch (const kiv::Exception&) {
        refused = true;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    using namespace kiv;
    {
        WideString text = u"1";
        text.reserve(2000000);
        for (int i = 1; i < 1000000; ++i) text += u"+1";
        bool refused = false;
        const double sum = LongFormulaMs(text, refused);
        std::printf("1,000,000-term sum: %.0f ms%s\n", sum, refused ? " (refused)" : "");
        text += u")";
        const double stray = LongFormulaMs(text, refused);
        std::printf("1,000,000-term sum with a stray bracket: %.0f ms%s\n", stray,
                    refused ? " (refused)" : "");
    }
    const std::vector<WideString> formulas = {
        u"12.5*3+4.25-SUM(1,2,3)", u"(1250.75-(-20))*0.17",
        u"ROUND(1234.5678*1.17)",  u"SUM(10,20,30,40,50,60,70,80)/8",
        u"[Total: ]+(3*4.5)",      u"MAX(1.5,2.5,0.5)-MIN(4,5,6)+ABS(0-7)",
        u"2^10/1024+SQRT(144)",    u"AVG(3.5,4.5,5.5)*100/12",
    };
    constexpr int count = 100000;
    VIziDiderazizi evaluator;
    double checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        evaluator.SetText(formulas[static_cast<size_t>(i) % formulas.size()]);
        const Variant v = evaluator.GetValue();
        if (!v.IsString()) checksum += v.AsDouble();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / count;
    std::printf("checksum %.3f over %d expressions\n", checksum, count);
    std::printf("eval ns per expression: %.0f\n", ns);
    return 0;
}
