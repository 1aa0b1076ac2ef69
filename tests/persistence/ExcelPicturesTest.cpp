// Cell pictures exported to a workbook, read back from the file written:
// each picture's drawing anchors (from and to cell with their offsets) and
// the size of the image stored, on rows taller than the sheet's default and
// with a picture larger than its cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/office/PackageTestUtil.h"

namespace kiv {
namespace {

// A drawing anchor as the file gives it: zero-based cells, offsets in
// pixels (the file's EMUs / 9525), the picture's extent in pixels and the
// media part it shows.
struct Anchor {
    int FromCol, FromColOff, FromRow, FromRowOff;
    int ToCol, ToColOff, ToRow, ToRowOff;
    int Width, Height;
    std::string Embed;
};

std::vector<Anchor> anchorsOf(const std::string& drawing) {
    static const std::regex anchor(
        "<xdr:from><xdr:col>(\\d+)</xdr:col><xdr:colOff>(\\d+)</xdr:colOff><xdr:row>(\\d+)</"
        "xdr:row><xdr:rowOff>(\\d+)</xdr:rowOff></xdr:from>"
        "<xdr:to><xdr:col>(\\d+)</xdr:col><xdr:colOff>(\\d+)</xdr:colOff><xdr:row>(\\d+)</"
        "xdr:row><xdr:rowOff>(\\d+)</xdr:rowOff></xdr:to>"
        ".*?r:embed=\"(rId\\d+)\".*?<a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"");
    std::vector<Anchor> out;
    const auto px = [](const std::ssub_match& m) { return static_cast<int>(std::stoll(m.str()) / 9525); };
    for (auto it = std::sregex_iterator(drawing.begin(), drawing.end(), anchor); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        out.push_back(Anchor{std::stoi(m[1].str()), px(m[2]), std::stoi(m[3].str()), px(m[4]),
                             std::stoi(m[5].str()), px(m[6]), std::stoi(m[7].str()), px(m[8]), px(m[10]),
                             px(m[11]), m[9].str()});
    }
    return out;
}

// The media part a drawing relationship names ("../media/image1.bmp" ->
// "xl/media/image1.bmp").
std::string mediaOf(const std::string& rels, const std::string& id) {
    const std::regex target("Id=\"" + id + "\"[^>]*Target=\"\\.\\./media/([^\"]+)\"");
    std::smatch m;
    return std::regex_search(rels, m, target) ? "xl/media/" + m[1].str() : std::string();
}

// A bitmap file's width and height (from its header), and the colour of
// one pixel counted from the top-left (24- or 32-bit bottom-up rows).
struct BmpFacts {
    int Width = 0, Height = 0;
    std::uint32_t Centre = 0;
};

BmpFacts bmpFacts(const std::string& bytes) {
    BmpFacts f;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return f;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    const std::uint32_t offset = u32(10);
    f.Width = static_cast<int>(u32(18));
    f.Height = static_cast<int>(u32(22));
    const int bits = static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
    if ((bits != 24 && bits != 32) || f.Width <= 0 || f.Height <= 0) return f;
    const std::size_t stride = ((static_cast<std::size_t>(f.Width) * bits / 8) + 3) / 4 * 4;
    const int x = f.Width / 2, y = f.Height / 2;
    const std::size_t at = offset + static_cast<std::size_t>(f.Height - 1 - y) * stride +
                           static_cast<std::size_t>(x) * (bits / 8);
    if (at + 3 > bytes.size()) return f;
    // Stored blue, green, red; given back as a TColor (red in the low byte).
    f.Centre = static_cast<unsigned char>(bytes[at + 2]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
    return f;
}

class ExcelPicturesTest : public test::GridTest<> {
protected:
    ExcelPicturesTest() : GridTest(test::GridHost::TopLevel) {}
    test::TempDir dir;
};

// Rows of 70 pixels and a column B of 160 pixels, taller than the sheet's
// default rows (the sheet's rows, in whole points, are 69 pixels).  Each
// picture keeps its place and the size it has in its cell, and goes as the
// cell shows it: within the default picture margins (4 left and right, 2
// top and bottom), so a picture taller or larger than its cell is cut to
// the 152 x 66 the cell shows and covers no other cell.
TEST_F(ExcelPicturesTest, PicturesKeepTheirPlaceAndSizeInTheirCells) {
    grid->SetRows(4);
    grid->SetCols(3);
    for (int r = 0; r < 4; ++r) grid->SetRowHeight(r, 70);
    grid->SetColWidth(1, 160);
    struct Case {
        const char* name;
        int row;
        int width, height;
        TAlignment hor;
        TVerAlignment ver;
        TColor colour;
        // What the file holds: the anchor (zero-based sheet rows and
        // columns, offsets in pixels) and the image's size.
        Anchor expected;
    };
    const Case cases[] = {
        {"a small picture centred in B1", 0, 40, 30, taCenter, vtaCenter, clRed,
         Anchor{1, 60, 0, 20, 1, 100, 0, 50, 40, 30, ""}},
        {"a picture taller than its cell, from the top of B2", 1, 30, 80, taLeftJustify, vtaTop, clLime,
         Anchor{1, 4, 1, 2, 1, 34, 1, 68, 30, 66, ""}},
        {"a picture larger than its cell, centred in B4", 3, 640, 480, taCenter, vtaCenter, clBlue,
         Anchor{1, 4, 3, 2, 1, 156, 3, 68, 152, 66, ""}},
    };
    std::vector<std::unique_ptr<TBitmap>> pictures;
    for (const Case& c : cases) {
        pictures.push_back(test::PlainBitmap(c.width, c.height, c.colour));
        TCellInfo* cell = grid->Cells(c.row, 1);
        cell->SetBackColor(clYellow);
        cell->SetGraphicHorAlignment(c.hor);
        cell->SetGraphicVerAlignment(c.ver);
        cell->GetGraphic()->SetGraphic(pictures.back().get());
    }
    const std::string file = Utf16ToUtf8(dir.File("pics.xlsx"));
    ASSERT_TRUE(grid->ExportToExcel(dir.File("pics.xlsx"), u"", nullptr, true, nullptr, true, 1, u"Pics"));
    const std::string drawing = test::ReadPart(file, "xl/drawings/drawing1.xml");
    const std::string rels = test::ReadPart(file, "xl/drawings/_rels/drawing1.xml.rels");
    const std::vector<Anchor> anchors = anchorsOf(drawing);
    ASSERT_EQ(anchors.size(), std::size(cases)) << drawing;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const Case& c = cases[i];
        const Anchor& a = anchors[i];
        const Anchor& e = c.expected;
        SCOPED_TRACE(c.name);
        EXPECT_EQ((std::vector<int>{a.FromCol, a.FromColOff, a.FromRow, a.FromRowOff}),
                  (std::vector<int>{e.FromCol, e.FromColOff, e.FromRow, e.FromRowOff}));
        EXPECT_EQ((std::vector<int>{a.ToCol, a.ToColOff, a.ToRow, a.ToRowOff}),
                  (std::vector<int>{e.ToCol, e.ToColOff, e.ToRow, e.ToRowOff}));
        EXPECT_EQ(a.Width, e.Width);
        EXPECT_EQ(a.Height, e.Height);
        const BmpFacts image = bmpFacts(test::ReadPart(file, mediaOf(rels, a.Embed)));
        EXPECT_EQ(image.Width, e.Width);
        EXPECT_EQ(image.Height, e.Height);
        EXPECT_EQ(image.Centre, static_cast<std::uint32_t>(c.colour)) << "the picture, not the fill";
    }
}

}  // namespace
}  // namespace kiv
