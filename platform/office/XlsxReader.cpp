// The .xlsx reader.  A package is a zip of XML parts tied together by
// relationship parts; this file reads them in dependency order:
//
//   workbook.xml + its rels  -> sheet names and the parts they live in
//   theme, styles             -> one interned TXlStyle per cell format (xf)
//   sharedStrings             -> the string table
//   each worksheet            -> sizes, cells, formulas, merges; then through
//                                the sheet's rels its comments and drawing
//                                (pictures and the media they embed)
//
// Every part is streamed from the zip into expat in chunks, so no size that
// the package claims is ever allocated up front; the total of what is
// inflated is capped, and so is what the XML expands into (TBudget: the
// records kept and the bytes of text and pictures, a shared string counted
// for every cell that uses it).  Indexes read from the file (string, style,
// row, column) are checked before use.  Texts are decoded of the _xHHHH_
// escapes the format writes for characters XML cannot carry.
#include "platform/office/XlsxReader.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv::office {

namespace {

// 1024ull << 20 is 1,073,741,824 inflated bytes. Stream adds every chunk of every part of one
// package to the same total, so the cap holds for the whole load and not for each part.
constexpr std::uint64_t kMaxInflated = 1024ull << 20;  // all parts together
// 64u << 20 is 67,108,864 bytes. ReadMedia checks it before each chunk is appended, so one picture
// never holds more than that.
constexpr std::size_t kMaxMedia = 64u << 20;           // one picture

// Every refusal in this reader ends here as an EReadError with the reason after a fixed prefix;
// being [[noreturn]], a call can stand where a value or return would otherwise be needed.
[[noreturn]] void Bad(const char* what) {
    throw EReadError(WideString(u"Not a readable workbook: ").append(Utf8ToUtf16(what)));
}

// What one load has kept so far, against the workbook's limits.
class TBudget {
public:
    // One count for the whole load, across all parts and sheets. The pre-increment makes the
    // record that would pass kMaxWorkbookRecords throw before anything is kept for it.
    void Record() {
        if (++FRecords > kMaxWorkbookRecords) Bad("it holds too many cells");
    }
    // Compares against what is left instead of adding first, so FBytes + bytes cannot wrap and
    // FBytes never exceeds kMaxWorkbookContentBytes. Example: with a limit of 100 and 90 used, a
    // request of 11 is refused and one of 10 is taken.
    void Bytes(std::size_t bytes) {
        if (bytes > kMaxWorkbookContentBytes - FBytes) Bad("its texts are too large");
        FBytes += bytes;
    }
    // Charges two bytes per UTF-16 unit, the size of a char16_t; a 5-unit text costs 10 bytes.
    void Text(std::size_t units) { Bytes(2 * units); }
    // Appends to a text being read.  Its UTF-8 bytes are refused once they
    // pass half of what is left: as UTF-16 it would take at least as much
    // (two bytes for one byte of ASCII, for three of most other characters)
    // were it not cut short, and no longer text is held while reading.
    void Append(std::string& text, const char* s, int len) {
        const auto n = static_cast<std::size_t>(len);
        // Append itself charges nothing: the handlers charge a finished text through Text or Bytes
        // where they keep it. Example: with 1000 bytes left, a text being read may grow to 500
        // UTF-8 bytes.
        if (text.size() + n > (kMaxWorkbookContentBytes - FBytes) / 2) Bad("its texts are too large");
        text.append(s, n);
    }

private:
    std::size_t FRecords = 0;
    std::size_t FBytes = 0;
};

// A text as a cell holds it.  The format writes a character XML cannot
// carry (a carriage return, other control characters) as _xHHHH_, with H a
// hexadecimal digit, and the underscore of a literal text of that form as
// _x005F_.
WideString DecodeText(const std::string& utf8) {
    // The whole text is converted first; when it holds no "_x" at all, it comes back as converted,
    // without a second copy.
    WideString text = Utf8ToUtf16(utf8);
    std::size_t i = text.find(u"_x");
    if (i == WideString::npos) return text;
    // Maps one UTF-16 unit to its value 0 to 15, or -1 when it is not a hexadecimal digit.
    auto hex = [](char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
    };
    // The output starts with everything before the first "_x", so the scan below begins at that
    // point.
    WideString out(text, 0, i);
    while (i < text.size()) {
        // An escape takes seven units: '_', 'x', four digits, '_'. The test i + 6 < size makes
        // sure the closing underscore exists. Example: "_x000D_" becomes the single unit 0x000D
        // and i moves on by 7.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            // The loop stops at the first non-hexadecimal digit, which leaves code at -1 and the
            // seven units copied as text.
            for (std::size_t k = i + 2; k < i + 6 && code >= 0; ++k)
                code = hex(text[k]) < 0 ? -1 : code * 16 + hex(text[k]);
            if (code >= 0) {
                out.push_back(static_cast<char16_t>(code));
                i += 7;
                continue;
            }
        }
        // An underscore that does not open a full escape is copied and the scan goes on at the
        // next unit, so "_x12_" stays literal.
        out.push_back(text[i++]);
    }
    return out;
}

// ---- The zip package ----

class TPackage {
public:
    // The package owns the minizip handle from here until the destructor; copying is deleted so
    // the handle is closed exactly once.
    explicit TPackage(const std::string& path) {
        FZip = unzOpen64(path.c_str());
        if (!FZip) Bad("the file is not a zip package");
    }
    ~TPackage() {
        if (FZip) unzClose(FZip);
    }
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    bool Has(const std::string& name) { return unzLocateFile(FZip, name.c_str(), 2) == UNZ_OK; }

    // Streams a part's bytes to `sink`; false when the part is missing.
    bool Stream(const std::string& name, const std::function<void(const char*, std::size_t)>& sink) {
        // Case-sensitivity mode 2 makes minizip match the name without regard to case. Locating
        // the entry also makes it the current file, which unzOpenCurrentFile then opens.
        if (unzLocateFile(FZip, name.c_str(), 2) != UNZ_OK) return false;
        if (unzOpenCurrentFile(FZip) != UNZ_OK) Bad("a part cannot be opened");
        // Each 64 KiB chunk is handed to the sink as soon as it is inflated, so no whole part is
        // held in memory here.
        char buffer[65536];
        for (;;) {
            // unzReadCurrentFile returns the bytes read, 0 at the end of the entry, or a negative
            // error code.
            const int n = unzReadCurrentFile(FZip, buffer, sizeof buffer);
            if (n < 0) {
                unzCloseCurrentFile(FZip);
                Bad("a part is damaged");
            }
            if (n == 0) break;
            FInflated += static_cast<std::uint64_t>(n);
            if (FInflated > kMaxInflated) {
                unzCloseCurrentFile(FZip);
                Bad("the package inflates beyond the limit");
            }
            // The sink may throw (a budget refusal, an XML error); the current entry is closed
            // before the exception leaves, as on the other exits.
            try {
                sink(buffer, static_cast<std::size_t>(n));
            } catch (...) {
                unzCloseCurrentFile(FZip);
                throw;
            }
        }
        // Closing an entry that was read to its end is where minizip reports a CRC mismatch.
        if (unzCloseCurrentFile(FZip) != UNZ_OK) Bad("a part fails its checksum");
        return true;
    }

    // A missing part leaves the vector empty, since Stream's result is not used here. The size is
    // checked before each insert.
    std::vector<std::uint8_t> ReadMedia(const std::string& name) {
        std::vector<std::uint8_t> data;
        Stream(name, [&](const char* p, std::size_t n) {
            if (data.size() + n > kMaxMedia) Bad("a picture is too large");
            data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(p),
                        reinterpret_cast<const std::uint8_t*>(p) + n);
        });
        return data;
    }

private:
    unzFile FZip = nullptr;
    std::uint64_t FInflated = 0;
};

// ---- XML parsing ----

// Element names and attribute names without their namespace prefix.
std::string_view LocalName(const char* name) {
    // Keeps what follows the last colon: "x:row" gives "row", and a name without a colon is
    // returned whole. The view points into expat's string, so it is valid only during the
    // callback.
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// The base of every part handler here. Parse drives Start, End and Text with prefixes already
// stripped; End and Text do nothing unless overridden.
class TXmlHandler {
public:
    virtual ~TXmlHandler() = default;
    virtual void Start(std::string_view name, const char** attrs) = 0;
    virtual void End(std::string_view name) { (void)name; }
    virtual void Text(const char* s, int len) {
        (void)s;
        (void)len;
    }
};

// expat's attribute array alternates name and value and ends with a null entry. The first
// attribute whose local name matches wins, so "r:id" matches "id". Returns null when none matches.
const char* Attr(const char** attrs, std::string_view name) {
    for (int i = 0; attrs[i]; i += 2)
        if (LocalName(attrs[i]) == name) return attrs[i + 1];
    return nullptr;
}

// Handlers raise from inside expat's callbacks; with C++ exceptions through
// a C library being undefined, the callbacks below catch, stop the parser
// and park the exception instead.  TSafeHandler wraps a handler that way.
class TSafeHandler : public TXmlHandler {
public:
    // Only a reference is held: the inner handler must outlive the parse, as it does in Parse.
    TSafeHandler(TXmlHandler& inner) : FInner(inner) {}
    void Start(std::string_view name, const char** attrs) override {
        Guard([&] { FInner.Start(name, attrs); });
    }
    void End(std::string_view name) override {
        Guard([&] { FInner.End(name); });
    }
    void Text(const char* s, int len) override {
        Guard([&] { FInner.Text(s, len); });
    }
    void SetParser(XML_Parser p) { FParser = p; }
    // The first exception a handler threw; Parse rethrows it once XML_Parse returns.
    std::exception_ptr Failure;

private:
    template <typename F>
    void Guard(F f) {
        // After a failure, any callbacks expat still delivers are dropped, so only the first
        // exception survives.
        if (Failure) return;
        try {
            f();
        } catch (...) {
            Failure = std::current_exception();
            // Stopping with resumable false makes the running XML_Parse return an error; Parse
            // looks at Failure first, so the handler's exception is what reaches the caller.
            if (FParser) XML_StopParser(FParser, XML_FALSE);
        }
    }
    TXmlHandler& FInner;
    XML_Parser FParser = nullptr;
};

// One expat parser per part, fed chunk by chunk as the part inflates. `required` decides whether a
// missing part is an error or simply yields nothing.
void Parse(TPackage& package, const std::string& name, TXmlHandler& handler, bool required) {
    // Passing "UTF-8" makes expat use that encoding whatever the part's XML declaration says.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) throw EOutOfMemory("Out of memory");
    // The guard frees the parser on every exit, including the exceptions rethrown or raised by
    // `feed`.
    struct Guard {
        XML_Parser P;
        ~Guard() { XML_ParserFree(P); }
    } guard{parser};
    // `safe` lives on this stack frame; expat's user data points to it for exactly the duration of
    // the parse.
    TSafeHandler safe(handler);
    safe.SetParser(parser);
    XML_SetUserData(parser, &safe);
    // The callbacks are captureless lambdas, so they convert to the plain function pointers expat
    // takes and reach the handler only through user data.
    XML_SetElementHandler(
        parser,
        [](void* user, const XML_Char* n, const XML_Char** a) {
            static_cast<TSafeHandler*>(user)->Start(LocalName(n), a);
        },
        [](void* user, const XML_Char* n) { static_cast<TSafeHandler*>(user)->End(LocalName(n)); });
    XML_SetCharacterDataHandler(parser, [](void* user, const XML_Char* s, int len) {
        static_cast<TSafeHandler*>(user)->Text(s, len);
    });
    auto feed = [&](const char* p, int n, int last) {
        const XML_Status status = XML_Parse(parser, p, n, last);
        // Failure is checked before the status, so a handler's own exception wins over the error
        // status that stopping the parser causes.
        if (safe.Failure) std::rethrow_exception(safe.Failure);
        if (status == XML_STATUS_ERROR) Bad("a part is not well-formed XML");
    };
    const bool found =
        package.Stream(name, [&](const char* p, std::size_t n) { feed(p, static_cast<int>(n), 0); });
    if (!found) {
        if (required) Bad("a required part is missing");
        return;
    }
    // The final call marks the end of input, so expat reports a document left unclosed; it comes
    // only after the whole part has streamed.
    feed("", 0, 1);
}

// ---- Small readers ----

bool ParseDouble(std::string_view s, double& out) {
    while (!s.empty() && (s.front() == ' ')) s.remove_prefix(1);
    // Leading spaces and one '+' are removed because from_chars accepts neither. The whole text
    // must be consumed and the value finite. Examples: " +1.5" gives 1.5; "1.5x" and "1e400" give
    // false.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// A null pointer, non-numeric text or an out-of-range value gives `fallback`. Only the leading
// digits are read, so "12x" gives 12.
long ParseLong(const char* s, long fallback) {
    if (!s) return fallback;
    long v = 0;
    const std::string_view t(s);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() ? v : fallback;
}

// An attribute that is present is true only for exactly "1" or "true"; "0", "false" and "TRUE" are
// all false.
bool ParseBool(const char* s, bool fallback) {
    if (!s) return fallback;
    return std::strcmp(s, "1") == 0 || std::strcmp(s, "true") == 0;
}

// "B3" in the file (no $): false when malformed or off the sheet.
bool ParseRef(const char* s, int& row, int& col) { return s && ParseCellAddress(Utf8ToUtf16(s), row, col); }

// A path inside the package, from a relationship target seen from `base`
// (the folder of the part that holds the relationship, ending in "/").
std::string ResolveTarget(const std::string& base, const std::string& target) {
    // A leading '/' makes the target start at the package root. Example: base "xl/worksheets/" and
    // target "../drawings/d1.xml" give "xl/drawings/d1.xml".
    std::string path = target.size() && target[0] == '/' ? target.substr(1) : base + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop runs while `start <= size`, so the segment after the last slash is taken too; an
    // empty one is skipped.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // ".." at the root is dropped instead of failing, so the result never climbs above the
        // package root.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// Example: "xl/workbook.xml" gives "xl/", and "" gives "", which is the root for the package's own
// relationships.
std::string FolderOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "" gives "_rels/.rels", the
// package's root relationships that MainWorkbookPart reads.
std::string RelsOf(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

struct TRel {
    std::string Type;  // the last segment of the type URI ("worksheet", "styles"...)
    std::string Target;
};

// Collects the internal relationships of one part by Id. Each target is resolved against the
// folder of that part, so lookups get paths inside the package.
class TRelsHandler : public TXmlHandler {
public:
    TRelsHandler(std::string base, TBudget& budget) : FBase(std::move(base)), FBudget(budget) {}
    void Start(std::string_view name, const char** a) override {
        if (name != "Relationship") return;
        const char* id = Attr(a, "Id");
        const char* type = Attr(a, "Type");
        const char* target = Attr(a, "Target");
        const char* mode = Attr(a, "TargetMode");
        // Entries without Id, Type or Target are skipped, and so are External ones, whose target
        // is not a part of the package.
        if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) return;
        std::string t(type);
        const std::size_t slash = t.rfind('/');
        FBudget.Record();
        // A repeated Id replaces the earlier entry, yet each entry read is charged a record.
        Rels[id] = TRel{slash == std::string::npos ? t : t.substr(slash + 1), ResolveTarget(FBase, target)};
    }
    std::unordered_map<std::string, TRel> Rels;

private:
    std::string FBase;
    TBudget& FBudget;
};

// A part without a relationship part yields an empty map, since the part is parsed as optional.
std::unordered_map<std::string, TRel> ReadRels(TPackage& package, const std::string& part, TBudget& budget) {
    TRelsHandler h(FolderOf(part), budget);
    Parse(package, RelsOf(part), h, false);
    return std::move(h.Rels);
}

// ---- Colours ----

// The default palette of indexed colours.
constexpr std::uint32_t kIndexed[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  //
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  //
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  //
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  //
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Tint moves the colour's lightness towards black (negative) or white.
std::uint32_t ApplyTint(std::uint32_t rgb, double tint) {
    // A zero or non-finite tint leaves the colour as it is; any other tint is clamped to [-1, 1].
    if (tint == 0 || !std::isfinite(tint)) return rgb;
    tint = std::clamp(tint, -1.0, 1.0);
    // The conversion to hue, saturation and lightness, each in [0, 1]; grey leaves h and s at 0.
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    const double d = mx - mn;
    if (d > 0) {
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    // A negative tint scales lightness down: l 0.5 with tint -0.25 gives 0.375. A positive one
    // moves it towards 1: l 0.5 with tint 0.5 gives 0.75.
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    // Turns one hue angle back into a channel value; t is first wrapped into [0, 1].
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // With saturation 0, every channel is the new lightness.
    double nr = l, ng = l, nb = l;
    if (s > 0) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        nr = hue(p, q, h + 1.0 / 3);
        ng = hue(p, q, h);
        nb = hue(p, q, h - 1.0 / 3);
    }
    // Clamps to [0, 1] and rounds to a byte. Example: white with tint -0.5 has l = 0.5, so 127.5
    // rounds to 128 and the result is 0x808080.
    auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return (byte(nr) << 16) | (byte(ng) << 8) | byte(nb);
}

struct TColors {
    // These defaults stand wherever no theme part, or no entry for a slot, is read. The twelve
    // slots follow the slot names in TThemeHandler.
    std::uint32_t Theme[12] = {0x000000, 0xFFFFFF, 0x1F497D, 0xEEECE1, 0x4F81BD, 0xC0504D,
                               0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
    std::uint32_t Indexed[64];
    // Each load copies the constant palette, so an indexedColors list in a styles part changes
    // only this copy.
    TColors() { std::copy(std::begin(kIndexed), std::end(kIndexed), Indexed); }

    // The ARGB of a colour element's attributes, or `fallback` (auto, none).
    std::uint32_t Resolve(const char** a, std::uint32_t fallback) const {
        // The first attribute present decides: rgb, then theme, then indexed. A malformed rgb
        // therefore gives `fallback` without theme or indexed being looked at.
        std::uint32_t rgb = 0;
        bool have = false;
        if (const char* v = Attr(a, "rgb")) {
            const std::string_view s(v);
            std::uint32_t x = 0;
            // Parsed as hex, the top byte is dropped and the colour returned opaque. Example:
            // "FF336699" gives 0xFF336699 when there is no tint.
            const auto r = std::from_chars(s.data(), s.data() + s.size(), x, 16);
            if (r.ec == std::errc() && r.ptr == s.data() + s.size()) {
                rgb = x & 0xFFFFFF;
                have = true;
            }
        } else if (const char* v = Attr(a, "theme")) {
            long t = ParseLong(v, -1);
            // The file's theme numbers swap the first two pairs of the scheme.
            if (t >= 0 && t < 12) {
                // Example: theme="1" reads Theme[0] and theme="2" reads Theme[3]; numbers 4 to 11
                // read their own slot.
                static constexpr int kSwap[4] = {1, 0, 3, 2};
                rgb = Theme[t < 4 ? kSwap[t] : t];
                have = true;
            }
        } else if (const char* v = Attr(a, "indexed")) {
            const long i = ParseLong(v, -1);
            if (i >= 0 && i < 64) {
                rgb = Indexed[i];
                have = true;
            } else if (i == 64) {  // system foreground
                rgb = 0x000000;
                have = true;
            } else if (i == 65) {  // system background
                rgb = 0xFFFFFF;
                have = true;
            }
        }
        if (!have) return fallback;
        double tint = 0;
        // Every resolved colour leaves with alpha 0xFF, whatever the tint.
        if (const char* v = Attr(a, "tint")) ParseDouble(v, tint);
        return 0xFF000000u | ApplyTint(rgb, tint);
    }
};

// Tracks whether it is inside clrScheme and which of the twelve slots is open; an srgbClr or
// sysClr element inside a slot sets that slot's colour.
class TThemeHandler : public TXmlHandler {
public:
    explicit TThemeHandler(TColors& colors) : FColors(colors) {}
    void Start(std::string_view name, const char** a) override {
        static constexpr std::string_view kSlots[12] = {"dk1",     "lt1",     "dk2",     "lt2",
                                                        "accent1", "accent2", "accent3", "accent4",
                                                        "accent5", "accent6", "hlink",   "folHlink"};
        if (name == "clrScheme") {
            FInScheme = true;
            return;
        }
        if (!FInScheme) return;
        // A slot stays chosen until its own closing tag, so a colour element nested at any depth
        // inside it lands there.
        for (int i = 0; i < 12; ++i)
            if (name == kSlots[i]) FSlot = i;
        if (FSlot < 0) return;
        // An srgbClr gives its val, a sysClr its lastClr attribute; other colour forms leave the
        // slot's default.
        const char* v = name == "srgbClr" ? Attr(a, "val") : name == "sysClr" ? Attr(a, "lastClr") : nullptr;
        if (v) {
            std::uint32_t x = 0;
            const std::string_view s(v);
            const auto r = std::from_chars(s.data(), s.data() + s.size(), x, 16);
            // Only the low 24 bits are kept.
            if (r.ec == std::errc()) FColors.Theme[FSlot] = x & 0xFFFFFF;
        }
    }
    // The slot is cleared on its own closing tag, so colour elements between two slots are not
    // taken for either.
    void End(std::string_view name) override {
        if (name == "clrScheme") FInScheme = false;
        if (FInScheme && FSlot >= 0) {
            static constexpr std::string_view kSlots[12] = {"dk1",     "lt1",     "dk2",     "lt2",
                                                            "accent1", "accent2", "accent3", "accent4",
                                                            "accent5", "accent6", "hlink",   "folHlink"};
            if (name == kSlots[FSlot]) FSlot = -1;
        }
    }

private:
    TColors& FColors;
    bool FInScheme = false;
    int FSlot = -1;
};

// ---- Styles ----

WideString BuiltinNumberFormat(long id) {
    // Used only when the styles part declares no numFmt with this id; ids not listed here give
    // "General".
    switch (id) {
        case 0:
            return u"General";
        case 1:
            return u"0";
        case 2:
            return u"0.00";
        case 3:
            return u"#,##0";
        case 4:
            return u"#,##0.00";
        case 9:
            return u"0%";
        case 10:
            return u"0.00%";
        case 11:
            return u"0.00E+00";
        case 12:
            return u"# ?/?";
        case 13:
            return u"# ?\?/?\?";
        case 14:
            return u"mm-dd-yy";
        case 15:
            return u"d-mmm-yy";
        case 16:
            return u"d-mmm";
        case 17:
            return u"mmm-yy";
        case 18:
            return u"h:mm AM/PM";
        case 19:
            return u"h:mm:ss AM/PM";
        case 20:
            return u"h:mm";
        case 21:
            return u"h:mm:ss";
        case 22:
            return u"m/d/yy h:mm";
        case 37:
            return u"#,##0 ;(#,##0)";
        case 38:
            return u"#,##0 ;[Red](#,##0)";
        case 39:
            return u"#,##0.00;(#,##0.00)";
        case 40:
            return u"#,##0.00;[Red](#,##0.00)";
        case 45:
            return u"mm:ss";
        case 46:
            return u"[h]:mm:ss";
        case 47:
            return u"mmss.0";
        case 48:
            return u"##0.0E+0";
        case 49:
            return u"@";
        default:
            return u"General";
    }
}

// Matching is exact and case-sensitive; an absent or unknown name gives None.
TXlBorderStyle BorderFromName(const char* s) {
    if (!s) return TXlBorderStyle::None;
    static const std::pair<const char*, TXlBorderStyle> kNames[] = {
        {"thin", TXlBorderStyle::Thin},
        {"medium", TXlBorderStyle::Medium},
        {"thick", TXlBorderStyle::Thick},
        {"dashed", TXlBorderStyle::Dashed},
        {"mediumDashed", TXlBorderStyle::MediumDashed},
        {"dotted", TXlBorderStyle::Dotted},
        {"dashDot", TXlBorderStyle::DashDot},
        {"mediumDashDot", TXlBorderStyle::MediumDashDot},
        {"dashDotDot", TXlBorderStyle::DashDotDot},
        {"mediumDashDotDot", TXlBorderStyle::MediumDashDotDot},
        {"hair", TXlBorderStyle::Hair},
        {"double", TXlBorderStyle::Double},
        {"slantDashDot", TXlBorderStyle::SlantDashDot},
    };
    for (const auto& [name, style] : kNames)
        if (std::strcmp(s, name) == 0) return style;
    return TXlBorderStyle::None;
}

// The defaults stand for any property the font element leaves out.
struct TFontRec {
    WideString Name = u"Calibri";
    double Size = 11;
    std::uint32_t Color = kBlack;
    bool Bold = false, Italic = false, Strike = false;
    TXlUnderline Underline = TXlUnderline::None;
};

// Has becomes true only through a solid pattern's fgColor; any other fill keeps Has false.
struct TFillRec {
    bool Has = false;
    std::uint32_t Color = kWhite;
};

// A state machine keyed by FSection, the list element being read. Fonts, fills, borders and xfs
// are kept in file order, so their positions are the ids that an xf's attributes name; Intern
// joins them into styles.
class TStylesHandler : public TXmlHandler {
public:
    TStylesHandler(TColors& colors, TBudget& budget) : FColors(colors), FBudget(budget) {}

    void Start(std::string_view name, const char** a) override {
        // Every entry is charged, including those in cellStyleXfs and dxfs, which no branch below
        // keeps.
        if (name == "numFmt" || name == "font" || name == "fill" || name == "border" || name == "xf")
            FBudget.Record();
        if (name == "numFmt") {
            const char* code = Attr(a, "formatCode");
            if (code) {
                WideString text = Utf8ToUtf16(code);
                FBudget.Text(text.size());
                // A missing or non-numeric numFmtId is filed under -1; a repeated id replaces the
                // earlier code.
                NumFmts[ParseLong(Attr(a, "numFmtId"), -1)] = std::move(text);
            }
        } else if (name == "fonts" || name == "fills" || name == "borders" || name == "cellXfs" ||
                   name == "cellStyleXfs" || name == "dxfs" || name == "indexedColors") {
            // FSection is set when a list opens and cleared when it closes, so a font, fill or xf
            // inside dxfs or cellStyleXfs reaches none of the branches below.
            FSection = std::string(name);
        } else if (name == "rgbColor" && FSection == "indexedColors") {
            // Palette entries are replaced in order and entries past 64 are ignored. Only colours
            // resolved after this point see the new entries.
            if (FIndexed < 64) FColors.Indexed[FIndexed++] = FColors.Resolve(a, kBlack) & 0xFFFFFF;
        } else if (FSection == "fonts") {
            FontStart(name, a);
        } else if (FSection == "fills") {
            // Each fill element adds a record without colour; a fill whose pattern is not solid
            // stays that way.
            if (name == "fill") Fills.emplace_back();
            if (name == "patternFill" && !Fills.empty()) {
                const char* p = Attr(a, "patternType");
                // FSolid is cleared at the pattern's end, so a later fgColor outside a solid
                // pattern sets nothing.
                FSolid = p && std::strcmp(p, "solid") == 0;
            }
            if (name == "fgColor" && FSolid && !Fills.empty()) {
                Fills.back().Color = FColors.Resolve(a, kBlack);
                Fills.back().Has = true;
            }
        } else if (FSection == "borders") {
            if (name == "border") Borders.emplace_back();
            if (Borders.empty()) return;
            // "start" and "end" are filed as left and right.
            static constexpr std::pair<std::string_view, int> kSides[] = {
                {"left", xsLeft},   {"start", xsLeft}, {"top", xsTop},
                {"right", xsRight}, {"end", xsRight},  {"bottom", xsBottom}};
            for (const auto& [side, index] : kSides) {
                if (name == side) {
                    // The open side is remembered so that its nested color element lands on it;
                    // FSide returns to -1 at the side's end.
                    FSide = index;
                    Borders.back()[index].Style = BorderFromName(Attr(a, "style"));
                }
            }
            if (name == "color" && FSide >= 0) Borders.back()[FSide].Color = FColors.Resolve(a, kBlack);
        } else if (FSection == "cellXfs") {
            if (name == "xf") {
                // Missing ids default to 0. They are kept as parsed, negative or huge, and only
                // range-checked in Intern.
                Xfs.emplace_back();
                TXf& x = Xfs.back();
                x.NumFmt = ParseLong(Attr(a, "numFmtId"), 0);
                x.Font = ParseLong(Attr(a, "fontId"), 0);
                x.Fill = ParseLong(Attr(a, "fillId"), 0);
                x.Border = ParseLong(Attr(a, "borderId"), 0);
            } else if (name == "alignment" && !Xfs.empty()) {
                TXf& x = Xfs.back();
                if (const char* h = Attr(a, "horizontal")) {
                    static const std::pair<const char*, TXlHAlign> kH[] = {
                        {"left", TXlHAlign::Left},
                        {"center", TXlHAlign::Center},
                        {"right", TXlHAlign::Right},
                        {"fill", TXlHAlign::Fill},
                        {"justify", TXlHAlign::Justify},
                        {"centerContinuous", TXlHAlign::CenterContinuous},
                        {"distributed", TXlHAlign::Distributed}};
                    // An unknown alignment name keeps the TXf defaults, General and Bottom.
                    for (const auto& [n, v] : kH)
                        if (std::strcmp(h, n) == 0) x.HAlign = v;
                }
                if (const char* v = Attr(a, "vertical")) {
                    static const std::pair<const char*, TXlVAlign> kV[] = {
                        {"top", TXlVAlign::Top},
                        {"center", TXlVAlign::Center},
                        {"bottom", TXlVAlign::Bottom},
                        {"justify", TXlVAlign::Justify},
                        {"distributed", TXlVAlign::Distributed}};
                    for (const auto& [n, al] : kV)
                        if (std::strcmp(v, n) == 0) x.VAlign = al;
                }
                x.Wrap = ParseBool(Attr(a, "wrapText"), false);
                x.Shrink = ParseBool(Attr(a, "shrinkToFit"), false);
            }
        }
    }

    void End(std::string_view name) override {
        if (name == FSection) FSection.clear();
        if (name == "left" || name == "right" || name == "top" || name == "bottom" || name == "start" ||
            name == "end")
            FSide = -1;
        if (name == "patternFill") FSolid = false;
    }

    // Every cell format as an interned style.
    std::vector<std::uint32_t> Intern(TXlStyleTable& table) const {
        // Builds one style per xf in file order and stores the id table.Intern returns, so a
        // cell's s attribute indexes the result directly.
        std::vector<std::uint32_t> ids;
        ids.reserve(Xfs.size());
        for (const TXf& x : Xfs) {
            TXlStyle s;
            auto fmt = NumFmts.find(x.NumFmt);
            s.NumberFormat = fmt != NumFmts.end() ? fmt->second : BuiltinNumberFormat(x.NumFmt);
            // A font, fill or border id outside the lists leaves that part of the style as
            // TXlStyle constructs it, instead of failing.
            if (x.Font >= 0 && static_cast<std::size_t>(x.Font) < Fonts.size()) {
                const TFontRec& f = Fonts[static_cast<std::size_t>(x.Font)];
                s.FontName = f.Name;
                s.FontSize = f.Size;
                s.FontColor = f.Color;
                s.Bold = f.Bold;
                s.Italic = f.Italic;
                s.Strike = f.Strike;
                s.Underline = f.Underline;
            }
            if (x.Fill >= 0 && static_cast<std::size_t>(x.Fill) < Fills.size()) {
                s.HasFill = Fills[static_cast<std::size_t>(x.Fill)].Has;
                if (s.HasFill) s.FillColor = Fills[static_cast<std::size_t>(x.Fill)].Color;
            }
            if (x.Border >= 0 && static_cast<std::size_t>(x.Border) < Borders.size())
                for (int i = 0; i < 4; ++i) {
                    s.Borders[i] = Borders[static_cast<std::size_t>(x.Border)][i];
                    // A side without a line always carries kBlack, whatever colour the file gave
                    // it.
                    if (s.Borders[i].Style == TXlBorderStyle::None) s.Borders[i].Color = kBlack;
                }
            s.HAlign = x.HAlign;
            s.VAlign = x.VAlign;
            s.Wrap = x.Wrap;
            s.Shrink = x.Shrink;
            ids.push_back(table.Intern(s));
        }
        return ids;
    }

    std::unordered_map<long, WideString> NumFmts;
    std::vector<TFontRec> Fonts;
    std::vector<TFillRec> Fills;
    std::vector<std::array<TXlBorder, 4>> Borders;

private:
    struct TXf {
        long NumFmt = 0, Font = 0, Fill = 0, Border = 0;
        TXlHAlign HAlign = TXlHAlign::General;
        TXlVAlign VAlign = TXlVAlign::Bottom;
        bool Wrap = false, Shrink = false;
    };

    // b, i and strike without val mean on, and val="0" turns them off. A u without val means
    // single, and an unknown val means none.
    void FontStart(std::string_view name, const char** a) {
        if (name == "font") {
            Fonts.emplace_back();
            return;
        }
        if (Fonts.empty()) return;
        TFontRec& f = Fonts.back();
        const char* val = Attr(a, "val");
        if (name == "b")
            f.Bold = ParseBool(val, true);
        else if (name == "i")
            f.Italic = ParseBool(val, true);
        else if (name == "strike")
            f.Strike = ParseBool(val, true);
        else if (name == "u") {
            const std::string_view u = val ? val : "single";
            f.Underline = u == "single"             ? TXlUnderline::Single
                          : u == "double"           ? TXlUnderline::Double
                          : u == "singleAccounting" ? TXlUnderline::SingleAccounting
                          : u == "doubleAccounting" ? TXlUnderline::DoubleAccounting
                                                    : TXlUnderline::None;
        } else if (name == "sz") {
            double sz = 0;
            // A size is taken only in (0, 409]; anything else keeps the record's earlier size.
            if (val && ParseDouble(val, sz) && sz > 0 && sz <= 409) f.Size = sz;
        } else if (name == "name") {
            if (val) {
                f.Name = Utf8ToUtf16(val);
                FBudget.Text(f.Name.size());
            }
        } else if (name == "color") {
            f.Color = FColors.Resolve(a, kBlack);
        }
    }

    TColors& FColors;
    TBudget& FBudget;
    std::string FSection;
    int FIndexed = 0;
    int FSide = -1;
    bool FSolid = false;

public:
    std::vector<TXf> Xfs;
};

// ---- Shared strings ----

class TStringsHandler : public TXmlHandler {
public:
    // Each si becomes one string, in order, so its position is the index a cell of type "s" names.
    // The text of every t inside an si is joined, which covers rich-text runs.
    explicit TStringsHandler(TBudget& budget) : FBudget(budget) {}
    void Start(std::string_view name, const char**) override {
        if (name == "si") {
            FIn = true;
            FText.clear();
        } else if (name == "rPh") {
            FPhonetic = true;  // reading aids are not part of the text
        } else if (name == "t") {
            // A t outside an si, or inside a phonetic run, is not captured.
            FInT = FIn && !FPhonetic;
        }
    }
    void End(std::string_view name) override {
        if (name == "si") {
            // Each entry is charged once here for the table; a cell that uses it pays again in
            // FinishCell.
            FBudget.Record();
            WideString text = DecodeText(FText);
            FBudget.Text(text.size());
            Strings.push_back(std::move(text));
            FIn = false;
        } else if (name == "rPh") {
            FPhonetic = false;
        } else if (name == "t") {
            FInT = false;
        }
    }
    void Text(const char* s, int len) override {
        if (FInT) FBudget.Append(FText, s, len);
    }
    std::vector<WideString> Strings;

private:
    TBudget& FBudget;
    bool FIn = false, FInT = false, FPhonetic = false;
    std::string FText;
};

// ---- Formula references ----

// A formula split once into the references that move when it is copied to
// another cell and the text around them, so that a formula shared by many
// cells is read once and only written for each.  Strings and quoted names
// stay as they are, and so does a function name or a sheet prefix.
class TShiftableFormula {
public:
    // A single pass: quoted spans are skipped whole, and each run of identifier characters is
    // tried as a cell address. Example: "SUM(A1:$B$2)+Sheet2!C3" records A1, $B$2 and C3; "SUM"
    // and "Sheet2" are followed by '(' or '!'.
    explicit TShiftableFormula(std::u16string_view f) : FText(f) {
        auto isIdent = [](char16_t c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                   c == u'_' || c == u'.' || c == u'$' || c > 0x7F;
        };
        std::size_t i = 0;
        while (i < f.size()) {
            const char16_t c = f[i];
            if (c == u'"' || c == u'\'') {
                // A string or a quoted sheet name; a doubled quote stays inside.
                std::size_t j = i + 1;
                while (j < f.size()) {
                    if (f[j] == c) {
                        if (j + 1 < f.size() && f[j + 1] == c) {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                // An unterminated quote runs to the end, so the rest of the formula is left as
                // text.
                i = std::min(j + 1, f.size());
                continue;
            }
            if (!isIdent(c)) {
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < f.size() && isIdent(f[i])) ++i;
            const std::u16string_view word = f.substr(start, i - start);
            int row = 0, col = 0;
            // A word followed by '(' or '!' is a function or sheet name even when it reads like an
            // address: "LOG10(" is not a reference.
            const bool call = i < f.size() && (f[i] == u'(' || f[i] == u'!');
            if (call || !ParseCellAddress(word, row, col)) continue;
            // A leading '$' makes the column absolute and a later '$' the row. Examples: "$A1" is
            // column-absolute only, "A$1" row-absolute only.
            FRefs.push_back(TRef{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(word.size()),
                                 row, col, word[0] == u'$', word.find(u'$', 1) != std::u16string_view::npos});
        }
    }

    std::size_t Size() const { return FText.size(); }
    // What the split takes beside the text.
    std::size_t ExtraBytes() const { return FRefs.size() * sizeof(TRef); }

    // The formula copied `rows` down and `cols` right; a relative reference
    // moved off the sheet becomes "#REF!".  Measured first, then written in
    // place: a long formula is written for many cells.
    WideString Shifted(int rows, int cols) const {
        // Absolute parts stay put. Example: A1 moved 2 rows down and 1 column right becomes B3,
        // and $A1 becomes $A3.
        auto moved = [&](const TRef& r, long& row, long& col) {
            col = r.ColAbs ? r.Col : static_cast<long>(r.Col) + cols;
            row = r.RowAbs ? r.Row : static_cast<long>(r.Row) + rows;
            return col >= 1 && col <= kMaxCols && row >= 1 && row <= kMaxRows;
        };
        // Column letters: 1 to 26 take one, up to 702 (ZZ) take two, beyond that three. Both
        // counts only size the output.
        auto letters = [](long col) -> std::size_t { return col > 702 ? 3 : col > 26 ? 2 : 1; };
        auto digits = [](long row) {
            std::size_t n = 1;
            for (; row >= 10; row /= 10) ++n;
            return n;
        };
        std::size_t size = FText.size();
        for (const TRef& r : FRefs) {
            long row = 0, col = 0;
            const std::size_t written =
                moved(r, row, col) ? letters(col) + digits(row) + r.ColAbs + r.RowAbs : 5;  // or "#REF!"
            size = size - r.Length + written;
        }
        // The exact size is known, so the output is allocated once and filled through a pointer.
        WideString out(size, u'\0');
        char16_t* to = out.data();
        std::size_t at = 0;
        for (const TRef& r : FRefs) {
            to = std::copy(FText.data() + at, FText.data() + r.Start, to);
            at = r.Start + r.Length;
            long row = 0, col = 0;
            if (!moved(r, row, col)) {
                to = std::copy_n(u"#REF!", 5, to);
                continue;
            }
            char16_t digits[8];
            std::size_t n = 0;
            // Letters in bijective base 26, lowest first, then written reversed. Example: column
            // 28 yields 'B', then 'A', giving "AB".
            for (long c = col; c > 0; c = (c - 1) / 26)
                digits[n++] = static_cast<char16_t>(u'A' + (c - 1) % 26);
            if (r.ColAbs) *to++ = u'$';
            while (n > 0) *to++ = digits[--n];
            // After the letters n is back to 0, so the same buffer takes the row's digits, also
            // lowest first.
            for (long v = row; v > 0; v /= 10) digits[n++] = static_cast<char16_t>(u'0' + v % 10);
            if (r.RowAbs) *to++ = u'$';
            while (n > 0) *to++ = digits[--n];
        }
        std::copy(FText.data() + at, FText.data() + FText.size(), to);
        return out;
    }

private:
    struct TRef {
        std::uint32_t Start, Length;
        int Row, Col;
        bool ColAbs, RowAbs;
    };
    WideString FText;
    std::vector<TRef> FRefs;
};

// ---- Worksheets ----

// Cells and comment texts by address (TXlSheet::Key), as the parts list them.
using TKeyedCell = std::pair<std::uint64_t, TXlCell>;
using TKeyedText = std::pair<std::uint64_t, WideString>;

// Files what came out of the sheet's order: cells the part listed after a
// later address (`late`, filed in place of what is there), and comments
// (on the cell at their address, else on a cell of their own).  A part may
// list them in any order; added one by one, each would move the rest of its
// row.  Where an address comes twice, the later wins.
void FileLateCells(TXlSheet& sheet, std::vector<TKeyedCell> late, std::vector<TKeyedText> comments) {
    // Sorting by key alone, stable_sort keeps file order among equal keys, so of two entries for
    // one address the later one comes last.
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!late.empty()) {
        std::stable_sort(late.begin(), late.end(), byKey);
        sheet.PlaceCells(std::move(late));
    }
    std::stable_sort(comments.begin(), comments.end(), byKey);
    std::vector<TKeyedCell> commentCells;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        // Of several comments at one address only the last is filed.
        if (i + 1 < comments.size() && comments[i + 1].first == comments[i].first) continue;
        const std::uint64_t key = comments[i].first;
        // Late cells are already placed, so a comment finds them too; a comment without a cell
        // gets a new cell holding only the comment, and these new cells come in key order.
        TXlCell* cell = sheet.FindMutable(TXlSheet::KeyRow(key), TXlSheet::KeyCol(key));
        if (!cell) cell = &commentCells.emplace_back(key, TXlCell()).second;
        cell->Comment = std::move(comments[i].second);
        cell->HasComment = true;
    }
    if (!commentCells.empty()) sheet.PlaceCells(std::move(commentCells));
}

// Streams one worksheet. Each c start resets the per-cell state; v, f and t route their text
// through FCapture; each c end calls FinishCell. Merges are collected and handed to the sheet when
// the worksheet element closes.
class TSheetHandler : public TXmlHandler {
public:
    TSheetHandler(TXlSheet& sheet, const std::vector<WideString>& strings,
                  const std::vector<std::uint32_t>& styles, TBudget& budget)
        : FSheet(sheet), FStrings(strings), FStyles(styles), FBudget(budget) {}

    void Start(std::string_view name, const char** a) override {
        // A default height is taken only in [0, 409]; rows that are hidden without an ht use it.
        if (name == "sheetFormatPr") {
            double h = 0;
            if (const char* v = Attr(a, "defaultRowHeight"); v && ParseDouble(v, h) && h >= 0 && h <= 409)
                FDefaultHeight = h;
        } else if (name == "col") {
            const long lo = ParseLong(Attr(a, "min"), 0), hi = ParseLong(Attr(a, "max"), 0);
            // Example: min 5 and max 3 is ignored. A max beyond kMaxCols is cut to it, while a min
            // beyond kMaxCols drops the entry.
            if (lo < 1 || hi < lo || lo > kMaxCols) return;
            TXlColumn c;
            double w = 0;
            if (const char* v = Attr(a, "width"); v && ParseDouble(v, w) && w >= 0 && w <= 255)
                c.Width = ColumnWidthFromFile(w);
            c.Hidden = ParseBool(Attr(a, "hidden"), false);
            // A col with neither a width attribute nor hidden changes nothing and is not stored.
            if (!Attr(a, "width") && !c.Hidden) return;
            FBudget.Record();
            FSheet.Columns.Set(static_cast<int>(lo), static_cast<int>(std::min<long>(hi, kMaxCols)), c);
        } else if (name == "row") {
            // A row without r takes the number after the previous one. A row off the sheet fails
            // the load instead of being skipped.
            const long r = ParseLong(Attr(a, "r"), FRow + 1);
            if (r < 1 || r > kMaxRows) Bad("a row lies off the sheet");
            FRow = static_cast<int>(r);
            // FCol is reset so that cells without addresses count from column 1 in each row.
            FCol = 0;
            double h = 0;
            const char* ht = Attr(a, "ht");
            const bool hidden = ParseBool(Attr(a, "hidden"), false);
            if ((ht && ParseDouble(ht, h) && h >= 0 && h <= 409) || hidden) {
                TXlRow row;
                // A hidden row without ht gets the sheet's default height.
                row.Height = ht ? h : FDefaultHeight;
                row.Hidden = hidden;
                FBudget.Record();
                FSheet.Rows[FRow] = row;
            }
        } else if (name == "c") {
            int row = 0, col = 0;
            if (const char* r = Attr(a, "r")) {
                if (!ParseRef(r, row, col)) Bad("a cell address is malformed");
            } else {
                // A cell without r follows the previous cell in its row; before any row element it
                // lands in row 1.
                row = std::max(FRow, 1);
                col = FCol + 1;
                if (col > kMaxCols) Bad("a cell lies off the sheet");
            }
            FRow = row;
            FCol = col;
            // No t attribute means a number.
            FCellType = Attr(a, "t") ? Attr(a, "t") : "n";
            FStyle = 0;
            if (const char* s = Attr(a, "s")) {
                const long id = ParseLong(s, -1);
                // The style table always has at least entry 0, so s="0" is accepted even when the
                // package has no styles part.
                if (id < 0 || static_cast<std::size_t>(id) >= FStyles.size())
                    Bad("a cell names a missing style");
                FStyle = FStyles[static_cast<std::size_t>(id)];
            }
            FValue.clear();
            FFormula.clear();
            FHasValue = false;
            FHasFormula = false;
            FShared = -1;
            FSharedMaster = false;
        } else if (name == "v") {
            // FCapture selects the buffer that Text appends to; End clears it.
            FCapture = &FValue;
            FHasValue = true;
        } else if (name == "f") {
            FHasFormula = true;
            FCapture = &FFormula;
            const char* t = Attr(a, "t");
            if (t && std::strcmp(t, "shared") == 0) {
                // Cells sharing a formula carry the same si. The one with a ref attribute holds
                // the text, and the others are rebuilt from it in FinishCell.
                FShared = ParseLong(Attr(a, "si"), -1);
                FSharedMaster = Attr(a, "ref") != nullptr;
            }
        } else if (name == "t" && FCellType == "inlineStr") {
            FCapture = &FValue;
            FHasValue = true;
        } else if (name == "rPh") {
            FPhonetic = true;
        } else if (name == "mergeCell") {
            TXlRange m;
            if (const char* ref = Attr(a, "ref"); ref && ParseRangeAddress(Utf8ToUtf16(ref), m)) {
                FBudget.Record();
                FMerges.push_back(m);
            }
        }
    }

    void End(std::string_view name) override {
        // Closing any capturing element stops the capture.
        if (name == "v" || name == "f" || name == "t") FCapture = nullptr;
        if (name == "rPh") FPhonetic = false;
        if (name == "c") FinishCell();
        // The merges collected over the whole part are set once, when the worksheet closes.
        if (name == "worksheet") FSheet.SetMerges(FMerges);
    }

    void Text(const char* s, int len) override {
        if (FCapture && !FPhonetic) FBudget.Append(*FCapture, s, len);
    }

    // Column widths in the file include the cell padding; the model keeps
    // Excel's character units (at 7 px a character and 5 px padding).
    static double ColumnWidthFromFile(double w) {
        // Example: width 8.43 gives 59 px and (59 - 5) / 7 = 7.71; width 1 gives 7 px, under 12,
        // so 7 / 12 = 0.58.
        const double px = std::round(w * 7);
        const double n = px < 12 ? px / 12 : (px - 5) / 7;
        return std::round(n * 100) / 100;
    }

private:
    void FinishCell() {
        TXlCell cell;
        cell.StyleId = FStyle;
        if (FHasFormula) {
            if (FShared >= 0) {
                // The master is filed under its si with its own address; insert_or_assign lets a
                // later master with the same si replace it.
                if (FSharedMaster && !FFormula.empty()) {
                    WideString master = Utf8ToUtf16(FFormula);
                    TShiftableFormula split(master);
                    FBudget.Record();
                    FBudget.Text(split.Size());
                    FBudget.Bytes(split.ExtraBytes());
                    // The split keeps its own copy of the text, so `master` can still be moved
                    // into the cell.
                    FSharedFormulas.insert_or_assign(FShared, TShared{std::move(split), FRow, FCol});
                    cell.Formula = Paid(std::move(master));
                } else if (auto it = FSharedFormulas.find(FShared); it != FSharedFormulas.end()) {
                    // Paid for before it is made: a long formula shared by
                    // many cells is refused without writing it for each.
                    const TShiftableFormula& master = it->second.Formula;
                    FBudget.Text(master.Size());
                    // Example: a master at B2 holding "A1+1" and a cell at B5 give a shift of 3
                    // rows and 0 columns, so "A4+1".
                    WideString shifted = master.Shifted(FRow - it->second.Row, FCol - it->second.Col);
                    // The master's size was charged first; only growth beyond it is charged here.
                    // A cell whose si has no master keeps no formula.
                    if (shifted.size() > master.Size()) FBudget.Text(shifted.size() - master.Size());
                    cell.Formula = std::move(shifted);
                }
            } else {
                cell.Formula = Paid(Utf8ToUtf16(FFormula));
            }
        }
        // A formula's empty cached result is no result.
        if (FHasValue && !(FHasFormula && FValue.empty())) {
            if (FCellType == "s") {
                // The index must name an entry of the string table, or the load fails.
                const long i = ParseLong(FValue.c_str(), -1);
                if (i < 0 || static_cast<std::size_t>(i) >= FStrings.size())
                    Bad("a cell names a missing string");
                cell.Kind = TXlValueKind::Text;
                // A shared string is charged again for every cell that uses it.
                cell.Text = Paid(FStrings[static_cast<std::size_t>(i)]);
            } else if (FCellType == "str" || FCellType == "inlineStr") {
                cell.Kind = TXlValueKind::Text;
                // "str" and "inlineStr" texts are decoded of escapes; "d" and "e" texts are kept
                // as written.
                cell.Text = Paid(DecodeText(FValue));
            } else if (FCellType == "d") {
                cell.Kind = TXlValueKind::Text;
                cell.Text = Paid(Utf8ToUtf16(FValue));
            } else if (FCellType == "b") {
                cell.Kind = TXlValueKind::Boolean;
                // Anything other than "1" or "true" counts as false.
                cell.Number = FValue == "1" || FValue == "true" ? 1 : 0;
            } else if (FCellType == "e") {
                cell.Kind = TXlValueKind::Error;
                cell.Text = Paid(Utf8ToUtf16(FValue));
            } else {
                double v = 0;
                // Type "n" and any unknown type land here; an unparsable number fails the load.
                if (!ParseDouble(FValue, v)) Bad("a number is malformed");
                cell.Kind = TXlValueKind::Number;
                cell.Number = v;
            }
        }
        // A blank cell is neither charged nor stored.
        if (cell.IsBlank()) return;
        FBudget.Record();
        const std::uint64_t key = TXlSheet::Key(FRow, FCol);
        // A key above every key filed so far goes straight in with At. Any other key, including a
        // repeated address, waits in Late for FileLateCells.
        if (key > FLastKey) {
            FSheet.At(FRow, FCol) = std::move(cell);
            FLastKey = key;
        } else {
            Late.emplace_back(key, std::move(cell));
        }
    }

public:
    // The cells listed after a later address, for FileLateCells.
    std::vector<TKeyedCell> Late;

private:
    // A text that goes into a cell, paid for.
    WideString Paid(WideString text) {
        // Charges two bytes per unit before the text is handed on.
        FBudget.Text(text.size());
        return text;
    }

    struct TShared {
        TShiftableFormula Formula;
        int Row, Col;
    };

    TXlSheet& FSheet;
    const std::vector<WideString>& FStrings;
    const std::vector<std::uint32_t>& FStyles;
    TBudget& FBudget;
    std::uint64_t FLastKey = 0;  // of the last cell filed at once
    double FDefaultHeight = kDefaultRowHeight;
    int FRow = 0, FCol = 0;
    std::string FCellType;
    std::uint32_t FStyle = 0;
    std::string FValue, FFormula;
    std::string* FCapture = nullptr;
    bool FHasValue = false, FHasFormula = false, FSharedMaster = false, FPhonetic = false;
    long FShared = -1;
    std::unordered_map<long, TShared> FSharedFormulas;
    std::vector<TXlRange> FMerges;
};

// A sheet's comments, in the part's order, for FileLateCells.
class TCommentsHandler : public TXmlHandler {
public:
    TCommentsHandler(std::vector<TKeyedText>& comments, TBudget& budget)
        : FComments(comments), FBudget(budget) {}
    // A comment with a missing or malformed ref is read but dropped at its end. The text of all
    // its t runs is joined, except phonetic runs.
    void Start(std::string_view name, const char** a) override {
        if (name == "comment") {
            FValid = ParseRef(Attr(a, "ref"), FRow, FCol);
            // The text restarts with each comment, so nothing carries over from one to the next.
            FText.clear();
        } else if (name == "t") {
            FInT = true;
        } else if (name == "rPh") {
            FPhonetic = true;
        }
    }
    void End(std::string_view name) override {
        if (name == "t") FInT = false;
        if (name == "rPh") FPhonetic = false;
        if (name == "comment" && FValid) {
            WideString text = DecodeText(FText);
            FBudget.Record();
            FBudget.Text(text.size());
            FComments.emplace_back(TXlSheet::Key(FRow, FCol), std::move(text));
        }
    }
    void Text(const char* s, int len) override {
        if (FInT && !FPhonetic) FBudget.Append(FText, s, len);
    }

private:
    std::vector<TKeyedText>& FComments;
    TBudget& FBudget;
    bool FValid = false, FInT = false, FPhonetic = false;
    int FRow = 0, FCol = 0;
    std::string FText;
};

// Pictures anchored in a drawing: the top-left cell, the offset, the media.
class TDrawingHandler : public TXmlHandler {
public:
    explicit TDrawingHandler(TBudget& budget) : FBudget(budget) {}
    struct TAnchor {
        int Row = 0, Col = 0;
        long long RowOff = 0, ColOff = 0;
        std::string Embed;
    };
    // Only the from marker of an anchor is read, so an anchor without one keeps row, column and
    // offsets at 0.
    void Start(std::string_view name, const char** a) override {
        if (name == "oneCellAnchor" || name == "twoCellAnchor" || name == "absoluteAnchor") {
            FInAnchor = true;
            FAnchor = TAnchor();
        } else if (name == "from" && FInAnchor) {
            FInFrom = true;
        } else if (FInFrom && (name == "col" || name == "row" || name == "colOff" || name == "rowOff")) {
            // One of col, row, colOff or rowOff inside from starts capturing its digits into
            // FText.
            FField = std::string(name);
            FText.clear();
        } else if (name == "blip" && FInAnchor) {
            // If an anchor holds several blips, the last embed wins.
            if (const char* e = Attr(a, "embed")) FAnchor.Embed = e;
        }
    }
    void End(std::string_view name) override {
        if (name == "from") FInFrom = false;
        if (!FField.empty() && name == FField) {
            // strtoll gives 0 for text without digits. Clamping keeps the zero-based row and
            // column on the sheet; offsets are kept as read.
            const long long v = std::strtoll(FText.c_str(), nullptr, 10);
            if (FField == "col") FAnchor.Col = static_cast<int>(std::clamp<long long>(v, 0, kMaxCols - 1));
            if (FField == "row") FAnchor.Row = static_cast<int>(std::clamp<long long>(v, 0, kMaxRows - 1));
            if (FField == "colOff") FAnchor.ColOff = v;
            if (FField == "rowOff") FAnchor.RowOff = v;
            FField.clear();
        }
        if ((name == "oneCellAnchor" || name == "twoCellAnchor" || name == "absoluteAnchor") && FInAnchor) {
            // Anchors without an embedded picture are not kept.
            if (!FAnchor.Embed.empty()) {
                FBudget.Record();
                Anchors.push_back(FAnchor);
            }
            FInAnchor = false;
        }
    }
    void Text(const char* s, int len) override {
        if (!FField.empty()) FBudget.Append(FText, s, len);
    }
    std::vector<TAnchor> Anchors;

private:
    TBudget& FBudget;
    bool FInAnchor = false, FInFrom = false;
    std::string FField, FText;
    TAnchor FAnchor;
};

bool IsSupportedPicture(const std::vector<std::uint8_t>& d) {
    // Compares the leading bytes with four fixed signatures; data shorter than a signature fails
    // that test.
    auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
    };
    return starts({0x89, 'P', 'N', 'G'}) || starts({0xFF, 0xD8, 0xFF}) || starts({'B', 'M'}) ||
           starts({'G', 'I', 'F', '8'});
}

// ---- The workbook part ----

class TWorkbookHandler : public TXmlHandler {
public:
    struct TSheetRef {
        WideString Name;
        std::string RelId;
    };
    // Sheets are kept in workbook order with their name and relationship id; the local-name match
    // lets the prefixed id attribute count.
    void Start(std::string_view name, const char** a) override {
        if (name == "sheet") {
            const char* n = Attr(a, "name");
            const char* id = Attr(a, "id");
            if (!n || !id) return;
            if (Sheets.size() == kMaxWorkbookSheets) Bad("it holds too many sheets");
            Sheets.push_back(TSheetRef{Utf8ToUtf16(n), id});
        } else if (name == "workbookPr") {
            Date1904 = ParseBool(Attr(a, "date1904"), false);
        } else if (name == "workbookView") {
            // activeTab is kept as read and clamped only once the sheets are loaded.
            ActiveTab = ParseLong(Attr(a, "activeTab"), 0);
        }
    }
    std::vector<TSheetRef> Sheets;
    bool Date1904 = false;
    long ActiveTab = 0;
};

std::string MainWorkbookPart(TPackage& package, TBudget& budget) {
    // RelsOf("") names the package's root relationships. When no officeDocument entry exists, the
    // default workbook path is used.
    const auto rels = ReadRels(package, "", budget);
    for (const auto& [id, rel] : rels)
        if (rel.Type == "officeDocument") return rel.Target;
    return "xl/workbook.xml";
}

// The sheet's comments (into `comments`) and pictures.
void ReadSheetExtras(TPackage& package, const std::string& sheetPart, TXlSheet& sheet, TBudget& budget,
                     std::vector<TKeyedText>& comments) {
    // A missing comments or drawing part is skipped, since both are parsed as optional.
    const auto rels = ReadRels(package, sheetPart, budget);
    for (const auto& [id, rel] : rels) {
        if (rel.Type == "comments") {
            TCommentsHandler h(comments, budget);
            Parse(package, rel.Target, h, false);
        } else if (rel.Type == "drawing") {
            TDrawingHandler h(budget);
            Parse(package, rel.Target, h, false);
            const auto drawingRels = ReadRels(package, rel.Target, budget);
            for (const auto& anchor : h.Anchors) {
                auto media = drawingRels.find(anchor.Embed);
                if (media == drawingRels.end()) continue;
                TXlPicture p;
                // The anchor's zero-based cell becomes the one-based row and column.
                p.Row = anchor.Row + 1;
                p.Col = anchor.Col + 1;
                // Offsets are in EMUs: 9525 to a pixel at 96 dpi.
                p.OffsetX = static_cast<int>(std::clamp<long long>(anchor.ColOff / 9525, 0, 100000));
                p.OffsetY = static_cast<int>(std::clamp<long long>(anchor.RowOff / 9525, 0, 100000));
                // The media is read and charged for every anchor that has a target, and kept only
                // when its leading bytes match a known signature, so an unsupported picture still
                // costs its bytes.
                p.Data = package.ReadMedia(media->second.Target);
                budget.Bytes(p.Data.size());
                if (IsSupportedPicture(p.Data)) sheet.Pictures.push_back(std::move(p));
            }
        }
    }
}

}  // namespace

// Compares the first four bytes with a fixed signature; fewer than four bytes never match.
bool IsLegacyWorkbookSignature(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && data[0] == 0xD0 && data[1] == 0xCF && data[2] == 0x11 && data[3] == 0xE0;
}

// Loads in dependency order into a separate workbook that is moved into `book` only at the end, so
// any failure leaves `book` as it was.
void LoadWorkbookXlsx(const WideString& fileName, TXlWorkbook& book) {
    const std::string path = Utf16ToUtf8(fileName);
    {
        // The zeroed head and the count `n` cover files shorter than four bytes.
        std::uint8_t head[4] = {};
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) throw EFOpenError(WideString(u"Cannot open file \"").append(fileName).append(u"\"."));
        const std::size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        if (IsLegacyWorkbookSignature(head, n)) Bad("a legacy binary workbook");
        if (n < 4 || head[0] != 'P' || head[1] != 'K') Bad("the file is not a zip package");
    }
    TPackage package(path);
    TBudget budget;
    auto result = std::make_unique<TXlWorkbook>();
    result->Sheets.clear();

    const std::string workbookPart = MainWorkbookPart(package, budget);
    TWorkbookHandler wb;
    Parse(package, workbookPart, wb, true);
    const auto rels = ReadRels(package, workbookPart, budget);

    TColors colors;
    // Starting with entry 0 lets a cell's s="0" resolve even without a styles part.
    std::vector<std::uint32_t> styles{0};
    std::vector<WideString> strings;
    // The theme is read in a pass of its own before styles, because styles resolve theme colours
    // and the map's iteration order does not put theme first.
    for (const auto& [id, rel] : rels) {
        if (rel.Type == "theme") {
            TThemeHandler h(colors);
            Parse(package, rel.Target, h, false);
        }
    }
    for (const auto& [id, rel] : rels) {
        if (rel.Type == "styles") {
            TStylesHandler h(colors, budget);
            Parse(package, rel.Target, h, false);
            styles = h.Intern(result->Styles);
            if (styles.empty()) styles.push_back(0);
        } else if (rel.Type == "sharedStrings") {
            TStringsHandler h(budget);
            Parse(package, rel.Target, h, false);
            strings = std::move(h.Strings);
        }
    }
    for (const auto& ref : wb.Sheets) {
        auto rel = rels.find(ref.RelId);
        if (rel == rels.end() || rel->second.Type != "worksheet") continue;  // chart sheets and the like
        // An invalid name, or one already used by an earlier sheet, fails the whole load.
        if (!IsValidSheetName(ref.Name) || result->FindSheet(ref.Name) >= 0) Bad("a sheet name is invalid");
        auto sheet = std::make_unique<TXlSheet>(ref.Name);
        TSheetHandler h(*sheet, strings, styles, budget);
        Parse(package, rel->second.Target, h, true);
        std::vector<TKeyedText> comments;
        ReadSheetExtras(package, rel->second.Target, *sheet, budget, comments);
        // Late cells and comments are filed only after the sheet part and its extras have been
        // read, so each is placed once against the full sheet.
        FileLateCells(*sheet, std::move(h.Late), std::move(comments));
        result->Sheets.push_back(std::move(sheet));
    }
    if (result->Sheets.empty()) Bad("the workbook has no worksheet");
    result->Date1904 = wb.Date1904;
    // At least one sheet is present here. Example: activeTab 5 with 2 sheets kept gives 1; a
    // negative value gives 0.
    result->ActiveSheet = static_cast<int>(std::clamp<long>(wb.ActiveTab, 0, result->SheetCount() - 1));
    book = std::move(*result);
}

// ---- Formula references ----

WideString ShiftFormulaReferences(std::u16string_view f, int rows, int cols) {
    // Splits and shifts in one call. Example: "A1*$B$1" one row down gives "A2*$B$1".
    return TShiftableFormula(f).Shifted(rows, cols);
}

}  // namespace kiv::office
