// Message boxes and the common dialogs as services that tests script and
// record.  A message box's text, caption and flags are recorded; its answer
// comes from a queue of answers the test set, else from the box handler (a
// form of our own that the user answers, installed with a presenter), else
// from the box's default button without anything shown.  The common dialogs (open, save, colour,
// font, find, page setup, ...) go through handlers that the issues building
// those dialogs install; with no handler a dialog answers "cancelled".
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/FindDialogs.h"
#include "platform/windows/Messages.h"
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

// Shows a box and answers the button the user chose.
using TMessageBoxHandler =
    std::function<int(HWND Owner, const WideString& Text, const WideString& Caption, UINT Flags)>;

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
// Every box shown since the last Reset, oldest first (a box still open
// has Answer 0).
const std::vector<TRecord>& Records();
// Installs (or, with an empty handler, removes) what shows the boxes that
// no queued answer settles.
void SetHandler(TMessageBoxHandler handler);
bool HasHandler();
// The buttons of a box, in their order on it: MB_OK's for an unknown type.
std::vector<int> Buttons(UINT flags);
// The answer a box gets when neither an answer is queued nor a handler
// installed: its default button (MB_DEFBUTTONn, the first when it has fewer).
int DefaultAnswer(UINT flags);
// Clears records and queued answers and removes the handler.
void Reset();
}  // namespace MessageBoxService

// ---- Common dialogs ----
enum class TCommonDialogKind { Open, Save, Color, Font, Find, Replace, PageSetup, Print, PrinterSetup };

// What a dialog asks and answers; Data points at the kind's record below
// (open and save: TFileDialogData, colour: TChooseColorData, font:
// TChooseFontData, find and replace: TFindReplaceData).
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
// Whether a handler answers the kind.
bool HasHandler(TCommonDialogKind kind);
// Runs a dialog: the request is recorded, the handler answers; false without one.
bool Execute(TDialogRequest& request);
// The kinds asked for since the last Reset, oldest first.
const std::vector<TCommonDialogKind>& Requests();
// Clears the record and removes every handler.
void Reset();
}  // namespace DialogService

// ---- The request records ----
// One record per kind of common dialog.  The component that asks fills it;
// the answer (one of our forms, or a test's script) reads it, fills in the
// user's choice and, while it shows a window, tells the component what
// happens through the record's Hook: WM_INITDIALOG with the window when it
// appears, the notifications of its kind, WM_DESTROY when it goes.  Texts are
// UTF-16 of any length; "/" is the path delimiter.

// The hook a dialog's window calls (the window, the message, its arguments);
// its answer means what the message says (CDN_FILEOK: non-zero keeps the
// dialog open).
using TDialogHook = std::function<UINT_PTR(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;

// A set of dialog options: bit n stands for option n.
template <class E>
class TDialogOptions {
public:
    constexpr TDialogOptions() = default;
    constexpr TDialogOptions(std::initializer_list<E> Options) {
        for (E o : Options) FBits |= bit(o);
    }
    constexpr bool Contains(E o) const { return (FBits & bit(o)) != 0; }
    constexpr TDialogOptions& Include(E o) {
        FBits |= bit(o);
        return *this;
    }
    constexpr TDialogOptions& Exclude(E o) {
        FBits &= ~bit(o);
        return *this;
    }
    friend constexpr bool operator==(TDialogOptions, TDialogOptions) = default;

private:
    static constexpr std::uint32_t bit(E o) { return std::uint32_t{1} << static_cast<unsigned>(o); }
    std::uint32_t FBits = 0;
};

// ---- Open and save ----
constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_SHOWHELP = 0x10;
constexpr DWORD OFN_ENABLEHOOK = 0x20;
constexpr DWORD OFN_ENABLETEMPLATE = 0x40;
constexpr DWORD OFN_NOVALIDATE = 0x100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_CREATEPROMPT = 0x2000;
constexpr DWORD OFN_SHAREAWARE = 0x4000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x8000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x10000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x20000;
constexpr DWORD OFN_NOLONGNAMES = 0x40000;
constexpr DWORD OFN_EXPLORER = 0x80000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x100000;
constexpr DWORD OFN_ENABLEINCLUDENOTIFY = 0x400000;
constexpr DWORD OFN_ENABLESIZING = 0x800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x2000000;
constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;
constexpr DWORD OFN_EX_NOPLACESBAR = 0x1;

// The notifications an explorer-style open or save window sends its hook
// (WM_NOTIFY with an OFNOTIFY record).
constexpr UINT CDN_INITDONE = 0u - 601u;
constexpr UINT CDN_SELCHANGE = 0u - 602u;
constexpr UINT CDN_FOLDERCHANGE = 0u - 603u;
constexpr UINT CDN_SHAREVIOLATION = 0u - 604u;
constexpr UINT CDN_HELP = 0u - 605u;
constexpr UINT CDN_FILEOK = 0u - 606u;
constexpr UINT CDN_TYPECHANGE = 0u - 607u;

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
    ofDontAddToRecent,
    ofForceShowHidden,
};
using TOpenOptions = TDialogOptions<TOpenOption>;
enum TOpenOptionEx { ofExNoPlacesBar };
using TOpenOptionsEx = TDialogOptions<TOpenOptionEx>;

// The flag of each open option, in the options' order.  ofOldStyleDialog
// stands on OFN_EXPLORER, which the asking component inverts.
inline constexpr DWORD OpenOptionFlags[] = {
    OFN_READONLY,         OFN_OVERWRITEPROMPT,    OFN_HIDEREADONLY,        OFN_NOCHANGEDIR,
    OFN_SHOWHELP,         OFN_NOVALIDATE,         OFN_ALLOWMULTISELECT,    OFN_EXTENSIONDIFFERENT,
    OFN_PATHMUSTEXIST,    OFN_FILEMUSTEXIST,      OFN_CREATEPROMPT,        OFN_SHAREAWARE,
    OFN_NOREADONLYRETURN, OFN_NOTESTFILECREATE,   OFN_NONETWORKBUTTON,     OFN_NOLONGNAMES,
    OFN_EXPLORER,         OFN_NODEREFERENCELINKS, OFN_ENABLEINCLUDENOTIFY, OFN_ENABLESIZING,
    OFN_DONTADDTORECENT,  OFN_FORCESHOWHIDDEN,
};
inline constexpr DWORD OpenOptionExFlags[] = {OFN_EX_NOPLACESBAR};

struct TFileDialogData {
    HWND Owner = nullptr;
    DWORD Flags = 0;
    DWORD FlagsEx = 0;
    // Description and pattern texts, each ended by NUL, the list ended by one
    // more NUL ("A\0*.a\0\0"); empty: no filter.
    WideString Filter;
    int FilterIndex = 1;  // 1-based; 0 for none
    // In: the name to start with.  Out: the chosen name; with
    // OFN_ALLOWMULTISELECT the folder, then each name, each ended by NUL
    // (or, without OFN_EXPLORER, separated by spaces).
    WideString FileName;
    WideString InitialDir;
    WideString Title;
    WideString DefExt;  // without its dot
    // Show the selected picture beside the file list (the picture dialogs).
    bool Preview = false;
    TDialogHook Hook;
};

// The OFNOTIFY record of WM_NOTIFY from an open or save window.
struct OFNOTIFY {
    NMHDR hdr;
    TFileDialogData* lpOFN = nullptr;
    WideString* pszFile = nullptr;
};

// "A|*.a|B|*.b" as the record holds it: each "|" becomes NUL and the list
// ends in a double NUL.  An empty filter stays empty.
WideString FilterToRecord(const WideString& Filter);
// The (description, pattern) pairs of a record's filter, up to its double NUL
// or the end of the text; a closing description without a pattern is left out.
std::vector<std::pair<WideString, WideString>> FilterPairs(const WideString& RecordFilter);

// ---- Colour ----
constexpr DWORD CC_RGBINIT = 0x1;
constexpr DWORD CC_FULLOPEN = 0x2;
constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
constexpr DWORD CC_SHOWHELP = 0x8;
constexpr DWORD CC_ENABLEHOOK = 0x10;
constexpr DWORD CC_ENABLETEMPLATE = 0x20;
constexpr DWORD CC_SOLIDCOLOR = 0x80;
constexpr DWORD CC_ANYCOLOR = 0x100;

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TDialogOptions<TColorDialogOption>;
inline constexpr DWORD ColorOptionFlags[] = {CC_FULLOPEN, CC_PREVENTFULLOPEN, CC_SHOWHELP, CC_SOLIDCOLOR,
                                             CC_ANYCOLOR};

struct TChooseColorData {
    HWND Owner = nullptr;
    TColor Color = 0;  // RGB in and out
    // The custom colours; -1 (as TColor 0xFFFFFFFF) for an unset one.
    TColor CustColors[16] = {};
    DWORD Flags = 0;
    TDialogHook Hook;
};

// ---- Font ----
constexpr DWORD CF_SCREENFONTS = 0x1;
constexpr DWORD CF_PRINTERFONTS = 0x2;
constexpr DWORD CF_BOTH = 0x3;
constexpr DWORD CF_SHOWHELP = 0x4;
constexpr DWORD CF_ENABLEHOOK = 0x8;
constexpr DWORD CF_ENABLETEMPLATE = 0x10;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr DWORD CF_EFFECTS = 0x100;
constexpr DWORD CF_APPLY = 0x200;
constexpr DWORD CF_ANSIONLY = 0x400;
constexpr DWORD CF_NOVECTORFONTS = 0x800;
constexpr DWORD CF_NOOEMFONTS = CF_NOVECTORFONTS;
constexpr DWORD CF_NOSIMULATIONS = 0x1000;
constexpr DWORD CF_LIMITSIZE = 0x2000;
constexpr DWORD CF_FIXEDPITCHONLY = 0x4000;
constexpr DWORD CF_WYSIWYG = 0x8000;
constexpr DWORD CF_FORCEFONTEXIST = 0x10000;
constexpr DWORD CF_SCALABLEONLY = 0x20000;
constexpr DWORD CF_TTONLY = 0x40000;
constexpr DWORD CF_NOFACESEL = 0x80000;
constexpr DWORD CF_NOSTYLESEL = 0x100000;
constexpr DWORD CF_NOSIZESEL = 0x200000;

enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };
enum TFontDialogOption {
    fdAnsiOnly,
    fdTrueTypeOnly,
    fdEffects,
    fdFixedPitchOnly,
    fdForceFontExist,
    fdNoFaceSel,
    fdNoOEMFonts,
    fdNoSimulations,
    fdNoSizeSel,
    fdNoStyleSel,
    fdNoVectorFonts,
    fdShowHelp,
    fdWysiwyg,
    fdLimitSize,
    fdScalableOnly,
    fdApplyButton,
};
using TFontDialogOptions = TDialogOptions<TFontDialogOption>;
inline constexpr DWORD FontDeviceFlags[] = {CF_SCREENFONTS, CF_PRINTERFONTS, CF_BOTH};
inline constexpr DWORD FontOptionFlags[] = {
    CF_ANSIONLY,   CF_TTONLY,        CF_EFFECTS,      CF_FIXEDPITCHONLY, CF_FORCEFONTEXIST, CF_NOFACESEL,
    CF_NOOEMFONTS, CF_NOSIMULATIONS, CF_NOSIZESEL,    CF_NOSTYLESEL,     CF_NOVECTORFONTS,  CF_SHOWHELP,
    CF_WYSIWYG,    CF_LIMITSIZE,     CF_SCALABLEONLY, CF_APPLY,
};

struct TChooseFontData {
    HWND Owner = nullptr;
    HDC DC = nullptr;  // the printer's canvas for printer fonts, else none
    LOGFONT LogFont;
    TColor Color = 0;  // with CF_EFFECTS
    DWORD Flags = 0;
    int SizeMin = 0;  // points, with CF_LIMITSIZE
    int SizeMax = 0;
    // The user picked another colour or another script (the answer sets these).
    bool ColorChanged = false;
    bool ScriptChanged = false;
    // The Apply button (with CF_APPLY): the answer puts the current choice in
    // LogFont, Color and the marks, then calls it with its window.
    std::function<void(HWND Wnd)> Apply;
    TDialogHook Hook;
};

// ---- Find and replace ----
// FR_DOWN, FR_WHOLEWORD and FR_MATCHCASE: FindDialogs.h.
constexpr DWORD FR_FINDNEXT = 0x8;
constexpr DWORD FR_REPLACE = 0x10;
constexpr DWORD FR_REPLACEALL = 0x20;
constexpr DWORD FR_DIALOGTERM = 0x40;
constexpr DWORD FR_SHOWHELP = 0x80;
constexpr DWORD FR_ENABLEHOOK = 0x100;
constexpr DWORD FR_ENABLETEMPLATE = 0x200;
constexpr DWORD FR_NOUPDOWN = 0x400;
constexpr DWORD FR_NOMATCHCASE = 0x800;
constexpr DWORD FR_NOWHOLEWORD = 0x1000;
constexpr DWORD FR_HIDEUPDOWN = 0x4000;
constexpr DWORD FR_HIDEMATCHCASE = 0x8000;
constexpr DWORD FR_HIDEWHOLEWORD = 0x10000;

// The flag of each find option (TFindOption, FindDialogs.h), in its order.
inline constexpr DWORD FindOptionFlags[] = {
    FR_DOWN,       FR_FINDNEXT,    FR_HIDEMATCHCASE, FR_HIDEWHOLEWORD, FR_HIDEUPDOWN,
    FR_MATCHCASE,  FR_NOMATCHCASE, FR_NOUPDOWN,      FR_NOWHOLEWORD,   FR_REPLACE,
    FR_REPLACEALL, FR_WHOLEWORD,   FR_SHOWHELP,
};

// The longest find or replace text a record carries.
constexpr size_t FindTextMax = 255;

// A find or replace window is modeless: the answer shows it, sets Window and
// returns true at once; then, each time the user acts, it sets FindWhat,
// ReplaceWith and Flags (FR_FINDNEXT, FR_REPLACE, FR_REPLACEALL or, when it
// closes, FR_DIALOGTERM) and sends the registered message
// "commdlg_FindReplace" to Owner with this record as LPARAM.
struct TFindReplaceData {
    HWND Owner = nullptr;
    DWORD Flags = 0;
    WideString FindWhat;     // at most FindTextMax characters
    WideString ReplaceWith;  // at most FindTextMax characters
    HWND Window = nullptr;   // the answer's window, while it is shown
    TDialogHook Hook;
};

// The registered messages of the common dialogs.
UINT FindReplaceMessage();  // "commdlg_FindReplace"
UINT HelpMessage();         // "commdlg_help"

// The option type of a set (only named in decltype below).
template <class E>
E OptionOf(const TDialogOptions<E>&);
TFindOption OptionOf(const TFindOptions&);

// The flags of a set of options, through one of the tables above.
template <class TSet, size_t N>
DWORD OptionFlags(const TSet& Options, const DWORD (&Table)[N]) {
    DWORD flags = 0;
    for (size_t i = 0; i < N; ++i)
        if (Options.Contains(static_cast<decltype(OptionOf(Options))>(i))) flags |= Table[i];
    return flags;
}
// The options whose flags are all set in Flags.
template <class TSet, size_t N>
TSet OptionsOfFlags(DWORD Flags, const DWORD (&Table)[N]) {
    TSet options;
    for (size_t i = 0; i < N; ++i)
        if ((Flags & Table[i]) == Table[i]) options.Include(static_cast<decltype(OptionOf(options))>(i));
    return options;
}
}  // namespace kiv
