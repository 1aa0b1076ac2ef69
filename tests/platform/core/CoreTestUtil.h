// Small helpers the platform core's tests share: UTF-8 views of wide texts,
// whole-file reads and writes, and the items of a string list.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Strings.h"

namespace kiv::test {

inline std::string u8(const WideString& s) { return Utf16ToUtf8(s); }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::vector<WideString> items(const TStrings& s) {
    std::vector<WideString> result;
    for (int i = 0; i < s.GetCount(); ++i) result.push_back(s.Get(i));
    return result;
}

}  // namespace kiv::test
