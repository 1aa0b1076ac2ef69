// TCustomKivGrid: queries about a position with or without a cell object
// (back colour, drawing colour, top and bottom lines under grouping,
// read-only) and the pools of hidden rich-edit controls.
//
// The queries may run while a paint uses the first override record, so
// they fill the grid's second record.
#include <cmath>

#include "grid/KivGrid.h"
#include "editing/InplaceMemo.h"
#include "grid/KivRichEdit.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/Containers.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "platform/core/Strings.h"
#include "platform/windows/Forms.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/UtilityWindow.h"

namespace kiv {

// ---- Colours ----

TColor TCustomKivGrid::GetCellBackColor(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return GetColor();
    if (const TCellInfo* cell = PeekCell(Row, Col)) return cell->GetBackColor();
    const TKivColumn* column = GetColumns(Col);
    return column ? column->GetBackColor() : GetColor();
}

TColor TCustomKivGrid::GetCellDrawColor(TCellInfo* Cell) {
    if (!Cell) return GetCanvas()->GetBrush()->GetColor();
    const int row = Cell->GetRow(), col = Cell->GetCol();
    TColor colour = Cell->GetBackColor();
    const bool dataRow = row >= 0 && row < static_cast<int>(FRowInfos.size()) &&
                         FRowInfos[static_cast<std::size_t>(row)].RowType == 0;
    if (dataRow && OnDrawCellColor) OnDrawCellColor(this, row, col, colour);
    if (OnGetCellData) {
        // Every bit is cleared, not only the first 64: a member a previous
        // query assigned must not leak into this one.
        TCellData& data = *FCellData[1];
        data.Init();
        OnGetCellData(this, row, col, &data);
        if (data.IsAssigned(TCellDataMember::BackColor)) colour = data.GetBackColor();
    }
    return colour;
}

// ---- Lines under grouping ----

namespace {

enum class LineSide { Top, Bottom };

}  // namespace

static bool groupedLine(TCustomKivGrid& Grid, const std::vector<TRowInfo>& Rows, int Row, int Col,
                        LineSide Side, bool& Shown) {
    const TKivColumn* column = Grid.GetColumns(Col);
    if (!column || !column->GetGrouped() || Row < Grid.GetGroupBeginRow() || Row > Grid.GetGroupEndRow())
        return false;
    const TRowInfo& info = Rows[static_cast<std::size_t>(Row)];
    const int t = info.RowType, l = info.Level;
    bool hidden = false;
    if (Side == LineSide::Top) {
        hidden = t == 0 || (t == 2 && Col <= l - 1) || (t == 1 && Col < l - 1);
    } else if (!(info.GroupLine > 0 && Col >= info.GroupLine - 1)) {
        hidden = (t == 1 && Col < l - 1) || (t == 1 && Col == l - 1 && (info.Expanded & 1) != 0) || t == 0 ||
                 (t == 2 && Col < l - 1);
    }
    if (hidden) Shown = false;
    return hidden;
}

bool TCustomKivGrid::GetCellTopLine(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return true;
    bool shown = true;
    if (groupedLine(*this, FRowInfos, Row, Col, LineSide::Top, shown)) return shown;
    if (const TCellInfo* cell = PeekCell(Row, Col)) shown = cell->GetTopLine();
    if (OnGetCellData) {
        TCellData& data = *FCellData[1];
        data.Init();
        OnGetCellData(this, Row, Col, &data);
        if (data.IsAssigned(TCellDataMember::TopLine)) shown = data.GetTopLine();
    }
    return shown;
}

bool TCustomKivGrid::GetCellBottomLine(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return true;
    bool shown = true;
    if (groupedLine(*this, FRowInfos, Row, Col, LineSide::Bottom, shown)) return shown;
    if (const TCellInfo* cell = PeekCell(Row, Col)) shown = cell->GetBottomLine();
    if (OnGetCellData) {
        TCellData& data = *FCellData[1];
        data.Init();
        OnGetCellData(this, Row, Col, &data);
        if (data.IsAssigned(TCellDataMember::BottomLine)) shown = data.GetBottomLine();
    }
    return shown;
}

// ---- Read-only ----

bool TCustomKivGrid::GetCellReadOnly(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return true;
    // One rule with or without a cell object: its own flag (a cell without a
    // record answers its column's), else the column's; kgoEditing; a bound
    // field that cannot be written; group header and footer rows and grouped
    // columns.  The application's answer is the last word in every case.
    const TCellInfo* cell = PeekCell(Row, Col);
    bool readOnly =
        (cell ? cell->GetReadOnly() : GetColumns(Col)->GetReadOnly()) || !GetOptions().Contains(kgoEditing) ||
        (BoundFieldKind(Row, Col) != bfNone && !CellFieldCanModify(Row, Col)) || CellIsReadOnly(Row, Col);
    if (OnGetReadOnly) OnGetReadOnly(this, Row, Col, readOnly);
    return readOnly;
}

bool TCustomKivGrid::IsStringValue(const Variant& V) {
    const TVarType type = VarType(V);
    return type == varOleStr || type == varString;
}

// ---- Rich-edit pools ----

namespace {

// Whether the grid can make its window: it has one, or its chain of parents
// ends at a form or at a foreign window.
bool canHaveWindow(const TWinControl* Control) {
    for (const TWinControl* c = Control; c; c = c->GetParent()) {
        if (c->HandleAllocated() || c->GetParentWindow()) return true;
        if (!c->GetParent()) return dynamic_cast<const TCustomForm*>(c) != nullptr;
    }
    return false;
}

// The hidden window that hosts the pooled editors of a grid that has no
// window of its own (a grid used as a model only); made again when the
// window system was reset.
HWND richHostWindow() {
    static HWND host = nullptr;
    if (!host || !IsWindow(host))
        host = AllocateHWnd([](TMessage& Message) { Message.Result = 0; });
    return host;
}

}  // namespace

TBaseRichEdit* TCustomKivGrid::GetRichEdt(TObjList* Pool, int Limit) {
    if (!Pool) return nullptr;
    for (int i = 0; i < Pool->GetCount(); ++i) {
        auto* editor = static_cast<TBaseRichEdit*>(Pool->Get(i));
        if (editor->GetInUse()) continue;
        editor->SetInUse(true);
        editor->SetWordWrap(false);
        return editor;
    }
    const bool measuring = Pool == FRichMeasurePool.get();
    TBaseRichEdit* editor = measuring ? new TBaseRichEdit(this) : new TInplaceRichEdit(this);
    editor->SetPooled(true);
    if (Pool->GetCount() < Limit)
        Pool->Add(editor);
    else
        editor->SetTemporary(true);
    editor->SetGrid(this);
    editor->SetVisible(false);
    if (canHaveWindow(this))
        editor->SetParent(this);
    else
        editor->SetParentWindow(richHostWindow());
    editor->SetInUse(true);
    editor->SetTop(-1000);
    editor->SetWordWrap(false);
    return editor;
}

void TCustomKivGrid::ClearRichList(TObjList* Pool) {
    if (!Pool) return;
    for (int i = 0; i < Pool->GetCount(); ++i) delete static_cast<TBaseRichEdit*>(Pool->Get(i));
    Pool->Clear();
}

WideString TCustomKivGrid::GetRichString(TMemoryStream* Stream) {
    if (!Stream) return WideString();
    Stream->SetPosition(0);
    const std::vector<Byte>& bytes = Stream->Bytes();
    // The RTF source is 8-bit text in the ANSI code page.
    return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int TCustomKivGrid::GetRTFHeight(TBaseRichEdit* Editor) {
    if (!Editor) return FDefaultRowHeight;
    // A hidden editor gets its window once the grid has one.
    if (!Editor->HandleAllocated() && HandleAllocated()) Editor->GetHandle();
    Editor->SetWordWrap(true);
    Editor->SetHideScrollBars(false);
    Editor->SetScrollBars(ssVertical);
    Editor->SetHeight(0);
    if (!Editor->HandleAllocated()) return FDefaultRowHeight;
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    if (!GetScrollInfo(Editor->GetHandle(), SB_VERT, info)) return FDefaultRowHeight;
    return Editor->GetFont()->GetSize() + info.nMax;
}

// A rich-text cell is measured on an editor of the measure pool, laid out at
// the cell's width with its RTF.
int TCustomKivGrid::MeasureRichText(int Row, int Col, int Width) {
    TCellInfo* cell = PeekCell(Row, Col);
    if (!cell) return 0;  // an empty slot holds no rich text
    TBaseRichEdit* editor = GetRichEdt(FRichMeasurePool.get(), 3);
    int height = FDefaultRowHeight;
    try {
        editor->SetWidth(Width);
        editor->SetWordWrap(true);
        editor->SetHeight(0);
        LoadRichEditLines(editor, cell->PeekRichText());
        height = GetRTFHeight(editor);
    } catch (...) {
        ReleaseRichEdt(editor);
        throw;
    }
    ReleaseRichEdt(editor);
    return height;
}

void TCustomKivGrid::ReleaseRichEdt(TBaseRichEdit* Editor) {
    if (!Editor) return;
    if (Editor->GetTemporary())
        delete Editor;
    else
        Editor->SetInUse(false);
}

void TCustomKivGrid::SetRTFLineSpace(double Value) {
    FRTFLineSpace = Value;
    // Rounded to the nearest twip, halves to even.
    FRTFLineSpaceTwips = static_cast<int>(std::nearbyint(Value * 1440.0 / 25.4));
    if (!FEditorMode) return;
    // The open editor's paragraphs take the spacing; its caret stays put.
    TCustomMemo* editor = FRichEditor ? static_cast<TCustomMemo*>(FRichEditor) : FMemoEditor;
    if (!editor || !editor->HandleAllocated()) return;
    const HWND wnd = editor->GetHandle();
    DWORD start = 0;
    SendMessage(wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    SendMessage(wnd, EM_SETSEL, 0, -1);
    SetRichEditLineSpacing(wnd, FRTFLineSpaceTwips);
    SendMessage(wnd, EM_SETSEL, start, start);
}

}  // namespace kiv
