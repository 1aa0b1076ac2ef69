// The display's clipboard: the CLIPBOARD selection of an X display as the
// host behind the process's clipboard (TClipboardHost).
//
// What the process puts on the clipboard is offered to other programs as
// text (UTF8_STRING, text/plain;charset=utf-8, text/plain, and STRING and
// TEXT in Latin-1 where every character allows), the "CSV" format as
// text/csv (UTF-8), the "Rich Text Format" as text/rtf (what word processors
// exchange), and every other registered format under a target of its own,
// "application/x-kivlib-" and the format's name, which only Kivlib programs
// read.  Line ends go out as LF (CR LF in CSV) and come back as CR LF.
// Another program's content is read back in the same formats.  A target is
// converted when a program first asks for it, and a registered format goes
// out from the very block the process put on the clipboard: publishing costs
// the same whatever the content's size.
//
// The host keeps a connection of its own, served by a thread of its own, so
// other programs get their answers while the program is busy; a read waits
// for the owner at most the timeout between two answers, so an owner that
// hangs cannot hang the program.  Data larger than one request of the
// server goes in pieces (INCR) both ways; what another program offers is
// read up to what the process can hold, however large.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "platform/core/Clipboard.h"

namespace kiv::x11 {

struct TSelectionLimits {
    // Data above this many bytes goes to a requestor in pieces of this size
    // (INCR); 0: the largest request the server takes.
    std::size_t IncrAbove = 0;
    // How long a read waits for the owner's next answer; a read in pieces
    // takes at most 15 times as long in all, and once more for every 8 MB
    // that arrived.
    std::chrono::milliseconds Timeout{2000};
    // The most a read takes from another program: larger data is refused,
    // and the read says so (TClipboardData::RefusedAbove).  0: what the
    // process can hold at the time of the read (ForeignDataLimit).
    std::size_t MaxRead = 0;
};

// A host on a connection of its own to the display DisplayName; nullptr when
// the display cannot be opened or lacks the XFIXES extension (which tells
// when another program takes the clipboard).
std::unique_ptr<TClipboardHost> MakeSelectionClipboard(const char* DisplayName,
                                                       const TSelectionLimits& Limits = {});

// Puts the process's clipboard (Clipboard()) on the display, and takes it
// off again; the presenter does both.  Install returns false, leaving the
// clipboard in-process, when MakeSelectionClipboard fails.
bool InstallDisplayClipboard(const char* DisplayName);
void RemoveDisplayClipboard();

}  // namespace kiv::x11
