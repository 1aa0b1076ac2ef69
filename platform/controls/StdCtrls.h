// The standard controls in one include: the edit and the memo (Edit.h) and
// the list box (ListBox.h).  The dialog controls follow in their own headers.
#pragma once

#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
