// The registry on an INI file; see Registry.h.
#include "platform/core/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// Guards registryFileOverride. SetRegistryFile writes it, and GetRegistryFile, which each
// TRegistry constructor calls, reads it; these calls may come from different threads.
std::mutex registryFileLock;
// When this is empty, GetRegistryFile builds the default path. SetRegistryFile with an empty path
// therefore returns to the default.
WideString registryFileOverride;

// These prefixes mark a stored value's type. A value with neither prefix reads as text in
// ReadString, and GetDataType reports it as rdString.
constexpr std::u16string_view kStringTag = u"sz:";
constexpr std::u16string_view kIntegerTag = u"dword:";
// The INI format has no empty key; the key's unnamed value is stored as "@".
constexpr std::u16string_view kDefaultValueName = u"@";

// Picks the base folder in this order: XDG_CONFIG_HOME when it is absolute, then HOME, then the
// password entry's home, then "/tmp". For example, HOME "/home/u" with no XDG value gives
// "/home/u/.config/kivlib/registry.ini".
WideString defaultRegistryFile() {
    WideString base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {  // relative values are to be ignored
        base = Utf8ToUtf16(xdg);
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to getpwuid. If there is no entry, or its pw_dir is
        // empty, the path ends up under "/tmp".
        if (!home || !*home) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        base = IncludeTrailingPathDelimiter(Utf8ToUtf16(home && *home ? home : "/tmp")) + u".config";
    }
    return IncludeTrailingPathDelimiter(base) + u"kivlib/registry.ini";
}

// Gives the name that begins the sections of each of the five roots. Any other handle gives
// nullptr, and SetRootKey uses that to refuse it.
const char16_t* rootName(HKEY key) {
    switch (key) {
        case HKEY_CLASSES_ROOT:
            return u"HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER:
            return u"HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE:
            return u"HKEY_LOCAL_MACHINE";
        case HKEY_USERS:
            return u"HKEY_USERS";
        case HKEY_CURRENT_CONFIG:
            return u"HKEY_CURRENT_CONFIG";
        default:
            return nullptr;
    }
}

// "a\\b\\" -> "a\b": empty steps dropped.
WideString normalizePath(std::u16string_view path) {
    WideString result;
    size_t start = 0;
    // Uses <= so that the last step, after the final separator, is visited too. A step that is
    // empty or only blanks is dropped; any other step is kept as written, blanks included. For
    // example, "\a\\b\" has the steps "", "a", "", "b" and "", and gives "a\b".
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        std::u16string_view part = path.substr(start, end - start);
        if (!Trim(part).empty()) {
            if (!result.empty()) result += u'\\';
            result += part;
        }
        start = end + 1;
    }
    return result;
}

// Maps the empty name, which is the key's unnamed value, to "@" on the way into the store.
// GetValueNames maps "@" back to empty.
WideString valueNameOf(const WideString& name) { return name.empty() ? WideString(kDefaultValueName) : name; }

}  // namespace

// FStore takes the file name once, in the TRegistry constructor. A new path therefore affects only
// registries made after this call.
void SetRegistryFile(const WideString& path) {
    std::lock_guard<std::mutex> guard(registryFileLock);
    registryFileOverride = path;
}

WideString GetRegistryFile() {
    std::lock_guard<std::mutex> guard(registryFileLock);
    // The default is worked out again on each call, so later changes to the environment are picked
    // up.
    return registryFileOverride.empty() ? defaultRegistryFile() : registryFileOverride;
}

// ---- TRegistry ----

TRegistry::TRegistry() : FStore(GetRegistryFile()) {}

TRegistry::~TRegistry() = default;

// The root is checked before it is stored, so FRootKey always has a name and sectionOf always gets
// a non-null rootName. The open path belonged to the old root, so it is closed.
void TRegistry::SetRootKey(HKEY Value) {
    if (!rootName(Value))
        throw ERegistryException(Format(u"Invalid root key %x", {static_cast<Int64>(Value)}));
    FRootKey = Value;
    CloseKey();
}

// For example, HKEY_CURRENT_USER with "Software\Kiv" gives "HKEY_CURRENT_USER\Software\Kiv". An
// empty path gives the bare root name.
WideString TRegistry::sectionOf(std::u16string_view path) const {
    WideString section = rootName(FRootKey);
    if (!path.empty()) {
        section += u'\\';
        section += path;
    }
    return section;
}

// When nothing is open, FCurrentPath is empty and "\" + "Grid" normalizes to "Grid". The result
// therefore never starts with a separator.
WideString TRegistry::resolve(const WideString& Key) const {
    if (!Key.empty() && Key[0] == u'\\') return normalizePath(Key);
    return normalizePath(FCurrentPath + u"\\" + Key);
}

bool TRegistry::keyExists(const WideString& path) {
    FStore.Refresh();
    // The root exists even though it has no section of its own.
    if (path.empty()) return true;  // the root
    WideString section = sectionOf(path);
    if (FStore.HasSection(section)) return true;
    // A key may exist only as the parent of others.
    WideString prefix = section + u"\\";
    // A section "HKEY_CURRENT_USER\A\B" makes "A" exist even when there is no section for "A"
    // itself. The comparison ignores case. The size check keeps substr in range.
    for (const WideString& name : FStore.SectionNames()) {
        if (name.size() > prefix.size() &&
            AnsiSameText(std::u16string_view(name).substr(0, prefix.size()), prefix)) {
            return true;
        }
    }
    return false;
}

// Creates the folder first, so the first write into a new config folder succeeds.
void TRegistry::save() {
    WideString dir = ExtractFileDir(FStore.FileName());
    if (!dir.empty()) ForceDirectories(dir);
    FStore.Save();
}

// Creating a key adds only its own section; its parents then exist through keyExists' prefix scan.
// When the open fails, FCurrentPath is left unchanged.
bool TRegistry::OpenKey(const WideString& Key, bool CanCreate) {
    WideString path = resolve(Key);
    if (!keyExists(path)) {
        if (!CanCreate) return false;
        try {
            FStore.AddSection(sectionOf(path));
            save();
        } catch (const EIniFileException&) {
            throw ERegistryException(Format(u"Failed to create key %s", {Key}));
        }
    }
    // The path is stored normalized, with no leading separator; GetCurrentPath exposes it in that
    // form.
    FCurrentPath = path;
    return true;
}

void TRegistry::CloseKey() { FCurrentPath.clear(); }

bool TRegistry::KeyExists(const WideString& Key) { return keyExists(resolve(Key)); }

bool TRegistry::DeleteKey(const WideString& Key) {
    WideString path = resolve(Key);
    FStore.Refresh();
    // The root, an empty path, is never deleted. The method returns false, and skips the save,
    // when the store erased nothing.
    if (path.empty() || !FStore.EraseSection(sectionOf(path), true, u'\\')) return false;
    save();
    // An open key inside the deleted one is gone with it.
    if (AnsiSameText(FCurrentPath, path) ||
        (FCurrentPath.size() > path.size() &&
         AnsiSameText(FCurrentPath.substr(0, path.size() + 1), path + u"\\"))) {
        CloseKey();
    }
    return true;
}

// Each deeper section gives the first step after the open key. So "X\A\B" and "X\a" are listed
// once, in the spelling seen first. A null Strings is left alone.
void TRegistry::GetKeyNames(TStrings* Strings) {
    if (!Strings) return;
    FStore.Refresh();
    WideString prefix = sectionOf(FCurrentPath);
    prefix += u'\\';
    TStringList names;                    // unsorted, so the file's order holds
    std::unordered_set<WideString> seen;  // folded names, so each child is listed once
    for (const WideString& section : FStore.SectionNames()) {
        if (section.size() <= prefix.size() ||
            !AnsiSameText(std::u16string_view(section).substr(0, prefix.size()), prefix)) {
            continue;
        }
        std::u16string_view rest = std::u16string_view(section).substr(prefix.size());
        std::u16string_view child = rest.substr(0, rest.find(u'\\'));
        if (seen.insert(AnsiLowerCase(AnsiUpperCase(child))).second) names.Add(WideString(child));
    }
    Strings->Assign(&names);
}

// Lists the open key's entries in the store's order, and reports "@" as the empty name.
void TRegistry::GetValueNames(TStrings* Strings) {
    if (!Strings) return;
    FStore.Refresh();
    TStringList names;
    for (const auto& [key, value] : FStore.Entries(sectionOf(FCurrentPath))) {
        names.Add(key == kDefaultValueName ? WideString() : key);
    }
    Strings->Assign(&names);
}

const WideString* TRegistry::findValue(const WideString& Name) {
    FStore.Refresh();
    return FStore.Find(sectionOf(FCurrentPath), valueNameOf(Name));
}

bool TRegistry::ValueExists(const WideString& Name) { return findValue(Name) != nullptr; }

// Anything without the "dword:" tag counts as text, including untagged values typed in by hand.
TRegDataType TRegistry::GetDataType(const WideString& Name) {
    const WideString* stored = findValue(Name);
    if (!stored) return rdUnknown;
    return stored->starts_with(kIntegerTag) ? rdInteger : rdString;
}

// Returns false, without saving, when there was no such value.
bool TRegistry::DeleteValue(const WideString& Name) {
    FStore.Refresh();
    if (!FStore.RemoveKey(sectionOf(FCurrentPath), valueNameOf(Name))) return false;
    save();
    return true;
}

// An integer value is refused here rather than converted. TRegistryIniFile::ReadString checks
// GetDataType first and converts the integer itself.
WideString TRegistry::ReadString(const WideString& Name) {
    const WideString* stored = findValue(Name);
    if (!stored) return WideString();
    if (stored->starts_with(kStringTag)) return stored->substr(kStringTag.size());
    if (stored->starts_with(kIntegerTag))
        throw ERegistryException(Format(u"Invalid data type for '%s'", {Name}));
    return *stored;  // written by hand, without a tag
}

// Text is refused even when it holds a number: "dword:12" gives 12, but "sz:12" and "dword:x"
// throw.
Integer TRegistry::ReadInteger(const WideString& Name) {
    const WideString* stored = findValue(Name);
    if (!stored) throw ERegistryException(Format(u"Failed to get data for '%s'", {Name}));
    Integer value = 0;
    if (!stored->starts_with(kIntegerTag) ||
        !TryStrToInt(std::u16string_view(*stored).substr(kIntegerTag.size()), value)) {
        throw ERegistryException(Format(u"Invalid data type for '%s'", {Name}));
    }
    return value;
}

// Every write saves the whole file. Errors from the store while setting or saving are raised as
// ERegistryException.
void TRegistry::writeValue(const WideString& Name, const WideString& stored) {
    try {
        FStore.Refresh();
        FStore.Set(sectionOf(FCurrentPath), valueNameOf(Name), stored);
        save();
    } catch (const EIniFileException&) {
        throw ERegistryException(Format(u"Failed to set data for '%s'", {Name}));
    }
}

void TRegistry::WriteString(const WideString& Name, const WideString& Value) {
    writeValue(Name, WideString(kStringTag) + Value);
}

// For example, the value 5 is stored as "dword:5".
void TRegistry::WriteInteger(const WideString& Name, Integer Value) {
    writeValue(Name, WideString(kIntegerTag) + IntToStr(Value));
}

// ---- TRegistryIniFile ----

TRegistryIniFile::TRegistryIniFile(const WideString& FileName)
    : TCustomIniFile(FileName), FRegistry(std::make_unique<TRegistry>()) {
    // A new TRegistry has no key open, so FileName is resolved from HKEY_CURRENT_USER. FKeyPath
    // keeps the normalized result, so that inSection can come back to it.
    FRegistry->OpenKey(FileName, true);
    FKeyPath = FRegistry->GetCurrentPath();
}

TRegistryIniFile::~TRegistryIniFile() = default;

// FCurrentPath equals FKeyPath on entry, so Section resolves below the file's key; an empty
// Section means the file's key itself. Restore also runs when OpenKey or action throws.
template <class F>
auto TRegistryIniFile::inSection(const WideString& Section, bool canCreate, F action) {
    // Back to the file's key however `action` ends (a plain assignment, which cannot fail).
    struct Restore {
        TRegistry& reg;
        const WideString& path;
        ~Restore() { reg.FCurrentPath = path; }
    } restore{*FRegistry, FKeyPath};
    bool open = FRegistry->OpenKey(Section, canCreate);
    return action(open);
}

WideString TRegistryIniFile::ReadString(const WideString& Section, const WideString& Ident,
                                        const WideString& Default) {
    // A missing section or value gives Default. An integer comes back as decimal text.
    return inSection(Section, false, [&](bool open) {
        if (!open || !FRegistry->ValueExists(Ident)) return Default;
        if (FRegistry->GetDataType(Ident) == rdInteger) return IntToStr(FRegistry->ReadInteger(Ident));
        return FRegistry->ReadString(Ident);
    });
}

void TRegistryIniFile::WriteString(const WideString& Section, const WideString& Ident,
                                   const WideString& Value) {
    // The open flag is ignored: with canCreate set, OpenKey either returns true or throws.
    inSection(Section, true, [&](bool) { FRegistry->WriteString(Ident, Value); });
}

Integer TRegistryIniFile::ReadInteger(const WideString& Section, const WideString& Ident, Integer Default) {
    return inSection(Section, false, [&](bool open) {
        if (!open || !FRegistry->ValueExists(Ident)) return Default;
        if (FRegistry->GetDataType(Ident) == rdInteger) return FRegistry->ReadInteger(Ident);
        // Text goes through StrToIntDef, so "abc" gives Default.
        return StrToIntDef(FRegistry->ReadString(Ident), Default);
    });
}

void TRegistryIniFile::WriteInteger(const WideString& Section, const WideString& Ident, Integer Value) {
    inSection(Section, true, [&](bool) {
        // An existing text value stays text: "sz:7" becomes "sz:9" rather than changing type. New
        // values are written as integers.
        if (FRegistry->ValueExists(Ident) && FRegistry->GetDataType(Ident) == rdString) {
            FRegistry->WriteString(Ident, IntToStr(Value));
        } else {
            FRegistry->WriteInteger(Ident, Value);
        }
    });
}

void TRegistryIniFile::ReadSection(const WideString& Section, TStrings* Strings) {
    if (!Strings) return;
    inSection(Section, false, [&](bool open) {
        if (open) {
            FRegistry->GetValueNames(Strings);
        } else {
            // A missing section reads as no names, not as the caller's old contents.
            Strings->Clear();
        }
    });
}

// Lists the subkeys of the file's key, because FCurrentPath is back at FKeyPath between calls.
void TRegistryIniFile::ReadSections(TStrings* Strings) { FRegistry->GetKeyNames(Strings); }

void TRegistryIniFile::ReadSectionValues(const WideString& Section, TStrings* Strings) {
    if (!Strings) return;
    TStringList names;
    ReadSection(Section, &names);
    TStringList lines;
    for (int i = 0; i < names.GetCount(); ++i) {
        // Each name is read again through ReadString, which reopens the section for every value.
        // The unnamed value appears as "=text".
        lines.Add(names.Get(i) + u"=" + ReadString(Section, names.Get(i), WideString()));
    }
    Strings->Assign(&lines);
}

void TRegistryIniFile::EraseSection(const WideString& Section) {
    // Relative to the file's key; an empty section name would be the key itself.
    if (!normalizePath(Section).empty()) FRegistry->DeleteKey(Section);
}

// Nothing happens for a missing section. For a missing value, DeleteValue's false is ignored.
void TRegistryIniFile::DeleteKey(const WideString& Section, const WideString& Ident) {
    inSection(Section, false, [&](bool open) {
        if (open) FRegistry->DeleteValue(Ident);
    });
}

bool TRegistryIniFile::ValueExists(const WideString& Section, const WideString& Ident) {
    // A missing section gives false and is not created.
    return inSection(Section, false, [&](bool open) { return open && FRegistry->ValueExists(Ident); });
}

}  // namespace kiv
