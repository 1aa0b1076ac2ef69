// The small persistent classes the print component publishes as settings:
// the page margins and the five text bands of a report (report title, page
// header, page footer, footer, summary).
//
//   ---- Adapters ----        IMarginsAdapter, ISectionParams (the application's)
//   ---- Margins ----         TPageMargins
//   ---- Bands ----           TSectionParams, TTitleParams, TPageHeaderParams, TFooterParams
//
// Every band writes and reads its own record inside the print settings
// record, little-endian, at the stream's position:
//   section      int32 Color, font record of Font
//   title        section, Align byte (0 left, 1 right, 2 centre), Text
//   page header  title, LeftText, MiddleText, RightText, font record of DetailFont
//   footer       section, LeftText, MiddleText, RightText
// Texts are text records (SaveTextToStream); below stream version 9 they
// are read as GBK.  A stored "MS Sans Serif" reads back as "Arial".
#pragma once

#include <memory>

#include "platform/core/Classes.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TPageMargins;
class TSectionParams;

// The stream version the band readers were last told of (the print
// component's SetVersion sets it); 9 at rest.  The readers themselves take
// the version as an argument.
extern int DataVersion;

// ---- Adapters ----

// Implemented by the application, never by this package: Attach is called
// with the parameter object when the adapter is set, Detach when it is
// replaced.
class IMarginsAdapter {
public:
    virtual ~IMarginsAdapter() = default;
    virtual void Attach(TPageMargins* Params) = 0;
    virtual void Detach() = 0;
};

class ISectionParams {
public:
    virtual ~ISectionParams() = default;
    virtual void Attach(TSectionParams* Params) = 0;
    virtual void Detach() = 0;
};

// ---- Margins ----

// Page margins in whole millimetres.
class TPageMargins : public TPersistent {
public:
    void Assign(const TPersistent* Source) override;

    int GetLeft() const { return FLeft; }
    void SetLeft(int Value) { FLeft = Value; }
    int GetTop() const { return FTop; }
    void SetTop(int Value) { FTop = Value; }
    int GetRight() const { return FRight; }
    void SetRight(int Value) { FRight = Value; }
    int GetBottom() const { return FBottom; }
    void SetBottom(int Value) { FBottom = Value; }

    const std::shared_ptr<IMarginsAdapter>& GetMarginsAdapter() const { return FAdapter; }
    void SetMarginsAdapter(std::shared_ptr<IMarginsAdapter> Adapter);

private:
    int FLeft = 15;
    int FTop = 15;
    int FRight = 15;
    int FBottom = 15;
    std::shared_ptr<IMarginsAdapter> FAdapter;
};

// ---- Bands ----

// What every band has: a font ("Arial" 8) and a back colour (white).
class TSectionParams : public TPersistent {
public:
    TSectionParams();
    void Assign(const TPersistent* Source) override;
    virtual void SaveToStream(TStream& Stream) const;
    // Reads the band's record; on a short or malformed record it raises and
    // the band may be partly changed (the print component reads into a
    // scratch band and copies it only when the whole record is read).
    virtual void LoadFromStream(TStream& Stream, int Version);

    TFont& GetFont() { return FFont; }
    const TFont& GetFont() const { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

    const std::shared_ptr<ISectionParams>& GetParamsAdapter() const { return FAdapter; }
    void SetParamsAdapter(std::shared_ptr<ISectionParams> Adapter);

private:
    TFont FFont;
    TColor FColor = 0xFFFFFF;
    std::shared_ptr<ISectionParams> FAdapter;
};

// The report title band.
class TTitleParams : public TSectionParams {
public:
    void Assign(const TPersistent* Source) override;
    void SaveToStream(TStream& Stream) const override;
    void LoadFromStream(TStream& Stream, int Version) override;

    TAlignment GetAlign() const { return FAlign; }
    void SetAlign(TAlignment Value) { FAlign = Value; }
    const WideString& GetText() const { return FText; }
    void SetText(const WideString& Value) { FText = Value; }

private:
    TAlignment FAlign = taCenter;
    WideString FText;
};

// The page header band: its own title line, then three detail texts in
// DetailFont.
class TPageHeaderParams : public TTitleParams {
public:
    TPageHeaderParams();
    void Assign(const TPersistent* Source) override;
    void SaveToStream(TStream& Stream) const override;
    void LoadFromStream(TStream& Stream, int Version) override;

    const WideString& GetLeftText() const { return FLeftText; }
    void SetLeftText(const WideString& Value) { FLeftText = Value; }
    const WideString& GetMiddleText() const { return FMiddleText; }
    void SetMiddleText(const WideString& Value) { FMiddleText = Value; }
    const WideString& GetRightText() const { return FRightText; }
    void SetRightText(const WideString& Value) { FRightText = Value; }
    TFont& GetDetailFont() { return FDetailFont; }
    const TFont& GetDetailFont() const { return FDetailFont; }
    void SetDetailFont(const TFont& Value) { FDetailFont.Assign(Value); }

private:
    WideString FLeftText;
    WideString FMiddleText;
    WideString FRightText;
    TFont FDetailFont;
};

// The page footer, footer and summary bands.
class TFooterParams : public TSectionParams {
public:
    void Assign(const TPersistent* Source) override;
    void SaveToStream(TStream& Stream) const override;
    void LoadFromStream(TStream& Stream, int Version) override;

    const WideString& GetLeftText() const { return FLeftText; }
    void SetLeftText(const WideString& Value) { FLeftText = Value; }
    const WideString& GetMiddleText() const { return FMiddleText; }
    void SetMiddleText(const WideString& Value) { FMiddleText = Value; }
    const WideString& GetRightText() const { return FRightText; }
    void SetRightText(const WideString& Value) { FRightText = Value; }

private:
    WideString FLeftText;
    WideString FMiddleText;
    WideString FRightText;
};

}  // namespace kiv
