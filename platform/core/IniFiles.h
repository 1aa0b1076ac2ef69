// INI files: the abstract TCustomIniFile interface, TIniFile on a real file,
// and TIniStore, the parsed file both TIniFile and the registry work on.
//
// Files are read as UTF-8 (a UTF-8 or UTF-16 mark, or bytes that are not
// UTF-8, are read as the string lists read them) and written as UTF-8 with LF
// line ends.  Only a regular file is read or written: anything else in its
// place (a FIFO, a device, a folder) raises.  Section and key names compare
// case-insensitively and are trimmed; sections and keys are found through
// indexes, so reading a file and every section in it is linear in its size.
// Every write goes to disk at once through WriteFileAtomically, so a failed
// save leaves the old file as it was.  Comments and unknown lines survive a
// rewrite.
#pragma once

#include <sys/types.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

namespace kiv {

// ---- TIniStore ----

// The contents of one INI file, reloaded whenever the file on disk has
// changed since it was last read or written (so two objects on one file see
// each other's writes and never write back stale contents).
class TIniStore {
public:
    explicit TIniStore(WideString fileName);

    const WideString& FileName() const { return FFileName; }
    // Rereads the file when it changed on disk.  A missing file reads as empty;
    // one that exists but cannot be read, or is not a regular file, raises
    // EIniFileException "Unable to read <file>".
    void Refresh();
    // Writes the contents out (atomically); EIniFileException
    // "Unable to write to <file>" on failure, after which the contents are
    // reread from disk at the next Refresh.
    void Save();

    bool HasSection(std::u16string_view section) const;
    // Every section name, in file order, each once.
    std::vector<WideString> SectionNames() const;
    // Key/value pairs of a section, in file order.
    std::vector<std::pair<WideString, WideString>> Entries(std::u16string_view section) const;
    const WideString* Find(std::u16string_view section, std::u16string_view key) const;

    // Changes in memory only; Save writes them.  Names and values that the file
    // format could not hold raise EIniFileException.
    void AddSection(std::u16string_view section);
    void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    bool RemoveKey(std::u16string_view section, std::u16string_view key);
    // Removes the section; with withChildren also every section whose name
    // starts with the name and `childSeparator`.  Answers whether any went.
    bool EraseSection(std::u16string_view section, bool withChildren = false,
                      WideChar childSeparator = u'\\');

private:
    struct Line {
        WideString raw;    // the line as it stands in the file
        WideString key;    // empty for comments, blank and unknown lines
        WideString value;  // unquoted value
    };
    struct Section {
        WideString name;  // empty for the lines before the first section
        WideString header;
        std::vector<Line> lines;
        // Folded key name -> index in `lines` of its first line.
        std::unordered_map<WideString, size_t> keys;
    };
    struct Stamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        bool valid = false;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };

    void parse(std::u16string_view text);
    WideString render() const;
    Stamp currentStamp() const;
    Section* findSection(std::u16string_view section);
    const Section* findSection(std::u16string_view section) const;
    const Line* findLine(const Section& section, std::u16string_view key) const;
    void indexSections();
    static void indexKeys(Section& section);

    WideString FFileName;
    std::vector<Section> FSections;
    // Folded section name -> index in FSections of its first section.
    std::unordered_map<WideString, size_t> FSectionIndex;
    Stamp FStamp;
};

// ---- TCustomIniFile ----

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(WideString FileName) : FFileName(std::move(FileName)) {}
    const WideString& GetFileName() const { return FFileName; }

    // A section exists when it holds at least one key.
    virtual bool SectionExists(const WideString& Section);
    virtual WideString ReadString(const WideString& Section, const WideString& Ident,
                                  const WideString& Default) = 0;
    virtual void WriteString(const WideString& Section, const WideString& Ident, const WideString& Value) = 0;
    // Decimal or hexadecimal ("0x1F", "$1F"); Default when missing or not a number.
    virtual Integer ReadInteger(const WideString& Section, const WideString& Ident, Integer Default);
    virtual void WriteInteger(const WideString& Section, const WideString& Ident, Integer Value);
    // A stored integer, non-zero meaning true; written as "1" or "0".
    virtual bool ReadBool(const WideString& Section, const WideString& Ident, bool Default);
    virtual void WriteBool(const WideString& Section, const WideString& Ident, bool Value);
    // Default when missing or not a number.
    virtual double ReadFloat(const WideString& Section, const WideString& Ident, double Default);
    virtual void WriteFloat(const WideString& Section, const WideString& Ident, double Value);
    // These fill Strings (cleared first): the key names of a section, the
    // section names, the "key=value" lines of a section.
    virtual void ReadSection(const WideString& Section, TStrings* Strings) = 0;
    virtual void ReadSections(TStrings* Strings) = 0;
    virtual void ReadSectionValues(const WideString& Section, TStrings* Strings) = 0;
    virtual void EraseSection(const WideString& Section) = 0;
    virtual void DeleteKey(const WideString& Section, const WideString& Ident) = 0;
    virtual void UpdateFile() = 0;
    virtual bool ValueExists(const WideString& Section, const WideString& Ident);

private:
    WideString FFileName;
};

// ---- TIniFile ----

// An INI file on disk.  The file need not exist: reading gives the defaults,
// the first write creates it (its folder must exist).
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const WideString& FileName);

    WideString ReadString(const WideString& Section, const WideString& Ident,
                          const WideString& Default) override;
    void WriteString(const WideString& Section, const WideString& Ident, const WideString& Value) override;
    void ReadSection(const WideString& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const WideString& Section, TStrings* Strings) override;
    void EraseSection(const WideString& Section) override;
    void DeleteKey(const WideString& Section, const WideString& Ident) override;
    bool ValueExists(const WideString& Section, const WideString& Ident) override;
    // Every write is already on disk; nothing is left to write.
    void UpdateFile() override {}

private:
    TIniStore FStore;
};

}  // namespace kiv
