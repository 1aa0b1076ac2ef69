// Fields over TMemoryDataSet: kinds and their texts, the As* accessors,
// text handlers, lookups through their index, blob streams and pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/TempDir.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/data/MemoryDataSet.h"
#include "platform/graphics/Bitmap.h"

using namespace kiv;

namespace {

// One field of the given kind in an open data set, with one record in insert state.
struct OneField {
    // Each test gets its own data set. The definition is added before Open and the record is
    // appended after it, so the test can write field() straight away without calling Edit.
    explicit OneField(TFieldType type) {
        Data.AddFieldDef(u"F", type);
        Data.Open();
        Data.Append();
    }
    // Looks the field up by name on every call instead of caching a pointer.
    TField* field() { return Data.FieldByName(u"F"); }
    TMemoryDataSet Data;
};

}  // namespace

// ---- Kinds and texts ----

TEST(Fields, KindNumbersPutTheNumericKindsAtTwoToEleven) {
    // Pins the enum's numbers: unknown is 0 and string is 1. The loop checks the ten kinds from
    // small integer to date-time one by one against i + 2, so small integer is 2 and date-time is
    // 11.
    EXPECT_EQ(ftUnknown, 0);
    EXPECT_EQ(ftString, 1);
    const TFieldType numeric[] = {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat,
                                  ftCurrency, ftBCD,     ftDate, ftTime,    ftDateTime};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(numeric[i], i + 2);
    // For the later kinds only their order is pinned: date-time before memo and wide string before
    // graphic. Blob must follow graphic directly, so a graphic of n gives a blob of n + 1.
    EXPECT_LT(ftDateTime, ftMemo);
    EXPECT_LT(ftWideString, ftGraphic);
    EXPECT_EQ(ftBlob, ftGraphic + 1);
}

// Each case sets a text on a fresh field and checks two things: the edit text that comes back and
// the variant type that was stored. Parsing, trimming and the storage kind are therefore tested
// together.
TEST(Fields, TextIsParsedByKind) {
    struct Case {
        const char* name;
        TFieldType type;
        const char16_t* input;
        const char16_t* editText;
        TVarType varType;
    };
    // The wide string keeps its spaces, but the integer " 42 " is trimmed to 42. The value
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it must be kept as a 64-bit
    // integer to keep its last digit. The booleans "true" and "0" come back as "True" and "False",
    // and an empty text on a number is stored as null, not 0.
    const Case cases[] = {
        {"wide string", ftWideString, u" 中文 ", u" 中文 ", varUString},
        {"integer", ftInteger, u" 42 ", u"42", varInteger},
        {"64-bit integer kept", ftInteger, u"9007199254740993", u"9007199254740993", varInt64},
        {"small integer", ftSmallint, u"-32768", u"-32768", varInteger},
        {"word", ftWord, u"65535", u"65535", varInteger},
        {"float", ftFloat, u"2.5", u"2.5", varDouble},
        {"currency", ftCurrency, u"12.3456", u"12.3456", varCurrency},
        {"boolean true", ftBoolean, u"true", u"True", varBoolean},
        {"boolean zero", ftBoolean, u"0", u"False", varBoolean},
        {"date", ftDate, u"2024-02-29", u"2024-02-29", varDate},
        {"time", ftTime, u"13:45:10", u"13:45:10", varDate},
        {"date and time", ftDateTime, u"2024-02-29 13:45:10", u"2024-02-29 13:45:10", varDate},
        {"empty number is null", ftInteger, u"", u"", varNull},
        {"memo", ftMemo, u"line 1\r\nline 2", u"line 1\r\nline 2", varUString},
    };
    // Each case builds its own OneField, so a value left by one case cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneField f(c.type);
        f.field()->SetText(c.input);
        EXPECT_EQ(f.field()->GetEditText(), c.editText);
        // The check is on the stored variant: a small integer and a word both come back as
        // varInteger, and all three date and time kinds come back as varDate.
        EXPECT_EQ(f.field()->GetValue().VarType(), c.varType);
    }
}

TEST(Fields, TextThatIsNoValueOfTheKindRaises) {
    struct Case {
        const char* name;
        TFieldType type;
        const char16_t* input;
    };
    // The cases are out-of-range values (40000 is above a small integer's 32767, and a word has no
    // -1), a comma used as the decimal point, impossible calendar values (February 30 of 2024,
    // hour 25) and plain words.
    const Case cases[] = {
        {"integer", ftInteger, u"12a"},        {"small integer range", ftSmallint, u"40000"},
        {"word below zero", ftWord, u"-1"},    {"float", ftFloat, u"1,5"},
        {"currency", ftCurrency, u"abc"},      {"boolean", ftBoolean, u"maybe"},
        {"date", ftDate, u"2024-02-30"},       {"time", ftTime, u"25:00"},
        {"date and time", ftDateTime, u"now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneField f(c.type);
        // A known value is stored first, so the check after the throw can show that a failed
        // SetText leaves the earlier value in place instead of clearing it.
        f.field()->SetAsInteger(1);
        const WideString before = f.field()->GetEditText();
        EXPECT_THROW(f.field()->SetText(c.input), EDatabaseError);
        EXPECT_EQ(f.field()->GetEditText(), before);  // the value stays
    }
}

TEST(Fields, AccessorsConvertBetweenKinds) {
    OneField i(ftInteger);
    // The value -9223372036854775807 fits in 64 bits but not in 32, so GetAsInteger raises instead
    // of truncating.
    i.field()->SetAsLargeInt(INT64_C(-9223372036854775807));
    EXPECT_EQ(i.field()->GetAsLargeInt(), INT64_C(-9223372036854775807));
    EXPECT_THROW(i.field()->GetAsInteger(), EDatabaseError);
    i.field()->SetAsFloat(2.5);  // banker's rounding
    // 2.5 lies halfway between 2 and 3 and rounds to the even neighbour, 2. The same stored value
    // reads as the text "2" and, being non-zero, as true.
    EXPECT_EQ(i.field()->GetAsInteger(), 2);
    EXPECT_EQ(i.field()->GetAsString(), u"2");
    EXPECT_TRUE(i.field()->GetAsBoolean());

    // The currency display text adds a currency sign and two decimals (1.50), while the edit text
    // keeps only the digits it needs (1.5).
    OneField c(ftCurrency);
    c.field()->SetAsCurrency(Currency(1.5));
    EXPECT_EQ(c.field()->GetAsFloat(), 1.5);
    EXPECT_EQ(c.field()->GetDisplayText(), u"\u00A51.50");
    EXPECT_EQ(c.field()->GetEditText(), u"1.5");

    // A date field drops the time part, so 2020-01-02 plus 10:00 reads back as the bare date. A
    // date has no boolean reading and raises.
    OneField d(ftDate);
    d.field()->SetAsDateTime(EncodeDate(2020, 1, 2) + EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(d.field()->GetAsDateTime(), EncodeDate(2020, 1, 2));
    EXPECT_THROW(d.field()->GetAsBoolean(), EDatabaseError);

    // A string field converts when read: "12" gives 12 and "x" raises as a float. Once cleared,
    // the field is null and reads as 0 instead of raising.
    OneField s(ftWideString);
    s.field()->SetAsString(u"12");
    EXPECT_EQ(s.field()->GetAsInteger(), 12);
    s.field()->SetAsString(u"x");
    EXPECT_THROW(s.field()->GetAsFloat(), EDatabaseError);
    s.field()->Clear();
    EXPECT_TRUE(s.field()->IsNull());
    EXPECT_EQ(s.field()->GetAsInteger(), 0);

    OneField b(ftBoolean);
    b.field()->SetAsBoolean(true);
    EXPECT_EQ(b.field()->GetAsInteger(), 1);
    EXPECT_EQ(b.field()->GetDisplayText(), u"True");
}

// Both handlers take the place of the built-in conversion. OnSetText receives the raw text "中"
// unparsed and stores 7 itself. OnGetText is called with display true for the display text and
// false for the edit text, so only the display gets the "#" prefix.
TEST(Fields, TextHandlersReplaceTheConversion) {
    OneField f(ftInteger);
    f.field()->OnGetText = [](TField* sender, WideString& text, bool display) {
        text = (display ? u"#" : u"") + IntToStr(sender->GetAsInteger());
    };
    WideString handed;
    f.field()->OnSetText = [&](TField* sender, const WideString& text) {
        handed = text;
        sender->SetAsInteger(7);
    };
    f.field()->SetEditText(u"中");
    EXPECT_EQ(handed, u"中");
    EXPECT_EQ(f.field()->GetDisplayText(), u"#7");
    EXPECT_EQ(f.field()->GetEditText(), u"7");
}

TEST(Fields, PropertiesAndLabels) {
    OneField f(ftWideString);
    TField* field = f.field();
    // The display label falls back to the field name until one is set. The edit mask here is only
    // stored and read back.
    EXPECT_EQ(field->GetDisplayLabel(), u"F");
    field->SetDisplayLabel(u"名称");
    EXPECT_EQ(field->GetDisplayLabel(), u"名称");
    field->SetEditMask(u"000");
    EXPECT_EQ(field->GetEditMask(), u"000");
    // A plain string field is a data field, not a blob, and can be modified while its set is in
    // insert state.
    EXPECT_EQ(field->GetFieldKind(), fkData);
    EXPECT_FALSE(field->GetIsBlob());
    EXPECT_TRUE(field->GetCanModify());
}

// ---- Lookups ----

namespace {

// Cities is the lookup source, keyed by CityID. People holds a City key and a lookup field,
// CityText, that shows the matching CityName. The second person's key, 9, matches no city.
class LookupFixture : public ::testing::Test {
public:
    void SetUp() override {
        Cities.AddFieldDef(u"CityID", ftInteger);
        Cities.AddFieldDef(u"CityName", ftWideString);
        Cities.Open();
        Cities.AppendRecord({Variant(1), Variant(u"北京")});
        Cities.AppendRecord({Variant(2), Variant(u"上海")});

        People.AddFieldDef(u"Name", ftWideString);
        People.AddFieldDef(u"City", ftInteger);
        // The lookup field is added before People opens, like the plain definitions, and its
        // pointer is kept so the tests can read through it.
        City = People.AddLookupField(u"CityText", ftWideString, u"City", &Cities, u"CityID", u"CityName");
        People.Open();
        People.AppendRecord({Variant(u"a"), Variant(2)});
        People.AppendRecord({Variant(u"b"), Variant(9)});
        // First puts the cursor on person "a", whose key 2 matches the second city.
        People.First();
    }
    TMemoryDataSet Cities;
    TMemoryDataSet People;
    TField* City = nullptr;
};

}  // namespace

// A key with no match (9) gives null, not an error. The lookup field comes after the two data
// fields, at index 2 of 3.
TEST_F(LookupFixture, LookupReadsTheResultOfTheMatchingRecord) {
    EXPECT_EQ(City->GetFieldKind(), fkLookup);
    EXPECT_EQ(City->GetAsString(), u"上海");
    People.Next();
    EXPECT_TRUE(City->IsNull());
    EXPECT_EQ(People.GetFieldCount(), 3);
    EXPECT_EQ(People.GetFields(2), City);
}

// Editing a city, appending a city and closing the source all show on the next read, so the lookup
// index cannot be fixed at open time. The new city with key 9 now matches person "b", and once
// Cities is closed the lookup reads null.
TEST_F(LookupFixture, IndexIsRebuiltWhenTheLookupDataSetChanges) {
    EXPECT_EQ(City->GetAsString(), u"上海");
    Cities.Last();
    Cities.Edit();
    Cities.FieldByName(u"CityName")->SetAsString(u"沪");
    Cities.Post();
    EXPECT_EQ(City->GetAsString(), u"沪");
    Cities.AppendRecord({Variant(9), Variant(u"广州")});
    People.Next();
    EXPECT_EQ(City->GetAsString(), u"广州");
    Cities.Close();
    EXPECT_TRUE(City->IsNull());
}

// Writing the lookup field searches by the result text and stores the matching key, so "北京" gives
// CityID 1. Unknown text raises and Clear nulls the key. After Cancel the set is out of edit
// state, so the write raises.
TEST_F(LookupFixture, AssigningALookupFieldAssignsItsKey) {
    People.Edit();
    City->SetAsString(u"北京");
    EXPECT_EQ(People.FieldByName(u"City")->GetAsInteger(), 1);
    EXPECT_EQ(City->GetAsString(), u"北京");
    EXPECT_THROW(City->SetAsString(u"nowhere"), EDatabaseError);
    City->Clear();
    EXPECT_TRUE(People.FieldByName(u"City")->IsNull());
    People.Cancel();
    EXPECT_THROW(City->SetAsString(u"北京"), EDatabaseError);
}

// The source set is destroyed before the owner opens. The field's pointer to it becomes nullptr
// and the field reads null.
TEST_F(LookupFixture, LookupDataSetThatGoesAwayLeavesTheFieldNull) {
    auto other = std::make_unique<TMemoryDataSet>();
    other->AddFieldDef(u"K", ftInteger);
    other->AddFieldDef(u"V", ftWideString);
    TMemoryDataSet data;
    data.AddFieldDef(u"K", ftInteger);
    TField* lookup = data.AddLookupField(u"L", ftWideString, u"K", other.get(), u"K", u"V");
    other.reset();
    EXPECT_EQ(lookup->GetLookupDataSet(), nullptr);
    data.Open();
    data.AppendRecord({Variant(1)});
    EXPECT_TRUE(lookup->IsNull());
}

// Key lists are split at semicolons, with spaces allowed ("Shop; Item" against "Shop;Item"), and a
// small-integer key matches an integer one. Writing the price 1.5 finds shop A's record and writes
// its keys back, so Shop becomes "A".
TEST(Lookups, KeyListsSeparatedBySemicolons) {
    TMemoryDataSet prices;
    prices.AddFieldDef(u"Shop", ftWideString);
    prices.AddFieldDef(u"Item", ftInteger);
    prices.AddFieldDef(u"Price", ftFloat);
    prices.Open();
    prices.AppendRecord({Variant(u"A"), Variant(1), Variant(1.5)});
    prices.AppendRecord({Variant(u"B"), Variant(1), Variant(2.5)});
    TMemoryDataSet orders;
    orders.AddFieldDef(u"Shop", ftWideString);
    orders.AddFieldDef(u"Item", ftSmallint);
    TField* price = orders.AddLookupField(u"Price", ftFloat, u"Shop; Item", &prices, u"Shop;Item", u"Price");
    orders.Open();
    orders.AppendRecord({Variant(u"B"), Variant(1)});
    EXPECT_EQ(price->GetAsFloat(), 2.5);
    orders.Edit();
    price->SetAsFloat(1.5);
    EXPECT_EQ(orders.FieldByName(u"Shop")->GetAsString(), u"A");
}

// ---- Blobs and pictures ----

namespace {

// A 2 x 1 24-bit BMP: a red pixel and a blue one.
std::string smallBmp() {
    // The picture comes from TBitmap's own writer, so the bytes are whatever SaveToStream
    // produces.
    TBitmap bitmap(2, 1);
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetPixels(0, 0, clRed);
    bitmap.SetPixels(1, 0, clBlue);
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

// Puts eight bytes before the picture: two 16-bit values, 1 and 256, then the picture's length as
// 32 bits. Because memcpy copies the integers as they lie in memory, they are in the machine's
// byte order.
std::string withParadoxHeader(const std::string& bytes) {
    std::string header(8, '\0');
    const std::uint16_t kind = 1, version = 256;
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(header.data(), &kind, 2);
    std::memcpy(header.data() + 2, &version, 2);
    std::memcpy(header.data() + 4, &length, 4);
    return header + bytes;
}

}  // namespace

// Both layouts must decode to the same two pixels, so the field finds the bitmap whether or not
// the eight-byte header comes first. The display text names the kind instead of showing bytes.
TEST(Blobs, GraphicFieldAssignsItsBitmap) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"plain BMP", smallBmp()},
                          {"behind the Paradox header", withParadoxHeader(smallBmp())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneField f(ftGraphic);
        // ASSERT_NE stops the case before a failed cast's null pointer could be used.
        auto* graphic = dynamic_cast<TBlobField*>(f.field());
        ASSERT_NE(graphic, nullptr);
        graphic->SetBytes(c.bytes);
        EXPECT_EQ(graphic->GetDisplayText(), u"(GRAPHIC)");
        TBitmap bitmap;
        bitmap.Assign(graphic);
        ASSERT_EQ(bitmap.GetWidth(), 2);
        EXPECT_EQ(bitmap.GetPixels(0, 0), clRed);
        EXPECT_EQ(bitmap.GetPixels(1, 0), clBlue);
    }
}

// Bytes that start like a BMP but are not one raise EInvalidGraphic, and the bitmap keeps its 3 x
// 3 size. A cleared field assigns an empty bitmap instead of raising.
TEST(Blobs, GraphicFieldThatHoldsNoBitmapLeavesTheBitmapAsItWas) {
    OneField f(ftGraphic);
    auto* graphic = dynamic_cast<TBlobField*>(f.field());
    graphic->SetBytes(std::string("BM\x10\x00 not a bitmap at all", 24));
    TBitmap bitmap(3, 3);
    EXPECT_THROW(bitmap.Assign(graphic), EInvalidGraphic);
    EXPECT_EQ(bitmap.GetWidth(), 3);
    graphic->Clear();
    bitmap.Assign(graphic);
    EXPECT_TRUE(bitmap.GetEmpty());
}

// All 256 byte values, zero and those above 127 included, travel in through a stream, out to a
// file, back in after Clear and out through a stream, and must match exactly. A blob has no
// integer form, so SetAsInteger raises.
TEST(Blobs, BytesRoundTripThroughStreamsAndFiles) {
    test::TempDir dir;
    OneField f(ftBlob);
    auto* blob = dynamic_cast<TBlobField*>(f.field());
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    TStringStream in(bytes);
    blob->LoadFromStream(in);
    EXPECT_EQ(blob->GetBlobSize(), 256);
    EXPECT_EQ(blob->GetDisplayText(), u"(BLOB)");
    blob->SaveToFile(dir.File("blob.bin"));
    blob->Clear();
    EXPECT_EQ(blob->GetBlobSize(), 0);
    blob->LoadFromFile(dir.File("blob.bin"));
    TStringStream out;
    blob->SaveToStream(out);
    EXPECT_EQ(out.DataString(), bytes);
    EXPECT_THROW(blob->SetAsInteger(1), EDatabaseError);
}

// Loading strips a leading UTF-8 byte order mark and decodes the rest as UTF-8. Saving writes
// UTF-8 without the mark, so the output is three bytes shorter than the input.
TEST(Blobs, MemoHoldsTextAndLoadsEncodedBytes) {
    OneField f(ftMemo);
    auto* memo = dynamic_cast<TBlobField*>(f.field());
    TStringStream in("\xEF\xBB\xBF中文 memo");
    memo->LoadFromStream(in);
    EXPECT_EQ(memo->GetAsString(), u"中文 memo");
    EXPECT_EQ(memo->GetDisplayText(), u"(MEMO)");
    EXPECT_TRUE(memo->GetIsBlob());
    TStringStream out;
    memo->SaveToStream(out);
    EXPECT_EQ(out.DataString(), "中文 memo");
}
