// The framework's base classes: TPersistent (Assign), the pointer list TList,
// the string lists TStrings/TStringList and TComponent with its ownership and
// notification rules.
//
// Sections: persistent objects, TList, TStrings (the abstract base whose
// primitives Get/Put/GetObject/PutObject/GetCount/Insert/Delete/Clear a
// descendant overrides; everything else is built on them), TStringList (the
// stored list: sorting, duplicates, change events), TComponent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

// ---- Persistent objects ----

class TFiler;

class TPersistent : public TObject {
public:
    // Copies Source into this object.  The base hands the work to
    // Source->AssignTo(this); with no one able to do it, EConvertError
    // "Cannot assign a <source class> to a <this class>" ("nil" for no source).
    virtual void Assign(const TPersistent* Source);
    // The class name without the namespace, as messages show it.
    WideString ClassName() const;
    // Declares the object's own stored properties to a form reader or writer
    // (Filer.h); the base declares none.
    virtual void DefineProperties(TFiler* Filer);

protected:
    // Copies this object into Dest; the base raises the assign error.
    virtual void AssignTo(TPersistent* Dest) const;
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// ---- TList ----

// A growable array of untyped, non-owning pointers.  Bad indexes raise
// EListError "List index out of bounds (<index>)".
class TList : public TObject {
public:
    using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

    int Add(void* Item);
    void Insert(int Index, void* Item);
    void Delete(int Index);
    int Remove(void* Item);     // answers the index it had, -1 when absent
    void* Extract(void* Item);  // removes Item, answers it (nullptr when absent)
    int IndexOf(void* Item) const;
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    void Pack();  // removes every nullptr
    // Stable sort; Compare answers < 0, 0 or > 0.  Any answers are safe.
    void Sort(const TListSortCompare& Compare);
    void Clear();
    void* First() const { return GetItems(0); }
    void* Last() const { return GetItems(GetCount() - 1); }

    int GetCount() const { return static_cast<int>(FList.size()); }
    // A larger count appends nullptrs; a smaller one drops items from the end.
    void SetCount(int NewCount);
    int GetCapacity() const { return static_cast<int>(FList.capacity()); }
    // EListError "List capacity out of bounds (<n>)" below the count.
    void SetCapacity(int NewCapacity);
    void* GetItems(int Index) const;
    void SetItems(int Index, void* Item);

private:
    void checkIndex(int Index) const;
    std::vector<void*> FList;
};

// ---- TStrings ----

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of UTF-16 strings, each with a non-owning TObject* attached.
// Text joins the lines with CR LF after every line (the package's streams
// store item lists that way); assigning Text splits at CR LF, LF or CR.
class TStrings : public TPersistent {
public:
    // ---- Primitives a descendant provides ----
    virtual int GetCount() const = 0;
    virtual WideString Get(int Index) const = 0;
    virtual void Put(int Index, const WideString& S);     // base: Delete + Insert, keeping the object
    virtual TObject* GetObject(int Index) const;          // base: nullptr
    virtual void PutObject(int Index, TObject* AObject);  // base: ignored
    virtual void Insert(int Index, const WideString& S) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;

    // ---- Built on the primitives ----
    virtual int Add(const WideString& S);
    virtual int AddObject(const WideString& S, TObject* AObject);
    virtual void InsertObject(int Index, const WideString& S, TObject* AObject);
    virtual void AddStrings(const TStrings* Strings);
    void Append(const WideString& S) { Add(S); }
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    virtual int IndexOf(std::u16string_view S) const;
    virtual int IndexOfName(std::u16string_view Name) const;
    virtual int IndexOfObject(const TObject* AObject) const;
    // Same count and the same strings (case-sensitive); objects are not compared.
    bool Equals(const TStrings* Strings) const;

    // Strings, then the attached objects; other settings stay.
    void Assign(const TPersistent* Source) override;

    WideString GetStrings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const WideString& S) { Put(Index, S); }
    TObject* GetObjects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

    WideString GetText() const { return GetTextStr(); }
    void SetText(std::u16string_view Value) { SetTextStr(Value); }
    virtual WideString GetTextStr() const;
    virtual void SetTextStr(std::u16string_view Value);

    // Items joined by Delimiter; an item holding a character <= ' ', the quote
    // or the delimiter is quoted (inner quotes doubled).  Reading splits at the
    // delimiter and at blanks outside quotes.
    WideString GetDelimitedText() const;
    void SetDelimitedText(std::u16string_view Value);
    // DelimitedText with ',' and '"' whatever Delimiter and QuoteChar are.
    WideString GetCommaText() const;
    void SetCommaText(std::u16string_view Value);
    WideChar GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(WideChar Value) { FDelimiter = Value; }
    WideChar GetQuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(WideChar Value) { FQuoteChar = Value; }

    // Name=Value lines.  Names compare as CompareStrings does.
    WideString GetNames(int Index) const;
    WideString GetValues(std::u16string_view Name) const;
    // An empty value deletes the line; a missing name appends one.
    void SetValues(std::u16string_view Name, std::u16string_view Value);

    // Change batching: OnChanging fires at the first BeginUpdate, OnChange at
    // the last EndUpdate, and no event in between.
    void BeginUpdate();
    void EndUpdate();
    int GetUpdateCount() const { return FUpdateCount; }

    // Files and streams: reading detects a UTF-8 or UTF-16LE byte order mark;
    // without one the bytes are UTF-8 when they are valid UTF-8, else GBK.
    // Writing gives UTF-8 without a mark.
    virtual void LoadFromStream(TStream& Stream);
    virtual void SaveToStream(TStream& Stream) const;
    virtual void LoadFromFile(const WideString& FileName);
    virtual void SaveToFile(const WideString& FileName) const;

protected:
    // Called when the first BeginUpdate starts and the last EndUpdate ends a batch.
    virtual void SetUpdateState(bool Updating);
    // The comparison IndexOf, IndexOfName and Find use; the base is case-insensitive.
    virtual int CompareStrings(std::u16string_view S1, std::u16string_view S2) const;
    [[noreturn]] void Error(const char16_t* Message, int Data) const;

private:
    WideString delimitedText(WideChar delimiter, WideChar quote) const;
    void setDelimitedText(std::u16string_view value, WideChar delimiter, WideChar quote);

    int FUpdateCount = 0;
    WideChar FDelimiter = u',';
    WideChar FQuoteChar = u'"';
};

// Decodes the bytes of a text file: UTF-8, UTF-16LE or UTF-16BE byte order mark, else
// UTF-8 when valid, else GBK.  Shared by the string lists and the INI files.
WideString DecodeTextBytes(std::string_view bytes);

// ---- TStringList ----

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int GetCount() const override { return static_cast<int>(FList.size()); }
    WideString Get(int Index) const override;
    void Put(int Index, const WideString& S) override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void Insert(int Index, const WideString& S) override;
    void InsertObject(int Index, const WideString& S, TObject* AObject) override;
    void Delete(int Index) override;
    void Clear() override;

    // In a sorted list the string goes to its place; Duplicates decides what
    // an equal string does (dupIgnore: answers the existing index; dupError:
    // EStringListError "String list does not allow duplicates").
    int AddObject(const WideString& S, TObject* AObject) override;
    void Exchange(int Index1, int Index2) override;
    int IndexOf(std::u16string_view S) const override;

    // Binary search of a sorted list: true when S is there; Index is the first
    // equal item, or where S would be inserted.
    bool Find(std::u16string_view S, int& Index) const;
    // Stable sorts; Sort orders by CompareStrings.
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& Compare);

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    void SetCapacity(int NewCapacity);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool Updating) override;
    int CompareStrings(std::u16string_view S1, std::u16string_view S2) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct TStringItem {
        WideString FString;
        TObject* FObject = nullptr;
    };
    void checkIndex(int Index) const;
    void insertItem(int Index, const WideString& S, TObject* AObject);

    std::vector<TStringItem> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
};

// ---- TComponent ----

// Component state flags; a TComponentState is a set of them.
enum TComponentStateFlag : unsigned {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
    csAncestor = 1u << 5,
    csUpdating = 1u << 6,
    csFixups = 1u << 7,
    csFreeNotification = 1u << 8,
    csInline = 1u << 9,
    csDesignInstance = 1u << 10,
};
using TComponentState = unsigned;

enum TOperation { opInsert, opRemove };

// A component with an owner belongs to it: the owner keeps it in a
// std::unique_ptr and frees it in its own destructor, the last inserted first.
// Such a component must come from new; deleting it earlier takes it out of
// its owner first.  A component without an owner belongs to its creator.
//
// Destruction order: csDestroying is set (on the owned components too); the
// components that asked for free notification get Notification(this,
// opRemove); the owned components are freed, last to first; the owner takes
// this component out of its list and is notified.  A derived class whose
// owned components must go while the derived part still lives calls
// DestroyComponents() in its own destructor.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return FOwner; }
    int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
    // EListError "List index out of bounds (<index>)" on a bad index.
    TComponent* GetComponents(int Index) const;
    int GetComponentIndex() const;  // position in the owner's list, -1 without owner
    // The owned component of that name (case-insensitive); nullptr for none or "".
    TComponent* FindComponent(std::u16string_view AName) const;

    // Takes AComponent over (out of its current owner, if any) and notifies
    // this component with opInsert.
    void InsertComponent(TComponent* AComponent);
    // Hands AComponent back: notifies with opRemove and gives up ownership;
    // the caller owns it afterwards.
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();
    void Destroying();

    const WideString& GetName() const { return FName; }
    // A valid identifier or empty (EComponentError "'<name>' is not a valid
    // component name"); unique among the owner's components
    // (EComponentError "A component named <name> already exists").
    virtual void SetName(const WideString& NewName);
    std::intptr_t GetTag() const { return FTag; }
    void SetTag(std::intptr_t Value) { FTag = Value; }

    TComponentState GetComponentState() const { return FComponentState; }
    // Sets or clears csDesigning here and, unless told not to, on every owned component.
    void SetDesigning(bool Value, bool SetChildren = true);
    // What a reader calls before it fills the properties: csLoading and
    // csReading here and on the owned components.  Loaded ends it.
    void BeginLoading();
    // Called once the component's properties are read; clears csLoading and csReading.
    virtual void Loaded();

    // AComponent and this one tell each other when they are freed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

protected:
    // Told when a component is inserted into or removed from this one, and
    // when a component it asked about is freed.  The base forgets a freed
    // component and passes the news on to the owned components.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    void validateRename(const TComponent* AComponent, std::u16string_view CurName,
                        std::u16string_view NewName) const;
    std::unique_ptr<TComponent> takeOut(TComponent* AComponent);
    void removeNotifyLink(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::vector<std::unique_ptr<TComponent>> FComponents;
    std::vector<TComponent*> FFreeNotifies;  // not owned
    WideString FName;
    std::intptr_t FTag = 0;
    TComponentState FComponentState = 0;
};

// A name the framework accepts for a component: a letter or '_', then
// letters, digits or '_' (ASCII).
bool IsValidIdent(std::u16string_view Ident);

}  // namespace kiv
