// The hook through which a presenter shows the top-level windows on a real
// display.  The window system stays headless: every window keeps painting
// into its backing image; a presenter, when one is installed, mirrors each
// visible top-level window (RenderWindow's composition) and turns the
// display's events into input (SystemInput) and messages.  Without a
// presenter nothing here is called and the loop behaves exactly as before.
#pragma once

#include <memory>

#include "platform/windows/Window.h"

namespace kiv {

class TPresenter {
public:
    virtual ~TPresenter() = default;

    // A top-level window was shown, hidden, moved, resized, re-parented or
    // given a new caption; also called for a window that stopped being a
    // top-level one (SetParent).  GUI thread.
    virtual void WindowChanged(HWND hwnd) = 0;
    // A top-level window is being destroyed (its handle is still valid).
    virtual void WindowDestroyed(HWND hwnd) = 0;
    // A message was dispatched, or the loop ran calls other threads handed
    // the GUI thread (Synchronize; `msg` is then empty): what windows show
    // may have changed.
    virtual void MessageDispatched(const MSG& msg) = 0;
    // Turns the display events that are already there into input and
    // messages; never blocks.  Called by PeekMessage before it looks at input.
    virtual void Poll() = 0;
    // The queue is empty (PeekMessage without a filter found nothing): shows
    // what changed since the last time.
    virtual void Present() = 0;
    // Waits until a display event comes, Wake is called, or `timeoutMs`
    // passes (-1: no limit).  Called by WaitMessage on the real clock.
    virtual void Wait(Int64 timeoutMs) = 0;
    // Ends a Wait early; called from other threads (PostMessage).
    virtual void Wake() = 0;
};

// Installs the presenter (nullptr removes it), destroying the one installed
// before; the screen goes back to the fixed one (a presenter then sets its
// display's, WindowSystem::SetScreen).  Install and remove it on the GUI
// thread, while no other thread posts.
void InstallPresenter(std::unique_ptr<TPresenter> presenter);
// The installed presenter, nullptr when the windows are headless.
TPresenter* GetPresenter();

}  // namespace kiv
