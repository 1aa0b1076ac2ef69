// Message filters: functions that see every message a loop takes (GetMessage
// and PeekMessage with PM_REMOVE) before it is dispatched.  They observe and
// never swallow: the message goes on as usual.  A filter may add or remove
// filters, itself included, while it runs.  A filter's error is held for the
// loop to report (HoldHandlerError).
#pragma once

#include <functional>

#include "platform/windows/Window.h"

namespace kiv {

using TMessageFilter = std::function<void(const MSG& Msg)>;

// Registers a filter; answers its id for RemoveMessageFilter.
int AddMessageFilter(TMessageFilter Filter);
void RemoveMessageFilter(int Id);
// Runs the registered filters over a message taken from the queue.
void RunMessageFilters(const MSG& Msg);

}  // namespace kiv
