// The registered message filters, run in the order they were added.
#include "platform/windows/MessageFilters.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kiv {

namespace {

struct FilterList {
    std::vector<std::pair<int, TMessageFilter>> Filters;
    int NextId = 1;
};

FilterList& Filters() {
    static FilterList list;
    return list;
}

}  // namespace

int AddMessageFilter(TMessageFilter Filter) {
    FilterList& list = Filters();
    const int id = list.NextId++;
    list.Filters.emplace_back(id, std::move(Filter));
    return id;
}

void RemoveMessageFilter(int Id) {
    auto& filters = Filters().Filters;
    std::erase_if(filters, [Id](const auto& f) { return f.first == Id; });
}

void RunMessageFilters(const MSG& Msg) {
    auto& filters = Filters().Filters;
    if (filters.empty()) return;
    // A copy: a filter may change the list while it runs; one removed
    // meanwhile is skipped.
    const auto snapshot = filters;
    for (const auto& entry : snapshot) {
        const auto id = entry.first;
        const bool live =
            std::any_of(filters.begin(), filters.end(), [id](const auto& f) { return f.first == id; });
        // Filters run while the loop takes the message, before anyone
        // handles it: an error is held for the loop, and the others still run.
        if (live && entry.second) RunHoldingErrors([&] { entry.second(Msg); });
    }
}

}  // namespace kiv
