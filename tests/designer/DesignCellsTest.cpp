// DesignCells: the grid goes to the designer as a copy and comes back only
// when the designer closes with OK and edits this grid (Internal).
#include <gtest/gtest.h>
#include <unistd.h>

#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/windows/Dialogs.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

std::vector<Byte> saved(TCustomKivGrid& grid) {
    TMemoryStream s;
    grid.SaveToStream(&s, false, true);
    return s.Bytes();
}

class DesignCellsTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetCols(3);
        grid->SetRows(4);
        grid->Cells(1, 1)->SetText(u"mine");
    }
    void TearDown() override {
        TfrmDesign::OnDesignerShow = nullptr;
        GridTest::TearDown();
    }
    // The designer shows, records what it got, edits its grid and closes.
    void designerDoes(TModalResult result) {
        TfrmDesign::OnDesignerShow = [this, result](TfrmDesign& d) {
            seenText = d.GetGrid()->Cells(1, 1)->GetText();
            seenInternal = d.GetInternalDesign();
            seenDesignerFlag = d.GetGrid()->GetDesignerGrid();
            d.GetGrid()->Cells(1, 0)->SetText(u"designed");
            designedBytes = saved(*d.GetGrid());
            // OK through its command, which asks nothing more when the form closes.
            if (result == mrOk)
                d.btnOKClick(nullptr);
            else
                d.SetModalResult(result);
        };
    }
    WideString seenText;
    bool seenInternal = false, seenDesignerFlag = false;
    std::vector<Byte> designedBytes;
};

TEST_F(DesignCellsTest, CancelLeavesTheGridByteIdentical) {
    const std::vector<Byte> before = saved(*grid);
    designerDoes(mrCancel);
    EXPECT_FALSE(grid->DesignCells(true, u""));
    EXPECT_EQ(seenText, u"mine");
    EXPECT_TRUE(seenInternal);
    EXPECT_TRUE(seenDesignerFlag);
    EXPECT_EQ(saved(*grid), before);
}

TEST_F(DesignCellsTest, InternalOkTakesTheDesignersGridEvenWithoutAWindow) {
    ASSERT_FALSE(grid->HandleAllocated());
    // The design grid prints through the designer's print component, so its
    // stream carries print settings; this grid takes them into its own.
    TKivPrint print(nullptr);
    print.SetKivGrid(grid.get());
    designerDoes(mrOk);
    EXPECT_TRUE(grid->DesignCells(true, u""));
    EXPECT_EQ(grid->Cells(1, 0)->GetText(), u"designed");
    EXPECT_EQ(saved(*grid), designedBytes);
}

TEST_F(DesignCellsTest, FileDesignLoadsAnExistingFileOrCopiesAMissingOne) {
    char pattern[] = "/tmp/kivdesignXXXXXX";
    const std::string dir = mkdtemp(pattern);
    const WideString file = AnsiToWide(dir + "/a.kld");
    TKivGrid other(nullptr);
    other.SetCols(2);
    other.SetRows(2);
    other.Cells(1, 1)->SetText(u"from file");
    other.SaveToFile(file, true);

    const std::vector<Byte> before = saved(*grid);
    designerDoes(mrOk);
    EXPECT_TRUE(grid->DesignCells(false, file));
    EXPECT_EQ(seenText, u"from file");
    EXPECT_FALSE(seenInternal);
    EXPECT_EQ(saved(*grid), before);

    EXPECT_TRUE(grid->DesignCells(false, AnsiToWide(dir + "/missing.kld")));
    EXPECT_EQ(seenText, u"mine");
    EXPECT_EQ(saved(*grid), before);
    DeleteFile(file);
    rmdir(dir.c_str());
}

// A grid bound to a data set with records hands over only its title and
// footer rows and its data source; the designed grid comes back although the
// binding would refuse a plain load.
TEST_F(DesignCellsTest, BoundGridTravelsWithoutItsBodyAndTakesTheResultBack) {
    MessageBoxService::Reset();
    TMemoryDataSet data;
    data.AddFieldDef(u"Name", ftWideString, 20);
    data.Open();
    data.AppendRecord({Variant(u"r")});
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    grid->SetTitleRows(1);
    grid->Cells(0, 0)->SetText(u"title");
    grid->SetDataSource(&source);
    grid->SetMasterDataSource(&source);
    TDataSource *seenSource = nullptr, *seenMaster = nullptr;
    int seenRows = 0, seenBody = 0;
    TfrmDesign::OnDesignerShow = [&](TfrmDesign& d) {
        seenSource = d.GetGrid()->GetDataSource();
        seenMaster = d.GetGrid()->GetMasterDataSource();
        seenRows = d.GetGrid()->GetRows();
        // The binding lays out the body for the record (four placeholder
        // rows while the designer's grid has no window yet).
        seenBody = d.GetGrid()->HandleAllocated() ? 1 : 4;
        d.GetGrid()->Cells(0, 1)->SetText(u"designed");
        d.btnOKClick(nullptr);
    };
    EXPECT_TRUE(grid->DesignCells(true, u""));
    EXPECT_EQ(seenSource, &source);
    EXPECT_EQ(seenMaster, &source);
    EXPECT_EQ(seenRows, 1 + seenBody) << "the title row over the bound body";
    EXPECT_EQ(grid->GetRows(), 1);
    // The title row survives the binding's refill through the cells block streams.
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"title");
    EXPECT_EQ(grid->Cells(0, 1)->GetText(), u"designed");
    EXPECT_EQ(grid->GetDataSource(), &source);
    EXPECT_TRUE(MessageBoxService::Records().empty());
    grid->SetDataSource(nullptr);
    grid->SetMasterDataSource(nullptr);
}

}  // namespace
}  // namespace kiv
