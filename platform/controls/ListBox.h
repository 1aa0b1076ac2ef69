// TCustomListBox and TListBox: a single-selection list of text items with a
// vertical scroll bar, drawn on its canvas or by its owner (owner-draw fixed
// or variable rows), driven by the list-box messages (LB_*), keys, mouse and
// wheel, and telling its parent of selection changes and double clicks
// (WM_COMMAND with LBN_SELCHANGE, LBN_DBLCLK).
//
// The control's own handlers come first (OnKeyPress, OnMouseDown, ...); what
// they leave goes to its default window procedure, the list-box class's own
// (ClassWndProc), which moves the selection, scrolls, answers the LB_
// messages and draws the focus rectangle while it has been told of the
// focus (WM_SETFOCUS to it, not to the control, makes a drop-down look
// focused without taking the focus).  Owner-draw requests go out as WM_DRAWITEM and WM_MEASUREITEM
// through the parent, which reflects them back as CN_DRAWITEM and
// CN_MEASUREITEM, where OnDrawItem and OnMeasureItem fire.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/windows/Controls.h"

namespace kiv {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// The state of an owner-drawn item; the bits are those of the ODS_ flags.
enum TOwnerDrawStateFlag : unsigned {
    odSelected = ODS_SELECTED,
    odGrayed = ODS_GRAYED,
    odDisabled = ODS_DISABLED,
    odChecked = ODS_CHECKED,
    odFocused = ODS_FOCUS,
    odDefault = ODS_DEFAULT,
    odComboBoxEdit = ODS_COMBOBOXEDIT,
};
using TOwnerDrawState = unsigned;

using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    // The items; changing them keeps the selection on the same item (or
    // none when it goes) and the scroll bar in step.  Objects are the items'
    // data (LB_GETITEMDATA); the list does not own them.
    TStrings* GetItems() const;
    void SetItems(const TStrings* Value);
    int GetCount() const { return static_cast<int>(FList.size()); }
    void Clear();

    // The selected item, -1 for none; an index out of range selects none.
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    // The first item shown; clamped so that the last page is full.
    int GetTopIndex() const { return FTopIndex; }
    void SetTopIndex(int Value);

    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    // Row height: the font's for the standard style, else the one set
    // (the default for variable rows, which OnMeasureItem may change).
    int GetItemHeight() const;
    void SetItemHeight(int Value);
    // Cut the client height to whole rows (at least one) on every sizing;
    // not for variable rows.
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    // The item at a client point; below the last item -1 when Existing,
    // else the item count; outside the client area -1.
    int ItemAtPos(TPoint Pos, bool Existing) const;
    // An item's rectangle in client coordinates (above the client area for
    // items scrolled out above); empty for an index out of range.
    TRect ItemRect(int Index) const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void UpdateBoundsRect(const TRect& R) override;
    void Paint() override;
    // Draws one owner-drawn item: OnDrawItem when set, else a fill and the text.
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    // The height of one variable row: OnMeasureItem when set.
    virtual void MeasureItem(int Index, int& Height);

private:
    class TListBoxStrings;
    friend class TListBoxStrings;
    struct Item {
        WideString Text;
        TObject* Data = nullptr;
        int Height = -1;  // variable rows: -1 until measured
    };

    // ---- Items ----
    void itemInserted(int index);
    void itemDeleted(int index);
    void itemsCleared();
    void itemsChanged();

    // ---- Geometry ----
    int rowHeight(int index) const;
    int textHeight() const;
    void ensureMeasured() const;
    int clientHeight() const;
    int fullRows() const;
    int maxTopIndex() const;
    int integralHeight(int height) const;
    void applyIntegralHeight();
    void updateScrollBar();
    void makeVisible(int index);
    int itemAtY(int y) const;

    // ---- Selection and notifications ----
    void select(int index, bool notify);
    void notify(int code);
    void moveBy(int index);

    // ---- The class's window procedure ----
    static LRESULT ClassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT classMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT listMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    int findString(WPARAM start, const char16_t* text, bool exact) const;
    void keyDown(Word key);
    void charTyped(WideChar ch);
    void press(TPoint p, bool doubleClick);
    void track(TPoint p);
    void scroll(int code);
    void cnDrawItem(TMessage& Message);
    void cnMeasureItem(TMessage& Message);
    void paintStandard(TCanvas* c, int index, const TRect& r);

    std::unique_ptr<TListBoxStrings> FItems;
    std::vector<Item> FList;
    int FItemIndex = -1;
    int FTopIndex = 0;
    int FCaretIndex = 0;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 16;
    int FStandardHeight = 0;  // set by LB_SETITEMHEIGHT on a standard list; 0: the font's
    mutable int FTextHeight = 0;
    mutable int FUnmeasured = 0;
    bool FIntegralHeight = false;
    TBorderStyle FBorderStyle = bsSingle;
    bool FUpdating = false;
    bool FTracking = false;
    bool FHasFocus = false;  // the class procedure was told of the focus
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

}  // namespace kiv
