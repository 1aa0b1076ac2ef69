// TCustomKivGrid: turning a cell's stored text into the text it shows, and
// back for editing.
//
// AddThousandSept writes the display form by value type: money words and
// Chinese dates whatever the switches say, then numbers with thousand
// separators or fixed decimals, percentages, and the trailing-zero trim.
// DeleteThousandSept strips the separators for the editor; AddPassWord masks.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/ChineseMoney.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// ---- Chinese dates ----

// The numerals of a Chinese date, 0 to 31.
constexpr const char16_t* DateNumerals[32] = {
    u"○",      u"一",     u"二",     u"三",     u"四",     u"五",     u"六",     u"七",
    u"八",     u"九",     u"十",     u"十一",   u"十二",   u"十三",   u"十四",   u"十五",
    u"十六",   u"十七",   u"十八",   u"十九",   u"二十",   u"二十一", u"二十二", u"二十三",
    u"二十四", u"二十五", u"二十六", u"二十七", u"二十八", u"二十九", u"三十",   u"三十一",
};

// 2011-05-02 gives 二○一一年五月二日: the year digit by digit (at least four
// digits), the month and the day as numbers.
WideString chineseDate(TDateTime Date) {
    Word year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    WideString out;
    for (char16_t digit : Format(u"%.4d", {static_cast<int>(year)})) out += DateNumerals[digit - u'0'];
    out += u"年";
    out += DateNumerals[month];
    out += u"月";
    out += DateNumerals[day];
    out += u"日";
    return out;
}

// ---- Numbers ----

// Everything from the first "." on goes: integer types show no decimals.
void cutAtPoint(WideString& Text) {
    const auto point = Text.find(u'.');
    if (point != WideString::npos) Text.erase(point);
}

// 12.500 gives 12.5 and 12.00 gives 12; a text without "." is left alone.
void trimZeros(WideString& Text) {
    const auto point = Text.find(u'.');
    if (point == WideString::npos) return;
    const auto last = Text.find_last_not_of(u'0');
    Text.erase(last == point ? point : last + 1);
}

bool hasExponent(const WideString& Text) { return NumberExponentStart(Text) < Text.size(); }

// An integer type's grouped text.  Two decimals first, so 1234.996 rounds up
// to 1,235 before the cut.  A number written with an exponent keeps it, as
// its own text gives it: one too large for plain digits (2^1000 gives
// 1.07150860718627E301, not 1) and a fraction that would show as 0 only for
// lack of digits (1.5E-10, while 0.4 shows 0).
WideString wholeNumberText(Extended Value) {
    WideString text = Format(u"%n", {Value});
    if (hasExponent(text)) return FloatToStr(Value);
    if (std::fabs(Value) < 1) {
        WideString own = FloatToStr(Value);
        if (hasExponent(own)) return own;
    }
    cutAtPoint(text);
    return text;
}

bool isFloatType(TValueType Type) {
    return Type == vtFloat || Type == vtPosFloat || Type == vtNegFloat || Type == vtCurrency;
}

}  // namespace

// ---- Display text ----

void ApplyValueDisplayRule(const TValueDisplayRule& Rule, WideString& Text) {
    if (Text.empty()) return;
    const TValueType type = Rule.Type;
    switch (type) {
        case vtChineseLongCurr:
            Text = ChineseFullMoney(StrToCurrDef(Text, Currency()));
            break;
        case vtChineseShortCurr:
            Text = ChineseMoney(StrToCurrDef(Text, Currency()));
            break;
        case vtChineseDate: {
            // A text that is no date is shown as it stands, not as the
            // day zero of the calendar (1899-12-30).
            TDateTime date = 0;
            if (TryStrToDate(Text, date)) Text = chineseDate(date);
            break;
        }
        default:
            break;
    }

    const int digits = Rule.Digits;
    const int percentDigits = std::max(digits - 2, 0);
    if (Rule.Separators && type != vtString) {
        const Extended value = StrToFloatDef(Text, 0);
        switch (type) {
            case vtNegInt:
                // Paper shows a negative integer as it was typed.
                if (Rule.NegIntAsTyped) break;
                [[fallthrough]];
            case vtInteger:
                Text = wholeNumberText(value);
                break;
            case vtWord: {
                // The value wraps to 16 bits: 70000 shows 4,464 and -1 shows 65,535.
                const auto word = static_cast<std::uint16_t>(StrToIntDef(Text, 0));
                Text = Format(u"%n", {static_cast<Extended>(word)});
                cutAtPoint(Text);
                break;
            }
            case vtFloat:
            case vtPosFloat:
            case vtNegFloat:
            case vtCurrency:
                Text = Format(u"%.*n", {digits, value});
                if (Rule.TrimZero) trimZeros(Text);
                break;
            case vtPercent:
                Text = Format(u"%.*n", {percentDigits, value * 100});
                if (Rule.TrimZero) trimZeros(Text);
                Text += u'%';
                break;
            default:
                break;
        }
        return;
    }
    if (isFloatType(type)) {
        Text = Format(u"%.*f", {digits, StrToFloatDef(Text, 0)});
        if (Rule.TrimZero) trimZeros(Text);
    } else if (type == vtPercent) {
        Text = Format(u"%.*f", {percentDigits, StrToFloatDef(Text, 0) * 100});
        if (Rule.TrimZero) trimZeros(Text);
        Text += u'%';
    }
}

void TCustomKivGrid::AddThousandSept(TCellInfo* Cell, WideString& Text, TCellData* CellData) {
    if (!Cell) return;
    const TValueType type = Cell->GetValueType();
    // Currency digit columns show the stored value as it is.
    if (type == vtChineseCurrency) return;

    TCellData* data = CellData;
    if (!data) {
        data = FCellData[1].get();
        data->Init();
        if (OnGetCellData) OnGetCellData(this, Cell->GetRow(), Cell->GetCol(), data);
    }
    using M = TCellDataMember;
    const int digits = data->IsAssigned(M::Digits) ? data->GetDigits() : Cell->GetDigits();
    const bool separators = data->IsAssigned(M::ThousandSeparators) ? data->GetThousandSeparators()
                                                                    : Cell->GetThousandSeparators();
    const bool trimZero = data->IsAssigned(M::TrimZero) ? data->GetTrimZero() : Cell->GetTrimZero();
    ApplyValueDisplayRule({type, digits, separators, trimZero, false}, Text);
}

// The same rules for a position without a cell object: the column's value
// type and defaults stand in for the cell's.
void TCustomKivGrid::AddEmptyCellThousandSept(int Row, int Col, bool, WideString& Text, TKivColumn* Column,
                                              TCellData* CellData) {
    if (!Column) return;
    const TValueType type = Column->GetValueType();
    if (type == vtChineseCurrency) return;

    TCellData* data = CellData;
    if (!data) {
        data = FCellData[1].get();
        data->Init();
        if (OnGetCellData) OnGetCellData(this, Row, Col, data);
    }
    using M = TCellDataMember;
    const int digits = data->IsAssigned(M::Digits) ? data->GetDigits() : Column->GetDigits();
    const bool separators = data->IsAssigned(M::ThousandSeparators) ? data->GetThousandSeparators()
                                                                    : Column->GetThousandSeparators();
    const bool trimZero = data->IsAssigned(M::TrimZero) ? data->GetTrimZero() : Column->GetTrimZero();
    ApplyValueDisplayRule({type, digits, separators, trimZero, false}, Text);
}

void TCustomKivGrid::AddEmptyCellPassWord(TKivColumn* Column, WideString& Text) {
    if (Column && Column->GetPasswordChar() != 0) AddPassWord(Column->GetPasswordChar(), Text);
}

void TCustomKivGrid::DeleteThousandSept(TCellInfo* Cell, WideString& Text) {
    if (!Cell || Cell->GetValueType() == vtString || Text.empty() || !Cell->GetThousandSeparators()) return;
    std::erase(Text, u',');
}

void TCustomKivGrid::AddPassWord(char PasswordChar, WideString& Text) {
    Text.assign(Text.size(), AnsiCharToWide(PasswordChar));
}

}  // namespace kiv
