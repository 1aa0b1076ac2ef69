// The blob viewer and the pictures of bound blob fields: the picture tests,
// what the viewer shows for each kind of content, its place and its menus,
// the load and save commands through the scripted dialogs, and a viewer
// that outlives the data set it showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dataops/ViewBlob.h"
#include "gif/GIFImage.h"
#include "grid/KivGridDataLink.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Shapes.h"
#include "platform/core/Strings.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"

namespace kiv {
namespace {

std::string utf8Of(const WideString& Text) { return Utf16ToUtf8(Text); }

// Saves the graphic through its own SaveToStream into a memory stream and returns exactly the
// bytes written, so a test can compare a picture's encoding or store it as blob content.
std::string bytesOf(TGraphic& Graphic) {
    TMemoryStream stream;
    Graphic.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
}

// Every sample picture (BMP, JPEG, GIF) is made from this one 4x3, 24-bit, all-red bitmap, so the
// formats differ only in encoding.
std::unique_ptr<TBitmap> smallBitmap() {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(4, 3);
    bitmap->Canvas()->GetBrush()->SetColor(clRed);
    bitmap->Canvas()->FillRect(Rect(0, 0, 4, 3));
    return bitmap;
}

std::string bmpBytes() { return bytesOf(*smallBitmap()); }
std::string jpegBytes() {
    TJPEGImage jpeg;
    // The temporary bitmap lives until the end of this statement, which covers the whole Assign
    // call.
    jpeg.Assign(smallBitmap().get());
    return bytesOf(jpeg);
}
std::string gifBytes() {
    TGIFImage gif;
    gif.Add(smallBitmap().get());
    return bytesOf(gif);
}
// Enhanced picks the stored format: true gives the EMF bytes the detectors and viewer treat as
// EMF, false the WMF ones.
std::string metafileBytes(bool Enhanced) {
    TMetafile metafile;
    metafile.SetWidth(20);
    metafile.SetHeight(10);
    {
        // The canvas sits in its own block so that it is destroyed, and its rectangle recorded
        // into the metafile, before the format is chosen and the bytes are saved.
        TMetafileCanvas canvas(&metafile);
        canvas.Rectangle(1, 1, 15, 8);
    }
    metafile.SetEnhanced(Enhanced);
    return bytesOf(metafile);
}
std::string paradoxBytes() {
    const std::string bmp = bmpBytes();
    std::string header(8, '\0');
    header[0] = 1;
    header[3] = 1;  // the 16-bit 256
    const auto size = static_cast<std::uint32_t>(bmp.size());
    for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return header + bmp;
}

// Reads the whole file in binary mode; a file that was never written gives an empty string, so a
// prefix check on it fails instead of throwing.
std::string fileBytes(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A blob value: one byte per character of an 8-bit string; none for no bytes.
Variant blobValue(const std::string& Bytes) {
    // An empty blob becomes Null, which the viewer shows as its empty caption rather than as
    // unknown content.
    if (Bytes.empty()) return Null();
    WideString wide;
    // Iterating as unsigned char widens each byte without sign extension, so 0xFF becomes the code
    // unit 0x00FF.
    for (const unsigned char ch : Bytes) wide.push_back(ch);
    return Variant::FromString(wide, varString);
}

// Rewinds to 0 after writing, because the detectors read the header from the current position; an
// empty string gives an empty stream.
std::unique_ptr<TMemoryStream> streamOf(const std::string& Bytes) {
    auto stream = std::make_unique<TMemoryStream>();
    if (!Bytes.empty()) stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    stream->SetPosition(0);
    return stream;
}

// ---- Picture tests ----

TEST(BlobPictureTests, HeadersDecide) {
    struct Case {
        const char* name;
        std::string bytes;
        bool bmp, jpeg, gif;
    };
    // Each case sits on a boundary: BM needs 15 bytes and 14 fail, JPEG needs all three start
    // bytes, and GIF matches in lower case but needs a seventh byte.
    const Case cases[] = {
        {"14 bytes of BM are too few", "BM" + std::string(12, 'x'), false, false, false},
        {"15 bytes of BM", "BM" + std::string(13, 'x'), true, false, false},
        {"JPEG start", std::string("\xFF\xD8\xFF", 3), false, true, false},
        {"two JPEG bytes", std::string("\xFF\xD8", 2), false, false, false},
        {"GIF in lower case", "gif89a!", false, false, true},
        {"six GIF bytes are too few", "GIF89a", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = streamOf(c.bytes);
        EXPECT_EQ(TfrmViewBlob::IsBitmap(*s), c.bmp);
        EXPECT_EQ(TfrmViewBlob::IsJpegImage(*s), c.jpeg);
        EXPECT_EQ(TfrmViewBlob::IsGifImage(*s), c.gif);
        // Each detector must leave the stream at position 0 whatever it answers, so the next
        // detector on the same stream starts at the header again.
        EXPECT_EQ(s->GetPosition(), 0);
    }
    // EMF and WMF share one picture class, so only the detectors tell them apart.
    const auto emf = streamOf(metafileBytes(true)), wmf = streamOf(metafileBytes(false));
    EXPECT_TRUE(TfrmViewBlob::IsEmfImage(*emf));
    EXPECT_FALSE(TfrmViewBlob::IsWmfImage(*emf));
    EXPECT_TRUE(TfrmViewBlob::IsWmfImage(*wmf));
}

// ---- A bound grid over blob fields ----

class BlobViewerTest : public test::GridTest<> {
public:
    BlobViewerTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // Columns are bound by field name in the same order as the field defs in SetUp, so column 1 is
    // the blob, 2 the graphic and 3 the memo.
    void shapeGrid() override {
        grid->SetRows(4);
        grid->SetCols(4);
        const char16_t* names[] = {u"name", u"pic", u"photo", u"notes"};
        for (int c = 0; c < 4; ++c) grid->GetColumns(c)->SetFieldName(names[c]);
    }
    // The data source has no owner here, so the fixture alone frees it in TearDown.
    void SetUp() override {
        GridTest::SetUp();
        data = std::make_unique<TMemoryDataSet>();
        data->AddFieldDef(u"name", ftWideString, 20);
        data->AddFieldDef(u"pic", ftBlob);
        data->AddFieldDef(u"photo", ftGraphic);
        data->AddFieldDef(u"notes", ftMemo);
        source = std::make_unique<TDataSource>(nullptr);
        source->SetDataSet(data.get());
        grid->SetDataSource(source.get());
    }
    void TearDown() override {
        // The grid is freed before the source and the data set it points to. The services are then
        // reset so one test's scripted handlers and recorded calls cannot reach the next test.
        grid.reset();
        source.reset();
        data.reset();
        DialogService::Reset();
        MessageBoxService::Reset();
        PopupMenuService::Reset();
        GridTest::TearDown();
    }
    // One record per blob content, in the pic column, a BMP in photo.
    void fill(const std::vector<std::string>& Blobs) {
        // Row i receives Blobs[i] in its pic field. Every row gets the same BMP in photo and the
        // same memo text, and auto-show is switched on only after the records exist.
        data->Open();
        for (const std::string& b : Blobs)
            data->AppendRecord({Variant(u"r"), blobValue(b), blobValue(bmpBytes()), Variant(u"备注")});
        grid->SetAutoShowBlobField(true);
    }
    // The viewer is one shared instance; tests compare this pointer to show that hiding does not
    // replace it.
    TfrmViewBlob* viewer() { return TfrmViewBlob::Instance(); }

    std::unique_ptr<TMemoryDataSet> data;
    std::unique_ptr<TDataSource> source;
    // Holds the files written by the load and save tests.
    test::TempDir dir;
};

TEST_F(BlobViewerTest, ShowsEachKindOfContent) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* shown;  // "image:<class>", "panel:<caption>"
    };
    const Case cases[] = {
        {"JPEG", jpegBytes(), "image:jpeg"},   {"GIF", gifBytes(), "image:gif"},
        {"BMP", bmpBytes(), "image:bitmap"},   {"EMF", metafileBytes(true), "image:metafile"},
        {"WMF", metafileBytes(false), "image:metafile"},
        {"unknown", "hello, world", "panel:( Unknow )"}, {"empty", "", "panel:( Empty )"},
    };
    std::vector<std::string> blobs;
    for (const Case& c : cases) blobs.push_back(c.bytes);
    // fill appends in case order, so the loop below reads case r from grid row r.
    fill(blobs);
    for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].name);
        grid->SetFocusCell(r, 1);
        grid->ShowBlob();
        ASSERT_NE(viewer(), nullptr);
        std::string shown;
        // Only one of the image and the panel should be visible. If neither is, shown stays empty
        // and the expectation fails with the case name traced.
        if (viewer()->Image1->GetVisible()) {
            TGraphic* g = viewer()->Image1->GetPicture()->GetGraphic();
            shown = dynamic_cast<TJPEGImage*>(g)  ? "image:jpeg"
                    : dynamic_cast<TGIFImage*>(g) ? "image:gif"
                    : dynamic_cast<TMetafile*>(g) ? "image:metafile"
                    : dynamic_cast<TBitmap*>(g)   ? "image:bitmap"
                                                  : "image:?";
        } else if (viewer()->Panel1->GetVisible()) {
            shown = "panel:" + utf8Of(viewer()->Panel1->GetCaption());
        }
        EXPECT_EQ(shown, cases[r].shown);
        // No display label is set on pic, so the viewer's caption is the plain field name.
        EXPECT_EQ(utf8Of(viewer()->GetCaption()), "pic");
        EXPECT_EQ(viewer()->GetCurrentField(), data->FieldByName(u"pic"));
    }
    // A memo column shows in the memo, a Paradox graphic in the data image.
    grid->SetFocusCell(0, 3);
    // Row 0, column 3 is the memo field, which the viewer shows as text in its memo control
    // instead of the image.
    grid->ShowBlob();
    EXPECT_TRUE(viewer()->DBMemo1->GetVisible());
    EXPECT_FALSE(viewer()->Image1->GetVisible());
    EXPECT_EQ(utf8Of(viewer()->DBMemo1->GetText()), "备注");
}

TEST_F(BlobViewerTest, ParadoxGraphicShowsInTheDataImage) {
    fill({paradoxBytes()});
    // Only the pic field holds the 8-byte header; photo holds a bare BMP, so the same check must
    // reject it.
    EXPECT_TRUE(TCustomKivGrid::IsParadoxGraphic(data->FieldByName(u"pic")));
    EXPECT_FALSE(TCustomKivGrid::IsParadoxGraphic(data->FieldByName(u"photo")));
    grid->SetFocusCell(0, 1);
    grid->ShowBlob();
    EXPECT_TRUE(viewer()->DBImage1->GetVisible());
    // The data image is bound to the field by name, not given a copy of the picture.
    EXPECT_EQ(utf8Of(viewer()->DBImage1->GetDataField()), "pic");
}

TEST_F(BlobViewerTest, OneViewerAtTheWorkAreaCornerWithItsMenusAndFilters) {
    fill({jpegBytes()});
    grid->SetFocusCell(0, 1);
    grid->ShowBlob();
    TfrmViewBlob* v = viewer();
    ASSERT_NE(v, nullptr);
    // The numbers put the viewer's far corner at the work area's corner: 1635 + 285 = 1920 and 841
    // + 199 = 1040.
    EXPECT_EQ(v->GetLeft(), 1635);
    EXPECT_EQ(v->GetTop(), 841);
    EXPECT_EQ(v->GetWidth(), 285);
    EXPECT_EQ(v->GetHeight(), 199);
    EXPECT_EQ(utf8Of(v->menLoadImage->GetCaption()), "从文件装载(&L)...");
    EXPECT_EQ(utf8Of(v->menSImg->GetCaption()), "保存到文件(&S)...");
    // Three items, with a separator in the middle between the load and save commands.
    EXPECT_EQ(v->pmenImage->GetItems()->GetCount(), 3);
    EXPECT_TRUE(v->pmenImage->GetItems()->GetItems(1)->IsLine());
    EXPECT_EQ(utf8Of(v->dlgOpenBlob.Filter),
              "All Image File(*.jpg,*.jpeg,*.bmp,*.gif,*.emf,*.wmf)|*.jpg;*.jpeg;*.bmp;*.gif;*.emf;*.wmf|JPEG Image "
              "File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|GIF Image (*.gif)|*.gif|"
              "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Any File(*.*)|*.*");
    // Unlike the open filter, this one has no combined entry. FilterIndex 1 is .jpg, 3 is .bmp and
    // 7 is any file, which are the indexes SavingPicksTheFormat scripts.
    EXPECT_EQ(utf8Of(v->dlgSaveImage.Filter),
              "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|CompuServe GIF "
              "Image (*.gif)|*.gif|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Any File (*.*)|*.*");
    // The picture's menu opens at a right-button release over it.
    v->Image1->Perform(WM_RBUTTONUP, 0, PointToLParam(TPoint{5, 5}));
    // The popup service records popups instead of showing them, so exactly one record proves the
    // right-button release opened pmenImage.
    ASSERT_EQ(PopupMenuService::Records().size(), 1u);
    EXPECT_EQ(PopupMenuService::Records()[0].Menu, v->pmenImage);
    // Turning the option off hides the viewer and keeps it.
    grid->SetAutoShowBlobField(false);
    // Turning the option off only hides the viewer; turning it back on shows the same instance
    // again.
    EXPECT_FALSE(v->GetVisible());
    EXPECT_EQ(viewer(), v);
    grid->SetAutoShowBlobField(true);
    EXPECT_TRUE(v->GetVisible());
}

TEST_F(BlobViewerTest, CellPicturesOfBlobFields) {
    fill({jpegBytes(), "junk!"});
    // The data link's active record is noted before reading row 1, which is not the current
    // record, to prove the read does not move it.
    const int active = grid->GetDataLink()->GetActiveRecord();
    std::unique_ptr<TGraphic> picture = grid->GetDBCellGraphic(0, 1);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.get()), nullptr) << "a JPEG blob gives a JPEG picture";
    // Bytes that no detector accepts give no picture at all, rather than an empty one.
    EXPECT_EQ(grid->GetDBCellGraphic(1, 1), nullptr);
    EXPECT_EQ(grid->GetDBCellGraphic(0, 0), nullptr) << "not a blob field";
    EXPECT_EQ(grid->GetDataLink()->GetActiveRecord(), active) << "read without moving the link";
    grid->SetAutoShowBlobField(false);
    // With auto-show off, even the JPEG cell returns no picture.
    EXPECT_EQ(grid->GetDBCellGraphic(0, 1), nullptr);
}

TEST_F(BlobViewerTest, GraphicFieldRefusesANonBitmapFile) {
    fill({jpegBytes()});
    const std::string jpegFile = dir.NativeFile("p.jpg"), bmpFile = dir.NativeFile("p.bmp");
    std::ofstream(jpegFile, std::ios::binary) << jpegBytes();
    // A 2x2 bitmap differs from photo's 4x3 one, so a successful load is visible in the stored
    // bytes.
    TBitmap other;
    other.SetPixelFormat(pf24bit);
    other.SetSize(2, 2);
    const std::string otherBytes = bytesOf(other);
    std::ofstream(bmpFile, std::ios::binary) << otherBytes;
    // The handler captures chosen by reference, so reassigning it before the second click
    // redirects that dialog to the BMP file.
    std::string chosen = jpegFile;
    // Returning true accepts the dialog with the scripted file name.
    DialogService::SetHandler(TCommonDialogKind::Open, [&](TDialogRequest& Request) {
        auto* record = static_cast<TFileDialogData*>(Request.Data);
        EXPECT_EQ(record->Filter, FilterToRecord(TfrmViewBlob::OpenFilter));
        record->FileName = Utf8ToUtf16(chosen);
        return true;
    });
    // The message names the field by its display label, which is set here to check that it is
    // used.
    data->FieldByName(u"photo")->SetDisplayLabel(u"照片");
    grid->SetFocusCell(0, 2);
    grid->ShowBlob();
    viewer()->menLoadImageClick(nullptr);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(utf8Of(MessageBoxService::Records()[0].Text), "Invalid format type for 照片");
    EXPECT_EQ(utf8Of(MessageBoxService::Records()[0].Caption), "提示");
    EXPECT_EQ(MessageBoxService::Records()[0].Flags, 64u);
    // The refused load must leave no edit pending and keep the original content.
    EXPECT_EQ(data->GetState(), dsBrowse);
    EXPECT_EQ(static_cast<TBlobField*>(data->FieldByName(u"photo"))->GetBytes(), bmpBytes()) << "nothing loaded";
    chosen = bmpFile;
    viewer()->menLoadImageClick(nullptr);
    // After an accepted load the record is posted, so the data set is back in browse state.
    EXPECT_EQ(data->GetState(), dsBrowse) << "loaded and posted";
    EXPECT_EQ(static_cast<TBlobField*>(data->FieldByName(u"photo"))->GetBytes(), otherBytes);
}

TEST_F(BlobViewerTest, SavingPicksTheFormat) {
    fill({jpegBytes()});
    grid->SetFocusCell(0, 1);
    grid->ShowBlob();
    struct Case {
        const char* name;
        std::string file;
        int filter;
        std::string written;
        const char* start;  // the written file's first bytes
    };
    // Cases by rule. No extension takes the filter's format and extension. A name matching the
    // content keeps the bytes even in upper case. A .gif name converts despite filter 1. An
    // unknown extension gets the raw blob.
    const Case cases[] = {
        {"no extension, third filter: a bitmap", "a", 3, "a.bmp", "BM"},
        {"same format: unchanged", "b.JPG", 1, "b.JPG", "\xFF\xD8"},
        {"gif", "c.gif", 1, "c.gif", "GIF"},
        {"other extension: the raw content", "d.dat", 7, "d.dat", "\xFF\xD8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler is replaced for each case; it reads c by reference, which is valid because
        // the click runs within the same iteration.
        DialogService::SetHandler(TCommonDialogKind::Save, [&](TDialogRequest& Request) {
            auto* dialog = static_cast<TFileDialogData*>(Request.Data);
            dialog->FileName = Utf8ToUtf16(dir.NativeFile(c.file));
            dialog->FilterIndex = c.filter;
            return true;
        });
        viewer()->menSImgClick(nullptr);
        const std::string written = fileBytes(dir.NativeFile(c.written));
        // Only the start is compared, because converted encodings need not be byte-stable; the
        // unchanged case also compares the full content.
        EXPECT_EQ(written.substr(0, std::string(c.start).size()), c.start);
        if (std::string(c.name).find("unchanged") != std::string::npos) {
            EXPECT_EQ(written, jpegBytes());
        }
    }
}

// The viewer forgets a field whose data set goes away; its commands then do nothing.
TEST_F(BlobViewerTest, ViewerForgetsTheFieldOfAFreedDataSet) {
    fill({jpegBytes()});
    grid->SetFocusCell(0, 1);
    grid->ShowBlob();
    ASSERT_NE(viewer()->GetCurrentField(), nullptr);
    // An accepting handler is installed, so an empty request list below proves neither command
    // opened a dialog.
    DialogService::SetHandler(TCommonDialogKind::Open, [](TDialogRequest&) { return true; });
    // The data set is freed while the grid and the viewer are still alive.
    data.reset();
    EXPECT_EQ(viewer()->GetCurrentField(), nullptr);
    viewer()->menLImgClick(nullptr);
    viewer()->menSImgClick(nullptr);
    EXPECT_TRUE(DialogService::Requests().empty());
    // Freeing the source clears the grid's pointer to it, so TearDown does not touch a freed
    // source.
    source.reset();
    EXPECT_EQ(grid->GetDataSource(), nullptr);
}

// A memo of the master data set shown in the viewer: closing that data set
// frees the field, and the viewer lets go of it (by the name it kept, never
// reading the freed field) and its commands do nothing; a column field that
// goes away unbinds the viewer's control the same way.
TEST_F(BlobViewerTest, ViewerLetsGoOfAFieldThatGoesAway) {
    fill({bmpBytes()});
    // The master data set and its source live on the stack and die when the test body ends, before
    // TearDown frees the grid, hence the detach at the end.
    TMemoryDataSet master;
    master.AddFieldDef(u"remark", ftMemo);
    master.Open();
    master.AppendRecord({Variant(u"主表备注")});
    TDataSource masterSource(nullptr);
    masterSource.SetDataSet(&master);
    grid->SetMasterDataSource(&masterSource);
    // This binds cell (0,0) to the master's memo by name; the viewer below ends up showing the
    // master's field, not the body's name column.
    grid->Cells(0, 0)->SetFieldName(u"remark");
    grid->SetFocusCell(0, 0);
    grid->ShowBlob();
    ASSERT_EQ(viewer()->GetCurrentField(), master.FieldByName(u"remark"));
    ASSERT_EQ(utf8Of(viewer()->DBMemo1->GetDataField()), "remark");
    DialogService::SetHandler(TCommonDialogKind::Save, [](TDialogRequest&) { return true; });
    // Closing frees the master's fields, and the viewer must drop the field it showed.
    master.Close();
    EXPECT_EQ(viewer()->GetCurrentField(), nullptr);
    EXPECT_EQ(viewer()->DBMemo1->GetDataField(), u"");
    viewer()->menSImgClick(nullptr);
    EXPECT_TRUE(DialogService::Requests().empty());
    // Reopening creates new field objects, and ShowBlob finds the new remark field by name.
    master.Open();
    grid->ShowBlob();
    EXPECT_EQ(viewer()->GetCurrentField(), master.FieldByName(u"remark")) << "shown again from the new field";

    // A body memo: the grid hears of its column's field and tells the viewer.
    grid->SetFocusCell(0, 3);
    grid->ShowBlob();
    ASSERT_EQ(utf8Of(viewer()->DBMemo1->GetDataField()), "notes");
    TField* notes = data->FieldByName(u"notes");
    // Called directly, in place of the grid's notice that a column's field is going away.
    viewer()->FieldGone(notes);
    EXPECT_EQ(viewer()->DBMemo1->GetDataField(), u"");
    EXPECT_EQ(viewer()->GetCurrentField(), nullptr);
    // Detaches the master before the stack objects are destroyed, so the grid keeps no pointer to
    // a freed source.
    grid->SetMasterDataSource(nullptr);
}

}  // namespace
}  // namespace kiv
