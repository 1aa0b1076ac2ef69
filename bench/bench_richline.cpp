// A rich-text cell with word wrap holding one paragraph of ordinary words,
// of 5,000,000 and of 500,000 characters side by side in one run (rounds
// alternate between the two and the median of each is kept; the long side
// may run fewer rounds):
//   open:  F2 on the cell, the editor shown: the first time (the editor
//          lays the paragraph out) and again after Tab (the editor holds the
//          same paragraph, and takes its lines over);
//   keys:  in that editor, at the middle of the paragraph, End, a letter,
//          Left and BackSpace, each a real key message followed by the
//          repaint;
//   split and join: at the middle and 20 characters from the start, Return
//          (the paragraph split in two), BackSpace (the two joined again),
//          Ctrl+Z (the join undone: split again) and Ctrl+Z (the Return
//          undone: one paragraph again), each painted.
// A word processor lays out again only the lines a key changed and draws
// what shows, so a key in a paragraph ten times as long should cost about
// the same.  Prints every figure, the memory the process holds at the end
// (both editors open), "rich line key ratio: X" (the four keys at 5,000,000
// characters ÷ at 500,000) and, last, "rich line split and join ratio: X"
// (the eight keys of the split and the join likewise).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/FocusMove.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "platform/core/Streams.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

constexpr int kLong = 5000000, kShort = 500000;
// Up to kRounds rounds a side; the long side starts another only while its
// rounds so far took less than kLongBudget seconds, so that a slow layout
// (a key that lays the whole paragraph out again) ends the run in minutes.
constexpr int kRounds = 5;
constexpr double kLongBudget = 20.0;

// "lorem ipsum dolor sit amet " repeated to Length characters, as one
// paragraph of RTF.
std::string paragraphOf(int Length) {
    static const std::string words = "lorem ipsum dolor sit amet ";
    std::string text;
    text.reserve(static_cast<size_t>(Length));
    while (text.size() < static_cast<size_t>(Length)) text += words;
    text.resize(static_cast<size_t>(Length));
    return "{\\rtf1\\ansi " + text + "}";
}

// Everything waiting painted, as the loop does before a person sees it.
void paintNow(TForm& Form) {
    TestInput::Pump();
    RedrawWindow(Form.GetHandle(), nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// A grid whose wrapped rich cell (2, 1) holds the paragraph and has the
// focus, tall enough for a page of lines.
std::unique_ptr<TKivGrid> makeLineGrid(TForm* Form, int Left, int Length) {
    auto grid = makeSideGrid(Form, Left);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    grid->SetColWidth(1, 250);
    grid->SetRowHeight(2, 200);
    TCellInfo* cell = grid->Cells(2, 1);
    cell->SetCellType(ctRichEdit);
    cell->SetWordWrap(true);
    const std::string rtf = paragraphOf(Length);
    TMemoryStream stream;
    stream.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    stream.SetPosition(0);
    cell->LoadRichTextFromStream(&stream);
    grid->SetFocusCell(2, 1);
    return grid;
}

struct TKey {
    Word Key;
    TShiftState Shift;
    const char* Name;
};
constexpr int kKeyCount = 4, kSplitCount = 4, kSplitPlaces = 2;
constexpr const char* kSplitPlaceNames[kSplitPlaces] = {"at the middle", "near the start"};
const TKey kKeys[kKeyCount] = {
    {VK_END, {}, "End"}, {'X', {}, "a letter"}, {VK_LEFT, {}, "Left"}, {VK_BACK, {}, "BackSpace"}};
const TKey kSplitKeys[kSplitCount] = {{VK_RETURN, {}, "Return (split)"},
                                      {VK_BACK, {}, "BackSpace (join)"},
                                      {'Z', ssCtrl, "Ctrl+Z of the join"},
                                      {'Z', ssCtrl, "Ctrl+Z of the Return"}};

// One round on a grid: the opening, then each key at the middle of the
// paragraph (the letter and BackSpace leave the text as it was, and so do
// the split and join keys).
struct TRound {
    double Open = 0;
    double Keys[kKeyCount] = {};
    double Split[kSplitPlaces][kSplitCount] = {};
};

double timedKey(TForm& Form, const TKey& Key) {
    return secondsOf([&] {
        TestInput::KeyPress(Key.Key, Key.Shift);
        paintNow(Form);
    });
}

TRound roundOn(TForm& Form, TKivGrid& Grid) {
    TRound r;
    Grid.SetFocus();
    paintNow(Form);
    r.Open = secondsOf([&] {
        TestInput::KeyPress(VK_F2);
        paintNow(Form);
    });
    TInplaceRichEdit* e = Grid.GetRichEdit();
    if (!e || !Grid.GetEditorMode()) return r;
    const LPARAM middle = static_cast<LPARAM>(e->GetText().size() / 2);
    SendMessage(e->GetHandle(), EM_SETSEL, static_cast<WPARAM>(middle), middle);
    SendMessage(e->GetHandle(), EM_SCROLLCARET, 0, 0);
    paintNow(Form);
    for (int k = 0; k < kKeyCount; ++k) r.Keys[k] = timedKey(Form, kKeys[k]);
    for (int place = 0; place < kSplitPlaces; ++place) {
        const LPARAM at = place == 0 ? middle : 20;
        SendMessage(e->GetHandle(), EM_SETSEL, static_cast<WPARAM>(at), at);
        SendMessage(e->GetHandle(), EM_SCROLLCARET, 0, 0);
        paintNow(Form);
        for (int k = 0; k < kSplitCount; ++k) r.Split[place][k] = timedKey(Form, kSplitKeys[k]);
    }
    return r;
}

// Tab closes the editor, untimed, before the next round: the text is as it
// was, and Esc would read the whole paragraph again into the editor.
void closeEditor(TForm& Form, TKivGrid& Grid) {
    TestInput::KeyPress(VK_TAB);
    paintNow(Form);
    Grid.SetFocusCell(2, 1);
}

struct TSide {
    std::vector<double> Open, Keys[kKeyCount], AllKeys, Split[kSplitPlaces][kSplitCount], AllSplit;
    void add(const TRound& R) {
        Open.push_back(R.Open);
        double all = 0, split = 0;
        for (int k = 0; k < kKeyCount; ++k) {
            Keys[k].push_back(R.Keys[k]);
            all += R.Keys[k];
        }
        for (int place = 0; place < kSplitPlaces; ++place)
            for (int k = 0; k < kSplitCount; ++k) {
                Split[place][k].push_back(R.Split[place][k]);
                split += R.Split[place][k];
            }
        AllKeys.push_back(all);
        AllSplit.push_back(split);
    }
    double spent() const { return Open.back() + AllKeys.back() + AllSplit.back(); }
};

// The memory the process holds in RAM, in megabytes.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void report(const char* What, const std::vector<double>& Long, const std::vector<double>& Short) {
    std::printf("%s: %.2f ms (%d), %.2f ms (%d)\n", What, median(Long) * 1000.0, kLong,
                median(Short) * 1000.0, kShort);
}

}  // namespace

int main() {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 560);
    std::unique_ptr<TKivGrid> grids[2];
    const double built = secondsOf([&] {
        grids[0] = makeLineGrid(&form, 0, kLong);
        grids[1] = makeLineGrid(&form, 450, kShort);
        form.Show();
        paintNow(form);
    });
    std::printf("both cells loaded and painted: %.2f ms\n", built * 1000.0);

    TSide sides[2];
    double longSpent = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool last = round + 1 == kRounds;
        if (round == 0 || longSpent < kLongBudget) {
            const TRound r = roundOn(form, *grids[0]);
            sides[0].add(r);
            longSpent += sides[0].spent();
            if (!last && longSpent < kLongBudget) closeEditor(form, *grids[0]);
        }
        sides[1].add(roundOn(form, *grids[1]));
        if (!last) closeEditor(form, *grids[1]);
    }

    std::printf("rich line editor opened first: %.2f ms (%d), %.2f ms (%d)\n", sides[0].Open.front() * 1000.0,
                kLong, sides[1].Open.front() * 1000.0, kShort);
    std::printf("rich line first open ratio: %.2f\n",
                sides[1].Open.front() > 0 ? sides[0].Open.front() / sides[1].Open.front() : 0.0);
    report("rich line editor opened again", sides[0].Open, sides[1].Open);
    for (int k = 0; k < kKeyCount; ++k) {
        const std::string what = std::string(kKeys[k].Name) + " in the rich line editor";
        report(what.c_str(), sides[0].Keys[k], sides[1].Keys[k]);
    }
    for (int place = 0; place < kSplitPlaces; ++place)
        for (int k = 0; k < kSplitCount; ++k) {
            const std::string what =
                std::string(kSplitKeys[k].Name) + " " + kSplitPlaceNames[place] + " in the rich line editor";
            report(what.c_str(), sides[0].Split[place][k], sides[1].Split[place][k]);
        }
    std::printf("held with both editors open: %.0f MB\n", residentMegabytes());
    const double open = median(sides[1].Open), keys = median(sides[1].AllKeys),
                 split = median(sides[1].AllSplit);
    std::printf("rich line open ratio: %.2f\n", open > 0 ? median(sides[0].Open) / open : 0.0);
    report("four keys in the rich line editor", sides[0].AllKeys, sides[1].AllKeys);
    std::printf("rich line key ratio: %.2f\n", keys > 0 ? median(sides[0].AllKeys) / keys : 0.0);
    report("split and join keys in the rich line editor", sides[0].AllSplit, sides[1].AllSplit);
    std::printf("rich line split and join ratio: %.2f\n",
                split > 0 ? median(sides[0].AllSplit) / split : 0.0);
    return 0;
}
