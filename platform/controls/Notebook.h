// TNotebook: a stack of named pages without tabs or border; only the active
// page shows, filling the notebook.  Forms switch pages by code (a setting
// that needs other controls shows the page holding them).  The notebook owns
// its pages; controls put on a page are the form's.
#pragma once

#include <memory>
#include <vector>

#include "platform/windows/Controls.h"

namespace kiv {

class TNotebook;

class TPage : public TCustomControl {
public:
    TPage(TNotebook* ANotebook, const WideString& ACaption);
    const WideString& GetCaption() const { return FCaption; }

protected:
    void Paint() override;

private:
    WideString FCaption;
};

class TNotebook : public TCustomControl {
public:
    explicit TNotebook(TComponent* AOwner);
    ~TNotebook() override;

    // Adds a page at the end; the first page becomes the active one.
    TPage* AddPage(const WideString& Caption);
    // Replaces the pages by one page per name (the first one active).
    void SetPages(const std::vector<WideString>& Names);
    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    // nullptr for an index outside the pages.
    TPage* GetPage(int Index) const;
    int GetPageIndex() const { return FPageIndex; }
    // An index outside the pages is ignored.
    void SetPageIndex(int Value);
    // The active page's caption; setting a caption no page has is ignored
    // (captions compare without case).
    WideString GetActivePage() const;
    void SetActivePage(const WideString& Value);

    // After the active page changed.
    TNotifyEvent OnPageChanged;

private:
    std::vector<TPage*> FPages;  // owned as components of the notebook
    int FPageIndex = -1;
};

}  // namespace kiv
