// The form layout check: walking the control tree for controls outside
// their parent and overlapping siblings, and the picture of the form.
#include "platform/controls/LayoutCheck.h"

#include <cstdio>
#include <filesystem>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ScrollBox.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Canvas.h"

namespace kiv {

namespace {

std::string nameOf(const TControl* c) {
    // An unnamed control is named by its class and its index in the parent, as "TLabel#3".
    if (!c->GetName().empty()) return Utf16ToUtf8(c->GetName());
    std::string name = Utf16ToUtf8(c->ClassName());
    if (const TWinControl* p = c->GetParent()) {
        for (int i = 0; i < p->GetControlCount(); ++i) {
            if (p->GetControls(i) == c) return name + "#" + std::to_string(i);
        }
    }
    return name;
}

std::string rectText(const TRect& r) {
    char text[80];
    // Gives text such as "(10, 20, 65 x 17)": left, top, width by height.
    std::snprintf(text, sizeof text, "(%d, %d, %d x %d)", r.Left, r.Top, r.Width(), r.Height());
    return text;
}

void check(TWinControl* parent, std::vector<TLayoutProblem>& out) {
    const TRect client = parent->GetClientRect();
    // A scroll box's children may lie outside its client area, since they scroll.
    const bool scrolls = dynamic_cast<TScrollBox*>(parent) != nullptr;
    std::vector<TControl*> shown;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControls(i);
        // Hidden or empty controls are skipped entirely: not checked, not compared for overlap and
        // not descended into.
        if (!c->GetVisible() || c->GetWidth() <= 0 || c->GetHeight() <= 0) continue;
        shown.push_back(c);
        const TRect b = c->GetBoundsRect();
        // The caption beyond the control's edge is cut off (or runs under
        // the next control).
        if (auto* button = dynamic_cast<TButtonControl*>(c); button && button->GetFaceWidth() > b.Width()) {
            out.push_back({TLayoutProblem::lpCaptionCut, c, nullptr,
                           nameOf(c) + " " + rectText(b) + " needs " +
                               std::to_string(button->GetFaceWidth()) + " pixels for its caption"});
        }
        // The bounds are in the parent's client coordinates, so they are compared with its client
        // rectangle directly.
        if (!scrolls && (b.Left < client.Left || b.Top < client.Top || b.Right > client.Right ||
                         b.Bottom > client.Bottom)) {
            out.push_back({TLayoutProblem::lpOutside, c, parent,
                           nameOf(c) + " " + rectText(b) + " sticks out of " + nameOf(parent) + " (client " +
                               std::to_string(client.Width()) + " x " + std::to_string(client.Height()) +
                               ")"});
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const TRect a = shown[i]->GetBoundsRect();
        // j starts past i, so each pair is reported once, the earlier control first.
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const TRect b = shown[j]->GetBoundsRect();
            // The comparisons are strict, so rectangles that only touch do not overlap: a at Left
            // 0 and width 10 against b at Left 10 fails on 10 < 10.
            if (a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom) {
                out.push_back({TLayoutProblem::lpOverlap, shown[i], shown[j],
                               nameOf(shown[i]) + " " + rectText(a) + " overlaps " + nameOf(shown[j]) + " " +
                                   rectText(b)});
            }
        }
    }
    // Children are checked after all of the parent's own problems are listed, which gives parents
    // before children.
    for (TControl* c : shown) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) check(w, out);
    }
}

}  // namespace

std::vector<TLayoutProblem> FindLayoutProblems(TWinControl* Root) {
    std::vector<TLayoutProblem> out;
    if (Root) check(Root, out);
    return out;
}

std::string CheckLayout(TWinControl* Root, const std::string& PngPath) {
    // A null root answers a non-empty text, unlike a root with no problems.
    if (!Root) return "no control";
    if (!PngPath.empty() && Root->GetWidth() > 0 && Root->GetHeight() > 0) {
        const std::filesystem::path path(PngPath);
        if (path.has_parent_path()) {
            std::error_code ec;
            // The error code keeps a failure to make the folders from throwing.
            std::filesystem::create_directories(path.parent_path(), ec);
        }
        // The root is painted over a white canvas of its own size.
        TImageCanvas canvas(Root->GetWidth(), Root->GetHeight(), clWhite);
        Root->PaintTo(&canvas, 0, 0);
        canvas.SaveToPng(PngPath);
    }
    std::string text;
    for (const TLayoutProblem& p : FindLayoutProblems(Root)) text += p.Text + "\n";
    return text;
}

}  // namespace kiv
