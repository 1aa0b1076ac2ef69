// Format tool bar of the designer form, and what keeps it in step.
//
// The font, style, alignment and colour controls format the focus cell and
// every cell of the selection (applyToCells), and the open in-place rich
// editor's selection as well (the Set* rich-edit setters).  The size edits
// resize the focus row or column and those of the selection (applySizeEdit).
// UpdateToolBarControl and OnChangeEvent write the other way: the focus
// cell's font and the sizes dragged with the mouse back into the controls.
// UpdateObject names the inspected object; OnGetItemHeight and OnDrawItem
// give four enumerated rows of the inspector's drop-down their samples.
#include <cmath>

#include "content/KivRichEdit.h"
#include "controls/DropDownButton.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivFlatControls.h"
#include "controls/KivResources.h"
#include "designer/KivDesign.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/Utils.h"
#include "platform/controls/Buttons.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Messages.h"

namespace kiv {

namespace {

// The largest size the edits take: a row or column of 65535 pixels, in the
// grid's unit.  A larger number is no size (it would overflow the grid's
// pixel arithmetic).
constexpr int kToolBarMaxPixels = 65535;
double toolBarMaxUnitSize(TUnitType Unit) {
    switch (Unit) {
        case utMillimeter:
            return kToolBarMaxPixels * 25.4 / 96.0;
        case utInch:
            return kToolBarMaxPixels / 96.0;
        default:
            return kToolBarMaxPixels;
    }
}

WideString toolBarSizeText(double Value) { return Format(u"%.2f", {Value}); }

}  // namespace

// ---- State ----

bool TfrmDesign::focusValid() const { return KivGrid1->GetRealRow() >= 0 && KivGrid1->GetRealCol() >= 0; }

TKivTextAttributes* TfrmDesign::richAttributes() {
    // The attributes belong to the editor; once it closed they describe
    // nothing, so they are forgotten rather than written to.
    TInplaceRichEdit* editor = KivGrid1->GetRichEdit();
    if (!editor || editor->GetSelAttributes() != FRichAttributes) FRichAttributes = nullptr;
    return FRichAttributes;
}

// ---- Applying a format ----

void TfrmDesign::applyToCells(const std::function<void()>& Rich,
                              const std::function<void(TCellInfo*)>& Cell) {
    if (!focusValid()) return;
    const TGridRegion area = KivGrid1->GetSelectionArea();
    SetModifiedTrue();
    if (area.FirstRow == -1) {
        if (Rich) Rich();
        if (TCellInfo* focus = KivGrid1->GetSelCell()) Cell(focus);
        return;
    }
    TDesignBatch batch(KivGrid1);
    if (Rich) Rich();
    if (TCellInfo* focus = KivGrid1->GetSelCell()) Cell(focus);
    for (int r = area.FirstRow; r <= area.LastRow; ++r)
        for (int c = area.FirstCol; c <= area.LastCol; ++c)
            if (TCellInfo* cell = KivGrid1->Cells(r, c)) Cell(cell);
}

void TfrmDesign::setFontStyleBit(TFontStyles Bit, bool Down) {
    applyToCells(
        [&] {
            if (Bit == fsBold) SetFontBold(Down);
            if (Bit == fsItalic) SetFontItalic(Down);
            if (Bit == fsUnderline) SetFontUnderLine(Down);
        },
        [&](TCellInfo* cell) {
            TFont* font = cell->GetFont();
            font->SetStyle(Down ? (font->GetStyle() | Bit) : (font->GetStyle() & ~Bit));
        });
}

void TfrmDesign::btnBoldClick(TObject*) { setFontStyleBit(fsBold, btnBold->GetDown()); }
void TfrmDesign::btnItalicClick(TObject*) { setFontStyleBit(fsItalic, btnItalic->GetDown()); }
void TfrmDesign::btnUnderLineClick(TObject*) { setFontStyleBit(fsUnderline, btnUnderLine->GetDown()); }

void TfrmDesign::btnLeftJustifyClick(TObject* Sender) {
    // The three buttons carry their alignment in their tags.
    const auto* button = dynamic_cast<TComponent*>(Sender);
    if (!button || button->GetTag() < taLeftJustify || button->GetTag() > taCenter) return;
    const auto alignment = static_cast<TAlignment>(button->GetTag());
    applyToCells([&] { SetAlignment(alignment); }, [&](TCellInfo* cell) { cell->SetAlignment(alignment); });
}

void TfrmDesign::edtFontChange(TObject*) {
    if (FUpdatingInspector) return;
    const WideString name = edtFont->GetText();
    applyToCells([&] { SetFontName(name); }, [&](TCellInfo* cell) { cell->GetFont()->SetName(name); });
}

void TfrmDesign::cbbFontSizeChange(TObject*) {
    if (FUpdatingInspector) return;
    const WideString text = Trim(cbbFontSize->GetText());
    if (text.empty()) return;
    // A text that is no positive size leaves every cell its own size.
    int size = 0;
    if (!TryStrToInt(text, size) || size <= 0) return;
    applyToCells([&] { SetFontSize(size); }, [&](TCellInfo* cell) { cell->GetFont()->SetSize(size); });
}

void TfrmDesign::SetBackColorChange(TObject*) {
    if (!focusValid()) return;
    const TColor colour = FBackColorButton->GetSelected();
    if (TKivTextAttributes* attributes = richAttributes()) {
        // The open editor's selection takes the colour; the cells keep theirs.
        SetModifiedTrue();
        attributes->SetBackColor(colour);
        return;
    }
    applyToCells(nullptr, [&](TCellInfo* cell) { cell->SetBackColor(colour); });
    if (HandleAllocated() && IsWindowVisible(GetHandle())) SetActiveWindow(GetHandle());
    focusDesignGrid();
}

void TfrmDesign::SetFontColorChange(TObject*) {
    if (!focusValid()) return;
    const TColor colour = FFontColorButton->GetSelected();
    applyToCells([&] { SetFontColor(colour); }, [&](TCellInfo* cell) { cell->GetFont()->SetColor(colour); });
    focusDesignGrid();
}

void TfrmDesign::OnInitData(TObject*) {
    TInplaceRichEdit* editor = KivGrid1->GetRichEdit();
    FRichAttributes = editor ? editor->GetSelAttributes() : nullptr;
}

// ---- The rich editor's selection ----

void TfrmDesign::SetFontBold(bool Value) {
    if (TInplaceRichEdit* editor = KivGrid1->GetRichEdit()) {
        TKivTextAttributes* a = editor->GetSelAttributes();
        a->SetStyle(Value ? (a->GetStyle() | fsBold) : (a->GetStyle() & ~TFontStyles(fsBold)));
    }
}

void TfrmDesign::SetFontItalic(bool Value) {
    if (TInplaceRichEdit* editor = KivGrid1->GetRichEdit()) {
        TKivTextAttributes* a = editor->GetSelAttributes();
        a->SetStyle(Value ? (a->GetStyle() | fsItalic) : (a->GetStyle() & ~TFontStyles(fsItalic)));
    }
}

void TfrmDesign::SetFontUnderLine(bool Value) {
    if (TInplaceRichEdit* editor = KivGrid1->GetRichEdit()) {
        TKivTextAttributes* a = editor->GetSelAttributes();
        a->SetStyle(Value ? (a->GetStyle() | fsUnderline) : (a->GetStyle() & ~TFontStyles(fsUnderline)));
    }
}

void TfrmDesign::SetFontName(const WideString& Value) {
    if (TInplaceRichEdit* editor = KivGrid1->GetRichEdit()) editor->GetSelAttributes()->SetName(Value);
}

void TfrmDesign::SetFontSize(int Value) {
    if (TInplaceRichEdit* editor = KivGrid1->GetRichEdit()) editor->GetSelAttributes()->SetSize(Value);
}

void TfrmDesign::SetFontColor(TColor Value) {
    // The attributes a colour button took before it applied; nothing once
    // their editor closed.
    if (TKivTextAttributes* attributes = richAttributes()) attributes->SetColor(Value);
}

void TfrmDesign::SetAlignment(TAlignment Value) {
    TInplaceRichEdit* editor = KivGrid1->GetRichEdit();
    if (!editor) return;
    switch (Value) {
        case taLeftJustify:
            editor->GetParagraph()->SetAlignment(paLeftJustify);
            break;
        case taRightJustify:
            editor->GetParagraph()->SetAlignment(paRightJustify);
            break;
        case taCenter:
            editor->GetParagraph()->SetAlignment(paCenter);
            break;
    }
}

// ---- Row height and column width ----

void TfrmDesign::applySizeEdit(TKivFlatEdit* Edit, bool Rows) {
    // An edit that loses the focus because the form is being freed has been
    // let go by its owner already; the inspector window may be gone by then.
    if (FUpdatingSizeEdits || Edit->GetOwner() != this) return;
    const WideString text = Trim(Edit->GetText());
    if (text.empty() || !focusValid()) return;
    // The text is the same for every target: one that is no size leaves
    // each row or column as it is, and the design clean.
    const TUnitType unit = KivGrid1->GetUnitType();
    int pixels = 0;
    double units = 0;
    if (unit == utPixel) {
        if (!TryStrToInt(text, pixels) || pixels < 0 || pixels > kToolBarMaxPixels) return;
    } else {
        if (!TryStrToFloat(text, units) || !std::isfinite(units) || units < 0 ||
            units > toolBarMaxUnitSize(unit))
            return;
    }
    SetModifiedTrue();
    const auto apply = [&](int index) {
        if (Rows) {
            if (unit == utPixel)
                KivGrid1->SetRowHeight(index, pixels);
            else
                KivGrid1->SetPhyRowHeight(index, units);
        } else {
            if (unit == utPixel)
                KivGrid1->SetColWidth(index, pixels);
            else
                KivGrid1->SetPhyColWidth(index, units);
        }
    };
    const TGridRegion area = KivGrid1->GetSelectionArea();
    if (area.FirstRow == -1) {
        apply(Rows ? KivGrid1->GetRealRow() : KivGrid1->GetRealCol());
        return;
    }
    TDesignBatch batch(KivGrid1);
    apply(Rows ? KivGrid1->GetRealRow() : KivGrid1->GetRealCol());
    const int first = Rows ? area.FirstRow : area.FirstCol, last = Rows ? area.LastRow : area.LastCol;
    for (int i = first; i <= last; ++i) apply(i);
}

void TfrmDesign::edtRowHeightChange(TObject*) { applySizeEdit(edtRowHeight, true); }
void TfrmDesign::edtColWidthChange(TObject*) { applySizeEdit(edtColWidth, false); }

void TfrmDesign::sizeKeyPress(TKivFlatEdit* Edit, WideChar& Key) {
    if (KivGrid1->GetUnitType() == utPixel)
        MxFormatKeyPress(Edit->GetText(), Edit->GetSelStart(), Edit->GetSelLength(), Key, vtWord, 2, false);
    else
        MxFormatKeyPress(Edit->GetText(), Edit->GetSelStart(), Edit->GetSelLength(), Key, vtPosFloat, 3,
                         false);
    if (Key != 0) SetModifiedTrue();
}

void TfrmDesign::edtRowHeightKeyPress(TObject* Sender, WideChar& Key) {
    if (Key == 13)
        edtRowHeightChange(Sender);
    else
        sizeKeyPress(edtRowHeight, Key);
}

void TfrmDesign::edtColWidthKeyPress(TObject* Sender, WideChar& Key) {
    if (Key == 13)
        edtColWidthChange(Sender);
    else
        sizeKeyPress(edtColWidth, Key);
}

void TfrmDesign::cbbFontSizeKeyPress(TObject*, WideChar& Key) {
    const WideString text = cbbFontSize->GetText();
    const TCustomEdit* edit = cbbFontSize->GetEditControl();
    const int selStart = edit ? edit->GetSelStart() : static_cast<int>(text.size());
    const int selLength = edit ? edit->GetSelLength() : 0;
    MxFormatKeyPress(text, selStart, selLength, Key, vtWord, 2, false);
    if (Key != 0) SetModifiedTrue();
}

// ---- Keeping the controls in step ----

void TfrmDesign::OnChangeEvent(TObject*) {
    // A move, resize, hide, show or sort always changes the design.
    FModified = true;
    if (!focusValid()) return;
    const int row = KivGrid1->GetRealRow(), col = KivGrid1->GetRealCol();
    TDesignFlag inspector(FUpdatingInspector);
    if (FInspectorForm && FInspectorForm->ColumnInspector) {
        FInspectorForm->ColumnInspector->SetPropValueByName(u"Width", Variant(KivGrid1->GetColWidth(col)));
        FInspectorForm->ColumnInspector->ItemsChanged();
    }
    TDesignFlag sizes(FUpdatingSizeEdits);
    if (KivGrid1->GetUnitType() == utPixel) {
        edtColWidth->SetText(IntToStr(KivGrid1->GetColWidth(col)));
        edtRowHeight->SetText(IntToStr(KivGrid1->GetRowHeight(row)));
    } else {
        edtColWidth->SetText(toolBarSizeText(KivGrid1->GetPhyColWidth(col)));
        edtRowHeight->SetText(toolBarSizeText(KivGrid1->GetPhyRowHeight(row)));
    }
}

void TfrmDesign::RichEditSelectionChange(TObject*) { UpdateToolBarControl(KivGrid1->GetSelCell()); }

void TfrmDesign::UpdateToolBarControl() {
    if (focusValid()) UpdateToolBarControl(KivGrid1->GetSelCell());
}

void TfrmDesign::UpdateToolBarControl(TCellInfo* Cell) {
    if (!Cell) return;
    // Writing the combos must not apply their texts back to the cells.
    TDesignFlag inspector(FUpdatingInspector);
    TFontStyles style = 0;
    if (TInplaceRichEdit* editor = KivGrid1->GetRichEdit()) {
        const TKivTextAttributes* a = editor->GetSelAttributes();
        // A selection of mixed faces names none ("?").
        const WideString name = a->GetName();
        if (name.empty() || name[0] != u'?') edtFont->SetText(name);
        cbbFontSize->SetText(IntToStr(a->GetSize()));
        style = a->GetStyle();
    } else {
        TFont* font = Cell->GetFont();
        edtFont->SetText(font->GetName());
        cbbFontSize->SetText(IntToStr(font->GetSize()));
        style = font->GetStyle();
    }
    btnBold->SetDown((style & fsBold) != 0);
    btnItalic->SetDown((style & fsItalic) != 0);
    btnUnderLine->SetDown((style & fsUnderline) != 0);
    // The three alignment buttons are one group: one put down raises the others.
    TSpeedButton* down = btnLeftJustify;
    if (Cell->GetAlignment() == taCenter) down = btnCenter;
    if (Cell->GetAlignment() == taRightJustify) down = btnRightJustify;
    down->SetDown(true);
}

void TfrmDesign::UpdateObject() {
    if (!FInspectorForm) return;
    TComboBox* list = FInspectorForm->cbbObject;
    list->GetItems()->Clear();
    if (focusValid()) {
        const int row = KivGrid1->GetRealRow(), col = KivGrid1->GetRealCol();
        const TTabSheet* page = FInspectorForm->PageControl1->GetActivePage();
        if (page && page == FInspectorForm->TabCell)
            list->GetItems()->Add(Format(u"Cells(%d,%d)", {row, col}));
        else if (page && page == FInspectorForm->TabColumn)
            list->GetItems()->Add(Format(u"Columns(%d)", {col}));
    }
    if (list->GetItems()->GetCount() > 0) list->SetItemIndex(0);
}

void TfrmDesign::OnTabChange(TObject*) { UpdateObject(); }

// ---- Samples in the inspector's drop-down ----

namespace {

struct TToolBarSampleRow {
    const char16_t* Name;
    TDesignList List;
    int ItemHeight, ItemWidth;
    // The pixel of the picture that stands for its background.
    TPoint Transparent;
};

constexpr TToolBarSampleRow kToolBarSampleRows[] = {
    {u"BiasDirection", TDesignList::BiasDirection, 26, 22, {3, 2}},
    {u"BiasStyle", TDesignList::PenStyle, 22, 50, {0, 0}},
    {u"TopFrameStyle", TDesignList::PenStyle, 22, 50, {0, 0}},
    {u"LeftFrameStyle", TDesignList::PenStyle, 22, 50, {0, 0}},
    {u"RightFrameStyle", TDesignList::PenStyle, 22, 50, {0, 0}},
    {u"BottomFrameStyle", TDesignList::PenStyle, 22, 50, {0, 0}},
    {u"BrushStyle", TDesignList::BrushStyle, 30, 30, {1, 0}},
    {u"Cursor", TDesignList::Cursor, 32, 30, {0, 0}},
};

const TToolBarSampleRow* toolBarSampleRow(const WideString& PropName) {
    for (const TToolBarSampleRow& row : kToolBarSampleRows)
        if (CompareText(PropName, row.Name) == 0) return &row;
    return nullptr;
}

}  // namespace

void TfrmDesign::OnGetItemHeight(TObject*, const WideString& PropName, int& ItemHeight, int& ItemWidth) {
    if (const TToolBarSampleRow* row = toolBarSampleRow(PropName)) {
        ItemHeight = row->ItemHeight;
        ItemWidth = row->ItemWidth;
    }
}

void TfrmDesign::OnDrawItem(TObject*, TCanvas* Canvas, const WideString& PropName, TProp*, int Index,
                            bool Focused, TRect& Rect, int& DrawWidth) {
    const TToolBarSampleRow* row = toolBarSampleRow(PropName);
    if (!row || !Canvas) return;
    const TStringList* names = FItemLists->Items(row->List);
    if (Index < 0 || Index >= names->GetCount()) return;
    std::unique_ptr<TBitmap> picture = LoadPackageBitmap(names->Get(Index));
    if (!picture) return;
    const TRect whole{0, 0, picture->GetWidth(), picture->GetHeight()};
    if (Focused) {
        TCanvas* own = picture->Canvas();
        own->SetCopyMode(cmDstInvert);
        own->CopyRect(whole, own, whole);
        own->SetCopyMode(cmSrcCopy);
    }
    // The background pixels show the list's brush: the item's own fill,
    // highlighted or not.
    const TColor background = picture->Canvas()->GetPixel(row->Transparent.X, row->Transparent.Y);
    const int x = Rect.Left + 1;
    const int y = Rect.Top + (Rect.Height() - picture->GetHeight()) / 2;
    Canvas->FillRect(TRect{x, y, x + picture->GetWidth(), y + picture->GetHeight()});
    picture->SetTransparentColor(background);
    picture->SetTransparentMode(tmFixed);
    picture->SetTransparent(true);
    Canvas->Draw(x, y, picture.get());
    DrawWidth = picture->GetWidth() + 2;
}

}  // namespace kiv
