// The design host of a grid file (see DesignHost.h).
#include "designer/DesignHost.h"

#include <memory>

#include "designer/KivDesignReg.h"
#include "grid/KivGrid.h"
#include "platform/core/Files.h"
#include "platform/design/DesignIntf.h"
#include "platform/windows/Forms.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// The host's side of IDesigner: remembers that the grid changed.
class THostDesigner : public IDesigner {
public:
    void Modified() override { FModified = true; }
    bool GetModified() const { return FModified; }

private:
    bool FModified = false;
};

}  // namespace

bool DesignGridFile(const WideString& FileName) {
    auto host = std::make_unique<TForm>(nullptr);
    auto* grid = new TKivGrid(host.get());  // owned by the host form
    grid->SetName(u"KivGrid1");
    grid->SetParent(host.get());
    grid->HandleNeeded();
    // Linked before the file loads: the grid reads its "PrnD" record into
    // the component, hands it to the designer and writes it back.
    auto* print = new TKivPrint(host.get());
    print->SetName(u"KivPrint1");
    print->SetKivGrid(grid);
    if (FileExists(FileName)) grid->LoadFromFile(FileName);
    THostDesigner designer;
    GetComponentEditor(grid, &designer)->ExecuteVerb(0);
    if (!designer.GetModified()) return false;
    grid->SaveToFile(FileName, true);
    return true;
}

}  // namespace kiv
