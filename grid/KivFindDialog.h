// The grid's find dialog: a search text, the find options and an on-find
// event.  Execute runs the dialog through the platform's dialog service
// (kind Find, Data pointing at this dialog); whoever answers it (the real
// dialog later, a test's script now) sets the text and options and calls
// Find each time the user presses the find button.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

namespace kiv {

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

class TKivFindDialog : public TComponent {
public:
    explicit TKivFindDialog(TComponent* AOwner) : TComponent(AOwner) {}

    const WideString& GetFindText() const { return FFindText; }
    void SetFindText(const WideString& Value) { FFindText = Value; }
    TFindOptions GetOptions() const { return FOptions; }
    void SetOptions(TFindOptions Value) { FOptions = Value; }

    // Shows the dialog (owned by the grid's window when it has one); false
    // when it was cancelled or no dialog answered.
    bool Execute();
    // The find button: raises OnFind.
    void Find();

    TNotifyEvent OnFind;

private:
    WideString FFindText;
    TFindOptions FOptions{frDown};
};

}  // namespace kiv
