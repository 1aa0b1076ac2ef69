// The scripted message-box and common-dialog services.
#include "platform/windows/Dialogs.h"

#include <deque>
#include <map>

#include "platform/windows/Input.h"

namespace kiv {

namespace {

struct BoxState {
    std::deque<int> Answers;
    std::vector<MessageBoxService::TRecord> Records;
};

BoxState& boxes() {
    static BoxState s;
    return s;
}

struct DialogState {
    std::map<TCommonDialogKind, TDialogHandler> Handlers;
    std::vector<TCommonDialogKind> Requests;
};

DialogState& dialogs() {
    static DialogState s;
    return s;
}

}  // namespace

int MessageBox(HWND owner, const WideString& text, const WideString& caption, UINT flags) {
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
    auto& s = boxes();
    int answer;
    if (!s.Answers.empty()) {
        answer = s.Answers.front();
        s.Answers.pop_front();
    } else {
        answer = MessageBoxService::DefaultAnswer(flags);
    }
    s.Records.push_back(MessageBoxService::TRecord{owner, text, caption, flags, answer});
    return answer;
}

namespace MessageBoxService {

void QueueAnswer(int answer) { boxes().Answers.push_back(answer); }

const std::vector<TRecord>& Records() { return boxes().Records; }

int DefaultAnswer(UINT flags) {
    static const std::map<UINT, std::vector<int>> buttons = {
        {MB_OK, {IDOK}},
        {MB_OKCANCEL, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    auto it = buttons.find(flags & MB_TYPEMASK);
    if (it == buttons.end()) return IDOK;
    const size_t index = (flags & MB_DEFMASK) >> 8;
    return index < it->second.size() ? it->second[index] : it->second.front();
}

void Reset() {
    boxes().Answers.clear();
    boxes().Records.clear();
}

}  // namespace MessageBoxService

namespace DialogService {

void SetHandler(TCommonDialogKind kind, TDialogHandler handler) {
    if (handler) {
        dialogs().Handlers[kind] = std::move(handler);
    } else {
        dialogs().Handlers.erase(kind);
    }
}

bool HasHandler(TCommonDialogKind kind) { return dialogs().Handlers.count(kind) != 0; }

bool Execute(TDialogRequest& request) {
    auto& s = dialogs();
    s.Requests.push_back(request.Kind);
    auto it = s.Handlers.find(request.Kind);
    if (it == s.Handlers.end()) return false;
    TDialogHandler handler = it->second;  // a handler may replace itself
    return handler(request);
}

const std::vector<TCommonDialogKind>& Requests() { return dialogs().Requests; }

void Reset() {
    dialogs().Handlers.clear();
    dialogs().Requests.clear();
}

}  // namespace DialogService

}  // namespace kiv

namespace kiv {

// ---- Request records ----

WideString FilterToRecord(const WideString& Filter) {
    if (Filter.empty()) return WideString();
    WideString result = Filter;
    for (char16_t& c : result)
        if (c == u'|') c = 0;
    result.push_back(0);
    result.push_back(0);
    return result;
}

std::vector<std::pair<WideString, WideString>> FilterPairs(const WideString& RecordFilter) {
    std::vector<std::pair<WideString, WideString>> pairs;
    // Splits at each NUL; a record without its closing NULs ends at the text's end.
    std::vector<WideString> parts;
    size_t start = 0;
    while (start < RecordFilter.size()) {
        const size_t end = RecordFilter.find(char16_t(0), start);
        const size_t stop = end == WideString::npos ? RecordFilter.size() : end;
        if (stop == start) break;  // the empty text before the double NUL
        parts.push_back(RecordFilter.substr(start, stop - start));
        start = stop + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

// Asked each time: a reset window system forgets its registered messages.
UINT FindReplaceMessage() { return RegisterWindowMessage(u"commdlg_FindReplace"); }

UINT HelpMessage() { return RegisterWindowMessage(u"commdlg_help"); }

}  // namespace kiv
