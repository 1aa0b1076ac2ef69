// The input mask editor (see KivMaskDialog.h): the suffix rule, then the form.
#include "controls/KivMaskDialog.h"

#include <array>

#include "platform/controls/FormControls.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Text.h"

namespace kiv {

// ---- The suffix rule ----

namespace {

// Whether the ";" at Index is a field separator of the suffix.
bool isSeparator(std::u16string_view Mask, int Index) {
    // A ";" qualifies only within the last four characters of a mask of at least four, so
    // "00000;1;_" (9 long) has its separators looked for at indexes 5 to 8 only.
    const int n = static_cast<int>(Mask.size());
    if (n < 4 || Index < n - 4 || Index >= n || Mask[static_cast<size_t>(Index)] != u';') return false;
    // An odd run of backslashes before it escapes it.
    int slashes = 0;
    // Counts the backslashes directly before the ";": "0\;" has one and is escaped, "0\\;" has two
    // and is a separator again.
    for (int i = Index - 1; i >= 0 && Mask[static_cast<size_t>(i)] == u'\\'; --i) ++slashes;
    return slashes % 2 == 0;
}

// The three trimmed parts of one sample item.
struct TSample {
    WideString Description, Sample, Mask;
};

// "description|sample|mask", each part trimmed; false without two "|".
bool splitSample(const WideString& S, TSample& Out) {
    const size_t first = S.find(u'|');
    if (first == WideString::npos) return false;
    const size_t second = S.find(u'|', first + 1);
    if (second == WideString::npos) return false;
    Out.Description = Trim(S.substr(0, first));
    Out.Sample = Trim(S.substr(first + 1, second - first - 1));
    // The mask is everything after the second "|", so any further "|" stays in it.
    Out.Mask = Trim(S.substr(second + 1));
    return true;
}

}  // namespace

// Scans the last four indexes left to right, so "last" ends on the final separator and "before" on
// the one before it.
TMaskSuffix MaskSuffix(std::u16string_view Mask) {
    TMaskSuffix suffix;
    const int n = static_cast<int>(Mask.size());
    int last = -1, before = -1;
    for (int i = std::max(0, n - 4); i < n; ++i) {
        if (!isSeparator(Mask, i)) continue;
        before = last;
        last = i;
    }
    if (last < 0) return suffix;
    // For "00000;1;_" the separators are at 5 and 7, so Start is 5 and Second is 7; with a single
    // separator Start is that one and Second stays -1.
    suffix.Start = before >= 0 ? before : last;
    suffix.Second = before >= 0 ? last : -1;
    // "00000;1;_" is complete (7 and 5 are separators); "000;1;" is not, since its second-to-last
    // character is "1".
    suffix.Complete = isSeparator(Mask, n - 2) && (isSeparator(Mask, n - 3) || isSeparator(Mask, n - 4));
    return suffix;
}

// Takes the field between Start and Second, or to the end; only a field of exactly "0" clears the
// flag, so "9999;0;_" gives false and an empty field gives true.
bool MaskSaveLiterals(std::u16string_view Mask) {
    const TMaskSuffix s = MaskSuffix(Mask);
    if (s.Start < 0) return true;
    const size_t from = static_cast<size_t>(s.Start) + 1;
    const size_t to = s.Second >= 0 ? static_cast<size_t>(s.Second) : Mask.size();
    const std::u16string_view field = Mask.substr(from, to - from);
    return field != u"0";
}

WideChar MaskBlank(std::u16string_view Mask) {
    const TMaskSuffix s = MaskSuffix(Mask);
    // Without a second separator, or with nothing after it as in "0;1;", the blank is "_".
    if (s.Second < 0 || static_cast<size_t>(s.Second) + 1 >= Mask.size()) return u'_';
    return Mask[static_cast<size_t>(s.Second) + 1];
}

// ---- The form ----

namespace {

// Each item is "description|sample|mask" as splitSample reads it; the list shows the first two
// parts and a click loads the third.
const std::array<const char16_t*, 9> kSamples = {
    u"Phone|075512345678|!\\(9999\\)000-00000;1;_",
    u"Mobile Phone|13512345678|00000000000;1;_",
    u"Extension|15450|!99999;1;_",
    u"Social Security|555555555|000\\-00\\-0000;1;_",
    u"Short Zip Code|90504|00000;1;_",
    u"Long Zip Code|905040000|00000\\-9999;1;_",
    u"Date|20050526|!9999/99/00;1;_",
    u"Long Time|090515PM|!90:00:00>LL;1;_",
    u"Number|1345|9999;0;_",
};

}  // namespace

TfrmMasks::TfrmMasks(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetCaption(u"Input Mask Editor");
    SetClientWidth(488);
    SetClientHeight(210);
    SetPosition(poScreenCenter);
    lblInput = MakeControl<TLabel>(this, this, u"lblInput", 8, 8, 150, 14);
    lblInput->SetCaption(u"&Input Mask:");
    edtInput = MakeControl<TEdit>(this, this, u"edtInput", 8, 24, 200, 21);
    lblInput->SetFocusControl(edtInput);
    lblChrBlank = MakeControl<TLabel>(this, this, u"lblChrBlank", 8, 56, 150, 14);
    lblChrBlank->SetCaption(u"Character For &Blanks:");
    edtChrBlank = MakeControl<TEdit>(this, this, u"edtChrBlank", 8, 72, 40, 21);
    edtChrBlank->SetMaxLength(1);
    edtChrBlank->SetText(u"_");
    lblChrBlank->SetFocusControl(edtChrBlank);
    chkSave = MakeControl<TCheckBox>(this, this, u"chkSave", 8, 104, 200, 17);
    chkSave->SetCaption(u"Save &Literal Characters");
    gbxTest = MakeControl<TGroupBox>(this, this, u"gbxTest", 8, 130, 200, 70);
    lblTest = MakeControl<TLabel>(this, gbxTest, u"lblTest", 8, 18, 150, 14);
    lblTest->SetCaption(u"&Test Input:");
    edtTest = MakeControl<TMaskEdit>(this, gbxTest, u"edtTest", 8, 36, 184, 21);
    lblTest->SetFocusControl(edtTest);
    lblSample = MakeControl<TLabel>(this, this, u"lblSample", 220, 8, 150, 14);
    lblSample->SetCaption(u"&Sample Masks:");
    lsbSample = MakeControl<TListBox>(this, this, u"lsbSample", 220, 24, 260, 142);
    lsbSample->SetStyle(lbOwnerDrawFixed);
    lsbSample->SetItemHeight(16);
    lblSample->SetFocusControl(lsbSample);
    btnOK = MakeControl<TButton>(this, this, u"btnOK", 324, 176, 75, 25);
    btnOK->SetCaption(u"OK");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnCancel = MakeControl<TButton>(this, this, u"btnCancel", 405, 176, 75, 25);
    btnCancel->SetCaption(u"Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    // The handlers are set only after every control exists; the earlier SetText of "_" on
    // edtChrBlank runs before its OnChange is set, so no handler runs for it.
    lsbSample->OnClick = [this](TObject* s) { lsbSampleClick(s); };
    lsbSample->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState st) {
        lsbSampleDrawItem(c, i, r, st);
    };
    edtInput->OnChange = [this](TObject* s) { edtInputChange(s); };
    edtChrBlank->OnChange = [this](TObject* s) { edtChrBlankChange(s); };
    chkSave->OnClick = [this](TObject* s) { chkSaveClick(s); };
    FormCreate(this);
}

void TfrmMasks::FormCreate(TObject*) {
    FUpdating = false;
    for (const char16_t* s : kSamples) lsbSample->GetItems()->Add(s);
}

void TfrmMasks::SelMask(const WideString& S) {
    TSample sample;
    if (!splitSample(S, sample)) return;
    // FUpdating keeps the change and click handlers from rebuilding the mask while the sample's
    // mask, flag and blank are put in.
    FUpdating = true;
    edtTest->SetText(u"");
    edtTest->SetEditMask(sample.Mask);
    edtInput->SetText(sample.Mask);
    chkSave->SetChecked(MaskSaveLiterals(sample.Mask));
    edtChrBlank->SetText(WideString(1, MaskBlank(sample.Mask)));
    FUpdating = false;
}

void TfrmMasks::lsbSampleClick(TObject*) {
    const int i = lsbSample->GetItemIndex();
    if (i >= 0) SelMask(lsbSample->GetItems()->Get(i));
}

void TfrmMasks::lsbSampleDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
    TCanvas* c = lsbSample->GetCanvas();
    // The row is always cleared first, so an index out of range or an item without two "|" leaves
    // an empty row.
    c->FillRect(Rect);
    TSample sample;
    if (Index < 0 || Index >= lsbSample->GetItems()->GetCount() ||
        !splitSample(lsbSample->GetItems()->Get(Index), sample))
        return;
    c->GetBrush()->SetStyle(bsClear);
    // Centres the text in the row: with the item height of 16 and a text height of 13, top is
    // Rect.Top + 1.
    const int top = Rect.Top + (Rect.Height() - c->TextHeight(sample.Description)) / 2;
    c->TextOut(Rect.Left + 2, top, sample.Description);
    c->GetPen()->SetColor(clBlack);
    // A line at x = 150 splits the description column from the sample, which starts at 152.
    c->MoveTo(150, Rect.Top);
    c->LineTo(150, Rect.Bottom);
    c->TextOut(152, top, sample.Sample);
}

void TfrmMasks::edtInputChange(TObject*) {
    if (FUpdating) return;
    // Without the guard, setting the check box and blank would reach chkSaveClick and rewrite the
    // mask being typed.
    FUpdating = true;
    const WideString mask = edtInput->GetText();
    chkSave->SetChecked(MaskSaveLiterals(mask));
    edtChrBlank->SetText(WideString(1, MaskBlank(mask)));
    edtTest->SetEditMask(mask);
    FUpdating = false;
}

void TfrmMasks::edtChrBlankChange(TObject* Sender) {
    if (FUpdating) return;
    if (edtChrBlank->GetText().empty()) {
        // Emptied: a mask with a whole suffix keeps it; else the blank is "_" again.
        if (MaskSuffix(edtInput->GetText()).Complete) return;
        FUpdating = true;
        edtChrBlank->SetText(u"_");
        FUpdating = false;
    }
    // Rebuilds the suffix with the new blank; edtChrBlank as Sender keeps chkSaveClick from
    // filling the box itself.
    chkSaveClick(Sender);
}

void TfrmMasks::chkSaveClick(TObject* Sender) {
    if (FUpdating) return;
    const char16_t save = chkSave->GetChecked() ? u'1' : u'0';
    const WideString blankText = edtChrBlank->GetText();
    // An empty blank box still puts "_" into the mask; the box itself is refilled only when the
    // check box caused the call.
    const char16_t blank = blankText.empty() ? u'_' : blankText[0];
    if (blankText.empty()) {
        if (Sender == chkSave) {
            FUpdating = true;
            edtChrBlank->SetText(u"_");
            FUpdating = false;
        }
    }
    WideString mask = edtInput->GetText();
    const TMaskSuffix suffix = MaskSuffix(mask);
    // Keeps the mask through its first suffix separator and appends save;blank: "00000;1;_"
    // unchecked becomes "00000;0;_", and "000" without a suffix becomes "000;1;_".
    if (suffix.Start >= 0) {
        mask.resize(static_cast<size_t>(suffix.Start) + 1);
    } else {
        mask.push_back(u';');
    }
    mask.push_back(save);
    mask.push_back(u';');
    mask.push_back(blank);
    // The guard stops edtInputChange from deriving the flag and blank again from the mask just
    // built.
    FUpdating = true;
    edtInput->SetText(mask);
    FUpdating = false;
    edtTest->SetEditMask(mask);
}

}  // namespace kiv
