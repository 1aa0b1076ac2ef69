// Margins and band parameters: defaults, copying by value, adapters, and the
// byte layout of every band record read and written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/StreamUtils.h"
#include "printing/ReportObj.h"
#include "tests/printing/RecordBytes.h"

namespace kiv {
namespace {

using test::Bytes;

// A default TPageMargins has 15 on each side, and a default TPageHeaderParams has Arial 8 for both
// of its fonts, colour 0xFFFFFF and centred alignment.
TEST(ReportObjTest, DefaultsAreFifteenMillimetreMarginsAndArialEightOnWhite) {
    TPageMargins margins;
    EXPECT_EQ(margins.GetLeft(), 15);
    EXPECT_EQ(margins.GetTop(), 15);
    EXPECT_EQ(margins.GetRight(), 15);
    EXPECT_EQ(margins.GetBottom(), 15);
    TPageHeaderParams header;
    EXPECT_EQ(header.GetFont().GetName(), u"Arial");
    EXPECT_EQ(header.GetFont().GetSize(), 8);
    EXPECT_EQ(header.GetDetailFont().GetName(), u"Arial");
    EXPECT_EQ(header.GetDetailFont().GetSize(), 8);
    EXPECT_EQ(header.GetColor(), 0xFFFFFF);
    EXPECT_EQ(header.GetAlign(), taCenter);
}

TEST(ReportObjTest, AssignCopiesFontsByValue) {
    TFooterParams source, target;
    source.GetFont().SetName(u"Courier New");
    source.SetColor(0x123456);
    source.SetLeftText(u"L");
    source.SetMiddleText(u"M");
    source.SetRightText(u"R");
    target.Assign(&source);
    // Changing the source after Assign must leave the target alone; if Assign shared the font
    // object, the target would read "Times New Roman" here.
    source.GetFont().SetName(u"Times New Roman");
    EXPECT_EQ(target.GetFont().GetName(), u"Courier New");
    EXPECT_EQ(target.GetColor(), 0x123456);
    EXPECT_EQ(target.GetLeftText() + target.GetMiddleText() + target.GetRightText(), u"LMR");

    TPageHeaderParams header, headerCopy;
    header.GetDetailFont().SetSize(20);
    header.SetText(u"T");
    header.SetAlign(taRightJustify);
    headerCopy.Assign(&header);
    // The detail font is checked the same way: the copy keeps 20 after the source changes to 9.
    header.GetDetailFont().SetSize(9);
    EXPECT_EQ(headerCopy.GetDetailFont().GetSize(), 20);
    EXPECT_EQ(headerCopy.GetText(), u"T");
    EXPECT_EQ(headerCopy.GetAlign(), taRightJustify);
}

// Assign accepts only a source of its own kind: a footer from a title, or margins from a title,
// raises EConvertError.
TEST(ReportObjTest, AssignFromAnotherKindOfBandRaises) {
    TFooterParams footer;
    TTitleParams title;
    EXPECT_THROW(footer.Assign(&title), EConvertError);
    TPageMargins margins;
    EXPECT_THROW(margins.Assign(&title), EConvertError);
}

// Records the adapter calls in order.
struct Log {
    std::vector<std::string> calls;
};
class MarginsAdapter : public IMarginsAdapter {
public:
    MarginsAdapter(Log& L, std::string N) : log(L), name(std::move(N)) {}
    // Logs "null" if Attach is handed no margins, so "a attach" in the expected log also shows
    // that a real pointer was passed.
    void Attach(TPageMargins* Params) override { log.calls.push_back(name + (Params ? " attach" : " null")); }
    void Detach() override { log.calls.push_back(name + " detach"); }
    Log& log;
    std::string name;
};
class SectionAdapter : public ISectionParams {
public:
    SectionAdapter(Log& L, TSectionParams* E) : log(L), expected(E) {}
    void Attach(TSectionParams* Params) override {
        // Logs "wrong" unless Attach receives the very band the adapter was set on.
        log.calls.push_back(Params == expected ? "attach" : "wrong");
    }
    void Detach() override { log.calls.push_back("detach"); }
    Log& log;
    TSectionParams* expected;
};

// The expected log shows that replacing an adapter detaches the old one before the new one is
// attached, and that setting nullptr only detaches.
TEST(ReportObjTest, AnAdapterIsAttachedWhenSetAndDetachedWhenReplaced) {
    Log log;
    TPageMargins margins;
    margins.SetMarginsAdapter(std::make_shared<MarginsAdapter>(log, "a"));
    margins.SetMarginsAdapter(std::make_shared<MarginsAdapter>(log, "b"));
    margins.SetMarginsAdapter(nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a attach", "a detach", "b attach", "b detach"}));
    EXPECT_EQ(margins.GetMarginsAdapter(), nullptr);

    Log sectionLog;
    TTitleParams title;
    title.SetParamsAdapter(std::make_shared<SectionAdapter>(sectionLog, &title));
    title.SetParamsAdapter(nullptr);
    EXPECT_EQ(sectionLog.calls, (std::vector<std::string>{"attach", "detach"}));
}

// ---- Records ----

struct BandCase {
    const char* name;
    std::unique_ptr<TSectionParams> (*make)();
    Bytes expected;
};

// Title layout: colour, font record, one align byte, then one text record; the empty text is only
// its length 0.
Bytes titleBytes() {
    Bytes b;
    test::putInt(b, 0x00FF00);
    test::putDefaultFont(b);
    test::putByte(b, 1);  // taRightJustify
    test::putText(b, "");
    return b;
}
// Header layout: the title fields (align 0 from taLeftJustify), then left, middle and right texts
// (middle empty), then the detail font, here Arial 12 italic.
Bytes headerBytes() {
    Bytes b;
    test::putInt(b, 0xFFFFFF);
    test::putDefaultFont(b);
    test::putByte(b, 0);
    test::putText(b, "Title");
    test::putText(b, "L");
    test::putText(b, "");
    test::putText(b, "R");
    test::putFont(b, "Arial", 12, 1, static_cast<std::int32_t>(0x80000008u), false, true);
    return b;
}
// Footer layout: colour, font (colour 0xFF, underline), then the three texts, with no align byte.
Bytes footerBytes() {
    Bytes b;
    test::putInt(b, 0xFFFFFF);
    test::putFont(b, "Arial", 8, 1, 0xFF, false, false, true);
    test::putText(b, "a");
    test::putText(b, "bc");
    test::putText(b, "");
    return b;
}
// A plain section writes only its colour and its font, here the default font in bold.
Bytes sectionBytes() {
    Bytes b;
    test::putInt(b, 7);
    test::putDefaultFont(b, true);
    return b;
}

TEST(ReportObjTest, EveryBandWritesItsOwnByteLayoutAndReadsItBack) {
    const BandCase cases[] = {
        {"section",
         [] {
             auto s = std::make_unique<TSectionParams>();
             s->SetColor(7);
             s->GetFont().SetStyle(fsBold);
             return s;
         },
         sectionBytes()},
        {"title right-aligned with no text",
         []() -> std::unique_ptr<TSectionParams> {
             auto t = std::make_unique<TTitleParams>();
             t->SetColor(0x00FF00);
             t->SetAlign(taRightJustify);
             return t;
         },
         titleBytes()},
        {"page header",
         []() -> std::unique_ptr<TSectionParams> {
             auto h = std::make_unique<TPageHeaderParams>();
             h->SetAlign(taLeftJustify);
             h->SetText(u"Title");
             h->SetLeftText(u"L");
             h->SetRightText(u"R");
             h->GetDetailFont().SetSize(12);
             h->GetDetailFont().SetStyle(fsItalic);
             return h;
         },
         headerBytes()},
        {"footer",
         []() -> std::unique_ptr<TSectionParams> {
             auto f = std::make_unique<TFooterParams>();
             f->GetFont().SetColor(0xFF);
             f->GetFont().SetStyle(fsUnderline);
             f->SetLeftText(u"a");
             f->SetMiddleText(u"bc");
             return f;
         },
         footerBytes()},
    };
    for (const BandCase& c : cases) {
        // Names the failing case in any message from this iteration.
        SCOPED_TRACE(c.name);
        auto band = c.make();
        TMemoryStream out;
        band->SaveToStream(out);
        EXPECT_EQ(out.Bytes(), c.expected);

        // Read into a band of the same kind made from defaults, then write
        // it again: the same bytes, and the whole record consumed.
        TMemoryStream in;
        test::load(in, c.expected);
        auto target = c.make();
        // A colour that differs from every case, so the rewritten bytes can only match if
        // LoadFromStream replaced it with the stored colour.
        target->SetColor(0x111111);
        // Version 14 reads the text records as UTF-16 with a byte-length prefix, as the writer
        // produced them.
        target->LoadFromStream(in, 14);
        // The reader must consume exactly the whole record; reading too little or too much moves
        // the position away from the size.
        EXPECT_EQ(in.GetPosition(), in.GetSize());
        TMemoryStream again;
        target->SaveToStream(again);
        EXPECT_EQ(again.Bytes(), c.expected);
    }
}

TEST(ReportObjTest, MsSansSerifReadsBackAsArialKeepingTheRest) {
    Bytes b;
    test::putInt(b, 0xFFFFFF);
    test::putFont(b, "MS Sans Serif", 11, 134, 0x0000FF, true, true);
    // Align byte 2, the highest value accepted, since 3 raises in the last test.
    test::putByte(b, 2);
    test::putText(b, "");
    test::putText(b, "");
    test::putText(b, "");
    test::putText(b, "");
    test::putFont(b, "MS Sans Serif", 9, 0, 0x00FF00, false, false, false, true);
    TMemoryStream in;
    test::load(in, b);
    TPageHeaderParams header;
    header.LoadFromStream(in, 14);
    // Both the band font and the detail font are stored as MS Sans Serif, and both come back as
    // Arial, while size, charset, colour and style are kept.
    for (const TFont* font : {&header.GetFont(), &header.GetDetailFont()})
        EXPECT_EQ(font->GetName(), u"Arial");
    EXPECT_EQ(header.GetFont().GetSize(), 11);
    EXPECT_EQ(header.GetFont().GetCharset(), 134);
    EXPECT_EQ(header.GetFont().GetColor(), 0x0000FF);
    EXPECT_EQ(header.GetFont().GetStyle(), static_cast<TFontStyles>(fsBold | fsItalic));
    EXPECT_EQ(header.GetDetailFont().GetSize(), 9);
    EXPECT_EQ(header.GetDetailFont().GetStyle(), static_cast<TFontStyles>(fsStrikeOut));
}

// At version 8 each text is a 4-byte byte count followed by that many single-byte characters; the
// middle text is count 0 with no bytes.
TEST(ReportObjTest, BelowVersionNineTextsAreAnsiOfTheStoredByteLength) {
    Bytes b;
    test::putInt(b, 0xFFFFFF);
    test::putDefaultFont(b);
    test::putInt(b, 3);
    test::putAscii(b, "abc");
    test::putInt(b, 0);
    test::putInt(b, 2);
    test::putAscii(b, "xy");
    TMemoryStream in;
    test::load(in, b);
    TFooterParams footer;
    footer.LoadFromStream(in, 8);
    EXPECT_EQ(footer.GetLeftText(), u"abc");
    EXPECT_EQ(footer.GetMiddleText(), u"");
    EXPECT_EQ(footer.GetRightText(), u"xy");
    // All three texts were consumed, so the reader used the stored counts 3, 0 and 2 and did not
    // read them as UTF-16 lengths.
    EXPECT_EQ(in.GetPosition(), in.GetSize());
}

TEST(ReportObjTest, AnAlignByteBeyondCentreIsMalformed) {
    Bytes b = titleBytes();
    // Offset 26 is the align byte: 4 bytes of colour, then a 22-byte default font record (4 name
    // length + 5 "Arial" + 4 size + 1 charset + 4 colour + 4 style bytes); 3 lies beyond the
    // accepted range.
    b[4 + 22] = 3;
    TMemoryStream in;
    test::load(in, b);
    TTitleParams title;
    EXPECT_THROW(title.LoadFromStream(in, 14), EReadError);
}

}  // namespace
}  // namespace kiv
