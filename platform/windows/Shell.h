// Opening documents and links with the desktop's programs.  "open" runs
// xdg-open (from xdg-utils) with the file or address as its only argument,
// started directly by posix_spawn: no shell sees the text, so nothing in it
// is ever run as a command.  Tests put a handler in the shell's place.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/windows/Window.h"

namespace kiv {

// ShellExecute answers a value above 32 on success, else one of these.
constexpr std::intptr_t SE_ERR_FNF = 2;       // nothing to open, or the opener could not start
constexpr std::intptr_t SE_ERR_NOASSOC = 31;  // no program for that operation

// Opens File by Operation ("open", or empty for the same).  Parameters,
// Directory and ShowCmd are accepted for the callers' sake; the opener gets
// File alone.  The opener runs on its own: its end is collected in the
// background, so it leaves no zombie.
std::intptr_t ShellExecute(HWND Wnd, const WideString& Operation, const WideString& File,
                           const WideString& Parameters, const WideString& Directory, int ShowCmd);

namespace ShellService {
// Answers success (true) or failure for Operation and File.
using THandler = std::function<bool(const WideString& Operation, const WideString& File)>;
// Takes every ShellExecute call in place of the shell (nullptr: the shell again).
void SetHandler(THandler Handler);
void Reset();
}  // namespace ShellService

}  // namespace kiv
