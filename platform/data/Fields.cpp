// TField and the blob fields: reading the active record, writing into the
// edit buffer, conversions by kind, texts, lookups and blob streams.
//
// Sections: helpers, TField (properties, values, texts, As* accessors,
// kinds), lookups, TBlobField, TMemoField, TGraphicField.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

namespace {

// ---- Helpers ----

bool isTextKind(TFieldType t) {
    // Text kinds, including ftUnknown, make ParseText keep the input exactly as given, without
    // trimming and without turning blank input into Null.
    return t == ftUnknown || t == ftString || t == ftFixedChar || t == ftWideString;
}

// Booleans are not counted here, so callers that treat a boolean as a number check varBoolean
// separately.
bool isIntegerVariant(const Variant& v) {
    const TVarType t = v.VarType();
    return t == varSmallint || t == varInteger || t == varByte || t == varInt64;
}

bool isFloatVariant(const Variant& v) {
    const TVarType t = v.VarType();
    return t == varSingle || t == varDouble;
}

// The text of a value of any kind, as it was stored.
WideString plainText(const Variant& v) {
    // Booleans become "True" or "False", and dates, currency and reals go through their own
    // formatters; every other kind falls back to VarToStr.
    switch (v.VarType()) {
        case varBoolean:
            return v.AsBoolean() ? u"True" : u"False";
        case varDate:
            return DateTimeToStr(v.AsDateTime());
        case varCurrency:
            return CurrToStr(v.AsCurrency());
        case varSingle:
        case varDouble:
            return FloatToStr(v.AsExtended());
        default:
            return VarToStr(v);
    }
}

// Values inside the Integer range are held as an int variant and larger ones as a 64-bit variant,
// so small numbers keep the narrower variant kind.
Variant integerVariant(Int64 n) {
    if (n >= std::numeric_limits<Integer>::min() && n <= std::numeric_limits<Integer>::max())
        return Variant(static_cast<int>(n));
    return Variant(static_cast<long long>(n));
}

// The text is trimmed, then "True"/"False" are matched case-insensitively and "1"/"0" exactly; for
// anything else, such as " yes ", it returns false and leaves value untouched.
bool parseBoolean(std::u16string_view text, bool& value) {
    const WideString t = Trim(text);
    if (SameText(t, u"True") || t == u"1") {
        value = true;
        return true;
    }
    if (SameText(t, u"False") || t == u"0") {
        value = false;
        return true;
    }
    return false;
}

// One key value as an index key: numbers of every kind compare by value,
// texts by their characters.
WideString keyPart(const Variant& v) {
    // Built as tag then value: `literal + string` trips g++ 12's false
    // -Wrestrict at -O3.
    WideString key(1, v.IsString() ? u'$' : u'#');
    // The '$' tag for texts and '#' for all else keep the text "5" ("$5") apart from the number 5
    // ("#5").
    if (v.IsString()) return key.append(v.StringValue());
    // Booleans map to "#1"/"#0", so true matches an integer key of 1.
    if (v.VarType() == varBoolean) return key.append(v.AsBoolean() ? u"1" : u"0");
    if (isIntegerVariant(v)) return key.append(IntToStr(v.AsInt64()));
    const Extended e = v.AsExtended();
    // A whole real such as 5.0 becomes "#5", the same key as the integer 5; the 9.2e18 bound keeps
    // the cast inside Int64, and other reals such as 2.5 keep their FloatToStr text.
    if (std::isfinite(e) && e == std::trunc(e) && std::fabs(e) < 9.2e18L)
        return key.append(IntToStr(static_cast<Int64>(e)));
    return key.append(FloatToStr(e));
}

// Splits on ';', trims each piece and drops empty ones, so "A; ;B;" gives {"A","B"} and an empty
// string gives an empty vector.
std::vector<WideString> splitNames(const WideString& names) {
    std::vector<WideString> result;
    std::size_t start = 0;
    // The `<=` lets the piece after the last ';' be read; start then passes size() and the loop
    // ends.
    while (start <= names.size()) {
        std::size_t end = names.find(u';', start);
        if (end == WideString::npos) end = names.size();
        WideString name = Trim(std::u16string_view(names).substr(start, end - start));
        if (!name.empty()) result.push_back(std::move(name));
        start = end + 1;
    }
    return result;
}

// Each byte becomes one code unit from 0 to 255, the inverse of the low-byte narrowing in
// TBlobField::GetBytes.
WideString bytesToWide(const std::string& bytes) {
    WideString text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<unsigned char>(bytes[i]);
    return text;
}

}  // namespace

// Public form of the same ';' splitting used for key and lookup field lists.
std::vector<WideString> SplitFieldNames(const WideString& Names) { return splitNames(Names); }

// ---- TField: properties ----

TField::TField(TDataSet* DataSet, const WideString& FieldName, TFieldType DataType, int FieldNo, int Size)
    : TComponent(nullptr),
      FDataSet(DataSet),
      FFieldName(FieldName),
      FDataType(DataType),
      FFieldNo(FieldNo),
      FSize(Size) {}

TField::~TField() = default;

// The LayoutChanged event fires only for a real change and only while the dataset is open.
void TField::SetDisplayLabel(const WideString& Value) {
    if (Value == FDisplayLabel) return;
    FDisplayLabel = Value;
    if (FDataSet->GetActive()) FDataSet->DataEvent(TDataSet::TDataEvent::LayoutChanged);
}

void TField::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    if (FDataSet->GetActive()) FDataSet->DataEvent(TDataSet::TDataEvent::LayoutChanged);
}

// A lookup field can be edited only when it names at least one key field, and each key exists, is
// a data field and can itself be modified.
bool TField::GetCanModify() const {
    if (FReadOnly || !FDataSet->GetCanModify()) return false;
    if (FFieldKind == fkLookup) {
        const std::vector<WideString> keys = splitNames(FKeyFields);
        if (keys.empty()) return false;
        for (const WideString& name : keys) {
            const TField* key = FDataSet->FindField(name);
            if (!key || key->GetFieldKind() != fkData || !key->GetCanModify()) return false;
        }
    }
    return true;
}

// The event data is the address of a pointer to this field.
void TField::FocusControl() {
    TField* field = this;
    if (FDataSet->GetActive()) FDataSet->DataEvent(TDataSet::TDataEvent::FocusControl, 0, &field);
}

// Always throws an EDatabaseError naming the field and the wanted type; the As* accessors rely on
// it never returning.
void TField::ConvertError(const char16_t* TypeName) const {
    throw EDatabaseError(Format(u"Invalid value for field '%s' (%s)", {FFieldName, TypeName}));
}

// ---- TField: values ----

Variant TField::GetValue() const {
    // Lookup fields compute their value. Other fields read slot FFieldNo of the active row, and a
    // missing row or an Empty slot reads as Null, so callers never see Empty.
    if (FFieldKind == fkLookup) return lookupValue();
    const Variant* row = FDataSet->activeRow();
    if (!row || row[FFieldNo].IsEmpty()) return Null();
    return row[FFieldNo];
}

void TField::SetValue(const Variant& Value) {
    FDataSet->CheckActive();
    // Lookup fields write their key fields instead of a slot of their own.
    if (FFieldKind == fkLookup) {
        assignLookup(Value);
        return;
    }
    FDataSet->editableRow(this);
    if (!GetCanModify()) throw EDatabaseError(Format(u"Field '%s' cannot be modified", {FFieldName}));
    // Null and Empty are both stored as Null. Strings go through ParseText, and all other variants
    // through CoerceValue into the field's storage kind.
    if (Value.IsNull() || Value.IsEmpty()) {
        WriteValue(Null());
    } else if (Value.IsString()) {
        WriteValue(ParseText(Value.StringValue()));
    } else {
        WriteValue(CoerceValue(Value));
    }
}

// Marks the slot as assigned and the dataset as modified before the FieldChange event, so handlers
// see the new state.
void TField::WriteValue(const Variant& Value) {
    Variant* row = FDataSet->editableRow(this);
    row[FFieldNo] = Value;
    FDataSet->FAssigned[FFieldNo] = 1;
    FDataSet->FModified = true;
    // Controls showing the field follow what was written.
    TField* field = this;
    FDataSet->DataEvent(TDataSet::TDataEvent::FieldChange, 0, &field);
}

// ---- TField: texts ----

WideString TField::GetDisplayText() const {
    // OnGetText replaces formatting entirely; its last argument is true for display text and false
    // for edit text.
    if (OnGetText) {
        WideString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    // A Null value gives empty text without calling FormatValue.
    const Variant v = GetValue();
    return v.IsNull() ? WideString() : FormatValue(v, true);
}

WideString TField::GetEditText() const {
    if (OnGetText) {
        WideString text;
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    const Variant v = GetValue();
    return v.IsNull() ? WideString() : FormatValue(v, false);
}

// With OnSetText set, the text is handed over and nothing is parsed here; otherwise it takes the
// SetAsString, SetValue and ParseText path.
void TField::SetEditText(const WideString& Value) {
    if (OnSetText) {
        OnSetText(this, Value);
    } else {
        SetAsString(Value);
    }
}

// ---- TField: As* accessors ----

WideString TField::GetAsString() const {
    const Variant v = GetValue();
    if (v.IsNull()) return WideString();
    // Blob fields return their raw content through VarToStr rather than the placeholder from
    // TBlobField::FormatValue; other fields use the edit form so the text parses back.
    return GetIsBlob() ? VarToStr(v) : FormatValue(v, false);
}

// Wrapping the text as a string variant makes SetValue route it through ParseText.
void TField::SetAsString(const WideString& Value) { SetValue(Variant(Value)); }

// Null gives 0, booleans 1/0, and strings are trimmed and parsed, so " 42 " gives 42. Other
// variants use AsInt64, and any failure is reported through ConvertError.
Int64 TField::GetAsLargeInt() const {
    const Variant v = GetValue();
    if (v.IsNull()) return 0;
    if (v.VarType() == varBoolean) return v.AsBoolean() ? 1 : 0;
    if (v.IsString()) {
        Int64 n = 0;
        if (!TryStrToInt64(Trim(v.StringValue()), n)) ConvertError(u"Integer");
        return n;
    }
    try {
        return v.AsInt64();
    } catch (const Exception&) {
        ConvertError(u"Integer");
    }
}

Integer TField::GetAsInteger() const {
    // Values outside the Integer range raise instead of being truncated.
    const Int64 n = GetAsLargeInt();
    if (n < std::numeric_limits<Integer>::min() || n > std::numeric_limits<Integer>::max())
        ConvertError(u"Integer");
    return static_cast<Integer>(n);
}

// Same order of cases as GetAsLargeInt: Null, then boolean, then text parsing, then the variant's
// own conversion.
double TField::GetAsFloat() const {
    const Variant v = GetValue();
    if (v.IsNull()) return 0;
    if (v.VarType() == varBoolean) return v.AsBoolean() ? 1 : 0;
    if (v.IsString()) {
        double d = 0;
        if (!TryStrToFloat(Trim(v.StringValue()), d)) ConvertError(u"Float");
        return d;
    }
    try {
        return v.AsDouble();
    } catch (const Exception&) {
        ConvertError(u"Float");
    }
}

// Unlike the integer and float accessors, booleans get no special case and go straight to
// AsCurrency.
Currency TField::GetAsCurrency() const {
    const Variant v = GetValue();
    if (v.IsNull()) return Currency();
    if (v.IsString()) {
        Currency c;
        if (!TryStrToCurr(Trim(v.StringValue()), c)) ConvertError(u"Currency");
        return c;
    }
    try {
        return v.AsCurrency();
    } catch (const Exception&) {
        ConvertError(u"Currency");
    }
}

// Dates are rejected outright. Numbers are true when non-zero, so 0.5 gives true, and texts must
// pass parseBoolean.
bool TField::GetAsBoolean() const {
    const Variant v = GetValue();
    if (v.IsNull()) return false;
    if (v.IsString()) {
        bool b = false;
        if (!parseBoolean(v.StringValue(), b)) ConvertError(u"Boolean");
        return b;
    }
    if (v.VarType() == varDate) ConvertError(u"Boolean");
    try {
        return v.VarType() == varBoolean ? v.AsBoolean() : v.AsExtended() != 0;
    } catch (const Exception&) {
        ConvertError(u"Boolean");
    }
}

TDateTime TField::GetAsDateTime() const {
    const Variant v = GetValue();
    if (v.IsNull()) return 0;
    if (v.IsString()) {
        TDateTime d = 0;
        if (!TryStrToDateTime(Trim(v.StringValue()), d)) ConvertError(u"DateTime");
        return d;
    }
    // Booleans are rejected here rather than converted to a date.
    if (v.VarType() == varBoolean) ConvertError(u"DateTime");
    try {
        return v.AsDateTime();
    } catch (const Exception&) {
        ConvertError(u"DateTime");
    }
}

// ---- TField: kinds ----

WideString TField::FormatValue(const Variant& Value, bool DisplayText) const {
    // The formatter is picked by the field's declared type, but only when the stored variant has a
    // matching kind; otherwise plainText is used, so an ftInteger field holding the text "abc"
    // shows "abc".
    switch (FDataType) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
            if (isIntegerVariant(Value)) return IntToStr(Value.AsInt64());
            break;
        case ftFloat:
            if (isFloatVariant(Value) || isIntegerVariant(Value)) return FloatToStr(Value.AsExtended());
            break;
        case ftCurrency:
        case ftBCD:
            if (Value.IsNumeric()) {
                try {
                    const Currency c = Value.AsCurrency();
                    // Display text uses currency format with the configured decimals, while edit
                    // text uses plain CurrToStr so that ParseText can read it back.
                    return DisplayText ? CurrToStrF(c, ffCurrency, FormatSettings.CurrencyDecimals)
                                       : CurrToStr(c);
                } catch (const Exception&) {
                    return FloatToStr(Value.AsExtended());  // a stored real beyond the currency range
                }
            }
            break;
        case ftBoolean:
            // Any non-zero integer shows as "True".
            if (Value.VarType() == varBoolean || isIntegerVariant(Value))
                return Value.AsExtended() != 0 ? u"True" : u"False";
            break;
        case ftDate:
            if (Value.VarType() == varDate) return DateToStr(Value.AsDateTime());
            break;
        case ftTime:
            if (Value.VarType() == varDate) return TimeToStr(Value.AsDateTime());
            break;
        case ftDateTime:
            if (Value.VarType() == varDate) return DateTimeToStr(Value.AsDateTime());
            break;
        default:
            break;
    }
    return plainText(Value);
}

// Non-text kinds trim the input and treat blank input as Null. Error messages quote the untrimmed
// input.
Variant TField::ParseText(const WideString& Text) const {
    if (isTextKind(FDataType)) return Variant(Text);
    const WideString t = Trim(Text);
    if (t.empty()) return Null();
    auto invalid = [&](const char16_t* what) {
        throw EDatabaseError(
            Format(u"'%s' is not a valid %s value for field '%s'", {Text, what, FFieldName}));
    };
    switch (FDataType) {
        case ftSmallint:
        case ftInteger:
        case ftWord: {
            Int64 n = 0;
            if (!TryStrToInt64(t, n)) invalid(u"integer");
            // The parsed number still goes through CoerceValue for the range check, so "70000" on
            // an ftSmallint field raises the range error.
            return CoerceValue(Variant(static_cast<long long>(n)));
        }
        case ftFloat: {
            double d = 0;
            if (!TryStrToFloat(t, d)) invalid(u"floating point");
            return Variant(d);
        }
        case ftCurrency:
        case ftBCD: {
            Currency c;
            if (!TryStrToCurr(t, c)) invalid(u"currency");
            return Variant(c);
        }
        case ftBoolean: {
            bool b = false;
            if (!parseBoolean(t, b)) invalid(u"boolean");
            return Variant(b);
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            TDateTime d = 0;
            const bool ok = FDataType == ftDate   ? TryStrToDate(t, d)
                            : FDataType == ftTime ? TryStrToTime(t, d)
                                                  : TryStrToDateTime(t, d);
            if (!ok)
                invalid(FDataType == ftDate ? u"date" : FDataType == ftTime ? u"time" : u"date and time");
            return Variant::FromDate(d);
        }
        // Kinds without a parser keep the original, untrimmed text.
        default:
            return Variant(Text);
    }
}

// Converts a non-string variant to the field's storage kind. Range errors pass through unchanged,
// and any other conversion Exception is reported through ConvertError with the source variant's
// type name.
Variant TField::CoerceValue(const Variant& Value) const {
    try {
        switch (FDataType) {
            case ftSmallint:
            case ftInteger:
            case ftWord: {
                // Booleans count as 1/0.
                const Int64 n = Value.VarType() == varBoolean ? (Value.AsBoolean() ? 1 : 0) : Value.AsInt64();
                // ftSmallint allows -32768..32767 and ftWord 0..65535, while ftInteger is limited
                // only by Int64 here; -1 on an ftWord field raises.
                const Int64 lo = FDataType == ftSmallint ? -32768 : FDataType == ftWord ? 0 : INT64_MIN;
                const Int64 hi = FDataType == ftSmallint ? 32767 : FDataType == ftWord ? 65535 : INT64_MAX;
                if (n < lo || n > hi)
                    throw EDatabaseError(
                        Format(u"%d is not a valid value for field '%s'. The allowed range is %d to %d",
                               {n, FFieldName, lo, hi}));
                return integerVariant(n);
            }
            case ftFloat:
                return Variant(Value.AsDouble());
            case ftCurrency:
            case ftBCD:
                return Variant(Value.AsCurrency());
            case ftBoolean:
                return Variant(Value.VarType() == varBoolean ? Value.AsBoolean() : Value.AsExtended() != 0);
            case ftDate:
                // Only whole days are kept, so 45000.75 is stored as 45000.
                return Variant::FromDate(std::trunc(Value.AsDateTime()));
            case ftTime: {
                const TDateTime d = Value.AsDateTime();
                // Only the fraction of the day is kept, made positive: -1.25 is stored as 0.25.
                return Variant::FromDate(std::fabs(d - std::trunc(d)));
            }
            case ftDateTime:
                return Variant::FromDate(Value.AsDateTime());
            default:
                // Other kinds store the value's text as given by plainText.
                return Variant(plainText(Value));
        }
    } catch (const EDatabaseError&) {
        throw;
    } catch (const Exception&) {
        ConvertError(VarTypeAsText(Value.VarType()).c_str());
    }
}

// ---- Lookups ----

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Once the lookup dataset is freed the pointer is dropped and the index is marked stale.
    if (Operation == opRemove && AComponent == FLookupDataSet) {
        FLookupDataSet = nullptr;
        FLookupVersion = -1;
    }
}

// The free notification moves from the old dataset to the new one; -1 marks the index as out of
// date.
void TField::SetLookupDataSet(TDataSet* Value) {
    if (Value == FLookupDataSet) return;
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
    FLookupDataSet = Value;
    if (FLookupDataSet) FreeNotification(FLookupDataSet);
    FLookupVersion = -1;
}

void TField::SetLookupKeyFields(const WideString& Value) {
    FLookupKeyFields = Value;
    FLookupVersion = -1;
}

void TField::SetLookupResultField(const WideString& Value) {
    FLookupResultField = Value;
    FLookupVersion = -1;
}

// Builds two maps from each stored row of the lookup dataset: joined key text to result value, and
// result key to that row's key values. It then records the dataset's FVersion so later calls can
// tell when to rebuild.
void TField::buildLookupIndex() const {
    FLookupIndex.clear();
    FLookupReverse.clear();
    const TDataSet& lookup = *FLookupDataSet;
    std::vector<int> keyNos;
    for (const WideString& name : splitNames(FLookupKeyFields)) {
        // A negative field number, as for a non-data field, is rejected.
        const int no = lookup.FieldByName(name)->GetFieldNo();
        if (no < 0) throw EDatabaseError(Format(u"Field '%s' is no data field", {name}));
        keyNos.push_back(no);
    }
    const int resultNo = lookup.FieldByName(FLookupResultField)->GetFieldNo();
    if (keyNos.empty() || resultNo < 0)
        throw EDatabaseError(Format(u"Lookup field '%s' has no key or result field", {FFieldName}));
    for (int i = 0; i < lookup.FStoredCount; ++i) {
        const Variant* row = lookup.storedRow(i);
        WideString key;
        bool isNull = false;
        std::vector<Variant> keyValues;
        for (std::size_t k = 0; k < keyNos.size(); ++k) {
            const Variant& v = row[keyNos[k]];
            if (v.IsNull() || v.IsEmpty()) isNull = true;
            // Parts are joined with \x1F, so keys 1 and "A" give "#1\x1F$A", the same form
            // lookupValue builds.
            if (k) key += u'\x1F';
            if (!isNull) key += keyPart(v);
            keyValues.push_back(v);
        }
        // Rows with any Null or Empty key part are left out of both maps.
        if (isNull) continue;
        const Variant& result = row[resultNo];
        // emplace keeps the first row for a duplicate key, and an Empty result is stored as Null.
        FLookupIndex.emplace(key, result.IsEmpty() ? Null() : result);
        // Only non-null results enter the reverse map; for a result shared by several rows, the
        // first row's keys win.
        if (!result.IsNull() && !result.IsEmpty())
            FLookupReverse.emplace(keyPart(result), std::move(keyValues));
    }
    FLookupVersion = lookup.FVersion;
}

Variant TField::lookupValue() const {
    // Null whenever either dataset is closed, a key field is missing or Null, or no key field is
    // named.
    if (!FLookupDataSet || !FLookupDataSet->GetActive() || !FDataSet->GetActive()) return Null();
    WideString key;
    bool first = true;
    for (const WideString& name : splitNames(FKeyFields)) {
        const TField* field = FDataSet->FindField(name);
        if (!field) return Null();
        const Variant v = field->GetValue();
        if (v.IsNull()) return Null();
        if (!first) key += u'\x1F';
        key += keyPart(v);
        first = false;
    }
    if (first) return Null();
    // The index is rebuilt whenever the lookup dataset's version differs from the one recorded at
    // the last build.
    if (FLookupVersion != FLookupDataSet->FVersion) buildLookupIndex();
    auto it = FLookupIndex.find(key);
    return it == FLookupIndex.end() ? Null() : it->second;
}

void TField::assignLookup(const Variant& Value) {
    const std::vector<WideString> names = splitNames(FKeyFields);
    if (!GetCanModify()) throw EDatabaseError(Format(u"Field '%s' cannot be modified", {FFieldName}));
    // Assigning Null clears every key field.
    if (Value.IsNull() || Value.IsEmpty()) {
        for (const WideString& name : names) FDataSet->FieldByName(name)->Clear();
        return;
    }
    if (!FLookupDataSet || !FLookupDataSet->GetActive())
        throw EDatabaseError(Format(u"Lookup field '%s' has no open lookup dataset", {FFieldName}));
    if (FLookupVersion != FLookupDataSet->FVersion) buildLookupIndex();
    auto it = FLookupReverse.find(keyPart(Value));
    // A value is rejected if no lookup row has it as a result, or if the row's key count differs
    // from the number of this field's key fields.
    if (it == FLookupReverse.end() || it->second.size() != names.size())
        throw EDatabaseError(
            Format(u"'%s' is not a value of lookup field '%s'", {VarToStr(Value), FFieldName}));
    const std::vector<Variant> keys = it->second;  // the index may be rebuilt while assigning
    // Each key goes through SetValue, so parsing, coercion and the FieldChange event apply to
    // every key field.
    for (std::size_t i = 0; i < names.size(); ++i) FDataSet->FieldByName(names[i])->SetValue(keys[i]);
}

// ---- TBlobField ----

std::string TBlobField::GetBytes() const {
    // A varString holds one byte per character in its low 8 bits; other values are written as
    // UTF-8 of their text.
    const Variant v = GetValue();
    if (v.IsNull()) return std::string();
    if (v.VarType() == varString) {
        const WideString& text = v.StringValue();
        std::string bytes(text.size(), '\0');
        for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
        return bytes;
    }
    return Utf16ToUtf8(v.IsString() ? v.StringValue() : plainText(v));
}

void TBlobField::SetBytes(const std::string& Bytes) {
    // Memo kinds decode the bytes into text. Other blobs keep one character per byte as a
    // varString, which ParseText and GetBytes treat as raw bytes.
    if (GetDataType() == ftMemo || GetDataType() == ftFmtMemo) {
        SetValue(Variant(DecodeTextBytes(Bytes)));
    } else {
        SetValue(Variant::FromString(bytesToWide(Bytes), varString));
    }
}

void TBlobField::SaveToStream(TStream& Stream) const {
    const std::string bytes = GetBytes();
    Stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TBlobField::LoadFromStream(TStream& Stream) {
    // Read what is there, whatever size the stream claims.
    std::string bytes;
    // Reads in 64 KiB chunks into a stack buffer until a read returns zero or less.
    char chunk[65536];
    for (;;) {
        const Int64 n = Stream.Read(chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    SetBytes(bytes);
}

void TBlobField::SaveToFile(const WideString& FileName) const {
    // Written beside the target and renamed over it, so a failed save leaves
    // the old file as it was.
    const WideString temporary = FileName + u".tmp";
    // The stream is closed at the end of this scope, before the rename; on any failure the
    // temporary file is removed and the error rethrown.
    try {
        TFileStream stream(temporary, fmCreate);
        SaveToStream(stream);
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(Utf16ToUtf8(temporary), ec);
        throw;
    }
    std::error_code ec;
    // If the rename fails, the temporary file is removed and the error is reported as
    // EFCreateError.
    std::filesystem::rename(Utf16ToUtf8(temporary), Utf16ToUtf8(FileName), ec);
    if (ec) {
        std::filesystem::remove(Utf16ToUtf8(temporary), ec);
        throw EFCreateError(Format(u"Cannot create file \"%s\"", {FileName}));
    }
}

void TBlobField::LoadFromFile(const WideString& FileName) {
    TFileStream stream(FileName, fmOpenRead);
    LoadFromStream(stream);
}

// The same placeholder is shown whatever the content; GetAsString bypasses it for blob fields.
WideString TBlobField::FormatValue(const Variant&, bool) const {
    return GetDataType() == ftGraphic ? u"(GRAPHIC)" : u"(BLOB)";
}

// Empty text stores Null, and any character above 0xFF is rejected because each character must
// stand for one byte.
Variant TBlobField::ParseText(const WideString& Text) const {
    if (Text.empty()) return Null();
    for (WideChar c : Text)
        if (c > 0xFF) ConvertError(u"bytes");
    return Variant::FromString(Text, varString);
}

// Always raises, so a blob accepts only strings, Null or Empty through SetValue.
Variant TBlobField::CoerceValue(const Variant& Value) const {
    ConvertError(VarTypeAsText(Value.VarType()).c_str());
}

// ---- TMemoField ----

WideString TMemoField::FormatValue(const Variant& Value, bool DisplayText) const {
    // Display text is a placeholder, while edit text is the full content.
    return DisplayText ? WideString(u"(MEMO)") : VarToStr(Value);
}

Variant TMemoField::ParseText(const WideString& Text) const { return Variant(Text); }

// Non-string values are stored as their plainText form.
Variant TMemoField::CoerceValue(const Variant& Value) const { return Variant(plainText(Value)); }

// ---- TGraphicField ----

void TGraphicField::AssignTo(TPersistent* Dest) const {
    // Destinations other than a bitmap are handled by the base class.
    auto* bitmap = dynamic_cast<TBitmap*>(Dest);
    if (!bitmap) {
        TBlobField::AssignTo(Dest);
        return;
    }
    const std::string bytes = GetBytes();
    // Empty content clears the bitmap.
    if (bytes.empty()) {
        bitmap->Assign(nullptr);
        return;
    }
    // An 8-byte header is stripped only when its first two 16-bit words are 1 and 256 and its
    // 32-bit length, read in host byte order, equals the remaining size; for example, 108 bytes
    // with length 100 load from offset 8.
    std::size_t offset = 0;
    if (bytes.size() >= 8) {
        std::uint16_t kind = 0, version = 0;
        std::uint32_t length = 0;
        std::memcpy(&kind, bytes.data(), 2);
        std::memcpy(&version, bytes.data() + 2, 2);
        std::memcpy(&length, bytes.data() + 4, 4);
        if (kind == 1 && version == 256 && length == bytes.size() - 8) offset = 8;
    }
    // Whatever follows any header is loaded into the bitmap through an in-memory stream.
    TStringStream stream(bytes.substr(offset));
    bitmap->LoadFromStream(stream);
}

}  // namespace kiv
