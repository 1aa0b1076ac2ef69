// Rich text rendered by the platform's rich-edit control: a short RTF
// document (colours, a centred title, bullets, Chinese) loaded into a
// TKivRichEdit and drawn through EM_FORMATRANGE onto a bitmap.
// Usage: richdemo [output folder]   (writes richtext.png there)
#include <cstdio>
#include <string>

#include "content/KivRichEdit.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Forms.h"

using namespace kiv;

int main(int argc, char** argv) {
    // The output path is the folder from argv[1], or "." when none is given, so `richdemo out`
    // writes out/richtext.png.
    const std::string file = std::string(argc > 1 ? argv[1] : ".") + "/richtext.png";
    TForm form(nullptr);
    TKivRichEdit edit(&form);
    edit.SetParent(&form);
    edit.SetText(
        u"{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil\\fcharset134 "
        u"\\'cb\\'ce\\'cc\\'e5;}}"
        u"{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green96\\blue160;\\red255\\green240\\blue160;}"
        u"\\pard\\qc\\sa120\\fs36\\b\\cf2 Quarterly report \\f1\\u23395?\\u24230?\\u25253?\\u21578?\\par"
        u"\\pard\\sa60\\fs22\\plain\\fs22 Sales grew in every region; the figures in \\cf1\\b "
        u"red\\plain\\fs22  "
        u"need a second look, and \\highlight3 highlighted\\plain\\fs22  notes are new.\\par"
        u"\\pard{\\*\\pn\\pnlvlblt\\pnindent300{\\pntxtb\\u8226?}}\\li360\\fi-360\\plain\\fs22 North: \\i up "
        u"12%\\par"
        u"\\pard{\\*\\pn\\pnlvlblt\\pnindent300{\\pntxtb\\u8226?}}\\li360\\fi-360\\plain\\fs22 South: \\ul "
        u"steady\\par"
        u"\\pard{\\*\\pn\\pnlvlblt\\pnindent300{\\pntxtb\\u8226?}}\\li360\\fi-360\\plain\\fs22\\f1 "
        u"\\u21326?\\u19996?\\u65306? "
        u"\\u22686?\\u38271? 8%\\par"
        u"\\pard\\qr\\plain\\fs18\\i\\cf2 Kivlib rich text\\par}");
    TBitmap picture(480, 260);
    TCanvas* canvas = picture.Canvas();
    canvas->GetBrush()->SetColor(clWhite);
    // The control draws only the text, so the page is painted white first.
    canvas->FillRect(TRect{0, 0, 480, 260});
    FORMATRANGE fr;
    fr.hdc = canvas;
    fr.hdcTarget = canvas;
    // At 96 dpi there are 1440/96 = 15 twips per pixel. This rectangle runs from pixel 10 to
    // pixels 470 by 250, leaving a 10-pixel margin on every side.
    fr.rc = TRect{150, 150, 470 * 15, 250 * 15};  // twips at 96 dpi
    fr.rcPage = TRect{0, 0, 480 * 15, 260 * 15};
    // A range of 0 to -1 covers all the text.
    fr.chrg = CHARRANGE{0, -1};
    // A wParam of 1 draws as well as measures. The returned index of the first character that did
    // not fit is ignored, so any overflow is cut off.
    SendMessage(edit.GetHandle(), EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr));
    // This call lets the control free the formatting data it cached for the range.
    SendMessage(edit.GetHandle(), EM_FORMATRANGE, 0, 0);
    try {
        picture.SavePngToFile(Utf8ToUtf16(file));
    } catch (const Exception& e) {
        // Failures in SavePngToFile arrive as exceptions. The UTF-16 message is converted for
        // stderr, and the program exits with 1.
        std::fprintf(stderr, "richdemo: %s\n", Utf16ToUtf8(e.Message()).c_str());
        return 1;
    }
    std::printf("%s\n", file.c_str());
    return 0;
}
