/*
 * Passes the record's adapter from the old holder to the new one, and copies onto a font only the
 * font members a handler assigned, so the members left unassigned keep the font's own values.
 */
#include "model/CellData.h"

#include <utility>

namespace kiv {

void TCellData::SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter) {
    // The held adapter is detached before the new one is stored. Passing the same adapter again
    // gives it Detach and then Attach.
    if (FCellDataAdapter) FCellDataAdapter->Detach();
    FCellDataAdapter = std::move(Adapter);
    if (FCellDataAdapter) FCellDataAdapter->Attach(this);
}

void TCellData::ApplyFontTo(TFont& Font) const {
    using M = TCellDataMember;
    // With no bit set at all, the font is left untouched.
    if (!AnyAssigned()) return;
    if (IsAssigned(M::FontSize)) Font.SetSize(GetFontSize());
    // The style is read once, changed by each assigned flag and written back once. Unassigned
    // flags keep the font's own bits. For example, if only FontBold is assigned as true on an
    // italic font, the result is bold and italic.
    TFontStyles style = Font.GetStyle();
    const auto apply = [&style, this](M member, bool on, TFontStyle bit) {
        if (IsAssigned(member)) style = on ? (style | bit) : (style & ~static_cast<TFontStyles>(bit));
    };
    apply(M::FontBold, GetFontBold(), fsBold);
    apply(M::FontItalic, GetFontItalic(), fsItalic);
    apply(M::FontStrikethrough, GetFontStrikethrough(), fsStrikeOut);
    apply(M::Underline, GetUnderline(), fsUnderline);
    Font.SetStyle(style);
    // Charset, name and colour change only when their bits are set. Unassigned, they keep the
    // font's values.
    if (IsAssigned(M::FontCharset)) Font.SetCharset(GetFontCharset());
    if (IsAssigned(M::FontName)) Font.SetName(GetFontName());
    if (IsAssigned(M::FontColor)) Font.SetColor(GetFontColor());
}

}  // namespace kiv
