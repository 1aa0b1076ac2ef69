// The open and save dialogs of our own, answering the dialog service's Open
// and Save requests in programs that show windows (InstallCommonDialogForms).
//
// The form lists the folders of the current folder ("name/") and the files
// that match the current filter (";"-separated patterns with "*" and "?",
// letters compared without case; "*.*" matches every name), with a name
// edit, the filter list and, unless OFN_HIDEREADONLY, a read-only box.  A
// click on a file puts its name in the edit (Ctrl+click adds or removes it
// with OFN_ALLOWMULTISELECT, where the edit holds "a" "b" quoted names); a
// double click or Enter on a folder opens it; a folder's name typed and
// confirmed opens it too.  "/" is the only delimiter; a name starting with
// "/" is absolute, any other is taken in the current folder.
//
// Confirming follows the OFN flags: a name without extension gets DefExt;
// OFN_PATHMUSTEXIST (and OFN_FILEMUSTEXIST, OFN_CREATEPROMPT) refuse a name
// whose folder is missing, OFN_FILEMUSTEXIST a missing file, OFN_CREATEPROMPT
// asks before a missing file is created and a save with OFN_OVERWRITEPROMPT
// before an existing one is replaced; each refusal or "No" keeps the dialog.
// The record then gets the name (with OFN_ALLOWMULTISELECT: the folder, then
// each name, each ended by NUL and the list by one more; one name alone is
// its full path; without OFN_EXPLORER the parts are separated by spaces),
// OFN_READONLY, OFN_EXTENSIONDIFFERENT and the filter index.  Cancel writes
// nothing.
//
// The record's hook hears WM_INITDIALOG when the form shows, and in the
// explorer style (OFN_EXPLORER) the CDN_ notifications as WM_NOTIFY with an
// OFNOTIFY: CDN_INITDONE, CDN_SELCHANGE (the record's FileName is the
// selected file), CDN_FOLDERCHANGE, CDN_TYPECHANGE (its FilterIndex is the
// new one) and CDN_FILEOK, whose non-zero answer keeps the dialog open;
// then WM_DESTROY and WM_NCDESTROY as it goes.
//
// Bad requests are never read past: a filter's closing description without
// a pattern is left out, a filter index out of range picks the first filter,
// an initial folder that does not exist gives the current folder.  With the
// record's Preview the form shows the selected picture beside the list,
// loaded through the picture formats; a file they cannot read shows nothing.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/ButtonControls.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Shapes.h"
#include "platform/graphics/Graphic.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Forms.h"

namespace kiv {

class TFileDialogForm : public TForm {
public:
    // The form edits Data; it must outlive the form.  Save picks the save
    // texts and the overwrite prompt.
    TFileDialogForm(TFileDialogData& Data, bool Save);
    ~TFileDialogForm() override;

    // Shows the form modally; true (and the record filled) on OK.
    bool Execute();

    // The folder shown, without a trailing "/" (the root is "/").
    const WideString& GetFolder() const { return FFolder; }
    // Shows another folder; false (nothing changed) when it does not exist.
    bool SetFolder(const WideString& Folder);
    // The patterns of the chosen filter ("*" without a filter).
    const WideString& GetPattern() const { return FPattern; }
    // The picture of the preview (empty when none or unreadable).
    TPicture* GetPreviewPicture() const { return FPreviewPicture.get(); }

    // Whether a name matches one of the ";"-separated patterns.
    static bool MatchesPattern(const WideString& Name, const WideString& Patterns);

    // The controls, named as their names say.
    TLabel* lblFolder;
    TEdit* edtFolder;  // read-only
    TButton* btnUp;
    TListBox* lstFiles;
    TLabel* lblFileName;
    TEdit* edtFileName;
    TLabel* lblFilter;
    TComboBox* cmbFilter;
    TCheckBox* chkReadOnly;
    TButton* btnOK;
    TButton* btnCancel;
    TButton* btnHelp;
    // With the record's Preview.
    TPanel* pnlPreview = nullptr;
    TPaintBox* pbxPreview = nullptr;
    TLabel* lblPictureSize = nullptr;

    void btnUpClick(TObject* Sender);
    void lstFilesClick(TObject* Sender);
    void lstFilesDblClick(TObject* Sender);
    void cmbFilterChange(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnHelpClick(TObject* Sender);
    void pbxPreviewPaint(TObject* Sender);

private:
    struct Entry {
        WideString Name;
        bool Folder = false;
    };
    void fillList();
    void showPreview(const WideString& FileName);
    // A typed name as a full path in the current folder.
    WideString resolve(const WideString& Name) const;
    // The names of the edit: quoted names with multi-select, else the text.
    std::vector<WideString> typedNames() const;
    // Checks one chosen file against the flags (asking where they say);
    // false keeps the dialog open.  FullName gets the default extension.
    bool acceptName(WideString& FullName);
    LRESULT notify(UINT Code);
    bool explorer() const { return (FData.Flags & OFN_EXPLORER) != 0; }
    bool multiSelect() const { return (FData.Flags & OFN_ALLOWMULTISELECT) != 0; }

    TFileDialogData& FData;
    bool FSave;
    WideString FFolder;
    WideString FPattern = u"*";
    std::vector<std::pair<WideString, WideString>> FFilters;
    std::vector<Entry> FEntries;
    std::unique_ptr<TPicture> FPreviewPicture;
    // What Cancel puts back.
    WideString FStartFileName;
    int FStartFilterIndex = 1;
    DWORD FStartFlags = 0;
    bool FShown = false;  // the hook has heard WM_INITDIALOG
};

// The answer of an Open or Save request: the form, modally.
bool FileDialogFormHandler(TDialogRequest& Request);

}  // namespace kiv
