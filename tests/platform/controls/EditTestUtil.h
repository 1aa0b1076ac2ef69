// A form with a white face for the edit-control tests, on a fresh window
// system and a manual clock (the windows tests' fixture).
#pragma once

#include "../windows/WindowsTestUtil.h"
#include "platform/controls/Edit.h"
#include "platform/core/Clipboard.h"
#include "platform/windows/TestInput.h"

namespace kiv::test {

class EditTestBase : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Clipboard().Clear();
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(0, 0, 400, 300);
        form->SetColor(clWhite);
        form->Show();
    }
    void TearDown() override {
        form.reset();
        WindowsTest::TearDown();
    }
    // A control of type T on the form, focused, with the given text.
    template <class T>
    T* Make(int x, int y, int w, int h, const WideString& text = u"") {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetBounds(x, y, w, h);
        c->SetText(text);
        c->SetFocus();
        Pump();
        return c;
    }
    static int Sel(TWinControl* c, int& end) {
        DWORD a = 0, b = 0;
        SendMessage(c->GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), PtrToLParam(&b));
        end = static_cast<int>(b);
        return static_cast<int>(a);
    }
    std::unique_ptr<TForm> form;
};

}  // namespace kiv::test
