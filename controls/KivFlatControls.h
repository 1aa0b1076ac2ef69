// The flat edit and combo boxes of tool bars: a thin frame at rest, a sunken
// frame when hovered, focused or dropped down; and the flat font combo box,
// filled with the installed font families (wide names), TrueType families
// marked with a glyph.
//
// The edit keeps a 3-pixel frame of its own (WM_NCCALCSIZE) and paints it on
// its window DC (WM_NCPAINT, DrawNCArea).  The combo box paints its border,
// its 11-pixel button and the button's glyph over the whole control; its
// list opens Width - 1 wide and GetListHeight tall, 2 pixels higher than
// usual when it has to open above the control.
#pragma once

#include <memory>

#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/graphics/Bitmap.h"

namespace kiv {

class TKivFlatEdit : public TCustomEdit {
public:
    explicit TKivFlatEdit(TComponent* AOwner);

    // Flat look at rest; false: always the sunken frame.
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    // The pointer is over the control.
    bool GetHot() const { return FHot; }
    // Paints the frame on DC (UseDC) or on the window DC, clipped to Rgn
    // when that is a real region (screen coordinates).
    void DrawNCArea(bool UseDC, HDC DC, HRGN Rgn);

    void Dispatch(TMessage& Message) override;
    void Loaded() override;

private:
    void redrawFrame();
    void fitHeightToFont();

    bool FFlat = true;
    bool FHot = false;
};

class TKivFlatCustomComboBox : public TCustomComboBox {
public:
    explicit TKivFlatCustomComboBox(TComponent* AOwner);
    ~TKivFlatCustomComboBox() override;

    // The drop-down list's height: ItemHeight x min(DropDownCount, items) + 4
    // with items and a positive DropDownCount, else ItemHeight + 4.
    int GetListHeight() const;
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // The list opened above the control the last time it dropped.
    bool GetDroppedUp() const { return FListDroppedUp; }
    bool GetHot() const { return FHot; }

    // The frame: solid (sunken) or flat.
    void PaintBorder(HDC DC, bool Solid);
    // The button on the window DC: 0 flat, 1 raised, 2 pressed.
    void PaintButton(int State);
    // The black triangle of the button: rows of 5, 3 and 1 pixels from (X, Y).
    static void PaintButtonGlyph(HDC DC, int X, int Y);
    void PaintDisabled();
    // Solid while designed, dropped down, focused or hot.
    bool GetSolidBorder() const;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    TRect EditPartRect() const override;
    TRect ListScreenRect() const override;
    // Draws the image left of the edit part (nothing here but clearing the indent).
    virtual void DrawImage(HDC DC, int Index, const TRect& R);

    // Sets ItemHeight and makes the drop-down list's rows that tall.
    void setRowHeight(int Height);

    int FButtonWidth = 11;
    int FImageIndent = 0;

private:
    // The list's messages first pass here: its frame gets a raised edge, and
    // it scrolls to an item only when the chosen one lies past the first page.
    void listWndProc(TMessage& Message);
    void paintButtonOn(HDC dc, int state);
    void paintLook(HDC dc);

    bool FReadOnly = false;
    bool FHot = false;
    mutable bool FListDroppedUp = false;
    int FRowHeight = 0;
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
    // The item height: the TrueType glyph's height + 1 when the glyph is at
    // least as tall as the font's text, else the text height.
    void Init();
    // The font-type bits of an item (see FontItemNotSymbol).
    std::intptr_t GetItemData(int Index) const;
    TBitmap* GetTrueTypeGlyph() const { return FTrueTypeGlyph.get(); }

    TNotifyEvent OnFontClick;

    void Dispatch(TMessage& Message) override;
    // A loaded stored text keeps its family chosen, or the first family.
    void Loaded() override;

protected:
    void CreateWnd() override;
    void Select() override;

private:
    std::unique_ptr<TBitmap> FTrueTypeGlyph;
    bool FUpdating = false;
};

}  // namespace kiv
