// TCustomComboBox and TComboBox: a field with a button that drops a list of
// items.  csDropDown puts an edit in the field (a TCustomEdit child), so any
// text can be typed; csDropDownList and the owner-draw styles show the chosen
// item (owner-drawn through OnDrawItem, rows sized by OnMeasureItem for
// csOwnerDrawVariable).
//
// The list is a TCustomListBox lying on the desktop while it is dropped (a
// parentless child: above every window, never activated, never focused); its
// window class is "ComboLBox", as the system names a combo box's list.
// The combo box holds the mouse while the list is down, so a press anywhere
// reaches it: on the list it chooses, elsewhere it closes the list.  Keys
// stay with the combo box (or its edit): Alt+Down, Alt+Up and F4 drop and
// close, Up, Down, PgUp, PgDn, Home and End step, Enter chooses and Esc
// closes while the list is down (the dialog code then asks for those keys, so
// the form's default and cancel buttons do not answer; Tab still moves on and
// so closes the list), and typing selects the first item with the typed
// prefix.
//
// The CB_ messages are answered here; the CBN_ notifications go to the
// parent as WM_COMMAND (NotifyParent), which reflects them back as
// CN_COMMAND, where OnChange, OnSelect, OnDropDown and OnCloseUp fire.
// Owner-draw requests go out as WM_DRAWITEM and WM_MEASUREITEM of the combo
// box (ODT_COMBOBOX) and come back as CN_DRAWITEM and CN_MEASUREITEM.
#pragma once

#include <memory>

#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"

namespace kiv {

enum TComboBoxStyle { csDropDown, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TCustomControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    // ---- Properties ----
    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    // The items; with Sorted, Add and CB_ADDSTRING insert in order (the
    // comparison is case-insensitive) and setting Sorted sorts what is there.
    TStrings* GetItems() const;
    void SetItems(const TStrings* Value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    // The chosen item, -1 for none.  Setting an index out of range raises
    // the list error (-1 chooses none).
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    // Text (GetText/SetText) is the field's: the edit's for csDropDown, else
    // the chosen item's; setting it on a list style chooses the item with
    // that text, if there is one.
    // Rows the dropped list shows before it scrolls (at least 1).
    int GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value);
    // Row height of the list (the font's unless set for an owner-draw style).
    int GetItemHeight() const;
    void SetItemHeight(int Value);
    // csDropDown: typed text is cut at this length; 0 no limit.
    int GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);

    bool GetDroppedDown() const { return FDropped; }
    void SetDroppedDown(bool Value);
    // The focus is on the combo box or on its edit.
    bool Focused() const;
    // The inner edit of csDropDown (nullptr for the list styles).
    TCustomEdit* GetEditControl() const;
    // The list, dropped or not.
    TCustomListBox* GetListControl() const;
    // While an item is drawn (OnDrawItem), the canvas of what it is drawn
    // on: the dropped list or the field; else the combo box's own.
    TCanvas* GetCanvas();
    // The height the field takes for the font (the control keeps it).
    int FieldHeight() const;
    // The drop button, in client coordinates.
    TRect ButtonRect() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void UpdateBoundsRect(const TRect& R) override;
    void Paint() override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    // Draws one item (State has odComboBoxEdit for the field): OnDrawItem
    // when set, else a fill and the text.
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    // Where the edit of csDropDown lies in the client area.
    virtual TRect EditPartRect() const;
    // Where the list opens, in screen coordinates: below the field, or above
    // it when it would pass the bottom of the work area; a descendant may move it.
    virtual TRect ListScreenRect() const;

private:
    class TComboStrings;
    class TComboEdit;
    class TComboList;
    friend class TComboStrings;
    friend class TComboEdit;
    friend class TComboList;

    // ---- Items and selection ----
    void itemInserted(int index);
    void itemDeleted(int index);
    void itemsCleared();
    int sortedPosition(const WideString& s) const;
    void select(int index, bool notify);
    void showSelection();
    void notify(int code);
    int findPrefix(std::u16string_view prefix) const;

    // ---- The list ----
    void dropDown();
    void closeUp(bool choose);
    void placeList();

    // ---- Input ----
    bool keyDown(Word key, bool alt);
    bool wantsAllKeys(LPARAM dialogMessage) const;
    void charTyped(WideChar ch);
    void editChanged();
    void editTyped();
    void focusChanged(bool gained, HWND other);
    void mouseDown(TPoint p);
    void mouseMove(TPoint p);
    void mouseUp(TPoint p);
    void layoutEdit();
    LRESULT comboMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    int findString(WPARAM start, const char16_t* text, bool exact) const;

    // ---- Owner draw ----
    void cnDrawItem(TMessage& Message);
    void cnMeasureItem(TMessage& Message);
    void drawField(TCanvas* c, const TRect& r);

    std::unique_ptr<TComboStrings> FItems;
    TComboList* FList = nullptr;  // owned as a component
    TComboEdit* FEdit = nullptr;  // owned as a component; csDropDown only
    TComboBoxStyle FStyle = csDropDown;
    bool FSorted = false;
    int FItemIndex = -1;
    int FDropDownCount = 8;
    int FMaxLength = 0;
    bool FDropped = false;
    bool FClosing = false;
    bool FListPressed = false;  // the press that is held began on the list
    bool FFocused = false;
    bool FSettingText = false;
    TCanvas* FItemCanvas = nullptr;  // set while an item is drawn
    bool FButtonHeld = false;
    mutable int FTextHeight = 0;
    WideString FPrefix;  // typed prefix of the list styles
    LongWord FPrefixTime = 0;
};

class TComboBox : public TCustomComboBox {
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

}  // namespace kiv
