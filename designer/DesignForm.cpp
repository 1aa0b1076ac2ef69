// Construction of the designer form.
//
// The constructor builds what a form file would hold: the image list, the
// main menu and the four drop-down menus, the cool bar with its two tool
// bars, the panels of the format tool bar and the stand-ins of the
// stream-declared file dialogs.  It binds every menu item, tool button and
// short cut to its command's one handler, then runs FormCreate, the form's
// creation handler, which makes the rest in fifteen steps (design grid,
// print component, dialogs, format controls, texts, item lists, inspector
// window and its pages, the grid's context menu).
#include <algorithm>
#include <memory>

#include "controls/DropDownButton.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivDialogs.h"
#include "controls/KivFlatControls.h"
#include "designer/DesignGlyphs.h"
#include "designer/KivDesign.h"
#include "model/Messages.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Label.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ImageList.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"
#include "printing/KivPrint.h"
#include "printing/PageSetupForm.h"

namespace kiv {

namespace {

// The form's size in its stream; WindowState maximises it when it shows.
constexpr int kFormWidth = 1024;
// SetBounds in the constructor uses this size together with kFormWidth.
constexpr int kFormHeight = 720;

// The filters of the stream-declared file dialogs.  Excel files are .xlsx.
constexpr const char16_t* kGridSaveFilter = u"Kiv Library Data (*.kld)|*.kld";
// Opening also offers any file, while saving offers only the .kld filter.
constexpr const char16_t* kGridOpenFilter = u"Kiv Library Data (*.kld)|*.kld|Any File (*.*)|*.*";
// The one Excel filter serves both the import and the export dialog.
constexpr const char16_t* kExcelFilter = u"Microsoft Excel WorkBook|*.xlsx";

// A component of the form under its name.
template <class T>
T* named(TComponent* Owner, const char16_t* Name) {
    // The new component gets Owner as its owner and takes the given name, which makes it reachable
    // under that name.
    auto* component = new T(Owner);
    component->SetName(Name);
    return component;
}

// Builds a 16 by 16 bitmap of one image from the list for controls that take a glyph bitmap
// instead of an image index. The bitmap is returned in a unique_ptr, and each caller passes it
// with get() inside a single statement.
std::unique_ptr<TBitmap> glyphBitmap(TCustomImageList& Images, int Index) {
    // The magenta background is the top-left and bottom-left pixel, which the
    // buttons take as transparent.
    auto bitmap = std::make_unique<TBitmap>(16, 16);
    // Filling the whole bitmap first leaves magenta wherever the drawn image leaves pixels
    // untouched, including the corner pixels.
    bitmap->Canvas()->GetBrush()->SetColor(0xFF00FF);
    bitmap->Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images.Draw(bitmap->Canvas(), 0, 0, Index);
    return bitmap;
}

}  // namespace

// ---- The form's stream ----

TfrmDesign::TfrmDesign(TComponent* AOwner) : TForm(AOwner) {
    // The bounds apply until the window state set next maximises the form.
    SetBounds(0, 0, kFormWidth, kFormHeight);
    // Key preview lets the form's OnKeyDown, bound below, see keys before the focused control.
    SetKeyPreview(true);
    SetWindowState(wsMaximized);
    // The image list must come first, because the menus, tool bars and glyph bitmaps all draw from
    // ImageList1.
    buildImages();
    // Menus come before the tool bars, because the four drop-down buttons take the ppm menus made
    // here. GridPopupMenu is made here too, before FormCreate hands it to the grid.
    buildMenus();
    buildToolBars();
    // Panels come after the tool bars, because they are parented to ToolBar1 and ToolBar2 and then
    // arrange both bars and add them as cool bar bands.
    buildPanels();
    // The stream dialogs must exist before FormCreate, which copies their filters into the wrapper
    // dialogs.
    buildStreamDialogs();

    // After FormShow, the optional OnDesignerShow hook receives the form itself.
    OnShow = [this](TObject* Sender) {
        FormShow(Sender);
        if (OnDesignerShow) OnDesignerShow(*this);
    };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    // FormCreate runs last inside the constructor: it needs the panels, images, popup menu and
    // stream dialogs built above, and its events are already bound.
    FormCreate(this);
}

TfrmDesign::~TfrmDesign() {
    // OnDestroy and the components go while this form's part still lives:
    // their events call its members, and the inspector rows point into the
    // item lists.  The components are told first, so a handler that runs
    // on the way (an edit losing the focus) can see the form is going.
    Destroying();
    DoDestroy();
    DestroyComponents();
}

void TfrmDesign::buildImages() {
    // Every menu item, tool button and glyph bitmap draws from this one list.
    ImageList1 = named<TImageList>(this, u"ImageList1");
    AddDesignGlyphs(*ImageList1);
}

void TfrmDesign::buildMenus() {
    MainMenu1 = named<TMainMenu>(this, u"MainMenu1");
    MainMenu1->SetImages(ImageList1);
    // An item under Parent, bound to Handler; a null name makes a separator.
    auto item = [this](TMenuItem* Parent, const char16_t* Name, std::function<void()> Handler = {},
                       int Image = -1, TShortCut Key = scNone) {
        // Every item is owned by the form. A null name gives an unnamed item captioned "-", and a
        // named item is captioned later by setMenuCaptions. The handler is wrapped so that it
        // ignores the Sender, and an image of -1 with scNone means no image and no short cut.
        auto* it = new TMenuItem(this);
        if (Name)
            it->SetName(Name);
        else
            it->SetCaption(u"-");
        it->SetImageIndex(Image);
        it->SetShortCut(Key);
        if (Handler) it->OnClick = [Handler = std::move(Handler)](TObject*) { Handler(); };
        Parent->Add(it);
        return it;
    };
    // Ctrl plus the key's character code, so ctrl('O') is Ctrl+O.
    auto ctrl = [](char Key) { return static_cast<TShortCut>(scCtrl | Key); };
    TMenuItem* root = MainMenu1->GetItems();

    menFile = item(root, u"menFile");
    menFileNew = item(
        menFile, u"menFileNew", [this] { menFileNewClick(this); }, dgNew);
    menOpen = item(
        menFile, u"menOpen", [this] { btnOpenClick(this); }, dgOpen, ctrl('O'));
    menImport = item(
        menFile, u"menImport", [this] { btnImportClick(this); }, dgImport, ctrl('I'));
    item(menFile, nullptr);
    menSave = item(
        menFile, u"menSave", [this] { btnSaveClick(this); }, dgSave, ctrl('S'));
    menSaveAS = item(menFile, u"menSaveAS", [this] { menSaveASClick(this); });
    menExport = item(
        menFile, u"menExport", [this] { btnExportClick(this); }, dgExport, ctrl('E'));
    item(menFile, nullptr);
    menPrintSetting = item(menFile, u"menPrintSetting", [this] { menPrintSettingClick(this); });
    menPrint = item(
        menFile, u"menPrint", [this] { menPrintClick(this); }, dgPrint);
    menPreview = item(
        menFile, u"menPreview", [this] { btnPrintClick(this); }, dgPreview);
    item(menFile, nullptr);
    menOK = item(
        menFile, u"menOK", [this] { btnOKClick(this); }, dgOK);
    // Unlike the unnamed separators this one is named, so the item helper sets only its name and
    // the caption "-" is given here.
    menLineOK = item(menFile, u"menLineOK");
    menLineOK->SetCaption(u"-");
    menCancel = item(
        menFile, u"menCancel", [this] { btnCancelClick(this); }, dgCancel);

    menEdit = item(root, u"menEdit");
    menCopy = item(
        menEdit, u"menCopy", [this] { btnCopyClick(this); }, dgCopy, ctrl('C'));
    menCut = item(
        menEdit, u"menCut", [this] { menCutClick(this); }, dgCut, ctrl('X'));
    menPaste = item(
        menEdit, u"menPaste", [this] { btnPasteClick(this); }, dgPaste, ctrl('V'));
    menDeleteOle = item(menEdit, u"menDeleteOle", [this] { menDeleteOleClick(this); });
    item(menEdit, nullptr);
    menMerge = item(
        menEdit, u"menMerge", [this] { btnMergeClick(this); }, dgMerge, ctrl('M'));
    menUnMerge = item(
        menEdit, u"menUnMerge", [this] { menUnMergeClick(this); }, dgUnMerge);
    item(menEdit, nullptr);
    // This Edit item has no handler of its own; it is a sub-menu whose two children run the
    // one-row and many-rows commands.
    menInsertRow = item(menEdit, u"menInsertRow", {}, dgInsertRow);
    menInsertARow = item(menInsertRow, u"menInsertARow", [this] { btnInsertRowClick(this); });
    menInsertMoreRow = item(menInsertRow, u"menInsertMoreRow", [this] { menInsertRowsClick(this); });
    menAppendRow = item(menEdit, u"menAppendRow", {}, dgAppendRow);
    menAddARow = item(menAppendRow, u"menAddARow", [this] { btnAppendRowClick(this); });
    menAddMoreRow = item(menAppendRow, u"menAddMoreRow", [this] { menAddRowsClick(this); });
    menInsertCol = item(menEdit, u"menInsertCol", {}, dgInsertCol);
    menInsertACol = item(menInsertCol, u"menInsertACol", [this] { btnInsertColClick(this); });
    menInsertMoreCol = item(menInsertCol, u"menInsertMoreCol", [this] { menInsertColsClick(this); });
    menAppendCol = item(menEdit, u"menAppendCol", {}, dgAppendCol);
    menAddACol = item(menAppendCol, u"menAddACol", [this] { btnAppendColClick(this); });
    menAddMoreCol = item(menAppendCol, u"menAddMoreCol", [this] { menAddColsClick(this); });
    item(menEdit, nullptr);
    menDeleteRow = item(
        menEdit, u"menDeleteRow", [this] { btnDelRowClick(this); }, dgDeleteRow);
    menDeleteCol = item(
        menEdit, u"menDeleteCol", [this] { btnDelColClick(this); }, dgDeleteCol);
    item(menEdit, nullptr);
    menAllFrame = item(
        menEdit, u"menAllFrame", [this] { btnAllFrameClick(this); }, dgAllFrame);
    menOutFrame = item(
        menEdit, u"menOutFrame", [this] { btnFrameClick(this); }, dgOutFrame);
    menNonFrame = item(
        menEdit, u"menNonFrame", [this] { btnNoFrameClick(this); }, dgNoFrame);
    item(menEdit, nullptr);
    menCellStyle = item(
        menEdit, u"menCellStyle", [this] { menCellStyleClick(this); }, dgCellStyle);
    item(menEdit, nullptr);
    menColumnStyle = item(
        menEdit, u"menColumnStyle", [this] { menColumnStyleClick(this); }, dgColumnStyle);
    item(menEdit, nullptr);
    menGetSizeFromPrinter =
        item(menEdit, u"menGetSizeFromPrinter", [this] { menGetSizeFromPrinterClick(this); });

    menView = item(root, u"menView");
    // F11 with an empty shift set toggles the inspector window.
    menInspector = item(
        menView, u"menInspector", [this] { menInspectorClick(this); }, dgInspector, ShortCut(VK_F11, {}));
    menPageLine = item(
        menView, u"menPageLine", [this] { menPageLineClick(this); }, dgPageLine);

    menInsert = item(root, u"menInsert");
    menInsertGraphic = item(
        menInsert, u"menInsertGraphic", [this] { menInsertGraphicClick(this); }, dgPicture, ctrl('G'));
    menInsertOle = item(menInsert, u"menInsertOle", [this] { menInsertOleClick(this); });

    menHelp = item(root, u"menHelp");
    menAbout = item(menHelp, u"menAbout", [this] { menAboutClick(this); });
    // The form takes the main menu once every item exists.
    SetMenu(MainMenu1);

    // The drop-down menus of the four row and column buttons: the one and
    // many commands again.
    auto dropDown = [&](const char16_t* Name, TMenuItem*& One, const char16_t* OneName,
                        std::function<void()> OneHandler, TMenuItem*& Many, const char16_t* ManyName,
                        std::function<void()> ManyHandler) {
        // Each drop-down menu is named and its two items are made by the same item helper, so the
        // form owns them as well; One and Many write the new items into the form's fields.
        auto* menu = named<TPopupMenu>(this, Name);
        One = item(menu->GetItems(), OneName, std::move(OneHandler));
        Many = item(menu->GetItems(), ManyName, std::move(ManyHandler));
        return menu;
    };
    // The drop-down items call the same handlers as the Edit menu's sub-menu items.
    ppmInsertRow = dropDown(
        u"ppmInsertRow", menInsertOneRow, u"menInsertOneRow", [this] { btnInsertRowClick(this); },
        menInsertRows, u"menInsertRows", [this] { menInsertRowsClick(this); });
    ppmAppendRow = dropDown(
        u"ppmAppendRow", menAddOneRow, u"menAddOneRow", [this] { btnAppendRowClick(this); }, menAddRows,
        u"menAddRows", [this] { menAddRowsClick(this); });
    ppmInsertCol = dropDown(
        u"ppmInsertCol", menInsertOneCol, u"menInsertOneCol", [this] { btnInsertColClick(this); },
        menInsertCols, u"menInsertCols", [this] { menInsertColsClick(this); });
    ppmAppendCol = dropDown(
        u"ppmAppendCol", menAddOneCol, u"menAddOneCol", [this] { btnAppendColClick(this); }, menAddCols,
        u"menAddCols", [this] { menAddColsClick(this); });

    // Filled from the Edit menu by InitPopupMenu, the last construction step.
    GridPopupMenu = named<TPopupMenu>(this, u"GridPopupMenu");
}

void TfrmDesign::buildToolBars() {
    // The cool bar sits at the top; its bands are added in buildPanels once both tool bars are
    // arranged.
    CoolBar1 = named<TCoolBar>(this, u"CoolBar1");
    CoolBar1->SetParent(this);
    CoolBar1->SetAlign(alTop);
    // Both bars are flat and auto-sized, with 24 by 23 buttons drawn from ImageList1. They get no
    // parent here; the cool bar takes them as bands later.
    auto bar = [this](const char16_t* Name) {
        auto* b = named<TToolBar>(this, Name);
        b->SetFlat(true);
        b->SetAutoSize(true);
        b->SetButtonWidth(24);
        b->SetButtonHeight(23);
        b->SetImages(ImageList1);
        return b;
    };
    ToolBar1 = bar(u"ToolBar1");
    ToolBar2 = bar(u"ToolBar2");

    auto button = [this](TToolBar* Bar, const char16_t* Name, int Image, std::function<void()> Handler,
                         TToolButtonStyle Style = tbsButton) {
        // Each button is owned by the form, shows its hint and is parented to its bar. Name and
        // handler are optional, as with the menu items.
        auto* b = new TToolButton(this);
        if (Name) b->SetName(Name);
        b->SetStyle(Style);
        b->SetImageIndex(Image);
        b->SetShowHint(true);
        if (Handler) b->OnClick = [Handler = std::move(Handler)](TObject*) { Handler(); };
        b->SetParent(Bar);
        return b;
    };
    // A gap is a separator button with no image and no handler; it is named only when it needs a
    // field, as btnLineOK does.
    auto gap = [&](TToolBar* Bar, const char16_t* Name = nullptr) {
        return button(Bar, Name, -1, {}, tbsSeparator);
    };

    // Upper bar: files, Excel, clipboard, rows and columns, page lines,
    // inspector, preview, then OK and Cancel and the progress panel.
    btnFileNew = button(ToolBar1, u"btnFileNew", dgNew, [this] { menFileNewClick(this); });
    btnOpen = button(ToolBar1, u"btnOpen", dgOpen, [this] { btnOpenClick(this); });
    btnSave = button(ToolBar1, u"btnSave", dgSave, [this] { btnSaveClick(this); });
    gap(ToolBar1);
    btnImport = button(ToolBar1, u"btnImport", dgImport, [this] { btnImportClick(this); });
    btnExport = button(ToolBar1, u"btnExport", dgExport, [this] { btnExportClick(this); });
    gap(ToolBar1);
    btnCopy = button(ToolBar1, u"btnCopy", dgCopy, [this] { btnCopyClick(this); });
    btnPaste = button(ToolBar1, u"btnPaste", dgPaste, [this] { btnPasteClick(this); });
    gap(ToolBar1);
    // The main part of a drop-down button runs the one-row command, and its arrow opens the menu
    // that offers one or many.
    btnInsertRow = button(
        ToolBar1, u"btnInsertRow", dgInsertRow, [this] { btnInsertRowClick(this); }, tbsDropDown);
    btnInsertRow->SetDropdownMenu(ppmInsertRow);
    btnAppendRow = button(
        ToolBar1, u"btnAppendRow", dgAppendRow, [this] { btnAppendRowClick(this); }, tbsDropDown);
    btnAppendRow->SetDropdownMenu(ppmAppendRow);
    gap(ToolBar1);
    btnDelRow = button(ToolBar1, u"btnDelRow", dgDeleteRow, [this] { btnDelRowClick(this); });
    gap(ToolBar1);
    btnInsertCol = button(
        ToolBar1, u"btnInsertCol", dgInsertCol, [this] { btnInsertColClick(this); }, tbsDropDown);
    btnInsertCol->SetDropdownMenu(ppmInsertCol);
    btnAppendCol = button(
        ToolBar1, u"btnAppendCol", dgAppendCol, [this] { btnAppendColClick(this); }, tbsDropDown);
    btnAppendCol->SetDropdownMenu(ppmAppendCol);
    gap(ToolBar1);
    btnDelCol = button(ToolBar1, u"btnDelCol", dgDeleteCol, [this] { btnDelColClick(this); });
    gap(ToolBar1);
    // The check button changes its own state; the command runs from the
    // posted message, so the menu item and the button agree afterwards.
    btnPageLine = button(
        ToolBar1, u"btnPageLine", dgPageLine, [this] { PostMessage(GetHandle(), CM_PAGELINE, 0, 0); },
        tbsCheck);
    btnShowPro = button(ToolBar1, u"btnShowPro", dgInspector, [this] { btnShowProClick(this); });
    btnPrint = button(ToolBar1, u"btnPrint", dgPreview, [this] { btnPrintClick(this); });
    gap(ToolBar1);
    btnOK = button(ToolBar1, u"btnOK", dgOK, [this] { btnOKClick(this); });
    // A named separator between OK and Cancel, the tool bar's partner of menLineOK.
    btnLineOK = gap(ToolBar1, u"btnLineOK");
    btnCancel = button(ToolBar1, u"btnCancel", dgCancel, [this] { btnCancelClick(this); });

    // Lower bar: merge, borders, the two format dialogs; the format and
    // size panels follow (buildPanels).
    btnMerge = button(ToolBar2, u"btnMerge", dgMerge, [this] { btnMergeClick(this); });
    gap(ToolBar2);
    btnAllFrame = button(ToolBar2, u"btnAllFrame", dgAllFrame, [this] { btnAllFrameClick(this); });
    btnFrame = button(ToolBar2, u"btnFrame", dgOutFrame, [this] { btnFrameClick(this); });
    btnNoFrame = button(ToolBar2, u"btnNoFrame", dgNoFrame, [this] { btnNoFrameClick(this); });
    gap(ToolBar2);
    // The style buttons run the same handlers as their Edit menu items.
    btnCellStyle = button(ToolBar2, u"btnCellStyle", dgCellStyle, [this] { menCellStyleClick(this); });
    gap(ToolBar2);
    btnColumnStyle =
        button(ToolBar2, u"btnColumnStyle", dgColumnStyle, [this] { menColumnStyleClick(this); });
    gap(ToolBar2);
}

void TfrmDesign::buildPanels() {
    // Each panel is 23 pixels high, matching the button height, with no outer bevel and no
    // caption, and is parented to its bar.
    auto panel = [this](TToolBar* Bar, const char16_t* Name, int Width) {
        auto* p = named<TPanel>(this, Name);
        p->SetCaption(u"");
        p->SetBevelOuter(bvNone);
        p->SetBounds(0, 0, Width, 23);
        p->SetParent(Bar);
        return p;
    };
    // The progress panel on the upper bar, after Cancel.
    Panel1 = panel(ToolBar1, u"Panel1", 160);
    ProgressBar = named<TProgressBar>(this, u"ProgressBar");
    ProgressBar->SetBounds(8, 4, 150, 16);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    // The bar starts hidden; the Excel import and export show it through TProgressShown and hide
    // it again.
    ProgressBar->SetVisible(false);
    ProgressBar->SetParent(Panel1);

    // The format panel: font name and size (made by FormCreate), bold,
    // italic, underline, the three alignments, fill and font colours.
    Panel3 = panel(ToolBar2, u"Panel3", 430);
    // Field is a reference to the form's member, so the loop can store each new button straight
    // into it.
    struct SpeedButton {
        TSpeedButton*& Field;
        const char16_t* Name;
        int Image, Left, Group, Tag;
        void (TfrmDesign::*Handler)(TObject*);
    };
    // Buttons in a run stand 23 pixels apart (190, 213, 236), and a gap follows before the
    // alignments at 265. The three alignments share group 3 and btnLeftJustifyClick and carry
    // their alignment in Tag; bold, italic and underline each have a group of their own.
    const SpeedButton speed[] = {
        {btnBold, u"btnBold", dgBold, 190, 4, 0, &TfrmDesign::btnBoldClick},
        {btnItalic, u"btnItalic", dgItalic, 213, 1, 0, &TfrmDesign::btnItalicClick},
        {btnUnderLine, u"btnUnderLine", dgUnderLine, 236, 2, 0, &TfrmDesign::btnUnderLineClick},
        {btnLeftJustify, u"btnLeftJustify", dgLeftJustify, 265, 3, taLeftJustify,
         &TfrmDesign::btnLeftJustifyClick},
        {btnCenter, u"btnCenter", dgCenter, 288, 3, taCenter, &TfrmDesign::btnLeftJustifyClick},
        {btnRightJustify, u"btnRightJustify", dgRightJustify, 311, 3, taRightJustify,
         &TfrmDesign::btnLeftJustifyClick},
    };
    for (const SpeedButton& s : speed) {
        auto* b = named<TSpeedButton>(this, s.Name);
        b->SetBounds(s.Left, 0, 23, 22);
        b->SetFlat(true);
        b->SetGroupIndex(s.Group);
        // Each of bold, italic and underline is alone in its group: all up
        // allowed makes it toggle.  One alignment is always down.
        b->SetAllowAllUp(s.Group != 3);
        b->SetTag(s.Tag);
        // The glyph bitmap is temporary and freed at the end of this statement.
        b->SetGlyph(glyphBitmap(*ImageList1, s.Image).get());
        b->SetShowHint(true);
        // The member pointer from the table is called on this form with the clicked button as
        // Sender.
        b->OnClick = [this, handler = s.Handler](TObject* Sender) { (this->*handler)(Sender); };
        b->SetParent(Panel3);
        // This writes into the form's own field, such as btnBold.
        s.Field = b;
    }
    // Left alignment starts down, so the alignment group begins with exactly one button down.
    btnLeftJustify->SetDown(true);

    // The size panel: two labels (their edits are made by FormCreate).
    Panel2 = panel(ToolBar2, u"Panel2", 180);
    lblRowHeight = named<TLabel>(this, u"lblRowHeight");
    lblRowHeight->SetBounds(4, 6, 40, 13);
    lblRowHeight->SetParent(Panel2);
    lblColWidth = named<TLabel>(this, u"lblColWidth");
    lblColWidth->SetBounds(104, 6, 40, 13);
    lblColWidth->SetParent(Panel2);
    // Both bars are arranged before they become cool bar bands, ToolBar2 first, as it now holds
    // its panels.
    ToolBar2->ArrangeButtons();
    ToolBar1->ArrangeButtons();
    CoolBar1->AddBand(ToolBar1);
    CoolBar1->AddBand(ToolBar2);
}

// Only the filters of these named dialogs are used later: FormCreate copies them into the wrapper
// dialogs. The ofFileMustExist options set here stay on these dialogs.
void TfrmDesign::buildStreamDialogs() {
    SaveGrid_ = named<TKivSaveDialog>(this, u"SaveGrid_");
    SaveGrid_->SetFilter(kGridSaveFilter);
    OpenGrid_ = named<TKivOpenDialog>(this, u"OpenGrid_");
    OpenGrid_->SetFilter(kGridOpenFilter);
    OpenGrid_->SetOptions(TOpenOptions(OpenGrid_->GetOptions()).Include(ofFileMustExist));
    ImportDialog_ = named<TKivOpenDialog>(this, u"ImportDialog_");
    ImportDialog_->SetFilter(kExcelFilter);
    ImportDialog_->SetOptions(TOpenOptions(ImportDialog_->GetOptions()).Include(ofFileMustExist));
    ExportDialog_ = named<TKivSaveDialog>(this, u"ExportDialog_");
    ExportDialog_->SetFilter(kExcelFilter);
}

// ---- The creation handler ----

void TfrmDesign::SetDesignFont(TFont& Font, const WideString& Name, const WideString& SizeText) {
    // A size text that is not a number gives 8.
    Font.SetName(Name);
    Font.SetSize(StrToIntDef(SizeText, 8));
    // The charset is chosen from the name the font reports after SetName: one fixed name gets
    // GB2312_CHARSET, and every other name gets DEFAULT_CHARSET.
    Font.SetCharset(Font.GetName() == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
}

// Takes the first line whose text equals Name ignoring case and stops looking there. With no match
// the index is -1, which clears the combo's selection, and -1 is also the answer.
int TfrmDesign::SelectFontLine(TKivFlatFontComboBox& Combo, const WideString& Name) {
    const TStrings* items = Combo.GetItems();
    int found = -1;
    for (int i = 0; i < items->GetCount() && found < 0; ++i)
        if (AnsiSameText(items->Get(i), Name)) found = i;
    Combo.SetItemIndex(found);
    return found;
}

// Shows the grid's font name and size in the format panel.
void TfrmDesign::ShowGridFontInToolBar() {
    SelectFontLine(*edtFont, KivGrid1->GetFont()->GetName());
    cbbFontSize->SetText(IntToStr(KivGrid1->GetFont()->GetSize()));
}

void TfrmDesign::FormCreate(TObject*) {
    // 1. State.
    FFileName.clear();
    // Starting clean, the form holds no file name and no unsaved changes.
    FModified = false;
    FClosing = false;
    FCellModifying = false;
    FUpdatingSizeEdits = false;

    // 2. The form's font.
    SetDesignFont(*GetFont(), LoadResString(SDesignFormFontName), LoadResString(SDesignFormFontSize));

    // 3. The design grid.
    KivGrid1 = named<TKivGrid>(this, u"KivGrid1");
    KivGrid1->SetParent(this);
    // The popup menu is still empty here; InitPopupMenu fills it in the last step.
    KivGrid1->SetPopupMenu(GridPopupMenu);
    KivGrid1->SetAlign(alClient);
    KivGrid1->OnAfterEnterCell = [this](TObject* Sender, int Row, int Col) {
        KivGrid1AfterSelectCell(Sender, Row, Col);
    };
    KivGrid1->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        KivGrid1KeyDown(Sender, Key, Shift);
    };
    KivGrid1->OnUpdateData = [this](TObject* Sender, int Row, int Col) {
        KivGrid1UpdateData(Sender, Row, Col);
    };
    KivGrid1->OnRichEditSelectionChange = [this](TObject* Sender) { RichEditSelectionChange(Sender); };
    // The seven sort, size, visibility and move events share this one handler, which drops the int
    // argument and calls OnChangeEvent.
    const TChangeEvent changed = [this](TObject* Sender, int) { OnChangeEvent(Sender); };
    KivGrid1->OnSorted = changed;
    KivGrid1->OnColVisibleChanged = changed;
    KivGrid1->OnColWidthChanged = changed;
    KivGrid1->OnColMoved = changed;
    KivGrid1->OnRowVisibleChanged = changed;
    KivGrid1->OnRowHeightChanged = changed;
    KivGrid1->OnRowMoved = changed;
    KivGrid1->OnFiltered = [this](TObject* Sender) { OnFilteredEvent(Sender); };

    // 4. The design print component.
    FDesignPrint = named<TKivPrint>(this, u"FDesignPrint");
    // The print component is bound to the design grid it prints and previews.
    FDesignPrint->SetKivGrid(KivGrid1);

    // 5. The dialog wrappers.
    FFontDialog = new TKivFontDialog(this);
    FExportDialog = new TKivSaveDialog(this);
    FImportDialog = new TKivOpenDialog(this);
    FSaveGridDialog = new TKivSaveDialog(this);
    FOpenGridDialog = new TKivOpenDialog(this);
    // A person at a display fills in page setup from the File menu, whether
    // or not the preview (which installs the same forms) has been opened.
    InstallPrintDialogForms();

    // 6. The size panel's edits: a typed value takes effect on Enter or when
    // the edit loses the focus, never on each key.
    edtRowHeight = named<TKivFlatEdit>(this, u"edtRowHeight");
    // Each edit keeps its own height; only its position and width are set here.
    edtRowHeight->SetBounds(48, 4, 50, edtRowHeight->GetHeight());
    edtRowHeight->SetParent(Panel2);
    edtRowHeight->OnKeyPress = [this](TObject* Sender, WideChar& Key) { edtRowHeightKeyPress(Sender, Key); };
    edtRowHeight->OnExit = [this](TObject* Sender) { edtRowHeightChange(Sender); };
    edtColWidth = named<TKivFlatEdit>(this, u"edtColWidth");
    edtColWidth->SetBounds(123, 4, 50, edtColWidth->GetHeight());
    edtColWidth->SetParent(Panel2);
    edtColWidth->OnKeyPress = [this](TObject* Sender, WideChar& Key) { edtColWidthKeyPress(Sender, Key); };
    edtColWidth->OnExit = [this](TObject* Sender) { edtColWidthChange(Sender); };

    // 7. The format panel.
    edtFont = named<TKivFlatFontComboBox>(this, u"edtFont");
    edtFont->SetBounds(3, 2, 133, edtFont->GetHeight());
    edtFont->SetParent(Panel3);
    // The font list is filled when the combo box gets its window.
    edtFont->HandleNeeded();
    SelectFontLine(*edtFont, KivGrid1->GetFont()->GetName());
    edtFont->OnChange = [this](TObject* Sender) { edtFontChange(Sender); };
    cbbFontSize = named<TKivFlatComboBox>(this, u"cbbFontSize");
    cbbFontSize->OnKeyPress = [this](TObject* Sender, WideChar& Key) { cbbFontSizeKeyPress(Sender, Key); };
    cbbFontSize->SetBounds(139, 2, 45, cbbFontSize->GetHeight());
    cbbFontSize->SetParent(Panel3);
    for (int size : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbbFontSize->GetItems()->Add(IntToStr(size));
    // The size text is cleared before OnChange is bound and set to the grid's size after it.
    cbbFontSize->SetText(u"");
    cbbFontSize->OnChange = [this](TObject* Sender) { cbbFontSizeChange(Sender); };
    cbbFontSize->SetText(IntToStr(KivGrid1->GetFont()->GetSize()));

    // The fill colour button starts with white as both its default and its selected colour.
    FBackColorButton = named<TColorButton>(this, u"FBackColorButton");
    FBackColorButton->SetParent(Panel3);
    FBackColorButton->SetLeft(358);
    FBackColorButton->SetTop(0);
    FBackColorButton->SetDefaultColor(0xFFFFFF);
    FBackColorButton->SetSelected(0xFFFFFF);
    FBackColorButton->OnSetColor = [this](TObject* Sender) { SetBackColorChange(Sender); };
    // Both colour buttons share the OnInitData handler.
    FBackColorButton->OnInitData = [this](TObject* Sender) { OnInitData(Sender); };

    FFontColorButton = named<TColorButton>(this, u"FFontColorButton");
    FFontColorButton->OnInitData = [this](TObject* Sender) { OnInitData(Sender); };
    // The font colour button's graphic is made from its glyph the same way as the speed buttons'
    // glyphs.
    FFontColorButton->SetGraphic(glyphBitmap(*ImageList1, dgFontColor).get());
    FFontColorButton->SetParent(Panel3);
    FFontColorButton->SetLeft(394);
    FFontColorButton->SetTop(0);
    FFontColorButton->OnSetColor = [this](TObject* Sender) { SetFontColorChange(Sender); };

    // 8. Texts from the message table.
    setTexts();

    // 9. The size panel's layout follows its labels' widths.
    layoutSizePanel();

    // 10. The file dialogs: titles from the message table, filters from the
    // stream's dialogs; their own default options stay.
    FSaveGridDialog->SetTitle(LoadResString(SSaveHint));
    FOpenGridDialog->SetTitle(LoadResString(SOpenHint));
    FImportDialog->SetTitle(LoadResString(SImportHint));
    FExportDialog->SetTitle(LoadResString(SExportHint));
    // Filters are copied from the stream dialogs made in buildStreamDialogs.
    FSaveGridDialog->SetFilter(SaveGrid_->GetFilter());
    FOpenGridDialog->SetFilter(OpenGrid_->GetFilter());
    FImportDialog->SetFilter(ImportDialog_->GetFilter());
    FExportDialog->SetFilter(ExportDialog_->GetFilter());

    // 11. Menu captions.
    setMenuCaptions();

    // 12. The item lists, then the paper list from the current printer.
    FItemLists = std::make_unique<TDesignItemLists>();
    GetSettings();

    // 13, 14. The inspector window and its four pages.
    buildInspectorWindow();

    // 15. The grid's context menu.
    InitPopupMenu();
}

void TfrmDesign::setTexts() {
    SetCaption(LoadResString(SDesignFormCaption));
    // Each entry pairs a control with the message id of its hint; ShowHint is switched on again
    // for every one of them.
    const struct {
        TControl* Control;
        int Id;
    } hints[] = {
        {btnShowPro, SShowInspectorHint},
        {btnExport, SExportHint},
        {btnImport, SImportHint},
        {btnOpen, SOpenHint},
        {btnSave, SSaveHint},
        {btnFileNew, SFileNewHint},
        {btnOK, SOkHint},
        {btnCancel, SCancelHint},
        {btnInsertRow, SInsertRowHint},
        {btnAppendRow, SAppendRowHint},
        {btnDelRow, SDeleteRowHint},
        {btnInsertCol, SInsertColHint},
        {btnAppendCol, SAppendColHint},
        {btnDelCol, SDeleteColHint},
        {btnMerge, SMergeHint},
        {btnAllFrame, SAllFrameHint},
        {btnFrame, SOuterFrameHint},
        {btnNoFrame, SNoFrameHint},
        {btnCopy, SCopyHint},
        {btnPaste, SPasteHint},
        {FBackColorButton, SBrushColorHint},
        {FFontColorButton, SFontColorHint},
        {btnPrint, SPreviewHint},
        {btnPageLine, SShowPageLineHint},
        {btnCellStyle, SCellStyleMenu},
        {btnColumnStyle, SColumnStyleMenu},
    };
    // Every control in the table must already exist, including the two colour buttons made in
    // FormCreate before this step.
    for (const auto& h : hints) {
        h.Control->SetHint(LoadResString(h.Id));
        h.Control->SetShowHint(true);
    }
    // The labels get their captions here, before layoutSizePanel measures them.
    lblRowHeight->SetCaption(LoadResString(SRowHeightLabel));
    lblColWidth->SetCaption(LoadResString(SColWidthLabel));
}

void TfrmDesign::setMenuCaptions() {
    // The items of the Edit menu's sub-menus and of the drop-down menus
    // share one entry per pair.
    const struct {
        TMenuItem* Item;
        int Id;
    } captions[] = {
        {menFileNew, SFileNew},
        {menFile, SFileMenu},
        {menOpen, SOpenMenu},
        {menSave, SSaveMenu},
        {menSaveAS, SSaveASMenu},
        {menImport, SImportMenu},
        {menExport, SExportMenu},
        {menPrintSetting, SPrintSetting},
        {menPrint, SPrintMenu},
        {menPreview, SPreviewMenu},
        {menOK, SApplyMenu},
        {menCancel, SExitMenu},
        {menEdit, SEditMenu},
        {menCopy, SCopyMenu},
        {menCut, SCutMenu},
        {menDeleteOle, SDeleteOleMenu},
        {menPaste, SPasteMenu},
        {menMerge, SMergeMenu},
        {menUnMerge, SUndoMergeMenu},
        {menInsertRow, SInsertRowMenu},
        {menAppendRow, SAppendRowMenu},
        {menInsertCol, SInsertColMenu},
        {menAppendCol, SAppendColMenu},
        {menDeleteRow, SDeleteRowMenu},
        {menDeleteCol, SDeleteColMenu},
        {menAllFrame, SAllFrameMenu},
        {menOutFrame, SOutFrameMenu},
        {menNonFrame, SNoFrameMenu},
        {menView, SViewMenu},
        {menInspector, SViewInspectorMenu},
        {menInsert, SInsertMenu},
        {menInsertGraphic, SInsertGraphicMenu},
        {menInsertOle, SInsertOleMenu},
        {menInsertARow, SInsertOneRowMenu},
        {menInsertOneRow, SInsertOneRowMenu},
        {menInsertMoreRow, SInsertRowsMenu},
        {menInsertRows, SInsertRowsMenu},
        {menInsertACol, SInsertOneColMenu},
        {menInsertOneCol, SInsertOneColMenu},
        {menInsertMoreCol, SInsertColsMenu},
        {menInsertCols, SInsertColsMenu},
        {menAddARow, SAppendOneRowMenu},
        {menAddOneRow, SAppendOneRowMenu},
        {menAddMoreRow, SAppendRowsMenu},
        {menAddRows, SAppendRowsMenu},
        {menAddACol, SAppendOneColMenu},
        {menAddOneCol, SAppendOneColMenu},
        {menAddMoreCol, SAppendColsMenu},
        {menAddCols, SAppendColsMenu},
        {menPageLine, SPageLineMenu},
        {menHelp, SHelpMenu},
        {menAbout, SAboutMenu},
        {menCellStyle, SCellStyleMenu},
        {menColumnStyle, SColumnStyleMenu},
        {menGetSizeFromPrinter, SGetGridSizeFromPrinterMenu},
    };
    // Paired items, such as menInsertARow and menInsertOneRow, take the same message id and so
    // show the same caption.
    for (const auto& c : captions) c.Item->SetCaption(LoadResString(c.Id));
}

// Lines the size panel up from left to right from each control's current right edge. With the
// widths given at construction, a label at 4 that is 40 wide puts its edit at 47; that 50-wide
// edit puts lblColWidth at 107, the column edit at 150, and the panel's client width at 200.
void TfrmDesign::layoutSizePanel() {
    auto right = [](const TControl* c) { return c->GetLeft() + c->GetWidth(); };
    edtRowHeight->SetLeft(right(lblRowHeight) + 3);
    lblColWidth->SetLeft(right(edtRowHeight) + 10);
    edtColWidth->SetLeft(right(lblColWidth) + 3);
    Panel2->SetClientWidth(right(edtColWidth));
    // The bar is arranged again because Panel2's width may have changed.
    ToolBar2->ArrangeButtons();
}

// Maps a page's callback id to the form's member of that name. None and Count give an empty
// TNotifyEvent.
TNotifyEvent TfrmDesign::designCallback(TDesignCallback Callback) {
    using CB = TDesignCallback;
    void (TfrmDesign::*handler)(TObject*) = nullptr;
    switch (Callback) {
        case CB::SelCellFieldName:
            handler = &TfrmDesign::SelCellFieldName;
            break;
        case CB::SelFont:
            handler = &TfrmDesign::SelFont;
            break;
        case CB::SelGraphic:
            handler = &TfrmDesign::SelGraphic;
            break;
        case CB::SelItems:
            handler = &TfrmDesign::SelItems;
            break;
        case CB::SelMask:
            handler = &TfrmDesign::SelMask;
            break;
        case CB::SelFieldName:
            handler = &TfrmDesign::SelFieldName;
            break;
        case CB::SelColumnGraphic:
            handler = &TfrmDesign::SelColumnGraphic;
            break;
        case CB::SelColumnItems:
            handler = &TfrmDesign::SelColumnItems;
            break;
        case CB::SelColumnMask:
            handler = &TfrmDesign::SelColumnMask;
            break;
        case CB::SelBackGroundGraphic:
            handler = &TfrmDesign::SelBackGroundGraphic;
            break;
        case CB::SelGridFont:
            handler = &TfrmDesign::SelGridFont;
            break;
        case CB::SelScroll16Bitmap:
            handler = &TfrmDesign::SelScroll16Bitmap;
            break;
        case CB::SelScroll18Bitmap:
            handler = &TfrmDesign::SelScroll18Bitmap;
            break;
        case CB::None:
        case CB::Count:
            break;
    }
    if (!handler) return {};
    // The event keeps this form and the member pointer, and calls the member with the Sender it
    // gets.
    return [this, handler](TObject* Sender) { (this->*handler)(Sender); };
}

void TfrmDesign::buildInspectorWindow() {
    // 13. A top-level tool window over the designer's window, placed in
    // screen coordinates from the form's client width at creation.
    FInspectorForm = new TfrmInspForm(this, GetHandle());
    FInspectorForm->SetName(u"FInspectorForm");
    const int width = 235, height = 370;
    // It stands 50 pixels in from the right edge and 50 below the cool bar: a client width of 1000
    // puts its left edge at 1000 - 235 - 50 = 715.
    FInspectorForm->SetBounds(GetClientWidth() - width - 50, CoolBar1->GetHeight() + 50, width, height);
    // Changing the inspector's tab runs OnTabChange.
    FInspectorForm->PageControl1->OnChange = [this](TObject* Sender) { OnTabChange(Sender); };
    FInspectorForm->OnHide = [this](TObject* Sender) { InspectorFormHide(Sender); };
    FInspectorForm->SetCaption(LoadResString(SInspectorCaption));

    // 14. The pages, Cell, Column, Grid, Report.
    const struct {
        TInspector* Inspector;
        TDesignPage Page;
        void (TfrmDesign::*Modify)(int);
    } pages[] = {
        {FInspectorForm->CellInspector, TDesignPage::Cell, &TfrmDesign::OnModify},
        {FInspectorForm->ColumnInspector, TDesignPage::Column, &TfrmDesign::OnColumnModify},
        {FInspectorForm->GridInspector, TDesignPage::Grid, &TfrmDesign::OnGridModify},
        {FInspectorForm->ReportInspector, TDesignPage::Report, &TfrmDesign::OnReportModify},
    };
    // FillDesignPage gets callbacks through this binder, which turns each callback id into a bound
    // handler by way of designCallback.
    const TDesignCallbackBinder bind = [this](TDesignCallback c) { return designCallback(c); };
    for (const auto& p : pages) {
        TInspector& insp = *p.Inspector;
        // All four pages share one expand handler, which tells the pages apart by comparing Sender
        // with each inspector.
        insp.OnClickSetsProp = [this](TObject* Sender, int Index, const WideString& Name, TSetsState& State) {
            OnClickSetsPropEvent(Sender, Index, Name, State);
        };
        insp.OnGetItemHeight = [this](TObject* Sender, const WideString& PropName, int& ItemHeight,
                                      int& ItemWidth) {
            OnGetItemHeight(Sender, PropName, ItemHeight, ItemWidth);
        };
        insp.OnDrawItem = [this](TObject* Sender, TCanvas* Canvas, const WideString& PropName, TProp* P,
                                 int Index, bool Focused, TRect& Rect, int& DrawWidth) {
            OnDrawItem(Sender, Canvas, PropName, P, Index, Focused, Rect, DrawWidth);
        };
        // The page's own modify member is called with the index the inspector passes.
        insp.OnModify = [this, modify = p.Modify](int Index) { (this->*modify)(Index); };
        insp.SetSplitPos(110);
        // Each page is filled with its rows, the shared item lists and callbacks, and the grid's
        // colour, and only then grown.
        FillDesignPage(insp, p.Page, *FItemLists, bind, KivGrid1->GetColor());
        insp.Grow();
    }
}

// ---- Messages ----

void TfrmDesign::Dispatch(TMessage& Message) {
    // Two messages of the form's own are handled here: CM_PAGELINE is the one btnPageLine posts.
    // Every other message goes to TForm::Dispatch.
    switch (Message.Msg) {
        case CM_LOGIN:
            CMLogin();
            return;
        case CM_PAGELINE:
            CMPageLine();
            return;
        default:
            TForm::Dispatch(Message);
    }
}

}  // namespace kiv
