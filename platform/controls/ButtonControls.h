// The button family of dialogs: TButton (push button with Default, Cancel
// and ModalResult), TCheckBox, TRadioButton, TGroupBox and TRadioGroup.
//
// TButtonControl is their shared window behaviour: a press by the left
// button (held: the pressed look; released inside: a click) or by Space
// notifies the parent with WM_COMMAND / BN_CLICKED, which the parent's
// default handling reflects back as CN_COMMAND, where the control does its
// work (toggle, check) and fires OnClick.  BM_CLICK, BM_GETCHECK and
// BM_SETCHECK are answered as a system button does.  Accelerators of the
// caption arrive as CM_DIALOGCHAR; Enter and Esc as CM_DIALOGKEY (see
// platform/windows/DialogKeys.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"

namespace kiv {

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// ---- TButtonControl ----

class TButtonControl : public TCustomControl {
public:
    explicit TButtonControl(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;
    // Held down by the mouse or Space, drawn pressed.
    bool GetPressed() const { return FPressed; }
    // The width the face needs to show all of itself: for a check box or
    // radio button its box, the gap, the whole caption and its focus frame; 0 for a face
    // laid out in any width (a push button centres its caption).
    virtual int GetFaceWidth() { return 0; }

protected:
    void CreateParams(TCreateParams& Params) override;
    // BN_CLICKED came back from the parent: toggle, check, or only click.
    virtual void Clicked() { Click(); }
    // The WM_GETDLGCODE answer.
    virtual LRESULT DialogCode() const { return DLGC_BUTTON; }
    // The caption's accelerator was typed with Alt.
    virtual void Accelerated();
    void notifyClicked();
    void setPressed(bool Value);
    // Caption in r, greyed when disabled; DT_ flags for alignment.
    void drawCaption(TCanvas* c, TRect r, unsigned format);
    // A check box or radio button face: the box drawn with the given
    // DFCS_ kind and check bits (pressed and disabled added here), the
    // caption beside it, and the focus rectangle.
    void paintBoxButton(unsigned State, TAlignment Alignment);
    // The face width of a box button: box, gap and caption.
    int boxFaceWidth();
    bool FPressed = false;
    bool FSpaceDown = false;
};

// ---- TButton ----

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);

    // Enter anywhere in the form clicks the default button (unless another
    // button has the focus, or the focused control takes Enter itself).
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    // Esc anywhere in the form clicks the cancel button.
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    // A click sets the parent form's ModalResult to this (mrNone: nothing).
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    // Whether Enter would click this button now (drawn with the default frame).
    bool IsActiveDefault() const;

    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    LRESULT DialogCode() const override;
    void Accelerated() override;

private:
    void defaultLookChanged();
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

// ---- TCheckBox ----

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    // Changing the state by code or by the user fires OnClick.
    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState Value);
    // With AllowGrayed a click cycles unchecked, grayed, checked.
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // taRightJustify (default): the box on the left, the caption to its right.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void Dispatch(TMessage& Message) override;
    int GetFaceWidth() override { return boxFaceWidth(); }

protected:
    void Paint() override;
    void Clicked() override { Toggle(); }
    virtual void Toggle();

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

// ---- TRadioButton ----

// Checking one turns off the other radio buttons of the same parent.  Only
// the checked one is a tab stop; the arrow keys move among them.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);

    bool GetChecked() const { return FChecked; }
    // Checking fires OnClick; unchecking does not.
    void SetChecked(bool Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    void Dispatch(TMessage& Message) override;
    int GetFaceWidth() override { return boxFaceWidth(); }

protected:
    void Paint() override;
    void Clicked() override { SetChecked(true); }
    LRESULT DialogCode() const override { return DLGC_BUTTON | DLGC_RADIOBUTTON; }

private:
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

// ---- TGroupBox ----

// A frame with its caption on the top line; children sit inside the frame.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    // Height of a line of the caption's font, measured once per font.
    int captionHeight();

private:
    int FCaptionHeight = -1;
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---- TRadioGroup ----

// A group box with one radio button per item, in Columns columns (filled
// top to bottom, then left to right).  OnClick fires when the user or the
// code changes ItemIndex.
class TRadioGroup : public TCustomGroupBox {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;

    TStrings* GetItems() const { return FItems.get(); }
    void SetItems(const TStrings* Value) { FItems->Assign(Value); }
    // -1: nothing chosen.  A value outside -1..Count-1 is brought into it.
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int GetColumns() const { return FColumns; }
    // 1..16; other values raise EInvalidArgument and change nothing.
    void SetColumns(int Value);
    // The radio button of an item (for tests and forms that adjust one).
    TRadioButton* GetButtons(int Index) const;

protected:
    void Resize() override;
    void Dispatch(TMessage& Message) override;

private:
    void updateButtons();
    void arrangeButtons();
    void buttonClicked(TObject* Sender);
    std::unique_ptr<TStringList> FItems;
    std::vector<std::unique_ptr<TRadioButton>> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

}  // namespace kiv
