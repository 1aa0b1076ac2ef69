// The design host of a grid file (see DesignHost.h).
#include "designer/DesignHost.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "designer/KivDesignReg.h"
#include "grid/KivGrid.h"
#include "model/Messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/design/DesignIntf.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// The host's side of IDesigner: remembers that the grid changed.
class THostDesigner : public IDesigner {
public:
    void Modified() override { FModified = true; }
    bool GetModified() const { return FModified; }
    void Reset() { FModified = false; }

private:
    bool FModified = false;
};

}  // namespace

bool DesignGridFile(const WideString& FileName) {
    // A directory would pass for a missing file and only fail at the save,
    // after the work is done: it is refused before anything opens.
    if (DirectoryExists(FileName))
        throw EFOpenError(u"Cannot open file \"" + FileName + u"\". " + Utf8ToUtf16(std::strerror(EISDIR)));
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
    const std::unique_ptr<TComponentEditor> editor = GetComponentEditor(grid, &designer);
    for (;;) {
        designer.Reset();
        editor->ExecuteVerb(0);
        if (!designer.GetModified()) return false;
        try {
            grid->SaveToFile(FileName, true);
            return true;
        } catch (const Exception& e) {
            // The host grid still holds the work (a failed save leaves the
            // file as it was, and the grid untouched): the person reads why,
            // and the designer opens again on it, to be saved again or
            // elsewhere.
            MessageBox(nullptr, e.Message(), LoadResString(SErrorCaption), MB_ICONSTOP);
        }
    }
}

}  // namespace kiv
