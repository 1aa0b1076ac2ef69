// The standard controls in one include: the edit and the memo (Edit.h), the
// list box (ListBox.h) and the combo box (ComboBox.h).  The dialog controls follow in their own headers.
#pragma once

#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
