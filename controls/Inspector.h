// TInspector, the designer's property grid: one row per named property, the
// caption on the left, the value on the right, a splitter between them.  The
// owner fills it with typed rows (TProp), reads and writes values by name and
// hears of committed values through OnModify.  The selected row is edited in
// place in a borderless edit box (TEditex) with, by the row's kind, an
// ellipsis button (the row's callback) or a drop-down button (the drop-down
// list, TPopupListBox).  Compound rows (dtSets) carry an expand mark; the
// owner inserts and removes their member rows.
//
// Files: Inspector.cpp holds the rows, their values, selection and commit;
// InspectorPaint.cpp the drawing and the vertical scrolling; InspectorInput.cpp
// the keys, the mouse and the drop-down.  Every row keeps its value as display
// text (TProp::Text) in the canonical form of its kind; GetValue converts back.
//
// Drawing and scrolling cost per visible row: the rows on screen are found by
// binary search (CalViewRegion) and Paint draws only those, one more on each
// side.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/controls/Buttons.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ScrollBarKind.h"
#include "platform/core/Classes.h"
#include "platform/core/Variant.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TInspector;
class TPopupListBox;

// A row's kind; a row holds a set of them (TDataTypes).
enum TDataType {
    dtString,
    dtInteger,
    dtFloat,
    dtBoolean,
    dtColor,
    dtEnum,
    dtHasEditor,
    dtSize,
    dtOneObject,
    dtSets,
};

// A set of TDataType in 16 bits: bit n stands for value n.
class TDataTypes {
public:
    constexpr TDataTypes() = default;
    constexpr TDataTypes(std::initializer_list<TDataType> Types) {
        for (TDataType t : Types) FBits |= bit(t);
    }
    constexpr bool Contains(TDataType t) const { return (FBits & bit(t)) != 0; }
    constexpr TDataTypes& Include(TDataType t) {
        FBits = static_cast<std::uint16_t>(FBits | bit(t));
        return *this;
    }
    constexpr TDataTypes& Exclude(TDataType t) {
        FBits = static_cast<std::uint16_t>(FBits & ~bit(t));
        return *this;
    }
    constexpr std::uint16_t Bits() const { return FBits; }
    static constexpr TDataTypes FromBits(std::uint16_t Bits) {
        TDataTypes s;
        s.FBits = Bits;
        return s;
    }
    // Whether any of dtString .. dtColor is in the set.
    constexpr bool HasPlainValue() const { return (FBits & 0x1F) != 0; }
    friend constexpr bool operator==(TDataTypes, TDataTypes) = default;

private:
    static constexpr std::uint16_t bit(TDataType t) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(t));
    }
    std::uint16_t FBits = 0;
};

// The expand state of a compound row: "Expand" mark when open, "Close" mark
// when closed.
enum TSetsState { ssOpen, ssClose };

class TProp;

using TDrawValueEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const WideString& PropName,
                                           TProp* P, TRect& Rect, int& DrawWidth)>;
using TDrawEnumItemEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, const WideString& PropName, TProp* P, int Index,
                       bool Focused, TRect& Rect, int& DrawWidth)>;
using TGetItemHeightWidth =
    std::function<void(TObject* Sender, const WideString& PropName, int& ItemHeight, int& ItemWidth)>;
// A value was committed to row Index.
using TInspectorModifyEvent = std::function<void(int Index)>;
// A compound row asks to open or close; the handler leaves the new state.
using TClickSetsPropEvent =
    std::function<void(TObject* Sender, int Index, const WideString& Name, TSetsState& State)>;

// ---- TProp: one row ----

class TProp : public TObject {
public:
    TProp(const Variant& Value, TDataTypes DataType, TStringList* Items, const Variant& EnumValues,
          TNotifyEvent OnButtonClick, const Variant& DefaultValue, TSetsState State);
    ~TProp() override;

    // True when EnumValues holds no array (the row has no value map).
    bool IsEnumNull() const;
    // Stores a value as its display text; a value the row's kind cannot
    // take raises EConvertError (or the variant's cast error).
    void SetValue(const Variant& Value);
    // The text as a value of the row's kind; raises for an integer, colour
    // or mapped enumeration row whose text is no valid value.
    Variant GetValue() const;
    // The default value's display text, as SetValue would show it (the
    // default's plain text when it does not convert).  A row whose Text
    // differs from it is drawn bold.
    WideString DefaultText() const;

    WideString Text;
    TDataTypes DataType;
    TNotifyEvent OnButtonClick;
    TStringList* Items = nullptr;  // not owned
    Variant EnumValues;
    TSetsState SetsState = ssOpen;
    Variant DefaultValue;
};

// The display text of Value for a row of the given kind (SetValue's rule).
WideString PropValueText(const Variant& Value, TDataTypes DataType, const TStrings* Items,
                         const Variant& EnumValues);

// ---- TEditex: the in-place edit ----

class TEditex : public TCustomEdit {
public:
    explicit TEditex(TComponent* AOwner);

    TInspector* Inspector = nullptr;
    // The row's text when the row was selected; an emptied edit of a row that
    // is not dtString falls back to it.
    WideString SavedText;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    void CMCancelMode(TMessage& Message);
    void WMKillFocus(TMessage& Message);
};

// ---- TInspector ----

class TInspector : public TCustomControl {
public:
    explicit TInspector(TComponent* AOwner);
    ~TInspector() override;

    // ---- Rows ----
    void AddProperty(const WideString& Name, const Variant& Value, TDataTypes DataType, TStringList* Items,
                     const Variant& EnumValues, TNotifyEvent OnButtonClick, const Variant& DefaultValue,
                     TSetsState State, const WideString& Caption);
    void InsertProperty(int Index, const WideString& Name, const Variant& Value, TDataTypes DataType,
                        TStringList* Items, const Variant& EnumValues, TNotifyEvent OnButtonClick,
                        const Variant& DefaultValue, TSetsState State, const WideString& Caption);
    void RemoveItem(int Index);
    void ClearProperties();
    // Takes the rows of List: its names, and its TProp objects, which the
    // inspector owns from then on (rows it had before and List does not hold
    // are freed).  Captions keep their rows; rows beyond them show their
    // names.
    void SetItems(const TStringList* List);
    int GetCount() const;
    TProp* CurItem() const;
    void BeginUpdate();
    void EndUpdate();
    void ItemsChanged();
    int GetItemIndex() const { return ItemIndex; }
    void SetItemIndex(int Index);

    // ---- Values ----
    void SetPropValue(int Index, const Variant& Value);
    void SetPropValueByName(const WideString& Name, const Variant& Value);
    Variant GetPropValue(int Index) const;
    Variant GetPropValueByName(const WideString& Name) const;
    WideString GetItemValue(int Index) const;
    void SetItemValue(const WideString& Text);
    void Deactivate();

    // ---- Geometry and scrolling ----
    int GetRang(TScrollBarKind Kind) const;
    int Position(TScrollBarKind Kind) const;
    void SetPosition(int Pos, TScrollBarKind Kind);
    void UpdateScrollRange();
    void CalViewRegion();
    bool ScrollMessage(TWMScroll& Msg);
    void UpdateLoc(TWinControl* Control, int Left, int Top, int Width, int Height);
    void Grow();

    // ---- Looks ----
    int GetItemHeight() const { return ItemHeight; }
    int GetSplitPos() const { return SplitPos; }
    // The width of the caption column; values of 5 pixels or less are
    // ignored, as a drag of the split line ignores them.
    void SetSplitPos(int Value);
    bool GetDisabled() const { return Disabled; }
    void SetDisabled(bool Value);
    int GetFirstVisible() const { return FirstVisible; }
    int GetLastVisible() const { return LastVisible; }
    int GetTopOffset() const { return TopOffset; }

    // ---- Child controls, for the owner and for tests ----
    TEditex* GetEdit() const { return Edit; }
    TPanel* GetEditBtnPanel() const { return EditBtnPanel; }
    TSpeedButton* GetEditBtn() const { return EditBtn; }
    TPanel* GetComboBtnPanel() const { return ComboBtnPanel; }
    TSpeedButton* GetComboBtn() const { return ComboBtn; }
    TPopupListBox* GetPopupList() const { return PopupList.get(); }
    TStringList* GetProps() const { return Props.get(); }
    TStringList* GetCaptions() const { return Captions.get(); }
    // How many times Paint drew the face (a paint under PaintLock does not
    // count): update batches and the benchmark read it.
    int GetPaintCount() const { return PaintCount; }
    // How many rows the last Paint drew.
    int GetRowsDrawn() const { return RowsDrawn; }

    // ---- Actions the edit box and the buttons run ----
    void EditBtnClick(TObject* Sender);
    void ComboBtnClick(TObject* Sender);
    void Edit1DblClick(TObject* Sender);
    void LB1Click(TObject* Sender);
    void ClickNote();

    TInspectorModifyEvent OnModify;
    TNotifyEvent OnGrow;
    TClickSetsPropEvent OnClickSetsProp;
    TDrawValueEvent OnDrawValue;
    TDrawEnumItemEvent OnDrawItem;
    TGetItemHeightWidth OnGetItemHeight;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Resize() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

private:
    friend class TEditex;

    TProp* propAt(int Index) const;
    int indexOfName(const WideString& Name) const;
    void freeProps();
    void repaintUnderLock();
    void DrawOneLine(int Index, bool Selected);
    void rebuildSeparator();
    void invalidateRow(int Index);
    bool inMark(int X, int Y) const;
    void hidePopupList();
    bool popupListVisible() const;
    void scrollLine(bool Down);
    void commitPending();

    void CMActivate(TMessage& Message);
    void CMDeactivate(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void WMSize(TMessage& Message);
    void WMVScroll(TWMScroll& Message);

    void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void Edit1KeyPress(TObject* Sender, WideChar& Key);
    void Edit1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void OnEdit1Exit(TObject* Sender);
    void MouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void MouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void ComboBtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void commitValue(const Variant& Value);

    // Children (owned as components of the inspector).
    TEditex* Edit = nullptr;
    TPanel* EditBtnPanel = nullptr;
    TSpeedButton* EditBtn = nullptr;
    TPanel* ComboBtnPanel = nullptr;
    TSpeedButton* ComboBtn = nullptr;

    std::unique_ptr<TStringList> Props;  // names; each object its TProp, owned
    std::unique_ptr<TStringList> Captions;
    int ItemIndex = -1;
    int ItemHeight = 16;
    bool InRangeUpdate = false;
    bool NotYetShown = true;
    bool ScrollBarShown = false;
    int SplitPos = 80;
    bool PaintLock = false;
    bool Changing = false;
    int SavedHeight = 300;
    std::unique_ptr<TPopupListBox> PopupList;
    LongWord LastClickTick = 0;
    TPoint LastPress{};  // where the last press on the control was
    bool SplitDragging = false;
    WideString LastItemName;
    std::unique_ptr<TBitmap> ExpandGlyph;
    std::unique_ptr<TBitmap> CloseGlyph;
    int UpdateCount = 0;
    int FirstVisible = 0;
    int LastVisible = -1;
    int TopOffset = 0;
    std::unique_ptr<TBitmap> SeparatorStrip;
    std::unique_ptr<TBitmap> LineBitmap;
    bool Committing = false;
    bool Disabled = false;
    int PaintCount = 0;
    int RowsDrawn = 0;
};

}  // namespace kiv
