// The memo editor of ctMemo cells: a multi-line plain-text editor laid over
// the cell.  It shares the text editor's protocol with the grid (placing,
// hiding, parking, the key routing, every change reported to the grid), but
// Enter types a line break and Up, Down, PgUp and PgDn always move the caret
// inside it.
#pragma once

#include <string_view>

#include "editing/CellEditor.h"
#include "grid/GridTypes.h"
#include "platform/controls/Edit.h"

namespace kiv {

class TCustomKivGrid;

// A memo that knows the grid it works for.
class TBaseMemo : public TCustomMemo {
public:
    explicit TBaseMemo(TComponent* AOwner);

    TCustomKivGrid* GetGrid() const { return FGrid; }
    void SetGrid(TCustomKivGrid* Grid) { FGrid = Grid; }

protected:
    TCustomKivGrid* FGrid = nullptr;  // not owned
};

extern template class TCellEditor<TBaseMemo>;

class TInplaceMemo : public TCellEditor<TBaseMemo> {
public:
    explicit TInplaceMemo(TComponent* AOwner) : TCellEditor<TBaseMemo>(AOwner) {}

    // Loads the cell's editor text (GetEditText) as the memo's lines.
    void UpdateContents() override;
    // The caret scrolled into view; the margins came with the setup.
    void BoundsChanged() override;
    // The text, read in place: a long text is not copied for every key.
    std::u16string_view TextView() const { return FText; }
};

}  // namespace kiv
