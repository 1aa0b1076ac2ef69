// What the grid asks of the print component bound to it for its page-break
// lines: the page rectangles of the sheet, in page order.  The print
// component implements TKivPageSource next to TComponent; the grid finds it
// through its print link (TCustomKivGrid::SetPrintLink), and the two hear
// of each other's end through free notification.  A print component told
// that its grid is being freed only forgets the grid: the grid's own parts
// are already gone by then, so it must not call back into it.
#pragma once

#include <memory>

#include "model/Containers.h"
#include "platform/core/Streams.h"
#include "platform/core/Types.h"

namespace kiv {

class TKivPageSource {
public:
    virtual ~TKivPageSource() = default;

    // Refills PageList with one rectangle per page, in page order, in sheet
    // pixels: from the top-left corner of the cell area, without margins and
    // without scrolling.  Each rectangle is a separate TRect allocated with
    // new (AddPageRect does it); the grid frees them (ClearPagesList).  The
    // list arrives empty.  Answers the number of page columns across the
    // sheet.
    virtual int GetPagesRect(TObjList* PageList) = 0;
};

// The print settings a print component keeps in the grid stream: the grid
// writes SaveToStream's output as its "PrnD" record (the tag is part of it;
// nothing when it is empty) and hands the record back to LoadFromStream,
// telling the component the stream's version first and restoring it after.
class TKivPrintSettings {
public:
    virtual ~TKivPrintSettings() = default;
    virtual void SaveToStream(TStream* Stream) = 0;
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SetVersion(int Version) = 0;
};

// Appends a copy of Page to a page list in the form the grid frees.
inline void AddPageRect(TObjList& PageList, const TRect& Page) {
    auto block = std::make_unique<TRect>(Page);
    PageList.Add(block.get());
    block.release();
}

}  // namespace kiv
