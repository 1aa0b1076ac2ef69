// The designer's file commands on a designer built without a display: the
// file dialogs, the table-size dialog, page setup and message boxes are
// scripted; files go to a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/KivSmallDialogs.h"
#include "designer/KivAbout.h"
#include "designer/KivDesign.h"
#include "editing/InplaceEditor.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/print/PrintDialogs.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/Printers.h"
#include "platform/windows/Presenter.h"
#include "printing/KivPreview.h"
#include "printing/KivPrint.h"
#include "printing/PageSetupForm.h"
#include "printing/ReportObj.h"
#include "tests/designer/DesignTestUtil.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
// Named apart from the other designer test files compiled in the same batch.
namespace filecommandstest {

using test::TempDir;

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
std::string fileBytes(const WideString& Name) {
    std::ifstream in(Utf16ToUtf8(Name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes Bytes in binary mode, truncating any file already there. The temporary stream closes at
// the end of the statement.
void writeBytes(const WideString& Name, const std::string& Bytes) {
    std::ofstream(Utf16ToUtf8(Name), std::ios::binary) << Bytes;
}

using TTestDesign = test::TTestDesigner;

// Every test builds a fresh designer against a single printer. The dialog and message-box services
// are reset in both SetUp and TearDown, so no scripted answer or record carries over from one test
// to the next.
class DesignFileCommandsTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        Printer()->SetPrinterList({TPrinterInfo{u"Kivlib PDF"}});
        d = std::make_unique<TTestDesign>(nullptr);
        grid = d->GetGrid();
        // Gives the grid its window handle before any command runs against it.
        grid->HandleNeeded();
    }
    void TearDown() override {
        // OnIdle is cleared before the designer is destroyed, so a pending onModal step cannot run
        // against freed forms.
        Application->OnIdle = nullptr;
        d.reset();
        DialogService::Reset();
        MessageBoxService::Reset();
        Printer()->ResetPrinterList();
        WindowsTest::TearDown();
    }
    // The next open or save dialogs of Kind choose Name (nullopt: cancelled).
    void fileDialogAnswers(TCommonDialogKind Kind, std::optional<WideString> Name) {
        // The handler stays in place until it is replaced or reset, so it answers every later
        // request of that Kind. Returning false plays a cancelled dialog. Returning true hands
        // back the chosen name through the request's file-dialog data.
        DialogService::SetHandler(Kind, [Name](TDialogRequest& Request) {
            if (!Name) return false;
            static_cast<TFileDialogData*>(Request.Data)->FileName = *Name;
            return true;
        });
    }
    int requestsOf(TCommonDialogKind Kind) const {
        int n = 0;
        // Each matching request adds one, because the comparison is a bool.
        for (TCommonDialogKind k : DialogService::Requests()) n += k == Kind;
        return n;
    }
    std::vector<WideString> boxTexts() const {
        std::vector<WideString> out;
        for (const auto& r : MessageBoxService::Records()) out.push_back(r.Text);
        return out;
    }
    // Runs Step once on the modal form of type T when it is active.
    template <class T>
    void onModal(std::function<void(T&)> Step) {
        // The handler polls the active form on every idle call. The done flag lives inside the
        // mutable lambda, so Step runs only on the first idle call that finds a T active; every
        // later call returns at once.
        Application->OnIdle = [Step, done = false](TObject*, bool&) mutable {
            auto* form = dynamic_cast<T*>(Screen->GetActiveForm());
            if (!form || done) return;
            done = true;
            Step(*form);
        };
    }
    // Cell (1,1)'s text serves as a marker. It tells whether a command replaced the design or kept
    // it.
    void markCell(const WideString& Text) { grid->Cells(1, 1)->SetText(Text); }
    WideString cellText() { return grid->Cells(1, 1)->GetText(); }

    std::unique_ptr<TTestDesign> d;
    TKivGrid* grid = nullptr;
    TempDir dir;
};

// ---- Entry points ----

TEST_F(DesignFileCommandsTest, EachFileCommandIsReachedFromEveryPlace) {
    struct Case {
        const char* name;
        std::function<void()> act;
        TCommonDialogKind dialog;
        const char16_t* title;
    };
    // The action only asks the main menu whether the shortcut is one of its own. The dialog
    // request expected below then shows that the menu also dispatched the command.
    const auto key = [this](const char16_t* Text) {
        return [this, Text] {
            Word k = 0;
            TShiftState shift;
            ShortCutToKey(TextToShortCut(Text), k, shift);
            EXPECT_TRUE(d->MainMenu1->IsShortCut(k, shift));
        };
    };
    const Case cases[] = {
        {"Open item", [this] { d->menOpen->Click(); }, TCommonDialogKind::Open, u"从文件打开"},
        {"Open button", [this] { d->btnOpen->Click(); }, TCommonDialogKind::Open, u"从文件打开"},
        {"Open key", key(u"Ctrl+O"), TCommonDialogKind::Open, u"从文件打开"},
        {"Save item", [this] { d->menSave->Click(); }, TCommonDialogKind::Save, u"保存到文件"},
        {"Save button", [this] { d->btnSave->Click(); }, TCommonDialogKind::Save, u"保存到文件"},
        {"Save key", key(u"Ctrl+S"), TCommonDialogKind::Save, u"保存到文件"},
        {"Save As item", [this] { d->menSaveAS->Click(); }, TCommonDialogKind::Save, u"保存到文件"},
        {"Import item", [this] { d->menImport->Click(); }, TCommonDialogKind::Open, u"从Excel导入"},
        {"Import button", [this] { d->btnImport->Click(); }, TCommonDialogKind::Open, u"从Excel导入"},
        {"Import key", key(u"Ctrl+I"), TCommonDialogKind::Open, u"从Excel导入"},
        {"Export item", [this] { d->menExport->Click(); }, TCommonDialogKind::Save, u"导出到Excel"},
        {"Export button", [this] { d->btnExport->Click(); }, TCommonDialogKind::Save, u"导出到Excel"},
        {"Export key", key(u"Ctrl+E"), TCommonDialogKind::Save, u"导出到Excel"},
    };
    // Each case clears the recorded requests and the file name. With no name, Save takes the
    // dialog path instead of writing to a known file. The handler captures the dialog's title and
    // then cancels.
    for (const Case& c : cases) {
        DialogService::Reset();
        d->SetFileName(WideString());
        WideString title;
        DialogService::SetHandler(c.dialog, [&](TDialogRequest& Request) {
            title = static_cast<TFileDialogData*>(Request.Data)->Title;
            return false;
        });
        c.act();
        // Exactly one request is expected, and it must be of the case's dialog kind.
        EXPECT_EQ(DialogService::Requests(), std::vector<TCommonDialogKind>{c.dialog}) << c.name;
        EXPECT_EQ(title, c.title) << c.name;
    }
}

// ---- Names ----

TEST_F(DesignFileCommandsTest, SaveAsAddsTheGridExtensionToTheFilePartOnly) {
    struct Case {
        const char* name;
        const char16_t* typed;
        const char16_t* written;
    };
    const Case cases[] = {
        {"no extension", u"report", u"report.kld"},
        {"another extension stays", u"report.old", u"report.old"},
        {"ends with a point", u"report.", u"report..kld"},
        {"a point in the folder only", u"/tmp/v1.2/report", u"/tmp/v1.2/report.kld"},
        {"a point in the folder and the file", u"/tmp/v1.2/report.kld", u"/tmp/v1.2/report.kld"},
        {"a hidden name is an extension", u"/tmp/.report", u"/tmp/.report"},
    };
    // The .kld extension is added only when the file part has no extension of its own. A trailing
    // point does not count as one: "report." becomes "report..kld". A point inside a folder name
    // is ignored, and a name starting with a point counts as having an extension.
    for (const Case& c : cases) EXPECT_EQ(TfrmDesign::FileNameWithExtension(c.typed), c.written) << c.name;
}

TEST_F(DesignFileCommandsTest, ExportAddsTheWorkbookExtensionUnlessPresentInAnyCase) {
    struct Case {
        const char* name;
        const char16_t* typed;
        const char16_t* written;
    };
    const Case cases[] = {
        {"no extension", u"book", u"book.xlsx"},
        {"upper case stays", u"book.XLSX", u"book.XLSX"},
        {"mixed case stays", u"book.XlSx", u"book.XlSx"},
        {"the legacy extension is not enough", u"book.xls", u"book.xls.xlsx"},
        {"another extension", u"book.txt", u"book.txt.xlsx"},
        {"the extension alone", u".xlsx", u".xlsx"},
    };
    // The .xlsx extension is kept in any letter case. Any other ending, including .xls, gets .xlsx
    // appended; for example, "book.xls" becomes "book.xls.xlsx".
    for (const Case& c : cases) EXPECT_EQ(TfrmDesign::WorkbookName(c.typed), c.written) << c.name;
}

// ---- Save and Save As ----

TEST_F(DesignFileCommandsTest, SaveAsWritesTheNamedFileAndAsksBeforeReplacing) {
    struct Case {
        const char* name;
        std::optional<std::string> typed;  // nullopt: dialog cancelled
        std::string written;               // the file expected to hold the grid
        bool exists;                       // the written name is there before
        int answer;                        // to the overwrite question
        bool saved;
    };
    const Case cases[] = {
        {"plain name", "report", "report.kld", false, 0, true},
        {"own extension", "report.old", "report.old", false, 0, true},
        {"trailing point", "report.", "report..kld", false, 0, true},
        {"over a file, Yes", "report", "report.kld", true, IDYES, true},
        {"over a file, No", "report", "report.kld", true, IDNO, false},
        {"dialog cancelled", std::nullopt, "", false, 0, false},
        {"empty name", "", "", false, 0, false},
    };
    for (const Case& c : cases) {
        // The scratch folder is emptied and recreated for each case, so a file left by an earlier
        // case cannot set off the overwrite question.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        d->SetFileName(dir.File("before.kld"));
        markCell(u"designed");
        if (c.exists) writeBytes(dir.File(c.written), "old bytes");
        MessageBoxService::Reset();
        if (c.answer) MessageBoxService::QueueAnswer(c.answer);
        fileDialogAnswers(TCommonDialogKind::Save,
                          c.typed ? std::optional<WideString>(dir.File(*c.typed)) : std::nullopt);
        // The empty-name case replaces the handler set on the line above, which would have handed
        // back the folder path from dir.File(""). The dialog then returns a truly empty name,
        // which must not save.
        if (c.typed && c.typed->empty()) fileDialogAnswers(TCommonDialogKind::Save, WideString());
        // menSaveASClick returns whether it wrote the file.
        EXPECT_EQ(d->menSaveASClick(nullptr), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(d->GetFileName(), dir.File(c.written)) << c.name;
            // The written file is loaded into a separate grid to prove that it holds the designed
            // content.
            TKivGrid loaded(nullptr);
            loaded.LoadFromFile(dir.File(c.written));
            EXPECT_EQ(loaded.Cells(1, 1)->GetText(), u"designed") << c.name;
        } else {
            // A cancelled, empty or refused save keeps the previous file name.
            EXPECT_EQ(d->GetFileName(), dir.File("before.kld")) << c.name;
            if (c.exists) {
                EXPECT_EQ(fileBytes(dir.File(c.written)), "old bytes") << c.name;
            }
        }
        if (c.exists) {
            // The question is asked exactly once, and only when the target already exists,
            // whatever the answer. Its text names the target file, and it uses the error caption.
            ASSERT_EQ(MessageBoxService::Records().size(), 1u) << c.name;
            const auto& box = MessageBoxService::Records()[0];
            EXPECT_EQ(box.Text, Format(LoadResString(SFileAlreadyExist), {dir.File(c.written)})) << c.name;
            EXPECT_EQ(box.Caption, LoadResString(SErrorCaption)) << c.name;
            EXPECT_EQ(box.Flags, 0x34u) << c.name;
        } else {
            EXPECT_TRUE(MessageBoxService::Records().empty()) << c.name;
        }
    }
}

TEST_F(DesignFileCommandsTest, SavingClearsTheFlagInFileModeOnly) {
    struct Case {
        const char* name;
        bool internal;
        bool named;  // FFileName set: Save writes without a dialog
        bool modifiedAfter;
    };
    const Case cases[] = {
        {"file mode, Save", false, true, false},
        {"file mode, Save through Save As", false, false, false},
        {"internal mode, Save", true, true, true},
        {"internal mode, Save through Save As", true, false, true},
    };
    for (const Case& c : cases) {
        DialogService::Reset();
        d->SetInternalDesign(c.internal);
        d->SetFileName(c.named ? dir.File("named.kld") : WideString());
        // Every case starts modified. Only file mode may clear the flag after a successful save.
        d->setModified(true);
        // chosen.kld is deleted first, so the Save As path never meets the overwrite question, for
        // which no answer is queued.
        DeleteFile(dir.File("chosen.kld"));
        fileDialogAnswers(TCommonDialogKind::Save, dir.File("chosen"));
        EXPECT_TRUE(d->btnSaveClick(nullptr)) << c.name;
        // With a file name already set, Save writes directly and opens no dialog. Without one, it
        // goes through exactly one Save As dialog. The typed "chosen" becomes chosen.kld through
        // the extension rule.
        EXPECT_EQ(requestsOf(TCommonDialogKind::Save), c.named ? 0 : 1) << c.name;
        EXPECT_EQ(d->GetFileName(), dir.File(c.named ? "named.kld" : "chosen.kld")) << c.name;
        EXPECT_TRUE(FileExists(d->GetFileName())) << c.name;
        EXPECT_EQ(d->GetModified(), c.modifiedAfter) << c.name;
    }
}

// ---- New ----

TEST_F(DesignFileCommandsTest, NewAsksFirstThenSizesAnEmptyGrid) {
    struct Case {
        const char* name;
        bool internal;
        bool modified;
        int answer;            // to the save question (0: none asked)
        bool tableOk;          // the table-size dialog ends with OK
        const char16_t* rows;  // typed into it (nullptr: the preset)
        const char16_t* cols;
        bool replaced;
    };
    const Case cases[] = {
        {"clean design, preset size, file mode", false, false, 0, true, nullptr, nullptr, true},
        {"clean design, internal mode stays modified", true, false, 0, true, nullptr, nullptr, true},
        {"modified, No", false, true, IDNO, true, u"3", u"4", true},
        {"modified, Cancel", false, true, IDCANCEL, true, nullptr, nullptr, false},
        {"table dialog cancelled", false, false, 0, false, nullptr, nullptr, false},
        {"rows not a number", false, false, 0, true, u"abc", u"4", false},
        {"columns not a number", false, false, 0, true, u"3", u"", false},
        {"outside the dialog's range", false, false, 0, true, u"0", u"4", false},
    };
    for (const Case& c : cases) {
        d->SetInternalDesign(c.internal);
        // Each case starts from a 6×7 grid with a marker, focus at (2,3), a file name and a chosen
        // modified flag. This lets both outcomes be checked against known values.
        grid->SetRows(6);
        grid->SetCols(7);
        markCell(u"kept");
        grid->SetFocusCell(2, 3);
        d->SetFileName(dir.File("old.kld"));
        d->setModified(c.modified);
        const bool modifiedBefore = d->GetModified();
        MessageBoxService::Reset();
        // An answer is queued only when the design is modified. A clean design must not ask, which
        // is why the number of boxes below is 1 only when an answer was given.
        if (c.answer) MessageBoxService::QueueAnswer(c.answer);
        // Once the table-size dialog is active, the step types the case's rows and columns and
        // then presses OK or Cancel. When New stops before the dialog, the step never runs.
        onModal<TfrmTableRC>([&](TfrmTableRC& t) {
            if (c.rows) t.edtRows->SetText(c.rows);
            if (c.cols) t.edtCols->SetText(c.cols);
            (c.tableOk ? t.btnOK : t.btnCancel)->Click();
        });
        d->menFileNewClick(nullptr);
        // The idle step is removed at once, so a step that never ran cannot fire during the next
        // case.
        Application->OnIdle = nullptr;
        EXPECT_EQ(MessageBoxService::Records().size(), c.answer ? 1u : 0u) << c.name;
        // The update count must be back at 0 whether New completes or stops partway.
        EXPECT_EQ(grid->GetUpdateCount(), 0) << c.name << ": the batch is closed";
        if (c.replaced) {
            // With typed values the grid takes them; for example, "3" and "4" give a 3×4 grid.
            // Without them, the preset 8 rows and 5 columns apply. After replacement the file name
            // is empty, focus is at (0,0), and the modified flag equals the internal-mode setting.
            EXPECT_EQ(grid->GetRows(), c.rows ? StrToInt(c.rows) : 8) << c.name;
            EXPECT_EQ(grid->GetCols(), c.cols ? StrToInt(c.cols) : 5) << c.name;
            EXPECT_EQ(cellText(), u"") << c.name;
            EXPECT_EQ(d->GetFileName(), u"") << c.name;
            EXPECT_EQ(d->GetModified(), c.internal) << c.name;
            EXPECT_EQ(grid->GetRow(), 0) << c.name;
            EXPECT_EQ(grid->GetCol(), 0) << c.name;
        } else {
            EXPECT_EQ(grid->GetRows(), 6) << c.name;
            EXPECT_EQ(grid->GetCols(), 7) << c.name;
            EXPECT_EQ(cellText(), u"kept") << c.name;
            EXPECT_EQ(d->GetFileName(), dir.File("old.kld")) << c.name;
            EXPECT_EQ(d->GetModified(), modifiedBefore) << c.name;
        }
    }
}

TEST_F(DesignFileCommandsTest, AnsweringYesKeepsTheDesignWhenTheSaveDidNotHappen) {
    d->SetFileName(WideString());
    d->setModified(true);
    markCell(u"unsaved");
    // Yes to the save question goes through Save, and with no file name that means Save As. The
    // cancelled dialog means nothing was saved, so New must stop before the table-size dialog and
    // keep the unsaved design.
    MessageBoxService::QueueAnswer(IDYES);
    fileDialogAnswers(TCommonDialogKind::Save, std::nullopt);  // Save As cancelled
    bool tableShown = false;
    onModal<TfrmTableRC>([&](TfrmTableRC& t) {
        tableShown = true;
        t.btnOK->Click();
    });
    d->menFileNewClick(nullptr);
    EXPECT_FALSE(tableShown);
    EXPECT_EQ(cellText(), u"unsaved");
    EXPECT_TRUE(d->GetModified());
}

// ---- Open ----

TEST_F(DesignFileCommandsTest, OpenLoadsAnExistingFileOnly) {
    {
        // The 3×2 source is written inside its own scope, so the grid is gone before the cases
        // run.
        TKivGrid source(nullptr);
        source.SetRows(3);
        source.SetCols(2);
        source.Cells(1, 1)->SetText(u"from file");
        source.SaveToFile(dir.File("there.kld"), true);
    }
    struct Case {
        const char* name;
        bool internal;
        bool modified;
        int answer;
        std::optional<std::string> chosen;
        bool loaded;
        bool invalidName;  // "无效的文件名 - %s" shown
    };
    const Case cases[] = {
        {"existing file, file mode", false, false, 0, "there.kld", true, false},
        {"existing file, internal mode", true, false, 0, "there.kld", true, false},
        {"modified, No, then loads", false, true, IDNO, "there.kld", true, false},
        {"modified, Cancel: no dialog", false, true, IDCANCEL, "there.kld", false, false},
        {"missing file", false, false, 0, "missing.kld", false, true},
        {"dialog cancelled", false, false, 0, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        DialogService::Reset();
        d->SetInternalDesign(c.internal);
        grid->SetRows(6);
        grid->SetCols(7);
        markCell(u"design");
        grid->SetFocusCell(2, 3);
        d->SetFileName(dir.File("old.kld"));
        d->setModified(c.modified);
        const bool modifiedBefore = d->GetModified();
        MessageBoxService::Reset();
        if (c.answer) MessageBoxService::QueueAnswer(c.answer);
        fileDialogAnswers(TCommonDialogKind::Open,
                          c.chosen ? std::optional<WideString>(dir.File(*c.chosen)) : std::nullopt);
        d->btnOpenClick(nullptr);
        // Cancel to the save question stops before the Open dialog. Every other case asks for a
        // file exactly once.
        EXPECT_EQ(requestsOf(TCommonDialogKind::Open), c.answer == IDCANCEL ? 0 : 1) << c.name;
        if (c.loaded) {
            EXPECT_EQ(cellText(), u"from file") << c.name;
            EXPECT_EQ(grid->GetRows(), 3) << c.name;
            EXPECT_EQ(d->GetFileName(), dir.File("there.kld")) << c.name;
            // After a load, the modified flag equals the internal-mode setting, and the focus
            // returns to (0,0).
            EXPECT_EQ(d->GetModified(), c.internal) << c.name;
            EXPECT_EQ(grid->GetRow(), 0) << c.name;
            EXPECT_EQ(grid->GetCol(), 0) << c.name;
        } else {
            EXPECT_EQ(cellText(), u"design") << c.name;
            EXPECT_EQ(grid->GetRows(), 6) << c.name;
            EXPECT_EQ(d->GetFileName(), dir.File("old.kld")) << c.name;
            EXPECT_EQ(d->GetModified(), modifiedBefore) << c.name;
        }
        // The invalid-name message is counted among all the boxes, because the "modified, No" case
        // also records the save question. The box for a missing file must be the last one
        // recorded.
        const std::vector<WideString> texts = boxTexts();
        const WideString invalid = Format(LoadResString(SInvalidFileName), {dir.File("missing.kld")});
        EXPECT_EQ(std::count(texts.begin(), texts.end(), invalid), c.invalidName ? 1 : 0) << c.name;
        if (c.invalidName) {
            EXPECT_EQ(MessageBoxService::Records().back().Flags, 0x40u) << c.name;
        }
    }
}

// ---- Excel ----

TEST_F(DesignFileCommandsTest, ImportTakesAWorkbookAndHidesTheBarOnEveryWayOut) {
    {
        // A real workbook with a known marker is made with the grid's own exporter. The import
        // must then produce "in book" in cell (1,1).
        TKivGrid source(nullptr);
        source.SetRows(2);
        source.SetCols(2);
        source.Cells(1, 1)->SetText(u"in book");
        ASSERT_TRUE(source.ExportToExcel(dir.File("book.xlsx"), nullptr));
    }
    writeBytes(dir.File("legacy.xls"), "not a workbook");
    // Files that are not workbooks though they are named as one.
    writeBytes(dir.File("picture.xlsx"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeBytes(dir.File("empty.xlsx"), "");
    std::string noise(5000, '\0');
    unsigned seed = 70;
    // Each step of the linear congruential generator yields a new state; the char cast keeps bits
    // 16 to 23 of it. The fixed seed of 70 makes the 5000 noise bytes the same on every run.
    for (char& ch : noise) ch = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    writeBytes(dir.File("noise.xlsx"), noise);
    struct Case {
        const char* name;
        std::optional<std::string> chosen;
        bool imported;
    };
    const Case cases[] = {
        {"a workbook", "book.xlsx", true},         {"a legacy file is refused", "legacy.xls", false},
        {"no such file", "none.xlsx", false},      {"a picture named .xlsx", "picture.xlsx", false},
        {"an empty .xlsx", "empty.xlsx", false},   {"random bytes", "noise.xlsx", false},
        {"dialog cancelled", std::nullopt, false},
    };
    for (const Case& c : cases) {
        MessageBoxService::Reset();
        // Each case on a fresh designer: the box of the case before gave
        // the keyboard back to the grid, whose editor then commits on hiding.
        d = std::make_unique<TTestDesign>(nullptr);
        grid = d->GetGrid();
        grid->HandleNeeded();
        grid->SetRows(4);
        grid->SetCols(4);
        d->SetInternalDesign(false);
        // An open editor's text belongs to the grid being replaced.
        grid->SetFocusCell(1, 1);
        markCell(u"before");
        grid->ShowEditor();
        if (auto* editor = grid->GetInplaceEditor()) editor->SetText(u"typed, not committed");
        d->setModified(false);
        fileDialogAnswers(TCommonDialogKind::Open,
                          c.chosen ? std::optional<WideString>(dir.File(*c.chosen)) : std::nullopt);
        // A failed import may throw. The exception is caught so that the checks below still run,
        // but it must never come from the case that should succeed.
        try {
            d->btnImportClick(nullptr);
        } catch (const Exception&) {
            EXPECT_FALSE(c.imported) << c.name << ": a failed import may raise";
        }
        // The progress bar must be hidden on every way out, including an exception.
        EXPECT_FALSE(d->ProgressBar->GetVisible()) << c.name;
        // The flag was cleared just before the import. Only a successful import sets it.
        EXPECT_EQ(d->GetModified(), c.imported) << c.name;
        if (c.imported) {
            EXPECT_FALSE(grid->GetEditorMode()) << c.name;
            EXPECT_EQ(cellText(), u"in book") << c.name;
        } else if (c.chosen) {
            EXPECT_NE(cellText(), u"typed, not committed") << c.name;
            EXPECT_EQ(cellText(), u"before") << c.name << ": a failed import keeps the grid";
        }
        // A file chosen and not imported is told, naming it; nothing else is.
        const std::vector<WideString> told = boxTexts();
        if (c.chosen && !c.imported) {
            ASSERT_EQ(told.size(), 1u) << c.name;
            // The message names the chosen file inside curly quotes. No message is shown for a
            // successful import or for a cancelled dialog.
            EXPECT_EQ(told[0], u"无法导入文件 “" + dir.File(*c.chosen) + u"”") << c.name;
            EXPECT_EQ(MessageBoxService::Records()[0].Caption, u"提示") << c.name;
        } else {
            EXPECT_TRUE(told.empty()) << c.name;
        }
        // Any editor still open is closed before the next case replaces this designer.
        if (grid->GetEditorMode()) grid->HideEditor();
    }
}

TEST_F(DesignFileCommandsTest, ExportWritesAWorkbookAndReportsFailure) {
    struct Case {
        const char* name;
        std::string typed;
        std::string written;
        bool exists;
        int answer;
        bool exported;
        bool cannotCreate;
    };
    const Case cases[] = {
        {"plain name", "book", "book.xlsx", false, 0, true, false},
        {"upper-case extension", "book.XLSX", "book.XLSX", false, 0, true, false},
        {"over a file, Yes", "book", "book.xlsx", true, IDYES, true, false},
        {"over a file, No", "book", "book.xlsx", true, IDNO, false, false},
        {"a folder that is not there", "none/book", "none/book.xlsx", false, 0, false, true},
    };
    // The marker is set once. Every exported workbook must carry "out" in cell (1,1).
    markCell(u"out");
    for (const Case& c : cases) {
        // Removing the target first means that only the "exists" cases meet an existing file.
        std::filesystem::remove(dir.NativeFile(c.written));
        std::string oldBytes;
        if (c.exists) {
            TKivGrid old(nullptr);
            old.Cells(1, 1)->SetText(u"old");
            // The existing file is a real workbook, and its bytes are kept. A refused overwrite
            // must leave them unchanged.
            ASSERT_TRUE(old.ExportToExcel(dir.File(c.written), nullptr)) << c.name;
            oldBytes = fileBytes(dir.File(c.written));
        }
        d->SetInternalDesign(false);
        d->setModified(false);
        MessageBoxService::Reset();
        if (c.answer) MessageBoxService::QueueAnswer(c.answer);
        fileDialogAnswers(TCommonDialogKind::Save, dir.File(c.typed));
        d->btnExportClick(nullptr);
        EXPECT_FALSE(d->ProgressBar->GetVisible()) << c.name;
        // Exporting never marks the design as modified, whether it succeeds, is refused or fails.
        EXPECT_FALSE(d->GetModified()) << c.name;
        if (c.exported) {
            TKivGrid back(nullptr);
            EXPECT_TRUE(back.ImportFromExcel(dir.File(c.written), nullptr)) << c.name;
            EXPECT_EQ(back.Cells(1, 1)->GetText(), u"out") << c.name;
        } else if (c.exists) {
            EXPECT_EQ(fileBytes(dir.File(c.written)), oldBytes) << c.name;
        }
        const std::vector<WideString> texts = boxTexts();
        // A folder that does not exist yields this English message naming the full target path.
        const WideString failure = WideString(u"Cannot create file ").append(dir.File(c.written));
        EXPECT_EQ(std::count(texts.begin(), texts.end(), failure), c.cannotCreate ? 1 : 0) << c.name;
        // Exactly one box appears when there is an overwrite question or a failure, and none
        // otherwise.
        EXPECT_EQ(texts.size(), (c.exists || c.cannotCreate) ? 1u : 0u) << c.name;
    }
}

// ---- Page setup, print and preview ----

TEST_F(DesignFileCommandsTest, PageSetupWithoutPrintersSaysSoInTheApplicationsBox) {
    // With no printers installed, page setup shows the message box, requests no dialog and does
    // not mark the design as modified.
    Printer()->SetPrinterList({});
    d->menPrintSettingClick(nullptr);
    ASSERT_EQ(MessageBoxService::Records().size(), 1u);
    const auto& box = MessageBoxService::Records()[0];
    EXPECT_EQ(box.Text, u"目前没有安装打印机");
    EXPECT_EQ(box.Caption, LoadResString(SErrorCaption));
    EXPECT_EQ(box.Flags, 0x40u);
    EXPECT_TRUE(DialogService::Requests().empty());
    EXPECT_FALSE(d->GetModified());
}

TEST_F(DesignFileCommandsTest, PageSetupCarriesMarginsPaperAndPrinterBothWays) {
    Printer()->SetPrinterList({TPrinterInfo{u"Kivlib PDF"}, TPrinterInfo{u"Other"}});
    // The margins are set to 15, 20, 10 and 25 mm. With 150 rows and page lines shown, the page
    // count under the starting paper is recorded for comparison.
    TKivPrint* print = d->FDesignPrint;
    TPageMargins margins;
    margins.Assign(&print->GetPageMargins());
    margins.SetLeft(15);
    margins.SetTop(20);
    margins.SetRight(10);
    margins.SetBottom(25);
    print->SetPageMargins(margins);
    grid->SetRows(150);
    grid->SetShowPagesLine(true);
    const int portraitA4Pages = grid->GetPagesList()->GetCount();
    struct Case {
        const char* name;
        bool ok;
        const char16_t* device;  // the printer chosen in the dialog
        TRect margins;           // returned, 0.01 mm
        TRect expectedMm;
    };
    const Case cases[] = {
        {"cancelled", false, u"Kivlib PDF", {}, {15, 20, 10, 25}},
        {"halves go to even", true, u"Kivlib PDF", {1050, 1150, 2550, 1249}, {10, 12, 26, 12}},
        {"another printer", true, u"Other", {1000, 1000, 1000, 1000}, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        d->SetInternalDesign(false);
        d->setModified(false);
        PAGESETUPDLG seen;
        // The handler copies the struct it receives into seen before answering, so the request's
        // Flags and size are checked in the cancelled case too.
        DialogService::SetHandler(TCommonDialogKind::PageSetup, [&](TDialogRequest& Request) {
            auto* dialog = static_cast<PAGESETUPDLG*>(Request.Data);
            seen = *dialog;
            if (!c.ok) return false;
            // rtMargin comes back in hundredths of a millimetre, in the order left, top, right,
            // bottom. Halves round to the even neighbour: 1050 gives 10, 1150 gives 12 and 2550
            // gives 26, while 1249 gives 12.
            dialog->rtMargin = c.margins;
            // The dialog's result is a movable DEVMODE in global memory, set to landscape A5 with
            // manual feed. Its paper size is given in tenths of a millimetre: 1480 by 2100.
            HGLOBAL mode = GlobalAlloc(GHND, sizeof(DEVMODE));
            auto* m = new (GlobalLock(mode)) DEVMODE;
            m->dmOrientation = DMORIENT_LANDSCAPE;
            m->dmPaperSize = DMPAPER_A5;
            m->dmPaperWidth = 1480;
            m->dmPaperLength = 2100;
            m->dmDefaultSource = DMBIN_MANUAL;
            GlobalUnlock(mode);
            dialog->hDevMode = mode;
            dialog->hDevNames = NewDevNames(c.device, u"", u"");
            return true;
        });
        d->menPrintSettingClick(nullptr);
        EXPECT_EQ(seen.Flags, 0x0Au) << c.name;
        EXPECT_EQ(seen.lStructSize, 84u) << c.name;
        const TPageMargins& now = print->GetPageMargins();
        // A cancelled dialog keeps the margins that were set; an accepted one takes the rounded
        // millimetres.
        EXPECT_EQ((TRect{now.GetLeft(), now.GetTop(), now.GetRight(), now.GetBottom()}), c.expectedMm)
            << c.name;
        EXPECT_EQ(d->GetModified(), c.ok) << c.name;
        EXPECT_TRUE(grid->GetShowPagesLine()) << c.name;
        // The page lines shown are those of the paper now set.
        const int shownPages = grid->GetPagesList()->GetCount();
        grid->SetShowPagesLine(false);
        grid->SetShowPagesLine(true);
        EXPECT_EQ(shownPages, grid->GetPagesList()->GetCount()) << c.name;
        if (!c.ok) {
            EXPECT_EQ(shownPages, portraitA4Pages) << c.name;
            continue;
        }
        EXPECT_GT(shownPages, portraitA4Pages) << c.name << ": landscape A5 holds fewer rows";
        // The printer index now points at the device named in the dialog's device names.
        EXPECT_EQ(Printer()->GetPrinters()[static_cast<size_t>(Printer()->GetPrinterIndex())], c.device)
            << c.name;
        EXPECT_EQ(print->GetOrientation(), poLandscape) << c.name;
        EXPECT_EQ(print->GetPageSize(), DMPAPER_A5) << c.name;
        // Read back from the printer, which has turned the paper.
        EXPECT_EQ(print->GetPageWidth(), 210) << c.name;
        EXPECT_EQ(print->GetPageHeight(), 148) << c.name;
        EXPECT_EQ(print->PaperSource, DMBIN_MANUAL) << c.name;
        EXPECT_DOUBLE_EQ(print->GetScaleX(), 1.0) << c.name;
        // The dialog's device mode is the printer's now: it is freed once,
        // by the printer, when the list goes (the sanitizer build checks).
        WideString device, driver, port;
        HGLOBAL mode = nullptr;
        Printer()->GetPrinter(device, driver, port, mode);
        EXPECT_NE(mode, nullptr) << c.name;
        // The starting margins are restored for the next case.
        print->SetPageMargins(margins);
    }
}

// A display that shows nothing: the program behaves as on a real one.
class TBlankPresenter : public TPresenter {
public:
    void WindowChanged(HWND) override {}
    void WindowDestroyed(HWND) override {}
    void MessageDispatched(const MSG&) override {}
    void Poll() override {}
    void Present() override {}
    void Wait(Int64) override {}
    void Wake() override {}
};

TEST_F(DesignFileCommandsTest, PageSetupOpensItsFormWithoutThePreviewEverOpened) {
    struct Display {
        // The blank presenter stays installed for the test's scope and is removed when display is
        // destroyed. The designer is rebuilt after installation, so it runs on this display.
        Display() { InstallPresenter(std::make_unique<TBlankPresenter>()); }
        ~Display() { InstallPresenter(nullptr); }
    } display;
    d = std::make_unique<TTestDesign>(nullptr);
    bool shown = false;
    // The step ticks Landscape and presses OK. The orientation change must reach the report and
    // mark the design as modified.
    onModal<TfrmPageSetup>([&](TfrmPageSetup& Form) {
        shown = true;
        Form.Landscape->SetChecked(true);
        Form.OkButton->Click();
    });
    d->menPrintSetting->Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(d->FDesignPrint->GetOrientation(), poLandscape);
    EXPECT_TRUE(d->GetModified());
}

// A printer chosen in page setup offers its own papers: the Report page's
// list is read again; the same printer keeps the list it has.
TEST_F(DesignFileCommandsTest, PageSetupOnAnotherPrinterRebuildsThePaperList) {
    Printer()->SetPrinterList({TPrinterInfo{u"Kivlib PDF"}, TPrinterInfo{u"Other"}});
    struct Case {
        const char16_t* device;
        bool rebuilt;
    } const cases[] = {{u"Kivlib PDF", false}, {u"Other", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.device));
        TStringList only;
        only.Add(u"Only");
        // Each case first puts a one-item paper list in place. The same printer must keep this
        // single item. Another printer must have the list read again, with A4 somewhere in it and
        // "[Custom]" as the last item.
        const int onlyCode[] = {DMPAPER_A4};
        d->FItemLists->SetPapers(only, onlyCode);
        DialogService::SetHandler(TCommonDialogKind::PageSetup, [&](TDialogRequest& Request) {
            auto* dialog = static_cast<PAGESETUPDLG*>(Request.Data);
            HGLOBAL mode = GlobalAlloc(GHND, sizeof(DEVMODE));
            auto* m = new (GlobalLock(mode)) DEVMODE;
            m->dmPaperSize = DMPAPER_A4;
            GlobalUnlock(mode);
            dialog->hDevMode = mode;
            dialog->hDevNames = NewDevNames(c.device, u"", u"");
            return true;
        });
        d->menPrintSettingClick(nullptr);
        const TStringList* papers = d->FItemLists->Items(TDesignList::Paper);
        if (c.rebuilt) {
            EXPECT_GE(papers->IndexOf(u"A4"), 0);
            EXPECT_EQ(papers->Get(papers->GetCount() - 1), u"[Custom]");
        } else {
            EXPECT_EQ(papers->GetCount(), 1);
        }
    }
}

TEST_F(DesignFileCommandsTest, PrintGoesToThePrinter) {
    // This printer keeps the pages it prints. With the progress display off, a 3×3 grid prints as
    // one page, and printing does not mark the design as modified.
    TPrinterInfo images{u"Pages"};
    images.Kind = TPrinterKind::pkImages;
    images.Dpi = 96;
    Printer()->SetPrinterList({images});
    grid->SetRows(3);
    grid->SetCols(3);
    markCell(u"printed");
    d->FDesignPrint->SetShowProgress(false);
    d->menPrintClick(nullptr);
    EXPECT_EQ(Printer()->Pages().size(), 1u);
    EXPECT_FALSE(d->GetModified());
}

TEST_F(DesignFileCommandsTest, PreviewRecomputesShownPageLinesAfterwards) {
    grid->SetRows(150);
    grid->SetShowPagesLine(true);
    const int before = grid->GetPagesList()->GetCount();
    TKivPrint* print = d->FDesignPrint;
    // With the modal preview set, btnPrintClick opens the preview form. Inside it, the step turns
    // the paper to landscape, applies the printer settings and closes the form.
    print->SetModalPreview(true);
    bool previewed = false;
    // The preview's own page setup turns the paper; the designer's lines
    // must follow once the preview is closed.
    onModal<TfrmKivPreview>([&](TfrmKivPreview& preview) {
        previewed = true;
        print->SetOrientation(poLandscape);
        print->SettingPrinter();
        print->GetSettings();
        preview.Close();
    });
    d->btnPrintClick(nullptr);
    ASSERT_TRUE(previewed);
    EXPECT_TRUE(grid->GetShowPagesLine());
    // After the preview closes, the page lines are recomputed for the landscape paper. It holds
    // fewer rows, so there are more pages.
    EXPECT_GT(grid->GetPagesList()->GetCount(), before);
    EXPECT_FALSE(d->GetModified());
}

// ---- Fit to printer paper ----

TEST_F(DesignFileCommandsTest, FitToPaperRefusesWhatItCannotFit) {
    struct Case {
        const char* name;
        TGridType type;
        int leftMarginMm;
        const char16_t* message;
    };
    const Case cases[] = {
        {"not an invoice", gtGrid, 10, u"The GridType property must be gtInvoice."},
        {"margins wider than the page", gtInvoice, 150, u"可打印区域太小"},
    };
    for (const Case& c : cases) {
        // Page margins of 150 mm on both sides leave no printable width. Each refusal shows
        // exactly one box, and neither the column widths nor the left margin change.
        grid->SetGridType(c.type);
        TPageMargins margins;
        margins.Assign(&d->FDesignPrint->GetPageMargins());
        margins.SetLeft(c.leftMarginMm);
        margins.SetRight(c.leftMarginMm);
        d->FDesignPrint->SetPageMargins(margins);
        const int width = grid->GetColumns(0)->GetWidth();
        const int leftMargin = grid->GetLeftMargin();
        MessageBoxService::Reset();
        d->menGetSizeFromPrinterClick(nullptr);
        EXPECT_EQ(boxTexts(), std::vector<WideString>{c.message}) << c.name;
        EXPECT_EQ(MessageBoxService::Records()[0].Flags, 0x40u) << c.name;
        EXPECT_EQ(grid->GetColumns(0)->GetWidth(), width) << c.name;
        EXPECT_EQ(grid->GetLeftMargin(), leftMargin) << c.name;
    }
}

TEST_F(DesignFileCommandsTest, FitToPaperShrinksTheLastColumnsAndRowsFirst) {
    grid->SetGridType(gtInvoice);
    TKivPrint* print = d->FDesignPrint;
    ASSERT_EQ(grid->GetPrintLink(), print);
    const TPageMargins& m = print->GetPageMargins();
    // The page's margins and usable size are converted to pixels. The expected widths, heights and
    // margins in the cases are built from these values.
    const int left = XmmToPixel(m.GetLeft()), right = XmmToPixel(m.GetRight());
    const int top = YmmToPixel(m.GetTop()), bottom = YmmToPixel(m.GetBottom());
    const int pageWidth = print->GetPageScreenWidth(), pageHeight = print->GetPageScreenHeight();
    const int usableWidth = pageWidth - left - right, usableHeight = pageHeight - top - bottom;
    // A usable width above 100 keeps w - 100 positive in the second case.
    ASSERT_GT(usableWidth, 100);
    struct Case {
        const char* name;
        std::vector<int> widths;   // columns before
        std::vector<int> heights;  // rows before
        std::vector<int> expectedWidths;
        std::vector<int> expectedHeights;
    };
    // Sizes are chosen against the page: the inner size is the sum of the
    // sizes (no grid lines add to it in the assertions below).
    const int w = usableWidth;
    const int h = usableHeight;
    // In the "too wide by 30" case, the sizes sum to w + 30, so the last column drops from 130 to
    // 100. In the next case, {w, 60} is 60 over: the last column gives 59 and stops at 1, and the
    // first column gives the remaining 1, leaving w - 1.
    const Case cases[] = {
        {"narrow and short: margins only", {50, 60}, {20, 20}, {50, 60}, {20, 20}},
        {"too wide by 30: the last column gives them", {w - 100, 130}, {20, 20}, {w - 100, 100}, {20, 20}},
        {"the last column down to 1, then the one before", {w, 60}, {20, 20}, {w - 1, 1}, {20, 20}},
        {"too wide and too tall: both passes run", {w, 40}, {h, 30}, {w - 1, 1}, {h - 1, 1}},
    };
    for (const Case& c : cases) {
        grid->SetRows(static_cast<int>(c.heights.size()));
        grid->SetCols(static_cast<int>(c.widths.size()));
        for (size_t i = 0; i < c.widths.size(); ++i)
            grid->GetColumns(static_cast<int>(i))->SetWidth(c.widths[i]);
        for (size_t i = 0; i < c.heights.size(); ++i) grid->SetRowHeight(static_cast<int>(i), c.heights[i]);
        const int innerWidth = grid->GetInnerWidth(), innerHeight = grid->GetInnerHeight();
        d->menGetSizeFromPrinterClick(nullptr);
        EXPECT_EQ(grid->GetUpdateCount(), 0) << c.name;
        std::vector<int> widths, heights;
        for (size_t i = 0; i < c.widths.size(); ++i)
            widths.push_back(grid->GetColumns(static_cast<int>(i))->GetWidth());
        for (size_t i = 0; i < c.heights.size(); ++i)
            heights.push_back(grid->GetRowHeight(static_cast<int>(i)));
        // The expectations assume the inner size is the plain sum of the sizes.
        EXPECT_EQ(innerWidth, c.widths[0] + c.widths[1]) << c.name;
        EXPECT_EQ(innerHeight, c.heights[0] + c.heights[1]) << c.name;
        EXPECT_EQ(widths, c.expectedWidths) << c.name;
        EXPECT_EQ(heights, c.expectedHeights) << c.name;
        EXPECT_EQ(grid->GetLeftMargin(), left) << c.name;
        EXPECT_EQ(grid->GetTopMargin(), top) << c.name;
        // Wide and tall are judged from the sizes before the fit. When it fits, the right margin
        // takes the rest of the page, for example pageWidth - 110 - left for columns of 50 and 60.
        // Otherwise it stays at the page's margin.
        const bool wide = innerWidth + left + right > pageWidth;
        const bool tall = innerHeight + top + bottom > pageHeight;
        EXPECT_EQ(grid->GetRightMargin(), wide ? right : pageWidth - innerWidth - left) << c.name;
        EXPECT_EQ(grid->GetBottomMargin(), tall ? bottom : pageHeight - innerHeight - top) << c.name;
    }
}

TEST_F(DesignFileCommandsTest, FitToPaperStopsEveryColumnAtOnePixel) {
    grid->SetGridType(gtInvoice);
    TKivPrint* print = d->FDesignPrint;
    TPageMargins margins;
    margins.Assign(&print->GetPageMargins());
    margins.SetLeft(100);
    margins.SetRight(100);
    print->SetPageMargins(margins);
    const int usable = print->GetPageScreenWidth() - XmmToPixel(100) - XmmToPixel(100);
    ASSERT_GT(usable, 0);
    // Every column starts at 3 pixels. Even at 1 pixel each they would sum to usable + 10, so the
    // fit must stop every column at 1 rather than going below.
    const int cols = usable + 10;  // more columns than usable pixels
    grid->SetRows(2);
    grid->SetCols(cols);
    for (int c = 0; c < cols; ++c) grid->GetColumns(c)->SetWidth(3);
    d->menGetSizeFromPrinterClick(nullptr);
    for (int c = 0; c < cols; ++c) ASSERT_EQ(grid->GetColumns(c)->GetWidth(), 1) << "column " << c;
    EXPECT_EQ(grid->GetRightMargin(), XmmToPixel(100));
    EXPECT_EQ(grid->GetUpdateCount(), 0);
}

// ---- About ----

TEST_F(DesignFileCommandsTest, AboutShowsTheAboutBoxModally) {
    WideString version;
    // The step reads the version label and then presses Button1 to close the box. Opening the box
    // leaves the design unmodified.
    onModal<TfrmAbout>([&](TfrmAbout& a) {
        version = a.lblVersion->GetCaption();
        a.Button1->Click();
    });
    d->menAboutClick(nullptr);
    EXPECT_EQ(version, u"Kivlib V 7.2");
    EXPECT_FALSE(d->GetModified());
}

}  // namespace filecommandstest
}  // namespace kiv
