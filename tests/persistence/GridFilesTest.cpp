// Grid files: always compressed, replaced only when complete, a missing file
// is a silent no-op, and failed saves (a sheet too large for the packed
// length among them) leave the old file and no temporary.  Files saved now
// hold the grid stream exactly as files saved before did.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "persistence/ZStreams.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/windows/Dialogs.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

// A small order sheet: a title row, Records records of 8 columns (a number,
// a Chinese text, a Latin text, a date, an amount, a quantity, =E*F, a tag)
// and a total row of three SUMs.
void fillOrders(TCustomKivGrid& grid, int records) {
    grid.SetCols(8);
    grid.SetRows(records + 2);
    const char16_t* titles[] = {u"No", u"名称", u"Name", u"Date", u"Price", u"Qty", u"Total", u"Tag"};
    for (int col = 0; col < 8; ++col) grid.Cells(0, col)->SetText(titles[col]);
    for (int i = 1; i <= records; ++i) {
        const WideString r = IntToStr(i + 1);
        grid.Cells(i, 0)->SetText(IntToStr(i));
        grid.Cells(i, 1)->SetText(u"商品" + IntToStr(i % 97));
        grid.Cells(i, 2)->SetText(u"Item " + IntToStr(i % 89));
        grid.Cells(i, 3)->SetText(u"2024-" + IntToStr(i % 12 + 10) + u"-" + IntToStr(i % 18 + 10));
        grid.Cells(i, 4)->SetText(IntToStr(i % 50 + 1) + u".25");
        grid.Cells(i, 5)->SetText(IntToStr(i % 7 + 1));
        grid.Cells(i, 6)->SetText(u"=E" + r + u"*F" + r);
        grid.Cells(i, 7)->SetText(i % 3 == 0 ? u"A" : u"B");
    }
    const WideString last = IntToStr(records + 1);
    grid.Cells(records + 1, 3)->SetText(u"Total");
    grid.Cells(records + 1, 4)->SetText(u"=SUM(E2:E" + last + u")");
    grid.Cells(records + 1, 5)->SetText(u"=SUM(F2:F" + last + u")");
    grid.Cells(records + 1, 6)->SetText(u"=SUM(G2:G" + last + u")");
}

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

// A grid file of fillOrders(4) as the single-threaded deflater saved it.
const char* const kSavedBeforeHex =
    "803d000078daeddacf4f13411407f0376d05d416141115155144402c91fe8889a9b10ab63106a252cea431554c5a9b28176e"
    "7bf4e81fe01f53fe05ff020fc633de4dd6f7a6d366339db72eebc9f23699dd69ba74773efb76f86ed3710078517dbdf1630c"
    "6004fbb8815fd876d7dbcd046e6102c0a3376af5bd76ab4e6f2b5c79a09784effbe05ce86f95ee05d7b464e8dd44d2ec9362"
    "b6fee0277bfe6328f53eaa04ffb02895ecf7b7ca6a1464d0326819b40c5a062d83fe7f06ade880fdb39cb55a1a0fdfe97440"
    "9dc117c1165ce8dc7f1ffa453dfe195c6dc236cc61abc307f8a47b0df808efe12d588eddf1aa3439e3de7bd086166e07f6ea"
    "efd97f35695928f7887b9ce91eaf06ed5edd29ec2e61a3f1d1d5f1f033529ee745b35cc0bdd71bcd5d1afc169ef7df165705"
    "a9c08927cc15526aa0864c27d8dc97b7df2b19215d73768925f9920b74a9ea8e5950dd6daeec9bc514988595a91d1d081683"
    "458758365863bab2ea784734a4ba38b0a405b68160fb02c683d161560c184de42ff5ccfc46c878b253d8160d194582575861"
    "07c2c5718d581556c3ff8efb785b36858c231bb52a8cc2d03be1e2b868e0f3868b0eb726541cd569abb22a3b8735e162b968"
    "beca1a2e7a6678aec3440b9f61048d453b8bad68d0e8a12a07f7b115208b686b662d780c5eda0ab03958c55614300e2c634d"
    "fe39a1e2a8c6add9ec113c43aebb50197ab42faaec3a6e14b409abbe9e4a7d7154e7e4568c4a75de91c3848be59a647398a0"
    "b16817427258ceac058fc19bb272585e725838d8456bf2cf0b154735edc861799dc3861ded6b22760ebb24392c2ad565b915"
    "a3525d71e430e162b966d81c26682cdad5901c96376bc163f0ae5939ac20392c1cecba35f917848aa39a75e4b082ce61c38e"
    "f639193b87ddb0eaeb89d417473527b76254aa9b8e1c265c2cd72d3687091a8b361f92c37a6bc163f06e5b39ac28392c1c6c"
    "c19afc858aa5bae3c861459dc3861ded5bfc1cb628df8745a55a01f905e231c9ee617b60c8a6f52db90d3bb0094bfa27030f"
    "f50dba3ce47c47f1bfacceb27c15cd5739017cdfe3f3adb27c55cd573d017c3f53b1f9fe0091581d28456e6372797074";

// The values, formula texts and totals of fillOrders(Records) in Grid.
void expectOrders(TCustomKivGrid& grid, int records) {
    ASSERT_EQ(grid.GetRows(), records + 2);
    ASSERT_EQ(grid.GetCols(), 8);
    double total = 0;
    for (int i = 1; i <= records; ++i) total += (i % 50 + 1.25) * (i % 7 + 1);
    for (int i : {1, records / 2 + 1, records}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(grid.Cells(i, 0)->GetText(), IntToStr(i));
        EXPECT_EQ(grid.Cells(i, 1)->GetText(), u"商品" + IntToStr(i % 97));
        EXPECT_EQ(grid.Cells(i, 6)->GetText(), u"=E" + IntToStr(i + 1) + u"*F" + IntToStr(i + 1));
    }
    EXPECT_EQ(grid.Cells(records + 1, 6)->GetText(), u"=SUM(G2:G" + IntToStr(records + 1) + u")");
    EXPECT_NEAR(StrToFloatDef(VarToStr(grid.Cells(records + 1, 6)->GetFormulaValue()), -1), total, 0.01);
}

std::vector<Byte> fromHex(const char* hex) {
    std::vector<Byte> bytes;
    for (const char* p = hex; p[0] != 0 && p[1] != 0; p += 2)
        bytes.push_back(static_cast<Byte>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// The plain grid stream inside a grid file, inflated by zlib itself.
std::vector<Byte> inflatedFile(const std::vector<Byte>& file) {
    EXPECT_GT(file.size(), 11u);
    std::uint32_t n = 0;
    std::memcpy(&n, file.data(), 4);
    std::vector<Byte> plain(n + 1);
    uLongf length = static_cast<uLongf>(plain.size());
    EXPECT_EQ(uncompress(plain.data(), &length, file.data() + 4, static_cast<uLong>(file.size() - 11)), Z_OK);
    plain.resize(length);
    EXPECT_EQ(length, n);
    return plain;
}

// A file saved now holds exactly the bytes of a file saved before, and a
// file from before opens.
TEST_F(GridFilesTest, FilesBeforeAndNowHoldTheSameGridStream) {
    const std::vector<Byte> before = fromHex(kSavedBeforeHex);
    TKivGrid source(nullptr);
    fillOrders(source, 4);
    source.SaveToFile(path("now.kld"), true);
    EXPECT_EQ(inflatedFile(fileBytes("now.kld")), inflatedFile(before));

    TMemoryStream plain;
    source.SaveToStream(&plain, false, true);
    std::vector<Byte> expected = plain.Bytes();
    ASSERT_GT(expected.size(), 7u);
    expected.resize(expected.size() - 7);  // the "Decrypt" trailer
    EXPECT_EQ(inflatedFile(fileBytes("now.kld")), expected);

    {
        TFileStream file(path("before.kld"), fmCreate);
        file.WriteBuffer(before.data(), static_cast<Int64>(before.size()));
    }
    TKivGrid opened(nullptr);
    opened.LoadFromFile(path("before.kld"));
    expectOrders(opened, 4);
}

// A sheet of many deflated pieces, saved compressed and plain to real files,
// opens with every value, formula text and total.
TEST_F(GridFilesTest, LargeSheetRoundTripsThroughCompressedAndPlainFiles) {
    constexpr int kRecords = 3000;
    TKivGrid source(nullptr);
    fillOrders(source, kRecords);
    source.SaveToFile(path("packed.kld"), true);
    {
        TFileStream file(path("plain.kld"), fmCreate);
        source.SaveToStream(&file, false, true);
    }
    EXPECT_GT(fileBytes("plain.kld").size(), 3u * 1024 * 1024);
    EXPECT_EQ(inflatedFile(fileBytes("packed.kld")).size(), fileBytes("plain.kld").size() - 7);
    for (const char* name : {"packed.kld", "plain.kld"}) {
        SCOPED_TRACE(name);
        TKivGrid opened(nullptr);
        opened.LoadFromFile(path(name));
        expectOrders(opened, kRecords);
    }
}

// A sheet whose plain stream is longer than the packed length field holds is
// refused with a message saying so; the old file and the grid stay as they
// were, and no temporary is left.  The limit is lowered to the sheet's size.
TEST_F(GridFilesTest, SheetPastThePackedLengthIsRefusedAndTheOldFileKept) {
    grid->SaveToFile(path("a.kld"), true);
    const std::vector<Byte> old = fileBytes("a.kld");
    TKivGrid big(nullptr);
    fillOrders(big, 500);
    TMemoryStream plain;
    big.SaveToStream(&plain, false, true);
    const Int64 plainSize = plain.GetSize() - 7;
    {
        TPackedLengthLimit limit(plainSize - 1);
        try {
            big.SaveToFile(path("a.kld"), true);
            FAIL() << "no refusal";
        } catch (const ECompressionError& e) {
            EXPECT_NE(std::string(e.what()).find("stream too large"), std::string::npos) << e.what();
        }
        EXPECT_EQ(fileBytes("a.kld"), old);
        EXPECT_EQ(entries(), std::vector<std::string>{"a.kld"});
        expectOrders(big, 500);
    }
    {
        TPackedLengthLimit limit(plainSize);
        big.SaveToFile(path("a.kld"), true);
    }
    TKivGrid opened(nullptr);
    opened.LoadFromFile(path("a.kld"));
    expectOrders(opened, 500);
}

// The grid file the fuzzer found (a seed of fuzz_gridstream): a title grid
// of 5 columns with four cell records, whose header says 131,075 rows and
// whose first cell spans 335,544,320 x 335,544,320, which the sheet cuts to
// the whole sheet.  Opening it makes the cells it holds, not one for each
// position the span covers (655,375 of them, 700 MB), and saving writes no
// more than it held, not a record for each covered position (78 MB).
TEST_F(GridFilesTest, AFileWhoseCellSpansTheSheetMakesOnlyTheCellsItHolds) {
    const WideString found = AnsiToWide(KIV_SOURCE_DIR "/fuzz/corpus/gridstream/whole-sheet-merge.kgs");
    TMemoryStream file;
    file.LoadFromFile(found);
    ASSERT_EQ(file.GetSize(), 2792);
    TKivGrid opened(nullptr);
    opened.LoadFromFile(found);
    ASSERT_EQ(opened.GetRows(), 131075);
    ASSERT_EQ(opened.GetCols(), 5);
    EXPECT_EQ(test::cellObjects(opened), (std::vector<std::string>{"0,0", "0,1", "0,2", "2,4"}));
    EXPECT_EQ(opened.PeekCell(0, 0)->GetRows(), 131075);
    EXPECT_EQ(opened.PeekCell(0, 0)->GetCols(), 5);
    const TCellInfo* last = opened.PeekCell(131074, 4);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->GetNeedDraw());
    EXPECT_EQ(last->GetMergeRow(), 0);
    EXPECT_EQ(test::narrow(opened.CheckMergeInvariants()), "");

    // The covered cell at (0, 1) holds nothing but its cover, so it is not
    // written either; the master's span covers it again.
    TMemoryStream plain;
    opened.SaveToStream(&plain, false, true);
    EXPECT_LE(plain.GetSize(), file.GetSize());
    opened.SaveToFile(path("again.kld"), true);
    TKivGrid reopened(nullptr);
    reopened.LoadFromFile(path("again.kld"));
    EXPECT_EQ(test::cellObjects(reopened), (std::vector<std::string>{"0,0", "0,2", "2,4"}));
    EXPECT_FALSE(reopened.PeekCell(0, 1)->GetNeedDraw());
    TMemoryStream again;
    reopened.SaveToStream(&again, false, true);
    EXPECT_EQ(again.Bytes(), plain.Bytes());
}

}  // namespace
}  // namespace kiv
