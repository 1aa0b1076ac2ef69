// Font families: the enumerations over fontconfig (the repository's fonts)
// and over a fake list of raster, device and TrueType families.
#include <gtest/gtest.h>

#include "WindowsTestUtil.h"
#include "platform/core/Strings.h"
#include "platform/graphics/FontFamilies.h"

namespace kiv::test {
namespace {

// One record per callback, holding the fields the tests compare; the enumeration helpers fill one
// in the order the callback receives them.
struct Seen {
    WideString Face;
    WideString Style;
    WideString Script;
    Byte Charset;
    DWORD Type;
    int Height;
    Byte PitchAndFamily;
};

// Enumerates with a LOGFONT carrying Face and Charset and collects every entry; an empty face with
// DEFAULT_CHARSET asks for every family in every set.
std::vector<Seen> EnumEx(const WideString& face, Byte charset) {
    LOGFONT lf;
    lf.lfCharSet = charset;
    SetFaceName(lf, face);
    std::vector<Seen> out;
    EnumFontFamiliesEx(
        nullptr, &lf,
        [&](const ENUMLOGFONTEX* f, const NEWTEXTMETRICEX* tm, DWORD type, LPARAM) {
            out.push_back({FaceNameOf(f->elfLogFont), f->elfStyle, f->elfScript, f->elfLogFont.lfCharSet,
                           type, tm->ntmTm.tmHeight, tm->ntmTm.tmPitchAndFamily});
            // Every entry must give the same charset in its logical font and in its text metrics,
            // whatever the test.
            EXPECT_EQ(f->elfLogFont.lfCharSet, tm->ntmTm.tmCharSet);
            // A nonzero answer keeps the enumeration going; CallbackStopsAndAnswerIsItsLastValue
            // shows that a zero answer stops it.
            return 1;
        },
        0);
    return out;
}

// The form without a charset: a null face gives one entry per family, and a name gives that
// family's entries (its styles or raster sizes).
std::vector<Seen> Enum(const char16_t* face) {
    std::vector<Seen> out;
    EnumFontFamilies(
        nullptr, face,
        [&](const ENUMLOGFONTEX* f, const NEWTEXTMETRICEX* tm, DWORD type, LPARAM) {
            out.push_back({FaceNameOf(f->elfLogFont), f->elfStyle, f->elfScript, f->elfLogFont.lfCharSet,
                           type, tm->ntmTm.tmHeight, tm->ntmTm.tmPitchAndFamily});
            return 1;
        },
        0);
    return out;
}

// Builds one size of a family with ascent height - 2 and descent 2, so ascent plus descent equals
// the height: 20 gives 18 + 2.
TFontFamilySize RasterSize(int height, int internalLeading) {
    TFontFamilySize s;
    s.Metrics.tmHeight = height;
    s.Metrics.tmInternalLeading = internalLeading;
    s.Metrics.tmAscent = height - 2;
    s.Metrics.tmDescent = 2;
    return s;
}

// Raster "Courier" in three sizes (given out of order), a device face, a
// TrueType face with four styles and a symbol face; "arial" is listed twice
// with different sets and is one family.
std::vector<TFontFamilyInfo> FakeFamilies() {
    // The sizes 20, 13 and 16 come unsorted so the enumeration's ascending order can be checked.
    TFontFamilyInfo courier{u"Courier", RASTER_FONTTYPE,
                            true,       {ANSI_CHARSET, RUSSIAN_CHARSET},
                            {},         {RasterSize(20, 3), RasterSize(13, 0), RasterSize(16, 3)}};
    // A device face with a single size and one set.
    TFontFamilyInfo device{u"Printer Roman", DEVICE_FONTTYPE, false, {ANSI_CHARSET}, {}, {RasterSize(24, 4)}};
    // Set 77 has no script name, so it never appears in the expected lists; the sets are listed
    // out of table order, GB2312 before ANSI.
    TFontFamilyInfo arial{u"Arial",
                          TRUETYPE_FONTTYPE,
                          false,
                          {GB2312_CHARSET, ANSI_CHARSET, 77 /* outside the table */},
                          {u"Regular", u"Bold", u"Italic", u"Bold Italic"},
                          {RasterSize(18, 2)}};
    // Only this entry brings the Central European set (238), which the merged family shows between
    // 0 and 134.
    TFontFamilyInfo arial2{u"ARIAL", TRUETYPE_FONTTYPE, false, {EASTEUROPE_CHARSET, ANSI_CHARSET}, {}, {}};
    // The only family in the symbol set, used to ask for a set a family lacks.
    TFontFamilyInfo symbol{u"Symbol", TRUETYPE_FONTTYPE, false, {SYMBOL_CHARSET}, {}, {RasterSize(19, 3)}};
    return {courier, device, arial, arial2, symbol};
}

class FontFamiliesTest : public WindowsTest {
protected:
    void TearDown() override {
        // Clears the source a test set so the next test starts from the default enumeration.
        SetFontFamilySource({});
        WindowsTest::TearDown();
    }
};

TEST_F(FontFamiliesTest, ScriptTableIsFixed) {
    const std::vector<std::pair<Byte, WideString>> expected = {
        {0, u"Western"},   {238, u"Central European"}, {204, u"Cyrillic"}, {161, u"Greek"},
        {162, u"Turkish"}, {186, u"Baltic"},           {134, u"GB2312"},   {136, u"Big5"},
        {129, u"Hangul"},  {128, u"Japanese"},         {2, u"Symbol"}};
    // Both the table's order, by index, and each set's name are fixed.
    ASSERT_EQ(FontScripts().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(FontScripts()[i].Charset, expected[i].first);
        EXPECT_EQ(FontScriptName(expected[i].first), expected[i].second);
    }
    // A charset outside the table gets an empty script name.
    EXPECT_EQ(FontScriptName(77), u"");
}

TEST_F(FontFamiliesTest, FontconfigFamiliesAreTrueTypeWithTheirScripts) {
    // Every fontconfig family in every set, the base for the checks below.
    const auto all = EnumEx(u"", DEFAULT_CHARSET);
    auto has = [&](const WideString& face, Byte charset) {
        // An entry counts only if it is TrueType, carries its set's script name and the TrueType
        // pitch bit, and has a positive height.
        return std::any_of(all.begin(), all.end(), [&](const Seen& s) {
            return s.Face == face && s.Charset == charset && s.Type == TRUETYPE_FONTTYPE &&
                   s.Script == FontScriptName(charset) && (s.PitchAndFamily & TMPF_TRUETYPE) && s.Height > 0;
        });
    };
    EXPECT_TRUE(has(u"Liberation Sans", ANSI_CHARSET));
    EXPECT_TRUE(has(u"Liberation Sans", RUSSIAN_CHARSET));
    EXPECT_TRUE(has(u"WenQuanYi Micro Hei", GB2312_CHARSET));
    EXPECT_FALSE(has(u"Liberation Sans", GB2312_CHARSET));
    // One entry per family without a face name; its styles with one.
    const auto families = Enum(nullptr);
    EXPECT_EQ(std::count_if(families.begin(), families.end(),
                            [](const Seen& s) { return s.Face == u"Liberation Sans"; }),
              1);
    // The face name is matched regardless of case.
    const auto styles = Enum(u"liberation sans");
    EXPECT_GE(styles.size(), 4u);
    EXPECT_EQ(styles.front().Style, u"Regular");
}

TEST_F(FontFamiliesTest, EnumerationModesOverFakeFamilies) {
    SetFontFamilySource(FakeFamilies);
    struct Case {
        const char* Name;
        WideString Face;
        Byte Charset;
        std::vector<std::pair<WideString, Byte>> Expected;  // face and charset, in order
    };
    // Families come in the source's order and each family's sets in table order: Arial gives 0,
    // 238, 134 though its sets were given as 134, 0, 77, and 238.
    const Case cases[] = {
        {"every family in every set",
         u"",
         DEFAULT_CHARSET,
         {{u"Courier", 0},
          {u"Courier", 204},
          {u"Printer Roman", 0},
          {u"Arial", 0},
          {u"Arial", 238},
          {u"Arial", 134},
          {u"Symbol", 2}}},
        {"one set, every family", u"", ANSI_CHARSET, {{u"Courier", 0}, {u"Printer Roman", 0}, {u"Arial", 0}}},
        {"one family, every set: raster sizes",
         u"courier",
         DEFAULT_CHARSET,
         {{u"Courier", 0},
          {u"Courier", 0},
          {u"Courier", 0},
          {u"Courier", 204},
          {u"Courier", 204},
          {u"Courier", 204}}},
        {"one family, one set: TrueType styles",
         u"Arial",
         GB2312_CHARSET,
         {{u"Arial", 134}, {u"Arial", 134}, {u"Arial", 134}, {u"Arial", 134}}},
        {"a set the family lacks", u"Symbol", ANSI_CHARSET, {}},
        {"no such family", u"Nowhere", DEFAULT_CHARSET, {}},
    };
    // Each case compares the entries one by one, their script names included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto seen = EnumEx(c.Face, c.Charset);
        ASSERT_EQ(seen.size(), c.Expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].Face, c.Expected[i].first);
            EXPECT_EQ(seen[i].Charset, c.Expected[i].second);
            EXPECT_EQ(seen[i].Script, FontScriptName(c.Expected[i].second));
        }
    }
}

TEST_F(FontFamiliesTest, RasterSizesDeviceAndTrueTypeEntries) {
    SetFontFamilySource(FakeFamilies);
    const auto courier = Enum(u"Courier");
    // The sizes were given as 20, 13, 16 and come back as 13, 16, 20.
    ASSERT_EQ(courier.size(), 3u);  // one per pixel size, smallest first
    EXPECT_EQ(courier[0].Height, 13);
    EXPECT_EQ(courier[1].Height, 16);
    EXPECT_EQ(courier[2].Height, 20);
    for (const Seen& s : courier) {
        EXPECT_EQ(s.Type, RASTER_FONTTYPE);
        EXPECT_EQ(s.PitchAndFamily & (TMPF_TRUETYPE | TMPF_FIXED_PITCH), 0);  // fixed pitch, not TrueType
    }
    const auto device = Enum(u"Printer Roman");
    ASSERT_EQ(device.size(), 1u);
    EXPECT_EQ(device[0].Type, DEVICE_FONTTYPE);
    EXPECT_TRUE(device[0].PitchAndFamily & TMPF_DEVICE);
    const auto arial = Enum(u"Arial");
    ASSERT_EQ(arial.size(), 4u);
    EXPECT_EQ(arial[1].Style, u"Bold");
    EXPECT_EQ(arial[0].Charset, ANSI_CHARSET);  // the family's first set in table order
    // The families once each, in the source's order, the duplicate merged.
    std::vector<WideString> names;
    // ARIAL merges into Arial, so four names come from the five entries.
    for (const Seen& s : Enum(nullptr)) names.push_back(s.Face);
    EXPECT_EQ(names, (std::vector<WideString>{u"Courier", u"Printer Roman", u"Arial", u"Symbol"}));
    // Metrics and style bits reach the callback.
    LOGFONT lf;
    SetFaceName(lf, u"Arial");
    // Without a charset set in lf the callback sees Arial's four styles, each with its one size of
    // height 18.
    EnumFontFamiliesEx(
        nullptr, &lf,
        [](const ENUMLOGFONTEX* f, const NEWTEXTMETRICEX* tm, DWORD, LPARAM) {
            // Styles with Bold get FW_BOLD; Regular and Italic get FW_NORMAL.
            const bool bold = f->elfStyle.find(u"Bold") != WideString::npos;
            EXPECT_EQ(f->elfLogFont.lfWeight, bold ? FW_BOLD : FW_NORMAL);
            EXPECT_EQ(tm->ntmTm.tmHeight, 18);
            EXPECT_EQ(tm->ntmTm.tmInternalLeading, 2);
            // The full name is the bare face for Regular and face plus style otherwise, e.g.
            // "Arial Bold Italic".
            EXPECT_EQ(f->elfFullName, f->elfStyle == u"Regular" ? WideString(u"Arial")
                                                                : WideString(u"Arial ").append(f->elfStyle));
            return 1;
        },
        0);
}

TEST_F(FontFamiliesTest, CallbackStopsAndAnswerIsItsLastValue) {
    SetFontFamilySource(FakeFamilies);
    int calls = 0;
    // The first call answers 7 and the second 0, so the enumeration stops after two calls and
    // returns that 0.
    const int stopped = EnumFontFamilies(
        nullptr, nullptr,
        [&](auto*, auto*, DWORD, LPARAM data) {
            EXPECT_EQ(data, 42);
            return ++calls == 2 ? 0 : 7;
        },
        42);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(calls, 2);
    // When no callback stops it, the enumeration returns the last answer, here 7.
    EXPECT_EQ(EnumFontFamilies(
                  nullptr, nullptr, [](auto*, auto*, DWORD, LPARAM) { return 7; }, 0),
              7);
    // With no matching family no callback runs and the answer is 1.
    EXPECT_EQ(EnumFontFamilies(
                  nullptr, u"Nowhere", [](auto*, auto*, DWORD, LPARAM) { return 7; }, 0),
              1);
    // A callback that changes the families mid-way finishes on the old list.
    calls = 0;
    EnumFontFamilies(
        nullptr, nullptr,
        [&](auto*, auto*, DWORD, LPARAM) {
            // Swapping in an empty source mid-way still lets the four families already listed
            // reach the callback.
            if (++calls == 1) SetFontFamilySource([] { return std::vector<TFontFamilyInfo>{}; });
            return 1;
        },
        0);
    EXPECT_EQ(calls, 4);
    // Once the swap is done, later enumerations see the empty list.
    EXPECT_TRUE(Enum(nullptr).empty());
}

TEST_F(FontFamiliesTest, ChangeSendsFontChangeToTopLevelWindows) {
    // A top-level window and its child, both of the "Recorder" class, so their messages are
    // logged.
    HWND top =
        CreateWindowEx(0, u"Recorder", u"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, u"Recorder", u"", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    // Clearing the log leaves only the messages that the source change causes.
    Log().clear();
    SetFontFamilySource(FakeFamilies);
    // Exactly one WM_FONTCHANGE goes out, to the top-level window and not to its child.
    const auto sent = Filtered({WM_FONTCHANGE});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Window, top);
    EXPECT_NE(sent[0].Window, child);
    // The new source is in effect: the four merged fake families.
    EXPECT_EQ(Enum(nullptr).size(), 4u);
}

}  // namespace
}  // namespace kiv::test
