// RTF reader and writer, code pages and the EM_STREAMIN / EM_STREAMOUT
// transfers (see RichRtf.h).  The reader is one pass over the bytes: a
// tokenizer (groups, control words with saturated numbers, \'hh, text) feeds
// a stack of group states (character format, paragraph format, destination);
// text bytes collect until the format or destination changes and are then
// decoded in the current font's code page.
#include "platform/richtext/RichRtf.h"

#include <iconv.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Strings.h"

namespace kiv {

// ---- Code pages ----

int CharsetCodePage(int charset) {
    switch (charset) {
        case 0:
            return 1252;
        case 128:
            return 932;
        case 129:
            return 949;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        default:
            return 0;
    }
}

namespace {

struct IconvDecoder {
    iconv_t Handle;
    explicit IconvDecoder(const char* from) : Handle(iconv_open("UTF-16LE", from)) {}
    ~IconvDecoder() {
        if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
    }
    IconvDecoder(const IconvDecoder&) = delete;
    IconvDecoder& operator=(const IconvDecoder&) = delete;
};

IconvDecoder* decoderFor(int codePage) {
    thread_local std::map<int, std::unique_ptr<IconvDecoder>> decoders;
    auto it = decoders.find(codePage);
    if (it == decoders.end()) {
        const std::string name = "CP" + std::to_string(codePage);
        auto d = std::make_unique<IconvDecoder>(name.c_str());
        if (d->Handle == reinterpret_cast<iconv_t>(-1)) d.reset();
        it = decoders.emplace(codePage, std::move(d)).first;
    }
    return it->second.get();
}

}  // namespace

WideString DecodeCodePage(std::string_view bytes, int codePage) {
    if (bytes.empty()) return {};
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return WideString(bytes.begin(), bytes.end());
    if (codePage == 936 || codePage == 0) return AnsiToWide(bytes);
    IconvDecoder* d = decoderFor(codePage);
    if (!d) return AnsiToWide(bytes);
    iconv(d->Handle, nullptr, nullptr, nullptr, nullptr);
    WideString out;
    std::vector<char> buf(bytes.size() * 4 + 8);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t r = iconv(d->Handle, &in, &inLeft, &o, &oLeft);
        const size_t produced = buf.size() - oLeft;
        for (size_t i = 0; i + 1 < produced; i += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[i]) |
                                                (static_cast<unsigned char>(buf[i + 1]) << 8)));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // A byte that does not decode (or a lead byte cut off at the end).
            out.push_back(0xFFFD);
            ++in;
            --inLeft;
            iconv(d->Handle, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

// ---- The reader ----

namespace {

// Text whose formatting names no size is 12 points (\fs24): at the start
// and after \plain.  The document's default format gives the rest (face,
// colour, effects), but its size is the control's, which RTF never meant.
constexpr int RtfDefaultHeight = 240;

enum class Dest {
    Text,        // body text
    Skip,        // a destination skipped with its text
    FontTable,   // \fonttbl
    FontEntry,   // inside one font entry
    ColorTable,  // \colortbl
    FieldInst,   // \fldinst: collects the instruction
    Pn,          // \pn: numbering words, no text
    PnText,      // \pntxta / \pntxtb inside \pn
    Object,      // \object or \pict: kept whole
};

enum class CharClass { None, Loch, Hich, Dbch };

// Whether a UTF-16 unit is of the double-byte (East Asian) class: CJK
// ideographs, kana, hangul, bopomofo, CJK symbols and punctuation, full-width
// forms, and the halves of a pair above U+1FFFF (the ideograph planes).  A low
// half takes the class of the high half before it (Previous).
bool doubleByteClass(char16_t c, bool Previous) {
    if (c >= 0xDC00 && c <= 0xDFFF) return Previous;
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xD840 && c <= 0xD8BF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

struct FontEntry {
    WideString Name;
    std::string NameBytes;
    int Charset = 1;
    int Pitch = 0;
};

struct GroupState {
    CHARFORMAT2 Char;
    PARAFORMAT2 Para;
    Dest Destination = Dest::Text;
    int Uc = 1;
    int Font = -1;  // RTF font number, -1 for the default
    bool InField = false;
    bool Link = false;
    std::uint32_t LinkAddress = 0;  // the document's number of the field's address, 0 for none
    // The character class that \af and \afs describe (\loch, \hich, \dbch;
    // none after \ltrch or \rtlch), and what they gave the double-byte class:
    // the font (-1: the run's own) and the size in twips (0: the run's own).
    CharClass Class = CharClass::None;
    int DbchFont = -1;
    int DbchSize = 0;
    bool InPn = false;
    int PnKind = 0;        // pending numbering of a \pn group
    int PnAfterText = -1;  // which \pntxt destination is open: 0 before, 1 after
    bool PnAfterParen = false, PnAfterPeriod = false, PnBeforeParen = false;
    bool CharFromWord = false;
};

class RtfReader {
public:
    RtfReader(std::string_view data, TRichDocument& doc) : FData(data), FDoc(doc) {}
    TRtfError Run();

private:
    // ---- Tokens ----
    bool atEnd() const { return FPos >= FData.size(); }
    void readControl();
    void controlWord(std::string_view word, bool hasParam, int param);
    void skipBinary(int n);
    void textByte(char c);
    void unicodeChar(int value);
    void openGroup();
    void closeGroup();

    // ---- Output ----
    void flushBytes();
    void emit(std::u16string_view text);
    void emitChar(char16_t c) { emit(std::u16string_view(&c, 1)); }
    // The format of text in the group; DoubleByte: of characters of the
    // double-byte class, which take the associated font and size given for it.
    int currentFormat(bool DoubleByte = false);
    void endParagraph();
    int codePage() const;
    void applyFont(int number);
    CHARFORMAT2 plainFormat() const;
    void finishPn(const GroupState& pn);

    std::string_view FData;
    size_t FPos = 0;
    TRichDocument& FDoc;
    std::vector<GroupState> FStack;
    GroupState FState;
    std::string FBytes;  // text bytes not yet decoded
    int FSkipChars = 0;  // characters still to skip after \u
    // The high half of a pair read from \u, waiting for its low half in the
    // same destination; anything else that comes first drops it.
    char16_t FHighHalf = 0;
    Dest FHighHalfDest = Dest::Text;
    int FAnsiCodePage = 936;
    int FDefaultFont = 0;
    std::map<int, FontEntry> FFonts;
    int FFontEntry = -1;
    std::vector<std::uint32_t> FColors;  // 0xFFFFFFFF: automatic
    bool FColorHasValue = false;
    std::uint32_t FColorValue = 0;
    std::string FFieldInst;
    bool FPreviousDoubleByte = false;  // the class of the last unit of body text
    bool FGroupStart = false;          // the next control word is the first of its group
    size_t FGroupOpenedAt = 0;
    int FObjectDepth = 0;  // stack depth of an open object group
    size_t FObjectStart = 0;
    int FCachedFormat = -1;
    CHARFORMAT2 FCachedChar;
    TRtfError FError = TRtfError::None;
    bool FDone = false;
};

// The address of a HYPERLINK field from the text after the word: its first
// argument that is not a switch, quoted or up to the next space.  A switch's
// quoted argument (\o "tip", \l "mark") is not the address.
std::string hyperlinkAddress(std::string_view s) {
    auto skipSpaces = [&] {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    };
    auto argument = [&] {
        std::string_view arg;
        if (!s.empty() && s.front() == '"') {
            s.remove_prefix(1);
            const size_t end = std::min(s.find('"'), s.size());
            arg = s.substr(0, end);
            s.remove_prefix(std::min(end + 1, s.size()));
        } else {
            const size_t end = std::min(s.find_first_of(" \t\""), s.size());
            arg = s.substr(0, end);
            s.remove_prefix(end);
        }
        return arg;
    };
    for (;;) {
        skipSpaces();
        if (s.empty()) return {};
        if (s.front() != '\\') return std::string(argument());
        s.remove_prefix(1);
        while (!s.empty() && s.front() != ' ' && s.front() != '\t' && s.front() != '"') s.remove_prefix(1);
        skipSpaces();
        if (!s.empty() && s.front() == '"') argument();
    }
}

CHARFORMAT2 RtfReader::plainFormat() const {
    CHARFORMAT2 f = FDoc.GetDefaultCharFormat();
    f.yHeight = RtfDefaultHeight;
    auto it = FFonts.find(FDefaultFont);
    if (it != FFonts.end()) {
        SetCharFormatFace(f, it->second.Name);
        f.bCharSet = static_cast<std::uint8_t>(it->second.Charset);
    }
    return f;
}

int RtfReader::codePage() const {
    if (FState.Destination == Dest::FontEntry) {
        auto entry = FFonts.find(FFontEntry);
        const int cp = entry != FFonts.end() ? CharsetCodePage(entry->second.Charset) : 0;
        return cp ? cp : FAnsiCodePage;
    }
    // Bytes after \dbch are double-byte text in the font given for that class.
    if (FState.Class == CharClass::Dbch && FState.DbchFont >= 0) {
        auto it = FFonts.find(FState.DbchFont);
        const int cp = it != FFonts.end() ? CharsetCodePage(it->second.Charset) : 0;
        if (cp == 932 || cp == 936 || cp == 949 || cp == 950) return cp;
    }
    auto it = FFonts.find(FState.Font < 0 ? FDefaultFont : FState.Font);
    if (it != FFonts.end()) {
        const int cp = CharsetCodePage(it->second.Charset);
        if (cp) return cp;
    }
    return FAnsiCodePage;
}

void RtfReader::applyFont(int number) {
    auto it = FFonts.find(number);
    if (it == FFonts.end()) {
        // An unknown font takes the default one.
        number = FDefaultFont;
        it = FFonts.find(number);
    }
    FState.Font = number;
    CHARFORMAT2 f;
    if (it != FFonts.end()) {
        SetCharFormatFace(f, it->second.Name);
        f.bCharSet = static_cast<std::uint8_t>(it->second.Charset);
    } else {
        const CHARFORMAT2& d = FDoc.GetDefaultCharFormat();
        std::memcpy(f.szFaceName, d.szFaceName, sizeof f.szFaceName);
        f.bCharSet = d.bCharSet;
    }
    std::memcpy(FState.Char.szFaceName, f.szFaceName, sizeof f.szFaceName);
    FState.Char.bCharSet = f.bCharSet;
}

int RtfReader::currentFormat(bool DoubleByte) {
    CHARFORMAT2 f = FState.Char;
    if (DoubleByte) {
        if (auto it = FFonts.find(FState.DbchFont); it != FFonts.end()) {
            SetCharFormatFace(f, it->second.Name);
            f.bCharSet = static_cast<std::uint8_t>(it->second.Charset);
        }
        if (FState.DbchSize > 0) f.yHeight = FState.DbchSize;
    }
    if (FState.Link) {
        f.dwEffects |= CFE_LINK;
        f.dwReserved = FState.LinkAddress;
    }
    if (FCachedFormat >= 0 && std::memcmp(&f, &FCachedChar, sizeof f) == 0) return FCachedFormat;
    FCachedChar = f;
    FCachedFormat = FDoc.FormatIndex(f);
    return FCachedFormat;
}

void RtfReader::flushBytes() {
    if (FBytes.empty()) return;
    WideString text = DecodeCodePage(FBytes, codePage());
    FBytes.clear();
    emit(text);
}

void RtfReader::emit(std::u16string_view text) {
    FHighHalf = 0;
    switch (FState.Destination) {
        case Dest::Text: {
            // Control characters other than the tab have no place in the text
            // (a CR would split the paragraph behind the reader's back).
            WideString kept;
            if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20 && c != u'\t'; })) {
                for (char16_t c : text)
                    if (c >= 0x20 || c == u'\t') kept.push_back(c);
                text = kept;
            }
            if (FState.DbchFont < 0 && FState.DbchSize == 0) {
                FDoc.AppendText(text, currentFormat());
                if (!text.empty()) FPreviousDoubleByte = doubleByteClass(text.back(), FPreviousDoubleByte);
                break;
            }
            // Stretches of double-byte characters take the font and size given for them.
            size_t start = 0;
            bool startClass = false;
            for (size_t i = 0; i < text.size(); ++i) {
                const bool cls = doubleByteClass(text[i], FPreviousDoubleByte);
                FPreviousDoubleByte = cls;
                if (i > start && cls != startClass) {
                    FDoc.AppendText(text.substr(start, i - start), currentFormat(startClass));
                    start = i;
                }
                if (i == start) startClass = cls;
            }
            if (start < text.size()) FDoc.AppendText(text.substr(start), currentFormat(startClass));
            break;
        }
        case Dest::FontEntry:
            if (FFontEntry >= 0) FFonts[FFontEntry].Name.append(text);
            break;
        case Dest::FieldInst:
            FFieldInst.append(Utf16ToUtf8(text));
            break;
        case Dest::PnText:
            for (char16_t c : text) {
                if (FState.PnAfterText == 1) {
                    if (c == u')') FState.PnAfterParen = true;
                    if (c == u'.') FState.PnAfterPeriod = true;
                } else if (c == u'(') {
                    FState.PnBeforeParen = true;
                }
            }
            break;
        default:
            break;
    }
}

void RtfReader::endParagraph() {
    flushBytes();
    FHighHalf = 0;
    if (FState.Destination != Dest::Text) return;
    FDoc.EndParagraph(FState.Para, currentFormat());
}

void RtfReader::unicodeChar(int value) {
    flushBytes();
    if (value < 0) value += 65536;
    FSkipChars = FState.Uc;
    if (value < 0 || value > 0xFFFF) return;
    const char16_t c = static_cast<char16_t>(value);
    // A character above U+FFFF comes as two \u, high half then low half.  A
    // half without its partner is no character: it is dropped, as typing
    // drops it (the writer writes such a half as U+FFFD, never as itself).
    if (c >= 0xD800 && c <= 0xDBFF) {
        FHighHalf = c;
        FHighHalfDest = FState.Destination;
        return;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
        if (FHighHalf != 0 && FHighHalfDest == FState.Destination) {
            const char16_t pair[2] = {FHighHalf, c};
            emit(std::u16string_view(pair, 2));
        }
        FHighHalf = 0;
        return;
    }
    emitChar(c);
}

void RtfReader::textByte(char c) {
    if (FSkipChars > 0) {
        --FSkipChars;
        return;
    }
    if (FState.Destination == Dest::FontEntry && c == ';') {
        flushBytes();
        FFontEntry = -1;
        return;
    }
    if (FState.Destination == Dest::ColorTable) {
        if (c == ';') {
            FColors.push_back(FColorHasValue ? FColorValue : 0xFFFFFFFFu);
            FColorHasValue = false;
            FColorValue = 0;
        }
        return;
    }
    if (FState.Destination == Dest::Skip || FState.Destination == Dest::Object ||
        FState.Destination == Dest::FontTable || FState.Destination == Dest::ColorTable)
        return;
    FBytes.push_back(c);
}

void RtfReader::openGroup() {
    flushBytes();
    if (static_cast<int>(FStack.size()) >= RtfMaxNesting) {
        FError = TRtfError::TooDeep;
        return;
    }
    FStack.push_back(FState);
    FGroupStart = true;
    FGroupOpenedAt = FPos - 1;
    FSkipChars = 0;
}

void RtfReader::finishPn(const GroupState& pn) {
    // The \pn group sets the numbering of the paragraph it sits in.
    PARAFORMAT2& para = FState.Para;
    para.wNumbering = static_cast<std::uint16_t>(pn.PnKind ? pn.PnKind : PFN_BULLET);
    if (pn.PnBeforeParen && pn.PnAfterParen)
        para.wNumberingStyle = PFNS_PARENS;
    else if (pn.PnAfterParen)
        para.wNumberingStyle = PFNS_PAREN;
    else if (pn.PnAfterPeriod)
        para.wNumberingStyle = PFNS_PERIOD;
    else
        para.wNumberingStyle = para.wNumbering == PFN_BULLET ? PFNS_PAREN : PFNS_PLAIN;
    para.wNumberingStart = std::max<std::uint16_t>(pn.Para.wNumberingStart, 1);
    para.wNumberingTab = pn.Para.wNumberingTab;
}

void RtfReader::closeGroup() {
    flushBytes();
    FSkipChars = 0;
    // What follows a closed group is never the first word of the group
    // around it ("{}\object" is no object group).
    FGroupStart = false;
    if (FStack.empty()) {
        FDone = true;
        return;
    }
    GroupState inner = FState;
    if (FObjectDepth > 0 && static_cast<int>(FStack.size()) == FObjectDepth) {
        FObjectDepth = 0;
        FState = FStack.back();
        FStack.pop_back();
        if (FState.Destination == Dest::Text)
            FDoc.AppendObject(std::string(FData.substr(FObjectStart, FPos - FObjectStart)), currentFormat());
        return;
    }
    FState = FStack.back();
    FStack.pop_back();
    if (inner.Destination == Dest::FieldInst && FState.Destination != Dest::FieldInst) {
        // HYPERLINK "url": the field's result (a later group of the field) is
        // linked text, and leads to the field's first argument.
        std::string_view s = FFieldInst;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        if (s.substr(0, 9) == "HYPERLINK") {
            FState.Link = true;
            const std::string address = hyperlinkAddress(s.substr(9));
            FState.LinkAddress = address.empty() ? 0 : FDoc.LinkNumber(Utf8ToUtf16(address));
        }
    }
    if (inner.Destination == Dest::PnText && FState.Destination == Dest::Pn) {
        FState.PnAfterParen |= inner.PnAfterParen;
        FState.PnAfterPeriod |= inner.PnAfterPeriod;
        FState.PnBeforeParen |= inner.PnBeforeParen;
    }
    if (inner.Destination == Dest::Pn && FState.Destination != Dest::Pn) finishPn(inner);
    if ((inner.Destination == Dest::FontTable || inner.Destination == Dest::FontEntry) &&
        FState.Destination == Dest::Text && FState.Font < 0) {
        // Text before any \f is in the default font of the table.
        const CHARFORMAT2 plain = plainFormat();
        std::memcpy(FState.Char.szFaceName, plain.szFaceName, sizeof plain.szFaceName);
        FState.Char.bCharSet = plain.bCharSet;
    }
    if (FState.Destination == Dest::Text) FDoc.SetLastParaFormat(FState.Para);
}

void RtfReader::readControl() {
    // FPos is just past the backslash.
    if (atEnd()) return;
    const char c = FData[FPos];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        const size_t start = FPos;
        while (!atEnd() && FPos - start < 32 &&
               ((FData[FPos] >= 'a' && FData[FPos] <= 'z') || (FData[FPos] >= 'A' && FData[FPos] <= 'Z')))
            ++FPos;
        std::string_view word = FData.substr(start, FPos - start);
        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        if (!atEnd() && FData[FPos] == '-' && FPos + 1 < FData.size() && FData[FPos + 1] >= '0' &&
            FData[FPos + 1] <= '9') {
            negative = true;
            ++FPos;
        }
        while (!atEnd() && FData[FPos] >= '0' && FData[FPos] <= '9') {
            hasParam = true;
            if (value <= INT_MAX) value = value * 10 + (FData[FPos] - '0');
            ++FPos;
        }
        if (negative) value = -value;
        value = std::clamp<long long>(value, INT_MIN, INT_MAX);
        if (!atEnd() && FData[FPos] == ' ') ++FPos;
        controlWord(word, hasParam, static_cast<int>(value));
        return;
    }
    ++FPos;
    switch (c) {
        case '\'': {
            auto hex = [](char h) {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            int v = 0;
            for (int i = 0; i < 2 && !atEnd(); ++i) {
                const int d = hex(FData[FPos]);
                if (d < 0) break;
                v = v * 16 + d;
                ++FPos;
            }
            textByte(static_cast<char>(v));
            break;
        }
        case '{':
        case '}':
        case '\\':
            textByte(c);
            break;
        case '~':
            if (FSkipChars > 0) {
                --FSkipChars;
            } else {
                flushBytes();
                emitChar(0x00A0);
            }
            break;
        case '_':
            if (FSkipChars > 0) {
                --FSkipChars;
            } else {
                flushBytes();
                emitChar(0x2011);
            }
            break;
        case '\r':
        case '\n':
            endParagraph();
            break;
        case '*':
            // An ignorable destination: skipped unless its first word is one we read.
            FState.CharFromWord = true;
            return;
        default:
            break;  // \- and other symbols
    }
    FGroupStart = false;
}

void RtfReader::controlWord(std::string_view w, bool hasParam, int n) {
    const bool starred = FState.CharFromWord;
    FState.CharFromWord = false;
    const bool first = FGroupStart;
    FGroupStart = false;
    const int on = hasParam ? n : 1;

    // Inside a skipped destination only \bin matters (its bytes must not be read as text).
    if (FState.Destination == Dest::Skip || FState.Destination == Dest::Object) {
        if (w == "bin") return skipBinary(n);
        return;
    }
    if (FSkipChars > 0 && w != "u" && w != "bin") {
        // A control word stands for one of the characters after \u.
        --FSkipChars;
        return;
    }

    // ---- Destinations ----
    if (first) {
        if (w == "fonttbl") {
            flushBytes();
            FState.Destination = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            flushBytes();
            FState.Destination = Dest::ColorTable;
            return;
        }
        if (w == "object" || w == "pict" || w == "shppict") {
            flushBytes();
            if (FState.Destination == Dest::Text) {
                FObjectDepth = static_cast<int>(FStack.size());
                FObjectStart = FGroupOpenedAt;
            }
            FState.Destination = Dest::Object;
            return;
        }
        if (w == "field") {
            FState.InField = true;
            FFieldInst.clear();
            return;
        }
        if (w == "fldinst") {
            flushBytes();
            FState.Destination = Dest::FieldInst;
            FFieldInst.clear();
            return;
        }
        if (w == "fldrslt") return;
        if (w == "pn") {
            flushBytes();
            FState.InPn = true;
            FState.PnKind = 0;
            FState.PnAfterText = -1;
            FState.Para.wNumberingStart = 1;
            FState.Para.wNumberingTab = 0;
            FState.Destination = Dest::Pn;
            return;
        }
        if (FState.InPn && (w == "pntxta" || w == "pntxtb")) {
            FState.Destination = Dest::PnText;
            FState.PnAfterText = w == "pntxta" ? 1 : 0;
            return;
        }
        if (w == "info" || w == "stylesheet" || w == "header" || w == "footer" || w == "headerl" ||
            w == "headerr" || w == "headerf" || w == "footerl" || w == "footerr" || w == "footerf" ||
            w == "footnote" || w == "pntext" || w == "listtable" || w == "listoverridetable" ||
            w == "revtbl" || w == "filetbl" || w == "nonshppict" || w == "comment" || w == "annotation" ||
            w == "xe" || w == "tc" || w == "txe" || starred) {
            flushBytes();
            FState.Destination = Dest::Skip;
            return;
        }
    } else if (starred) {
        flushBytes();
        FState.Destination = Dest::Skip;
        return;
    }

    if (w == "uc") {
        FState.Uc = std::clamp(n, 0, 16);
        return;
    }
    if (w == "u") {
        unicodeChar(n);
        return;
    }

    // ---- Tables of the header ----
    if (FState.Destination == Dest::Pn) {
        {
            // Numbering words of a \pn group.
            if (w == "pnlvlblt")
                FState.PnKind = PFN_BULLET;
            else if (w == "pndec")
                FState.PnKind = PFN_ARABIC;
            else if (w == "pnlcltr")
                FState.PnKind = PFN_LCLETTER;
            else if (w == "pnucltr")
                FState.PnKind = PFN_UCLETTER;
            else if (w == "pnlcrm")
                FState.PnKind = PFN_LCROMAN;
            else if (w == "pnucrm")
                FState.PnKind = PFN_UCROMAN;
            else if (w == "pnstart")
                FState.Para.wNumberingStart = static_cast<std::uint16_t>(std::clamp(n, 0, 0xFFFF));
            else if (w == "pnindent")
                FState.Para.wNumberingTab = static_cast<std::uint16_t>(std::clamp(n, 0, 0xFFFF));
            return;
        }
    }
    if (FState.Destination == Dest::FontTable || FState.Destination == Dest::FontEntry) {
        if (w == "f") {
            flushBytes();
            FFontEntry = n;
            FFonts[n] = FontEntry{};
            FState.Destination = Dest::FontEntry;
        } else if (w == "fcharset" && FFontEntry >= 0) {
            FFonts[FFontEntry].Charset = std::clamp(n, 0, 255);
        } else if (w == "fprq" && FFontEntry >= 0) {
            FFonts[FFontEntry].Pitch = std::clamp(n, 0, 2);
        }
        return;
    }
    if (FState.Destination == Dest::ColorTable) {
        const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(n, 0, 255));
        if (w == "red")
            FColorValue = (FColorValue & 0xFFFF00) | v;
        else if (w == "green")
            FColorValue = (FColorValue & 0xFF00FF) | (v << 8);
        else if (w == "blue")
            FColorValue = (FColorValue & 0x00FFFF) | (v << 16);
        else
            return;
        FColorHasValue = true;
        return;
    }

    // ---- Document ----
    if (w == "ansicpg") {
        FAnsiCodePage = n;
        return;
    }
    if (w == "deff") {
        FDefaultFont = n;
        return;
    }
    if (w == "bin") return skipBinary(n);

    // ---- Special characters ----
    {
        struct Special {
            const char* word;
            char16_t ch;
        };
        static const Special specials[] = {
            {"tab", u'\t'},      {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},
            {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},   {"cell", u'\t'},
        };
        for (const auto& s : specials)
            if (w == s.word) {
                flushBytes();
                emitChar(s.ch);
                return;
            }
    }
    if (w == "par" || w == "line" || w == "sect" || w == "page") {
        endParagraph();
        return;
    }
    if (w == "row") {
        // The row's last \cell left a tab: the row ends the paragraph instead.
        flushBytes();
        if (FState.Destination == Dest::Text) {
            const auto& p = FDoc.Paragraph(FDoc.ParagraphCount() - 1);
            if (!p.Text.empty() && p.Text.back() == u'\t') {
                TRichDocument& d = FDoc;
                const int end = d.GetLength();
                d.ReplaceText(end - 1, end, u"", d.GetDefaultCharFormat());
            }
        }
        endParagraph();
        return;
    }

    // ---- Character formatting ----
    flushBytes();
    CHARFORMAT2& c = FState.Char;
    auto effect = [&](std::uint32_t bit, bool set) {
        c.dwEffects = set ? (c.dwEffects | bit) : (c.dwEffects & ~bit);
    };
    auto underline = [&](std::uint8_t type) {
        effect(CFE_UNDERLINE, type != 0);
        c.bUnderlineType = type;
    };
    if (w == "plain") {
        const bool link = (c.dwEffects & CFE_LINK) != 0;
        c = plainFormat();
        FState.Font = -1;
        FState.Class = CharClass::None;
        FState.DbchFont = -1;
        FState.DbchSize = 0;
        effect(CFE_LINK, link);
    } else if (w == "loch" || w == "hich" || w == "dbch") {
        FState.Class = w == "loch" ? CharClass::Loch : w == "hich" ? CharClass::Hich : CharClass::Dbch;
    } else if (w == "ltrch" || w == "rtlch") {
        // \af and \afs now describe the complex-script text, which has no font of its own here.
        FState.Class = CharClass::None;
    } else if (w == "af") {
        if (FState.Class == CharClass::Dbch) FState.DbchFont = FFonts.count(n) ? n : -1;
    } else if (w == "afs") {
        if (FState.Class == CharClass::Dbch) FState.DbchSize = std::clamp(n, 1, 3276) * 10;
    } else if (w == "b") {
        effect(CFE_BOLD, on != 0);
        c.wWeight = on ? 700 : 400;
    } else if (w == "i") {
        effect(CFE_ITALIC, on != 0);
    } else if (w == "ul") {
        underline(on ? CFU_UNDERLINE : 0);
    } else if (w == "uld") {
        underline(on ? CFU_UNDERLINEDOTTED : 0);
    } else if (w == "uldb") {
        underline(on ? CFU_UNDERLINEDOUBLE : 0);
    } else if (w == "ulw") {
        underline(on ? CFU_UNDERLINEWORD : 0);
    } else if (w == "ulwave") {
        underline(on ? CFU_UNDERLINEWAVE : 0);
    } else if (w == "ulnone") {
        underline(0);
    } else if (w == "strike") {
        effect(CFE_STRIKEOUT, on != 0);
    } else if (w == "v") {
        effect(CFE_HIDDEN, on != 0);
    } else if (w == "protect") {
        effect(CFE_PROTECTED, on != 0);
    } else if (w == "f") {
        applyFont(n);
    } else if (w == "fs") {
        c.yHeight = std::clamp(n, 1, 3276) * 10;  // half points to twips
    } else if (w == "cf" || w == "cb" || w == "highlight") {
        const bool known =
            n > 0 && n < static_cast<int>(FColors.size()) && FColors[static_cast<size_t>(n)] != 0xFFFFFFFFu;
        const bool text = w == "cf";
        const std::uint32_t autoBit = text ? CFE_AUTOCOLOR : CFE_AUTOBACKCOLOR;
        if (known) {
            effect(autoBit, false);
            (text ? c.crTextColor : c.crBackColor) = FColors[static_cast<size_t>(n)];
        } else {
            // Index 0, an empty entry or one past the table: automatic.
            effect(autoBit, true);
            (text ? c.crTextColor : c.crBackColor) = 0;
        }
    } else if (w == "super") {
        effect(CFE_SUPERSCRIPT, on != 0);
        effect(CFE_SUBSCRIPT, false);
    } else if (w == "sub") {
        effect(CFE_SUBSCRIPT, on != 0);
        effect(CFE_SUPERSCRIPT, false);
    } else if (w == "nosupersub") {
        effect(CFE_SUBSCRIPT | CFE_SUPERSCRIPT, false);
    } else if (w == "up") {
        c.yOffset = std::clamp(hasParam ? n : 6, -32768, 32767) * 10;
    } else if (w == "dn") {
        c.yOffset = -std::clamp(hasParam ? n : 6, -32768, 32767) * 10;
    }

    // ---- Paragraph formatting ----
    PARAFORMAT2& p = FState.Para;
    const int twips = std::clamp(n, -0x7FFFFF, 0x7FFFFF);
    if (w == "pard") {
        p = DefaultRichParaFormat();
    } else if (w == "ql") {
        p.wAlignment = PFA_LEFT;
    } else if (w == "qr") {
        p.wAlignment = PFA_RIGHT;
    } else if (w == "qc") {
        p.wAlignment = PFA_CENTER;
    } else if (w == "qj") {
        p.wAlignment = PFA_JUSTIFY;
    } else if (w == "li") {
        // \li is the left edge of the lines after the first; \fi moves the first.
        const int fi = -p.dxOffset;
        p.dxStartIndent = twips + fi;
        p.dxOffset = -fi;
    } else if (w == "fi") {
        const int li = p.dxStartIndent + p.dxOffset;
        p.dxStartIndent = li + twips;
        p.dxOffset = -twips;
    } else if (w == "ri") {
        p.dxRightIndent = twips;
    } else if (w == "sb") {
        p.dySpaceBefore = std::max(0, twips);
    } else if (w == "sa") {
        p.dySpaceAfter = std::max(0, twips);
    } else if (w == "sl") {
        if (twips == 0) {
            p.bLineSpacingRule = LS_SINGLE;
            p.dyLineSpacing = 0;
        } else if (twips > 0) {
            p.bLineSpacingRule = LS_ATLEAST;
            p.dyLineSpacing = twips;
        } else {
            p.bLineSpacingRule = LS_EXACTLY;
            p.dyLineSpacing = -twips;
        }
    } else if (w == "slmult") {
        if (on && p.bLineSpacingRule == LS_ATLEAST) {
            // \sl in 240ths of a line: single, one and a half, double, or a multiple in 20ths.
            const int sl = p.dyLineSpacing;
            if (sl == 240) {
                p.bLineSpacingRule = LS_SINGLE;
                p.dyLineSpacing = 0;
            } else if (sl == 360) {
                p.bLineSpacingRule = LS_ONEANDHALF;
                p.dyLineSpacing = 0;
            } else if (sl == 480) {
                p.bLineSpacingRule = LS_DOUBLE;
                p.dyLineSpacing = 0;
            } else {
                p.bLineSpacingRule = LS_MULTIPLE;
                p.dyLineSpacing = sl / 12;
            }
        }
    } else if (w == "tx") {
        if (p.cTabCount < 32) p.rgxTabs[p.cTabCount++] = std::max(0, twips);
    } else if (w == "rtlpar") {
        p.wEffects |= PFE_RTLPARA;
    } else if (w == "ltrpar") {
        p.wEffects &= ~PFE_RTLPARA;
    } else {
        return;
    }
    if (FState.Destination == Dest::Text) FDoc.SetLastParaFormat(p);
}

void RtfReader::skipBinary(int n) {
    // n raw bytes follow; beyond the data the stream is refused.
    flushBytes();
    if (n < 0 || static_cast<size_t>(n) > FData.size() - FPos) {
        FError = TRtfError::BadBinary;
        return;
    }
    FPos += static_cast<size_t>(n);
}

TRtfError RtfReader::Run() {
    if (FData.substr(0, 5) != "{\\rtf") return TRtfError::NotRtf;
    FDoc.Clear();
    FState.Char = plainFormat();
    FState.Para = DefaultRichParaFormat();
    FPos = 1;
    FStack.push_back(FState);  // the outer group
    FGroupStart = true;
    FGroupOpenedAt = 0;
    while (!atEnd() && !FDone && FError == TRtfError::None) {
        const char c = FData[FPos++];
        switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                if (FStack.empty()) FDone = true;
                break;
            case '\\':
                readControl();
                break;
            case '\r':
            case '\n':
                break;
            default:
                FGroupStart = false;
                textByte(c);
                break;
        }
    }
    if (FError != TRtfError::None) return FError;
    // Groups left open at the end are taken as far as they go.
    flushBytes();
    if (FObjectDepth > 0) {
        GroupState s = FStack[static_cast<size_t>(FObjectDepth) - 1];
        if (s.Destination == Dest::Text)
            FDoc.AppendObject(
                std::string(FData.substr(FObjectStart)) + std::string(FStack.size() - FObjectDepth + 1, '}'),
                currentFormat());
    }
    // The last \par is the document's closing paragraph mark, which takes no line of its own.
    const int count = FDoc.ParagraphCount();
    if (count > 1 && FDoc.Paragraph(count - 1).Text.empty()) {
        const int end = FDoc.GetLength();
        FDoc.ReplaceText(end - 1, end, u"", FDoc.GetDefaultCharFormat());
    }
    return TRtfError::None;
}

}  // namespace

TRtfError ReadRtf(std::string_view data, TRichDocument& out) {
    RtfReader reader(data, out);
    return reader.Run();
}

// ---- The writer ----

namespace {

class RtfWriter {
public:
    RtfWriter(const TRichDocument& doc, bool noObjects) : FDoc(doc), FNoObjects(noObjects) {}
    std::string Run(int cpMin, int cpMax);

private:
    int fontOf(const CHARFORMAT2& f);
    int colorOf(std::uint32_t rgb);
    void collect(int cpMin, int cpMax);
    void paragraphWords(const PARAFORMAT2& p);
    void charWords(const CHARFORMAT2& f);
    void text(std::u16string_view t);
    static void number(std::string& out, const char* word, long long n);

    const TRichDocument& FDoc;
    bool FNoObjects;
    std::vector<std::pair<std::string, int>> FFonts;  // face bytes, charset
    std::vector<std::uint32_t> FColors;               // after the automatic entry 0
    std::string FOut;
};

void RtfWriter::number(std::string& out, const char* word, long long n) {
    out += '\\';
    out += word;
    out += std::to_string(n);
}

int RtfWriter::fontOf(const CHARFORMAT2& f) {
    std::string face(f.szFaceName, strnlen(f.szFaceName, sizeof f.szFaceName));
    for (size_t i = 0; i < FFonts.size(); ++i)
        if (FFonts[i].first == face && FFonts[i].second == f.bCharSet) return static_cast<int>(i);
    FFonts.emplace_back(face, f.bCharSet);
    return static_cast<int>(FFonts.size()) - 1;
}

int RtfWriter::colorOf(std::uint32_t rgb) {
    for (size_t i = 0; i < FColors.size(); ++i)
        if (FColors[i] == rgb) return static_cast<int>(i) + 1;
    FColors.push_back(rgb);
    return static_cast<int>(FColors.size());
}

void RtfWriter::collect(int cpMin, int cpMax) {
    fontOf(FDoc.GetDefaultCharFormat());
    std::vector<bool> seen(static_cast<size_t>(FDoc.FormatCount()), false);
    const int k0 = FDoc.ParagraphOf(cpMin), k1 = FDoc.ParagraphOf(cpMax);
    for (int k = k0; k <= k1; ++k) {
        const auto& p = FDoc.Paragraph(k);
        int at = FDoc.ParagraphStart(k);
        for (const auto& r : p.Runs) {
            if (at + r.Length > cpMin && at < cpMax) seen[static_cast<size_t>(r.Format)] = true;
            at += r.Length;
        }
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i]) continue;
        const CHARFORMAT2& f = FDoc.Format(static_cast<int>(i));
        fontOf(f);
        if (!(f.dwEffects & CFE_AUTOCOLOR)) colorOf(f.crTextColor);
        if (!(f.dwEffects & CFE_AUTOBACKCOLOR)) colorOf(f.crBackColor);
    }
}

void RtfWriter::text(std::u16string_view t) {
    for (size_t i = 0; i < t.size(); ++i) {
        char16_t c = t[i];
        // A surrogate pair is written as its two halves; a half on its own
        // would make a broken character, so U+FFFD stands in for it.
        if (c >= 0xD800 && c <= 0xDFFF) {
            const bool pair = c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF;
            if (!pair) {
                c = 0xFFFD;
            } else {
                number(FOut, "u", static_cast<std::int16_t>(c));
                FOut += '?';
                c = t[++i];
            }
        }
        if (c == u'\\' || c == u'{' || c == u'}') {
            FOut += '\\';
            FOut += static_cast<char>(c);
        } else if (c == u'\t') {
            FOut += "\\tab ";
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            FOut += static_cast<char>(c);
        } else if (c == 0xA0) {
            FOut += "\\~";
        } else {
            number(FOut, "u", static_cast<std::int16_t>(c));
            FOut += '?';
        }
    }
}

void RtfWriter::paragraphWords(const PARAFORMAT2& p) {
    FOut += "\\pard";
    switch (p.wAlignment) {
        case PFA_RIGHT:
            FOut += "\\qr";
            break;
        case PFA_CENTER:
            FOut += "\\qc";
            break;
        case PFA_JUSTIFY:
            FOut += "\\qj";
            break;
        default:
            break;
    }
    const int li = p.dxStartIndent + p.dxOffset, fi = -p.dxOffset;
    if (fi) number(FOut, "fi", fi);
    if (li) number(FOut, "li", li);
    if (p.dxRightIndent) number(FOut, "ri", p.dxRightIndent);
    if (p.dySpaceBefore) number(FOut, "sb", p.dySpaceBefore);
    if (p.dySpaceAfter) number(FOut, "sa", p.dySpaceAfter);
    switch (p.bLineSpacingRule) {
        case LS_ONEANDHALF:
            FOut += "\\sl360\\slmult1";
            break;
        case LS_DOUBLE:
            FOut += "\\sl480\\slmult1";
            break;
        case LS_ATLEAST:
            number(FOut, "sl", p.dyLineSpacing), FOut += "\\slmult0";
            break;
        case LS_EXACTLY:
            number(FOut, "sl", -std::abs(p.dyLineSpacing)), FOut += "\\slmult0";
            break;
        case LS_MULTIPLE:
            number(FOut, "sl", static_cast<long long>(p.dyLineSpacing) * 12), FOut += "\\slmult1";
            break;
        default:
            break;
    }
    if (p.wEffects & PFE_RTLPARA) FOut += "\\rtlpar";
    for (int i = 0; i < std::clamp<int>(p.cTabCount, 0, 32); ++i) number(FOut, "tx", p.rgxTabs[i]);
    if (p.wNumbering) {
        static const char* const kinds[] = {"",
                                            "\\pnlvlblt",
                                            "\\pnlvlbody\\pndec",
                                            "\\pnlvlbody\\pnlcltr",
                                            "\\pnlvlbody\\pnucltr",
                                            "\\pnlvlbody\\pnlcrm",
                                            "\\pnlvlbody\\pnucrm"};
        FOut += "{\\*\\pn";
        FOut += kinds[std::min<int>(p.wNumbering, 6)];
        if (p.wNumbering != PFN_BULLET) number(FOut, "pnstart", std::max<int>(1, p.wNumberingStart));
        number(FOut, "pnindent", p.wNumberingTab);
        if (p.wNumbering == PFN_BULLET) {
            FOut += "{\\pntxtb\\u8226?}";
        } else {
            switch (p.wNumberingStyle & 0xFF00) {
                case PFNS_PAREN:
                    FOut += "{\\pntxta )}";
                    break;
                case PFNS_PARENS:
                    FOut += "{\\pntxtb (}{\\pntxta )}";
                    break;
                case PFNS_PERIOD:
                    FOut += "{\\pntxta .}";
                    break;
                default:
                    break;
            }
        }
        FOut += '}';
    }
}

void RtfWriter::charWords(const CHARFORMAT2& f) {
    FOut += "\\plain";
    const int font = fontOf(f);
    if (font) number(FOut, "f", font);
    // The size always: readers differ in the size they take without one.
    number(FOut, "fs", (f.yHeight + 5) / 10);
    if (f.dwEffects & CFE_BOLD) FOut += "\\b";
    if (f.dwEffects & CFE_ITALIC) FOut += "\\i";
    if (f.dwEffects & CFE_UNDERLINE) {
        switch (f.bUnderlineType) {
            case CFU_UNDERLINEWORD:
                FOut += "\\ulw";
                break;
            case CFU_UNDERLINEDOUBLE:
                FOut += "\\uldb";
                break;
            case CFU_UNDERLINEDOTTED:
                FOut += "\\uld";
                break;
            case CFU_UNDERLINEWAVE:
                FOut += "\\ulwave";
                break;
            default:
                FOut += "\\ul";
                break;
        }
    }
    if (f.dwEffects & CFE_STRIKEOUT) FOut += "\\strike";
    if (f.dwEffects & CFE_HIDDEN) FOut += "\\v";
    if (f.dwEffects & CFE_PROTECTED) FOut += "\\protect";
    if (!(f.dwEffects & CFE_AUTOCOLOR)) number(FOut, "cf", colorOf(f.crTextColor));
    if (!(f.dwEffects & CFE_AUTOBACKCOLOR)) number(FOut, "highlight", colorOf(f.crBackColor));
    if (f.dwEffects & CFE_SUPERSCRIPT) FOut += "\\super";
    if (f.dwEffects & CFE_SUBSCRIPT) FOut += "\\sub";
    if (f.yOffset > 0) number(FOut, "up", f.yOffset / 10);
    if (f.yOffset < 0) number(FOut, "dn", -f.yOffset / 10);
    FOut += ' ';
}

std::string RtfWriter::Run(int cpMin, int cpMax) {
    collect(cpMin, cpMax);
    std::string body;
    body.reserve(static_cast<size_t>(cpMax - cpMin) * 2 + 64);
    FOut.swap(body);
    const int k0 = FDoc.ParagraphOf(cpMin), k1 = FDoc.ParagraphOf(cpMax);
    int written = -1;  // the format the RTF state holds
    for (int k = k0; k <= k1; ++k) {
        const auto& p = FDoc.Paragraph(k);
        const int start = FDoc.ParagraphStart(k);
        const int len = static_cast<int>(p.Text.size());
        const int a = std::clamp(cpMin - start, 0, len), b = std::clamp(cpMax - start, 0, len);
        paragraphWords(p.Para);
        // A space ends the last control word; after a group it would be text.
        if (FOut.back() != '}') FOut += ' ';
        int at = 0;
        size_t i = 0;
        while (i < p.Runs.size()) {
            const TRichRun& r = p.Runs[i];
            const int ra = std::max(at, a), rb = std::min(at + r.Length, b);
            const bool link = (FDoc.Format(r.Format).dwEffects & CFE_LINK) != 0;
            if (ra < rb && link && r.Object < 0) {
                // Consecutive linked runs leading to one address (or to none:
                // text typed into a link) become one HYPERLINK field showing
                // them; a link without an address leads to its shown text.
                size_t j = i;
                int end = at;
                WideString address;
                while (j < p.Runs.size() && (FDoc.Format(p.Runs[j].Format).dwEffects & CFE_LINK) &&
                       p.Runs[j].Object < 0 && end < b) {
                    const WideString next = FDoc.LinkAddress(FDoc.Format(p.Runs[j].Format));
                    if (!next.empty() && !address.empty() && next != address) break;
                    if (address.empty()) address = next;
                    end += p.Runs[j].Length;
                    ++j;
                }
                end = std::min(end, b);
                const std::u16string_view shown = std::u16string_view(p.Text).substr(
                    static_cast<size_t>(ra), static_cast<size_t>(end - ra));
                FOut += "{\\field{\\*\\fldinst{HYPERLINK \"";
                text(address.empty() ? shown : std::u16string_view(address));
                FOut += "\"}}{\\fldrslt{";
                int pos = ra;
                for (size_t m = i; m < j; ++m) {
                    const int mEnd = std::min(at + p.Runs[m].Length, end);
                    CHARFORMAT2 f = FDoc.Format(p.Runs[m].Format);
                    charWords(f);
                    text(std::u16string_view(p.Text).substr(static_cast<size_t>(pos),
                                                            static_cast<size_t>(mEnd - pos)));
                    pos = mEnd;
                    at += p.Runs[m].Length;
                }
                FOut += "}}}";
                i = j;
                continue;
            }
            if (ra < rb) {
                if (r.Format != written) {
                    charWords(FDoc.Format(r.Format));
                    written = r.Format;
                }
                if (r.Object >= 0)
                    FOut += FNoObjects ? std::string(" ") : FDoc.ObjectData(r.Object);
                else
                    text(std::u16string_view(p.Text).substr(static_cast<size_t>(ra),
                                                            static_cast<size_t>(rb - ra)));
            }
            at += r.Length;
            ++i;
        }
        if (p.Runs.empty() && p.MarkFormat != written) {
            charWords(FDoc.Format(p.MarkFormat));
            written = p.MarkFormat;
        }
        // Word processors drop the text and the paragraph break of a
        // paragraph that ends with \super or \sub still in force, so the
        // raised or lowered text ends before the mark.
        if (written >= 0 && (FDoc.Format(written).dwEffects & (CFE_SUPERSCRIPT | CFE_SUBSCRIPT))) {
            FOut += "\\nosupersub";
            written = -1;
        }
        FOut += "\\par\r\n";
    }
    FOut.swap(body);

    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (size_t i = 0; i < FFonts.size(); ++i) {
        out += "{";
        number(out, "f", static_cast<long long>(i));
        out += "\\fnil";
        number(out, "fcharset", FFonts[i].second);
        out += ' ';
        FOut.clear();
        text(AnsiToWide(FFonts[i].first));
        out += FOut;
        out += ";}";
    }
    out += "}";
    if (!FColors.empty()) {
        out += "{\\colortbl ;";
        for (std::uint32_t c : FColors) {
            number(out, "red", c & 0xFF);
            number(out, "green", (c >> 8) & 0xFF);
            number(out, "blue", (c >> 16) & 0xFF);
            out += ';';
        }
        out += "}";
    }
    out += "\r\n\\viewkind4\\uc1";
    out += body;
    out += "}\r\n";
    return out;
}

}  // namespace

std::string WriteRtf(const TRichDocument& doc, int cpMin, int cpMax, bool NoObjects) {
    const int len = doc.GetLength();
    cpMin = std::clamp(cpMin, 0, len);
    cpMax = std::clamp(cpMax, cpMin, len);
    RtfWriter w(doc, NoObjects);
    return w.Run(cpMin, cpMax);
}

// ---- Streaming ----

namespace {

// The engine's text limit in characters; a stream may carry a few bytes per character.
constexpr size_t kMaxStreamBytes = size_t{16777215} * 8;

bool readAll(EDITSTREAM& es, std::string& data) {
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        LONG got = 0;
        const DWORD r = es.pfnCallback(es.dwCookie, chunk.data(), static_cast<LONG>(chunk.size()), &got);
        if (r != 0) {
            es.dwError = r;
            return false;
        }
        if (got <= 0) return true;
        got = std::min<LONG>(got, static_cast<LONG>(chunk.size()));
        if (data.size() + static_cast<size_t>(got) > kMaxStreamBytes) {
            es.dwError = static_cast<DWORD>(TRtfError::TooLarge);
            return false;
        }
        data.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(got));
    }
}

}  // namespace

LRESULT RichStreamIn(TRichDocument& doc, CHARRANGE& sel, WPARAM flags, EDITSTREAM& es,
                     const CHARFORMAT2& textFormat) {
    es.dwError = 0;
    if (!es.pfnCallback) return 0;
    std::string data;
    if (!readAll(es, data)) return 0;
    const bool selection = (flags & SFF_SELECTION) != 0;
    const int len = doc.GetLength();
    int a = selection ? std::clamp(std::min(sel.cpMin, sel.cpMax < 0 ? len : sel.cpMax), 0, len) : 0;
    int b = selection ? std::clamp(sel.cpMax < 0 ? len : std::max(sel.cpMin, sel.cpMax), a, len) : len;
    const WPARAM type = flags & 0x0F;
    int inserted = 0;
    if (type == SF_RTF || type == SF_RTFNOOBJS) {
        TRichDocument scratch;
        CHARFORMAT2 def = doc.GetDefaultCharFormat();
        def.dwMask = CFM_ALL2;
        scratch.SetDefaultCharFormat(def);
        const TRtfError e = ReadRtf(data, scratch);
        if (e != TRtfError::None) {
            es.dwError = static_cast<DWORD>(e);
            return 0;
        }
        if (selection) {
            inserted = doc.Replace(a, b, scratch, true);
        } else {
            inserted = scratch.GetLength();
            // As an edit of what differs: a text read in again (an editor
            // opened again on the cell it holds) keeps its layout.
            doc.TakeContent(std::move(scratch));
        }
    } else if (type == SF_TEXT) {
        WideString text;
        if (flags & SF_UNICODE) {
            text.resize(data.size() / 2);
            for (size_t i = 0; i < text.size(); ++i)
                text[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                                (static_cast<unsigned char>(data[2 * i + 1]) << 8));
        } else if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            // A file that says it is UTF-8 (the byte-order mark, not kept);
            // any other is in the ANSI code page.
            text = Utf8ToUtf16(std::string_view(data).substr(3));
        } else {
            text = AnsiToWide(data);
        }
        if (!selection) doc.Clear();
        inserted = doc.ReplaceText(a, selection ? b : a, text, textFormat);
    } else {
        es.dwError = static_cast<DWORD>(TRtfError::NotRtf);
        return 0;
    }
    sel.cpMin = a;
    sel.cpMax = a + inserted;
    return inserted;
}

LRESULT RichStreamOut(const TRichDocument& doc, CHARRANGE sel, WPARAM flags, EDITSTREAM& es) {
    es.dwError = 0;
    if (!es.pfnCallback) return 0;
    const int len = doc.GetLength();
    int a = 0, b = len;
    if (flags & SFF_SELECTION) {
        a = std::clamp(std::min(sel.cpMin, sel.cpMax < 0 ? len : sel.cpMax), 0, len);
        b = std::clamp(sel.cpMax < 0 ? len : std::max(sel.cpMin, sel.cpMax), a, len);
    }
    const WPARAM type = flags & 0x0F;
    std::string bytes;
    if (type == SF_RTF || type == SF_RTFNOOBJS) {
        bytes = WriteRtf(doc, a, b, type == SF_RTFNOOBJS);
    } else if (flags & SF_UNICODE) {
        const WideString text = doc.GetText(a, b, u"\r\n");
        bytes.resize(text.size() * 2);
        for (size_t i = 0; i < text.size(); ++i) {
            bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
        }
    } else {
        // Plain text stays in the ANSI code page where that holds the whole
        // text; otherwise it goes as UTF-8 behind its byte-order mark (which
        // the reader, like any text editor, takes back), so no character
        // turns into '?'.  GBK text that itself starts with the mark's bytes
        // goes as UTF-8 too, or it would be read as such.
        const WideString text = doc.GetText(a, b, u"\r\n");
        bytes = WideToAnsi(text);
        if (AnsiToWide(bytes) != text || bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes = "\xEF\xBB\xBF" + Utf16ToUtf8(text);
    }
    size_t pos = 0;
    while (pos < bytes.size()) {
        const LONG n = static_cast<LONG>(std::min<size_t>(4096, bytes.size() - pos));
        LONG done = 0;
        const DWORD r =
            es.pfnCallback(es.dwCookie, reinterpret_cast<std::uint8_t*>(bytes.data() + pos), n, &done);
        if (r != 0) {
            es.dwError = r;
            break;
        }
        if (done <= 0) break;
        pos += static_cast<size_t>(std::min(done, n));
    }
    return b - a;
}

}  // namespace kiv
