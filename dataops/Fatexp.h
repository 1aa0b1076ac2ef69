// Fatexp: the expression evaluator behind cell formulas.
//
// VIziDiderazizi::GetValue compiles its Text on every read: TExpParser cuts
// the text into TExpTokens, a root TExpNode builds a syntax tree by splitting
// at the operator of lowest priority (function calls and bracketed texts are
// leaves with children for their arguments), and Calculate walks the tree
// into a Variant.  Names are answered by VIziDiderazizi::Evaluate: the
// built-in functions (FatexpFunctions.cpp), the user functions written as
// lines "NAME(A,B)=body" in Functions (TFunction), and the OnEvaluate event.
//
// Texts are UTF-16 throughout.  Errors raise Exception with fixed English
// messages; domain errors of built-ins and results a double cannot hold give
// 0.  Building, calculating and freeing a tree use no recursion, so a chain
// of 100,000 operators costs no stack, and building is linear in the number
// of tokens.  Nesting is bounded: brackets and function calls (counted across
// user function bodies) and the depth and number of user function calls of
// one evaluation, so no text can run without end.
//
// TExpProgram is an expression compiled once and calculated many times: its
// text holds slot marks (kSlotMark) where the caller supplies values at each
// run (the cell formulas put the referenced cells' values there), so a value
// reaches the calculation as it is, never as text to be read again.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/core/Variant.h"

namespace kiv {

class VIziDiderazizi;
class TFunction;
struct TExpCalcStacks;

// ttReference is a slot of a TExpProgram, answered with values at each run.
enum TTokenType {
    ttNone,
    ttNumeric,
    ttParenthesis,
    ttOperation,
    ttString,
    ttParamDelimitor,
    ttVariable,
    ttReference
};

// In a program's text, the place of one slot (a noncharacter, never typed).
inline constexpr char16_t kSlotMark = u'\uFFFF';

enum TEvaluateOrder { eoInternalFirst, eoEventFirst };

using TOnEvaluate = std::function<void(TObject* Sender, const WideString& Eval, std::span<const Variant> Args,
                                       int ArgCount, Variant& Value, bool& Done)>;
using TOnVariable =
    std::function<void(TObject* Sender, const WideString& Variable, Variant& Value, bool& Done)>;

// ---- Tokens ----

// One token: an operator, a parenthesis, a number, a name (ttString), a
// bracketed text without its brackets (ttVariable) or a run of commas.
class TExpToken : public TObject {
public:
    TExpToken(WideString Text, TTokenType TokenType, int Slot = -1)
        : FText(std::move(Text)), FTokenType(TokenType), FSlot(Slot) {}
    const WideString& GetText() const { return FText; }
    TTokenType GetTokenType() const { return FTokenType; }
    // The slot index of a ttReference token, -1 for other tokens.
    int GetSlot() const { return FSlot; }

private:
    WideString FText;
    TTokenType FTokenType;
    int FSlot;
};

// Reads the tokens of one expression and owns them.
class TExpParser : public TObject {
public:
    // Stores the expression trimmed; the tokens read so far stay until Clear.
    void SetExpression(std::u16string_view Value);
    const WideString& GetExpression() const { return FExpression; }
    void Clear();
    // Clears, starts at the first character and reads one token.
    const TExpToken* ReadFirstToken();
    // Reads the next token and appends it; nullptr at the end of the text.
    // The pointer stays valid until the next read or Clear.  Raises the
    // illegal-character error.
    const TExpToken* ReadNextToken();
    // EListError "List index out of bounds (<index>)" on a bad index.
    const TExpToken* GetToken(int Index) const;
    int TokenCount() const { return static_cast<int>(FTokens.size()); }
    std::span<const TExpToken> GetTokens() const { return FTokens; }
    // With slots on, each kSlotMark reads as a ttReference token numbered
    // from 0 in text order; off (the default), it is an illegal character.
    void SetSlots(bool Value) { FSlots = Value; }

private:
    WideString FExpression;
    std::vector<TExpToken> FTokens;
    int FPosition = 1;  // 1-based index of the next character
    bool FSlots = false;
    int FSlotCount = 0;
};

// ---- Syntax tree ----

// A node stands for its tokens, a contiguous run of the parser's tokens (the
// parser must outlive the tree).  Build makes it a leaf, an operator with one
// or two children, or a function call with one child per argument.  A chain
// of one operator (a-b-c) is a spine of left children, as deep as the chain
// is long; nothing walks it recursively.
class TExpNode : public TObject {
public:
    TExpNode(VIziDiderazizi* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens);
    TExpNode(TFunction* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens);
    ~TExpNode() override;
    TExpNode(const TExpNode&) = delete;
    TExpNode& operator=(const TExpNode&) = delete;

    void Build();
    void RemoveSorroundingParenthesis();
    // Index of the operator to split at, -1 when none is at bracket depth 0.
    int FindLSOTI() const;
    void SplitToChildren(int Index);
    bool ParseFunction();
    bool ParseVariable() const;

    void Calculate(Variant& Result);
    // Calls the function this node names with its calculated children.
    void Evaluate(Variant& Result);
    void Variable(Variant& Result) const;

    // Both raise EListError "List index out of bounds (<index>)" on a bad index.
    TExpNode* GetChildren(int Index) const;
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    const TExpToken* GetToken(int Index) const;
    int TokenCount() const { return static_cast<int>(FTokens.size()); }
    // The operator, function name or operand the node stands for; nullptr for none.
    const TExpToken* GetNodeToken() const { return FToken; }
    TExpNode* GetParent() const { return FParent; }
    int GetLevel() const { return FLevel; }

private:
    // The closing bracket of every "(" among the tokens a tree was built from.
    struct Parens;

    TExpNode(TExpNode* Parent, std::span<const TExpToken> Tokens);
    TExpNode* AddChild(std::span<const TExpToken> Tokens);
    // Builds this node and everything below it, in the order a recursive
    // descent would (a node before its children, left before right).
    void BuildTree(const Parens& parens);
    // Builds this node alone and queues the children still to be built.
    void BuildNode(const Parens& parens, std::vector<size_t>& operators, std::vector<TExpNode*>& pending);
    void StripParentheses(const Parens& parens);
    // The operators of lowest priority outside brackets, left to right.
    void LowestOperators(const Parens& parens, std::vector<size_t>& found) const;
    // Makes the spine of a chain of equal operators in one step.
    void SplitChain(std::span<const size_t> operators, std::vector<TExpNode*>& pending);
    bool SplitArguments(const Parens& parens);
    void EnterNesting();
    // Passes the calculated arguments to whoever answers this node's name.
    void CallNamed(std::span<const Variant> Args, Variant& Result);

    VIziDiderazizi* FEvaluator;  // not owned; the evaluator that answers names
    TFunction* FFunction;        // not owned; set inside a user function's body
    TExpNode* FParent;
    std::vector<std::unique_ptr<TExpNode>> FChildren;
    std::span<const TExpToken> FTokens;
    int FLevel;
    int FNesting;  // brackets and calls around this node, the enclosing call sites' included
    const TExpToken* FToken = nullptr;
};

// ---- User functions ----

// One line of Functions: "NAME=body" or "NAME(P1,P2,...)=body".
class TFunction : public TObject {
public:
    explicit TFunction(VIziDiderazizi* Owner) : FOwner(Owner) {}

    const WideString& GetAsString() const { return FAsString; }
    // Parses the header; raises the function header errors.  A line without
    // "=" defines nothing (an empty name).
    void SetAsString(const WideString& S);
    const WideString& GetName() const { return FName; }
    const WideString& GetBody() const { return FBody; }
    int GetParamCount() const { return static_cast<int>(FParams.size()); }
    // EListError "List index out of bounds (<index>)" on a bad index.
    const WideString& GetParams(int Index) const;
    VIziDiderazizi* GetOwner() const { return FOwner; }

    // Calculates the body with these arguments (each converted to a float,
    // which raises for text that is not a number).  A parameter without an
    // argument is 0.
    Extended Call(std::span<const Variant> Args);
    // Answers a name inside the body: a parameter gives its argument, any
    // other name goes to the owner's Evaluate.
    void EvalArgs(TObject* Sender, const WideString& Name, std::span<const Variant> Args, int ArgCount,
                  Variant& Result);

private:
    VIziDiderazizi* FOwner;  // not owned
    WideString FAsString;
    WideString FName;
    WideString FBody;
    std::vector<WideString> FParams;
    std::vector<Extended> FArgs;  // of the current call
};

// ---- Compiled expressions ----

// The values of a program's slots for one run: slot i holds
// Values[Offsets[i]] up to Values[Offsets[i + 1]] (Offsets has one entry more
// than there are slots).  A slot that is a whole argument of a call passes
// all its values as arguments (none at all when it is empty); anywhere else
// it stands for its first value, or 0 when it has none.
struct TExpSlots {
    std::span<const Variant> Values;
    std::span<const int> Offsets;
};

class TExpProgram : public TObject {
public:
    TExpProgram() = default;
    ~TExpProgram() override;
    TExpProgram(const TExpProgram&) = delete;
    TExpProgram& operator=(const TExpProgram&) = delete;

    // Reads Text (with its slot marks) and builds the tree.  A text that
    // does not compile is kept as its error, raised by every Run.  Text is
    // taken as it is: the "%" rule of VIziDiderazizi::SetText is the
    // caller's to apply.
    void Compile(VIziDiderazizi* Owner, const WideString& Text);
    int SlotCount() const { return FSlotCount; }
    bool Compiled() const { return FRoot != nullptr; }

private:
    friend class VIziDiderazizi;
    TExpParser FParser;
    std::unique_ptr<TExpNode> FRoot;
    WideString FError;
    int FSlotCount = 0;
};

// ---- The evaluator ----

class VIziDiderazizi : public TComponent {
public:
    // Bounds of one evaluation.  MaxNesting counts brackets and function
    // calls around a part of the text, user function bodies included (a
    // chain of operators does not nest); MaxCallDepth the user functions
    // calling one another; MaxCalls all user function calls.
    static constexpr int MaxNesting = 1000;
    static constexpr int MaxCallDepth = 100;
    static constexpr int MaxCalls = 10000;

    explicit VIziDiderazizi(TComponent* AOwner = nullptr);
    ~VIziDiderazizi() override;

    const WideString& GetText() const { return FText; }
    // Stores a changed text; every "%" outside square brackets becomes "/100".
    void SetText(const WideString& Value);
    const WideString& GetInfo() const { return FInfo; }
    void SetInfo(const WideString&) {}  // the banner is fixed
    TStringList* GetFunctions() const { return FFunctions.get(); }
    void SetFunctions(const TStrings* Value) { FFunctions->Assign(Value); }
    TEvaluateOrder GetEvaluateOrder() const { return FEvaluateOrder; }
    void SetEvaluateOrder(TEvaluateOrder Value) { FEvaluateOrder = Value; }

    // Compiles Text and answers its value; raises what Compile raises.
    Variant GetValue();
    // Tokenizes, builds and calculates Text into the stored value.  An error
    // leaves the stored value as it was.
    void Compile();
    // Calculates a compiled program with these slot values; raises the
    // program's compile error or what the calculation raises.
    Variant Run(const TExpProgram& Program, const TExpSlots& Slots);
    // Answers one function call: built-ins, user functions, OnEvaluate.
    void Evaluate(const WideString& Name, std::span<const Variant> Args, Variant& Result);
    // The first line of Functions defining Name (case-insensitive), or nullptr.
    std::unique_ptr<TFunction> FindFunction(std::u16string_view Name);

    TOnEvaluate OnEvaluate;
    TOnVariable OnVariable;  // kept for applications; never raised

private:
    friend class TExpNode;
    friend class TFunction;

    WideString FText;
    WideString FInfo;
    std::unique_ptr<TStringList> FFunctions;
    TEvaluateOrder FEvaluateOrder = eoInternalFirst;
    Variant FValue;
    int FNesting = 0;    // nesting of the call being answered now; user function bodies start there
    int FCallDepth = 0;  // user function calls on the stack now
    int FCallCount = 0;  // user function calls since the outermost Compile began
    const TExpSlots* FSlots = nullptr;  // of the program being run
    // The work stacks of the calculations running now, one per nesting level
    // (a name answered while calculating may calculate again); kept, so a
    // calculation allocates nothing once they have grown.
    std::vector<std::unique_ptr<TExpCalcStacks>> FCalcStacks;
    std::size_t FCalcDepth = 0;
};

}  // namespace kiv
