// TPopupListBox: the list that drops down under the property inspector's
// edit box when a row's drop-down button is pressed.
//
// It is an owner-drawn list box that lives on the desktop as a thin-bordered
// tool window above every other window.  It never takes the focus (the
// inspector's edit box keeps it), yet it is told of a focus once, when its
// window is made, so that it draws its selection as a focused list.  The
// entry under the pointer becomes the selection as the pointer moves (hot
// tracking).  For colour rows each entry gets a swatch of the colour its
// text names; for enumeration rows the inspector's owner may draw a picture
// before each entry (the inspector's OnDrawItem).
//
// The inspector fills the list, sizes and places it, shows and hides it with
// SetWindowPos and reacts to its clicks (OnClick); the list only draws and
// tracks.
#pragma once

#include "platform/controls/ListBox.h"

namespace kiv {

class TInspector;
class TProp;

class TPopupListBox : public TCustomListBox {
public:
    // The list has no owner of its own: the inspector that makes it frees it.
    explicit TPopupListBox(TComponent* AOwner);

    // Entries are colour names: each gets a swatch.
    bool ColorMode = false;
    // The enumeration row being edited (its trimmed name, the row and the
    // inspector whose OnDrawItem draws the entries); empty and null otherwise.
    WideString PropName;
    TProp* Prop = nullptr;
    TInspector* OwnerInspector = nullptr;

    // The colour an entry text stands for: a colour name of the shared table
    // (without case), else an integer (decimal or "$" hexadecimal), else
    // white.  Never raises.
    static TColor EntryColor(const WideString& Text);

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;

private:
    void ListBox1DrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void ListBox1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void drawSwatchEntry(TCanvas* canvas, int index, const TRect& rect, bool highlighted);
    // Lets the owner inspector draw the picture of an enumeration entry;
    // answers the width it used (0 when it draws nothing).
    int drawOwnerPicture(TCanvas* canvas, int index, bool focused, TRect rect);
};

}  // namespace kiv
