// The page-break walks (see KivPaginator.h).
//
//   ---- Repeats ----  title and footer sizes, and the checks that they fit
//   ---- Edges ----    the non-empty column and row edges
//   ---- Walks ----    column breaks, row breaks (forced breaks, slicing)
//   ---- Pages ----    the rectangles, clipped to the printable size
#include "printing/KivPaginator.h"

#include <algorithm>

#include "model/Messages.h"
#include "platform/core/Exceptions.h"

namespace kiv {

const char* const TKivPaginator::TitleRowsTooHigh =
    "The total row height specified by the \"TitleRows\" property is too High";
const char* const TKivPaginator::FooterRowsTooHigh =
    "The total row height specified by the \"FooterRows\" property is too High";
const char* const TKivPaginator::TitleFooterRowsTooHigh =
    "The total row height specified by the \"TitleRows\" and \"FooterRows\" property is too High";
const char* const TKivPaginator::TitleColumnsTooLong =
    "The total column width specified by the \"TitleColumns\" property is too long";
const char* const TKivPaginator::FooterColumnsTooLong =
    "The total column width specified by the \"FooterColumns\" property is too long";
const char* const TKivPaginator::TitleFooterColumnsTooLong =
    "The total column width specified by the \"TitleColumns\" and \"FooterColumns\" property is too long";

namespace {

// ---- Repeats ----

// The far edge of entry Index, 0 before the first entry.
int edgeAt(const std::vector<int>& Edges, int Index) {
    if (Index < 0 || Edges.empty()) return 0;
    return Edges[static_cast<size_t>(std::min<size_t>(static_cast<size_t>(Index), Edges.size() - 1))];
}

struct Repeats {
    int Title = 0;
    int Footer = 0;
    int BodyCount = 0;
};

// Title and footer sizes of one direction, checked against the page size.
Repeats measureRepeats(const std::vector<int>& Edges, int TitleCount, int FooterCount, int Page,
                       const char* TitleMessage, const char* FooterMessage, const char* BothMessage) {
    Repeats r;
    const int count = static_cast<int>(Edges.size());
    TitleCount = std::clamp(TitleCount, 0, count);
    FooterCount = std::clamp(FooterCount, 0, count);
    if (TitleCount >= 1) {
        r.Title = edgeAt(Edges, TitleCount - 1);
        if (r.Title >= Page) throw Exception(TitleMessage);
    }
    r.BodyCount = count;
    if (FooterCount >= 1) {
        r.Footer = edgeAt(Edges, count - 1) - edgeAt(Edges, count - FooterCount - 1);
        if (r.Footer >= Page) throw Exception(FooterMessage);
        if (r.Footer + r.Title >= Page) throw Exception(BothMessage);
        r.BodyCount = count - FooterCount;
    }
    return r;
}

// ---- Edges ----

struct Edge {
    int Far = 0;
    bool Forced = false;
};

// ---- Walks ----

// One walk over the edges.  Page is the page size, which Adjust may change
// after every break (it is told how many breaks the list holds).  With
// Forced, a set flag breaks before its entry and a row that crosses the page
// end is sliced at once (the row walk); without it the crossing column is
// examined again against the new page end (the column walk).
template <class AdjustFn>
std::vector<int> walk(const std::vector<Edge>& Edges, int Page, int Slack, bool Rows, AdjustFn Adjust) {
    std::vector<int> breaks{0};
    if (Edges.empty() || Page <= 0) return breaks;
    int page = Page;
    auto push = [&](int At) {
        breaks.push_back(At);
        page = std::max(1, Adjust(page, static_cast<int>(breaks.size())));
    };
    int limit = page;
    const size_t n = Edges.size();
    size_t breakEntry = 0;  // the entry at which the last break was taken
    size_t i = 0;
    while (i < n) {
        const int edge = Edges[i].Far;
        const bool last = i + 1 == n;
        if (Rows && Edges[i].Forced && i != breakEntry) {
            const int at = Edges[i - 1].Far;
            breakEntry = i;
            if (at > breaks.back()) {
                push(at);
                limit = breaks.back() + page;
            }
        }
        if (edge > limit) {
            const int previous = i > 0 ? Edges[i - 1].Far : 0;
            int at;
            if (i == 0)
                at = limit;
            else if (limit - previous > Slack)
                at = breaks.back() + page;
            else
                at = previous;
            // A page of no height would never end the walk: cut instead.
            if (at <= breaks.back()) at = breaks.back() + page;
            push(at);
            breakEntry = i;
            limit = breaks.back() + page;
            if (Rows) {
                while (edge - breaks.back() >= page) {
                    push(limit);
                    limit = breaks.back() + page;
                }
                if (last && edge - breaks.back() > 0) push(limit);
                if (last) break;
                ++i;
                continue;
            }
            if (last) {
                // The tail: whole pages, then one more for what is left.
                while (edge - breaks.back() >= page) push(breaks.back() + page);
                if (edge - breaks.back() > 0) push(breaks.back() + page);
                break;
            }
            continue;  // the same column against the new page end
        }
        if (edge == limit) {
            push(limit);
            breakEntry = i + 1;
            limit = breaks.back() + page;
            ++i;
            continue;
        }
        if (last && edge - breaks.back() > 0) push(breaks.back() + page);
        ++i;
    }
    return breaks;
}

}  // namespace

TPaginationResult TKivPaginator::Paginate(const TPaginationInput& In) {
    TPaginationResult result;
    if (In.AreaWidth < 1 || In.AreaHeight < 1) throw Exception(LoadResString(SPrintableAreaSmall));
    const int totalWidth = edgeAt(In.ColumnRights, static_cast<int>(In.ColumnRights.size()) - 1);
    const int totalHeight = edgeAt(In.RowBottoms, static_cast<int>(In.RowBottoms.size()) - 1);
    int width = std::min(In.AreaWidth, totalWidth);
    int height = std::min(In.AreaHeight, totalHeight);

    const Repeats rows = measureRepeats(In.RowBottoms, In.TitleRows, In.FooterRows, height, TitleRowsTooHigh,
                                        FooterRowsTooHigh, TitleFooterRowsTooHigh);
    height -= rows.Footer;
    const Repeats cols = measureRepeats(In.ColumnRights, In.TitleColumns, In.FooterColumns, width,
                                        TitleColumnsTooLong, FooterColumnsTooLong, TitleFooterColumnsTooLong);
    width -= cols.Footer;
    result.TitleHeight = rows.Title;
    result.FooterHeight = rows.Footer;
    result.TitleWidth = cols.Title;
    result.FooterWidth = cols.Footer;

    auto stopped = [&] {
        if (In.Terminated && In.Terminated()) {
            result.Terminated = true;
            return true;
        }
        return false;
    };

    // ---- Edges ----
    std::vector<Edge> colEdges;
    colEdges.reserve(static_cast<size_t>(cols.BodyCount));
    int previous = 0;
    for (int c = 0; c < cols.BodyCount; ++c) {
        if (stopped()) return result;
        const int right = In.ColumnRights[static_cast<size_t>(c)];
        if (right == previous) continue;
        colEdges.push_back({right, false});
        previous = right;
    }
    std::vector<Edge> rowEdges;
    rowEdges.reserve(static_cast<size_t>(rows.BodyCount));
    previous = 0;
    for (int r = 0; r < rows.BodyCount; ++r) {
        if (stopped()) return result;
        const bool forced =
            r > 0 && static_cast<size_t>(r) < In.RowBreaks.size() && In.RowBreaks[static_cast<size_t>(r)];
        const int bottom = In.RowBottoms[static_cast<size_t>(r)];
        if (bottom == previous) {
            // A row of no height breaks before the visible row above it.
            if (forced && !rowEdges.empty()) rowEdges.back().Forced = true;
            continue;
        }
        rowEdges.push_back({bottom, forced});
        previous = bottom;
    }

    // ---- Walks ----
    const int titleWidth = cols.Title;
    result.ColumnBreaks = walk(colEdges, width, In.HorzSpaceToBreak, false, [&](int Page, int Count) {
        return In.TitleColumns > 0 && Count == 2 ? Page - titleWidth : Page;
    });
    result.HorzPageCount = static_cast<int>(result.ColumnBreaks.size()) - 1;
    const int printableWidth = totalWidth - cols.Footer;

    const int pageColumns = std::max(1, In.PageColumns);
    result.RowBreaks = walk(rowEdges, height, In.VertSpaceToBreak, true, [&](int Page, int Count) {
        if (In.TitleRows > 0 && Count == 2) Page -= rows.Title;
        if (Count == pageColumns + 1) Page += In.TitleBand;
        return Page;
    });
    result.VertPageCount = static_cast<int>(result.RowBreaks.size()) - 1;
    const int printableHeight = totalHeight - rows.Footer;

    // ---- Pages ----
    result.Pages.reserve(static_cast<size_t>(result.HorzPageCount) *
                         static_cast<size_t>(result.VertPageCount));
    for (int r = 0; r < result.VertPageCount; ++r)
        for (int c = 0; c < result.HorzPageCount; ++c)
            result.Pages.push_back(
                TRect{result.ColumnBreaks[static_cast<size_t>(c)], result.RowBreaks[static_cast<size_t>(r)],
                      std::min(result.ColumnBreaks[static_cast<size_t>(c) + 1], printableWidth),
                      std::min(result.RowBreaks[static_cast<size_t>(r) + 1], printableHeight)});
    return result;
}

}  // namespace kiv
