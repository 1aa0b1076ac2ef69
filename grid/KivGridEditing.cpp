// TCustomKivGrid: opening, feeding and closing the in-place editor on the
// focus cell.
//
//   ---- Opening ----   Edit (F2, Enter with mdNone), ShowEditorChar (typing)
//   ---- Closing ----   restoreEditorText (Esc)
#include "grid/KivGrid.h"

namespace kiv {

// ---- Opening ----

void TCustomKivGrid::Edit() { ShowEditor(); }

void TCustomKivGrid::ShowEditorChar(WideChar) { ShowEditor(); }

// ---- Closing ----

void TCustomKivGrid::restoreEditorText() {}

}  // namespace kiv
