// Files other programs write, loaded into TKivRichEdit through its menu's
// "load from file" and saved back through "save to file": the text, the
// font and size of each kind of run and the address of a link survive both
// ways.  The fixtures are the bytes as those programs write them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "content/KivRichEdit.h"
#include "platform/controls/Menus.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/Strings.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/FileDialogs.h"
#include "tests/platform/controls/EditTestUtil.h"

namespace kiv::test {
namespace {

// A paragraph as LibreOffice writes it: the Latin runs in \loch\f0 at 8
// points, the Chinese run given its own font and size as the associated
// double-byte ones (\dbch\af2\afs36, 宋体 at 18 points).
const char kLibreOfficeChinese[] =
    "{\\rtf1\\ansi\\deff0\\adeflang1025\r\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}"
    "{\\f1\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}"
    "{\\f2\\fnil\\fprq2\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\s0\\snext0\\widctlpar\\hyphpar0\\ltrpar\\cf0\\kerning1\\dbch\\af2\\langfe2052\\afs24"
    "\\alang1081\\loch\\f0\\fs24\\lang2052 Normal;}}\r\n"
    "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
    "{\\info{\\creatim\\yr2026\\mo12\\dy14\\hr9\\min12}}\\deftab709\r\n"
    "\\hyphauto1\\viewscale100\r\n"
    "{\\*\\pgdsctbl\r\n{\\pgdsc0\\pgdscuse451\\pgwsxn11906\\pghsxn16838\\pgdscnxt0 Default Page Style;}}\r\n"
    "\\formshade\\paperh16838\\paperw11906\\sectd\\sbknone\\pgndec\\sftnnar\\saftnnrlc\\sectunlocked1\r\n"
    "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s0\\widctlpar\\hyphpar0\\ltrpar\\cf0\\kerning1"
    "\\dbch\\af2\\langfe2052\\afs24\\alang1081\\loch\\f0\\fs24\\lang2052{\\rtlch \\ltrch\\loch\\fs16\r\n"
    "Total }{\\dbch\\af2\\afs36\\rtlch \\ltrch\\loch\\fs16\\loch\\f0\r\n"
    "\\u21512\\'3f\\u35745\\'3f}{\\rtlch \\ltrch\\loch\\fs16\r\n"
    " 8pt}\r\n"
    "\\par }";

// A document as LibreOffice writes it: the sizes of the body text live in
// the style sheet (Text Body, \\s20), which is not applied, so its paragraphs
// name no size and are RTF's 12 points; the heading names its 16 points,
// one run its 8, and the Chinese run in body text takes the body's size.
const char kLibreOfficeBody[] =
    "{\\rtf1\\ansi\\deff0\\adeflang1025\r\n"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Liberation Serif{\\*\\falt Times New Roman};}"
    "{\\f1\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}"
    "{\\f2\\fnil\\fprq2\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
    "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
    "{\\stylesheet{\\s0\\snext0\\widctlpar\\hyphpar0\\ltrpar\\cf0\\kerning1\\dbch\\af2\\langfe2052\\afs24"
    "\\alang1081\\loch\\f0\\fs24\\lang2052 Normal;}\r\n"
    "{\\s1\\sbasedon0\\snext20\\ilvl0\\outlinelevel0\\sb240\\sa120\\keepn\\dbch\\af2\\afs32\\ab"
    "\\loch\\f1\\fs32\\b Heading 1;}\r\n"
    "{\\s20\\sbasedon0\\snext20\\sl276\\slmult1\\sb0\\sa140 Text Body;}}\r\n"
    "{\\*\\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}"
    "{\\info{\\creatim\\yr2026\\mo12\\dy14\\hr9\\min12}}\\deftab709\r\n"
    "\\hyphauto1\\viewscale100\r\n"
    "\\formshade\\paperh16838\\paperw11906\\sectd\\sbknone\\pgndec\\sftnnar\\saftnnrlc\\sectunlocked1\r\n"
    "{\\*\\ftnsep\\chftnsep}\\pgndec\\pard\\plain \\s1\\ilvl0\\outlinelevel0\\sb240\\sa120\\keepn"
    "\\dbch\\af2\\afs32\\ab\\loch\\f1\\fs32\\b{\\loch\r\n"
    "Heading}\r\n"
    "\\par \\pard\\plain \\s20\\loch\r\n"
    "Body text {\\b bold} end\r\n"
    "\\par \\pard\\plain \\s20\\loch{\\loch\r\n"
    "Latin }{\\dbch\\af2\\loch\r\n"
    "\\u20013\\'3f\\u25991\\'3f}{\\loch\r\n"
    " tail}\r\n"
    "\\par \\pard\\plain \\s20\\loch{\\loch\r\n"
    "Small }{\\loch\\fs16\r\n"
    "print}\r\n"
    "\\par }";

// The smallest RTF with text in RTF's default size.
const char kNoSize[] = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain hello\\par}";

// A link as word processors write it: the field's instruction holds the
// address, its result the text shown.
const char kHyperlinkField[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
    "\\pard\\plain \\f0\\fs20 See {\\field{\\*\\fldinst HYPERLINK \"http://example.com/x\" }"
    "{\\fldrslt {\\ul\\cf0 example}}} here.\\par }";

// Plain text that says it is UTF-8 (with the byte-order mark), and the same
// lines in GBK as Chinese editors write them.  Saving writes GBK, which
// holds every character here.
const char kUtf8WithMark[] =
    "\xEF\xBB\xBF\xC3\xA9\xC3\xBC \xE5\x90\x88\xE8\xAE\xA1\r\n"
    "\xE7\xAC\xAC\xE4\xBA\x8C\xE8\xA1\x8C";
const char kGbk[] = "\xBA\xCF\xBC\xC6\r\n\xB5\xDA\xB6\xFE\xD0\xD0";

struct Probe {
    int Pos;
    const char16_t* Face;  // nullptr: not checked
    int Size;              // points, 0: not checked
    bool Link;
};

struct Case {
    const char* Name;
    const char16_t* File;
    std::string Bytes;
    const char16_t* Text;
    std::vector<Probe> Probes;
    std::string SavedHolds;  // bytes the saved file must hold
};

class RichFileFixtures : public EditTestBase {
protected:
    void TearDown() override {
        DialogService::Reset();
        EditTestBase::TearDown();
    }
    // Chooses File in the next file dialog of the given kind.
    static void answer(TCommonDialogKind Kind, const WideString& File) {
        DialogService::SetHandler(Kind, [File](TDialogRequest& q) {
            static_cast<TFileDialogData*>(q.Data)->FileName = File;
            return true;
        });
    }
    static void click(TKivRichEdit* r, int Tag) {
        TPopupRichMenu* menu = r->GetRichPopupMenu();
        menu->Init();
        for (int i = 0; i < menu->GetItems()->GetCount(); ++i)
            if (TMenuItem* item = menu->GetItems()->GetItems(i); !item->IsLine() && item->GetTag() == Tag)
                return item->Click();
        FAIL() << "no menu item " << Tag;
    }
    static void write(const WideString& File, const std::string& Bytes) {
        TFileStream f(File, fmCreate);
        f.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    }
    static std::string read(const WideString& File) {
        TFileStream f(File, fmOpenRead);
        std::string bytes(static_cast<size_t>(f.GetSize()), '\0');
        if (!bytes.empty()) f.ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
        return bytes;
    }
    static void expectContent(TKivRichEdit* r, const Case& c, const char* When) {
        EXPECT_EQ(Utf16ToUtf8(r->GetText()), Utf16ToUtf8(c.Text)) << c.Name << When;
        for (const Probe& p : c.Probes) {
            r->SetSelection(p.Pos, p.Pos + 1, false);
            TKivTextAttributes* a = r->GetSelAttributes();
            if (p.Face) {
                EXPECT_EQ(Utf16ToUtf8(a->GetName()), Utf16ToUtf8(p.Face))
                    << c.Name << When << " at " << p.Pos;
            }
            if (p.Size) {
                EXPECT_EQ(a->GetSize(), p.Size) << c.Name << When << " at " << p.Pos;
            }
            EXPECT_EQ(a->GetLink(), p.Link) << c.Name << When << " at " << p.Pos;
        }
    }
};

TEST_F(RichFileFixtures, LoadThroughTheMenuAndSaveBack) {
    const Case cases[] = {
        {"LibreOfficeChineseRun",
         u"lo-chinese.rtf",
         kLibreOfficeChinese,
         u"Total 合计 8pt",
         {{0, u"Liberation Serif", 8, false},
          {6, u"宋体", 18, false},
          {7, u"宋体", 18, false},
          {8, u"Liberation Serif", 8, false}},
         ""},
        {"LibreOfficeBodyText",
         u"lo-body.rtf",
         kLibreOfficeBody,
         u"Heading\r\nBody text bold end\r\nLatin 中文 tail\r\nSmall print",
         {{0, u"Liberation Sans", 16, false},
          {9, u"Liberation Serif", 12, false},
          {19, u"Liberation Serif", 12, false},
          {30, u"Liberation Serif", 12, false},
          {33, u"宋体", 12, false},
          {34, u"宋体", 12, false},
          {37, u"Liberation Serif", 12, false},
          {43, u"Liberation Serif", 12, false},
          {49, u"Liberation Serif", 8, false}},
         "\\fs24 Body text "},
        {"NoSizeNamed", u"no-size.rtf", kNoSize, u"hello", {{0, u"Arial", 12, false}}, "\\fs24 hello"},
        {"HyperlinkAddress",
         u"link.rtf",
         kHyperlinkField,
         u"See example here.",
         {{0, nullptr, 0, false}, {4, nullptr, 0, true}, {10, nullptr, 0, true}, {12, nullptr, 0, false}},
         "HYPERLINK \"http://example.com/x\""},
        {"Utf8TextWithMark", u"utf8.txt", kUtf8WithMark, u"éü 合计\r\n第二行", {}, ""},
        {"GbkText", u"gbk.txt", kGbk, u"合计\r\n第二行", {}, ""},
    };
    for (const Case& c : cases) {
        const WideString in = GetTempDir() + u"kiv-fixture-" + c.File;
        const WideString out = GetTempDir() + u"kiv-fixture-saved-" + c.File;
        write(in, c.Bytes);
        TKivRichEdit* r = Make<TKivRichEdit>(10, 10, 300, 120, u"");
        answer(TCommonDialogKind::Open, in);
        click(r, 8);
        expectContent(r, c, " (loaded)");

        answer(TCommonDialogKind::Save, out);
        click(r, 9);
        const std::string saved = read(out);
        if (!c.SavedHolds.empty()) {
            EXPECT_NE(saved.find(c.SavedHolds), std::string::npos) << c.Name << ": " << saved;
        }
        r->SetText(u"other");
        answer(TCommonDialogKind::Open, out);
        click(r, 8);
        expectContent(r, c, " (saved and loaded again)");
        delete r;
        DeleteFile(in);
        DeleteFile(out);
    }
}

#ifdef KIV_RICHCOPY
// richcopy IN.rtf OUT.rtf writes every size it read, and text whose RTF named
// none comes out at 12 points.
TEST_F(RichFileFixtures, RichcopyKeepsTheSizesOfTextNamingNone) {
    struct CopyCase {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Holds;
    };
    const CopyCase cases[] = {
        {"NoSizeNamed", kNoSize, {"\\fs24 hello"}},
        {"LibreOfficeBodyText", kLibreOfficeBody, {"\\fs32\\b Heading", "\\fs24 Body text ", "\\fs16 print"}},
    };
    for (const CopyCase& c : cases) {
        const WideString in = GetTempDir() + u"kiv-richcopy-size-in.rtf";
        const WideString out = GetTempDir() + u"kiv-richcopy-size-out.rtf";
        write(in, c.Bytes);
        DeleteFile(out);
        const std::string command =
            std::string(KIV_RICHCOPY) + " '" + Utf16ToUtf8(in) + "' '" + Utf16ToUtf8(out) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.Name;
        const std::string copied = read(out);
        for (const std::string& h : c.Holds)
            EXPECT_NE(copied.find(h), std::string::npos) << c.Name << ": " << copied;
        DeleteFile(in);
        DeleteFile(out);
    }
}
#endif

}  // namespace
}  // namespace kiv::test
