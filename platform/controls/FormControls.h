// Building a form in code: a control made, named and placed in one call.
#pragma once

#include "platform/windows/Controls.h"

namespace kiv {

// A new T owned by Owner, named Name (FindComponent finds it), child of
// Parent at (X, Y) with the size W x H.
template <class T>
T* MakeControl(TComponent* Owner, TWinControl* Parent, const char16_t* Name, int X, int Y, int W, int H) {
    auto* c = new T(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    return c;
}

}  // namespace kiv
