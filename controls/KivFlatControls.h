// The flat edit and combo boxes of tool bars: a thin frame at rest, a sunken
// frame when hovered, focused or dropped down.
//
// For now they are the platform's edit and combo box under their own names;
// the flat frames and the font list come with the shared controls.
#pragma once

#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"

namespace kiv {

class TKivFlatEdit : public TCustomEdit {
public:
    explicit TKivFlatEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TKivFlatCustomComboBox : public TCustomComboBox {
public:
    explicit TKivFlatCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

class TKivFlatComboBox : public TKivFlatCustomComboBox {
public:
    explicit TKivFlatComboBox(TComponent* AOwner) : TKivFlatCustomComboBox(AOwner) {}
};

}  // namespace kiv
