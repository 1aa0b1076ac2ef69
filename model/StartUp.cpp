/*
 * Counts start-ups under a lock: the first RozaviviInitialize derives the platform flags for a
 * fixed NT 6.1 platform and sets the date format, later calls only count up, and RozaviviFinalize
 * only counts down, never below zero, and undoes nothing.
 */
#include "model/StartUp.h"

#include <mutex>

#include "platform/core/SysUtils.h"

namespace kiv {

bool Win32PlatformIsUnicode = true;
bool Win32PlatformIsXP = true;
bool Win32PlatformIs2003 = true;

namespace {

constexpr int kNtPlatform = 2;

std::mutex startUpLock;
int startUpCount = 0;

}  // namespace

TPlatformFlags PlatformFlagsFor(int PlatformId, int Major, int Minor) {
    TPlatformFlags flags;
    flags.IsUnicode = PlatformId == kNtPlatform;
    flags.IsXP = (Major == 5 && Minor >= 1) || Major >= 6;
    // For 6.1 both flags come out true through Major >= 6; 5.1 would give XP but not 2003.
    flags.Is2003 = (Major == 5 && Minor >= 2) || Major >= 6;
    return flags;
}

void RozaviviInitialize() {
    std::lock_guard guard(startUpLock);
    if (startUpCount++ > 0) return;
    const TPlatformFlags flags = PlatformFlagsFor(kNtPlatform, 6, 1);
    Win32PlatformIsUnicode = flags.IsUnicode;
    Win32PlatformIsXP = flags.IsXP;
    Win32PlatformIs2003 = flags.Is2003;
    FormatSettings.ShortDateFormat = u"yyyy-mm-dd";
    FormatSettings.DateSeparator = u'-';
}

void RozaviviFinalize() {
    std::lock_guard guard(startUpLock);
    if (startUpCount > 0) --startUpCount;
}

}  // namespace kiv
