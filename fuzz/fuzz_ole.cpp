// Fuzz target: loads an OLE object payload (the 12-byte object-stream header
// and a storage image) from arbitrary bytes into a container.  A payload
// that loads is saved again: the save must give back exactly the bytes the
// load consumed.  Refusals must be clean exceptions of the package, and a
// refused payload must leave the container as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "content/OleContainer.h"
#include "platform/windows/Forms.h"

namespace {

kiv::TCustomOleContainer& container() {
    static kiv::TForm* form = [] {
        auto* f = new kiv::TForm(nullptr);
        auto* ole = new kiv::TCustomOleContainer(f);
        ole->SetParent(f);
        return f;
    }();
    return *static_cast<kiv::TCustomOleContainer*>(form->GetControls(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::TCustomOleContainer& ole = container();
    const std::vector<kiv::Byte> before = ole.GetStorageImage();
    kiv::TMemoryStream input;
    input.WriteBuffer(data, static_cast<kiv::Int64>(size));
    input.SetPosition(0);
    try {
        ole.LoadFromStream(&input);
    } catch (const kiv::Exception&) {
        if (ole.GetStorageImage() != before) __builtin_trap();
        return 0;
    }
    const kiv::Int64 consumed = input.GetPosition();
    kiv::TMemoryStream again;
    ole.SaveToStream(&again);
    if (again.GetSize() != consumed || std::memcmp(again.Memory(), data, static_cast<size_t>(consumed)) != 0)
        __builtin_trap();
    ole.DestroyObject();
    return 0;
}
