// The invoice example in a real window: started under a private Xvfb, it
// must show the invoice grid, move the grid's focus mark to the cell that is
// clicked and on with an arrow key, show typed digits in the cell after
// Enter, leave the cell as it was after Esc, drop its delivery pick list and
// take a clicked item, ask before Ctrl+Del deletes a row (Esc keeps it,
// Enter on 确定 deletes it), and end when its window is closed.  Its cells
// reach other programs through the display's clipboard, a whole sheet too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "persistence/ClipboardText.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Presenter.h"
#include "platform/x11/X11Clipboard.h"

// X headers after the platform's: their macros must not reach it.
#include <X11/keysym.h>

#include "ExampleWindow.h"

namespace kiv {
namespace {

using testx11::Shot;

const char* const kInvoiceTitle = "Kivlib 发票 — invoice";
const std::uint32_t kInvoiceFace = ColorToPixel(clBtnFace);
const std::uint32_t kMaroon = ColorToPixel(clMaroon);
const std::uint32_t kNavy = ColorToPixel(clNavy);

class GridWindow : public testx11::ExampleWindowTest {
protected:
    static int count(const Shot& s, std::uint32_t colour) {
        int n = 0;
        for (std::uint32_t p : s.Pixels) n += p == colour;
        return n;
    }

    // The column-header row of the item table: the topmost band, at least
    // 10 lines high, whose lines hold at least 300 button-face pixels (the
    // form's frame is thinner); its left end is where the first run of 20
    // such pixels starts.
    static bool findHeader(const Shot& s, int& left, int& top, int& bottom) {
        top = bottom = -1;
        for (int y = 0; y < s.Height; ++y) {
            int n = 0;
            for (int x = 0; x < s.Width; ++x) n += s.At(x, y) == kInvoiceFace;
            if (n >= 300) {
                if (top < 0) top = y;
                bottom = y;
                continue;
            }
            if (top >= 0 && bottom - top + 1 >= 10) break;
            top = bottom = -1;
        }
        if (top < 0) return false;
        const int middle = (top + bottom) / 2;
        for (int x = 0, run = 0; x < s.Width; ++x) {
            run = s.At(x, middle) == kInvoiceFace ? run + 1 : 0;
            if (run == 20) {
                left = x - 19;
                return true;
            }
        }
        return false;
    }

    // Whether xclip comes to read `expected` as the clipboard's text; what
    // it read last is in FText.
    bool clipboardReads(const std::string& expected) {
        return testx11::Eventually(
            [&] { return FX.ReadClipboard("UTF8_STRING", FText) && FText == expected; });
    }
    std::string FText;

    // Pixels of a rectangle that differ between two shots.
    static int changed(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    }
};

TEST_F(GridWindow, ShowsTheInvoiceFocusesClickedCellsAndEditsInPlace) {
    start(KIV_KIVDEMO, kInvoiceTitle);

    // The invoice as painted: the maroon title frame, the navy money words
    // and the grey header row of the item table.
    Shot before;
    int left = 0, top = 0, bottom = 0;
    ASSERT_TRUE(testx11::Eventually([&] {
        before = grab();
        return count(before, kMaroon) > 200 && count(before, kNavy) > 50 &&
               findHeader(before, left, top, bottom);
    })) << "the window does not show the invoice grid";

    // A blank part of the first item's description lies just below the
    // header; the grid line under it is the first pixel of another colour
    // further down.
    const int x = left + 200, y1 = bottom + 12;
    int line = y1;
    while (line < before.Height && before.At(x, line) == before.At(x, y1)) ++line;
    ASSERT_LT(line, before.Height);
    const int y2 = line + 12;  // the second item's number cell

    // A click moves the focus mark to the cell under it: its face changes,
    // the one below not.
    click(x, y1);
    Shot after;
    EXPECT_TRUE(testx11::Eventually([&] {
        after = grab();
        return changed(before, after, x - 8, y1 - 8, x + 8, y1 + 8) > 100;
    })) << "the click did not mark the cell under it";
    EXPECT_EQ(changed(before, after, x - 8, y2 - 8, x + 8, y2 + 8), 0);

    // The down arrow moves the focus to the next item.
    pressSym(XK_Down);
    EXPECT_TRUE(testx11::Eventually([&] {
        after = grab();
        return changed(before, after, x - 8, y2 - 8, x + 8, y2 + 8) > 100 &&
               changed(before, after, x - 8, y1 - 8, x + 8, y1 + 8) == 0;
    })) << "the arrow key did not move the focus";

    // Digits typed and Enter show in the cell; the focus goes on below.
    click(x, y1);
    pressSym(XK_7);
    pressSym(XK_3);
    pressSym(XK_Return);
    Shot typed;
    EXPECT_TRUE(testx11::Eventually([&] {
        typed = grab();
        return changed(before, typed, x - 190, y1 - 8, x + 20, y1 + 8) > 20;
    })) << "the typed digits do not show in the cell";

    // Enter moved the focus to the second item: a digit typed there and Esc
    // leave that cell as it was once the focus moves back up.
    pressSym(XK_5);
    pressSym(XK_Escape);
    pressSym(XK_Up);
    Shot afterEsc;
    EXPECT_TRUE(testx11::Eventually([&] {
        afterEsc = grab();
        return changed(before, afterEsc, x - 190, y2 - 8, x + 20, y2 + 8) == 0;
    })) << "Esc did not leave the cell as it was";

    closeAndExpectExit();
}

// The delivery row below the invoice: its pick-list cell's button drops the
// cell's items under it, and a click on an item writes it into the cell.
TEST_F(GridWindow, TheDeliveryPickListDropsAndAClickPicksAnItem) {
    start(KIV_KIVDEMO, kInvoiceTitle);
    // Below the header: the items (26 + 26 + 40 + 26 + 26), the total (26),
    // the words (30), the remark (40) and the issuer (56), then the delivery
    // row.  Its pick-list button is a run of button-face pixels at the right
    // end of the merged model and quantity cells (x 270 to 406 from the left).
    // The window is grabbed until the grid shows whole, button included.
    Shot before;
    int left = 0, top = 0, bottom = 0, rowTop = 0, rowBottom = 0;
    int buttonX = -1, buttonY = -1;
    const auto findButton = [&] {
        rowTop = bottom + 1 + 296;
        rowBottom = rowTop + 26;
        buttonX = buttonY = -1;
        for (int y = rowTop + 2; y < rowBottom - 2 && buttonX < 0; ++y)
            for (int x = left + 300, run = 0; x < left + 420; ++x) {
                run = before.At(x, y) == kInvoiceFace ? run + 1 : 0;
                if (run == 12) {
                    buttonX = x - 6;
                    buttonY = y + 2;
                    break;
                }
            }
        return buttonX >= 0;
    };
    ASSERT_TRUE(testx11::Eventually([&] {
        before = grab();
        return count(before, kMaroon) > 200 && findHeader(before, left, top, bottom) && findButton();
    })) << "the window does not show the invoice grid with the delivery row's pick-list button";

    // The list drops under the row: the pixels there change, down to the
    // third item, and stay as they are between two grabs (a click sent
    // while the list is still being mapped and painted can miss it).
    const int listX = left + 290;
    const int listBottom = rowBottom + 2 + 3 * 13;
    click(buttonX, buttonY);
    Shot dropped, last;
    bool haveLast = false;
    ASSERT_TRUE(testx11::Eventually([&] {
        dropped = grab();
        const bool settled = changed(before, dropped, listX, rowBottom + 4, listX + 60, listBottom) > 50 &&
                             haveLast &&
                             changed(last, dropped, listX, rowBottom + 2, listX + 60, listBottom) == 0;
        last = dropped;
        haveLast = true;
        return settled;
    })) << "the pick list did not drop under the cell";

    // The third item ("自提 Pickup", rows of 13 pixels) is picked: the list
    // goes and the cell shows another text.
    click(listX + 10, rowBottom + 2 + 2 * 13 + 6);
    Shot picked;
    EXPECT_TRUE(testx11::Eventually([&] {
        picked = grab();
        return changed(before, picked, listX, rowBottom + 4, listX + 60, rowBottom + 36) == 0 &&
               changed(before, picked, left + 272, rowTop + 3, left + 380, rowBottom - 3) > 20;
    })) << "the picked item does not show in the cell";

    closeAndExpectExit();
}

// Ctrl+Del on an item asks "确定要删除这行数据？" in a box of our own, centred
// on the screen, with the information icon and the 确定 and 取消 buttons.
// Esc answers Cancel and the row stays; Enter answers OK and the row goes.
TEST_F(GridWindow, CtrlDelAsksInABoxAndCancelKeepsTheRow) {
    start(KIV_KIVDEMO, kInvoiceTitle);
    Shot before;
    int left = 0, top = 0, bottom = 0;
    ASSERT_TRUE(testx11::Eventually([&] {
        before = grab();
        return count(before, kMaroon) > 200 && findHeader(before, left, top, bottom);
    })) << "the window does not show the invoice grid";
    const int x = left + 200, y1 = bottom + 12;
    click(x, y1);
    ASSERT_TRUE(testx11::Eventually([&] {
        const Shot s = grab();
        return changed(before, s, x - 8, y1 - 8, x + 8, y1 + 8) > 100;
    })) << "the click did not focus the first item";
    // The rows of the item table as they stand before the question: the
    // same in two shots a quarter of a second apart, so that a demo slowed
    // by a busy machine has painted the focus move before they are taken.
    Shot items;
    ASSERT_TRUE(testx11::Eventually([&] {
        const Shot a = grab();
        usleep(250 * 1000);
        items = grab();
        return changed(a, items, 0, y1 - 12, items.Width, y1 + 80) == 0;
    }));

    const std::uint32_t kIconBlue = ColorToPixel(RGB(24, 88, 200));
    const auto askAndAnswer = [&](KeySym answer) {
        ctrlSym(XK_Delete);
        Window box = 0;
        EXPECT_TRUE(testx11::Eventually([&] { return (box = FX.FindWindow("提示")) != 0; }))
            << "Ctrl+Del showed no question";
        if (!box) return;
        int bx = 0, by = 0, bw = 0, bh = 0;
        ASSERT_TRUE(FX.Geometry(box, bx, by, bw, bh));
        const int screenW = DisplayWidth(dpy(), DefaultScreen(dpy()));
        const int screenH = DisplayHeight(dpy(), DefaultScreen(dpy()));
        EXPECT_NEAR(bx + bw / 2, screenW / 2, 1) << "centred on the screen";
        EXPECT_NEAR(by + bh / 2, screenH / 2, 1);
        // The box as painted: the icon's blue disc and the button face.
        Shot shown;
        EXPECT_TRUE(testx11::Eventually([&] {
            shown = FX.Grab(bx, by, bw, bh);
            return count(shown, kIconBlue) > 200 && count(shown, kInvoiceFace) > bw * bh / 2;
        })) << "the box does not show its icon and buttons";
        pressSym(answer);
        EXPECT_TRUE(testx11::Eventually([&] { return FX.FindWindow("提示") == 0; }))
            << "the answer did not close the box";
    };

    askAndAnswer(XK_Escape);
    Shot kept;
    EXPECT_TRUE(testx11::Eventually([&] {
        kept = grab();
        return changed(items, kept, 0, y1 - 12, items.Width, y1 + 80) == 0;
    })) << "Cancel did not keep the rows as they were";

    askAndAnswer(XK_Return);
    Shot deleted;
    EXPECT_TRUE(testx11::Eventually([&] {
        deleted = grab();
        return changed(items, deleted, 0, y1 - 8, items.Width, y1 + 8) > 20;
    })) << "OK did not delete the row";

    closeAndExpectExit();
}

// Cells copied with Ctrl+C reach another program (xclip) as text and as
// CSV; a table another program put on the clipboard is pasted from the
// focus cell on with Ctrl+V.
TEST_F(GridWindow, CopiedCellsReachOtherProgramsAndTheirTablesArePasted) {
    if (access(testx11::kXclipPath, X_OK) != 0)
        GTEST_SKIP() << "xclip is not installed: scripts/install-deps installs it";
    start(KIV_KIVDEMO, kInvoiceTitle);
    Shot shown;
    int left = 0, top = 0, bottom = 0;
    ASSERT_TRUE(testx11::Eventually([&] {
        shown = grab();
        return count(shown, kMaroon) > 200 && findHeader(shown, left, top, bottom);
    })) << "the window does not show the invoice grid";
    // The first item's description.
    const int x = left + 200, y = bottom + 12;
    click(x, y);
    ctrlSym(XK_c);
    std::string csv;
    EXPECT_TRUE(clipboardReads("笔记本电脑 ThinkBook 14 laptop\n")) << "xclip reads: " << FText;
    EXPECT_TRUE(FX.ReadClipboard("text/csv", csv));
    EXPECT_EQ(csv, "\"笔记本电脑 ThinkBook 14 laptop\"\r\n");

    ASSERT_TRUE(FX.PutOnClipboard("粘贴 A\t粘贴 B\n"));
    ctrlSym(XK_v);
    // Read back through the grid's own copy: the cell and the one beside it.
    ctrlSym(XK_c);
    EXPECT_TRUE(clipboardReads("粘贴 A\n")) << "xclip reads: " << FText;
    pressSym(XK_Right);
    ctrlSym(XK_c);
    EXPECT_TRUE(clipboardReads("粘贴 B\n")) << "xclip reads: " << FText;

    closeAndExpectExit();
}

// Two invoices in two programs.  A cut in the first is no longer its own
// once the second cuts: pasting the second's cut into the first places its
// cells with their formats (the grid's own format travels between the
// programs) and leaves the first's cut cells alone.
TEST_F(GridWindow, ACutTheOtherProgramMadeIsPastedAsACopy) {
    if (access(testx11::kXclipPath, X_OK) != 0)
        GTEST_SKIP() << "xclip is not installed: scripts/install-deps installs it";
    start(KIV_KIVDEMO, kInvoiceTitle);
    const Window first = FWin;
    ASSERT_GT(FX.Spawn({KIV_KIVDEMO, "--window"}), 0);
    Window second = 0;
    ASSERT_TRUE(testx11::Eventually([&] {
        for (Window w : FX.FindWindows(kInvoiceTitle))
            if (w != first) second = w;
        return second != 0;
    })) << "the second invoice did not appear";
    // The second lies below the first's item table.
    XMoveWindow(dpy(), second, 200, 430);
    XFlush(dpy());

    // Where each shows its item table: the left end of the header row (a
    // line above its texts, where only the column lines break the button
    // face), its band, and the second item's row below it.
    struct Place {
        int left = 0, top = 0, bottom = 0, item2 = 0;
    };
    const auto locate = [&](Window w, Place& p) {
        FWin = w;
        return testx11::Eventually([&] {
            const Shot shot = grab();
            int textLeft = 0;
            if (count(shot, kMaroon) < 200 || !findHeader(shot, textLeft, p.top, p.bottom)) return false;
            p.left = -1;
            for (int x = 0, run = 0; x < shot.Width && p.left < 0; ++x) {
                run = shot.At(x, p.top + 2) == kInvoiceFace ? run + 1 : 0;
                if (run == 20) p.left = x - 19;
            }
            const int x = textLeft + 200;  // a blank part of the first description
            int line = p.bottom + 12;
            while (line < shot.Height && shot.At(x, line) == shot.At(x, p.bottom + 12)) ++line;
            p.item2 = line + 12;
            return p.left >= 0 && line < shot.Height;
        });
    };
    Place a, b;
    ASSERT_TRUE(locate(second, b)) << "the second window does not show its invoice";
    ASSERT_TRUE(locate(first, a)) << "the first window does not show its invoice";

    FWin = first;
    click(a.left + 20, (a.top + a.bottom) / 2);
    ctrlSym(XK_x);
    ASSERT_TRUE(clipboardReads("序号\n")) << "xclip reads: " << FText;
    const Atom clipboard = XInternAtom(dpy(), "CLIPBOARD", False);
    const Window firstOwns = XGetSelectionOwner(dpy(), clipboard);
    FWin = second;
    click(b.left + 20, (b.top + b.bottom) / 2);
    ctrlSym(XK_x);
    ASSERT_TRUE(testx11::Eventually([&] {
        const Window owner = XGetSelectionOwner(dpy(), clipboard);
        return owner != None && owner != firstOwns;
    })) << "the second program did not take the clipboard";
    // The second now holds the clipboard; the first pastes its cut.  The
    // pasted cell brings its column's width, the grid's own format being
    // the only one that carries it: the line after the first column of the
    // header row moves from the description's end to 40 pixels on.
    FWin = first;
    const auto secondColumnLine = [&](const Shot& shot) {
        int x = a.left + 42;
        while (x < shot.Width && shot.At(x, a.top + 2) == kInvoiceFace) ++x;
        return x - a.left;
    };
    EXPECT_GT(secondColumnLine(grab()), 200);
    click(a.left + 100, a.item2);
    ctrlSym(XK_v);
    EXPECT_TRUE(testx11::Eventually([&] { return secondColumnLine(grab()) < 100; }))
        << "the second program's cells did not arrive in the grid's own format";
    // The first program's own cut header keeps its text.
    click(a.left + 20, (a.top + a.bottom) / 2);
    ctrlSym(XK_c);
    EXPECT_TRUE(clipboardReads("序号\n")) << "xclip reads: " << FText;
    closeAndExpectExit();
}

// The whole invoice copied with Ctrl+A and Ctrl+C in the program is pasted
// at A1 of an empty grid in another (this test, whose reads take in twice the
// text but less than the copied cells' block): the texts arrive as a table,
// and a message says that the cells' formats were left out, where the paste
// used to change nothing and say nothing.
TEST_F(GridWindow, AWholeSheetTooLargeToTakeInPastesAsItsTextAndSaysSo) {
    if (access(testx11::kXclipPath, X_OK) != 0)
        GTEST_SKIP() << "xclip is not installed: scripts/install-deps installs it";
    start(KIV_KIVDEMO, kInvoiceTitle);
    int left = 0, top = 0, bottom = 0;
    ASSERT_TRUE(testx11::Eventually([&] {
        const Shot shown = grab();
        return count(shown, kMaroon) > 200 && findHeader(shown, left, top, bottom);
    })) << "the window does not show the invoice grid";
    click(left + 200, bottom + 12);
    ctrlSym(XK_a);
    ctrlSym(XK_c);
    std::string block, text;
    ASSERT_TRUE(testx11::Eventually([&] {
        return FX.ReadClipboard("application/x-kivlib-KivGridFormat", block) && block.size() > 1000 &&
               FX.ReadClipboard("UTF8_STRING", text) && text.find('\t') != std::string::npos;
    })) << "the program did not copy its whole sheet";
    ASSERT_LT(text.size() * 2, block.size());

    x11::TSelectionLimits limits;
    limits.MaxRead = text.size() * 2;
    Clipboard().SetHost(x11::MakeSelectionClipboard(FX.GetName().c_str(), limits));
    struct Restore {
        ~Restore() {
            Clipboard().SetHost(nullptr);
            MessageBoxService::Reset();
        }
    } restore;
    MessageBoxService::Reset();
    const TTableText table = SplitTableText(Utf8ToUtf16(text));
    TForm form(nullptr);
    auto grid = std::make_unique<TKivGrid>(&form);
    grid->SetParent(&form);
    grid->SetRows(static_cast<int>(table.LineCount()) + 2);
    grid->SetCols(40);
    grid->SetOptions(grid->GetOptions().Include(kgoEditing));
    grid->SetFocusCell(0, 0);
    grid->PasteFromClipBoard(false);

    for (std::size_t line = 0; line < table.LineCount(); ++line)
        for (std::size_t field = 0; field < table.FieldCount(line); ++field) {
            const TCellInfo* cell = grid->PeekCell(static_cast<int>(line), static_cast<int>(field));
            ASSERT_EQ(cell ? cell->GetText() : WideString(), WideString(table.Field(line, field)))
                << line << "," << field;
        }
    const auto& boxes = MessageBoxService::Records();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(boxes[0].Text).rfind("Only the texts of the copied cells were pasted", 0), 0u)
        << Utf16ToUtf8(boxes[0].Text);
    closeAndExpectExit();
}

}  // namespace
}  // namespace kiv
