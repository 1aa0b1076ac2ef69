// A scratch folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/core/Strings.h"
#include "platform/core/Types.h"

namespace kiv::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivtest-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
        FPath = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // A name inside the folder, as the platform's calls take it.
    WideString File(const std::string& name) const { return Utf8ToUtf16(FPath + "/" + name); }
    std::string NativeFile(const std::string& name) const { return FPath + "/" + name; }

private:
    std::string FPath;
};

}  // namespace kiv::test
