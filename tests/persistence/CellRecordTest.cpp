// The cell record: its exact bytes, the readers' stops at field boundaries,
// the grid-stream shortcut for cells without attributes, old texts, and which
// positions the grid stream saves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/StreamUtils.h"
#include "persistence/RecordIO.h"
#include "platform/core/Variant.h"
#include "tests/grid/GridTestUtil.h"
#include "tests/persistence/ByteBuilder.h"

namespace kiv {
namespace {

using test::ByteBuilder;

// Byte offsets in a record whose texts and font name are empty and whose
// text is "a" (the texts before the font are then 4 + 6 + 5 * 4 + 4 + 4).
constexpr std::size_t kAfterFont = 55;             // fields 1-17
// Each offset adds the size of the next field group to the one before it, giving 55, 151, 159, 203
// and 211. A change in the size of any field moves every later constant.
constexpr std::size_t kAfterField65 = 55 + 96;     // fields 18-65
// Column width and row height are two int32 values, 8 bytes in all. The plain-cell test reads them
// at kAfterField65 and kAfterField65 + 4.
constexpr std::size_t kAfterField67 = 151 + 8;     // column width, row height
constexpr std::size_t kAfterField80 = 159 + 44;    // fields 68-80
// With an empty hint, the hint is a 4-byte zero length and the item index is an int32. The 10-byte
// extended increment starts here.
constexpr std::size_t kIncrementAt = 203 + 4 + 4;  // after hint and item index

// Saves into a fresh stream and checks that SaveToStream rewinds to 0, so a caller can read the
// stream straight away.
std::vector<Byte> recordOf(TCellInfo& cell) {
    TMemoryStream s;
    cell.SaveToStream(&s);
    EXPECT_EQ(s.GetPosition(), 0);
    return s.Bytes();
}

// The 8 x 4 shape gives every test room for positions up to (7, 3).
class CellRecordTest : public test::GridTest<> {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid->SetCols(4);
        grid->SetRows(8);
    }
    // A record with every field after the cut dropped.
    static void cutInto(const std::vector<Byte>& bytes, std::size_t at, TMemoryStream& s) {
        // Keeps only the first `at` bytes. into() rewinds, so the reader meets a record that
        // simply ends at the cut.
        ByteBuilder b;
        b.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        b.into(s);
    }
};

// These follow the x87 layout: eight mantissa bytes with an explicit integer bit, then a 15-bit
// exponent biased by 0x3FFF and a sign bit. For -2.5 = 1.01b x 2^1, the mantissa top is 0xA0, the
// exponent is 0x4000 and the sign makes 0xC000. For 0.1 the exponent is 0x3FFF - 4 = 0x3FFB.
TEST(Ext80, CodedByteByByte) {
    struct Case {
        const char* name;
        Extended value;
        std::vector<Byte> bytes;
    };
    const Case cases[] = {
        {"one", 1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {"zero", 0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"minus two and a half", -2.5L, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
        {"one tenth", 0.1L, {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Byte out[10];
        EncodeExt80(c.value, out);
        EXPECT_EQ(std::vector<Byte>(out, out + 10), c.bytes);
        EXPECT_EQ(DecodeExt80(c.bytes.data()), c.value);
    }
    // An all-ones exponent with only the integer bit set is infinity.
    const Byte inf[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
    EXPECT_TRUE(std::isinf(DecodeExt80(inf)));
    // Decoding and re-encoding must give back the same bytes, so the denormal is not flushed to
    // zero on the way.
    const Byte tiny[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // the smallest denormal
    Byte back[10];
    EncodeExt80(DecodeExt80(tiny), back);
    EXPECT_EQ(std::memcmp(back, tiny, 10), 0);
}

// A cell with no record object writes the tag "Cel_", while the attribute test below gets "Cell".
// The text "a" takes 6 bytes: a byte length of 2, then 'a' as one UTF-16LE unit.
TEST_F(CellRecordTest, PlainCellHoldingOneLetterIs291BytesWithTagCel_) {
    TCellInfo* cell = grid->Cells(1, 2);
    cell->SetText(u"a");
    ASSERT_EQ(cell->PeekRecord(), nullptr);
    const std::vector<Byte> bytes = recordOf(*cell);
    ASSERT_EQ(bytes.size(), 291u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Cel_");
    const std::vector<Byte> text(bytes.begin() + 4, bytes.begin() + 10);
    EXPECT_EQ(text, (std::vector<Byte>{2, 0, 0, 0, 'a', 0}));
    std::int32_t width, height;
    // Cells takes (row, col), so (1, 2) writes the width of column 2 and the height of row 1.
    std::memcpy(&width, &bytes[kAfterField65], 4);
    std::memcpy(&height, &bytes[kAfterField65 + 4], 4);
    EXPECT_EQ(width, grid->GetColWidth(2));
    EXPECT_EQ(height, grid->GetRowHeight(1));
    ByteBuilder one;
    one.ext80One();
    // The default increment is 1.0, stored as ten extended bytes rather than as a double.
    EXPECT_EQ(std::vector<Byte>(bytes.begin() + kIncrementAt, bytes.begin() + kIncrementAt + 10), one.bytes);
    // The font name is empty and the size that follows is the grid font's.
    std::int32_t nameLength, size;
    // Offset 38 is 4 + 6 + 5 * 4 + 4 + 4: the font name length, then the size 4 bytes later.
    std::memcpy(&nameLength, &bytes[38], 4);
    std::memcpy(&size, &bytes[42], 4);
    EXPECT_EQ(nameLength, 0);
    EXPECT_EQ(size, grid->GetFont()->GetSize());
}

TEST_F(CellRecordTest, CellWithAttributesRoundTripsThroughTheCellsReader) {
    TCellInfo* source = grid->Cells(0, 0);
    // A CJK character in the text checks that the UTF-16 units survive the round trip.
    source->SetText(u"值 1");
    source->SetHint(u"hint");
    source->SetAlignment(taRightJustify);
    source->SetBackColor(0x123456);
    source->SetDigits(4);
    source->SetLeftFrame(true);
    source->SetBottomFrameWidth(3);
    source->SetTextLMargin(9);
    source->SetIncrement(2.5L);
    source->SetCharCase(TEditCharCase::ecUpperCase);
    source->GetFont()->SetName(u"Arial");
    source->GetFont()->SetStyle(fsBold | fsItalic);
    source->GetItems()->SetText(u"x\r\ny");
    const std::vector<Byte> bytes = recordOf(*source);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Cell");

    TMemoryStream s;
    // The braces copy the saved vector into the builder's bytes, so into() can put it at position
    // 0.
    ByteBuilder{bytes}.into(s);
    TCellInfo* target = grid->Cells(3, 3);
    target->LoadFromStream(&s, false);
    EXPECT_EQ(target->GetText(), u"值 1");
    EXPECT_EQ(target->GetHint(), u"hint");
    EXPECT_EQ(target->GetAlignment(), taRightJustify);
    EXPECT_EQ(target->GetBackColor(), 0x123456);
    EXPECT_EQ(target->GetDigits(), 4);
    EXPECT_TRUE(target->GetLeftFrame());
    EXPECT_EQ(target->GetBottomFrameWidth(), 3);
    EXPECT_EQ(target->GetTextLMargin(), 9);
    EXPECT_EQ(target->GetIncrement(), 2.5L);
    EXPECT_EQ(target->GetCharCase(), TEditCharCase::ecUpperCase);
    ASSERT_TRUE(target->PeekFont());
    EXPECT_EQ(target->GetFont()->GetName(), u"Arial");
    EXPECT_EQ(target->GetFont()->GetStyle(), fsBold | fsItalic);
    EXPECT_EQ(target->GetItems()->GetCount(), 2);
    // After the load the loading flag must be off and the update count back to 0, so the reader
    // pairs each begin with its end.
    EXPECT_FALSE(target->GetLoading());
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(CellRecordTest, GridStreamReaderKeepsAPlainCellWithoutARecord) {
    TCellInfo* source = grid->Cells(0, 1);
    source->SetText(u"a");
    const std::vector<Byte> bytes = recordOf(*source);
    TMemoryStream s;
    ByteBuilder{bytes}.into(s);
    TCellInfo* viaGridStream = grid->Cells(2, 1);
    viaGridStream->InternalLoadFromStream2(&s, false);
    EXPECT_EQ(viaGridStream->GetText(), u"a");
    EXPECT_EQ(viaGridStream->PeekRecord(), nullptr);

    // The first reader consumed the stream, so it is rewound before the same bytes are read a
    // second time.
    s.SetPosition(0);
    TCellInfo* viaCells = grid->Cells(3, 1);
    viaCells->LoadFromStream(&s, false);
    EXPECT_EQ(viaCells->GetText(), u"a");
    EXPECT_NE(viaCells->PeekRecord(), nullptr);  // the formula value made one
}

// A cut just before the last byte drops only CharCase, so that case proves CharCase is the final
// one-byte field.
TEST_F(CellRecordTest, RecordCutAtAFieldBoundaryAppliesExactlyTheFieldsBefore) {
    TCellInfo* source = grid->Cells(0, 0);
    source->SetText(u"a");
    source->SetTransparent(true);
    source->SetComboItemHeight(20);
    source->SetHint(u"h");
    source->SetBrushStyle(bsClear);
    source->SetCharCase(TEditCharCase::ecLowerCase);
    const std::vector<Byte> bytes = recordOf(*source);
    // Offsets move by the 2 + 4 bytes of the hint after field 81.
    struct Case {
        const char* name;
        std::size_t cut;
        bool transparent, comboHeight, hint, brush, charCase;
    };
    // The formula-value cut adds 2 for the two bytes of the hint text "h", then the increment
    // (10), the rich text (4) and the formula value (10).
    const Case cases[] = {
        {"after Transparent", kAfterField65, true, false, false, false, false},
        {"after the sizes", kAfterField67, true, false, false, false, false},
        {"after Cursor", kAfterField80, true, true, false, false, false},
        {"after the formula value", kIncrementAt + 2 + 10 + 4 + 10, true, true, true, false, false},
        {"before CharCase", bytes.size() - 1, true, true, true, true, false},
        {"whole", bytes.size(), true, true, true, true, true},
    };
    // Each case loads into its own row of column 3, so no target carries fields from an earlier
    // case.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s;
        cutInto(bytes, c.cut, s);
        TCellInfo* target = grid->Cells(row++, 3);
        target->LoadFromStream(&s, false);
        EXPECT_EQ(target->GetText(), u"a");
        EXPECT_EQ(target->GetTransparent(), c.transparent);
        // 13, bsSolid and ecNormal are the values an untouched cell reports. A field cut off the
        // record must leave them alone.
        EXPECT_EQ(target->GetComboItemHeight(), c.comboHeight ? 20 : 13);
        EXPECT_EQ(target->GetHint(), c.hint ? u"h" : u"");
        EXPECT_EQ(target->GetBrushStyle(), c.brush ? bsClear : bsSolid);
        EXPECT_EQ(target->GetCharCase(), c.charCase ? TEditCharCase::ecLowerCase : TEditCharCase::ecNormal);
    }
}

// Field 85 holds the formula result's text read as a number, whatever kind
// of value the result is.
TEST_F(CellRecordTest, FormulaValueIsStoredAsItsTextReadAsANumber) {
    struct Case {
        const char* name;
        Variant value;
        Extended expected;
    };
    // 2^62 + 1 needs 63 significant bits. That fits the 64-bit extended mantissa but not a double,
    // so this case checks that the text is not read through a double. 0.1 + 0.2 printed with
    // fifteen digits is "0.3", and a word reads as 0.
    const Case cases[] = {
        {"nothing", Variant(), 0},
        {"a whole number", Variant(7), 7},
        {"a negative one", Variant(-12), -12},
        {"a large one", Variant(static_cast<Int64>((1LL << 62) + 1)), 4611686018427387905.0L},
        {"a fraction, as its fifteen digits", Variant(0.1 + 0.2), 0.3L},
        {"a number in a text", Variant(WideString(u"12.5")), 12.5L},
        {"a word", Variant(WideString(u"abc")), 0},
    };
    // No hint is set here, so kIncrementAt holds and the formula value follows the 10-byte
    // increment and the 4-byte rich text.
    constexpr std::size_t kFormulaValueAt = kIncrementAt + 10 + 4;  // after the increment and rich text
    TCellInfo* cell = grid->Cells(0, 0);
    cell->SetText(u"a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same cell is reused, and each case overwrites the formula value before saving again.
        cell->SetFormulaValue(c.value);
        const std::vector<Byte> bytes = recordOf(*cell);
        Byte expected[10];
        EncodeExt80(c.expected, expected);
        EXPECT_EQ(std::vector<Byte>(bytes.begin() + kFormulaValueAt, bytes.begin() + kFormulaValueAt + 10),
                  std::vector<Byte>(expected, expected + 10));
    }
}

TEST_F(CellRecordTest, TextsBeforeVersionNineAreAnsiAndAnOddUtf16LengthIsRefused) {
    ByteBuilder record;
    record.ascii("Cel_").ansiText("abc");
    TMemoryStream s;
    // StreamVersion is global state, so it is saved here and restored before the last checks.
    const int saved = StreamVersion;
    StreamVersion = 8;
    record.into(s);
    grid->Cells(0, 0)->LoadFromStream(&s, false);
    EXPECT_EQ(grid->Cells(0, 0)->GetText(), u"abc");
    // At version 9 the same length of 3 is a byte count for UTF-16 text. An odd count cannot hold
    // whole code units, so the load must raise EReadError.
    StreamVersion = 9;
    record.into(s);
    EXPECT_THROW(grid->Cells(1, 0)->LoadFromStream(&s, false), EReadError);
    StreamVersion = saved;
    // Even the failed load must clear the loading flag and balance the grid's update count.
    EXPECT_FALSE(grid->Cells(1, 0)->GetLoading());
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(CellRecordTest, WrongTagAppliesNothingAndEmptyFontNameKeepsTheGridFont) {
    TCellInfo* source = grid->Cells(0, 0);
    source->SetText(u"x");
    source->SetReadOnly(true);
    std::vector<Byte> bytes = recordOf(*source);
    TMemoryStream s;
    ByteBuilder wrong{bytes};
    // Overwrites the 4-byte tag in place and leaves every later byte as saved.
    std::memcpy(wrong.bytes.data(), "Cexl", 4);
    wrong.into(s);
    grid->Cells(1, 1)->LoadFromStream(&s, false);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"");
    EXPECT_EQ(grid->Cells(1, 1)->PeekRecord(), nullptr);

    // The font fields hold Arial sizes and styles, but the name is empty.
    ByteBuilder{bytes}.into(s);
    grid->Cells(2, 1)->LoadFromStream(&s, false);
    // The font fields still hold a size and style, but with an empty name no font object of the
    // cell's own is made.
    EXPECT_FALSE(grid->Cells(2, 1)->PeekFont());
    EXPECT_TRUE(grid->Cells(2, 1)->GetReadOnly());
}

TEST_F(CellRecordTest, PictureSizeBeyondTheRecordIsAReadError) {
    ByteBuilder record;
    // Seven empty texts, then a size of 1000 with only two bytes after it. The reader must raise
    // rather than read past the end.
    record.ascii("Cell").text(u"").text(u"").text(u"").text(u"").text(u"").text(u"").text(u"").i32(1000).raw(
        {1, 2});
    TMemoryStream s;
    record.into(s);
    EXPECT_THROW(grid->Cells(0, 0)->LoadFromStream(&s, false), EReadError);
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

TEST_F(CellRecordTest, CellChangedDecidesWhichPositionsAreSaved) {
    // A null cell with no column settings and no OnGetText has nothing to save.
    EXPECT_FALSE(grid->CellChanged(nullptr, 0, 0));
    TCellInfo* plain = grid->Cells(0, 0);
    EXPECT_FALSE(grid->CellChanged(plain, 0, 0));
    plain->SetText(u"a");
    EXPECT_TRUE(grid->CellChanged(plain, 0, 0));

    // A column setting counts as a change even for a cell whose own fields are untouched.
    grid->GetColumns(1)->SetThousandSeparators(false);
    EXPECT_TRUE(grid->CellChanged(grid->Cells(0, 1), 0, 1));

    // Mended: attributes the fixed comparison leaves out still save the cell.
    TCellInfo* charCase = grid->Cells(0, 2);
    charCase->SetCharCase(TEditCharCase::ecUpperCase);
    EXPECT_TRUE(grid->CellChanged(charCase, 0, 2));

    // With OnGetText set, even a position with no cell object counts as changed, because the grid
    // can supply its text.
    grid->OnGetText = [](TObject*, int, int, WideString& Text) { Text = u"got"; };
    EXPECT_TRUE(grid->CellChanged(nullptr, 5, 3));
}

TEST_F(CellRecordTest, PositionWithoutCellObjectIsWrittenFromColumnAndGrid) {
    grid->GetColumns(2)->SetHint(u"col hint");
    grid->OnGetText = [](TObject*, int Row, int Col, WideString& Text) {
        // Builds "r", then the row digit, then the column digit. Position (4, 2) gives "r42"; this
        // only works for single-digit indexes.
        Text = u"r" + WideString(1, char16_t(u'0' + Row)) + WideString(1, char16_t(u'0' + Col));
    };
    TMemoryStream s;
    grid->SaveCellToStream(4, 2, &s);
    EXPECT_EQ(s.GetPosition(), 0);
    // Writing a record for the position does not create a cell object there.
    EXPECT_EQ(grid->PeekCell(4, 2), nullptr);
    const std::vector<Byte>& bytes = s.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Cell");
    TCellInfo* target = grid->Cells(0, 0);
    target->LoadFromStream(&s, false);
    EXPECT_EQ(target->GetText(), u"r42");
    ASSERT_TRUE(target->PeekFont());
    EXPECT_EQ(target->GetFont()->GetName(), grid->GetFont()->GetName());
    EXPECT_EQ(target->GetHint(), u"col hint");
    // The record of a position with no cell carries -1 for the next tab row.
    EXPECT_EQ(target->GetTabNextRow(), -1);
}

}  // namespace
}  // namespace kiv
