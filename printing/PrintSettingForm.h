// TfrmPrintSetting, the package's own print dialog opened by the preview's
// print button: the printer (with its driver's properties dialog), the page
// range (all, the current page, or a list), odd or even pages, copies and
// collation.  It only collects the choices and switches the application's
// current printer; the caller reads the controls after OK.
//
// The printer chosen when the dialog opened comes back when it closes
// without OK.  OK with a page list that is not one (ParsePageRange refuses
// it) shows why and keeps the dialog open.
#pragma once

#include <memory>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/UpDown.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TfrmPrintSetting : public TForm {
public:
    explicit TfrmPrintSetting(TComponent* AOwner);
    ~TfrmPrintSetting() override;

    // Selects printer Index with that printer's own defaults (no device
    // mode carried over from the printer before).
    void SetPrinter(int Index);
    // The printer driver's properties dialog on the current printer; a
    // result below 1 changes nothing.
    void PropertiesDlg();
    int GetOriginalPrinter() const { return FOriginalIndex; }

    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label4 = nullptr;
    TComboBox* CB1 = nullptr;
    TButton* PropButton = nullptr;
    TImage* Image1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TRadioButton* RB1 = nullptr;
    TRadioButton* RB2 = nullptr;
    TRadioButton* RB3 = nullptr;
    TEdit* E2 = nullptr;
    TLabel* Label2 = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* E1 = nullptr;
    TUpDown* UpDown1 = nullptr;
    TCheckBox* CollateCB = nullptr;
    TLabel* Label3 = nullptr;
    TPaintBox* PB1 = nullptr;
    TImage* CollateImg = nullptr;
    TImage* NonCollateImg = nullptr;
    TLabel* Label5 = nullptr;
    TComboBox* CB2 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

private:
    void createControls();
    void paintCollation();
    void drawPrinterItem(int Index, const TRect& Rect, unsigned State);
    // OK with a page list ParsePageRange refuses: the reason, and no close.
    bool pageListAccepted();

    int FOriginalIndex = -1;
    bool FCreating = true;
};

}  // namespace kiv
