// Fuzz target: reads arbitrary bytes as RTF into a rich-text document; when
// that succeeds the document must hold its invariants, write RTF that reads
// back to the same text, and lay out and page through EM_FORMATRANGE.
// Anything else (crash, leak, sanitizer report, abort) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/graphics/Canvas.h"
#include "platform/richtext/RichLayout.h"
#include "platform/richtext/RichRtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kiv;
    TRichDocument doc;
    if (ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size), doc) != TRtfError::None)
        return 0;
    if (!doc.CheckInvariants()) std::abort();
    TRichDocument again;
    if (ReadRtf(WriteRtf(doc, 0, doc.GetLength()), again) != TRtfError::None) std::abort();
    if (again.GetText() != doc.GetText()) std::abort();
    if (doc.GetLength() > 20000) return 0;  // layout cost grows with the text, not its risk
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
    return 0;
}
