// The modeless find and replace dialogs and their option set.
//
// Execute shows a dialog through the dialog service (kinds Find and Replace,
// Data pointing at the dialog) and leaves it open: whoever answers the
// request (an interactive form, a test's script) sets the texts and options
// and calls Find, Replace or CloseDialog, each time the user acts, for as
// long as the dialog has its window.  The window is modelled by its screen
// rectangle; the owner may move it (SetPosition) while it is open.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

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

class TFindDialog : public TComponent {
public:
    explicit TFindDialog(TComponent* AOwner);

    const WideString& GetFindText() const { return FFindText; }
    void SetFindText(const WideString& Value) { FFindText = Value; }
    TFindOptions GetOptions() const { return FOptions; }
    void SetOptions(TFindOptions Value) { FOptions = Value; }

    // Shows the dialog, owned by the owner's window when it has one; false
    // when no dialog answered (the dialog then has no window).
    bool Execute();
    // Whether the dialog is open, and where (screen pixels).
    bool HasWindow() const { return FOpen; }
    TRect GetBounds() const { return FBounds; }
    void SetBounds(const TRect& Value) { FBounds = Value; }
    // Moves the open dialog's top-left corner.
    void SetPosition(const TPoint& Value);
    TPoint GetPosition() const { return TPoint{FBounds.Left, FBounds.Top}; }
    // The user's actions: the find button (frFindNext joins the options),
    // closing the dialog (OnClose).
    void Find();
    void CloseDialog();

    TNotifyEvent OnFind;
    TNotifyEvent OnClose;

protected:
    bool runDialog(int Kind);

private:
    WideString FFindText;
    TFindOptions FOptions{frDown};
    bool FOpen = false;
    TRect FBounds{0, 0, 351, 130};
};

class TReplaceDialog : public TFindDialog {
public:
    explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

    const WideString& GetReplaceText() const { return FReplaceText; }
    void SetReplaceText(const WideString& Value) { FReplaceText = Value; }

    bool Execute();
    // The replace and replace-all buttons: frReplace or frReplaceAll joins the
    // options (the other leaves), then OnReplace.
    void Replace(bool All);

    TNotifyEvent OnReplace;

private:
    WideString FReplaceText;
};

}  // namespace kiv
