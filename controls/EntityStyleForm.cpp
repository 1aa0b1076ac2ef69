// The format dialog: its controls in their places, the two loaders and the
// write-back (see EntityStyleForm.h).
//
//   ---- Construction ----  the form, then one builder per page, then
//                           FormCreate (EntityStylePages.cpp) fills the lists
//   ---- Loading ----       SetCell and SetColumn, sharing the number,
//                           alignment, font and pattern steps
//   ---- Writing back ----  btnOKClick checks first, then writes the
//                           selection through SetDataToCell / SetDataToColumn
#include "controls/EntityStyleForm.h"

#include <algorithm>

#include "controls/ColorForm.h"
#include "controls/KivDialogs.h"
#include "controls/KivResources.h"
#include "controls/KivSmallDialogs.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/controls/FormControls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ColorTables.h"

namespace kiv {

namespace {

// AutoSize is off, so the label keeps width W and a fixed height of 14 whatever the length of its
// resource caption.
TLabel* esLabel(TForm* Form, TWinControl* Parent, const char16_t* Name, int Id, int X, int Y, int W) {
    auto* l = MakeControl<TLabel>(Form, Parent, Name, X, Y, W, 14);
    l->SetAutoSize(false);
    l->SetCaption(LoadResString(Id));
    return l;
}

TCheckBox* esCheck(TForm* Form, TWinControl* Parent, const char16_t* Name, int Id, int X, int Y, int W) {
    auto* c = MakeControl<TCheckBox>(Form, Parent, Name, X, Y, W, 17);
    c->SetCaption(LoadResString(Id));
    return c;
}

// Items are added in the order of Items, and the first one is selected, so a new drop list is
// never without a selection.
TComboBox* esDropList(TForm* Form, TWinControl* Parent, const char16_t* Name, int X, int Y, int W,
                      std::initializer_list<int> Items) {
    auto* c = MakeControl<TComboBox>(Form, Parent, Name, X, Y, W, 21);
    c->SetStyle(csDropDownList);
    for (int id : Items) c->GetItems()->Add(LoadResString(id));
    c->SetItemIndex(0);
    return c;
}

TGroupBox* esGroup(TForm* Form, TWinControl* Parent, const char16_t* Name, int Id, int X, int Y, int W,
                   int H) {
    auto* g = MakeControl<TGroupBox>(Form, Parent, Name, X, Y, W, H);
    g->SetCaption(LoadResString(Id));
    return g;
}

// Sheets join the page control in the order they are made, and that order is the order of the
// tabs.
TTabSheet* esSheet(TForm* Form, TPageControl* Pages, const char16_t* Name, int Id) {
    auto* s = new TTabSheet(Form);
    s->SetName(Name);
    s->SetPageControl(Pages);
    s->SetCaption(LoadResString(Id));
    return s;
}

// An edit with an up-down beside it (inside the edit's former width).
TUpDown* esSpin(TForm* Form, TWinControl* Parent, TEdit*& Edit, const char16_t* EditName,
                const char16_t* UpDownName, int X, int Y, int W, int Min, int Max, int Initial) {
    // The up-down sits just right of the edit, at X + W, and is 15 wide. The edit's text is also
    // set directly to the initial value, so it shows the number before any window exists.
    Edit = MakeControl<TEdit>(Form, Parent, EditName, X, Y, W, 21);
    auto* u = MakeControl<TUpDown>(Form, Parent, UpDownName, X + W, Y, 15, 21);
    u->SetMin(Min);
    u->SetMax(Max);
    u->SetThousands(false);
    u->SetAssociate(Edit);
    u->SetPosition(Initial);
    Edit->SetText(IntToStr(Initial));
    return u;
}

// A margin as the model stores it: unsigned 16 bits, so a negative entry is 0.
Word esMarginValue(TUpDown* U) {
    // The spins allow -10000..10000, so only the lower bound bites: -5 is written as 0 and 70
    // stays 70. A value above 65535 would become 65535.
    return static_cast<Word>(std::clamp(TfrmEntityStyle::UpDownPosition(U), 0, 0xFFFF));
}

// A speed button of the pattern page: flat, in group 1, showing a swatch glyph.
TSpeedButton* esSwatchButton(TForm* Form, TWinControl* Parent, const WideString& Name, int X, int Y, int W,
                             int GlyphWidth, TColor Color) {
    auto* b = new TSpeedButton(Form);
    b->SetName(Name);
    b->SetParent(Parent);
    b->SetBounds(X, Y, W, 18);
    b->SetFlat(true);
    // Group index 1 makes the 40 swatches and the custom button one group, in which only one
    // button is down at a time.
    b->SetGroupIndex(1);
    b->SetGlyph(ColorSwatchGlyph(GlyphWidth, 14, Color).get());
    return b;
}

}  // namespace

// ---- Construction ----

int TfrmEntityStyle::UpDownPosition(TUpDown* U) {
    // Without a window there is nothing to ask, so the stored property is used. With a window,
    // UDM_GETPOS32 reads what the edit now holds; a nonzero error flag falls back to the property.
    if (!U->HandleAllocated()) return U->GetPosition();
    int error = 0;
    const auto pos = static_cast<int>(SendMessage(U->GetHandle(), UDM_GETPOS32, 0, PtrToLParam(&error)));
    return error ? U->GetPosition() : pos;
}

TfrmEntityStyle::TfrmEntityStyle(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(474);
    SetClientHeight(352);
    // The font comes first, so every control made below takes it.
    SetDialogFont(this, SEntityStyleFormFontName, SEntityStyleFormFontSize, -1);
    // GB2312 is chosen only when the dialog font's name contains that one name; any other name
    // gets ANSI.
    GetFont()->SetCharset(GetFont()->GetName().find(u"宋体") != WideString::npos ? GB2312_CHARSET
                                                                                 : ANSI_CHARSET);
    SetCaption(LoadResString(SCellStyleCaption));

    // The sheets are made before the builders, because each builder places its controls on its
    // sheet's field.
    PageControl1 = MakeControl<TPageControl>(this, this, u"PageControl1", 6, 6, 462, 306);
    tbsNumber = esSheet(this, PageControl1, u"tbsNumber", SNumberTabSheet);
    tbsAlign = esSheet(this, PageControl1, u"tbsAlign", SAlignTabSheet);
    tbsFont = esSheet(this, PageControl1, u"tbsFont", SFontTabSheet);
    tbsFrame = esSheet(this, PageControl1, u"tbsFrame", SFrameTabSheet);
    tbsPattern = esSheet(this, PageControl1, u"tbsPattern", SPatternTabSheet);
    tbsCellType = esSheet(this, PageControl1, u"tbsCellType", SCellTypeTabSheet);
    tbsProtect = esSheet(this, PageControl1, u"tbsProtect", SProtectTabSheet);
    PageControl1->SetActivePage(tbsNumber);

    buildNumberPage();
    buildAlignPage();
    buildFontPage();
    buildFramePage();
    buildPatternPage();
    buildCellTypePage();
    buildProtectPage();

    btnOK = MakeControl<TButton>(this, this, u"btnOK", 312, 320, 75, 25);
    btnOK->SetCaption(LoadResString(SOK));
    btnOK->SetDefault(true);
    // A value that cannot be converted is reported, as a handler's error is,
    // and the dialog stays open for the user to mend it.
    btnOK->OnClick = [this](TObject* s) {
        try {
            btnOKClick(s);
        } catch (const EConvertError& e) {
            Application->HandleException(this, e);
        }
    };
    btnCancel = MakeControl<TButton>(this, this, u"btnCancel", 393, 320, 75, 25);
    btnCancel->SetCaption(LoadResString(SCancel));
    btnCancel->SetCancel(true);
    // Cancel closes through its modal result alone; nothing is written back.
    btnCancel->SetModalResult(mrCancel);

    OnShow = [this](TObject* s) { FormShow(s); };
    // FormCreate runs after every builder, since it fills controls that the builders have already
    // made.
    FormCreate(this);
    // The edits tell their handlers of a text set by the loaders only once
    // they have windows.
    HandleNeeded();
}

TfrmEntityStyle::~TfrmEntityStyle() { FormDestroy(this); }

void TfrmEntityStyle::buildNumberPage() {
    TTabSheet* p = tbsNumber;
    lblClassType = esLabel(this, p, u"lblClassType", SClassTypeLabel, 8, 8, 120);
    lstClass = MakeControl<TListBox>(this, p, u"lstClass", 8, 26, 130, 238);
    for (int id : {SClass_Normal, SClass_Currency, SClass_Integer, SClass_PosInteger, SClass_NegInteger,
                   SClass_Float, SClass_PosFloat, SClass_NegFloat})
        lstClass->GetItems()->Add(LoadResString(id));
    lblClassType->SetFocusControl(lstClass);
    // A click by the user clears FKeepValueType, so from then on the chosen class is written back
    // even when the loaded type had no item.
    lstClass->OnClick = [this](TObject* s) {
        FKeepValueType = false;
        lstClassClick(s);
    };

    gbxClassExample = esGroup(this, p, u"gbxClassExample", SClassExampleLabel, 150, 20, 296, 56);
    lblClassExample = MakeControl<TLabel>(this, gbxClassExample, u"lblClassExample", 12, 26, 180, 16);
    lblClassExample->SetAutoSize(false);
    lblClassExample->SetCaption(u"");
    imgCurrency = MakeControl<TImage>(this, gbxClassExample, u"imgCurrency", 200, 24, 71, 19);
    if (auto bmp = LoadPackageBitmap(u"IMGCURRENCY")) imgCurrency->GetPicture()->Assign(bmp.get());
    imgCurrency->SetVisible(false);

    nbkClass = MakeControl<TNotebook>(this, p, u"nbkClass", 150, 90, 296, 100);
    // Page 0 holds only the integer thousands check, and page 1 holds the float controls; on
    // write-back, page index 1 selects the float fields.
    nbkClass->SetPages({u"Integer", u"Float"});
    nbkClass->SetVisible(false);
    TPage* integer = nbkClass->GetPage(0);
    TPage* fl = nbkClass->GetPage(1);
    integer->SetColor(clBtnFace);
    fl->SetColor(clBtnFace);
    chkThousandSept = esCheck(this, integer, u"chkThousandSept", SUseThousandSept, 8, 8, 260);
    lblDigits = esLabel(this, fl, u"lblDigits", SDigitsLabel, 8, 10, 72);
    udDigits = esSpin(this, fl, edtDigits, u"edtDigits", u"udDigits", 84, 6, 50, 0, 100, 0);
    lblDigits->SetFocusControl(edtDigits);
    chkFloatThousand = esCheck(this, fl, u"chkFloatThousand", SUseThousandSept, 8, 36, 260);
    chkTrimZero = esCheck(this, fl, u"chkTrimZero", STrimZero, 8, 60, 260);
    // All four number controls share one handler, so a change to any of them goes through the same
    // code.
    chkThousandSept->OnClick = [this](TObject* s) { chkThousandSeptClick(s); };
    chkFloatThousand->OnClick = [this](TObject* s) { chkThousandSeptClick(s); };
    chkTrimZero->OnClick = [this](TObject* s) { chkThousandSeptClick(s); };
    edtDigits->OnChange = [this](TObject* s) { chkThousandSeptClick(s); };
}

void TfrmEntityStyle::buildAlignPage() {
    TTabSheet* p = tbsAlign;
    struct Half {
        // Reference members, so that assigning h.Align and h.Control in the loop sets the form's
        // own fields.
        TGroupBox*& Align;
        TGroupBox*& Control;
        const char16_t* AlignName;
        const char16_t* ControlName;
        int AlignId, ControlId, X;
    };
    const Half halves[] = {
        {gbxTextAlign, gbxTextControl, u"gbxTextAlign", u"gbxTextControl", STextAlignLabel, STextControlLabel,
         6},
        {gbxGraphAlign, gbxGraphControl, u"gbxGraphAlign", u"gbxGraphControl", SGraphAlignLabel,
         SGraphControlLabel, 230},
    };
    // Text controls go on the left at X 6, and picture controls on the right at X 230. In each
    // half, a 76-high alignment group is above a 184-high control group at Y 86.
    for (const Half& h : halves) {
        h.Align = esGroup(this, p, h.AlignName, h.AlignId, h.X, 4, 218, 76);
        h.Control = esGroup(this, p, h.ControlName, h.ControlId, h.X, 86, 218, 184);
    }
    const auto aligns = [this](TGroupBox* g, TLabel*& hl, TLabel*& vl, TComboBox*& hc, TComboBox*& vc,
                               const char16_t* hln, const char16_t* vln, const char16_t* hcn,
                               const char16_t* vcn) {
        hl = esLabel(this, g, hln, SHorzAlign, 10, 22, 72);
        // The item index is cast straight to TAlignment or TVerAlignment when written back and is
        // set from the stored value when loaded, so item order is value order: left, right, centre
        // and top, bottom, centre.
        hc = esDropList(this, g, hcn, 86, 18, 120, {SLeftAlign, SRightAlign, SCenterAlign});
        vl = esLabel(this, g, vln, SVertAlign, 10, 48, 72);
        vc = esDropList(this, g, vcn, 86, 44, 120, {STopAlign, SBottomAlign, SCenterAlign});
        hl->SetFocusControl(hc);
        vl->SetFocusControl(vc);
    };
    aligns(gbxTextAlign, lblTextHorzAlign, lblTextVertAlign, cbbTextHorzAlign, cbbTextVertAlign,
           u"lblTextHorzAlign", u"lblTextVertAlign", u"cbbTextHorzAlign", u"cbbTextVertAlign");
    aligns(gbxGraphAlign, lblGraphHorzAlign, lblGraphVertAlign, cbbGraphHorzAlign, cbbGraphVertAlign,
           u"lblGraphHorzAlign", u"lblGraphVertAlign", u"cbbGraphHorzAlign", u"cbbGraphVertAlign");

    struct Margin {
        TGroupBox* Group;
        TLabel*& Label;
        TEdit*& Edit;
        TUpDown*& UpDown;
        const char16_t *LabelName, *EditName, *UpDownName;
        int Id, Col, Row;
    };
    const Margin margins[] = {
        {gbxTextControl, lblTextLMargin, edtTextLMargin, udTextLMargin, u"lblTextLMargin", u"edtTextLMargin",
         u"udTextLMargin", SLeftMargin, 0, 0},
        {gbxTextControl, lblTextRMargin, edtTextRMargin, udTextRMargin, u"lblTextRMargin", u"edtTextRMargin",
         u"udTextRMargin", SRightMargin, 1, 0},
        {gbxTextControl, lblTextTMargin, edtTextTMargin, udTextTMargin, u"lblTextTMargin", u"edtTextTMargin",
         u"udTextTMargin", STopMargin, 0, 1},
        {gbxTextControl, lblTextBMargin, edtTextBMargin, udTextBMargin, u"lblTextBMargin", u"edtTextBMargin",
         u"udTextBMargin", SBottomMargin, 1, 1},
        {gbxGraphControl, lblGraphLMargin, edtGraphLMargin, udGraphLMargin, u"lblGraphLMargin",
         u"edtGraphLMargin", u"udGraphLMargin", SLeftMargin, 0, 0},
        {gbxGraphControl, lblGraphRMargin, edtGraphRMargin, udGraphRMargin, u"lblGraphRMargin",
         u"edtGraphRMargin", u"udGraphRMargin", SRightMargin, 1, 0},
        {gbxGraphControl, lblGraphTMargin, edtGraphTMargin, udGraphTMargin, u"lblGraphTMargin",
         u"edtGraphTMargin", u"udGraphTMargin", STopMargin, 0, 1},
        {gbxGraphControl, lblGraphBMargin, edtGraphBMargin, udGraphBMargin, u"lblGraphBMargin",
         u"edtGraphBMargin", u"udGraphBMargin", SBottomMargin, 1, 1},
    };
    for (const Margin& m : margins) {
        // Two columns and two rows of margins: column 1 row 1 (the bottom margin) gives x 112 and
        // y 50, so the label is at y 54, the edit at x 162 and the up-down at x 196.
        const int x = 8 + m.Col * 104, y = 22 + m.Row * 28;
        m.Label = esLabel(this, m.Group, m.LabelName, m.Id, x, y + 4, 48);
        // Negative entries are accepted here but written back as 0 by esMarginValue.
        m.UpDown = esSpin(this, m.Group, m.Edit, m.EditName, m.UpDownName, x + 50, y, 34, -10000, 10000, 0);
        m.Label->SetFocusControl(m.Edit);
    }
    chkWordWrap = esCheck(this, gbxTextControl, u"chkWordWrap", SWordWrap, 10, 90, 196);
    chkVerticalText = esCheck(this, gbxTextControl, u"chkVerticalText", SVerticalText, 10, 116, 196);
    chkScaleFont = esCheck(this, gbxTextControl, u"chkScaleFont", SScaleFont, 10, 142, 196);
    // Each check has its own handler; loadNumberAndAlign depends on these handlers to keep the
    // three checks from clashing.
    chkWordWrap->OnClick = [this](TObject* s) { chkWordWrapClick(s); };
    chkVerticalText->OnClick = [this](TObject* s) { chkVerticalTextClick(s); };
    chkScaleFont->OnClick = [this](TObject* s) { chkScaleFontClick(s); };
}

void TfrmEntityStyle::buildFontPage() {
    TTabSheet* p = tbsFont;
    lblFontName = esLabel(this, p, u"lblFontName", SFontName, 8, 6, 150);
    edtFontName = MakeControl<TEdit>(this, p, u"edtFontName", 8, 22, 172, 21);
    lstFontName = MakeControl<TListBox>(this, p, u"lstFontName", 8, 44, 172, 124);
    lstFontName->SetStyle(lbOwnerDrawFixed);
    lstFontName->SetItemHeight(16);
    lblFontStyle = esLabel(this, p, u"lblFontStyle", SFontStyle, 188, 6, 100);
    edtFontStyle = MakeControl<TEdit>(this, p, u"edtFontStyle", 188, 22, 110, 21);
    lstFontStyle = MakeControl<TListBox>(this, p, u"lstFontStyle", 188, 44, 110, 124);
    // Items in this order make the index bold * 2 + italic, the same rule that loadFont uses to
    // pick an item and that SetDataToCell's switch turns back into a style.
    for (int id : {SFontNormalStyle, SFontItalicStyle, SFontBoldStyle, SFontBoldItalicStyle})
        lstFontStyle->GetItems()->Add(LoadResString(id));
    lblFontSize = esLabel(this, p, u"lblFontSize", SFontSize, 306, 6, 70);
    edtFontSize = MakeControl<TEdit>(this, p, u"edtFontSize", 306, 22, 70, 21);
    lstFontSize = MakeControl<TListBox>(this, p, u"lstFontSize", 306, 44, 70, 124);
    lblFontName->SetFocusControl(edtFontName);
    lblFontStyle->SetFocusControl(edtFontStyle);
    lblFontSize->SetFocusControl(edtFontSize);
    lstFontName->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
        lstFontNameDrawItem(c, i, r, s);
    };
    lstFontName->OnClick = [this](TObject* s) { lstFontNameClick(s); };
    lstFontStyle->OnClick = [this](TObject* s) { lstFontStyleClick(s); };
    lstFontSize->OnClick = [this](TObject* s) { lstFontSizeClick(s); };
    edtFontName->OnChange = [this](TObject* s) { edtFontNameChange(s); };
    edtFontStyle->OnChange = [this](TObject* s) { edtFontStyleChange(s); };
    edtFontSize->OnChange = [this](TObject* s) { edtFontSizeChange(s); };

    gbxFontEffect = esGroup(this, p, u"gbxFontEffect", SFontEffect, 8, 174, 172, 96);
    chkStrikeOut = esCheck(this, gbxFontEffect, u"chkStrikeOut", SFontStrikeOut, 10, 18, 150);
    chkUnderline = esCheck(this, gbxFontEffect, u"chkUnderline", SFontUnderLine, 10, 40, 150);
    lblFontColor = esLabel(this, gbxFontEffect, u"lblFontColor", SFontColor, 8, 70, 34);
    cbbFontColor = MakeControl<TComboBox>(this, gbxFontEffect, u"cbbFontColor", 42, 66, 124, 22);
    // The colour combo is owner-drawn, and its items are colour texts: loadFont adds a missing
    // one, and SetDataToCell converts the text with TextToColor.
    cbbFontColor->SetStyle(csOwnerDrawFixed);
    cbbFontColor->SetItemHeight(16);
    lblFontColor->SetFocusControl(cbbFontColor);
    chkStrikeOut->OnClick = [this](TObject* s) { chkStrikeOutClick(s); };
    chkUnderline->OnClick = [this](TObject* s) { chkUnderlineClick(s); };
    cbbFontColor->OnChange = [this](TObject* s) { cbbFontColorChange(s); };
    cbbFontColor->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
        cbbFontColorDrawItem(c, i, r, s);
    };

    gbxFontExample = esGroup(this, p, u"gbxFontExample", SFontExample, 188, 174, 262, 64);
    pnlFontExample = MakeControl<TPanel>(this, gbxFontExample, u"pnlFontExample", 10, 18, 242, 38);
    pnlFontExample->SetBevelOuter(bvLowered);
    pnlFontExample->SetCaption(u"AaBbYyZz");
    // The sample starts from the dialog's font, and ParentFont is then turned off so later changes
    // stay on the sample alone.
    pnlFontExample->GetFont()->Assign(*GetFont());
    pnlFontExample->SetParentFont(false);
    lblFontCharset = esLabel(this, p, u"lblFontCharset", SFontCharset, 188, 250, 56);
    cbbFontCharset = MakeControl<TComboBox>(this, p, u"cbbFontCharset", 246, 246, 204, 21);
    cbbFontCharset->SetStyle(csDropDownList);
    // Each charset item carries its charset value as its object, which loadFont matches and
    // SetDataToCell writes back.
    lblFontCharset->SetFocusControl(cbbFontCharset);
    cbbFontCharset->OnChange = [this](TObject* s) { cbbFontCharsetChange(s); };
}

void TfrmEntityStyle::buildFramePage() {
    TTabSheet* p = tbsFrame;
    lblLine = esLabel(this, p, u"lblLine", SLineLabel, 8, 6, 100);
    imgLine = MakeControl<TImage>(this, p, u"imgLine", 36, 24, 150, 90);
    lblFrame = esLabel(this, p, u"lblFrame", SFrameLabel, 232, 6, 100);
    imgFrame = MakeControl<TImage>(this, p, u"imgFrame", 262, 24, 150, 90);
    if (auto bmp = LoadPackageBitmap(u"IMGLINE")) imgLine->GetPicture()->Assign(bmp.get());
    if (auto bmp = LoadPackageBitmap(u"IMGFRAME")) imgFrame->GetPicture()->Assign(bmp.get());
    // Clicks on the two diagrams go to their own handlers, given the click position within the
    // picture.
    imgLine->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        imgLineMouseDown(s, b, sh, x, y);
    };
    imgFrame->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        imgFrameMouseDown(s, b, sh, x, y);
    };

    // Six 28 x 28 buttons under each diagram: all, top, bottom, left, right, none.
    struct Btn {
        TSpeedButton*& Button;
        const char16_t* Name;
        const char16_t* Glyph;
        void (TfrmEntityStyle::*Click)(TObject*);
    };
    const Btn lines[] = {
        {btnAllLine, u"btnAllLine", u"BTNALLLINE", &TfrmEntityStyle::btnAllLineClick},
        {btnTopLine, u"btnTopLine", u"BTNTOPLINE", &TfrmEntityStyle::btnTopLineClick},
        {btnBottomLine, u"btnBottomLine", u"BTNBOTTOMLINE", &TfrmEntityStyle::btnBottomLineClick},
        {btnLeftLine, u"btnLeftLine", u"BTNLEFTLINE", &TfrmEntityStyle::btnLeftLineClick},
        {btnRightLine, u"btnRightLine", u"BTNRIGHTLINE", &TfrmEntityStyle::btnRightLineClick},
        {btnLineNone, u"btnLineNone", u"BTNLINENONE", &TfrmEntityStyle::btnLineNoneClick},
    };
    const Btn frames[] = {
        {btnAllFrame, u"btnAllFrame", u"BTNALLFRAME", &TfrmEntityStyle::btnAllFrameClick},
        {btnTopFrame, u"btnTopFrame", u"BTNTOPFRAME", &TfrmEntityStyle::btnTopFrameClick},
        {btnBottomFrame, u"btnBottomFrame", u"BTNBOTTOMFRAME", &TfrmEntityStyle::btnBottomFrameClick},
        {btnLeftFrame, u"btnLeftFrame", u"BTNLEFTFRAME", &TfrmEntityStyle::btnLeftFrameClick},
        {btnRightFrame, u"btnRightFrame", u"BTNRIGHTFRAME", &TfrmEntityStyle::btnRightFrameClick},
        {btnFrameNone, u"btnFrameNone", u"BTNFRAMENONE", &TfrmEntityStyle::btnFrameNoneClick},
    };
    // Six buttons 34 apart at y 122: the line row runs from x 8 to x 178, and the frame row from
    // 232 to 402.
    const auto row = [&](const Btn(&buttons)[6], int x0) {
        for (int i = 0; i < 6; ++i) {
            const Btn& b = buttons[i];
            b.Button = MakeControl<TSpeedButton>(this, p, b.Name, x0 + i * 34, 122, 28, 28);
            b.Button->SetFlat(true);
            if (auto bmp = LoadPackageBitmap(b.Glyph)) b.Button->SetGlyph(bmp.get());
            // The member pointer is copied into the lambda, because b refers to an array element
            // that no longer exists once the builder returns.
            const auto handler = b.Click;
            b.Button->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        }
    };
    row(lines, 8);
    row(frames, 232);

    // Placeholders over the diagrams (diagram coordinates plus the
    // diagram's place): the sides meet without covering each other.
    struct Holder {
        TShape*& Shape;
        const char16_t* Name;
        TImage* Diagram;
        TRect Bounds;
    };
    // Bounds are in diagram coordinates: TopFrame1 is at imgFrame's place (262, 24) plus (11, 8),
    // so at (273, 32), and is 130 wide and 1 high.
    const Holder holders[] = {
        {TopFrame1, u"TopFrame1", imgFrame, {11, 8, 141, 9}},
        {LeftFrame1, u"LeftFrame1", imgFrame, {8, 11, 9, 80}},
        {BottomFrame1, u"BottomFrame1", imgFrame, {11, 80, 141, 81}},
        {RightFrame1, u"RightFrame1", imgFrame, {141, 11, 142, 80}},
        {TopLine1, u"TopLine1", imgLine, {11, 8, 141, 9}},
        {LeftLine1, u"LeftLine1", imgLine, {8, 11, 9, 80}},
        {BottomLine1, u"BottomLine1", imgLine, {11, 80, 141, 81}},
        {RightLine1, u"RightLine1", imgLine, {141, 11, 142, 80}},
    };
    for (const Holder& h : holders) {
        h.Shape =
            MakeControl<TShape>(this, p, h.Name, h.Diagram->GetLeft() + h.Bounds.Left,
                                h.Diagram->GetTop() + h.Bounds.Top, h.Bounds.Width(), h.Bounds.Height());
        // The placeholders start hidden; the frame page shows them as sides are switched on.
        h.Shape->SetVisible(false);
    }

    lblFrameStyle = esLabel(this, p, u"lblFrameStyle", SFrameStyle, 8, 168, 40);
    cbbFrameStyle = MakeControl<TComboBox>(this, p, u"cbbFrameStyle", 50, 164, 150, 24);
    cbbFrameStyle->SetStyle(csOwnerDrawFixed);
    cbbFrameStyle->SetItemHeight(22);
    // Pen style names as item text; the combo draws each item itself at 22 pixels high.
    for (const char16_t* s :
         {u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot", u"psClear", u"psInsideFrame"})
        cbbFrameStyle->GetItems()->Add(s);
    cbbFrameStyle->SetItemIndex(0);
    cbbFrameStyle->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
        cbbFrameStyleDrawItem(c, i, r, s);
    };
    lblFrameStyle->SetFocusControl(cbbFrameStyle);
    lblFrameWidth = esLabel(this, p, u"lblFrameWidth", SFrameWidth, 232, 168, 40);
    // The frame width is limited to 1..3 and starts at 1.
    udFrameWidth = esSpin(this, p, edtFrameWidth, u"edtFrameWidth", u"udFrameWidth", 274, 164, 40, 1, 3, 1);
    lblFrameWidth->SetFocusControl(edtFrameWidth);
    lblFrameColor = esLabel(this, p, u"lblFrameColor", SFrameColor, 8, 206, 40);
    cbbFrameColor = MakeControl<TComboBox>(this, p, u"cbbFrameColor", 50, 202, 150, 22);
    cbbFrameColor->SetStyle(csOwnerDrawFixed);
    cbbFrameColor->SetItemHeight(16);
    // The frame colour combo reuses the font colour's draw handler, so both combos draw their
    // colours the same way.
    cbbFrameColor->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
        cbbFontColorDrawItem(c, i, r, s);
    };
    lblFrameColor->SetFocusControl(cbbFrameColor);
}

void TfrmEntityStyle::buildPatternPage() {
    TTabSheet* p = tbsPattern;
    lblBackColor = esLabel(this, p, u"lblBackColor", SCellBackColorLabel, 8, 8, 160);
    lblPaletteColor = esLabel(this, p, u"lblPaletteColor", SFontColor, 16, 30, 60);
    // Eight swatches per row, 20 pixels apart: i = 13 is column 5, row 1, so at (116, 68), named
    // btnColor14, with palette entry 13.
    for (int i = 0; i < 40; ++i) {
        ColorButtons[static_cast<size_t>(i)] =
            esSwatchButton(this, p, WideString(u"btnColor").append(IntToStr(i + 1)), 16 + (i % 8) * 20,
                           48 + (i / 8) * 20, 18, 14, kColorPalette[static_cast<size_t>(i)]);
    }
    // The custom button is twice as wide as a swatch, and its glyph is 32 wide.
    btnCustom = esSwatchButton(this, p, u"btnCustom", 16, 152, 36, 32, clWhite);
    btnCustom->SetHint(LoadResString(SCustomColorHint));
    btnCustom->SetShowHint(true);
    btnCustom->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        btnCustomMouseDown(s, b, sh, x, y);
    };
    btnCustom->OnClick = [this](TObject* s) { btnCustomClick(s); };
    // One button of the group is down before any loader runs, so PressedColor always has a pressed
    // button to read.
    ColorButtons[39]->SetDown(true);  // white

    lblBrushStyle = esLabel(this, p, u"lblBrushStyle", SCellBackStyle, 16, 194, 40);
    cbbBrushStyle = MakeControl<TComboBox>(this, p, u"cbbBrushStyle", 60, 190, 150, 24);
    cbbBrushStyle->SetStyle(csOwnerDrawFixed);
    cbbBrushStyle->SetItemHeight(22);
    // The item index is cast to TBrushStyle on write-back and set from it on load, so these names
    // follow the enum order.
    for (const char16_t* s : {u"bsSolid", u"bsClear", u"bsHorizontal", u"bsVertical", u"bsFDiagonal",
                              u"bsBDiagonal", u"bsCross", u"bsDiagCross"})
        cbbBrushStyle->GetItems()->Add(s);
    cbbBrushStyle->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
        cbbBrushStyleDrawItem(c, i, r, s);
    };
    lblBrushStyle->SetFocusControl(cbbBrushStyle);
}

void TfrmEntityStyle::buildCellTypePage() {
    TTabSheet* p = tbsCellType;
    lblCellType = esLabel(this, p, u"lblCellType", SCellTypeLabel, 8, 8, 100);
    lstCellType = MakeControl<TListBox>(this, p, u"lstCellType", 8, 26, 150, 238);
    // The item index doubles as the TCellType value on load and write-back. ctMemo has no item
    // here.
    for (int id : {SCellType_Normal, SCellType_Combo, SCellType_Botton, SCellType_CheckBox, SCellType_Date,
                   SCellType_RichEdit, SCellType_RadioButton, SCellType_SpinButton, SCellType_HyperLink})
        lstCellType->GetItems()->Add(LoadResString(id));
    lblCellType->SetFocusControl(lstCellType);
    lstCellType->OnClick = [this](TObject* s) {
        // A pick by the user clears FKeepCellType, so the chosen type is written back even for a
        // loaded ctMemo.
        FKeepCellType = false;
        lstCellTypeClick(s);
    };

    gbxInputExample = esGroup(this, p, u"gbxInputExample", SCellType_Example, 170, 20, 276, 70);
    TGroupBox* g = gbxInputExample;
    // The example controls all share one spot in the group, overlapping one another.
    edtInputNormal = MakeControl<TEdit>(this, g, u"edtInputNormal", 14, 28, 120, 21);
    cbbInputCombo = MakeControl<TComboBox>(this, g, u"cbbInputCombo", 14, 28, 120, 21);
    btnInputButton = MakeControl<TImage>(this, g, u"btnInputButton", 14, 29, 89, 19);
    if (auto bmp = LoadPackageBitmap(u"IMGINPUTBUTTON")) btnInputButton->GetPicture()->Assign(bmp.get());
    chkInputCheckBox = MakeControl<TCheckBox>(this, g, u"chkInputCheckBox", 14, 30, 120, 17);
    chkInputCheckBox->SetCaption(u"Check Box");
    dtInputDate = MakeControl<TDateTimePicker>(this, g, u"dtInputDate", 14, 28, 120, 21);
    dtInputDate->SetDateFormat(dfShort);
    imgRTF = MakeControl<TImage>(this, g, u"imgRTF", 14, 24, 55, 29);
    if (auto bmp = LoadPackageBitmap(u"IMGRTF")) imgRTF->GetPicture()->Assign(bmp.get());
    rdbInputRadio = MakeControl<TRadioButton>(this, g, u"rdbInputRadio", 14, 30, 120, 17);
    rdbInputRadio->SetCaption(u"Radio Button");
    InputSpin = esSpin(this, g, btnInputSpin, u"btnInputSpin", u"InputSpin", 14, 28, 80, -10000, 10000, 0);
    lblInputLink = MakeControl<TLabel>(this, g, u"lblInputLink", 14, 32, 240, 14);
    lblInputLink->SetAutoSize(false);
    lblInputLink->SetCaption(u"https://www.example.com/");
    lblInputLink->GetFont()->Assign(*GetFont());
    lblInputLink->GetFont()->SetColor(clBlue);
    lblInputLink->GetFont()->SetStyle(lblInputLink->GetFont()->GetStyle() | fsUnderline);
    lblInputLink->SetCursor(crHandPoint);
    lblInputLink->OnClick = [this](TObject* s) { lblInputLinkClick(s); };

    lblStep = MakeControl<TLabel>(this, p, u"lblStep", 170, 106, 44, 14);
    lblStep->SetAutoSize(false);
    lblStep->SetCaption(LoadResString(SSpinButton_Increment));
    edtStep = MakeControl<TEdit>(this, p, u"edtStep", 216, 102, 90, 21);
    // The step starts at 0 until a loader sets it from the target's increment.
    edtStep->SetText(u"0");
    lblStep->SetFocusControl(edtStep);
}

void TfrmEntityStyle::buildProtectPage() {
    TTabSheet* p = tbsProtect;
    chkFixCell = esCheck(this, p, u"chkFixCell", SLockCell, 16, 16, 320);
    chkReadOnly = esCheck(this, p, u"chkReadOnly", SReadOnlyCell, 16, 42, 320);
    chkDirectInput = esCheck(this, p, u"chkDirectInput", SDirectInput, 16, 68, 320);
    chkPrintable = esCheck(this, p, u"chkPrintable", SPrintable, 16, 94, 320);
    // Printable starts checked until a loader sets it.
    chkPrintable->SetChecked(true);
}

// ---- Loading ----

void TfrmEntityStyle::loadNumberAndAlign(TValueType ValueType, bool Thousands, int Digits, bool TrimZero,
                                         const std::array<int, 4>& Alignments,
                                         const std::array<int, 8>& Margins, bool WordWrap, bool VerticalText,
                                         bool ShrinkToFit) {
    const int index = ClassIndexOfValueType(ValueType);
    // A value type without a list item leaves the list as it was and sets FKeepValueType, so
    // write-back leaves the type alone.
    FKeepValueType = index < 0;
    if (index >= 0) lstClass->SetItemIndex(index);
    // The first call shows or hides the number options for the class; the values are set only if
    // they are visible, and the second call brings the sample up to date with them.
    lstClassClick(lstClass);
    if (nbkClass->GetVisible()) {
        chkThousandSept->SetChecked(Thousands);
        chkFloatThousand->SetChecked(Thousands);
        udDigits->SetPosition(Digits);
        chkTrimZero->SetChecked(TrimZero);
        // The edit tells of its new text only once it has a window: the
        // sample follows here in any case.
        lstClassClick(lstClass);
    }
    TComboBox* const combos[] = {cbbTextHorzAlign, cbbGraphHorzAlign, cbbTextVertAlign, cbbGraphVertAlign};
    // Out-of-range stored alignments are pulled into the list: 7 with three items becomes 2, and
    // -1 becomes 0.
    for (size_t i = 0; i < 4; ++i)
        combos[i]->SetItemIndex(std::clamp(Alignments[i], 0, combos[i]->GetItems()->GetCount() - 1));
    TUpDown* const ups[] = {udTextLMargin,  udTextRMargin,  udTextTMargin,  udTextBMargin,
                            udGraphLMargin, udGraphRMargin, udGraphTMargin, udGraphBMargin};
    // The Margins order (text left, right, top, bottom, then graphic) must match this array and
    // the one that SetCell and SetColumn build.
    for (size_t i = 0; i < 8; ++i) ups[i]->SetPosition(Margins[i]);
    // In this order: each check runs the exclusion rule, so the last one set wins.
    chkWordWrap->SetChecked(WordWrap);
    chkVerticalText->SetChecked(VerticalText);
    chkScaleFont->SetChecked(ShrinkToFit);
}

void TfrmEntityStyle::loadFont(TFont* Font) {
    // Each edit selects its list's equal item (called here too, as an edit
    // without a window yet tells nobody of its text).
    edtFontName->SetText(Font->GetName());
    edtFontNameChange(edtFontName);
    const TFontStyles style = Font->GetStyle();
    // Bold italic gives 2 + 1 = 3, the fourth item.
    const int styleIndex = ((style & fsBold) ? 2 : 0) + ((style & fsItalic) ? 1 : 0);
    edtFontStyle->SetText(lstFontStyle->GetItems()->Get(styleIndex));
    edtFontStyleChange(edtFontStyle);
    chkUnderline->SetChecked((style & fsUnderline) != 0);
    chkStrikeOut->SetChecked((style & fsStrikeOut) != 0);
    const WideString colour = ColorToText(Font->GetColor());
    // A colour without an item is appended, so any font colour can be selected and shown.
    if (cbbFontColor->GetItems()->IndexOf(colour) < 0) cbbFontColor->GetItems()->Add(colour);
    cbbFontColor->SetItemIndex(cbbFontColor->GetItems()->IndexOf(colour));
    cbbFontColorChange(cbbFontColor);
    lstFontNameClick(lstFontName);
    for (int i = 0; i < cbbFontCharset->GetItems()->GetCount(); ++i) {
        // A charset with no item leaves the previous selection and skips cbbFontCharsetChange.
        if (static_cast<int>(reinterpret_cast<std::intptr_t>(cbbFontCharset->GetItems()->GetObject(i))) ==
            Font->GetCharset()) {
            cbbFontCharset->SetItemIndex(i);
            cbbFontCharsetChange(cbbFontCharset);
            break;
        }
    }
    edtFontSize->SetText(IntToStr(Font->GetSize()));
    edtFontSizeChange(edtFontSize);
}

void TfrmEntityStyle::loadPatternTypeProtect(TColor BackColor, TBrushStyle BrushStyle, TCellType CellType,
                                             Extended Step, const std::array<bool, 4>& Protect) {
    // A colour with no matching swatch goes to the custom button.
    if (!SetColorBtnDown(BackColor, nullptr)) SetCustomColor(BackColor);
    cbbBrushStyle->SetItemIndex(static_cast<int>(BrushStyle));
    // ctMemo has no item, so the list keeps its selection and the flag keeps the write-back from
    // changing the type.
    FKeepCellType = CellType == TCellType::ctMemo;
    if (!FKeepCellType) lstCellType->SetItemIndex(static_cast<int>(CellType));
    edtStep->SetText(FloatToStr(Step));
    // This runs after the step text is set, so the handler sees the loaded step.
    lstCellTypeClick(lstCellType);
    chkFixCell->SetChecked(Protect[0]);
    chkReadOnly->SetChecked(Protect[1]);
    chkDirectInput->SetChecked(Protect[2]);
    chkPrintable->SetChecked(Protect[3]);
}

void TfrmEntityStyle::SetCell(int ARow, int ACol, TCustomKivGrid* AGrid) {
    FRow = ARow;
    FCol = ACol;
    FGrid = AGrid;
    FColumn = nullptr;
    SetCaption(LoadResString(SCellStyleCaption));
    // For an unusable position only the fields and caption change; the controls keep whatever they
    // showed before.
    if (ARow == -1 || ACol == -1 || !AGrid) return;

    // A position without a cell object is read through a scratch cell that
    // answers its defaults, so opening the dialog makes no cell.
    std::unique_ptr<TCellInfo> scratch;
    // PeekCell yields nullptr where no cell object exists, and the scratch cell is freed when
    // SetCell returns.
    TCellInfo* cell = AGrid->PeekCell(ARow, ACol);
    if (!cell) {
        scratch = std::make_unique<TCellInfo>(AGrid, ARow, ACol);
        cell = scratch.get();
    }
    loadNumberAndAlign(cell->GetValueType(), cell->GetThousandSeparators(), cell->GetDigits(),
                       cell->GetTrimZero(),
                       {cell->GetAlignment(), cell->GetGraphicHorAlignment(), cell->GetVerAlignment(),
                        cell->GetGraphicVerAlignment()},
                       {cell->GetTextLMargin(), cell->GetTextRMargin(), cell->GetTextTMargin(),
                        cell->GetTextBMargin(), cell->GetGraphicLMargin(), cell->GetGraphicRMargin(),
                        cell->GetGraphicTMargin(), cell->GetGraphicBMargin()},
                       cell->GetWordWrap(), cell->GetVerticalText(), cell->GetShrinkToFit());
    // A cell without a font of its own shows the grid's; reading it makes none.
    loadFont(cell->PeekFont() ? cell->GetFont() : AGrid->GetFont());

    // The placeholders' visibility holds the eight side flags, and SetDataToCell reads them back
    // from it.
    LeftLine->SetVisible(cell->GetLeftLine());
    TopLine->SetVisible(cell->GetTopLine());
    RightLine->SetVisible(cell->GetRightLine());
    BottomLine->SetVisible(cell->GetBottomLine());
    LeftFrame->SetVisible(cell->GetLeftFrame());
    TopFrame->SetVisible(cell->GetTopFrame());
    RightFrame->SetVisible(cell->GetRightFrame());
    BottomFrame->SetVisible(cell->GetBottomFrame());
    SetCellFrame(cell);

    loadPatternTypeProtect(
        cell->GetBackColor(), cell->GetBrushStyle(), cell->GetCellType(), cell->GetIncrement(),
        {cell->GetFixCell(), cell->GetReadOnly(), cell->GetDirectInput(), cell->GetPrintable()});
}

void TfrmEntityStyle::SetColumn(TKivColumn* AColumn, TCustomKivGrid* AGrid) {
    FColumn = AColumn;
    FGrid = AGrid;
    FRow = -1;
    FCol = -1;
    SetCaption(LoadResString(SColumnStyleCaption));
    // Grid lines and frames are a cell's alone.
    for (int i = 0; i < tbsFrame->GetControlCount(); ++i) tbsFrame->GetControls(i)->SetEnabled(false);
    // A null column gets only the caption and the disabled frame page; nothing else is loaded.
    if (!AColumn) return;
    TKivColumn* c = AColumn;
    loadNumberAndAlign(
        c->GetValueType(), c->GetThousandSeparators(), c->GetDigits(), c->GetTrimZero(),
        {c->GetAlignment(), c->GetGraphicHorAlignment(), c->GetVerAlignment(), c->GetGraphicVerAlignment()},
        {c->GetTextLMargin(), c->GetTextRMargin(), c->GetTextTMargin(), c->GetTextBMargin(),
         c->GetGraphicLMargin(), c->GetGraphicRMargin(), c->GetGraphicTMargin(), c->GetGraphicBMargin()},
        c->GetWordWrap(), c->GetVerticalText(), c->GetShrinkToFit());
    // A column holds no font: the page shows the dialog's own and is not written back.
    loadFont(GetFont());
    loadPatternTypeProtect(c->GetBackColor(), c->GetBrushStyle(), c->GetCellType(), c->GetIncrement(),
                           {c->GetFixCell(), c->GetReadOnly(), c->GetDirectInput(), c->GetPrintable()});
}

void TfrmEntityStyle::SetCellFrame(TCellInfo* ACell) {
    if (!ACell) return;
    struct Side {
        TLine* Line;
        int Thickness;
        TPenStyle Style;
        TColor Color;
    };
    const Side sides[] = {
        {LeftFrame, ACell->GetLeftFrameWidth(), ACell->GetLeftFrameStyle(), ACell->GetLeftFrameColor()},
        {TopFrame, ACell->GetTopFrameWidth(), ACell->GetTopFrameStyle(), ACell->GetTopFrameColor()},
        {RightFrame, ACell->GetRightFrameWidth(), ACell->GetRightFrameStyle(), ACell->GetRightFrameColor()},
        {BottomFrame, ACell->GetBottomFrameWidth(), ACell->GetBottomFrameStyle(),
         ACell->GetBottomFrameColor()},
    };
    for (const Side& s : sides) {
        // Top and bottom lines are horizontal, so the thickness is their height; left and right
        // take it as their width. SetFrameToCell reads the widths back the same way.
        if (s.Line->GetLineShape() == lsTopLine)
            s.Line->SetHeight(s.Thickness);
        else
            s.Line->SetWidth(s.Thickness);
        s.Line->SetStyle(s.Style);
        s.Line->SetColor(s.Color);
        s.Line->SetBrushColor(clWhite);
    }
}

// ---- Writing back ----

void TfrmEntityStyle::btnOKClick(TObject*) {
    // SetColumn sets both FRow and FCol to -1, so column mode is chosen here; SetCell keeps the
    // row and column it was given.
    const bool cellMode = FRow != -1 && FCol != -1;
    // Everything that can fail is checked before the first write, so a bad
    // entry leaves the grid as it was and the dialog open.
    if (cellMode) {
        // Only cell mode writes the font, so only then are the size and colour texts parsed up
        // front; a failure throws EConvertError to the OK lambda before anything is written.
        StrToInt(edtFontSize->GetText());
        TextToColor(cbbFontColor->GetText());
    }
    if (cellMode && FGrid) {
        const TGridRegion area = FGrid->GetSelectionArea();
        // No selection (FirstRow -1) writes only the dialog's cell. Otherwise each cell of the
        // inclusive rectangle is written: rows 2..4 and columns 1..2 make six cells.
        if (area.FirstRow == -1) {
            SetDataToCell(FGrid->Cells(FRow, FCol));
        } else {
            FGrid->BeginUpdate();
            // EndUpdate runs on both paths, so a failed write does not leave the grid in update
            // mode, and the error is passed on.
            try {
                for (int r = area.FirstRow; r <= area.LastRow; ++r)
                    for (int c = area.FirstCol; c <= area.LastCol; ++c) SetDataToCell(FGrid->Cells(r, c));
            } catch (...) {
                FGrid->EndUpdate();
                throw;
            }
            FGrid->EndUpdate();
        }
    } else if (!cellMode && FColumn && FGrid) {
        const TGridRegion area = FGrid->GetSelectionArea();
        if (area.FirstRow == -1) {
            SetDataToColumn(FColumn);
        } else {
            // With a selection, each column in FirstCol..LastCol is written, and the dialog's own
            // column is written only when it falls in that range.
            for (int c = area.FirstCol; c <= area.LastCol; ++c) SetDataToColumn(FGrid->GetColumns(c));
        }
    }
    // This is reached only when nothing threw, so the dialog closes with mrOk only after a full
    // write.
    SetModalResult(mrOk);
}

namespace {

// The steps the cell and the column write alike (the setters share their
// names): value type to text control.
template <class Target>
void esWriteNumberAndAlign(TfrmEntityStyle& f, Target* c) {
    // A value type the list does not offer stays as it is until the user picks an item.
    if (const auto valueType = ValueTypeOfClassIndex(f.lstClass->GetItemIndex());
        valueType && !f.GetKeepValueType())
        c->SetValueType(*valueType);
    // Number options are written only when the notebook shows. Page 1 writes the float thousands,
    // digits and trim flags; the integer page writes its own thousands check alone.
    if (f.nbkClass->GetVisible()) {
        if (f.nbkClass->GetPageIndex() == 1) {
            c->SetThousandSeparators(f.chkFloatThousand->GetChecked());
            c->SetDigits(TfrmEntityStyle::UpDownPosition(f.udDigits));
            c->SetTrimZero(f.chkTrimZero->GetChecked());
        } else {
            c->SetThousandSeparators(f.chkThousandSept->GetChecked());
        }
    }
    // Item indexes are cast straight to the enum types, the same mapping the loader uses.
    c->SetAlignment(static_cast<TAlignment>(f.cbbTextHorzAlign->GetItemIndex()));
    c->SetGraphicHorAlignment(static_cast<TAlignment>(f.cbbGraphHorzAlign->GetItemIndex()));
    c->SetVerAlignment(static_cast<TVerAlignment>(f.cbbTextVertAlign->GetItemIndex()));
    c->SetGraphicVerAlignment(static_cast<TVerAlignment>(f.cbbGraphVertAlign->GetItemIndex()));
    // Each margin passes through esMarginValue, so negative entries are written as 0.
    c->SetTextLMargin(esMarginValue(f.udTextLMargin));
    c->SetTextRMargin(esMarginValue(f.udTextRMargin));
    c->SetTextTMargin(esMarginValue(f.udTextTMargin));
    c->SetTextBMargin(esMarginValue(f.udTextBMargin));
    c->SetGraphicLMargin(esMarginValue(f.udGraphLMargin));
    c->SetGraphicRMargin(esMarginValue(f.udGraphRMargin));
    c->SetGraphicTMargin(esMarginValue(f.udGraphTMargin));
    c->SetGraphicBMargin(esMarginValue(f.udGraphBMargin));
    c->SetWordWrap(f.chkWordWrap->GetChecked());
    c->SetVerticalText(f.chkVerticalText->GetChecked());
    c->SetShrinkToFit(f.chkScaleFont->GetChecked());
}

// Back colour to protection.
template <class Target>
void esWritePatternTypeProtect(TfrmEntityStyle& f, Target* c) {
    c->SetBackColor(f.PressedColor());
    // With no selection (-1) the first item's style is written instead of an invalid value.
    c->SetBrushStyle(static_cast<TBrushStyle>(std::max(f.cbbBrushStyle->GetItemIndex(), 0)));
    // ctMemo has no item: it stays until the user picks one.
    if (const int t = f.lstCellType->GetItemIndex(); t >= 0 && !f.GetKeepCellType())
        c->SetCellType(static_cast<TCellType>(t));
    Extended step = 0;
    // Text that does not parse as a number leaves the target's increment unchanged.
    if (TryStrToFloat(f.edtStep->GetText(), step)) c->SetIncrement(step);
    c->SetFixCell(f.chkFixCell->GetChecked());
    c->SetReadOnly(f.chkReadOnly->GetChecked());
    c->SetDirectInput(f.chkDirectInput->GetChecked());
    c->SetPrintable(f.chkPrintable->GetChecked());
}

}  // namespace

void TfrmEntityStyle::SetDataToCell(TCellInfo* ACell) {
    if (!ACell) return;
    TCellInfo* c = ACell;
    esWriteNumberAndAlign(*this, c);

    // The font is built apart and assigned once, so the cell repaints once.
    TFont font;
    // Starting from the cell's current font keeps whatever the dialog does not set; only name,
    // style, colour, charset and size are replaced.
    font.Assign(*c->GetFont());
    font.SetName(edtFontName->GetText());
    TFontStyles style{};
    // Index 0 or -1 gives no bold or italic; underline and strike-out are added from their checks
    // afterwards.
    switch (lstFontStyle->GetItemIndex()) {
        case 1:
            style = fsItalic;
            break;
        case 2:
            style = fsBold;
            break;
        case 3:
            style = fsBold | fsItalic;
            break;
        default:
            break;
    }
    if (chkUnderline->GetChecked()) style = style | fsUnderline;
    if (chkStrikeOut->GetChecked()) style = style | fsStrikeOut;
    font.SetStyle(style);
    font.SetColor(TextToColor(cbbFontColor->GetText()));
    // With no charset selected, the charset copied from the cell's font is kept.
    if (const int i = cbbFontCharset->GetItemIndex(); i >= 0)
        font.SetCharset(static_cast<TFontCharset>(
            reinterpret_cast<std::intptr_t>(cbbFontCharset->GetItems()->GetObject(i))));
    // btnOKClick already checked this text in cell mode, so this conversion is not reached with
    // bad text from OK.
    font.SetSize(StrToInt(edtFontSize->GetText()));
    c->GetFont()->Assign(font);

    c->SetLeftLine(LeftLine->GetVisible());
    c->SetTopLine(TopLine->GetVisible());
    c->SetRightLine(RightLine->GetVisible());
    c->SetBottomLine(BottomLine->GetVisible());
    c->SetLeftFrame(LeftFrame->GetVisible());
    c->SetTopFrame(TopFrame->GetVisible());
    c->SetRightFrame(RightFrame->GetVisible());
    c->SetBottomFrame(BottomFrame->GetVisible());
    // Widths, styles and colours come from the frame lines after the side flags, and the pattern
    // and protection steps come last.
    SetFrameToCell(c);
    esWritePatternTypeProtect(*this, c);
}

void TfrmEntityStyle::SetFrameToCell(TCellInfo* ACell) {
    if (!ACell) return;
    // Left and right take their line's width, and top and bottom take its height, mirroring
    // SetCellFrame.
    ACell->SetLeftFrameWidth(LeftFrame->GetWidth());
    ACell->SetRightFrameWidth(RightFrame->GetWidth());
    ACell->SetTopFrameWidth(TopFrame->GetHeight());
    ACell->SetBottomFrameWidth(BottomFrame->GetHeight());
    ACell->SetLeftFrameStyle(LeftFrame->GetStyle());
    ACell->SetLeftFrameColor(LeftFrame->GetColor());
    ACell->SetTopFrameStyle(TopFrame->GetStyle());
    ACell->SetTopFrameColor(TopFrame->GetColor());
    ACell->SetRightFrameStyle(RightFrame->GetStyle());
    ACell->SetRightFrameColor(RightFrame->GetColor());
    ACell->SetBottomFrameStyle(BottomFrame->GetStyle());
    ACell->SetBottomFrameColor(BottomFrame->GetColor());
}

void TfrmEntityStyle::SetDataToColumn(TKivColumn* AColumn) {
    // Columns get the number, alignment, pattern, type and protection steps only; no font, lines
    // or frames are written.
    if (!AColumn) return;
    esWriteNumberAndAlign(*this, AColumn);
    esWritePatternTypeProtect(*this, AColumn);
}

}  // namespace kiv
