// The package's metafile picture, TMetafileEn, and the canvas that records
// into one, TMetafileCanvasEn.  The print pipeline records printed cells and
// preview pages through them; the picture painters copy a metafile picture
// into one before stretching it.
//
//   ---- TMetafileImage ----     the shared record: handle, size in 0.01 mm,
//                                palette, units per inch, pixel size asked
//                                for before there is a handle
//   ---- TMetafileEn ----        sizes, handle, palette, drawing, streams
//                                (EMF or placeable WMF), form data, clipboard
//   ---- TMetafileCanvasEn ----  records against a reference device and hands
//                                the result to the picture when destroyed
//
// Pictures that Assign each other share one image record; the first change
// to either copy gives it a record of its own (copy-on-write).  Sizes are
// hundredths of a millimetre, so one picture draws at the same physical size
// on screen, preview and printer.  The content behind a handle is the
// platform's enhanced metafile (platform/graphics/Metafile.h): recording is
// vector, and a file read saves back byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Clipboard.h"
#include "platform/core/Streams.h"
#include "platform/graphics/Metafile.h"

namespace kiv {

// ---- TMetafileImage ----

class TMetafileImage {
public:
    TMetafileImage() = default;
    ~TMetafileImage();
    TMetafileImage(const TMetafileImage&) = delete;
    TMetafileImage& operator=(const TMetafileImage&) = delete;

    HENHMETAFILE FHandle = nullptr;  // owned
    int FWidth = 0;                  // 0.01 mm
    int FHeight = 0;
    HPALETTE FPalette = nullptr;  // owned; made on first request
    std::uint16_t FInch = 0;      // placeable units per inch; 0: an EMF measured by its header
    int FTempWidth = 0;           // pixels asked for while there is no handle
    int FTempHeight = 0;
};

// ---- TMetafileEn ----

class TMetafileEn : public TGraphic {
public:
    TMetafileEn();
    ~TMetafileEn() override;

    // Another TMetafileEn: shares its image; nullptr: a new empty image; the
    // platform's TMetafile: through a stream.
    void Assign(const TPersistent* Source) override;
    // Into the platform's TMetafile, through a stream.
    void AssignTo(TPersistent* Dest) const override;
    void Draw(TCanvas& ACanvas, const TRect& Rect) override;
    // True when there is no drawing to show (no image, or no handle).
    bool GetEmpty() const override;
    // Pixels at the screen's resolution.
    int GetWidth() const override;
    int GetHeight() const override;
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    // A metafile is always transparent.
    void SetTransparent(bool Value) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TMetafileEn>(); }

    // Made from the metafile's palette entries on first request (at most
    // 256); owned by the image.  nullptr without a handle or entries.
    HPALETTE GetPalette() const;
    bool GetPaletteModified() const { return FPaletteModified; }
    void SetPaletteModified(bool Value) { FPaletteModified = Value; }

    // An EMF when TestEMF says so, else a placeable WMF to the stream's end.
    // A stream that is neither, or whose sizes do not fit the bytes present,
    // raises EInvalidGraphic "Invalid metafile" and leaves the picture as it
    // was.
    void LoadFromStream(TStream& Stream) override;
    // An EMF when Enhanced, else a placeable WMF; nothing without a handle.
    void SaveToStream(TStream& Stream) override;
    // A ".wmf" file (any letter case) is written as a placeable WMF.
    void SaveToFile(const WideString& FileName) override;

    // Form data: an int32 length that counts itself, then the picture.
    void ReadData(TStream& Stream);
    void WriteData(TStream& Stream);

    // CF_ENHMETAFILE with a copy of the EMF's bytes (nothing without a handle).
    void SaveToClipboardFormat(UINT& AFormat, std::vector<Byte>& AData, HPALETTE& APalette) const;
    // Reads CF_ENHMETAFILE from the clipboard, whatever the arguments say;
    // EInvalidGraphic when there is none or it is not a sound EMF, the
    // picture then left as it was.
    void LoadFromClipboardFormat(UINT AFormat, const std::vector<Byte>& AData, HPALETTE APalette);
    // The graphic's clipboard hooks (TPicture's clipboard goes through them):
    // the same, without a palette.
    void LoadFromClipboardFormat(UINT AFormat, const std::vector<Byte>& AData) override;
    void SaveToClipboardFormat(UINT& AFormat, std::vector<Byte>& AData) override;

    // Attaches a new empty image.
    void Clear();
    HENHMETAFILE GetHandle() const { return FImage ? FImage->FHandle : nullptr; }
    // Takes ownership of Value; EInvalidGraphic "Invalid metafile" when it
    // names no metafile.
    void SetHandle(HENHMETAFILE Value);
    bool HandleAllocated() const { return GetHandle() != nullptr; }
    // Gives the handle to the caller and forgets it.
    HENHMETAFILE ReleaseHandle();
    bool GetEnhanced() const { return FEnhanced; }
    void SetEnhanced(bool Value) { FEnhanced = Value; }
    std::uint16_t GetInch() const { return FImage ? FImage->FInch : 0; }
    void SetInch(std::uint16_t Value);
    // The size in 0.01 mm.
    int GetMMWidth() const;
    int GetMMHeight() const;
    void SetMMWidth(int Value);
    void SetMMHeight(int Value);
    // The two strings of the EMF's description.
    WideString GetCreatedBy() const;
    WideString GetDescription() const;

    // Whether more than 100 bytes at the stream's position start with an
    // EMF header; the position is kept.
    static bool TestEMF(TStream& Stream);

    // The image record (tests see sharing through it).
    const TMetafileImage* Image() const { return FImage.get(); }

private:
    void NewImage();
    void UniqueImage();
    // Attaches the EMF in Data; EInvalidGraphic when it is none.
    void loadClipboardBytes(const std::vector<Byte>& Data);
    // Reads into a new image, attached only when the whole read succeeds.
    std::shared_ptr<TMetafileImage> ReadEMFStream(TStream& Stream, Int64 Length) const;
    std::shared_ptr<TMetafileImage> ReadWMFStream(TStream& Stream, Int64 Length) const;
    std::shared_ptr<TMetafileImage> ReadImage(TStream& Stream, Int64 Length, bool& Enhanced) const;
    void TakeImage(std::shared_ptr<TMetafileImage> Image, bool Enhanced);
    void WriteEMFStream(TStream& Stream) const;
    void WriteWMFStream(TStream& Stream) const;

    std::shared_ptr<TMetafileImage> FImage;
    bool FEnhanced = true;
    bool FPaletteModified = false;
};

// ---- TMetafileCanvasEn ----

namespace detail {
// The platform recording the canvas draws into, made before the canvas base.
struct TMetafileRecording {
    TMetafile Recorded;
};
}  // namespace detail

class TMetafileCanvasEn : private detail::TMetafileRecording, public TMetafileCanvas {
public:
    // Records with the metafile's current CreatedBy and Description.
    TMetafileCanvasEn(TMetafileEn* AMetafile, HDC ReferenceDevice);
    // Records against ReferenceDevice (the screen when nullptr) over the
    // metafile's MMWidth x MMHeight; a metafile without a size in 0.01 mm
    // takes it from its Width and Height in the reference device's pixels,
    // or the whole device when those are 0.
    TMetafileCanvasEn(TMetafileEn* AMetafile, HDC ReferenceDevice, const WideString& CreatedBy,
                      const WideString& Description);
    // Ends the recording: the metafile takes its handle.
    ~TMetafileCanvasEn() override;

private:
    TMetafileEn* FMetafile;  // not owned
};

}  // namespace kiv
