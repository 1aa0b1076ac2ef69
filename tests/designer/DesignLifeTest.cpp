// The designer's life cycle: the mode's apply items, showing (the inspector
// window and the focus come once the form is on screen), the ways out (OK,
// Cancel, the close box) with their question, the modified flag, the
// designer's message box and tearing down.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/InspForm.h"
#include "designer/KivDesign.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Messages.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/ImageList.h"
#include "platform/print/PrintUnits.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Input.h"
#include "platform/windows/Monitors.h"
#include "platform/windows/TestInput.h"
#include "printing/KivPrint.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Step = std::function<void(TfrmDesign&)>;

class DesignLifeTest : public test::WindowsTest {
protected:
    void TearDown() override {
        Application->OnIdle = nullptr;
        TfrmDesign::OnDesignerShow = nullptr;
        designer.reset();
        WindowsTest::TearDown();
    }
    // A new designer in the mode, its grid 4 x 3 with a text at 1, 1.
    TfrmDesign& makeDesigner(bool internal) {
        designer.reset();
        designer = std::make_unique<TfrmDesign>(Application);
        designer->SetInternalDesign(internal);
        // A small window keeps the rounds cheap; the life cycle does not
        // depend on the size.
        designer->SetWindowState(wsNormal);
        designer->SetBounds(0, 0, 640, 480);
        TKivGrid* grid = designer->KivGrid1;
        grid->SetDesignerGrid(true);
        grid->SetCols(3);
        grid->SetRows(4);
        grid->Cells(1, 1)->SetText(u"text");
        return *designer;
    }
    // Shows the designer modally and runs one step at each idle of its loop
    // (the first once it is on screen with its inspector); a designer still
    // open after the last step is ended with mrAbort and the test fails, as
    // does one that closes before its last step unless MayEndEarly.
    TModalResult runModal(TfrmDesign& d, std::vector<Step> steps, bool MayEndEarly = false) {
        size_t next = 0;
        Application->OnIdle = [&](TObject*, bool& Done) {
            Done = false;
            if (d.GetModalResult() != mrNone) return;
            if (next < steps.size()) {
                steps[next++](d);
            } else {
                ADD_FAILURE() << "the designer stayed open";
                d.SetModalResult(mrAbort);
            }
        };
        const TModalResult result = d.ShowModal();
        Application->OnIdle = nullptr;
        if (!MayEndEarly) {
            EXPECT_EQ(next, steps.size()) << "the designer closed before its last step";
        }
        return result;
    }
    std::unique_ptr<TfrmDesign> designer;
};

bool inspectorShowing(const TfrmDesign& d) {
    return d.FInspectorForm && d.FInspectorForm->HandleAllocated() &&
           IsWindowVisible(d.FInspectorForm->GetHandle());
}

// ---- Mode ----

TEST_F(DesignLifeTest, ApplyItemsShowInInternalModeOnly) {
    for (const bool internal : {true, false}) {
        SCOPED_TRACE(internal ? "internal" : "file");
        TfrmDesign& d = makeDesigner(internal);
        EXPECT_EQ(d.GetInternalDesign(), internal);
        EXPECT_EQ(d.menOK->GetVisible(), internal);
        EXPECT_EQ(d.menLineOK->GetVisible(), internal);
        EXPECT_EQ(d.btnOK->GetVisible(), internal);
        EXPECT_EQ(d.btnLineOK->GetVisible(), internal);
        EXPECT_TRUE(d.menCancel->GetVisible());
        EXPECT_TRUE(d.btnCancel->GetVisible());
    }
}

// ---- Showing ----

TEST_F(DesignLifeTest, ShowingLogsInOnceOnScreen) {
    TfrmDesign& d = makeDesigner(true);
    d.OnFilteredEvent(nullptr);  // a flag left from before showing
    // The design's paper reaches the printer once the form is on screen.
    ASSERT_LT(PrinterWidth(), PrinterHeight());
    d.FDesignPrint->SetOrientation(poLandscape);
    ASSERT_TRUE(d.GetModified());
    ASSERT_FALSE(inspectorShowing(d));
    bool checked = false;
    runModal(d, {[&](TfrmDesign& d) {
                     EXPECT_TRUE(inspectorShowing(d));
                     EXPECT_TRUE(d.menInspector->GetChecked());
                     EXPECT_EQ(d.KivGrid1->GetRealRow(), 0);
                     EXPECT_EQ(d.KivGrid1->GetRealCol(), 0);
                     EXPECT_FALSE(d.GetModified());
                     EXPECT_GT(PrinterWidth(), PrinterHeight());
                     EXPECT_TRUE(IsWindowVisible(d.GetHandle()));
                     EXPECT_EQ(GetFocus(), d.KivGrid1->GetHandle());
                     checked = true;
                 },
                 [](TfrmDesign& d) {
                     // Hiding the inspector window unchecks its menu item.
                     d.FInspectorForm->Hide();
                     EXPECT_FALSE(d.menInspector->GetChecked());
                     d.btnOKClick(nullptr);
                 }});
    EXPECT_TRUE(checked);
    d.FDesignPrint->SetOrientation(poPortrait);
    d.FDesignPrint->SettingPrinter();
}

// ---- The ways out ----

enum class Way { OK, Cancel, CloseBox };

void take(TfrmDesign& d, Way way) {
    switch (way) {
        case Way::OK:
            d.btnOKClick(nullptr);
            break;
        case Way::Cancel:
            d.btnCancelClick(nullptr);
            break;
        case Way::CloseBox:
            PostMessage(d.GetHandle(), WM_CLOSE, 0, 0);
            break;
    }
}

TEST_F(DesignLifeTest, WaysOutAskBeforeChangesAreLost) {
    struct Case {
        const char* name;
        bool internal;
        bool modified;
        std::vector<Way> ways;     // one per idle; later ones only when it stayed open
        std::vector<int> answers;  // to the questions, in order
        TModalResult result;
    };
    // File mode here has no file name and Save As is cancelled (no dialog
    // answers), so Yes saves nothing and the designer must stay open.
    const Case cases[] = {
        {"clean OK", true, false, {Way::OK}, {}, mrOk},
        {"clean Cancel", true, false, {Way::Cancel}, {}, mrCancel},
        {"clean close box", true, false, {Way::CloseBox}, {}, mrCancel},
        {"clean file Cancel", false, false, {Way::Cancel}, {}, mrCancel},
        {"modified OK asks nothing", true, true, {Way::OK}, {}, mrOk},
        {"Cancel, Yes applies", true, true, {Way::Cancel}, {IDYES}, mrOk},
        {"Cancel, No drops", true, true, {Way::Cancel}, {IDNO}, mrCancel},
        {"Cancel, Cancel stays; close box asks again",
         true,
         true,
         {Way::Cancel, Way::CloseBox},
         {IDCANCEL, IDNO},
         mrCancel},
        {"close box, Yes applies", true, true, {Way::CloseBox}, {IDYES}, mrOk},
        {"close box, No drops", true, true, {Way::CloseBox}, {IDNO}, mrCancel},
        {"close box, Cancel stays; Cancel asks again",
         true,
         true,
         {Way::CloseBox, Way::Cancel},
         {IDCANCEL, IDYES},
         mrOk},
        {"file Cancel, No drops", false, true, {Way::Cancel}, {IDNO}, mrCancel},
        {"file Cancel, Yes unsaved stays",
         false,
         true,
         {Way::Cancel, Way::CloseBox},
         {IDYES, IDNO},
         mrCancel},
        {"file close box, Yes unsaved stays",
         false,
         true,
         {Way::CloseBox, Way::Cancel},
         {IDYES, IDNO},
         mrCancel},
        {"file close box, Cancel stays",
         false,
         true,
         {Way::CloseBox, Way::CloseBox},
         {IDCANCEL, IDNO},
         mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        for (int answer : c.answers) MessageBoxService::QueueAnswer(answer);
        TfrmDesign& d = makeDesigner(c.internal);
        std::vector<Step> steps;
        for (size_t i = 0; i < c.ways.size(); ++i)
            steps.push_back([&c, i](TfrmDesign& d) {
                if (i == 0 && c.modified) d.OnFilteredEvent(nullptr);
                EXPECT_TRUE(inspectorShowing(d));
                take(d, c.ways[i]);
            });
        EXPECT_EQ(runModal(d, steps), c.result);
        EXPECT_FALSE(inspectorShowing(d)) << "every way out closes the inspector window";
        const auto& boxes = MessageBoxService::Records();
        ASSERT_EQ(boxes.size(), c.answers.size());
        for (const auto& box : boxes) {
            EXPECT_EQ(box.Text, LoadResString(c.internal ? SApplyWarning : SSaveWarning));
            EXPECT_EQ(box.Caption, u"提示");
            EXPECT_EQ(box.Flags, 0x43u);
            EXPECT_EQ(box.Owner, d.GetHandle());
        }
    }
}

// File mode, Yes to the question: the designer ends exactly when the design
// reached its file; a save into a folder that does not exist (it raises)
// keeps the designer open with the design, and OK still ends it.
TEST_F(DesignLifeTest, FileModeYesEndsOnlyWhenTheDesignWasSaved) {
    char pattern[] = "/tmp/kivdlifeXXXXXX";
    const std::string dir = mkdtemp(pattern);
    struct Case {
        const char* name;
        std::string file;
        bool mustStayOpen;
    };
    const Case cases[] = {
        {"saved to its file", dir + "/design.kld", false},
        {"the save raises", dir + "/missing/design.kld", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxService::Reset();
        MessageBoxService::QueueAnswer(IDYES);
        TfrmDesign& d = makeDesigner(false);
        const WideString file = AnsiToWide(c.file);
        d.SetFileName(file);
        bool stayedOpen = false;
        const TModalResult result = runModal(d,
                                             {[](TfrmDesign& d) {
                                                  d.OnFilteredEvent(nullptr);
                                                  d.btnCancelClick(nullptr);
                                              },
                                              [&](TfrmDesign& d) {
                                                  // Still open: the design is all there.
                                                  stayedOpen = true;
                                                  EXPECT_TRUE(d.GetModified());
                                                  EXPECT_EQ(d.KivGrid1->Cells(1, 1)->GetText(), u"text");
                                                  d.btnOKClick(nullptr);
                                              }},
                                             true);
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(stayedOpen, !FileExists(file));
        if (c.mustStayOpen) {
            EXPECT_TRUE(stayedOpen);
        }
        int questions = 0;
        for (const auto& box : MessageBoxService::Records())
            questions += box.Text == LoadResString(SSaveWarning);
        EXPECT_EQ(questions, 1);
        DeleteFile(file);
    }
    rmdir(dir.c_str());
}

TEST_F(DesignLifeTest, TypedTextIsCommittedBeforeOk) {
    TfrmDesign& d = makeDesigner(true);
    TKivGrid* grid = d.KivGrid1;
    grid->SetOptions(TKivGridOptions(grid->GetOptions()).Include(kgoEditing));
    EXPECT_EQ(runModal(d, {[](TfrmDesign& d) {
                               d.KivGrid1->SetRow(1);
                               d.KivGrid1->SetCol(1);
                               TestInput::TypeText(u"typed 打字");
                           },
                           [](TfrmDesign& d) {
                               ASSERT_TRUE(d.KivGrid1->GetEditorMode());
                               ASSERT_FALSE(d.GetModified());
                               d.btnOKClick(nullptr);
                               EXPECT_FALSE(d.KivGrid1->GetEditorMode());
                           }}),
              mrOk);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"typed 打字");
    EXPECT_TRUE(d.GetModified());
}

// ---- Modified flag ----

TEST_F(DesignLifeTest, ModifiedRules) {
    struct Case {
        const char* name;
        int row, col;  // the focus before the event; -1: none
        std::function<void(TfrmDesign&)> event;
        bool modified;
    };
    const Case cases[] = {
        {"SetModifiedTrue on a cell", 1, 1, [](TfrmDesign& d) { d.SetModifiedTrue(); }, true},
        {"SetModifiedTrue without a focus cell", -1, -1, [](TfrmDesign& d) { d.SetModifiedTrue(); }, false},
        {"a committed cell", 1, 1, [](TfrmDesign& d) { d.KivGrid1UpdateData(d.KivGrid1, 1, 1); }, true},
        {"a committed cell without a focus cell", -1, -1,
         [](TfrmDesign& d) { d.KivGrid1UpdateData(d.KivGrid1, 1, 1); }, false},
        {"filtered", -1, -1, [](TfrmDesign& d) { d.OnFilteredEvent(d.KivGrid1); }, true},
        {"a key does nothing", 1, 1,
         [](TfrmDesign& d) {
             Word key = VK_DELETE;
             d.KivGrid1KeyDown(d.KivGrid1, key, {});
             d.FormKeyDown(&d, key, {});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmDesign& d = makeDesigner(true);
        d.KivGrid1->SetRow(c.row);
        d.KivGrid1->SetCol(c.col);
        ASSERT_EQ(d.KivGrid1->GetRealRow(), c.row);
        ASSERT_FALSE(d.GetModified());
        c.event(d);
        EXPECT_EQ(d.GetModified(), c.modified);
    }
}

// ---- Message box ----

// The application window sits on a second monitor; the designer is active
// on the first.  The box shows owned by the designer, with the application
// window on the centre of the designer's whole monitor (not its work area),
// which goes back afterwards; then the design grid has the focus.
TEST_F(DesignLifeTest, MessageBoxOnTheDesignersMonitorThenTheGridHasTheFocus) {
    WindowSystem::AddMonitor({1920, 0, 3840, 1080}, {1920, 0, 3840, 1000});
    const HWND app = Application->GetHandle();
    SetWindowPos(app, nullptr, 2500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TRect before, atBox;
    ASSERT_TRUE(GetWindowRect(app, before));
    TfrmDesign& d = makeDesigner(true);
    int answer = 0;
    runModal(d, {[&](TfrmDesign& d) {
                 // Another control has the focus; a probe holding the capture notes
                 // where the application window stands when the box takes the input.
                 d.FInspectorForm->SetFocus();
                 const HWND probe = TopLevel(10, 10, 20, 20);
                 test::Reactions()[probe] = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
                     if (msg == WM_CANCELMODE) GetWindowRect(app, atBox);
                     return false;
                 };
                 SetActiveWindow(d.GetHandle());
                 SetCapture(probe);
                 MessageBoxService::QueueAnswer(IDNO);
                 answer = d.MessageBox(u"是否保存所做的修改？", u"提示", MB_YESNO);
                 EXPECT_EQ(GetFocus(), d.KivGrid1->GetHandle());
                 EXPECT_EQ(GetActiveWindow(), d.GetHandle());
                 DestroyWindow(probe);
                 d.btnOKClick(nullptr);
             }});
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(atBox.Left, 960);
    EXPECT_EQ(atBox.Top, 540);
    TRect after;
    GetWindowRect(app, after);
    EXPECT_EQ(after, before);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    EXPECT_EQ(MessageBoxService::Records()[0].Owner, d.GetHandle());
    EXPECT_EQ(MessageBoxService::Records()[0].Text, u"是否保存所做的修改？");
    EXPECT_EQ(MessageBoxService::Records()[0].Flags, static_cast<UINT>(MB_YESNO));
}

// ---- Tearing down ----

// The names in a folder (but "." and "..").
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A temporary folder of the test's own while it lives.
class OwnTempDir {
public:
    OwnTempDir() {
        char pattern[] = "/tmp/kivdlifeXXXXXX";
        path = mkdtemp(pattern);
        if (const char* old = std::getenv("TMPDIR")) saved = old, hadOld = true;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~OwnTempDir() {
        if (hadOld)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
        for (const std::string& name : filesIn(path)) unlink((path + "/" + name).c_str());
        rmdir(path.c_str());
    }
    std::string path, saved;
    bool hadOld = false;
};

// Twenty rounds through the grid's entry, each ending another way; the
// sanitizers report any leak, and no temporary file stays behind.
TEST_F(DesignLifeTest, OpensAndClosesLeaveNothingBehind) {
    TKivGrid live(nullptr);
    live.SetCols(3);
    live.SetRows(5);
    live.Cells(2, 2)->SetText(u"live");
    TImageList images(nullptr);
    live.SetImages(&images);
    OwnTempDir temp;
    int round = 0, shown = 0;
    TfrmDesign::OnDesignerShow = [&](TfrmDesign& d) {
        // The design grid takes typing in fixed cells and the live grid's pictures.
        if (d.KivGrid1->GetDesignerGrid() && d.KivGrid1->GetImages() == &images) ++shown;
        Application->OnIdle = [&d, &round](TObject*, bool& Done) {
            Done = false;
            if (d.GetModalResult() != mrNone) return;
            take(d, static_cast<Way>(round % 3));
        };
    };
    for (round = 0; round < 20; ++round) live.DesignCells(round % 2 == 0, u"");
    Application->OnIdle = nullptr;
    EXPECT_EQ(shown, 20);
    EXPECT_EQ(live.Cells(2, 2)->GetText(), u"live");
    live.SetImages(nullptr);
    EXPECT_TRUE(filesIn(temp.path).empty());
}

}  // namespace
}  // namespace kiv
