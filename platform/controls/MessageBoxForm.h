// The message box of our own, answering every MessageBox in programs that
// show windows (InstallMessageBoxForm): the caption, the icon of the
// MB_ICON... flag, the text wrapped to a readable width (and wider only for
// a word that does not fit), and the buttons of the MB_... type with Chinese
// captions (确定, 取消, 是, 否, 中止, 重试, 忽略).  The button of
// MB_DEFBUTTONn has the focus when the box shows; Enter presses the focused
// button, the arrows move among them.  Esc and the close box answer Cancel
// where the box has one (MB_OK: OK) and do nothing on a box without one
// (MB_YESNO, MB_ABORTRETRYIGNORE).  The box is owned by the owner's top-level
// window and appears centred on the work area of the monitor of the window
// that was active when it was asked for.
#pragma once

#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TMessageBoxForm : public TForm {
public:
    TMessageBoxForm(HWND Owner, const WideString& Text, const WideString& Caption, UINT Flags);

    // Shows the box modally (where the constructor placed it) and answers
    // the button pressed (IDOK, IDCANCEL, IDYES, ...).
    int Execute();

    // The button that answers Id; nullptr when the box has none.
    TButton* FindButton(int Id) const;
    // What Esc and the close box answer; 0 when they do nothing.
    int GetEscapeAnswer() const { return FEscapeAnswer; }

    // The controls: the icon (hidden without an icon flag), the text and the
    // buttons in their order on the box ("btnOK", "btnCancel", "btnYes", ...).
    TPaintBox* pbxIcon;
    TLabel* lblText;
    std::vector<TButton*> Buttons;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;

private:
    void layout(const WideString& Caption);
    void paintIcon(TObject* Sender);

    HWND FOwner;
    UINT FFlags;
    int FEscapeAnswer = 0;
};

// The answer of a box: the form, modally.
int MessageBoxFormHandler(HWND Owner, const WideString& Text, const WideString& Caption, UINT Flags);

// Shows every message box that no queued answer settles with the form.
void InstallMessageBoxForm();

}  // namespace kiv
