// Tool bars: TToolBar lines up its TToolButtons left to right, in the order
// they were put on it, each showing an image of the bar's image list; other
// controls on the bar (panels holding edits and combo boxes) take their
// place in that order with their own size, and a hidden button leaves no
// gap.  A
// button is a plain button, a check button (it stays down; Grouped check
// buttons next to each other act as radio buttons), a drop-down button (its
// narrow arrow part opens DropdownMenu under the button; without a menu the
// whole button is the arrow) or a separator or divider (a gap, the divider
// with an etched line).  A flat bar shows a button's edge only under the
// mouse or while it is down.
//
// TCoolBar holds tool bars and panels in bands, one band a row, each drawn
// with an etched edge; with AutoSize its height follows its bands.
#pragma once

#include <vector>

#include "platform/controls/Menus.h"
#include "platform/graphics/ImageList.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;

    TToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // Check buttons: down until clicked again (or, grouped, until another
    // button of the group goes down).  Other styles ignore it.
    bool GetDown() const { return FDown; }
    void SetDown(bool Value);
    // Check buttons next to each other with Grouped set form one group.
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool Value);
    // A grouped button may be raised by a click when AllowAllUp is set.
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    TPopupMenu* GetDropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    // Separators and dividers keep the width they are given (8 by default);
    // buttons take the bar's button size.
    TToolBar* GetToolBar() const;
    // Held down by the mouse right now.
    bool GetPressed() const { return FPressed; }
    bool GetMouseInControl() const { return FMouseInControl; }
    // Width of the arrow part of drop-down buttons.
    static constexpr int kDropDownWidth = 14;

    void SetParent(TWinControl* AParent) override;
    void SetVisible(bool Value) override;
    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TToolBar;
    bool isGap() const { return FStyle == tbsSeparator || FStyle == tbsDivider; }
    // Whether client x lies on the arrow part of a drop-down button.
    bool onArrow(int X) const;
    void dropDown();
    // Raises the other buttons of its group.
    void raiseGroup();

    TToolButtonStyle FStyle = tbsButton;
    int FImageIndex = -1;
    bool FDown = false;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FPressed = false;
    bool FTracking = false;
    bool FMouseInControl = false;
    TPopupMenu* FDropdownMenu = nullptr;  // not owned
};

class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    // Pixels before the first button.
    int GetIndent() const { return FIndent; }
    void SetIndent(int Value);
    // With AutoSize the bar is as high as its buttons and as wide as the row.
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // The buttons in their order on the bar.
    int GetButtonCount() const;
    TToolButton* GetButtons(int Index) const;
    // Places the buttons again (after a change of style, size or order).
    void ArrangeButtons();

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TToolButton;
    std::vector<TToolButton*> buttons() const;
    void imagesChanged(TObject*);

    TCustomImageList* FImages = nullptr;  // not owned
    std::unique_ptr<TChangeLink> FImageLink;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    bool FFlat = false;
    int FIndent = 0;
    bool FAutoSize = false;
    bool FArranging = false;
};

// One row of a cool bar: the control it holds (a tool bar, a panel).
struct TCoolBand {
    TControl* Control = nullptr;  // not owned
    int MinHeight = 0;
};

class TCoolBar : public TCustomControl {
public:
    explicit TCoolBar(TComponent* AOwner);

    // Adds a band for Control (parented to the bar); answers its index.
    int AddBand(TControl* Control, int MinHeight = 0);
    int GetBandCount() const { return static_cast<int>(FBands.size()); }
    const TCoolBand& GetBands(int Index) const;
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Places the bands' controls again.
    void ArrangeBands();
    // Space around a band's control inside its etched edge.
    static constexpr int kBandBorder = 2;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Resize() override;

private:
    std::vector<TCoolBand> FBands;
    bool FAutoSize = true;
    bool FArranging = false;
};

}  // namespace kiv
