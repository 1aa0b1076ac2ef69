// The record that the dialog service's Open and Save requests point at
// (TDialogRequest::Data): the answer sets FileName.
#pragma once

#include "platform/core/Types.h"

namespace kiv {

struct TFileDialogData {
    WideString FileName;
    WideString Filter;
};

}  // namespace kiv
