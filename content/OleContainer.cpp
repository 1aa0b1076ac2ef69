// TCustomOleContainer: see OleContainer.h.  Sections: unit services, life
// and properties, the object and its verbs, painting, the object stream and
// files, our clipboard, dialogs, messages.
#include "content/OleContainer.h"

#include <algorithm>
#include <cstring>

#include "model/Messages.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Filer.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/Regions.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"

namespace kiv {

// Messages for the exceptions this unit throws, used as literals rather than loaded through
// LoadResString like SEmptyContainer.
const char16_t* const SInvalidVerb = u"Invalid object verb";
const char16_t* const SInvalidStreamFormat = u"Invalid stream format";
const char16_t* const SOleNotAvailable = u"OLE objects cannot be activated on this platform";

// ---- Unit services ----

namespace {

// Holds three registered clipboard format ids and the screen's dots per inch, set up once for the
// unit.
struct UnitState {
    UINT ObjectDescriptor = RegisterClipboardFormat(u"Object Descriptor");
    UINT EmbeddedObject = RegisterClipboardFormat(u"Embedded Object");
    UINT LinkSource = RegisterClipboardFormat(u"Link Source");
    int PixelsX = 96;
    int PixelsY = 96;
    UnitState() {
        // The screen DC is read and released right away; 96 stays if none can be had.
        if (HDC dc = GetDC(nullptr)) {
            PixelsX = GetDeviceCaps(dc, LOGPIXELSX);
            PixelsY = GetDeviceCaps(dc, LOGPIXELSY);
            ReleaseDC(nullptr, dc);
        }
        // A non-positive answer also falls back to 96, so the conversions never divide by zero.
        if (PixelsX <= 0) PixelsX = 96;
        if (PixelsY <= 0) PixelsY = 96;
    }
};

const UnitState& unit() {
    // A function-local static is built on the first call, once, so every caller sees the same ids
    // and DPI.
    static const UnitState state;
    return state;
}

// a * b / c rounded to the nearest, halves away from zero.
int mulDivClamped(int a, int b, int c) {
    // Rounds by adding or subtracting half the divisor before C++'s truncating division. 100
    // pixels at 96 dpi give (254000 + 48) / 96 = 2646, and -100 gives -2646. The 64-bit product of
    // two ints cannot overflow, and the quotient is clamped to the int32 range. Every caller here
    // passes a positive c.
    const Int64 p = static_cast<Int64>(a) * b;
    const Int64 q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(std::clamp<Int64>(q, INT32_MIN, INT32_MAX));
}

// Stores four bytes, little-endian; the caller keeps at + 4 within out's size.
void putU32(std::vector<Byte>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<Byte>(v >> (8 * i));
}

// Reads four bytes, little-endian, as a signed value.
std::int32_t getI32(const Byte* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

}  // namespace

UINT CF_OBJECTDESCRIPTOR() { return unit().ObjectDescriptor; }
UINT CF_EMBEDDEDOBJECT() { return unit().EmbeddedObject; }
UINT CF_LINKSOURCE() { return unit().LinkSource; }

// HIMETRIC units are hundredths of a millimetre, 2540 to the inch; X and Y each use their own DPI.
int PixelsToHimetricX(int Pixels) { return mulDivClamped(Pixels, 2540, unit().PixelsX); }
int PixelsToHimetricY(int Pixels) { return mulDivClamped(Pixels, 2540, unit().PixelsY); }
int HimetricToPixelsX(int Himetric) { return mulDivClamped(Himetric, unit().PixelsX, 2540); }
int HimetricToPixelsY(int Himetric) { return mulDivClamped(Himetric, unit().PixelsY, 2540); }

std::vector<Byte> BuildObjectDescriptor(const std::array<Byte, 16>& ClassId, const WideString& Name,
                                        const WideString& Source) {
    // Each string takes two bytes per character plus a two-byte terminator, which stays zero
    // because the vector starts zeroed. Name "Doc" takes 8 bytes, so Source begins at 60, and an
    // empty Source adds 2, for 62 in all.
    const std::size_t nameBytes = 2 * (Name.size() + 1), sourceBytes = 2 * (Source.size() + 1);
    std::vector<Byte> out(52 + nameBytes + sourceBytes, 0);
    // Header layout: total size at 0, the 16-byte class id at 4, the draw aspect at 20, and the
    // two string offsets at 44 and 48.
    putU32(out, 0, static_cast<std::uint32_t>(out.size()));
    std::copy(ClassId.begin(), ClassId.end(), out.begin() + 4);
    putU32(out, 20, DVASPECT_CONTENT);
    // Size (24) and point (32) stay 0; so does the status (40): there is no
    // server to ask for it.
    putU32(out, 44, 52);
    putU32(out, 48, static_cast<std::uint32_t>(52 + nameBytes));
    auto put = [&](std::size_t at, const WideString& s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Each character is stored low byte first.
            out[at + 2 * i] = static_cast<Byte>(s[i]);
            out[at + 2 * i + 1] = static_cast<Byte>(s[i] >> 8);
        }
    };
    put(52, Name);
    put(52 + nameBytes, Source);
    return out;
}

// ---- Life and properties ----

TCustomOleContainer::TCustomOleContainer(TComponent* AOwner) : TCustomControl(AOwner) {
    // Calling unit() here registers the formats and reads the DPI before any conversion needs
    // them.
    unit();
    FControlStyle = csClickEvents | csSetCaption | csOpaque | csDoubleClicks;
    SetBounds(GetLeft(), GetTop(), 121, 121);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomOleContainer::~TCustomOleContainer() { DestroyObject(); }

void TCustomOleContainer::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN;
    // The class no longer repaints the whole window on resize; the WM_SIZE case in Dispatch
    // invalidates instead.
    Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TCustomOleContainer::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border width feeds AdjustBounds, so changing the style can resize an auto-sized
    // container.
    AdjustBounds();
    Invalidate();
}

void TCustomOleContainer::SetCtl3D(bool Value) {
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    // Ctl3D only changes the width of a single border (2 against 1).
    if (FBorderStyle == bsSingle) {
        AdjustBounds();
        Invalidate();
    }
}

void TCustomOleContainer::SetSizeMode(TSizeMode Value) {
    if (Value == FSizeMode) return;
    FSizeMode = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomOleContainer::SetIconic(bool Value) {
    // Switching the aspect needs an object: CheckObject throws on an empty container before
    // anything changes.
    if (Value == GetIconic()) return;
    CheckObject();
    FDrawAspect = Value ? DVASPECT_ICON : DVASPECT_CONTENT;
    Changed();
    AdjustBounds();
    Invalidate();
}

// An object counts as loaded exactly when its byte image is non-empty.
TObjectState TCustomOleContainer::GetState() const { return FImage.empty() ? osEmpty : osLoaded; }

WideString TCustomOleContainer::GetOleClassName() const {
    if (FImage.empty()) return WideString();
    // The ProgID is preferred; without one, the class id is shown as a string.
    return FInfo.ProgID.empty() ? ClassIdToString(FInfo.ClassId) : FInfo.ProgID;
}

TStrings* TCustomOleContainer::GetObjectVerbs() {
    // The list is built on first request and again after setObject or DestroyObject reset it.
    // UpdateVerbs leaves it empty.
    if (!FObjectVerbs) UpdateVerbs();
    return FObjectVerbs.get();
}

int TCustomOleContainer::BorderWidth() const {
    if (FBorderStyle == bsNone) return 0;
    return FCtl3D ? 2 : 1;
}

void TCustomOleContainer::AdjustBounds() {
    // Only auto-size mode with an object loaded, outside component reading, resizes the control.
    // An extent of 2540 by 1270 at 96 dpi with a 3D border gives 96 + 4 by 48 + 4 pixels.
    if ((GetComponentState() & csReading) || FSizeMode != smAutoSize || FImage.empty()) return;
    const int b = BorderWidth();
    SetBounds(GetLeft(), GetTop(), HimetricToPixelsX(FOleExtent.X) + 2 * b,
              HimetricToPixelsY(FOleExtent.Y) + 2 * b);
}

void TCustomOleContainer::Changed() {
    // Loading through the component stream does not count as a modification.
    if (GetComponentState() & csReading) return;
    // Both flags are set together, but SaveToStream clears only FModSinceSave.
    FModified = true;
    FModSinceSave = true;
}

void TCustomOleContainer::CheckObject() const {
    if (FImage.empty()) throw EOleError(LoadResString(SEmptyContainer));
}

// ---- The object and its verbs ----

void TCustomOleContainer::CreateObject(const WideString&, bool) { throw EOleError(SOleNotAvailable); }
void TCustomOleContainer::CreateObjectFromFile(const WideString&, bool) { throw EOleError(SOleNotAvailable); }
void TCustomOleContainer::CreateLinkToFile(const WideString&, bool) { throw EOleError(SOleNotAvailable); }

void TCustomOleContainer::CreateObjectFromInfo(const TCreateInfo& CreateInfo) {
    // Only creation from clipboard data is handled; every other kind, and an empty clipboard
    // entry, throws.
    if (CreateInfo.CreateType != ctFromData) throw EOleError(SOleNotAvailable);
    const std::vector<Byte> image = Clipboard().GetData(CF_EMBEDDEDOBJECT());
    if (image.empty()) throw EOleError(SOleNotAvailable);
    TOleStorageInfo info = ReadOleStorageInfo(image);
    setObject(image, std::move(info), CreateInfo.ShowAsIcon ? DVASPECT_ICON : DVASPECT_CONTENT);
}

void TCustomOleContainer::setObject(std::vector<Byte> Image, TOleStorageInfo Info, std::int32_t Aspect) {
    FImage = std::move(Image);
    FInfo = std::move(Info);
    FDrawAspect = Aspect;
    const TRect c = GetClientRect();
    const int b = BorderWidth();
    // The extent comes from the current client area less the border, so in auto-size mode
    // AdjustBounds sets about the same size back.
    FOleExtent = TPoint{PixelsToHimetricX(std::max(0, c.Width() - 2 * b)),
                        PixelsToHimetricY(std::max(0, c.Height() - 2 * b))};
    // Resetting the verbs makes GetObjectVerbs rebuild them for the new object.
    FObjectVerbs.reset();
    AdjustBounds();
    Invalidate();
    Changed();
}

void TCustomOleContainer::DestroyObject() {
    // An empty container is left alone and not marked changed.
    if (FImage.empty()) return;
    Changed();
    FImage.clear();
    // shrink_to_fit asks for the image's storage to be released, not just its contents.
    FImage.shrink_to_fit();
    FInfo = TOleStorageInfo{};
    FObjectVerbs.reset();
    FDrawAspect = DVASPECT_CONTENT;
    Invalidate();
}

void TCustomOleContainer::UpdateVerbs() { FObjectVerbs = std::make_unique<TStringList>(); }

void TCustomOleContainer::DoVerb(int Verb) {
    CheckObject();
    // With the empty verb list, any verb of 1 or more is reported as invalid, while 0 and negative
    // verbs reach the not-available error; every call throws.
    if (Verb >= 1 && Verb >= GetObjectVerbs()->GetCount()) throw EOleError(SInvalidVerb);
    throw EOleError(SOleNotAvailable);
}

void TCustomOleContainer::Run() {
    CheckObject();
    throw EOleError(SOleNotAvailable);
}

// Both Close and UpdateObject only check that there is an object, throwing on an empty container.
void TCustomOleContainer::Close() { CheckObject(); }
void TCustomOleContainer::UpdateObject() { CheckObject(); }

// ---- Painting ----

// The drawing rectangle of the object inside the inner rectangle R (the
// client less its border); empty when there is nothing to draw.
TRect TCustomOleContainer::placeholderRect(const TRect& R) const {
    const int w = R.Width(), h = R.Height();
    TPoint s{HimetricToPixelsX(FOleExtent.X), HimetricToPixelsY(FOleExtent.Y)};
    const bool icon = FDrawAspect == DVASPECT_ICON;
    // The icon aspect uses at most 64 pixels each way, whatever the extent.
    if (icon) s = TPoint{std::min(w, 64), std::min(h, 64)};
    if (!icon && FSizeMode == smScale) {
        // Mended: an object without an extent has no shape to scale.
        if (s.X <= 0 || s.Y <= 0) return TRect{};
        // Scaling keeps the extent's proportions and fills the limiting side. An area of 200 by
        // 100 with an extent of 100 by 100 pixels compares 200 * 100 > 100 * 100, so height
        // limits, giving 100 by 100 at left (200 - 100) / 2 = 50.
        if (static_cast<Int64>(w) * s.Y > static_cast<Int64>(h) * s.X) {
            s.X = static_cast<int>(static_cast<Int64>(s.X) * h / s.Y);
            s.Y = h;
        } else {
            s.Y = static_cast<int>(static_cast<Int64>(s.Y) * w / s.X);
            s.X = w;
        }
    }
    // The icon, centre and scale cases place the size in the middle of w by h; a size larger than
    // the area gives negative offsets.
    if (icon || FSizeMode == smCenter || FSizeMode == smScale) {
        const int left = (w - s.X) / 2, top = (h - s.Y) / 2;
        return TRect{left, top, left + s.X, top + s.Y};
    }
    if (FSizeMode == smClip) return TRect{R.Left, R.Top, s.X, s.Y};
    return TRect{R.Left, R.Top, w, h};
}

void TCustomOleContainer::Paint() {
    TCanvas* canvas = GetCanvas();
    TRect r{0, 0, GetWidth(), GetHeight()};
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(GetColor());
    unsigned flags = BF_FLAT;
    // With a single border, BF_ADJUST shrinks r to the area inside the edge. That area then serves
    // as the placeholder's bounds, the clip and the focus frame. With no border, r stays the whole
    // control and the call only fills it.
    if (FBorderStyle == bsSingle) flags = FCtl3D ? BF_RECT | BF_ADJUST : BF_RECT | BF_ADJUST | BF_MONO;
    DrawEdge(canvas->GetHandle(), r, EDGE_SUNKEN, flags | BF_MIDDLE);
    if (!FImage.empty()) {
        const TRect d = placeholderRect(r);
        if (d.Width() > 0 && d.Height() > 0) {
            // SaveDC and RestoreDC bracket the clip, so the border is never painted over and later
            // drawing is not clipped.
            const int saved = SaveDC(canvas->GetHandle());
            IntersectClipRect(canvas->GetHandle(), r.Left, r.Top, r.Right, r.Bottom);
            // The placeholder: a light fill, a frame, the object's type name
            // centred; the icon aspect shows a small document sheet above it.
            canvas->GetBrush()->SetColor(TColor(0xF0F0F0));
            canvas->FillRect(d);
            canvas->GetBrush()->SetColor(clGray);
            canvas->FrameRect(d);
            // The user type name is preferred, falling back to the class name.
            WideString label = FInfo.UserType.empty() ? GetOleClassName() : FInfo.UserType;
            canvas->GetBrush()->SetStyle(bsClear);
            canvas->GetFont()->SetColor(clWindowText);
            const TSize ext = canvas->TextExtent(label);
            int textTop = d.Top + (d.Height() - ext.cy) / 2;
            if (FDrawAspect == DVASPECT_ICON) {
                // The sheet is a third of the shorter side but at least 8 pixels, set 4 pixels
                // below the top. The label then sits 2 pixels below the sheet rather than centred.
                const int side = std::max(8, std::min({d.Width(), d.Height()}) / 3);
                const TRect sheet{d.Left + (d.Width() - side) / 2, d.Top + 4, d.Left + (d.Width() + side) / 2,
                                  d.Top + 4 + side};
                canvas->GetBrush()->SetStyle(bsSolid);
                canvas->GetBrush()->SetColor(clWhite);
                canvas->FillRect(sheet);
                canvas->GetBrush()->SetColor(clNavy);
                canvas->FrameRect(sheet);
                canvas->GetBrush()->SetStyle(bsClear);
                textTop = sheet.Bottom + 2;
            }
            canvas->TextRect(d, d.Left + (d.Width() - ext.cx) / 2, textTop, label);
            RestoreDC(canvas->GetHandle(), saved);
        }
    }
    // The focus frame is drawn over the inner rectangle; setFocused, driven from Dispatch, decides
    // whether it appears.
    if (FFocused) canvas->DrawFocusRect(r);
}

// ---- The object stream and files ----

void TCustomOleContainer::SaveToStream(TStream* Stream) {
    CheckObject();
    // The block is written as it is: compacting it would need a compound-
    // file writer, and the image we hold is already the object's whole storage.
    Byte head[12];
    // Header fields are written little-endian, matching getI32 on load.
    auto put = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = static_cast<Byte>(v >> (8 * i));
    };
    // In the old format the first eight bytes hold the bounds as four 16-bit halves, low word
    // first: Left 10 and Top 20 give 0x0014000A. In the new format they hold the signature and the
    // draw aspect.
    if (FOldStreamFormat) {
        const TRect b = GetBoundsRect();
        auto pair = [](int lo, int hi) {
            return static_cast<std::uint32_t>(static_cast<std::uint16_t>(lo)) |
                   (static_cast<std::uint32_t>(static_cast<std::uint16_t>(hi)) << 16);
        };
        put(0, pair(b.Left, b.Top));
        put(4, pair(b.Right, b.Bottom));
    } else {
        put(0, static_cast<std::uint32_t>(OleStreamSignature));
        put(4, static_cast<std::uint32_t>(FDrawAspect));
    }
    // Both formats use a 12-byte header ending in the image size, followed by the image itself.
    put(8, static_cast<std::uint32_t>(FImage.size()));
    Stream->WriteBuffer(head, 12);
    Stream->WriteBuffer(FImage.data(), static_cast<Int64>(FImage.size()));
    // Only FModSinceSave is cleared; FModified stays set.
    FModSinceSave = false;
}

void TCustomOleContainer::LoadFromStream(TStream* Stream) {
    Byte head[12];
    Stream->ReadBuffer(head, 12);
    const std::int32_t signature = getI32(head), aspect = getI32(head + 4), size = getI32(head + 8);
    // In the old format any first word is accepted, since it holds bounds.
    if (signature != OleStreamSignature && !FOldStreamFormat) throw EOleError(SInvalidStreamFormat);
    // Mended: the size is checked against the bytes there before anything is
    // allocated, and exactly that many bytes are read.
    if (size < 0 || size > Stream->Remaining()) throw EOleError(SInvalidStreamFormat);
    std::vector<Byte> image(static_cast<std::size_t>(size));
    Stream->ReadBuffer(image.data(), size);
    TOleStorageInfo info = ReadOleStorageInfo(image);
    // Mended: an old-format header holds the bounds, not an aspect.
    const std::int32_t drawAspect = signature == OleStreamSignature ? aspect : DVASPECT_CONTENT;
    setObject(std::move(image), std::move(info), drawAspect);
    // An object read from a stream does not count as newly inserted.
    FNewInserted = false;
}

void TCustomOleContainer::SaveToFile(const WideString& FileName) {
    // The stream is built in memory first, so a save that throws, such as one from an empty
    // container, never touches the file.
    TMemoryStream s;
    SaveToStream(&s);
    WriteFileAtomically(FileName, s.Memory(), static_cast<size_t>(s.GetSize()));
}

void TCustomOleContainer::LoadFromFile(const WideString& FileName) {
    TFileStream file(FileName, fmOpenRead);
    TMemoryStream s;
    // LoadFromStream reads from the current position, so the copy is rewound to start at the
    // header.
    s.CopyFrom(file, 0);
    s.SetPosition(0);
    LoadFromStream(&s);
}

void TCustomOleContainer::SaveAsDocument(const WideString& FileName) {
    CheckObject();
    // Only the raw image is written, with no 12-byte header, so LoadFromFile cannot read this file
    // back.
    WriteFileAtomically(FileName, FImage.data(), FImage.size());
}

void TCustomOleContainer::DefineProperties(TFiler* Filer) {
    TCustomControl::DefineProperties(Filer);
    // The Data property is stored only while an object is loaded; reading it goes through
    // LoadFromStream and its format checks.
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* s) { LoadFromStream(s); }, [this](TStream* s) { SaveToStream(s); },
        !FImage.empty());
}

// ---- Our clipboard ----

void TCustomOleContainer::Copy() {
    // Close throws on an empty container, before the clipboard is opened.
    Close();
    TClipboard& clip = Clipboard();
    clip.Open();
    // Clearing first leaves only the two formats set here.
    clip.Clear();
    clip.SetData(CF_EMBEDDEDOBJECT(), FImage);
    // The user type name serves as both the descriptor's name and its source.
    clip.SetData(CF_OBJECTDESCRIPTOR(), BuildObjectDescriptor(FInfo.ClassId, FInfo.UserType, FInfo.UserType));
    clip.Close();
}

bool TCustomOleContainer::GetCanPaste() const {
    const TClipboard& clip = Clipboard();
    // A format that is present but empty does not count as pasteable.
    return clip.HasFormat(CF_EMBEDDEDOBJECT()) && !clip.GetData(CF_EMBEDDEDOBJECT()).empty();
}

void TCustomOleContainer::Paste() {
    if (!GetCanPaste()) return;
    TCreateInfo info;
    info.CreateType = ctFromData;
    const std::vector<Byte> descriptor = Clipboard().GetData(CF_OBJECTDESCRIPTOR());
    // The draw aspect sits at offset 20, as BuildObjectDescriptor writes it. A descriptor too
    // short to hold it leaves the content aspect.
    if (descriptor.size() >= 24 && getI32(descriptor.data() + 20) == DVASPECT_ICON) info.ShowAsIcon = true;
    // CreateObjectFromInfo reads the embedded-object data from the clipboard again.
    CreateObjectFromInfo(info);
}

// ---- Dialogs ----

bool TCustomOleContainer::InsertObjectDialog() {
    // No dialog is shown: nothing is inserted and false is returned.
    FNewInserted = false;
    return false;
}
bool TCustomOleContainer::PasteSpecialDialog() { return false; }
bool TCustomOleContainer::ObjectPropertiesDialog() {
    CheckObject();
    return false;
}
bool TCustomOleContainer::ChangeIconDialog() {
    CheckObject();
    return false;
}

// ---- Messages ----

void TCustomOleContainer::setFocused(bool Value) {
    // Repaints only on an actual change, so the focus frame is drawn or erased.
    if (Value == FFocused) return;
    FFocused = Value;
    Invalidate();
}

void TCustomOleContainer::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETFOCUS:
            // The base handler runs first, and the focus flag is updated afterwards so Paint sees
            // the new state.
            TCustomControl::Dispatch(Message);
            setFocused(true);
            return;
        case WM_KILLFOCUS:
            TCustomControl::Dispatch(Message);
            setFocused(false);
            return;
        case WM_SIZE:
            TCustomControl::Dispatch(Message);
            // OnResize is held back while the component is loading; the invalidate covers the
            // redraw styles removed in CreateParams.
            if (!(GetComponentState() & csLoading) && OnResize) OnResize(this);
            Invalidate();
            return;
        default:
            TCustomControl::Dispatch(Message);
    }
}

void TCustomOleContainer::DblClick() {
    // Under double-click activation the primary verb is run, which throws as every DoVerb call
    // here does; otherwise the base handler runs.
    if (FAutoActivate == aaDoubleClick)
        DoVerb(ovPrimary);
    else
        TCustomControl::DblClick();
}

void TCustomOleContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A left click takes focus before the base handler runs.
    if (Button == mbLeft && CanFocus()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomOleContainer::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Enter runs a verb unless activation is manual, with Ctrl+Enter choosing ovShow. Key is
    // cleared after the base handler has seen it, so callers get 0.
    if (FAutoActivate != aaManual && Key == VK_RETURN) {
        Key = 0;
        DoVerb((Shift & ssCtrl) ? ovShow : ovPrimary);
    }
}

}  // namespace kiv
