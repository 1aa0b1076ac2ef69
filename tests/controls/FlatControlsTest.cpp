// The flat combo boxes: the list height, and the font combo's list of
// families (each once, with its type bits), its reset at a font change and
// its choice of the first family for a text that names none.
#include <gtest/gtest.h>

#include "controls/KivFlatControls.h"
#include "platform/core/Strings.h"
#include "platform/graphics/FontFamilies.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

std::vector<TFontFamilyInfo> Families() {
    TFontFamilyInfo raster{u"Courier", RASTER_FONTTYPE, true, {ANSI_CHARSET}, {}, {}};
    raster.Sizes.push_back(TFontFamilySize{});
    raster.Sizes.back().Metrics.tmHeight = 13;
    TFontFamilyInfo arial{u"Arial", TRUETYPE_FONTTYPE, false, {ANSI_CHARSET}, {}, {}};
    TFontFamilyInfo again{u"Arial", TRUETYPE_FONTTYPE, false, {GB2312_CHARSET}, {}, {}};
    TFontFamilyInfo symbol{u"Symbol", TRUETYPE_FONTTYPE, false, {SYMBOL_CHARSET}, {}, {}};
    TFontFamilyInfo chinese{u"宋体", TRUETYPE_FONTTYPE, false, {GB2312_CHARSET}, {}, {}};
    for (TFontFamilyInfo* f : {&arial, &again, &symbol, &chinese}) {
        f->Sizes.push_back(TFontFamilySize{});
        f->Sizes.back().Metrics.tmHeight = 16;
    }
    return {raster, arial, again, symbol, chinese};
}

class FlatControlsTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        SetFontFamilySource(Families);
    }
    void TearDown() override {
        SetFontFamilySource({});
        WindowsTest::TearDown();
    }
};

TEST_F(FlatControlsTest, ListHeightFollowsItemsAndDropDownCount) {
    TForm form(nullptr);
    auto* combo = new TKivFlatComboBox(&form);
    combo->SetParent(&form);
    const int h = combo->GetItemHeight();
    EXPECT_EQ(combo->GetListHeight(), h + 4);
    for (const char16_t* item : {u"a", u"b", u"c"}) combo->GetItems()->Add(item);
    combo->SetDropDownCount(8);
    EXPECT_EQ(combo->GetListHeight(), 3 * h + 4);
    combo->SetDropDownCount(2);
    EXPECT_EQ(combo->GetListHeight(), 2 * h + 4);
    combo->SetDropDownCount(0);
    EXPECT_EQ(combo->GetListHeight(), h + 4);
}

TEST_F(FlatControlsTest, FontListHoldsEachFamilyOnceWithItsTypeBits) {
    TForm form(nullptr);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    fonts->HandleNeeded();
    TStrings* items = fonts->GetItems();
    ASSERT_EQ(items->GetCount(), 4);  // sorted, "Arial" once
    struct Case {
        WideString Name;
        std::intptr_t Data;
    };
    const Case cases[] = {{u"Arial", TRUETYPE_FONTTYPE | FontItemNotSymbol},
                          {u"Courier", RASTER_FONTTYPE | FontItemNotSymbol},
                          {u"Symbol", TRUETYPE_FONTTYPE},
                          {u"宋体", TRUETYPE_FONTTYPE | FontItemNotSymbol}};
    for (const Case& c : cases) {
        const int at = items->IndexOf(c.Name);
        ASSERT_GE(at, 0) << Utf16ToUtf8(c.Name);
        EXPECT_EQ(fonts->GetItemData(at), c.Data) << Utf16ToUtf8(c.Name);
    }
    EXPECT_EQ(fonts->GetDropDownCount(), 12);
    EXPECT_TRUE(fonts->GetReadOnly());
    ASSERT_NE(fonts->GetTrueTypeGlyph(), nullptr);
    EXPECT_EQ(fonts->GetTrueTypeGlyph()->GetWidth(), 15);
    EXPECT_EQ(fonts->GetTrueTypeGlyph()->GetHeight(), 12);
}

TEST_F(FlatControlsTest, AFontChangeRefillsAndATextNamingNoFamilySelectsTheFirst) {
    TForm form(nullptr);
    auto* fonts = new TKivFlatFontComboBox(&form);
    fonts->SetParent(&form);
    fonts->HandleNeeded();
    fonts->SetItemIndex(fonts->GetItems()->IndexOf(u"Symbol"));
    // A new family arrives: the form passes the font change on, the list is
    // refilled and the chosen family stays chosen.
    SetFontFamilySource([] {
        auto list = Families();
        list.push_back(TFontFamilyInfo{u"Zapf", TRUETYPE_FONTTYPE, false, {ANSI_CHARSET}, {}, {}});
        list.back().Sizes.push_back(TFontFamilySize{});
        return list;
    });
    EXPECT_EQ(fonts->GetItems()->GetCount(), 5);
    EXPECT_EQ(fonts->GetText(), u"Symbol");
    // A stored text that names no family: the first family.
    fonts->SetText(u"Nowhere");
    fonts->Reset();
    EXPECT_EQ(fonts->GetItemIndex(), 0);
    EXPECT_EQ(fonts->GetText(), u"Arial");
}

}  // namespace
}  // namespace kiv
