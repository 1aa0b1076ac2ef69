// Start-up and shut-down of the grid unit: the process-wide platform flags
// the text utilities read, and the date settings the package imposes on the
// process.  The grid constructor runs the start-up before its first grid;
// only the first start-up and the matching last shut-down do any work.
#pragma once

namespace kiv {

// The text output and measuring utilities use the wide-character calls when
// Win32PlatformIsUnicode is set; it is always set here.
extern bool Win32PlatformIsUnicode;
extern bool Win32PlatformIsXP;
extern bool Win32PlatformIs2003;

struct TPlatformFlags {
    bool IsUnicode = false;
    bool IsXP = false;
    bool Is2003 = false;
    friend bool operator==(const TPlatformFlags&, const TPlatformFlags&) = default;
};

// The flags for a Windows platform id (2 is the NT family) and version:
// XP is 5.1 or later, 2003 is 5.2 or later.
TPlatformFlags PlatformFlagsFor(int PlatformId, int Major, int Minor);

// The first call sets the flags (for an NT-family platform of version 6.1)
// and makes the short date format "yyyy-mm-dd" with "-" as the date
// separator in FormatSettings.  Calls nest.
void RozaviviInitialize();
// The last call, matching the first start-up, ends the unit; the money-word
// tables are constants, so nothing is left to release.
void RozaviviFinalize();

}  // namespace kiv
