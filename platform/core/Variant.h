// Variant: a value of one of the framework's variant types (empty, null,
// integers, floats, currency, date, boolean, text, automation object) or an
// array of them (the varArray bit over the element type).  Texts are UTF-16.
//
// Conversions follow the framework: numbers convert to each other (floats to
// integers with banker's rounding), booleans are -1 and 0, texts convert to
// numbers when they read as one ("." is the decimal separator) and raise
// EVariantTypeCastError "Could not convert variant of type (%s) into type (%s)"
// otherwise.  Null converts to nothing but Null; Empty is 0 or "".
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Currency.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kiv {

class TAutoObject;  // platform/core/Automation.h
// How an automation object is called (platform/core/Automation.h).
enum class TInvokeKind { Method, PropertyGet, PropertyPut };
struct TVarArrayData;

// ---- Type codes (the framework's values) ----

using TVarType = Word;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;  // array elements of any type
constexpr TVarType varByte = 0x0011;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

// ---- Variant ----

class Variant {
public:
    Variant() noexcept : FInt(0) {}  // varEmpty
    Variant(short v) noexcept : FType(varSmallint), FInt(v) {}
    Variant(int v) noexcept : FType(varInteger), FInt(v) {}
    Variant(long v) noexcept : FType(varInt64), FInt(v) {}
    Variant(long long v) noexcept : FType(varInt64), FInt(v) {}
    Variant(Byte v) noexcept : FType(varByte), FInt(v) {}
    Variant(float v) noexcept : FType(varSingle), FFloat(v) {}
    Variant(double v) noexcept : FType(varDouble), FFloat(v) {}
    Variant(long double v) noexcept : FType(varDouble), FFloat(static_cast<double>(v)) {}
    Variant(bool v) noexcept : FType(varBoolean), FInt(v ? 1 : 0) {}
    Variant(Currency v) noexcept : FType(varCurrency), FInt(v.Scaled()) {}
    // Texts are varUString; FromString gives varOleStr or varString as well.
    Variant(WideString&& v) noexcept : FType(varUString), FStr(std::move(v)) {}
    Variant(const WideString& v) : FType(varUString), FStr(v) {}
    Variant(std::u16string_view v) : FType(varUString), FStr(v) {}
    Variant(const char16_t* v) : FType(varUString), FStr(v ? v : u"") {}
    // An automation object (varDispatch); a null pointer gives Empty.
    Variant(std::shared_ptr<TAutoObject> v);
    // 8-bit texts have no implicit meaning here (ANSI or UTF-8?): convert first.
    Variant(const char*) = delete;
    Variant(const std::string&) = delete;

    // Numbers, the most common values, copy and free inline as raw bytes.
    Variant(const Variant& other) : FType(other.FType) {
        if (PayloadOf(FType) == TPayload::Plain)
            FInt = other.FInt;
        else
            CopyPayload(other);
    }
    Variant(Variant&& other) noexcept : FType(other.FType) {
        if (PayloadOf(FType) == TPayload::Plain)
            FInt = other.FInt;
        else
            MovePayload(std::move(other));
    }
    Variant& operator=(const Variant& other) {
        if (this != &other) {
            Variant copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            DestroyPayload();
            FType = other.FType;
            MovePayload(std::move(other));
        }
        return *this;
    }
    [[gnu::always_inline]] ~Variant() {
        if (PayloadOf(FType) != TPayload::Plain) DestroyPayload();
    }

    static Variant FromNull();
    static Variant FromDate(TDateTime v);
    static Variant FromString(WideString v, TVarType type);  // varOleStr, varString or varUString

    TVarType VarType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    bool IsString() const { return FType == varOleStr || FType == varString || FType == varUString; }
    // Integers, floats, currency (not dates, booleans or texts).
    bool IsNumeric() const;
    // The held text of a string variant (empty for every other type).
    const WideString& StringValue() const { return IsString() ? FStr : EmptyString(); }
    bool IsDispatch() const { return FType == varDispatch; }
    // The held object of a varDispatch value (null for every other type).
    const std::shared_ptr<TAutoObject>& Dispatch() const { return IsDispatch() ? FDisp : NoObject(); }

    // ---- Arrays (VarArrayCreate, VarArrayOf) ----
    // Indices run from each dimension's low to its high bound; an index
    // outside them, or a count of indices other than the dimensions', raises
    // EVariantError.  A value put is converted to the element type; arrays
    // copy as values (a copy does not see later writes).
    bool IsArray() const { return (FType & varArray) != 0; }
    // 0 for a value that is not an array; Dim counts from 1.
    int ArrayDimCount() const;
    int ArrayLowBound(int Dim) const;
    int ArrayHighBound(int Dim) const;
    template <typename... I>
    Variant GetElement(I... Indices) const {
        const int at[] = {static_cast<int>(Indices)...};
        return element(at, sizeof...(I));
    }
    template <typename... I>
    void PutElement(const Variant& Value, I... Indices) {
        const int at[] = {static_cast<int>(Indices)...};
        putElement(Value, at, sizeof...(I));
    }

    // Late-bound calls on the held object by member name, with positional
    // arguments: a method whose result is used, a method whose result is
    // not, a property read and a property write.  A value that holds no
    // object, or a call the object fails, raises EOleException naming the
    // member (platform/core/Automation.h).
    template <typename... A>
    Variant OleFunction(std::u16string_view member, A&&... args) const {
        return Invoke(member, KindMethod(), {Variant(std::forward<A>(args))...});
    }
    template <typename... A>
    void OleProcedure(std::u16string_view member, A&&... args) const {
        Invoke(member, KindMethod(), {Variant(std::forward<A>(args))...});
    }
    template <typename... A>
    Variant OlePropertyGet(std::u16string_view member, A&&... args) const {
        return Invoke(member, KindGet(), {Variant(std::forward<A>(args))...});
    }
    // The last argument is the value written.
    template <typename... A>
    void OlePropertySet(std::u16string_view member, A&&... args) const {
        Invoke(member, KindPut(), {Variant(std::forward<A>(args))...});
    }
    // A member named by a literal: its length is known here, so the name is
    // not scanned for its end on every call.  Arguments are taken as given:
    // a text handed over with std::move is not copied.
    template <std::size_t N, typename... A>
    Variant OleFunction(const char16_t (&member)[N], A&&... args) const {
        return Invoke(LiteralName(member), KindMethod(), {Variant(std::forward<A>(args))...});
    }
    template <std::size_t N, typename... A>
    void OleProcedure(const char16_t (&member)[N], A&&... args) const {
        Invoke(LiteralName(member), KindMethod(), {Variant(std::forward<A>(args))...});
    }
    template <std::size_t N, typename... A>
    Variant OlePropertyGet(const char16_t (&member)[N], A&&... args) const {
        return Invoke(LiteralName(member), KindGet(), {Variant(std::forward<A>(args))...});
    }
    template <std::size_t N, typename... A>
    void OlePropertySet(const char16_t (&member)[N], A&&... args) const {
        Invoke(LiteralName(member), KindPut(), {Variant(std::forward<A>(args))...});
    }
    Variant Invoke(std::u16string_view member, TInvokeKind kind, std::initializer_list<Variant> args) const;

    // Conversions; raise EVariantTypeCastError where the framework does.
    // The commonest kinds convert inline: automation calls read their
    // arguments millions of times in a sheet export.
    Integer AsInteger() const { return FType == varInteger ? static_cast<Integer>(FInt) : ConvertInteger(); }
    Int64 AsInt64() const { return FType == varInteger || FType == varInt64 ? FInt : ConvertInt64(); }
    double AsDouble() const {
        if (FType == varDouble) return FFloat;
        if (FType == varInteger) return static_cast<double>(FInt);
        if (FType == varBoolean) return FInt ? -1.0 : 0.0;
        return ConvertDouble();
    }
    Extended AsExtended() const;
    bool AsBoolean() const { return FType == varBoolean ? FInt != 0 : ConvertBoolean(); }
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    WideString AsString() const;

    explicit operator int() const { return AsInteger(); }
    explicit operator Int64() const { return AsInt64(); }
    explicit operator double() const { return AsDouble(); }
    explicit operator long double() const { return AsExtended(); }
    explicit operator bool() const { return AsBoolean(); }
    explicit operator WideString() const { return AsString(); }

    // Arithmetic: two texts add as a concatenation; otherwise texts are read as
    // numbers.  Integers stay integers while the result fits (Integer, then
    // Int64), currency stays currency with integers, anything with a float
    // gives a double; "/" always gives a double and raises EZeroDivide on 0.
    // Null with anything gives Null.
    friend Variant operator+(const Variant& a, const Variant& b);
    friend Variant operator-(const Variant& a, const Variant& b);
    friend Variant operator*(const Variant& a, const Variant& b);
    friend Variant operator/(const Variant& a, const Variant& b);
    Variant operator-() const;
    Variant& operator+=(const Variant& b) { return *this = *this + b; }
    Variant& operator-=(const Variant& b) { return *this = *this - b; }

    // Two texts compare by code unit; otherwise as numbers (a text that is not
    // a number raises).  Null equals only Null and orders before everything.
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
    friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
    friend bool operator<=(const Variant& a, const Variant& b) { return !(b < a); }
    friend bool operator>=(const Variant& a, const Variant& b) { return !(a < b); }

private:
    friend Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType VarType);
    Variant element(const int* Indices, std::size_t Count) const;
    void putElement(const Variant& Value, const int* Indices, std::size_t Count);
    std::size_t offset(const int* Indices, std::size_t Count) const;
    [[noreturn]] void CastError(TVarType target) const;
    Integer ConvertInteger() const;
    Int64 ConvertInt64() const;
    double ConvertDouble() const;
    bool ConvertBoolean() const;
    static constexpr TInvokeKind KindMethod() { return TInvokeKind::Method; }
    static constexpr TInvokeKind KindGet() { return TInvokeKind::PropertyGet; }
    static constexpr TInvokeKind KindPut() { return TInvokeKind::PropertyPut; }

    template <std::size_t N>
    static constexpr std::u16string_view LiteralName(const char16_t (&member)[N]) {
        static_assert(N > 0);
        return std::u16string_view(member, member[N - 1] == u'\0' ? N - 1 : N);
    }
    static const WideString& EmptyString();
    static const std::shared_ptr<TAutoObject>& NoObject();

    // What the payload holds follows from the type alone: the text of a
    // string type, the object of varDispatch, the shared elements of an
    // array, else a plain number.  Numbers copy and free as raw bytes.
    enum class TPayload { Plain, Text, Object, Elements };
    static TPayload PayloadOf(TVarType t) {
        if (t & varArray) return TPayload::Elements;
        if (t == varOleStr || t == varString || t == varUString) return TPayload::Text;
        return t == varDispatch ? TPayload::Object : TPayload::Plain;
    }
    void CopyPayload(const Variant& other) {
        switch (PayloadOf(FType)) {
            case TPayload::Plain:
                FInt = other.FInt;
                break;
            case TPayload::Text:
                new (&FStr) WideString(other.FStr);
                break;
            case TPayload::Object:
                new (&FDisp) std::shared_ptr<TAutoObject>(other.FDisp);
                break;
            case TPayload::Elements:
                new (&FArray) std::shared_ptr<TVarArrayData>(other.FArray);
                break;
        }
    }
    // Takes the payload of `other`, which is left Empty.
    void MovePayload(Variant&& other) noexcept {
        switch (PayloadOf(FType)) {
            case TPayload::Plain:
                FInt = other.FInt;
                return;
            case TPayload::Text:
                new (&FStr) WideString(std::move(other.FStr));
                other.FStr.~WideString();
                break;
            case TPayload::Object:
                new (&FDisp) std::shared_ptr<TAutoObject>(std::move(other.FDisp));
                other.FDisp.~shared_ptr();
                break;
            case TPayload::Elements:
                new (&FArray) std::shared_ptr<TVarArrayData>(std::move(other.FArray));
                other.FArray.~shared_ptr();
                break;
        }
        other.FType = varEmpty;
        other.FInt = 0;
    }
    // Out of line: the destructor's inline part stays a type test.
    void DestroyPayload() noexcept;

    TVarType FType = varEmpty;
    union {
        Int64 FInt;     // integers, boolean (0/1), currency (scaled by 10,000)
        double FFloat;  // single, double, date
        WideString FStr;
        std::shared_ptr<TAutoObject> FDisp;
        std::shared_ptr<TVarArrayData> FArray;  // shared until written
    };
};

// ---- Free functions in the framework's names ----

inline Variant Null() { return Variant::FromNull(); }
inline Variant Unassigned() { return Variant(); }
inline Variant VarFromDateTime(TDateTime v) { return Variant::FromDate(v); }
inline TVarType VarType(const Variant& v) { return v.VarType(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNumeric(const Variant& v) { return v.IsNumeric(); }
inline bool VarIsStr(const Variant& v) { return v.IsString(); }
// The text of a value that never raises: Null gives the empty text.
WideString VarToStr(const Variant& v);
inline WideString VarToWideStr(const Variant& v) { return VarToStr(v); }
// The framework's name of a type code ("Integer", "Double", "UnicodeString",
// "Array Variant"...).
WideString VarTypeAsText(TVarType type);

// An array of VarType elements (initially Empty for varVariant, else 0, false
// or ""); Bounds holds a low and a high bound per dimension (high = low - 1
// is an empty dimension).  EVariantError for an odd or empty bounds list, a
// high bound below low - 1, an element type that cannot be held or more
// elements than an array may have.
Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType VarType);
// A one-dimensional varVariant array 0..n-1 of the values.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline int VarArrayDimCount(const Variant& v) { return v.ArrayDimCount(); }
inline int VarArrayLowBound(const Variant& v, int Dim) { return v.ArrayLowBound(Dim); }
inline int VarArrayHighBound(const Variant& v, int Dim) { return v.ArrayHighBound(Dim); }

}  // namespace kiv
