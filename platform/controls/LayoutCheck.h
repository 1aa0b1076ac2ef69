// The layout check of forms: renders a form (or any window control) to a
// PNG file and lists the visible controls that stick out of their parent's
// client area or overlap a visible sibling, and the check boxes and radio
// buttons too narrow for their caption.  Every form test of the package
// calls it:
//     EXPECT_EQ(CheckLayout(form, "out/test-forms/custom-filter.png"), "");
// Children of a scroll box may lie outside it (they scroll), and the pages
// of a page control share its page area, so neither counts.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/Controls.h"

namespace kiv {

struct TLayoutProblem {
    enum TKind { lpOutside, lpOverlap, lpCaptionCut } Kind;
    TControl* Control;
    // The parent (lpOutside), the sibling (lpOverlap) or nullptr (lpCaptionCut).
    TControl* Other;
    std::string Text;  // "Label1 sticks out of GroupBox1 (...)" and the like
};

// The problems of Root's subtree, parents before children.
std::vector<TLayoutProblem> FindLayoutProblems(TWinControl* Root);

// Writes Root as it looks to PngPath (folders made as needed; an empty path
// writes nothing) and answers the problems, one line each ("" when none).
std::string CheckLayout(TWinControl* Root, const std::string& PngPath);

}  // namespace kiv
