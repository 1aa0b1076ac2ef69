// Variant conversions and operators.  Every conversion that the framework
// refuses raises EVariantTypeCastError naming both types; numbers read from
// texts go through the platform's locale-free TryStrToInt / TryStrToFloat.
#include "platform/core/Variant.h"

#include <cmath>
#include <limits>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// The numeric class of an operand of an arithmetic operator.
enum class NumKind { Integer, Currency, Float };

// Empty and Boolean count as integers here, so arithmetic keeps them on the Int64 path: True + 1
// reads True as -1 through AsInt64 and gives Integer 0, and Empty + 5 gives Integer 5.
bool IsIntegerLike(TVarType t) {
    return t == varSmallint || t == varInteger || t == varByte || t == varInt64 || t == varBoolean ||
           t == varEmpty;
}

// Float to a whole number of [lo, hi] with banker's rounding; false when NaN,
// infinite or out of range.
bool RoundToRange(long double v, long double lo, long double hi, Int64& out) {
    // NaN has to be refused here, because NaN compared with either bound is false and would pass
    // the range test below.
    if (!std::isfinite(v)) return false;
    // Under ties-to-even, 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    const long double r = std::nearbyint(v);  // default rounding mode: ties to even
    // The range is tested after rounding. For the Integer bounds, 2147483647.4 rounds to
    // 2147483647 and is accepted, while 2147483647.5 rounds to the even 2147483648 and is refused.
    if (r < lo || r > hi) return false;
    out = static_cast<Int64>(r);
    return true;
}

// These are the Int64 limits written as long double, so RoundToRange can compare an Extended
// against them.
constexpr long double kInt64Lo = -9223372036854775808.0L;
constexpr long double kInt64Hi = 9223372036854775807.0L;

}  // namespace

// ---- Construction and queries ----

const WideString& Variant::EmptyString() {
    // StringValue returns a reference even for a value that is not text, so the reference needs an
    // object that outlives the call. This static is built once, on first use.
    static const WideString empty;
    return empty;
}

const std::shared_ptr<TAutoObject>& Variant::NoObject() {
    // Dispatch returns a reference for every type, so a value that holds no object returns a
    // reference to this null pointer.
    static const std::shared_ptr<TAutoObject> none;
    return none;
}

Variant Variant::FromNull() {
    // A default Variant is Empty with FInt 0. Null also has a Plain payload, so only the type code
    // changes.
    Variant v;
    v.FType = varNull;
    return v;
}

Variant Variant::FromDate(TDateTime d) {
    // The date is stored as a double in FFloat, then retagged. varDate and varDouble share the
    // Plain payload, so no payload work is needed.
    Variant v(d);
    v.FType = varDate;
    return v;
}

Variant Variant::FromString(WideString s, TVarType type) {
    // Any type argument other than varOleStr or varString leaves varUString. All three text codes
    // share the Text payload, so retagging needs no payload change.
    Variant v(std::move(s));
    if (type == varOleStr || type == varString) v.FType = type;
    return v;
}

bool Variant::IsNumeric() const {
    // Dates, booleans, texts, Empty and Null are not numeric here, even though most of them
    // convert to numbers.
    switch (FType) {
        case varSmallint:
        case varInteger:
        case varSingle:
        case varDouble:
        case varCurrency:
        case varByte:
        case varInt64:
            return true;
        default:
            return false;
    }
}

void Variant::CastError(TVarType target) const {
    // The message names the source type and then the target. For example, converting the text
    // "abc" to Integer gives "(UnicodeString) into type (Integer)".
    throw EVariantTypeCastError(Format(u"Could not convert variant of type (%s) into type (%s)",
                                       {VarTypeAsText(FType), VarTypeAsText(target)}));
}

// ---- Conversions ----

void Variant::DestroyPayload() noexcept {
    // Only the union member chosen by FType is alive. Plain numbers need no destructor, and the
    // caller must set FType and a new payload afterwards.
    switch (PayloadOf(FType)) {
        case TPayload::Plain:
            break;
        case TPayload::Text:
            FStr.~WideString();
            break;
        case TPayload::Object:
            FDisp.~shared_ptr();
            break;
        case TPayload::Elements:
            FArray.~shared_ptr();
            break;
    }
}

Extended Variant::AsExtended() const {
    // Null, Dispatch, arrays and texts that do not read as numbers leave the switch and raise,
    // naming Double as the target.
    switch (FType) {
        case varEmpty:
            return 0;
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
            return static_cast<Extended>(FInt);
        case varBoolean:
            return FInt ? -1 : 0;
        case varSingle:
        case varDouble:
        case varDate:
            return FFloat;
        case varCurrency:
            // FInt holds the currency scaled by 10,000, so it goes through Currency to get its
            // decimal value.
            return Currency::FromScaled(FInt).ToExtended();
        case varOleStr:
        case varString:
        case varUString: {
            Extended v = 0;
            if (TryStrToFloat(FStr, v)) return v;
            break;
        }
        default:
            break;
    }
    // CastError never returns, so no value is returned after the switch.
    CastError(varDouble);
}

double Variant::ConvertDouble() const {
    // Float kinds hand back FFloat directly, without a round trip through Extended.
    if (FType == varSingle || FType == varDouble || FType == varDate) return FFloat;
    return static_cast<double>(AsExtended());
}

Int64 Variant::ConvertInt64() const {
    // r receives both the rounded float results and the integer reading of a text.
    Int64 r = 0;
    switch (FType) {
        case varEmpty:
            return 0;
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
            return FInt;
        case varBoolean:
            return FInt ? -1 : 0;
        case varSingle:
        case varDouble:
        case varDate:
            if (RoundToRange(FFloat, kInt64Lo, kInt64Hi, r)) return r;
            break;
        case varCurrency:
            if (RoundToRange(Currency::FromScaled(FInt).ToExtended(), kInt64Lo, kInt64Hi, r)) return r;
            break;
        case varOleStr:
        case varString:
        case varUString: {
            Extended f = 0;
            // An integer text is read exactly without passing through a float. Only if that
            // reading fails does "2.5" take the float reading, which rounds to 2.
            if (TryStrToInt64(FStr, r)) return r;
            if (TryStrToFloat(FStr, f) && RoundToRange(f, kInt64Lo, kInt64Hi, r)) return r;
            break;
        }
        default:
            break;
    }
    CastError(varInt64);
}

// Every failure below raises naming Integer, even for a varInt64 or text source.
Integer Variant::ConvertInteger() const {
    Int64 r = 0;
    switch (FType) {
        case varEmpty:
            return 0;
        case varSmallint:
        case varInteger:
        case varByte:
            return static_cast<Integer>(FInt);
        case varBoolean:
            return FInt ? -1 : 0;
        case varInt64:
            // An Int64 outside the 32-bit range raises instead of being truncated; for example,
            // 3000000000 raises.
            if (FInt >= std::numeric_limits<Integer>::min() && FInt <= std::numeric_limits<Integer>::max())
                return static_cast<Integer>(FInt);
            break;
        case varSingle:
        case varDouble:
        case varDate:
            // The bounds are the 32-bit limits as long double. For example, 2.5 gives 2 and -1.5
            // gives -2.
            if (RoundToRange(FFloat, -2147483648.0L, 2147483647.0L, r)) return static_cast<Integer>(r);
            break;
        case varCurrency:
            if (RoundToRange(Currency::FromScaled(FInt).ToExtended(), -2147483648.0L, 2147483647.0L, r))
                return static_cast<Integer>(r);
            break;
        case varOleStr:
        case varString:
        case varUString: {
            Integer i = 0;
            Extended f = 0;
            // "42" reads as an integer at once; "1e3" fails that reading, then reads as a float
            // and rounds to 1000.
            if (TryStrToInt(FStr, i)) return i;
            if (TryStrToFloat(FStr, f) && RoundToRange(f, -2147483648.0L, 2147483647.0L, r))
                return static_cast<Integer>(r);
            break;
        }
        default:
            break;
    }
    CastError(varInteger);
}

bool Variant::ConvertBoolean() const {
    switch (FType) {
        case varEmpty:
            return false;
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
        case varBoolean:
        case varCurrency:
            // For currency, the scaled FInt is zero only when the value is zero, so testing the
            // raw field is enough.
            return FInt != 0;
        case varSingle:
        case varDouble:
        case varDate:
            return FFloat != 0;
        case varOleStr:
        case varString:
        case varUString: {
            // SameText makes "TRUE" and "false" count too. Other texts fall back to a number: "0"
            // is false and "0.5" is true.
            if (SameText(FStr, u"True")) return true;
            if (SameText(FStr, u"False")) return false;
            Extended f = 0;
            if (TryStrToFloat(FStr, f)) return f != 0;
            break;
        }
        default:
            break;
    }
    CastError(varBoolean);
}

Currency Variant::AsCurrency() const {
    // Currency is rebuilt from its scaled integer with no float round trip, so no digits are lost.
    if (FType == varCurrency) return Currency::FromScaled(FInt);
    // AsExtended would also refuse Null, but its error would name Double; this check makes the
    // message name Currency.
    if (FType == varNull) CastError(varCurrency);
    const Extended v = AsExtended();
    // Currency's range is +-922337203685477.5807.
    if (!std::isfinite(v) || std::fabs(v) >= 922337203685477.0L) CastError(varCurrency);
    return Currency(v);
}

TDateTime Variant::AsDateTime() const {
    // A text is tried first as a date and time, then as a plain number of days. For example, "2.5"
    // is day 2 at noon.
    if (IsString()) {
        TDateTime d = 0;
        if (TryStrToDateTime(FStr, d)) return d;
        Extended f = 0;
        if (TryStrToFloat(FStr, f)) return static_cast<TDateTime>(f);
        CastError(varDate);
    }
    // Null would also fail inside AsExtended, but that error would name Double; this check makes
    // it name Date.
    if (FType == varNull) CastError(varDate);
    return static_cast<TDateTime>(AsExtended());
}

WideString Variant::AsString() const {
    // Booleans give "True" and "False" rather than -1 and 0, and Empty gives the empty text. Null,
    // Dispatch and arrays raise, naming UnicodeString.
    switch (FType) {
        case varEmpty:
            return WideString();
        case varSmallint:
        case varInteger:
        case varByte:
        case varInt64:
            return IntToStr(FInt);
        case varBoolean:
            return FInt ? u"True" : u"False";
        case varSingle:
        case varDouble:
            return FloatToStr(FFloat);
        case varDate:
            return DateTimeToStr(FFloat);
        case varCurrency:
            return CurrToStr(Currency::FromScaled(FInt));
        case varOleStr:
        case varString:
        case varUString:
            return FStr;
        default:
            break;
    }
    CastError(varUString);
}

// Null is tested first because AsString raises for it. Dispatch values and arrays still raise.
WideString VarToStr(const Variant& v) { return v.IsNull() ? WideString() : v.AsString(); }

WideString VarTypeAsText(TVarType type) {
    // Clearing the low twelve bits leaves only the array flag. For example, 0x2003 becomes "Array
    // " followed by the name of 0x0003, "Integer".
    if ((type & ~varTypeMask) == varArray)
        return WideString(u"Array ").append(VarTypeAsText(type & varTypeMask));
    switch (type) {
        case varVariant:
            return u"Variant";
        case varEmpty:
            return u"Empty";
        case varNull:
            return u"Null";
        case varSmallint:
            return u"Smallint";
        case varInteger:
            return u"Integer";
        case varSingle:
            return u"Single";
        case varDouble:
            return u"Double";
        case varCurrency:
            return u"Currency";
        case varDate:
            return u"Date";
        case varOleStr:
            return u"OleStr";
        case varDispatch:
            return u"Dispatch";
        case varBoolean:
            return u"Boolean";
        case varByte:
            return u"Byte";
        case varInt64:
            return u"Int64";
        case varString:
            return u"String";
        case varUString:
            return u"UnicodeString";
        default:
            return u"Unknown";
    }
}

// ---- Arithmetic ----

namespace {

enum class Op { Add, Sub, Mul };

// Only varCurrency has the Currency class. Texts and dates count as Float, so mixing them with
// anything takes the Extended path.
NumKind KindOf(const Variant& v) {
    const TVarType t = v.VarType();
    if (IsIntegerLike(t)) return NumKind::Integer;
    if (t == varCurrency) return NumKind::Currency;
    return NumKind::Float;  // floats, dates and texts read as numbers
}

// wide is true when an operand was Int64, and then even a small result stays Int64. For example,
// Integer 2147483647 + Integer 1 gives Int64 2147483648.
Variant FromInt64(Int64 r, bool wide) {
    if (!wide && r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max())
        return Variant(static_cast<Integer>(r));
    return Variant(static_cast<long long>(r));
}

Variant Arith(Op op, const Variant& a, const Variant& b) {
    // Null is tested before any conversion, so Null + "abc" gives Null without raising.
    if (a.IsNull() || b.IsNull()) return Null();
    const NumKind ka = KindOf(a);
    const NumKind kb = KindOf(b);
    // The builtins report overflow instead of wrapping. For example, Int64 max + 1 does not return
    // here and goes on to the Extended path below.
    if (ka == NumKind::Integer && kb == NumKind::Integer) {
        const Int64 x = a.AsInt64();
        const Int64 y = b.AsInt64();
        Int64 r = 0;
        bool overflow = false;
        switch (op) {
            case Op::Add:
                overflow = __builtin_add_overflow(x, y, &r);
                break;
            case Op::Sub:
                overflow = __builtin_sub_overflow(x, y, &r);
                break;
            case Op::Mul:
                overflow = __builtin_mul_overflow(x, y, &r);
                break;
        }
        if (!overflow) return FromInt64(r, a.VarType() == varInt64 || b.VarType() == varInt64);
        // Past 64 bits the result goes on as a float.
    } else if (ka != NumKind::Float && kb != NumKind::Float) {
        // This branch runs when at least one operand is currency and none is Float; integers and
        // booleans are converted with AsCurrency.
        const Currency x = a.AsCurrency();
        const Currency y = b.AsCurrency();
        switch (op) {
            case Op::Add:
                return Variant(x + y);
            case Op::Sub:
                return Variant(x - y);
            case Op::Mul:
                return Variant(x * y);
        }
    }
    // This path is reached when an operand is Float or the integer result overflowed. The long
    // double result is narrowed to a varDouble.
    const Extended x = a.AsExtended();
    const Extended y = b.AsExtended();
    switch (op) {
        case Op::Add:
            return Variant(x + y);
        case Op::Sub:
            return Variant(x - y);
        case Op::Mul:
            return Variant(x * y);
    }
    // All three Op values return above; this line only ends the function.
    return Variant();
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) {
    // Empty next to a text counts as text, so Empty + "ab" gives "ab" instead of reading "ab" as a
    // number. Two Empties add as integers to give Integer 0.
    const bool sa = a.IsString() || (a.IsEmpty() && b.IsString());
    const bool sb = b.IsString() || (b.IsEmpty() && a.IsString());
    // The result is varUString even when the operands are varOleStr or varString.
    if (sa && sb) return Variant(a.StringValue() + b.StringValue());
    // A text with a number is read as a number. For example, "2" + 3 gives Double 5.
    return Arith(Op::Add, a, b);
}

Variant operator-(const Variant& a, const Variant& b) { return Arith(Op::Sub, a, b); }

Variant operator*(const Variant& a, const Variant& b) { return Arith(Op::Mul, a, b); }

Variant operator/(const Variant& a, const Variant& b) {
    // Both operands go through Extended, so 7 / 2 gives 3.5. The zero test is on the converted
    // divisor, so a divisor of Empty or "0" raises as well.
    if (a.IsNull() || b.IsNull()) return Null();
    const Extended x = a.AsExtended();
    const Extended y = b.AsExtended();
    if (y == 0) throw EZeroDivide("Floating point division by zero");
    return Variant(x / y);
}

Variant Variant::operator-() const {
    switch (FType) {
        case varNull:
            // Null stays Null, and currency is negated exactly on its Currency value.
            return *this;
        case varCurrency:
            return Variant(-Currency::FromScaled(FInt));
        default:
            break;
    }
    // Booleans and Empty count as integers here: -True gives Integer 1 and -Empty gives Integer 0.
    if (IsIntegerLike(FType)) {
        const Int64 v = AsInt64();
        // Int64 min has no positive counterpart, so it falls through and is negated as a float.
        if (v != std::numeric_limits<Int64>::min()) return FromInt64(-v, FType == varInt64);
    }
    Variant r(-AsExtended());
    // Single and Date keep their type code, since both hold their value in FFloat. Other kinds,
    // texts included, give Double; for example, -"3" gives Double -3.
    if (FType == varSingle || FType == varDate) r.FType = FType;
    return r;
}

// ---- Comparison ----

namespace {

// Negative, zero or positive; both operands non-null.
int Compare(const Variant& a, const Variant& b) {
    // The rule that makes Empty count as text matches the one in operator+.
    const bool sa = a.IsString() || (a.IsEmpty() && b.IsString());
    const bool sb = b.IsString() || (b.IsEmpty() && a.IsString());
    if (sa && sb) return CompareStr(a.StringValue(), b.StringValue());
    // Two integer-like values are compared as Int64.
    if (KindOf(a) == NumKind::Integer && KindOf(b) == NumKind::Integer) {
        const Int64 x = a.AsInt64();
        const Int64 y = b.AsInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Any other pair is compared as numbers, so "10" > 9 holds. A text that is not a number raises
    // inside AsExtended.
    const Extended x = a.AsExtended();
    const Extended y = b.AsExtended();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

bool operator==(const Variant& a, const Variant& b) {
    // Compare requires both operands to be non-null, so Null is settled here: it equals only Null.
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    // Objects are equal when they are the same object.
    if (a.IsDispatch() || b.IsDispatch()) return a.Dispatch() == b.Dispatch();
    return Compare(a, b) == 0;
}

bool operator<(const Variant& a, const Variant& b) {
    // Null orders first: nothing is less than Null, and Null is less than every non-null value.
    if (b.IsNull()) return false;
    if (a.IsNull()) return true;
    return Compare(a, b) < 0;
}

// ---- Arrays ----

struct TVarArrayData {
    // Items holds the product of the dimension lengths. For example, bounds {1,2, 0,2} give
    // lengths 2 and 3, so 6 items, and index (2,1) sits at offset 1*1 + 1*2 = 3.
    TVarType ElementType = varVariant;
    std::vector<std::pair<int, int>> Bounds;  // low, high per dimension
    std::vector<Variant> Items;               // the first dimension varies fastest
};

namespace {

// Arrays larger than this are refused rather than allocated.
constexpr std::size_t kMaxArrayElements = std::size_t{1} << 26;

[[noreturn]] void invalidArgument() { throw EVariantError(u"Invalid argument"); }

// Value as an element of type Type.
Variant asElement(const Variant& Value, TVarType Type) {
    // Conversions go through the As* readers, so a failure raises EVariantTypeCastError. Smallint
    // and Byte narrow the Integer with a cast; for example, 300 stored as Byte becomes 44.
    switch (Type) {
        case varVariant:
            return Value;
        case varSmallint:
            return Variant(static_cast<short>(Value.AsInteger()));
        case varInteger:
            return Variant(Value.AsInteger());
        case varByte:
            return Variant(static_cast<Byte>(Value.AsInteger()));
        case varInt64:
            return Variant(static_cast<long long>(Value.AsInt64()));
        case varSingle:
            return Variant(static_cast<float>(Value.AsDouble()));
        case varDouble:
            return Variant(Value.AsDouble());
        case varCurrency:
            return Variant(Value.AsCurrency());
        case varDate:
            return Variant::FromDate(Value.AsDateTime());
        case varBoolean:
            return Variant(Value.AsBoolean());
        case varOleStr:
        case varString:
        case varUString:
            return Variant::FromString(Value.AsString(), Type);
        default:
            // Empty, Null, Dispatch and arrays have no case, so they raise EVariantError here.
            invalidArgument();
    }
}

}  // namespace

Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType VarType) {
    // Bounds must come in low/high pairs, with at least one pair.
    if (Bounds.size() == 0 || Bounds.size() % 2 != 0) invalidArgument();
    auto data = std::make_shared<TVarArrayData>();
    data->ElementType = VarType;
    std::size_t count = 1;
    for (auto it = Bounds.begin(); it != Bounds.end(); it += 2) {
        // Working in long long keeps high - low + 1 from overflowing int, even for the span
        // -2147483648..2147483647.
        const long long low = it[0], high = it[1];
        // high = low - 1 is allowed and gives an empty dimension; anything lower is refused.
        if (high < low - 1) invalidArgument();
        const auto length = static_cast<std::size_t>(high - low + 1);
        // The product is checked before it is multiplied, so count never passes 2^26. A
        // zero-length dimension makes count 0.
        if (length != 0 && count > kMaxArrayElements / length) invalidArgument();
        count *= length;
        data->Bounds.emplace_back(it[0], it[1]);
    }
    Variant blank;
    // Text arrays start with "" of their own text code. Other types convert Integer 0 into 0, 0.0
    // or false. varVariant stays Empty.
    if (VarType == varOleStr || VarType == varString || VarType == varUString)
        blank = Variant::FromString(WideString(), VarType);
    else if (VarType != varVariant)
        blank = asElement(Variant(0), VarType);  // refuses a type no element can have
    data->Items.assign(count, blank);
    Variant v;
    // v is Empty with a Plain payload. Placement new starts FArray's lifetime inside the union,
    // and only then does FType mark the payload as Elements, so the destructor will release it.
    new (&v.FArray) std::shared_ptr<TVarArrayData>(std::move(data));
    v.FType = static_cast<TVarType>(VarType | varArray);
    return v;
}

Variant VarArrayOf(const std::vector<Variant>& Values) {
    // With no values, the bounds are {0,-1}, a single empty dimension.
    Variant v = VarArrayCreate({0, static_cast<int>(Values.size()) - 1}, varVariant);
    for (std::size_t i = 0; i < Values.size(); ++i) v.PutElement(Values[i], i);
    return v;
}

Variant VarArrayOf(std::initializer_list<Variant> Values) { return VarArrayOf(std::vector<Variant>(Values)); }

int Variant::ArrayDimCount() const { return IsArray() ? static_cast<int>(FArray->Bounds.size()) : 0; }

int Variant::ArrayLowBound(int Dim) const {
    // Dim counts from 1. A value that is not an array has 0 dimensions, so any Dim raises for it.
    if (Dim < 1 || Dim > ArrayDimCount()) throw EVariantError(u"Variant array bounds error");
    return FArray->Bounds[static_cast<std::size_t>(Dim - 1)].first;
}

int Variant::ArrayHighBound(int Dim) const {
    if (Dim < 1 || Dim > ArrayDimCount()) throw EVariantError(u"Variant array bounds error");
    return FArray->Bounds[static_cast<std::size_t>(Dim - 1)].second;
}

std::size_t Variant::offset(const int* Indices, std::size_t Count) const {
    // The count of indices must equal the number of dimensions. The first dimension has stride 1,
    // and each later stride multiplies in the previous lengths.
    if (!IsArray() || Count != FArray->Bounds.size()) invalidArgument();
    std::size_t at = 0, stride = 1;
    for (std::size_t d = 0; d < Count; ++d) {
        const auto [low, high] = FArray->Bounds[d];
        if (Indices[d] < low || Indices[d] > high)
            throw EVariantError(u"Variant or safe array index out of bounds");
        at += static_cast<std::size_t>(Indices[d] - low) * stride;
        stride *= static_cast<std::size_t>(high - low + 1);
    }
    return at;
}

Variant Variant::element(const int* Indices, std::size_t Count) const {
    const std::size_t at = offset(Indices, Count);  // raises before FArray is read
    return FArray->Items[at];
}

void Variant::putElement(const Variant& Value, const int* Indices, std::size_t Count) {
    const std::size_t at = offset(Indices, Count);
    // The value is converted before the data is copied, so a failing conversion raises with the
    // array unchanged.
    Variant converted = asElement(Value, FArray->ElementType);
    // Copy on write: data shared with another Variant is copied first, so that copy never sees
    // this write.
    if (FArray.use_count() > 1) FArray = std::make_shared<TVarArrayData>(*FArray);
    FArray->Items[at] = std::move(converted);
}

}  // namespace kiv
