// Shared pieces of the standard-control tests: a fixture with a fresh
// window system, a manual clock and a shown, active dialog form, and a
// pixel helper that names colours by the system colour table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/Menus.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {

class DialogFormTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 320, 240);
        form->SetColor(clBtnFace);
        form->Show();
        Pump();
    }
    void TearDown() override {
        form.reset();
        WindowsTest::TearDown();
    }
    // A control of the form, placed and parented.
    template <class T>
    T* Add(int x, int y, int w, int h, TWinControl* parent = nullptr) {
        auto* c = new T(form.get());
        c->SetParent(parent ? parent : form.get());
        c->SetBounds(x, y, w, h);
        return c;
    }
    // A rendered pixel of the form, in form client coordinates.
    std::uint32_t Pixel(int x, int y) {
        Pump();
        return RenderedPixel(form->GetHandle(), x, y);
    }
    static std::uint32_t Rgb(TColor c) { return ColorToPixel(c); }
    std::unique_ptr<TForm> form;
};

// Runs a common-dialog form: its hook records the messages it sees in
// Hooked, and Script acts as the user once the form runs its loop (posted
// when the hook sees WM_INITDIALOG).  Answers what Execute answers.
template <class Form, class Data>
bool RunDialogScript(Form& form, Data& data, std::vector<UINT>& Hooked,
                     const std::function<void(Form&)>& Script) {
    constexpr UINT kScriptNow = WM_USER + 7;
    data.Hook = [&](HWND Wnd, UINT Msg, WPARAM, LPARAM) -> UINT_PTR {
        Hooked.push_back(Msg);
        if (Msg == WM_INITDIALOG) {
            EXPECT_EQ(Wnd, form.GetHandle());
            PostMessage(Wnd, kScriptNow, 0, 0);
        }
        return 0;
    };
    form.WindowProc = [&](TMessage& m) {
        if (m.Msg == kScriptNow) {
            Script(form);
            return;
        }
        form.WndProc(m);
    };
    const bool ok = form.Execute();
    form.WindowProc = [&](TMessage& m) { form.WndProc(m); };
    return ok;
}

// A menu item owned by Owner, added to Parent, that records its clicks.
inline TMenuItem* AddRecordingItem(TMenu* Owner, TMenuItem* Parent, const char16_t* Caption,
                                   std::vector<TMenuItem*>& Clicked) {
    auto* item = new TMenuItem(Owner);
    item->SetCaption(Caption);
    item->OnClick = [&Clicked](TObject* Sender) { Clicked.push_back(static_cast<TMenuItem*>(Sender)); };
    Parent->Add(item);
    return item;
}

}  // namespace kiv::test
