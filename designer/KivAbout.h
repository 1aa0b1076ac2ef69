// TfrmAbout, the About box of the package: shown by the designer's Help
// menu, the grid editor's second verb and the About property's ellipsis.
#pragma once

#include "platform/windows/Forms.h"

namespace kiv {

class TImage;
class TLabel;
class TButton;

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* AOwner);
    TImage* Image1 = nullptr;
    TLabel* lblVersion = nullptr;  // "Kivlib V %s" until FormCreate fills in the version
    TLabel* lblName = nullptr;
    TButton* Button1 = nullptr;  // OK, default, closes with mrOk
    void FormCreate(TObject* Sender);
};

// Shows the About box modally and frees it.
void ShowAboutBox();

}  // namespace kiv
