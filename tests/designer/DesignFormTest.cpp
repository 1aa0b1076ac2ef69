// The designer form as its construction leaves it: the named component tree,
// menus and short cuts, tool bars in their order, the format and size
// panels, the file dialogs, the form font's rule and the hidden inspector
// window with its four filled pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/DropDownButton.h"
#include "controls/InspForm.h"
#include "controls/Inspector.h"
#include "controls/KivDialogs.h"
#include "controls/KivFlatControls.h"
#include "designer/DesignGlyphs.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Label.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Panel.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Strings.h"
#include "platform/graphics/ImageList.h"
#include "printing/KivPrint.h"
#include "tests/designer/DesignTestUtil.h"

namespace kiv {
namespace {

using test::DesignTest;

// Converts the framework's wide strings to UTF-8 so gtest can compare them with narrow literals
// and print them readably when a check fails.
std::string utf8(const WideString& Text) { return Utf16ToUtf8(Text); }

// The names of a menu item's children ("-" for a separator without a name).
std::vector<std::string> childNames(const TMenuItem* Item) {
    // Only the direct children are read, by index, so a sub-menu appears as its own name and is
    // not expanded; nested items are checked by calling this again on the sub-menu item.
    std::vector<std::string> out;
    for (int i = 0; i < Item->GetCount(); ++i) {
        const TMenuItem* child = Item->GetItems(i);
        // An empty name becomes "-" so separators line up by position with the expected lists. An
        // item that is named but has a "-" caption, such as menLineOK, still reports its name.
        out.push_back(child->GetName().empty() ? "-" : utf8(child->GetName()));
    }
    return out;
}

// The names of the controls on a tool bar, left to right ("|" for an
// unnamed separator), as they are placed.
std::vector<std::string> barNames(const TWinControl* Bar) {
    // Hidden controls are dropped, so the result depends on visibility at the moment of the call;
    // the tool bar test makes the optional buttons visible first for this reason.
    std::vector<const TControl*> controls;
    for (int i = 0; i < Bar->GetControlCount(); ++i)
        if (Bar->GetControls(i)->GetVisible()) controls.push_back(Bar->GetControls(i));
    // Ordering by left edge gives the on-screen order rather than the order of the control list.
    // The sort is stable, so two controls that share a left edge keep their list order.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const TControl* a, const TControl* b) { return a->GetLeft() < b->GetLeft(); });
    std::vector<std::string> out;
    // Unnamed controls become "|", which is how the expected tool bar lists mark separator
    // buttons.
    for (const TControl* c : controls) out.push_back(c->GetName().empty() ? "|" : utf8(c->GetName()));
    return out;
}

// Each row pairs a component name with the form's field for it. The loop checks three things: the
// field is set, FindComponent on that name returns the same object, and the form itself is the
// owner. A rename, a missing assignment or a different owner fails here.
TEST_F(DesignTest, EveryNamedComponentIsTheFieldOfItsName) {
    // The rows are grouped as named fields, then tool buttons, then menu items; only reads are
    // done, so const pointers are enough.
    const struct {
        const char16_t* Name;
        const TComponent* Field;
    } cases[] = {
        {u"KivGrid1", designer->KivGrid1},
        {u"CoolBar1", designer->CoolBar1},
        {u"ToolBar1", designer->ToolBar1},
        {u"ToolBar2", designer->ToolBar2},
        {u"ImageList1", designer->ImageList1},
        {u"MainMenu1", designer->MainMenu1},
        {u"GridPopupMenu", designer->GridPopupMenu},
        {u"Panel1", designer->Panel1},
        {u"Panel2", designer->Panel2},
        {u"Panel3", designer->Panel3},
        {u"ProgressBar", designer->ProgressBar},
        {u"lblRowHeight", designer->lblRowHeight},
        {u"lblColWidth", designer->lblColWidth},
        {u"edtRowHeight", designer->edtRowHeight},
        {u"edtColWidth", designer->edtColWidth},
        {u"edtFont", designer->edtFont},
        {u"cbbFontSize", designer->cbbFontSize},
        {u"FBackColorButton", designer->FBackColorButton},
        {u"FFontColorButton", designer->FFontColorButton},
        {u"FDesignPrint", designer->FDesignPrint},
        {u"FInspectorForm", designer->FInspectorForm},
        {u"SaveGrid_", designer->SaveGrid_},
        {u"OpenGrid_", designer->OpenGrid_},
        {u"ImportDialog_", designer->ImportDialog_},
        {u"ExportDialog_", designer->ExportDialog_},
        {u"ppmInsertRow", designer->ppmInsertRow},
        {u"ppmAppendRow", designer->ppmAppendRow},
        {u"ppmInsertCol", designer->ppmInsertCol},
        {u"ppmAppendCol", designer->ppmAppendCol},
        // Tool buttons, upper and lower bar.
        {u"btnFileNew", designer->btnFileNew},
        {u"btnOpen", designer->btnOpen},
        {u"btnSave", designer->btnSave},
        {u"btnImport", designer->btnImport},
        {u"btnExport", designer->btnExport},
        {u"btnCopy", designer->btnCopy},
        {u"btnPaste", designer->btnPaste},
        {u"btnInsertRow", designer->btnInsertRow},
        {u"btnAppendRow", designer->btnAppendRow},
        {u"btnDelRow", designer->btnDelRow},
        {u"btnInsertCol", designer->btnInsertCol},
        {u"btnAppendCol", designer->btnAppendCol},
        {u"btnDelCol", designer->btnDelCol},
        {u"btnPageLine", designer->btnPageLine},
        {u"btnShowPro", designer->btnShowPro},
        {u"btnPrint", designer->btnPrint},
        {u"btnOK", designer->btnOK},
        {u"btnLineOK", designer->btnLineOK},
        {u"btnCancel", designer->btnCancel},
        {u"btnMerge", designer->btnMerge},
        {u"btnAllFrame", designer->btnAllFrame},
        {u"btnFrame", designer->btnFrame},
        {u"btnNoFrame", designer->btnNoFrame},
        {u"btnCellStyle", designer->btnCellStyle},
        {u"btnColumnStyle", designer->btnColumnStyle},
        {u"btnBold", designer->btnBold},
        {u"btnItalic", designer->btnItalic},
        {u"btnUnderLine", designer->btnUnderLine},
        {u"btnLeftJustify", designer->btnLeftJustify},
        {u"btnCenter", designer->btnCenter},
        {u"btnRightJustify", designer->btnRightJustify},
        // Menu items.
        {u"menFile", designer->menFile},
        {u"menFileNew", designer->menFileNew},
        {u"menOpen", designer->menOpen},
        {u"menSave", designer->menSave},
        {u"menSaveAS", designer->menSaveAS},
        {u"menImport", designer->menImport},
        {u"menExport", designer->menExport},
        {u"menPrintSetting", designer->menPrintSetting},
        {u"menPrint", designer->menPrint},
        {u"menPreview", designer->menPreview},
        {u"menGetSizeFromPrinter", designer->menGetSizeFromPrinter},
        {u"menOK", designer->menOK},
        {u"menLineOK", designer->menLineOK},
        {u"menCancel", designer->menCancel},
        {u"menEdit", designer->menEdit},
        {u"menCopy", designer->menCopy},
        {u"menCut", designer->menCut},
        {u"menPaste", designer->menPaste},
        {u"menDeleteOle", designer->menDeleteOle},
        {u"menMerge", designer->menMerge},
        {u"menUnMerge", designer->menUnMerge},
        {u"menInsertRow", designer->menInsertRow},
        {u"menAppendRow", designer->menAppendRow},
        {u"menInsertCol", designer->menInsertCol},
        {u"menAppendCol", designer->menAppendCol},
        {u"menDeleteRow", designer->menDeleteRow},
        {u"menDeleteCol", designer->menDeleteCol},
        {u"menAllFrame", designer->menAllFrame},
        {u"menOutFrame", designer->menOutFrame},
        {u"menNonFrame", designer->menNonFrame},
        {u"menCellStyle", designer->menCellStyle},
        {u"menColumnStyle", designer->menColumnStyle},
        {u"menInsertARow", designer->menInsertARow},
        {u"menInsertMoreRow", designer->menInsertMoreRow},
        {u"menInsertACol", designer->menInsertACol},
        {u"menInsertMoreCol", designer->menInsertMoreCol},
        {u"menAddARow", designer->menAddARow},
        {u"menAddMoreRow", designer->menAddMoreRow},
        {u"menAddACol", designer->menAddACol},
        {u"menAddMoreCol", designer->menAddMoreCol},
        {u"menView", designer->menView},
        {u"menInspector", designer->menInspector},
        {u"menPageLine", designer->menPageLine},
        {u"menInsert", designer->menInsert},
        {u"menInsertGraphic", designer->menInsertGraphic},
        {u"menInsertOle", designer->menInsertOle},
        {u"menHelp", designer->menHelp},
        {u"menAbout", designer->menAbout},
        {u"menInsertOneRow", designer->menInsertOneRow},
        {u"menInsertRows", designer->menInsertRows},
        {u"menInsertOneCol", designer->menInsertOneCol},
        {u"menInsertCols", designer->menInsertCols},
        {u"menAddOneRow", designer->menAddOneRow},
        {u"menAddRows", designer->menAddRows},
        {u"menAddOneCol", designer->menAddOneCol},
        {u"menAddCols", designer->menAddCols},
    };
    for (const auto& c : cases) {
        // One loop checks every row, so the trace tags each failure with the component name it
        // belongs to.
        SCOPED_TRACE(utf8(c.Name));
        // ASSERT returns from the whole test at the first null field, so no later rows are
        // checked. It also keeps the owner call below from running on a null pointer.
        ASSERT_NE(c.Field, nullptr);
        // Equality proves the name and the field refer to one object, not merely to two objects of
        // the same kind.
        EXPECT_EQ(designer->FindComponent(c.Name), c.Field);
        // The owner must be the form itself, compared through the fixture's pointer, even for
        // controls that sit on tool bars or panels.
        EXPECT_EQ(c.Field->GetOwner(), designer.get());
    }
}

// The menu tree is checked level by level, then a sample of captions, then the hints of a sample
// of tool buttons, all against fixed text.
TEST_F(DesignTest, MenusHoldTheirItemsInOrderWithCaptionsFromTheMessageTable) {
    using Names = std::vector<std::string>;
    // GetItems on the main menu gives the root item; its children are the top-level menus in bar
    // order.
    EXPECT_EQ(childNames(designer->MainMenu1->GetItems()),
              (Names{"menFile", "menEdit", "menView", "menInsert", "menHelp"}));
    // Each "-" is an unnamed separator, and its position is part of the check, so inserting an
    // item shifts every later entry in this list.
    EXPECT_EQ(childNames(designer->menFile),
              (Names{"menFileNew", "menOpen", "menImport", "-", "menSave", "menSaveAS", "menExport", "-",
                     "menPrintSetting", "menPrint", "menPreview", "-", "menOK", "menLineOK", "menCancel"}));
    EXPECT_EQ(childNames(designer->menEdit), (Names{"menCopy",
                                                    "menCut",
                                                    "menPaste",
                                                    "menDeleteOle",
                                                    "-",
                                                    "menMerge",
                                                    "menUnMerge",
                                                    "-",
                                                    "menInsertRow",
                                                    "menAppendRow",
                                                    "menInsertCol",
                                                    "menAppendCol",
                                                    "-",
                                                    "menDeleteRow",
                                                    "menDeleteCol",
                                                    "-",
                                                    "menAllFrame",
                                                    "menOutFrame",
                                                    "menNonFrame",
                                                    "-",
                                                    "menCellStyle",
                                                    "-",
                                                    "menColumnStyle",
                                                    "-",
                                                    "menGetSizeFromPrinter"}));
    // The four row and column commands of the Edit menu are sub-menu heads, each with exactly two
    // children.
    EXPECT_EQ(childNames(designer->menInsertRow), (Names{"menInsertARow", "menInsertMoreRow"}));
    EXPECT_EQ(childNames(designer->menAppendRow), (Names{"menAddARow", "menAddMoreRow"}));
    EXPECT_EQ(childNames(designer->menInsertCol), (Names{"menInsertACol", "menInsertMoreCol"}));
    EXPECT_EQ(childNames(designer->menAppendCol), (Names{"menAddACol", "menAddMoreCol"}));
    EXPECT_EQ(childNames(designer->menView), (Names{"menInspector", "menPageLine"}));
    EXPECT_EQ(childNames(designer->menInsert), (Names{"menInsertGraphic", "menInsertOle"}));
    EXPECT_EQ(childNames(designer->menHelp), (Names{"menAbout"}));
    // The popup menus hold their own items, named differently from the Edit menu's sub-items, so
    // both sets are checked separately here.
    EXPECT_EQ(childNames(designer->ppmInsertRow->GetItems()), (Names{"menInsertOneRow", "menInsertRows"}));
    EXPECT_EQ(childNames(designer->ppmAppendRow->GetItems()), (Names{"menAddOneRow", "menAddRows"}));
    EXPECT_EQ(childNames(designer->ppmInsertCol->GetItems()), (Names{"menInsertOneCol", "menInsertCols"}));
    EXPECT_EQ(childNames(designer->ppmAppendCol->GetItems()), (Names{"menAddOneCol", "menAddCols"}));
    // The form's menu must be MainMenu1; the short-cut test looks keys up through MainMenu1.
    EXPECT_EQ(designer->GetMenu(), designer->MainMenu1);

    // Captions are compared as UTF-8 text including the "&" accelerator marks. menLineOK's caption
    // is "-", which the menu draws as a separator line while the item keeps its name.
    const struct {
        const TMenuItem* Item;
        const char* Caption;
    } captions[] = {
        {designer->menFile, "文件(&F)"},
        {designer->menFileNew, "新建(&N)"},
        {designer->menSaveAS, "另存为(&B)..."},
        {designer->menOK, "应用修改(&A)"},
        {designer->menLineOK, "-"},
        {designer->menCancel, "退出(&X)"},
        {designer->menDeleteOle, "删除 Ole 对象(&B)"},
        {designer->menUnMerge, "取消合并(&U)"},
        {designer->menAppendRow, "添加行"},
        {designer->menInsertARow, "插入一行"},
        {designer->menInsertOneRow, "插入一行"},
        {designer->menAddMoreCol, "添加多列"},
        {designer->menAddCols, "添加多列"},
        {designer->menInspector, "属性编辑器(&O)"},
        {designer->menPageLine, "分页线"},
        {designer->menAbout, "关于(&A)..."},
        {designer->menGetSizeFromPrinter, "获取打印机纸张"},
    };
    // The expected caption is streamed as the failure message because the item pointer alone would
    // not say which row failed.
    for (const auto& c : captions) EXPECT_EQ(utf8(c.Item->GetCaption()), c.Caption) << c.Caption;

    // Each hint is checked together with ShowHint, since hint text with ShowHint off would never
    // be displayed.
    const struct {
        const TControl* Control;
        const char* Hint;
    } hints[] = {
        {designer->btnShowPro, "显示属性编辑器"}, {designer->btnOK, "应用修改"},
        {designer->btnAppendRow, "在尾部添加行"}, {designer->btnFrame, "外部框线"},
        {designer->btnPrint, "打印预览"},         {designer->btnPageLine, "显示分页线"},
        {designer->btnColumnStyle, "列格式..."},  {designer->FBackColorButton, "填充颜色"},
        {designer->FFontColorButton, "字体颜色"},
    };
    for (const auto& h : hints) {
        EXPECT_EQ(utf8(h.Control->GetHint()), h.Hint) << h.Hint;
        EXPECT_TRUE(h.Control->GetShowHint()) << h.Hint;
    }
}

// Each listed item must hold exactly the key parsed from its text, and the main menu must resolve
// that key. A recursive count then shows that no other item in the main menu has a short cut.
TEST_F(DesignTest, ShortCutsBelongToTheirCommandsMenuItems) {
    const struct {
        const TMenuItem* Item;
        const char16_t* Key;
    } cases[] = {
        {designer->menOpen, u"Ctrl+O"},          {designer->menImport, u"Ctrl+I"},
        {designer->menSave, u"Ctrl+S"},          {designer->menExport, u"Ctrl+E"},
        {designer->menCopy, u"Ctrl+C"},          {designer->menCut, u"Ctrl+X"},
        {designer->menPaste, u"Ctrl+V"},         {designer->menMerge, u"Ctrl+M"},
        {designer->menInsertGraphic, u"Ctrl+G"}, {designer->menInspector, u"F11"},
    };
    int withKeys = 0;
    for (const auto& c : cases) {
        // Comparing with TextToShortCut avoids hard-coding the packed key-and-modifier value;
        // "Ctrl+O" turns into whatever word encodes the O key together with the Ctrl flag.
        EXPECT_EQ(c.Item->GetShortCut(), TextToShortCut(c.Key)) << utf8(c.Item->GetName());
        // ShortCutToKey splits the packed value back into a key and a shift state, the two
        // arguments IsShortCut takes.
        Word key = 0;
        TShiftState shift;
        ShortCutToKey(c.Item->GetShortCut(), key, shift);
        // The form takes the key from any of its controls through its menu.
        EXPECT_TRUE(designer->MainMenu1->IsShortCut(key, shift)) << utf8(c.Item->GetName());
    }
    // No other item has a short cut.
    std::function<void(const TMenuItem*)> count = [&](const TMenuItem* item) {
        // The lambda descends into every item, sub-menu heads included, so short cuts at any depth
        // are counted.
        for (int i = 0; i < item->GetCount(); ++i) {
            // The comparison gives a bool, which adds 0 or 1 to the count.
            withKeys += item->GetItems(i)->GetShortCut() != scNone;
            count(item->GetItems(i));
        }
    };
    // Only the main menu is walked; items in the popup menus are not part of this count.
    count(designer->MainMenu1->GetItems());
    // Ten items are listed, so one extra short cut anywhere in the main menu makes the count 11
    // and fails.
    EXPECT_EQ(withKeys, static_cast<int>(std::size(cases)));
}

// After the handler checks, the test pins the drop-down menus of the four row and column buttons,
// the check style of the page line button and the grid's context menu.
TEST_F(DesignTest, EveryCommandItemAndButtonIsBound) {
    // Each command item of the menus (not the sub-menu heads and separators)
    // and each button reaches a handler.
    std::function<void(const TMenuItem*)> visit = [&](const TMenuItem* item) {
        for (int i = 0; i < item->GetCount(); ++i) {
            const TMenuItem* child = item->GetItems(i);
            // An item with children is a sub-menu head. It is descended into rather than checked,
            // because a head opens its children instead of running a command.
            if (child->GetCount() > 0) {
                visit(child);
            } else if (!child->IsLine()) {
                // Only whether OnClick is set is tested, not what it does; several items sharing
                // one handler still pass.
                EXPECT_TRUE(child->OnClick) << utf8(child->GetName());
            }
        }
    };
    // The main menu is walked first, then each popup menu the same way.
    visit(designer->MainMenu1->GetItems());
    for (TPopupMenu* menu :
         {designer->ppmInsertRow, designer->ppmAppendRow, designer->ppmInsertCol, designer->ppmAppendCol})
        visit(menu->GetItems());
    for (TToolBar* bar : {designer->ToolBar1, designer->ToolBar2})
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const TToolButton* b = bar->GetButtons(i);
            // Separator buttons carry no command, so only buttons of other styles must have
            // OnClick.
            if (b->GetStyle() != tbsSeparator) {
                EXPECT_TRUE(b->OnClick) << utf8(b->GetName());
            }
        }
    // These are the same popup objects whose items were checked above, so the button arrows open
    // the items already verified.
    EXPECT_EQ(designer->btnInsertRow->GetDropdownMenu(), designer->ppmInsertRow);
    EXPECT_EQ(designer->btnAppendRow->GetDropdownMenu(), designer->ppmAppendRow);
    EXPECT_EQ(designer->btnInsertCol->GetDropdownMenu(), designer->ppmInsertCol);
    EXPECT_EQ(designer->btnAppendCol->GetDropdownMenu(), designer->ppmAppendCol);
    // tbsCheck keeps the button pressed after a click until it is clicked again.
    EXPECT_EQ(designer->btnPageLine->GetStyle(), tbsCheck);
    // The fixture's grid must use GridPopupMenu as its context menu.
    EXPECT_EQ(grid->GetPopupMenu(), designer->GridPopupMenu);
}

// Every optional button is made visible first. The test then compares the left-to-right names on
// each bar and on the format panel, checks that hiding OK moves Cancel left, and finishes with the
// cool bar bands and the settings both bars share.
TEST_F(DesignTest, ToolBarsHoldTheirButtonsInOrderOnTheCoolBar) {
    using Names = std::vector<std::string>;
    // File mode is the default: OK and its separator hidden.
    designer->btnOK->SetVisible(true);
    // Both buttons must be visible because barNames drops hidden controls; without this the
    // expected list would lack btnOK and btnLineOK.
    designer->btnLineOK->SetVisible(true);
    // Panel1 ends the upper bar; the progress bar sits inside it, as checked at the end of this
    // test.
    EXPECT_EQ(barNames(designer->ToolBar1), (Names{"btnFileNew",
                                                   "btnOpen",
                                                   "btnSave",
                                                   "|",
                                                   "btnImport",
                                                   "btnExport",
                                                   "|",
                                                   "btnCopy",
                                                   "btnPaste",
                                                   "|",
                                                   "btnInsertRow",
                                                   "btnAppendRow",
                                                   "|",
                                                   "btnDelRow",
                                                   "|",
                                                   "btnInsertCol",
                                                   "btnAppendCol",
                                                   "|",
                                                   "btnDelCol",
                                                   "|",
                                                   "btnPageLine",
                                                   "btnShowPro",
                                                   "btnPrint",
                                                   "|",
                                                   "btnOK",
                                                   "btnLineOK",
                                                   "btnCancel",
                                                   "Panel1"}));
    // On the lower bar Panel3 comes before Panel2 by left edge. Panel3 holds the format controls
    // listed next, and Panel2 holds the size edits.
    EXPECT_EQ(barNames(designer->ToolBar2),
              (Names{"btnMerge", "|", "btnAllFrame", "btnFrame", "btnNoFrame", "|", "btnCellStyle", "|",
                     "btnColumnStyle", "|", "Panel3", "Panel2"}));
    // barNames accepts any windowed control, so the format panel is read the same way as a tool
    // bar.
    EXPECT_EQ(barNames(designer->Panel3),
              (Names{"edtFont", "cbbFontSize", "btnBold", "btnItalic", "btnUnderLine", "btnLeftJustify",
                     "btnCenter", "btnRightJustify", "FBackColorButton", "FFontColorButton"}));
    // Hiding OK closes the gap it leaves.
    const int cancelLeft = designer->btnCancel->GetLeft();
    // Hiding OK must reflow the controls after it. Cancel is expected to move left by exactly OK's
    // width: if Cancel was at 500 and OK is 24 wide, Cancel ends at 476.
    designer->btnOK->SetVisible(false);
    EXPECT_EQ(designer->btnCancel->GetLeft(), cancelLeft - designer->btnOK->GetWidth());

    // ASSERT on the band count keeps the two GetBands calls below from indexing past the end.
    ASSERT_EQ(designer->CoolBar1->GetBandCount(), 2);
    EXPECT_EQ(designer->CoolBar1->GetBands(0).Control, designer->ToolBar1);
    EXPECT_EQ(designer->CoolBar1->GetBands(1).Control, designer->ToolBar2);
    // Both bars share one image list and the same 24 by 23 button size, so a glyph index means the
    // same picture on either bar.
    for (TToolBar* bar : {designer->ToolBar1, designer->ToolBar2}) {
        EXPECT_TRUE(bar->GetFlat());
        EXPECT_TRUE(bar->GetAutoSize());
        EXPECT_EQ(bar->GetButtonWidth(), 24);
        EXPECT_EQ(bar->GetButtonHeight(), 23);
        EXPECT_EQ(bar->GetImages(), designer->ImageList1);
    }
    // The progress bar is a child of Panel1, starts hidden and has a range that ends at 100.
    EXPECT_EQ(designer->ProgressBar->GetParent(), designer->Panel1);
    EXPECT_FALSE(designer->ProgressBar->GetVisible());
    EXPECT_EQ(designer->ProgressBar->GetMax(), 100);
}

// The image list must hold dgCount glyphs, each 16 by 16, and the main menu shares it. The
// font-colour button's bitmap must match glyph dgFontColor drawn over magenta, pixel for pixel.
// Every glyph must also cover some pixels and differ from every other glyph.
TEST_F(DesignTest, ImagesAreSixteenSquareAndTheFontColourGlyphIsImage26) {
    const TCustomImageList& images = *designer->ImageList1;
    EXPECT_EQ(images.GetWidth(), 16);
    EXPECT_EQ(images.GetHeight(), 16);
    EXPECT_EQ(images.GetCount(), static_cast<int>(dgCount));
    EXPECT_EQ(designer->MainMenu1->GetImages(), &images);
    // The font-colour button shows image 26 (its corner transparent).
    TBitmap expected(16, 16);
    // The magenta fill marks every pixel the glyph leaves untouched, so counting pixels that are
    // not magenta counts only glyph pixels.
    expected.Canvas()->GetBrush()->SetColor(0xFF00FF);
    expected.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // The list draws with its transparency, so the expected bitmap keeps magenta wherever the
    // glyph is transparent.
    designer->ImageList1->Draw(expected.Canvas(), 0, 0, dgFontColor);
    TBitmap* shown = designer->FFontColorButton->GetGraphic();
    ASSERT_EQ(shown->GetWidth(), 16);
    ASSERT_EQ(shown->GetHeight(), 16);
    int differing = 0, drawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Any mismatching pixel counts, corners included, so the button must show the same
            // transparency as the list.
            differing += shown->Canvas()->GetPixel(x, y) != expected.Canvas()->GetPixel(x, y);
            drawn += expected.Canvas()->GetPixel(x, y) != 0xFF00FF;
        }
    EXPECT_EQ(differing, 0);
    // More than 20 drawn pixels rules out a blank glyph that would trivially match a blank button.
    EXPECT_GT(drawn, 20) << "the glyph has a shape";

    // Every glyph has a shape of its own.
    std::vector<std::vector<TColor>> seen;
    // Each glyph is drawn the same way as above and kept as a 256-pixel vector for comparison.
    for (int i = 0; i < images.GetCount(); ++i) {
        TBitmap glyph(16, 16);
        glyph.Canvas()->GetBrush()->SetColor(0xFF00FF);
        glyph.Canvas()->FillRect(Rect(0, 0, 16, 16));
        designer->ImageList1->Draw(glyph.Canvas(), 0, 0, i);
        std::vector<TColor> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) pixels.push_back(glyph.Canvas()->GetPixel(x, y));
        // This threshold is 12 pixels, lower than the 20 above, so small glyphs still pass.
        EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](TColor c) { return c != 0xFF00FF; }), 12)
            << i;
        // Each glyph is searched for linearly among the earlier ones; a duplicate fails with the
        // later index.
        EXPECT_EQ(std::find(seen.begin(), seen.end(), pixels), seen.end()) << i;
        seen.push_back(std::move(pixels));
    }
}

// The table tests the static rule on its own. The closing checks show the constructed form applied
// that rule to the message table's name and size.
TEST_F(DesignTest, FormFontRule) {
    const struct {
        const char16_t* Name;
        const char16_t* Size;
        int ExpectedSize;
        int ExpectedCharset;
    } cases[] = {
        {u"宋体", u"9", 9, GB2312_CHARSET},    {u"宋体", u"", 8, GB2312_CHARSET},
        {u"宋体", u"nine", 8, GB2312_CHARSET}, {u"Tahoma", u"11", 11, DEFAULT_CHARSET},
        {u"SimSun", u"9", 9, DEFAULT_CHARSET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.Name) + " " + utf8(c.Size));
        TFont font;
        // The name is stored as given. A size that does not parse falls back to 8, so "" and
        // "nine" both give 8. GB2312 is chosen only for the exact name in the first three rows;
        // "SimSun" and "Tahoma" get DEFAULT_CHARSET.
        TfrmDesign::SetDesignFont(font, c.Name, c.Size);
        EXPECT_EQ(font.GetName(), c.Name);
        EXPECT_EQ(font.GetSize(), c.ExpectedSize);
        EXPECT_EQ(font.GetCharset(), c.ExpectedCharset);
    }
    // The message table gives 宋体 and 9.
    EXPECT_EQ(utf8(designer->GetFont()->GetName()), "宋体");
    // Size 9 and GB2312 are what the rule above gives for that name with "9".
    EXPECT_EQ(designer->GetFont()->GetSize(), 9);
    EXPECT_EQ(designer->GetFont()->GetCharset(), GB2312_CHARSET);
    EXPECT_EQ(utf8(designer->GetCaption()), "表格设计器");
    // KeyPreview lets the form see key presses before the focused control does.
    EXPECT_TRUE(designer->GetKeyPreview());
    EXPECT_EQ(designer->GetWindowState(), wsMaximized);
}

// Each wrapper dialog must have its fixed title and filter and exactly the two listed options. The
// components named with a trailing underscore are then checked on their own.
TEST_F(DesignTest, FileDialogsTakeTheirTitlesAndTheStreamDialogsFilters) {
    const struct {
        const TKivOpenDialog* Dialog;
        const char* Title;
        const char* Filter;
    } cases[] = {
        {designer->FSaveGridDialog, "保存到文件", "Kiv Library Data (*.kld)|*.kld"},
        {designer->FOpenGridDialog, "从文件打开", "Kiv Library Data (*.kld)|*.kld|Any File (*.*)|*.*"},
        {designer->FImportDialog, "从Excel导入", "Microsoft Excel WorkBook|*.xlsx"},
        {designer->FExportDialog, "导出到Excel", "Microsoft Excel WorkBook|*.xlsx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // ASSERT ends the test at the first null wrapper, before any of its getters are called.
        ASSERT_NE(c.Dialog, nullptr);
        EXPECT_EQ(utf8(c.Dialog->GetTitle()), c.Title);
        EXPECT_EQ(utf8(c.Dialog->GetFilter()), c.Filter);
        // The wrappers keep their own options: no file needs to exist.
        EXPECT_EQ(c.Dialog->GetOptions(), (TOpenOptions{ofHideReadOnly, ofEnableSizing}));
    }
    // These components report options that include ofFileMustExist, unlike the wrappers' exact set
    // above, and OpenGrid_ has no title of its own.
    EXPECT_TRUE(designer->OpenGrid_->GetOptions().Contains(ofFileMustExist));
    EXPECT_TRUE(designer->ImportDialog_->GetOptions().Contains(ofFileMustExist));
    // Only the font dialog's existence is checked.
    EXPECT_NE(designer->FFontDialog, nullptr);
    EXPECT_TRUE(designer->OpenGrid_->GetTitle().empty());
}

// Positions are checked relative to each other, so the layout follows the labels' measured widths
// rather than fixed offsets.
TEST_F(DesignTest, SizePanelLaysItsEditsOutAfterTheirLabels) {
    const auto right = [](const TControl* c) { return c->GetLeft() + c->GetWidth(); };
    EXPECT_EQ(utf8(designer->lblRowHeight->GetCaption()), "行高：");
    EXPECT_EQ(utf8(designer->lblColWidth->GetCaption()), "列宽：");
    EXPECT_GT(designer->lblRowHeight->GetWidth(), 10) << "the label fits its caption";
    // Each edit starts 3 pixels after its label, and the second label starts 10 pixels after the
    // first edit. For example, a label at 0 that is 36 wide puts the edit at 39; with a width of
    // 50 the edit ends at 89, so the second label starts at 99.
    EXPECT_EQ(designer->edtRowHeight->GetLeft(), right(designer->lblRowHeight) + 3);
    EXPECT_EQ(designer->lblColWidth->GetLeft(), right(designer->edtRowHeight) + 10);
    EXPECT_EQ(designer->edtColWidth->GetLeft(), right(designer->lblColWidth) + 3);
    // Panel2's client width ends exactly at the second edit's right edge, so the panel's width
    // follows the captions' widths.
    EXPECT_EQ(designer->Panel2->GetClientWidth(), right(designer->edtColWidth));
    EXPECT_EQ(designer->edtRowHeight->GetWidth(), 50);
    EXPECT_EQ(designer->edtColWidth->GetWidth(), 50);
    EXPECT_EQ(designer->edtRowHeight->GetTop(), 4);
    // A typed size takes effect on leaving the edit, not on each key.
    EXPECT_FALSE(designer->edtRowHeight->OnChange);
    EXPECT_TRUE(designer->edtRowHeight->OnExit);
    // Only the presence of the column edit's key-press handler is checked.
    EXPECT_TRUE(designer->edtColWidth->OnKeyPress);
}

// Fixed positions and widths are checked for the font, size and colour controls. For the six style
// and alignment buttons, the test checks grouping, release behaviour, tag, click handler and
// glyph.
TEST_F(DesignTest, FormatPanelPlacesItsControlsAndGroupsItsButtons) {
    const struct {
        const TControl* Control;
        int Left, Top;
    } places[] = {
        {designer->edtFont, 3, 2},
        {designer->cbbFontSize, 139, 2},
        {designer->FBackColorButton, 358, 0},
        {designer->FFontColorButton, 394, 0},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.Control->GetLeft(), p.Left) << utf8(p.Control->GetName());
        EXPECT_EQ(p.Control->GetTop(), p.Top) << utf8(p.Control->GetName());
    }
    EXPECT_EQ(designer->edtFont->GetWidth(), 133);
    EXPECT_EQ(designer->cbbFontSize->GetWidth(), 45);
    // The fill-colour button both defaults to white and starts with white selected.
    EXPECT_EQ(designer->FBackColorButton->GetDefaultColor(), 0xFFFFFF);
    EXPECT_EQ(designer->FBackColorButton->GetSelected(), 0xFFFFFF);

    // Speed buttons sharing a nonzero group index act as a radio group. Bold, Italic and Underline
    // each have a group of their own with AllowAllUp, so each toggles on its own. The three
    // alignment buttons share group 3 without AllowAllUp, so exactly one stays down once one is
    // pressed.
    const struct {
        const TSpeedButton* Button;
        int Group;
        bool AllowAllUp;
        int Tag;
    } buttons[] = {
        {designer->btnBold, 4, true, 0},           {designer->btnItalic, 1, true, 0},
        {designer->btnUnderLine, 2, true, 0},      {designer->btnLeftJustify, 3, false, taLeftJustify},
        {designer->btnCenter, 3, false, taCenter}, {designer->btnRightJustify, 3, false, taRightJustify},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(utf8(b.Button->GetName()));
        EXPECT_EQ(b.Button->GetGroupIndex(), b.Group);
        EXPECT_EQ(b.Button->GetAllowAllUp(), b.AllowAllUp);
        // Tag holds the alignment value for the alignment buttons and 0 for the style buttons.
        EXPECT_EQ(b.Button->GetTag(), b.Tag);
        EXPECT_TRUE(b.Button->OnClick);
        EXPECT_FALSE(b.Button->GetGlyph()->GetEmpty());
    }
}

// SelectFontLine must find a family ignoring case, select it in the combo and return its index. A
// freshly built form must show its grid's font.
TEST_F(DesignTest, FontComboSelectsTheGridsFontIgnoringCase) {
    TKivFlatFontComboBox& combo = *designer->edtFont;
    const TStrings& lines = *combo.GetItems();
    // At least two fonts are needed so the middle line below is a real choice.
    ASSERT_GT(lines.GetCount(), 1) << "the font list is filled";
    // The middle line is picked; with 41 families that is index 20.
    const WideString line = lines.Get(lines.GetCount() / 2);
    const struct {
        std::string Name;
        WideString Asked;
        int Expected;
    } cases[] = {
        {"as listed", line, lines.IndexOf(line)},
        {"upper case", AnsiUpperCase(line), lines.IndexOf(line)},
        {"lower case", AnsiLowerCase(line), lines.IndexOf(line)},
        {"absent", u"No Such Family 42", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The returned index and the combo's ItemIndex must agree, and an absent name gives -1 for
        // both.
        EXPECT_EQ(TfrmDesign::SelectFontLine(combo, c.Asked), c.Expected);
        EXPECT_EQ(combo.GetItemIndex(), c.Expected);
    }
    // At construction: the design grid's own font.
    TfrmDesign fresh(Application);
    const WideString gridFont = fresh.KivGrid1->GetFont()->GetName();
    const int at = fresh.edtFont->GetItemIndex();
    // The grid's font may not be in the list. So either the selected line matches it ignoring
    // case, or nothing is selected and IndexOf finds no such line.
    if (at >= 0) {
        EXPECT_TRUE(AnsiSameText(fresh.edtFont->GetItems()->Get(at), gridFont));
    } else {
        EXPECT_EQ(fresh.edtFont->GetItems()->IndexOf(gridFont), -1);
    }
}

// The size list must hold these 17 values in this order, and the combo text must follow the grid's
// font size, including sizes not on the list.
TEST_F(DesignTest, SizeComboListsSeventeenSizesAndShowsTheGridsSize) {
    const TStrings& sizes = *designer->cbbFontSize->GetItems();
    std::vector<std::string> listed;
    for (int i = 0; i < sizes.GetCount(); ++i) listed.push_back(utf8(sizes.Get(i)));
    EXPECT_EQ(listed, (std::vector<std::string>{"6", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22",
                                                "24", "26", "28", "36", "48", "72"}));
    // Before any change, the text already equals the grid's size.
    EXPECT_EQ(designer->cbbFontSize->GetText(), IntToStr(grid->GetFont()->GetSize()));
    // 13 and 7 are not in the list and 72 is its last entry, so ShowGridFontInToolBar must set the
    // text itself rather than only select a list line.
    for (int size : {13, 72, 7}) {
        grid->GetFont()->SetSize(size);
        designer->ShowGridFontInToolBar();
        EXPECT_EQ(designer->cbbFontSize->GetText(), IntToStr(size)) << "even off the list";
    }
    EXPECT_TRUE(designer->cbbFontSize->OnChange);
    EXPECT_TRUE(designer->cbbFontSize->OnKeyPress);
    EXPECT_TRUE(designer->edtFont->OnChange);
}

// The inspector is owned by the form, is 235 by 370, and starts hidden. Its left edge is 285
// pixels inside the form's right client edge: a client width of 1000 puts it at 715. Its top is 50
// pixels below the cool bar.
TEST_F(DesignTest, InspectorWindowWaitsHiddenOverTheForm) {
    TfrmInspForm& window = *designer->FInspectorForm;
    EXPECT_EQ(window.GetOwner(), designer.get());
    // ParentWindow is set to the form's window handle.
    EXPECT_EQ(window.ParentWindow, designer->GetHandle());
    EXPECT_EQ(window.GetWidth(), 235);
    EXPECT_EQ(window.GetHeight(), 370);
    EXPECT_EQ(window.GetLeft(), designer->GetClientWidth() - 285);
    EXPECT_EQ(window.GetTop(), designer->CoolBar1->GetHeight() + 50);
    // The top offset above depends on the cool bar's height; more than 40 shows both bars are
    // counted.
    EXPECT_GT(designer->CoolBar1->GetHeight(), 40) << "two tool bars";
    EXPECT_EQ(utf8(window.GetCaption()), "属性编辑器");
    EXPECT_FALSE(window.GetVisible());
    // The fixture does not show the form itself.
    EXPECT_FALSE(designer->GetVisible());
    EXPECT_TRUE(window.PageControl1->OnChange);
    EXPECT_TRUE(window.OnHide);
}

// Each of the four inspectors must have one row per entry of DesignPageRows for its page, with the
// first caption equal to the first row's name. Each must also start on row 0 with a split of 110,
// be enabled, and have its four events bound.
TEST_F(DesignTest, InspectorPagesAreFilledAndBound) {
    const struct {
        const char* Page;
        TInspector* Inspector;
        TDesignPage Rows;
    } pages[] = {
        {"Cell", designer->FInspectorForm->CellInspector, TDesignPage::Cell},
        {"Column", designer->FInspectorForm->ColumnInspector, TDesignPage::Column},
        {"Grid", designer->FInspectorForm->GridInspector, TDesignPage::Grid},
        {"Report", designer->FInspectorForm->ReportInspector, TDesignPage::Report},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.Page);
        const TInspector& insp = *p.Inspector;
        // ASSERT stops the test when the counts differ, so captions are never compared against a
        // list of the wrong size.
        ASSERT_EQ(insp.GetCount(), static_cast<int>(DesignPageRows(p.Rows).size()));
        EXPECT_EQ(utf8(insp.GetCaptions()->Get(0)), utf8(DesignPageRows(p.Rows)[0].Name));
        EXPECT_EQ(insp.GetItemIndex(), 0);
        EXPECT_EQ(insp.GetSplitPos(), 110);
        EXPECT_FALSE(insp.GetDisabled());
        EXPECT_TRUE(insp.OnModify);
        EXPECT_TRUE(insp.OnClickSetsProp);
        EXPECT_TRUE(insp.OnGetItemHeight);
        EXPECT_TRUE(insp.OnDrawItem);
    }
    // Editor rows reach their handlers: the Cell page's font row has an
    // ellipsis button bound.
    const TInspector& cell = *designer->FInspectorForm->CellInspector;
    // IndexOf finds the Font row by its text; a missing row gives -1, which the ASSERT catches
    // before GetObject is called.
    const int font = cell.GetProps()->IndexOf(u"Font");
    ASSERT_GE(font, 0);
    // The object stored with the row's text is cast to TProp to reach its button handler.
    EXPECT_TRUE(static_cast<TProp*>(cell.GetProps()->GetObject(font))->OnButtonClick);
}

}  // namespace
}  // namespace kiv
