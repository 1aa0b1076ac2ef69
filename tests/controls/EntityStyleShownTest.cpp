// The cell format dialog on screen, driven by keys and clicks: a value
// entered by Tab is replaced by what is typed, the font sample shows the
// chosen face, style and size, and the palette's swatches show their colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/EntityStyleForm.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Panel.h"
#include "platform/core/Strings.h"
#include "platform/windows/Paint.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv::test {
namespace {

// Each test starts from the same loaded values. The fixture builds a 4 by 4 grid and sets cell
// (1,1) to known values. It then opens the format dialog on that cell and shows it.
class EntityStyleShownTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        grid = std::make_unique<TKivGrid>(nullptr);
        grid->SetCols(4);
        grid->SetRows(4);
        TCellInfo* cell = grid->Cells(1, 1);
        // The Tab test expects these settings to load as "0" in the decimal places, "3" in the
        // left margin and "16" in the font size.
        cell->SetValueType(vtFloat);
        cell->SetDigits(0);
        cell->SetTextLMargin(3);
        cell->GetFont()->SetName(u"Arial");
        cell->GetFont()->SetSize(16);
        cell->GetFont()->SetStyle(TFontStyles());
        dialog = std::make_unique<TfrmEntityStyle>(nullptr);
        // The cell is handed over before Show. The Pump after Show works through pending messages,
        // so the window is on screen before a test reads focus or pixels.
        dialog->SetCell(1, 1, grid.get());
        dialog->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        // The dialog is freed before the grid it was pointed at.
        dialog.reset();
        grid.reset();
        WindowsTest::TearDown();
    }
    void showPage(TTabSheet* Page) {
        // Pumping after the switch lets the new page show before its controls are clicked, focused
        // or read.
        dialog->PageControl1->SetActivePage(Page);
        TestInput::Pump();
    }
    // A click on a list's item, scrolled into view first.
    static void clickItem(TListBox* List, const WideString& Text) {
        // IndexOf gives -1 for a missing text. The assert then names the missing item in UTF-8.
        // Because this helper returns void, a failed ASSERT leaves only this helper, not the
        // calling test.
        const int index = List->GetItems()->IndexOf(Text);
        ASSERT_GE(index, 0) << Utf16ToUtf8(Text);
        // With the item scrolled to the top, ItemRect describes a row that is on screen, so the
        // click lands on it.
        List->SetTopIndex(index);
        TestInput::Pump();
        const TRect r = List->ItemRect(index);
        // The test clock moves on 600 ms before each click, which puts time between this click and
        // any earlier one.
        TestInput::AdvanceTime(600);
        // The click lands 4 pixels in from the row's left and halfway between its top and bottom.
        TestInput::Click(List->GetHandle(), TPoint{r.Left + 4, (r.Top + r.Bottom) / 2});
    }
    std::unique_ptr<TKivGrid> grid;
    std::unique_ptr<TfrmEntityStyle> dialog;
};

TEST_F(EntityStyleShownTest, AValueEnteredByTabIsReplacedByWhatIsTyped) {
    // The page and the edit are pointers to members of the dialog, so one loop covers three pages.
    // loaded is the value the fixture's cell should put in the edit. typed is the value that must
    // replace it.
    struct Case {
        const char* name;
        TTabSheet* TfrmEntityStyle::*page;
        TEdit* TfrmEntityStyle::*edit;
        const char16_t* loaded;
        const char16_t* typed;
    };
    const Case cases[] = {
        {"decimal places", &TfrmEntityStyle::tbsNumber, &TfrmEntityStyle::edtDigits, u"0", u"2"},
        {"left margin", &TfrmEntityStyle::tbsAlign, &TfrmEntityStyle::edtTextLMargin, u"3", u"6"},
        {"font size", &TfrmEntityStyle::tbsFont, &TfrmEntityStyle::edtFontSize, u"16", u"20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dialog.get()->*c.page resolves the member pointer on this dialog object.
        showPage(dialog.get()->*c.page);
        TEdit* edit = dialog.get()->*c.edit;
        ASSERT_EQ(Utf16ToUtf8(edit->GetText()), Utf16ToUtf8(c.loaded));
        // From the control before it in the tab order, one Tab on.
        TWinControl* before = dialog->FindNextControl(edit, false, true, false);
        ASSERT_NE(before, nullptr);
        before->SetFocus();
        TestInput::Pump();
        TestInput::KeyPress(VK_TAB);
        // The Tab must land on this very edit. Otherwise the typed text would go to another
        // control.
        ASSERT_EQ(GetFocus(), edit->GetHandle());
        TestInput::TypeText(c.typed);
        // With "0" loaded and "2" typed, the text must be exactly "2". Any trace of the loaded
        // value, such as "02" or "20", fails.
        EXPECT_EQ(Utf16ToUtf8(edit->GetText()), Utf16ToUtf8(c.typed));
    }
}

// The dark pixels of the font sample as the screen shows it.
struct SampleInk {
    // Mask holds one flag per scanned pixel, row by row inside the 2-pixel inset. Comparing two
    // masks tells whether the drawing changed at all, even when the counts match.
    std::vector<bool> Mask;
    int Count = 0;
    // Top starts very large and Bottom at -1, so the first dark pixel sets both. With no dark
    // pixel, Height returns 0.
    int Top = 1 << 30, Bottom = -1;
    int Height() const { return Bottom < Top ? 0 : Bottom - Top + 1; }
};

SampleInk sampleInk(TPanel* Sample) {
    // Pumping first lets the panel repaint with the latest choice before its pixels are read.
    TestInput::Pump();
    SampleInk ink;
    // The scan skips 2 pixels on every side of the panel, so only its inner area is counted.
    for (int y = 2; y < Sample->GetHeight() - 2; ++y)
        for (int x = 2; x < Sample->GetWidth() - 2; ++x) {
            const std::uint32_t p = RenderedPixel(Sample->GetHandle(), x, y);
            // A pixel counts as dark when its three byte channels sum to below 384. Black (0+0+0)
            // counts; a grey of 128,128,128 sums to exactly 384 and does not.
            const bool dark = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
            ink.Mask.push_back(dark);
            if (!dark) continue;
            ++ink.Count;
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
        }
    return ink;
}

TEST_F(EntityStyleShownTest, TheSampleShowsTheChosenStyleSizeAndFamily) {
    showPage(dialog->tbsFont);
    TPanel* sample = dialog->pnlFontExample;
    // Start from a sans face at 12 points, regular.
    clickItem(dialog->lstFontName, u"Liberation Sans");
    clickItem(dialog->lstFontSize, u"12");
    clickItem(dialog->lstFontStyle, u"常规");
    const SampleInk regular = sampleInk(sample);
    // Without any dark pixels, every later comparison would be meaningless, so this one is an
    // ASSERT.
    ASSERT_GT(regular.Count, 0);

    clickItem(dialog->lstFontStyle, u"加粗");
    const SampleInk bold = sampleInk(sample);
    // Integer arithmetic here: with 1000 dark pixels in the regular sample, the bold one needs
    // more than 1100.
    EXPECT_GT(bold.Count, regular.Count * 11 / 10) << "bold strokes are heavier";

    clickItem(dialog->lstFontStyle, u"加粗 倾斜");
    const SampleInk boldItalic = sampleInk(sample);
    // Only a difference is checked. A slant moves pixels rather than adding a known amount of
    // them.
    EXPECT_TRUE(boldItalic.Mask != bold.Mask) << "the italic slants";

    clickItem(dialog->lstFontStyle, u"常规");
    clickItem(dialog->lstFontSize, u"26");
    const SampleInk large = sampleInk(sample);
    // For example, a regular ink height of 20 rows needs the 26-point ink to be taller than 30
    // rows.
    EXPECT_GT(large.Height(), regular.Height() * 3 / 2) << "26 points stand taller than 12";

    clickItem(dialog->lstFontSize, u"12");
    // Equal masks after returning to 12 points mean the sample redraws the same pixels for the
    // same choice, which the serif check below relies on.
    EXPECT_TRUE(sampleInk(sample).Mask == regular.Mask) << "back at 12 points";
    clickItem(dialog->lstFontName, u"Liberation Serif");
    const SampleInk serif = sampleInk(sample);
    // Size and style are back to those of the regular capture, so only the family differs from it.
    EXPECT_TRUE(serif.Mask != regular.Mask) << "a serif face draws other glyphs";
}

TEST_F(EntityStyleShownTest, EverySwatchShowsItsColour) {
    showPage(dialog->tbsPattern);
    for (TSpeedButton* b : dialog->ColorButtons) {
        SCOPED_TRACE(Utf16ToUtf8(b->GetName()));
        // The swatch's colour is read from its own glyph bitmap, as a TColor.
        const TColor colour = b->GetGlyph()->Canvas()->GetPixel(2, 2);
        // The middle of the swatch, on the page as it shows.
        const std::uint32_t rgb = RenderedPixel(b->GetParent()->GetHandle(), b->GetLeft() + b->GetWidth() / 2,
                                                b->GetTop() + b->GetHeight() / 2);
        // The low and high bytes of the TColor are swapped to match the rendered pixel's layout.
        // For example, 0x00123456 becomes 0x00563412, with the middle byte kept.
        const std::uint32_t expected = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
        EXPECT_EQ(rgb, expected);
    }
}

}  // namespace
}  // namespace kiv::test
