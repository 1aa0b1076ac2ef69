// TCellData: the record through which an application restyles one cell at the
// moment it is drawn, printed or measured, without touching the cell's stored
// attributes.  The grid clears the record's assigned set (Init), raises
// OnGetCellData, and every consumer then takes a member only when its bit is
// set, falling back to the cell, then the column, then the fixed default.
//
// Members are numbered by TCellDataMember; the numbers are the property
// numbers TestSet takes.  Every setter stores its value and sets exactly one
// bit; setters never compare with the old value.
#pragma once

#include <cstdint>
#include <memory>

#include "grid/GridTypes.h"
#include "platform/core/Types.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Cursors.h"

namespace kiv {

class TCellData;

// The property numbers of TCellData (bit numbers of its assigned set).
// Numbers 66 to 127 belong to no member and are never set.
enum class TCellDataMember : unsigned char {
    Alignment = 0,
    VerAlignment = 1,
    BackColor = 2,
    FontSize = 3,
    FontBold = 4,
    FontItalic = 5,
    FontStrikethrough = 6,
    Underline = 7,
    FontCharset = 8,
    FontName = 9,
    WordWrap = 10,
    BiasColor = 11,
    TopLine = 12,
    LeftLine = 13,
    RightLine = 14,
    BottomLine = 15,
    Digits = 16,
    ThousandSeparators = 17,
    LeftFrame = 18,
    TopFrame = 19,
    RightFrame = 20,
    BottomFrame = 21,
    TileGraphic = 22,
    Stretch = 23,
    StretchFine = 24,
    VerticalText = 25,
    LeftFrameWidth = 26,
    TopFrameWidth = 27,
    RightFrameWidth = 28,
    BottomFrameWidth = 29,
    LeftFrameColor = 30,
    TopFrameColor = 31,
    RightFrameColor = 32,
    BottomFrameColor = 33,
    LeftFrameStyle = 34,
    TopFrameStyle = 35,
    RightFrameStyle = 36,
    BottomFrameStyle = 37,
    BiasDirection = 38,
    BiasWidth = 39,
    BiasStyle = 40,
    TransparentColor = 41,
    Transparent = 42,
    TextLMargin = 43,
    TextTMargin = 44,
    TextRMargin = 45,
    TextBMargin = 46,
    GraphicHorAlignment = 47,
    GraphicVerAlignment = 48,
    GraphicLMargin = 49,
    GraphicTMargin = 50,
    GraphicRMargin = 51,
    GraphicBMargin = 52,
    Ctl3D = 53,
    Cursor = 54,
    Hint = 55,
    BrushStyle = 56,
    TrimZero = 57,
    FontColor = 58,
    FontAngle = 59,
    ShrinkToFit = 60,
    Printable = 61,
    PrintCurrencyLine = 62,
    VerticalTextSpace = 63,
    ShowCurrencyLine = 64,
    DropDownCount = 65,
};

// The number of members (property numbers 0 .. CellDataMemberCount - 1).
constexpr int CellDataMemberCount = 66;

// An application's attachment point on a record: Attach is called with the
// record when the adapter is set, Detach on the previous adapter before it is
// replaced.  The package implements none.
class ICellDataAdapter {
public:
    virtual ~ICellDataAdapter() = default;
    virtual void Attach(TCellData* CellData) = 0;
    virtual void Detach() = 0;
};

// X-list of the members: type, name, constructor value.  The bit of each is
// TCellDataMember::name.  FontName is UTF-16 like every text in memory.
#define KIV_CELLDATA_MEMBERS(X)                                     \
    X(TAlignment, Alignment, taLeftJustify)                         \
    X(TVerAlignment, VerAlignment, TVerAlignment::vtaCenter)        \
    X(TColor, BackColor, TColor(0xFFFFFF))                          \
    X(int, FontSize, 8)                                             \
    X(bool, FontBold, false)                                        \
    X(bool, FontItalic, false)                                      \
    X(bool, FontStrikethrough, false)                               \
    X(bool, Underline, false)                                       \
    X(TFontCharset, FontCharset, 1)                                 \
    X(WideString, FontName, u"MS Sans Serif")                       \
    X(bool, WordWrap, false)                                        \
    X(TColor, BiasColor, 0)                                         \
    X(bool, TopLine, true)                                          \
    X(bool, LeftLine, true)                                         \
    X(bool, RightLine, true)                                        \
    X(bool, BottomLine, true)                                       \
    X(int, Digits, 2)                                               \
    X(bool, ThousandSeparators, false)                              \
    X(bool, LeftFrame, false)                                       \
    X(bool, TopFrame, false)                                        \
    X(bool, RightFrame, false)                                      \
    X(bool, BottomFrame, false)                                     \
    X(bool, TileGraphic, false)                                     \
    X(bool, Stretch, false)                                         \
    X(bool, StretchFine, false)                                     \
    X(bool, VerticalText, false)                                    \
    X(int, LeftFrameWidth, 1)                                       \
    X(int, TopFrameWidth, 1)                                        \
    X(int, RightFrameWidth, 1)                                      \
    X(int, BottomFrameWidth, 1)                                     \
    X(TColor, LeftFrameColor, 0)                                    \
    X(TColor, TopFrameColor, 0)                                     \
    X(TColor, RightFrameColor, 0)                                   \
    X(TColor, BottomFrameColor, 0)                                  \
    X(TPenStyle, LeftFrameStyle, psSolid)                           \
    X(TPenStyle, TopFrameStyle, psSolid)                            \
    X(TPenStyle, RightFrameStyle, psSolid)                          \
    X(TPenStyle, BottomFrameStyle, psSolid)                         \
    X(TBiasDirection, BiasDirection, TBiasDirection::bdDown)        \
    X(int, BiasWidth, 1)                                            \
    X(TPenStyle, BiasStyle, psSolid)                                \
    X(TColor, TransparentColor, 0)                                  \
    X(bool, Transparent, false)                                     \
    X(Word, TextLMargin, 3)                                         \
    X(Word, TextTMargin, 2)                                         \
    X(Word, TextRMargin, 4)                                         \
    X(Word, TextBMargin, 2)                                         \
    X(TAlignment, GraphicHorAlignment, taCenter)                    \
    X(TVerAlignment, GraphicVerAlignment, TVerAlignment::vtaCenter) \
    X(Word, GraphicLMargin, 4)                                      \
    X(Word, GraphicTMargin, 2)                                      \
    X(Word, GraphicRMargin, 4)                                      \
    X(Word, GraphicBMargin, 2)                                      \
    X(bool, Ctl3D, false)                                           \
    X(TCursor, Cursor, crDefault)                                   \
    X(WideString, Hint, u"")                                        \
    X(TBrushStyle, BrushStyle, bsSolid)                             \
    X(bool, TrimZero, false)                                        \
    X(TColor, FontColor, 0)                                         \
    X(int, FontAngle, 0)                                            \
    X(bool, ShrinkToFit, false)                                     \
    X(bool, Printable, false)                                       \
    X(bool, PrintCurrencyLine, false)                               \
    X(int, VerticalTextSpace, 0)                                    \
    X(bool, ShowCurrencyLine, false)                                \
    X(int, DropDownCount, 0)

class TCellData : public TObject {
public:
    // Stores the constructor values and clears the assigned set.
    TCellData() = default;
    ~TCellData() override = default;
    TCellData(const TCellData&) = delete;
    TCellData& operator=(const TCellData&) = delete;

    // Clears all 128 bits of the assigned set; member values stay as they are.
    void Init() { FAssigned[0] = FAssigned[1] = 0; }

    // Bit n of the assigned set (n in 0..127; numbers above 127 lie outside
    // the set and answer false).
    bool TestSet(unsigned char n) const { return n < 128 && ((FAssigned[n >> 6] >> (n & 63)) & 1) != 0; }
    bool IsAssigned(TCellDataMember Member) const { return TestSet(static_cast<unsigned char>(Member)); }
    // True when any member is assigned (a handler restyled the cell at all).
    bool AnyAssigned() const { return (FAssigned[0] | FAssigned[1]) != 0; }
    // Applies the assigned font members (size, the four style bits, charset,
    // name, colour) to Font; the members that are not assigned leave it alone.
    void ApplyFontTo(TFont& Font) const;

    // One getter and one setter per member: GetFontBold / SetFontBold ...
#define KIV_CELLDATA_ACCESSORS(Type, Name, Default)   \
    const Type& Get##Name() const { return F##Name; } \
    void Set##Name(const Type& Value) {               \
        markAssigned(TCellDataMember::Name);          \
        F##Name = Value;                              \
    }
    KIV_CELLDATA_MEMBERS(KIV_CELLDATA_ACCESSORS)
#undef KIV_CELLDATA_ACCESSORS

    const std::shared_ptr<ICellDataAdapter>& GetCellDataAdapter() const { return FCellDataAdapter; }
    // Detaches the adapter held, stores the new one and attaches it.
    void SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter);

private:
    void markAssigned(TCellDataMember Member) {
        const auto n = static_cast<unsigned>(Member);
        FAssigned[n >> 6] |= std::uint64_t{1} << (n & 63);
    }

    std::uint64_t FAssigned[2] = {0, 0};  // bits 0..63, then 64..127
#define KIV_CELLDATA_FIELD(Type, Name, Default) Type F##Name = Default;
    KIV_CELLDATA_MEMBERS(KIV_CELLDATA_FIELD)
#undef KIV_CELLDATA_FIELD
    std::shared_ptr<ICellDataAdapter> FCellDataAdapter;
};

}  // namespace kiv
