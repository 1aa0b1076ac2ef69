// A display that goes away under a program: the grid designer (kivdemo
// --design) runs on a private Xvfb, and the Xvfb is ended.  The program ends
// with one line on stderr that names the lost display and a failure status,
// by its own exit and not by a signal.  It used to abort ("Resource deadlock
// avoided": the exit Xlib's handler made on the key reader's thread joined
// that thread) or crash (destructors using the dead connection while other
// threads still did), after a line from each connection that met the loss.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "XvfbSession.h"

namespace kiv {
namespace {

const char* const kLostDesignerTitle = "表格设计器";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DisplayLost, TheDesignerEndsWithOneLineAndAFailureStatus) {
    if (access(testx11::kXvfbPath, X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed (" << testx11::kXvfbPath
                     << "): the test needs it; scripts/install-deps installs it";
    // Which of the program's threads meets the loss first varies: a few rounds.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        testx11::XvfbSession x;
        std::string error;
        ASSERT_TRUE(x.Start(error)) << error;
        char path[] = "/tmp/kivlostXXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        struct Remove {
            const char* Path;
            ~Remove() { unlink(Path); }
        } cleanup{path};
        const pid_t pid = x.Spawn({"/bin/sh", "-c", "exec \"$0\" --design 2>\"$1\"", KIV_KIVDEMO, path});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(testx11::Eventually([&] { return x.FindWindow(kLostDesignerTitle) != 0; }))
            << "the designer did not appear on " << x.GetName();
        const std::size_t before = fileText(path).size();

        x.EndServer();
        int status = 0;
        ASSERT_TRUE(x.WaitExit(pid, testx11::kTakesTime, status))
            << "the program still runs without its display";
        EXPECT_FALSE(WIFSIGNALED(status)) << "the program ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
        const std::string said = fileText(path).substr(before);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(!said.empty() && said.back() == '\n') << said;
        EXPECT_NE(said.find("display " + x.GetName()), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace kiv
