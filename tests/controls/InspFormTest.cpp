// The inspector window: where a stored layout puts it (as rules, then
// through the registry), its components by name, the page control following
// the window's size, the layout kept across closing and reopening and from
// one window to the next, and what it does for the inspector of the page
// shown (the wheel, deactivation).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "platform/core/Registry.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// A registry value: an integer, or a text when Text is set.
struct StoredValue {
    // Number is written only when Text is null. A Text makes the value a string where an integer
    // may be expected.
    const char16_t* Name;
    int Number;
    const char16_t* Text = nullptr;
};

// These are the bounds a new window has, and the fallback for every stored edge that is not taken.
const TRect kInspFormDesigned = Bounds(492, 137, 223, 390);
// The screen size handed to PlaceInspForm in the rule cases.
constexpr TSize kInspFormScreen{1920, 1080};

// ---- Placing a stored layout ----

TEST(PlaceInspFormTest, StoredEdgesAreTakenAndKeptOnTheScreen) {
    using L = TInspFormLayout;
    struct Case {
        const char* Name;
        TInspFormLayout Stored;
        TRect Designed;
        TRect Expected;
    };
    const std::nullopt_t none = std::nullopt;
    // The cases show the rules. A left in 0..1910 is kept; outside that it becomes 10. A top in
    // 0..1060 is kept; outside that it becomes 30. A width or height is taken only when it is
    // positive and no larger than the screen. A missing edge keeps the designed value, and the
    // last case shows a designed edge is corrected too.
    const Case cases[] = {
        {"nothing stored", L{}, kInspFormDesigned, kInspFormDesigned},
        {"all four", L{100, 200, 300, 400}, kInspFormDesigned, Bounds(100, 200, 300, 400)},
        {"left -5 shows at 10", L{-5, 200, 300, 400}, kInspFormDesigned, Bounds(10, 200, 300, 400)},
        {"left at the screen width - 10 stays", L{1910, 200, 300, 400}, kInspFormDesigned,
         Bounds(1910, 200, 300, 400)},
        {"left one further goes to 10", L{1911, 200, 300, 400}, kInspFormDesigned, Bounds(10, 200, 300, 400)},
        {"top negative goes to 30", L{100, -1, 300, 400}, kInspFormDesigned, Bounds(100, 30, 300, 400)},
        {"top at the screen height - 20 stays", L{100, 1060, 300, 400}, kInspFormDesigned,
         Bounds(100, 1060, 300, 400)},
        {"top past the screen height - 20 goes to 30", L{100, 1061, 300, 400}, kInspFormDesigned,
         Bounds(100, 30, 300, 400)},
        {"a missing edge stays as designed", L{100, none, none, 400}, kInspFormDesigned,
         Bounds(100, 137, 223, 400)},
        {"width 0 is not taken", L{100, 200, 0, 400}, kInspFormDesigned, Bounds(100, 200, 223, 400)},
        {"negative height is not taken", L{100, 200, 300, -400}, kInspFormDesigned,
         Bounds(100, 200, 300, 390)},
        {"width of the screen is taken", L{0, 0, 1920, 1080}, kInspFormDesigned, Bounds(0, 0, 1920, 1080)},
        {"wider than the screen is not taken", L{100, 200, 1921, 400}, kInspFormDesigned,
         Bounds(100, 200, 223, 400)},
        {"taller than the screen is not taken", L{100, 200, 300, 100000}, kInspFormDesigned,
         Bounds(100, 200, 300, 390)},
        {"a designed edge off the screen is corrected too", L{none, none, 300, 400},
         Bounds(-50, 2000, 10, 10), Bounds(10, 30, 300, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlaceInspForm(c.Designed, c.Stored, kInspFormScreen), c.Expected);
    }
}

// ---- The window ----

class InspFormTest : public test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The registry is redirected to a file in the test's temporary folder, so no stored layout
        // carries over from elsewhere.
        SetRegistryFile(Dir.File("config/registry.ini"));
        Designer = std::make_unique<TForm>(nullptr);
        Designer->SetBounds(50, 50, 600, 400);
        Designer->Show();
        // The designer owns the inspector window. Its handle is passed as the second argument,
        // which the owner-window test checks.
        Form = new TfrmInspForm(Designer.get(), Designer->GetHandle());
    }
    void TearDown() override {
        Designer.reset();  // frees the inspector window it owns
        SetRegistryFile(u"");
        WindowsTest::TearDown();
    }
    // Writes the layout values as another run would have left them, after
    // removing what was there.
    static void Store(const std::vector<StoredValue>& values) {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // The key is deleted before writing. Otherwise, in "a missing height", the Height of 420
        // from the case before would still be read.
        registry.DeleteKey(kInspFormLayoutKey);
        ASSERT_TRUE(registry.OpenKey(kInspFormLayoutKey, true));
        for (const StoredValue& v : values) {
            if (v.Text)
                registry.WriteString(v.Name, v.Text);
            else
                registry.WriteInteger(v.Name, v.Number);
        }
    }
    static std::optional<int> Stored(const char16_t* name) {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // Returning nullopt for a missing key or value lets tests tell a layout never saved from
        // one saved as 0.
        if (!registry.OpenKey(kInspFormLayoutKey, false) || !registry.ValueExists(name)) return std::nullopt;
        return registry.ReadInteger(name);
    }
    void ShowForm() {
        Form->Show();
        TestInput::Pump();
    }
    test::TempDir Dir;
    std::unique_ptr<TForm> Designer;
    TfrmInspForm* Form = nullptr;  // owned by the designer
};

TEST_F(InspFormTest, ComponentsAreFoundByTheirNames) {
    struct Case {
        const char16_t* Name;
        TComponent* Expected;
    };
    const Case cases[] = {
        {u"pnlClient", Form->pnlClient},       {u"cbbObject", Form->cbbObject},
        {u"PageControl1", Form->PageControl1}, {u"TabCell", Form->TabCell},
        {u"TabColumn", Form->TabColumn},       {u"TabGrid", Form->TabGrid},
        {u"TabReport", Form->TabReport},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Name));
        // A null member would otherwise pass whenever FindComponent also returned null.
        ASSERT_NE(c.Expected, nullptr);
        EXPECT_EQ(Form->FindComponent(c.Name), c.Expected);
    }
    EXPECT_EQ(Form->GetName(), u"frmInspForm");
    EXPECT_EQ(Form->GetOwner(), Designer.get());
    EXPECT_EQ(Form->GetCaption(), u"frmInspForm");
    EXPECT_EQ(Form->GetBorderStyle(), bsSizeToolWin);
    EXPECT_EQ(Form->GetBoundsRect(), kInspFormDesigned);
    EXPECT_EQ(Form->pnlClient->GetAlign(), alClient);
    EXPECT_EQ(Form->pnlClient->GetBevelOuter(), bvNone);
    EXPECT_EQ(Form->cbbObject->GetParent(), Form->pnlClient);
    EXPECT_EQ(Form->cbbObject->GetStyle(), csDropDownList);
    EXPECT_EQ(Form->cbbObject->GetItems()->GetCount(), 0);
    EXPECT_EQ(Form->cbbObject->GetAnchors(), akLeft | akTop | akRight);
    EXPECT_EQ(Form->PageControl1->GetParent(), Form->pnlClient);
    EXPECT_EQ(Form->PageControl1->GetAnchors(), akLeft | akTop | akRight);
    EXPECT_EQ(Form->PageControl1->GetActivePage(), Form->TabCell);
    // The font from the message table.
    EXPECT_EQ(Form->GetFont()->GetName(), u"Tahoma");
    EXPECT_EQ(Form->GetFont()->GetSize(), 8);
    EXPECT_EQ(Form->GetFont()->GetCharset(), DEFAULT_CHARSET);
}

TEST_F(InspFormTest, PagesComeInOrderWithTheirCaptionsAndImages) {
    struct Case {
        TTabSheet* Sheet;
        const char16_t* Caption;
        int ImageIndex;
    };
    // The image indices run 0, 2, 1, 3, not in page order.
    const Case cases[] = {
        {Form->TabCell, u"Cell", 0},
        {Form->TabColumn, u"Column", 2},
        {Form->TabGrid, u"Grid", 1},
        {Form->TabReport, u"Report", 3},
    };
    ASSERT_EQ(Form->PageControl1->GetPageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(Utf16ToUtf8(c.Caption));
        EXPECT_EQ(Form->PageControl1->GetPages(i), c.Sheet);
        EXPECT_EQ(c.Sheet->GetCaption(), c.Caption);
        EXPECT_EQ(c.Sheet->GetImageIndex(), c.ImageIndex);
    }
}

TEST_F(InspFormTest, TheToolWindowBelongsToTheDesignersWindow) {
    ShowForm();
    EXPECT_EQ(GetWindow(Form->GetHandle(), GW_OWNER), Designer->GetHandle());
    EXPECT_NE(GetWindowLong(Form->GetHandle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(InspFormTest, ThePageControlReachesThePanelsBottom) {
    ShowForm();
    // The heights grow and then shrink, so the layout must follow in both directions.
    for (const int height : {390, 500, 300}) {
        SCOPED_TRACE(height);
        Form->SetHeight(height);
        TestInput::Pump();
        EXPECT_EQ(Form->PageControl1->GetTop(), 32);
        // The page control's bottom lies 2 pixels past the panel's. A 360-pixel panel gives a
        // height of 330 and a bottom at 362.
        EXPECT_EQ(Form->PageControl1->GetHeight(), Form->pnlClient->GetHeight() + 2 - 32);
        EXPECT_EQ(Form->pnlClient->GetHeight(), Form->GetClientRect().Height());
    }
    // The width follows through the anchors.
    const int width = Form->PageControl1->GetWidth();
    Form->SetWidth(Form->GetWidth() + 40);
    // Both left and right anchors are set, so 40 more pixels of window width give the page control
    // and the object combo 40 more each.
    EXPECT_EQ(Form->PageControl1->GetWidth(), width + 40);
    EXPECT_EQ(Form->cbbObject->GetWidth(), 213 + 40);
}

TEST_F(InspFormTest, FourInspectorsOneOnEachPageMadeGridCellColumnReport) {
    struct Case {
        const char* Name;
        TInspector* Inspector;
        TTabSheet* Page;
    };
    const Case cases[] = {
        {"grid", Form->GridInspector, Form->TabGrid},
        {"cell", Form->CellInspector, Form->TabCell},
        {"column", Form->ColumnInspector, Form->TabColumn},
        {"report", Form->ReportInspector, Form->TabReport},
    };
    // previous starts at -1. Strictly rising component indexes prove the creation order is grid,
    // cell, column, report.
    int previous = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Inspector, nullptr);
        EXPECT_EQ(c.Inspector->GetOwner(), Form);
        EXPECT_GT(c.Inspector->GetComponentIndex(), previous);  // made in this order
        previous = c.Inspector->GetComponentIndex();
        EXPECT_EQ(c.Inspector->GetParent(), c.Page);
        EXPECT_EQ(c.Inspector->GetAlign(), alClient);
        Form->PageControl1->SetActivePage(c.Page);
        // ActiveInspector follows the active page, with no showing needed.
        EXPECT_EQ(Form->ActiveInspector(), c.Inspector);
    }
    ShowForm();
    Form->PageControl1->SetActivePage(Form->TabColumn);
    TestInput::Pump();
    // Once shown, the column inspector fills its tab's client area, as its alClient alignment
    // asks.
    EXPECT_EQ(Form->ColumnInspector->GetBoundsRect(), Form->TabColumn->GetClientRect());
}

// Fifty rows in each inspector, more than a page shows.
void FillInspectors(TfrmInspForm* Form) {
    for (TInspector* inspector :
         {Form->GridInspector, Form->CellInspector, Form->ColumnInspector, Form->ReportInspector}) {
        inspector->BeginUpdate();
        for (int i = 0; i < 50; ++i) {
            // Each row's name and value are both RowN, which is why GetItemValue(2) reads "Row2"
            // before any edit.
            const WideString name = WideString(u"Row").append(IntToStr(i));
            inspector->AddProperty(name, Variant(name), {dtString}, nullptr, Variant(), nullptr,
                                   Variant(name), ssOpen, u"");
        }
        inspector->EndUpdate();
    }
}

TEST_F(InspFormTest, TheWheelScrollsTheInspectorOfThePageShown) {
    FillInspectors(Form);
    ShowForm();
    Form->PageControl1->SetActivePage(Form->TabColumn);
    // With the focus in none of the edit boxes, the wheel goes to the window and not to an edit.
    Form->PageControl1->SetFocus();  // the focus on none of the edit boxes
    TestInput::Pump();
    const TPoint over{100, 150};
    const int line = Form->ColumnInspector->GetItemHeight();
    TestInput::Wheel(Form->GetHandle(), over, -WHEEL_DELTA);
    // Each notch down scrolls by one item height; one notch up takes one back.
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), line);
    TestInput::Wheel(Form->GetHandle(), over, -WHEEL_DELTA);
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), 2 * line);
    TestInput::Wheel(Form->GetHandle(), over, WHEEL_DELTA);
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), line);
    // The wheel reached only the inspector of the page shown. The others stay at the top.
    for (TInspector* other : {Form->GridInspector, Form->CellInspector, Form->ReportInspector})
        EXPECT_EQ(other->Position(sbVertical), 0);
    // On the report page the report inspector takes it.
    Form->PageControl1->SetActivePage(Form->TabReport);
    Form->PageControl1->SetFocus();
    TestInput::Wheel(Form->GetHandle(), over, -WHEEL_DELTA);
    EXPECT_EQ(Form->ReportInspector->Position(sbVertical), line);
    // The column inspector keeps the line it scrolled to earlier.
    EXPECT_EQ(Form->ColumnInspector->Position(sbVertical), line);
}

TEST_F(InspFormTest, SwitchingAwayCommitsTheValueBeingTyped) {
    FillInspectors(Form);
    std::vector<int> modified;
    Form->CellInspector->OnModify = [&](int Index) { modified.push_back(Index); };
    ShowForm();
    Form->CellInspector->SetItemIndex(2);
    TEditex* edit = Form->CellInspector->GetEdit();
    ASSERT_TRUE(edit->GetVisible());
    edit->SetFocus();
    edit->SelectAll();
    TestInput::TypeText(u"typed");
    // Typing alone neither changes the stored value nor fires OnModify.
    EXPECT_EQ(Form->CellInspector->GetItemValue(2), u"Row2");
    EXPECT_TRUE(modified.empty());
    // The designer's window takes the activation.
    TestInput::Click(Designer->GetHandle(), TPoint{20, 20});
    EXPECT_NE(GetActiveWindow(), Form->GetHandle());
    EXPECT_EQ(Form->CellInspector->GetItemValue(2), u"typed");
    // OnModify fired exactly once, with the row edited.
    EXPECT_EQ(modified, std::vector<int>{2});

    // The window's deactivation alone commits, to the inspector of the page
    // shown, with the edit box still holding the focus.
    Form->PageControl1->SetActivePage(Form->TabColumn);
    modified.clear();
    std::vector<int> columnModified;
    Form->ColumnInspector->OnModify = [&](int Index) { columnModified.push_back(Index); };
    Form->ColumnInspector->SetItemIndex(1);
    TEditex* columnEdit = Form->ColumnInspector->GetEdit();
    columnEdit->SetFocus();
    columnEdit->SelectAll();
    TestInput::TypeText(u"x");
    // The message is sent directly, so the window loses activation without the focus leaving the
    // edit box.
    Form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(columnEdit->Focused());
    EXPECT_EQ(Form->ColumnInspector->GetItemValue(1), u"x");
    EXPECT_EQ(columnModified, std::vector<int>{1});
    // The cell inspector's handler saw nothing, because the commit went only to the column
    // inspector on the page shown.
    EXPECT_TRUE(modified.empty());
}

// ---- The layout in the registry ----

TEST_F(InspFormTest, ShowingPlacesTheWindowByTheStoredLayout) {
    struct Case {
        const char* Name;
        std::vector<StoredValue> Values;
        TRect Expected;
    };
    const Case cases[] = {
        {"all four",
         {{u"Left", 300}, {u"Top", 200}, {u"Width", 250}, {u"Height", 420}},
         Bounds(300, 200, 250, 420)},
        {"left -5 shows at 10",
         {{u"Left", -5}, {u"Top", 200}, {u"Width", 250}, {u"Height", 420}},
         Bounds(10, 200, 250, 420)},
        {"top past the screen height - 20 shows at 30",
         {{u"Left", 300}, {u"Top", 1061}, {u"Width", 250}, {u"Height", 420}},
         Bounds(300, 30, 250, 420)},
        {"left at the screen width - 10 stays",
         {{u"Left", 1910}, {u"Top", 200}, {u"Width", 250}, {u"Height", 420}},
         Bounds(1910, 200, 250, 420)},
        {"a missing height stays as designed",
         {{u"Left", 300}, {u"Top", 200}, {u"Width", 250}},
         Bounds(300, 200, 250, 390)},
        {"a text where the width belongs stays as designed",
         {{u"Left", 300}, {u"Top", 200}, {u"Width", 0, u"wide"}, {u"Height", 420}},
         Bounds(300, 200, 223, 420)},
        {"a width beyond the screen stays as designed",
         {{u"Left", 300}, {u"Top", 200}, {u"Width", 100000}, {u"Height", 420}},
         Bounds(300, 200, 223, 420)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Store(c.Values);
        // Each case hides the window and resets it to the designed bounds, so only the stored
        // values decide where showing puts it.
        Form->Hide();
        Form->SetBounds(kInspFormDesigned.Left, kInspFormDesigned.Top, kInspFormDesigned.Width(),
                        kInspFormDesigned.Height());
        ShowForm();
        EXPECT_EQ(Form->GetBoundsRect(), c.Expected);
        TRect window;
        GetWindowRect(Form->GetHandle(), window);
        // Both the bounds property and the window's real rectangle must match.
        EXPECT_EQ(window, c.Expected);
    }
}

TEST_F(InspFormTest, WithoutAStoredLayoutTheWindowStaysWhereTheDesignerPutIt) {
    // Compare the last PlaceInspForm case, where an off-screen designed edge is corrected. Here
    // nothing is stored and the window stays at -100, 3000.
    Form->SetBounds(-100, 3000, 223, 390);  // the designer's choice, off the screen
    ShowForm();
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(-100, 3000, 223, 390));
    // Showing wrote no layout, so the key is still absent.
    EXPECT_FALSE(Stored(u"Left").has_value());
}

TEST_F(InspFormTest, ClosingHidesAndReopeningKeepsTheRectangle) {
    ShowForm();
    Form->SetBounds(300, 200, 250, 420);
    Form->Close();
    TestInput::Pump();
    EXPECT_FALSE(Form->GetVisible());
    // Close hid the window. It is still the designer's component, so Form stays valid.
    EXPECT_EQ(Designer->FindComponent(u"frmInspForm"), Form);  // hidden, not freed
    EXPECT_EQ(Stored(u"Left"), 300);
    EXPECT_EQ(Stored(u"Top"), 200);
    EXPECT_EQ(Stored(u"Width"), 250);
    EXPECT_EQ(Stored(u"Height"), 420);
    // The designer places it elsewhere; showing again restores the saved one.
    Form->SetBounds(492, 137, 223, 390);
    ShowForm();
    // These are the bounds saved at Close, not the designed ones set just before showing.
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(300, 200, 250, 420));

    // Moved again and freed with the designer: the next window starts there.
    Form->SetBounds(320, 210, 260, 430);
    // Freeing the designer also frees Form, which writes the layout. Form must not be used until
    // it is reassigned below.
    Designer.reset();
    EXPECT_EQ(Stored(u"Left"), 320);
    EXPECT_EQ(Stored(u"Height"), 430);
    Designer = std::make_unique<TForm>(nullptr);
    Designer->Show();
    Form = new TfrmInspForm(Designer.get(), Designer->GetHandle());
    // A new window starts at the designed bounds and takes the stored layout only when shown.
    EXPECT_EQ(Form->GetBoundsRect(), kInspFormDesigned);
    ShowForm();
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(320, 210, 260, 430));
}

TEST_F(InspFormTest, ARegistryThatCannotBeWrittenLeavesTheLayoutUnsaved) {
    // The registry's folder would have to be made inside a plain file.
    const std::string blocker = Dir.NativeFile("blocker");
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The registry file's folder would have to be created where a plain file already stands.
    SetRegistryFile(Dir.File("blocker/registry.ini"));
    ShowForm();
    Form->SetBounds(300, 200, 250, 420);
    // Saving fails inside Close, yet Close neither throws nor skips hiding.
    EXPECT_NO_THROW(Form->Close());
    EXPECT_FALSE(Form->GetVisible());
    EXPECT_NO_THROW(ShowForm());
    // Nothing could be stored or read back, so the window keeps the bounds it had when hidden.
    EXPECT_EQ(Form->GetBoundsRect(), Bounds(300, 200, 250, 420));
}

}  // namespace
}  // namespace kiv
