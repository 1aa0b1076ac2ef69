// TGraphic's shared behaviour, TPicture, and the registry of picture formats
// (the built-in BMP, JPEG and icon formats are entered on first use).
#include "platform/graphics/Graphic.h"

#include <algorithm>
#include <mutex>

#include "platform/core/Files.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"

namespace kiv {

// ---- TGraphic ----

void TGraphic::SetTransparent(bool Value) {
    // Setting the value it already has sends no notification.
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed(this);
}

// Setting true goes through Changed, which raises OnChange. Setting false only clears the flag,
// without any notification.
void TGraphic::SetModified(bool Value) {
    if (Value)
        Changed(this);
    else
        FModified = false;
}

// The flag is set before OnChange runs, so a handler already sees the graphic as modified.
void TGraphic::Changed(TObject*) {
    FModified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const WideString& FileName) {
    // The file is opened read-only and others are denied write access while the stream is read.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const WideString& FileName) {
    // Encoded in memory first: a picture that cannot be encoded raises before
    // the file is touched, and the file is replaced only by a complete one.
    TMemoryStream encoded;
    SaveToStream(encoded);
    WriteFileAtomically(FileName, encoded.Memory(), encoded.Bytes().size());
}

// The base class rejects every clipboard format, in both directions.
void TGraphic::LoadFromClipboardFormat(UINT, const std::vector<Byte>&) {
    throw EInvalidGraphic("Unsupported clipboard format");
}

void TGraphic::SaveToClipboardFormat(UINT&, std::vector<Byte>&) {
    throw EInvalidGraphic("Unsupported clipboard format");
}

// ---- Format registry ----

namespace {

struct TFileFormat {
    WideString Extension;  // lower case, no dot
    WideString Description;
    TGraphicFactory Factory;
    TGraphicProbe Probe;
};

// Removes one leading dot and lowers only ASCII letters. For example, ".BMP" gives "bmp", and
// "..x" gives ".x".
WideString lowerExtension(WideString ext) {
    if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return ext;
}

// Reads up to n bytes at the stream's position and puts the position back.
size_t peek(TStream& stream, Byte* buffer, size_t n) {
    // The position is put back even when the read fails. A read that returns nothing or a negative
    // count counts as 0 bytes.
    const Int64 pos = stream.GetPosition();
    const Int64 got = stream.Read(buffer, static_cast<Int64>(n));
    stream.SetPosition(pos);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

bool probeBitmap(TStream& s) {
    Byte b[2];
    return peek(s, b, 2) == 2 && b[0] == 'B' && b[1] == 'M';
}

bool probeJpeg(TStream& s) {
    Byte b[3];
    return peek(s, b, 3) == 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool probeIcon(TStream& s) {
    Byte b[6];
    // Two zero bytes, then the 16-bit value 1, then a nonzero 16-bit image count.
    return peek(s, b, 6) == 6 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 && (b[4] | b[5]) != 0;
}

struct TRegistry {
    std::mutex Lock;
    std::vector<TFileFormat> Formats;
    std::vector<std::pair<UINT, TGraphicFactory>> ClipboardFormats;

    // The order of these entries matters. CreateForStream takes the first format whose probe
    // matches, and GraphicFilter lists them in this order. "jpeg" has no probe, so streams are
    // detected through "jpg"; both extensions create the same image type.
    TRegistry() {
        auto bmp = [] { return std::unique_ptr<TGraphic>(std::make_unique<TBitmap>()); };
        auto jpeg = [] { return std::unique_ptr<TGraphic>(std::make_unique<TJPEGImage>()); };
        auto icon = [] { return std::unique_ptr<TGraphic>(std::make_unique<TIcon>()); };
        Formats.push_back({u"bmp", u"Bitmaps", bmp, probeBitmap});
        Formats.push_back({u"jpg", u"JPEG Image File", jpeg, probeJpeg});
        Formats.push_back({u"jpeg", u"JPEG Image File", jpeg, {}});
        Formats.push_back({u"ico", u"Icons", icon, probeIcon});
        auto metafile = [] { return std::unique_ptr<TGraphic>(std::make_unique<TMetafile>()); };
        Formats.push_back({u"emf", u"Enhanced Metafiles", metafile, TMetafile::TestEMF});
        Formats.push_back({u"wmf", u"Metafiles", metafile, TMetafile::TestWMF});
        // The only clipboard format entered by default is CF_BITMAP.
        ClipboardFormats.emplace_back(CF_BITMAP, bmp);
    }
};

// The built-in formats are entered when this is first called.
TRegistry& registry() {
    static TRegistry instance;
    return instance;
}

}  // namespace

// A format with the same extension is replaced in place, so it keeps its position in the probe and
// filter order. A new extension is appended at the end.
void TPicture::RegisterFileFormat(const WideString& Extension, const WideString& Description,
                                  TGraphicFactory Factory, TGraphicProbe Probe) {
    TRegistry& r = registry();
    std::lock_guard guard(r.Lock);
    const WideString ext = lowerExtension(Extension);
    TFileFormat entry{ext, Description, std::move(Factory), std::move(Probe)};
    auto it = std::find_if(r.Formats.begin(), r.Formats.end(), [&](auto& f) { return f.Extension == ext; });
    if (it != r.Formats.end())
        *it = std::move(entry);
    else
        r.Formats.push_back(std::move(entry));
}

void TPicture::UnregisterFileFormat(const WideString& Extension) {
    TRegistry& r = registry();
    std::lock_guard guard(r.Lock);
    const WideString ext = lowerExtension(Extension);
    std::erase_if(r.Formats, [&](auto& f) { return f.Extension == ext; });
}

// Returns null for an unknown extension. The factory is called after the lock is released.
std::unique_ptr<TGraphic> TPicture::CreateForExtension(const WideString& Extension) {
    TGraphicFactory factory;
    {
        TRegistry& r = registry();
        std::lock_guard guard(r.Lock);
        const WideString ext = lowerExtension(Extension);
        for (auto& f : r.Formats)
            if (f.Extension == ext) factory = f.Factory;
    }
    return factory ? factory() : nullptr;
}

// The probes run in registry order on a copy of the formats taken under the lock. Each built-in
// probe puts the stream position back, so the chosen graphic reads from where the caller left the
// stream.
std::unique_ptr<TGraphic> TPicture::CreateForStream(TStream& Stream) {
    std::vector<TFileFormat> formats;
    {
        TRegistry& r = registry();
        std::lock_guard guard(r.Lock);
        formats = r.Formats;  // probes run unlocked: they may be slow or register formats
    }
    for (auto& f : formats)
        if (f.Probe && f.Probe(Stream)) return f.Factory();
    return nullptr;
}

// For "bmp" and "jpg" alone, this gives "All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp|JPEG
// Image File (*.jpg)|*.jpg".
WideString TPicture::GraphicFilter() {
    TRegistry& r = registry();
    std::lock_guard guard(r.Lock);
    WideString all, each;
    for (auto& f : r.Formats) {
        const WideString pattern = u"*." + f.Extension;
        all += (all.empty() ? u"" : u";") + pattern;
        each += u"|" + f.Description + u" (" + pattern + u")|" + pattern;
    }
    return u"All (" + all + u")|" + all + each;
}

// A format that is already registered gets the new factory. Otherwise the format is appended.
void TPicture::RegisterClipboardFormat(UINT Format, TGraphicFactory Factory) {
    TRegistry& r = registry();
    std::lock_guard guard(r.Lock);
    for (auto& [format, factory] : r.ClipboardFormats) {
        if (format != Format) continue;
        factory = std::move(Factory);
        return;
    }
    r.ClipboardFormats.emplace_back(Format, std::move(Factory));
}

void TPicture::UnregisterClipboardFormat(UINT Format) {
    TRegistry& r = registry();
    std::lock_guard guard(r.Lock);
    std::erase_if(r.ClipboardFormats, [&](auto& f) { return f.first == Format; });
}

bool TPicture::SupportsClipboardFormat(UINT Format) {
    TRegistry& r = registry();
    std::lock_guard guard(r.Lock);
    return std::any_of(r.ClipboardFormats.begin(), r.ClipboardFormats.end(),
                       [&](auto& f) { return f.first == Format; });
}

// ---- TPicture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// The graphic's changes are forwarded to the picture's OnChange. The lambda captures this, which
// depends on the picture owning the graphic it hooks.
void TPicture::hook() {
    if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(this); };
}

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
    // Assigning the current graphic does nothing. A null value always clears the picture and
    // notifies.
    if (Value == FGraphic.get() && Value) return;
    std::unique_ptr<TGraphic> copy;
    if (Value) {
        // The picture keeps its own copy, so the caller keeps Value.
        copy = Value->NewGraphic();
        copy->Assign(Value);
    }
    TakeGraphic(std::move(copy));
}

// Every replacement, including one with null, is hooked and sends a notification.
void TPicture::TakeGraphic(std::unique_ptr<TGraphic> Value) {
    FGraphic = std::move(Value);
    hook();
    Changed(this);
}

TBitmap* TPicture::GetBitmap() {
    // Any graphic that is not a bitmap is discarded and replaced by an empty bitmap.
    if (!dynamic_cast<TBitmap*>(FGraphic.get())) TakeGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

int TPicture::GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
int TPicture::GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

void TPicture::Assign(const TPersistent* Source) {
    if (!Source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<const TPicture*>(Source)) {
        // Assigning a picture to itself is skipped, since SetGraphic would otherwise copy the
        // graphic it is about to replace.
        if (picture != this) SetGraphic(picture->FGraphic.get());
    } else if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
        SetGraphic(const_cast<TGraphic*>(graphic));
    } else {
        TPersistent::Assign(Source);
    }
}

void TPicture::LoadFromFile(const WideString& FileName) {
    // The extension is taken only from a dot after the last path separator. For example,
    // "dir.x/file" gives "", and "a/b.PNG" gives "PNG", which lowerExtension then lowers.
    const size_t slash = FileName.find_last_of(u"/\\");
    const size_t dot = FileName.find_last_of(u'.');
    const WideString ext = dot == WideString::npos || (slash != WideString::npos && dot < slash)
                               ? u""
                               : FileName.substr(dot + 1);
    std::unique_ptr<TGraphic> graphic = CreateForExtension(ext);
    if (!graphic) throw EInvalidGraphic(u"Unknown picture file extension (." + ext + u")");
    graphic->LoadFromFile(FileName);
    // The graphic is taken only after it has loaded, so a load that raises leaves the current
    // picture as it was.
    TakeGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const WideString& FileName) {
    if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream& Stream) {
    std::unique_ptr<TGraphic> graphic = CreateForStream(Stream);
    if (!graphic) throw EInvalidGraphic("Unsupported picture format");
    graphic->LoadFromStream(Stream);
    TakeGraphic(std::move(graphic));
}

void TPicture::SaveToStream(TStream& Stream) {
    if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::LoadFromClipboardFormat(UINT Format, const std::vector<Byte>& Data) {
    TGraphicFactory factory;
    {
        TRegistry& r = registry();
        std::lock_guard guard(r.Lock);
        for (auto& f : r.ClipboardFormats)
            if (f.first == Format) factory = f.second;
    }
    // An unregistered format raises before any graphic is created.
    if (!factory) throw EInvalidGraphic("Unsupported clipboard format");
    std::unique_ptr<TGraphic> graphic = factory();
    graphic->LoadFromClipboardFormat(Format, Data);
    TakeGraphic(std::move(graphic));
}

// When the picture is empty, Format and Data are left untouched.
void TPicture::SaveToClipboardFormat(UINT& Format, std::vector<Byte>& Data) {
    if (FGraphic) FGraphic->SaveToClipboardFormat(Format, Data);
}

}  // namespace kiv
