// The flat edit and combo boxes of tool bars: a thin frame at rest, a sunken
// frame when hovered, focused or dropped down; and the flat font combo box,
// filled with the installed font families (wide names), TrueType families
// marked with a glyph.
//
// The frames themselves are still the platform's edit and combo box frames;
// the list sizing, the read-only switch and the font list are in place.
#pragma once

#include <memory>

#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

class TKivFlatEdit : public TCustomEdit {
public:
    explicit TKivFlatEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

class TKivFlatCustomComboBox : public TCustomComboBox {
public:
    explicit TKivFlatCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}

    // The drop-down list's height: ItemHeight x min(DropDownCount, items) + 4
    // with items and a positive DropDownCount, else ItemHeight + 4.
    int GetListHeight() const;
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);

protected:
    void CreateWnd() override;

private:
    bool FReadOnly = false;
};

class TKivFlatComboBox : public TKivFlatCustomComboBox {
public:
    explicit TKivFlatComboBox(TComponent* AOwner) : TKivFlatCustomComboBox(AOwner) {}
};

// Item data of the font combo box: the family's font-type bits, plus this bit
// when the family's character set is not the symbol set.
constexpr std::intptr_t FontItemNotSymbol = 0x100;

class TKivFlatFontComboBox : public TKivFlatCustomComboBox {
public:
    explicit TKivFlatFontComboBox(TComponent* AOwner);
    ~TKivFlatFontComboBox() override;

    // Refills the list with the font families, each once.
    void PopulateList();
    // Refills the list keeping the current text selected (item 0 when the
    // text names no family); run at a font change.
    void Reset();
    // The font-type bits of an item (see FontItemNotSymbol).
    std::intptr_t GetItemData(int Index) const;
    TBitmap* GetTrueTypeGlyph() const { return FTrueTypeGlyph.get(); }

    TNotifyEvent OnFontClick;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateWnd() override;
    void Select() override;

private:
    std::unique_ptr<TBitmap> FTrueTypeGlyph;
    bool FUpdating = false;
};

}  // namespace kiv
