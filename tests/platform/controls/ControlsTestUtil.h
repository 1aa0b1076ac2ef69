// Shared pieces of the standard-control tests: a fixture with a fresh
// window system, a manual clock and a shown, active dialog form, and a
// pixel helper that names colours by the system colour table.
#pragma once

#include <memory>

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

}  // namespace kiv::test
