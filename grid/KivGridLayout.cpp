// Column layout files, find in the focus column and deleting cell contents.
//
//   ---- Column layout ----   SaveLayout, LoadLayout in an INI file or the registry
//   ---- Find ----            the grid's find dialog and DoFind
//   ---- Deleting ----        DeleteSelection
#include <algorithm>
#include <memory>
#include <utility>

#include "grid/KivFindDialog.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFiles.h"
#include "platform/core/Registry.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"

namespace kiv {

namespace {

std::unique_ptr<TCustomIniFile> openLayoutStore(const WideString& FileName, TLocation Location) {
    if (Location == slRegistry) return std::make_unique<TRegistryIniFile>(FileName);
    return std::make_unique<TIniFile>(FileName);
}

WideString layoutKey(int Col) { return u"Col" + IntToStr(Col); }

// Closes an update batch however the block it guards is left.
class UpdateBatch {
public:
    explicit UpdateBatch(TCustomKivGrid& Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
    ~UpdateBatch() { FGrid.EndUpdate(); }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    TCustomKivGrid& FGrid;
};

}  // namespace

// ---- Column layout ----

void TCustomKivGrid::SaveLayout(const WideString& FileName, const WideString& Section, TLocation Location) {
    const std::unique_ptr<TCustomIniFile> store = openLayoutStore(FileName, Location);
    store->EraseSection(Section);
    for (int c = 0; c < FCols; ++c) store->WriteInteger(Section, layoutKey(c), GetColWidth(c));
    store->UpdateFile();
}

void TCustomKivGrid::LoadLayout(const WideString& FileName, const WideString& Section, TLocation Location) {
    HideEditor();
    const std::unique_ptr<TCustomIniFile> store = openLayoutStore(FileName, Location);
    UpdateBatch batch(*this);
    for (int c = 0; c < FCols; ++c) {
        const int current = GetColWidth(c);
        int width = current;
        try {
            width = store->ReadInteger(Section, layoutKey(c), current);
        } catch (const ERegistryException&) {
            // A registry value of the wrong type or with a malformed number:
            // the column keeps its width like one with no value.
        }
        // Only a width this grid could have saved is taken; anything else
        // (negative, absurdly wide) would hide the column or overflow the
        // running edges.
        if (width < 0 || width > MaxLayoutColWidth) width = current;
        SetColWidth(c, width);
    }
}

// ---- Find ----

TKivFindDialog* TCustomKivGrid::GetFindDialog() {
    if (!FFindDialog) {
        // Owned as a component of the grid, freed with it.
        FFindDialog = new TKivFindDialog(this);
        FFindDialog->OnFind = [this](TObject* Sender) { DoFind(Sender); };
    }
    return FFindDialog;
}

void TCustomKivGrid::ShowFindDialog() {
    // The dialog takes the keyboard from the grid: the focus cell is painted
    // as unfocused then, even when a key of the grid (Ctrl+F) opened it,
    // whose handling otherwise keeps the focus cell as it is.
    const bool moving = std::exchange(FFocusMoving, false);
    try {
        GetFindDialog()->Execute();
    } catch (...) {
        FFocusMoving = moving;
        throw;
    }
    FFocusMoving = moving;
}

void TCustomKivGrid::DoFind(TObject*) {
    if (ErrorRowCol(FRealRow, FRealCol)) return;
    const TKivFindDialog* dialog = GetFindDialog();
    const TFindOptions options = dialog->GetOptions();
    const bool matchCase = options.Contains(frMatchCase);
    const bool wholeWord = options.Contains(frWholeWord);
    const WideString wanted = matchCase ? dialog->GetFindText() : AnsiLowerCase(dialog->GetFindText());
    const int col = FRealCol;
    const int step = options.Contains(frDown) ? 1 : -1;
    for (int row = FRealRow + step; row >= 0 && row < FRows; row += step) {
        // The shown text, after OnGetText.
        WideString text = CellDisplayText(row, col);
        if (!matchCase) text = AnsiLowerCase(text);
        if (wholeWord ? text == wanted : text.find(wanted) != WideString::npos) {
            SetRow(row);
            ShowCell(FRealRow, col);
            return;
        }
    }
}

// ---- Deleting ----

void TCustomKivGrid::DeleteSelection() {
    if (!FOptions.Contains(kgoEditing)) return;
    int top, left, bottom, right;
    if (FSelTop != -1 && FSelLeft != -1 && FSelBottom != -1 && FSelRight != -1) {
        top = FSelTop;
        left = FSelLeft;
        bottom = FSelBottom;
        right = FSelRight;
    } else {
        if (FEditorMode || ErrorRowCol(FRealRow, FRealCol) || !focusCellShown()) return;
        const TCellInfo* cell = PeekCell(FRealRow, FRealCol);
        if (!cell) return;
        top = bottom = FRealRow;
        left = right = FRealCol;
        if (!cell->GetNeedDraw() && cell->GetMergeRow() >= 0) {
            top = bottom = cell->GetMergeRow();
            left = right = cell->GetMergeCol();
        }
    }
    UpdateBatch batch(*this);
    for (int row = std::max(top, 0); row <= bottom && row < FRows; ++row) {
        // Rows a filter or a closed group hides are not cleared unseen.
        if (!FRowInfos[static_cast<std::size_t>(row)].Visible) continue;
        for (int col = left; col <= right; ++col) {
            TCellInfo* cell = PeekCell(row, col);
            // SetText raises OnChange for the cell itself (once).  Group
            // headers and footers and the keys of grouped columns stay.
            if (cell && !cell->GetReadOnly() && !CellIsReadOnly(row, col)) cell->SetText(WideString());
        }
    }
}

}  // namespace kiv
