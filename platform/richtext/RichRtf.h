// RTF in and out of the rich-text document, and the plain-text and Unicode
// transfers of EM_STREAMIN / EM_STREAMOUT.
//
// The reader takes the subset other word processors write for formatted
// text: font and colour tables, character and paragraph formatting, \u with
// \uc, \'hh in the font's code page (else \ansicpg), old-style \pn
// numbering, HYPERLINK fields (linked text keeping its address), the font
// and size given to double-byte text (\dbch with \af, \afs), table rows as
// tab-separated paragraphs, and \object / \pict groups kept whole as one
// object character.
// Other destinations are skipped with their text and unknown words ignored.
// It is built for untrusted input: nesting is bounded, numbers saturate at
// 32 bits, \bin is checked against the data, and it parses into a scratch
// document that the caller swaps in only on success.
//
// The writer produces {\rtf1\ansi\ansicpg936\deff0 with the fonts and
// colours in use, \uc1, \uN? above 127 and the words where a format
// differs from the default.
#pragma once

#include <string>
#include <string_view>

#include "platform/richtext/RichDocument.h"

namespace kiv {

// Why a stream was refused; the value lands in EDITSTREAM's dwError.
enum class TRtfError : DWORD {
    None = 0,
    NotRtf = 0x8001,     // does not start with "{\rtf"
    TooDeep = 0x8002,    // groups nested deeper than RtfMaxNesting
    BadBinary = 0x8003,  // \binN beyond the data
    TooLarge = 0x8004,   // more than the engine's text limit
};

constexpr int RtfMaxNesting = 2000;

// Parses data into out (cleared first; its default format at 12 points is
// the base of \plain and of text before any formatting).  On failure out is
// left in an unspecified state and the error is answered; a caller keeps its
// document by parsing into a scratch one.
TRtfError ReadRtf(std::string_view data, TRichDocument& out);

// [cpMin, cpMax) of doc as RTF; NoObjects writes a space per object.
std::string WriteRtf(const TRichDocument& doc, int cpMin, int cpMax, bool NoObjects = false);

// Decodes bytes of a Windows code page (936 GBK, 1252, 950, ...; 0 or an
// unknown one: GBK); bytes that do not decode become U+FFFD.
WideString DecodeCodePage(std::string_view bytes, int codePage);
// The code page of an RTF/GDI charset (134 -> 936), 0 when the charset has none.
int CharsetCodePage(int charset);

// ---- Streaming (EM_STREAMIN / EM_STREAMOUT) ----

// Reads everything the callback gives (bounded by the text limit) and puts
// it in doc: SF_RTF (and SF_RTFNOOBJS) as RTF, SF_TEXT as GBK text (as
// UTF-8 when it starts with the UTF-8 byte-order mark, which is dropped),
// SF_TEXT | SF_UNICODE as UTF-16; CR, LF or CR LF end a paragraph.  With
// SFF_SELECTION it replaces sel, else the whole document.  Plain text takes
// textFormat.  On success sel becomes the inserted stretch and the count of
// characters read is answered; on failure (callback error or refused data)
// es.dwError is set, doc is unchanged and 0 is answered.
LRESULT RichStreamIn(TRichDocument& doc, CHARRANGE& sel, WPARAM flags, EDITSTREAM& es,
                     const CHARFORMAT2& textFormat);
// Writes doc (or sel with SFF_SELECTION) through the callback in chunks:
// SF_RTF / SF_RTFNOOBJS as RTF, SF_TEXT as GBK with CR LF between
// paragraphs (as UTF-8 behind its byte-order mark when GBK cannot hold the
// whole text), SF_TEXT | SF_UNICODE as UTF-16.  Answers the count of
// characters written; a callback error lands in es.dwError.
LRESULT RichStreamOut(const TRichDocument& doc, CHARRANGE sel, WPARAM flags, EDITSTREAM& es);

}  // namespace kiv
