// Message boxes and the common dialogs as services that tests script and
// record.  A message box shows nothing: its text, caption and flags are
// recorded and the answer comes from a queue of answers the test set, else
// from the box's default button.  The common dialogs (open, save, colour,
// font, find, page setup, ...) go through handlers that the issues building
// those dialogs install; with no handler a dialog answers "cancelled".
#pragma once

#include <functional>
#include <vector>

#include "platform/windows/Window.h"

namespace kiv {

// ---- Message box flags and answers ----
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_RTLREADING = 0x00100000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Records the box and answers it.  The capture window is told WM_CANCELMODE
// first, as a box that takes the input would.
int MessageBox(HWND owner, const WideString& text, const WideString& caption, UINT flags);

namespace MessageBoxService {
struct TRecord {
    HWND Owner = nullptr;
    WideString Text;
    WideString Caption;
    UINT Flags = 0;
    int Answer = 0;
};
// The answers of the next boxes, in order.  An answer that is not one of the
// box's buttons is still returned (the test asked for it).
void QueueAnswer(int answer);
// Every box shown since the last Reset, oldest first.
const std::vector<TRecord>& Records();
// The answer a box gets when no answer is queued: its default button.
int DefaultAnswer(UINT flags);
// Clears records and queued answers.
void Reset();
}  // namespace MessageBoxService

// ---- Common dialogs ----
enum class TCommonDialogKind { Open, Save, Color, Font, Find, Replace, PageSetup, Print, PrinterSetup };

// What a dialog asks and answers; Data points at the dialog's own record (the
// issue that builds the dialog defines it).
struct TDialogRequest {
    TCommonDialogKind Kind = TCommonDialogKind::Open;
    HWND Owner = nullptr;
    void* Data = nullptr;
};
// Answers true for "OK" after filling the request's data.
using TDialogHandler = std::function<bool(TDialogRequest& Request)>;

namespace DialogService {
// Installs (or, with an empty handler, removes) the handler of one kind.
void SetHandler(TCommonDialogKind kind, TDialogHandler handler);
// Runs a dialog: the request is recorded, the handler answers; false without one.
bool Execute(TDialogRequest& request);
// The kinds asked for since the last Reset, oldest first.
const std::vector<TCommonDialogKind>& Requests();
// Clears the record and removes every handler.
void Reset();
}  // namespace DialogService

}  // namespace kiv
