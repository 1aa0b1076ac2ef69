// Layout of a rich-text document with pango, paragraph by paragraph, and
// its drawing on any canvas.
//
// Each paragraph is a pango layout (its runs become attributes: face,
// size, weight, italics, underline types, strike-out, colours, back
// colours, offsets and sub/superscript, hidden text, blue underlined links)
// kept until the paragraph's stamp, the width or the resolution changes
// (a new text colour only recolours the paragraphs drawn next).  Paragraphs
// are laid out from the top as far as a query or a drawing needs them, so
// showing the first lines of a long document lays out those alone; the
// height, the widest line and the line count lay out the whole document.
// An edit lays out again only the paragraphs it changed: the lines after them
// keep their layouts and move by the height and the length it changed.
// The engine places the lines itself, so the six line-spacing rules, space
// before and after, indents and numbering labels follow the paragraph
// format exactly.  Sizes come from twips at the layout's resolution
// (96 dpi on the screen, the device's for EM_FORMATRANGE), so the same
// document renders at any resolution without a scaled cairo matrix.
// Pango wraps ordinary paragraphs; one holding a word too long for a line is
// measured once and broken here (pango would cut such a word at a cost
// growing with the square of its length).  A paragraph longer than one pango
// layout can measure (pango counts in 32-bit units of 1/1024 pixel) is laid
// out in pieces of a few thousand characters, each starting at one of its
// lines, so it wraps as one layout of it would; without wrapping, such a
// line goes on on the next line.  An edit in it (typing, a paragraph split
// in two or two joined) lays out again the pieces about the change and
// keeps the rest: the document tells what stretch of its text changed.  Its
// pieces used last keep their pango layouts (pango holds some 45 bytes a
// character); the others keep the measures of their lines and are laid out
// again when a line of theirs is drawn or asked about.  Past a thousand
// paragraphs holding a layout, those placed longest ago keep their lines'
// measures alone likewise.  The layout is brought up to date only when the
// document's revision changes, so line queries cost a lookup.
//
// Sections: configuration, lines and positions (the EM_ line queries),
// drawing, EM_FORMATRANGE, and a cache of laid-out documents for repaints.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/richtext/RichDocument.h"

namespace kiv {

class TCanvas;

struct TRichLine {
    int Para = 0;
    int Start = 0;   // document position of the line's first character
    int Length = 0;  // without the paragraph's CR
    int Top = 0;     // device pixels from the document's top
    int Height = 0;
    int Baseline = 0;  // from Top
};

class TRichLayout {
public:
    explicit TRichLayout(const TRichDocument& doc);
    ~TRichLayout();
    TRichLayout(const TRichLayout&) = delete;
    TRichLayout& operator=(const TRichLayout&) = delete;

    // ---- Configuration ----
    // The wrap width in device pixels; Wrap false lays each paragraph out on
    // as few lines as its breaks allow.
    void SetWidth(int width, bool wrap);
    int GetWidth() const { return FWidth; }
    bool GetWrap() const { return FWrap; }
    void SetDpi(int dpi);
    // Shows web and mail addresses in the text as links (blue, underlined)
    // without changing the document's formats.
    void SetDetectUrls(bool Value);
    int GetDpi() const { return FDpi; }
    // One colour for all text, links and numbering labels included (a cell
    // painted on the selection colour shows in the highlight text colour);
    // clNone: each run's own.
    void SetTextColor(TColor Value);
    // Follows the document's changes: the layouts of unchanged paragraphs
    // are kept, the others are laid out again when next needed.
    void Update();

    // ---- Lines and positions ----
    int LineCount();
    const TRichLine& Line(int index);
    int LineFromChar(int cp);
    int LineIndex(int line);  // -1 past the last line
    int LineLength(int cp);   // of the line holding cp
    // The top-left of the character's cell (x from the left edge of the width).
    TPoint PosFromChar(int cp);
    // Just after the line's last character: where a caret at the end of a
    // wrapped line stands (PosFromChar of that position is on the next line).
    TPoint LineEndPos(int line);
    int CharFromPos(TPoint p);
    int Height();  // the laid-out height in pixels
    // Whether the text reaches below height pixels: laid out as far as that
    // takes, a long paragraph only down to there.
    bool TallerThan(int height);
    int WidestLine();  // in pixels, indents included

    // ---- Drawing ----
    // Draws the lines meeting [clipTop, clipBottom) (layout pixels) with the
    // layout's (0, 0) at origin; selection [selMin, selMax) is inverted.
    void Draw(TCanvas* canvas, TPoint origin, int clipTop, int clipBottom, int selMin = 0, int selMax = 0);

    // ---- EM_FORMATRANGE ----
    // From fr.chrg.cpMin, places whole lines in fr.rc (twips on fr.hdc at
    // this layout's resolution) until the next would pass its bottom or
    // fr.chrg.cpMax is reached; at least one line (clipped) when the range
    // is not empty.  Renders when asked, else sets fr.rc.bottom to the
    // height used.  Answers the position after the last line placed.
    int FormatRange(FORMATRANGE& fr, bool render);

    int TwipsToPixels(int twips) const;

private:
    struct Piece;
    struct ParaLayout;
    // Old layouts whose pieces a paragraph laid out after an edit may take:
    // Head's for the first HeadUnits units of its text, which are Head's
    // first ones; Tail's for its last TailUnits, which are Tail's last.
    struct Reuse {
        ParaLayout* Head = nullptr;
        int HeadUnits = 0;
        ParaLayout* Tail = nullptr;
        int TailUnits = 0;
    };
    // What the layouts kept from before the latest edits offer paragraph k.
    Reuse reuseFor(int k) const;
    // The lines of paragraphs up to k (to the last when k is past it) laid out.
    void layoutThrough(int k);
    // Lays out paragraphs until line li exists; false past the last line.
    bool haveLine(int li);
    // Lays out paragraphs until the lines reach down to y (layout pixels).
    void layoutDownTo(int y);
    void layoutAll() { layoutThrough(FDoc.ParagraphCount() - 1); }
    // Placed paragraph k with its pango layout, made again if it was let go.
    ParaLayout& live(int k);
    void letGo(ParaLayout& pl);
    // Places paragraph FLaidOut after the lines placed, laid out when it has
    // no layout (in part when a stop is given: see layoutPara).
    void placeNext(int stopOffset = -1, int stopHeight = 0);
    // Takes back the paragraph placed in part, so that it is placed whole.
    void dropPartial();
    // Places paragraph FLaidOut, a long one only until its lines reach
    // stopHeight below the line holding stopOffset (while FPartialAllowed).
    void placeNextInPart(int stopOffset, int stopHeight);
    // Places paragraph FLaidOut as far as a view or page showing stopHeight
    // pixels of it needs (a long one in part while FPartialAllowed); the one
    // placed in part before it is placed whole first.
    void placeNextShowing(int stopHeight);
    // haveLine, placing paragraphs so (FormatRange shows a page).
    bool haveLineShowing(int li, int stopHeight);
    // Allows a paragraph placed in part for its life.
    struct TPartialScope {
        bool& Flag;
        explicit TPartialScope(bool& f) : Flag(f) { Flag = true; }
        ~TPartialScope() { Flag = false; }
        TPartialScope(const TPartialScope&) = delete;
        TPartialScope& operator=(const TPartialScope&) = delete;
    };
    // Drops the lines of paragraphs k and on.
    void truncatePlaced(int k);
    // After an edit put paragraphs [first, newEnd) where [first, oldEnd)
    // stood: those are laid out and placed, the placed ones after them move
    // (Renumber: placed again from first, as numbering may change on).
    void replacePlaced(int first, int oldEnd, int newEnd, bool Renumber);
    // Paragraph k's runs in the text colour in force, its lines unchanged.
    void recolour(int k, ParaLayout& pl);
    // Lays out paragraph k, showing number when it is numbered; reuse, when
    // given, names layouts from before an edit whose pieces the edit left
    // alone are taken over.  With stopOffset, a paragraph in pieces is laid
    // out only until its lines reach stopHeight below the line holding that
    // offset (marked Partial).
    void layoutPara(int k, int number, ParaLayout& pl, const Reuse* reuse = nullptr, int stopOffset = -1,
                    int stopHeight = 0);
    // How many UTF-16 units of paragraph k one pango layout takes: its
    // largest font cannot make them wider than pango can count.
    int pieceUnits(int k) const;
    // The piece's stretch of paragraph k with its attributes (text in color,
    // or each run's own for clNone) into the piece's pango layout, with a
    // line separator before each offset in breaks.
    void setPieceText(int k, Piece& pc, const std::vector<int>& breaks, TColor color);
    // A pango layout for piece pc of paragraph k laid out as pl: the
    // paragraph's font (base, a PangoFontDescription), indent and tab stops
    // (the first piece holds the first line), no text, not wrapped.
    void newPieceLayout(int k, const ParaLayout& pl, Piece& pc, bool first, const void* base);
    // The width a piece of pl wraps at.
    int pieceRoom(const ParaLayout& pl, bool first) const;
    // Piece i of paragraph k with its pango layout, made again if it was let go.
    void livePiece(int k, ParaLayout& pl, size_t i);
    // Past kLivePieces pieces holding a pango layout, those used longest ago
    // let theirs go (never piece keep).
    void keepPiecesLive(ParaLayout& pl, size_t keep);
    // The paragraph of line li laid out, the line's piece with its pango layout.
    ParaLayout& liveLine(int li);
    // Where the lines of a paragraph holding words too long for a line break
    // (offsets in the paragraph, ascending; none for other paragraphs),
    // measured once at the lines' widths, Shaped or letter by letter.  With
    // AllLines every break is decided here; otherwise only the long words
    // are cut and pango wraps.
    std::vector<int> lineBreaks(int k, const Piece& pc, int availFirst, int availRest, bool AllLines,
                                bool Shaped);
    // Whether a line of the piece's layout inks past its room.
    bool linesOverflow(const Piece& pc, int availFirst, int availRest);
    // The side of the square box an embedded object in format f shows as.
    int objectSide(const CHARFORMAT2& f) const;
    // Line li placed with the layout's (0, 0) at (x, y), its paragraph
    // recoloured to the text colour in force.
    struct PlacedLine;
    PlacedLine placeLine(int li, double x, double y);
    // The colour (0x00BBGGRR) of paragraph k's numbering label.
    std::uint32_t labelColour(int k) const;
    // The boxes of the objects on a placed line: left edge and width.
    std::vector<std::pair<double, double>> objectSpans(int li, const PlacedLine& p);
    void drawLine(void* cr, int lineIndex, double x, double y, int selMin, int selMax);
    // Lines first..last, drawn at (x, y) and clipped to area (logical), told
    // to the canvas's recorder when it has one.
    void recordLines(TCanvas& canvas, const TRect& area, int first, int last, int x, int y);

    const TRichDocument& FDoc;
    int FWidth = 0;
    bool FWrap = true;
    bool FDetectUrls = false;
    TColor FTextColor = clNone;
    int FDpi = 96;
    // One entry per paragraph: none until first laid out; a kept layout
    // stays until its paragraph changes.
    std::vector<std::unique_ptr<ParaLayout>> FParas;
    std::vector<std::uint64_t> FStamps;  // each paragraph's stamp when FParas was matched to it
    bool FParasValid = false;
    std::uint64_t FRevision = 0;  // the document's when FParas was matched to it
    // The lines of paragraphs [0, FLaidOut), in order, and where the next
    // paragraph starts.  Of each such paragraph: its first line, its top, how
    // many paragraphs before it share its numbering, and its widest line.
    struct PlacedPara {
        int Top = 0;
        int Run = 0;
        int Widest = 0;
    };
    std::vector<TRichLine> FLines;
    std::vector<int> FParaFirstLine;
    std::vector<PlacedPara> FPlaced;
    int FLaidOut = 0;
    int FNextTop = 0;
    int FWidest = 0;  // of the lines laid out
    // Paragraphs holding a pango layout: past kLiveLayouts, those placed keep
    // the measures of their lines alone, so a long document does not hold a
    // pango layout per paragraph.
    int FLive = 0;
    // The layouts in pieces of the paragraphs at the ends of the latest
    // edit's stretch, until the paragraphs there are laid out again: each
    // with the document's revision it was laid out at, and where its
    // paragraph stood then (its start, and its end's distance from the
    // text's end).
    struct Previous {
        std::unique_ptr<ParaLayout> Layout;
        std::uint64_t Revision = 0;
        int Start = 0, FromEnd = 0;
        bool HeadTaken = false, TailTaken = false;  // its pieces before and after the change handed over
    };
    std::vector<Previous> FPrevious;
    int FLength = 0;  // the document's when FParas was matched to it
    // Past the budget, the live paragraphs from here down let their layouts
    // go first (see placeNext).
    int FLetGoFrom = 0;
    std::uint64_t FPieceUses = 0;  // counts pieces made and asked for (see keepPiecesLive)
    // The last paragraph placed when FormatRange or TallerThan laid out only
    // its first lines (a cell or a page of a paragraph in pieces shows a few);
    // -1 when none.  Anything else asked of the layout takes it back first.
    int FPartial = -1;
    bool FPartialAllowed = false;  // while FormatRange or TallerThan runs
};

// Laid-out documents kept for repainting, each under a caller's key (a cell,
// say) with what it was read from: the source bytes and the character format
// text without one of its own takes.  Finding the same key with the same
// source answers the layout kept, so an unchanged document is read and laid
// out once, not at every paint.  The least recently used go first once the
// documents kept hold more than CharBudget characters (the latest stays).
class TRichLayoutCache {
public:
    explicit TRichLayoutCache(int CharBudget = 1 << 19) : FBudget(CharBudget) {}
    TRichLayoutCache(const TRichLayoutCache&) = delete;
    TRichLayoutCache& operator=(const TRichLayoutCache&) = delete;

    // The layout kept for Key when it was read from Source with Format; none otherwise.
    TRichLayout* Find(const void* Key, std::string_view Source, const CHARFORMAT2& Format);
    // Keeps a copy of Doc, read from Source with Format, under Key; answers its layout.
    TRichLayout& Store(const void* Key, std::string_view Source, const CHARFORMAT2& Format,
                       const TRichDocument& Doc);
    int GetCount() const { return static_cast<int>(FEntries.size()); }

private:
    struct Entry {
        const void* Key = nullptr;
        std::string Source;
        CHARFORMAT2 Format;
        TRichDocument Doc;
        std::unique_ptr<TRichLayout> Layout;  // over Doc, which the list never moves
    };
    void remove(std::list<Entry>::iterator it);

    std::list<Entry> FEntries;  // the most recently used first
    std::unordered_map<const void*, std::list<Entry>::iterator> FIndex;
    int FBudget;
    long long FChars = 0;
};

// The stretches of text that read as web or mail addresses ("http://",
// "https://", "ftp://", "mailto:", "file:", "www."), each [start, end).
std::vector<std::pair<int, int>> FindUrls(std::u16string_view text);

// The label a numbered paragraph shows for its number (1-based) in the
// numbering kind and style of its format ("3.", "(c)", "iv)", a bullet).
WideString RichNumberingLabel(const PARAFORMAT2& p, int number);

}  // namespace kiv
