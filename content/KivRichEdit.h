// TKivCustomRichEdit and TKivRichEdit: the package's rich-edit control, a
// memo whose window is the platform's rich-edit control, written over the
// rich-edit messages; its character and paragraph attribute objects
// (TKivTextAttributes, TKivParaAttributes) and its Lines (TRichEditStrings)
// with RTF and plain-text streaming and the process-wide conversion list.
//
// The rich-edit library here is always the platform's own at version 3
// (RichEditVersion), so the paths for the older libraries are not built.
//
// There is no OLE runtime here: the control has no object callback and the
// window answers EM_GETOLEINTERFACE with none, so the object operations take
// the path of a control without objects (the dialogs return false, closing
// and host names do nothing, no verb menu).  Object characters read from RTF
// are kept, selected, copied and saved with the text, never activated.
//
// Sections of KivRichEdit.cpp: attributes, paragraph attributes, Lines and
// conversions, the control (construction, window, notifications, operations),
// then KivRichEditFind.cpp: find and replace, printing, the popup menu and
// the object operations.
#pragma once

#include <memory>
#include <string>

#include "platform/controls/Menus.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/richtext/RichEdit.h"
#include "platform/windows/FindDialogs.h"
#include "platform/windows/Input.h"

namespace kiv {

class TKivCustomRichEdit;

using TRichEditVersion = Byte;
// The platform's rich-edit control is always version 3.
constexpr TRichEditVersion RichEditVersion = 3;

enum TRichStreamFormat { sfDefault, sfRichText, sfPlainText };
enum TRichStreamMode { smSelection = 1, smPlainRtf = 2, smNoObjects = 4, smUnicode = 8 };
using TRichStreamModes = unsigned;  // a set of TRichStreamMode bits
enum TRichSearchType { stWholeWord = 1, stMatchCase = 2, stBackward = 4, stSetSelection = 8 };
using TRichSearchTypes = unsigned;
enum TRichSelection { stText = 1, stObject = 2, stMultiChar = 4, stMultiObject = 8 };
using TRichSelectionType = unsigned;
enum TRichLangOption {
    rlAutoKeyboard = 1,
    rlAutoFont = 2,
    rlImeCancelComplete = 4,
    rlImeAlwaysSendNotify = 8
};
using TRichLangOptions = unsigned;
enum TUndoName { unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste };

enum TKivAttributeType { atDefaultText, atSelected, atWord };
enum class TSubscriptStyle { ssNone, ssSubscript, ssSuperscript };
enum TUnderlineType { utNone, utSolid, utWord, utDouble, utDotted, utWave };
enum TKivConsistentAttribute {
    caBold = 1 << 0,
    caColor = 1 << 1,
    caFace = 1 << 2,
    caItalic = 1 << 3,
    caSize = 1 << 4,
    caStrikeOut = 1 << 5,
    caUnderline = 1 << 6,
    caProtected = 1 << 7,
    caOffset = 1 << 8,
    caHidden = 1 << 9,
    caLink = 1 << 10,
    caBackColor = 1 << 11,
    caDisabled = 1 << 12,
    caWeight = 1 << 13,
    caSubscript = 1 << 14,
    caRevAuthor = 1 << 15,
};
using TKivConsistentAttributes = unsigned;
enum TParaAlignment { paLeftJustify, paRightJustify, paCenter, paJustify };
enum TKivNumbering {
    nsNone,
    nsBullet,
    nsArabicNumbers,
    nsLoCaseLetter,
    nsUpCaseLetter,
    nsLoCaseRoman,
    nsUpCaseRoman
};
enum TKivNumberingStyle { nsParenthesis, nsPeriod, nsEnclosed, nsSimple };
enum TLineSpacingRule { lsSingle, lsOneAndHalf, lsDouble, lsSpecifiedOrMore, lsSpecified, lsMultiple };
enum TParaTableStyle { tsNone, tsTableRow, tsTableCellEnd, tsTableCell };
using THeadingStyle = int;

// The OEM conversion: the OEM, ANSI and GBK code pages are one here, so its
// transfers pass the bytes through unchanged.  Applications register it for
// the extensions they want.
class TOEMConversion : public TConversion {
public:
    int ConvertReadStream(TStream& Stream, char* Buffer, int BufSize) override {
        return TConversion::ConvertReadStream(Stream, Buffer, BufSize);
    }
    int ConvertWriteStream(TStream& Stream, const char* Buffer, int BufSize) override {
        return TConversion::ConvertWriteStream(Stream, Buffer, BufSize);
    }
};

// ---- Character attributes ----

class TKivTextAttributes : public TPersistent {
public:
    TKivTextAttributes(TKivCustomRichEdit* AOwner, TKivAttributeType AttributeType);

    void InitFormat(CHARFORMAT2& Format) const;
    void GetAttributes(CHARFORMAT2& Format) const;
    void SetAttributes(CHARFORMAT2& Format);

    TFontCharset GetCharset() const;
    void SetCharset(TFontCharset Value);
    bool GetProtected() const;
    void SetProtected(bool Value);
    bool GetLink() const;
    void SetLink(bool Value);
    int GetRevAuthorIndex() const;
    void SetRevAuthorIndex(int Value);
    bool GetHidden() const;
    void SetHidden(bool Value);
    bool GetDisabled() const;
    void SetDisabled(bool Value);
    TColor GetColor() const;
    void SetColor(TColor Value);
    TColor GetBackColor() const;
    void SetBackColor(TColor Value);
    WideString GetName() const;
    void SetName(const WideString& Value);
    TFontStyles GetStyle() const;
    void SetStyle(TFontStyles Value);
    TUnderlineType GetUnderlineType() const;
    void SetUnderlineType(TUnderlineType Value);
    int GetOffset() const;
    void SetOffset(int Value);
    int GetSize() const;
    void SetSize(int Value);
    int GetHeight() const;
    void SetHeight(int Value);
    TFontPitch GetPitch() const;
    void SetPitch(TFontPitch Value);
    TSubscriptStyle GetSubscriptStyle() const;
    void SetSubscriptStyle(TSubscriptStyle Value);
    TKivConsistentAttributes GetConsistentAttributes() const;

    void AssignFont(const TFont* Font);
    void Assign(const TPersistent* Source) override;

protected:
    void AssignTo(TPersistent* Dest) const override;

private:
    WPARAM kind() const;
    void send(std::uint32_t mask, const std::function<void(CHARFORMAT2&)>& fill);
    TKivCustomRichEdit* FRichEdit;
    TKivAttributeType FType;
};

// ---- Paragraph attributes ----

class TKivParaAttributes : public TPersistent {
public:
    explicit TKivParaAttributes(TKivCustomRichEdit* AOwner);

    void InitPara(PARAFORMAT2& Paragraph) const;
    void GetAttributes(PARAFORMAT2& Paragraph) const;
    void SetAttributes(PARAFORMAT2& Paragraph);

    TParaAlignment GetAlignment() const;
    void SetAlignment(TParaAlignment Value);
    TKivNumbering GetNumbering() const;
    void SetNumbering(TKivNumbering Value);
    TKivNumberingStyle GetNumberingStyle() const;
    void SetNumberingStyle(TKivNumberingStyle Value);
    int GetNumberingTab() const;
    void SetNumberingTab(int Value);
    int GetFirstIndent() const;
    void SetFirstIndent(int Value);
    int GetLeftIndent() const;
    void SetLeftIndent(int Value);
    int GetRightIndent() const;
    void SetRightIndent(int Value);
    int GetSpaceBefore() const;
    void SetSpaceBefore(int Value);
    int GetSpaceAfter() const;
    void SetSpaceAfter(int Value);
    int GetLineSpacing() const;
    void SetLineSpacing(int Value);
    TLineSpacingRule GetLineSpacingRule() const;
    void SetLineSpacingRule(TLineSpacingRule Value);
    THeadingStyle GetHeadingStyle() const;
    void SetHeadingStyle(THeadingStyle Value);
    int GetTab(int Index) const;
    void SetTab(int Index, int Value);
    int GetTabCount() const;
    void SetTabCount(int Value);
    TParaTableStyle GetTableStyle() const;
    void SetTableStyle(TParaTableStyle Value);

    void Assign(const TPersistent* Source) override;

private:
    void send(std::uint32_t mask, const std::function<void(PARAFORMAT2&)>& fill, bool fromCurrent = false);
    TKivCustomRichEdit* FRichEdit;
};

// ---- Lines ----

class TRichEditStrings : public TStrings {
public:
    explicit TRichEditStrings(TKivCustomRichEdit* RichEdit);
    ~TRichEditStrings() override;

    int GetCount() const override;
    WideString Get(int Index) const override;
    void Put(int Index, const WideString& S) override;
    void Insert(int Index, const WideString& S) override;
    void Delete(int Index) override;
    void Clear() override;
    void SetTextStr(std::u16string_view Value) override;
    void AddStrings(const TStrings* Strings) override;
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) const override;
    void LoadFromFile(const WideString& FileName) override;
    void SaveToFile(const WideString& FileName) const override;
    void EnableChange(bool Value);

    TRichStreamFormat Format = sfDefault;
    TRichStreamModes Mode = 0;

protected:
    void SetUpdateState(bool Updating) override;

private:
    friend class TKivCustomRichEdit;
    WPARAM flags(bool loading) const;
    TKivCustomRichEdit* FRichEdit;
    mutable std::unique_ptr<TConversion> FConverter;
};

// ---- The control ----

class TKivCustomRichEdit;

// The built-in right-button menu: undo, cut, copy, paste, delete, select
// all, superscript, subscript, load, save and insert object, tagged 0 to 10
// in that order with separators between the groups.
class TPopupRichMenu : public TPopupMenu {
public:
    explicit TPopupRichMenu(TComponent* AOwner);
    void SetRichEdit(TKivCustomRichEdit* Value) { FRichEdit = Value; }
    TKivCustomRichEdit* GetRichEdit() const { return FRichEdit; }
    // Enables each item by its tag for the control's state.
    void Init();
    // Runs the clicked item's action.
    void MenuClick(TObject* Sender);

private:
    TKivCustomRichEdit* FRichEdit = nullptr;  // not owned
};

using TRichEditURLClickEvent =
    std::function<void(TObject* Sender, const WideString& URLText, TMouseButton Button)>;
using TRichEditProtectChangeEx = std::function<void(TObject* Sender, const TMessage& Message, int StartPos,
                                                    int EndPos, bool& AllowChange)>;
using TRichEditProtectChange =
    std::function<void(TObject* Sender, int StartPos, int EndPos, bool& AllowChange)>;
using TRichEditResizeEvent = std::function<void(TObject* Sender, const TRect& Rect)>;
using TRichEditSaveClipboard =
    std::function<void(TObject* Sender, int NumObjects, int NumChars, bool& SaveClipboard)>;
using TRichEditFindErrorEvent = std::function<void(TObject* Sender, const WideString& FindText)>;
using TRichEditFindCloseEvent = std::function<void(TObject* Sender, TFindDialog* Dialog)>;

class TKivCustomRichEdit : public TRichEditControl {
public:
    explicit TKivCustomRichEdit(TComponent* AOwner);
    ~TKivCustomRichEdit() override;

    // ---- Attributes and lines ----
    TKivTextAttributes* GetSelAttributes() const { return FSelAttributes.get(); }
    TKivTextAttributes* GetDefAttributes() const { return FDefAttributes.get(); }
    TKivTextAttributes* GetWordAttributes() const { return FWordAttributes.get(); }
    TKivParaAttributes* GetParagraph() const { return FParagraph.get(); }
    TRichEditStrings* GetLines() const { return FRichLines.get(); }
    void SetSelAttributes(const TKivTextAttributes* Value) { FSelAttributes->Assign(Value); }
    void SetDefAttributes(const TKivTextAttributes* Value) { FDefAttributes->Assign(Value); }
    void SetWordAttributes(const TKivTextAttributes* Value) { FWordAttributes->Assign(Value); }
    void SetRichEditStrings(const TStrings* Value) { FRichLines->Assign(Value); }
    TRichStreamFormat GetStreamFormat() const { return FRichLines->Format; }
    void SetStreamFormat(TRichStreamFormat Value) { FRichLines->Format = Value; }
    TRichStreamModes GetStreamMode() const { return FRichLines->Mode; }
    void SetStreamMode(TRichStreamModes Value) { FRichLines->Mode = Value; }
    static void RegisterConversionFormat(const WideString& AExtension, bool APlainText,
                                         TConversionClass AConversionClass);
    TConversionClass DefaultConverter;

    // ---- Options ----
    bool GetHideScrollBars() const { return FHideScrollBars; }
    void SetHideScrollBars(bool Value);
    bool GetSelectionBar() const { return FSelectionBar; }
    void SetSelectionBar(bool Value);
    bool GetHideSelection() const { return FHideSelectionOpt; }
    void SetHideSelection(bool Value);
    bool GetAutoURLDetect();
    void SetAutoURLDetect(bool Value);
    bool GetWordSelection();
    void SetWordSelection(bool Value);
    TRichLangOptions GetLangOptions();
    void SetLangOptions(TRichLangOptions Value);
    int GetUndoLimit() const { return FUndoLimitOpt; }
    void SetUndoLimit(int Value);
    bool GetPlainText() const { return FPlainText; }
    virtual void SetPlainText(bool Value);
    int GetMaxLength() const { return TCustomEdit::GetMaxLength(); }
    void SetMaxLength(int Value);
    bool GetModified();
    void SetModified(bool Value);
    bool GetAllowObjects() const { return FAllowObjects; }
    void SetAllowObjects(bool Value);
    int GetScreenLogPixels() const { return FScreenLogPixels; }

    // ---- Selection and text ----
    CHARRANGE GetSelection();
    void SetSelection(int StartPos, int EndPos, bool ScrollCaret);
    int GetSelStart();
    int GetSelLength();
    void SetSelStart(int Value);
    void SetSelLength(int Value);
    WideString GetSelText();
    int GetSelTextBuf(char16_t* Buffer, int BufSize);
    WideString GetTextRange(int StartPos, int EndPos);
    TPoint GetCaretPos();
    TPoint GetCharPos(int CharIndex);
    int LineFromChar(int CharIndex);
    int GetLineIndex(int LineNo);
    int GetLineLength(int CharIndex);
    WideString WordAtCursor();
    void Clear();

    // ---- Undo ----
    void ClearUndo();
    void Redo();
    void StopGroupTyping();
    bool GetCanRedo();
    bool GetCanPaste();
    TUndoName GetUndoName();
    TUndoName GetRedoName();
    TRichSelectionType GetSelectionType();

    // ---- Find, replace and print (KivRichEditFind.cpp) ----
    // Searches StartPos .. StartPos + |Length|; the found position or -1.
    int FindText(const WideString& SearchStr, int StartPos, int Length, TRichSearchTypes Options);
    // The modeless dialogs, made on first use (each takes the other's find
    // text), shown and returned.
    TFindDialog* FindDialog(const WideString& FindStr);
    TReplaceDialog* ReplaceDialog(const WideString& FindStr, const WideString& ReplaceStr);
    // One search with a dialog's text and options from the selection on.
    bool FindEditText(TFindDialog* Dialog, bool AdjustPos, bool Events);
    bool FindNext();
    bool GetCanFindNext();
    TFindDialog* GetLastFindDialog() const { return FLastFindDialog; }
    // Moves an open dialog off the selected text.
    void AdjustFindDialogPosition(TFindDialog* Dialog);
    // The whole text on the process's printer, page by page.
    virtual void Print(const WideString& Caption);
    // The render rectangle of a page in twips: PageRect's sides (or the whole
    // page when PageRect is empty) at the printer's pixels per inch.
    static TRect PrintRenderRect(const TRect& PageRect, int PageWidth, int PageHeight, int PixelsX,
                                 int PixelsY);
    // The printed area in printer pixels; empty: the whole page.
    TRect GetPageRect() const { return FPageRect; }
    void SetPageRect(const TRect& Value) { FPageRect = Value; }

    // ---- Menus ----
    TPopupRichMenu* GetRichPopupMenu() const { return FRichPopupMenu; }
    // The menu of a context-menu request: the control's own PopupMenu.
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

    // ---- Objects (no OLE runtime: the path without objects) ----
    bool InsertObjectDialog();
    bool PasteSpecialDialog();
    bool ObjectPropertiesDialog();
    void CloseObjects();
    void UpdateHostNames();
    const WideString& GetTitle() const { return FTitle; }
    void SetTitle(const WideString& Value) { FTitle = Value; }
    bool GetAutoVerbMenu() const { return FAutoVerbMenu; }
    void SetAutoVerbMenu(bool Value) { FAutoVerbMenu = Value; }
    bool GetAllowInPlace() const { return FAllowInPlace; }
    void SetAllowInPlace(bool Value) { FAllowInPlace = Value; }

    // ---- Events ----
    TRichEditFindErrorEvent OnTextNotFound;
    TRichEditFindCloseEvent OnCloseFindDialog;
    TNotifyEvent OnSelectionChange;
    TRichEditResizeEvent OnResizeRequest;
    TRichEditProtectChange OnProtectChange;
    TRichEditProtectChangeEx OnProtectChangeEx;
    TRichEditSaveClipboard OnSaveClipboard;
    TRichEditURLClickEvent OnURLClick;

    void Dispatch(TMessage& Message) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void RequestSize(const TRect& Rect);
    virtual void SelectionChange();
    virtual bool ProtectChange(const TMessage& Message, int StartPos, int EndPos);
    virtual bool SaveClipboard(int NumObjects, int NumChars);
    virtual void URLClick(const WideString& URLText, TMouseButton Button);
    virtual void TextNotFound(TFindDialog* Dialog);
    virtual void CloseFindDialog(TFindDialog* Dialog);
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // The built-in menu at the caret, for a context menu asked for from the
    // keyboard (Shift+F10, the Menu key).
    void popupAtCaret();
    friend class TRichEditStrings;
    void updateTextModes(bool Plain);
    void cnNotify(TMessage& Message);
    void emReplaceSel(TMessage& Message);
    void setUpFindDialog(TFindDialog* Dialog, const WideString& FindStr);
    void findDialogFind(TObject* Sender);
    void findDialogClose(TObject* Sender);
    void replaceDialogReplace(TObject* Sender);

    TFindDialog* FFindDialog = nullptr;        // owned as components
    TReplaceDialog* FReplaceDialog = nullptr;
    TFindDialog* FLastFindDialog = nullptr;    // one of the two
    TPopupRichMenu* FRichPopupMenu = nullptr;  // owned as a component
    TPopupMenu* FPopupMenu = nullptr;          // not owned
    TRect FPageRect{};
    WideString FTitle;
    bool FAutoVerbMenu = true;
    bool FAllowInPlace = true;

    std::unique_ptr<TKivTextAttributes> FSelAttributes, FDefAttributes, FWordAttributes;
    std::unique_ptr<TKivParaAttributes> FParagraph;
    std::unique_ptr<TRichEditStrings> FRichLines;
    std::unique_ptr<TMemoryStream> FSavedContent;
    bool FHideScrollBars = true;
    bool FSelectionBar = true;
    bool FAutoURLDetect = true;
    bool FWordSelection = true;
    bool FPlainText = false;
    bool FHideSelectionOpt = true;
    TRichLangOptions FLangOptions = rlAutoFont;
    int FScreenLogPixels = 96;
    int FUndoLimitOpt = 100;
    bool FSavedModified = false;
    bool FLinesUpdating = false;
    bool FAllowObjects = true;
    int FClickRange[2] = {-1, -1};
    TMouseButton FClickButton = mbLeft;
};

class TKivRichEdit : public TKivCustomRichEdit {
public:
    explicit TKivRichEdit(TComponent* AOwner) : TKivCustomRichEdit(AOwner) {}
};

}  // namespace kiv
