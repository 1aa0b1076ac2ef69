// A rich-text cell holding a long document, walked over and edited as a
// person does, each step followed by the repaint a person waits for; each
// cost measured at two lengths side by side in one run (rounds alternate
// between the two and the median of each is kept).
//   focus:  Down onto the cell and Up off it, in two grids whose cells hold
//           100,000 and 1,000 paragraphs; the cell shows a few lines
//           whatever its length;
//   open:   F2 on a cell of 10,000 and of 1,000 paragraphs, the editor shown;
//   keys:   in that editor, at the middle of the document, End, a letter,
//           Left, BackSpace and Return, each a real key message;
//   leave:  Tab out of the edited cell, the cell painted again;
//   paste:  Ctrl+V of a table of 100,000 and of 10,000 lines into an empty
//           rich cell's editor;
//   control: the same keys in a TKivRichEdit holding 10,000 and 1,000
//           paragraphs.
// A word processor lays out only what a key changed and draws what shows,
// so a key and a paste of a tenth as many lines should cost about the same.
// Prints every cost and ratio and, last, "rich edit key ratio: X" (10,000
// paragraphs ÷ 1,000).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/FocusMove.h"
#include "content/KivRichEdit.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Streams.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

constexpr int kRounds = 9;
constexpr int kEditRounds = 5;
constexpr int kLong = 100000, kShort = 1000;
constexpr int kEditLong = 10000, kEditShort = 1000;
constexpr int kPasteLong = 100000, kPasteShort = 10000;

// Paragraphs of "line N", every tenth with a bold and a red run, every
// seventh with tabs.
std::string documentOf(int Paragraphs) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    for (int i = 0; i < Paragraphs; ++i) {
        rtf += "line " + std::to_string(i);
        if (i % 10 == 0) rtf += " {\\b bold} {\\cf1 red}";
        if (i % 7 == 0) rtf += "\\tab tabbed\\tab " + std::to_string(i * 3);
        rtf += "\\par ";
    }
    return rtf + "end}";
}

void loadRich(TCellInfo* Cell, int Paragraphs) {
    Cell->SetCellType(ctRichEdit);
    if (Paragraphs == 0) return;
    const std::string rtf = documentOf(Paragraphs);
    TMemoryStream stream;
    stream.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    stream.SetPosition(0);
    Cell->LoadRichTextFromStream(&stream);
}

std::unique_ptr<TKivGrid> makeGrid(TForm* Form, int Left, int Paragraphs) {
    auto grid = makeSideGrid(Form, Left);
    loadRich(grid->Cells(2, 1), Paragraphs);
    return grid;
}

// Everything waiting painted, as the loop does before a person sees it.
void paintNow(TForm& Form) {
    TestInput::Pump();
    RedrawWindow(Form.GetHandle(), nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// A grid whose rich cell (2, 1) has the focus, tall enough for a page of lines.
std::unique_ptr<TKivGrid> makeEditGrid(TForm* Form, int Left, int Paragraphs) {
    auto grid = makeGrid(Form, Left, Paragraphs);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    grid->SetColWidth(1, 250);
    grid->SetRowHeight(2, 200);
    grid->SetFocusCell(2, 1);
    return grid;
}

double openSeconds(TForm& Form, TKivGrid& Grid) {
    Grid.SetFocus();
    paintNow(Form);
    return secondsOf([&] {
        TestInput::KeyPress(VK_F2);
        paintNow(Form);
    });
}

// The five keys at the middle of the open editor's document.
double keysSeconds(TForm& Form, TKivGrid& Grid) {
    TInplaceRichEdit* e = Grid.GetRichEdit();
    if (!e || !Grid.GetEditorMode()) return 0;
    const LPARAM middle = static_cast<LPARAM>(e->GetText().size() / 2);
    SendMessage(e->GetHandle(), EM_SETSEL, static_cast<WPARAM>(middle), middle);
    SendMessage(e->GetHandle(), EM_SCROLLCARET, 0, 0);
    paintNow(Form);
    return secondsOf([&] {
        for (Word key : {Word(VK_END), Word('X'), Word(VK_LEFT), Word(VK_BACK), Word(VK_RETURN)}) {
            TestInput::KeyPress(key);
            paintNow(Form);
        }
    });
}

double leaveSeconds(TForm& Form) {
    return secondsOf([&] {
        TestInput::KeyPress(VK_TAB);
        paintNow(Form);
    });
}

// A table of Lines lines of three tab-separated columns.
std::u16string tableOf(int Lines) {
    std::u16string text;
    for (int i = 0; i < Lines; ++i) {
        const std::string line = "row " + std::to_string(i) + "\tItem " + std::to_string(i * 7 % 1000) +
                                 "\t" + std::to_string(i * 13 % 10000) + ".50\r\n";
        text.append(line.begin(), line.end());
    }
    return text;
}

double pasteSeconds(TForm& Form, TKivGrid& Grid, const std::u16string& Table) {
    Grid.SetFocus();
    Grid.SetFocusCell(2, 1);
    TestInput::KeyPress(VK_F2);
    paintNow(Form);
    Clipboard().SetAsText(Table);
    const double s = secondsOf([&] {
        TestInput::KeyPress('V', ssCtrl);
        paintNow(Form);
    });
    TestInput::KeyPress(VK_ESCAPE);
    paintNow(Form);
    return s;
}

TKivRichEdit* makeControl(TForm* Form, int Left, int Paragraphs) {
    auto* edit = new TKivRichEdit(Form);
    edit->SetParent(Form);
    edit->SetBounds(Left, 310, 400, 200);
    edit->SetWordWrap(true);
    const std::string rtf = documentOf(Paragraphs);
    TMemoryStream stream;
    stream.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    stream.SetPosition(0);
    edit->GetLines()->LoadFromStream(stream);
    return edit;
}

double controlKeysSeconds(TForm& Form, TKivRichEdit* Edit) {
    Edit->SetFocus();
    const LPARAM middle = static_cast<LPARAM>(Edit->GetText().size() / 2);
    SendMessage(Edit->GetHandle(), EM_SETSEL, static_cast<WPARAM>(middle), middle);
    SendMessage(Edit->GetHandle(), EM_SCROLLCARET, 0, 0);
    paintNow(Form);
    return secondsOf([&] {
        for (Word key : {Word(VK_END), Word('X'), Word(VK_LEFT), Word(VK_BACK), Word(VK_RETURN)}) {
            TestInput::KeyPress(key);
            paintNow(Form);
        }
    });
}

// Rounds of Measure on the long side and the short side, alternating; the
// medians.
std::pair<double, double> sideBySide(int Rounds, const std::function<double(bool)>& Measure) {
    std::vector<double> longTimes, shortTimes;
    for (int round = 0; round < Rounds; ++round) {
        longTimes.push_back(Measure(true));
        shortTimes.push_back(Measure(false));
    }
    return {median(longTimes), median(shortTimes)};
}

void report(const char* What, std::pair<double, double> Times, int Long, int Short, const char* Ratio) {
    std::printf("%s: %.2f ms (%d), %.2f ms (%d)\n", What, Times.first * 1000.0, Long, Times.second * 1000.0,
                Short);
    std::printf("%s: %.2f\n", Ratio, Times.second > 0 ? Times.first / Times.second : 0.0);
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 560);

    // ---- Focus onto and off ----
    std::unique_ptr<TKivGrid> longGrid = makeGrid(&form, 0, kLong);
    std::unique_ptr<TKivGrid> shortGrid = makeGrid(&form, 450, kShort);
    // The first paint reads each document once.
    showSideBySide(form, *longGrid, *shortGrid);
    const auto focus =
        sideBySide(kRounds, [&](bool Long) { return focusMoveSeconds(Long ? *longGrid : *shortGrid); });
    longGrid.reset();
    shortGrid.reset();

    // ---- Opening, keys and leaving ----
    std::vector<double> openTimes[2], keyTimes[2], leaveTimes[2];
    for (int round = 0; round < kEditRounds; ++round)
        for (const bool isLong : {true, false}) {
            auto grid = makeEditGrid(&form, isLong ? 0 : 450, isLong ? kEditLong : kEditShort);
            paintNow(form);
            openTimes[isLong].push_back(openSeconds(form, *grid));
            keyTimes[isLong].push_back(keysSeconds(form, *grid));
            leaveTimes[isLong].push_back(leaveSeconds(form));
        }

    // ---- Paste ----
    const std::u16string longTable = tableOf(kPasteLong), shortTable = tableOf(kPasteShort);
    auto longPaste = makeEditGrid(&form, 0, 0);
    auto shortPaste = makeEditGrid(&form, 450, 0);
    paintNow(form);
    const auto paste = sideBySide(3, [&](bool Long) {
        return Long ? pasteSeconds(form, *longPaste, longTable) : pasteSeconds(form, *shortPaste, shortTable);
    });
    longPaste.reset();
    shortPaste.reset();

    // ---- The package's control ----
    TKivRichEdit* longEdit = makeControl(&form, 0, kEditLong);
    TKivRichEdit* shortEdit = makeControl(&form, 450, kEditShort);
    paintNow(form);
    const auto control = sideBySide(
        kEditRounds, [&](bool Long) { return controlKeysSeconds(form, Long ? longEdit : shortEdit); });

    report("focus onto and off", focus, kLong, kShort, "rich focus ratio");
    report("rich cell editor opened", {median(openTimes[1]), median(openTimes[0])}, kEditLong, kEditShort,
           "rich edit open ratio");
    report("rich cell editor left", {median(leaveTimes[1]), median(leaveTimes[0])}, kEditLong, kEditShort,
           "rich edit leave ratio");
    report("table pasted", paste, kPasteLong, kPasteShort, "rich edit paste ratio");
    report("five keys in TKivRichEdit", control, kEditLong, kEditShort, "rich control key ratio");
    report("five keys in the rich cell editor", {median(keyTimes[1]), median(keyTimes[0])}, kEditLong,
           kEditShort, "rich edit key ratio");
    return 0;
}
