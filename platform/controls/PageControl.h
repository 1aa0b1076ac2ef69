// TPageControl and TTabSheet: a row of tabs over a raised frame; the sheet
// of the active tab fills the frame, the others are hidden.  The user
// changes pages by clicking a tab, by Left/Right while the control has the
// focus, and by Ctrl+Tab / Ctrl+Shift+Tab anywhere inside it; OnChanging
// may refuse such a change, OnChange follows it.  Setting ActivePage by
// code fires neither.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/ImageList.h"
#include "platform/windows/Controls.h"

namespace kiv {

class TPageControl;
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TTabSheet : public TCustomControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return FPageControl; }
    // Moves the sheet to a page control (nullptr: out of any), as its last page.
    void SetPageControl(TPageControl* Value);
    // Index among the page control's pages (-1 outside one).
    int GetPageIndex() const;
    void SetPageIndex(int Value);
    // Index among the visible tabs (-1 when its tab is hidden).
    int GetTabIndex() const;
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    // The image of the page control's Images shown left of the caption
    // (-1: none).
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;  // not owned
    bool FTabVisible = true;
    int FImageIndex = -1;
};

class TPageControl : public TCustomControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    // EListError for an index outside 0..PageCount-1.
    TTabSheet* GetPages(int Index) const;
    TTabSheet* GetActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* Page);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int Value);
    // The next (or previous) page with a visible tab, wrapping around.
    TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
    // Changes the page as a user would: OnChanging may refuse, OnChange follows.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    // The tab of a visible-tab index, in client coordinates (empty when none).
    TRect TabRect(int TabIndex);
    // The tab under a client point (-1 when none), as an index of visible tabs.
    int IndexOfTabAt(int X, int Y);
    // Height of the row of tabs.
    int TabHeight();
    // The tabs' images (not owned; let go when freed).
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TTabSheet;
    void insertPage(TTabSheet* Page);
    void removePage(TTabSheet* Page);
    // A change asked for by the user; false when OnChanging refused it.
    bool changeByUser(TTabSheet* Page);
    TTabSheet* visibleTab(int TabIndex) const;
    // Whether a sheet's tab shows an image.
    bool hasImage(const TTabSheet* Page) const;
    std::vector<TTabSheet*> FPages;  // not owned
    TTabSheet* FActivePage = nullptr;
    TCustomImageList* FImages = nullptr;  // not owned
    std::unique_ptr<TChangeLink> FImageLink;
};

}  // namespace kiv
