/*
 * Checks the message table and start-up code. The first test walks the whole table to check that
 * identifiers rise without gaps, except for one skipped range, and that names are unique and can
 * be looked up both ways. The other tests check quoted texts against fixed identifiers,
 * substitution into a duplicate-name text, the three platform flags derived from three numbers,
 * and RozaviviInitialize/RozaviviFinalize, which set a year-month-day date format once and ignore
 * nested calls.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/Messages.h"
#include "model/StartUp.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

using namespace kiv;

// Worked count: identifiers run from 65247 to 65535, which is 289 numbers. The five numbers from
// 65259 to 65263 are skipped, leaving 284 entries, which matches the size assertion. After the
// last entry, expected has moved one past the top, to 65536.
TEST(MessageTable, IdentifiersRunWithoutGapsButTheGifRange) {
    const auto table = MessageTable();
    ASSERT_EQ(table.size(), 284u);
    int expected = 65247;  // the system's own messages count down from 65247
    std::set<std::string> names;
    for (const TMessageEntry& e : table) {
        // When the walk reaches 65259, it jumps straight to 65264, so no entry may use 65259
        // through 65263.
        if (expected == 65259) expected = 65264;
        EXPECT_EQ(e.Id, expected) << e.Name;
        ++expected;
        EXPECT_EQ(e.Name[0], 'S');
        EXPECT_TRUE(names.insert(e.Name).second) << "duplicate name " << e.Name;
        // Each entry must be reachable both by its identifier and by its name, and both lookups
        // must land on this same entry.
        EXPECT_EQ(FindMessage(e.Id), &e);
        EXPECT_EQ(FindMessage(e.Name), &e);
    }
    EXPECT_EQ(expected, 65536);
    // 65260 lies inside the skipped range. It therefore has no entry, and LoadResString gives back
    // an empty text for it.
    EXPECT_EQ(FindMessage(65260), nullptr);
    EXPECT_EQ(FindMessage("SNoSuchEntry"), nullptr);
    EXPECT_EQ(LoadResString(65260), u"");
}

TEST(MessageTable, QuotedTexts) {
    struct Case {
        TMessageId id;
        const char* name;
        const char16_t* text;
    };
    const Case cases[] = {
        {SProtectTabSheet, "SProtectTabSheet", u"保护"},
        {SWidthLabel, "SWidthLabel", u"宽度: "},  // the trailing blank is part of it
        {SHeightLabel, "SHeightLabel", u"高度: "},
        {SPatternTabSheet, "SPatternTabSheet", u"图案"},
        {SDuplicateCellName, "SDuplicateCellName", u"名为 %s 的单元格已经存在"},
        {SDuplicateColumnName, "SDuplicateColumnName", u"名为 %s 的列已经存在"},
        {SInvalidDataType, "SInvalidDataType", u"无效的数据格式"},
        {SCircularReference, "SCircularReference", u"循环引用"},
        {SFileAlreadyExist, "SFileAlreadyExist", u"文件 “%s”已经存在，是否要覆盖它？"},
        {SCannotImportFile, "SCannotImportFile", u"无法导入文件 “%s”"},
        {SPageNo, "SPageNo", u"页 %d/%d "},
        {SDeleteMenuCaption, "SDeleteMenuCaption", u"删除(&D)"},
        {SErrorCaption, "SErrorCaption", u"提示"},
        {SFilterAll, "SFilterAll", u"(全部)"},
        {STop10FilterRanges, "STop10FilterRanges", u"最大;最小"},
        {SCustomFilterShowCaption, "SCustomFilterShowCaption", u"显示行:"},
    };
    for (const Case& c : cases) {
        // Both sides are converted to UTF-8 first, so the comparison and any failure message work
        // on narrow strings.
        EXPECT_EQ(Utf16ToUtf8(LoadResString(c.id)), Utf16ToUtf8(c.text)) << c.name;
        ASSERT_NE(FindMessage(c.name), nullptr) << c.name;
        EXPECT_EQ(FindMessage(c.name)->Id, c.id) << c.name;
    }
    // These two identifiers are pinned to absolute numbers, so inserting or reordering entries
    // earlier in the table would make this check fail.
    EXPECT_EQ(SErrorCaption, 65520);
    EXPECT_EQ(SDuplicateCellName, 65398);
}

TEST(MessageTable, DuplicateNameMessageFormats) {
    // Format puts the argument in place of the %s in the quoted SDuplicateCellName text.
    EXPECT_EQ(Utf16ToUtf8(Format(LoadResString(SDuplicateCellName), {u"Total"})),
              Utf16ToUtf8(u"名为 Total 的单元格已经存在"));
}

TEST(StartUp, PlatformFlagsByVersion) {
    // The three numbers are passed positionally. With 2 and 5 first, the second flag needs a third
    // number of at least 1 and the third flag needs at least 2. With 2 and 6, all three flags are
    // already set at 1. With 1 and 4, none is set even at 90.
    EXPECT_EQ(PlatformFlagsFor(2, 5, 0), (TPlatformFlags{true, false, false}));
    EXPECT_EQ(PlatformFlagsFor(2, 5, 1), (TPlatformFlags{true, true, false}));
    EXPECT_EQ(PlatformFlagsFor(2, 5, 2), (TPlatformFlags{true, true, true}));
    EXPECT_EQ(PlatformFlagsFor(2, 6, 1), (TPlatformFlags{true, true, true}));
    EXPECT_EQ(PlatformFlagsFor(1, 4, 90), (TPlatformFlags{false, false, false}));
}

TEST(StartUp, DatesAreShownYearMonthDay) {
    FormatSettings.ShortDateFormat = u"m/d/yyyy";
    FormatSettings.DateSeparator = u'/';
    // The short date format starts out as month/day/year here, so the year-month-day result below
    // must come from the initialization itself.
    RozaviviInitialize();
    EXPECT_TRUE(Win32PlatformIsUnicode);
    EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), u"2024-03-05");
    // A nested start-up does no work: the application's later choice stands.
    FormatSettings.ShortDateFormat = u"dd/mm/yyyy";
    RozaviviInitialize();
    EXPECT_EQ(FormatSettings.ShortDateFormat, u"dd/mm/yyyy");
    // Each Initialize is matched by one Finalize. The last line restores the year-month-day format
    // so later tests do not depend on this test's changes.
    RozaviviFinalize();
    RozaviviFinalize();
    FormatSettings.ShortDateFormat = u"yyyy-mm-dd";
}
