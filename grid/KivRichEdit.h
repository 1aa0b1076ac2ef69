// The hidden rich-edit controls the grid pools for rendering and measuring
// rich text.  Until the rich-text engine exists they hold plain text and lay
// it out word-wrapped in their font; the vertical scroll range follows the
// laid-out height, which is what GetRTFHeight reads.
#pragma once

#include "grid/GridTypes.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TCustomKivGrid;

class TBaseRichEdit : public TWinControl {
public:
    explicit TBaseRichEdit(TComponent* AOwner);

    // ---- Pool flags ----
    bool GetInUse() const { return FInUse; }
    void SetInUse(bool Value) { FInUse = Value; }
    // Freed after its one use instead of going back to the pool.
    bool GetTemporary() const { return FTemporary; }
    void SetTemporary(bool Value) { FTemporary = Value; }
    // Set on every control a pool creates.
    bool GetPooled() const { return FPooled; }
    void SetPooled(bool Value) { FPooled = Value; }

    TCustomKivGrid* GetGrid() const { return FGrid; }
    void SetGrid(TCustomKivGrid* Grid) { FGrid = Grid; }

    // ---- Content and layout ----
    const WideString& GetText() const { return FText; }
    void SetText(const WideString& Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetHideScrollBars() const { return FHideScrollBars; }
    void SetHideScrollBars(bool Value) { FHideScrollBars = Value; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

private:
    // Sets the vertical scroll range to the laid-out height of the text.
    void updateContentRange();

    TCustomKivGrid* FGrid = nullptr;  // not owned
    WideString FText;
    bool FInUse = false, FTemporary = false, FPooled = false;
    bool FWordWrap = true;
    bool FHideScrollBars = true;
    TScrollStyle FScrollBars = ssNone;
};

// The painters' kind: a rich-edit control that renders a cell's rich text.
class TInplaceRichEdit : public TBaseRichEdit {
public:
    explicit TInplaceRichEdit(TComponent* AOwner) : TBaseRichEdit(AOwner) {}
};

}  // namespace kiv
