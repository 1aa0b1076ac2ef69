// The grid's find dialog: a search text, the find options and an on-find
// event.  Execute runs the dialog through the platform's dialog service
// (kind Find, Data pointing at this dialog); whoever answers it (the real
// dialog later, a test's script now) sets the text and options and calls
// Find each time the user presses the find button.  Its options are the
// platform's find options (platform/windows/FindDialogs.h).
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/windows/FindDialogs.h"

namespace kiv {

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
