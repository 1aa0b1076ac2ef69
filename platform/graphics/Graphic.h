// The picture system: TGraphic, the base of every picture class (bitmap,
// JPEG, icon, metafile, and the formats other folders add), and TPicture, the
// holder of one graphic of any class, which picks the class from a file's
// extension or from the first bytes of a stream through a process-wide
// registry of formats.
//
// A folder adds its format with one call at start-up:
//     TPicture::RegisterFileFormat(u"gif", u"GIF Image",
//                                  [] { return std::make_unique<TGIFImage>(); },
//                                  [](TStream& s) { return LooksLikeGif(s); });
// The probe reads the first bytes at the stream's position and must leave the
// position where it found it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

class TCanvas;
class TBitmap;

// ---- TGraphic ----

class TGraphic : public TPersistent {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    // Paints the picture scaled into Rect (device rules of the canvas: its
    // origin and clip apply).
    virtual void Draw(TCanvas& ACanvas, const TRect& Rect) = 0;

    virtual bool GetEmpty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual void SetHeight(int Value) = 0;
    virtual bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value);

    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    void LoadFromFile(const WideString& FileName);
    // Encodes into memory, then replaces the file through WriteFileAtomically:
    // a picture that cannot be encoded raises and leaves the file as it was.
    // A class whose format follows the extension (metafiles) overrides it.
    virtual void SaveToFile(const WideString& FileName);

    // A new, empty graphic of the same class (the picture copies through it).
    virtual std::unique_ptr<TGraphic> NewGraphic() const = 0;

    // The graphic on the clipboard: Data is the block of Format (empty Data
    // is fetched from the clipboard for Format).  A class that knows none of
    // the formats raises EInvalidGraphic "Unsupported clipboard format";
    // saving fills Format and Data and may put further formats on the
    // clipboard itself.
    virtual void LoadFromClipboardFormat(UINT Format, const std::vector<Byte>& Data);
    virtual void SaveToClipboardFormat(UINT& Format, std::vector<Byte>& Data);

    TNotifyEvent OnChange;

protected:
    // Marks the graphic modified and raises OnChange.
    virtual void Changed(TObject* Sender);

private:
    bool FTransparent = false;
    bool FModified = false;
};

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
// Answers whether the bytes at the stream's position are of the format; must
// leave the position unchanged and must not raise on short streams.
using TGraphicProbe = std::function<bool(TStream& Stream)>;

// ---- TPicture ----

class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The held graphic (nullptr when none).  SetGraphic stores a copy of
    // Value (nullptr empties the picture); TakeGraphic stores Value itself.
    TGraphic* GetGraphic() const { return FGraphic.get(); }
    void SetGraphic(TGraphic* Value);
    void TakeGraphic(std::unique_ptr<TGraphic> Value);
    // The graphic as a bitmap: when the picture holds another class (or none)
    // it is replaced by an empty TBitmap, which is answered.
    TBitmap* GetBitmap();

    int GetWidth() const;
    int GetHeight() const;

    // Copies a picture's graphic, or takes a copy of a graphic; nullptr empties.
    void Assign(const TPersistent* Source) override;

    // The file's extension picks the class; an unknown one raises
    // EInvalidGraphic "Unknown picture file extension (.xyz)".
    void LoadFromFile(const WideString& FileName);
    void SaveToFile(const WideString& FileName);
    // The stream's first bytes pick the class (registered probes in order);
    // no match raises EInvalidGraphic "Unsupported picture format".
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);

    TNotifyEvent OnChange;

    // ---- Format registry (process-wide) ----
    // Extensions are given without the dot and compared case-insensitively;
    // registering an extension again replaces the earlier entry.
    static void RegisterFileFormat(const WideString& Extension, const WideString& Description,
                                   TGraphicFactory Factory, TGraphicProbe Probe = {});
    static void UnregisterFileFormat(const WideString& Extension);
    // A new graphic for a file extension (with or without the dot), or nullptr.
    static std::unique_ptr<TGraphic> CreateForExtension(const WideString& Extension);
    // A new graphic for the content at the stream's position, or nullptr.
    static std::unique_ptr<TGraphic> CreateForStream(TStream& Stream);
    // "All (*.bmp;*.jpg;...)|*.bmp;*.jpg;...|Bitmaps (*.bmp)|*.bmp|..." for file dialogs.
    static WideString GraphicFilter();

    // ---- Clipboard formats (process-wide) ----
    // A class for the graphics of a clipboard format; CF_BITMAP is TBitmap's
    // from the start.  Registering a format again replaces the entry.
    static void RegisterClipboardFormat(UINT Format, TGraphicFactory Factory);
    static void UnregisterClipboardFormat(UINT Format);
    static bool SupportsClipboardFormat(UINT Format);
    // A graphic of the format's class loads the data (empty: the clipboard's
    // block of Format) and becomes the picture's; an unregistered format
    // raises EInvalidGraphic "Unsupported clipboard format" with the picture
    // unchanged.
    void LoadFromClipboardFormat(UINT Format, const std::vector<Byte>& Data = {});
    // The held graphic's data; nothing when the picture is empty.
    void SaveToClipboardFormat(UINT& Format, std::vector<Byte>& Data);

protected:
    void Changed(TObject* Sender);

private:
    void hook();
    std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace kiv
