// The application's drawing of pick list items as the grid's pick list and
// the list editor's drop-down tests both see it: a handler that fills each
// item with a colour of its own, and the check of the rows a dropped list
// then shows.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editing/InplaceEditorList.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Paint.h"

namespace kiv::test {

// An OnDrawComboItem handler: item i filled with Colours[i]; Drawn collects
// "i of row,col" (the cell the list serves) for every item drawn.
inline TDrawItemEvent FillItems(const std::vector<TColor>& Colours, std::set<std::string>& Drawn) {
    return [&Colours, &Drawn](TWinControl* Control, int Index, const TRect& R, TOwnerDrawState) {
        auto* list = dynamic_cast<TPopupEditListbox*>(Control);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(Index >= 0 && Index < static_cast<int>(Colours.size()));
        Drawn.insert(std::to_string(Index) + " of " + std::to_string(list->GetRow()) + "," +
                     std::to_string(list->GetCol()));
        list->GetCanvas()->GetBrush()->SetColor(Colours[static_cast<std::size_t>(Index)]);
        list->GetCanvas()->FillRect(R);
    };
}

// A dropped list's rows stack from its top with the given heights, each
// showing its colour (empty Colours: the list's own back colour), and the
// list shows them all whole, no taller than they are plus its 4 pixels.
inline void ExpectRows(TPopupEditListbox* List, const std::vector<int>& Heights,
                       const std::vector<TColor>& Colours) {
    int top = 0;
    for (std::size_t i = 0; i < Heights.size(); ++i) {
        const TRect r = List->ItemRect(static_cast<int>(i));
        EXPECT_EQ(r.Top, top) << i;
        EXPECT_EQ(r.Height(), Heights[i]) << i;
        top = r.Bottom;
        // Window coordinates: the one-pixel border comes first; the right end
        // of a row stays clear of its text.
        const TColor expected = Colours.empty() ? List->GetColor() : Colours[i];
        EXPECT_EQ(RenderedPixel(List->GetHandle(), r.Right - 2, r.Top + 1 + r.Height() / 2),
                  ColorToPixel(expected))
            << i;
    }
    EXPECT_GE(List->GetClientHeight(), top) << "every row shows whole";
    EXPECT_LE(List->GetHeight(), top + 4);
}

}  // namespace kiv::test
