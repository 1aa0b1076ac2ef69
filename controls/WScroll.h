// TWScroll, the scroll-bar skin of the grid and its editors.  For now it
// only keeps the windows it was asked to skin (InitWnd), in order, so that
// the grid's calls can be seen; the skinned drawing of the bars comes with
// the shared controls.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

// How a skinned window is driven.
enum TWndType { wtNormal, wtListView, wtGrid, wtScollBox };

class TWScroll : public TComponent {
public:
    explicit TWScroll(TComponent* AOwner) : TComponent(AOwner) {}

    // Skins a window: recorded once; nothing when it already has a record.
    void InitWnd(HWND Wnd, TWndType Type) {
        for (const auto& record : FWindows)
            if (record.first == Wnd) return;
        FWindows.emplace_back(Wnd, Type);
    }
    // The windows taken over so far, in the order of the calls.
    const std::vector<std::pair<HWND, TWndType>>& GetWindows() const { return FWindows; }

private:
    std::vector<std::pair<HWND, TWndType>> FWindows;
};

}  // namespace kiv
