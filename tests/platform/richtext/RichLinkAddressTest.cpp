// A link's address through the edits a document goes through: read from a
// HYPERLINK field, copied into another document, typed into, and written
// back as the field's instruction.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Strings.h"
#include "platform/richtext/RichRtf.h"

namespace kiv {
namespace {

// Two HYPERLINK fields, the second with its instruction in its own group, with results "example"
// at units 4 to 10 and "more"; the cases expect the written instructions to end at each address,
// without the \o tip.
const char kLinkRtf[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}See {\\field{\\*\\fldinst HYPERLINK "
    "\"http://example.com/x\" \\\\o \"tip\"}{\\fldrslt example}} and "
    "{\\field{\\*\\fldinst {HYPERLINK \\\\l \"mark\" }}{\\fldrslt more}}.\\par}";

struct LinkCase {
    const char* Name;
    std::function<TRichDocument(const TRichDocument&)> Edit;
    const char16_t* Text;
    std::string Written;  // the fields' instructions, in order
};

// Cuts from each "HYPERLINK" to the next '}' and joins the pieces with ';', so a case compares
// only the instructions, in order, and not the rest of the written RTF.
std::string instructions(const std::string& rtf) {
    std::string all;
    for (size_t at = rtf.find("HYPERLINK"); at != std::string::npos; at = rtf.find("HYPERLINK", at + 1)) {
        const size_t end = rtf.find('}', at);
        all += rtf.substr(at, end - at) + ";";
    }
    return all;
}

TEST(RichLinkAddress, SurvivesReadingCopyingTypingAndWriting) {
    const LinkCase cases[] = {
        {"ReadAndWritten", [](const TRichDocument& d) { return d; }, u"See example and more.",
         "HYPERLINK \"http://example.com/x\";HYPERLINK \"more\";"},
        {"CopiedIntoAnotherDocument",
         [](const TRichDocument& d) {
             TRichDocument other;
             // "[]" comes first so that the copy lands at unit 1, between the brackets.
             other.ReplaceText(0, 0, u"[]", other.GetDefaultCharFormat());
             // Extract(4, 11) is "example", the first link's result alone, so only its field is
             // expected back.
             other.Replace(1, 1, d.Extract(4, 11), true);
             return other;
         },
         u"[example]", "HYPERLINK \"http://example.com/x\";"},
        {"TypedIntoTheLink",
         [](const TRichDocument& d) {
             TRichDocument typed = d;
             // Units 0 to 7 are "See exam", so "EE" goes inside the link's result; taking the
             // format at 8 keeps the typed letters in the link, and both addresses are expected
             // unchanged.
             typed.ReplaceText(8, 8, u"EE", typed.CharFormatAt(8));
             return typed;
         },
         u"See examEEple and more.", "HYPERLINK \"http://example.com/x\";HYPERLINK \"more\";"},
    };
    for (const LinkCase& c : cases) {
        TRichDocument read;
        // Each case reads the RTF anew, since Edit takes the document as read and returns another.
        ASSERT_EQ(ReadRtf(kLinkRtf, read), TRtfError::None);
        TRichDocument edited = c.Edit(read);
        EXPECT_TRUE(edited.CheckInvariants()) << c.Name;
        EXPECT_EQ(Utf16ToUtf8(edited.GetText()), Utf16ToUtf8(c.Text)) << c.Name;
        const std::string rtf = WriteRtf(edited, 0, edited.GetLength());
        EXPECT_EQ(instructions(rtf), c.Written) << c.Name << "\n" << rtf;
        // And read once more, the addresses are the same.
        TRichDocument again;
        // Reading back what was written must give the same instructions when written once more.
        ASSERT_EQ(ReadRtf(rtf, again), TRtfError::None) << c.Name;
        EXPECT_EQ(instructions(WriteRtf(again, 0, again.GetLength())), c.Written) << c.Name;
    }
}

}  // namespace
}  // namespace kiv
