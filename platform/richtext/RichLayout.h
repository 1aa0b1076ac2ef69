// Layout of a rich-text document with pango, paragraph by paragraph, and
// its drawing on any canvas.
//
// Each paragraph is one pango layout (its runs become attributes: face,
// size, weight, italics, underline types, strike-out, colours, back
// colours, offsets and sub/superscript, hidden text, blue underlined links)
// kept until the paragraph's stamp, the width or the resolution changes.
// The engine places the lines itself, so the six line-spacing rules, space
// before and after, indents and numbering labels follow the paragraph
// format exactly.  Sizes come from twips at the layout's resolution
// (96 dpi on the screen, the device's for EM_FORMATRANGE), so the same
// document renders at any resolution without a scaled cairo matrix.
//
// Sections: configuration, lines and positions (the EM_ line queries),
// drawing, EM_FORMATRANGE.
#pragma once

#include <memory>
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
    // Brings the layout up to date with the document (only changed paragraphs).
    void Update();

    // ---- Lines and positions ----
    int LineCount();
    const TRichLine& Line(int index);
    int LineFromChar(int cp);
    int LineIndex(int line);  // -1 past the last line
    int LineLength(int cp);   // of the line holding cp
    // The top-left of the character's cell (x from the left edge of the width).
    TPoint PosFromChar(int cp);
    int CharFromPos(TPoint p);
    int Height();      // the laid-out height in pixels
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
    struct ParaLayout;
    ParaLayout& paraLayout(int k);
    void layoutPara(int k, ParaLayout& pl);
    void rebuildLines();
    void drawLine(void* cr, int lineIndex, double x, double y, int selMin, int selMax);
    int numberOf(int k) const;

    const TRichDocument& FDoc;
    int FWidth = 0;
    bool FWrap = true;
    bool FDetectUrls = false;
    int FDpi = 96;
    std::vector<std::unique_ptr<ParaLayout>> FParas;
    std::vector<TRichLine> FLines;
    std::vector<int> FParaFirstLine;
    bool FLinesValid = false;
    int FHeight = 0;
    int FWidest = 0;
};

// The stretches of text that read as web or mail addresses ("http://",
// "https://", "ftp://", "mailto:", "file:", "www."), each [start, end).
std::vector<std::pair<int, int>> FindUrls(std::u16string_view text);

// The label a numbered paragraph shows for its number (1-based) in the
// numbering kind and style of its format ("3.", "(c)", "iv)", a bullet).
WideString RichNumberingLabel(const PARAFORMAT2& p, int number);

}  // namespace kiv
