// richcopy IN OUT: copies rich or plain text between files, choosing each
// side's form by its extension.  A .txt file is UTF-8 text with LF line
// ends; an OUT ending .pdf is IN printed page by page (Print) through the
// PDF printer; any other file goes through the rich-edit control's Lines
// (LoadFromFile / SaveToFile), where .rtf is RTF.  On failure it prints one
// line to stderr and exits with 1.
#include <cstdio>
#include <string>

#include "content/KivRichEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/print/Printers.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

bool isText(const WideString& file) { return AnsiLowerCase(ExtractFileExt(file)) == u".txt"; }
bool isPdf(const WideString& file) { return AnsiLowerCase(ExtractFileExt(file)) == u".pdf"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: richcopy IN OUT\n");
        return 1;
    }
    const WideString in = Utf8ToUtf16(argv[1]), out = Utf8ToUtf16(argv[2]);
    try {
        TForm form(nullptr);
        TKivRichEdit edit(&form);
        edit.SetParent(&form);
        edit.SetWordWrap(false);
        if (isText(in)) {
            TFileStream file(in, fmOpenRead);
            std::string bytes(static_cast<size_t>(file.GetSize()), '\0');
            file.ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
            edit.SetText(Utf8ToUtf16(bytes));
        } else {
            edit.GetLines()->LoadFromFile(in);
        }
        if (isPdf(out)) {
            // Printed as on paper: the lines wrap at the page's width.
            edit.SetWordWrap(true);
            Printer()->SetPrinterList({TPrinterInfo{u"PDF", TPrinterKind::pkPdf, 600, 0, 0}});
            Printer()->SetPrinterIndex(0);
            Printer()->SetFileName(out);
            edit.Print(ExtractFileName(in));
        } else if (isText(out)) {
            WideString text = edit.GetText();
            WideString lf;
            lf.reserve(text.size());
            for (size_t i = 0; i < text.size(); ++i)
                if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) lf += text[i];
            const std::string bytes = Utf16ToUtf8(lf);
            TFileStream file(out, fmCreate);
            file.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        } else {
            edit.GetLines()->SaveToFile(out);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "richcopy: %s\n", Utf16ToUtf8(e.Message()).c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "richcopy: %s\n", e.what());
        return 1;
    }
    return 0;
}
