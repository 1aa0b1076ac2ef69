// The font dialog of our own, answering the dialog service's Font requests
// in programs that show windows (InstallCommonDialogForms).  The families
// come from the font-family service through the font lists (FontLists.h),
// enumerated once when the form is made and again on WM_FONTCHANGE, and
// filtered by the record's flags (CF_TTONLY, CF_SCALABLEONLY,
// CF_NOVECTORFONTS, CF_FIXEDPITCHONLY, CF_ANSIONLY); each face lists its
// sizes (CF_LIMITSIZE keeps those of the record's range) and its scripts.
// Styles are the four of regular, italic, bold and both (with
// CF_NOSIMULATIONS, those the family has).  CF_EFFECTS adds strike-out,
// underline and the sixteen colours; CF_APPLY the Apply button, which puts
// the current choice in the record and calls its apply callback;
// CF_SHOWHELP the help button.  CF_NOFACESEL, CF_NOSTYLESEL and
// CF_NOSIZESEL start with nothing chosen in their list.
//
// OK checks the choice first (a size that is no number, or outside the
// range, or with CF_FORCEFONTEXIST a face no family has, is said in a
// message box and keeps the dialog open), then writes the LOGFONT, the
// colour and the marks for a colour or a script the user picked.  Cancel
// and Esc write nothing.  The record's hook hears WM_INITDIALOG when the
// form shows and WM_DESTROY, WM_NCDESTROY as it goes.
#pragma once

#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/FontLists.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Panel.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

struct TFontDialogColor {
    TColor Value;
    const char16_t* Name;
};
// The colours of the font dialog's colour list, in its order.
extern const TFontDialogColor FontDialogColors[16];

// The style list's texts: regular, italic, bold, bold italic.
extern const char16_t* const FontDialogStyles[4];

class TFontDialogForm : public TForm {
public:
    // The form edits Data; it must outlive the form.
    explicit TFontDialogForm(TChooseFontData& Data);

    // Shows the form modally; true (and the record filled) on OK.
    bool Execute();

    // The families listed, after the record's filters.
    const std::vector<TFontListFamily>& GetFamilies() const { return FFamilies; }
    // The current choice as a LOGFONT, and its colour.
    LOGFONT GetChoice() const;
    TColor GetChoiceColor() const;

    TLabel* lblFont;
    TEdit* edtFont;
    TListBox* lstFont;
    TLabel* lblStyle;
    TEdit* edtStyle;
    TListBox* lstStyle;
    TLabel* lblSize;
    TEdit* edtSize;
    TListBox* lstSize;
    TButton* btnOK;
    TButton* btnCancel;
    TButton* btnApply;
    TButton* btnHelp;
    TGroupBox* grpEffects;
    TCheckBox* chkStrikeOut;
    TCheckBox* chkUnderline;
    TLabel* lblColor;
    TComboBox* cbbColor;
    TGroupBox* grpSample;
    TPanel* pnlSample;
    TLabel* lblScript;
    TComboBox* cbbScript;

    void lstFontClick(TObject* Sender);
    void edtFontChange(TObject* Sender);
    void lstStyleClick(TObject* Sender);
    void edtStyleChange(TObject* Sender);
    void lstSizeClick(TObject* Sender);
    void edtSizeChange(TObject* Sender);
    void cbbScriptSelect(TObject* Sender);
    void cbbColorSelect(TObject* Sender);
    void cbbColorDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
    void chkEffectClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnApplyClick(TObject* Sender);
    void btnHelpClick(TObject* Sender);

    void Dispatch(TMessage& Message) override;

private:
    // Lists the families again, keeping the face typed.
    void fillFamilies();
    // The face's styles, sizes and scripts, keeping what can be kept.
    void faceChosen(const WideString& Face);
    void updateSample();
    // Says what is wrong with the choice in a message box; true when nothing is.
    bool checkChoice();
    void writeChoice(TChooseFontData& Data);
    // Selects the item of List equal to Text (none when none is).
    static void selectText(TListBox* List, const WideString& Text);
    bool limited() const;

    TChooseFontData& FData;
    std::vector<TFontListFamily> FFamilies;
    bool FColorChanged = false;
    bool FScriptChanged = false;
    bool FUpdating = false;
};

// The answer of a Font request: the form, modally.
bool FontDialogFormHandler(TDialogRequest& Request);

}  // namespace kiv
