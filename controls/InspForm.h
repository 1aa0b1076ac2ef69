// TfrmInspForm: the floating tool window that holds the grid designer's four
// property inspectors, one per tab page (cells, columns, the grid and the
// print report), above an object combo box.
//
// The designer makes it once over its own window (ParentWindow owns the
// tool window, which stays above it), fills the inspectors, shows and hides
// it and listens to the page control.  The window keeps its position and
// size in the registry from one run to the next (Localize on every show,
// SaveLayout on every close and at the end), routes the mouse wheel to the
// inspector of the visible page and commits a pending edit when it loses
// activation.  Closing hides it; the designer frees it.
//
// Where to put a stored layout is decided without a window, by
// PlaceInspForm, so the rules can be checked on their own.
#pragma once

#include <optional>

#include "platform/controls/ComboBox.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/Panel.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TInspector;

// The edges read back from the registry; a value that is missing or is no
// integer stays empty.
struct TInspFormLayout {
    std::optional<int> Left, Top, Width, Height;
};

// The window's bounds after a stored layout is applied to the bounds the
// designer gave it: each stored edge replaces the designer's, except a width
// or height that is not positive or is larger than the screen (the window
// would be made at that size).  A left edge that is negative or right of
// the screen width - 10 becomes 10, a top edge that is negative or below the
// screen height - 20 becomes 30, so the caption stays reachable.
TRect PlaceInspForm(const TRect& Designed, const TInspFormLayout& Stored, TSize ScreenSize);

// Where the layout lives: HKEY_LOCAL_MACHINE, this key, integer values
// "Left", "Top", "Width" and "Height".
extern const char16_t* const kInspFormLayoutKey;

class TfrmInspForm : public TForm {
public:
    TfrmInspForm(TComponent* AOwner, HWND ParentWindow);
    ~TfrmInspForm() override;

    // The components, named as their fields (FindComponent finds them).
    TPanel* pnlClient = nullptr;
    TComboBox* cbbObject = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabCell = nullptr;
    TTabSheet* TabColumn = nullptr;
    TTabSheet* TabGrid = nullptr;
    TTabSheet* TabReport = nullptr;

    // The window the tool window belongs to.
    HWND ParentWindow = nullptr;
    // Owned by the form, one on each page, filling it.
    TInspector* GridInspector = nullptr;
    TInspector* CellInspector = nullptr;
    TInspector* ColumnInspector = nullptr;
    TInspector* ReportInspector = nullptr;

    // Writes the window's left, top, width and height to the registry;
    // a key that cannot be written leaves the layout unsaved, silently.
    void SaveLayout();
    // Reads them back and places the window by PlaceInspForm; without the
    // key the window stays where it is.
    void Localize();

    // The inspector of the page shown.
    TInspector* ActiveInspector() const;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormResize(TObject* Sender);
    void pnlClientResize(TObject* Sender);
    void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
    void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    // The page control reaches down to the panel's bottom edge.
    void fitPageControl();
};

}  // namespace kiv
