// A whole sheet copied in one Kivlib program and pasted in another on the
// same display, against the same paste inside one program, side by side in
// one run:
//   - inside: the sales sheet (bench/SalesSheet.h, 100,000 records unless a
//     count is given) is made, selected whole and copied, and pasted at A1
//     of an empty grid of the same size in the same process;
//   - across: a second process (this program again, with --owner) makes the
//     same sheet and copies it on the display's clipboard; this process
//     pastes it at A1 of an empty grid of the same size, then once more
//     into another from the block the first paste read, which tells the
//     reading of the block from the paste proper.
// Both run on an Xvfb the benchmark starts, with the display's clipboard
// installed in each program, as a program that shows windows has it.  Both
// pasted sheets are checked: every text, the formulas and the totals.  Times
// are wall-clock (the transfer across runs in two processes and the X
// server); each side is timed once, into fresh memory.
//
// Last line: "across/inside paste ratio: X".
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SalesSheet.h"
#include "grid/KivGrid.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/Forms.h"
#include "platform/x11/X11Clipboard.h"

// X headers after the platform's: their macros must not reach it.
#include "XvfbSession.h"

extern char** environ;

using namespace kiv;
using namespace kiv::bench;

namespace {

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<TKivGrid> emptySheet(TForm& Form, int Records) {
    auto grid = std::make_unique<TKivGrid>(&Form);
    grid->SetParent(&Form);
    grid->SetCols(kSalesCols);
    grid->SetRows(Records + 1);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    return grid;
}

// The pasted sheet's time, or a negative number when it is not whole.
double timedPaste(TForm& Form, int Records) {
    auto target = emptySheet(Form, Records);
    target->SetFocusCell(0, 0);
    const double start = wallSeconds();
    target->PasteFromClipBoard(false);
    const double time = wallSeconds() - start;
    return salesSheetRight(*target, Records) ? time : -1;
}

// The owner's side: copies the sheet, says so on its output, and keeps the
// clipboard until its input ends.
int runOwner(int Records) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !x11::InstallDisplayClipboard(display)) {
        std::fprintf(stderr, "owner: the display's clipboard could not be installed\n");
        return 1;
    }
    {
        auto form = std::make_unique<TForm>(nullptr);
        auto sheet = salesSheet(*form, Records);
        selectAll(*sheet);
        sheet->CopyToClipBoard();
        std::printf("copied\n");
        std::fflush(stdout);
        char buffer[64];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
        }
    }
    x11::RemoveDisplayClipboard();
    return 0;
}

// The owner started on the display: its pid, the pipe to its input and the
// one from its output.
struct Owner {
    pid_t Pid = -1;
    int Input = -1, Output = -1;
};

Owner startOwner(const std::string& Display, int Records) {
    int in[2], out[2];
    if (pipe(in) != 0) return {};
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + Display);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", flag = "--owner", count = std::to_string(Records);
    char* argv[] = {self.data(), flag.data(), count.data(), nullptr};
    Owner owner;
    if (posix_spawn(&owner.Pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) owner.Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    owner.Input = in[1];
    owner.Output = out[0];
    return owner;
}

// Waits for the owner's word that the sheet is on the clipboard.
bool ownerCopied(const Owner& O) {
    std::string said;
    char c = 0;
    while (read(O.Output, &c, 1) == 1) {
        if (c == '\n') return said == "copied";
        said.push_back(c);
    }
    return false;
}

void endOwner(Owner& O) {
    if (O.Input >= 0) close(O.Input);
    if (O.Output >= 0) close(O.Output);
    int status = 0;
    if (O.Pid > 0) waitpid(O.Pid, &status, 0);
    O = {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--owner") return runOwner(std::atoi(argv[2]));
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (records < 1) {
        std::fprintf(stderr, "usage: bench_paste_across [records]\n");
        return 2;
    }
    testx11::XvfbSession display;
    std::string error;
    if (!display.Start(error)) {
        std::fprintf(stderr, "bench_paste_across: no display: %s\n", error.c_str());
        return 1;
    }
    if (!x11::InstallDisplayClipboard(display.GetName().c_str())) {
        std::fprintf(stderr, "bench_paste_across: the display's clipboard could not be installed\n");
        return 1;
    }
    auto form = std::make_unique<TForm>(nullptr);

    double inside = 0;
    std::size_t blockBytes = 0, textBytes = 0;
    {
        auto source = salesSheet(*form, records);
        selectAll(*source);
        source->CopyToClipBoard();
        blockBytes = Clipboard().GetSharedData(source->GetGridClipboardFormat())->size();
        textBytes = Clipboard().GetSharedData(CF_UNICODETEXT)->size();
        inside = timedPaste(*form, records);
        Clipboard().Clear();
    }
    if (inside < 0) return 1;
    std::printf("sales sheet, %d records: %zu bytes of cells, %zu bytes of text\n", records, blockBytes,
                textBytes);
    std::printf("paste inside one program: %.3f s\n", inside);

    Owner owner = startOwner(display.GetName(), records);
    if (owner.Pid <= 0 || !ownerCopied(owner)) {
        std::fprintf(stderr, "bench_paste_across: the owner did not copy its sheet\n");
        endOwner(owner);
        return 1;
    }
    const double across = timedPaste(*form, records);
    // Where the time goes: the same paste again, from the block the first
    // one read (the clipboard keeps it until the content changes).
    const double again = across < 0 ? -1 : timedPaste(*form, records);
    endOwner(owner);
    x11::RemoveDisplayClipboard();
    if (across < 0 || again < 0) return 1;
    std::printf(
        "paste of the other program's copy: %.3f s (%.3f s of it reading the block; the paste "
        "from the block read: %.3f s)\n",
        across, across - again, again);
    std::printf("across/inside paste ratio: %.2f\n", across / inside);
    return 0;
}
