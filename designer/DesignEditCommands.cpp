// Edit, View and Insert commands of the designer form, and the design grid's
// context menu.
//
// Every command acts on the design grid KivGrid1.  Those that change the
// grid's size end with gridSizeRefresh (the Grid page's "Cols" and "Rows"
// rows); those that change cells refresh the Cell and Column pages through
// KivGrid1AfterSelectCell.  Work on many rows, columns or cells runs inside
// one BeginUpdate/EndUpdate batch so the grid recalculates and repaints once.
//
//   Clipboard         btnCopyClick, menCutClick, btnPasteClick
//   Merge             btnMergeClick, menUnMergeClick
//   Rows and columns  insert / append one or many, delete the selection
//   Borders           all borders, outer border, no border
//   Format dialogs    menCellStyleClick, menColumnStyleClick
//   Objects           pictures, OLE objects
//   View              page lines (CMPageLine), the inspector window
//   Context menu      InitPopupMenu, a copy of the Edit menu
#include <algorithm>
#include <functional>
#include <memory>

#include "controls/EntityStyleForm.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivSmallDialogs.h"
#include "designer/DesignScopes.h"
#include "designer/KivDesign.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"

namespace kiv {

// ---- Shared steps ----

void TfrmDesign::gridSizeRefresh() {
    TInspector* page = FInspectorForm->GridInspector;
    writingPages([&] {
        page->SetPropValueByName(u"Cols", Variant(KivGrid1->GetCols()));
        page->SetPropValueByName(u"Rows", Variant(KivGrid1->GetRows()));
        page->ItemsChanged();
    });
}

void TfrmDesign::cellRefresh() {
    KivGrid1AfterSelectCell(KivGrid1, KivGrid1->GetRealRow(), KivGrid1->GetRealCol());
}

void TfrmDesign::changeStrips(const std::function<void()>& Change) {
    {
        // Each new cell takes its neighbour's format and tells of it; the
        // pages would be written again for every one of them.
        TDesignFlag quiet(FCellModifying);
        Change();
    }
    gridSizeRefresh();
    cellRefresh();
}

bool TfrmDesign::askInsertCount(int CaptionId, int LabelId, int& Count) {
    auto dialog = std::make_unique<TdlgInsertCount>(this);
    dialog->SetCaption(LoadResString(CaptionId));
    dialog->Label1->SetCaption(LoadResString(LabelId));
    if (dialog->ShowModal() != mrOk) return false;
    Count = StrToIntDef(Trim(dialog->edtCount->GetText()), 1);
    return true;
}

// ---- Clipboard ----

void TfrmDesign::btnCopyClick(TObject*) { KivGrid1->CopyToClipBoard(); }

void TfrmDesign::menCutClick(TObject*) { KivGrid1->CutToClipBoard(); }

void TfrmDesign::btnPasteClick(TObject*) {
    KivGrid1->PasteFromClipBoard(false);
    cellRefresh();
    SetModifiedTrue();
}

// ---- Merge ----

void TfrmDesign::btnMergeClick(TObject*) {
    if (KivGrid1->GetSelectionArea().FirstRow == -1) return;
    KivGrid1->MergeSelection();
    SetModifiedTrue();
}

void TfrmDesign::menUnMergeClick(TObject*) {
    if (!focusOnCell()) return;
    TCellInfo* cell = KivGrid1->PeekCell(KivGrid1->GetRealRow(), KivGrid1->GetRealCol());
    if (!cell) return;
    if (cell->GetRows() > 1) {
        cell->SetRows(1);
        SetModifiedTrue();
    }
    if (cell->GetCols() > 1) {
        cell->SetCols(1);
        SetModifiedTrue();
    }
}

// ---- Rows and columns ----

void TfrmDesign::btnInsertRowClick(TObject*) {
    if (KivGrid1->GetRealRow() < 0) return;
    changeStrips([this] { KivGrid1->InsertRow(KivGrid1->GetRealRow(), 1, true); });
    SetModifiedTrue();
}

void TfrmDesign::menInsertRowsClick(TObject*) {
    int count = 1;
    if (!askInsertCount(SInsertCountDlgCaption1, SInsertCountDlgLabelCaption1, count)) return;
    if (KivGrid1->GetRealRow() < 0) return;
    changeStrips([&] { KivGrid1->InsertRow(KivGrid1->GetRealRow(), count, true); });
    SetModifiedTrue();
}

void TfrmDesign::btnAppendRowClick(TObject*) {
    changeStrips([this] { KivGrid1->AppendRow(1, true); });
    FModified = true;
}

// Appending many marks the design as appending one does: the new rows exist
// whether or not a cell has the focus, and must not be lost on closing.
void TfrmDesign::menAddRowsClick(TObject*) {
    int count = 1;
    if (!askInsertCount(SInsertCountDlgCaption2, SInsertCountDlgLabelCaption1, count)) return;
    changeStrips([&] { KivGrid1->AppendRow(count, true); });
    FModified = true;
}

void TfrmDesign::btnInsertColClick(TObject*) {
    if (KivGrid1->GetRealCol() < 0) return;
    changeStrips([this] { KivGrid1->InsertCol(KivGrid1->GetRealCol(), 1); });
    SetModifiedTrue();
}

void TfrmDesign::menInsertColsClick(TObject*) {
    int count = 1;
    if (!askInsertCount(SInsertCountDlgCaption3, SInsertCountDlgLabelCaption2, count)) return;
    if (KivGrid1->GetRealCol() < 0) return;
    changeStrips([&] { KivGrid1->InsertCol(KivGrid1->GetRealCol(), count); });
    SetModifiedTrue();
}

void TfrmDesign::btnAppendColClick(TObject*) {
    changeStrips([this] { KivGrid1->AppendCol(1, true); });
    FModified = true;
}

void TfrmDesign::menAddColsClick(TObject*) {
    int count = 1;
    if (!askInsertCount(SInsertCountDlgCaption4, SInsertCountDlgLabelCaption2, count)) return;
    changeStrips([&] { KivGrid1->AppendCol(count, true); });
    FModified = true;
}

// A grouped grid refuses every deletion with a message of its own; one
// refused call shows it once instead of once per row or column.
void TfrmDesign::deleteStrips(bool Columns) {
    const TGridRegion area = KivGrid1->GetSelectionArea();
    const int before = Columns ? KivGrid1->GetCols() : KivGrid1->GetRows();
    const auto deleteOne = [&](int Index) {
        if (Columns)
            KivGrid1->DeleteCol(Index);
        else
            KivGrid1->DeleteRow(Index);
    };
    if (area.FirstRow != -1) {
        const int first = Columns ? area.FirstCol : area.FirstRow;
        const int last = Columns ? area.LastCol : area.LastRow;
        const int count = KivGrid1->GetGrouped() ? std::min(1, last - first + 1) : last - first + 1;
        {
            TDesignBatch batch(KivGrid1);
            for (int i = 0; i < count; ++i) deleteOne(first);
        }
    } else if (focusOnCell()) {
        deleteOne(Columns ? KivGrid1->GetRealCol() : KivGrid1->GetRealRow());
    }
    gridSizeRefresh();
    // Deleting the focus row or column can leave no focus behind; the
    // design has changed all the same.
    if ((Columns ? KivGrid1->GetCols() : KivGrid1->GetRows()) != before)
        FModified = true;
    else
        SetModifiedTrue();
}

void TfrmDesign::btnDelRowClick(TObject*) { deleteStrips(false); }

void TfrmDesign::btnDelColClick(TObject*) { deleteStrips(true); }

// ---- Borders ----

namespace {

void setAllEight(TCellInfo* Cell, bool Value) {
    Cell->SetLeftFrame(Value);
    Cell->SetTopFrame(Value);
    Cell->SetRightFrame(Value);
    Cell->SetBottomFrame(Value);
    Cell->SetLeftLine(Value);
    Cell->SetTopLine(Value);
    Cell->SetRightLine(Value);
    Cell->SetBottomLine(Value);
}

void clearFrames(TCellInfo* Cell) {
    Cell->SetLeftFrame(false);
    Cell->SetTopFrame(false);
    Cell->SetRightFrame(false);
    Cell->SetBottomFrame(false);
}

}  // namespace

void TfrmDesign::btnAllFrameClick(TObject*) {
    if (!focusOnCell()) return;
    const TGridRegion area = KivGrid1->GetSelectionArea();
    if (area.FirstRow == -1) {
        setAllEight(KivGrid1->GetSelCell(), true);
        cellRefresh();
        SetModifiedTrue();
        return;
    }
    {
        TDesignBatch batch(KivGrid1);
        setAllEight(KivGrid1->GetSelCell(), true);
        cellRefresh();
        SetModifiedTrue();
        for (int r = area.FirstRow; r <= area.LastRow; ++r)
            for (int c = area.FirstCol; c <= area.LastCol; ++c) setAllEight(KivGrid1->Cells(r, c), true);
        SetModifiedTrue();
    }
}

void TfrmDesign::btnFrameClick(TObject*) {
    if (!focusOnCell()) return;
    const TGridRegion area = KivGrid1->GetSelectionArea();
    if (area.FirstRow == -1) {
        setAllEight(KivGrid1->GetSelCell(), true);
        cellRefresh();
        SetModifiedTrue();
        return;
    }
    SetModifiedTrue();
    // Only the area's outer sides: the cells along its edges, inner sides
    // untouched.
    {
        TDesignBatch batch(KivGrid1);
        for (int r = area.FirstRow; r <= area.LastRow; ++r) {
            for (int c = area.FirstCol; c <= area.LastCol; ++c) {
                const bool left = c == area.FirstCol, right = c == area.LastCol;
                const bool top = r == area.FirstRow, bottom = r == area.LastRow;
                if (!left && !right && !top && !bottom) continue;
                TCellInfo* cell = KivGrid1->Cells(r, c);
                if (left) {
                    cell->SetLeftFrame(true);
                    cell->SetLeftLine(true);
                }
                if (right) {
                    cell->SetRightFrame(true);
                    cell->SetRightLine(true);
                }
                if (top) {
                    cell->SetTopFrame(true);
                    cell->SetTopLine(true);
                }
                if (bottom) {
                    cell->SetBottomFrame(true);
                    cell->SetBottomLine(true);
                }
            }
        }
    }
}

void TfrmDesign::btnNoFrameClick(TObject*) {
    if (!focusOnCell()) return;
    const TGridRegion area = KivGrid1->GetSelectionArea();
    if (area.FirstRow == -1) {
        clearFrames(KivGrid1->GetSelCell());
        cellRefresh();
        SetModifiedTrue();
        return;
    }
    {
        TDesignBatch batch(KivGrid1);
        clearFrames(KivGrid1->GetSelCell());
        cellRefresh();
        SetModifiedTrue();
        for (int r = area.FirstRow; r <= area.LastRow; ++r)
            for (int c = area.FirstCol; c <= area.LastCol; ++c) clearFrames(KivGrid1->Cells(r, c));
        SetModifiedTrue();
    }
}

// ---- Format dialogs ----

void TfrmDesign::menCellStyleClick(TObject*) {
    auto dialog = std::make_unique<TfrmEntityStyle>(this);
    dialog->SetCell(KivGrid1->GetRealRow(), KivGrid1->GetRealCol(), KivGrid1);
    if (dialog->ShowModal() == mrOk) {
        FModified = true;
        cellRefresh();
    }
}

// Without a focused column the dialog would have nothing to load or write:
// the user is told to pick one instead.
void TfrmDesign::menColumnStyleClick(TObject*) {
    TKivColumn* column = KivGrid1->GetColumns(KivGrid1->GetRealCol());
    if (!column) {
        MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    auto dialog = std::make_unique<TfrmEntityStyle>(this);
    dialog->SetColumn(column, KivGrid1);
    if (dialog->ShowModal() == mrOk) {
        FModified = true;
        cellRefresh();
    }
}

// ---- Pictures and OLE objects ----

void TfrmDesign::menInsertGraphicClick(TObject* Sender) { SelGraphic(Sender); }

void TfrmDesign::menInsertOleClick(TObject*) {
    if (!focusOnCell()) {
        MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
        return;
    }
    KivGrid1->InsertOleObject(KivGrid1->GetRealRow(), KivGrid1->GetRealCol(), u"", true);
    SetModifiedTrue();
}

void TfrmDesign::menDeleteOleClick(TObject*) {
    const int index = KivGrid1->ActivedOleObject2();
    if (index != -1) KivGrid1->DeleteOleObject(index);
}

// ---- View ----

// The check button has already changed its own state when this arrives; the
// menu command sets both from the menu item, so the two always agree.
void TfrmDesign::CMPageLine() { menPageLineClick(this); }

void TfrmDesign::menPageLineClick(TObject*) {
    const bool value = !menPageLine->GetChecked();
    menPageLine->SetChecked(value);
    btnPageLine->SetDown(value);
    KivGrid1->SetShowPagesLine(value);
    TInspector* page = FInspectorForm->GridInspector;
    writingPages([&] {
        page->SetPropValueByName(u"ShowPagesLine", Variant(KivGrid1->GetShowPagesLine()));
        page->ItemsChanged();
    });
}

void TfrmDesign::menInspectorClick(TObject*) {
    const bool value = !menInspector->GetChecked();
    menInspector->SetChecked(value);
    if (!value) {
        FInspectorForm->Hide();
    } else {
        FInspectorForm->Show();
        SetForegroundWindow(FInspectorForm->GetHandle());
    }
}

// The View menu's item shows the window's state, also when the tool button
// showed it: otherwise the next F11 would leave it shown and uncheck.
void TfrmDesign::btnShowProClick(TObject*) {
    menInspector->SetChecked(true);
    if (!FInspectorForm->GetVisible()) FInspectorForm->Show();
    SetForegroundWindow(FInspectorForm->GetHandle());
}

// ---- Context menu ----

namespace {

void copyMenuItem(const TMenuItem* From, TMenuItem* To) {
    To->SetCaption(From->GetCaption());  // a separator's caption is "-" already
    To->SetHint(From->GetHint());
    To->SetEnabled(From->GetEnabled());
    To->SetVisible(From->GetVisible());
    To->SetImageIndex(From->GetImageIndex());
    To->SetShortCut(From->GetShortCut());
    To->OnClick = From->OnClick;
}

}  // namespace

void TfrmDesign::InitPopupMenu() {
    GridPopupMenu->SetImages(MainMenu1->GetImages());
    TMenuItem* root = GridPopupMenu->GetItems();
    for (int i = 0; i < menEdit->GetCount(); ++i) {
        const TMenuItem* source = menEdit->GetItems(i);
        auto* item = new TMenuItem(GridPopupMenu);
        copyMenuItem(source, item);
        root->Add(item);
        for (int j = 0; j < source->GetCount(); ++j) {
            auto* sub = new TMenuItem(GridPopupMenu);
            copyMenuItem(source->GetItems(j), sub);
            item->Add(sub);
        }
    }
}

}  // namespace kiv
