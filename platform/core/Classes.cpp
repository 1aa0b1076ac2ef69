// TPersistent, TList, TStrings, TStringList and TComponent; see Classes.h.
#include "platform/core/Classes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv {

namespace {

// Format patterns; each list error puts the offending index, count or capacity in place of %d.
constexpr const char16_t* SListIndexError = u"List index out of bounds (%d)";
constexpr const char16_t* SListCapacityError = u"List capacity out of bounds (%d)";
constexpr const char16_t* SListCountError = u"List count out of bounds (%d)";
constexpr const char16_t* SDuplicateString = u"String list does not allow duplicates";
constexpr const char16_t* SSortedListError = u"Operation not allowed on sorted list";

// A stable merge sort that touches only elements inside the range whatever the
// comparison answers (the standard sorts may run off the end when a caller's
// comparison is not a strict weak order).  `before(a, b)` is true when a must
// come before b.
template <class T, class Before>
void mergeSort(std::vector<T>& items, Before before) {
    const size_t n = items.size();
    if (n < 2) return;
    // Each pass merges runs from items into buffer and then swaps the two, so items always holds
    // the latest pass; T must be default-constructible for the buffer.
    std::vector<T> buffer(n);
    // Bottom-up widths 1, 2, 4 and so on: for n = 5 the passes merge pairs, then runs of 2 and 2
    // with 1 left over, then 4 with 1.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Runs are clamped to n, so a short or empty last right run is just copied across.
            size_t mid = std::min(lo + width, n);
            size_t hi = std::min(lo + 2 * width, n);
            // The right element goes first only when it is strictly before the left one; ties take
            // the left, which keeps the sort stable.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) buffer[k++] = before(items[j], items[i]) ? items[j++] : items[i++];
            while (i < mid) buffer[k++] = items[i++];
            while (j < hi) buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

// Strict UTF-8 check, used to tell UTF-8 text from ANSI bytes: it rejects stray continuation
// bytes, cut-off sequences, overlong forms, surrogates and codes above 0x10FFFF.
bool isValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned minCode;
        unsigned code;
        // The lead byte gives the count of continuation bytes, the least code a sequence of that
        // length may carry, and the lead's own payload bits.
        if ((c & 0xE0) == 0xC0) {
            extra = 1, minCode = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, minCode = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, minCode = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // The lead needs extra bytes after it: a two-byte lead as the last byte leaves size - i =
        // 1, which is not more than 1, so the text fails.
        if (s.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Overlong forms fail here: C0 80 decodes to 0, below the two-byte minimum 0x80.
        if (code < minCode || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

// ---- Persistent objects ----

void TPersistent::Assign(const TPersistent* Source) {
    // The source decides how it copies itself, through its AssignTo; a null source raises at once,
    // naming nil.
    if (Source) {
        Source->AssignTo(this);
    } else {
        AssignError(nullptr);
    }
}

// The default for classes that cannot copy into anything: raise, naming both classes.
void TPersistent::AssignTo(TPersistent* Dest) const { Dest->AssignError(this); }

void TPersistent::DefineProperties(TFiler*) {}

void TPersistent::AssignError(const TPersistent* Source) const {
    // A null source assigned to a TStringList gives "Cannot assign a nil to a TStringList".
    WideString sourceName = Source ? Source->ClassName() : WideString(u"nil");
    throw EConvertError(Format(u"Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

WideString TPersistent::ClassName() const {
    // Controls ask for their class name whenever they work out their window's
    // parameters, and demangling costs far more than the answer: each class's
    // name is worked out once a process.
    static std::mutex lock;
    static std::unordered_map<std::type_index, WideString> names;
    // Keyed by the object's dynamic type, so a subclass gets its own name even when called through
    // a base pointer.
    const std::type_index type(typeid(*this));
    std::lock_guard<std::mutex> hold(lock);
    if (auto known = names.find(type); known != names.end()) return known->second;
    const char* mangled = type.name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // Falls back to the mangled name when demangling fails.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only the last qualified part is kept: kiv::TStringList gives TStringList.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return names.emplace(type, Utf8ToUtf16(name)).first->second;
}

// ---- TList ----

void TList::checkIndex(int Index) const {
    // Valid indexes run from 0 to count - 1.
    if (Index < 0 || Index >= GetCount()) throw EListError(Format(SListIndexError, {Index}));
}

int TList::Add(void* Item) {
    FList.push_back(Item);
    return GetCount() - 1;
}

void TList::Insert(int Index, void* Item) {
    // Index may equal the count, which appends.
    if (Index < 0 || Index > GetCount()) throw EListError(Format(SListIndexError, {Index}));
    FList.insert(FList.begin() + Index, Item);
}

void TList::Delete(int Index) {
    checkIndex(Index);
    FList.erase(FList.begin() + Index);
}

int TList::Remove(void* Item) {
    int index = IndexOf(Item);
    if (index >= 0) Delete(index);
    // The removed index, or -1 when the item was absent.
    return index;
}

void* TList::Extract(void* Item) {
    int index = IndexOf(Item);
    // Only the first equal pointer is taken out; an absent item gives nullptr.
    if (index < 0) return nullptr;
    Delete(index);
    return Item;
}

int TList::IndexOf(void* Item) const {
    auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int Index1, int Index2) {
    checkIndex(Index1);
    checkIndex(Index2);
    std::swap(FList[Index1], FList[Index2]);
}

void TList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    // CurIndex is checked by GetItems below; NewIndex is checked before anything moves, so a bad
    // target loses nothing. Moving 0 to 2 in a, b, c erases a, then inserts at 2, giving b, c, a.
    checkIndex(NewIndex);
    void* item = GetItems(CurIndex);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, item);
}

// Drops every nullptr entry, including those SetCount added.
void TList::Pack() { std::erase(FList, nullptr); }

void TList::Sort(const TListSortCompare& Compare) {
    if (!Compare) return;
    // Compare answers below zero when a comes first; equal items keep their order. A null Compare
    // leaves the list as it is.
    mergeSort(FList, [&](void* a, void* b) { return Compare(a, b) < 0; });
}

void TList::Clear() {
    FList.clear();
    // Also gives the storage back.
    FList.shrink_to_fit();
}

void TList::SetCount(int NewCount) {
    if (NewCount < 0) throw EListError(Format(SListCountError, {NewCount}));
    // Growing fills the new slots with nullptr; shrinking drops items from the end.
    FList.resize(static_cast<size_t>(NewCount), nullptr);
}

void TList::SetCapacity(int NewCapacity) {
    if (NewCapacity < GetCount()) throw EListError(Format(SListCapacityError, {NewCapacity}));
    // Growing reserves; any value from the count up to the present capacity only trims spare
    // storage, so the capacity afterwards need not equal NewCapacity.
    if (static_cast<size_t>(NewCapacity) > FList.capacity()) {
        FList.reserve(static_cast<size_t>(NewCapacity));
    } else {
        FList.shrink_to_fit();
    }
}

void* TList::GetItems(int Index) const {
    checkIndex(Index);
    return FList[Index];
}

void TList::SetItems(int Index, void* Item) {
    checkIndex(Index);
    FList[Index] = Item;
}

// ---- TStrings ----

void TStrings::Error(const char16_t* Message, int Data) const {
    // Every string list error comes through here as EStringListError, with Data put into the
    // message.
    throw EStringListError(Format(Message, {Data}));
}

void TStrings::Put(int Index, const WideString& S) {
    // Generic replacement by delete and insert, keeping the line's object. The update bracket
    // makes it one change for listeners, and the catch keeps the update count balanced when a step
    // raises.
    TObject* object = GetObject(Index);
    BeginUpdate();
    try {
        Delete(Index);
        InsertObject(Index, S, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const WideString& S) { return AddObject(S, nullptr); }

// Appends through InsertObject, so a subclass need only provide insertion.
int TStrings::AddObject(const WideString& S, TObject* AObject) {
    int index = GetCount();
    InsertObject(index, S, AObject);
    return index;
}

// The line is inserted first, then its object is attached to the new line.
void TStrings::InsertObject(int Index, const WideString& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::AddStrings(const TStrings* Strings) {
    if (!Strings) return;
    BeginUpdate();
    try {
        // Counted first, so adding a list to itself doubles it once.
        int count = Strings->GetCount();
        for (int i = 0; i < count; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Exchange(int Index1, int Index2) {
    BeginUpdate();
    try {
        WideString s1 = Get(Index1);
        WideString s2 = Get(Index2);
        TObject* o1 = GetObject(Index1);
        TObject* o2 = GetObject(Index2);
        // Put keeps each line's old object, so the objects are swapped explicitly afterwards.
        Put(Index1, s2);
        PutObject(Index1, o2);
        Put(Index2, s1);
        PutObject(Index2, o1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    BeginUpdate();
    try {
        // Reading first checks CurIndex; NewIndex is checked against the count before the delete,
        // so a refused move leaves the list whole.
        WideString s = Get(CurIndex);
        TObject* object = GetObject(CurIndex);
        if (NewIndex < 0 || NewIndex >= GetCount()) Error(SListIndexError, NewIndex);
        Delete(CurIndex);
        // After the delete the count is one less, yet any NewIndex that passed the check is still
        // a valid insert position.
        InsertObject(NewIndex, s, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TStrings::IndexOf(std::u16string_view S) const {
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        // Comparison goes through CompareStrings, which ignores case here unless a subclass
        // decides otherwise.
        if (CompareStrings(Get(i), S) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfName(std::u16string_view Name) const {
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        WideString s = Get(i);
        // Only lines containing = count; the name is the text before the first =, so "Port=80"
        // matches "port" in this class.
        size_t eq = s.find(u'=');
        if (eq != WideString::npos && CompareStrings(std::u16string_view(s).substr(0, eq), Name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        if (GetObject(i) == AObject) return i;
    }
    return -1;
}

// Strings are compared exactly, case included, whatever CompareStrings does; attached objects are
// not compared.
bool TStrings::Equals(const TStrings* Strings) const {
    if (!Strings) return false;
    int count = GetCount();
    if (count != Strings->GetCount()) return false;
    for (int i = 0; i < count; ++i) {
        if (Get(i) != Strings->Get(i)) return false;
    }
    return true;
}

void TStrings::Assign(const TPersistent* Source) {
    if (auto* strings = dynamic_cast<const TStrings*>(Source)) {
        // Assigning a list to itself would clear it before copying, so it is left alone.
        if (strings == this) return;
        BeginUpdate();
        try {
            Clear();
            AddStrings(strings);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    // Any source that is not a list goes the generic way, which raises unless the source can copy
    // itself into a list.
    TPersistent::Assign(Source);
}

WideString TStrings::GetTextStr() const {
    // Each line ends in CR LF, the last one too; an empty list gives an empty text.
    WideString result;
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        result += Get(i);
        result += u"\r\n";
    }
    return result;
}

void TStrings::SetTextStr(std::u16string_view Value) {
    BeginUpdate();
    try {
        Clear();
        size_t start = 0;
        // a CR LF b LF gives a and b, with no empty line after the final break; a LF LF b gives a,
        // an empty line and b. An empty text leaves the list empty.
        while (start < Value.size()) {
            size_t end = start;
            while (end < Value.size() && Value[end] != u'\r' && Value[end] != u'\n') ++end;
            Add(WideString(Value.substr(start, end - start)));
            // One break: CR LF, LF or CR.
            if (end < Value.size() && Value[end] == u'\r') {
                ++end;
                if (end < Value.size() && Value[end] == u'\n') ++end;
            } else if (end < Value.size()) {
                ++end;
            }
            start = end;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

WideString TStrings::delimitedText(WideChar delimiter, WideChar quote) const {
    int count = GetCount();
    // A lone empty item is written as two quote characters; written as nothing it would read back
    // as an empty list.
    if (count == 1 && Get(0).empty()) return WideString(2, quote);
    WideString result;
    for (int i = 0; i < count; ++i) {
        WideString s = Get(i);
        // Quoted when the item holds a space or control character, the quote or the delimiter; an
        // empty item among others is written as nothing.
        bool needsQuotes = std::any_of(s.begin(), s.end(),
                                       [&](WideChar c) { return c <= u' ' || c == quote || c == delimiter; });
        if (i > 0) result += delimiter;
        if (needsQuotes) {
            result += quote;
            for (WideChar c : s) {
                // Quotes inside are doubled: say "hi" is written "say ""hi""".
                if (c == quote) result += quote;
                result += c;
            }
            result += quote;
        } else {
            result += s;
        }
    }
    return result;
}

void TStrings::setDelimitedText(std::u16string_view value, WideChar delimiter, WideChar quote) {
    // Blanks, meaning any character up to space, separate unquoted items as well as the delimiter
    // does: a b,c reads as a, b and c.
    auto isBlank = [](WideChar c) { return c <= u' '; };
    BeginUpdate();
    try {
        Clear();
        size_t p = 0;
        const size_t n = value.size();
        while (p < n && isBlank(value[p])) ++p;
        while (p < n) {
            WideString item;
            if (value[p] == quote) {
                // A quoted item ends at a quote that is not doubled (or at the end).
                ++p;
                while (p < n) {
                    // A doubled quote stands for one quote; a single one closes the item.
                    if (value[p] == quote) {
                        if (p + 1 < n && value[p + 1] == quote) {
                            item += quote;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += value[p++];
                }
            } else {
                size_t start = p;
                while (p < n && !isBlank(value[p]) && value[p] != delimiter) ++p;
                item.assign(value.substr(start, p - start));
            }
            Add(item);
            while (p < n && isBlank(value[p])) ++p;
            if (p < n && value[p] == delimiter) {
                // A delimiter at the very end stands for one more, empty item.
                if (p + 1 == n) Add(WideString());
                ++p;
                while (p < n && isBlank(value[p])) ++p;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

WideString TStrings::GetDelimitedText() const { return delimitedText(FDelimiter, FQuoteChar); }

void TStrings::SetDelimitedText(std::u16string_view Value) {
    setDelimitedText(Value, FDelimiter, FQuoteChar);
}

WideString TStrings::GetCommaText() const { return delimitedText(u',', u'"'); }

void TStrings::SetCommaText(std::u16string_view Value) { setDelimitedText(Value, u',', u'"'); }

WideString TStrings::GetNames(int Index) const {
    WideString s = Get(Index);
    size_t eq = s.find(u'=');
    return eq == WideString::npos ? WideString() : s.substr(0, eq);
}

WideString TStrings::GetValues(std::u16string_view Name) const {
    // Empty both for a missing name and for an empty value.
    int index = IndexOfName(Name);
    if (index < 0) return WideString();
    WideString s = Get(index);
    // IndexOfName matches only lines containing =, so this find always succeeds.
    return s.substr(s.find(u'=') + 1);
}

void TStrings::SetValues(std::u16string_view Name, std::u16string_view Value) {
    int index = IndexOfName(Name);
    // An empty value removes the entry rather than storing Name=.
    if (Value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    WideString line = WideString(Name) + u"=" + WideString(Value);
    if (index < 0) {
        Add(line);
    } else {
        // Put replaces the whole line, so the name takes the spelling just given.
        Put(index, line);
    }
}

void TStrings::BeginUpdate() {
    // Only the first of nested BeginUpdate calls tells the subclass.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // Unmatched EndUpdate calls are ignored, so the count never goes below zero; the last matched
    // one ends the update.
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(std::u16string_view S1, std::u16string_view S2) const {
    return AnsiCompareText(S1, S2);
}

WideString DecodeTextBytes(std::string_view bytes) {
    // A leading UTF-8 byte order mark is dropped and the rest read as UTF-8.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToUtf16(bytes.substr(3));
    const bool littleEndian = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE";
    const bool bigEndian = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF";
    if (littleEndian || bigEndian) {
        // UTF-16 code units after the mark; a last odd byte is no unit and goes.
        const int low = littleEndian ? 0 : 1;
        // Three bytes after the mark give one unit; the odd byte is dropped.
        WideString text((bytes.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t at = 2 + 2 * i;
            text[i] = static_cast<WideChar>(static_cast<unsigned char>(bytes[at + low]) |
                                            (static_cast<unsigned char>(bytes[at + 1 - low]) << 8));
        }
        return text;
    }
    // Plain ASCII passes the UTF-8 check; only bytes that cannot be UTF-8 go through AnsiToWide.
    return isValidUtf8(bytes) ? Utf8ToUtf16(bytes) : AnsiToWide(bytes);
}

void TStrings::LoadFromStream(TStream& Stream) {
    // Counted from the current position and used only to decide whether to read at all; the reads
    // themselves go on until Read gives nothing.
    Int64 size = Stream.GetSize() - Stream.GetPosition();
    std::string bytes;
    if (size > 0) {
        // Read what is really there, however large the stream says it is.
        char chunk[64 * 1024];
        for (;;) {
            Int64 n = Stream.Read(chunk, sizeof chunk);
            if (n <= 0) break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
    }
    SetTextStr(DecodeTextBytes(bytes));
}

void TStrings::SaveToStream(TStream& Stream) const {
    // Written as UTF-8 without a byte order mark, with CR LF after every line.
    std::string bytes = Utf16ToUtf8(GetTextStr());
    Stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
}

void TStrings::LoadFromFile(const WideString& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TStrings::SaveToFile(const WideString& FileName) const {
    // The whole text is built in memory first and handed to WriteFileAtomically in one call.
    TMemoryStream bytes;
    SaveToStream(bytes);
    WriteFileAtomically(FileName, bytes.Memory(), bytes.Bytes().size());
}

// ---- TStringList ----

void TStringList::checkIndex(int Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

void TStringList::Changing() {
    // Per-change events fire only outside an update; inside one, SetUpdateState gives a single
    // pair around the batch.
    if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
    // Fired directly: the update count is already past zero at this point.
    if (Updating) {
        if (OnChanging) OnChanging(this);
    } else {
        if (OnChange) OnChange(this);
    }
}

WideString TStringList::Get(int Index) const {
    checkIndex(Index);
    return FList[Index].FString;
}

void TStringList::Put(int Index, const WideString& S) {
    // A sorted list keeps its order by refusing direct replacement.
    if (FSorted) Error(SSortedListError, 0);
    checkIndex(Index);
    Changing();
    FList[Index].FString = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const {
    checkIndex(Index);
    return FList[Index].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject) {
    checkIndex(Index);
    Changing();
    FList[Index].FObject = AObject;
    Changed();
}

void TStringList::insertItem(int Index, const WideString& S, TObject* AObject) {
    Changing();
    // Shared by InsertObject and AddObject and does no checks; its callers check the index and the
    // sorted state.
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Insert(int Index, const WideString& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const WideString& S, TObject* AObject) {
    if (FSorted) Error(SSortedListError, 0);
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    insertItem(Index, S, AObject);
}

int TStringList::AddObject(const WideString& S, TObject* AObject) {
    int index = GetCount();
    // On a sorted list Find gives the place to insert; on an unsorted list index stays at the
    // count and the string is appended, duplicates included.
    if (FSorted && Find(S, index)) {
        if (FDuplicates == dupIgnore) return index;
        // Any other duplicate setting inserts before the existing equal strings, since Find gives
        // the first of them.
        if (FDuplicates == dupError) Error(SDuplicateString, 0);
    }
    insertItem(index, S, AObject);
    return index;
}

void TStringList::Delete(int Index) {
    checkIndex(Index);
    Changing();
    FList.erase(FList.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (FList.empty()) return;
    Changing();
    FList.clear();
    FList.shrink_to_fit();
    Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
    checkIndex(Index1);
    checkIndex(Index2);
    Changing();
    std::swap(FList[Index1], FList[Index2]);
    Changed();
}

int TStringList::IndexOf(std::u16string_view S) const {
    // A sorted list is searched by bisection, which depends on it really being in CompareStrings
    // order.
    if (!FSorted) return TStrings::IndexOf(S);
    int index = 0;
    return Find(S, index) ? index : -1;
}

// Binary search for the lowest index whose string compares equal, or where S would go: in b, d, f,
// d gives 1 and true, e gives 2 and false, a gives 0.
bool TStringList::Find(std::u16string_view S, int& Index) const {
    int lo = 0;
    int hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareStrings(FList[mid].FString, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            // The search goes on to the left after a match, so the first of several equal strings
            // is found.
            if (c == 0) found = true;
        }
    }
    Index = lo;
    return found;
}

void TStringList::Sort() {
    // Ordered by CompareStrings, so case counts only when CaseSensitive is set.
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->FList[a].FString, list->FList[b].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    if (FList.size() < 2 || !Compare) return;
    // One Changing and one Changed for the whole sort.
    Changing();
    // Sort positions while the items stay put, so Compare sees the list as it was.
    std::vector<int> order(FList.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    mergeSort(order, [&](int a, int b) { return Compare(this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FList.size());
    // Items are moved into the new order, not copied.
    for (int i : order) sorted.push_back(std::move(FList[i]));
    FList = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Sorted before the flag is set; turning sorting off keeps the present order.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    // The order depends on the comparison, so a sorted list is sorted again.
    if (FSorted) Sort();
}

void TStringList::SetCapacity(int NewCapacity) {
    // Only reserves; unlike TList it never trims.
    if (NewCapacity < GetCount()) Error(SListCapacityError, NewCapacity);
    FList.reserve(static_cast<size_t>(NewCapacity));
}

int TStringList::CompareStrings(std::u16string_view S1, std::u16string_view S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// ---- TComponent ----

bool IsValidIdent(std::u16string_view Ident) {
    // An ASCII letter or underscore comes first, then digits are allowed too: _a1 passes, while 1a
    // and names with spaces or non-ASCII letters fail.
    if (Ident.empty()) return false;
    auto isAlpha = [](WideChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    };
    if (!isAlpha(Ident[0])) return false;
    return std::all_of(Ident.begin() + 1, Ident.end(),
                       [&](WideChar c) { return isAlpha(c) || (c >= u'0' && c <= u'9'); });
}

TComponent::TComponent(TComponent* AOwner) {
    // The owner takes the object into its unique_ptr list and frees it later.
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Marks this object and everything it owns as destroying before any of them goes.
    Destroying();
    // Tell everyone who asked; each link is cut on both sides first.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        std::erase(other->FFreeNotifies, this);
        other->Notification(this, opRemove);
    }
    // Owned components go before this one leaves its owner.
    DestroyComponents();
    if (FOwner) {
        // Ownership is being given up by the object itself: take the pointer out
        // without letting the owner's unique_ptr free it a second time.
        FOwner->RemoveComponent(this);
    }
}

TComponent* TComponent::GetComponents(int Index) const {
    if (Index < 0 || Index >= GetComponentCount()) throw EListError(Format(SListIndexError, {Index}));
    return FComponents[Index].get();
}

int TComponent::GetComponentIndex() const {
    // An unowned component has no index; otherwise a linear search of the owner's list gives it.
    if (!FOwner) return -1;
    for (int i = 0; i < FOwner->GetComponentCount(); ++i) {
        if (FOwner->FComponents[i].get() == this) return i;
    }
    return -1;
}

TComponent* TComponent::FindComponent(std::u16string_view AName) const {
    // Names compare ignoring case; an empty name finds nothing, since unnamed components all share
    // it.
    if (AName.empty()) return nullptr;
    for (const auto& c : FComponents) {
        if (SameText(c->FName, AName)) return c.get();
    }
    return nullptr;
}

void TComponent::validateRename(const TComponent* AComponent, std::u16string_view CurName,
                                std::u16string_view NewName) const {
    // Raises only for a non-empty new name that differs from the old one beyond case and that
    // another component of this owner already has; renaming Btn to BTN passes.
    if (AComponent && !NewName.empty() && !SameText(CurName, NewName) && AComponent->FOwner == this &&
        FindComponent(NewName)) {
        throw EComponentError(Format(u"A component named %s already exists", {NewName}));
    }
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // Inserting into the present owner does nothing.
    if (!AComponent || AComponent->FOwner == this) return;
    // A name clash would leave two equal names in one owner.
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName)) {
        throw EComponentError(Format(u"A component named %s already exists", {AComponent->FName}));
    }
    std::unique_ptr<TComponent> held;
    // An owned component is taken from its old owner, which hears opRemove; an unowned one is
    // adopted from its raw pointer.
    if (AComponent->FOwner) {
        held = AComponent->FOwner->takeOut(AComponent);
    } else {
        held.reset(AComponent);
    }
    FComponents.push_back(std::move(held));
    AComponent->FOwner = this;
    if (FComponentState & csDesigning) AComponent->SetDesigning(true);
    // Told to this owner and, through Notification, to its other components.
    Notification(AComponent, opInsert);
}

std::unique_ptr<TComponent> TComponent::takeOut(TComponent* AComponent) {
    // Notified before the component leaves the list; answers nullptr when the component was not in
    // this list.
    Notification(AComponent, opRemove);
    auto it = std::find_if(FComponents.begin(), FComponents.end(),
                           [&](const auto& c) { return c.get() == AComponent; });
    if (it == FComponents.end()) return nullptr;
    std::unique_ptr<TComponent> held = std::move(*it);
    FComponents.erase(it);
    AComponent->FOwner = nullptr;
    return held;
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    // The caller owns the component from here on.
    (void)takeOut(AComponent).release();
}

void TComponent::DestroyComponents() {
    // Freed from the last owned component back to the first.
    while (!FComponents.empty()) {
        std::unique_ptr<TComponent> last = std::move(FComponents.back());
        FComponents.pop_back();
        // Cleared before the destructor runs, so the component does not try to take itself out of
        // this list again.
        last->FOwner = nullptr;
        // One that promised free notifications leaves through the owner's
        // notification, so its siblings hear of it.
        if (last->FComponentState & csFreeNotification) Notification(last.get(), opRemove);
        last.reset();
    }
}

void TComponent::Destroying() {
    // Repeated calls stop here, so each component is marked once.
    if (FComponentState & csDestroying) return;
    FComponentState |= csDestroying;
    for (const auto& c : FComponents) c->Destroying();
}

void TComponent::SetName(const WideString& NewName) {
    if (FName == NewName) return;
    // An empty name is allowed and leaves the component unnamed.
    if (!NewName.empty() && !IsValidIdent(NewName)) {
        throw EComponentError(Format(u"'%s' is not a valid component name", {NewName}));
    }
    // The owner checks for a clash before the name changes, so a refused rename keeps the old
    // name.
    if (FOwner) FOwner->validateRename(this, FName, NewName);
    FName = NewName;
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    if (Value) {
        FComponentState |= csDesigning;
    } else {
        FComponentState &= ~static_cast<TComponentState>(csDesigning);
    }
    if (SetChildren) {
        for (const auto& c : FComponents) c->SetDesigning(Value);
    }
}

void TComponent::BeginLoading() {
    // Sets both flags on this component and every owned one; Loaded clears them on this component
    // only.
    FComponentState |= csLoading | csReading;
    for (const auto& c : FComponents) c->BeginLoading();
}

void TComponent::Loaded() { FComponentState &= ~static_cast<TComponentState>(csLoading | csReading); }

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Components of one owner hear of each other through that owner.
    if (!FOwner || AComponent->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(AComponent);
            AComponent->FreeNotification(this);
        }
    }
    FComponentState |= csFreeNotification;
}

void TComponent::removeNotifyLink(TComponent* AComponent) {
    // Cut on both sides, so neither later tells the other of its destruction.
    std::erase(FFreeNotifies, AComponent);
    std::erase(AComponent->FFreeNotifies, this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent) removeNotifyLink(AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component going away takes its notification links with it.
    if (Operation == opRemove && AComponent) removeNotifyLink(AComponent);
    // Passed on from the last owned component down; the list may shrink meanwhile.
    for (int i = GetComponentCount() - 1; i >= 0; --i) {
        // A notified component may destroy or remove owned components, so the index is checked
        // against the current count.
        if (i >= GetComponentCount()) continue;
        TComponent* c = FComponents[i].get();
        // The subject is not told about itself.
        if (c != AComponent) c->Notification(AComponent, Operation);
    }
}

}  // namespace kiv
