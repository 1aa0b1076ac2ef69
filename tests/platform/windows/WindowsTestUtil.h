// Shared pieces of the window-system tests: a fixture that starts each test
// with a fresh window system and a manual clock, and a window class whose
// procedure records the messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kiv::test {

struct Logged {
    HWND Window;
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
};

// Messages seen by windows of the "Recorder" class, in order.
inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

// Optional per-window reactions, run before the default procedure.
inline std::map<HWND, std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>>& Reactions() {
    static std::map<HWND, std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)>> r;
    return r;
}

inline LRESULT RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Logged{hwnd, msg, wParam, lParam});
    auto it = Reactions().find(hwnd);
    if (it != Reactions().end()) {
        LRESULT result = 0;
        auto reaction = it->second;
        if (reaction(msg, wParam, lParam, result)) return result;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Only the messages of the given numbers, in order.
inline std::vector<Logged> Filtered(std::initializer_list<UINT> msgs) {
    std::vector<Logged> out;
    for (const Logged& l : Log()) {
        for (UINT m : msgs) {
            if (l.Msg == m) out.push_back(l);
        }
    }
    return out;
}

// Collects, while it lives, the errors a message loop reports
// (Application->HandleException) as their texts, instead of message boxes.
class ReportedErrors {
public:
    ReportedErrors() : FPrevious(Application->OnException) {
        Application->OnException = [this](TObject*, const std::exception& E) { FTexts.push_back(E.what()); };
    }
    ~ReportedErrors() { Application->OnException = FPrevious; }
    ReportedErrors(const ReportedErrors&) = delete;
    ReportedErrors& operator=(const ReportedErrors&) = delete;
    const std::vector<std::string>& Texts() const { return FTexts; }

private:
    TExceptionEvent FPrevious;
    std::vector<std::string> FTexts;
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::SetManual(1000);
        WindowSystem::Reset();
        Application->ResetForTests();
        MessageBoxService::Reset();
        Log().clear();
        Reactions().clear();
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = u"Recorder";
        RegisterClass(wc);
    }
    void TearDown() override {
        Reactions().clear();
        WindowSystem::Reset();
        Clock::SetReal();
    }

    HWND TopLevel(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0) {
        return CreateWindowEx(exStyle, u"Recorder", u"", style, x, y, w, h, nullptr, nullptr, nullptr,
                              nullptr);
    }
    HWND Child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
               DWORD exStyle = 0) {
        return CreateWindowEx(exStyle, u"Recorder", u"", style, x, y, w, h, parent, nullptr, nullptr,
                              nullptr);
    }
    void Pump() { Application->ProcessMessages(); }
};

}  // namespace kiv::test
