// The open and save dialogs of our own (see FileDialogForm.h).
//
//   ---- Names and patterns ----   reading a folder, matching the filter
//   ---- The form ----             building it, the folder, the list, the preview
//   ---- Confirming ----           the typed names, the flag rules, the record
#include "platform/controls/FileDialogForm.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/controls/FormControls.h"
#include "platform/core/Files.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/Input.h"

namespace kiv {

namespace {

// ---- Names and patterns ----

struct FolderEntry {
    WideString Name;
    // Set from stat, which follows links, so a link to a folder is listed as a folder.
    bool Folder;
};

// The entries of a folder ("." and ".." left out); none when it cannot be read.
std::vector<FolderEntry> readFolderEntries(const WideString& Folder, bool ShowHidden) {
    std::vector<FolderEntry> entries;
    // The POSIX calls take UTF-8 paths, and each name read back is converted to UTF-16.
    const std::string path = Utf16ToUtf8(Folder);
    DIR* dir = opendir(path.c_str());
    if (!dir) return entries;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // A leading dot marks a hidden name; these are skipped unless ShowHidden.
        if (name[0] == '.' && !ShowHidden) continue;
        struct stat st;
        // At the root the joined path would otherwise start with "//".
        const std::string full = path == "/" ? "/" + name : path + "/" + name;
        if (stat(full.c_str(), &st) != 0) continue;  // a dangling link
        entries.push_back(FolderEntry{Utf8ToUtf16(name), S_ISDIR(st.st_mode)});
    }
    closedir(dir);
    // Folders sort before files, then names compare without case through CompareText, and exact
    // code-unit order breaks ties so the order is total: "Readme" and "readme" compare equal
    // without case, and u'R' (0x52) < u'r' (0x72) puts "Readme" first.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.Folder != b.Folder) return a.Folder;
        const int c = CompareText(a.Name, b.Name);
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
    return entries;
}

// Only ASCII letters fold; any other character must match exactly.
char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// "*" any run, "?" any one character; letters without case.
bool globMatches(std::u16string_view name, std::u16string_view pattern) {
    // Greedy matching with one backtrack point: starP is the last '*' seen and starN the name
    // position it currently absorbs up to. With "ab.txt" and "*.txt", the '*' is recorded, 'a' and
    // 'b' fail against '.', and each failure lets the star take one more character until ".txt"
    // matches.
    size_t n = 0, p = 0, starP = WideString::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || foldAscii(pattern[p]) == foldAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != WideString::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// The form's layout, in client pixels.
constexpr int kFileListWidth = 430, kFilePreviewWidth = 184, kFileClientHeight = 284;

}  // namespace

// Each ';'-separated piece is trimmed and tried in turn, and empty pieces are skipped. Because the
// loop runs while start <= size, the piece after the last ';' is tried too: "*.bmp; *.JPG" matches
// "photo.jpg" on its second piece.
bool TFileDialogForm::MatchesPattern(const WideString& Name, const WideString& Patterns) {
    size_t start = 0;
    while (start <= Patterns.size()) {
        size_t stop = Patterns.find(u';', start);
        if (stop == WideString::npos) stop = Patterns.size();
        const WideString pattern = Trim(std::u16string_view(Patterns).substr(start, stop - start));
        // "*.*" is every name, with or without a dot.
        if (pattern == u"*.*" || (!pattern.empty() && globMatches(Name, pattern))) return true;
        // After the last piece, stop + 1 passes the size and ends the loop.
        start = stop + 1;
    }
    return false;
}

// ---- The form ----

TFileDialogForm::TFileDialogForm(TFileDialogData& Data, bool Save)
    : TForm(nullptr), FData(Data), FSave(Save), FPreviewPicture(std::make_unique<TPicture>()) {
    // Kept so Execute can put the record back when the dialog is not confirmed, since clicks and
    // filter changes write into it while the form is open.
    FStartFileName = Data.FileName;
    FStartFilterIndex = Data.FilterIndex;
    FStartFlags = Data.Flags;
    SetBorderStyle(bsDialog);
    SetCaption(!Data.Title.empty() ? Data.Title : Save ? WideString(u"另存为") : WideString(u"打开"));
    SetPosition(poScreenCenter);
    // The preview column widens the form; the list keeps its size.
    SetClientWidth(kFileListWidth + (Data.Preview ? kFilePreviewWidth : 0));
    SetClientHeight(kFileClientHeight);

    lblFolder = MakeControl<TLabel>(this, this, u"lblFolder", 8, 9, 80, 14);
    lblFolder->SetCaption(Save ? u"保存在(&I):" : u"查找范围(&I):");
    edtFolder = MakeControl<TEdit>(this, this, u"edtFolder", 92, 6, 262, 21);
    edtFolder->SetReadOnly(true);
    edtFolder->SetTabStop(false);
    btnUp = MakeControl<TButton>(this, this, u"btnUp", 360, 5, 62, 23);
    btnUp->SetCaption(u"上一级(&U)");
    btnUp->OnClick = [this](TObject* s) { btnUpClick(s); };

    lstFiles = MakeControl<TListBox>(this, this, u"lstFiles", 8, 36, 414, 150);
    lstFiles->OnClick = [this](TObject* s) { lstFilesClick(s); };
    lstFiles->OnDblClick = [this](TObject* s) { lstFilesDblClick(s); };

    lblFileName = MakeControl<TLabel>(this, this, u"lblFileName", 8, 199, 80, 14);
    lblFileName->SetCaption(u"文件名(&N):");
    edtFileName = MakeControl<TEdit>(this, this, u"edtFileName", 92, 196, 250, 21);
    lblFileName->SetFocusControl(edtFileName);
    btnOK = MakeControl<TButton>(this, this, u"btnOK", 350, 195, 72, 23);
    btnOK->SetCaption(Save ? u"保存(&S)" : u"打开(&O)");
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };

    lblFilter = MakeControl<TLabel>(this, this, u"lblFilter", 8, 227, 80, 14);
    lblFilter->SetCaption(Save ? u"保存类型(&T):" : u"文件类型(&T):");
    cmbFilter = MakeControl<TComboBox>(this, this, u"cmbFilter", 92, 224, 250, 21);
    cmbFilter->SetStyle(csDropDownList);
    lblFilter->SetFocusControl(cmbFilter);
    btnCancel = MakeControl<TButton>(this, this, u"btnCancel", 350, 223, 72, 23);
    btnCancel->SetCaption(u"取消");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);

    chkReadOnly = MakeControl<TCheckBox>(this, this, u"chkReadOnly", 92, 254, 200, 17);
    chkReadOnly->SetCaption(u"以只读方式打开(&R)");
    // btnOKClick writes OFN_READONLY only while this box is visible, so with OFN_HIDEREADONLY the
    // flag passes through unchanged.
    chkReadOnly->SetVisible(!(Data.Flags & OFN_HIDEREADONLY));
    chkReadOnly->SetChecked((Data.Flags & OFN_READONLY) != 0);
    btnHelp = MakeControl<TButton>(this, this, u"btnHelp", 350, 251, 72, 23);
    btnHelp->SetCaption(u"帮助(&H)");
    btnHelp->SetVisible((Data.Flags & OFN_SHOWHELP) != 0);
    btnHelp->OnClick = [this](TObject* s) { btnHelpClick(s); };

    if (Data.Preview) {
        pnlPreview =
            MakeControl<TPanel>(this, this, u"pnlPreview", kFileListWidth, 36, kFilePreviewWidth - 8, 150);
        pnlPreview->SetBevelOuter(bvLowered);
        pnlPreview->SetCaption(WideString());
        pbxPreview =
            MakeControl<TPaintBox>(this, pnlPreview, u"pbxPreview", 2, 2, kFilePreviewWidth - 12, 146);
        pbxPreview->OnPaint = [this](TObject* s) { pbxPreviewPaint(s); };
        lblPictureSize = MakeControl<TLabel>(this, this, u"lblPictureSize", kFileListWidth, 199,
                                             kFilePreviewWidth - 8, 14);
        lblPictureSize->SetAutoSize(false);
        lblPictureSize->SetAlignment(taCenter);
        lblPictureSize->SetCaption(u"(无)");
    }

    // The filters, as far as the record holds whole pairs.
    FFilters = FilterPairs(Data.Filter);
    for (const auto& [description, pattern] : FFilters) cmbFilter->GetItems()->Add(description);
    if (!FFilters.empty()) {
        // The record's index is 1-based and the combo's is 0-based; an index out of range, such as
        // 0 or 5 with three filters, becomes 1.
        const int index = Data.FilterIndex >= 1 && Data.FilterIndex <= static_cast<int>(FFilters.size())
                              ? Data.FilterIndex
                              : 1;
        cmbFilter->SetItemIndex(index - 1);
        FPattern = FFilters[static_cast<size_t>(index - 1)].second;
        // Written back so the record holds the index that is really shown.
        FData.FilterIndex = index;
    }
    cmbFilter->OnChange = [this](TObject* s) { cmbFilterChange(s); };
    // Without filters FPattern keeps "*" and the list shows every name.
    cmbFilter->SetEnabled(!FFilters.empty());

    // The folder: the initial one, else the given name's, else the current
    // one; one that does not exist gives the current folder.
    const WideString given = Data.FileName.substr(0, Data.FileName.find(char16_t(0)));
    // given is FileName up to its first NUL, so a multi-name record contributes only its leading
    // part. A folder comes from it only when it contains '/'.
    WideString folder = Data.InitialDir;
    if (folder.empty() && given.find(u'/') != WideString::npos)
        folder = ExtractFileDir(ExpandFileName(given));
    // SetFolder also fills the list. It runs before FShown is set, so CDN_FOLDERCHANGE is not sent
    // from the constructor.
    if (folder.empty() || !SetFolder(folder)) SetFolder(ExpandFileName(u"."));
    // The edit gets only the name part; the folder is shown above.
    edtFileName->SetText(given.find(u'/') != WideString::npos ? ExtractFileName(given) : given);

    // FShown is set before the hook call, so notifications raised while the form is built are
    // dropped and those raised after showing reach the hook.
    OnShow = [this](TObject*) {
        FShown = true;
        if (FData.Hook) FData.Hook(GetHandle(), WM_INITDIALOG, 0, 0);
        notify(CDN_INITDONE);
    };
    SetActiveControl(edtFileName);
}

TFileDialogForm::~TFileDialogForm() = default;

// Returns 0 without OFN_EXPLORER, without a hook or before the form has shown; otherwise returns
// the hook's answer. pszFile points at the record's WideString itself.
LRESULT TFileDialogForm::notify(UINT Code) {
    if (!explorer() || !FData.Hook || !FShown) return 0;
    OFNOTIFY n;
    n.hdr.hwndFrom = GetHandle();
    n.hdr.code = Code;
    n.lpOFN = &FData;
    n.pszFile = &FData.FileName;
    return static_cast<LRESULT>(FData.Hook(GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n)));
}

// Expands the folder and drops a trailing '/' unless the folder is the root "/" (size 1):
// "/home/user/" becomes "/home/user". The list is refilled even when the folder is unchanged, but
// CDN_FOLDERCHANGE is sent only on a real change.
bool TFileDialogForm::SetFolder(const WideString& Folder) {
    WideString folder = ExpandFileName(Folder);
    if (folder.size() > 1) folder = ExcludeTrailingPathDelimiter(folder);
    if (!DirectoryExists(folder)) return false;
    const bool changed = folder != FFolder;
    FFolder = folder;
    edtFolder->SetText(FFolder);
    // There is nothing above the root.
    btnUp->SetEnabled(FFolder != u"/");
    fillList();
    if (changed) notify(CDN_FOLDERCHANGE);
    return true;
}

void TFileDialogForm::fillList() {
    // FEntries and the list items stay index for index; the click, double-click and OK handlers
    // index FEntries with the list's ItemIndex.
    FEntries.clear();
    for (const FolderEntry& e : readFolderEntries(FFolder, (FData.Flags & OFN_FORCESHOWHIDDEN) != 0))
        if (e.Folder || MatchesPattern(e.Name, FPattern)) FEntries.push_back(Entry{e.Name, e.Folder});
    TStrings* items = lstFiles->GetItems();
    items->BeginUpdate();
    items->Clear();
    for (const Entry& e : FEntries) items->Add(e.Folder ? WideString(e.Name).append(1, u'/') : e.Name);
    items->EndUpdate();
    // Refilling drops the selection, so the preview is cleared with it.
    showPreview(WideString());
}

void TFileDialogForm::btnUpClick(TObject*) {
    if (FFolder != u"/") SetFolder(ExtractFileDir(FFolder));
}

void TFileDialogForm::lstFilesClick(TObject*) {
    const int index = lstFiles->GetItemIndex();
    // There is no selection at -1; the check guards FEntries.
    if (index < 0 || index >= static_cast<int>(FEntries.size())) return;
    const Entry& e = FEntries[static_cast<size_t>(index)];
    if (e.Folder) return;
    // A negative GetKeyState means Ctrl is down. Toggling applies only with multi-select;
    // otherwise a click replaces the text.
    if (multiSelect() && GetKeyState(VK_CONTROL) < 0) {
        // Ctrl+click adds the name to the quoted list, or takes it out.
        std::vector<WideString> names = typedNames();
        const auto at = std::find(names.begin(), names.end(), e.Name);
        if (at != names.end()) {
            names.erase(at);
        } else {
            names.push_back(e.Name);
        }
        WideString text;
        // Rebuilds the quoted list: names a.txt and b.txt give "a.txt" "b.txt", with one space
        // between.
        for (const WideString& n : names)
            text.append(text.empty() ? u"\"" : u" \"").append(n).append(1, u'"');
        edtFileName->SetText(text);
    } else {
        edtFileName->SetText(e.Name);
    }
    // The record gets the full path of the clicked file only, even when Ctrl+click removed it from
    // the list, and the hook hears CDN_SELCHANGE.
    const WideString full = resolve(e.Name);
    FData.FileName = full;
    showPreview(full);
    notify(CDN_SELCHANGE);
}

void TFileDialogForm::lstFilesDblClick(TObject*) {
    const int index = lstFiles->GetItemIndex();
    if (index < 0 || index >= static_cast<int>(FEntries.size())) return;
    const Entry& e = FEntries[static_cast<size_t>(index)];
    // A double click enters a folder; on a file it confirms as OK does.
    if (e.Folder) {
        SetFolder(resolve(e.Name));
    } else {
        btnOKClick(btnOK);
    }
}

void TFileDialogForm::cmbFilterChange(TObject*) {
    const int index = cmbFilter->GetItemIndex();
    if (index < 0 || index >= static_cast<int>(FFilters.size())) return;
    FPattern = FFilters[static_cast<size_t>(index)].second;
    // The record takes the 1-based index before the list is refiltered and CDN_TYPECHANGE is sent.
    FData.FilterIndex = index + 1;
    fillList();
    notify(CDN_TYPECHANGE);
}

void TFileDialogForm::btnHelpClick(TObject*) {
    // The help message is sent to the application's window; without an Application nothing
    // happens.
    if (Application) SendMessage(Application->GetHandle(), HelpMessage(), 0, 0);
}

void TFileDialogForm::showPreview(const WideString& FileName) {
    // Without the record's Preview the preview controls were never made.
    if (!pbxPreview) return;
    // Cleared first, so a failed load never leaves the previous picture showing.
    FPreviewPicture->SetGraphic(nullptr);
    if (!FileName.empty()) {
        try {
            FPreviewPicture->LoadFromFile(FileName);
        } catch (const std::exception&) {
            // Not a picture the formats can read: the preview stays empty.
            FPreviewPicture->SetGraphic(nullptr);
        }
    }
    const TGraphic* g = FPreviewPicture->GetGraphic();
    // The caption shows the size, such as "(640 x 480)".
    if (g && !g->GetEmpty()) {
        lblPictureSize->SetCaption(WideString(u"(")
                                       .append(IntToStr(g->GetWidth()))
                                       .append(u" x ")
                                       .append(IntToStr(g->GetHeight()))
                                       .append(u")"));
    } else {
        // An empty graphic is dropped, so GetPreviewPicture and the paint see none.
        FPreviewPicture->SetGraphic(nullptr);
        lblPictureSize->SetCaption(u"(无)");
    }
    pbxPreview->Invalidate();
}

void TFileDialogForm::pbxPreviewPaint(TObject*) {
    TCanvas* c = pbxPreview->GetCanvas();
    const TRect box = pbxPreview->GetClientRect();
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(box);
    TGraphic* g = FPreviewPicture->GetGraphic();
    // Without a usable picture only the background is painted.
    if (!g || g->GetEmpty() || g->GetWidth() < 1 || g->GetHeight() < 1) return;
    int w = g->GetWidth(), h = g->GetHeight();
    // A picture larger than the box shrinks to fit, keeping its proportions.
    if (w > box.Width() || h > box.Height()) {
        // The aspect ratios are compared by 64-bit cross-multiplication. With a 400 x 100 picture
        // in a 172 x 146 box, 400·146 = 58400 > 100·172 = 17200, so the width binds: h =
        // MulDiv(100, 172, 400) = 43 and w = 172.
        if (w * static_cast<long long>(box.Height()) > h * static_cast<long long>(box.Width())) {
            // max(1) keeps a very thin picture at least one pixel high.
            h = std::max(1, MulDiv(h, box.Width(), w));
            w = box.Width();
        } else {
            w = std::max(1, MulDiv(w, box.Height(), h));
            h = box.Height();
        }
    }
    // The picture is centred. A picture smaller than the box keeps its own size and is never
    // enlarged.
    const int x = box.Left + (box.Width() - w) / 2, y = box.Top + (box.Height() - h) / 2;
    c->StretchDraw(TRect{x, y, x + w, y + h}, g);
}

// ---- Confirming ----

WideString TFileDialogForm::resolve(const WideString& Name) const {
    // A name starting with '/' stands alone; any other name is joined to the current folder, so
    // "notes" in "/home" gives "/home/notes" before expansion.
    if (!Name.empty() && Name.front() == u'/') return ExpandFileName(Name);
    return ExpandFileName(IncludeTrailingPathDelimiter(FFolder).append(Name));
}

std::vector<WideString> TFileDialogForm::typedNames() const {
    const WideString text = Trim(edtFileName->GetText());
    std::vector<WideString> names;
    // Without multi-select, or without any quote, the whole trimmed text is one name, spaces and
    // all.
    if (!multiSelect() || text.find(u'"') == WideString::npos) {
        if (!text.empty()) names.push_back(text);
        return names;
    }
    // "a" "b": each quoted name; an unclosed quote runs to the end.
    size_t at = 0;
    // With `"a b" "" "c`, the names are "a b" and "c": the empty pair is skipped and the unclosed
    // quote runs to the end.
    while ((at = text.find(u'"', at)) != WideString::npos) {
        const size_t stop = text.find(u'"', at + 1);
        const WideString name =
            text.substr(at + 1, stop == WideString::npos ? WideString::npos : stop - at - 1);
        if (!name.empty()) names.push_back(name);
        if (stop == WideString::npos) break;
        at = stop + 1;
    }
    return names;
}

bool TFileDialogForm::acceptName(WideString& FullName) {
    const DWORD flags = FData.Flags;
    // With DefExt "txt" and the typed name "notes", an open takes notes.txt when it exists or when
    // "notes" does not. Only an existing "notes" without notes.txt stays as typed. A save always
    // appends the extension.
    if (!FData.DefExt.empty() && ExtractFileExt(FullName).empty()) {
        const WideString withExt = WideString(FullName).append(1, u'.').append(FData.DefExt);
        // An existing file typed without its extension is opened as it is.
        if (FSave || FileExists(withExt) || !FileExists(FullName)) FullName = withExt;
    }
    const WideString caption = GetCaption();
    // Each message starts with the full name, under the form's caption.
    const auto box = [&](const char16_t* Text, UINT Flags) {
        return kiv::MessageBox(GetHandle(), WideString(FullName).append(Text), caption, Flags);
    };
    // Any of the three flags requires the file's folder to exist.
    if (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_CREATEPROMPT)) {
        if (!DirectoryExists(ExtractFileDir(FullName))) {
            box(u"\n路径不存在。\n请检查路径是否正确。", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    if (!FileExists(FullName)) {
        // OFN_CREATEPROMPT is checked before OFN_FILEMUSTEXIST, so with both a missing file is
        // offered for creation rather than refused.
        if (flags & OFN_CREATEPROMPT)
            return box(u"\n该文件不存在。\n要创建该文件吗？", MB_YESNO | MB_ICONQUESTION) == IDYES;
        if (flags & OFN_FILEMUSTEXIST) {
            box(u"\n找不到文件。\n请检查文件名是否正确。", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        return true;
    }
    if (FSave && (flags & OFN_OVERWRITEPROMPT))
        return box(u" 已存在。\n要替换它吗？", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
    return true;
}

void TFileDialogForm::btnOKClick(TObject*) {
    // Enter on a folder of the list opens it.
    const int index = lstFiles->GetItemIndex();
    // Enter in the list reaches this default button, so the active control tells a folder to open
    // apart from a confirm.
    if (GetActiveControl() == lstFiles && index >= 0 && index < static_cast<int>(FEntries.size()) &&
        FEntries[static_cast<size_t>(index)].Folder) {
        SetFolder(resolve(FEntries[static_cast<size_t>(index)].Name));
        return;
    }
    std::vector<WideString> names = typedNames();
    // An empty edit does nothing.
    if (names.empty()) return;
    if (names.size() == 1) {
        // A folder's name opens the folder.
        const WideString full = resolve(names.front());
        if (DirectoryExists(full)) {
            SetFolder(full);
            edtFileName->SetText(WideString());
            return;
        }
    }
    // Without multi-select, typedNames returns at most one name; this keeps the later code to one.
    if (!multiSelect()) names.resize(1);
    std::vector<WideString> chosen;
    for (const WideString& name : names) {
        WideString full = resolve(name);
        // The first refused name stops the whole confirmation, and nothing is written to the
        // record.
        if (!acceptName(full)) return;
        chosen.push_back(full);
    }

    WideString fileName;
    if (chosen.size() == 1) {
        fileName = chosen.front();
    } else {
        // The folder, then each name (relative to it where it lies there).
        const WideChar separator = explorer() ? WideChar(0) : u' ';
        const WideString folderPath = IncludeTrailingPathDelimiter(FFolder);
        fileName = FFolder;
        for (const WideString& full : chosen) {
            fileName.push_back(separator);
            fileName.append(ExtractFilePath(full) == folderPath ? ExtractFileName(full) : full);
        }
        // These two NULs end the last name and then the list.
        if (explorer()) fileName.append(2, WideChar(0));
    }
    FData.FileName = fileName;
    const WideString ext = ExtractFileExt(chosen.front());
    const bool different =
        !FData.DefExt.empty() && CompareText(ext.empty() ? ext : ext.substr(1), FData.DefExt) != 0;
    FData.Flags = different ? FData.Flags | OFN_EXTENSIONDIFFERENT : FData.Flags & ~OFN_EXTENSIONDIFFERENT;
    if (chkReadOnly->GetVisible())
        FData.Flags = chkReadOnly->GetChecked() ? FData.Flags | OFN_READONLY : FData.Flags & ~OFN_READONLY;
    // The asking component may still refuse.
    if (notify(CDN_FILEOK) != 0) return;
    SetModalResult(mrOk);
}

bool TFileDialogForm::Execute() {
    // Any close other than OK puts back the name, index and flags that clicks and filter changes
    // may have written.
    const bool ok = ShowModal() == mrOk;
    if (!ok) {
        FData.FileName = FStartFileName;
        FData.FilterIndex = FStartFilterIndex;
        FData.Flags = FStartFlags;
    }
    // The hook hears the teardown only when a window was ever made.
    if (FData.Hook && HandleAllocated()) {
        FData.Hook(GetHandle(), WM_DESTROY, 0, 0);
        FData.Hook(GetHandle(), WM_NCDESTROY, 0, 0);
    }
    return ok;
}

bool FileDialogFormHandler(TDialogRequest& Request) {
    auto* data = static_cast<TFileDialogData*>(Request.Data);
    // A request without a record is refused, and no form is shown.
    if (!data) return false;
    // The form lives for this call only; the request's kind picks the save texts.
    TFileDialogForm form(*data, Request.Kind == TCommonDialogKind::Save);
    return form.Execute();
}

}  // namespace kiv
