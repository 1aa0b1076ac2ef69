// kivdesign FILE in a real window under a private Xvfb, on a FILE that
// cannot be written: OK tells why in a box and the designer comes back,
// the program still running; a folder given as FILE is refused before any
// window opens, with a failing exit status; an import of a file that is
// no workbook, chosen by keys in the open dialog, is told in a box; a
// formula left unfinished as the focus leaves the grid is told in a box and
// the file is saved with it afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Strings.h"
#include "tests/platform/core/TempDir.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/keysym.h>

#include "ExampleWindow.h"

#ifdef KIV_KIVDESIGN
namespace kiv {
// Named apart from the other window tests compiled in the same batch.
namespace kivdesignwindowtest {

const char* const kKivdesignTitle = "表格设计器";
const char* const kKivdesignBoxTitle = "提示";

class KivdesignWindow : public testx11::ExampleWindowTest {
protected:
    // The designer window and the grid holding the keys (its login done).
    void waitForDesigner(const char* What) {
        ASSERT_TRUE(testx11::Eventually([&] {
            return (FWin = FX.FindWindow(kKivdesignTitle)) != 0 && FX.FindWindow("属性编辑器") != 0;
        })) << What;
    }
};

TEST_F(KivdesignWindow, AFileThatCannotBeWrittenIsToldAndTheDesignerComesBack) {
    test::TempDir dir;
    { std::ofstream(dir.NativeFile("blocked")) << "a file, not a folder"; }
    FPid = FX.Spawn({KIV_KIVDESIGN, dir.NativeFile("blocked/new.kld")});
    ASSERT_GT(FPid, 0);
    waitForDesigner("the designer did not come up");

    // A1 typed into, then File > Apply (the green OK).
    pressSym(XK_a);
    pressSym(XK_Return);
    altSym(XK_f);
    pressSym(XK_a);
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindow(kKivdesignBoxTitle) != 0; }))
        << "no box told that the file cannot be written";
    int status = 0;
    ASSERT_FALSE(FX.WaitExit(FPid, std::chrono::milliseconds(300), status))
        << "the program ended with the work";

    // Enter closes the box; the designer is there again.
    pressSym(XK_Return);
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindow(kKivdesignBoxTitle) == 0; }))
        << "the box stayed";
    waitForDesigner("the designer did not come back");

    // Closed without a change, it ends the program normally, without a file.
    requestClose();
    const bool ended = FX.WaitExit(FPid, testx11::kTakesTime, status, [&] {
        if (FX.FindWindow(kKivdesignBoxTitle) != 0) pressSym(XK_Escape);
    });
    ASSERT_TRUE(ended) << "the designer did not close";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// File > Import of a file that is not a workbook, chosen in the shown open
// dialog by keys: the designer's box tells that it could not be imported.
TEST_F(KivdesignWindow, AnImportOfAFileThatIsNoWorkbookIsTold) {
    // A folder name of lower-case letters and digits, typed key by key.
    const std::string folder = "/tmp/kivimport" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string book = folder + "/noise.xlsx";
    {
        std::ofstream out(book, std::ios::binary);
        for (int i = 0; i < 5000; ++i) out.put(static_cast<char>((i * 7919 + 13) & 0xFF));
    }
    FPid = FX.Spawn({KIV_KIVDESIGN, folder + "/design.kld"});
    ASSERT_GT(FPid, 0);
    waitForDesigner("the designer did not come up");
    ctrlSym(XK_i);
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindow("从Excel导入") != 0; }))
        << "the import dialog did not open";
    for (char ch : book) {
        const KeySym sym = ch == '/' ? XK_slash : ch == '.' ? XK_period : static_cast<KeySym>(ch);
        pressSym(sym);
    }
    pressSym(XK_Return);
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindow(kKivdesignBoxTitle) != 0; }))
        << "the failed import was not told";
    pressSym(XK_Return);
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindow(kKivdesignBoxTitle) == 0; }))
        << "the box stayed";
    requestClose();
    int status = 0;
    ASSERT_TRUE(FX.WaitExit(FPid, testx11::kTakesTime, status)) << "the designer did not close";
    std::remove(book.c_str());
    rmdir(folder.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(KivdesignWindow, AFolderGivenAsTheFileIsRefusedBeforeAnyWindow) {
    test::TempDir dir;
    const std::string folder = dir.NativeFile("dir.kld");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    FPid = FX.Spawn({KIV_KIVDESIGN, folder});
    ASSERT_GT(FPid, 0);
    int status = 0;
    bool windowSeen = FX.FindWindow(kKivdesignTitle) != 0;
    const bool ended = FX.WaitExit(FPid, testx11::kTakesTime, status,
                                   [&] { windowSeen = windowSeen || FX.FindWindow(kKivdesignTitle) != 0; });
    ASSERT_TRUE(ended) << "kivdesign went on with a folder";
    EXPECT_FALSE(windowSeen);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
}

// The steps that leave a formula unfinished, on a new file: the compile
// error comes up in a box instead of ending the program with the work, and
// the designer then saves the file with the formula's text in its cell.
class KivdesignOnALargeScreen : public KivdesignWindow {
protected:
    KivdesignOnALargeScreen() { FScreen = "1600x1000x24"; }
};

TEST_F(KivdesignOnALargeScreen, AFormulaLeftUnfinishedIsToldInABoxAndTheFileIsStillSaved) {
    test::TempDir dir, home;
    const std::string file = dir.NativeFile("unfinished.kld");
    FPid = FX.Spawn({KIV_KIVDESIGN, file}, {"HOME=" + home.Path(), "XDG_CONFIG_HOME"});
    ASSERT_GT(FPid, 0);
    waitForDesigner("the designer did not come up");
    const std::size_t untitled = FX.FindWindows("").size();
    ASSERT_NO_FATAL_FAILURE(leaveAFormulaUnfinished());
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() > untitled; }))
        << "no box told of the formula";
    int status = 0;
    ASSERT_FALSE(FX.WaitExit(FPid, std::chrono::milliseconds(1500), status))
        << "the error ended the designer";
    pressSym(XK_Return);
    ASSERT_TRUE(testx11::Eventually([&] { return FX.FindWindows("").size() == untitled; }))
        << "the error box stayed";

    // The designer's window again, and File > Apply saves.
    clickScreen(1000, 54);
    altSym(XK_f);
    pressSym(XK_a);
    ASSERT_TRUE(FX.WaitExit(FPid, testx11::kTakesTime, status)) << "the designer did not save and end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    TKivGrid grid(nullptr);
    grid.LoadFromFile(Utf8ToUtf16(file));
    // The click beyond a new grid's cells picked its last one.
    EXPECT_EQ(Utf16ToUtf8(grid.Cells(3, 3)->GetText()), "=(1+2");
}

}  // namespace kivdesignwindowtest
}  // namespace kiv
#endif
