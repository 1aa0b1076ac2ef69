// The design host and the package's registration: the table Register()
// fills, the grid's component editor with a fake form designer, the
// PageSize and About property editors, the About box and kivdesign --list.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "designer/DesignHost.h"
#include "designer/KivAbout.h"
#include "designer/KivDesign.h"
#include "designer/KivDesignReg.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/ButtonControls.h"
#include "platform/controls/Label.h"
#include "platform/controls/Shapes.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/design/DesignIntf.h"
#include "platform/print/Printers.h"
#include "platform/windows/Dialogs.h"
#include "printing/KivPrint.h"
#include "printing/ReportObj.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
// Named apart from the other designer test files compiled in the same batch.
namespace designhosttest {

// The form designer as an editor sees it: counts what it is told.
class TFakeDesigner : public IDesigner {
public:
    // Each call adds one, so a test reads how often an editor told the designer that its host
    // changed: 1 after one accepted value for any number of components, 0 after a refused one or a
    // closed About box.
    void Modified() override { ++modified; }
    int modified = 0;
};

// The table as Register() fills it, in this order; both the in-process check and the kivdesign
// --list check compare against it line for line, so a new registration must be added here in its
// place.
const std::vector<std::string> kRegistrationLines = {
    "component KivLib TKivGrid",
    "component KivLib TKivPrint",
    "editor TKivGrid \"Grid Designer\" \"About Kivlib\"",
    "property TKivPrint PageSize TKivPageSizeProperty",
    "property TKivGrid About TKivAboutProperty",
    "class TBevel",
};

// Each test starts from a table holding only what Register() and RegisterDesignerClasses() add,
// and from a printer list with one printer. TearDown clears the global hooks and puts the printer
// list and tables back for later tests.
class DesignHostTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Clearing first keeps registrations left by an earlier test out of the table, so the
        // exact comparison sees only this Register() call.
        ClearRegistrations();
        Register();
        RegisterDesignerClasses();
        // One printer gives the page-size editor a paper list; the page-size tests expect eight
        // entries from it.
        Printer()->SetPrinterList({TPrinterInfo{u"Kivlib PDF"}});
    }
    void TearDown() override {
        // Both hooks are global and would otherwise fire inside later tests' modal loops.
        Application->OnIdle = nullptr;
        TfrmDesign::OnDesignerShow = nullptr;
        Printer()->ResetPrinterList();
        ClearRegistrations();
        // After clearing, the designer's class table is filled again so the next test finds it as
        // SetUp leaves it.
        RegisterDesignerClasses();
        WindowsTest::TearDown();
    }
    // Runs Step once on the About box when it is the active modal form.
    void onAboutBox(std::function<void(TfrmAbout&)> Step) {
        // OnIdle fires on every idle of any modal loop while the box stays up, so aboutShown lets
        // Step run only once; a test that opens the box again must reset aboutShown first.
        Application->OnIdle = [this, Step](TObject*, bool&) {
            auto* about = dynamic_cast<TfrmAbout*>(Screen->GetActiveForm());
            if (!about || aboutShown) return;
            aboutShown = true;
            Step(*about);
        };
    }
    void closeAboutWithOk() {
        onAboutBox([](TfrmAbout& a) { a.Button1->Click(); });
    }
    bool aboutShown = false;
};

// Converts the UTF-16 lines to UTF-8 so they compare with kRegistrationLines and print readably on
// failure.
std::vector<std::string> narrowLines(const std::vector<WideString>& Lines) {
    std::vector<std::string> out;
    for (const WideString& l : Lines) out.push_back(Utf16ToUtf8(l));
    return out;
}

TEST_F(DesignHostTest, RegisterRecordsOneLinePerRegistration) {
    EXPECT_EQ(narrowLines(RegistrationLines()), kRegistrationLines);
    // The designer's class table keeps a class once however often it starts.
    RegisterDesignerClasses();
    // SetUp already called RegisterDesignerClasses once, so this second call checks that a class
    // is not added twice: the size stays 1.
    EXPECT_EQ(RegisteredClasses().size(), 1u);
}

#ifdef KIV_KIVDESIGN
TEST_F(DesignHostTest, KivdesignListPrintsTheTable) {
    // KIV_KIVDESIGN holds the tool's command path; the test is built only when it is defined.
    FILE* pipe = popen(KIV_KIVDESIGN " --list", "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        // fgets keeps the newline, which is stripped so each line equals its table entry; a line
        // of 512 characters or more would arrive as two entries.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    // pclose gives the tool's exit status, which must be 0.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(lines, kRegistrationLines);
}
#endif

TEST_F(DesignHostTest, ClassTableFindsRegisteredClassesOnly) {
    EXPECT_EQ(FindClass(u"TBevel").Name, u"TBevel");
    // Lookup ignores case but gives back the name as it was registered.
    EXPECT_EQ(FindClass(u"tbevel").Name, u"TBevel");
    TBevel bevel(nullptr);
    EXPECT_TRUE(FindClass(u"TBevel").IsInstance(&bevel));
    std::unique_ptr<TComponent> made(FindClass(u"TBevel").Create(nullptr));
    EXPECT_NE(dynamic_cast<TBevel*>(made.get()), nullptr);
    // TKivGrid is registered as a component but not in the class table; GetClass returns nullptr
    // for it where FindClass throws.
    EXPECT_EQ(GetClass(u"TKivGrid"), nullptr);
    try {
        FindClass(u"TNoSuch");
        ADD_FAILURE() << "an unknown class was found";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), u"Class TNoSuch not found");
    }
}

// A component editor with a given number of verbs, recording what runs.
class TCountingEditor : public TComponentEditor {
public:
    // Ran is held by reference and must outlive the editor.
    TCountingEditor(int Verbs, std::vector<int>& Ran)
        : TComponentEditor(nullptr, nullptr), FVerbs(Verbs), FRan(Ran) {}
    void ExecuteVerb(int Index) override { FRan.push_back(Index); }
    int GetVerbCount() override { return FVerbs; }

private:
    int FVerbs;
    std::vector<int>& FRan;
};

// Edit runs verb 0 only when GetVerbCount() is positive: 0 verbs runs nothing, while 1 or 2 verbs
// run {0} and never verb 1.
TEST_F(DesignHostTest, EditRunsTheFirstVerbWhenThereIsOne) {
    struct Case {
        const char* name;
        int verbs;
        std::vector<int> ran;
    };
    const Case cases[] = {{"no verbs", 0, {}}, {"one verb", 1, {0}}, {"two verbs", 2, {0}}};
    for (const Case& c : cases) {
        std::vector<int> ran;
        TCountingEditor editor(c.verbs, ran);
        editor.Edit();
        EXPECT_EQ(ran, c.ran) << c.name;
    }
}

TEST_F(DesignHostTest, EditorsAreFoundForTheirClasses) {
    TKivGrid grid(nullptr);
    TKivPrint print(nullptr);
    TFakeDesigner designer;
    // The grid's registered editor keeps the component and designer it was made with and has the
    // two verbs of its registration line.
    auto gridEditor = GetComponentEditor(&grid, &designer);
    EXPECT_NE(dynamic_cast<TKivGridEditor*>(gridEditor.get()), nullptr);
    EXPECT_EQ(gridEditor->GetComponent(), &grid);
    EXPECT_EQ(gridEditor->GetDesigner(), &designer);
    ASSERT_EQ(gridEditor->GetVerbCount(), 2);
    EXPECT_EQ(gridEditor->GetVerb(0), u"Grid Designer");
    EXPECT_EQ(gridEditor->GetVerb(1), u"About Kivlib");
    // An index past the verb count gives an empty verb name rather than throwing.
    EXPECT_EQ(gridEditor->GetVerb(2), u"");
    // An out-of-range verb must not throw.
    gridEditor->ExecuteVerb(5);  // other indexes do nothing
    // No editor registered for the print component: the plain one, no verbs.
    EXPECT_EQ(GetComponentEditor(&print, &designer)->GetVerbCount(), 0);

    struct Case {
        const char* name;
        const char16_t* type;
        TComponent* component;
        const char16_t* property;
        const char* editor;  // nullptr: none
    };
    // A property editor is found only when type name, component class and property name all match:
    // the grid has no PageSize entry, and About asked as Integer misses its String registration.
    const Case cases[] = {
        {"page size of a print component", u"Integer", &print, u"PageSize", "TKivPageSizeProperty"},
        {"about of a grid", u"String", &grid, u"About", "TKivAboutProperty"},
        {"page size of a grid", u"Integer", &grid, u"PageSize", nullptr},
        {"about typed as integer", u"Integer", &grid, u"About", nullptr},
        {"another property", u"Integer", &print, u"PageWidth", nullptr},
    };
    for (const Case& c : cases) {
        auto editor = GetPropertyEditor(c.type, c.component, c.property, &designer, 1);
        if (!c.editor) {
            EXPECT_EQ(editor, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(editor, nullptr) << c.name;
        const auto& made = *editor;
        // typeid of the dereferenced editor gives its dynamic class, whose design name must be the
        // registered one.
        EXPECT_EQ(DesignTypeName(typeid(made)), Utf8ToUtf16(c.editor)) << c.name;
    }
}

TEST_F(DesignHostTest, DesignerMarksTheHostModifiedOnlyAfterOk) {
    struct Case {
        const char* name;
        TModalResult result;
        int modified;
    };
    // Only mrOk calls Modified; mrNo ends the designer like Cancel.
    const Case cases[] = {{"OK", mrOk, 1}, {"Cancel", mrCancel, 0}, {"No", mrNo, 0}};
    for (const Case& c : cases) {
        TKivGrid grid(nullptr);
        TFakeDesigner designer;
        bool seenInternal = false;
        WideString seenName = u"unset";
        TfrmDesign::OnDesignerShow = [&](TfrmDesign& d) {
            // The grid editor opens the designer in internal mode with no file name.
            seenInternal = d.GetInternalDesign();
            seenName = d.GetFileName();
            d.SetModalResult(c.result);
        };
        TKivGridEditor editor(&grid, &designer);
        editor.Edit();
        EXPECT_TRUE(seenInternal) << c.name;
        EXPECT_EQ(seenName, u"") << c.name;
        EXPECT_EQ(designer.modified, c.modified) << c.name;
    }
}

// The page setup of a grid file goes through the host both ways: it loads
// into the designer, a change made there is saved with OK, and the file
// opened again shows it.
TEST_F(DesignHostTest, AGridFileKeepsItsPageSetupThroughTheHost) {
    // The first block saves the file and destroys both components before the host opens it, so
    // everything later comes from the file alone.
    test::TempDir dir;
    const WideString file = dir.File("landscape.kld");
    // The margins are changed through a copy that is then handed to SetPageMargins, rather than
    // edited in place on the print component.
    const auto withTop = [](TKivPrint& Print, int Top) {
        TPageMargins margins;
        margins.Assign(&Print.GetPageMargins());
        margins.SetTop(Top);
        Print.SetPageMargins(margins);
    };
    {
        TKivGrid grid(nullptr);
        TKivPrint print(nullptr);
        print.SetKivGrid(&grid);
        grid.Cells(1, 1)->SetText(u"kept");
        print.SetOrientation(poLandscape);
        withTop(print, 25);
        grid.SaveToFile(file, true);
    }
    struct Seen {
        TPrinterOrientation orientation;
        int top;
    };
    std::vector<Seen> seen;
    TfrmDesign::OnDesignerShow = [&](TfrmDesign& Designer) {
        // A file saved with a linked print component gives the designer's grid a print link;
        // without one nothing is recorded and the size check below fails.
        auto* print = dynamic_cast<TKivPrint*>(Designer.GetGrid()->GetPrintLink());
        if (!print) return;
        seen.push_back({print->GetOrientation(), print->GetPageMargins().GetTop()});
        // Trace: the first run reads 25 and saves 30 on OK; the second run reads 30 from the file
        // and saves 30 again.
        withTop(*print, 30);
        Designer.SetModalResult(mrOk);
    };
    // DesignGridFile returns true once the design was written to the file.
    EXPECT_TRUE(DesignGridFile(file));
    EXPECT_TRUE(DesignGridFile(file));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].orientation, poLandscape);
    EXPECT_EQ(seen[0].top, 25);
    EXPECT_EQ(seen[1].orientation, poLandscape);
    EXPECT_EQ(seen[1].top, 30);
    // The saved file holds the record: a grid with a print component reads it.
    TKivGrid grid(nullptr);
    TKivPrint print(nullptr);
    print.SetKivGrid(&grid);
    // Loading with a linked print component restores the page setup along with the cells.
    grid.LoadFromFile(file);
    EXPECT_EQ(print.GetOrientation(), poLandscape);
    EXPECT_EQ(print.GetPageMargins().GetTop(), 30);
    EXPECT_EQ(grid.Cells(1, 1)->GetText(), u"kept");
}

// A file that cannot be written (its folder is a regular file here, which
// stops root as well as anyone): OK tells why in a box naming the file and
// the designer opens again with the work.  Once the folder is there, OK
// saves that work; Cancel instead ends the host without a file.
TEST_F(DesignHostTest, AFailedSaveIsToldAndTheDesignerComesBackWithTheWork) {
    struct Case {
        const char* name;
        TModalResult second;  // how the designer that came back is left
        bool saved;
    };
    const Case cases[] = {{"saved on the second OK", mrOk, true}, {"cancelled", mrCancel, false}};
    for (const Case& c : cases) {
        test::TempDir dir;
        { std::ofstream(dir.NativeFile("blocked")) << "a file, not a folder"; }
        const WideString file = dir.File("blocked/new.kld");
        MessageBoxService::Reset();
        std::vector<WideString> shownWith;
        TfrmDesign::OnDesignerShow = [&](TfrmDesign& d) {
            TKivGrid* work = d.GetGrid();
            shownWith.push_back(work->Cells(0, 0)->GetText());
            // First showing: put the work in cell 0,0 and press OK; the save fails, one box is
            // shown and the designer is shown again holding the work.
            if (shownWith.size() == 1) {
                work->Cells(0, 0)->SetText(u"the work");
                d.SetModalResult(mrOk);
                return;
            }
            if (c.saved) {
                // Swapping the file for a folder lets the second OK's save succeed.
                std::filesystem::remove(dir.NativeFile("blocked"));
                std::filesystem::create_directory(dir.NativeFile("blocked"));
            }
            d.SetModalResult(c.second);
        };
        EXPECT_EQ(DesignGridFile(file), c.saved) << c.name;
        ASSERT_EQ(shownWith.size(), 2u) << c.name << ": the designer did not come back";
        EXPECT_EQ(shownWith[1], u"the work") << c.name;
        const auto& boxes = MessageBoxService::Records();
        // Only the failed save shows a box; a successful OK or a Cancel adds none.
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_NE(boxes[0].Text.find(u"Cannot create file \"" + file + u"\""), WideString::npos)
            << c.name << ": " << Utf16ToUtf8(boxes[0].Text);
        EXPECT_EQ(boxes[0].Caption, u"提示") << c.name;
        // Cancel after the failure leaves no file behind.
        EXPECT_EQ(FileExists(file), c.saved) << c.name;
        if (c.saved) {
            TKivGrid grid(nullptr);
            grid.LoadFromFile(file);
            EXPECT_EQ(grid.Cells(0, 0)->GetText(), u"the work") << c.name;
        }
    }
}

// A folder given as the file is refused before a designer opens.
TEST_F(DesignHostTest, AFolderForTheFileIsRefusedBeforeTheDesignerOpens) {
    test::TempDir dir;
    // A folder named like a grid file.
    std::filesystem::create_directory(dir.NativeFile("dir.kld"));
    bool shown = false;
    TfrmDesign::OnDesignerShow = [&](TfrmDesign& d) {
        shown = true;
        d.SetModalResult(mrCancel);
    };
    try {
        // The host throws EFOpenError naming the path, and the designer is never shown.
        DesignGridFile(dir.File("dir.kld"));
        ADD_FAILURE() << "a folder was taken for a grid file";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(dir.File("dir.kld")), WideString::npos) << Utf16ToUtf8(e.Message());
    }
    EXPECT_FALSE(shown);
}

TEST_F(DesignHostTest, OrdinalPropertyWritesEverySelectedComponentAndTellsTheDesignerOnce) {
    TFakeDesigner designer;
    int first = 7, second = 9;
    // Two entries, one per selected component; index 2 is past the count and throws EListError.
    TOrdinalProperty editor(&designer, 2);
    const auto access = [](int& Value) {
        TPropertyAccess a;
        a.Name = u"Tag";
        // The accessors hold first and second by reference; both live until the end of the test.
        a.GetOrd = [&Value] { return Value; };
        a.SetOrd = [&Value](int v) { Value = v; };
        return a;
    };
    editor.SetPropEntry(0, access(first));
    editor.SetPropEntry(1, access(second));
    EXPECT_THROW(editor.SetPropEntry(2, access(first)), EListError);
    // GetValue reads only entry 0.
    EXPECT_EQ(editor.GetValue(), u"7");  // the first component's value
    struct Case {
        const char* name;
        const char16_t* typed;
        bool taken;
        int stored;
    };
    const Case cases[] = {
        {"a number", u"42", true, 42},
        {"negative", u"-3", true, -3},
        {"not a number", u"forty", false, 0},
        {"empty", u"", false, 0},
    };
    for (const Case& c : cases) {
        // Both start at 5 before each case, so a refused value shows as both still 5.
        first = second = 5;
        designer.modified = 0;
        if (!c.taken) {
            // Text that is not an integer, empty included, throws EPropertyError before any
            // component is written or the designer told.
            EXPECT_THROW(editor.SetValue(c.typed), EPropertyError) << c.name;
            EXPECT_EQ(first, 5) << c.name;
            EXPECT_EQ(designer.modified, 0) << c.name;
        } else {
            // An accepted value is written to every entry, and Modified is called once for the
            // whole set, not once per component.
            editor.SetValue(c.typed);
            EXPECT_EQ(first, c.stored) << c.name;
            EXPECT_EQ(second, c.stored) << c.name;
            EXPECT_EQ(designer.modified, 1) << c.name;
        }
    }
    try {
        // The base editor refuses every value with this message.
        TPropertyEditor plain(&designer, 1);
        plain.SetValue(u"x");
        ADD_FAILURE() << "the base editor took a value";
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), u"Invalid property value");
    }
}

// A print component's PageSize as the page-size editor reaches it.
struct PageSizeFixture {
    // The editor has one entry whose accessors go to print; print is declared first, so it exists
    // before the editor. The lambdas capture this, so the fixture must not be copied or moved.
    explicit PageSizeFixture(IDesigner* Designer) : editor(Designer, 1) {
        TPropertyAccess access;
        access.Component = &print;
        access.Name = u"PageSize";
        access.GetOrd = [this] { return print.GetPageSize(); };
        access.SetOrd = [this](int v) { print.SetPageSize(v); };
        editor.SetPropEntry(0, access);
    }
    std::vector<WideString> values() {
        std::vector<WideString> out;
        // GetValues calls back once per listed value, in list order.
        editor.GetValues([&](const WideString& s) { out.push_back(s); });
        return out;
    }
    TKivPrint print{nullptr};
    TKivPageSizeProperty editor;
};

TEST_F(DesignHostTest, PageSizeListsThePrinterPapersAndCustom) {
    TFakeDesigner designer;
    PageSizeFixture f(&designer);
    EXPECT_EQ(f.editor.GetAttributes(), TPropertyAttributes{paValueList});
    // The printer's paper names in its order, then the "[Custom]" line.
    const std::vector<WideString> expected = {u"Letter", u"Legal",    u"A3",           u"A4",
                                              u"A5",     u"B5 (JIS)", u"User Defined", u"[Custom]"};
    EXPECT_EQ(f.values(), expected);
    EXPECT_EQ(f.editor.GetName(), u"PageSize");

    struct Case {
        const char* name;
        int code;
        const char16_t* shown;
    };
    // A listed code shows its name; DMPAPER_USER shows "[Custom]" though "User Defined" maps to it
    // too; an unlisted code or 0 shows its decimal number.
    const Case cases[] = {
        {"a listed paper", DMPAPER_A4, u"A4"},
        {"the custom code, listed twice: the last line", DMPAPER_USER, u"[Custom]"},
        {"a code the printer does not list shows its number", 70, u"70"},
        {"no paper at all", 0, u"0"},
    };
    for (const Case& c : cases) {
        f.print.SetPageSize(c.code);
        EXPECT_EQ(f.editor.GetValue(), c.shown) << c.name;
    }
}

TEST_F(DesignHostTest, PageSizeTakesNamesAndListedCodesOnly) {
    struct Case {
        const char* name;
        const char16_t* typed;
        int stored;  // -1: refused
    };
    // Accepted: a paper name in any case, "[Custom]", or the number of a listed code ("11" gives
    // DMPAPER_A5, "256" DMPAPER_USER); an unlisted number such as 70 is refused like any other
    // text.
    const Case cases[] = {
        {"a paper name", u"A3", DMPAPER_A3},
        {"a paper name in another case", u"legal", DMPAPER_LEGAL},
        {"the custom line", u"[custom]", DMPAPER_USER},
        {"a listed code's number", u"11", DMPAPER_A5},
        {"the custom code's number", u"256", DMPAPER_USER},
        {"a code the printer does not list", u"70", -1},
        {"neither name nor number", u"Folio", -1},
        {"empty", u"", -1},
    };
    for (const Case& c : cases) {
        TFakeDesigner designer;
        PageSizeFixture f(&designer);
        // B5 is the starting value, so a refused input must leave B5 and call no Modified.
        f.print.SetPageSize(DMPAPER_B5);
        if (c.stored < 0) {
            EXPECT_THROW(f.editor.SetValue(c.typed), EPropertyError) << c.name;
            EXPECT_EQ(f.print.GetPageSize(), DMPAPER_B5) << c.name;
            EXPECT_EQ(designer.modified, 0) << c.name;
        } else {
            f.editor.SetValue(c.typed);
            EXPECT_EQ(f.print.GetPageSize(), c.stored) << c.name;
            EXPECT_EQ(designer.modified, 1) << c.name;
        }
    }
}

TEST_F(DesignHostTest, PageSizeWithoutPrintersOffersNothingAndTakesNothing) {
    // With no printers the editor lists no papers.
    Printer()->SetPrinterList({});
    TFakeDesigner designer;
    PageSizeFixture f(&designer);
    EXPECT_EQ(f.editor.GetPaperCount(), 0);
    EXPECT_TRUE(f.values().empty());
    f.print.SetPageSize(DMPAPER_A4);
    // With no papers every code shows as its number: A4 as "9", Letter as "1".
    EXPECT_EQ(f.editor.GetValue(), u"9");
    f.print.SetPageSize(DMPAPER_LETTER);
    EXPECT_EQ(f.editor.GetValue(), u"1");
    EXPECT_THROW(f.editor.SetValue(u"A4"), EPropertyError);
    // Names and numbers are both refused, since no code is listed.
    EXPECT_THROW(f.editor.SetValue(u"9"), EPropertyError);
    EXPECT_EQ(f.print.GetPageSize(), DMPAPER_LETTER);
    // A printer added later is read again on request.
    Printer()->SetPrinterList({TPrinterInfo{u"Kivlib PDF"}});
    // GetSettings reads the printer's papers again; after it the count is 8 and names are taken.
    f.editor.GetSettings();
    EXPECT_EQ(f.editor.GetPaperCount(), 8);
    f.editor.SetValue(u"A4");
    EXPECT_EQ(f.print.GetPageSize(), DMPAPER_A4);
}

TEST_F(DesignHostTest, AboutBoxShowsTheVersion) {
    TfrmAbout about(nullptr);
    EXPECT_EQ(about.GetCaption(), u"About Kivlib");
    EXPECT_EQ(about.lblVersion->GetCaption(), u"Kivlib V 7.2");
    EXPECT_EQ(about.GetBorderStyle(), bsDialog);
    EXPECT_EQ(about.GetBorderIcons(), TBorderIcons{biSystemMenu});
    EXPECT_EQ(about.GetFont()->GetName(), u"MS Sans Serif");
    EXPECT_EQ(about.Button1->GetCaption(), u"OK");
    EXPECT_TRUE(about.Button1->GetDefault());
    EXPECT_EQ(about.Button1->GetModalResult(), mrOk);
    // With one monitor the box centres on the desktop.
    EXPECT_EQ(about.GetPosition(), poDesktopCenter);
    // With a second monitor the box stays on the screen's centre.
    WindowSystem::AddMonitor(TRect{1920, 0, 3840, 1080}, TRect{1920, 0, 3840, 1040});
    TfrmAbout twoMonitors(nullptr);
    EXPECT_EQ(twoMonitors.GetPosition(), poScreenCenter);
}

TEST_F(DesignHostTest, AboutBoxOpensModallyFromEveryPlace) {
    TKivGrid grid(nullptr);
    TFakeDesigner designer;
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    // Both entry points open the same modal box and close it with OK.
    const Case cases[] = {
        {"grid editor verb", [&] { TKivGridEditor(&grid, &designer).ExecuteVerb(1); }},
        {"About property", [&] { GetPropertyEditor(u"String", &grid, u"About", &designer, 1)->Edit(); }},
    };
    for (const Case& c : cases) {
        // Reset so the once-only guard in onAboutBox fires again for this case.
        aboutShown = false;
        TRect placed{};
        onAboutBox([&](TfrmAbout& a) {
            placed = a.GetBoundsRect();
            a.Button1->Click();
        });
        c.open();
        EXPECT_TRUE(aboutShown) << c.name;
        // Centred on the one monitor's desktop (not on its work area).
        EXPECT_EQ(placed.Left, (1920 - placed.Width()) / 2) << c.name;
        EXPECT_EQ(placed.Top, (1080 - placed.Height()) / 2) << c.name;
        // After the OK click no About box is active.
        EXPECT_EQ(dynamic_cast<TfrmAbout*>(Screen->GetActiveForm()), nullptr)
            << c.name << ": the box is gone";
    }
    // Opening and closing the About box never marks the designer modified.
    EXPECT_EQ(designer.modified, 0);
    auto about = GetPropertyEditor(u"String", &grid, u"About", &designer, 1);
    EXPECT_EQ(about->GetValue(), u"");
    // The About property shows no value and offers only a dialog and no typing.
    EXPECT_EQ(about->GetAttributes(), (TPropertyAttributes{paDialog, paReadOnly}));
}

}  // namespace designhosttest
}  // namespace kiv
