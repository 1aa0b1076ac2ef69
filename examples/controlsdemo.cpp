// A small print dialog assembled from the platform's dialog controls (tool
// buttons, a page control, group boxes with radio buttons and a check box,
// labels, a paint box, an edit with an up-down, a combo box, a progress bar,
// the default and cancel buttons),
// driven by input as a user would, checked for overlapping controls and
// written out as a picture.
// Usage: controlsdemo [output folder]   (writes controls.png there)
#include <cstdio>
#include <string>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/LayoutCheck.h"
#include "platform/controls/PageControl.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/Shapes.h"
#include "platform/controls/UpDown.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"

using namespace kiv;

namespace {

template <class T>
T* place(TForm& Form, TWinControl* Parent, int X, int Y, int W, int H, const WideString& Caption = u"") {
    auto* c = new T(&Form);
    c->SetParent(Parent);
    c->SetBounds(X, Y, W, H);
    if (!Caption.empty()) c->SetCaption(Caption);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = std::string(argc > 1 ? argv[1] : ".") + "/controls.png";

    TForm form(nullptr);
    form.SetBorderStyle(bsDialog);
    form.SetCaption(u"打印");
    form.GetFont()->SetName(u"宋体");
    form.GetFont()->SetSize(9);
    form.SetBounds(100, 100, 0, 0);
    form.SetClientWidth(420);
    form.SetClientHeight(300);

    // A flat tool bar along the top.
    auto* tools = place<TPanel>(form, &form, 0, 0, 0, 28);
    tools->SetAlign(alTop);
    tools->SetBevelOuter(bvNone);
    int x = 4;
    for (const char16_t* caption : {u"缩放", u"打印", u"GO"}) {
        auto* b = place<TSpeedButton>(form, tools, x, 3, 48, 22, caption);
        b->SetFlat(true);
        x += 50;
    }

    auto* pages = place<TPageControl>(form, &form, 8, 34, 404, 220);
    auto* sheet = new TTabSheet(&form);
    sheet->SetPageControl(pages);
    sheet->SetCaption(u"常规");
    auto* other = new TTabSheet(&form);
    other->SetPageControl(pages);
    other->SetCaption(u"选项");

    auto* range = place<TGroupBox>(form, sheet, 6, 4, 190, 110, u"页范围");
    place<TRadioButton>(form, range, 12, 22, 160, 17, u"全部(&A)")->SetChecked(true);
    place<TRadioButton>(form, range, 12, 44, 160, 17, u"当前页(&E)");
    place<TRadioButton>(form, range, 12, 66, 160, 17, u"范围(&G)：");

    auto* copies = place<TGroupBox>(form, sheet, 204, 4, 186, 110, u"打印份数");
    auto* collate = place<TCheckBox>(form, copies, 12, 22, 80, 17, u"整理(&O)");
    auto* picture = place<TPaintBox>(form, copies, 100, 20, 74, 53);
    picture->OnPaint = [&](TObject*) {
        // Two stacks of pages, numbered in collated order when collating.
        TCanvas* c = picture->GetCanvas();
        for (int i = 0; i < 3; ++i) {
            c->GetBrush()->SetColor(clWindow);
            c->GetPen()->SetColor(clWindowText);
            c->Rectangle(i * 8, i * 6, i * 8 + 30, i * 6 + 36);
            c->Rectangle(40 + i * 8, i * 6, 40 + i * 8 + 30, i * 6 + 36);
        }
        c->GetBrush()->SetStyle(bsClear);
        c->TextOut(22, 40, collate->GetChecked() ? u"1 2 3" : u"1 1 2");
    };
    collate->OnClick = [&](TObject*) { picture->Invalidate(); };
    auto* countLabel = place<TLabel>(form, copies, 12, 82, 60, 13, u"份数(&C):");
    auto* count = place<TEdit>(form, copies, 76, 78, 60, 21);
    countLabel->SetFocusControl(count);
    auto* countUpDown = new TUpDown(&form);
    countUpDown->SetMin(1);
    countUpDown->SetMax(999);
    countUpDown->SetAssociate(count);
    auto* note = place<TLabel>(form, sheet, 8, 124, 380, 30, u"输入页号或页范围, 逗号分隔.例如:1,3,5-12");
    note->SetAutoSize(false);
    note->SetWordWrap(true);
    auto* bevel = place<TBevel>(form, sheet, 6, 160, 384, 2);
    bevel->SetShape(bsTopLine);
    auto* progress = place<TProgressBar>(form, sheet, 8, 168, 382, 16);
    progress->SetPosition(60);

    auto* whichLabel = place<TLabel>(form, &form, 8, 271, 56, 13, u"打印(&R):");
    auto* which = place<TComboBox>(form, &form, 64, 267, 150, 0);
    which->SetStyle(csDropDownList);
    which->GetItems()->SetCommaText(u"范围中所有页面,奇数页,偶数页");
    which->SetItemIndex(0);
    whichLabel->SetFocusControl(which);

    auto* ok = place<TButton>(form, &form, 252, 266, 75, 25, u"确定");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = place<TButton>(form, &form, 337, 266, 75, 25, u"取消");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);

    form.Show();
    Application->ProcessMessages();

    // What a user does: Alt+O ticks the collate box, a click on the
    // up-down asks for two copies, Alt+R and Down choose odd pages, a click
    // chooses the page range, Tab moves on to the next control.
    TestInput::KeyPress('O', ssAlt);
    TestInput::Click(countUpDown->GetHandle(), TPoint{4, 3});
    TestInput::KeyPress('R', ssAlt);
    TestInput::KeyPress(VK_DOWN);
    TestInput::Click(range->GetHandle(), TPoint{20, 72});
    TestInput::KeyPress(VK_TAB);

    const std::string problems = CheckLayout(&form, "");
    if (!problems.empty()) std::fprintf(stderr, "controlsdemo: layout problems:\n%s", problems.c_str());
    if (!TestInput::SaveWindowPng(form.GetHandle(), file)) {
        std::fprintf(stderr, "controlsdemo: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("controlsdemo: wrote %s\n", file.c_str());
    return problems.empty() ? 0 : 1;
}
