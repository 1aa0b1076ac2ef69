// The colour dialog of our own, answering the dialog service's Color
// requests in programs that show windows (InstallCommonDialogForms).  The
// 40 basic colours of the palette, 16 custom colours, and, opened out (by
// CC_FULLOPEN or "规定自定义颜色(&D) >>", which CC_PREVENTFULLOPEN disables),
// the red, green and blue of the current colour with a preview and "添加到
// 自定义颜色(&A)", which fills the custom colours in turn.  OK writes the
// current colour and the custom colours into the record; Cancel and Esc
// write nothing.  The record's hook hears WM_INITDIALOG when the form shows
// and WM_DESTROY, WM_NCDESTROY as it goes; the help button sends the
// registered "commdlg_help" message to the application's window.
#pragma once

#include <array>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/UpDown.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TColorDialogForm : public TForm {
public:
    // The form edits Data; it must outlive the form.
    explicit TColorDialogForm(TChooseColorData& Data);

    // Shows the form modally; true (and the record filled) on OK.
    bool Execute();

    TColor GetCurrentColor() const { return FCurrent; }
    void SetCurrentColor(TColor Value);
    bool GetFullOpen() const { return FFullOpen; }
    void SetFullOpen(bool Value);

    // The controls, named as their names say.
    TLabel* lblBasic;
    std::array<TSpeedButton*, 40> btnBasic;  // "btnBasic0" .. "btnBasic39"
    TLabel* lblCustom;
    std::array<TSpeedButton*, 16> btnCustom;  // "btnCustom0" .. "btnCustom15"
    TButton* btnDefine;
    TButton* btnOK;
    TButton* btnCancel;
    TButton* btnHelp;
    TShape* shpColor;
    TLabel* lblRed;
    TEdit* edtRed;
    TUpDown* udRed;
    TLabel* lblGreen;
    TEdit* edtGreen;
    TUpDown* udGreen;
    TLabel* lblBlue;
    TEdit* edtBlue;
    TUpDown* udBlue;
    TButton* btnAdd;

    void SwatchClick(TObject* Sender);
    void RgbChange(TObject* Sender);
    void btnDefineClick(TObject* Sender);
    void btnAddClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnHelpClick(TObject* Sender);

private:
    static void paintSwatch(TSpeedButton* Button, TColor Color);
    void showCurrent();

    TChooseColorData& FData;
    std::array<TColor, 16> FCustom{};
    TColor FCurrent = 0;
    bool FFullOpen = false;
    bool FUpdating = false;
    int FNextCustom = 0;
};

// The answer of a Color request: the form, modally.
bool ColorDialogFormHandler(TDialogRequest& Request);

// Installs the forms of our own for the kinds that have no handler yet.
void InstallCommonDialogForms();

}  // namespace kiv
