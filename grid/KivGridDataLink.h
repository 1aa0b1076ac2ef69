// TKivGridDataLink: the data link through which a grid hears its data set.
//
// A grid has up to two: the body link (its DataSource, one body row per
// record) and the master link (its MasterDataSource, single cells bound by
// their own field names).  Every notification is handed to the grid; none
// acts while the grid is being destroyed.
#pragma once

#include "platform/data/DB.h"

namespace kiv {

class TCustomKivGrid;

class TKivGridDataLink : public TDataLink {
public:
    explicit TKivGridDataLink(TCustomKivGrid* Grid);

    TCustomKivGrid* GetGrid() const { return FGrid; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void FocusControl(TField*& Field) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void UpdateData() override;

private:
    bool gridGone() const;

    TCustomKivGrid* FGrid;
};

}  // namespace kiv
