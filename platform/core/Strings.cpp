// Text encodings (UTF-8, GBK through iconv), case mapping over a compact table
// of the Unicode simple case mappings, comparisons and the 1-based string
// editing helpers of the framework.
#include "platform/core/Strings.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace kiv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Appends cp as one to four UTF-8 bytes, chosen by its size. Callers pass values up to 0x10FFFF
// with no surrogates, so the four-byte branch never sees more than 21 bits. For example, 0x20AC
// takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Appends cp as one UTF-16 unit, or as a surrogate pair above the BMP. For example, 0x1F600 minus
// 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void appendUtf16(WideString& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

}  // namespace

// ---- UTF-8 ----

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // One output byte per input unit is the lower bound; the string grows past it for non-ASCII
    // text.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate. For
        // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the low
        // half.
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            } else {
                // A high surrogate with no low half after it becomes U+FFFD. The next unit is not
                // consumed, so it is decoded on its own.
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            // A low surrogate with no high surrogate before it is also replaced, one U+FFFD per
            // stray unit.
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Decodes UTF-8 into UTF-16 and never fails. Each malformed sequence becomes U+FFFD, so the output
// can be longer or shorter than the input in code units.
WideString Utf8ToUtf16(std::string_view text) {
    WideString out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t extra;
        // The lead byte gives the number of continuation bytes and the payload bits it carries.
        // Stray continuation bytes (80 to BF) and F8 to FF fall to the else branch and become one
        // U+FFFD each.
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        bool ok = true;
        // Each continuation byte must match 10xxxxxx and adds 6 bits. For example, E2 82 AC gives
        // 0x2, then 0x82, then 0x20AC.
        for (; j <= extra; ++j) {
            if (i + j >= text.size()) {
                ok = false;
                break;
            }
            unsigned char cb = static_cast<unsigned char>(text[i + j]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cb & 0x3F);
        }
        // kMin holds the smallest value each length may encode, which rejects overlong forms: C0
        // 80 decodes to 0, below 0x80, and gives U+FFFD. Values above 0x10FFFF and surrogate
        // values are also rejected.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            appendUtf16(out, kReplacement);
            // A complete but invalid sequence is skipped whole. A truncated one skips only the
            // lead and the continuation bytes already accepted (j), so the byte that broke the
            // sequence is decoded again as a new start. For example, E2 41 gives U+FFFD then 'A'.
            i += ok ? extra + 1 : j;
            continue;
        }
        appendUtf16(out, cp);
        i += extra + 1;
    }
    return out;
}

// ---- GBK through iconv ----

namespace {

// Native byte order lets iconv read and write char16_t memory directly, with no byte-order mark
// and no swapping.
constexpr const char* kUtf16Native = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
// CP936 rather than plain GBK: it holds the code page's single-byte 0x80 (euro sign).
constexpr const char* kAnsiCharset = "CP936";

// An iconv descriptor is not safe to share between threads, so each thread
// opens its own pair on first use and closes them when it ends.
class IconvHandle {
public:
    // iconv_open answers (iconv_t)-1 on failure. The handle keeps that value, Valid reports it,
    // and the destructor skips closing it.
    IconvHandle(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (Valid()) iconv_close(FHandle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() {
        // Get is called before each conversion and again after each skipped character, so no shift
        // or partial state left by an earlier call carries into the next.
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return FHandle;
    }

private:
    iconv_t FHandle;
};

IconvHandle& wideToAnsiHandle() {
    // Constructed on the first call in each thread. Later calls in that thread reuse the same
    // descriptor.
    thread_local IconvHandle handle(kAnsiCharset, kUtf16Native);
    return handle;
}

IconvHandle& ansiToWideHandle() {
    thread_local IconvHandle handle(kUtf16Native, kAnsiCharset);
    return handle;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Converts UTF-16 to the GBK code page. Each character that cannot be converted becomes one '?',
// so the result is never an error.
AnsiString WideToAnsi(std::u16string_view text) {
    AnsiString out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size() && text[i] < 0x80) out += static_cast<char>(text[i++]);
    // Pure ASCII returns here without touching iconv.
    if (i == text.size()) return out;

    IconvHandle& handle = wideToAnsiHandle();
    // When the converter cannot be opened, the ASCII units are still copied and every other unit
    // becomes '?'.
    if (!handle.Valid()) {
        for (; i < text.size(); ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
        return out;
    }
    iconv_t cd = handle.Get();
    // The output goes through a fixed 1024-byte buffer. A long input therefore takes several iconv
    // calls, each resumed from i.
    char buffer[1024];
    while (i < text.size()) {
        // iconv's interface is not const-correct; it only reads the input.
        char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data() + i));
        // iconv counts in bytes, so the remaining units are doubled here and halved again when i
        // is recomputed.
        size_t inLeft = (text.size() - i) * sizeof(char16_t);
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // errno is saved at once, because out.append can allocate and change it.
        int err = errno;
        out.append(buffer, outPtr);
        // i is rebuilt from the bytes iconv left unread. For example, 10 units with 6 bytes unread
        // gives i = 10 - 3 = 7.
        i = text.size() - inLeft / sizeof(char16_t);
        // Success, or all input consumed, needs no repair. The loop condition then ends the loop.
        if (rc != static_cast<size_t>(-1) || i >= text.size()) continue;
        // E2BIG only means the output buffer filled up. The loop goes round again from the new i
        // with an empty buffer.
        if (err == E2BIG) continue;
        // A character GBK cannot hold, or a broken surrogate: one '?' per character.
        out += '?';
        // A valid surrogate pair is one character, so it is skipped as one and costs a single '?'.
        // A lone surrogate is skipped alone.
        bool pair = isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]);
        i += pair ? 2 : 1;
        cd = handle.Get();
    }
    return out;
}

// The reverse of WideToAnsi: GBK bytes to UTF-16. It uses the same ASCII fast path, the same
// chunked iconv loop and the same E2BIG handling, with U+FFFD in place of '?'.
WideString AnsiToWide(std::string_view text) {
    WideString out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        out += static_cast<char16_t>(text[i++]);
    if (i == text.size()) return out;

    IconvHandle& handle = ansiToWideHandle();
    // Without a converter, each byte from 0x80 up becomes U+FFFD, one per byte.
    if (!handle.Valid()) {
        for (; i < text.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(text[i]);
            out += b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(kReplacement);
        }
        return out;
    }
    iconv_t cd = handle.Get();
    // 512 units make 1024 bytes of output room per iconv call.
    char16_t buffer[512];
    while (i < text.size()) {
        char* in = const_cast<char*>(text.data() + i);
        size_t inLeft = text.size() - i;
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int err = errno;
        out.append(buffer, reinterpret_cast<char16_t*>(outPtr));
        i = text.size() - inLeft;
        if (rc != static_cast<size_t>(-1) || i >= text.size()) continue;
        if (err == E2BIG) continue;
        // Not GBK (EILSEQ) or a lead byte cut off at the end (EINVAL): U+FFFD per bad byte.
        out += static_cast<char16_t>(kReplacement);
        // Only the offending byte is skipped. The byte after it is tried again as the start of a
        // character, so a bad lead byte followed by ASCII keeps the ASCII.
        ++i;
        cd = handle.Get();
    }
    return out;
}

// Converts a single byte. A byte that decodes to exactly one unit answers that unit. A lone
// double-byte lead gives EINVAL inside AnsiToWide, and any other result gives U+FFFD.
WideChar AnsiCharToWide(char c) {
    if (static_cast<unsigned char>(c) < 0x80) return static_cast<WideChar>(c);
    WideString w = AnsiToWide(std::string_view(&c, 1));
    return w.size() == 1 ? w[0] : static_cast<WideChar>(kReplacement);
}

// ---- Trimming ----

namespace {

template <typename Char>
std::basic_string_view<Char> trimView(std::basic_string_view<Char> s, bool left, bool right) {
    size_t b = 0;
    size_t e = s.size();
    if (left)
        while (b < e && static_cast<std::make_unsigned_t<Char>>(s[b]) <= ' ') ++b;
    if (right)
        while (e > b && static_cast<std::make_unsigned_t<Char>>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

}  // namespace

WideString Trim(std::u16string_view s) { return WideString(trimView(s, true, true)); }
WideString TrimLeft(std::u16string_view s) { return WideString(trimView(s, true, false)); }
WideString TrimRight(std::u16string_view s) { return WideString(trimView(s, false, true)); }
AnsiString Trim(std::string_view s) { return AnsiString(trimView(s, true, true)); }
AnsiString TrimLeft(std::string_view s) { return AnsiString(trimView(s, true, false)); }
AnsiString TrimRight(std::string_view s) { return AnsiString(trimView(s, false, true)); }

// ---- Case mapping ----

namespace {

// Runs of BMP characters whose simple case mapping adds `delta`: every
// `stride`-th character from `first` to `last` (generated from the Unicode
// character database; ASCII is handled before the table).
struct CaseRun {
    // first and last bound the run inclusively. The arrays must stay sorted by first with no
    // overlap, because mapByRuns finds a run by binary search on first.
    char16_t first;
    char16_t last;
    int delta;
    int stride;
};

// Lowercase to uppercase. Surrogate code units fall outside every run, so characters beyond the
// BMP pass through unchanged.
constexpr CaseRun kUpperRuns[] = {
    {0x00B5, 0x00B5, 743, 1},   {0x00E0, 0x00F6, -32, 1},    {0x00F8, 0x00FE, -32, 1},
    {0x00FF, 0x00FF, 121, 1},   {0x0101, 0x012F, -1, 2},     {0x0131, 0x0131, -232, 1},
    {0x0133, 0x0137, -1, 2},    {0x013A, 0x0148, -1, 2},     {0x014B, 0x0177, -1, 2},
    {0x017A, 0x017E, -1, 2},    {0x017F, 0x017F, -300, 1},   {0x0180, 0x0180, 195, 1},
    {0x0183, 0x0185, -1, 2},    {0x0188, 0x0188, -1, 1},     {0x018C, 0x018C, -1, 1},
    {0x0192, 0x0192, -1, 1},    {0x0195, 0x0195, 97, 1},     {0x0199, 0x0199, -1, 1},
    {0x019A, 0x019A, 163, 1},   {0x019E, 0x019E, 130, 1},    {0x01A1, 0x01A5, -1, 2},
    {0x01A8, 0x01A8, -1, 1},    {0x01AD, 0x01AD, -1, 1},     {0x01B0, 0x01B0, -1, 1},
    {0x01B4, 0x01B6, -1, 2},    {0x01B9, 0x01B9, -1, 1},     {0x01BD, 0x01BD, -1, 1},
    {0x01BF, 0x01BF, 56, 1},    {0x01C5, 0x01C5, -1, 1},     {0x01C6, 0x01C6, -2, 1},
    {0x01C8, 0x01C8, -1, 1},    {0x01C9, 0x01C9, -2, 1},     {0x01CB, 0x01CB, -1, 1},
    {0x01CC, 0x01CC, -2, 1},    {0x01CE, 0x01DC, -1, 2},     {0x01DD, 0x01DD, -79, 1},
    {0x01DF, 0x01EF, -1, 2},    {0x01F2, 0x01F2, -1, 1},     {0x01F3, 0x01F3, -2, 1},
    {0x01F5, 0x01F5, -1, 1},    {0x01F9, 0x021F, -1, 2},     {0x0223, 0x0233, -1, 2},
    {0x023C, 0x023C, -1, 1},    {0x023F, 0x0240, 10815, 1},  {0x0242, 0x0242, -1, 1},
    {0x0247, 0x024F, -1, 2},    {0x0250, 0x0250, 10783, 1},  {0x0251, 0x0251, 10780, 1},
    {0x0252, 0x0252, 10782, 1}, {0x0253, 0x0253, -210, 1},   {0x0254, 0x0254, -206, 1},
    {0x0256, 0x0257, -205, 1},  {0x0259, 0x0259, -202, 1},   {0x025B, 0x025B, -203, 1},
    {0x025C, 0x025C, 42319, 1}, {0x0260, 0x0260, -205, 1},   {0x0261, 0x0261, 42315, 1},
    {0x0263, 0x0263, -207, 1},  {0x0265, 0x0265, 42280, 1},  {0x0266, 0x0266, 42308, 1},
    {0x0268, 0x0268, -209, 1},  {0x0269, 0x0269, -211, 1},   {0x026A, 0x026A, 42308, 1},
    {0x026B, 0x026B, 10743, 1}, {0x026C, 0x026C, 42305, 1},  {0x026F, 0x026F, -211, 1},
    {0x0271, 0x0271, 10749, 1}, {0x0272, 0x0272, -213, 1},   {0x0275, 0x0275, -214, 1},
    {0x027D, 0x027D, 10727, 1}, {0x0280, 0x0280, -218, 1},   {0x0282, 0x0282, 42307, 1},
    {0x0283, 0x0283, -218, 1},  {0x0287, 0x0287, 42282, 1},  {0x0288, 0x0288, -218, 1},
    {0x0289, 0x0289, -69, 1},   {0x028A, 0x028B, -217, 1},   {0x028C, 0x028C, -71, 1},
    {0x0292, 0x0292, -219, 1},  {0x029D, 0x029D, 42261, 1},  {0x029E, 0x029E, 42258, 1},
    {0x0345, 0x0345, 84, 1},    {0x0371, 0x0373, -1, 2},     {0x0377, 0x0377, -1, 1},
    {0x037B, 0x037D, 130, 1},   {0x03AC, 0x03AC, -38, 1},    {0x03AD, 0x03AF, -37, 1},
    {0x03B1, 0x03C1, -32, 1},   {0x03C2, 0x03C2, -31, 1},    {0x03C3, 0x03CB, -32, 1},
    {0x03CC, 0x03CC, -64, 1},   {0x03CD, 0x03CE, -63, 1},    {0x03D0, 0x03D0, -62, 1},
    {0x03D1, 0x03D1, -57, 1},   {0x03D5, 0x03D5, -47, 1},    {0x03D6, 0x03D6, -54, 1},
    {0x03D7, 0x03D7, -8, 1},    {0x03D9, 0x03EF, -1, 2},     {0x03F0, 0x03F0, -86, 1},
    {0x03F1, 0x03F1, -80, 1},   {0x03F2, 0x03F2, 7, 1},      {0x03F3, 0x03F3, -116, 1},
    {0x03F5, 0x03F5, -96, 1},   {0x03F8, 0x03F8, -1, 1},     {0x03FB, 0x03FB, -1, 1},
    {0x0430, 0x044F, -32, 1},   {0x0450, 0x045F, -80, 1},    {0x0461, 0x0481, -1, 2},
    {0x048B, 0x04BF, -1, 2},    {0x04C2, 0x04CE, -1, 2},     {0x04CF, 0x04CF, -15, 1},
    {0x04D1, 0x052F, -1, 2},    {0x0561, 0x0586, -48, 1},    {0x10D0, 0x10FA, 3008, 1},
    {0x10FD, 0x10FF, 3008, 1},  {0x13F8, 0x13FD, -8, 1},     {0x1C80, 0x1C80, -6254, 1},
    {0x1C81, 0x1C81, -6253, 1}, {0x1C82, 0x1C82, -6244, 1},  {0x1C83, 0x1C84, -6242, 1},
    {0x1C85, 0x1C85, -6243, 1}, {0x1C86, 0x1C86, -6236, 1},  {0x1C87, 0x1C87, -6181, 1},
    {0x1C88, 0x1C88, 35266, 1}, {0x1D79, 0x1D79, 35332, 1},  {0x1D7D, 0x1D7D, 3814, 1},
    {0x1D8E, 0x1D8E, 35384, 1}, {0x1E01, 0x1E95, -1, 2},     {0x1E9B, 0x1E9B, -59, 1},
    {0x1EA1, 0x1EFF, -1, 2},    {0x1F00, 0x1F07, 8, 1},      {0x1F10, 0x1F15, 8, 1},
    {0x1F20, 0x1F27, 8, 1},     {0x1F30, 0x1F37, 8, 1},      {0x1F40, 0x1F45, 8, 1},
    {0x1F51, 0x1F57, 8, 2},     {0x1F60, 0x1F67, 8, 1},      {0x1F70, 0x1F71, 74, 1},
    {0x1F72, 0x1F75, 86, 1},    {0x1F76, 0x1F77, 100, 1},    {0x1F78, 0x1F79, 128, 1},
    {0x1F7A, 0x1F7B, 112, 1},   {0x1F7C, 0x1F7D, 126, 1},    {0x1FB0, 0x1FB1, 8, 1},
    {0x1FBE, 0x1FBE, -7205, 1}, {0x1FD0, 0x1FD1, 8, 1},      {0x1FE0, 0x1FE1, 8, 1},
    {0x1FE5, 0x1FE5, 7, 1},     {0x214E, 0x214E, -28, 1},    {0x2170, 0x217F, -16, 1},
    {0x2184, 0x2184, -1, 1},    {0x24D0, 0x24E9, -26, 1},    {0x2C30, 0x2C5F, -48, 1},
    {0x2C61, 0x2C61, -1, 1},    {0x2C65, 0x2C65, -10795, 1}, {0x2C66, 0x2C66, -10792, 1},
    {0x2C68, 0x2C6C, -1, 2},    {0x2C73, 0x2C73, -1, 1},     {0x2C76, 0x2C76, -1, 1},
    {0x2C81, 0x2CE3, -1, 2},    {0x2CEC, 0x2CEE, -1, 2},     {0x2CF3, 0x2CF3, -1, 1},
    {0x2D00, 0x2D25, -7264, 1}, {0x2D27, 0x2D27, -7264, 1},  {0x2D2D, 0x2D2D, -7264, 1},
    {0xA641, 0xA66D, -1, 2},    {0xA681, 0xA69B, -1, 2},     {0xA723, 0xA72F, -1, 2},
    {0xA733, 0xA76F, -1, 2},    {0xA77A, 0xA77C, -1, 2},     {0xA77F, 0xA787, -1, 2},
    {0xA78C, 0xA78C, -1, 1},    {0xA791, 0xA793, -1, 2},     {0xA794, 0xA794, 48, 1},
    {0xA797, 0xA7A9, -1, 2},    {0xA7B5, 0xA7C3, -1, 2},     {0xA7C8, 0xA7CA, -1, 2},
    {0xA7D1, 0xA7D1, -1, 1},    {0xA7D7, 0xA7D9, -1, 2},     {0xA7F6, 0xA7F6, -1, 1},
    {0xAB53, 0xAB53, -928, 1},  {0xAB70, 0xABBF, -38864, 1}, {0xFF41, 0xFF5A, -32, 1},
};
// Uppercase to lowercase, the inverse direction, with the same layout and sort rule as kUpperRuns.
constexpr CaseRun kLowerRuns[] = {
    {0x00C0, 0x00D6, 32, 1},     {0x00D8, 0x00DE, 32, 1},     {0x0100, 0x012E, 1, 2},
    {0x0132, 0x0136, 1, 2},      {0x0139, 0x0147, 1, 2},      {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1},   {0x0179, 0x017D, 1, 2},      {0x0181, 0x0181, 210, 1},
    {0x0182, 0x0184, 1, 2},      {0x0186, 0x0186, 206, 1},    {0x0187, 0x0187, 1, 1},
    {0x0189, 0x018A, 205, 1},    {0x018B, 0x018B, 1, 1},      {0x018E, 0x018E, 79, 1},
    {0x018F, 0x018F, 202, 1},    {0x0190, 0x0190, 203, 1},    {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 205, 1},    {0x0194, 0x0194, 207, 1},    {0x0196, 0x0196, 211, 1},
    {0x0197, 0x0197, 209, 1},    {0x0198, 0x0198, 1, 1},      {0x019C, 0x019C, 211, 1},
    {0x019D, 0x019D, 213, 1},    {0x019F, 0x019F, 214, 1},    {0x01A0, 0x01A4, 1, 2},
    {0x01A6, 0x01A6, 218, 1},    {0x01A7, 0x01A7, 1, 1},      {0x01A9, 0x01A9, 218, 1},
    {0x01AC, 0x01AC, 1, 1},      {0x01AE, 0x01AE, 218, 1},    {0x01AF, 0x01AF, 1, 1},
    {0x01B1, 0x01B2, 217, 1},    {0x01B3, 0x01B5, 1, 2},      {0x01B7, 0x01B7, 219, 1},
    {0x01B8, 0x01B8, 1, 1},      {0x01BC, 0x01BC, 1, 1},      {0x01C4, 0x01C4, 2, 1},
    {0x01C5, 0x01C5, 1, 1},      {0x01C7, 0x01C7, 2, 1},      {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 2, 1},      {0x01CB, 0x01DB, 1, 2},      {0x01DE, 0x01EE, 1, 2},
    {0x01F1, 0x01F1, 2, 1},      {0x01F2, 0x01F4, 1, 2},      {0x01F6, 0x01F6, -97, 1},
    {0x01F7, 0x01F7, -56, 1},    {0x01F8, 0x021E, 1, 2},      {0x0220, 0x0220, -130, 1},
    {0x0222, 0x0232, 1, 2},      {0x023A, 0x023A, 10795, 1},  {0x023B, 0x023B, 1, 1},
    {0x023D, 0x023D, -163, 1},   {0x023E, 0x023E, 10792, 1},  {0x0241, 0x0241, 1, 1},
    {0x0243, 0x0243, -195, 1},   {0x0244, 0x0244, 69, 1},     {0x0245, 0x0245, 71, 1},
    {0x0246, 0x024E, 1, 2},      {0x0370, 0x0372, 1, 2},      {0x0376, 0x0376, 1, 1},
    {0x037F, 0x037F, 116, 1},    {0x0386, 0x0386, 38, 1},     {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},     {0x038E, 0x038F, 63, 1},     {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},     {0x03CF, 0x03CF, 8, 1},      {0x03D8, 0x03EE, 1, 2},
    {0x03F4, 0x03F4, -60, 1},    {0x03F7, 0x03F7, 1, 1},      {0x03F9, 0x03F9, -7, 1},
    {0x03FA, 0x03FA, 1, 1},      {0x03FD, 0x03FF, -130, 1},   {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1},     {0x0460, 0x0480, 1, 2},      {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},     {0x04C1, 0x04CD, 1, 2},      {0x04D0, 0x052E, 1, 2},
    {0x0531, 0x0556, 48, 1},     {0x10A0, 0x10C5, 7264, 1},   {0x10C7, 0x10C7, 7264, 1},
    {0x10CD, 0x10CD, 7264, 1},   {0x13A0, 0x13EF, 38864, 1},  {0x13F0, 0x13F5, 8, 1},
    {0x1C90, 0x1CBA, -3008, 1},  {0x1CBD, 0x1CBF, -3008, 1},  {0x1E00, 0x1E94, 1, 2},
    {0x1E9E, 0x1E9E, -7615, 1},  {0x1EA0, 0x1EFE, 1, 2},      {0x1F08, 0x1F0F, -8, 1},
    {0x1F18, 0x1F1D, -8, 1},     {0x1F28, 0x1F2F, -8, 1},     {0x1F38, 0x1F3F, -8, 1},
    {0x1F48, 0x1F4D, -8, 1},     {0x1F59, 0x1F5F, -8, 2},     {0x1F68, 0x1F6F, -8, 1},
    {0x1F88, 0x1F8F, -8, 1},     {0x1F98, 0x1F9F, -8, 1},     {0x1FA8, 0x1FAF, -8, 1},
    {0x1FB8, 0x1FB9, -8, 1},     {0x1FBA, 0x1FBB, -74, 1},    {0x1FBC, 0x1FBC, -9, 1},
    {0x1FC8, 0x1FCB, -86, 1},    {0x1FCC, 0x1FCC, -9, 1},     {0x1FD8, 0x1FD9, -8, 1},
    {0x1FDA, 0x1FDB, -100, 1},   {0x1FE8, 0x1FE9, -8, 1},     {0x1FEA, 0x1FEB, -112, 1},
    {0x1FEC, 0x1FEC, -7, 1},     {0x1FF8, 0x1FF9, -128, 1},   {0x1FFA, 0x1FFB, -126, 1},
    {0x1FFC, 0x1FFC, -9, 1},     {0x2126, 0x2126, -7517, 1},  {0x212A, 0x212A, -8383, 1},
    {0x212B, 0x212B, -8262, 1},  {0x2132, 0x2132, 28, 1},     {0x2160, 0x216F, 16, 1},
    {0x2183, 0x2183, 1, 1},      {0x24B6, 0x24CF, 26, 1},     {0x2C00, 0x2C2F, 48, 1},
    {0x2C60, 0x2C60, 1, 1},      {0x2C62, 0x2C62, -10743, 1}, {0x2C63, 0x2C63, -3814, 1},
    {0x2C64, 0x2C64, -10727, 1}, {0x2C67, 0x2C6B, 1, 2},      {0x2C6D, 0x2C6D, -10780, 1},
    {0x2C6E, 0x2C6E, -10749, 1}, {0x2C6F, 0x2C6F, -10783, 1}, {0x2C70, 0x2C70, -10782, 1},
    {0x2C72, 0x2C72, 1, 1},      {0x2C75, 0x2C75, 1, 1},      {0x2C7E, 0x2C7F, -10815, 1},
    {0x2C80, 0x2CE2, 1, 2},      {0x2CEB, 0x2CED, 1, 2},      {0x2CF2, 0x2CF2, 1, 1},
    {0xA640, 0xA66C, 1, 2},      {0xA680, 0xA69A, 1, 2},      {0xA722, 0xA72E, 1, 2},
    {0xA732, 0xA76E, 1, 2},      {0xA779, 0xA77B, 1, 2},      {0xA77D, 0xA77D, -35332, 1},
    {0xA77E, 0xA786, 1, 2},      {0xA78B, 0xA78B, 1, 1},      {0xA78D, 0xA78D, -42280, 1},
    {0xA790, 0xA792, 1, 2},      {0xA796, 0xA7A8, 1, 2},      {0xA7AA, 0xA7AA, -42308, 1},
    {0xA7AB, 0xA7AB, -42319, 1}, {0xA7AC, 0xA7AC, -42315, 1}, {0xA7AD, 0xA7AD, -42305, 1},
    {0xA7AE, 0xA7AE, -42308, 1}, {0xA7B0, 0xA7B0, -42258, 1}, {0xA7B1, 0xA7B1, -42282, 1},
    {0xA7B2, 0xA7B2, -42261, 1}, {0xA7B3, 0xA7B3, 928, 1},    {0xA7B4, 0xA7C2, 1, 2},
    {0xA7C4, 0xA7C4, -48, 1},    {0xA7C5, 0xA7C5, -42307, 1}, {0xA7C6, 0xA7C6, -35384, 1},
    {0xA7C7, 0xA7C9, 1, 2},      {0xA7D0, 0xA7D0, 1, 1},      {0xA7D6, 0xA7D8, 1, 2},
    {0xA7F5, 0xA7F5, 1, 1},      {0xFF21, 0xFF3A, 32, 1},
};

template <size_t N>
char16_t mapByRuns(const CaseRun (&runs)[N], char16_t c) {
    // upper_bound finds the first run starting after c; the run before it is the only one that can
    // hold c. For example, 0x0103 lands in {0x0101, 0x012F, -1, 2}; (0x0103 - 0x0101) % 2 is 0, so
    // it maps to 0x0102. 0x0102 gives remainder 1 and is left as it is.
    auto it = std::upper_bound(std::begin(runs), std::end(runs), c,
                               [](char16_t v, const CaseRun& r) { return v < r.first; });
    // c below the first run's start has no mapping.
    if (it == std::begin(runs)) return c;
    const CaseRun& r = *(it - 1);
    if (c > r.last || (c - r.first) % r.stride != 0) return c;
    return static_cast<char16_t>(c + r.delta);
}

template <typename Char, typename Map>
std::basic_string<Char> mapChars(std::basic_string_view<Char> s, Map map) {
    // Maps each code unit in place on a copy, so the result always has the input's length.
    // StringReplace relies on this.
    std::basic_string<Char> out(s);
    for (Char& c : out) c = map(c);
    return out;
}

// The ASCII-only folds, used by UpperCase, LowerCase and CompareText. All other units pass through
// unchanged.
char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }
char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }
char asciiUpperA(char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
char asciiLowerA(char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

WideChar WideUpCase(WideChar c) {
    // ASCII is handled here because the tables hold no ASCII runs.
    if (c < 0x80) return asciiUpper(c);
    return mapByRuns(kUpperRuns, c);
}

WideChar WideLowCase(WideChar c) {
    if (c < 0x80) return asciiLower(c);
    return mapByRuns(kLowerRuns, c);
}

// These overloads fold only ASCII letters. WideUpperCase and WideLowerCase below use the full BMP
// tables.
WideString UpperCase(std::u16string_view s) { return mapChars(s, asciiUpper); }
WideString LowerCase(std::u16string_view s) { return mapChars(s, asciiLower); }
AnsiString UpperCase(std::string_view s) { return mapChars(s, asciiUpperA); }
AnsiString LowerCase(std::string_view s) { return mapChars(s, asciiLowerA); }
WideString WideUpperCase(std::u16string_view s) { return mapChars(s, WideUpCase); }
WideString WideLowerCase(std::u16string_view s) { return mapChars(s, WideLowCase); }
WideString AnsiUpperCase(std::u16string_view s) { return WideUpperCase(s); }
WideString AnsiLowerCase(std::u16string_view s) { return WideLowerCase(s); }

// ---- Comparison ----

namespace {

template <typename Char, typename Fold>
int compareFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b, Fold fold) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<std::make_unsigned_t<Char>>(fold(a[i]));
        auto cb = static_cast<std::make_unsigned_t<Char>>(fold(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename Char>
Char identity(Char c) {
    return c;
}

}  // namespace

int CompareStr(std::u16string_view a, std::u16string_view b) {
    return compareFolded(a, b, identity<char16_t>);
}
int CompareStr(std::string_view a, std::string_view b) { return compareFolded(a, b, identity<char>); }
// Folding to upper case decides how letters sort against the signs between 'Z' and 'a'. For
// example, 'a' folds to 0x41, below '_' at 0x5F, so "a" sorts before "_".
int CompareText(std::u16string_view a, std::u16string_view b) { return compareFolded(a, b, asciiUpper); }
int CompareText(std::string_view a, std::string_view b) { return compareFolded(a, b, asciiUpperA); }
bool SameText(std::u16string_view a, std::u16string_view b) {
    // Different sizes already make CompareText nonzero. The size test only skips the scan.
    return a.size() == b.size() && CompareText(a, b) == 0;
}
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool AnsiSameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           compareFolded(a, b, [](char16_t c) { return WideLowCase(WideUpCase(c)); }) == 0;
}

// ---- Searching and editing ----

namespace {

template <typename Char>
int posFrom(std::basic_string_view<Char> sub, std::basic_string_view<Char> s, int offset) {
    // Positions are 1-based and 0 means not found. An empty sub, an offset below 1 or an offset
    // past the end also answer 0.
    if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
    size_t at = s.find(sub, static_cast<size_t>(offset - 1));
    return at == std::basic_string_view<Char>::npos ? 0 : static_cast<int>(at) + 1;
}

// The [start, start + length) range that a 1-based (index, count) selects.
template <typename Char>
std::basic_string_view<Char> copyView(std::basic_string_view<Char> s, int index, int count) {
    // An index below 1 is moved to 1 with the count kept, so Copy("abcdef", 0, 3) is "abc". substr
    // clips a count that runs past the end.
    if (index < 1) index = 1;
    if (count <= 0 || static_cast<size_t>(index) > s.size()) return {};
    return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

template <typename Char>
void deleteRange(std::basic_string<Char>& s, int index, int count) {
    // An index outside the string or a count of zero or less deletes nothing. erase clips a count
    // that runs past the end.
    if (index < 1 || static_cast<size_t>(index) > s.size() || count <= 0) return;
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

template <typename Char>
void insertAt(std::basic_string_view<Char> source, std::basic_string<Char>& s, int index) {
    // An index below 1 inserts at the front, and one past the end appends.
    size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), s.size());
    s.insert(at, source);
}

}  // namespace

int Pos(std::u16string_view sub, std::u16string_view s) { return posFrom(sub, s, 1); }
int Pos(std::string_view sub, std::string_view s) { return posFrom(sub, s, 1); }
// Finds a single unit, 1-based, with 0 when absent.
int Pos(WideChar c, std::u16string_view s) {
    size_t at = s.find(c);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}
int PosEx(std::u16string_view sub, std::u16string_view s, int offset) { return posFrom(sub, s, offset); }
int PosEx(std::string_view sub, std::string_view s, int offset) { return posFrom(sub, s, offset); }

// Answers the index of the first CR or LF at or after from, or npos when there is none or from is
// at or past the end.
std::size_t FindLineBreak(std::u16string_view text, std::size_t from) {
    // Blocks are first looked over whole, in a loop without an early exit
    // that the compiler turns into vector instructions; only a block that
    // holds a break is searched character by character.
    constexpr std::size_t kBlock = 512;
    const std::size_t n = text.size();
    for (std::size_t start = from; start < n; start += kBlock) {
        const std::size_t end = std::min(n, start + kBlock);
        // Characters 10 to 13 (LF, VT, FF, CR) are flagged; VT and FF are
        // rare enough to be told apart below.
        const char16_t* p = text.data();
        unsigned flagged = 0;
        for (std::size_t i = start; i < end; ++i)
            flagged |= static_cast<std::uint16_t>(p[i] - u'\n') <= 3u ? 1u : 0u;
        if (!flagged) continue;
        // A block flagged only by VT or FF finds nothing here, and the outer loop moves to the
        // next block.
        for (std::size_t i = start; i < end; ++i)
            if (text[i] == u'\r' || text[i] == u'\n') return i;
    }
    return std::u16string_view::npos;
}

WideString Copy(std::u16string_view s, int index, int count) { return WideString(copyView(s, index, count)); }
AnsiString Copy(std::string_view s, int index, int count) { return AnsiString(copyView(s, index, count)); }
void Delete(WideString& s, int index, int count) { deleteRange(s, index, count); }
void Delete(AnsiString& s, int index, int count) { deleteRange(s, index, count); }
void Insert(std::u16string_view source, WideString& s, int index) { insertAt(source, s, index); }
void Insert(std::string_view source, AnsiString& s, int index) { insertAt(source, s, index); }

WideString StringReplace(std::u16string_view s, std::u16string_view oldPattern,
                         std::u16string_view newPattern, TReplaceFlags flags) {
    // An empty pattern would match at every position, so the text is answered unchanged.
    if (oldPattern.empty()) return WideString(s);
    // Case folding is one code unit to one, so positions in the folded copies are positions in s.
    WideString foldedText;
    WideString foldedPattern;
    std::u16string_view text = s;
    std::u16string_view pattern = oldPattern;
    // With rfIgnoreCase the search runs on uppercased copies, while the pieces copied out come
    // from s, so the original case is kept outside the matches.
    if (flags & rfIgnoreCase) {
        foldedText = WideUpperCase(s);
        foldedPattern = WideUpperCase(oldPattern);
        text = foldedText;
        pattern = foldedPattern;
    }
    WideString out;
    out.reserve(s.size());
    size_t from = 0;
    while (from <= s.size()) {
        size_t at = text.find(pattern, from);
        if (at == std::u16string_view::npos) break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        // The search resumes after the match, so matches never overlap. For example, replacing
        // "aa" in "aaa" replaces once and keeps the last "a".
        from = at + pattern.size();
        // Without rfReplaceAll only the first match is replaced.
        if (!(flags & rfReplaceAll)) break;
    }
    // The tail after the last match, or the whole text when nothing matched, is copied unchanged.
    out.append(s.substr(std::min(from, s.size())));
    return out;
}

// A count of zero or less gives an empty string.
WideString StringOfChar(WideChar c, int count) { return WideString(count > 0 ? count : 0, c); }

WideString QuotedStr(std::u16string_view s) {
    WideString out;
    out.reserve(s.size() + 2);
    out += u'\'';
    for (char16_t c : s) {
        out += c;
        // Each apostrophe is doubled inside the outer quotes. For example, it's becomes 'it''s'.
        if (c == u'\'') out += c;
    }
    out += u'\'';
    return out;
}

WideString LeftStr(std::u16string_view s, int count) { return Copy(s, 1, count); }

// A count larger than the string answers the whole string; a count of zero or less answers an
// empty one.
WideString RightStr(std::u16string_view s, int count) {
    if (count <= 0) return {};
    size_t n = std::min(static_cast<size_t>(count), s.size());
    return WideString(s.substr(s.size() - n));
}

bool IsDelimiter(std::u16string_view delimiters, std::u16string_view s, int index) {
    // The index is 1-based. An index outside the string answers false.
    if (index < 1 || static_cast<size_t>(index) > s.size()) return false;
    return delimiters.find(s[static_cast<size_t>(index - 1)]) != std::u16string_view::npos;
}

int LastDelimiter(std::u16string_view delimiters, std::u16string_view s) {
    // Answers the 1-based position of the last unit found in delimiters, or 0 if there is none.
    size_t at = s.find_last_of(delimiters);
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Makes every lone CR, lone LF and CRLF into CRLF. LF followed by CR counts as two breaks, so
// "a\rb\n\r" becomes "a\r\nb\r\n\r\n".
WideString AdjustLineBreaks(std::u16string_view s) {
    WideString out;
    // An extra sixteenth is reserved for lines that gain a unit.
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            // After a CR, a following LF belongs to the same break and is skipped.
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace kiv
