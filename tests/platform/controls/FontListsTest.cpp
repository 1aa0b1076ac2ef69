// The font chooser's lists over a fake set of families: names sorted and
// each once with its font type, the sizes of scalable and raster faces, and
// the scripts of a face.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/FontLists.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/controls/FontTestUtil.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// A raster face whose pixel sizes repeat a point size and include one with
// no height left; a vector, a device and two TrueType faces (one listed twice
// in another case); given out of name order.
std::vector<TFontFamilyInfo> listFamilies() {
    return {
        {u"Courier",
         RASTER_FONTTYPE,
         true,
         {ANSI_CHARSET, RUSSIAN_CHARSET},
         {},
         {RasterFontSize(20, 3), RasterFontSize(13, 0), RasterFontSize(16, 3), RasterFontSize(3, 3),
          RasterFontSize(14, 2)}},
        {u"Roman", 0, false, {ANSI_CHARSET}, {}, {}},
        {u"Printer Roman", DEVICE_FONTTYPE, false, {ANSI_CHARSET}, {}, {RasterFontSize(24, 4)}},
        {u"Arial", TRUETYPE_FONTTYPE, false, {GB2312_CHARSET, ANSI_CHARSET}, {u"Regular", u"Bold"}, {}},
        {u"arial", TRUETYPE_FONTTYPE, false, {EASTEUROPE_CHARSET}, {}, {}},
        {u"Symbol", TRUETYPE_FONTTYPE, false, {SYMBOL_CHARSET}, {}, {}},
    };
}

class FontListsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        SetFontFamilySource(listFamilies);
    }
    void TearDown() override {
        SetFontFamilySource(nullptr);
        WindowsTest::TearDown();
    }
};

TEST_F(FontListsTest, FamiliesSortedOnceWithTheirType) {
    TStringList items;
    items.Add(u"left over");
    FillFontFamilies(&items);
    struct Row {
        const char16_t* name;
        DWORD type;
    };
    const Row expected[] = {{u"Arial", TRUETYPE_FONTTYPE},
                            {u"Courier", RASTER_FONTTYPE},
                            {u"Printer Roman", DEVICE_FONTTYPE},
                            {u"Roman", 0},
                            {u"Symbol", TRUETYPE_FONTTYPE}};
    ASSERT_EQ(items.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items.Get(i), expected[i].name) << i;
        EXPECT_EQ(FontListItemData(&items, i), static_cast<std::intptr_t>(expected[i].type)) << i;
    }
    // A printer answers the same families: nothing is listed twice.
    TBitmap page(10, 10);
    EXPECT_EQ(ListFontFamilies(page.Canvas()->GetHandle()).size(), 5u);
    const auto families = ListFontFamilies();
    EXPECT_TRUE(families[1].FixedPitch) << "Courier";
    EXPECT_FALSE(families[0].FixedPitch) << "Arial";
    EXPECT_EQ(families[4].Charset, SYMBOL_CHARSET);
}

TEST_F(FontListsTest, SizesOfAFace) {
    const std::vector<int> standard(std::begin(StandardFontSizes), std::end(StandardFontSizes));
    struct Case {
        const char* name;
        const char16_t* face;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        // 17, 13, 13, 0 and 12 pixels of character height at 96 pixels per
        // inch: 12.75, 9.75, 9.75 (once), none, 9.
        {"raster: ascending, each once", u"Courier", {9, 10, 13}},
        {"TrueType: the standard sizes", u"Arial", standard},
        {"the face compares without case", u"ARIAL", standard},
        {"vector font", u"Roman", standard},
        {"device font", u"Printer Roman", standard},
        {"unknown face", u"Nowhere", {}},
        {"no face", u"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ListFontSizes(c.face), c.sizes) << c.name;
    TStringList items;
    FillFontSizes(&items, u"Courier");
    EXPECT_EQ(items.GetText(), u"9\r\n10\r\n13\r\n");
}

TEST_F(FontListsTest, ScriptsOfAFace) {
    struct Case {
        const char* name;
        const char16_t* face;
        std::vector<Byte> charsets;
    };
    const Case cases[] = {
        {"both listings of a face", u"Arial", {ANSI_CHARSET, EASTEUROPE_CHARSET, GB2312_CHARSET}},
        {"raster face", u"courier", {ANSI_CHARSET, RUSSIAN_CHARSET}},
        {"symbol face", u"Symbol", {SYMBOL_CHARSET}},
        {"unknown face", u"Nowhere", {}},
    };
    for (const Case& c : cases) {
        std::vector<Byte> charsets;
        for (const TFontScript& s : ListFontScripts(c.face)) charsets.push_back(s.Charset);
        EXPECT_EQ(charsets, c.charsets) << c.name;
    }
    TStringList items;
    FillFontScripts(&items, u"Courier");
    ASSERT_EQ(items.GetCount(), 2);
    EXPECT_EQ(items.Get(1), FontScriptName(RUSSIAN_CHARSET));
    EXPECT_EQ(FontListItemData(&items, 1), RUSSIAN_CHARSET);
}

}  // namespace
}  // namespace kiv::test
