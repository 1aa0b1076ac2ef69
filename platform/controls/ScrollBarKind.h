// Which way a scroll bar runs: shared by the scroll box's bars, the scroll-bar
// control and whoever names one of a window's two standard bars.
#pragma once

namespace kiv {

enum TScrollBarKind { sbHorizontal, sbVertical };

}  // namespace kiv
