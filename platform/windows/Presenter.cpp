// The installed presenter, if any (see Presenter.h).
#include "platform/windows/Presenter.h"

#include <atomic>

namespace kiv {

namespace {

// Read by PostMessage on other threads; written only on the GUI thread.
std::atomic<TPresenter*> gPresenter{nullptr};

// Owns the presenter; at exit it is unhooked before it goes, so windows
// destroyed later in the shutdown never reach a dead presenter.
struct PresenterHolder {
    std::unique_ptr<TPresenter> Presenter;
    ~PresenterHolder() {
        gPresenter.store(nullptr);
        Presenter.reset();
    }
};

PresenterHolder& holder() {
    static PresenterHolder h;
    return h;
}

}  // namespace

void InstallPresenter(std::unique_ptr<TPresenter> presenter) {
    // The screen is the fixed one again until the new presenter gives its display's.
    WindowSystem::SetScreen(TRect{}, TRect{});
    auto& h = holder();
    gPresenter.store(nullptr);
    h.Presenter = std::move(presenter);  // the previous one goes here
    gPresenter.store(h.Presenter.get());
}

TPresenter* GetPresenter() { return gPresenter.load(std::memory_order_acquire); }

}  // namespace kiv
