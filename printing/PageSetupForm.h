// A small form of our own behind the platform's page-setup and
// printer-properties dialogs: the paper (from the printer's paper table),
// the orientation, the paper source and, for page setup, the margins.  With
// a window display the preview installs it as the dialog service's handler
// of both kinds, so a person can set them; headless, the service answers as
// scripted.
#pragma once

#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/print/PrintDialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TfrmPageSetup : public TForm {
public:
    // Margins shown only for page setup.
    TfrmPageSetup(TComponent* AOwner, const WideString& Device, const DEVMODE& Mode, bool WithMargins);

    // The settings the form shows, over Mode.
    void ReadMode(DEVMODE& Mode) const;
    // Margins in millimetres: left, top, right, bottom; a box that is not a
    // number keeps the value it was given.
    void SetMargins(const TRect& Millimetres);
    TRect GetMargins() const;

    TComboBox* PaperBox = nullptr;
    TRadioButton* Portrait = nullptr;
    TRadioButton* Landscape = nullptr;
    TComboBox* SourceBox = nullptr;
    TEdit* MarginEdits[4] = {};
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;

private:
    std::vector<int> FPaperCodes;
    TRect FMargins{};
};

// The dialog service's handlers for TCommonDialogKind::PageSetup and
// ::PrinterSetup, showing the form modally.
bool PageSetupFormHandler(TDialogRequest& Request);
bool PrinterPropertiesFormHandler(TDialogRequest& Request);
// Installs both handlers when a window display is present.
void InstallPrintDialogForms();

}  // namespace kiv
