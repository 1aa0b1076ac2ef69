// Rich text against pango alone, on a 100-page document of 60-word
// paragraphs whose format changes every few words, with some Chinese.
//   load:   EM_STREAMIN of the document as RTF, against pango_parse_markup
//           of the same content written as pango markup;
//   layout: laying the document out at 650 px and painting every page
//           through EM_FORMATRANGE, against pango laying out and drawing
//           the plain text (one layout per paragraph, same width and font).
// And how the costs grow with the text, each side the best of five runs:
//   long word: 120,000 "x" loaded as plain text into a TKivRichEdit that
//           wraps words, against the same load without word wrap;
//   lines read: Lines' GetText of 20,000 short lines, against twice that of
//           10,000;
//   rich cell: loading a one-paragraph rich-text cell of 20,000 characters
//           and painting it the first time, against twice that of 10,000.
// Prints the times, then "long word ratio", "lines read ratio", "rich cell
// ratio", "rtf load ratio" and, last, "rich layout ratio".
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "content/KivRichEdit.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Text.h"
#include "platform/richtext/RichLayout.h"
#include "platform/richtext/RichRtf.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kParagraphs = 1250;  // a hundred pages at 650 px
constexpr int kWords = 60;
constexpr int kWidth = 650, kPageHeight = 900;
constexpr int kRounds = 5;

const char* const kLatin[] = {"grid", "cells", "rows", "print", "format", "value", "sheet", "column"};
const char* const kChinese[] = {"表格", "单元", "打印", "格式"};

struct Content {
    std::string Rtf, Markup;
    std::vector<std::string> Plain;  // UTF-8 per paragraph
};

Content makeContent() {
    Content c;
    c.Rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset134 SimSun;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\uc1\\pard\\fs20 ";
    c.Markup = "<span font_family=\"Arial\" size=\"10240\">";
    for (int p = 0; p < kParagraphs; ++p) {
        std::string plain;
        for (int w = 0; w < kWords; ++w) {
            const int style = (w / 4 + p) % 4;  // a new format every four words
            if (w % 4 == 0) {
                static const char* const rtfWords[] = {"\\plain\\fs20 ", "\\plain\\fs20\\b ",
                                                       "\\plain\\fs20\\i\\cf1 ", "\\plain\\fs24\\ul\\cf2 "};
                static const char* const open[] = {
                    "<span>", "<span weight=\"bold\">", "<span style=\"italic\" foreground=\"#FF0000\">",
                    "<span size=\"12288\" underline=\"single\" foreground=\"#0000FF\">"};
                if (w > 0) c.Markup += "</span>";
                c.Rtf += rtfWords[style];
                c.Markup += open[style];
            }
            const bool chinese = (w + p) % 15 == 7;
            std::string word = chinese ? kChinese[(w + p) % 4] : kLatin[(w * 7 + p) % 8];
            if (chinese) {
                c.Rtf += "\\f1 ";
                for (char16_t ch : Utf8ToUtf16(word))
                    c.Rtf += "\\u" + std::to_string(static_cast<std::int16_t>(ch)) + "?";
                c.Rtf += "\\f0 ";
            } else {
                c.Rtf += word;
            }
            c.Markup += word;
            plain += word;
            if (w + 1 < kWords) {
                c.Rtf += ' ';
                c.Markup += ' ';
                plain += ' ';
            }
        }
        c.Markup += "</span>\n";
        c.Rtf += "\\par\r\n";
        c.Plain.push_back(plain);
    }
    c.Markup += "</span>";
    c.Rtf += "}";
    return c;
}

double best(const std::function<void()>& run) {
    double bestMs = 1e30;
    for (int i = 0; i < kRounds; ++i) {
        const auto t0 = Clock::now();
        run();
        bestMs = std::min(bestMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return bestMs;
}

struct Source {
    const std::string* Data;
    size_t Pos = 0;
    static DWORD read(ULONG_PTR cookie, std::uint8_t* buf, LONG cb, LONG* pcb) {
        auto* s = reinterpret_cast<Source*>(cookie);
        const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->Data->size() - s->Pos);
        std::copy_n(s->Data->data() + s->Pos, n, reinterpret_cast<char*>(buf));
        s->Pos += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    }
};

// ---- How costs grow with the text ----

// Loads Text as plain text into Edit, laid out as the control lays it out.
void loadPlain(TKivRichEdit* Edit, const std::string& Text) {
    TMemoryStream stream;
    stream.Write(Text.data(), static_cast<Int64>(Text.size()));
    stream.SetPosition(0);
    Edit->GetLines()->LoadFromStream(stream);
}

TKivRichEdit* makeEdit(TForm* Form, bool WordWrap) {
    auto* edit = new TKivRichEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(0, 0, 400, 300);
    edit->SetWordWrap(WordWrap);
    edit->SetStreamFormat(sfPlainText);
    edit->GetHandle();
    return edit;
}

// A paragraph of Count characters in words of 2 to 11 letters, bold every
// fiftieth word, and every 2,000 characters an identifier of 150 letters with
// nowhere to break.  Variant makes each run's text its own.
std::string richParagraph(int Count, int Variant) {
    std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 run" + std::to_string(Variant) + " ";
    int length = 0, word = 0;
    while (length < Count) {
        const int letters = (length / 2000 != (length + 12) / 2000) ? 150 : 2 + (word * 7) % 10;
        const bool bold = word % 50 == 0;
        if (bold) rtf += "{\\b ";
        for (int i = 0; i < letters; ++i) rtf += static_cast<char>('a' + (word + i) % 26);
        if (bold) rtf += "}";
        rtf += ' ';
        length += letters + 1;
        ++word;
    }
    return rtf + "}";
}

// Loads a rich-text cell and paints the grid the first time.
double richCellMs(TKivGrid& Grid, int Count, int Variant) {
    const WideString rtf = AnsiToWide(richParagraph(Count, Variant));
    const auto t0 = Clock::now();
    Grid.Cells(0, 0)->SetRichText(rtf);
    Grid.Invalidate();
    UpdateWindow(Grid.GetHandle());
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main() {
    EnsureFontsLoaded();
    const Content content = makeContent();

    // ---- Load ----
    TRichDocument doc;
    const double rtfMs = best([&] {
        Source src{&content.Rtf};
        EDITSTREAM es;
        es.dwCookie = reinterpret_cast<ULONG_PTR>(&src);
        es.pfnCallback = &Source::read;
        CHARRANGE sel;
        RichStreamIn(doc, sel, SF_RTF, es, doc.GetDefaultCharFormat());
    });
    const double markupMs = best([&] {
        PangoAttrList* attrs = nullptr;
        char* text = nullptr;
        pango_parse_markup(content.Markup.data(), static_cast<int>(content.Markup.size()), 0, &attrs, &text,
                           nullptr, nullptr);
        pango_attr_list_unref(attrs);
        g_free(text);
    });

    // ---- Layout and painting ----
    TImageCanvas page(kWidth, kPageHeight);
    int pages = 0;
    const double richMs = best([&] {
        TRichLayout layout(doc);
        int cp = 0;
        pages = 0;
        while (cp < doc.GetLength()) {
            FORMATRANGE fr;
            fr.hdc = &page;
            fr.rc = TRect{0, 0, kWidth * 15, kPageHeight * 15};
            fr.rcPage = fr.rc;
            fr.chrg = CHARRANGE{cp, -1};
            cp = layout.FormatRange(fr, true);
            ++pages;
        }
    });
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    PangoContext* ctx = pango_cairo_create_context(cr);
    PangoFontDescription* font = pango_font_description_from_string("Arial 10");
    const double pangoMs = best([&] {
        double y = 0;
        for (const std::string& p : content.Plain) {
            PangoLayout* l = pango_layout_new(ctx);
            pango_layout_set_font_description(l, font);
            pango_layout_set_width(l, kWidth * PANGO_SCALE);
            pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(l, p.data(), static_cast<int>(p.size()));
            int w = 0, h = 0;
            pango_layout_get_pixel_size(l, &w, &h);
            if (y + h > kPageHeight) y = 0;
            cairo_move_to(cr, 0, y);
            pango_cairo_show_layout(cr, l);
            y += h;
            g_object_unref(l);
        }
    });
    pango_font_description_free(font);
    g_object_unref(ctx);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    std::printf("document: %d paragraphs, %d characters, %d pages\n", doc.ParagraphCount(), doc.GetLength(),
                pages);
    std::printf("EM_STREAMIN of RTF: %.2f ms; pango_parse_markup: %.2f ms\n", rtfMs, markupMs);
    std::printf("layout and EM_FORMATRANGE painting: %.2f ms; pango plain layouts: %.2f ms\n", richMs,
                pangoMs);
    // ---- How costs grow with the text ----
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    form.Show();
    const std::string longWord(120000, 'x');
    TKivRichEdit* wrapping = makeEdit(&form, true);
    TKivRichEdit* unwrapped = makeEdit(&form, false);
    const double wrapMs = best([&] { loadPlain(wrapping, longWord); });
    const double noWrapMs = best([&] { loadPlain(unwrapped, longWord); });

    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "line " + std::to_string(i) + " of the list\r\n";
    TKivRichEdit* reader = makeEdit(&form, true);
    auto readMs = [&](int count) {
        loadPlain(reader, lines.substr(0, lines.find("line " + std::to_string(count) + " ")));
        size_t read = 0;
        const double ms = best([&] { read = reader->GetLines()->GetText().size(); });
        if (read == 0) std::printf("no lines read\n");
        return ms;
    };
    const double read20Ms = readMs(20000), read10Ms = readMs(10000);

    TKivGrid grid(&form);
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 600, 400);
    grid.SetDefaultColWidth(300);
    grid.SetDefaultRowHeight(200);
    grid.SetCols(2);
    grid.SetRows(2);
    grid.Cells(0, 0)->SetCellType(ctRichEdit);
    UpdateWindow(grid.GetHandle());
    int variant = 0;
    const double cell20Ms = best([&] { richCellMs(grid, 20000, ++variant); });
    const double cell10Ms = best([&] { richCellMs(grid, 10000, ++variant); });

    std::printf("120,000-character word loaded: %.2f ms wrapped, %.2f ms unwrapped\n", wrapMs, noWrapMs);
    std::printf("GetText of the lines: %.2f ms for 20,000, %.2f ms for 10,000\n", read20Ms, read10Ms);
    std::printf("rich cell loaded and painted: %.2f ms for 20,000 characters, %.2f ms for 10,000\n", cell20Ms,
                cell10Ms);
    std::printf("long word ratio: %.2f\n", wrapMs / noWrapMs);
    std::printf("lines read ratio: %.2f\n", read20Ms / (2 * read10Ms));
    std::printf("rich cell ratio: %.2f\n", cell20Ms / (2 * cell10Ms));
    std::printf("rtf load ratio: %.2f\n", rtfMs / markupMs);
    std::printf("rich layout ratio: %.2f\n", richMs / pangoMs);
    return 0;
}
