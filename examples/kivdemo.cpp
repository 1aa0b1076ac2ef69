// The package's demonstration program.  It builds an invoice on a grid
// (TKivGrid) on a form - a merged title, buyer and number lines, item rows
// with Chinese and Latin text, a wrapped description, a currency column
// with its digit lines, the total in money words and a wrapped remark - and
// writes the painted window as invoice.png into the folder named on the
// command line (default: the current folder).  Beside it go sheet.png, a
// small spreadsheet with its title bands, and canvas.png, a sampler of the
// canvas (pen styles, frames, fills, clipped, wrapped,
// Chinese and rotated text, the standard parts), and chart.png, a chart
// with a bar series, a line series, a title and a legend, and grouped.png,
// sales lines grouped by region with Sum footers and one node opened, and
// objects.png, a chart and an OLE object (its placeholder) on cells, and
// orders.png, a grid bound to a small SQLite database of orders, and
// shared-controls.png, the shared controls: a colour button with its palette
// open, the flat edit and combo boxes, a balloon hint and the invoice with
// skinned scroll bars, inspector.png, the designer's inspector window
// with rows of every kind, a compound row opened and a colour list down,
// beside a small form with a menu bar (a menu dropped, with an image, check
// marks, radio items, shortcuts, a sub-menu arrow and a disabled item) above
// a tool bar, and format-dialog.png, the cell format dialog opened on the
// invoice's title on its border page.  The
// invoice is also printed through the print component to invoice.pdf, with
// a page footer numbering its pages, shown in the print preview (its first
// page written as preview.png), and goes out as the workbook
// invoice.xlsx.  The grid designer opened on the invoice, with its inspector
// window over it, is written as the screen shows them: designer.png; with
// --design and a display the designer opens in a window.  With --window and a
// display the invoice form opens in a window instead, where the grid is
// worked as a person would: a click focuses a cell, the arrow keys move on,
// typing edits the cell in place, Enter commits and Esc restores.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "content/InnerControl.h"
#include "content/KivChart.h"
#include "content/OleStorage.h"
#include "controls/ColorForm.h"
#include "controls/DropDownButton.h"
#include "controls/EntityStyleForm.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/InspectorDropDown.h"
#include "controls/KivControlResources.h"
#include "controls/KivFlatControls.h"
#include "controls/KivHint.h"
#include "controls/WScroll.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Utils.h"
#include "platform/controls/Edit.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Classes.h"
#include "platform/core/Currency.h"
#include "platform/core/Files.h"
#include "platform/core/Registry.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/data/SQLiteDataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"
#include "platform/print/Printers.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "platform/x11/X11Presenter.h"
#include "printing/KivPreview.h"
#include "printing/KivPrint.h"

using namespace kiv;

namespace {

void Caption(TCanvas& c, int x, int y, const WideString& text) {
    c.GetFont()->SetName(u"Arial");
    c.GetFont()->SetHeight(-11);
    c.GetFont()->SetStyle(0);
    c.GetFont()->SetColor(clGray);
    c.GetBrush()->SetStyle(bsClear);
    c.TextOut(x, y, text);
}

// The grid's way of drawing a frame side: a square-capped geometric pen,
// ends pulled in by half the width so the side covers exactly its pixels.
void FrameLine(TCanvas& c, TPoint a, TPoint b, int width, TColor color) {
    const int pullStart = width > 1 ? width / 2 : 0;
    const int pullEnd = width > 1 ? (width % 2 ? width / 2 : width / 2 - 1) : 0;
    if (a.Y == b.Y) {
        a.X += pullStart;
        b.X -= pullEnd;
    } else {
        a.Y += pullStart;
        b.Y -= pullEnd;
    }
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, width, TLogBrush{BS_SOLID, color, 0});
    HGDIOBJ old = SelectObject(&c, pen);
    MoveToEx(&c, a.X, a.Y, nullptr);
    LineTo(&c, b.X, b.Y);
    SelectObject(&c, old);
    DeleteObject(pen);
}

void DrawLines(TCanvas& c) {
    Caption(c, 10, 8, u"Lines: solid, dash, dot, dash-dot, widths 2 and 3");
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    int y = 30;
    for (TPenStyle style : styles) {
        c.GetPen()->SetStyle(style);
        c.GetPen()->SetWidth(1);
        c.GetPen()->SetColor(clNavy);
        c.GetBrush()->SetStyle(bsClear);
        c.MoveTo(10, y);
        c.LineTo(200, y);
        y += 8;
    }
    c.GetPen()->SetStyle(psSolid);
    for (int w = 2; w <= 3; ++w) {
        c.GetPen()->SetWidth(w);
        c.MoveTo(10, y + 2);
        c.LineTo(200, y + 2);
        y += 8;
    }
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetColor(clMaroon);
    for (int i = 0; i < 8; ++i) {
        c.MoveTo(215, 30);
        c.LineTo(215 + i * 12, 90);
    }
}

void DrawFrames(TCanvas& c) {
    Caption(c, 330, 8, u"Cell frames of widths 1, 2 and 3");
    const int left = 330, top = 30, cw = 90, ch = 24;
    // A 3 x 3 block of cells with grid lines, then frames on the middle row.
    for (int i = 0; i <= 3; ++i) {
        FrameLine(c, {left, top + i * ch}, {left + 3 * cw, top + i * ch}, 1, clSilver);
        FrameLine(c, {left + i * cw, top}, {left + i * cw, top + 3 * ch}, 1, clSilver);
    }
    for (int w = 1; w <= 3; ++w) {
        const int x0 = left + (w - 1) * cw, y0 = top + ch, x1 = x0 + cw, y1 = y0 + ch;
        FrameLine(c, {x0, y0}, {x0, y1}, w, clBlack);
        FrameLine(c, {x0, y0}, {x1, y0}, w, clBlack);
        FrameLine(c, {x1, y0}, {x1, y1}, w, clBlack);
        FrameLine(c, {x0, y1}, {x1, y1}, w, clBlack);
    }
}

void DrawFills(TCanvas& c) {
    Caption(c, 10, 108, u"Fills, hatches and shapes");
    const TColor colors[] = {clRed, clLime, clBlue, clYellow, clBtnFace, clInfoBk};
    for (int i = 0; i < 6; ++i) {
        c.GetBrush()->SetColor(colors[i]);
        c.FillRect(Bounds(10 + i * 30, 128, 26, 26));
    }
    const TBrushStyle hatches[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
    c.GetPen()->SetColor(clBlack);
    c.GetPen()->SetWidth(1);
    c.GetPen()->SetStyle(psSolid);
    for (int i = 0; i < 6; ++i) {
        c.GetBrush()->SetColor(clBlue);  // the hatch lines
        c.GetBrush()->SetStyle(hatches[i]);
        SetBkColor(&c, clWhite);
        c.Rectangle(Bounds(10 + i * 30, 160, 26, 26));
    }
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clAqua);
    c.Ellipse(200, 128, 250, 186);
    c.GetBrush()->SetColor(clFuchsia);
    const TPoint star[] = {{285, 128}, {298, 186}, {262, 150}, {310, 150}, {272, 186}};
    SetPolyFillMode(&c, WINDING);
    c.Polygon(star);
    c.GetBrush()->SetColor(clYellow);
    c.GetPen()->SetWidth(2);
    c.RoundRect(320, 128, 400, 186, 16, 16);
    c.GetPen()->SetWidth(1);
}

void DrawTexts(TCanvas& c) {
    Caption(c, 420, 108, u"Clipped text (TextRect)");
    c.GetFont()->SetName(u"Arial");
    c.GetFont()->SetHeight(-13);
    c.GetFont()->SetColor(clBlack);
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clInfoBk);
    const TRect clip = Bounds(420, 128, 120, 22);
    c.TextRect(clip, clip.Left + 2, clip.Top + 3, u"This sentence is cut at the cell edge");
    c.GetBrush()->SetStyle(bsClear);
    c.GetPen()->SetColor(clGray);
    c.Rectangle(clip.Left - 1, clip.Top - 1, clip.Right + 1, clip.Bottom + 1);

    // Clip region: text and a fill seen through two windows.
    HRGN a = CreateRectRgn(420, 160, 480, 190);
    HRGN b = CreateRectRgn(490, 160, 560, 190);
    CombineRgn(a, a, b, RGN_OR);
    SelectClipRgn(&c, a);
    c.GetBrush()->SetStyle(bsSolid);
    c.GetBrush()->SetColor(clSilver);
    c.FillRect(Rect(400, 150, 600, 200));
    c.GetBrush()->SetStyle(bsClear);
    c.GetFont()->SetHeight(-20);
    c.GetFont()->SetStyle(fsBold);
    c.TextOut(410, 164, u"REGION CLIP");
    SelectClipRgn(&c, nullptr);
    DeleteObject(a);
    DeleteObject(b);
    c.GetFont()->SetStyle(0);

    Caption(c, 10, 200, u"Chinese text, DrawText wrapping, rotated text");
    c.GetFont()->SetName(u"宋体");
    c.GetFont()->SetHeight(-16);
    c.GetFont()->SetColor(clNavy);
    c.TextOut(10, 222, u"发票 Invoice 金额");
    c.GetFont()->SetHeight(-12);
    c.GetFont()->SetColor(clBlack);
    TRect box = Bounds(10, 250, 150, 80);
    c.GetPen()->SetColor(clSilver);
    c.Rectangle(box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1);
    DrawText(&c, u"增值税专用发票 The invoice amount is payable within thirty days. 金额合计", box,
             DT_WORDBREAK | DT_NOPREFIX);

    c.GetFont()->SetName(u"Arial");
    c.GetFont()->SetHeight(-14);
    const int angles[] = {900, 450, 0, -450};
    for (int i = 0; i < 4; ++i) {
        c.GetFont()->SetOrientation(angles[i]);
        c.TextOut(230 + i * 70, 320, u"Rotated");
    }
    c.GetFont()->SetOrientation(0);
}

void DrawParts(TCanvas& c) {
    Caption(c, 540, 200, u"Standard parts");
    const unsigned states[] = {DFCS_BUTTONCHECK,
                               DFCS_BUTTONCHECK | DFCS_CHECKED,
                               DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
                               DFCS_BUTTON3STATE | DFCS_CHECKED,
                               DFCS_BUTTONRADIO,
                               DFCS_BUTTONRADIO | DFCS_CHECKED};
    for (int i = 0; i < 6; ++i) {
        TRect r = Bounds(540 + (i % 3) * 20, 222 + (i / 3) * 20, 13, 13);
        DrawFrameControl(&c, r, DFC_BUTTON, states[i]);
    }
    TRect button = Bounds(540, 268, 80, 24);
    DrawFrameControl(&c, button, DFC_BUTTON, DFCS_BUTTONPUSH);
    TRect pushed = Bounds(540, 296, 80, 24);
    DrawFrameControl(&c, pushed, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    TRect sunken = Bounds(540, 326, 80, 24);
    DrawEdge(&c, sunken, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    c.DrawFocusRect(Bounds(542, 328, 76, 20));
}

// ---- The invoice ----

// The invoice's first page in the print preview, written as preview.png.
bool PreviewInvoice(TKivGrid& grid, const std::string& outDir) {
    TKivPrint print(nullptr);
    print.SetKivGrid(&grid);
    print.SetDocumentName(u"Invoice");
    print.GetPageFooter().SetMiddleText(u"Page [PAGE#] of [TOTALPAGES]");
    print.SetModalPreview(false);
    print.ShowReport();
    Application->ProcessMessages();
    TfrmKivPreview* preview = nullptr;
    for (int i = 0; i < print.GetComponentCount() && !preview; ++i)
        preview = dynamic_cast<TfrmKivPreview*>(print.GetComponents(i));
    const std::string file = outDir + "/preview.png";
    if (!preview || !SaveWindowToPng(preview->GetHandle(), file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// The invoice on paper: printed by the print component on the default PDF
// printer into invoice.pdf, "Page n of m" in the page footer.
bool PrintInvoice(TKivGrid& grid, const std::string& outDir) {
    const std::string file = outDir + "/invoice.pdf";
    const WideString fileName = Utf8ToUtf16(file);
    TKivPrint print(nullptr);
    print.SetKivGrid(&grid);
    print.SetShowProgress(false);
    print.SetDocumentName(u"Invoice");
    print.GetPageFooter().SetMiddleText(u"Page [PAGE#] of [TOTALPAGES]");
    Printer()->SetFileName(fileName);
    print.PrintReport();
    if (!FileExists(fileName)) {
        std::fprintf(stderr, "kivdemo: cannot print %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

struct InvoiceItem {
    const char16_t* Description;
    const char16_t* Model;
    int Quantity;
    const char16_t* UnitPrice;
    const char16_t* Amount;
};

constexpr InvoiceItem kItems[] = {
    {u"笔记本电脑 ThinkBook 14 laptop", u"i5/16G", 2, u"4599.00", u"9198.00"},
    {u"无线鼠标 Wireless mouse", u"M185", 5, u"89.90", u"449.50"},
    {u"人体工学办公椅（带头枕、可调扶手）Ergonomic office chair with headrest", u"BK-08", 1, u"1280.00",
     u"1280.00"},
    {u"A4 复印纸 Copy paper, 500 sheets", u"70g", 10, u"25.50", u"255.00"},
    {u"技术服务费 Installation service", u"—", 1, u"600.00", u"600.00"},
};
constexpr const char16_t* kTotal = u"11782.50";

enum InvoiceCol { colNo, colDescription, colModel, colQuantity, colPrice, colAmount, invoiceCols };
constexpr int kColWidths[invoiceCols] = {40, 230, 80, 56, 84, 156};
constexpr int rowTitle = 0, rowBuyer = 1, rowHeader = 2, rowFirstItem = 3;
constexpr int itemCount = static_cast<int>(sizeof(kItems) / sizeof(kItems[0]));
constexpr int rowTotal = rowFirstItem + itemCount, rowWords = rowTotal + 1, rowRemark = rowWords + 1;
constexpr int rowIssuer = rowRemark + 1, rowDelivery = rowIssuer + 1, invoiceRows = rowDelivery + 1;

// A cell with its text, alignment and (optionally) bold font.
TCellInfo* Put(TKivGrid& grid, int row, int col, const WideString& text, TAlignment align = taLeftJustify,
               bool bold = false) {
    TCellInfo* cell = grid.Cells(row, col);
    cell->SetText(text);
    cell->SetAlignment(align);
    cell->SetVerAlignment(vtaCenter);
    if (bold) cell->GetFont()->SetStyle(TFontStyles(fsBold));
    return cell;
}

// The seller's seal: a red ring with a star-like mark on white, white being
// the colour the cell paints transparent.
std::unique_ptr<TBitmap> SealPicture() {
    constexpr int size = 48;
    auto seal = std::make_unique<TBitmap>();
    seal->SetPixelFormat(pf24bit);
    seal->SetSize(size, size);
    TCanvas* c = seal->Canvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, size, size));
    c->GetPen()->SetColor(clRed);
    c->GetPen()->SetWidth(3);
    c->GetBrush()->SetStyle(bsClear);
    c->Ellipse(2, 2, size - 2, size - 2);
    c->GetPen()->SetWidth(1);
    c->Ellipse(8, 8, size - 8, size - 8);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clRed);
    const TPoint star[] = {{24, 14}, {27, 22}, {35, 22}, {29, 27}, {31, 35},
                           {24, 30}, {17, 35}, {19, 27}, {13, 22}, {21, 22}};
    c->Polygon(star);
    return seal;
}

// An amount written one digit per ruled digit cell, on screen and on paper.
void CurrencyLines(TCellInfo* cell) {
    cell->SetValueType(vtCurrency);
    cell->SetShowCurrencyLine(true);
    cell->SetPrintCurrencyLine(true);
}

void BuildInvoice(TKivGrid& grid) {
    grid.BeginUpdate();
    grid.SetCols(invoiceCols);
    grid.SetRows(invoiceRows);
    TKivGridOptions options = grid.GetOptions();
    options.Include(kgoShadow);
    // The delivery row's pick list and date cells show their buttons.
    options.Include(kgoAlwaysShowButton);
    grid.SetOptions(options);
    for (int c = 0; c < invoiceCols; ++c) grid.SetColWidth(c, kColWidths[c]);
    for (int r = 0; r < invoiceRows; ++r) grid.SetRowHeight(r, 26);
    grid.SetRowHeight(rowTitle, 46);
    grid.SetRowHeight(rowWords, 30);
    grid.SetRowHeight(rowRemark, 40);

    // Title across the sheet.
    TCellInfo* title = Put(grid, rowTitle, 0, u"增值税普通发票  VAT Invoice", taCenter);
    title->GetFont()->SetSize(16);
    title->GetFont()->SetStyle(TFontStyles(fsBold));
    title->GetFont()->SetColor(clMaroon);
    title->SetCols(invoiceCols);
    // Frames of several widths along the merged title: heavy above, double
    // weight below, thin at the sides.
    title->SetTopFrame(true);
    title->SetTopFrameWidth(3);
    title->SetTopFrameColor(clMaroon);
    title->SetBottomFrame(true);
    title->SetBottomFrameWidth(2);
    title->SetBottomFrameColor(clMaroon);
    title->SetLeftFrame(true);
    title->SetLeftFrameWidth(1);
    title->SetLeftFrameColor(clMaroon);
    title->SetRightFrame(true);
    title->SetRightFrameWidth(1);
    title->SetRightFrameColor(clMaroon);

    Put(grid, rowBuyer, 0, u"购买方 Buyer: 上海星河贸易有限公司  Xinghe Trading Co., Ltd.")->SetCols(4);
    Put(grid, rowBuyer, colPrice, u"No. 04417852  开票日期 2026-12-12", taRightJustify)->SetCols(2);

    const WideString headers[invoiceCols] = {u"序号",     u"货物名称 Description", u"型号 Model",
                                             u"数量 Qty", u"单价 Price",           u"金额 Amount"};
    for (int c = 0; c < invoiceCols; ++c)
        Put(grid, rowHeader, c, headers[c], taCenter, true)->SetBackColor(clBtnFace);

    for (int i = 0; i < itemCount; ++i) {
        const InvoiceItem& item = kItems[i];
        const int r = rowFirstItem + i;
        Put(grid, r, colNo, IntToStr(i + 1), taCenter);
        Put(grid, r, colDescription, item.Description)->SetWordWrap(true);
        Put(grid, r, colModel, item.Model, taCenter);
        Put(grid, r, colQuantity, IntToStr(item.Quantity), taRightJustify);
        Put(grid, r, colPrice, item.UnitPrice, taRightJustify);
        CurrencyLines(Put(grid, r, colAmount, item.Amount, taRightJustify));
    }
    // The wrapped description takes two lines.
    grid.SetRowHeight(rowFirstItem + 2, 40);

    Put(grid, rowTotal, colNo, u"合计 Total", taCenter, true)->SetCols(colAmount);
    // The total is a formula over the amounts; the batch's closing evaluates it.
    const WideString amounts =
        GetCellLabel(rowFirstItem, colAmount) + u":" + GetCellLabel(rowFirstItem + itemCount - 1, colAmount);
    CurrencyLines(Put(grid, rowTotal, colAmount, u"=SUM(" + amounts + u")", taRightJustify, true));

    Put(grid, rowWords, colNo, u"价税合计（大写）Total in words", taLeftJustify, true)->SetCols(2);
    // The words are the total spelled by the cell's value type, on screen and on paper.
    TCellInfo* words = Put(grid, rowWords, colModel, kTotal);
    words->SetValueType(vtChineseShortCurr);
    words->GetFont()->SetStyle(TFontStyles(fsBold));
    words->GetFont()->SetColor(clNavy);
    words->SetCols(3);
    Put(grid, rowWords, colAmount, WideString(u"¥").append(kTotal), taRightJustify, true);

    TCellInfo* remark =
        Put(grid, rowRemark, colNo,
            u"备注 Remarks: 货到付款，七日内无理由退换。Payment on delivery; returns accepted "
            u"within seven days.");
    remark->SetWordWrap(true);
    remark->SetCols(invoiceCols);
    // The remark is a rich-text cell: one bold red word among plain ones.
    remark->SetCellType(ctRichEdit);
    {
        WideString rtf(u"{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\fs18 ");
        // Characters beyond ASCII travel as \uN? escapes.
        for (char16_t ch :
             WideString(u"备注 Remarks: 货到付款，七日内无理由退换。Payment on delivery; returns ")) {
            if (ch < 0x80)
                rtf.append(1, ch);
            else
                rtf.append(u"\\u").append(IntToStr(static_cast<short>(ch))).append(u"?");
        }
        rtf.append(u"{\\b\\cf1 accepted} within seven days.}");
        remark->SetRichText(rtf);
    }

    Put(grid, rowIssuer, colNo, u"开票人 Issuer: 李明  Li Ming")->SetCols(3);
    TCellInfo* seal = Put(grid, rowIssuer, colQuantity, u"销售方（章）Seller's seal", taRightJustify);
    seal->SetCols(3);
    grid.SetRowHeight(rowIssuer, 56);
    const std::unique_ptr<TBitmap> sealPicture = SealPicture();
    seal->GetGraphic()->SetGraphic(sealPicture.get());
    seal->SetGraphicHorAlignment(taLeftJustify);
    seal->SetTransparent(true);
    seal->SetTransparentColor(clWhite);

    // Delivery: a way picked from a list and a date picked from a calendar.
    Put(grid, rowDelivery, colNo, u"交货方式 Delivery")->SetCols(2);
    TCellInfo* way = Put(grid, rowDelivery, colModel, u"快递 Courier");
    way->SetCellType(ctCombo);
    TStringList ways;
    for (const char16_t* item : {u"快递 Courier", u"物流 Freight", u"自提 Pickup"}) ways.Add(item);
    way->SetItems(&ways);
    way->SetCols(2);
    Put(grid, rowDelivery, colPrice, u"交货日期 Date", taRightJustify);
    Put(grid, rowDelivery, colAmount, u"2026-12-19")->SetCellType(ctDate);
    grid.EndUpdate();
}

// A small spreadsheet: column letters with their numbers, row numbers,
// filter buttons, the rows sorted by their totals and that column selected.  Written as sheet.png.
bool WriteSheet(const std::string& outDir) {
    static const WideString kRegions[] = {u"华东", u"华北", u"华南", u"西南", u"东北", u"西北"};
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsSingleForm);
    form->SetCaption(u"Kivlib 表格 — sheet");
    form->SetClientWidth(560);
    form->SetClientHeight(250);
    auto* grid = new TKivGrid(form.get());  // owned by the form
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    grid->BeginUpdate();
    grid->SetGridType(gtExcel);
    grid->SetRows(9);
    grid->SetCols(6);
    TKivGridOptions options = grid->GetOptions();
    options.Include(kgoShowFilter);
    options.Include(kgoShowColIndex);
    options.Include(kgoSorting);
    grid->SetOptions(options);
    const WideString headers[] = {u"地区 Region", u"一月 Jan", u"二月 Feb", u"三月 Mar", u"合计 Total"};
    for (int c = 0; c < 5; ++c) Put(*grid, 0, c, headers[c], taCenter, true)->SetBackColor(clBtnFace);
    for (int r = 1; r < 7; ++r) {
        Put(*grid, r, 0, kRegions[r - 1]);
        for (int c = 1; c < 4; ++c) {
            const int amount = 1200 + (r * 379 + c * 211) % 900;
            Put(*grid, r, c, IntToStr(amount), taRightJustify);
        }
        // The row's total: a formula over its three months.
        const WideString row = IntToStr(r + 1);
        Put(*grid, r, 4, u"=SUM(B" + row + u":D" + row + u")", taRightJustify, true);
    }
    grid->SetColWidth(0, 100);
    grid->EndUpdate();
    // The regions by their totals, largest first, the arrow on the title.
    grid->SetSortBeginRow(1);
    grid->SetSortEndRow(6);
    grid->Sort(4, false);
    // Copy and paste: the leading region with its months, pasted into a
    // grid of its own.
    grid->SelectCells(1, 0, 1, 3);
    grid->CopyToClipBoard();
    TKivGrid pasted(nullptr);
    pasted.SetRows(1);
    pasted.SetCols(4);
    pasted.SetFocusCell(0, 0);
    pasted.PasteFromClipBoard(false);
    std::string line;
    for (int c = 0; c < 4; ++c) line.append(" ").append(Utf16ToUtf8(pasted.Cells(0, c)->GetText()));
    std::printf("kivdemo: copied and pasted the leading region:%s\n", line.c_str());
    grid->SelectCells(0, 4, grid->GetRows() - 1, 4);

    form->Show();
    Application->ProcessMessages();
    const std::string file = outDir + "/sheet.png";
    if (!SaveWindowToPng(form->GetHandle(), file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// Sales lines grouped by region: the region column in front, a header per
// region, Sum footers under the amounts and quantities, a grand total, and
// the first region opened.  Written as grouped.png.
bool WriteGrouped(const std::string& outDir) {
    struct Line {
        const char16_t* region;
        const char16_t* product;
        int quantity;
        int amount;
    };
    static const Line kLines[] = {
        {u"华东 East", u"钢笔 Pen", 12, 360},         {u"华北 North", u"墨水 Ink", 30, 270},
        {u"华东 East", u"笔记本 Notebook", 8, 96},    {u"华南 South", u"钢笔 Pen", 5, 150},
        {u"华北 North", u"铅笔 Pencil", 40, 80},      {u"华东 East", u"墨水 Ink", 14, 126},
        {u"华南 South", u"笔记本 Notebook", 20, 240}, {u"华北 North", u"钢笔 Pen", 7, 210},
    };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsSingleForm);
    form->SetCaption(u"Kivlib 分组 — grouped");
    form->SetClientWidth(460);
    form->SetClientHeight(250);
    auto* grid = new TKivGrid(form.get());  // owned by the form
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    grid->BeginUpdate();
    grid->SetGridType(gtExcel);
    const int lines = static_cast<int>(std::size(kLines));
    grid->SetRows(lines);
    grid->SetCols(4);
    for (int r = 0; r < lines; ++r) {
        Put(*grid, r, 0, kLines[r].product);
        Put(*grid, r, 1, kLines[r].region);
        Put(*grid, r, 2, IntToStr(kLines[r].quantity), taRightJustify);
        Put(*grid, r, 3, IntToStr(kLines[r].amount), taRightJustify);
    }
    grid->SetColWidth(0, 130);
    grid->SetColWidth(1, 130);
    grid->EndUpdate();
    grid->GetColumns(2)->SetFormulaType(TFormulaType::ftSum);
    grid->GetColumns(3)->SetFormulaType(TFormulaType::ftSum);
    if (!grid->Group(u"1", 3, false)) {
        std::fprintf(stderr, "kivdemo: grouping failed\n");
        return false;
    }
    grid->ExpandNode(grid->GetGroupBeginRow());

    form->Show();
    Application->ProcessMessages();
    const std::string file = outDir + "/grouped.png";
    if (!SaveWindowToPng(form->GetHandle(), file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// A small SQLite database of orders bound to a grid: a title row, one body
// row per order (customer, quantity, price, date, paid flag) and a footer
// row with the total quantity.  Written as orders.png beside orders.db.
bool WriteOrders(const std::string& outDir) {
    const std::string path = outDir + "/orders.db";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    const bool made =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(
            db,
            "CREATE TABLE orders (customer TEXT, quantity INTEGER, price REAL, day DATE, paid BOOLEAN);"
            "INSERT INTO orders VALUES ('张伟', 12, 8.5, '2026-11-02', 1), ('王芳', 3, 120.0, "
            "'2026-11-05', 0), ('李娜', 40, 2.25, '2026-11-09', 1), ('刘洋', 7, 35.8, '2026-11-17', 1), "
            "('陈静', 25, 16.0, '2026-11-28', 0)",
            nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!made) {
        std::fprintf(stderr, "kivdemo: cannot make %s\n", path.c_str());
        return false;
    }
    TSQLiteDataSet orders;
    orders.SetDatabaseName(Utf8ToUtf16(path));
    orders.SetTableName(u"orders");
    TDataSource source(nullptr);
    source.SetDataSet(&orders);

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsSingleForm);
    form->SetCaption(u"Kivlib 订单 — orders");
    form->SetClientWidth(480);
    form->SetClientHeight(200);
    auto* grid = new TKivGrid(form.get());  // owned by the form
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    grid->SetRows(3);
    grid->SetCols(5);
    const char16_t* fields[] = {u"customer", u"quantity", u"price", u"day", u"paid"};
    const char16_t* captions[] = {u"客户 Customer", u"数量 Qty", u"单价 Price", u"日期 Date", u"已付 Paid"};
    for (int c = 0; c < 5; ++c) {
        grid->GetColumns(c)->SetFieldName(fields[c]);
        grid->GetColumns(c)->GetTitle()->SetCaption(captions[c]);
        grid->SetColWidth(c, c == 0 ? 110 : 85);
    }
    grid->GetColumns(1)->SetAlignment(taRightJustify);
    grid->GetColumns(2)->SetAlignment(taRightJustify);
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    grid->SetDataSource(&source);
    orders.Open();
    // The title and footer rows are the grid's own cells.
    Put(*grid, 0, 0, u"十一月订单 November orders", taCenter, true)->SetCols(5);
    const int footer = grid->GetRows() - 1;
    Put(*grid, footer, 0, u"合计 Total", taLeftJustify, true);
    Put(*grid, footer, 1, u"=SUM(Above)", taRightJustify, true);
    grid->UpdateFormula(true);

    form->Show();
    Application->ProcessMessages();
    const std::string file = outDir + "/orders.png";
    const bool saved = SaveWindowToPng(form->GetHandle(), file);
    form.reset();  // the grid lets go of the data source first
    if (!saved) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

bool WriteCanvasSampler(const std::string& outDir) {
    TImageCanvas canvas(640, 360, clWhite);
    DrawLines(canvas);
    DrawFrames(canvas);
    DrawFills(canvas);
    DrawTexts(canvas);
    DrawParts(canvas);
    const std::string file = outDir + "/canvas.png";
    if (!canvas.SaveToPng(file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

bool WriteChart(const std::string& outDir) {
    TKivChart chart;
    chart.SetWidth(480);
    chart.SetHeight(300);
    chart.SetView3D(false);
    chart.GetTitle()->SetText(u"季度销售 Quarterly sales");
    const WideString quarters[] = {u"一季度", u"二季度", u"三季度", u"四季度"};
    TKivSeries* bars = chart.AddSeries(stVertBar);
    bars->SetTitle(u"销售额 Sales");
    TKivSeries* line = chart.AddSeries(stLine);
    line->SetTitle(u"目标 Target");
    const double sales[] = {120, 180, 150, 210}, target[] = {140, 150, 170, 190};
    for (int i = 0; i < 4; ++i) {
        bars->Add(sales[i], quarters[i]);
        line->Add(target[i], quarters[i]);
    }
    line->GetSeries()->SeriesColor = clNavy;
    TImageCanvas canvas(chart.GetWidth(), chart.GetHeight());
    chart.GetChart()->PaintChart(&canvas);
    const std::string file = outDir + "/chart.png";
    if (!canvas.SaveToPng(file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// Objects on cells: a small sales sheet with a chart anchored to cell C2 and
// an OLE object anchored to cell C12.  There is no OLE server here, so the
// container shows its placeholder: the object's type name in a frame.
// Written as objects.png.
bool WriteObjects(const std::string& outDir) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsSingleForm);
    form->SetCaption(u"Kivlib 单元格对象 — objects on cells");
    form->SetClientWidth(560);
    form->SetClientHeight(420);
    auto* grid = new TKivGrid(form.get());  // owned by the form
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    grid->SetGridType(gtExcel);
    grid->SetRows(20);
    grid->SetCols(8);
    const WideString quarters[] = {u"一季度", u"二季度", u"三季度", u"四季度"};
    const double sales[] = {120, 180, 150, 210};
    for (int i = 0; i < 4; ++i) {
        Put(*grid, i + 1, 0, quarters[i]);
        Put(*grid, i + 1, 1, IntToStr(static_cast<int>(sales[i])), taRightJustify);
    }
    TKivChart* chart = grid->InsertChart(u"SalesChart", 1, 2, false);
    if (!chart) return false;
    chart->GetChart()->SetBounds(0, 0, 300, 180);
    chart->SetView3D(false);
    chart->GetTitle()->SetText(u"季度销售 Quarterly sales");
    TKivSeries* bars = chart->AddSeries(stVertBar);
    for (int i = 0; i < 4; ++i) bars->Add(sales[i], quarters[i]);
    grid->GetChartAnchor(0)->SetPosition();

    TKivOleContainer* ole = grid->InsertOleObject(12, 2, u"Budget", false);
    if (!ole) return false;
    ole->SetBounds(ole->GetLeft(), ole->GetTop(), 200, 110);
    const std::array<Byte, 16> excelClass = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    const std::vector<Byte> image =
        BuildOleStorageImage(excelClass, true, "Microsoft Excel Worksheet", "Excel.Sheet.8");
    TMemoryStream payload;
    payload.WriteBuffer("BDOC", 4);
    payload.WriteValue<std::int32_t>(DVASPECT_CONTENT);
    payload.WriteValue<std::int32_t>(static_cast<std::int32_t>(image.size()));
    payload.WriteBuffer(image.data(), static_cast<Int64>(image.size()));
    payload.SetPosition(0);
    ole->LoadFromStream(&payload);

    form->Show();
    Application->ProcessMessages();
    const std::string file = outDir + "/objects.png";
    if (!SaveWindowToPng(form->GetHandle(), file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// The shared controls on one picture: a tool strip with a colour button (its
// palette open), a flat edit and a flat combo box over the invoice, whose
// grid scrolls with the skinned bars, and a balloon hint pointing into it.
// The palette and the hint are windows of their own, so the picture is
// composed: the form first, then each popup at its place.  Written as
// shared-controls.png.
bool WriteSharedControls(const std::string& outDir) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsSingleForm);
    form->SetCaption(u"Kivlib shared controls");
    form->SetBounds(60, 60, 0, 0);
    form->SetClientWidth(640);
    form->SetClientHeight(420);
    auto* strip = new TPanel(form.get());
    strip->SetParent(form.get());
    strip->SetAlign(alTop);
    strip->SetHeight(32);
    auto* colour = new TColorButton(form.get());
    colour->SetParent(strip);
    colour->SetBounds(264, 4, 34, 23);
    colour->SetSelected(clRed);
    auto* edit = new TKivFlatEdit(form.get());
    edit->SetParent(strip);
    edit->SetBounds(6, 5, 80, 21);
    edit->SetText(u"12.5");
    auto* combo = new TKivFlatComboBox(form.get());
    combo->SetParent(strip);
    combo->SetBounds(94, 5, 160, 21);
    combo->GetItems()->Add(u"宋体");
    combo->GetItems()->Add(u"Tahoma");
    combo->SetItemIndex(0);
    auto* grid = new TKivGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    BuildInvoice(*grid);
    auto strip16 = LoadControlBitmap("scroll16");
    auto strip18 = LoadControlBitmap("scroll18");
    grid->GetScroll16Bitmap()->Assign(strip16.get());
    grid->GetScroll18Bitmap()->Assign(strip18.get());
    form->Show();
    Application->ProcessMessages();

    // The palette, opened by a press on the drop-down part.
    HWND button = colour->GetHandle();
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(colour->GetWidth() - 4, 5));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(colour->GetWidth() - 4, 5));
    TZezaHint hint(nullptr);
    hint.SetDirection(hdDownRight);
    hint.ActivateHintPos(u"单价含税\r\nUnit price, tax included", grid->ClientToScreen(TPoint{380, 170}), 0);
    Application->ProcessMessages();

    TRect formRect;
    GetWindowRect(form->GetHandle(), formRect);
    TImageCanvas picture(formRect.Width(), formRect.Height());
    PaintWindowTo(form->GetHandle(), picture, 0, 0);
    for (HWND popup : {colour->GetColorForm()->GetHandle(), hint.GetHandle()}) {
        TRect r;
        GetWindowRect(popup, r);
        PaintWindowTo(popup, picture, r.Left - formRect.Left, r.Top - formRect.Top);
    }
    const std::string file = outDir + "/shared-controls.png";
    if (!picture.SaveToPng(file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// Four 16 x 16 pictures for menus and tool bars: a page, a folder, a disk and
// a bold "B".
void FillToolImages(TImageList& images) {
    struct Shape {
        TColor fill;
        TRect body;
    };
    const Shape shapes[] = {{clWhite, Rect(3, 1, 13, 15)},
                            {TColor(0x00C0FF), Rect(1, 4, 15, 14)},
                            {TColor(0xA05020), Rect(2, 2, 14, 14)},
                            {clBtnFace, Rect(0, 0, 0, 0)}};
    for (const Shape& s : shapes) {
        TBitmap picture(16, 16);
        TCanvas* c = picture.Canvas();
        c->GetBrush()->SetColor(clBtnFace);
        c->FillRect(Rect(0, 0, 16, 16));
        if (!s.body.IsEmpty()) {
            c->GetBrush()->SetColor(s.fill);
            c->GetPen()->SetColor(clBlack);
            c->Rectangle(s.body.Left, s.body.Top, s.body.Right, s.body.Bottom);
        } else {
            c->GetFont()->SetStyle(fsBold);
            c->GetFont()->SetHeight(-14);
            c->GetBrush()->SetStyle(bsClear);
            TRect r = Rect(0, 0, 16, 16);
            DrawText(c, u"B", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        }
        images.Add(&picture, nullptr);
    }
}

// A small editor's window: a menu bar (File, Edit, View, Format; View is
// disabled) above a flat tool bar, the Format menu dropped by Alt+O.  The menu
// is a window of its own, so the picture is the form with the menu drawn at
// its place.
std::unique_ptr<TImageCanvas> MenuBarPicture() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsSingleForm);
    form->SetCaption(u"Kivlib menus and tool bars");
    form->SetBounds(60, 60, 0, 0);
    form->SetClientWidth(360);
    form->SetClientHeight(150);
    TImageList images(16, 16, form.get());
    FillToolImages(images);

    auto* menu = new TMainMenu(form.get());
    menu->SetImages(&images);
    auto add = [&](TMenuItem* parent, const char16_t* caption, const char16_t* shortCut = u"",
                   int image = -1) {
        auto* item = new TMenuItem(form.get());
        item->SetCaption(caption);
        item->SetShortCut(TextToShortCut(shortCut));
        item->SetImageIndex(image);
        parent->Add(item);
        return item;
    };
    TMenuItem* fileMenu = add(menu->GetItems(), u"&File");
    add(fileMenu, u"&New", u"Ctrl+N", 0);
    add(fileMenu, u"&Open...", u"Ctrl+O", 1);
    add(fileMenu, u"&Save", u"Ctrl+S", 2);
    add(fileMenu, u"-");
    add(fileMenu, u"E&xit", u"Alt+F4");
    TMenuItem* edit = add(menu->GetItems(), u"&Edit");
    add(edit, u"&Undo", u"Ctrl+Z");
    add(menu->GetItems(), u"&View")->SetEnabled(false);
    TMenuItem* format = add(menu->GetItems(), u"F&ormat");
    add(format, u"&Bold", u"Ctrl+B", 3);
    add(format, u"&Wrap text")->SetChecked(true);
    add(format, u"-");
    for (const char16_t* caption : {u"&Left", u"&Centre", u"&Right"}) {
        TMenuItem* align = add(format, caption);
        align->SetRadioItem(true);
        align->SetChecked(caption[1] == u'L');
    }
    add(format, u"-");
    TMenuItem* colour = add(format, u"&Colour");
    add(colour, u"&Red");
    add(format, u"&Protect cells")->SetEnabled(false);
    form->SetMenu(menu);

    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    bar->SetAlign(alTop);
    bar->SetFlat(true);
    bar->SetAutoSize(true);
    bar->SetImages(&images);
    const struct {
        TToolButtonStyle style;
        int image;
    } buttons[] = {{tbsButton, 0}, {tbsButton, 1}, {tbsButton, 2}, {tbsDivider, -1}, {tbsCheck, 3}};
    for (const auto& b : buttons) {
        auto* button = new TToolButton(form.get());
        button->SetStyle(b.style);
        button->SetImageIndex(b.image);
        button->SetParent(bar);
        if (b.style == tbsCheck) button->SetDown(true);
    }
    auto* memo = new TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetAlign(alClient);
    memo->GetLines()->Add(u"Kivlib 发票 — invoice notes");
    memo->GetLines()->Add(u"Alt, F10 or a click reach the menu bar.");
    form->Show();
    memo->SetFocus();
    Application->ProcessMessages();

    // Alt+O, as a person would press it.
    for (const auto& [vk, down] : {std::pair{VK_MENU, true}, std::pair{Word('O'), true},
                                   std::pair{Word('O'), false}, std::pair{VK_MENU, false}})
        SystemInput::Key(vk, down);
    Application->ProcessMessages();

    TRect formRect, menuRect = Rect(0, 0, 0, 0);
    GetWindowRect(form->GetHandle(), formRect);
    TCustomControl* dropped = MenuTracker::LevelWindow(0);
    if (dropped) GetWindowRect(dropped->GetHandle(), menuRect);
    auto picture = std::make_unique<TImageCanvas>(
        formRect.Width(), std::max(formRect.Bottom, menuRect.Bottom) - formRect.Top, clWhite);
    PaintWindowTo(form->GetHandle(), *picture, 0, 0);
    if (dropped)
        PaintWindowTo(dropped->GetHandle(), *picture, menuRect.Left - formRect.Left,
                      menuRect.Top - formRect.Top);
    MenuTracker::Close();
    return picture;
}

// The inspector window as the grid designer fills it: on the cell page a
// row of each kind (text, integer, float, booleans, colours, a list, an
// ellipsis editor, a picture), a compound font row opened onto its parts,
// and the colour row selected with its list of colours down.  The list is a
// window of its own, so the picture is composed.  Beside it, the small
// editor's window with its menu bar, a menu dropped, and its tool bar.
// Written as inspector.png.
bool WriteInspector(const std::string& outDir) {
    const std::unique_ptr<TImageCanvas> menus = MenuBarPicture();
    // The window keeps its place in the registry; the demo keeps the user's
    // own registry out of it.
    const std::string registry = outDir + "/.kivdemo-registry.ini";
    SetRegistryFile(Utf8ToUtf16(registry));
    auto form = std::make_unique<TfrmInspForm>(nullptr, nullptr);
    form->SetCaption(u"属性 — Properties");
    form->cbbObject->GetItems()->Add(u"B2: TCellInfo");
    form->cbbObject->SetItemIndex(0);
    TInspector* inspector = form->CellInspector;
    TStringList alignments;
    alignments.SetCommaText(u"taLeftJustify,taCenter,taRightJustify");
    TStringList borders;
    borders.SetCommaText(u"bsNone,bsSingle,bsDouble");
    const TNotifyEvent editor = [](TObject*) {};
    const auto row = [inspector](const WideString& name, const Variant& value, TDataTypes kind,
                                 const Variant& byDefault, const WideString& caption = WideString(),
                                 TStringList* items = nullptr, TNotifyEvent onButton = nullptr,
                                 TSetsState state = ssOpen) {
        inspector->AddProperty(name, value, kind, items, Variant(), onButton, byDefault, state, caption);
    };
    inspector->BeginUpdate();
    row(u"Text", Variant(u"合计 Total"), {dtString}, Variant(u""));
    row(u"Left", Variant(120), {dtInteger}, Variant(0));
    row(u"Width", Variant(12.5), {dtFloat}, Variant(12.5));
    row(u"ReadOnly", Variant(false), {dtBoolean}, Variant(false));
    row(u"WordWrap", Variant(true), {dtBoolean}, Variant(false));
    row(u"Color", Variant(static_cast<int>(clYellow)), {dtColor}, Variant(static_cast<int>(clWindow)));
    row(u"Alignment", Variant(u"taCenter"), {dtEnum}, Variant(u"taLeftJustify"), u"", &alignments);
    row(u"Border", Variant(u"bsSingle"), {dtEnum}, Variant(u"bsSingle"), u"", &borders);
    row(u"Mask", Variant(u"#,##0.00"), {dtString, dtHasEditor}, Variant(u""), u"", nullptr, editor);
    row(u"Picture", Variant(u"(TPicture)"), {dtHasEditor}, Variant(u""), u"", nullptr, editor);
    row(u"Font", Variant(u"(TFont)"), {dtSets}, Variant(u""), u"", nullptr, nullptr, ssOpen);
    row(u"FontName", Variant(u"宋体"), {dtString}, Variant(u"宋体"), u"   Name");
    row(u"FontSize", Variant(9), {dtInteger}, Variant(9), u"   Size");
    row(u"FontColor", Variant(static_cast<int>(clNavy)), {dtColor}, Variant(static_cast<int>(clBlack)),
        u"   Color");
    row(u"FontBold", Variant(true), {dtBoolean}, Variant(false), u"   Bold");
    row(u"Hint", Variant(u""), {dtString}, Variant(u""));
    inspector->EndUpdate();

    form->Show();
    form->SetBounds(120, 100, 240, 390);
    Application->ProcessMessages();
    inspector->SetItemIndex(5);
    inspector->ComboBtnClick(nullptr);
    Application->ProcessMessages();

    TRect formRect, listRect;
    const HWND list = inspector->GetPopupList()->GetHandle();
    GetWindowRect(form->GetHandle(), formRect);
    GetWindowRect(list, listRect);
    const TRect all = Rect(formRect.Left - 8, formRect.Top - 8, std::max(formRect.Right, listRect.Right) + 8,
                           std::max(formRect.Bottom, listRect.Bottom) + 8);
    const int menusLeft = all.Width();
    TImageCanvas picture(menusLeft + menus->Width() + 8, std::max(all.Height(), menus->Height() + 16));
    picture.GetBrush()->SetColor(clAppWorkSpace);
    picture.FillRect(Rect(0, 0, picture.Width(), picture.Height()));
    PaintWindowTo(form->GetHandle(), picture, formRect.Left - all.Left, formRect.Top - all.Top);
    PaintWindowTo(list, picture, listRect.Left - all.Left, listRect.Top - all.Top);
    picture.CopyRect(Rect(menusLeft, 8, menusLeft + menus->Width(), 8 + menus->Height()), menus.get(),
                     Rect(0, 0, menus->Width(), menus->Height()));
    form.reset();
    SetRegistryFile(u"");
    std::remove(registry.c_str());
    const std::string file = outDir + "/inspector.png";
    if (!picture.SaveToPng(file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

// The cell format dialog opened on the invoice's title (merged, bold,
// maroon, framed heavy above and double below), showing its border page
// with the four frame previews.  Written as format-dialog.png.
bool WriteFormatDialog(const std::string& outDir) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 820, 520);
    auto* grid = new TKivGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    BuildInvoice(*grid);
    TfrmEntityStyle dialog(nullptr);
    dialog.SetCell(rowTitle, 0, grid);
    dialog.PageControl1->SetActivePage(dialog.tbsFrame);
    dialog.Show();
    Application->ProcessMessages();
    const std::string file = outDir + "/format-dialog.png";
    if (!SaveWindowToPng(dialog.GetHandle(), file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

}  // namespace

// The grid designer on a copy of the invoice: at its first idle moment, with
// the inspector window up and the focus on the buyer's line, the screen under
// the designer's window is written as designer.png and the designer closes
// without applying anything.
bool WriteDesigner(TKivGrid& Invoice, const std::string& outDir) {
    // The inspector window would take a place saved by an earlier run; the
    // demo starts from the designer's own placement.
    const std::string registry = outDir + "/.kivdemo-designer.ini";
    std::remove(registry.c_str());
    SetRegistryFile(Utf8ToUtf16(registry));
    const std::string file = outDir + "/designer.png";
    bool written = false;
    TfrmDesign::OnDesignerShow = [&written, &file](TfrmDesign& Designer) {
        TfrmDesign* designer = &Designer;
        // Once: the idle handler stays set until the designer has closed.
        Application->OnIdle = [&written, &file, designer, taken = false](TObject*, bool&) mutable {
            if (taken) return;
            taken = true;
            if (!designer->FInspectorForm->GetVisible()) designer->FInspectorForm->Show();
            designer->KivGrid1->SetFocus();
            designer->KivGrid1->SetRow(2);
            designer->KivGrid1->SetCol(1);
            Application->ProcessMessages();
            TRect area;
            GetWindowRect(designer->GetHandle(), area);
            written = SaveScreenToPng(file, area);
            designer->SetModalResult(mrCancel);
        };
    };
    Invoice.DesignCells(true, u"");
    TfrmDesign::OnDesignerShow = nullptr;
    Application->OnIdle = nullptr;
    std::remove(registry.c_str());
    if (!written) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    return true;
}

int main(int argc, char** argv) {
    const bool inWindow = argc > 1 && std::string(argv[1]) == "--window";
    const bool design = argc > 1 && std::string(argv[1]) == "--design";
    const std::string outDir = argc > 1 && !inWindow && !design ? argv[1] : ".";
    if ((inWindow || design) && !x11::InstallPresenterIfDisplay()) {
        std::fprintf(stderr, "kivdemo: %s needs an X display (DISPLAY is unset or cannot be opened)\n", argv[1]);
        return 1;
    }

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(inWindow ? bsSizeable : bsSingleForm);
    form->SetCaption(u"Kivlib 发票 — invoice");
    form->SetBounds(80, 80, 0, 0);
    form->SetClientWidth(800);
    form->SetClientHeight(500);
    auto* grid = new TKivGrid(form.get());  // owned by the form
    grid->SetParent(form.get());
    grid->SetAlign(alClient);
    grid->HandleNeeded();
    BuildInvoice(*grid);

    if (design) {
        // The designer on the invoice, maximised; closing it ends the run.
        grid->DesignCells(true, u"");
        return 0;
    }
    if (inWindow) {
        // The grid takes clicks, arrows and typing itself: a click moves its
        // focus, typing opens its editor, Enter commits and Esc restores.
        Application->SetMainForm(form.get());
        Application->Run();
        return 0;
    }
    form->Show();
    Application->ProcessMessages();
    const std::string file = outDir + "/invoice.png";
    if (!SaveWindowToPng(form->GetHandle(), file)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("kivdemo: wrote %s\n", file.c_str());
    if (!PrintInvoice(*grid, outDir)) return 1;
    if (!PreviewInvoice(*grid, outDir)) return 1;
    // The invoice as a workbook, through the spreadsheet export.
    const std::string workbook = outDir + "/invoice.xlsx";
    if (!grid->ExportToExcel(Utf8ToUtf16(workbook), nullptr)) {
        std::fprintf(stderr, "kivdemo: cannot write %s\n", workbook.c_str());
        return 1;
    }
    std::printf("kivdemo: wrote %s\n", workbook.c_str());
    return WriteSheet(outDir) && WriteCanvasSampler(outDir) && WriteChart(outDir) && WriteGrouped(outDir) &&
                   WriteObjects(outDir) && WriteOrders(outDir) && WriteSharedControls(outDir) &&
                   WriteInspector(outDir) && WriteFormatDialog(outDir) && WriteDesigner(*grid, outDir)
               ? 0
               : 1;
}
