// TfrmViewBlob and the blob decoding shared with the grid's cell pictures.
//
//   ---- Blob decoding ----    IsParadoxGraphicField, DecodeBlobField
//   ---- File dialogs ----     TBlobFileDialog::Execute
//   ---- The form ----         construction, Reset, ShowField, unbinding
//   ---- Commands ----         load, save, SaveField
#include "dataops/ViewBlob.h"

#include <algorithm>
#include <array>

#include "gif/GIFImage.h"
#include "model/Messages.h"
#include "model/PictureDetect.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Shapes.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DBCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"

namespace kiv {

namespace {

// Set by the first form constructed while it is null, and cleared only by that same form's
// destructor; Instance returns it.
TfrmViewBlob* gViewBlob = nullptr;

// Count of leading bytes dropped from Paradox content, both before it is decoded as a bitmap and
// when its own bytes are saved.
constexpr std::size_t kParadoxHeader = 8;

// A view of the string's bytes without copying them; it is valid only while Text lives and is
// unchanged.
std::span<const Byte> bytesOf(const std::string& Text) {
    return {reinterpret_cast<const Byte*>(Text.data()), Text.size()};
}

// Emf and Wmf share the metafile reader, Bmp and Paradox share the bitmap reader, and None means
// no reader applies.
enum class TBlobFormat { None, Jpeg, Gif, Emf, Wmf, Bmp, Paradox };

// The content's format, recognised in the order the decoding uses.
TBlobFormat recognise(const std::string& Bytes) {
    // The content is copied into a memory stream so the stream-based checks can read it from
    // position 0.
    TMemoryStream stream;
    if (!Bytes.empty()) stream.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    stream.SetPosition(0);
    if (IsJpegImage(stream)) return TBlobFormat::Jpeg;
    if (IsGifImage(stream)) return TBlobFormat::Gif;
    stream.SetPosition(0);
    if (IsEmfImage(stream)) return TBlobFormat::Emf;
    stream.SetPosition(0);
    if (IsWmfImage(stream)) return TBlobFormat::Wmf;
    stream.SetPosition(0);
    if (IsBitmap(stream)) return TBlobFormat::Bmp;
    // The Paradox check reads the raw bytes, not the stream. Because it comes last, content
    // accepted by any earlier check is never taken as Paradox.
    if (IsParadoxGraphic(bytesOf(Bytes))) return TBlobFormat::Paradox;
    return TBlobFormat::None;
}

// An empty reader for the format. None gives null, which decode hands back unchanged.
std::unique_ptr<TGraphic> newGraphic(TBlobFormat Format) {
    switch (Format) {
        case TBlobFormat::Jpeg:
            return std::make_unique<TJPEGImage>();
        case TBlobFormat::Gif:
            return std::make_unique<TGIFImage>();
        case TBlobFormat::Emf:
        case TBlobFormat::Wmf:
            return std::make_unique<TMetafile>();
        case TBlobFormat::Bmp:
        case TBlobFormat::Paradox:
            return std::make_unique<TBitmap>();
        case TBlobFormat::None:
            break;
    }
    return nullptr;
}

// The picture a content holds; a damaged one raises what its reader raises.
std::unique_ptr<TGraphic> decode(const std::string& Bytes, TBlobFormat Format) {
    std::unique_ptr<TGraphic> graphic = newGraphic(Format);
    if (!graphic) return nullptr;
    // Paradox content is fed past its header, so the bitmap reader sees its data at position 0.
    const std::size_t skip = Format == TBlobFormat::Paradox ? kParadoxHeader : 0;
    TMemoryStream stream;
    stream.WriteBuffer(Bytes.data() + skip, static_cast<Int64>(Bytes.size() - skip));
    stream.SetPosition(0);
    // A reader that cannot read the bytes raises. DecodeBlobField catches Exception; SaveField
    // lets it through to its caller.
    graphic->LoadFromStream(stream);
    return graphic;
}

// The extension each format is saved with when no conversion is needed. Paradox maps to ".bmp"
// because its content past the header loads as a bitmap. None gives an empty string.
const char16_t* extensionOf(TBlobFormat Format) {
    switch (Format) {
        case TBlobFormat::Jpeg:
            return u".jpg";
        case TBlobFormat::Gif:
            return u".gif";
        case TBlobFormat::Emf:
            return u".emf";
        case TBlobFormat::Wmf:
            return u".wmf";
        case TBlobFormat::Bmp:
        case TBlobFormat::Paradox:
            return u".bmp";
        case TBlobFormat::None:
            break;
    }
    return u"";
}

// The order matches the first six entries of SaveFilter, so saveFrom maps filter index 1 to 6 onto
// an extension. Index 7 ("Any File") falls outside and adds nothing.
constexpr std::array<const char16_t*, 6> kPictureExtensions = {u".jpg", u".jpeg", u".bmp",
                                                               u".gif", u".emf",  u".wmf"};

// Compared in lower case, so ".JPG" and ".Jpeg" both count as picture extensions.
bool isPictureExtension(const WideString& Extension) {
    const WideString lower = WideLowerCase(Extension);
    return std::any_of(kPictureExtensions.begin(), kPictureExtensions.end(),
                       [&](const char16_t* e) { return lower == e; });
}

// Null for a null field or one that is not a blob. The static_cast relies on GetIsBlob being true
// only for TBlobField objects.
TBlobField* blobOf(TField* Field) {
    return Field && Field->GetIsBlob() ? static_cast<TBlobField*>(Field) : nullptr;
}

// All file output of this form goes through WriteFileAtomically.
void writeBytes(const WideString& FileName, const char* Data, std::size_t Count) {
    WriteFileAtomically(FileName, Data, Count);
}

// A picture drawn onto a new bitmap of its size (white behind it).
std::unique_ptr<TBitmap> rasterOf(TGraphic& Graphic) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(std::max(Graphic.GetWidth(), 1), std::max(Graphic.GetHeight(), 1));
    TCanvas* canvas = bitmap->Canvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
    canvas->StretchDraw(Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()), &Graphic);
    return bitmap;
}

}  // namespace

// ---- Blob decoding ----

bool IsParadoxGraphicField(TField* Field) {
    // False for a null or non-blob field; otherwise the Paradox test runs on the field's whole
    // content.
    TBlobField* blob = blobOf(Field);
    return blob && IsParadoxGraphic(bytesOf(blob->GetBytes()));
}

std::unique_ptr<TGraphic> DecodeBlobField(TField* Field) {
    TBlobField* blob = blobOf(Field);
    if (!blob) return nullptr;
    const std::string bytes = blob->GetBytes();
    // Empty content is no picture, so no reader is tried.
    if (bytes.empty()) return nullptr;
    try {
        // Unrecognised content gives None, for which decode returns null without reading.
        return decode(bytes, recognise(bytes));
    } catch (const Exception&) {
        // A damaged picture is no picture; the field keeps its content.
        return nullptr;
    }
}

// ---- File dialogs ----

bool TBlobFileDialog::Execute(HWND Owner) {
    // The dialog starts from the current FileName, Filter and FilterIndex. They are written back
    // only when DialogService reports success, so a cancel keeps the old values.
    TFileDialogData data;
    data.Owner = Owner;
    // The options of a plain file dialog: read-only box hidden, sizing.
    data.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    data.Filter = FilterToRecord(Filter);
    data.FilterIndex = FilterIndex;
    data.FileName = FileName;
    TDialogRequest request;
    request.Kind = Kind;
    request.Owner = Owner;
    request.Data = &data;
    if (!DialogService::Execute(request)) return false;
    FileName = data.FileName;
    FilterIndex = data.FilterIndex;
    return true;
}

// ---- The form ----

const char16_t* const TfrmViewBlob::OpenFilter =
    u"All Image File(*.jpg,*.jpeg,*.bmp,*.gif,*.emf,*.wmf)|*.jpg;*.jpeg;*.bmp;*.gif;*.emf;*.wmf|JPEG Image File "
    u"(*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|GIF Image (*.gif)|*.gif|Enhanced "
    u"Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Any File(*.*)|*.*";
// The first six entries follow kPictureExtensions in order; "Any File" is the seventh.
const char16_t* const TfrmViewBlob::SaveFilter =
    u"JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|CompuServe GIF Image "
    u"(*.gif)|*.gif|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Any File (*.*)|*.*";

TfrmViewBlob* TfrmViewBlob::Instance() { return gViewBlob; }

TfrmViewBlob::TfrmViewBlob(TComponent* AOwner) : TForm(AOwner) {
    // Only the first form registers, so a later form does not replace the one Instance returns.
    if (!gViewBlob) gViewBlob = this;
    SetBorderStyle(bsSizeToolWin);
    SetBounds(0, 0, 285, 199);
    SetColor(clWhite);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    SetCaption(WideString());

    pmenBlob = new TPopupMenu(this);
    menLoadImage = new TMenuItem(this);
    menSaveImage = new TMenuItem(this);
    pmenImage = new TPopupMenu(this);
    menLImg = new TMenuItem(this);
    menSImg = new TMenuItem(this);
    const WideString load = LoadResString(SLoadFromFileMenuCaption);
    const WideString save = LoadResString(SSaveToFileMenuCaption);
    // Each menu gets Load, then a separator line, then Save. Both menus use the same resource
    // captions.
    const auto fill = [this](TPopupMenu* Menu, TMenuItem* Load, TMenuItem* Save, const WideString& LoadCaption,
                             const WideString& SaveCaption) {
        auto* line = new TMenuItem(this);
        line->SetCaption(u"-");
        Load->SetCaption(LoadCaption);
        Save->SetCaption(SaveCaption);
        Menu->GetItems()->Add(Load);
        Menu->GetItems()->Add(line);
        Menu->GetItems()->Add(Save);
    };
    // pmenBlob serves DBImage1, whose commands pass true (the data-aware graphic path). pmenImage
    // serves Image1 and Panel1, whose commands pass false.
    fill(pmenBlob, menLoadImage, menSaveImage, load, save);
    fill(pmenImage, menLImg, menSImg, load, save);
    menLoadImage->OnClick = [this](TObject* Sender) { menLoadImageClick(Sender); };
    menSaveImage->OnClick = [this](TObject* Sender) { menSaveImageClick(Sender); };
    menLImg->OnClick = [this](TObject* Sender) { menLImgClick(Sender); };
    menSImg->OnClick = [this](TObject* Sender) { menSImgClick(Sender); };

    // All four viewers fill the client area. Reset hides all of them, and ShowField shows one of
    // them.
    Image1 = new TImage(this);
    Image1->SetParent(this);
    Image1->SetAlign(alClient);
    Image1->SetPopupMenu(pmenImage);
    // A double-click on a viewer runs the same load command as its menu.
    Image1->OnDblClick = [this](TObject* Sender) { menLImgClick(Sender); };

    DBMemo1 = new TDBMemo(this);
    DBMemo1->SetParent(this);
    DBMemo1->SetAlign(alClient);
    DBMemo1->SetScrollBars(ssVertical);
    DBMemo1->SetWantTabs(true);

    DBImage1 = new TDBImage(this);
    DBImage1->SetParent(this);
    DBImage1->SetAlign(alClient);
    DBImage1->SetPopupMenu(pmenBlob);
    DBImage1->OnDblClick = [this](TObject* Sender) { menLoadImageClick(Sender); };

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetColor(clWhite);
    Panel1->SetPopupMenu(pmenImage);

    dlgOpenBlob.Kind = TCommonDialogKind::Open;
    dlgOpenBlob.Filter = OpenFilter;
    dlgSaveImage.Kind = TCommonDialogKind::Save;
    dlgSaveImage.Filter = SaveFilter;
    // The form starts bound to nothing and with nothing shown.
    Reset();
}

TfrmViewBlob::~TfrmViewBlob() {
    // Unregisters only if this form is the registered one. Dropping the field and source also
    // removes this form from their free notifications before destruction.
    if (gViewBlob == this) gViewBlob = nullptr;
    setCurrentField(nullptr, nullptr);
    DoDestroy();
}

void TfrmViewBlob::setCurrentField(TField* Field, TDataSource* Source) {
    // The notification is removed only from an old field or source that is being replaced. Passing
    // the same pointer again keeps its link.
    if (FCurrentField && FCurrentField != Field) FCurrentField->RemoveFreeNotification(this);
    if (FCurrentSource && FCurrentSource != Source) FCurrentSource->RemoveFreeNotification(this);
    FCurrentField = Field;
    // The name is kept so FieldGone can still match a control that has already dropped its pointer
    // to the field.
    FCurrentFieldName = Field ? Field->GetFieldName() : WideString();
    FCurrentSource = Source;
    // Both are heard of when they go, so that no command acts on a freed field.
    if (Field) Field->FreeNotification(this);
    if (Source) Source->FreeNotification(this);
}

void TfrmViewBlob::UnbindControls() {
    DBMemo1->SetDataField(WideString());
    DBMemo1->SetDataSource(nullptr);
    DBImage1->SetDataField(WideString());
    DBImage1->SetDataSource(nullptr);
}

// Clearing Image1's graphic releases the decoded picture along with the field binding.
void TfrmViewBlob::Reset() {
    setCurrentField(nullptr, nullptr);
    UnbindControls();
    DBMemo1->Hide();
    DBImage1->Hide();
    Image1->Hide();
    Image1->GetPicture()->SetGraphic(nullptr);
    Panel1->Hide();
    SetCaption(WideString());
}

void TfrmViewBlob::ShowField(TField* Field, TDataSource* Source) {
    if (!Field) return;
    // The order of checks decides the viewer: a Paradox graphic is shown live through DBImage1,
    // and a memo through DBMemo1. Any other blob that decodes becomes a static copy in Image1.
    // Anything else gets a caption on the panel.
    if (IsParadoxGraphicField(Field)) {
        DBImage1->SetDataSource(Source);
        DBImage1->SetDataField(Field->GetFieldName());
        DBImage1->Show();
    } else if (Field->GetDataType() == ftMemo || Field->GetDataType() == ftFmtMemo) {
        DBMemo1->SetDataSource(Source);
        DBMemo1->SetDataField(Field->GetFieldName());
        DBMemo1->Show();
    } else if (std::unique_ptr<TGraphic> picture = DecodeBlobField(Field)) {
        Image1->GetPicture()->TakeGraphic(std::move(picture));
        Image1->Show();
    } else {
        const TBlobField* blob = blobOf(Field);
        // A blob of size below 1 shows "( Empty )"; a non-blob field or undecodable content shows
        // "( Unknow )".
        Panel1->SetCaption(blob && blob->GetBlobSize() < 1 ? u"( Empty )" : u"( Unknow )");
        Panel1->Show();
    }
    // The field is bound only after its viewer is set up, so its free notification covers the
    // state just shown.
    setCurrentField(Field, Source);
    SetCaption(Field->GetDisplayLabel());
    if (!GetVisible()) Show();
}

void TfrmViewBlob::DataSourceGone(const TComponent* Source) {
    if (!Source) return;
    // At most one control is unbound, the memo being tested first.
    if (DBMemo1->GetDataSource() == Source) {
        DBMemo1->SetDataField(WideString());
        DBMemo1->SetDataSource(nullptr);
    } else if (DBImage1->GetDataSource() == Source) {
        DBImage1->SetDataField(WideString());
        DBImage1->SetDataSource(nullptr);
    }
    // The current field is dropped along with its source.
    if (FCurrentSource == Source) setCurrentField(nullptr, nullptr);
}

void TfrmViewBlob::FieldGone(const TComponent* Field) {
    if (!Field) return;
    // A control still holding the field is found by the pointer; one that
    // let it go already (its data set closed first) by the kept name.
    const bool current = Field == FCurrentField;
    const auto boundTo = [&](TField* Held, const WideString& DataField) {
        return Held == Field || (current && !DataField.empty() && SameText(DataField, FCurrentFieldName));
    };
    if (boundTo(DBMemo1->GetField(), DBMemo1->GetDataField()))
        DBMemo1->SetDataField(WideString());
    else if (boundTo(DBImage1->GetField(), DBImage1->GetDataField()))
        DBImage1->SetDataField(WideString());
    // Cutting the link to a field being freed touches only its component
    // part, which lives until the notifications are over.
    if (current) setCurrentField(nullptr, FCurrentSource);
}

void TfrmViewBlob::Notification(TComponent* AComponent, TOperation Operation) {
    // The base form handles the notification first. This form then acts only on the removal of its
    // current field or source.
    TForm::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    if (AComponent == FCurrentField) {
        FieldGone(AComponent);
    } else if (AComponent == FCurrentSource) {
        DataSourceGone(AComponent);
    }
}

int TfrmViewBlob::MessageBox(const WideString& Text, const WideString& Caption, int Flags) {
    // The form's own window owns the box when its handle exists, otherwise FOwnerWindow, so no
    // handle is created just for a message.
    return kiv::MessageBox(HandleAllocated() ? GetHandle() : FOwnerWindow, Text, Caption,
                           static_cast<UINT>(Flags));
}

// These members forward to the kiv free functions of the same names.
bool TfrmViewBlob::IsBitmap(TStream& Stream) { return kiv::IsBitmap(Stream); }
bool TfrmViewBlob::IsJpegImage(TStream& Stream) { return kiv::IsJpegImage(Stream); }
bool TfrmViewBlob::IsGifImage(TStream& Stream) { return kiv::IsGifImage(Stream); }
bool TfrmViewBlob::IsEmfImage(TStream& Stream) { return kiv::IsEmfImage(Stream); }
bool TfrmViewBlob::IsWmfImage(TStream& Stream) { return kiv::IsWmfImage(Stream); }

// ---- Commands ----

bool TfrmViewBlob::fieldDataReady() const {
    // False without a field, without a data set, or when the data set is inactive. In insert state
    // it is true even with zero records; otherwise at least one record is needed.
    TDataSet* data = FCurrentField ? FCurrentField->GetDataSet() : nullptr;
    if (!data || !data->GetActive()) return false;
    return data->GetState() == dsInsert || data->GetRecordCount() > 0;
}

// true comes from the DBImage1 menu, false from the Image1 and panel menu.
void TfrmViewBlob::menLoadImageClick(TObject*) { loadInto(true); }
void TfrmViewBlob::menLImgClick(TObject*) { loadInto(false); }
void TfrmViewBlob::menSaveImageClick(TObject*) { saveFrom(true); }
void TfrmViewBlob::menSImgClick(TObject*) { saveFrom(false); }

void TfrmViewBlob::loadInto(bool GraphicCommand) {
    if (!fieldDataReady() || !FCurrentField->GetCanModify()) return;
    TDataSet* data = FCurrentField->GetDataSet();
    // The graphic command also needs the data set itself to be modifiable, not just the field.
    if (GraphicCommand && !data->GetCanModify()) return;
    TBlobField* blob = blobOf(FCurrentField);
    if (!blob) return;
    // A cancelled dialog or a missing file leaves the field untouched.
    if (!dlgOpenBlob.Execute(FOwnerWindow) || !FileExists(dlgOpenBlob.FileName)) return;
    // The dialog may have run a loop that freed the field.
    if (FCurrentField != blob) return;
    // An ftGraphic field accepts only a bitmap file; any other blob takes the file's bytes
    // whatever they are.
    if (blob->GetDataType() == ftGraphic) {
        TFileStream file(dlgOpenBlob.FileName, fmOpenRead);
        if (!kiv::IsBitmap(file)) {
            MessageBox(WideString(u"Invalid format type for ").append(GetCaption()), LoadResString(SErrorCaption),
                       64);
            return;
        }
    }
    // The record is put in edit, the file replaces the field's content, and Post writes it.
    data->Edit();
    blob->LoadFromFile(dlgOpenBlob.FileName);
    data->Post();
}

void TfrmViewBlob::saveFrom(bool GraphicCommand) {
    if (!fieldDataReady()) return;
    TField* field = FCurrentField;
    // The graphic command needs an ftGraphic field; the other command accepts any blob field.
    if (GraphicCommand ? field->GetDataType() != ftGraphic : !field->GetIsBlob()) return;
    if (!dlgSaveImage.Execute(FOwnerWindow) || FCurrentField != field) return;
    WideString name = dlgSaveImage.FileName;
    // A name without a picture extension gets the one of the chosen filter. For example, "photo"
    // saved with filter 2 becomes "photo.jpeg", while filter 7 leaves it unchanged.
    if (!isPictureExtension(ExtractFileExt(name))) {
        const int index = dlgSaveImage.FilterIndex;
        if (index >= 1 && index <= static_cast<int>(kPictureExtensions.size()))
            name.append(kPictureExtensions[static_cast<std::size_t>(index - 1)]);
    }
    SaveField(field, name);
}

void TfrmViewBlob::SaveField(TField* Field, const WideString& FileName) {
    TBlobField* blob = blobOf(Field);
    if (!blob) return;
    const std::string bytes = blob->GetBytes();
    // Empty content writes nothing, so no file is created.
    if (bytes.empty()) return;
    const WideString target = WideLowerCase(ExtractFileExt(FileName));
    // A target without a picture extension, or content no reader recognises, is written byte for
    // byte.
    const TBlobFormat format = isPictureExtension(target) ? recognise(bytes) : TBlobFormat::None;
    if (format == TBlobFormat::None) {
        writeBytes(FileName, bytes.data(), bytes.size());
        return;
    }
    const WideString own = extensionOf(format);
    // When the content already has the target's format, its stored bytes are written. ".jpg" and
    // ".jpeg" count as the same JPEG format.
    const bool same = own == target || (own == u".jpg" && target == u".jpeg");
    if (same) {
        // The picture's own bytes (a Paradox graphic without its header).
        const std::size_t skip = format == TBlobFormat::Paradox ? kParadoxHeader : 0;
        writeBytes(FileName, bytes.data() + skip, bytes.size() - skip);
        return;
    }
    // The format is not None here, so a reader exists; a damaged picture raises from decode
    // instead of being written.
    std::unique_ptr<TGraphic> picture = decode(bytes, format);
    TMemoryStream out;
    // For a metafile target, a metafile source is copied and any other picture is drawn onto a
    // metafile of its size. The enhanced flag then picks EMF or WMF.
    if (target == u".emf" || target == u".wmf") {
        TMetafile metafile;
        if (auto* source = dynamic_cast<TMetafile*>(picture.get())) {
            metafile.Assign(source);
        } else {
            metafile.SetWidth(picture->GetWidth());
            metafile.SetHeight(picture->GetHeight());
            TMetafileCanvas canvas(&metafile);
            canvas.Draw(0, 0, picture.get());
        }
        metafile.SetEnhanced(target == u".emf");
        metafile.SaveToStream(out);
    } else {
        // Every other target goes through a white-backed 24-bit bitmap. Of the picture extensions,
        // only ".jpg" and ".jpeg" reach the JPEG branch.
        std::unique_ptr<TBitmap> bitmap = rasterOf(*picture);
        if (target == u".bmp") {
            bitmap->SaveToStream(out);
        } else if (target == u".gif") {
            TGIFImage gif;
            gif.Add(bitmap.get());
            gif.SaveToStream(out);
        } else {
            TJPEGImage jpeg;
            jpeg.Assign(bitmap.get());
            jpeg.SaveToStream(out);
        }
    }
    // The converted stream's whole content is written, from its memory block up to its size.
    writeBytes(FileName, reinterpret_cast<const char*>(out.Memory()), static_cast<std::size_t>(out.GetSize()));
}

}  // namespace kiv
