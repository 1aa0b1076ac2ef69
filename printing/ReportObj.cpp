// Margins and band parameters: copying, adapters, and the band records (the
// layouts are in ReportObj.h).
//
//   ---- Margins ----  Assign, SetMarginsAdapter
//   ---- Bands ----    Assign, SetParamsAdapter, SaveToStream, LoadFromStream
#include "printing/ReportObj.h"

#include "model/Messages.h"
#include "model/StreamUtils.h"

namespace kiv {

int DataVersion = 9;

namespace {

// Fonts stored under the old system face print in Arial.
void fixOldFaceName(TFont& Font) {
    // Only an exact match of the old name is replaced.
    if (Font.GetName() == u"MS Sans Serif") Font.SetName(u"Arial");
}

void initBandFont(TFont& Font) {
    // Both the band font and the page header's detail font start from this face and size until a
    // stream load replaces them.
    Font.SetName(u"Arial");
    Font.SetSize(8);
}

void loadBandFont(TFont& Font, TStream& Stream) {
    LoadFontFromStream(Font, Stream);
    // The face fix follows every font load, so a font saved under the old face comes back as Arial
    // in every band.
    fixOldFaceName(Font);
}

}  // namespace

// ---- Margins ----

void TPageMargins::Assign(const TPersistent* Source) {
    auto* margins = dynamic_cast<const TPageMargins*>(Source);
    // A source that is not TPageMargins goes to the base Assign instead.
    if (!margins) {
        TPersistent::Assign(Source);
        return;
    }
    // The adapter is not copied; each object keeps its own attachment.
    FLeft = margins->FLeft;
    FTop = margins->FTop;
    FRight = margins->FRight;
    FBottom = margins->FBottom;
}

void TPageMargins::SetMarginsAdapter(std::shared_ptr<IMarginsAdapter> Adapter) {
    // The old adapter is detached before the new one is stored and attached. Passing nullptr only
    // detaches, and passing the adapter already set detaches it and then attaches it again.
    if (FAdapter) FAdapter->Detach();
    FAdapter = std::move(Adapter);
    if (FAdapter) FAdapter->Attach(this);
}

// ---- Bands ----

TSectionParams::TSectionParams() { initBandFont(FFont); }

void TSectionParams::Assign(const TPersistent* Source) {
    auto* section = dynamic_cast<const TSectionParams*>(Source);
    if (!section) {
        TPersistent::Assign(Source);
        return;
    }
    // Only the font and colour are copied; the adapter stays with this object.
    FFont.Assign(section->FFont);
    FColor = section->FColor;
}

void TSectionParams::SetParamsAdapter(std::shared_ptr<ISectionParams> Adapter) {
    if (FAdapter) FAdapter->Detach();
    FAdapter = std::move(Adapter);
    if (FAdapter) FAdapter->Attach(this);
}

void TSectionParams::SaveToStream(TStream& Stream) const {
    // The colour is written first as an int32 and the font after it, the same order LoadFromStream
    // reads them in.
    Stream.WriteValue<Integer>(static_cast<Integer>(FColor));
    SaveFontToStream(FFont, Stream);
}

void TSectionParams::LoadFromStream(TStream& Stream, int /*Version*/) {
    // The section's fields are read the same way in every version, so Version is not needed here.
    FColor = static_cast<TColor>(Stream.ReadValue<Integer>());
    loadBandFont(FFont, Stream);
}

void TTitleParams::Assign(const TPersistent* Source) {
    // The section part is copied first, and then the title's own alignment and text.
    TSectionParams::Assign(Source);
    auto* title = dynamic_cast<const TTitleParams*>(Source);
    if (!title) {
        TPersistent::Assign(Source);
        return;
    }
    FAlign = title->FAlign;
    FText = title->FText;
}

// The align byte stores the alignment's ordinal: left, right, centre.
void TTitleParams::SaveToStream(TStream& Stream) const {
    TSectionParams::SaveToStream(Stream);
    Stream.WriteValue<Byte>(static_cast<Byte>(FAlign));
    SaveTextToStream(Stream, FText);
}

void TTitleParams::LoadFromStream(TStream& Stream, int Version) {
    TSectionParams::LoadFromStream(Stream, Version);
    const Byte align = Stream.ReadValue<Byte>();
    // taCenter is ordinal 2, so a byte of 3 or more raises EReadError. By then the section part
    // read above has already changed.
    if (align > taCenter) throw EReadError(LoadResString(SInvalidDataType));
    FAlign = static_cast<TAlignment>(align);
    // Version is passed on to the text reader, which decides how older texts decode.
    FText = LoadTextFromStream2(Stream, Version);
}

TPageHeaderParams::TPageHeaderParams() { initBandFont(FDetailFont); }

void TPageHeaderParams::Assign(const TPersistent* Source) {
    TTitleParams::Assign(Source);
    auto* header = dynamic_cast<const TPageHeaderParams*>(Source);
    if (!header) {
        TPersistent::Assign(Source);
        return;
    }
    // TTitleParams::Assign above already copied the title part; this adds the detail font and the
    // three texts.
    FDetailFont.Assign(header->FDetailFont);
    FLeftText = header->FLeftText;
    FMiddleText = header->FMiddleText;
    FRightText = header->FRightText;
}

void TPageHeaderParams::SaveToStream(TStream& Stream) const {
    TTitleParams::SaveToStream(Stream);
    SaveTextToStream(Stream, FLeftText);
    SaveTextToStream(Stream, FMiddleText);
    SaveTextToStream(Stream, FRightText);
    // The detail font follows the three texts, matching LoadFromStream's order; reordering either
    // side breaks the reading of stored records.
    SaveFontToStream(FDetailFont, Stream);
}

void TPageHeaderParams::LoadFromStream(TStream& Stream, int Version) {
    TTitleParams::LoadFromStream(Stream, Version);
    FLeftText = LoadTextFromStream2(Stream, Version);
    FMiddleText = LoadTextFromStream2(Stream, Version);
    FRightText = LoadTextFromStream2(Stream, Version);
    loadBandFont(FDetailFont, Stream);
}

void TFooterParams::Assign(const TPersistent* Source) {
    TSectionParams::Assign(Source);
    auto* footer = dynamic_cast<const TFooterParams*>(Source);
    if (!footer) {
        TPersistent::Assign(Source);
        return;
    }
    // Only the three texts are added here, because TFooterParams derives straight from the section
    // and has no alignment or title text.
    FLeftText = footer->FLeftText;
    FMiddleText = footer->FMiddleText;
    FRightText = footer->FRightText;
}

void TFooterParams::SaveToStream(TStream& Stream) const {
    // Unlike the page header, this record has no title part and no second font.
    TSectionParams::SaveToStream(Stream);
    SaveTextToStream(Stream, FLeftText);
    SaveTextToStream(Stream, FMiddleText);
    SaveTextToStream(Stream, FRightText);
}

void TFooterParams::LoadFromStream(TStream& Stream, int Version) {
    TSectionParams::LoadFromStream(Stream, Version);
    FLeftText = LoadTextFromStream2(Stream, Version);
    FMiddleText = LoadTextFromStream2(Stream, Version);
    FRightText = LoadTextFromStream2(Stream, Version);
}

}  // namespace kiv
