// A small application on the Kivlib package: a form holding a grid with a
// few cells filled in.  `kivstandalone FILE.png` paints the form without a
// display and writes it to FILE.png; `kivstandalone --window` shows it in a
// window on the X display.
#include <cstdio>
#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Paint.h"
#include "platform/x11/X11Presenter.h"

using namespace kiv;

namespace {

void FillGrid(TKivGrid& grid) {
    grid.BeginUpdate();
    grid.SetRows(5);
    grid.SetCols(3);
    // Sizes take effect only once the grid has its window handle, which
    // HandleNeeded (called by the caller) has given it.
    grid.SetColWidth(0, 160);
    grid.SetColWidth(1, 80);
    grid.SetColWidth(2, 100);
    for (int r = 0; r < grid.GetRows(); ++r) grid.SetRowHeight(r, 24);
    // Column setters write into the cells that exist, so the column comes
    // first and the single cells after it.
    grid.GetColumns(1)->SetAlignment(taRightJustify);
    grid.GetColumns(2)->SetAlignment(taRightJustify);

    const WideString headers[] = {u"Item 品名", u"Qty 数量", u"Price 单价"};
    for (int c = 0; c < 3; ++c) {
        TCellInfo* cell = grid.Cells(0, c);
        cell->SetText(headers[c]);
        cell->SetAlignment(taCenter);
        cell->SetBackColor(clBtnFace);
        cell->GetFont()->SetStyle(TFontStyles(fsBold));
    }
    const struct {
        const char16_t* item;
        const char16_t* quantity;
        const char16_t* price;
    } rows[] = {
        {u"Paper 纸张", u"12", u"3.50"}, {u"Pens 钢笔", u"4", u"12.00"}, {u"Ink 墨水", u"2", u"25.80"}};
    int r = 1;
    for (const auto& row : rows) {
        grid.Cells(r, 0)->SetText(row.item);
        grid.Cells(r, 1)->SetText(row.quantity);
        grid.Cells(r, 2)->SetText(row.price);
        ++r;
    }
    grid.EndUpdate();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string arg = argc > 1 ? argv[1] : "";
    const bool inWindow = arg == "--window";
    if (arg.empty()) {
        std::fprintf(stderr, "usage: kivstandalone FILE.png | --window\n");
        return 2;
    }
    if (inWindow && !x11::InstallPresenterIfDisplay()) {
        std::fprintf(stderr, "kivstandalone: --window needs an X display\n");
        return 1;
    }
    const std::string& fonts = EnsureFontsLoaded();
    std::printf("kivstandalone: fonts from %s\n", fonts.empty() ? "the system configuration" : fonts.c_str());

    auto form = std::make_unique<TForm>(nullptr);
    form->SetCaption(u"Kivlib standalone");
    form->SetClientWidth(440);
    form->SetClientHeight(200);
    auto* grid = new TKivGrid(form.get());  // the form owns it
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    FillGrid(*grid);

    if (inWindow) {
        Application->SetMainForm(form.get());
        Application->Run();
        return 0;
    }
    form->Show();
    Application->ProcessMessages();
    if (!SaveWindowToPng(form->GetHandle(), arg)) {
        std::fprintf(stderr, "kivstandalone: cannot write %s\n", arg.c_str());
        return 1;
    }
    std::printf("kivstandalone: wrote %s\n", arg.c_str());
    return 0;
}
