// INI files; see IniFiles.h.  TIniStore parses, edits and atomically rewrites
// one file; TCustomIniFile builds the typed reads and writes on ReadString
// and WriteString; TIniFile joins the two.
#include "platform/core/IniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// A name or value holding CR or LF would be read back as more than one line, since parse breaks
// lines at either character.
bool hasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

[[noreturn]] void invalidName(const char16_t* what, std::u16string_view name) {
    // The message quotes the name as the caller passed it, before trimming.
    throw EIniFileException(Format(u"Invalid INI file %s name '%s'", {what, name}));
}

// Names are trimmed; what the file format could not hold raises.
WideString sectionName(std::u16string_view section) {
    // A ']' is refused because parse ends a section name at the first ']': "a]b" would be reread
    // as section "a".
    WideString name = Trim(section);
    if (name.empty() || hasLineBreak(name) || name.find(u']') != WideString::npos)
        invalidName(u"section", section);
    return name;
}

WideString keyName(std::u16string_view key) {
    WideString name = Trim(key);
    // An '=' would move the split that parse makes at the first '='. A leading ';' or '#' would
    // reread as a comment, and a leading '[' as a section header.
    if (name.empty() || hasLineBreak(name) || name.find(u'=') != WideString::npos || name[0] == u';' ||
        name[0] == u'#' || name[0] == u'[') {
        invalidName(u"key", key);
    }
    return name;
}

// Values are trimmed when read, and one pair of enclosing double quotes goes;
// a value that would lose something that way is written inside quotes.
WideString unquote(std::u16string_view value) {
    // Only a value at least two long, with a quote at each end, loses them. A lone "\"" stays as
    // it is.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        value = value.substr(1, value.size() - 2);
    return WideString(value);
}

WideString quoteIfNeeded(std::u16string_view value) {
    // Quoting is needed when the value begins or ends with a space or control character, which
    // trimming on read would drop. It is also needed when the value is already enclosed in quotes:
    // "a" with its quotes is written as ""a"" and reads back as "a".
    bool needs = !value.empty() && (value.front() <= u' ' || value.back() <= u' ' ||
                                    (value.size() >= 2 && value.front() == u'"' && value.back() == u'"'));
    if (!needs) return WideString(value);
    // Appended piece by piece: `literal + string` trips g++ 12's false -Wrestrict at -O3.
    WideString quoted;
    quoted.reserve(value.size() + 2);
    quoted += u'"';
    quoted += value;
    quoted += u'"';
    return quoted;
}

// Names compare as AnsiSameText compares them; the indexes key on this form.
WideString folded(std::u16string_view name) {
    WideString result(name);
    // Upper-casing then lower-casing each code unit maps names that differ only by case to one
    // key. The length never changes, which EraseSection's length test relies on.
    for (WideChar& c : result) c = WideLowCase(WideUpCase(c));
    return result;
}

long long mtimeNs(const struct stat& st) {
    // The nanoseconds take part, so two writes within the same second can still give different
    // stamps.
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

// ---- TIniStore ----

TIniStore::TIniStore(WideString fileName) : FFileName(std::move(fileName)) { FSections.push_back(Section{}); }

TIniStore::Stamp TIniStore::currentStamp() const {
    Stamp stamp;
    // Valid is set even for a missing file. A missing file gives exists false with zero fields,
    // which never equals the stamp of an existing file.
    stamp.valid = true;
    struct stat st {};
    if (::stat(Utf16ToUtf8(FFileName).c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.dev = st.st_dev;
        stamp.ino = st.st_ino;
        stamp.size = st.st_size;
        stamp.mtimeNs = mtimeNs(st);
    }
    return stamp;
}

void TIniStore::Refresh() {
    Stamp now = currentStamp();
    // An invalid FStamp, as at first use or after a failed read or save, always forces a reread.
    // An unchanged stamp skips parsing.
    if (FStamp.valid && now == FStamp) return;
    if (!now.exists) {
        // A missing file reads as the one unnamed section with no lines.
        FSections.assign(1, Section{});
        FSectionIndex.clear();
        FStamp = now;
        return;
    }
    auto unreadable = [this](int fd) {
        if (fd >= 0) ::close(fd);
        // Clearing the stamp makes the next Refresh try again rather than trust the contents kept
        // in memory.
        FStamp = Stamp{};
        throw EIniFileException(Format(u"Unable to read %s", {FFileName}));
    };
    // Opened without blocking and checked before reading: a FIFO or device put
    // in the file's place would otherwise wait for a writer for ever.
    std::string path = Utf16ToUtf8(FFileName);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    // The regular-file test uses the opened descriptor, so the file checked is the one read, even
    // if the path is swapped meanwhile.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) unreadable(fd);
    std::string bytes;
    // The size only sizes the buffer; reading goes on to end of file whatever the file has grown
    // to.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read cut short by a signal is retried rather than taken as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) unreadable(fd);
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    parse(DecodeTextBytes(bytes));
    // The stamp comes from the fstat made before reading, so it describes the descriptor that was
    // read.
    FStamp = Stamp{true, st.st_dev, st.st_ino, st.st_size, mtimeNs(st), true};
}

void TIniStore::indexKeys(Section& section) {
    section.keys.clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
        // try_emplace keeps the first line of a repeated key, so Find and Set see only that one.
        if (!section.lines[i].key.empty()) section.keys.try_emplace(folded(section.lines[i].key), i);
    }
}

void TIniStore::indexSections() {
    FSectionIndex.clear();
    // The search starts at 1 to skip the unnamed leading section. A repeated section name indexes
    // its first occurrence; later ones are kept and rendered, but cannot be found.
    for (size_t i = 1; i < FSections.size(); ++i) FSectionIndex.try_emplace(folded(FSections[i].name), i);
}

void TIniStore::parse(std::u16string_view text) {
    // Index 0 is always the unnamed section that gathers the lines before the first header.
    FSections.assign(1, Section{});
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view raw = text.substr(start, end - start);
        start = end;
        // CRLF, CR and LF each end one line. "a\r\n\nb" gives "a", "" and "b".
        if (start < text.size() && text[start] == u'\r') {
            ++start;
            if (start < text.size() && text[start] == u'\n') ++start;
        } else if (start < text.size()) {
            ++start;
        }

        Line line{WideString(raw), {}, {}};
        WideString trimmed = Trim(raw);
        if (!trimmed.empty() && trimmed[0] == u'[') {
            size_t close = trimmed.find(u']');
            // "[]", or "[x" with no ']', gives an empty name, so the line stays an ordinary line
            // of the current section.
            WideString name = close == WideString::npos ? WideString() : Trim(trimmed.substr(1, close - 1));
            if (!name.empty()) {
                FSections.push_back(Section{name, WideString(raw), {}, {}});
                continue;
            }
        } else if (!trimmed.empty() && trimmed[0] != u';' && trimmed[0] != u'#') {
            size_t eq = trimmed.find(u'=');
            if (eq != WideString::npos) {
                line.key = Trim(std::u16string_view(trimmed).substr(0, eq));
                // The key and the value are trimmed first, then quotes are stripped: ` k = " v " `
                // gives key k and value " v ".
                line.value = unquote(Trim(std::u16string_view(trimmed).substr(eq + 1)));
            }
        }
        FSections.back().lines.push_back(std::move(line));
    }
    for (Section& section : FSections) indexKeys(section);
    indexSections();
}

WideString TIniStore::render() const {
    WideString text;
    for (const Section& section : FSections) {
        if (!section.name.empty()) {
            // Every line, the last one included, ends in a single LF, whatever line ends the file
            // had.
            text += section.header;
            text += u'\n';
        }
        for (const Line& line : section.lines) {
            text += line.raw;
            text += u'\n';
        }
    }
    return text;
}

void TIniStore::Save() {
    const std::string path = Utf16ToUtf8(FFileName);
    const std::string bytes = Utf16ToUtf8(render());
    // Only a regular file is an INI file: a device or FIFO in its place is not written.
    struct stat old {};
    // The file is written when the path is not empty and either no file is there yet (stat fails)
    // or it is a regular file. A FIFO or device falls through to the error without being opened.
    if (!path.empty() && (::stat(path.c_str(), &old) != 0 || S_ISREG(old.st_mode))) {
        try {
            WriteFileAtomically(FFileName, bytes.data(), bytes.size());
            // Restamping after its own write keeps the next Refresh from reparsing what was just
            // written.
            FStamp = currentStamp();
            return;
        } catch (const EFCreateError&) {
        }
    }
    // Only EFCreateError is turned into this error. Any other exception leaves Save at once,
    // before the stamp is cleared.
    FStamp = Stamp{};  // memory and disk may differ now: reread next time
    throw EIniFileException(Format(u"Unable to write to %s", {FFileName}));
}

TIniStore::Section* TIniStore::findSection(std::u16string_view section) {
    auto it = FSectionIndex.find(folded(section));
    // The name must already be trimmed; callers trim. The pointer goes stale once FSections grows
    // or shrinks.
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

const TIniStore::Section* TIniStore::findSection(std::u16string_view section) const {
    // The non-const lookup changes nothing, so sharing it is sound.
    return const_cast<TIniStore*>(this)->findSection(section);
}

const TIniStore::Line* TIniStore::findLine(const Section& section, std::u16string_view key) const {
    auto it = section.keys.find(folded(key));
    return it == section.keys.end() ? nullptr : &section.lines[it->second];
}

bool TIniStore::HasSection(std::u16string_view section) const {
    // A section with no keys still counts here, unlike TCustomIniFile::SectionExists.
    return findSection(Trim(section)) != nullptr;
}

std::vector<WideString> TIniStore::SectionNames() const {
    // A name the file repeats is listed once, where it first stands.
    std::vector<WideString> names;
    names.reserve(FSectionIndex.size());
    for (size_t i = 1; i < FSections.size(); ++i) {
        // Sections [A], [b] and [a] at 1, 2 and 3 index "a" to 1 and "b" to 2, so "A" and "b" are
        // listed.
        if (FSectionIndex.at(folded(FSections[i].name)) == i) names.push_back(FSections[i].name);
    }
    return names;
}

std::vector<std::pair<WideString, WideString>> TIniStore::Entries(std::u16string_view section) const {
    std::vector<std::pair<WideString, WideString>> entries;
    if (const Section* s = findSection(Trim(section))) {
        // Every line is walked, so a repeated key yields each of its pairs, unlike Find.
        for (const Line& line : s->lines) {
            if (!line.key.empty()) entries.emplace_back(line.key, line.value);
        }
    }
    return entries;
}

const WideString* TIniStore::Find(std::u16string_view section, std::u16string_view key) const {
    const Section* s = findSection(Trim(section));
    if (!s) return nullptr;
    const Line* line = findLine(*s, Trim(key));
    return line ? &line->value : nullptr;
}

void TIniStore::AddSection(std::u16string_view section) {
    WideString name = sectionName(section);
    if (findSection(name)) return;
    WideString header = u"[";
    header += name;
    header += u']';
    // A new section always goes at the end of the file.
    FSections.push_back(Section{name, std::move(header), {}, {}});
    FSectionIndex.try_emplace(folded(name), FSections.size() - 1);
}

void TIniStore::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    WideString sname = sectionName(section);
    WideString kname = keyName(key);
    // All checks come before any change, so a raise leaves the contents as they were.
    if (hasLineBreak(value)) throw EIniFileException(Format(u"Invalid INI file value for key '%s'", {kname}));
    AddSection(sname);
    // The lookup is made after AddSection because the push_back there can move every section.
    Section* s = findSection(sname);
    auto rawLine = [&value](const WideString& name) {
        WideString raw = name;
        raw += u'=';
        raw += quoteIfNeeded(value);
        return raw;
    };
    // Only the first line of a repeated key is rewritten; later copies keep their old text.
    if (auto it = s->keys.find(folded(kname)); it != s->keys.end()) {
        Line& line = s->lines[it->second];
        line.raw = rawLine(line.key);  // the file's spelling of the key stays
        // The value is kept unquoted, as parse would read back the rendered line.
        line.value = WideString(value);
        return;
    }
    // A new key goes after the section's last key, before any comments that close it.
    size_t insertAt = s->lines.size();
    while (insertAt > 0 && s->lines[insertAt - 1].key.empty()) --insertAt;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                    Line{rawLine(kname), kname, WideString(value)});
    // Appending at the end shifts nothing. An insert moves the later lines up by one, so their
    // indexes must be rebuilt.
    if (insertAt + 1 == s->lines.size()) {
        s->keys.try_emplace(folded(kname), insertAt);
    } else {
        indexKeys(*s);
    }
}

bool TIniStore::RemoveKey(std::u16string_view section, std::u16string_view key) {
    Section* s = findSection(Trim(section));
    if (!s || !findLine(*s, Trim(key))) return false;
    const WideString name = folded(Trim(key));
    // Every line with that key goes, repeated ones included, so a later copy cannot surface.
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.empty() && folded(l.key) == name; });
    indexKeys(*s);
    return true;
}

bool TIniStore::EraseSection(std::u16string_view section, bool withChildren, WideChar childSeparator) {
    const WideString name = folded(Trim(section));
    WideString prefix = name;
    prefix += WideLowCase(WideUpCase(childSeparator));
    auto doomed = [&](const Section& s) {
        if (s.name.empty()) return false;
        // The length test avoids folding most names. With name "a" and separator '\\', "a\\b"
        // passes, but a section named "a\\" itself is not taken as a child.
        if (s.name.size() != name.size() && (!withChildren || s.name.size() <= prefix.size())) return false;
        const WideString f = folded(s.name);
        return f == name || (withChildren && f.starts_with(prefix));
    };
    // All sections of a repeated name go. Positions shift, so the section index is rebuilt; the
    // key indexes belong to each section and stay valid.
    if (std::erase_if(FSections, doomed) == 0) return false;
    indexSections();
    return true;
}

// ---- TCustomIniFile ----

bool TCustomIniFile::SectionExists(const WideString& Section) {
    TStringList keys;
    // The check goes through the virtual ReadSection, so only keys count: a section with a header
    // alone does not exist here.
    ReadSection(Section, &keys);
    return keys.GetCount() > 0;
}

bool TCustomIniFile::ValueExists(const WideString& Section, const WideString& Ident) {
    TStringList keys;
    ReadSection(Section, &keys);
    // The match follows the list's IndexOf rules.
    return keys.IndexOf(Ident) >= 0;
}

Integer TCustomIniFile::ReadInteger(const WideString& Section, const WideString& Ident, Integer Default) {
    // A missing key reads as "", which StrToIntDef turns into Default.
    return StrToIntDef(ReadString(Section, Ident, WideString()), Default);
}

void TCustomIniFile::WriteInteger(const WideString& Section, const WideString& Ident, Integer Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const WideString& Section, const WideString& Ident, bool Default) {
    // Default is passed on as 1 or 0, so a missing key or a non-number returns Default unchanged,
    // while "2" reads as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const WideString& Section, const WideString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? u"1" : u"0");
}

double TCustomIniFile::ReadFloat(const WideString& Section, const WideString& Ident, double Default) {
    double value = Default;
    WideString text = ReadString(Section, Ident, WideString());
    // An empty or unparsable text yields Default, not whatever TryStrToFloat left in value.
    if (text.empty() || !TryStrToFloat(text, value)) return Default;
    return value;
}

void TCustomIniFile::WriteFloat(const WideString& Section, const WideString& Ident, double Value) {
    WriteString(Section, Ident, FloatToStr(Value));
}

// ---- TIniFile ----

TIniFile::TIniFile(const WideString& FileName) : TCustomIniFile(FileName), FStore(FileName) {}

WideString TIniFile::ReadString(const WideString& Section, const WideString& Ident,
                                const WideString& Default) {
    // Refreshing before each read lets this object see writes made through other objects on the
    // same file.
    FStore.Refresh();
    const WideString* value = FStore.Find(Section, Ident);
    return value ? *value : Default;
}

void TIniFile::WriteString(const WideString& Section, const WideString& Ident, const WideString& Value) {
    // Refreshing before Set applies the edit to the current file, not to stale memory. When Save
    // then raises, the cleared stamp makes the next read discard the unsaved edit.
    FStore.Refresh();
    FStore.Set(Section, Ident, Value);
    FStore.Save();
}

void TIniFile::ReadSection(const WideString& Section, TStrings* Strings) {
    if (!Strings) return;
    // Refreshing before BeginUpdate means a read failure leaves Strings untouched.
    FStore.Refresh();
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        for (const auto& [key, value] : FStore.Entries(Section)) Strings->Add(key);
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

void TIniFile::ReadSections(TStrings* Strings) {
    if (!Strings) return;
    FStore.Refresh();
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        for (const WideString& name : FStore.SectionNames()) Strings->Add(name);
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

void TIniFile::ReadSectionValues(const WideString& Section, TStrings* Strings) {
    if (!Strings) return;
    FStore.Refresh();
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        for (const auto& [key, value] : FStore.Entries(Section)) Strings->Add(key + u"=" + value);
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

void TIniFile::EraseSection(const WideString& Section) {
    FStore.Refresh();
    // Nothing is saved when no section went, so erasing a missing section never creates the file.
    if (FStore.EraseSection(Section)) FStore.Save();
}

void TIniFile::DeleteKey(const WideString& Section, const WideString& Ident) {
    FStore.Refresh();
    // As in EraseSection, a missing key writes nothing.
    if (FStore.RemoveKey(Section, Ident)) FStore.Save();
}

bool TIniFile::ValueExists(const WideString& Section, const WideString& Ident) {
    FStore.Refresh();
    // Unlike the base version, this is one indexed lookup that needs no key list.
    return FStore.Find(Section, Ident) != nullptr;
}

}  // namespace kiv
