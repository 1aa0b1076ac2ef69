// TfrmViewBlob: the blob viewer, one floating tool window per process that
// shows the blob field behind a bound grid's current cell (a picture, a
// memo, or a label for content that is not recognised or empty), loads a
// picture file into the field and saves the field to a picture file.
//
// The picture decoding is shared with the grid's cell pictures: a blob's
// content is recognised by the sniffers of model/PictureDetect in the order
// JPEG, GIF, EMF, WMF, BMP, Paradox graphic.
//
// Sections: blob decoding, the file dialog record, the form.
#pragma once

#include <memory>

#include "platform/data/DB.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TImage;
class TDBMemo;
class TDBImage;
class TPanel;
class TPopupMenu;
class TMenuItem;
class TGraphic;

// ---- Blob decoding ----

// A blob field whose content carries the Paradox graphic header.
bool IsParadoxGraphicField(TField* Field);
// A new picture decoded from a blob field's content; nullptr for an empty,
// unrecognised or damaged content and for any other field.
std::unique_ptr<TGraphic> DecodeBlobField(TField* Field);

// ---- The file dialog record ----

// The viewer's open and save dialogs: Execute asks the dialog service with
// the open/save record every file dialog uses (TFileDialogData) and takes
// the chosen name and filter back.  Filter is "|"-separated; FilterIndex is
// 1-based.
struct TBlobFileDialog {
    TCommonDialogKind Kind = TCommonDialogKind::Open;
    WideString Filter;
    int FilterIndex = 1;
    WideString FileName;
    bool Execute(HWND Owner);
};

// ---- The form ----

class TfrmViewBlob : public TForm {
public:
    // The first one made becomes the process's viewer until it is freed.
    explicit TfrmViewBlob(TComponent* AOwner);
    ~TfrmViewBlob() override;

    // The process's viewer; nullptr when none exists.
    static TfrmViewBlob* Instance();

    TImage* Image1 = nullptr;
    TDBMemo* DBMemo1 = nullptr;
    TDBImage* DBImage1 = nullptr;
    TPanel* Panel1 = nullptr;
    TPopupMenu* pmenBlob = nullptr;
    TPopupMenu* pmenImage = nullptr;
    TMenuItem* menLoadImage = nullptr;
    TMenuItem* menSaveImage = nullptr;
    TMenuItem* menLImg = nullptr;
    TMenuItem* menSImg = nullptr;
    TBlobFileDialog dlgOpenBlob;
    TBlobFileDialog dlgSaveImage;

    static const char16_t* const OpenFilter;
    static const char16_t* const SaveFilter;

    // No current field; memo and images unbound and hidden; caption empty.
    void Reset();
    // Shows Field (from Source) in the control that suits it and remembers
    // it as the current field.
    void ShowField(TField* Field, TDataSource* Source);
    TField* GetCurrentField() const { return FCurrentField; }
    HWND GetOwnerWindow() const { return FOwnerWindow; }
    void SetOwnerWindow(HWND Value) { FOwnerWindow = Value; }

    // The memo and image controls lose their data source and field.
    void UnbindControls();
    // A data source went away (compared as a pointer only): the control
    // that showed it is unbound and a current field from it is forgotten.
    void DataSourceGone(const TComponent* Source);
    // A field went away (compared as a pointer only, it is half destroyed):
    // the memo, or failing that the image, bound to it loses its data field,
    // and it is forgotten as the current field.
    void FieldGone(const TComponent* Field);

    // ---- Commands ----
    void menLoadImageClick(TObject* Sender);
    void menLImgClick(TObject* Sender);
    void menSaveImageClick(TObject* Sender);
    void menSImgClick(TObject* Sender);
    // Writes a blob field to a file: picture extensions get the picture in
    // their format, any other extension the raw content.
    void SaveField(TField* Field, const WideString& FileName);

    int MessageBox(const WideString& Text, const WideString& Caption, int Flags);

    // ---- Picture tests ----
    static bool IsBitmap(TStream& Stream);
    static bool IsJpegImage(TStream& Stream);
    static bool IsGifImage(TStream& Stream);
    static bool IsEmfImage(TStream& Stream);
    static bool IsWmfImage(TStream& Stream);
    static bool IsParadoxGraphic(TField* Field) { return IsParadoxGraphicField(Field); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void loadInto(bool GraphicCommand);
    void saveFrom(bool GraphicCommand);
    // The current field's data set is open and has records.
    bool fieldDataReady() const;
    void setCurrentField(TField* Field, TDataSource* Source);

    TField* FCurrentField = nullptr;
    // The current field's name, kept so that the controls bound to it can be
    // found when it goes away and can no longer be asked.
    WideString FCurrentFieldName;
    TDataSource* FCurrentSource = nullptr;
    HWND FOwnerWindow = nullptr;
};

}  // namespace kiv
