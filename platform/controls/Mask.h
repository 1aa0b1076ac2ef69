// The masked edit: TMaskPattern reads an edit mask and answers what each
// position of the edit text takes (windowless, so its rules are tested as
// tables); TCustomMaskEdit is an edit whose text follows such a mask.
//
// A mask is "body;save;blank": the body lists the positions, the save field
// ("0" or not) says whether Text keeps the literals, the blank character
// stands for an empty position ("_" when not given).  In the body: L letter
// (l optional), A letter or digit (a optional), C any character (c optional),
// 0 digit (9 optional), # digit or sign; ":" and "/" are the format
// settings' time and date separators; ">" upper-cases up to the next case
// mark, "<" lower-cases, "<>" ends case conversion; "\" makes the next
// character a literal; "!" puts missing characters of a shorter Text at the
// front (blanks first); any other character is a literal.
#pragma once

#include <vector>

#include "platform/controls/Edit.h"

namespace kiv {

class TMaskPattern {
public:
    TMaskPattern() = default;
    explicit TMaskPattern(std::u16string_view EditMask);

    bool IsEmpty() const { return FPositions.empty(); }
    // Number of positions, which is the length of the edit text.
    int Size() const { return static_cast<int>(FPositions.size()); }
    bool IsLiteral(int Index) const;
    WideChar Literal(int Index) const;
    bool SaveLiterals() const { return FSaveLiterals; }
    WideChar Blank() const { return FBlank; }
    bool LeadingBlanks() const { return FLeadingBlanks; }

    // Whether position Index takes C; Out is C in the position's case.
    bool Accepts(int Index, WideChar C, WideChar& Out) const;
    // First input position at or after Index (Size() when none).
    int NextInput(int Index) const;
    // Last input position before Index (-1 when none).
    int PrevInput(int Index) const;

    // Literals and blanks.
    WideString EmptyEditText() const;
    // Text from an edit text: with saved literals every position (a blank
    // as a space), else only the filled input positions.
    WideString TextOf(std::u16string_view EditText) const;
    // Edit text from a Text: with saved literals Text walks the positions
    // (a literal in Text where the mask has one is taken as that literal);
    // else Text's characters fill the input positions in order.  Characters
    // a position refuses leave it blank.
    WideString EditTextOf(std::u16string_view Text) const;
    // An edit text position by position: literals put back, characters a
    // position refuses blanked.
    WideString FitEditText(std::u16string_view EditText) const;

private:
    enum Case { caseNone, caseUpper, caseLower };
    struct Position {
        bool Literal = false;
        WideChar Char = 0;  // the literal, or the mask character of an input position
        Case Convert = caseNone;
    };
    std::vector<Position> FPositions;
    bool FSaveLiterals = true;
    WideChar FBlank = u'_';
    bool FLeadingBlanks = false;
};

class TCustomMaskEdit : public TCustomEdit {
public:
    explicit TCustomMaskEdit(TComponent* AOwner);
    ~TCustomMaskEdit() override;

    const WideString& GetEditMask() const { return FEditMask; }
    void SetEditMask(const WideString& Value);
    bool IsMasked() const { return !FPattern.IsEmpty(); }
    // The text as the mask's save field says (the window text when unmasked).
    WideString GetText() const;
    // Fills the positions from Value (or sets the text when unmasked).
    void SetText(const WideString& Value);
    // The text as shown: literals and blanks included.
    WideString GetEditText() const { return FText; }
    void SetEditText(const WideString& Value);
    // Back to the text of the last focus gain or outside set.
    void Reset();

    void Dispatch(TMessage& Message) override;

protected:
    // Whether the text may change now; the base answers !ReadOnly.
    virtual bool EditCanModify();
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;

private:
    // Puts `replacement` over [start, start + size) of the edit text as one change.
    void putEdit(int start, const WideString& replacement, int caret);
    void blankRange(int start, int end);
    void typeChar(WideChar c);
    void pasteMasked();

    WideString FEditMask;
    TMaskPattern FPattern;
    WideString FSavedEditText;
};

class TMaskEdit : public TCustomMaskEdit {
public:
    explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

}  // namespace kiv
