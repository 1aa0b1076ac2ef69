// The print preview form and its page paint (see KivPreview.h).
#include "printing/KivPreview.h"

#include <algorithm>
#include <cmath>

#include "grid/KivGrid.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "printing/KivCompositePrint.h"
#include "printing/KivMetafile.h"
#include "printing/KivPageSetup.h"
#include "printing/KivPrint.h"
#include "printing/PageSetupForm.h"
#include "printing/PrintSettingForm.h"

namespace kiv {

namespace {

// The nearest integer, halves to the even neighbour.
int nint(double Value) { return static_cast<int>(std::nearbyint(Value)); }

// The room around the page: 10 pixels on each side.
constexpr int PageGap = 20;

// ---- Pictures ----

// A 32 x 32 magnifier cursor, hot spot in the lens; Plus adds the cross bar.
HCURSOR magnifierCursor(bool Plus) {
    // The masks hold 32 rows of 4 bytes each. Every bit starts as AND 1 and XOR 0, which leaves
    // the screen unchanged under the cursor; ink clears the AND bit and sets the XOR bit to draw
    // white, or clears it to draw black.
    std::vector<Byte> andMask(32 * 4, 0xFF), xorMask(32 * 4, 0);
    auto ink = [&](int X, int Y, bool White) {
        if (X < 0 || Y < 0 || X >= 32 || Y >= 32) return;
        // Each row takes 4 bytes and the leftmost pixel is the high bit of its byte. For example,
        // X = 10 and Y = 10 give byte 44, bit 0x20.
        const int i = Y * 4 + X / 8;
        const Byte bit = static_cast<Byte>(0x80 >> (X % 8));
        andMask[static_cast<size_t>(i)] &= static_cast<Byte>(~bit);
        if (White)
            xorMask[static_cast<size_t>(i)] |= bit;
        else
            xorMask[static_cast<size_t>(i)] &= static_cast<Byte>(~bit);
    };
    const int cx = 10, cy = 10;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // d2 is the squared distance from (10, 10). Pixels with d2 up to 64 (radius 8) are
            // inked, and those with d2 below 42 are white, so only an outer band about 1.5 pixels
            // wide stays black.
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= 64) ink(x, y, d2 < 42);  // a white lens in a black ring
        }
    // Each step inks three pixels side by side on row 16 + i, so the handle runs diagonally from
    // (16, 16) to about (25, 23), below and to the right of the lens.
    for (int i = 0; i < 8; ++i)  // the handle
        for (int w = 0; w < 3; ++w) ink(16 + i + w, 16 + i, false);
    // The horizontal bar from x = 7 to 13 is always drawn, which gives a minus sign; only Plus
    // adds the vertical bar that turns it into a cross.
    for (int i = -3; i <= 3; ++i) {
        ink(cx + i, cy, false);
        if (Plus) ink(cx, cy + i, false);
    }
    // The hot spot is the lens centre (10, 10), so a zoom click aims at the lens, not at the
    // cursor's corner.
    return CreateCursor(nullptr, cx, cy, 32, 32, andMask.data(), xorMask.data());
}

// The tool buttons' pictures: 16 x 16 on the button face.
enum class TGlyph { Magnifier, Printer, PageSetup, First, Prior, Next, Last, Exit };

// Each call paints a new 16 x 16 bitmap on the button face colour with black pen and brush; the
// caller owns the result.
std::unique_ptr<TBitmap> glyph(TGlyph Kind) {
    auto bitmap = std::make_unique<TBitmap>(16, 16);
    TCanvas* c = bitmap->Canvas();
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(TRect{0, 0, 16, 16});
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetColor(clBlack);
    // The apex sits at (X, 8) and the base is 4 pixels away, spanning y = 4 to 12. Left = true
    // puts the base at X + 4, so the triangle points left.
    auto triangle = [&](int X, bool Left) {
        const TPoint points[] = {{X, 8}, {X + (Left ? 4 : -4), 4}, {X + (Left ? 4 : -4), 12}};
        c->Polygon(points);
    };
    // First and Last add a bar beside the triangle: left of a left-pointing one, right of a
    // right-pointing one.
    switch (Kind) {
        case TGlyph::Magnifier:
            c->GetBrush()->SetColor(clWhite);
            c->Ellipse(1, 1, 11, 11);
            c->FillRect(TRect{10, 10, 14, 13});
            c->GetBrush()->SetColor(clBlack);
            c->FillRect(TRect{10, 10, 15, 12});
            c->FillRect(TRect{12, 12, 15, 15});
            break;
        case TGlyph::Printer:
            c->GetBrush()->SetColor(clWhite);
            c->Rectangle(4, 1, 12, 7);
            c->GetBrush()->SetColor(clGray);
            c->Rectangle(1, 6, 15, 13);
            c->GetBrush()->SetColor(clWhite);
            c->Rectangle(4, 10, 12, 15);
            break;
        case TGlyph::PageSetup:
            c->GetBrush()->SetColor(clWhite);
            c->Rectangle(3, 1, 13, 15);
            c->GetPen()->SetColor(clNavy);
            for (int y = 4; y < 13; y += 3) {
                c->MoveTo(5, y);
                c->LineTo(11, y);
            }
            break;
        case TGlyph::First:
            c->FillRect(TRect{3, 4, 5, 13});
            triangle(6, true);
            break;
        case TGlyph::Prior:
            triangle(5, true);
            break;
        case TGlyph::Next:
            triangle(10, false);
            break;
        case TGlyph::Last:
            triangle(9, false);
            c->FillRect(TRect{11, 4, 13, 13});
            break;
        case TGlyph::Exit:
            c->GetPen()->SetWidth(2);
            c->MoveTo(3, 3);
            c->LineTo(13, 13);
            c->MoveTo(13, 3);
            c->LineTo(3, 13);
            break;
    }
    return bitmap;
}

// The bitmap is owned by this scope and is destroyed when the function returns, after SetGlyph has
// been called with it.
void setGlyph(TSpeedButton* Button, TGlyph Kind) {
    const std::unique_ptr<TBitmap> bitmap = glyph(Kind);
    Button->SetGlyph(bitmap.get());
}

// "N%" of a print zoom.
WideString percentText(int Zoom) { return IntToStr(Zoom).append(u"%"); }

}  // namespace

// ---- TPagePaint ----

TPagePaint::TPagePaint(TComponent* AOwner, TfrmKivPreview* Form)
    : TCustomPanel(AOwner),
      FForm(Form),
      // A4 at the screen's resolution until a page is shown.
      FPageWidth(nint(96 * 210 / 25.4)),
      FPageHeight(nint(96 * 297 / 25.4)) {
    // No bevel, so the client area is only the grey backdrop and the page that Paint draws.
    SetBevelOuter(bvNone);
    // Paint fills the whole client rectangle itself, so the control is marked opaque.
    FControlStyle |= csOpaque;
    // Taking focus lets KeyDown receive the scrolling keys; MouseDown also takes focus.
    FTabStop = true;
}

// Centres the page when the client is wider (taller) than the page plus the 20-pixel gap,
// otherwise pins it 10 pixels in, then shifts it by the scroll offsets. For example, a client
// width of 1000 with an A4 width of 794 gives x0 = (980 - 794) / 2 + 10 = 103; a width of 500
// gives 10, and with FOffX = 100 the left edge is -90.
TRect TPagePaint::PageRect() const {
    const int width = GetClientWidth(), height = GetClientHeight();
    const int x0 =
        width - PageGap > FPageWidth ? (width - PageGap - FPageWidth) / 2 + PageGap / 2 : PageGap / 2;
    const int y0 =
        height - PageGap > FPageHeight ? (height - PageGap - FPageHeight) / 2 + PageGap / 2 : PageGap / 2;
    return TRect{x0 - FOffX, y0 - FOffY, x0 - FOffX + FPageWidth, y0 - FOffY + FPageHeight};
}

// The window content is scrolled by the old offset minus the new one before the new value is
// stored, so a larger offset moves the picture left. SW_INVALIDATE marks the uncovered strip,
// which Paint then redraws. Without a handle only the value is kept.
void TPagePaint::SetOffX(int Value) {
    if (Value == FOffX) return;
    if (HandleAllocated())
        ScrollWindowEx(GetHandle(), FOffX - Value, 0, nullptr, nullptr, nullptr, SW_INVALIDATE);
    FOffX = Value;
}

void TPagePaint::SetOffY(int Value) {
    if (Value == FOffY) return;
    if (HandleAllocated())
        ScrollWindowEx(GetHandle(), 0, FOffY - Value, nullptr, nullptr, nullptr, SW_INVALIDATE);
    FOffY = Value;
}

// While suspended (before the form is shown, and during a fit-mode resize) the number is stored
// without a repaint.
void TPagePaint::SetPageNo(int Value) {
    FPageNo = Value;
    if (!FSuspended) Repaint();
}

// Painting is skipped entirely while SetPageNo has disabled it. The frame is built in a metafile,
// played onto a bitmap, and only then copied to the control, so the screen gets a whole frame in
// one copy.
void TPagePaint::Paint() {
    if (!FPaintEnabled) return;
    ++FPaintCount;
    const int width = GetClientWidth(), height = GetClientHeight();
    if (width <= 0 || height <= 0) return;
    TMetafileEn metafile;
    metafile.SetWidth(width);
    metafile.SetHeight(height);
    {
        TMetafileCanvasEn canvas(&metafile, nullptr);
        canvas.GetBrush()->SetStyle(bsSolid);
        canvas.GetBrush()->SetColor(TColor(0x808080));
        canvas.FillRect(TRect{0, 0, width, height});
        const TRect page = PageRect();
        canvas.GetPen()->SetColor(clBlack);
        canvas.GetPen()->SetWidth(1);
        canvas.GetBrush()->SetColor(clWhite);
        canvas.Rectangle(page);
        // The shadow: one line right of the page and one below it.
        canvas.MoveTo(page.Right, page.Top + 1);
        canvas.LineTo(page.Right, page.Bottom + 1);
        canvas.MoveTo(page.Left + 1, page.Bottom);
        canvas.LineTo(page.Right + 1, page.Bottom);
        // With no report for the page number, only the blank page and its shadow are drawn.
        if (TKivPrint* print = FForm->GetPrint(FPageNo)) {
            const double scale = FForm->GetScale();
            const TPageMargins& m = print->GetPageMargins();
            // The margins are treated as millimetres: 96 dpi divided by 25.4, times the preview
            // scale. For example, a left margin of 20 at scale 1.0 is nint(75.59) = 76 pixels.
            const TRect rect{page.Left + nint(96 * m.GetLeft() * scale / 25.4),
                             page.Top + nint(96 * m.GetTop() * scale / 25.4),
                             page.Right - nint(96 * m.GetRight() * scale / 25.4),
                             page.Bottom - nint(96 * m.GetBottom() * scale / 25.4)};
            // A composite report takes the scale as an argument. A single report draws at its own
            // ScaleX/ScaleY, so the preview scale is set on it for this one call.
            if (TKivCompositePrint* composite = FForm->GetCompositeReport()) {
                composite->DrawPage(FPageNo, &canvas, rect, scale);
            } else {
                const double oldX = print->GetScaleX(), oldY = print->GetScaleY();
                print->SetScaleX(scale);
                print->SetScaleY(scale);
                // The destructor puts the previous scales back even if DrawPage throws.
                struct Restore {
                    TKivPrint* Print;
                    double X, Y;
                    ~Restore() {
                        Print->SetScaleX(X);
                        Print->SetScaleY(Y);
                    }
                } restore{print, oldX, oldY};
                print->DrawPage(FPageNo, &canvas, rect);
            }
        }
    }
    TBitmap bitmap(width, height);
    bitmap.Canvas()->Draw(0, 0, &metafile);
    GetCanvas()->Draw(0, 0, &bitmap);
}

// Taking focus first makes the keys work after any click. A left click with the magnifier toggle
// down is a zoom and starts no drag; every other press starts a drag from the current scroll
// positions.
void TPagePaint::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (CanFocus()) SetFocus();
    if (Button == TMouseButton::mbLeft && FForm->btnZoomFlag->GetDown()) {
        FForm->MagnifierClick();
        return;
    }
    FDragging = true;
    FDragStart = TPoint{X, Y};
    FDragH = FForm->HScrollBar->GetPosition();
    FDragV = FForm->VScrollBar->GetPosition();
}

// Without a drag the cursor is refreshed to match the toggle and the scale. During a drag the bars
// move against the mouse; for example, a start position of 100 and a move from X = 50 to X = 80
// give position 70. The bars' OnChange handlers then move the page offsets.
void TPagePaint::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!FDragging) {
        FForm->UpdateCursor();
        return;
    }
    FForm->VScrollBar->SetPosition(FDragV + FDragStart.Y - Y);
    FForm->HScrollBar->SetPosition(FDragH + FDragStart.X - X);
}

// Any button release ends the drag.
void TPagePaint::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    FDragging = false;
}

// Steps are multiples of the bars' small change (10 as created): Page Up and Page Down move 160
// pixels, the arrow keys 30. Home and End act on the vertical bar only.
void TPagePaint::KeyDown(Word& Key, TShiftState Shift) {
    TCustomPanel::KeyDown(Key, Shift);
    TScrollBar* v = FForm->VScrollBar;
    TScrollBar* h = FForm->HScrollBar;
    const int small = v->GetSmallChange();
    switch (Key) {
        case VK_PRIOR:
            v->SetPosition(v->GetPosition() - 16 * small);
            break;
        case VK_NEXT:
            v->SetPosition(v->GetPosition() + 16 * small);
            break;
        case VK_HOME:
            v->SetPosition(0);
            break;
        case VK_END:
            v->SetPosition(v->GetMax());
            break;
        case VK_UP:
            v->SetPosition(v->GetPosition() - 3 * small);
            break;
        case VK_DOWN:
            v->SetPosition(v->GetPosition() + 3 * small);
            break;
        case VK_LEFT:
            h->SetPosition(h->GetPosition() - 3 * h->GetSmallChange());
            break;
        case VK_RIGHT:
            h->SetPosition(h->GetPosition() + 3 * h->GetSmallChange());
            break;
        default:
            break;
    }
}

// Asking for the arrow keys keeps the dialog manager from using them to move focus, so they reach
// KeyDown.
void TPagePaint::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    // The background erase is reported as done because Paint covers every pixel; erasing first
    // would only flash grey.
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TCustomPanel::Dispatch(Message);
}

// ---- Construction ----

TfrmKivPreview::TfrmKivPreview(TComponent* AOwner) : TForm(AOwner) {
    // createControls must run before applyTexts, which sets captions and hints on the controls it
    // creates.
    SetClientWidth(527);
    SetClientHeight(298);
    createControls();
    applyTexts();
    // The two cursors are registered under crZoomIn and crZoomOut so that SetCursor can select
    // them by id. The destructor unregisters and destroys them.
    FZoomInCursor = magnifierCursor(true);
    FZoomOutCursor = magnifierCursor(false);
    Screen->SetCursors(crZoomIn, FZoomInCursor);
    Screen->SetCursors(crZoomOut, FZoomOutCursor);
    // The magnifier toggle starts down, so a left click zooms until the user releases it.
    btnZoomFlag->SetDown(true);
    UpdateCursor();
    FScale = 1.0;
    ScaleMenu->SetAutoHotkeys(maManual);
    ScaleMenu->SetAutoLineReduction(maManual);
    SetActiveControl(PagePaint);
    // A person at a display fills in page setup and printer properties.
    InstallPrintDialogForms();
    OnShow = [this](TObject*) { formShow(); };
    OnClose = [this](TObject*, TCloseAction& Action) { formClose(Action); };
    OnResize = [this](TObject*) { FormResize(); };
    OnActivate = [this](TObject*) { setScrollBarsFor(true); };
}

// Every tool button is owned by the form, 22 pixels high at top 2, flat, and shows its hint.
TSpeedButton* TfrmKivPreview::toolButton(TWinControl* Parent, int Left, int Width,
                                         const WideString& Caption) {
    auto* button = new TSpeedButton(this);
    button->SetParent(Parent);
    button->SetBounds(Left, 2, Width, 22);
    button->SetFlat(true);
    button->SetCaption(Caption);
    button->SetShowHint(true);
    return button;
}

// The order of creation matters: FormResize, called at the end, needs PgDown, the scroll bars and
// ScaleMenu, and the wheel and scroll handlers refer to PagePaint.
void TfrmKivPreview::createControls() {
    pnlToolbar = new TPanel(this);
    pnlToolbar->SetParent(this);
    pnlToolbar->SetAlign(alTop);
    pnlToolbar->SetHeight(27);
    pnlToolbar->SetBevelOuter(bvNone);

    btnZoom = toolButton(pnlToolbar, 2, 50, WideString());
    setGlyph(btnZoom, TGlyph::Magnifier);
    // The scale menu opens just under the zoom button; the button's bottom-left corner is
    // converted to screen coordinates first.
    btnZoom->OnClick = [this](TObject*) {
        const TPoint p =
            pnlToolbar->ClientToScreen(TPoint{btnZoom->GetLeft(), btnZoom->GetTop() + btnZoom->GetHeight()});
        ScaleMenu->SetPopupComponent(btnZoom);
        ScaleMenu->Popup(p.X, p.Y);
    };
    // Group index 1 with AllowAllUp makes this a toggle that can also be up; its state decides
    // between zoom clicks and drags.
    btnZoomFlag = toolButton(pnlToolbar, 53, 23, WideString());
    setGlyph(btnZoomFlag, TGlyph::Magnifier);
    btnZoomFlag->SetGroupIndex(1);
    btnZoomFlag->SetAllowAllUp(true);
    btnZoomFlag->OnClick = [this](TObject*) { UpdateCursor(); };
    btnPrint = toolButton(pnlToolbar, 77, 23, WideString());
    setGlyph(btnPrint, TGlyph::Printer);
    btnPrint->OnClick = [this](TObject*) { PrintClick(); };
    btnPageSetup = toolButton(pnlToolbar, 101, 23, WideString());
    setGlyph(btnPageSetup, TGlyph::PageSetup);
    btnPageSetup->OnClick = [this](TObject*) { PageSetupClick(); };

    Line1 = new TBevel(this);
    Line1->SetParent(pnlToolbar);
    Line1->SetShape(bsLeftLine);
    Line1->SetBounds(127, 2, 2, 22);
    Line2 = new TBevel(this);
    Line2->SetParent(pnlToolbar);
    Line2->SetShape(bsLeftLine);
    Line2->SetBounds(205, 2, 2, 22);

    btnFirst = toolButton(pnlToolbar, 209, 23, WideString());
    setGlyph(btnFirst, TGlyph::First);
    btnFirst->OnClick = [this](TObject*) { FirstPage(); };
    btnPrior = toolButton(pnlToolbar, 233, 23, WideString());
    setGlyph(btnPrior, TGlyph::Prior);
    btnPrior->OnClick = [this](TObject*) { PriorPage(); };
    btnNext = toolButton(pnlToolbar, 257, 23, WideString());
    setGlyph(btnNext, TGlyph::Next);
    btnNext->OnClick = [this](TObject*) { NextPage(); };
    btnLast = toolButton(pnlToolbar, 281, 23, WideString());
    setGlyph(btnLast, TGlyph::Last);
    btnLast->OnClick = [this](TObject*) { LastPage(); };
    btnGo = toolButton(pnlToolbar, 337, 30, u"GO");
    btnGo->OnClick = [this](TObject*) { GoPage(); };
    btnExit = toolButton(pnlToolbar, 371, 23, WideString());
    setGlyph(btnExit, TGlyph::Exit);
    btnExit->OnClick = [this](TObject*) { Close(); };

    // The print zoom box between the two separators, 4 below the buttons' top.
    ZoomBox = new TKivFlatComboBox(this);
    ZoomBox->SetParent(pnlToolbar);
    ZoomBox->SetBounds(Line1->GetLeft() + 4, btnZoom->GetTop() + 2,
                       Line2->GetLeft() - 2 - (Line1->GetLeft() + 4), 20);
    // These are print zoom values, applied to the reports by ZoomSelect. They are separate from
    // the preview scale chosen in ScaleMenu.
    for (const char16_t* item :
         {u"500%", u"200%", u"150%", u"100%", u"90%", u"80%", u"70%", u"60%", u"50%", u"25%", u"10%"})
        ZoomBox->GetItems()->Add(item);
    ZoomBox->SetShowHint(true);
    ZoomBox->OnKeyPress = [this](TObject*, WideChar& Key) { ZoomKeyPress(Key); };
    ZoomBox->OnSelect = [this](TObject*) { ZoomSelect(); };
    // The page box right of btnLast.
    PageBox = new TKivFlatEdit(this);
    PageBox->SetParent(pnlToolbar);
    // With btnLast ending at 304, the box sits at 308 and is 27 wide, just left of btnGo at 337.
    PageBox->SetBounds(btnLast->GetLeft() + btnLast->GetWidth() + 4, 3, 27, 20);
    PageBox->SetText(u"1");
    // Enter is swallowed and jumps to the typed page. Every other key is passed to
    // MxFormatKeyPress with vtWord.
    PageBox->OnKeyPress = [this](TObject*, WideChar& Key) {
        if (Key == u'\r') {
            Key = 0;
            GoPage();
            return;
        }
        MxFormatKeyPress(PageBox->GetText(), PageBox->GetSelStart(), PageBox->GetSelLength(), Key, vtWord, 0,
                         false);
    };

    // RPanel carries the vertical bar with the PgUp/PgDown buttons below it; FormResize places
    // them.
    RPanel = new TPanel(this);
    RPanel->SetParent(this);
    RPanel->SetAlign(alRight);
    RPanel->SetWidth(16);
    RPanel->SetBevelOuter(bvNone);
    PgUp = toolButton(RPanel, 0, 16, WideString());
    PgUp->SetHeight(16);
    setGlyph(PgUp, TGlyph::Prior);
    PgUp->OnClick = [this](TObject*) { PriorPage(); };
    PgDown = toolButton(RPanel, 0, 16, WideString());
    PgDown->SetHeight(16);
    setGlyph(PgDown, TGlyph::Next);
    PgDown->OnClick = [this](TObject*) { NextPage(); };
    BPanel = new TPanel(this);
    BPanel->SetParent(this);
    BPanel->SetAlign(alBottom);
    BPanel->SetHeight(17);
    BPanel->SetBevelOuter(bvNone);
    lblPage = new TLabel(this);
    lblPage->SetParent(BPanel);
    lblPage->SetAutoSize(false);
    lblPage->SetBounds(2, 2, 90, 13);
    // The vertical bar goes in RPanel and the horizontal one in BPanel. Both start disabled with a
    // range of 0..32000 until setScrollBarsFor sets the real range.
    for (TScrollBar** bar : {&VScrollBar, &HScrollBar}) {
        *bar = new TScrollBar(this);
        (*bar)->SetParent(bar == &VScrollBar ? static_cast<TWinControl*>(RPanel) : BPanel);
        (*bar)->SetKind(bar == &VScrollBar ? sbVertical : sbHorizontal);
        (*bar)->SetEnabled(false);
        (*bar)->SetParams(0, 0, 32000);
        (*bar)->SetSmallChange(10);
        (*bar)->SetLargeChange(200);
        (*bar)->SetTabStop(false);
    }
    // Each position change becomes a page offset, which scrolls the window content; drags, keys
    // and the wheel all move the page this way.
    VScrollBar->OnChange = [this](TObject*) { PagePaint->SetOffY(VScrollBar->GetPosition()); };
    HScrollBar->OnChange = [this](TObject*) { PagePaint->SetOffX(HScrollBar->GetPosition()); };

    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetParent(this);
    ScrollBox1->SetAlign(alClient);
    ScrollBox1->SetBorderStyle(bsNone);
    // Automatic scrolling is off; the page is moved by the form's own bars through the paint
    // offsets.
    ScrollBox1->SetAutoScroll(false);

    ScaleMenu = new TPopupMenu(this);
    // A tag above 2 is a percentage. Tags 1 and 2 mean fit page width and fit whole page; their
    // captions are replaced from the message table in applyTexts.
    const struct {
        const char16_t* Caption;
        int Tag;
    } scales[] = {{u"200%", 200}, {u"150%", 150}, {u"100%", 100}, {u"50%", 50},
                  {u"10%", 10},   {u"页宽", 1},   {u"全页", 2}};
    for (const auto& s : scales) {
        auto* item = new TMenuItem(this);
        item->SetCaption(s.Caption);
        item->SetTag(s.Tag);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->OnClick = [this, item](TObject*) { ScaleClick(item); };
        ScaleMenu->GetItems()->Add(item);
    }
    // The preview starts at 100%, matching FScale = 1.0 set in the constructor.
    ScaleItem(100)->SetChecked(true);

    // The page panel stays suspended until formShow, so setting a report before the form is shown
    // causes no repaint.
    PagePaint = new TPagePaint(this, this);
    PagePaint->SetParent(ScrollBox1);
    PagePaint->SetAlign(alClient);
    PagePaint->SetPopupMenu(ScaleMenu);
    PagePaint->SetSuspended(true);
    // The wheel is always marked handled, but it scrolls only when the pointer is over the page
    // panel.
    PagePaint->OnMouseWheel = [this](TObject*, TShiftState, int Delta, TPoint MousePos, bool& Handled) {
        Handled = true;
        const TPoint p = PagePaint->ScreenToClient(MousePos);
        if (PagePaint->GetClientRect().Contains(p)) MouseWheel(Delta);
    };
    ScrollBox1->OnResize = [this](TObject*) { setScrollBarsFor(true); };

    // The timer only switches itself off; formClose and ShowPreview also disable it.
    Timer1 = new TTimer(this);
    Timer1->SetInterval(10);
    Timer1->SetOnTimer([this](TObject*) { Timer1->SetEnabled(false); });
    // After 300 ms the lock set by MouseWheel is released, so the new page may then be scrolled.
    WheelTimer = new TTimer(this);
    WheelTimer->SetEnabled(false);
    WheelTimer->SetInterval(300);
    WheelTimer->SetOnTimer([this](TObject*) {
        FWheelLock = false;
        WheelTimer->SetEnabled(false);
    });
    // A first layout, now that every control exists; 100% is checked, so this only sets the bar
    // ranges.
    FormResize();
}

void TfrmKivPreview::applyTexts() {
    SetCaption(LoadResString(SPreviewFormCaption));
    TFont* font = GetFont();
    font->SetName(LoadResString(SPreviewFormFontName));
    // The font size falls back to 8 when the message text is not a number.
    font->SetSize(StrToIntDef(LoadResString(SPreviewFormFontSize), 8));
    // The GB2312 charset is chosen only when the font name from the message table equals the name
    // given here.
    font->SetCharset(font->GetName() == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
    ScaleItem(1)->SetCaption(LoadResString(SPageWidth));
    ScaleItem(2)->SetCaption(LoadResString(SPageHeight));
    ZoomBox->SetHint(LoadResString(SPrintZoomHint));
    btnZoom->SetHint(LoadResString(SZoomHint));
    btnZoom->SetCaption(LoadResString(SZoomCaption));
    btnZoomFlag->SetHint(LoadResString(SZoomFlagHint));
    btnPrint->SetHint(LoadResString(SPrintHint));
    btnPageSetup->SetHint(LoadResString(SPageSetupHint));
    btnFirst->SetHint(LoadResString(SFirstPageHint));
    btnPrior->SetHint(LoadResString(SPriorPageHint));
    btnNext->SetHint(LoadResString(SNextPageHint));
    btnLast->SetHint(LoadResString(SLastPageHint));
    btnExit->SetHint(LoadResString(SExitHint));
    // The side buttons do the same as Prior and Next, so they share their hints.
    PgUp->SetHint(btnPrior->GetHint());
    PgDown->SetHint(btnNext->GetHint());
}

TfrmKivPreview::~TfrmKivPreview() {
    // The cursors go with the form; the screen falls back to its default.
    Screen->SetCursors(crZoomIn, nullptr);
    Screen->SetCursors(crZoomOut, nullptr);
    DestroyCursor(FZoomInCursor);
    DestroyCursor(FZoomOutCursor);
    // Each report still attached gets its OnPrintFinish, and its print zoom is reset to the value
    // recorded when it was attached. Entries for destroyed reports are removed by Notification.
    auto finish = [this](TKivPrint* Print) {
        if (Print->OnPrintFinish) Print->OnPrintFinish(Print);
        auto saved = FSavedZoom.find(Print);
        if (saved != FSavedZoom.end()) Print->SetPrintZoom(saved->second);
    };
    if (FPrint) finish(FPrint);
    if (FCompositePrint)
        for (int i = 0; i < FCompositePrint->GetReportCount(); ++i) finish(FCompositePrint->GetPrint(i));
}

void TfrmKivPreview::Dispatch(TMessage& Message) { TForm::Dispatch(Message); }

// Clears every pointer to a component that is going away, so the destructor and later clicks never
// touch it.
void TfrmKivPreview::Notification(TComponent* AComponent, TOperation Operation) {
    TForm::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    // Compared as components: the object is being destroyed.
    if (FPrint && static_cast<TComponent*>(FPrint) == AComponent) FPrint = nullptr;
    if (FCompositePrint && static_cast<TComponent*>(FCompositePrint) == AComponent) FCompositePrint = nullptr;
    std::erase_if(FSavedZoom, [AComponent](const auto& Entry) {
        return static_cast<TComponent*>(Entry.first) == AComponent;
    });
}

void TfrmKivPreview::SetPrintEnabled(bool Value) { btnPrint->SetEnabled(Value); }

// A non-modal form is freed by the caFree set in formClose.
void TfrmKivPreview::ShowPreview(bool Modal) {
    if (Modal) {
        ShowModal();
        // A modal form is not freed by its close action: it goes here.
        Timer1->SetEnabled(false);
        delete this;
    } else {
        Show();
    }
}

// ---- Reports ----

void TfrmKivPreview::SetReport(TKivPrint* Print) {
    // Setting the same report again does nothing. A new report replaces any composite, and a null
    // one leaves the form without pages.
    if (Print == FPrint) return;
    FPrint = Print;
    FCompositePrint = nullptr;
    if (!Print) return;
    Print->FreeNotification(this);
    Print->Terminated = false;
    ZoomBox->SetText(percentText(Print->GetPrintZoom()));
    // The zoom at attach time is what the destructor restores, whatever ZoomSelect changes in
    // between.
    FSavedZoom[Print] = Print->GetPrintZoom();
    PagePaint->SetOffX(0);
    PagePaint->SetOffY(0);
    PagePaint->SetPageNo(1);
}

// Like SetReport, but every inner report is watched for destruction and gets its zoom recorded;
// the zoom box is not updated here.
void TfrmKivPreview::SetCompositeReport(TKivCompositePrint* CompositePrint) {
    if (CompositePrint == FCompositePrint) return;
    FCompositePrint = CompositePrint;
    FPrint = nullptr;
    if (!CompositePrint) return;
    CompositePrint->FreeNotification(this);
    CompositePrint->SetTerminated(false);
    for (int i = 0; i < CompositePrint->GetReportCount(); ++i) {
        TKivPrint* report = CompositePrint->GetPrint(i);
        report->FreeNotification(this);
        FSavedZoom[report] = report->GetPrintZoom();
    }
    PagePaint->SetOffX(0);
    PagePaint->SetOffY(0);
    PagePaint->SetPageNo(1);
}

// Answers 0 when no report is set.
int TfrmKivPreview::GetPageCount() {
    if (FPrint) return FPrint->GetPageCount();
    if (FCompositePrint) return FCompositePrint->GetPageCount();
    return 0;
}

// A single report serves every page. A composite maps the page number to the report that owns it.
TKivPrint* TfrmKivPreview::GetPrint(int Page) {
    if (FPrint) return FPrint;
    if (FCompositePrint) return FCompositePrint->GetKivPrints(Page);
    return nullptr;
}

// The page count is taken once here and cached in FPageCount, which SetPageNo checks against. The
// zoom, page setup and print commands refresh it.
void TfrmKivPreview::formShow() {
    Screen->SetCursor(crAppStart);
    FPageCount = GetPageCount();
    SetWindowState(wsMaximized);
    if (FPrint) FPrint->Terminated = false;
    if (FCompositePrint) FCompositePrint->SetTerminated(false);
    // Unsuspending before SetPageNo lets page 1 actually paint.
    PagePaint->SetSuspended(false);
    SetPageNo(1);
    Screen->SetCursor(crDefault);
}

// Setting Terminated on the reports asks any running work on them to stop; the form is freed after
// closing.
void TfrmKivPreview::formClose(TCloseAction& Action) {
    Timer1->SetEnabled(false);
    if (FPrint) FPrint->Terminated = true;
    if (FCompositePrint) FCompositePrint->SetTerminated(true);
    Action = caFree;
}

// ---- Pages ----

int TfrmKivPreview::printerScreenWidth() { return nint(PrinterWidth() / ScalX(ConvertDC())); }
// Both sizes are the printer page's dimensions divided by ConvertDC's ScalX or ScalY and rounded,
// so they are in preview pixels at scale 1.
int TfrmKivPreview::printerScreenHeight() { return nint(PrinterHeight() / ScalY(ConvertDC())); }

// The range is how far the page plus its 20-pixel gap overhangs the client area. For example, 1123
// + 20 - 800 gives 343. KeepPositions clamps the current position into the new range, otherwise
// the position is reset to 0. A bar is enabled only when the page does not fit.
void TfrmKivPreview::setScrollBarsFor(bool KeepPositions) {
    const int hMax = std::max(0, PagePaint->GetPageWidth() + PageGap - PagePaint->GetClientWidth());
    const int vMax = std::max(0, PagePaint->GetPageHeight() + PageGap - PagePaint->GetClientHeight());
    for (auto [bar, max] : {std::pair{HScrollBar, hMax}, std::pair{VScrollBar, vMax}}) {
        bar->SetParams(KeepPositions ? std::min(bar->GetPosition(), max) : 0, 0, max);
        bar->SetEnabled(max != 0);
    }
}

void TfrmKivPreview::UpdateScrollRanges() { setScrollBarsFor(true); }

// Calls while a page is being set up, and numbers outside 1..FPageCount, are ignored. Painting is
// disabled while the offsets are reset, so the intermediate scrolls draw nothing.
void TfrmKivPreview::SetPageNo(int Page) {
    if (FBusy || Page < 1 || Page > FPageCount) return;
    Screen->SetCursor(crAppStart);
    PagePaint->SetPaintEnabled(false);
    HScrollBar->SetPosition(0);
    VScrollBar->SetPosition(0);
    PagePaint->SetOffX(0);
    PagePaint->SetOffY(0);
    // Done runs on every exit, including the early one for a page with no report: it re-enables
    // painting, clears FBusy and restores the cursor.
    struct Done {
        TfrmKivPreview& Form;
        ~Done() {
            Form.PagePaint->SetPaintEnabled(true);
            Form.FBusy = false;
            Screen->SetCursor(crDefault);
        }
    } done{*this};
    TKivPrint* print = GetPrint(Page);
    if (!print) {
        lblPage->SetCaption(WideString());
        return;
    }
    FBusy = true;
    print->SettingPrinter();
    // The page size is the printer page at the current scale; for example, 794 pixels at 1.5 gives
    // 1191.
    PagePaint->SetPageSize(nint(printerScreenWidth() * FScale), nint(printerScreenHeight() * FScale));
    setScrollBarsFor(false);
    // Painting is enabled only around SetPageNo so that its Repaint draws the new page once.
    PagePaint->SetPaintEnabled(true);
    PagePaint->SetPageNo(Page);
    PagePaint->SetPaintEnabled(false);
    lblPage->SetCaption(FPageCount < 1 ? WideString() : Format(LoadResString(SPageNo), {Page, FPageCount}));
    const int small = VScrollBar->GetSmallChange();
    // A large change of one screen minus one small step keeps a line of overlap; for example, a
    // 600-pixel client gives 590. It is at least one small step.
    VScrollBar->SetLargeChange(
        std::clamp(PagePaint->GetClientHeight() - small, small, std::max(small, 32767)));
    const bool pages = FPageCount > 0;
    btnFirst->SetEnabled(pages && Page != 1);
    btnPrior->SetEnabled(pages && Page != 1);
    btnLast->SetEnabled(pages && Page != FPageCount);
    btnNext->SetEnabled(pages && Page != FPageCount);
    PgUp->SetEnabled(btnPrior->GetEnabled());
    PgDown->SetEnabled(btnNext->GetEnabled());
    PageBox->SetText(IntToStr(Page));
}

// Returns the first menu item with the tag, or null. Tags 1, 2 and 100 are always created.
TMenuItem* TfrmKivPreview::ScaleItem(int Tag) const {
    TMenuItem* items = ScaleMenu->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        if (items->GetItems(i)->GetTag() == Tag) return items->GetItems(i);
    return nullptr;
}

// Returns the first checked item, or null if none is checked.
TMenuItem* TfrmKivPreview::CheckedScaleItem() const {
    TMenuItem* items = ScaleMenu->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        if (items->GetItems(i)->GetChecked()) return items->GetItems(i);
    return nullptr;
}

// SettingPrinter is called before the printer size is measured for the fit modes. Fit width: for
// example, a client width of 1000 and a printer width of 794 give 980 / 794 ≈ 1.234. Fit page
// divides the client height the same way; any other tag is a percentage.
void TfrmKivPreview::ScaleClick(TMenuItem* Item) {
    TKivPrint* print = GetPrint(PagePaint->GetPageNo());
    if (!print) {
        lblPage->SetCaption(WideString());
        return;
    }
    print->SettingPrinter();
    const int tag = static_cast<int>(Item->GetTag());
    if (tag == 1)
        FScale = static_cast<double>(PagePaint->GetClientWidth() - PageGap) / printerScreenWidth();
    else if (tag == 2)
        FScale = static_cast<double>(PagePaint->GetClientHeight() - PageGap) / printerScreenHeight();
    else
        FScale = tag / 100.0;
    Item->SetChecked(true);
    UpdateCursor();
    // Re-laying out the current page applies the new scale and resets the scroll bars.
    SetPageNo(PagePaint->GetPageNo());
}

// The guard matters because OnResize can fire before createControls has made these controls.
void TfrmKivPreview::FormResize() {
    if (!PgDown || !VScrollBar) return;
    const int rh = RPanel->GetClientHeight();
    // PgDown sits at the bottom of RPanel, with PgUp above it, and the vertical bar fills the
    // rest; for example, a height of 400 puts them at 384 and 368 with a 368-pixel bar.
    PgDown->SetBounds(0, rh - 16, 16, 16);
    PgUp->SetBounds(0, rh - 32, 16, 16);
    VScrollBar->SetBounds(0, 0, 16, std::max(0, rh - 32));
    const int hLeft = lblPage->GetLeft() + lblPage->GetWidth();
    HScrollBar->SetBounds(
        hLeft, 0,
        std::max(0, BPanel->GetClientWidth() - hLeft - (RPanel->GetVisible() ? RPanel->GetWidth() : 0)), 17);
    // Fit modes are recomputed on each resize with the panel suspended, so the page is painted
    // once by the Invalidate instead of once per step.
    TMenuItem* checked = CheckedScaleItem();
    if (checked && (checked->GetTag() == 1 || checked->GetTag() == 2) && GetPrint(PagePaint->GetPageNo())) {
        PagePaint->SetSuspended(true);
        ScaleClick(checked);
        PagePaint->SetSuspended(false);
        PagePaint->Invalidate();
    } else {
        setScrollBarsFor(true);
    }
}

// ---- Print zoom ----

void TfrmKivPreview::showPrintZoom() {
    // The zoom shown belongs to the current page's report; FPrint is the fallback.
    TKivPrint* print = GetPrint(PagePaint->GetPageNo());
    if (!print) print = FPrint;
    if (print) ZoomBox->SetText(percentText(print->GetPrintZoom()));
}

void TfrmKivPreview::ZoomKeyPress(WideChar& Key) {
    if (Key != u'\r') return;
    Key = 0;
    ZoomSelect();
}

// Text without "%" is not applied. A plain positive number that reads back unchanged only gets "%"
// added, so "150" becomes "150%" and a second Enter applies it; "0150", "abc" and empty text show
// the current zoom again.
void TfrmKivPreview::ZoomSelect() {
    const WideString text = Trim(ZoomBox->GetText());
    if (text.empty() || text.back() != u'%') {
        const int number = StrToIntDef(text, 0);
        if (number >= 1 && IntToStr(number) == text)
            ZoomBox->SetText(percentText(number));
        else
            showPrintZoom();
    } else {
        // Only digits before "%"; anything else shows the current zoom
        // again instead of raising out of the key handler.
        const WideString digits = text.substr(0, text.size() - 1);
        // At most six digits keeps the value far below the int range; "0%" and "12a%" fall back to
        // the current zoom.
        const bool number =
            !digits.empty() && digits.size() <= 6 &&
            std::all_of(digits.begin(), digits.end(), [](WideChar c) { return c >= u'0' && c <= u'9'; });
        const int zoom = number ? StrToIntDef(digits, 0) : 0;
        if (zoom < 1) {
            showPrintZoom();
        } else {
            bool changed = false;
            // Only reports whose zoom differs are changed and re-initialised. When any changed,
            // the page count is refreshed and the preview goes back to page 1.
            auto apply = [&](TKivPrint* Print) {
                if (Print->GetPrintZoom() == zoom) return;
                Print->SetPrintZoom(zoom);
                Print->Init();
                changed = true;
            };
            if (FPrint) apply(FPrint);
            if (FCompositePrint)
                for (int i = 0; i < FCompositePrint->GetReportCount(); ++i)
                    apply(FCompositePrint->GetPrint(i));
            if (changed) {
                FPageCount = GetPageCount();
                SetPageNo(1);
            }
        }
    }
    // Focus returns to the page so the keys scroll it again.
    SetActiveControl(PagePaint);
    if (PagePaint->CanFocus()) PagePaint->SetFocus();
}

// ---- Commands ----

void TfrmKivPreview::FirstPage() {
    // Each command is ignored while a page is being set up or when there are no pages.
    if (FBusy || FPageCount < 1) return;
    SetPageNo(1);
}

void TfrmKivPreview::PriorPage() {
    if (FBusy || FPageCount < 1) return;
    if (PagePaint->GetPageNo() > 1) SetPageNo(PagePaint->GetPageNo() - 1);
}

void TfrmKivPreview::NextPage() {
    if (FBusy || FPageCount < 1) return;
    if (PagePaint->GetPageNo() < FPageCount) SetPageNo(PagePaint->GetPageNo() + 1);
}

void TfrmKivPreview::LastPage() {
    if (FBusy || FPageCount < 1) return;
    SetPageNo(FPageCount);
}

void TfrmKivPreview::GoPage() {
    const WideString text = Trim(PageBox->GetText());
    if (text.empty()) return;
    // Text that is not a number falls back to the current page, which just re-lays it out;
    // out-of-range numbers are ignored by SetPageNo.
    SetPageNo(StrToIntDef(text, PagePaint->GetPageNo()));
}

// Puts the preview scale back on every attached report.
void TfrmKivPreview::restoreScales() {
    auto set = [this](TKivPrint* Print) {
        Print->SetScaleX(FScale);
        Print->SetScaleY(FScale);
    };
    if (FPrint) set(FPrint);
    if (FCompositePrint)
        for (int i = 0; i < FCompositePrint->GetReportCount(); ++i) set(FCompositePrint->GetPrint(i));
}

void TfrmKivPreview::PrintClick() {
    // With no printer installed, a message is shown and nothing else happens.
    if (Printer()->PrinterCount() == 0) {
        MessageBox(GetHandle(), LoadResString(SNoPrinter), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    // The dialog is filled from the current page's report, but its answers are copied to every
    // attached report.
    TKivPrint* print = GetPrint(PagePaint->GetPageNo());
    if (!print) return;
    auto dialog = std::make_unique<TfrmPrintSetting>(nullptr);
    dialog->UpDown1->SetPosition(print->Copies);
    dialog->CollateCB->SetChecked(print->Collate);
    dialog->CB2->SetItemIndex(static_cast<int>(print->PrintPages));
    if (!print->PrintRange.empty()) {
        dialog->RB3->SetChecked(true);
        dialog->E2->SetText(print->PrintRange);
    }
    if (dialog->ShowModal() != mrOk) return;
    const bool collate = dialog->CollateCB->GetChecked();
    const int copies = StrToIntDef(dialog->E1->GetText(), 1);
    // An item index of -1, meaning no selection, is clamped to the first value.
    const auto parity = static_cast<TPrintPages>(std::max(0, dialog->CB2->GetItemIndex()));
    WideString range;
    // The current-page choice becomes that page number as the range; with neither choice the range
    // is empty.
    if (dialog->RB2->GetChecked())
        range = IntToStr(PagePaint->GetPageNo());
    else if (dialog->RB3->GetChecked())
        range = dialog->E2->GetText();
    // The dialog is destroyed before printing starts.
    dialog.reset();
    auto take = [&](TKivPrint* Report) {
        Report->Collate = collate;
        Report->Copies = copies;
        Report->PrintPages = parity;
        Report->PrintRange = range;
    };
    if (FPrint) {
        take(FPrint);
        FPrint->PrintReport();
    } else if (FCompositePrint) {
        for (int i = 0; i < FCompositePrint->GetReportCount(); ++i) take(FCompositePrint->GetPrint(i));
        FCompositePrint->PrintReport();
    }
    restoreScales();
    // The page count is refreshed, but the page shown is not changed.
    FPageCount = GetPageCount();
}

void TfrmKivPreview::PageSetupClick() {
    if (Printer()->PrinterCount() == 0) {
        MessageBox(GetHandle(), LoadResString(SNoPrinter), LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
    }
    TKivPrint* current = GetPrint(PagePaint->GetPageNo());
    if (!current) return;
    TPageSetupResult result;
    // The dialog opens with the current page's margins and is parented to the scroll box's window.
    if (!RunPageSetup(ScrollBox1->GetHandle(), current->GetPageMargins(), result)) return;
    // Dialog margins are divided by 100 and rounded; for example, 2540 becomes 25. In a composite,
    // only the first report runs SettingPrinter, while every report re-reads its settings,
    // re-initialises and takes the preview scale.
    auto apply = [&](TKivPrint* Print, bool Setting) {
        TPageMargins margins;
        margins.Assign(&Print->GetPageMargins());
        margins.SetLeft(nint(result.Margins.Left / 100.0));
        margins.SetTop(nint(result.Margins.Top / 100.0));
        margins.SetRight(nint(result.Margins.Right / 100.0));
        margins.SetBottom(nint(result.Margins.Bottom / 100.0));
        Print->SetPageMargins(margins);
        Print->SetOrientation(result.Landscape ? poLandscape : poPortrait);
        Print->SetPageSize(result.PaperSize);
        Print->SetPageWidth(result.PaperWidth);
        Print->SetPageHeight(result.PaperLength);
        Print->PaperSource = result.PaperSource;
        if (Setting) Print->SettingPrinter();
        Print->GetSettings();
        Print->Init();
        Print->SetScaleX(FScale);
        Print->SetScaleY(FScale);
    };
    if (FPrint) apply(FPrint, true);
    if (FCompositePrint)
        for (int i = 0; i < FCompositePrint->GetReportCount(); ++i)
            apply(FCompositePrint->GetPrint(i), i == 0);
    // Page setup can change the pagination, so the count is refreshed and page 1 is shown.
    FPageCount = GetPageCount();
    SetPageNo(1);
}

// ---- Mouse ----

void TfrmKivPreview::UpdateCursor() {
    // With the toggle up the panel drags, so it shows the default cursor. At 100% a click would
    // zoom out; at any other scale it would zoom in.
    if (!btnZoomFlag->GetDown()) {
        PagePaint->SetCursor(crDefault);
        return;
    }
    const TMenuItem* checked = CheckedScaleItem();
    PagePaint->SetCursor(checked && checked->GetTag() == 100 ? crZoomOut : crZoomIn);
}

// Toggles between 100% and fit whole page. ScaleClick then sets the cursor again through
// UpdateCursor.
void TfrmKivPreview::MagnifierClick() {
    if (PagePaint->GetCursor() == crZoomIn) {
        PagePaint->SetCursor(crZoomOut);
        ScaleClick(ScaleItem(100));
    } else {
        PagePaint->SetCursor(crZoomIn);
        ScaleClick(ScaleItem(2));
    }
}

// One notch moves 30 pixels at a small change of 10. At the top, turning up opens the prior page
// (at its top, since SetPageNo resets the bars).
void TfrmKivPreview::MouseWheel(int WheelDelta) {
    const int step = 3 * VScrollBar->GetSmallChange();
    if (WheelDelta > 0) {
        if (VScrollBar->GetPosition() != 0)
            VScrollBar->SetPosition(VScrollBar->GetPosition() - step);
        else if (btnPrior->GetEnabled())
            PriorPage();
    } else if (WheelDelta < 0) {
        // At the bottom, turning down opens the next page. The lock then blocks downward scrolling
        // for 300 ms.
        if (VScrollBar->GetPosition() == VScrollBar->GetMax()) {
            if (btnNext->GetEnabled()) NextPage();
            // One fast turn of the wheel must not scroll the new page at once.
            FWheelLock = true;
            WheelTimer->SetEnabled(true);
        } else if (!FWheelLock) {
            VScrollBar->SetPosition(VScrollBar->GetPosition() + step);
        }
    }
}

// ---- The print components' preview road ----

void TKivPrint::_ShowReport() {
    // The print component owns the form. Pagination is requested again and the scale is reset to
    // 1.0 before the form takes the report.
    if (FKivGrid) FKivGrid->SetPrintZoom(FPrintZoom);
    auto* form = new TfrmKivPreview(this);
    form->SetPrintEnabled(!FDisablePrint);
    Terminated = false;
    FNeedPaginate = true;
    FPrinting = false;
    FScaleX = FScaleY = 1.0;
    form->SetReport(this);
    // A modal preview has already freed its form when ShowPreview returns; a non-modal one returns
    // at once.
    form->ShowPreview(FModalPreview);
    Terminated = false;
}

// Like the single report's road, but every inner report is flagged for pagination and set back to
// scale 1.0 before the form takes the composite.
void TKivCompositePrint::_ShowReport() {
    auto* form = new TfrmKivPreview(this);
    form->SetPrintEnabled(!FDisablePrint);
    FTerminated = false;
    for (TKivPrint* report : FReports) {
        report->SetNeedPaginate(true);
        report->SetPrinting(false);
        report->SetScaleX(1.0);
        report->SetScaleY(1.0);
    }
    form->SetCompositeReport(this);
    form->ShowPreview(FModalPreview);
    FTerminated = false;
}

}  // namespace kiv
