// The olecopy tool: an OLE object file saved again byte for byte or painted
// as the container shows it, its class printed; a file that is not an OLE
// object, or is damaged, ends with status 1, one line on standard error and
// nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/content/OleTestFiles.h"
#include "tests/platform/core/TempDir.h"

namespace kiv::test {
namespace {

#ifdef KIV_OLECOPY

std::string readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OleCopyTest, CopiesPaintsAndRefuses) {
    TempDir dir;
    const std::vector<Byte> goodBytes = OleStreamBytes(WordDocument());
    const std::string good(goodBytes.begin(), goodBytes.end());
    std::string damaged = good;
    damaged[12] = 'X';
    struct Case {
        const char* name;
        std::string input;
        const char* out;
        int status;
    };
    const Case cases[] = {
        {"copied", good, "out.ole", 0},
        {"painted", good, "out.png", 0},
        {"not an object", "hello", "out.ole", 1},
        {"damaged storage", damaged, "out.png", 1},
        {"wrong extension", good, "out.txt", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.Path() + "/in.ole", out = dir.Path() + "/" + c.out,
                          err = dir.Path() + "/err.txt", printed = dir.Path() + "/out.txt.log";
        std::filesystem::remove(out);
        std::ofstream(in, std::ios::binary) << c.input;
        const std::string command = std::string("'") + KIV_OLECOPY + "' '" + in + "' '" + out + "' >'" + printed +
                                    "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        const std::string messages = readWhole(err);
        if (c.status != 0) {
            EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
            EXPECT_EQ(messages.rfind("olecopy: ", 0), 0u) << messages;
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        EXPECT_EQ(messages, "");
        EXPECT_EQ(readWhole(printed), "class: Word.Document.8\n");
        if (std::string(c.out) == "out.ole")
            EXPECT_EQ(readWhole(out), good);
        else
            EXPECT_EQ(readWhole(out).substr(1, 3), "PNG");
    }
}

#endif

}  // namespace
}  // namespace kiv::test
