// The design host (see DesignIntf.h).
#include "platform/design/DesignIntf.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// The name comes from demangling the type's mangled name; when demangling fails (nonzero status or
// no buffer) the mangled name is used as it is. Everything up to and including the last "::" is
// then removed, so "kiv::TBitmap" becomes "TBitmap" and a nested "kiv::TBitmap::TDib" becomes
// "TDib".
WideString DesignTypeName(const std::type_info& Type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer; holding it in a unique_ptr with std::free releases
    // it on every path out of the function, including a throw.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : Type.name();
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return Utf8ToUtf16(name);
}

// ---- Component editors ----

void TComponentEditor::Edit() {
    // The base editor reports zero verbs, so Edit on a plain TComponentEditor does nothing; a
    // derived editor gets verb 0 by overriding GetVerbCount and ExecuteVerb.
    if (GetVerbCount() > 0) ExecuteVerb(0);
}

void TComponentEditor::ExecuteVerb(int) {}

WideString TComponentEditor::GetVerb(int) { return WideString(); }

int TComponentEditor::GetVerbCount() { return 0; }

// ---- Property editors ----

TPropertyEditor::TPropertyEditor(IDesigner* ADesigner, int APropCount)
    : FDesigner(ADesigner), FProps(static_cast<std::size_t>(APropCount > 0 ? APropCount : 0)) {}

// The vector's size is fixed at construction, and a negative count became 0, so every index raises
// for such an editor.
void TPropertyEditor::SetPropEntry(int Index, TPropertyAccess Access) {
    if (Index < 0 || Index >= GetPropCount())
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    FProps[static_cast<std::size_t>(Index)] = std::move(Access);
}

// The shared bounds check behind GetComponent, GetOrdValue and GetStrValue: reading a value from
// an editor with no entries raises EListError instead of reading past the vector.
const TPropertyAccess& TPropertyEditor::entry(int Index) const {
    if (Index < 0 || Index >= GetPropCount())
        throw EListError(Format(u"List index out of bounds (%d)", {Index}));
    return FProps[static_cast<std::size_t>(Index)];
}

TPropertyAttributes TPropertyEditor::GetAttributes() { return {paMultiSelect, paRevertable}; }

WideString TPropertyEditor::GetValue() { return WideString(); }

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::SetValue(const WideString&) { PropertyError(); }

void TPropertyEditor::Edit() {}

// Unlike the other getters this one does not go through entry(), so an editor with no entries
// answers an empty name rather than raising.
WideString TPropertyEditor::GetName() const { return FProps.empty() ? WideString() : FProps.front().Name; }

TComponent* TPropertyEditor::GetComponent(int Index) const { return entry(Index).Component; }

// Only the first entry is read; an entry that has no ordinal getter answers 0.
int TPropertyEditor::GetOrdValue() const {
    const TPropertyAccess& first = entry(0);
    return first.GetOrd ? first.GetOrd() : 0;
}

// Every entry that has a setter gets the value, and entries without one are skipped. Modified is
// called once after the loop, even when no entry had a setter. If a setter throws, the later
// entries keep their old values and Modified is not called.
void TPropertyEditor::SetOrdValue(int Value) {
    for (const TPropertyAccess& p : FProps)
        if (p.SetOrd) p.SetOrd(Value);
    if (FDesigner) FDesigner->Modified();
}

WideString TPropertyEditor::GetStrValue() const {
    const TPropertyAccess& first = entry(0);
    return first.GetStr ? first.GetStr() : WideString();
}

// Same order as SetOrdValue: all string setters first, then one Modified.
void TPropertyEditor::SetStrValue(const WideString& Value) {
    for (const TPropertyAccess& p : FProps)
        if (p.SetStr) p.SetStr(Value);
    if (FDesigner) FDesigner->Modified();
}

void TPropertyEditor::PropertyError() { throw EPropertyError(u"Invalid property value"); }

TPropertyAttributes TOrdinalProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

WideString TOrdinalProperty::GetValue() { return IntToStr(GetOrdValue()); }

// Text that TryStrToInt rejects raises EPropertyError before any component is touched; "12"
// becomes SetOrdValue(12) on every entry.
void TOrdinalProperty::SetValue(const WideString& Value) {
    Integer number = 0;
    if (!TryStrToInt(Value, number)) PropertyError();
    SetOrdValue(number);
}

// ---- The registration table ----

namespace {

struct TDesignRegistrations {
    std::vector<TComponentRegistration> Components;
    std::vector<TComponentEditorRegistration> ComponentEditors;
    std::vector<TPropertyEditorRegistration> PropertyEditors;
    std::vector<TComponentClass> Classes;
};

// A function-local static is built on its first call, so registrations made during other files'
// static initialisation find the table already constructed.
TDesignRegistrations& designRegistrations() {
    static TDesignRegistrations table;
    return table;
}

}  // namespace

// Nothing is deduplicated here: a class registered on two pages, or twice on one, gives two
// entries.
void RegisterComponents(const WideString& Page, std::initializer_list<TComponentClass> Classes) {
    for (const TComponentClass& c : Classes) designRegistrations().Components.push_back({Page, c});
}

void RegisterComponentEditor(const TComponentClass& ComponentClass,
                             const TComponentEditorClass& EditorClass) {
    designRegistrations().ComponentEditors.push_back({ComponentClass, EditorClass});
}

void RegisterPropertyEditor(const WideString& PropertyType, const TComponentClass& ComponentClass,
                            const WideString& PropertyName, const TPropertyEditorClass& EditorClass) {
    designRegistrations().PropertyEditors.push_back({PropertyType, ComponentClass, PropertyName, EditorClass});
}

// Duplicates are found by GetClass on the name, so the first registration under a name is kept and
// later ones are dropped.
void RegisterClass(const TComponentClass& Class) {
    if (!GetClass(Class.Name)) designRegistrations().Classes.push_back(Class);
}

// The returned pointer points into the vector, so a later RegisterClass that grows it, or
// ClearRegistrations, leaves it pointing at nothing valid.
const TComponentClass* GetClass(const WideString& Name) {
    for (const TComponentClass& c : designRegistrations().Classes)
        if (SameText(c.Name, Name)) return &c;
    return nullptr;
}

const TComponentClass& FindClass(const WideString& Name) {
    if (const TComponentClass* c = GetClass(Name)) return *c;
    throw EClassNotFound(WideString(u"Class ").append(Name).append(u" not found"));
}

const std::vector<TComponentRegistration>& RegisteredComponents() { return designRegistrations().Components; }
const std::vector<TComponentEditorRegistration>& RegisteredComponentEditors() {
    return designRegistrations().ComponentEditors;
}
const std::vector<TPropertyEditorRegistration>& RegisteredPropertyEditors() {
    return designRegistrations().PropertyEditors;
}
const std::vector<TComponentClass>& RegisteredClasses() { return designRegistrations().Classes; }

// Assigning a fresh table empties all four lists at once; references to the vectors stay valid,
// but element pointers from GetClass do not.
void ClearRegistrations() { designRegistrations() = TDesignRegistrations(); }

// Lines are grouped by kind (all components, then component editors, property editors and
// classes), each group in its registration order, not interleaved in the overall order of the
// calls.
std::vector<WideString> RegistrationLines() {
    std::vector<WideString> lines;
    const TDesignRegistrations& table = designRegistrations();
    for (const TComponentRegistration& r : table.Components)
        lines.push_back(WideString(u"component ").append(r.Page).append(u" ").append(r.Class.Name));
    for (const TComponentEditorRegistration& r : table.ComponentEditors) {
        WideString line = WideString(u"editor ").append(r.ComponentClass.Name);
        // The verbs are the editor's own answers; it needs no component for them.
        const std::unique_ptr<TComponentEditor> editor = r.EditorClass.Create(nullptr, nullptr);
        const int count = editor->GetVerbCount();
        for (int i = 0; i < count; ++i) line.append(u" \"").append(editor->GetVerb(i)).append(u"\"");
        lines.push_back(std::move(line));
    }
    for (const TPropertyEditorRegistration& r : table.PropertyEditors)
        lines.push_back(WideString(u"property ")
                            .append(r.ComponentClass.Name)
                            .append(u" ")
                            .append(r.PropertyName)
                            .append(u" ")
                            .append(r.EditorClass.Name));
    for (const TComponentClass& c : table.Classes) lines.push_back(WideString(u"class ").append(c.Name));
    return lines;
}

// Walking backwards makes the last fitting registration win. If an editor is registered for a base
// class and later another for a derived class, a derived instance gets the later one; in the
// reverse order the base editor wins, because the derived instance is also an instance of the
// base. Entries without IsInstance never match.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer) {
    const auto& editors = designRegistrations().ComponentEditors;
    for (auto it = editors.rbegin(); it != editors.rend(); ++it)
        if (it->ComponentClass.IsInstance && it->ComponentClass.IsInstance(Component))
            return it->EditorClass.Create(Component, Designer);
    return std::make_unique<TComponentEditor>(Component, Designer);
}

// PropertyType must match, an empty PropertyName matches any name, and Component must be an
// instance of the class. The editor is made with the designer and count only, so the host must
// still give it its entries through SetPropEntry.
std::unique_ptr<TPropertyEditor> GetPropertyEditor(const WideString& PropertyType, TComponent* Component,
                                                   const WideString& Name, IDesigner* Designer,
                                                   int PropCount) {
    const auto& editors = designRegistrations().PropertyEditors;
    for (auto it = editors.rbegin(); it != editors.rend(); ++it) {
        if (!SameText(it->PropertyType, PropertyType)) continue;
        if (!it->PropertyName.empty() && !SameText(it->PropertyName, Name)) continue;
        if (!it->ComponentClass.IsInstance || !it->ComponentClass.IsInstance(Component)) continue;
        return it->EditorClass.Create(Designer, PropCount);
    }
    return nullptr;
}

}  // namespace kiv
