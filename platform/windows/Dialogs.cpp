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
    TMessageBoxHandler Handler;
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
    // The window holding the mouse lets go on the system's initiative: its
    // handler's error waits for the loop rather than stopping the box.
    if (HWND capture = GetCapture())
        RunHoldingErrors([capture] { SendMessage(capture, WM_CANCELMODE, 0, 0); });
    auto& s = boxes();
    if (!s.Answers.empty()) {
        const int answer = s.Answers.front();
        s.Answers.pop_front();
        s.Records.push_back(MessageBoxService::TRecord{owner, text, caption, flags, answer});
        return answer;
    }
    if (!s.Handler) {
        const int answer = MessageBoxService::DefaultAnswer(flags);
        s.Records.push_back(MessageBoxService::TRecord{owner, text, caption, flags, answer});
        return answer;
    }
    // The box is recorded as it opens: boxes shown while it waits come after it.
    const size_t index = s.Records.size();
    s.Records.push_back(MessageBoxService::TRecord{owner, text, caption, flags, 0});
    const TMessageBoxHandler handler = s.Handler;  // a handler may replace itself
    const int answer = handler(owner, text, caption, flags);
    // A Reset while the box showed leaves no record to complete.
    if (index < s.Records.size()) s.Records[index].Answer = answer;
    return answer;
}

namespace MessageBoxService {

void QueueAnswer(int answer) { boxes().Answers.push_back(answer); }

const std::vector<TRecord>& Records() { return boxes().Records; }

void SetHandler(TMessageBoxHandler handler) { boxes().Handler = std::move(handler); }

bool HasHandler() { return static_cast<bool>(boxes().Handler); }

std::vector<int> Buttons(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int DefaultAnswer(UINT flags) {
    const std::vector<int> buttons = Buttons(flags);
    const size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

void Reset() {
    boxes().Answers.clear();
    boxes().Records.clear();
    boxes().Handler = nullptr;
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
