// The printing common dialogs (see PrintDialogs.h).
#include "platform/print/PrintDialogs.h"

#include <cstring>

namespace kiv {

HGLOBAL NewDevNames(const WideString& Device, const WideString& Driver, const WideString& Port) {
    // The header is counted in characters: four 16-bit offsets take 8 bytes, so with 2-byte
    // characters the first name starts at character 4.
    constexpr std::size_t header = sizeof(DEVNAMES) / sizeof(char16_t);
    const std::size_t chars = header + Driver.size() + 1 + Device.size() + 1 + Port.size() + 1;
    // Offsets are stored as 16-bit values, so a block of more than 0xFFFF characters is refused
    // rather than letting a later name's offset wrap.
    if (chars > 0xFFFF) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, chars * sizeof(char16_t));
    if (!block) return nullptr;
    auto* text = static_cast<char16_t*>(GlobalLock(block));
    DEVNAMES names;
    std::size_t at = header;
    auto put = [&](const WideString& Name) {
        // The offset is taken before advancing past the name and its terminator; for example,
        // Driver "ab" at 4 puts the next name at 7.
        const auto offset = static_cast<std::uint16_t>(at);
        std::memcpy(text + at, Name.data(), Name.size() * sizeof(char16_t));
        at += Name.size() + 1;  // the terminator is the block's zero fill
        return offset;
    };
    // The names lie in the block in the order driver, device, port, whatever order the parameters
    // come in.
    names.wDriverOffset = put(Driver);
    names.wDeviceOffset = put(Device);
    names.wOutputOffset = put(Port);
    // The header is written last, once all three offsets are known, by copying it over the first
    // characters of the block.
    std::memcpy(text, &names, sizeof names);
    GlobalUnlock(block);
    return block;
}

bool ReadDevNames(HGLOBAL DevNames, WideString& Device, WideString& Driver, WideString& Port) {
    const std::size_t bytes = GlobalSize(DevNames);
    // A block too small for the header is refused before it is locked.
    if (bytes < sizeof(DEVNAMES)) return false;
    const auto* text = static_cast<const char16_t*>(GlobalLock(DevNames));
    if (!text) return false;
    const std::size_t chars = bytes / sizeof(char16_t);
    DEVNAMES names;
    std::memcpy(static_cast<void*>(&names), text, sizeof names);
    // A name must start past the header and end inside the block.
    auto read = [&](std::uint16_t Offset, WideString& Name) {
        // An offset below 4 would point into the header; an offset at or past the block's end has
        // no text.
        if (Offset < sizeof(DEVNAMES) / sizeof(char16_t) || Offset >= chars) return false;
        std::size_t end = Offset;
        while (end < chars && text[end] != 0) ++end;
        // Reaching the end without a zero means the name has no terminator inside the block.
        if (end == chars) return false;
        Name.assign(text + Offset, text + end);
        return true;
    };
    // Names go to locals first, so the caller's three strings change only when all three names
    // read cleanly.
    WideString device, driver, port;
    const bool ok = read(names.wDeviceOffset, device) && read(names.wDriverOffset, driver) &&
                    read(names.wOutputOffset, port);
    // The block is unlocked on both the success and the failure path before returning.
    GlobalUnlock(DevNames);
    if (!ok) return false;
    Device = device;
    Driver = driver;
    Port = port;
    return true;
}

bool PageSetupDlg(PAGESETUPDLG& Dialog) {
    TDialogRequest request;
    request.Kind = TCommonDialogKind::PageSetup;
    request.Owner = Dialog.hwndOwner;
    // The dialog works directly on the caller's record, so any values it sets are visible to the
    // caller once it returns.
    request.Data = &Dialog;
    return DialogService::Execute(request);
}

int DocumentProperties(HWND Owner, const WideString& Device, DEVMODE* Output, const DEVMODE* Input,
                       DWORD Mode) {
    if (!Output) return -1;
    bool known = false;
    // Device must equal one of the listed printer names exactly; otherwise nothing is copied or
    // shown.
    for (const WideString& name : Printer()->GetPrinters()) known = known || name == Device;
    if (!known) return -1;
    TDocumentPropertiesRequest data{Device, Output, Input, Mode};
    // With DM_IN_BUFFER, Output starts as a copy of Input, so without a prompt the call just
    // copies Input and returns 1; without DM_IN_BUFFER, Output is left as it was.
    if ((Mode & DM_IN_BUFFER) && Input) *Output = *Input;
    // Without DM_IN_PROMPT the dialog service is never reached.
    if (!(Mode & DM_IN_PROMPT)) return 1;
    TDialogRequest request;
    request.Kind = TCommonDialogKind::PrinterSetup;
    request.Owner = Owner;
    request.Data = &data;
    return DialogService::Execute(request) ? 1 : 0;
}

}  // namespace kiv
