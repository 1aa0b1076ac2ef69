// The modeless find and replace dialogs and their option set.
//
// Each dialog keeps its state in a find-and-replace record (Dialogs.h, one
// record per dialog) and shows itself through the dialog service (kinds Find
// and Replace, Data pointing at the record), the way every find request of
// the package goes.  Execute leaves the dialog open: whoever answers (our
// find form, a test's script) reports each action of the user by setting the
// record's texts and flags and sending the registered "commdlg_FindReplace"
// message to the record's owner, a small window of the dialog's own.  The
// dialog then reads its options back from the flags and fires OnFind,
// OnReplace or (FR_DIALOGTERM) OnClose.  A window the answer shows is
// reported through the record's hook and followed for the dialog's bounds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

// The flags of the find record (Dialogs.h) that the rich-text find also takes.
constexpr std::uint32_t FR_DOWN = 0x1;
constexpr std::uint32_t FR_WHOLEWORD = 0x2;
constexpr std::uint32_t FR_MATCHCASE = 0x4;

enum TFindOption {
    frDown,
    frFindNext,
    frHideMatchCase,
    frHideWholeWord,
    frHideUpDown,
    frMatchCase,
    frDisableMatchCase,
    frDisableUpDown,
    frDisableWholeWord,
    frReplace,
    frReplaceAll,
    frWholeWord,
    frShowHelp,
};

// A set of find options: bit n stands for option n.
class TFindOptions {
public:
    constexpr TFindOptions() = default;
    constexpr TFindOptions(std::initializer_list<TFindOption> Options) {
        for (TFindOption o : Options) FBits |= bit(o);
    }
    constexpr bool Contains(TFindOption o) const { return (FBits & bit(o)) != 0; }
    constexpr TFindOptions& Include(TFindOption o) {
        FBits |= bit(o);
        return *this;
    }
    constexpr TFindOptions& Exclude(TFindOption o) {
        FBits &= ~bit(o);
        return *this;
    }
    friend constexpr bool operator==(TFindOptions, TFindOptions) = default;

private:
    static constexpr std::uint32_t bit(TFindOption o) { return std::uint32_t{1} << static_cast<unsigned>(o); }
    std::uint32_t FBits = 0;
};

struct TFindReplaceData;

class TFindDialog : public TComponent {
public:
    explicit TFindDialog(TComponent* AOwner);
    ~TFindDialog() override;

    // At most 255 characters; a longer text is cut.
    WideString GetFindText() const;
    void SetFindText(const WideString& Value);
    TFindOptions GetOptions() const { return FOptions; }
    void SetOptions(TFindOptions Value) { FOptions = Value; }

    // Shows the dialog; false when no dialog answered (the dialog then has no
    // window).  A dialog open in a window is only brought to the front.
    bool Execute();
    // Whether the dialog is open, and where (screen pixels: its window's
    // rectangle while it has one).
    bool HasWindow() const { return FOpen; }
    TRect GetBounds() const;
    void SetBounds(const TRect& Value) {
        FBounds = Value;
        FPlaced = true;
    }
    // Moves the dialog's top-left corner (its window too, while shown).
    void SetPosition(const TPoint& Value);
    TPoint GetPosition() const;
    // The window that shows the dialog, nullptr while none does.
    HWND GetHandle() const;
    // The record the dialog's requests carry.
    TFindReplaceData& GetRecord() const { return *FRecord; }
    // Closes the dialog: WM_CLOSE to its window, which reports FR_DIALOGTERM;
    // a dialog without a window (or one that does not answer) closes at once.
    void CloseDialog();

    // The find button: frFindNext joins the options, then OnFind.
    virtual void Find();

    TNotifyEvent OnFind;
    TNotifyEvent OnClose;

protected:
    bool runDialog(int Kind);
    // The replace buttons (the replace dialog's OnReplace).
    virtual void doReplace() {}

private:
    // The owner window's handler of the record's notifications.
    void notified(TMessage& Message);
    void closed();
    void releaseRedirector();
    bool liveWindow() const;

    std::unique_ptr<TFindReplaceData> FRecord;
    TFindOptions FOptions{frDown};
    bool FOpen = false;
    TRect FBounds{0, 0, 351, 130};
    bool FPlaced = false;  // else a window shown places itself
    HWND FRedirector = nullptr;
    // Cleared when the dialog goes: a caller learns whether an event freed it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TReplaceDialog : public TFindDialog {
public:
    explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

    // At most 255 characters; a longer text is cut.
    WideString GetReplaceText() const;
    void SetReplaceText(const WideString& Value);

    bool Execute();
    // The replace and replace-all buttons: frReplace or frReplaceAll joins the
    // options (the other leaves), then OnReplace.
    void Replace(bool All);

    TNotifyEvent OnReplace;

protected:
    void doReplace() override;
};

}  // namespace kiv
