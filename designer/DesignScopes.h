// Scopes the designer's handlers open and close on every way out: one update
// batch of the design grid, one raised flag.
#pragma once

#include "grid/KivGrid.h"

namespace kiv {

// One update batch of Grid (one repaint at its end).
class TDesignBatch {
public:
    explicit TDesignBatch(TCustomKivGrid* Grid) : FGrid(Grid) { FGrid->BeginUpdate(); }
    ~TDesignBatch() { FGrid->EndUpdate(); }
    TDesignBatch(const TDesignBatch&) = delete;
    TDesignBatch& operator=(const TDesignBatch&) = delete;

private:
    TCustomKivGrid* FGrid;
};

// Raises Flag and puts back what it was.
class TDesignFlag {
public:
    explicit TDesignFlag(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
    ~TDesignFlag() { FFlag = FOld; }
    TDesignFlag(const TDesignFlag&) = delete;
    TDesignFlag& operator=(const TDesignFlag&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

}  // namespace kiv
