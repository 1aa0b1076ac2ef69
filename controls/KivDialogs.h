// The package's common dialogs: open and save, colour, font and the modeless
// find dialog.  Each is a non-visual component that fills its kind's request
// record (platform/windows/Dialogs.h), runs it through the dialog service and
// reads the answer back.  The modal ones run task-modally (the task's windows
// disabled, a hook on the application's window for the help request); the
// find dialog stays open and hears the user's actions as the registered
// "commdlg_FindReplace" message on a small window of its own.
//
// Whatever shows the dialog reports its window through the record's hook:
// WM_INITDIALOG attaches the window to the component (Handle, OnShow; the
// window is centred, a find window moved to Position), the open dialog's
// CDN_ notifications run its events, WM_DESTROY fires OnClose and
// WM_NCDESTROY detaches the window.
//
// Every dialog keeps its own state: there is no unit-wide dialog being
// created, no current font dialog and no 3-D switch.  Texts are UTF-16 end to
// end; "/" is the path delimiter.
#pragma once

#include <memory>

#include "platform/core/Classes.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/FindDialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

// With an empty InitialDir an open or save dialog starts in "." when set.
extern bool ForceCurrentDirectory;

using TKivColorDialogOption = TColorDialogOption;
using TKivColorDialogOptions = TColorDialogOptions;
using TKivFontDialogOption = TFontDialogOption;
using TKivFontDialogOptions = TFontDialogOptions;
using TKivFontDialogDevice = TFontDialogDevice;
using TFDApplyEvent = std::function<void(TObject* Sender, HWND Wnd)>;

// ---- TCustomDialog ----

class TCustomDialog : public TComponent {
public:
    explicit TCustomDialog(TComponent* AOwner);
    ~TCustomDialog() override;

    // True when the user confirmed (the find dialog: when it is open).
    virtual bool Execute() = 0;

    // Kept and stored for forms that set it; the dialogs have one look.
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value) { FCtl3D = Value; }
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    // The dialog's window while it is shown, else nullptr.
    HWND GetHandle() const { return FHandle; }

    TNotifyEvent OnClose;
    TNotifyEvent OnShow;

    // Handles a message from the dialog's window; exceptions go to the
    // application's handler.
    void MainWndProc(TMessage& Message);
    virtual void WndProc(TMessage& Message);
    // Offered each message of the application's window while the dialog
    // runs: the help request shows HelpContext.
    virtual bool MessageHook(TMessage& Message);
    // Runs Dialog with the task's other windows disabled and the application
    // window hooked; everything is restored however Dialog ends.
    virtual bool TaskModalDialog(const std::function<bool()>& Dialog);

protected:
    virtual void DoClose();
    virtual void DoShow();
    // The hook a request record carries: attaches the window on
    // WM_INITDIALOG (centred when Centre) and passes each message to
    // MainWndProc; answers the message's result.
    UINT_PTR DialogHook(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Centre);
    // The window that owns the dialog: the owner's when it is a windowed
    // control, else the application's.
    HWND OwnerWindow() const;
    // Centres a window on the main form's monitor, a third of the way down.
    static void CentreWindow(HWND Wnd);

    HWND FHandle = nullptr;

private:
    bool FCtl3D = true;
    int FHelpContext = 0;
};

// ---- Open and save ----

class TKivOpenDialog : public TCustomDialog {
public:
    explicit TKivOpenDialog(TComponent* AOwner);
    ~TKivOpenDialog() override;

    bool Execute() override;

    // Kept only, never shown.
    TStrings* GetHistoryList() const { return FHistoryList.get(); }
    void SetHistoryList(TStrings* Value);
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    TOpenOptionsEx GetOptionsEx() const { return FOptionsEx; }
    void SetOptionsEx(TOpenOptionsEx Value) { FOptionsEx = Value; }
    // Description and pattern pairs separated by "|".
    const WideString& GetFilter() const { return FFilter; }
    void SetFilter(const WideString& Value) { FFilter = Value; }
    // 1-based; while shown, the filter the user has picked.
    int GetFilterIndex() const;
    void SetFilterIndex(int Value) { FFilterIndex = Value; }
    const WideString& GetInitialDir() const { return FInitialDir; }
    // Drops one trailing "/" unless the folder is the root.
    void SetInitialDir(const WideString& Value);
    const WideString& GetTitle() const { return FTitle; }
    void SetTitle(const WideString& Value) { FTitle = Value; }
    const WideString& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const WideString& Value) { FDefaultExt = Value; }
    // While shown, the name in the dialog; else the chosen (or preset) one.
    WideString GetFileName() const;
    void SetFileName(const WideString& Value) { FFileName = Value; }
    // The chosen names, full paths.
    TStrings* GetFiles() const { return FFiles.get(); }
    // The placeholder area of the shown dialog, in its client coordinates;
    // empty when not shown.
    virtual TRect GetStaticRect() const;

    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnFolderChange;
    TNotifyEvent OnTypeChange;
    TCloseQueryEvent OnCanClose;

    void WndProc(TMessage& Message) override;

protected:
    virtual bool DoCanClose();
    virtual void DoSelectionChange();
    virtual void DoFolderChange();
    virtual void DoTypeChange();
    bool DoExecute(TCommonDialogKind Kind);
    // Splits a record's FileName into FileName and Files.
    void GetFileNames(const WideString& Names);
    // The record asks for a preview of the selected picture.
    bool FPreview = false;

private:
    bool oldStyle() const { return FOptions.Contains(ofOldStyleDialog); }

    std::unique_ptr<TStringList> FHistoryList;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    WideString FFilter;
    int FFilterIndex = 1;
    int FCurrentFilterIndex = 1;
    WideString FInitialDir;
    WideString FTitle;
    WideString FDefaultExt;
    WideString FFileName;
    std::unique_ptr<TStringList> FFiles;
    TOpenOptionsEx FOptionsEx;
    TFileDialogData* FRecord = nullptr;  // while the dialog runs
};

class TKivSaveDialog : public TKivOpenDialog {
public:
    explicit TKivSaveDialog(TComponent* AOwner) : TKivOpenDialog(AOwner) {}
    bool Execute() override;
};

// ---- Open and save picture ----

// The open and save dialogs with a preview of the selected picture beside
// the file list; the filter starts as every registered picture format.
class TKivOpenPictureDialog : public TKivOpenDialog {
public:
    explicit TKivOpenPictureDialog(TComponent* AOwner);
};

class TKivSavePictureDialog : public TKivOpenPictureDialog {
public:
    explicit TKivSavePictureDialog(TComponent* AOwner) : TKivOpenPictureDialog(AOwner) {}
    bool Execute() override;
};

// ---- Colour ----

class TKivColorDialog : public TCustomDialog {
public:
    explicit TKivColorDialog(TComponent* AOwner);
    ~TKivColorDialog() override;

    bool Execute() override;

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TKivColorDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TKivColorDialogOptions Value) { FOptions = Value; }
    // Lines "ColorA=<hex>" .. "ColorP=<hex>"; a missing line is an unset colour.
    TStrings* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(TStrings* Value);
    // The key of custom colour Index (0..15).
    static WideString CustomColorKey(int Index);

private:
    TColor FColor = 0;
    TKivColorDialogOptions FOptions;
    std::unique_ptr<TStringList> FCustomColors;
};

// ---- Font ----

class TKivFontDialog : public TCustomDialog {
public:
    explicit TKivFontDialog(TComponent* AOwner);
    ~TKivFontDialog() override;

    bool Execute() override;

    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TKivFontDialogDevice GetDevice() const { return FDevice; }
    void SetDevice(TKivFontDialogDevice Value) { FDevice = Value; }
    TKivFontDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TKivFontDialogOptions Value) { FOptions = Value; }
    int GetMinFontSize() const { return FMinFontSize; }
    void SetMinFontSize(int Value) { FMinFontSize = Value; }
    int GetMaxFontSize() const { return FMaxFontSize; }
    void SetMaxFontSize(int Value) { FMaxFontSize = Value; }

    TFDApplyEvent OnApply;

protected:
    virtual void Apply(HWND Wnd);

private:
    // The Apply button: takes the dialog's current choice, then OnApply.
    void DoApply(const TChooseFontData& Data, HWND Wnd);
    void updateFont(const LOGFONT& LogFont);

    std::unique_ptr<TFont> FFont;
    TKivFontDialogDevice FDevice = fdScreen;
    TKivFontDialogOptions FOptions{fdEffects};
    int FMinFontSize = 0;
    int FMaxFontSize = 0;
    bool FFontCharsetModified = false;
    bool FFontColorModified = false;
};

// ---- Find ----

class TKivFindDialog : public TCustomDialog {
public:
    explicit TKivFindDialog(TComponent* AOwner);
    ~TKivFindDialog() override;

    // Shows the dialog and returns at once; true while it is open.  An open
    // dialog is only brought to the front.
    bool Execute() override;
    // Closes the open dialog (WM_CLOSE to its window).
    void CloseDialog();
    bool IsOpen() const { return FOpen; }

    TFindOptions GetOptions() const { return FOptions; }
    void SetOptions(TFindOptions Value) { FOptions = Value; }
    // At most 255 characters.
    WideString GetFindText() const;
    void SetFindText(const WideString& Value);
    WideString GetReplaceText() const;
    void SetReplaceText(const WideString& Value);
    // The dialog's top-left corner on the screen; (-1, -1) lets it be centred.
    TPoint GetPosition() const;
    void SetPosition(const TPoint& Value);
    int GetLeft() const { return GetPosition().X; }
    void SetLeft(int Value) { SetPosition(TPoint{Value, GetPosition().Y}); }
    int GetTop() const { return GetPosition().Y; }
    void SetTop(int Value) { SetPosition(TPoint{GetPosition().X, Value}); }

    TNotifyEvent OnFind;
    TNotifyEvent OnReplace;

    bool MessageHook(TMessage& Message) override;
    // The find button (OnFind) and the replace buttons (OnReplace).
    virtual void Find();
    virtual void Replace();

private:
    UINT_PTR findHook(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void releaseRedirector();
    bool liveWindow() const;

    TFindOptions FOptions{frDown};
    TPoint FPosition{-1, -1};
    TFindReplaceData FRecord;
    // The window that hears the dialog's notifications while it is open.
    HWND FRedirector = nullptr;
    bool FOpen = false;
};

}  // namespace kiv
