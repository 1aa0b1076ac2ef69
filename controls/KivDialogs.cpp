// The package's common dialogs (see KivDialogs.h).  Sections: the base
// (task-modal run, the hook every record carries, centring), open and save,
// open and save picture, colour, font, find.
#include "controls/KivDialogs.h"

#include <cstdio>

#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Graphic.h"
#include "platform/print/Printers.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Input.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/UtilityWindow.h"

namespace kiv {

// When set, an open or save dialog with no InitialDir starts in ".".
bool ForceCurrentDirectory = false;

// ---- TCustomDialog ----

TCustomDialog::TCustomDialog(TComponent* AOwner) : TComponent(AOwner) {}

TCustomDialog::~TCustomDialog() = default;

// A std::exception thrown by a handler is passed to the application's handler instead of leaving
// the dialog's callback. It is dropped when there is no Application.
void TCustomDialog::MainWndProc(TMessage& Message) {
    try {
        WndProc(Message);
    } catch (const std::exception& e) {
        if (Application) Application->HandleException(this, e);
    }
}

// WM_INITDIALOG runs OnShow and WM_DESTROY runs OnClose. WM_NCDESTROY clears FHandle, so getters
// that read the live window fall back to the stored fields.
void TCustomDialog::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_INITDIALOG:
            DoShow();
            Message.Result = 0;
            break;
        case WM_DESTROY:
            DoClose();
            break;
        case WM_NCDESTROY:
            FHandle = nullptr;
            break;
        default:
            // The showing window does its own default handling.
            break;
    }
}

// The help message is claimed only when a help context is set. Otherwise it returns false so other
// hooks can see it.
bool TCustomDialog::MessageHook(TMessage& Message) {
    if (Message.Msg == HelpMessage() && FHelpContext != 0) {
        if (Application) Application->HelpContext(FHelpContext);
        return true;
    }
    return false;
}

// Restore is built before anything runs, capturing the active window and disabling the task's
// windows. Its destructor unhooks, re-enables those windows and reactivates the captured window in
// that order. This happens both on return and when an exception passes through.
bool TCustomDialog::TaskModalDialog(const std::function<bool()>& Dialog) {
    // Restores the hook, the task's windows and the active window however
    // the dialog ends.
    struct Restore {
        HWND Active;
        TTaskWindowList Disabled;
        int HookKey = 0;
        ~Restore() {
            if (HookKey && Application) Application->UnhookMainWindow(HookKey);
            EnableTaskWindows(Disabled);
            if (Active && IsWindow(Active)) SetActiveWindow(Active);
        }
    } restore{GetActiveWindow(), DisableTaskWindows(nullptr)};
    // The hook is installed after the windows are disabled. A key of 0 means none was installed,
    // and Restore then skips the unhook.
    if (Application)
        restore.HookKey = Application->HookMainWindow([this](TMessage& m) { return MessageHook(m); });
    return Dialog();
}

void TCustomDialog::DoClose() {
    if (OnClose) OnClose(this);
}

void TCustomDialog::DoShow() {
    if (OnShow) OnShow(this);
}

// On WM_INITDIALOG the window is centred if asked, and FHandle is recorded before the message is
// routed, so OnShow handlers already see the handle. The routed message's Result is what the
// dialog gets back.
UINT_PTR TCustomDialog::DialogHook(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Centre) {
    if (Msg == WM_INITDIALOG) {
        if (Centre) CentreWindow(Wnd);
        FHandle = Wnd;
    }
    TMessage message{Msg, WParam, LParam, 0};
    MainWndProc(message);
    return static_cast<UINT_PTR>(message.Result);
}

// The owner is the owning windowed control when its handle exists. Otherwise it is the
// application's window, or null when there is no Application.
HWND TCustomDialog::OwnerWindow() const {
    if (auto* owner = dynamic_cast<TWinControl*>(GetOwner()); owner && owner->HandleAllocated())
        return owner->GetHandle();
    return Application ? Application->GetHandle() : nullptr;
}

void TCustomDialog::CentreWindow(HWND Wnd) {
    TRect window;
    if (!GetWindowRect(Wnd, window)) return;
    // The main form's monitor, else the first one.
    TRect area;
    TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
    MONITORINFO info;
    if (main && main->HandleAllocated() &&
        GetMonitorInfo(MonitorFromWindow(main->GetHandle(), MONITOR_DEFAULTTONEAREST), info)) {
        area = info.rcMonitor;
    } else if (Screen && Screen->GetMonitorCount() > 0) {
        area = Screen->GetMonitors(0)->GetBoundsRect();
    } else {
        return;
    }
    // A third of the way down rather than half: the eye rests higher.
    const int left = area.Left + (area.Width() - window.Width()) / 2;
    // For a 1920 x 1080 monitor at the origin and a 600 x 420 window, left is 660 and top is 220.
    const int top = area.Top + (area.Height() - window.Height()) / 3;
    SetWindowPos(Wnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Open and save ----

TKivOpenDialog::TKivOpenDialog(TComponent* AOwner)
    : TCustomDialog(AOwner),
      FHistoryList(std::make_unique<TStringList>()),
      FFiles(std::make_unique<TStringList>()) {}

TKivOpenDialog::~TKivOpenDialog() = default;

// The list's contents are copied and no reference to Value is kept. A null value empties the list.
void TKivOpenDialog::SetHistoryList(TStrings* Value) {
    if (Value) {
        FHistoryList->Assign(Value);
    } else {
        FHistoryList->Clear();
    }
}

// While the dialog is open, this reports the filter tracked through CDN_TYPECHANGE. Otherwise it
// reports the stored index.
int TKivOpenDialog::GetFilterIndex() const { return FHandle ? FCurrentFilterIndex : FFilterIndex; }

void TKivOpenDialog::SetInitialDir(const WideString& Value) {
    WideString dir = Value;
    // "/" itself and a drive root such as "C:/" keep their delimiter.
    if (dir.size() > 1 && dir.back() == u'/' && dir[dir.size() - 2] != u':') dir.pop_back();
    FInitialDir = dir;
}

WideString TKivOpenDialog::GetFileName() const {
    // While the dialog is open, the text before the first NUL of the live buffer is returned,
    // which is the first part of a multi-selection.
    if (FHandle && FRecord) {
        const WideString& names = FRecord->FileName;
        return names.substr(0, names.find(char16_t(0)));
    }
    return FFileName;
}

// Returns a rectangle in the dialog's client coordinates, or an empty one when no dialog is open.
TRect TKivOpenDialog::GetStaticRect() const {
    if (!FHandle) return TRect{};
    // The placeholder a window of the explorer style may hold (id 1119);
    // without one, the whole client area.
    if (!oldStyle()) {
        for (HWND child : GetChildWindows(FHandle)) {
            if (GetWindowLong(child, GWL_ID) != 1119) continue;
            TRect rect;
            GetWindowRect(child, rect);
            MapWindowPoints(nullptr, FHandle, rect);
            return rect;
        }
    }
    TRect client;
    GetClientRect(FHandle, client);
    return client;
}

// Closing is allowed unless the OnCanClose handler turns canClose to false.
bool TKivOpenDialog::DoCanClose() {
    bool canClose = true;
    if (OnCanClose) OnCanClose(this, canClose);
    return canClose;
}

void TKivOpenDialog::DoSelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}

void TKivOpenDialog::DoFolderChange() {
    if (OnFolderChange) OnFolderChange(this);
}

void TKivOpenDialog::DoTypeChange() {
    if (OnTypeChange) OnTypeChange(this);
}

void TKivOpenDialog::WndProc(TMessage& Message) {
    // Result starts at 0 for every message. In the explorer style, WM_INITDIALOG returns here, so
    // neither centring nor OnShow happens until CDN_INITDONE.
    Message.Result = 0;
    if (Message.Msg == WM_INITDIALOG && !oldStyle()) return;  // the explorer style shows on CDN_INITDONE
    if (Message.Msg == WM_NOTIFY && Message.LParam) {
        const auto* notify = reinterpret_cast<const OFNOTIFY*>(Message.LParam);
        switch (notify->hdr.code) {
            case CDN_FILEOK: {
                // The names are parsed so OnCanClose can read them. FFiles is then emptied either
                // way, and DoExecute parses the final buffer again on success.
                if (FRecord) GetFileNames(FRecord->FileName);
                const bool canClose = DoCanClose();
                FFiles->Clear();
                if (!canClose) {
                    Message.Result = 1;  // the dialog stays open
                    return;
                }
                break;
            }
            case CDN_INITDONE:
                if (FHandle) CentreWindow(FHandle);
                DoShow();
                break;
            case CDN_SELCHANGE:
                DoSelectionChange();
                break;
            case CDN_FOLDERCHANGE:
                DoFolderChange();
                break;
            case CDN_TYPECHANGE:
                // OnTypeChange fires only when the index really differs from the one tracked.
                if (FRecord && FRecord->FilterIndex != FCurrentFilterIndex) {
                    FCurrentFilterIndex = FRecord->FilterIndex;
                    DoTypeChange();
                }
                break;
            default:
                break;
        }
    }
    TCustomDialog::WndProc(Message);
}

void TKivOpenDialog::GetFileNames(const WideString& Names) {
    FFiles->Clear();
    const bool multi = FOptions.Contains(ofAllowMultiSelect);
    // Old-style multi-selections separate names with spaces. Otherwise the separator is NUL, as in
    // "C:/pics\0a.png\0b.png\0\0".
    const char16_t separator = multi && oldStyle() ? u' ' : char16_t(0);
    // The parts up to the list's end (an empty part or the text's end).
    std::vector<WideString> parts;
    for (size_t start = 0; start < Names.size();) {
        size_t stop = Names.find(separator, start);
        if (stop == WideString::npos) stop = Names.size();
        // An empty part, such as the second NUL of the terminator, ends the list.
        if (stop == start) break;
        parts.push_back(Names.substr(start, stop - start));
        if (!multi) break;
        start = stop + 1;
    }
    if (!multi) {
        FFileName = parts.empty() ? WideString() : parts.front();
        FFiles->Add(FFileName);
        return;
    }
    // A multi-selection with no parts leaves FFiles empty and FFileName blank.
    if (parts.empty()) {
        FFileName.clear();
        return;
    }
    if (parts.size() == 1) {
        FFiles->Add(parts.front());  // one name: the folder part is the whole path
    } else {
        // The first part is the folder. "C:/pics" with "a.png" and "b.png" gives "C:/pics/a.png"
        // and "C:/pics/b.png". A part that starts with "/" is kept as it stands.
        WideString dir = parts.front();
        if (dir.empty() || dir.back() != u'/') dir.push_back(u'/');
        for (size_t i = 1; i < parts.size(); ++i)
            FFiles->Add(parts[i].front() == u'/' ? parts[i] : WideString(dir).append(parts[i]));
    }
    // FFileName becomes the first full path.
    FFileName = FFiles->Get(0);
}

bool TKivOpenDialog::DoExecute(TCommonDialogKind Kind) {
    FFiles->Clear();
    TFileDialogData data;
    data.Filter = FilterToRecord(FFilter);
    data.FilterIndex = FFilterIndex;
    // The tracked index restarts from the stored one on every run.
    FCurrentFilterIndex = FFilterIndex;
    data.FileName = FFileName;
    data.InitialDir = FInitialDir.empty() && ForceCurrentDirectory ? WideString(u".") : FInitialDir;
    data.Title = FTitle;
    // The option table holds OFN_EXPLORER for ofOldStyleDialog: inverted, the
    // explorer style is the default.
    data.Flags = (OFN_ENABLEHOOK | OptionFlags(FOptions, OpenOptionFlags)) ^ OFN_EXPLORER;
    data.FlagsEx = OptionFlags(FOptionsEx, OpenOptionExFlags);
    data.DefExt = FDefaultExt;
    data.Preview = FPreview;
    // An old-style dialog with no default extension takes the current name's extension without its
    // dot, so "photo.jpg" gives "jpg".
    if (data.DefExt.empty() && oldStyle()) {
        const WideString ext = ExtractFileExt(FFileName);
        if (!ext.empty()) data.DefExt = ext.substr(1);
    }
    // Only the old style is centred from the hook. The explorer style is centred at CDN_INITDONE.
    const bool centre = oldStyle();
    data.Hook = [this, centre](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return DialogHook(Wnd, Msg, WParam, LParam, centre);
    };
    data.Owner = OwnerWindow();
    TDialogRequest request;
    request.Kind = Kind;
    request.Owner = data.Owner;
    request.Data = &data;
    // FRecord points at this call's local record only while the dialog runs. It is cleared on both
    // the normal and the exception path so nothing reads it afterwards.
    FRecord = &data;
    bool ok = false;
    try {
        ok = TaskModalDialog([&] { return DialogService::Execute(request); });
    } catch (...) {
        FRecord = nullptr;
        throw;
    }
    FRecord = nullptr;
    // On success the final names are parsed, the two options mirror the returned flags, and the
    // chosen filter is kept. A cancelled run changes none of them.
    if (ok) {
        GetFileNames(data.FileName);
        if (data.Flags & OFN_EXTENSIONDIFFERENT) {
            FOptions.Include(ofExtensionDifferent);
        } else {
            FOptions.Exclude(ofExtensionDifferent);
        }
        if (data.Flags & OFN_READONLY) {
            FOptions.Include(ofReadOnly);
        } else {
            FOptions.Exclude(ofReadOnly);
        }
        FFilterIndex = data.FilterIndex;
    }
    return ok;
}

bool TKivOpenDialog::Execute() { return DoExecute(TCommonDialogKind::Open); }

bool TKivSaveDialog::Execute() { return DoExecute(TCommonDialogKind::Save); }

// ---- Open and save picture ----

TKivOpenPictureDialog::TKivOpenPictureDialog(TComponent* AOwner) : TKivOpenDialog(AOwner) {
    // Picture dialogs turn on the preview and start with the filter of every known graphic format.
    FPreview = true;
    SetFilter(TPicture::GraphicFilter());
}

// The save picture dialog runs the same request kind as the plain save dialog.
bool TKivSavePictureDialog::Execute() { return DoExecute(TCommonDialogKind::Save); }

// ---- Colour ----

TKivColorDialog::TKivColorDialog(TComponent* AOwner)
    : TCustomDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TKivColorDialog::~TKivColorDialog() = default;

// The list is copied, and a null value empties it.
void TKivColorDialog::SetCustomColors(TStrings* Value) {
    if (Value) {
        FCustomColors->Assign(Value);
    } else {
        FCustomColors->Clear();
    }
}

// Index 0 gives "ColorA" and index 15 gives "ColorP".
WideString TKivColorDialog::CustomColorKey(int Index) {
    return WideString(u"Color").append(1, static_cast<char16_t>(u'A' + Index));
}

bool TKivColorDialog::Execute() {
    TChooseColorData data;
    for (int i = 0; i < 16; ++i) {
        const WideString value = FCustomColors->GetValues(CustomColorKey(i));
        // Stored as hexadecimal; "ffffffff" is the unset colour -1.
        data.CustColors[i] = value.empty() ? TColor(-1) : TColor(StrToInt(WideString(u"$").append(value)));
    }
    data.Color = ColorToRGB(FColor);
    data.Flags = CC_RGBINIT | CC_ENABLEHOOK | OptionFlags(FOptions, ColorOptionFlags);
    data.Hook = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return DialogHook(Wnd, Msg, WParam, LParam, true);
    };
    data.Owner = OwnerWindow();
    TDialogRequest request;
    request.Kind = TCommonDialogKind::Color;
    request.Owner = data.Owner;
    request.Data = &data;
    // A cancelled dialog leaves FColor and the custom colours untouched.
    if (!TaskModalDialog([&] { return DialogService::Execute(request); })) return false;
    FColor = data.Color;
    for (int i = 0; i < 16; ++i) {
        char hex[16];
        // At least six hex digits are written, so 0xFF is stored as "0000ff".
        std::snprintf(hex, sizeof hex, "%.6x", static_cast<unsigned>(data.CustColors[i]));
        FCustomColors->SetValues(CustomColorKey(i), Utf8ToUtf16(hex));
    }
    return true;
}

// ---- Font ----

TKivFontDialog::TKivFontDialog(TComponent* AOwner)
    : TCustomDialog(AOwner), FFont(std::make_unique<TFont>()) {}

TKivFontDialog::~TKivFontDialog() = default;

// The font's settings are copied in. A null value is ignored.
void TKivFontDialog::SetFont(TFont* Value) {
    if (Value) FFont->Assign(*Value);
}

// Any weight above FW_NORMAL counts as bold. The charset is taken only once it has been flagged as
// changed. The colour is never set here.
void TKivFontDialog::updateFont(const LOGFONT& LogFont) {
    FFont->SetName(FaceNameOf(LogFont));
    FFont->SetHeight(LogFont.lfHeight);
    if (FFontCharsetModified) FFont->SetCharset(LogFont.lfCharSet);
    TFontStyles style = 0;
    if (LogFont.lfWeight > FW_NORMAL) style |= fsBold;
    if (LogFont.lfItalic) style |= fsItalic;
    if (LogFont.lfUnderline) style |= fsUnderline;
    if (LogFont.lfStrikeOut) style |= fsStrikeOut;
    FFont->SetStyle(style);
}

void TKivFontDialog::Apply(HWND Wnd) {
    if (OnApply) OnApply(this, Wnd);
}

void TKivFontDialog::DoApply(const TChooseFontData& Data, HWND Wnd) {
    // The flag stays set across later Apply clicks in the same run.
    FFontCharsetModified = FFontCharsetModified || Data.ScriptChanged;
    updateFont(Data.LogFont);
    if (Data.Flags & CF_EFFECTS) FFont->SetColor(Data.Color);
    Apply(Wnd);
}

bool TKivFontDialog::Execute() {
    TChooseFontData data;
    // For any device other than the screen, the printer's handle is passed so the dialog lists
    // that device's fonts.
    if (FDevice != fdScreen) data.DC = Printer()->GetHandle();
    GetObject(FFont->GetHandle(), data.LogFont);
    // The starting face is kept for comparison with the one chosen.
    const WideString originalFace = FaceNameOf(data.LogFont);
    data.Flags = FontDeviceFlags[FDevice] | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK |
                 OptionFlags(FOptions, FontOptionFlags);
    // The Apply button is offered only when an OnApply handler exists. Its callback refers to this
    // call's local record, so it is usable only during the call.
    if (OnApply) {
        data.Flags |= CF_APPLY;
        data.Apply = [this, &data](HWND Wnd) { DoApply(data, Wnd); };
    }
    data.Color = ColorToRGB(FFont->GetColor());
    data.SizeMin = FMinFontSize;
    data.SizeMax = FMaxFontSize;
    // A range that holds no size is no limit.
    if (FMaxFontSize < FMinFontSize) data.Flags &= ~CF_LIMITSIZE;
    data.Hook = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return DialogHook(Wnd, Msg, WParam, LParam, true);
    };
    data.Owner = OwnerWindow();
    // The flags are reset before the run so DoApply starts fresh.
    FFontCharsetModified = false;
    FFontColorModified = false;
    TDialogRequest request;
    request.Kind = TCommonDialogKind::Font;
    request.Owner = data.Owner;
    request.Data = &data;
    // After a cancel, changes already made through Apply stay in FFont.
    if (!TaskModalDialog([&] { return DialogService::Execute(request); })) return false;
    // A script is only taken with the face it was picked for: the same face
    // keeps the font's charset unless the user picked another script.
    FFontCharsetModified = data.ScriptChanged || CompareText(FaceNameOf(data.LogFont), originalFace) != 0;
    FFontColorModified = data.ColorChanged;
    updateFont(data.LogFont);
    // The colour is written only when the dialog reports it changed.
    if (FFontColorModified) FFont->SetColor(data.Color);
    return true;
}

// ---- Find ----

TKivFindDialog::TKivFindDialog(TComponent* AOwner) : TCustomDialog(AOwner) {}

// An open dialog is closed synchronously before the redirector window is freed.
TKivFindDialog::~TKivFindDialog() {
    if (FOpen && liveWindow()) SendMessage(FRecord.Window, WM_CLOSE, 0, 0);
    releaseRedirector();
}

bool TKivFindDialog::liveWindow() const { return FRecord.Window && IsWindow(FRecord.Window); }

void TKivFindDialog::releaseRedirector() {
    if (FRedirector) DeallocateHWnd(FRedirector);
    FRedirector = nullptr;
}

WideString TKivFindDialog::GetFindText() const {
    const WideString& text = FRecord.FindWhat;
    // Returns the text up to the first NUL and never more than FindTextMax characters. With no
    // NUL, npos gives FindTextMax.
    return text.substr(0, std::min(text.find(char16_t(0)), FindTextMax));
}

// Texts set from code are cut to FindTextMax.
void TKivFindDialog::SetFindText(const WideString& Value) { FRecord.FindWhat = Value.substr(0, FindTextMax); }

WideString TKivFindDialog::GetReplaceText() const {
    const WideString& text = FRecord.ReplaceWith;
    return text.substr(0, std::min(text.find(char16_t(0)), FindTextMax));
}

void TKivFindDialog::SetReplaceText(const WideString& Value) {
    FRecord.ReplaceWith = Value.substr(0, FindTextMax);
}

// While the dialog is open, the window's live top-left corner is returned. Otherwise the last
// stored position is returned.
TPoint TKivFindDialog::GetPosition() const {
    if (FOpen && liveWindow()) {
        TRect rect;
        GetWindowRect(FRecord.Window, rect);
        return TPoint{rect.Left, rect.Top};
    }
    return FPosition;
}

// The stored position is updated even while closed, and findHook applies it at the next open.
void TKivFindDialog::SetPosition(const TPoint& Value) {
    if (Value.X == FPosition.X && Value.Y == FPosition.Y) return;
    FPosition = Value;
    if (FOpen && liveWindow())
        SetWindowPos(FRecord.Window, nullptr, Value.X, Value.Y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR TKivFindDialog::findHook(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    const UINT_PTR result = DialogHook(Wnd, Msg, WParam, LParam, true);
    if (Msg != WM_INITDIALOG) return result;
    // A stored position other than (-1, -1) replaces the centring the base hook just did.
    if (FPosition.X != -1 || FPosition.Y != -1)
        SetWindowPos(Wnd, nullptr, FPosition.X, FPosition.Y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

bool TKivFindDialog::Execute() {
    // A dialog that is already open is only brought forward, and the call reports true without
    // showing it again.
    if (FOpen) {
        if (liveWindow()) {
            BringWindowToTop(FRecord.Window);
            SetActiveWindow(FRecord.Window);
        }
        return true;
    }
    // The flags are rebuilt from FOptions on each show, and the old window is forgotten.
    FRecord.Flags = FR_ENABLEHOOK | OptionFlags(FOptions, FindOptionFlags);
    FRecord.Window = nullptr;
    FRecord.Hook = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        return findHook(Wnd, Msg, WParam, LParam);
    };
    // The dialog's notifications come to a window of its own, which offers
    // them to MessageHook; CM_RELEASE frees it once the dialog has closed
    // (a dialog shown again before that keeps it).
    if (!FRedirector) {
        FRedirector = AllocateHWnd([this](TMessage& Message) {
            if (Message.Msg == CM_RELEASE) {
                if (!FOpen) releaseRedirector();
                return;
            }
            Message.Result = 0;
            MessageHook(Message);
        });
    }
    // The dialog's notifications go to the redirector window.
    FRecord.Owner = FRedirector;
    TDialogRequest request;
    request.Kind = TCommonDialogKind::Find;
    request.Owner = FRedirector;
    request.Data = &FRecord;
    // Open while the answer runs: the user may already search from it.
    FOpen = true;
    bool shown = false;
    try {
        shown = DialogService::Execute(request);
    } catch (...) {
        FOpen = false;
        releaseRedirector();
        throw;
    }
    // When the dialog could not be shown, the state returns to closed and the redirector is freed.
    if (!shown) {
        FOpen = false;
        FRecord.Window = nullptr;
        releaseRedirector();
    }
    return shown;
}

// Closing is only requested by a posted WM_CLOSE. The state is cleared later, when FR_DIALOGTERM
// reaches MessageHook.
void TKivFindDialog::CloseDialog() {
    if (!FOpen) return;
    if (liveWindow()) {
        PostMessage(FRecord.Window, WM_CLOSE, 0, 0);
        return;
    }
    // An answer without a window of its own: closing is the end at once.
    FOpen = false;
    FRecord.Window = nullptr;
    releaseRedirector();
}

bool TKivFindDialog::MessageHook(TMessage& Message) {
    if (TCustomDialog::MessageHook(Message)) return true;
    // Only the find-replace message that carries this record's address is handled. Any other
    // message is left for others.
    if (Message.Msg != FindReplaceMessage() || Message.LParam != reinterpret_cast<LPARAM>(&FRecord))
        return false;
    const DWORD flags = FRecord.Flags;
    // The options are refreshed from the dialog's flags on every notification.
    FOptions = OptionsOfFlags<TFindOptions>(flags, FindOptionFlags);
    // Texts past the limit never reach the reader.
    if (FRecord.FindWhat.size() > FindTextMax) FRecord.FindWhat.resize(FindTextMax);
    if (FRecord.ReplaceWith.size() > FindTextMax) FRecord.ReplaceWith.resize(FindTextMax);
    // FR_FINDNEXT takes precedence over the replace flags, which take precedence over
    // FR_DIALOGTERM. A matching message with none of these set still counts as handled.
    if (flags & FR_FINDNEXT) {
        Find();
    } else if (flags & (FR_REPLACE | FR_REPLACEALL)) {
        Replace();
    } else if (flags & FR_DIALOGTERM) {
        if (liveWindow()) {
            TRect rect;
            GetWindowRect(FRecord.Window, rect);
            // The closing position is saved so the next Execute reopens the dialog there through
            // findHook.
            FPosition = TPoint{rect.Left, rect.Top};
        }
        FOpen = false;
        FRecord.Window = nullptr;
        // This runs from the redirector's own procedure, so the redirector is freed by a posted
        // message rather than here.
        if (FRedirector) PostMessage(FRedirector, CM_RELEASE, 0, 0);
    }
    return true;
}

void TKivFindDialog::Find() {
    if (OnFind) OnFind(this);
}

void TKivFindDialog::Replace() {
    if (OnReplace) OnReplace(this);
}

}  // namespace kiv
