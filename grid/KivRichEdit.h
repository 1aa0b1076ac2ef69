// The grid's rich-edit controls.  TBaseRichEdit is the package's rich-edit
// control with the grid it works for and the flags of the grid's pools: the
// hidden editors that measure rich cells (GetRTFHeight reads their vertical
// scroll range) and render them into cells (EM_FORMATRANGE).
// TInplaceRichEdit is the in-place editor of ctRichEdit cells: it follows
// the memo editor's protocol (placing, hiding, the key table, the paste, cut
// and clear gates, direct input) and loads and shows the cell's RTF.
#pragma once

#include <memory>

#include "content/KivRichEdit.h"
#include "editing/CellEditor.h"
#include "grid/GridTypes.h"

namespace kiv {

class TCustomKivGrid;
class TCellInfo;
class TInplaceRichEdit;

class TBaseRichEdit : public TKivRichEdit {
public:
    explicit TBaseRichEdit(TComponent* AOwner);

    // ---- Pool flags ----
    bool GetInUse() const { return FInUse; }
    void SetInUse(bool Value) { FInUse = Value; }
    // Freed after its one use instead of going back to the pool.
    bool GetTemporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }
    // Set on every control a pool creates.
    bool GetPooled() const { return FPooled; }
    void SetPooled(bool Value) { FPooled = Value; }

    TCustomKivGrid* GetGrid() const { return FGrid; }
    void SetGrid(TCustomKivGrid* Grid) { FGrid = Grid; }

protected:
    TCustomKivGrid* FGrid = nullptr;  // not owned

private:
    bool FInUse = false, FTemporary = false, FPooled = false;
};

// While it lives, a control's view is held (WM_SETREDRAW off): text loaded
// into it is not laid out for its scroll bars and caret until the hold
// ends, so an editor set up in several steps (text, scroll bars, size) lays
// its text out once, at the size it shows it.
class TRichViewHold {
public:
    explicit TRichViewHold(TBaseRichEdit* Editor);
    ~TRichViewHold();
    TRichViewHold(const TRichViewHold&) = delete;
    TRichViewHold& operator=(const TRichViewHold&) = delete;

private:
    TBaseRichEdit* FEditor;
};

// A control of one of the grid's pools (GetRichEdt) that goes back to it,
// or is freed when temporary, on every way out.  Text goes through it to be
// read, written or printed elsewhere: its view is held while it is taken,
// and it goes back empty, so it never lays the text out for itself.
class TPooledRichEdit {
public:
    TPooledRichEdit(TCustomKivGrid* Grid, bool Measuring);
    ~TPooledRichEdit();
    TPooledRichEdit(const TPooledRichEdit&) = delete;
    TPooledRichEdit& operator=(const TPooledRichEdit&) = delete;
    TBaseRichEdit* get() const { return FEditor; }
    TBaseRichEdit* operator->() const { return FEditor; }

private:
    TCustomKivGrid* FGrid;
    TBaseRichEdit* FEditor;
};

// The control's lines read from Rtf's start; an absent or empty Rtf empties it.
void LoadRichEditLines(TKivCustomRichEdit* RichEdit, TMemoryStream* Rtf);
// Rtf emptied and the control's lines written into it as RTF.
void SaveRichEditLines(TKivCustomRichEdit* RichEdit, TMemoryStream& Rtf);
// The default character attributes take name, size, style, charset and colour.
void SetRichEditDefaultFont(TKivCustomRichEdit* RichEdit, const TFont& Font);

// Whoever works alongside the in-place rich editor (a tool bar that shows and
// sets the selection's attributes) takes it and lets it go through this.
class IRichEditAdapter {
public:
    virtual ~IRichEditAdapter() = default;
    virtual void AttachRichEdit(TInplaceRichEdit* Editor) = 0;
    virtual void DetachRichEdit(TInplaceRichEdit* Editor) = 0;
};

extern template class TCellEditor<TBaseRichEdit>;

class TInplaceRichEdit : public TCellEditor<TBaseRichEdit> {
public:
    explicit TInplaceRichEdit(TComponent* AOwner) : TCellEditor<TBaseRichEdit>(AOwner) {}
    ~TInplaceRichEdit() override;

    void SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Value);

    // Loads the cell's RTF (empty without one).
    void UpdateContents() override;
    // The formatting rectangle inset by 2 pixels, the grid's line spacing,
    // the caret scrolled into view.
    void BoundsChanged() override;

    // The caret of the key table's edge tests: the selection's moving end.
    int GetCaretIndex();

private:
    std::shared_ptr<IRichEditAdapter> FAdapter;
};

}  // namespace kiv
