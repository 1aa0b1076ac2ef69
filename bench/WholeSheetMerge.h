// The grid file the fuzzer found whose first cell's span covers the whole
// sheet (a seed of fuzz_gridstream), written with a row count of one's
// choosing: loading it, and the steps taken on the grid it gives, must cost
// what the same grid made by hand costs.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"

namespace kiv::bench {

// The seed with its row count (bytes 12-15) set to Rows, as a temporary file.
inline WideString wholeSheetMergeFile(std::int32_t Rows) {
    std::ifstream in(KIV_SOURCE_DIR "/fuzz/corpus/gridstream/whole-sheet-merge.kgs", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int i = 0; i < 4 && bytes.size() >= 16; ++i)
        bytes[12 + static_cast<std::size_t>(i)] = static_cast<char>(Rows >> (8 * i));
    const WideString file = GetTempDir() + u"bench_whole_sheet_merge.kgd";
    std::ofstream(Utf16ToUtf8(file), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

}  // namespace kiv::bench
