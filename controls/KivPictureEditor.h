// The picture editor: TPictureEditor, a non-visual component that lets the
// user open, preview, save or clear a picture in the modal TPictureEditorDlg.
// The dialog works on a copy of the editor's picture, so Cancel changes
// nothing; OK copies the working picture back.  The file dialogs are the
// package's open and save picture dialogs (with their preview); a file the
// picture formats cannot read raises from LoadClick and leaves the working
// picture and the dialog as they were (a click on Load or Save reports the
// error through the application and the dialog stays open).
//
// The preview box (221 x 221) shows a picture that fits at its own size,
// centred; a larger one is shrunk, keeping its proportions, into the box
// from its top-left corner (PreviewRect).
#pragma once

#include <functional>
#include <memory>

#include "controls/KivDialogs.h"
#include "platform/controls/ButtonControls.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Shapes.h"
#include "platform/graphics/Graphic.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TPictureEditorDlg : public TForm {
public:
    explicit TPictureEditorDlg(TComponent* AOwner);
    ~TPictureEditorDlg() override;

    // The working copy the dialog edits.
    TPicture* GetPic() const { return FPic.get(); }

    // Where a picture of Width x Height lands in the box R; empty when the
    // picture has no width (nothing is drawn).
    static TRect PreviewRect(const TRect& R, int Width, int Height);
    // Save and Clear are enabled exactly when the working picture holds a
    // graphic that is not empty.
    void UpdateButtons();

    // The controls and handlers, named as their names say.
    TPanel* ImagePanel;
    TPaintBox* ImagePaintBox;
    TButton* Load;
    TButton* Save;
    TButton* Clear;
    TButton* OKButton;
    TButton* CancelButton;
    TKivOpenPictureDialog* OpenDialog;
    TKivSavePictureDialog* SaveDialog;

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void LoadClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void ClearClick(TObject* Sender);
    void ImagePaintBoxPaint(TObject* Sender);

private:
    // Runs a button's command; an error goes to the application's handler.
    void reported(const std::function<void()>& Command);

    std::unique_ptr<TPicture> FPic;
};

class TPictureEditor : public TComponent {
public:
    explicit TPictureEditor(TComponent* AOwner);
    ~TPictureEditor() override;

    TPicture* GetPicture() const { return FPicture.get(); }
    // Copies APicture (nullptr empties the editor's picture).
    void SetPicture(const TPicture* APicture);
    // Runs the dialog on a copy of Picture; true on OK, Picture then holds
    // the result.
    bool Execute();

    TPictureEditorDlg* GetDialog() const { return FDialog; }

private:
    std::unique_ptr<TPicture> FPicture;
    TPictureEditorDlg* FDialog;  // owned as a component
};

// The file filter and default extension the dialogs offer for a graphic's
// class (every registered picture format when Graphic is nullptr).
struct TGraphicFileFormats {
    WideString Filter;
    WideString DefaultExt;
};
TGraphicFileFormats GraphicFileFormats(const TGraphic* Graphic);

}  // namespace kiv
