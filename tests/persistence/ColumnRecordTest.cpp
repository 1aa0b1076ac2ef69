// The column record: its size, a faithful round trip, the older "ACol" form,
// records that end early, foreign tags and sizes beyond the data.
#include <gtest/gtest.h>

#include <cstring>

#include "grid/KivGrid.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/persistence/ByteBuilder.h"

namespace kiv {
namespace {

using test::ByteBuilder;

// The bytes of fields 53-80 when every text among them is empty.
constexpr std::size_t kTailFrom53 = 77;

// Saves the column into a new memory stream and returns every byte, including the int32 size
// prefix at the front.
std::vector<Byte> recordOf(TKivColumn& column) {
    TMemoryStream s;
    column.SaveToStream(&s);
    return s.Bytes();
}

// Sets values in many of the record's fields, texts among them, so a round trip catches any field
// that is written or read out of step with the others.
void shape(TKivColumn& c) {
    c.GetTitle()->SetCaption(u"标题");
    c.GetTitle()->SetAlignment(taLeftJustify);
    c.GetTitle()->GetFont()->SetName(u"Courier New");
    c.SetReadOnly(true);
    c.SetAlignment(taCenter);
    c.SetMask(u"999");
    c.SetCellType(TCellType::ctCombo);
    c.GetItems()->SetText(u"one\r\ntwo\r\n");
    c.SetDigits(5);
    c.SetTextBMargin(7);
    c.SetGraphicLMargin(11);
    c.SetCursor(-21);
    c.SetHint(u"hint");
    c.SetIncrement(0.25L);
    c.SetBrushStyle(bsCross);
    c.SetStreamValue(77);
    c.SetCustomFilter(TFilterCondition::fcContains, u"x", true, TFilterCondition::fcEquals, u"y", false);
    c.SetGrouped(true);
    c.SetTag(u"tag");
    c.SetValueChecked(u"Y");
    c.SetValueUnChecked(u"N");
    c.SetTrimZero(true);
    c.SetName(u"ColA");
    c.SetFontAngle(90);
    c.SetDropDownCount(12);
    c.SetCharCase(TEditCharCase::ecLowerCase);
}

// Each test loads into a second, separate grid of three columns, so the loaded column shares no
// state with the saved one. TearDown frees that grid before the base fixture tears down.
class ColumnRecordTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetCols(3);
        other = std::make_unique<TKivGrid>(nullptr);
        other->SetCols(3);
    }
    void TearDown() override {
        other.reset();
        GridTest::TearDown();
    }
    std::unique_ptr<TKivGrid> other;
};

TEST_F(ColumnRecordTest, RecordWithEmptyTextsIsItsSizeAnd235PlusTheFontNameBytes) {
    TKivColumn& column = *grid->GetColumns(0);
    const std::size_t nameBytes = WideToAnsi(column.GetTitle()->GetFont()->GetName()).size();
    const std::vector<Byte> bytes = recordOf(column);
    // The size prefix counts only the bytes after it. For example, a font name of 6 ANSI bytes
    // gives a record of 4 + 235 + 6 = 245 bytes, and the prefix holds 241.
    ASSERT_EQ(bytes.size(), 4 + 235 + nameBytes);
    std::int32_t size;
    std::memcpy(&size, bytes.data(), 4);
    EXPECT_EQ(size, static_cast<std::int32_t>(235 + nameBytes));
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "_Col");
}

TEST_F(ColumnRecordTest, SavedAndLoadedColumnGivesTheSameRecord) {
    TKivColumn& source = *grid->GetColumns(1);
    shape(source);
    const std::vector<Byte> bytes = recordOf(source);
    TMemoryStream s;
    ByteBuilder{bytes}.into(s);
    TKivColumn& target = *other->GetColumns(2);
    target.LoadFromStream(&s);
    // Loading must read exactly the record and no further. Saving the loaded column must then give
    // the same bytes, even though the target sits in another grid and at another column index.
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    EXPECT_EQ(recordOf(target), bytes);
    EXPECT_EQ(target.GetName(), u"ColA");
    EXPECT_EQ(target.GetTitle()->GetCaption(), u"标题");
    EXPECT_EQ(target.GetCursor(), -21);
    EXPECT_EQ(target.GetItems()->GetCount(), 2);
}

TEST_F(ColumnRecordTest, TitleFontMsSansSerifComesBackAsArial) {
    TKivColumn& source = *grid->GetColumns(0);
    source.GetTitle()->GetFont()->SetName(u"MS Sans Serif");
    TMemoryStream s;
    ByteBuilder{recordOf(source)}.into(s);
    other->GetColumns(0)->LoadFromStream(&s);
    EXPECT_EQ(other->GetColumns(0)->GetTitle()->GetFont()->GetName(), u"Arial");
}

TEST_F(ColumnRecordTest, OldRecordCarriesItsTagAsANumber) {
    // An "ACol" record: the "_Col" layout up to the data field, then the
    // grouping flags and an int32 tag.
    TKivColumn& source = *grid->GetColumns(0);
    std::vector<Byte> bytes = recordOf(source);
    std::memcpy(bytes.data() + 4, "ACol", 4);
    // Cut after GroupAscending (fields 1-65) and add the int32 tag 42.
    const std::size_t afterGroupAscending =
        bytes.size() - kTailFrom53 + (4 + 4 + 4 + 1 + 4 + 4 + 1 + 1 + 4 + 1 + 4 + 1 + 1);
    // Removing the 77 tail bytes leaves the record up to field 52. The listed widths of fields
    // 53-65 add up to 34 bytes, so adding them back puts the cut right after GroupAscending.
    ByteBuilder b;
    // The copy starts at byte 4 to drop the old size prefix. The int32 42 is then appended, and
    // sized() writes a new prefix for the shorter content.
    b.bytes.assign(bytes.begin() + 4, bytes.begin() + static_cast<std::ptrdiff_t>(afterGroupAscending));
    b.i32(42);
    ByteBuilder outer;
    outer.sized(b);
    TMemoryStream s;
    outer.into(s);
    TKivColumn& target = *other->GetColumns(0);
    target.LoadFromStream(&s);
    EXPECT_EQ(target.GetTag(), u"42");
    EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST_F(ColumnRecordTest, RecordEndingAfterTheSavedWidthKeepsTheLaterMembers) {
    TKivColumn& source = *grid->GetColumns(0);
    source.SetHint(u"new hint");
    std::vector<Byte> bytes = recordOf(source);
    ByteBuilder content;
    // Dropping the last 77 bytes ends the record just before field 53. The hint, read before the
    // cut, takes the saved value. The members set below on the target keep the target's values,
    // because the record ends before anything replaces them.
    content.bytes.assign(bytes.begin() + 4, bytes.end() - kTailFrom53);
    ByteBuilder outer;
    outer.sized(content);
    TKivColumn& target = *other->GetColumns(0);
    target.SetCustomFilter(TFilterCondition::fcBeginsWith, u"keep", false);
    target.SetFilterType(TFilterType::ftCustom);
    target.SetTrimZero(true);
    target.SetHint(u"old hint");
    TMemoryStream s;
    outer.into(s);
    target.LoadFromStream(&s);
    EXPECT_EQ(target.GetHint(), u"new hint");
    EXPECT_EQ(target.GetFilterType(), TFilterType::ftCustom);
    EXPECT_EQ(target.GetFilterValue1(), u"keep");
    EXPECT_TRUE(target.GetTrimZero());
}

TEST_F(ColumnRecordTest, EmptyFilterValueKeepsTheOldOneWhileAnEmptyHintClears) {
    TKivColumn& target = *other->GetColumns(0);
    target.SetCustomFilter(TFilterCondition::fcBeginsWith, u"keep", false);
    target.SetHint(u"old");
    TMemoryStream s;
    // A default column's record holds empty texts, so this one record shows both rules: an empty
    // filter value and an empty hint are handled differently.
    ByteBuilder{recordOf(*grid->GetColumns(0))}.into(s);
    target.LoadFromStream(&s);
    EXPECT_EQ(target.GetFilterValue1(), u"keep");
    EXPECT_EQ(target.GetHint(), u"");
}

TEST_F(ColumnRecordTest, ForeignTagIsSkippedAndSizeBeyondTheDataRaises) {
    TKivColumn& target = *other->GetColumns(0);
    target.SetHint(u"stays");
    ByteBuilder foreign;
    // The foreign record is 4 size bytes plus 12 content bytes ("XCol" and two int32 values).
    // Skipping it leaves the position at 16, just before "rest", and changes no member.
    foreign.sized(ByteBuilder{}.ascii("XCol").i32(1).i32(2)).ascii("rest");
    TMemoryStream s;
    foreign.into(s);
    target.LoadFromStream(&s);
    EXPECT_EQ(s.GetPosition(), 16);
    EXPECT_EQ(target.GetHint(), u"stays");

    ByteBuilder beyond;
    // A size of 1000 claims far more bytes than the stream holds after the prefix.
    beyond.i32(1000).ascii("_Col");
    beyond.into(s);
    EXPECT_THROW(target.LoadFromStream(&s), EReadError);

    // A record cut inside the fields every record has is damage.
    ByteBuilder cut;
    // This record has its tag, one byte and one text, then stops inside the fields that every
    // record must have.
    cut.sized(ByteBuilder{}.ascii("_Col").u8(0).text(u"t"));
    cut.into(s);
    EXPECT_THROW(target.LoadFromStream(&s), EReadError);
    EXPECT_EQ(target.GetHint(), u"stays");
}

}  // namespace
}  // namespace kiv
