#include "model/CellData.h"

#include <utility>

namespace kiv {

void TCellData::SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter) {
    if (FCellDataAdapter) FCellDataAdapter->Detach();
    FCellDataAdapter = std::move(Adapter);
    if (FCellDataAdapter) FCellDataAdapter->Attach(this);
}

}  // namespace kiv
