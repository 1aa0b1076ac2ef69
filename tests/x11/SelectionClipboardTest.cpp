// The display's clipboard on a private Xvfb, against other clients of the
// CLIPBOARD selection: xclip both ways, a second host as another Kivlib
// program, an owner that never answers and owners that answer badly.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichEditTypes.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"
#include "platform/x11/X11Clipboard.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "XvfbSession.h"

namespace kiv {
namespace {

using namespace std::chrono_literals;
using testx11::Eventually;

std::vector<Byte> asBytes(const std::string& s) { return std::vector<Byte>(s.begin(), s.end()); }

// Lines of a text (xclip -t TARGETS lists one target a line).
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class SelectionClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(testx11::kXvfbPath, X_OK) != 0)
            GTEST_SKIP()
                << "Xvfb is not installed: the clipboard tests need it; scripts/install-deps installs it";
        if (access(testx11::kXclipPath, X_OK) != 0)
            GTEST_SKIP()
                << "xclip is not installed: the clipboard tests need it; scripts/install-deps installs it";
        std::string error;
        ASSERT_TRUE(FX.Start(error)) << error;
        FClipboardAtom = XInternAtom(dpy(), "CLIPBOARD", False);
        FClip.SetHost(host());
        FGrid = RegisterClipboardFormat(u"KivGridFormat");
        FCsv = RegisterClipboardFormat(u"CSV");
    }

    void TearDown() override {
        // The hosts' connections go before the server does.
        FClip.SetHost(nullptr);
        FOther.SetHost(nullptr);
        Clipboard().SetHost(nullptr);
        MessageBoxService::Reset();
    }

    Display* dpy() const { return FX.GetDisplay(); }

    std::unique_ptr<TClipboardHost> host(const x11::TSelectionLimits& limits = {}) {
        auto h = x11::MakeSelectionClipboard(FX.GetName().c_str(), limits);
        EXPECT_NE(h, nullptr);
        return h;
    }

    ::Window owner() { return XGetSelectionOwner(dpy(), FClipboardAtom); }

    // What xclip reads as `target`; "(failed)" when it fails.
    std::string xclipOut(const std::string& target, std::chrono::milliseconds timeout = testx11::kTakesTime) {
        std::string out;
        return FX.ReadClipboard(target, out, timeout) ? out : "(failed)";
    }

    // xclip takes the clipboard with `bytes` as `target`.
    void xclipIn(const std::string& bytes, const std::string& target = "UTF8_STRING") {
        ASSERT_TRUE(FX.PutOnClipboard(bytes, target)) << "xclip did not take the clipboard";
    }

    // What a copy of cells puts there: their text and the grid's own block.
    void copyTextAndBlock(const std::string& block) {
        FClip.Open();
        FClip.Clear();
        FClip.SetAsText(u"甲\t乙");
        FClip.SetData(FGrid, asBytes(block));
        FClip.Close();
    }

    testx11::XvfbSession FX;
    Atom FClipboardAtom = 0;
    UINT FGrid = 0, FCsv = 0;
    TClipboard FClip, FOther;
};

// What a copy of cells puts there reaches xclip as text, CSV and the grid's
// own format, each as the target it asks for.
TEST_F(SelectionClipboard, OtherProgramsReadWhatTheProcessPutThere) {
    const std::string block("Cells\x01\x00\x00\x00\xff\x00\x7f", 12);
    FClip.Open();
    FClip.Clear();
    FClip.SetData(FCsv, UnicodeClipboardBytes(u"\"序号\",\"a\"\"b\"\r\n\"1\",\"2\"\r\n", false));
    FClip.SetData(CF_UNICODETEXT, UnicodeClipboardBytes(u"序号\ta\"b\r\n1\t2\r\n", true));
    FClip.SetData(FGrid, asBytes(block));
    FClip.Close();

    struct Case {
        const char* target;
        std::string expected;
    };
    const std::string text = "序号\ta\"b\n1\t2\n";
    const Case cases[] = {
        {"UTF8_STRING", text},
        {"text/plain;charset=utf-8", text},
        {"text/plain", text},
        {"STRING", "??\ta\"b\n1\t2\n"},  // Latin-1 has no place for the Chinese
        {"TEXT", text},                  // so TEXT goes as UTF-8
        {"text/csv", "\"序号\",\"a\"\"b\"\r\n\"1\",\"2\"\r\n"},
        {"application/x-kivlib-KivGridFormat", block},
    };
    for (const Case& c : cases) EXPECT_EQ(xclipOut(c.target), c.expected) << c.target;

    const std::vector<std::string> targets = linesOf(xclipOut("TARGETS"));
    for (const char* t : {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "text/plain;charset=utf-8",
                          "text/plain", "STRING", "TEXT", "text/csv", "application/x-kivlib-KivGridFormat"})
        EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
    EXPECT_EQ(targets.size(), 10u);
}

// Each target is made when a program asks for it, from the content as it was
// put there: Latin-1 text goes as TEXT in Latin-1, a target asked for twice
// (and in any order) reads the same, a content put there later replaces the
// earlier one whole, and the grid's block goes out as the very bytes given.
TEST_F(SelectionClipboard, EachTargetReadsTheContentAsItWasPutThere) {
    std::string block("Cells\x00\x01", 7);
    for (int i = 0; i < 5000; ++i) block += static_cast<char>(i * 7);
    FClip.Open();
    FClip.Clear();
    FClip.SetAsText(u"café\r\nnaïve");
    FClip.SetData(FGrid, asBytes(block));
    FClip.SetData(FCsv, UnicodeClipboardBytes(u"\"café\"\r\n", false));
    FClip.Close();

    struct Case {
        const char* target;
        std::string expected;
    };
    const Case cases[] = {
        {"TEXT", "caf\xe9\nna\xefve"},  // every character has its place in Latin-1
        {"STRING", "caf\xe9\nna\xefve"},
        {"UTF8_STRING", "café\nnaïve"},
        {"text/plain", "café\nnaïve"},
        {"text/csv", "\"café\"\r\n"},
        {"application/x-kivlib-KivGridFormat", block},
        {"TEXT", "caf\xe9\nna\xefve"},
        {"text/csv", "\"café\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(xclipOut(c.target), c.expected) << c.target;

    FClip.SetAsText(u"next");
    for (const char* target : {"UTF8_STRING", "STRING", "TEXT"})
        EXPECT_EQ(xclipOut(target), "next") << target;
    EXPECT_EQ(xclipOut("text/csv"), "(failed)") << "the CSV of the content before is gone";
    EXPECT_EQ(xclipOut("application/x-kivlib-KivGridFormat"), "(failed)");
}

// The registered "Rich Text Format" is exchanged with other programs as
// text/rtf both ways: a copy from the rich edit reaches a word processor as
// RTF, and RTF that a word processor offers (with text or alone) pastes with
// its formatting.
TEST_F(SelectionClipboard, RichTextTravelsAsTextRtf) {
    ASSERT_TRUE(x11::InstallDisplayClipboard(FX.GetName().c_str()));
    struct Removal {
        ~Removal() { x11::RemoveDisplayClipboard(); }
    } removal;
    const UINT rtfFormat = TRichEditControl::RtfClipboardFormat();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* rich = new TRichEditControl(&form);
    rich->SetParent(&form);
    rich->SetBounds(0, 0, 280, 150);
    const HWND edit = rich->GetHandle();
    SetWindowText(edit, u"bold 粗体 plain");
    CHARRANGE range{0, 7};
    SendMessage(edit, EM_EXSETSEL, 0, PtrToLParam(&range));
    CHARFORMAT2 bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    SendMessage(edit, EM_SETCHARFORMAT, SCF_SELECTION, PtrToLParam(&bold));
    range = {0, 13};
    SendMessage(edit, EM_EXSETSEL, 0, PtrToLParam(&range));
    SendMessage(edit, WM_COPY, 0, 0);

    const std::vector<Byte> copied = Clipboard().GetData(rtfFormat);
    ASSERT_FALSE(copied.empty());
    ASSERT_EQ(copied.back(), 0);
    const std::string rtf(copied.begin(), copied.end() - 1);
    EXPECT_EQ(xclipOut("text/rtf"), rtf) << "the RTF, without the terminating NUL";
    EXPECT_EQ(xclipOut("UTF8_STRING"), "bold 粗体 plain");
    const std::vector<std::string> targets = linesOf(xclipOut("TARGETS"));
    EXPECT_NE(std::find(targets.begin(), targets.end(), "text/rtf"), targets.end());
    EXPECT_EQ(std::find(targets.begin(), targets.end(), "application/x-kivlib-Rich Text Format"),
              targets.end());

    const auto pasteInto = [&](const char* name) {
        SCOPED_TRACE(name);
        SetWindowText(edit, u"");
        ASSERT_NE(SendMessage(edit, EM_CANPASTE, 0, 0), 0) << "paste is offered";
        SendMessage(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(GetWindowText(edit), u"粗 word");
        CHARRANGE first{0, 1}, last{2, 6};
        CHARFORMAT2 f;
        SendMessage(edit, EM_EXSETSEL, 0, PtrToLParam(&first));
        SendMessage(edit, EM_GETCHARFORMAT, SCF_SELECTION, PtrToLParam(&f));
        EXPECT_TRUE(f.dwEffects & CFE_BOLD) << "the formatting came along";
        SendMessage(edit, EM_EXSETSEL, 0, PtrToLParam(&last));
        SendMessage(edit, EM_GETCHARFORMAT, SCF_SELECTION, PtrToLParam(&f));
        EXPECT_FALSE(f.dwEffects & CFE_BOLD);
    };
    // A word processor's RTF: no NUL at its end, CJK as \\uN.
    const std::string theirs = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b \\u31895?\\b0  word}";
    xclipIn(theirs, "text/rtf");  // RTF alone
    pasteInto("RTF alone");
    // RTF beside its plain text, as word processors offer it: the RTF wins.
    FOther.Open();
    FOther.Clear();
    FOther.SetAsText(u"plain text");
    FOther.SetData(rtfFormat, asBytes(theirs));
    FOther.Close();
    ASSERT_EQ(xclipOut("text/rtf"), theirs);
    pasteInto("RTF and text");
}

TEST_F(SelectionClipboard, TheProcessReadsWhatAnotherProgramPutThere) {
    xclipIn("x\ty\nz表\r\n");
    EXPECT_TRUE(FClip.HasFormat(CF_UNICODETEXT));
    EXPECT_TRUE(FClip.HasFormat(CF_TEXT));
    EXPECT_FALSE(FClip.HasFormat(FCsv));
    EXPECT_FALSE(FClip.HasFormat(FGrid));
    EXPECT_EQ(FClip.GetAsText(), u"x\ty\r\nz表\r\n") << "lines end in CR LF, as the readers split them";
    EXPECT_EQ(FClip.GetData(CF_TEXT), asBytes(std::string("x\ty\r\nz\xb1\xed\r\n", 10) + '\0'));

    xclipIn("a,\"b\nc\"\n", "text/csv");
    EXPECT_TRUE(FClip.HasFormat(FCsv));
    EXPECT_FALSE(FClip.HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(FClip.GetData(FCsv), UnicodeClipboardBytes(u"a,\"b\r\nc\"\r\n", false));
    EXPECT_EQ(FClip.GetAsText(), u"");
}

// A cut is the process's own only while the clipboard holds it: once another
// program takes the clipboard the count has moved.  Another program reading
// it moves nothing; emptying it empties it for every program.
TEST_F(SelectionClipboard, AnotherProgramTakingTheClipboardMovesTheCount) {
    FClip.SetData(FGrid, asBytes("Cells-cut"));
    const std::uint64_t count = FClip.GetChangeCount();
    EXPECT_EQ(xclipOut("application/x-kivlib-KivGridFormat"), "Cells-cut");
    EXPECT_EQ(FClip.GetChangeCount(), count) << "a read by another program changes nothing";

    xclipIn("theirs");
    EXPECT_NE(FClip.GetChangeCount(), count);
    EXPECT_FALSE(FClip.HasFormat(FGrid));
    EXPECT_EQ(FClip.GetAsText(), u"theirs");

    FClip.SetAsText(u"mine");
    EXPECT_EQ(xclipOut("UTF8_STRING"), "mine");
    EXPECT_EQ(xclipOut("application/x-kivlib-KivGridFormat"), "(failed)")
        << "the old formats do not come back";
    const std::uint64_t mine = FClip.GetChangeCount();
    FClip.Clear();
    EXPECT_EQ(owner(), static_cast<::Window>(None));
    EXPECT_EQ(FClip.GetChangeCount(), mine + 1) << "emptying is our own change, counted once";
    EXPECT_EQ(FClip.GetFormatCount(), 0);
}

// A second host stands for another Kivlib program: the grid's own format
// goes over whole, in pieces when it is larger than the owner's piece size,
// and xclip takes the pieces too.
TEST_F(SelectionClipboard, TwoKivlibProgramsExchangeThePrivateFormat) {
    x11::TSelectionLimits pieces;
    pieces.IncrAbove = 4096;
    FClip.SetHost(host(pieces));
    FOther.SetHost(host());
    std::string large(1 << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    for (const std::string& data : {std::string("Cells\0\x01", 7), large}) {
        SCOPED_TRACE(data.size());
        copyTextAndBlock(data);
        EXPECT_TRUE(FOther.HasFormat(FGrid));
        EXPECT_EQ(FOther.GetData(FGrid), asBytes(data));
        EXPECT_EQ(FOther.GetAsText(), u"甲\t乙");
        EXPECT_EQ(xclipOut("application/x-kivlib-KivGridFormat"), data);
    }
    // And back the other way.
    FOther.SetData(FGrid, asBytes("from the other"));
    EXPECT_EQ(FClip.GetData(FGrid), asBytes("from the other"));
}

// Another program's block is read whole however large, up to what the
// process can hold (far more than 64 MB here); a block past the limit a
// reader has is refused, and the refusal names that limit.
TEST_F(SelectionClipboard, ABlockIsReadUpToWhatTheProcessCanHold) {
    constexpr std::size_t kSize = std::size_t(72) << 20;
    if (ForeignDataLimit() < 4 * kSize) GTEST_SKIP() << "the machine has too little memory free for the test";
    FOther.SetHost(host());
    std::vector<Byte> block(kSize);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<Byte>(i * 7 % 251 + (i >> 20));
    FOther.Open();
    FOther.Clear();
    FOther.SetAsText(u"甲\t乙");
    FOther.SetData(FGrid, block);
    FOther.Close();

    const TClipboardData read = FClip.ReadData(FGrid);
    ASSERT_NE(read.Data, nullptr);
    EXPECT_EQ(read.RefusedAbove, 0u);
    EXPECT_EQ(read.Data->size(), block.size());
    EXPECT_TRUE(*read.Data == block);

    x11::TSelectionLimits small;
    small.MaxRead = std::size_t(1) << 20;
    TClipboard limited;
    limited.SetHost(host(small));
    const TClipboardData refused = limited.ReadData(FGrid);
    EXPECT_EQ(refused.Data, nullptr);
    EXPECT_EQ(refused.RefusedAbove, small.MaxRead);
    EXPECT_EQ(limited.GetAsText(), u"甲\t乙") << "the text beside it is read";
    limited.SetHost(nullptr);
}

// The owner answers each request as it comes, however quickly they follow
// one another: a block in thousands of small pieces never waits on a piece.
// The reader gives up on an owner silent for 900 ms, less than the second
// after which the owner looks at its unfinished transfers anyway, which would
// otherwise cover a request it missed.
TEST_F(SelectionClipboard, AnOwnerAnswersEveryPieceOfALongTransferAtOnce) {
    x11::TSelectionLimits pieces;
    pieces.IncrAbove = 4096;
    x11::TSelectionLimits impatient;
    impatient.Timeout = 900ms;
    FClip.SetHost(host(pieces));
    FOther.SetHost(host(impatient));
    // A busy machine: the owner's thread is often put aside in the middle of
    // what it does, as another program's answer arrives.
    std::atomic<bool> busy{true};
    std::vector<std::thread> spinners;
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
        spinners.emplace_back([&busy] {
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
    std::string data(std::size_t(1) << 20, '\0');
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i + round) * 13 % 241);
        copyTextAndBlock(data);
        EXPECT_TRUE(FOther.HasFormat(FGrid));
        EXPECT_EQ(FOther.GetData(FGrid), asBytes(data));
    }
    busy = false;
    for (std::thread& t : spinners) t.join();
}

// ---- A grid pasting another program's copy ----

// A sheet copied whole in one program and pasted at A1 of an empty grid in
// another, whose reads take at most `MaxRead` bytes: the block when it fits
// (formats and all); past that, the texts as a table (formulas and their
// totals right, formats left out) and a message saying so; when the text
// does not fit either, nothing changes and a message says nothing was pasted
// because both were too large (it used to say no text could be read).
TEST_F(SelectionClipboard, APasteOfAnotherProgramsCopyPastesWhatFitsAndSaysWhatWasLeftOut) {
    TForm form(nullptr);
    const auto sheet = [&form](int Rows) {
        auto grid = std::make_unique<TKivGrid>(&form);
        grid->SetParent(&form);
        grid->SetCols(5);
        grid->SetRows(Rows + 1);
        grid->SetOptions(grid->GetOptions().Include(kgoEditing));
        return grid;
    };
    constexpr int kRecords = 40;
    auto source = sheet(kRecords);
    for (int r = 0; r < kRecords; ++r) {
        const WideString n = IntToStr(r + 1);
        source->Cells(r, 0)->SetText(IntToStr(1000 + r));
        source->Cells(r, 1)->SetText(u"华北地区 " + n);
        source->Cells(r, 2)->SetText(IntToStr(r % 7 + 1) + u".50");
        source->Cells(r, 3)->SetText(IntToStr(r % 3 + 1));
        source->Cells(r, 4)->SetText(u"=C" + n + u"*D" + n);
    }
    source->Cells(kRecords, 4)->SetText(u"=SUM(E1:E" + IntToStr(kRecords) + u")");
    source->Cells(0, 1)->SetBackColor(clRed);
    double total = 0;
    for (int r = 0; r < kRecords; ++r) total += (r % 7 + 1.5) * (r % 3 + 1);

    // The copy reaches the display through the process's clipboard; another
    // program (the second host) then holds the same formats.
    Clipboard().SetHost(host());
    source->SelectCells(0, 0, kRecords, 4);
    source->CopyToClipBoard();
    const UINT csv = source->GetCSVClipboardFormat(), grid = source->GetGridClipboardFormat();
    const std::vector<Byte> block = Clipboard().GetData(grid), text = Clipboard().GetData(CF_UNICODETEXT);
    FOther.SetHost(host());
    FOther.Open();
    FOther.Clear();
    FOther.SetData(csv, Clipboard().GetData(csv));
    FOther.SetData(CF_UNICODETEXT, text);
    FOther.SetData(grid, block);
    FOther.Close();
    // The text as it comes across: UTF-8 with LF line ends.
    const std::size_t textAcross = Utf16ToUtf8(UnicodeClipboardText(text)).size() - kRecords - 1;
    ASSERT_LT(textAcross + 64, block.size());

    struct Case {
        const char* name;
        std::size_t maxRead;
        bool formats, texts;
        std::vector<std::string> message;  // what the message shown says, none when empty
    };
    const std::string tooLarge =
        "the copied cells are larger than this program can take from another program";
    const Case cases[] = {
        {"the block fits", block.size(), true, true, {}},
        {"the block does not fit, its text does",
         textAcross + 64,
         false,
         true,
         {"Only the texts of the copied cells were pasted", tooLarge, "The texts came with their formulas",
          "formats (fonts, colours, frames, alignment, cell types,",
          "merged cells, column widths and row heights) were left out"}},
        {"neither fits",
         textAcross / 2,
         false,
         false,
         {"Nothing was pasted", tooLarge, ", and so is their text."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        x11::TSelectionLimits limits;
        limits.MaxRead = c.maxRead;
        Clipboard().SetHost(host(limits));
        auto target = sheet(kRecords);
        target->SetFocusCell(0, 0);
        target->PasteFromClipBoard(false);
        for (int r = 0; r <= kRecords; ++r)
            for (int col = 0; col < 5; ++col) {
                const TCellInfo* from = source->PeekCell(r, col);
                const TCellInfo* to = target->PeekCell(r, col);
                const WideString expected = c.texts && from ? from->GetText() : WideString();
                ASSERT_EQ(to ? to->GetText() : WideString(), expected) << r << "," << col;
            }
        const TCellInfo* sum = target->PeekCell(kRecords, 4);
        if (c.texts) {
            ASSERT_NE(sum, nullptr);
            EXPECT_DOUBLE_EQ(StrToFloatDef(VarToStr(sum->GetFormulaValue()), -1), total);
            EXPECT_EQ(target->PeekCell(0, 1)->GetBackColor() == clRed, c.formats);
        }
        const auto& boxes = MessageBoxService::Records();
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        const std::string shown = Utf16ToUtf8(boxes[0].Text);
        for (const std::string& part : c.message) EXPECT_NE(shown.find(part), std::string::npos) << shown;
    }
}

// Another program's text larger than a read takes in: the paste says so and
// leaves the focus cell as it was (it used to empty it); a text that fits
// is pasted as ever.
TEST_F(SelectionClipboard, ATextTooLargeToTakeInIsToldNotPastedAsNothing) {
    TForm form(nullptr);
    auto grid = std::make_unique<TKivGrid>(&form);
    grid->SetParent(&form);
    grid->SetRows(3);
    grid->SetCols(3);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    grid->Cells(1, 1)->SetText(u"kept");
    x11::TSelectionLimits limits;
    limits.MaxRead = 1024;
    Clipboard().SetHost(host(limits));
    MessageBoxService::Reset();

    xclipIn(std::string(4096, 'x'));
    grid->SetFocusCell(1, 1);
    grid->PasteFromClipBoard(false);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"kept");
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(MessageBoxService::Records()[0].Text),
              "Nothing was pasted: the copied text is larger than this program can take from another program "
              "at once (1 KB).");

    xclipIn("small");
    grid->PasteFromClipBoard(false);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"small");
    EXPECT_EQ(MessageBoxService::Records().size(), 1u);
}

// Text larger than the server's largest request goes in pieces both ways.
TEST_F(SelectionClipboard, TextLargerThanARequestGoesBothWays) {
    const long largest = std::max(XExtendedMaxRequestSize(dpy()), XMaxRequestSize(dpy())) * 4;
    std::string text;
    for (int line = 0; static_cast<long>(text.size()) <= largest; ++line)
        text += "line " + std::to_string(line) + "\tsome text to fill the clipboard with\n";
    const WideString wide = Utf8ToUtf16(text);
    WideString crlf;
    for (char16_t c : wide) {
        if (c == u'\n') crlf.push_back(u'\r');
        crlf.push_back(c);
    }
    FClip.SetAsText(crlf);
    const std::string out = xclipOut("UTF8_STRING", 60s);
    EXPECT_EQ(out.size(), text.size());
    EXPECT_TRUE(out == text);

    xclipIn(text);
    const WideString read = FClip.GetAsText();
    EXPECT_EQ(read.size(), crlf.size());
    EXPECT_TRUE(read == crlf);
}

// An owner that never answers holds a read up for the timeout once; what it
// offers then counts as nothing until the clipboard changes again.
TEST_F(SelectionClipboard, AnOwnerThatNeverAnswersCostsOneTimeout) {
    const ::Window silent = XCreateSimpleWindow(dpy(), DefaultRootWindow(dpy()), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy(), FClipboardAtom, silent, CurrentTime);
    XSync(dpy(), False);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FClip.GetAsText(), u"");
    EXPECT_FALSE(FClip.HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(FClip.GetFormatCount(), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 1500ms);
    EXPECT_LT(waited, 3500ms);

    // The next program's content reads as usual.
    xclipIn("alive");
    EXPECT_EQ(FClip.GetAsText(), u"alive");
    XDestroyWindow(dpy(), silent);
}

// MULTIPLE: each pair of a target and a property is converted, and a target
// the content lacks is given back as None.
TEST_F(SelectionClipboard, MultipleConvertsEachPairAndMarksTheFailedOnes) {
    FClip.Open();
    FClip.Clear();
    FClip.SetAsText(u"多 multiple");
    FClip.SetData(FCsv, UnicodeClipboardBytes(u"a,b\r\n", false));
    FClip.Close();
    const auto atom = [&](const char* name) { return XInternAtom(dpy(), name, False); };
    const ::Window requestor = XCreateSimpleWindow(dpy(), DefaultRootWindow(dpy()), 0, 0, 1, 1, 0, 0, 0);
    const Atom list = atom("PAIRS");
    const long pairs[] = {static_cast<long>(atom("UTF8_STRING")), static_cast<long>(atom("ONE")),
                          static_cast<long>(atom("text/csv")),    static_cast<long>(atom("TWO")),
                          static_cast<long>(atom("image/png")),   static_cast<long>(atom("THREE"))};
    XChangeProperty(dpy(), requestor, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs), 6);
    XConvertSelection(dpy(), FClipboardAtom, atom("MULTIPLE"), list, requestor, CurrentTime);
    XEvent ev{};
    ASSERT_TRUE(Eventually([&] { return XCheckTypedWindowEvent(dpy(), requestor, SelectionNotify, &ev); }));
    EXPECT_EQ(ev.xselection.property, list);

    const auto read = [&](Atom property, int& format) {
        Atom type = None;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string bytes;
        if (XGetWindowProperty(dpy(), requestor, property, 0, 1024, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            bytes.assign(reinterpret_cast<const char*>(data), count * (format == 32 ? sizeof(long) : 1));
            XFree(data);
        }
        return bytes;
    };
    int format = 0;
    const std::string answered = read(list, format);
    ASSERT_EQ(format, 32);
    ASSERT_EQ(answered.size(), sizeof(pairs));
    long back[6];
    std::memcpy(back, answered.data(), sizeof(back));
    EXPECT_EQ(back[0], pairs[0]);
    EXPECT_EQ(back[2], pairs[2]);
    EXPECT_EQ(back[4], static_cast<long>(None)) << "the content has no PNG";
    EXPECT_EQ(read(atom("ONE"), format), "多 multiple");
    EXPECT_EQ(read(atom("TWO"), format), "a,b\r\n");
    XDestroyWindow(dpy(), requestor);
}

// ---- Owners that answer badly ----

// How a test owner answers a target: the type, format and bytes it puts in
// the property (items of format 32 as 4-byte values), or those bytes in
// pieces (INCR, claiming `Claimed` bytes), or a notice naming a property it
// never wrote.
struct Answer {
    std::string Type;
    int Format = 8;
    std::string Bytes;
    std::vector<std::string> Pieces;
    long Claimed = 0;
    bool Unwritten = false;
    std::chrono::milliseconds PieceDelay{0};
};

Answer property(const std::string& type, int format, const std::string& bytes) {
    Answer a;
    a.Type = type;
    a.Format = format;
    a.Bytes = bytes;
    return a;
}

Answer pieces(const std::string& type, std::vector<std::string> parts, long claimed) {
    Answer a;
    a.Type = type;
    a.Pieces = std::move(parts);
    a.Claimed = claimed;
    return a;
}

Answer trickled(const std::string& type, int count, std::chrono::milliseconds delay) {
    Answer a = pieces(type, std::vector<std::string>(static_cast<size_t>(count), "ab"), count * 2);
    a.PieceDelay = delay;
    return a;
}

Answer unwritten(const std::string& type) {
    Answer a;
    a.Type = type;
    a.Unwritten = true;
    return a;
}

std::string atomList(const std::vector<long>& atoms) {
    std::string bytes;
    for (long a : atoms) {
        const auto v = static_cast<std::uint32_t>(a);
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    }
    return bytes;
}

// An owner on a connection of its own, answering from a thread.
class TestOwner {
public:
    TestOwner(const std::string& display, std::map<std::string, Answer> answers)
        : FAnswers(std::move(answers)) {
        FDisplay = XOpenDisplay(display.c_str());
        FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(FDisplay, XInternAtom(FDisplay, "CLIPBOARD", False), FWindow, CurrentTime);
        XSync(FDisplay, False);
        FThread = std::thread([this] { run(); });
    }
    ~TestOwner() {
        FStop = true;
        FThread.join();
        XCloseDisplay(FDisplay);
    }

private:
    struct Sending {
        ::Window Requestor;
        Atom Property, Type;
        std::vector<std::string> Pieces;
        std::chrono::milliseconds Delay;
        size_t Next = 0;
    };

    void run() {
        while (!FStop) {
            pollfd p{ConnectionNumber(FDisplay), POLLIN, 0};
            poll(&p, 1, 20);
            while (XPending(FDisplay) > 0) {
                XEvent ev;
                XNextEvent(FDisplay, &ev);
                if (ev.type == SelectionRequest) answer(ev.xselectionrequest);
                if (ev.type == PropertyNotify && ev.xproperty.state == PropertyDelete)
                    nextPiece(ev.xproperty);
            }
        }
    }

    void put(::Window w, Atom property, Atom type, int format, const std::string& bytes) {
        if (format == 32) {
            std::vector<long> items(bytes.size() / 4);
            for (size_t i = 0; i < items.size(); ++i) {
                std::uint32_t v = 0;
                std::memcpy(&v, bytes.data() + i * 4, 4);
                items[i] = static_cast<long>(v);
            }
            XChangeProperty(FDisplay, w, property, type, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(items.data()),
                            static_cast<int>(items.size()));
        } else {
            XChangeProperty(FDisplay, w, property, type, format, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size() / (format / 8)));
        }
    }

    void answer(const XSelectionRequestEvent& r) {
        XSelectionEvent n{};
        n.type = SelectionNotify;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.time = r.time;
        n.property = None;
        char* name = XGetAtomName(FDisplay, r.target);
        auto it = FAnswers.find(name ? name : "");
        if (name) XFree(name);
        if (it != FAnswers.end()) {
            const Answer& a = it->second;
            const Atom type = XInternAtom(FDisplay, a.Type.c_str(), False);
            if (!a.Pieces.empty()) {
                XSelectInput(FDisplay, r.requestor, PropertyChangeMask);
                put(r.requestor, r.property, XInternAtom(FDisplay, "INCR", False), 32, atomList({a.Claimed}));
                FSending.push_back({r.requestor, r.property, type, a.Pieces, a.PieceDelay});
            } else if (!a.Unwritten) {
                put(r.requestor, r.property, type, a.Format, a.Bytes);
            }
            n.property = r.property;
        }
        XEvent ev{};
        ev.xselection = n;
        XSendEvent(FDisplay, r.requestor, False, NoEventMask, &ev);
        XFlush(FDisplay);
    }

    void nextPiece(const XPropertyEvent& e) {
        for (auto it = FSending.begin(); it != FSending.end(); ++it) {
            if (it->Requestor != e.window || it->Property != e.atom) continue;
            const std::string piece = it->Next < it->Pieces.size() ? it->Pieces[it->Next] : std::string();
            std::this_thread::sleep_for(it->Delay);
            put(e.window, e.atom, it->Type, 8, piece);
            if (++it->Next > it->Pieces.size()) FSending.erase(it);
            XFlush(FDisplay);
            return;
        }
    }

    std::map<std::string, Answer> FAnswers;
    Display* FDisplay = nullptr;
    ::Window FWindow = 0;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::vector<Sending> FSending;
};

TEST_F(SelectionClipboard, BadAnswersReadAsNothingOrAsWhatTheyHold) {
    x11::TSelectionLimits limits;
    limits.MaxRead = 1000;
    limits.Timeout = 200ms;
    FClip.SetHost(host(limits));
    const std::string textTargets =
        atomList({static_cast<long>(XInternAtom(dpy(), "TARGETS", False)),
                  static_cast<long>(XInternAtom(dpy(), "UTF8_STRING", False)),
                  static_cast<long>(XInternAtom(dpy(), "application/x-kivlib-KivGridFormat", False))});
    const std::string grid = "application/x-kivlib-KivGridFormat";
    const Answer targets = property("ATOM", 32, textTargets);
    struct Case {
        const char* name;
        std::map<std::string, Answer> answers;
        bool hasText;
        const char16_t* text;
        std::string grid;
    };
    const Case cases[] = {
        {"targets of 8-bit items", {{"TARGETS", property("ATOM", 8, "UTF8_STRING")}}, false, u"", ""},
        {"targets that are no atoms",
         {{"TARGETS", property("ATOM", 32, atomList({0, 0x7FFFFFF, -1}))}},
         false,
         u"",
         ""},
        {"text of 32-bit items",
         {{"TARGETS", targets}, {"UTF8_STRING", property("UTF8_STRING", 32, "abcd")}},
         true,
         u"",
         ""},
        {"text of another type",
         {{"TARGETS", targets}, {"UTF8_STRING", property("COMPOUND_TEXT", 8, "abc")}},
         true,
         u"",
         ""},
        {"text that is no UTF-8",
         {{"TARGETS", targets},
          {"UTF8_STRING", property("UTF8_STRING", 8,
                                   "a\xff\xfe"
                                   "b\xe4")}},
         true,
         u"a\uFFFD\uFFFDb\uFFFD",
         ""},
        {"pieces claiming far more than they hold",
         {{"TARGETS", targets}, {"UTF8_STRING", pieces("UTF8_STRING", {"abc", "def"}, 0x7FFFFFFF)}},
         true,
         u"abcdef",
         ""},
        {"pieces beyond the most a read takes",
         {{"TARGETS", targets},
          {"UTF8_STRING", pieces("UTF8_STRING", {std::string(600, 'a'), std::string(600, 'b')}, 1200)}},
         true,
         u"",
         ""},
        {"pieces that trickle for longer than a read waits in all",
         {{"TARGETS", targets}, {"UTF8_STRING", trickled("UTF8_STRING", 40, 150ms)}},
         true,
         u"",
         ""},
        {"a property never written",
         {{"TARGETS", targets}, {"UTF8_STRING", unwritten("UTF8_STRING")}},
         true,
         u"",
         ""},
        {"the grid's format in 16-bit items",
         {{"TARGETS", targets}, {grid, property(grid, 16, "Cells\x01")}},
         true,
         u"",
         ""},
        {"the grid's format as sent",
         {{"TARGETS", targets}, {grid, property(grid, 8, std::string("Cells\0\xff", 7))}},
         true,
         u"",
         std::string("Cells\0\xff", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestOwner answering(FX.GetName(), c.answers);
        EXPECT_EQ(FClip.HasFormat(CF_UNICODETEXT), c.hasText);
        EXPECT_EQ(FClip.GetAsText(), c.text);
        EXPECT_EQ(FClip.GetData(FGrid), asBytes(c.grid));
    }
}

}  // namespace
}  // namespace kiv
