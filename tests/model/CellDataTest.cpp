// The per-paint style override record: each setter stores its value and sets
// exactly its own property bit; Init clears all 128 bits and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/CellData.h"

using namespace kiv;

namespace {

// One member: its property number, a setter call with a value other than the
// constructor value, and a check that the getter answers that value.
struct MemberCase {
    // name labels the trace, and bit is the property number the setter must mark.
    const char* name;
    int bit;
    std::function<void(TCellData&)> set;
    std::function<bool(const TCellData&)> holds;
};

// The name is stringized and Set and Get are pasted onto it. Value is evaluated in both lambdas,
// so each evaluation must compare equal.
#define KIV_CASE(Name, Bit, Value)                                                                     \
    MemberCase {                                                                                       \
#Name, Bit,                                                                                    \
            [](TCellData &                                                                             \
               d) { d.Set##Name(Value); }, [](const TCellData& d) { return d.Get##Name() == (Value); } \
    }

// Property numbers written out as the record's contract, independent of the enum.
const std::vector<MemberCase>& memberCases() {
    // A function-local static built on the first call and shared by every test. It runs in bit
    // order from 0 to 65, 66 cases, one per member.
    static const std::vector<MemberCase> cases = {
        KIV_CASE(Alignment, 0, taRightJustify),
        KIV_CASE(VerAlignment, 1, vtaBottom),
        KIV_CASE(BackColor, 2, TColor(0x123456)),
        KIV_CASE(FontSize, 3, 14),
        KIV_CASE(FontBold, 4, true),
        KIV_CASE(FontItalic, 5, true),
        KIV_CASE(FontStrikethrough, 6, true),
        KIV_CASE(Underline, 7, true),
        KIV_CASE(FontCharset, 8, TFontCharset(134)),
        KIV_CASE(FontName, 9, WideString(u"宋体")),
        KIV_CASE(WordWrap, 10, true),
        KIV_CASE(BiasColor, 11, TColor(0xFF)),
        KIV_CASE(TopLine, 12, false),
        KIV_CASE(LeftLine, 13, false),
        KIV_CASE(RightLine, 14, false),
        KIV_CASE(BottomLine, 15, false),
        KIV_CASE(Digits, 16, 4),
        KIV_CASE(ThousandSeparators, 17, true),
        KIV_CASE(LeftFrame, 18, true),
        KIV_CASE(TopFrame, 19, true),
        KIV_CASE(RightFrame, 20, true),
        KIV_CASE(BottomFrame, 21, true),
        KIV_CASE(TileGraphic, 22, true),
        KIV_CASE(Stretch, 23, true),
        KIV_CASE(StretchFine, 24, true),
        KIV_CASE(VerticalText, 25, true),
        KIV_CASE(LeftFrameWidth, 26, 2),
        KIV_CASE(TopFrameWidth, 27, 3),
        KIV_CASE(RightFrameWidth, 28, 2),
        KIV_CASE(BottomFrameWidth, 29, 3),
        KIV_CASE(LeftFrameColor, 30, TColor(0x0000FF)),
        KIV_CASE(TopFrameColor, 31, TColor(0x00FF00)),
        KIV_CASE(RightFrameColor, 32, TColor(0xFF0000)),
        KIV_CASE(BottomFrameColor, 33, TColor(0x808080)),
        KIV_CASE(LeftFrameStyle, 34, psDash),
        KIV_CASE(TopFrameStyle, 35, psDot),
        KIV_CASE(RightFrameStyle, 36, psDashDot),
        KIV_CASE(BottomFrameStyle, 37, psDashDotDot),
        KIV_CASE(BiasDirection, 38, bdUp),
        KIV_CASE(BiasWidth, 39, 3),
        KIV_CASE(BiasStyle, 40, psDot),
        KIV_CASE(TransparentColor, 41, TColor(0xFF00FF)),
        KIV_CASE(Transparent, 42, true),
        KIV_CASE(TextLMargin, 43, Word(7)),
        KIV_CASE(TextTMargin, 44, Word(8)),
        KIV_CASE(TextRMargin, 45, Word(9)),
        KIV_CASE(TextBMargin, 46, Word(10)),
        KIV_CASE(GraphicHorAlignment, 47, taLeftJustify),
        KIV_CASE(GraphicVerAlignment, 48, vtaTop),
        KIV_CASE(GraphicLMargin, 49, Word(11)),
        KIV_CASE(GraphicTMargin, 50, Word(12)),
        KIV_CASE(GraphicRMargin, 51, Word(13)),
        KIV_CASE(GraphicBMargin, 52, Word(14)),
        KIV_CASE(Ctl3D, 53, true),
        KIV_CASE(Cursor, 54, crHandPoint),
        KIV_CASE(Hint, 55, WideString(u"提示 hint")),
        KIV_CASE(BrushStyle, 56, bsCross),
        KIV_CASE(TrimZero, 57, true),
        KIV_CASE(FontColor, 58, TColor(0x00FFFF)),
        KIV_CASE(FontAngle, 59, 90),
        KIV_CASE(ShrinkToFit, 60, true),
        KIV_CASE(Printable, 61, true),
        KIV_CASE(PrintCurrencyLine, 62, true),
        KIV_CASE(VerticalTextSpace, 63, 5),
        KIV_CASE(ShowCurrencyLine, 64, true),
        KIV_CASE(DropDownCount, 65, 12),
    };
    return cases;
}

#undef KIV_CASE

// Probes every unsigned char value from 0 to 255 rather than only the member count, so a stray bit
// anywhere shows up. Bits come out in ascending order.
std::vector<int> assignedBits(const TCellData& d) {
    std::vector<int> bits;
    for (int n = 0; n < 256; ++n)
        if (d.TestSet(static_cast<unsigned char>(n))) bits.push_back(n);
    return bits;
}

}  // namespace

// The size check ties the list to CellDataMemberCount. The cast round trip checks that each listed
// bit is a valid TCellDataMember value.
TEST(CellData, EveryMemberHasItsOwnPropertyNumber) {
    ASSERT_EQ(memberCases().size(), static_cast<std::size_t>(CellDataMemberCount));
    for (const MemberCase& c : memberCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(TCellDataMember(c.bit)), c.bit);
    }
}

// Each case gets a fresh record, so the only flag set is the one this setter marks. The first
// assertion rejects a case whose value equals the constructor value, since that would prove
// nothing about storage.
TEST(CellData, EachSetterStoresItsValueAndSetsExactlyItsBit) {
    for (const MemberCase& c : memberCases()) {
        SCOPED_TRACE(c.name);
        TCellData d;
        ASSERT_FALSE(c.holds(d)) << "the case must use a value other than the constructor value";
        c.set(d);
        EXPECT_TRUE(c.holds(d));
        // Exactly {bit} comes back, so the setter touches no other member's flag.
        EXPECT_EQ(assignedBits(d), std::vector<int>{c.bit});
        EXPECT_TRUE(d.IsAssigned(TCellDataMember(c.bit)));
        EXPECT_TRUE(d.AnyAssigned());
    }
}

// With all 66 members set, Init must clear every flag but leave the stored values, so each getter
// still answers its case value.
TEST(CellData, InitClearsAllBitsAndKeepsTheValues) {
    TCellData d;
    for (const MemberCase& c : memberCases()) c.set(d);
    EXPECT_EQ(assignedBits(d).size(), static_cast<std::size_t>(CellDataMemberCount));
    d.Init();
    EXPECT_TRUE(assignedBits(d).empty());
    EXPECT_FALSE(d.AnyAssigned());
    for (const MemberCase& c : memberCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.holds(d)) << "Init must leave member values alone";
    }
}

// Even with every member set, the bits from CellDataMemberCount up to 255 stay clear.
TEST(CellData, BitsAboveTheMembersAreNeverSet) {
    TCellData d;
    for (const MemberCase& c : memberCases()) c.set(d);
    for (int n = CellDataMemberCount; n < 256; ++n)
        EXPECT_FALSE(d.TestSet(static_cast<unsigned char>(n))) << n;
    // The second half carries exactly bits 64 and 65.
    EXPECT_TRUE(d.TestSet(64));
    EXPECT_TRUE(d.TestSet(65));
}

// Setting a value equal to the constructor value still marks the member. FontBold false, RightLine
// true and Digits 2 are all constructor values, and they give bits 4, 14 and 16.
TEST(CellData, SettingTheHeldValueStillMarksTheMember) {
    TCellData d;
    d.SetFontBold(false);  // the constructor value
    d.SetRightLine(true);
    d.SetDigits(2);
    EXPECT_EQ(assignedBits(d), (std::vector<int>{4, 14, 16}));
    EXPECT_FALSE(d.GetFontBold());
}

// The values a fresh record holds with no flag set. The four frame widths are checked only as a
// sum of 4.
TEST(CellData, ConstructorValues) {
    const TCellData d;
    EXPECT_TRUE(assignedBits(d).empty());
    EXPECT_EQ(d.GetAlignment(), taLeftJustify);
    EXPECT_EQ(d.GetVerAlignment(), vtaCenter);
    EXPECT_EQ(d.GetBackColor(), TColor(0xFFFFFF));
    EXPECT_EQ(d.GetFontSize(), 8);
    EXPECT_EQ(d.GetFontCharset(), 1);
    EXPECT_EQ(d.GetFontName(), u"MS Sans Serif");
    EXPECT_TRUE(d.GetTopLine() && d.GetLeftLine() && d.GetRightLine() && d.GetBottomLine());
    EXPECT_FALSE(d.GetLeftFrame() || d.GetTopFrame() || d.GetRightFrame() || d.GetBottomFrame());
    EXPECT_EQ(d.GetDigits(), 2);
    EXPECT_EQ(d.GetBiasWidth(), 1);
    EXPECT_EQ(d.GetBiasDirection(), bdDown);
    EXPECT_EQ(d.GetLeftFrameWidth() + d.GetTopFrameWidth() + d.GetRightFrameWidth() + d.GetBottomFrameWidth(),
              4);
    EXPECT_EQ(d.GetGraphicHorAlignment(), taCenter);
    EXPECT_EQ(d.GetGraphicVerAlignment(), vtaCenter);
    EXPECT_EQ(d.GetTextLMargin(), 3);
    EXPECT_EQ(d.GetTextTMargin(), 2);
    EXPECT_EQ(d.GetTextRMargin(), 4);
    EXPECT_EQ(d.GetTextBMargin(), 2);
    EXPECT_EQ(d.GetGraphicLMargin(), 4);
    EXPECT_EQ(d.GetGraphicTMargin(), 2);
    EXPECT_EQ(d.GetGraphicRMargin(), 4);
    EXPECT_EQ(d.GetGraphicBMargin(), 2);
    EXPECT_EQ(d.GetCursor(), crDefault);
    EXPECT_TRUE(d.GetHint().empty());
    EXPECT_EQ(d.GetBrushStyle(), bsSolid);
    EXPECT_EQ(d.GetDropDownCount(), 0);
    EXPECT_FALSE(d.GetCellDataAdapter());
}

// ---- Adapter ----

namespace {

// Logs each attach and detach under its own name in the shared log, and remembers the record it
// was last attached to.
struct RecordingAdapter : ICellDataAdapter {
    explicit RecordingAdapter(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name)) {}
    void Attach(TCellData* CellData) override {
        log.push_back(name + " attach");
        attachedTo = CellData;
    }
    void Detach() override { log.push_back(name + " detach"); }
    std::vector<std::string>& log;
    std::string name;
    TCellData* attachedTo = nullptr;
};

}  // namespace

// Replacing an adapter must detach the old one before attaching the new one. weakA shows whether
// the record still keeps the replaced adapter alive.
TEST(CellData, AdapterIsDetachedBeforeTheNextIsAttached) {
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingAdapter>(log, "a");
    auto b = std::make_shared<RecordingAdapter>(log, "b");
    std::weak_ptr<RecordingAdapter> weakA = a;
    {
        TCellData d;
        d.SetCellDataAdapter(a);
        EXPECT_EQ(a->attachedTo, &d);
        d.SetCellDataAdapter(b);
        // After a.reset(), only the record could keep the first adapter alive, so an expired weakA
        // shows the record released it.
        a.reset();
        EXPECT_TRUE(weakA.expired()) << "the record releases the replaced adapter";
        d.SetCellDataAdapter(nullptr);
        EXPECT_FALSE(d.GetCellDataAdapter());
        EXPECT_TRUE(assignedBits(d).empty()) << "the adapter is no styled member";
    }
    // Checked once the record is destroyed: each adapter was attached and detached exactly once,
    // with a's detach before b's attach.
    EXPECT_EQ(log, (std::vector<std::string>{"a attach", "a detach", "b attach", "b detach"}));
}
