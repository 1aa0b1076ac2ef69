// The design host: what a component package registers for design time and
// the editors it brings, standing in for a development environment's form
// designer (which Linux lacks: there is no palette, form designer, object
// inspector or package loading here).  A host program (tools/kivdesign)
// reads the registration table and drives the editors.
//
// Map of this file:
// - class references (TComponentClass): a class's name, a test whether an
//   object is one, and how to make one;
// - IDesigner: what an editor tells the host (Modified);
// - TComponentEditor: verbs on a component; Edit runs verb 0;
// - TPropertyEditor and TOrdinalProperty: one property of the selected
//   components, read and written through accessors the host supplies;
// - the registration table: RegisterComponents, RegisterComponentEditor,
//   RegisterPropertyEditor, RegisterClass / GetClass / FindClass, and the
//   host's look-ups.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kiv {

// A text that a property editor cannot take.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};
// FindClass of a class that was never registered.
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

// The class name a C++ type is known by at design time (no namespace).
WideString DesignTypeName(const std::type_info& Type);

// ---- Class references ----
struct TComponentClass {
    WideString Name;
    // Whether Instance is of this class or of one derived from it.
    bool (*IsInstance)(const TObject* Instance) = nullptr;
    // A new component owned by Owner (which frees it; nullptr: the caller's).
    TComponent* (*Create)(TComponent* Owner) = nullptr;
};

template <class T>
TComponentClass ClassOf() {
    return TComponentClass{
        DesignTypeName(typeid(T)),
        [](const TObject* Instance) { return dynamic_cast<const T*>(Instance) != nullptr; },
        [](TComponent* Owner) -> TComponent* { return new T(Owner); }};
}

// ---- The designer interface ----
// What an editor tells the host form designer.
class IDesigner {
public:
    virtual ~IDesigner() = default;
    // The edited component changed: the host form must be saved again.
    virtual void Modified() = 0;
};

// ---- Component editors ----
class TComponentEditor {
public:
    TComponentEditor(TComponent* AComponent, IDesigner* ADesigner)
        : FComponent(AComponent), FDesigner(ADesigner) {}
    virtual ~TComponentEditor() = default;
    TComponentEditor(const TComponentEditor&) = delete;
    TComponentEditor& operator=(const TComponentEditor&) = delete;

    // A double click on the component: the first verb, when there is one.
    virtual void Edit();
    virtual void ExecuteVerb(int Index);
    virtual WideString GetVerb(int Index);
    virtual int GetVerbCount();

    TComponent* GetComponent() const { return FComponent; }
    IDesigner* GetDesigner() const { return FDesigner; }

private:
    TComponent* FComponent;
    IDesigner* FDesigner;
};

struct TComponentEditorClass {
    WideString Name;
    std::function<std::unique_ptr<TComponentEditor>(TComponent* Component, IDesigner* Designer)> Create;
};

template <class E>
TComponentEditorClass EditorClassOf() {
    return TComponentEditorClass{DesignTypeName(typeid(E)), [](TComponent* Component, IDesigner* Designer) {
                                     return std::unique_ptr<TComponentEditor>(new E(Component, Designer));
                                 }};
}

// ---- Property editors ----
enum TPropertyAttribute {
    paValueList,
    paSubProperties,
    paDialog,
    paMultiSelect,
    paAutoUpdate,
    paSortList,
    paReadOnly,
    paRevertable,
};

class TPropertyAttributes {
public:
    constexpr TPropertyAttributes() = default;
    constexpr TPropertyAttributes(std::initializer_list<TPropertyAttribute> Items) {
        for (TPropertyAttribute a : Items) FBits |= 1u << a;
    }
    constexpr bool Contains(TPropertyAttribute a) const { return (FBits & (1u << a)) != 0; }
    friend constexpr bool operator==(TPropertyAttributes, TPropertyAttributes) = default;

private:
    unsigned FBits = 0;
};

// One property of one component as the host reaches it.  An ordinal
// property supplies GetOrd/SetOrd, a string property GetStr/SetStr.
struct TPropertyAccess {
    TComponent* Component = nullptr;
    WideString Name;
    std::function<int()> GetOrd;
    std::function<void(int)> SetOrd;
    std::function<WideString()> GetStr;
    std::function<void(const WideString&)> SetStr;
};

using TGetStrProc = std::function<void(const WideString& S)>;

class TPropertyEditor {
public:
    TPropertyEditor(IDesigner* ADesigner, int APropCount);
    virtual ~TPropertyEditor() = default;
    TPropertyEditor(const TPropertyEditor&) = delete;
    TPropertyEditor& operator=(const TPropertyEditor&) = delete;

    // The host gives the editor its properties (one per selected component)
    // before it asks anything; Index outside 0..PropCount-1 raises.
    void SetPropEntry(int Index, TPropertyAccess Access);

    virtual TPropertyAttributes GetAttributes();
    // The text the inspector shows; the base has none.
    virtual WideString GetValue();
    // The values of a drop-down list, in order.
    virtual void GetValues(const TGetStrProc& Proc);
    // A typed text; the base takes none and raises EPropertyError.
    virtual void SetValue(const WideString& Value);
    // The ellipsis button of a paDialog property.
    virtual void Edit();

    IDesigner* GetDesigner() const { return FDesigner; }
    int GetPropCount() const { return static_cast<int>(FProps.size()); }
    // The property's name ("" before the host set it).
    WideString GetName() const;
    TComponent* GetComponent(int Index) const;

protected:
    // The first component's value; every component gets a new one and the
    // designer is told once.
    int GetOrdValue() const;
    void SetOrdValue(int Value);
    WideString GetStrValue() const;
    void SetStrValue(const WideString& Value);
    // "Invalid property value".
    [[noreturn]] static void PropertyError();

private:
    const TPropertyAccess& entry(int Index) const;
    IDesigner* FDesigner;
    std::vector<TPropertyAccess> FProps;
};

// An integer or enumerated property: the number is its text.
class TOrdinalProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    WideString GetValue() override;
    void SetValue(const WideString& Value) override;
};

struct TPropertyEditorClass {
    WideString Name;
    std::function<std::unique_ptr<TPropertyEditor>(IDesigner* Designer, int PropCount)> Create;
};

template <class E>
TPropertyEditorClass PropertyEditorClassOf() {
    return TPropertyEditorClass{DesignTypeName(typeid(E)), [](IDesigner* Designer, int PropCount) {
                                    return std::unique_ptr<TPropertyEditor>(new E(Designer, PropCount));
                                }};
}

// ---- The registration table ----
struct TComponentRegistration {
    WideString Page;
    TComponentClass Class;
};
struct TComponentEditorRegistration {
    TComponentClass ComponentClass;
    TComponentEditorClass EditorClass;
};
struct TPropertyEditorRegistration {
    WideString PropertyType;  // "Integer", "String", ...
    TComponentClass ComponentClass;
    WideString PropertyName;
    TPropertyEditorClass EditorClass;
};

void RegisterComponents(const WideString& Page, std::initializer_list<TComponentClass> Classes);
void RegisterComponentEditor(const TComponentClass& ComponentClass, const TComponentEditorClass& EditorClass);
void RegisterPropertyEditor(const WideString& PropertyType, const TComponentClass& ComponentClass,
                            const WideString& PropertyName, const TPropertyEditorClass& EditorClass);
// The streaming class table: a class registered twice is kept once.
void RegisterClass(const TComponentClass& Class);
// nullptr for a name never registered.
const TComponentClass* GetClass(const WideString& Name);
// Raises EClassNotFound "Class <name> not found" for a name never registered.
const TComponentClass& FindClass(const WideString& Name);

// What is registered, in the order it was.
const std::vector<TComponentRegistration>& RegisteredComponents();
const std::vector<TComponentEditorRegistration>& RegisteredComponentEditors();
const std::vector<TPropertyEditorRegistration>& RegisteredPropertyEditors();
const std::vector<TComponentClass>& RegisteredClasses();
// Empties the table (a host starting over; tests).
void ClearRegistrations();

// One line per registration, in the table's order: "component PAGE CLASS",
// "editor CLASS" with each verb quoted, "property CLASS NAME EDITOR",
// "class CLASS".
std::vector<WideString> RegistrationLines();

// The editor of Component: the last one registered for its class or a class
// it derives from; a plain TComponentEditor (no verbs) when none is.
std::unique_ptr<TComponentEditor> GetComponentEditor(TComponent* Component, IDesigner* Designer);
// The editor of Component's property Name of type PropertyType, the last one
// registered that fits; nullptr when none does.
std::unique_ptr<TPropertyEditor> GetPropertyEditor(const WideString& PropertyType, TComponent* Component,
                                                   const WideString& Name, IDesigner* Designer,
                                                   int PropCount);

}  // namespace kiv
