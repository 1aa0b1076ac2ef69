// The rich-text engine's document: paragraphs of formatted runs.
//
// Positions are UTF-16 code units over the whole text, with exactly one CR
// between two paragraphs (none after the last), so a document of n
// paragraphs is the sum of their lengths plus n - 1 long.  A run is a
// stretch of one paragraph in one character format; formats are kept once
// in the document's table (runs hold indexes) so a long document with few
// distinct formats stays small and comparisons are integer compares.  An
// embedded object is a run of one U+FFFC character holding the index of its
// data (the RTF group it came from, kept byte for byte).
//
// Sections: format records (masking, comparing, applying), the document
// (positions, text, editing through fragments, formats of ranges).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Types.h"
#include "platform/richtext/RichEditTypes.h"

namespace kiv {

// ---- Format records ----

// The object replacement character an embedded object stands as.
constexpr char16_t RichObjectChar = 0xFFFC;

// The engine's starting formats: "MS Sans Serif" 8 pt (DEFAULT_CHARSET),
// automatic colours, regular weight; a left-aligned paragraph.
CHARFORMAT2 DefaultRichCharFormat();
PARAFORMAT2 DefaultRichParaFormat();

// The mask bits of the members in which a and b differ (every member the
// engine keeps is compared; the face with its pitch and family).
std::uint32_t CharFormatDifference(const CHARFORMAT2& a, const CHARFORMAT2& b);
std::uint32_t ParaFormatDifference(const PARAFORMAT2& a, const PARAFORMAT2& b);
// Copies the members src's mask names into target, keeping the record
// consistent: bold and weight follow each other, an underline without a
// type is a single underline, sub- and superscript exclude each other.
void ApplyCharFormat(CHARFORMAT2& target, const CHARFORMAT2& src);
void ApplyParaFormat(PARAFORMAT2& target, const PARAFORMAT2& src);
// The full record as the engine stores it: every member masked, the face
// padded with zeros, unused members zero.
CHARFORMAT2 NormalizedCharFormat(const CHARFORMAT2& f);

// The face name of a record as UTF-16 (the record holds GBK bytes), and back
// (at most 31 bytes, cut on a character boundary).
WideString CharFormatFace(const CHARFORMAT2& f);
void SetCharFormatFace(CHARFORMAT2& f, std::u16string_view face);

// ---- The document ----

struct TRichRun {
    int Length = 0;
    int Format = 0;   // index into the document's format table
    int Object = -1;  // index into the object table for an object character
};

struct TRichParagraph {
    WideString Text;
    std::vector<TRichRun> Runs;  // cover Text exactly; an empty paragraph has none
    int MarkFormat = 0;          // the format of the paragraph mark (an empty paragraph's height)
    PARAFORMAT2 Para;
    std::uint64_t Stamp = 0;  // changes whenever the paragraph does (layout caches key on it)
};

class TRichDocument {
public:
    TRichDocument();

    // ---- Positions and text ----
    int GetLength() const;
    // Changes whenever the document does, and is unique in the process: a
    // layout that saw this value has seen exactly this content.
    std::uint64_t Revision() const { return FRevision; }
    // What changed since the revision Since, of the document's recent edits:
    // the first Head and the last Tail units of the text (paragraph marks
    // included) are as they were then, formats too, so a layout can keep
    // what it laid out of them.  False when the document no longer knows
    // (Since is older than the edits it recalls, or not one of its own).
    bool UnchangedSince(std::uint64_t Since, int& Head, int& Tail) const;
    int ParagraphCount() const { return static_cast<int>(FParas.size()); }
    const TRichParagraph& Paragraph(int index) const { return FParas[static_cast<size_t>(index)]; }
    int ParagraphStart(int index) const;
    // The paragraph holding cp (the CR after a paragraph belongs to it); cp is clamped.
    int ParagraphOf(int cp) const;
    // [cpMin, cpMax) clamped, with Separator between paragraphs.
    WideString GetText(int cpMin, int cpMax, std::u16string_view Separator = u"\r") const;
    // The same added to the end of Out (which may have room reserved).
    void AppendTextTo(WideString& Out, int cpMin, int cpMax, std::u16string_view Separator) const;
    WideString GetText() const { return GetText(0, GetLength()); }
    char16_t CharAt(int cp) const;  // CR between paragraphs, 0 past the end

    // ---- Formats ----
    int FormatIndex(const CHARFORMAT2& f);
    const CHARFORMAT2& Format(int index) const { return FFormats[static_cast<size_t>(index)]; }
    int FormatCount() const { return static_cast<int>(FFormats.size()); }
    const CHARFORMAT2& GetDefaultCharFormat() const { return FDefault; }
    // Masked members into the default format (used by empty paragraphs and
    // text that has no format of its own).
    void SetDefaultCharFormat(const CHARFORMAT2& f);

    // The format text typed at cp would take: the character before cp in
    // its paragraph, else the one at cp, else the paragraph mark's.
    CHARFORMAT2 CharFormatAt(int cp) const;
    // The format over [cpMin, cpMax) (an empty range: CharFormatAt), whose
    // mask names the members equal over the whole range.
    CHARFORMAT2 GetCharFormat(int cpMin, int cpMax) const;
    // Applies the masked members of f to [cpMin, cpMax).
    void SetCharFormat(int cpMin, int cpMax, const CHARFORMAT2& f);
    // Applies them to every character, paragraph marks and the default.
    void SetCharFormatAll(const CHARFORMAT2& f);

    PARAFORMAT2 GetParaFormat(int cpMin, int cpMax) const;
    void SetParaFormat(int cpMin, int cpMax, const PARAFORMAT2& f);
    // Puts the whole record f in place as paragraph index's format (undo
    // brings a paragraph's format back this way).
    void SetParagraphFormat(int index, const PARAFORMAT2& f);

    // ---- Link addresses ----
    // A linked run (CFE_LINK) may carry the address it leads to, held once in
    // the document's table; its format names it by number in dwReserved.
    // The number of an address, added to the table when new (at least 1).
    std::uint32_t LinkNumber(std::u16string_view address);
    // The address a format's link leads to; empty when it names none.
    WideString LinkAddress(const CHARFORMAT2& f) const;

    // ---- Objects ----
    const std::string& ObjectData(int index) const { return FObjects[static_cast<size_t>(index)]; }
    int ObjectCount() const { return static_cast<int>(FObjects.size()); }
    // Objects inside [cpMin, cpMax).
    int ObjectsIn(int cpMin, int cpMax) const;

    // ---- Editing ----
    // Replaces [cpMin, cpMax) with the fragment (another document).  The
    // fragment's first paragraph joins the text before cpMin and its last
    // the text after cpMax; with KeepParaFormats its paragraphs bring their
    // own paragraph formats (the joined last one takes the one after cpMax),
    // otherwise new paragraphs take the format of the paragraph at cpMin.
    // Answers the fragment's length.
    int Replace(int cpMin, int cpMax, const TRichDocument& fragment, bool KeepParaFormats);
    // Replaces [cpMin, cpMax) with plain text in one format; CR, LF and CR LF
    // each end a paragraph.  Answers the length inserted (line breaks count 1).
    int ReplaceText(int cpMin, int cpMax, std::u16string_view text, const CHARFORMAT2& format);
    // A copy of [cpMin, cpMax) as a document of its own.
    TRichDocument Extract(int cpMin, int cpMax) const;
    // Takes other's content in place of this one's, as an edit of the
    // stretch where the two differ (a whole text read in again): paragraphs
    // alike at either end keep their stamps, and the edit noted is that
    // stretch, so a layout keeps what it laid out of the rest.  Formats
    // compare by what they hold, objects by their data.
    void TakeContent(TRichDocument&& other);
    void Clear();

    // ---- Building (readers append paragraph by paragraph) ----
    void AppendText(std::u16string_view text, int format);
    void AppendObject(std::string data, int format);
    // Ends the current (last) paragraph with para and starts a new one
    // whose mark takes format.
    void EndParagraph(const PARAFORMAT2& para, int markFormat);
    void SetLastParaFormat(const PARAFORMAT2& para);
    void SetLastMarkFormat(int format);
    void SetMarkFormat(int paraIndex, int format);

    // Checks the invariants (runs cover texts, adjacent runs differ, object
    // runs are one U+FFFC, indexes valid); tests call it after operations.
    bool CheckInvariants() const;

private:
    // A new stamp for the paragraph (its layout is made again).
    void stamp(int paraIndex);
    // A paragraph's whole text and mark changed: stamped, and noted.
    void touch(int paraIndex);
    // A new revision: [Pos, Pos + Removed) of the text became Inserted
    // units, recalled for UnchangedSince.
    void noteEdit(int Pos, int Removed, int Inserted);
    // A new revision the edits recalled do not describe (building, clearing).
    void noteRebuilt();
    // Paragraph k changed by a reader building the document.
    void built(int k);
    void splitRunAt(TRichParagraph& p, int offset);
    void mergeRuns(TRichParagraph& p);
    int formatInto(const TRichDocument& from, int format);
    void invalidateStarts(int fromPara) const;
    // Whether this document's format a and other's format b hold the same.
    bool sameFormat(int a, const TRichDocument& other, int b) const;
    // How many units of p (this document's) and q (other's) agree in text
    // and formats, from their starts or from their ends.
    int alikeUnits(const TRichParagraph& p, const TRichDocument& other, const TRichParagraph& q,
                   bool fromEnd) const;

    std::vector<TRichParagraph> FParas;
    std::vector<CHARFORMAT2> FFormats;
    std::unordered_map<std::string, int> FFormatIndex;
    std::vector<std::string> FObjects;
    std::vector<WideString> FLinks;  // link addresses, numbered from 1
    std::unordered_map<std::u16string, std::uint32_t> FLinkIndex;
    CHARFORMAT2 FDefault;
    mutable std::vector<int> FStarts;  // paragraph starts, valid below FStartsValid
    mutable int FStartsValid = 0;
    std::uint64_t FRevision = 0;
    // The latest edits, oldest first: each made at revision Since.
    struct TEditRecord {
        std::uint64_t Since = 0;
        int Pos = 0, Removed = 0, Inserted = 0;
    };
    std::vector<TEditRecord> FEdits;
};

}  // namespace kiv
