// Fuzz target: reads arbitrary bytes as a "PrnD" print settings record.  The
// first byte picks the version of the enclosing stream (1 to 14, so texts
// below version 9 are read as GBK); the rest is the record.  A refusal must
// be a clean exception of the package that leaves every setting as it was
// and the stream where the record began; a record that loads must save and
// load again to the same bytes.  Anything else (crash, leak, sanitizer
// report, a broken invariant) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "printing/KivPrint.h"

namespace {

std::vector<kiv::Byte> saved(const kiv::TKivPrint& print) {
    kiv::TMemoryStream out;
    print.SaveToStream(out);
    return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int version = 1 + data[0] % kiv::PrintRecordVersion;
    kiv::TKivPrint print(nullptr);
    print.SetVersion(version);
    const std::vector<kiv::Byte> before = saved(print);
    kiv::TMemoryStream input;
    if (size > 1) input.WriteBuffer(data + 1, static_cast<kiv::Int64>(size - 1));
    input.SetPosition(0);
    try {
        print.LoadFromStream(input);
    } catch (const kiv::Exception&) {
        if (input.GetPosition() != 0 || saved(print) != before) std::abort();
        return 0;
    }
    // What loaded saves whole and reads back to the same bytes.
    const std::vector<kiv::Byte> once = saved(print);
    kiv::TMemoryStream again;
    again.WriteBuffer(once.data(), static_cast<kiv::Int64>(once.size()));
    again.SetPosition(0);
    kiv::TKivPrint copy(nullptr);
    copy.LoadFromStream(again);
    if (again.GetPosition() != again.GetSize() || saved(copy) != once) std::abort();
    return 0;
}
