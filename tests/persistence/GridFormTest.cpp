// The grid in a form stream: "GridCells" written and read back through the
// form filer, applied in Loaded with the data source detached, its temporary
// file gone afterwards whatever happened, the body left out when a bound data
// set has records, and the scroll-bar skin taking over the grid's window.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/WScroll.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Filer.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/windows/Dialogs.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

std::vector<Byte> savedForm(TCustomKivGrid& grid, bool withBody = true) {
    TMemoryStream s;
    grid.SaveToStream(&s, false, withBody);
    return s.Bytes();
}

// A form: a root component owning one named grid.
struct FormWithGrid {
    TComponent root{nullptr};
    TKivGrid* grid;
    FormWithGrid() {
        root.SetName(u"Form1");
        grid = new TKivGrid(&root);
        grid->SetName(u"KivGrid1");
    }
};

class GridFormTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        MessageBoxService::Reset();
        // Temporary files go to a folder of this test's own, so that what
        // is left there can be counted.
        char pattern[] = "/tmp/kivgridformXXXXXX";
        tempDir = mkdtemp(pattern);
        const char* old = getenv("TMPDIR");
        hadTmpDir = old != nullptr;
        if (old) oldTmpDir = old;
        setenv("TMPDIR", tempDir.c_str(), 1);
        data.AddFieldDef(u"Name", ftWideString, 20);
        source.SetDataSet(&data);
    }
    void TearDown() override {
        if (hadTmpDir)
            setenv("TMPDIR", oldTmpDir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        for (const std::string& name : tempFiles()) std::remove((tempDir + "/" + name).c_str());
        rmdir(tempDir.c_str());
        GridTest::TearDown();
    }
    std::vector<std::string> tempFiles() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(tempDir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    static void fill(TCustomKivGrid& g) {
        g.SetCols(4);
        g.SetRows(6);
        g.SetTitleRows(1);
        g.SetFooterRows(1);
        g.Cells(0, 0)->SetText(u"标题");
        g.Cells(0, 0)->SetCols(2);
        g.Cells(2, 1)->SetText(u"body");
        g.Cells(3, 2)->SetBackColor(0x00FF00);
        g.Cells(5, 3)->SetText(u"footer");
        g.SetLineColor(0x112233);
    }
    // Opens the data set with Records records.
    void openData(int Records) {
        data.Open();
        for (int i = 0; i < Records; ++i) data.AppendRecord({Variant(WideString(u"r"))});
    }
    static std::vector<Byte> formBytes(TComponent& Root) {
        TMemoryStream s;
        TWriter(&s).WriteRootComponent(&Root);
        return s.Bytes();
    }
    static void readForm(TComponent& Root, const std::vector<Byte>& Bytes) {
        TMemoryStream s;
        s.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
        s.SetPosition(0);
        TReader(&s).ReadRootComponent(&Root);
    }
    // The form stream of a grid whose "GridCells" value is Value.
    static std::vector<Byte> formWithValue(const std::vector<Byte>& Value) {
        TMemoryStream s;
        s.WriteBuffer(
            "KFRM\x02\x00\x00\x00\x05"
            "Form1\x00\x00\x00\x00\x08"
            "KivGrid1\x01\x00\x00\x00\x09"
            "GridCells",
            4 + 4 + 6 + 4 + 9 + 4 + 10);
        s.WriteValue(static_cast<std::int32_t>(Value.size()));
        if (!Value.empty()) s.WriteBuffer(Value.data(), static_cast<Int64>(Value.size()));
        return s.Bytes();
    }

    std::string tempDir, oldTmpDir;
    bool hadTmpDir = false;
    TMemoryDataSet data;
    TDataSource source{nullptr};
};

TEST_F(GridFormTest, WrittenToAFormAndReadOntoANewGridGivesAnEqualGrid) {
    FormWithGrid written;
    fill(*written.grid);
    const std::vector<Byte> bytes = formBytes(written.root);
    // The value is the compressed grid stream, trailer included.
    TMemoryStream value;
    written.grid->WriteBinaryData(&value);
    EXPECT_EQ(bytes, formWithValue(value.Bytes()));

    FormWithGrid read;
    readForm(read.root, bytes);
    EXPECT_EQ(savedForm(*read.grid), savedForm(*written.grid));
    EXPECT_EQ(read.grid->Cells(2, 1)->GetText(), u"body");
    EXPECT_EQ(read.grid->GetComponentState() & csLoading, 0u);
    EXPECT_TRUE(read.grid->GetPendingFormFile().empty());
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_TRUE(MessageBoxService::Records().empty());
}

TEST_F(GridFormTest, ValueWaitsInATemporaryFileUntilLoaded) {
    fill(*grid);
    TMemoryStream value;
    grid->WriteBinaryData(&value);
    value.SetPosition(value.GetSize());  // the value is read from its start, wherever the stream stands

    TKivGrid target(nullptr);
    target.ReadBinaryData(&value);
    const WideString pending = target.GetPendingFormFile();
    ASSERT_FALSE(pending.empty());
    EXPECT_TRUE(FileExists(pending));
    EXPECT_EQ(tempFiles().size(), 1u);
    // A second value reuses the same file.
    target.ReadBinaryData(&value);
    EXPECT_EQ(target.GetPendingFormFile(), pending);
    EXPECT_EQ(tempFiles().size(), 1u);
    EXPECT_EQ(target.GetRows(), 4);  // nothing applied yet

    target.Loaded();
    EXPECT_EQ(savedForm(target), savedForm(*grid));
    EXPECT_FALSE(FileExists(pending));
    EXPECT_TRUE(tempFiles().empty());

    // A grid freed while a value is still pending deletes its file.
    {
        TKivGrid dropped(nullptr);
        dropped.ReadBinaryData(&value);
        EXPECT_EQ(tempFiles().size(), 1u);
    }
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(GridFormTest, CorruptValueRaisesNothingAndLeavesNoTemporaryFile) {
    fill(*grid);
    TMemoryStream value;
    grid->WriteBinaryData(&value);
    const std::vector<Byte> good = value.Bytes();
    struct Case {
        const char* name;
        std::vector<Byte> value;
        std::size_t boxes;  // a wrong magic is the loader's message
    };
    std::vector<Byte> deflateDamaged = good;
    deflateDamaged[good.size() / 2] ^= 0x5A;
    std::vector<Byte> lengthDamaged = good;
    lengthDamaged[0] ^= 0x01;
    TMemoryStream plain;
    grid->SaveToStream(&plain, false, true);
    std::vector<Byte> wrongMagic = plain.Bytes();
    wrongMagic[4] = 'X';
    const std::vector<Case> cases = {
        {"empty", {}, 0},
        {"cut in half", std::vector<Byte>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         0},
        {"deflate data damaged", deflateDamaged, 0},
        {"plain length damaged", lengthDamaged, 0},
        {"wrong magic", wrongMagic, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        FormWithGrid form;
        form.grid->SetCols(2);
        form.grid->Cells(1, 1)->SetText(u"before");
        const std::vector<Byte> before = savedForm(*form.grid);
        EXPECT_NO_THROW(readForm(form.root, formWithValue(c.value)));
        EXPECT_EQ(savedForm(*form.grid), before);
        EXPECT_TRUE(form.grid->GetPendingFormFile().empty());
        EXPECT_TRUE(tempFiles().empty());
        EXPECT_EQ(MessageBoxService::Records().size(), c.boxes);
    }
}

TEST_F(GridFormTest, BodyIsLeftOutWhileTheBoundDataSetHasRecords) {
    fill(*grid);
    grid->SetDataSource(&source);
    struct Case {
        const char* name;
        int records;  // -1: the data set stays closed
        bool withBody;
    };
    const Case cases[] = {
        {"closed", -1, true},
        {"open and empty", 0, true},
        {"open with records", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data.Close();
        if (c.records >= 0) openData(c.records);
        TMemoryStream value;
        grid->WriteBinaryData(&value);
        TMemoryStream expected;
        grid->SaveToStream(&expected, true, c.withBody);
        EXPECT_EQ(value.Bytes(), expected.Bytes());
    }
    // Without a data source the grid is stored whole.
    grid->SetDataSource(nullptr);
    TMemoryStream value;
    grid->WriteBinaryData(&value);
    TMemoryStream whole;
    grid->SaveToStream(&whole, true, true);
    EXPECT_EQ(value.Bytes(), whole.Bytes());
}

TEST_F(GridFormTest, FormLoadsIntoAGridBoundToADataSetWithRecords) {
    FormWithGrid written;
    fill(*written.grid);
    const std::vector<Byte> bytes = formBytes(written.root);
    openData(2);

    FormWithGrid read;
    read.grid->SetDataSource(&source);
    // A plain load of a bound grid is refused with the message ...
    TMemoryStream plain;
    written.grid->SaveToStream(&plain, false, true);
    read.grid->LoadFromStream(&plain);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_NE(savedForm(*read.grid), savedForm(*written.grid));
    // ... while the form's value is applied, and the binding stays.
    readForm(read.root, bytes);
    EXPECT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(savedForm(*read.grid), savedForm(*written.grid));
    EXPECT_EQ(read.grid->GetDataSource(), &source);
}

TEST_F(GridFormTest, FreedDataSourceIsForgotten) {
    auto temporary = std::make_unique<TDataSource>(nullptr);
    grid->SetDataSource(temporary.get());
    grid->SetMasterDataSource(temporary.get());
    temporary.reset();
    EXPECT_EQ(grid->GetDataSource(), nullptr);
    EXPECT_EQ(grid->GetMasterDataSource(), nullptr);
    EXPECT_EQ(grid->DataSetRecordCount(), 0);
}

TEST_F(GridFormTest, LoadedHandsTheGridWindowToTheSkinWhenBothSkinBitmapsAreSet) {
    auto window = std::make_unique<TForm>(nullptr);
    grid->SetParent(window.get());
    grid->HandleNeeded();
    grid->Loaded();
    EXPECT_EQ(grid->GetScrollSkin(), nullptr);  // no skin bitmaps: nothing skinned

    TBitmap strip16, strip18;
    strip16.SetSize(384, 16);
    strip18.SetSize(432, 18);
    grid->GetScroll16Bitmap()->Assign(&strip16);
    grid->Loaded();
    EXPECT_EQ(grid->GetScrollSkin(), nullptr);  // one is not enough
    grid->GetScroll18Bitmap()->Assign(&strip18);
    grid->Loaded();
    ASSERT_NE(grid->GetScrollSkin(), nullptr);
    const auto& windows = grid->GetScrollSkin()->GetWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].first, grid->GetHandle());
    EXPECT_EQ(windows[0].second, wtGrid);
    grid->Loaded();  // a window is skinned once
    EXPECT_EQ(grid->GetScrollSkin()->GetWindows().size(), 1u);
    grid->SetParent(nullptr);
}

}  // namespace
}  // namespace kiv
