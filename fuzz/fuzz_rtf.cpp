// Fuzz target: reads arbitrary bytes as RTF into a rich-text document; when
// that succeeds the document must hold its invariants, write RTF and plain
// text (EM_STREAMOUT, SF_TEXT) that read back to the same text, and lay out
// and page through EM_FORMATRANGE.
// Anything else (crash, leak, sanitizer report, abort) is a finding.
//
// fontconfig keeps the fonts it has matched in caches whose pointers the
// leak checker cannot follow, so every new face, size or weight would read
// as a leak.  The layout therefore runs with one face, size and weight
// (the reader's handling of them is fuzzed all the same), and the fonts it
// can meet are matched once, up front, with the leak checker looking away.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/graphics/Canvas.h"
#include "platform/richtext/RichLayout.h"
#include "platform/richtext/RichRtf.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define KIV_LSAN 1
#endif
#endif

// Characters no warmed-up font covers still send pango to fontconfig for a
// fallback, and what fontconfig and cairo cache then reads as their leaks
// (the stacks end inside them); they are not the reader's or the layout's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }

namespace {

using namespace kiv;

void normalizeFonts(TRichDocument& doc) {
    CHARFORMAT2 f;
    f.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_WEIGHT;
    SetCharFormatFace(f, u"Arial");
    f.yHeight = 200;
    f.wWeight = 400;
    doc.SetCharFormatAll(f);
}

// SF_TEXT out and back in: GBK, or UTF-8 behind its mark where GBK falls short.
WideString plainTextRoundTrip(const TRichDocument& doc) {
    std::string bytes;
    EDITSTREAM out;
    out.dwCookie = reinterpret_cast<ULONG_PTR>(&bytes);
    out.pfnCallback = [](ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) -> DWORD {
        reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buf),
                                                       static_cast<size_t>(cb));
        *pcb = cb;
        return 0;
    };
    RichStreamOut(doc, CHARRANGE{0, -1}, SF_TEXT, out);
    std::string_view rest(bytes);
    EDITSTREAM in;
    in.dwCookie = reinterpret_cast<ULONG_PTR>(&rest);
    in.pfnCallback = [](ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) -> DWORD {
        auto* r = reinterpret_cast<std::string_view*>(cookie);
        const size_t n = std::min(r->size(), static_cast<size_t>(cb));
        std::memcpy(buf, r->data(), n);
        r->remove_prefix(n);
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    TRichDocument back;
    CHARRANGE sel{0, 0};
    RichStreamIn(back, sel, SF_TEXT, in, back.GetDefaultCharFormat());
    return back.GetText();
}

void layOut(TRichDocument& doc) {
    TRichLayout layout(doc);
    TImageCanvas page(200, 120);
    int cp = 0;
    for (int pages = 0; cp < doc.GetLength() && pages < 1000; ++pages) {
        FORMATRANGE fr;
        fr.hdc = &page;
        fr.rc = TRect{0, 0, 3000, 1800};
        fr.chrg = CHARRANGE{cp, -1};
        const int next = layout.FormatRange(fr, true);
        if (next <= cp) std::abort();  // a page always moves on
        cp = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef KIV_LSAN
    __lsan_disable();
#endif
    TRichDocument warm;
    ReadRtf(
        "{\\rtf1 a\\b b\\i c\\b0 d\\super e\\sub f\\nosupersub\\u20013?\\u1575?\\u9731?\\u8226? 1)\\par"
        "{\\pn\\pnlvlbody\\pndec{\\pntxta .}}x\\par}",
        warm);
    normalizeFonts(warm);
    layOut(warm);
#ifdef KIV_LSAN
    __lsan_enable();
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRichDocument doc;
    if (ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size), doc) != TRtfError::None)
        return 0;
    if (!doc.CheckInvariants()) std::abort();
    TRichDocument again;
    if (ReadRtf(WriteRtf(doc, 0, doc.GetLength()), again) != TRtfError::None) std::abort();
    if (again.GetText() != doc.GetText()) std::abort();
    if (plainTextRoundTrip(doc) != doc.GetText()) std::abort();
    if (doc.GetLength() > 20000) return 0;  // layout cost grows with the text, not its risk
    normalizeFonts(doc);
    layOut(doc);
    return 0;
}
