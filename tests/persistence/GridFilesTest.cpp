// Grid files: always compressed, replaced only when complete, a missing file
// is a silent no-op, and failed saves leave the old file and no temporary.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

class GridFilesTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        char pattern[] = "/tmp/kivgridfilesXXXXXX";
        dir = mkdtemp(pattern);
        grid->SetCols(3);
        grid->SetRows(4);
        grid->Cells(1, 1)->SetText(u"kept");
    }
    void TearDown() override {
        for (const std::string& name : entries()) std::remove((dir + "/" + name).c_str());
        chmod(dir.c_str(), 0700);
        rmdir(dir.c_str());
        GridTest::TearDown();
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    WideString path(const std::string& name) const { return AnsiToWide(dir + "/" + name); }
    std::vector<Byte> fileBytes(const std::string& name) const {
        TMemoryStream s;
        s.LoadFromFile(path(name));
        return s.Bytes();
    }
    std::string dir;
};

TEST_F(GridFilesTest, SavedFileIsCompressedAndLoadsBack) {
    grid->SaveToFile(path("a.kld"), true);
    const std::vector<Byte> bytes = fileBytes("a.kld");
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_EQ(std::string(bytes.end() - 7, bytes.end()), "Encrypt");
    EXPECT_EQ(bytes[4], 0x78);
    EXPECT_EQ(bytes[5], 0xDA);
    TKivGrid other(nullptr);
    other.LoadFromFile(path("a.kld"));
    EXPECT_EQ(other.GetRows(), 4);
    EXPECT_EQ(other.Cells(1, 1)->GetText(), u"kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"a.kld"});
}

TEST_F(GridFilesTest, MissingFileChangesNothingAndShowsNothing) {
    MessageBoxService::Reset();
    grid->LoadFromFile(path("none.kld"));
    EXPECT_EQ(grid->GetRows(), 4);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"kept");
    EXPECT_TRUE(MessageBoxService::Records().empty());
}

TEST_F(GridFilesTest, FailedSaveLeavesTheOldFileAndNoTemporary) {
    grid->SaveToFile(path("a.kld"), true);
    const std::vector<Byte> old = fileBytes("a.kld");
    grid->Cells(2, 2)->SetText(u"new");

    // A raising OnGetText.
    grid->OnGetText = [](TObject*, int, int, WideString&) { throw EAbort("stop"); };
    EXPECT_THROW(grid->SaveToFile(path("a.kld"), true), EAbort);
    grid->OnGetText = nullptr;
    EXPECT_EQ(fileBytes("a.kld"), old);
    EXPECT_EQ(entries(), std::vector<std::string>{"a.kld"});

    // A folder where no file can be created.
    if (geteuid() != 0) {
        chmod(dir.c_str(), 0500);
        EXPECT_THROW(grid->SaveToFile(path("b.kld"), true), EFCreateError);
        chmod(dir.c_str(), 0700);
        EXPECT_EQ(fileBytes("a.kld"), old);
        EXPECT_EQ(entries(), std::vector<std::string>{"a.kld"});
    }
}

}  // namespace
}  // namespace kiv
