// The record that the dialog service's Open and Save requests point at
// (TDialogRequest::Data) lives with the other request records.
#pragma once

#include "platform/windows/Dialogs.h"
