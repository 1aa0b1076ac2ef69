// The dispatch tables of the designer's inspector pages.  Each page keeps one
// table: a row per dispatch key, in the order the page's dispatcher compares
// them, with the conversion its value gets, the form in which the value is
// applied, and a setter/getter pair on one target (a cell, a column, the grid,
// the print component).  The dispatcher, the refresh and the tests all read
// the same table, so a key cannot be dispatched one way and shown another.
//
// The common rules every page's dispatcher follows:
//   1. nothing while the designer writes the pages itself (FUpdatingInspector);
//   2. the row's name is trimmed (child rows carry leading blanks) and
//      lower-cased before it is compared;
//   3. the value is read and converted before anything changes: a text the
//      row's kind cannot hold raises, and neither the design nor the modified
//      flag is touched (the inspector puts the old text back);
//   4. then the design is marked modified, also for a key no row carries;
//   5. the first row with an equal key applies the value; unknown keys do
//      nothing more.
// ReadDispatchCommit does steps 2 and 3; the page's member does 1, 4 and 5.
#pragma once

#include <span>
#include <string_view>

#include "controls/Inspector.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"

namespace kiv {

class TfrmDesign;
class TCellInfo;
class TKivColumn;

// How a committed value is converted, once, before it is applied.
enum class TDispatchConversion : unsigned char {
    Integer,  // enumerations give their list value, colours their TColor
    Boolean,
    Text,          // wide text
    Real,          // a floating-point value
    PasswordChar,  // the text as typed: empty or "#0" stand for no character
};

// How a page applies a converted value.
enum class TApplyForm : unsigned char {
    Batched,    // the focus target and every target of the selection, inside
                // one update batch of the design grid (one repaint)
    Unbatched,  // the same targets, each repainting for itself
    FocusOnly,  // the focus target alone, never spread over the selection
    OwnRule,    // the row's Own member of the form applies it instead
};

// One dispatch key.  Set takes the converted value (ConvertDispatchValue's
// Variant) and writes it to one target; Get answers the target's value as
// the refresh writes it into the row (nullptr: the refresh leaves the row).
// The key is lower-case and is also the row's name: inspector rows are found
// by name without regard to case.
template <class Target>
struct TDispatchRow {
    const char16_t* Key;
    TDispatchConversion Conversion;
    TApplyForm Form;
    void (*Set)(Target& Item, const Variant& Value);
    Variant (*Get)(const Target& Item);
    void (TfrmDesign::*Own)(const Variant& Value) = nullptr;
};

// Rows over a property Prop of the target (its SetProp and GetProp): an
// integer stored as Type, a flag, a text.
#define KIV_DISPATCH_INT(Target, Key, Prop, Type, Form)                                         \
    TDispatchRow<Target> {                                                                      \
        Key, TDispatchConversion::Integer, TApplyForm::Form,                                    \
            [](Target& t, const Variant& v) { t.Set##Prop(static_cast<Type>(v.AsInteger())); }, \
            [](const Target& t) { return Variant(static_cast<int>(t.Get##Prop())); }            \
    }
#define KIV_DISPATCH_BOOL(Target, Key, Prop, Form)                                    \
    TDispatchRow<Target> {                                                            \
        Key, TDispatchConversion::Boolean, TApplyForm::Form,                          \
            [](Target& t, const Variant& v) { t.Set##Prop(v.AsBoolean()); },          \
            [](const Target& t) { return Variant(static_cast<bool>(t.Get##Prop())); } \
    }
#define KIV_DISPATCH_TEXT(Target, Key, Prop, Form)                             \
    TDispatchRow<Target> {                                                     \
        Key, TDispatchConversion::Text, TApplyForm::Form,                      \
            [](Target& t, const Variant& v) { t.Set##Prop(v.StringValue()); }, \
            [](const Target& t) { return Variant(WideString(t.Get##Prop())); } \
    }

// The trimmed, lower-cased name a dispatcher compares.
inline WideString DispatchKey(const WideString& RowName) { return AnsiLowerCase(Trim(RowName)); }

// The text a password-character row shows for a character (a byte of the
// ANSI code page): "#0" for none.
inline WideString PasswordCharText(char Value) {
    if (Value == 0) return u"#0";
    return WideString(1, AnsiCharToWide(Value));
}

// The byte a password-character text stands for: 0 for an empty text or
// "#0", else its first character.  False when that character is no single
// byte of the ANSI code page (cells and the grid stream keep one byte).
inline bool PasswordCharFromText(const WideString& Text, char& Value) {
    if (Text.empty() || Text == u"#0") {
        Value = 0;
        return true;
    }
    const std::string bytes = WideToAnsi(std::u16string_view(Text.data(), 1));
    if (bytes.size() != 1 || AnsiCharToWide(bytes[0]) != Text[0]) return false;
    Value = bytes[0];
    return true;
}

// Converts a row's value for its conversion; raises EConvertError (or the
// variant's cast error) when the value cannot be taken.  The result is a
// Variant of exactly one type per conversion (varInteger, varBoolean,
// varUString, varDouble; the password character's text as typed, refused
// when its first character is no single byte).
inline Variant ConvertDispatchValue(TDispatchConversion Conversion, const Variant& Value) {
    switch (Conversion) {
        case TDispatchConversion::Integer:
            return Variant(Value.AsInteger());
        case TDispatchConversion::Boolean:
            return Variant(Value.AsBoolean());
        case TDispatchConversion::Real:
            return Variant(Value.AsExtended());
        case TDispatchConversion::Text:
            break;
        case TDispatchConversion::PasswordChar: {
            WideString text = Value.AsString();
            char byte = 0;
            if (!PasswordCharFromText(text, byte))
                throw EConvertError("The password character is not a single-byte character");
            return Variant(std::move(text));
        }
    }
    return Variant(Value.AsString());
}

// The row whose key equals Key (already trimmed and lower-cased); nullptr for
// an unknown key.
template <class Target>
const TDispatchRow<Target>* FindDispatchRow(std::span<const TDispatchRow<Target>> Table,
                                            std::u16string_view Key) {
    for (const TDispatchRow<Target>& row : Table)
        if (Key == row.Key) return &row;
    return nullptr;
}

// A committed row: its table row (nullptr for an unknown key) and its value,
// converted for that row (as read for an unknown key).
template <class Target>
struct TDispatchCommit {
    const TDispatchRow<Target>* Row = nullptr;
    Variant Value;
};

// Reads row Index of Page and converts its value for the table row of its
// name.  Raises, before anything changes, when the value cannot be read or
// converted.
template <class Target>
TDispatchCommit<Target> ReadDispatchCommit(const TInspector& Page, int Index,
                                           std::span<const TDispatchRow<Target>> Table) {
    TDispatchCommit<Target> commit;
    const TStringList* names = Page.GetProps();
    if (Index < 0 || Index >= names->GetCount()) return commit;
    // A real row must hold a number: the inspector reads an unreadable text
    // of such a row as 0, which would pass for a value.
    if (const auto* prop = dynamic_cast<const TProp*>(names->GetObject(Index));
        prop && prop->DataType.Contains(dtFloat) && !Trim(prop->Text).empty())
        StrToFloat(Trim(prop->Text));
    commit.Row = FindDispatchRow(Table, DispatchKey(names->Get(Index)));
    const Variant value = Page.GetPropValue(Index);
    commit.Value = commit.Row ? ConvertDispatchValue(commit.Row->Conversion, value) : value;
    return commit;
}

// Writes the rows named in Order (keys of Table) from Source, in that order.
// Rows of the password-character conversion show PasswordCharText.  The
// caller holds FUpdatingInspector, so nothing written comes back through a
// dispatcher.
template <class Target>
void WriteDispatchRows(TInspector& Page, std::span<const TDispatchRow<Target>> Table,
                       std::span<const char16_t* const> Order, const Target& Source) {
    for (const char16_t* key : Order) {
        const TDispatchRow<Target>* row = FindDispatchRow(Table, key);
        if (!row || !row->Get) continue;
        Page.SetPropValueByName(row->Key, row->Get(Source));
    }
}

// ---- The pages' tables ----

// The Cell page: its dispatch keys in the order the dispatcher compares them,
// and the order in which the refresh writes the rows.
std::span<const TDispatchRow<TCellInfo>> CellPageDispatch();
std::span<const char16_t* const> CellPageRefreshOrder();
// The Column page, alike.
std::span<const TDispatchRow<TKivColumn>> ColumnPageDispatch();
std::span<const char16_t* const> ColumnPageRefreshOrder();

}  // namespace kiv
