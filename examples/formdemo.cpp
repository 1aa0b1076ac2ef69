// A form with a custom control, driven by input the way a user would drive
// it, and written out as a picture: the window system working headless.
// With --window the form is shown in a real window on the X display instead,
// for a person to click and type into; the program ends when it is closed.
// Usage: formdemo [output folder]   (writes formdemo.png there)
//        formdemo --window
#include <cstdio>
#include <string>

#include "platform/controls/Panel.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Forms.h"
#include "platform/windows/TestInput.h"
#include "platform/x11/X11Presenter.h"

namespace {

using namespace kiv;

// A board of cells: a click selects a cell, arrows move the selection,
// typed characters go into the selected cell.
class TCellBoard : public TCustomControl {
public:
    static constexpr int kCols = 6, kRows = 4, kCellW = 50, kCellH = 24;

    explicit TCellBoard(TComponent* AOwner) : TCustomControl(AOwner) {
        FControlStyle |= csOpaque | csCaptureMouse | csClickEvents | csDoubleClicks;
        SetTabStop(true);
        FColor = clWindow;
    }

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        Params.ExStyle |= WS_EX_CLIENTEDGE;
        Params.WindowClass.style = CS_DBLCLKS;
    }

    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_GETDLGCODE) {
            Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return;
        }
        TCustomControl::Dispatch(Message);
    }

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        if (CanFocus()) SetFocus();
        select(Y / kCellH, X / kCellW);
        TCustomControl::MouseDown(Button, Shift, X, Y);
    }

    void KeyDown(Word& Key, TShiftState Shift) override {
        switch (Key) {
            case VK_LEFT:
                select(FRow, FCol - 1);
                break;
            case VK_RIGHT:
                select(FRow, FCol + 1);
                break;
            case VK_UP:
                select(FRow - 1, FCol);
                break;
            case VK_DOWN:
                select(FRow + 1, FCol);
                break;
            default:
                break;
        }
        TCustomControl::KeyDown(Key, Shift);
    }

    void KeyPress(WideChar& Key) override {
        if (Key >= 32) {
            FTexts[FRow][FCol] += Key;
            invalidateCell(FRow, FCol);
        }
        TCustomControl::KeyPress(Key);
    }

    void Paint() override {
        TCanvas* c = GetCanvas();
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(FColor);
        c->FillRect(GetClientRect());
        c->SetFont(GetFont());
        for (int r = 0; r < kRows; ++r) {
            for (int col = 0; col < kCols; ++col) {
                TRect cell = cellRect(r, col);
                const bool selected = r == FRow && col == FCol;
                c->GetBrush()->SetStyle(bsSolid);
                c->GetBrush()->SetColor(selected ? clHighlight : clWindow);
                c->FillRect(cell);
                c->GetBrush()->SetColor(clSilver);
                c->FrameRect(Rect(cell.Left, cell.Top, cell.Right + 1, cell.Bottom + 1));
                c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
                c->GetBrush()->SetStyle(bsClear);
                TRect text = Rect(cell.Left + 3, cell.Top, cell.Right - 2, cell.Bottom);
                DrawText(c, FTexts[r][col], text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }
    }

private:
    static TRect cellRect(int row, int col) { return Bounds(col * kCellW, row * kCellH, kCellW, kCellH); }
    void invalidateCell(int row, int col) {
        if (!HandleAllocated()) return;
        const TRect r = Rect(col * kCellW, row * kCellH, (col + 1) * kCellW + 1, (row + 1) * kCellH + 1);
        InvalidateRect(GetHandle(), &r, false);
    }
    void select(int row, int col) {
        if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
        invalidateCell(FRow, FCol);
        FRow = row;
        FCol = col;
        invalidateCell(FRow, FCol);
    }

    int FRow = 0, FCol = 0;
    WideString FTexts[kRows][kCols];
};

}  // namespace

int main(int argc, char** argv) {
    const bool inWindow = argc > 1 && std::string(argv[1]) == "--window";
    const std::string outDir = argc > 1 && !inWindow ? argv[1] : ".";
    const std::string file = outDir + "/formdemo.png";
    if (inWindow && !x11::InstallPresenterIfDisplay()) {
        std::fprintf(stderr,
                     "formdemo: --window needs an X display (DISPLAY is unset or cannot be opened)\n");
        return 1;
    }

    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(inWindow ? bsSizeable : bsSingleForm);
    form->SetCaption(u"Kivlib form demo");
    form->SetBounds(100, 100, 0, 0);
    form->SetClientWidth(TCellBoard::kCols * TCellBoard::kCellW + 24);
    form->SetClientHeight(TCellBoard::kRows * TCellBoard::kCellH + 60);

    auto* title = new TPanel(form.get());
    title->SetParent(form.get());
    title->SetAlign(alTop);
    title->SetHeight(28);
    title->SetCaption(u"单元格 — click, type, arrows");

    auto* board = new TCellBoard(form.get());
    board->SetParent(form.get());
    board->SetBounds(10, 36, TCellBoard::kCols * TCellBoard::kCellW + 4,
                     TCellBoard::kRows * TCellBoard::kCellH + 4);

    if (inWindow) {
        // The person drives it; closing the window ends the loop.
        form->SetActiveControl(board);
        Application->SetMainForm(form.get());
        Application->Run();
        return 0;
    }

    form->Show();
    Application->ProcessMessages();

    // What a user does: click a cell, type, move with the arrows, type again.
    const HWND h = board->GetHandle();
    TestInput::Click(h, TPoint{TCellBoard::kCellW + 10, TCellBoard::kCellH + 10});
    TestInput::TypeText(u"Kiv");
    TestInput::KeyPress(VK_RIGHT);
    TestInput::KeyPress(VK_DOWN);
    TestInput::TypeText(u"发票 42");

    if (!TestInput::SaveWindowPng(form->GetHandle(), file)) {
        std::fprintf(stderr, "formdemo: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("formdemo: wrote %s\n", file.c_str());
    return 0;
}
