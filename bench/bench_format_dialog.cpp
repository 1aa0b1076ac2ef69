// Opening the cell format dialog against opening a plain form of the same
// controls, alternately in one run (the median of each is kept).
//
// Dialog: create TfrmEntityStyle, load a formatted cell (SetCell), show it,
// paint it whole, free it.  Plain form: the same controls - kinds, places,
// captions, texts, list items and pictures, copied once from a dialog
// before timing - built by plain code, shown, painted and freed.  What the
// dialog adds is its loading and page logic (font families, sizes and
// scripts, samples, palette, previews); it should cost little beside the
// controls themselves.  Prints both times and, last, "format dialog open
// ratio: X" (dialog / plain form).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "bench/BenchStats.h"
#include "controls/EntityStyleForm.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/Forms.h"

using namespace kiv;

namespace {

using Clock = std::chrono::steady_clock;
// Each side is timed fifteen times after one untimed warm-up, and only the median of each side is
// printed.
constexpr int kRounds = 15;

// One control of the dialog as the plain form rebuilds it.
struct ControlCopy {
    // Builds the twin with the plain form as owner and the twin already made for SourceParent as
    // its parent, then returns the new control.
    std::function<TControl*(TComponent* Owner, TWinControl* Parent)> Make;
    // A windowed twin is recorded in openPlain's map under this key, so that controls described
    // later under it can find their parent.
    const TControl* Source;
    // Looked up in openPlain's map; describe emits every parent before its children, so the lookup
    // finds a twin already made.
    const TWinControl* SourceParent;
};

// Gives cell (2,2) non-default settings for number type, digits, separators, alignment, font,
// fill, frames and cell type, so SetCell has real values to load into the dialog's controls.
std::unique_ptr<TKivGrid> formattedGrid() {
    auto grid = std::make_unique<TKivGrid>(nullptr);
    grid->SetCols(6);
    grid->SetRows(6);
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetValueType(vtFloat);
    cell->SetDigits(2);
    cell->SetThousandSeparators(true);
    cell->SetAlignment(taRightJustify);
    cell->GetFont()->SetName(u"Liberation Sans");
    cell->GetFont()->SetStyle(fsBold);
    cell->GetFont()->SetColor(0x336699);
    cell->SetBackColor(0xCCFFFF);
    cell->SetTopFrame(true);
    cell->SetBottomFrame(true);
    cell->SetBottomFrameWidth(2);
    cell->SetCellType(ctSpinEdit);
    return grid;
}

// ProcessMessages runs first so messages queued by Show are handled before painting. The form is
// then drawn into an offscreen canvas of its own size on a white background.
void paintWhole(TForm& Form) {
    Application->ProcessMessages();
    TImageCanvas canvas(Form.GetWidth(), Form.GetHeight(), clWhite);
    Form.PaintTo(&canvas, 0, 0);
}

// The plain twin of one control: same kind, place, visibility, caption or
// text, items and picture; none of the dialog's handlers or owner drawing.
template <class T>
T* twin(const TControl* Source, TComponent* Owner, TWinControl* Parent) {
    // Owned by Owner, so the twin is freed with the plain form when that form leaves scope.
    auto* c = new T(Owner);
    c->SetParent(Parent);
    c->SetBounds(Source->GetLeft(), Source->GetTop(), Source->GetWidth(), Source->GetHeight());
    c->SetVisible(Source->GetVisible());
    return c;
}

// Describes Parent's subtree (parents before children) as plain-control makers.
void describe(TWinControl* Parent, std::vector<ControlCopy>& Out) {
    for (int i = 0; i < Parent->GetControlCount(); ++i) {
        TControl* s = Parent->GetControls(i);
        std::function<TControl*(TComponent*, TWinControl*)> make;
        // The casts are tried in this order and the first match wins, so a control that fits
        // several kinds takes the earliest branch.
        if (auto* sheet = dynamic_cast<TTabSheet*>(s)) {
            // Each maker captures a pointer into the source dialog. The dialog described must
            // therefore outlive every call to Make.
            make = [sheet](TComponent* o, TWinControl* p) {
                auto* t = new TTabSheet(o);
                // Assumes the tab sheet's parent twin is a TPageControl, which the TPageControl
                // branch below produces for the source's page control.
                t->SetPageControl(static_cast<TPageControl*>(p));
                t->SetCaption(sheet->GetCaption());
                return t;
            };
        } else if (auto* page = dynamic_cast<TPage*>(s)) {
            make = [page](TComponent*, TWinControl* p) {
                // Notebook pages are not built by twin; AddPage creates the page, and the page is
                // then recorded as the parent for its own children.
                return static_cast<TNotebook*>(p)->AddPage(page->GetCaption());
            };
        } else if (dynamic_cast<TPageControl*>(s)) {
            make = [s](TComponent* o, TWinControl* p) { return twin<TPageControl>(s, o, p); };
        } else if (dynamic_cast<TNotebook*>(s)) {
            make = [s](TComponent* o, TWinControl* p) { return twin<TNotebook>(s, o, p); };
        } else if (auto* list = dynamic_cast<TListBox*>(s)) {
            make = [list](TComponent* o, TWinControl* p) {
                auto* t = twin<TListBox>(list, o, p);
                t->GetItems()->Assign(list->GetItems());
                t->SetItemIndex(list->GetItemIndex());
                return t;
            };
        } else if (auto* combo = dynamic_cast<TComboBox*>(s)) {
            make = [combo](TComponent* o, TWinControl* p) {
                auto* t = twin<TComboBox>(combo, o, p);
                // The style is set to a drop-down list whatever the source's style is; only the
                // items and the selection are copied.
                t->SetStyle(csDropDownList);
                t->GetItems()->Assign(combo->GetItems());
                t->SetItemIndex(combo->GetItemIndex());
                return t;
            };
        } else if (auto* edit = dynamic_cast<TEdit*>(s)) {
            make = [edit](TComponent* o, TWinControl* p) {
                auto* t = twin<TEdit>(edit, o, p);
                t->SetText(edit->GetText());
                return t;
            };
        } else if (auto* box = dynamic_cast<TCheckBox*>(s)) {
            make = [box](TComponent* o, TWinControl* p) {
                auto* t = twin<TCheckBox>(box, o, p);
                t->SetCaption(box->GetCaption());
                t->SetChecked(box->GetChecked());
                return t;
            };
        } else if (auto* radio = dynamic_cast<TRadioButton*>(s)) {
            make = [radio](TComponent* o, TWinControl* p) {
                auto* t = twin<TRadioButton>(radio, o, p);
                t->SetCaption(radio->GetCaption());
                return t;
            };
        } else if (auto* button = dynamic_cast<TButton*>(s)) {
            make = [button](TComponent* o, TWinControl* p) {
                auto* t = twin<TButton>(button, o, p);
                t->SetCaption(button->GetCaption());
                return t;
            };
        } else if (auto* group = dynamic_cast<TGroupBox*>(s)) {
            make = [group](TComponent* o, TWinControl* p) {
                auto* t = twin<TGroupBox>(group, o, p);
                t->SetCaption(group->GetCaption());
                return t;
            };
        } else if (auto* panel = dynamic_cast<TPanel*>(s)) {
            make = [panel](TComponent* o, TWinControl* p) {
                auto* t = twin<TPanel>(panel, o, p);
                t->SetCaption(panel->GetCaption());
                t->SetBevelOuter(panel->GetBevelOuter());
                return t;
            };
        } else if (dynamic_cast<TUpDown*>(s)) {
            make = [s](TComponent* o, TWinControl* p) { return twin<TUpDown>(s, o, p); };
        } else if (dynamic_cast<TDateTimePicker*>(s)) {
            make = [s](TComponent* o, TWinControl* p) { return twin<TDateTimePicker>(s, o, p); };
        } else if (auto* label = dynamic_cast<TLabel*>(s)) {
            make = [label](TComponent* o, TWinControl* p) {
                auto* t = twin<TLabel>(label, o, p);
                // Turning AutoSize off keeps the copied bounds instead of letting the caption
                // resize the label.
                t->SetAutoSize(false);
                t->SetCaption(label->GetCaption());
                return t;
            };
        } else if (auto* image = dynamic_cast<TImage*>(s)) {
            make = [image](TComponent* o, TWinControl* p) {
                auto* t = twin<TImage>(image, o, p);
                t->SetPicture(image->GetPicture());
                return t;
            };
        } else if (auto* speed = dynamic_cast<TSpeedButton*>(s)) {
            make = [speed](TComponent* o, TWinControl* p) {
                auto* t = twin<TSpeedButton>(speed, o, p);
                t->SetFlat(speed->GetFlat());
                t->SetGroupIndex(speed->GetGroupIndex());
                t->SetGlyph(speed->GetGlyph());
                t->SetDown(speed->GetDown());
                return t;
            };
        } else if (dynamic_cast<TShape*>(s)) {
            make = [s](TComponent* o, TWinControl* p) { return twin<TShape>(s, o, p); };
        } else {
            // The border previews: a windowless control of the same size.
            make = [s](TComponent* o, TWinControl* p) { return twin<TShape>(s, o, p); };
        }
        // Pushed before the recursion, which gives the parents-before-children order that
        // openPlain relies on.
        Out.push_back({make, s, Parent});
        // Only windowed controls are searched for children. The entries follow a depth-first walk
        // of the dialog.
        if (auto* w = dynamic_cast<TWinControl*>(s)) describe(w, Out);
    }
}

// The timed span covers creation, SetCell, Show, the paint and destruction at the end of the
// block. It also includes the ProcessMessages after it, so messages left by freeing the dialog
// count too.
double openDialog(TKivGrid& Grid) {
    const auto start = Clock::now();
    {
        TfrmEntityStyle dialog(nullptr);
        dialog.SetCell(2, 2, &Grid);
        dialog.Show();
        paintWhole(dialog);
    }
    Application->ProcessMessages();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Uses the same bracket as openDialog (build, show, paint, free, then process messages), so the
// two times differ only in what is built.
double openPlain(const TfrmEntityStyle& Template, const std::vector<ControlCopy>& Copies) {
    const auto start = Clock::now();
    {
        TForm form(nullptr);
        form.SetBorderStyle(bsDialog);
        form.SetCaption(Template.GetCaption());
        form.GetFont()->Assign(*Template.GetFont());
        form.SetClientWidth(Template.GetClientWidth());
        form.SetClientHeight(Template.GetClientHeight());
        // Maps each source windowed control to its twin. It is seeded with the dialog mapped to
        // the form, so top-level controls get the form as their parent; at() throws
        // std::out_of_range for a parent with no twin.
        std::map<const TControl*, TWinControl*> made{{&Template, &form}};
        for (const ControlCopy& c : Copies) {
            TControl* control = c.Make(&form, made.at(c.SourceParent));
            // Only windowed twins are recorded, since only they serve as parents in the copies.
            if (auto* w = dynamic_cast<TWinControl*>(control)) made[c.Source] = w;
        }
        form.Show();
        paintWhole(form);
    }
    Application->ProcessMessages();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    auto grid = formattedGrid();
    // A separate dialog loaded with the same cell serves as the template. It lives until main
    // returns, because the makers in copies point into its controls.
    TfrmEntityStyle model(nullptr);
    model.SetCell(2, 2, grid.get());
    std::vector<ControlCopy> copies;
    // The description is built once, before any timing, so the plain side's time holds no walk of
    // the dialog.
    describe(&model, copies);

    // Warm up fonts, caches and the heap.
    openDialog(*grid);
    openPlain(model, copies);
    std::vector<double> dialog, plain;
    // The dialog and the plain form alternate within each round, so a slow spell affects both
    // lists alike.
    for (int i = 0; i < kRounds; ++i) {
        dialog.push_back(openDialog(*grid));
        plain.push_back(openPlain(model, copies));
    }
    const double dialogTime = median(dialog), plainTime = median(plain);
    std::printf("controls: %zu\n", copies.size());
    std::printf("format dialog: %.3f ms\n", dialogTime * 1e3);
    std::printf("plain form: %.3f ms\n", plainTime * 1e3);
    // For example, 12 ms for the dialog against 8 ms for the plain form prints 1.500.
    std::printf("format dialog open ratio: %.3f\n", dialogTime / plainTime);
    return 0;
}
