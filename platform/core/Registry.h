// The registry, kept in one INI file: registry.ini under
// $XDG_CONFIG_HOME/kivlib (or ~/.config/kivlib), or wherever SetRegistryFile
// points (tests point it at a temporary folder).  A key is the section named
// by its root and path ("HKEY_CURRENT_USER\Software\Kiv\Grid"); its values are
// the section's entries, typed by a prefix ("sz:" text, "dword:" integer).
// TRegistry has the framework's calls; TRegistryIniFile offers a key through
// the TCustomIniFile interface, its sections being subkeys.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/IniFiles.h"
#include "platform/core/Types.h"

namespace kiv {

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// The file the registry lives in; an empty path restores the default.
void SetRegistryFile(const WideString& path);
WideString GetRegistryFile();

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
public:
    TRegistry();
    ~TRegistry() override;

    HKEY GetRootKey() const { return FRootKey; }
    // Closes the current key.  ERegistryException for an unknown root.
    void SetRootKey(HKEY Value);
    // The open key's path below the root, without a leading '\'.
    const WideString& GetCurrentPath() const { return FCurrentPath; }

    // A key starting with '\' is taken from the root, any other from the open
    // key.  Opens it (creating it and its parents when CanCreate); false when
    // it does not exist and may not be created.
    bool OpenKey(const WideString& Key, bool CanCreate);
    // Back to the root key.
    void CloseKey();
    bool KeyExists(const WideString& Key);
    // Removes the key with its values and subkeys; false when it was not there.
    bool DeleteKey(const WideString& Key);
    // Names of the open key's direct subkeys and of its values (cleared first).
    void GetKeyNames(TStrings* Strings);
    void GetValueNames(TStrings* Strings);

    bool ValueExists(const WideString& Name);
    TRegDataType GetDataType(const WideString& Name);
    bool DeleteValue(const WideString& Name);
    // An absent value reads as the empty text.
    WideString ReadString(const WideString& Name);
    void WriteString(const WideString& Name, const WideString& Value);
    // ERegistryException "Failed to get data for '<name>'" when absent,
    // "Invalid data type for '<name>'" when the value is not an integer.
    Integer ReadInteger(const WideString& Name);
    void WriteInteger(const WideString& Name, Integer Value);
    bool ReadBool(const WideString& Name) { return ReadInteger(Name) != 0; }
    void WriteBool(const WideString& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

private:
    WideString sectionOf(std::u16string_view path) const;
    WideString resolve(const WideString& Key) const;
    bool keyExists(const WideString& path);
    const WideString* findValue(const WideString& Name);
    void writeValue(const WideString& Name, const WideString& stored);
    void save();

    friend class TRegistryIniFile;

    TIniStore FStore;
    HKEY FRootKey = HKEY_CURRENT_USER;
    WideString FCurrentPath;
};

// A registry key (FileName, below HKEY_CURRENT_USER, created when missing)
// used as an INI file: sections are its subkeys, idents their values.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const WideString& FileName);
    ~TRegistryIniFile() override;

    TRegistry& GetRegIniFile() { return *FRegistry; }

    WideString ReadString(const WideString& Section, const WideString& Ident,
                          const WideString& Default) override;
    void WriteString(const WideString& Section, const WideString& Ident, const WideString& Value) override;
    // An integer value, or a text value that holds a number.
    Integer ReadInteger(const WideString& Section, const WideString& Ident, Integer Default) override;
    // Stays text when the value is text already.
    void WriteInteger(const WideString& Section, const WideString& Ident, Integer Value) override;
    void ReadSection(const WideString& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const WideString& Section, TStrings* Strings) override;
    void EraseSection(const WideString& Section) override;
    void DeleteKey(const WideString& Section, const WideString& Ident) override;
    bool ValueExists(const WideString& Section, const WideString& Ident) override;
    void UpdateFile() override {}

private:
    // Runs `action` with the subkey Section open, then goes back to the file's key.
    template <class F>
    auto inSection(const WideString& Section, bool canCreate, F action);

    std::unique_ptr<TRegistry> FRegistry;
    WideString FKeyPath;  // the file's key below the root
};

}  // namespace kiv
