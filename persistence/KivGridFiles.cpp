// Grid files: a compressed grid stream ("Encrypt" trailer) in a file of its
// own, conventionally ".kld".  Saving goes through the one replace-by-rename
// routine; loading reads the file and hands it to LoadFromStream.
#include "grid/KivGrid.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"

namespace kiv {

void TCustomKivGrid::SaveToFile(const WideString& FileName, bool WithBody) {
    TMemoryStream data;
    SaveToStream(&data, true, WithBody);
    WriteFileAtomically(FileName, data.Memory(), data.Bytes().size());
}

void TCustomKivGrid::LoadFromFile(const WideString& FileName) {
    if (!FileExists(FileName)) return;
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(&file);
}

}  // namespace kiv
