// The inspector window.
//
// Order of the file: placing a stored layout (no window needed); the form
// and its components, built at the sizes of its form file; the layout in
// the registry; the event handlers.
#include "controls/InspForm.h"

#include "controls/Inspector.h"
#include "controls/KivSmallDialogs.h"
#include "model/Messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Registry.h"

namespace kiv {

const char16_t* const kInspFormLayoutKey = u"SOFTWARE\\KivLib";

// ---- Placing a stored layout ----

TRect PlaceInspForm(const TRect& Designed, const TInspFormLayout& Stored, TSize ScreenSize) {
    int left = Stored.Left.value_or(Designed.Left);
    int top = Stored.Top.value_or(Designed.Top);
    int width = Designed.Width();
    int height = Designed.Height();
    if (Stored.Width && *Stored.Width > 0 && *Stored.Width <= ScreenSize.cx) width = *Stored.Width;
    if (Stored.Height && *Stored.Height > 0 && *Stored.Height <= ScreenSize.cy) height = *Stored.Height;
    if (left < 0 || left > ScreenSize.cx - 10) left = 10;
    if (top < 0 || top > ScreenSize.cy - 20) top = 30;
    return Bounds(left, top, width, height);
}

// ---- The form ----

namespace {

template <class T>
T* inspFormPart(TComponent* Owner, TWinControl* Parent, const char16_t* Name) {
    auto* c = new T(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    return c;
}

TTabSheet* inspFormPage(TfrmInspForm* Form, const char16_t* Name, const char16_t* Caption, int ImageIndex) {
    auto* sheet = new TTabSheet(Form);
    sheet->SetName(Name);
    sheet->SetPageControl(Form->PageControl1);
    sheet->SetCaption(Caption);
    sheet->SetImageIndex(ImageIndex);
    return sheet;
}

}  // namespace

TfrmInspForm::TfrmInspForm(TComponent* AOwner, HWND ParentWindow)
    : TForm(AOwner), ParentWindow(ParentWindow) {
    SetName(u"frmInspForm");
    SetBorderStyle(bsSizeToolWin);
    SetCaption(u"frmInspForm");
    SetColor(clBtnFace);
    SetBounds(492, 137, 223, 390);

    pnlClient = inspFormPart<TPanel>(this, this, u"pnlClient");
    pnlClient->SetCaption(u"");
    pnlClient->SetAlign(alClient);
    pnlClient->SetBevelOuter(bvNone);
    pnlClient->OnResize = [this](TObject* Sender) { pnlClientResize(Sender); };

    cbbObject = inspFormPart<TComboBox>(this, pnlClient, u"cbbObject");
    cbbObject->SetBounds(1, 7, 213, 21);
    cbbObject->SetStyle(csDropDownList);
    cbbObject->SetItemHeight(13);
    cbbObject->SetAnchors(akLeft | akTop | akRight);

    PageControl1 = inspFormPart<TPageControl>(this, pnlClient, u"PageControl1");
    PageControl1->SetBounds(-3, 32, 221, 324);
    PageControl1->SetAnchors(akLeft | akTop | akRight);
    // The cell page shows the first image; the others name theirs.
    TabCell = inspFormPage(this, u"TabCell", u"Cell", 0);
    TabColumn = inspFormPage(this, u"TabColumn", u"Column", 2);
    TabGrid = inspFormPage(this, u"TabGrid", u"Grid", 1);
    TabReport = inspFormPage(this, u"TabReport", u"Report", 3);

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    OnDeactivate = [this](TObject* Sender) { FormDeactivate(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnMouseWheelDown = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
        FormMouseWheelDown(Sender, Shift, MousePos, Handled);
    };
    OnMouseWheelUp = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
        FormMouseWheelUp(Sender, Shift, MousePos, Handled);
    };
    // The object box, the first control of the tab order, has the focus when
    // the window shows, and a combo box keeps the wheel to itself: its wheel
    // goes to the window's handlers like the wheel of the other controls,
    // unless its list is down.
    cbbObject->OnMouseWheelDown = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
        if (!cbbObject->GetDroppedDown()) FormMouseWheelDown(Sender, Shift, MousePos, Handled);
    };
    cbbObject->OnMouseWheelUp = [this](TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
        if (!cbbObject->GetDroppedDown()) FormMouseWheelUp(Sender, Shift, MousePos, Handled);
    };
    FormCreate(this);
}

// The last layout is saved while the form is still whole.
TfrmInspForm::~TfrmInspForm() { DoDestroy(); }

void TfrmInspForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Owned by the designer's window: the tool window stays above it.
    Params.WndParent = ParentWindow;
}

// ---- The layout in the registry ----

void TfrmInspForm::SaveLayout() {
    // Nowhere to write (a file that cannot be made or written) leaves the
    // layout unsaved; closing and destruction go on.
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKey(kInspFormLayoutKey, true)) return;
        registry.WriteInteger(u"Left", GetLeft());
        registry.WriteInteger(u"Top", GetTop());
        registry.WriteInteger(u"Width", GetWidth());
        registry.WriteInteger(u"Height", GetHeight());
        registry.CloseKey();
    } catch (const Exception&) {
    }
}

void TfrmInspForm::Localize() {
    TInspFormLayout stored;
    try {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKey(kInspFormLayoutKey, false)) return;
        // A value that is missing or no integer leaves its edge as it is.
        const auto read = [&registry](const char16_t* Name) -> std::optional<int> {
            if (!registry.ValueExists(Name)) return std::nullopt;
            try {
                return registry.ReadInteger(Name);
            } catch (const ERegistryException&) {
                return std::nullopt;
            }
        };
        stored = {read(u"Left"), read(u"Top"), read(u"Width"), read(u"Height")};
        registry.CloseKey();
    } catch (const Exception&) {
        return;  // an unreadable registry: the layout stays as it is
    }
    const TRect r = PlaceInspForm(GetBoundsRect(), stored, TSize{Screen->GetWidth(), Screen->GetHeight()});
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// ---- Event handlers ----

void TfrmInspForm::FormCreate(TObject*) {
    const auto inspectorOn = [this](TTabSheet* Page) {
        auto* inspector = new TInspector(this);
        inspector->SetParent(Page);
        inspector->SetAlign(alClient);
        return inspector;
    };
    GridInspector = inspectorOn(TabGrid);
    CellInspector = inspectorOn(TabCell);
    ColumnInspector = inspectorOn(TabColumn);
    ReportInspector = inspectorOn(TabReport);
    PageControl1->SetActivePage(TabCell);
    SetDialogFont(this, SInspectorFormFontName, SInspectorFormFontSize, DEFAULT_CHARSET);
}

void TfrmInspForm::FormShow(TObject*) { Localize(); }

void TfrmInspForm::FormClose(TObject*, TCloseAction& Action) {
    SaveLayout();
    Action = caHide;
}

void TfrmInspForm::FormDestroy(TObject*) { SaveLayout(); }

void TfrmInspForm::FormDeactivate(TObject*) {
    // A value still being typed belongs to the row it was typed for.
    if (TInspector* inspector = ActiveInspector()) inspector->Deactivate();
}

void TfrmInspForm::FormResize(TObject*) { fitPageControl(); }

void TfrmInspForm::pnlClientResize(TObject*) { fitPageControl(); }

void TfrmInspForm::fitPageControl() {
    if (!pnlClient || !PageControl1) return;
    PageControl1->SetHeight(pnlClient->GetHeight() + 2 - PageControl1->GetTop());
}

TInspector* TfrmInspForm::ActiveInspector() const {
    TTabSheet* active = PageControl1->GetActivePage();
    if (active == TabCell) return CellInspector;
    if (active == TabGrid) return GridInspector;
    if (active == TabColumn) return ColumnInspector;
    return ReportInspector;
}

// The wheel over the window, with the focus on none of the inspectors'
// edit boxes (those scroll their own inspector), scrolls the inspector of
// the page shown by a line.
void TfrmInspForm::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool& Handled) {
    if (TInspector* inspector = ActiveInspector()) inspector->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    Handled = true;
}

void TfrmInspForm::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool& Handled) {
    if (TInspector* inspector = ActiveInspector()) inspector->Perform(WM_VSCROLL, SB_LINEUP, 0);
    Handled = true;
}

}  // namespace kiv
