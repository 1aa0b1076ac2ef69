// The About box (see KivAbout.h).
#include "designer/KivAbout.h"

#include <memory>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/FormControls.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/core/SysUtils.h"

namespace kiv {

// The version the About box shows.
constexpr const char16_t* kAboutVersion = u"7.2";

TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"frmAbout");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetCaption(u"About Kivlib");
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetSize(8);
    SetClientWidth(298);
    SetClientHeight(134);
    SetPosition(poScreenCenter);
    Image1 = MakeControl<TImage>(this, this, u"Image1", 16, 16, 32, 32);
    lblName = MakeControl<TLabel>(this, this, u"lblName", 64, 18, 200, 14);
    lblName->SetCaption(u"Kivlib");
    lblVersion = MakeControl<TLabel>(this, this, u"lblVersion", 64, 40, 200, 14);
    lblVersion->SetCaption(u"Kivlib V %s");
    Button1 = MakeControl<TButton>(this, this, u"Button1", 112, 96, 75, 25);
    Button1->SetCaption(u"OK");
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    FormCreate(this);
}

void TfrmAbout::FormCreate(TObject*) {
    // With more than one monitor the desktop's centre may fall between two
    // of them, so the box then stays on the screen's centre.
    if (Screen && Screen->GetMonitorCount() == 1) SetPosition(poDesktopCenter);
    lblVersion->SetCaption(Format(lblVersion->GetCaption(), {kAboutVersion}));
}

void ShowAboutBox() {
    auto about = std::make_unique<TfrmAbout>(nullptr);
    about->ShowModal();
}

}  // namespace kiv
