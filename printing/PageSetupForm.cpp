// The page-setup form and its dialog handlers (see PageSetupForm.h).
#include "printing/PageSetupForm.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Presenter.h"

namespace kiv {

namespace {

// The sources a device mode names, with the names the form shows.
constexpr struct {
    // Code is compared with dmDefaultSource in the constructor and written back by ReadMode, which
    // finds it by SourceBox index; that works because the items are added in this table's order.
    short Code;
    const char16_t* Name;
} kSources[] = {{DMBIN_AUTO, u"自动选择"},
                {DMBIN_UPPER, u"上层纸盒"},
                {DMBIN_LOWER, u"下层纸盒"},
                {DMBIN_MANUAL, u"手动送纸"}};

// "A4 210 x 297 mm" for a paper of the table.
WideString paperName(int Code, TPoint Size) {
    // The sizes come from DC_PAPERSIZE in tenths of a millimetre, so code 5 with size {2100, 2970}
    // gives "5: 210 x 297 mm"; the text starts with the numeric code, not a paper name.
    char text[64];
    std::snprintf(text, sizeof text, "%d: %d x %d mm", Code, Size.X / 10, Size.Y / 10);
    // snprintf writes only ASCII digits and punctuation here, so each byte is widened into one
    // UTF-16 unit.
    return WideString(text, text + std::strlen(text));
}

DEVMODE modeOf(HGLOBAL Handle) {
    DEVMODE mode;
    // The copy is made only when the block holds at least a whole DEVMODE, and only
    // sizeof(DEVMODE) bytes are taken, so any driver data past it is left behind.
    if (Handle && GlobalSize(Handle) >= sizeof(DEVMODE)) {
        std::memcpy(static_cast<void*>(&mode), GlobalLock(Handle), sizeof mode);
        GlobalUnlock(Handle);
    }
    return mode;
}

}  // namespace

// WithMargins picks the caption, a client height of 230 instead of 150, and whether the four
// margin edits are built; every control sits at a fixed pixel position.
TfrmPageSetup::TfrmPageSetup(TComponent* AOwner, const WideString& Device, const DEVMODE& Mode,
                             bool WithMargins)
    : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(WithMargins ? u"页面设置" : u"属性");
    SetClientWidth(360);
    SetClientHeight(WithMargins ? 230 : 150);
    auto label = [this](int Left, int Top, const char16_t* Text) {
        auto* l = new TLabel(this);
        l->SetParent(this);
        l->SetBounds(Left, Top, 70, 13);
        l->SetCaption(Text);
    };
    label(12, 16, u"纸张");
    PaperBox = new TComboBox(this);
    PaperBox->SetParent(this);
    PaperBox->SetStyle(csDropDownList);
    PaperBox->SetBounds(90, 12, 256, 21);
    // The first call, with a null buffer, only returns the number of papers; the two later calls
    // fill the code and size arrays sized to that count. If the count is not positive the box
    // stays empty.
    const int count = DeviceCapabilities(Device, WideString(), DC_PAPERS, nullptr, &Mode);
    if (count > 0) {
        std::vector<std::uint16_t> codes(static_cast<size_t>(count));
        std::vector<TPoint> sizes(static_cast<size_t>(count));
        DeviceCapabilities(Device, WideString(), DC_PAPERS, codes.data(), &Mode);
        DeviceCapabilities(Device, WideString(), DC_PAPERSIZE, sizes.data(), &Mode);
        for (int i = 0; i < count; ++i) {
            // FPaperCodes runs parallel to the PaperBox items, so ReadMode maps an item index
            // straight back to its code.
            FPaperCodes.push_back(codes[static_cast<size_t>(i)]);
            PaperBox->GetItems()->Add(
                paperName(codes[static_cast<size_t>(i)], sizes[static_cast<size_t>(i)]));
            // If the mode's paper is not among the driver's codes, no item is selected and
            // ReadMode leaves the paper unchanged.
            if (codes[static_cast<size_t>(i)] == Mode.dmPaperSize) PaperBox->SetItemIndex(i);
        }
    }
    label(12, 46, u"方向");
    Portrait = new TRadioButton(this);
    Portrait->SetParent(this);
    Portrait->SetBounds(90, 44, 80, 17);
    Portrait->SetCaption(u"纵向");
    Landscape = new TRadioButton(this);
    Landscape->SetParent(this);
    Landscape->SetBounds(180, 44, 80, 17);
    Landscape->SetCaption(u"横向");
    (Mode.dmOrientation == DMORIENT_LANDSCAPE ? Landscape : Portrait)->SetChecked(true);
    label(12, 76, u"来源");
    SourceBox = new TComboBox(this);
    SourceBox->SetParent(this);
    SourceBox->SetStyle(csDropDownList);
    SourceBox->SetBounds(90, 72, 256, 21);
    for (int i = 0; i < static_cast<int>(std::size(kSources)); ++i) {
        SourceBox->GetItems()->Add(kSources[i].Name);
        // An unknown source leaves no item selected, and ReadMode then keeps the mode's source.
        if (kSources[i].Code == Mode.dmDefaultSource) SourceBox->SetItemIndex(i);
    }
    if (WithMargins) {
        const char16_t* names[4] = {u"左 (mm)", u"上 (mm)", u"右 (mm)", u"下 (mm)"};
        for (int i = 0; i < 4; ++i) {
            // The edits form a two-by-two grid: left at (12,106), top at (188,106), right at
            // (12,136), bottom at (188,136).
            const int left = 12 + (i % 2) * 176, top = 106 + (i / 2) * 30;
            label(left, top + 4, names[i]);
            MarginEdits[i] = new TEdit(this);
            MarginEdits[i]->SetParent(this);
            MarginEdits[i]->SetBounds(left + 78, top, 80, 21);
        }
    }
    // The buttons sit 36 pixels above the bottom: at 194 with margins, 114 without.
    const int buttons = GetClientHeight() - 36;
    OkButton = new TButton(this);
    OkButton->SetParent(this);
    OkButton->SetBounds(190, buttons, 75, 25);
    OkButton->SetCaption(u"确定");
    OkButton->SetDefault(true);
    OkButton->SetModalResult(mrOk);
    CancelButton = new TButton(this);
    CancelButton->SetParent(this);
    CancelButton->SetBounds(272, buttons, 75, 25);
    CancelButton->SetCaption(u"取消");
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
}

// Only the paper, orientation and source are written, each with its dmFields bit; the orientation
// is written every time, the other two only when an item is selected.
void TfrmPageSetup::ReadMode(DEVMODE& Mode) const {
    const int paper = PaperBox->GetItemIndex();
    if (paper >= 0 && paper < static_cast<int>(FPaperCodes.size())) {
        Mode.dmPaperSize = static_cast<short>(FPaperCodes[static_cast<size_t>(paper)]);
        TSize size;
        // If PaperSizeOf fails, the earlier paper width and length stay in the mode.
        if (PaperSizeOf(Mode.dmPaperSize, size)) {
            Mode.dmPaperWidth = static_cast<short>(size.cx);
            Mode.dmPaperLength = static_cast<short>(size.cy);
        }
        Mode.dmFields |= DM_PAPERSIZE;
    }
    Mode.dmOrientation = Landscape->GetChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    Mode.dmFields |= DM_ORIENTATION;
    const int source = SourceBox->GetItemIndex();
    if (source >= 0) {
        Mode.dmDefaultSource = kSources[source].Code;
        Mode.dmFields |= DM_DEFAULTSOURCE;
    }
}

void TfrmPageSetup::SetMargins(const TRect& Millimetres) {
    // The stored margins are the fallback GetMargins uses for any edit it cannot read.
    FMargins = Millimetres;
    const int values[4] = {Millimetres.Left, Millimetres.Top, Millimetres.Right, Millimetres.Bottom};
    for (int i = 0; i < 4; ++i)
        if (MarginEdits[i]) MarginEdits[i]->SetText(IntToStr(values[i]));
}

TRect TfrmPageSetup::GetMargins() const {
    const int given[4] = {FMargins.Left, FMargins.Top, FMargins.Right, FMargins.Bottom};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        // Empty or non-numeric text, or a negative number, gives back the value from SetMargins;
        // "abc" in the left edit returns FMargins.Left.
        values[i] = MarginEdits[i] ? StrToIntDef(Trim(MarginEdits[i]->GetText()), given[i]) : given[i];
        if (values[i] < 0) values[i] = given[i];
    }
    return TRect{values[0], values[1], values[2], values[3]};
}

// ---- Handlers ----

bool PageSetupFormHandler(TDialogRequest& Request) {
    auto* dialog = static_cast<PAGESETUPDLG*>(Request.Data);
    if (!dialog) return false;
    TPrinter* printer = Printer();
    WideString device, driver, port;
    HGLOBAL own = nullptr;
    printer->GetPrinter(device, driver, port, own);
    // The device mode the caller passed in takes precedence over the printer's own.
    const DEVMODE mode = modeOf(dialog->hDevMode ? dialog->hDevMode : own);
    TfrmPageSetup form(nullptr, device, mode, (dialog->Flags & PSD_MARGINS) != 0);
    // Margins travel in 0.01 mm (or 0.001 inch); the form shows millimetres.
    const bool inches = (dialog->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    // Both directions truncate, so a round trip can drift: 1000 thousandths of an inch gives 25
    // mm, which goes back as 984.
    auto toMm = [inches](int Value) { return inches ? Value * 254 / 10000 : Value / 100; };
    auto fromMm = [inches](int Value) { return inches ? Value * 10000 / 254 : Value * 100; };
    const TRect m = dialog->rtMargin;
    form.SetMargins(TRect{toMm(m.Left), toMm(m.Top), toMm(m.Right), toMm(m.Bottom)});
    // On cancel the dialog structure is returned untouched.
    if (form.ShowModal() != mrOk) return false;
    DEVMODE chosen = mode;
    form.ReadMode(chosen);
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
    if (!block) return false;
    // GHND gives a zero-filled movable block; the chosen mode is built into it and the handle
    // replaces hDevMode.
    new (GlobalLock(block)) DEVMODE(chosen);
    GlobalUnlock(block);
    dialog->hDevMode = block;
    dialog->hDevNames = NewDevNames(device, driver, port);
    // Margins are written back only when the caller asked for them with PSD_MARGINS.
    if (dialog->Flags & PSD_MARGINS) {
        const TRect mm = form.GetMargins();
        dialog->rtMargin = TRect{fromMm(mm.Left), fromMm(mm.Top), fromMm(mm.Right), fromMm(mm.Bottom)};
    }
    return true;
}

bool PrinterPropertiesFormHandler(TDialogRequest& Request) {
    auto* data = static_cast<TDocumentPropertiesRequest*>(Request.Data);
    if (!data || !data->Output) return false;
    // Input, when given, is the starting mode; Output is overwritten only after OK.
    const DEVMODE mode = data->Input ? *data->Input : *data->Output;
    TfrmPageSetup form(nullptr, data->Device, mode, false);
    if (form.ShowModal() != mrOk) return false;
    DEVMODE chosen = mode;
    form.ReadMode(chosen);
    *data->Output = chosen;
    return true;
}

void InstallPrintDialogForms() {
    // Without a presenter no handler is installed, and the dialogs keep whatever handling they
    // already had.
    if (!GetPresenter()) return;
    DialogService::SetHandler(TCommonDialogKind::PageSetup, PageSetupFormHandler);
    DialogService::SetHandler(TCommonDialogKind::PrinterSetup, PrinterPropertiesFormHandler);
}

}  // namespace kiv
