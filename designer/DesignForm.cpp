// Construction of the designer form.
#include "designer/KivDesign.h"

namespace kiv {

TfrmDesign::TfrmDesign(TComponent* AOwner) : TForm(AOwner) {
    SetBounds(0, 0, 800, 600);
    FItemLists = std::make_unique<TDesignItemLists>();
    KivGrid1 = new TKivGrid(this);
    KivGrid1->SetParent(this);
    KivGrid1->SetAlign(alClient);
    OnShow = [this](TObject*) {
        if (OnDesignerShow) OnDesignerShow(*this);
    };
}

TfrmDesign::~TfrmDesign() = default;

void TfrmDesign::FormCreate(TObject*) {}

}  // namespace kiv
