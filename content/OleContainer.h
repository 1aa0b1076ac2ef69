// TCustomOleContainer: a windowed control that holds one OLE object.  There
// is no OLE runtime on this platform (no servers, no activation, no in-place
// editing, no OLE dialogs), so the container keeps its object's storage
// image byte for byte, names the object from that image (class id, user
// type, ProgID), paints a placeholder in its place, and saves, loads, copies
// and pastes the image.  What needs a running object raises EOleError.
//
//   ---- Unit services ----   clipboard formats, HIMETRIC conversions
//   ---- The container ----   properties, object life, verbs, painting,
//                             the object stream (12-byte header + image),
//                             files, our clipboard, dialogs
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "content/OleStorage.h"
#include "platform/core/Classes.h"
#include "platform/core/Streams.h"
#include "platform/windows/Controls.h"

namespace kiv {

// ---- Unit services ----

enum TObjectState { osEmpty, osLoaded, osRunning, osOpen, osInPlaceActive, osUIActive };
enum TSizeMode { smClip, smCenter, smScale, smStretch, smAutoSize };
enum TAutoActivate { aaManual, aaGetFocus, aaDoubleClick };
enum TCreateType { ctNewObject, ctFromFile, ctLinkToFile, ctFromData, ctLinkFromData };

constexpr int ovPrimary = -65536;
constexpr int ovShow = -1;
constexpr std::int32_t DVASPECT_CONTENT = 1;
constexpr std::int32_t DVASPECT_ICON = 4;
// "BDOC", the first int32 of an object stream.
constexpr std::int32_t OleStreamSignature = 0x434F4442;

// What CreateObjectFromInfo makes an object from.  Data comes only from our
// own clipboard (ctFromData); every other kind needs an OLE server.
struct TCreateInfo {
    TCreateType CreateType = ctNewObject;
    bool ShowAsIcon = false;
    std::uintptr_t IconMetaPict = 0;
    std::array<Byte, 16> ClassID{};
    WideString FileName;
};

using TObjectMoveEvent = std::function<void(TObject* Sender, const TRect& Bounds)>;

// The clipboard formats of OLE objects, registered once.
UINT CF_OBJECTDESCRIPTOR();
UINT CF_EMBEDDEDOBJECT();
UINT CF_LINKSOURCE();

// Pixels <-> HIMETRIC (0.01 mm) at the screen's pixels per inch, read once.
int PixelsToHimetricX(int Pixels);
int PixelsToHimetricY(int Pixels);
int HimetricToPixelsX(int Himetric);
int HimetricToPixelsY(int Himetric);

// The object descriptor our clipboard carries beside the storage image: a
// 52-byte head (size, class id, aspect 1, size and point 0, status 0, the
// offsets of the two names), then the name and the source name as
// zero-terminated UTF-16.
std::vector<Byte> BuildObjectDescriptor(const std::array<Byte, 16>& ClassId, const WideString& Name,
                                        const WideString& Source);

// The message texts of the OLE errors (an empty container answers with the
// package's own SEmptyContainer text).
extern const char16_t* const SInvalidVerb;
extern const char16_t* const SInvalidStreamFormat;
extern const char16_t* const SOleNotAvailable;

// ---- The container ----

class TCustomOleContainer : public TCustomControl {
public:
    explicit TCustomOleContainer(TComponent* AOwner);
    ~TCustomOleContainer() override;

    // ---- Properties ----
    bool GetAllowInPlace() const { return FAllowInPlace; }
    void SetAllowInPlace(bool Value) { FAllowInPlace = Value; }
    bool GetAllowActiveDoc() const { return FAllowActiveDoc; }
    void SetAllowActiveDoc(bool Value) { FAllowActiveDoc = Value; }
    TAutoActivate GetAutoActivate() const { return FAutoActivate; }
    void SetAutoActivate(TAutoActivate Value) { FAutoActivate = Value; }
    bool GetAutoVerbMenu() const { return FAutoVerbMenu; }
    void SetAutoVerbMenu(bool Value) { FAutoVerbMenu = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool GetCopyOnSave() const { return FCopyOnSave; }
    void SetCopyOnSave(bool Value) { FCopyOnSave = Value; }
    bool GetOldStreamFormat() const { return FOldStreamFormat; }
    void SetOldStreamFormat(bool Value) { FOldStreamFormat = Value; }
    TSizeMode GetSizeMode() const { return FSizeMode; }
    void SetSizeMode(TSizeMode Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool GetNewInserted() const { return FNewInserted; }
    bool GetIconic() const { return FDrawAspect == DVASPECT_ICON; }
    void SetIconic(bool Value);
    std::int32_t GetDrawAspect() const { return FDrawAspect; }
    // The object's extent in HIMETRIC: the client size when it arrived.
    TPoint GetOleExtent() const { return FOleExtent; }
    bool GetLinked() const { return false; }
    // osEmpty without an object, else osLoaded: nothing ever runs here.
    TObjectState GetState() const;
    // The ProgID of "\1CompObj", else the root class id as text; empty
    // without an object.
    WideString GetOleClassName() const;
    // The user type of "\1CompObj"; empty without one.
    WideString GetUserTypeName() const { return FInfo.UserType; }
    const std::vector<Byte>& GetStorageImage() const { return FImage; }
    // Always empty: the verbs come from a running server.
    TStrings* GetObjectVerbs();
    int GetPrimaryVerb() const { return 0; }
    WideString GetSourceDoc() const { return WideString(); }

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TObjectMoveEvent OnObjectMove;
    TNotifyEvent OnResize;

    // ---- The object ----
    // Each raises EOleError (no OLE server) and leaves the container as it
    // was; ctFromData takes the object on our own clipboard.
    void CreateObject(const WideString& ProgID, bool Iconic);
    void CreateObjectFromFile(const WideString& FileName, bool Iconic);
    void CreateLinkToFile(const WideString& FileName, bool Iconic);
    void CreateObjectFromInfo(const TCreateInfo& CreateInfo);
    void DestroyObject();
    // EOleError: SEmptyContainer without an object, SInvalidVerb for a verb
    // of the (empty) list, else SOleNotAvailable.
    void DoVerb(int Verb);
    void Run();
    // Check for an object only.
    void Close();
    void UpdateObject();
    void UpdateVerbs();

    // ---- The object stream ----
    // 12-byte header ("BDOC", draw aspect, image size; the old format: the
    // bounds cut to 16 bits), then the image unchanged.  EOleError on an
    // empty container.
    void SaveToStream(TStream* Stream);
    // Reads exactly the header's size of image and checks it as a compound
    // file; any failure raises and leaves the container as it was.
    void LoadFromStream(TStream* Stream);
    void SaveToFile(const WideString& FileName);
    void LoadFromFile(const WideString& FileName);
    // Writes the storage image as a compound file of its own.
    void SaveAsDocument(const WideString& FileName);

    // ---- Our clipboard ----
    // "Embedded Object" (the image) and "Object Descriptor".
    void Copy();
    bool GetCanPaste() const;
    void Paste();

    // ---- Dialogs: there are none here; each answers false ----
    bool InsertObjectDialog();
    bool PasteSpecialDialog();
    bool ObjectPropertiesDialog();
    bool ChangeIconDialog();
    std::uintptr_t GetIconMetaPict() { return 0; }
    void DestroyMetaPict(std::uintptr_t) {}

    void DefineProperties(TFiler* Filer) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    // Marks the object modified (not while a form is read).
    void Changed() override;
    void CheckObject() const;
    void AdjustBounds();
    int BorderWidth() const;

private:
    // Takes a checked image as the object, with the client size as extent.
    void setObject(std::vector<Byte> Image, TOleStorageInfo Info, std::int32_t Aspect);
    void setFocused(bool Value);
    TRect placeholderRect(const TRect& Inner) const;

    std::vector<Byte> FImage;  // the storage image; empty: no object
    TOleStorageInfo FInfo;
    std::int32_t FDrawAspect = DVASPECT_CONTENT;
    TPoint FOleExtent;
    std::unique_ptr<TStringList> FObjectVerbs;
    bool FAllowInPlace = true;
    bool FAllowActiveDoc = true;
    TAutoActivate FAutoActivate = aaDoubleClick;
    bool FAutoVerbMenu = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FCtl3D = true;
    bool FCopyOnSave = true;
    bool FOldStreamFormat = false;
    TSizeMode FSizeMode = smClip;
    bool FModified = false;
    bool FModSinceSave = false;
    bool FFocused = false;
    bool FNewInserted = false;
};

}  // namespace kiv
