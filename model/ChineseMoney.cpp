// Both forms place the integer digits into sixteen slots (slot 15 holds the
// units digit, slot 0 the 10^15 digit), each with its digit word and its
// position word; the short form then drops zeros and empty section words.
// The decimals are the first two of the amount's shortest decimal text,
// further ones dropped, not rounded.
#include "model/ChineseMoney.h"

#include <array>
#include <string>

namespace kiv {

namespace {

constexpr int kSlots = 16;

constexpr std::array<const char16_t*, 10> kDigitWords = {u"零", u"壹", u"贰", u"叁", u"肆",
                                                         u"伍", u"陆", u"柒", u"捌", u"玖"};
constexpr std::array<const char16_t*, kSlots> kPositionWords = {u"仟", u"佰", u"拾", u"兆", u"仟", u"佰",
                                                                u"拾", u"亿", u"仟", u"佰", u"拾", u"万",
                                                                u"仟", u"佰", u"拾", u"元"};

bool isSectionSlot(int slot) { return slot % 4 == 3; }

// The amount's shortest decimal text, split at the point, without a sign.
struct TDecimalText {
    bool Negative = false;
    std::u16string Integer;   // the digits before the point
    std::u16string Fraction;  // at most two digits after it, maybe none
    bool HasPoint = false;
};

TDecimalText decimalText(Currency amount) {
    TDecimalText text;
    const Int64 scaled = amount.Scaled();
    text.Negative = scaled < 0;
    // The magnitude in unsigned arithmetic, so that the lowest value has one.
    const std::uint64_t magnitude =
        text.Negative ? ~static_cast<std::uint64_t>(scaled) + 1 : static_cast<std::uint64_t>(scaled);
    const std::string whole = std::to_string(magnitude / Currency::Scale);
    text.Integer.assign(whole.begin(), whole.end());
    std::string tenThousandths = std::to_string(magnitude % Currency::Scale + Currency::Scale).substr(1);
    while (!tenThousandths.empty() && tenThousandths.back() == '0') tenThousandths.pop_back();
    text.HasPoint = !tenThousandths.empty();
    text.Fraction.assign(tenThousandths.begin(),
                         tenThousandths.begin() + std::min<std::size_t>(2, tenThousandths.size()));
    return text;
}

// More integer digits than the slots hold.
bool tooLong(const TDecimalText& text) {
    return text.HasPoint ? text.Integer.size() + 1 > kSlots : text.Integer.size() > kSlots;
}

struct TSlots {
    std::array<std::u16string, kSlots> Digit;
    std::array<std::u16string, kSlots> Position;
};

TSlots placeDigits(const std::u16string& integer) {
    TSlots slots;
    const int count = static_cast<int>(integer.size());
    for (int k = 0; k < count; ++k) {
        const int slot = kSlots - 1 - k;
        slots.Digit[static_cast<std::size_t>(slot)] =
            kDigitWords[static_cast<std::size_t>(integer[static_cast<std::size_t>(count - 1 - k)] - u'0')];
        slots.Position[static_cast<std::size_t>(slot)] = kPositionWords[static_cast<std::size_t>(slot)];
    }
    return slots;
}

std::u16string joinSlots(const TSlots& slots) {
    std::u16string out;
    for (int slot = 0; slot < kSlots; ++slot) {
        out += slots.Digit[static_cast<std::size_t>(slot)];
        out += slots.Position[static_cast<std::size_t>(slot)];
    }
    return out;
}

const char16_t* digitWord(char16_t digit) { return kDigitWords[static_cast<std::size_t>(digit - u'0')]; }

bool digitsEmpty(const TSlots& slots, int first, int last) {
    for (int slot = first; slot <= last; ++slot) {
        if (!slots.Digit[static_cast<std::size_t>(slot)].empty()) return false;
    }
    return true;
}

}  // namespace

// ---- Short form ----

WideString ChineseMoney(Currency Amount) {
    if (Amount == Currency(0)) return u"零元";
    const TDecimalText text = decimalText(Amount);
    if (tooLong(text)) return u"Error";
    TSlots slots = placeDigits(text.Integer);

    // Trailing zeros of a section vanish, a run of zeros inside a section
    // leaves one "零", section words stay.
    bool sectionEnd = true;
    bool rightNonZero = true;
    for (int slot = kSlots - 1; slot >= 0; --slot) {
        auto& digit = slots.Digit[static_cast<std::size_t>(slot)];
        if (isSectionSlot(slot)) sectionEnd = true;
        if (digit != u"零") {
            rightNonZero = true;
            sectionEnd = false;
            continue;
        }
        if (!isSectionSlot(slot)) slots.Position[static_cast<std::size_t>(slot)].clear();
        if (sectionEnd || !rightNonZero) digit.clear();
        rightNonZero = false;
    }
    // Section words with nothing left in their section.
    if (digitsEmpty(slots, 8, 11)) slots.Position[11].clear();
    if (digitsEmpty(slots, 4, 7)) slots.Position[7].clear();
    if (digitsEmpty(slots, 1, 3)) slots.Position[3].clear();

    WideString out = text.Negative ? u"负" : u"";
    out += joinSlots(slots);
    const std::u16string& f = text.Fraction;
    if (f.empty() || f == u"0" || f == u"00") {
        out += u"整";
    } else if (f.size() == 1) {
        out += u".";
        out += digitWord(f[0]);
        out += u"角";
    } else if (f[0] == u'0') {
        out += u".零角";
        out += digitWord(f[1]);
        out += u"分";
    } else {
        out += u".";
        out += digitWord(f[0]);
        out += u"角";
        if (f[1] != u'0') {
            out += digitWord(f[1]);
            out += u"分";
        }
    }
    return out;
}

// ---- Full form ----

WideString ChineseFullMoney(Currency Amount) {
    if (Amount == Currency(0)) return u"零元";
    const TDecimalText text = decimalText(Amount);
    if (tooLong(text)) return u"Error";
    WideString out = text.Negative ? u"负" : u"";
    out += joinSlots(placeDigits(text.Integer));
    const std::u16string& f = text.Fraction;
    if (f.empty()) {
        out += u"零角零分";
    } else if (f.size() == 1) {
        out += digitWord(f[0]);
        out += u"角零分";
    } else {
        out += digitWord(f[0]);
        out += u"角";
        out += digitWord(f[1]);
        out += u"分";
    }
    return out;
}

}  // namespace kiv
