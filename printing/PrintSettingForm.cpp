// The print-setting dialog (see PrintSettingForm.h).
#include "printing/PrintSettingForm.h"

#include <climits>
#include <cstring>

#include "model/Messages.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// Silver is the ground of both sheet pictures and Olive that of the printer picture; brushCopy
// uses each as its key colour, so no other pixel of those pictures may have that colour.
constexpr TColor Silver = TColor(0xC0C0C0);
constexpr TColor Olive = TColor(0x008080);

// Sheets of paper with their page numbers, as the collation pictures show
// them: Stacks of Pages sheets each, side by side (collated: 1 2 3, 1 2 3;
// not collated: 1 1, 2 2, 3 3), on a silver ground.
std::unique_ptr<TBitmap> sheetsPicture(int Width, int Height, bool Collated) {
    auto bitmap = std::make_unique<TBitmap>(Width, Height);
    TCanvas* c = bitmap->Canvas();
    c->GetBrush()->SetColor(Silver);
    c->FillRect(TRect{0, 0, Width, Height});
    c->GetPen()->SetColor(clBlack);
    c->GetFont()->SetName(u"Arial");
    // A negative height asks for a character height of 9 pixels rather than a cell height.
    c->GetFont()->SetHeight(-9);
    // Collated draws 2 stacks of 3 sheets numbered by sheet; not collated draws 3 stacks of 2
    // numbered by stack. Example: collated at 74 x 53 gives a stack width of 37, and sheet k=2 of
    // stack 1 spans x 47..72, y 10..51, with its digit at (50, 37).
    const int stacks = Collated ? 2 : 3, sheets = Collated ? 3 : 2;
    const int stackWidth = Width / stacks;
    for (int s = 0; s < stacks; ++s)
        for (int k = 0; k < sheets; ++k) {
            // Each later sheet sits 5 pixels further right and down and is drawn over the one
            // before, so the stack looks fanned.
            const int x = s * stackWidth + k * 5, y = k * 5;
            c->GetBrush()->SetColor(clWhite);
            c->Rectangle(x, y, x + stackWidth - 12, y + Height - 12);
            const int number = Collated ? k + 1 : s + 1;
            // A clear brush keeps the digit from filling its text cell with the brush colour, and
            // the style goes back to solid for the next sheet's white fill.
            c->GetBrush()->SetStyle(bsClear);
            c->TextOut(x + 3, y + Height - 26, IntToStr(number));
            c->GetBrush()->SetStyle(bsSolid);
        }
    return bitmap;
}

// An 18 x 16 printer on an olive ground.
std::unique_ptr<TBitmap> printerPicture() {
    auto bitmap = std::make_unique<TBitmap>(18, 16);
    TCanvas* c = bitmap->Canvas();
    c->GetBrush()->SetColor(Olive);
    c->FillRect(TRect{0, 0, 18, 16});
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetColor(clWhite);
    c->Rectangle(5, 1, 13, 7);
    c->GetBrush()->SetColor(clGray);
    c->Rectangle(1, 6, 17, 13);
    c->GetBrush()->SetColor(clWhite);
    c->Rectangle(5, 10, 13, 15);
    return bitmap;
}

// Source of Bitmap onto Dest of Canvas with Key replaced by the canvas's
// brush colour.
void brushCopy(TCanvas* Canvas, const TRect& Dest, TBitmap& Bitmap, const TRect& Source, TColor Key) {
    // The source part goes into a scratch bitmap first, so the key replacement never touches
    // Bitmap itself, which is copied from again on every paint.
    TBitmap copy(Source.Width(), Source.Height());
    TCanvas* c = copy.Canvas();
    c->CopyRect(TRect{0, 0, Source.Width(), Source.Height()}, Bitmap.Canvas(), Source);
    // ColorToRGB turns a system colour such as clBtnFace into a plain RGB value for SetPixel. Key
    // is compared as given, so it has to be a plain RGB colour.
    const TColor brush = ColorToRGB(Canvas->GetBrush()->GetColor());
    // The key replacement works pixel by pixel: the 74 x 53 collation picture costs 3,922 GetPixel
    // calls on each paint.
    for (int y = 0; y < Source.Height(); ++y)
        for (int x = 0; x < Source.Width(); ++x)
            if (c->GetPixel(x, y) == Key) c->SetPixel(x, y, brush);
    Canvas->CopyRect(Dest, c, TRect{0, 0, Source.Width(), Source.Height()});
}

void setPicture(TImage* Image, std::unique_ptr<TBitmap> Bitmap) {
    Image->GetPicture()->SetGraphic(Bitmap.get());
}

}  // namespace

TfrmPrintSetting::TfrmPrintSetting(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetClientWidth(485);
    SetClientHeight(234);
    createControls();
    if (Screen->GetMonitorCount() == 1) TForm::SetPosition(poScreenCenter);
    FCreating = true;
    SetCaption(LoadResString(SPrintCaption));
    GroupBox1->SetCaption(LoadResString(SPrinter));
    Label4->SetCaption(LoadResString(SName));
    PropButton->SetCaption(LoadResString(SPrinterProperty));
    GroupBox2->SetCaption(LoadResString(SPages));
    RB1->SetCaption(LoadResString(SAllPage));
    RB2->SetCaption(LoadResString(SCurrentPage));
    RB3->SetCaption(LoadResString(SNumbers));
    Label2->SetCaption(LoadResString(SNumbersExample));
    GroupBox3->SetCaption(LoadResString(SCopies));
    Label1->SetCaption(LoadResString(SNumberOfCopies));
    Label3->SetCaption(LoadResString(SCollate));
    Label5->SetCaption(LoadResString(SPrint));
    Button1->SetCaption(LoadResString(SOK));
    Button2->SetCaption(LoadResString(SCancel));
    CB2->GetItems()->Clear();
    CB2->GetItems()->Add(LoadResString(SPrintAllPages));
    CB2->GetItems()->Add(LoadResString(SPrintOddPages));
    CB2->GetItems()->Add(LoadResString(SPrintEvenPages));
    CB2->SetItemIndex(0);
    // The combo lists the printers in GetPrinters order, so the printer index also picks the
    // matching combo item.
    for (const WideString& name : Printer()->GetPrinters()) CB1->GetItems()->Add(name);
    FOriginalIndex = Printer()->GetPrinterIndex();
    CB1->SetItemIndex(FOriginalIndex);
    TFont* font = GetFont();
    font->SetName(LoadResString(SPrintFormFontName));
    // A size resource that is not a number falls back to 8 points.
    font->SetSize(StrToIntDef(LoadResString(SPrintFormFontSize), 8));
    // The GB2312 charset is chosen only when the resource names exactly that face.
    font->SetCharset(font->GetName() == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
    // Beside its label as the label measures in the dialog's font.
    CB2->SetLeft(Label5->GetLeft() + Label5->GetWidth() + 11);
    SetActiveControl(E1);
    // Until the form is shown, FCreating keeps RB3's click handler from moving focus to E2.
    OnShow = [this](TObject*) { FCreating = false; };
    OnCloseQuery = [this](TObject*, bool& CanClose) {
        // Only OK is checked; Cancel or the close box closes without parsing the list.
        if (GetModalResult() == mrOk) CanClose = pageListAccepted();
    };
    // Not on deactivation: switching to another window is no cancel.
    OnClose = [this](TObject*, TCloseAction&) {
        // CB1's OnChange switches the application's printer at once, so leaving without OK has to
        // put back the printer chosen at opening. An original index below 0 is never restored.
        if (GetModalResult() != mrOk && Printer()->GetPrinterIndex() != FOriginalIndex && FOriginalIndex >= 0)
            SetPrinter(FOriginalIndex);
    };
}

TfrmPrintSetting::~TfrmPrintSetting() = default;

void TfrmPrintSetting::createControls() {
    // place sets the parent and bounds and returns the control with its own type, so each member
    // gets its exact class.
    auto place = [](auto* Control, TWinControl* Parent, int Left, int Top, int Width, int Height) {
        Control->SetParent(Parent);
        Control->SetBounds(Left, Top, Width, Height);
        return Control;
    };
    GroupBox1 = place(new TGroupBox(this), this, 4, 8, 477, 49);
    Label4 = place(new TLabel(this), GroupBox1, 12, 22, 30, 13);
    CB1 = place(new TComboBox(this), GroupBox1, 48, 18, 320, 22);
    CB1->SetStyle(csOwnerDrawFixed);
    CB1->SetItemHeight(16);
    CB1->OnDrawItem = [this](TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
        drawPrinterItem(Index, Rect, State);
    };
    CB1->OnChange = [this](TObject*) { SetPrinter(CB1->GetItemIndex()); };
    PropButton = place(new TButton(this), GroupBox1, 384, 16, 75, 25);
    PropButton->OnClick = [this](TObject*) { PropertiesDlg(); };
    // Image1, CollateImg and NonCollateImg stay hidden; they only hold the bitmaps that
    // drawPrinterItem and paintCollation copy from.
    Image1 = place(new TImage(this), GroupBox1, 0, 0, 18, 16);
    Image1->SetVisible(false);
    setPicture(Image1, printerPicture());

    GroupBox2 = place(new TGroupBox(this), this, 4, 68, 265, 124);
    RB1 = place(new TRadioButton(this), GroupBox2, 12, 20, 120, 17);
    RB1->SetChecked(true);
    RB2 = place(new TRadioButton(this), GroupBox2, 12, 42, 120, 17);
    RB3 = place(new TRadioButton(this), GroupBox2, 12, 64, 60, 17);
    // Clicking RB3 moves focus into E2. E2's OnEnter checks RB3, so entering E2 by click or tab
    // also selects the number list.
    RB3->OnClick = [this](TObject*) {
        if (!FCreating && E2->CanFocus()) E2->SetFocus();
    };
    E2 = place(new TEdit(this), GroupBox2, 76, 62, 176, 21);
    E2->OnEnter = [this](TObject*) { RB3->SetChecked(true); };
    Label2 = place(new TLabel(this), GroupBox2, 12, 88, 240, 30);
    Label2->SetWordWrap(true);

    GroupBox3 = place(new TGroupBox(this), this, 280, 68, 201, 124);
    Label1 = place(new TLabel(this), GroupBox3, 12, 22, 66, 13);
    E1 = place(new TEdit(this), GroupBox3, 84, 18, 60, 21);
    E1->SetText(u"1");
    // The up-down keeps copies in 1..9999 without wrapping and writes its position into E1;
    // position 1 matches E1's starting text.
    UpDown1 = new TUpDown(this);
    UpDown1->SetParent(GroupBox3);
    UpDown1->SetMin(1);
    UpDown1->SetMax(9999);
    UpDown1->SetWrap(false);
    UpDown1->SetAssociate(E1);
    UpDown1->SetPosition(1);
    PB1 = place(new TPaintBox(this), GroupBox3, 12, 52, 92, 53);
    PB1->OnPaint = [this](TObject*) { paintCollation(); };
    CollateCB = place(new TCheckBox(this), GroupBox3, 112, 70, 17, 17);
    CollateCB->SetChecked(true);
    // The picture depends on the check, so every toggle has to repaint it.
    CollateCB->OnClick = [this](TObject*) { PB1->Invalidate(); };
    Label3 = place(new TLabel(this), GroupBox3, 132, 72, 60, 13);
    Label3->SetWordWrap(true);
    // The label toggles the box. The double-click uses the same handler, so a quick second click
    // counts as a toggle too.
    Label3->OnClick = [this](TObject*) { CollateCB->SetChecked(!CollateCB->GetChecked()); };
    Label3->OnDblClick = Label3->OnClick;
    CollateImg = place(new TImage(this), GroupBox3, 0, 0, 74, 53);
    CollateImg->SetVisible(false);
    setPicture(CollateImg, sheetsPicture(74, 53, true));
    NonCollateImg = place(new TImage(this), GroupBox3, 0, 0, 92, 40);
    NonCollateImg->SetVisible(false);
    setPicture(NonCollateImg, sheetsPicture(92, 40, false));

    // AutoSize gives Label5 its caption's width, and the constructor uses that width to place CB2
    // once the captions are loaded.
    Label5 = place(new TLabel(this), this, 12, 206, 30, 13);
    Label5->SetAutoSize(true);
    CB2 = place(new TComboBox(this), this, 50, 202, 100, 21);
    CB2->SetStyle(csDropDownList);
    Button1 = place(new TButton(this), this, 316, 200, 75, 25);
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button2 = place(new TButton(this), this, 402, 200, 75, 25);
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
}

void TfrmPrintSetting::SetPrinter(int Index) { SelectPrinterWithDefaults(Index); }

void TfrmPrintSetting::PropertiesDlg() {
    TPrinter* printer = Printer();
    WideString device, driver, port;
    HGLOBAL devMode = nullptr;
    printer->GetPrinter(device, driver, port, devMode);
    // Without a device-mode handle the buffer is sized for a bare DEVMODE; a handle smaller than
    // DEVMODE opens no dialog.
    const std::size_t size = devMode ? GlobalSize(devMode) : sizeof(DEVMODE);
    if (size < sizeof(DEVMODE)) return;
    // The driver writes into a fresh zeroed movable block, so the printer's current settings stay
    // as they are unless the dialog returns at least 1.
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (!copy) return;
    auto* mode = static_cast<DEVMODE*>(GlobalLock(copy));
    DEVMODE input;
    if (devMode) {
        // Only the fixed DEVMODE part is copied as input, while the output buffer gets the
        // handle's full size.
        std::memcpy(static_cast<void*>(&input), GlobalLock(devMode), sizeof input);
        GlobalUnlock(devMode);
    }
    // DM_IN_PROMPT shows the driver's dialog, DM_IN_BUFFER starts it from the input mode, and
    // DM_OUT_BUFFER writes the result into mode.
    const int result = DocumentProperties(Application->GetHandle(), device, mode, devMode ? &input : nullptr,
                                          DM_IN_PROMPT | DM_OUT_BUFFER | DM_IN_BUFFER);
    GlobalUnlock(copy);
    // A result below 1 frees the copy and leaves the printer unchanged.
    if (result < 1) {
        GlobalFree(copy);
        return;
    }
    // The driver's output becomes the current printer's device mode, with the same device, driver
    // and port names.
    printer->SetPrinter(device, driver, port, copy);
}

bool TfrmPrintSetting::pageListAccepted() {
    // Choices other than the number list need no check.
    if (!RB3->GetChecked()) return true;
    try {
        TStringList pages;
        // The pages go into a scratch list that is then dropped; the only thing that matters here
        // is whether ParsePageRange raises EConvertError.
        ParsePageRange(E2->GetText(), &pages, INT_MAX);
        return true;
    } catch (const EConvertError& e) {
        // The message shows the reason, and returning false keeps the dialog open with E2 still
        // holding the text.
        MessageBox(GetHandle(), e.Message(), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return false;
    }
}

void TfrmPrintSetting::paintCollation() {
    TCanvas* canvas = PB1->GetCanvas();
    // This button-face fill is also the brush colour that brushCopy puts in place of the silver
    // ground, so the sheets sit on the dialog's own colour.
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(PB1->GetClientRect());
    // Collated copies the 74 x 53 picture 8 pixels to the right; not collated copies the 92 x 40
    // picture 8 pixels down in the 92 x 53 box.
    if (CollateCB->GetChecked())
        brushCopy(canvas, TRect{8, 0, 82, 53}, *CollateImg->GetPicture()->GetBitmap(), TRect{0, 0, 74, 53},
                  Silver);
    else
        brushCopy(canvas, TRect{0, 8, 92, 48}, *NonCollateImg->GetPicture()->GetBitmap(), TRect{0, 0, 92, 40},
                  Silver);
}

void TfrmPrintSetting::drawPrinterItem(int Index, const TRect& Rect, unsigned /*State*/) {
    TCanvas* canvas = CB1->GetCanvas();
    // FillRect uses the canvas's current brush, and brushCopy turns the picture's olive ground
    // into that same colour, so the icon blends with the row behind it.
    canvas->FillRect(Rect);
    brushCopy(canvas, TRect{Rect.Left + 2, Rect.Top, Rect.Left + 20, Rect.Top + 16},
              *Image1->GetPicture()->GetBitmap(), TRect{0, 0, 18, 16}, Olive);
    // The icon is drawn even when Index is out of range; only the name needs a valid item.
    if (Index >= 0 && Index < CB1->GetItems()->GetCount())
        canvas->TextOut(Rect.Left + 24, Rect.Top + 1, CB1->GetItems()->Get(Index));
}

}  // namespace kiv
