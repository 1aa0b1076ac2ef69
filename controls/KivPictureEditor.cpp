// The picture editor (see KivPictureEditor.h): the formats offered to the
// file dialogs, the dialog, the component.
#include "controls/KivPictureEditor.h"

#include <typeinfo>

#include "controls/KivSmallDialogs.h"
#include "model/Messages.h"
#include "platform/controls/FormControls.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kiv {

// ---- Formats ----

TGraphicFileFormats GraphicFileFormats(const TGraphic* Graphic) {
    // The registry's full filter. When Graphic is null it is used unchanged; otherwise it is only
    // parsed for its per-format pairs.
    const WideString all = TPicture::GraphicFilter();
    TGraphicFileFormats formats;
    WideString patterns, each;
    // The registry's filter is the "All" pair, then one pair per format.
    const auto pairs = FilterPairs(FilterToRecord(all));
    for (size_t i = 1; i < pairs.size(); ++i) {
        const WideString& pattern = pairs[i].second;
        // Only patterns that start with "*." and have something after the dot are kept. The
        // extension is the rest, so "*.png" gives "png".
        if (pattern.size() < 3 || pattern.compare(0, 2, u"*.") != 0) continue;
        const WideString ext = pattern.substr(2);
        // With a graphic given, a sample is created for the extension and kept only when its
        // dynamic type is exactly Graphic's. A subclass does not match, and an extension with no
        // class is skipped.
        if (Graphic) {
            const std::unique_ptr<TGraphic> sample = TPicture::CreateForExtension(ext);
            if (!sample) continue;
            const TGraphic& made = *sample;
            if (typeid(made) != typeid(*Graphic)) continue;
        }
        // The first matching extension becomes the default.
        if (formats.DefaultExt.empty()) formats.DefaultExt = ext;
        // The matching patterns are joined with ";", e.g. "*.bmp" and "*.dib" become
        // "*.bmp;*.dib".
        patterns.append(patterns.empty() ? u"" : u";").append(pattern);
        // Each match adds "description|pattern", and the matches are separated by "|".
        each.append(each.empty() ? u"" : u"|").append(pairs[i].first).append(1, u'|').append(pattern);
    }
    // With a graphic the result is "All (P)|P|" followed by the pairs. Example: one match D with
    // "*.bmp" gives "All (*.bmp)|*.bmp|D|*.bmp". When nothing matches, Filter and DefaultExt stay
    // empty.
    if (!Graphic) {
        formats.Filter = all;
    } else if (!each.empty()) {
        formats.Filter =
            WideString(u"All (").append(patterns).append(u")|").append(patterns).append(1, u'|').append(each);
    }
    return formats;
}

// ---- The dialog ----

namespace {}  // namespace

// The client area is 357 x 306. The preview panel, the column of Load, Save and Clear, and the OK
// and Cancel row below are all laid out in fixed pixels to fit it.
TPictureEditorDlg::TPictureEditorDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetClientWidth(357);
    SetClientHeight(306);
    SetPosition(poScreenCenter);

    // Inside the bevels, a 5-pixel border in the window colour leaves the
    // paint box 221 x 221.
    ImagePanel = MakeControl<TPanel>(this, this, u"ImagePanel", 8, 8, 235, 235);
    ImagePanel->SetBevelOuter(bvLowered);
    ImagePanel->SetBevelInner(bvRaised);
    ImagePanel->SetBorderWidth(5);
    ImagePanel->SetColor(clWindow);
    ImagePanel->SetCaption(WideString());
    // The paint box sits 7 pixels in from the panel's edge: two 1-pixel bevels plus the 5-pixel
    // border. That gives 235 - 2 * 7 = 221 on each side.
    ImagePaintBox = MakeControl<TPaintBox>(this, ImagePanel, u"ImagePaintBox", 7, 7, 221, 221);
    ImagePaintBox->SetColor(clWindow);
    // The paint handler draws whatever FPic holds at that moment. Any change to FPic must be
    // followed by Invalidate for the box to show it.
    ImagePaintBox->OnPaint = [this](TObject* s) { ImagePaintBoxPaint(s); };

    Load = MakeControl<TButton>(this, this, u"Load", 256, 8, 92, 25);
    // Load and Save go through reported so a failed read or write is shown without closing the
    // dialog. Clear is wired directly, without reported.
    Load->OnClick = [this](TObject* s) { reported([&] { LoadClick(s); }); };
    Save = MakeControl<TButton>(this, this, u"Save", 256, 40, 92, 25);
    Save->OnClick = [this](TObject* s) { reported([&] { SaveClick(s); }); };
    // Save starts disabled; UpdateButtons enables it only once the working picture holds a
    // non-empty graphic.
    Save->SetEnabled(false);
    Clear = MakeControl<TButton>(this, this, u"Clear", 256, 72, 92, 25);
    Clear->OnClick = [this](TObject* s) { ClearClick(s); };
    OKButton = MakeControl<TButton>(this, this, u"OKButton", 168, 270, 84, 25);
    OKButton->SetDefault(true);
    // The modal result ends ShowModal with mrOk, which is the only case in which Execute copies
    // the working picture back.
    OKButton->SetModalResult(mrOk);
    CancelButton = MakeControl<TButton>(this, this, u"CancelButton", 264, 270, 84, 25);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    // The dialog opens on OK, so Enter takes the picture as shown (the
    // first button would load another).
    SetActiveControl(OKButton);

    // Both file dialogs are owned by this form. Execute sets their options, filter and default
    // extension again before every showing.
    OpenDialog = new TKivOpenPictureDialog(this);
    OpenDialog->SetName(u"OpenDialog");
    SaveDialog = new TKivSavePictureDialog(this);
    SaveDialog->SetName(u"SaveDialog");
    // FormCreate runs last because it captions buttons that must already exist, and it creates
    // FPic, which GetPic returns.
    FormCreate(this);
}

TPictureEditorDlg::~TPictureEditorDlg() { FormDestroy(this); }

void TPictureEditorDlg::reported(const std::function<void()>& Command) {
    // A file that cannot be read or written is reported to the user and the
    // dialog stays open: the error must not end the modal loop.
    try {
        Command();
    } catch (const std::exception& e) {
        // With no application object there is no handler to show the error, so it is passed on to
        // the caller instead.
        if (!Application) throw;
        Application->HandleException(this, e);
    }
}

void TPictureEditorDlg::FormCreate(TObject*) {
    FPic = std::make_unique<TPicture>();
    SetCaption(LoadResString(SPicEditor));
    Load->SetCaption(LoadResString(SPicLoad));
    Save->SetCaption(LoadResString(SPicSave));
    Clear->SetCaption(LoadResString(SPicClear));
    OKButton->SetCaption(LoadResString(SOK));
    CancelButton->SetCaption(LoadResString(SCancel));
    SetDialogFont(this, SPicFormFontName, SPicFormFontSize, DEFAULT_CHARSET);
}

// After this FPic is null, which is why UpdateButtons and the paint handler check it before use.
void TPictureEditorDlg::FormDestroy(TObject*) { FPic.reset(); }

TRect TPictureEditorDlg::PreviewRect(const TRect& R, int Width, int Height) {
    // A width below 1 yields an empty rectangle, which the paint handler skips.
    if (Width < 1) return TRect{};
    if (Width <= R.Width() && Height <= R.Height()) {
        // Integer halves centre the picture. Example: a 100 x 50 picture in a box at (0,0,221,221)
        // gives x = 121 / 2 = 60 and y = 171 / 2 = 85, so the result is (60,85,160,135).
        const int x = R.Left + (R.Width() - Width) / 2, y = R.Top + (R.Height() - Height) / 2;
        return TRect{x, y, x + Width, y + Height};
    }
    // Shrunk into the box from its top-left corner, keeping the proportions.
    TRect r = R;
    // A picture at least as tall as it is wide keeps the box height and gets a scaled width.
    // Example: 200 x 884 in a 221 box gives Right = 200 * 221 / 884 = 50. A wider picture keeps
    // the box width instead; 884 x 200 gives Bottom = 50.
    if (Width <= Height) {
        r.Right = r.Left + MulDiv(Width, R.Height(), Height);
    } else {
        r.Bottom = r.Top + MulDiv(Height, R.Width(), Width);
    }
    return r;
}

void TPictureEditorDlg::UpdateButtons() {
    const TGraphic* g = FPic ? FPic->GetGraphic() : nullptr;
    const bool has = g && !g->GetEmpty();
    Save->SetEnabled(has);
    Clear->SetEnabled(has);
}

void TPictureEditorDlg::LoadClick(TObject*) {
    OpenDialog->SetTitle(LoadResString(SLoadPictureTitle));
    // A cancelled open dialog leaves the picture, the preview and the buttons untouched.
    if (!OpenDialog->Execute()) return;
    // The picture changes only once the file is read whole.
    FPic->LoadFromFile(OpenDialog->GetFileName());
    // Repaint and re-enable only after the load succeeds. On an exception these steps are skipped,
    // and the preview and buttons still match the unchanged picture.
    ImagePaintBox->Invalidate();
    UpdateButtons();
}

void TPictureEditorDlg::SaveClick(TObject*) {
    TGraphic* g = FPic->GetGraphic();
    if (!g) return;
    SaveDialog->SetTitle(LoadResString(SSavePictureTitle));
    // The save filter is narrowed to the formats whose class is exactly the current graphic's
    // class, replacing the filter Execute set. The next Execute restores the full list.
    const TGraphicFileFormats formats = GraphicFileFormats(g);
    SaveDialog->SetDefaultExt(formats.DefaultExt);
    SaveDialog->SetFilter(formats.Filter);
    if (SaveDialog->Execute()) FPic->SaveToFile(SaveDialog->GetFileName());
}

void TPictureEditorDlg::ClearClick(TObject*) {
    // A null graphic empties the picture. The repaint then shows a blank box, and UpdateButtons
    // disables Save and Clear.
    FPic->SetGraphic(nullptr);
    ImagePaintBox->Invalidate();
    UpdateButtons();
}

void TPictureEditorDlg::ImagePaintBoxPaint(TObject*) {
    TCanvas* c = ImagePaintBox->GetCanvas();
    const TRect box = ImagePaintBox->GetClientRect();
    c->GetBrush()->SetColor(ImagePaintBox->GetColor());
    // The whole box is filled in its own colour first, so a cleared or smaller picture leaves none
    // of the previous drawing behind.
    c->FillRect(box);
    TGraphic* g = FPic ? FPic->GetGraphic() : nullptr;
    if (!g) return;
    const TRect r = PreviewRect(box, g->GetWidth(), g->GetHeight());
    // StretchDraw scales the graphic into the rectangle PreviewRect chose, so an oversized picture
    // is shown shrunk rather than clipped.
    if (!r.IsEmpty()) c->StretchDraw(r, g);
}

// ---- The component ----

TPictureEditor::TPictureEditor(TComponent* AOwner)
    : TComponent(AOwner), FPicture(std::make_unique<TPicture>()), FDialog(new TPictureEditorDlg(this)) {}

TPictureEditor::~TPictureEditor() = default;

void TPictureEditor::SetPicture(const TPicture* APicture) { FPicture->Assign(APicture); }

bool TPictureEditor::Execute() {
    // The dialog edits a copy; FPicture itself changes only on OK, at the end.
    FDialog->GetPic()->Assign(FPicture.get());
    // Every registered picture format is offered.
    const TGraphicFileFormats formats = GraphicFileFormats(nullptr);
    // The open dialog takes only a file that is there; the save dialog takes
    // a new name too.
    FDialog->OpenDialog->SetOptions({ofHideReadOnly, ofShowHelp, ofFileMustExist});
    FDialog->SaveDialog->SetOptions({ofHideReadOnly, ofShowHelp});
    // Both dialogs are handled through their common base TKivOpenDialog, so one loop gives them
    // the same extension and filter.
    for (TKivOpenDialog* d : {static_cast<TKivOpenDialog*>(FDialog->OpenDialog),
                              static_cast<TKivOpenDialog*>(FDialog->SaveDialog)}) {
        d->SetDefaultExt(formats.DefaultExt);
        d->SetFilter(formats.Filter);
    }
    // Buttons and preview are refreshed for the freshly copied picture before the dialog appears.
    FDialog->UpdateButtons();
    FDialog->ImagePaintBox->Invalidate();
    const bool ok = FDialog->ShowModal() == mrOk;
    if (ok) FPicture->Assign(FDialog->GetPic());
    return ok;
}

}  // namespace kiv
